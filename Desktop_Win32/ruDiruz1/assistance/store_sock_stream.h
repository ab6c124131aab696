#pragma once
// A typed client byte stream over a TCP socket: raw, or packaged in blocks of
// a fixed payload size, each followed by a 4-byte control code ("]**[" more,
// "]--|" end; the last block padded with zero bytes).

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include <asio/ip/tcp.hpp>

#include "platform/zoZE010/vq_string.h"


// The platform's failure of an operating-system service: a numeric code
// (0 protocol or state, 1 read after the end, 501 connect, 502 short move)
// and the message; `cause` says what the socket reported, when anything did.
class Viz_os_error : public std::runtime_error {
public:
  Viz_os_error(int code, const std::string& message, std::string cause = {})
      : std::runtime_error(message), m_code(code), m_cause(std::move(cause)) {}
  [[nodiscard]] int code() const noexcept { return m_code; }
  [[nodiscard]] const std::string& cause() const noexcept { return m_cause; }

private:
  int m_code;
  std::string m_cause;
};

// The server of a created stream.
class Store_uri {
public:
  Store_uri() = default;
  Store_uri(std::string address, int port) : m_address(std::move(address)), m_port(port) {}
  [[nodiscard]] const std::string& get_address() const noexcept { return m_address; }
  [[nodiscard]] int get_port() const noexcept { return m_port; }

private:
  std::string m_address;
  int m_port = 0;
};

class Store_sock_stream {
public:
  using Tcp_socket = asio::ip::tcp::socket;
  using siostate = unsigned;
  static constexpr siostate failbit = 2;

  class failure : public std::runtime_error {
  public:
    explicit failure(const vq_string& text) : std::runtime_error(text.str()) {}
  };

  enum { mode_read = 1, mode_write = 2, mode_read_write = 3 };
  enum { raw = 0, packaged = 1 };

  Store_sock_stream();
  Store_sock_stream(const Store_sock_stream&) = delete;
  Store_sock_stream& operator=(const Store_sock_stream&) = delete;
  virtual ~Store_sock_stream();

  bool create_stream(const Store_uri& uri);
  // Borrows a connected socket; its executor's context must not run elsewhere
  // while the stream waits on it.
  bool attach_stream(Tcp_socket& socket);
  void detach_stream();
  bool open();
  bool open(const Store_uri& uri);
  void close();
  [[nodiscard]] bool is_stream_attached() const noexcept { return m_stream_state == 1; }
  [[nodiscard]] bool is_stream_created() const noexcept { return m_stream_state == 2; }
  [[nodiscard]] bool is_connected() const noexcept { return m_connected; }

  void set_connection_attempts(int n) noexcept { m_connection_attempts = n; }
  void set_connection_timeout(long ms) noexcept { m_connection_timeout = std::chrono::milliseconds(ms); }
  void set_receive_timeout(long ms) noexcept { m_receive_timeout = std::chrono::milliseconds(ms); }
  void set_send_timeout(long seconds) noexcept { m_send_timeout = std::chrono::seconds(seconds); }
  void set_server_response_timeout(long seconds) noexcept { m_server_response_timeout = std::chrono::seconds(seconds); }
  [[nodiscard]] std::chrono::microseconds receive_timeout() const noexcept { return m_receive_timeout; }
  [[nodiscard]] std::chrono::microseconds send_timeout() const noexcept { return m_send_timeout; }
  [[nodiscard]] std::chrono::microseconds connection_timeout() const noexcept { return m_connection_timeout; }

  // Longest text a read accepts; a longer announced length is refused before
  // anything is allocated.
  void set_max_text_length(int bytes) noexcept { m_max_text_length = bytes; }

  void set_mode(int mode) noexcept { m_mode = mode; }
  void set_transmission_type(int type) noexcept { m_transmission_type = type; }
  void exceptions(siostate mask) noexcept { m_exception_mask = mask; m_state = 0; }
  [[nodiscard]] siostate exceptions() const noexcept { return m_exception_mask; }
  [[nodiscard]] siostate rdstate() const noexcept { return m_state; }
  [[nodiscard]] int bytes_written() const noexcept { return m_bytes_written; }
  [[nodiscard]] int bytes_read() const noexcept { return m_bytes_read; }

  int write(const char* data, int length);
  int read(char* buffer, int length);

  int write(bool v) { return write_value(v); }
  int write(char v) { return write_value(v); }
  int write(signed char v) { return write_value(v); }
  int write(unsigned char v) { return write_value(v); }
  int write(short v) { return write_value(v); }
  int write(unsigned short v) { return write_value(v); }
  int write(int v) { return write_value(v); }
  int write(unsigned int v) { return write_value(v); }
  int write(long v) { return write_value(static_cast<std::int32_t>(v)); }
  int write(unsigned long v) { return write_value(static_cast<std::uint32_t>(v)); }
  int write(float v) { return write_value(v); }
  int write(double v) { return write_value(v); }
  int write(long double v) { return write_value(static_cast<double>(v)); }
  int write(const vq_string& text);
  int write(const char* text);

  int read(bool& v) { return read_value(v); }
  int read(char& v) { return read_value(v); }
  int read(signed char& v) { return read_value(v); }
  int read(unsigned char& v) { return read_value(v); }
  int read(short& v) { return read_value(v); }
  int read(unsigned short& v) { return read_value(v); }
  int read(int& v) { return read_value(v); }
  int read(unsigned int& v) { return read_value(v); }
  int read(long& v);
  int read(unsigned long& v);
  int read(float& v) { return read_value(v); }
  int read(double& v) { return read_value(v); }
  int read(long double& v);
  int read(vq_string& text);
  // A new malloc'ed, terminated buffer handed back through `text`; the caller frees it.
  int read(char*& text);

  template <typename T> Store_sock_stream& operator<<(const T& v) { write(v); return *this; }
  template <typename T> Store_sock_stream& operator>>(T& v) { read(v); return *this; }

  void set_package_size(int n);
  [[nodiscard]] int get_package_size() const noexcept { return m_package_size; }
  void reset_write_transmission() noexcept { m_filled = 0; }
  void reset_read_transmission() noexcept { m_all_read = false; }
  [[nodiscard]] bool were_all_data_read() const noexcept { return m_all_read; }
  void finish_write_transmission();
  void finish_read_transmission();
  void read_until_transmission_terminator();
  void throw_exception_conditionally(const vq_string& text) const;
  void assert_that_there_is_no_bytes_to_read_in_sock_stream();

  static constexpr char more_code[4] = {']', '*', '*', '['};
  static constexpr char end_code[4] = {']', '-', '-', '|'};

private:
  struct Io;

  template <typename T> int write_value(const T& v) { return write(reinterpret_cast<const char*>(&v), sizeof v); }
  template <typename T> int read_value(T& v) { return read(reinterpret_cast<char*>(&v), sizeof v); }
  void teardown();
  void give_back();
  void shut_and_close();
  Tcp_socket* socket() const noexcept;
  // Moves bytes with the time-out; answers how many moved (fewer: the cause is kept).
  // The connected socket, switched to non-blocking for a timed transfer;
  // null (and the cause set) when the stream is not connected.
  Tcp_socket* transfer_socket();
  std::size_t send_n(const char* a, std::size_t na, const char* b, std::size_t nb);
  std::size_t recv_n(char* data, std::size_t n);
  void package_send(const char* data, std::size_t n);
  void package_send(const char* data, std::size_t n, const char* code);
  void package_receive(char* data, std::size_t n);
  void receive_control_code();
  int package_write(const char* data, int length);
  int package_read(char* data, int length);
  int read_text_length();
  std::string read_text_body(int length);

  std::unique_ptr<Io> m_io;
  std::chrono::microseconds m_server_response_timeout{std::chrono::seconds(1200)};
  std::chrono::microseconds m_send_timeout{std::chrono::seconds(60)};
  std::chrono::microseconds m_receive_timeout{std::chrono::seconds(60)};
  std::chrono::microseconds m_connection_timeout{std::chrono::seconds(10)};
  int m_connection_attempts = 3;
  Store_uri m_uri;
  int m_stream_state = 0;
  int m_mode = 0;
  int m_transmission_type = raw;
  bool m_connected = false;
  int m_package_size = 0;
  int m_filled = 0;
  int m_consumed = 0;
  bool m_all_read = true;
  int m_bytes_written = 0;
  int m_bytes_read = 0;
  int m_max_text_length = 16 * 1024 * 1024;
  siostate m_exception_mask = 0;
  siostate m_state = 0;
  std::string m_cause;
};

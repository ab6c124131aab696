#include "assistance/store_sock_stream.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>

namespace {

constexpr std::size_t block_size = 1024;
constexpr char zero_block[block_size] = {};

[[noreturn]] void raise(int code, const std::string& message, const std::string& cause = {}) {
  throw Viz_os_error(code, message, cause);
}

std::string short_move_text(const char* what, std::size_t moved, std::size_t asked) {
  return std::string(what) + std::to_string(moved) + " / " + std::to_string(asked) + " [B]";
}

}  // namespace

struct Store_sock_stream::Io {
  asio::io_context context;
  std::unique_ptr<Tcp_socket> own;
  Tcp_socket* borrowed = nullptr;
  bool borrowed_non_blocking = false;  // the owner's mode, given back with the socket
  std::array<char, block_size> scratch{};
};

Store_sock_stream::Store_sock_stream() : m_io(std::make_unique<Io>()) {}

Store_sock_stream::~Store_sock_stream() { teardown(); }

Store_sock_stream::Tcp_socket* Store_sock_stream::socket() const noexcept {
  return m_io->borrowed ? m_io->borrowed : m_io->own.get();
}

void Store_sock_stream::shut_and_close() {
  Tcp_socket* s = socket();
  if (!s || !s->is_open()) return;
  std::error_code ec;
  s->shutdown(asio::socket_base::shutdown_send, ec);
  s->shutdown(asio::socket_base::shutdown_receive, ec);
  s->close(ec);
}

void Store_sock_stream::give_back() {
  if (!m_io->borrowed) return;
  std::error_code ec;
  if (m_io->borrowed->is_open()) m_io->borrowed->non_blocking(m_io->borrowed_non_blocking, ec);
  m_io->borrowed = nullptr;
}

void Store_sock_stream::teardown() {
  if (m_stream_state == 1) {
    give_back();
  } else if (m_stream_state == 2) {
    m_connected = false;
    shut_and_close();
    m_io->own.reset();
  }
  m_stream_state = 0;
}

bool Store_sock_stream::create_stream(const Store_uri& uri) {
  teardown();
  m_io->own = std::make_unique<Tcp_socket>(m_io->context);
  m_uri = uri;
  m_stream_state = 2;
  return true;
}

bool Store_sock_stream::attach_stream(Tcp_socket& socket) {
  teardown();
  m_io->borrowed = &socket;
  m_io->borrowed_non_blocking = socket.is_open() && socket.non_blocking();
  m_stream_state = 1;
  m_connected = true;
  return true;
}

void Store_sock_stream::detach_stream() {
  if (m_stream_state != 1) return;
  give_back();
  m_stream_state = 0;
}

bool Store_sock_stream::open() { return open(m_uri); }

bool Store_sock_stream::open(const Store_uri& uri) {
  if (m_connected || !m_io->own) return false;
  std::error_code ec;
  asio::ip::tcp::endpoint endpoint;
  const auto address = asio::ip::make_address(uri.get_address(), ec);
  if (!ec && uri.get_port() > 0 && uri.get_port() < 65536) {
    endpoint = {address, static_cast<unsigned short>(uri.get_port())};
  } else if (!ec) {
    ec = asio::error::invalid_argument;
  }
  for (int attempt = 0; !ec && attempt < m_connection_attempts; ++attempt) {
    Tcp_socket& s = *m_io->own;
    if (s.is_open()) s.close(ec);
    bool done = false;
    std::error_code result;
    s.async_connect(endpoint, [&](const std::error_code& e) { done = true; result = e; });
    m_io->context.restart();
    m_io->context.run_for(m_connection_timeout);
    if (!done) {
      s.close(ec);
      m_io->context.restart();
      m_io->context.run();
      result = asio::error::timed_out;
    }
    ec = {};
    if (!result) {
      s.non_blocking(true, ec);
      s.set_option(asio::ip::tcp::no_delay(true), ec);
      m_connected = true;
      return true;
    }
    m_cause = result.message();
  }
  if (ec) m_cause = ec.message();
  m_state |= failbit;
  raise(501, "Store_sock_stream::open(Store_uri) - Connection failed.", m_cause);
}

void Store_sock_stream::close() {
  m_connected = false;
  shut_and_close();
}

namespace {

// Waits until the socket can move bytes or the deadline passes.
bool wait_ready(asio::io_context& context, Store_sock_stream::Tcp_socket& s, asio::socket_base::wait_type type,
                std::chrono::steady_clock::time_point deadline, std::error_code& ec) {
  bool done = false;
  std::error_code result;
  s.async_wait(type, [&](const std::error_code& e) { done = true; result = e; });
  context.restart();
  context.run_until(deadline);
  if (!done) {
    s.cancel(ec);
    context.restart();
    context.run();
    ec = asio::error::timed_out;
    return false;
  }
  ec = result;
  return !result;
}

bool would_block(const std::error_code& ec) {
  return ec == asio::error::would_block || ec == asio::error::try_again;
}

asio::io_context& context_of(Store_sock_stream::Tcp_socket& s, asio::io_context& own) {
  const auto executor = s.get_executor();
  const auto* context = executor.target<asio::io_context::executor_type>();
  return context ? context->context() : own;
}

}  // namespace

Store_sock_stream::Tcp_socket* Store_sock_stream::transfer_socket() {
  Tcp_socket* s = socket();
  if (!s || !s->is_open()) {
    m_cause = "the stream is not connected";
    return nullptr;
  }
  std::error_code ec;
  if (!s->non_blocking()) s->non_blocking(true, ec);
  return s;
}

std::size_t Store_sock_stream::send_n(const char* a, std::size_t na, const char* b, std::size_t nb) {
  Tcp_socket* s = transfer_socket();
  if (!s) return 0;
  std::error_code ec;
  const auto deadline = std::chrono::steady_clock::now() + m_send_timeout;
  std::size_t sent = 0;
  const std::size_t total = na + nb;
  while (sent < total) {
    std::array<asio::const_buffer, 2> buffers{};
    std::size_t count = 0;
    if (sent < na) buffers[count++] = asio::buffer(a + sent, na - sent);
    if (nb) {
      const std::size_t from = sent > na ? sent - na : 0;
      buffers[count++] = asio::buffer(b + from, nb - from);
    }
    const std::size_t n = count == 1 ? s->write_some(asio::buffer(buffers[0]), ec) : s->write_some(buffers, ec);
    sent += n;
    if (!ec) continue;
    if (would_block(ec) && wait_ready(context_of(*s, m_io->context), *s, asio::socket_base::wait_write, deadline, ec))
      continue;
    m_cause = ec == asio::error::timed_out ? "the send timed out" : ec.message();
    break;
  }
  return sent;
}

std::size_t Store_sock_stream::recv_n(char* data, std::size_t n) {
  Tcp_socket* s = transfer_socket();
  if (!s) return 0;
  std::error_code ec;
  const auto deadline = std::chrono::steady_clock::now() + m_receive_timeout;
  std::size_t got = 0;
  while (got < n) {
    got += s->read_some(asio::buffer(data + got, n - got), ec);
    if (!ec) continue;
    if (would_block(ec) && wait_ready(context_of(*s, m_io->context), *s, asio::socket_base::wait_read, deadline, ec))
      continue;
    m_cause = ec == asio::error::eof           ? "the peer closed the connection"
              : ec == asio::error::timed_out ? "the receive timed out"
                                             : ec.message();
    break;
  }
  return got;
}

void Store_sock_stream::set_package_size(int n) {
  if (n <= 0) raise(0, "Store_sock_stream::set_package_size - Invalid package size!");
  m_package_size = n;
}

void Store_sock_stream::package_send(const char* data, std::size_t n) { package_send(data, n, nullptr); }

void Store_sock_stream::package_send(const char* data, std::size_t n, const char* code) {
  const std::size_t extra = code ? sizeof more_code : 0;
  if (send_n(data, n, code, extra) != n + extra)
    raise(0, "Store_package_transmitter::send - Could not send data!", m_cause);
}

void Store_sock_stream::package_receive(char* data, std::size_t n) {
  if (recv_n(data, n) != n) raise(0, "Store_package_receiver::receive - Could not receive bytes!", m_cause);
}

void Store_sock_stream::receive_control_code() {
  char code[4];
  package_receive(code, sizeof code);
  const bool more = std::memcmp(code, more_code, 4) == 0;
  if (!more && std::memcmp(code, end_code, 4) != 0)
    raise(0, "Store_package_receiver::read_package - Invalid transmission control code!");
  m_all_read = !more;
  m_consumed = 0;
}

int Store_sock_stream::package_write(const char* data, int length) {
  if (length <= 0) raise(0, "Store_package_transmitter::write - No data to write!");
  if (m_package_size <= 0) raise(0, "Store_package_transmitter::write - Package size is not set!");
  int sent = 0;
  while (sent < length) {
    const int n = std::min(length - sent, m_package_size - m_filled);
    m_filled += n;
    const bool full = m_filled == m_package_size;
    package_send(data + sent, static_cast<std::size_t>(n), full ? more_code : nullptr);
    sent += n;
    if (full) m_filled = 0;
  }
  return sent;
}

int Store_sock_stream::write(const char* data, int length) {
  if (m_mode != mode_write && m_mode != mode_read_write) raise(0, "Store_sock_stream::write - WRITE state is not set!");
  int sent = 0;
  if (m_transmission_type == raw) {
    sent = length > 0 ? static_cast<int>(send_n(data, static_cast<std::size_t>(length), nullptr, 0)) : 0;
  } else if (m_transmission_type == packaged) {
    sent = package_write(data, length);
  } else {
    raise(0, "Store_sock_stream::write - Not supported sock transmission type!");
  }
  m_bytes_read = 0;
  m_bytes_written += sent;
  if (sent < length)
    raise(502,
          short_move_text("Store_sock_stream::write - Could not send data! Data sent / to send: ", sent, length),
          m_cause);
  return sent;
}

void Store_sock_stream::finish_write_transmission() {
  if (m_package_size <= 0) raise(0, "Store_package_transmitter::write - Package size is not set!");
  std::size_t rest = static_cast<std::size_t>(m_package_size - m_filled);
  while (rest > block_size) {
    package_send(zero_block, block_size);
    rest -= block_size;
  }
  package_send(zero_block, rest, end_code);
  m_filled = 0;
}

int Store_sock_stream::package_read(char* data, int length) {
  if (length <= 0) raise(0, "Store_package_receiver::read - Data lenght to read should be grater than 0!");
  if (m_package_size <= 0) raise(0, "Store_package_receiver::read - Package size is not set!");
  if (m_all_read)
    raise(1, "Store_package_receiver::read - User is not allowed to read more data! All allowed data has been read!");
  int got = 0;
  while (got < length) {
    if (m_all_read)
      raise(1,
            "Store_package_receiver::read_package - User is not allowed to read more data! All allowed data has "
            "been read!");
    const int n = std::min(length - got, m_package_size - m_consumed);
    package_receive(data + got, static_cast<std::size_t>(n));
    m_consumed += n;
    got += n;
    if (m_consumed == m_package_size) receive_control_code();
  }
  return got;
}

int Store_sock_stream::read(char* buffer, int length) {
  if (m_mode != mode_read && m_mode != mode_read_write) raise(0, "Store_sock_stream::read - READ state is not set!");
  int got = 0;
  if (m_transmission_type == raw) {
    got = length > 0 ? static_cast<int>(recv_n(buffer, static_cast<std::size_t>(length))) : 0;
  } else if (m_transmission_type == packaged) {
    got = package_read(buffer, length);
  } else {
    raise(0, "Store_sock_stream::read - Not supported sock transmission type!");
  }
  m_bytes_read += got;
  m_bytes_written = 0;
  if (got < length)
    raise(502,
          short_move_text("Store_sock_stream::read - Could not read data! Data received / to receive: ", got, length),
          m_cause);
  return got;
}

void Store_sock_stream::finish_read_transmission() {
  if (m_all_read) return;
  if (m_package_size <= 0) raise(0, "Store_package_receiver::read - Package size is not set!");
  while (m_consumed < m_package_size) {
    const std::size_t n = std::min<std::size_t>(block_size, static_cast<std::size_t>(m_package_size - m_consumed));
    package_receive(m_io->scratch.data(), n);
    m_consumed += static_cast<int>(n);
  }
  receive_control_code();
}

void Store_sock_stream::read_until_transmission_terminator() {
  while (!m_all_read) finish_read_transmission();
}

void Store_sock_stream::throw_exception_conditionally(const vq_string& text) const {
  if (m_state & m_exception_mask) throw failure(text);
}

void Store_sock_stream::assert_that_there_is_no_bytes_to_read_in_sock_stream() {
  Tcp_socket* s = socket();
  if (!s || !s->is_open()) return;
  std::error_code ec;
  s->non_blocking(true, ec);
  char byte;
  s->read_some(asio::buffer(&byte, 1), ec);
}

int Store_sock_stream::write(const vq_string& text) {
  const std::int32_t length = text.GetLength();
  const int n = write_value(length);
  return length > 0 || m_transmission_type == packaged ? n + write(text.c_str(), length) : n;
}

int Store_sock_stream::write(const char* text) {
  const std::int32_t length = text ? static_cast<std::int32_t>(std::strlen(text)) : 0;
  const int n = write_value(length);
  return length > 0 || m_transmission_type == packaged ? n + write(text ? text : "", length) : n;
}

int Store_sock_stream::read(long& v) {
  std::int32_t w = 0;
  const int n = read_value(w);
  v = w;
  return n;
}

int Store_sock_stream::read(unsigned long& v) {
  std::uint32_t w = 0;
  const int n = read_value(w);
  v = w;
  return n;
}

int Store_sock_stream::read(long double& v) {
  double d = 0;
  const int n = read_value(d);
  v = d;
  return n;
}

int Store_sock_stream::read_text_length() {
  std::int32_t length = 0;
  read_value(length);
  if (length < 0 || length > m_max_text_length)
    raise(0,
          "Store_sock_stream::read - Invalid text length received: " + std::to_string(length) + " (at most " +
              std::to_string(m_max_text_length) + " bytes are accepted)");
  return length;
}

// Reads the text in blocks, so that memory grows only with what arrived.
std::string Store_sock_stream::read_text_body(int length) {
  std::string bytes;
  if (length == 0 && m_transmission_type == packaged) read(m_io->scratch.data(), 0);
  while (static_cast<int>(bytes.size()) < length) {
    const std::size_t at = bytes.size();
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length) - at, 64 * 1024);
    bytes.resize(at + n);
    read(bytes.data() + at, static_cast<int>(n));
  }
  return bytes;
}

int Store_sock_stream::read(vq_string& text) {
  const int length = read_text_length();
  text = vq_string(read_text_body(length));
  return 4 + length;
}

int Store_sock_stream::read(char*& text) {
  const int length = read_text_length();
  const std::string bytes = read_text_body(length);
  text = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (!text) raise(0, "Store_sock_stream::read - Out of memory!");
  std::memcpy(text, bytes.data(), bytes.size());
  text[bytes.size()] = 0;
  return 4 + length;
}

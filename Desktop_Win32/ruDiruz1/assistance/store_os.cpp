#include "assistance/store_os.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>

void Store_os::log(const std::string& text) const {
  if (m_log) m_log("\n" + text + "\n");
}

bool parse_http_url(const std::string& url, Http_url& out) {
  constexpr std::string_view scheme = "http://";
  if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return false;
  const std::string rest = url.substr(scheme.size());
  const std::size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  out.target = slash == std::string::npos ? "/" : rest.substr(slash);
  if (authority.find('@') != std::string::npos) return false;
  for (char c : out.target)
    if (static_cast<unsigned char>(c) <= ' ') return false;
  const std::size_t colon = authority.rfind(':');
  out.port = 80;
  if (colon != std::string::npos) {
    const std::string port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long n = std::stoul(port);
    if (n == 0 || n > 65535) return false;
    out.port = static_cast<unsigned short>(n);
    authority.resize(colon);
  }
  out.host = authority;
  return !out.host.empty() && out.host.find_first_of(" \t\r\n/") == std::string::npos;
}

namespace {

struct Download_failure {
  long result;
  std::string text;
};

class Http_fetch {
public:
  Http_fetch(std::chrono::milliseconds timeout, unsigned long long max_size) : m_timeout(timeout), m_max(max_size) {}

  void run(const Http_url& url, std::ofstream& out) {
    m_deadline = std::chrono::steady_clock::now() + m_timeout;
    asio::ip::tcp::resolver resolver(m_context);
    std::error_code ec;
    const auto endpoints = resolver.resolve(url.host, std::to_string(url.port), ec);
    if (ec) fail("the host " + url.host + " was not found: " + ec.message());
    wait([&](auto done) { asio::async_connect(m_socket, endpoints, [done](std::error_code e, auto&&) { done(e, 0); }); },
         "the connection to " + url.host + ":" + std::to_string(url.port) + " failed");
    const std::string request = "GET " + url.target + " HTTP/1.1\r\nHost: " + url.host + ":" +
                                std::to_string(url.port) + "\r\nConnection: close\r\nAccept-Encoding: identity\r\n\r\n";
    wait([&](auto done) { asio::async_write(m_socket, asio::buffer(request), done); }, "the request could not be sent");
    read_until("\r\n\r\n", "the server sent no answer");
    const std::string head = take(m_buffer.size());
    const std::size_t head_end = head.find("\r\n\r\n");
    m_pending = head.substr(head_end + 4);
    parse_head(head.substr(0, head_end));
    if (m_chunked) {
      copy_chunks(out);
    } else if (m_length >= 0) {
      copy(out, static_cast<unsigned long long>(m_length), false);
    } else {
      copy(out, m_max + 1, true);
    }
  }

private:
  [[noreturn]] static void fail(const std::string& text) { throw Download_failure{Store_os::inet_e_download_failure, text}; }

  template <typename Start> std::size_t wait(Start start, const std::string& what, bool eof_ok = false) {
    bool finished = false;
    std::error_code result;
    std::size_t moved = 0;
    start([&](std::error_code e, std::size_t n) {
      finished = true;
      result = e;
      moved = n;
    });
    m_context.restart();
    m_context.run_until(m_deadline);
    if (!finished) {
      std::error_code ignored;
      m_socket.close(ignored);
      m_context.restart();
      m_context.run();
      fail(what + ": timed out");
    }
    if (result && !(eof_ok && result == asio::error::eof)) fail(what + ": " + result.message());
    return moved;
  }

  void read_until(const char* delimiter, const std::string& what) {
    wait([&](auto done) { asio::async_read_until(m_socket, m_buffer, delimiter, done); }, what);
  }

  std::string take(std::size_t n) {
    std::string s(asio::buffers_begin(m_buffer.data()), asio::buffers_begin(m_buffer.data()) + n);
    m_buffer.consume(n);
    return s;
  }

  void parse_head(const std::string& head) {
    const std::size_t line_end = head.find("\r\n");
    const std::string status = head.substr(0, line_end);
    if (status.compare(0, 5, "HTTP/") != 0 || status.size() < 12) fail("the server's answer is not HTTP");
    const int code = std::atoi(status.c_str() + 9);
    if (code < 200 || code > 299) fail("the server answered " + status.substr(9));
    std::size_t at = line_end == std::string::npos ? head.size() : line_end + 2;
    while (at < head.size()) {
      std::size_t e = head.find("\r\n", at);
      if (e == std::string::npos) e = head.size();
      std::string line = head.substr(at, e - at);
      at = e + 2;
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      if (name == "content-length") {
        if (value.empty() || value.size() > 19 || value.find_first_not_of("0123456789") != std::string::npos)
          fail("the server announced a bad length: " + value);
        m_length = std::stoll(value);
        if (static_cast<unsigned long long>(m_length) > m_max)
          fail("the file is larger than " + std::to_string(m_max) + " bytes");
      } else if (name == "transfer-encoding" && value.find("chunked") != std::string::npos) {
        m_chunked = true;
      }
    }
  }

  // Copies `n` bytes (or to the end of the connection when `to_close`).
  void copy(std::ofstream& out, unsigned long long n, bool to_close) {
    unsigned long long got = 0;
    auto put = [&](const char* data, std::size_t size) {
      if (got + size > n) {
        if (to_close) fail("the file is larger than " + std::to_string(m_max) + " bytes");
        size = static_cast<std::size_t>(n - got);
      }
      out.write(data, static_cast<std::streamsize>(size));
      got += size;
    };
    put(m_pending.data(), m_pending.size());
    m_pending.clear();
    char chunk[16384];
    while (got < n) {
      const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(sizeof chunk, n - got));
      bool eof = false;
      const std::size_t moved = wait(
          [&](auto done) {
            m_socket.async_read_some(asio::buffer(chunk, want), [&eof, done](std::error_code e, std::size_t k) {
              eof = e == asio::error::eof;
              done(e, k);
            });
          },
          "the transfer broke off", true);
      put(chunk, moved);
      if (eof) break;
    }
    if (!to_close && got < n)
      fail("the transfer was cut short after " + std::to_string(got) + " of " + std::to_string(n) + " bytes");
  }

  std::string next_line() {
    for (;;) {
      const std::size_t e = m_pending.find("\r\n");
      if (e != std::string::npos) {
        std::string line = m_pending.substr(0, e);
        m_pending.erase(0, e + 2);
        return line;
      }
      if (m_pending.size() > 1024) fail("the server sent a bad chunk header");
      more();
    }
  }

  void more() {
    char chunk[16384];
    bool eof = false;
    const std::size_t moved = wait(
        [&](auto done) {
          m_socket.async_read_some(asio::buffer(chunk), [&eof, done](std::error_code e, std::size_t k) {
            eof = e == asio::error::eof;
            done(e, k);
          });
        },
        "the transfer broke off", true);
    if (eof && moved == 0) fail("the transfer was cut short");
    m_pending.append(chunk, moved);
  }

  void copy_chunks(std::ofstream& out) {
    unsigned long long total = 0;
    for (;;) {
      const std::string line = next_line();
      char* end = nullptr;
      const unsigned long long size = std::strtoull(line.c_str(), &end, 16);
      if (end == line.c_str()) fail("the server sent a bad chunk header");
      if (size > m_max || total + size > m_max) fail("the file is larger than " + std::to_string(m_max) + " bytes");
      if (size == 0) return;
      while (m_pending.size() < size + 2) more();
      out.write(m_pending.data(), static_cast<std::streamsize>(size));
      m_pending.erase(0, size + 2);
      total += size;
    }
  }

  asio::io_context m_context;
  asio::ip::tcp::socket m_socket{m_context};
  asio::streambuf m_buffer;
  std::string m_pending;
  std::chrono::milliseconds m_timeout;
  std::chrono::steady_clock::time_point m_deadline;
  unsigned long long m_max;
  long long m_length = -1;
  bool m_chunked = false;
};

}  // namespace

long Store_os::url_download_to_file(const std::string& url, const std::string& path, std::string* error) {
  const auto report = [&](long result, const std::string& text) {
    if (error) *error = text;
    if (result == inet_e_download_failure)
      log("Url_tool::url_download_to_file, ::URLDownloadToFile, INET_E_DOWNLOAD_FAILURE\nThe specified resource or "
          "callback interface was invalid.");
    return result;
  };
  Http_url parsed;
  if (url.compare(0, 7, "http://") != 0) return report(inet_e_unknown_protocol, "only http:// addresses are fetched: " + url);
  if (!parse_http_url(url, parsed)) return report(inet_e_invalid_url, "not a valid address: " + url);
  namespace fs = std::filesystem;
  const auto utf8_path = [](const std::string& s) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
  };
  const std::string part_name = path + ".part";
  const fs::path target = utf8_path(path), part = utf8_path(part_name);
  try {
    {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      if (!out) return report(inet_e_download_failure, "the file " + part_name + " could not be written");
      Http_fetch(m_timeout, m_max_size).run(parsed, out);
      out.flush();
      if (!out) throw Download_failure{inet_e_download_failure, "the file " + part_name + " could not be written"};
    }
    std::error_code ec;
    fs::rename(part, target, ec);
    if (ec) throw Download_failure{inet_e_download_failure, "the file " + path + " could not be replaced: " + ec.message()};
  } catch (const Download_failure& f) {
    std::error_code ec;
    fs::remove(part, ec);
    return report(f.result, url + ": " + f.text);
  }
  if (error) error->clear();
  return s_ok;
}

std::string quote_command_line(const std::string& program, const std::vector<std::string>& arguments) {
  const auto quote = [](const std::string& word, std::string& out) {
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) {
      out += word;
      return;
    }
    out += '"';
    std::size_t backslashes = 0;
    for (char c : word) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
  };
  std::string line = "\"" + program + "\"";
  for (const std::string& a : arguments) {
    line += ' ';
    quote(a, line);
  }
  return line;
}

long Store_os::launch_program(const std::string& program, const std::string& folder, long flags, std::string* error) {
  return launch_program(program, {}, folder, flags, error);
}

long Store_os::launch_program(const std::string& program, const std::vector<std::string>&, const std::string&, long,
                              std::string* error) {
  if (error) *error = "programs are not started on this system: " + program;
  return 120;  // ERROR_CALL_NOT_IMPLEMENTED
}

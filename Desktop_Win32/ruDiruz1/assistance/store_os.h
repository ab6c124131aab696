#pragma once
// The operating-system layer the platform calls to fetch a file from a URL and
// to start a program and wait for it.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class Store_os {
public:
  static constexpr long s_ok = 0;
  static constexpr long inet_e_download_failure = static_cast<long>(0x800C0008u);
  static constexpr long inet_e_invalid_url = static_cast<long>(0x800C0002u);
  static constexpr long inet_e_unknown_protocol = static_cast<long>(0x800C000Du);

  using Log = std::function<void(const std::string& entry)>;

  virtual ~Store_os() = default;

  // Fetches an http:// URL into `path`: the file appears whole or not at all
  // (a refused, failed or cut-short transfer leaves what was there). Answers an
  // HRESULT; `error` (when given) says what went wrong.
  virtual long url_download_to_file(const std::string& url, const std::string& path, std::string* error = nullptr);
  // Starts the program (a full path), waits for it, answers 0 or the system's
  // error code; `error` says why it did not run.
  virtual long launch_program(const std::string& program, const std::string& folder, long flags,
                              std::string* error = nullptr);
  virtual long launch_program(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& folder, long flags, std::string* error = nullptr);

  void set_log(Log log) { m_log = std::move(log); }
  void set_download_timeout(std::chrono::milliseconds t) noexcept { m_timeout = t; }
  void set_max_download_size(unsigned long long bytes) noexcept { m_max_size = bytes; }

protected:
  void log(const std::string& text) const;

private:
  Log m_log;
  std::chrono::milliseconds m_timeout{30000};
  unsigned long long m_max_size = 1ull << 30;
};

// The process-wide layer (installed before the application starts).
Store_os& store_os();

// A command line whose words a program's start-up splits back into exactly
// `arguments` (quotes and backslashes escaped as the C run-time reads them).
std::string quote_command_line(const std::string& program, const std::vector<std::string>& arguments);

struct Http_url {
  std::string host;
  unsigned short port = 80;
  std::string target = "/";
};
// Only plain http URLs with a host; false for anything else.
bool parse_http_url(const std::string& url, Http_url& out);

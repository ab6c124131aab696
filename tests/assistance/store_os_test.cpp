#include "assistance/store_os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <sstream>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>

#ifndef _WIN32
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

class Temp_dir {
public:
  Temp_dir() {
    std::random_device rd;
    m_path = fs::temp_directory_path() / ("kavra-os-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(m_path);
  }
  ~Temp_dir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  [[nodiscard]] const fs::path& path() const { return m_path; }
  [[nodiscard]] std::string file(const char* name) const { return (m_path / name).string(); }

private:
  fs::path m_path;
};

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One HTTP answer on 127.0.0.1, sent as it stands once the request has arrived.
class One_answer_server {
public:
  explicit One_answer_server(std::string answer) : m_acceptor(m_context, {asio::ip::make_address("127.0.0.1"), 0}) {
    m_done = std::async(std::launch::async, [this, answer = std::move(answer)] {
      asio::ip::tcp::socket s(m_context);
      m_acceptor.accept(s);
      asio::streambuf request;
      std::error_code ec;
      asio::read_until(s, request, "\r\n\r\n", ec);
      asio::write(s, asio::buffer(answer), ec);
      s.shutdown(asio::socket_base::shutdown_both, ec);
    });
  }
  ~One_answer_server() { m_done.wait(); }
  [[nodiscard]] std::string url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(m_acceptor.local_endpoint().port()) + path;
  }

private:
  asio::io_context m_context;
  asio::ip::tcp::acceptor m_acceptor;
  std::future<void> m_done;
};

}  // namespace

TEST(StoreOsDownload, AnswersAreSavedWholeOrNotAtAll) {
  struct Case {
    const char* name;
    std::string answer;
    long result;
    const char* saved;  // null: the old file stays
    const char* error;
  };
  const Case cases[] = {
      {"with a length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", Store_os::s_ok, "hello", ""},
      {"in chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
       Store_os::s_ok, "abcde", ""},
      {"to the close", "HTTP/1.0 200 OK\r\n\r\nuntil closed", Store_os::s_ok, "until closed", ""},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b", Store_os::inet_e_download_failure,
       nullptr, "cut short after 10 of 100 bytes"},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", Store_os::inet_e_download_failure, nullptr,
       "answered 404 Not Found"},
      {"too large", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", Store_os::inet_e_download_failure,
       nullptr, "larger than"},
      {"not HTTP", "SSH-2.0-x\r\n\r\n", Store_os::inet_e_download_failure, nullptr, "not HTTP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Temp_dir dir;
    const std::string target = dir.file("got.txt");
    std::ofstream(target) << "old";
    std::vector<std::string> log;
    Store_os os;
    os.set_log([&](const std::string& entry) { log.push_back(entry); });
    os.set_max_download_size(1 << 20);
    std::string error;
    {
      One_answer_server server(c.answer);
      EXPECT_EQ(os.url_download_to_file(server.url("/file.txt"), target, &error), c.result);
    }
    EXPECT_EQ(contents(target), c.saved ? c.saved : "old");
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(log.size(), c.result == Store_os::s_ok ? 0u : 1u);
    EXPECT_FALSE(fs::exists(target + ".part"));
  }
}

TEST(StoreOsDownload, RefusedAndForeignAddressesGiveAClearError) {
  Temp_dir dir;
  const std::string target = dir.file("x");
  Store_os os;
  std::string error;
  unsigned short closed_port;
  {
    asio::io_context context;
    asio::ip::tcp::acceptor a(context, {asio::ip::make_address("127.0.0.1"), 0});
    closed_port = a.local_endpoint().port();
  }
  EXPECT_EQ(os.url_download_to_file("http://127.0.0.1:" + std::to_string(closed_port) + "/", target, &error),
            Store_os::inet_e_download_failure);
  EXPECT_NE(error.find("connection to 127.0.0.1"), std::string::npos) << error;
  EXPECT_EQ(os.url_download_to_file("file:///etc/passwd", target, &error), Store_os::inet_e_unknown_protocol);
  EXPECT_NE(error.find("only http://"), std::string::npos);
  EXPECT_EQ(os.url_download_to_file("http://user@host/", target, &error), Store_os::inet_e_invalid_url);
  EXPECT_EQ(os.url_download_to_file("http://host:99999/", target, &error), Store_os::inet_e_invalid_url);
  EXPECT_FALSE(fs::exists(target));
}

TEST(StoreOsLaunch, ArgumentsAreQuotedAsTheRunTimeSplitsThem) {
  struct Case {
    std::vector<std::string> arguments;
    const char* line;
  } const cases[] = {
      {{}, R"("C:\p q\a.exe")"},
      {{"plain", ""}, R"("C:\p q\a.exe" plain "")"},
      {{"two words"}, R"("C:\p q\a.exe" "two words")"},
      {{R"(say "hi")"}, R"("C:\p q\a.exe" "say \"hi\"")"},
      {{R"(C:\dir\ x\)"}, R"("C:\p q\a.exe" "C:\dir\ x\\")"},
      {{R"(a\\"b)"}, R"("C:\p q\a.exe" "a\\\\\"b")"},
      {{R"(no\space)"}, R"("C:\p q\a.exe" no\space)"},
  };
  for (const Case& c : cases) EXPECT_EQ(quote_command_line(R"(C:\p q\a.exe)", c.arguments), c.line);
}

#ifndef _WIN32
// The loopback file server of the system's Python, in a folder of its own.
class Python_file_server {
public:
  explicit Python_file_server(const fs::path& folder) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string dir = folder.string();
    const char* argv[] = {"python3", "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", dir.c_str(),
                          "0", nullptr};
    if (posix_spawnp(&m_pid, "python3", &actions, nullptr, const_cast<char**>(argv), environ) != 0) m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string line;
    char c;
    while (m_pid && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    const std::size_t at = line.find(" port ");
    if (at != std::string::npos) m_port = std::atoi(line.c_str() + at + 6);
  }
  ~Python_file_server() {
    if (!m_pid) return;
    ::kill(m_pid, SIGTERM);
    int status;
    ::waitpid(m_pid, &status, 0);
  }
  [[nodiscard]] int port() const { return m_port; }

private:
  pid_t m_pid = 0;
  int m_port = 0;
};

TEST(StoreOsDownload, FetchesFromALoopbackFileServer) {
  Temp_dir served, saved;
  std::string body;
  for (int i = 0; i < 40000; ++i) body += static_cast<char>(i * 7);
  std::ofstream(served.path() / "data.bin", std::ios::binary) << body;
  Python_file_server server(served.path());
  ASSERT_GT(server.port(), 0) << "python3 -m http.server did not start";
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  Store_os os;
  std::string error;
  EXPECT_EQ(os.url_download_to_file(base + "/data.bin", saved.file("data.bin"), &error), Store_os::s_ok) << error;
  EXPECT_EQ(contents(saved.file("data.bin")), body);
  EXPECT_EQ(os.url_download_to_file(base + "/missing.bin", saved.file("missing.bin"), &error),
            Store_os::inet_e_download_failure);
  EXPECT_NE(error.find("404"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(saved.file("missing.bin")));
}
#endif

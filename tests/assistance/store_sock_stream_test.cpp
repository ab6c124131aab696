#include "assistance/store_sock_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include <asio/io_context.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

namespace {

using namespace std::string_literals;

// One connection on 127.0.0.1: sends `reply`, then (unless told to hang up)
// keeps reading until the stream closes; answers everything it received.
class Loopback_peer {
public:
  explicit Loopback_peer(std::string reply, bool hang_up = false)
      : m_acceptor(m_context, {asio::ip::make_address("127.0.0.1"), 0}) {
    m_received = std::async(std::launch::async, [this, reply = std::move(reply), hang_up] {
      asio::ip::tcp::socket s(m_context);
      m_acceptor.accept(s);
      std::error_code ec;
      asio::write(s, asio::buffer(reply), ec);
      std::string got;
      if (hang_up) {
        s.shutdown(asio::socket_base::shutdown_both, ec);
        s.close(ec);
        return got;
      }
      char chunk[4096];
      for (;;) {
        const std::size_t n = s.read_some(asio::buffer(chunk), ec);
        got.append(chunk, n);
        if (ec) break;
      }
      return got;
    });
  }
  [[nodiscard]] Store_uri uri() const { return {"127.0.0.1", m_acceptor.local_endpoint().port()}; }
  std::string received() { return m_received.get(); }

private:
  asio::io_context m_context;
  asio::ip::tcp::acceptor m_acceptor;
  std::future<std::string> m_received;
};

void connect(Store_sock_stream& s, const Store_uri& uri, int mode, int type, int package = 0) {
  ASSERT_TRUE(s.create_stream(uri));
  ASSERT_TRUE(s.open());
  s.set_mode(mode);
  s.set_transmission_type(type);
  if (package) s.set_package_size(package);
}

std::string bytes(std::initializer_list<int> list) {
  std::string r;
  for (int b : list) r += static_cast<char>(b);
  return r;
}

const std::string more = "]**[", end = "]--|";

}  // namespace

TEST(StoreSockStream, PackagedWritesPutTheExactBytesOnTheSocket) {
  struct Case {
    const char* name;
    int package;
    void (*write)(Store_sock_stream&);
    std::string expected;
  };
  const Case cases[] = {
      {"an int padded to the package", 8, [](Store_sock_stream& s) { s << 1; },
       bytes({1, 0, 0, 0, 0, 0, 0, 0}) + end},
      {"a full package then an empty last one", 4, [](Store_sock_stream& s) { s.write("abcd", 4); },
       "abcd"s + more + std::string(4, '\0') + end},
      {"nothing written is one zero package", 3, [](Store_sock_stream&) {}, std::string(3, '\0') + end},
      {"a text spans packages", 4, [](Store_sock_stream& s) { s << vq_string("hello"); },
       bytes({5, 0, 0, 0}) + more + "hell" + more + "o" + std::string(3, '\0') + end},
      {"mixed values little-endian", 16,
       [](Store_sock_stream& s) { s << static_cast<short>(0x0102) << true << 2.0 << "ab"; },
       bytes({2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0x40, 2, 0, 0, 0, 'a'}) + more + "b" + std::string(15, '\0') + end},
      {"zero fill longer than one block", 2500, [](Store_sock_stream& s) { s << 'x'; },
       "x"s + std::string(2499, '\0') + end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loopback_peer peer("");
    {
      Store_sock_stream s;
      connect(s, peer.uri(), Store_sock_stream::mode_write, Store_sock_stream::packaged, c.package);
      c.write(s);
      s.finish_write_transmission();
    }
    EXPECT_EQ(peer.received(), c.expected);
  }
}

TEST(StoreSockStream, RawValuesTravelWithoutCodes) {
  Loopback_peer peer("");
  {
    Store_sock_stream s;
    connect(s, peer.uri(), Store_sock_stream::mode_write, Store_sock_stream::raw);
    s << 7L << vq_string("") << static_cast<const char*>("q");
    EXPECT_EQ(s.bytes_written(), 13);
  }
  EXPECT_EQ(peer.received(), bytes({7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) + "q");
}

TEST(StoreSockStream, PackagedReadsCrossControlCodesAndStopAtTheEnd) {
  Loopback_peer peer("abcd"s + more + "efgh" + more + "ij\0\0"s + end + bytes({3, 0, 0, 0}) + more + "xyz\0"s + end);
  Store_sock_stream s;
  connect(s, peer.uri(), Store_sock_stream::mode_read, Store_sock_stream::packaged, 4);
  char buffer[8] = {};
  try {
    s.read(buffer, 1);
    ADD_FAILURE() << "a new stream reads before its transmission is reset";
  } catch (const Viz_os_error& e) {
    EXPECT_EQ(e.code(), 1);
  }
  s.reset_read_transmission();
  EXPECT_EQ(s.read(buffer, 6), 6);
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  EXPECT_EQ(s.read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "ghij");
  s.finish_read_transmission();
  EXPECT_TRUE(s.were_all_data_read());
  try {
    s.read(buffer, 1);
    ADD_FAILURE() << "read after the end code";
  } catch (const Viz_os_error& e) {
    EXPECT_EQ(e.code(), 1);
  }
  s.reset_read_transmission();
  char* text = nullptr;
  EXPECT_EQ(s.read(text), 7);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "xyz");
  std::free(text);
  s.read_until_transmission_terminator();
  EXPECT_TRUE(s.were_all_data_read());
}

TEST(StoreSockStream, HostilePeersGetAClearErrorAndNothingLarge) {
  struct Case {
    const char* name;
    std::string reply;
    bool hang_up;
    int type;
    int expected_code;
    const char* message_start;
    const char* cause;
  };
  const Case cases[] = {
      {"closes inside a package", "ab", true, Store_sock_stream::packaged, 0,
       "Store_package_receiver::receive - Could not receive bytes!", "closed"},
      {"sends garbage for a control code", "abcdXXXX", false, Store_sock_stream::packaged, 0,
       "Store_package_receiver::read_package - Invalid transmission control code!", ""},
      {"announces a text of 2 GiB", bytes({0xFF, 0xFF, 0xFF, 0x7F}) + more, false, Store_sock_stream::packaged, 0,
       "Store_sock_stream::read - Invalid text length received: 2147483647", ""},
      {"announces a negative length", bytes({0xFF, 0xFF, 0xFF, 0xFF}), false, Store_sock_stream::raw, 0,
       "Store_sock_stream::read - Invalid text length received: -1", ""},
      {"announces more than it sends", bytes({10, 0, 0, 0}) + "abc", true, Store_sock_stream::raw, 502,
       "Store_sock_stream::read - Could not read data! Data received / to receive: 3 / ", "closed"},
      {"stays silent", "", false, Store_sock_stream::raw, 502,
       "Store_sock_stream::read - Could not read data! Data received / to receive: 0 / 4 [B]", "timed out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loopback_peer peer(c.reply, c.hang_up);
    {
      Store_sock_stream s;
      connect(s, peer.uri(), Store_sock_stream::mode_read, c.type, 4);
      s.reset_read_transmission();
      s.set_receive_timeout(200);
      try {
        vq_string text;
        s >> text;
        ADD_FAILURE() << "the text was read: " << text.str();
      } catch (const Viz_os_error& e) {
        EXPECT_EQ(e.code(), c.expected_code);
        EXPECT_EQ(std::string(e.what()).rfind(c.message_start, 0), 0u) << e.what();
        EXPECT_NE(e.cause().find(c.cause), std::string::npos) << e.cause();
      }
    }
    peer.received();
  }
}

TEST(StoreSockStream, EmptyTextsCannotTravelPackaged) {
  Loopback_peer peer(bytes({0, 0, 0, 0}) + more);
  Store_sock_stream s;
  connect(s, peer.uri(), Store_sock_stream::mode_read_write, Store_sock_stream::packaged, 4);
  s.reset_read_transmission();
  vq_string text;
  try {
    s >> text;
    ADD_FAILURE();
  } catch (const Viz_os_error& e) {
    EXPECT_STREQ(e.what(), "Store_package_receiver::read - Data lenght to read should be grater than 0!");
  }
  try {
    s << vq_string("");
    ADD_FAILURE();
  } catch (const Viz_os_error& e) {
    EXPECT_STREQ(e.what(), "Store_package_transmitter::write - No data to write!");
  }
}

TEST(StoreSockStream, StateErrorsAndSettings) {
  Store_sock_stream s;
  s.set_receive_timeout(2500);
  s.set_send_timeout(2500);
  EXPECT_EQ(s.receive_timeout(), std::chrono::microseconds(2'500'000));
  EXPECT_EQ(s.send_timeout(), std::chrono::seconds(2500));
  EXPECT_EQ(s.connection_timeout(), std::chrono::seconds(10));
  const auto code_of = [&](auto step) {
    try {
      step();
    } catch (const Viz_os_error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(code_of([&] { s.set_package_size(0); }), "Store_sock_stream::set_package_size - Invalid package size!");
  EXPECT_EQ(code_of([&] { s << 1; }), "Store_sock_stream::write - WRITE state is not set!");
  EXPECT_EQ(code_of([&] { int v; s >> v; }), "Store_sock_stream::read - READ state is not set!");
  s.set_mode(Store_sock_stream::mode_read_write);
  s.set_transmission_type(Store_sock_stream::packaged);
  EXPECT_EQ(code_of([&] { s << 1; }), "Store_package_transmitter::write - Package size is not set!");
  s.set_transmission_type(5);
  EXPECT_EQ(code_of([&] { s << 1; }), "Store_sock_stream::write - Not supported sock transmission type!");
}

TEST(StoreSockStream, ARefusedConnectionFailsEveryAttempt) {
  Store_uri uri;
  {
    Loopback_peer closed("", true);
    uri = closed.uri();
    Store_sock_stream taker;
    connect(taker, uri, Store_sock_stream::mode_read, Store_sock_stream::raw);
    closed.received();
  }
  Store_sock_stream s;
  s.create_stream(uri);
  s.set_connection_attempts(2);
  s.exceptions(Store_sock_stream::failbit);
  try {
    s.open();
    ADD_FAILURE() << "connected to a closed port";
  } catch (const Viz_os_error& e) {
    EXPECT_EQ(e.code(), 501);
    EXPECT_STREQ(e.what(), "Store_sock_stream::open(Store_uri) - Connection failed.");
    EXPECT_FALSE(e.cause().empty());
  }
  EXPECT_EQ(s.rdstate(), Store_sock_stream::failbit);
  EXPECT_FALSE(s.is_connected());
  EXPECT_THROW(s.throw_exception_conditionally("state"), Store_sock_stream::failure);
}

TEST(StoreSockStream, AnAttachedSocketIsBorrowed) {
  Loopback_peer peer("");
  asio::io_context context;
  asio::ip::tcp::socket socket(context);
  socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(peer.uri().get_port())});
  {
    Store_sock_stream s;
    ASSERT_TRUE(s.attach_stream(socket));
    EXPECT_TRUE(s.is_stream_attached());
    s.set_mode(Store_sock_stream::mode_write);
    s << 'k';
    s.detach_stream();
    EXPECT_FALSE(s.is_stream_attached());
  }
  // Given back as it came: its owner's blocking writes still work.
  EXPECT_TRUE(socket.is_open());
  EXPECT_FALSE(socket.non_blocking());
  asio::write(socket, asio::buffer("m", 1));
  socket.close();
  EXPECT_EQ(peer.received(), "km");
}

// Timed Basic event handlers over a clock and a host that records what ran;
// the store exchange messages over a small store.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/document/event_handlers.h"
#include "shell/document/store_exchange.h"
#include "support/test_store.h"

namespace {

// Time moves only when a test changes now, so due times are exact and no test has to wait.
struct Clock_host : iEvent_handler_host {
  std::int64_t now = 1000;
  bool stack_empty = true;
  bool window = true;
  int timers = 0;
  std::vector<std::string> ran;
  std::map<std::uint32_t, bool> items_alive;
  // Called from inside run_document_code, which lets a test change the handler store while its
  // idle pass is still under way.
  std::function<void(const std::string&)> on_run;

  std::int64_t now_seconds() const override { return now; }
  bool eval_stack_empty() const override { return stack_empty; }
  void run_document_code(const std::string& code) override {
    ran.push_back(code);
    if (on_run) on_run(code);
  }
  bool run_item_code(kernel::Item_id item, const std::string& code) override {
    // An item missing from the map counts as deleted, since operator[] inserts false. Returning
    // before the push keeps code that did not run out of ran.
    if (!items_alive[item.number]) return false;
    ran.push_back(code);
    return true;
  }
  bool main_window_exists() const override { return window; }
  // Counts the starts without any real timer; the tests call OnIdle themselves.
  void start_wake_timer(int) override { ++timers; }
};

CEventHandlerInfo handler(const std::string& name, const std::string& code, int remaining, int period,
                          bool busy = false) {
  CEventHandlerInfo h;
  h.SetCode(name, code);
  h.SetTiming(remaining, period, false, false, busy);
  // Matches the clock's starting value, so the first run falls due one period after the test
  // begins.
  h.last_run = 1000;
  return h;
}

struct Handlers : ::testing::Test {
  Clock_host host;
  CEventHandlerStore store{host};
  // The flag is global and outlives a fixture; left set by an earlier test, it would upset the
  // timer counts expected below.
  void SetUp() override { g_bEventTimerStarted = false; }
  // Makes a single idle pass however many seconds are added.
  void advance(int seconds) {
    host.now += seconds;
    store.OnIdle();
  }
};

// With period 2 nothing is due at 1001. The passes at 1003, 1005 and 1007 use up the count of 3,
// and those at 1009 and 1011 find the store empty.
TEST_F(Handlers, RunsItsCountAtItsPeriodThenGoes) {
  store.Register(handler("tick", "A", 3, 2));
  EXPECT_EQ(host.timers, 1);
  advance(1);
  EXPECT_TRUE(host.ran.empty());
  for (int i = 0; i < 5; ++i) advance(2);
  EXPECT_EQ(host.ran, (std::vector<std::string>{"A", "A", "A"}));
  EXPECT_TRUE(store.IsEmpty());
}

// Five registrations leave three handlers: the second "A" takes the place of the first, both
// unnamed ones stay, and a count of 0 is not kept. Removing the empty name then takes both unnamed
// ones at once.
TEST_F(Handlers, NamesReplaceButEmptyNamesDoNot) {
  store.Register(handler("A", "first", -1, 1));
  store.Register(handler("A", "second", -1, 1));
  store.Register(handler("", "x", -1, 1));
  store.Register(handler("", "y", -1, 1));
  store.Register(handler("zero", "never", 0, 1));
  ASSERT_EQ(store.FirstList().size(), 3u);
  EXPECT_EQ(store.FirstList()[0].code, "second");
  store.RemoveByName("");
  EXPECT_EQ(store.FirstList().size(), 1u);
  for (int i = 0; i < 3; ++i) advance(1);
  EXPECT_EQ(host.ran, (std::vector<std::string>{"second", "second", "second"}));  // endless until removed
  // Several registrations share one wake timer.
  EXPECT_EQ(host.timers, 1);
}

// The quiet handler is already due at 1001 but has to wait for an empty stack. At 1002 it runs
// once, without making up for the missed turn, and after the busy one although it was registered
// first.
TEST_F(Handlers, WhileBasicRunsOnlyBusyHandlersFire) {
  store.Register(handler("quiet", "Q", -1, 1));
  store.Register(handler("busy", "B", -1, 1, true));
  host.stack_empty = false;
  advance(1);
  EXPECT_EQ(host.ran, (std::vector<std::string>{"B"}));
  host.stack_empty = true;
  advance(1);
  EXPECT_EQ(host.ran, (std::vector<std::string>{"B", "B", "Q"}));
}

// The handler vanishes while its own code runs, so the pass must not touch its entry afterwards;
// otherwise the count of 5 would be lowered on something already removed.
TEST_F(Handlers, CodeRemovingItsOwnNameIsNotCountedDown) {
  store.Register(handler("self", "remove me", 5, 1));
  host.on_run = [&](const std::string&) { store.RemoveByName("self"); };
  advance(1);
  EXPECT_EQ(host.ran.size(), 1u);
  EXPECT_TRUE(store.IsEmpty());
}

// The count of -1 would keep the handler forever; the host's false answer for item 7 is what
// removes it.
TEST_F(Handlers, HandlerOnADeletedItemGoesWithoutRunning) {
  CEventHandlerInfo h;
  h.SetItemCode("item", "I", kernel::Item_id{0, 7});
  h.SetTiming(-1, 1, false, false, false);
  h.last_run = 1000;
  host.items_alive[7] = true;
  store.Register(h);
  advance(1);
  host.items_alive[7] = false;
  advance(1);
  EXPECT_EQ(host.ran, (std::vector<std::string>{"I"}));
  EXPECT_TRUE(store.IsEmpty());
}

// Reads little-endian 32-bit words, so bytes 42, 0, 0, 0 give 42; a tail shorter than four bytes
// is dropped.
std::vector<std::int32_t> words(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::int32_t> out;
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
    out.push_back(static_cast<std::int32_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | bytes[i + 3] << 24));
  return out;
}

TEST(StoreExchange, DumpAndKeySets) {
  kernel::qStore empty;
  // A ping is answered with the store's dump: kind 1, then a type count of 0.
  EXPECT_EQ(words(dispatch_store_message(empty, send_ping_message().data(), 4)), (std::vector<std::int32_t>{1, 0}));
  const auto request = send_key_sets_message(empty, {}, {});
  // Kind 3 followed by a zero count for each of the two empty key sets.
  EXPECT_EQ(words(dispatch_store_message(empty, request.data(), request.size())), (std::vector<std::int32_t>{3, 0, 0}));
  // A value message is itself an answer, so dispatching it yields nothing.
  EXPECT_TRUE(dispatch_store_message(empty, send_value_message(5).data(), 8).empty());
  std::int32_t value = 0;
  const auto answer = send_value_message(42);
  EXPECT_EQ(read_store_answer(answer.data(), answer.size(), &value), 2);
  EXPECT_EQ(value, 42);

  kernel_test::Test_store t;
  t.make("A", 5);
  const auto dump = words(store_dump(t.store));
  // Has to stop the test on a short dump, because the next lines index into it.
  ASSERT_GE(dump.size(), 4u);
  EXPECT_EQ(dump[0], 1);
  EXPECT_EQ(dump[1], 1);  // one type

  // keys with and without values: the answer marks the ones without
  const auto sets = send_key_sets_message(t.store, {{10, 0}, {11, 5}}, {});
  // After kind 3 and the count 2 come three words per key, the last being the mark: 1 for key 10,
  // sent with 0, and 0 for key 11, sent with 5. The final 0 is the empty second set.
  EXPECT_EQ(words(dispatch_store_message(t.store, sets.data(), sets.size())),
            (std::vector<std::int32_t>{3, 2, 10, 0, 1, 11, 0, 0, 0}));
  // a request whose counts lie is not answered
  auto lying = sets;
  // Byte 4 is the low byte of the second word, so the count claims 100 keys while the message
  // holds two.
  lying[4] = 100;
  EXPECT_TRUE(dispatch_store_message(t.store, lying.data(), lying.size()).empty());
}

}  // namespace

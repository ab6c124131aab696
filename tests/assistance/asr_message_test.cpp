/*
 * Checks how a message queue takes, numbers, hands out and frees its messages, and how a post
 * wakes the receivers. Each fixture test gets a fresh queue and a counter that Message raises in
 * its destructor, so ownership is checked by counting deletions. Tickets come from a counter
 * outside the queue, so the fixture saves it before a test and restores it after. A post to a slot
 * without a receiver drops the message, so tests that look at queued messages add a receiver
 * first.
 */
#include "assistance/asr_message.h"
#include "support/lock_test_support.h"
#include "platform/zoZE010/sync.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Message : Asr_message {
  int* deleted;
  explicit Message(int* deleted) : deleted(deleted) {}
  ~Message() override { ++*deleted; }
};

class MessageQueue : public ::testing::Test {
protected:
  Asr_message_queue queue;
  int deleted = 0;
  std::int32_t saved_ticket = 0;
  void SetUp() override { saved_ticket = next_message_ticket.load(); }
  void TearDown() override { next_message_ticket.store(saved_ticket); }
};

}  // namespace

TEST_F(MessageQueue, SlotWithoutReceiversDropsAndFreesTheMessage) {
  EXPECT_EQ(queue.post(make_asr_message<Message>(&deleted), 2), 0);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(queue.head, nullptr);
}

TEST_F(MessageQueue, PostMarksSlotAndLinksAtHead) {
  queue.add_receiver(1);
  auto* a = new Message(&deleted);
  auto* b = new Message(&deleted);
  EXPECT_EQ(queue.post(Asr_message_ptr(a), 1), 1);
  EXPECT_EQ(queue.post(Asr_message_ptr(b), 1), 1);
  EXPECT_EQ(a->flags, 1u << 24);
  EXPECT_EQ(a->unposted, 0);
  EXPECT_EQ(a->queued, 1);
  EXPECT_EQ(a->references.load(), 1);
  EXPECT_EQ(queue.head, b);
  EXPECT_EQ(queue.tail, a);
  // The newer message is at the head and to_head leads to it, so taking from the tail hands
  // messages out in posting order: a, then b.
  EXPECT_EQ(a->to_head, b);
  EXPECT_EQ(b->to_tail, a);
  Asr_message_ptr taken = queue.take_tail();
  EXPECT_EQ(taken.get(), a);
  // the receiver's pointer gives the queue's reference back, which frees it
  taken.reset();
  EXPECT_EQ(deleted, 1);
}

TEST_F(MessageQueue, TicketsWrapAfter0x0FFFFFFE) {
  queue.add_receiver(0);
  // The highest ticket given out is 0x0FFFFFFE: a takes it and leaves the counter at 0x0FFFFFFF,
  // and the next post gives b ticket 0 and leaves 1.
  next_message_ticket.store(0x0FFFFFFE);
  auto* a = new Message(&deleted);
  queue.post(Asr_message_ptr(a), 0);
  EXPECT_EQ(a->ticket, 0x0FFFFFFEu);
  EXPECT_EQ(next_message_ticket.load(), 0x0FFFFFFF);
  auto* b = new Message(&deleted);
  queue.post(Asr_message_ptr(b), 0);
  EXPECT_EQ(b->ticket, 0u);
  EXPECT_EQ(next_message_ticket.load(), 1);
}

TEST_F(MessageQueue, GroupTicketsGrowFromTailEndTowardHead) {
  queue.add_receiver(3);
  next_message_ticket.store(100);
  auto* first = new Message(&deleted);
  auto* second = new Message(&deleted);
  auto* third = new Message(&deleted);
  // The chain is linked by hand and posted through its head end. The post returns 1 for all three
  // and numbers them from the tail: third 100, second 101, first 102.
  first->to_tail = second;
  second->to_head = first;
  second->to_tail = third;
  third->to_head = second;
  EXPECT_EQ(queue.post(Asr_message_ptr(first), 3), 1);
  EXPECT_EQ(third->ticket, 100u);
  EXPECT_EQ(second->ticket, 101u);
  EXPECT_EQ(first->ticket, 102u);
  EXPECT_EQ(queue.head, first);
  EXPECT_EQ(queue.tail, third);
}

TEST_F(MessageQueue, BadSlotIsRefusedAndTheMessageFreed) {
  EXPECT_THROW(queue.post(make_asr_message<Message>(&deleted), Asr_message_queue::slot_count), std::out_of_range);
  EXPECT_THROW(queue.post(make_asr_message<Message>(&deleted), -1), std::out_of_range);
  EXPECT_EQ(deleted, 2);
}

// A queue that goes frees what it still holds, a group's messages each once.
TEST_F(MessageQueue, AQueueGoingFreesItsMessages) {
  {
    Asr_message_queue held;
    held.add_receiver(0);
    auto* first = new Message(&deleted);
    auto* second = new Message(&deleted);
    first->to_tail = second;
    second->to_head = first;
    EXPECT_EQ(held.post(Asr_message_ptr(first), 0), 1);
    EXPECT_EQ(held.post(make_asr_message<Message>(&deleted), 0), 1);
  }
  EXPECT_EQ(deleted, 3);
}

TEST_F(MessageQueue, PostWakesEveryQueuedReceiver) {
  constexpr int receivers = 3;
  queue.add_receiver(0);
  std::vector<qThread*> threads(receivers, nullptr);
  std::atomic<int> started{0}, saw{0};
  std::vector<std::thread> pool;
  for (int i = 0; i < receivers; ++i)
    pool.emplace_back([&, i] {
      qThread* t = qThread::current();
      threads[i] = t;
      started.fetch_add(1);
      queue.cv.acquire();
      bool waited = false;
      while (!queue.head) {
        t->waiting_on = &queue.cv;
        // A receiver that was woken but finds no message passes the wake-up on as it sleeps again;
        // before its first wait it has none to pass.
        queue.cv.wait(t->adapter, waited ? queue.cv.resignal() : nullptr);
        t->waiting_on = nullptr;
        waited = true;
      }
      // Leaves the message for the others and passes the wake-up on.
      qConditional_variable_adapter* next = queue.cv.resignal();
      queue.cv.release();
      qConditional_variable::wake(next);
      saw.fetch_add(1);
    });
  ASSERT_TRUE(lock_test::eventually([&] {
    // threads[i] is filled before started is raised, so the pointers are read once all three are
    // in. Posting before they block would let a late receiver find the message without any
    // wake-up.
    if (started.load() < receivers) return false;
    for (qThread* t : threads)
      if (!lock_test::blocked_on(t, queue.cv)) return false;
    return true;
  }));
  EXPECT_EQ(queue.post(make_asr_message<Message>(&deleted), 0), 1);
  // Joining a receiver that never woke would hang, so a timeout goes to abandon before the joins.
  if (!lock_test::eventually([&] { return saw.load() == receivers; })) lock_test::abandon("receiver not woken by post");
  for (auto& t : pool) t.join();
}

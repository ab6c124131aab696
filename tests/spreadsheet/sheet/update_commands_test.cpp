/*
 * Checks who owns update commands on their way to a target. A Command_chain links commands both
 * ways and frees what it still holds, and a Thread_update_queue gathers commands into one batch
 * per target, orders the batches and hands them over on delivery. Recording targets keep the
 * batches they receive, and a command that counts its destruction shows when ownership ends.
 */
#include "spreadsheet/sheet/update_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Recorder : User_assistance_interface {
  std::vector<std::unique_ptr<Update_content_commands>> batches;
  void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t) override {
    batches.push_back(std::move(batch));
  }
};

std::vector<std::uint32_t> kinds(const Update_content_commands& b) {
  std::vector<std::uint32_t> out;
  for (const auto* c : b.commands()) out.push_back(c->kind);
  return out;
}

std::vector<const User_assistance_interface*> targets(const Thread_update_queue& q) {
  std::vector<const User_assistance_interface*> out;
  for (const auto* b : q.pending()) out.push_back(b->target);
  return out;
}

// A command that counts its destruction, to see who frees it.
struct Counted_command : Update_content_command {
  Counted_command(std::uint32_t code, int& gone) : Update_content_command(code), m_gone(&gone) {}
  ~Counted_command() override { ++*m_gone; }
  int* m_gone;
};

std::vector<std::uint32_t> chain_kinds(const Command_chain& chain) {
  std::vector<std::uint32_t> out;
  for (const Update_content_command* n = chain.first(); n; n = n->next) out.push_back(n->kind);
  std::vector<std::uint32_t> back;
  for (const Update_content_command* n = chain.last(); n; n = n->previous) back.insert(back.begin(), n->kind);
  EXPECT_EQ(out, back) << "the links both ways agree";
  return out;
}

TEST(CommandList, PrependAppendTakeAndClearKeepTheChainTheOwner) {
  // Declared outside the inner block because the commands write to it when the chain is destroyed
  // at the block's end.
  int gone = 0;
  auto command = [&gone](std::uint32_t code) { return std::make_unique<Counted_command>(code, gone); };
  {
    Command_chain chain;
    chain.push_back(command(1));
    Command_chain two;
    two.push_back(command(2));
    two.push_back(command(3));
    // Both splices return the command that was first before the call: 1 here, and 2 for the append
    // below. The source chain is left empty, so no command has two owners.
    EXPECT_EQ(chain.prepend(two)->kind, 1u);  // 2 3 1
    EXPECT_TRUE(two.empty());
    Command_chain one;
    one.push_back(command(4));
    EXPECT_EQ(chain.append(one)->kind, 2u);  // 2 3 1 4
    EXPECT_EQ(chain_kinds(chain), (std::vector<std::uint32_t>{2, 3, 1, 4}));

    chain.move_to_back(chain.first());  // 3 1 4 2
    chain.insert_after(chain.first(), command(5));  // 3 5 1 4 2
    EXPECT_EQ(chain_kinds(chain), (std::vector<std::uint32_t>{3, 5, 1, 4, 2}));

    // a command taken out is the taker's
    std::unique_ptr<Update_content_command> taken = chain.take(chain.first()->next);
    EXPECT_EQ(taken->kind, 5u);
    EXPECT_EQ(taken->next, nullptr);
    EXPECT_EQ(taken->previous, nullptr);
    taken.reset();
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(chain_kinds(chain), (std::vector<std::uint32_t>{3, 1, 4, 2}));

    Command_chain moved = std::move(chain);
    EXPECT_TRUE(chain.empty());
    EXPECT_EQ(chain_kinds(moved), (std::vector<std::uint32_t>{3, 1, 4, 2}));
    moved.clear();
    // Command 5 was counted earlier, and clear() frees 3, 1, 4 and 2, which makes five. The move
    // before it freed nothing.
    EXPECT_EQ(gone, 5);
    EXPECT_TRUE(moved.empty());
    moved.push_back(command(6));
  }
  EXPECT_EQ(gone, 6);  // what is left goes with the chain
  std::int32_t word = 0;
  invalid_id_init(word);
  EXPECT_EQ(word, -1);
}

TEST(ThreadUpdateQueue, MergesBatchesOfOneTargetOlderFirst) {
  Thread_update_queue q;
  Recorder a;
  q.post(std::make_unique<Update_content_commands>(
      std::make_unique<Invalidate_command>(Vu_rect{0, 0, 1, 1}, Paint_layer::all), &a));
  q.post(std::make_unique<Update_content_commands>(0x00200000 | 5u, &a));
  ASSERT_EQ(q.pending().size(), 1u);
  const auto* b = q.pending()[0];
  EXPECT_EQ(kinds(*b), (std::vector<std::uint32_t>{update_command_kind::invalidate, 0x00200000 | 5u}));
  // The batch's class bits are the union over its commands. The low part of the second code, 5,
  // does not enter them.
  EXPECT_EQ(b->class_bits, 0x00100000u | 0x00200000u);
}

// A new batch goes behind the first one, then past those of strictly lower order. With equal
// orders c lands before b. With orders 5, 3 and 9, c stops ahead of b because 3 is below 5, and d
// passes both.
TEST(ThreadUpdateQueue, NewBatchesGoAfterTheFirstByOrder) {
  Recorder a, b, c, d;
  {
    Thread_update_queue q;
    q.add_command(1, &a);
    q.add_command(1, &b);
    q.add_command(1, &c);
    EXPECT_EQ(targets(q), (std::vector<const User_assistance_interface*>{&a, &c, &b}));
  }
  {
    Thread_update_queue q;
    q.add_command(1, &a);
    auto with_order = [&](Recorder& t, std::uint32_t order) {
      auto batch = std::make_unique<Update_content_commands>(1, &t);
      batch->order = order;
      q.post(std::move(batch));
    };
    with_order(b, 5);
    with_order(c, 3);
    with_order(d, 9);
    EXPECT_EQ(targets(q), (std::vector<const User_assistance_interface*>{&a, &c, &b, &d}));
  }
  {
    // Merging with the first batch moves the target behind the new first.
    Thread_update_queue q;
    q.add_command(1, &a);
    q.add_command(2, &b);
    // The batch of a is taken out to be merged, which leaves b first, and is then put back behind
    // it. Its older command 1 stays ahead of 3.
    q.add_command(3, &a);
    EXPECT_EQ(targets(q), (std::vector<const User_assistance_interface*>{&b, &a}));
    EXPECT_EQ(kinds(*q.pending()[1]), (std::vector<std::uint32_t>{1, 3}));
  }
}

// Taking removes the batch from the queue, so a second take gives null and a later command for b
// starts a new batch. Forgetting a target drops its batch undelivered.
TEST(ThreadUpdateQueue, TakeAndDeliver) {
  Thread_update_queue q;
  Recorder a, b;
  q.add_command(1, &a);
  q.add_command(2, &b);
  auto taken = q.take_for_target(&b);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(kinds(*taken), (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(q.take_for_target(&b), nullptr);
  q.add_command(3, &b);
  q.deliver_pending();
  EXPECT_TRUE(q.pending().empty());
  ASSERT_EQ(a.batches.size(), 1u);
  ASSERT_EQ(b.batches.size(), 1u);
  EXPECT_EQ(kinds(*b.batches[0]), (std::vector<std::uint32_t>{3}));
  q.add_command(4, &a);
  q.forget_target(&a);
  EXPECT_TRUE(q.pending().empty());
}

// Each call delivers the batches that were waiting and returns their number. What a target posts
// meanwhile stays for the next call; otherwise this target, which posts on every delivery, would
// keep the loop running forever.
TEST(ThreadUpdateQueue, DeliveryEndsWhenATargetPostsAgain) {
  // a target that queues more work while handling its batch
  struct Reposter : User_assistance_interface {
    Thread_update_queue* queue = nullptr;
    int handled = 0;
    void on_update_commands(std::unique_ptr<Update_content_commands>, std::int32_t) override {
      ++handled;
      queue->add_command(4097, this);
    }
  };
  Thread_update_queue q;
  Reposter r;
  r.queue = &q;
  Recorder other;
  q.add_command(1, &r);
  q.add_command(2, &other);
  EXPECT_EQ(q.deliver_pending(), 2u);
  EXPECT_EQ(r.handled, 1);
  ASSERT_EQ(q.pending().size(), 1u);
  EXPECT_EQ(q.pending()[0]->target, &r);
  EXPECT_EQ(q.deliver_pending(), 1u);
  EXPECT_EQ(r.handled, 2);
}

// The batch of the second target was already waiting when delivery began, yet it is dropped and
// not counted. This lets a target go away while another handles its batch, without the queue
// calling a dead object.
TEST(ThreadUpdateQueue, ATargetForgottenDuringDeliveryGetsNothing) {
  struct Forgetter : User_assistance_interface {
    Thread_update_queue* queue = nullptr;
    const User_assistance_interface* victim = nullptr;
    void on_update_commands(std::unique_ptr<Update_content_commands>, std::int32_t) override {
      queue->forget_target(victim);
    }
  };
  Thread_update_queue q;
  Forgetter f;
  Recorder gone;
  f.queue = &q;
  f.victim = &gone;
  q.add_command(1, &f);
  q.add_command(2, &gone);
  EXPECT_EQ(q.deliver_pending(), 1u);
  EXPECT_TRUE(gone.batches.empty());
}

TEST(ThreadUpdateQueue, WakeCallsTheQueueWindow) {
  Thread_update_queue q;
  int woken = 0;
  q.wake();  // no window yet: nothing
  q.set_waker([&] { ++woken; });
  q.wake();
  EXPECT_EQ(woken, 1);
}

// Repeated calls on one thread must return the same object, or commands posted through one
// reference would be missed by a delivery through another.
TEST(ThreadUpdateQueue, EachThreadHasItsOwnQueue) {
  Thread_update_queue* mine = &thread_update_queue();
  EXPECT_EQ(mine, &thread_update_queue());
}

}  // namespace

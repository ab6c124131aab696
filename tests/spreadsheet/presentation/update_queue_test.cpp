/*
 * Drives a per-thread queue that gathers update codes per target and hands each target its codes
 * in one call. Posting to a target that already waits merges the codes into one node and moves
 * that node, so the tests check the codes' order, the nodes' order and what delivery empties. The
 * last test stands apart and follows the registration of projectors into a plain list.
 */
#include <gtest/gtest.h>

#include <thread>

#include "spreadsheet/presentation/update_queue.h"

namespace {

// Keeps one entry per delivery in both vectors, so received.size() counts calls and not codes.
struct Target : iUpdate_target {
  std::vector<std::vector<std::uint32_t>> received;
  std::vector<std::uint32_t> flags;
  void on_update_commands(const std::vector<std::uint32_t>& codes, std::uint32_t f) override {
    received.push_back(codes);
    flags.push_back(f);
  }
};

TEST(ThreadUpdateQueue, CommandsOfOneTargetMergeInPostedOrder) {
  Thread_update_queue q;
  Target a;
  q.add_command(0x00100001, &a);
  q.add_command(0x04000002, &a);
  auto p = q.pending();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(update_command_codes(*p[0]), (std::vector<std::uint32_t>{0x00100001, 0x04000002}));
  // The class bits of both codes are combined: 0x00100000 and 0x04000000 give 0x04100000, without
  // the low parts 1 and 2.
  EXPECT_EQ(p[0]->class_bits, 0x04100000u);
  // The result counts targets served: two commands merged for one target give 1, and the next call
  // finds the queue empty.
  EXPECT_EQ(q.deliver_pending(), 1u);
  ASSERT_EQ(a.received.size(), 1u);
  EXPECT_EQ(a.flags[0], 0x04100000u);
  EXPECT_EQ(q.deliver_pending(), 0u);
}

TEST(ThreadUpdateQueue, MergedNodeMovesDirectlyBehindTheHead) {
  struct Case {
    const char* name;
    int again;
  } cases[] = {{"middle", 2}, {"head", 0}, {"last", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Thread_update_queue q;
    Target t[3];
    for (int i = 0; i < 3; ++i) q.add_command(4097, &t[i]);
    // the targets only: a merge frees the older node
    std::vector<const User_assistance_interface*> before;
    for (const auto* n : q.pending()) before.push_back(n->target);
    q.add_command(0x4001, &t[c.again]);
    const auto after = q.pending();
    ASSERT_EQ(after.size(), 3u);
    // the head stays unless it was the target; the merged node follows it
    std::vector<const User_assistance_interface*> expect;
    std::vector<const User_assistance_interface*> rest;
    for (const auto* n : before)
      if (n != &t[c.again]) rest.push_back(n);
    // The front is the old head or, when the head itself was posted to again, the node that
    // followed it. From an order 0, 2, 1, posting to 0 gives 2, 0, 1.
    expect.push_back(rest[0]);
    expect.push_back(&t[c.again]);
    expect.push_back(rest[1]);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(after[i]->target, expect[i]) << i;
    EXPECT_EQ(update_command_codes(*after[1]), (std::vector<std::uint32_t>{4097, 0x4001}));
  }
}

TEST(ThreadUpdateQueue, EachThreadHasItsOwnQueueAndRemovedTargetsGetNothing) {
  Target a, b;
  int woken = 0;
  thread_update_queue().set_waker([&] { ++woken; });
  post_update_command(&a, 4097);
  post_update_command(&b, 4097);
  EXPECT_EQ(woken, 2);
  // Starts at a value the queue cannot report here, so the 0 below proves that the other thread
  // ran and saw an empty queue of its own.
  std::size_t other = 99;
  std::thread([&] { other = thread_update_queue().pending().size(); }).join();
  EXPECT_EQ(other, 0u);
  thread_update_queue().forget_target(&b);
  EXPECT_EQ(thread_update_queue().deliver_pending(), 1u);
  EXPECT_EQ(a.received.size(), 1u);
  EXPECT_TRUE(b.received.empty());
  // The waker captures a local by reference and this thread's queue outlives the test, so it has
  // to be cleared before returning.
  thread_update_queue().set_waker(nullptr);
}

TEST(StoreProjectors, RegistersKindsTwoAndThreeWhenAsked) {
  Projector_registry registry;
  registry.infos.push_back({nullptr, 7, nullptr});
  {
    // The instance pointer follows the lifetime of this object, hence the inner block: it is null
    // again once the block ends.
    Register_store_projectors registration;
    EXPECT_EQ(Register_projector_interface::instance(), &registration);
    registration.register_projectors(registry, 0);
    EXPECT_EQ(registry.infos.size(), 1u);
    projectors_controller controller;
    controller.add({});
    controller.add({});
    controller.register_all(registry, 1);
  }
  EXPECT_EQ(Register_projector_interface::instance(), nullptr);
  ASSERT_EQ(registry.infos.size(), 5u);  // no look for duplicates
  EXPECT_EQ(registry.infos[0].kind, 7u);
  for (std::size_t i = 1; i < 5; ++i) {
    EXPECT_EQ(registry.infos[i].type, Register_store_projectors::spreadsheet_type());
    // Registrations append in pairs, kind 2 at the odd indices and kind 3 at the even ones, behind
    // the entry of kind 7 at index 0.
    EXPECT_EQ(registry.infos[i].kind, i % 2 ? 2u : 3u);
    EXPECT_EQ(registry.infos[i].projector, &Register_store_projectors::store_projector());
  }
}

}  // namespace

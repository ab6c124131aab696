/*
 * Checks the undo history that a store thread keeps: edits open a transaction, a commit closes it
 * into an undo step, and undo and redo replay steps against the store. The fixture serves a small
 * store on the test's own thread, so plain edits are recorded for that thread. In
 * commit_transaction the first argument decides whether commit listeners hear of it, and the
 * second makes the commit a checkpoint, behind which undo cannot go. Snapshots of the store, or
 * single values, show whether a replay arrived where it should.
 */
#include <functional>
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "platform/kernel/transactions/store_server.h"
#include "support/main_store_thread.h"
#include "support/test_store.h"

using namespace kernel;
using kernel_test::snapshot;

namespace {

class Transactions : public ::testing::Test {
protected:
  // A refers to B twice, through Next and Children, so deleting B has references to restore. The
  // closing checkpoint leaves each test with nothing to undo, and A's Duration of 5 is the value
  // that tests expect at the bottom of the history.
  void SetUp() override {
    thread = kernel_test::serve_on_this_thread(server, t.store);
    a = t.make("A", 5);
    b = t.make("B", 7);
    c = t.make("C", 9);
    t.store.set_property(*a, t.next, Property_value(b->GetId()));
    t.store.collection_insert(*a, t.children, 0, {b->GetId(), c->GetId()});
    thread->commit_transaction(false, true);
  }
  void TearDown() override { kernel_test::stop_serving(server); }

  // Declared before the server, so the server is destroyed first, while its store still exists.
  kernel_test::Test_store t;
  Store_server server;
  qThread* thread = nullptr;
  qItem *a = nullptr, *b = nullptr, *c = nullptr;
};

struct Edit_case {
  const char* name;
  // Finds its items by name when it runs, since the cases share one store in which earlier ones
  // have deleted and restored items.
  std::function<void(kernel_test::Test_store&)> edit;
};

TEST_F(Transactions, UndoAndRedoRestoreExactStates) {
  const Edit_case cases[] = {
      {"change", [](auto& t) { t.store.set_property(t.get("A"), t.duration, Property_value(std::int32_t{42})); }},
      {"change twice",
       [](auto& t) {
         t.store.set_property(t.get("A"), t.title, Property_value("one"));
         // One undo must lead past "one" to the title that was there before both changes.
         t.store.set_property(t.get("A"), t.title, Property_value("two"));
       }},
      {"rename", [](auto& t) { t.store.rename_item(t.get("B"), "Bee"); }},
      {"create", [](auto& t) { t.make("D", 3); }},
      {"create and link",
       [](auto& t) {
         qItem* d = t.make("D", 3);
         t.store.collection_insert(t.get("A"), t.children, 1, {d->GetId()});
         t.store.set_property(*d, t.next, Property_value(t.get("C").GetId()));
       }},
      // B is referred to by A.Next and A.Children: both references are cleared
      // and must come back, at their places, with B at its place among the tasks.
      {"delete referenced", [](auto& t) { t.store.delete_item(t.get("B")); }},
      {"delete first instance", [](auto& t) { t.store.delete_item(t.get("A")); }},
      {"reorder", [](auto& t) { t.store.collection_move(t.get("A"), t.children, 0, 1); }},
      {"remove element", [](auto& t) { t.store.collection_remove(t.get("A"), t.children, 0, 1); }},
      {"create, change, delete",
       [](auto& t) {
         qItem* d = t.make("D", 1);
         t.store.set_property(*d, t.duration, Property_value(std::int32_t{2}));
         t.store.delete_item(*d);
         // D is already gone when the edit ends; this change makes sure that the snapshots differ.
         t.store.set_property(t.get("A"), t.title, Property_value("after"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = snapshot(t.store);
    c.edit(t);
    const std::string after = snapshot(t.store);
    // An edit without effect would let every comparison below hold for nothing.
    ASSERT_NE(before, after);
    ASSERT_TRUE(thread->commit_transaction(false, false));
    ASSERT_TRUE(thread->undo());
    EXPECT_EQ(snapshot(t.store), before);
    ASSERT_TRUE(thread->redo());
    EXPECT_EQ(snapshot(t.store), after);
    // The second undo shows that redo put the step back whole.
    ASSERT_TRUE(thread->undo());
    EXPECT_EQ(snapshot(t.store), before);
    // The case ends undone, so the next one begins at the set-up state; the checkpoint separates
    // their histories.
    thread->commit_transaction(false, true);
  }
}

TEST_F(Transactions, UndoCommitsAnOpenTransactionFirst) {
  const std::string before = snapshot(t.store);
  t.store.set_property(*a, t.duration, Property_value(std::int32_t{1}));
  EXPECT_TRUE(thread->store_state->has_open_transaction());
  // The set-up left no step to undo, so this succeeds only if the open change is first committed
  // as one.
  ASSERT_TRUE(thread->undo());
  EXPECT_FALSE(thread->store_state->has_open_transaction());
  EXPECT_EQ(snapshot(t.store), before);
}

TEST_F(Transactions, AnUndoSectionMakesItsCommitsOneUndoStepAndNestedSectionsDoNotSplitIt) {
  const std::int32_t before = a->get_property_i32("Duration");
  t.store.set_property(*a, t.duration, Property_value(std::int32_t{1}));
  thread->commit_transaction(false, false);
  const std::size_t undo_before = thread->store_state->undo_count();
  {
    Undo_section outer(thread);
    t.store.set_property(*a, t.duration, Property_value(std::int32_t{2}));
    thread->commit_transaction(false, false);
    {
      Undo_section inner(thread);
      t.store.set_property(*a, t.title, Property_value("moved"));
      thread->commit_transaction(false, false);
    }
    // The commits of 2 and "moved" still stand as two steps; merging is left to the outermost
    // section.
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + 2);  // the inner one merged nothing
    t.store.set_property(*a, t.duration, Property_value(std::int32_t{3}));
    thread->commit_transaction(false, false);
  }
  // The outer section's end folds its three commits (2, "moved", 3) into one step, so a single
  // undo leads from 3 back to 1 and takes the title along.
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  ASSERT_TRUE(thread->undo());
  EXPECT_EQ(a->get_property_i32("Duration"), 1);
  EXPECT_NE(a->get_property_str("Title"), "moved");
  ASSERT_TRUE(thread->redo());
  EXPECT_EQ(a->get_property_i32("Duration"), 3);
  EXPECT_EQ(a->get_property_str("Title"), "moved");
  // a section with one commit, or none, leaves the history as it is
  { Undo_section empty(thread); }
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  { Undo_section none(nullptr); }
  // The first undo takes back the section, the second the commit of 1 made before it.
  ASSERT_TRUE(thread->undo());
  ASSERT_TRUE(thread->undo());
  EXPECT_EQ(a->get_property_i32("Duration"), before);
}

TEST_F(Transactions, HistoryLimits) {
  EXPECT_FALSE(thread->undo());  // the set-up was a checkpoint
  EXPECT_FALSE(thread->redo());

  t.store.set_property(*a, t.duration, Property_value(std::int32_t{1}));
  thread->commit_transaction(false, false);
  t.store.set_property(*a, t.duration, Property_value(std::int32_t{2}));
  thread->commit_transaction(false, false);
  ASSERT_TRUE(thread->undo());
  EXPECT_EQ(a->get_property_i32("Duration"), 1);
  // A new change drops what could be redone.
  t.store.set_property(*a, t.title, Property_value("x"));
  thread->commit_transaction(false, false);
  EXPECT_FALSE(thread->redo());
  // Two steps are left, the title and the change to 1; the dropped change to 2 is not among them,
  // so the third undo finds nothing.
  ASSERT_TRUE(thread->undo());
  ASSERT_TRUE(thread->undo());
  EXPECT_EQ(a->get_property_i32("Duration"), 5);
  EXPECT_FALSE(thread->undo());

  // Five commits follow, with values 10 to 14, and a depth of 2 must keep two steps. The test
  // checks how many are kept, not which.
  thread->store_state->set_undo_depth(2);
  for (std::int32_t v = 10; v < 15; ++v) {
    t.store.set_property(*a, t.duration, Property_value(v));
    thread->commit_transaction(false, false);
  }
  EXPECT_EQ(thread->store_state->undo_count(), 2u);
}

TEST_F(Transactions, FailedUndoLeavesTheStoreAsItWas) {
  Store_layer base;
  base.name = "base.vsr";
  std::uint32_t layer = t.store.add_layer(base);
  qItem* r = t.store.create_item(*t.task, "R", layer);
  ASSERT_NE(r, nullptr);
  // Makes the creation of R part of the checkpoint, so the undo below concerns only the two
  // durations.
  thread->commit_transaction(false, true);
  // One transaction: first a change in the base layer, then one in the document.
  t.store.set_property(*r, t.duration, Property_value(std::int32_t{11}));
  // Undo works backwards, so this change is taken back first, and R's layer refuses only when A is
  // already at 5. A must then be brought forward to 12 again; with the edits in the other order
  // the undo would fail before changing anything.
  t.store.set_property(*a, t.duration, Property_value(std::int32_t{12}));
  thread->commit_transaction(false, false);
  t.store.layer(layer).read_only = true;
  const std::string after = snapshot(t.store);

  EXPECT_FALSE(thread->undo());
  EXPECT_EQ(snapshot(t.store), after);
  EXPECT_EQ(a->get_property_i32("Duration"), 12);
  // The failed step stays in the history, so it can be undone once the layer is writable.
  EXPECT_EQ(thread->store_state->undo_count(), 1u);

  t.store.layer(layer).read_only = false;
  EXPECT_TRUE(thread->undo());
  EXPECT_EQ(a->get_property_i32("Duration"), 5);
  EXPECT_EQ(r->get_property_i32("Duration"), 0);
}

TEST_F(Transactions, EachStoreThreadKeepsItsOwnHistory) {
  qThread* other = server.allocate_qthread("1", 2, thread);
  {
    // Makes the other thread the calling one for this block, so the change of B goes into its
    // history; the change of A after the block goes into the fixture thread's.
    Store_write_scope scope(*other);
    t.store.set_property(*b, t.duration, Property_value(std::int32_t{100}));
  }
  t.store.set_property(*a, t.duration, Property_value(std::int32_t{200}));
  EXPECT_EQ(other->store_state->parent(), thread);
  other->commit_transaction(false, false);
  thread->commit_transaction(false, false);
  ASSERT_TRUE(other->undo());
  EXPECT_EQ(b->get_property_i32("Duration"), 7);
  // The other thread's undo takes back only its own change of B, although A was changed later.
  EXPECT_EQ(a->get_property_i32("Duration"), 200);
  // Changes undone by another store thread are not recorded by the caller's.
  EXPECT_FALSE(thread->store_state->has_open_transaction());
  EXPECT_TRUE(server.release_qthread(other));
  EXPECT_FALSE(server.owns(other));
}

// A listener behind the server that fails on its first property change.
struct Failing_listener final : iStore_change_listener {
  bool armed = true;
  void on_property_changed(qItem&, std::size_t, const Property_value&, const Property_value&) override {
    // Disarms itself before throwing, so one change fails and the later ones pass until the test
    // arms it again.
    if (std::exchange(armed, false)) throw std::runtime_error("listener failed");
  }
};

// A replay that an exception leaves puts the calling thread back and records
// the thread's later changes again, whether it was an undo (the exception goes
// on) or a rollback (which answers false).
TEST_F(Transactions, ReplayLeftByAnExceptionRecordsLaterChanges) {
  Failing_listener failing;
  t.store.set_property(*a, t.duration, Property_value(std::int32_t{21}));
  thread->commit_transaction(false, false);
  // Added after the edit and its commit, so the first change it hears is the one that the undo
  // makes.
  server.add_change_listener(&failing);
  EXPECT_THROW(thread->undo(), std::runtime_error);
  EXPECT_EQ(current_calling_thread(), thread);
  t.store.set_property(*b, t.duration, Property_value(std::int32_t{22}));
  // Only the change of B counts: what the broken undo did was not recorded, and recording is on
  // again.
  EXPECT_EQ(thread->open_change_count(), 1u);

  failing.armed = true;
  // The open change of B is what gets rolled back, and the listener throws on the way.
  EXPECT_FALSE(thread->rollback_transaction());
  EXPECT_EQ(current_calling_thread(), thread);
  t.store.set_property(*c, t.duration, Property_value(std::int32_t{23}));
  // The failed rollback kept B's change in the open transaction, and C's joins it.
  EXPECT_EQ(thread->open_change_count(), 2u);
  server.remove_change_listener(&failing);
}

TEST_F(Transactions, CommitListenersHearNotifiedCommitsOnly) {
  int heard = 0;
  std::size_t changes = 0;
  server.add_commit_listener([&](qThread& th, const Store_transaction& tr) {
    EXPECT_EQ(&th, thread);
    ++heard;
    changes = tr.changes.size();
  });
  t.store.set_property(*a, t.duration, Property_value(std::int32_t{1}));
  thread->commit_transaction(false, false);
  EXPECT_EQ(heard, 0);
  t.store.set_property(*a, t.duration, Property_value(std::int32_t{2}));
  t.store.set_property(*a, t.title, Property_value("t"));
  thread->commit_transaction(true, false);
  EXPECT_EQ(heard, 1);
  // Duration and title from the notified commit; the earlier silent commit's change is not carried
  // over.
  EXPECT_EQ(changes, 2u);
}

TEST_F(Transactions, ReadContextsHoldTheDataLockShared) {
  QRead_context context;
  ASSERT_TRUE(thread->register_read_context(context));
  // A context holds one registration at a time, and the refused second attempt must not raise
  // either count below.
  EXPECT_FALSE(thread->register_read_context(context));
  EXPECT_EQ(thread->store_state->read_context_count(), 1);
  EXPECT_EQ(server.data_lock().readers, 1);
  EXPECT_FALSE(server.release_qthread(thread));  // still read in
  // Gives back the shared lock at once, without waiting for the context's destructor.
  context.unregister();
  EXPECT_EQ(server.data_lock().readers, 0);
  EXPECT_EQ(thread->store_state->read_context_count(), 0);
}

TEST_F(Transactions, ExceptionsGoToTheReporter) {
  std::string seen;
  server.set_exception_reporter([&](qThread* th, const qserver_exception& e, int flags) {
    EXPECT_EQ(th, thread);
    seen = e.what();
  });
  server.handle_qserver_exception(thread, qserver_exception(qserver_exception::general, "broken"), 0);
  EXPECT_EQ(seen, "broken");
  EXPECT_EQ(server.exceptions_handled(), 1u);
  // Nothing is asserted here: the calls only have to return, one for an exception made with new,
  // the other for null.
  qserver_exception::delete_exception(new qserver_exception(1, "x"));
  qserver_exception::delete_exception(nullptr);
}

}  // namespace

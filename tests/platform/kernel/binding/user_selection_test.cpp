// "UserSelection" in Basic over a store: forAll runs its statement on every
// selected item (the pending one and the set's) with `element` the item, and
// a plain item's delete takes it out of the store.
#include <gtest/gtest.h>

#include <string>

#include "basic_binding_fixture.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/user_selection.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/selection_set.h"

using namespace kernel;

namespace {

struct User_selection_fixture : Basic_binding_fixture {
  User_selection_fixture() : set(t.store) {
    saved = focus_activator.selection;
    focus_activator.selection = &set;
    focus_activator.release_cursor();
    register_user_selection(evaluator.interpreter());
  }
  ~User_selection_fixture() {
    focus_activator.release_cursor();
    focus_activator.selection = saved;
  }
  // b pending, c in the set (a plain click on b, then an extending one on c... and back)
  void select(std::initializer_list<qItem*> items) {
    std::uint32_t flags = focus_select::activate;
    for (qItem* item : items) {
      ASSERT_TRUE(focus_activator.select_item(item, nullptr, flags, 0));
      flags |= focus_select::extend;
    }
  }
  // Runs Basic in one undo step, as the chart's Delete does; the error text, empty on success.
  std::string run(const std::string& statement) {
    std::string error;
    Undo_section undo(thread);
    {
      Store_write_scope scope(*thread);
      Store_vm vm(evaluator.interpreter());
      Store_vm_commander commander(vm);
      try {
        commander.execute_ui(statement, nullptr);
      } catch (const basic_exeption& e) {
        error = e.what();
      }
    }
    if (error.empty())
      thread->commit_transaction(true, false);
    else
      thread->rollback_transaction(0);
    return error;
  }
  iSelection_set set;
  iSelection_set* saved = nullptr;
};

TEST(User_selection, ForAllDeletesEveryItemSelectedInOneUndoStepAndUndoBringsThemBack) {
  User_selection_fixture f;
  f.select({f.b, f.c});
  EXPECT_EQ(focus_activator.selection_count(), 2u);
  const std::size_t steps = f.thread->store_state->undo_count();
  EXPECT_EQ(f.run("UserSelection.forAll(element.delete)"), "");
  EXPECT_FALSE(f.a->is_deleted());
  EXPECT_TRUE(f.b->is_deleted());
  EXPECT_TRUE(f.c->is_deleted());
  EXPECT_EQ(f.t.store.GetQItem("B"), nullptr);
  EXPECT_EQ(f.thread->store_state->undo_count(), steps + 1);
  ASSERT_TRUE(f.thread->undo());
  EXPECT_NE(f.t.store.GetQItem("B"), nullptr);
  EXPECT_NE(f.t.store.GetQItem("C"), nullptr);
}

TEST(User_selection, ForAllRunsItsStatementOncePerItemWithElementTheItemAndLeavesElementAsItWas) {
  struct Case {
    const char* what;
    std::string statement;
    std::int32_t b, c;  // durations afterwards (7 and 9 before)
  } cases[] = {
      {"a member call", "UserSelection.forAll(element.Duration = element.Duration + 1)", 8, 10},
      {"parentheses inside", "UserSelection.forAll(element.Duration = (element.Duration + 1) * 2)", 16, 20},
      {"a string with a comma and a bracket", "UserSelection.forAll(element.Title = \"x, )\")", 7, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    User_selection_fixture f;
    f.select({f.b, f.c});
    *f.evaluator.interpreter().runtime().variable("ELEMENT", true) = basic_value::from_int(42);
    EXPECT_EQ(f.run(c.statement), "");
    EXPECT_EQ(f.b->get_property_i32("Duration"), c.b);
    EXPECT_EQ(f.c->get_property_i32("Duration"), c.c);
    EXPECT_EQ(f.a->get_property_i32("Duration"), 5);
    EXPECT_EQ(f.evaluator.interpreter().runtime().variable("ELEMENT")->to_long(), 42);
  }
  User_selection_fixture f;
  f.select({f.b, f.c});
  EXPECT_EQ(f.run("UserSelection.forAll(element.Title = \"x, )\")"), "");
  EXPECT_EQ(f.b->get_property_str("Title"), "x, )");
}

// B, then C, then B again, each extending: B is pending and in the set too.
TEST(User_selection, ThePendingItemAlsoInTheSetCountsAndRunsOnce) {
  User_selection_fixture f;
  f.select({f.b, f.c, f.b});
  ASSERT_EQ(focus_activator.pending_item(), f.b);
  ASSERT_TRUE(f.set.is_selected(*f.b));
  EXPECT_EQ(f.run("UserSelection.forAll(element.Duration = element.Duration + UserSelection.Count)"), "");
  EXPECT_EQ(f.b->get_property_i32("Duration"), 9);
  EXPECT_EQ(f.c->get_property_i32("Duration"), 11);
  EXPECT_EQ(f.a->get_property_i32("Duration"), 5);
}

TEST(User_selection, NothingSelectedRunsNothingAndAFailureRaisesAndTakesEveryChangeBack) {
  {
    User_selection_fixture f;
    EXPECT_EQ(f.run("UserSelection.forAll(element.delete)"), "");
    EXPECT_FALSE(f.a->is_deleted());
    EXPECT_FALSE(f.b->is_deleted());
  }
  User_selection_fixture f;
  f.select({f.b, f.c});
  // the first item's change is made, the second's fails: both go
  const std::string error = f.run("UserSelection.forAll(element.Duration = 1 : element.NoSuchThing)");
  EXPECT_NE(error.find("NoSuchThing"), std::string::npos) << error;
  EXPECT_EQ(f.b->get_property_i32("Duration"), 7);
  EXPECT_EQ(f.c->get_property_i32("Duration"), 9);
  // forAll takes one statement; a method of that name elsewhere is unknown as before
  EXPECT_NE(f.run("UserSelection.forAll(element.delete, 1)"), "");
  EXPECT_FALSE(f.b->is_deleted());
  EXPECT_NE(f.run("self.forAll(element.delete)").find("forAll"), std::string::npos);
}

// The server given the focus names its item to the calling thread's Basic as
// "Target" and ends a multiple selection; a server with no item, or the one
// recorded already, leaves "Target" as it was.
TEST(Focused_server, ItsItemBecomesTargetOfTheThreadsBasic) {
  Basic_binding_fixture f;
  Viz_interpreter* saved = thread_interpreter();
  set_thread_interpreter(&f.evaluator.interpreter());
  Bound_client& reader = f.client("");
  const auto target_duration = [&] {
    variant v;
    return reader.Evaluate(v, "Target.Duration") ? v.to_long() : -1;
  };
  Bound_client& shows_b = f.client("", f.b);
  Bound_client& shows_c = f.client("", f.c);
  Bound_client& shows_nothing = f.client("");
  Bound_client linked;  // a view's client answers with its server's item
  linked.link(&shows_c, 0, 0);
  uiFocus_activator fa;
  fa.multi_selection = true;
  fa.SetFocusedServer(&shows_b, 100);
  EXPECT_EQ(target_duration(), 7);
  EXPECT_FALSE(fa.multi_selection);
  EXPECT_EQ(fa.due_tick, 600u);
  fa.SetFocusedServer(&shows_nothing, 200);
  EXPECT_EQ(fa.recorded_server, &shows_nothing);
  EXPECT_EQ(target_duration(), 7);
  fa.SetFocusedServer(&linked, 300);
  EXPECT_EQ(target_duration(), 9);
  fa.multi_selection = true;
  fa.SetFocusedServer(&linked, 400);  // recorded already: nothing happens
  EXPECT_TRUE(fa.multi_selection);
  EXPECT_EQ(fa.due_tick, 800u);
  fa.SetFocusedServer(nullptr, 500);
  EXPECT_EQ(fa.current_server, nullptr);
  EXPECT_EQ(target_duration(), 9);
  set_thread_interpreter(saved);
}

}  // namespace

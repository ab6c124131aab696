// The control state of data-bound controls over a store: expressions, links to
// a master, value locks, pages that suspend updates, the id map and the
// UserInput write-back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "platform/kernel/basic/lex_auto.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/transactions/store_server.h"
#include "support/test_store.h"

namespace {

// What the window side saw.
struct Fake_window {
  // The first three members are answers that a test sets before calling the control; the rest
  // record what the control asked of its window.
  bool exists = true;
  bool focus_inside = false;
  bool dialog_disabled = false;
  // States are kept in the order they were applied, so a test can catch a repeated or missing
  // update as well as a wrong one.
  std::vector<int> applied;
  int tabs = 0;
  int releases = 0;
};

// The fake window lives inside the control, so the window operations can find the right record
// from the control reference alone.
class Test_control : public CFitDlgControl {
public:
  Fake_window window;
};

// The downcast is unchecked and valid only because the controls in these tests are all
// Test_control objects. A plain CFitDlgControl reaching these operations would be undefined
// behaviour. The const_cast lets the const queries share the same lookup.
Fake_window& window_of(const CFitDlgControl& c) {
  return const_cast<Test_control&>(static_cast<const Test_control&>(c)).window;
}

// The operations hold no state of their own, so one installed set serves all the controls of a
// test.
void install_fake_ops() {
  Control_window_ops ops;
  ops.exists = [](const CFitDlgControl& c) { return window_of(c).exists; };
  ops.apply_state = [](CFitDlgControl& c, int s) { window_of(c).applied.push_back(s); };
  ops.release_mouse = [](CFitDlgControl& c) { ++window_of(c).releases; };
  ops.focus_inside = [](const CFitDlgControl& c) { return window_of(c).focus_inside; };
  ops.post_tab_to_page = [](CFitDlgControl& c) { ++window_of(c).tabs; };
  ops.dialog_disabled = [](const CFitDlgControl& c) { return window_of(c).dialog_disabled; };
  set_control_window_ops(ops);
}

struct Controls : ::testing::Test {
  // Declaration order matters: the evaluator is built from the store inside t, so t has to come
  // first and be destroyed after it.
  kernel_test::Test_store t;
  kernel::Store_server server;
  Viz_sensor_controller controller;
  Basic_sensor_evaluator evaluator{t.store};
  qThread* thread = nullptr;
  kernel::qItem* task = nullptr;
  std::vector<std::unique_ptr<Test_control>> controls;

  void SetUp() override {
    install_fake_ops();
    // The store is attached before a thread is allocated, and the controller follows once the
    // server has its main thread.
    server.attach(&t.store);
    thread = server.allocate_qthread("0", 2, nullptr);
    server.set_main_thread(thread);
    controller.attach(&server);
    controller.set_evaluator(&evaluator);
    task = t.make("A", 0);
    // The new task is committed here, so that set_duration later commits a change of its own.
    thread->commit_transaction(false, true);
    // One test switches the mode to 0, so each test sets it again rather than inherit it.
    SetUIMode(ui_mode::panels);
  }
  void TearDown() override {
    // Controls go first, while the controller they were given is still attached; then controller
    // and server are detached in the reverse order of SetUp.
    controls.clear();
    controller.attach(nullptr);
    server.attach(nullptr);
  }
  // Each control is held by pointer, so the returned reference stays valid when the vector grows,
  // which tests with several controls rely on. Controller and data item are set before the
  // expression. Without an item, only expressions that do not use self make sense.
  Test_control& control(const std::string& expression, kernel::qItem* data = nullptr) {
    controls.push_back(std::make_unique<Test_control>());
    Test_control& c = *controls.back();
    c.SetSensorController(&controller);
    if (data) c.SetDataItem(data);
    c.SetExpression(expression);
    return c;
  }
  void set_duration(int d) {
    {
      // The inner block ends the write scope before the commit. The idle call afterwards lets the
      // controller bring its controls up to date, so tests can read the new state at once.
      kernel::Store_write_scope scope(*thread);
      t.store.set_property(*task, t.duration, kernel::Property_value(std::int32_t(d)));
    }
    thread->commit_transaction(true, false);
    controller.on_idle();
  }
};

// The value becomes a whole-number state: the string "2" counts as 2, and 1.7 is cut to 1. A
// disabled dialog raises 0 to 1.
TEST_F(Controls, ExpressionValuesGiveStates) {
  struct Case {
    const char* expression;
    bool dialog_disabled;
    int state;
  };
  const Case cases[] = {{"0", false, 0},     {"1", false, 1}, {"2", false, 2},
                        {"\"2\"", false, 2}, {"0", true, 1},  {"1.7", false, 1}};
  for (const Case& c : cases) {
    Test_control& k = control(c.expression);
    k.window.dialog_disabled = c.dialog_disabled;
    k.UpdateState(true);
    EXPECT_EQ(k.GetState(), c.state) << c.expression;
  }
}

TEST_F(Controls, StateFollowsTheStoreAndReachesTheWindow) {
  Test_control& k = control("self.Duration", task);
  k.EnsureState();
  EXPECT_EQ(k.GetState(), 0);
  set_duration(1);
  EXPECT_EQ(k.GetState(), 1);
  set_duration(2);
  EXPECT_EQ(k.GetState(), 2);
  // Exactly three entries show that each state reached the window once, in order, with no repeats
  // between the commits.
  EXPECT_EQ(k.window.applied, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(k.GetPageMark(), 1);  // hidden by its own state
  // Only a lower bound is checked, so the test does not fix how often the mouse is released.
  EXPECT_GE(k.window.releases, 1);
  EXPECT_FALSE(k.AcceptSensor(CFitDlgControl::MCLS_CONTROL_STATE.id));
}

// A failed update must not record a state that no window received, or a later update could take it
// as already applied.
TEST_F(Controls, WithoutAWindowTheStoredStateStays) {
  Test_control& k = control("1");
  k.window.exists = false;
  EXPECT_FALSE(k.UpdateState(true));
  EXPECT_EQ(k.GetState(), control_state::not_applied);
}

// A link depth with no object gives state 1, or 2 when auto-hide is on, although the expression is
// empty. A data item lifts that rule, and the dialog decides again.
TEST_F(Controls, LinkedControlWithoutMasterObject) {
  Test_control& plain = control("");
  plain.SetLinkDepth(1);
  plain.UpdateState(true);
  EXPECT_EQ(plain.GetState(), 1);

  Test_control& autohide = control("");
  autohide.SetLinkDepth(1);
  autohide.SetAutoHide(true);
  autohide.UpdateState(true);
  EXPECT_EQ(autohide.GetState(), 2);

  // once the master supplies an object it follows the dialog
  Test_control& served = control("", task);
  served.SetLinkDepth(1);
  served.UpdateState(true);
  EXPECT_EQ(served.GetState(), 0);
  served.window.dialog_disabled = true;
  served.UpdateState(true);
  EXPECT_EQ(served.GetState(), 1);
}

// A lock can raise state 0 to 1 but does not lower 2 to 1. ApplyValueLocks updates the state by
// itself, since no UpdateState call follows it. The high bit passed in is stored as lock bit 1,
// and passing 0 removes the lock again.
TEST_F(Controls, ValueLocks) {
  Test_control& two = control("2");
  two.SetReadOnlyLock(true);
  two.UpdateState(true);
  EXPECT_EQ(two.GetState(), 2);  // hidden stays hidden with a lock
  Test_control& zero = control("0");
  zero.ApplyValueLocks(0x20000000u);  // a read-only value
  EXPECT_EQ(zero.GetValueLocks(), 1u);
  EXPECT_EQ(zero.GetState(), 1);
  zero.ApplyValueLocks(0);
  EXPECT_EQ(zero.GetState(), 0);
}

TEST_F(Controls, HiddenFocusedControlPassesTheFocusOnlyInPanelMode) {
  Test_control& k = control("2");
  k.window.focus_inside = true;
  SetUIMode(0);
  k.UpdateState(true);
  EXPECT_EQ(k.window.tabs, 0);
  // The state is already 2 from the first update, yet the repeated call still passes the focus on,
  // so only the mode explains the difference.
  SetUIMode(ui_mode::panels);
  k.UpdateState(true);
  EXPECT_EQ(k.window.tabs, 1);
}

TEST_F(Controls, InactivePageDefersUpdatesUntilActivated) {
  Test_control& k = control("self.Duration", task);
  k.EnsureState();
  deactivate_page_controls({&k});
  EXPECT_EQ(k.GetPageMark(), 2);
  set_duration(1);
  // The direct call adds a notification to whatever the commit caused. However many arrive, they
  // end in one pending update.
  k.OnSensorValid(0);  // a change arriving while the page is hidden
  EXPECT_EQ(k.GetState(), 0);
  EXPECT_TRUE(k.IsUpdatePending());
  // The list may contain null entries, which are passed over.
  activate_page_controls({&k, nullptr});
  EXPECT_EQ(k.GetState(), 1);
  EXPECT_FALSE(k.IsUpdatePending());
  EXPECT_EQ(k.window.applied, (std::vector<int>{0, 1}));  // exactly once
}

// The destructor of the earlier control must remove the map entry only if it still points to that
// control. Otherwise the second control would vanish from the lookup while it is alive.
TEST_F(Controls, IdMapNamesTheLaterControlAndKeepsItWhenTheEarlierGoes) {
  auto first = std::make_unique<Test_control>();
  auto second = std::make_unique<Test_control>();
  first->SetId(42);
  second->SetId(42);
  EXPECT_EQ(find_fit_dlg_control_by_id(42), second.get());
  first.reset();
  EXPECT_EQ(find_fit_dlg_control_by_id(42), second.get());
  second.reset();
  EXPECT_EQ(find_fit_dlg_control_by_id(42), nullptr);
}

// The name is matched without regard to case and as a whole word: UserInputs does not count, nor
// does the word inside a string literal.
TEST_F(Controls, UserInputInTargets) {
  struct Case {
    const char* target;
    bool reads;
  };
  const Case cases[] = {{"self.Title", false},
                        {"self.Title = UserInput & \"!\"", true},
                        {"self.Title = \"USERINPUT\"", false},
                        {"userinput", true},
                        {"self.UserInputs = 1", false}};
  for (const Case& c : cases) {
    Test_control k;
    k.ParseUserInput(c.target);
    EXPECT_EQ((k.GetFlags() & control_flags::reads_user_input) != 0, c.reads) << c.target;
  }
  // A target that does not mention UserInput receives the typed value directly. One that does is
  // run as a statement with the value in its place, so "more" is stored as "more!".
  Test_control& k = control("", task);
  EXPECT_TRUE(k.WriteTarget("self.Title", variant("typed")));
  EXPECT_EQ(task->get_property_str("Title"), "typed");
  EXPECT_TRUE(k.WriteTarget("self.Title = UserInput & \"!\"", variant("more")));
  EXPECT_EQ(task->get_property_str("Title"), "more!");
}

TEST_F(Controls, MenuLockAndHelp) {
  Test_control& k = control("");
  k.SetMenuLockStatus(4);
  EXPECT_EQ(k.GetMenuLockStatus(), 4);
  EXPECT_TRUE(k.HasMenuLockBits(0x40));
  EXPECT_FALSE(k.HasMenuLockBits(0x10));
  // The stored status is not always the one passed in: 9 reads back as 1.
  k.SetMenuLockStatus(9);
  EXPECT_EQ(k.GetMenuLockStatus(), 1);
  std::string file = "unchanged";
  EXPECT_EQ(k.GetHelpTopic(file), 0);
  // The auxiliary expression serves as the topic while no help expression is set, and the file
  // name is emptied when it is used.
  k.SetAuxExpression("1234");
  EXPECT_EQ(k.GetHelpTopic(file), 1234);
  EXPECT_EQ(file, "");
  k.SetHelpExpression("55");
  EXPECT_EQ(k.GetHelpTopic(file), 55);  // the popup wins
}

}  // namespace

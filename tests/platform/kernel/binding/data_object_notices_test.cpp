// A client hears that its data object left the store (deletion, redo of it)
// and that it came back (undo), once per change, at the controller's pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding_fixture.h"
#include "platform/kernel/binding/fit_codes.h"

using namespace kernel;

namespace {

// Checks how losing and regaining a data object reaches clients. A change in the store queues a
// notice at the controller, and on_idle or process_client later delivers it as OnSensorInvalid or
// OnSensorValid, which this class logs as words. Notices builds the bound clients with listener()
// and makes the changes with remove() and run(). The tests differ in what happens between change
// and pass: another change, the end of a client, a new data object or a pass for someone else.
class Listening_client : public Bound_client {
public:
  void OnSensorInvalid(int flags) override { heard.push_back("invalid"); }
  void OnSensorValid(int mode) override { heard.push_back("valid"); }
  std::vector<std::string> heard;
};

// The item that run() removes is C, so own_object and server_object are affected by it while
// other_object, bound to B, is not.
enum class Bound_to { own_object, server_object, no_object, other_object };
enum class Step { remove, undo, redo };

struct Notice_case {
  const char* name;
  Bound_to bound;
  std::vector<Step> steps;
  std::vector<std::string> heard;  // after all steps, each followed by a pass
};

struct Notices : Binding_fixture {
  CFitServer page;  // a server whose object a follower takes
  std::vector<std::unique_ptr<Listening_client>> listeners;

  Listening_client& listener(Bound_to bound) {
    listeners.push_back(std::make_unique<Listening_client>());
    Listening_client& k = *listeners.back();
    k.SetSensorController(&controller);
    page.SetSensorController(&controller);
    switch (bound) {
      case Bound_to::own_object: k.SetDataItem(c); break;
      case Bound_to::server_object:
        page.SetDataItem(c);
        // The client gets no data object of its own here and reaches C through the page.
        k.link(&page, 0, fit_code::link_data);
        break;
      case Bound_to::no_object: break;
      case Bound_to::other_object: k.SetDataItem(b); break;
    }
    // The expression reads A, which no test here deletes, so what is heard comes from the data
    // object and not from a broken expression.
    k.SensorSetExpression(Bound_client::value.id, "A.Duration", true);
    return k;
  }
  void remove(kernel::qItem& item) {
    {
      Store_write_scope scope(*thread);
      t.store.delete_item(item);
    }
    // Each removal is a transaction of its own, so one undo brings back one item.
    thread->commit_transaction(true, false);
  }
  void run(Step s) {
    // A failed ASSERT leaves this function alone; the calling test goes on with its next step.
    switch (s) {
      case Step::remove: remove(*c); break;
      case Step::undo: ASSERT_TRUE(thread->undo()); break;
      case Step::redo: ASSERT_TRUE(thread->redo()); break;
    }
  }
  // The clients go while page and the controller still exist; the base destructor detaches the
  // controller afterwards.
  ~Notices() { listeners.clear(); }
};

}  // namespace

TEST(Data_object_notices, DeletionUndoAndRedoAreToldToTheClientsOfTheObject) {
  const std::vector<Notice_case> cases = {
      {"own object deleted", Bound_to::own_object, {Step::remove}, {"invalid"}},
      {"deletion undone", Bound_to::own_object, {Step::remove, Step::undo}, {"invalid", "valid"}},
      {"undone then redone", Bound_to::own_object, {Step::remove, Step::undo, Step::redo},
       {"invalid", "valid", "invalid"}},
      {"object of its server", Bound_to::server_object, {Step::remove, Step::undo, Step::redo},
       {"invalid", "valid", "invalid"}},
      {"no data object", Bound_to::no_object, {Step::remove, Step::undo}, {}},
      {"another object", Bound_to::other_object, {Step::remove, Step::undo, Step::redo}, {}},
  };
  for (const Notice_case& nc : cases) {
    SCOPED_TRACE(nc.name);
    Notices f;
    Listening_client& k = f.listener(nc.bound);
    f.controller.on_idle();
    ASSERT_TRUE(k.heard.empty());
    for (Step s : nc.steps) {
      f.run(s);
      // The pass after each step keeps the changes apart: remove, pass, undo, pass gives invalid
      // and valid, whereas remove and undo before one pass give nothing.
      f.controller.on_idle();
    }
    EXPECT_EQ(k.heard, nc.heard);
    EXPECT_EQ(f.controller.data_object_notice_count(), 0u);
    // nothing more without a change
    f.controller.on_idle();
    EXPECT_EQ(k.heard, nc.heard);
  }
}

TEST(Data_object_notices, AnObjectBackBeforeThePassTellsNothing) {
  Notices f;
  Listening_client& k = f.listener(Bound_to::own_object);
  f.remove(*f.c);
  ASSERT_TRUE(f.thread->undo());
  f.controller.on_idle();
  EXPECT_TRUE(k.heard.empty());
  // the binding still holds: a later deletion is told
  f.remove(*f.c);
  f.controller.on_idle();
  EXPECT_EQ(k.heard, std::vector<std::string>{"invalid"});
}

TEST(Data_object_notices, TheClientsSensorsReadTheirDataAgain) {
  Notices f;
  Listening_client& k = f.listener(Bound_to::own_object);
  const auto evaluations = [&] { return k.sensors_container().get(Bound_client::value.index)->evaluation_count(); };
  const auto before = evaluations();
  f.remove(*f.c);
  f.controller.on_idle();
  // The expression depends on A and the deleted item is C, so the added evaluation comes from the
  // notice.
  EXPECT_GT(evaluations(), before);
  EXPECT_TRUE(k.SensorIsValid_Idx(Bound_client::value.index));
}

TEST(Data_object_notices, ADeletionWakesTheIdleThreadAndAGoneClientIsNotTold) {
  Notices f;
  int wakes = 0;
  f.controller.set_wake([&] { ++wakes; });
  Listening_client& k = f.listener(Bound_to::own_object);
  f.controller.on_idle();
  wakes = 0;
  f.remove(*f.c);
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(f.controller.data_object_notice_count(), 1u);
  // Destroying the client takes its queued notice along, so the count drops from 1 to 0 without a
  // pass.
  f.listeners.clear();  // goes before the pass
  EXPECT_EQ(f.controller.data_object_notice_count(), 0u);
  f.controller.on_idle();
  // The hook refers to wakes, which is destroyed before f, so it is taken out before teardown
  // could call it.
  f.controller.set_wake({});
  (void)k;
}

TEST(Data_object_notices, ProcessingAnotherClientLeavesTheNoticeQueued) {
  Notices f;
  Listening_client& k = f.listener(Bound_to::own_object);
  Listening_client& other = f.listener(Bound_to::other_object);
  f.controller.on_idle();
  f.remove(*f.c);
  // Handles the given client and leaves k's notice waiting until a call names k.
  f.controller.process_client(other);
  EXPECT_TRUE(k.heard.empty());
  f.controller.process_client(k);
  EXPECT_EQ(k.heard, std::vector<std::string>{"invalid"});
}

// A control that evaluates nothing itself hears it when a client that reads
// through it does (a table's source sensor linked to its control).
TEST(Data_object_notices, AServerWhoseFollowerReadsItsObjectIsTold) {
  Notices f;
  Listening_client control;
  control.SetSensorController(&f.controller);
  control.SetDataItem(f.c);
  Bound_client source;
  source.SetSensorController(&f.controller);
  source.link(&control, 0, fit_code::link_data);
  source.SensorSetExpression(Bound_client::value.id, "A.Duration", true);
  f.remove(*f.c);
  f.controller.on_idle();
  EXPECT_EQ(control.heard, std::vector<std::string>{"invalid"});
  ASSERT_TRUE(f.thread->undo());
  f.controller.on_idle();
  EXPECT_EQ(control.heard, (std::vector<std::string>{"invalid", "valid"}));
  source.link(nullptr, 0, fit_code::link_detached);
}

// Several clients on each object; one moves to another object and one goes
// away before the deletions: each deletion and its undo reach exactly the
// clients bound to that object then.
TEST(Data_object_notices, OnlyTheClientsBoundToTheObjectNowAreTold) {
  Notices f;
  Listening_client& gone = f.listener(Bound_to::own_object);
  Listening_client& moved = f.listener(Bound_to::own_object);
  Listening_client& stays = f.listener(Bound_to::own_object);
  Listening_client& on_b1 = f.listener(Bound_to::other_object);
  Listening_client& on_b2 = f.listener(Bound_to::other_object);
  // Once gone is destroyed below, C has stays, and B has moved, on_b1 and on_b2.
  moved.SetDataItem(f.b);
  moved.SensorSetExpression(Bound_client::value.id, "A.Duration", true);
  f.listeners.front().reset();  // `gone`, the first bound to C
  (void)gone;
  f.controller.on_idle();
  const auto heard = [&] {
    std::vector<std::string> out;
    // Shows the last word heard, or an empty text for none; the size checks at the end catch
    // repeats this would hide.
    for (auto* k : {&moved, &stays, &on_b1, &on_b2}) out.push_back(k->heard.empty() ? "" : k->heard.back());
    return out;
  };
  const std::vector<std::string> nothing{"", "", "", ""};
  ASSERT_EQ(heard(), nothing);
  f.remove(*f.c);
  f.controller.on_idle();
  EXPECT_EQ(heard(), (std::vector<std::string>{"", "invalid", "", ""}));
  f.remove(*f.b);
  f.controller.on_idle();
  EXPECT_EQ(heard(), (std::vector<std::string>{"invalid", "invalid", "invalid", "invalid"}));
  // Undo runs backwards: B was deleted last and returns first, while stays keeps the invalid it
  // heard for C.
  ASSERT_TRUE(f.thread->undo());  // B back
  f.controller.on_idle();
  EXPECT_EQ(heard(), (std::vector<std::string>{"valid", "invalid", "valid", "valid"}));
  ASSERT_TRUE(f.thread->undo());  // C back
  f.controller.on_idle();
  EXPECT_EQ(heard(), (std::vector<std::string>{"valid", "valid", "valid", "valid"}));
  // One invalid and one valid each: moved heard about B and not C, stays the other way round.
  EXPECT_EQ(moved.heard.size(), 2u);
  EXPECT_EQ(stays.heard.size(), 2u);
  EXPECT_EQ(f.controller.data_object_notice_count(), 0u);
}

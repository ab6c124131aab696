// Sensors, evaluation and write-back over real Basic expressions and store items.
#include <functional>
#include <gtest/gtest.h>

#include "basic_binding_fixture.h"
#include "platform/kernel/binding/fit_codes.h"

using namespace kernel;

namespace {

// The index of Bound_client's value sensor, once its class is registered.
std::int32_t value_index() {
  (void)Bound_client::sensor_class();
  // Read after sensor_class(), which is called for its effect of registering the class.
  return Bound_client::value.index;
}

// One edit and whether it must make each of the two sensors invalid. An edit that touches nothing
// the expression read has to leave the sensor valid, so false is checked as strictly as true.
struct Edit_case {
  const char* name;
  std::function<void(Basic_binding_fixture&)> edit;
  bool named_form;  // "A.Next.Duration"
  bool self_form;   // "self.Next.Duration" on A
};

// Both forms read Next of A and Duration of B; the named form also the name A.
TEST(Basic_sensors, MemberAccessInvalidatedExactlyByWhatItRead) {
  // The rows set what is read against its neighbours: Next of A counts and Next of B does not,
  // Duration of B counts and that of A does not. Renaming A reaches only the form that looked A up
  // by name, as self is handed the item. Renaming B reaches neither, since B is found through the
  // reference in Next.
  const Edit_case cases[] = {
      {"Next of A", [](auto& f) { f.set(*f.a, f.t.next, Property_value(f.c->GetId())); }, true, true},
      {"Next of A cleared", [](auto& f) { f.set(*f.a, f.t.next, Property_value(Item_id{})); }, true, true},
      {"Duration of B", [](auto& f) { f.set(*f.b, f.t.duration, Property_value(std::int32_t{70})); }, true, true},
      {"Duration of A", [](auto& f) { f.set(*f.a, f.t.duration, Property_value(std::int32_t{50})); }, false, false},
      {"Title of A", [](auto& f) { f.set(*f.a, f.t.title, Property_value("a")); }, false, false},
      {"Title of B", [](auto& f) { f.set(*f.b, f.t.title, Property_value("b")); }, false, false},
      {"Next of B", [](auto& f) { f.set(*f.b, f.t.next, Property_value(f.a->GetId())); }, false, false},
      {"Duration of C", [](auto& f) { f.set(*f.c, f.t.duration, Property_value(std::int32_t{90})); }, false, false},
      {"Children of A", [](auto& f) { f.change([&] { f.a->get_collection(f.t.children)->append(*f.c); }); }, false,
       false},
      {"A renamed", [](auto& f) { f.change([&] { f.t.store.rename_item(*f.a, "A2"); }); }, true, false},
      {"B renamed", [](auto& f) { f.change([&] { f.t.store.rename_item(*f.b, "B2"); }); }, false, false},
      {"A deleted", [](auto& f) { f.change([&] { f.t.store.delete_item(*f.a); }); }, true, true},
      {"C deleted", [](auto& f) { f.change([&] { f.t.store.delete_item(*f.c); }); }, false, false},
      {"another item made", [](auto& f) { f.change([&] { f.t.make("D", 1); }); }, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each row, as the edits rename and delete items that other rows need.
    Basic_binding_fixture f;
    Bound_client& named = f.client("A.Next.Duration");
    Bound_client& self = f.client("self.Next.Duration", f.a);
    EXPECT_EQ(named.sensor_get_value(value_index()).to_long(), 7);
    EXPECT_EQ(self.sensor_get_value(value_index()).to_long(), 7);
    // Both must be valid before the edit, or finding them invalid afterwards would prove nothing.
    ASSERT_TRUE(named.SensorIsValid_Idx(value_index()));
    ASSERT_TRUE(self.SensorIsValid_Idx(value_index()));
    // Two sensors read Duration of B and Next of A, but one looked up the name A. A name key has
    // no property, hence the 0 in its last field.
    EXPECT_EQ(f.controller.dependents_of(f.property_key(*f.b, f.t.duration)), 2u);
    EXPECT_EQ(f.controller.dependents_of(f.property_key(*f.a, f.t.next)), 2u);
    EXPECT_EQ(f.controller.dependents_of({Sensor_dependency::name, f.a->GetId(), 0}), 1u);
    c.edit(f);
    // Checked before on_idle(), which would evaluate the sensors again and make them valid.
    EXPECT_EQ(!named.SensorIsValid_Idx(value_index()), c.named_form);
    EXPECT_EQ(!self.SensorIsValid_Idx(value_index()), c.self_form);
  }
}

TEST(Basic_sensors, ValuesFollowTheRedirectedPath) {
  Basic_binding_fixture f;
  Bound_client& k = f.client("A.Next.Duration + A.Duration");
  // 7 from B and 5 from A make 12. With Next set to C it becomes 9 + 5 = 14.
  EXPECT_EQ(k.sensor_get_value(value_index()).to_long(), 12);
  f.set(*f.a, f.t.next, Property_value(f.c->GetId()));
  EXPECT_EQ(f.controller.on_idle(), 1u);
  EXPECT_EQ(k.sensor_get_value(value_index()).to_long(), 14);
  // B is no longer read; C is.
  f.set(*f.b, f.t.duration, Property_value(std::int32_t{70}));
  EXPECT_TRUE(k.SensorIsValid_Idx(value_index()));
  f.set(*f.c, f.t.duration, Property_value(std::int32_t{90}));
  EXPECT_FALSE(k.SensorIsValid_Idx(value_index()));
  // The new evaluation replaced the sensor's dependencies and did not add to them, so nothing is
  // left waiting on B.
  EXPECT_EQ(f.controller.dependents_of(f.property_key(*f.b, f.t.duration)), 0u);
}

TEST(Basic_sensors, CollectionsReadThroughBasicAreDependencies) {
  Basic_binding_fixture f;
  Bound_client& k = f.client("self.Children.Count", f.a);
  EXPECT_EQ(k.sensor_get_value(value_index()).to_long(), 0);
  // Appending changes the collection and no property value, so this shows that the collection
  // itself was recorded as read.
  f.change([&] { f.a->get_collection(f.t.children)->append(*f.b); });
  EXPECT_FALSE(k.SensorIsValid_Idx(value_index()));
  EXPECT_EQ(f.controller.on_idle(), 1u);
  EXPECT_EQ(k.sensor_get_value(value_index()).to_long(), 1);
  // B is an element of A's Children, but its own Children are another collection, which the
  // expression never read.
  f.change([&] { f.b->get_collection(f.t.children)->append(*f.c); });
  EXPECT_TRUE(k.SensorIsValid_Idx(value_index()));
}

// Children of A are B, C and D (durations 7, 9 and 11). A lookup by name
// depends on the names it compared: those up to the element found, or all
// (elements of other layers may share a name).
TEST(Basic_sensors, ElementLookupByNameFollowsRenames) {
  // In after, 0 can stand for an error because no row has a real value of 0.
  struct Case {
    const char* name;
    const char* expression;
    const char* renamed;  // element renamed
    const char* to;
    bool invalidates;
    long after;  // value after the edit (0: an error)
  };
  // The lookup of "C" compares B, then C, and stops. Renaming B makes the sensor invalid although
  // the value stays 9; renaming D, past the match, does not. The lookup of "E" compares all three
  // in vain, so D renamed to E is noticed and gives 11.
  const Case cases[] = {
      {"found element renamed", "self.Children(\"C\").Duration", "C", "X", true, 0},
      {"earlier element renamed", "self.Children(\"C\").Duration", "B", "X", true, 9},
      {"later element renamed", "self.Children(\"C\").Duration", "D", "X", false, 9},
      {"missing key, element renamed to it", "self.Children(\"E\").Duration", "D", "E", true, 11},
      {"member form, found element renamed", "self.Children.C.Duration", "C", "Y", true, 0},
      {"member form, later element renamed", "self.Children.C.Duration", "D", "Y", false, 9},
      {"Item form, earlier element renamed", "self.Children.Item(\"D\").Duration", "C", "X", true, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Basic_binding_fixture f;
    qItem* d = nullptr;
    // The collection is filled in the order B, C, D before the sensor exists. The table relies on
    // that order to tell earlier elements from later ones.
    f.change([&] {
      d = f.t.make("D", 11);
      qCollection* children = f.a->get_collection(f.t.children);
      children->append(*f.b);
      children->append(*f.c);
      children->append(*d);
    });
    Bound_client& k = f.client(c.expression, f.a);
    (void)k.sensor_get_value(value_index());
    // A failing ASSERT_TRUE leaves the lambda alone, not the test: the transaction is still
    // committed and the checks below still run.
    f.change([&] { ASSERT_TRUE(f.t.store.rename_item(*f.t.store.GetQItem(c.renamed), c.to)); });
    EXPECT_EQ(!k.SensorIsValid_Idx(value_index()), c.invalidates);
    f.controller.on_idle();
    const iSensor& s = *k.get_sensors_container()->get(value_index());
    if (c.after == 0) {
      EXPECT_TRUE(s.has_error());
    } else {
      ASSERT_FALSE(s.has_error());
      EXPECT_EQ(s.value().to_long(), c.after);
    }
  }
}

// A missing name waits for an item of that name; a name found in a base
// repository also waits for one in the document, which would hide it.
TEST(Basic_sensors, GlobalNamesFoundAndMissing) {
  struct Case {
    const char* name;
    const char* expression;
    std::function<void(Basic_binding_fixture&)> edit;
    bool invalidates;
  };
  // "Later" names no item at first, so the sensor can wait only on the name. The rows cover both
  // ways such an item can come, being made and being renamed. The last row renames the
  // repository's item directly, without change(), and must be noticed all the same.
  const Case cases[] = {
      {"missing, item made", "Later.Duration", [](auto& f) { f.change([&] { f.t.make("Later", 3); }); }, true},
      {"missing, item renamed to it", "Later.Duration",
       [](auto& f) { f.change([&] { f.t.store.rename_item(*f.c, "Later"); }); }, true},
      {"found in the document, item made", "A.Duration", [](auto& f) { f.change([&] { f.t.make("Later", 3); }); },
       false},
      {"found in a repository, hidden by a document item", "Shared.Duration",
       [](auto& f) { f.change([&] { f.t.make("Shared", 2); }); }, true},
      {"found in a repository, repository item renamed", "Shared.Duration",
       [](auto& f) { f.t.store.rename_item(*f.t.store.GetQItem("Shared"), "Other"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Basic_binding_fixture f;
    Store_layer base;
    base.name = "base.vsr";
    const std::uint32_t layer = f.t.store.add_layer(base);
    qItem* shared = f.t.store.create_item(*f.t.task, "Shared", layer);
    ASSERT_NE(shared, nullptr);
    f.t.store.set_property(*shared, f.t.duration, Property_value(std::int32_t{1}));
    // Commits the setup first, so the row's edit stands apart from the making of the shared item.
    f.thread->commit_transaction(false, true);

    Bound_client& k = f.client(c.expression);
    (void)k.sensor_get_value(value_index());
    c.edit(f);
    EXPECT_EQ(!k.SensorIsValid_Idx(value_index()), c.invalidates);
    f.controller.on_idle();
    // A direct evaluation after the edit serves as the expected result, for failure as well as for
    // the value. In the row where a document item hides the repository's, both must change from 1
    // to 2.
    variant direct;
    const bool found = k.Evaluate(direct, c.expression);
    const iSensor& s = *k.get_sensors_container()->get(value_index());
    EXPECT_EQ(s.has_error(), !found);
    if (found) {
      EXPECT_EQ(s.value().to_long(), direct.to_long());
    }
  }
}

TEST(Basic_sensors, MissingNameRecoversWhenTheItemComes) {
  Basic_binding_fixture f;
  Bound_client& k = f.client("Later.Duration * 2");
  EXPECT_TRUE(k.sensor_get_value(value_index()).IsEmpty());
  EXPECT_TRUE(k.get_sensors_container()->get(value_index())->has_error());
  f.change([&] { f.t.make("Later", 21); });
  EXPECT_EQ(f.controller.on_idle(), 1u);
  ASSERT_EQ(k.calls.size(), 1u);
  // Two bits: the sensor went from failed to valid, and its value from empty to 42.
  EXPECT_EQ(k.calls[0].mask, sensor_change::valid | sensor_change::value);
  EXPECT_EQ(k.sensor_get_value(value_index()).to_long(), 42);
}

TEST(Basic_sensors, HandlerMasksAfterTransactionsUndoAndRedo) {
  Basic_binding_fixture f;
  Bound_client& k = f.client("A.Duration * 10");
  Bound_client& other = f.client("C.Duration");
  // No edit has been made since the sensors were set up, so there is nothing to report.
  EXPECT_EQ(f.controller.on_idle(), 0u);

  f.change([&] { f.t.store.set_property(*f.a, f.t.duration, Property_value(std::int32_t{6})); });
  // The edit is the only undo step; the making of the fixture's items is not one.
  EXPECT_EQ(f.thread->store_state->undo_count(), 1u);
  EXPECT_EQ(f.controller.on_idle(), 1u);
  // The mask holds value without valid, because the sensor was valid before the edit and is valid
  // again after it: 50 became 60.
  ASSERT_EQ(k.calls, (std::vector<Handler_call>{{value_index(), Bound_client::value.id, sensor_change::value}}));
  EXPECT_EQ(k.sensor_get_value(value_index()).to_long(), 60);

  // Undo does not pass through change(), so it has to make the sensors invalid by itself.
  ASSERT_TRUE(f.thread->undo());
  EXPECT_FALSE(k.SensorIsValid_Idx(value_index()));
  EXPECT_EQ(f.controller.on_idle(), 1u);
  ASSERT_EQ(k.calls.size(), 2u);
  EXPECT_EQ(k.calls[1].mask, sensor_change::value);
  EXPECT_EQ(k.sensor_get_value(value_index()).to_long(), 50);

  ASSERT_TRUE(f.thread->redo());
  EXPECT_EQ(f.controller.on_idle(), 1u);
  EXPECT_EQ(k.sensor_get_value(value_index()).to_long(), 60);
  // This sensor shares the controller but reads C, which the edit, the undo and the redo leave
  // alone.
  EXPECT_TRUE(other.calls.empty());

  // Changed and changed back in one transaction: reported only when informed on idle.
  k.SensorSetOnIdleInform(value_index(), true);
  // Redo left the duration at 6, so 1 and then 6 ends where it began. The sensor still shows 60,
  // and the report is touched without the value bit.
  f.change([&] {
    f.t.store.set_property(*f.a, f.t.duration, Property_value(std::int32_t{1}));
    f.t.store.set_property(*f.a, f.t.duration, Property_value(std::int32_t{6}));
  });
  EXPECT_EQ(f.controller.on_idle(), 1u);
  EXPECT_EQ(k.calls.back().mask, sensor_change::touched);
}

TEST(Basic_sensors, UndoOfADeletionBringsTheValueBack) {
  Basic_binding_fixture f;
  Bound_client& k = f.client("B.Duration");
  f.change([&] { f.t.store.delete_item(*f.b); });
  f.controller.on_idle();
  ASSERT_EQ(k.calls.size(), 1u);
  // Losing the item is reported as invalid alone, without the value bit, though the value is gone
  // too.
  EXPECT_EQ(k.calls[0].mask, sensor_change::invalid);
  // The deleted item must come back under its old name, as the expression reaches it by the name B
  // alone.
  ASSERT_TRUE(f.thread->undo());
  f.controller.on_idle();
  ASSERT_EQ(k.calls.size(), 2u);
  EXPECT_EQ(k.calls[1].mask, sensor_change::valid | sensor_change::value);
  EXPECT_EQ(k.sensor_get_value(value_index()).to_long(), 7);
}

TEST(Basic_sensors, FailingExpressionsGiveInvalidSensors) {
  struct Case {
    const char* expression;
    bool with_data;
  };
  // The rows fail at different stages, some in parsing, some in finding a name and some while
  // running. The result has to look the same for all of them.
  const Case cases[] = {
      {"A.NoSuchProperty", false},      {"C.Next.Duration", false},  // member of Nothing
      {"A.Duration / 0", false},        {"A.(", false},              // syntax
      {"\"unterminated", false},        {"Nobody.Duration", false},
      {"self.Duration", false},     // no data object
      {"self.Duration.Foo", true},  // member of a number
      {"A.Next.Next.Next.Next", false}, {"CLng(\"x\")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    Basic_binding_fixture f;
    Bound_client& k = f.client(c.expression, c.with_data ? f.a : nullptr);
    EXPECT_TRUE(k.sensor_get_value(value_index()).IsEmpty());
    const iSensor& s = *k.get_sensors_container()->get(value_index());
    EXPECT_TRUE(s.has_error());
    EXPECT_FALSE(s.error().empty());
    // A failed sensor counts as evaluated. If it stayed queued, each idle pass would try the same
    // expression again.
    EXPECT_EQ(f.controller.on_idle(), 0u);
    variant v;
    // The same text fails through the client as well, where the error is left in last_error() and
    // not on a sensor.
    EXPECT_FALSE(k.Evaluate(v, c.expression));
    EXPECT_FALSE(k.last_error().empty());
  }
}

TEST(Basic_sensors, FailureAndRecoveryAreReported) {
  Basic_binding_fixture f;
  Bound_client& k = f.client("A.Next.Duration");
  // An empty id makes Next Nothing, and the member access after it fails. The failed evaluation
  // has read Next of A by then, which is the one thing that can tell the sensor to try again.
  f.set(*f.a, f.t.next, Property_value(Item_id{}));
  f.controller.on_idle();
  ASSERT_EQ(k.calls.size(), 1u);
  EXPECT_EQ(k.calls[0].mask, sensor_change::invalid);
  EXPECT_TRUE(k.get_sensors_container()->get(value_index())->has_error());
  // It still depends on what it read before failing.
  f.set(*f.a, f.t.next, Property_value(f.b->GetId()));
  f.controller.on_idle();
  ASSERT_EQ(k.calls.size(), 2u);
  EXPECT_EQ(k.calls[1].mask, sensor_change::valid | sensor_change::value);
  EXPECT_EQ(k.sensor_get_value(value_index()).to_long(), 7);
}

TEST(Basic_sensors, WriteBackOfUserInput) {
  struct Case {
    const char* target;
    variant input;
    std::function<std::string(Basic_binding_fixture&)> result;
    std::string expected;
  };
  // Takes a pointer to the fixture's member and not an item, because the table is built before any
  // fixture exists and each row makes its own.
  auto title_of = [](qItem* Basic_binding_fixture::*which) {
    return [which](Basic_binding_fixture& f) { return (f.*which)->get_property_str("Title"); };
  };
  auto duration_of_a = [](Basic_binding_fixture& f) { return std::to_string(f.a->get_property_i32("Duration")); };
  // A target that is only a path gets the input assigned; one written as a statement is run with
  // the input in UserInput, in any letter case. Input that looks like Basic must arrive as plain
  // text: the row with "self.Duration = 99" in its input checks that the duration is still 5. Text
  // is converted for a numeric property, so "13" is stored as 13.
  const Case cases[] = {
      {"self.Title", variant("plain"), title_of(&Basic_binding_fixture::a), "plain"},
      {"self.Title", variant("He said \"hi\""), title_of(&Basic_binding_fixture::a), "He said \"hi\""},
      {"self.Title", variant("\" & A.Duration & \""), title_of(&Basic_binding_fixture::a), "\" & A.Duration & \""},
      {"self.Title", variant("x\": self.Duration = 99 '"), duration_of_a, "5"},
      {"self.Title", variant("line\r\nbreak"), title_of(&Basic_binding_fixture::a), "line\r\nbreak"},
      {"self.Next.Title", variant("deep"), title_of(&Basic_binding_fixture::b), "deep"},
      {"B.Title", variant("by name"), title_of(&Basic_binding_fixture::b), "by name"},
      {"self.Duration", variant(12), duration_of_a, "12"},
      {"self.Duration", variant("13"), duration_of_a, "13"},
      {"self.Title = \"<\" & UserInput & \">\"", variant("v"), title_of(&Basic_binding_fixture::a), "<v>"},
      {"self.Title = \"[\" & USERINPUT & \"]\"", variant("\"q\""), title_of(&Basic_binding_fixture::a), "[\"q\"]"},
      {"self.Duration = userinput * 2", variant(4), duration_of_a, "8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Basic_binding_fixture f;
    Bound_client& k = f.client("A.Title & B.Title", f.a, Bound_client::caption.id);
    // The whole store as it was, to compare with what undo leaves.
    const std::string before = kernel_test::snapshot(f.t.store);
    ASSERT_TRUE(k.WriteUserInput(c.target, c.input)) << k.last_error();
    EXPECT_EQ(c.result(f), c.expected);
    // One committed transaction, which undo takes back.
    EXPECT_EQ(f.thread->store_state->undo_count(), 1u);
    EXPECT_FALSE(f.thread->store_state->has_open_transaction());
    // The typed value is not left behind in the interpreter.
    variant left;
    // Asked through the same interpreter that ran the write, so a value left there would show up
    // here.
    ASSERT_TRUE(k.Evaluate(left, "UserInput"));
    EXPECT_TRUE(left.IsEmpty());
    ASSERT_TRUE(f.thread->undo());
    // Compares everything, so a second change made by the write would be found even if the row's
    // own property is right again.
    EXPECT_EQ(kernel_test::snapshot(f.t.store), before);
  }
}

TEST(Basic_sensors, WriteBackInvalidatesReaders) {
  Basic_binding_fixture f;
  Bound_client& reader = f.client("A.Title");
  // An empty expression: this client only writes, and the one report on idle belongs to the
  // reader.
  Bound_client& writer = f.client("", f.a);
  ASSERT_TRUE(writer.WriteUserInput("self.Title", variant("new")));
  EXPECT_FALSE(reader.SensorIsValid_Idx(value_index()));
  EXPECT_EQ(f.controller.on_idle(), 1u);
  EXPECT_STREQ(reader.sensor_get_value(value_index()).GetString()->str().c_str(), "new");
}

TEST(Basic_sensors, FailedWriteBackReportsTheError) {
  // In turn: a property that does not exist, text assigned to a reference, a name that no item
  // has, and text that is no number for a numeric property.
  const char* targets[] = {"self.NoSuch", "self.Next = UserInput", "Nobody.Title", "self.Duration"};
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    Basic_binding_fixture f;
    Bound_client& k = f.client("", f.a);
    const std::string before = kernel_test::snapshot(f.t.store);
    EXPECT_FALSE(k.WriteUserInput(target, variant("not a number")));
    EXPECT_FALSE(k.last_error().empty());
    EXPECT_EQ(kernel_test::snapshot(f.t.store), before);
  }
}

TEST(Basic_sensors, WriteBackFailingPartWayCommitsNothing) {
  struct Case {
    const char* statement;
    variant input;
  };
  // Each changes the store before it fails.
  const Case cases[] = {
      {"self.Title = UserInput: self.Duration = UserInput", variant("text")},
      {"self.Title = UserInput: B.Duration = 1: Error \"stop\"", variant("x")},
      {"self.Next.Title = UserInput: self.Next = UserInput", variant("y")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    Basic_binding_fixture f;
    Bound_client& reader = f.client("A.Title & B.Title & B.Duration");
    // Both titles are empty at the start, so the joined text is just B's duration, 7.
    EXPECT_STREQ(reader.sensor_get_value(value_index()).GetString()->str().c_str(), "7");
    Bound_client& k = f.client("", f.a);
    const std::string before = kernel_test::snapshot(f.t.store);
    EXPECT_FALSE(k.WriteUserInput(c.statement, c.input));
    EXPECT_FALSE(k.last_error().empty());
    EXPECT_EQ(kernel_test::snapshot(f.t.store), before);
    // No undo step may remain: the changes are taken back and not committed.
    EXPECT_EQ(f.thread->store_state->undo_count(), 0u);
    EXPECT_FALSE(f.thread->store_state->has_open_transaction());
    // Readers see the values as they are again.
    f.controller.on_idle();
    // The reader may have been told of the changes and of their removal. After the idle pass it
    // has to show the first value again.
    EXPECT_STREQ(reader.sensor_get_value(value_index()).GetString()->str().c_str(), "7");
  }
}

TEST(Basic_sensors, FailedWriteBackKeepsEarlierOpenChanges) {
  Basic_binding_fixture f;
  Bound_client& k = f.client("", f.a);
  {
    // The scope ends without a commit, so the title of C stays in an open transaction when the
    // write below starts.
    kernel::Store_write_scope scope(*f.thread);
    ASSERT_TRUE(f.t.store.set_property(*f.c, "Title", kernel::Property_value(std::string("open"))));
  }
  // The write fails at its second statement, after setting the title of A. It may take back that
  // title and nothing from before it began.
  EXPECT_FALSE(k.WriteUserInput("self.Title = UserInput: self.Duration = UserInput", variant("text")));
  EXPECT_EQ(f.a->get_property_str("Title"), "");
  EXPECT_EQ(f.c->get_property_str("Title"), "open");
  EXPECT_TRUE(f.thread->store_state->has_open_transaction());
  // One change is left, the title of C. A rollback of the whole transaction would give 0, and a
  // leftover of the failed write would give more.
  EXPECT_EQ(f.thread->open_change_count(), 1u);
}

TEST(Basic_sensors, EvaluateAndRunOnTheClient) {
  Basic_binding_fixture f;
  Bound_client& k = f.client("self.Duration + 1", f.b, Bound_client::state.id);
  const std::size_t keys = f.controller.dependency_key_count();
  variant v;
  ASSERT_TRUE(k.Evaluate(v, "self.Duration * 2 + C.Duration"));
  // 7 * 2 + 9: self is B here.
  EXPECT_EQ(v.to_long(), 23);
  EXPECT_EQ(f.controller.dependency_key_count(), keys);  // Evaluate keeps no dependencies

  // Sensors of two clients are made invalid, but the refresh is run on one. The other must stay
  // invalid, which shows that the refresh keeps to its own client.
  k.SensorInvalidate_Idx(Bound_client::state.index);
  Bound_client& elsewhere = f.client("A.Duration");
  elsewhere.SensorInvalidate_Idx(value_index());
  EXPECT_TRUE(k.Run(fit_code::run_refresh_sensors, 0, 0, nullptr));
  EXPECT_TRUE(k.SensorIsValid_Idx(Bound_client::state.index));
  EXPECT_FALSE(elsewhere.SensorIsValid_Idx(value_index()));
  // B's duration 7 plus 1.
  EXPECT_EQ(k.SensorGetValue(Bound_client::state.id).to_long(), 8);
}

TEST(Basic_sensors, TargetHoldsThePageItemWhileEvaluating) {
  Basic_binding_fixture f;
  Bound_client& k = f.client("");
  {
    // Target names the scope's item for as long as the scope lives. Scopes nest: the inner one
    // below puts B in place of C, and its end must bring C back, which the change from 7 to 9
    // shows.
    Basic_sensor_evaluator::Target_scope page(f.evaluator, f.c);
    k.SensorSetExpression(Bound_client::state.id, "Target.Duration + self.Duration", true);
    EXPECT_TRUE(k.SensorGetValue(Bound_client::state.id).IsEmpty());  // no data object yet
    k.SetDataItem(f.a);
    // C's duration 9 through Target and A's 5 through self. Setting the data item is enough to get
    // a new evaluation.
    EXPECT_EQ(k.SensorGetValue(Bound_client::state.id).to_long(), 14);
    {
      Basic_sensor_evaluator::Target_scope inner(f.evaluator, f.b);
      variant v;
      ASSERT_TRUE(k.Evaluate(v, "Target.Duration"));
      EXPECT_EQ(v.to_long(), 7);
    }
    variant v;
    ASSERT_TRUE(k.Evaluate(v, "Target.Duration"));
    EXPECT_EQ(v.to_long(), 9);
  }
  // What Target held was read, so a change of it reaches the sensor.
  EXPECT_EQ(f.controller.dependents_of(f.property_key(*f.c, f.t.duration)), 1u);
  variant v;
  // Outside a scope Target is Empty, while a scope given a null item makes it Nothing. Basic tells
  // the two apart, so both are checked.
  ASSERT_TRUE(k.Evaluate(v, "IsEmpty(Target)"));
  EXPECT_TRUE(v.to_bool());
  {
    Basic_sensor_evaluator::Target_scope none(f.evaluator, nullptr);
    ASSERT_TRUE(k.Evaluate(v, "Target Is Nothing"));
    EXPECT_TRUE(v.to_bool());
  }
}

}  // namespace

namespace {

// A sensor keeps the handle of its compiled expression: a new expression is
// compiled anew, and a handle the interpreter let go is found again by its text.
TEST(Basic_sensors, CompiledExpressionsFollowTheSensorsText) {
  Basic_binding_fixture f;
  Bound_client& k = f.client("self.Duration", f.a);
  EXPECT_EQ(k.sensor_get_value(value_index()).to_long(), 5);
  // Must not run what was compiled for the old text, which would still give 5.
  k.SensorSetExpression_Idx(value_index(), "self.Duration * 2", true);
  EXPECT_EQ(k.sensor_get_value(value_index()).to_long(), 10);
  // The interpreter's cache fills up and lets every handle go.
  Viz_interpreter& vi = f.evaluator.interpreter();
  // Runs to the limit itself, so one more text is compiled than the cache holds. The number makes
  // each text different; equal texts could share one entry and never fill it.
  for (std::size_t i = 0; i <= Viz_interpreter::code_cache_limit; ++i)
    (void)vi.expression_handle("self.Duration + " + std::to_string(i));
  // The sensor's handle is out of date now, and this edit makes it evaluate again: 8 * 2 is 16, so
  // the new text was used and not the first one.
  f.set(*f.a, f.t.duration, Property_value(std::int32_t{8}));
  EXPECT_EQ(f.controller.on_idle(), 1u);
  EXPECT_EQ(k.sensor_get_value(value_index()).to_long(), 16);
  EXPECT_TRUE(k.SensorIsValid_Idx(value_index()));
}

}  // namespace

namespace {

// A reference read from a type gives its kind, flags and referred type; the
// association list of a reference is the stored items of that type.
TEST(Basic_sensors, PropertyInformationAndTheAssociationListOfAReference) {
  Basic_binding_fixture f;
  // A type of its own, whose reference carries a flag and has an owner other than Task, so that
  // flags, owner and target can be checked apart.
  kernel::qType* phase = f.t.store.resources().add_type(101, "Phase", "", 0);
  phase->add_property({"Name", Property_kind::string, Property_value(std::string()), ""});
  phase->add_property(
      {"Lead", Property_kind::item_ref, Property_value(Item_id{}), "Task", property_flag::none_allowed});
  kernel::qItem* p1 = f.t.store.create_item(*phase, "P1");
  kernel::qItem* p2 = f.t.store.create_item(*phase, "P2");
  const auto info_of = [&](const char* text, kernel::qItem* self, SPropertyInfo& info) {
    Sensor_evaluation what;
    what.expression = text;
    what.data_item = self;
    return f.evaluator.property_info(what, info);
  };
  // When a text is not found, the information must still read as kind 0, an empty name and no
  // target.
  struct Case {
    const char* text;
    bool found;
    std::uint32_t kind;
    const char* name;
    // A path may start at self or name a property of the data item directly, as "Children" does.
    // Properties that hold a value have no target type. A sum is no path to a property, and
    // neither is a text that ends in a dot.
    const qType* target;
  } cases[] = {
      {"self.Next", true, SPropertyInfo::reference_kind, "Next", f.t.task},
      {"Children", true, SPropertyInfo::collection_kind, "Children", f.t.task},
      {"self.Children", true, SPropertyInfo::collection_kind, "Children", f.t.task},
      {"self.Next.Title", true, static_cast<std::uint32_t>(Property_kind::string), "Title", nullptr},
      {"self.Title.Next", false, 0, "", nullptr},  // through a value
      {"self.Nothing", false, 0, "", nullptr},
      {"self.Next + 1", false, 0, "", nullptr},
      {"self.Next.", false, 0, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SPropertyInfo info;
    EXPECT_EQ(info_of(c.text, f.a, info), c.found);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.target, c.target);
  }
  // Lead is declared on Phase but refers to Task: owner is the type that has the property, and not
  // the one it points to.
  SPropertyInfo lead;
  ASSERT_TRUE(info_of("self.Lead", p1, lead));
  EXPECT_EQ(lead.flags, property_flag::none_allowed);
  EXPECT_EQ(lead.owner, phase);
  // the list: every stored task, in their order, with the information
  Sensor_evaluation what;
  // Lead of P2 was never set. The list comes from the type the reference may point to, so an empty
  // reference must give it too.
  what.expression = "self.Lead";
  what.data_item = p2;
  std::vector<variant> tasks;
  std::string error;
  SPropertyInfo info;
  ASSERT_TRUE(f.evaluator.evaluate_association(what, tasks, info, error)) << error;
  // Compared with the type's own collection of items, so the test need not know how many tasks the
  // fixture makes.
  ASSERT_EQ(tasks.size(), static_cast<std::size_t>(f.t.task->GetQAllItemCollection()->GetItemsNo()));
  EXPECT_EQ(tasks.front().GetItem(), f.t.task->GetQAllItemCollection()->GetItemAtPos(0));
  EXPECT_EQ(info.name, "Lead");
  EXPECT_EQ(info.flags, property_flag::none_allowed);
  // a collection or a value is no reference: no list
  for (const char* text : {"self.Children", "self.Title", "self.Missing"}) {
    SCOPED_TRACE(text);
    what.expression = text;
    what.data_item = f.a;
    EXPECT_FALSE(f.evaluator.evaluate_association(what, tasks, info, error));
    EXPECT_TRUE(tasks.empty());
  }
}

}  // namespace

namespace {

// The elements of a collection, and which store collection it is: a
// collection property of an item (also as its choice collection) names its
// owner and property; a list made in Basic names none.
TEST(Basic_sensors, TheElementsOfACollectionAndTheStoreCollectionItIs) {
  Basic_binding_fixture f;
  // elements tells whether the call succeeds and count how many it gives. They are apart because a
  // new fixture's A has no children: its collection succeeds with 0 elements, while the title
  // fails with 0.
  struct Case {
    const char* text;
    bool elements;
    bool store_collection;
    std::size_t count;
  } cases[] = {
      {"self.Children", true, true, static_cast<std::size_t>(f.a->get_collection("Children")->GetItemsNo())},
      // the collection a choice is made from is the collection itself
      {"self.Children.asChoice", true, true,
       static_cast<std::size_t>(f.a->get_collection("Children")->GetItemsNo())},
      {"Array(\"x\", 2, self)", true, false, 3},
      {"self.Title", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Sensor_evaluation what;
    what.expression = c.text;
    what.data_item = f.a;
    std::vector<variant> elements;
    std::string error;
    // Both start with wrong values, B and "stale". The rows without a store collection, the
    // failing one included, must clear them and not merely leave them unset.
    kernel::qItem_ptr owner(f.b);  // emptied when it is no store collection
    std::string member = "stale";
    EXPECT_EQ(f.evaluator.evaluate_elements(what, elements, error, &owner, &member), c.elements) << error;
    EXPECT_EQ(elements.size(), c.count);
    // Also holds for asChoice: the owner is A and the property Children, the same as without it.
    EXPECT_EQ(owner.get(), c.store_collection ? f.a : nullptr);
    EXPECT_EQ(member, c.store_collection ? "Children" : "");
  }
}

}  // namespace

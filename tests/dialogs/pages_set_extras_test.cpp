// The extra page entries of a type: the pages of the item an entry names come
// after (or among) the type's own, by order, with the entry's caption as their
// prefix; a false condition, a disabled entry, an entry naming the item itself
// or an item already expanded add nothing; cycles end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dp_sensor_manager.h"
#include "dialogs/pages_set_builder.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/sensors.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vqprp/ui_visibility_observer.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/ui_settings.h"

namespace {

// Pages are marked for the explorer only, which is the context of a set made without flags, as all
// sets here are.
kernel::SUserPageInfo page(std::int32_t id, const char* name, std::int32_t order) {
  kernel::SUserPageInfo info;
  info.page_id = id;
  info.name = name;
  info.order = order;
  info.explorer = true;
  info.definition_id = 10;
  return info;
}

// The item, the condition and the caption are Basic expressions, so a fixed caption needs its own
// quotes inside the C++ string. An empty condition lets the pages show.
kernel::SInterfaceExtraServerInfo extra(const char* item, const char* condition, const char* caption,
                                        std::int32_t order, bool enabled = true) {
  kernel::SInterfaceExtraServerInfo entry;
  entry.expression1 = item;
  entry.expression2 = condition;
  entry.caption = caption;
  entry.order = order;
  entry.enabled = enabled;
  return entry;
}

class Page_set_extras : public ::testing::Test {
protected:
  void SetUp() override {
    auto& r = store.resources();
    calendar = r.add_type(10, "Calendar", "", 0);
    // Base names the type Task, which is added only further down, so the target is given by name
    // here.
    calendar->add_property({"Base", kernel::Property_kind::item_ref, kernel::Property_value(kernel::Item_id{}), "Task"});
    calendar->add_page(page(1, "Days", 10));
    calendar->add_page(page(2, "Hours", 20));
    task = r.add_type(11, "Task", "", 0);
    // The default of 1 makes the condition self.Shown = 1 hold until a test changes the value.
    task->add_property({"Shown", kernel::Property_kind::i32, kernel::Property_value(std::int32_t{1}), ""});
    task->add_property(
        {"Calendar", kernel::Property_kind::item_ref, kernel::Property_value(kernel::Item_id{}), "Calendar"});
    task->add_property(
        {"Other", kernel::Property_kind::item_ref, kernel::Property_value(kernel::Item_id{}), "Calendar"});
    // Orders 10 and 30 leave a gap in which an entry of order 20 lands between the task's own
    // pages.
    task->add_page(page(5, "General", 10));
    task->add_page(page(6, "Links", 30));
    cal = store.create_item(*calendar, "Cal1");
    item = store.create_item(*task, "T1");
    store.set_property(*item, "Calendar", kernel::Property_value(cal->GetId()));
    // Calendar and Other point to the same item, so two different expressions can lead to one
    // calendar.
    store.set_property(*item, "Other", kernel::Property_value(cal->GetId()));

    server.attach(&store);
    thread = server.allocate_qthread("0", 2, nullptr);
    server.set_main_thread(thread);
    // Commits the values set above. Tests that change a property later commit again before they
    // build.
    thread->commit_transaction(false, true);
    viz_sensor_controller.attach(&server);
    viz_sensor_controller.set_evaluator(&evaluator);
  }
  // The sensor controller is global and outlives the fixture, while the evaluator and the server
  // are its members. They are taken out in the reverse order of SetUp, before they are destroyed.
  void TearDown() override {
    viz_sensor_controller.set_evaluator(nullptr);
    viz_sensor_controller.attach(nullptr);
    server.attach(nullptr);
  }
  // The defaulted comparison lets whole vectors of rows be compared, so one check covers the
  // pages, their order, prefixes and items.
  struct Row {
    std::int32_t page;
    std::string prefix;
    std::string item;
    bool operator==(const Row&) const = default;
  };
  // Turns a set into rows in its own order. A page without a server or item shows as "-" instead
  // of dereferencing null.
  static std::vector<Row> rows(const CPagesSet& set) {
    std::vector<Row> out;
    for (int i = 0; i < set.GetCount(); ++i) {
      const SPageRequestInfo& r = *set.GetPtrAt(i);
      kernel::qItem* shown = r.server ? r.server->GetDocItem() : nullptr;
      out.push_back({PageIdentifier2PageId(r.identifier), r.prefix, shown ? shown->GetName() : "-"});
    }
    return out;
  }
  // Writes rows as readable text for failure messages, since googletest prints a struct it has no
  // printer for as raw bytes.
  static std::string text(const std::vector<Row>& rows) {
    std::string out;
    for (const Row& r : rows) out += std::to_string(r.page) + "[" + r.prefix + "]" + r.item + " ";
    return out;
  }

  kernel::qStore store;
  kernel::Store_server server;
  qThread* thread = nullptr;
  // The evaluator is built over the store, so the store has to stay declared above it.
  Basic_sensor_evaluator evaluator{store};
  kernel::qType* calendar = nullptr;
  kernel::qType* task = nullptr;
  kernel::qItem* cal = nullptr;
  kernel::qItem* item = nullptr;
};

TEST_F(Page_set_extras, TheNamedItemsPagesComeByOrderWithTheCaptionAsPrefix) {
  // Order 20 places the calendar's pages as one block between orders 10 and 30. Their own orders,
  // 10 and 20, sort them only within that block.
  task->add_page_extra(extra("self.Calendar", "self.Shown = 1", "\"Calendar of \" & self.Shown", 20));
  CPagesSet set;
  Page_captions captions;
  // The result counts pages brought in by entries too: two of the task and two of the calendar.
  EXPECT_EQ(CPagesSet_builder::build(item, &set, nullptr, 0, "", &captions), 4);
  // The caption is evaluated on the task, where Shown is 1, and gets a trailing blank. The task's
  // own pages carry a single blank although the prefix passed in was empty.
  const std::vector<Row> expected{
      {5, " ", "T1"}, {1, "Calendar of 1 ", "Cal1"}, {2, "Calendar of 1 ", "Cal1"}, {6, " ", "T1"}};
  EXPECT_EQ(rows(set), expected) << text(rows(set));
  ASSERT_EQ(set.GetRedirectionCount(), 1);
  // The redirection keeps both expressions as text, not their results.
  EXPECT_EQ(set.GetRedirectionAt(0)->server_expression(), "self.Calendar");
  EXPECT_EQ(set.GetRedirectionAt(0)->condition(), "self.Shown = 1");
  EXPECT_EQ(set.GetRedirectionAt(0)->GetPagesSet(), &set);
  EXPECT_EQ(captions.at(MakePageIdentifier(0, 2)), "Calendar of 1  Hours");

  // the condition false: the entry is kept, its pages do not show
  store.set_property(*item, "Shown", kernel::Property_value(std::int32_t{0}));
  thread->commit_transaction(false, true);
  CPagesSet hidden;
  EXPECT_EQ(CPagesSet_builder::build(item, &hidden, nullptr, 0, "", nullptr), 2);
  EXPECT_EQ(rows(hidden), (std::vector<Row>{{5, " ", "T1"}, {6, " ", "T1"}})) << text(rows(hidden));
  EXPECT_EQ(hidden.GetRedirectionCount(), 1);
}

TEST_F(Page_set_extras, EntriesThatAddNothing) {
  struct Case {
    const char* what;
    std::vector<kernel::SInterfaceExtraServerInfo> entries;
    int calendar_pages;  // pages of Cal1 in the set
    int redirections;
  };
  // Only the disabled entry leaves no redirection. The others are kept even when their item or
  // condition gives nothing, and a failing expression does not stop the build. Of two entries to
  // one calendar, the first brings both pages and the second none.
  const Case cases[] = {
      {"disabled", {extra("self.Calendar", "", "\"C\"", 20, false)}, 0, 0},
      {"back to the item itself", {extra("self", "", "\"C\"", 20)}, 0, 1},
      {"two entries to one item", {extra("self.Calendar", "", "\"A\"", 20), extra("self.Other", "", "\"B\"", 25)}, 2, 2},
      {"an expression that fails", {extra("self.NoSuchThing", "", "\"C\"", 20)}, 0, 1},
      {"a condition that fails", {extra("self.Calendar", "self.NoSuchThing", "\"C\"", 20)}, 0, 1},
      {"a value that is no item", {extra("self.Shown", "", "\"C\"", 20)}, 0, 1},
      {"no item in the reference", {extra("self.Calendar.Base", "", "\"C\"", 20)}, 0, 1},
  };
  for (const Case& c : cases) {
    const auto n = static_cast<std::int32_t>(&c - cases);
    // Based on Task, the new type inherits its two pages and its properties. That is where the 2
    // in the expected page count comes from.
    kernel::qType* t = store.resources().add_type(30 + n, "T" + std::to_string(n), "Task", 0);
    for (const auto& entry : c.entries) t->add_page_extra(entry);
    kernel::qItem* it = store.create_item(*t, "I" + std::to_string(n));
    // References belong to the item, not the type, so each new item needs its own, or the entries
    // would find no calendar.
    store.set_property(*it, "Calendar", kernel::Property_value(cal->GetId()));
    store.set_property(*it, "Other", kernel::Property_value(cal->GetId()));
    thread->commit_transaction(false, true);
    CPagesSet set;
    CPagesSet_builder::build(it, &set, nullptr, 0, "", nullptr);
    int of_calendar = 0;
    for (const Row& r : rows(set)) of_calendar += r.item == "Cal1";
    EXPECT_EQ(of_calendar, c.calendar_pages) << c.what << ": " << text(rows(set));
    EXPECT_EQ(set.GetCount(), 2 + c.calendar_pages) << c.what << ": " << text(rows(set));
    EXPECT_EQ(set.GetRedirectionCount(), c.redirections) << c.what;
  }
}

TEST_F(Page_set_extras, CyclesEndAndNestedEntriesCountFromTheirLevel) {
  // Task -> its calendar -> the calendar's base task -> (the same calendar again)
  task->add_page_extra(extra("self.Calendar", "", "\"Cal\"", 20));
  // Order 15 falls between Days at 10 and Hours at 20, so the base task's pages split the
  // calendar's own.
  calendar->add_page_extra(extra("self.Base", "", "\"Base\"", 15));
  // A second task closes the loop. Its type's entry leads back to the calendar, which is already
  // expanded, so the walk ends there. T2 itself is expanded although T1 has the same type, because
  // items are tracked, not types.
  kernel::qItem* base = store.create_item(*task, "T2");
  store.set_property(*cal, "Base", kernel::Property_value(base->GetId()));
  store.set_property(*base, "Calendar", kernel::Property_value(cal->GetId()));
  thread->commit_transaction(false, true);

  User_interface_settings::instance().set_nesting_level_as_page_identifier_context(true);
  CPagesSet set;
  const int added = CPagesSet_builder::build(item, &set, nullptr, 0, "", nullptr);
  // a build below the top level keeps what the last top-level build expanded:
  // one over an item without entries first
  kernel::qType* plain_type = store.resources().add_type(60, "Plain", "", 0);
  CPagesSet plain;
  CPagesSet_builder::build(store.create_item(*plain_type, "P1"), &plain, nullptr, 0, "", nullptr);
  CPagesSet at_two;
  // Without the plain build before it, the task and calendar would still count as expanded from
  // the first build, and this set would lack the entry read at index 1 below.
  CPagesSet_builder::build(item, &at_two, nullptr, 2, "", nullptr);
  // All builds that need the shared setting are done, so it is put back before the checks.
  User_interface_settings::instance().set_nesting_level_as_page_identifier_context(false);

  EXPECT_EQ(added, 6);
  // Read as nesting: page 5 of T1, then Cal1 with page 1, both pages of T2 and page 2, then page 6
  // of T1. Captions add up on the way down, so T2's pages carry "Cal Base ".
  const std::vector<Row> expected{{5, " ", "T1"},      {1, "Cal ", "Cal1"},  {5, "Cal Base ", "T2"},
                                  {6, "Cal Base ", "T2"}, {2, "Cal ", "Cal1"}, {6, " ", "T1"}};
  EXPECT_EQ(rows(set), expected) << text(rows(set));
  // entries are numbered from 26 at the top, from 51 at level 2
  EXPECT_EQ(PageIdentifier2Context(set.GetPtrAt(1)->identifier), 26);
  // An entry inside another multiplies the outer number by 25 and adds its own position: 26 * 25 +
  // 1 = 651. In the same way the first entry is 1 * 25 + 1 = 26 at the top and 2 * 25 + 1 = 51 at
  // level 2.
  EXPECT_EQ(PageIdentifier2Context(set.GetPtrAt(2)->identifier), 26 * 25 + 1);
  EXPECT_EQ(PageIdentifier2Context(at_two.GetPtrAt(1)->identifier), 51);
  // a second top-level build expands again
  CPagesSet again;
  // The same six pages come back because a build at level 0 starts with nothing expanded;
  // otherwise T1 would be skipped.
  EXPECT_EQ(CPagesSet_builder::build(item, &again, nullptr, 0, "", nullptr), 6);
}

TEST_F(Page_set_extras, ATypeWithOnlyAnEntryGivesThePagesOfItsItemAndNoPlaceholder) {
  kernel::qType* bare = store.resources().add_type(50, "Bare", "", 0);
  bare->add_property(
      {"Calendar", kernel::Property_kind::item_ref, kernel::Property_value(kernel::Item_id{}), "Calendar"});
  bare->add_page_extra(extra("self.Calendar", "", "", 1));
  // The reference is still empty, so the type's only entry yields no item and the first build
  // falls back to the item's own page, which the result does not count.
  kernel::qItem* b = store.create_item(*bare, "B1");
  CPagesSet set;
  EXPECT_EQ(CPagesSet_builder::build(b, &set, nullptr, 0, "", nullptr), 0) << "no calendar yet: the placeholder only";
  EXPECT_EQ(rows(set), (std::vector<Row>{{-1, "", "B1"}})) << text(rows(set));
  store.set_property(*b, "Calendar", kernel::Property_value(cal->GetId()));
  thread->commit_transaction(false, true);
  CPagesSet with;
  EXPECT_EQ(CPagesSet_builder::build(b, &with, nullptr, 0, "", nullptr), 2);
  // Once the entry yields pages, the item's own page is gone. The empty caption leaves just the
  // blank as prefix.
  EXPECT_EQ(rows(with), (std::vector<Row>{{1, " ", "Cal1"}, {2, " ", "Cal1"}})) << text(rows(with));
}

}  // namespace

// With the document's ports, an entry's item is reached through a document
// item on it; the pages and their order are the same as without.
TEST_F(Page_set_extras, WithTheDocumentsPortsTheNamedItemComesThroughItsPort) {
  // Declared before the set and the reset guard, so it is destroyed after them: the set goes
  // first, then the guard unhooks the manager from the global controller, then the manager itself
  // goes.
  CDPSensorManager ports(viz_sensor_controller);
  viz_sensor_controller.set_collection_sensor_manager(&ports);
  // The destructor also runs when a failed ASSERT leaves the test early, so the controller does
  // not keep a pointer to a local object.
  struct Reset {
    ~Reset() { viz_sensor_controller.set_collection_sensor_manager(nullptr); }
  } reset;
  task->add_page_extra(extra("self.Calendar", "", "\"Calendar\"", 20));
  CPagesSet set;
  EXPECT_EQ(CPagesSet_builder::build(item, &set, nullptr, 0, "", nullptr), 4);
  EXPECT_EQ(rows(set), (std::vector<Row>{{5, " ", "T1"}, {1, "Calendar ", "Cal1"}, {2, "Calendar ", "Cal1"}, {6, " ", "T1"}}))
      << text(rows(set));
  ASSERT_EQ(set.GetRedirectionCount(), 1);
  // The cast gives null both for a missing server and for one of another class, so the assertion
  // below covers both before the port is used.
  auto* port = dynamic_cast<CEntityDocItem*>(set.GetRedirectionAt(0)->GetEvaluatedServer());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->GetQItem(), cal);
}

// Tree definition and collector items: kept with the project, read and
// written from Basic, and what their Definition text may hold.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/tree_data/tree_items.h"
#include "sample_project.h"

using namespace kernel;

namespace {

// Each test loads its own sample project, so items, types and property values made by one test are
// gone in the next. The fatal check in SetUp keeps a test body from running when the load failed,
// which is why the bodies use store without testing it.
struct Tree_items : ::testing::Test {
  std::unique_ptr<qStore> store;
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
  }
  // Looks the item up in the fixture's own store. A reopened project holds other item objects, so
  // a test that reopens must ask that store for its Road and not compare with this pointer.
  qItem* road() { return store->GetQItem("Road"); }
};

TEST_F(Tree_items, TheBaseRepositoryDeclaresBothTypes) {
  const qType* definition = store->GetEntityType(tree_definition_type_name);
  const qType* collector = store->GetEntityType(tree_data_collector_type_name);
  ASSERT_NE(definition, nullptr);
  ASSERT_NE(collector, nullptr);
  // A negative index means that the type has no such property. These four are asked of both types,
  // Flags below of the definition type alone.
  for (const char* p : {"Root", "Collection", "RowType", "Definition"}) {
    EXPECT_GE(definition->get_property_index(p), 0) << p;
    EXPECT_GE(collector->get_property_index(p), 0) << p;
  }
  EXPECT_GE(definition->get_property_index("Flags"), 0);
  // A type derived from the collector is needed here, because an item made directly of the
  // collector type does not count as a collector item, as the check on "Base" shows.
  qType* derived = store->resources().add_type(900, "LocationCollector", tree_data_collector_type_name, 0);
  ASSERT_NE(derived, nullptr);
  qItem* mine = store->create_item(*derived, "Mine");
  qItem* tree = store->create_item(*definition, "Tree");
  // Each predicate is tried on its own kind and on the other one, so a predicate that accepted
  // both kinds would fail here.
  EXPECT_TRUE(is_tree_collector_item(*mine));
  EXPECT_FALSE(is_tree_definition_item(*mine));
  EXPECT_TRUE(is_tree_definition_item(*tree));
  EXPECT_FALSE(is_tree_collector_item(*tree));
  EXPECT_FALSE(is_tree_collector_item(*store->create_item(*collector, "Base")));  // not derived
  EXPECT_FALSE(is_tree_definition_item(*road()));
}

TEST_F(Tree_items, DefinitionStatements) {
  struct Case {
    const char* text;
    const char* error;  // empty: read
    std::size_t groups, accumulators;
    int expand;
    const char* none;
  } cases[] = {
      {"", "", 0, 0, -1, "<none>"},
      {"# comment only\n\n", "", 0, 0, -1, "<none>"},
      {"group self.Location.Name\r\ngroup self.Name\nsum Duration\ncount self\nmin Start\nmax Finish", "", 2, 4, -1,
       "<none>"},
      {"  group   self.Name  \nexpand 2\nnone (no location)", "", 1, 0, 2, "(no location)"},
      {"expand -1", "", 0, 0, -1, "<none>"},
      {"group", "line 1: group: an expression is missing", 0, 0, 0, ""},
      {"\nsum", "line 2: sum: an expression is missing", 0, 0, 0, ""},
      {"expand two", "line 1: expand: a level from -1 to 63", 0, 0, 0, ""},
      {"expand 64", "line 1: expand: a level from -1 to 63", 0, 0, 0, ""},
      {"expand 3x", "line 1: expand: a level from -1 to 63", 0, 0, 0, ""},
      {"none", "line 1: none: a group name is missing", 0, 0, 0, ""},
      {"group a\nGroup b", "line 2: unknown statement \"Group\"", 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    iTree_definition d;
    std::string error;
    const bool ok = parse_tree_definition_text(c.text, d, error);
    EXPECT_EQ(ok, *c.error == 0);
    EXPECT_EQ(error, c.error);
    // A refused text is judged by its result and error only. The zeros in those rows are never
    // compared, so they say nothing about what the parser leaves in d.
    if (!ok) continue;
    EXPECT_EQ(d.group_by.size(), c.groups);
    EXPECT_EQ(d.accumulators.size(), c.accumulators);
    EXPECT_EQ(d.auto_expand_level, c.expand);
    EXPECT_EQ(d.none_group, c.none);
  }
  iTree_definition d;
  std::string error;
  // The counts in the table would not notice a badly cut expression, so this one looks at the
  // content: the double blank after group and the blank at the line's end must not become part of
  // "self.Location.Name".
  ASSERT_TRUE(parse_tree_definition_text("group  self.Location.Name \nmax Finish", d, error));
  EXPECT_EQ(d.group_by, std::vector<std::string>{"self.Location.Name"});
  ASSERT_EQ(d.accumulators.size(), 1u);
  EXPECT_EQ(d.accumulators[0].kind, Accumulation::maximum);
  EXPECT_EQ(d.accumulators[0].expression, "Finish");
}

TEST_F(Tree_items, SavedAndReopenedWithTheProject) {
  // The type is added at run time and belongs to this store. The reopened store must know it too,
  // or "Calendars" would no longer be recognised as a collector item there.
  qType* derived = store->resources().add_type(900, "LocationCollector", tree_data_collector_type_name, 0);
  ASSERT_NE(derived, nullptr);
  const qType& definition = *store->GetEntityType(tree_definition_type_name);
  qItem* tree = store->create_item(definition, "RoadTree");
  // The reference is set by item id, not by pointer, so it can be resolved to the Road of
  // whichever store the project is read into.
  ASSERT_TRUE(store->set_property(*tree, "Root", Property_value(road()->GetId())));
  ASSERT_TRUE(store->set_property(*tree, "Collection", Property_value(std::string("Activities"))));
  // RowType is left unset on this item on purpose of the check below: the row type has to come
  // from the collection that Root and Collection name.
  ASSERT_TRUE(store->set_property(*tree, "Definition", Property_value(std::string("group self.Location.Name"))));
  ASSERT_TRUE(store->set_property(*tree, "Flags", Property_value(std::int32_t{1})));
  qItem* mine = store->create_item(*derived, "Calendars");
  // The opposite case to RoadTree: a row type is given, but neither Root nor Collection.
  ASSERT_TRUE(store->set_property(*mine, "RowType", Property_value(std::string("Calendar"))));
  ASSERT_TRUE(store->set_property(*mine, "Definition", Property_value(std::string("sum WorkDays\nexpand 1"))));

  std::string error;
  auto reopened = kernel_test::saved_and_reopened(*store, error);
  ASSERT_TRUE(reopened) << error;
  qItem* tree2 = reopened->GetQItem("RoadTree");
  qItem* mine2 = reopened->GetQItem("Calendars");
  ASSERT_NE(tree2, nullptr);
  ASSERT_NE(mine2, nullptr);
  EXPECT_TRUE(is_tree_definition_item(*tree2));
  EXPECT_TRUE(is_tree_collector_item(*mine2));

  Tree_item_source a;
  ASSERT_TRUE(read_tree_item(*tree2, a, error)) << error;
  // Compared with the Road of the reopened store. The one from road() is another object and would
  // not match.
  EXPECT_EQ(a.root, reopened->GetQItem("Road"));
  EXPECT_EQ(a.collection, "Activities");
  // member is the index of the collection property within the root's type, not within the type of
  // the tree item.
  EXPECT_EQ(a.member, reopened->GetQItem("Road")->GetType().get_property_index("Activities"));
  ASSERT_NE(a.row_type, nullptr);
  EXPECT_EQ(a.row_type->GetName(), "Activity");  // the collection's element type
  EXPECT_EQ(a.flags, 1u);
  // The name found through the collection is also written into the definition, although the item
  // itself has no RowType.
  EXPECT_EQ(a.definition.row_type, "Activity");
  EXPECT_EQ(a.definition.group_by, std::vector<std::string>{"self.Location.Name"});

  Tree_item_source b;
  ASSERT_TRUE(read_tree_item(*mine2, b, error)) << error;
  // A missing Root is no error when RowType is set; the read succeeds and leaves root null.
  EXPECT_EQ(b.root, nullptr);
  ASSERT_NE(b.row_type, nullptr);
  EXPECT_EQ(b.row_type->GetName(), "Calendar");
  ASSERT_EQ(b.definition.accumulators.size(), 1u);
  EXPECT_EQ(b.definition.auto_expand_level, 1);
}

TEST_F(Tree_items, BasicReadsAndWritesTheirProperties) {
  const qType& definition = *store->GetEntityType(tree_definition_type_name);
  qItem* tree = store->create_item(definition, "RoadTree");
  ASSERT_NE(tree, nullptr);
  Viz_interpreter vi;
  Basic_store host{*store, vi};
  Store_vm vm{vi};
  Store_vm_commander cmd{vm};
  // The colon separates Basic statements, so one call makes three assignments. Road is written as
  // a name and must arrive in the property as a reference to that item.
  cmd.execute_ui("RoadTree.Root = Road : RoadTree.Collection = \"Locations\" : RoadTree.Flags = 1", nullptr);
  cmd.execute_ui("RoadTree.Definition = \"group self.Name\" & Chr(10) & \"count self\"", nullptr);
  // Reads the values back through Basic, following the reference in Root. The expected name is
  // taken directly from the store, so both ways must agree.
  EXPECT_EQ(cmd.evaluate_ui("RoadTree.Collection & \"/\" & RoadTree.Root.Name", nullptr).to_string(),
            "Locations/" + road()->get_property_str("Name"));
  Tree_item_source source;
  std::string error;
  ASSERT_TRUE(read_tree_item(*tree, source, error)) << error;
  EXPECT_EQ(source.root, road());
  EXPECT_EQ(source.collection, "Locations");
  EXPECT_EQ(source.flags, 1u);
  EXPECT_EQ(source.definition.group_by, std::vector<std::string>{"self.Name"});
  ASSERT_EQ(source.definition.accumulators.size(), 1u);
  EXPECT_EQ(source.definition.accumulators[0].kind, Accumulation::count);
  // a Definition written from Basic that is malformed is named in the error
  cmd.execute_ui("RoadTree.Definition = \"order self.Name\"", nullptr);
  // The parser's own message, with its line number, is placed behind the item's name and type, so
  // a user with several trees can tell which one to correct.
  EXPECT_FALSE(read_tree_item(*tree, source, error));
  EXPECT_EQ(error,
            "The tree definition \"RoadTree\" (ittree_definition) has a malformed Definition, line 1: unknown "
            "statement \"order\"");
}

}  // namespace

// Raised, the switch reads a collector item without its group levels; a
// tree definition item is read whole. A raised scope puts back what it
// found, also when it ends by a throw.
TEST_F(Tree_items, TheCollectorSwitchDropsACollectorsGroupLevelsWhileRaised) {
  // The switch is kept outside the store and the fixture, so a new project does not reset it. Its
  // value is remembered here and put back by the last line, since a switch left raised would take
  // the group levels from collector items read by later tests.
  const bool was = tree_data_collector_flag();
  qType* derived = store->resources().add_type(900, "LocationCollector", tree_data_collector_type_name, 0);
  ASSERT_NE(derived, nullptr);
  qItem* mine = store->create_item(*derived, "Mine");
  qItem* tree = store->create_item(*store->GetEntityType(tree_definition_type_name), "Tree");
  // Both items get the same text, so a difference in the result can come only from the kind of
  // item and the switch.
  for (qItem* item : {mine, tree}) {
    ASSERT_TRUE(store->set_property(*item, "RowType", Property_value(std::string("Calendar"))));
    ASSERT_TRUE(store->set_property(*item, "Definition", Property_value(std::string("group self.Name\nsum WorkDays"))));
  }
  // With one group and one sum in the text, the raised switch takes the collector from 1 group to
  // 0, while the tree definition keeps 1. The sum stays in all four cases, so only the grouping is
  // dropped.
  struct Case {
    bool raised;
    qItem* item;
    std::size_t groups;
  } cases[] = {{false, mine, 1}, {true, mine, 0}, {true, tree, 1}, {false, tree, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.item->GetName() << (c.raised ? " raised" : " lowered"));
    set_tree_data_collector_flag(c.raised);
    Tree_item_source source;
    std::string error;
    ASSERT_TRUE(read_tree_item(*c.item, source, error)) << error;
    EXPECT_EQ(source.definition.group_by.size(), c.groups);
    EXPECT_EQ(source.definition.accumulators.size(), 1u);
  }
  // Both starting values are needed. A scope that simply lowered the switch at its end would pass
  // when starting from false and fail when starting from true.
  for (const bool before : {false, true}) {
    set_tree_data_collector_flag(before);
    try {
      // The object needs a name: an unnamed temporary would be destroyed at the end of its own
      // statement and the switch would be back before the next check.
      const Tree_data_collector_raised raised;
      EXPECT_TRUE(tree_data_collector_flag());
      {
        const Tree_data_collector_raised inner;
      }
      EXPECT_TRUE(tree_data_collector_flag()) << "an inner scope leaves the outer one raised";
      // Unwinding destroys the outer scope before the handler is entered, so the check after the
      // handler sees what its destructor put back.
      throw std::runtime_error("evaluation failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(tree_data_collector_flag(), before);
  }
  set_tree_data_collector_flag(was);
}

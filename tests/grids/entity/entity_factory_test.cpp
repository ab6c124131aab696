// The entity item factory over the sample project: the resource grid's stored
// definition, its rows, its cells' values and edits, and bad definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "../../platform/kernel/tree_data/sample_project.h"
#include "grids/entity/column_presentation.h"
#include "grids/entity/entity_cells.h"
#include "grids/entity/entity_item_factory.h"
#include "grids/entity/entity_pools.h"
#include "grids/entity/grid_key_rules.h"
#include "grids/entity/cell_rules.h"
#include "platform/kernel/tree_data/clipboard_tool.h"
#include "grids/entity/row_sensor_cache.h"
#include "platform/kernel/basic/basic_value.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/user_operations.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/super_lines.h"
#include "platform/zoZE010/vq_date.h"
#include "support/main_store_thread.h"

namespace {

class Entity_factory : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_NE(store, nullptr) << error;
    thread = kernel_test::serve_on_this_thread(server, *store);
    evaluator = std::make_unique<Basic_sensor_evaluator>(*store);
    controller.attach(&server);
    controller.set_evaluator(evaluator.get());
    road = store->GetQItem("Road");
    ASSERT_NE(road, nullptr);
  }
  void TearDown() override {
    grid.SetFactory(nullptr);
    factory.reset();
    controller.attach(nullptr);
    kernel_test::stop_serving(server);
  }
  CEntityItemFactory& open(const char* grid_type, const char* source = "self.Resources", const char* children = "") {
    factory = std::make_unique<CEntityItemFactory>(nullptr);
    factory->SetSensorController(&controller);
    factory->SetTreeChildren(children);
    factory->SetGridTypeItem(grid_type ? store->GetQItem(grid_type) : nullptr);
    factory->SetDataSourceText(source);
    factory->SetRootItem(road);
    grid.SetFactory(factory.get());
    grid.SetClientSize(600, 200);
    factory->LoadState();
    EXPECT_TRUE(factory->ReloadRows()) << factory->last_error();
    return *factory;
  }
  kernel::qItem* bad_column(kernel::qItem& grid_item) {
    return grid_item.get_collection("Columns")->CreateNewElement();
  }
  vqgrd::CVQGridItem& cell(int col, int row) {
    vqgrd::CVQGridItem* c = grid.GetItem(col, row);
    EXPECT_NE(c, nullptr);
    return *c;
  }

  std::unique_ptr<kernel::qStore> store;
  kernel::Store_server server;
  qThread* thread = nullptr;
  Viz_sensor_controller controller;
  std::unique_ptr<Basic_sensor_evaluator> evaluator;
  kernel::qItem* road = nullptr;
  vqgrd::CVQGrid grid;
  std::unique_ptr<CEntityItemFactory> factory;
};

TEST_F(Entity_factory, TheResourceGridShowsTheStoredColumnsAndTheProjectsResources) {
  CEntityItemFactory& f = open("ResourceGrid");
  EXPECT_TRUE(f.load_report().ok());
  ASSERT_EQ(f.GetColNumber(), 6);
  const char* titles[] = {"Name", "Kind", "Unit", "Rate", "Calendar", "Available"};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(f.GetColumnTitle(c), titles[c]);
  EXPECT_EQ(f.columns().at(4)->Type, column_type::reference);  // derived from self.Calendar
  EXPECT_NE(f.columns().at(4)->Flags & entity_column_flag::reference, 0u);
  EXPECT_EQ(f.columns().at(4)->ComboContext, 4);
  ASSERT_EQ(f.GetRowNumber(), 5);
  EXPECT_EQ(cell(0, 0).GetText(), "General crew");
  EXPECT_EQ(cell(3, 2).GetText(), "120");
  EXPECT_EQ(cell(4, 0).GetText(), "WorkWeek");  // the item's display text
  EXPECT_NE(dynamic_cast<CEntityCheckGridItem*>(&cell(5, 0)), nullptr);
  EXPECT_EQ(cell(5, 0).GetText(), "1");
  EXPECT_EQ(cell(3, 0).GetAlignment(), 2);
}

// Shift+F2 edits a column's value expression in its cell: the column takes
// the new expression, derives its cell type from it anew and every row shows
// it; an empty expression is refused, and a read-only grid or a check cell
// offers nothing to edit.
TEST_F(Entity_factory, AColumnsPresentationEditedInACellBecomesTheColumnsExpression) {
  CEntityItemFactory& f = open("ResourceGrid");
  ASSERT_EQ(f.GetColumnTitle(2), "Unit");
  EXPECT_EQ(cell(2, 0).GetPresentationText(), std::optional<std::string>("self.Unit"));
  EXPECT_EQ(cell(5, 0).GetPresentationText(), std::nullopt) << "a check cell";
  std::string error;
  EXPECT_FALSE(cell(2, 0).CommitPresentation("  ", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(f.columns().at(2)->Expression, "self.Unit");
  ASSERT_TRUE(cell(2, 0).CommitPresentation("self.Rate", error)) << error;
  EXPECT_EQ(f.columns().at(2)->Expression, "self.Rate");
  EXPECT_EQ(f.columns().at(2)->Type, column_type::number);
  EXPECT_EQ(cell(2, 2).GetText(), "120");
  EXPECT_EQ(cell(2, 2).GetAlignment(), 2);
  EXPECT_EQ(f.RowValue(2, 2).to_long(), 120) << "the row sensors follow the new expression";
  ASSERT_TRUE(cell(2, 2).CommitText("130", error)) << error;
  EXPECT_EQ(f.doc_port().item_at(2)->get_property_num("Rate"), 130.0);
  f.SetReadOnly(true);
  grid.RefreshContents();
  EXPECT_EQ(cell(0, 0).GetPresentationText(), std::nullopt);
}

TEST_F(Entity_factory, EditsAreWrittenBackOrRefusedWithTheValueKept) {
  open("ResourceGrid");
  kernel::qItem* crew = store->GetQItem("R_Crew1");
  struct Case {
    int col;
    const char* typed;
    bool taken;
  };
  const Case cases[] = {{3, "50.25", true}, {3, "fifty", false}, {1, "2", true},
                        {1, "1.5", false},  {0, "Main crew", true}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(cell(c.col, 0).CommitText(c.typed, error), c.taken) << c.typed << ": " << error;
    if (!c.taken) {
      EXPECT_FALSE(error.empty());
    }
  }
  EXPECT_DOUBLE_EQ(crew->get_property_num("Rate"), 50.25);
  EXPECT_EQ(crew->get_property_i32("Kind"), 2);
  EXPECT_EQ(crew->GetName().empty() ? crew->get_property_str("Name") : crew->get_property_str("Name"), "Main crew");
}

TEST_F(Entity_factory, ACheckTogglesAndAReferenceIsChosenFromItsList) {
  open("ResourceGrid");
  kernel::qItem* crew = store->GetQItem("R_Crew1");
  auto* check = dynamic_cast<CEntityCheckGridItem*>(&cell(5, 0));
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->OnKey(' '));
  EXPECT_EQ(crew->get_property_num("Availability"), 0.0) << check->last_error();
  EXPECT_TRUE(check->OnKey(' '));
  EXPECT_EQ(crew->get_property_num("Availability"), 1.0);

  vqgrd::CVQGridItem& calendar = cell(4, 0);
  ASSERT_TRUE(calendar.HasDropDown());
  const std::vector<std::string> choices = calendar.GetChoices();
  ASSERT_FALSE(choices.empty());
  EXPECT_NE(std::find(choices.begin(), choices.end(), "WorkWeek"), choices.end());
  ASSERT_GE(calendar.GetChosenIndex(), 0);
  EXPECT_EQ(choices[static_cast<std::size_t>(calendar.GetChosenIndex())], "WorkWeek");
  std::string error;
  EXPECT_FALSE(calendar.CommitText("No such calendar", error));
  EXPECT_NE(crew->get_property_item("Calendar"), nullptr);
}

TEST_F(Entity_factory, AStoreChangeReachesItsCellAndNewItemsReachTheRows) {
  open("ResourceGrid");
  vqgrd::CVQGridItem& name = cell(0, 1);
  int repaints = 0;
  grid.on_invalidate = [&](const Vu_rect&) { ++repaints; };
  kernel::qItem* crew2 = store->GetQItem("R_Crew2");
  {
    kernel::Store_write_scope scope(*thread);
    store->set_property(*crew2, "Name", kernel::Property_value("Second crew"));
  }
  thread->commit_transaction(true, false);
  controller.on_idle();
  EXPECT_GT(repaints, 0);
  EXPECT_EQ(name.GetText(), "Second crew");

  {
    kernel::Store_write_scope scope(*thread);
    road->get_collection("Resources")->CreateNewElement("R_New");
  }
  thread->commit_transaction(true, false);
  controller.on_idle();
  EXPECT_EQ(factory->GetRowNumber(), 6);
}

TEST_F(Entity_factory, BadDefinitionsAreReportedAndStillGiveAWorkingGrid) {
  const kernel::qType* column_type = store->resources().find_type("GridColumn");
  const kernel::qType* grid_type = store->resources().find_type("GridType");
  const kernel::qType* header_type = store->resources().find_type("GridExpression");
  ASSERT_TRUE(column_type && grid_type && header_type);
  kernel::qItem* bad = nullptr;
  {
    kernel::Store_write_scope scope(*thread);
    bad = store->create_item(*grid_type, "BadGrid");
    kernel::qCollection* columns = bad->get_collection("Columns");
    struct Def {
      const char* name;
      std::int32_t type;
      const char* expression;
    };
    for (const Def& d : {Def{"Name", 2, "self.Name"}, Def{"Odd", 77, "self.Unit"}, Def{"Empty", 2, ""},
                         Def{"Name", 2, "self.Rate"}}) {
      kernel::qItem* c = columns->CreateNewElement();
      store->set_property(*c, "Name", kernel::Property_value(d.name));
      store->set_property(*c, "Type", kernel::Property_value(d.type));
      store->set_property(*c, "Expression", kernel::Property_value(d.expression));
      store->set_property(*c, "ComboContext", kernel::Property_value(4));
    }
    for (const auto& [col, row] : {std::pair{9, 1}, std::pair{1, 1}, std::pair{1, 1}}) {
      kernel::qItem* h = bad->get_collection("Expressions")->CreateNewElement();
      store->set_property(*h, "Col", kernel::Property_value(col));
      store->set_property(*h, "Row", kernel::Property_value(row));
      store->set_property(*h, "Expression", kernel::Property_value("\"x\""));
    }
  }
  thread->commit_transaction(true, false);
  CEntityItemFactory& f = open("BadGrid");
  EXPECT_EQ(f.load_report().problems.size(), 4u);  // unknown type, no expression, out of range, twice
  ASSERT_EQ(f.GetColNumber(), 4);
  EXPECT_EQ(f.columns().at(1)->Type, column_type::text);
  EXPECT_EQ(f.columns().at(3)->Name, "Name_1");
  EXPECT_EQ(cell(2, 0).GetText(), "");
  EXPECT_FALSE(cell(2, 0).IsEditable());
  EXPECT_EQ(cell(1, 0).GetText(), "h");
  EXPECT_EQ(cell(3, 0).GetText(), "45");
}

TEST_F(Entity_factory, ADateCellRefusesATextThatIsNoDateAndKeepsTheStoredDate) {
  const kernel::qType* grid_type = store->resources().find_type("GridType");
  kernel::qItem* dates = nullptr;
  {
    kernel::Store_write_scope scope(*thread);
    dates = store->create_item(*grid_type, "DateGrid");
    struct Def {
      const char* name;
      std::int32_t type, presentation;
      const char* expression;
    };
    for (const Def& d : {Def{"Start", 6, 0, "self.Start"}, Def{"Colour", 3, 1, "self.Duration"}}) {
      kernel::qItem* c = bad_column(*dates);
      store->set_property(*c, "Name", kernel::Property_value(d.name));
      store->set_property(*c, "Type", kernel::Property_value(d.type));
      store->set_property(*c, "PresentationType", kernel::Property_value(d.presentation));
      store->set_property(*c, "Expression", kernel::Property_value(d.expression));
      store->set_property(*c, "ComboContext", kernel::Property_value(4));
    }
  }
  thread->commit_transaction(true, false);
  open("DateGrid", "self.Activities");
  kernel::qItem* first = factory->doc_port().item_at(0);
  ASSERT_NE(first, nullptr);
  auto* date = dynamic_cast<CEntityDateGridItem*>(&cell(0, 0));
  ASSERT_NE(date, nullptr);
  EXPECT_NE(dynamic_cast<CEntityPaletteGridItem*>(&cell(1, 0)), nullptr);
  const double before = first->get_property_date("Start").days;
  std::string error;
  for (const char* bad : {"soon", "2024-02-30", "31.31.2024"}) {
    EXPECT_FALSE(date->CommitText(bad, error)) << bad;
    EXPECT_NE(error.find("not a date"), std::string::npos) << error;
    EXPECT_EQ(first->get_property_date("Start").days, before) << "the stored date stays";
  }
  const vq_date later(2024, 5, 6, 0, 0);
  EXPECT_TRUE(date->CommitText(std::string(later.GetString().view()), error)) << error;
  EXPECT_EQ(date->GetText(), std::string(later.GetString().view()));
}

TEST_F(Entity_factory, TreeRowsOpenToTheirChildrenWhoseCellsFollowTheirOwnType) {
  CEntityItemFactory& f = open("ActivityGrid", "self.Activities", "self.Costs");
  ASSERT_TRUE(f.load_report().ok());
  const int activities = road->get_collection("Activities")->GetItemsNo();
  ASSERT_EQ(f.GetRowNumber(), activities);
  kernel::qItem* a11 = store->GetQItem("A11");
  ASSERT_EQ(f.doc_port().item_at(0), a11);
  auto* tree = dynamic_cast<CEntityTreeGridItem*>(&cell(0, 0));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetText(), a11->GetDisplayText());
  EXPECT_EQ(tree->state(), node_state::collapsed);
  EXPECT_FALSE(tree->IsEditable()) << "the item itself, without a destination";
  EXPECT_NE(dynamic_cast<CEntityDateGridItem*>(&cell(1, 0)), nullptr);
  EXPECT_NE(dynamic_cast<CEntityPaletteGridItem*>(&cell(3, 0)), nullptr);
  EXPECT_NE(dynamic_cast<CEntityBlankGridItem*>(&cell(4, 0)), nullptr) << "a cost column in an activity row";
  kernel::qItem* m_open = store->GetQItem("M_Open");
  const int milestone = f.doc_port().position_of(*m_open);
  ASSERT_GE(milestone, 0);

  EXPECT_TRUE(tree->OnKey('+'));  // the grid's cells are made anew
  ASSERT_EQ(f.GetRowNumber(), activities + 1);
  const Entity_row_port::Row* child = f.doc_port().row(1);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->item.get(), store->GetQItem("A11_C"));
  EXPECT_EQ(child->depth, 1);
  (void)cell(0, 1);  // a row's cell reads whether it has children
  EXPECT_EQ(child->state, node_state::leaf);
  EXPECT_NE(dynamic_cast<CEntityBlankGridItem*>(&cell(1, 1)), nullptr) << "an activity column in a cost row";
  EXPECT_EQ(cell(4, 1).GetText(), store->GetQItem("CA_Labour")->GetDisplayText());
  EXPECT_EQ(cell(5, 1).GetText(), "1080");
  auto* child_tree = dynamic_cast<CEntityTreeGridItem*>(&cell(0, 1));
  ASSERT_NE(child_tree, nullptr);
  EXPECT_EQ(child_tree->depth(), 1);
  EXPECT_EQ(child_tree->box_rect({0, 0, 200, 18}).width(), 0) << "a leaf has no box";
  EXPECT_EQ(dynamic_cast<CEntityTreeGridItem*>(&cell(0, 0))->state(), node_state::expanded);

  // a click on the box closes it again; a click beside it does nothing
  auto* again = dynamic_cast<CEntityTreeGridItem*>(&cell(0, 0));
  const Vu_rect box = again->box_rect({0, 0, 200, 18});
  EXPECT_FALSE(again->OnClick({150, 9}, {0, 0, 200, 18}));
  EXPECT_TRUE(again->OnClick({box.left + 4, box.top + 4}, {0, 0, 200, 18}));
  EXPECT_EQ(f.GetRowNumber(), activities);
  EXPECT_FALSE(f.CollapseNode(0)) << "closed already";
  EXPECT_TRUE(dynamic_cast<CEntityTreeGridItem*>(&cell(0, 0))->OnKey('+')) << "and opens again";
  EXPECT_EQ(f.GetRowNumber(), activities + 1);
  EXPECT_TRUE(dynamic_cast<CEntityTreeGridItem*>(&cell(0, 0))->OnKey('-'));
  EXPECT_EQ(f.doc_port().row(milestone)->state, node_state::collapsed) << "not read before its cell is made";
  grid.EnsureVisible(milestone);
  auto* shown = dynamic_cast<CEntityTreeGridItem*>(&cell(0, milestone));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->state(), node_state::leaf) << "no costs: no box";
  EXPECT_EQ(f.doc_port().row(milestone)->state, node_state::leaf);
  EXPECT_FALSE(f.ExpandNode(milestone));
}

// The lines of a tree's rows: an ancestor's line runs on through a row while
// it has a sibling still to come, a row's own box line goes down only to a
// next sibling, and each row knows its parent's row.
TEST(Entity_tree_rows, LinesRunOnWhileASiblingIsStillToComeAndEachRowFindsItsParent) {
  using node_state::expanded;
  using node_state::leaf;
  constexpr std::uint32_t up = tree_line::up, right = tree_line::right, down = tree_line::down;
  struct Case {
    int depth, state;
    int view_depth;
    std::uint32_t levels, box;
    int parent;
  };
  const Case cases[] = {
      {0, expanded, 1, 0x0, right | down, -1},   // the first row has no line up
      {1, expanded, 2, 0x1, up | right | down, 0},
      {2, leaf, 3, 0x3, up | right, 1},          // both ancestors go on below it
      {1, leaf, 2, 0x1, up | right, 0},          // the last child of the first row
      {0, expanded, 1, 0x0, up | right, -1},     // the last row of the first level
      {1, leaf, 2, 0x0, up | right, 4},
  };
  Entity_row_port port;
  std::vector<Entity_row_port::Row> rows;
  for (const Case& c : cases) rows.push_back({kernel::qItem_ptr(), c.depth, c.state});
  port.assign_rows(rows);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[static_cast<std::size_t>(i)];
    const Tree_view_info v = port.view_info(i);
    EXPECT_EQ(v.depth, c.view_depth) << "row " << i;
    EXPECT_EQ(v.level_lines, c.levels) << "row " << i;
    EXPECT_EQ(v.box_lines, c.box) << "row " << i;
    EXPECT_EQ(v.state, c.state) << "row " << i;
    EXPECT_EQ(port.parent_of(i), c.parent) << "row " << i;
  }
  EXPECT_EQ(port.view_info(6).depth, 0) << "no such row";
}

// Where a tree cell puts its box, its item's icon and its text: one step of
// 19 pixels a level, the icon's room unless the flags leave none for an item
// without icon, and without indentation only the box's column.
TEST(Entity_tree_rows, TheCellsPartsMoveOneStepALevel) {
  struct Case {
    int depth;
    std::uint32_t flags;
    int indent;
    int box, icon, text;
  };
  const Case cases[] = {
      {1, tree_flag::initial, 0, 0, 19, 38},
      {2, tree_flag::initial, 0, 19, 38, 57},
      {3, tree_flag::initial, 4, 42, 61, 80},
      {3, tree_flag::initial | tree_flag::no_icon_room, 0, 38, 57, 60},
      {2, tree_flag::initial & ~tree_flag::icon, 0, 19, 38, 41},
      // no indentation: the text starts after the box's column whatever the depth
      {1, tree_flag::initial | tree_flag::flat, 5, 5, 24, 43},
      {4, tree_flag::initial | tree_flag::flat, 5, 62, 24, 43},
  };
  for (const Case& c : cases) {
    Tree_view_info v;
    v.depth = c.depth;
    const Tree_cell_layout l = tree_cell_layout(v, c.flags, c.indent, false);
    EXPECT_EQ(l.box_left, c.box) << c.depth << " " << c.flags;
    EXPECT_EQ(l.icon_left, c.icon) << c.depth << " " << c.flags;
    EXPECT_EQ(l.text_left, c.text) << c.depth << " " << c.flags;
  }
}

// Left and Right: with several columns only with Shift (plain arrows move
// along the row); an open row closes with Left and goes to its first child
// with Right, a closed one opens with Right and goes to its parent with Left,
// a leaf takes Right and stays. With one column the plain arrows do it.
TEST_F(Entity_factory, TreeArrowsOpenCloseAndMoveToTheParentOrTheFirstChild) {
  constexpr int left = 0x25, right = 0x27;
  CEntityItemFactory& f = open("ActivityGrid", "self.Activities", "self.Costs");
  const int activities = f.GetRowNumber();
  const auto tree = [&](int row) { return dynamic_cast<CEntityTreeGridItem*>(&cell(0, row)); };
  ASSERT_NE(tree(0), nullptr);
  EXPECT_EQ(tree(0)->arrow_options(), 48);
  grid.SetFocusCell(0, 0);
  EXPECT_FALSE(tree(0)->OnArrowKey(right, false)) << "a plain arrow moves along the row";
  EXPECT_EQ(f.GetRowNumber(), activities);
  EXPECT_TRUE(tree(0)->OnArrowKey(right, true));
  ASSERT_EQ(f.GetRowNumber(), activities + 1) << "opened";
  EXPECT_EQ(grid.focus_row(), 0);
  EXPECT_TRUE(tree(0)->OnArrowKey(right, true));
  EXPECT_EQ(grid.focus_row(), 1) << "to the first child";
  EXPECT_TRUE(tree(1)->OnArrowKey(right, true)) << "a leaf takes Right";
  EXPECT_EQ(grid.focus_row(), 1);
  EXPECT_EQ(f.GetRowNumber(), activities + 1);
  EXPECT_TRUE(tree(1)->OnArrowKey(left, true));
  EXPECT_EQ(grid.focus_row(), 0) << "to the parent";
  EXPECT_TRUE(tree(0)->OnArrowKey(left, true));
  EXPECT_EQ(f.GetRowNumber(), activities) << "closed";
  EXPECT_TRUE(tree(0)->OnArrowKey(left, true)) << "the first level has no parent: taken, the focus stays";
  EXPECT_EQ(grid.focus_row(), 0);
  EXPECT_FALSE(tree(0)->OnArrowKey(0x26, true)) << "Up is not the cell's";

  // a double click opens and closes wherever it falls; a leaf takes it and stays
  EXPECT_TRUE(tree(0)->OnDoubleClick({150, 9}, {0, 0, 200, 18}));
  EXPECT_EQ(f.GetRowNumber(), activities + 1);
  EXPECT_TRUE(tree(1)->OnDoubleClick({150, 9}, {0, 0, 200, 18}));
  EXPECT_EQ(f.GetRowNumber(), activities + 1);
  EXPECT_TRUE(tree(0)->OnDoubleClick({150, 9}, {0, 0, 200, 18}));
  EXPECT_EQ(f.GetRowNumber(), activities);

  std::string error;
  ASSERT_TRUE(f.SetPresetString("Tree only: Activity", 0, error)) << error;
  ASSERT_TRUE(f.ReadPreset(f.FindPreset("Tree only")));
  ASSERT_EQ(f.GetColNumber(), 1);
  EXPECT_EQ(tree(0)->arrow_options(), 3);
  EXPECT_TRUE(tree(0)->OnArrowKey(right, false));
  EXPECT_EQ(f.GetRowNumber(), activities + 1) << "one column: the plain arrow opens";
  EXPECT_FALSE(tree(0)->OnArrowKey(left, true)) << "and Shift does not";
  EXPECT_TRUE(tree(0)->OnArrowKey(left, false));
  EXPECT_EQ(f.GetRowNumber(), activities);
}

// Children added or removed elsewhere show at once: an open branch gains and
// loses rows, a leaf that gets a child gets its box, and a new item at the
// first level leaves the open branches open.
TEST_F(Entity_factory, ATreeFollowsChildrenAddedAndRemovedElsewhere) {
  CEntityItemFactory& f = open("ActivityGrid", "self.Activities", "self.Costs");
  grid.SetClientSize(600, 2000);
  const auto paint = [&] {
    for (int r = 0; r < f.GetRowNumber(); ++r) (void)grid.GetItem(0, r);
  };
  kernel::qItem* a11 = store->GetQItem("A11");
  kernel::qItem* m_open = store->GetQItem("M_Open");
  ASSERT_TRUE(a11 && m_open);
  const int activities = f.GetRowNumber();
  ASSERT_TRUE(f.ExpandNode(0));
  ASSERT_EQ(f.GetRowNumber(), activities + 1);
  const int milestone = f.doc_port().position_of(*m_open);
  // the cells of the rows in view follow their children
  paint();
  ASSERT_EQ(f.doc_port().row(milestone)->state, node_state::leaf);
  ASSERT_NE(grid.GetItem(0, milestone), nullptr) << "the milestone's row is in view";

  kernel::qItem* added = nullptr;
  {
    kernel::Store_write_scope scope(*thread);
    added = a11->get_collection("Costs")->CreateNewElement("A11_Extra");
    (void)m_open->get_collection("Costs")->CreateNewElement("M_Open_Cost");
  }
  thread->commit_transaction(true, false);
  controller.on_idle();
  paint();
  ASSERT_NE(added, nullptr);
  ASSERT_EQ(f.GetRowNumber(), activities + 2) << "the open branch shows the new cost";
  EXPECT_EQ(f.doc_port().item_at(2), added);
  EXPECT_EQ(f.doc_port().row(2)->depth, 1);
  EXPECT_EQ(f.doc_port().row(0)->state, node_state::expanded);
  EXPECT_EQ(f.doc_port().row(f.doc_port().position_of(*m_open))->state, node_state::collapsed)
      << "the milestone has a cost now";
  auto* box = dynamic_cast<CEntityTreeGridItem*>(grid.GetItem(0, f.doc_port().position_of(*m_open)));
  ASSERT_NE(box, nullptr);
  EXPECT_GT(box->box_rect({0, 0, 200, 18}).width(), 0) << "and its box";

  {
    kernel::Store_write_scope scope(*thread);
    ASSERT_TRUE(store->delete_item(*added));
  }
  thread->commit_transaction(true, false);
  controller.on_idle();
  EXPECT_EQ(f.GetRowNumber(), activities + 1) << "and loses it again";

  {
    kernel::Store_write_scope scope(*thread);
    (void)road->get_collection("Activities")->CreateNewElement("A_New");
  }
  thread->commit_transaction(true, false);
  controller.on_idle();
  EXPECT_EQ(f.GetRowNumber(), activities + 2) << "a new activity; the open branch stays open";
  EXPECT_EQ(f.doc_port().row(0)->state, node_state::expanded);
  EXPECT_EQ(f.doc_port().row(1)->depth, 1);
}

TEST_F(Entity_factory, AHeaderClickSortsByItsColumnAndTheTitleShowsTheDirectionInPlainCharacters) {
  CEntityItemFactory& f = open("ResourceGrid");
  struct Case {
    int col;
    const char* title;
    const char* first;
  };
  const Case cases[] = {{0, "Name ^", "Asphalt paver"}, {0, "Name v", "Inspector"}, {3, "Rate ^", "General crew"},
                        {3, "Rate v", "Asphalt paver"}};
  for (const Case& c : cases) {
    f.OnHeaderClick(c.col);
    EXPECT_EQ(f.GetColumnTitle(c.col), c.title);
    EXPECT_EQ(cell(0, 0).GetText(), c.first) << c.title;
  }
  EXPECT_EQ(f.GetColumnTitle(0), "Name") << "only the sort column is marked";
  const std::size_t in_use = Row_sensor_pool::instance().in_use();
  EXPECT_EQ(in_use, 0u) << "a sort keeps no row sensor once the rows moved";
}

TEST_F(Entity_factory, WithoutADefinitionTheTypesPropertiesBecomeColumns) {
  factory = std::make_unique<CEntityItemFactory>(store->resources().find_type("Resource"));
  factory->SetSensorController(&controller);
  grid.SetFactory(factory.get());
  factory->LoadState();
  ASSERT_GE(factory->GetColNumber(), 7);
  EXPECT_EQ(factory->columns().at(0)->Flags, entity_column_flag::item_column);
  EXPECT_EQ(factory->GetColumnTitle(0), " ");
  EXPECT_GE(factory->columns().find("Calendar"), 0);
  EXPECT_EQ(factory->columns().at(factory->columns().find("Calendar"))->Type, column_type::reference);
  CEntityItemFactory empty(nullptr);
  EXPECT_EQ(empty.GetColumnTitle(0), "No properties");
}

TEST_F(Entity_factory, OnlyTheRowsInViewKeepCells) {
  std::string error;
  kernel::qItem* many = nullptr;
  {
    kernel::Store_write_scope scope(*thread);
    kernel::qCollection* resources = road->get_collection("Resources");
    for (int i = 0; i < 300; ++i) resources->CreateNewElement();
    many = road;
  }
  thread->commit_transaction(true, false);
  open("ResourceGrid");
  ASSERT_EQ(factory->GetRowNumber(), 305);
  const int page = grid.page_rows();
  for (int top = 0; top < 290; top += 7) {
    grid.ScrollTo(top);
    for (int r = top; r < top + page; ++r)
      for (int c = 0; c < grid.GetColNumber(); ++c) (void)grid.GetItem(c, r);
    EXPECT_LE(grid.live_item_count(), static_cast<std::size_t>((page + 1) * grid.GetColNumber()));
  }
  const vqgrd::Grid_hit hit = grid.HitTest({5, grid.header_height() + grid.row_height() * 2 + 1});
  EXPECT_EQ(hit.part, vqgrd::Grid_part::cell);
  EXPECT_EQ(hit.row, grid.top_row() + 2);
  EXPECT_EQ(hit.col, 0);
  EXPECT_EQ(grid.HitTest({5, 3}).part, vqgrd::Grid_part::header);
  (void)many;
}

// A grid over 100,000 items keeps the cells and row sensors of the rows near
// the window only: scrolling over the whole list and reading values far
// apart leaves as many alive as a few pages need, not one per item.
TEST_F(Entity_factory, AGridOverAHundredThousandItemsKeepsOnlyTheRowsNearTheWindowAlive) {
  constexpr int items = 100000;
  {
    kernel::Store_write_scope scope(*thread);
    kernel::qCollection* resources = road->get_collection("Resources");
    for (int i = resources->GetItemsNo(); i < items; ++i) resources->CreateNewElement();
  }
  thread->commit_transaction(true, false);
  const std::size_t sensors_before = Row_sensor_pool::instance().in_use();
  CEntityItemFactory& f = open("ResourceGrid");
  ASSERT_EQ(f.GetRowNumber(), items);
  const int page = grid.page_rows();
  const std::size_t columns = static_cast<std::size_t>(grid.GetColNumber());
  std::size_t most_cells = 0, most_sensors = 0;
  for (int top = 0; top < items; top += 4999) {
    grid.ScrollTo(top);
    for (int r = grid.top_row(); r < grid.top_row() + page; ++r)
      for (int c = 0; c < grid.GetColNumber(); ++c) (void)grid.GetItem(c, r);
    // values read through the row sensors, as sorting and row sizes do
    for (int r = grid.top_row(); r < grid.top_row() + page; ++r) (void)f.RowValue(3, r);
    most_cells = std::max(most_cells, grid.live_item_count());
    most_sensors = std::max(most_sensors, Row_sensor_pool::instance().in_use() - sensors_before);
  }
  grid.ScrollTo(items);
  EXPECT_EQ(grid.top_row(), grid.max_top_row());
  for (int r = grid.top_row(); r < items; ++r) (void)grid.GetItem(0, r);
  most_cells = std::max(most_cells, grid.live_item_count());
  EXPECT_LE(most_cells, static_cast<std::size_t>(page + 1) * columns);
  EXPECT_LE(most_sensors, Row_sensor_cache::trim_threshold + static_cast<std::size_t>(page) + 1);
  for (int r = 0; r < items; r += 97) (void)f.RowValue(3, r);
  EXPECT_LE(Row_sensor_pool::instance().in_use() - sensors_before, Row_sensor_cache::trim_threshold + 1);
}

TEST_F(Entity_factory, TheRowSelectActionRunsOnTheNewRowsItemOnlyWhenTheRowChangesOnAnActiveGrid) {
  CEntityItemFactory& f = open("ResourceGrid");
  Viz_interpreter& basic = evaluator->interpreter();
  f.SetActionOnRowSelect("picked = picked & Choice.Name & \"/\" & Element.Name & \"/\" & CStr(UserInput) & \";\"");
  const std::string name1 = f.doc_port().item_at(1)->get_property_str("Name");
  const std::string name3 = f.doc_port().item_at(3)->get_property_str("Name");
  struct Step {
    const char* what;
    bool active, by_user;
    int col, row;
    std::string picked_after;  // all runs so far
  };
  const Step steps[] = {
      {"inactive: nothing runs", false, false, 0, 1, ""},
      {"another row", true, false, 0, 3, name3 + "/" + name3 + "/False;"},
      {"the same row, another column", true, false, 2, 3, name3 + "/" + name3 + "/False;"},
      {"by the user", true, true, 2, 1, name3 + "/" + name3 + "/False;" + name1 + "/" + name1 + "/True;"},
  };
  basic.SetValue("picked", basic_value::from_string(""));
  basic.SetValue(vm_names::choice, basic_value::nothing());
  for (const Step& s : steps) {
    f.SetActive(s.active);
    f.SetInUserInputProcessing(s.by_user);
    grid.SetFocusCell(s.col, s.row);
    EXPECT_EQ(grid.focus_row(), s.row) << s.what;
    EXPECT_EQ(basic.GetValue("picked").to_string(), s.picked_after) << s.what << ": " << f.last_error();
    const basic_value choice = basic.GetValue(vm_names::choice);
    EXPECT_TRUE(choice.is_object() && !choice.object()) << s.what << ": Choice is restored";
  }
  // an action Basic refuses leaves the focus moved and the error told
  f.SetInUserInputProcessing(false);
  f.SetActionOnRowSelect("Call no_such_routine(Choice)");
  grid.SetFocusCell(0, 4);
  EXPECT_EQ(grid.focus_row(), 4);
  EXPECT_FALSE(f.last_error().empty());
}

TEST_F(Entity_factory, NewColumnCommandsPutAColumnAtTheMenusColumn) {
  CEntityItemFactory& f = open("ResourceGrid");
  const int before = f.GetColNumber();
  struct Step {
    int command, menu_column;
    const char* name;
    const char* shown;  // in every row; null: the row's item, as an empty expression shows
  };
  const Step steps[] = {
      {entity_grid_command::new_text_column, 1, "NewColumn", "<Enter expression>"},
      {entity_grid_command::new_text_column, 0, "NewColumn_1", "<Enter expression>"},
      {entity_grid_command::new_expression_column, 99, "NewColumn_2", nullptr},
  };
  int added = 0;
  for (const Step& s : steps) {
    f.SetMenuColumn(s.menu_column);
    EXPECT_EQ(f.OnCommand(s.command, 0), 1);
    ++added;
    ASSERT_EQ(f.GetColNumber(), before + added);
    const int at = std::min(s.menu_column, f.GetColNumber() - 1);
    EXPECT_EQ(f.GetColumnTitle(at), s.name);
    EXPECT_EQ(f.columns().at(at)->Name, s.name);
    for (int row = 0; row < f.GetRowNumber(); ++row)
      EXPECT_EQ(cell(at, row).GetText(), s.shown ? s.shown : f.doc_port().item_at(row)->GetDisplayText())
          << s.name << row;
  }
  // the stored columns kept their values beside the new ones
  EXPECT_EQ(f.GetColumnTitle(1), "Name");
  EXPECT_EQ(f.GetColumnTitle(2), "NewColumn");
  EXPECT_EQ(cell(1, 0).GetText(), "General crew");
  EXPECT_EQ(f.OnCommand(1, 0), 0) << "another command is not the factory's";
  EXPECT_EQ(f.GetColNumber(), before + added);
}

// The row a context menu counts as opened on, among extra header, data and
// footer rows (h extra header rows of which f are footer rows).
TEST(Entity_context_menu, TheMenusRowCountsHeaderDataAndFooterRows) {
  struct Case {
    int grid_row, h, f, rows, menu_row;
  } cases[] = {
      {0, 0, 0, 6, 0},   // the title row
      {3, 0, 0, 6, 1},   // any data row: after the (no) header rows
      {2, 3, 1, 12, 2},  // an extra header row itself
      {5, 3, 1, 12, 3},  // a data row with 2 header rows and 1 footer row
      {11, 3, 1, 12, 4}, // the footer row: the last row of expressions
      {10, 4, 2, 12, 4}, // the first of two footer rows
  };
  for (const Case& c : cases)
    EXPECT_EQ(context_menu_row(c.grid_row, c.h, c.f, c.rows), c.menu_row) << c.grid_row << " " << c.h << " " << c.f;
}

// Header rows put in and taken out by menu row: the counts and where each
// column's expressions go. Rows are named by their expressions' rows: h1, h2
// header rows, f3 the footer row.
TEST(Entity_header_rows, InsertingAndRemovingMovesTheExpressionsWithTheirRows) {
  struct Case {
    const char* what;
    bool insert;
    int menu_row;
    bool changed;
    int h, f;
    std::vector<std::pair<int, std::string>> rows;  // column 0's expressions after, by row
  } cases[] = {
      {"on a data row: a footer row above the footer", true, 3, true, 4, 2, {{1, "h1"}, {2, "h2"}, {4, "f3"}}},
      {"on the title row: a header row at the top", true, 0, true, 4, 1, {{2, "h1"}, {3, "h2"}, {4, "f3"}}},
      {"on a header row: after it", true, 1, true, 4, 1, {{1, "h1"}, {3, "h2"}, {4, "f3"}}},
      {"on the footer row: another footer row after it", true, 4, true, 4, 2, {{1, "h1"}, {2, "h2"}, {3, "f3"}}},
      {"outside the rows", true, 5, false, 3, 1, {{1, "h1"}, {2, "h2"}, {3, "f3"}}},
      {"remove on a data row: the last footer row", false, 3, true, 2, 0, {{1, "h1"}, {2, "h2"}}},
      {"remove a header row: the rest move up", false, 1, true, 2, 1, {{1, "h2"}, {2, "f3"}}},
      {"remove the footer row", false, 4, true, 2, 0, {{1, "h1"}, {2, "h2"}}},
      {"the title row stays", false, 0, false, 3, 1, {{1, "h1"}, {2, "h2"}, {3, "f3"}}},
      {"outside the rows", false, 5, false, 3, 1, {{1, "h1"}, {2, "h2"}, {3, "f3"}}},
  };
  for (const Case& c : cases) {
    Entity_column_table table;
    table.put(CEntityFactoryColumn("A", 0, 0, 0, "self.A", "", "", 0));
    table.put(CEntityFactoryColumn("B", 0, 0, 0, "self.B", "", "", 0));
    table.set_header_expression(0, 1, "h1");
    table.set_header_expression(0, 2, "h2");
    table.set_header_expression(0, 3, "f3");
    table.set_header_expression(1, 3, "other");
    int h = 3, f = 1;  // 2 header rows and 1 footer row
    const bool changed = c.insert ? insert_header_row(c.menu_row, h, f, table) : remove_header_row(c.menu_row, h, f, table);
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_EQ(h, c.h) << c.what;
    EXPECT_EQ(f, c.f) << c.what;
    std::vector<std::pair<int, std::string>> rows;
    for (int row = 0; row <= 6; ++row)
      if (const std::string* e = table.header_expression(0, row)) rows.emplace_back(row, *e);
    EXPECT_EQ(rows, c.rows) << c.what;
    // the other column's footer expression moved the same way
    int other = -1;
    for (int row = 0; row <= 6; ++row)
      if (table.header_expression(1, row)) other = row;
    const auto f3 = std::find_if(c.rows.begin(), c.rows.end(), [](const auto& r) { return r.second == "f3"; });
    EXPECT_EQ(other, f3 == c.rows.end() ? -1 : f3->first) << c.what;
  }
  // none to remove
  Entity_column_table empty;
  int h = 0, f = 0;
  EXPECT_FALSE(remove_header_row(1, h, f, empty));
  EXPECT_EQ(h, 0);
}

// Header and footer rows in the running grid: put in from the context menu,
// their cells take a typed expression evaluated on the grid's item and follow
// it; the footer row stays at the bottom while the data rows scroll.
TEST_F(Entity_factory, HeaderAndFooterRowsShowTheirExpressionsOnTheGridsItem) {
  CEntityItemFactory& f = open("ResourceGrid");
  grid.SetClientSize(600, 120);
  const int page = grid.page_rows();
  std::vector<vqgrd::Grid_menu_entry> menu;
  // on the title row: a header row
  ASSERT_TRUE(f.BuildContextMenu(menu, grid.HitTest({10, 5}), true));
  EXPECT_EQ(f.GetMenuRow(), 0);
  EXPECT_EQ(f.OnCommand(entity_grid_command::insert_header_row, 0), 1);
  EXPECT_EQ(f.GetHeaderRows(), 1);
  EXPECT_EQ(grid.header_rows_no(), 2);
  // on a data row: a footer row
  const Vu_rect data = grid.cell_rect(0, 0);
  ASSERT_TRUE(f.BuildContextMenu(menu, grid.HitTest({data.left + 4, data.top + 4}), true));
  EXPECT_EQ(f.GetMenuRow(), 2);
  EXPECT_EQ(f.OnCommand(entity_grid_command::insert_header_row, 0), 1);
  EXPECT_EQ(f.GetHeaderRows(), 2);
  EXPECT_EQ(f.GetFooterRows(), 1);
  EXPECT_EQ(grid.footer_rows_no(), 1);
  EXPECT_EQ(grid.page_rows(), page - 2) << "the two fixed rows take two rows of the window";

  // the footer row is the last row of the window, found again by the hit test
  const Vu_rect footer = grid.fixed_rect(3, 2);
  EXPECT_EQ(footer.bottom, grid.client_height());
  const vqgrd::Grid_hit hit = grid.HitTest({footer.left + 4, footer.top + 4});
  EXPECT_EQ(hit.part, vqgrd::Grid_part::fixed);
  EXPECT_EQ(hit.row, 2);
  EXPECT_EQ(hit.grid_row, grid.grid_row_count() - 1);
  ASSERT_TRUE(f.BuildContextMenu(menu, hit, true));
  EXPECT_EQ(f.GetMenuRow(), 3) << "the footer's menu row";

  vqgrd::CVQGridItem* header = grid.GetFixedItem(3, 1);
  vqgrd::CVQGridItem* sum = grid.GetFixedItem(3, 2);
  ASSERT_NE(header, nullptr);
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(header->GetText(), "");
  std::string error;
  ASSERT_TRUE(header->CommitText("self.Resources.Count", error)) << error;
  EXPECT_EQ(header->GetText(), "5");
  EXPECT_EQ(header->GetEditText(), "self.Resources.Count");
  ASSERT_TRUE(sum->CommitText("self.Resources(1).Rate * 2", error)) << error;
  EXPECT_EQ(*f.columns().header_expression(3, 2), "self.Resources(1).Rate * 2");
  const std::string before = sum->GetText();
  // a change made elsewhere reaches the footer cell
  ASSERT_TRUE(cell(3, 0).CommitText("10", error)) << error;
  controller.on_idle();
  EXPECT_EQ(grid.GetFixedItem(3, 2)->GetText(), "20") << before;

  // the data rows scroll under the fixed rows
  grid.ScrollTo(1);
  EXPECT_EQ(grid.cell_rect(0, 1).top, grid.data_top());
  EXPECT_EQ(grid.fixed_rect(3, 2).bottom, grid.client_height());
  // removing the header row moves the footer's expression up with it
  ASSERT_TRUE(f.BuildContextMenu(menu, grid.HitTest({grid.fixed_rect(0, 1).left + 4, grid.fixed_rect(0, 1).top + 4}), true));
  EXPECT_EQ(f.GetMenuRow(), 1);
  EXPECT_EQ(f.OnCommand(entity_grid_command::remove_header_row, 0), 1);
  EXPECT_EQ(grid.header_rows_no(), 2);
  EXPECT_EQ(grid.footer_rows_no(), 1);
  EXPECT_EQ(f.columns().header_expression(3, 2), nullptr);
  ASSERT_NE(grid.GetFixedItem(3, 1), nullptr);
  EXPECT_EQ(grid.GetFixedItem(3, 1)->GetText(), "20");
}

// The sample's links grid on an activity lists the links before and after it;
// a link added elsewhere reaches the rows, and the other activity is chosen
// from the road's activities.
TEST_F(Entity_factory, AnActivitysLinksGridListsItsLinksAndFollowsNewOnes) {
  factory = std::make_unique<CEntityItemFactory>(nullptr);
  factory->SetSensorController(&controller);
  factory->SetGridTypeItem(store->GetQItem("LinkGrid"));
  factory->SetDataSourceText("ActivityLinks(self)");
  kernel::qItem* a12 = store->GetQItem("A12");
  factory->SetRootItem(a12);
  grid.SetFactory(factory.get());
  grid.SetClientSize(600, 200);
  factory->LoadState();
  ASSERT_TRUE(factory->ReloadRows()) << factory->last_error();
  EXPECT_TRUE(factory->load_report().ok());
  ASSERT_EQ(factory->GetRowNumber(), 3);
  EXPECT_EQ(factory->doc_port().item_at(0), store->GetQItem("K01"));
  EXPECT_EQ(factory->doc_port().item_at(1), store->GetQItem("K02"));
  EXPECT_EQ(factory->doc_port().item_at(2), store->GetQItem("K08"));
  EXPECT_EQ(factory->GetColumnTitle(1), "Successor");
  // a header row naming the activity, a footer row counting its links
  EXPECT_EQ(grid.header_rows_no(), 3);
  EXPECT_EQ(grid.footer_rows_no(), 1);
  ASSERT_NE(grid.GetFixedItem(0, 1), nullptr);
  EXPECT_EQ(grid.GetFixedItem(0, 1)->GetText(), "Links of " + a12->get_property_str("Name"));
  ASSERT_NE(grid.GetFixedItem(3, 2), nullptr);
  EXPECT_EQ(grid.GetFixedItem(3, 2)->GetText(), "3 links");
  EXPECT_EQ(factory->columns().at(1)->Type, column_type::reference);
  EXPECT_EQ(cell(1, 0).GetText(), a12->GetDisplayText());
  EXPECT_TRUE(cell(0, 0).HasDropDown());
  const std::vector<std::string> choices = cell(0, 0).GetChoices();
  EXPECT_NE(std::find(choices.begin(), choices.end(), store->GetQItem("A13")->GetDisplayText()), choices.end());
  std::string error;
  ASSERT_TRUE(cell(3, 1).CommitText("2", error)) << error;
  EXPECT_DOUBLE_EQ(store->GetQItem("K02")->get_property_num("Lag"), 2.0);

  {
    kernel::Store_write_scope scope(*thread);
    kernel::qItem* k = road->get_collection("Links")->CreateNewElement("K_New");
    store->set_property(*k, "Predecessor", kernel::Property_value(store->GetQItem("A31")->GetId()));
    store->set_property(*k, "Successor", kernel::Property_value(a12->GetId()));
  }
  thread->commit_transaction(true, false);
  controller.on_idle();
  ASSERT_EQ(factory->GetRowNumber(), 4);
  EXPECT_EQ(factory->doc_port().item_at(3), store->GetQItem("K_New"));
}

// Date and colour cells open on their stored value and write the one picked
// as the typed value would be; a read-only grid refuses it and keeps the value.
TEST_F(Entity_factory, DateAndColourCellsWriteThePickedValue) {
  CEntityItemFactory& f = open("ActivityGrid", "self.Activities");
  kernel::qItem* activity = f.doc_port().item_at(0);
  auto* date = dynamic_cast<CEntityDateGridItem*>(&cell(1, 0));
  auto* colour = dynamic_cast<CEntityPaletteGridItem*>(&cell(3, 0));
  ASSERT_NE(date, nullptr);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(date->GetPicker(), vqgrd::Grid_picker::date);
  EXPECT_TRUE(date->HasDropDown());
  const double before = activity->get_property_date("Start").days;
  vq_date d = date->GetPickerDate();
  ASSERT_FALSE(d.IsNull());
  const vq_date later(d.GetYear(), d.GetMonth(), d.GetDay() == 28 ? 27 : d.GetDay() + 1, d.GetHour(), d.GetMinute());
  std::string error;
  ASSERT_TRUE(date->ChooseDate(later, error)) << error;
  EXPECT_DOUBLE_EQ(activity->get_property_date("Start").days, before + 1);
  EXPECT_FALSE(date->ChooseDate(vq_date(), error)) << "no date picked";
  EXPECT_DOUBLE_EQ(activity->get_property_date("Start").days, before + 1);

  EXPECT_EQ(colour->GetPicker(), vqgrd::Grid_picker::colour);
  EXPECT_EQ(colour->GetPickerColour(), activity->get_property_i32("Color"));
  ASSERT_TRUE(colour->ChooseColour(0x00FF8000, error)) << error;
  EXPECT_EQ(activity->get_property_i32("Color"), 0x00FF8000);

  f.SetReadOnly(true);
  grid.RefreshContents();
  EXPECT_FALSE(cell(3, 0).ChooseColour(0x000000FF, error));
  EXPECT_EQ(activity->get_property_i32("Color"), 0x00FF8000);
  EXPECT_FALSE(cell(1, 0).ChooseDate(d, error));
  EXPECT_DOUBLE_EQ(activity->get_property_date("Start").days, before + 1);
}

// With no settings the grid reads nothing of its stored definition: it shows
// every property of the listed type, and loading again adds none twice.
TEST_F(Entity_factory, WithNoSettingsTheStoredDefinitionIsNotRead) {
  factory = std::make_unique<CEntityItemFactory>(nullptr);
  factory->SetSensorController(&controller);
  factory->SetSettingsFlags(grid_settings_flag::no_settings, true);
  factory->SetGridTypeItem(store->GetQItem("ResourceGrid"));
  factory->SetDataSourceText("self.Resources");
  factory->SetRootItem(road);
  grid.SetFactory(factory.get());
  factory->LoadState();
  ASSERT_TRUE(factory->ReloadRows()) << factory->last_error();
  const kernel::qType* resource = store->resources().find_type("Resource");
  ASSERT_NE(resource, nullptr);
  ASSERT_EQ(factory->GetColNumber(), 1 + static_cast<int>(resource->property_count()));
  EXPECT_EQ(factory->GetColumnTitle(0), " ");  // the item column
  ASSERT_GE(factory->columns().find("Name"), 1);
  EXPECT_EQ(factory->columns().at(factory->columns().find("Name"))->Expression, "self.Name");
  EXPECT_EQ(factory->columns().find("Available"), -1) << "no stored column";
  EXPECT_TRUE(factory->GetPresets().empty());
  factory->LoadState();
  EXPECT_EQ(factory->GetColNumber(), 1 + static_cast<int>(resource->property_count()));
  // the flag taken off: the stored definition again
  factory->SetSettingsFlags(grid_settings_flag::no_settings, false);
  factory->LoadState();
  EXPECT_EQ(factory->GetColNumber(), 6);
  EXPECT_EQ(factory->GetColumnTitle(5), "Available");
}

// The context menu opened on a cell keeps its column for the new-column
// commands, which are its entries; opened by the keys it counts from the first
// column; on no column at all a new column is appended.
TEST_F(Entity_factory, TheContextMenuKeepsItsColumnForTheNewColumnCommands) {
  CEntityItemFactory& f = open("ResourceGrid");
  std::vector<vqgrd::Grid_menu_entry> menu;
  vqgrd::Grid_hit hit = grid.HitTest({grid.cell_rect(3, 1).left + 4, grid.cell_rect(3, 1).top + 4});
  ASSERT_EQ(hit.part, vqgrd::Grid_part::cell);
  ASSERT_TRUE(f.BuildContextMenu(menu, hit, true));
  std::vector<int> ids;
  for (const auto& e : menu) {
    ids.push_back(e.id);
    EXPECT_EQ(e.text.empty(), e.id == 0) << "a separator, or an entry with its text";
  }
  EXPECT_EQ(ids, (std::vector<int>{entity_grid_command::new_expression_column, entity_grid_command::new_text_column, 0,
                                    entity_grid_command::insert_header_row, entity_grid_command::remove_header_row,
                                    entity_grid_menu::columns, 0, entity_grid_menu::sort_by, entity_grid_menu::filter_find,
                                    entity_grid_menu::find_item, 0,
                                    entity_grid_menu::add_element, entity_grid_menu::delete_element, 0,
                                    entity_grid_menu::copy, entity_grid_menu::cut, entity_grid_menu::paste}));
  EXPECT_EQ(f.GetMenuColumn(), 3);
  EXPECT_EQ(f.GetMenuRow(), 1);
  EXPECT_EQ(f.OnCommand(entity_grid_command::new_text_column, 0), 1);
  EXPECT_EQ(f.GetColumnTitle(3), "NewColumn");
  EXPECT_EQ(f.GetColumnTitle(4), "Rate");

  menu.clear();
  ASSERT_TRUE(f.BuildContextMenu(menu, vqgrd::Grid_hit{}, false));
  EXPECT_EQ(f.GetMenuColumn(), 0);
  EXPECT_EQ(f.GetMenuRow(), 1);
  menu.clear();
  ASSERT_TRUE(f.BuildContextMenu(menu, vqgrd::Grid_hit{}, true));
  EXPECT_EQ(f.GetMenuColumn(), f.GetColNumber());
  EXPECT_EQ(f.OnCommand(entity_grid_command::new_expression_column, 0), 1);
  EXPECT_EQ(f.GetColumnTitle(f.GetColNumber() - 1), "NewColumn_1") << "appended";
}

// A grid definition's settings changed in the store stay off the grid until
// a script's grid refresh (or "&Columns..." where the grid keeps no settings)
// reads them again with every row; without a definition neither changes
// anything.
TEST_F(Entity_factory, ColumnsAndTheGridRefreshReadTheDefinitionAgain) {
  const std::int32_t mirrors_before = column_mirror_pool().in_use();
  CEntityItemFactory& f = open("LocationGrid", "self.Locations");
  ASSERT_TRUE(f.remote_control() && f.remote_control()->HasMirrors());
  // the remote control and its mirrors live in their pools
  EXPECT_GE(remote_control_pool().in_use(), 1);
  EXPECT_EQ(column_mirror_pool().in_use() - mirrors_before,
            static_cast<std::int32_t>(f.remote_control()->columns_in_order().size()));
  ASSERT_EQ(grid.column_width(1), 40);
  kernel::qItem* unit = store->GetQItem("LS_Unit");
  ASSERT_NE(unit, nullptr);
  const auto store_width = [&](int width) {
    {
      kernel::Store_write_scope scope(*thread);
      store->set_property(*unit, "Width", kernel::Property_value(width));
    }
    thread->commit_transaction(true, false);
  };
  store_width(77);
  EXPECT_EQ(grid.column_width(1), 40) << "a stored change alone rebuilds nothing";
  EXPECT_EQ(f.OnCommand(entity_grid_command::reload_from_definition, 0), 1);
  EXPECT_EQ(grid.column_width(1), 77);
  store_width(33);
  EXPECT_EQ(f.OnCommand(entity_grid_command::reload_from_definition, 0), 1);
  EXPECT_EQ(grid.column_width(1), 33);
  EXPECT_EQ(cell(0, 0).GetText(), "Section 1") << "the rows read again";

  // no grid definition: nothing changes
  CEntityItemFactory& plain = open("ResourceGrid");
  plain.SetGridTypeItem(nullptr);
  const int columns = plain.GetColNumber();
  const std::string first = plain.GetColumnTitle(0);
  EXPECT_EQ(plain.OnCommand(entity_grid_menu::columns, 0), 1);
  EXPECT_EQ(plain.OnCommand(entity_grid_command::reload_from_definition, 0), 1);
  EXPECT_EQ(plain.GetColNumber(), columns);
  EXPECT_EQ(plain.GetColumnTitle(0), first);
}

// Presentation code run on a column: each "_pp" variable's rule, one case a
// row. Every case starts from the same record and from unset variables.
TEST_F(Entity_factory, PresentationCodeWritesEachVariableByItsRule) {
  CEntityItemFactory& f = open("ResourceGrid");
  Viz_interpreter& vm = evaluator->interpreter();
  vm.runtime().load_module("ResetAll",
                           "Function _ppReset()\n"
                           "  _ppType = 0 : _ppAlignRight = 0 : _ppCollection = \"\"\n"
                           "  _ppSelectAction = \"\" : _ppAllowNone = 0 : _ppComboWidth = 0\n"
                           "  _ppComboHeight = 0 : _ppUserPaletteMode = 0 : _ppLockPaletteMode = 0\n"
                           "  _ppCtrlFormat = \"\" : _ppComboContext = 0\n"
                           "  _ppReset = 1\n"
                           "End Function\n");
  CEntityFactoryColumn start("C", column_type::text, 0, 0, "self.Name", "", "", 0);
  start.Collection = "self.Before";
  start.Flags = entity_column_flag::allow_none;
  start.ComboContext = 4;
  struct Case {
    const char* code;
    std::int32_t presentation, type;
    std::uint32_t allow_none;  // the flag afterwards
    std::uint32_t palette;
    std::int32_t width, height;
    const char* collection;
    bool right;
  } cases[] = {
      {"_ppType = 10", 10, column_type::check, 0x20, 0, 0, 0, "self.Before", false},
      {"_ppType = 11 : _ppAlignRight = 1", 11, column_type::date, 0x20, 0, 0, 0, "self.Before", true},
      // a pattern always allows "<none>", whatever _ppAllowNone says
      {"_ppType = 8 : _ppAllowNone = -1", 8, column_type::text, 0x20, 0, 0, 0, "self.Before", false},
      // "1" as a text counts as 1: the palette variables are read
      {"_ppType = \"1\" : _ppUserPaletteMode = 1", 1, column_type::integer, 0x20, 2, 0, 0, "self.Before", false},
      {"_ppType = 1 : _ppLockPaletteMode = 1", 1, column_type::integer, 0x20, 1, 0, 0, "self.Before", false},
      // without _ppType 1 the palette variables are not read
      {"_ppUserPaletteMode = 1", 0, column_type::text, 0x20, 0, 0, 0, "self.Before", false},
      {"_ppAllowNone = -1", 0, column_type::text, 0, 0, 0, 0, "self.Before", false},
      {"_ppAllowNone = 0", 0, column_type::text, 0x20, 0, 0, 0, "self.Before", false},
      {"_ppComboWidth = 300", 0, column_type::text, 0x20, 0, 300, 0, "self.Before", false},
      {"_ppComboHeight = 80 : _ppComboWidth = 120", 0, column_type::text, 0x20, 0, 120, 80, "self.Before", false},
      // an empty text leaves the field as it was
      {"_ppCollection = \"\"", 0, column_type::text, 0x20, 0, 0, 0, "self.Before", false},
      {"_ppCollection = \"self.Project.Calendars\"", 0, column_type::text, 0x20, 0, 0, 0, "self.Project.Calendars",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CEntityFactoryColumn column = start;
    const std::string code = c.code;
    f.ApplyPresentationCode(column, &code, true);
    EXPECT_EQ(column.PresentationType, c.presentation);
    EXPECT_EQ(column.Type, c.type);
    EXPECT_EQ(column.Flags & entity_column_flag::allow_none, c.allow_none);
    EXPECT_EQ(column.PaletteModes, c.palette);
    EXPECT_EQ(column.ComboWidth, c.width);
    EXPECT_EQ(column.ComboHeight, c.height);
    EXPECT_EQ(column.Collection, c.collection);
    EXPECT_EQ(column.AlignRight, c.right);
    EXPECT_EQ(column.ComboContext, 4);
  }

  // without the reset the variables of the run before stay
  CEntityFactoryColumn column = start;
  const std::string first = "_ppSelectAction = \"self.Chosen = 1\"", second = "_ppCollection = \"self.Other\"";
  f.ApplyPresentationCode(column, &first, true);
  column = start;
  f.ApplyPresentationCode(column, &second, false);
  EXPECT_EQ(column.Collection, "self.Other");
  EXPECT_EQ(column.SelectAction, "self.Chosen = 1") << "left from the run before";
  // with it they are gone; no code with the reset still resets and reads nothing
  column = start;
  f.ApplyPresentationCode(column, nullptr, true);
  EXPECT_EQ(vm.GetValue("_ppSelectAction").to_string(), "");
  EXPECT_EQ(column.Collection, "self.Before");
  EXPECT_EQ(column.Flags, start.Flags);
  // code that fails: what it set before the error is read
  column = start;
  const std::string failing = "_ppCtrlFormat = \">\" : _ppComboWidth = 1 / 0";
  f.ApplyPresentationCode(column, &failing, true);
  EXPECT_EQ(column.FormatStr, ">");
  EXPECT_FALSE(f.last_error().empty());
}

// The strict integer reading of a presentation variable, and presentation
// names: an object never reads as its address.
TEST_F(Entity_factory, PresentationVariablesReadStrictlyAndNamesMapToTypes) {
  struct Value_case {
    basic_value value;
    std::int32_t expected;
  } values[] = {
      {basic_value(), 0},
      {basic_value::null(), 0},
      {basic_value::from_int(12), 12},
      {basic_value::from_string(""), 0},
      {basic_value::from_string("42"), 42},
      {basic_value::from_string(" 7 rows"), 7},
      {basic_value::from_number(3.9), 3},
      {basic_value::from_number(-3.9), -3},
      {basic_value::from_span(2.5), 2},
      {basic_value::from_date(45000.0), 0},
      {basic_value::nothing(), 0},
  };
  for (const Value_case& c : values) EXPECT_EQ(presentation_strict_int(c.value), c.expected) << c.value.type_name();
  Viz_interpreter& vm = evaluator->interpreter();
  vm.EvaluateCode("Set _ppType = Road");
  EXPECT_EQ(presentation_strict_int(vm.GetValue("_ppType")), 0) << "a store item is no number";

  const std::pair<const char*, std::int32_t> names[] = {
      {"TXT", 0}, {"COL", 1}, {"SL", 5},  {"AF", 6},    {"PAT", 8},   {"SLE", 9},
      {"WINLINE", 12}, {"SLF", 20}, {"TXTX", -1}, {"", -1}, {"S", -1},
  };
  for (const auto& [name, type] : names) EXPECT_EQ(CEntityItemFactory::GetPresentationType(name), type) << name;
  // a name inside a longer text: only its own characters count, the text is left as it was
  const std::string text = "SLF,SL";
  EXPECT_EQ(CEntityItemFactory::GetPresentationType(std::string_view(text).substr(0, 2)), 5);
  EXPECT_EQ(text, "SLF,SL");
}

// A property's presentation operation, registered by the listed type, runs
// when the grid derives its column's type: the stored "Unit" column gets
// its format; the next column starts from reset variables.
TEST_F(Entity_factory, AStoredColumnTakesItsPropertysPresentationAfterTheReset) {
  Viz_interpreter& vm = evaluator->interpreter();
  vm.runtime().load_module("PresentedUnits",
                           "Function PresentUnit()\n  _ppCtrlFormat = \">\"\n  _ppAlignRight = 1\n"
                           "  PresentUnit = 1\nEnd Function\n"
                           "Function _ppReset()\n  _ppCtrlFormat = \"\"\n  _ppAlignRight = 0\n  _ppReset = 1\n"
                           "End Function\n");
  kernel::qType* resource = store->GetEntityType("Resource");
  ASSERT_NE(resource, nullptr);
  ASSERT_TRUE(resource->add_method({"PresentUnit", "PresentUnit", ""}));
  const int unit = resource->get_property_index("Unit");
  ASSERT_GE(unit, 0);
  resource->SetOperation(kernel::qType::presentation_key(static_cast<std::size_t>(unit)), "PresentUnit");
  CEntityItemFactory& f = open("ResourceGrid");
  const int u = f.columns().find("Unit"), r = f.columns().find("Rate");
  ASSERT_GE(u, 0);
  ASSERT_GE(r, 0);
  EXPECT_EQ(f.columns().at(u)->FormatStr, ">");
  EXPECT_TRUE(f.columns().at(u)->AlignRight);
  EXPECT_EQ(f.columns().at(r)->FormatStr, "");
  EXPECT_FALSE(f.columns().at(r)->AlignRight);
  resource->SetOperation(kernel::qType::presentation_key(static_cast<std::size_t>(unit)), "");
}

// What a cell paints: its fills and the colours of its texts.
class Colour_canvas final : public vqgrd::iGrid_canvas {
public:
  void fill(const Vu_rect&, std::uint32_t colour) override { fills.push_back(colour); }
  void frame(const Vu_rect&, std::uint32_t) override {}
  void line(Vu_point, Vu_point, std::uint32_t) override {}
  void text(const Vu_rect&, std::string_view, std::uint32_t colour, int) override { inks.push_back(colour); }
  std::vector<std::uint32_t> fills, inks;
};

// The grid's text and background colour expressions, evaluated on each row's
// item: equipment rows in blue on yellow, labour rows in the grid's colours;
// an expression that fails leaves the grid's colours.
TEST_F(Entity_factory, TheRowsColourExpressionsColourTheirCells) {
  CEntityItemFactory& f = open("ResourceGrid");
  f.SetTextColorExpression("IIf(self.Kind = 1, 16711680, 0)");
  f.SetBkgColorExpression("IIf(self.Kind = 1, 65535, 16777215)");
  grid.RefreshContents();
  const Vu_rect r{0, 0, 100, 18};
  for (int row = 0; row < f.GetRowNumber(); ++row) {
    const bool equipment = f.doc_port().item_at(row)->get_property_i32("Kind") == 1;
    SCOPED_TRACE(row);
    Colour_canvas painted;
    cell(0, row).Draw(painted, r, false);
    ASSERT_FALSE(painted.fills.empty());
    ASSERT_FALSE(painted.inks.empty());
    // Basic's colours are blue, green, red from the high byte down; the canvas's the other way
    EXPECT_EQ(painted.fills.front(), equipment ? 0xFFFF00u : 0xFFFFFFu);
    EXPECT_EQ(painted.inks.back(), equipment ? 0x0000FFu : 0x000000u);
  }
  // failing: the grid's colours
  f.SetTextColorExpression("self.NoSuchMember");
  f.SetBkgColorExpression("1 / 0");
  grid.RefreshContents();
  Colour_canvas painted;
  cell(0, 0).Draw(painted, r, false);
  EXPECT_EQ(painted.fills.front(), vqgrd::grid_colour::window);
  EXPECT_EQ(painted.inks.back(), vqgrd::grid_colour::text);
}

// The grid's font expressions, evaluated on each row's item: the face, the
// size in points on the screen's pixels per inch and the attribute bits;
// failures fall back to the default face, eight points and no attributes.
TEST_F(Entity_factory, TheRowsFontExpressionsGiveEachCellItsFont) {
  CEntityItemFactory& f = open("ResourceGrid");
  kernel::qItem& item = *f.doc_port().item_at(0);
  EXPECT_EQ(f.GetCellFont(item), nullptr);
  struct Case {
    const char* name;
    const char* size;
    const char* attr;
    int ppi;
    std::string_view face;
    int height, weight;
    bool italic, strike_out, underline;
  };
  const std::string forty(40, 'F');
  const Case cases[] = {
      {"", "", "9", 96, "MS Sans Serif", 8, 700, false, false, true},
      {"", "0", "", 96, "MS Sans Serif", -11, 400, false, false, false},
      {"", "12", "6", 96, "MS Sans Serif", -16, 400, true, true, false},
      {"", "10", "", 120, "MS Sans Serif", -17, 400, false, false, false},
      {"\"Courier New\"", "", "", 96, "Courier New", 8, 400, false, false, false},
      {"self.Name", "", "", 96, "", 8, 400, false, false, false},
      {"\"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\"", "", "", 96, std::string_view(forty).substr(0, 31), 8, 400,
       false, false, false},
      // failures: the default face, eight points, no attributes
      {"self.NoSuchMember", "1 / 0", "self.NoSuchMember", 96, "MS Sans Serif", -11, 400, false, false, false},
      {"\"\"", "\"big\"", "", 96, "MS Sans Serif", -11, 400, false, false, false},
      // a size no screen shows stays a font size
      {"", "2000000000", "", 96, "MS Sans Serif", -1333, 400, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " | " + c.size + " | " + c.attr);
    f.SetFontNameExpression(c.name);
    f.SetFontSizeExpression(c.size);
    f.SetFontAttrExpression(c.attr);
    f.SetScreenPixelsPerInch(c.ppi);
    const CLogFont* font = f.GetCellFont(item);
    ASSERT_NE(font, nullptr);
    const std::string face = c.face.empty() ? item.get_property_str("Name") : std::string(c.face);
    EXPECT_EQ(font->face(), face);
    EXPECT_EQ(font->height, c.height);
    EXPECT_EQ(font->weight, c.weight);
    EXPECT_EQ(font->italic != 0, c.italic);
    EXPECT_EQ(font->strike_out != 0, c.strike_out);
    EXPECT_EQ(font->underline != 0, c.underline);
    EXPECT_EQ(font->char_set, CLogFont{}.char_set);
  }
}

// The grid paints every cell in the font its row's item gives and goes back
// to its own font after each.
class Font_canvas final : public vqgrd::iGrid_canvas {
public:
  void fill(const Vu_rect&, std::uint32_t) override {}
  void frame(const Vu_rect&, std::uint32_t) override {}
  void line(Vu_point, Vu_point, std::uint32_t) override {}
  void text(const Vu_rect&, std::string_view t, std::uint32_t, int) override {
    texts.emplace_back(std::string(t), current);
  }
  void select_font(const CLogFont* font) override { current = font ? font->weight : 0; }
  int current = 0;
  std::vector<std::pair<std::string, int>> texts;
};

TEST_F(Entity_factory, TheGridPaintsEachRowsCellsInTheRowsFont) {
  CEntityItemFactory& f = open("ResourceGrid");
  f.SetFontAttrExpression("IIf(self.Kind = 1, 1, 0)");
  grid.RefreshContents();
  Font_canvas canvas;
  grid.Paint(canvas);
  int bold = 0, plain = 0;
  for (int row = 0; row < f.GetRowNumber(); ++row) {
    const std::string name = f.doc_port().item_at(row)->get_property_str("Name");
    const int wanted = f.doc_port().item_at(row)->get_property_i32("Kind") == 1 ? 700 : 400;
    (wanted == 700 ? bold : plain) += 1;
    const auto drawn = std::find_if(canvas.texts.begin(), canvas.texts.end(),
                                    [&](const auto& t) { return t.first == name; });
    ASSERT_NE(drawn, canvas.texts.end()) << name;
    EXPECT_EQ(drawn->second, wanted) << name;
  }
  EXPECT_GT(bold, 0);
  EXPECT_GT(plain, 0);
  // the column titles stay in the grid's font
  const auto title = std::find_if(canvas.texts.begin(), canvas.texts.end(),
                                  [&](const auto& t) { return t.first.rfind("Name", 0) == 0; });
  ASSERT_NE(title, canvas.texts.end());
  EXPECT_EQ(title->second, 0);
}

// Column expressions that carry more than their value: a keyword that draws
// the value as a colour, the collection of choices and the statements run on
// a choice, a main column with the statements run for a typed text that
// names no choice, and a tree column whose edit runs statements after the
// value is written, each edit one undo step.
TEST_F(Entity_factory, ExpressionPartsGiveChoicesActionsAndDrawings) {
  const kernel::qType* column_type = store->resources().find_type("GridColumn");
  const kernel::qType* grid_type = store->resources().find_type("GridType");
  ASSERT_TRUE(column_type && grid_type);
  {
    kernel::Store_write_scope scope(*thread);
    for (const char* name : {"PartsGrid", "PartsTree"}) {
      kernel::qItem* g = store->create_item(*grid_type, name);
      struct Def {
        const char* name;
        std::int32_t type;
        const char* expression;
      };
      const std::vector<Def> list = {
          {"Pick", 2, "self.Name: Road.Resources: self.Unit = Choice.Name"},
          {"Shade", 1, "COL| self.Kind * 255"},
          {"Calendar", 259, "self.Calendar: : : Name: 4: self.Unit = \"new: \" & UserInput"}};
      const std::vector<Def> tree = {{"Activity", 2, "TXT|self.Name: self.Code = \"renamed\"\nself.Duration = 7"}};
      for (const Def& d : std::string_view(name) == "PartsGrid" ? list : tree) {
        kernel::qItem* c = g->get_collection("Columns")->CreateNewElement();
        store->set_property(*c, "Name", kernel::Property_value(d.name));
        store->set_property(*c, "Type", kernel::Property_value(d.type));
        store->set_property(*c, "Expression", kernel::Property_value(d.expression));
        store->set_property(*c, "ComboContext", kernel::Property_value(4));
      }
    }
  }
  thread->commit_transaction(true, false);
  CEntityItemFactory& f = open("PartsGrid");
  ASSERT_TRUE(f.load_report().ok());
  kernel::qItem* crew = store->GetQItem("R_Crew1");
  ASSERT_EQ(f.doc_port().item_at(0), crew);

  auto* pick = dynamic_cast<CEntityListGridItem*>(&cell(0, 0));
  ASSERT_NE(pick, nullptr);
  EXPECT_EQ(pick->GetText(), "General crew") << "the value is the first part";
  ASSERT_TRUE(pick->HasDropDown()) << "the text's collection gives the choices";
  const std::vector<std::string> choices = pick->GetChoices();
  const auto excavator = std::find(choices.begin(), choices.end(), store->GetQItem("R_Excavator")->GetDisplayText());
  ASSERT_NE(excavator, choices.end());
  std::string error;
  const std::size_t steps = thread->store_state->undo_count();
  ASSERT_TRUE(pick->Choose(static_cast<int>(excavator - choices.begin()), error)) << error;
  EXPECT_EQ(crew->get_property_str("Unit"), "Excavator") << "the select action ran with the choice";
  EXPECT_EQ(crew->get_property_str("Name"), "General crew") << "and the value was not written";
  EXPECT_EQ(thread->store_state->undo_count(), steps + 1);

  auto* shade = dynamic_cast<CEntityListGridItem*>(&cell(1, 2));
  ASSERT_NE(shade, nullptr);
  EXPECT_EQ(shade->presentation_type(), 1);
  Colour_canvas painted;
  shade->Draw(painted, {0, 0, 60, 18}, false);
  ASSERT_EQ(painted.fills.size(), 2u);
  EXPECT_EQ(painted.fills.back(), canvas_colour(255)) << "the excavator's kind drawn as a colour";
  EXPECT_TRUE(painted.inks.empty()) << "a swatch, no text";

  auto* calendar = dynamic_cast<CEntityListGridItem*>(&cell(2, 0));
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->main_column(), "Name");
  EXPECT_EQ(calendar->combo_context(), 4);
  ASSERT_TRUE(calendar->CommitText("Night shifts", error)) << error;
  EXPECT_EQ(crew->get_property_str("Unit"), "new: Night shifts");
  EXPECT_EQ(crew->get_property_item("Calendar"), store->GetQItem("WorkWeek")) << "the value stays";
  EXPECT_TRUE(calendar->CommitText("WorkWeek", error)) << "a text naming a choice takes it: " << error;
  EXPECT_EQ(crew->get_property_str("Unit"), "new: Night shifts");
  grid.SetFactory(nullptr);

  CEntityItemFactory& t = open("PartsTree", "self.Activities", "self.Costs");
  ASSERT_TRUE(t.load_report().ok());
  kernel::qItem* a11 = store->GetQItem("A11");
  auto* tree = dynamic_cast<CEntityTreeGridItem*>(&cell(0, 0));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetText(), a11->get_property_str("Name")) << "the keyword changes nothing";
  ASSERT_TRUE(tree->IsEditable());
  const std::size_t before = thread->store_state->undo_count();
  ASSERT_TRUE(tree->CommitText("Clearing", error)) << error;
  EXPECT_EQ(a11->get_property_str("Name"), "Clearing");
  EXPECT_EQ(a11->get_property_str("Code"), "renamed");
  EXPECT_DOUBLE_EQ(a11->get_property_num("Duration"), 7.0);
  EXPECT_EQ(thread->store_state->undo_count(), before + 1);
}

// What a drawn value paints: its fills, hatches, styled lines and texts.
class Drawing_canvas final : public vqgrd::iGrid_canvas {
public:
  void fill(const Vu_rect&, std::uint32_t colour) override { fills.push_back(colour); }
  void frame(const Vu_rect&, std::uint32_t) override {}
  void line(Vu_point, Vu_point, std::uint32_t) override {}
  void text(const Vu_rect&, std::string_view t, std::uint32_t, int) override { texts.emplace_back(t); }
  void hatch(const Vu_rect&, int style, std::uint32_t, std::uint32_t) override { hatches.push_back(style); }
  void styled_line(Vu_point from, Vu_point to, int style, std::uint32_t) override {
    EXPECT_EQ(from.y, to.y) << "a line across the cell";
    lines.push_back(style);
  }
  std::vector<std::uint32_t> fills;
  std::vector<int> hatches, lines;
  std::vector<std::string> texts;
};

// Values drawn as patterns, pen lines and colours: only integer values are
// drawn, a pattern 0 or a value of another kind shows no pattern, and a line
// or colour without an integer value shows "<none>".
TEST_F(Entity_factory, DrawnValuesShowPatternsLinesAndColours) {
  struct Case {
    const char* expression;
    std::vector<int> hatches, lines;
    std::size_t fills;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"PAT| 1", {0}, {}, 1, {}},
      {"PAT| 6", {5}, {}, 1, {}},
      {"PAT| 0", {}, {}, 1, {}},
      {"PAT| \"3\"", {}, {}, 1, {}},
      {"PAT| 9", {}, {}, 1, {}},
      {"WINLINE| 2", {}, {2}, 1, {}},
      {"WINLINE| 0", {}, {0}, 1, {}},
      {"WINLINE| \"dots\"", {}, {}, 1, {"<none>"}},
      {"COL| 255", {}, {}, 2, {}},
      {"COL| \"red\"", {}, {}, 1, {"<none>"}},
  };
  const kernel::qType* column_type = store->resources().find_type("GridColumn");
  const kernel::qType* grid_type = store->resources().find_type("GridType");
  ASSERT_TRUE(column_type && grid_type);
  {
    kernel::Store_write_scope scope(*thread);
    kernel::qItem* g = store->create_item(*grid_type, "DrawnGrid");
    for (const Case& c : cases) {
      kernel::qItem* column = g->get_collection("Columns")->CreateNewElement();
      store->set_property(*column, "Name", kernel::Property_value(c.expression));
      store->set_property(*column, "Type", kernel::Property_value(1));
      store->set_property(*column, "Expression", kernel::Property_value(c.expression));
    }
  }
  thread->commit_transaction(true, false);
  CEntityItemFactory& f = open("DrawnGrid");
  ASSERT_TRUE(f.load_report().ok());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.expression);
    auto* drawn = dynamic_cast<CEntityListGridItem*>(&cell(static_cast<int>(i), 0));
    ASSERT_NE(drawn, nullptr);
    Drawing_canvas painted;
    drawn->Draw(painted, {0, 0, 60, 18}, false);
    EXPECT_EQ(painted.hatches, c.hatches);
    EXPECT_EQ(painted.lines, c.lines);
    EXPECT_EQ(painted.fills.size(), c.fills);
    EXPECT_EQ(painted.texts, c.texts);
  }
}

// Super lines and pictures as a cell draws them: the document's super-line
// parts a value names (the line's with "SL", the start's with "SLE", all
// three listed with "SLF", a plain line for an empty list or a number that
// names no part), and the project's picture of a number ("AF"), the place
// filled in the text colour when the number names none.
class Figure_canvas final : public Vu_canvas {
public:
  void fill_rect(const Vu_rect&, std::uint32_t) override {}
  void frame_rect(const Vu_rect&, const Vu_pen&) override {}
  void line(Vu_point from, Vu_point to, const Vu_pen& pen) override {
    if (line_pens.empty()) {
      EXPECT_EQ(from.y, to.y) << "the line across the cell";
    }
    line_pens.push_back(pen.color);
  }
  void polyline(const std::vector<Vu_point>&, const Vu_pen&) override { ++arrows; }
  void ellipse(const Vu_rect&, std::uint32_t, const Vu_pen&) override { ++discs; }
  void text(const Vu_rect&, std::string_view, const CLogFont&, std::uint32_t) override {}
  void invert_frame(const Vu_rect&) override {}
  void push_clip(const Vu_rect&) override { ++clips; }
  void pop_clip() override { --clips; }
  std::vector<std::uint32_t> line_pens;
  int arrows = 0, discs = 0, clips = 0;
};
class Figured_grid_canvas final : public vqgrd::iGrid_canvas {
public:
  void fill(const Vu_rect&, std::uint32_t colour) override { fills.push_back(colour); }
  void frame(const Vu_rect&, std::uint32_t) override {}
  void line(Vu_point, Vu_point, std::uint32_t) override {}
  void text(const Vu_rect&, std::string_view, std::uint32_t, int) override {}
  bool picture(const Vu_rect& r, std::int64_t id) override {
    pictures.push_back(id);
    EXPECT_EQ(r.left, 1) << "inside the cell's edge";
    return id == 3;  // the only picture there is
  }
  Vu_canvas* drawing_canvas() override { return &figures; }
  Figure_canvas figures;
  std::vector<std::uint32_t> fills;
  std::vector<std::int64_t> pictures;
};

TEST_F(Entity_factory, SuperLinesDrawTheDocumentsPartsAndPicturesTheProjectsByNumber) {
  const auto figure = [](std::uint32_t kind) {
    CFigDef f;
    f.set_word(fig_data::kind, kind);
    f.set_word(fig_data::size, 6);
    f.set_word(fig_data::position, 5000);
    return f;
  };
  FigPartDef disc, plain, arrow;
  disc.pattern_a = 0x0000FF;
  disc.figures = {figure(fig_kind::disc)};
  plain.pattern_a = 0x00FF00;
  arrow.pattern_a = 0xFF0000;
  arrow.figures = {figure(fig_kind::arrow)};
  // the parts are named by their ids, not by their places
  disc.id = 11;
  plain.id = 12;
  arrow.id = -3;
  const std::vector<FigPartDef> kept = superlines.parts();
  superlines.set_parts({disc, plain, arrow});
  struct Case {
    const char* expression;
    std::vector<std::uint32_t> line_pens;
    int discs, arrows;
  };
  const std::vector<Case> cases = {
      {"SL| 12", {0x00FF00}, 0, 0},
      {"SL| 11", {0x0000FF}, 1, 0},
      {"SLE| 11", {0}, 1, 0},
      {"SL| 7", {0}, 0, 0},
      {"SL| 1", {0}, 0, 0},
      {"SL| \"\"", {0}, 0, 0},
      {"SLF| \"\"", {0}, 0, 0},
      {"SLF| \"-3,12,11\"", {0x00FF00}, 1, 1},
      {"SLF| \"3, 11\"", {0x0000FF}, 1, 0},
      {"SLF| \"0,1,2\"", {0}, 0, 0},
  };
  CEntityItemFactory& f = open("ResourceGrid");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    const int col = f.AddColumn("Drawn", c.expression, "", 0);
    auto* drawn = dynamic_cast<CEntityListGridItem*>(&cell(col, 0));
    ASSERT_NE(drawn, nullptr);
    Figured_grid_canvas painted;
    drawn->Draw(painted, {0, 0, 80, 18}, false);
    EXPECT_EQ(painted.figures.line_pens, c.line_pens);
    EXPECT_EQ(painted.figures.discs, c.discs);
    EXPECT_EQ(painted.figures.arrows, c.arrows);
    EXPECT_EQ(painted.figures.clips, 0) << "the clip is taken back";
  }
  superlines.set_parts(kept);
  for (const auto& [expression, filled] : {std::pair{"AF| 3", false}, std::pair{"AF| 4", true}}) {
    SCOPED_TRACE(expression);
    const int col = f.AddColumn("Picture", expression, "", 0);
    Figured_grid_canvas painted;
    cell(col, 0).Draw(painted, {0, 0, 80, 18}, false);
    ASSERT_EQ(painted.pictures.size(), 1U);
    EXPECT_EQ(std::count(painted.fills.begin(), painted.fills.end(), vqgrd::grid_colour::text), filled ? 1 : 0);
  }
}

// The sample's cost rows: an account typed that is none of the accounts
// becomes a new account of the project, given to the cost, in one undo step;
// one that is an account's takes it.
TEST_F(Entity_factory, TheSamplesAccountCellMakesANewAccountOfATypedName) {
  CEntityItemFactory& f = open("ActivityGrid", "self.Activities", "self.Costs");
  ASSERT_TRUE(f.ExpandNode(0));
  kernel::qItem* cost = store->GetQItem("A11_C");
  ASSERT_EQ(f.doc_port().item_at(1), cost);
  auto* account = dynamic_cast<CEntityListGridItem*>(&cell(4, 1));
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->main_column(), "Name");
  const int accounts = road->get_collection("CostAccounts")->GetItemsNo();
  const std::size_t before = thread->store_state->undo_count();
  std::string error;
  ASSERT_TRUE(account->CommitText("Haulage", error)) << error;
  ASSERT_EQ(road->get_collection("CostAccounts")->GetItemsNo(), accounts + 1);
  kernel::qItem* made = cost->get_property_item("Account");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->get_property_str("Name"), "Haulage");
  EXPECT_EQ(thread->store_state->undo_count(), before + 1);
  thread->undo();
  EXPECT_EQ(road->get_collection("CostAccounts")->GetItemsNo(), accounts);
  EXPECT_EQ(cost->get_property_item("Account"), store->GetQItem("CA_Labour"));

  auto* again = dynamic_cast<CEntityListGridItem*>(&cell(4, 1));
  ASSERT_NE(again, nullptr);
  const std::string plant = store->GetQItem("CA_Plant")->GetDisplayText();
  ASSERT_TRUE(again->CommitText(plant, error)) << error;
  EXPECT_EQ(cost->get_property_item("Account"), store->GetQItem("CA_Plant"));
  EXPECT_EQ(road->get_collection("CostAccounts")->GetItemsNo(), accounts);
}

// An item put into the listed collection among the others gets its row
// there: the cached row sensors of the rows from there on move one row
// with their items (2, 3 and 4 become 2, 4 and 5); another change reads the
// rows anew.
TEST_F(Entity_factory, AnItemPutInAmongTheRowsMovesTheCachedSensorsAfterIt) {
  CEntityItemFactory& f = open("ResourceGrid");
  ASSERT_EQ(f.GetRowNumber(), 5);
  for (int row : {2, 3, 4}) (void)f.RowValue(0, row);
  Row_sensor_cache& cache = *f.columns().at(0)->RowSensors;
  CEIFCacheObject* at2 = cache.find(2);
  CEIFCacheObject* at3 = cache.find(3);
  CEIFCacheObject* at4 = cache.find(4);
  ASSERT_TRUE(at2 && at3 && at4);
  kernel::qItem* fourth = f.doc_port().item_at(3);
  kernel::qItem* made = nullptr;
  {
    kernel::Store_write_scope scope(*thread);
    kernel::qCollection* resources = road->get_collection("Resources");
    made = resources->CreateNewElement("R_Put");
    store->set_property(*made, "Name", kernel::Property_value("Roller"));
    ASSERT_TRUE(resources->move(resources->GetItemsNo() - 1, 3));
  }
  thread->commit_transaction(true, false);
  controller.on_idle();
  ASSERT_EQ(f.GetRowNumber(), 6);
  EXPECT_EQ(f.doc_port().item_at(3), made);
  EXPECT_EQ(f.doc_port().item_at(4), fourth);
  EXPECT_EQ(cache.find(2), at2);
  EXPECT_EQ(cache.find(3), nullptr);
  EXPECT_EQ(cache.find(4), at3);
  EXPECT_EQ(cache.find(5), at4);
  EXPECT_EQ(f.RowValue(0, 4).to_string(), fourth->get_property_str("Name")) << "the moved sensor is the item's";
  EXPECT_EQ(cell(0, 3).GetText(), "Roller");
}

}  // namespace

namespace {

struct Preset_case {
  const char* what;
  std::vector<const char*> presets;
  const char* active;
  std::vector<const char*> titles;  // the columns shown, in order
  std::vector<int> widths;          // their widths (0: not checked)
  std::vector<const char*> problems;  // a text each reported problem holds
};

}  // namespace

TEST_F(Entity_factory, StoredPresetsChooseTheColumnsTheirOrderAndWidths) {
  const char* all[] = {"Name", "Kind", "Unit", "Rate", "Calendar", "Available"};
  const std::vector<Preset_case> cases = {
      {"no active preset", {"Short: Rate, Name"}, "", {all, all + 6}, {110, 0, 110, 70, 110, 50}, {}},
      {"chosen", {"Wide: Name=200", "Short: Rate=90, Name"}, "Short", {"Rate", "Name"}, {90, 110}, {}},
      {"by id", {"Ids: RG_UNIT_ID, Name=60"}, "Ids", {"Unit", "Name"}, {110, 60}, {}},
      {"missing column", {"P: Name, Nope, Unit"}, "P", {"Name", "Unit"}, {}, {"\"Nope\", which the grid has not"}},
      {"column twice", {"P: Rate, Name, Rate=300"}, "P", {"Rate", "Name"}, {70, 110}, {"\"Rate\" twice"}},
      {"no column it names", {"P: Nope"}, "P", {all, all + 6}, {}, {"Nope", "every column shows"}},
      {"no name", {": Name"}, "", {all, all + 6}, {}, {"no name"}},
      {"no colon", {"Name Rate"}, "Name Rate", {all, all + 6}, {}, {"no \":\"", "which it has not"}},
      {"bad width", {"P: Name=wide"}, "P", {all, all + 6}, {}, {"\"wide\", not 4 to 4000", "which it has not"}},
      {"empty column", {"P: Name,,Rate"}, "P", {all, all + 6}, {}, {"empty column", "which it has not"}},
      {"no columns", {"P:"}, "P", {all, all + 6}, {}, {"names no column", "which it has not"}},
      {"unknown active", {"P: Name"}, "Ghost", {all, all + 6}, {}, {"\"Ghost\", which it has not"}},
  };
  kernel::qItem* grid_item = store->GetQItem("ResourceGrid");
  ASSERT_NE(grid_item, nullptr);
  const std::string unit_id = std::to_string(store->GetQItem("RG_Unit")->GetId().number);
  const kernel::qType* preset_type = store->resources().find_type("GridPreset");
  ASSERT_NE(preset_type, nullptr);
  for (const Preset_case& t : cases) {
    SCOPED_TRACE(t.what);
    {
      kernel::Store_write_scope scope(*thread);
      kernel::qCollection* presets = grid_item->get_collection("Presets");
      presets->RemoveAllElements();
      for (const char* text : t.presets) {
        std::string preset = text;
        if (const auto at = preset.find("RG_UNIT_ID"); at != std::string::npos) preset.replace(at, 10, unit_id);
        kernel::qItem* p = presets->CreateNewElement();
        store->set_property(*p, "Preset", kernel::Property_value(preset));
      }
      store->set_property(*grid_item, "ActivePreset", kernel::Property_value(t.active));
    }
    thread->commit_transaction(true, false);
    CEntityItemFactory& f = open("ResourceGrid");
    ASSERT_EQ(f.GetColNumber(), static_cast<int>(t.titles.size()));
    ASSERT_EQ(grid.GetColNumber(), f.GetColNumber());
    for (int c = 0; c < f.GetColNumber(); ++c) {
      EXPECT_EQ(f.GetColumnTitle(c), t.titles[static_cast<std::size_t>(c)]);
      if (static_cast<std::size_t>(c) < t.widths.size() && t.widths[static_cast<std::size_t>(c)]) {
        EXPECT_EQ(grid.column_width(c), t.widths[static_cast<std::size_t>(c)]);
      }
    }
    std::string reported;
    for (const std::string& p : f.load_report().problems) reported += p + "\n";
    EXPECT_EQ(f.load_report().problems.size(), t.problems.size()) << reported;
    for (const char* p : t.problems) EXPECT_NE(reported.find(p), std::string::npos) << p << " in:\n" << reported;
    // the grid still works: the first shown column's cells are its items' values
    const std::string first = f.GetColumnTitle(0);
    EXPECT_EQ(cell(0, 0).GetText(), first == "Rate" ? "45" : first == "Unit" ? "h" : "General crew");
  }
}

TEST_F(Entity_factory, ThePresetSwitchesInTheRunningGridAndNewColumnsShow) {
  kernel::qItem* grid_item = store->GetQItem("ResourceGrid");
  {
    kernel::Store_write_scope scope(*thread);
    kernel::qCollection* presets = grid_item->get_collection("Presets");
    for (const char* text : {"Short: Rate, Name=150", "Unit: Unit=80"}) {
      kernel::qItem* p = presets->CreateNewElement();
      store->set_property(*p, "Preset", kernel::Property_value(text));
    }
  }
  thread->commit_transaction(true, false);
  CEntityItemFactory& f = open("ResourceGrid");
  ASSERT_EQ(f.GetColNumber(), 6);
  EXPECT_TRUE(f.SelectPreset("Short"));
  EXPECT_EQ(f.GetPresetName(), "Short");
  ASSERT_EQ(grid.GetColNumber(), 2);
  EXPECT_EQ(grid.column_width(1), 150);
  EXPECT_EQ(cell(0, 2).GetText(), "120");
  EXPECT_EQ(cell(1, 0).GetText(), "General crew");
  EXPECT_TRUE(f.SelectPreset("Unit"));
  ASSERT_EQ(grid.GetColNumber(), 1);
  EXPECT_EQ(grid.column_width(0), 80);
  EXPECT_EQ(cell(0, 0).GetText(), "h");
  // an unknown name keeps the preset shown
  EXPECT_FALSE(f.SelectPreset("Ghost"));
  EXPECT_NE(f.last_error().find("Ghost"), std::string::npos);
  EXPECT_EQ(f.GetPresetName(), "Unit");
  ASSERT_EQ(grid.GetColNumber(), 1);
  // a column inserted from the menu shows beside the preset's columns
  vqgrd::Grid_hit where;
  where.part = vqgrd::Grid_part::header;
  where.col = 1;
  std::vector<vqgrd::Grid_menu_entry> menu;
  ASSERT_TRUE(f.BuildContextMenu(menu, where, true));
  ASSERT_EQ(f.OnCommand(entity_grid_command::new_text_column, 0), 1);
  ASSERT_EQ(grid.GetColNumber(), 2);
  EXPECT_EQ(f.GetColumnTitle(1), "NewColumn");
}

// The preset expression on the grid's item: the stored name chooses the
// preset when the grid opens and each time the name changes in the store.
TEST_F(Entity_factory, ThePresetExpressionFollowsTheNameItsItemStores) {
  auto name = [&](const char* text) {
    {
      kernel::Store_write_scope scope(*thread);
      store->set_property(*road, "ResourceColumns", kernel::Property_value(text));
    }
    thread->commit_transaction(true, false);
    controller.on_idle();
  };
  name("Rates");
  factory = std::make_unique<CEntityItemFactory>(nullptr);
  factory->SetSensorController(&controller);
  factory->SetGridTypeItem(store->GetQItem("ResourceGrid"));
  factory->SetDataSourceText("self.Resources");
  factory->SetPresetExpression("self.ResourceColumns");
  factory->SetRootItem(road);
  grid.SetFactory(factory.get());
  grid.SetClientSize(600, 200);
  factory->LoadState();
  ASSERT_TRUE(factory->ReloadRows()) << factory->last_error();
  const auto titles = [&] {
    std::vector<std::string> shown;
    for (int c = 0; c < grid.GetColNumber(); ++c) shown.push_back(factory->GetColumnTitle(c));
    return shown;
  };
  using names = std::vector<std::string>;
  EXPECT_EQ(factory->GetPresetName(), "Rates");
  EXPECT_EQ(titles(), (names{"Name", "Unit", "Rate"}));
  EXPECT_EQ(grid.column_width(0), 140);
  name("Planning");
  EXPECT_EQ(factory->GetPresetName(), "Planning");
  EXPECT_EQ(titles(), (names{"Name", "Kind", "Calendar", "Available"}));
  EXPECT_EQ(cell(0, 0).GetText(), "General crew");
  // a name the grid has no preset for keeps the columns shown
  name("Ghost");
  EXPECT_EQ(factory->GetPresetName(), "Planning");
  EXPECT_EQ(titles(), (names{"Name", "Kind", "Calendar", "Available"}));
}

namespace {

std::vector<std::string> names_of_rows(CEntityItemFactory& f) {
  std::vector<std::string> out;
  for (int r = 0; r < f.GetRowNumber(); ++r) out.push_back(f.doc_port().item_at(r)->get_property_str("Name"));
  return out;
}

}  // namespace

TEST(Grid_keys, TheGridsOwnKeysAfterItsMacros) {
  using A = Grid_key_action;
  struct Case {
    unsigned key;
    Grid_key_state state;
    A action;
  };
  const Case cases[] = {
      {grid_key::up, {true, false, false}, A::zone_up},
      {grid_key::down, {true, false, false}, A::zone_down},
      {'C', {true, false, false}, A::copy},
      {grid_key::insert, {true, false, false}, A::copy},
      {'V', {true, false, false}, A::paste},
      {grid_key::insert, {false, true, false}, A::paste},
      {'X', {true, false, false}, A::cut},
      {grid_key::del, {false, true, false}, A::cut},
      {grid_key::f7, {false, false, false}, A::find_next},
      {grid_key::f7, {false, true, false}, A::find_previous},
      {grid_key::enter, {false, false, false}, A::row_choice},
      {grid_key::enter, {true, false, false}, A::row_dbl_click},
      {grid_key::enter, {false, true, false}, A::row_dbl_click},
      {grid_key::del, {false, false, false}, A::delete_element},
      {grid_key::f3, {false, false, false}, A::add_element},
      {grid_key::f4, {false, false, false}, A::f4_action},
      // Ctrl with Alt is no Ctrl key (AltGr); plain letters are the cells'
      {'C', {true, false, true}, A::none},
      {'C', {false, false, false}, A::none},
      {grid_key::up, {false, false, false}, A::none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(grid_key_action(c.key, c.state), c.action) << c.key << " ctrl " << c.state.ctrl << " shift "
                                                          << c.state.shift << " alt " << c.state.alt;
  EXPECT_EQ(grid_key_modifiers({true, true, true}), 7);
  EXPECT_EQ(grid_key_modifiers({false, true, false}), 4);
  for (unsigned k : {16u, 17u, 18u}) EXPECT_TRUE(is_modifier_key(k));
  EXPECT_FALSE(is_modifier_key(grid_key::f3));
}

// Ctrl+Up and Ctrl+Down over grids of h fixed rows (the title and the extra
// header rows with the f footer rows) and n rows in all.
TEST(Grid_zones, CtrlUpAndDownJumpBetweenTheHeaderDataAndFooterZones) {
  using Z = Grid_zone;
  struct Case {
    int h, f, n;
    Z from;
    bool up;
    Z to;
    int row;  // the row the jump focuses, -1 when there is none
  };
  const Case cases[] = {
      // two extra header rows, one footer row, ten data rows: n = 14
      {4, 1, 14, Z::data, true, Z::header, 1},
      {4, 1, 14, Z::footer, true, Z::data, 3},
      {4, 1, 14, Z::header, false, Z::data, 3},
      {4, 1, 14, Z::data, false, Z::footer, 13},
      // nothing above the header zone, nothing below the footer zone
      {4, 1, 14, Z::header, true, Z::header, 1},
      {4, 1, 14, Z::footer, false, Z::footer, 13},
      // one data row: the jumps pass over the data zone
      {3, 1, 4, Z::header, false, Z::footer, 3},
      {3, 1, 4, Z::footer, true, Z::header, 1},
      // no extra header row, no footer row: no zone to land in
      {1, 0, 6, Z::data, true, Z::header, -1},
      {1, 0, 6, Z::data, false, Z::footer, -1},
  };
  for (const Case& c : cases) {
    const Z to = grid_zone_jump(c.from, c.up, c.h, c.f, c.n);
    EXPECT_EQ(to, c.to) << c.h << "," << c.f << "," << c.n << " from " << static_cast<int>(c.from);
    EXPECT_EQ(grid_zone_row(to, c.h, c.f, c.n), c.row) << c.h << "," << c.f << "," << c.n;
  }
  // the zone of each row of a grid with two extra header rows and a footer row
  EXPECT_EQ(grid_zone_of(0, 4, 1, 14), Z::header);
  EXPECT_EQ(grid_zone_of(2, 4, 1, 14), Z::header);
  EXPECT_EQ(grid_zone_of(3, 4, 1, 14), Z::data);
  EXPECT_EQ(grid_zone_of(12, 4, 1, 14), Z::data);
  EXPECT_EQ(grid_zone_of(13, 4, 1, 14), Z::footer);
}

TEST_F(Entity_factory, F3AddsAnElementAfterTheFocusedRowAsOneUndoStep) {
  CEntityItemFactory& f = open("ResourceGrid");
  kernel::qCollection* resources = road->get_collection("Resources");
  const std::size_t undo_before = thread->store_state->undo_count();
  const int row = f.AddElement(0, 1);
  EXPECT_EQ(row, 2) << f.last_error();
  ASSERT_EQ(f.GetRowNumber(), 6);
  EXPECT_EQ(resources->GetItemsNo(), 6);
  EXPECT_EQ(resources->GetItemAtPos(2), f.doc_port().item_at(2)) << "after the focused row's item in the store too";
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  thread->undo();
  EXPECT_EQ(resources->GetItemsNo(), 5);
  controller.on_idle();
  EXPECT_EQ(f.GetRowNumber(), 5) << "the rows follow the undo, though the count is the one last reported";

  // with no row focused the element goes last
  EXPECT_EQ(f.AddElement(0, -1), 5);
  thread->undo();
  controller.on_idle();
  EXPECT_EQ(f.GetRowNumber(), 5);

  // F4 without its action adds nothing; a read-only grid adds nothing
  EXPECT_EQ(f.AddElement(1, 0), -1);
  f.SetReadOnly(true);
  EXPECT_EQ(f.AddElement(0, 0), -1);
  EXPECT_EQ(resources->GetItemsNo(), 5);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);
}

TEST_F(Entity_factory, ANewElementActionRunsInsteadOfTheCreationUnlessItAnswers8000000) {
  CEntityItemFactory& f = open("ResourceGrid");
  kernel::qCollection* resources = road->get_collection("Resources");
  struct Case {
    const char* action;
    int mode;
    int rows_after;
    const char* renamed;  // the focused row's item's name afterwards
  };
  const Case cases[] = {
      {"8000000", 0, 6, "Base crew"},
      {"0", 0, 5, "Base crew"},
      {"SetName(Element)", 0, 5, "Acted"},
      // F4's action never asks for the default
      {"8000000", 1, 5, "Base crew"},
      {"SetName(Element)", 1, 5, "Acted"},
  };
  evaluator->interpreter().runtime().load_module(
      "GridActions", "Function SetName(e)\n  e.Name = \"Acted\"\n  SetName = 1\nEnd Function\n");
  for (const Case& c : cases) {
    const std::size_t undo_before = thread->store_state->undo_count();
    f.SetActionOnNewElement(c.mode == 0 ? c.action : "");
    f.SetActionOnF4(c.mode == 1 ? c.action : "");
    kernel::qItem* focused = f.doc_port().item_at(1);
    (void)f.AddElement(c.mode, 1);
    EXPECT_EQ(resources->GetItemsNo(), c.rows_after) << c.action << " " << f.last_error();
    EXPECT_EQ(focused->get_property_str("Name"), c.renamed) << c.action;
    const bool changed = c.rows_after != 5 || std::string(c.renamed) != "Base crew";
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + (changed ? 1 : 0)) << c.action;
    if (changed) thread->undo();
    f.ReloadRows();
  }
}

TEST_F(Entity_factory, DeleteRemovesTheRowsItemAsOneUndoStepAndAReadOnlyGridDeletesNothing) {
  CEntityItemFactory& f = open("ResourceGrid");
  kernel::qCollection* resources = road->get_collection("Resources");
  kernel::qItem* excavator = store->GetQItem("R_Excavator");
  const std::size_t undo_before = thread->store_state->undo_count();
  EXPECT_TRUE(f.DeleteElement(2)) << f.last_error();
  EXPECT_TRUE(excavator->is_deleted());
  EXPECT_EQ(f.GetRowNumber(), 4);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  thread->undo();
  f.ReloadRows();
  EXPECT_EQ(resources->GetItemsNo(), 5);
  EXPECT_EQ(f.doc_port().item_at(2)->get_property_str("Name"), "Excavator");

  // the delete action runs instead, on the row's item
  evaluator->interpreter().runtime().load_module(
      "GridDeletes", "Function MarkGone(e)\n  e.Name = \"Gone\"\n  MarkGone = 1\nEnd Function\n");
  f.SetActionOnDeleteElement("MarkGone(self)");
  EXPECT_TRUE(f.DeleteElement(0));
  EXPECT_EQ(resources->GetItemsNo(), 5);
  EXPECT_EQ(f.doc_port().item_at(0)->get_property_str("Name"), "Gone");
  thread->undo();

  // read-only: neither the action nor the default deletion runs
  f.SetReadOnly(true);
  EXPECT_FALSE(f.DeleteElement(0));
  EXPECT_EQ(f.doc_port().item_at(0)->get_property_str("Name"), "General crew");
  f.SetActionOnDeleteElement("");
  EXPECT_FALSE(f.DeleteElement(1));
  EXPECT_EQ(resources->GetItemsNo(), 5);
  // no row: nothing
  f.SetReadOnly(false);
  EXPECT_FALSE(f.DeleteElement(17));

  // a disabled grid is read-only whatever its own flag, and editable again
  // only when both let it: it adds, deletes and pastes nothing meanwhile
  struct Case {
    bool own, disabled, read_only;
  };
  for (const Case c : {Case{false, true, true}, Case{true, true, true}, Case{true, false, true},
                       Case{false, false, false}}) {
    f.SetReadOnly(c.own);
    f.SetDisabled(c.disabled);
    EXPECT_EQ(f.IsReadOnly(), c.read_only) << c.own << c.disabled;
    EXPECT_EQ(f.CanCreateElement(), !c.read_only) << c.own << c.disabled;
  }
  f.SetReadOnly(false);
  f.SetDisabled(true);
  EXPECT_EQ(f.AddElement(0, 0), -1);
  EXPECT_FALSE(f.DeleteElement(0));
  EXPECT_EQ(f.PasteText("Name\nPasted\n", 0), -1);
  EXPECT_EQ(resources->GetItemsNo(), 5);
  f.SetDisabled(false);
  EXPECT_TRUE(f.DeleteElement(0));
  EXPECT_EQ(resources->GetItemsNo(), 4);
  thread->undo();
  EXPECT_EQ(resources->GetItemsNo(), 5);
}

// In a tree grid F3 on a child row adds a sibling after it, into its parent's
// children, and the branch stays open to show it; on a top row the new
// element goes into the listed collection. Each add is one undo step.
TEST_F(Entity_factory, AddingOnATreesChildRowAddsASiblingAmongItsParentsChildren) {
  CEntityItemFactory& f = open("ActivityGrid", "self.Activities", "self.Costs");
  kernel::qItem* a11 = store->GetQItem("A11");
  ASSERT_EQ(f.doc_port().item_at(0), a11);
  kernel::qCollection* activities = road->get_collection("Activities");
  kernel::qCollection* costs = a11->get_collection("Costs");
  const int activity_count = activities->GetItemsNo();
  const int cost_count = costs->GetItemsNo();
  ASSERT_TRUE(f.ExpandNode(0));
  ASSERT_EQ(f.doc_port().item_at(1), store->GetQItem("A11_C"));
  EXPECT_EQ(f.element_collection_at(1), costs);
  EXPECT_EQ(f.element_collection_at(0), activities);

  const std::size_t undo_before = thread->store_state->undo_count();
  const int row = f.AddElement(0, 1);
  ASSERT_EQ(row, 2) << f.last_error();
  EXPECT_EQ(costs->GetItemsNo(), cost_count + 1);
  EXPECT_EQ(activities->GetItemsNo(), activity_count) << "no activity added";
  ASSERT_NE(f.doc_port().row(row), nullptr);
  EXPECT_EQ(f.doc_port().row(row)->depth, 1) << "shown in the open branch";
  EXPECT_EQ(f.doc_port().item_at(row)->GetType().GetName(), "Cost");
  EXPECT_EQ(f.doc_port().parent_of(row), 0);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  thread->undo();
  EXPECT_EQ(costs->GetItemsNo(), cost_count);

  // a top row: a new activity after the focused one's, which closes so
  // that the new row shows right below it
  ASSERT_EQ(f.doc_port().row(0)->state, node_state::expanded);
  const int top = f.AddElement(0, 0);
  ASSERT_EQ(top, 1) << f.last_error();
  EXPECT_EQ(f.doc_port().row(0)->state, node_state::collapsed);
  EXPECT_EQ(activities->GetItemsNo(), activity_count + 1);
  EXPECT_EQ(activities->GetItemPos(*f.doc_port().item_at(top)), 1);
  thread->undo();
  controller.on_idle();
  // refused, the row opens again
  f.SetActionOnNewElement("0");
  ASSERT_TRUE(f.ExpandNode(0));
  EXPECT_EQ(f.AddElement(0, 0), -1);
  EXPECT_EQ(f.doc_port().row(0)->state, node_state::expanded) << "nothing added: the branch stays open";
  f.SetActionOnNewElement("");
  // F4 opens the row for the children its action adds, and closes it again when it adds none
  ASSERT_TRUE(f.CollapseNode(0));
  f.SetActionOnF4("Element.Costs.AddNew()");
  const int costs_before = costs->GetItemsNo();
  (void)f.AddElement(1, 0);
  EXPECT_EQ(costs->GetItemsNo(), costs_before + 1) << f.last_error();
  EXPECT_EQ(f.doc_port().row(0)->state, node_state::expanded) << "the new child shows";
  thread->undo();
  controller.on_idle();
  ASSERT_TRUE(f.CollapseNode(0));
  f.SetActionOnF4("0");
  (void)f.AddElement(1, 0);
  EXPECT_EQ(f.doc_port().row(0)->state, node_state::collapsed);
  f.SetActionOnF4("");
  ASSERT_TRUE(f.ExpandNode(0));

  // a child row is deleted from its parent's children
  ASSERT_EQ(f.doc_port().item_at(1), store->GetQItem("A11_C"));
  EXPECT_TRUE(f.DeleteElement(1)) << f.last_error();
  EXPECT_EQ(costs->GetItemsNo(), cost_count - 1);
  EXPECT_EQ(activities->GetItemsNo(), activity_count);
  thread->undo();
  EXPECT_EQ(costs->GetItemsNo(), cost_count);

  // read-only: nothing, in the branch or at the top
  EXPECT_TRUE(f.CanCreateElement(1));
  f.SetReadOnly(true);
  EXPECT_FALSE(f.CanCreateElement(1));
  EXPECT_EQ(f.AddElement(0, 1), -1);
  EXPECT_EQ(costs->GetItemsNo(), cost_count);
}

// A tree cell's menu: the grid's entries, then the clipboard entries the
// grid's menu lacks (over a listed collection only "Delete"; over a computed
// list all four), each enabled as the row allows. Store items pasted on a
// child row go among its siblings, not into the listed collection.
TEST_F(Entity_factory, ATreeCellsMenuAddsTheRowsClipboardEntriesAndAChildRowPastesAmongItsSiblings) {
  const auto entries = [&](int row) {
    grid.SetFocusCell(0, row);
    std::vector<vqgrd::Grid_menu_entry> menu;
    EXPECT_TRUE(cell(0, row).BuildContextMenu(menu, grid.HitTest({40, grid.cell_rect(0, row).top + 4}), true));
    std::vector<std::pair<std::string, bool>> out;
    for (const vqgrd::Grid_menu_entry& e : menu)
      if (e.id == tree_cell_menu::cut || e.id == tree_cell_menu::copy || e.id == tree_cell_menu::paste ||
          e.id == tree_cell_menu::delete_item)
        out.emplace_back(e.text, e.enabled);
    return out;
  };
  using Shown = std::vector<std::pair<std::string, bool>>;
  {
    CEntityItemFactory& f = open("ActivityGrid", "Array(self.Activities(1), self.Activities(2))", "self.Costs");
    ASSERT_TRUE(f.ExpandNode(0));
    ASSERT_EQ(f.doc_port().item_at(1), store->GetQItem("A11_C"));
    kernel::clipboard_medium().set_data({});
    EXPECT_EQ(entries(1), (Shown{{"Cut\tCtrl+X", true}, {"Copy\tCtrl+C", true}, {"Paste\tCtrl+V", false},
                                 {"Delete\tDel", true}}));
    ASSERT_TRUE(f.CopyRows({1})) << f.last_error();
    EXPECT_TRUE(entries(1)[2].second) << "a cost can go among the costs";
    EXPECT_FALSE(entries(0)[2].second) << "nothing goes into a computed list";
    f.SetReadOnly(true);
    EXPECT_EQ(entries(1), (Shown{{"Cut\tCtrl+X", false}, {"Copy\tCtrl+C", true}, {"Paste\tCtrl+V", false},
                                 {"Delete\tDel", false}}));
  }
  CEntityItemFactory& f = open("ActivityGrid", "self.Activities", "self.Costs");
  ASSERT_TRUE(f.ExpandNode(0));
  kernel::qItem* cost = store->GetQItem("A11_C");
  ASSERT_EQ(f.doc_port().item_at(1), cost);
  // the grid's "&Copy", "C&ut" and "&Paste" stand; "Delete" is added once
  kernel::clipboard_medium().set_data({});
  const Shown shown = entries(1);
  ASSERT_EQ(shown, (Shown{{"&Copy", true}, {"C&ut", true}, {"&Paste", false}, {"Delete\tDel", true}}));

  kernel::qCollection* costs = store->GetQItem("A11")->get_collection("Costs");
  kernel::qCollection* activities = road->get_collection("Activities");
  const int cost_count = costs->GetItemsNo(), activity_count = activities->GetItemsNo();
  ASSERT_TRUE(f.CopyRows({1})) << f.last_error();
  EXPECT_TRUE(f.CanPasteRows(1));
  const int pasted = f.PasteRows(1);
  ASSERT_GE(pasted, 0) << f.last_error();
  EXPECT_EQ(costs->GetItemsNo(), cost_count + 1);
  EXPECT_EQ(activities->GetItemsNo(), activity_count);
  EXPECT_EQ(f.doc_port().parent_of(pasted), 0);
  EXPECT_EQ(f.doc_port().item_at(pasted)->GetType().GetName(), "Cost");
  thread->undo();
  EXPECT_EQ(costs->GetItemsNo(), cost_count);
  kernel::clipboard_medium().set_data({});
}

// The icons a tree draws: the item type's icon number for a row of "self",
// in the icon's place before the text, followed when the number changes; a
// row whose type gives none draws none and, with the no-room flag, its text
// takes the icon's place.
class Icon_canvas final : public vqgrd::iGrid_canvas {
public:
  void fill(const Vu_rect&, std::uint32_t) override {}
  void frame(const Vu_rect&, std::uint32_t) override {}
  void line(Vu_point, Vu_point, std::uint32_t) override {}
  void text(const Vu_rect& r, std::string_view, std::uint32_t, int) override { text_left = r.left; }
  void icon(const Vu_rect& r, std::int64_t id) override { icons.emplace_back(r, id); }
  std::vector<std::pair<Vu_rect, std::int64_t>> icons;
  int text_left = -1;
};

TEST_F(Entity_factory, ATreeCellDrawsItsItemsIconBeforeItsTextAndFollowsItsNumber) {
  CEntityItemFactory& f = open("ActivityGrid", "self.Activities", "self.Costs");
  kernel::qItem* a11 = store->GetQItem("A11");
  ASSERT_EQ(f.doc_port().item_at(0), a11);
  const Vu_rect r{0, 0, 200, 18};
  const auto draw = [&](int row) {
    Icon_canvas canvas;
    dynamic_cast<CEntityTreeGridItem&>(cell(0, row)).Draw(canvas, r, false);
    return canvas;
  };
  auto& tree = dynamic_cast<CEntityTreeGridItem&>(cell(0, 0));
  ASSERT_TRUE(tree.icon_id().has_value()) << "the activity type's icon expression";
  const std::int64_t kind = *tree.icon_id();
  Icon_canvas first = draw(0);
  ASSERT_EQ(first.icons.size(), 1U);
  EXPECT_EQ(first.icons[0].second, kind);
  const Vu_rect icon = tree.icon_rect(r);
  EXPECT_EQ(first.icons[0].first.left, icon.left);
  EXPECT_EQ(icon.width(), CEntityTreeGridItem::icon_size);
  EXPECT_GE(icon.left, tree.box_rect(r).right) << "after the box";
  EXPECT_GE(first.text_left, icon.right) << "the text after the icon";

  int repaints = 0;
  grid.on_invalidate = [&](const Vu_rect&) { ++repaints; };
  {
    kernel::Store_write_scope scope(*thread);
    store->set_property(*a11, "Kind", kernel::Property_value(static_cast<std::int32_t>(kind == 2 ? 1 : 2)));
  }
  thread->commit_transaction(true, false);
  controller.on_idle();
  EXPECT_GT(repaints, 0);
  Icon_canvas changed = draw(0);
  ASSERT_EQ(changed.icons.size(), 1U);
  EXPECT_EQ(changed.icons[0].second, kind == 2 ? 1 : 2);

  // a cost has no icon: its room stays unless the no-room flag is set
  ASSERT_TRUE(f.ExpandNode(0));
  auto& cost = dynamic_cast<CEntityTreeGridItem&>(cell(0, 1));
  EXPECT_FALSE(cost.icon_id().has_value());
  Icon_canvas plain = draw(1);
  EXPECT_TRUE(plain.icons.empty());
  const int with_room = plain.text_left;
  cost.SetFlags(tree_flag::no_icon_room, true);
  EXPECT_EQ(draw(1).text_left, with_room - CEntityTreeGridItem::icon_size);
  cost.SetFlags(tree_flag::icon, false);
  EXPECT_EQ(cost.icon_rect(r).width(), 0);
}

// The item type's overlay icon over a tree cell's icon: 10 pixels square in
// its lower right corner, followed as the item changes; none with the
// overlay flag off, and none for a type that gives none.
TEST_F(Entity_factory, ATreeCellDrawsItsTypesOverlayIconInTheIconsCorner) {
  kernel::qType* activity = store->resources().find_type("Activity");
  ASSERT_NE(activity, nullptr);
  const std::string kept = activity->GetOverlayIconExpression();
  activity->SetOverlayIconExpression("self.Kind + 20");
  CEntityItemFactory& f = open("ActivityGrid", "self.Activities", "self.Costs");
  kernel::qItem* a11 = store->GetQItem("A11");
  ASSERT_EQ(f.doc_port().item_at(0), a11);
  const Vu_rect r{0, 0, 200, 18};
  const auto tree = [&](int row) -> CEntityTreeGridItem& { return dynamic_cast<CEntityTreeGridItem&>(cell(0, row)); };
  const auto drawn = [&](int row) {
    Icon_canvas canvas;
    tree(row).Draw(canvas, r, false);
    return canvas.icons;
  };
  ASSERT_TRUE(tree(0).icon_id().has_value());
  const std::int64_t kind = *tree(0).icon_id();
  EXPECT_EQ(tree(0).overlay_icon_id(), kind + 20);
  auto icons = drawn(0);
  ASSERT_EQ(icons.size(), 2U);
  const Vu_rect icon = icons[0].first;
  EXPECT_EQ(icons[1].second, kind + 20);
  EXPECT_EQ(icons[1].first.left, icon.right - 10);
  EXPECT_EQ(icons[1].first.top, icon.bottom - 10);
  EXPECT_EQ(icons[1].first.right, icon.right);
  EXPECT_EQ(icons[1].first.bottom, icon.bottom);

  const std::int32_t other = kind == 2 ? 1 : 2;
  {
    kernel::Store_write_scope scope(*thread);
    store->set_property(*a11, "Kind", kernel::Property_value(other));
  }
  thread->commit_transaction(true, false);
  controller.on_idle();
  icons = drawn(0);
  ASSERT_EQ(icons.size(), 2U);
  EXPECT_EQ(icons[1].second, other + 20);

  tree(0).SetFlags(tree_flag::overlay, false);
  EXPECT_EQ(tree(0).overlay_icon_id(), 0);
  EXPECT_EQ(drawn(0).size(), 1U);
  // a cost's type gives no overlay
  ASSERT_TRUE(f.ExpandNode(0));
  EXPECT_EQ(tree(1).overlay_icon_id(), 0);
  activity->SetOverlayIconExpression(kept);
}

// A list cell of a column whose icons show draws its icon (the column's icon
// expression, else its value) before its text and, with the overlay shown,
// the row item type's overlay at the icon's lower right; a cell that draws
// its value as a figure has no icons. The icons follow their data.
TEST_F(Entity_factory, AListCellDrawsItsIconAndTheTypesOverlayBeforeItsText) {
  kernel::qType* activity = store->resources().find_type("Activity");
  ASSERT_NE(activity, nullptr);
  const std::string kept = activity->GetOverlayIconExpression();
  activity->SetOverlayIconExpression("self.Kind + 20");
  CEntityItemFactory& f = open("ActivityGrid", "self.Activities", "self.Costs");
  kernel::qItem* a11 = store->GetQItem("A11");
  ASSERT_EQ(f.doc_port().item_at(0), a11);
  const std::int64_t kind = a11->get_property_i32("Kind");
  const Vu_rect r{0, 0, 200, 18};
  struct Case {
    const char* what;
    const char* expression;
    const char* icon_expression;
    bool shown, overlay;
    std::vector<std::pair<int, std::int64_t>> drawn;  // left, number
    int text_left;
  };
  const std::vector<Case> cases = {
      {"the icon expression's icon and the overlay", "self.Name", "self.Kind", true, true,
       {{0, kind}, {6, kind + 20}}, 19},
      {"no overlay", "self.Name", "self.Kind", true, false, {{0, kind}}, 19},
      {"the value as the icon", "self.Kind", "", true, true, {{0, kind}, {6, kind + 20}}, 19},
      {"a pattern's icons, then the overlay", "self.Name", "\"4;9:0@8,8\"", true, true,
       {{0, 4}, {8, 9}, {6, kind + 20}}, 19},
      {"icons not shown", "self.Name", "self.Kind", false, true, {}, 3},
      {"a colour shows no icons", "COL| self.Kind", "self.Kind", true, true, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEntityFactoryColumn column("Shown", column_type::string, 0, c.shown ? entity_column_flag::icons_shown : 0,
                                c.expression, "", "", 0);
    column.IconExpression = c.icon_expression;
    CEntityListGridItem list(column, a11, false, controller, false);
    EXPECT_TRUE(list.overlay_shown() == c.shown) << "the overlay shows with the icons";
    list.SetOverlayShown(c.overlay);
    Icon_canvas canvas;
    list.Draw(canvas, r, false);
    std::vector<std::pair<int, std::int64_t>> drawn;
    for (const auto& [where, id] : canvas.icons) drawn.emplace_back(where.left, id);
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(canvas.text_left, c.text_left);
    if (!canvas.icons.empty()) {
      EXPECT_EQ(canvas.icons.front().first, (Vu_rect{0, 0, 16, 16})) << "at the top left";
    }
    if (c.overlay && !canvas.icons.empty()) {
      const Vu_rect icon = canvas.icons.front().first;
      EXPECT_EQ(canvas.icons.back().first, (Vu_rect{icon.right - 10, icon.bottom - 10, icon.right, icon.bottom}));
    }
  }

  // centred in a taller row: half the height less half the icon, and one
  {
    CEntityFactoryColumn column("Shown", column_type::string, 0, entity_column_flag::icons_shown, "self.Name", "",
                                "", 0);
    column.IconExpression = "self.Kind";
    CEntityListGridItem list(column, a11, false, controller, false);
    list.SetOverlayShown(false);
    for (const auto& [centred, top] : {std::pair{false, 10}, std::pair{true, 10 + 20 - 8 + 1}}) {
      list.SetVerticalCenter(centred);
      Icon_canvas canvas;
      list.Draw(canvas, {0, 10, 200, 50}, false);
      ASSERT_EQ(canvas.icons.size(), 1U) << centred;
      EXPECT_EQ(canvas.icons[0].first.top, top) << centred;
    }
  }

  // a change of the row's item reaches both icons
  CEntityFactoryColumn column("Shown", column_type::string, 0, entity_column_flag::icons_shown, "self.Name", "", "", 0);
  column.IconExpression = "self.Kind";
  CEntityListGridItem list(column, a11, false, controller, false);
  (void)list.icon_pattern();
  (void)list.GetOverlayIconId();
  const std::int32_t other = kind == 2 ? 1 : 2;
  {
    kernel::Store_write_scope scope(*thread);
    store->set_property(*a11, "Kind", kernel::Property_value(other));
  }
  thread->commit_transaction(true, false);
  controller.on_idle();
  ASSERT_TRUE(list.icon_pattern().has_value());
  EXPECT_EQ(list.icon_pattern()->icon_id, other);
  EXPECT_EQ(list.GetOverlayIconId(), other + 20);
  activity->SetOverlayIconExpression(kept);
}

// A tree cell's icon in the row's size class, and an icon pattern: the main
// icon in the pattern's class with the icons over it at their places; an
// icon value that is no pattern gives way to the item's own icon.
TEST_F(Entity_factory, ATreeCellsIconTakesItsSizeClassAndItsPattern) {
  CEntityItemFactory& f = open("ActivityGrid", "self.Activities", "self.Costs");
  kernel::qItem* a11 = store->GetQItem("A11");
  ASSERT_EQ(f.doc_port().item_at(0), a11);
  const Vu_rect r{0, 0, 300, 40};
  auto& tree = dynamic_cast<CEntityTreeGridItem&>(cell(0, 0));
  const int text_left = tree.layout().text_left;
  tree.SetIconSizeClass(2);
  EXPECT_EQ(tree.icon_rect(r).width(), 32);
  EXPECT_EQ(tree.layout().text_left, text_left + 16) << "the text makes room";
  tree.SetIconSizeClass(0);

  const CEntityFactoryColumn* column = f.columns().at(0);
  ASSERT_NE(column, nullptr);
  struct Case {
    const char* icon_expression;
    std::vector<std::pair<int, std::int64_t>> drawn;  // side, number
  };
  const std::int64_t own = *tree.icon_id();
  const Case cases[] = {
      {"\"4;9:0@8,8\"", {{32, 4}, {16, 9}}},
      {"\"4:1\"", {{24, 4}}},
      {"\"no pattern\"", {{32, own}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon_expression);
    CEntityFactoryColumn patterned = *column;
    patterned.IconExpression = c.icon_expression;
    CEntityTreeGridItem t(patterned, a11, false, controller, f, f.doc_port().view_info(0), 0);
    t.SetIconSizeClass(2);
    Icon_canvas canvas;
    t.Draw(canvas, r, false);
    std::vector<std::pair<int, std::int64_t>> drawn;
    for (const auto& [where, id] : canvas.icons) drawn.emplace_back(where.width(), id);
    EXPECT_EQ(drawn, c.drawn);
    if (canvas.icons.size() == 2) {
      EXPECT_EQ(canvas.icons[1].first.left, canvas.icons[0].first.left + 8);
      EXPECT_EQ(canvas.icons[1].first.top, canvas.icons[0].first.top + 8);
    }
  }
}

// A tree row takes the row's text colour and margin, each evaluated on its
// item: the text is drawn in the colour, and box, icon and text move right by
// the margin.
class Ink_canvas final : public vqgrd::iGrid_canvas {
public:
  void fill(const Vu_rect&, std::uint32_t colour) override {
    if (!filled) filled = colour;
  }
  void frame(const Vu_rect&, std::uint32_t) override {}
  void line(Vu_point, Vu_point, std::uint32_t) override {}
  void text(const Vu_rect& r, std::string_view, std::uint32_t colour, int) override {
    ink = colour;
    text_left = r.left;
  }
  std::optional<std::uint32_t> filled;
  std::uint32_t ink = 0;
  int text_left = -1;
};

TEST_F(Entity_factory, ATreeRowTakesItsTextColourAndMarginFromItsItem) {
  CEntityItemFactory& f = open("ActivityGrid", "self.Activities", "self.Costs");
  const Vu_rect r{0, 0, 300, 18};
  const auto draw = [&] {
    Ink_canvas canvas;
    cell(0, 0).Draw(canvas, r, false);
    return canvas;
  };
  const Ink_canvas plain = draw();
  const Vu_rect box = dynamic_cast<CEntityTreeGridItem&>(cell(0, 0)).box_rect(r);
  f.SetTextColorExpression("13107200");  // blue, as Basic writes colours
  f.SetBkgColorExpression("64250");       // yellow
  f.SetLeftMarginExpression("self.Duration * 10");
  grid.RefreshContents();
  const long margin = static_cast<long>(f.doc_port().item_at(0)->get_property_num("Duration") * 10);
  ASSERT_GT(margin, 0);
  const Ink_canvas coloured = draw();
  EXPECT_EQ(coloured.ink, 0x0000C8U) << "blue, as the canvas takes it";
  EXPECT_EQ(coloured.filled, std::optional<std::uint32_t>(0xFAFA00U));
  EXPECT_EQ(coloured.text_left, plain.text_left + margin);
  auto& tree = dynamic_cast<CEntityTreeGridItem&>(cell(0, 0));
  EXPECT_EQ(tree.indent(), margin);
  EXPECT_EQ(tree.box_rect(r).left, box.left + margin);
  // a click on the moved box opens the row
  const Vu_rect moved = tree.box_rect(r);
  EXPECT_TRUE(tree.OnClick({moved.left + 4, moved.top + 4}, r));
  EXPECT_EQ(f.doc_port().row(0)->state, node_state::expanded);
}

// "&New element" adds a child to the focused row's item and opens the row to
// it (one undo step); "Expand" and "Collapse" open and close the focused row,
// each offered only where it does something.
TEST_F(Entity_factory, ATreeCellsMenuAddsAChildAndOpensOrClosesTheFocusedRow) {
  CEntityItemFactory& f = open("ActivityGrid", "self.Activities", "self.Costs");
  const auto entries = [&](int row) {
    grid.SetFocusCell(0, row);
    std::vector<vqgrd::Grid_menu_entry> menu;
    EXPECT_TRUE(cell(0, row).BuildContextMenu(menu, grid.HitTest({40, grid.cell_rect(0, row).top + 4}), true));
    std::vector<std::pair<int, bool>> out;
    for (const vqgrd::Grid_menu_entry& e : menu)
      if (e.id == tree_cell_menu::new_element || e.id == tree_cell_menu::expand || e.id == tree_cell_menu::collapse)
        out.emplace_back(e.id, e.enabled);
    return out;
  };
  using Shown = std::vector<std::pair<int, bool>>;
  using namespace tree_cell_menu;
  kernel::qItem* a11 = store->GetQItem("A11");
  EXPECT_EQ(entries(0), (Shown{{new_element, true}, {expand, true}, {collapse, false}}));
  grid.SetFocusCell(0, 0);
  EXPECT_EQ(f.OnCommand(expand, 0), 1);
  EXPECT_EQ(f.doc_port().row(0)->state, node_state::expanded);
  EXPECT_EQ(entries(0), (Shown{{new_element, true}, {expand, false}, {collapse, true}}));
  EXPECT_EQ(entries(1), (Shown{{new_element, false}, {expand, false}, {collapse, false}}))
      << "a cost has no children's collection";
  grid.SetFocusCell(0, 0);
  EXPECT_EQ(f.OnCommand(collapse, 0), 1);
  EXPECT_EQ(f.doc_port().row(0)->state, node_state::collapsed);

  // a child of a closed row: the row opens and the new row is its last child
  kernel::qCollection* costs = a11->get_collection("Costs");
  const int cost_count = costs->GetItemsNo();
  const int made = f.AddChildElement(0);
  ASSERT_GE(made, 0) << f.last_error();
  EXPECT_EQ(costs->GetItemsNo(), cost_count + 1);
  EXPECT_EQ(f.doc_port().item_at(made), costs->GetItemAtPos(cost_count));
  EXPECT_EQ(f.doc_port().parent_of(made), 0);
  EXPECT_EQ(f.doc_port().row(0)->state, node_state::expanded);
  thread->undo();
  EXPECT_EQ(costs->GetItemsNo(), cost_count);

  // a milestone without costs is a leaf and still takes a child
  const int milestone = f.doc_port().position_of(*store->GetQItem("M_Open"));
  ASSERT_GE(milestone, 0);
  grid.EnsureVisible(milestone);
  EXPECT_EQ(entries(milestone), (Shown{{new_element, true}, {expand, false}, {collapse, false}}));
  f.SetReadOnly(true);
  EXPECT_EQ(entries(0)[0], (std::pair<int, bool>{new_element, false}));
  EXPECT_EQ(f.AddChildElement(0), -1);
  EXPECT_EQ(costs->GetItemsNo(), cost_count);
}

TEST_F(Entity_factory, AGridOverAComputedListAddsNothing) {
  CEntityItemFactory& f = open("ResourceGrid", "Array(self.Resources(1), self.Resources(2))");
  ASSERT_EQ(f.GetRowNumber(), 2);
  EXPECT_EQ(f.source_collection(), nullptr);
  EXPECT_FALSE(f.CanCreateElement());
  EXPECT_EQ(f.AddElement(0, 0), -1);
  EXPECT_FALSE(f.last_error().empty());
  EXPECT_EQ(road->get_collection("Resources")->GetItemsNo(), 5);
}

TEST_F(Entity_factory, TheFilterAndTheUserOrderChooseAndOrderTheRows) {
  CEntityItemFactory& f = open("ResourceGrid");
  EXPECT_TRUE(f.SetFilter("self.Rate > 60"));
  EXPECT_EQ(names_of_rows(f), (std::vector<std::string>{"Excavator", "Asphalt paver", "Inspector"}));
  EXPECT_TRUE(f.SetUserOrder(false, {"Rate"}));
  EXPECT_EQ(names_of_rows(f), (std::vector<std::string>{"Asphalt paver", "Excavator", "Inspector"}));
  EXPECT_TRUE(f.SetUserOrder(true, {"Name"}));
  EXPECT_EQ(names_of_rows(f), (std::vector<std::string>{"Asphalt paver", "Excavator", "Inspector"}));
  EXPECT_TRUE(f.SetFilter(""));
  EXPECT_EQ(f.GetRowNumber(), 5);
  EXPECT_EQ(names_of_rows(f).front(), "Asphalt paver");
  // an unknown column changes nothing; no keys: the listed order
  EXPECT_FALSE(f.SetUserOrder(true, {"NoSuchColumn"}));
  EXPECT_EQ(names_of_rows(f).front(), "Asphalt paver");
  EXPECT_TRUE(f.SetUserOrder(true, {}));
  EXPECT_EQ(names_of_rows(f).front(), "General crew");
  // a filter Basic cannot evaluate lists nothing and says why
  EXPECT_FALSE(f.SetFilter("self.NoSuchProperty > 1"));
  EXPECT_EQ(f.GetRowNumber(), 0);
  EXPECT_FALSE(f.last_error().empty());
  EXPECT_TRUE(f.SetFilter(""));
  EXPECT_EQ(f.GetRowNumber(), 5);
}

// What the sort and filter dialogs start from and what their find does: the
// sort in force by column names (a header's or the user's, kept across a
// column move), the columns offered, and the row a condition holds for.
TEST_F(Entity_factory, TheSortInForceIsNamedByColumnAndAConditionFindsItsRows) {
  CEntityItemFactory& f = open("ResourceGrid");
  bool ascending = false;
  EXPECT_TRUE(f.GetUserOrder(ascending).empty()) << "the listed order";
  const std::vector<Entity_sort_column> offered = f.SortColumns();
  ASSERT_EQ(static_cast<int>(offered.size()), f.GetColNumber());
  EXPECT_EQ(offered[0].name, "Name");
  EXPECT_EQ(offered[0].title, f.GetColumnTitle(0));
  // a header click is the sort in force
  f.OnHeaderClick(0);
  f.OnHeaderClick(0);
  EXPECT_EQ(f.GetUserOrder(ascending), std::vector<std::string>{"Name"});
  EXPECT_FALSE(ascending);
  // the user's sort, kept by name when its column moves
  ASSERT_TRUE(f.SetUserOrder(true, {"Rate", "Name"}));
  EXPECT_EQ(f.GetUserOrder(ascending), (std::vector<std::string>{"Rate", "Name"}));
  EXPECT_TRUE(ascending);
  const int rate = [&] {
    for (int c = 0; c < f.GetColNumber(); ++c)
      if (offered[static_cast<std::size_t>(c)].name == "Rate") return c;
    return -1;
  }();
  ASSERT_GT(rate, 0);
  f.MoveColToPosition(rate, 0);
  f.ReloadRows();
  EXPECT_EQ(names_of_rows(f), (std::vector<std::string>{"General crew", "Base crew", "Inspector", "Excavator",
                                                         "Asphalt paver"}));
  // the condition's rows, from a row on, going round; backwards from one before
  struct Case {
    int from;
    bool backwards;
    std::string found;
  };
  for (const Case& c : {Case{0, false, "Excavator"}, Case{4, false, "Asphalt paver"}, Case{0, true, "Asphalt paver"},
                        Case{2, true, "Asphalt paver"}, Case{-1, false, "Asphalt paver"}, Case{7, false, "Excavator"}}) {
    const int row = f.FindRow("self.Kind = 1", c.from, c.backwards);
    ASSERT_GE(row, 0) << c.from;
    EXPECT_EQ(f.doc_port().item_at(row)->get_property_str("Name"), c.found) << c.from << (c.backwards ? " back" : "");
  }
  EXPECT_EQ(f.FindRow("self.Kind = 7", 0, false), -1);
  EXPECT_TRUE(f.last_error().empty()) << "none holds it: no error";
  EXPECT_EQ(f.FindRow("self.NoSuchProperty = 1", 0, false), -1);
  EXPECT_FALSE(f.last_error().empty());
  EXPECT_EQ(f.FindRow("", 0, false), -1);
  EXPECT_EQ(f.GetRowNumber(), 5) << "finding lists every row still";
}

// "Find Item...": the next row whose first column or item's code holds the
// text, case ignored, going round with the row it starts from last.
TEST_F(Entity_factory, FindItemGoesToTheNextRowWhoseItemShowsTheText) {
  CEntityItemFactory& f = open("ResourceGrid");
  ASSERT_EQ(names_of_rows(f),
            (std::vector<std::string>{"General crew", "Base crew", "Excavator", "Asphalt paver", "Inspector"}));
  ASSERT_EQ(f.doc_port().item_at(0)->GetDisplayText(), "R_Crew1");
  struct Case {
    const char* text;
    int from, found;
  };
  for (const Case& c : {Case{"crew", -1, 0}, Case{"crew", 0, 1}, Case{"CREW", 1, 0}, Case{"paver", 0, 3},
                        Case{"Paver", 3, 3}, Case{"r_crew1", 2, 0}, Case{"nothing", 0, -1}, Case{"", 0, -1}})
    EXPECT_EQ(f.FindItemRow(c.text, c.from), c.found) << c.text << " from " << c.from;
}

TEST_F(Entity_factory, KeyMacrosSeeTheKeyAndHandleItByAnsweringNonZero) {
  CEntityItemFactory& f = open("ResourceGrid");
  f.SetActionOnKeyInRow("IIf(_ppKeyCode = 114 And _ppKeyModifiers = 2, 1, 0)");
  EXPECT_TRUE(f.RunKeyMacros(114, 2, 0));
  EXPECT_FALSE(f.RunKeyMacros(114, 0, 0));
  EXPECT_FALSE(f.RunKeyMacros(17, 2, 0)) << "Ctrl itself never reaches a macro";
  // without a row the row macro does not run; the grid macro runs on the grid's item
  EXPECT_FALSE(f.RunKeyMacros(114, 2, -1));
  f.SetActionOnKeyInGrid("IIf(self Is Road, _ppKeyCode, 0)");
  EXPECT_TRUE(f.RunKeyMacros(115, 0, -1));
  variant after;
  std::string error;
  ASSERT_TRUE(evaluator->evaluate({nullptr, "_ppKeyCode + _ppKeyModifiers", road}, after, error)) << error;
  EXPECT_EQ(cell_whole_number(after), 0) << "reset after the macro";
  // a macro that fails leaves the key unhandled
  f.SetActionOnKeyInRow("self.NoSuchProperty");
  f.SetActionOnKeyInGrid("");
  EXPECT_FALSE(f.RunKeyMacros(114, 2, 0));
}

TEST_F(Entity_factory, CopiedRowsPasteIntoAGridOfTheirTypeAsOneUndoStep) {
  CEntityItemFactory& f = open("ResourceGrid");
  kernel::qCollection* resources = road->get_collection("Resources");
  {
    kernel::Store_write_scope scope(*thread);
    store->set_property(*store->GetQItem("R_Crew2"), "Name", kernel::Property_value("Base\tcrew\nnight"));
  }
  thread->commit_transaction(true, false);
  const Entity_grid_rows rows = f.RowsOf({0, 1});
  ASSERT_EQ(rows.items.size(), 2u);
  const std::string text = rows.tab_text();
  EXPECT_EQ(text.substr(0, text.find('\n')), "Name\tKind\tUnit\tRate\tCalendar\tAvailable\t");
  EXPECT_NE(text.find("\nBase crew night\t"), std::string::npos) << "a value's tabs and line breaks become spaces";
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);

  ASSERT_TRUE(f.CopyRows({0, 1})) << f.last_error();
  const std::size_t undo_before = thread->store_state->undo_count();
  EXPECT_EQ(f.PasteRows(2), 3) << f.last_error();
  EXPECT_EQ(resources->GetItemsNo(), 7);
  EXPECT_EQ(names_of_rows(f)[3], "General crew");
  EXPECT_EQ(names_of_rows(f)[4], "Base\tcrew\nnight");
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  thread->undo();
  EXPECT_EQ(resources->GetItemsNo(), 5);

  // a grid of another type takes none of them, and nothing is left behind
  CEntityItemFactory accounts(nullptr);
  accounts.SetSensorController(&controller);
  accounts.SetGridTypeItem(store->GetQItem("CostAccountGrid"));
  accounts.SetDataSourceText("self.CostAccounts");
  accounts.SetRootItem(road);
  accounts.LoadState();
  ASSERT_TRUE(accounts.ReloadRows());
  const int account_rows = accounts.GetRowNumber();
  const std::size_t items_before = store->items_of_layer(0).size();
  EXPECT_EQ(accounts.PasteRows(0), -1);
  EXPECT_FALSE(accounts.last_error().empty());
  EXPECT_EQ(accounts.GetRowNumber(), account_rows);
  EXPECT_EQ(store->items_of_layer(0).size(), items_before);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);

  // the grid's flag 0x200 forbids the clipboard: the clipboard keeps what it held
  f.SetGridFlags(entity_grid_flag::no_clipboard);
  EXPECT_FALSE(f.CopyRows({3}));
  EXPECT_EQ(f.PasteRows(0), -1);
  EXPECT_EQ(resources->GetItemsNo(), 5);
  f.SetGridFlags(0);
  EXPECT_EQ(f.PasteRows(4), 5) << "still the first copy";
  EXPECT_EQ(names_of_rows(f)[5], "General crew");
}

// The element and clipboard entries are offered as the grid can do them: a
// read-only grid neither adds nor deletes, flag 0x200 greys the clipboard,
// a delete action greys Cut, Paste needs the store's items on the clipboard,
// and a computed list has no clipboard entries.
TEST_F(Entity_factory, TheContextMenusElementAndClipboardEntriesFollowWhatTheGridCanDo) {
  struct Case {
    const char* source;
    bool read_only;
    std::uint32_t flags;
    const char* delete_action;
    bool copied;  // a resource is on the clipboard
    std::vector<std::pair<int, bool>> entries;  // id and enabled, after the grid's own entries
  };
  using M = std::pair<int, bool>;
  const int add = entity_grid_menu::add_element, del = entity_grid_menu::delete_element;
  const int copy = entity_grid_menu::copy, cut = entity_grid_menu::cut, paste = entity_grid_menu::paste;
  const Case cases[] = {
      {"self.Resources", false, 0, "", true,
       {M{add, true}, M{del, true}, M{copy, true}, M{cut, true}, M{paste, true}}},
      {"self.Resources", false, 0, "", false,
       {M{add, true}, M{del, true}, M{copy, true}, M{cut, true}, M{paste, false}}},
      {"self.Resources", true, 0, "", true,
       {M{add, false}, M{del, false}, M{copy, true}, M{cut, false}, M{paste, false}}},
      {"self.Resources", false, entity_grid_flag::no_clipboard, "", true,
       {M{add, true}, M{del, true}, M{copy, false}, M{cut, false}, M{paste, false}}},
      {"self.Resources", false, 0, "0", true,
       {M{add, true}, M{del, true}, M{copy, true}, M{cut, false}, M{paste, true}}},
      {"Array(self.Resources(1))", false, 0, "", true, {M{add, false}, M{del, true}}},
  };
  for (const Case& c : cases) {
    CEntityItemFactory& f = open("ResourceGrid", c.source);
    kernel::clipboard_medium().set_data({});
    if (c.copied) {
      ASSERT_TRUE(f.CopyRows({0})) << f.last_error();
    }
    f.SetReadOnly(c.read_only);
    f.SetGridFlags(c.flags);
    f.SetActionOnDeleteElement(c.delete_action);
    std::vector<vqgrd::Grid_menu_entry> menu;
    ASSERT_TRUE(f.BuildContextMenu(menu, vqgrd::Grid_hit{}, false));
    std::vector<M> shown;
    for (const auto& e : menu)
      if (e.id >= 32000 && e.id != entity_grid_command::insert_header_row &&
          e.id != entity_grid_command::remove_header_row && e.id != entity_grid_command::new_text_column &&
          e.id != entity_grid_command::new_expression_column && e.id != entity_grid_menu::columns &&
          e.id != entity_grid_menu::sort_by && e.id != entity_grid_menu::filter_find &&
          e.id != entity_grid_menu::find_item)
        shown.emplace_back(e.id, e.enabled);
    EXPECT_EQ(shown, c.entries) << c.source << " read-only " << c.read_only << " flags " << c.flags << " copied "
                                << c.copied;
  }
  kernel::clipboard_medium().set_data({});
}

// A clipboard of another program's text (a million rows of it) pastes
// nothing: the grid says why and the store is as it was.
TEST_F(Entity_factory, AClipboardWithoutTheStoresItemsPastesNothingAndSaysWhy) {
  CEntityItemFactory& f = open("ResourceGrid");
  std::string text = "Name\tRate\t\n";
  for (int i = 0; i < 1000000; ++i) text += "Crew\t1\t\n";
  ASSERT_TRUE(kernel::clipboard_medium().set_data({{"Text", std::vector<std::uint8_t>(text.begin(), text.end())}}));
  const std::size_t items_before = store->items_of_layer(0).size();
  const std::size_t undo_before = thread->store_state->undo_count();
  EXPECT_EQ(f.PasteRows(0), -1);
  EXPECT_EQ(f.last_error(), "The clipboard holds no items");
  EXPECT_EQ(store->items_of_layer(0).size(), items_before);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);
  EXPECT_EQ(f.GetRowNumber(), 5);
}

// Ten thousand copied rows paste as one change: one undo step takes them all back.
TEST_F(Entity_factory, TenThousandCopiedRowsPasteInOneChange) {
  {
    kernel::Store_write_scope scope(*thread);
    kernel::qCollection* resources = road->get_collection("Resources");
    for (int i = resources->GetItemsNo(); i < 10000; ++i) {
      kernel::qItem* r = resources->CreateNewElement();
      store->set_property(*r, "Name", kernel::Property_value("Crew " + std::to_string(i)));
    }
  }
  thread->commit_transaction(true, false);
  CEntityItemFactory& f = open("ResourceGrid");
  ASSERT_EQ(f.GetRowNumber(), 10000);
  std::vector<int> rows(10000);
  for (int i = 0; i < 10000; ++i) rows[static_cast<std::size_t>(i)] = i;
  ASSERT_TRUE(f.CopyRows(rows)) << f.last_error();
  const std::size_t undo_before = thread->store_state->undo_count();
  EXPECT_EQ(f.PasteRows(9999), 10000) << f.last_error();
  EXPECT_EQ(f.GetRowNumber(), 20000);
  EXPECT_EQ(f.doc_port().item_at(19999)->get_property_str("Name"), "Crew 9999");
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  thread->undo();
  controller.on_idle();
  EXPECT_EQ(f.GetRowNumber(), 10000);
}

namespace {

kernel::UOKernel* g_grid_operations = nullptr;
kernel::UOKernel* grid_operations_of(kernel::qStore& store) {
  return g_grid_operations && &g_grid_operations->store() == &store ? g_grid_operations : nullptr;
}

// A data row's menu ends with the operations the sample defines for its item
// (a sub-menu between -1 and -2), numbered as the menus' session numbers
// them; the title row's menu has none, and neither has a grid whose store
// offers none.
TEST_F(Entity_factory, ADataRowsMenuEndsWithItsItemsOperations) {
  kernel::UOKernel operations(*store, evaluator->interpreter());
  g_grid_operations = &operations;
  kernel::set_user_operations_finder(&grid_operations_of);
  CEntityItemFactory& f = open(nullptr, "self.Activities");
  ASSERT_GT(f.GetRowNumber(), 0);
  const auto texts = [](const std::vector<vqgrd::Grid_menu_entry>& menu) {
    std::vector<std::string> out;
    for (const auto& e : menu) out.push_back(e.id == 0 ? "-" : e.id == -1 ? ">" + e.text : e.id == -2 ? "<" : e.text);
    return out;
  };
  std::vector<vqgrd::Grid_menu_entry> own;
  ASSERT_TRUE(f.BuildContextMenu(own, grid.HitTest({10, 5}), true));
  const Vu_rect data = grid.cell_rect(0, 0);
  std::vector<vqgrd::Grid_menu_entry> menu;
  ASSERT_TRUE(f.BuildContextMenu(menu, grid.HitTest({data.left + 4, data.top + 4}), true));
  ASSERT_GT(menu.size(), own.size());
  const std::vector<std::string> ops = texts({menu.begin() + static_cast<std::ptrdiff_t>(own.size()), menu.end()});
  EXPECT_EQ(ops, (std::vector<std::string>{"-", "Mark as complete", "Shift one day later", ">Colour", "Red", "Green",
                                           "No colour", "<", "-", "Lengthen section by 100 m"}));
  EXPECT_TRUE(kernel::context_menu_operations().owns(menu[own.size() + 1].id));
  EXPECT_EQ(texts(own), texts({menu.begin(), menu.begin() + static_cast<std::ptrdiff_t>(own.size())}));
  // the chosen command runs on the row's item
  kernel::qItem* first = f.doc_port().item_at(0);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(kernel::context_menu_operations().run(menu[own.size() + 1].id, thread).ok);
  EXPECT_EQ(first->get_property_num("PercentComplete"), 100.0);
  kernel::set_user_operations_finder(nullptr);
  g_grid_operations = nullptr;
  std::vector<vqgrd::Grid_menu_entry> without;
  ASSERT_TRUE(f.BuildContextMenu(without, grid.HitTest({data.left + 4, data.top + 4}), true));
  EXPECT_EQ(texts(without), texts(own));
}

}  // namespace

namespace {

// Rows written as letters: A, B, C the first resources of the road, '-' a row
// without an item; each row 18 high from y 0 unless a case says otherwise.
struct Sync_case {
  const char* name;
  std::string before, after;
  bool full;
  std::vector<int> after_heights;  // empty: every row 18 high
  // each record: its event, old index, new index and row letter
  std::vector<std::tuple<long, long, long, char>> expected;
};

}  // namespace

TEST_F(Entity_factory, TheRowSnapshotReportsEveryRowThatCameWentOrMoved) {
  kernel::qCollection* resources = road->get_collection("Resources");
  auto rows_of = [&](const std::string& letters, const std::vector<int>& heights) {
    std::vector<Sync_grid_row> rows;
    long y = 0;
    for (std::size_t i = 0; i < letters.size(); ++i) {
      Sync_grid_row& r = rows.emplace_back();
      r.height = heights.empty() ? 18 : heights[i];
      r.y = y;
      y += r.height;
      if (letters[i] == '-') continue;
      r.kind = sync_row_kind::item;
      r.item = kernel::qItem_ptr(resources->GetItemAtPos(letters[i] - 'A'));
    }
    return rows;
  };
  auto letter_of = [&](const CSyncRowInfo& info) {
    for (int i = 0; i < 3; ++i)
      if (info.RowItem.get() == resources->GetItemAtPos(i)) return static_cast<char>('A' + i);
    return '-';
  };
  const std::vector<Sync_case> cases = {
      {"a row moved down, one gone, one new", "AB", "CA", false, {},
       {{4, 1, -1, 'B'}, {2, -1, 0, 'C'}, {16 + 32, 0, 1, 'A'}}},
      {"nothing moved", "AB", "AB", false, {}, {}},
      {"the same item twice: the second is new", "A", "AA", false, {}, {{2, -1, 1, 'A'}}},
      {"a taller row moves the ones below", "AB", "AB", false, {30, 18}, {{8, 0, 0, 'A'}, {32, 1, 1, 'B'}}},
      {"a full resync", "AB", "B", true, {},
       {{4, 0, -1, 'A'}, {4, 1, -1, 'B'}, {64, -1, 0, 'B'}, {2, -1, 0, 'B'}}},
      {"a row without an item by its place", "-A", "A-", false, {},
       {{4, 0, -1, '-'}, {16 + 32, 1, 0, 'A'}, {2, -1, 1, '-'}}},
      {"a row without an item moved down", "-A", "-BA", false, {30, 18, 18},
       {{2, -1, 1, 'B'}, {16 + 32, 1, 2, 'A'}, {8, 0, 0, '-'}}},
      {"a row without an item where an item was", "A", "-", false, {}, {{4, 0, -1, 'A'}, {2, -1, 0, '-'}}},
  };
  for (const Sync_case& c : cases) {
    SCOPED_TRACE(c.name);
    Row_snapshot snapshot;
    EXPECT_TRUE(snapshot.compare(rows_of(c.after, c.after_heights), c.full).empty()) << "no snapshot, no records";
    snapshot.take(rows_of(c.before, {}));
    // a second snapshot before the comparison keeps the first
    snapshot.take(rows_of(c.after, c.after_heights));
    const std::vector<CSyncRowInfo> records = snapshot.compare(rows_of(c.after, c.after_heights), c.full);
    EXPECT_FALSE(snapshot.taken());
    ASSERT_EQ(records.size(), c.expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      const auto& [event, old_index, new_index, letter] = c.expected[i];
      EXPECT_EQ(records[i].Event, event) << "record " << i;
      EXPECT_EQ(records[i].OldIndex, old_index) << "record " << i;
      EXPECT_EQ(records[i].NewIndex, new_index) << "record " << i;
      EXPECT_EQ(letter_of(records[i]), letter) << "record " << i;
    }
  }
}

TEST_F(Entity_factory, RowSyncTellsBasicOfEachMovedRowAndKeepsTheItemTheActionChose) {
  // the dialog's Basic side: keeps the values and logs each row told
  evaluator->interpreter().runtime().load_module("RowSync", R"(
Dim SyncLog
Dim SyncRowH, SyncOldIndex, SyncNewIndex, SyncEvent, SyncOwnH, SyncChosenH, SyncHeight
Sub SetSyncRowVariables(rowItem, treeRoot, newY, oldY, newIndex, oldIndex, rowInfo, newH, oldH, kind, ev, own, chosen, height)
  SyncRowH = rowItem
  SyncOldIndex = oldIndex
  SyncNewIndex = newIndex
  SyncEvent = ev
  SyncOwnH = own
  SyncChosenH = chosen
  SyncHeight = height
  If rowItem <> 0 Then
    SyncLog = SyncLog & ev & " " & HandleObject(rowItem).Name & " " & oldIndex & ">" & newIndex & ";"
  End If
End Sub
Function SyncAction()
  Set SyncAction = HandleObject(SyncOwnH)
End Function
)");
  CEntityItemFactory& f = open("ResourceGrid");
  // what was told since the last look
  std::size_t seen = 0;
  auto log = [&] {
    variant v;
    std::string error;
    EXPECT_TRUE(evaluator->evaluate({nullptr, "SyncLog & \"\"", road}, v, error)) << error;
    const std::string text = cell_text(v);
    const std::string news = text.substr(std::min(seen, text.size()));
    seen = text.size();
    return news;
  };
  // on without an action: nothing is told
  f.SetRowSyncEnabled(true);
  ASSERT_TRUE(f.SetFilter("self.Rate > 60"));
  EXPECT_EQ(log(), "");
  f.SetRowSyncAction("SyncAction()");
  ASSERT_TRUE(f.SetFilter(""));
  // the two rows the filter hid come back (2); the three it kept move down past them
  const std::string shown = log();
  EXPECT_NE(shown.find("2 General crew -1>0;"), std::string::npos) << shown;
  EXPECT_NE(shown.find(" Excavator "), std::string::npos) << shown;
  EXPECT_EQ(shown.find(" 4 "), std::string::npos) << "no row went: " << shown;
  // the action's answer is kept as the row's sync item and told with it next time
  variant chosen;
  std::string error;
  ASSERT_TRUE(f.SetFilter("self.Rate > 60"));
  ASSERT_TRUE(evaluator->evaluate({nullptr, "HandleObject(SyncChosenH) Is Road", road}, chosen, error)) << error;
  EXPECT_NE(cell_whole_number(chosen), 0) << "the record of a row carries the item its action chose";
  ASSERT_TRUE(evaluator->evaluate({nullptr, "SyncHeight", road}, chosen, error)) << error;
  EXPECT_EQ(cell_whole_number(chosen), 200) << "the grid's client height";
  // a row that went is told with 4
  const std::string filtered = log();
  EXPECT_NE(filtered.find("4 General crew 0>-1;"), std::string::npos) << filtered;
  // scrolling by a row moves every row up: each one is told its new place
  {
    kernel::Store_write_scope scope(*thread);
    kernel::qCollection* resources = road->get_collection("Resources");
    for (int i = 0; i < 20; ++i)
      store->set_property(*resources->CreateNewElement(), "Name", kernel::Property_value("Crew " + std::to_string(i)));
  }
  thread->commit_transaction(true, false);
  ASSERT_TRUE(f.SetFilter(""));
  (void)log();
  grid.ScrollBy(1);
  const std::string scrolled = log();
  EXPECT_EQ(std::count(scrolled.begin(), scrolled.end(), ';'), 25) << scrolled;
  EXPECT_NE(scrolled.find("32 General crew 0>0;"), std::string::npos) << scrolled;
}

// The location grid's definition names stored settings: their columns, in
// their order and widths, are the grid's; a width the user drags goes back
// to the stored column as one undo step and comes back on the next opening.
TEST_F(Entity_factory, StoredSettingsGiveTheColumnsAndKeepADraggedWidth) {
  CEntityItemFactory& f = open("LocationGrid", "self.Locations");
  ASSERT_NE(f.remote_control(), nullptr);
  ASSERT_TRUE(f.remote_control()->HasMirrors());
  EXPECT_TRUE(f.load_report().ok()) << f.load_report().problems.front();
  ASSERT_EQ(f.GetColNumber(), 4);
  const char* titles[] = {"Name", "Unit", "From (m)", "To (m)"};
  const int widths[] = {120, 40, 70, 70};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(f.GetColumnTitle(c), titles[c]);
    EXPECT_EQ(grid.column_width(c), widths[c]) << c;
  }
  EXPECT_EQ(f.columns().at(2)->Type, column_type::number) << "derived from self.From";
  EXPECT_EQ(cell(0, 0).GetText(), "Section 1");
  EXPECT_EQ(cell(2, 0).GetText(), "0");

  // the edges a drag takes: a title's right edge, 3 pixels either side, not the rows
  const Vu_rect first = grid.header_rect(0);
  const int mid = (first.top + first.bottom) / 2;
  for (const auto& [x, y, col] : {std::tuple{first.right, mid, 0}, std::tuple{first.right - 3, mid, 0},
                                  std::tuple{first.right + 3, mid, 0}, std::tuple{first.right - 4, mid, -1},
                                  std::tuple{first.right + 40, mid, 1}, std::tuple{first.right, grid.data_top() + 2, -1},
                                  std::tuple{first.left + 10, mid, -1}})
    EXPECT_EQ(grid.column_edge_at({x, y}), col) << x << "," << y;

  kernel::qItem* unit = store->GetQItem("LS_Unit");
  const std::size_t undo_before = thread->store_state->undo_count();
  // while the edge is dragged nothing is stored; the end of the drag stores the width
  grid.ResizeColumn(1, 55, false);
  EXPECT_EQ(unit->get_property_i32("Width"), 40);
  EXPECT_EQ(grid.column_width(1), 55);
  grid.ResizeColumn(1, 64, true);
  EXPECT_EQ(unit->get_property_i32("Width"), 64) << f.last_error();
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);

  // opened again: the stored width
  open("LocationGrid", "self.Locations");
  EXPECT_EQ(grid.column_width(1), 64);
  EXPECT_EQ(factory->GetColumnSize(1), 64);

  // "_ppNoSettings": a drag changes the screen only
  factory->SetSettingsFlags(grid_settings_flag::no_settings, true);
  grid.ResizeColumn(1, 90, true);
  EXPECT_EQ(grid.column_width(1), 90);
  EXPECT_EQ(unit->get_property_i32("Width"), 64);

  thread->undo();
  EXPECT_EQ(unit->get_property_i32("Width"), 40) << "the stored width is one undo step";
}

// Stored settings as a user or another program may leave them: an empty
// settings item, two columns on one position, a column without a position
// or an expression, a hidden column.
TEST_F(Entity_factory, StoredSettingsThatAreEmptyOrOddStillGiveAWorkingGrid) {
  const kernel::qType* settings_type = store->resources().find_type("GridSettings");
  ASSERT_NE(settings_type, nullptr);
  kernel::qItem* resources = store->GetQItem("ResourceGrid");
  kernel::qItem* settings = nullptr;
  {
    kernel::Store_write_scope scope(*thread);
    settings = store->create_item(*settings_type, "ResourceSettings");
    store->set_property(*resources, "Settings", kernel::Property_value(settings->GetId()));
  }
  thread->commit_transaction(true, false);
  // empty: the definition's columns
  CEntityItemFactory& empty = open("ResourceGrid");
  ASSERT_NE(empty.remote_control(), nullptr);
  EXPECT_FALSE(empty.remote_control()->HasMirrors());
  ASSERT_EQ(empty.GetColNumber(), 6);
  EXPECT_EQ(empty.GetColumnTitle(0), "Name");
  grid.ResizeColumn(0, 150, true);  // no stored column to keep it: the screen only
  EXPECT_EQ(grid.column_width(0), 150);

  {
    kernel::Store_write_scope scope(*thread);
    struct Def {
      const char* name;
      const char* expression;
      std::int32_t position, visible, width;
    };
    for (const Def& d : {Def{"Rate", "self.Rate", 1, 1, 60}, Def{"Unit", "self.Unit", 1, 1, 30},
                         Def{"Kind", "self.Kind", -1, 1, 50}, Def{"Name", "self.Name", 0, 1, 110},
                         Def{"Calendar", "self.Calendar", 2, 0, 80}, Def{"Blank", "", 3, 1, 40}}) {
      kernel::qItem* c = settings->get_collection("Columns")->CreateNewElement();
      store->set_property(*c, "Name", kernel::Property_value(d.name));
      store->set_property(*c, "Expression", kernel::Property_value(d.expression));
      store->set_property(*c, "Position", kernel::Property_value(d.position));
      store->set_property(*c, "Visible", kernel::Property_value(d.visible));
      store->set_property(*c, "Width", kernel::Property_value(d.width));
    }
  }
  thread->commit_transaction(true, false);
  CEntityItemFactory& f = open("ResourceGrid");
  ASSERT_TRUE(f.remote_control()->HasMirrors());
  ASSERT_EQ(f.load_report().problems.size(), 1u);  // the column without an expression
  EXPECT_NE(f.load_report().problems[0].find("Blank"), std::string::npos);
  // Kind has no position; Calendar is hidden and comes last, not shown
  ASSERT_EQ(f.columns().size(), 5);
  EXPECT_EQ(f.GetColNumber(), 4);
  const char* titles[] = {"Name", "Rate", "Unit", "Blank"};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(f.GetColumnTitle(c), titles[c]) << c;
  EXPECT_EQ(cell(1, 0).GetText(), "45");
  EXPECT_EQ(cell(3, 0).GetText(), "");
  EXPECT_FALSE(cell(3, 0).IsEditable());
  // a drag on the second of the two columns on one position reaches that one
  grid.ResizeColumn(2, 44, true);
  const kernel::qItem* unit = f.remote_control()->mirror_at(2) ? &f.remote_control()->mirror_at(2)->item() : nullptr;
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->get_property_str("Name"), "Unit");
  EXPECT_EQ(unit->get_property_i32("Width"), 44);
  ASSERT_NE(f.remote_control()->mirror_at(4), nullptr);
  EXPECT_EQ(f.remote_control()->mirror_at(4)->GetName(), "Calendar") << "the hidden column, after the shown ones";
  EXPECT_EQ(f.remote_control()->mirror_at(5), nullptr) << "the column without a position gives none";
}

// A title let go over another column moves its column there, let go outside
// the window drags it out; the location grid's stored settings keep both,
// each as one undo step, and give them back on the next opening.
TEST_F(Entity_factory, AColumnMovedOrDraggedOutIsKeptInTheStoredSettings) {
  open("LocationGrid", "self.Locations");
  ASSERT_EQ(grid.GetColNumber(), 4);
  // the settings' dialog is offered where there are settings to keep
  const auto offers_columns = [&] {
    std::vector<vqgrd::Grid_menu_entry> menu;
    vqgrd::Grid_hit on_title;
    on_title.part = vqgrd::Grid_part::header;
    on_title.col = 0;
    on_title.grid_row = 0;
    factory->BuildContextMenu(menu, on_title, true);
    return std::any_of(menu.begin(), menu.end(), [](const vqgrd::Grid_menu_entry& e) {
      return e.id == entity_grid_menu::columns && e.text == "&Columns...";
    });
  };
  EXPECT_TRUE(offers_columns());
  // where a title lands: the column under the point, the last right of them, none outside
  const Vu_rect first = grid.header_rect(0), last = grid.header_rect(3);
  for (const auto& [x, y, col] : {std::tuple{first.left + 2, 5, 0}, std::tuple{first.right, 5, 1},
                                  std::tuple{last.left + 2, 150, 3}, std::tuple{last.right + 20, 5, 3},
                                  std::tuple{-1, 5, -1}, std::tuple{10, -1, -1}, std::tuple{10, 200, -1},
                                  std::tuple{600, 5, -1}})
    EXPECT_EQ(grid.column_drop_at({x, y}), col) << x << "," << y;

  const auto titles = [&] {
    std::string out;
    for (int c = 0; c < factory->GetColNumber(); ++c) out += factory->GetColumnTitle(c) + "|";
    return out;
  };
  const auto positions = [&] {
    std::string out;
    for (const char* n : {"LS_Name", "LS_Unit", "LS_From", "LS_To"})
      out += std::to_string(store->GetQItem(n)->get_property_i32("Position")) + " ";
    return out;
  };
  ASSERT_EQ(titles(), "Name|Unit|From (m)|To (m)|");
  const std::size_t undo_before = thread->store_state->undo_count();
  grid.DropColumn(3, {first.left + 2, 5});  // To onto Name's place
  EXPECT_EQ(titles(), "To (m)|Name|Unit|From (m)|") << factory->last_error();
  EXPECT_EQ(positions(), "1 2 3 0 ");
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  EXPECT_EQ(grid.column_width(0), 70) << "the moved column keeps its width";
  grid.DropColumn(1, {grid.header_rect(3).left + 2, 5});  // Name to the end
  EXPECT_EQ(titles(), "To (m)|Unit|From (m)|Name|");
  EXPECT_EQ(positions(), "3 1 2 0 ");
  grid.DropColumn(2, {grid.header_rect(2).left + 2, 5});  // onto its own place: nothing
  EXPECT_EQ(positions(), "3 1 2 0 ");
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 2);

  // dragged out: hidden, stored so, the others stay where they are
  grid.DropColumn(1, {20, -30});
  EXPECT_EQ(titles(), "To (m)|From (m)|Name|");
  EXPECT_EQ(store->GetQItem("LS_Unit")->get_property_i32("Visible"), 0);
  EXPECT_EQ(grid.GetColNumber(), 3);
  open("LocationGrid", "self.Locations");
  EXPECT_EQ(titles(), "To (m)|From (m)|Name|") << "opened again: as the user left it";
  EXPECT_EQ(cell(2, 0).GetText(), "Section 1");
  // the last column shown stays
  grid.DropColumn(0, {20, -30});
  grid.DropColumn(0, {20, -30});
  EXPECT_EQ(titles(), "Name|");
  grid.DropColumn(0, {20, -30});
  EXPECT_EQ(titles(), "Name|");
  EXPECT_EQ(store->GetQItem("LS_Name")->get_property_i32("Visible"), 1);

  // "_ppNoSettings": on screen only
  open("LocationGrid", "self.Locations");
  factory->SetSettingsFlags(grid_settings_flag::no_settings, true);
  const std::string stored = positions();
  // "&Columns..." only reads the definition again: no settings' dialog runs
  EXPECT_EQ(factory->OnCommand(entity_grid_menu::columns, 0), 1);
  EXPECT_EQ(positions(), stored);
  const std::size_t undo_now = thread->store_state->undo_count();
  grid.DropColumn(0, {grid.header_rect(grid.GetColNumber() - 1).left + 2, 5});
  EXPECT_EQ(positions(), stored);
  EXPECT_EQ(thread->store_state->undo_count(), undo_now);

  // every step undone: the sample's order again
  while (thread->store_state->undo_count() > undo_before) thread->undo();
  EXPECT_EQ(positions(), "0 1 2 3 ");
  EXPECT_EQ(store->GetQItem("LS_Unit")->get_property_i32("Visible"), 1);
}

// Without stored settings a move and a drag out change the screen only.
TEST_F(Entity_factory, WithoutStoredSettingsAMovedColumnChangesTheScreenOnly) {
  CEntityItemFactory& f = open("ResourceGrid");
  ASSERT_EQ(f.remote_control(), nullptr);
  f.OnHeaderClick(1);  // sorted by the second column
  const std::string first = f.GetColumnTitle(0), second = f.GetColumnTitle(1);
  const int columns = f.GetColNumber();
  grid.DropColumn(0, {grid.header_rect(1).left + 2, 5});
  EXPECT_EQ(f.GetColumnTitle(0), second);
  EXPECT_EQ(f.GetColumnTitle(1), first);
  EXPECT_EQ(f.sort_column(), 0) << "the sort follows its column";
  grid.DropColumn(0, {5, -5});
  EXPECT_EQ(f.GetColNumber(), columns - 1);
  EXPECT_EQ(f.GetColumnTitle(0), first);
  EXPECT_EQ(f.sort_column(), -1) << "the sorted column went out of view";
}

// A settings item without columns takes the grid's own: the shown ones from
// position 0, then the hidden ones, every value a Basic string literal; the
// next opening shows them from the settings.
TEST_F(Entity_factory, EmptySettingsTakeTheGridsColumnsAndAPresetIsLoadedByName) {
  const kernel::qType* settings_type = store->resources().find_type("GridSettings");
  kernel::qItem* settings = nullptr;
  {
    kernel::Store_write_scope scope(*thread);
    settings = store->create_item(*settings_type, "ResourceSettings");
    store->set_property(*store->GetQItem("ResourceGrid"), "Settings", kernel::Property_value(settings->GetId()));
  }
  thread->commit_transaction(true, false);
  CEntityItemFactory& f = open("ResourceGrid");
  ASSERT_NE(f.remote_control(), nullptr);
  ASSERT_FALSE(f.remote_control()->HasMirrors());
  std::vector<CEIFRemoteControl::Column_record> records = {
      {"Hidden", "", "self.Rate", "", "", "", 0x3, 50, false},
      {"Name", "Say \"hi\"", "self.Name", "", "", "", 0x12345, 110, true},
      {"Unit", "", "self.Unit", "self.Unit", "", "#", 0, 30, true},
  };
  std::string error;
  const std::size_t undo_before = thread->store_state->undo_count();
  ASSERT_TRUE(f.remote_control()->WriteColumnsToStore(records, error)) << error;
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  kernel::qCollection* columns = settings->get_collection("Columns");
  ASSERT_EQ(columns->GetItemsNo(), 3);
  struct Want {
    const char* name;
    const char* caption;
    std::int32_t flags, width, position, visible;
  };
  const Want want[] = {{"Name", "Say \"hi\"", 0x2345, 110, 0, 1}, {"Unit", "", 0, 30, 1, 1}, {"Hidden", "", 3, 50, 2, 0}};
  for (int i = 0; i < 3; ++i) {
    const kernel::qItem& c = *columns->GetItemAtPos(i);
    EXPECT_EQ(c.get_property_str("Name"), want[i].name);
    EXPECT_EQ(c.get_property_str("Caption"), want[i].caption);
    EXPECT_EQ(c.get_property_i32("Flags"), want[i].flags) << i;
    EXPECT_EQ(c.get_property_i32("Width"), want[i].width) << i;
    EXPECT_EQ(c.get_property_i32("Position"), want[i].position) << i;
    EXPECT_EQ(c.get_property_i32("Visible"), want[i].visible) << i;
    EXPECT_EQ(c.get_property_item("Settings"), settings) << "a column knows its settings";
  }
  EXPECT_EQ(store->GetQItem("ResourceGrid")->get_property_item("Settings"), settings);
  // a second write finds columns there and leaves them
  ASSERT_TRUE(f.remote_control()->WriteColumnsToStore(records, error));
  EXPECT_EQ(columns->GetItemsNo(), 3);
  open("ResourceGrid");
  ASSERT_EQ(factory->GetColNumber(), 2);
  EXPECT_EQ(factory->GetColumnTitle(0), "Say \"hi\"");
  EXPECT_EQ(grid.column_width(1), 30);

  // a preset by name: nothing without one; the repository's method with the name quoted
  std::vector<std::string> ran;
  CEIFRemoteControl remote(*settings, [&](kernel::qItem&, const std::string& statement, std::string& e) {
    ran.push_back(statement);
    e = "no such method";
    return false;
  });
  EXPECT_FALSE(remote.LoadPresetByName("", error));
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(remote.LoadPresetByName("Wide \"one\"", error));
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], "self.LoadColumnsFromPresetByName(\"Wide \"\"one\"\"\")");
  EXPECT_EQ(error, "no such method");
}

// F7 and Shift+F7 find the next and the previous row whose cell in the
// focused column shows the focused cell's text, going round; without a
// focused row the first row; a text no other row shows stays where it is.
TEST_F(Entity_factory, F7FindsTheNextRowShowingTheFocusedCellsText) {
  CEntityItemFactory& f = open("ResourceGrid");
  std::string kinds;
  for (int r = 0; r < f.GetRowNumber(); ++r) kinds += std::to_string(f.doc_port().item_at(r)->get_property_i32("Kind"));
  ASSERT_EQ(kinds, "00110");
  ASSERT_EQ(f.GetColumnTitle(1), "Kind");
  using M = CEntityItemFactory::Find_mode;
  struct Case {
    M mode;
    int row, col, found;
  };
  const Case cases[] = {
      {M::next, 0, 1, 1},     {M::next, 1, 1, 4},      {M::next, 4, 1, 0},  {M::next, 2, 1, 3},
      {M::next, 3, 1, 2},     {M::previous, 0, 1, 4},  {M::previous, 4, 1, 1}, {M::previous, 2, 1, 3},
      {M::next, -1, 1, 0},    {M::previous, 9, 1, 0},  {M::first, 3, 1, 0},   {M::next, 0, 0, -1},
      {M::next, 0, 42, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.FindRelative(c.mode, c.row, c.col), c.found) << static_cast<int>(c.mode) << " " << c.row << " " << c.col;
}

// Text from another program pasted into the resource grid: a line per new
// resource after the focused row, its fields to the shown columns in order
// or by the titles of a first line, references by their text; a field a
// column refuses takes the whole paste back; too many lines, or none, are
// refused with a clear error. Each paste is one undo step.
TEST_F(Entity_factory, TextPastedIntoTheGridMakesOneElementALineInOneUndoStep) {
  CEntityItemFactory& f = open("ResourceGrid");
  kernel::qCollection* resources = road->get_collection("Resources");
  const std::int32_t before = resources->GetItemsNo();
  ASSERT_EQ(f.GetColumnTitle(2), "Unit");
  const std::size_t undo_before = thread->store_state->undo_count();
  const auto names = [&] {
    std::string out;
    for (std::int32_t i = 0; i < resources->GetItemsNo(); ++i) out += resources->GetItemAtPos(i)->get_property_str("Name") + "|";
    return out;
  };
  const std::string names_before = names();

  // by position, CR LF lines, a trailing tab, a blank line, after row 0
  const int row = f.PasteText("Loader\t\tm3\t75.5\tWorkWeek\t\r\n\r\nRoller\t\th\t12\t\n", 0);
  ASSERT_GE(row, 0) << f.last_error();
  ASSERT_EQ(resources->GetItemsNo(), before + 2);
  const kernel::qItem& loader = *resources->GetItemAtPos(1);
  EXPECT_EQ(loader.get_property_str("Name"), "Loader");
  EXPECT_EQ(loader.get_property_str("Unit"), "m3");
  EXPECT_DOUBLE_EQ(loader.get_property_num("Rate"), 75.5);
  EXPECT_EQ(loader.get_property_item("Calendar"), store->GetQItem("WorkWeek")) << "a reference by its text";
  EXPECT_EQ(resources->GetItemAtPos(2)->get_property_str("Name"), "Roller") << "in the text's order";
  EXPECT_EQ(f.doc_port().item_at(row), &loader);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);

  // by title: the grid's own copy, a row copied and pasted back
  const std::string copied = f.RowsOf({1}).tab_text();
  ASSERT_EQ(copied.substr(0, 5), "Name\t");
  ASSERT_GE(f.PasteText(copied, -1), 0) << f.last_error();
  const kernel::qItem& copy = *resources->GetItemAtPos(resources->GetItemsNo() - 1);
  EXPECT_EQ(copy.get_property_str("Name"), "Loader");
  EXPECT_DOUBLE_EQ(copy.get_property_num("Rate"), 75.5);
  ASSERT_GE(f.PasteText("Rate\tName\n7\tTitled\n", -1), 0) << f.last_error();
  EXPECT_EQ(resources->GetItemAtPos(resources->GetItemsNo() - 1)->get_property_str("Name"), "Titled");
  EXPECT_DOUBLE_EQ(resources->GetItemAtPos(resources->GetItemsNo() - 1)->get_property_num("Rate"), 7);
  thread->undo();
  thread->undo();
  thread->undo();
  EXPECT_EQ(names(), names_before);
  // more lines than the undo history keeps steps: still one step
  std::string lines;
  for (int i = 0; i < 500; ++i) lines += "Line " + std::to_string(i) + "\t\th\t" + std::to_string(i) + "\n";
  ASSERT_GE(f.PasteText(lines, 0), 0) << f.last_error();
  EXPECT_EQ(resources->GetItemsNo(), before + 500);
  thread->undo();
  EXPECT_EQ(names(), names_before);

  struct Refused {
    const char* what;
    std::string text;
    const char* error;
  };
  std::string many;
  for (int i = 0; i < 1000000; ++i) many += "Row\t\th\n";
  const Refused refused[] = {
      {"a number that is none", "Good\t\th\t5\nBad\t\th\tfive\n", "row 2, column Rate"},
      {"a reference to nothing", "Odd\t\th\t5\tNoSuchCalendar\n", "row 1, column Calendar"},
      {"no row", "\r\n \t \n", "holds no row"},
      {"a million rows", many, "holds 1000000 rows; at most 100000"},
  };
  for (const Refused& r : refused) {
    const std::size_t undo_now = thread->store_state->undo_count();
    EXPECT_EQ(f.PasteText(r.text, 0), -1) << r.what;
    EXPECT_NE(f.last_error().find(r.error), std::string::npos) << r.what << ": " << f.last_error();
    EXPECT_EQ(names(), names_before) << r.what << ": nothing stays";
    EXPECT_EQ(thread->store_state->undo_count(), undo_now) << r.what;
    EXPECT_EQ(f.GetRowNumber(), before) << r.what;
  }
  f.SetGridFlags(entity_grid_flag::no_clipboard);
  EXPECT_EQ(f.PasteText("Flagged\n", 0), -1);
  EXPECT_EQ(names(), names_before);
}

TEST(Grid_settings_statements, TextsAreBasicLiteralsAndNumbersStandAsThey) {
  EXPECT_EQ(CEIFColumnRC::width_statement(120), "self.Width = 120");
  EXPECT_EQ(CEIFColumnRC::visible_statement(), "self.Visible = 0");
  EXPECT_EQ(CEIFColumnRC::position_statement(1), "self.MoveColumnTo(1)");
  EXPECT_EQ(CEIFColumnRC::expression_statement("self.Name & \"!\""), "self.Expression = \"self.Name & \"\"!\"\"\"");
}

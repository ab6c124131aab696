#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "platform/kernel/transactions/store_server.h"
#include "platform/zoZE010/vq_date.h"
#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/sensors_matrix.h"
#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

const char* activity_table = R"(# activities by location
columns
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "self.Name"
column TEXT "Start" 2000
expr 1 1 "self.Start"
column TEXT "Finish" 2000
expr 1 1 "self.Finish"
column TEXT "Duration" 1500
expr 0 1 "=acc 0"
expr 1 1 "self.Duration"
settings
setting 9 "<none>"
collect Activity Activities
group "self.Location.Name"
sum "Duration"
)";

struct Recording_view : iSpreadsheet_view {
  std::vector<Update_command> commands;
  std::map<std::pair<int, int>, std::string> cells;
  int height = 450 * 10;
  void apply_update_commands(const std::vector<Update_command>& c) override {
    commands.insert(commands.end(), c.begin(), c.end());
  }
  void set_data_cell_value(int column, int row, const std::string& value) override { cells[{column, row}] = value; }
  void remove_data_rows_at(int row, int count) override {
    for (int r = row; r < row + count; ++r)
      for (int c = 1; c <= 8; ++c) cells.erase({c, r});
  }
  int view_height() const override { return height; }
};

TEST(PresentationText, ParsesAndRefusesBadLines) {
  Presentation_header h(Presentation_signature_string("t"));
  std::string error;
  ASSERT_TRUE(parse_presentation(activity_table, h, error)) << error;
  auto* preset = h.find_as<Column_preset_definition>(component_kind::columns_preset);
  ASSERT_NE(preset, nullptr);
  ASSERT_EQ(preset->columns.size(), 4u);
  EXPECT_EQ(*preset->columns[0].get_expression_def(1, column_expr::source), "self.Name");
  EXPECT_EQ(*preset->columns[3].get_expression_def(0, column_expr::source), "=acc 0");
  const std::string long_name(5000, 'x');  // no fixed buffer for stored text
  ASSERT_TRUE(parse_presentation("settings\nsetting 9 \"" + long_name + "\"\n", h, error));
  EXPECT_EQ(h.find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings)
                ->get_expression_def(9)
                ->size(),
            5000u);
  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {{"column TEXT \"Name\"\n", "line 1"},
             {"columns\nexpr 1 \"x\"\n", "line 2"},
             {"setting 9 \"open\n", "line 1"},
             {"column WHAT \"a\" 1\n", "unknown cell type"},
             {"frobnicate\n", "unknown"}};
  for (const Bad& b : bad) {
    Presentation_header x(Presentation_signature_string("x"));
    EXPECT_FALSE(parse_presentation(b.text, x, error)) << b.text;
    EXPECT_NE(error.find(b.error), std::string::npos) << error;
  }
}

class Activity_table : public sample_test::Served_sample {
protected:
  Activity_table() : Served_sample(sample_test::Library::empty) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    std::string error;
    ASSERT_TRUE(library.add_stored("Activities by location", activity_table, error)) << error;
    server.add_change_listener(&sensors);
    contract = sample_test::road_contract(*store);
  }
  void TearDown() override {
    presenter.reset();
    if (contract && contract->data_set) server.remove_change_listener(&contract->data_set->change_listener());
    server.remove_change_listener(&sensors);
    Served_sample::TearDown();
  }
  void open(long top = 0) {
    Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
    ASSERT_NE(resolver.get_data_set(), nullptr);
    server.add_change_listener(&contract->data_set->change_listener());
    contract->data_set->collect_data();
    presenter = std::make_unique<Data_set_spreadsheet_presenter_with_sensors>(view, sensors, evaluator, &selection);
    presenter->set_contract(resolver);
    presenter->refresh(top);
    expect_ok();
  }
  // Opens the table with a presenter that keeps a selection set following its current row.
  // The set outlives the presenter, which forgets itself in the set as it goes.
  iSelection_set& open_selecting() {
    iSelection_set& sel = selecting.emplace(*store);
    Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
    resolver.get_data_set();
    contract->data_set->collect_data();
    presenter = std::make_unique<Data_set_spreadsheet_presenter_with_sensors>(view, sensors, evaluator, &sel);
    presenter->set_contract(resolver);
    presenter->refresh();
    return sel;
  }
  std::string cell(int column, int row) { return view.cells[std::make_pair(column, row)]; }
  void expect_ok() {
    std::string why;
    EXPECT_TRUE(presenter->check(&why)) << why;
  }

  Property_path_evaluator evaluator;
  Property_cell_sensors sensors{evaluator};
  Recording_view view;
  qStore other_store;
  iSelection_set selection{other_store};
  std::optional<iSelection_set> selecting;
  Contract_ptr contract;
  std::unique_ptr<Data_set_spreadsheet_presenter_with_sensors> presenter;
};

TEST(Resolver, CachesAndRemembersFailedAttempts) {
  std::string error;
  auto store = kernel_test::load_sample_project(error);
  ASSERT_TRUE(store) << error;
  Presentation_library library;
  Property_path_evaluator evaluator;
  struct Case {
    const char* name;
    const char* root;
    const char* type;
    Source_kind kind;
  } cases[] = {{"member collection", "Road", "", Source_kind::member_collection},
               {"type instances", nullptr, "Activity", Source_kind::store_collection},
               {"unknown type", nullptr, "NoSuchType", Source_kind::unresolved},
               {"root without the collection", "A11", "", Source_kind::unresolved}};
  ASSERT_TRUE(library.add_stored("t", activity_table, error));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Contract_ptr contract(new Presentation_contract);
    contract->presentation_name = "t";
    if (c.root) contract->root = qItem_ptr(store->GetQItem(c.root));
    contract->source_type = c.type;
    Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
    EXPECT_EQ(resolver.get_source_kind(), c.kind);
    EXPECT_EQ(resolver.get_data_set() != nullptr, c.kind != Source_kind::unresolved);
    EXPECT_EQ(resolver.get_data_set(), resolver.get_data_set());  // cached
  }
  // a failed look-up is not repeated until the contract is derived anew
  Contract_ptr contract(new Presentation_contract);
  contract->presentation_name = "later";
  {
    Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
    EXPECT_EQ(resolver.get_header(), nullptr);
  }
  ASSERT_TRUE(library.add_stored("later", activity_table, error));
  {
    Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
    EXPECT_EQ(resolver.get_header(), nullptr);
  }
  Contract_ptr derived = Presentation_resolver::derive_contract(*contract.get());
  Presentation_resolver resolver(*derived.get(), library, *store, evaluator);
  EXPECT_NE(resolver.get_header(), nullptr);
  EXPECT_EQ(resolver.get_header(), library.get_presentation(Presentation_signature_string("later")));
}

TEST(Resolver, KeepsAContractOthersStillHold) {
  std::string error;
  auto store = kernel_test::load_sample_project(error);
  ASSERT_TRUE(store) << error;
  Presentation_library library;
  Property_path_evaluator evaluator;
  auto* contract = new Presentation_contract;
  Contract_ptr host(contract);
  { Presentation_resolver resolver(*contract, library, *store, evaluator); }
  EXPECT_EQ(contract->reference_count.load(), 1);  // the host's reference is intact
}

TEST_F(Activity_table, FillsVisibleRowsWithGroupsAndSums) {
  open();
  ASSERT_EQ(presenter->visible_rows(), 10);  // 4500 / 450
  EXPECT_EQ(cell(1, 1), "Section 1");
  EXPECT_EQ(cell(4, 1), "17");
  EXPECT_EQ(cell(1, 2), "Site clearing, section 1");
  EXPECT_EQ(cell(4, 2), "3");
  EXPECT_TRUE(presenter->row(0).item.is_group_entry());
  // one sensors container per row, one sensor per column
  ASSERT_EQ(presenter->sensors().count(), presenter->visible_rows());
  const Sensor_row_record& record = presenter->sensors().record(1);
  ASSERT_NE(record.container, nullptr);
  EXPECT_EQ(record.container->sensors.size(), 4u);
  ASSERT_FALSE(view.commands.empty());
  EXPECT_EQ(view.commands.back().code, update_code::layout);
}

TEST_F(Activity_table, PropertyChangeUpdatesExactlyItsCells) {
  open();
  view.commands.clear();
  qItem* a11 = store->GetQItem("A11");
  edit([&] { store->set_property(*a11, "Name", Property_value(std::string("Clearing"))); });
  ASSERT_EQ(view.commands.size(), 1u);
  EXPECT_EQ(view.commands[0], (Update_command{update_code::cell, 1, 0, 1}));
  EXPECT_EQ(cell(1, 2), "Clearing");
  view.commands.clear();
  edit([&] { store->set_property(*a11, "Duration", Property_value(10.0)); });
  // its own cell and the group's sum
  std::vector<Update_command> want = {{update_code::cell, 1, 3, 1}, {update_code::cell, 0, 3, 1}};
  for (const auto& w : want) EXPECT_NE(std::find(view.commands.begin(), view.commands.end(), w), view.commands.end());
  EXPECT_EQ(view.commands.size(), want.size());  // nothing else redrawn
  EXPECT_EQ(cell(4, 1), "24");
  EXPECT_EQ(cell(4, 2), "10");
  // an edit that changes nothing shown posts nothing
  view.commands.clear();
  edit([&] { store->set_property(*a11, "Duration", Property_value(10.0)); });
  EXPECT_TRUE(view.commands.empty());
  expect_ok();
}

TEST(DateText, StoredDaysShowInTheCurrentPattern) {
  vq_date::ResetFormats();
  // 45355.3: 4 March 2024, 07:12
  EXPECT_EQ(date_text(45355.3), vq_date(2024, 3, 4, 7, 12).GetString().str());
  EXPECT_EQ(date_text(2.0), vq_date(1900, 1, 1).GetString().str());
  EXPECT_NE(date_text(45355.3).find("2024"), std::string::npos);
  EXPECT_EQ(date_text(45355.3).find("45355"), std::string::npos);
}

TEST(DateText, DaysOutsideThePlatformDatesStayNumbers) {
  EXPECT_EQ(date_text(-5.0), "-5");
  EXPECT_EQ(date_text(1.5), "1.5");
}

TEST_F(Activity_table, DateCellsShowFormattedDates) {
  vq_date::ResetFormats();
  open();
  qItem* a11 = store->GetQItem("A11");
  edit([&] { store->set_property(*a11, "Start", Property_value(q_date{45355.0})); });
  EXPECT_EQ(cell(2, 2), vq_date(2024, 3, 4).GetString().str());
  expect_ok();
}

TEST_F(Activity_table, InsertAndDeleteUpdateTheRows) {
  open();
  qItem* road = store->GetQItem("Road");
  qItem* a11 = store->GetQItem("A11");
  edit([&] { store->delete_item(*a11); });
  expect_ok();
  EXPECT_EQ(cell(1, 2), "Excavation, section 1");
  EXPECT_EQ(cell(4, 1), "14");
  qItem* fresh = nullptr;
  edit([&] {
    fresh = store->create_item(*store->GetEntityType("Activity"), "A10");
    store->set_property(*fresh, "Name", Property_value(std::string("Survey, section 1")));
    store->set_property(*fresh, "Location", Property_value(store->GetQItem("L1")->GetId()));
    store->set_property(*fresh, "Duration", Property_value(2.0));
    store->collection_insert(*road, road->GetType().get_property_index("Activities"), 0, {fresh->GetId()});
  });
  expect_ok();
  EXPECT_EQ(cell(1, 2), "Survey, section 1");
  EXPECT_EQ(cell(4, 1), "16");
}

TEST_F(Activity_table, TypeToSearchWrapsAround) {
  open();
  const long paving = presenter->search("asphalt", 0);
  ASSERT_GE(paving, 0);
  EXPECT_GE(presenter->current_row(), 0);
  const long next = presenter->search("asphalt", 0);
  EXPECT_GT(next, paving);
  // past the last one the search starts again at the top
  long last = next, n = next;
  for (int i = 0; i < 10 && n >= last; ++i) {
    last = n;
    n = presenter->search("asphalt", 0);
  }
  EXPECT_EQ(n, paving);
  EXPECT_EQ(presenter->search("zzz no such", 0), -1);
  EXPECT_EQ(presenter->search("", 0), -1);
  EXPECT_EQ(presenter->search("a", 99), -1);
  expect_ok();
}

TEST_F(Activity_table, PagesAndSavedScrollPath) {
  open();
  const long count = contract->data_set->get_active_set().count();
  long pages = 0;
  while (presenter->page_down()) {
    ++pages;
    expect_ok();
  }
  EXPECT_EQ(pages, (count - 1) / 10);
  EXPECT_EQ(presenter->top_row(), pages * 10);
  Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
  resolver.save_scroll_path(static_cast<std::int32_t>(presenter->top_row()));
  EXPECT_EQ(resolver.saved_top_row(), pages * 10);
  while (presenter->page_up()) expect_ok();
  EXPECT_EQ(presenter->top_row(), 0);
}

TEST_F(Activity_table, ExpandStateIsSavedAndRestored) {
  open();
  Index_cursor first;
  contract->data_set->get_active_set().first(first);
  contract->data_set->collapse(first);
  expect_ok();
  EXPECT_EQ(cell(1, 2), "Section 2");
  {
    Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
    resolver.save_expand_state();
  }
  server.remove_change_listener(&contract->data_set->change_listener());
  presenter.reset();
  contract = Presentation_resolver::derive_contract(*contract.get());
  open();
  EXPECT_EQ(cell(1, 2), "Section 2");  // still collapsed
}

TEST_F(Activity_table, BackgroundCollectionFinishesOnTheMainThread) {
  Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
  iData_set* set = resolver.get_data_set();
  ASSERT_NE(set, nullptr);
  presenter = std::make_unique<Data_set_spreadsheet_presenter_with_sensors>(view, sensors, evaluator, &selection);
  presenter->set_contract(resolver);
  Data_set_worker worker;
  Main_thread_queue main;
  set->collect_data_asynch(worker, main, {}, &server.data_lock());
  worker.drain();
  EXPECT_EQ(presenter->visible_rows(), 0);
  ASSERT_TRUE(main.wait(std::chrono::seconds(5)));
  main.pump();
  EXPECT_EQ(presenter->visible_rows(), 10);  // the install refreshed the rows
  EXPECT_EQ(cell(1, 1), "Section 1");
  expect_ok();
}

TEST_F(Activity_table, SelectionFollowsTheCurrentRow) {
  iSelection_set& sel = open_selecting();
  presenter->set_current_row(2);
  ASSERT_EQ(sel.count(), 1u);
  EXPECT_EQ(sel.first_selected(), store->GetQItem("A12"));
  sel.clear();
  sel.add(*store->GetQItem("A14"));
  ASSERT_TRUE(presenter->sync_from_selection());
  EXPECT_EQ(presenter->current_row(), 4);
}

TEST_F(Activity_table, StartEntryLookupsByItemAndText) {
  open();
  Index_set& index = contract->data_set->get_active_set();
  Index_cursor at;
  ASSERT_TRUE(index.first(at));
  qItem* a14 = store->GetQItem("A14");
  ASSERT_TRUE(presenter->find_entry_of_item(*a14, at));
  EXPECT_EQ(at.item()->item, a14);
  const long found = at.row_number();
  EXPECT_TRUE(presenter->find_entry_of_item(*a14, at));  // the cursor's own entry counts
  EXPECT_EQ(at.row_number(), found);
  Index_cursor after;
  ASSERT_TRUE(index.locate(found + 1, after));
  EXPECT_FALSE(presenter->find_entry_of_item(*a14, after));  // nothing after it
  EXPECT_EQ(after.row_number(), found + 1);                  // and the cursor stays
  // text: group entries are invalid positions of this index (its flag
  // groups_invalid) and never match; without the flag they do
  Index_cursor top;
  ASSERT_TRUE(index.first(top));
  EXPECT_FALSE(presenter->find_entry_matching_text("section 2", 0, top));
  EXPECT_EQ(top.row_number(), 0);
  ASSERT_TRUE(presenter->find_entry_matching_text("EXCAVATION, section 2", 0, top));
  EXPECT_FALSE(top.item()->is_group_entry());
  EXPECT_FALSE(presenter->find_entry_matching_text("x", 99, top));
  const std::uint32_t flags = index.flags();
  index.set_flags(flags & ~Index_set::groups_invalid);
  ASSERT_TRUE(index.first(top));
  ASSERT_TRUE(presenter->find_entry_matching_text("SECTION 2", 0, top));
  EXPECT_TRUE(top.item()->is_group_entry());
  index.set_flags(flags);
}

TEST_F(Activity_table, ItemLookupFollowsTheIndexFlag) {
  open();
  Index_set& index = contract->data_set->get_active_set();
  Index_cursor at;
  ASSERT_TRUE(index.first(at));
  ASSERT_TRUE(at.item()->is_group_entry());
  // a group entry whose item is looked for is passed over under the flag
  qItem* road = store->GetQItem("Road");
  Tree_data_item* group = at.item();
  qItem* before = group->item;
  group->item = road;
  Index_cursor from = at;
  EXPECT_FALSE(presenter->find_entry_of_item(*road, from));
  index.set_flags(index.flags() & ~Index_set::groups_invalid);
  EXPECT_TRUE(presenter->find_entry_of_item(*road, from));
  EXPECT_EQ(from.row_number(), 0);
  index.set_flags(index.flags() | Index_set::groups_invalid);
  group->item = before;
}

TEST_F(Activity_table, RowsFillTheViewAndLeaveTheDataCellsTidy) {
  view.height = 450 * 3 + 10;  // a partly shown fourth row is filled too
  open();
  EXPECT_EQ(presenter->visible_rows(), 4);
  EXPECT_EQ(presenter->layout().rows_extent, 4 * 450);
  EXPECT_EQ(presenter->layout().index_entry_count, contract->data_set->get_active_set().count());
  EXPECT_EQ(cell(1, 4), presenter->row(3).values[0]);
  // a smaller view drops the rows below it, and their data cells
  view.height = 450;
  presenter->refresh(presenter->top_row());
  EXPECT_EQ(presenter->visible_rows(), 1);
  EXPECT_EQ(view.cells.count({1, 2}), 0u);
  EXPECT_EQ(view.cells.count({1, 4}), 0u);
  expect_ok();
}

TEST_F(Activity_table, PagingMovesTheWindowWithoutWalkingFromTheStart) {
  open();
  const long count = contract->data_set->get_active_set().count();
  view.commands.clear();
  ASSERT_TRUE(presenter->page_down());
  EXPECT_EQ(presenter->top_row(), 10);
  EXPECT_EQ(presenter->layout().first_row_position, 10);
  EXPECT_EQ(presenter->layout().scroll_percentages[1], static_cast<std::int32_t>(10 * (10000.0 / count)));
  // one scroll, posted once
  ASSERT_EQ(view.commands.size(), 1u);
  EXPECT_EQ(view.commands[0].code, update_code::layout);
  expect_ok();
  ASSERT_TRUE(presenter->page_up());
  EXPECT_EQ(presenter->top_row(), 0);
  EXPECT_FALSE(presenter->page_up());
  expect_ok();
}

// Cell expressions run with the index unlocked: Basic code that changes the
// data set would otherwise wait for the search forever.
struct Lock_watching_evaluator : Property_path_evaluator {
  Rw_lock* watched = nullptr;
  int evaluated_locked = 0;
  bool evaluate(const qItem& item, const std::string& expression, Property_value& out) override {
    if (watched && watched->readers != 0) ++evaluated_locked;
    return Property_path_evaluator::evaluate(item, expression, out);
  }
};

TEST_F(Activity_table, SearchesWrapOnceAndStopWhereTheyStarted) {
  open();
  // below the window: the window is rebuilt, the match second from the bottom
  ASSERT_TRUE(presenter->search_text("asphalt paving, section 3", 0));
  const long third = presenter->current_row();
  EXPECT_EQ(presenter->last_found_row(), third);
  EXPECT_EQ(third - presenter->top_row(), presenter->visible_rows() - 2);
  EXPECT_EQ(selection.count(), 0u);  // another store's set: nothing of ours
  EXPECT_EQ(presenter->row(static_cast<int>(third - presenter->top_row())).values[0], "Asphalt paving, section 3");
  // search_text finds the current row itself; search_next the one after
  EXPECT_TRUE(presenter->search_text("ASPHALT", 0));
  EXPECT_EQ(presenter->current_row(), third);
  ASSERT_TRUE(presenter->search_next("asphalt", 0));
  const long fourth = presenter->current_row();
  EXPECT_GT(fourth, third);
  // backwards, round from the end
  ASSERT_TRUE(presenter->search_previous("asphalt paving, section 1", 0));
  const long first = presenter->current_row();
  EXPECT_LT(first, third);
  EXPECT_EQ(first - presenter->top_row(), 1);  // above the window: second row
  ASSERT_TRUE(presenter->search_previous("asphalt", 0));
  EXPECT_GT(presenter->current_row(), fourth);  // wrapped to the last one
  expect_ok();
  // nothing found: the current row stays unless asked to clear it
  const long now = presenter->current_row();
  EXPECT_FALSE(presenter->search_next("zzz", 0));
  EXPECT_EQ(presenter->current_row(), now);
  EXPECT_EQ(presenter->last_found_row(), -1);
  EXPECT_FALSE(presenter->search_next("zzz", 0, search_flag::clear_when_not_found));
  EXPECT_EQ(presenter->current_row(), -1);
  // an empty text matches every row unless refused
  EXPECT_TRUE(presenter->search_text("", 0));
  EXPECT_FALSE(presenter->search_text("", 0, search_flag::empty_finds_nothing));
}

TEST_F(Activity_table, SearchEvaluatesCellsWithTheIndexUnlocked) {
  Lock_watching_evaluator watching;
  Presentation_resolver resolver(*contract.get(), library, *store, watching);
  ASSERT_NE(resolver.get_data_set(), nullptr);
  contract->data_set->collect_data();
  view.height = 450 * 2;
  presenter = std::make_unique<Data_set_spreadsheet_presenter_with_sensors>(view, sensors, watching, &selection);
  presenter->set_contract(resolver);
  presenter->refresh();
  watching.watched = &contract->data_set->get_active_set().lock();
  ASSERT_TRUE(presenter->search_text("asphalt paving, section 3", 0));
  Index_cursor at;
  ASSERT_TRUE(contract->data_set->get_active_set().first(at));
  EXPECT_TRUE(presenter->find_entry_matching_text("asphalt", 0, at));
  EXPECT_EQ(watching.evaluated_locked, 0);
  EXPECT_EQ(watching.watched->readers, 0);
}

TEST_F(Activity_table, SelectionFollowsSearchesAndSkipsGroupRows) {
  iSelection_set& sel = open_selecting();
  ASSERT_TRUE(presenter->search_text("excavation, section 2", 0));
  ASSERT_EQ(sel.count(), 1u);
  EXPECT_EQ(sel.first_selected()->GetName(), "A22");
  // a group row as the current row: the selection is cleared, nothing selected
  presenter->set_current_row(0);
  EXPECT_EQ(presenter->current_row(), 0);
  EXPECT_EQ(sel.count(), 0u);
  // moving out of the window keeps following
  const long far = contract->data_set->get_active_set().count() - 1;
  presenter->set_current_row(far);
  EXPECT_EQ(presenter->current_row(), far);
  ASSERT_EQ(sel.count(), 1u);
  EXPECT_EQ(sel.first_selected(), presenter->row(0).item.item);
  expect_ok();
}

TEST_F(Activity_table, SavedPathRestoresTheTopRow) {
  contract->set_mode_flags(contract_option::restore_scroll_path);
  open();
  ASSERT_TRUE(presenter->page_down());
  const long top = presenter->top_row();
  const std::string shown = presenter->row(0).values[0];
  {
    Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
    presenter->save_top_row_path(resolver);
    ASSERT_NE(contract->path_component, nullptr);
    EXPECT_FALSE(contract->path_component->path.empty());
  }
  server.remove_change_listener(&contract->data_set->change_listener());
  presenter.reset();
  contract = Presentation_resolver::derive_contract(*contract.get());
  open(0);  // the path decides, not the row asked for
  EXPECT_EQ(presenter->top_row(), top);
  EXPECT_EQ(presenter->row(0).values[0], shown);
  // rows inserted above it: the path still finds the same row
  qItem* road = store->GetQItem("Road");
  edit([&] {
    qItem* fresh = store->create_item(*store->GetEntityType("Activity"), "A10");
    store->set_property(*fresh, "Name", Property_value(std::string("Survey, section 1")));
    store->set_property(*fresh, "Location", Property_value(store->GetQItem("L1")->GetId()));
    store->collection_insert(*road, road->GetType().get_property_index("Activities"), 0, {fresh->GetId()});
  });
  presenter->refresh(0);
  EXPECT_EQ(presenter->top_row(), top + 1);
  EXPECT_EQ(presenter->row(0).values[0], shown);
  // its item gone: the first entry
  edit([&] { store->delete_item(*presenter->row(0).item.item); });
  presenter->refresh(5);
  EXPECT_EQ(presenter->top_row(), 0);
  expect_ok();
}

TEST_F(Activity_table, NoModeFillsFromTheTopWithoutACurrentRow) {
  open();
  presenter->set_current_row(3);
  ASSERT_EQ(presenter->current_row(), 3);
  contract->set_mode_flags(contract_option::no_mode);
  presenter->refresh(12);
  EXPECT_EQ(presenter->top_row(), 0);
  EXPECT_EQ(presenter->current_row(), -1);
  EXPECT_EQ(presenter->layout().current_row, -1);
  expect_ok();
}

// --- the sensors matrix of the visible rows ---

// The row of the index that shows the item, -1 none.
long index_row_of(Index_set& index, const qItem* item) {
  Index_cursor at;
  if (!index.first(at)) return -1;
  do
    if (!at.item()->is_group_entry() && at.item()->item == item) return at.row_number();
  while (at.step_next(at));
  return -1;
}

TEST_F(Activity_table, RowsLeavingAndEnteringAtBothEndsKeepTheirSensorsInStep) {
  open();
  const Sensors_matrix& m = presenter->sensors();
  auto positions = [&] { return static_cast<std::size_t>(m.positions()); };
  for (int round = 0; round < 3; ++round) {
    while (presenter->page_down()) expect_ok();
    while (presenter->page_up()) expect_ok();
    presenter->scroll_to(7);
    expect_ok();
    EXPECT_EQ(presenter->top_row(), 7);
  }
  // a container lives in one ring position: none is lost or made twice
  EXPECT_LE(sensors.live_containers(), positions());
  ASSERT_TRUE(presenter->page_down());
  const long top = presenter->top_row();
  // an item scrolled away wakes nothing; one shown now is redrawn at its row
  qItem* gone = store->GetQItem("A11");
  ASSERT_LT(index_row_of(contract->data_set->get_active_set(), gone), top);
  view.commands.clear();
  edit([&] { store->set_property(*gone, "Name", Property_value(std::string("Away"))); });
  EXPECT_TRUE(view.commands.empty());
  int r = 0;
  while (r < presenter->visible_rows() && presenter->row(r).item.is_group_entry()) ++r;
  ASSERT_LT(r, presenter->visible_rows());
  qItem* shown = presenter->row(r).item.item;
  edit([&] { store->set_property(*shown, "Name", Property_value(std::string("Shown"))); });
  ASSERT_EQ(view.commands.size(), 1u);
  EXPECT_EQ(view.commands[0], (Update_command{update_code::cell, r, 0, 1}));
  EXPECT_EQ(cell(1, r + 1), "Shown");
  EXPECT_EQ(presenter->row(r).values[0], "Shown");
  expect_ok();
}

// The presenter over a kernel of its own: the matrix's handler reports a
// changed sensor, the presenter writes it into its data cell.
struct Fake_container : iMatrix_sensors_container {
  void run_forget_me_for_every_sensor() override {}
  void deactivate_sensors() override {}
  void detach_container() override {}
};

struct Fake_kernel : iMatrix_container_kernel {
  std::vector<std::unique_ptr<Fake_container>> built;
  Sensors_matrix* matrix = nullptr;
  iMatrix_sensors_container* build_sensors_container(const Matrix_sensor_class* c, Sensors_matrix& m) override {
    matrix = &m;
    auto k = std::make_unique<Fake_container>();
    k->sensors.resize(static_cast<std::size_t>(c ? c->handler_count() : 0));
    built.push_back(std::move(k));
    return built.back().get();
  }
  // The kernel changes a sensor's value and calls its column's handler.
  void change(iMatrix_sensors_container& c, int column, const char* value) {
    c.sensors[static_cast<std::size_t>(column)].value = variant(value);
    matrix->sensor_class()->handler(column).callback(*matrix, c, column);
  }
};

TEST_F(Activity_table, AFakeKernelsChangedSensorReachesItsDataCell) {
  Fake_kernel fake;
  Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
  ASSERT_NE(resolver.get_data_set(), nullptr);
  contract->data_set->collect_data();
  presenter = std::make_unique<Data_set_spreadsheet_presenter_with_sensors>(view, fake, evaluator, &selection);
  presenter->set_contract(resolver);
  presenter->refresh();
  const Sensors_matrix& m = presenter->sensors();
  ASSERT_EQ(m.count(), presenter->visible_rows());
  ASSERT_FALSE(presenter->row(2).item.is_group_entry());
  // the item row's container is bound to its item with the level's expressions
  iMatrix_sensors_container* c = m.record(2).container;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->target.get(), presenter->row(2).item.item);
  ASSERT_NE(c->data, nullptr);
  EXPECT_EQ(static_cast<const Cell_source_expressions*>(c->data), &presenter->expressions_of_level(1));
  EXPECT_EQ(presenter->expressions_of_level(1)[0], "self.Name");
  EXPECT_TRUE(presenter->expressions_of_level(7).empty());  // beyond the levels: none
  // a group row holds its values directly
  EXPECT_EQ(cell_value_text(m.get_cell_value(0, 0)), "Section 1");
  view.commands.clear();
  fake.change(*c, 3, "99");
  EXPECT_EQ(cell(4, 3), "99");
  EXPECT_EQ(presenter->row(2).values[3], "99");
  ASSERT_EQ(view.commands.size(), 1u);
  EXPECT_EQ(view.commands[0], (Update_command{update_code::cell, 2, 3, 1}));
  // after a page every container is its row's, bound to the row's item, or
  // it is held by no row and reports nothing
  ASSERT_TRUE(presenter->page_down());
  int unheld = 0;
  for (const auto& k : fake.built) {
    const int row = m.find_row(*k);
    if (row >= 0) {
      if (!presenter->row(row).item.is_group_entry()) {
        EXPECT_EQ(k->target.get(), presenter->row(row).item.item) << row;
      }
      continue;
    }
    ++unheld;
    view.commands.clear();
    const auto before = view.cells;
    fake.change(*k, 0, "stale");
    EXPECT_TRUE(view.commands.empty());
    EXPECT_EQ(view.cells, before);
  }
  expect_ok();
  presenter.reset();  // before its kernel
}

// --- start modes ---

TEST_F(Activity_table, RowTextModeStartsAtTheFirstMatchingRow) {
  contract->set_mode_flags(contract_option::show_row_text);
  contract->row_text = "excavation, SECTION 2";
  contract->row_text_column = 0;
  open(0);
  Index_set& index = contract->data_set->get_active_set();
  const long a22 = index_row_of(index, store->GetQItem("A22"));
  ASSERT_GT(a22, 0);
  EXPECT_TRUE(contract->row_text_found);
  EXPECT_EQ(presenter->top_row(), a22);
  EXPECT_EQ(presenter->current_row(), a22);
  EXPECT_EQ(presenter->row(0).item.item, store->GetQItem("A22"));
  // no row matches: the first entry stands for the text row
  contract->row_text = "no such row";
  presenter->refresh(9);
  EXPECT_FALSE(contract->row_text_found);
  EXPECT_EQ(presenter->top_row(), 0);
  EXPECT_EQ(presenter->current_row(), 0);
  // a column out of range matches nothing
  contract->row_text = "excavation";
  contract->row_text_column = 17;
  presenter->refresh(9);
  EXPECT_FALSE(contract->row_text_found);
  // scrolling is not a refresh: the window goes where it is sent
  presenter->scroll_to(5);
  EXPECT_EQ(presenter->top_row(), 5);
  expect_ok();
}

TEST_F(Activity_table, StartItemModeStartsAtTheItemsRow) {
  Index_set* index = nullptr;
  auto row_of = [&](const char* name) { return index_row_of(*index, store->GetQItem(name)); };
  struct Case {
    const char* what;
    const char* start;     // null: none
    const char* reselect;  // null: none
    std::uint32_t options;
    long current_before;  // -1: none
    const char* top;      // the item the window starts at, null: the first entry
    const char* current;  // the current row's item, null: the first entry
  } cases[] = {
      {"start item", "A14", nullptr, 0, -1, "A14", "A14"},
      {"start item, reselect another", "A14", "A12", contract_option::refresh_reselect, -1, "A14", "A12"},
      {"reselect without the option", "A14", "A12", 0, -1, "A14", "A14"},
      {"no start item, from the current row", nullptr, nullptr, contract_option::refresh_from_selection, 4, "A14",
       "A14"},
      {"no start item, nothing current", nullptr, nullptr, contract_option::refresh_from_selection, -1, nullptr,
       nullptr},
      {"no start item, no option", nullptr, nullptr, 0, 4, nullptr, nullptr},
      {"start item not shown", "L1", nullptr, 0, -1, nullptr, nullptr},
  };
  contract->set_mode_flags(contract_option::start_from_item);
  open(0);
  index = &contract->data_set->get_active_set();
  ASSERT_EQ(row_of("A14"), 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    contract->start_item = qItem_ptr(c.start ? store->GetQItem(c.start) : nullptr);
    contract->reselect_item = qItem_ptr(c.reselect ? store->GetQItem(c.reselect) : nullptr);
    contract->set_option(contract_option::refresh_reselect, (c.options & 0x2000000) != 0);
    contract->set_option(contract_option::refresh_from_selection, (c.options & 0x1000000) != 0);
    if (c.current_before >= 0) {
      presenter->set_current_row(c.current_before);
    } else {
      // no current row: a search that finds nothing clears it
      EXPECT_FALSE(presenter->search_next("zzz no such", 0, search_flag::clear_when_not_found));
      ASSERT_EQ(presenter->current_row(), -1);
    }
    presenter->refresh(9);
    EXPECT_EQ(presenter->top_row(), c.top ? row_of(c.top) : 0);
    EXPECT_EQ(presenter->current_row(), c.current ? row_of(c.current) : 0);
    expect_ok();
  }
  // a derived contract keeps what the host asked for
  contract->start_item = qItem_ptr(store->GetQItem("A14"));
  contract->reselect_item = qItem_ptr(store->GetQItem("A12"));
  contract->row_text = "x";
  contract->row_text_column = 2;
  Contract_ptr derived = Presentation_resolver::derive_contract(*contract.get());
  EXPECT_EQ(derived->start_item.get(), store->GetQItem("A14"));
  EXPECT_EQ(derived->reselect_item.get(), store->GetQItem("A12"));
  EXPECT_EQ(derived->row_text, "x");
  EXPECT_EQ(derived->row_text_column, 2);
}

const char* numbered_table = R"(columns
column NUMBERING "No" 500
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "self.Name"
collect Activity Activities
group "self.Location.Name"
)";

class Numbered_table : public Activity_table {
protected:
  void SetUp() override {
    Activity_table::SetUp();
    std::string error;
    ASSERT_TRUE(library.add_stored("Numbered", numbered_table, error)) << error;
    contract->presentation_name = "Numbered";
  }
  // The auto code asks for the rows to be numbered.
  void number_rows() {
    Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
    ASSERT_NE(resolver.get_auto_code(), nullptr);
    resolver.get_auto_code()->flag_word |= 1;
  }
};

// Expressions kept for all levels reach the item rows of a grouped tree,
// however deep: the sensor expressions have a row for every level of the
// collector's tree, not only for the levels the preset names.
TEST_F(Activity_table, AllLevelExpressionsReachTheItemRowsOfEveryTree) {
  struct Case {
    const char* name;
    const char* groups;
  } cases[] = {
      {"Plain", ""},
      {"One level", "group \"self.Location.Name\"\n"},
      {"Two levels", "group \"self.Location.Name\"\ngroup \"self.Duration\"\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string error;
    const std::string text = std::string(
                                 "columns\ncolumn TREE \"Name\" 4000\nexpr 1 \"self.Name\"\n"
                                 "column TEXT \"Duration\" 1500\nexpr 1 \"self.Duration\"\n"
                                 "collect Activity Activities\n") +
                             k.groups;
    ASSERT_TRUE(library.add_stored(k.name, text, error)) << error;
    if (contract->data_set) server.remove_change_listener(&contract->data_set->change_listener());
    presenter.reset();
    contract = sample_test::road_contract(*store);
    contract->presentation_name = k.name;
    view.cells.clear();
    ASSERT_NO_FATAL_FAILURE(open());
    int items = 0;
    for (int r = 0; r < presenter->visible_rows(); ++r) {
      if (presenter->row(r).item.is_group_entry()) continue;
      ++items;
      EXPECT_FALSE(cell(1, r + 1).empty()) << "row " << r;
      EXPECT_FALSE(cell(2, r + 1).empty()) << "row " << r;
    }
    EXPECT_GT(items, 0);
  }
}

TEST_F(Numbered_table, RowNumbersComeFromTheJobsOnTheMainThread) {
  Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
  ASSERT_NE(resolver.get_data_set(), nullptr);
  contract->data_set->collect_data();
  number_rows();
  Data_set_worker worker;
  Main_thread_queue main;
  presenter = std::make_unique<Data_set_spreadsheet_presenter_with_sensors>(view, sensors, evaluator, &selection);
  presenter->set_row_number_services(worker, main);
  presenter->set_contract(resolver);
  presenter->refresh(3);
  ASSERT_EQ(presenter->row_number_jobs().collection_jobs().size(), 1u);
  auto job = presenter->row_number_jobs().collection_jobs()[0];
  worker.drain();
  view.commands.clear();
  ASSERT_TRUE(main.wait(std::chrono::seconds(5)));
  EXPECT_EQ(main.pump(), 1u);
  EXPECT_TRUE(presenter->row_number_jobs().collection_jobs().empty());
  EXPECT_TRUE(job->abandoned);
  EXPECT_EQ(presenter->counted_rows(), contract->data_set->get_active_set().count());
  EXPECT_EQ(cell(1, 1), "4");
  EXPECT_EQ(cell(1, 10), "13");
  EXPECT_EQ(cell(2, 1), presenter->row(0).values[1]);
  // only the numbering column is redrawn
  ASSERT_FALSE(view.commands.empty());
  for (const Update_command& c : view.commands) {
    EXPECT_EQ(c.code, update_code::cell);
    EXPECT_EQ(c.column, 0);
  }
  // a presenter that goes away abandons what is still out
  presenter->page_down();
  ASSERT_EQ(presenter->row_number_jobs().collection_jobs().size(), 1u);
  job = presenter->row_number_jobs().collection_jobs()[0];
  presenter.reset();
  EXPECT_TRUE(job->abandoned);
  worker.drain();
  main.pump();
}

TEST_F(Numbered_table, WithoutTheAutoCodeFlagNoJobIsStarted) {
  Data_set_worker worker;
  Main_thread_queue main;
  Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
  ASSERT_NE(resolver.get_data_set(), nullptr);
  contract->data_set->collect_data();
  presenter = std::make_unique<Data_set_spreadsheet_presenter_with_sensors>(view, sensors, evaluator, &selection);
  presenter->set_row_number_services(worker, main);
  presenter->set_contract(resolver);
  presenter->refresh(3);
  EXPECT_TRUE(presenter->row_number_jobs().collection_jobs().empty());
  EXPECT_EQ(cell(1, 1), "4");  // the position the window knows
  EXPECT_EQ(presenter->counted_rows(), -1);
}

TEST_F(Numbered_table, SynchronousContractCountsAtOnce) {
  contract->synchronous = true;
  number_rows();
  open(2);
  EXPECT_EQ(cell(1, 1), "3");
  EXPECT_EQ(cell(1, 2), "4");
  EXPECT_EQ(presenter->counted_rows(), contract->data_set->get_active_set().count());
  EXPECT_TRUE(presenter->row_number_jobs().collection_jobs().empty());
}

// --- selection marks and the selection set ---

struct Table_container : iSelection_container {};

TEST_F(Activity_table, SelectedMarksLiveInTheIndexAndSurviveScrolling) {
  iSelection_set& sel = open_selecting();
  presenter->set_selection_flags(selection_flag::additive_allowed);
  presenter->set_current_row(2);
  presenter->set_current_row(4, true);
  ASSERT_EQ(sel.count(), 2u);
  EXPECT_TRUE(presenter->is_row_selected(2));
  EXPECT_TRUE(presenter->is_row_selected(4));
  EXPECT_TRUE(presenter->row(2).item.flags & tree_flags::selected);
  // out of the window and back: the rows come from the index with their marks
  const long far = contract->data_set->get_active_set().count() - 1;
  presenter->scroll_to(far);
  ASSERT_GT(presenter->top_row(), 4);
  EXPECT_TRUE(presenter->is_row_selected(2));
  presenter->scroll_to(0);
  EXPECT_TRUE(presenter->row(2).item.flags & tree_flags::selected);
  EXPECT_TRUE(presenter->row(4).item.flags & tree_flags::selected);
  EXPECT_FALSE(presenter->row(3).item.flags & tree_flags::selected);
  // an additive move onto a marked row: kept with keep-mark, else toggled off
  presenter->set_current_row(4, true, true);
  EXPECT_EQ(sel.count(), 2u);
  EXPECT_TRUE(presenter->is_row_selected(4));
  presenter->set_current_row(4, true);
  EXPECT_EQ(sel.count(), 1u);
  EXPECT_FALSE(presenter->is_row_selected(4));
  EXPECT_FALSE(presenter->row(4).item.flags & tree_flags::selected);
  // a plain move onto a selected row clears the rest and selects it again
  presenter->set_current_row(4, true);
  ASSERT_EQ(sel.count(), 2u);
  presenter->set_current_row(2);
  ASSERT_EQ(sel.count(), 1u);
  EXPECT_EQ(sel.first_selected(), store->GetQItem("A12"));
  EXPECT_TRUE(presenter->is_row_selected(2));
  EXPECT_FALSE(presenter->is_row_selected(4));
  expect_ok();
}

TEST_F(Activity_table, AdditiveMovesNeedTheSpreadsheetsPermission) {
  iSelection_set& sel = open_selecting();
  presenter->set_current_row(2);
  presenter->set_current_row(4, true);  // not allowed: a plain move
  ASSERT_EQ(sel.count(), 1u);
  EXPECT_EQ(sel.first_selected(), store->GetQItem("A14"));
  EXPECT_FALSE(presenter->is_row_selected(2));
}

TEST_F(Activity_table, SelectionSetMovesTheCurrentRowAndBack) {
  iSelection_set& sel = open_selecting();
  presenter->set_current_row(2);
  // an item far below the window: the window moves to it and marks it
  const long far = contract->data_set->get_active_set().count() - 1;
  Index_cursor at;
  ASSERT_TRUE(contract->data_set->get_active_set().locate(far, at));
  qItem* far_item = at.item()->item;
  ASSERT_NE(far_item, nullptr);
  sel.clear();
  sel.add(*far_item);
  ASSERT_TRUE(presenter->sync_from_selection());
  EXPECT_EQ(presenter->current_row(), far);
  EXPECT_EQ(presenter->row(static_cast<int>(far - presenter->top_row())).item.item, far_item);
  EXPECT_TRUE(presenter->is_row_selected(far));
  EXPECT_FALSE(presenter->is_row_selected(2));  // the set no longer holds it
  EXPECT_EQ(sel.count(), 1u);
  // and back: the current row's item becomes the set
  presenter->set_current_row(2);
  ASSERT_EQ(sel.count(), 1u);
  EXPECT_EQ(sel.first_selected(), store->GetQItem("A12"));
  EXPECT_FALSE(presenter->is_row_selected(far));
  // an item the index does not show moves nothing
  sel.clear();
  sel.add(*store->GetQItem("Road"));
  EXPECT_FALSE(presenter->sync_from_selection());
  EXPECT_EQ(presenter->current_row(), 2);
  expect_ok();
}

TEST_F(Activity_table, GroupRowsSelectNothingAndQueueNoSelectionChange) {
  iSelection_set& sel = open_selecting();
  Table_container container;
  presenter->set_selection_container(&container);
  presenter->set_current_row(2);
  EXPECT_EQ(presenter->selection_change_posts(), 1);
  ASSERT_TRUE(presenter->row(0).item.is_group_entry());
  presenter->set_current_row(0);
  EXPECT_EQ(presenter->current_row(), 0);
  EXPECT_EQ(sel.count(), 0u);
  EXPECT_FALSE(presenter->is_row_selected(0));
  EXPECT_FALSE(presenter->is_row_selected(2));
  EXPECT_EQ(presenter->selection_change_posts(), 1);
}

TEST_F(Activity_table, ASpreadsheetOutsideTheSelectionLeavesTheSetAlone) {
  iSelection_set& sel = open_selecting();
  sel.add(*store->GetQItem("A14"));
  presenter->set_selection_flags(selection_flag::no_part);
  presenter->set_current_row(2);
  EXPECT_EQ(presenter->current_row(), 2);
  ASSERT_EQ(sel.count(), 1u);
  EXPECT_EQ(sel.first_selected(), store->GetQItem("A14"));
  EXPECT_FALSE(presenter->is_row_selected(2));
  presenter->clear_selection();
  EXPECT_EQ(sel.count(), 1u);
  EXPECT_FALSE(presenter->sync_from_selection());
}

TEST_F(Activity_table, ClearSelectionUnmarksEveryRow) {
  iSelection_set& sel = open_selecting();
  presenter->set_selection_flags(selection_flag::additive_allowed);
  presenter->set_current_row(2);
  presenter->set_current_row(4, true);
  presenter->clear_selection();
  EXPECT_EQ(sel.count(), 0u);
  EXPECT_FALSE(presenter->is_row_selected(2));
  EXPECT_FALSE(presenter->is_row_selected(4));
  EXPECT_FALSE(presenter->row(4).item.flags & tree_flags::selected);
  EXPECT_EQ(presenter->layout().marked_first_column, -1);
  EXPECT_FALSE(presenter->layout().column_range_marked);
}

// --- contract switch ---

TEST_F(Activity_table, ContractSwitchTakesTheNewOptionsAndCollector) {
  contract->group_display_options.state = Group_display_options::valid;
  contract->group_display_options.options = 0x7;
  open();
  EXPECT_EQ(presenter->iteration_depth(), 0x7u);
  EXPECT_EQ(presenter->iteration_instructions(), &contract->group_display_options);
  ASSERT_NE(presenter->data_collector(), nullptr);
  EXPECT_EQ(presenter->data_collector(), contract->collector);
  presenter->set_current_row(2);

  Contract_ptr second = sample_test::road_contract(*store);
  Presentation_resolver resolver(*second.get(), library, *store, evaluator);
  ASSERT_NE(resolver.get_data_set(), nullptr);
  server.add_change_listener(&second->data_set->change_listener());
  second->data_set->collect_data();
  presenter->set_contract(resolver);
  presenter->refresh();
  // the new record's options, the new collector; the old contract lives on with us
  EXPECT_EQ(presenter->iteration_instructions(), &second->group_display_options);
  EXPECT_EQ(presenter->iteration_depth(), second->group_display_options.options);
  EXPECT_EQ(presenter->data_collector(), second->collector);
  EXPECT_NE(presenter->data_collector(), contract->collector);
  EXPECT_NE(contract->collector, nullptr);
  EXPECT_EQ(presenter->current_row(), -1);
  EXPECT_GT(presenter->column_count(), 0);
  expect_ok();

  // only the collector is replaced; the columns stay
  const int columns = presenter->column_count();
  auto replacement = contract->collector;
  presenter->set_data_collector(replacement);
  EXPECT_EQ(presenter->data_collector(), replacement);
  EXPECT_EQ(presenter->column_count(), columns);
  presenter->empty_hook_a();
  server.remove_change_listener(&second->data_set->change_listener());
  presenter.reset();
}

// Collector code put into the shown presentation's current content reaches the
// presenter as a new collector with the default columns; a presenter that shows
// nothing keeps what it has.
TEST_F(Activity_table, CollectorCodePutIntoThePresentationIsTaken) {
  open();
  const std::shared_ptr<Auto_data_collector> before = presenter->data_collector();
  ASSERT_NE(before, nullptr);
  ASSERT_EQ(before->definition().group_by.size(), 1u);
  const int columns = presenter->column_count();
  Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
  Auto_collector_instructions* code = resolver.get_auto_code();
  ASSERT_NE(code, nullptr);
  code->definition.group_by.push_back("self.Name");

  EXPECT_TRUE(presenter->take_collector_from_current_code());
  ASSERT_NE(presenter->data_collector(), before);
  EXPECT_EQ(presenter->data_collector()->definition().group_by,
            (std::vector<std::string>{"self.Location.Name", "self.Name"}));
  EXPECT_EQ(presenter->column_count(), columns);
  EXPECT_EQ(before->definition().group_by.size(), 1u) << "the old collector is left as it was";
  expect_ok();

  Data_set_spreadsheet_presenter_with_sensors idle(view, sensors, evaluator, &selection);
  EXPECT_FALSE(idle.take_collector_from_current_code());
  EXPECT_EQ(idle.data_collector(), nullptr);
}

}  // namespace

namespace {

// Frozen Name and right-margin Duration columns, rows 600 high and a footer
// band given as a share of the view.
const char* framed_table = R"(columns
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "self.Name"
margin left
column TEXT "Start" 2000
expr 1 1 "self.Start"
column TEXT "Finish" 2000
expr 1 1 "self.Finish"
column TEXT "Duration" 1500
expr 0 1 "=acc 0"
expr 1 1 "self.Duration"
margin right
settings
setting 9 "<none>"
setting 77 "2000"
setting 78 "1"
row_height 600
collect Activity Activities
group "self.Location.Name"
sum "Duration"
)";

}  // namespace

// The refresh lays the view out from the contract: the settings give the
// layout parameters, the rectangle and the parameters the bands, the frozen
// and right-margin columns the column bands; the rows fill what is left.
TEST_F(Activity_table, RefreshLaysTheViewOutFromTheContract) {
  std::string error;
  ASSERT_TRUE(library.add_stored("Framed", framed_table, error)) << error;
  contract->presentation_name = "Framed";
  contract->set_view_rect({0, 0, 20000, 4500});
  contract->layout_parameters[0] = 500;   // the column header
  contract->layout_parameters[1] = 1500;  // the footer: 15 % of the view
  open();
  const auto& words = contract->layout_parameters;
  EXPECT_EQ(words[10], 600);
  EXPECT_EQ(words[9], 0x100);  // the footer is a share of the view
  EXPECT_EQ(words[1], 1500);
  EXPECT_EQ(words[6], 2);
  const Presenter_layout& l = presenter->layout();
  EXPECT_EQ(l.view_width, 20000);
  EXPECT_EQ(l.column_header_band, 4000);
  EXPECT_EQ(l.column_footer_band, 1500);
  EXPECT_EQ(l.right_margin_width, 1500);
  EXPECT_EQ(l.data_width, 20000 - 4000 - 1500);
  EXPECT_EQ(l.row_header_band, 500);
  EXPECT_TRUE(l.footer_is_percentage);
  EXPECT_EQ(l.row_footer_band, 1500 * 4500 / 10000);
  EXPECT_EQ(l.data_height, 4500 - 500 - 675);
  // rows of 600 until the data area is covered
  EXPECT_EQ(presenter->visible_rows(), (3325 + 599) / 600);
  EXPECT_EQ(l.rows_extent, presenter->visible_rows() * 600);
  EXPECT_EQ(contract->pixel_rect, (std::array<std::int32_t, 4>{400, 550, 400, 725}));
  EXPECT_EQ(contract->content_size, (std::array<std::int32_t, 2>{0, 0}));  // not a host that sizes itself
}

// Without a footer height in the settings there is no footer band; a host that
// sizes itself to its content gets the bands and the rows as its size.
TEST_F(Activity_table, RefreshSizesAHostToItsContent) {
  contract->set_view_rect({0, 0, 12000, 4500});
  contract->layout_parameters[0] = 450;
  contract->layout_parameters[1] = 1500;
  contract->set_host_flags(contract_option::sizes_to_content);
  open();
  EXPECT_EQ(contract->layout_parameters[1], 0);
  EXPECT_EQ(contract->layout_parameters[10], 0);
  const Presenter_layout& l = presenter->layout();
  EXPECT_EQ(l.row_footer_band, 0);
  EXPECT_EQ(l.column_header_band, 0);  // no frozen columns
  EXPECT_EQ(l.column_footer_band, 0);
  ASSERT_GT(presenter->visible_rows(), 0);
  EXPECT_EQ(contract->content_size, (std::array<std::int32_t, 2>{12000, 450 + l.rows_extent}));
}

namespace {

// The items of the rows the knob was told about, by how they left.
struct Row_notice_knob : Spreadsheet_manipulator_knob {
  std::vector<const qItem*> removed, detached;
  static const qItem* item_of(Index_cursor& row) { return row.item() ? row.item()->item : nullptr; }
  int on_row_removed(Index_cursor& row) override {
    removed.push_back(item_of(row));
    return 0;
  }
  int on_row_detached(Index_cursor& row) override {
    detached.push_back(item_of(row));
    return 0;
  }
};

// The moves the knob is asked for, by the rows' items.
struct Graphics_move_knob : Spreadsheet_manipulator_knob {
  std::map<const qItem*, std::vector<std::int32_t>> moves;
  int move_row_graphics(Index_cursor& row, int, std::int32_t dy) override {
    moves[row.item() ? row.item()->item : nullptr].push_back(dy);
    return 0;
  }
};

}  // namespace

// Rows that leave the window together move the graphics of the rows left
// once, by their whole height: a jump, which takes every row out, moves none,
// and a printed page's advance moves each row of the next page once.
TEST_F(Activity_table, RowsLeavingTogetherMoveTheRowsLeftOnce) {
  Graphics_move_knob knob;
  contract->set_knob(&knob);
  open();
  ASSERT_GT(presenter->visible_rows(), 3);
  presenter->scroll_to(10);
  EXPECT_TRUE(knob.moves.empty()) << "the rows that went are not moved first";
  presenter->scroll_to(0);
  knob.moves.clear();
  std::int32_t page_height = 0;
  for (int r = 0; r < presenter->visible_rows(); ++r) page_height += presenter->row(r).height;
  Print_page_record record{};
  presenter->advance_print_page(record);
  ASSERT_FALSE(knob.moves.empty());
  std::int32_t taken = 0;
  for (const auto& [item, dys] : knob.moves) {
    ASSERT_EQ(dys.size(), 1u) << "each row moves once";
    if (taken == 0) taken = dys.front();
    EXPECT_EQ(dys.front(), taken) << "by the same height";
  }
  EXPECT_LT(taken, 0);
  EXPECT_GE(-taken, page_height / 2) << "the page's rows went together";
  expect_ok();
  presenter.reset();
  contract->set_knob(nullptr);
}

// Rows that scroll out at the top are removed for the knob, rows that scroll
// out at the bottom detached, each once, as the rows they were.
TEST_F(Activity_table, TheKnobHearsAtWhichEndARowLeft) {
  Row_notice_knob knob;
  contract->set_knob(&knob);
  open();
  ASSERT_GT(presenter->visible_rows(), 3);
  const auto row_items = [&](int first, int last) {
    std::vector<const qItem*> items;
    for (int r = first; r <= last; ++r) items.push_back(presenter->row(r).item.item);
    return items;
  };
  const auto top = row_items(0, 1);
  presenter->scroll_rows(0, 900);  // two rows of 450 down
  EXPECT_EQ(knob.removed, top);
  EXPECT_TRUE(knob.detached.empty());
  knob.removed.clear();
  const int n = presenter->visible_rows();
  const auto bottom = row_items(n - 2, n - 1);
  presenter->scroll_rows(0, -900);  // and back up
  EXPECT_TRUE(knob.removed.empty());
  ASSERT_EQ(knob.detached.size(), 2u);
  // the last row goes first
  EXPECT_EQ(knob.detached[0], bottom[1]);
  EXPECT_EQ(knob.detached[1], bottom[0]);
  expect_ok();
  presenter.reset();
  contract->set_knob(nullptr);
}

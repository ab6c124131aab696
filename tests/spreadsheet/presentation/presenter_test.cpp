#include <gtest/gtest.h>

#include <map>

#include "platform/kernel/transactions/store_server.h"
#include "platform/zoZE010/vq_date.h"
#include "spreadsheet/presentation/presenter.h"
#include "../../platform/kernel/tree_data/sample_project.h"

using namespace kernel;

namespace {

const char* kActivityTable = R"(# activities by location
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
  void apply_update_commands(const std::vector<Update_command>& c) override { commands.insert(commands.end(), c.begin(), c.end()); }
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
  ASSERT_TRUE(parse_presentation(kActivityTable, h, error)) << error;
  auto* preset = h.find_as<Column_preset_definition>(component_kind::columns_preset);
  ASSERT_NE(preset, nullptr);
  ASSERT_EQ(preset->columns.size(), 4u);
  EXPECT_EQ(*preset->columns[0].get_expression_def(1, column_expr::source), "self.Name");
  EXPECT_EQ(*preset->columns[3].get_expression_def(0, column_expr::source), "=acc 0");
  const std::string long_name(5000, 'x');  // no fixed buffer for stored text
  ASSERT_TRUE(parse_presentation("settings\nsetting 9 \"" + long_name + "\"\n", h, error));
  EXPECT_EQ(h.find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings)->get_expression_def(9)->size(), 5000u);
  struct Bad { const char* text; const char* error; } bad[] = {
      {"column TEXT \"Name\"\n", "line 1"}, {"columns\nexpr 1 \"x\"\n", "line 2"},
      {"setting 9 \"open\n", "line 1"}, {"column WHAT \"a\" 1\n", "unknown cell type"}, {"frobnicate\n", "unknown"}};
  for (const Bad& b : bad) {
    Presentation_header x(Presentation_signature_string("x"));
    EXPECT_FALSE(parse_presentation(b.text, x, error)) << b.text;
    EXPECT_NE(error.find(b.error), std::string::npos) << error;
  }
}

class Activity_table : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(library.add_stored("Activities by location", kActivityTable, error)) << error;
    server.attach(store.get());
    thread = server.allocate_qthread("0", 2, nullptr);
    server.set_main_thread(thread);
    set_current_calling_thread(thread);
    server.add_change_listener(&sensors);
    contract = Contract_ptr(new Presentation_contract);
    contract->presentation_name = "Activities by location";
    contract->root = qItem_ptr(store->GetQItem("Road"));
  }
  void TearDown() override {
    presenter.reset();
    if (contract && contract->data_set) server.remove_change_listener(&contract->data_set->change_listener());
    server.remove_change_listener(&sensors);
    set_current_calling_thread(nullptr);
    server.attach(nullptr);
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
  std::string cell(int column, int row) { return view.cells[std::make_pair(column, row)]; }
  void expect_ok() {
    std::string why;
    EXPECT_TRUE(presenter->check(&why)) << why;
  }
  template <class F>
  void edit(F f) {
    {
      Store_write_scope scope(*thread);
      f();
    }
    thread->commit_transaction(true, false);
  }

  std::unique_ptr<qStore> store;
  Presentation_library library;
  Property_path_evaluator evaluator;
  Property_cell_sensors sensors{evaluator};
  Store_server server;
  qThread* thread = nullptr;
  Recording_view view;
  qStore other_store;
  iSelection_set selection{other_store};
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
  ASSERT_TRUE(library.add_stored("t", kActivityTable, error));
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
  ASSERT_TRUE(library.add_stored("later", kActivityTable, error));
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
  EXPECT_EQ(presenter->row(1).sensors.size(), 4u);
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
  EXPECT_EQ(cell(4, 1), "24");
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
  iSelection_set sel(*store);
  Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
  resolver.get_data_set();
  contract->data_set->collect_data();
  presenter = std::make_unique<Data_set_spreadsheet_presenter_with_sensors>(view, sensors, evaluator, &sel);
  presenter->set_contract(resolver);
  presenter->refresh();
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
  EXPECT_EQ(after.row_number(), found + 1);                   // and the cursor stays
  // text: groups match unless skipped
  Index_cursor top;
  ASSERT_TRUE(index.first(top));
  ASSERT_TRUE(presenter->find_entry_matching_text("SECTION 2", 0, top));
  EXPECT_TRUE(top.item()->is_group_entry());
  ASSERT_TRUE(index.first(top));
  EXPECT_FALSE(presenter->find_entry_matching_text("section 2", 0, top, true));
  ASSERT_TRUE(index.first(top));
  ASSERT_TRUE(presenter->find_entry_matching_text("excavation, section 2", 0, top, true));
  EXPECT_FALSE(top.item()->is_group_entry());
  EXPECT_FALSE(presenter->find_entry_matching_text("x", 99, top));
}

}  // namespace

// The drop-down of a combo over a presentation without its window: the
// contract its frame builds, its width from the remembered main column, and
// a table of the list opened on that contract.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/kernel/tree_data/tree_items.h"
#include "spreadsheet/sheet/sheet_zoom.h"
#include "spreadsheet/window/combo_list_contract.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "../../platform/kernel/tree_data/sample_project.h"

using namespace kernel;

namespace {

constexpr std::int32_t ratio = 264583;  // 96 pixels per inch

Column_definition_record column(Cell_type type, std::int32_t width, bool visible = true, bool icon = false) {
  Column_definition_record c;
  c.type = type;
  c.width = width;
  c.visible = visible;
  c.icon_shown = icon;
  return c;
}

TEST(Combo_list_contract, TheContractCarriesTheCombosTextsFlagsAndMode) {
  struct Case {
    const char* name;
    std::uint32_t options;
    const char* row_text;
    bool start;
    std::uint32_t mode;
  } cases[] = {
      {"nothing given", 0, "", false, contract_option::no_mode},
      {"a text row wins", combo_list_option::start_item, "Sec", false, contract_option::show_row_text},
      {"the start item bit", combo_list_option::start_item, "", false, contract_option::start_from_item},
      {"all texts", combo_list_option::combo_options | combo_list_option::column_flag | combo_list_option::none_row, "",
       false, contract_option::no_mode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Combo_list_command command;
    command.presentation_name = "Activity__Road.Tree";
    command.columns_text = "Name; From";
    command.collector_text = "filter";
    command.collector_text2 = "order";
    command.options_source = "options";
    command.options = c.options;
    command.row_text = c.row_text;
    Contract_ptr k = build_combo_list_contract(command);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->presentation_name, "Activity__Road.Tree");
    EXPECT_EQ(k->combo_columns_source, "Name; From");
    EXPECT_EQ(k->collector_text, "filter");
    EXPECT_EQ(k->collector_text2, "order");
    EXPECT_EQ(k->given_options_source, "options");
    EXPECT_EQ(k->get_mode_flags(), c.mode);
    EXPECT_EQ(k->get_host_flags(), contract_option::sizes_to_content);
    EXPECT_EQ(static_cast<std::uint32_t>(k->painter_flags), 4093u);
    EXPECT_EQ(k->margins, (std::array<std::int32_t, 2>{7, 7}));
    EXPECT_EQ(k->has_combo_options(), (c.options & combo_list_option::combo_options) != 0);
    EXPECT_EQ(contract_flag_test(k->option_flags, contract_option::combo_flag8),
              (c.options & combo_list_option::column_flag) != 0);
    EXPECT_EQ(contract_flag_test(k->option_flags, contract_option::build_none_row),
              (c.options & combo_list_option::none_row) != 0);
    if (*c.row_text) {
      EXPECT_EQ(k->row_text, c.row_text);
    }
  }
}

TEST(Combo_list_contract, TheColumnsWidthCountsTheOtherVisibleColumnsTheExtentAndTheirRoom) {
  // 2645.83 HIMETRIC are 100 pixels
  struct Case {
    const char* name;
    std::vector<Column_definition_record> columns;
    std::uint32_t extent;
    std::uint8_t remembered;
    std::int32_t width;
  } cases[] = {
      {"plain columns", {column(Cell_type::text, 2646), column(Cell_type::text, 2646)}, 50, 0, 100 + 50 + 37},
      {"a tree column", {column(Cell_type::tree, 2646), column(Cell_type::text, 2646)}, 50, 0, 100 + 50 + 83},
      {"a hidden icon column", {column(Cell_type::text, 2646), column(Cell_type::icon, 2646, false)}, 50, 0, 50 + 83},
      {"a column showing an icon",
       {column(Cell_type::text, 2646), column(Cell_type::text, 2646, true, true)},
       0,
       1,
       100 + 83},
      {"nothing remembered", {column(Cell_type::text, 2646), column(Cell_type::text, 2646)}, 0, 255, 200 + 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Column_preset_definition preset;
    preset.columns = c.columns;
    EXPECT_EQ(combo_drop_down_width(preset, c.extent, c.remembered, ratio), c.width);
  }
}

// A list over a tree definition of the road's locations, in the sample's
// presentations: the drop-down a location combo of an activity opens.
class Combo_list_memory : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    ASSERT_GE(library.load_from_store(*store), 1u);
    const qType* type = store->GetEntityType(tree_definition_type_name);
    ASSERT_NE(type, nullptr);
    source = store->create_item(*type, "RoadLocations");
    ASSERT_NE(source, nullptr);
    store->set_property(*source, "Root", Property_value(store->GetQItem("Road")->GetId()));
    store->set_property(*source, "Collection", Property_value(std::string("Locations")));
    store->set_property(*source, "Definition", Property_value(std::string()));
    list.set_view_rect({0, 0, 300, 356});
  }
  Combo_list_command command(std::int32_t cell_width) {
    Combo_popup_definition d;
    d.list_flags = Combo_popup_definition::item_list;
    d.collection = variant::item(source);
    d.presentation_key = "Activity__RoadLocations";
    d.columns_source = "Name; From; To";
    d.context_item = store->GetQItem("A11");
    Combo_list_command out;
    EXPECT_TRUE(combo_list_command_of(d, cell_width, out));
    return out;
  }
  // One opening: the contract sized (Ctrl held: `reset`) and shown in a table.
  struct Opening {
    Contract_ptr contract;
    Combo_list_command command;
  };
  Opening open(std::int32_t cell_width, bool reset = false) {
    Opening o{nullptr, command(cell_width)};
    o.contract = build_combo_list_contract(o.command);
    Presentation_resolver r(*o.contract.get(), library, *store, evaluator);
    size_combo_drop_down(r, o.command, reset, ratio);
    apply_combo_main_column(r, ratio);
    o.contract->set_view_rect(combo_list_view_rect(o.command, ratio));
    list.close_presentation();
    EXPECT_TRUE(list.open_combo_list(library, *store, o.contract));
    return o;
  }
  std::uint32_t memory() {
    Presentation_header* h = library.get_presentation(Presentation_signature_string("Activity__RoadLocations"));
    if (!h) return 0;
    const auto* s = h->find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings);
    return s ? s->combo_column_memory : 0;
  }
  // The user drags the main column to `pixels` wide; the next paint remembers it.
  void resize_main_column(Opening& o, std::int32_t pixels) {
    o.contract->preset->columns[0].width = static_cast<std::int32_t>((std::int64_t{pixels} * ratio + 9999) / 10000);
    Presentation_resolver r(*o.contract.get(), library, *store, evaluator);
    EXPECT_TRUE(remember_combo_main_column(r, ratio));
  }

  struct Host : Spreadsheet_frame::iHost {
    void invalidate() override {}
    void scrollbars_changed() override {}
  };
  std::unique_ptr<qStore> store;
  Presentation_library library;
  Property_path_evaluator evaluator;
  qItem* source = nullptr;
  Host host;
  Spreadsheet_frame list{host};
};

TEST_F(Combo_list_memory, TheListShowsTheSourcesRowsInTheCombosColumns) {
  Opening o = open(120);
  Spreadsheet_table& t = list.table();
  ASSERT_TRUE(t.attached());
  ASSERT_EQ(t.column_count(), 3);
  EXPECT_EQ(t.column_title(0), "Name");
  EXPECT_EQ(t.total_rows(), store->GetQItem("Road")->get_collection("Locations")->GetItemsNo());
  EXPECT_EQ(t.cell_text(0, 0), "Section 1");
  // the first column draws the tree; the list's look is the combo's presentation
  EXPECT_EQ(o.contract->preset->columns[0].type, Cell_type::tree);
  EXPECT_NE(library.get_presentation(Presentation_signature_string("Activity__RoadLocations")), nullptr);
  // the host sizes itself to the rows: their height is known
  EXPECT_GT(o.contract->content_size[1], 0);
  // a row of the list names its item as the choice
  Combo_popup_definition chosen;
  ASSERT_TRUE(t.presenter()->choose_row_item(chosen, {0, 2}));
  EXPECT_EQ(chosen.value_item, store->GetQItem("L3"));
}

TEST_F(Combo_list_memory, TheMainColumnsWidthIsRememberedAcrossOpeningsAndCtrlForgetsIt) {
  // nothing remembered: the cell's width within 150..370
  Opening first = open(120);
  EXPECT_EQ(first.command.width, 150);
  EXPECT_EQ(first.command.height, 370);
  EXPECT_EQ(open(500).command.width, 370);
  // the first paint remembers the main column (the tree column, 0) and its width
  Opening shown = open(120);
  resize_main_column(shown, 90);
  EXPECT_EQ(memory(), (1u << 28) | 90u);
  // opened again: wide enough for the other columns, the main one and the tree's room
  Opening again = open(120);
  const std::int32_t others = static_cast<std::int32_t>(
      (std::int64_t{again.contract->preset->columns[1].width} + again.contract->preset->columns[2].width) * 10000 /
      ratio);
  EXPECT_EQ(again.command.width, std::min(others + 90 + 83, 370));
  // the table shows the main column at the remembered width, which reads back unchanged
  EXPECT_EQ(list.table().column_width(0), (90 * ratio + 9999) / 10000);
  {
    Presentation_resolver r(*again.contract.get(), library, *store, evaluator);
    EXPECT_FALSE(remember_combo_main_column(r, ratio));
  }
  EXPECT_EQ(memory(), (1u << 28) | 90u);
  // a wider cell keeps its width
  EXPECT_EQ(open(360).command.width, std::max(360, std::min(others + 90 + 83, 370)));
  // a narrow main column: the width never falls below the cell's nor 150
  Opening narrow = open(120);
  resize_main_column(narrow, 1);
  EXPECT_EQ(open(20).command.width, std::max(150, std::min(others + 1 + 83, 370)));
  // Ctrl held: forgotten, the cell's width
  EXPECT_EQ(open(200, true).command.width, 200);
  EXPECT_EQ(memory() & 0x0fffffffu, 0u);
}

TEST_F(Combo_list_memory, ListsOfStoreItemsOpenAsATableAndListsOfValuesDoNot) {
  qItem* l1 = store->GetQItem("L1");
  qItem* l2 = store->GetQItem("L2");
  qItem* a11 = store->GetQItem("A11");
  ASSERT_TRUE(l1 && l2 && a11);
  Combo_popup_definition item;
  item.list_flags = Combo_popup_definition::item_list;
  item.collection = variant::item(source);
  Combo_popup_definition entries;
  entries.list_flags = Combo_popup_definition::item_list;
  entries.entries = {variant::item(l2), variant::item(l1)};
  struct Case {
    const char* name;
    Combo_popup_definition definition;
    bool opens;
    std::vector<qItem*> listed;  // the rows of a list of entries, in order
  };
  Combo_popup_definition plain = item;
  plain.list_flags = 0;
  Combo_popup_definition number = item;
  number.collection = variant(5);
  Combo_popup_definition fixed = item;
  Fixed_table table;
  fixed.table = &table;
  Combo_popup_definition value = entries;
  value.entries.push_back(variant(7));
  Combo_popup_definition mixed = entries;
  mixed.entries.push_back(variant::item(a11));
  Combo_popup_definition nothing = entries;
  nothing.entries = {variant::item(nullptr)};
  const Case cases[] = {
      {"one store item", item, true, {}},
      {"store items of one type, in their order", entries, true, {l2, l1}},
      {"no item list", plain, false, {}},
      {"a number", number, false, {}},
      {"a fixed table without rows", fixed, false, {}},
      {"a value among the items", value, false, {}},
      {"items of two types", mixed, false, {}},
      {"Nothing alone", nothing, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Combo_list_command out;
    ASSERT_EQ(combo_list_command_of(c.definition, 100, out), c.opens);
    if (!c.opens) continue;
    EXPECT_EQ(out.columns_text, combo_default_columns);  // no columns source: the names
    std::vector<qItem*> listed;
    for (const qItem_ptr& i : out.listed) listed.push_back(i.get());
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(out.source.get(), c.listed.empty() ? source : nullptr);
    EXPECT_EQ(out.listed_type, c.listed.empty() ? std::string() : std::string("Location"));
  }
  // the cell's item is where the list starts; the none entry its first row
  item.value_item = l2;
  item.list_flags |= Combo_popup_definition::none_entry;
  Combo_list_command out;
  ASSERT_TRUE(combo_list_command_of(item, 100, out));
  EXPECT_EQ(out.start_item.get(), l2);
  EXPECT_NE(out.options & combo_list_option::start_item, 0u);
  EXPECT_NE(out.options & combo_list_option::none_row, 0u);
}

// A Basic collection's or a reference's items: the table shows them in the
// list's order, "<none>" after the first when offered, an item deleted
// before the opening left out.
TEST_F(Combo_list_memory, AListOfItemsIsATableOfThoseItemsInItsOrder) {
  qItem* gone = store->create_item(*store->GetEntityType("Location"), "L8");
  ASSERT_NE(gone, nullptr);
  const qItem_ptr keep(gone);  // a list may still name it
  ASSERT_TRUE(store->delete_item(*gone));
  Combo_popup_definition d;
  d.list_flags = Combo_popup_definition::item_list | Combo_popup_definition::none_entry;
  d.presentation_key = "Activity__Road.Locations";
  d.context_item = store->GetQItem("A11");
  for (qItem* i : {store->GetQItem("L3"), store->GetQItem("L1"), gone, store->GetQItem("L6")})
    d.entries.push_back(variant::item(i));
  Combo_list_command command;
  ASSERT_TRUE(combo_list_command_of(d, 120, command));
  Contract_ptr contract = build_combo_list_contract(command);
  {
    Presentation_resolver r(*contract.get(), library, *store, evaluator);
    size_combo_drop_down(r, command, false, ratio);
  }
  contract->set_view_rect(combo_list_view_rect(command, ratio));
  ASSERT_TRUE(list.open_combo_list(library, *store, contract));
  Spreadsheet_table& t = list.table();
  ASSERT_EQ(t.total_rows(), 4);
  std::vector<std::string> shown;
  for (int r = 0; r < 4; ++r) shown.push_back(t.cell_text(0, r));
  EXPECT_EQ(shown, (std::vector<std::string>{"Section 3", "<none>", "Section 1", "Section 6"}));
  Combo_popup_definition chosen;
  ASSERT_TRUE(t.presenter()->choose_row_item(chosen, {0, 2}));
  EXPECT_EQ(chosen.value_item, store->GetQItem("L1"));
  // an item made while the list is open is no row of it
  store->create_item(*store->GetEntityType("Location"), "L9");
  EXPECT_EQ(t.total_rows(), 4);
  EXPECT_NE(library.get_presentation(Presentation_signature_string("Activity__Road.Locations")), nullptr);
  list.close_presentation();
}

// The lists of pattern, line and font cells: a table of the fixed table's
// one column, its values as rows in their order, each row standing for its
// value; nothing of the store joins them.
TEST_F(Combo_list_memory, AFixedTableIsATableOfItsValuesInTheirOrder) {
  set_installed_fonts({"Serif One", "Mono Two", "Sans Three"});
  struct Case {
    const char* name;
    const Fixed_table& table;
    Cell_type type;
    std::vector<std::string> texts;
    variant third;  // the value the third row stands for
  } cases[] = {
      {"patterns", build_pattern_table(), Cell_type::pattern, {"0", "1", "2", "3", "4", "5"}, variant(2)},
      {"lines", build_line_table(), Cell_type::windows_line, {"0", "1", "2", "3", "4", "5"}, variant(2)},
      {"fonts",
       build_installed_fonts_table(),
       Cell_type::text,
       {"Serif One", "Mono Two", "Sans Three"},
       variant(vq_string("Sans Three"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Combo_popup_definition d;
    d.table = &c.table;
    d.list_flags = Combo_popup_definition::fixed_table;
    d.context_item = store->GetQItem("A11");
    Combo_list_command command;
    ASSERT_TRUE(combo_list_command_of(d, 90, command));
    ASSERT_TRUE(command.table);
    Contract_ptr contract = build_combo_list_contract(command);
    {
      Presentation_resolver r(*contract.get(), library, *store, evaluator);
      size_combo_drop_down(r, command, false, ratio);
    }
    EXPECT_EQ(command.width, 150);  // nothing remembered: the cell's width within 150..370
    contract->set_view_rect(combo_list_view_rect(command, ratio));
    list.close_presentation();
    ASSERT_TRUE(list.open_combo_list(library, *store, contract));
    Spreadsheet_table& t = list.table();
    ASSERT_EQ(t.column_count(), 1);
    EXPECT_EQ(t.column_title(0), c.table.column_name);
    EXPECT_EQ(contract->preset->columns[0].type, c.type);
    EXPECT_EQ(contract->preset->columns[0].width, 3000);
    ASSERT_EQ(t.total_rows(), static_cast<long>(c.texts.size()));
    std::vector<std::string> shown;
    for (int r = 0; r < static_cast<int>(c.texts.size()); ++r) shown.push_back(t.cell_text(0, r));
    EXPECT_EQ(shown, c.texts);
    // the third row stands for its value, of the value's kind
    const kernel::iData_row* third = contract->data_set->data_row(t.presenter()->row(2).item);
    ASSERT_NE(third, nullptr);
    const variant value = combo_table_value(*third);
    EXPECT_EQ(value.GetTypeCode(), c.third.GetTypeCode());
    EXPECT_EQ(Var2String(value).str(), Var2String(c.third).str());
    // an item made while the list is open is no row of it
    store->create_item(*store->GetEntityType("Location"), std::string("L9") + c.name);
    EXPECT_EQ(t.total_rows(), static_cast<long>(c.texts.size()));
    // the table's rows and columns stay its own in every copy of the contract
    for (const std::uint32_t mask : {derive_mask::source | derive_mask::columns, derive_mask::presentation}) {
      Presentation_resolver r(*contract.get(), library, *store, evaluator);
      Contract_ptr copy = r.derive_contract(mask);
      Presentation_resolver again(*copy.get(), library, *store, evaluator);
      iData_set* set = again.get_data_set();
      ASSERT_NE(set, nullptr);
      set->collect_data();
      EXPECT_EQ(set->get_active_set().count(), static_cast<long>(c.texts.size()));
      ASSERT_NE(again.get_columns_preset(), nullptr);
      EXPECT_EQ(again.get_columns_preset()->columns[0].type, c.type);
    }
    Contract_ptr fresh = Presentation_resolver::derive_contract(*contract.get());
    Presentation_resolver r(*fresh.get(), library, *store, evaluator);
    ASSERT_NE(r.get_columns_preset(), nullptr);
    EXPECT_EQ(r.get_columns_preset()->columns[0].type, c.type);
    ASSERT_NE(r.get_data_set(), nullptr);
    list.close_presentation();
  }
  // a table without rows opens nothing
  Fixed_table empty;
  Combo_popup_definition d;
  d.table = &empty;
  Combo_list_command command;
  EXPECT_FALSE(combo_list_command_of(d, 90, command));
  set_installed_fonts({});
}

// A list of items keeps its items when its contract is copied to refresh
// it: the copy does not show every item of their type.
TEST_F(Combo_list_memory, ACopiedContractOfAListOfItemsKeepsThoseItems) {
  Combo_popup_definition d;
  d.list_flags = Combo_popup_definition::item_list;
  d.presentation_key = "Activity__Road.Locations";
  d.context_item = store->GetQItem("A11");
  for (qItem* i : {store->GetQItem("L3"), store->GetQItem("L1")}) d.entries.push_back(variant::item(i));
  Combo_list_command command;
  ASSERT_TRUE(combo_list_command_of(d, 120, command));
  Contract_ptr contract = build_combo_list_contract(command);
  const std::vector<qItem*> listed = {store->GetQItem("L3"), store->GetQItem("L1")};
  Presentation_resolver r(*contract.get(), library, *store, evaluator);
  ASSERT_NE(r.get_columns_preset(), nullptr);  // the list's presentation, made on first use
  ASSERT_NE(r.get_data_set(), nullptr);
  EXPECT_EQ(r.get_data_set()->source_items(), listed);
  struct Case {
    const char* name;
    Contract_ptr copy;
  } cases[] = {{"source dropped", r.derive_contract(derive_mask::source)},
               {"everything dropped", r.derive_contract(derive_mask::source | derive_mask::columns |
                                                        derive_mask::collector | derive_mask::presentation)},
               {"a fresh contract", Presentation_resolver::derive_contract(*contract.get())}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Presentation_resolver again(*c.copy.get(), library, *store, evaluator);
    ASSERT_NE(again.get_columns_preset(), nullptr);
    iData_set* set = again.get_data_set();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->source_items(), listed);
  }
}

// A Basic collection that is a store item's collection property: the list
// shows that collection, so that it follows the store; its elements name
// the rows only when they are no such collection.
TEST_F(Combo_list_memory, AStoreCollectionIsShownAsThatCollection) {
  qItem* road = store->GetQItem("Road");
  Combo_popup_definition d;
  d.list_flags = Combo_popup_definition::item_list;
  d.presentation_key = "Activity__Road.Locations";
  d.context_item = store->GetQItem("A11");
  const qCollection* locations = road->get_collection("Locations");
  for (std::int32_t i = 0; i < locations->GetItemsNo(); ++i)
    d.entries.push_back(variant::item(locations->GetItemAtPos(i)));
  d.collection_owner = qItem_ptr(road);
  d.collection_member = "Locations";
  Combo_list_command command;
  ASSERT_TRUE(combo_list_command_of(d, 120, command));
  EXPECT_EQ(command.root.get(), road);
  EXPECT_EQ(command.collection, "Locations");
  EXPECT_TRUE(command.listed.empty());
  Contract_ptr contract = build_combo_list_contract(command);
  {
    Presentation_resolver r(*contract.get(), library, *store, evaluator);
    EXPECT_EQ(r.get_source_kind(), Source_kind::member_collection);
    EXPECT_NE(r.get_columns_preset(), nullptr);
    EXPECT_NE(r.get_data_set(), nullptr);
  }
  contract->set_view_rect(combo_list_view_rect(command, ratio));
  ASSERT_TRUE(list.open_combo_list(library, *store, contract));
  Spreadsheet_table& t = list.table();
  EXPECT_EQ(t.total_rows(), locations->GetItemsNo());
  EXPECT_EQ(t.cell_text(0, 0), "Section 1");
  ASSERT_NE(contract->data_set, nullptr);
  EXPECT_EQ(contract->data_set->source_owner(), road);
  EXPECT_EQ(contract->data_set->source_collection(), "Locations");
  Combo_popup_definition chosen;
  ASSERT_TRUE(t.presenter()->choose_row_item(chosen, {0, 1}));
  EXPECT_EQ(chosen.value_item, locations->GetItemAtPos(1));
  list.close_presentation();
  // no such collection, or its owner gone: the elements are the rows
  struct Case {
    const char* name;
    const char* member;
  } cases[] = {{"no member", ""}, {"no collection of that name", "Nothing"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Combo_popup_definition other = d;
    other.collection_member = c.member;
    Combo_list_command out;
    ASSERT_TRUE(combo_list_command_of(other, 120, out));
    EXPECT_EQ(out.root.get(), nullptr);
    EXPECT_EQ(out.listed.size(), d.entries.size());
  }
}

// A reference's list is every stored item of the referred type: the table
// collects the type's instances (made or deleted later: followed in the
// store), not the items listed when it was described. Its row of an item
// deleted before the table took the change in is no choice.
TEST_F(Combo_list_memory, AReferencesListIsEveryItemOfItsTypeAndADeletedItemsRowIsNoChoice) {
  const qType* location = store->GetEntityType("Location");
  ASSERT_NE(location, nullptr);
  const qCollection* all = location->GetQAllItemCollection();
  ASSERT_NE(all, nullptr);
  Combo_popup_definition d;
  d.list_flags = Combo_popup_definition::item_list;
  d.presentation_key = "Activity::Location";
  d.context_item = store->GetQItem("A11");
  for (std::int32_t i = 0; i < all->GetItemsNo(); ++i) d.entries.push_back(variant::item(all->GetItemAtPos(i)));
  ASSERT_FALSE(d.entries.empty());
  struct Case {
    const char* name;
    const qType* type;
    bool every;
  } cases[] = {
      {"the referred type", location, true},
      {"another type", store->GetEntityType("Activity"), false},
      {"no type: a Basic collection", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Combo_popup_definition listed = d;
    listed.entries_type = c.type;
    Combo_list_command out;
    ASSERT_TRUE(combo_list_command_of(listed, 120, out));
    EXPECT_EQ(out.every_item, c.every);
    EXPECT_EQ(out.listed_type, "Location");
    Contract_ptr k = build_combo_list_contract(out);
    EXPECT_EQ(k->source_type, "Location");
    EXPECT_EQ(k->listed_items.empty(), c.every);
  }
  d.entries_type = location;
  Combo_list_command command;
  ASSERT_TRUE(combo_list_command_of(d, 120, command));
  Contract_ptr contract = build_combo_list_contract(command);
  {
    Presentation_resolver r(*contract.get(), library, *store, evaluator);
    size_combo_drop_down(r, command, false, ratio);
  }
  contract->set_view_rect(combo_list_view_rect(command, ratio));
  ASSERT_TRUE(list.open_combo_list(library, *store, contract));
  Spreadsheet_table& t = list.table();
  ASSERT_NE(contract->data_set, nullptr);
  EXPECT_EQ(contract->data_set->source_type(), location);
  EXPECT_EQ(t.total_rows(), static_cast<long>(d.entries.size()));
  // L3 deleted: no server tells this table, so its row still shows it
  qItem* l3 = store->GetQItem("L3");
  ASSERT_NE(l3, nullptr);
  const qItem_ptr keep(l3);
  int l3_row = -1;
  for (int r = 0; r < t.presenter()->visible_rows(); ++r)
    if (t.presenter()->row(r).item.item == l3) l3_row = r;
  ASSERT_GE(l3_row, 0);
  ASSERT_TRUE(store->delete_item(*l3));
  ASSERT_EQ(t.presenter()->row(l3_row).item.item, l3);
  Combo_popup_definition chosen;
  EXPECT_FALSE(t.presenter()->choose_row_item(chosen, {0, l3_row}));
  EXPECT_EQ(chosen.value_item, nullptr);
  // the other rows are still choices
  const int other = l3_row == 0 ? 1 : 0;
  ASSERT_TRUE(t.presenter()->choose_row_item(chosen, {0, other}));
  EXPECT_EQ(chosen.value_item, t.presenter()->row(other).item.item);
  list.close_presentation();
}

}  // namespace

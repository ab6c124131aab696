// The user bars' table and its layout preset: records read from the store's
// "s_Toolbar" items and refreshed in place, the preset kept in
// "#UserSettings" and fitted to the screen, and the per-bar statistics block.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "shell/document/project_presentations.h"
#include "shell/document/toolbar_table.h"
#include "shell/document/user_layout_presets.h"
#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

// Works on the sample project's store and adds pages and bars to it. The helpers report with
// EXPECT because gtest's ASSERT macros can only be used in functions returning void.
class Toolbar_table_over_sample : public sample_test::Sample_project {
protected:
  Toolbar_table_over_sample() : Sample_project(sample_test::Library::empty) {}

  qItem& new_page(std::int32_t z_order) {
    qItem* page = store->create_item(*store->GetEntityType("s_PageInstance"));
    EXPECT_NE(page, nullptr);
    EXPECT_TRUE(store->set_property(*page, "tbZOrder", Property_value(z_order)));
    return *page;
  }
  // Each bar gets its pages in the order given, which may differ from their tbZOrder; tests use
  // that to tell the two orders apart.
  qItem& new_bar(const std::string& title, std::int32_t key, const std::vector<qItem*>& pages) {
    qItem* bar = store->create_item(*store->GetEntityType("s_Toolbar"));
    EXPECT_NE(bar, nullptr);
    EXPECT_TRUE(store->set_property(*bar, "Title", Property_value(title)));
    EXPECT_TRUE(store->set_property(*bar, "Key", Property_value(key)));
    std::vector<Item_id> ids;
    for (qItem* p : pages) ids.push_back(p->GetId());
    // The bar's collection property has the same name as the page type, and collection_insert
    // wants its index rather than its name.
    const auto index = static_cast<std::size_t>(bar->GetType().get_property_index("s_PageInstance"));
    EXPECT_TRUE(store->collection_insert(*bar, index, 0, ids));
    return *bar;
  }
  // Returns a pointer into the table's vector, or null when the bar has no record. A load may
  // change the vector, so look the record up again after each one.
  static const Toolbar_record* record_of(const std::vector<Toolbar_record>& table, const qItem& bar) {
    for (const Toolbar_record& r : table)
      if (r.id == bar.GetId()) return &r;
    return nullptr;
  }
  static std::vector<Item_id> page_ids(const Toolbar_record& record) {
    std::vector<Item_id> ids;
    for (const Toolbar_page_pair& p : record.pages) ids.push_back(p.page);
    return ids;
  }
};

TEST(Toolbar_pages, EqualOrdersKeepTheirArrivalOrder) {
  std::vector<Toolbar_page_pair> pages;
  const std::int32_t orders[] = {5, 1, 5, 3};
  // Page numbers run from 1 to 4 with the orders 5, 1, 5, 3. Sorted by order that gives 2, 4, 1,
  // 3: pages 1 and 3 share order 5, and page 1 stays ahead because it was inserted first.
  for (std::uint32_t i = 0; i < 4; ++i) insert_toolbar_page(pages, {{0, i + 1}, orders[i]});
  ASSERT_EQ(pages.size(), 4u);
  const std::uint32_t expected[] = {2, 4, 1, 3};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(pages[i].page.number, expected[i]) << i;
}

TEST_F(Toolbar_table_over_sample, TheSampleBarIsReadWithItsPagesAndDocking) {
  std::vector<Toolbar_record> table;
  load_toolbars(table, *store);
  ASSERT_EQ(table.size(), 1u);
  const Toolbar_record& planning = table.front();
  EXPECT_EQ(planning.title, "Planning");
  EXPECT_EQ(planning.key, 1);
  EXPECT_EQ(planning.visible, 1);
  // a new record keeps its visibility at start-up
  EXPECT_EQ(planning.first[Toolbar_record::toolbar_options], 1 | Toolbar_record::keeps_visibility_at_start);
  // With no override the visible value decides, and the start-up bit checked above lets it count
  // at start-up too.
  EXPECT_TRUE(planning.shown_when_applied(std::nullopt, true));
  EXPECT_EQ(planning.first[Toolbar_record::floating_caption], 1);
  EXPECT_EQ(planning.second[Toolbar_record::dock_style], 2);
  EXPECT_EQ(planning.second[Toolbar_record::vertical_width], 320);
  ASSERT_EQ(planning.pages.size(), 1u);
  EXPECT_EQ(planning.pages.front().page, store->GetQItem("PlanningPage")->GetId());
}

// The store is compiled from the system source alone, so the bar type exists but no bar does. The
// table then gets one stand-by record instead of staying empty.
TEST(Toolbar_table, WithoutBarsTheTableHoldsAuto) {
  qStore system;
  std::string error;
  const std::uint32_t origin = system.add_layer(Store_layer{});
  ASSERT_TRUE(kernel_test::compile_named_source(system, origin, "system.kvs", error)) << error;
  ASSERT_NE(system.GetEntityType("s_Toolbar"), nullptr);
  std::vector<Toolbar_record> table;
  load_toolbars(table, system);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table.front().title, "Auto");
  EXPECT_EQ(table.front().key, 1);
  EXPECT_EQ(table.front().visible, 1);
  // A null id marks a record with no store item behind it.
  EXPECT_TRUE(table.front().id.is_null());
  // loading again keeps the one record
  load_toolbars(table, system);
  EXPECT_EQ(table.size(), 1u);
}

TEST_F(Toolbar_table_over_sample, ALoadRefreshesInPlaceMovesAPageAndDropsDeletedBars) {
  qItem& a = new_page(1);
  qItem& b = new_page(2);
  qItem& c = new_page(3);
  // The pages go in as c, a, b, while their orders are 1 for a, 2 for b and 3 for c, so the record
  // has to list a, b, c.
  qItem& bar = new_bar("Mine", 7, {&c, &a, &b});
  qItem& other = new_bar("Other", 8, {});
  std::vector<Toolbar_record> table;
  load_toolbars(table, *store);
  ASSERT_NE(record_of(table, bar), nullptr);
  EXPECT_EQ(page_ids(*record_of(table, bar)), (std::vector<Item_id>{a.GetId(), b.GetId(), c.GetId()}));

  // docking the user gave the bars survives a load
  for (Toolbar_record& r : table) r.second[Toolbar_record::horizontal_width] = 444;
  ASSERT_TRUE(store->set_property(a, "tbZOrder", Property_value(std::int32_t{9})));
  ASSERT_TRUE(store->set_property(bar, "Title", Property_value(std::string("Renamed"))));
  // Three records at this point: the sample's own bar, "Mine" and "Other".
  const std::size_t before = table.size();
  load_toolbars(table, *store);
  EXPECT_EQ(table.size(), before);
  const Toolbar_record* mine = record_of(table, bar);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->title, "Renamed");
  // Page a now has order 9, so it moves behind b (2) and c (3). The page must be moved within the
  // record, not added a second time.
  EXPECT_EQ(page_ids(*mine), (std::vector<Item_id>{b.GetId(), c.GetId(), a.GetId()}));
  EXPECT_EQ(mine->second[Toolbar_record::horizontal_width], 444);

  ASSERT_TRUE(store->delete_item(b));
  ASSERT_TRUE(store->delete_item(other));
  load_toolbars(table, *store);
  // Only "Other" loses its record. Deleting page b just shortens the page list of "Mine", and the
  // width of 444 set on the record outlives this load as well.
  EXPECT_EQ(table.size(), before - 1);
  mine = record_of(table, bar);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(page_ids(*mine), (std::vector<Item_id>{c.GetId(), a.GetId()}));
  EXPECT_EQ(mine->second[Toolbar_record::horizontal_width], 444);
}

TEST_F(Toolbar_table_over_sample, AddUpdateAndRemoveARecord) {
  std::vector<Toolbar_record> table;
  load_toolbars(table, *store);
  std::string error;
  Toolbar_record* added = add_toolbar(table, *store, error);
  ASSERT_NE(added, nullptr) << error;
  // The id is copied out because the returned pointer refers to a record in the table, which later
  // changes to the vector could invalidate.
  const Item_id id = added->id;
  ASSERT_NE(store->find_item(id), nullptr);
  EXPECT_EQ(store->find_item(id)->GetType().GetName(), "s_Toolbar");
  EXPECT_EQ(table.size(), 2u);

  // The new record is the last in the table, after the sample's bar.
  Toolbar_record changed = table.back();
  changed.title = "Docked";
  changed.second[Toolbar_record::vertical_width] = 250;
  // The record to overwrite is found by id, and the whole record is replaced. An id that no record
  // has, as with the stranger below, gives false.
  EXPECT_TRUE(update_toolbar_info(table, changed));
  EXPECT_EQ(table.back(), changed);
  Toolbar_record stranger = changed;
  stranger.id = Item_id{0, 999999};
  EXPECT_FALSE(update_toolbar_info(table, stranger));

  EXPECT_TRUE(remove_toolbar_record(table, id));
  // The second removal finds no record with that id and reports so by returning false.
  EXPECT_FALSE(remove_toolbar_record(table, id));
  EXPECT_EQ(table.size(), 1u);
}

// Without the s_Toolbar type a load leaves the table empty, with not even the "Auto" record, and
// adding fails with a message instead of a record.
TEST(Toolbar_table, AStoreWithoutTheBarTypeCannotAddOne) {
  qStore bare;
  std::vector<Toolbar_record> table;
  load_toolbars(table, bare);
  EXPECT_TRUE(table.empty());
  std::string error;
  EXPECT_EQ(add_toolbar(table, bare, error), nullptr);
  EXPECT_EQ(error, "Creating new toolbar impossible");
}

// --- the layout preset ---

Toolbar_record sized_record(const std::string& title, std::int32_t width) {
  // Sizes follow from the one width: 200 gives 200 by 100 horizontally and 200 by 400 vertically.
  // The id and pages are fixed, so two calls with the same arguments compare equal, and no store
  // is needed to back them.
  Toolbar_record r = Toolbar_record::new_record();
  r.title = title;
  r.key = 3;
  r.id = Item_id{0, 42};
  r.pages = {{{0, 7}, 1}, {{0, 8}, 4}};
  r.second[Toolbar_record::horizontal_width] = width;
  r.second[Toolbar_record::horizontal_height] = width / 2;
  r.second[Toolbar_record::vertical_width] = width;
  r.second[Toolbar_record::vertical_height] = width * 2;
  return r;
}

// One session: the project's saved state read into a fresh library, the
// layout loaded on a screen, saved, and the state written for the next.
std::string session(const std::string& saved_state, int dpi, std::int32_t* loaded_width,
                    const std::function<void(Toolbars_preset&)>& change = {}) {
  // Each call has a library of its own, so the returned text is all that passes from one session
  // to the next, as it would between two runs of the program.
  Presentation_library library;
  std::string error;
  // An empty state stands for a first run with nothing saved; passing it on would test the parser
  // instead.
  if (!saved_state.empty()) {
    EXPECT_TRUE(library.add_stored(user_settings_presentation, saved_state, error)) << error;
  }
  Toolbars_preset& preset = User_layout_presets::load(library, dpi);
  if (loaded_width)
    *loaded_width = preset.records.empty() ? -1 : preset.records.front().second[Toolbar_record::horizontal_width];
  // The change is made inside the save's callback, after the load, so records added there are
  // written in the same save and have not been through the load's scaling.
  User_layout_presets::save_current_layout(library, [&] {
    if (change) change(User_layout_presets::get_user_toolbars_preset(library));
  });
  return write_presentation_state(User_layout_presets::get_settings_header(library));
}

// Asking for the preset creates it when there is none. The second call must return the same
// object, otherwise changes made through the first reference would be lost.
TEST(User_layout_presets_test, WithNoPresetAnEmptyOneOfKeyOneIsMade) {
  Presentation_library library;
  Toolbars_preset& preset = User_layout_presets::get_user_toolbars_preset(library);
  EXPECT_EQ(preset.kind, component_kind::toolbars_preset);
  EXPECT_EQ(preset.key, "1");
  EXPECT_TRUE(preset.records.empty());
  EXPECT_EQ(&User_layout_presets::get_user_toolbars_preset(library), &preset);
}

TEST(User_layout_presets_test, SavingTwiceKeepsOneStoredPreset) {
  Presentation_library library;
  User_layout_presets::get_user_toolbars_preset(library).records.push_back(sized_record("One", 100));
  // An empty callback is accepted: the save then writes the preset as it stands.
  User_layout_presets::save_current_layout(library, {});
  User_layout_presets::get_user_toolbars_preset(library).records.front().title = "Two";
  User_layout_presets::save_current_layout(library, {});
  const Presentation_header& header = User_layout_presets::get_settings_header(library);
  int stored = 0;
  for (const auto& c : header.stored())
    if (c->kind == component_kind::toolbars_preset && !c->is_present()) {
      ++stored;
      EXPECT_TRUE(c->flags & component_flags::base);
      EXPECT_EQ(static_cast<const Toolbars_preset&>(*c).records.front().title, "Two");
    }
  EXPECT_EQ(stored, 1);
}

// The title has quotes, a semicolon, a backslash and a line break, each of which could split or
// end a field in a text format made of lines. The whole record is compared, so damage to a later
// field would show too.
TEST(User_layout_presets_test, TheSavedLayoutComesBackWithHostileTitlesUnchanged) {
  const std::string title = "a \"quoted\"; bar\\ with\nbreak";
  // Saving and loading both use 96 DPI, so no size is scaled and the records can be compared
  // exactly.
  const std::string state = session({}, 96, nullptr, [&](Toolbars_preset& p) {
    p.records.push_back(sized_record(title, 200));
  });
  Presentation_library next;
  std::string error;
  ASSERT_TRUE(next.add_stored(user_settings_presentation, state, error)) << error;
  const Toolbars_preset& read = User_layout_presets::load(next, 96);
  ASSERT_EQ(read.records.size(), 1u);
  EXPECT_EQ(read.records.front(), sized_record(title, 200));
}

// Sizes are scaled to the screen once: a layout loaded and saved session
// after session on a 120-DPI screen keeps its size instead of growing by a
// quarter each time.
TEST(User_layout_presets_test, SizesFitTheScreenWithoutGrowingAcrossSessions) {
  // The layout is first saved at 96 DPI with a width of 200. At 120 DPI it becomes 200 * 120 / 96
  // = 250.
  const std::string first = session({}, 96, nullptr, [](Toolbars_preset& p) {
    p.records.push_back(sized_record("Bar", 200));
  });
  std::int32_t width = 0;
  std::string state = session(first, 96, &width);
  EXPECT_EQ(width, 200);
  for (int run = 0; run < 3; ++run) {
    // Each round feeds the saved state into the next. Scaling an already scaled size would give
    // 312 in the second round instead of 250.
    state = session(state, 120, &width);
    EXPECT_EQ(width, 250) << "session " << run;
  }
  // Going back to 96 DPI has to restore 200, so the fitting must also work downwards.
  state = session(state, 96, &width);
  EXPECT_EQ(width, 200);
}

TEST(User_layout_presets_test, LoadingTwiceInASessionScalesOnce) {
  Presentation_library library;
  std::string error;
  const std::string state = session({}, 96, nullptr, [](Toolbars_preset& p) {
    p.records.push_back(sized_record("Bar", 200));
  });
  ASSERT_TRUE(library.add_stored(user_settings_presentation, state, error)) << error;
  // The stored height is 2 * 200 = 400, which at 120 DPI becomes 500. A second scaling on the next
  // load of the same library would make it 625.
  EXPECT_EQ(User_layout_presets::load(library, 120).records.front().second[Toolbar_record::vertical_height], 500);
  EXPECT_EQ(User_layout_presets::load(library, 120).records.front().second[Toolbar_record::vertical_height], 500);
}

TEST(User_layout_presets_test, AMalformedToolbarLineIsRefused) {
  Presentation_library library;
  std::string error;
  // The toolbar line, third in the text, ends too early, and the error has to name that line. The
  // state further down has a toolbar line with no toolbars line before it, which is refused as
  // well.
  EXPECT_FALSE(library.add_stored(user_settings_presentation, "state\ntoolbars\ntoolbar \"x\" 1 2\n", error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_FALSE(library.add_stored(user_settings_presentation, "state\ntoolbar \"x\"\n", error));
}

// Whether a bar shows as its record is applied: the visible byte, an
// override over it, and at start-up a record without the start-up bit hidden
// whatever either says.
TEST(Toolbar_record_visibility, AtStartUpOnlyARecordThatKeepsItsVisibilityShows) {
  // The rule behind the table is that an override, when there is one, replaces the visible value,
  // and that at start-up the result counts only if the options hold this bit. So options 1 with an
  // override of true is hidden at start-up but shown later.
  constexpr std::int32_t keeps = Toolbar_record::keeps_visibility_at_start;
  // A case gives the record's options and visible value, then the two arguments, then the expected
  // answer. The word override is only special in certain places in C++, so it can name a member.
  const struct Case {
    std::int32_t options;
    std::uint8_t visible;
    std::optional<bool> override;
    bool at_start;
    bool shown;
  } cases[] = {
      {1 | keeps, 1, std::nullopt, true, true},  {1 | keeps, 0, std::nullopt, true, false},
      {1 | keeps, 0, true, true, true},          {1 | keeps, 1, false, true, false},
      {1, 1, std::nullopt, true, false},         {1, 1, true, true, false},
      {1, 1, std::nullopt, false, true},         {1, 0, true, false, true},
      {0, 1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "options " << c.options << ", visible " << int{c.visible} << ", override "
                                      << (c.override ? (*c.override ? "shown" : "hidden") : "none")
                                      << (c.at_start ? ", at start-up" : ""));
    Toolbar_record r;
    r.first[Toolbar_record::toolbar_options] = c.options;
    r.visible = c.visible;
    EXPECT_EQ(r.shown_when_applied(c.override, c.at_start), c.shown);
  }
}

// The tab options a bar takes: the two defaults added where the record has none of their bits.
TEST(Toolbar_record_visibility, TabOptionsTakeTheirDefaultsWhereTheRecordHasNone) {
  // Bits 0xC0 are added when neither of them is set, and bit 0x01 when the record has none of the
  // low group. Thus 0x40 gains only 0x01 and becomes 0x41, 0x82 has a bit in both groups and
  // stays, and 0x100 touches neither and becomes 0x1C1.
  const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0xC1}, {0x40, 0x41}, {0x82, 0x82}, {0x01, 0xC1},
                                                         {0x0F, 0xCF}, {0xC0, 0xC1}, {0x100, 0x1C1}};
  for (const auto& [stored, applied] : cases) {
    Toolbar_record r;
    r.first[Toolbar_record::tab_options] = stored;
    EXPECT_EQ(r.applied_tab_options(), applied) << "stored " << stored;
  }
}

// A layout stored before the format (a "toolbars" line alone) keeps every
// record's visibility at start-up, and the next save writes it in the
// format; a layout in the format is read as stored, a record without the
// bit staying without it; an unknown format is refused.
TEST(User_layout_presets_test, AnOlderLayoutKeepsItsBarsVisibilityAndIsWrittenBackInTheFormat) {
  Toolbars_preset written;
  Toolbar_record shown = sized_record("Shown", 200), hidden = sized_record("Hidden", 100);
  // Setting the options to plain 1 leaves out the start-up bit, so the two formats must lead to
  // different results for the same records.
  for (Toolbar_record* r : {&shown, &hidden}) r->first[Toolbar_record::toolbar_options] = 1;
  hidden.visible = 0;
  written.records = {shown, hidden};
  std::string marked = "state\n" + write_toolbars_preset(written);
  ASSERT_EQ(marked.rfind("state\ntoolbars 1\n", 0), 0u) << marked;
  std::string old = marked;
  // The old form is made from the new one by swapping the 11 characters of "toolbars 1" and its
  // line break for the bare line, so the records themselves are identical in both.
  old.replace(old.find("toolbars 1\n"), 11, "toolbars\n");

  std::int32_t width = 0;
  // One load and save turns the old text into the current format. What follows reads that result,
  // which shows that the start-up bit was written out and not just assumed in memory.
  const std::string next = session(old, 96, &width);
  EXPECT_EQ(width, 200);
  Presentation_library library;
  std::string error;
  ASSERT_TRUE(library.add_stored(user_settings_presentation, next, error)) << error;
  const Toolbars_preset& read = User_layout_presets::load(library, 96);
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.format, toolbars_format);
  EXPECT_TRUE(read.records[0].shown_when_applied(std::nullopt, true)) << "shown as it was saved";
  // The older layout's rule only preserves visibility: a bar saved as hidden gets the bit too, but
  // its visible value of 0 still hides it.
  EXPECT_FALSE(read.records[1].shown_when_applied(std::nullopt, true)) << "hidden as it was saved";
  EXPECT_TRUE(read.records[1].shown_when_applied(true, true)) << "an override shows it, the start-up bit kept";
  EXPECT_NE(next.find("toolbars 1\n"), std::string::npos) << next;

  // in the format: the records as stored, the start-up rule theirs
  Presentation_library current;
  ASSERT_TRUE(current.add_stored(user_settings_presentation, marked, error)) << error;
  const Toolbars_preset& kept = User_layout_presets::load(current, 96);
  ASSERT_EQ(kept.records.size(), 2u);
  EXPECT_EQ(kept.records[0].first[Toolbar_record::toolbar_options], 1);
  // The same record that showed after conversion is hidden here, because text already in the
  // format is taken as stored and nothing adds the bit.
  EXPECT_FALSE(kept.records[0].shown_when_applied(std::nullopt, true));
  EXPECT_TRUE(kept.records[0].shown_when_applied(std::nullopt, false));

  for (const char* format : {"toolbars 2\n", "toolbars x\n", "toolbars 1 1\n"}) {
    std::string bad = marked;
    bad.replace(bad.find("toolbars 1\n"), 11, format);
    Presentation_library refused;
    EXPECT_FALSE(refused.add_stored(user_settings_presentation, bad, error)) << format;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

// --- statistics ---

TEST(Toolbar_statistics, NoStatisticsMakeTheEightByteBlock) {
  Toolbar_statistics_map map;
  // The block is two little-endian 32-bit numbers, the version 2 and a count of 0.
  EXPECT_EQ(map.save(), (std::vector<std::uint8_t>{2, 0, 0, 0, 0, 0, 0, 0}));
  // With false the lookup must not create a record, which the size of 0 on the next line confirms.
  EXPECT_EQ(map.get(5, false), nullptr);
  EXPECT_EQ(map.size(), 0u);
}

TEST(Toolbar_statistics, ABlockComesBackAndAShortOneKeepsWhatWasRead) {
  Toolbar_statistics_map map;
  // The first argument is the type and the second the page. Type 12 is noted with page 2 and then
  // page 1, so its active page ends as 1, while the activations count page 2 once and page 1
  // twice, the second time under type 14.
  map.get(60000, true)->note_active_page(12, 2);
  map.get(60000, true)->note_active_page(12, 1);
  map.get(60000, true)->note_active_page(14, 1);
  map.get(17, true)->note_active_page(3, 0);
  const std::vector<std::uint8_t> block = map.save();

  Toolbar_statistics_map read;
  read.load(block);
  ASSERT_EQ(read.size(), 2u);
  const SToolbarStatistics* bar = read.get(60000, false);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->active_page_per_type, (std::vector<std::pair<std::int32_t, std::int32_t>>{{12, 1}, {14, 1}}));
  EXPECT_EQ(bar->page_activations, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}, {1, 2}}));

  // a count above the data: the entries before the end stay, no error (the
  // records' settings follow them, 32 bytes each with no page records)
  std::vector<std::uint8_t> short_block(block.begin(), block.end() - 2 * 32);
  // Byte 4 is the low byte of the count, so the block now claims five entries while holding two.
  // The cut of three bytes below then ends the data inside the last entry, which is still kept.
  short_block[4] = 5;
  short_block.resize(short_block.size() - 3);
  Toolbar_statistics_map partial;
  partial.load(short_block);
  EXPECT_EQ(partial.size(), 2u);
  Toolbar_statistics_map none;
  none.load({});
  EXPECT_EQ(none.size(), 0u);
}

TEST(Toolbar_statistics, AVersionOneBlockIsReadAsVersionOne) {
  // version 1, one entry: id 9, one type with its page, no activations
  const std::vector<std::uint8_t> block = {1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0};
  Toolbar_statistics_map map;
  // The 24 bytes are the header (8), the id (4), the type count (4) and one type and page pair
  // (8). Version 1 has no activation count after the pairs, so a reader expecting one would run
  // off the end.
  map.load(block);
  const SToolbarStatistics* s = map.get(9, false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->active_page_per_type, (std::vector<std::pair<std::int32_t, std::int32_t>>{{4, 2}}));
  EXPECT_TRUE(s->page_activations.empty());
}

TEST(Toolbar_statistics, ABlockOfSeveralRecordsWithoutSettingsIsReadWhole) {
  // version 2 as written before the settings and page records: id 9 with one
  // type and its page, then id 10 with one page's activations
  const std::vector<std::uint8_t> block = {2, 0, 0, 0, 2, 0, 0, 0,                                //
                                           9, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,  //
                                           10, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0};
  Toolbar_statistics_map map;
  map.load(block);
  // Without settings the second record starts right after the first one's activation count. Taking
  // its bytes for the first one's settings would lose id 10 or garble it.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.get(9, false)->active_page_per_type, (std::vector<std::pair<std::int32_t, std::int32_t>>{{4, 2}}));
  EXPECT_EQ(map.get(10, false)->page_activations, (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 5}}));
  // A record whose block has no settings keeps the values of a newly made one.
  EXPECT_EQ(map.get(10, false)->personalisation, SToolbarStatistics{}.personalisation);

  // with settings, each record's come back to it, and the records read as before
  map.get(9, false)->hide_after_visits = 11;
  // The setting is changed on record 9 and the page on record 10, so the checks below would notice
  // settings handed to the wrong record.
  map.get(10, false)->SetPageInfo(3, 0, SPageStat{SPageStat::always_visible, 0, 1});
  Toolbar_statistics_map read;
  read.load(map.save());
  EXPECT_EQ(read.get(9, false)->hide_after_visits, 11);
  EXPECT_TRUE(read.get(9, false)->pages.empty());
  EXPECT_EQ(read.get(10, false)->pages, map.get(10, false)->pages);
  EXPECT_EQ(read.get(10, false)->page_activations, map.get(10, false)->page_activations);
}

}  // namespace

namespace {

// The thresholds are two uses to show a page and three visits to hide it; the steps below build on
// each other's counts, so their order matters.
TEST(Toolbar_statistics, UsesShowAndUnusedVisitsHideAnAutomaticPage) {
  SToolbarStatistics s;
  s.show_after_uses = 2;
  s.hide_after_visits = 3;
  SPageStat stat;
  s.AddPageActive(8);  // no record: an automatic page
  ASSERT_TRUE(s.GetPageInfo(8, 0, stat));
  EXPECT_EQ(stat, (SPageStat{SPageStat::automatic, 1, 0}));
  // This second use reaches show_after_uses, so the page becomes auto_shown while its use count
  // stands at 2.
  s.AddPageActive(8);
  ASSERT_TRUE(s.GetPageInfo(8, 0, stat));
  EXPECT_EQ(stat, (SPageStat{SPageStat::automatic | SPageStat::auto_shown, 2, 0}));

  // used pages stay shown after the visits; the counts start again
  for (int i = 0; i < 3; ++i) s.AddPageAccessible(8);
  // The third visit reaches the limit, but the page had two uses, so it stays shown. Both counts
  // drop to 0, and the next three visits are judged afresh.
  ASSERT_TRUE(s.GetPageInfo(8, 0, stat));
  EXPECT_EQ(stat, (SPageStat{SPageStat::automatic | SPageStat::auto_shown, 0, 0}));
  // visited without a use: hidden
  for (int i = 0; i < 3; ++i) s.AddPageAccessible(8);
  // No use has been counted since the last reset, so this time the third visit replaces auto_shown
  // with auto_hidden.
  ASSERT_TRUE(s.GetPageInfo(8, 0, stat));
  EXPECT_EQ(stat, (SPageStat{SPageStat::automatic | SPageStat::auto_hidden, 0, 0}));

  // the user's own choice is never overridden
  s.SetPageInfo(9, 0, SPageStat{SPageStat::always_visible, 0, 0});
  // The same three unused visits would hide an automatic page.
  for (int i = 0; i < 3; ++i) s.AddPageAccessible(9);
  ASSERT_TRUE(s.GetPageInfo(9, 0, stat));
  EXPECT_EQ(stat.state, SPageStat::always_visible);
  s.show_after_uses = 0;  // 0: never shown by uses
  s.AddPageActive(10);
  s.AddPageActive(10);
  ASSERT_TRUE(s.GetPageInfo(10, 0, stat));
  // Two uses were enough for page 8 above; with the threshold at 0 the page gets no auto_shown
  // bit.
  EXPECT_EQ(stat.state, SPageStat::automatic);
  // A page that was never used or set has no record, and the lookup says so with false.
  EXPECT_FALSE(s.GetPageInfo(11, 0, stat));
}

TEST(Toolbar_statistics, SettingsPageRecordsAndChosenPagesComeBack) {
  Toolbar_statistics_map map;
  SToolbarStatistics* s = map.get(100, true);
  s->personalisation = 1;
  s->autodetection = 1;
  s->hide_after_visits = 7;
  s->show_after_uses = 2;
  s->visit_delay = 9;
  s->use_delay = 4;
  // A negative page id has to survive the block like any other, so ids are read back as signed
  // numbers.
  s->SetPageInfo(-1, 0, SPageStat{SPageStat::always_hidden, 1, 2});
  s->SetPageInfo(31, 0, SPageStat{SPageStat::automatic | SPageStat::auto_shown, 3, 0});
  s->SetActivePageForType(31, 12);
  s->SetActivePageForType(32, 12);  // replaced
  EXPECT_EQ(s->GetActivePageForType(12), 32);
  // A type for which no page was chosen gives 0.
  EXPECT_EQ(s->GetActivePageForType(13), 0);

  Toolbar_statistics_map read;
  // The map already holds a record for id 100 with another value, so this also checks that a load
  // overwrites an existing record.
  read.get(100, true)->personalisation = 0;
  read.load(map.save());
  const SToolbarStatistics* r = read.get(100, false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ((std::vector<std::int32_t>{r->personalisation, r->autodetection, r->hide_after_visits,
                                        r->show_after_uses, r->visit_delay, r->use_delay}),
            (std::vector<std::int32_t>{1, 1, 7, 2, 9, 4}));
  EXPECT_EQ(r->pages, s->pages);
  EXPECT_EQ(r->GetActivePageForType(12), 32);

  // a block cut inside the page records keeps what came before
  std::vector<std::uint8_t> cut = map.save();
  // Page records take 16 bytes, so losing 6 cuts into the last one. The settings lie before the
  // page records and are still complete.
  cut.resize(cut.size() - 6);
  Toolbar_statistics_map partial;
  partial.load(cut);
  ASSERT_NE(partial.get(100, false), nullptr);
  EXPECT_EQ(partial.get(100, false)->personalisation, 1);
  // a page count beyond the block is refused, not allocated
  std::vector<std::uint8_t> huge = map.save();
  // The block ends with two 16-byte page records, preceded by their 4-byte count. The index picks
  // that count's highest byte, turning 2 into 0x7F000002, far more than the block could hold.
  huge[huge.size() - 2 * 16 - 4 + 3] = 0x7F;
  Toolbar_statistics_map refused;
  refused.load(huge);
  ASSERT_NE(refused.get(100, false), nullptr);
  EXPECT_TRUE(refused.get(100, false)->pages.empty());

  // a reset record is a new one (its id stays)
  SToolbarStatistics* again = read.get(100, true);
  again->Reset();
  EXPECT_EQ(again->toolbar_id, 100);
  EXPECT_EQ(again->personalisation, 0);
  EXPECT_TRUE(again->pages.empty());
}

}  // namespace

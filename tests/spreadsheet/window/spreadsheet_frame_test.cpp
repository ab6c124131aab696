#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/tree_data/tree_graphic_rows.h"
#include "platform/kernel/tree_data/tree_items.h"
#include "spreadsheet/presentation/knob_interface.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "spreadsheet/window/table_cell_source.h"
#include "support/activity_shapes.h"
#include "support/sheet_fixture.h"
#include "../../platform/kernel/tree_data/sample_project.h"

using namespace kernel;

namespace {

struct Host : Spreadsheet_frame::iHost {
  int invalidated = 0;
  int scrollbars = 0;
  bool yes = false;
  bool shift = false;
  std::vector<std::string> asked;
  void invalidate() override { ++invalidated; }
  // the rectangles of the batches painted by their commands
  std::vector<Vu_rect> painted;
  void paint_commands(std::unique_ptr<Update_content_commands> batch) override {
    for (const Update_content_command* n = batch ? batch->chain.first() : nullptr; n; n = n->next)
      if (n->kind == update_command_kind::invalidate)
        painted.push_back(normalized(static_cast<const Invalidate_command&>(*n).rect));
    invalidate();
  }
  void scrollbars_changed() override { ++scrollbars; }
  void redraw_scrollbar_area(const Vu_rect& area) override { bar_redraws.push_back(area); }
  std::vector<Vu_rect> bar_redraws;
  bool ask_yes_no(const std::string& text) override {
    asked.push_back(text);
    shift = false;  // released while the box was open
    return yes;
  }
  [[nodiscard]] bool shift_held() const override { return shift; }
  iColumn_editor_window* column_window = nullptr;
  iColumn_editor_window* column_editor_window() override { return column_window; }
  std::vector<std::int32_t> edges;  // of the running edit's text
  std::vector<std::int32_t> editor_char_edges() override { return edges; }
};

// A stored named version of a component.
void add_named(Presentation_header& h, const Presentation_component& c, const std::string& name) {
  auto copy = c.clone_component();
  copy->entry_name = name;
  copy->flags = component_flags::held;
  h.stored_content().push_back(std::move(copy));
}

int named_versions(const Presentation_header& h, std::int16_t kind) {
  int n = 0;
  for (const auto& c : h.stored()) n += c->kind == kind && !c->is_present() && !c->entry_name.empty() ? 1 : 0;
  return n;
}

// The sample project's stored activity table over the road's activities.
class Activity_frame : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    std::vector<std::string> errors;
    ASSERT_GE(library.load_from_store(*store, &errors), 1u);
    frame.set_view_rect({0, 0, 800, 600});
    ASSERT_TRUE(frame.open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  }
  // rows: one per activity plus one per location group
  long expected_rows() const {
    const long activities = store->GetQItem("Road")->get_collection("Activities")->GetItemsNo();
    return activities;
  }

  std::unique_ptr<qStore> store;
  Presentation_library library;
  Host host;
  Spreadsheet_frame frame{host};
};

TEST_F(Activity_frame, ShowsTheStoredColumnsAndRows) {
  Spreadsheet_table& t = frame.table();
  ASSERT_EQ(t.column_count(), 4);
  const char* titles[] = {"Name", "Start", "Finish", "Duration"};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(t.column_title(c), titles[c]);
  EXPECT_EQ(t.column_width(0), 4000);
  EXPECT_GT(t.total_rows(), expected_rows());  // groups as well
  ASSERT_GT(t.rows().row_count(), 1);
  // the first row is a location group, and its activities follow it
  const Sheet_row* first = t.rows().row_at(0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->node_flags & sheet_node_flag::group_row);
  EXPECT_FALSE(t.cell_text(0, 0).empty());
  const Sheet_row* second = t.rows().row_at(1);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->node_flags & sheet_node_flag::group_row);
  EXPECT_FALSE(t.cell_text(0, 1).empty());
  // the data sheet holds what the presenter put in, addressed from 0 here
  EXPECT_EQ(t.data_sheet().value(0, 1), t.cell_text(0, 1));
  EXPECT_EQ(t.rows().row_at(t.rows().row_count()), nullptr);

  Sheet_paint_list list;
  frame.build_paint_list(list);
  EXPECT_EQ(list.captions.size(), 4u);
  EXPECT_EQ(static_cast<int>(list.rows.size()), t.rows().row_count());
  EXPECT_GT(host.invalidated, 0);
  EXPECT_GT(host.scrollbars, 0);
}

// The click-to-edit start on a cell puts the caret at the boundary nearest
// the press point, as the host measures the text, and selects nothing; F2's
// start selects it all.
TEST_F(Activity_frame, AnEditStartedAtAPointPutsItsCaretThere) {
  Spreadsheet_table& t = frame.table();
  const std::string name = t.cell_text(0, 1);
  ASSERT_GE(name.size(), 3u);
  // 10 pixels a character from x = 100, the name being ASCII
  host.edges.clear();
  for (std::size_t i = 0; i <= name.size(); ++i) host.edges.push_back(100 + 10 * static_cast<std::int32_t>(i));
  const struct {
    const char* name;
    int options;
    std::int32_t x;
    std::size_t caret, anchor;
  } cases[] = {
      {"before the text", edit_option::caret_at_point, 20, 0, 0},
      {"between the second and third characters", edit_option::caret_at_point, 121, 2, 2},
      {"past its end", edit_option::caret_at_point, 900, name.size(), name.size()},
      {"at a point, not all selected", edit_option::caret_at_point | edit_option::select_all, 121, 2, 2},
      {"all selected", edit_option::select_all, 121, name.size(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.start_text_editor(0, 1, {}, c.options, {c.x, 30});
    ASSERT_NE(frame.edit(), nullptr);
    EXPECT_EQ(frame.edit()->text.text(), name);
    EXPECT_EQ(frame.edit()->text.caret(), c.caret);
    EXPECT_EQ(frame.edit()->text.anchor(), c.anchor);
    EXPECT_FALSE(frame.edit()->text.in_user_input());
    frame.end_edit(false);
  }
  // without the host's measure the caret stays at the end
  host.edges.clear();
  t.start_text_editor(0, 1, {}, edit_option::caret_at_point, {121, 30});
  ASSERT_NE(frame.edit(), nullptr);
  EXPECT_EQ(frame.edit()->text.caret(), name.size());
  frame.end_edit(false);
}

// Presses inside the running editor, one after another from F2's whole
// text selected: the caret goes to the boundary nearest the press, Shift
// keeps the anchor, a drag selects from the press to the pointer while it is
// over the editor, and a letter then replaces the selection. The edit stays
// open throughout; without the host's measure a press moves nothing.
TEST_F(Activity_frame, PressesInsideTheRunningEditorMoveItsCaretAndADragSelects) {
  Spreadsheet_table& t = frame.table();
  const std::string name = t.cell_text(0, 1);
  ASSERT_GE(name.size(), 4u);
  t.start_text_editor(0, 1, {}, edit_option::select_all, {});
  ASSERT_NE(frame.edit(), nullptr);
  const Vu_rect r = frame.editor_rect();
  ASSERT_FALSE(r.is_empty());
  thread_update_queue().deliver_pending();  // the opening's and the start's
  // 3 pixels a character from 2 pixels into the editor, the name being ASCII
  host.edges.clear();
  for (std::size_t i = 0; i <= name.size(); ++i) host.edges.push_back(r.left + 2 + 3 * static_cast<std::int32_t>(i));
  ASSERT_LT(host.edges.back() + 2, r.right) << name;
  const auto on_edge = [&](std::size_t i) { return Vu_point{host.edges[i], (r.top + r.bottom) / 2}; };
  const struct {
    const char* name;
    unsigned keys;
    Vu_point point;
    std::size_t caret, anchor;
  } presses[] = {
      {"inside the text", 0, on_edge(2), 2, 2},
      {"before the text", 0, {r.left, on_edge(0).y}, 0, 0},
      {"with Shift: selected from the anchor", frame_mods::shift, on_edge(3), 3, 0},
      {"with Shift again: the same anchor", frame_mods::shift, on_edge(1), 1, 0},
      {"past the end", 0, {r.right - 1, on_edge(0).y}, name.size(), name.size()},
  };
  for (const auto& c : presses) {
    SCOPED_TRACE(c.name);
    const int painted = host.invalidated;
    host.painted.clear();
    EXPECT_TRUE(frame.on_l_button_down(c.point, c.keys));
    EXPECT_TRUE(frame.on_l_button_up(c.point, c.keys));
    ASSERT_NE(frame.edit(), nullptr);
    EXPECT_EQ(frame.edit()->row, 1);
    EXPECT_EQ(frame.edit()->text.caret(), c.caret);
    EXPECT_EQ(frame.edit()->text.anchor(), c.anchor);
    // the editor's rectangle is painted again when the queue delivers, and nothing else
    thread_update_queue().deliver_pending();
    EXPECT_GT(host.invalidated, painted);
    EXPECT_EQ(host.painted, std::vector<Vu_rect>{r});
    EXPECT_FALSE(frame.pressed());
  }
  // a drag selects from the press to the pointer; off the editor, and after
  // the release, moves leave it as it is
  frame.on_l_button_down(on_edge(3), 0);
  EXPECT_TRUE(frame.pressed());
  EXPECT_TRUE(frame.on_mouse_move(on_edge(2), 0, true));
  EXPECT_TRUE(frame.on_mouse_move(on_edge(1), 0, true));
  EXPECT_FALSE(frame.on_mouse_move({on_edge(4).x, r.bottom + 3}, 0, true));
  frame.on_l_button_up({on_edge(4).x, r.bottom + 3}, 0);
  frame.on_mouse_move(on_edge(4), 0, false);
  ASSERT_NE(frame.edit(), nullptr);
  EXPECT_EQ(frame.edit()->text.anchor(), 3u);
  EXPECT_EQ(frame.edit()->text.caret(), 1u);
  EXPECT_TRUE(frame.on_char('X', false));
  EXPECT_EQ(frame.edit()->text.text(), name.substr(0, 1) + "X" + name.substr(3));
  EXPECT_TRUE(frame.edit()->text.in_user_input());
  // a button released outside the window: the next move without it ends the drag
  frame.on_l_button_down(on_edge(1), 0);
  frame.on_mouse_move(on_edge(2), 0, false);
  EXPECT_FALSE(frame.pressed());
  EXPECT_FALSE(frame.on_mouse_move(on_edge(3), 0, true));
  EXPECT_EQ(frame.edit()->text.caret(), 1u);
  // no measure: the press keeps the edit and its caret
  host.edges.clear();
  frame.on_l_button_down(on_edge(3), 0);
  frame.on_l_button_up(on_edge(3), 0);
  ASSERT_NE(frame.edit(), nullptr);
  EXPECT_EQ(frame.edit()->text.caret(), 1u);
  frame.end_edit(false);
}

// A tree definition or collector item opened in a frame shows the rows it
// names, grouped as its definition says; a malformed one opens nothing.
TEST_F(Activity_frame, ASourceItemOpensTheRowsItNames) {
  qType* collector = store->resources().add_type(900, "ActivityCollector", tree_data_collector_type_name, 0);
  ASSERT_NE(collector, nullptr);
  const qType& definition = *store->GetEntityType(tree_definition_type_name);
  const long road_rows = frame.table().total_rows();
  struct Case {
    const char* name;
    const qType* type;
    const char* collection;
    const char* text;
    bool opens;
  } cases[] = {
      {"grouped tree definition", &definition, "Activities", "group self.Location.Name\nsum Duration", true},
      {"grouped collector item", collector, "Activities", "group self.Location.Name\nsum Duration", true},
      {"ungrouped collector item", collector, "Activities", "", true},
      {"no such collection", &definition, "NoSuch", "", false},
      {"malformed definition", collector, "Activities", "group self.Location.Name\nsort Name", false},
  };
  const long activities = store->GetQItem("Road")->get_collection("Activities")->GetItemsNo();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qItem* item = store->create_item(*c.type, "Source" + std::to_string(++n));
    ASSERT_NE(item, nullptr);
    store->set_property(*item, "Root", Property_value(store->GetQItem("Road")->GetId()));
    store->set_property(*item, "Collection", Property_value(std::string(c.collection)));
    store->set_property(*item, "Definition", Property_value(std::string(c.text)));
    Host other;
    Spreadsheet_frame shown{other};
    shown.set_view_rect({0, 0, 800, 600});
    EXPECT_EQ(shown.open_presentation(library, *store, "Activities by location", item), c.opens);
    EXPECT_EQ(shown.is_open(), c.opens);
    if (!c.opens) continue;
    EXPECT_EQ(shown.table().total_rows(), *c.text ? road_rows : activities);
    EXPECT_EQ(shown.table().column_count(), 4);
    if (*c.text) {
      // the first row is a location group, as in the road's own table
      ASSERT_NE(shown.table().rows().row_at(0), nullptr);
      EXPECT_TRUE(shown.table().rows().row_at(0)->node_flags & sheet_node_flag::group_row);
      EXPECT_EQ(shown.table().cell_text(0, 0), frame.table().cell_text(0, 0));
      EXPECT_EQ(shown.table().cell_text(3, 0), frame.table().cell_text(3, 0));  // the group's sum
    }
  }
}

// The start of a task: an activity row's own "StartDate"; a group row's
// earliest among its activities, whether the group is open or collapsed;
// activities without a date are passed over; nothing without the type.
TEST_F(Activity_frame, TheStartOfATaskIsTheActivitysOwnOrTheEarliestUnderTheRow) {
  const auto entry_of = [&](const std::function<bool(const Tree_data_item&)>& is) -> const Index_cursor* {
    Data_set_spreadsheet_presenter_with_sensors& p = *frame.table().presenter();
    for (int r = 0; r < p.visible_rows(); ++r)
      if (is(p.row(r).item)) return &p.row(r).cursor;
    return nullptr;
  };
  const auto group_of = [&](const char* section) {
    return [&, section](const Tree_data_item& row) {
      return row.is_group_entry() && frame.table().contract()->data_set->group_path(row) == section;
    };
  };
  const auto row_of = [](const qItem* item) {
    return [item](const Tree_data_item& row) { return !row.is_group_entry() && row.item == item; };
  };
  vq_date found;
  // without the type nothing is an activity
  ASSERT_NE(entry_of(group_of("Section 1")), nullptr);
  EXPECT_FALSE(find_activity_start_date(*store, frame.table().contract()->data_set.get(),
                                        *entry_of(group_of("Section 1")), found));

  ASSERT_NE(sample_test::add_activity_shape_type(*store), nullptr);
  qItem* late = sample_test::add_activity_shape(*store, "Late", 45600.25);
  qItem* undated = sample_test::add_activity_shape(*store, "Undated", 0);
  qItem* early = sample_test::add_activity_shape(*store, "Early", 45500.5);
  qItem* elsewhere = sample_test::add_activity_shape(*store, "Elsewhere", 45400, "L2");
  qItem* alone = sample_test::add_activity_shape(*store, "Alone without a date", 0, "L3");
  ASSERT_TRUE(late && undated && early && elsewhere && alone);
  std::string error;
  ASSERT_TRUE(sample_test::add_activity_shape_presentations(library, error)) << error;
  frame.close_presentation();
  ASSERT_TRUE(frame.open_presentation(library, *store, sample_test::activity_shape_table, store->GetQItem("Road")));
  const auto date = [](double days) {
    vq_date d;
    (void)vq_date_from_serial(days, d);
    return d;
  };
  struct Case {
    const char* what;
    std::function<bool(const Tree_data_item&)> row;
    vq_date date;
  } cases[] = {
      {"an activity row", row_of(late), date(45600.25)},
      {"an activity without a date", row_of(undated), vq_date{}},
      {"its group: the earliest, the one without a date passed over", group_of("Section 1"), date(45500.5)},
      {"another group", group_of("Section 2"), date(45400)},
      {"a group whose activity has no date", group_of("Section 3"), vq_date{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Index_cursor* entry = entry_of(c.row);
    ASSERT_NE(entry, nullptr);
    vq_date out(2000, 1, 1);
    EXPECT_TRUE(find_activity_start_date(*store, frame.table().contract()->data_set.get(), *entry, out));
    EXPECT_EQ(out, c.date);
  }
  // a collapsed group reads the rows it keeps out of the view
  ASSERT_TRUE(frame.run_command(sheet_command::collapse_all));
  thread_update_queue().deliver_pending();
  const Index_cursor* collapsed = entry_of(group_of("Section 1"));
  ASSERT_NE(collapsed, nullptr);
  ASSERT_TRUE(collapsed->item()->flags & tree_flags::collapsed);
  EXPECT_TRUE(find_activity_start_date(*store, frame.table().contract()->data_set.get(), *collapsed, found));
  EXPECT_EQ(found, date(45500.5));
}

TEST(IsEarlierDate, ComparesDatesAndRefusesWhatIsNoDate) {
  const vq_date reference(2024, 3, 4);
  EXPECT_TRUE(is_earlier_date(reference, variant(vq_date(2024, 3, 3))));
  EXPECT_FALSE(is_earlier_date(reference, variant(reference)));
  EXPECT_FALSE(is_earlier_date(reference, variant(vq_date(2024, 3, 5))));
  EXPECT_FALSE(is_earlier_date(reference, variant::empty_date()));
  for (const variant& v : {variant(), variant(3), variant("2024-03-01")}) {
    try {
      (void)is_earlier_date(reference, v);
      ADD_FAILURE() << "no error for type " << v.GetTypeCode();
    } catch (const variant_error& e) {
      EXPECT_EQ(e.code(), 50);
    }
  }
}

TEST_F(Activity_frame, TheFrameMakesItsTwoScrollbarsOnceAtTheFirstOpening) {
  const auto& bars = frame.get_scrollbars();
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0]->key(), 101010);
  EXPECT_EQ(bars[0]->axis(), Scrollbar::vertical);
  EXPECT_EQ(bars[1]->key(), 202020);
  EXPECT_EQ(bars[1]->axis(), Scrollbar::horizontal);
  for (const auto& b : bars) EXPECT_EQ(b->shade(), 127);
  frame.refresh();
  frame.close_presentation();
  ASSERT_TRUE(frame.open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  EXPECT_EQ(frame.get_scrollbars().size(), 2u);
  frame.remove_scrollbar(4711);  // unknown: nothing
  EXPECT_EQ(frame.get_scrollbars().size(), 2u);
  frame.remove_scrollbar(101010);
  ASSERT_EQ(frame.get_scrollbars().size(), 1u);
  EXPECT_EQ(frame.find_scrollbar(101010), nullptr);
  EXPECT_EQ(frame.scroll(101010, scroll_mode::by_lines, 1), 1);  // no such bar: nothing scrolled
  EXPECT_EQ(frame.table().top_row(), 0);
  // a host with scrollbars of its own gets none from the frame
  Host other;
  Spreadsheet_frame hosted{other};
  hosted.set_host_made_scrollbars(true);
  hosted.set_view_rect({0, 0, 400, 80});
  ASSERT_TRUE(hosted.open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  EXPECT_TRUE(hosted.get_scrollbars().empty());
  EXPECT_EQ(hosted.hit_test_scroll_zone(200, 0), 0);
}

TEST_F(Activity_frame, TheScrollbarsAskedScrollsMoveTheRowsAndShowWhereTheyAre) {
  Spreadsheet_table& t = frame.table();
  frame.set_view_rect({0, 0, 400, 80});
  const long total = t.total_rows();
  const long page = frame.vertical_scrollbar().page;
  ASSERT_GE(total, 6);
  ASSERT_LT(page, total);
  const std::int32_t row = Data_set_spreadsheet_presenter_with_sensors::default_row_height;  // layout units
  ASSERT_GT(row, 2);
  EXPECT_EQ(frame.get_scroll_page(101010), page * 10000 / total);
  host.bar_redraws.clear();
  struct Case {
    const char* name;
    int mode;
    std::int32_t value;
    long top;
    std::int32_t rest;  // what the frame answers it did not scroll
  } cases[] = {
      {"a line down", scroll_mode::by_lines, 1, 1, 0},
      {"a line up", scroll_mode::by_lines, -1, 0, 0},
      {"a line up at the top", scroll_mode::by_lines, -1, 0, -1},
      {"a page down", scroll_mode::by_pages, 1, page, 0},
      {"to the end", scroll_mode::to_position, 10000, total - page, 0},
      {"to the start", scroll_mode::to_position, 0, 0, 0},
      {"less than a row", scroll_mode::by_amount, row - 1, 0, 0},
      {"the rest of the row and one more", scroll_mode::by_amount, row + 1, 2, 0},
      {"up past the start", scroll_mode::by_amount, -5 * row, 0, -3 * row},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(frame.scroll(101010, c.mode, c.value), c.rest);
    EXPECT_EQ(t.top_row(), c.top);
    const std::int32_t position = frame.get_scroll_position(101010);
    if (c.top == 0) {
      EXPECT_EQ(position, 0);
    } else if (c.top == total - page) {
      EXPECT_EQ(position, 10000);
    } else {
      EXPECT_GT(position, 0);
      EXPECT_LT(position, 10000);
    }
  }
  // the scrolls asked the scrollbars to be drawn again (delivered with the
  // scroll's own commands, or waiting)
  thread_update_queue().deliver_pending();
  EXPECT_FALSE(host.bar_redraws.empty());
  // columns: layout units as pixels, answering what lay beyond the start
  frame.set_view_rect({0, 0, 150, 80});
  const Frame_scrollbar h = frame.horizontal_scrollbar();
  ASSERT_GT(h.max, 150);
  const std::int32_t pixels = Sheet_zoom().pixels_x(2000);
  ASSERT_GT(pixels, 10);
  ASSERT_LT(pixels, h.max - h.page);
  EXPECT_EQ(frame.scroll(202020, scroll_mode::by_amount, 2000), 0);
  EXPECT_EQ(frame.scroll_x(), pixels);
  const std::int32_t rest = frame.scroll(202020, scroll_mode::by_amount, -5000);
  EXPECT_LT(rest, -5000 + 2000 + 50);
  EXPECT_GT(rest, -5000 + 2000 - 50);
  EXPECT_EQ(frame.scroll_x(), 0);
  frame.scroll(202020, scroll_mode::to_position, 10000);
  EXPECT_EQ(frame.get_scroll_position(202020), 10000);
}

TEST_F(Activity_frame, TheMouseOnAScrollbarStaysAwayFromTheTable) {
  Spreadsheet_table& t = frame.table();
  frame.set_view_rect({0, 0, 400, 120});
  Scrollbar* bar = frame.find_scrollbar(101010);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->is_shown());
  const Vu_rect r = bar->get_rect();
  EXPECT_EQ(r, (Vu_rect{400 - Scrollbar::thickness, 0, 400, 120 - Scrollbar::thickness}));
  const Vu_point forward{r.left + 5, r.bottom - 3};
  EXPECT_TRUE(frame.scrollbar_button_down(forward, 0));
  EXPECT_EQ(t.top_row(), 1);
  EXPECT_TRUE(frame.scrollbar_button_up(forward, 0));
  // a double click on the bar is two clicks: the one before it and its own
  EXPECT_TRUE(frame.scrollbar_double_click(forward, 0));
  EXPECT_EQ(t.top_row(), 2);
  EXPECT_FALSE(bar->is_pressed());
  EXPECT_FALSE(frame.scrollbar_button_down({100, 60}, 0));  // the table's
  EXPECT_FALSE(frame.scrollbar_mouse_move({100, 60}, 0));
  // the thumb dragged past the end and released far off the bar
  const Vu_rect thumb = bar->thumb_rect();
  ASSERT_TRUE(frame.scrollbar_button_down({r.left + 5, thumb.top + 1}, 0));
  EXPECT_TRUE(frame.scrollbar_mouse_move({-300, 5000}, 0));
  EXPECT_EQ(frame.get_scroll_position(101010), 10000);
  EXPECT_TRUE(frame.scrollbar_button_up({-300, 5000}, 0));
  EXPECT_FALSE(bar->is_pressed());
  EXPECT_FALSE(frame.scrollbar_button_up({-300, 5000}, 0));
  EXPECT_EQ(frame.ended_scroll_key(), 101010);
}

TEST_F(Activity_frame, TheScrollZonesLieWithinTwentyPixelsOfTheScrollbarsEnds) {
  frame.set_view_rect({0, 0, 400, 80});
  struct Case {
    Vu_point at;
    int zone;
  } cases[] = {
      {{200, 0}, 5},  {{200, 20}, 5}, {{200, 21}, 0}, {{200, -1}, 0}, {{200, 60}, 6},
      {{200, 59}, 0}, {{200, 80}, 6}, {{200, 81}, 0}, {{0, 40}, 7},   {{20, 40}, 7},
      {{21, 40}, 0},  {{380, 40}, 8}, {{379, 40}, 0}, {{401, 40}, 0}, {{-1, 40}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(frame.hit_test_scroll_zone(c.at.x, c.at.y), c.zone) << c.at.x << "," << c.at.y;
  // the zone remembers its scrollbar: down by two rows
  const std::int32_t row = Data_set_spreadsheet_presenter_with_sensors::default_row_height;  // layout units
  ASSERT_EQ(frame.hit_test_scroll_zone(200, 70), 6);
  frame.notify_scroll(6, 2 * row);
  EXPECT_EQ(frame.table().top_row(), 2);
  ASSERT_EQ(frame.hit_test_scroll_zone(200, 40), 0);
  frame.notify_scroll(6, 2 * row);  // no zone: nothing
  EXPECT_EQ(frame.table().top_row(), 2);
  // a view far taller than its rows: more than half lies empty after them
  frame.table().scroll_to(0);
  frame.set_view_rect({0, 0, 400, 10000});
  ASSERT_EQ(frame.table().top_row() + frame.table().rows().row_count(), frame.table().total_rows());
  EXPECT_EQ(frame.hit_test_scroll_zone(200, 9990), 0);
  EXPECT_EQ(frame.hit_test_scroll_zone(200, 10), 5);
}

// The tools of a graphic column find their table's host through the
// table's graphics: the frame, whose zones and steps they use.
TEST_F(Activity_frame, TheGraphicsOfTheTableScrollThroughTheFramesZones) {
  frame.set_view_rect({0, 0, 200, 80});
  ASSERT_GT(frame.horizontal_scrollbar().max, 200);  // columns to scroll
  Graphics_container_holder& graphics = frame.table().graphics();
  Autoscroll_host* host = graphics.get_scroll_host();
  ASSERT_EQ(host, static_cast<Autoscroll_host*>(&frame));
  const std::int32_t row = Data_set_spreadsheet_presenter_with_sensors::default_row_height;
  // steps smaller than a row gather until they make one
  ASSERT_EQ(host->hit_test_scroll_zone(100, 75), 6);
  host->notify_scroll(6, row / 3);
  host->notify_scroll(6, row / 3);
  EXPECT_EQ(frame.table().top_row(), 0);
  host->notify_scroll(6, row / 3 + 1);
  EXPECT_EQ(frame.table().top_row(), 1);
  // the zone at the right end names the horizontal scrollbar
  ASSERT_EQ(host->hit_test_scroll_zone(190, 40), 8);
  const std::int32_t x = frame.scroll_x();
  host->notify_scroll(8, 2000);
  EXPECT_GT(frame.scroll_x(), x);
  EXPECT_EQ(frame.table().top_row(), 1);
  // a point off the zones forgets the scrollbar: the next step scrolls nothing
  ASSERT_EQ(host->hit_test_scroll_zone(100, 40), 0);
  host->notify_scroll(6, 4 * row);
  EXPECT_EQ(frame.table().top_row(), 1);
}

// A drag that selects with Alt scrolls a line for each move in a zone; a
// move beyond the view's end lies in no zone.
TEST_F(Activity_frame, AnAltDragThatSelectsScrollsALineForEachMoveInAZone) {
  frame.set_view_rect({0, 0, 400, 80});
  frame.table().data_set_sheet().options |= sheet_option::multiselection;
  frame.table().data_set_sheet().selection_flags |= selection_flag::additive_allowed;
  const Vu_rect cell = frame.cell_client_rect(1, 1);
  ASSERT_FALSE(cell.is_empty());
  const Vu_point from{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  ASSERT_EQ(frame.hit_test_scroll_zone(from.x, from.y), 0);
  frame.on_l_button_down(from, frame_mods::alt);
  frame.on_mouse_move({from.x + 8, from.y}, frame_mods::alt, true);
  EXPECT_EQ(frame.table().top_row(), 0);
  struct Step {
    int y;
    long top;
  } steps[] = {{75, 1}, {76, 2}, {90, 2}, {81, 2}, {5, 1}, {20, 0}, {-3, 0}};
  for (const Step& s : steps) {
    frame.on_mouse_move({from.x, s.y}, frame_mods::alt, true);
    EXPECT_EQ(frame.table().top_row(), s.top) << s.y;
  }
  frame.on_l_button_up({from.x, 20}, frame_mods::alt);
}

TEST_F(Activity_frame, AScrollbarIsDrawnAgainOnlyWhenItLooksOtherwise) {
  frame.set_view_rect({0, 0, 400, 120});
  const auto drain = [] {
    for (int i = 0; i < 10 && !thread_update_queue().pending().empty(); ++i) thread_update_queue().deliver_pending();
    return thread_update_queue().pending().empty();
  };
  ASSERT_TRUE(drain());
  host.bar_redraws.clear();
  frame.redraw_scrollbar(4711, false);  // no such bar
  EXPECT_TRUE(thread_update_queue().pending().empty());
  frame.redraw_scrollbar(101010, false);
  thread_update_queue().deliver_pending();
  EXPECT_EQ(host.bar_redraws, (std::vector<Vu_rect>{frame.find_scrollbar(101010)->get_rect()}));
  // painted whole: the same look needs nothing more
  struct Null_canvas : Vu_canvas {
    void fill_rect(const Vu_rect&, std::uint32_t) override {}
    void frame_rect(const Vu_rect&, const Vu_pen&) override {}
    void line(Vu_point, Vu_point, const Vu_pen&) override {}
    void polyline(const std::vector<Vu_point>&, const Vu_pen&) override {}
    void ellipse(const Vu_rect&, std::uint32_t, const Vu_pen&) override {}
    void text(const Vu_rect&, std::string_view, const CLogFont&, std::uint32_t) override {}
    void invert_frame(const Vu_rect&) override {}
    void push_clip(const Vu_rect&) override {}
    void pop_clip() override {}
  } canvas;
  frame.paint_scrollbars(canvas, [](const Vu_rect&) { return true; });
  host.bar_redraws.clear();
  frame.redraw_all_scrollbars();
  frame.redraw_scrollbar(101010, true);  // at once, with what was queued
  EXPECT_TRUE(thread_update_queue().pending().empty());
  EXPECT_TRUE(host.bar_redraws.empty());
  // a new shade, a scroll: drawn again (a hidden bar looks the same at any shade)
  ASSERT_TRUE(frame.find_scrollbar(101010)->is_shown());
  std::size_t shown = 0;
  for (const auto& b : frame.get_scrollbars()) shown += b->is_shown() ? 1 : 0;
  frame.set_scrollbar_shade(0, true);
  for (const auto& b : frame.get_scrollbars()) EXPECT_EQ(b->shade(), 0);
  thread_update_queue().deliver_pending();
  EXPECT_EQ(host.bar_redraws.size(), shown);
  frame.paint_scrollbars(canvas, [](const Vu_rect&) { return true; });
  ASSERT_TRUE(drain());
  host.bar_redraws.clear();
  frame.scroll(101010, scroll_mode::to_position, 10000);
  ASSERT_TRUE(drain());
  EXPECT_EQ(host.bar_redraws, (std::vector<Vu_rect>{frame.find_scrollbar(101010)->get_rect()}));
}

// A scrollbar's redraw is its strip and a bare repaint after it, each
// woken for: the repaint asks for nothing beyond the strip, while one asked
// for by someone else still repaints the whole view. At once, nothing waits.
TEST_F(Activity_frame, AScrollbarRedrawQueuesItsStripThenARepaintOfNothingMore) {
  frame.set_view_rect({0, 0, 400, 120});
  Thread_update_queue& queue = thread_update_queue();
  for (int i = 0; i < 10 && !queue.pending().empty(); ++i) queue.deliver_pending();
  ASSERT_TRUE(queue.pending().empty());
  ASSERT_TRUE(frame.find_scrollbar(101010)->is_shown());
  const Vu_rect strip = frame.find_scrollbar(101010)->get_rect();
  int wakes = 0;
  queue.set_waker([&] { ++wakes; });
  host.invalidated = 0;
  host.bar_redraws.clear();
  frame.redraw_scrollbar(101010, false);
  const std::vector<const Update_content_commands*> pending = queue.pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0]->target, static_cast<User_assistance_interface*>(&frame));
  EXPECT_EQ(update_command_codes(*pending[0]),
            (std::vector<std::uint32_t>{update_command_kind::scrollbar_redraw, frame_update::repaint}));
  EXPECT_EQ(static_cast<const Scrollbar_redraw_command*>(pending[0]->chain.first())->key, 101010);
  EXPECT_EQ(wakes, 2);
  queue.deliver_pending();
  EXPECT_EQ(host.bar_redraws, (std::vector<Vu_rect>{strip}));
  EXPECT_EQ(host.invalidated, 0);
  // another's repaint merged with it
  frame.set_scrollbar_shade(3, false);
  host.bar_redraws.clear();
  frame.redraw_scrollbar(101010, false);
  post_update_command(&frame, frame_update::repaint);
  queue.deliver_pending();
  EXPECT_EQ(host.bar_redraws, (std::vector<Vu_rect>{strip}));
  EXPECT_EQ(host.invalidated, 1);
  // at once: carried out before the call returns
  frame.set_scrollbar_shade(4, false);
  host.bar_redraws.clear();
  wakes = 0;
  frame.redraw_scrollbar(101010, true);
  EXPECT_TRUE(queue.pending().empty());
  EXPECT_EQ(host.bar_redraws, (std::vector<Vu_rect>{strip}));
  EXPECT_EQ(host.invalidated, 1);
  queue.set_waker({});
}

// The animation a contract holds starts when its content shows (4101), for
// 2000 ms through the frame's scroll animator, and only once; a refresh stops
// and drops it with the contract it derives from.
TEST_F(Activity_frame, TheContentShownStartsTheContractsPendingAnimation) {
  Thread_update_queue& queue = thread_update_queue();
  for (int i = 0; i < 10 && !queue.pending().empty(); ++i) queue.deliver_pending();
  EXPECT_EQ(frame.scroll_animator().holder_job(), nullptr);  // none given: none started
  const Contract_ptr old(const_cast<Presentation_contract*>(frame.table().contract()));
  auto job = std::make_shared<Holder_animation_job>(nullptr, nullptr);
  old->pending_animation = job;
  post_update_command(&frame, frame_update::content_opened);
  queue.deliver_pending();
  EXPECT_EQ(frame.scroll_animator().holder_job(), job);
  EXPECT_EQ(job->kind, 2);
  EXPECT_TRUE(job->started);
  EXPECT_EQ(job->duration_ms, Spreadsheet_frame::scroll_animation_ms);
  EXPECT_EQ(job->duration_ms, 2000u);
  job->duration_ms = 0;
  post_update_command(&frame, frame_update::content_opened);
  queue.deliver_pending();
  EXPECT_EQ(job->duration_ms, 0u);  // not run again
  EXPECT_FALSE(job->is_closed());
  frame.refresh();
  EXPECT_NE(frame.table().contract(), old.get());
  EXPECT_TRUE(job->is_closed());
  EXPECT_EQ(old->pending_animation, nullptr);
  EXPECT_EQ(frame.table().contract()->pending_animation, nullptr);
}

// A refresh empties the old presentation first: the Gantt knob lets go of what
// it kept for each of the old rows (their records and bars), and the new rows
// get theirs afresh where the old rows stood.
TEST_F(Activity_frame, ARefreshLetsTheGanttKnobDropTheRecordsOfTheOldRows) {
  frame.close_presentation();
  ASSERT_TRUE(frame.open_presentation(library, *store, "Activities Gantt", store->GetQItem("Road")));
  const Presentation_contract* old = frame.table().contract();
  ASSERT_TRUE(old && old->graphic_rows);
  // kept here to be looked at: the contract lets go of its rows when it goes
  const std::shared_ptr<kernel::Tree_graphic_rows> old_rows = old->graphic_rows;
  ASSERT_GT(old_rows->memo_count(), 0u);
  frame.table().set_current_row(3);
  const long rows = frame.table().total_rows();
  frame.refresh();
  EXPECT_EQ(old_rows->memo_count(), 0u);
  const Presentation_contract* now = frame.table().contract();
  ASSERT_NE(now, nullptr);
  ASSERT_TRUE(now->graphic_rows);
  EXPECT_GT(now->graphic_rows->memo_count(), 0u);
  EXPECT_EQ(frame.table().total_rows(), rows);
  EXPECT_EQ(frame.table().current_row(), 3);
}

TEST_F(Activity_frame, KeysWheelAndScrollbarsMoveWithinTheRows) {
  Spreadsheet_table& t = frame.table();
  frame.set_view_rect({0, 0, 400, 80});  // a few rows only
  const long total = t.total_rows();
  const Frame_scrollbar v = frame.vertical_scrollbar();
  ASSERT_GE(total, 6) << "the sample has too few rows for this test";
  EXPECT_EQ(v.max, total - 1);
  ASSERT_GE(v.page, 1);
  ASSERT_LT(v.page, total);

  struct Step {
    const char* name;
    int kind;  // 0 key, 1 wheel, 2 vscroll
    unsigned code;
    int amount;
    bool control;
    long top, current;  // -2: anything
  } steps[] = {
      {"down", 0, frame_key::down, 0, false, 0, 0},
      {"down again", 0, frame_key::down, 0, false, 0, 1},
      {"up", 0, frame_key::up, 0, false, 0, 0},
      {"up at the top", 0, frame_key::up, 0, false, 0, 0},
      {"wheel back", 1, 0, -120, false, 3, -2},
      {"wheel forward", 1, 0, 120, false, 0, -2},
      {"wheel forward at the top", 1, 0, 120, false, 0, -2},
      {"line down", 2, frame_scroll::line_down, 0, false, 1, -2},
      {"top", 2, frame_scroll::top, 0, false, 0, -2},
      {"bottom", 2, frame_scroll::bottom, 0, false, total - v.page, -2},
      {"line down at the end", 2, frame_scroll::line_down, 0, false, total - v.page, -2},
      {"thumb", 2, frame_scroll::thumb_track, 2, false, 2, -2},
      {"control end", 0, frame_key::end, 0, true, -2, total - 1},
      {"control home", 0, frame_key::home, 0, true, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.kind == 0)
      frame.on_key_down(s.code, s.control);
    else if (s.kind == 1)
      frame.on_wheel(s.amount, s.control, false);
    else
      frame.on_vscroll(s.code, s.amount);
    if (s.top != -2) {
      EXPECT_EQ(t.top_row(), s.top);
    }
    if (s.current != -2) {
      EXPECT_EQ(t.current_row(), s.current);
    }
    // the current row, when set, is always among the rows shown
    if (s.current != -2) {
      EXPECT_GE(t.current_row(), t.top_row());
      EXPECT_LT(t.current_row(), t.top_row() + t.rows().row_count());
    }
    std::string why;
    EXPECT_TRUE(t.presenter()->check(&why)) << why;
  }
}

// The keys of a running type-to-search: which end it, which it takes and
// which then act as usual (the window's modal loop hands them on the same way).
TEST_F(Activity_frame, KeysThatEndTakeOrPassOnARunningSearch) {
  Spreadsheet_table& t = frame.table();
  struct Case {
    const char* name;
    unsigned key;
    bool control;
    bool taken, ends;
  } cases[] = {
      {"Escape", frame_key::escape, false, true, true},
      {"Delete", frame_key::del, false, true, true},
      {"Home", frame_key::home, false, false, true},
      {"End", frame_key::end, false, false, true},
      {"Left", frame_key::left, false, false, true},
      {"Right", frame_key::right, false, false, true},
      {"Up", frame_key::up, false, true, false},
      {"Down", frame_key::down, false, true, false},
      {"Enter", frame_key::enter, false, false, false},
      {"Ctrl+Enter", frame_key::enter, true, true, true},
      {"Page Down", frame_key::page_down, false, false, false},
  };
  const long rows = t.total_rows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(frame.start_search({}, 0));
    EXPECT_FALSE(frame.start_search({}, 0));  // one at a time
    EXPECT_EQ(frame.search_key(c.key, c.control), c.taken);
    EXPECT_EQ(t.searching(), !c.ends);
    t.end_type_to_search();
    EXPECT_FALSE(frame.search_key(c.key, c.control));  // no search: nothing taken
  }
  // Delete during a search deletes nothing
  ASSERT_TRUE(frame.start_search({}, 0));
  EXPECT_TRUE(frame.on_key_down(frame_key::del, false));
  EXPECT_EQ(t.total_rows(), rows);
  EXPECT_FALSE(frame.start_search({}, 99));  // no such column
  EXPECT_FALSE(t.searching());
}

TEST_F(Activity_frame, UpAndDownOfASearchWalkTheMatchesAndKeepTheRowWhenNoneIs) {
  Spreadsheet_table& t = frame.table();
  ASSERT_TRUE(frame.start_search("asphalt", 0));
  const long first = t.current_row();
  ASSERT_GE(first, 0);
  EXPECT_EQ(t.current_search_text(), "asphalt");
  EXPECT_TRUE(frame.search_key(frame_key::down, false));
  const long second = t.current_row();
  EXPECT_GT(second, first);
  EXPECT_TRUE(frame.search_key(frame_key::up, false));
  EXPECT_EQ(t.current_row(), first);
  t.end_type_to_search();
  // a text that no row starts: the search runs with nothing typed, and Down keeps the row
  ASSERT_TRUE(frame.start_search("~none", 0));
  EXPECT_EQ(t.current_search_text(), "");
  EXPECT_EQ(t.current_row(), first);
  t.end_type_to_search();
}

TEST_F(Activity_frame, ZoomIsClampedAndChangesTheRowsShown) {
  frame.set_view_rect({0, 0, 400, 200});
  const int rows_100 = frame.table().rows().row_count();
  EXPECT_TRUE(frame.on_wheel(120, true, false));
  EXPECT_EQ(frame.zoom(), 110);
  frame.set_zoom(1000);
  EXPECT_EQ(frame.zoom(), Spreadsheet_frame::max_zoom);
  EXPECT_LT(frame.table().rows().row_count(), rows_100);
  frame.set_zoom(1);
  EXPECT_EQ(frame.zoom(), Spreadsheet_frame::min_zoom);
  EXPECT_FALSE(frame.on_wheel(-120, true, false));  // already at the least
}

TEST_F(Activity_frame, HorizontalScrollStopsAtTheColumnsEnd) {
  frame.set_view_rect({0, 0, 200, 200});
  const Frame_scrollbar h = frame.horizontal_scrollbar();
  ASSERT_GT(h.max, 200);
  EXPECT_TRUE(frame.on_key_down(frame_key::end, false));
  EXPECT_EQ(frame.scroll_x(), h.max - h.page + 1);
  EXPECT_FALSE(frame.on_hscroll(frame_scroll::line_down, 0));
  EXPECT_TRUE(frame.on_wheel(120, false, true));  // shift + wheel: to the left
  EXPECT_LT(frame.scroll_x(), h.max - h.page + 1);
  frame.on_key_down(frame_key::home, false);
  EXPECT_EQ(frame.scroll_x(), 0);
  Sheet_paint_list list;
  frame.build_paint_list(list);
  EXPECT_EQ(list.first_column, 0);
}

TEST(Column_lock, EachCommandMovesTheBandsOfTheColumns) {
  namespace m = column_lock_mode;
  struct Case {
    const char* what;
    Column_bands before;
    int mode, column;
    std::vector<int> left_docked, right_docked;
    Column_bands after;
  } cases[] = {
      {"lock left holds the column and those before it", {0, -1}, m::lock_left, 1, {}, {}, {2, -1}},
      {"lock left again moves the band's end", {2, 4}, m::lock_left, 0, {}, {}, {1, 4}},
      {"lock left on no column unlocks", {2, -1}, m::lock_left, -1, {}, {}, {0, -1}},
      {"lock left past the columns holds them all", {0, -1}, m::lock_left, 7, {}, {}, {5, -1}},
      {"unlock left keeps the left-docked graphic columns", {3, -1}, m::unlock_left, 2, {0, 1}, {}, {2, -1}},
      {"unlock left without docked columns", {3, 4}, m::unlock_left, 0, {}, {4}, {0, 4}},
      {"lock right from column 2", {1, -1}, m::lock_right, 2, {}, {}, {1, 2}},
      {"lock right on column 1 changes nothing", {1, -1}, m::lock_right, 1, {}, {}, {1, -1}},
      {"lock right on column 0 changes nothing", {0, 3}, m::lock_right, 0, {}, {}, {0, 3}},
      {"lock right past the columns changes nothing", {0, -1}, m::lock_right, 5, {}, {}, {0, -1}},
      {"unlock right without docked columns removes the band", {0, 2}, m::unlock_right, 3, {}, {}, {0, -1}},
      {"unlock right keeps the first right-docked column", {0, 2}, m::unlock_right, 3, {}, {4, 3}, {0, 3}},
      {"another mode changes nothing", {1, 3}, 2, 2, {}, {}, {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(locked_column_bands(c.before, c.mode, c.column, 5, c.left_docked, c.right_docked), c.after);
  }
  EXPECT_EQ(column_lock_mode_of(sheet_command::lock_left), m::lock_left);
  EXPECT_EQ(column_lock_mode_of(sheet_command::unlock_left), m::unlock_left);
  EXPECT_EQ(column_lock_mode_of(sheet_command::lock_right), m::lock_right);
  EXPECT_EQ(column_lock_mode_of(sheet_command::unlock_right), m::unlock_right);
  EXPECT_EQ(column_lock_mode_of(sheet_command::copy), 0);
}

TEST(Column_lock, TheHeaderMenuOffersTheCommandsOfTheBandUnderThePoint) {
  namespace sc = sheet_command;
  const auto ids = [](const std::vector<Sheet_menu_entry>& menu) {
    std::vector<int> out;
    for (const Sheet_menu_entry& e : menu) out.push_back(e.id);
    return out;
  };
  struct Case {
    const char* what;
    std::uint32_t zone;
    int column;
    bool gantt;
    std::vector<int> want;
  } cases[] = {
      {"the left band",
       sheet_zone::header | sheet_zone::left,
       0,
       false,
       {sc::unlock_left, sc::separator, sc::copy_as_text, sc::separator, sc::setup}},
      {"the right band",
       sheet_zone::header | sheet_zone::right,
       4,
       false,
       {sc::unlock_right, sc::separator, sc::copy_as_text, sc::separator, sc::setup}},
      {"a scrolling column before column 2",
       sheet_zone::header | sheet_zone::data_columns,
       1,
       false,
       {sc::lock_left, sc::separator, sc::copy_as_text, sc::separator, sc::setup}},
      {"a scrolling column from column 2 on",
       sheet_zone::header | sheet_zone::data_columns,
       2,
       false,
       {sc::lock_left, sc::lock_right, sc::separator, sc::copy_as_text, sc::separator, sc::setup}},
      {"no band", sheet_zone::header, -1, false, {sc::copy_as_text, sc::separator, sc::setup}},
      {"a Gantt presentation: no setup",
       sheet_zone::header | sheet_zone::left,
       0,
       true,
       {sc::unlock_left, sc::separator, sc::copy_as_text}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ids(sheet_header_menu(c.zone, c.column, c.gantt)), c.want);
  }
  EXPECT_EQ(sheet_header_menu(sheet_zone::header | sheet_zone::data_columns, 2)[1].text, "Lock right columns");
  EXPECT_EQ(sheet_header_menu(sheet_zone::header, -1).back().text, "Setup");
}

// Column 0 locked at the left: it stays where it is while the others scroll
// under the band; the scrollbar spans only the scrolling columns.
TEST_F(Activity_frame, LockedColumnsStayInTheirBandWhileTheOthersScroll) {
  frame.set_view_rect({0, 0, 300, 200});
  const auto layout_now = [&](Sheet_column_set& columns, Sheet_layout& layout) {
    Sheet_layout_settings settings;
    frame_layout(frame, columns, settings);
    layout.setup(settings, &columns, &frame.table().rows(), true);
  };
  Sheet_column_set columns;
  Sheet_layout layout;
  layout_now(columns, layout);
  const Vu_rect name = sheet_test::device_cell_rect(layout, 0, 0);
  const Frame_scrollbar whole = frame.horizontal_scrollbar();
  // the header menu of column 0 offers to lock it, not the right band
  const std::vector<Sheet_menu_entry> menu = frame.context_menu_at({name.left + 5, 3});
  ASSERT_FALSE(menu.empty());
  EXPECT_EQ(menu.front().id, sheet_command::lock_left);
  EXPECT_TRUE(frame.run_command(sheet_command::lock_left));
  thread_update_queue().deliver_pending();
  EXPECT_EQ(frame.column_bands(), (Column_bands{1, -1}));
  layout_now(columns, layout);
  EXPECT_EQ(layout.first_scrolling_column, 1);
  const Vu_rect start = sheet_test::device_cell_rect(layout, 1, 0);
  EXPECT_EQ(start.left, name.right);  // the scrolling columns begin after the band
  const Frame_scrollbar h = frame.horizontal_scrollbar();
  EXPECT_EQ(h.max, whole.max - name.width());
  EXPECT_EQ(h.page, 300 - name.width());
  ASSERT_TRUE(frame.scroll_x_to(40));
  layout_now(columns, layout);
  EXPECT_EQ(sheet_test::device_cell_rect(layout, 0, 0), name);
  EXPECT_NEAR(sheet_test::device_cell_rect(layout, 1, 0).left, start.left - 40, 1);  // scrolls in layout units
  // the band's header now offers to unlock it
  Sheet_cell_ref cell;
  Vu_rect rect;
  std::uint32_t zone = 0;
  frame.hit_test({name.left + 5, 3}, cell, rect, nullptr, &zone);
  EXPECT_EQ(zone, sheet_zone::header | sheet_zone::left);
  EXPECT_EQ(frame.context_menu_at({name.left + 5, 3}).front().id, sheet_command::unlock_left);
  EXPECT_TRUE(frame.run_command(sheet_command::unlock_left));
  thread_update_queue().deliver_pending();
  EXPECT_EQ(frame.column_bands(), (Column_bands{0, -1}));
  EXPECT_EQ(frame.horizontal_scrollbar().max, whole.max);
}

TEST_F(Activity_frame, ColumnsLockedAtTheRightStandAtTheViewsEnd) {
  frame.set_view_rect({0, 0, 300, 200});
  Sheet_column_set columns;
  Sheet_layout layout;
  Sheet_layout_settings settings;
  frame_layout(frame, columns, settings);
  layout.setup(settings, &columns, &frame.table().rows(), true);
  ASSERT_EQ(frame.table().column_count(), 4);
  const Vu_rect finish = sheet_test::device_cell_rect(layout, 2, 0);
  ASSERT_LT(finish.left, 300);
  const std::vector<Sheet_menu_entry> menu = frame.context_menu_at({finish.left + 5, 3});
  ASSERT_GE(menu.size(), 2u);
  EXPECT_EQ(menu[1].id, sheet_command::lock_right);
  EXPECT_TRUE(frame.run_command(sheet_command::lock_right));
  thread_update_queue().deliver_pending();
  EXPECT_EQ(frame.column_bands(), (Column_bands{0, 2}));
  frame_layout(frame, columns, settings);
  layout.setup(settings, &columns, &frame.table().rows(), true);
  // Finish and Duration stand at the right end of the view; Start scrolls
  const Vu_rect duration = sheet_test::device_cell_rect(layout, 3, 0);
  EXPECT_NEAR(duration.right, 300, 1);  // the view's width in layout units, rounded
  EXPECT_EQ(sheet_test::device_cell_rect(layout, 2, 0).right, duration.left);
  const Frame_scrollbar h = frame.horizontal_scrollbar();
  EXPECT_NEAR(h.page, 300 - finish.width() - duration.width(), 1);
  // on the right band's header: unlock, which removes the band
  EXPECT_EQ(frame.context_menu_at({duration.left + 5, 3}).front().id, sheet_command::unlock_right);
  EXPECT_TRUE(frame.run_command(sheet_command::unlock_right));
  thread_update_queue().deliver_pending();
  EXPECT_EQ(frame.column_bands(), (Column_bands{0, -1}));
  // a lock command without a presenter does nothing
  Host other_host;
  Spreadsheet_frame empty{other_host};
  EXPECT_FALSE(empty.run_command(sheet_command::lock_left));
}

// A column editor's window that acts on the editor as its user would and
// notes what it saw while it ran.
struct Scripted_column_window : iColumn_editor_window {
  std::function<bool(Column_editor&)> act;
  int runs = 0;
  int modal_count = -1;
  bool run(Column_editor& editor) override {
    ++runs;
    modal_count = column_editor_modal_count();
    return act(editor);
  }
};

std::vector<std::string> shown_captions(Spreadsheet_frame& frame) {
  std::vector<std::string> out;
  const Spreadsheet_table& t = frame.table();
  const Presentation_contract* c = t.contract();
  if (!c || !c->preset) return out;
  for (const Column_definition_record& column : c->preset->columns)
    if (column.is_visible()) out.push_back(column.name);
  return out;
}

// Setup (1025): the simple column editor over the table's columns; what it
// hid and moved shows after the refresh and in the saved project; a cancel
// or a second run inside the first changes nothing; the header menu stays
// empty while it runs.
TEST_F(Activity_frame, SetupHidesAndMovesColumnsThatTheSavedProjectKeeps) {
  Scripted_column_window window;
  host.column_window = &window;
  thread_update_queue().deliver_pending();  // the opening's
  const std::vector<std::string> before = shown_captions(frame);
  ASSERT_EQ(before, (std::vector<std::string>{"Name", "Start", "Finish", "Duration"}));
  ASSERT_FALSE(frame.context_menu_at({20, 3}).empty());
  // cancelled after hiding a column: nothing posted, nothing changed
  window.act = [](Column_editor& e) { return e.set_visible(1, false) && false; };
  EXPECT_TRUE(frame.run_command(sheet_command::setup));
  EXPECT_EQ(thread_update_queue().deliver_pending(), 0u);
  EXPECT_EQ(shown_captions(frame), before);
  EXPECT_EQ(column_editor_modal_count(), 0);
  // applied: Start hidden, Duration before Finish; inside the run the header
  // menu is empty and the editor does not run a second time
  std::vector<Sheet_menu_entry> menu_inside{{1, "?"}};
  int nested = -1;
  window.act = [&](Column_editor& e) {
    menu_inside = frame.context_menu_at({20, 3});
    if (window.runs == 2) nested = e.run_modal();
    EXPECT_EQ(e.columns()[1].name, "Start");
    EXPECT_TRUE(e.set_visible(1, false));
    EXPECT_FALSE(e.set_visible(1, false));
    EXPECT_TRUE(e.move(3, -1));
    EXPECT_FALSE(e.move(0, -1));
    return true;
  };
  EXPECT_TRUE(frame.run_command(sheet_command::setup));
  EXPECT_EQ(window.modal_count, 1);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(window.runs, 2);  // the nested run did not show the window
  EXPECT_TRUE(menu_inside.empty());
  EXPECT_EQ(column_editor_modal_count(), 0);
  ASSERT_EQ(thread_update_queue().deliver_pending(), 1u);
  const std::vector<std::string> after{"Name", "Duration", "Finish"};
  EXPECT_EQ(shown_captions(frame), after);
  EXPECT_EQ(frame.table().column_count(), 4);  // the hidden one stays in the preset
  EXPECT_FALSE(frame.context_menu_at({20, 3}).empty());

  // the project saved and opened again shows the same columns
  std::string error;
  ASSERT_TRUE(library.save_state_to_store(*store, error)) << error;
  auto reopened = kernel_test::saved_and_reopened(*store, error);
  ASSERT_TRUE(reopened) << error;
  Presentation_library again;
  ASSERT_GE(again.load_from_store(*reopened), 1u);
  Host other_host;
  Spreadsheet_frame other{other_host};
  other.set_view_rect({0, 0, 800, 600});
  ASSERT_TRUE(other.open_presentation(again, *reopened, "Activities by location", reopened->GetQItem("Road")));
  EXPECT_EQ(shown_captions(other), after);
  // shown again there: all four
  Scripted_column_window show;
  show.act = [](Column_editor& e) { return e.columns()[1].name == "Start" && e.set_visible(1, true); };
  other_host.column_window = &show;
  EXPECT_TRUE(other.run_command(sheet_command::setup));
  thread_update_queue().deliver_pending();
  EXPECT_EQ(shown_captions(other), (std::vector<std::string>{"Name", "Start", "Duration", "Finish"}));
  // without a window to show it in, the command opens nothing
  thread_update_queue().deliver_pending();  // the refreshes' own
  host.column_window = nullptr;
  EXPECT_TRUE(frame.run_command(sheet_command::setup));
  EXPECT_EQ(thread_update_queue().deliver_pending(), 0u);
}

// Command 1026: the column editor over the pattern presentation; applied,
// the pattern's collection instructions come into the table's own
// presentation without their name and the frame opens it anew; cancelled
// or without a pattern, nothing is copied.
TEST_F(Activity_frame, DefaultChartSetupCopiesThePatternsCollectionInstructions) {
  Sheet_expression_set e;
  e.commands = "Pattern of activities";
  frame.set_expression_set(&e);
  Scripted_column_window window;
  host.column_window = &window;
  // no pattern in the library: no editor
  window.act = [](Column_editor&) { return true; };
  EXPECT_TRUE(frame.run_command(sheet_command::default_chart_setup));
  EXPECT_EQ(window.runs, 0);
  const Spreadsheet_table::Column_setup_target target = frame.table().column_setup_target();
  ASSERT_FALSE(target.tree_key.empty());
  ASSERT_NE(target.presentation, nullptr);
  Presentation_header* own = target.presentation;
  const Auto_collector_instructions* in_use = find_or_clone_auto_collector_instructions(*own, library, target.tree_key);
  ASSERT_NE(in_use, nullptr);
  // the pattern keeps instructions of its own, stored under a name
  Presentation_header* pattern = library.create_presentation(Presentation_signature_string("Pattern of activities"));
  Auto_collector_instructions theirs(*in_use);
  theirs.entry_name = "kept in the pattern";
  theirs.default_expand_level = 5;
  theirs.flags = 0;
  put_in_array(*pattern, pattern->stored_content(), theirs.clone_component());
  ASSERT_TRUE(frame.open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  thread_update_queue().deliver_pending();
  EXPECT_EQ(frame.table().column_setup_target().pattern, pattern);
  const auto own_code = [&] {
    const int i = find_present_index(own->current_content(), component_kind::auto_collector, target.tree_key);
    return i < 0 ? nullptr
                 : dynamic_cast<const Auto_collector_instructions*>(
                       own->current_content()[static_cast<std::size_t>(i)].get());
  };
  // cancelled: nothing copied, nothing posted
  window.act = [](Column_editor&) { return false; };
  EXPECT_TRUE(frame.run_command(sheet_command::default_chart_setup));
  EXPECT_EQ(window.runs, 1);
  EXPECT_EQ(thread_update_queue().deliver_pending(), 0u);
  ASSERT_NE(own_code(), nullptr);
  EXPECT_NE(own_code()->default_expand_level, 5);
  // applied: the copy, nameless, in the current and the stored content
  Column_editor* seen = nullptr;
  window.act = [&](Column_editor& editor) {
    seen = &editor;
    return true;
  };
  EXPECT_TRUE(frame.run_command(sheet_command::default_chart_setup));
  EXPECT_NE(seen, nullptr);
  ASSERT_NE(own_code(), nullptr);
  EXPECT_EQ(own_code()->default_expand_level, 5);
  EXPECT_TRUE(own_code()->entry_name.empty());
  EXPECT_GE(find_present_index(own->stored_content(), component_kind::auto_collector, target.tree_key), 0);
  // the pattern took its stored record into its current content
  EXPECT_GE(find_present_index(pattern->current_content(), component_kind::auto_collector, target.tree_key), 0);
  EXPECT_EQ(thread_update_queue().deliver_pending(), 1u);
  EXPECT_EQ(frame.table().contract()->auto_code ? frame.table().contract()->auto_code->default_expand_level : 0, 5);
}

TEST_F(Activity_frame, RemovingAllPresetsAsksFirstAndKeepsTheVersionsInUseUnlessShiftWasHeld) {
  Presentation_header* h = library.get_presentation(Presentation_signature_string("Activities by location"));
  ASSERT_NE(h, nullptr);
  const Presentation_contract& contract = *frame.table().contract();
  ASSERT_NE(contract.preset, nullptr);
  ASSERT_NE(contract.settings, nullptr);
  add_named(*h, *contract.preset, "mine");
  add_named(*h, *contract.settings, "mine");
  ASSERT_EQ(named_versions(*h, component_kind::columns_preset), 1);
  thread_update_queue().forget_target(frame.update_target());
  // No: nothing changes, nothing is posted
  host.yes = false;
  EXPECT_TRUE(frame.run_command(sheet_command::remove_all_presets));
  EXPECT_EQ(host.asked, std::vector<std::string>{"Do you really want remove all presets?"});
  EXPECT_EQ(named_versions(*h, component_kind::columns_preset), 1);
  EXPECT_EQ(named_versions(*h, component_kind::general_settings), 1);
  EXPECT_EQ(thread_update_queue().take_for_target(frame.update_target()), nullptr);
  // Yes: the named versions go, the ones in use stay; the frame opens anew
  host.yes = true;
  EXPECT_TRUE(frame.run_command(sheet_command::remove_all_presets));
  EXPECT_EQ(named_versions(*h, component_kind::columns_preset), 0);
  EXPECT_EQ(named_versions(*h, component_kind::general_settings), 0);
  EXPECT_NE(find_present_index(h->stored(), component_kind::columns_preset, column_preset_key(0, {})), -1);
  auto posted = thread_update_queue().take_for_target(frame.update_target());
  ASSERT_NE(posted, nullptr);
  EXPECT_EQ(effective_update_code(*posted), frame_update::default_presentation_changed);
  frame.on_update_commands(std::move(posted), 0);
  EXPECT_GT(frame.table().total_rows(), 0);
  // Shift held as the command came (released in the box): the collection
  // instructions in use go too
  const Auto_collector_instructions* code = frame.table().contract()->auto_code;
  ASSERT_NE(code, nullptr);
  const std::string key = code->key;
  ASSERT_NE(find_present_index(h->stored(), component_kind::auto_collector, key), -1);
  host.shift = true;
  EXPECT_TRUE(frame.run_command(sheet_command::remove_all_presets));
  EXPECT_EQ(find_present_index(h->stored(), component_kind::auto_collector, key), -1);
  EXPECT_EQ(host.asked.size(), 3u);
}

TEST_F(Activity_frame, AnUnknownPresentationLeavesTheFrameEmpty) {
  EXPECT_FALSE(frame.open_presentation(library, *store, "No such presentation", store->GetQItem("Road")));
  EXPECT_EQ(frame.table().rows().row_count(), 0);
  EXPECT_EQ(frame.table().total_rows(), 0);
  EXPECT_EQ(frame.vertical_scrollbar(), Frame_scrollbar{});
  EXPECT_FALSE(frame.on_key_down(frame_key::down, false));
  EXPECT_FALSE(frame.on_wheel(-120, false, false));
}

TEST(TableDataSheet, CellsOutsideTheSheetAreIgnored) {
  struct Holder : Spreadsheet_holder {
    int invalidated = 0;
    void invalidate_view() override { ++invalidated; }
    int data_height() const override { return 1000; }
  } holder;
  Table_data_sheet sheet(holder);
  sheet.set_data_cell_value(0, 1, "no column 0");
  sheet.set_data_cell_value(1, 0, "no row 0");
  EXPECT_EQ(sheet.stored_rows(), 0);
  sheet.set_data_cell_value(2, 3, "b3");
  EXPECT_EQ(sheet.value(1, 2), "b3");
  EXPECT_EQ(sheet.value(0, 2), "");
  EXPECT_EQ(sheet.value(5, 9), "");
  sheet.remove_data_rows_at(3, 100);  // more rows than there are
  EXPECT_EQ(sheet.stored_rows(), 2);
  sheet.remove_data_rows_at(7, 1);
  sheet.remove_data_rows_at(0, 1);
  EXPECT_EQ(sheet.stored_rows(), 2);
  sheet.apply_update_commands({});
  EXPECT_EQ(holder.invalidated, 0);
  sheet.apply_update_commands({{update_code::layout, 0, 0, 0}});
  EXPECT_EQ(holder.invalidated, 1);
  EXPECT_EQ(sheet.view_height(), 1000);
}

// --- update commands addressed to the frame ---

std::unique_ptr<Update_content_commands> batch_of(std::initializer_list<std::uint32_t> codes,
                                                  User_assistance_interface* target) {
  auto b = std::make_unique<Update_content_commands>(*codes.begin(), target);
  for (auto it = codes.begin() + 1; it != codes.end(); ++it) {
    if (*it == update_command_kind::invalidate)
      b->add(std::make_unique<Invalidate_command>(Vu_rect{0, 0, 5, 5}, Paint_layer::all));
    else
      b->add(std::make_unique<Update_content_command>(*it));
  }
  return b;
}

TEST(FrameUpdateCode, RepaintAndRefreshCodesRaiseOthersReplace) {
  struct Case {
    std::initializer_list<std::uint32_t> codes;
    std::uint32_t expected;
  } cases[] = {
      {{4113, 4097}, 4113}, {{4097, 4113}, 4113}, {{4104, 4097}, 4104},
      {{4101, 4106}, 4106}, {{4106, 4101}, 4106}, {{4097, update_command_kind::invalidate}, 4097},
      {{4102, 4103}, 4103}, {{4130, 4102}, 4102},
  };
  for (const Case& c : cases) {
    auto b = batch_of(c.codes, nullptr);
    EXPECT_EQ(effective_update_code(*b), c.expected) << *c.codes.begin();
  }
}

TEST_F(Activity_frame, OpeningQueuesOneContentBatchThatTheDeliveryActsOn) {
  // the fixture's opening queued a content-opened batch for the frame
  auto pending = thread_update_queue().take_for_target(frame.update_target());
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(effective_update_code(*pending), frame_update::content_opened);
  EXPECT_EQ(thread_update_queue().take_for_target(frame.update_target()), nullptr);

  // a presenter change repaints only when the queue delivers it
  const int before = host.invalidated;
  frame.table().refresh();
  EXPECT_EQ(host.invalidated, before);
  const int scrollbars = host.scrollbars;
  frame.on_update_commands(
      batch_of({frame_update::content_opened, update_command_kind::invalidate}, frame.update_target()), 0);
  EXPECT_EQ(host.scrollbars, scrollbars + 1);
  EXPECT_EQ(host.invalidated, before + 1);
  post_update_command(frame.update_target(), frame_update::repaint);
  post_update_command(frame.update_target(), frame_update::repaint);
  EXPECT_EQ(thread_update_queue().deliver_pending(), 1u);  // merged into one
  EXPECT_EQ(host.invalidated, before + 2);

  frame.table().set_current_row(2);
  frame.set_mode_and_refresh(true, -1);  // -1 leaves the current row alone
  EXPECT_EQ(frame.table().current_row(), 2);
  frame.set_mode_and_refresh(false, 4);
  EXPECT_EQ(frame.table().current_row(), 4);
  EXPECT_FALSE(frame.table().has_focus());
}

TEST_F(Activity_frame, RefreshCodesOpenTheSamePresentationOnANewContract) {
  thread_update_queue().forget_target(frame.update_target());
  frame.set_view_rect({0, 0, 400, 80});
  frame.on_vscroll(frame_scroll::line_down, 0);
  const long top = frame.table().top_row();
  ASSERT_EQ(top, 1);
  for (std::uint32_t code : {frame_update::columns_changed, frame_update::reload, frame_update::presets_changed,
                             frame_update::reset_to_default}) {
    SCOPED_TRACE(code);
    const Presentation_contract* before = frame.table().contract();
    frame.on_update_commands(batch_of({code}, frame.update_target()), 0);
    ASSERT_NE(frame.table().contract(), nullptr);
    EXPECT_NE(frame.table().contract(), before);
    EXPECT_EQ(frame.table().contract()->root.get(), store->GetQItem("Road"));
    EXPECT_EQ(frame.table().top_row(), top);
    EXPECT_TRUE(frame.is_open());
    // and it announced the new content
    auto opened = thread_update_queue().take_for_target(frame.update_target());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(effective_update_code(*opened), frame_update::content_opened);
  }
  // each code resolves its own parts again: a column setup keeps the
  // collected rows, a reload and changed presets collect anew
  const struct {
    std::uint32_t code;
    bool same_rows;
  } parts[] = {{frame_update::columns_changed, true},
               {frame_update::reload, false},
               {frame_update::presets_changed, false},
               {frame_update::reset_to_default, false}};
  for (const auto& p : parts) {
    SCOPED_TRACE(p.code);
    const std::shared_ptr<kernel::iData_set> rows = frame.table().contract()->data_set;
    ASSERT_NE(rows, nullptr);
    frame.on_update_commands(batch_of({p.code}, frame.update_target()), 0);
    thread_update_queue().forget_target(frame.update_target());
    ASSERT_NE(frame.table().contract(), nullptr);
    EXPECT_EQ(frame.table().contract()->data_set == rows, p.same_rows);
    EXPECT_GT(frame.table().rows().row_count(), 0);
    // rows collected anew leave the old set empty
    EXPECT_EQ(rows->get_active_set().count() == 0, !p.same_rows);
  }
  EXPECT_EQ(frame_refresh_kind(frame_update::repaint), 0u);
  // a bare repaint changes no contract
  const Presentation_contract* kept = frame.table().contract();
  frame.on_update_commands(batch_of({frame_update::repaint}, frame.update_target()), 0);
  EXPECT_EQ(frame.table().contract(), kept);
}

// The knob of the presentation gets each batch's code with the commands
// meant for it, whatever else the batch did.
TEST_F(Activity_frame, TheKnobGetsItsCommandsAndTheBatchsCode) {
  struct Knob : Spreadsheet_manipulator_knob {
    std::vector<std::uint32_t> codes;
    std::vector<std::vector<std::uint32_t>> lists;
    int process_change_list(std::uint32_t code, Update_content_commands* list, CFitClient*, int) override {
      codes.push_back(code);
      lists.push_back(list ? update_command_codes(*list) : std::vector<std::uint32_t>{});
      return 0;
    }
  } knob;
  const_cast<Presentation_contract*>(frame.table().contract())->set_knob(&knob);
  constexpr std::uint32_t mine = update_command_kind::for_knob | 7;
  frame.on_update_commands(
      batch_of({frame_update::repaint, mine, update_command_kind::invalidate, mine + 1}, frame.update_target()), 0);
  frame.on_update_commands(batch_of({frame_update::repaint}, frame.update_target()), 0);
  EXPECT_EQ(knob.codes, (std::vector<std::uint32_t>{frame_update::repaint, frame_update::repaint}));
  ASSERT_EQ(knob.lists.size(), 2u);
  EXPECT_EQ(knob.lists[0], (std::vector<std::uint32_t>{mine, mine + 1}));
  EXPECT_TRUE(knob.lists[1].empty());
  const_cast<Presentation_contract*>(frame.table().contract())->set_knob(nullptr);
}

TEST_F(Activity_frame, DataServerChangesToAnotherOwnerCoalesceUntilDelivered) {
  thread_update_queue().forget_target(frame.update_target());
  qItem* other = store->GetQItem("A11");
  ASSERT_NE(other, nullptr);
  frame.on_data_server_changed(1, other);
  frame.on_data_server_changed(2, other);
  EXPECT_TRUE(frame.data_server_change_pending());
  auto pending = thread_update_queue().take_for_target(frame.update_target());
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(update_command_codes(*pending), std::vector<std::uint32_t>{frame_update::data_server_changed});
  EXPECT_EQ(thread_update_queue().take_for_target(frame.update_target()), nullptr);
  // until the command arrives the table shows the old owner's rows
  EXPECT_EQ(frame.table().contract()->root.get(), store->GetQItem("Road"));
  frame.on_update_commands(std::move(pending), 0);
  EXPECT_FALSE(frame.data_server_change_pending());
  // an activity has no activities of its own: opened over it, nothing to show
  EXPECT_TRUE(frame.table().contract() == nullptr || frame.table().contract()->root.get() == other);
  EXPECT_EQ(frame.table().total_rows(), 0);
  thread_update_queue().forget_target(frame.update_target());
}

TEST_F(Activity_frame, FocusSetsThePainterFlagAndRepaintsTheCurrentCell) {
  frame.table().set_current_row(1);
  thread_update_queue().deliver_pending();
  const int before = host.invalidated;
  frame.on_set_focus();
  // the current cell's batch, not the whole view at once
  EXPECT_EQ(host.invalidated, before);
  EXPECT_EQ(thread_update_queue().deliver_pending(), 1u);
  EXPECT_EQ(host.invalidated, before + 1);
  EXPECT_TRUE(frame.table().has_focus());
  EXPECT_EQ(bits(frame.table().painter_flags()), 1u);
  frame.table().set_drop_down_list_mode(true);
  EXPECT_EQ(bits(frame.table().painter_flags()), 9u);
  frame.table().set_drop_down_list_mode(false);
  frame.on_kill_focus();
  EXPECT_FALSE(frame.table().has_focus());
  EXPECT_EQ(bits(frame.table().painter_flags()), 0u);
  EXPECT_EQ(thread_update_queue().deliver_pending(), 1u);
  EXPECT_EQ(host.invalidated, before + 2);
}

TEST_F(Activity_frame, ShiftWheelScrollsSevenPercentOfTheColumnsPerMessage) {
  frame.set_view_rect({0, 0, 100, 200});
  const std::int32_t width = sheet_columns_width(frame.paint_geometry());
  const std::int32_t step = width * Spreadsheet_frame::shift_wheel_share / 10000;
  ASSERT_GT(step, 1);
  EXPECT_TRUE(frame.on_wheel(-120, false, true));
  EXPECT_EQ(frame.scroll_x(), step);
  EXPECT_TRUE(frame.on_wheel(-480, false, true));  // one step whatever the turn
  EXPECT_EQ(frame.scroll_x(), 2 * step);
  EXPECT_TRUE(frame.on_wheel(0, false, true));  // a zero turn goes left
  EXPECT_EQ(frame.scroll_x(), step);
  EXPECT_TRUE(frame.on_wheel(120, false, true));
  EXPECT_EQ(frame.scroll_x(), 0);
  EXPECT_FALSE(frame.on_wheel(120, false, true));
}

TEST_F(Activity_frame, ChangesWhileDeactivatedWaitForTheActivation) {
  frame.activate();
  thread_update_queue().forget_target(frame.update_target());
  frame.deactivate();
  EXPECT_FALSE(frame.is_active());
  qItem* other = store->GetQItem("A11");
  frame.on_data_server_changed(5, other);
  // only remembered: no data-server command is queued while deactivated
  // (the deactivation's own repaint of the rows may be)
  if (auto queued = thread_update_queue().take_for_target(frame.update_target())) {
    for (std::uint32_t code : update_command_codes(*queued)) {
      EXPECT_NE(code, frame_update::data_server_changed);
    }
  }
  EXPECT_EQ(frame.table().contract()->root.get(), store->GetQItem("Road"));
  frame.activate();
  EXPECT_TRUE(frame.is_active());
  EXPECT_FALSE(frame.data_server_change_pending());
  EXPECT_EQ(frame.table().total_rows(), 0);  // opened over the activity

  // activating an open frame again refreshes it on a new contract
  Spreadsheet_frame second(host);
  second.set_view_rect({0, 0, 400, 300});
  ASSERT_TRUE(second.open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  const Presentation_contract* before = second.table().contract();
  second.activate();
  EXPECT_NE(second.table().contract(), before);
  EXPECT_GT(second.table().total_rows(), 0);
  const Presentation_contract* kept = second.table().contract();
  second.activate();  // already active
  EXPECT_EQ(second.table().contract(), kept);
}

// The thread's assistance targets: an opened or activated frame of an
// enabled host is the current one; activation puts a frame first in the
// active list, deactivation and destruction take it out.
TEST_F(Activity_frame, FramesKeepTheThreadsCurrentAndActiveTargets) {
  struct Disabled_host : Host {
    bool is_enabled() const override { return false; }
  };
  Assistance_targets& targets = thread_assistance_targets();
  User_assistance_interface* const first = frame.update_target();
  EXPECT_EQ(targets.current, first);  // opened on an enabled host
  Disabled_host disabled;
  {
    Spreadsheet_frame second(disabled);
    second.set_view_rect({0, 0, 400, 300});
    ASSERT_TRUE(second.open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
    EXPECT_EQ(targets.current, first);
    frame.activate();
    second.activate();
    EXPECT_EQ(targets.active, (std::list<User_assistance_interface*>{second.update_target(), first}));
    EXPECT_EQ(targets.current, first);  // a disabled host's frame never takes it
  }
  EXPECT_EQ(targets.active, (std::list<User_assistance_interface*>{first}));
  Host other;
  {
    Spreadsheet_frame third(other);
    third.activate(Spreadsheet_frame::activate_quietly);
    EXPECT_EQ(targets.active.front(), third.update_target());
    EXPECT_EQ(targets.current, first);
    third.deactivate();
    third.activate();
    EXPECT_EQ(targets.current, third.update_target());
  }
  EXPECT_EQ(targets.current, nullptr);  // the destroyed frame let it go
  frame.deactivate();
  EXPECT_TRUE(targets.active.empty());
  EXPECT_FALSE(frame.is_active());
}

// Deactivation runs an update pass over the rows, which the delivery
// repaints; with deactivate_drop_path the remembered tree path is forgotten.
TEST_F(Activity_frame, DeactivationRepaintsTheRowsAndMayForgetTheTreePath) {
  frame.activate();
  thread_update_queue().forget_target(frame.update_target());
  auto* contract = const_cast<Presentation_contract*>(frame.table().contract());
  Tree_path_component remembered;
  contract->path_component = &remembered;
  const long rows = frame.table().total_rows();
  frame.deactivate();
  EXPECT_EQ(contract->path_component, &remembered);
  const int before = host.invalidated;
  EXPECT_EQ(thread_update_queue().deliver_pending(), 1u);
  EXPECT_GT(host.invalidated, before);
  EXPECT_EQ(frame.table().total_rows(), rows);
  // the activation refreshes onto a new contract; deactivate that one
  contract->path_component = nullptr;
  frame.activate();
  thread_update_queue().forget_target(frame.update_target());
  contract = const_cast<Presentation_contract*>(frame.table().contract());
  contract->path_component = &remembered;
  frame.deactivate(Spreadsheet_frame::deactivate_drop_path);
  EXPECT_EQ(contract->path_component, nullptr);
  thread_update_queue().forget_target(frame.update_target());
}

// The host's assistance interface hears the code of every batch the frame
// acted on; a request to complete the index leaves the rows as they are.
TEST_F(Activity_frame, TheHostAssistanceHearsEachBatchsCode) {
  struct Recorder : User_assistance_interface {
    std::vector<std::uint32_t> codes;
    void on_update_commands(std::unique_ptr<Update_content_commands>, std::int32_t) override {}
    int host_notify(std::uint32_t code) override {
      codes.push_back(code);
      return 0;
    }
  } recorder;
  thread_update_queue().forget_target(frame.update_target());
  frame.set_host_assistance(&recorder);
  const long rows = frame.table().total_rows();
  frame.on_update_commands(batch_of({frame_update::repaint, update_command_kind::invalidate}, frame.update_target()),
                           0);
  frame.on_update_commands(batch_of({frame_update::columns_changed}, frame.update_target()), 0);
  frame.on_update_commands(batch_of({frame_update::complete_index}, frame.update_target()), 0);
  EXPECT_EQ(recorder.codes, (std::vector<std::uint32_t>{frame_update::repaint, frame_update::columns_changed,
                                                        frame_update::complete_index}));
  EXPECT_EQ(frame.table().total_rows(), rows);
  frame.set_host_assistance(nullptr);
  frame.on_update_commands(batch_of({frame_update::repaint}, frame.update_target()), 0);
  EXPECT_EQ(recorder.codes.size(), 3u);
  thread_update_queue().forget_target(frame.update_target());
}

// Expand and collapse commands post their codes; the delivery refills the
// rows from the first row (after a collapse from its outermost group).
TEST_F(Activity_frame, TreeCommandsRefillTheRowsWhenDelivered) {
  thread_update_queue().forget_target(frame.update_target());
  Spreadsheet_table& t = frame.table();
  const long all = t.total_rows();
  ASSERT_TRUE(frame.run_command(sheet_command::collapse_all));
  ASSERT_EQ(thread_update_queue().deliver_pending(), 1u);
  const long groups = t.total_rows();
  ASSERT_LT(groups, all);
  for (int r = 0; r < t.rows().row_count(); ++r) {
    ASSERT_NE(t.rows().row_at(r), nullptr);
    EXPECT_TRUE(t.rows().row_at(r)->node_flags & sheet_node_flag::group_row) << r;
  }
  EXPECT_EQ(t.top_row(), 0);
  ASSERT_TRUE(frame.run_command(sheet_command::expand_all));
  ASSERT_EQ(thread_update_queue().deliver_pending(), 1u);
  EXPECT_EQ(t.total_rows(), all);
  ASSERT_NE(t.rows().row_at(1), nullptr);
  EXPECT_FALSE(t.rows().row_at(1)->node_flags & sheet_node_flag::group_row);
}

TEST_F(Activity_frame, AClosedFrameIgnoresDataServerChanges) {
  frame.close_presentation();
  EXPECT_FALSE(frame.is_open());
  EXPECT_EQ(thread_update_queue().take_for_target(frame.update_target()), nullptr);
  frame.on_data_server_changed(3, store->GetQItem("A11"));
  EXPECT_FALSE(frame.data_server_change_pending());
  EXPECT_EQ(thread_update_queue().take_for_target(frame.update_target()), nullptr);
}

TEST(FrameLifetime, ADestroyedFrameLeavesNothingQueued) {
  Host host;
  User_assistance_interface* target = nullptr;
  {
    Spreadsheet_frame frame(host);
    target = frame.update_target();
    post_update_command(target, frame_update::repaint);
    ASSERT_NE(thread_update_queue().pending().size(), 0u);
  }
  for (const Update_content_commands* b : thread_update_queue().pending()) EXPECT_NE(b->target, target);
  thread_update_queue().deliver_pending();
}

// --- the pop-up editors' values ---

TEST(Popup_values, AColourIsReadFromTheCellsValueByItsKind) {
  std::int32_t word = 77;
  struct Case {
    const char* name;
    variant value;
    std::int32_t colour;
  } cases[] = {
      {"integer", variant(0x0000FF), 0xFF},
      {"integer of code 21", variant::from_long(0x123456, variant::vt_long_21), 0x123456},
      {"decimal text", variant("65280"), 65280},
      {"text beyond 32 bits", variant("99999999999"), 0},
      {"number", variant(255.7), 255},
      {"span", variant(date_time_span(90)), 90},
      {"reference: never read through", variant::long_ref(&word), 0},
      {"date", variant(vq_date(2024, 3, 4)), 0},
      {"empty", variant(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(colour_of_cell_value(c.value), c.colour) << c.name;
}

TEST(Popup_values, AChosenColourKeepsTheCellsValueKindOrRaisesError50) {
  const auto code = [](const variant& v) { return v.GetTypeCode(); };
  EXPECT_EQ(code(colour_cell_value(variant(), 0xFF)), variant::vt_long);
  EXPECT_EQ(colour_cell_value(variant(), 0xFF).to_long(), 0xFF);
  const variant v21 = colour_cell_value(variant::from_long(1, variant::vt_long_21), 0xFF00);
  EXPECT_EQ(code(v21), variant::vt_long_21);
  EXPECT_EQ(v21.to_long(), 0xFF00);
  const variant number = colour_cell_value(variant(1.5), 0x10);
  EXPECT_EQ(code(number), variant::vt_number);
  EXPECT_DOUBLE_EQ(number.to_double(), 16.0);
  EXPECT_TRUE(colour_cell_value(variant(false), 3).to_bool());
  EXPECT_FALSE(colour_cell_value(variant(true), 0).to_bool());
  EXPECT_EQ(colour_cell_value(variant(date_time_span(5)), 90).GetSpan()->GetTotalMinutes(), 90);
  std::int32_t word = 0;
  for (const variant& kept :
       {variant("text"), variant(vq_date(2024, 1, 1)), variant::long_ref(&word), variant::item(nullptr)}) {
    try {
      (void)colour_cell_value(kept, 1);
      ADD_FAILURE() << "no error for code " << kept.GetTypeCode();
    } catch (const variant_error& e) {
      EXPECT_EQ(e.code(), variant_error::type_mismatch);
    }
    EXPECT_EQ(word, 0);
  }
}

TEST(Popup_values, AChosenDateReplacesADateOrFillsAnEmptyCell) {
  const vq_date day(2025, 6, 30);
  EXPECT_EQ(*date_cell_value(variant(), day).GetDate(), day);
  EXPECT_EQ(*date_cell_value(variant(vq_date(2024, 3, 4, 8, 0)), day).GetDate(), day);
  EXPECT_THROW((void)date_cell_value(variant(5), day), variant_error);
  EXPECT_THROW((void)date_cell_value(variant("4.3.2024"), day), variant_error);
}

TEST(Popup_values, TheCalendarOpensBesideTheCellByTheLayoutKind) {
  const Vu_rect cell{100, 50, 180, 70};
  struct Case {
    std::int16_t kind;
    Vu_point corner;
  } cases[] = {{sheet_kind::normal, {180 - 40, 70}},
               {sheet_kind::half_turn, {180 - 40, 50 - 30}},
               {sheet_kind::quarter_turn, {100 - 40, 50}},
               {sheet_kind::three_quarter_turn, {180, 50}}};  // right of the cell, no width correction
  for (const Case& c : cases) {
    const Vu_point p = calendar_corner(cell, c.kind, 40, 30);
    EXPECT_EQ(p.x, c.corner.x) << c.kind;
    EXPECT_EQ(p.y, c.corner.y) << c.kind;
  }
}

// --- the host's configuration ---

TEST_F(Activity_frame, TheExpressionSetGivesTheRowsTheirActionsAndTheHostItsProcedure) {
  Viz_interpreter vi;
  vi.SetValue(sheet_expression_key::drop_files, basic_value::from_string("OnFiles"));
  vi.SetValue(sheet_expression_key::new_element, basic_value::from_string("self.Add()"));
  vi.SetValue(sheet_expression_key::f4, basic_value::from_string("self.AddSub()"));
  vi.SetValue(sheet_expression_key::row_double_click, basic_value::from_string("Row()"));
  vi.SetValue(sheet_expression_key::multi_select, basic_value::from_int(1));  // not a text: none
  const Sheet_expression_set set = read_sheet_expression_set(vi);
  EXPECT_EQ(set.drop_files, "OnFiles");
  EXPECT_EQ(set.new_element, "self.Add()");
  EXPECT_EQ(set.row_double_click, "Row()");
  EXPECT_EQ(set.multi_select, "");
  EXPECT_EQ(set.header_double_click, "");  // missing
  EXPECT_EQ(set.zoom, 10000);
  frame.set_expression_set(&set);
  EXPECT_EQ(frame.expression_set().f4, "self.AddSub()");
  EXPECT_EQ(frame.zoom(), 100);
  Sheet_expression_set zoomed;
  zoomed.zoom = 15000;
  frame.set_expression_set(&zoomed);
  EXPECT_EQ(frame.zoom(), 150);
  frame.set_expression_set(nullptr);  // nothing
  EXPECT_EQ(frame.zoom(), 150);
}

namespace {
bool is_registered_expression(const Viz_expression* record) {
  for (const Viz_expression* e = registered_expressions.head; e; e = e->next)
    if (e == record) return true;
  return false;
}
}  // namespace

// The host's expressions are kernel expression handles: each copy the frame
// keeps is listed with the kernel while it lives, and unlisted when it goes.
TEST_F(Activity_frame, TheHostsExpressionsAreRegisteredWhileTheFrameKeepsThem) {
  Viz_interpreter vi;
  vi.SetValue(sheet_expression_key::new_element, basic_value::from_string("self.Add()"));
  std::vector<const Viz_expression*> held;
  {
    Host other;
    auto shown = std::make_unique<Spreadsheet_frame>(other);
    {
      const Sheet_expression_set set = read_sheet_expression_set(vi);
      shown->set_expression_set(&set);
    }  // the host's own copy goes; the frame's stays
    const Sheet_expression_set& kept = shown->expression_set();
    EXPECT_EQ(kept.new_element, "self.Add()");
    for (const Registered_expression_text* text :
         {&kept.preset, &kept.new_element, &kept.f4, &kept.row_double_click, &kept.header_double_click,
          &kept.row_select, &kept.row_choice, &kept.multi_select, &kept.delete_element}) {
      EXPECT_TRUE(is_registered_expression(&text->record()));
      EXPECT_EQ(text->record().tail_word, -1);
      held.push_back(&text->record());
    }
    shown.reset();
  }
  for (const Viz_expression* record : held) EXPECT_FALSE(is_registered_expression(record));
  EXPECT_EQ(registered_expressions.lock.load(), spin_lock_free);
}

// The host's pattern, layout kind and option bytes go into the contract the
// frame opens and into every contract a refresh derives from it.
TEST_F(Activity_frame, TheHostsConfigurationGoesIntoItsContracts) {
  Sheet_expression_set set;
  set.commands = "Activities by location";  // the pattern presentation
  set.layout_kind = sheet_kind::half_turn;
  set.option_bytes[0] = 1;  // collect synchronously
  set.option_bytes[1] = 1;  // keep no scroll position
  Host other;
  Spreadsheet_frame shown{other};
  shown.set_view_rect({0, 0, 800, 600});
  shown.set_expression_set(&set);
  ASSERT_TRUE(shown.open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  for (std::uint32_t code : {0u, frame_update::reload, frame_update::reset_to_pattern}) {
    SCOPED_TRACE(code);
    if (code) shown.on_update_commands(batch_of({code}, shown.update_target()), 0);
    const Presentation_contract* c = shown.table().contract();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->pattern_name, "Activities by location");
    EXPECT_EQ(c->layout_kind, sheet_kind::half_turn);
    EXPECT_TRUE(c->synchronous);
    EXPECT_FALSE(c->save_scroll_position);
    EXPECT_GT(shown.table().total_rows(), 0);
  }
  thread_update_queue().forget_target(shown.update_target());
  // a host without them leaves the presentation's own
  const Presentation_contract* plain = frame.table().contract();
  EXPECT_EQ(plain->pattern_name, "");
  EXPECT_FALSE(plain->synchronous);
}

// The filter marks of a host whose "_ppComboFilter" text gives a value other
// than 0 (evaluated once per contract on the owner): 2 mm at the zoom in
// from the chart drawing's top-left corner, the contract's top margin added
// across the rows. Nothing for a drawing not laid out yet or a text giving 0.
TEST(Filter_marks, ACornerOfEachLaidOutChartWhileTheFilterTextGivesAValue) {
  std::string error;
  std::unique_ptr<qStore> store = kernel_test::load_sample_project(error);
  ASSERT_TRUE(store) << error;
  Presentation_library library;
  ASSERT_GE(library.load_from_store(*store), 1u);
  Host host;
  Spreadsheet_frame frame(host);
  Viz_interpreter vi;
  vi.runtime().load_module("M", "Function Filtered()\n  Calls = Calls + 1\n  Filtered = Pass\nEnd Function\n");
  vi.SetValue("Calls", basic_value::from_int(0));
  vi.SetValue("Pass", basic_value::from_string("7"));  // a text counts by its number
  frame.table().set_interpreter(&vi);
  Sheet_expression_set set;
  set.combo_filter = "Filtered()";
  frame.set_expression_set(&set);
  frame.set_view_rect({0, 0, 900, 500});
  ASSERT_TRUE(frame.open_presentation(library, *store, "Activities Gantt", store->GetQItem("Road")));
  Table_graphics& graphics = frame.table().graphics();
  ASSERT_FALSE(graphics.empty());
  const auto drawing = [&]() -> CDrawArea& {
    return graphics.container_of_column(graphics.columns().front())->get_draw_area();
  };
  EXPECT_TRUE(frame.filter_mark_corners().empty());  // no paint has laid the drawing out
  const Vu_rect laid{300, 40, 800, 460};
  drawing().SetPhysicalVisibleRect(laid);
  const Screen_ratios ratios = screen_ratios();
  const std::int32_t margin = frame.table().contract()->margins[1];
  const std::int32_t x0 = 200 * 10000 / ratios.x, y0 = (margin + 200) * 10000 / ratios.y;
  EXPECT_EQ(frame.filter_mark_corners(), (std::vector<Vu_point>{{laid.left + x0, laid.top + y0}}));
  EXPECT_EQ(frame.filter_mark_corners().size(), 1u);
  EXPECT_EQ(vi.GetValue("Calls").to_string(), "1");
  // at 200 %, twice as far in
  frame.set_zoom(200);
  EXPECT_EQ(
      frame.filter_mark_corners(),
      (std::vector<Vu_point>{{laid.left + 400 * 10000 / ratios.x,
                              laid.top + static_cast<std::int32_t>(std::int64_t{mul_div(margin + 200, 20000, 10000)} *
                                                                   10000 / ratios.y)}}));
  frame.set_zoom(100);
  // evaluated anew for a refreshed contract
  frame.refresh();
  drawing().SetPhysicalVisibleRect(laid);
  EXPECT_EQ(frame.filter_mark_corners(), (std::vector<Vu_point>{{laid.left + x0, laid.top + y0}}));
  EXPECT_EQ(vi.GetValue("Calls").to_string(), "2");
  // 0, or no text: no marks
  vi.SetValue("Pass", basic_value::from_int(0));
  frame.refresh();
  drawing().SetPhysicalVisibleRect(laid);
  EXPECT_TRUE(frame.filter_mark_corners().empty());
  set.combo_filter.clear();
  frame.set_expression_set(&set);
  vi.SetValue("Pass", basic_value::from_int(1));
  frame.refresh();
  drawing().SetPhysicalVisibleRect(laid);
  EXPECT_TRUE(frame.filter_mark_corners().empty());
  EXPECT_EQ(vi.GetValue("Calls").to_string(), "3");
  frame.close_presentation();
}

TEST(Drop_procedure, OnlyAProcedureNameIsCalled) {
  Host host;
  Spreadsheet_frame frame(host);
  Viz_interpreter vi;
  vi.runtime().load_module("M", "Sub Ok(a, b)\n  Runs = Runs + 1\nEnd Sub\n");
  vi.SetValue("Runs", basic_value::from_int(0));
  frame.table().set_interpreter(&vi);
  for (const char* bad : {"", "Ok(Nothing, \"x\") : Ok", "Ok ", "1Ok", "Ok..x", ".Ok"})
    EXPECT_EQ(frame.drop_files({0, 0}, {"C:\\a.txt"}, bad), 0) << bad;
  EXPECT_EQ(frame.drop_files({0, 0}, {"C:\\a.txt", "C:\\b.txt"}, "Ok"), 2);
  EXPECT_EQ(vi.GetValue("Runs").to_string(), "2");
  // a procedure that fails for one file leaves the others to run
  EXPECT_EQ(frame.drop_files({0, 0}, {"C:\\a.txt"}, "Missing"), 1);
}

}  // namespace

namespace {

// The rows of a described list: the none entry after the first entry, as
// the only entry of an empty list, never in a fixed table.
TEST(Combo_list_rows, TheNoneEntryFollowsTheFirstEntry) {
  struct Case {
    const char* name;
    std::vector<variant> entries;
    bool none;
    std::vector<std::string> texts;
  } cases[] = {
      {"three", {variant("a"), variant("b"), variant("c")}, true, {"a", "<none>", "b", "c"}},
      {"one", {variant("a")}, true, {"a", "<none>"}},
      {"empty", {}, true, {"<none>"}},
      {"not offered", {variant("a"), variant("b")}, false, {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Combo_popup_definition d;
    d.entries = c.entries;
    d.list_flags = Combo_popup_definition::item_list | (c.none ? Combo_popup_definition::none_entry : 0u);
    const Combo_list_rows rows = combo_list_rows(d);
    EXPECT_EQ(rows.texts, c.texts);
    ASSERT_EQ(rows.values.size(), c.texts.size());
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      const bool none_entry = c.texts[i] == "<none>";
      // the none entry is Nothing: an item value of no item
      EXPECT_EQ(rows.values[i].GetTypeCode() == variant::vt_item && !rows.values[i].GetItem(), none_entry);
    }
  }
  Combo_popup_definition fixed;
  fixed.table = &build_pattern_table();
  fixed.list_flags = Combo_popup_definition::fixed_table | Combo_popup_definition::none_entry;
  EXPECT_EQ(combo_list_rows(fixed).texts.size(), 6u);
}

// A list of values (or of items of different types) as a table: one text
// column of the rows' texts, none for a fixed table or no entries; the row
// taken from a dictionary list stands for the entry at its place, or for
// the item the list's presenter named.
TEST(Combo_list_rows, AListOfValuesIsATableOfTheirTextsAndATakenRowStandsForItsEntry) {
  Combo_popup_definition values;
  values.list_flags = Combo_popup_definition::item_list | Combo_popup_definition::none_entry;
  values.entries = {variant("Alpha"), variant(7), variant("Gamma")};
  const Combo_list_rows rows = combo_list_rows(values);
  Combo_list_command command;
  ASSERT_TRUE(combo_values_command_of(values, rows, 90, command));
  ASSERT_TRUE(command.table.has_value());
  EXPECT_EQ(command.table->column_name, "Name");
  EXPECT_EQ(command.table->cell_type, Cell_type::text);
  EXPECT_EQ(command.columns_text, "Name");
  EXPECT_EQ(command.requested_width, 90);
  std::vector<std::string> texts;
  for (const variant& v : command.table->rows) texts.push_back(Var2String(v).str());
  EXPECT_EQ(texts, (std::vector<std::string>{"Alpha", "<none>", "7", "Gamma"}));
  {
    Combo_popup_definition fixed;
    fixed.table = &build_pattern_table();
    Combo_list_command out;
    EXPECT_FALSE(combo_values_command_of(fixed, combo_list_rows(fixed), 90, out));
    Combo_popup_definition empty;
    empty.list_flags = values.list_flags;
    EXPECT_FALSE(combo_values_command_of(empty, combo_list_rows(empty), 90, out));
  }
  // the row taken
  Frame_dictionary_list list;
  list.record = values;
  list.rows = rows;
  struct Case {
    const char* name;
    std::int32_t row;
    std::optional<std::string> entry;  // its text (empty: Nothing); none: no choice
  } cases[] = {
      {"the first", 0, "Alpha"}, {"the none row", 1, ""},   {"the number", 2, "7"},
      {"the last", 3, "Gamma"},  {"no row", -1, std::nullopt}, {"past the end", 4, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.table = command;
    list.record.chosen_row = c.row;
    const std::optional<variant> choice = dictionary_choice_of(list);
    ASSERT_EQ(choice.has_value(), c.entry.has_value());
    if (!choice) continue;
    if (c.entry->empty()) {
      EXPECT_EQ(choice->GetTypeCode(), static_cast<unsigned>(variant::vt_item));
      EXPECT_EQ(choice->GetItem(), nullptr);
    } else {
      EXPECT_EQ(Var2String(*choice).str(), *c.entry);
    }
  }
  list.record.chosen_row = 2;
  ASSERT_TRUE(dictionary_choice_of(list).has_value());
  EXPECT_EQ(dictionary_choice_of(list)->GetTypeCode(), variant(7).GetTypeCode());
  // a table of store items: the item named, Nothing for the none row; no table, no choice
  list.table = Combo_list_command{};
  list.record.chosen_row = -1;
  list.record.value_item = nullptr;
  ASSERT_TRUE(dictionary_choice_of(list).has_value());
  EXPECT_EQ(dictionary_choice_of(list)->GetTypeCode(), static_cast<unsigned>(variant::vt_item));
  EXPECT_EQ(dictionary_choice_of(list)->GetItem(), nullptr);
  list.table.reset();
  EXPECT_FALSE(dictionary_choice_of(list).has_value());
}

TEST(Combo_list_rows, TheWordAtTheCaret) {
  struct Case {
    const char* text;
    std::size_t caret, start, end;
  } cases[] = {
      {"Section", 7, 0, 7}, {"Section", 3, 0, 7}, {"ab cd", 5, 3, 5},
      {"ab cd", 2, 0, 2},   {"ab cd", 3, 3, 5},   {"a.bc", 4, 2, 4},
      {"", 0, 0, 0},        {"x ", 2, 2, 2},      {"\xc3\xa9t\xc3\xa9", 5, 0, 5},
      {"ab", 9, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.caret));
    const auto [start, end] = word_at(c.text, c.caret);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
}

}  // namespace

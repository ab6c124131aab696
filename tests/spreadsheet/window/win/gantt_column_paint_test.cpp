// The Gantt column of the sample's activity table as the control paints it
// under Wine: bars where their dates are at the column's scale, links drawn
// between their bars, the selected bar marked, a bar moving with its dates;
// and pictures of the table with its Gantt column kept as build artefacts.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/vudure/win/gdi_objects.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "spreadsheet/window/win/table_print.h"
#include "support/activity_shapes.h"
#include "support/sample_control.h"
#include "support/served_gantt.h"
#include "support/window_pixels.h"
#include "support/window_png.h"
#include "support/message_pump.h"

using namespace kernel;

namespace {

constexpr COLORREF bar_fill = RGB(0x30, 0x70, 0xC0);  // the task bar's 0xC07030
constexpr COLORREF link_ink = RGB(0x80, 0x00, 0x00);  // the link's 0x000080

using win_test::pump;

using png_test::save_png;

class Gantt_control : public gantt_test::Served_gantt {
protected:
  Gantt_control() { open_at_set_up = false; }
  CTimeLocShapeManager& manager() { return *dynamic_cast<CTimeLocShapeManager*>(container()->get_shape_manager()); }
  std::int32_t device_x(vq_date d) {
    return container()->get_draw_area().AreaLP2Medium(Vu_point{manager().time_to_logical(d), 0}).x;
  }
  // The first and last column of bar colour on a pixel row.
  std::pair<int, int> bar_span(int y) { return pixel_test::span(control->back_buffer(), y, width, bar_fill); }
  // The visible activities in row order.
  std::vector<qItem*> activities() {
    std::vector<qItem*> out;
    for (int r = 0; r < table().presenter()->visible_rows(); ++r) {
      const Tree_data_item& row = table().presenter()->row(r).item;
      if (!row.is_group_entry()) out.push_back(row.item);
    }
    return out;
  }
  static vq_date date_of(const qItem& item, const char* property) {
    vq_date d;
    (void)vq_date_from_serial(item.get_property_date(property).days, d);
    return d;
  }
};

TEST_F(Gantt_control, ABarCoversItsDatesAtTheColumnsScale) {
  open();
  const std::vector<qItem*> shown = activities();
  ASSERT_GT(shown.size(), 3u);
  for (qItem* a : {shown[0], shown[2]}) {
    CTimeLocBarShape* bar = bar_of(a);
    ASSERT_NE(bar, nullptr);
    const Vu_rect r = device_rect(*bar);
    const auto [first, last] = bar_span(r.top + 2);
    // the frame is a line of its own colour around the fill
    EXPECT_NEAR(first, device_x(date_of(*a, "Start")) + 1, 1) << a->GetDisplayText();
    EXPECT_NEAR(last, device_x(date_of(*a, "Finish")) - 2, 1) << a->GetDisplayText();
    // the scale: a day is 260 HIMETRIC at 100 %, about ten pixels
    vq_date next = date_of(*a, "Start");
    next.AddDay(1);
    EXPECT_NEAR(device_x(next) - device_x(date_of(*a, "Start")), 10, 1);
  }
}

TEST_F(Gantt_control, ALinkIsDrawnFromItsPredecessorsEndToItsSuccessor) {
  open();
  CShapeManager* m = container()->get_shape_manager();
  CLinkShape* link = nullptr;
  for (CShape* s = m->get_first(); s && !link; s = m->get_next(s))
    if (s->GetTemplateKey() == knob_template::link) link = dynamic_cast<CLinkShape*>(s);
  ASSERT_NE(link, nullptr);
  ASSERT_NE(link->from(), nullptr);
  CDrawArea& area = container()->get_draw_area();
  const std::vector<Vu_point> points = link->points();
  ASSERT_EQ(points.size(), 3u);
  const Vu_point a = area.AreaLP2Medium(points[0]), corner = area.AreaLP2Medium(points[1]),
                 b = area.AreaLP2Medium(points[2]);
  // along the horizontal part, from the predecessor's end, and down the vertical part
  int ink = 0, along = 0;
  for (int x = std::min(a.x, corner.x) + 2; x < std::max(a.x, corner.x) - 2; ++x, ++along)
    ink += pixel_test::pixel_at(control->back_buffer(), x, a.y) == link_ink ? 1 : 0;
  EXPECT_GT(along, 0);
  EXPECT_EQ(ink, along);
  ink = along = 0;
  for (int y = std::min(corner.y, b.y) + 2; y < std::max(corner.y, b.y) - 6; ++y, ++along)
    ink += pixel_test::pixel_at(control->back_buffer(), corner.x, y) == link_ink ? 1 : 0;
  EXPECT_GT(along, 0);
  EXPECT_EQ(ink, along);
  // it starts where its predecessor's bar ends
  const Vu_rect from = device_rect(*link->from());
  EXPECT_NEAR(a.x, from.right, 1);
}

TEST_F(Gantt_control, TheBarOfTheSelectedRowIsMarked) {
  open();
  const std::vector<qItem*> shown = activities();
  ASSERT_GT(shown.size(), 2u);
  CTimeLocBarShape* bar = bar_of(shown[1]);
  const Vu_rect r = device_rect(*bar);
  const Vu_rect corner{r.left - 3, r.top - 3, r.left + 4, r.top + 4};
  const int before = pixel_test::count(control->back_buffer(), corner, RGB(0, 0, 0));
  // a click on the row's name cell
  const int row = [&] {
    for (int i = 0; i < table().presenter()->visible_rows(); ++i)
      if (table().presenter()->row(i).item.item == shown[1] && !table().presenter()->row(i).item.is_group_entry())
        return i;
    return -1;
  }();
  ASSERT_GE(row, 0);
  table().set_current_row(table().top_row() + row);
  pump();
  paint();
  EXPECT_GT(pixel_test::count(control->back_buffer(), corner, RGB(0, 0, 0)), before + 10);
  EXPECT_TRUE(container()->get_draw_area().IsSelected(bar));
  // another row: the mark moves
  CTimeLocBarShape* other = bar_of(shown[2]);
  for (int i = 0; i < table().presenter()->visible_rows(); ++i)
    if (table().presenter()->row(i).item.item == shown[2]) table().set_current_row(table().top_row() + i);
  pump();
  paint();
  EXPECT_EQ(pixel_test::count(control->back_buffer(), corner, RGB(0, 0, 0)), before);
  EXPECT_TRUE(container()->get_draw_area().IsSelected(other));
}

TEST_F(Gantt_control, AChangedFinishDateMovesTheBarsEndOnTheScreen) {
  open();
  qItem* a = activities().at(1);
  CTimeLocBarShape* bar = bar_of(a);
  const Vu_rect r = device_rect(*bar);
  // above the middle, where links leave and reach bars
  const int y = r.top + 2;
  const auto [first, last] = bar_span(y);
  ASSERT_GT(last, first);
  const q_date finish = a->get_property_date("Finish");
  edit([&] { store->set_property(*a, "Finish", Property_value(q_date{finish.days + 5})); });
  viz_sensor_controller.on_idle();
  pump();
  paint();
  const auto [first2, last2] = bar_span(y);
  EXPECT_EQ(first2, first);
  EXPECT_NEAR(last2 - last, 5 * 10, 3);
  EXPECT_NEAR(last2, device_x(date_of(*a, "Finish")) - 2, 1);
}

// A successor whose start moves earlier: its link's vertical part leaves
// its old place, outside the line's new rectangle, which the screen clears (only what was invalidated is painted),
// and is drawn at the new one. The point checked lies only on the moved
// link's old line: off every other link, every bar and the moved row.
TEST_F(Gantt_control, AMovedBarsLinkIsClearedFromItsOldPlaceOnTheScreen) {
  open();
  CShapeManager* m = container()->get_shape_manager();
  CDrawArea& area = container()->get_draw_area();
  std::vector<CLinkShape*> links;
  std::vector<CShape*> bars;  // and everything else drawn in rows
  for (CShape* s = m->get_first(); s; s = m->get_next(s)) {
    if (s->GetTemplateKey() == knob_template::link) {
      if (auto* l = dynamic_cast<CLinkShape*>(s); l && l->from() && l->to()) links.push_back(l);
    } else if (const std::uint32_t key = s->GetTemplateKey(); key == knob_template::bar ||
               key == knob_template::baseline || key == knob_template::group_bar ||
               key == knob_template::description) {
      bars.push_back(s);
    }
  }
  ASSERT_FALSE(links.empty());
  const auto device_points = [&](const CLinkShape& l) {
    std::vector<Vu_point> p = l.points();
    for (Vu_point& q : p) q = area.AreaLP2Medium(q);
    return p;
  };
  const auto near_line = [](const std::vector<Vu_point>& p, Vu_point q, int tolerance) {
    for (std::size_t i = 1; i < p.size(); ++i) {
      const Vu_rect seg = normalized({p[i - 1].x, p[i - 1].y, p[i].x, p[i].y});
      if (q.x >= seg.left - tolerance && q.x <= seg.right + tolerance && q.y >= seg.top - tolerance &&
          q.y <= seg.bottom + tolerance)
        return true;
    }
    return false;
  };
  // Whether q is clear of every shape but the moved link, before and after.
  const auto clear_of_others = [&](const CLinkShape& moved, Vu_point q, const Vu_rect& moved_row) {
    if (contains(moved_row, q)) return false;
    for (const CLinkShape* l : links)
      if (l != &moved && near_line(device_points(*l), q, 4)) return false;
    for (const CShape* b : bars) {
      Vu_rect r = device_rect(*b);
      inflate(r, 4, 4);
      if (contains(r, q)) return false;
    }
    return true;
  };
  const auto row_rect_of = [&](const qItem* item) {
    for (int i = 0; i < table().presenter()->visible_rows(); ++i)
      if (table().presenter()->row(i).item.item == item && !table().presenter()->row(i).item.is_group_entry()) {
        Vu_rect r{0, 0, width, 0};
        const Vu_rect cell = control->frame().cell_client_rect(0, i);
        r.top = cell.top;
        r.bottom = cell.bottom;
        return r;
      }
    return Vu_rect{};
  };
  constexpr int days_earlier = 2;
  bool checked = false;
  for (CLinkShape* link : links) {
    qItem* successor = link->to()->GetQItem();
    if (!successor) continue;
    const std::vector<Vu_point> before = device_points(*link);
    ASSERT_EQ(before.size(), 3u);
    const Vu_point corner = before[1], end = before[2];
    if (std::abs(end.y - corner.y) < 12) continue;
    const Vu_rect moved_row = row_rect_of(successor);
    // a point on the old vertical part, away from the arrow head
    std::optional<Vu_point> old_point;
    for (int y = std::min(corner.y, end.y) + 3; y < std::max(corner.y, end.y) - 8 && !old_point; ++y)
      if (clear_of_others(*link, {corner.x, y}, moved_row)) old_point = Vu_point{corner.x, y};
    if (!old_point) continue;
    const std::unique_ptr<Memory_dc> shown = pixel_test::screen_pixels(control->m_hWnd);
    ASSERT_EQ(shown->pixel(old_point->x, old_point->y), link_ink) << successor->GetDisplayText();
    const int left_before = device_rect(*link->to()).left;
    const q_date start = successor->get_property_date("Start");
    edit([&] { store->set_property(*successor, "Start", Property_value(q_date{start.days - days_earlier})); });
    settle_invalidated();
    ASSERT_LT(device_rect(*link->to()).left - left_before, -5) << successor->GetDisplayText();
    const std::vector<Vu_point> after = device_points(*link);
    ASSERT_EQ(after.size(), 3u);
    // the old point lies on no line now, the moved one's included
    if (near_line(after, *old_point, 4) || !clear_of_others(*link, *old_point, moved_row)) continue;
    const std::unique_ptr<Memory_dc> screen = pixel_test::screen_pixels(control->m_hWnd);
    EXPECT_NE(screen->pixel(old_point->x, old_point->y), link_ink)
        << "the old line of " << successor->GetDisplayText() << "'s link stays at " << old_point->x << ", "
        << old_point->y;
    // around the old and the new line the screen shows what a whole repaint shows
    Vu_rect around = normalized({before[0].x, before[0].y, before[2].x, before[2].y});
    for (const Vu_point& q : after) {
      around.left = std::min(around.left, q.x);
      around.top = std::min(around.top, q.y);
      around.right = std::max(around.right, q.x + 1);
      around.bottom = std::max(around.bottom, q.y + 1);
    }
    inflate(around, 3, 3);
    ::InvalidateRect(control->m_hWnd, nullptr, FALSE);
    ::UpdateWindow(control->m_hWnd);
    const std::unique_ptr<Memory_dc> whole = pixel_test::screen_pixels(control->m_hWnd);
    EXPECT_EQ(pixel_test::count_differing(*screen, *whole, around), 0);
    checked = true;
    break;
  }
  EXPECT_TRUE(checked) << "no link of the sample has a point only its own line covers";
}

// "Jump to Task" (1038) from the row menu of a Gantt row: the chart scrolls
// to the start of the row's activity, and stays when it shows already or
// the row's activity has no start.
TEST_F(Gantt_control, JumpToTaskScrollsTheChartToTheStartOfTheRowsActivity) {
  ASSERT_NE(sample_test::add_activity_shape_type(*store), nullptr);
  std::string error;
  ASSERT_TRUE(sample_test::add_activity_shape_presentations(library, error)) << error;
  qItem* undated = nullptr;
  edit([&] { undated = sample_test::add_activity_shape(*store, "Not planned yet", 0, "L2"); });
  ASSERT_NE(undated, nullptr);
  // a window narrower than the chart
  constexpr int narrow = 600;
  ::MoveWindow(control->m_hWnd, 0, 0, narrow, height, TRUE);
  ASSERT_TRUE(control->frame().open_presentation(library, *store, sample_test::activity_shape_gantt,
                                                 store->GetQItem("Road")));
  pump();
  paint();
  ASSERT_FALSE(table().graphics().columns().empty());
  const int chart = table().graphics().columns().front();
  // a start far in the chart's drawing, beyond the window
  const vq_date late_start = manager().logical_to_time(table().column_width(chart) * 17 / 20);
  ASSERT_GT(device_x(late_start), narrow) << "the chart is too narrow for this test";
  qItem* late = nullptr;
  edit([&] { late = sample_test::add_activity_shape(*store, "Late inspection", vq_date_to_serial(late_start)); });
  ASSERT_NE(late, nullptr);
  viz_sensor_controller.on_idle();
  pump();
  paint();
  const auto row_of = [&](const qItem* item) {
    for (int i = 0; i < table().presenter()->visible_rows(); ++i)
      if (table().presenter()->row(i).item.item == item && !table().presenter()->row(i).item.is_group_entry())
        return i;
    return -1;
  };
  const int row = row_of(late);
  ASSERT_GE(row, 0);
  const Vu_rect name = control->frame().cell_client_rect(0, row);
  const Vu_point on_name{(name.left + name.right) / 2, (name.top + name.bottom) / 2};
  // the menu of the row, outside the chart: the jump first, no Copy or Paste
  const std::vector<Sheet_menu_entry> menu = control->frame().context_menu_at(on_name);
  ASSERT_FALSE(menu.empty());
  EXPECT_EQ(menu.front().id, sheet_command::jump_to_task);
  EXPECT_EQ(menu.front().text, "Jump to Task");
  EXPECT_TRUE(std::none_of(menu.begin(), menu.end(), [](const Sheet_menu_entry& e) {
    return e.id == sheet_command::copy || e.id == sheet_command::paste;
  }));
  // the chart's own menu has no jump
  const Vu_rect in_chart = control->frame().cell_client_rect(chart, row);
  const std::vector<Sheet_menu_entry> chart_menu =
      control->frame().context_menu_at({in_chart.left + 5, (in_chart.top + in_chart.bottom) / 2});
  EXPECT_TRUE(std::none_of(chart_menu.begin(), chart_menu.end(),
                           [](const Sheet_menu_entry& e) { return e.id == sheet_command::jump_to_task; }));

  // a row whose activity has no start: nothing moves
  const int other = row_of(undated);
  ASSERT_GE(other, 0);
  table().set_current_row(table().top_row() + other);
  pump();
  ::SendMessageA(control->m_hWnd, WM_COMMAND, sheet_command::jump_to_task, 0);
  pump();
  EXPECT_EQ(control->frame().scroll_x(), 0);

  // the late activity's row: the chart scrolls its start into view
  table().set_current_row(table().top_row() + row);
  pump();
  ::SendMessageA(control->m_hWnd, WM_COMMAND, sheet_command::jump_to_task, 0);
  pump();
  paint();
  const std::int32_t scrolled = control->frame().scroll_x();
  EXPECT_GT(scrolled, 0);
  const std::int32_t x = device_x(late_start);
  const Vu_rect chart_cells = control->frame().cell_client_rect(chart, row);
  EXPECT_GE(x, chart_cells.left);
  EXPECT_LT(x, narrow);
  EXPECT_NE(bar_of(late), nullptr);
  // showing already: it stays
  ::SendMessageA(control->m_hWnd, WM_COMMAND, sheet_command::jump_to_task, 0);
  pump();
  EXPECT_EQ(control->frame().scroll_x(), scrolled);
}

// --- pictures ---

std::string artifact(const char* name) {
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  return std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/" + name;
}

// On paper the Gantt column shows its bars too, and the screen's bars stay
// where they were; the first page is kept as a picture.
TEST_F(Gantt_control, APrintedPageShowsTheBarsAndTheScreenKeepsThem) {
  open();
  const std::vector<qItem*> shown = activities();
  ASSERT_FALSE(shown.empty());
  CTimeLocBarShape* bar = bar_of(shown[0]);
  ASSERT_NE(bar, nullptr);
  const int y = device_rect(*bar).top + 2;
  const std::pair<int, int> before = bar_span(y);
  ASSERT_GE(before.first, 0);

  Metafile_pages_target target;
  const Table_print_result result = print_table(*control, target, "Road");
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_FALSE(target.pages().empty());
  // the bars are on the first rows' pages, beside the table or after it
  const SIZE paper = target.paper_size();
  const RECT all{0, 0, paper.cx, paper.cy};
  const RECT area = target.page_rect();
  const Vu_rect printed{area.left, area.top, area.right, area.bottom};
  int bars = 0;
  for (std::size_t i = 0; i < result.pages.size() && result.pages[i].first_row == 0; ++i) {
    Memory_dc page(paper.cx, paper.cy);
    ASSERT_TRUE(::PlayEnhMetaFile(page.dc(), target.pages()[i], &all));
    bars += pixel_test::count(page, printed, bar_fill);
    if (i == 0) {
      EXPECT_TRUE(save_png(page.dc(), paper.cx, paper.cy, artifact("printed-activity-table.png")));
    }
  }
  EXPECT_GT(bars, 100);

  paint();
  EXPECT_EQ(bar_span(y), before);
}

// The chart on paper is as wide as its whole time, from the first bar to a
// week after the last: a page of rows goes across it in as many pages as it
// takes, row pages one after another, and what the screen shows of the chart
// stays. Each page across of the first rows is kept as a picture.
TEST_F(Gantt_control, PrintedPagesGoAcrossTheChartsWholeTime) {
  open();
  const Vu_point origin = container()->get_draw_origin();
  const std::vector<qItem*> shown = activities();
  ASSERT_FALSE(shown.empty());
  const int y = device_rect(*bar_of(shown[0])).top + 2;
  const std::pair<int, int> before = bar_span(y);

  Metafile_pages_target target;
  const Table_print_result result = print_table(*control, target, "Road");
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.pages.size(), target.pages().size());
  int across = 0;
  for (const Table_print_page& p : result.pages) across = std::max(across, p.across + 1);
  ASSERT_GE(across, 2) << "the chart fits one page";
  ASSERT_EQ(result.pages.size() % static_cast<std::size_t>(across), 0u);
  // row by row: each page of rows goes across the whole chart
  long next = 0;
  for (std::size_t i = 0; i < result.pages.size(); ++i) {
    const Table_print_page& p = result.pages[i];
    EXPECT_EQ(p.across, static_cast<int>(i % static_cast<std::size_t>(across)));
    EXPECT_EQ(p.first_row, next) << "page " << i + 1;
    if (p.across == across - 1) next = p.first_row + p.rows;
  }
  EXPECT_EQ(next, table().total_rows());

  // every page across of the first rows has ink under its header; past the
  // first page there are bars, and the last bar's end is on some page
  const SIZE paper = target.paper_size();
  const RECT area = target.page_rect();
  const Vu_rect printed{area.left, area.top, area.right, area.bottom};
  int bars_after_first = 0;
  for (int a = 0; a < across; ++a) {
    SCOPED_TRACE("page across " + std::to_string(a + 1));
    Memory_dc page(paper.cx, paper.cy);
    const RECT all{0, 0, paper.cx, paper.cy};
    ASSERT_TRUE(::PlayEnhMetaFile(page.dc(), target.pages()[static_cast<std::size_t>(a)], &all));
    EXPECT_GT(pixel_test::count_dark(page, printed), 50);
    if (a > 0) bars_after_first += pixel_test::count(page, printed, bar_fill);
    // the captions or the time scale over the rows keep their ink at the
    // preview's size
    {
      const int w = paper.cx * 55 / 100, h = paper.cy * 55 / 100;
      Memory_dc small(w, h);
      const RECT shown{0, 0, w, h};
      ::FillRect(small.dc(), &shown, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
      ASSERT_TRUE(::PlayEnhMetaFile(small.dc(), target.pages()[static_cast<std::size_t>(a)], &shown));
      const int header = ::MulDiv(control->frame().header_height(), 96, 2540);
      const Vu_rect band{area.left * 55 / 100, area.top * 55 / 100, area.right * 55 / 100,
                         (area.top + header) * 55 / 100};
      EXPECT_GT(pixel_test::count_dark(small, band, 64), 20);
    }
    EXPECT_TRUE(save_png(page.dc(), paper.cx, paper.cy,
                         artifact(("printed-activity-table-across-" + std::to_string(a + 1) + ".png").c_str())));
  }
  EXPECT_GT(bars_after_first, 100);
  const std::vector<Column_strip> strips = control->page_column_strips(target.reference_dc(), area);
  ASSERT_EQ(static_cast<int>(strips.size()), across);
  const auto [left, right] = Table_graphics::drawing_extent(*container());
  EXPECT_GE(strips.back().end - strips.front().start, right - left);

  EXPECT_EQ(container()->get_draw_origin(), origin);
  paint();
  EXPECT_EQ(bar_span(y), before);
}

TEST_F(Gantt_control, PictureOfTheSamplesTableWithItsGanttColumn) {
  open();
  const std::string path = artifact("gantt-sample.png");
  ASSERT_TRUE(save_png(control->back_buffer(), control->back_buffer_size().cx, control->back_buffer_size().cy, path));
  EXPECT_GT(std::filesystem::file_size(path), 10000u);
}

TEST_F(Gantt_control, PictureOfAThousandActivitiesInGroups) {
  // 1,000 more activities in twenty locations, each a run of overlapping work
  qType* location = store->GetEntityType("Location");
  qType* activity = store->GetEntityType("Activity");
  qType* link_type = store->GetEntityType("Link");
  qItem* road = store->GetQItem("Road");
  edit([&] {
    std::vector<Item_id> ids, links;
    std::vector<Item_id> places;
    for (int l = 0; l < 20; ++l) {
      qItem* p = store->create_item(*location);
      store->set_property(*p, "Name", Property_value("Block " + std::string(l < 9 ? "0" : "") + std::to_string(l + 1)));
      places.push_back(p->GetId());
    }
    qItem* previous = nullptr;
    for (int i = 0; i < 1000; ++i) {
      qItem* a = store->create_item(*activity);
      const double start = 45355.0 + (i % 50) * 0.8 + (i / 50) % 3;
      store->set_property(*a, "Name", Property_value("Work " + std::to_string(i + 1)));
      store->set_property(*a, "Start", Property_value(q_date{start}));
      store->set_property(*a, "Finish", Property_value(q_date{start + 1.5 + i % 4}));
      store->set_property(*a, "BaselineStart", Property_value(q_date{start - 1}));
      store->set_property(*a, "BaselineFinish", Property_value(q_date{start + 0.5 + i % 4}));
      store->set_property(*a, "Location", Property_value(places[static_cast<std::size_t>(i / 50)]));
      ids.push_back(a->GetId());
      if (previous && i % 50 != 0 && i % 3 == 0) {
        qItem* k = store->create_item(*link_type);
        store->set_property(*k, "Predecessor", Property_value(previous->GetId()));
        store->set_property(*k, "Successor", Property_value(a->GetId()));
        links.push_back(k->GetId());
      }
      previous = a;
    }
    const int at = road->GetType().get_property_index("Activities");
    store->collection_insert(*road, static_cast<std::size_t>(at), 0, ids);
  });
  open();
  ASSERT_GT(table().total_rows(), 1000);
  // the first blocks collapsed: each shows its activities in lanes of its row
  int collapsed = 0;
  for (int r = 0; r < table().presenter()->visible_rows() && collapsed < 5; ++r) {
    const Tree_data_item& row = table().presenter()->row(r).item;
    if (!row.is_group_entry() || (row.flags & tree_flags::collapsed)) continue;
    Index_cursor entry = table().presenter()->row(r).cursor;
    ASSERT_TRUE(table().contract()->data_set->collapse(entry));
    ++collapsed;
  }
  EXPECT_EQ(collapsed, 5);
  pump();
  paint();
  EXPECT_GT(table().presenter()->row(0).height, 5 * 400);  // many lanes
  const std::string path = artifact("gantt-1000-activities.png");
  ASSERT_TRUE(save_png(control->back_buffer(), control->back_buffer_size().cx, control->back_buffer_size().cy, path));
  EXPECT_GT(std::filesystem::file_size(path), 10000u);
}

// The chart is drawn over its column's cells; the column lines at both of
// their edges are drawn again over it (at the cells' first pixel and at the
// first pixel past them, when that is still in the view), down the rows.
TEST_F(Gantt_control, TheColumnLinesAtTheChartsEdgesAreDrawnOverIt) {
  open();
  Sheet_column_set columns;
  Sheet_layout_settings settings;
  frame_layout(control->frame(), columns, settings);
  Sheet_layout layout;
  layout.setup(settings, &columns, &table().rows(), true);
  ASSERT_FALSE(table().graphics().empty());
  const int chart = table().graphics().columns().front();
  const int rows = table().rows().row_count();
  ASSERT_GT(rows, 3);
  const Vu_rect top = sheet_test::device_cell_rect(layout, chart, 0);
  const Vu_rect bottom = sheet_test::device_cell_rect(layout, chart, rows - 1);
  const int end = std::min<int>(bottom.bottom, height);
  ASSERT_GT(end - top.top, 50);
  const COLORREF line = ::GetSysColor(COLOR_BTNSHADOW);
  Vu_rect data;
  layout.data_area_rect(data, 0);
  for (const int x : {top.left, top.right}) {
    if (x >= data.right) continue;  // the chart's column runs to the view's end
    int n = 0;
    for (int y = top.top; y < end; ++y) n += pixel_test::pixel_at(control->back_buffer(), x, y) == line ? 1 : 0;
    EXPECT_GT(n, (end - top.top) * 9 / 10) << x;
  }
}

// A presentation whose settings lock the context menu offers no command of
// the row's activity ("Jump to Task"); the rest of the row menu stays.
TEST_F(Gantt_control, ALockedContextMenuOffersNoJumpToTask) {
  open();
  const std::vector<qItem*> shown = activities();
  ASSERT_FALSE(shown.empty());
  int row = -1;
  for (int i = 0; i < table().presenter()->visible_rows() && row < 0; ++i)
    if (table().presenter()->row(i).item.item == shown[0] && !table().presenter()->row(i).item.is_group_entry())
      row = i;
  ASSERT_GE(row, 0);
  const Vu_rect name = control->frame().cell_client_rect(0, row);
  const Vu_point on_name{(name.left + name.right) / 2, (name.top + name.bottom) / 2};
  const auto has = [](const std::vector<Sheet_menu_entry>& menu, int id) {
    return std::any_of(menu.begin(), menu.end(), [id](const Sheet_menu_entry& e) { return e.id == id; });
  };
  ASSERT_TRUE(has(control->frame().context_menu_at(on_name), sheet_command::jump_to_task));

  table().contract()->settings->context_menu_locked = true;
  control->frame().refresh();
  pump();
  paint();
  const std::vector<Sheet_menu_entry> locked = control->frame().context_menu_at(on_name);
  EXPECT_FALSE(has(locked, sheet_command::jump_to_task));
  EXPECT_TRUE(has(locked, sheet_command::incremental_search));
  EXPECT_TRUE(has(locked, sheet_command::expand_all));
}

// A host whose "_ppComboFilter" text gives a value other than 0 marks its
// chart: the funnel icon 2 mm in from the drawing's top-left corner, on the
// screen over the back buffer's picture. The text is evaluated once per
// contract; one that gives 0 marks nothing.
TEST_F(Gantt_control, AFilteringHostMarksTheChartsCornerWithTheFunnel) {
  const COLORREF funnel = RGB(0x1E, 0x5A, 0xB4);
  const auto funnel_pixels = [&](const auto& surface, Vu_point at) {
    return pixel_test::count_where(surface, {at.x, at.y, at.x + 16, at.y + 16}, [&](COLORREF p) {
      return std::abs(GetRValue(p) - GetRValue(funnel)) < 12 && std::abs(GetGValue(p) - GetGValue(funnel)) < 12 &&
             std::abs(GetBValue(p) - GetBValue(funnel)) < 12;
    });
  };
  Sheet_expression_set set;
  set.combo_filter = "self.Name = \"Ring road, sections 1 to 6\"";
  control->frame().set_expression_set(&set);
  open();
  const std::vector<Vu_point> corners = control->frame().filter_mark_corners();
  ASSERT_EQ(corners.size(), 1u);
  const Vu_rect drawing = container()->get_draw_area().GetPhysicalVisibleRect();
  const std::int32_t x0 = 200 * 10000 / screen_ratios().x;
  const std::int32_t y0 = (table().contract()->margins[1] + 200) * 10000 / screen_ratios().y;
  EXPECT_EQ(corners[0].x, drawing.left + x0);
  EXPECT_EQ(corners[0].y, drawing.top + y0);
  std::unique_ptr<Memory_dc> screen = pixel_test::screen_pixels(control->m_hWnd);
  EXPECT_GT(funnel_pixels(*screen, corners[0]), 50);
  EXPECT_EQ(funnel_pixels(control->back_buffer(), corners[0]), 0);
  // the square around the funnel is the chart's, as the back buffer has it
  EXPECT_EQ(screen->pixel(corners[0].x, corners[0].y + 15),
            pixel_test::pixel_at(control->back_buffer(), corners[0].x, corners[0].y + 15));
  // once per contract: a renamed road keeps the mark until a refresh
  qItem* road = store->GetQItem("Road");
  edit([&] { store->set_property(*road, "Name", kernel::Property_value(std::string("Bypass"))); });
  settle();
  EXPECT_GT(funnel_pixels(*pixel_test::screen_pixels(control->m_hWnd), corners[0]), 50);
  control->frame().refresh();
  settle();
  EXPECT_TRUE(control->frame().filter_mark_corners().empty());
  EXPECT_EQ(funnel_pixels(*pixel_test::screen_pixels(control->m_hWnd), corners[0]), 0);
}

// "Don't show summary tasks for group": the group rows carry no summary bar.
TEST_F(Gantt_control, GroupRowsCarryNoBarWhenTheSettingsHideSummaryTasks) {
  open();
  const auto group_bars = [&] {
    int n = 0;
    CShapeManager* m = container()->get_shape_manager();
    for (CShape* s = m->get_first(); s; s = m->get_next(s))
      if (s->GetTemplateKey() == knob_template::group_bar) ++n;
    return n;
  };
  const int before = group_bars();
  ASSERT_GT(before, 0);
  table().contract()->settings->hide_group_summary_tasks = true;
  control->frame().refresh();
  pump();
  paint();
  EXPECT_EQ(group_bars(), 0);
}

}  // namespace

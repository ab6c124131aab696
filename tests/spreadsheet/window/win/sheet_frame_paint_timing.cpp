// Painting a full 1920x1080 screen of a 100,000-row activity table into a
// memory DC, at the top, in the middle and at the end of the rows: the
// control's own paint over the frame, its presenter and the sheet painter;
// a scroll by one row on screen, which moves the drawn pixels and paints
// the new row; and a key press that moves the current row, with its repaint.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/vudure/win/gdi_objects.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "support/frame_timing.h"
#include "platform/kernel/tree_data/sample_project.h"

using namespace kernel;

namespace {

constexpr int activity_total = 100000;
constexpr int width = 1920, height = 1080;

// The sample project with 100,000 more activities in its six locations.
bool grow(qStore& store) {
  qItem* road = store.GetQItem("Road");
  qType* activity = store.GetEntityType("Activity");
  if (!road || !activity) return false;
  const int activities = road->GetType().get_property_index("Activities");
  Item_id locations[6];
  for (int i = 0; i < 6; ++i) {
    qItem* l = store.GetQItem("L" + std::to_string(i + 1));
    if (!l) return false;
    locations[i] = l->GetId();
  }
  std::vector<Item_id> ids;
  ids.reserve(activity_total);
  for (int i = 0; i < activity_total; ++i) {
    qItem* a = store.create_item(*activity);
    const double start = 45355.0 + i % 300;
    store.set_property(*a, "Name", Property_value("Activity " + std::to_string(i)));
    store.set_property(*a, "Start", Property_value(q_date{start}));
    store.set_property(*a, "Finish", Property_value(q_date{start + 2}));
    store.set_property(*a, "Duration", Property_value(static_cast<double>(i % 9 + 1)));
    store.set_property(*a, "Location", Property_value(locations[i % 6]));
    ids.push_back(a->GetId());
  }
  const auto* shown = road->get_property(static_cast<std::size_t>(activities)).as_elements();
  const auto end = static_cast<std::int32_t>(shown ? shown->ids.size() : 0);
  return store.collection_insert(*road, static_cast<std::size_t>(activities), end, ids);
}

}  // namespace

int main() {
  std::string error;
  auto store = kernel_test::load_sample_project(error);
  if (!store || !grow(*store)) {
    std::fprintf(stderr, "no project: %s\n", error.c_str());
    return 1;
  }
  Presentation_library library;
  if (library.load_from_store(*store, nullptr) < 1) return 1;

  HWND parent = ::CreateWindowExA(0, "STATIC", "timing", WS_OVERLAPPEDWINDOW, 0, 0, width + 40, height + 80, nullptr,
                                  nullptr, ::GetModuleHandleA(nullptr), nullptr);
  Spreadsheet_control control;
  const RECT rc{0, 0, width, height};
  if (!control.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, CWnd::FromHandle(parent), 100)) return 1;
  if (!control.frame().open_presentation(library, *store, "Activities by location", store->GetQItem("Road"))) return 1;
  Spreadsheet_frame& frame = control.frame();
  const long rows = frame.table().total_rows();
  std::printf("rows %ld, %dx%d\n", rows, width, height);

  Memory_dc dc(width, height);
  const RECT client{0, 0, width, height};
  struct Place {
    const char* name;
    long top;  // -1: the last page, as the scrollbar's bottom gives it
  } places[] = {{"paint_full_screen/top", 0}, {"paint_full_screen/middle", rows / 2}, {"paint_full_screen/end", -1}};
  double worst = 0;
  for (const Place& place : places) {
    if (place.top < 0)
      frame.on_vscroll(7 /* bottom */, 0);
    else
      frame.table().scroll_to(place.top);
    std::printf("top row %ld, %d rows shown\n", frame.table().top_row(), frame.table().rows().row_count());
    const auto r = frame_timing::run(place.name, [&] { control.paint_table(dc.dc(), client); });
    worst = std::max(worst, r.mean_ms);
  }
  // scrolling by a page and painting, as the wheel and the scrollbar do
  frame.table().scroll_to(0);
  frame_timing::run("page_down_and_paint", [&] {
    if (!frame.on_vscroll(3 /* page down */, 0)) frame.table().scroll_to(0);
    control.paint_table(dc.dc(), client);
  });
  // scrolling by one row on screen: the drawn pixels move, the new row is painted
  ::ShowWindow(parent, SW_SHOWNOACTIVATE);
  frame.table().scroll_to(rows / 2);
  ::InvalidateRect(control.m_hWnd, nullptr, FALSE);
  ::UpdateWindow(control.m_hWnd);
  const int paints = control.paints(), moved = control.command_paints();
  const auto scroll = frame_timing::run("scroll_one_row_moving_pixels", [&] {
    if (!frame.on_vscroll(1 /* line down */, 0)) frame.table().scroll_to(rows / 2);
  });
  std::printf("%d paints, %d of them moving pixels\n", control.paints() - paints, control.command_paints() - moved);
  worst = std::max(worst, scroll.mean_ms);
  // the same by a click on the scrollbar's down arrow, its messages delivered
  frame.table().scroll_to(rows / 2);
  ::UpdateWindow(control.m_hWnd);
  const Scrollbar* bar = frame.find_scrollbar(Spreadsheet_frame::vertical_scrollbar_key);
  if (!bar || !bar->is_shown()) return 1;
  const Vu_rect strip = bar->get_rect();
  const LPARAM arrow = MAKELPARAM((strip.left + strip.right) / 2, strip.bottom - 3);
  const int clicked_paints = control.paints();
  const auto click = frame_timing::run("scroll_one_row_by_the_scrollbar_arrow", [&] {
    if (frame.table().top_row() >= rows - 100) frame.table().scroll_to(rows / 2);
    ::SendMessageA(control.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, arrow);
    ::SendMessageA(control.m_hWnd, WM_LBUTTONUP, 0, arrow);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  });
  std::printf("%d paints by the arrow\n", control.paints() - clicked_paints);
  worst = std::max(worst, click.mean_ms);
  // a key press that moves the current row, delivered, and the repaint it asks for
  frame.table().scroll_to(rows / 2);
  frame.table().set_current_row(rows / 2 + 3);
  ::UpdateWindow(control.m_hWnd);
  int presses = 0;
  const auto key = frame_timing::run("key_down_moves_current_row_and_paints", [&] {
    // down and up in turns, so the row stays in the middle of the rows
    ::SendMessageA(control.m_hWnd, WM_KEYDOWN, (++presses % 8) < 4 ? VK_DOWN : VK_UP, 0);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::UpdateWindow(control.m_hWnd);
  });
  std::printf("current row %ld\n", frame.table().current_row());
  worst = std::max(worst, key.mean_ms);
  frame.close_presentation();
  ::DestroyWindow(parent);
  std::printf("worst mean frame %.3f ms (%s 16 ms)\n", worst, worst < 16 ? "under" : "over");
  return 0;
}

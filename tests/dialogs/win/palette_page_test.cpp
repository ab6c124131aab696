// The palette of the repository's "ActivityPalette" dialog under Wine: the
// builder's kind 17 over the document's colour manager, a click on a cell or
// the strip writing the colour to the activity, the arrows scrolling the
// standard palette block by block; and the palette in drop-down mode, ended
// by keys or a click outside with its close code. The mouse resting on a
// named colour shows its name as the palette's tip.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "common/controls/colour_manager.h"
#include "controls/views/palette_control.h"
#include "controls/views/palette_drop_down.h"
#include "grids/entity/entity_cells.h"
#include "grids/entity/win/fit_entity_grid.h"
#include "dialogs/win/dyn_property_page.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "support/message_pump.h"
#include "support/served_services.h"
#include "support/window_pixels.h"

namespace {

using kernel::qItem;
using win_test::pump;

class Palette_document : public dialog_test::Test_document {
public:
  CColorManager colours;
  CColorManager* colour_manager() override { return &colours; }
};

class Palette_page : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700,
                               200, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
  }
  void TearDown() override {
    page.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  CPaletteControl* open(qItem* activity) {
    const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("ActivityPalette");
    EXPECT_NE(definition, nullptr);
    if (!definition) return nullptr;
    page = std::make_unique<CDynPropertyPage>("Palette", "Target");
    page->SetDocument(&document);
    page->SetDefinitionId(definition->id);
    if (!page->CreatePage(&host)) return nullptr;
    page->MoveWindow(0, 0, 680, 160);
    page->ShowWindow(SW_SHOW);
    page->ShowItem(activity);
    viz_sensor_controller.on_idle();
    pump();
    auto* palette = dynamic_cast<CPaletteControl*>(page->GetControlsBuilder().FindControlByName("Palette"));
    EXPECT_NE(palette, nullptr) << page->last_error();
    return palette;
  }
  void click(HWND window, POINT at, bool left = true) {
    const UINT down = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, up = left ? WM_LBUTTONUP : WM_RBUTTONUP;
    ::PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    ::PostMessageA(window, down, left ? MK_LBUTTON : MK_RBUTTON, MAKELPARAM(at.x, at.y));
    ::PostMessageA(window, up, 0, MAKELPARAM(at.x, at.y));
    pump();
    viz_sensor_controller.on_idle();
    pump();
  }
  static POINT middle(const palette::Box& b) { return {(b.left + b.right) / 2, (b.top + b.bottom) / 2}; }
  std::int32_t colour_of(const char* activity) { return store->GetQItem(activity)->get_property_i32("Color"); }

  Palette_document document;
  CWnd host;
  std::unique_ptr<CDynPropertyPage> page;
};

// A click on a cell, on the strip's ends, and the arrows. The primary swatch
// shows the activity's colour; a right click does nothing (no second
// expression); a click in the gap between two blocks picks nothing.
TEST_F(Palette_page, AClickWritesTheCellsColourToTheActivity) {
  qItem* activity = store->GetQItem("A11");
  ASSERT_NE(activity, nullptr);
  edit([&] { store->set_property(*activity, "Color", kernel::Property_value(std::int32_t{0x0000FF})); });
  CPaletteControl* palette = open(activity);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->manager(), &document.colours);
  const HWND window = palette->m_hWnd;
  const palette::Layout l = palette->layout();
  const palette::Shape s = palette->shape();
  ASSERT_EQ(s, (palette::Shape{7, 5, 12, true}));
  {
    auto pixels = pixel_test::screen_pixels(window);
    EXPECT_EQ(pixel_test::count_where(*pixels, {6, 6, 10, 10}, [](COLORREF c) { return c == RGB(255, 0, 0); }), 16)
        << "the primary swatch shows the activity's red";
  }
  struct Case {
    const char* what;
    POINT at;
    bool left;
    std::int32_t colour;
  };
  const std::uint32_t third_cell = document.colours.GetColor(2, 0);
  const std::uint32_t second_block = document.colours.GetColor(60, 0);
  const palette::Box strip_first = palette::strip_cell(l, 0, s.rows, 10, 10);
  const palette::Box strip_last = palette::strip_cell(l, 2 * s.rows - 1, s.rows, 10, 10);
  const Case cases[] = {
      {"the third cell", middle(palette::grid_cell(l, s, 2, 0, 10, 10)), true, static_cast<std::int32_t>(third_cell)},
      {"a right click: no second colour", middle(palette::grid_cell(l, s, 5, 0, 10, 10)), false,
       static_cast<std::int32_t>(third_cell)},
      {"the strip's first cell: no colour", middle(strip_first), true, 0x10000000},
      {"the strip's last cell: white", middle(strip_last), true, 0x00FFFFFF},
      {"the gap after block 0", {l.grid.left + 12 * 10 + 1, l.grid.top + 3}, true, 0x00FFFFFF},
      {"the first cell of block 1", middle(palette::grid_cell(l, s, 60, 0, 10, 10)), true,
       static_cast<std::int32_t>(second_block)},
  };
  for (const Case& c : cases) {
    click(window, c.at, c.left);
    EXPECT_EQ(colour_of("A11"), c.colour) << c.what;
  }

  // the palette is wider than the window: the right arrow scrolls a block
  ASSERT_GT(l.right_arrow.width(), 0);
  click(window, middle(l.right_arrow));
  EXPECT_EQ(palette->FirstBlock(), 1);
  click(window, middle(palette::grid_cell(l, s, 0, 0, 10, 10)));
  EXPECT_EQ(colour_of("A11"), static_cast<std::int32_t>(second_block)) << "the first cell shown is block 1's";
  click(window, middle(l.left_arrow));
  click(window, middle(l.left_arrow));
  EXPECT_EQ(palette->FirstBlock(), 0) << "no further than block 0";
}

// The text of the palette's tip while it shows, empty while it does not.
std::string shown_tip(const CPaletteControl& palette) {
  HWND tip = palette.tooltip_window();
  if (!tip || !::IsWindowVisible(tip)) return {};
  char text[128]{};
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.lpszText = text;
  if (!::SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&info))) return {};
  return text;
}

// The mouse moved by the input queue to a client point of the window.
void move_mouse_to(HWND window, POINT at) {
  ::ClientToScreen(window, &at);
  const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = static_cast<LONG>((at.x * 65536 + w - 1) / w);
  in.mi.dy = static_cast<LONG>((at.y * 65536 + h - 1) / h);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &in, sizeof in);
  POINT now{};
  ::GetCursorPos(&now);
  EXPECT_TRUE(now.x == at.x && now.y == at.y) << "the pointer is at " << now.x << "," << now.y << ", not " << at.x
                                              << "," << at.y;
}

// Pumps until the palette's tip reads `text` ("" for no tip), at most 4 s.
bool tip_becomes(const CPaletteControl& palette, const std::string& text) {
  for (int waited = 0; waited < 4000; waited += 20) {
    pump();
    if (shown_tip(palette) == text) return true;
    ::Sleep(20);
  }
  return false;
}

// The tips of the project's own colours: a cell's tool is its index + 1 over
// the whole client with the colour's name; the primary swatch names the
// activity's colour when the palette holds it; the strip, the gap and points
// outside have none. Resting the mouse on a cell shows the name, another
// cell its own, the strip none; the standard palette's colours have no names.
TEST_F(Palette_page, TheMouseRestingOnAColourShowsItsName) {
  qItem* activity = store->GetQItem("A11");
  ASSERT_NE(activity, nullptr);
  edit([&] { store->set_property(*activity, "Color", kernel::Property_value(std::int32_t{0x0000FF})); });
  document.colours.Attach(&document);
  CPaletteControl* palette = open(activity);
  ASSERT_NE(palette, nullptr);
  palette->EnableLocalMode();
  palette->SetUserPaletteMode(1);
  palette->on_data_server_changed();
  ASSERT_EQ(document.colours.GetColorCount(1), 6);
  const HWND window = palette->m_hWnd;
  ASSERT_TRUE(palette->tooltip_window()) << "the palette enables its tips when created";
  const palette::Layout l = palette->layout();
  const palette::Shape s = palette->shape();
  ASSERT_FALSE(s.standard);
  RECT client{};
  ::GetClientRect(window, &client);
  const std::string first = document.colours.GetColorName(0, 1), fourth = document.colours.GetColorName(3, 1);
  ASSERT_FALSE(first.empty());
  ASSERT_NE(first, fourth);
  int red = -1;
  for (int i = 0; i < 6 && red < 0; ++i)
    if (document.colours.GetColor(i, 1) == 0x0000FF) red = i;
  ASSERT_GE(red, 0) << "the project's palette holds red";

  struct Case {
    const char* what;
    POINT at;
    INT_PTR tool;
    std::string text;
  };
  const Case cases[] = {
      {"the first cell", middle(palette::grid_cell(l, s, 0, 0, 10, 10)), 1, first},
      {"the fourth cell", middle(palette::grid_cell(l, s, 3, 0, 10, 10)), 4, fourth},
      {"the primary swatch: the activity's red", {6, 6}, red + 1, document.colours.GetColorName(red, 1)},
      {"the strip", middle(palette::strip_cell(l, 1, s.rows, 10, 10)), -1, ""},
      {"outside the client", {-3, -3}, -1, ""},
  };
  for (const Case& c : cases) {
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    EXPECT_EQ(palette->OnToolHitTest(CPoint(c.at.x, c.at.y), &info), c.tool) << c.what;
    if (c.tool == -1) {
      EXPECT_EQ(info.lpszText, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(info.lpszText, nullptr) << c.what;
    EXPECT_EQ(std::string(info.lpszText), c.text) << c.what;
    EXPECT_EQ(info.hwnd, window) << c.what;
    EXPECT_EQ(info.uId, static_cast<UINT_PTR>(c.tool)) << c.what;
    EXPECT_TRUE(::EqualRect(&info.rect, &client)) << c.what;
    EXPECT_NE(info.uFlags & 0x40000000u, 0u) << c.what << ": always shown";
  }

  ::SetForegroundWindow(host.m_hWnd);
  pump();
  move_mouse_to(window, middle(palette::grid_cell(l, s, 0, 0, 10, 10)));
  EXPECT_TRUE(tip_becomes(*palette, first)) << "shown: '" << shown_tip(*palette) << "'";
  move_mouse_to(window, middle(palette::grid_cell(l, s, 3, 0, 10, 10)));
  EXPECT_TRUE(tip_becomes(*palette, fourth)) << "shown: '" << shown_tip(*palette) << "'";
  move_mouse_to(window, middle(palette::strip_cell(l, 1, s.rows, 10, 10)));
  EXPECT_TRUE(tip_becomes(*palette, "")) << "shown: '" << shown_tip(*palette) << "'";

  // the standard palette: its colours have no names, so no tip comes up
  palette->SetUserPaletteMode(0);
  ::InvalidateRect(window, nullptr, FALSE);
  const palette::Layout standard = palette->layout();
  const POINT cell = middle(palette::grid_cell(standard, palette->shape(), 0, 0, 10, 10));
  EXPECT_EQ(palette->OnToolHitTest(CPoint(cell.x, cell.y), nullptr), -1);
  move_mouse_to(window, cell);
  for (int i = 0; i < 50; ++i) {
    pump();
    ::Sleep(20);
  }
  EXPECT_EQ(shown_tip(*palette), "");
}

// A palette in drop-down mode keeps a focus cell: the arrows move it, Enter
// ends with the focused colour (close code 1), Escape and a click outside end
// without one (code 2) and leave the colour.
TEST_F(Palette_page, TheDropDownEndsByKeysOrAClickOutsideWithItsCloseCode) {
  static std::vector<WPARAM> closes;
  closes.clear();
  HWND parent = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 100, 100, 950, 80, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(parent);
  const auto old_proc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(parent, GWLP_WNDPROC));
  static WNDPROC kept;
  kept = old_proc;
  ::SetWindowLongPtrA(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM lp) -> LRESULT {
                        if (m == WM_CLOSE) {
                          closes.push_back(w);
                          return 0;
                        }
                        return ::CallWindowProcA(kept, h, m, w, lp);
                      }));
  struct Case {
    const char* what;
    std::vector<UINT> keys;
    bool click_outside;
    WPARAM code;
    bool coloured;
  };
  const Case cases[] = {
      {"Right twice, Enter", {VK_RIGHT, VK_RIGHT, VK_RETURN}, false, 1, true},
      {"Escape", {VK_ESCAPE}, false, 2, false},
      {"a click outside", {}, true, 2, false},
  };
  for (const Case& c : cases) {
    closes.clear();
    CWnd frame;
    frame.Attach(parent);
    auto control = std::make_unique<CPaletteControl>();
    control->SetOwnerList(&document.colours);
    ASSERT_TRUE(control->Create(0, RECT{0, 0, 940, 60}, &frame, 1));
    control->StartSelection(7, "");
    EXPECT_EQ(::GetCapture(), control->m_hWnd) << c.what;
    ::SetFocus(control->m_hWnd);
    for (UINT k : c.keys) ::SendMessageA(control->m_hWnd, WM_KEYDOWN, k, 1);
    if (c.click_outside) ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-20, -20));
    EXPECT_EQ(closes, std::vector<WPARAM>{c.code}) << c.what;
    EXPECT_EQ(control->GetCloseCode(), static_cast<int>(c.code)) << c.what;
    if (c.coloured) {
      // from no focus, Right goes to index 0 and then 1
      EXPECT_EQ(control->GetPrimaryColor(), document.colours.GetColor(1, 0)) << c.what;
    }
    ::ReleaseCapture();
    control.reset();
    frame.Detach();
  }
  ::DestroyWindow(parent);
}

// A colour cell of an entity grid drops down the document's palette under
// it: the activity's black is the strip's focused cell, Right twice moves to
// the first grid cell of its row, Enter writes that colour as one undo step;
// Escape writes nothing.
TEST_F(Palette_page, AGridsColourCellDropsDownThePalette) {
  auto factory = std::make_unique<CEntityItemFactory>(nullptr);
  factory->SetGridTypeItem(store->GetQItem("ActivityGrid"));
  factory->SetDataSourceText("self.Activities");
  factory->SetRootItem(store->GetQItem("Road"));
  auto grid = std::make_unique<CFitEntityGrid>(std::move(factory));
  ASSERT_TRUE(grid->Create(WS_VISIBLE, RECT{0, 0, 680, 160}, &host, 100));
  grid->Open();
  grid->SetColourManager(&document.colours);
  CFitEntityGrid::SetPaletteDropDown(&run_palette_drop_down);
  pump();
  ASSERT_NE(dynamic_cast<CEntityPaletteGridItem*>(grid->grid().GetItem(3, 1)), nullptr);
  qItem* activity = grid->factory().doc_port().item_at(1);
  ASSERT_EQ(activity->get_property_i32("Color"), 0);
  const std::size_t undo_before = thread->store_state->undo_count();
  static std::vector<WPARAM> keys;
  static bool seen;
  const auto choose = [&](std::vector<WPARAM> sequence) {
    keys = std::move(sequence);
    seen = false;
    ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
      HWND dialog = ::FindWindowA("#32770", nullptr);
      HWND palette = dialog ? ::FindWindowExA(dialog, nullptr, palette_control_class, nullptr) : nullptr;
      if (!palette || !::IsWindowVisible(dialog)) return;
      ::KillTimer(nullptr, id);
      seen = true;
      for (WPARAM k : keys) ::PostMessageA(palette, WM_KEYDOWN, k, 1);
    });
    const Vu_rect b = vqgrd::CVQGridItem::button_rect(grid->grid().cell_rect(3, 1));
    const LPARAM at = MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONUP, 0, at);
    pump();
  };
  choose({VK_RIGHT, VK_RIGHT, VK_RETURN});
  EXPECT_TRUE(seen) << "the palette dropped down";
  EXPECT_EQ(activity->get_property_i32("Color"), static_cast<std::int32_t>(document.colours.GetColor(12, 0)))
      << grid->last_error();
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  choose({VK_LEFT, VK_ESCAPE});
  EXPECT_TRUE(seen);
  EXPECT_EQ(activity->get_property_i32("Color"), static_cast<std::int32_t>(document.colours.GetColor(12, 0)));
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  CFitEntityGrid::SetPaletteDropDown(nullptr);
  grid.reset();
}

}  // namespace

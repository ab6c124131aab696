// The framework on GDI under Wine: the canvas draws the pixels it promises,
// and a draw area in a window with a few hundred shapes is driven by window
// messages: the pointer selects, the mover drags a shape, the pixels follow.
#include "platform/vudure/win/gdi_canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"
#include "support/window_pixels.h"

namespace {

constexpr COLORREF white = RGB(255, 255, 255);

TEST(GdiCanvas, DrawsFillsFramesLinesAndClips) {
  Memory_dc mem(60, 40);
  mem.fill(white);
  Gdi_canvas canvas(mem.dc());
  canvas.fill_rect({5, 5, 15, 10}, RGB(0, 0, 255));
  EXPECT_EQ(pixel_test::count(mem, {0, 0, 60, 40}, RGB(0, 0, 255)), 10 * 5);  // right and bottom outside
  canvas.frame_rect({20, 5, 30, 15}, Vu_pen{0, 1, RGB(255, 0, 0)});
  EXPECT_EQ(mem.pixel(20, 5), RGB(255, 0, 0));
  EXPECT_EQ(mem.pixel(29, 14), RGB(255, 0, 0));
  EXPECT_EQ(mem.pixel(25, 10), white);  // hollow
  canvas.push_clip({0, 20, 10, 40});
  canvas.line({0, 25}, {40, 25}, Vu_pen{0, 1, RGB(0, 128, 0)});
  canvas.pop_clip();
  EXPECT_EQ(mem.pixel(5, 25), RGB(0, 128, 0));
  EXPECT_EQ(mem.pixel(20, 25), white);
  canvas.fill_rect({40, 20, 50, 30}, transparent_color);  // no colour: nothing
  EXPECT_EQ(pixel_test::count(mem, {40, 20, 50, 30}, white), 100);
  CLogFont f;
  f.height = -14;
  f.text_color = RGB(0, 0, 0);
  canvas.text({0, 28, 60, 40}, "Wm", f, vu_text_align::left);
  EXPECT_GT(pixel_test::count_dark(mem, {0, 28, 60, 40}), 5);
}

// Wide solid lines on the screen are drawn as thin lines side by side: the
// band covers about what GDI's wide pen covers, ends included, at every
// slope; a metafile keeps the wide pen itself.
TEST(GdiCanvas, AWideScreenLineCoversWhatTheWidePenCovers) {
  constexpr COLORREF ink = RGB(200, 0, 0);
  struct Case {
    const char* what;
    Vu_point from, to;
    std::int32_t width;
  };
  const Case cases[] = {
      {"shallow", {10, 20}, {150, 60}, 2}, {"steep", {30, 5}, {60, 110}, 2},   {"diagonal", {10, 10}, {110, 110}, 2},
      {"across", {5, 50}, {150, 50}, 2},   {"down", {80, 5}, {80, 115}, 2},    {"backwards", {150, 100}, {20, 30}, 2},
      {"three wide", {10, 90}, {150, 20}, 3}, {"a dot", {70, 60}, {70, 60}, 2},
  };
  for (const Case& c : cases) {
    Memory_dc band(160, 120), wide(160, 120);
    band.fill(white);
    wide.fill(white);
    Gdi_canvas(band.dc()).line(c.from, c.to, Vu_pen{vu_pen_style::solid, c.width, ink});
    HPEN pen = ::CreatePen(PS_SOLID, c.width, ink);
    HGDIOBJ old = ::SelectObject(wide.dc(), pen);
    ::MoveToEx(wide.dc(), c.from.x, c.from.y, nullptr);
    ::LineTo(wide.dc(), c.to.x, c.to.y);
    ::SelectObject(wide.dc(), old);
    ::DeleteObject(pen);
    int inked = 0, wide_inked = 0, both = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) {
        const bool a = band.pixel(x, y) == ink, b = wide.pixel(x, y) == ink;
        inked += a;
        wide_inked += b;
        both += a && b;
      }
    EXPECT_GT(inked, 0) << c.what;
    EXPECT_EQ(band.pixel(c.from.x, c.from.y), ink) << c.what;
    EXPECT_EQ(band.pixel(c.to.x, c.to.y), ink) << c.what << ": the last pixel too";
    // the same band within a pixel or so along the line
    EXPECT_GE(both * 10, wide_inked * 6) << c.what << ": " << both << " of " << wide_inked;
    EXPECT_LE(std::abs(inked - wide_inked) * 10, wide_inked * 4 + 10) << c.what << ": " << inked << " against " << wide_inked;
  }
  // a recorded picture keeps one line with the wide pen
  HDC recording = ::CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(recording);
  Gdi_canvas(recording).line({10, 20}, {150, 60}, Vu_pen{vu_pen_style::solid, 2, ink});
  HENHMETAFILE picture = ::CloseEnhMetaFile(recording);
  ASSERT_TRUE(picture);
  struct Seen {
    int lines = 0, wide_pens = 0;
  } seen;
  ::EnumEnhMetaFile(
      nullptr, picture,
      [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM data) -> int {
        auto& s = *reinterpret_cast<Seen*>(data);
        if (r->iType == EMR_LINETO) ++s.lines;
        if (r->iType == EMR_CREATEPEN && reinterpret_cast<const EMRCREATEPEN*>(r)->lopn.lopnWidth.x == 2) ++s.wide_pens;
        return 1;
      },
      &seen, nullptr);
  ::DeleteEnhMetaFile(picture);
  EXPECT_EQ(seen.lines, 1);
  EXPECT_EQ(seen.wide_pens, 1);
}

TEST(GradientMgr, ShadesFromTheLightenedColourToTheColour) {
  Memory_dc mem(20, 100);
  mem.fill(white);
  const RECT r{0, 0, 20, 100};
  Gradient_mgr::instance().draw_color_gradient_shaded(mem.dc(), RGB(100, 100, 100), 60, r,
                                                      gradient_direction::vertical);
  EXPECT_GT(GetRValue(mem.pixel(10, 1)), 150);
  EXPECT_LT(GetRValue(mem.pixel(10, 98)), 110);
  EXPECT_GT(GetRValue(mem.pixel(10, 1)), GetRValue(mem.pixel(10, 50)));
}

// Recorded for paper (a printer's driver may not take GradientFill's
// picture), the gradient is solid bands: no GradientFill record, and played
// back it shades as on the screen, both ways.
TEST(GradientMgr, RecordedPagesShadeWithSolidBandsAsOnTheScreen) {
  for (const int direction : {gradient_direction::vertical, gradient_direction::horizontal}) {
    SCOPED_TRACE(direction);
    HDC reference = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(reference, nullptr);
    HDC recording = ::CreateEnhMetaFileA(reference, nullptr, nullptr, nullptr);
    ASSERT_NE(recording, nullptr);
    const RECT r{0, 0, 100, 100};
    Gradient_mgr::instance().draw_color_gradient_shaded(recording, RGB(40, 100, 160), 90, r, direction);
    HENHMETAFILE picture = ::CloseEnhMetaFile(recording);
    ::DeleteDC(reference);
    ASSERT_NE(picture, nullptr);
    int counts[2]{};  // gradients, brushes
    ::EnumEnhMetaFile(
        nullptr, picture,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM p) -> int {
          auto* seen = reinterpret_cast<int*>(p);
          if (record->iType == EMR_GRADIENTFILL) ++seen[0];
          if (record->iType == EMR_CREATEBRUSHINDIRECT) ++seen[1];
          return 1;
        },
        counts, nullptr);
    EXPECT_EQ(counts[0], 0);
    EXPECT_GT(counts[1], 10);

    Memory_dc played(100, 100), screen(100, 100);
    played.fill(white);
    screen.fill(white);
    ASSERT_TRUE(::PlayEnhMetaFile(played.dc(), picture, &r));
    ::DeleteEnhMetaFile(picture);
    Gradient_mgr::instance().draw_color_gradient_shaded(screen.dc(), RGB(40, 100, 160), 90, r, direction);
    const bool across = direction == gradient_direction::horizontal;
    for (const int at : {0, 25, 50, 75, 99}) {
      SCOPED_TRACE(at);
      const int x = across ? at : 50, y = across ? 50 : at;
      const COLORREF p = played.pixel(x, y), s = screen.pixel(x, y);
      EXPECT_NEAR(GetRValue(p), GetRValue(s), 4);
      EXPECT_NEAR(GetGValue(p), GetGValue(s), 4);
      EXPECT_NEAR(GetBValue(p), GetBValue(s), 4);
    }
    // from the lightened colour to the colour itself
    EXPECT_NEAR(GetRValue(played.pixel(across ? 0 : 50, across ? 50 : 0)), 130, 2);
    EXPECT_NEAR(GetBValue(played.pixel(across ? 99 : 50, across ? 50 : 99)), 160, 2);
  }
}

// A window hosting a draw area: its messages go to the area.
class Area_window {
public:
  Area_window(int width, int height, CGraphicsManager& graphics) : area(nullptr, &graphics) {
    static const ATOM cls = [] {
      WNDCLASSA wc{};
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = &Area_window::proc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      wc.lpszClassName = "VudureAreaTestWindow";
      return RegisterClassA(&wc);
    }();
    (void)cls;
    window = CreateWindowExA(0, "VudureAreaTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                             nullptr, GetModuleHandleA(nullptr), this);
    area.SetWindowHandle(window);
    area.SetPhysicalRect({0, 0, width, height});
  }
  ~Area_window() {
    if (window) DestroyWindow(window);
  }
  Area_window(const Area_window&) = delete;
  Area_window& operator=(const Area_window&) = delete;

  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(l);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<Area_window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (self && self->area.GetWindowHandle() == hwnd && self->area.handle_message(msg, w, l, result)) return result;
    return DefWindowProcA(hwnd, msg, w, l);
  }

  // Posts a press, moves and a release, then runs the messages: the press
  // starts the tool, whose loop takes the rest from the queue.
  void drag(std::vector<POINT> path, WPARAM extra_keys = 0) {
    const POINT from = path.front();
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON | extra_keys, MAKELPARAM(from.x, from.y));
    for (std::size_t i = 1; i < path.size(); ++i)
      PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON | extra_keys, MAKELPARAM(path[i].x, path[i].y));
    const POINT to = path.back();
    PostMessageA(window, WM_LBUTTONUP, extra_keys, MAKELPARAM(to.x, to.y));
    pump();
  }
  void pump() {
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  CWinArea area;
  HWND window = nullptr;
};

struct Demo : ::testing::Test {
  static constexpr int columns = 20, rows = 15, cell = 30, side = 20;

  Demo() : window(640, 480, graphics) {
    graphics.AddTool(new CPointerTool());
    graphics.AddTool(new CMoverTool());
    graphics.AddTool(new CSizerTool());
    graphics.SelectTool(standard_tool::pointer);
    // One logical unit a pixel: 2540 units an inch at 2540 pixels an inch.
    window.area.SetDensity(2540, 2540);
    window.area.SetShapeManager(&manager);
    window.area.SetBackgroundColor(white);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        auto s = std::make_unique<CRectShape>();
        s->SetRect({c * cell + 5, r * cell + 5, c * cell + 5 + side, r * cell + 5 + side});
        s->fill = RGB(40 + c * 8, 200, 60 + r * 10);
        s->pen = Vu_pen{vu_pen_style::none, 0, 0};
        manager.AddShape(s.get(), 1);
        shapes.push_back(std::move(s));
      }
  }
  CRectShape& at(int c, int r) { return *shapes[static_cast<std::size_t>(r * columns + c)]; }
  // What the window shows now, drawn into a memory DC.
  std::unique_ptr<Memory_dc> picture() {
    auto mem = std::make_unique<Memory_dc>(640, 480);
    window.area.DrawOnPreparedDC(mem->dc());
    return mem;
  }

  CGraphicsManager graphics;
  CEntityShapeManager manager;
  Area_window window;
  std::vector<std::unique_ptr<CRectShape>> shapes;
};

TEST_F(Demo, ThePointerSelectsAndTheMoverDragsAShapeByWindowMessages) {
  ASSERT_NE(window.window, nullptr);
  ASSERT_EQ(manager.shape_count(), 300u);
  const COLORREF color = at(3, 2).fill;
  auto before = picture();
  EXPECT_EQ(before->pixel(3 * cell + 15, 2 * cell + 15), color);

  // A click selects the shape under it: the handles appear around it.
  window.drag({{3 * cell + 15, 2 * cell + 15}});
  ASSERT_EQ(window.area.GetSelectionCount(), 1u);
  EXPECT_EQ(window.area.GetSelectedAt(0), &at(3, 2));
  EXPECT_EQ(at(3, 2).GetRect(&window.area, false), (Vu_rect{95, 65, 115, 85}));
  auto selected = picture();
  EXPECT_EQ(selected->pixel(95, 65), RGB(0, 0, 0));  // the top-left handle

  // A drag moves it by the mouse's distance, out to the free margin.
  window.drag({{100, 70}, {300, 70}, {500, 72}, {615, 75}});
  EXPECT_EQ(at(3, 2).GetRect(&window.area, false), (Vu_rect{610, 70, 630, 90}));
  EXPECT_EQ(GetCapture(), nullptr);
  auto after = picture();
  EXPECT_EQ(after->pixel(620, 80), color);
  EXPECT_EQ(pixel_test::count(*after, {95, 65, 115, 85}, color), 0);  // where it was
  EXPECT_EQ(after->pixel(105, 75), white);
  EXPECT_GT(pixel_test::count(*after, {610, 70, 630, 90}, color), side * side / 2);
  EXPECT_EQ(after->pixel(610, 70), RGB(0, 0, 0));  // its handle moved with it

  // A press on empty space clears the selection; neighbours never moved.
  window.drag({{3 * cell + 1, 2 * cell + 1}});
  EXPECT_EQ(window.area.GetSelectionCount(), 0u);
  EXPECT_EQ(at(4, 2).GetRect(&window.area, false), (Vu_rect{125, 65, 145, 85}));
  EXPECT_EQ(picture()->pixel(4 * cell + 15, 2 * cell + 15), at(4, 2).fill);
}

TEST_F(Demo, AControlPressAddsAndAPaintMessagePaintsTheWindow) {
  window.drag({{15, 15}});
  window.drag({{45, 15}}, MK_CONTROL);
  EXPECT_EQ(window.area.GetSelectionCount(), 2u);
  // A posted paint reaches the area through the window procedure.
  InvalidateRect(window.window, nullptr, FALSE);
  UpdateWindow(window.window);
  EXPECT_FALSE(window.area.has_invalid_rect());
}

}  // namespace

// The framework's drawing surfaces on Windows: a canvas over a device
// context, the window area that draws into a window through a back buffer,
// the message pump that feeds a tool's loop from the window's thread queue,
// and the gradient painter.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/vudure/draw_area.h"
#include "platform/vudure/icon_canvas.h"
#include "platform/vudure/win/gdi_objects.h"
#include "platform/vudure/tools.h"

// Draws through GDI into any device context, in its device pixels.
class Gdi_canvas : public Vu_canvas, public Vu_icon_canvas {
public:
  // Solid screen lines up to this width are drawn as thin lines side by side.
  static constexpr std::int32_t max_stroked_width = 3;
  explicit Gdi_canvas(HDC dc) noexcept : m_dc(dc), m_paper(is_paper(dc)) {}
  ~Gdi_canvas() override;
  void fill_rect(const Vu_rect& r, std::uint32_t color) override;
  void frame_rect(const Vu_rect& r, const Vu_pen& pen) override;
  void line(Vu_point from, Vu_point to, const Vu_pen& pen) override;
  void polyline(const std::vector<Vu_point>& points, const Vu_pen& pen) override;
  void ellipse(const Vu_rect& r, std::uint32_t fill, const Vu_pen& pen) override;
  void text(const Vu_rect& r, std::string_view text, const CLogFont& font, std::uint32_t align) override;
  void invert_frame(const Vu_rect& r) override;
  void push_clip(const Vu_rect& r) override;
  void pop_clip() override;
  // The framework's icons (vudure_icon).
  bool icon_size(std::int32_t id, std::int32_t asked, Vu_point& actual) override;
  void draw_icon(std::int32_t id, std::int32_t asked, const Vu_rect& r) override;
  // On paper, or drawing a page to print on a screen DC (a preview's bitmap).
  [[nodiscard]] bool printing() const override { return m_paper || m_printing; }
  void set_printing(bool on) noexcept { m_printing = on; }
  [[nodiscard]] HDC dc() const noexcept { return m_dc; }
  // A printer's DC or a metafile's.
  [[nodiscard]] static bool is_paper(HDC dc) noexcept;

private:
  HDC m_dc;
  bool m_paper;
  bool m_printing = false;
  std::vector<int> m_saved;
};

// The buttons and modifiers (vu_mouse bits) of a mouse message's key flags.
[[nodiscard]] std::uint32_t vu_mouse_keys(WPARAM keys) noexcept;
// Hands a mouse message (a button down, up or double-clicked, a move) to a
// draw area; false for any other message.
bool send_mouse_message(CDrawArea& area, UINT message, std::int32_t x, std::int32_t y, std::uint32_t keys);

// Feeds a tool's loop from the thread's queue: the window's mouse and key
// messages become the gesture's messages, everything else is dispatched.
class Win_tool_pump : public Tool_message_pump {
public:
  explicit Win_tool_pump(HWND window) noexcept : m_window(window) {}
  bool next(Tool_message& out) override;
  bool peek_mouse(Tool_message& out, bool remove_move) override;
  void capture(bool on) override;
  [[nodiscard]] bool left_button_down() const override;
  [[nodiscard]] std::uint32_t tick_count() const override { return GetTickCount(); }
  void sleep(std::uint32_t milliseconds) override { Sleep(milliseconds); }
  void set_timer(std::uint32_t id, std::uint32_t milliseconds) override;
  void kill_timer(std::uint32_t id) override;
  // A window message as a gesture message; false for other messages.
  [[nodiscard]] static bool translate(const MSG& msg, Tool_message& out) noexcept;

private:
  HWND m_window;
  bool m_releasing = false;
  WPARAM m_last_keys = 0;
  UINT_PTR m_timer = 0;  // the gesture's timer on the window, 0 none
};

// A draw area that is a window (or a part of one).
class CWinArea : public CDrawArea {
public:
  explicit CWinArea(HWND window = nullptr, CGraphicsManager* graphics = nullptr);
  ~CWinArea() override;
  void SetWindowHandle(HWND window);
  [[nodiscard]] HWND GetWindowHandle() const noexcept { return m_window; }
  // Invalidates the window's part; mode bit 1 repaints at once.
  void UpdateArea(bool erase, int mode, const Vu_rect* medium) override;
  // Draws the area into a device context prepared by the caller; filter as SetDrawFilter.
  void DrawOnPreparedDC(HDC dc, int filter = 0);
  // The window messages of the area (mouse, keys, paint, focus); true when handled.
  bool handle_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);

private:
  HWND m_window;
  std::unique_ptr<Win_tool_pump> m_pump;
  std::unique_ptr<Memory_dc> m_back;
};

namespace gradient_direction {
inline constexpr int horizontal = 0x01;
inline constexpr int vertical = 0x02;
}  // namespace gradient_direction

class Gradient_mgr {
public:
  [[nodiscard]] static Gradient_mgr& instance();
  // From the colour lightened by `intensity` (0-255) to the colour, across the
  // rectangle along the direction's axis.
  static void draw_color_gradient_shaded(HDC dc, COLORREF color, int intensity, const RECT& rect, int direction,
                                         int style = 0, bool shaded = true);
};

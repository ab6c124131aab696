// Scroll bars drawn by the framework over a host's window: the host gives
// each bar (by key) the rectangle it may take, its position and page in
// 1/10000 of the range, and scrolls when the bar asks. A vertical bar lies
// along the right side of that rectangle, a horizontal one along its bottom.
//
// Scroll bars (`Scrollbar` over its `IScrollbar_holder`: a strip along the side of the rectangle
// its holder gives, drawn at a shade, with arrows, track and a draggable thumb, asking its holder
// to scroll by lines, pages, pixels or to a position in 1/10000).
#pragma once

#include <cstdint>

#include "platform/vudure/draw_canvas.h"

class Scrollbar;

class IScrollbar_holder {
public:
  virtual ~IScrollbar_holder() = default;
  // Position and page in 1/10000 of the range.
  [[nodiscard]] virtual std::int32_t get_scroll_position(std::int32_t key) = 0;
  [[nodiscard]] virtual std::int32_t get_scroll_page(std::int32_t key) = 0;
  // Scrolls along the bar (scroll_mode); answers the part of the amount that
  // was not scrolled, 0 when all was.
  virtual std::int32_t scroll(std::int32_t key, int mode, std::int32_t value) = 0;
  // Repaints the bar, later or (now) at once.
  virtual void redraw_scrollbar(std::int32_t key, bool now) = 0;
  // The rectangle the bar may take, host client pixels.
  virtual void get_scrollbar_rect(Vu_rect& out, std::int32_t key) = 0;
  virtual void scrollbar_changed(std::int32_t key) = 0;
  // Scrolling along the bar has ended.
  virtual void end_scroll(std::int32_t key) = 0;
  // The first shown bar under a screen point, or null.
  [[nodiscard]] virtual Scrollbar* scrollbar_at_screen_point(Vu_point screen) = 0;
  // The shade of every bar: 0 drawn full, 127 faint.
  virtual void set_scrollbar_shade(std::uint8_t value, bool redraw) = 0;
  virtual void redraw_all_scrollbars() = 0;
};

// What a bar asks its host to scroll by.
namespace scroll_mode {
inline constexpr int by_amount = 0;    // value: the holder's layout units, signed
inline constexpr int to_position = 1;  // value: 1/10000 of the range
inline constexpr int animated = 2;     // value: a wheel amount, glided
inline constexpr int by_lines = 3;     // value: lines, signed
inline constexpr int by_pages = 4;     // value: pages, signed
}  // namespace scroll_mode

namespace scrollbar_part {
inline constexpr int none = 0;
inline constexpr int arrow_back = 1;
inline constexpr int arrow_forward = 2;
inline constexpr int page_back = 3;
inline constexpr int page_forward = 4;
inline constexpr int thumb = 5;
}  // namespace scrollbar_part

class Scrollbar {
public:
  static constexpr int vertical = 1;
  static constexpr int horizontal = 0;
  static constexpr std::int32_t thickness = 14;     // pixels across
  static constexpr std::int32_t minimum_thumb = 8;  // pixels along
  static constexpr std::uint8_t faint = 127;

  Scrollbar(IScrollbar_holder* holder, std::int32_t key, int axis) noexcept
      : m_holder(holder), m_key(key), m_axis(axis) {}
  virtual ~Scrollbar() = default;
  Scrollbar(const Scrollbar&) = delete;
  Scrollbar& operator=(const Scrollbar&) = delete;

  [[nodiscard]] std::int32_t key() const noexcept { return m_key; }
  [[nodiscard]] int axis() const noexcept { return m_axis; }
  // Pixels kept free at the sides of the holder's rectangle.
  void set_slider_margins(const Vu_rect& margins) noexcept { m_margins = margins; }
  [[nodiscard]] const Vu_rect& slider_margins() const noexcept { return m_margins; }
  // Where the bar lies: its strip of the holder's rectangle (the corner
  // where both bars would meet left out).
  [[nodiscard]] Vu_rect get_rect() const;
  void Enable(bool on) noexcept { m_enabled = on; }
  [[nodiscard]] bool IsEnabled() const noexcept { return m_enabled; }
  // Shown while the host's page is less than the whole range.
  [[nodiscard]] bool is_shown() const;
  void set_shade(std::uint8_t shade) noexcept { m_shade = shade > faint ? faint : shade; }
  [[nodiscard]] std::uint8_t shade() const noexcept { return m_shade; }
  // The hot bar (under the cursor) is drawn with an outline.
  void set_drawing_with_outline(bool on) noexcept { m_outline = on; }
  [[nodiscard]] bool drawing_with_outline() const noexcept { return m_outline; }

  // The thumb's rectangle from the host's position and page.
  [[nodiscard]] Vu_rect thumb_rect() const;
  [[nodiscard]] int HitTest(Vu_point p) const;
  void Draw(Vu_canvas& dc) const;
  // A press: arrows scroll by a line, the track by a page, the thumb
  // starts a drag. False where the bar has nothing.
  bool OnLButtonDown(std::uint32_t flags, Vu_point p);
  // While the thumb is dragged it follows the point; true when it moved.
  bool OnMouseMove(std::uint32_t flags, Vu_point p);
  void OnLButtonUp(std::uint32_t flags, Vu_point p);
  [[nodiscard]] bool is_pressed() const noexcept { return m_pressed != scrollbar_part::none; }
  [[nodiscard]] bool dragging() const noexcept { return m_pressed == scrollbar_part::thumb; }
  // The colour the thumb is drawn in at a shade.
  [[nodiscard]] static std::uint32_t thumb_colour(std::uint8_t shade, bool pressed) noexcept;

private:
  [[nodiscard]] std::int32_t arrow(const Vu_rect& r) const noexcept;
  [[nodiscard]] Vu_rect thumb_in(const Vu_rect& r) const;
  IScrollbar_holder* m_holder;
  std::int32_t m_key;
  int m_axis;
  Vu_rect m_margins;
  bool m_enabled = true;
  bool m_outline = false;
  std::uint8_t m_shade = faint;
  int m_pressed = scrollbar_part::none;
  std::int32_t m_grab = 0;  // pixels from the thumb's start to the press
};

// Scroll bars drawn by the framework inside a host window: the host answers
// the position and page of each bar (by key) in 1/10000 of the range and
// scrolls when the bar asks.
#pragma once

#include <cstdint>

#include "platform/vudure/draw_canvas.h"

class Scrollbar;

class IScrollbar_holder {
public:
  virtual ~IScrollbar_holder() = default;
  // Position and page in 1/10000 of the range.
  [[nodiscard]] virtual std::int32_t get_scroll_pos(std::int32_t key) = 0;
  [[nodiscard]] virtual std::int32_t get_scroll_page(std::int32_t key) = 0;
  virtual std::int32_t scroll(std::int32_t key, int mode, std::int32_t value) = 0;
  virtual void invalidate_scrollbar(std::int32_t key, bool now) = 0;
  virtual void get_client_rect(Vu_rect& out) = 0;
  virtual void refresh_scrollbar(std::int32_t key) = 0;
  [[nodiscard]] virtual Scrollbar* scrollbar_at(Vu_point screen) { return nullptr; }
  virtual void set_scrollbars_state(std::uint8_t state, bool invalidate) {}
  virtual void invalidate_scrollbars() {}
};

// What a bar asks its host.
namespace scroll_mode {
inline constexpr int line_back = 0;
inline constexpr int line_forward = 1;
inline constexpr int page_back = 2;
inline constexpr int page_forward = 3;
inline constexpr int thumb = 4;  // value: the position, 1/10000 of the range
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
  static constexpr std::int32_t minimum_thumb = 8;  // pixels

  Scrollbar(IScrollbar_holder* holder, std::int32_t key, int axis) noexcept
      : m_holder(holder), m_key(key), m_axis(axis) {}

  [[nodiscard]] std::int32_t key() const noexcept { return m_key; }
  [[nodiscard]] int axis() const noexcept { return m_axis; }
  void SetRect(const Vu_rect& r) noexcept { m_rect = r; }
  [[nodiscard]] const Vu_rect& GetRect() const noexcept { return m_rect; }
  void Enable(bool on) noexcept { m_enabled = on; }
  [[nodiscard]] bool IsEnabled() const noexcept { return m_enabled; }
  void set_state(std::uint8_t state) noexcept { m_state = state; }
  [[nodiscard]] std::uint8_t state() const noexcept { return m_state; }

  // The thumb's rectangle from the host's position and page.
  [[nodiscard]] Vu_rect thumb_rect() const;
  [[nodiscard]] int HitTest(Vu_point p) const;
  void Draw(Vu_canvas& dc) const;
  // A press: arrows and the track scroll at once, the thumb starts a drag.
  bool OnLButtonDown(Vu_point p);
  void OnMouseMove(Vu_point p);
  void OnLButtonUp(Vu_point p);
  [[nodiscard]] bool dragging() const noexcept { return m_dragging; }

private:
  [[nodiscard]] std::int32_t arrow() const noexcept;
  IScrollbar_holder* m_holder;
  std::int32_t m_key;
  int m_axis;
  Vu_rect m_rect;
  bool m_enabled = true;
  std::uint8_t m_state = 0;
  bool m_dragging = false;
  std::int32_t m_grab = 0;  // pixels from the thumb's start to the press
};

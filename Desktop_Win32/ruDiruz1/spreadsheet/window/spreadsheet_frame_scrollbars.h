// The frame's own scrollbars: made at the first opening, painted over the
// table's picture, fed by the frame's scroll position and taking the mouse
// before the table; a chart's horizontal scrollbar for each graphic column;
// the animated scroll that glides along them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "assistance/scroll_animator.h"
#include "platform/vudure/scrollbar.h"
#include "platform/vudure/vudure_geometry.h"

class Spreadsheet_frame;
class Update_content_commands;
class Vu_canvas;

class Frame_scrollbars {
public:
  explicit Frame_scrollbars(Spreadsheet_frame& frame);
  ~Frame_scrollbars();
  Frame_scrollbars(const Frame_scrollbars&) = delete;
  Frame_scrollbars& operator=(const Frame_scrollbars&) = delete;

  // See the frame's scrollbars and its IScrollbar_holder side.
  void set_host_made_scrollbars(bool made) noexcept { m_host_made_scrollbars = made; }
  [[nodiscard]] const std::vector<std::unique_ptr<Scrollbar>>& get_scrollbars() const noexcept { return m_scrollbars; }
  Scrollbar* create_scrollbar(std::int32_t key, int axis);
  void remove_scrollbar(std::int32_t key);
  [[nodiscard]] Scrollbar* find_scrollbar(std::int32_t key) const noexcept;
  bool scrollbar_button_down(Vu_point point, unsigned flags);
  bool scrollbar_double_click(Vu_point point, unsigned flags);
  bool scrollbar_button_up(Vu_point point, unsigned flags);
  bool scrollbar_mouse_move(Vu_point point, unsigned flags);
  void paint_scrollbars(Vu_canvas& canvas, const std::function<bool(const Vu_rect&)>& whole);
  [[nodiscard]] int hit_test_scroll_zone(std::int32_t x, std::int32_t y);
  void notify_scroll(int zone, std::int32_t amount);
  void scroll_by_wheel(std::int32_t key, std::int32_t delta);
  bool filter_scroll_message(const Scroll_input_message& msg);
  void start_scroll_animation(std::shared_ptr<Holder_animation_job> job, std::uint32_t duration_ms);
  [[nodiscard]] const Scroll_animator& scroll_animator() const noexcept { return m_animator; }

  [[nodiscard]] std::int32_t get_scroll_position(std::int32_t key);
  [[nodiscard]] std::int32_t get_scroll_page(std::int32_t key);
  std::int32_t scroll(std::int32_t key, int mode, std::int32_t value);
  void redraw_scrollbar(std::int32_t key, bool now);
  void get_scrollbar_rect(Vu_rect& out, std::int32_t key);
  void scrollbar_changed(std::int32_t key);
  void end_scroll(std::int32_t key);
  [[nodiscard]] Scrollbar* scrollbar_at_screen_point(Vu_point screen);
  void set_scrollbar_shade(std::uint8_t value, bool redraw);
  void redraw_all_scrollbars();
  [[nodiscard]] std::int32_t ended_scroll_key() const noexcept { return m_ended_scroll_key; }

  // The scrollbars: made once, their margins set at every opening.
  void prepare_scrollbars();
  // The scrollbar redraws of a batch go to the host, and the bare repaints
  // queued with them go; answers whether there were any redraws.
  bool take_scrollbar_redraws(Update_content_commands& batch);
  // The queue holds none of the repaints posted with redraws any more.
  void forget_bar_repaints() noexcept { m_bar_repaints = 0; }
  // The amounts (layout units) of a row and of a line of the columns when
  // scrolling by an amount: a default row at the zoom, 5 mm.
  [[nodiscard]] std::int32_t scroll_row_units() const noexcept;
  static constexpr std::int32_t scroll_column_units = 500;
  [[nodiscard]] static bool is_graphics_key(std::int32_t key) noexcept;
  // A graphic column's strip across the view (client pixels), as far as the
  // column shows; empty when it does not.
  [[nodiscard]] Vu_rect graphics_strip(int column);

private:
  // Each chart of a graphic column gets a horizontal scrollbar of its own,
  // keyed by its container's id (when the frame makes its scrollbars); the
  // scrollbars of charts that are gone go.
  void prepare_graphics_scrollbars();
  // The first graphic column whose container has the id, -1 when none has.
  [[nodiscard]] int graphics_column_of_key(std::int32_t key) const;
  // The columns' scrollbar gives way to the charts in the columns kept at
  // the sides: it runs between them, under the scrolling columns only.
  void narrow_by_side_charts(Vu_rect& out);
  // Position and page of a chart's scrollbar over its drawing's extent along
  // time, in 1/10000; a chart without a mapped area has nothing to scroll.
  [[nodiscard]] std::int32_t graphics_scroll_position(std::int32_t key);
  [[nodiscard]] std::int32_t graphics_scroll_page(std::int32_t key);
  // Every chart scrolls by the same request (scroll_mode) within its own
  // drawing; answers the part of the request that was not scrolled.
  std::int32_t scroll_graphics(std::int32_t key, int mode, std::int32_t value);
  std::int32_t scroll_axis(int axis, int mode, std::int32_t value);
  // Scrolls by -amount layout units along the axis, gliding.
  void animated_scroll(int axis, std::int32_t amount);
  // The animated scroll is moving the view.
  [[nodiscard]] bool scroll_mover_running() const;
  // How a scrollbar looked when its strip was last painted whole.
  struct Scrollbar_look {
    std::int32_t key = 0;
    Vu_rect rect, thumb;
    std::uint8_t shade = 0;
    bool shown = false, dragging = false, outline = false;
    friend bool operator==(const Scrollbar_look&, const Scrollbar_look&) = default;
  };
  [[nodiscard]] static Scrollbar_look look_of(const Scrollbar& s);
  void post_bar_repaint();
  // Every scrollbar is drawn again at the next delivery.
  void post_scrollbar_redraws();

  Spreadsheet_frame& m_frame;
  std::vector<std::unique_ptr<Scrollbar>> m_scrollbars;
  Scroll_animator m_animator;
  std::vector<Scrollbar_look> m_painted_looks;
  // Bare repaints queued with scrollbar redraws: they ask for nothing more
  // than the redraws, which repaint the scrollbars' strips.
  int m_bar_repaints = 0;
  bool m_host_made_scrollbars = false;
  std::int32_t m_zone_scrollbar_key = 0;
  std::int32_t m_ended_scroll_key = 0;
  std::int32_t m_row_pixels_rest = 0;  // of pixel scrolls smaller than a row
};

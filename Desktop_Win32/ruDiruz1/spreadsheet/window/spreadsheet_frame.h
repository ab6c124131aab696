// The frame around a spreadsheet table: the view rectangle, the two
// scrollbars' state, zoom, and the keys, wheel and scrollbar codes the control
// forwards. Rows scroll by whole rows (the presenter's top row); columns by
// pixels. Portable: key and scroll codes are the Windows values as numbers.
#pragma once

#include <cstdint>
#include <string>

#include "spreadsheet/window/sheet_paint_pass.h"
#include "spreadsheet/window/spreadsheet_table.h"

namespace frame_key {
inline constexpr unsigned page_up = 0x21, page_down = 0x22, end = 0x23, home = 0x24;
inline constexpr unsigned left = 0x25, up = 0x26, right = 0x27, down = 0x28;
}  // namespace frame_key

namespace frame_scroll {
inline constexpr unsigned line_up = 0, line_down = 1, page_up = 2, page_down = 3;
inline constexpr unsigned thumb_position = 4, thumb_track = 5, top = 6, bottom = 7;
}  // namespace frame_scroll

struct Frame_scrollbar {
  std::int32_t max = 0;   // range 0..max
  std::int32_t page = 0;  // part of the range in view
  std::int32_t pos = 0;
  friend bool operator==(const Frame_scrollbar&, const Frame_scrollbar&) = default;
};

class Spreadsheet_frame : private Spreadsheet_holder {
 public:
  static constexpr int min_zoom = 25;   // percent
  static constexpr int max_zoom = 400;
  static constexpr int wheel_rows = 3;  // rows per wheel notch
  static constexpr int header_extent = 450;

  // The window side: told to repaint and to set its scrollbars.
  class iHost {
   public:
    virtual ~iHost() = default;
    virtual void invalidate() = 0;
    virtual void scrollbars_changed() = 0;
  };

  explicit Spreadsheet_frame(iHost& host) : m_host(&host), m_table(*this) {}

  // Opens a stored presentation by its name over the root item's members (or
  // a type's instances when the root is null). False when it gives no rows
  // source; the frame is then empty.
  bool open_presentation(kernel::Presentation_library& library, kernel::qStore& store, const std::string& name,
                         kernel::qItem* root, const std::string& source_type = {});
  void close_presentation();

  void set_view_rect(const Vu_rect& client);
  [[nodiscard]] const Vu_rect& view_rect() const noexcept { return m_view; }

  // Zoom in percent, clamped to min_zoom..max_zoom.
  void set_zoom(int percent);
  [[nodiscard]] int zoom() const noexcept { return m_zoom; }

  // Input; each answers whether the view changed (and was invalidated).
  bool on_key_down(unsigned key, bool control);
  bool on_wheel(int delta, bool control, bool shift);
  bool on_vscroll(unsigned code, int thumb);
  bool on_hscroll(unsigned code, int thumb);
  bool scroll_rows(long delta);
  bool scroll_x_to(std::int32_t pixels);

  [[nodiscard]] Frame_scrollbar vertical_scrollbar() const;
  [[nodiscard]] Frame_scrollbar horizontal_scrollbar() const;

  // The geometry of the next paint and the cells it draws.
  [[nodiscard]] Sheet_paint_geometry paint_geometry() const;
  void build_paint_list(Sheet_paint_list& out);

  [[nodiscard]] Spreadsheet_table& table() noexcept { return m_table; }
  [[nodiscard]] const Spreadsheet_table& table() const noexcept { return m_table; }
  [[nodiscard]] std::int32_t scroll_x() const noexcept { return m_scroll_x; }

 private:
  // Spreadsheet_holder
  void invalidate_view() override;
  [[nodiscard]] int data_height() const override;

  [[nodiscard]] Sheet_zoom sheet_zoom() const;
  [[nodiscard]] long rows_in_view() const;
  bool move_current(long to);
  void changed();

  iHost* m_host;
  Spreadsheet_table m_table;
  Vu_rect m_view;
  int m_zoom = 100;
  std::int32_t m_scroll_x = 0;
};

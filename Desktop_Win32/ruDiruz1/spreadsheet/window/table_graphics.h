// The graphic columns of a table: one graphics container per column of cell
// type 7, its time-location shape manager set up from the column definition
// and the presentation's Gantt rows (time axis, bar and baseline dates), the
// list the knob reads, and the view mapping of a container's draw area onto
// the column's cells. Portable: the control paints the areas.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/kernel/tree_data/tree_graphic_rows.h"
#include "platform/vudure/graphics_container.h"
#include "spreadsheet/presentation/knob_interface.h"
#include "spreadsheet/presentation/presentation_contract.h"

// Expressions of a graphic column's definition (level 0).
namespace gantt_column_expr {
inline constexpr int time_origin = 30;  // a date, on the root item: the time at the column's left edge
inline constexpr int day_width = 31;    // HIMETRIC per day
}  // namespace gantt_column_expr

inline constexpr std::int32_t gantt_default_day_width = 250;
// The first height of a graphic column's ruler (its time scale header), HIMETRIC.
inline constexpr std::int32_t gantt_ruler_height = 900;

class Table_graphics final : public Graphics_container_holder {
public:
  // Told when a container asks for a redraw.
  class iHolder {
  public:
    virtual ~iHolder() = default;
    // `device`: the changed part of a drawing in device pixels, within what
    // it shows; null: the whole drawing.
    virtual void invalidate_graphics(const Vu_rect* device) = 0;
    // The shown row whose graphics carry a serial: its height, a new height.
    [[nodiscard]] virtual std::int32_t graphics_row_height(std::int32_t serial) { return 0; }
    virtual bool set_graphics_row_height(std::int32_t serial, std::int32_t height) { return false; }
    virtual bool graphics_row_top_bottom(std::int32_t serial, std::int32_t& top, std::int32_t& bottom) {
      return false;
    }
    // The window that scrolls the rows while a tool drags at its edges.
    [[nodiscard]] virtual Autoscroll_host* graphics_scroll_host() { return nullptr; }
    // The presenter of the rows the graphics are drawn over, null when none.
    [[nodiscard]] virtual Data_set_spreadsheet_presenter_with_sensors* graphics_presenter() { return nullptr; }
    // The row of a drawn item dragged out of the rows; true when dropped.
    virtual bool drag_graphics_item_row(kernel::qItem& item, Drag_start_info& drag) { return false; }
  };

  explicit Table_graphics(iHolder& holder) : m_holder(&holder) {}
  Table_graphics(const Table_graphics&) = delete;
  Table_graphics& operator=(const Table_graphics&) = delete;
  ~Table_graphics() override;

  // A container for each graphic column of the contract's preset, over the
  // contract's root item; the previous ones go. Answers how many were made.
  int build(const Presentation_contract& contract, kernel::iRow_evaluator& evaluator);
  // The containers go; their draw origins are kept for the next build.
  void clear();
  // The next build shows every chart from its start.
  void forget_origins() noexcept { m_kept_origins.clear(); }

  [[nodiscard]] Graphics_container_list& list() noexcept { return m_list; }
  [[nodiscard]] bool empty() const noexcept { return m_list.empty(); }
  // The container of a column, null for a column that is no graphic column.
  [[nodiscard]] Graphics_container* container_of_column(int column) const noexcept;
  [[nodiscard]] const std::vector<int>& columns() const noexcept { return m_columns; }

  // The area of a column's container shows its drawing over the column's
  // cells: `cells` the column's data cells in device pixels, `first_row_top`
  // the device y of the first row of the presenter's window (logical y 0),
  // the zoom in percent and the screen's pixels per inch. Along time the
  // drawing reaches from the earliest bar (the time origin at the latest)
  // to a week after the last one, and at least the cells' width; the
  // container's draw origin is kept within it and shown at the cells' left.
  // What the last mapping showed from an origin within its drawing stays in
  // the drawing, so rows scrolling a bar out never move the time shown.
  static void map_area(Graphics_container& container, const Vu_rect& cells, std::int32_t first_row_top,
                       int zoom_percent, int pixels_per_inch);
  // The drawing's logical span along time, as the mapping gives it at the
  // least: from the earliest bar (the time origin at the latest) to a week
  // after the last one.
  [[nodiscard]] static std::pair<std::int32_t, std::int32_t> drawing_extent(Graphics_container& container);
  // Days of drawing after the last bar.
  static constexpr int days_after_last_bar = 7;

  // Graphics_container_holder
  void invalidate_container(Graphics_container& container, const Vu_rect* device) override;
  [[nodiscard]] Autoscroll_host* get_scroll_host() override { return m_holder->graphics_scroll_host(); }
  [[nodiscard]] Data_set_spreadsheet_presenter_with_sensors* presenter() { return m_holder->graphics_presenter(); }
  [[nodiscard]] std::int32_t row_height_of(std::int32_t serial) override {
    return m_holder->graphics_row_height(serial);
  }
  bool set_row_height_of(std::int32_t serial, std::int32_t height) override {
    return m_holder->set_graphics_row_height(serial, height);
  }
  bool row_top_bottom_of(std::int32_t serial, std::int32_t& top, std::int32_t& bottom) override {
    return m_holder->graphics_row_top_bottom(serial, top, bottom);
  }
  bool drag_item_row(kernel::qItem& item, Drag_start_info& drag) override {
    return m_holder->drag_graphics_item_row(item, drag);
  }
  // The rows the last paint laid out, for the drawings' row bands.
  [[nodiscard]] const std::vector<Graphics_row_band>& row_bands() override { return m_bands; }
  void set_row_bands(std::vector<Graphics_row_band> bands) { m_bands = std::move(bands); }

private:
  iHolder* m_holder;
  std::vector<std::unique_ptr<Graphics_container>> m_containers;
  Graphics_container_list m_list;
  std::vector<int> m_columns;
  std::vector<Graphics_row_band> m_bands;
  std::vector<std::pair<std::int32_t, Vu_point>> m_kept_origins;  // by container id
};

// The two pieces of the Gantt tools that the Gantt knob calls: the row
// selector (custom tool 113), which marks rows and their shapes selected and
// restores them after a rebuild, and the row-separator shape (draw object
// 63), the knob's own shape in the Gantt column, which receives the row
// events of the column.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/object_model/q_value.h"
#include "platform/kernel/transactions/selection_set.h"
#include "platform/kernel/tree_data/tree_data_item.h"
#include "platform/vudure/area_interfaces.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_container.h"

// Row events of the Gantt shape (first, second): a row measured above the
// laid-out rows ({y, h, -1}), appended below them, removed at the window's
// start and end, moved (window index, dy), placed at a window index (index,
// {y, h, -1}), removed at an index (index, flag), the separator line record,
// a row height set (index, height), laid out again (index, {y, h, -1}).
namespace gantt_shape_event {
inline constexpr std::int32_t measured = 10600;
inline constexpr std::int32_t appended = 10601;
inline constexpr std::int32_t removed_first = 10602;
inline constexpr std::int32_t removed_last = 10603;
inline constexpr std::int32_t moved = 10604;
inline constexpr std::int32_t placed = 10605;
inline constexpr std::int32_t removed_at = 10606;
inline constexpr std::int32_t separator_line = 10607;
inline constexpr std::int32_t height_set = 10608;
inline constexpr std::int32_t laid_out = 10610;
}  // namespace gantt_shape_event

// The row record the events carry: {top y, height, -1}.
struct Gantt_row_band {
  std::int32_t y = 0;
  std::int32_t height = 0;
  std::int32_t end = -1;
};

// The separator line of a spreadsheet's rows (the record of its item): bit 0
// of the flag word says it is set.
struct Row_separator_line {
  std::uint32_t flags = 0;
  std::uint32_t color = 0;
  std::int32_t width = 1;
  std::int32_t style = 0;
  std::uint8_t do_flags = 1;
};

// Draw object 63: continues the table's rows across the chart area: each
// shown row's band in its colour and the separator line above it, in the
// row's own pen or the shape's, and the line below the last row. It handles
// the separator line record itself; every other event goes to the entity
// draw object. It lies behind every other shape of the chart.
class Between_rows_shape : public CEntityDrawObject, public Calendar_shape_observer {
public:
  explicit Between_rows_shape(CShapeManager* manager);
  // Leaves the observers of the calendar it looked up.
  ~Between_rows_shape() override;
  Between_rows_shape(const Between_rows_shape&) = delete;
  Between_rows_shape& operator=(const Between_rows_shape&) = delete;
  // Sensors 1 to 3 of the shape's class (a change of any redraws it): 2 says
  // whether the bands go through the calendar, 3 is a whole number read when
  // the item is set.
  static const iSensor_class& sensor_class();
  static constexpr std::int32_t calendar_sensor = 2;
  static constexpr std::int32_t number_sensor = 3;
  void SetDocumentItem(std::shared_ptr<Doc_item> item) override;
  // Sensor 3's value when the item was set, as a whole number.
  [[nodiscard]] std::int32_t sensor_number() const noexcept { return m_number; }
  std::intptr_t OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) override;
  [[nodiscard]] Vu_rect GetRect(const CDrawArea* area, bool) const override;
  [[nodiscard]] bool CanBeSelected(const CDrawArea&) const override { return false; }
  [[nodiscard]] int HitTest(Vu_point, const CDrawArea&) const override { return hit_code::none; }
  static constexpr std::int32_t z_order = 1950;
  // The bands of the rows its area's holder shows, across the visible part.
  void Draw(Vu_canvas& dc, CDrawArea& area) override;
  // The bands and lines of rows (device pixels) from `left` to `right`: a
  // row whose top is the previous row's draws no line of its own.
  // With a calendar the bands are filled by it (its non-working days shown).
  void draw_bands(Vu_canvas& dc, const std::vector<Graphics_row_band>& rows, std::int32_t left, std::int32_t right,
                  Calendar_shape* calendar = nullptr, CDrawArea* area = nullptr) const;
  // Whether the bands are painted through the chart's calendar shape: sensor
  // 2's value when it has an expression, else the flag set here.
  void set_bands_through_calendar(bool on);
  [[nodiscard]] bool bands_through_calendar();
  // The calendar the bands are painted through: the first calendar shape of
  // the manager, looked up once when first needed (null: none, plain fills).
  // A calendar that went is forgotten and looked for again.
  Calendar_shape* calendar();
  void on_calendar_changed(Calendar_shape*) override {}
  [[nodiscard]] Vu_pen own_pen() const noexcept { return {m_style, m_width, m_color}; }

  [[nodiscard]] std::uint32_t line_color() const noexcept { return m_color; }
  [[nodiscard]] std::int32_t line_width() const noexcept { return m_width; }
  [[nodiscard]] std::int32_t line_style() const noexcept { return m_style; }
  // Events received, by code, for the tests of the column.
  [[nodiscard]] const std::vector<std::int32_t>& events() const noexcept { return m_events; }

private:
  std::uint32_t m_color = 0;
  std::int32_t m_width = 1;
  std::int32_t m_style = 0;
  std::vector<std::int32_t> m_events;
  void on_sensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  bool m_through_calendar = false;
  bool m_calendar_looked_up = false;
  bool m_observing = false;  // a calendar was found (it may have gone since)
  std::int32_t m_number = 0;
  std::weak_ptr<Calendar_shape*> m_calendar;  // empty once the calendar is gone
};

// The row a selector is asked about: its tree record and its shape kind.
struct Gantt_selector_row {
  kernel::Tree_data_item* row = nullptr;
  int kind = 0;
  bool table_row = false;  // a row of the table's index (the table marks it), not one folded under it
};

// The selection kept across a rebuild of the chart: (type, item) pairs sorted
// by item number. An item is found again only by its whole identity (type,
// origin and number), so an item of another type or layer that happens to
// share the number is never taken for it.
struct Saved_selection_pair {
  std::int32_t type = 0;
  kernel::Item_id item;
  friend constexpr bool operator==(const Saved_selection_pair&, const Saved_selection_pair&) = default;
};

class Gantt_saved_selection {
public:
  void clear() noexcept { m_pairs.clear(); }
  // Keeps the array sorted by item number; a pair goes before the first pair
  // whose number is not smaller; a pair already held is not added twice.
  void add(std::int32_t type, kernel::Item_id item);
  // Removes and answers true when the pair is held.
  bool take(std::int32_t type, kernel::Item_id item);
  [[nodiscard]] bool empty() const noexcept { return m_pairs.empty(); }
  [[nodiscard]] const std::vector<Saved_selection_pair>& pairs() const noexcept { return m_pairs; }

private:
  std::vector<Saved_selection_pair> m_pairs;
};

// The table rows behind a Gantt area (its knob): a bar selected in the
// drawing selects its activity's row, and the row's selection marks the bars.
class Gantt_row_selection {
public:
  virtual ~Gantt_row_selection() = default;
  // The row of the shape's activity selected, alone or added (`add`).
  virtual bool select_shape_row(const CShape& shape, bool add) = 0;
  // The row of the shape's activity no longer selected.
  virtual bool unselect_shape_row(const CShape& shape) = 0;
  // No row selected.
  virtual void clear_rows() = 0;
  // The container of the rows' selection (the table's).
  [[nodiscard]] virtual kernel::iSelection_container* selection_container() = 0;
  // Every row with a bar of its own selected (and the selectable rows folded
  // under the rows shown, with the descriptions drawn there), the previous
  // selection gone; false without rows.
  virtual bool select_all_rows(CDrawArea& area) { return false; }
  // The bars of the selected rows and the selected descriptions drawn
  // selected (on) or plain (off); the selection itself stays.
  virtual void show_row_marks(bool on) {}
};

// Custom tool 113.
class Gantt_selector : public Area_shapes_selector {
public:
  // The rows behind an area; null forgets the area.
  void bind(const CDrawArea* area, Gantt_row_selection* rows);
  // Forgets every area bound to `rows` (its knob goes).
  void unbind(const Gantt_row_selection* rows);
  [[nodiscard]] Gantt_row_selection* rows_of(const CDrawArea* area) const;

  // While it lives, the area's selection follows the rows (the knob marks
  // bars): nothing is handed back to the rows.
  class Rows_scope {
  public:
    explicit Rows_scope(Gantt_selector* s) : m_s(s) {
      if (m_s) ++m_s->m_from_rows;
    }
    ~Rows_scope() {
      if (m_s) --m_s->m_from_rows;
    }
    Rows_scope(const Rows_scope&) = delete;
    Rows_scope& operator=(const Rows_scope&) = delete;

  private:
    Gantt_selector* m_s;
  };

  // Rows of kind 2 (baselines) and 3 (nothing) are not selectable.
  [[nodiscard]] virtual bool is_selectable_row(const Gantt_selector_row& row) const;
  // Marks the row selected (flag 0x8000) and selects it through the focus
  // activator in the container of the area's rows; mode 0 replaces the
  // pending row, 2 extends the selection with it.
  virtual void select_row(Gantt_selector_row row, CDrawArea* area, int mode);
  virtual void unselect_row(Gantt_selector_row row, CDrawArea* area = nullptr);
  // Remembers the selected items (the program's selection set when there is
  // one, else the items of the area's selected shapes) in the saved selection.
  virtual void save_selection(CDrawArea* area);
  // After a rebuild: selects again the shapes whose items the saved selection
  // holds, consuming those pairs; pairs not found stay saved. Without a saved
  // selection the rows selected before the rebuild are marked again.
  virtual void restore_selection(CDrawArea* area);

  // Area_shapes_selector: the area's own selection.
  bool select_shape(CDrawArea* area, CShape* shape, std::uint32_t flags) override;
  bool select_single(CDrawArea* area, kernel::qItem* item, std::uint32_t flags) override;
  bool unselect_shape(CDrawArea* area, CShape* shape) override;
  bool select_all(CDrawArea* area) override;
  bool clear_selection(CDrawArea* area) override;
  // Nothing pending: the item the area is bound to becomes the selection.
  bool select_area_item(CDrawArea* area) override;
  void clear_marks(CDrawArea* area) override;
  // "UserSelection.forAll(element.delete)" as one undo step, when the
  // selection is this area's rows' (a selection another container holds is
  // not deleted from here); a failure takes every deletion back.
  bool delete_selected(CDrawArea* area) override;
  // Only while the area's rows hold the selection.
  void show_marks(CDrawArea* area, bool on) override;
  // Why the last delete_selected failed; empty after a success.
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }
  // The statement delete_selected runs.
  static constexpr std::string_view delete_statement = "UserSelection.forAll(element.delete)";

  // A shape bound to a store item of its own (a description) added to the
  // program's selection beside what the area's rows hold; false for any
  // other shape or an area without rows.
  bool add_own_item(CDrawArea* area, const CShape& shape);

  // The items of the rows selected, in selection order.
  [[nodiscard]] const std::vector<kernel::Item_id>& selected_items() const noexcept { return m_selected; }

  // The one saved selection of the process.
  [[nodiscard]] static Gantt_saved_selection& saved() noexcept;

private:
  // A shape bound to a store item of its own that is no row's bar (a
  // description): its item selected, alone or added.
  bool select_own_item(CDrawArea* area, Gantt_row_selection& rows, const CShape& shape, bool extend);

  std::vector<kernel::Item_id> m_selected;
  std::vector<std::pair<const CDrawArea*, Gantt_row_selection*>> m_rows;
  int m_from_rows = 0;
  std::string m_error;
};

// The tick counter of the area's window (0 without one).
[[nodiscard]] std::uint32_t gantt_area_tick(const CDrawArea* area);

// Registers draw object 63 and custom tool 113 with the shared graphics
// manager (once).
void register_gantt_column_graphics();

// The knobs of data-set spreadsheets that need no Gantt chart, and what every
// Gantt-like knob shares: the graphics records it hangs on tree rows, the
// guards that hold a draw area's redraws while shapes change, and the Basic
// the knobs run on the current thread.
//   Data_spreadsheet_manipulator_knob  runs a script when the current row changes
//   Data_spreadsheet_gantt_knob        ("Gantt") one shape adapter per activity row
//   Data_spreadsheet_graphic_knob      ("Sample") a text rectangle per row
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/tree_data/tree_graphic_rows.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_container.h"
#include "spreadsheet/presentation/knob_interface.h"

class Presentation_contract;

// --- graphics records ---

class Tree_item_graphics_info : public kernel::Extra_graphics_info {};

// A row's (or a link pair's) graphics: its shape and shape adapter (owned),
// its serial number, and on a row the serial of the row whose pass built it
// (a link pair: the serials of the rows of its start and finish).
class Tree_activity_graphics_info : public Tree_item_graphics_info {
public:
  Tree_activity_graphics_info() = default;
  Tree_activity_graphics_info(const Tree_activity_graphics_info&) = delete;
  Tree_activity_graphics_info& operator=(const Tree_activity_graphics_info&) = delete;
  // The shape goes first, then the adapter.
  ~Tree_activity_graphics_info() override;

  kernel::Tree_graphic_item_memo* memo = nullptr;
  std::int32_t serial = 0;
  std::unique_ptr<CShape> shape;
  std::unique_ptr<Shape_adapter> adapter;
  std::int32_t group_serial = 0;   // a link pair's: the start row's group serial
  std::int32_t end_reference = 0;  // a link pair's: the finish row's group serial
  // The serial of the row whose layout placed the shape last (0: none).
  std::int32_t placed_by = 0;
  // On a table row's record: which shapes its last layout stacked.
  std::size_t layout_signature = 0;
  // On a table row's record: the height its last layout gave, HIMETRIC.
  std::int32_t laid_height = 0;
};

// The record of a row's memo, null without memo or record.
[[nodiscard]] Tree_activity_graphics_info* activity_graphics(kernel::Tree_graphic_item_memo* memo) noexcept;

// --- guards ---

// Holds a draw area's redraws and every shape's updates for its lifetime.
class Auto_lock_area_refreshing {
public:
  explicit Auto_lock_area_refreshing(CDrawArea* area);
  ~Auto_lock_area_refreshing();
  Auto_lock_area_refreshing(const Auto_lock_area_refreshing&) = delete;
  Auto_lock_area_refreshing& operator=(const Auto_lock_area_refreshing&) = delete;

private:
  CDrawArea* m_area;
};

class Auto_lock_container_refreshing : public Auto_lock_area_refreshing {
public:
  explicit Auto_lock_container_refreshing(Graphics_container* container)
      : Auto_lock_area_refreshing(container ? &container->get_draw_area() : nullptr) {}
};

// --- Basic on the current thread ---

// The value of an expression with self = item on the thread's interpreter;
// false (out empty) without interpreter or when the expression fails.
bool knob_evaluate(std::string_view expression, kernel::qItem* self, basic_value& out, int flags = 0);
// Runs statements with self = item; false when they fail or there is no interpreter.
bool knob_execute(std::string_view statements, kernel::qItem* self);
// The kernel's selection variables of the calling thread: the row's item.
void set_selection_variables(kernel::qItem* item);
// The store item a Basic result stands for: an item object, nothing else.
// A number or a text is never taken for an item.
[[nodiscard]] kernel::qItem* result_item(const basic_value& result) noexcept;

// --- the knobs ---

class Data_spreadsheet_manipulator_knob : public Spreadsheet_manipulator_knob {
public:
  int on_current_row_changed(Row_window_entry& row, int column, int row_index) override;
  void set_item(kernel::qItem* owner) override { m_item = kernel::qItem_ptr(owner); }
  // The script run when the current row changes; empty runs nothing.
  virtual void set_code(const vq_string& code);
  [[nodiscard]] const vq_string& code() const noexcept { return m_code; }

private:
  kernel::qItem_ptr m_item;
  vq_string m_code;
};

// The row's tree record and its store item when it is an activity (type
// flags 0x80000), else null.
[[nodiscard]] kernel::qItem* activity_item(const kernel::Tree_data_item& row) noexcept;

class Data_spreadsheet_gantt_knob : public Spreadsheet_manipulator_knob {
public:
  Data_spreadsheet_gantt_knob(Graphics_container_list* containers, Presentation_contract* contract)
      : m_containers(containers), m_contract(contract) {}
  int create_draw_area_content(std::int32_t unused, kernel::qItem* owner, const vq_string& name) override;

  // The height the row's graphics take at y (450 when it has none).
  virtual std::int32_t row_graphics_height(kernel::Index_cursor& row, std::int32_t y);
  virtual int remove_row_graphics(kernel::Index_cursor& row);
  virtual int move_row_graphics_by(kernel::Index_cursor& row, std::int32_t dy);
  virtual int place_row_graphics(kernel::Index_cursor& row, kernel::Index_cursor& previous, std::int32_t unused);

private:
  std::int32_t build_row_shape(kernel::Index_cursor& row, std::int32_t y);
  [[nodiscard]] Graphics_container* container() const noexcept;
  [[nodiscard]] kernel::Tree_graphic_rows* rows() const noexcept;
  Graphics_container_list* m_containers;
  Presentation_contract* m_contract;
};

// The table's rectangle drawing object: a bar filled with its colour, its
// caption (Arial, 8 points) and outline in a darker shade of it, in front of
// the other shapes of its row (z-order 1000).
class Spredsheet_rect_do : public CEntityDrawObject {
public:
  static constexpr std::int32_t z_order = 1000;
  static constexpr std::int32_t redraw_margin = 20;  // logical units around the bar
  static constexpr int caption_inset = 5;            // pixels before the caption
  static constexpr int shade_percent = 80;

  Spredsheet_rect_do(const iSensor_class* sensor_class, CShapeManager* manager);
  void Draw(Vu_canvas& dc, CDrawArea& area) override;
  [[nodiscard]] Vu_rect GetRect(const CDrawArea* area, bool for_tracking) const override { return m_area.GetRect(); }
  // The bar and a margin of 20 around it, so that its outline is always redrawn.
  [[nodiscard]] Vu_rect GetDrawRect(const CDrawArea& area) const override;
  void SetRect(const Vu_rect& r) override;
  std::string caption;
  std::uint32_t color = 0xFFFFFF;
  CGRectArea& area() noexcept { return m_area; }

private:
  CGRectArea m_area;
};

class Data_spreadsheet_graphic_knob : public Spreadsheet_manipulator_knob {
public:
  Data_spreadsheet_graphic_knob(Graphics_container_list* containers, Presentation_contract* contract)
      : m_containers(containers), m_contract(contract) {}

  // Builds the row's rectangle at y; always 450.
  virtual std::int32_t row_graphics_height(kernel::Index_cursor& row, std::int32_t y);
  virtual int remove_row_graphics(kernel::Index_cursor& row);
  virtual int move_row_graphics_by(kernel::Index_cursor& row, std::int32_t dy);
  virtual int place_row_graphics(kernel::Index_cursor& row, kernel::Index_cursor& previous, std::int32_t dy);

  // The caption, a light colour and a place for the row's rectangle.
  static void fill_row_text(Spredsheet_rect_do& shape, kernel::qItem* item);

private:
  void build_row_graphics(kernel::Index_cursor& row, std::int32_t y);
  [[nodiscard]] Graphics_container* container() const noexcept;
  [[nodiscard]] kernel::Tree_graphic_rows* rows() const noexcept;
  Graphics_container_list* m_containers;
  Presentation_contract* m_contract;
};

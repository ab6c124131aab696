#include "spreadsheet/knobs/data_set_knobs.h"

#include <cstdlib>

#include "platform/vudure/xdraw.h"

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/presenter.h"

using kernel::Index_cursor;
using kernel::qItem;
using kernel::Tree_data_item;

// --- records and guards ---

Tree_activity_graphics_info::~Tree_activity_graphics_info() {
  shape.reset();
  adapter.reset();
}

Tree_activity_graphics_info* activity_graphics(kernel::Tree_graphic_item_memo* memo) noexcept {
  return memo ? dynamic_cast<Tree_activity_graphics_info*>(memo->graphics.get()) : nullptr;
}

Auto_lock_area_refreshing::Auto_lock_area_refreshing(CDrawArea* area) : m_area(area) {
  if (m_area) ++m_area->refresh_lock();
  CShapeUpdateInfo::LockShapeUpdates(true);
}

Auto_lock_area_refreshing::~Auto_lock_area_refreshing() {
  if (m_area) --m_area->refresh_lock();
  CShapeUpdateInfo::LockShapeUpdates(false);
}

// --- Basic ---

namespace {

basic_object_ref object_of(Viz_interpreter& basic, qItem* item) {
  if (!item) return nullptr;
  if (Basic_object_binder* binder = basic.object_binder()) return binder->bind(*item);
  return std::make_shared<Basic_target_object>(*item);
}

}  // namespace

bool knob_evaluate(std::string_view expression, qItem* self, basic_value& out, int flags) {
  out = basic_value();
  Viz_interpreter* basic = thread_interpreter();
  if (!basic || expression.empty()) return false;
  Store_vm vm(*basic);
  Store_vm_commander commander(vm);
  return commander.evaluate_ui(out, expression, object_of(*basic, self), flags);
}

bool knob_execute(std::string_view statements, qItem* self) {
  Viz_interpreter* basic = thread_interpreter();
  if (!basic || statements.empty()) return false;
  Store_vm vm(*basic);
  Store_vm_commander commander(vm);
  try {
    commander.execute_ui(statements, object_of(*basic, self), 0, 0);
    return true;
  } catch (const basic_exeption&) {
    return false;  // the kernel reports Basic's own errors; the knob goes on
  }
}

void set_selection_variables(qItem* item) {
  Viz_interpreter* basic = thread_interpreter();
  if (!basic) return;
  basic->SetValue(vm_names::element, item ? basic_value::from_object(object_of(*basic, item)) : basic_value());
}

qItem* result_item(const basic_value& result) noexcept {
  if (!result.is_object() || !result.object()) return nullptr;
  return dynamic_cast<qItem*>(result.object()->platform_target());
}

qItem* activity_item(const Tree_data_item& row) noexcept {
  if (row.is_group_entry() || !row.item || row.item->is_deleted()) return nullptr;
  return (row.item->GetType().GetTypeFlags() & 0x3C0000) == 0x80000 ? row.item : nullptr;
}

// --- the manipulator knob ---

void Data_spreadsheet_manipulator_knob::set_code(const vq_string& code) {
  if (code.str() == m_code.str()) return;
  m_code = code;
}

int Data_spreadsheet_manipulator_knob::on_current_row_changed(Row_window_entry& row, int, int) {
  Index_cursor local;
  local = row.cursor;
  const Tree_data_item* item = local.item();
  if (!item || item->is_group_entry() || !item->item) return 0;
  if (m_code.str().empty()) return 0;
  set_selection_variables(item->item);
  knob_execute(m_code.str(), m_item.get());
  return 0;
}

// --- the "Gantt" knob ---

Graphics_container* Data_spreadsheet_gantt_knob::container() const noexcept {
  return m_containers && !m_containers->empty() ? m_containers->front().container : nullptr;
}

kernel::Tree_graphic_rows* Data_spreadsheet_gantt_knob::rows() const noexcept {
  return m_contract ? m_contract->graphic_rows.get() : nullptr;
}

int Data_spreadsheet_gantt_knob::create_draw_area_content(std::int32_t, qItem* owner, const vq_string& name) {
  return 0;
}

std::int32_t Data_spreadsheet_gantt_knob::row_graphics_height(Index_cursor& row, std::int32_t y) {
  return build_row_shape(row, y);
}

std::int32_t Data_spreadsheet_gantt_knob::build_row_shape(Index_cursor& row, std::int32_t y) {
  const Tree_data_item* item = row.item();
  kernel::Tree_graphic_rows* graphic_rows = rows();
  if (!item || !activity_item(*item)) return knob_default_row_height;
  Graphics_container* c = container();
  if (!c || !graphic_rows) return knob_default_row_height;
  Auto_lock_container_refreshing hold(c);
  kernel::Tree_graphic_item_memo& memo = graphic_rows->attach_memo(*item);
  if (!memo.graphics) {
    qItem* store_item = item->item;
    const std::uint32_t number =
        store_item->GetType().GetName() == "ActivityShape" ? knob_template::activity_sample : knob_template::sample;
    auto record = std::make_unique<Tree_activity_graphics_info>();
    record->memo = &memo;
    record->adapter = std::make_unique<Shape_adapter>(nullptr, store_item, number);
    memo.graphics = std::move(record);
  }
  Tree_activity_graphics_info* record = activity_graphics(&memo);
  if (!record || !record->adapter) return knob_default_row_height;
  return record->adapter->add_shapes_to_container(*c, y);
}

int Data_spreadsheet_gantt_knob::remove_row_graphics(Index_cursor& row) {
  const Tree_data_item* item = row.item();
  kernel::Tree_graphic_rows* graphic_rows = rows();
  if (!item || !graphic_rows) return 0;
  Tree_activity_graphics_info* record = activity_graphics(graphic_rows->memo(*item));
  if (!record || !record->adapter) return 0;
  Auto_lock_container_refreshing hold(container());
  record->adapter->remove_shapes_from_container();
  return 0;
}

int Data_spreadsheet_gantt_knob::move_row_graphics_by(Index_cursor& row, std::int32_t dy) {
  const Tree_data_item* item = row.item();
  kernel::Tree_graphic_rows* graphic_rows = rows();
  if (!item || !graphic_rows) return 0;
  if (Tree_activity_graphics_info* record = activity_graphics(graphic_rows->memo(*item)); record && record->adapter)
    record->adapter->move_shapes(0, dy);
  return 0;
}

int Data_spreadsheet_gantt_knob::place_row_graphics(Index_cursor& row, Index_cursor& previous, std::int32_t) {
  const Tree_data_item* before = previous.item();
  kernel::Tree_graphic_rows* graphic_rows = rows();
  if (!before || !graphic_rows) return 0;
  Tree_activity_graphics_info* record = activity_graphics(graphic_rows->memo(*before));
  if (!record || !record->adapter) return 0;
  build_row_shape(row, record->adapter->get_shapes_bottom_position());
  return 0;
}

// --- the "Sample" knob ---

Spredsheet_rect_do::Spredsheet_rect_do(const iSensor_class* sensor_class, CShapeManager* manager)
    : CEntityDrawObject(sensor_class, 2, manager) {
  SetDOFlags(2, false);
  SetZOrder(z_order);
}

void Spredsheet_rect_do::SetRect(const Vu_rect& r) {
  const Vu_rect n = normalized(r);
  m_area.SetTopLeft({n.left, n.top});
  m_area.SetSize({n.width(), n.height()});
}

Vu_rect Spredsheet_rect_do::GetDrawRect(const CDrawArea& area) const {
  Vu_rect r = normalized(m_area.GetRect());
  inflate(r, redraw_margin, redraw_margin);
  return normalized(area.AreaLP2Medium(r));
}

void Spredsheet_rect_do::Draw(Vu_canvas& dc, CDrawArea& area) {
  const Vu_rect r = normalized(area.AreaLP2Medium(GetRect(&area, false)));
  dc.fill_rect(r, color);
  const std::uint32_t shade = xdraw::get_darker_color(color, shade_percent);
  if (!caption.empty()) {
    CLogFont font;
    const std::int32_t dpi = area.pixels_per_inch() > 0 ? area.pixels_per_inch() : 96;
    font.height = -((8 * dpi + 36) / 72);  // 8 points in device pixels
    font.set_face("Arial");
    font.text_color = shade;
    dc.push_clip(r);
    dc.text({r.left + caption_inset, r.top, r.right, r.bottom}, caption, font, vu_text_align::left);
    dc.pop_clip();
  }
  dc.frame_rect(r, Vu_pen{0, 1, shade});
}

Graphics_container* Data_spreadsheet_graphic_knob::container() const noexcept {
  return m_containers && !m_containers->empty() ? m_containers->front().container : nullptr;
}

kernel::Tree_graphic_rows* Data_spreadsheet_graphic_knob::rows() const noexcept {
  return m_contract ? m_contract->graphic_rows.get() : nullptr;
}

void Data_spreadsheet_graphic_knob::fill_row_text(Spredsheet_rect_do& shape, qItem* item) {
  basic_value text;
  if (item && knob_evaluate("self.getDisplayText", item, text) && !text.is_empty()) {
    try {
      shape.caption = text.to_string();
    } catch (const basic_exeption&) {
      shape.caption.clear();
    }
  } else {
    shape.caption = item ? std::string() : "nop";
  }
  const std::uint32_t blue = static_cast<std::uint32_t>(std::rand() % 155 + 100);
  const std::uint32_t green = static_cast<std::uint32_t>(std::rand() % 155 + 100);
  const std::uint32_t red = static_cast<std::uint32_t>(std::rand() % 155 + 100);
  shape.color = (blue << 16) | (green << 8) | red;
  const std::int32_t left = std::rand() % 1000 + 500;
  shape.area().SetTopLeft({left, shape.area().GetTopLeft().y});
  shape.area().SetSize({15000, 400});
}

void Data_spreadsheet_graphic_knob::build_row_graphics(Index_cursor& row, std::int32_t y) {
  const Tree_data_item* item = row.item();
  Graphics_container* c = container();
  kernel::Tree_graphic_rows* graphic_rows = rows();
  if (!item || !c || !graphic_rows) return;
  Auto_lock_container_refreshing hold(c);
  CShapeManager* manager = c->get_shape_manager();
  kernel::Tree_graphic_item_memo& memo = graphic_rows->attach_memo(*item);
  Tree_activity_graphics_info* record = activity_graphics(&memo);
  if (record && record->shape) {
    record->shape->SetShapeManager(manager);
    if (auto* calc = dynamic_cast<CMultiLayerCalcManager*>(manager))
      if (auto* object = dynamic_cast<CMultiLayerCalcObject*>(record->shape.get())) object->SetCalcManager(calc);
  } else {
    auto fresh = std::make_unique<Tree_activity_graphics_info>();
    fresh->memo = &memo;
    auto shape = std::make_unique<Spredsheet_rect_do>(nullptr, manager);
    fill_row_text(*shape, item->is_group_entry() ? nullptr : item->item);
    shape->SetShapeFlags(shape_flag::created, false);
    fresh->shape = std::move(shape);
    record = fresh.get();
    memo.graphics = std::move(fresh);
  }
  auto* shape = static_cast<Spredsheet_rect_do*>(record->shape.get());
  // the shape was bound to the manager above: it is added as one not yet attached
  shape->SetShapeManager(nullptr);
  c->add_shape(shape, -1);
  shape->area().SetTop(y);
  shape->InvalidateLayer(shape->GetDataLayer());
}

std::int32_t Data_spreadsheet_graphic_knob::row_graphics_height(Index_cursor& row, std::int32_t y) {
  build_row_graphics(row, y);
  return knob_default_row_height;
}

int Data_spreadsheet_graphic_knob::remove_row_graphics(Index_cursor& row) {
  const Tree_data_item* item = row.item();
  kernel::Tree_graphic_rows* graphic_rows = rows();
  Graphics_container* c = container();
  if (!item || !graphic_rows || !c) return 0;
  Tree_activity_graphics_info* record = activity_graphics(graphic_rows->memo(*item));
  if (!record || !record->shape) return 0;
  Auto_lock_container_refreshing hold(c);
  c->remove_shape(record->shape.get());
  return 0;
}

int Data_spreadsheet_graphic_knob::move_row_graphics_by(Index_cursor& row, std::int32_t dy) {
  const Tree_data_item* item = row.item();
  kernel::Tree_graphic_rows* graphic_rows = rows();
  if (!item || !graphic_rows) return 0;
  Tree_activity_graphics_info* record = activity_graphics(graphic_rows->memo(*item));
  if (!record || !record->shape || !record->shape->GetShapeManager()) return 0;
  auto* shape = static_cast<Spredsheet_rect_do*>(record->shape.get());
  shape->area().SetTop(shape->area().GetTopLeft().y + dy);
  shape->InvalidateLayer(shape->GetDataLayer());
  return 0;
}

int Data_spreadsheet_graphic_knob::place_row_graphics(Index_cursor& row, Index_cursor& previous, std::int32_t dy) {
  const Tree_data_item* before = previous.item();
  kernel::Tree_graphic_rows* graphic_rows = rows();
  if (!before || !graphic_rows) return 0;
  Tree_activity_graphics_info* record = activity_graphics(graphic_rows->memo(*before));
  if (!record || !record->shape) return 0;
  auto* shape = static_cast<Spredsheet_rect_do*>(record->shape.get());
  build_row_graphics(row, shape->area().GetTopLeft().y + dy);
  return 0;
}

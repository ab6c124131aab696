#include "spreadsheet/window/spreadsheet_frame.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/threads/rw_lock_guard.h"
#include "platform/viz_os/thread_object.h"
#include "spreadsheet/window/sheet_script_tools.h"
#include "spreadsheet/window/table_cell_source.h"

std::uint32_t effective_update_code(const Update_content_commands& batch) noexcept {
  std::uint32_t code = 0;
  for (const Update_content_command* n = batch.chain.first(); n; n = n->next) {
    const std::uint32_t k = n->kind;
    switch (k) {
      case frame_update::repaint:
      case frame_update::content_opened:
      case frame_update::columns_changed:
      case frame_update::reload:
      case frame_update::presets_changed:
      case frame_update::default_presentation_changed:
      case frame_update::reset_to_default:
      case frame_update::reset_to_pattern:
        if (k > code) code = k;
        break;
      default:
        if (k < update_command_kind::with_data) code = k;
        break;
    }
  }
  return code;
}

namespace {

// The thread's frames with an open presentation.
std::vector<Spreadsheet_frame*>& open_frames() {
  static Per_thread_object<std::vector<Spreadsheet_frame*>> frames;
  return frames.get();
}

void forget_open_frame(const Spreadsheet_frame* frame) { std::erase(open_frames(), frame); }

}  // namespace

Spreadsheet_frame::~Spreadsheet_frame() {
  forget_open_frame(this);
  m_host = nullptr;  // from here on nothing is posted for the frame
  thread_assistance_targets().remove(this);
  m_table.detach();
  // a batch still queued for the frame must never reach it
  thread_update_queue().forget_target(this);
}

int Spreadsheet_frame::attach(Contract_ptr contract, long top_row) {
  if (!m_library || !m_store) return 0;
  const int rows = m_table.attach_presentation(contract, *m_library, *m_store, top_row);
  m_open = m_table.attached();
  if (m_open) m_bars.prepare_scrollbars();
  if (m_open && std::ranges::find(open_frames(), this) == open_frames().end()) open_frames().push_back(this);
  return rows;
}

void Spreadsheet_frame::post_to_self(std::uint32_t code) { post_update_command(this, code); }

void Spreadsheet_frame::tell_other_tables(std::uint32_t code) {
  const Presentation_contract* mine = m_table.contract();
  if (!mine || !mine->header || !m_library) return;
  for (Spreadsheet_frame* other : open_frames()) {
    const Presentation_contract* theirs = other->m_table.contract();
    if (other != this && other->m_open && other->m_library == m_library && theirs && theirs->header == mine->header)
      post_update_command(other, code);
  }
}

bool Spreadsheet_frame::open_presentation(kernel::Presentation_library& library, kernel::qStore& store,
                                          const std::string& name, kernel::qItem* root,
                                          const std::string& source_type) {
  if (m_host) m_host->measure_screen_density();
  Contract_ptr contract(new Presentation_contract);
  contract->presentation_name = name;
  if (root) contract->set_source(root);
  contract->source_type = source_type;
  apply_expression_set(*contract, true);
  evaluate_preset_name(root);
  contract->set_preset_name(m_preset_name);
  m_library = &library;
  m_store = &store;
  m_scroll_x = 0;
  m_server_change_pending = false;
  become_current_target();
  const bool ok = attach(contract, 0) > 0 || m_table.attached();
  changed();
  post_to_self(frame_update::content_opened);
  return ok;
}

void Spreadsheet_frame::close_presentation() {
  m_table.save_top_row_path();  // the next opening starts where this one was left
  m_table.detach();
  m_table.graphics().forget_origins();
  m_open = false;
  forget_open_frame(this);
  m_library = nullptr;
  m_store = nullptr;
  m_new_owner = kernel::qItem_ptr();
  m_server_change_pending = false;
  m_scroll_x = 0;
  thread_update_queue().forget_target(this);
  m_bars.forget_bar_repaints();
  changed();
}

namespace {

// Whether the table's rows started at the item their contract names and made its row current.
bool selected_start_item(Spreadsheet_table& table) {
  const Presentation_contract* c = table.contract();
  Data_set_spreadsheet_presenter_with_sensors* p = table.presenter();
  if (!c || !p || !c->start_item || c->get_mode_flags() != contract_option::start_from_item) return false;
  const kernel::Tree_data_item* selected = p->sheet().get_selected_index_entry().item();
  return selected && !selected->is_group_entry() && selected->item == c->start_item.get();
}

}  // namespace

int Spreadsheet_frame::refresh(std::uint32_t kind) {
  const Presentation_contract* old = m_table.contract();
  if (!old || !m_library || !m_store) return 0;
  m_table.save_top_row_path();
  const std::shared_ptr<kernel::iData_set> old_rows = old->data_set;
  const long top = m_table.top_row();
  const long current = m_table.current_row();
  // the host's settings carry over; the parts of the kind are resolved again
  evaluate_preset_name(old->root.get());
  Contract_ptr contract = m_table.derive_contract(kind);
  if (!contract) return 0;
  // the old rows go, and with them what the knob keeps for each
  if (Data_set_spreadsheet_presenter_with_sensors* presenter = m_table.presenter()) presenter->clear_contents(kind);
  apply_expression_set(*contract, false);
  contract->set_preset_name(m_preset_name);
  const int rows = attach(contract, top);
  // the row current before stays current, unless the rows started at an item they found
  if (current >= 0 && !selected_start_item(m_table)) m_table.set_current_row(current);
  clamp_scroll_x();  // the columns or their bands may have changed
  // rows collected anew: the old set (which the new contract's origin keeps) stops following the store
  if (old_rows && (!m_table.contract() || m_table.contract()->data_set != old_rows)) old_rows->remove_all();
  changed();
  post_to_self(frame_update::content_opened);
  return rows;
}

namespace {

// Basic procedures running on the calling thread.
std::size_t basic_run_count() {
  Viz_interpreter* basic = thread_interpreter();
  return basic ? basic->runtime().call_stack().size() : 0;
}

}  // namespace

void Spreadsheet_frame::apply_expression_set(Presentation_contract& contract, bool opening) const {
  const Sheet_expression_set& e = m_expressions;
  if (opening && !e.commands.empty()) contract.set_pattern_name(e.commands);
  if (e.layout_kind != 0) contract.set_layout_kind(static_cast<std::int16_t>(e.layout_kind));
  if (opening && e.option_bytes[0] != 0) contract.synchronous = true;
  if (e.option_bytes[1] != 0) contract.set_save_scroll_position(false);
  contract.cell_state_override = m_edit_state;
  contract.set_filter_text(e.combo_filter);
}

void Spreadsheet_frame::evaluate_preset_name(kernel::qItem* owner) {
  m_preset_name.clear();
  Viz_interpreter* interpreter = m_table.interpreter();
  if (m_expressions.preset.empty() || !interpreter) return;
  const Sheet_script_tools tools(interpreter);
  try {
    m_preset_name = interpreter->Evaluate(m_expressions.preset, tools.item_value(owner)).to_string();
  } catch (const basic_exeption&) {
    // Basic reports its own failure; the name stays empty
  }
}

void Spreadsheet_frame::become_current_target() {
  if (m_host && m_host->is_enabled() && basic_run_count() == 0) thread_assistance_targets().current = this;
}

long Spreadsheet_frame::walk_index() {
  const Presentation_contract* contract = m_table.contract();
  if (!contract || !contract->data_set) return 0;
  kernel::Index_set& index = contract->data_set->get_active_set();
  Rw_lock_guard guard(nullptr, &index.lock(), Rw_lock_guard::shared);
  kernel::Index_cursor at, next;
  if (!index.first(at)) return 0;
  long walked = 1;
  while (at.step_next(next)) {
    at = next;
    ++walked;
  }
  return walked;
}

namespace {

// Commands of the painter's family: invalidates and scrolls of pixels.
bool has_painter_commands(const Update_content_commands& batch) noexcept {
  for (const Update_content_command* n = batch.chain.first(); n; n = n->next)
    if (((n->kind & update_command_kind::class_mask) >> 20) == 1) return true;
  return false;
}

// A rectangle to paint that a later scroll of the same batch moves: its
// pixels go along, so it is painted where they went as well.
void follow_scrolls(Update_content_commands& batch) {
  std::vector<const Invalidate_command*> asked;
  for (Update_content_command* n = batch.chain.first(); n; n = n->next) {
    if (n->kind == update_command_kind::invalidate) {
      asked.push_back(static_cast<const Invalidate_command*>(n));
      continue;
    }
    if (n->kind != update_command_kind::scroll) continue;
    const auto& s = static_cast<const Scroll_command&>(*n);
    const Vu_rect clip = normalized(s.clip);
    Update_content_command* at = n;
    for (const Invalidate_command* c : asked) {
      const Vu_rect r = normalized(c->rect);
      Vu_rect moved;
      if (!intersect(moved, {r.left + s.dx, r.top + s.dy, r.right + s.dx, r.bottom + s.dy}, clip) ||
          moved.is_empty())
        continue;
      // after the scroll, where the walk meets it for the scrolls to come
      auto follow = std::make_unique<Invalidate_command>(moved, c->layers);
      Update_content_command* placed = follow.get();
      batch.chain.insert_after(at, std::move(follow));
      at = placed;
    }
  }
}

// Takes the commands for the knob out of the batch, in their order.
std::unique_ptr<Update_content_commands> take_knob_commands(Update_content_commands& batch) {
  auto knob = std::make_unique<Update_content_commands>(std::unique_ptr<Update_content_command>(), batch.target);
  for (Update_content_command* n = batch.chain.first(); n;) {
    Update_content_command* next = n->next;
    if (n->kind & update_command_kind::for_knob) knob->add(batch.chain.take(n));
    n = next;
  }
  return knob;
}

}  // namespace

int Spreadsheet_frame::get_presentation_contract(Presentation_info& out) {
  if (!m_table.contract()) return 0;
  out = m_table.presentation_info();
  return 1;
}

void Spreadsheet_frame::on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t) {
  if (!batch) return;
  // the scrollbars' strips are drawn again over the table's picture; the
  // repaints that came with the redraws want nothing else
  const bool bars = m_bars.take_scrollbar_redraws(*batch);
  if (bars && batch->chain.empty()) return;
  const std::uint32_t code = effective_update_code(*batch);
  std::unique_ptr<Update_content_commands> knob_list = take_knob_commands(*batch);
  const bool paints = (batch->class_bits & update_command_kind::class_mask) != 0;
  // a repaint that names its rectangles and scrolls paints just those
  if ((code == frame_update::repaint || code == 0) && has_painter_commands(*batch)) {
    follow_scrolls(*batch);
    if (m_host) m_host->paint_commands(std::move(batch));
  } else {
    batch.reset();  // the commands carry nothing the host repaints by
    act_on_update_code(code, paints);
  }
  tell_knob(code, *knob_list);
  if (m_host_assistance) m_host_assistance->host_notify(code);
}

// The knob of the presentation sees every batch's code and its own commands;
// after changed presets it may take back what it had selected.
void Spreadsheet_frame::tell_knob(std::uint32_t code, Update_content_commands& knob_list) {
  const Presentation_contract* contract = m_table.contract();
  if (!contract || !contract->knob) return;
  const bool presets = code == frame_update::presets_changed || code == frame_update::default_presentation_changed;
  contract->knob->process_change_list(code, &knob_list, nullptr, presets ? 1 : 0);
}

void Spreadsheet_frame::act_on_update_code(std::uint32_t code, bool paints) {
  switch (code) {
    case frame_update::repaint:
      if (m_host) m_host->invalidate();
      break;
    case frame_update::content_opened:
      if (const Presentation_contract* contract = m_table.contract())
        start_scroll_animation(contract->pending_animation);
      if (m_host) {
        m_host->scrollbars_changed();
        if (paints) m_host->invalidate();
      }
      break;
    case frame_update::rows_expanded:
    case frame_update::rows_collapsed:
      // the rows follow the index from the first row (after a collapse from its outermost group)
      if (Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter())
        p->update_visible_rows(code == frame_update::rows_expanded ? 0x800000u : 0xA00000u);
      changed();
      break;
    case frame_update::complete_index:
      walk_index();
      break;
    case frame_update::columns_changed:
    case frame_update::reload:
    case frame_update::presets_changed:
    case frame_update::default_presentation_changed:
    case frame_update::reset_to_default:
    case frame_update::reset_to_pattern:
      refresh(frame_refresh_kind(code));
      break;
    case frame_update::data_server_changed:
      m_server_change_pending = false;
      if (const Presentation_contract* old = m_table.contract();
          old && m_new_owner &&
          (m_new_server_value != m_applied_server_value || m_new_owner.get() != old->root.get())) {
        m_applied_server_value = m_new_server_value;
        Contract_ptr contract(new Presentation_contract);
        contract->presentation_name = old->presentation_name;
        contract->presentation_id = old->presentation_id;
        contract->root = m_new_owner;
        contract->source_type = old->source_type;
        apply_expression_set(*contract, true);
        m_scroll_x = 0;
        attach(contract, 0);
        changed();
        post_to_self(frame_update::content_opened);
      }
      m_new_owner = kernel::qItem_ptr();
      break;
    default:
      break;
  }
}

int Spreadsheet_frame::on_data_server_changed(std::int32_t value, kernel::qItem* owner) {
  const Presentation_contract* contract = m_table.contract();
  if (!m_open || !contract) return 0;
  // The same owner: the table stays registered with the store and keeps
  // following it; there is nothing to open again.
  if (owner == contract->root.get()) return 0;
  if (!m_server_change_pending) post_to_self(frame_update::data_server_changed);
  m_server_change_pending = true;
  m_new_server_value = value;
  m_new_owner = kernel::qItem_ptr(owner);
  return 0;
}

Sheet_zoom Spreadsheet_frame::sheet_zoom() const {
  Sheet_zoom z;
  z.zoom = m_zoom * 100;
  return z;
}

// With graphic columns the header is their ruler's height.
std::int32_t Spreadsheet_frame::header_height() const noexcept {
  if (m_table.view_settings().header_hidden) return 0;
  const Table_graphics& graphics = m_table.graphics();
  if (graphics.empty()) return header_extent;
  const Graphics_container* first = graphics.container_of_column(graphics.columns().front());
  return first ? first->ruler().GetHeight() : graphics_header_extent;
}

int Spreadsheet_frame::data_height() const {
  if (m_page_data_height >= 0) return m_page_data_height;
  const Sheet_zoom z = sheet_zoom();
  const std::int64_t pixels = std::max(0, m_view.height() - z.pixels_y(header_height()));
  // HIMETRIC = pixels x ratio / zoom
  return static_cast<int>(pixels * z.ratio.y / std::max(1, z.zoom));
}

void Spreadsheet_frame::activate(int mode) {
  m_server_change_pending = false;
  Assistance_targets& targets = thread_assistance_targets();
  if (targets.is_active(this)) return;
  targets.push_front(this);
  m_active = true;
  if (mode != activate_quietly) become_current_target();
  if (!m_open) return;
  m_applied_server_value = m_new_server_value;
  const Presentation_contract* old = m_table.contract();
  if (old && m_new_owner && m_new_owner.get() != old->root.get()) {
    Contract_ptr contract(new Presentation_contract);
    contract->presentation_name = old->presentation_name;
    contract->presentation_id = old->presentation_id;
    contract->root = m_new_owner;
    contract->source_type = old->source_type;
    apply_expression_set(*contract, true);
    m_new_owner = kernel::qItem_ptr();
    m_scroll_x = 0;
    attach(contract, 0);
    changed();
    post_to_self(frame_update::content_opened);
    return;
  }
  m_new_owner = kernel::qItem_ptr();
  refresh();
}

void Spreadsheet_frame::deactivate(std::uint32_t flags) {
  m_server_change_pending = true;  // changes wait for the next activation
  if (m_open)
    if (Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter()) p->update_on_deactivate();
  thread_assistance_targets().remove(this);
  m_active = false;
  if (m_open && (flags & deactivate_drop_path)) m_table.drop_tree_path();
}

void Spreadsheet_frame::set_mode_and_refresh(bool focused, long row) {
  m_table.set_focus_flag(focused);
  if (row != -1) m_table.set_current_row(row);
  redraw_current_cell();
}

// The focus shows in the current cell alone: that cell is painted again.
void Spreadsheet_frame::redraw_current_cell() {
  if (!m_host || !m_open) return;
  const int row = current_window_row();
  if (row < 0) return;
  const int column = current_column();
  update_cells({column >= 0 ? Update_command{update_code::cell, row, column, 1}
                            : Update_command{update_code::rows, row, 0, 1}});
}

void Spreadsheet_frame::on_set_focus() {
  m_table.make_selection_current();
  set_mode_and_refresh(true, -1);
}

void Spreadsheet_frame::on_kill_focus() { set_mode_and_refresh(false, -1); }

int Spreadsheet_frame::view_width() const {
  const Sheet_zoom z = sheet_zoom();
  return static_cast<int>(std::int64_t{std::max(0, m_view.width())} * z.ratio.x / 10000);
}

void Spreadsheet_frame::invalidate_view() {
  // the presenter changed rows: repaint when the queue delivers
  if (m_host) post_to_self(frame_update::repaint);
}

// The changed part of a drawing is painted with whatever else the batch
// names. While rows scroll the drawing moves with the pixels: the scroll's
// own commands paint what it uncovers.
void Spreadsheet_frame::invalidate_drawing(const Vu_rect* device) {
  if (!m_host) return;
  if (m_scrolling) {
    invalidate_view();
    return;
  }
  Thread_update_queue& q = thread_update_queue();
  q.post(std::make_unique<Update_content_commands>(
      std::make_unique<Invalidate_command>(device ? *device : m_view, Paint_layer::all), this));
  q.add_command(update_command_kind::repaint_now, this);
  q.wake();
}

void Spreadsheet_frame::update_layout(Sheet_column_set& columns, Sheet_layout& layout) {
  Sheet_layout_settings settings;
  frame_layout(*this, columns, settings);
  layout.setup(settings, &columns, &m_table.rows(), true);
  layout.update_target = this;
}

// Changed cells and the current row repaint their rectangles; anything else
// the whole view. Within a scroll the scroll's own commands say it all.
void Spreadsheet_frame::update_cells(const std::vector<Update_command>& commands) {
  if (!m_host || m_scrolling) return;
  Sheet_column_set columns;
  Sheet_layout layout;
  update_layout(columns, layout);
  for (const Update_command& c : commands) {
    if (c.code != update_code::cell && c.code != update_code::rows) {
      post_to_self(frame_update::repaint);
      return;
    }
  }
  for (const Update_command& c : commands) {
    const std::int32_t last_row = c.row + std::max(c.count, 1) - 1;
    if (c.row < 0 || c.row >= layout.stored_row_count) continue;
    // a cell, or the whole of each row
    layout.settings.changed_cell_range = c.code == update_code::cell
                                             ? std::array<std::int32_t, 5>{1, c.column, c.row, c.column, c.row}
                                             : std::array<std::int32_t, 5>{1, -1, c.row, -1, last_row};
    layout.post_cell_range_update();
  }
  layout.flush_updates();
}

std::vector<std::int32_t> Spreadsheet_frame::edges(bool rows) {
  Sheet_column_set columns;
  Sheet_layout layout;
  update_layout(columns, layout);
  std::vector<std::int32_t> out;
  if (rows) {
    for (std::int32_t r = 0; r < layout.stored_row_count; ++r) {
      Vu_rect cell;
      layout.to_device_rect(cell, layout.get_cells_rect({-1, r, -1, r}, cell, 0));
      out.push_back(normalized(cell).top);
    }
  } else {
    // the columns locked at the sides never move
    const std::int32_t last =
        layout.last_scrolling_column >= 0 ? layout.last_scrolling_column : layout.column_count - 1;
    for (std::int32_t c = std::max(layout.first_scrolling_column, 0); c <= last && c < layout.column_count; ++c) {
      Vu_rect cell;
      const std::uint32_t code = layout.get_cells_rect({c, -1, c, -1}, cell, sheet_zone::header);
      layout.to_device_rect(cell, code | sheet_zone::header);
      out.push_back(normalized(cell).left);
    }
  }
  return out;
}

// `before` are the row tops (or column starts) before the scroll and
// `shift` the rows the top moved by. The pixels move when every edge that
// stays in view moves by the same distance; the strip they leave is painted
// (with the ribbon columns it meets). Else the whole view is repainted.
void Spreadsheet_frame::post_scroll(const std::vector<std::int32_t>& before, bool rows, std::int32_t shift) {
  const std::vector<std::int32_t> after = edges(rows);
  Sheet_column_set columns;
  Sheet_layout layout;
  update_layout(columns, layout);
  // rows move across the bands at the sides too; columns only between them
  Vu_rect area;
  layout.data_area_rect(area, rows ? sheet_zone::left | sheet_zone::right : 0);
  if (!rows) {
    area.top = std::min(area.top, m_view.top);  // the header band moves with its columns
    // between the bands locked at the sides
    Vu_rect band;
    if (layout.settings.left_band_extent > 0) {
      layout.left_band_area_rect(band, 0);
      area.left = std::max(area.left, band.right);
    }
    if (layout.settings.right_band_extent > 0) {
      layout.right_band_area_rect(band, 0);
      area.right = std::min(area.right, band.left);
    }
  }
  // what is in view: the columns may reach beyond it
  if (!intersect(area, area, m_view)) {
    m_host->invalidate();
    return;
  }
  const std::int32_t low = rows ? area.top : area.left, high = rows ? area.bottom : area.right;
  std::optional<std::int32_t> moved;
  bool exact = true;
  for (std::size_t o = 0; o < before.size() && exact; ++o) {
    const long n = static_cast<long>(o) - (rows ? shift : 0);
    if (n < 0 || n >= static_cast<long>(after.size())) continue;
    const std::int32_t from = before[o], to = after[static_cast<std::size_t>(n)];
    if (from < low || from >= high || to < low || to >= high) continue;
    if (!moved) moved = to - from;
    exact = to - from == *moved;
  }
  const std::int32_t d = moved.value_or(0);
  if (!exact || d == 0 || std::abs(d) >= high - low) {
    m_host->invalidate();
    return;
  }
  Vu_rect scroll = area, strip = area;
  if (rows) {
    if (d < 0) {
      scroll.top = area.top - d;
      scroll.bottom = area.bottom - 1;
      strip.top = area.bottom + d - 1;
      strip.bottom = area.bottom + 1;
    } else {
      scroll.top = area.top + 1;
      scroll.bottom = area.bottom - d;
      strip.top = area.top - 1;
      strip.bottom = area.top + d + 1;
    }
    layout.post_scroll_y(d, scroll, area);
  } else {
    if (d < 0) {
      scroll.left = area.left - d;
      strip.left = area.right + d - 2;
      strip.right = area.right + 2;
    } else {
      scroll.right = area.right - d;
      strip.left = area.left - 2;
      strip.right = area.left + d + 2;
    }
    layout.post_scroll_x(d, scroll, area);
  }
  layout.post_invalidate(strip, Paint_layer::all);
  layout.invalidate_ribbon_columns(strip);
  // scroll commands are carried out at once
  layout.posted_now = true;
  layout.flush_updates();
}

void Spreadsheet_frame::changed() {
  if (!m_host) return;
  m_host->scrollbars_changed();
  m_host->invalidate();
}

void Spreadsheet_frame::set_view_rect(const Vu_rect& client) {
  if (client == m_view) return;
  m_view = client;
  m_table.refresh();
  clamp_scroll_x();
  changed();
}

void Spreadsheet_frame::place_view_rect(const Vu_rect& client) {
  m_view = client;
  clamp_scroll_x();
}

void Spreadsheet_frame::clamp_scroll_x() {
  const Frame_scrollbar h = horizontal_scrollbar();
  m_scroll_x = std::min(m_scroll_x, h.max - std::max(0, h.page - 1));
  m_scroll_x = std::max(0, m_scroll_x);
}

void fill_sheet_expression_texts(Sheet_expression_set& set, const std::function<std::string(const char*)>& text) {
  namespace k = sheet_expression_key;
  set.preset = text(k::preset);
  set.new_element = text(k::new_element);
  set.f4 = text(k::f4);
  set.row_double_click = text(k::row_double_click);
  set.header_double_click = text(k::header_double_click);
  set.commands = text(k::commands);
  set.row_select = text(k::row_select);
  set.row_choice = text(k::row_choice);
  set.multi_select = text(k::multi_select);
  set.delete_element = text(k::delete_element);
  set.combo_filter = text(k::combo_filter);
  set.drop_files = text(k::drop_files);
}

Sheet_expression_set read_sheet_expression_set(Viz_interpreter& interpreter) {
  Sheet_expression_set set;
  fill_sheet_expression_texts(set, [&](const char* name) {
    const basic_value value = interpreter.GetValue(name);
    return value.is_string() ? value.raw_string() : std::string();
  });
  return set;
}

void Spreadsheet_frame::set_expression_set(const Sheet_expression_set* set) {
  if (!set) return;
  m_expressions = *set;
  set_double_click_actions(set->row_double_click, set->header_double_click, (set->presentation_flags & 3) == 1);
  set_multi_select_expression(set->multi_select);
  m_item_actions.new_item = set->new_element;
  m_item_actions.new_sub_item = set->f4;
  m_item_actions.delete_expression = set->delete_element;
  m_has_item_actions = !set->new_element.empty() || !set->f4.empty() || !set->delete_element.empty();
  if (set->zoom > 0 && set->zoom != 10000) set_zoom(set->zoom / 100);
}

void Spreadsheet_frame::set_zoom(int percent) {
  percent = std::clamp(percent, min_zoom, max_zoom);
  if (percent == m_zoom) return;
  m_zoom = percent;
  m_table.refresh();
  changed();
}

long Spreadsheet_frame::rows_in_view() const {
  // whole rows only: the last, cut row does not count for paging
  long rows = 0;
  const Sheet_zoom z = sheet_zoom();
  std::int32_t y = z.pixels_y(header_height());
  // a row under the horizontal scrollbars at the bottom is not in view
  std::int32_t free_bottom = m_view.bottom;
  for (const auto& s : m_bars.get_scrollbars())
    if (s->axis() == Scrollbar::horizontal && s->is_shown()) free_bottom = std::min(free_bottom, s->get_rect().top);
  const std::int32_t height = std::max(0, free_bottom - m_view.top);
  iSheet_rows& r = const_cast<Spreadsheet_table&>(m_table).rows();
  for (std::int32_t n = 0; n < r.row_count(); ++n) {
    const Sheet_row* row = r.row_at(n);
    y += std::max(1, z.pixels_y(row && row->extent > 0 ? row->extent : header_extent));
    if (y > height) break;
    ++rows;
  }
  return std::max<long>(1, rows);
}

bool Spreadsheet_frame::scroll_rows(long delta) {
  const long before = m_table.top_row();
  // downwards no further than a full last page (or where the view already is)
  const long last_top = std::max(before, std::max<long>(0, m_table.total_rows() - rows_in_view()));
  const long to = delta > 0 ? std::min(before + delta, last_top) : std::max<long>(0, before + delta);
  if (to == before) return false;
  const std::vector<std::int32_t> edges_before = m_host ? edges(true) : std::vector<std::int32_t>();
  m_scrolling = true;
  m_table.scroll_to(to);
  m_scrolling = false;
  const long moved = m_table.top_row() - before;
  if (moved == 0) return false;
  if (m_host) {
    m_host->scrollbars_changed();
    if (moved > static_cast<long>(m_table.rows().row_count()) ||
        -moved > static_cast<long>(m_table.rows().row_count())) {
      m_host->invalidate();  // nothing in view stays
    } else {
      post_scroll(edges_before, true, static_cast<std::int32_t>(moved));
    }
  }
  return true;
}

bool Spreadsheet_frame::scroll_x_to(std::int32_t pixels) {
  const Frame_scrollbar h = horizontal_scrollbar();
  const std::int32_t to = std::clamp(pixels, 0, std::max(0, h.max - h.page + 1));
  if (to == m_scroll_x) return false;
  const std::vector<std::int32_t> edges_before = m_host ? edges(false) : std::vector<std::int32_t>();
  m_scroll_x = to;
  if (m_host) {
    m_host->scrollbars_changed();
    post_scroll(edges_before, false, 0);
  }
  return true;
}

bool Spreadsheet_frame::move_current(long to) {
  const long total = m_table.total_rows();
  if (total == 0) return false;
  to = std::clamp<long>(to, 0, total - 1);
  const long top = m_table.top_row();
  const long shown = rows_in_view();
  // Scrolling the row into view moves the drawn pixels; the rows whose
  // current or selected mark changes are repainted by the presenter's own
  // commands, so nothing else is painted again.
  if (to < top)
    scroll_rows(to - top);
  else if (to >= top + shown)
    scroll_rows(std::max<long>(0, to - shown + 1) - top);
  m_table.set_current_row(to);
  return true;
}

bool Spreadsheet_frame::on_wheel(int delta, bool control, bool shift) {
  if (shift && !control) {
    // a share of the columns' extent per message, to the left for a forward turn
    const std::int32_t step = std::max<std::int32_t>(
        1, static_cast<std::int32_t>(std::int64_t{band_pixels().scrolling} * shift_wheel_share / 10000));
    return scroll_x_to(m_scroll_x + (delta >= 0 ? -step : step));
  }
  // whole notches of 120; a forward turn scrolls up or zooms in
  const int notches = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : delta < 0 ? -1 : 0);
  if (notches == 0) return false;
  if (control) {
    const int before = m_zoom;
    set_zoom(m_zoom + 10 * notches);
    return m_zoom != before;
  }
  return scroll_rows(-static_cast<long>(notches) * wheel_rows);
}

bool Spreadsheet_frame::on_vscroll(unsigned code, int thumb) {
  const long page = rows_in_view();
  switch (code) {
    case frame_scroll::line_up:
      return scroll_rows(-1);
    case frame_scroll::line_down:
      return scroll_rows(1);
    case frame_scroll::page_up:
      return scroll_rows(-page);
    case frame_scroll::page_down:
      return scroll_rows(page);
    case frame_scroll::thumb_position:
    case frame_scroll::thumb_track:
      return scroll_rows(static_cast<long>(thumb) - m_table.top_row());
    case frame_scroll::top:
      return scroll_rows(-m_table.top_row());
    case frame_scroll::bottom:
      return scroll_rows(m_table.total_rows());
    default:
      return false;
  }
}

bool Spreadsheet_frame::on_hscroll(unsigned code, int thumb) {
  const std::int32_t line = std::max(1, sheet_zoom().pixels_x(500));
  const std::int32_t page = std::max(1, m_view.width());
  switch (code) {
    case frame_scroll::line_up:
      return scroll_x_to(m_scroll_x - line);
    case frame_scroll::line_down:
      return scroll_x_to(m_scroll_x + line);
    case frame_scroll::page_up:
      return scroll_x_to(m_scroll_x - page);
    case frame_scroll::page_down:
      return scroll_x_to(m_scroll_x + page);
    case frame_scroll::thumb_position:
    case frame_scroll::thumb_track:
      return scroll_x_to(thumb);
    case frame_scroll::top:
      return scroll_x_to(0);
    case frame_scroll::bottom:
      return scroll_x_to(horizontal_scrollbar().max);
    default:
      return false;
  }
}

Frame_scrollbar Spreadsheet_frame::vertical_scrollbar() const {
  const long total = m_table.total_rows();
  if (total <= 0) return {};
  Frame_scrollbar v;
  v.max = static_cast<std::int32_t>(std::min<long>(total - 1, INT32_MAX));
  v.page = static_cast<std::int32_t>(rows_in_view());
  v.pos = static_cast<std::int32_t>(m_table.top_row());
  return v;
}

Spreadsheet_frame::Band_pixels Spreadsheet_frame::band_pixels() const {
  const Presentation_contract* contract = m_table.contract();
  const kernel::Column_preset_definition* preset = contract ? contract->preset : nullptr;
  Band_pixels b;
  if (!preset) return b;
  const Column_bands bands = column_bands();
  const Sheet_zoom z = sheet_zoom();
  for (int c = 0; c < static_cast<int>(preset->columns.size()); ++c) {
    const kernel::Column_definition_record& def = preset->columns[static_cast<std::size_t>(c)];
    if (!def.is_visible()) continue;
    const std::int32_t w = std::max(0, z.pixels_x(def.width));
    if (c < bands.first_scrolling)
      b.left += w;
    else if (bands.first_right_band >= 0 && c >= bands.first_right_band)
      b.right += w;
    else
      b.scrolling += w;
  }
  return b;
}

// Only the columns between the bands scroll, in the view the bands leave.
Frame_scrollbar Spreadsheet_frame::horizontal_scrollbar() const {
  const Band_pixels b = band_pixels();
  if (b.scrolling <= 0) return {};
  return {b.scrolling - 1, std::max(0, m_view.width() - b.left - b.right), m_scroll_x};
}

Sheet_paint_geometry Spreadsheet_frame::paint_geometry() const {
  Sheet_paint_geometry g;
  g.view = m_view;
  g.zoom = sheet_zoom();
  g.header_extent = header_height();
  for (int c = 0; c < m_table.column_count(); ++c) g.column_widths.push_back(m_table.column_width(c));
  g.scroll_x = m_scroll_x;
  g.first_row = 0;  // the presenter's window starts at the top row
  g.default_row_extent = Data_set_spreadsheet_presenter_with_sensors::default_row_height;
  return g;
}

void Spreadsheet_frame::build_paint_list(Sheet_paint_list& out) {
  build_sheet_paint_list(m_table.rows(), paint_geometry(), out);
}

bool Spreadsheet_frame::copy_as_text() {
  const std::string text = m_table.export_text();
  if (text.empty()) return false;
  return !m_host || m_host->clipboard_text(text);
}

std::vector<Vu_point> Spreadsheet_frame::filter_mark_corners() {
  std::vector<Vu_point> out;
  Table_graphics& graphics = m_table.graphics();
  const Presentation_contract* contract = m_table.contract();
  if (!contract || graphics.empty() || !m_table.filter_flag()) return out;
  Sheet_column_set columns;
  Sheet_layout layout;
  update_layout(columns, layout);
  const Sheet_zoom z = sheet_zoom();
  const auto pixels = [](std::int32_t himetric, std::int32_t zoom, std::int32_t ratio) {
    return static_cast<std::int32_t>(std::int64_t{mul_div(himetric, zoom, 10000)} * 10000 / std::max(1, ratio));
  };
  const std::int32_t x0 = pixels(200, z.zoom, z.ratio.x);
  const std::int32_t y0 = pixels(contract->margins[1] + 200, z.zoom, z.ratio.y);
  const bool transposed = (layout.kind() & sheet_kind::normal) == 0;
  for (const int column : graphics.columns()) {
    Graphics_container* c = graphics.container_of_column(column);
    if (!c) continue;
    const Vu_rect r = normalized(c->get_draw_area().GetPhysicalVisibleRect());
    if (r.is_empty()) continue;  // not laid out by a paint yet
    out.push_back(transposed ? Vu_point{r.left + y0, r.bottom - x0 - filter_mark_size}
                             : Vu_point{r.left + x0, r.top + y0});
  }
  return out;
}

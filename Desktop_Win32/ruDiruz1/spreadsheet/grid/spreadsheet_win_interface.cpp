/*
 * Carries the kernel's requests to the grid windows that show a model, and holds back what must
 * wait. Range notifications only widen the dirty rectangle of each registered grid showing the
 * model; a later repaint pass takes those rectangles and paints. An edit request is likewise
 * stored, one at a time, and started by `start_cell_edit`. Structural changes made during an edit
 * go to the editing grid's own queue. The registry holds plain pointers that it doesn't own, so a
 * grid must unregister before its communicator goes away.
 */
#include "spreadsheet/grid/spreadsheet_win_interface.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "spreadsheet/grid/grid_geometry.h"

namespace sheet_grid {

iSheet_grid_window* editing_grid = nullptr;
iSheet_cell_editor* active_cell_editor = nullptr;

namespace {

// Stores the interface's address in the kernel at start-up.
const bool g_installed = [] {
  kernel::spreadsheet_interface = &Spreadsheet_win_interface::instance();
  return true;
}();

}  // namespace

Spreadsheet_win_interface& Spreadsheet_win_interface::instance() {
  static Spreadsheet_win_interface one;
  return one;
}

// Falls back to the owner of the in-place editor when no grid is marked as editing, so a change
// can still be queued at a moment when `is_editing` answers false.
iSheet_grid_window* Spreadsheet_win_interface::editing() const {
  if (editing_grid) return editing_grid;
  return active_cell_editor ? active_cell_editor->owner() : nullptr;
}

bool Spreadsheet_win_interface::is_editing() { return editing_grid != nullptr; }

int Spreadsheet_win_interface::edited_column() {
  if (!editing_grid) return 0;
  // 0 means that no grid is in edit mode, -1 that one is but without an in-place editor; real
  // cells count from 1.
  return active_cell_editor ? active_cell_editor->column() : -1;
}

int Spreadsheet_win_interface::edited_row() {
  if (!editing_grid) return 0;
  return active_cell_editor ? active_cell_editor->row() : -1;
}

void Spreadsheet_win_interface::end_edit() {
  if (editing_grid) editing_grid->EndCellEdit(false);
}

int Spreadsheet_win_interface::has_cell_editor() { return editing_grid && active_cell_editor ? 1 : 0; }

void Spreadsheet_win_interface::set_editor_store_flag(bool flag) {
  if (editing_grid && active_cell_editor) active_cell_editor->set_store_flag(flag);
}

void Spreadsheet_win_interface::queue(const Sheet_op& op) {
  if (iSheet_grid_window* grid = editing()) grid->queue_op(op);
}

void Spreadsheet_win_interface::queue_shift_cells(int a, int b, int c, int d, int e) { queue({1, {a, b, c, d, e, 0}}); }
void Spreadsheet_win_interface::queue_insert_columns(int a, int b) { queue({2, {a, 0, 0, 0, b, 0}}); }
void Spreadsheet_win_interface::queue_insert_rows(int a, int b) { queue({3, {a, 0, 0, 0, b, 0}}); }
void Spreadsheet_win_interface::queue_shift_cells_2(int a, int b, int c, int d, int e) {
  queue({4, {a, b, c, d, e, 0}});
}
void Spreadsheet_win_interface::queue_delete_columns(int a, int b) { queue({5, {a, 0, 0, 0, b, 0}}); }
// The arguments are reordered here: b goes to slot 4, as for the other row and column changes, and
// e to slot 5. A call with (5, 2, 1, 1, 9) is queued as {5, 1, 1, 0, 2, 9}.
void Spreadsheet_win_interface::queue_delete_rows(int a, int b, int c, int d, int e) { queue({6, {a, c, d, 0, b, e}}); }

// Answers c when a grid took the change and 0 when none is editing, so a c of 0 looks the same in
// both cases.
int Spreadsheet_win_interface::queue_edit_at(int a, int b, int c) {
  if (!editing()) return 0;
  queue({7, {a, b, 0, 0, c, 0}});
  return c;
}

iSheet_grid_window* Spreadsheet_win_interface::first_shown(kernel::iSpreadsheet* model) const {
  for (Sheet_win_communicator* c : m_registry)
    if (c->model == model && c->grid && c->grid->is_live_and_visible()) return c->grid;
  return nullptr;
}

void Spreadsheet_win_interface::request_cell_edit(kernel::iSpreadsheet* model, int x, int y, int value) {
  for (Sheet_win_communicator* c : m_registry) {
    if (c->model == model && c->grid && c->grid->is_live_and_visible()) {
      // There is one slot: a newer request replaces a waiting one, while a request for a model
      // with no visible grid leaves it alone.
      m_request = {c, x, y, value};
      return;
    }
  }
}

void Spreadsheet_win_interface::scroll_to(kernel::iSpreadsheet* model, int column, int row) {
  if (iSheet_grid_window* grid = first_shown(model)) grid->SetFirstVisibleCell(column, row);
}

int Spreadsheet_win_interface::get_first_visible_row(kernel::iSpreadsheet* model) {
  iSheet_grid_window* grid = first_shown(model);
  return grid ? grid->first_visible_row() : 1;
}

int Spreadsheet_win_interface::get_first_visible_column(kernel::iSpreadsheet* model) {
  iSheet_grid_window* grid = first_shown(model);
  return grid ? grid->first_visible_column() : 1;
}

int Spreadsheet_win_interface::invalidate_all(kernel::iSpreadsheet* model, bool ensure_visible) {
  // A suspended call answers the suspension count, not the number of grids, and drops the
  // notification instead of keeping it for later.
  if (suspend_count > 0) return suspend_count;
  // Walks a copy because the calls below run grid code, which may change the registry and would
  // invalidate an iterator into it.
  for (Sheet_win_communicator* c : std::vector(m_registry)) {
    if (c->model != model) continue;
    c->left = std::min(c->left, 1);
    c->top = std::min(c->top, 1);
    c->right = c->bottom = INT_MAX;
    if (c->grid) {
      // The model's cursor counts from 0, the grid's cells from 1 with 0 as the header.
      c->grid->SetFocusCell(model->GetCursorX() + 1, model->GetCursorY() + 1);
      if (ensure_visible) c->grid->EnsureFocusVisible();
    }
  }
  return registry_size();
}

void Spreadsheet_win_interface::rebind_item(kernel::iSpreadsheet* model, kernel::qItem* item) {
  for (Sheet_win_communicator* c : std::vector(m_registry))
    if (c->model == model && c->grid) c->grid->rebind_item(item);
}

int Spreadsheet_win_interface::invalidate_range(kernel::iSpreadsheet* model, int left, int top, int right, int bottom,
                                                int) {
  if (suspend_count > 0) return suspend_count;
  for (Sheet_win_communicator* c : m_registry) {
    if (c->model != model) continue;
    c->left = std::min(c->left, left);
    c->top = std::min(c->top, top);
    c->right = std::max(c->right, right);
    c->bottom = std::max(c->bottom, bottom);
  }
  return registry_size();
}

void Spreadsheet_win_interface::register_grid(Sheet_win_communicator& c) {
  if (std::find(m_registry.begin(), m_registry.end(), &c) != m_registry.end()) return;
  m_registry.push_back(&c);
  c.index = static_cast<int>(m_registry.size()) - 1;
}

void Spreadsheet_win_interface::unregister_grid(Sheet_win_communicator& c) {
  auto it = std::find(m_registry.begin(), m_registry.end(), &c);
  if (it != m_registry.end()) {
    it = m_registry.erase(it);
    // Each entry's `index` must equal its place in the vector: after removing entry 1 of four, the
    // entries at 2 and 3 become 1 and 2.
    for (; it != m_registry.end(); ++it) (*it)->index = static_cast<int>(it - m_registry.begin());
  }
  c.index = -1;
  c.model = nullptr;
  // A request for a grid that went is dropped with it.
  if (m_request.target == &c) m_request = {};
}

// A null `c.model` stands for not registered. Going from one model to another therefore keeps the
// entry and its index, and only the first and last model add or remove it.
void Spreadsheet_win_interface::update_registration(Sheet_win_communicator& c, kernel::iSpreadsheet* model) {
  if (model == c.model) return;
  if (!model) {
    unregister_grid(c);
    return;
  }
  if (!c.model) register_grid(c);
  c.model = model;
}

Sheet_win_communicator* Spreadsheet_win_interface::entry(int index) const {
  return index >= 0 && index < registry_size() ? m_registry[static_cast<std::size_t>(index)] : nullptr;
}

void Spreadsheet_win_interface::start_cell_edit() {
  if (!m_request.target) return;
  // The slot is emptied before any check, so a request that is turned down below isn't tried again
  // on the next idle.
  const Edit_request request = std::exchange(m_request, {});
  iSheet_grid_window* grid = request.target->grid;
  kernel::iSpreadsheet* model = grid ? grid->GetSpreadsheet() : nullptr;
  if (!model || !grid->is_live_and_visible()) return;
  kernel::iSpreadsheet_attr_data merged;
  // The request counts cells from 1, the attribute merge from 0.
  merge_cell_attributes(*model, merged, request.x - 1, request.y - 1);
  if (!merged.IsAutoStartEditOn() || merged.IsReadOnly()) return;
  int column = 0, row = 0;
  if (grid->IsEditingCell(column, row)) {
    if (column == request.x && row == request.y) return;
    grid->EndCellEdit(false);
    m_request = request;  // the next idle starts the new edit
    return;
  }
  grid->BeginCellEdit(request.x, request.y, request.value);
}

void Spreadsheet_win_interface::repaint_dirty_ranges() {
  // Painting may widen ranges again: they wait for the next pass.
  std::vector<std::pair<Sheet_win_communicator*, kernel::Sheet_area>> dirty;
  for (Sheet_win_communicator* c : m_registry) {
    if (!c->dirty()) continue;
    dirty.emplace_back(c, kernel::Sheet_area{c->left, c->top, c->right, c->bottom});
    c->clear_dirty();
  }
  for (auto& [c, area] : dirty)
    if (c->grid && std::find(m_registry.begin(), m_registry.end(), c) != m_registry.end()) c->grid->RepaintCells(area);
}

void Spreadsheet_win_interface::repaint_dirty_ranges_and_reset() {
  // Set to 0 rather than lowered by one, so nested suspensions all end here.
  suspend_count = 0;
  repaint_dirty_ranges();
}

}  // namespace sheet_grid

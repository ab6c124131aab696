#include "shell/neighbours/spreadsheet_win_interface.h"

#include <algorithm>
#include <utility>

Spreadsheet_win_interface spreadsheet_interface;

void Spreadsheet_win_interface::register_window(iSpreadsheet_grid_window* window) {
  std::lock_guard lock(m_mutex);
  if (window && std::none_of(m_windows.begin(), m_windows.end(), [&](const Entry& e) { return e.window == window; }))
    m_windows.push_back({window, {}});
}

void Spreadsheet_win_interface::unregister_window(const iSpreadsheet_grid_window* window) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_windows, [&](const Entry& e) { return e.window == window; });
  if (m_edit_request == window) m_edit_request = nullptr;
}

void Spreadsheet_win_interface::request_cell_edit(iSpreadsheet_grid_window* window) {
  std::lock_guard lock(m_mutex);
  m_edit_request = window;
}

void Spreadsheet_win_interface::start_cell_edit() {
  iSpreadsheet_grid_window* window;
  {
    std::lock_guard lock(m_mutex);
    window = std::exchange(m_edit_request, nullptr);
  }
  if (window) window->begin_cell_edit();
}

void Spreadsheet_win_interface::mark_dirty(const iSpreadsheet_grid_window* window, const Cell_range& range) {
  if (range.empty()) return;
  std::lock_guard lock(m_mutex);
  for (Entry& e : m_windows) {
    if (e.window != window) continue;
    if (e.dirty.empty()) {
      e.dirty = range;
    } else {
      e.dirty.first_row = std::min(e.dirty.first_row, range.first_row);
      e.dirty.first_column = std::min(e.dirty.first_column, range.first_column);
      e.dirty.last_row = std::max(e.dirty.last_row, range.last_row);
      e.dirty.last_column = std::max(e.dirty.last_column, range.last_column);
    }
    m_pending = true;
  }
}

bool Spreadsheet_win_interface::repaint_pending() const {
  std::lock_guard lock(m_mutex);
  return m_pending;
}

void Spreadsheet_win_interface::repaint_dirty_ranges_and_reset() {
  std::vector<Entry> dirty;
  {
    std::lock_guard lock(m_mutex);
    m_pending = false;
    for (Entry& e : m_windows) {
      if (e.dirty.empty()) continue;
      dirty.push_back(e);
      e.dirty = {};
    }
  }
  // Painting may mark ranges again: they wait for the next idle.
  for (const Entry& e : dirty) e.window->repaint_cells(e.dirty);
}

namespace {
std::mutex g_menu_edit_lock;
std::string g_menu_edit_text;
}  // namespace

void CVQGrid::SetMenuEditStr(const std::string& text) {
  std::lock_guard lock(g_menu_edit_lock);
  g_menu_edit_text = text;
}

std::string CVQGrid::GetMenuEditStr() {
  std::lock_guard lock(g_menu_edit_lock);
  return g_menu_edit_text;
}

#include "spreadsheet/window/win/open_combo_frame.h"

#include <atomic>

namespace {

std::atomic<int> g_open_lists{0};

}  // namespace

void Open_combo_frame::count_open(int delta) noexcept { g_open_lists += delta; }

int Open_combo_frame::open_count() noexcept { return g_open_lists.load(); }

bool Open_combo_frame::create(HWND owner) {
  return create_popup(class_name, "Open_combo_frame", owner, min_width, row_height * visible_rows + 2);
}

void Open_combo_frame::hide() {
  if (m_table_open && m_table_alone && !m_table_running) close_table();
}

LRESULT Open_combo_frame::on_message(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == list_again_message) {
    list_again();
    return 0;
  }
  // while the list's table is open, its loop or its owner takes the input
  if (m_table_open && ((message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                          (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)))
    return 0;
  return Modal_popup::on_message(message, wParam, lParam);
}

void Open_combo_frame::paint(HDC dc, const RECT& client) {
  HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  ::FillRect(dc, &client, white);
  // the list's table paints itself inside the margins
}

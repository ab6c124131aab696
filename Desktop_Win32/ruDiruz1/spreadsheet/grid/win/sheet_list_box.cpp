/*
 * Shows a pop-up with a list box in it and pumps messages itself until a choice is made or the
 * list is left. DoModal makes both windows, fills the list from the set, places it by the anchor
 * and then loops as long as m_running holds. Enter, Escape and presses outside are caught in that
 * loop before they are dispatched, while sizing and the double click arrive through window_proc.
 * They meet in end(), which records the choice and the result and stops the loop. The windows are
 * hidden afterwards and live until the destructor.
 */
#include "spreadsheet/grid/win/sheet_list_box.h"

#include <algorithm>

#include "spreadsheet/grid/list_placement.h"

namespace {

// The class starts with the default window procedure because no object belongs to the window while
// it is being created. DoModal stores the object in the window first and then puts window_proc in
// place.
const bool g_list_class = [] {
  WNDCLASSA wc{};
  wc.style = CS_DROPSHADOW;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = CSheetListBox::class_name;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  return ::RegisterClassA(&wc) != 0;
}();

CSheetListBox* g_open = nullptr;

}  // namespace

CSheetListBox* CSheetListBox::open_list() noexcept { return g_open; }

CSheetListBox::CSheetListBox(HWND parent, const kernel::qSet& choices) : m_parent(parent), m_choices(choices) {}

CSheetListBox::~CSheetListBox() {
  if (g_open == this) g_open = nullptr;
  if (m_hwnd) ::DestroyWindow(m_hwnd);
}

// A take with nothing selected, or with a position that yields no item, returns before m_running
// is cleared, so Enter on such a list leaves it open.
void CSheetListBox::end(bool take) {
  if (!m_running) return;
  if (take) {
    const LRESULT at = ::SendMessageA(m_list, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR) return;  // nothing selected: the list stays open
    // The row carries the item's position in the set, because null items get no row. In a set of
    // A, null, B the item B stands in row 1 but carries 2.
    m_choice = m_choices.GetItemAtPos(static_cast<std::int32_t>(::SendMessageA(m_list, LB_GETITEMDATA, at, 0)));
    if (!m_choice) return;
  }
  m_result = take ? IDOK : IDCANCEL;
  m_running = false;
}

int CSheetListBox::DoModal() {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  m_hwnd = ::CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, class_name, "", WS_POPUP | WS_THICKFRAME, 0, 0, 200,
                             160, m_parent, nullptr, instance, nullptr);
  if (!m_hwnd) return IDCANCEL;
  ::SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSheetListBox::window_proc));
  m_list = ::CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                             0, 0, 200, 160, m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(list_id)), instance,
                             nullptr);
  ::SendMessageA(m_list, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  const std::int32_t count = m_choices.GetItemsNo();
  for (std::int32_t i = 0; i < count; ++i) {
    const kernel::qItem* item = m_choices.GetItemAtPos(i);
    if (!item) continue;
    const LRESULT at = ::SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->GetDisplayText().c_str()));
    ::SendMessageA(m_list, LB_SETITEMDATA, static_cast<WPARAM>(at), i);
    if (item == m_focus_item) ::SendMessageA(m_list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  // This runs after the rows are filled, so a match replaces the selection made for the focus
  // item. Without a match that selection stays. The search begins at the first row and compares
  // the start of each text.
  if (!m_search.empty()) {
    const LRESULT found = ::SendMessageA(m_list, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(m_search.c_str()));
    if (found != LB_ERR) ::SendMessageA(m_list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
  }
  // Under the cell, within the work area.
  RECT work{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // Between 1 and 12 rows set the height: an empty set still gets one row, and 40 items show 12
  // and scroll.
  const int rows = static_cast<int>(std::min<std::int32_t>(std::max<std::int32_t>(count, 1), 12));
  const int item_height = static_cast<int>(::SendMessageA(m_list, LB_GETITEMHEIGHT, 0, 0));
  const auto placed = sheet_grid::place_list({m_anchor.left, m_anchor.top, m_anchor.right, m_anchor.bottom}, 200,
                                             rows * item_height + 2 * ::GetSystemMetrics(SM_CYFRAME) + 2,
                                             m_list_width, m_list_height,
                                             {work.left, work.top, work.right, work.bottom});
  ::SetWindowPos(m_hwnd, HWND_TOPMOST, placed.rect.left, placed.rect.top, placed.rect.right - placed.rect.left,
                 placed.rect.bottom - placed.rect.top, SWP_SHOWWINDOW);
  ::SetFocus(m_list);
  g_open = this;
  m_running = true;
  m_result = IDCANCEL;
  MSG msg;
  // GetMessage gives 0 for WM_QUIT and -1 for an error, and both leave the loop with m_running
  // still set.
  while (m_running && ::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    const bool inside = msg.hwnd == m_hwnd || ::IsChild(m_hwnd, msg.hwnd);
    if (msg.message == WM_KEYDOWN && inside && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
      end(msg.wParam == VK_RETURN);
      continue;
    }
    // A press outside the list ends it and is not passed on.
    if ((msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN) &&
        !inside) {
      end(false);
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  // This loop took the WM_QUIT meant for the whole program, so it is posted again for the loop
  // outside.
  if (msg.message == WM_QUIT && m_running) ::PostQuitMessage(static_cast<int>(msg.wParam));
  m_running = false;
  g_open = nullptr;
  ::ShowWindow(m_hwnd, SW_HIDE);
  return m_result;
}

LRESULT CALLBACK CSheetListBox::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CSheetListBox*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self) {
    // The pop-up can be sized before the list box exists, hence the test of m_list.
    if (message == WM_SIZE && self->m_list) {
      ::MoveWindow(self->m_list, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == list_id && HIWORD(wParam) == LBN_DBLCLK) {
      self->end(true);
      return 0;
    }
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

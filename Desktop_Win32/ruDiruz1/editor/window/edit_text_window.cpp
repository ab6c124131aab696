/*
 * Puts a text editor object into a window. Edit_text_window turns Windows messages into editor
 * calls, and Gdi_edit_viewer measures and paints the text, the margin and the caret for it. The
 * editor calls back into the viewer, which reaches the editor through the window; the window owns
 * both and detaches the viewer before they go. The viewer's first row and horizontal offset are
 * what painting, the margin and the scroll bars share. Browse and name lists are shown by the
 * animator thread when it takes them, otherwise on this thread.
 */
#include "editor/window/edit_text_window.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/controls/win/isearch_edit.h"
#include "editor/text/basic_browse_levels.h"
#include "editor/window/browse_animator_lists.h"
#include "editor/window/browse_info_window.h"
#include "editor/text/basic_editor.h"
#include "editor/text/line_iterator.h"
#include "editor/text/text_scroll_rules.h"
#include "editor/window/win32_text_clipboard.h"
#include "platform/kernel/basic/edit_workspace.h"
#include "platform/viz_os/file_names.h"

namespace {
const bool g_edit_text_class = [] {
  WNDCLASSA wc{};
  // Without CS_DBLCLKS Windows would send no WM_LBUTTONDBLCLK, and the editor's double click would
  // never run.
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hCursor = ::LoadCursor(nullptr, IDC_IBEAM);
  // No brush, because Paint covers the whole client area itself; WM_ERASEBKGND is answered with 1
  // for the same reason. Erasing first would flicker.
  wc.hbrBackground = nullptr;
  wc.lpszClassName = edit_text_window_class;
  return AfxRegisterClass(wc) != FALSE;
}();

COLORREF colour(Edit_colour c) { return static_cast<COLORREF>(c); }

// Null when there is no main window or it is not a frame, so callers test it.
CFrameWnd* main_frame() { return dynamic_cast<CFrameWnd*>(AfxGetMainWnd()); }

// The go-to-line dialog's template, made in memory: "Go to line...", a
// prompt, the number field 1240, OK and Cancel.
constexpr int go_to_line_field = 1240;

// Collects a dialog template as 16-bit words in the exact order Windows reads them. The fields
// have no names in the data, so a word left out or added shifts everything after it.
struct Template_writer {
  std::vector<WORD> words;
  void align() {
    // Each control must begin on a 4-byte boundary, that is, after an even number of words: 31
    // words become 32.
    if (words.size() % 2) words.push_back(0);
  }
  void text(const wchar_t* s) {
    // The loop copies the closing zero too, so "OK" takes three words and an empty text takes one.
    do words.push_back(static_cast<WORD>(*s));
    while (*s++);
  }
  void dword(DWORD value) {
    // The low word comes first, as a DWORD lies in memory.
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
  }
  void item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD class_atom, const wchar_t* caption) {
    align();
    dword(style | WS_CHILD | WS_VISIBLE);
    // No extended style.
    dword(0);
    for (short v : {x, y, cx, cy}) words.push_back(static_cast<WORD>(v));
    words.push_back(id);
    // This marker says that the control's class follows as a predefined number and not as a name.
    words.push_back(0xFFFF);
    words.push_back(class_atom);
    text(caption);
    // No creation data follows the caption.
    words.push_back(0);
  }
};

std::vector<WORD> go_to_line_template() {
  Template_writer t;
  // DS_SETFONT is what makes the point size and the font name further down part of the template;
  // the two must be kept or removed together.
  t.dword(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  t.dword(0);
  // The number of controls, which must match the item calls below.
  t.words.push_back(4);
  // Position and size in dialog units, which scale with the dialog's font. DS_CENTER makes the
  // position of no account.
  for (short v : {0, 0, 186, 46}) t.words.push_back(static_cast<WORD>(v));
  t.words.push_back(0);  // no menu
  t.words.push_back(0);  // the dialog class
  t.text(L"Go to line...");
  // The point size, directly followed by the name of the font.
  t.words.push_back(8);
  t.text(L"MS Sans Serif");
  t.item(SS_LEFT, 7, 9, 60, 8, 0xFFFF, 0x0082, L"Enter line number");
  // ES_NUMBER keeps letters from being typed, but the field can still be empty, which the dialog
  // procedure checks.
  t.item(ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, 70, 7, 50, 12, go_to_line_field, 0x0081, L"");
  t.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 129, 6, 50, 14, IDOK, 0x0080, L"OK");
  t.item(BS_PUSHBUTTON | WS_TABSTOP, 129, 24, 50, 14, IDCANCEL, 0x0080, L"Cancel");
  return t.words;
}

// Carries the number into the dialog and back. It lives on the stack of AskLineNumber, which
// outlasts the modal dialog.
struct Go_to_line_state {
  int number = 0;
};

INT_PTR CALLBACK go_to_line_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored it, so messages that come earlier must not use it.
  auto* state = reinterpret_cast<Go_to_line_state*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<Go_to_line_state*>(lParam);
      ::SetDlgItemInt(dialog, go_to_line_field, static_cast<UINT>(state->number), FALSE);
      // The whole number is selected, so that typing replaces it.
      HWND field = ::GetDlgItem(dialog, go_to_line_field);
      ::SendMessageW(field, EM_SETSEL, 0, -1);
      ::SetFocus(field);
      // FALSE tells the dialog manager that the focus has been set here and must not be moved.
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        BOOL read = FALSE;
        // A result of 0 can be a number or a failure; read tells the two apart, for an empty field
        // as for one too large.
        const UINT number = ::GetDlgItemInt(dialog, go_to_line_field, &read, FALSE);
        if (!read) {
          // not a number: the dialog stays, as a data exchange refusing it
          ::MessageBeep(MB_ICONEXCLAMATION);
          ::SetFocus(::GetDlgItem(dialog, go_to_line_field));
          return TRUE;
        }
        // The number is read unsigned, so 3000000000 is cut to 2147483647 here and does not turn
        // negative in the int.
        state->number = static_cast<int>(std::min<UINT>(number, 0x7FFFFFFF));
        ::EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default: break;
  }
  return FALSE;
}
}  // namespace

// Viewer -------------------------------------------------------------------------

Gdi_edit_viewer::Gdi_edit_viewer(Edit_text_window& window) : m_window(window) {
  LOGFONTA font{};
  // A negative height asks for characters 13 pixels high, not counting the font's internal
  // leading.
  font.lfHeight = -13;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  font.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(font.lfFaceName, "Courier New", LF_FACESIZE);
  m_font = ::CreateFontIndirectA(&font);
  // A memory device context that holds the font for the viewer's whole life, so text can be
  // measured outside a paint and without a window.
  m_measure_dc = ::CreateCompatibleDC(nullptr);
  ::SelectObject(m_measure_dc, m_font);
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(m_measure_dc, &metrics);
  // Kept at 1 or more, so that a failed query cannot give rows or tab stops of no size.
  m_char_height = std::max(1, static_cast<int>(metrics.tmHeight));
  m_tab_stop = std::max(1, static_cast<int>(metrics.tmAveCharWidth) * 4);
  m_text_colour = ::GetSysColor(COLOR_WINDOWTEXT);
}

bool Gdi_edit_viewer::set_font(const LOGFONTA& font) {
  HFONT made = ::CreateFontIndirectA(&font);
  // Nothing has been changed up to here, so a refusal leaves the viewer as it was.
  if (!made) return false;  // the text stays in the font it had
  ::SelectObject(m_measure_dc, made);
  // Only now is the old font out of the device context; GDI does not delete a font that is still
  // selected.
  if (m_font) ::DeleteObject(m_font);
  m_font = made;
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(m_measure_dc, &metrics);
  m_char_height = std::max(1, static_cast<int>(metrics.tmHeight));
  m_tab_stop = std::max(1, static_cast<int>(metrics.tmAveCharWidth) * 4);
  // rows and the caret's point are measured again in the new font
  m_window.editor().ensure_line_layout();
  // The line layout comes first, because the caret's point depends on the rows it makes.
  m_window.editor().refresh_caret_position();
  Invalidate(1);
  return true;
}

void Gdi_edit_viewer::set_text_colour(Edit_colour colour) {
  m_text_colour = colour;
  Invalidate(0);
}

void Gdi_edit_viewer::set_back_colour(Edit_colour colour) {
  m_back_colour = colour;
  // Needs a flag of its own, since every colour value, black as 0 included, may be a real choice.
  m_has_back_colour = true;
  Invalidate(0);
}

Gdi_edit_viewer::~Gdi_edit_viewer() {
  m_names.reset();
  // The device context goes before the font that is selected into it.
  if (m_measure_dc) ::DeleteDC(m_measure_dc);
  if (m_font) ::DeleteObject(m_font);
}

// Measures the first n characters of a row. A tab's width depends on where it begins, so callers
// measure from the start of the row up to a position and do not measure a piece from its middle.
int Gdi_edit_viewer::GetTextExtent(const char* text, int n) const {
  if (n <= 0) return 0;
  DWORD size = ::GetTabbedTextExtentA(m_measure_dc, text, n, 1, &m_tab_stop);
  return static_cast<short>(LOWORD(size));
}

// Without a window the view is an empty rectangle, so callers put a lower limit of their own on
// what they work out from it.
Edit_rect Gdi_edit_viewer::GetViewRect() const {
  RECT client{};
  if (m_window.m_hWnd) ::GetClientRect(m_window.m_hWnd, &client);
  return {client.left, client.top, client.right, client.bottom};
}

void Gdi_edit_viewer::DrawCaret(int) {
  // a caret that moved shows at once
  m_caret_shown = true;
  if (m_window.m_hWnd) ::InvalidateRect(m_window.m_hWnd, nullptr, FALSE);
}

void Gdi_edit_viewer::SetHighlightedLine(int line) {
  if (line == m_highlighted_line) return;
  m_highlighted_line = line;
  if (m_window.m_hWnd) ::InvalidateRect(m_window.m_hWnd, nullptr, FALSE);
}

void Gdi_edit_viewer::OnCaretTimer() {
  // A held caret stays shown; otherwise each tick turns it over.
  const bool shown = m_caret_held || !m_caret_shown;
  // Nothing to paint when the state stays the same or there is no window; the state is still kept.
  if (shown == m_caret_shown || !m_window.m_hWnd) {
    m_caret_shown = shown;
    return;
  }
  m_caret_shown = shown;
  // only the caret's place is painted again
  Ascii_editor& editor = m_window.editor();
  int x = 0;
  int y = 0;
  editor.get_caret_point(x, y, nullptr, editor.get_caret().at_row_end());
  x += GetLeftMargin();
  y += GetTopMargin();
  // The caret is a line one pixel wide, and the rectangle leaves a pixel on each side: at x 100 it
  // covers 99 to 101.
  const RECT place{x - 1, y, x + 2, y + m_char_height + 1};
  ::InvalidateRect(m_window.m_hWnd, &place, FALSE);
}

// Keeps the caret from blinking while a key is down. Key down sets it; key up, a left click and
// gaining the focus release it.
void Gdi_edit_viewer::hold_caret(bool held) noexcept {
  m_caret_held = held;
  if (!held) return;
  // A caret in its hidden half appears at once and does not wait for the next tick.
  if (!m_caret_shown && m_window.m_hWnd) ::InvalidateRect(m_window.m_hWnd, nullptr, FALSE);
  m_caret_shown = true;
}

void Gdi_edit_viewer::PublishEditState(int, int, int row, int, int) {
  Ascii_editor& editor = m_window.editor();
  // The editor counts rows and columns from 0, the status from 1.
  m_window.set_status("Ln " + std::to_string(row + 1) + ", Col " + std::to_string(editor.get_caret().column_of() + 1));
}

void Gdi_edit_viewer::EnsureCaretVisible() {
  Ascii_editor& editor = m_window.editor();
  Edit_rect view = GetViewRect();
  // At least one row, so a view of no height still puts the caret's row first.
  int rows = std::max(1, GetPageLines(view));
  int row = editor.get_caret().row();
  const int first_before = m_first_row;
  // Scrolls no further than needed: with 20 rows in view from row 0, a caret on row 25 makes 25 -
  // 20 + 1 = 6 the first row and stands on the last one.
  if (row < m_first_row) m_first_row = row;
  else if (row >= m_first_row + rows) m_first_row = row - rows + 1;
  if (m_first_row != first_before && on_first_row_changed) on_first_row_changed(m_first_row);
  int x = 0;
  int y = 0;
  int keep = m_scroll_x;
  // The offset is set to 0 for the measurement, so that x counts from the start of the row and can
  // be compared with the old offset in keep.
  m_scroll_x = 0;
  editor.get_caret_point(x, y, nullptr, editor.get_caret().at_row_end());
  int width = std::max(1, view.right - view.left - 2 * GetLeftMargin());
  // Sideways the view jumps by more than it must, so that typing does not scroll at each
  // character. With a width of 400 and an offset of 0, a caret at 500 gives 500 - 400 + 100 = 200
  // and stands a quarter of the width from the right edge.
  if (x < keep) m_scroll_x = std::max(0, x - width / 4);
  else if (x >= keep + width) m_scroll_x = x - width + width / 4;
  else m_scroll_x = keep;
  // The text width only grows here, to keep a quarter of a view free beyond the caret.
  if (x + width / 4 > editor.get_text_width()) editor.set_text_width(x + width / 4);
}

void Gdi_edit_viewer::Invalidate(int) {
  if (m_window.m_hWnd) ::InvalidateRect(m_window.m_hWnd, nullptr, FALSE);
}

void Gdi_edit_viewer::NotifyTextChanged() {
  if (m_window.on_changed) m_window.on_changed();
}

void Gdi_edit_viewer::SetMessageText(const char* text) {
  // A handler set on the window takes the message; without one it goes to the main frame, if there
  // is one.
  if (m_window.on_message) m_window.on_message(text ? text : "");
  else if (CFrameWnd* frame = main_frame()) frame->SetMessageText(text ? text : "");
}

namespace {
constexpr int mark_width = 14;
// How long the keys wait for the browse levels of the animator thread.
constexpr std::chrono::milliseconds browse_keys_wait{2000};

// The window's editor when it is a Basic editor of kind 1, else null. The margin with its line
// numbers and marks exists just for that kind.
const CBasicEditor* module_editor(Edit_text_window& window) {
  const auto* basic = dynamic_cast<const CBasicEditor*>(&window.editor());
  return basic && basic->get_editor_kind() == 1 ? basic : nullptr;
}
}  // namespace

int Gdi_edit_viewer::gutter_width() const {
  const CBasicEditor* basic = module_editor(m_window);
  // A width of 0 also makes paint_gutter do nothing.
  if (!basic || m_window.draws_own_margin()) return 0;
  int width = mark_width;
  if (basic->shows_line_numbers()) {
    // At least three digits are measured, so the margin stays the same up to 999 lines: 7 and 850
    // lines both measure "000", 12000 lines measure "00000".
    const std::string widest = std::to_string(std::max(basic->get_text_buffer().line_count(), 1));
    width += GetTextExtent(std::string(std::max<std::size_t>(widest.size(), 3), '0').c_str(),
                           static_cast<int>(std::max<std::size_t>(widest.size(), 3))) + 6;
  }
  return width;
}

// One entry for each buffer line, where anything but 0 marks the line. Lines past the end of the
// vector are unmarked.
void Gdi_edit_viewer::set_line_marks(std::vector<int> marks) {
  m_line_marks = std::move(marks);
  Invalidate(0);
}

// Does not call on_first_row_changed, unlike scroll_rows, so a handler can use it to make one
// viewer follow another without the call coming back.
void Gdi_edit_viewer::scroll_to_row(int row) {
  // The last row may become the first one in view; with no rows at all the result is 0.
  const int first = std::clamp(row, 0, std::max(row_total() - 1, 0));
  if (first == m_first_row) return;
  m_first_row = first;
  Invalidate(0);
}

int Gdi_edit_viewer::row_total() const {
  const Ascii_editor& editor = m_window.editor();
  // Wrapped text counts rows on screen, other text its buffer lines. All first row values are in
  // this unit.
  return editor.wraps_rows() ? editor.get_row_total() : editor.get_text_buffer().line_count();
}

int Gdi_edit_viewer::page_rows() const {
  return std::max(0, GetPageLines(GetViewRect()));
}

void Gdi_edit_viewer::scroll_rows(int delta) {
  // Callers may pass any step; the clamp keeps the result on a real row, and a step that changes
  // nothing neither repaints nor calls the handler.
  const int first = std::clamp(m_first_row + delta, 0, std::max(row_total() - 1, 0));
  if (first == m_first_row) return;
  m_first_row = first;
  // the caret's point is kept relative to the first row
  m_window.editor().refresh_caret_position();
  if (on_first_row_changed) on_first_row_changed(m_first_row);
  Invalidate(0);
}

void Gdi_edit_viewer::scroll_to_x(int x) {
  // Only the lower limit is held here; on_scroll holds the upper one, because it depends on the
  // client width.
  x = std::max(0, x);
  if (x == m_scroll_x) return;
  m_scroll_x = x;
  m_window.editor().refresh_caret_position();
  Invalidate(0);
}

bool Gdi_edit_viewer::RefreshHostFrame() {
  if (!m_window.m_hWnd) return false;
  // The caret's point is brought up to date before the repaint that will use it.
  m_window.editor().refresh_caret_position();
  ::InvalidateRect(m_window.m_hWnd, nullptr, FALSE);
  return true;
}

// Paint calls this after the rows, so text scrolled to the left is covered by the margin and does
// not run through it.
void Gdi_edit_viewer::paint_gutter(HDC dc, int height, int pitch) {
  const CBasicEditor* basic = module_editor(m_window);
  const int width = gutter_width();
  if (!basic || width <= 0) return;
  RECT gutter{0, 0, width, height};
  HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  ::FillRect(dc, &gutter, face);
  ::DeleteObject(face);
  // One row more than fits, for the part of a row at the bottom edge.
  const int rows = height / std::max(1, pitch) + 1;
  const auto top_of = [&](int row) { return GetTopMargin() + (row - m_first_row) * pitch; };
  // line numbers and breakpoints go by buffer lines (on a wrapped line's first
  // row), bookmarks by rows
  const bool numbers = basic->shows_line_numbers();
  // Breakpoints and bookmarks must both come sorted, since they are looked up with a binary
  // search.
  const std::vector<int> breakpoints = basic->breakpoint_lines();
  const std::vector<int> bookmarks = basic->bookmark_rows();
  const int execution = basic->execution_line();
  // Marks follow the row height within limits: a pitch of 16 gives 10, a pitch of 10 gives 6, and
  // the smallest is 4.
  const int size = std::min(mark_width - 4, std::max(4, pitch - 4));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
  ::SetTextAlign(dc, TA_RIGHT | TA_TOP);
  const Ascii_editor& editor = m_window.editor();
  const int total = editor.wraps_rows() ? editor.get_row_total() : editor.get_text_buffer().line_count();
  Ascii_editor_line_iterator it(&editor, true);
  // A first row beyond the text gives null, and the loop below then draws nothing.
  const char* row = m_first_row < total ? it.seek_row(m_first_row) : nullptr;
  for (int r = m_first_row; row && r < m_first_row + rows; ++r) {
    const int y = top_of(r) + (pitch - size) / 2;
    // Only the first row of a wrapped line starts at 0, so the rows that continue it have no
    // number and no breakpoint.
    if (it.row_start() == 0) {
      if (numbers) {
        const std::string number = std::to_string(it.line_index() + 1);
        ::TextOutA(dc, width - 3, top_of(r), number.c_str(), static_cast<int>(number.size()));
      }
      if (std::binary_search(breakpoints.begin(), breakpoints.end(), it.line_index())) {
        HBRUSH red = ::CreateSolidBrush(RGB(200, 0, 0));
        HGDIOBJ old_brush = ::SelectObject(dc, red);
        // Without an outline GDI draws the ellipse a pixel smaller, which the extra pixel in its
        // right and bottom edges makes up for.
        HGDIOBJ old_pen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
        ::Ellipse(dc, 2, y, 3 + size, y + size + 1);
        ::SelectObject(dc, old_pen);
        ::SelectObject(dc, old_brush);
        ::DeleteObject(red);
      }
    }
    if (it.row_start() == 0 && it.line_index() == execution) {
      // the execution line: a yellow arrow over the breakpoint's place
      const int mid = y + size / 2;
      // With a size of 10 the shaft runs from y + 3 to y + 7, and the point lies at x 12, halfway
      // down.
      const POINT arrow[7] = {{2, mid - size / 4},      {2 + size / 2, mid - size / 4}, {2 + size / 2, y},
                              {2 + size, mid},          {2 + size / 2, y + size},       {2 + size / 2, mid + size / 4},
                              {2, mid + size / 4}};
      HBRUSH yellow = ::CreateSolidBrush(RGB(255, 220, 0));
      HPEN edge = ::CreatePen(PS_SOLID, 1, RGB(120, 100, 0));
      HGDIOBJ old_brush = ::SelectObject(dc, yellow);
      HGDIOBJ old_pen = ::SelectObject(dc, edge);
      ::Polygon(dc, arrow, 7);
      ::SelectObject(dc, old_pen);
      ::SelectObject(dc, old_brush);
      ::DeleteObject(edge);
      ::DeleteObject(yellow);
    }
    // Compared with the row and not the line, so a bookmark can stand on any row of a wrapped
    // line. It is drawn last and covers a breakpoint or arrow at the same place.
    if (std::binary_search(bookmarks.begin(), bookmarks.end(), r)) {
      HBRUSH blue = ::CreateSolidBrush(RGB(0, 96, 200));
      RECT mark{2, y, 2 + size, y + size};
      ::FillRect(dc, &mark, blue);
      ::DeleteObject(blue);
    }
    row = it.next();
  }
  ::SetTextAlign(dc, TA_LEFT | TA_TOP);
}

bool Gdi_edit_viewer::OpenFindBox(CISearchController* controller, const char* text) {
  return CISearchEdit::instance().open_for(controller, text, true);
}

// Runs the dialog and gives the number typed, or -1 when it is cancelled or cannot be made.
int Gdi_edit_viewer::AskLineNumber(int initial) {
  // The template has to stay in memory while the dialog runs, which the modal call ensures.
  const std::vector<WORD> words = go_to_line_template();
  // The top-level window is the owner, so all of it is disabled while the dialog is open.
  HWND owner = m_window.m_hWnd ? ::GetAncestor(m_window.m_hWnd, GA_ROOT) : nullptr;
  Go_to_line_state state{initial};
  const INT_PTR chosen = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr),
                                                   reinterpret_cast<const DLGTEMPLATE*>(words.data()), owner,
                                                   go_to_line_proc, reinterpret_cast<LPARAM>(&state));
  // The focus goes back to the text after OK and Cancel alike.
  if (m_window.m_hWnd) ::SetFocus(m_window.m_hWnd);
  return chosen == IDOK ? state.number : -1;
}

// Draws everything into a bitmap and copies it to the target in one step, so half-drawn rows never
// show. Rows come first, then the margin, then the caret, each over the one before.
void Gdi_edit_viewer::Paint(HDC target, const RECT& area) {
  int width = area.right - area.left;
  int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  HDC dc = ::CreateCompatibleDC(target);
  HBITMAP bitmap = ::CreateCompatibleBitmap(target, width, height);
  HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
  HGDIOBJ old_font = ::SelectObject(dc, m_font);
  COLORREF background = m_has_back_colour ? m_back_colour : ::GetSysColor(COLOR_WINDOW);
  HBRUSH brush = ::CreateSolidBrush(background);
  RECT all{0, 0, width, height};
  ::FillRect(dc, &all, brush);
  ::DeleteObject(brush);
  ::SetBkMode(dc, TRANSPARENT);

  Ascii_editor& editor = m_window.editor();
  const Edit_caret& caret = editor.get_caret();
  // The caret may lie before or after the anchor, so the two are put in order. Without a selection
  // both ends are -1.
  int selection_from = caret.has_selection() ? std::min(caret.offset(), caret.anchor()) : -1;
  int selection_to = caret.has_selection() ? std::max(caret.offset(), caret.anchor()) : -1;
  int pitch = editor.get_row_height();
  Ascii_editor_line_iterator it(&editor, true);
  int position = 0;
  const char* row_end = nullptr;
  const int total_rows = it.rows_mode() ? editor.get_row_total() : editor.get_text_buffer().line_count();
  const char* row = m_first_row < total_rows ? it.seek_row(m_first_row, &row_end) : nullptr;
  // The buffer offset of the row's first character, which turns the selection's offsets into
  // places within the row.
  if (row) position = editor.get_text_buffer().line_start(it.line()) + it.row_start();
  int depth = 0;
  // One row more than fits, for a row cut off by the bottom edge.
  int rows = height / std::max(1, pitch) + 1;
  const auto* basic = dynamic_cast<const CBasicEditor*>(&editor);
  const bool symbol_lines = basic && basic->show_symbol_lines();
  // -1 matches no line, so other editors show no execution line.
  const int execution = basic && basic->get_editor_kind() == 1 ? basic->execution_line() : -1;
  for (int r = 0; row && r < rows; ++r) {
    int y = GetTopMargin() + r * pitch;
    // Where the row's first character goes; a horizontal scroll moves it left, possibly outside
    // the bitmap.
    int x0 = GetLeftMargin() - m_scroll_x;
    int length = it.row_length(false);
    // the line a stopped run stands on
    if (it.row_start() == 0 && it.line_index() == execution) {
      RECT band{0, y, width, y + pitch};
      HBRUSH mark = ::CreateSolidBrush(RGB(255, 242, 140));
      ::FillRect(dc, &band, mark);
      ::DeleteObject(mark);
    }
    // the line a go-to asked to show
    if (it.row_start() == 0 && it.line_index() == m_highlighted_line) {
      RECT band{0, y, width, y + pitch};
      HBRUSH mark = ::CreateSolidBrush(edit_colour_highlighted_line);
      ::FillRect(dc, &band, mark);
      ::DeleteObject(mark);
    }
    // a differing line
    if (const auto line = static_cast<std::size_t>(it.line_index()); line < m_line_marks.size() && m_line_marks[line]) {
      // The three bands cover the same area, so the last one drawn shows when a line has more than
      // one. This one also fills the rows that continue a wrapped line, which the other two leave
      // out.
      RECT band{0, y, width, y + pitch};
      HBRUSH mark = ::CreateSolidBrush(RGB(255, 228, 196));
      ::FillRect(dc, &band, mark);
      ::DeleteObject(mark);
    }
    for (const Colour_run& run : colour_runs(row, length, m_text_colour, depth, m_colouring)) {
      // Up to three parts: before, inside and after the selection.
      int run_end = run.start + run.length;
      // Take a row at offset 100, a run from 4 to 10 and a selection from 106 to 120. The cuts are
      // 4, 6, 10 and 10: characters 4 to 6 are plain, 6 to 10 selected, and the last part is
      // empty.
      int cuts[4] = {run.start, run_end, run_end, run_end};
      if (selection_from >= 0) {
        cuts[1] = std::clamp(selection_from - position, run.start, run_end);
        // The lower limit is the cut before it, so the parts stay in order when the selection ends
        // ahead of this run.
        cuts[2] = std::clamp(selection_to - position, cuts[1], run_end);
      }
      for (int part = 0; part < 3; ++part) {
        int from = cuts[part];
        int to = cuts[part + 1];
        if (to <= from) continue;
        // Measured from the start of the row and not added up from part to part, so tabs fall
        // where TabbedTextOut puts them.
        int x = x0 + GetTextExtent(row, from);
        if (part == 1) {
          ::SetBkMode(dc, OPAQUE);
          ::SetBkColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
          ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
          ::SetBkMode(dc, TRANSPARENT);
          ::SetTextColor(dc, colour(run.colour));
        }
        ::TabbedTextOutA(dc, x, y, row + from, to - from, 1, &m_tab_stop, x0);
        // Drawn a second time one pixel to the right, which makes the parenthesis look bold
        // without a second font. The tab origin moves along with it.
        if (part != 1 && run.parenthesis) ::TabbedTextOutA(dc, x + 1, y, row + from, to - from, 1, &m_tab_stop, x0 + 1);
      }
    }
    // A selected line end shows as one blank cell.
    if (selection_from >= 0 && (it.line_flags() & SEditTextPart::line_end_flag) && !row_end &&
        position + length >= selection_from && position + length < selection_to) {
      // A quarter of the tab stop is the width of one average character.
      RECT cell{x0 + GetTextExtent(row, length), y, x0 + GetTextExtent(row, length) + m_tab_stop / 4, y + pitch};
      HBRUSH highlight = ::CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHT));
      ::FillRect(dc, &cell, highlight);
      ::DeleteObject(highlight);
    }
    // a separator above each procedure header
    if (symbol_lines && it.row_start() == 0 && row_has_symbol_line(row, length)) {
      // A stock pen, so there is nothing to delete after it is taken out again.
      HGDIOBJ old_pen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
      ::MoveToEx(dc, -m_scroll_x, y, nullptr);
      ::LineTo(dc, width + 2000 - m_scroll_x, y);
      ::SelectObject(dc, old_pen);
    }
    // Counts the line end as well, unlike the length used for drawing. Otherwise position would
    // fall behind the buffer and the selection would shift from row to row.
    position += it.row_length(true);
    row = it.next(&row_end);
  }
  paint_gutter(dc, height, pitch);
  // The caret, while it is in its shown half of the blink.
  if ((::GetFocus() == m_window.m_hWnd || !m_window.m_hWnd) && m_caret_shown) {
    // Reached with the focus here, or with no window at all, where there is no focus to ask about.
    int x = 0;
    int y = 0;
    editor.get_caret_point(x, y, nullptr, caret.at_row_end());
    x += GetLeftMargin();
    y += GetTopMargin();
    HPEN pen = ::CreatePen(PS_SOLID, 1, m_text_colour);
    HGDIOBJ old_pen = ::SelectObject(dc, pen);
    ::MoveToEx(dc, x, y, nullptr);
    ::LineTo(dc, x, y + m_char_height);
    ::SelectObject(dc, old_pen);
    ::DeleteObject(pen);
  }
  ::BitBlt(target, area.left, area.top, width, height, dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, old_font);
  ::SelectObject(dc, old_bitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

// Window -------------------------------------------------------------------------

Edit_text_window::Edit_text_window(std::unique_ptr<Ascii_editor> editor)
    : m_editor(editor ? std::move(editor) : std::make_unique<Ascii_editor>()) {
  (void)g_edit_text_class;
  install_win32_text_clipboard();
  // The viewer reads the editor through this window, so it is made after the editor and then made
  // known to it.
  m_viewer = std::make_unique<Gdi_edit_viewer>(*this);
  m_editor->set_viewer(m_viewer.get());
}

Edit_text_window::~Edit_text_window() {
  hide_data_tip();
  // The window goes while the editor and the viewer still exist, because the messages of its
  // destruction may reach them.
  if (m_hWnd) DestroyWindow();
  // The viewer is destroyed with the members, so the editor must not keep a pointer to it.
  m_editor->set_viewer(nullptr);
}

BOOL Edit_text_window::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, LPCSTR title) {
  // Remembered for update_scroll_bars, which does nothing for a window made without scroll bars.
  m_scroll_bars = (style & (WS_VSCROLL | WS_HSCROLL)) != 0;
  return CWnd::CreateEx(WS_EX_CLIENTEDGE, edit_text_window_class, title, style, rect, parent, id);
}

void Edit_text_window::load_text(const std::string& text) {
  Ascii_editor::Content content;
  content.text = vq_string(text.data(), static_cast<int>(text.size()));
  // The command and the workspace name are taken from the editor as it stands, so the load
  // replaces the text and leaves these two alone.
  content.command = m_editor->get_user_input_command();
  content.workspace_name = m_editor->get_workspace_name();
  content.force_reload = true;
  content.reset_view = true;
  m_editor->set_content(content);
}

// Shows the levels on this thread and returns once they have closed; the popup handles the
// thread's messages meanwhile.
void Gdi_edit_viewer::ShowBrowseList(Browse_list& browse, int x, int y) {
  if (!m_window.m_hWnd || browse.depth() == 0) return;
  POINT at{x + GetLeftMargin(), y + GetTopMargin()};
  ::ClientToScreen(m_window.m_hWnd, &at);
  {
    // The messages run by the popup may destroy this window, and this viewer with it. A copy of
    // the handle is the one thing that can be tested afterwards, before any member is touched.
    const HWND self = m_window.m_hWnd;
    // While this is set, focus_stays_with_editor answers yes for any window that takes the focus.
    m_window.m_browsing = true;
    Browse_info_popup popup;
    popup.run(browse, at, ::GetAncestor(self, GA_ROOT));
    if (!::IsWindow(self)) return;
    m_window.m_browsing = false;
  }
  ::SetFocus(m_window.m_hWnd);
}

// Hands the list to the animator thread and returns without waiting for it to close. False means
// that the list is not shown and the editor's focus state is as before.
bool Gdi_edit_viewer::PostBrowseList(std::shared_ptr<Browse_list> list, const std::shared_ptr<Animation_job>& job,
                                     int x, int y, std::function<void()> closed) {
  if (!m_window.m_hWnd || !list || list->depth() == 0 || !job || !browse_lists_on_animator()) return false;
  auto message = std::make_unique<Asr_browse_levels_message>(job);
  message->list = std::move(list);
  message->at = POINT{x + GetLeftMargin(), y + GetTopMargin()};
  ::ClientToScreen(m_window.m_hWnd, &message->at);
  message->text = m_window.m_hWnd;
  // the focus the levels take stays the editor's until they close
  Edit_text_window* window = &m_window;
  message->on_closed = [window, closed = std::move(closed)] {
    window->m_browsing = false;
    if (closed) closed();
  };
  // what is typed after this key is the levels': it waits in the queue until
  // they have the focus (a busy animator comes to them late)
  auto keys = std::make_shared<Browse_keys_handoff>();
  // Shared with the message, so it stays valid for whichever side finishes last.
  message->keys = keys;
  // Set ahead of the post, because the other thread may take the focus at once; a failed post
  // undoes it.
  m_window.m_browsing = true;
  // The wait has a limit of 2000 milliseconds, and its result is not used: the list counts as
  // posted even when the time runs out.
  if (post_browse_levels(std::move(message))) {
    (void)keys->wait(browse_keys_wait);
    return true;
  }
  m_window.m_browsing = false;
  return false;
}

bool Gdi_edit_viewer::GetHostEvaluationContext(Host_evaluation_context& context) {
  return m_window.host_evaluation_context(context);
}

void Gdi_edit_viewer::EndHostEvaluation() { m_window.end_host_evaluation(); }

bool Gdi_edit_viewer::RunTokenList(Token_combo_box_presenter& presenter, Combo_popup_definition& definition, int x,
                                   int y) {
  if (!m_window.m_hWnd) return false;
  POINT at{x + GetLeftMargin(), y + GetTopMargin()};
  ::ClientToScreen(m_window.m_hWnd, &at);
  const RECT anchor{at.x, at.y, at.x + 5, at.y + 5};
  return m_window.run_token_list(presenter, definition, anchor);
}

// Shows the names through the animator thread if the editor has an open job for them, and in a
// window of this thread otherwise. m_names_on_animator records which of the two is in use, and
// closing, focusing and names_list all go by it.
void Gdi_edit_viewer::ShowNameList(const std::vector<std::string>& names, int x, int y) {
  if (!m_window.m_hWnd || names.empty()) return;
  auto* basic = dynamic_cast<CBasicEditor*>(&m_window.editor());
  if (basic && basic->names_job() && !basic->names_job()->is_closed() && browse_lists_on_animator()) {
    // the job's thread shows them; its answer is an update of the job, dropped once the editor ends it
    auto message = std::make_unique<Asr_browse_names_message>(basic->names_job());
    message->names = names;
    message->at = POINT{x + GetLeftMargin(), y + GetTopMargin()};
    ::ClientToScreen(m_window.m_hWnd, &message->at);
    message->text = m_window.m_hWnd;
    // The answer comes back with this number, so the editor can tell which list it belongs to.
    message->serial = basic->names_serial();
    message->on_result = [basic](std::uint32_t serial, int row) { basic->names_result(serial, row); };
    if (post_browse_names(std::move(message))) {
      // Just one of the two lists may show, so this thread's own is hidden once the other has been
      // posted.
      if (m_names) m_names->hide();
      m_names_on_animator = true;
      return;
    }
  }
  // The reverse change: the animator's list is closed before the names appear here.
  if (m_names_on_animator) {
    m_names_on_animator = false;
    post_browse_close();
  }
  if (!m_names) {
    // the list goes away inside these calls: nothing of it is touched after them
    m_names = std::make_unique<Browse_names_window>(
        [this, basic](std::size_t row) {
          if (basic) basic->choose_name(row);
          else CloseNameList();
        },
        [this, basic] {
          if (basic) basic->close_names();
          else CloseNameList();
        });
  }
  POINT at{x + GetLeftMargin(), y + GetTopMargin()};
  ::ClientToScreen(m_window.m_hWnd, &at);
  m_names->show(names, at, ::GetAncestor(m_window.m_hWnd, GA_ROOT), m_window.m_hWnd);
}

void Gdi_edit_viewer::CloseNameList() {
  if (m_names_on_animator) {
    // Cleared before the close is reported, so a second call finds no list and does not report
    // again.
    m_names_on_animator = false;
    post_browse_close();
    m_window.names_list_closed();
    return;
  }
  // A list that is not shown has nothing to report, so closing twice has no effect.
  if (!m_names || !m_names->shown()) return;
  m_names->hide();
  m_window.names_list_closed();
}

void Gdi_edit_viewer::FocusNameList() {
  if (m_names_on_animator) post_browse_show();
  else if (m_names) m_names->focus();
}

HWND Gdi_edit_viewer::names_list() const noexcept {
  // The handle may belong to a window of another thread, so it serves for comparing and not for
  // calling into the list.
  if (m_names_on_animator) return animator_names_list();
  return m_names && m_names->shown() ? m_names->window().m_hWnd : nullptr;
}

bool Edit_text_window::focus_stays_with_editor(HWND next) const {
  // A null next means that the focus leaves this thread's windows, which does not count as
  // staying.
  if (!next || !m_hWnd) return false;
  if (m_browsing || ::IsChild(m_hWnd, next)) return true;
  const HWND names = m_viewer->names_list();
  // The list's grid is a child of its window, and it is the grid that takes the keys.
  return names && (next == names || ::IsChild(names, next));
}

void Edit_text_window::set_status(std::string text) {
  // Kept even when nobody shows it, since WM_SETFOCUS publishes it again on return to this editor.
  m_status = std::move(text);
  if (on_status) on_status(m_status);
  // the position pane follows the editor that has the focus
  else if (CFrameWnd* frame = main_frame(); frame && m_hWnd && ::GetFocus() == m_hWnd)
    if (auto* bar = dynamic_cast<CStatusBar*>(frame->GetMessageBar())) bar->SetPaneText(1, m_status.c_str());
}

int Edit_text_window::key_mask(LPARAM flags) {
  int mask = 0;
  if (::GetKeyState(VK_CONTROL) < 0) mask |= caret_mask::ctrl;
  if (::GetKeyState(VK_SHIFT) < 0) mask |= caret_mask::extend;
  // Bit 29 of a key message's lParam is set while Alt is down.
  if (flags & (1 << 29)) mask |= caret_mask::alt;
  return mask;
}

void Edit_text_window::update_scroll_bars() {
  // Setting a bar can send WM_SIZE and lead back here before the first call is done.
  if (!m_scroll_bars || !m_hWnd || m_updating_bars) return;
  // showing or hiding a bar sizes the window again, which comes back here
  m_updating_bars = true;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const text_scroll::Bar vertical = text_scroll::vertical_bar(m_viewer->GetFirstVisibleLine(), m_viewer->page_rows(),
                                                              m_viewer->row_total(), true);
  // a bar is set only when what it shows changed (this runs after every paint)
  const auto set_bar = [this](int bar, int end, int page, int position, int (&shown)[3]) {
    if (shown[0] == end && shown[1] == page && shown[2] == position) return;
    shown[0] = end;
    // The values last set are kept for each bar, and an equal set returns early; otherwise a bar
    // set after a paint could cause the next paint without end.
    shown[1] = page;
    shown[2] = position;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = end;
    info.nPage = static_cast<UINT>(page);
    info.nPos = position;
    ::SetScrollInfo(m_hWnd, bar, &info, TRUE);
  };
  // A range and a page of 0 make Windows take the bar away.
  set_bar(SB_VERT, vertical.hidden() ? 0 : text_scroll::vertical_range, vertical.hidden() ? 0 : vertical.page,
          vertical.position, m_vertical_shown);
  const bool horizontal_shown = text_scroll::shows_horizontal_bar(
      tracks_caret(), m_editor->get_text_buffer().line_count(), client.bottom - client.top, m_editor->get_row_height());
  const text_scroll::Horizontal_bar horizontal =
      text_scroll::horizontal_bar(m_editor->get_text_width(), client.right - client.left, m_viewer->GetScrollOffsetX(),
                                  horizontal_shown);
  set_bar(SB_HORZ, horizontal.hidden() ? 0 : horizontal.range, horizontal.hidden() ? 0 : horizontal.page,
          horizontal.position, m_horizontal_shown);
  m_updating_bars = false;
}

void Edit_text_window::on_scroll(int bar, int code, int count) {
  if (bar == SB_VERT) {
    const int page = std::max(1, m_viewer->page_rows());
    const int first = m_viewer->GetFirstVisibleLine();
    switch (code) {
      // An ordinary line message carries a count of 0, which is raised to one row.
      case SB_LINEUP: m_viewer->scroll_rows(-std::max(count, 1)); break;
      case SB_LINEDOWN: m_viewer->scroll_rows(std::max(count, 1)); break;
      case SB_PAGEUP: m_viewer->scroll_rows(-page); break;
      case SB_PAGEDOWN: m_viewer->scroll_rows(page); break;
      case SB_TOP: m_viewer->scroll_rows(-first); break;
      // With 100 rows, 20 to a page and row 30 first, the step is 50 and row 80 comes first, so
      // the last page is full. Text shorter than a page gives a negative step, which scroll_rows
      // stops at row 0.
      case SB_BOTTOM: m_viewer->scroll_rows(m_viewer->row_total() - page - first); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION:  // the range is a percentage: the position fits the message
        m_viewer->scroll_rows(text_scroll::thumb_delta(count, first, page, m_viewer->row_total()));
        break;
      default: return;
    }
  } else {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int width = std::max(1, static_cast<int>(client.right - client.left));
    const int x = m_viewer->GetScrollOffsetX();
    // The furthest offset, a fixed reach beyond the text's width; never negative, even when the
    // view is wider than both.
    const int last = std::max(0, m_editor->get_text_width() + text_scroll::horizontal_reach - width);
    switch (code) {
      case SB_LINELEFT: m_viewer->scroll_to_x(x - text_scroll::horizontal_line_step(width)); break;
      case SB_LINERIGHT: m_viewer->scroll_to_x(std::min(last, x + text_scroll::horizontal_line_step(width))); break;
      // Steps to the left need no limit here, since scroll_to_x stops at 0; steps to the right are
      // held to last.
      case SB_PAGELEFT: m_viewer->scroll_to_x(x - width); break;
      case SB_PAGERIGHT: m_viewer->scroll_to_x(std::min(last, x + width)); break;
      case SB_LEFT: m_viewer->scroll_to_x(0); break;
      case SB_RIGHT: m_viewer->scroll_to_x(last); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        // The message has only 16 bits for the position, so the full value is read from the bar
        // itself.
        info.fMask = SIF_TRACKPOS;
        ::GetScrollInfo(m_hWnd, SB_HORZ, &info);
        m_viewer->scroll_to_x(std::min(last, static_cast<int>(info.nTrackPos)));
        break;
      }
      default: return;
    }
  }
  update_scroll_bars();
}

void Edit_text_window::show_context_menu(int x, int y) {
  HMENU menu = ::CreatePopupMenu();
  // The host's entries come first in the menu, and its commands are tried first when one is
  // chosen.
  add_host_menu_entries(menu);
  UINT flags = MF_STRING | (m_viewer->IsWordWrap() ? MF_CHECKED : MF_UNCHECKED);
  ::AppendMenuA(menu, flags, Ascii_editor::wrap_lines_command, "&Wrap lines");
  if (const auto* basic = dynamic_cast<const CBasicEditor*>(m_editor.get()); basic && basic->get_editor_kind() == 1) {
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(menu, MF_STRING | (basic->show_symbol_lines() ? MF_CHECKED : 0), CBasicEditor::show_symbol_lines_command,
                  "Show symbol &lines");
    ::AppendMenuA(menu, MF_STRING | (basic->shows_line_numbers() ? MF_CHECKED : 0),
                  CBasicEditor::show_line_numbers_command, "Show line &numbers");
    ::AppendMenuA(menu, MF_STRING | (g_bShowSymbolLinesGlobal ? MF_CHECKED : 0), CBasicEditor::global_symbol_lines_command,
                  "&Global show symbol lines");
  }
  // A menu asked for with the keyboard comes with -1, -1 and has no mouse position, so it opens at
  // the caret.
  if (x == -1 && y == -1) {
    POINT at{m_editor->get_caret().x() + m_viewer->GetLeftMargin(), m_editor->get_caret().y() + m_viewer->GetTopMargin()};
    ::ClientToScreen(m_hWnd, &at);
    x = at.x;
    y = at.y;
  }
  // TPM_RETURNCMD gives the chosen command back here and sends no WM_COMMAND; 0 means that nothing
  // was chosen.
  auto command = static_cast<int>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, m_hWnd, nullptr));
  ::DestroyMenu(menu);
  // The editor gets the command only when the host did not take it.
  if (command && !run_host_menu_command(command)) m_editor->on_command(command);
}

void Edit_text_window::show_data_tip(int x, int y) {
  // One tip at a time; the old one goes even when the new place has no text.
  hide_data_tip();
  if (!m_hWnd) return;
  const vq_string tip = m_editor->get_tooltip_text(x, y);
  const std::string text(tip.c_str());
  if (text.empty()) return;
  const std::wstring wide = viz_os::wide_text(text);
  // One row and two pixels below the mouse, so the tip does not hide the word it explains.
  POINT at{x, y + m_editor->get_row_height() + 2};
  ::ClientToScreen(m_hWnd, &at);
  HDC dc = ::GetDC(m_hWnd);
  // Measured in the font the tip will use, or its text would not fit the window.
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  // DT_CALCRECT writes the text's real size over this rectangle, and a single line may grow past
  // the 600.
  RECT extent{0, 0, 600, 0};
  ::DrawTextW(dc, wide.c_str(), -1, &extent, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  m_tip = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"STATIC", wide.c_str(),
                            WS_POPUP | WS_BORDER | SS_NOPREFIX, at.x, at.y, extent.right + 8, extent.bottom + 4,
                            m_hWnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!m_tip) return;
  ::SendMessageW(m_tip, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  // In client pixels, the unit WM_MOUSEMOVE compares it in: the tip stays while the mouse is
  // within 4 pixels of this point.
  m_tip_at = POINT{x, y};
  ::ShowWindow(m_tip, SW_SHOWNOACTIVATE);
}

void Edit_text_window::hide_data_tip() {
  if (!m_tip) return;
  // The member is cleared before the window is destroyed, so a message that comes back here
  // meanwhile finds no tip to destroy again.
  HWND tip = m_tip;
  m_tip = nullptr;
  ::DestroyWindow(tip);
}

// Works in two passes: the first switch sees to the tip, the hover tracking and the held caret,
// the second carries the message out. A case that returns in the first pass never reaches the
// second.
LRESULT Edit_text_window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Signed, because a drag with the mouse captured can go left of the window or above it: -5
  // arrives as 65531 and has to become -5 again. The values mean a position only in mouse messages
  // and WM_CONTEXTMENU.
  auto x = static_cast<short>(LOWORD(lParam));
  auto y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_KILLFOCUS:
      hide_data_tip();
      break;
    case WM_MOUSEMOVE:
      // the tip goes once the mouse moves off where it rested
      if (m_tip && (std::abs(x - m_tip_at.x) > 4 || std::abs(y - m_tip_at.y) > 4)) hide_data_tip();
      // Windows reports a hover or a leave once per request, so tracking is asked for again after
      // either.
      if (!m_tracking_mouse) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = m_hWnd;
        track.dwHoverTime = HOVER_DEFAULT;
        m_tracking_mouse = ::TrackMouseEvent(&track) != FALSE;
      }
      break;
    case WM_MOUSEHOVER:
      m_tracking_mouse = false;  // the next move asks again
      show_data_tip(x, y);
      return 0;
    case WM_MOUSELEAVE:
      m_tracking_mouse = false;
      hide_data_tip();
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      m_viewer->hold_caret(false);
      break;
    default:
      break;
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(m_hWnd, &paint);
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      // The whole client area is painted each time; BeginPaint limits what is copied to the part
      // that was invalid.
      m_viewer->Paint(dc, client);
      ::EndPaint(m_hWnd, &paint);
      update_scroll_bars();
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      on_scroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      m_viewer->scroll_rows(text_scroll::wheel_rows(GET_WHEEL_DELTA_WPARAM(wParam)));
      update_scroll_bars();
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: {
      // a text that does not want Tab leaves it to the dialog
      const auto* asked = reinterpret_cast<const MSG*>(lParam);
      // The lParam is null when the dialog asks in general and not about one key, so it is tested
      // before use.
      if (!m_editor->wants_tab() && asked && asked->message == WM_KEYDOWN && asked->wParam == VK_TAB)
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      m_viewer->hold_caret(true);
      // The low word of lParam is the repeat count. A key that the editor does not take goes on to
      // the base class, so system keys keep working.
      if (m_editor->on_key_down(static_cast<int>(wParam), std::max(1, static_cast<int>(LOWORD(lParam))), key_mask(lParam)))
        return 0;
      break;
    case WM_CHAR: {
      int mask = key_mask(lParam);
      m_editor->on_char(static_cast<unsigned char>(wParam), mask);
      return 0;
    }
    case WM_LBUTTONDOWN:
      m_viewer->hold_caret(false);
      ::SetFocus(m_hWnd);
      ::SetCapture(m_hWnd);
      // The mouse is captured before the editor starts its selection, so a drag goes on outside
      // the window.
      m_editor->on_lbutton_down(static_cast<int>(wParam), x, y);
      return 0;
    case WM_LBUTTONUP:
      // The capture may have passed to another window meanwhile, and that one keeps it.
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      m_editor->on_lbutton_up(static_cast<int>(wParam), x, y);
      return 0;
    case WM_LBUTTONDBLCLK: m_editor->on_lbutton_dblclk(static_cast<int>(wParam), x, y); return 0;
    // The editor is told only about the left button, the one that can drag a selection.
    case WM_MOUSEMOVE: m_editor->on_mouse_move(static_cast<int>(wParam & MK_LBUTTON), x, y); return 0;
    case WM_SETFOCUS:
      m_viewer->hold_caret(false);
      m_viewer->DrawCaret(1);
      // The position pane follows the editor with the focus, so this one's text is put back into
      // it.
      if (!m_status.empty()) set_status(m_status);
      return 0;
    case WM_KILLFOCUS:
      // the names list taking the keys leaves it open
      {
        // wParam is the window that takes the focus. When there is none, or no list is shown, the
        // editor always hears of the loss.
        HWND next = reinterpret_cast<HWND>(wParam), names = m_viewer->names_list();
        if (!next || !names || (next != names && !::IsChild(names, next))) m_editor->on_kill_focus();
      }
      return 0;
    case WM_SIZE:
      // A new width can change where lines wrap, so the layout comes before the caret's point,
      // which is worked out from it.
      m_editor->ensure_line_layout();
      m_editor->refresh_caret_position();
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return 0;
    case WM_CONTEXTMENU: show_context_menu(x, y); return 0;
    case WM_COMMAND:
      // What the editor does not know goes on to the base class.
      if (m_editor->on_command(LOWORD(wParam))) return 0;
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

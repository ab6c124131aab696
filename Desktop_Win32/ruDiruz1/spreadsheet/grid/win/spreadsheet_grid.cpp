/*
 * Shows a spreadsheet model in a child window and turns keys, mouse, scrolling and cell edits into
 * changes of that model. Input is offered to the model's callbacks first; what they leave moves
 * the focus, selects or starts an edit, with m_edit_state telling which kind of edit runs. Text
 * edits share one editor window in the process, which take_editor lends to one grid at a time.
 * Values go through CommitUserInput, and a refused one is put back. Cell repaints are gathered
 * into one range and handled by a posted message. Cells count from 1, while cursor and attribute
 * calls count from 0.
 */
#include "spreadsheet/grid/win/spreadsheet_grid.h"

#include "spreadsheet/grid/data_grid_sheet.h"
#include "spreadsheet/grid/list_placement.h"

#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "common/controls/picture_image.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/presentation/sheet_handles.h"
#include "platform/vqprp/win/vq_app.h"
#include "platform/vudure/win/menu_manager.h"
#include "spreadsheet/grid/win/sheet_list_box.h"

using kernel::iSpreadsheet;
using kernel::iSpreadsheet_attr_data;
using kernel::Sheet_area;
using sheet_grid::Spreadsheet_win_interface;

namespace {

// CS_DBLCLKS is what makes Windows send double clicks, without which HandleLButtonDblClk would not
// run. The two redraw styles repaint the whole window when its size changes.
const bool g_sheet_view_class = [] {
  WNDCLASSA wc{};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(15));
  wc.lpszClassName = sheet_view_class;
  return AfxRegisterClass(wc) != FALSE;
}();

// The top byte is cut off because GDI reads it as a mark for palette colours and not as part of
// the red, green and blue value.
COLORREF colour_of(std::uint32_t bgr) { return static_cast<COLORREF>(bgr & 0xFFFFFF); }

// A highlighted cell's colour: each channel below 129 gains 20, else loses 20.
COLORREF tinted(COLORREF c) {
  // No clamping is needed: 128 becomes 148 and 129 becomes 109, so a channel cannot leave 0 to
  // 255. White turns into 235 in each channel.
  auto t = [](int v) { return v < 129 ? v + 20 : v - 20; };
  return RGB(t(GetRValue(c)), t(GetGValue(c)), t(GetBValue(c)));
}

// Each channel stops at 255, so 160 raised by 60 gives 220 and 200 raised by 80 gives 255.
COLORREF lighter(COLORREF c, int by) {
  auto l = [by](int v) { return std::min(v + by, 255); };
  return RGB(l(GetRValue(c)), l(GetGValue(c)), l(GetBValue(c)));
}

// An opaque text output without text fills the rectangle in the background colour, which needs no
// brush. The device context keeps that background colour afterwards.
void fill(HDC dc, const RECT& r, COLORREF c) {
  ::SetBkColor(dc, c);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// LineTo leaves out the end point, so a line from 0 to 10 covers 0 to 9. Callers that draw a
// closed shape start each line where the last one ended. The dashed and dotted styles need a width
// of 1.
void line(HDC dc, int x1, int y1, int x2, int y2, COLORREF c, int style = PS_SOLID, int width = 1) {
  HPEN pen = ::CreatePen(style, width, c);
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

// The caller owns the font and must select it out of the device context before deleting it. A face
// name longer than 31 characters is cut to fit the structure.
HFONT font_of(const iSpreadsheet_attr_data& a) {
  LOGFONTA lf{};
  lf.lfHeight = a.GetFontHeight();
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, a.GetFontName().c_str(), LF_FACESIZE);
  return ::CreateFontIndirectA(&lf);
}

// Used for the default alignment in paint_text_cell: a value with one of these type codes goes to
// the right when the cell names no alignment of its own.
bool is_numeric(const variant& v) {
  switch (v.GetTypeCode()) {
    case 3:
    case 6:
    case 7:
    case 14:
    case 22:
      return true;
    default:
      return false;
  }
}

// The buffer has one place more than the text for the closing null, and is then cut to the count
// really copied, since the length Windows reports first may be too large.
std::string window_text(HWND w) {
  std::string text(static_cast<std::size_t>(::GetWindowTextLengthA(w)) + 1, '\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextA(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The editor's face for the window side: its cell and owner.
struct Editor_face final : sheet_grid::iSheet_cell_editor {
  CSpreadsheetGrid* grid = nullptr;
  int x = 0, y = 0;
  // While this is false CommitTextEdit leaves the writing of the cell to others, but still runs
  // CommitUserInput with the value. BeginTextEdit sets it back to true for each new edit.
  bool store = true;
  int column() const override { return x; }
  int row() const override { return y; }
  void set_store_flag(bool flag) override { store = flag; }
  sheet_grid::iSheet_grid_window* owner() const override { return grid; }
};

// One face serves the whole process, as there is one text editor. BeginTextEdit fills it in, and
// the destructor of the grid it names clears it.
Editor_face g_editor_face;
// The one text editor window of the process, its window procedure before
// the grids', and the grid that holds it now (null while it is parked).
HWND g_editor = nullptr;
WNDPROC g_editor_base = nullptr;
CSpreadsheetGrid* g_editor_grid = nullptr;
// When set, it makes the text editor in place of the system edit control, and take_editor then
// reuses the window across parents and styles.
CSpreadsheetGrid::Cell_editor_factory g_cell_editor_factory = nullptr;
// Without this factory a date cell has no calendar to open and OpenDateEditor returns without
// doing anything.
CSpreadsheetGrid::Date_editor_factory g_date_editor_factory = nullptr;

// The keys that carry an edit on only without Shift, Ctrl or Alt.
bool modifier_down() {
  return ::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0;
}

}  // namespace

iSensor_id CSpreadsheetGrid::sheet_sensor{1};

// Both objects are made on the first call, so the base class is there before this one refers to
// it. The registration runs once, however many grids are created, and routes changes of the sheet
// sensor to OnSheetSensorChanged.
iSensor_class& CSpreadsheetGrid::sensor_class() {
  static iSensor_class c("CSpreadsheetGrid", &CFitDlgControl::sensor_class(), 1, 1, 0);
  static const bool registered = [] {
    c.register_sensor(sheet_sensor, 0x404,
                      &sensor_member_handler<CSpreadsheetGrid, &CSpreadsheetGrid::OnSheetSensorChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

CSpreadsheetGrid::CSpreadsheetGrid() : CSpreadsheetGrid(&sensor_class()) {}

// A derived grid hands in its own sensor class; null falls back to this one.
CSpreadsheetGrid::CSpreadsheetGrid(const iSensor_class* sensor_class)
    : CFitDlgControl(sensor_class ? sensor_class : &CSpreadsheetGrid::sensor_class()) {
  m_communicator.grid = this;
  pending_invalid_rect = {1, 1, INT_MAX, INT_MAX};
}

// The order matters. A running edit is committed while the sheet and the window still exist, the
// shared pointers to this grid are cleared, and the shared editor is handed back before
// DestroyWindow, which would otherwise take it along as a child. The font goes last because the
// grid's child windows use it.
CSpreadsheetGrid::~CSpreadsheetGrid() {
  // An edit of this grid ends here without starting another.
  if (m_edit_state == edit_text) CommitTextEdit();
  if (sheet_grid::editing_grid == this) sheet_grid::editing_grid = nullptr;
  if (g_editor_face.grid == this) {
    g_editor_face.grid = nullptr;
    if (sheet_grid::active_cell_editor == &g_editor_face) sheet_grid::active_cell_editor = nullptr;
  }
  release_editor();
  Spreadsheet_win_interface::instance().update_registration(m_communicator, nullptr);
  if (m_focus_timer_id && m_hWnd) ::KillTimer(m_hWnd, m_focus_timer_id);
  m_date_editor.reset();
  if (m_hWnd) DestroyWindow();
  if (m_font) ::DeleteObject(m_font);
}

// The scroll range is set here once as 0 to 100, and update_scroll_bars changes page and position
// alone. The thumb code in HandleVScroll and HandleHScroll relies on that range when it divides by
// 100.
BOOL CSpreadsheetGrid::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CreateEx(0, sheet_view_class, "", style | WS_CHILD | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
  ::SetScrollRange(m_hWnd, SB_VERT, 0, 100, TRUE);
  ::SetScrollRange(m_hWnd, SB_HORZ, 0, 100, TRUE);
  LOGFONTA lf{};
  // A negative height asks for characters of 11 pixels, without the extra line space. This font is
  // for the text editor and the refusal message; cells and headers make theirs from the sheet's
  // attributes.
  lf.lfHeight = -11;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, "Arial", LF_FACESIZE);
  m_font = ::CreateFontIndirectA(&lf);
  RECT rc{};
  ::GetClientRect(m_hWnd, &rc);
  m_view.client_width = rc.right;
  m_view.client_height = rc.bottom;
  refresh_view();
  return TRUE;
}

// ---- the model ----

kernel::iSpreadsheet* CSpreadsheetGrid::GetSpreadsheet() {
  // The sheet is looked for in a fixed order: the variable bound from outside, then the sheet set
  // directly, then the one the sensor expression numbers. The bound variable is read on each call,
  // so a change made behind the grid's back is noticed here and the registration follows it.
  if (m_bound_sheet) {
    if (*m_bound_sheet != m_fixed_sheet) {
      m_fixed_sheet = *m_bound_sheet;
      Spreadsheet_win_interface::instance().update_registration(m_communicator, m_fixed_sheet);
    }
    return *m_bound_sheet;
  }
  if (m_fixed_sheet) return m_fixed_sheet;
  // Taking the sheet may commit a running edit, which asks for the sheet again. The flag makes
  // that inner call return the sheet held so far instead of evaluating the expression once more
  // without end.
  if (m_has_sheet_expression && !m_taking_sheet) {
    m_taking_sheet = true;
    take_sheet_number(SensorGetValue(sheet_sensor.id));
    m_taking_sheet = false;
  }
  return m_sensor_sheet.get();
}

// The view goes back to the first cell and the focus to the model's cursor, which counts from 0:
// cursor 4, 2 puts the focus on column 5, row 3. Null takes the sheet away.
void CSpreadsheetGrid::SetSpreadsheet(iSpreadsheet* model) {
  m_fixed_sheet = model;
  m_view.first_visible_column = m_view.first_visible_row = 1;
  m_view.column_pixel_offset = m_view.row_pixel_offset = 0;
  if (model) SetFocusCell(model->GetCursorX() + 1, model->GetCursorY() + 1);
  refresh_view();
}

// The grid keeps the address of the caller's pointer and reads it on later calls, so the pointer
// must live as long as the binding does. Passing null ends the binding.
void CSpreadsheetGrid::BindSpreadsheet(iSpreadsheet** model) {
  m_bound_sheet = model;
  m_fixed_sheet = model ? *model : nullptr;
  Spreadsheet_win_interface::instance().update_registration(m_communicator, m_fixed_sheet);
  ResetView();
}

// Besides the scroll position this repeats what a focus move tells the sheet: the pre-select
// callback at once and, through the timer, the select callback 400 milliseconds later.
void CSpreadsheetGrid::ResetView() {
  m_view.first_visible_column = m_view.first_visible_row = 1;
  m_view.column_pixel_offset = m_view.row_pixel_offset = 0;
  m_resize_column = m_resize_row = 0;
  if (iSpreadsheet* s = GetSpreadsheet()) {
    SetFocusCell(s->GetCursorX() + 1, s->GetCursorY() + 1);
    // Read back from the sheet, since SetFocusCell may have moved the cursor's place into the
    // active range.
    const int fx = s->GetSelectionFocusedX(0), fy = s->GetSelectionFocusedY(0);
    s->dispatch(fx, fy, [&](kernel::iSpreadsheet_cell& c) { return c.OnPreSelectAction(*s, fx, fy); },
                [&] { return s->OnPreSelectAction(fx, fy); });
    start_focus_timer(400);
  } else {
    SetFocusCell(1, 1);
  }
  refresh_view();
}

// An empty expression also stops GetSpreadsheet from asking the sensor. The new value is applied
// at once and does not wait for a change of the sensor.
void CSpreadsheetGrid::SetSheetExpression(std::string expression) {
  m_has_sheet_expression = !expression.empty();
  SensorSetExpression(sheet_sensor.id, std::move(expression), false, false);
  ApplySheetValue(SensorGetValue(sheet_sensor.id));
}

void CSpreadsheetGrid::OnSheetSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  const std::int32_t index = SensorIdToIdx(sheet_sensor.id);
  // The value held is dropped before it is read, so that the expression is worked out again.
  SensorInvalidate_Idx(index);
  ApplySheetValue(sensor_get_value(index));
}

// Returns true when another sheet was taken.
bool CSpreadsheetGrid::take_sheet_number(const variant& value) {
  // The value numbers a sheet of the sheet table; it is never an address.
  const auto number = static_cast<std::int32_t>(value.to_long());
  // The same number is looked up again when it found no sheet the last time. If number 7 is given
  // before the table has a sheet 7, a later call still finds it.
  if (number == m_sensor_number && (number == 0 || m_sensor_sheet)) return false;
  m_sensor_number = number;
  std::shared_ptr<iSpreadsheet> sheet = kernel::find_sheet(number);
  if (sheet == m_sensor_sheet) return false;
  // A running edit belongs to the old sheet and has to be committed before that sheet is replaced
  // below.
  if (m_edit_state == edit_text) CommitTextEdit();
  m_sensor_sheet = std::move(sheet);
  // A bound or directly set sheet goes before this one, so its registration must not be
  // overwritten.
  if (!m_bound_sheet && !m_fixed_sheet)
    Spreadsheet_win_interface::instance().update_registration(m_communicator, m_sensor_sheet.get());
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

void CSpreadsheetGrid::ApplySheetValue(const variant& value) {
  take_sheet_number(value);
  ResetView();
  m_scroll_bars_updated = false;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

bool CSpreadsheetGrid::is_live_and_visible() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }

// The step from places counted from 1 to attributes counted from 0 is made here, so the callers in
// this class pass the same places they use for values. Without a sheet the default attributes come
// back.
iSpreadsheet_attr_data CSpreadsheetGrid::merged(int x, int y) const {
  iSpreadsheet_attr_data a;
  if (const iSpreadsheet* s = const_cast<CSpreadsheetGrid*>(this)->GetSpreadsheet())
    sheet_grid::merge_cell_attributes(*s, a, x - 1, y - 1);
  return a;
}

// A running text edit makes this false for each cell, so a second edit cannot start over it from a
// key or a press. An open calendar or list does not count.
bool CSpreadsheetGrid::editable(const iSpreadsheet_attr_data& a) const {
  return !a.IsReadOnly() && !a.IsCollapsed() && !m_disabled && m_edit_state != edit_text;
}

// Painting, measuring and spilling read values through this method, so one failing cell cannot
// stop them. Failures are counted in m_failed_cells.
variant CSpreadsheetGrid::value_of(int x, int y) const {
  iSpreadsheet* s = const_cast<CSpreadsheetGrid*>(this)->GetSpreadsheet();
  if (!s) return {};
  try {
    return s->GetCellValue(x, y);
  } catch (const std::exception&) {
    // a cell whose Basic fails counts as empty
    ++m_failed_cells;
    return {};
  }
}

std::string CSpreadsheetGrid::cell_text(int x, int y) const {
  iSpreadsheet* s = const_cast<CSpreadsheetGrid*>(this)->GetSpreadsheet();
  if (!s) return {};
  const variant v = value_of(x, y);
  try {
    // With a format the value is written by it, otherwise in its plain text form. The text editor
    // starts from this same text, so a user edits what the cell showed.
    const std::string format = merged(x, y).GetCellFormat();
    return std::string(format.empty() ? v.to_string().c_str() : v.get_formatted_variant(format.c_str()).c_str());
  } catch (const std::exception&) {
    return {};  // a value with no text form shows nothing
  }
}

// ---- the view ----

sheet_grid::Cell CSpreadsheetGrid::CellFromPoint(int x, int y) {
  return sheet_grid::cell_from_point(GetSpreadsheet(), m_view, x, y);
}

// Clearing the flag makes the next PaintCells set the scroll bars again, as a moved view or a
// changed size may need other pages and positions.
void CSpreadsheetGrid::refresh_view() {
  m_scroll_bars_updated = false;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CSpreadsheetGrid::update_scroll_bars() {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s || !m_hWnd) return;
  auto set = [&](int bar, const sheet_grid::Bar_setting& b) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // A setting marked page_only leaves the thumb where it is.
    si.fMask = b.page_only ? SIF_PAGE : SIF_PAGE | SIF_POS;
    si.nPage = b.page;
    si.nPos = static_cast<int>(b.position);
    ::SetScrollInfo(m_hWnd, bar, &si, b.redraw ? TRUE : FALSE);
  };
  set(SB_HORZ, sheet_grid::horizontal_bar(*s, m_view));
  set(SB_VERT, sheet_grid::vertical_bar(*s, m_view));
}

void CSpreadsheetGrid::SetFirstVisibleCell(int column, int row) {
  m_view.first_visible_column = column;
  m_view.first_visible_row = row;
  refresh_view();
}

// The target is pulled into the active range: with columns 1 to 10, column 15 becomes 10. This
// sets the focus and the model's cursor but neither repaints nor calls the select callbacks;
// after_focus_move does that.
void CSpreadsheetGrid::SetFocusCell(int column, int row) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s) return;
  int l, t, r, b;
  s->GetActiveRange(l, t, r, b);
  column = std::clamp(column, l, r);
  row = std::clamp(row, t, b);
  // An unchanged focus returns before the cursor is written.
  if (column == s->GetSelectionFocusedX(0) && row == s->GetSelectionFocusedY(0)) return;
  s->SetSelectionFocusedPoint(column, row, 0);
  s->SetCursorPos(column - 1, row - 1);
}

// A moved view makes the stored border of a size drag meaningless, so the drag is dropped with it.
void CSpreadsheetGrid::EnsureFocusVisible() {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s) return;
  sheet_grid::ensure_cell_visible(*s, m_view, s->GetSelectionFocusedX(0), s->GetSelectionFocusedY(0));
  m_resize_column = m_resize_row = 0;
  refresh_view();
}

// Requests are joined into one range that OnRepaintCellsMessage works off later, so many cell
// changes in a row cost one repaint. Cells 2,3 to 2,3 followed by 5,1 to 6,1 give 2,1 to 6,3.
// INT_MAX at left and top with 0 at right and bottom stands for an empty range.
void CSpreadsheetGrid::RepaintCells(const Sheet_area& cells) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s || !m_hWnd || cells.empty()) return;
  bool unchanged = true;
  // Stores the value and notes whether the range really changed, which decides below if another
  // message has to be posted.
  const auto take = [&](int& field, int value) {
    if (field != value) unchanged = false;
    field = value;
  };
  // An empty range takes the new bounds; then it grows.
  if (dirty_right == 0) take(dirty_right, cells.right);
  if (dirty_bottom == 0) take(dirty_bottom, cells.bottom);
  if (dirty_top == INT_MAX) take(dirty_top, cells.top);
  if (dirty_left == INT_MAX) take(dirty_left, cells.left);
  take(dirty_left, std::min(dirty_left, cells.left));
  take(dirty_top, std::min(dirty_top, cells.top));
  // An unbounded side counts as a change, so such a request posts its message even while one is
  // waiting.
  if (cells.right == INT_MAX) unchanged = false;
  take(dirty_right, cells.right == INT_MAX ? INT_MAX : std::max(dirty_right, cells.right));
  if (cells.bottom == INT_MAX) unchanged = false;
  take(dirty_bottom, cells.bottom == INT_MAX ? INT_MAX : std::max(dirty_bottom, cells.bottom));
  if (unchanged && m_repaint_posted) return;
  if (unchanged && cells.left >= dirty_left && cells.top >= dirty_top && cells.right <= dirty_right &&
      cells.bottom <= dirty_bottom)
    return;
  ::PostMessageA(m_hWnd, repaint_cells_message, 0, 0);
  m_repaint_posted = true;
}

void CSpreadsheetGrid::OnRepaintCellsMessage() {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s || !m_hWnd) return;
  // The flag and the range are reset before the invalidation, so that a request made from here on
  // begins a new range and posts its own message.
  m_repaint_posted = false;
  // A second message for a range already worked off finds it empty and ends here.
  if (dirty_top == INT_MAX || dirty_left == INT_MAX) return;
  const Sheet_area cells{dirty_left, dirty_top, dirty_right, dirty_bottom};
  dirty_left = dirty_top = INT_MAX;
  dirty_right = dirty_bottom = 0;
  if (cells == Sheet_area{1, 1, INT_MAX, INT_MAX}) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return;
  }
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const auto first = sheet_grid::cell_rect(*s, m_view, cells.left, cells.top);
  RECT r{first.left, first.top, client.right, client.bottom};
  // If either direction has no bound, the area runs to the window's right and bottom edges,
  // because there is no last cell to measure.
  if (cells.right < INT_MAX && cells.bottom < INT_MAX) {
    const auto last = sheet_grid::cell_rect(*s, m_view, cells.right, cells.bottom);
    r.right = last.right;
    r.bottom = last.bottom;
  }
  // The first column and row take their header with them.
  if (cells.left <= 1) r.left = 0;
  if (cells.top <= 1) r.top = 0;
  // Room for the focus frame and text that spills out of its cell.
  r.left -= 10;
  r.top -= 10;
  r.right += 20;
  r.bottom += 50;
  RECT shown{};
  // Cells scrolled out of sight cause no repaint.
  if (!::IntersectRect(&shown, &r, &client)) return;
  RECT& p = pending_invalid_rect;
  const RECT before = p;
  if (p.right <= p.left || p.bottom <= p.top) {
    p = shown;
  } else {
    ::UnionRect(&p, &p, &shown);
  }
  // If the waiting rectangle did not grow, it covered these cells already and Windows has been
  // told of them.
  if (!::EqualRect(&before, &p)) ::InvalidateRect(m_hWnd, &shown, TRUE);
}

// The repaint covers the old area as well as the new one, since the old highlight has to vanish.
// Going from columns 2 to 4 to column 3 alone repaints 2 to 4.
void CSpreadsheetGrid::SelectCells(int left, int top, int right, int bottom) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s) return;
  const Sheet_area old = s->GetSelectedArea(0);
  const Sheet_area a = sheet_grid::ordered_in_range(*s, left, top, right, bottom);
  s->SetSelectedArea(a.left, a.top, a.right, a.bottom, 0);
  RepaintCells(old.empty() ? a
                           : Sheet_area{std::min(a.left, old.left), std::min(a.top, old.top),
                                        std::max(a.right, old.right), std::max(a.bottom, old.bottom)});
}

// Reduces the selection to the focused cell. Dropping a larger or a further area repaints the
// whole view, while a selection that was one cell costs a repaint of the focused cell alone.
void CSpreadsheetGrid::CollapseSelection() {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s) return;
  bool changed = false, single = false;
  if (!s->IsSelectedAreaEmpty(0)) {
    const Sheet_area a = s->GetSelectedArea(0);
    (a.left == a.right && a.top == a.bottom ? single : changed) = true;
  }
  while (s->selections.size() > 1) {
    s->RemoveSelection(1);
    changed = true;
  }
  const int fx = s->GetSelectionFocusedX(0), fy = s->GetSelectionFocusedY(0);
  s->SetSelectedArea(fx, fy, fx, fy, 0);
  if (changed)
    refresh_view();
  else if (single)
    RepaintCells({fx, fy, fx, fy});
}

// A running timer is stopped first, so each move starts the wait anew. While an arrow key is held
// down the select callback stays silent, and it comes for the cell where the movement rests. The
// id is the first of 64 that Windows accepts.
void CSpreadsheetGrid::start_focus_timer(UINT elapse) {
  if (!m_hWnd) return;
  if (m_focus_timer_id) ::KillTimer(m_hWnd, m_focus_timer_id);
  m_focus_timer_id = 0;
  for (UINT_PTR id = focus_timer_base; id < focus_timer_base + 64 && !m_focus_timer_id; ++id)
    if (::SetTimer(m_hWnd, id, elapse, nullptr)) m_focus_timer_id = id;
}

// ---- painting ----

void CSpreadsheetGrid::PaintBackground(HDC dc, const RECT& paint) {
  iSpreadsheet* s = GetSpreadsheet();
  // A grid without a sheet is plain white.
  fill(dc, paint, s ? colour_of(s->sheet_attribs.GetBackColor()) : RGB(255, 255, 255));
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  // Dark lines at the left and top and light ones at the right and bottom make the sunken frame.
  // Each starts at the corner where the one before stopped, because a line leaves out its own end
  // point.
  line(dc, c.left, c.bottom - 1, c.left, c.top, ::GetSysColor(COLOR_BTNSHADOW));
  line(dc, c.left, c.top, c.right - 1, c.top, ::GetSysColor(COLOR_BTNSHADOW));
  line(dc, c.right - 1, c.top, c.right - 1, c.bottom - 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  line(dc, c.right - 1, c.bottom - 1, c.left, c.bottom - 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
}

namespace {

// The columns (or rows) drawn: each place with its client start and end.
struct Band {
  // The end is not part of the band; the next one starts there.
  int place, start, end;
};

// Place_at turns a position on the screen into a place of the sheet, so frozen and scrolled places
// come out of the same walk. With a header of 30, an offset of 10 and sizes 50, 0 and 40 the bands
// are 20 to 70, 70 to 70 and 70 to 110. Collapsed places stay in the list and the painters skip
// them. The walk ends at the limit, past the last place or after max_walk steps.
template <typename Place_at, typename Size_of>
std::vector<Band> bands(int header, int offset, int limit, int last, Place_at&& place_at, Size_of&& size_of) {
  std::vector<Band> out;
  long long edge = static_cast<long long>(header) - offset;
  for (int p = 1; p <= sheet_grid::max_walk && edge < limit; ++p) {
    const int place = place_at(p);
    if (place > last || place < 1) break;
    const int size = size_of(place);
    out.push_back({place, static_cast<int>(edge), static_cast<int>(edge + size)});
    edge += size;
  }
  return out;
}

}  // namespace

// Backgrounds and edges are drawn for all cells before any content, because text may spill into
// empty neighbours and a background painted later would cover it. The focus frame follows on top,
// and the scroll bars are set last, when the row heights are known.
void CSpreadsheetGrid::PaintCells(HDC dc, const RECT& paint) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  m_view.client_width = client.right;
  m_view.client_height = client.bottom;
  int l, t, r, b;
  s->GetActiveRange(l, t, r, b);
  // One place beyond the active range is drawn too, as its left or top edge is the closing line of
  // the last cell. An unbounded range must not be raised by one, which would overflow.
  const auto last_of = [](int bound) { return bound == INT_MAX ? INT_MAX : bound + 1; };
  const int header_w = sheet_grid::row_header_width(s), header_h = sheet_grid::column_header_height(s);
  const auto cols = bands(header_w, m_view.column_pixel_offset, paint.right + 1, last_of(r),
                          [&](int p) { return sheet_grid::column_at_position(*s, m_view, p); },
                          [&](int x) { return sheet_grid::column_width(*s, x); });
  // Rows whose cells fit their height to their text are measured before they are placed.
  {
    // A row measured now pushes the rows under it down, so the heights must be settled before the
    // bands are built from them.
    long long edge = header_h - m_view.row_pixel_offset;
    for (int p = 1; p <= sheet_grid::max_walk && edge < client.bottom; ++p) {
      const int y = sheet_grid::row_at_position(*s, m_view, p);
      if (y > b || y < 1) break;
      measure_row_height(dc, y);
      edge += sheet_grid::row_height(*s, y, true);
    }
  }
  const auto rows = bands(header_h, m_view.row_pixel_offset, paint.bottom + 1, last_of(b),
                          [&](int p) { return sheet_grid::row_at_position(*s, m_view, p); },
                          [&](int y) { return sheet_grid::row_height(*s, y, true); });
  const bool grid_lines = s->sheet_attribs.AreGridLinesVisible();
  const COLORREF grid_colour = ::GetSysColor(COLOR_3DLIGHT);
  const COLORREF sheet_back = colour_of(s->sheet_attribs.GetBackColor());
  const int fx = s->GetFrozenAreaX(), fy = s->GetFrozenAreaY();
  const bool frozen_lines = s->IsFrozenAreaActive() && s->IsFrozenAreaDrawn();
  // Selection frames: the first area's focused cell, highlighted and bordered areas.
  struct Frame {
    Sheet_area area;
    bool highlight, focus_frame, border;
  };
  std::vector<Frame> frames;
  for (std::size_t i = 0; i < s->selections.size(); ++i) {
    const auto& sel = s->selections[i];
    const Sheet_area a = sel.area;
    const bool single = a.left == a.right && a.top == a.bottom;
    const bool whole = a.left == 1 && a.top == 1 && a.right == INT_MAX && a.bottom == INT_MAX;
    // A first area of one cell, or of the whole sheet, gets the frame on its focused cell alone,
    // with the style bits 1 and 2. Other areas use the bits 4, 8 and 16 and are framed as a whole.
    if (i == 0 && (single || whole))
      frames.push_back({{sel.focused_x, sel.focused_y, sel.focused_x, sel.focused_y},
                        (sel.style & 2) != 0, (sel.style & 1) != 0, false});
    else
      frames.push_back({a, (sel.style & 0x10) != 0, (sel.style & 8) != 0, (sel.style & 4) != 0});
  }
  auto highlighted = [&](int x, int y) {
    return std::any_of(frames.begin(), frames.end(), [&](const Frame& f) { return f.highlight && f.area.contains(x, y); });
  };
  // Pass one: backgrounds and edges.
  for (const Band& row : rows) {
    if (row.end < paint.top || row.end == row.start) continue;
    for (const Band& col : cols) {
      if (col.end < paint.left || col.end == col.start) continue;
      // The extra place behind the active range has edges but no background.
      const bool extra = row.place > b || col.place > r;
      const RECT cell{col.start, row.start, col.end, row.end};
      const iSpreadsheet_attr_data a = merged(col.place, row.place);
      if (!extra) {
        COLORREF back = colour_of(a.GetBackColor());
        const bool lit = highlighted(col.place, row.place);
        if (lit) back = tinted(back);
        // A cell in the sheet's own colour is not filled, since PaintBackground fills with that
        // colour.
        if (back != sheet_back || lit) {
          RECT inside = cell;
          ::IntersectRect(&inside, &inside, &client);
          fill(dc, inside, back);
        }
        // A negative style means no hatch, and values above the last GDI hatch style are ignored
        // as well.
        if (a.GetHatchStyle() >= 0 && a.GetHatchStyle() <= HS_DIAGCROSS) {
          HBRUSH hatch = ::CreateHatchBrush(a.GetHatchStyle(), colour_of(a.GetHatchColor()));
          ::FillRect(dc, &cell, hatch);
          ::DeleteObject(hatch);
        }
      }
      // Each cell draws just its left and top edge. Its right and bottom edges are those of the
      // neighbours, so a line shared by two cells is drawn once. A border set on the cell goes
      // before the grid line.
      auto edge = [&](const kernel::Sheet_border& border, int x1, int y1, int x2, int y2, bool draw_grid) {
        if (border.style > 0) {
          static constexpr int pen_styles[] = {PS_SOLID, PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
          // The remainder picks the pen and styles from 7 on are drawn twice. Style 2 is a single
          // dashed line, while style 8 gives the same pen with a second line one pixel further
          // left or up.
          const int style = pen_styles[border.style % 6];
          line(dc, x1, y1, x2, y2, colour_of(border.color), style);
          if (border.style >= 7) line(dc, x1 - (x1 == x2), y1 - (y1 == y2), x2 - (x1 == x2), y2 - (y1 == y2),
                                      colour_of(border.color), style);
        } else if (grid_lines && draw_grid) {
          line(dc, x1, y1, x2, y2, grid_colour);
        }
      };
      edge(a.GetLeftBorder(), cell.left, cell.top, cell.left, cell.bottom, row.place <= b);
      edge(a.GetTopBorder(), cell.left, cell.top, cell.right, cell.top, col.place <= r);
      for (const Frame& f : frames) {
        if (!f.border) continue;
        const COLORREF grey = RGB(0xAA, 0xAA, 0xAA);
        // The right side of the area is drawn as the left edge of the column after it, and below
        // the bottom side as the top edge of the row after it.
        if ((col.place == f.area.left || col.place == f.area.right + 1) && row.place >= f.area.top &&
            row.place <= f.area.bottom)
          line(dc, cell.left, cell.top, cell.left, cell.bottom, grey, PS_DOT);
        if ((row.place == f.area.top || row.place == f.area.bottom + 1) && col.place >= f.area.left &&
            col.place <= f.area.right)
          line(dc, cell.left, cell.top, cell.right, cell.top, grey, PS_DOT);
      }
      // The frozen value and the first visible row together give the place: 3 and 5 give row 7,
      // which HandleVScroll also takes as the first row that scrolls.
      if (frozen_lines && fy > 0 && row.place == fy + m_view.first_visible_row - 1)
        line(dc, cell.left, cell.top, cell.right, cell.top, RGB(0, 0, 0));
      if (frozen_lines && fx > 0 && col.place == fx + m_view.first_visible_column - 1)
        line(dc, cell.left, cell.top, cell.left, cell.bottom, RGB(0, 0, 0));
    }
  }
  // Pass two: content by kind; the focused cell's rectangle is kept for its frame.
  RECT focus_rect{};
  // Kept from the loop below, because the content may widen the focused cell's rectangle and the
  // frame has to fit around the result.
  const int focus_x = s->GetSelectionFocusedX(0), focus_y = s->GetSelectionFocusedY(0);
  for (const Band& row : rows) {
    if (row.place > b || row.end <= row.start || row.end < paint.top) continue;
    for (const Band& col : cols) {
      if (col.place > r || col.end <= col.start) continue;
      RECT cell{col.start, row.start, col.end, row.end};
      const iSpreadsheet_attr_data a = merged(col.place, row.place);
      // Columns outside the painted part draw nothing but still reach the test for the focused
      // cell, so the frame is placed right. The try stands inside the loop so that one failing
      // cell does not end the others.
      if (col.end >= paint.left && col.start <= paint.right) try {
        RECT content = cell;
        PaintCellDecoration(dc, col.place, row.place, content);
        // The width the decoration took at the left. With the cell at 100 and the content at 116
        // it is 16, and taking it off again later brings the frame back to 100.
        const LONG decoration = content.left - cell.left;
        switch (a.GetCellKind()) {
          case kernel::sheet_kind_text:
          case kernel::sheet_kind_date:
          case kernel::sheet_kind_list:
            paint_text_cell(dc, col.place, row.place, a, content);
            break;
          case kernel::sheet_kind_check:
            paint_check_cell(dc, col.place, row.place, a, content);
            break;
          case kernel::sheet_kind_picture:
            paint_picture_cell(dc, col.place, row.place, content);
            break;
          case kernel::sheet_kind_icon:
            paint_icon_cell(dc, col.place, row.place, content);
            break;
          default:
            break;
        }
        // the cell as its content left it, the decoration given back
        cell = content;
        cell.left -= decoration;
      } catch (const std::exception&) {
        // A cell whose value cannot be had (its Basic failed) shows empty; the paint goes on.
        ++m_failed_cells;
      }
      if (col.place == focus_x && row.place == focus_y) focus_rect = cell;
    }
  }
  // The focus frame: black while the grid has the focus, grey otherwise.
  if (m_edit_state != edit_text && m_show_focus_frame && !::IsRectEmpty(&focus_rect) && !frames.empty() &&
      frames.front().focus_frame) {
    const RECT& f = focus_rect;
    HBRUSH brush = ::CreateSolidBrush(::GetFocus() == m_hWnd ? RGB(0, 0, 0) : RGB(0xAA, 0xAA, 0xAA));
    // Four sides of three pixels each and a square of five by five at the lower right corner. The
    // right and the bottom side stop one pixel short of the square, so it stands apart.
    const RECT parts[] = {{f.left - 1, f.top - 1, f.right + 1, f.top + 2},
                          {f.left - 1, f.top + 1, f.left + 2, f.bottom - 1},
                          {f.right - 1, f.top - 1, f.right + 2, f.bottom - 3},
                          {f.left - 1, f.bottom - 1, f.right - 3, f.bottom + 2},
                          {f.right - 2, f.bottom - 2, f.right + 3, f.bottom + 3}};
    for (const RECT& p : parts) ::FillRect(dc, &p, brush);
    ::DeleteObject(brush);
  }
  // Setting the bars can itself cause a paint. That paint finds the flag set and only clears it,
  // so paints and scroll bar updates do not keep each other going.
  if (m_scroll_bars_updated) {
    m_scroll_bars_updated = false;
  } else {
    m_scroll_bars_updated = true;
    update_scroll_bars();
  }
}

// Works out the height of a row from its cells that fit their height to their text. The result is
// kept with the row, and a later paint returns early until SetDynRowHeight with -1 drops it.
void CSpreadsheetGrid::measure_row_height(HDC dc, int y) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s) return;
  const iSpreadsheet_attr_data* record = s->AccessRowAttribs(y - 1);
  if (record && record->HasDynHeight()) return;  // computed already
  // Stays -1 when no cell of the row asks for a fitted height; nothing is stored then and the row
  // keeps its own height.
  int tallest = -1;
  // Columns behind the last used one are not looked at, which keeps the walk short on a range
  // without a right bound.
  const int last = std::min<long long>(s->GetActiveRangeRight(), std::max(s->GetMaxCellX(), 1));
  for (int x = std::max(s->GetActiveRangeLeft(), 1); x <= last && x - 1 < sheet_grid::max_walk; ++x) {
    const iSpreadsheet_attr_data a = merged(x, y);
    if (!a.IsFlagSet(kernel::sheet_flag_auto_height)) continue;
    const std::string text = cell_text(x, y);
    HFONT font = font_of(a);
    HGDIOBJ old = ::SelectObject(dc, font);
    RECT need{0, 0, std::max(sheet_grid::column_width(*s, x) - 4, 1), 0};
    UINT flags = DT_CALCRECT | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS;
    flags |= a.IsFlagSet(kernel::sheet_flag_wrap) ? DT_WORDBREAK : DT_SINGLELINE;
    // An empty cell is measured with a letter that reaches down and one that reaches up, so its
    // row is still one line high.
    std::string measured = text.empty() ? std::string("jl") : text;
    ::DrawTextA(dc, measured.data(), static_cast<int>(measured.size()), &need, flags);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    // The four pixels are room above and below the text: two lines of 14 pixels make 32.
    tallest = std::max<int>(tallest, need.bottom - need.top + 4);
  }
  if (tallest >= 0) s->SetDynRowHeight(y, tallest);
}

// Grants a text the width of the empty cells to its right, up to the first one that cannot take
// it. If 70 pixels are wanted and the neighbours are 50 wide each, two empty ones grant 70, but a
// filled second one leaves 50. At most 63 neighbours are tried.
int CSpreadsheetGrid::right_overflow(int x, int y, int wanted) {
  iSpreadsheet* s = GetSpreadsheet();
  int granted = 0;
  for (int n = x + 1; s && granted < wanted && n <= s->GetActiveRangeRight() && n - x < 64; ++n) {
    if (!spill_target(n, y)) break;
    granted += sheet_grid::column_width(*s, n);
  }
  return std::min(granted, wanted);
}

bool CSpreadsheetGrid::spill_target(int x, int y) {
  // An empty text cell that no editor covers.
  if (m_edit_state == edit_text && x == m_edit_column && y == m_edit_row) return false;
  // Kinds other than text draw something even without a value, so they stop the spill. A value
  // that fails to compute counts as empty here.
  return value_of(x, y).IsEmpty() && merged(x, y).GetCellKind() == kernel::sheet_kind_text;
}

// The mirror of right_overflow; it ends at the active range's left edge or at column 1.
int CSpreadsheetGrid::left_overflow(int x, int y, int wanted) {
  iSpreadsheet* s = GetSpreadsheet();
  int granted = 0;
  for (int n = x - 1; s && granted < wanted && n >= std::max(s->GetActiveRangeLeft(), 1) && x - n < 64; --n) {
    if (!spill_target(n, y)) break;
    granted += sheet_grid::column_width(*s, n);
  }
  return std::min(granted, wanted);
}

// The rectangle is given back wider when the text spills, and PaintCells puts the focus frame
// around that.
void CSpreadsheetGrid::paint_text_cell(HDC dc, int x, int y, const iSpreadsheet_attr_data& a, RECT& r) {
  // The editor window covers this cell and shows its own text.
  if (m_edit_state == edit_text && x == m_edit_column && y == m_edit_row) return;
  iSpreadsheet* s = GetSpreadsheet();
  const std::string text = cell_text(x, y);
  HFONT font = font_of(a);
  HGDIOBJ old = ::SelectObject(dc, font);
  ::SetTextColor(dc, colour_of(a.GetFontColor()));
  ::SetBkMode(dc, TRANSPARENT);
  SIZE extent{1, 0};
  if (!text.empty()) ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  UINT flags = DT_EDITCONTROL | DT_NOPREFIX | DT_TABSTOP | DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE;
  const bool wrap = a.IsFlagSet(kernel::sheet_flag_wrap);
  // Wrapping and the single line flag exclude each other, so one is taken out when the other goes
  // in.
  if (wrap) flags = (flags & ~DT_SINGLELINE) | DT_WORDBREAK;
  const int alignment = a.GetAlignment();
  // Alignment 1 is left, 2 right and 3 centred. With any other value numbers go right and the rest
  // stays left.
  const bool right = alignment == 2 || (alignment != 1 && alignment != 3 && is_numeric(value_of(x, y)));
  const bool centre = alignment == 3;
  if (right) flags |= DT_RIGHT;
  if (centre) flags |= DT_CENTER;
  RECT box{r.left + 2, r.top, r.right - 2, r.bottom};
  if (box.right < box.left) box.right = box.left;
  // a few pixels more than measured: the drawn text may run wider
  const int missing = extent.cx + 4 - (box.right - box.left);
  // A text 90 wide in a cell 80 wide has a box of 76, so 18 pixels are missing. A wrapping text
  // breaks into lines instead of spilling.
  if (missing > 0 && !wrap && !text.empty()) {
    if (right) {
      const int g = left_overflow(x, y, missing);
      box.left -= g;
      r.left -= g;
    } else if (centre) {
      // Each side is asked for half, rounded up: 19 missing pixels ask for 10 on the left and 10
      // on the right. What one side refuses is not asked of the other.
      const int gl = left_overflow(x, y, (missing + 1) / 2), gr = right_overflow(x, y, (missing + 1) / 2);
      box.left -= gl;
      box.right += gr;
      r.left -= gl;
      r.right += gr;
    } else {
      const int g = right_overflow(x, y, missing);
      box.right += g;
      r.right += g;
    }
  }
  if (box.right > box.left && !text.empty()) {
    // With DT_TABSTOP the tab width comes from this structure, here four average characters.
    DRAWTEXTPARAMS params{};
    params.cbSize = sizeof params;
    params.iTabLength = 4;
    // DrawTextEx takes a writable buffer, so it gets a copy of its own.
    std::string copy = text;
    ::DrawTextExA(dc, copy.data(), static_cast<int>(copy.size()), &box, flags | DT_TABSTOP, &params);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  // The focused date or list cell's drop button, pushed while its calendar or list is open.
  const int kind = a.GetCellKind();
  if ((kind == kernel::sheet_kind_date || kind == kernel::sheet_kind_list) && !a.IsReadOnly() &&
      x == s->GetSelectionFocusedX(0) && y == s->GetSelectionFocusedY(0)) {
    RECT button{r.right - 1, r.top + 1, r.right - 1, r.bottom - 1};
    // The button is 20 pixels wide at the right edge, or as wide as the cell when the cell has no
    // more than 20.
    button.left = r.right - r.left > 20 ? button.right - 20 : r.left;
    const bool open = m_edit_state == (kind == kernel::sheet_kind_date ? edit_date : edit_list);
    ::DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT | (open ? DFCS_PUSHED : 0));
  }
}

void CSpreadsheetGrid::paint_check_cell(HDC dc, int x, int y, const iSpreadsheet_attr_data& a, const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Smaller cells have no room for a box and show nothing.
  if (w <= 5 || h <= 5) return;
  // Half the side of the box. A cell more than 10 high gets 5, one 10 high gets 4. If the box
  // would not fit the width it shrinks again: a width of 8 gives 2.
  int e = h > 10 ? 5 : (h - 2) / 2;
  if (2 * e >= w) e = (w - 3) / 2;
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  const RECT box{cx - e, cy - e, cx + e, cy + e};
  const bool ticked = value_of(x, y).to_long() != 0;
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF top_left = ticked ? lighter(shadow, 60) : shadow;
  const COLORREF bottom_right = lighter(shadow, ticked ? 80 : 40);
  line(dc, box.left + 1, box.bottom - 1, box.left + 1, box.top + 1, top_left);
  line(dc, box.left + 1, box.top + 1, box.right - 1, box.top + 1, top_left);
  line(dc, box.right - 1, box.top + 1, box.right - 1, box.bottom - 1, bottom_right);
  line(dc, box.right - 1, box.bottom - 1, box.left + 1, box.bottom - 1, bottom_right);
  if (ticked) {
    const COLORREF ink = colour_of(a.GetFontColor());
    // Two strokes make the tick, meeting at the middle of the lower edge.
    line(dc, box.left, cy, cx, box.bottom, ink, PS_SOLID, 2);
    line(dc, cx - 1, box.bottom, box.right, box.top, ink, PS_SOLID, 2);
  }
}

void CSpreadsheetGrid::paint_picture_cell(HDC dc, int x, int y, const RECT& r) {
  const variant v = value_of(x, y);
  const vq_memory* blob = v.GetMemory();
  // A value that is no memory block, an empty block and one that cannot be decoded all leave the
  // cell empty without a message.
  if (!blob || blob->empty()) return;
  Picture_pixels pixels;
  std::string error;
  if (!decode_picture(*blob, pixels, error) || pixels.empty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = pixels.width;
  // The negative height tells GDI that the first row of pixels is the top one; a positive one
  // would turn the picture upside down. The picture is stretched to the cell, so its proportions
  // follow the cell.
  info.bmiHeader.biHeight = -pixels.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  ::SetStretchBltMode(dc, HALFTONE);
  ::StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, pixels.width, pixels.height,
                  pixels.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

void CSpreadsheetGrid::paint_icon_cell(HDC dc, int x, int y, const RECT& r) {
  const long id = value_of(x, y).to_long();
  // Resource ids fit in 16 bits, and 0 is not one. Larger numbers would be taken for a pointer to
  // a name by MAKEINTRESOURCE.
  if (id <= 0 || id > 0xFFFF) return;
  const int size = std::min(r.right - r.left, r.bottom - r.top);
  if (size <= 0) return;
  // The program's icon of that id, else the system's.
  HICON icon = static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, size,
                                               size, LR_DEFAULTCOLOR));
  // An icon loaded from the program belongs to this method and is destroyed after drawing. The
  // system's icon is shared and must be left alone.
  const bool shared = !icon;
  if (!icon) icon = ::LoadIconA(nullptr, MAKEINTRESOURCEA(id));
  if (!icon) return;
  ::DrawIconEx(dc, (r.left + r.right - size) / 2, (r.top + r.bottom - size) / 2, icon, size, size, 0, nullptr,
               DI_NORMAL);
  if (!shared) ::DestroyIcon(icon);
}

// Draws the corner, the column names and the row names with the same bands as the cells, so
// headers and cells line up at any scroll offset. The row header is 30 pixels wide.
void CSpreadsheetGrid::PaintHeaders(HDC dc, const RECT&) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s || !s->sheet_attribs.AreHeadersVisible()) return;
  const int header_h = sheet_grid::column_header_height(s);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  RECT corner{-m_view.column_pixel_offset, 0, 30 - m_view.column_pixel_offset, header_h};
  fill(dc, corner, face);
  ::DrawEdge(dc, &corner, BDR_RAISEDOUTER, BF_RECT);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::InflateRect(&client, 1, 1);
  HFONT font = font_of(s->sheet_attribs);
  HGDIOBJ old = ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  constexpr UINT text_flags = 0x428E5;
  const auto cols = bands(30, m_view.column_pixel_offset, client.right, s->GetActiveRangeRight(),
                          [&](int p) { return sheet_grid::column_at_position(*s, m_view, p); },
                          [&](int x) { return sheet_grid::column_width(*s, x); });
  for (std::size_t i = 0; i < cols.size(); ++i) {
    if (cols[i].end == cols[i].start) continue;
    RECT cell{cols[i].start, 0, cols[i].end, header_h};
    // The two pixels beyond the cell are painted over by the next header, so neighbouring etched
    // edges merge into one. The first header begins one pixel earlier.
    RECT edged{cell.left - (i == 0 ? 1 : 0), 0, cell.right + 2, header_h};
    fill(dc, edged, face);
    const std::string name = s->GetColumnName(cols[i].place);
    ::DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &cell, text_flags);
    ::DrawEdge(dc, &edged, EDGE_ETCHED, BF_RECT);
  }
  const auto rows = bands(header_h, m_view.row_pixel_offset, client.bottom, s->GetActiveRangeBottom(),
                          [&](int p) { return sheet_grid::row_at_position(*s, m_view, p); },
                          [&](int y) { return sheet_grid::row_height(*s, y, true); });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Collapsed rows keep a band of no height and have no header.
    if (rows[i].end == rows[i].start) continue;
    RECT cell{0, rows[i].start, 30, rows[i].end};
    RECT edged{0, cell.top - (i == 0 ? 1 : 0), 30, cell.bottom + 2};
    fill(dc, edged, face);
    const std::string name = s->GetRowName(rows[i].place);
    ::DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &cell, text_flags);
    ::DrawEdge(dc, &edged, EDGE_ETCHED, BF_RECT);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(font);
}

// ---- keys, scrolling, wheel, timer ----

bool CSpreadsheetGrid::offer_key(int key) {
  iSpreadsheet* s = GetSpreadsheet();
  // Without a sheet the key counts as taken, which makes HandleKeyDown stop right away.
  if (!s) return true;
  // A modifier pressed alone is not offered to the sheet. It comes along as a flag with the next
  // key.
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return false;
  const int mods = (::GetKeyState(VK_SHIFT) < 0 ? kernel::sheet_mod_shift : 0) |
                   (::GetKeyState(VK_CONTROL) < 0 ? kernel::sheet_mod_ctrl : 0) |
                   (::GetKeyState(VK_MENU) < 0 ? kernel::sheet_mod_alt : 0);
  const int x = s->GetSelectionFocusedX(0), y = s->GetSelectionFocusedY(0);
  return s->dispatch(x, y, [&](kernel::iSpreadsheet_cell& c) { return c.OnKeyDown(*s, x, y, key, mods); },
                     [&] { return s->OnKeyDown(x, y, key, mods); });
}

// Moves the focus one step at a time and tells whether it moved; a sheet must be set. Collapsed
// places are stepped over: with rows 4 and 5 collapsed, one step down from row 3 ends on row 6. A
// step that would leave the active range ends the move at the last good place, so a page of 10
// from row 95 stops at a last row of 100.
bool CSpreadsheetGrid::move_focus(int dx, int dy) {
  iSpreadsheet* s = GetSpreadsheet();
  int l, t, r, b;
  s->GetActiveRange(l, t, r, b);
  int x = s->GetSelectionFocusedX(0), y = s->GetSelectionFocusedY(0);
  const int step_x = dx > 0 ? 1 : dx < 0 ? -1 : 0, step_y = dy > 0 ? 1 : dy < 0 ? -1 : 0;
  int nx = x, ny = y;
  for (int n = std::abs(dx) + std::abs(dy); n > 0; --n) {
    // over collapsed places, within the active range
    int cx = nx, cy = ny, walked = 0;
    do {
      cx += step_x;
      cy += step_y;
    } while (cx >= l && cx <= r && cy >= t && cy <= b && ++walked < sheet_grid::max_walk &&
             (step_x ? sheet_grid::column_width(*s, cx) == 0 : sheet_grid::row_height(*s, cy, true) == 0));
    if (cx < l || cx > r || cy < t || cy > b) break;
    nx = cx;
    ny = cy;
  }
  if (nx == x && ny == y) return false;
  SetFocusCell(nx, ny);
  sheet_grid::ensure_cell_visible(*s, m_view, nx, ny);
  m_resize_column = m_resize_row = 0;
  return true;
}

// The focused cell stays fixed and the side across from it moves. With the focus in row 5 and rows
// 3 to 5 selected, Shift and Down give 4 to 5, then 5 alone, then 5 to 6. The other directions
// work alike, within the active range.
void CSpreadsheetGrid::extend_selection(int dx, int dy) {
  iSpreadsheet* s = GetSpreadsheet();
  int l, t, r, b;
  s->GetActiveRange(l, t, r, b);
  Sheet_area a = s->GetSelectedArea(0);
  const int fx = s->GetSelectionFocusedX(0), fy = s->GetSelectionFocusedY(0);
  if (a.empty()) a = {fx, fy, fx, fy};
  if (dy > 0) {
    if (a.top < fy && a.top < b) ++a.top;
    else if (a.bottom >= fy && a.bottom < b) ++a.bottom;
  } else if (dy < 0) {
    if (a.bottom > fy && a.bottom > t) --a.bottom;
    else if (a.top <= fy && a.top > t) --a.top;
  } else if (dx > 0) {
    if (a.left < fx && a.left < r) ++a.left;
    else if (a.right >= fx && a.right < r) ++a.right;
  } else if (dx < 0) {
    if (a.right > fx && a.right > l) --a.right;
    else if (a.left <= fx && a.left > l) --a.left;
  }
  SelectCells(a.left, a.top, a.right, a.bottom);
  // The view follows the side that moved and not the focused cell, which may be scrolled out of
  // sight meanwhile.
  const int far_x = dx > 0 ? a.right : dx < 0 ? a.left : fx, far_y = dy > 0 ? a.bottom : dy < 0 ? a.top : fy;
  if (sheet_grid::ensure_cell_visible(*s, m_view, far_x, far_y)) refresh_view();
}

// Called after a move with the place the focus had before; the same place means nothing happened.
// The sheet hears of the pre-selection at once and of the selection when the timer runs out: 400
// milliseconds after a key, since more keys may follow, and 10 after a mouse press.
void CSpreadsheetGrid::after_focus_move(int old_x, int old_y, bool keyboard) {
  iSpreadsheet* s = GetSpreadsheet();
  const int x = s->GetSelectionFocusedX(0), y = s->GetSelectionFocusedY(0);
  if (x == old_x && y == old_y) return;
  s->SetCursorPos(x - 1, y - 1);
  s->dispatch(x, y, [&](kernel::iSpreadsheet_cell& c) { return c.OnPreSelectAction(*s, x, y); },
              [&] { return s->OnPreSelectAction(x, y); });
  start_focus_timer(keyboard ? 400 : 10);
  refresh_view();
  // Read after the callback, so attributes it changed already count. After a mouse press
  // HandleLButtonDown decides on the edit itself, which is why this one is for the keyboard.
  const iSpreadsheet_attr_data a = merged(x, y);
  if (keyboard && editable(a) && a.IsAutoStartEditOn() && a.GetCellKind() == kernel::sheet_kind_text)
    BeginTextEdit(x, y, {}, false);
}

// The cell's value as text goes to the clipboard through the system object.
void CSpreadsheetGrid::copy_focused_value(int x, int y) const {
  if (!v_system) return;
  std::string text;
  try {
    // This is the plain value and not the formatted text that the cell shows.
    text = value_of(x, y).to_string().c_str();
  } catch (const std::exception&) {
    return;  // a value with no text form copies nothing
  }
  basic_value args[] = {basic_value::from_string(std::move(text))};
  basic_value result;
  v_system->call_method("SetClipboardText", args, result);
}

// The sheet sees the key first, and a key it takes goes no further. In the switch a return means
// the focus did not move, while a break leads to after_focus_move at the end.
void CSpreadsheetGrid::HandleKeyDown(UINT key, UINT, UINT) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s || offer_key(static_cast<int>(key))) return;
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  const int old_x = s->GetSelectionFocusedX(0), old_y = s->GetSelectionFocusedY(0);
  // At least 1, so that Page Up and Page Down still move in a window too low for one whole row.
  const int page = std::max(sheet_grid::visible_row_count(*s, m_view), 1);
  switch (key) {
    case VK_BACK:
    case VK_ESCAPE:
    case VK_DELETE:
      return;
    case VK_RETURN:
    case VK_DOWN:
    case VK_UP:
    case VK_LEFT:
    case VK_RIGHT: {
      const int dx = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0;
      const int dy = key == VK_UP ? -1 : (key == VK_DOWN || key == VK_RETURN) ? 1 : 0;
      // Shift with an arrow stretches the selection and leaves the focus in place. Shift with
      // Enter moves like Enter alone.
      if (shift && key != VK_RETURN) {
        extend_selection(dx, dy);
        return;
      }
      // About to reach the first row, the view drops its pixel offset so that the row appears
      // whole. The next test does the same for the first column.
      if (key == VK_UP && m_view.first_visible_row == s->GetActiveRangeTop() + 1) m_view.row_pixel_offset = 0;
      if (key == VK_LEFT && m_view.first_visible_column == s->GetActiveRangeLeft() + 1)
        m_view.column_pixel_offset = 0;
      move_focus(dx, dy);
      CollapseSelection();
      break;
    }
    case VK_TAB:
      move_focus(1, 0);
      CollapseSelection();
      break;
    case VK_PRIOR:
    case VK_NEXT:
      move_focus(0, key == VK_PRIOR ? -page : page);
      if (m_view.first_visible_row == s->GetActiveRangeTop()) m_view.row_pixel_offset = 0;
      CollapseSelection();
      break;
    case VK_HOME:
      SetFocusCell(s->GetActiveRangeLeft(), old_y);
      // The scroll position is reset just when the focus really changed column.
      if (s->GetSelectionFocusedX(0) != old_x) {
        m_view.first_visible_column = s->GetActiveRangeLeft();
        m_view.column_pixel_offset = 0;
      }
      m_resize_column = 0;
      CollapseSelection();
      break;
    case VK_SPACE: {
      const iSpreadsheet_attr_data a = merged(old_x, old_y);
      if (editable(a) && a.GetCellKind() == kernel::sheet_kind_check) ToggleCheckCell(old_x, old_y);
      return;
    }
    case 'C':
      if (::GetKeyState(VK_CONTROL) < 0) copy_focused_value(old_x, old_y);
      return;
    // F2 opens the editor with the whole text selected, so typing replaces it while an arrow key
    // keeps it.
    case VK_F2: {
      const iSpreadsheet_attr_data a = merged(old_x, old_y);
      if (editable(a) && (a.GetCellKind() == kernel::sheet_kind_text || a.GetCellKind() == kernel::sheet_kind_date))
        BeginTextEdit(old_x, old_y, {}, true);
      return;
    }
    default:
      return;
  }
  after_focus_move(old_x, old_y, true);
  refresh_view();
}

void CSpreadsheetGrid::HandleChar(UINT ch, UINT, UINT) {
  iSpreadsheet* s = GetSpreadsheet();
  // Enter, Backspace, Escape, Tab and characters typed with Ctrl arrive here too, but they are
  // commands and not text that starts an edit.
  if (!s || ch == '\r' || ch == 8 || ch == 27 || ch == '\t' || ::GetKeyState(VK_CONTROL) < 0) return;
  const int x = s->GetSelectionFocusedX(0), y = s->GetSelectionFocusedY(0);
  const iSpreadsheet_attr_data a = merged(x, y);
  if (!editable(a)) return;
  const std::string typed(1, static_cast<char>(ch));
  // The character becomes the new text of the cell in place of the old one. In a list cell it
  // becomes the search text, which selects the first item that begins with it.
  if (a.GetCellKind() == kernel::sheet_kind_text) BeginTextEdit(x, y, typed, false);
  if (a.GetCellKind() == kernel::sheet_kind_list) OnDropDownResult(x, y, typed.c_str());
}

void CSpreadsheetGrid::HandleTimer(UINT_PTR id) {
  // While the window is hidden the timer is left running, so the select callback comes at a later
  // tick once the grid can be seen.
  if (id != m_focus_timer_id || !is_live_and_visible()) return;
  ::KillTimer(m_hWnd, id);
  // The timer serves one tick. The id is cleared before the callback, which may move the focus and
  // start a new one.
  m_focus_timer_id = 0;
  if (iSpreadsheet* s = GetSpreadsheet()) {
    const int x = s->GetSelectionFocusedX(0), y = s->GetSelectionFocusedY(0);
    s->dispatch(x, y, [&](kernel::iSpreadsheet_cell& c) { return c.OnSelectAction(*s, x, y); },
                [&] { return s->OnSelectAction(x, y); });
  }
}

// The size has to be in the view first, because the bar settings are worked out from it.
void CSpreadsheetGrid::HandleSize(UINT, int cx, int cy) {
  m_view.client_width = cx;
  m_view.client_height = cy;
  m_scroll_bars_updated = false;
  update_scroll_bars();
}

void CSpreadsheetGrid::HandleVScroll(int code, int position, HWND) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s) return;
  const int top = s->GetActiveRangeTop(), bottom = s->GetActiveRangeBottom(), frozen = s->GetFrozenAreaY();
  int& first = m_view.first_visible_row;
  // The height of the first row that scrolls, which lies behind the frozen ones. It reads the
  // current value of first on each call, so the loops below can use it while they move.
  auto first_height = [&] { return sheet_grid::row_height(*s, first + std::max(frozen, 1) - 1, true); };
  switch (code) {
    case SB_LINEUP:
      // Collapsed rows are passed without using up the step, since stepping off one of them would
      // move nothing on the screen. The same holds for the other direction.
      for (int walked = 0; first > top && first_height() == 0 && walked < sheet_grid::max_walk; ++walked) --first;
      if (first > top) --first;
      break;
    case SB_LINEDOWN:
      for (int walked = 0; first < bottom && first_height() == 0 && walked < sheet_grid::max_walk; ++walked) ++first;
      if (first < bottom) ++first;
      break;
    case SB_PAGEUP:
      // At least one row is moved even if no whole row fits the window.
      first = std::max(top, first - std::max(sheet_grid::visible_row_count(*s, m_view), 1));
      if (first == top) m_view.row_pixel_offset = 0;
      break;
    case SB_PAGEDOWN:
      first = std::min(bottom, first + std::max(sheet_grid::visible_row_count(*s, m_view), 1));
      break;
    case SB_TOP:
      first = top;
      m_view.row_pixel_offset = 0;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // The height used for the thumb covers the used rows alone, as the active range may have no
      // bottom bound.
      const int last = std::min<long long>(bottom, std::max(s->GetMaxCellY(), top));
      long long sum = 0;
      for (int y = std::max(top, s->GetMinCellY()); y <= last && y - top < sheet_grid::max_walk; ++y)
        sum += sheet_grid::row_height(*s, y, false);
      first = top;
      m_view.row_pixel_offset = 0;
      // Each of the 100 positions stands for a hundredth of the content and one window height.
      // With 1600 pixels of rows and a window of 400, position 50 scrolls 50 times 20, or 1000
      // pixels, from the top.
      const long long pixels = static_cast<long long>(position) * ((m_view.client_height + sum) / 100);
      sheet_grid::scroll_by_pixels_vert(*s, m_view, static_cast<int>(std::min<long long>(pixels, INT_MAX)), false);
      // A thumb move ends on a whole row and does not stop inside it.
      m_view.row_pixel_offset = 0;
      break;
    }
    default:
      return;
  }
  m_resize_row = 0;
  // The offset must stay inside the first scrolling row: at most 17 for a row 18 high, and 0 for a
  // collapsed one.
  m_view.row_pixel_offset = std::clamp(m_view.row_pixel_offset, 0, std::max(first_height() - 1, 0));
  update_scroll_bars();
  refresh_view();
}

// Works as HandleVScroll does, with columns, widths and the horizontal offset.
void CSpreadsheetGrid::HandleHScroll(int code, int position, HWND) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s) return;
  const int left = s->GetActiveRangeLeft(), right = s->GetActiveRangeRight(), frozen = s->GetFrozenAreaX();
  int& first = m_view.first_visible_column;
  auto first_width = [&] { return sheet_grid::column_width(*s, first + std::max(frozen, 1) - 1); };
  switch (code) {
    case SB_LINELEFT:
      for (int walked = 0; first > left && first_width() == 0 && walked < sheet_grid::max_walk; ++walked) --first;
      if (first > left) --first;
      break;
    case SB_LINERIGHT:
      for (int walked = 0; first < right && first_width() == 0 && walked < sheet_grid::max_walk; ++walked) ++first;
      if (first < right) ++first;
      break;
    case SB_PAGELEFT:
      first = std::max(left, first - std::max(sheet_grid::visible_column_count(*s, m_view), 1));
      if (first == left) m_view.column_pixel_offset = 0;
      break;
    case SB_PAGERIGHT:
      first = std::min(right, first + std::max(sheet_grid::visible_column_count(*s, m_view), 1));
      break;
    case SB_LEFT:
      first = left;
      m_view.column_pixel_offset = 0;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      const int last = std::min<long long>(right, std::max(s->GetMaxCellX(), left));
      long long sum = 0;
      for (int x = std::max(left, s->GetMinCellX()); x <= last && x - left < sheet_grid::max_walk; ++x)
        sum += sheet_grid::column_width(*s, x);
      first = left;
      m_view.column_pixel_offset = 0;
      // With 900 pixels of columns and a window 300 wide a position is worth 12 pixels, so
      // position 25 scrolls 300 from the left.
      const long long pixels = static_cast<long long>(position) * ((m_view.client_width + sum) / 100);
      sheet_grid::scroll_by_pixels_horz(*s, m_view, static_cast<int>(std::min<long long>(pixels, INT_MAX)));
      m_view.column_pixel_offset = 0;
      break;
    }
    default:
      return;
  }
  m_resize_column = 0;
  m_view.column_pixel_offset = std::clamp(m_view.column_pixel_offset, 0, std::max(first_width() - 1, 0));
  update_scroll_bars();
  refresh_view();
}

void CSpreadsheetGrid::HandleMouseWheel(UINT, short delta, int, int) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s || s->sheet_attribs.IsInInterfaceMode() || delta == 0) return;
  // Two rows a notch, whatever its size.
  for (int i = 0; i < 2; ++i) HandleVScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0, nullptr);
  // The editor is a window of its own over its cell and does not scroll with the painted cells, so
  // it is moved to where the cell is now.
  if (m_edit_state == edit_text && editor_window()) {
    const auto r = sheet_grid::cell_rect(*s, m_view, m_edit_column, m_edit_row);
    ::MoveWindow(editor_window(), r.left + 1, r.top + 1, r.right - r.left - 1, r.bottom - r.top - 1, TRUE);
  }
}

// ---- mouse ----

void CSpreadsheetGrid::HandleLButtonDown(UINT flags, int px, int py, int option) {
  // The press is handled in this order: the selection changes, the sheet's callback may take the
  // press, a press on the focused cell acts on it, and any other press first ends a running edit
  // and then drags a border or moves the focus.
  iSpreadsheet* s = GetSpreadsheet();
  if (!m_hWnd || !s) return;
  if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
  px = std::max(px, 0);
  py = std::max(py, 0);
  int l, t, r, b;
  s->GetActiveRange(l, t, r, b);
  sheet_grid::Cell c = sheet_grid::cell_from_point(s, m_view, px, py);
  // A 0 stands for the header and must survive, so just real places are pulled into the active
  // range.
  if (c.x != 0) c.x = std::clamp(c.x, l, r);
  if (c.y != 0) c.y = std::clamp(c.y, t, b);
  const int old_x = s->GetSelectionFocusedX(0), old_y = s->GetSelectionFocusedY(0);
  const bool on_header = px < sheet_grid::row_header_width(s) || py < sheet_grid::column_header_height(s);
  // Bit 1 of the option keeps the selection as it is. With Ctrl the cell is added as a further
  // area; without it the further areas go and the cell becomes the selection.
  if (!(option & 1) && !on_header) {
    if (flags & MK_CONTROL) {
      s->SetSelectedArea(c.x, c.y, c.x, c.y, static_cast<int>(s->selections.size()));
    } else {
      while (s->selections.size() > 1) s->RemoveSelection(1);
      SelectCells(c.x, c.y, c.x, c.y);
    }
  }
  if (s->dispatch(c.x, c.y, [&](kernel::iSpreadsheet_cell& k) { return k.OnLButtonDown(*s, c.x, c.y); },
                  [&] { return s->OnLButtonDown(c.x, c.y); }))
    return;
  // the press that opens the context menu only moves the focus: it neither
  // toggles, nor opens, nor starts an edit
  const bool menu_press = (option & menu_press_option) != 0;
  // The first press on a cell brings the focus and a second one uses the cell: it toggles, opens
  // the calendar or the list, or starts the text edit.
  if (!on_header && c.x == old_x && c.y == old_y) {
    const iSpreadsheet_attr_data a = merged(c.x, c.y);
    if (menu_press) return;
    if (!editable(a)) {
      // A cell that cannot be edited still serves as the start of a selection by dragging.
      m_capturing = true;
      ::SetCapture(m_hWnd);
      return;
    }
    switch (a.GetCellKind()) {
      case kernel::sheet_kind_check:
        ToggleCheckCell(c.x, c.y);
        break;
      case kernel::sheet_kind_date:
        OpenDateEditor(c.x, c.y);
        break;
      case kernel::sheet_kind_list:
        OnDropDownResult(c.x, c.y, nullptr);
        break;
      case kernel::sheet_kind_text:
        if (a.IsAutoStartEditOn()) {
          CollapseSelection();
          BeginTextEdit(c.x, c.y, {}, false);
        }
        break;
      default:
        break;
    }
    return;
  }
  // A refused value keeps its editor, so the press must not move the focus away from it.
  if (m_edit_state == edit_text && !CommitTextEdit()) return;
  if (on_header) {
    const sheet_grid::Cell border = sheet_grid::hit_test_resize_border(*s, m_view, px, py);
    // Exactly one of the two is set when the press hit the border of a column or a row. From here
    // HandleMouseMove changes the size until the button is let go.
    if ((border.x != 0) != (border.y != 0)) {
      m_resize_column = border.x;
      m_resize_row = border.y;
      m_drag_x = px;
      m_drag_y = py;
      ::SetCapture(m_hWnd);
      UpdateCursor(flags, px, py);
      return;
    }
    // A press on a header away from a border ends here without moving the focus.
    if (c.x == 0 || c.y == 0) return;
  }
  SetFocusCell(c.x, c.y);
  m_capturing = true;
  ::SetCapture(m_hWnd);
  after_focus_move(old_x, old_y, false);
  if (menu_press) return;
  // The focus is read again, as SetFocusCell and the callbacks may have put it elsewhere than the
  // cell pressed.
  const iSpreadsheet_attr_data a = merged(s->GetSelectionFocusedX(0), s->GetSelectionFocusedY(0));
  // A check cell toggles with the press that brings the focus; it needs no second one.
  if (a.GetCellKind() == kernel::sheet_kind_check && !a.IsReadOnly() && editable(a))
    ToggleCheckCell(s->GetSelectionFocusedX(0), s->GetSelectionFocusedY(0));
  else if ((s->GetSelectionFocusedX(0) != old_x || s->GetSelectionFocusedY(0) != old_y) && editable(a) &&
           a.IsAutoStartEditOn() && a.GetCellKind() == kernel::sheet_kind_text) {
    CollapseSelection();
    // The capture is given up before the editor opens. Otherwise the mouse would go on to the
    // grid, and moving it would select cells under the running edit.
    m_capturing = false;
    ::ReleaseCapture();
    BeginTextEdit(s->GetSelectionFocusedX(0), s->GetSelectionFocusedY(0), {}, false);
  }
}

void CSpreadsheetGrid::HandleLButtonDblClk(UINT, int px, int py) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s) return;
  if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
  const sheet_grid::Cell c = sheet_grid::cell_from_point(s, m_view, px, py);
  if (s->dispatch(c.x, c.y, [&](kernel::iSpreadsheet_cell& k) { return k.OnLButtonDblClk(*s, c.x, c.y); },
                  [&] { return s->OnLButtonDblClk(c.x, c.y); }))
    return;
  // The first press of the pair has put the focus here already, so a double click on a text or
  // date cell opens its editor even where a single press does not.
  if (c.x == s->GetSelectionFocusedX(0) && c.y == s->GetSelectionFocusedY(0)) {
    const iSpreadsheet_attr_data a = merged(c.x, c.y);
    if (!editable(a)) return;
    if (a.GetCellKind() == kernel::sheet_kind_text) BeginTextEdit(c.x, c.y, {}, false);
    if (a.GetCellKind() == kernel::sheet_kind_date) OpenDateEditor(c.x, c.y);
    // a check toggles on each press of the pair already
    return;
  }
  if (m_edit_state == edit_text && !CommitTextEdit()) return;
  if (c.x != 0 && c.y != 0) {
    SetFocusCell(c.x, c.y);
    refresh_view();
  }
}

void CSpreadsheetGrid::SetColumnWidth(int column, int width) {
  if (iSpreadsheet* s = GetSpreadsheet()) s->SetColumnWidth(column, width);
}

// Ends a selection drag as well as a size drag, whichever was running.
void CSpreadsheetGrid::HandleLButtonUp(UINT, int, int) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_capturing = false;
  m_resize_column = m_resize_row = m_drag_x = m_drag_y = 0;
}

void CSpreadsheetGrid::HandleMouseMove(UINT, int px, int py) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s) return;
  if (m_resize_column) {
    // The width already contains the movement so far, so the start point moves along with the
    // mouse. From 60 wide and a start at 100, moving to 110 gives 70, and moving back to 105 gives
    // 65.
    const int width = std::max(s->GetColumnWidth(m_resize_column) + px - m_drag_x, 0);
    SetColumnWidth(m_resize_column, width);
    // At width 0 the start point stays, so the mouse has to come back past it before the column
    // opens again.
    if (width > 0) m_drag_x = px;
    refresh_view();
  } else if (m_resize_row) {
    // A height measured from the text would hide the height set by hand, so it is dropped first.
    s->SetDynRowHeight(m_resize_row, -1);
    const int height = std::max(s->GetRowHeight(m_resize_row) + py - m_drag_y, 0);
    s->SetRowHeight(m_resize_row, height);
    if (height > 0) m_drag_y = py;
    refresh_view();
  } else if (m_capturing) {
    const sheet_grid::Cell c = sheet_grid::cell_from_point(s, m_view, std::max(px, 0), std::max(py, 0));
    if (c.x == 0 || c.y == 0) return;
    // The selection runs from the focused cell to the one under the mouse, and the view follows
    // the mouse when it reaches cells out of sight.
    const int fx = s->GetSelectionFocusedX(0), fy = s->GetSelectionFocusedY(0);
    SelectCells(fx, fy, c.x, c.y);
    if (sheet_grid::ensure_cell_visible(*s, m_view, c.x, c.y)) refresh_view();
  }
}

void CSpreadsheetGrid::UpdateCursor(UINT, int px, int py) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s) return;
  // During a size drag the cursor keeps its shape, even when the mouse runs ahead of the border.
  int column = m_resize_column, row = m_resize_row;
  if (!column && !row) {
    const sheet_grid::Cell border = sheet_grid::hit_test_resize_border(*s, m_view, px, py);
    if ((border.x != 0) == (border.y != 0)) return;
    column = border.x;
    row = border.y;
  }
  ::SetCursor(::LoadCursor(nullptr, column ? IDC_SIZEWE : IDC_SIZENS));
}

void CSpreadsheetGrid::HandleSetFocus(HWND previous) {
  Spreadsheet_win_interface::instance().update_registration(m_communicator, GetSpreadsheet());
  // a grid that takes the user's operations is the data entry while it has the focus
  if (m_user_operations && m_item_server && !in_modal_dialog() && ::IsWindowVisible(m_hWnd))
    if (CVQApp* app = CVQApp::GetVQApp())
      app->GetUIServer()->LoginDataEntry(m_item_server.get(), m_user_operations, false, m_hWnd);
  // The focus coming back from the grid's own editor is the end of an edit and not an arrival, so
  // nothing is started again.
  if (previous != editor_window()) {
    refresh_view();
    // an edit the grid left when it lost the focus starts again
    if (previous != m_refusal_window) StartPendingEdit();
  }
}

void CSpreadsheetGrid::HandleKillFocus(HWND next) {
  // An edit still to come is remembered just for a loss to another window. Losses to the editor or
  // the refusal message belong to the grid's own work, and a running edit has its own way to end.
  if (next != editor_window() && next != m_refusal_window && m_edit_state == edit_none) RememberEditOnFocusLoss();
  refresh_view();
}

void CSpreadsheetGrid::rebind_item(kernel::qItem* item) {
  kernel::qStore* store = GetDocument() ? GetDocument()->document_store() : nullptr;
  // Without an item or a store the communicator held before stays linked.
  if (!item || !store) return;
  m_item_server = CEntityDocItem::CreateItemCommunicator(*store, *item);
  link(m_item_server.get(), 0, 0);
}

// The new value is in the sheet before the handlers run, so a handler that reads the cell sees it.
// When they refuse, the old value is written back.
void CSpreadsheetGrid::ToggleCheckCell(int x, int y) {
  iSpreadsheet* s = GetSpreadsheet();
  if (m_disabled || !s) return;
  const variant old = value_of(x, y);
  variant now;
  // Any value other than 0 counts as ticked: 5 turns into 0 and then into 1. Clearing a number
  // leaves a number.
  if (old.to_long() != 0)
    now = old.GetTypeCode() == variant::vt_number ? variant(0.0) : variant(0);
  else
    now = variant(1);
  s->SetCellValue(x, y, now);
  if (!CommitUserInput(x, y, now)) {
    s->SetCellValue(x, y, old);  // refused: the value stays as it was
    show_refusal();
  }
  RepaintCells({x, y, x, y});
  ::UpdateWindow(m_hWnd);
}

// ---- editing ----

void CSpreadsheetGrid::HandleSysKeyDown(UINT key, UINT, UINT) {
  // Alt and Down is the key that opens a calendar or a list; other keys with Alt are left alone.
  iSpreadsheet* s = GetSpreadsheet();
  if (key != VK_DOWN || !s) return;
  const int x = s->GetSelectionFocusedX(0), y = s->GetSelectionFocusedY(0);
  const iSpreadsheet_attr_data a = merged(x, y);
  if (editable(a) && a.GetCellKind() == kernel::sheet_kind_date) OpenDateEditor(x, y);
  if (editable(a) && a.GetCellKind() == kernel::sheet_kind_list) OnDropDownResult(x, y, nullptr);
}

// Builds the list for a cell but does not run it; null means there is nothing to offer. The list
// keeps a reference to the set of choices, so the set must outlive it.
std::unique_ptr<CSheetListBox> CSpreadsheetGrid::OpenDropDown(int column, int row, const char* text) {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s) return nullptr;
  kernel::qSet* choices = nullptr;
  kernel::iSpreadsheet_cell* cell = s->get_cell(column, row);
  // The cell's own callback goes before the sheet's. From the sheet a 0 means that it offers no
  // list; for the cell the set decides.
  if (cell && cell->has_callback__on_combo_collection())
    cell->OnComboCollection(*s, column, row, choices);
  else if (s->OnComboCollection(column, row, choices) == 0)
    return nullptr;
  if (!choices) return nullptr;
  auto list = std::make_unique<CSheetListBox>(m_hWnd, *choices);
  const auto r = sheet_grid::cell_rect(*s, m_view, column, row);
  // Client coordinates become screen coordinates, because the list is a pop-up and is placed on
  // the screen.
  RECT anchor{r.left, r.top, r.right, r.bottom};
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&anchor), 2);
  list->SetAnchorRect(anchor);
  list->SetListSize(0, 0);
  // the list starts at the cell's item (a bound data grid's cell shows its text)
  const auto* bound = dynamic_cast<const sheet_grid::Data_grid_sheet*>(s);
  // The search text wins over the item the cell holds. Without a text a bound data grid is asked
  // for its item first and the cell's value after it.
  if (text) list->SetSearchText(text);
  else if (kernel::qItem* item = bound ? bound->cell_item(column, row) : nullptr)
    list->SetFocusItem(item);
  else if (const variant v = value_of(column, row); v.GetItem())
    list->SetFocusItem(dynamic_cast<const kernel::qItem*>(v.GetItem()));
  return list;
}

void CSpreadsheetGrid::OnDropDownResult(int column, int row, const char* text) {
  iSpreadsheet* s = GetSpreadsheet();
  // DoModal pumps messages, so this method can be reached again while its list is open. The state
  // refuses the second one.
  if (m_disabled || !s || m_edit_state == edit_list) return;
  if (m_edit_state == edit_text && !CommitTextEdit()) return;
  std::unique_ptr<CSheetListBox> list = OpenDropDown(column, row, text);
  if (!list) return;
  // Set before the modal loop runs, so the repaint below draws the drop button pushed.
  m_edit_state = edit_list;
  m_edit_column = column;
  m_edit_row = row;
  sheet_grid::editing_grid = this;
  refresh_view();
  ::UpdateWindow(m_hWnd);
  bool chosen = list->DoModal() == IDOK && list->choice();
  // The value is made while the list still exists, as the choice is asked of it.
  const variant value = chosen ? variant::item(list->choice()) : variant{};
  list.reset();
  // The state is back to none before the callbacks run, so they find the grid without an edit.
  m_edit_state = edit_none;
  m_edit_column = m_edit_row = 0;
  if (sheet_grid::editing_grid == this) sheet_grid::editing_grid = nullptr;
  // Only a chosen item is written; a list closed without one changes nothing.
  if (chosen) {
    try {
      kernel::iSpreadsheet_cell* cell = s->get_cell(column, row);
      if (cell && cell->has_callback__on_combo_choice())
        cell->OnComboChoice(*s, column, row, value);
      else
        s->OnComboChoice(column, row, value);
    } catch (const std::exception& e) {
      m_refusal = e.what();
      show_refusal();
      chosen = false;
    }
  }
  // The target and the OnStopEdit handlers get the value after OnComboChoice accepted it.
  if (chosen && !CommitUserInput(column, row, value)) show_refusal();
  RepaintCells({column, row, column + 2, row + 2});
  if (m_hWnd) ::SetFocus(m_hWnd);
}

void CSpreadsheetGrid::OpenDateEditor(int x, int y) {
  iSpreadsheet* s = GetSpreadsheet();
  if (m_disabled || !s || m_edit_state != edit_none || !m_hWnd) return;
  // The editor object is made at the first use and kept for this grid, while its window is made
  // anew for each edit.
  if (!m_date_editor && g_date_editor_factory) m_date_editor = g_date_editor_factory(*this);
  if (!m_date_editor) return;
  const variant old = value_of(x, y);
  vq_date date;
  if (const vq_date* held = old.GetDate())
    date = *held;
  else
    date.SetNullDate();
  // the cell's place moved down by its own height
  const sheet_grid::Rect cell = sheet_grid::cell_rect(*s, m_view, x, y);
  RECT r{cell.left, cell.top, cell.right, cell.bottom};
  ::OffsetRect(&r, 0, r.bottom - r.top);
  // a child of the grid, kept inside it: the grid's repaints leave it whole,
  // and in a modal dialog it is never under a disabled window
  HWND parent = m_hWnd;
  if (HWND old_window = m_date_editor->window()) ::DestroyWindow(old_window);
  if (!m_date_editor->create(parent, r, date)) return;
  // The date as the editor gives it back right after creation. EndDateEdit compares with it to see
  // whether the user picked something.
  m_date_shown = m_date_editor->date();
  HWND editor = m_date_editor->window();
  RECT window{}, client{};
  ::GetWindowRect(editor, &window);
  ::GetClientRect(editor, &client);
  // the views' size plus the frame
  const int width = 2 * (window.right - window.left) - client.right;
  const int height = 2 * (window.bottom - window.top) - client.bottom;
  RECT inside{};
  ::GetClientRect(parent, &inside);
  const sheet_grid::Screen_rect at =
      sheet_grid::keep_inside({r.left, r.top, r.left + width, r.top + height},
                              {inside.left, inside.top, inside.right, inside.bottom});
  ::SetWindowPos(editor, HWND_TOP, at.left, at.top, width, height, SWP_SHOWWINDOW);
  // The state must be set before the focus moves. HandleKillFocus would otherwise see a grid
  // without an edit and remember one to start again.
  m_edit_state = edit_date;
  m_edit_column = x;
  m_edit_row = y;
  sheet_grid::editing_grid = this;
  ::SetFocus(editor);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CSpreadsheetGrid::EndDateEdit(bool keep_focus) {
  iSpreadsheet* s = GetSpreadsheet();
  const int x = m_edit_column, y = m_edit_row;
  HWND editor = m_date_editor ? m_date_editor->window() : nullptr;
  // Asked before the editor is hidden, since hiding takes the focus away from it.
  const bool had_focus = editor && (::GetFocus() == editor || ::IsChild(editor, ::GetFocus()));
  // the editor's own focus loss as it hides ends nothing more
  m_edit_state = edit_none;
  m_edit_column = m_edit_row = 0;
  if (sheet_grid::editing_grid == this) sheet_grid::editing_grid = nullptr;
  const vq_date picked = m_date_editor ? m_date_editor->date() : vq_date();
  // a cancel, or a focus loss that moved nothing, writes nothing
  const bool cancelled = !m_date_editor || m_date_editor->result() == 2 ||
                         (m_date_editor->result() != 1 && picked == m_date_shown);
  if (editor && ::IsWindow(editor)) ::ShowWindow(editor, SW_HIDE);
  if (s && !cancelled) {
    const variant old = value_of(x, y);
    vq_date before;
    if (const vq_date* held = old.GetDate())
      before = *held;
    else
      before.SetNullDate();
    // Picking the date the cell already holds neither writes it nor runs the handlers.
    if (!(before == picked)) {
      const variant now(picked);
      s->SetCellValue(x, y, now);
      if (!CommitUserInput(x, y, now)) {
        s->SetCellValue(x, y, old);
        show_refusal();
      }
    }
  }
  RepaintCells({x, y, x + 2, y + 2});
  // The focus comes back to the grid if the editor had it and the caller does not want it
  // elsewhere.
  if (m_hWnd && had_focus && !keep_focus) ::SetFocus(m_hWnd);
}

void CSpreadsheetGrid::SetDateEditorFactory(Date_editor_factory factory) noexcept { g_date_editor_factory = factory; }

// Takes effect when the next editor window is made; one that exists stays in use.
void CSpreadsheetGrid::SetCellEditorFactory(Cell_editor_factory factory) noexcept { g_cell_editor_factory = factory; }

CSpreadsheetGrid::Cell_editor_factory CSpreadsheetGrid::cell_editor_factory() noexcept { return g_cell_editor_factory; }

// A registered message has the same number wherever its name is registered, so an editor can
// answer it without sharing a constant. It goes to the editor's own procedure with each key, and a
// nonzero answer means that the key was taken.
UINT CSpreadsheetGrid::cell_key_message() {
  static const UINT message = ::RegisterWindowMessageA("KavraSheetCellKey");
  return message;
}

Viz_interpreter* CSpreadsheetGrid::basic_interpreter() const {
  return GetDocument() ? GetDocument()->basic_interpreter() : nullptr;
}

// The cell is also reported for an open calendar or list, but the answer is true for a text edit
// alone.
bool CSpreadsheetGrid::IsEditingCell(int& column, int& row) {
  column = m_edit_column;
  row = m_edit_row;
  return m_edit_state == edit_text;
}

void CSpreadsheetGrid::BeginCellEdit(int column, int row, int value) {
  begin_edit_with_caret(column, row, caret_at, value);
}

void CSpreadsheetGrid::begin_edit_with_caret(int column, int row, int caret_mode, int caret) {
  BeginTextEdit(column, row, {}, false);
  // The start may have been refused or led to another cell, and then there is no caret to place.
  if (m_edit_state != edit_text || !editor_window() || m_edit_column != column || m_edit_row != row) return;
  const int length = ::GetWindowTextLengthA(editor_window());
  // The end of the text is the default. With caret_at, 9 in a text of 5 characters is cut to 5,
  // and a negative value also gives the end.
  int at = length;
  if (caret_mode == caret_start) at = 0;
  if (caret_mode == caret_at && caret >= 0) at = std::min(caret, length);
  ::SendMessageA(editor_window(), EM_SETSEL, static_cast<WPARAM>(at), at);
}

// Opens the shared editor over a cell. A given text replaces the cell's own and counts as a
// change; an empty one shows the cell's text as it is. The method returns quietly when the edit
// may not start, so a caller that needs to know looks at m_edit_state.
void CSpreadsheetGrid::BeginTextEdit(int column, int row, const std::string& text, bool select_all) {
  iSpreadsheet* s = GetSpreadsheet();
  if (m_disabled || !s || !m_hWnd) return;
  if (m_edit_state == edit_text && !CommitTextEdit()) return;
  const iSpreadsheet_attr_data a = merged(column, row);
  // Asked again here because callers such as BeginCellEdit do not check the attributes.
  if (a.IsReadOnly() || a.IsCollapsed()) return;
  // A sheet or cell that asks its question of the cell editor (before the
  // first change, nonzero allowing it) is not asked here.
  const kernel::iSpreadsheet_cell* own = s->get_cell(column, row);
  const bool asked_by_editor =
      g_cell_editor_factory && (s->has_callback__OnStartEdit() || (own && own->has_callback__OnStartEdit()));
  if (!asked_by_editor &&
      s->dispatch(column, row, [&](kernel::iSpreadsheet_cell& c) { return c.OnStartEdit(*s, column, row); },
                  [&] { return s->OnStartEdit(column, row); }))
    return;
  // A value with this flag keeps its text: the given text is dropped and the editor opens with the
  // current one, unmodified.
  const bool protect = value_of(column, row).IsFlagOn(0x20000000u);
  m_start_text = cell_text(column, row);
  const std::string shown = text.empty() || protect ? m_start_text : text;
  const auto r = sheet_grid::cell_rect(*s, m_view, column, row);
  DWORD style = WS_CHILD | ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  if (a.IsMultiline()) style |= ES_MULTILINE | ES_WANTRETURN;
  // a wrapping cell wraps in its editor too
  if (a.IsFlagSet(kernel::sheet_flag_wrap)) style = (style | ES_MULTILINE) & ~static_cast<DWORD>(ES_AUTOHSCROLL);
  // One pixel further in, so that the cell's left and top lines stay visible beside the editor.
  const RECT at{r.left + 1, r.top + 1, r.right, r.bottom};
  if (!take_editor(style, at)) return;
  m_editor_initial_width = at.right - at.left;
  ::SetWindowTextA(editor_window(), shown.c_str());
  // The caret goes behind the last character, or the whole text is selected. A typed first
  // character must be marked as a change, since setting the text clears that mark and
  // CommitTextEdit writes modified text only.
  const int n = static_cast<int>(shown.size());
  ::SendMessageA(editor_window(), EM_SETSEL, select_all ? 0 : static_cast<WPARAM>(n), n);
  ::SendMessageA(editor_window(), EM_SETMODIFY, text.empty() || protect ? FALSE : TRUE, 0);
  ::ShowWindow(editor_window(), SW_SHOW);
  ::SetFocus(editor_window());
  // Set once the editor is filled, so a change message from the filling finds no text edit and
  // fits nothing. The fitting is done once below.
  m_edit_state = edit_text;
  m_edit_column = column;
  m_edit_row = row;
  g_editor_face.grid = this;
  g_editor_face.x = column;
  g_editor_face.y = row;
  g_editor_face.store = true;
  sheet_grid::editing_grid = this;
  sheet_grid::active_cell_editor = &g_editor_face;
  // A message left from an earlier refusal does not belong to this edit.
  hide_refusal();
  FitCellEditorToText();
  RepaintCells({column, row, column + 2, row + 1});
}

// A multiline editor keeps its width, so this is for a single line alone. The editor grows with
// its text and shrinks back, but not below the width it began with unless the grid's edge cuts it.
void CSpreadsheetGrid::FitSingleLineEditorWidth() {
  HWND editor = editor_window();
  if (!editor || m_edit_state != edit_text || (::GetWindowLongPtrA(editor, GWL_STYLE) & ES_MULTILINE)) return;
  const std::string text = window_text(editor);
  HDC dc = ::GetDC(editor);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(editor, WM_GETFONT, 0, 0)));
  SIZE extent{};
  ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(editor, dc);
  RECT r{};
  ::GetWindowRect(editor, &r);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  const int width = r.right - r.left, wanted = extent.cx + 20;
  int fitted = width;
  // The text needs 20 pixels of spare room. From a first width of 60 a text of 70 gives 90, and
  // cutting the text down to 30 brings 60 back.
  if (width - 20 < extent.cx)
    fitted = wanted;
  else if (m_editor_initial_width < width)
    fitted = std::max(m_editor_initial_width, wanted);
  else if (extent.cx <= m_editor_initial_width && width != m_editor_initial_width)
    fitted = m_editor_initial_width;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // never past the grid's right edge
  fitted = std::max(std::min<int>(fitted, client.right - r.left), 1);
  if (fitted != width)
    ::SetWindowPos(editor, nullptr, 0, 0, fitted, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns true when the row's height was fitted. That happens for cells with the automatic height;
// for others the width alone is adjusted.
bool CSpreadsheetGrid::FitCellEditorToText() {
  iSpreadsheet* s = GetSpreadsheet();
  if (!s || m_edit_state != edit_text || !editor_window()) return false;
  FitSingleLineEditorWidth();
  const iSpreadsheet_attr_data a = merged(m_edit_column, m_edit_row);
  if (!a.IsFlagSet(kernel::sheet_flag_auto_height)) return false;
  HDC dc = ::GetDC(editor_window());
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(editor_window(), WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(editor_window(), dc);
  const int lines = std::max(static_cast<int>(::SendMessageA(editor_window(), EM_GETLINECOUNT, 0, 0)), 1);
  const int line_height = std::max<int>(metrics.tmHeight, 1);
  // Three lines of 13 pixels give 43 with the four pixels of spare room. The number of lines is
  // cut so that the text height stays within max_cell_pixels.
  const int wanted = std::min(lines, sheet_grid::max_cell_pixels / line_height) * line_height + 4;
  RECT editor{};
  ::GetWindowRect(editor_window(), &editor);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&editor), 2);
  // the row as tall as its text, never below the row's own height
  s->SetDynRowHeight(m_edit_row, -1);
  // The measured height was dropped just before, so this is the height the row has by itself and
  // not the one of the last key stroke.
  const int own = sheet_grid::row_height(*s, m_edit_row, false);
  const int height = std::max(wanted, own);
  s->SetDynRowHeight(m_edit_row, height);
  // The editor is one pixel lower than the row, because it starts one pixel below the row's top.
  if (editor.bottom - editor.top != height - 1) {
    int top = editor.top;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // a bottom past the grid's: the grid scrolls, the editor stays over its row
    if (top + height > client.bottom && top > sheet_grid::column_header_height(s)) {
      // Scrolls by what sticks out, but not so far that the editor slides under the header. With
      // the top at 300, a height of 60, a bottom edge at 330 and a header of 20 it scrolls 30.
      const int excess = std::min<int>(top + height - client.bottom, top - sheet_grid::column_header_height(s));
      sheet_grid::scroll_by_pixels_vert(*s, m_view, excess, false);
      const auto r = sheet_grid::cell_rect(*s, m_view, m_edit_column, m_edit_row);
      top = r.top + 1;
    }
    ::MoveWindow(editor_window(), editor.left, top, editor.right - editor.left, height - 1, TRUE);
    update_scroll_bars();
  }
  refresh_view();
  return true;
}

bool CSpreadsheetGrid::CommitUserInput(int column, int row, const variant& value) {
  iSpreadsheet* s = GetSpreadsheet();
  // Without a sheet there is nobody to refuse the value.
  if (!s) return true;
  // The handlers read the value as "UserInput" of the document's Basic, as it
  // was before afterwards. A handler refuses a value by raising an error; the
  // store refuses a target that fails, taking back what it changed.
  Viz_interpreter* basic = GetDocument() ? GetDocument()->basic_interpreter() : nullptr;
  std::optional<Store_vm> vm;
  basic_value before;
  basic_value* user_input = nullptr;
  if (basic) {
    vm.emplace(*basic);
    // Asked for twice, since the variable may not exist before set_value. If it did not, it is
    // left empty afterwards.
    user_input = Store_vm_commander(*vm).get_variable_ptr(vm_names::user_input);
    if (user_input) before = *user_input;
    Store_vm_commander(*vm).set_value(vm_names::user_input, value);
    user_input = Store_vm_commander(*vm).get_variable_ptr(vm_names::user_input);
  }
  // Puts the variable back on each way out, also when a handler raises an error. It is declared
  // after vm and so destroyed before it, while the variable can still be reached.
  struct Restore {
    basic_value* variable;
    basic_value& before;
    ~Restore() {
      if (variable) *variable = before;
    }
  } restore{user_input, before};
  try {
    // A nonzero answer from the cell's handler settles the value: the sheet's handler and the
    // target are not asked any more.
    if (kernel::iSpreadsheet_cell* c = s->get_cell(column, row); c && c->OnStopEdit(*s, column, row, value) != 0)
      return true;
    s->OnStopEdit(column, row, value);
  } catch (const std::exception& e) {
    m_refusal = e.what();
    return false;
  }
  if (!m_target.empty() && !WriteTarget(m_target, value)) {
    m_refusal = last_error().empty() ? std::string("The value was not accepted.") : last_error();
    return false;
  }
  return true;
}

// Returns false just when the value was refused and the editor stays open. True means that this
// edit is over or that none was running, so callers may go on to move the focus.
bool CSpreadsheetGrid::CommitTextEdit() {
  iSpreadsheet* s = GetSpreadsheet();
  if (m_edit_state != edit_text || !editor_window()) return true;
  // With the sheet gone there is no place to write to, and the text is dropped.
  if (!s) {
    CancelTextEdit();
    return true;
  }
  const int x = m_edit_column, y = m_edit_row;
  // A text that was not touched is not written, so leaving a formatted cell does not replace its
  // value by the shown text.
  const bool modified = ::SendMessageA(editor_window(), EM_GETMODIFY, 0, 0) != 0;
  if (modified) {
    const std::string text = window_text(editor_window());
    variant value(text.c_str());
    // The text of a date cell must convert before anything is written. A text that does not keeps
    // the editor open with the message.
    if (merged(x, y).GetCellKind() == kernel::sheet_kind_date) {
      try {
        value = value.converted_to(variant::vt_date);
      } catch (const std::exception&) {
        m_refusal = "\"" + text + "\" is not a date.";
        show_refusal();
        return false;
      }
    }
    const variant old = value_of(x, y);
    const bool store = g_editor_face.store;
    // Written before the handlers run so that they can read the cell, and taken back below if they
    // refuse.
    if (store) s->SetCellValue(x, y, value);
    if (!CommitUserInput(x, y, value)) {
      // Refused: nothing is lost, the editor stays with the message, and a
      // move that was to carry the edit on stays where the edit is.
      if (store) s->SetCellValue(x, y, old);
      m_next_edit_column = m_next_edit_row = 0;
      if (s->GetSelectionFocusedX(0) != x || s->GetSelectionFocusedY(0) != y) {
        SetFocusCell(x, y);
        CollapseSelection();
        refresh_view();
      }
      show_refusal();
      return false;
    }
  }
  // The caret is read while the editor still holds the text, since the end of the edit empties it.
  DWORD caret = 0;
  ::SendMessageA(editor_window(), EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
  m_last_edit_column = x;
  m_last_edit_row = y;
  m_last_edit_caret = static_cast<int>(caret);
  s->SetDynRowHeight(y, -1);
  // The value is stored by now, so the cancel serves as the common way to close the editor.
  CancelTextEdit();
  // These operations can shift or delete cells, so they wait until the edit no longer points at
  // one. They may begin a new edit, so a text edit can be running again when this method returns
  // true.
  run_pending_ops();
  return true;
}

void CSpreadsheetGrid::CancelTextEdit() {
  if (m_edit_state != edit_text) return;
  const int x = m_edit_column, y = m_edit_row;
  // the row's height follows its text again
  if (iSpreadsheet* s = GetSpreadsheet()) s->SetDynRowHeight(y, -1);
  // Cleared before the editor is hidden. Hiding it takes its focus, and editor_proc would commit
  // the text again if the state still said that an edit runs.
  m_edit_state = edit_none;
  m_edit_column = m_edit_row = 0;
  if (sheet_grid::editing_grid == this) sheet_grid::editing_grid = nullptr;
  if (sheet_grid::active_cell_editor == &g_editor_face && g_editor_face.grid == this)
    sheet_grid::active_cell_editor = nullptr;
  hide_refusal();
  if (editor_window()) {
    const bool had_focus = ::GetFocus() == editor_window();
    ::ShowWindow(editor_window(), SW_HIDE);
    ::SetWindowTextA(editor_window(), "");
    if (had_focus) ::SetFocus(m_hWnd);
  }
  RepaintCells({x, y, x + 2, y + 2});
}

// Ends a calendar or a text edit, whichever runs, and carries a text edit on to the next cell if
// one was asked for. keep_focus is for a caller whose focus is already going elsewhere.
void CSpreadsheetGrid::EndCellEdit(bool keep_focus) {
  if (m_edit_state == edit_date) {
    EndDateEdit(keep_focus);
    return;
  }
  if (m_edit_state != edit_text) return;
  const bool had_focus = ::GetFocus() == editor_window();
  if (!CommitTextEdit()) return;
  if (m_next_edit_column > 0 && m_next_edit_row > 0) {
    // The request is copied and cleared before the next edit starts, so it is used once.
    const int x = m_next_edit_column, y = m_next_edit_row, mode = m_next_edit_caret_mode;
    m_next_edit_column = m_next_edit_row = 0;
    m_next_edit_caret_x = m_next_edit_caret_y = -1;
    SetFocusCell(x, y);
    begin_edit_with_caret(x, y, mode, -1);
    if (m_edit_state == edit_text) return;  // the editor has the focus
  }
  // Reached when no other edit followed, so the keyboard goes on working in the grid.
  if (had_focus && !keep_focus) ::SetFocus(m_hWnd);
}

void CSpreadsheetGrid::run_pending_ops() {
  iSpreadsheet* s = GetSpreadsheet();
  std::vector<sheet_grid::Sheet_op> ops;
  // The list is taken out first. Operations added by the calls below land in the empty member and
  // do not disturb the loop.
  ops.swap(m_pending_ops);
  if (!s) return;
  for (const sheet_grid::Sheet_op& op : ops) {
    // A place to go on editing, counted from 0, with -1 for none. Kinds 6 and 7 bring one: after
    // deleting rows it stands in entries 1 and 2 with the caret in entry 5, otherwise in entries 0
    // and 1 with the caret in entry 4.
    int resume_x = -1, resume_y = -1;
    switch (op.kind) {
      case 1:
      case 4:
        s->ShiftCells(op.op[0], op.op[1], op.op[2], op.op[3], op.op[4]);
        break;
      case 2:
        s->InsertColumns(op.op[0], op.op[4]);
        break;
      case 3:
        s->InsertRows(op.op[0], op.op[4]);
        break;
      case 5:
        s->DeleteColumns(op.op[0], op.op[4]);
        break;
      case 6:
        s->DeleteRows(op.op[0], op.op[4]);
        resume_x = op.op[1];
        resume_y = op.op[2];
        break;
      case 7:
        resume_x = op.op[0];
        resume_y = op.op[1];
        break;
      default:
        break;
    }
    Spreadsheet_win_interface& ui = Spreadsheet_win_interface::instance();
    // The cells behind the change all moved, so every view of the sheet is asked to repaint from
    // the first cell on, unless updates are suspended.
    if (op.kind >= 1 && op.kind <= 5 && ui.suspend_count <= 0) ui.invalidate_range(s, 1, 1, INT_MAX, INT_MAX, 0);
    if (resume_x >= 0 && resume_y >= 0 && !m_disabled) {
      const iSpreadsheet_attr_data a = merged(resume_x + 1, resume_y + 1);
      // The cell to go on with gets the focus if it can be written to, and an editor if it is a
      // text or a date cell.
      if (!a.IsReadOnly()) {
        SetFocusCell(resume_x + 1, resume_y + 1);
        if (a.GetCellKind() == kernel::sheet_kind_text || a.GetCellKind() == kernel::sheet_kind_date)
          BeginCellEdit(resume_x + 1, resume_y + 1, op.kind == 6 ? op.op[5] : op.op[4]);
      }
    }
  }
  refresh_view();
}

// Shows the last refusal right under the editor, or at the top of the grid when no editor is
// visible. The message window does not take the focus, so the user can go on typing in the refused
// text.
void CSpreadsheetGrid::show_refusal() {
  if (!m_hWnd || m_refusal.empty()) return;
  RECT under{0, 0, 0, 0};
  if (editor_window() && ::IsWindowVisible(editor_window())) {
    ::GetWindowRect(editor_window(), &under);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&under), 2);
  }
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int left = std::max<LONG>(under.left, 0), top = under.bottom + 1;
  const int width = std::max<LONG>(client.right - left, 40);
  // Made at the first refusal and then reused; hide_refusal just hides it.
  if (!m_refusal_window) {
    m_refusal_window = ::CreateWindowExA(WS_EX_STATICEDGE, "STATIC", "", WS_CHILD | SS_LEFT, left, top, width, 18,
                                         m_hWnd, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ::SendMessageA(m_refusal_window, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
  }
  ::SetWindowTextA(m_refusal_window, m_refusal.c_str());
  ::SetWindowPos(m_refusal_window, HWND_TOP, left, top, width, 18, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ::MessageBeep(MB_ICONEXCLAMATION);
}

void CSpreadsheetGrid::hide_refusal() {
  if (m_refusal_window) ::ShowWindow(m_refusal_window, SW_HIDE);
}

HWND CSpreadsheetGrid::process_editor() noexcept { return g_editor; }
CSpreadsheetGrid* CSpreadsheetGrid::process_editor_grid() noexcept { return g_editor_grid; }

// Null for each grid that does not hold the shared editor at the moment, so a grid cannot change
// another one's edit by mistake.
HWND CSpreadsheetGrid::editor_window() const noexcept { return g_editor_grid == this ? g_editor : nullptr; }

// Gives this grid the shared editor with that style and place, or null when no window could be
// made. Another grid that holds it has to finish first. A system edit control is made anew if the
// styles it keeps or its parent differ, and other editors are moved and restyled.
HWND CSpreadsheetGrid::take_editor(DWORD style, const RECT& at) {
  // A handle whose window is gone must not be reused.
  if (g_editor && !::IsWindow(g_editor)) g_editor = nullptr, g_editor_grid = nullptr;
  if (g_editor_grid && g_editor_grid != this) {
    // the grid that holds it ends its edit first (a refused one is dropped)
    CSpreadsheetGrid* other = g_editor_grid;
    if (other->m_edit_state == edit_text && !other->CommitTextEdit()) other->CancelTextEdit();
    other->release_editor();
  }
  constexpr DWORD fixed_styles = ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL;
  if (g_editor && !g_cell_editor_factory &&
      ((static_cast<DWORD>(::GetWindowLongPtrA(g_editor, GWL_STYLE)) & fixed_styles) != (style & fixed_styles) ||
       ::GetParent(g_editor) != m_hWnd)) {
    // a system edit control keeps these styles, and the parent it tells,
    // for life: another is made
    ::DestroyWindow(g_editor);
    g_editor = nullptr;
    g_editor_grid = nullptr;
  }
  if (!g_editor) {
    HWND made = g_cell_editor_factory
                    ? g_cell_editor_factory(*this, style, at, editor_id)
                    : ::CreateWindowExA(0, "EDIT", "", style, at.left, at.top, at.right - at.left, at.bottom - at.top,
                                        m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(editor_id)),
                                        ::GetModuleHandleA(nullptr), nullptr);
    if (!made) return nullptr;
    g_editor = made;
    // Each new window gets the grid's procedure once, and the one it had before is kept for the
    // messages passed on. Doing this again for a reused window would make editor_proc call itself.
    g_editor_base = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(made, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSpreadsheetGrid::editor_proc)));
  } else {
    // the same window, for this grid's cell
    if (::GetParent(g_editor) != m_hWnd) ::SetParent(g_editor, m_hWnd);
    // The new style replaces all the style bits, so the two that describe the window's present
    // state are carried over.
    const auto kept = static_cast<DWORD>(::GetWindowLongPtrA(g_editor, GWL_STYLE)) & (WS_VISIBLE | WS_DISABLED);
    ::SetWindowLongPtrA(g_editor, GWL_STYLE, static_cast<LONG_PTR>(style | kept));
    ::SetWindowLongPtrA(g_editor, GWLP_ID, editor_id);
    ::MoveWindow(g_editor, at.left, at.top, at.right - at.left, at.bottom - at.top, FALSE);
  }
  // The holder and the window property must name the same grid, as editor_proc treats the editor
  // as parked otherwise.
  g_editor_grid = this;
  ::SetPropA(g_editor, "sheet_grid", this);
  ::SendMessageA(g_editor, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
  return g_editor;
}

void CSpreadsheetGrid::release_editor() {
  if (g_editor_grid != this) return;
  // Done while this grid still holds the editor, since CancelTextEdit reaches the window through
  // editor_window().
  if (m_edit_state == edit_text) CancelTextEdit();
  g_editor_grid = nullptr;
  if (!g_editor || !::IsWindow(g_editor)) return;
  ::ShowWindow(g_editor, SW_HIDE);
  ::SetPropA(g_editor, "sheet_grid", nullptr);
  ::SetWindowTextA(g_editor, "");  // the editor lets go of this grid too
  // kept outside every window, so that a grid going takes it not along
  ::SetParent(g_editor, HWND_MESSAGE);
}

// Stands in front of the editor's own procedure. A key is tried in a fixed order: navigation of a
// data entry grid, the cell and the sheet, Escape, carrying the edit to a neighbour, Enter or Tab,
// and at last the editor itself.
LRESULT CALLBACK CSpreadsheetGrid::editor_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The last message a window gets. The shared state is cleared here so that take_editor makes a
  // new editor, and the old procedure is put back for the rest.
  if (message == WM_NCDESTROY && hwnd == g_editor) {
    const WNDPROC base = g_editor_base;
    g_editor = nullptr;
    // a text edit whose window went is over
    if (g_editor_grid && g_editor_grid->m_edit_state == edit_text) g_editor_grid->m_edit_state = edit_none;
    g_editor_grid = nullptr;
    ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
    return ::CallWindowProcA(base, hwnd, message, wParam, lParam);
  }
  auto* grid = static_cast<CSpreadsheetGrid*>(::GetPropA(hwnd, "sheet_grid"));
  // A parked editor, or one whose property does not match the holder, behaves as a plain edit
  // control.
  if (!grid || grid != g_editor_grid) return ::CallWindowProcA(g_editor_base, hwnd, message, wParam, lParam);
  // arrows, Tab, every key and character, and no default button of its own
  if (message == WM_GETDLGCODE)
    return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_UNDEFPUSHBUTTON | DLGC_WANTCHARS | 0x1000000;
  // the wheel over the editor scrolls the grid
  if (message == WM_MOUSEWHEEL) {
    grid->HandleMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), GET_X_LPARAM(lParam),
                           GET_Y_LPARAM(lParam));
    return TRUE;
  }
  // In a data entry grid Enter and the arrows move on in the form, so the grid window gets them
  // and the text does not.
  if (message == WM_KEYDOWN && grid->m_data_entry &&
      (wParam == VK_RETURN || wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN)) {
    ::SendMessageA(grid->m_hWnd, navigation_message, wParam, 0);
    return 0;
  }
  // the editor's cell and sheet see the key first
  if (message == WM_KEYDOWN && ::CallWindowProcA(g_editor_base, hwnd, cell_key_message(), wParam, lParam) != 0)
    return 0;
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
    grid->CancelTextEdit();
    return 0;
  }
  if (message == WM_KEYDOWN && grid->carry_edit(static_cast<UINT>(wParam))) return 0;
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_TAB)) {
    // The focus moves on after an accepted value. A refused one keeps the editor, and the key is
    // used up in both cases.
    if (grid->CommitTextEdit()) {
      iSpreadsheet* s = grid->GetSpreadsheet();
      const int old_x = s->GetSelectionFocusedX(0), old_y = s->GetSelectionFocusedY(0);
      grid->move_focus(wParam == VK_TAB ? 1 : 0, wParam == VK_RETURN ? 1 : 0);
      grid->CollapseSelection();
      grid->after_focus_move(old_x, old_y, false);
    }
    return 0;
  }
  // The characters that follow the keys handled above. An edit control would beep at them or put
  // them into the text.
  if (message == WM_CHAR && (wParam == '\r' || wParam == 27 || wParam == '\t')) return 0;
  // the grid's menu, not the edit control's own
  if (message == WM_CONTEXTMENU) {
    grid->OnEditorContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return 0;
  }
  if (message == WM_KILLFOCUS) {
    HWND next = reinterpret_cast<HWND>(wParam);
    // The editor handles the loss first, before the commit below hides and empties it.
    const LRESULT result = ::CallWindowProcA(g_editor_base, hwnd, message, wParam, lParam);
    // Leaving for another window commits; a refusal keeps the editor.
    if (grid->m_edit_state == edit_text && next != grid->m_hWnd && next != grid->m_refusal_window)
      grid->EndCellEdit(true);
    return result;
  }
  return ::CallWindowProcA(g_editor_base, hwnd, message, wParam, lParam);
}

// Moves the edit to a neighbouring cell when a key would take the caret out of the text; true
// means that the key was used. This is for cells with the automatic stop switched on.
bool CSpreadsheetGrid::carry_edit(UINT key) {
  if (m_edit_state != edit_text || !editor_window() || !merged(m_edit_column, m_edit_row).IsAutoStopEditOn()) return false;
  const bool multiline = (::GetWindowLongPtrA(editor_window(), GWL_STYLE) & ES_MULTILINE) != 0;
  const auto line = static_cast<int>(::SendMessageA(editor_window(), EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0));
  const auto lines = static_cast<int>(::SendMessageA(editor_window(), EM_GETLINECOUNT, 0, 0));
  DWORD from = 0, to = 0;
  ::SendMessageA(editor_window(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  // Tab is excepted because Shift gives it its direction.
  const bool plain = key == VK_TAB || !modifier_down();
  if (!plain) return false;  // with Shift, Ctrl or Alt the caret stays in the cell
  switch (key) {
    case VK_UP:
      // In a text of several lines the caret first walks through the lines, and the edit moves on
      // from the first one, or with Down from the last.
      return (!multiline || line == 0) && EditCellAbove(1, -1, 0, false);
    case VK_DOWN:
      return (!multiline || line >= lines - 1) && EditCellBelow(1, -1, 0, false);
    case VK_PRIOR:
      return EditCellAbove(1, -1, 0, true);
    case VK_NEXT:
      return EditCellBelow(1, -1, 0, true);
    case VK_LEFT:
      // The caret must stand at the very start with nothing selected. Right does the same at the
      // end: in a text of 3 characters the caret has to be at 3.
      return from == to && from == 0 && EditPreviousCell();
    case VK_RIGHT:
      return from == to && static_cast<int>(to) >= ::GetWindowTextLengthA(editor_window()) && EditNextCell();
    case VK_TAB:
      // at the range's edge the edit stays where it is
      if (!(::GetKeyState(VK_SHIFT) < 0 ? EditPreviousCell() : EditNextCell())) ::MessageBeep(MB_OK);
      return true;
    default:
      return false;
  }
}

LRESULT CSpreadsheetGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The process's editor outlives the grid: it leaves before the grid's children go.
  if (message == WM_DESTROY) {
    // The text is committed while the window still exists, and the release then moves the shared
    // editor out of the grid before Windows destroys the children.
    if (m_edit_state == edit_text) CommitTextEdit();
    release_editor();
  }
  // Message 1025 ends a running cell edit.
  if (message == WM_USER + 1) {
    // The end of an edit comes as a message so that it runs after the handler that asked for it
    // has returned. If nothing is being edited any more, the cell noted to go on with is
    // forgotten.
    if ((m_edit_state == edit_text && editor_window()) || (m_edit_state == edit_date && m_date_editor))
      EndCellEdit(false);
    else
      m_next_edit_column = m_next_edit_row = 0;  // the edit it was for ended already
    return 1;
  }
  // Each change of the text fits the editor and, in cells with the automatic height, the row.
  if (message == WM_COMMAND && editor_window() && reinterpret_cast<HWND>(lParam) == editor_window() && HIWORD(wParam) == EN_CHANGE) {
    FitCellEditorToText();
    return 0;
  }
  if (message == WM_CONTEXTMENU) {
    OnContextMenu(reinterpret_cast<HWND>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return 0;
  }
  if (message == WM_MEASUREITEM || message == WM_DRAWITEM || message == WM_EXITMENULOOP) {
    // The menu manager is asked about owner-drawn items, and what it does not take goes on to the
    // base class.
    if (LRESULT answer = 0; menu_manager.OnPopupMenuMessage(message, wParam, lParam, answer)) return answer;
  }
  if (message == repaint_cells_message) {
    OnRepaintCellsMessage();
    return 0;
  }
  // Whoever takes the mouse ends a selection or border drag.
  if (message == WM_CAPTURECHANGED) {
    // The capture can be lost without the button being let go, for instance to a message box.
    // Mouse moves after that must neither select nor size.
    m_capturing = false;
    m_resize_column = m_resize_row = 0;
  }
  return CGridFace::WindowProc(message, wParam, lParam);
}

/*
 * Shows the grid model m_grid in a Win32 child window and turns window messages into calls on it.
 * WindowProc passes keys, characters and mouse presses to helpers that move the focus, let the
 * focused item act, or open an editor, list or picker. The editor and the list are child controls
 * subclassed to child_proc, which ends them through EndEdit and CloseDropDown; the openers refuse
 * while m_editor or m_list is set. The model reports back through two callbacks, for areas to
 * redraw and for scrolling, and paint draws it off screen before copying it to the window.
 */
#include "platform/vqgrd/win/classic_grid.h"

#include <windowsx.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/kernel/binding/user_operations.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vqprp/win/user_dialog.h"
#include "platform/vudure/win/gdi_canvas.h"
#include "platform/vudure/win/gdi_objects.h"
#include "platform/viz_os/file_names.h"

namespace {

// The tilt of a wheel (and a touch pad's sideways stroke).
constexpr UINT mouse_h_wheel = 0x020E;

// Registered during static initialisation, so the class exists before a grid is created.
// CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, on which editing by double click
// depends. There is no background brush because paint covers the whole client area.
const bool g_grid_class = [] {
  WNDCLASSA wc{};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = classic_grid_class;
  return AfxRegisterClass(wc) != FALSE;
}();

// COLORREF keeps red in the low byte, so the channels must be swapped: 0xFF8000 gives red 255,
// green 128, blue 0, which is stored as 0x000080FF.
COLORREF colour_of(std::uint32_t rgb) {
  // grid colours are 0xRRGGBB
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Draws the model's shapes on a device context it does not own. The context must outlive the
// canvas, because the destructor selects the earlier font back into it. Drawing relies on the
// background mode staying TRANSPARENT, so a method that changes the mode puts it back.
class Gdi_grid_canvas final : public vqgrd::iGrid_canvas {
public:
  Gdi_grid_canvas(HDC dc, HFONT font, const CVQClassicGrid::Icon_painter* icons)
      : m_dc(dc), m_icons(icons), m_grid_font(font) {
    // The font found here is kept for the destructor; leaving the grid's font selected would keep
    // it in use by the context when its owner deletes it.
    m_old = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
  }
  ~Gdi_grid_canvas() override { ::SelectObject(m_dc, m_old); }
  Gdi_grid_canvas(const Gdi_grid_canvas&) = delete;
  Gdi_grid_canvas& operator=(const Gdi_grid_canvas&) = delete;
  void select_font(const CLogFont* font) override {
    // the cache keeps the fonts of the cells for the process
    ::SelectObject(m_dc, font ? gdi().font(*font) : m_grid_font);
  }
  // With ETO_OPAQUE and no characters, ExtTextOut paints the rectangle in the background colour,
  // so no brush has to be made and deleted for each fill.
  void fill(const Vu_rect& r, std::uint32_t colour) override {
    const RECT rc{r.left, r.top, r.right, r.bottom};
    ::SetBkColor(m_dc, colour_of(colour));
    ::ExtTextOutA(m_dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
  }
  // LineTo leaves out its end point, so the four lines run round the rectangle and each corner is
  // drawn by the line that starts there. For {0, 0, 10, 5} the frame covers x 0 to 9 and y 0 to 4,
  // inside the exclusive right and bottom edges.
  void frame(const Vu_rect& r, std::uint32_t colour) override {
    line({r.left, r.top}, {r.right - 1, r.top}, colour);
    line({r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, colour);
    line({r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}, colour);
    line({r.left, r.bottom - 1}, {r.left, r.top}, colour);
  }
  void line(Vu_point from, Vu_point to, std::uint32_t colour) override {
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour_of(colour));
    HGDIOBJ old = ::SelectObject(m_dc, pen);
    ::MoveToEx(m_dc, from.x, from.y, nullptr);
    ::LineTo(m_dc, to.x, to.y);
    ::SelectObject(m_dc, old);
    ::DeleteObject(pen);
  }
  void hatch(const Vu_rect& r, int style, std::uint32_t colour, std::uint32_t back) override {
    const RECT rc{r.left, r.top, r.right, r.bottom};
    HBRUSH brush = ::CreateHatchBrush(style, colour_of(colour));
    if (!brush) return;
    // In OPAQUE mode the gaps between the hatch lines take the back colour. The old mode and
    // colour are restored afterwards, since text drawn later expects a transparent background.
    const int mode = ::SetBkMode(m_dc, OPAQUE);
    const COLORREF old = ::SetBkColor(m_dc, colour_of(back));
    ::FillRect(m_dc, &rc, brush);
    ::SetBkColor(m_dc, old);
    ::SetBkMode(m_dc, mode);
    ::DeleteObject(brush);
  }
  // The width stays 1 because CreatePen draws dashed and dotted styles only at that width; a wider
  // pen turns solid. The gaps show what lies beneath, as the background mode is transparent.
  void styled_line(Vu_point from, Vu_point to, int pen_style, std::uint32_t colour) override {
    HPEN pen = ::CreatePen(pen_style, 1, colour_of(colour));
    if (!pen) return;
    HGDIOBJ old = ::SelectObject(m_dc, pen);
    ::MoveToEx(m_dc, from.x, from.y, nullptr);
    ::LineTo(m_dc, to.x, to.y);
    ::SelectObject(m_dc, old);
    ::DeleteObject(pen);
  }
  void text(const Vu_rect& r, std::string_view text, std::uint32_t colour, int align) override {
    RECT rc{r.left, r.top, r.right, r.bottom};
    ::SetTextColor(m_dc, colour_of(colour));
    // 2 aligns right, 1 centres, and other values align left. DT_NOPREFIX, below, keeps an
    // ampersand in a cell's text from becoming an underline.
    const UINT h = align == 2 ? DT_RIGHT : align == 1 ? DT_CENTER : DT_LEFT;
    const std::wstring wide = viz_os::wide_text(text);
    ::DrawTextW(m_dc, wide.data(), static_cast<int>(wide.size()), &rc,
                h | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }

  void icon(const Vu_rect& r, std::int64_t icon_id) override {
    // Both the pointer and the function it points to may be empty, and then nothing is drawn. The
    // last argument tells the painter an icon (false) from a picture (true).
    if (m_icons && *m_icons) (void)(*m_icons)(m_dc, RECT{r.left, r.top, r.right, r.bottom}, icon_id, false);
  }
  // Returns false when there is no painter, so the caller can tell that nothing was drawn.
  bool picture(const Vu_rect& r, std::int64_t picture_id) override {
    return m_icons && *m_icons && (*m_icons)(m_dc, RECT{r.left, r.top, r.right, r.bottom}, picture_id, true);
  }
  // Made on the first request and kept for the life of this canvas, which owns it; callers must
  // not delete the pointer or hold it longer.
  Vu_canvas* drawing_canvas() override {
    if (!m_drawing) m_drawing = std::make_unique<Gdi_canvas>(m_dc);
    return m_drawing.get();
  }

private:
  HDC m_dc;
  // The font that was selected before this canvas took the context.
  HGDIOBJ m_old;
  std::unique_ptr<Gdi_canvas> m_drawing;
  // Points at the grid's own painter and is not owned.
  const CVQClassicGrid::Icon_painter* m_icons;
  HFONT m_grid_font;
};

// FromHandlePermanent finds just windows already attached to a CWnd object and makes no temporary
// one. The cast then gives null for a parent of another class, which child_proc tests.
CVQClassicGrid* owner_of(HWND child) {
  CWnd* w = CWnd::FromHandlePermanent(::GetParent(child));
  return dynamic_cast<CVQClassicGrid*>(w);
}

}  // namespace

CVQClassicGrid::CVQClassicGrid() {
  m_grid.on_invalidate = [this](const Vu_rect& r) {
    // The model can change before the window is created, when there is nothing to redraw.
    if (!m_hWnd) return;
    const RECT rc{r.left, r.top, r.right, r.bottom};
    ::InvalidateRect(m_hWnd, &rc, FALSE);
  };
  m_grid.on_scrolled = [this] { update_scroll_bar(); };
}

CVQClassicGrid::~CVQClassicGrid() {
  if (m_font) ::DeleteObject(m_font);
}

BOOL CVQClassicGrid::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // A bare grid gets neither scroll bar nor sunken edge, and update_scroll_bar leaves it alone for
  // the same reason. WS_CLIPCHILDREN keeps the copy made in paint from drawing over an open editor
  // or list.
  const DWORD frame = m_bBare ? 0 : WS_VSCROLL;
  if (!CreateEx(m_bBare ? 0 : WS_EX_CLIENTEDGE, classic_grid_class, "", style | WS_CHILD | frame | WS_TABSTOP | WS_CLIPCHILDREN,
                rect, parent, id))
    return FALSE;
  LOGFONTA lf{};
  // A negative height asks for characters 11 units high, without the internal leading that a
  // positive height would include.
  lf.lfHeight = -11;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, "Arial", LF_FACESIZE);
  m_font = ::CreateFontIndirectA(&lf);
  RECT rc{};
  ::GetClientRect(m_hWnd, &rc);
  // Set explicitly once the window exists, so the model has its size and the scroll bar its range
  // before the first paint.
  m_grid.SetClientSize(rc.right, rc.bottom);
  update_scroll_bar();
  return TRUE;
}

// Runs on plain mouse moves, so it has to be cheap when nothing changes: the tooltip control is
// touched only when the text differs or the same text belongs to another cell. Off the cells the
// item is null and the text empty, which removes the current tip.
void CVQClassicGrid::update_tip(Vu_point at) {
  const vqgrd::Grid_hit hit = m_grid.HitTest(at);
  vqgrd::CVQGridItem* item = hit.part == vqgrd::Grid_part::cell ? m_grid.GetItem(hit.col, hit.row) : nullptr;
  std::string text;
  if (item) {
    HDC dc = ::GetDC(m_hWnd);
    // Widths are measured in the grid's font, as the item compares its text with the cell's width
    // to decide whether a tip is needed.
    HGDIOBJ old = m_font ? ::SelectObject(dc, m_font) : nullptr;
    const auto measure = [dc](std::string_view t) {
      SIZE size{};
      ::GetTextExtentPoint32A(dc, t.data(), static_cast<int>(t.size()), &size);
      return static_cast<int>(size.cx);
    };
    if (!item->GetHelperText(hit.cell.right - hit.cell.left, measure, text)) text.clear();
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
  }
  // Two empty texts count as equal whatever the cell, so moving between cells without a tip does
  // no work.
  if (text == m_tip_text && (text.empty() || (hit.col == m_tip_col && hit.row == m_tip_row))) return;
  TOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = m_hWnd;
  tool.uId = 1;
  // The old tool goes before m_tip_text is replaced, because a non-empty m_tip_text is the sign
  // that a tool is registered. The window handle and the id 1 identify it.
  if (m_tip && !m_tip_text.empty()) ::SendMessageA(m_tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  m_tip_text = std::move(text);
  m_tip_col = hit.col;
  m_tip_row = hit.row;
  if (m_tip_text.empty()) return;
  // The tooltip window is made when the first text needs it and then reused.
  if (!m_tip) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    m_tip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                              AfxGetInstanceHandle(), nullptr);
    if (!m_tip) return;
  }
  // the tool is the cell: the tip shows while the mouse rests on it
  tool.uFlags = TTF_SUBCLASS;
  tool.rect = RECT{hit.cell.left, hit.cell.top, hit.cell.right, hit.cell.bottom};
  tool.lpszText = m_tip_text.data();
  ::SendMessageA(m_tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

// Positions are counted in rows. With 100 rows and a page of 20, nMax is 99 and the thumb stops at
// 99 - 20 + 1 = 80, the row that puts the last page in view. SIF_DISABLENOSCROLL greys the bar
// when everything fits instead of hiding it, so the client width does not jump.
void CVQClassicGrid::update_scroll_bar() {
  if (!m_hWnd || m_bBare) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  si.nMax = std::max(0, m_grid.GetRowNumber() - 1);
  si.nPage = static_cast<UINT>(m_grid.page_rows());
  si.nPos = m_grid.top_row();
  ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CVQClassicGrid::paint(HDC dc) {
  RECT rc{};
  ::GetClientRect(m_hWnd, &rc);
  // The bitmap is at least one pixel each way, so a window with an empty client area still asks
  // for a valid size.
  Memory_dc back(std::max(1L, rc.right), std::max(1L, rc.bottom));
  if (!back.valid()) return;
  {
    // The inner block ends the canvas before the copy, so the off-screen context has its own font
    // back by then.
    Gdi_grid_canvas canvas(back.dc(), m_font, &m_icon_painter);
    m_grid.Paint(canvas);
    // While a search is typed in the list, the focused cell is painted over with the search text;
    // the item itself is unchanged until CloseDropDown commits.
    if (m_list && m_search && !m_search->typed().empty()) {
      // the typed text, then its completion on the focus colour
      const Vu_rect r = m_grid.cell_rect(m_grid.focus_col(), m_grid.focus_row());
      const std::string typed = m_search->typed();
      canvas.fill(r, vqgrd::grid_colour::window);
      SIZE size{};
      ::GetTextExtentPoint32A(back.dc(), typed.c_str(), static_cast<int>(typed.size()), &size);
      // For a cell from x 10 to 110 and typed text 30 wide, the text takes 13 to 43 and the
      // completion 43 to 110. Text wider than the cell is cut at its right edge and leaves no room
      // for a completion.
      const Vu_rect typed_rect{r.left + 3, r.top, std::min(r.right, r.left + 3 + static_cast<int>(size.cx)), r.bottom};
      canvas.text(typed_rect, typed, vqgrd::grid_colour::text, 0);
      const Vu_rect rest{typed_rect.right, r.top + 1, r.right, r.bottom - 1};
      if (const std::string completion = m_search->completion(); !completion.empty() && rest.right > rest.left) {
        canvas.fill(rest, vqgrd::grid_colour::focus);
        canvas.text(rest, completion, vqgrd::grid_colour::text, 0);
      }
    }
  }
  ::BitBlt(dc, 0, 0, rc.right, rc.bottom, back.dc(), 0, 0, SRCCOPY);
}

// Opens the edit control over the item that edited_item names: the fixed cell set by
// BeginFixedEdit, otherwise the focused cell. Returns false if an editor or list is already open,
// if the item is missing or not editable, or if the control cannot be made.
bool CVQClassicGrid::BeginEdit(const std::string& start_text, bool select_all) {
  if (m_editor || m_list) return false;
  vqgrd::CVQGridItem* item = edited_item();
  if (!item || !item->IsEditable()) return false;
  const Vu_rect r = m_edit_fixed_row > 0 ? m_grid.fixed_rect(m_edit_col, m_edit_fixed_row)
                                         : m_grid.cell_rect(m_grid.focus_col(), m_grid.focus_row());
  m_editor = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, r.left,
                               r.top, r.width() - 1, r.height() - 1, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(classic_grid_child::editor)),
                               ::GetModuleHandleA(nullptr), nullptr);
  if (!m_editor) return false;
  ::SendMessageA(m_editor, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
  AfxSetWindowText(m_editor, start_text.c_str());
  // The control's own procedure is kept, because child_proc passes on what it does not handle.
  // This must be in place before the focus moves to the editor and keys begin to arrive.
  m_editor_proc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(m_editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CVQClassicGrid::child_proc)));
  const int n = ::GetWindowTextLengthW(m_editor);  // characters, not bytes
  ::SendMessageA(m_editor, EM_SETSEL, select_all ? 0 : n, n);
  ::SetFocus(m_editor);
  return true;
}

// Closes the editor, writing its text first if commit is set. When the item refuses the text the
// editor stays open with the text in it, m_error holds what the item reported, and false is
// returned. With commit false an open editor closes without writing.
bool CVQClassicGrid::EndEdit(bool commit) {
  if (!m_editor) return false;
  m_error.clear();
  if (commit) {
    const std::string text = AfxGetWindowText(m_editor);
    vqgrd::CVQGridItem* item = edited_item();
    if (!item || !(m_presentation_edit ? item->CommitPresentation(text, m_error) : item->CommitText(text, m_error))) {
      ::MessageBeep(MB_ICONWARNING);
      return false;
    }
  }
  // Both marks are reset only after the commit, which needs them to find the item and choose the
  // way of writing. Left set, they would steer the next edit to the wrong cell or the wrong
  // commit.
  m_edit_fixed_row = 0;
  m_presentation_edit = false;
  // The member is cleared before the window is destroyed: destroying a focused control sends
  // WM_KILLFOCUS to child_proc, which would otherwise find the editor still current and end it
  // again.
  HWND editor = std::exchange(m_editor, nullptr);
  ::DestroyWindow(editor);
  ::SetFocus(m_hWnd);
  m_grid.InvalidateAll();
  return true;
}

// Edits the item's presentation text instead of its value. The mark is set once the editor is
// open, so a failed start leaves later edits committing through CommitText.
bool CVQClassicGrid::BeginPresentationEdit() {
  if (m_editor || m_list || m_grid.focus_fixed_row() > 0) return false;
  vqgrd::CVQGridItem* item = m_grid.GetItem(m_grid.focus_col(), m_grid.focus_row());
  const std::optional<std::string> text = item ? item->GetPresentationText() : std::nullopt;
  if (!text || !BeginEdit(*text, true)) return false;
  m_presentation_edit = true;
  return true;
}

namespace {
// One function shared by all grids in the process; null means that date cells go to RunPicker.
CVQClassicGrid::Date_drop_down g_date_drop_down = nullptr;
}  // namespace

void CVQClassicGrid::SetDateDropDown(Date_drop_down open) noexcept { g_date_drop_down = open; }
CVQClassicGrid::Date_drop_down CVQClassicGrid::GetDateDropDown() noexcept { return g_date_drop_down; }

// Calls the program's calendar and waits for it to return. Messages may be handled meanwhile, so
// m_bDateDropped blocks a second calendar, and neither the window nor the item is taken for
// granted afterwards.
bool CVQClassicGrid::open_date_drop_down(vqgrd::CVQGridItem& item) {
  if (!g_date_drop_down || m_bDateDropped) return false;
  const Vu_rect r = m_grid.cell_rect(m_grid.focus_col(), m_grid.focus_row());
  RECT cell{r.left, r.top, r.right, r.bottom};
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&cell), 2);
  vq_date date = item.GetPickerDate();
  const int col = m_grid.focus_col(), row = m_grid.focus_row();
  // The handle is copied to a local so that, if the grid was destroyed during the call, the check
  // can be made and the function left without touching a member.
  HWND self = m_hWnd;
  m_bDateDropped = true;
  const bool chosen = g_date_drop_down(m_hWnd, cell, date);
  if (!::IsWindow(self)) return false;
  m_bDateDropped = false;
  ::SetFocus(m_hWnd);
  m_error.clear();
  // the cell may have gone while the calendar was open
  vqgrd::CVQGridItem* still = m_grid.GetItem(col, row);
  bool ok = false;
  // The item is looked up again by column and row, and takes the date only if that place still
  // holds a date cell.
  if (chosen && still && still->GetPicker() == vqgrd::Grid_picker::date) ok = still->ChooseDate(date, m_error);
  m_grid.InvalidateAll();
  return ok;
}

vqgrd::CVQGridItem* CVQClassicGrid::edited_item() {
  return m_edit_fixed_row > 0 ? m_grid.GetFixedItem(m_edit_col, m_edit_fixed_row)
                              : m_grid.GetItem(m_grid.focus_col(), m_grid.focus_row());
}

bool CVQClassicGrid::BeginFixedEdit(int col, int fixed_row) {
  if (m_editor || m_list || fixed_row <= 0) return false;
  vqgrd::CVQGridItem* item = m_grid.GetFixedItem(col, fixed_row);
  if (!item) return false;
  // These are set before BeginEdit because it reads them to find both the item and the rectangle.
  // If it fails, the row goes back to 0, so the next edit means the focused cell again.
  m_edit_col = col;
  m_edit_fixed_row = fixed_row;
  if (!BeginEdit(item->GetEditText(), true)) {
    m_edit_fixed_row = 0;
    return false;
  }
  return true;
}

bool CVQClassicGrid::OpenDropDown() { return open_drop_down(0); }

// Tries the ways of choosing in order: the date drop-down, RunPicker for an item with a picker,
// RunChoiceTool, and last the built-in list box. The typed character, 0 when there is none, is
// handed to the choice tool; for the list box the caller feeds it to the search afterwards.
bool CVQClassicGrid::open_drop_down(char typed) {
  if (m_editor || m_list) return false;
  vqgrd::CVQGridItem* item = m_grid.GetItem(m_grid.focus_col(), m_grid.focus_row());
  if (!item || !item->IsEditable() || !item->HasDropDown()) return false;
  const Vu_rect r = m_grid.cell_rect(m_grid.focus_col(), m_grid.focus_row());
  // the program's date drop-down, where it gave one, before the owner's picker
  if (item->GetPicker() == vqgrd::Grid_picker::date && g_date_drop_down) return open_date_drop_down(*item);
  if (item->GetPicker() != vqgrd::Grid_picker::none) {
    m_error.clear();
    const bool shown = RunPicker(*item, r);
    m_grid.InvalidateAll();
    return shown;
  }
  m_error.clear();
  if (RunChoiceTool(*item, r, typed)) {
    m_grid.InvalidateAll();  // the cell may be made anew: it is not used again
    return true;
  }
  const std::vector<std::string> choices = item->GetChoices();
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Between one and eight rows are shown. Twelve choices at a row height of 17 give 8 * 17 + 4 =
  // 140 pixels. If the cell spans 183 to 200 in a client area 300 high, 200 + 140 does not fit, so
  // the list opens above at 43. Where neither side has room it stays below.
  const int rows = std::clamp(static_cast<int>(choices.size()), 1, 8);
  int top = r.bottom;
  const int height = rows * m_grid.row_height() + 4;
  if (top + height > client.bottom && r.top - height >= 0) top = r.top - height;
  m_list = ::CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY,
                             r.left, top, std::max(r.width(), 120), height, m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(classic_grid_child::drop_down)),
                             ::GetModuleHandleA(nullptr), nullptr);
  if (!m_list) return false;
  ::SendMessageA(m_list, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
  ::SendMessageA(m_list, LB_SETITEMHEIGHT, 0, m_grid.row_height());
  for (const std::string& c : choices) AfxSendTextMessage(m_list, LB_ADDSTRING, 0, c);
  ::SendMessageA(m_list, LB_SETCURSEL, static_cast<WPARAM>(std::max(0, item->GetChosenIndex())), 0);
  m_list_proc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CVQClassicGrid::child_proc)));
  m_search = item->BeginChoiceSearch(choices);
  ::SetFocus(m_list);
  return true;
}

// Closes the list in every case, even when the item refuses the choice; unlike EndEdit, the false
// result then just reports the refusal. The item must act before the list and the search are gone,
// since both are read for the choice.
bool CVQClassicGrid::CloseDropDown(bool choose) {
  if (!m_list) return false;
  m_error.clear();
  bool ok = true;
  if (choose) {
    const int index = static_cast<int>(::SendMessageA(m_list, LB_GETCURSEL, 0, 0));
    vqgrd::CVQGridItem* item = m_grid.GetItem(m_grid.focus_col(), m_grid.focus_row());
    // A negative current() means that the typed text matched no choice, so the text itself is
    // offered to the item. Without typed text the list's own selection counts.
    if (item && m_search && m_search->current() < 0 && !m_search->typed().empty())
      ok = item->CommitText(m_search->typed(), m_error);  // typed text that names no choice: the cell's to take
    else
      ok = item && index >= 0 && item->Choose(index, m_error);
  }
  // Cleared first, as in EndEdit, so that the WM_KILLFOCUS sent during destruction does not close
  // the list again.
  HWND list = std::exchange(m_list, nullptr);
  m_search.reset();
  ::DestroyWindow(list);
  ::SetFocus(m_hWnd);
  m_grid.InvalidateAll();
  return ok;
}

// Adds one character to the search. A character the search refuses beeps and leaves the selection
// as it was.
bool CVQClassicGrid::SearchDropDown(char c) {
  if (!m_list || !m_search) return false;
  if (!m_search->type(c)) {
    ::MessageBeep(MB_OK);
    return false;
  }
  show_search();
  return true;
}

void CVQClassicGrid::show_search() {
  if (m_search && m_search->current() >= 0)
    ::SendMessageA(m_list, LB_SETCURSEL, static_cast<WPARAM>(m_search->current()), 0);
  // the focused cell shows the typed text and its completion
  const Vu_rect r = m_grid.cell_rect(m_grid.focus_col(), m_grid.focus_row());
  const RECT rc{r.left, r.top, r.right, r.bottom};
  ::InvalidateRect(m_hWnd, &rc, FALSE);
}

// Stands in front of the procedures of both the editor and the list; comparing the handle with
// m_editor tells which one a message is for. After EndEdit or CloseDropDown the control may be
// destroyed, so those branches return without calling the base procedure.
LRESULT CALLBACK CVQClassicGrid::child_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CVQClassicGrid* grid = owner_of(hwnd);
  if (!grid) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  const bool is_editor = hwnd == grid->m_editor;
  WNDPROC base = is_editor ? grid->m_editor_proc : grid->m_list_proc;
  // Claims all keys, so that a dialog around the grid does not take Enter, Escape or Tab before
  // the code below sees them.
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (message == WM_KEYDOWN) {
    if (wParam == VK_ESCAPE) {
      if (is_editor)
        grid->EndEdit(false);
      else
        grid->CloseDropDown(false);
      return 0;
    }
    if (wParam == VK_RETURN || (wParam == VK_TAB && is_editor)) {
      if (is_editor)
        grid->EndEdit(true);
      else
        grid->CloseDropDown(true);
      return 0;
    }
    // Backspace shortens the typed search, and Up and Down step through it once something is
    // typed. With nothing typed, the arrows go to the list box and move its selection.
    if (!is_editor && grid->m_search && wParam == VK_BACK) {
      grid->m_search->backspace();
      grid->show_search();
      return 0;
    }
    if (!is_editor && grid->m_search && !grid->m_search->typed().empty() && (wParam == VK_UP || wParam == VK_DOWN)) {
      // Up and Down walk the choices from the one the typed text picked
      grid->m_search->step(wParam == VK_DOWN ? 1 : -1);
      grid->show_search();
      return 0;
    }
  }
  // The characters that follow Enter, Escape and Tab are dropped. If a commit was refused the
  // editor is still there, and a single-line edit control would beep at them.
  if (message == WM_CHAR && (wParam == '\r' || wParam == 27 || wParam == '\t')) return 0;
  if (!is_editor && message == WM_CHAR && wParam >= 32) {
    // typed search: the cell's search picks the choice the text begins
    grid->SearchDropDown(static_cast<char>(wParam));
    return 0;
  }
  if (!is_editor && message == WM_LBUTTONDBLCLK) {
    ::CallWindowProcA(base, hwnd, WM_LBUTTONDOWN, wParam, lParam);
    grid->CloseDropDown(true);
    return 0;
  }
  if (message == WM_KILLFOCUS) {
    // The base procedure runs first, while the control still exists; the calls below may destroy
    // it.
    const LRESULT r = ::CallWindowProcA(base, hwnd, message, wParam, lParam);
    // leaving the editor writes it; leaving the list drops it
    const HWND to = reinterpret_cast<HWND>(wParam);
    // A focus that goes to the control itself or to a child of it does not count as leaving.
    if (to != hwnd && ::GetParent(to) != hwnd) {
      if (is_editor && grid->m_editor == hwnd) {
        // A refused text cannot keep the editor open once the focus has left, so the second call
        // drops it.
        if (!grid->EndEdit(true)) grid->EndEdit(false);
      } else if (!is_editor && grid->m_list == hwnd) {
        grid->CloseDropDown(false);
      }
    }
    return r;
  }
  return ::CallWindowProcA(base, hwnd, message, wParam, lParam);
}

// Fixed rows count from 1: the header rows run to extra, and the footer rows follow. With
// header_rows_no 4 and one footer row, extra is 2, so 1 and 2 are header rows and 3 is the footer.
// Up from 3 goes to the last data row, or to 2 if there are no rows; Down from 2 goes to data row
// 0, or to 3. At the outer ends the key is taken but nothing moves.
bool CVQClassicGrid::on_fixed_key(UINT key) {
  const int col = m_grid.focus_col(), fixed = m_grid.focus_fixed_row();
  const int footer = m_grid.footer_rows_no(), extra = m_grid.header_rows_no() - 1 - footer;
  const int rows = m_grid.GetRowNumber();
  const bool in_header = fixed <= extra;
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
      m_grid.SetFocusFixedCell(col + (key == VK_LEFT ? -1 : 1), fixed);
      return true;
    case VK_UP:
      if (in_header ? fixed > 1 : fixed > extra + 1)
        m_grid.SetFocusFixedCell(col, fixed - 1);
      else if (!in_header && rows > 0)
        m_grid.SetFocusCell(col, rows - 1);
      else if (!in_header && extra > 0)
        m_grid.SetFocusFixedCell(col, extra);
      return true;
    case VK_DOWN:
      if (in_header ? fixed < extra : fixed < extra + footer)
        m_grid.SetFocusFixedCell(col, fixed + 1);
      else if (in_header && rows > 0)
        m_grid.SetFocusCell(col, 0);
      else if (in_header && footer > 0)
        m_grid.SetFocusFixedCell(col, extra + 1);
      return true;
    case VK_F2:
    case VK_RETURN:
      return BeginFixedEdit(col, fixed);
    default:
      return false;
  }
}

// Safe to call at any time in effect: OnCloseSearch runs only if some search text was there, so it
// is told once for each search.
void CVQClassicGrid::close_row_search() {
  if (m_row_search.empty()) return;
  m_row_search.clear();
  OnCloseSearch();
}

// Returns true when the key was used; WindowProc lets the others go on to the base class. A
// running row search is asked first, then a focused fixed cell, then the item, and the grid's own
// movement comes after these.
bool CVQClassicGrid::on_key(UINT key) {
  if (!m_row_search.empty()) {
    if (key == VK_BACK) {
      // Shortening the text leaves the focused row where it is; the next typed character searches
      // with the shorter text.
      m_row_search.pop_back();
      if (m_row_search.empty()) OnCloseSearch();
      return true;
    }
    // a key that types goes on with the search; a move, Escape, Enter or a
    // function key ends it
    const bool ends = key == VK_ESCAPE || key == VK_RETURN || key == VK_TAB || (key >= VK_PRIOR && key <= VK_DOWN) ||
                      key == VK_INSERT || key == VK_DELETE || (key >= VK_F1 && key <= VK_F24);
    if (ends) {
      close_row_search();
      if (key == VK_ESCAPE) return true;
    }
  }
  // a header or footer cell holds the focus: its own keys
  if (m_grid.focus_fixed_row() > 0) return on_fixed_key(key);
  const bool alt = ::GetKeyState(VK_MENU) < 0;
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  if (key == VK_LEFT || key == VK_RIGHT) {
    // the cell's first (a tree row opens, closes or moves the focus)
    vqgrd::CVQGridItem* item = m_grid.GetItem(m_grid.focus_col(), m_grid.focus_row());
    if (item && item->OnArrowKey(static_cast<int>(key), shift)) {
      m_grid.InvalidateAll();  // the cell may be made anew: it is not used again
      return true;
    }
  }
  switch (key) {
    case VK_UP:
      if (alt) return OpenDropDown();
      m_grid.MoveFocus(0, -1);
      return true;
    case VK_DOWN:
      if (alt) return OpenDropDown();
      m_grid.MoveFocus(0, 1);
      return true;
    case VK_LEFT:
      m_grid.MoveFocus(-1, 0);
      return true;
    case VK_RIGHT:
      m_grid.MoveFocus(1, 0);
      return true;
    case VK_PRIOR:
      m_grid.MoveFocus(0, -m_grid.page_rows());
      return true;
    case VK_NEXT:
      m_grid.MoveFocus(0, m_grid.page_rows());
      return true;
    case VK_HOME:
      m_grid.SetFocusCell(m_grid.focus_col(), 0);
      return true;
    case VK_END:
      m_grid.SetFocusCell(m_grid.focus_col(), m_grid.GetRowNumber() - 1);
      return true;
    case VK_F2: {
      if (shift) return BeginPresentationEdit();
      vqgrd::CVQGridItem* item = m_grid.GetItem(m_grid.focus_col(), m_grid.focus_row());
      return item && BeginEdit(item->GetEditText(), true);
    }
    case VK_F4:
      return OpenDropDown();
    default:
      break;
  }
  vqgrd::CVQGridItem* item = m_grid.GetItem(m_grid.focus_col(), m_grid.focus_row());
  if (item && item->OnKey(static_cast<int>(key))) {
    m_grid.InvalidateAll();  // the cell may be made anew: it is not used again
    return true;
  }
  return false;
}

// Decides what typing means by what is open and by the focused item: feed the editor or list,
// search the rows, open a list, or start an edit. Control characters are dropped, since on_key
// already handles their keys.
void CVQClassicGrid::on_char(UINT ch) {
  if (ch < 32 || ch == 127) return;
  if (m_grid.focus_fixed_row() > 0 && !m_editor) return;
  // typed ahead of the editor or the list opening: the character follows the first
  if (m_editor) {
    ::SendMessageA(m_editor, WM_CHAR, ch, 1);
    return;
  }
  if (m_list) {
    SearchDropDown(static_cast<char>(ch));
    return;
  }
  vqgrd::CVQGridItem* item = m_grid.GetItem(m_grid.focus_col(), m_grid.focus_row());
  if (!item) return;
  if ((ch == '+' || ch == '-') && item->OnKey(static_cast<int>(ch))) {
    m_grid.InvalidateAll();
    return;
  }
  if (!item->IsEditable()) {
    // the rows' search by the focused column
    if (vqgrd::CVQItemFactory* factory = m_grid.GetFactory();
        factory && (!m_row_search.empty() || OnOpenSearch(m_grid.focus_col()))) {
      const std::string text = m_row_search + static_cast<char>(ch);
      const int row = factory->FindTypedRow(m_grid.focus_col(), m_grid.focus_row(), text);
      // The text grows only when a row is found: with "ab" typed and no row for "abx", the x beeps
      // and the search stays at "ab".
      if (row < 0) {
        ::MessageBeep(MB_OK);
        return;
      }
      m_row_search = text;
      m_grid.SetFocusCell(m_grid.focus_col(), row);
    }
    return;
  }
  if (item->HasDropDown() && item->GetPicker() == vqgrd::Grid_picker::none) {
    // a list cell: typing opens its choices and searches them
    if (open_drop_down(static_cast<char>(ch)) && m_list) SearchDropDown(static_cast<char>(ch));
    return;
  }
  BeginEdit(std::string(1, static_cast<char>(ch)), false);
}

// Handles single and double presses. Taking the focus comes before the hit cell is focused: an
// open editor then loses the focus and commits, and edited_item must still find the old cell at
// that moment.
void CVQClassicGrid::on_button_down(Vu_point p, bool twice) {
  close_row_search();
  ::SetFocus(m_hWnd);
  // The edge is tested before the header, since it lies close to the titles and would otherwise
  // start a column drag.
  if (const int edge = m_grid.column_edge_at(p); edge >= 0 && !twice) {
    // a title's right edge: the column's width follows the mouse
    m_resize_col = edge;
    m_resize_from_x = p.x;
    m_resize_start_width = m_grid.column_width(edge);
    ::SetCapture(m_hWnd);
    return;
  }
  const vqgrd::Grid_hit hit = m_grid.HitTest(p);
  if (hit.part == vqgrd::Grid_part::header) {
    // a click or a drag: told apart when the button is let go
    m_drag_col = hit.col;
    m_drag_from = p;
    m_dragging = false;
    ::SetCapture(m_hWnd);
    return;
  }
  if (hit.part == vqgrd::Grid_part::fixed) {
    // a header or footer cell takes the focus, and is edited by a double click
    m_grid.SetFocusFixedCell(hit.col, hit.row);
    if (twice) BeginFixedEdit(hit.col, hit.row);
    return;
  }
  if (hit.part != vqgrd::Grid_part::cell) return;
  m_grid.SetFocusCell(hit.col, hit.row);
  // the owner's double-click action goes before the editor
  if (twice && PreDoubleClick(hit.row)) return;
  vqgrd::CVQGridItem* item = m_grid.GetItem(hit.col, hit.row);
  if (!item) return;
  // The drop-down button is tested before the item's own click handling, so a press on it opens
  // the choices even when the item reacts to clicks.
  if (item->HasDropDown() && item->IsEditable() && contains(vqgrd::CVQGridItem::button_rect(hit.cell), p)) {
    OpenDropDown();
    return;
  }
  if (twice ? item->OnDoubleClick(hit.in_cell, hit.cell) : item->OnClick(hit.in_cell, hit.cell)) {
    m_grid.InvalidateAll();  // the cell may be made anew: it is not used again
    return;
  }
  if (twice) BeginEdit(item->GetEditText(), true);
}

// Returns true once a menu was shown, even if it was dismissed, so that WM_CONTEXTMENU is not
// passed on.
bool CVQClassicGrid::ShowContextMenu(LPARAM at) {
  vqgrd::CVQItemFactory* factory = m_grid.GetFactory();
  if (!factory) return false;
  // Windows sends -1 in place of a position when the menu was asked for from the keyboard; it then
  // opens at the lower left corner of the focused cell.
  const bool by_mouse = at != -1;
  POINT screen{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  vqgrd::Grid_hit hit;
  if (by_mouse) {
    POINT client = screen;
    ::ScreenToClient(m_hWnd, &client);
    hit = m_grid.HitTest({client.x, client.y});
  } else {
    const bool fixed = m_grid.focus_fixed_row() > 0;
    hit.part = fixed ? vqgrd::Grid_part::fixed : vqgrd::Grid_part::cell;
    hit.col = m_grid.focus_col();
    hit.row = fixed ? m_grid.focus_fixed_row() : m_grid.focus_row();
    if (fixed) hit.grid_row = m_grid.focus_grid_row();
    hit.cell = m_grid.focus_rect();
    screen = {hit.cell.left, hit.cell.bottom};
    ::ClientToScreen(m_hWnd, &screen);
  }
  // the cell builds the menu: the grid's entries and its own
  vqgrd::CVQGridItem* cell = hit.part == vqgrd::Grid_part::cell ? m_grid.GetItem(hit.col, hit.row) : nullptr;
  std::vector<vqgrd::Grid_menu_entry> entries;
  if (!(cell ? cell->BuildContextMenu(entries, hit, by_mouse) : factory->BuildContextMenu(entries, hit, by_mouse)) ||
      entries.empty())
    return false;
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return false;
  // The last element is the menu being filled. Id 0 adds a separator, -1 opens a submenu and -2
  // closes it, so the ids 5, -1, 7, -2, 9 give 5, a submenu holding 7, and then 9. The size test
  // keeps the root in place when there is an extra -2. DestroyMenu on the root also frees the
  // attached submenus.
  std::vector<HMENU> open{menu};
  for (const vqgrd::Grid_menu_entry& e : entries) {
    const std::wstring text = viz_os::wide_text(e.text);
    if (e.id == 0) {
      ::AppendMenuW(open.back(), MF_SEPARATOR, 0, nullptr);
    } else if (e.id == -1) {
      HMENU sub = ::CreatePopupMenu();
      ::AppendMenuW(open.back(), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), text.c_str());
      open.push_back(sub);
    } else if (e.id == -2) {
      if (open.size() > 1) open.pop_back();
    } else {
      ::AppendMenuW(open.back(), MF_STRING | (e.enabled ? 0u : MF_GRAYED), static_cast<UINT_PTR>(e.id), text.c_str());
    }
  }
  int chosen = 0;
  {
    // the menu's own loop runs nested in the main window's
    const Main_frame_nesting_scope nesting;
    // TPM_RETURNCMD makes the call return the chosen id, or 0 if the menu was dismissed, rather
    // than post a command.
    chosen = static_cast<int>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, m_hWnd, nullptr));
  }
  ::DestroyMenu(menu);
  if (kernel::Operation_menu_session& operations = kernel::context_menu_operations(); operations.owns(chosen)) {
    // a user operation of the row's item: one undo step, a failure told
    const kernel::Operation_run run = operations.run(chosen, kernel::current_calling_thread());
    if (!run.ok) ::MessageBoxA(m_hWnd, run.error.c_str(), "Kavra 10.1", MB_OK | MB_ICONWARNING);
    return true;
  }
  // Sent with a zero lParam, which is how WM_COMMAND in WindowProc recognises a command for the
  // factory.
  if (chosen > 0) ::SendMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return true;
}

LRESULT CVQClassicGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // while the user's keys and mouse are handled the factory knows the focus
  // moves at their hand; a grid that takes them shows
  struct User_input {
    vqgrd::CVQItemFactory* factory;
    // Read from factory, so it must be declared after it. The destructor restores this earlier
    // value instead of false, which keeps nested messages from ending the outer one's user input.
    bool was = factory && factory->GetInUserInputProcessing();
    ~User_input() {
      if (factory) factory->SetInUserInputProcessing(was);
    }
  };
  std::optional<User_input> user_input;
  if (vqgrd::CVQItemFactory* factory = m_grid.GetFactory();
      factory && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR ||
                  message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)) {
    user_input.emplace(User_input{factory});
    // This has to follow emplace: the temporary passed to it is destroyed at the end of that
    // statement and writes the old value back.
    factory->SetInUserInputProcessing(true);
    factory->SetActive(::IsWindowVisible(m_hWnd) != FALSE);
  }
  switch (message) {
    case WM_COMMAND:
      // a menu's or a script's command (child windows' notifications carry their window)
      if (lParam == 0 && m_grid.GetFactory() &&
          m_grid.GetFactory()->OnCommand(LOWORD(wParam), static_cast<std::intptr_t>(lParam))) {
        m_grid.UpdateLayout();
        update_scroll_bar();
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
      if (ShowContextMenu(lParam)) return 0;
      break;
    case WM_SHOWWINDOW:
      // The parent's visibility is asked because this message arrives before the grid's own
      // visible state has changed.
      if (m_grid.GetFactory()) m_grid.GetFactory()->SetActive(wParam != 0 && ::IsWindowVisible(::GetParent(m_hWnd)));
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background as erased; paint replaces every pixel, and erasing first would
      // flicker.
      return 1;
    case WM_SIZE:
      m_grid.SetClientSize(LOWORD(lParam), HIWORD(lParam));
      update_scroll_bar();
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS | m_nExtraDlgCode;
      const MSG* msg = reinterpret_cast<const MSG*>(lParam);
      // Tab is given back to the dialog for moving between controls, even if m_nExtraDlgCode asks
      // for all keys.
      if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) code &= ~DLGC_WANTALLKEYS;
      return code;
    }
    case WM_VSCROLL: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_ALL;
      ::GetScrollInfo(m_hWnd, SB_VERT, &si);
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          m_grid.ScrollBy(-1);
          break;
        case SB_LINEDOWN:
          m_grid.ScrollBy(1);
          break;
        case SB_PAGEUP:
          m_grid.ScrollBy(-m_grid.page_rows());
          break;
        case SB_PAGEDOWN:
          m_grid.ScrollBy(m_grid.page_rows());
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          // The position comes from GetScrollInfo because the one packed in the message has only
          // 16 bits and would wrap in a long grid.
          m_grid.ScrollTo(si.nTrackPos);
          break;
        case SB_TOP:
          m_grid.ScrollTo(0);
          break;
        case SB_BOTTOM:
          m_grid.ScrollTo(m_grid.max_top_row());
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // with Shift, sideways by columns
      if (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) {
        m_grid.ScrollHTo(m_grid.left_col() - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        return 0;
      }
      // One notch away from the user is 120, giving -120 / 120 * 3 = -3, three rows up.
      m_grid.ScrollBy(-GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
      return 0;
    case mouse_h_wheel:
      m_grid.ScrollHTo(m_grid.left_col() + GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
      return 0;
    case WM_LBUTTONDOWN:
      on_button_down({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, false);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        POINT at{};
        ::GetCursorPos(&at);
        ::ScreenToClient(m_hWnd, &at);
        if (m_resize_col >= 0 || m_grid.column_edge_at({at.x, at.y}) >= 0) {
          ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
          return TRUE;
        }
      }
      break;
    case WM_MOUSEMOVE:
      if (m_drag_col >= 0) {
        const Vu_point at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A move of more than 4 pixels either way turns the press into a drag, and it stays one
        // even if the mouse comes back.
        if (std::abs(at.x - m_drag_from.x) > 4 || std::abs(at.y - m_drag_from.y) > 4) m_dragging = true;
        if (m_dragging)
          ::SetCursor(::LoadCursor(nullptr, m_grid.column_drop_at(at) < 0 ? IDC_NO : IDC_SIZEWE));
        return 0;
      }
      if (m_resize_col >= 0) {
        // The width is worked out from where the press began, not from the last move, so no error
        // builds up: a width of 80 pressed at x 200 becomes 110 at x 230. The last argument is
        // false while the drag runs and true at its end.
        m_grid.ResizeColumn(m_resize_col, m_resize_start_width + GET_X_LPARAM(lParam) - m_resize_from_x, false);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
      }
      update_tip({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      break;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (m_drag_col >= 0) {
        const int col = m_drag_col;
        const bool dragged = m_dragging;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back to this case;
        // that nested call must not find the drag still active.
        m_drag_col = -1;
        m_dragging = false;
        if (message != WM_LBUTTONUP) return 0;  // the capture went elsewhere: nothing happens
        ::ReleaseCapture();
        if (vqgrd::CVQItemFactory* factory = m_grid.GetFactory(); factory && !dragged) {
          factory->OnHeaderClick(col);
        } else {
          m_grid.DropColumn(col, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
          update_scroll_bar();
        }
        m_grid.InvalidateAll();
        return 0;
      }
      if (m_resize_col >= 0) {
        const int col = m_resize_col;
        m_resize_col = -1;
        // When the capture is lost, lParam holds a window handle and not a position, so the width
        // reached so far is kept.
        const int width = message == WM_LBUTTONUP
                              ? m_resize_start_width + GET_X_LPARAM(lParam) - m_resize_from_x
                              : m_grid.column_width(col);
        m_grid.ResizeColumn(col, width, true);
        if (message == WM_LBUTTONUP) ::ReleaseCapture();
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK:
      on_button_down({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, true);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // The owner sees the key first and can keep it from on_key by returning true.
      if (PreKeyDown(static_cast<UINT>(wParam))) return 0;
      if (on_key(static_cast<UINT>(wParam))) return 0;
      break;
    case WM_CHAR:
      on_char(static_cast<UINT>(wParam));
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (message == WM_KILLFOCUS) close_row_search();
      // The focus mark is redrawn both when the focus comes and when it goes.
      m_grid.Invalidate(m_grid.focus_rect());
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

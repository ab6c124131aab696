/*
 * Hosts a spreadsheet frame in a Windows child window. WindowProc turns messages into calls on the
 * frame, on the drawings of graphic columns or on the scroll animator. Changes only mark what is
 * stale (a full repaint, or a batch of pending commands) and on_paint later brings the back buffer
 * up to date, copies it to the screen and lays marks and scrollbars over it. Each paint also
 * records where the graphic columns lie, which mouse, focus and link lookups then read. Printing
 * uses the same painter with a layout made for the page.
 */
#include "spreadsheet/window/win/spreadsheet_control.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include <shellapi.h>
#include <windowsx.h>

#include "common/controls/win/drag_object.h"
#include "platform/afx/afx_guard.h"
#include "platform/kernel/store/clipboard_data.h"
#include "platform/kernel/tree_data/clipboard_tool.h"
#include "platform/vudure/win/gdi_canvas.h"
#include "platform/vudure/win/gdi_objects.h"
#include "platform/viz_os/file_names.h"
#include "platform/vudure/win/menu_manager.h"
#include "spreadsheet/knobs/gantt_time_scale.h"
#include "spreadsheet/paint/group_attributes.h"
#include "spreadsheet/paint/group_rows.h"
#include "spreadsheet/paint/win/sheet_painter.h"
#include "spreadsheet/window/win/frame_mouse_mods.h"
#include "spreadsheet/window/delayed_editor_start.h"
#include "spreadsheet/window/win/filter_marks_win.h"
#include "spreadsheet/window/win/sheet_menu_popup.h"
#include "spreadsheet/sheet/sheet_print.h"
#include "spreadsheet/window/table_cell_source.h"
#include "spreadsheet/window/table_tooltips.h"
#include "spreadsheet/window/win/ui_delay_timer_win.h"
#include "spreadsheet/window/win/update_queue_window.h"
#include "spreadsheet/window/win/win_clipboard.h"

// The tables' windows of the thread, for links drawn from one view's
// drawing into another's.
class Table_view_locator final : public Link_view_locator {
public:
  // The list behind this object has no lock, so adding, removing and looking up belong on the one
  // thread that owns the windows.
  static Table_view_locator& instance() {
    static Table_view_locator locator;
    return locator;
  }
  void add(Spreadsheet_control* control) {
    m_controls.push_back(control);
    set_link_view_locator(this);
  }
  // The list holds bare pointers and owns nothing. The control's destructor has to come through
  // here, or a later lookup would read a destroyed control.
  void remove(Spreadsheet_control* control) { std::erase(m_controls, control); }

  // Finds the drawing of another table window under a device point of `from`. The point goes from
  // the source's client coordinates to the screen and from there into each candidate's. Candidates
  // are tried in the order the controls were made, not by which window lies on top, and `logical`
  // is written only when a drawing is found.
  CDrawArea* area_at(const CDrawArea& from, Vu_point device, Vu_point& logical) override {
    Spreadsheet_control* source = nullptr;
    // The loop does not stop at a match, so if several controls show the drawing the last one
    // added counts as the source.
    for (Spreadsheet_control* c : m_controls)
      if (c->m_hWnd && c->shows_area(from)) source = c;
    if (!source) return nullptr;
    POINT screen{device.x, device.y};
    ::ClientToScreen(source->m_hWnd, &screen);
    for (Spreadsheet_control* c : m_controls) {
      // The source itself is passed over because the caller looks for a different view; a point
      // over one of the source's own drawings therefore gives nullptr unless another table lies
      // there too.
      if (c == source || !c->m_hWnd || !::IsWindowVisible(c->m_hWnd)) continue;
      POINT p = screen;
      ::ScreenToClient(c->m_hWnd, &p);
      RECT client{};
      ::GetClientRect(c->m_hWnd, &client);
      if (!::PtInRect(&client, p)) continue;
      Graphics_container* container = c->graphics_at(p.x, p.y);
      if (!container) continue;
      CDrawArea& area = container->get_draw_area();
      logical = area.Medium2AreaLP(Vu_point{p.x, p.y});
      return &area;
    }
    return nullptr;
  }

  // Carries a point from one drawing into the coordinates of another without any hit test, so the
  // result may lie outside the part of `to` that is on screen. Both drawings must have been placed
  // by their control's last paint, since shows_area looks only there; otherwise the answer is
  // false and `logical` is untouched.
  bool map_point(const CDrawArea& from, Vu_point device, const CDrawArea& to, Vu_point& logical) override {
    Spreadsheet_control* source = nullptr;
    Spreadsheet_control* target = nullptr;
    for (Spreadsheet_control* c : m_controls) {
      if (!c->m_hWnd) continue;
      if (c->shows_area(from)) source = c;
      if (c->shows_area(to)) target = c;
    }
    if (!source || !target) return false;
    POINT p{device.x, device.y};
    ::ClientToScreen(source->m_hWnd, &p);
    ::ScreenToClient(target->m_hWnd, &p);
    logical = to.Medium2AreaLP(Vu_point{p.x, p.y});
    return true;
  }

private:
  std::vector<Spreadsheet_control*> m_controls;
};

// The control joins the locator before it has a window, which is why the lookups there test m_hWnd
// first.
Spreadsheet_control::Spreadsheet_control() : CFitDlgControl(&sensor_class()), m_frame(*this) {
  m_frame.table().set_level_prompt(&m_level_prompt);
  Table_view_locator::instance().add(this);
}

// The order matters. The control first leaves the places that could still call it, then destroys
// its window. DestroyWindow sends messages into WindowProc, which uses the frame, the buffer and
// the drop-down, so it has to happen in this body while the members still exist.
Spreadsheet_control::~Spreadsheet_control() {
  Table_view_locator::instance().remove(this);
  // nothing the table does from here on posts for this window
  m_frame.table().set_selection_listener({});
  // a batch still queued for this window must never reach it
  thread_update_queue().forget_target(this);
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

namespace {

// A drag of rows over the windows of the thread: the target is the
// spreadsheet control under the pointer; the cursor tells whether it takes
// the rows there. The pressed row's picture follows the pointer. Held still
// in a scroll zone of a control's view, that view scrolls by the drag loop's
// timer.
class Win_row_drag_tool final : public Drag_and_drop_tool {
public:
  // The picture is cut from the back buffer once, at the start of the drag. The control gets only
  // the handle of the picture window; the window belongs to m_picture, so the destructor takes the
  // handle back before that member goes.
  explicit Win_row_drag_tool(Spreadsheet_control& source)
      : m_control(&source), m_source(source.m_hWnd), m_pump(source.m_hWnd) {
    set_message_hwnd(&m_pump);
    take_picture();
    if (m_picture.created()) m_control->set_drag_picture(m_picture.m_hWnd);
  }
  ~Win_row_drag_tool() override { m_control->set_drag_picture(nullptr); }
  Win_row_drag_tool(const Win_row_drag_tool&) = delete;
  Win_row_drag_tool& operator=(const Win_row_drag_tool&) = delete;

protected:
  iDrag_target* target_at(Vu_point& point) override {
    // Kept before the lookups rewrite `point`: show_feedback places the picture from the source
    // window's client coordinates, whichever window the pointer is over.
    m_last = point;
    HWND window = nullptr;
    // Three lookups in falling order: a spreadsheet control, another window of the thread that
    // takes items, then a window that takes them by messages. The point is rewritten to what the
    // target expects, a client point for the first two and a screen point for the last.
    if (Spreadsheet_control* control = control_at(point, window)) return &control->frame();
    if (iDrag_target* other = other_target_at(point)) return other;
    // a window of another running instance takes the items by its messages
    POINT at{point.x, point.y};
    ::ClientToScreen(m_source, &at);
    iDrag_target* remote = remote_drop_target_at({at.x, at.y});
    if (remote) point = {at.x, at.y};
    return remote;
  }
  // Each move of the drag (the drop asks for the target alone).
  void show_feedback(bool can_drop, bool) override {
    ::SetCursor(drag_cursor(can_drop, several_items()));
    if (m_picture.created()) {
      POINT corner{m_last.x + m_offset.x, m_last.y + m_offset.y};
      ::ClientToScreen(m_source, &corner);
      m_picture.MoveTo(&corner);
    }
  }

  // The control under the point becomes the one the steps scroll; elsewhere
  // the one kept stays.
  int get_autoscroll_status(Vu_point point) override {
    HWND window = nullptr;
    // `point` is a copy here, and control_at turns it into the found control's client point, which
    // is what that control's own status call needs.
    Spreadsheet_control* control = control_at(point, window);
    if (!control) return 0;
    m_scroll_window = window;
    return control->get_autoscroll_status(point);
  }
  void do_single_animated_scroll(int status, std::int32_t amount) override {
    // The window may have been destroyed between two timer steps, so the handle is kept rather
    // than the control, and each step checks it and looks the control up again.
    auto* control = m_scroll_window && ::IsWindow(m_scroll_window)
                        ? dynamic_cast<Spreadsheet_control*>(CWnd::FromHandlePermanent(m_scroll_window))
                        : nullptr;
    if (!control) return;
    control->do_single_animated_scroll(status, amount);
    ::UpdateWindow(m_scroll_window);
  }

private:
  // The spreadsheet control under a client point of the source window (the
  // source itself, or another window of the thread); the point becomes the
  // control's client point.
  Spreadsheet_control* control_at(Vu_point& point, HWND& window) const {
    POINT at{point.x, point.y};
    RECT client{};
    ::GetClientRect(m_source, &client);
    window = m_source;
    // Inside the source's client area the source is taken without asking Windows, so a window
    // lying over it there is not considered. Only a point outside goes through the screen to
    // WindowFromPoint.
    if (!::PtInRect(&client, at)) {
      ::ClientToScreen(m_source, &at);
      window = ::WindowFromPoint(at);
      if (!window) return nullptr;
      ::ScreenToClient(window, &at);
    }
    auto* control = dynamic_cast<Spreadsheet_control*>(CWnd::FromHandlePermanent(window));
    // A window that is no spreadsheet control leaves the point as it was, so target_at can go on
    // to its next lookup with the same coordinates.
    if (control) point = {at.x, at.y};
    return control;
  }
  // Another window of the thread under the point that takes items (a
  // drawing); the point becomes its client point.
  iDrag_target* other_target_at(Vu_point& point) const {
    POINT at{point.x, point.y};
    ::ClientToScreen(m_source, &at);
    HWND window = ::WindowFromPoint(at);
    auto* target = window ? dynamic_cast<iDrag_target*>(CWnd::FromHandlePermanent(window)) : nullptr;
    if (!target) return nullptr;
    ::ScreenToClient(window, &at);
    point = {at.x, at.y};
    return target;
  }
  // The pressed row as the control last painted it, across the window.
  void take_picture() {
    HDC buffer = m_control->back_buffer();
    const POINT at{m_control->press_point().x, m_control->press_point().y};
    if (!buffer) return;
    Sheet_cell_ref cell;
    Vu_rect rect;
    Spreadsheet_frame& frame = m_control->frame();
    (void)frame.hit_test({at.x, at.y}, cell, rect);
    // A press that hits no cell leaves the picture uncreated. The drag still runs, and
    // show_feedback then changes only the cursor.
    if (cell.row < 0 || cell.column < 0) return;
    const Vu_rect row = frame.cell_client_rect(cell.column, cell.row);
    const SIZE size = m_control->back_buffer_size();
    // The strip is as wide as the buffer and cut to it in height. A row from -6 to 14, half
    // scrolled out at the top, gives a strip from 0 to 14.
    RECT strip{0, std::max<LONG>(row.top, 0), size.cx, std::min<LONG>(row.bottom, size.cy)};
    if (strip.bottom <= strip.top || strip.right <= 0) return;
    m_picture.SetImage(CDC::FromHandle(buffer), &strip);
    // The offset leads from the pointer to the picture's corner, with 12 pixels added each way. A
    // press at (50, 30) on a strip whose top is 20 gives (-38, 2), so the picture keeps its place
    // relative to the pointer but for that shift.
    m_offset = {strip.left - at.x + 12, strip.top - at.y + 12};
  }

  Spreadsheet_control* m_control;
  HWND m_source;
  Win_tool_pump m_pump;
  Drag_object m_picture;
  POINT m_offset{};
  Vu_point m_last;
  HWND m_scroll_window = nullptr;  // the view the edge scroll moves
};

}  // namespace

kernel::qStore* Spreadsheet_control::drop_store() { return m_frame.is_open() ? m_frame.store() : nullptr; }

bool Spreadsheet_control::can_take_remote(std::size_t count, int x, int y) {
  return count > 0 && drop_store() && m_frame.can_drop_formats({x, y});
}

// Takes items that arrive as plain bytes by wrapping them as the store's own clipboard format and
// sending them through the frame's normal drop. Each failure leaves a text in contract.error: the
// presenter's last error when there is one, else a general sentence.
bool Spreadsheet_control::paste_remote(qThread*, const std::vector<std::uint8_t>& items, int x, int y,
                                       Clipboard_dnd_contract& contract) {
  if (!drop_store()) {
    contract.error = "the table shows no presentation";
    return false;
  }
  kernel::Clipboard_dnd_contract formats;
  formats.formats[kernel::clipboard_format_store_data] = items;
  if (!m_frame.drop_formats(formats, {x, y})) {
    const Data_set_spreadsheet_presenter_with_sensors* presenter = m_frame.table().presenter();
    contract.error = presenter && !presenter->last_error().empty() ? presenter->last_error()
                                                                    : std::string("the table takes no items there");
    return false;
  }
  Invalidate(FALSE);
  return true;
}

std::unique_ptr<Drag_and_drop_tool> Spreadsheet_control::make_drag_tool() {
  if (!m_hWnd) return nullptr;
  return std::make_unique<Win_row_drag_tool>(*this);
}

bool Spreadsheet_control::register_window_class() {
  // The static makes the registration run once in the process. Its outcome is kept, so a failed
  // first try is not repeated and Create keeps returning FALSE.
  static const bool registered = [] {
    // a wide class: typed characters arrive as UTF-16, whatever the code page
    WNDCLASSA wc{};
    // CS_DBLCLKS is what lets Windows send WM_LBUTTONDBLCLK, which WindowProc handles. The two
    // redraw styles invalidate the whole window on a change of size.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(15));
    wc.lpszClassName = window_class;
    return AfxRegisterClass(wc) != FALSE;
  }();
  return registered;
}

BOOL Spreadsheet_control::Create(LPCSTR, LPCSTR, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                                 CCreateContext*) {
  if (!register_window_class()) return FALSE;
  // the frame draws its own scrollbars over the table
  style &= ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL);
  if (!CreateEx(WS_EX_COMPOSITED, window_class, nullptr, style, rect, parent, id, nullptr)) return FALSE;
  // the thread's queued repaints and refreshes reach their targets through it
  install_update_queue_window();
  // the updates of the scroll animations run in this thread
  install_animation_updates();
  // delayed starts (the click-to-edit pause) come back through the thread's timer
  install_ui_delay_timer(thread_delay_queue());
  // copied and pasted items go through the Windows clipboard
  kernel::install_clipboard_medium(&Win_clipboard_medium::instance());
  // The procedure's name is read at this point, so files are accepted here only if it was set
  // before Create.
  if (!m_drop_files_procedure.empty()) {
    ::DragAcceptFiles(m_hWnd, TRUE);
    using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    // The function is looked up by name at run time, so the program also starts where user32 has
    // no such entry. The counter ends as the number of messages for which the call succeeded.
    if (HMODULE user32 = ::LoadLibraryA("user32.dll")) {
      if (auto filter = reinterpret_cast<Filter>(
              reinterpret_cast<void*>(::GetProcAddress(user32, "ChangeWindowMessageFilterEx"))))
        for (UINT message : admitted_drop_messages)
          if (filter(m_hWnd, message, 1 /* allow */, nullptr)) ++m_admitted_messages;
      ::FreeLibrary(user32);
    }
  }
  // Gives the frame its first view rectangle without relying on a WM_SIZE having come during
  // creation.
  on_size();
  return TRUE;
}

// Measures the screen once and does nothing when the density is already set or there is no window
// to take a DC from. A long sample keeps the rounding small: at 96 dots an inch, 10000 pixels come
// to about 264583 hundredths of a millimetre.
void Spreadsheet_control::measure_screen_density() {
  if (screen_density_set() || !m_hWnd) return;
  HDC hdc = ::GetDC(m_hWnd);
  if (!hdc) return;
  CDC dc;
  dc.Attach(hdc);
  if (!screen_density_set()) {
    SIZE size{10000, 10000};
    dc.DPtoHIMETRIC(&size);
    setup_screen_density(size.cx, size.cy);
  }
  // The DC came from GetDC and goes back through ReleaseDC, so the wrapper must let go of it
  // before its destructor runs.
  dc.Detach();
  ::ReleaseDC(m_hWnd, hdc);
}

// Sorts a batch by its codes. Selection changes alone only link the selection, any other code
// repaints the whole table, and a batch with both does both. A null batch counts as an unknown
// change and repaints, while an empty one does nothing.
void Spreadsheet_control::on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t) {
  bool selection = false, other = !batch;
  if (batch)
    for (std::uint32_t code : update_command_codes(*batch))
      (code == selection_changed_command ? selection : other) = true;
  batch.reset();
  if (selection) link_selection();
  if (other) invalidate();
}

void Spreadsheet_control::invalidate() {
  // the whole back buffer is painted again: what waits is covered by it
  m_full_repaint = true;
  m_pending.reset();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

namespace {

// The macros read signed values. While the mouse is captured, a point left of or above the window
// comes as a negative number, which LOWORD and HIWORD would turn into a large positive one.
Vu_point client_point(LPARAM lParam) noexcept { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

LPCTSTR cursor_name(int cursor) noexcept {
  switch (cursor) {
    case frame_cursor::size_ns:
      return IDC_SIZENS;
    case frame_cursor::size_we:
      return IDC_SIZEWE;
    case frame_cursor::size_nwse:
      return IDC_SIZENWSE;
    case frame_cursor::size_nesw:
      return IDC_SIZENESW;
    case frame_cursor::numbering:
      return IDC_HAND;
    case frame_cursor::insert:
      return IDC_CROSS;
    default:
      return IDC_ARROW;
  }
}

// The width of the text's first `bytes` in the font selected into the DC.
int prefix_extent(HDC dc, const std::string& text, std::size_t bytes) {
  // `bytes` counts UTF-8 bytes and must end on a character boundary, since the prefix is cut first
  // and converted afterwards. An empty prefix keeps the width 0 without a call.
  const std::wstring part = viz_os::wide_text(text.substr(0, bytes));
  SIZE size{0, 0};
  if (!part.empty()) ::GetTextExtentPoint32W(dc, part.data(), static_cast<int>(part.size()), &size);
  return static_cast<int>(size.cx);
}

bool has_scroll(const Update_content_commands& batch) noexcept {
  for (const Update_content_command* n = batch.chain.first(); n; n = n->next)
    if (n->kind == update_command_kind::scroll) return true;
  return false;
}

}  // namespace

// The screen shows the commands' rectangles again from the back buffer after
// the painter has carried them out there. Pixels move only over what is
// painted already: a waiting batch is painted before a scroll is added, and
// a scroll is painted at once.
void Spreadsheet_control::paint_commands(std::unique_ptr<Update_content_commands> batch) {
  if (!batch) return;
  // Commands change pixels that are already there. With a hidden window, no valid buffer or a full
  // repaint already due there is nothing to build on, so the batch is dropped and the whole table
  // is marked instead.
  if (!m_hWnd || !::IsWindowVisible(m_hWnd) || !m_buffer_valid || m_full_repaint) {
    invalidate();
    return;
  }
  const bool scrolls = has_scroll(*batch);
  // UpdateWindow runs on_paint inside this call, which takes the waiting batch and brings the
  // buffer up to date before any pixels are moved.
  if (scrolls && m_pending) ::UpdateWindow(m_hWnd);
  for (const Update_content_command* n = batch->chain.first(); n; n = n->next) {
    if (n->kind == update_command_kind::invalidate) {
      // The rectangle is put in order first, since RECT functions treat one with swapped edges as
      // empty.
      const Vu_rect r = normalized(static_cast<const Invalidate_command&>(*n).rect);
      const RECT rc{r.left, r.top, r.right, r.bottom};
      ::InvalidateRect(m_hWnd, &rc, FALSE);
    } else if (n->kind == update_command_kind::scroll) {
      // the screen's pixels move as the buffer's will; what the window
      // cannot move (covered parts) it invalidates itself
      const auto& c = static_cast<const Scroll_command&>(*n);
      const Vu_rect sr = normalized(c.scroll), cr = normalized(c.clip);
      const RECT scroll{sr.left, sr.top, sr.right, sr.bottom}, clip{cr.left, cr.top, cr.right, cr.bottom};
      ::ScrollWindowEx(m_hWnd, c.dx, c.dy, &scroll, &clip, nullptr, nullptr, SW_INVALIDATE);
    }
  }
  if (scrolls) invalidate_scrollbar_strips();  // they moved with the pixels
  if (m_pending) batch->join_commands(*m_pending);
  // The batch must be in place before the UpdateWindow below, because on_paint runs inside that
  // call and takes its commands from m_pending.
  m_pending = std::move(batch);
  if (scrolls) ::UpdateWindow(m_hWnd);
}

bool Spreadsheet_control::clipboard_text(const std::string& text) {
  Win_clipboard_medium& medium = Win_clipboard_medium::instance();
  medium.set_owner(m_hWnd);
  return medium.set_text(text);
}

// Copies text and items as one clipboard change. The text is staged first, so that the medium has
// it at hand when copy_items makes the store write its formats.
bool Spreadsheet_control::clipboard_copy(const std::string& text, const std::function<bool()>& copy_items) {
  Win_clipboard_medium& medium = Win_clipboard_medium::instance();
  medium.set_owner(m_hWnd);
  medium.stage_text(text);
  // The result of the call is not read. What the medium did with the staged text decides: written,
  // refused, or never asked.
  copy_items();
  switch (medium.take_staged()) {
    case Win_clipboard_medium::Staged::written:
      return true;
    case Win_clipboard_medium::Staged::refused:
      return false;  // reported, the clipboard as it was
    default:
      // the store's formats never reached the clipboard: the text alone
      return medium.set_text(text);
  }
}

// --- moving a column by its header ---

namespace {

constexpr const char* column_picture_class = "SpreadsheetColumnPicture";

// The lifted column's picture: a pop-up that shows the pixels it was given.
LRESULT CALLBACK column_picture_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    // The pointer is set by lift_column after the window is made. Until then it is null and a
    // paint draws nothing, but BeginPaint and EndPaint still run, or Windows would keep sending
    // WM_PAINT.
    if (auto* pixels = reinterpret_cast<Memory_dc*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA)))
      ::BitBlt(dc, 0, 0, pixels->width(), pixels->height(), pixels->dc(), 0, 0, SRCCOPY);
    ::EndPaint(hwnd, &ps);
    return 0;
  }
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  // With HTTRANSPARENT the mouse goes through the picture to the thread's window beneath it, so
  // the picture under the pointer does not take the drag's messages away from the table.
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// Starts a header drag. It refuses when a move already runs, when there is no valid buffer to lift
// the column's pixels from, or when no presenter exists whose columns could be exchanged.
bool Spreadsheet_control::begin_column_move(int column, const Vu_rect& header, Vu_point press, Vu_point point) {
  if (m_column_move || !m_buffer_valid || !m_frame.table().presenter()) return false;
  auto move = std::make_unique<Column_move>();
  move->runner =
      std::make_unique<Calling_thread_job_runner>([] { return static_cast<std::uint32_t>(::GetTickCount()); });
  Column_animator_host& host = *this;
  User_assistance_interface* target = this;
  move->animator = std::make_unique<Column_animator>(host, *move->runner, target);
  // The state is stored before the animator starts: lift_column, move_popup and popup_top_left
  // work on m_column_move and do nothing useful while it is null.
  m_column_move = std::move(move);
  // the picture spans the column from its header to the end of the view
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The rectangle is in client coordinates, as the buffer's are, while the cursor is handed over
  // in screen coordinates because the picture is a pop-up window.
  const Vu_rect picture{header.left, header.top, header.right, client.bottom};
  POINT cursor{point.x, point.y};
  ::ClientToScreen(m_hWnd, &cursor);
  m_column_move->animator->start(picture, press, {cursor.x, cursor.y}, column);
  // The pointer has already moved from `press` to `point` when the drag begins, so that first
  // distance is played at once.
  column_move_to(point);
  return true;
}

void Spreadsheet_control::column_move_to(Vu_point point) {
  if (!m_column_move) return;
  POINT cursor{point.x, point.y};
  ::ClientToScreen(m_hWnd, &cursor);
  m_column_move->animator->on_drag(point, {cursor.x, cursor.y}, true);
  m_column_move->animator->mid_msg_loop_handler();
}

void Spreadsheet_control::end_column_move() {
  if (!m_column_move) return;
  // The animator finishes first, with the tick clock to time itself, because its calls back into
  // this control still need m_column_move.
  m_column_move->animator->finish([] { return static_cast<std::uint32_t>(::GetTickCount()); });
  // The picture window goes before the state is reset. The state holds both its handle and the
  // pixels it paints from.
  hide_popup();
  m_column_move.reset();
  invalidate();
}

// Turns the column into a floating picture: its pixels are copied out of the back buffer, a pop-up
// window shows them, and the place they came from is filled with white. The copy must come before
// the fill. If the bitmap or the window cannot be made, the buffer stays as it was.
void Spreadsheet_control::lift_column(const Vu_rect& picture, Vu_point popup_screen) {
  if (!m_column_move || !m_buffer) return;
  const Vu_rect r = normalized(picture);
  // At least one pixel each way, so that an empty rectangle does not ask for a bitmap without
  // size.
  auto pixels = std::make_unique<Memory_dc>(std::max(1, r.width()), std::max(1, r.height()));
  if (!pixels->valid()) return;
  ::BitBlt(pixels->dc(), 0, 0, r.width(), r.height(), m_buffer->dc(), r.left, r.top, SRCCOPY);
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &AfxGuardedWndProc<&column_picture_proc>;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = column_picture_class;
    // A class that is there already is as good as one registered now, so that error counts as
    // success.
    return ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!registered) return;
  HWND window = ::CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, column_picture_class, nullptr,
                                  WS_POPUP | WS_BORDER, popup_screen.x, popup_screen.y, r.width(), r.height(), m_hWnd,
                                  nullptr, ::GetModuleHandleA(nullptr), nullptr);
  if (!window) return;
  ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pixels.get()));
  // Moving the owner does not move the object, so the raw pointer stored in the window stays
  // right. The pixels have to live as long as the window that paints from them.
  m_column_move->pixels = std::move(pixels);
  m_column_move->picture = window;
  ::ShowWindow(window, SW_SHOWNOACTIVATE);
  // the column's place stays white until the neighbours slide over it
  const RECT place{r.left, r.top, r.right, r.bottom};
  ::FillRect(m_buffer->dc(), &place, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::InvalidateRect(m_hWnd, &place, FALSE);
}

void Spreadsheet_control::move_popup(Vu_point screen) {
  if (m_column_move && m_column_move->picture)
    ::SetWindowPos(m_column_move->picture, nullptr, screen.x, screen.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Without a picture the answer is (0, 0), the zeroed rectangle's corner.
Vu_point Spreadsheet_control::popup_top_left() const {
  RECT r{};
  if (m_column_move && m_column_move->picture) ::GetWindowRect(m_column_move->picture, &r);
  return {r.left, r.top};
}

Vu_point Spreadsheet_control::client_to_screen(Vu_point client) const {
  POINT p{client.x, client.y};
  ::ClientToScreen(m_hWnd, &p);
  return {p.x, p.y};
}

void Spreadsheet_control::exchange_column_definitions(int from, int to) {
  if (Data_set_spreadsheet_presenter_with_sensors* p = m_frame.table().presenter()) p->swap_columns(from, to);
}

void Spreadsheet_control::hide_popup() {
  if (!m_column_move || !m_column_move->picture) return;
  ::DestroyWindow(m_column_move->picture);
  m_column_move->picture = nullptr;
}

// Handles at most one waiting message of the thread, so that painting and input go on while the
// animation waits. With an empty queue it sleeps 5 milliseconds, which keeps a waiting loop from
// using a whole processor.
void Spreadsheet_control::check_message_queue() {
  MSG msg;
  if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  } else {
    ::Sleep(5);
  }
}

// The layout is built anew on each call, since the column order can change during the move. It is
// set up with the address of the column set, so both are kept together in m_column_move. A move
// must be running: the pointer is not tested here.
const Sheet_layout& Spreadsheet_control::working_layout() {
  m_column_move->columns = Sheet_column_set{};
  screen_layout(m_column_move->columns, m_column_move->layout);
  return m_column_move->layout;
}

Calendar_ctrl* Spreadsheet_control::calendar_popup() { return owned_calendar_popup(m_calendar, m_hWnd); }

Color_ctrl* Spreadsheet_control::color_popup() { return owned_colour_popup(m_colours, m_hWnd); }

// Makes the drop-down at its first use. The frame is stored only once its window exists, so after
// a failure the next call tries again, and callers must expect nullptr.
Open_combo_frame* Spreadsheet_control::drop_down_frame() {
  if (!m_hWnd) return nullptr;
  if (!m_drop_down) {
    auto frame = std::make_unique<Open_combo_frame>();
    if (!frame->create(m_hWnd)) return nullptr;
    m_drop_down = std::move(frame);
  }
  return m_drop_down.get();
}

std::optional<vq_date> Spreadsheet_control::pick_date(const Vu_rect& cell, std::int16_t layout_kind,
                                                      const vq_date& start) {
  Calendar_ctrl* calendar = calendar_popup();
  if (!calendar) return std::nullopt;
  // The corner is worked out in client coordinates, like the cell, and only the result is moved to
  // the screen.
  const Vu_point corner = calendar_corner(cell, layout_kind, Calendar_ctrl::GetWidth(), Calendar_ctrl::GetHeight());
  POINT at{corner.x, corner.y};
  ::ClientToScreen(m_hWnd, &at);
  vq_date shown = start;
  calendar->ShowAt(at, shown, std::abs(cell.bottom - cell.top));
  if (::IsWindow(m_hWnd)) ::SetFocus(m_hWnd);
  // Any result but 0 means that no date was chosen, and the caller gets an empty optional rather
  // than the start date.
  if (calendar->GetResult() != 0) return std::nullopt;
  return calendar->GetDate();
}

std::optional<std::int32_t> Spreadsheet_control::pick_colour(const Vu_rect& cell, std::int32_t colour) {
  Color_ctrl* picker = color_popup();
  if (!picker) return std::nullopt;
  POINT corner[2] = {{cell.left, cell.top}, {cell.right, cell.bottom}};
  ::MapWindowPoints(m_hWnd, nullptr, corner, 2);
  // The cell's rectangle in screen coordinates. The pop-up's place is computed from it, from the
  // picker's size and from the screen's bounds, so all three must share one coordinate system.
  const RECT anchor{corner[0].x, corner[0].y, corner[1].x, corner[1].y};
  const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  const RECT at = calculate_popup_rect({Color_ctrl::width(), Color_ctrl::height()}, anchor, screen);
  picker->show({at.left, at.top}, static_cast<COLORREF>(colour));
  if (::IsWindow(m_hWnd)) ::SetFocus(m_hWnd);
  if (!picker->chosen()) return std::nullopt;
  return static_cast<std::int32_t>(picker->colour());
}

namespace {

// The edited table's presenter, as it is when the list asks, takes a Basic
// collection's entries anew.
std::function<bool(Combo_popup_definition&)> entries_again(Spreadsheet_frame& frame) {
  // The presenter is looked up at each call and not captured, since the table may show another one
  // by the time the list asks. The frame is captured by reference and has to outlive the function.
  return [&frame](Combo_popup_definition& definition) {
    Data_set_spreadsheet_presenter_with_sensors* p = frame.table().presenter();
    return p && p->list_entries_again(definition);
  };
}

}  // namespace

// Runs the drop-down for a cell and returns whether a choice was taken. Unlike show_table_list,
// the caller has its answer when the call returns, and the focus then goes back to the table.
bool Spreadsheet_control::pick_from_presentation(const Vu_rect& cell, Combo_list_command& command,
                                                 Combo_popup_definition& definition, const std::string& search) {
  Open_combo_frame* list = drop_down_frame();
  Spreadsheet_table& table = m_frame.table();
  if (!list || !m_frame.library() || !m_frame.store()) return false;
  POINT corner[2] = {{cell.left, cell.top}, {cell.right, cell.bottom}};
  ::MapWindowPoints(m_hWnd, nullptr, corner, 2);
  Combo_table_services services;
  services.library = m_frame.library();
  services.store = m_frame.store();
  services.server = table.store_server();
  services.sensors = table.sensor_controller();
  services.interpreter = table.interpreter();
  services.list_again = entries_again(m_frame);
  // GetKeyState sets the high bit while a key is down, so a negative value means that Control is
  // held.
  const bool reset_memory = ::GetKeyState(VK_CONTROL) < 0;
  const bool taken = list->run_table({corner[0].x, corner[0].y, corner[1].x, corner[1].y}, command, definition,
                                     services, search, reset_memory);
  if (::IsWindow(m_hWnd)) ::SetFocus(m_hWnd);
  return taken;
}

namespace {

Combo_table_services table_services(Spreadsheet_frame& frame) {
  Combo_table_services services;
  services.library = frame.library();
  services.store = frame.store();
  services.server = frame.table().store_server();
  services.sensors = frame.table().sensor_controller();
  services.interpreter = frame.table().interpreter();
  services.list_again = entries_again(frame);
  return services;
}

}  // namespace

bool Spreadsheet_control::show_table_list(const Vu_rect& cell, Combo_list_command& command,
                                          Combo_popup_definition& definition, const std::string& search) {
  Open_combo_frame* list = drop_down_frame();
  if (!list || !m_frame.library() || !m_frame.store()) return false;
  POINT corner[2] = {{cell.left, cell.top}, {cell.right, cell.bottom}};
  ::MapWindowPoints(m_hWnd, nullptr, corner, 2);
  const bool reset_memory = ::GetKeyState(VK_CONTROL) < 0;
  // The list can stay on screen after this call returns, and typing then reaches it through
  // search_table_list. The choice comes later through the callback, which captures the control, so
  // the control has to exist for as long as the list can call it.
  return list->show_table_at({corner[0].x, corner[0].y, corner[1].x, corner[1].y}, command, definition,
                             table_services(m_frame), search, reset_memory,
                             [this] { m_frame.take_dictionary_choice(); });
}

void Spreadsheet_control::search_table_list(unsigned character) {
  if (m_drop_down) m_drop_down->search_shown_table(character);
}

// Returns false when no list is shown as well as when entering it took nothing; only in the second
// case is the focus put back on the table.
bool Spreadsheet_control::enter_table_list() {
  if (!m_drop_down || !m_drop_down->is_table_shown()) return false;
  const bool taken = m_drop_down->enter_shown_table();
  if (::IsWindow(m_hWnd)) ::SetFocus(m_hWnd);
  return taken;
}

void Spreadsheet_control::hide_list() {
  if (m_drop_down) m_drop_down->hide();
}

// --- type-to-search ---

namespace {
constexpr UINT ready_text_id = 32833;  // "Ready"
constexpr const char* search_prompt = "iS: ";
}  // namespace

// The status bar of the main frame (or, without one, of the control's own
// top window) shows `text`, or the string resource `id` when text is null.
void Spreadsheet_control::show_status_text(const char* text, UINT id) {
  CWnd* main = AfxGetMainWnd();
  HWND target = main && main->m_hWnd ? main->m_hWnd : ::GetAncestor(m_hWnd, GA_ROOT);
  // SendMessage returns after the receiver has handled the text, so callers may pass the buffer of
  // a temporary string. A control that is itself the top window is left out, as the message would
  // only come back to it.
  if (target && target != m_hWnd) ::SendMessageA(target, WM_SETMESSAGESTRING, id, reinterpret_cast<LPARAM>(text));
}

// Decides what a message may do while a search runs: true drops it, false lets run_search dispatch
// it. Typing is sent to the table by rewriting the window in the message, which is why it comes by
// reference.
bool Spreadsheet_control::search_takes_message(MSG& msg) {
  const UINT m = msg.message;
  if (m == WM_KEYDOWN || m == WM_CHAR) {
    msg.hwnd = m_hWnd;  // the typing goes to the searched table
    return false;
  }
  if (m == WM_LBUTTONDOWN) {
    m_frame.table().end_type_to_search();  // the press then acts as usual
    return false;
  }
  if (m == WM_MOUSEMOVE || m == WM_MOUSEWHEEL) return false;
  // other input waits for the search's end: it is dropped
  const bool input = (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
                     (m >= WM_NCMOUSEMOVE && m <= WM_NCXBUTTONDBLCLK);
  // The messages let through have returned above, so this drops for example a key release or a
  // right press. Paints and timers lie outside the three ranges and go on.
  return input;
}

// Runs a message loop of its own until the search ends. It does not start twice, since a message
// dispatched from inside the loop can lead here again.
void Spreadsheet_control::run_search() {
  if (m_search_loop || !m_hWnd || !m_frame.table().searching()) return;
  const HWND self = m_hWnd;
  // A dispatched message can destroy the window and the control with it. The test uses a handle
  // kept in a local and only compares the pointer of the control, so it reads no member and can be
  // asked at any time.
  const auto alive = [&] { return ::IsWindow(self) && CWnd::FromHandlePermanent(self) == this; };
  m_search_loop = true;
  std::string shown = m_frame.table().current_search_text();
  show_status_text((search_prompt + shown).c_str(), 0);
  MSG msg;
  while (alive() && m_frame.table().searching()) {
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));  // the program ends: so does the search
      if (alive()) m_frame.table().end_type_to_search();
      break;
    }
    if (msg.message == WM_CLOSE) {
      // a window closes once the search has ended and its loop unwound
      m_frame.table().end_type_to_search();
      ::PostMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
      break;
    }
    if (!search_takes_message(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // This has to come straight after the dispatch, before anything below reads the table.
    if (!alive() || !m_frame.table().searching()) break;
    // The status bar is told only when the search text has really changed, not for each message
    // the loop handles.
    if (m_frame.table().current_search_text() != shown) {
      shown = m_frame.table().current_search_text();
      show_status_text((search_prompt + shown).c_str(), 0);
    }
  }
  // The control may be gone, so not even the flag is reset.
  if (!alive()) return;
  m_search_loop = false;
  show_status_text(nullptr, ready_text_id);
}

void Spreadsheet_control::scrollbars_changed() { invalidate_scrollbar_strips(); }

// Packs a window message for the scroll animator and returns whether it was used up. The point
// must be in screen coordinates. GetMessageTime speaks of the message taken last, so the call
// belongs inside the handling of that message.
bool Spreadsheet_control::to_scroll_animator(UINT message, WPARAM wParam, Vu_point screen) {
  Scroll_input_message msg;
  msg.message = message;
  msg.wparam = wParam;
  msg.point = screen;
  msg.time = static_cast<std::uint32_t>(::GetMessageTime());
  return m_frame.filter_scroll_message(msg);
}

void Spreadsheet_control::invalidate_scrollbar_strips() {
  if (!m_hWnd) return;
  // a scrollbar that hid leaves its strip to the table's picture
  for (const auto& s : m_frame.get_scrollbars()) redraw_scrollbar_area(s->get_rect());
}

void Spreadsheet_control::redraw_scrollbar_area(const Vu_rect& area) {
  if (!m_hWnd || area.is_empty()) return;
  const RECT rc{area.left, area.top, area.right, area.bottom};
  ::InvalidateRect(m_hWnd, &rc, FALSE);
}

Vu_point Spreadsheet_control::screen_to_client(Vu_point p) const {
  POINT at{p.x, p.y};
  if (m_hWnd) ::ScreenToClient(m_hWnd, &at);
  return {at.x, at.y};
}

void Spreadsheet_control::on_size() {
  m_buffer_valid = false;  // rebuilt by the next paint, never here
  // Commands made for the old buffer are of no use: the next paint builds a new one and fills it
  // completely.
  m_pending.reset();
  RECT rc{};
  ::GetClientRect(m_hWnd, &rc);
  m_frame.set_view_rect({rc.left, rc.top, rc.right, rc.bottom});
}

void Spreadsheet_control::on_paint() {
  // The rectangle and the region must be read before BeginPaint, which validates the window and
  // would leave both empty.
  RECT update{};
  ::GetUpdateRect(m_hWnd, &update, FALSE);
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  if (region && ::GetUpdateRgn(m_hWnd, region, FALSE) == ERROR) {
    ::DeleteObject(region);
    region = nullptr;
  }
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // A window shrunk to nothing has an empty client area, and a bitmap needs at least one pixel
  // each way.
  const int width = std::max<LONG>(1, client.right - client.left);
  const int height = std::max<LONG>(1, client.bottom - client.top);
  if (!m_buffer_valid) {
    m_buffer.reset();
    m_full_repaint = true;
    auto buffer = std::make_unique<Memory_dc>(width, height);
    // If the bitmap cannot be made, m_buffer stays null and m_buffer_valid false, so this paint
    // takes the direct way below and the next one tries again.
    if (buffer->valid()) {
      m_buffer = std::move(buffer);
      m_buffer_valid = true;
    }
  }
  if (m_buffer_valid) {
    HDC buffer = m_buffer->dc();
    if (m_full_repaint) {
      // The waiting state is cleared before the painting and not after it. An invalidate that
      // comes from inside paint_table then sets it anew and is not lost. The batch below is moved
      // into a local for the same reason.
      m_pending.reset();
      m_full_repaint = false;
      paint_table(buffer, client);
    } else if (m_pending) {
      // scrolls and changed cells: the buffer is painted where they say
      const std::unique_ptr<Update_content_commands> batch = std::move(m_pending);
      paint_table(buffer, client, batch.get(), &update);
      ++m_command_paints;
    } else {
      paint_table(buffer, client, nullptr, &update);
    }
    ::BitBlt(dc, update.left, update.top, update.right - update.left, update.bottom - update.top, buffer, update.left,
             update.top, SRCCOPY);
  } else {
    m_pending.reset();
    paint_table(dc, client);  // no memory for a buffer: straight on screen
  }
  // the marks and the scrollbars lie over the table on the screen, never in the buffer
  paint_filter_marks(m_frame, dc, m_buffer_valid ? m_buffer->dc() : nullptr);
  {
    Gdi_canvas canvas(dc);
    // The answer tells whether the whole strip is being painted in this pass: the strip minus the
    // update region must leave nothing. For a strip from x 100 to 120 and a region that ends at
    // 110, the part from 110 to 120 remains and the answer is false. Without a region it is false
    // too.
    m_frame.paint_scrollbars(canvas, [&](const Vu_rect& strip) {
      if (!region || strip.is_empty()) return false;
      HRGN rest = ::CreateRectRgn(strip.left, strip.top, strip.right, strip.bottom);
      const bool whole = rest && ::CombineRgn(rest, rest, region, RGN_DIFF) == NULLREGION;
      if (rest) ::DeleteObject(rest);
      return whole;
    });
  }
  if (region) ::DeleteObject(region);
  ++m_paints;
  ::EndPaint(m_hWnd, &ps);
  // Called after EndPaint, when the window's DC has been given back.
  if (after_paint) after_paint();
}

// Takes the frame's present state into a layout. The layout is set up with the addresses of the
// caller's column set and of the table's rows, so the caller must keep `columns` for as long as it
// uses `layout`.
void Spreadsheet_control::screen_layout(Sheet_column_set& columns, Sheet_layout& layout) {
  Sheet_layout_settings settings;
  frame_layout(m_frame, columns, settings);
  layout.setup(settings, &columns, &m_frame.table().rows(), true);
}

// Paints the table into any DC. Without `update` the whole client area is asked for, otherwise
// only that rectangle; without `batch` there are no scrolls or single cells to carry out.
void Spreadsheet_control::paint_table(HDC dc, const RECT& client, Update_content_commands* batch, const RECT* update) {
  Sheet_column_set columns;
  Sheet_layout layout;
  screen_layout(columns, layout);
  Sheet_paint_settings paint_settings;
  frame_paint_settings(m_frame, paint_settings);
  // fonts follow the store's change ticket; the painter starts the table anew
  // for another zoom, resolution or default font
  Table_cell_source cells(m_frame.table(), m_frame.store());
  const Presentation_contract* contract = m_frame.table().contract();
  const void* preset = contract ? contract->preset : nullptr;
  // Preset and contract are compared by address alone. A change of either empties both caches,
  // since each holds results that belong to the definitions it was filled from.
  if (preset != m_fonts_preset || contract != m_fonts_contract) {
    m_fonts.indices.clear();          // column levels of another preset
    m_row_fonts = Cell_font_cache{};  // row styles of another presentation
    m_fonts_preset = preset;
    m_fonts_contract = contract;
  }
  cells.set_row_fonts(&m_row_fonts);
  cells.set_pictures(&m_pictures);
  const Vu_rect area{client.left, client.top, client.right, client.bottom};
  const Vu_rect asked = update ? Vu_rect{update->left, update->top, update->right, update->bottom} : area;
  Sheet_painter painter(dc, layout, cells, m_fonts, paint_settings, area, asked, m_frame.table().painter_flags());
  painter.paint(batch, Paint_layer::all);
  // The drawings come after the cells and the running edit after both, so the edit field lies on
  // top. All of it goes into the buffer when there is one.
  paint_graphic_columns(dc, painter, cells, area, asked);
  paint_editor(dc);
}

// The caller owns the returned font and must delete it. It can be null, and the users of this
// method then select the stock GUI font instead.
HFONT Spreadsheet_control::create_editor_font(const Frame_cell_edit& edit, Editor_font* look) {
  // as the painter cached it for the row's level
  Table_cell_source cells(m_frame.table(), m_frame.store());
  // There may be no row at the edit's position; expression set 0 is used then.
  const Sheet_row* sr = m_frame.table().rows().row_at(m_frame.edit_row());
  const Editor_font found =
      resolve_editor_font(m_fonts, edit.column, sr ? sr->expression_set : 0, cells.store_ticket());
  if (look) *look = found;
  const LOGFONTA lf = to_logfont(found.font);
  return ::CreateFontIndirectA(&lf);
}

// The text starts after the margin and moves left as far as the caret
// needs to stay in the field.
std::int32_t Spreadsheet_control::editor_text_left(const Vu_rect& field, std::int32_t caret_at) {
  // Supposing a margin of 2, take a field at x 10 that is 100 wide. A caret at 90 gives 90 + 4 -
  // 100, below 0, so the text starts at 12. A caret at 150 gives 54, so the text starts at -42 and
  // the caret stands at 108, two pixels inside the right edge.
  return field.left + editor_margin - std::max<std::int32_t>(0, caret_at + 2 * editor_margin - field.width());
}

namespace {

// The window's DC with the editor's font selected, to measure its text; the
// font and the DC go with it.
class Editor_font_dc {
public:
  // Takes over the font it is given, even when no DC could be had; get() is null in that case and
  // must be tested.
  Editor_font_dc(HWND window, HFONT font) noexcept : m_window(window), m_dc(::GetDC(window)), m_font(font) {
    if (m_dc) m_old = ::SelectObject(m_dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  }
  ~Editor_font_dc() {
    // The former font is selected back first, because a font must not be deleted while a DC still
    // has it selected. The DC is released last.
    if (m_dc) ::SelectObject(m_dc, m_old);
    if (m_font) ::DeleteObject(m_font);
    if (m_dc) ::ReleaseDC(m_window, m_dc);
  }
  // A copy would delete the same font and release the same DC a second time.
  Editor_font_dc(const Editor_font_dc&) = delete;
  Editor_font_dc& operator=(const Editor_font_dc&) = delete;
  [[nodiscard]] HDC get() const noexcept { return m_dc; }

private:
  HWND m_window;
  HDC m_dc;
  HFONT m_font;
  HGDIOBJ m_old = nullptr;
};

}  // namespace

// Gives the client x of each character boundary in the edited text, so a text of n characters has
// n + 1 edges: the first is where the text starts, the last where it ends. The list is empty when
// no edit is visible or no DC is to be had.
std::vector<std::int32_t> Spreadsheet_control::editor_char_edges() {
  const Frame_cell_edit* edit = m_frame.edit();
  if (!edit || !m_hWnd) return {};
  const Vu_rect r = m_frame.editor_rect();
  if (r.is_empty()) return {};
  const Editor_font_dc measure(m_hWnd, create_editor_font(*edit));
  const HDC dc = measure.get();
  if (!dc) return {};
  const std::string& text = edit->text.text();
  std::vector<std::int32_t> edges{0};
  std::int32_t caret_at = 0;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    // A byte of the form 10xxxxxx continues a UTF-8 character, so no edge lies before it. In 61 C3
    // A9, the text "aé", position 1 stands before C3 and counts, position 2 stands before A9 and
    // is skipped, and position 3 is the end.
    if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    edges.push_back(prefix_extent(dc, text, i));
    // The caret's own distance is picked up on the way; at the start of the text it keeps the 0
    // set above.
    if (i == edit->text.caret()) caret_at = edges.back();
  }
  // where paint_editor puts the text for the present caret
  const std::int32_t x = editor_text_left(r, caret_at);
  for (std::int32_t& e : edges) e += x;
  return edges;
}

// The caret blinks at this pace, by the first timer id from 1001 on that
// the window takes; without one it stays shown.
unsigned Spreadsheet_control::start_caret_timer() {
  if (!m_hWnd) return 0;
  for (UINT_PTR id = caret_timer_first; id < caret_timer_first + caret_timer_tries; ++id)
    if (::SetTimer(m_hWnd, id, caret_blink_ms, nullptr)) return static_cast<unsigned>(id);
  return 0;
}

// An id of 0 is what start_caret_timer returns without a timer, and it is ignored here.
void Spreadsheet_control::stop_caret_timer(unsigned id) {
  if (m_hWnd && id) ::KillTimer(m_hWnd, id);
}

// Tells where the caret lies, from the same font and text start that paint_editor uses; the two
// must agree, or a blink would repaint the wrong place. With a selection the rectangle is empty,
// as no caret is drawn then.
Vu_rect Spreadsheet_control::editor_caret_rect() {
  const Frame_cell_edit* edit = m_frame.edit();
  if (!edit || !m_hWnd || edit->text.has_selection()) return {};
  const Vu_rect r = m_frame.editor_rect();
  if (r.is_empty()) return {};
  const Editor_font_dc measure(m_hWnd, create_editor_font(*edit));
  if (!measure.get()) return {};
  const int caret_at = prefix_extent(measure.get(), edit->text.text(), edit->text.caret());
  return caret_rect_in(r, editor_text_left(r, caret_at) + caret_at);
}

// The caret's line: a pixel wide, two pixels short of the field at each end.
Vu_rect Spreadsheet_control::caret_rect_in(const Vu_rect& field, std::int32_t x) {
  return {x, field.top + 2, x + 1, field.bottom - 2};
}

// The running edit over its cell: the text on white, the selection
// highlighted, the caret a line after the caret's character.
void Spreadsheet_control::paint_editor(HDC dc) {
  const Frame_cell_edit* edit = m_frame.edit();
  if (!edit) return;
  const Vu_rect r = m_frame.editor_rect();
  if (r.is_empty()) return;
  const RECT rc{r.left, r.top, r.right, r.bottom};
  // The saved state brings back the clip, the font, the colours and the background mode at the
  // end, so the DC leaves as it came.
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
  // the cell's own font, in its text colour, on white
  Editor_font look;
  const HFONT font = create_editor_font(*edit, &look);
  const HBRUSH back = ::CreateSolidBrush(look.background);
  ::FillRect(dc, &rc, back);
  ::DeleteObject(back);
  ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  const std::string& text = edit->text.text();
  const std::wstring all = viz_os::wide_text(text);
  const auto extent = [&](std::size_t bytes) { return prefix_extent(dc, text, bytes); };
  const int caret_at = extent(edit->text.caret());
  const int x = editor_text_left(r, caret_at);
  // Centres the line in the field. A field 20 high with a font of 14 starts 3 pixels down; a font
  // taller than the field would give a negative start and is set at the top instead.
  const int y = rc.top + std::max<int>(0, (rc.bottom - rc.top - tm.tmHeight) / 2);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, look.text_color);
  ::ExtTextOutW(dc, x, y, ETO_CLIPPED, &rc, all.data(), static_cast<UINT>(all.size()), nullptr);
  if (edit->text.has_selection()) {
    // The caret may stand on either side of the anchor, depending on the direction of the
    // selection, so the two are put in order first.
    const std::size_t from = std::min(edit->text.anchor(), edit->text.caret());
    const std::size_t to = std::max(edit->text.anchor(), edit->text.caret());
    const int left = x + extent(from), right = x + extent(to);
    const RECT sel{left, rc.top + 1, right, rc.bottom - 1};
    ::FillRect(dc, &sel, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    // The selected part is drawn a second time, in the highlight's text colour over the filled bar
    // and clipped to it. The rest of the text stays as drawn before.
    const std::wstring part = viz_os::wide_text(text.substr(from, to - from));
    ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::ExtTextOutW(dc, left, y, ETO_CLIPPED, &sel, part.data(), static_cast<UINT>(part.size()), nullptr);
  } else if (edit->caret_shown) {
    const Vu_rect c = caret_rect_in(r, x + extent(edit->text.caret()));
    const RECT caret{c.left, c.top, c.right, c.bottom};
    ::FillRect(dc, &caret, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  }
  ::RestoreDC(dc, saved);
  // RestoreDC has just put the former font back, so this one is no longer selected and may be
  // deleted.
  if (font) ::DeleteObject(font);
}

void Spreadsheet_control::paint_graphic_columns(HDC dc, Sheet_painter& painter, iSheet_cell_source& source,
                                                const Vu_rect& client, const Vu_rect& asked) {
  Table_graphics& graphics = m_frame.table().graphics();
  // The list of places is made anew by each paint and emptied even when there are no graphic
  // columns. graphics_at and shows_area read it, so clicks and link lookups follow what was
  // painted last.
  m_graphic_cells.clear();
  if (graphics.empty()) return;
  const int rows = m_frame.table().rows().row_count();
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  Gdi_canvas canvas(dc);
  for (const int column : graphics.columns()) {
    Graphics_container* container = graphics.container_of_column(column);
    if (!container) continue;
    const Vu_rect header = painter.header_cell_rect(column);
    // A column without width is skipped before its place is noted, so the mouse cannot hit it
    // either.
    if (header.width() <= 0) continue;
    // the drawing over the column's cells, logical y 0 at the window's first row
    Vu_rect cells{header.left, header.bottom, header.right, client.bottom};
    graphics.set_row_bands(graphic_row_bands(source, painter, column, cells, rows, dpi));
    // With the table scrolled, the first row's top can lie above the cells. The drawing is fixed
    // to that row, so it scrolls along; without rows it starts at the top of the cells.
    const std::int32_t first_top = rows > 0 ? painter.cell_rect(column, 0).top : cells.top;
    CDrawArea& drawing = container->get_draw_area();
    Table_graphics::map_area(*container, cells, first_top, m_frame.zoom(), dpi);
    // Noted before the clip test below, since a drawing outside the asked part is still on screen
    // and has to be found there.
    m_graphic_cells.push_back({column, cells});
    Vu_rect clip;
    if (intersect(clip, cells, asked)) {
      // The visible part is narrowed for this one drawing pass and set back to all of the cells
      // afterwards. The output must be cleared as well, because the canvas lives only in this
      // call.
      drawing.SetPhysicalVisibleRect(clip);
      drawing.SetOutputDC(&canvas);
      drawing.Draw();
      drawing.SetOutputDC(nullptr);
      drawing.SetPhysicalVisibleRect(cells);
      // the drawing covered the column lines at the cells' edges
      Vu_rect data, lines;
      painter.layout().data_area_rect(data, 0);
      if (intersect(lines, data, asked)) {
        const Sheet_clip_guard guard(dc, lines);
        painter.draw_cell_side_lines(column, -1, sheet_zone::data_rows);
      }
    }
    Vu_rect scale;
    // Only a container whose shape manager is a CMultiLayerCalcManager gets a time scale in its
    // header, and only when the header touches the asked part.
    if (const auto* calc = dynamic_cast<const CMultiLayerCalcManager*>(container->get_shape_manager());
        calc && intersect(scale, header, asked))
      draw_gantt_time_scale(canvas, *calc, drawing, header);
  }
}

// The rows under a graphic column as its drawing paints their bands: a group
// row's back colour when headlines are shown, else the row style's
// background; the line above a row in its group's border pen, else its row
// style's pen, else the drawing's own.
std::vector<Graphics_row_band> Spreadsheet_control::graphic_row_bands(iSheet_cell_source& source,
                                                                      const Sheet_painter& painter, int column,
                                                                      const Vu_rect& cells, int rows, int dpi) {
  std::vector<Graphics_row_band> bands;
  Sheet_grouping_settings grouping;
  // A group's colour counts only when the source has grouping settings, grouping is active and
  // headlines are shown. A group's border below does not ask for this.
  const bool headlines = source.grouping_settings(grouping) && grouping.grouping_active && grouping.show_headlines;
  for (int r = 0; r < rows; ++r) {
    const Vu_rect cell = painter.cell_rect(column, r);
    // Rows run from top to bottom, so the first one below the cells ends the loop and long tables
    // cost only what is visible above that point.
    if (cell.top >= cells.bottom) break;
    // Starts as a band without colour or line, which is what stays when neither the group nor the
    // row style gives one.
    Graphics_row_band band{cell.top, cell.bottom, transparent_color, std::nullopt};
    const Group_attributes* group = source.group_attributes(r);
    const Row_font_record* style = source.row_font(r, 1, dpi, m_frame.zoom());
    if (headlines && group && !IsTransparent(group->back_color))
      band.color = group->back_color;
    else if (style && !IsTransparent(style->background))
      band.color = style->background;
    if (group && group->has_visible_border())
      band.line = Vu_pen{group->border_line_style,
                         std::max<std::int32_t>(1, painter.layout().pixels_x(group->border_line_width)),
                         group->border_line_color};
    else if (style && (style->flags & row_font_flag::pen))
      band.line = Vu_pen{style->pen.style, std::max<std::int32_t>(1, style->pen.width_x), style->pen.color};
    bands.push_back(band);
  }
  return bands;
}

bool Spreadsheet_control::shows_area(const CDrawArea& area) {
  for (const Graphic_cells& g : m_graphic_cells)
    if (Graphics_container* c = m_frame.table().graphics().container_of_column(g.column);
        c && &c->get_draw_area() == &area)
      return true;
  return false;
}

// Left and top count as inside, right and bottom do not. With cells from 0 to 100 and from 100 to
// 180, x = 100 belongs to the second column only.
Graphics_container* Spreadsheet_control::graphics_at(int x, int y) {
  for (const Graphic_cells& g : m_graphic_cells)
    if (x >= g.cells.left && x < g.cells.right && y >= g.cells.top && y < g.cells.bottom)
      return m_frame.table().graphics().container_of_column(g.column);
  return nullptr;
}

// Tells a drawing when the pointer has left it for another one or for the table. Only a weak
// reference is kept between moves, so a drawing destroyed meanwhile is simply not told.
void Spreadsheet_control::follow_mouse_area(int x, int y) {
  Graphics_container* container = graphics_at(x, y);
  CDrawArea* now = container ? &container->get_draw_area() : nullptr;
  const auto held = m_mouse_area.lock();
  CDrawArea* before = held ? *held : nullptr;
  if (before == now) return;
  if (before) before->OnMouseLeave();
  m_mouse_area = now ? now->weak_ref() : Area_ref{};
  if (now) {
    // Windows sends WM_MOUSELEAVE once for each request, so it is asked for again whenever the
    // pointer enters another drawing.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
  }
}

void Spreadsheet_control::leave_mouse_area() {
  const auto held = m_mouse_area.lock();
  // The reference is dropped before the call, so a second leave coming from inside it finds
  // nothing to report.
  m_mouse_area.reset();
  if (held && *held) (*held)->OnMouseLeave();
}

// The drawing that takes the keys, or nullptr. It must still exist and still be focused; having
// been pressed last is not enough.
CDrawArea* Spreadsheet_control::key_area() const noexcept {
  const auto held = m_key_area.lock();
  return held && *held && (*held)->IsFocused() ? *held : nullptr;
}

// Offers a key to the focused drawing and returns whether the table must leave it alone. Control+A
// and Delete count as taken even when the drawing did nothing with them; other keys it refused go
// on to the table.
bool Spreadsheet_control::key_to_graphics(WPARAM key) {
  CDrawArea* area = key_area();
  if (!area) return false;
  const bool control = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
  const std::uint32_t modifiers = (control ? vu_mouse::control : 0u) | (shift ? vu_mouse::shift : 0u);
  const bool taken = area->OnKeyDown(static_cast<std::uint32_t>(key), modifiers);
  if (taken) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  // the table's own select-all and delete never act on what the chart has the focus for
  return taken || (key == 'A' && control) || key == VK_DELETE;
}

// When the window loses the focus, the drawings that had it are noted and unfocused; when it
// returns, just those get it back. The weak references skip drawings that were destroyed in
// between.
void Spreadsheet_control::graphics_focus(bool on) {
  if (!on) {
    m_unfocused.clear();
    for (const int column : m_frame.table().graphics().columns())
      if (Graphics_container* c = m_frame.table().graphics().container_of_column(column);
          c && c->get_draw_area().IsFocused()) {
        m_unfocused.push_back(c->get_draw_area().weak_ref());
        c->get_draw_area().SetFocused(false);
      }
  } else {
    for (const Area_ref& ref : m_unfocused)
      if (const auto held = ref.lock(); held && *held) (*held)->SetFocused(true);
    m_unfocused.clear();
  }
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void Spreadsheet_control::ask_tooltip(int x, int y) {
  Graphics_container* container = graphics_at(x, y);
  const std::string text = container ? shape_tip_at(container->get_draw_area(), x, y) : cell_tip_at(m_frame, x, y);
  POINT at{x, y};
  ::ClientToScreen(m_hWnd, &at);
  ask_table_tooltip(text, at.x, at.y);
}

// Hands a mouse message to the drawing under the point. False means that there is none, or that
// the drawing did not take the message, and the caller then gives it to the frame. A left or right
// press also makes the drawing the one that gets the keys.
bool Spreadsheet_control::mouse_to_graphics(UINT message, WPARAM wParam, LPARAM lParam, int* answer) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  Graphics_container* container = graphics_at(x, y);
  if (!container) return false;
  CDrawArea& drawing = container->get_draw_area();
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
    m_press_point = {x, y};  // a bar's row dragged away shows from here
    m_key_area = drawing.weak_ref();
    drawing.SetFocused(true);
  }
  if (!m_tool_pump) m_tool_pump = std::make_unique<Win_tool_pump>(m_hWnd);
  drawing.SetMessagePump(m_tool_pump.get());
  // For a right press with `answer`, the tools' own result goes out through the pointer, while
  // true says only that a drawing was under the press.
  if (message == WM_RBUTTONDOWN && answer) {
    *answer = drawing.OnRButtonDown(x, y, vu_mouse_keys(wParam));
    return true;
  }
  return send_mouse_message(drawing, message, x, y, vu_mouse_keys(wParam));
}

// Builds the layout for a printed page: the screen's columns, graphic columns widened to their
// whole drawing, and ratios taken from the page's device. Height, strips and printing all start
// from here, so the three agree on the widths.
void Spreadsheet_control::page_layout(HDC dc, const RECT& page, Sheet_column_set& columns, Sheet_layout& layout) {
  Sheet_layout_settings screen;
  frame_layout(m_frame, columns, screen);
  // paper shows a graphic column's whole drawing, not the part the screen shows
  Table_graphics& graphics = m_frame.table().graphics();
  for (const int c : graphics.columns()) {
    Graphics_container* container = graphics.container_of_column(c);
    if (!container || c < 0 || c >= static_cast<int>(columns.columns.size())) continue;
    Sheet_column& column = columns.columns[static_cast<std::size_t>(c)];
    const auto [left, right] = Table_graphics::drawing_extent(*container);
    const std::int32_t whole = right - left;
    if (!column.visible || whole <= column.width) continue;
    // The total width of the scrolling columns has to grow with the column: one of 80 units with a
    // drawing of 200 adds 120. Columns outside the scrolling range do not count in that total.
    if (c >= columns.first_scrolling && c <= columns.last_scrolling) screen.data_width += whole - column.width;
    column.width = whole;
  }
  // the page's own ratios; the screen's stay as every other layout uses them
  const int dpi_x = ::GetDeviceCaps(dc, LOGPIXELSX), dpi_y = ::GetDeviceCaps(dc, LOGPIXELSY);
  const Screen_ratios device{himetric_ratio_for_dpi(dpi_x), himetric_ratio_for_dpi(dpi_y)};
  const Vu_rect area{page.left, page.top, page.right, page.bottom};
  Sheet_layout_settings settings = page_layout_settings(screen, area, device);
  settings.current_row = -1;     // paper shows no current row
  settings.current_column = -1;  // nor a search
  layout.ratio = device;
  layout.setup(settings, &columns, &m_frame.table().rows(), true);
}

int Spreadsheet_control::page_data_height(HDC dc, const RECT& page) {
  if (!dc || page.right <= page.left || page.bottom <= page.top) return 0;
  Sheet_column_set columns;
  Sheet_layout layout;
  page_layout(dc, page, columns, layout);
  return layout.settings.data_height;
}

std::vector<Column_strip> Spreadsheet_control::page_column_strips(HDC dc, const RECT& page) {
  // A page without area still gives one default strip, so the caller has something to go through.
  if (!dc || page.right <= page.left || page.bottom <= page.top) return {Column_strip{}};
  Sheet_column_set columns;
  Sheet_layout layout;
  page_layout(dc, page, columns, layout);
  std::vector<std::int32_t> widths;
  const int last = std::min<int>(columns.last_scrolling, static_cast<int>(columns.columns.size()) - 1);
  for (int c = std::max(0, columns.first_scrolling); c <= last; ++c) {
    const Sheet_column& column = columns.columns[static_cast<std::size_t>(c)];
    // A hidden column is entered with width 0 and not left out, so a position in the list still
    // matches its column.
    widths.push_back(column.visible ? column.width : 0);
  }
  const Sheet_layout_settings& s = layout.settings;
  // The strips share what the two side bands leave free: a view of 1000 with bands of 150 and 50
  // has 800 for the scrolling columns on each page.
  return column_page_strips(widths, s.view_width - s.left_band_extent - s.right_band_extent);
}

bool Spreadsheet_control::print(HDC dc, const RECT& page, const Column_strip* strip) {
  if (!dc || page.right <= page.left || page.bottom <= page.top) return false;
  Sheet_column_set columns;
  Sheet_layout layout;
  page_layout(dc, page, columns, layout);
  Vu_rect area{page.left, page.top, page.right, page.bottom};
  if (strip) {
    // the strip's columns after the locked ones; nothing right of the strip
    Sheet_layout_settings settings = layout.settings;
    // A strip from 800 to 1500 gives an offset of -800, which moves its first column up against
    // the left band.
    settings.column_offset = -strip->start;
    const std::int32_t shown = settings.left_band_extent + (strip->end - strip->start) + settings.right_band_extent;
    // Turns the shown width from layout units into device pixels: 12000 units at a zoom of 100 and
    // a ratio of 400 give 3000. The product is formed in 64 bits because it can exceed 32, and a
    // ratio below 1 is raised to 1 so that the division holds.
    const std::int32_t px = static_cast<std::int32_t>(std::int64_t{shown} * std::max(1, settings.zoom) /
                                                      std::max(1, layout.ratio.x));
    // The painted area ends with the strip's last band but never goes past the page.
    area.right = std::min(area.right, area.left + px);
    layout.setup(settings, &columns, &m_frame.table().rows(), true);
  }
  Table_cell_source cells(m_frame.table(), m_frame.store());
  cells.set_pictures(&m_pictures);
  Sheet_paint_settings paint_settings;
  frame_paint_settings(m_frame, paint_settings);
  std::vector<CLogFont> fonts;  // made for the device, not shared with the screen's
  const int saved = ::SaveDC(dc);
  Sheet_painter painter(dc, layout, cells, fonts, paint_settings, area, area, Painter_flag::paper);
  painter.paint(nullptr, Paint_layer::all);
  // the graphic columns on paper; where the screen's cells lie and the time
  // the screen shows stay as they were
  std::vector<Graphic_cells> screen_cells = std::move(m_graphic_cells);
  Table_graphics& graphics = m_frame.table().graphics();
  // Mapping the drawings onto the page moves their origins, so each one is noted here and put back
  // after the painting, both in the container and in its draw area.
  std::vector<std::pair<Graphics_container*, Vu_point>> origins;
  for (const int c : graphics.columns())
    if (Graphics_container* container = graphics.container_of_column(c))
      origins.emplace_back(container, container->get_draw_origin());
  {
    // Keeps the drawings inside the strip's area, which can be narrower than the page.
    const Sheet_clip_guard clip(dc, area);
    paint_graphic_columns(dc, painter, cells, area, area);
  }
  for (const auto& [container, origin] : origins) {
    container->set_draw_origin(origin);
    container->get_draw_area().SetLogTopLeft(origin);
  }
  // Without this, clicks on the screen would be tested against rectangles on the page until the
  // next paint.
  m_graphic_cells = std::move(screen_cells);
  ::RestoreDC(dc, saved);
  return true;
}

void Spreadsheet_control::print_finished() {
  // An invalid buffer makes the next paint build a new one and draw the whole table, so waiting
  // commands can be dropped.
  m_buffer_valid = false;
  m_pending.reset();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// A batch run answers with what changes nothing (the application's box).
bool Spreadsheet_control::ask_yes_no(const std::string& text) {
  return AfxMessageBox(text.c_str(), MB_ICONWARNING | MB_YESNO) == IDYES;
}

// The application's box (a batch run writes it to standard error); the
// table has the keys again afterwards.
void Spreadsheet_control::report_refusal(const std::string& text) {
  // Asked before the box opens, since the box takes the focus. The table gets it back only if it
  // had it.
  const bool focused = m_hWnd && ::GetFocus() == m_hWnd;
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONWARNING);
  if (focused && ::IsWindow(m_hWnd) && ::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
}

bool Spreadsheet_control::shift_held() const { return ::GetKeyState(VK_SHIFT) < 0; }

// The context menu of a client point; the chosen command comes back as
// WM_COMMAND.
void Spreadsheet_control::show_context_menu(Vu_point point) {
  // The lock bits are handed to the frame before it is asked for the entries.
  m_frame.set_host_menu_lock(HasMenuLockBits(locked_menu_bits));
  const std::vector<Sheet_menu_entry> entries = m_frame.context_menu_at(point);
  if (entries.empty()) return;
  // The press that opens the menu may have left the mouse captured, and the menu has to follow the
  // mouse itself.
  if (::GetCapture()) ::ReleaseCapture();
  // The items are owner-drawn, so WM_MEASUREITEM and WM_DRAWITEM come back to WindowProc while
  // this call is still running.
  track_sheet_menu(entries, m_hWnd, POINT{point.x, point.y}, true);
}

// Each dropped file's full path, read with the wide calls whatever its
// length or characters, goes to the drop procedure as UTF-8.
void Spreadsheet_control::on_drop_files(HDROP drop) {
  if (!drop) return;
  POINT at{};
  ::DragQueryPoint(drop, &at);
  std::vector<std::string> paths;
  // An index of 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // Without a buffer the call returns the length without the closing zero, so the buffer gets
    // one unit more. For a path of 12 units, 13 are reserved and the resize to what was read cuts
    // the zero off again.
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) continue;
    std::wstring wide(length + 1, L'\0');
    const UINT got = ::DragQueryFileW(drop, i, wide.data(), length + 1);
    wide.resize(got);
    std::string path = viz_os::utf8_text(wide);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  ::DragFinish(drop);
  // By now DragFinish has freed the drop handle; the procedure works from the point and the paths
  // copied out before.
  if (!m_drop_files_procedure.empty()) m_frame.drop_files({at.x, at.y}, paths, m_drop_files_procedure);
}

// Drops mouse moves that Windows repeats while the pointer stands still. Of four moves at one
// screen point the first is new and passes, the second passes as the first repeat, and the third
// and fourth are swallowed. The statics are shared by all controls.
BOOL Spreadsheet_control::PreTranslateMessage(MSG* msg) {
  if (!msg || msg->message != WM_MOUSEMOVE) return FALSE;
  // Starts at values no real pointer position has, so the first move is taken as new.
  static POINT last{LONG_MIN, LONG_MIN};
  static int repeats = 0;
  if (msg->pt.x == last.x && msg->pt.y == last.y) return repeats++ > 0 ? TRUE : FALSE;
  last = msg->pt;
  repeats = 0;
  return FALSE;
}

LRESULT Spreadsheet_control::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (input_filter) {
    // a copy: the filter may clear itself
    const std::function<bool(UINT, WPARAM, LPARAM)> filter = input_filter;
    if (filter(message, wParam, lParam)) return 0;
  }
  // any input to the table disarms a pending click-to-edit start
  if ((message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
      (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEMOVE))
    Ascii_editor_delayed_runner::instance().cancel();
  // mouse moves bring the scrollbars in, keys and presses stop a glide
  if (message == WM_MOUSEMOVE || message == WM_KEYDOWN || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
    // For WM_KEYDOWN lParam holds key data and no point, so it is not converted. The animator's
    // answer is not used here, and the message goes on to the switch either way.
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (message != WM_KEYDOWN) ::ClientToScreen(m_hWnd, &at);
    to_scroll_animator(message, wParam, {at.x, at.y});
  }
  switch (message) {
    case WM_PAINT:
      on_paint();
      return 0;
    case WM_ERASEBKGND:
      // A non-zero answer says that the background is done. on_paint covers the whole update area,
      // and erasing first would only flicker.
      return 1;
    case WM_PRINTCLIENT: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      // Whoever sent the message gave a DC of its own, so the table is painted straight into it,
      // past the buffer and the pending commands.
      paint_table(reinterpret_cast<HDC>(wParam), client);
      Gdi_canvas canvas(reinterpret_cast<HDC>(wParam));
      m_frame.paint_scrollbars(canvas);
      return 0;
    }
    case WM_SIZE:
      on_size();
      break;
    case WM_GETDLGCODE:
      return dialog_code;
    case WM_KEYDOWN:
      Win_clipboard_medium::instance().set_owner(m_hWnd);  // what a key copies belongs to this window
      if (key_to_graphics(wParam)) break;
      m_frame.on_key_down(static_cast<unsigned>(wParam), ::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_SHIFT) < 0,
                          ::GetKeyState(VK_MENU) < 0);
      break;
    case WM_CHAR:
      // the window is wide: one UTF-16 unit a message, a pair for a character past U+FFFF
      for (const char32_t c : m_typed_units.take(static_cast<char16_t>(wParam)))
        m_frame.on_char(static_cast<unsigned>(c), ::GetKeyState(VK_CONTROL) < 0);
      break;
    case WM_KEYUP:
      m_frame.on_key_up(static_cast<unsigned>(wParam));
      break;
    case WM_SYSKEYDOWN:
      m_frame.on_sys_key_down(static_cast<unsigned>(wParam));
      break;
    case WM_TIMER:
      if (::IsWindow(m_hWnd) && ::IsWindowVisible(m_hWnd)) m_frame.on_timer(static_cast<unsigned>(wParam));
      break;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_EXITMENULOOP:
      if (LRESULT answer = 0; menu_manager.OnPopupMenuMessage(message, wParam, lParam, answer)) return answer;
      break;
    case WM_MOUSEWHEEL: {
      const auto keys = GET_KEYSTATE_WPARAM(wParam);
      // the wheel glides; Control zooms and Shift scrolls the chart under
      // the point or the columns here
      const Vu_point screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // With Control held the wheel zooms, so the animator is not asked and cannot turn the step
      // into a glide.
      if (!(keys & MK_CONTROL) && to_scroll_animator(message, wParam, screen)) return 0;
      // WM_MOUSEWHEEL carries a screen point, unlike the button messages, so it is converted for
      // the frame.
      m_frame.on_wheel_at(screen_to_client(screen), GET_WHEEL_DELTA_WPARAM(wParam), (keys & MK_CONTROL) != 0,
                          (keys & MK_SHIFT) != 0);
      return 0;
    }
    // A press in a graphic column is its tools' alone: what they select there
    // selects the rows behind it.
    case WM_LBUTTONDOWN:
      if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
      ::SetCapture(m_hWnd);
      // The scrollbars lie over the table and its drawings, so they are asked first. The capture
      // set before makes the button's release arrive here even outside the window.
      if (m_frame.scrollbar_button_down(client_point(lParam), frame_mouse_mods(wParam))) break;
      // Remembered until the button is released: the frame must not see the end of a press whose
      // beginning it was not given.
      m_press_in_graphics = graphics_at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) != nullptr;
      if (m_press_in_graphics) {
        // A press in a drawing never reaches the frame's own handler, so the running edit has to
        // be ended here.
        m_frame.end_edit(true);
        mouse_to_graphics(message, wParam, lParam);
      } else {
        m_key_area.reset();  // keys go to the table again
        m_press_point = client_point(lParam);
        m_frame.on_l_button_down(client_point(lParam), frame_mouse_mods(wParam));
      }
      break;
    case WM_MOUSELEAVE:
      leave_mouse_area();
      break;
    case WM_MOUSEMOVE:
      follow_mouse_area(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) ask_tooltip(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // The scrollbars look at a move only when neither the table nor a drawing holds a press, so
      // a drag across a scrollbar stays with whoever began it.
      if (!m_frame.pressed() && !m_press_in_graphics &&
          m_frame.scrollbar_mouse_move(client_point(lParam), frame_mouse_mods(wParam)))
        break;
      // a ruler dragged down into the graphic column stays the frame's
      if (m_frame.dragging_ruler() || !mouse_to_graphics(message, wParam, lParam))
        m_frame.on_mouse_move(client_point(lParam), frame_mouse_mods(wParam), (wParam & MK_LBUTTON) != 0);
      break;
    case WM_LBUTTONUP:
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      if (m_frame.scrollbar_button_up(client_point(lParam), frame_mouse_mods(wParam))) break;
      // The drawing under the pointer hears of the release even when the press began in the table,
      // as happens when something is dragged onto it.
      mouse_to_graphics(message, wParam, lParam);
      if (!m_press_in_graphics) m_frame.on_l_button_up(client_point(lParam), frame_mouse_mods(wParam));
      m_press_in_graphics = false;
      break;
    case WM_LBUTTONDBLCLK:
      if (m_frame.scrollbar_double_click(client_point(lParam), frame_mouse_mods(wParam))) break;
      if (!mouse_to_graphics(message, wParam, lParam))
        m_frame.on_l_button_dbl_clk(client_point(lParam), frame_mouse_mods(wParam));
      break;
    case WM_RBUTTONDOWN: {
      if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
      // the graphic column's tools have the button first; a click they
      // leave (answer 0) opens the menu where it was pressed
      int answer = 0;
      if (!mouse_to_graphics(message, wParam, lParam, &answer))
        m_frame.on_r_button_down(client_point(lParam), frame_mouse_mods(wParam));
      else if (answer != 0)
        break;
      show_context_menu(client_point(lParam));
      break;
    }
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) == m_hWnd && GET_X_LPARAM(lParam) == -1 && GET_Y_LPARAM(lParam) == -1) {
        // from the keyboard: at the current cell
        const Vu_rect r = m_frame.cell_client_rect(std::max(0, m_frame.current_column()), m_frame.current_window_row());
        show_context_menu({r.left + 4, r.bottom});
        return 0;
      }
      // a mouse's menu came with the press
      if (reinterpret_cast<HWND>(wParam) == m_hWnd) return 0;
      break;
    case WM_COMMAND:
      // An lParam of 0 marks a command from a menu or an accelerator; commands from child controls
      // carry their window there and go to the base class.
      if (lParam == 0 && m_frame.run_command(LOWORD(wParam))) return 0;
      break;
    case WM_RBUTTONUP:
      mouse_to_graphics(message, wParam, lParam);
      break;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        POINT pt{};
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hWnd, &pt);
        // A scrollbar that is not shown keeps a rectangle too, so is_shown is asked before the
        // position.
        const bool on_scrollbar = [&] {
          for (const auto& s : m_frame.get_scrollbars())
            if (s->is_shown() && contains(s->get_rect(), Vu_point{pt.x, pt.y})) return true;
          return false;
        }();
        ::SetCursor(::LoadCursor(nullptr, on_scrollbar ? IDC_ARROW : cursor_name(m_frame.cursor_at({pt.x, pt.y}))));
        // TRUE ends the handling; going on to the base class could set another cursor over this
        // one.
        return TRUE;
      }
      break;
    case WM_SETFOCUS: {
      // The base class handles the focus first and its answer is kept, since the calls that follow
      // must not change what is returned.
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      graphics_focus(true);
      m_frame.on_set_focus();
      return r;
    }
    case WM_KILLFOCUS:
      // losing the focus ends an edit, unless the edit's drop-down takes it
      if (!m_drop_down || reinterpret_cast<HWND>(wParam) != m_drop_down->hwnd()) m_frame.end_edit(true);
      m_frame.table().end_type_to_search();  // and a search
      m_frame.on_kill_focus();
      graphics_focus(false);
      StoreFocusState(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
      break;
    case WM_DROPFILES:
      on_drop_files(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_NCDESTROY:
      m_buffer.reset();
      m_buffer_valid = false;
      // This is the window's last message. The clipboard medium must drop the handle now, because
      // Windows may give the same value to another window later.
      Win_clipboard_medium::instance().forget_owner(m_hWnd);
      break;
    default:
      break;
  }
  // Cases that end in break also get the base class's handling; those that return have answered
  // for good.
  return CWnd::WindowProc(message, wParam, lParam);
}

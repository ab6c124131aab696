/*
 * Runs the column editor as a modal window: grids show the tables the knobs keep, windowless
 * controls send commands, and both work on one Column_editor. An edit, key or button goes from the
 * grid or control to the window, and from there into the editor, directly or through a presenter.
 * Changed content comes back through the refresh targets, which call the refill methods. Tables
 * count cells from 0 and grids from 1, so positions shift by one between them. The editor must
 * outlive the window, whose destructor still calls it.
 */
#include "column_editor/win/column_editor_window.h"

#include <windowsx.h>

#include "column_editor/win/editor_drop_down.h"

#include <algorithm>

#include "platform/afx/afx_app.h"
#include "platform/afx/afx_msg.h"
#include "platform/vudure/win/gdi_canvas.h"
#include "spreadsheet/window/column_editor_properties.h"
#include "spreadsheet/window/win/column_editor_dialog.h"
#include "spreadsheet/window/win/preset_name_dialog.h"
#include "spreadsheet/window/win/update_queue_window.h"

namespace {

namespace ep = editor_panel;

bool register_window_class() {
  return AfxRegisterControlClass(column_editor_window_class, CS_DBLCLKS, nullptr,
                                 ::LoadCursorA(nullptr, IDC_ARROW)) != FALSE;
}

RECT to_rect(const Vc_rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// An id other than the template and column lists' falls to index 2, the property grid.
int list_index(int id) {
  return id == ep::template_list ? 0 : id == ep::column_list ? 1 : 2;
}

// The knobs' cell type of a combo column.
constexpr int combo_column = 2;

// A missing cell and an empty one both become the empty string, so callers need no null test.
std::string text_of(const variant* v) { return v && !v->IsEmpty() ? std::string(v->to_string().c_str()) : std::string(); }

}  // namespace

// ---- the lists ----

void Editor_list_grid::show_table(kernel::iTable_spreadsheet& table) {
  // The simple editor makes a property grid object but gives it no window; showing a table there
  // ends here.
  if (!m_hWnd) return;
  if (m_list == editor_panel::column_list) {
    // the yes/no columns (Visible, Show icon) show check boxes that a press
    // ticks or clears; the type column drops the cell types
    for (int x = 0; x < table.column_count(); ++x)
      table.GetColumnAttribs(x + 1, true)
          ->SetCellKind(table.cell_type(x) == yes_no_column  ? kernel::sheet_kind_check
                        : table.cell_type(x) == combo_column ? kernel::sheet_kind_list
                                                             : kernel::sheet_kind_text);
  } else if (m_list == editor_panel::property_list && table.column_count() >= 2) {
    // a name is chosen from the names the selection takes; a named value
    // from the property's values
    table.GetColumnAttribs(1, true)->SetCellKind(kernel::sheet_kind_list);
    // Each row is judged by its own name in the first column: a property with a set of values gets
    // a list in its value cell, the others plain text. The attributes count from 1, hence 2 and y
    // + 1.
    for (int y = 0; y < table.row_count(); ++y)
      table.GetCellAttribs(2, y + 1, true)
          ->SetCellKind(Column_editor::value_choices(text_of(table.cell(y, 0))).empty() ? kernel::sheet_kind_text
                                                                                       : kernel::sheet_kind_list);
  }
  // A table with nothing selected puts the focus on its first cell. A selection at column 2, row 4
  // becomes focus 3, 5, while the cursor position keeps counting from 0. Remembering the focus
  // here keeps follow_focus from taking it for a move by the user.
  const int column = std::max(0, table.selected_column()), row = std::max(0, table.selected_row());
  table.SetSelectionFocusedPoint(column + 1, row + 1, 0);
  table.SetCursorPos(column, row);
  m_focus_x = column + 1;
  m_focus_y = row + 1;
  SetSpreadsheet(&table);
  EnsureFocusVisible();
}

void Editor_list_grid::OnDropDownResult(int column, int row, const char* text) {
  // Text still being typed is committed first, and the list does not open if that fails.
  if (edit_state() == edit_text && !CommitTextEdit()) return;
  (void)m_owner.open_cell_list(m_list, column, row, text ? text : "");
  // The drop-down took the keyboard focus away; the test covers a grid whose window has gone
  // meanwhile.
  if (m_hWnd) ::SetFocus(m_hWnd);
}

bool Editor_list_grid::CommitUserInput(int column, int row, const variant& value) {
  // On a refusal the table's selected cell is announced again, which redraws the property grid or,
  // for the column list, the properties of that column.
  if (!m_owner.on_cell_input(m_list, column, row, value)) {
    // the list shows again what the editor holds
    kernel::iTable_spreadsheet& table = m_owner.table_of(m_list);
    m_owner.on_focus_moved(m_list, table.selected_column(), table.selected_row());
  }
  // A refused value counts as handled too, because the window has already dealt with it.
  return true;
}

BOOL Column_editor_grid::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CSpreadsheetGrid::Create(style, rect, parent, id)) return FALSE;
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
    ::SetScrollRange(m_hWnd, SB_VERT, 0, 100, TRUE);
    ::SetScrollRange(m_hWnd, SB_HORZ, 0, 100, TRUE);
  }
  return TRUE;
}

void Column_editor_grid::HandleKeyDown(UINT key, UINT repeat, UINT flags) {
  switch (key) {
    // These keys are offered to the owner's hook first, and a nonzero answer means it has used the
    // key up. The others go straight to grid_key_down.
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_F3:
    case VK_F4:
      if (m_grid_owner && m_grid_owner->grid_key_hook(key, repeat, flags) != 0) return;
      break;
    default:
      break;
  }
  grid_key_down(key, repeat, flags);
}

void Column_editor_grid::forward(UINT message, WPARAM wParam, LPARAM lParam, bool convert) {
  if (!m_grid_owner || !m_grid_owner->m_hWnd || !m_hWnd) return;
  if (convert) {
    // The window looks for its windowless controls in its own client pixels, so the point travels
    // through screen coordinates. For a grid whose client area starts at 230, 30, the point 5, 5
    // arrives as 235, 35.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ClientToScreen(m_hWnd, &p);
    ::ScreenToClient(m_grid_owner->m_hWnd, &p);
    lParam = MAKELPARAM(p.x, p.y);
  }
  ::SendMessageA(m_grid_owner->m_hWnd, message, wParam, lParam);
}

LRESULT Column_editor_grid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MOUSEMOVE: {
      // the grid first (its own drags and resizing included), then the window
      const LRESULT result = CSpreadsheetGrid::WindowProc(message, wParam, lParam);
      // The window passes these on to its windowless host, which thus follows the mouse above a
      // grid as well. The grid's own answer is what is returned.
      forward(message, wParam, lParam, true);
      return result;
    }
    // The release of the right button does not reach the base grid, and its point is passed on in
    // the grid's own coordinates.
    case WM_RBUTTONUP:
      forward(message, wParam, lParam, false);
      return 0;
    default:
      return CSpreadsheetGrid::WindowProc(message, wParam, lParam);
  }
}

Editor_list_grid::Editor_list_grid(Column_editor_window& owner, int list)
    : Column_editor_grid(&owner), m_owner(owner), m_list(list) {}

// Escape, F3 and Delete become actions of the window and F4 is swallowed, so the base grid does
// not see these four. Escape ends the whole editor as "Cancel" does.
void Editor_list_grid::grid_key_down(UINT key, UINT repeat, UINT flags) {
  switch (key) {
    case VK_ESCAPE:
      m_owner.on_command(ep::cancel);
      return;
    case VK_F3:
      m_owner.on_insert_key(m_list);
      return;
    case VK_DELETE:
      m_owner.on_delete_key(m_list);
      return;
    case VK_F4:
      return;
    case VK_SPACE:
      // Space on a yes/no cell writes the other value, as a double click does
      follow_focus();
      if (!toggle_focused_yes_no()) CSpreadsheetGrid::HandleKeyDown(key, repeat, flags);
      return;
    default:
      CSpreadsheetGrid::HandleKeyDown(key, repeat, flags);
      // The base class has to move its focus first; follow_focus then compares the new place with
      // the remembered one.
      follow_focus();
  }
}

void Editor_list_grid::HandleLButtonDown(UINT flags, int x, int y, int option) {
  ::SetFocus(m_hWnd);
  CSpreadsheetGrid::HandleLButtonDown(flags, x, y, option);
  // As with the keys, the press is worked out by the base class before the new focus cell is read.
  follow_focus();
}

// In the column list the two yes/no columns are found by name, so their order may change. In the
// property list the row's kind decides, and just for the value column; the test for a row covers a
// focus outside the filled rows. The template list has no such cells.
bool Editor_list_grid::focused_yes_no() {
  kernel::iSpreadsheet* s = GetSpreadsheet();
  if (!s) return false;
  const kernel::iTable_spreadsheet& table = m_owner.table_of(m_list);
  const int column = s->GetSelectionFocusedX(0), row = s->GetSelectionFocusedY(0);
  return m_list == editor_panel::column_list
             ? column - 1 == table.find_column("col_visible") || column - 1 == table.find_column("col_show_icon")
             : m_list == editor_panel::property_list && column == 2 && table.row(row - 1) &&
                   table.row(row - 1)->kind == property_value_kind::yes_no;
}

bool Editor_list_grid::toggle_focused_yes_no() {
  if (!focused_yes_no()) return false;
  kernel::iSpreadsheet* s = GetSpreadsheet();
  m_owner.on_toggle(m_list, s->GetSelectionFocusedX(0), s->GetSelectionFocusedY(0));
  return true;
}

void Editor_list_grid::HandleChar(UINT ch, UINT repeat, UINT flags) {
  // the Space that toggled a yes/no cell starts no text edit there
  if (ch == ' ' && focused_yes_no()) return;
  CSpreadsheetGrid::HandleChar(ch, repeat, flags);
}

void Editor_list_grid::HandleLButtonDblClk(UINT flags, int x, int y) {
  // a double click on a yes/no cell writes the other value; on a check box
  // its first press did
  follow_focus();
  if (m_list == editor_panel::column_list && focused_yes_no()) return;
  if (!toggle_focused_yes_no()) CSpreadsheetGrid::HandleLButtonDblClk(flags, x, y);
}

// Passes a change of the grid's focus on once: focus 2, 5 selects table cell 1, 4 and reports 1, 4
// to the window.
void Editor_list_grid::follow_focus() {
  kernel::iSpreadsheet* s = GetSpreadsheet();
  if (!s) return;
  const int x = s->GetSelectionFocusedX(0), y = s->GetSelectionFocusedY(0);
  const kernel::iTable_spreadsheet& table = m_owner.table_of(m_list);
  // a list shown with nothing chosen takes its first click on the focus cell too
  if (x == m_focus_x && y == m_focus_y && table.selected_column() == x - 1 && table.selected_row() == y - 1) return;
  // Stored before the window is told, because on_focus_moved can show the table again, which sets
  // these two members itself.
  m_focus_x = x;
  m_focus_y = y;
  m_owner.table_of(m_list).select_cell(x - 1, y - 1);
  m_owner.on_focus_moved(m_list, x - 1, y - 1);
}

// ---- the window ----

void Column_editor_window::Host::layout_changed() {
  // Controls that moved leave their old pixels behind and WM_ERASEBKGND erases nothing, so the
  // next paint has to redraw the background as well.
  m_window.m_full_repaint_pending = true;
  Windowless_host::layout_changed();
}

Column_editor_window::Column_editor_window(Column_editor& editor)
    : m_editor(editor),
      m_column_knob(editor.is_simple_editor() ? std::make_unique<Simple_column_spreadsheet_knob>(editor)
                                              : std::make_unique<Column_spreadsheet_knob>(editor)),
      m_template_knob(editor) {
  // The targets call back into this object from the update queue, which is why the destructor has
  // to withdraw them.
  m_column_target.refill = [this](Update_content_commands& batch) { refill_columns(batch); };
  m_property_target.refill = [this](Update_content_commands& batch) { refill_properties(batch); };
  m_template_target.refill = [this](Update_content_commands& batch) { refill_templates(batch); };
  m_grids[0] = std::make_unique<Editor_list_grid>(*this, ep::template_list);
  m_grids[1] = std::make_unique<Editor_list_grid>(*this, ep::column_list);
  m_grids[2] = std::make_unique<Editor_list_grid>(*this, ep::property_list);
  // The simple editor's opening size is set here because create reads m_size.
  m_is_simple_editor = editor.is_simple_editor();
  if (m_is_simple_editor) m_size = SIZE{simple_editor_panel::opening_width, simple_editor_panel::opening_height};
}

Column_editor_window::~Column_editor_window() {
  // The order matters: the editor lets go of the targets first so that it can queue nothing more
  // for them, then the queue forgets what is waiting, and the window goes last.
  m_editor.set_list_targets(nullptr, nullptr, nullptr);
  thread_update_queue().forget_target(&m_column_target);
  thread_update_queue().forget_target(&m_property_target);
  thread_update_queue().forget_target(&m_template_target);
  thread_update_queue().forget_target(this);
  if (m_hWnd) DestroyWindow();
}

kernel::iTable_spreadsheet& Column_editor_window::table_of(int list) {
  return list == ep::template_list ? m_template_knob.table()
         : list == ep::column_list ? m_column_knob->table()
                                   : m_property_knob.table();
}

Editor_list_grid& Column_editor_window::grid(int list) { return *m_grids[static_cast<std::size_t>(list_index(list))]; }

bool Column_editor_window::create(HWND parent) {
  if (!register_window_class()) return false;
  // Without a parent the rectangle stays zero and the window opens at 40, 40. WM_CREATE arrives
  // inside CreateEx, so the panels exist and are filled when this returns true.
  RECT at{};
  if (parent) ::GetWindowRect(parent, &at);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
  return CreateEx(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, column_editor_window_class, caption(), style,
                  at.left + 40, at.top + 40, m_size.cx, m_size.cy, parent, nullptr) != FALSE;
}

bool Column_editor_window::run_modal() {
  if (!m_hWnd) return false;
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  // The owner is enabled again only if it was enabled here. An owner that another modal window had
  // disabled stays disabled.
  const bool owner_enabled = owner && ::IsWindowEnabled(owner);
  if (owner_enabled) ::EnableWindow(owner, FALSE);
  MSG msg;
  // The loop ends when end() has stored a result, or when the window is destroyed without one.
  while (m_result < 0 && ::IsWindow(m_hWnd)) {
    // Idle work runs only while the queue is empty, just before GetMessage would wait.
    if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // the application's idle work goes on while the editor runs
      if (CWinApp* app = AfxGetApp()) (void)app->OnIdle(column_editor_idle_count(WM_KICKIDLE, 0));
    }
    // Zero means WM_QUIT. It is posted again so that the loops outside this one end too.
    if (!::GetMessageA(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // This handles Tab between the lists and other dialog keys; a message it has used must not be
    // dispatched a second time.
    if (!::IsDialogMessageA(m_hWnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  // Enabled before the editor is hidden: Windows does not activate a disabled owner and would
  // bring another window to the front.
  if (owner_enabled) ::EnableWindow(owner, TRUE);
  if (m_hWnd) ::ShowWindow(m_hWnd, SW_HIDE);
  // Just "OK" stores 1, so cancelling, closing and a quit give false.
  return m_result == 1;
}

void Column_editor_window::end(int result) {
  // The first result stands: a close that follows "OK" does not turn it into a cancel.
  if (m_result < 0) m_result = result;
}

int Column_editor_window::on_create() {
  // The host needs the window handle before the controls are made, and the grids need their
  // windows before fill_lists, since show_table does nothing without one.
  m_host.attach(m_hWnd);
  (void)install_update_queue_window();  // the lists' refreshes come off the queue
  build_panels();
  m_editor.set_list_targets(&m_column_target, &m_template_target, &m_property_target);
  fill_lists();
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, m_size.cx, m_size.cy, SWP_SHOWWINDOW | SWP_NOMOVE);
  (void)update_pending({&m_column_target, &m_template_target, &m_property_target});
  return 0;
}

const char* Column_editor_window::caption() const noexcept { return m_is_simple_editor ? "Setup" : "Column Editor"; }

std::span<const Editor_list_rect> Column_editor_window::list_rects() const noexcept {
  if (m_is_simple_editor) return simple_editor_list_rects();
  return editor_list_rects();
}

void Column_editor_window::build_panels() {
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP;
  // A list's id is its child window id and also the key grid() and table_of() go by.
  for (const Editor_list_rect& list : list_rects())
    (void)grid(list.id).Create(style, to_rect(list.rect), this, static_cast<UINT>(list.id));
  Windowless_set& set = m_host.set();
  const std::span<const Editor_panel_control> controls =
      m_is_simple_editor ? std::span<const Editor_panel_control>(simple_editor_panel_controls())
               : std::span<const Editor_panel_control>(editor_panel_controls());
  for (const Editor_panel_control& c : controls) {
    const std::string caption(c.caption);
    switch (c.kind) {
      case vc_kind::frame: {
        auto& frame = set.add(std::make_unique<vcFrame>(c.id, c.rect, c.flags));
        frame.SetBorderColor(ep::frame_colour);
        break;
      }
      case vc_kind::combo: {
        // The set owns the control; this pointer is borrowed and serves later as the source of the
        // preset's name.
        m_preset_combo = &set.add(std::make_unique<vcCombo_box>(c.id, c.rect, c.flags));
        m_preset_combo->SetListener(this);
        break;
      }
      case vc_kind::label: {
        auto& label = set.add(std::make_unique<vcLabel>(c.id, caption, c.rect, c.flags));
        label.SetColor(0);
        label.SetFormat(vc_format::no_prefix);
        break;
      }
      case vc_kind::splitter: {
        m_splitter = &set.add(std::make_unique<vcSplitter>(m_host, c.id, c.rect, c.flags));
        // The limits are set before the neighbours are laid out. The splitter is last in its
        // table, so the frames it moves are already in the set.
        m_splitter->SetLimits(ep::splitter_top_limit, ep::splitter_bottom_limit);
        m_splitter->LayoutNeighbours();
        break;
      }
      case vc_kind::push_button:
        (void)set.add(std::make_unique<vcPushButton>(c.id, caption, c.rect, c.flags));
        break;
      // The other kinds become plain buttons, whose id comes back in WM_COMMAND as the command to
      // run.
      default:
        (void)set.add(std::make_unique<vcButton>(c.id, caption, c.rect, c.flags));
    }
  }
}

void Column_editor_window::fill_lists() {
  // In tree level mode the same two tables hold other things: the column table gets the levels
  // with their expressions, and the template table is refilled for attributes instead of column
  // templates.
  if (m_editor.list_mode() == column_list_mode::tree_levels) {
    m_column_knob->fill_expression_rows(m_column_knob->table(), m_editor.collector_instructions(),
                                        m_editor.working_preset(), 0);
    m_template_knob.refill_rows(m_template_knob.table(), nullptr, template_list_flag::attributes);
  } else {
    m_column_knob->fill_rows(m_column_knob->table(), m_editor.working_preset(), 0);
    m_template_knob.fill_template_rows(m_template_knob.table(), m_editor.column_templates(), 0);
  }
  // The property table starts empty because nothing is selected yet; the last call of this method
  // fills it for the cell chosen below.
  m_property_knob.fill_column_rows(m_property_knob.table(), nullptr, -1);
  // Row 0 of the levels is a caption row, so the first level is row 1. Selecting comes before
  // show_table, which places the grid's focus by the table's selection.
  m_column_knob->table().select_cell(0, m_editor.list_mode() == column_list_mode::tree_levels ? 1 : 0);
  for (const Editor_list_rect& list : list_rects()) grid(list.id).show_table(table_of(list.id));
  show_properties_of_selection();
}

void Column_editor_window::on_window_pos_changed(const WINDOWPOS& pos) {
  // Pure moves and an unchanged size cost no layout. The placing call in on_create uses m_size
  // itself and so ends here.
  if ((pos.flags & SWP_NOSIZE) != 0 || (pos.cx == m_size.cx && pos.cy == m_size.cy)) return;
  layout_panels(pos.cx, pos.cy);
  InvalidateRect(nullptr, true);
  (void)update_pending({&m_column_target, &m_template_target, &m_property_target});
}

void Column_editor_window::layout_simple_panels(int w, int h) {
  const Simple_editor_layout layout = lay_out_simple_editor_panels(w, h);
  // The lists move together in one batch. DeferWindowPos returns null when it fails, which stops
  // the loop and must not be handed to EndDeferWindowPos.
  if (HDWP batch = ::BeginDeferWindowPos(3)) {
    for (std::size_t i = 0; i < simple_editor_list_rects().size() && batch; ++i) {
      const Editor_list_place& p = layout.lists[i];
      batch = ::DeferWindowPos(batch, grid(simple_editor_list_rects()[i].id).m_hWnd, nullptr, p.x, p.y, p.width,
                               p.height, SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    }
    // The windowless controls are no windows and take their rectangles directly; those the layout
    // gives none for stay where they are.
    for (const auto& c : m_host.set().controls())
      if (const std::optional<Vc_rect> r = layout.control(c->GetUserData(), c->GetRect())) c->SetRect(*r);
    if (batch) ::EndDeferWindowPos(batch);
  }
  // The size as given is kept, even where a larger one was laid out: 600 by 300 is stored although
  // the panels stand as for 680 by 350. on_window_pos_changed compares with real window sizes.
  m_size = SIZE{w, h};
}

void Column_editor_window::layout_panels(int w, int h) {
  if (m_is_simple_editor) {
    layout_simple_panels(w, h);
    return;
  }
  // The splitter's present place, wherever it was dragged to, sets the heights of the lists above
  // and below it.
  const std::optional<Editor_panel_layout> layout =
      lay_out_editor_panels(w, h, m_splitter ? m_splitter->GetRect() : Vc_rect{});
  if (!layout) return;  // too small: the last layout stays, the size is not taken
  if (HDWP batch = ::BeginDeferWindowPos(3)) {
    for (std::size_t i = 0; i < editor_list_rects().size() && batch; ++i) {
      const Editor_list_place& p = layout->lists[i];
      batch = ::DeferWindowPos(batch, grid(editor_list_rects()[i].id).m_hWnd, nullptr, p.x, p.y, p.width, p.height,
                               SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    }
    for (const auto& c : m_host.set().controls())
      if (const std::optional<Vc_rect> r = layout->control(c->GetUserData(), c->GetRect())) c->SetRect(*r);
    if (batch) ::EndDeferWindowPos(batch);
  }
  // Taken only after a layout, so m_size names the last size the panels were placed for.
  m_size = SIZE{w, h};
}

void Column_editor_window::paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  // The gradient is drawn just when a full repaint was asked for. Otherwise the controls touching
  // the update rectangle are drawn over the background that is already there.
  if (m_full_repaint_pending) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    Gradient_mgr::draw_color_gradient_shaded(dc, RGB(226, 226, 226), 60, client, gradient_direction::vertical, 0,
                                             true);
    m_full_repaint_pending = false;
  }
  Gdi_vc_canvas canvas(dc);
  // The set's order is the drawing order, so a later control covers an earlier one.
  for (const auto& c : m_host.set().controls()) {
    const RECT r = to_rect(c->GetRect());
    RECT hit{};
    if (c->IsVisible() && ::IntersectRect(&hit, &r, &ps.rcPaint)) c->Draw(canvas);
  }
  ::EndPaint(m_hWnd, &ps);
}

LRESULT Column_editor_window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (message) {
    case WM_CREATE:
      // The base class goes first, and its -1 is handed on so that Windows gives the creation up.
      if (CWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      return on_create();
    case WM_WINDOWPOSCHANGED:
      on_window_pos_changed(*reinterpret_cast<const WINDOWPOS*>(lParam));
      return 0;
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      // Nothing is erased here; paint draws the background itself, which avoids a flash between
      // the two.
      return FALSE;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_CAPTURECHANGED:
      // Mouse messages end here whether or not a control used them; the base class does not get
      // them.
      if (m_host.on_message(message, wParam, lParam, result)) return result;
      return 0;
    case WM_COMMAND:
      // A zero lParam marks a click from a windowless control. Notifications of real child windows
      // carry their handle there and go on to the base class.
      if (HIWORD(wParam) == BN_CLICKED && lParam == 0) {
        on_command(LOWORD(wParam));
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing only stores the result: run_modal then leaves its loop and hides the window, and
      // the destructor destroys it.
      end(0);
      return 0;
    case WM_KICKIDLE:
    case WM_ENTERIDLE: {
      CWinApp* app = AfxGetApp();
      const LRESULT busy = app ? app->OnIdle(column_editor_idle_count(message, lParam)) : 0;
      // WM_KICKIDLE is answered with OnIdle's result, which tells whether more idle work is left;
      // WM_ENTERIDLE gets 0.
      return message == WM_KICKIDLE ? busy : 0;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- what the lists and buttons do ----

int Column_editor_window::selected_column() const {
  // The result indexes the tree levels in that mode and the preset's columns otherwise, -1 for no
  // choice. Callers test for it before casting to size_t.
  const kernel::iTable_spreadsheet& table = m_column_knob->table();
  const int row = table.selected_row();
  if (row < 0) return -1;
  if (m_editor.list_mode() == column_list_mode::tree_levels) {
    // Row 3 is level 2, and row 0 gives -1.
    const int level = row - 1;  // the caption row comes first
    return level >= 0 && static_cast<std::size_t>(level) < m_editor.tree_levels().size() ? level : -1;
  }
  // A row of the list need not be the column of the same number, so the editor translates it.
  return m_editor.listed_row_column(row);
}

namespace {

// The column a cell of the tree levels' list stands for: its spreadsheet
// columns from the fourth on are the preset's columns; -1 for the others.
int column_of_level_cell(const kernel::iTable_spreadsheet& table, std::size_t columns) {
  // With two columns, table column 3 gives 0 and 4 gives 1, while 2 and 5 give -1.
  const int k = table.selected_column() - 3;
  return k >= 0 && static_cast<std::size_t>(k) < columns ? k : -1;
}

}  // namespace

bool Column_editor_window::settings_shown() const {
  const kernel::iTable_spreadsheet& table = m_column_knob->table();
  // One cell stands for the presentation's settings: the second one of the caption row, in the
  // full editor's tree level mode.
  return !m_is_simple_editor && m_editor.list_mode() == column_list_mode::tree_levels && table.selected_row() == 0 &&
         table.selected_column() == 1;
}

int Column_editor_window::property_target() const {
  // Choices and edits take their target from here, by the same test show_properties_of_selection
  // uses, so a value is written to what the property list shows.
  return settings_shown() ? Column_editor_presenter::settings_target : selected_column();
}

int Column_editor_window::selected_template() const {
  const kernel::iTable_spreadsheet& table = m_template_knob.table();
  const int row = table.selected_row();
  // A selection left over from a longer list counts as none: with four rows, row 4 gives -1.
  return row >= 0 && row < table.row_count() ? row : -1;
}

void Column_editor_window::say(std::string text) {
  // The message stands in the window's title until the next command, which begins by clearing it;
  // an empty text brings the plain caption back.
  m_said = std::move(text);
  ::SetWindowTextA(m_hWnd, m_said.empty() ? caption() : (caption() + std::string(" - ") + m_said).c_str());
}

void Column_editor_window::on_command(int id) {
  const bool levels = m_editor.list_mode() == column_list_mode::tree_levels;
  // in the tree levels "Up", "Down", "New" and "Delete" on a column's cell act on the column
  const auto listed_cell_column = [this] { return column_of_level_cell(m_column_knob->table(), m_editor.columns().size()); };
  // Column and row are read before the command runs, because the editor's changes can refill the
  // table and move its selection.
  const int column = selected_column();
  const int row = m_column_knob->table().selected_row();
  say({});
  if (m_is_simple_editor && id == ep::copy_column) id = ep::delete_column;  // the simple "<" removes the column
  switch (id) {
    case ep::only_visible:
      // The command acts on the button's state after the click: pressed in means only visible
      // columns are listed.
      if (auto* simple = dynamic_cast<Simple_column_editor*>(&m_editor); simple && m_is_simple_editor)
        if (const Virtual_control* button = m_host.set().find(ep::only_visible))
          simple->set_only_visible(button->IsActive());
      break;
    case ep::copy_column:
      if (!levels && column >= 0) (void)m_editor.copy_column_to_templates(static_cast<std::size_t>(column));
      break;
    case ep::copy_all_columns:
      if (!levels) (void)m_editor.copy_all_columns_to_templates();
      break;
    case ep::add_template:
      // The message comes only when a template was chosen and the editor refused it; without a
      // choice nothing happens.
      if (levels)
        add_from_template_list(false);
      else if (selected_template() >= 0 && !m_editor.add_template_after_row(selected_template(), row))
        say("A column has that caption already.");
      break;
    case ep::add_all_templates:
      if (levels)
        add_from_template_list(true);
      else
        (void)m_editor.add_all_templates_after_row(row);
      break;
    case ep::save:
      // "Save" asks for a name just when the combo is empty; "Save as..." asks each time.
      save_preset(m_preset_combo->GetText().empty());
      break;
    case ep::save_as:
      save_preset(true);
      break;
    case ep::delete_preset: {
      const std::string name = m_preset_combo->GetText();
      // The preset is found by the combo's text, which is emptied only after a successful delete.
      if (name.empty() || !m_editor.delete_preset(name)) {
        say(name.empty() ? "Choose a preset first." : "There is no preset \"" + name + "\".");
        break;
      }
      m_preset_combo->SetText({});
      break;
    }
    case ep::ok:
      end(1);
      break;
    case ep::cancel:
      end(0);
      break;
    case ep::up:
    case ep::down: {
      // A column's cell moves the column, another cell of a level moves the level, and in the
      // plain list the row moves. In the last two cases the selection goes along, so pressing
      // again moves the same entry further: level row 3 moved down is selected as row 4.
      const int by = id == ep::up ? -1 : 1;
      if (levels && listed_cell_column() >= 0) {
        (void)m_editor.move(static_cast<std::size_t>(listed_cell_column()), by);
      } else if (levels) {
        if (column >= 0 && m_editor.move_tree_level(static_cast<std::size_t>(column), by))
          m_column_knob->table().select_cell(std::max(0, m_column_knob->table().selected_column()), row + by);
      } else if (row >= 0 && m_editor.move_listed(row, by)) {
        m_column_knob->table().select_cell(std::max(0, m_column_knob->table().selected_column()),
                                           std::clamp(row + by, 0, m_column_knob->table().row_count() - 1));
      }
      break;
    }
    case ep::new_column:
      // In the levels, a column's cell adds a column there and another cell adds a level at the
      // chosen one; with no level chosen it goes to the end.
      if (levels && listed_cell_column() >= 0)
        (void)m_editor.new_column(listed_cell_column());
      else if (levels)
        (void)m_editor.add_tree_level(column < 0 ? m_editor.tree_levels().size() : static_cast<std::size_t>(column));
      else
        (void)m_editor.new_column(column);
      break;
    case ep::delete_column:
      if (levels && listed_cell_column() >= 0) {
        (void)m_editor.delete_column(static_cast<std::size_t>(listed_cell_column()));
        break;
      }
      // No choice ends here; cast to size_t, -1 would become a huge index.
      if (column < 0) break;
      if (levels)
        (void)m_editor.delete_tree_level(static_cast<std::size_t>(column));
      else
        (void)m_editor.delete_column(static_cast<std::size_t>(column));
      break;
    case ep::switch_mode: {
      const int mode = levels ? column_list_mode::columns : column_list_mode::tree_levels;
      // The editor is asked to change its mode only if there are levels. Afterwards both tables
      // hold other content, so they are filled directly rather than refreshed.
      if (!m_editor.has_tree_levels() || !m_editor.set_list_mode(mode)) {
        say("This presentation has no tree levels.");
        break;
      }
      fill_lists();
      break;
    }
    default:
      break;
  }
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void Column_editor_window::add_from_template_list(bool all) {
  const int chosen = selected_template();
  if (chosen < 0) return;
  // The name is copied before the editor is changed, because the change may refill the template
  // table.
  const std::string name = text_of(m_template_knob.table().cell(chosen, 0));
  const kernel::iTable_spreadsheet& levels = m_column_knob->table();
  const int column = levels.selected_column(), row = levels.selected_row();
  switch (m_editor.template_list_content()) {
    case template_list_content::attributes:
      // ">" writes the attribute into the chosen column's cell of the level
      if (!all) (void)m_editor.write_attribute_expression(column, row, name);
      break;
    case template_list_content::associations:
      // ">" adds a level grouping by the association, ">>" makes the chosen
      // level group by it
      if (all ? m_editor.set_level_association(row, name) : m_editor.add_association_level(row, name))
        m_template_knob.table().select_cell(0, chosen);
      break;
    default:
      break;
  }
}

void Column_editor_window::save_preset(bool ask) {
  std::string name = m_preset_combo->GetText();
  if (ask) {
    Preset_editor__name dialog(this);
    // The dialog starts with the combo's name, or with "Initial" when there is none; leaving it
    // without OK saves nothing.
    dialog.set_name(name.empty() ? "Initial" : name);
    if (dialog.DoModal() != IDOK) return;
    name = dialog.get_name();
  }
  std::string error;
  // The combo takes the new name only after the save. On a failure it keeps its text and the
  // editor's reason is shown in the title.
  if (!m_editor.save_preset(name, error)) {
    say(error);
    return;
  }
  m_preset_combo->SetText(name);
}

void Column_editor_window::open_list(vcCombo_box& combo, char typed, unsigned how) {
  // the saved presets, as they are now; the chosen one is loaded
  Combo_popup_definition definition;
  prepare_preset_dropdown(m_editor, m_preset_table, definition);
  // The drop-down is placed in screen coordinates, so the combo's rectangle is mapped out of the
  // client area.
  RECT anchor = to_rect(combo.GetRect());
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&anchor), 2);
  const std::string search = typed != 0 || (how & vc_combo_how::pass_typed) != 0 ? std::string(1, typed) : std::string();
  // The open state lasts while the list runs, and the combo is invalidated before and after so
  // that it is drawn in both states.
  combo.SetListOpen(true);
  const RECT r = to_rect(combo.GetRect());
  ::InvalidateRect(m_hWnd, &r, FALSE);
  const int chosen = Editor_drop_down::run(definition, m_hWnd, anchor, combo.GetText(), search.c_str());
  combo.SetListOpen(false);
  // A negative result means nothing was chosen. The combo's text changes only when the preset
  // really loads.
  if (chosen >= 0) {
    const std::string name = text_of(&definition.chosen_value);
    if (m_editor.load_preset(name))
      combo.SetText(name);
    else
      say("The preset \"" + name + "\" cannot be loaded.");
  }
  ::InvalidateRect(m_hWnd, &r, FALSE);
}

bool Column_editor_window::open_cell_list(int list, int column, int row, const std::string& search) {
  kernel::iTable_spreadsheet& table = table_of(list);
  // Column and row count from 1 here; a position without a cell opens nothing.
  if (!table.cell(row - 1, column - 1)) return false;
  // Selected and announced first, so that the property target and the set worked out below belong
  // to the cell that was pressed.
  table.select_cell(column - 1, row - 1);
  on_focus_moved(list, column - 1, row - 1);
  // the expression set the column list's chosen cell shows
  int set = -1;
  if (const kernel::Column_preset_definition* preset = m_editor.working_preset();
      preset && m_editor.list_mode() == column_list_mode::columns) {
    // The first table column belongs to no set. With a level_count of 3, column 3 gives set 2,
    // while columns 0 and 4 leave -1.
    const int e = m_column_knob->table().selected_column() - 1;
    if (e >= 0 && e < preset->level_count) set = e;
  }
  Combo_popup_definition definition;
  presenter(list).prepare_dropdown(definition, column - 1, row - 1, property_target(), set, m_type_table,
                                   m_choice_table);
  // No table means the presenter has no choices for this cell.
  kernel::iTable_spreadsheet* choices = definition.list_table;
  if (!choices) return false;
  // The cell is measured in the grid's client area and then mapped from the grid, not from the
  // window.
  const sheet_grid::Rect cell = sheet_grid::cell_rect(table, grid(list).view(), column, row);
  RECT anchor{cell.left, cell.top, cell.right, cell.bottom};
  ::MapWindowPoints(grid(list).m_hWnd, nullptr, reinterpret_cast<POINT*>(&anchor), 2);
  const int chosen =
      Editor_drop_down::run(definition, m_hWnd, anchor, text_of(table.cell(row - 1, column - 1)), search);
  // Covers a list closed without a choice as well as a row that stands for no value.
  if (!Column_editor_presenter::row_kind(*choices, chosen)) return false;
  const std::string picked = text_of(&definition.chosen_value);
  // Selected again because the table may have been refreshed while the list was open, and
  // apply_choice must meet the cell it was opened for.
  table.select_cell(column - 1, row - 1);
  // After a refusal the grid is shown anew from its table, so it keeps no value the editor did not
  // take.
  if (!presenter(list).apply_choice(column - 1, row - 1, picked, property_target())) {
    grid(list).show_table(table);
    return false;
  }
  if (list == ep::property_list && column == 1)
    grid(list).show_table(table);  // the row keeps its new name until a value is written
  else
    show_properties_of_selection();
  if (list == ep::column_list) grid(list).show_table(table);
  return true;
}

void Column_editor_window::start_edit(vcCombo_box& combo, const std::string& initial) {
  combo.SetText(initial);
}

void Column_editor_window::on_focus_moved(int list, int column, int row) {
  if (list == ep::column_list) {
    const bool levels = m_editor.list_mode() == column_list_mode::tree_levels;
    // In the levels the followed column is at least 1: a focus in column 0 is handled as column 1.
    // A negative row means no choice and is not followed.
    if (row >= 0) m_column_knob->follow_cell(levels ? std::max(1, column) : column, row);
    show_properties_of_selection();
  } else if (list == ep::property_list) {
    // A move in the property list changes no other list; its own grid is just shown again.
    grid(list).show_table(m_property_knob.table());
  }
}

void Column_editor_window::show_properties_of_selection() {
  if (m_is_simple_editor) return;  // no property list
  const int column = selected_column();
  // Tested before the levels, because selected_column gives -1 for the caption row and the
  // settings would appear as an empty list. In the other two branches a null pointer stands for no
  // choice.
  if (settings_shown()) {
    if (m_editor.working_settings())
      m_property_knob.fill_settings_rows(m_property_knob.table(), m_editor.working_settings());
    else
      m_property_knob.table().clear_rows();
  } else if (m_editor.list_mode() == column_list_mode::tree_levels)
    m_property_knob.fill_level_rows(m_property_knob.table(),
                                    column >= 0 ? &m_editor.tree_levels()[static_cast<std::size_t>(column)] : nullptr);
  else
    m_property_knob.fill_column_rows(m_property_knob.table(),
                                     column >= 0 ? m_editor.listed_column(static_cast<std::size_t>(column)) : nullptr,
                                     -1);
  grid(ep::property_list).show_table(m_property_knob.table());
}

Column_editor_presenter Column_editor_window::presenter(int list) {
  using L = Column_editor_presenter::List;
  // Made anew for each action from the editor and the list's current table, so no presenter has to
  // be kept up to date.
  return Column_editor_presenter(m_editor, table_of(list),
                                 list == ep::template_list ? L::templates
                                 : list == ep::column_list ? L::columns
                                                           : L::properties);
}

bool Column_editor_window::on_cell_input(int list, int column, int row, const variant& value) {
  // The cell is selected before property_target is asked, since for the column list that answer
  // depends on this selection.
  table_of(list).select_cell(column - 1, row - 1);
  if (!presenter(list).apply_cell_value(column - 1, row - 1, value, property_target())) return false;
  // Values typed into the template list leave the property list alone.
  if (list != ep::template_list) show_properties_of_selection();
  return true;
}

void Column_editor_window::on_toggle(int list, int column, int row) {
  // A refused toggle leaves the lists untouched. After an accepted one the list is shown again, so
  // the cell displays the value now held.
  if (!presenter(list).apply_user_input(column - 1, row - 1, property_target())) return;
  if (list == ep::property_list) show_properties_of_selection();
  grid(list).show_table(table_of(list));
}

void Column_editor_window::on_insert_key(int list) {
  if (list == ep::column_list) {
    // F3 in the column list runs the "New" command with its handling of levels. The other lists
    // get a row from their presenter, where a negative result means none was added.
    on_command(ep::new_column);
  } else if (presenter(list).insert_row() >= 0) {
    grid(list).show_table(table_of(list));
  }
}

// Zero leaves each key to the grid; a nonzero answer would keep it from grid_key_down.
LRESULT Column_editor_window::grid_key_hook(UINT, UINT, UINT) { return 0; }

void Column_editor_window::on_delete_key(int list) {
  // Delete acts as the "Delete" button in the column list and removes the chosen template in the
  // template list; in the property list it does nothing.
  if (list == ep::column_list)
    on_command(ep::delete_column);
  else if (list == ep::template_list)
    (void)presenter(list).delete_selected_template();
}

// ---- the refresh commands ----

void Column_editor_window::refill_columns(Update_content_commands& batch) {
  (void)m_column_knob->process_change_list(column_editor_command::column_list, &batch, nullptr, 0);
  kernel::iTable_spreadsheet& table = m_column_knob->table();
  // The new content may be shorter: selected row 6 of a list now four rows long becomes 3, and no
  // selection becomes row 0. An empty table is left out because the clamp would have an upper
  // bound of -1.
  if (table.row_count() > 0)
    table.select_cell(std::max(0, table.selected_column()), std::clamp(table.selected_row(), 0, table.row_count() - 1));
  grid(ep::column_list).show_table(table);
  // The selected row may now stand for another column, so the property list follows.
  show_properties_of_selection();
}

void Column_editor_window::refill_properties(Update_content_commands& batch) {
  (void)m_property_knob.process_change_list(column_editor_command::property_list, &batch, nullptr, 0);
  // The grid is shown again after the knob has changed the table, which also sets its focus and
  // cell kinds anew.
  grid(ep::property_list).show_table(m_property_knob.table());
}

void Column_editor_window::refill_templates(Update_content_commands& batch) {
  (void)m_template_knob.process_change_list(column_editor_command::template_list, &batch, nullptr, 0);
  // Unlike the column list, this one needs no clamping here: selected_template checks the row
  // against the current count.
  grid(ep::template_list).show_table(m_template_knob.table());
}

// ---- the program's editor window ----

namespace {

// The window lives only for this call. Its destructor detaches it from the editor before the
// caller goes on, and true comes back for "OK" alone.
bool run_in_window(Column_editor& editor, HWND parent) {
  Column_editor_window window(editor);
  if (!window.create(parent)) return false;  // not made: the editor changes nothing
  return window.run_modal();
}

}  // namespace

// Hands the editor a function to run its window with; this has to happen before an editor is
// opened for it to appear in this window.
void install_column_editor_window() { set_column_editor_runner(&run_in_window); }

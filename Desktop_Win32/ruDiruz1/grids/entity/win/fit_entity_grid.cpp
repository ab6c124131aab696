/*
 * Implements the entity grid window, whose rows are the items listed by its CEntityItemFactory.
 * Keys, menu commands, dialogs and drops end in a factory call that returns a row number or a
 * refusal; after_rows_changed then brings layout, focus and scroll bar in step, and refused
 * reports the reason. Pickers and the choice tool hold on to the row's item, not its number, since
 * rows may move while they are open. WindowProc wraps dispatch to follow the focus, and dispatch
 * recognises Ctrl-drags and menu commands before the base grid sees them.
 */
#include "grids/entity/win/fit_entity_grid.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/controls/win/fit_dlg_control_win.h"
#include "common/controls/win/focus_window.h"
#include "grids/entity/win/grid_focus.h"
#include "common/controls/win/popup_pickers.h"
#include "grids/entity/entity_cells.h"
#include "grids/entity/grid_key_rules.h"
#include "grids/entity/win/grid_sort_find_dialogs.h"
#include "platform/kernel/store/clipboard_data.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/presentation/combo_columns_source.h"
#include "platform/kernel/tree_data/clipboard_tool.h"
#include "platform/vqprp/win/vq_app.h"
#include "platform/vudure/drag_tool.h"
#include "spreadsheet/grid/win/grid_tool.h"
#include "spreadsheet/paint/win/sheet_painter.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "spreadsheet/window/win/win_clipboard.h"

// The grid gets a plain pointer to the factory this object owns, and the callbacks below capture
// this; the destructor takes both back before the members go.
CFitEntityGrid::CFitEntityGrid(std::unique_ptr<CEntityItemFactory> factory) : m_factory(std::move(factory)) {
  grid().SetFactory(m_factory.get());
  // an icon number names a picture of the grid's project
  SetIconPainter([this](HDC dc, const RECT& r, std::int64_t icon_id, bool own_size) {
    // Picture numbers are looked up in the store of the root item, so without a root nothing can
    // be drawn and the painter answers false.
    kernel::qItem* root = m_factory->root();
    const Cell_bitmap* picture = root ? m_pictures.find(root->store(), icon_id) : nullptr;
    if (!picture) return false;
    if (!own_size) return draw_cell_picture(dc, *picture, {r.left, r.top, r.right, r.bottom});
    // In its own size the picture starts at the cell's top left corner and is cut at the cell's
    // edges: 16 by 16 in a cell 12 high loses its lowest four lines. Saving the device context
    // undoes the clipping afterwards.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    const bool drawn =
        draw_cell_picture(dc, *picture, {r.left, r.top, r.left + picture->width, r.top + picture->height});
    ::RestoreDC(dc, saved);
    return drawn;
  });
  // copied rows go onto the Windows clipboard
  kernel::install_clipboard_medium(&Win_clipboard_medium::instance());
  // rows read anew that leave the focus on no item: the page may take it back
  m_factory->SetFocusGoneHandler([this] {
    if (m_hWnd) track_grid_cursor_focus(m_hWnd, cursor_document());
  });
}

// Asks the factory first, then the control around the grid, and falls back on the document noted
// last, so a grid with no window or no control document still has an answer.
iStore_document* CFitEntityGrid::cursor_document() const {
  if (iStore_document* own = m_factory->GetDocument()) return own;
  // a grid of a page: its control's document
  if (!m_hWnd) return m_pCursorDocument;
  CFitDlgControl* control = as_fit_dlg_control(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
  return control && control->GetDocument() ? control->GetDocument() : m_pCursorDocument;
}

void CFitEntityGrid::note_cursor() {
  // Only a focused grid whose focus is on a data row with an item becomes the cursor window;
  // otherwise the earlier note stands.
  if (!m_hWnd || ::GetFocus() != m_hWnd || grid().focus_fixed_row() > 0) return;
  if (!m_factory->doc_port().item_at(grid().focus_row())) return;
  // Kept because WM_DESTROY and the destructor must name the same document to take the note back.
  m_pCursorDocument = cursor_document();
  set_cursor_window(m_pCursorDocument, m_hWnd);
}

// A list cell's choices shown in a grid tool: a read-only grid of the
// choice items, one column per column entry of the cell's columns source;
// the choice goes to the row item the tool was opened for, through a cell
// made anew (the grid's cells may be made again while the tool is open).
class Choice_tool_session final : public iGrid_tool_cell {
public:
  Choice_tool_session(CFitEntityGrid& owner, CEntityListGridItem& cell, const Vu_rect& rect)
      : m_owner(owner), m_col(cell.column()), m_rect{rect.left, rect.top, rect.right, rect.bottom} {
    // Holds the item itself: the cell passed in may be remade, and the row number may change,
    // while the tool is open.
    m_row_item = kernel::qItem_ptr(owner.factory().doc_port().item_at(cell.row()));
    (void)cell.GetChoices();
    // GetChoices is called first for its effect on the cell; the list copied here then backs the
    // rows of the tool's grid one for one.
    m_items = cell.choice_items();
    auto factory = std::make_unique<CEntityItemFactory>(nullptr);
    factory->SetRootItem(m_row_item.get());
    factory->SetReadOnly(true);
    kernel::ppCombo_columns_source_parser parser(cell.combo_columns());
    int n = 0;
    // Value entries and entries without text give no column, and the rest are numbered without
    // gaps: value, name, code becomes Column1 for name and Column2 for code.
    for (kernel::Combo_columns_token t = parser.next(); t.kind != kernel::Combo_columns_token::end; t = parser.next())
      if (t.code != kernel::Combo_columns_token::value && !t.text.empty())
        factory->AddColumn("Column" + std::to_string(++n), t.text, "", 0);
    // Leaves m_grid null, which RunChoiceTool takes as the sign to fall back on the drop-down
    // list.
    if (n == 0) return;
    factory->doc_port().assign(m_items);
    m_grid = std::make_unique<CFitEntityGrid>(std::move(factory));
    // the choices' grid makes no item the one worked on, and shows no titles
    m_grid->SetFocusTracking(false);
    vqgrd::CVQGrid& g = m_grid->grid();
    g.SetTitleRow(false);
    g.UpdateLayout();
    const int chosen = cell.GetChosenIndex();
    // With nothing chosen the index is negative, and the focus starts on the first choice.
    g.SetFocusCell(0, std::max(chosen, 0));
  }
  ~Choice_tool_session() override {
    // a modeless tool still open over these choices closes without telling
    if (auto* tool = dynamic_cast<CGridToolForGridItem*>(CVQGridTool::open_tool());
        tool && m_grid && tool->grid() == m_grid.get()) {
      // Cutting the link before EndChoice keeps the closing tool from calling back into a session
      // that is being destroyed.
      tool->SetGraphObject(nullptr);
      tool->EndChoice(false, false);
    }
  }
  Choice_tool_session(const Choice_tool_session&) = delete;
  Choice_tool_session& operator=(const Choice_tool_session&) = delete;

  [[nodiscard]] CFitEntityGrid* grid() const noexcept { return m_grid.get(); }
  // Open until its tool closes or its grid's window went with the tool.
  [[nodiscard]] bool open() const noexcept { return m_open && m_grid && m_grid->m_hWnd; }
  // Set by RunChoiceTool before the tool runs and cleared when it closes; open() also checks the
  // grid window, which may vanish first.
  void set_open(bool on) noexcept { m_open = on; }
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }

  bool QueryCloseDropDown(bool /*take*/) override { return true; }
  // Writes the choice in three steps: the focused row gives the chosen item, the held row item
  // gives its present row, and a cell made for that row takes the choice. Opened on row 5 with two
  // rows above it deleted since, the write goes through a new cell for row 3.
  void OnChoiceSelected(bool /*by_mouse*/) override {
    m_error.clear();
    const int row = m_grid ? m_grid->grid().focus_row() : -1;
    if (row < 0 || static_cast<std::size_t>(row) >= m_items.size()) return;
    const kernel::qItem* chosen = m_items[static_cast<std::size_t>(row)].get();
    const int at = m_row_item ? m_owner.factory().doc_port().position_of(*m_row_item) : -1;
    std::unique_ptr<vqgrd::CVQGridItem> made = at >= 0 ? m_owner.factory().CreateCellItem(m_col, at) : nullptr;
    auto* cell = dynamic_cast<CEntityListGridItem*>(made.get());
    // Covers a row that has left the list as well as a column that no longer makes a list cell.
    if (!cell) {
      m_error = "the row's item is no longer listed";
      report();
      return;
    }
    (void)cell->GetChoices();
    const auto& now = cell->choice_items();
    // The choices were read again and may stand in another order, so the item is matched by
    // identity and its new index passed on. Chosen at 2 and now listed at 4, it is taken with
    // Choose(4).
    for (std::size_t i = 0; i < now.size(); ++i)
      if (now[i].get() == chosen) {
        if (!cell->Choose(static_cast<int>(i), m_error) && m_error.empty()) m_error = "the choice was not taken";
        report();
        return;
      }
    m_error = "the choice is no longer offered";
    report();
  }
  // What the choice's write-back refused, told on the grid.
  void report() {
    if (m_error.empty()) return;
    m_owner.set_error(m_error);
    ::MessageBeep(MB_ICONWARNING);
  }
  void OnDropDownDismissed() override {}
  void OnDropDownCancelled() override {}
  void OnDropDownClosed() override {
    m_open = false;
    m_owner.grid().InvalidateAll();
  }
  [[nodiscard]] HWND cell_view() const override { return m_owner.m_hWnd; }
  [[nodiscard]] RECT cell_rect() const override { return m_rect; }

private:
  // A reference, so the session must go before its grid; the grid's destructor resets it first.
  CFitEntityGrid& m_owner;
  int m_col;
  RECT m_rect;
  kernel::qItem_ptr m_row_item;
  // The choices as they stood when the tool opened. OnChoiceSelected indexes them by the tool
  // grid's focus row, so the order must not change afterwards.
  std::vector<kernel::qItem_ptr> m_items;
  std::unique_ptr<CFitEntityGrid> m_grid;
  std::string m_error;
  bool m_open = false;
};

CFitEntityGrid* CFitEntityGrid::choice_grid() const {
  return m_choice_tool && m_choice_tool->open() ? m_choice_tool->grid() : nullptr;
}

// Returns true when the tool took the request and false when the caller should use the drop-down
// list: no list cell, no columns source, no row, or no column to show.
bool CFitEntityGrid::RunChoiceTool(vqgrd::CVQGridItem& item, const Vu_rect& cell, char typed) {
  auto* list = dynamic_cast<CEntityListGridItem*>(&item);
  if (!m_hWnd || !list || list->combo_columns().empty() || list->row() < 0) return false;
  if (m_choice_tool && m_choice_tool->open()) {
    // one tool at a time: typed ahead of it, the character goes to its search
    if (typed && m_choice_tool->grid()->m_hWnd)
      ::SendMessageA(m_choice_tool->grid()->m_hWnd, WM_CHAR, static_cast<unsigned char>(typed), 1);
    return true;
  }
  // The old session is destroyed before the new one is built, so a tool still tied to it is closed
  // first.
  m_choice_tool.reset();
  m_choice_tool = std::make_unique<Choice_tool_session>(*this, *list, cell);
  if (!m_choice_tool->grid()) {
    m_choice_tool.reset();
    return false;  // no columns to show: the drop-down list
  }
  Grid_tool_options options;
  // A typed character opens the tool modeless with that character as its search text; without one
  // the tool has finished when the call below returns.
  if (typed) {
    options.flags = grid_tool_option::search | grid_tool_option::modeless;
    options.search = std::string(1, typed);
  }
  m_choice_tool->set_open(true);
  // The window, and this object with it, may be destroyed while the tool runs. The copied handle
  // allows a check that touches no member.
  HWND self = m_hWnd;
  const bool taken = run_grid_cell_tool(*m_choice_tool, *m_choice_tool->grid(), options, list->combo_width(),
                                        list->combo_height());
  (void)taken;  // the session wrote the choice and told what was refused
  // A modeless tool is still on screen here, so its session stays open until OnDropDownClosed.
  if (::IsWindow(self) && !typed) m_choice_tool->set_open(false);
  return true;
}

CFitEntityGrid::~CFitEntityGrid() {
  // The session refers to this grid and its factory, so it goes before anything it uses.
  m_choice_tool.reset();
  m_calendar.reset();
  m_colours.reset();
  // The handler captures this and must not fire while the object is being taken apart.
  m_factory->SetFocusGoneHandler(nullptr);
  grid().SetFactory(nullptr);
  if (m_hWnd) {
    // Needs the window handle, which is gone after DestroyWindow.
    forget_cursor_window(m_pCursorDocument, m_hWnd);
    DestroyWindow();
  }
}

Calendar_ctrl* CFitEntityGrid::calendar_popup() { return owned_calendar_popup(m_calendar, m_hWnd); }

Color_ctrl* CFitEntityGrid::colour_popup() { return owned_colour_popup(m_colours, m_hWnd); }

namespace {
// Shared by all grids of the process. Until it is set, pick_cell_colour uses the plain colour
// popup, even for a palette cell with a colour manager.
CFitEntityGrid::Palette_drop_down g_palette_drop_down = nullptr;
}  // namespace

void CFitEntityGrid::SetPaletteDropDown(Palette_drop_down open) noexcept { g_palette_drop_down = open; }

Colour_cell_pick pick_cell_colour(HWND grid, const RECT& screen_cell, std::uint32_t current, std::uint32_t modes,
                                  CColorManager* colours, std::unique_ptr<Color_ctrl>& popup) {
  // The result starts out as "not shown" with the current colour, so callers that see no choice
  // still find a valid colour in it.
  Colour_cell_pick pick;
  pick.colour = current;
  // The palette needs both the installed function and a colour manager; lacking either, the popup
  // below serves.
  if (colours && g_palette_drop_down) {
    pick.shown = true;
    pick.chosen = g_palette_drop_down(grid, screen_cell, *colours, modes, pick.colour);
    return pick;
  }
  if (!owned_colour_popup(popup, grid)) return pick;
  const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  const RECT at = calculate_popup_rect({Color_ctrl::width(), Color_ctrl::height()}, screen_cell, screen);
  popup->show({at.left, at.top}, static_cast<COLORREF>(current));
  pick.shown = true;
  // Read after show returns, when the popup has been closed; the colour is replaced only if one
  // was really chosen.
  pick.chosen = popup->chosen();
  if (pick.chosen) pick.colour = static_cast<std::uint32_t>(popup->colour());
  return pick;
}

bool CFitEntityGrid::RunPicker(vqgrd::CVQGridItem& item, const Vu_rect& cell) {
  if (!m_hWnd) return false;
  POINT corner[2] = {{cell.left, cell.top}, {cell.right, cell.bottom}};
  ::MapWindowPoints(m_hWnd, nullptr, corner, 2);
  std::string error;
  bool taken = true;
  // the rows may move while the picker runs: the value goes to the item it was opened for
  const int col = grid().focus_col();
  // Column and item are noted before the picker opens, because the cell passed in may no longer
  // match the focus when it closes.
  const kernel::qItem_ptr row_item(m_factory->doc_port().item_at(grid().focus_row()));
  // Finds the item's present row and makes a fresh cell there to take the value. If the item has
  // left the list, it sets the error and writes nothing.
  auto write = [&](auto&& choose) {
    const int row = row_item ? m_factory->doc_port().position_of(*row_item) : -1;
    std::unique_ptr<vqgrd::CVQGridItem> cell = row >= 0 ? m_factory->CreateCellItem(col, row) : nullptr;
    if (!cell) {
      error = "the row's item is no longer listed";
      return false;
    }
    return choose(*cell);
  };
  if (item.GetPicker() == vqgrd::Grid_picker::date) {
    if (!calendar_popup()) return false;
    vq_date date = item.GetPickerDate();
    // The popup is placed at the cell's lower left corner in screen coordinates and is also told
    // the cell's height, taken as a positive number.
    m_calendar->ShowAt({corner[0].x, corner[1].y}, date, std::abs(cell.bottom - cell.top));
    // Any other result writes nothing and leaves taken true, so a cancelled calendar gives no
    // error and no beep.
    if (m_calendar->GetResult() == 0)
      taken = write([&](vqgrd::CVQGridItem& cell) { return cell.ChooseDate(m_calendar->GetDate(), error); });
  } else if (item.GetPicker() == vqgrd::Grid_picker::colour) {
    const auto* palette_cell = dynamic_cast<CEntityPaletteGridItem*>(&item);
    const RECT screen_cell{corner[0].x, corner[0].y, corner[1].x, corner[1].y};
    const Colour_cell_pick pick =
        pick_cell_colour(m_hWnd, screen_cell, static_cast<std::uint32_t>(item.GetPickerColour()),
                         palette_cell ? palette_cell->palette_modes() : 0, palette_cell ? m_pColourManager : nullptr,
                         m_colours);
    if (!pick.shown) return false;
    if (pick.chosen)
      taken = write([&](vqgrd::CVQGridItem& cell) { return cell.ChooseColour(static_cast<std::int32_t>(pick.colour), error); });
  } else {
    return false;
  }
  if (::IsWindow(m_hWnd)) ::SetFocus(m_hWnd);
  if (!taken) {
    set_error(error.empty() ? "the value was not written" : error);
    ::MessageBeep(MB_ICONWARNING);
  }
  return true;
}

void CFitEntityGrid::Open() {
  // The saved state is loaded before the rows are read, and the layout and scroll bar are computed
  // from the rows that result.
  m_factory->LoadState();
  m_factory->ReloadRows();
  grid().UpdateLayout();
  update_scroll_bar();
  // a grid opened on the page in view runs its row-select action from now on
  if (m_hWnd) m_factory->SetActive(::IsWindowVisible(m_hWnd) != FALSE);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CFitEntityGrid::after_rows_changed(int focus_row) {
  // The layout comes first so that the new focus row is measured against the new row count. A
  // negative row leaves the focus as it is, which is how callers ask for a refresh alone.
  grid().UpdateLayout();
  if (focus_row >= 0) grid().SetFocusCell(grid().focus_col(), focus_row);
  update_scroll_bar();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Always returns false, so callers can end with "done || refused()" and report only on failure.
bool CFitEntityGrid::refused() {
  set_error(m_factory->last_error());
  ::MessageBeep(MB_ICONWARNING);
  return false;
}

bool CFitEntityGrid::AddElement(int mode) {
  // the new row goes in below the focus with a row of the grid still in view
  // below it: from the last row but one the grid scrolls a line, from the
  // last row in view two
  vqgrd::CVQGrid& g = grid();
  // With ten rows to a page and row 20 on top, focus on row 28 is slot 8, the last but one, and
  // scrolls one line if a row follows. Row 29 is slot 9, the last in view, and scrolls two.
  const int focused = g.focus_row(), slot = focused - g.top_row(), page = g.page_rows();
  int lines = 0;
  if (g.focus_fixed_row() == 0 && slot >= 0) {
    if (slot + 1 == page - 1 && focused + 1 < g.GetRowNumber())
      lines = 1;
    else if (slot + 1 == page)
      lines = 2;
  }
  // Read before the insertion, so that the scroll is counted from the view the user had.
  const int top = g.top_row();
  const int row = m_factory->AddElement(mode, focused);
  if (row >= 0 && lines > 0) {
    // Laid out before scrolling, so that the new row already counts in the range.
    g.UpdateLayout();
    g.ScrollTo(top + lines);
  }
  after_rows_changed(row);
  // No new row but also no error counts as success; only a recorded error is reported.
  // AddChildElement is stricter and reports each missing row.
  return row >= 0 || m_factory->last_error().empty() || refused();
}

bool CFitEntityGrid::AddChildElement() {
  const int row = m_factory->AddChildElement(grid().focus_row());
  after_rows_changed(row);
  return row >= 0 || refused();
}

bool CFitEntityGrid::CanUnlink() {
  // Ending the edit hands in the typed value; an editor still open afterwards means the edit could
  // not be ended, and the answer is no.
  if (editor()) EndEdit(true);
  return editor() == nullptr;
}

bool CFitEntityGrid::JumpToZone(Grid_zone zone) {
  vqgrd::CVQGrid& g = grid();
  const int h = g.header_rows_no(), f = g.footer_rows_no(), n = g.grid_row_count();
  const int target = grid_zone_row(zone, h, f, n);
  // A negative target ends the jump with the focus where it was.
  if (target < 0) return false;
  const int col = g.focus_col();
  switch (zone) {
    case Grid_zone::header:
      return g.SetFocusFixedCell(col, target);
    case Grid_zone::data:
      // the first data row in view
      g.SetFocusCell(col, g.top_row());
      return true;
    case Grid_zone::footer:
      return g.SetFocusFixedCell(col, h - f);
  }
  return false;
}

void CFitEntityGrid::track_focus(bool gained) {
  // Reports only for the focused window, and not while the frame has focus propagation locked or
  // tracking is off, as in the choice tool's grid.
  if (!m_bTrackFocus || !m_hWnd || ::GetFocus() != m_hWnd || CVQMDIFrame::s_bLockFocusPropagating) return;
  const kernel::qItem* item =
      grid().focus_fixed_row() > 0 ? nullptr : m_factory->doc_port().item_at(grid().focus_row());
  const kernel::Item_id id = item ? item->GetId() : kernel::Item_id{};
  // After ordinary input an unchanged item is not reported again, whereas gaining the focus
  // reports it in any case, since another window may have set a different current item.
  if (!gained && id == m_tracked_item) return;
  m_tracked_item = id;
  const std::uint32_t now = ::GetTickCount();
  // The selection is cleared only when the grid has no item under its focus, that call was not
  // accepted and focus changes are not frozen.
  if (!kernel::focus_activator.make_current_item(item, now) && !item && kernel::focus_activator.focus_freeze == 0)
    kernel::focus_activator.clear_selection(nullptr, now);
}

bool CFitEntityGrid::DeleteCurrentElement() {
  const int row = grid().focus_row();
  const bool done = m_factory->DeleteElement(row);
  // The focus stays on the same row number, now the next item, or moves to the new last row:
  // deleting row 4 of 0 to 4 focuses row 3. Deleting the only row gives -1, which leaves the focus
  // alone.
  after_rows_changed(std::min(row, m_factory->GetRowNumber() - 1));
  return done || refused();
}

bool CFitEntityGrid::CopyRows() {
  const std::vector<int> rows{grid().focus_row()};
  Win_clipboard_medium& medium = Win_clipboard_medium::instance();
  medium.set_owner(m_hWnd);
  // the text goes with the store's formats in one opening of the clipboard
  medium.stage_text(m_factory->RowsOf(rows).tab_text());
  const bool copied = m_factory->CopyRows(rows);
  const Win_clipboard_medium::Staged staged = medium.take_staged();
  return (copied && staged == Win_clipboard_medium::Staged::written) || refused();
}

bool CFitEntityGrid::CutRows() {
  // a delete action of its own: the row is not cut
  if (!m_factory->GetActionOnDeleteElement().empty() || !CopyRows()) return false;
  return DeleteCurrentElement();
}

bool CFitEntityGrid::PasteRows() {
  // the store's items when the clipboard has them, else its text
  Win_clipboard_medium& medium = Win_clipboard_medium::instance();
  medium.set_owner(m_hWnd);
  int row = -1;
  // The store's own format wins over text when the clipboard holds both, since text would have to
  // be read back into items.
  if (medium.has_data(kernel::clipboard_format_store_data)) {
    row = m_factory->PasteRows(grid().focus_row());
  } else if (std::string text; medium.get_text(text)) {
    row = m_factory->PasteText(text, grid().focus_row());
  } else {
    set_error(medium.refusal().empty() ? "the clipboard holds nothing to paste" : medium.refusal());
    ::MessageBeep(MB_ICONWARNING);
    return false;
  }
  after_rows_changed(row);
  return row >= 0 || refused();
}

bool CFitEntityGrid::PreKeyDown(UINT key) {
  const bool alt = ::GetKeyState(VK_MENU) < 0;
  // Ctrl does not count while Alt is down: AltGr reaches Windows as Ctrl plus Alt, and characters
  // typed with it must not run shortcuts.
  const Grid_key_state state{::GetKeyState(VK_CONTROL) < 0 && !alt, ::GetKeyState(VK_SHIFT) < 0, alt};
  // a header or footer cell holds the focus: no row, its keys are the grid's
  const bool fixed = grid().focus_fixed_row() > 0;
  const int row = fixed ? -1 : grid().focus_row();
  // The factory's key macros come first and may override the built-in keys below. They can change
  // rows, hence the refresh.
  if (m_factory->RunKeyMacros(key, grid_key_modifiers(state), row)) {
    after_rows_changed(-1);
    return true;
  }
  const Grid_key_action action = grid_key_action(key, state);
  if (action == Grid_key_action::zone_up || action == Grid_key_action::zone_down) {
    const vqgrd::CVQGrid& g = grid();
    const int h = g.header_rows_no(), f = g.footer_rows_no(), n = g.grid_row_count();
    const Grid_zone from = grid_zone_of(g.focus_grid_row(), h, f, n);
    const Grid_zone to = grid_zone_jump(from, action == Grid_key_action::zone_up, h, f, n);
    // The key is used up even when there is no other zone to go to, so it does not fall through to
    // the base grid.
    if (to != from) JumpToZone(to);
    return true;
  }
  if (fixed) return false;
  switch (action) {
    case Grid_key_action::copy:
      CopyRows();
      return true;
    case Grid_key_action::cut:
      CutRows();
      return true;
    case Grid_key_action::paste:
      PasteRows();
      return true;
    case Grid_key_action::find_next:
    case Grid_key_action::find_previous: {
      using M = CEntityItemFactory::Find_mode;
      const M mode = grid_key_action(key, state) == Grid_key_action::find_next ? M::next : M::previous;
      // When nothing more is found the focus stays put and no message appears, but the key still
      // counts as handled.
      if (const int found = m_factory->FindRelative(mode, row, grid().focus_col()); found >= 0) after_rows_changed(found);
      return true;
    }
    case Grid_key_action::row_choice:
      return m_factory->DoChoiceRowAction(row);
    case Grid_key_action::row_dbl_click:
      return m_factory->DoRowDblClickAction(row);
    case Grid_key_action::delete_element:
      return DeleteCurrentElement();
    case Grid_key_action::add_element:
      AddElement(0);
      return true;
    case Grid_key_action::f4_action:
      // without an F4 action F4 opens the cell's drop-down
      if (m_factory->GetActionOnF4().empty()) return false;
      AddElement(1);
      return true;
    default:
      return false;
  }
}

bool CFitEntityGrid::PreDoubleClick(int row) {
  if (!m_factory->DoRowDblClickAction(row)) return false;
  // The action may have changed the rows, so they are laid out again with the focus left alone.
  after_rows_changed(-1);
  return true;
}

bool CFitEntityGrid::DropRows(const std::vector<kernel::qItem*>& items, int after_row) {
  const int row = m_factory->DropRows(items, after_row);
  after_rows_changed(row);
  return row >= 0 || refused();
}

bool CFitEntityGrid::SortByDialog() {
  Grid_sort_choice choice;
  // The dialog opens with the order now in force.
  choice.keys = m_factory->GetUserOrder(choice.ascending);
  if (!run_grid_sort_dialog(m_hWnd, m_factory->SortColumns(), choice)) return false;
  // Held before sorting, because the row number means another item afterwards.
  const kernel::qItem_ptr focused(m_factory->doc_port().item_at(grid().focus_row()));
  if (!m_factory->SetUserOrder(choice.ascending, choice.keys)) return refused();
  // the focus stays on its item
  after_rows_changed(focused ? m_factory->doc_port().position_of(*focused) : -1);
  return true;
}

bool CFitEntityGrid::FilterFindDialog() {
  std::string condition = m_factory->GetFilter();
  const Grid_filter_action action = run_grid_filter_dialog(m_hWnd, condition);
  if (action == Grid_filter_action::cancel) return false;
  if (action == Grid_filter_action::find_next || action == Grid_filter_action::find_previous) {
    const bool back = action == Grid_filter_action::find_previous;
    const int row = grid().focus_row();
    // The search starts beside the focus so that the current row is not found again: from row 7,
    // next begins at 8 and previous at 6.
    const int found = m_factory->FindRow(condition, row + (back ? -1 : 1), back);
    if (found < 0) {
      if (m_factory->last_error().empty()) set_error("no row holds \"" + condition + "\"");
      else set_error(m_factory->last_error());
      ::MessageBeep(MB_ICONWARNING);
      return false;
    }
    after_rows_changed(found);
    return true;
  }
  const std::string before = m_factory->GetFilter();
  const kernel::qItem_ptr focused(m_factory->doc_port().item_at(grid().focus_row()));
  if (!m_factory->SetFilter(action == Grid_filter_action::show_all ? std::string() : condition)) {
    // the rows as they were, with the reason
    const std::string error = m_factory->last_error();
    m_factory->SetFilter(before);
    after_rows_changed(-1);
    set_error(error);
    ::MessageBeep(MB_ICONWARNING);
    return false;
  }
  const int row = focused ? m_factory->doc_port().position_of(*focused) : -1;
  // The focus follows its item if the filter kept it, else goes to the first row; with no rows
  // left, -1 leaves it alone.
  after_rows_changed(row >= 0 ? row : (m_factory->GetRowNumber() > 0 ? 0 : -1));
  return true;
}

bool CFitEntityGrid::FindItemDialog() {
  // A cancelled dialog or an empty text ends quietly. The text is a member, so the dialog opens
  // with it the next time.
  if (!run_grid_find_item_dialog(m_hWnd, m_find_item_text) || m_find_item_text.empty()) return false;
  const int found = m_factory->FindItemRow(m_find_item_text, grid().focus_row());
  if (found < 0) {
    set_error("no item shows \"" + m_find_item_text + "\"");
    ::MessageBeep(MB_ICONWARNING);
    return false;
  }
  after_rows_changed(found);
  return true;
}

// Tries the window under the mouse in turn as a spreadsheet, as a window of another instance and
// as an entity grid; anything else beeps. The first two take copies, while a grid applies its own
// DropRows rules.
void CFitEntityGrid::drop_at(POINT client) {
  POINT screen = client;
  ::ClientToScreen(m_hWnd, &screen);
  CWnd* under = CWnd::FromHandlePermanent(::WindowFromPoint(screen));
  auto* target = dynamic_cast<CFitEntityGrid*>(under);
  // The counted pointer keeps the item alive through the drop, whatever happens to the rows.
  const kernel::qItem_ptr dragged(m_factory->doc_port().item_at(m_drag_row));
  if (auto* table = dynamic_cast<Spreadsheet_control*>(under); table && dragged) {
    // onto a table: a copy goes where the table puts items pasted at the point
    POINT at = screen;
    ::ScreenToClient(table->m_hWnd, &at);
    Drag_start_info drag;
    drag.items = {dragged.get()};
    drag.copy = true;
    const Vu_point point{at.x, at.y};
    if (!table->frame().can_drop_items(drag, point, true) || !table->frame().drop_items(drag, point, true))
      ::MessageBeep(MB_ICONWARNING);
    return;
  }
  // A null CWnd means the window has no object in this program, so it may belong to another
  // instance.
  if (!target && dragged && !under) {
    // a window of another running instance takes a copy by its messages
    if (iDrag_target* remote = remote_drop_target_at({screen.x, screen.y})) {
      Drag_start_info drag;
      drag.items = {dragged.get()};
      drag.copy = true;
      const Vu_point point{screen.x, screen.y};
      if (!remote->can_drop_items(drag, point, true) || !remote->drop_items(drag, point, true))
        ::MessageBeep(MB_ICONWARNING);
      return;
    }
  }
  if (!target || !dragged) {
    ::MessageBeep(MB_ICONWARNING);
    return;
  }
  POINT at = screen;
  ::ScreenToClient(target->m_hWnd, &at);
  const vqgrd::Grid_hit hit = target->grid().HitTest({at.x, at.y});
  // past the rows: after the last one
  const int after = hit.part == vqgrd::Grid_part::cell ? hit.row : target->factory().GetRowNumber() - 1;
  target->DropRows({dragged.get()}, after);
}

LRESULT CFitEntityGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS: {
      // handed on by a grid host: the window the host took the focus from
      HWND remembered = remembered_focus_window();
      m_hFocusFrom = remembered ? remembered : reinterpret_cast<HWND>(wParam);
      // The base acts first, so that the notes below see the focus as it stands afterwards.
      const LRESULT result = dispatch(message, wParam, lParam);
      note_cursor();
      // A tracking grid makes its row item the current one; one without tracking reports the focus
      // like any page control, with the control's parent as the page.
      if (m_bTrackFocus)
        track_focus(true);
      else
        track_page_control_focus(m_hWnd, ::GetParent(::GetParent(m_hWnd)), m_hFocusFrom);
      return result;
    }
    case WM_DESTROY:
      // Done before the base sees the message, while the handle still names this window.
      forget_cursor_window(m_pCursorDocument, m_hWnd);
      return dispatch(message, wParam, lParam);
    case WM_KILLFOCUS: {
      const LRESULT result = dispatch(message, wParam, lParam);
      // the main view's focus is kept for the control around the grid
      if (CFitDlgControl* control = as_fit_dlg_control(CWnd::FromHandlePermanent(::GetParent(m_hWnd))))
        control->StoreFocusState(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
      return result;
    }
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_COMMAND: {
      // These messages can move the focus row, so cursor and current item are checked after the
      // grid has handled them; track_focus does nothing if the item is the same.
      const LRESULT result = dispatch(message, wParam, lParam);
      note_cursor();
      track_focus(false);
      return result;
    }
    default:
      return dispatch(message, wParam, lParam);
  }
}

LRESULT CFitEntityGrid::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT mouse{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // A Ctrl press on a row with an item is held back from the base grid until it proves to be a
  // drag or a click. The capture brings the later mouse messages here even from outside the
  // window.
  if (message == WM_LBUTTONDOWN && ::GetKeyState(VK_CONTROL) < 0) {
    const vqgrd::Grid_hit hit = grid().HitTest({mouse.x, mouse.y});
    if (hit.part == vqgrd::Grid_part::cell && m_factory->doc_port().item_at(hit.row)) {
      m_drag_row = hit.row;
      m_drag_from = mouse;
      m_dragging = false;
      ::SetFocus(m_hWnd);
      ::SetCapture(m_hWnd);
      return 0;
    }
  }
  if (m_drag_row >= 0) {
    switch (message) {
      case WM_MOUSEMOVE:
        // Moving three pixels is still a click, the fourth starts the drag; once set, the flag
        // survives moving back.
        if (std::abs(mouse.x - m_drag_from.x) > 3 || std::abs(mouse.y - m_drag_from.y) > 3) m_dragging = true;
        return 0;
      case WM_LBUTTONUP: {
        // Read before ReleaseCapture, which sends WM_CAPTURECHANGED straight back into this
        // method. That case drops the row of a mere press but keeps a dragged one, since drop_at
        // still needs m_drag_row.
        const bool dragged = m_dragging;
        ::ReleaseCapture();
        if (dragged) {
          drop_at(mouse);
          m_drag_row = -1;
          return 0;
        }
        // not moved: the press was a click
        m_drag_row = -1;
        // Replays the withheld press at the point where it began, so that the base grid handles it
        // as an ordinary Ctrl-click.
        CVQClassicGrid::WindowProc(WM_LBUTTONDOWN, wParam, MAKELPARAM(m_drag_from.x, m_drag_from.y));
        return 0;
      }
      case WM_CAPTURECHANGED:
        if (!m_dragging) m_drag_row = -1;
        break;
      case WM_CANCELMODE:
        m_drag_row = -1;
        break;
      default:
        break;
    }
  }
  // A zero lParam marks a menu or accelerator command; a message from a child control carries its
  // window handle and goes on to the base.
  if (message == WM_COMMAND && lParam == 0) {
    switch (LOWORD(wParam)) {
      case entity_grid_menu::add_element:
        AddElement(0);
        return 0;
      case tree_cell_menu::new_element:
        AddChildElement();
        return 0;
      case entity_grid_menu::delete_element:
      case tree_cell_menu::delete_item:
        DeleteCurrentElement();
        return 0;
      case entity_grid_menu::copy:
        CopyRows();
        return 0;
      case entity_grid_menu::cut:
        CutRows();
        return 0;
      case entity_grid_menu::paste:
        PasteRows();
        return 0;
      case entity_grid_menu::sort_by:
        SortByDialog();
        return 0;
      case entity_grid_menu::filter_find:
        FilterFindDialog();
        return 0;
      case entity_grid_menu::find_item:
        FindItemDialog();
        return 0;
      default:
        break;
    }
  }
  return CVQClassicGrid::WindowProc(message, wParam, lParam);
}

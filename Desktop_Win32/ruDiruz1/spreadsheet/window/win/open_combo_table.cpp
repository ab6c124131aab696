// The drop-down list frame holding a table of its own: the list of a combo
// whose rows a presentation shows. The frame's loop takes the keys and the
// presses; the table moves its current row, searches and scrolls.
#include <algorithm>

#include "platform/kernel/transactions/store_server.h"
#include "platform/kernel/tree_data/data_set.h"
#include "spreadsheet/sheet/sheet_zoom.h"
#include "spreadsheet/window/win/open_combo_frame.h"
#include "spreadsheet/window/win/spreadsheet_control.h"

// Any store change may change what a Basic collection gives.
class Open_combo_frame::Store_follower final : public kernel::iStore_change_listener {
public:
  explicit Store_follower(Open_combo_frame& frame) : m_frame(frame) {}
  void on_item_created(kernel::qItem&) override { changed(); }
  void on_item_deleted(kernel::qItem&) override { changed(); }
  void on_item_renamed(kernel::qItem&, const std::string&) override { changed(); }
  void on_property_changed(kernel::qItem&, std::size_t, const kernel::Property_value&,
                           const kernel::Property_value&) override {
    changed();
  }
  void on_collection_changed(kernel::qCollection&, const kernel::Collection_change&) override { changed(); }

private:
  // Folds a burst of changes into one evaluation: of 50 changes made before the message is
  // handled, the first posts it and the other 49 return here. list_again clears the flag when the
  // message arrives.
  void changed() {
    if (m_frame.m_list_again_posted || !m_frame.hwnd()) return;
    // The flag records whether the post succeeded, so after a failed one the next change tries
    // again.
    m_frame.m_list_again_posted = ::PostMessageA(m_frame.hwnd(), list_again_message, 0, 0) != FALSE;
  }
  Open_combo_frame& m_frame;
};

Open_combo_frame::Open_combo_frame() = default;

// The follower is unregistered first, since the server holds a plain pointer to it. hide() then
// closes a list shown without the focus, and the presentation is closed while its control still
// exists.
Open_combo_frame::~Open_combo_frame() {
  stop_following_store();
  hide();
  if (m_sheet) {
    m_sheet->frame().close_presentation();
    m_sheet.reset();
  }
}

// The control is created once and kept for later openings, because close_table only hides the
// frame. A failed creation leaves m_sheet empty, so the next opening tries again.
bool Open_combo_frame::make_table_window() {
  if (m_sheet) return m_sheet->m_hWnd != nullptr;
  auto sheet = std::make_unique<Spreadsheet_control>();
  // Only a starting rectangle: open_table sizes the control for each list.
  const RECT rc{combo_list_size::margin - 1, combo_list_size::margin - 1, min_width, min_width};
  if (!sheet->Create(nullptr, nullptr, WS_CHILD, rc, CWnd::FromHandle(hwnd()), 1)) return false;
  m_sheet = std::move(sheet);
  return true;
}

// The column a typed search looks in. It falls back to column 0 when no list is open or when the
// presentation names no main column, which the resolver reports as 255.
int Open_combo_frame::table_main_column() const {
  if (!m_list_contract || !m_sheet) return 0;
  const Presentation_contract* c = m_sheet->frame().table().contract();
  kernel::Presentation_library* library = m_sheet->frame().library();
  if (!c || !library || !m_sheet->frame().store()) return 0;
  kernel::Property_path_evaluator evaluator;
  Presentation_resolver resolver(*m_list_contract.get(), *library, *m_sheet->frame().store(), evaluator);
  const std::uint8_t index = resolver.get_settings_column_index();
  return index == 255 ? 0 : index;
}

// Writes the current row's choice into the definition and ends the loop by clearing
// m_table_running. On false nothing is marked as taken, so the list stays open. Rows are counted
// from the top of the window here, unlike the absolute rows that set_current_row takes.
bool Open_combo_frame::accept_table_row() {
  Spreadsheet_frame& frame = m_sheet->frame();
  Data_set_spreadsheet_presenter_with_sensors* p = frame.table().presenter();
  const int row = frame.current_window_row();
  if (!p || !m_definition || row < 0 || row >= p->visible_rows()) return false;
  const kernel::Tree_data_item& item = p->row(row).item;
  const Presentation_contract* c = frame.table().contract();
  // Three kinds of row are told apart: a data row of a table of values gives its row number and
  // value, a data row of any other list means no item, and a row without a data row is resolved to
  // an item by the presenter.
  if (item.data_row >= 0 && c && !c->table_rows.empty()) {
    // a row of a table of values: the value it shows
    const kernel::iData_row* data = c->data_set ? c->data_set->data_row(item) : nullptr;
    if (!data) return false;
    m_definition->chosen_row = item.data_row;
    m_definition->chosen_value = combo_table_value(*data);
  } else if (item.data_row >= 0) {
    m_definition->value_item = nullptr;  // the "<none>" row: no item
  } else if (!p->choose_row_item(*m_definition, {std::max(0, frame.current_column()), row})) {
    return false;  // a group row is no choice
  }
  m_table_taken = true;
  m_table_running = false;
  return true;
}

bool Open_combo_frame::table_tree_key(unsigned key, bool control) {
  if (!control) return false;
  namespace sc = sheet_command;
  int command = 0;
  switch (key) {
    case 'L':
    case 'l':
      command = sc::expand_all_to_level;  // asks for the level
      break;
    case VK_OEM_PLUS:
      command = sc::expand_all;
      break;
    case VK_OEM_MINUS:
      command = sc::collapse_all;
      break;
    default:
      return false;
  }
  // taken whatever the rows did: the key never reaches the table
  m_sheet->frame().run_command(command);
  // The command may have run a message loop of its own while asking for the level, so the list may
  // have ended or lost its window by now.
  if (m_table_running && ::IsWindow(m_sheet->m_hWnd)) ::InvalidateRect(m_sheet->m_hWnd, nullptr, FALSE);
  return true;
}

// Handles a key for table_loop, which never dispatches key presses to the control. Keys that are
// not listed here therefore do nothing.
void Open_combo_frame::table_key(unsigned key, bool control) {
  if (table_tree_key(key, control)) return;
  Spreadsheet_frame& frame = m_sheet->frame();
  switch (key) {
    case VK_RETURN:
      if (frame.table().searching()) frame.table().end_type_to_search();
      // The result can be ignored: on a group row m_table_running stays set and the loop goes on.
      accept_table_row();
      return;
    case VK_ESCAPE:
      // m_table_taken is still false from the start of the run, so the caller learns that no row
      // was chosen.
      m_table_running = false;
      return;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
      frame.on_key_down(key, control);
      break;
    case VK_HOME:
    case VK_END:
      // the first and the last row of the list
      if (frame.table().searching()) frame.table().end_type_to_search();
      // Passing true for Ctrl makes plain Home and End act like Ctrl+Home and Ctrl+End.
      frame.on_key_down(key, true);
      break;
    case VK_BACK:
      // VK_BACK has the same value as the backspace character, 8, so the key can be passed on as a
      // character. table_char drops characters below 32, so one press cannot shorten the search
      // twice.
      if (frame.table().searching()) frame.table().search_char(key, false);
      break;
    default:
      return;  // no edits, no item commands in a list
  }
  ::InvalidateRect(m_sheet->m_hWnd, nullptr, FALSE);
}

void Open_combo_frame::table_char(unsigned character) {
  // Control characters such as Enter (13) and Escape (27) belong to table_key. 127 is what
  // Ctrl+Backspace produces.
  if (character < 32 || character == 127) return;
  Spreadsheet_table& table = m_sheet->frame().table();
  if (table.searching())
    table.search_char(character, false);
  else
    table.type_to_search(utf8_of(character), table_main_column());
  ::InvalidateRect(m_sheet->m_hWnd, nullptr, FALSE);
}

// True means the press fell on a row and is used up, not that the row was taken: a group row also
// gives true. Callers that need the difference read m_table_taken. False leaves the press to the
// control.
bool Open_combo_frame::table_press(POINT point) {
  Spreadsheet_frame& frame = m_sheet->frame();
  const Vu_point p{point.x, point.y};
  // Scrollbars are tested first, so that a press on one is never taken for the row at the same
  // point.
  for (const auto& bar : frame.get_scrollbars())
    if (bar->is_shown() && contains(bar->get_rect(), p)) return false;
  Sheet_cell_ref cell;
  Vu_rect rect;
  std::uint32_t flags = 0;
  const std::uint32_t area = frame.hit_test(p, cell, rect, &flags);
  if ((area != sheet_hit::cell && area != sheet_hit::text_cell) || (flags & sheet_hit_flag::beyond_last_row))
    return false;
  Data_set_spreadsheet_presenter_with_sensors* presenter = frame.table().presenter();
  if (!presenter || cell.row < 0 || cell.row >= presenter->visible_rows()) return false;
  if (frame.table().searching()) frame.table().end_type_to_search();
  // hit_test counts rows from the top of the window, the table from the start of the list: with
  // top_row() 40, a press on window row 3 makes row 43 current.
  frame.table().set_current_row(frame.table().top_row() + cell.row);
  ::InvalidateRect(m_sheet->m_hWnd, nullptr, FALSE);
  accept_table_row();
  return true;  // a group row stays current, the list open
}

// Lets the current row follow the pointer. Points outside the rows leave it where it is, so
// leaving the list does not lose the selection.
void Open_combo_frame::table_hover(POINT point) {
  // a pointer resting where it was moves nothing
  if (point.x == m_last_hover.x && point.y == m_last_hover.y) return;
  // A window that appears under a resting pointer gets a mouse move too. The first point after
  // opening is therefore only recorded; otherwise it could take the current row away from the one
  // the search has found.
  const bool first = m_last_hover.x < 0;
  m_last_hover = point;
  if (first) return;
  Spreadsheet_frame& frame = m_sheet->frame();
  Sheet_cell_ref cell;
  Vu_rect rect;
  std::uint32_t flags = 0;
  const std::uint32_t area = frame.hit_test({point.x, point.y}, cell, rect, &flags);
  if ((area != sheet_hit::cell && area != sheet_hit::text_cell) || (flags & sheet_hit_flag::beyond_last_row)) return;
  Data_set_spreadsheet_presenter_with_sensors* presenter = frame.table().presenter();
  if (!presenter || cell.row < 0 || cell.row >= presenter->visible_rows()) return;
  const long row = frame.table().top_row() + cell.row;
  if (row == frame.table().current_row()) return;
  frame.table().set_current_row(row);
  ::InvalidateRect(m_sheet->m_hWnd, nullptr, FALSE);
}

// Builds, sizes, fills and shows the list for both run_table and show_table_at, which differ only
// in who gets the input afterwards. On success the list is counted as open and close_table must
// follow. The definition is kept by pointer, as are the library and store, so they must outlive
// the open list.
bool Open_combo_frame::open_table(const RECT& anchor, Combo_list_command& command, Combo_popup_definition& definition,
                                  const Combo_table_services& services, bool reset_memory) {
  // The count covers all frames, so a list open in another frame refuses this one too.
  if (!hwnd() || is_running() || m_table_open || !open_combo_depth_is(0)) return false;
  if (!services.library || !services.store || !make_table_window()) return false;
  const std::int32_t ratio_x = screen_ratios().x;
  Spreadsheet_frame& frame = m_sheet->frame();
  Spreadsheet_table& table = frame.table();
  table.set_store_server(services.server, services.sensors);
  table.set_interpreter(services.interpreter);
  table.set_drop_down_list_mode(true);
  // the contract, sized from the remembered main column, and its table
  m_list_contract = build_combo_list_contract(command);
  {
    kernel::Property_path_evaluator evaluator;
    Presentation_resolver resolver(*m_list_contract.get(), *services.library, *services.store, evaluator);
    // Sizing comes first because it sets the command's width and height, which the view rectangle
    // and both windows use below.
    size_combo_drop_down(resolver, command, reset_memory, ratio_x);
    apply_combo_main_column(resolver, ratio_x);
  }
  m_list_contract->set_view_rect(combo_list_view_rect(command, ratio_x));
  constexpr int border = combo_list_size::frame;
  const int inner_w = std::max(1, command.width - border), inner_h = std::max(1, command.height - border);
  ::SetWindowPos(hwnd(), nullptr, 0, 0, command.width, command.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(m_sheet->m_hWnd, nullptr, combo_list_size::margin - 1, combo_list_size::margin - 1, inner_w, inner_h,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // A list without rows is undone here, before it is counted or marked as open, so close_table has
  // nothing to do for it.
  if (!frame.open_combo_list(*services.library, *services.store, m_list_contract, hwnd()) || table.rows().row_count() == 0) {
    frame.close_presentation();
    m_list_contract = Contract_ptr();
    return false;
  }
  count_open(1);
  m_table_open = true;
  command.content_size = m_list_contract->content_size;
  // the frame takes the content's size (the rows may need less than the height)
  SIZE size{command.width, command.height};
  // The content height is in the presentation's units, which the vertical ratio turns into pixels:
  // 3000 units at a ratio of 150000 give 3000 * 10000 / 150000 = 200 pixels, plus the border and
  // 2. The product is taken in 64 bits because a height above 214748 would overflow 32. The
  // command's height stays the upper limit.
  if (const std::int32_t h = m_list_contract->content_size[1]; h > 0) {
    const Screen_ratios ratios = screen_ratios();
    const int pixels = static_cast<int>(static_cast<std::int64_t>(h) * 10000 / ratios.y) + border + 2;
    size.cy = std::clamp(pixels, border + 20, command.height);
  }
  // Asked only now because the callback may read content_size, written back above. A width or
  // height that is not positive keeps the size worked out here.
  if (popup_size)
    if (const SIZE given = popup_size(command); given.cx > 0 && given.cy > 0) size = given;
  const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  const RECT at = calculate_popup_rect(size, anchor, screen);
  ::SetWindowPos(hwnd(), HWND_TOPMOST, at.left, at.top, at.right - at.left, at.bottom - at.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  ::SetWindowPos(m_sheet->m_hWnd, nullptr, combo_list_size::margin - 1, combo_list_size::margin - 1,
                 std::max<LONG>(1, client.right - 2 * (combo_list_size::margin - 1)),
                 std::max<LONG>(1, client.bottom - 2 * (combo_list_size::margin - 1)), SWP_NOZORDER | SWP_NOACTIVATE);
  // a width of the main column other than the remembered one is remembered as it shows
  kernel::Presentation_library* library = services.library;
  kernel::qStore* store = services.store;
  // Runs after each paint of the control, and once more from close_table. It needs m_list_contract
  // and does nothing once that is released.
  m_sheet->after_paint = [this, library, store, ratio_x] {
    if (!m_list_contract) return;
    kernel::Property_path_evaluator evaluator;
    Presentation_resolver resolver(*m_list_contract.get(), *library, *store, evaluator);
    remember_combo_main_column(resolver, ratio_x);
  };
  m_definition = &definition;
  m_table_taken = false;
  m_last_hover = {-1, -1};
  follow_store(services, command);
  ::UpdateWindow(hwnd());
  ::UpdateWindow(m_sheet->m_hWnd);
  return true;
}

// Registers a listener only for a list whose items were named one by one and that has a callback
// to name them again. The listener just posts a message; the evaluation happens later in
// list_again, outside the store's notification.
void Open_combo_frame::follow_store(const Combo_table_services& services, const Combo_list_command& command) {
  stop_following_store();
  // only a list of items named one by one: the others follow the store themselves
  if (!services.server || !services.list_again || command.table || command.source || command.root ||
      command.every_item || command.listed.empty())
    return;
  m_follower = std::make_unique<Store_follower>(*this);
  m_follow_server = services.server;
  m_list_again = services.list_again;
  m_follow_server->add_change_listener(m_follower.get());
}

void Open_combo_frame::stop_following_store() {
  // The server must forget the listener before reset() destroys it.
  if (m_follow_server && m_follower) m_follow_server->remove_change_listener(m_follower.get());
  m_follow_server = nullptr;
  m_follower.reset();
  m_list_again = nullptr;
  // A message still in the queue may arrive after this; list_again finds the table closed and
  // drops it.
  m_list_again_posted = false;
}

// Evaluates the collection again and gives the open list its new rows. It runs from the posted
// message, so the list may have closed in the meantime, which the first test catches.
void Open_combo_frame::list_again() {
  if (!m_table_open || !m_definition || !m_list_again || !m_list_contract || !m_sheet) {
    m_list_again_posted = false;
    return;
  }
  const Presentation_contract* shown = m_sheet->frame().table().contract();
  // Without a contract the set is null too, so listed is false and shown is not read further down.
  kernel::iData_set* set = shown ? shown->data_set.get() : nullptr;
  // what the evaluation itself writes asks for no evaluation again
  m_list_again_posted = true;
  const bool listed = set && m_list_again(*m_definition);
  m_list_again_posted = false;
  // A failed evaluation keeps the rows already shown.
  if (!listed) return;
  // the list's items: those of its type; values and other items it cannot show
  std::vector<kernel::qItem*> items;
  items.reserve(m_definition->entries.size());
  for (const variant& entry : m_definition->entries) {
    auto* item = dynamic_cast<kernel::qItem*>(entry.GetItem());
    // Types are compared by exact name, so an item whose type has another name is left out.
    // Deleted items are dropped because the entries may still name them.
    if (item && !item->is_deleted() && item->GetType().GetName() == shown->source_type)
      items.push_back(item);
  }
  if (set->relist_items(items)) ::InvalidateRect(m_sheet->m_hWnd, nullptr, FALSE);
}

// Undoes open_table and may be called again without harm, since m_table_open is cleared early.
// m_table_taken is left alone on purpose: run_table reads it after the list has closed.
void Open_combo_frame::close_table() {
  if (!m_table_open) return;
  stop_following_store();
  m_table_open = false;
  m_table_running = false;
  m_table_alone = false;
  m_table_picked = nullptr;
  m_definition = nullptr;
  Spreadsheet_frame& frame = m_sheet->frame();
  m_sheet->input_filter = nullptr;
  // a width the user gave the main column since the last paint is kept too
  if (m_sheet->after_paint) m_sheet->after_paint();
  m_sheet->after_paint = nullptr;
  if (::IsWindow(hwnd())) ::ShowWindow(hwnd(), SW_HIDE);
  if (frame.table().searching()) frame.table().end_type_to_search();
  // The presentation goes before the contract it shows, and both go after the last after_paint
  // call, which needs them to remember the column width.
  frame.close_presentation();
  m_list_contract = Contract_ptr();
  // Balances the one count_open(1) in open_table; without it no further list could open in the
  // program.
  count_open(-1);
}

// Returns only when the list has closed, since table_loop handles messages until then. Focus goes
// back to the owner only if that window still exists, as messages dispatched by the loop may have
// destroyed it.
bool Open_combo_frame::run_table(const RECT& anchor, Combo_list_command& command, Combo_popup_definition& definition,
                                 const Combo_table_services& services, const std::string& search, bool reset_memory) {
  if (!open_table(anchor, command, definition, services, reset_memory)) return false;
  if (!search.empty()) m_sheet->frame().table().type_to_search(search, table_main_column());
  HWND owner = ::GetWindow(hwnd(), GW_OWNER);
  table_loop();
  close_table();
  if (owner && ::IsWindow(owner)) ::SetFocus(owner);
  return m_table_taken;
}

bool Open_combo_frame::show_table_at(const RECT& anchor, Combo_list_command& command,
                                     Combo_popup_definition& definition, const Combo_table_services& services,
                                     const std::string& search, bool reset_memory, std::function<void()> picked) {
  if (!open_table(anchor, command, definition, services, reset_memory)) return false;
  // This flag marks the list as one that hide() may close and that the search and enter methods
  // below accept.
  m_table_alone = true;
  m_table_picked = std::move(picked);
  if (!search.empty()) m_sheet->frame().table().type_to_search(search, table_main_column());
  // the owner keeps the keys; the pointer still picks a row
  m_sheet->input_filter = [this](UINT message, WPARAM wParam, LPARAM lParam) {
    return shown_table_input(message, wParam, lParam);
  };
  ::InvalidateRect(m_sheet->m_hWnd, nullptr, FALSE);
  return true;
}

// Sees the control's messages while the owner has the focus; true uses a message up, false passes
// it on to the control. During enter_shown_table it stands aside, because table_loop then handles
// the same input.
bool Open_combo_frame::shown_table_input(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_table_alone || m_table_running) return false;
  // Client coordinates are signed: 5 pixels left of the window arrives as 65531 and becomes -5
  // through the cast.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_MOUSEMOVE:
      // With a button down the move belongs to a drag, as of a scrollbar, and must not change the
      // current row.
      if (!(wParam & MK_LBUTTON) && !m_sheet->frame().pressed()) table_hover(point);
      return false;
    case WM_LBUTTONDOWN:
      if (!table_press(point)) return false;  // the header or a scrollbar acts there
      if (m_table_taken && m_table_picked) {
        // the owner takes the row; the call may hide the list
        const std::function<void()> picked = m_table_picked;
        // Called through the copy because hiding the list empties m_table_picked, and a function
        // object must not be destroyed during its own call.
        picked();
      }
      return true;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_CONTEXTMENU:
      return true;  // no menus, no edits in a list
    default:
      // Key messages are used up here, so the control cannot act on them.
      return message >= WM_KEYFIRST && message <= WM_KEYLAST;
  }
}

// While a search runs, each character goes to it, Backspace included. With no search running, only
// a printable character starts one, so Backspace then changes nothing.
void Open_combo_frame::search_shown_table(unsigned character) {
  if (!m_table_open || !m_table_alone || m_table_running) return;
  Spreadsheet_table& table = m_sheet->frame().table();
  if (table.searching())
    table.search_char(character, false);
  else if (character >= 32 && character != 127)
    table.type_to_search(utf8_of(character), table_main_column());
  ::InvalidateRect(m_sheet->m_hWnd, nullptr, FALSE);
}

std::string Open_combo_frame::shown_table_search() const {
  if (!m_table_open || !m_sheet) return {};
  const Spreadsheet_table& table = m_sheet->frame().table();
  return table.searching() ? table.current_search_text() : std::string();
}

// Gives the keys to a list that is already shown and waits for a choice. The picked callback is
// not run for a row taken here; the caller acts on the result and closes the list with hide().
bool Open_combo_frame::enter_shown_table() {
  if (!m_table_open || !m_table_alone || m_table_running) return false;
  HWND owner = ::GetWindow(hwnd(), GW_OWNER);
  // Clears an earlier choice, so that Escape cannot return true because of it.
  m_table_taken = false;
  table_loop();
  if (owner && ::IsWindow(owner)) ::SetFocus(owner);
  return m_table_taken;
}

// The list's own message loop, which runs until a row is taken, the list is dismissed or a window
// is lost. It reads the messages of the whole thread, so timers and paints of other windows go on,
// while keys and presses are decided here before any window sees them.
void Open_combo_frame::table_loop() {
  Spreadsheet_frame& frame = m_sheet->frame();
  m_table_running = true;
  HWND owner = ::GetWindow(hwnd(), GW_OWNER);
  HWND sheet = m_sheet->m_hWnd;
  // A window that still held the mouse, such as the one pressed to open the list, would go on
  // receiving the pointer's messages.
  if (::GetCapture()) ::ReleaseCapture();
  ::SetFocus(hwnd());
  ::UpdateWindow(hwnd());
  ::UpdateWindow(sheet);
  MSG msg;
  while (m_table_running) {
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));  // the program ends: so does the list
      break;
    }
    const bool ours = msg.hwnd == hwnd() || msg.hwnd == sheet;
    const POINT point{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    bool dispatch = true;
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        table_key(static_cast<unsigned>(msg.wParam), ::GetKeyState(VK_CONTROL) < 0);
        dispatch = false;
        break;
      case WM_CHAR:
        table_char(static_cast<unsigned>(msg.wParam));
        dispatch = false;
        break;
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_SYSCHAR:
      case WM_DEADCHAR:
      case WM_SYSDEADCHAR:
        dispatch = false;
        break;
      case WM_MOUSEWHEEL:
        // Left addressed to the frame, the message would be dropped by on_message, which ignores
        // mouse input while the table is open.
        msg.hwnd = sheet;  // the wheel scrolls the list wherever the pointer is
        break;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
        if (!ours) {
          m_table_running = false;  // a press elsewhere closes the list and goes nowhere
          dispatch = false;
          break;
        }
        // the margin, and the table's right and middle button, do nothing; a
        // press on a row takes it, on the header or a scrollbar acts there
        dispatch = msg.message == WM_LBUTTONDOWN && msg.hwnd == sheet && !table_press(point);
        break;
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDBLCLK:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP:
      case WM_CONTEXTMENU:
        dispatch = !ours;
        break;
      case WM_MOUSEMOVE:
        if (msg.hwnd == sheet && !(msg.wParam & MK_LBUTTON) && !frame.pressed()) table_hover(point);
        break;
      default:
        break;
    }
    if (dispatch) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // A dispatched message may have destroyed the frame or its owner, and then no input could end
    // the loop.
    if (!::IsWindow(hwnd()) || (owner && !::IsWindow(owner))) m_table_running = false;
  }
  // Needed after the break on quit, which leaves the flag set.
  m_table_running = false;
}

#pragma once
// The drop-down list of a cell: a pop-up under (or over) the cell holding a
// table of the choices, one at a time in the whole program.
//
// The drop-down list of a cell (`Open_combo_frame`: a table run as its own loop, or shown beside a
// dictionary cell's edit while the typed word picks its row; for a list that is a tree definition
// or collector item, a store item's collection (the contract's root and collection, followed in the
// store), or store items of one type (a Basic collection's: the contract's `listed_items`, a data
// set's `set_source_items`, the collection evaluated again by the edited table's presenter at each
// store change while the list is open and the rows given anew through `relist_items`; a
// reference's, every stored item of its type: the contract's `source_type`, followed in the store),
// and for a table of values (a combo's patterns, lines, fonts, a combo's or dictionary cell's Basic
// collection of values: the contract's `table_rows` and its one-column preset, a data set's
// `set_source_rows`, the chosen row's value written), a spreadsheet control of its own inside the
// frame, in `open_combo_table.cpp`, run as its loop or shown without the focus beside a dictionary
// cell's edit (its search fed the typed word, entered with Down, a click on a row taken through the
// control's `input_filter`), over a contract of a host that sizes itself to its content, built with
// its width from the main column the list's presentation remembers, by `combo_list_contract`
// (portable), the chosen row's item named by the list's presenter and written by the edited table's
// presenter as one edit); the per-thread queue window of update commands (message 874, posted at
// every post; the framework's message loops, which drop that idle-kick message elsewhere, dispatch
// it to this window, `AfxSetKickIdleReceiver`).

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "common/controls/win/popup_pickers.h"

#include <memory>

#include "spreadsheet/window/combo_list_contract.h"

class Spreadsheet_control;
class Viz_interpreter;
class Viz_sensor_controller;
namespace kernel {
class Presentation_library;
class qStore;
class Store_server;
}  // namespace kernel

// What the table of a drop-down over a presentation works with: the edited
// table's presentations, store, server, sensors and Basic.
struct Combo_table_services {
  kernel::Presentation_library* library = nullptr;
  kernel::qStore* store = nullptr;
  kernel::Store_server* server = nullptr;
  Viz_sensor_controller* sensors = nullptr;
  Viz_interpreter* interpreter = nullptr;
  // The definition's entries evaluated again (a collection made in Basic):
  // while such a list is open, a store change takes its items anew.
  std::function<bool(Combo_popup_definition&)> list_again;
};

class Open_combo_frame : public Modal_popup {
public:
  static constexpr const char* class_name = "OpenComboClass";
  static constexpr int row_height = 18, visible_rows = 12, min_width = 150;

  Open_combo_frame();
  ~Open_combo_frame() override;
  Open_combo_frame(const Open_combo_frame&) = delete;
  Open_combo_frame& operator=(const Open_combo_frame&) = delete;

  bool create(HWND owner);
  // The number of drop-down lists open in the program.
  [[nodiscard]] static int open_count() noexcept;
  [[nodiscard]] static bool open_combo_depth_is(int depth) noexcept { return open_count() == depth; }
  // Hides the table shown without the focus.
  void hide();
  // The list over a presentation: the frame holds a table of its own (a
  // spreadsheet control) that shows the command's rows, sized from the
  // remembered main column (forgotten with `reset_memory`, Ctrl held), and
  // runs it under the anchor (screen pixels). Up, Down, Page Up, Page Down,
  // Ctrl+Home and Ctrl+End move the current row, Ctrl+L, Ctrl+plus and
  // Ctrl+minus open the groups to a level, open and close them all, typing
  // searches the main column (`search` is the first text), Enter or a click
  // on a row takes it
  // (its item into the definition's value item, through the list's
  // presenter), Escape or a press elsewhere closes the list. A changed width
  // of the main column is remembered as the table paints. True when a row
  // was taken; false at once while another list is open or when the
  // command gives no rows.
  bool run_table(const RECT& anchor, Combo_list_command& command, Combo_popup_definition& definition,
                 const Combo_table_services& services, const std::string& search, bool reset_memory);
  // The same table shown under the anchor without taking the focus (the list
  // of a dictionary cell's edit: the owner keeps the keys), counted as open
  // until hide(); `search` selects the first row it begins. The pointer moves
  // the current row and a press on a row takes it: its item goes into the
  // definition's value item and `picked` runs. False while another list is
  // open or when the command gives no rows.
  bool show_table_at(const RECT& anchor, Combo_list_command& command, Combo_popup_definition& definition,
                     const Combo_table_services& services, const std::string& search, bool reset_memory,
                     std::function<void()> picked);
  // The shown table's search takes a typed character (Backspace shortens it).
  void search_shown_table(unsigned character);
  // What the shown table's search has taken (empty when it searches nothing).
  [[nodiscard]] std::string shown_table_search() const;
  // The shown table takes the keys as run_table does until a row is taken
  // (true: its item is in the definition) or the list closes; it stays shown
  // until hide().
  bool enter_shown_table();
  [[nodiscard]] bool is_table_shown() const noexcept { return m_table_open && m_table_alone; }
  // The list's table while the frame has one; null before the first run_table.
  [[nodiscard]] Spreadsheet_control* table_window() const noexcept { return m_sheet.get(); }
  [[nodiscard]] bool is_table_running() const noexcept { return m_table_running; }
  // The size the opened table is shown at, from its command (its content's
  // size written back); null or a side of none: the frame's own sizing.
  std::function<SIZE(const Combo_list_command& command)> popup_size;

private:
  LRESULT on_message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint(HDC dc, const RECT& client) override;

  // the open count of the frame's own runs
  static void count_open(int delta) noexcept;
  // the table's run
  bool make_table_window();
  bool open_table(const RECT& anchor, Combo_list_command& command, Combo_popup_definition& definition,
                  const Combo_table_services& services, bool reset_memory);
  void table_loop();
  void close_table();
  bool shown_table_input(UINT message, WPARAM wParam, LPARAM lParam);
  void table_key(unsigned key, bool control);
  // Ctrl+L (the level asked), Ctrl+plus and Ctrl+minus: the list's groups
  // opened to a level, all opened, all closed. True when the key is one of them.
  bool table_tree_key(unsigned key, bool control);
  void table_char(unsigned character);
  // A press on the table (its client pixels): true when it took a row.
  bool table_press(POINT point);
  void table_hover(POINT point);
  bool accept_table_row();
  [[nodiscard]] int table_main_column() const;
  // A list of items made in Basic follows the store: a change posts one
  // message, which takes the entries anew into the list's rows.
  void follow_store(const Combo_table_services& services, const Combo_list_command& command);
  void stop_following_store();
  void list_again();
  class Store_follower;
  static constexpr UINT list_again_message = WM_APP + 0x1c0;

  std::unique_ptr<Spreadsheet_control> m_sheet;
  bool m_table_open = false;
  bool m_table_alone = false;
  std::function<void()> m_table_picked;
  bool m_table_running = false;
  bool m_table_taken = false;
  Combo_popup_definition* m_definition = nullptr;
  Contract_ptr m_list_contract;
  POINT m_last_hover{-1, -1};
  std::unique_ptr<Store_follower> m_follower;
  kernel::Store_server* m_follow_server = nullptr;
  std::function<bool(Combo_popup_definition&)> m_list_again;
  bool m_list_again_posted = false;
};

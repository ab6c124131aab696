// The frame around a spreadsheet table: the view rectangle, the two
// scrollbars' state, zoom, and the keys, wheel and scrollbar codes the control
// forwards. Rows scroll by whole rows (the presenter's top row); columns by
// pixels. Portable: key and scroll codes are the Windows values as numbers.
//
// `Spreadsheet_frame` (a column width dragged, a column moved or locked, or columns set up in the
// editor post the columns' refresh to the thread's other open frames of the same presentation
// header in the same library; a graphic column's changed drawing queued as a rectangle of what its
// area shows (the whole view when the area names none), painted with the other rectangles of the
// batch, but left to the scroll's own commands while rows scroll; a rectangle that waits when a
// scroll of its batch moves pixels is painted where they went as well; its own two scrollbars, keys
// 101010 and 202020, made at the first opening unless the host has its own, painted by the control
// over the table's picture and never into its back buffer, fed and scrolled through the frame's
// `IScrollbar_holder`, taking the mouse before the table, redrawn through scrollbar commands on the
// thread's update queue only when they look otherwise than they were last painted (a redraw queues
// the scrollbar's command and a bare repaint after it, which asks for nothing beyond the strip, or
// carries out the frame's pending batch at once), and the scroll zones at their ends that every
// drag's edge scroll uses, the scroll animator fed the control's wheel, mouse moves, keys and
// presses and running the contract's pending animation for 2000 ms when the content-shown command
// 4101 arrives, the filter marks' places (a funnel 2 mm in from each graphic column's drawing
// corner while the host's "_ppComboFilter" text, evaluated once per contract in Basic on its
// context item, gives a value other than 0; drawn on the screen by the control after each paint and
// by the grid cell through `filter_marks_win`), in `spreadsheet_frame_scrollbars.cpp`; its context
// menus and commands, the columns locked at the sides among them, in
// `spreadsheet_frame_commands.cpp`; its mouse, keys, in-place edit and the drops of moved and
// copied rows, dragged from their cells or from a graphic column's bar, in
// `spreadsheet_frame_input.cpp`, the edit's text in `Cell_text_edit` (a click-started edit's caret
// at the character boundary nearest the press point, and a press inside the running edit's caret
// there too, Shift or a drag selecting from the anchor to it, the boundaries measured by the
// control in the cell's font where the edit shows the text, `caret_offset_at`), the pop-up editors'
// values and dropped files in `spreadsheet_frame_popups.cpp`).
//
// Input: the control hands mouse messages (client pixels, Shift, Ctrl and Alt), keys and characters
// to the frame, which hit-tests a layout of the view with the presenter's current column and calls
// the presenter: a click selects (Shift extends from the origin and Ctrl toggles when the table
// allows several rows, that is when "_ppMultiSelect" gave a nonzero value), a tree box expands or
// collapses, header and corner grips resize while the button is held (at least 20 pixels wide, 15
// high), a header click sorts, and a click on the current text cell starts the in-place editor
// after the 500 ms pause unless a double click, a key or another press comes first. Keys become the
// presenter's navigation commands (Tab, arrows, Home/End, Page Up/Down), F2 and typed characters
// start editing, Ctrl+F and Ctrl+I a search in the current column, Space toggles a check box,
// Ctrl+C and Ctrl+V copy and paste, F3 makes a new item after the current row and F4 a sub-item
// (the host's actions when it has them), Ctrl+Alt+K goes to the presenter's support action. The
// table selects into the host's selection set, or into one of its own over the attached store.
//
// The host's configuration (`Sheet_expression_set`: "_ppActionOnNewElement", "_ppActionOnF4",
// "_ppActionOnRowDblClick", "_ppActionOnHeaderDblClick", "_ppMultiSelect",
// "_ppActionOnDeleteElement", "_ppOnDropFiles" and the rest) is read from the project Basic's text
// variables when the activity table page makes its control (`read_sheet_expression_set`); the
// control hands it to its frame.
//
// Type-to-search is modal: once the frame starts it (Ctrl+F, Ctrl+I, command 1048, or a typed
// character in a column marked for search) the control runs a message loop of its own until the
// search ends. The status bar (WM_SETMESSAGESTRING to the main window) shows "iS: " and the text
// typed so far; a character is kept only while some row still starts with the text; Up and Down go
// to the previous and next match; Escape, Delete, a press (which then acts) or the loss of focus
// end it, Home, End, Left and Right end it and then act; other input waits. "Ready" (string 32833)
// follows its end.
//
// The in-place edit is a state of the frame, not a window: the control paints it over the cell
// after the table and routes keys, characters and presses to it while it runs. Enter commits and
// moves down, Tab and Shift+Tab commit and move sideways, Up and Down commit and move, a press
// outside or the loss of focus commits, Escape drops the text. Only a change the user made is
// committed (a typed start text counts), as one presenter edit: one store transaction, undone
// whole; a DATE cell takes only a text that reads as a date.
//
// In a Gantt chart (extension class "KavraGantt") the row menu outside the Gantt column starts with
// "Jump to Task" (command 1038) and offers no Copy or Paste. The command reads the start of the
// current row's activities (`find_activity_start_date`: the "StartDate" of an "ActivityShape" row,
// for a group row the earliest under it, collapsed groups included) and scrolls the view's columns
// so that it shows at the left of the scrolling columns: a start outside the part of the chart its
// column shows first scrolls the chart's own scrollbar to it, then the view's columns scroll as far
// as the column needs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/tree_data/data_set.h"
#include "platform/vudure/drag_tool.h"
#include "platform/vudure/graphics_container.h"
#include "assistance/scroll_animator.h"
#include "platform/vudure/scrollbar.h"
#include "spreadsheet/presentation/contract_codes.h"
#include "spreadsheet/presentation/presenter_interfaces.h"
#include "spreadsheet/sheet/sheet_layout.h"
#include "spreadsheet/window/cell_text_edit.h"
#include "spreadsheet/window/combo_list_contract.h"
#include "spreadsheet/window/frame_source_client.h"
#include "spreadsheet/window/column_editor.h"
#include "spreadsheet/sheet/sheet_paint_pass.h"
#include "spreadsheet/window/spreadsheet_frame_editor.h"
#include "spreadsheet/window/spreadsheet_frame_popups.h"
#include "spreadsheet/window/spreadsheet_frame_scrollbars.h"
#include "spreadsheet/window/spreadsheet_table.h"
#include "spreadsheet/sheet/update_commands.h"
#include "platform/zoZE010/variant.h"
#include "common/locks/registered_expression.h"

namespace kernel {
struct Clipboard_dnd_contract;
}  // namespace kernel

namespace frame_key {
inline constexpr unsigned tab = 0x09, enter = 0x0D, escape = 0x1B, space = 0x20;
inline constexpr unsigned page_up = 0x21, page_down = 0x22, end = 0x23, home = 0x24;
inline constexpr unsigned left = 0x25, up = 0x26, right = 0x27, down = 0x28;
inline constexpr unsigned del = 0x2E, f2 = 0x71, f3 = 0x72, f4 = 0x73;
}  // namespace frame_key

// Modifier keys held with a mouse message or key.
namespace frame_mods {
inline constexpr unsigned shift = 1, control = 2, alt = 4;
}  // namespace frame_mods

// The cursor a point of the view asks for.
namespace frame_cursor {
inline constexpr int arrow = 0, size_ns = 1, size_we = 2, size_nwse = 3, size_nesw = 4, numbering = 5;
inline constexpr int insert = 6;  // a Gantt column under a chosen insertion or link tool
}  // namespace frame_cursor

// Options of an in-place edit's start.
namespace edit_option {
inline constexpr int select_all = 1, keep_list_open = 2, no_list = 4, caret_at_point = 8, item_editor = 0x10;
}  // namespace edit_option

namespace frame_scroll {
inline constexpr unsigned line_up = 0, line_down = 1, page_up = 2, page_down = 3;
inline constexpr unsigned thumb_position = 4, thumb_track = 5, top = 6, bottom = 7;
}  // namespace frame_scroll

// Codes of the update commands a frame acts on.
namespace frame_update {
inline constexpr std::uint32_t repaint = 4097;
inline constexpr std::uint32_t content_opened = 4101;
inline constexpr std::uint32_t rows_expanded = 4102;
inline constexpr std::uint32_t rows_collapsed = 4103;
inline constexpr std::uint32_t columns_changed = 4104;
inline constexpr std::uint32_t reload = 4106;
inline constexpr std::uint32_t presets_changed = 4112;
inline constexpr std::uint32_t data_server_changed = 4113;
inline constexpr std::uint32_t default_presentation_changed = 4127;
inline constexpr std::uint32_t reset_to_default = 4130;
inline constexpr std::uint32_t reset_to_pattern = 4133;
inline constexpr std::uint32_t complete_index = 8177;
}  // namespace frame_update

// The parts of the contract (derive_mask) that a refresh code resolves
// anew: the columns after a column setup, the collection on a reload, source
// and columns for changed presets, the host's settings from the pattern on a
// reset; 0 for codes that refresh nothing.
[[nodiscard]] constexpr std::uint32_t frame_refresh_kind(std::uint32_t code) noexcept {
  switch (code) {
    case frame_update::columns_changed:
      return derive_mask::columns;
    case frame_update::presets_changed:
    case frame_update::default_presentation_changed:
      return derive_mask::source | derive_mask::columns;
    case frame_update::reload:
      return derive_mask::collector;
    case frame_update::data_server_changed:
      return derive_mask::source | derive_mask::columns | derive_mask::presentation;
    case frame_update::reset_to_default:
      return derive_mask::knob | derive_mask::source_from_pattern | derive_mask::columns_from_pattern |
             derive_mask::settings_from_pattern;
    case frame_update::reset_to_pattern:
      return derive_mask::knob | derive_mask::source_from_pattern | derive_mask::settings_from_pattern |
             derive_mask::rebuild_columns;
    default:
      return 0;
  }
}
// The code a batch stands for: the repaint and refresh codes raise it, any
// other bare code replaces it; commands with data do not count.
[[nodiscard]] std::uint32_t effective_update_code(const Update_content_commands& batch) noexcept;

// The control's commands (WM_COMMAND ids) and its context menus.
namespace sheet_command {
inline constexpr int setup = 1025, default_chart_setup = 1026, reset_to_default = 1027, copy_as_text = 1037,
                     copy = 1039, paste = 1040;
inline constexpr int jump_to_task = 1038;
inline constexpr int reset_default_presentation = 1031, remove_all_presets = 1032;
inline constexpr int expand_all = 1041, collapse_all = 1042, expand_selected = 1043, collapse_selected = 1044;
inline constexpr int expand_selected_to_level = 1045, expand_all_to_level = 1047, incremental_search = 1048;
inline constexpr int lock_left = 1033, unlock_left = 1034, lock_right = 1035, unlock_right = 1036;
inline constexpr int separator = 0;
}  // namespace sheet_command

// The bands of a preset's columns: the columns before `first_scrolling` stay
// at the left while the others scroll, and those from `first_right_band`
// (-1: none) stay at the right.
struct Column_bands {
  int first_scrolling = 0;
  int first_right_band = -1;
  friend bool operator==(const Column_bands&, const Column_bands&) = default;
};
// The modes of the lock commands 1033 to 1036.
namespace column_lock_mode {
inline constexpr int lock_left = 16, unlock_left = 48, lock_right = 1, unlock_right = 3;
}  // namespace column_lock_mode
// The bands after a lock command on `column` (the one the header menu was
// opened on) of `count` columns:
// - lock_left: the columns up to and including it stay at the left;
// - unlock_left: only those up to the last left-docked graphic column do;
// - lock_right: the columns from it on stay at the right, from column 2 on
//   (else nothing changes);
// - unlock_right: the right band starts at the first right-docked graphic
//   column, none when there is none.
// `left_docked` and `right_docked` are the graphic columns that are
// left-margin or right-margin columns. Another mode changes nothing.
[[nodiscard]] Column_bands locked_column_bands(Column_bands bands, int mode, int column, int count,
                                               const std::vector<int>& left_docked,
                                               const std::vector<int>& right_docked);
// The command of a lock mode; 0 for another value.
[[nodiscard]] int column_lock_mode_of(int command) noexcept;

// One entry of a context menu: a command with its text, a separator (id 0,
// no text), or the start and end of the "Expand / collapse" popup (id -1
// with its text, id -2).
struct Sheet_menu_entry {
  int id = 0;
  std::string text;
  bool checked = false;
  friend bool operator==(const Sheet_menu_entry&, const Sheet_menu_entry&) = default;
};
// The menu of a right click on a row: on a Gantt row (of a Gantt chart,
// outside its graphic column) "Jump to Task"; the expand and collapse
// popup, the incremental search and, unless the presentation keeps copy
// and paste off or is a Gantt chart, Copy and Paste.
[[nodiscard]] std::vector<Sheet_menu_entry> sheet_row_menu(bool copy_paste_disabled, bool gantt_presentation = false,
                                                           bool gantt_row = false);
// The tools of a Gantt column's left button, after a separator, the chosen
// one checked; nothing when there is only one.
struct Gantt_tool_entry;
[[nodiscard]] std::vector<Sheet_menu_entry> sheet_graphics_tool_menu(const std::vector<Gantt_tool_entry>& tools);
// The menu of a right click on the header, by the column band under the
// point (sheet_zone bits): "Unlock right columns" over the right band,
// "Lock left columns" (and, from column 2 on, "Lock right columns") over
// the scrolling columns, "Unlock left columns" over the left band; then the
// whole sheet copied as text; outside Gantt presentations "Setup" last.
[[nodiscard]] std::vector<Sheet_menu_entry> sheet_header_menu(std::uint32_t zone, int column,
                                                              bool gantt_presentation = false);

// Whether a date value lies before the reference date; false for the null
// date. A value that is empty or no date raises variant error 50.
[[nodiscard]] bool is_earlier_date(const vq_date& reference, const variant& value);
// The start date of the activities of an index entry: the "StartDate" of an
// "ActivityShape" row, else the earliest one among the activities of the
// rows under it (rows of collapsed groups included); an activity without a
// date is passed over. False when the store has no such type or the entry
// no activity; true with the null date when none of them has a date.
[[nodiscard]] bool find_activity_start_date(const kernel::qStore& store, const kernel::iData_set* set,
                                            const kernel::Index_cursor& entry, vq_date& out);


// The colour a cell's value names: integers as stored, text by its decimal
// reading, numbers and spans as longs; anything else (references included,
// which are never read through) 0.
[[nodiscard]] std::int32_t colour_of_cell_value(const variant& value) noexcept;
// The chosen colour in a value of the cell's value kind: empty becomes an
// integer, integers and numbers keep their code, a boolean is colour != 0, a
// span the colour as its length. Other kinds (item references and pointers
// among them) raise variant error 50.
[[nodiscard]] variant colour_cell_value(const variant& current, std::int32_t colour);
// The chosen date in the cell's value: an empty value or a date becomes the
// date; other kinds raise variant error 50.
[[nodiscard]] variant date_cell_value(const variant& current, const vq_date& date);
// Where a calendar of size w x h opens beside a cell (client pixels), by
// the sheet's layout kind: below and right-aligned (normal), above (180),
// left (90) or right (270) of the cell.
[[nodiscard]] Vu_point calendar_corner(const Vu_rect& cell, std::int16_t layout_kind, int w, int h) noexcept;

// The configuration a host hands to its frame: the texts of its keys
// ("_ppPresetExpression" to "_ppOnDropFiles"), the layout kind and zoom.
struct Sheet_expression_set {
  std::uint32_t presentation_flags = 0;  // bits 0..1 == 1: a double click goes to the row's item
  std::int32_t builder_value = 1;
  Registered_expression_text preset;               // "_ppPresetExpression"
  Registered_expression_text new_element;          // "_ppActionOnNewElement": F3 and "r"
  Registered_expression_text f4;                   // "_ppActionOnF4": F4 and "s"
  Registered_expression_text row_double_click;     // "_ppActionOnRowDblClick"
  Registered_expression_text header_double_click;  // "_ppActionOnHeaderDblClick"
  Registered_expression_text row_select;           // "_ppActionOnRowSelect"
  Registered_expression_text row_choice;           // "_ppActionOnRowChoice"
  Registered_expression_text multi_select;         // "_ppMultiSelect"
  Registered_expression_text delete_element;       // "_ppActionOnDeleteElement": Delete and "."
  std::string unused_text;
  std::string commands;  // "_ppCommandsExpression"
  std::string pattern_extra;
  std::int32_t layout_kind = 0;  // 0: not set
  std::int32_t zoom = 10000;     // 1/10000
  std::uint8_t option_bytes[3] = {0, 0, 0};
  std::string combo_filter;  // "_ppComboFilter"
  std::uint8_t builder_byte = 1;
  std::string drop_files;  // "_ppOnDropFiles"
};
// The names of the Basic text variables a host's configuration is read from.
namespace sheet_expression_key {
inline constexpr const char* preset = "_ppPresetExpression";
inline constexpr const char* new_element = "_ppActionOnNewElement";
inline constexpr const char* f4 = "_ppActionOnF4";
inline constexpr const char* row_double_click = "_ppActionOnRowDblClick";
inline constexpr const char* header_double_click = "_ppActionOnHeaderDblClick";
inline constexpr const char* commands = "_ppCommandsExpression";
inline constexpr const char* row_select = "_ppActionOnRowSelect";
inline constexpr const char* row_choice = "_ppActionOnRowChoice";
inline constexpr const char* multi_select = "_ppMultiSelect";
inline constexpr const char* delete_element = "_ppActionOnDeleteElement";
inline constexpr const char* combo_filter = "_ppComboFilter";
inline constexpr const char* drop_files = "_ppOnDropFiles";
}  // namespace sheet_expression_key
// Sets the texts of `set` named by the keys above, each from `text`(key).
void fill_sheet_expression_texts(Sheet_expression_set& set, const std::function<std::string(const char*)>& text);
// A host's configuration read from the text variables of an interpreter (a
// page's Basic sets them before its spreadsheet is made); a variable that is
// missing or holds no text gives an empty text.
[[nodiscard]] Sheet_expression_set read_sheet_expression_set(Viz_interpreter& interpreter);

struct Frame_scrollbar {
  std::int32_t max = 0;   // range 0..max
  std::int32_t page = 0;  // part of the range in view
  std::int32_t pos = 0;
  friend bool operator==(const Frame_scrollbar&, const Frame_scrollbar&) = default;
};

// Also the update target of its table: opening, refreshing and the
// presenter's changes post commands for it on the thread's queue, and it
// acts on them when the queue delivers them (message 874).
// Its pop-up editors, its in-place editor and its scrollbars are parts it
// owns (Frame_popups, Frame_cell_editor, Frame_scrollbars) and forwards to.
class Spreadsheet_frame : public User_assistance_interface,
                          public iDrag_target,
                          private Spreadsheet_holder,
                          public IScrollbar_holder,
                          public Autoscroll_host {
public:
  static constexpr int min_zoom = 25;  // percent
  static constexpr int max_zoom = 400;
  static constexpr int wheel_rows = 3;  // rows per wheel notch
  static constexpr int header_extent = 450;
  // The header of a table with a graphic column: room for its time scale,
  // until the user drags its ruler to another height (within these bounds).
  static constexpr int graphics_header_extent = gantt_ruler_height;
  static constexpr int min_ruler_extent = 450;
  static constexpr int max_ruler_extent = 4500;
  static constexpr int ruler_grip_pixels = 4;    // above the header's lower edge
  static constexpr int shift_wheel_share = 700;  // of 10000, per Shift + wheel message
  static constexpr std::int32_t chart_wheel_units = 700;  // layout units, per Shift + wheel message over a chart
  // The keys of the frame's own scrollbars.
  static constexpr std::int32_t vertical_scrollbar_key = 101010;
  static constexpr std::int32_t horizontal_scrollbar_key = 202020;
  static constexpr std::uint8_t scrollbar_start_shade = 127;

  // The window side: told to repaint and to set its scrollbars.
  class iHost {
  public:
    virtual ~iHost() = default;
    virtual void invalidate() = 0;
    // What is invalid is painted now, before the call returns.
    virtual void paint_now() {}
    virtual void scrollbars_changed() = 0;
    // Commands of the painter (scrolls of pixels already drawn, rectangles
    // to paint) for the next paint; by default the whole view is repainted.
    virtual void paint_commands(std::unique_ptr<Update_content_commands> batch) { invalidate(); }
    // The text alone on the clipboard; false when the clipboard took nothing.
    virtual bool clipboard_text(const std::string& text) { return true; }
    // Runs `copy_items`, which puts the store's formats on the clipboard, with
    // the text beside them in the same write; the text alone when no items
    // went. False when the clipboard took nothing.
    virtual bool clipboard_copy(const std::string& text, const std::function<bool()>& copy_items) {
      copy_items();
      return true;
    }
    // A column moved by dragging its header: begun with the pressed column
    // and its header rectangle (client pixels) at the press point, stepped
    // by each move of the drag, ended by the release. The host moves the
    // column's picture and exchanges the column definitions on the way;
    // false from begin: no move.
    virtual bool begin_column_move(int column, const Vu_rect& header, Vu_point press, Vu_point point) { return false; }
    virtual void column_move_to(Vu_point point) {}
    virtual void end_column_move() {}
    // The pop-up editors, opened over a cell (`cell` in client pixels). Each
    // runs until the user chooses or closes it and answers the choice, or
    // nothing when the user chose nothing. Without a window, nothing.
    virtual std::optional<vq_date> pick_date(const Vu_rect& cell, std::int16_t layout_kind, const vq_date& start) {
      return std::nullopt;
    }
    virtual std::optional<std::int32_t> pick_colour(const Vu_rect& cell, std::int32_t colour) { return std::nullopt; }
    // The drop-down over a presentation: a table of its own under the cell
    // shows the command's rows; `search` a typed first letter the list
    // searches its main column for. True when a row was accepted; the
    // list's presenter then put its item into the definition's value item
    // (null for the "<none>" row).
    virtual bool pick_from_presentation(const Vu_rect& cell, Combo_list_command& command,
                                        Combo_popup_definition& definition, const std::string& search) {
      return false;
    }
    // The same table as the drop-down of a dictionary cell's edit: shown
    // under the cell without the focus (false while another drop-down is
    // open), `search` selecting the first row it begins. A click on a row
    // puts its item into the definition's value item and calls the frame's
    // take_dictionary_choice.
    virtual bool show_table_list(const Vu_rect& cell, Combo_list_command& command, Combo_popup_definition& definition,
                                 const std::string& search) {
      return false;
    }
    // The shown table's search takes a character typed into the edit.
    virtual void search_table_list(unsigned character) {}
    // The shown table takes the keys until a row is taken (true, its item in
    // the definition) or the list closes.
    virtual bool enter_table_list() { return false; }
    // Hides the drop-down of the edit.
    virtual void hide_list() {}
    // Runs the type-to-search that the table has just started as a modal
    // loop, until the search ends. Without a window the search runs between
    // the calls instead.
    virtual void run_search() {}
    // The tool that drags rows out of the table, bound to the window's
    // messages; null: rows are not dragged.
    virtual std::unique_ptr<Drag_and_drop_tool> make_drag_tool() { return nullptr; }
    // A warning with Yes and No; true for Yes. Without a window: No.
    virtual bool ask_yes_no(const std::string& text) { return false; }
    // Tells the user why a typed value was refused.
    virtual void report_refusal(const std::string& text) {}
    // The running edit's caret blinks by a timer of the window: its id, 0
    // when there is none.
    virtual unsigned start_caret_timer() { return 0; }
    virtual void stop_caret_timer(unsigned id) {}
    // The caret's rectangle (client pixels) where the editor draws it; empty
    // while the edit shows a selection instead, or without a window.
    [[nodiscard]] virtual Vu_rect editor_caret_rect() { return {}; }
    // The window that shows a column editor modally; null: no editor is shown.
    virtual iColumn_editor_window* column_editor_window() { return nullptr; }
    // Whether Shift is held now.
    [[nodiscard]] virtual bool shift_held() const { return false; }
    // A disabled host's frame never becomes the thread's current target.
    [[nodiscard]] virtual bool is_enabled() const { return true; }
    // The x (client pixels) of each character boundary of the running
    // edit's text, in the cell's font where the editor draws it, from before
    // the first character to after the last; empty without a window.
    [[nodiscard]] virtual std::vector<std::int32_t> editor_char_edges() { return {}; }
    // Sets up the screen's density from the window's device, once per
    // process; nothing without a window.
    virtual void measure_screen_density() {}
    // A scrollbar's strip (client pixels) is drawn again over the picture
    // of the table; by default the whole view is repainted.
    virtual void redraw_scrollbar_area(const Vu_rect& area) { invalidate(); }
    // Screen and client pixels of the host window.
    [[nodiscard]] virtual Vu_point screen_to_client(Vu_point p) const { return p; }
  };

  explicit Spreadsheet_frame(iHost& host) : m_host(&host), m_table(*this) { m_table.set_scroll_host(this); }
  ~Spreadsheet_frame() override;
  Spreadsheet_frame(const Spreadsheet_frame&) = delete;
  Spreadsheet_frame& operator=(const Spreadsheet_frame&) = delete;

  // Opens a stored presentation by its name over the root item's members (or
  // a type's instances when the root is null). False when it gives no rows
  // source; the frame is then empty.
  bool open_presentation(kernel::Presentation_library& library, kernel::qStore& store, const std::string& name,
                         kernel::qItem* root, const std::string& source_type = {});
  void close_presentation();
  // Opens a combo drop-down's list on the contract its frame built (over
  // the store's presentations), the frame its holder in the drop-down's
  // window; false when it gives no rows source.
  bool open_combo_list(kernel::Presentation_library& library, kernel::qStore& store, Contract_ptr contract,
                       void* window = nullptr);
  // The presentations the open presentation was resolved in; null when none is open.
  [[nodiscard]] kernel::Presentation_library* library() const noexcept { return m_library; }
  [[nodiscard]] bool is_open() const noexcept { return m_open; }
  // The store of the open presentation; null when none was opened.
  [[nodiscard]] kernel::qStore* store() const noexcept { return m_store; }
  // Opens the presentation again on a contract derived from the current one
  // with the parts of the kind (derive_mask) resolved anew; by default
  // source, columns and presentation. Keeps the top row, posts a
  // content-opened batch; answers the rows shown.
  int refresh(std::uint32_t kind = frame_refresh_kind(frame_update::data_server_changed));

  // User_assistance_interface: acts on the batch's effective code.
  void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t code) override;
  // The table's presentation; 0 while it has no contract.
  int get_presentation_contract(Presentation_info& out) override;
  [[nodiscard]] User_assistance_interface* update_target() noexcept override { return this; }

  // The data server of the frame's owner now names `owner`. The same owner
  // keeps the table as it is (it still follows the store); another owner
  // queues one data-server command, and the frame opens the presentation
  // over it when the command is delivered. Calls before delivery coalesce;
  // the last value wins.
  int on_data_server_changed(std::int32_t value, kernel::qItem* owner);
  [[nodiscard]] bool data_server_change_pending() const noexcept { return m_server_change_pending; }

  // The host's double-click actions: `row_action` ("_ppActionOnRowDblClick")
  // runs as the presenter's select action on the clicked row with the owner
  // item as target; without one, `goto_item` makes a double click go to the
  // row's item. `header_action` ("_ppActionOnHeaderDblClick") is evaluated
  // with the owner item as self. Empty texts do nothing.
  void set_double_click_actions(std::string row_action, std::string header_action, bool goto_item) {
    m_row_action = std::move(row_action);
    m_header_action = std::move(header_action);
    m_goto_on_double_click = goto_item;
  }
  // The "_ppMultiSelect" text of the host's configuration, read at the next opening.
  void set_multi_select_expression(std::string text) { m_multi_select_expression = std::move(text); }
  // The host's configuration: its double-click actions, multiselection, the
  // new-item, F4 and delete actions of the rows, and its zoom. Null does nothing.
  void set_expression_set(const Sheet_expression_set* set);
  [[nodiscard]] const Sheet_expression_set& expression_set() const noexcept { return m_expressions; }
  // The preset name: the host's "_ppPresetExpression" evaluated with the
  // owner item as self, converted to text; empty without an expression or
  // when Basic fails. Evaluated anew by every opening and refresh.
  void evaluate_preset_name(kernel::qItem* owner);
  [[nodiscard]] const std::string& preset_name() const noexcept { return m_preset_name; }

  void set_view_rect(const Vu_rect& client);
  // The view takes the rectangle as it is, the rows laid out for it kept
  // (a printed page's rows laid out by the presenter).
  void place_view_rect(const Vu_rect& client);
  [[nodiscard]] const Vu_rect& view_rect() const noexcept { return m_view; }

  // Zoom in percent, clamped to min_zoom..max_zoom.
  void set_zoom(int percent);
  [[nodiscard]] int zoom() const noexcept { return m_zoom; }

  // Activation of the host: while deactivated, data-server changes are only
  // remembered; activating an open frame opens its presentation again (over
  // the owner last reported, when that changed). An activated frame joins
  // the thread's active targets and, unless `mode` is activate_quietly, the
  // host is disabled or Basic runs on the thread, becomes its current target.
  static constexpr int activate_quietly = 3;
  void activate(int mode = 0);
  // Leaves the thread's targets after an update pass over the rows; with
  // deactivate_drop_path the contract forgets the tree path it remembers.
  static constexpr std::uint32_t deactivate_drop_path = 0x10000;
  void deactivate(std::uint32_t flags = 0);
  [[nodiscard]] bool is_active() const noexcept { return m_active; }
  // The host's own assistance interface: told the code of every batch the
  // frame acted on. Null: none.
  void set_host_assistance(User_assistance_interface* host) noexcept { m_host_assistance = host; }

  // --- a data-bound host ---
  // The edit state the openings give the contract: -1 default, 0 editable,
  // any other value read-only (no in-place edit, no paste, no new row).
  // set_edit_state only stores it; apply_edit_state also hands it to the
  // presenter, which repaints the rows.
  void set_edit_state(int state) noexcept { m_edit_state = state; }
  void apply_edit_state(int state);
  [[nodiscard]] int edit_state() const noexcept { return m_edit_state; }
  // The frame's source sensor: a Basic expression evaluated on the data
  // object of the client it is linked to; its text value names the
  // presentation shown over that data object. Null unlinks.
  void set_source_expression(std::string text);
  void link_source(CFitClient* server);
  [[nodiscard]] variant source_value();
  [[nodiscard]] kernel::qItem* source_owner() const;
  // The sensor follows the controller's store (the program's by default).
  void set_source_controller(Viz_sensor_controller* controller);
  // Opens the presentation the source value names over the source's data
  // object, in these presentations of the store; kept for later source
  // changes. False when the value names none (the frame is then empty).
  bool open_source(kernel::Presentation_library& library, kernel::qStore& store);
  // The source sensor's value changed: another presentation opens (the host
  // is told 4113); the same one over another data object is a data-server change.
  void on_source_changed();
  // The host's own lock of the row menu's item commands.
  void set_host_menu_lock(bool locked) noexcept { m_host_menu_lock = locked; }
  // The store item of the current row; null for a group row or none.
  [[nodiscard]] kernel::qItem* get_current_item();

  // Focus of the host window: the table's focus flag, and the current row
  // repainted in its new look.
  void on_set_focus();
  void on_kill_focus();
  // Sets the focus flag; a row other than -1 becomes the current row; the
  // current cell is repainted.
  void set_mode_and_refresh(bool focused, long row);
  void redraw_current_cell();

  // Input; each answers whether the view changed (and was invalidated).
  // Keys move the current cell, start editing or a search, or go to the
  // running edit.
  // Ctrl+Alt+K goes to the presenter's support action.
  bool on_key_down(unsigned key, bool control, bool shift = false, bool alt = false);
  // Starts type-to-search in `column` with `text` (it needs a presenter and
  // rows) and runs it through the host; false when none could start.
  bool start_search(const std::string& text, int column);
  // A key while type-to-search runs: Escape and Delete end it; Home, End,
  // Left and Right end it and then act as usual; Up and Down find the
  // previous and next match; Ctrl+Enter ends it and runs the row action.
  // True when the key was taken.
  bool search_key(unsigned key, bool control);
  // A typed character goes to the table (the running type-to-search).
  bool on_char(unsigned character, bool control);
  // A key released: nothing in a table. A system key (with Alt) drops a
  // pending click-to-edit start. A timer of the host's window: none of the
  // table's own (its delays run on the thread's delay queue); false.
  bool on_key_up(unsigned key);
  bool on_sys_key_down(unsigned key);
  bool on_timer(unsigned id);
  bool on_wheel(int delta, bool control, bool shift);
  // The wheel at a point of the view (client pixels): Shift + wheel over a
  // graphic column moves its chart along time by its own scrollbar,
  // chart_wheel_units a message (to the start for a forward turn), and a
  // chart without one stays; anything else is on_wheel. True when it moved.
  bool on_wheel_at(Vu_point point, int delta, bool control, bool shift);
  bool on_vscroll(unsigned code, int thumb);
  bool on_hscroll(unsigned code, int thumb);
  bool scroll_rows(long delta);

  // --- the mouse; points in client pixels, keys frame_mods ---
  // What lies under the point (sheet_hit codes, cell and its rectangle in
  // layout units); `flags` gets sheet_hit_flag bits, `zone` the point's
  // row and column bands (sheet_zone bits).
  std::uint32_t hit_test(Vu_point point, Sheet_cell_ref& cell, Vu_rect& rect, std::uint32_t* flags = nullptr,
                         std::uint32_t* zone = nullptr);
  // A press selects, opens or closes a tree node, toggles a check box or
  // starts a resize; a click on the current text cell starts the editor
  // after the click-to-edit pause. Inside the running editor it puts the
  // caret at the press, or with Shift selects from the anchor to there; a
  // press elsewhere ends the edit first.
  bool on_l_button_down(Vu_point point, unsigned keys);
  // With the button held: resizes a column or row, or extends the
  // selection with Alt; after a press inside the editor, over the editor,
  // selects its text from the press to the pointer.
  bool on_mouse_move(Vu_point point, unsigned keys, bool left_held);
  bool on_l_button_up(Vu_point point, unsigned keys);
  // Never starts the editor: a pending click-to-edit start is dropped. On
  // a row it runs the row action, on the header the header action.
  bool on_l_button_dbl_clk(Vu_point point, unsigned keys);
  // The double click's row action on the current row.
  bool run_row_action();
  // Selects the row under the point, before the context menu.
  bool on_r_button_down(Vu_point point, unsigned keys);
  [[nodiscard]] int cursor_at(Vu_point point);
  static constexpr int scroll_zone_pixels = 20;
  [[nodiscard]] bool pressed() const noexcept { return m_press.area != 0 || m_press.active || m_editor.selecting(); }

  // --- rows dragged and dropped ---
  // A drag from a cell without Alt: the pressed row's items (the selection
  // when the row is selected) are dragged by the host's drag tool, whose
  // loop runs until the drop or the cancel. True when they were dropped.
  bool drag_rows();
  // The items dragged with `info`'s start by the host's drag tool.
  bool run_row_drag(std::vector<kernel::qItem*> items, Drag_start_info& info);
  // iDrag_target: rows of this table (or of another view of its rows, as
  // the panes of a split grid show) dropped on a row go before it, dropped
  // below the rows go to the end; a sorted table takes no such move. Copies
  // (Ctrl held) and items from another window are pasted where the table
  // puts items pasted at the point (after the row under it; below the rows,
  // after the current one). Each drop is one undoable edit; the header
  // takes nothing.
  [[nodiscard]] bool can_drop_items(const Drag_start_info& drag, Vu_point point, bool copy) override;
  bool drop_items(const Drag_start_info& drag, Vu_point point, bool copy) override;
  // Whether rows dragged from `source` are this table's own to move.
  [[nodiscard]] bool moves_rows_of(const iDrag_target* source);
  // Items dragged in from another running instance, as clipboard formats:
  // taken where copies dropped at the point go, as one undoable edit.
  [[nodiscard]] bool can_drop_formats(Vu_point point);
  bool drop_formats(const kernel::Clipboard_dnd_contract& contract, Vu_point point);

  // --- the clipboard ---
  // Ctrl+C: the selected rows (the current one when none is selected) go on
  // the clipboard as store items and as tab-separated text; false when
  // nothing was copied.
  bool copy();
  // Ctrl+V: the clipboard's store items into the table's destination.
  bool paste();
  // The tab-separated text of the selected rows, or of the current row when
  // none is selected; "" without rows.
  [[nodiscard]] std::string selection_text();
  // The whole presentation as tab-separated text, alone on the clipboard;
  // false when the table shows no presentation or the clipboard took nothing.
  bool copy_as_text();

  // --- commands and context menus ---
  // The context menu for a client point (empty: none); the column the point
  // lies in is remembered for the incremental search.
  [[nodiscard]] std::vector<Sheet_menu_entry> context_menu_at(Vu_point point);
  // Carries out a control command; false for an id it does not know or
  // when there is nothing to do it on.
  bool run_command(int id);
  // Command 1038: each graphic column scrolls (the view's columns, as the
  // graphic columns scroll with them) so that the start date of the current
  // row's activities (see find_activity_start_date) shows at the left of
  // the scrolling columns, unless it shows already or lies outside the
  // column's drawing. True when the view scrolled.
  bool jump_to_task();
  // Whether the presentation is a Gantt chart (extension class "KavraGantt").
  [[nodiscard]] bool is_gantt_presentation();
  // Commands 1033 to 1036 on the column of the last header menu: the
  // preset's bands change (see locked_column_bands), are kept with the
  // presentation's view state, and the frame opens its columns anew. False
  // without a presenter or preset.
  bool lock_columns(int mode);
  // Command 1032: after the user's Yes, the presentation's stored named
  // collection instructions, general settings and column presets go, and
  // with Shift held (as the command arrived) also the collection
  // instructions in use, the tool scripts being told; then the frame opens
  // the presentation anew (4127). Command 1031: after the user's Yes, the
  // same on the pattern presentation, its versions in use included; the
  // change shows at the next refresh. True when the command was asked.
  bool remove_all_presets();
  bool reset_default_presentation();
  // Command 1025: the simple column editor over the presentation's columns;
  // applied, the frame shows the changed columns (4104; 4112 for outcome 2).
  // Command 1026: the column editor over the pattern presentation; applied
  // with outcome 2, the pattern's collection instructions are copied into
  // the presentation and the frame opens it anew (4112). True when the
  // command was taken (an editor cancelled included).
  bool open_setup();
  bool default_chart_setup();
  // The preset's bands as the frame lays them out.
  [[nodiscard]] Column_bands column_bands() const;

  // --- files dropped from the shell ---
  // Runs the Basic procedure once per path (UTF-8), as procedure(choice,
  // path) with the presentation's owner item as self; choice is the store
  // item of the row under the drop point (client pixels), Nothing off the
  // rows. The path is handed over as a value, never put into Basic source;
  // a procedure name that is not a name runs nothing. Answers the paths
  // handed over; a failing call is left to Basic and the next path runs.
  int drop_files(Vu_point point, const std::vector<std::string>& paths, const std::string& procedure);
  // The store item of the row under a client point, or null.
  [[nodiscard]] kernel::qItem* item_at_point(Vu_point point);

  // --- the pop-up editors ---
  // Each opens over a visible cell (row from the top row) that the presenter
  // lets be edited, and writes the choice back through the presenter as one
  // transaction. True when a pop-up opened. A choice the cell's value cannot
  // take raises variant error 50 and writes nothing.
  bool open_date_editor(int column, int row) { return m_popups.open_date_editor(column, row); }
  bool open_colour_editor(int column, int row) { return m_popups.open_colour_editor(column, row); }
  // The drop-down of a combo, pattern, line or font cell, searched from `character`
  // (0: none).
  bool open_list_editor(int column, int row, unsigned character = 0) {
    return m_popups.open_list_editor(column, row, character);
  }
  // The drop-down of a definition already described, searched from `character`.
  bool open_item_editor(Combo_popup_definition& definition, int column, int row, unsigned character = 0) {
    return m_popups.open_item_editor(definition, column, row, character);
  }
  // The editor that fits a dictionary cell's value: for an item, the text
  // editor with the drop-down that follows the typed word when the cell has
  // a list (and edit_option::item_editor is not given), else the drop-down
  // itself; for the number 1 the calendar; for anything else the text
  // editor without the drop-down. Always 0.
  int begin_edit(int column, int row, const std::string& text, int options) {
    return m_popups.begin_edit(column, row, text, options);
  }
  // The pop-up editor of the cell's type (date, colour or list); false for
  // other types.
  bool open_cell_popup(int column, int row, unsigned character = 0) {
    return m_popups.open_cell_popup(column, row, character);
  }
  // The cell's rectangle in client pixels; empty when it is not shown.
  [[nodiscard]] Vu_rect cell_client_rect(int column, int row);

  // --- the in-place editor ---
  // Starts editing a visible cell (row from the top row) when the presenter
  // lets it be edited; false else. A non-empty text is typed by the user.
  // A dictionary cell's edit shows the drop-down of `record` (or of the one
  // its presenter describes) unless edit_option::no_list is given. With
  // edit_option::caret_at_point the caret goes to the character boundary
  // nearest `caret_point` (client pixels) instead of selecting anything.
  bool start_text_editor(int column, int row, const std::string& text, int options,
                         Combo_popup_definition* record = nullptr, std::optional<Vu_point> caret_point = std::nullopt) {
    return m_editor.start(column, row, text, options, record, caret_point);
  }
  // The item a click on the edit's list table chose (in the record) becomes
  // the cell's value; the typed text is dropped.
  void take_dictionary_choice() { m_editor.take_dictionary_choice(); }
  // Ends the edit: with `commit` a changed text goes to the cell through the
  // presenter (one transaction). A DATE cell takes only a text that reads as
  // a date: with `keep_bad_date` such a text, or one the column's statement
  // refuses, keeps the edit open (false) and the user is told why, else it
  // is dropped.
  bool end_edit(bool commit, bool keep_bad_date = false) { return m_editor.end(commit, keep_bad_date); }
  [[nodiscard]] const Frame_cell_edit* edit() const noexcept { return m_editor.edit(); }
  // The window row of the edited cell now, after any scroll since the edit began.
  [[nodiscard]] int edit_row() const noexcept { return m_editor.window_row(); }
  // The edited cell's window row, the table first scrolled back to it when the
  // rows moved it out of the window (a commit then never loses the text).
  int edit_row_in_view() { return m_editor.row_in_view(); }
  // The editor's rectangle in client pixels; empty when the cell is not shown.
  [[nodiscard]] Vu_rect editor_rect() { return m_editor.rect(); }
  // The current column of the presenter, and the current row from the top row (-1 none shown).
  [[nodiscard]] int current_column() const;
  [[nodiscard]] int current_window_row() const;
  bool scroll_x_to(std::int32_t pixels);

  [[nodiscard]] Frame_scrollbar vertical_scrollbar() const;
  [[nodiscard]] Frame_scrollbar horizontal_scrollbar() const;

  // --- the frame's scrollbars (made at the first opening, keys 101010
  // vertical and 202020 horizontal, unless the host has its own) ---
  void set_host_made_scrollbars(bool made) noexcept { m_bars.set_host_made_scrollbars(made); }
  [[nodiscard]] const std::vector<std::unique_ptr<Scrollbar>>& get_scrollbars() const noexcept {
    return m_bars.get_scrollbars();
  }
  Scrollbar* create_scrollbar(std::int32_t key, int axis) { return m_bars.create_scrollbar(key, axis); }
  // The first scrollbar with the key goes; an unknown key does nothing.
  void remove_scrollbar(std::int32_t key) { m_bars.remove_scrollbar(key); }
  [[nodiscard]] Scrollbar* find_scrollbar(std::int32_t key) const noexcept { return m_bars.find_scrollbar(key); }
  // The mouse over the scrollbars, before the table sees it: true when a
  // scrollbar took it. A press while the animated scroll moves is swallowed;
  // a double click is two clicks; moves and the release go to a pressed
  // scrollbar wherever the pointer is.
  bool scrollbar_button_down(Vu_point point, unsigned flags) { return m_bars.scrollbar_button_down(point, flags); }
  bool scrollbar_double_click(Vu_point point, unsigned flags) { return m_bars.scrollbar_double_click(point, flags); }
  bool scrollbar_button_up(Vu_point point, unsigned flags) { return m_bars.scrollbar_button_up(point, flags); }
  bool scrollbar_mouse_move(Vu_point point, unsigned flags) { return m_bars.scrollbar_mouse_move(point, flags); }
  // Draws every shown scrollbar. `whole` tells whether a strip is painted
  // whole by this paint; what such a strip shows needs no redraw until the
  // scrollbar changes.
  void paint_scrollbars(Vu_canvas& canvas, const std::function<bool(const Vu_rect&)>& whole = {}) {
    m_bars.paint_scrollbars(canvas, whole);
  }
  // The scroll zone of a point near the ends of a scrollbar (within 20
  // pixels, both ends included): 5 and 6 at the top and bottom of the
  // vertical one (refused while more than half of the data height lies
  // empty before or after the rows), 7 and 8 at the ends of the horizontal
  // one; else 0. The scrollbar found is remembered for notify_scroll. The
  // zones of every drag: rows dragged out, a selecting drag, the tools of
  // the graphic columns (the frame is its table's scroll host).
  [[nodiscard]] int hit_test_scroll_zone(std::int32_t x, std::int32_t y) override {
    return m_bars.hit_test_scroll_zone(x, y);
  }
  // Scrolls the scrollbar remembered by the last zone test by the amount
  // (layout units, as scroll mode 0); the zone is not looked at.
  void notify_scroll(int zone, std::int32_t amount) override { m_bars.notify_scroll(zone, amount); }
  // An animated scroll along the scrollbar with the key; nothing when none has it.
  void scroll_by_wheel(std::int32_t key, std::int32_t delta) { m_bars.scroll_by_wheel(key, delta); }
  // A window message for the scroll animator (the wheel glides, mouse moves
  // bring the scrollbars in, keys and presses stop a glide): true when it
  // was eaten. Without scrollbars nothing is.
  bool filter_scroll_message(const Scroll_input_message& msg) { return m_bars.filter_scroll_message(msg); }
  // The animated scroll moves, or the scrollbars show.
  [[nodiscard]] bool scroll_animating() const { return m_bars.scroll_animator().mover_running(); }
  [[nodiscard]] bool scrollbars_highlighted() const { return m_bars.scroll_animator().is_scrolling(); }

  // The filter marks: when the host's "_ppComboFilter" text gives a value
  // other than 0, a 16 x 16 mark at a corner of each graphic column's
  // drawing, 2 mm in from its start along time and 2 mm (plus the
  // contract's top margin) in from its rows' side, at the zoom. The top-left
  // corners in client pixels, in the columns' order; none without the flag.
  static constexpr std::int32_t filter_mark_size = 16;
  static constexpr std::int32_t filter_mark_icon = 50011;
  [[nodiscard]] std::vector<Vu_point> filter_mark_corners();

  // Runs the job through the scroll animator for scroll_animation_ms; the
  // job the animator runs already is not started again. Null does nothing.
  static constexpr std::uint32_t scroll_animation_ms = 2000;
  void start_scroll_animation(std::shared_ptr<Holder_animation_job> job) {
    m_bars.start_scroll_animation(std::move(job), scroll_animation_ms);
  }
  [[nodiscard]] const Scroll_animator& scroll_animator() const noexcept { return m_bars.scroll_animator(); }

  // IScrollbar_holder
  [[nodiscard]] std::int32_t get_scroll_position(std::int32_t key) override { return m_bars.get_scroll_position(key); }
  [[nodiscard]] std::int32_t get_scroll_page(std::int32_t key) override { return m_bars.get_scroll_page(key); }
  std::int32_t scroll(std::int32_t key, int mode, std::int32_t value) override {
    return m_bars.scroll(key, mode, value);
  }
  void redraw_scrollbar(std::int32_t key, bool now) override { m_bars.redraw_scrollbar(key, now); }
  void get_scrollbar_rect(Vu_rect& out, std::int32_t key) override { m_bars.get_scrollbar_rect(out, key); }
  void scrollbar_changed(std::int32_t key) override { m_bars.scrollbar_changed(key); }
  void end_scroll(std::int32_t key) override { m_bars.end_scroll(key); }
  [[nodiscard]] Scrollbar* scrollbar_at_screen_point(Vu_point screen) override {
    return m_bars.scrollbar_at_screen_point(screen);
  }
  void set_scrollbar_shade(std::uint8_t value, bool redraw) override { m_bars.set_scrollbar_shade(value, redraw); }
  void redraw_all_scrollbars() override { m_bars.redraw_all_scrollbars(); }
  [[nodiscard]] std::int32_t ended_scroll_key() const noexcept { return m_bars.ended_scroll_key(); }

  // The geometry of the next paint and the cells it draws.
  [[nodiscard]] Sheet_paint_geometry paint_geometry() const;
  void build_paint_list(Sheet_paint_list& out);

  [[nodiscard]] Spreadsheet_table& table() noexcept { return m_table; }
  [[nodiscard]] const Spreadsheet_table& table() const noexcept { return m_table; }
  [[nodiscard]] std::int32_t scroll_x() const noexcept { return m_scroll_x; }
  // A press on the lower edge of a graphic column's ruler is being dragged.
  [[nodiscard]] bool dragging_ruler() const noexcept { return m_press.active && m_press.ruler; }
  // The header's height (HIMETRIC at 100 %).
  [[nodiscard]] std::int32_t header_height() const noexcept;
  // While a print lays out its pages the presenter fills the rows of a page's
  // data area (layout units), not those of the view; negative: the view's.
  void set_page_data_height(int height) noexcept { m_page_data_height = height; }

private:
  friend class Frame_popups;
  friend class Frame_cell_editor;
  friend class Frame_scrollbars;
  void act_on_update_code(std::uint32_t code, bool paints);
  // The host's configuration in a contract being opened (all of it) or
  // refreshed (what a derived contract does not carry over): the pattern
  // ("_ppCommandsExpression"), the layout kind, synchronous collection
  // (option byte 0) and no saved scroll position (option byte 1).
  void apply_expression_set(Presentation_contract& contract, bool opening) const;
  // The current target of the thread, when the host is enabled and no Basic runs.
  void become_current_target();
  // Walks the active set's index from its first entry to its last, under
  // its lock; answers the entries walked.
  long walk_index();
  void tell_knob(std::uint32_t code, Update_content_commands& knob_list);
  // Spreadsheet_holder
  void invalidate_view() override;
  void update_cells(const std::vector<Update_command>& commands) override;
  void invalidate_drawing(const Vu_rect* device) override;
  [[nodiscard]] int data_height() const override;
  [[nodiscard]] int header_band() const override { return header_height(); }
  [[nodiscard]] int view_width() const override;
  [[nodiscard]] std::string multi_select_expression() const override { return m_multi_select_expression; }
  [[nodiscard]] const Item_actions* item_actions() const override {
    return m_has_item_actions ? &m_item_actions : nullptr;
  }

  [[nodiscard]] Sheet_zoom sheet_zoom() const;
  // The layout of the next paint with this frame as its update target.
  void update_layout(Sheet_column_set& columns, Sheet_layout& layout);
  // Posts the pixel move of a scroll with the strips it uncovers; when the
  // cells after the move would not lie where a paint puts them, the whole
  // view is repainted instead.
  void post_scroll(const std::vector<std::int32_t>& before, bool rows, std::int32_t shift);
  [[nodiscard]] std::vector<std::int32_t> edges(bool rows);
  [[nodiscard]] long rows_in_view() const;
  bool move_current(long to);
  void changed();
  int attach(Contract_ptr contract, long top_row);
  void post_to_self(std::uint32_t code);
  // Posts the code to the thread's other open tables of this table's
  // presentation (its header in the same library): they show its columns again.
  void tell_other_tables(std::uint32_t code);
  // Rows and cells of the holder: an edit started by the click-to-edit pause.
  bool start_cell_editor(int column, int row, const std::string& text, int options,
                         const Editor_start_extra& extra) override {
    return start_text_editor(column, row, text, options, nullptr, Vu_point{extra.first, extra.second});
  }
  // A drawn item's row dragged from a graphic column, as a drag of its cells.
  bool drag_item_rows(kernel::qItem& item, Drag_start_info& drag) override;
  std::uint32_t hit_cell(Vu_point point, Sheet_cell_ref& cell, std::uint32_t& flags) override;
  void hit_layout(Sheet_column_set& columns, Sheet_layout& layout);
  [[nodiscard]] bool multiselection() const;
  void select_at(int column, int row, unsigned keys);
  // A navigation command of the presenter; `repaint_all`: the whole view is
  // painted again after it.
  void navigate(std::uint32_t command, std::uint32_t modifiers = 0, bool repaint_all = true);
  void ensure_column_visible(int column);
  void drag_to(Vu_point point);
  // A header press on the lower edge of a graphic column's ruler.
  [[nodiscard]] bool on_ruler_grip(std::uint32_t area, int column, Vu_point point) const;
  // The rulers of the graphic columns take the height down to the point.
  void drag_ruler(Vu_point point);
  // The window row a drop at the point goes before (the row count below the
  // rows); -1 where nothing may be dropped.
  [[nodiscard]] int drop_row_at(Vu_point point);
  // The window row copies dropped at the point are pasted on (the last row
  // below the rows); -1 where none may be.
  [[nodiscard]] int copy_row_at(Vu_point point);

  struct Press {
    std::uint32_t area = 0;
    Sheet_cell_ref cell;
    Vu_rect rect;  // the cell's, layout units
    Vu_point point;
    unsigned keys = 0;
    bool active = false;
    bool dragged = false;
    bool moving_column = false;
    bool ruler = false;  // the lower edge of a graphic column's header
  } m_press;
  Frame_cell_editor m_editor{*this};

  iHost* m_host;
  Spreadsheet_table m_table;
  Vu_rect m_view;
  int m_zoom = 100;
  std::int32_t m_scroll_x = 0;
  bool m_open = false;
  kernel::Presentation_library* m_library = nullptr;  // of the open presentation
  kernel::qStore* m_store = nullptr;
  bool m_server_change_pending = false;
  std::int32_t m_new_server_value = 0;
  std::int32_t m_applied_server_value = 0;
  kernel::qItem_ptr m_new_owner;
  std::string m_multi_select_expression;
  std::string m_row_action;
  std::string m_header_action;
  bool m_goto_on_double_click = false;
  Sheet_expression_set m_expressions;
  std::string m_preset_name;
  Item_actions m_item_actions;
  bool m_has_item_actions = false;
  int m_menu_column = -1;  // of the last context menu
  std::uint32_t m_menu_zone = 0;
  // Widths in pixels of the bands at the sides and of the columns between.
  struct Band_pixels {
    std::int32_t left = 0, scrolling = 0, right = 0;
  };
  [[nodiscard]] Band_pixels band_pixels() const;
  // Where the data cells of a column band show (sheet_band bits), in device pixels.
  [[nodiscard]] static Vu_rect shown_area_of(const Sheet_layout& layout, std::uint32_t bands);
  // Keeps the horizontal scroll within what the scrollbar can reach.
  void clamp_scroll_x();
  bool m_active = false;
  User_assistance_interface* m_host_assistance = nullptr;
  bool m_scrolling = false;  // a scroll posts its own commands
  // The id of the last chart whose column's strip holds the point, 0 when none does.
  [[nodiscard]] std::int32_t wheel_chart_key(Vu_point point);
  Frame_scrollbars m_bars{*this};
  int m_page_data_height = -1;
  int m_edit_state = -1;
  bool m_host_menu_lock = false;
  Frame_source_client& source_client();
  std::unique_ptr<Frame_source_client> m_source;
  kernel::Presentation_library* m_source_library = nullptr;
  kernel::qStore* m_source_store = nullptr;
  Frame_popups m_popups{*this};
};

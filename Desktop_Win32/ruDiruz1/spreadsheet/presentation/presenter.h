// The data-set presenter: fills the visible rows of a spreadsheet from the
// index of its data set, keeps one cell sensor per visible cell, copies the
// sensors' values into the data cells and posts update commands to its view;
// and carries out the user's keys, clicks, typed values, expansions, item
// creation and deletion, clipboard operations and print pagination. Every
// operation works on one update context and commits it once.
//
// The presenter's operations (`presenter.h`; bodies split by subject in `presenter_rows.cpp`,
// `presenter_changes.cpp`, `presenter_selection.cpp`, `presenter_commands.cpp`) each run inside an
// `Operation_scope` (`presenter_internal.h`): it opens the update context, sets `m_context` for the
// operation's duration and clears it however the operation ends, and finishes by committing once.
// Index notices that arrive during an operation are kept and replayed by the reconcile walk
// (`presenter_changes.cpp`), which brings the window rows, the current row and the selection in
// line with the index. Holds on the index (`Index_hold`) end before the commit, so Basic (the cell
// sensors, actions, user-input assignments) never runs under the index lock. Rows enter and leave
// the window at once; the window is a block ring of owned rows (`std::unique_ptr`). Sorting,
// print pagination, type-to-search, the clipboard and drops, and combo drop-downs are the
// presenter's owned `Presenter_sorting`, `Presenter_printing`, `Presenter_search`,
// `Presenter_clipboard` and `Presenter_combo`; they read the rows through `row` and
// `visible_rows`, so only the presenter's own sources (`presenter_internal.h`) see the ring. The
// Gantt tools reach the rows through `iRow_presenter` (`row_presenter.h`), the table and the
// kernels the sensors through `matrix_sensors.h`, so the block ring stays inside the presenter's
// and the matrix's sources.
//
// Selection marks live on the index entries and are written under the index's exclusive lock, and
// only over the marked entries the presenter keeps (`m_marked`), never by walking the index. The
// kernel selection set holds the selected items; the sheet keeps the selected entry and the origin
// of a range as registered cursors.
//
// Not built yet, so left out: the knob's part of the operations (column knobs), the system object's
// goto and popup (traced only), combo lists of associations (no list), and the presentation object
// argument of the Basic tools hook.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/kernel/tree_data/clipboard_tool.h"
#include "platform/kernel/transactions/selection_set.h"
#include "spreadsheet/presentation/data_set_spreadsheet.h"
#include "spreadsheet/presentation/knob_interface.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/presenter_interfaces.h"
#include "spreadsheet/presentation/presenter_clipboard.h"
#include "spreadsheet/presentation/presenter_combo.h"
#include "spreadsheet/presentation/presenter_printing.h"
#include "spreadsheet/presentation/presenter_search.h"
#include "spreadsheet/presentation/presenter_sorting.h"
#include "spreadsheet/presentation/presenter_update_context.h"
#include "spreadsheet/presentation/property_cell_sensors.h"
#include "spreadsheet/presentation/row_number_jobs.h"
#include "spreadsheet/presentation/row_presenter.h"
#include "spreadsheet/presentation/saved_path_lookup.h"
#include "spreadsheet/presentation/matrix_sensors.h"

// Commands queued per operation and merged: repeats dropped, a layout
// command takes the place of every other.
class Update_command_queue {
public:
  void post(const Update_command& command);
  [[nodiscard]] std::vector<Update_command> take();
  [[nodiscard]] bool empty() const noexcept { return m_commands.empty(); }

private:
  std::vector<Update_command> m_commands;
};

// Type-to-search flags.
namespace search_flag {
inline constexpr std::uint32_t after_current = 0x1;  // start after the current row
inline constexpr std::uint32_t empty_finds_nothing = 0x2;
inline constexpr std::uint32_t clear_when_not_found = 0x4;  // no match: no current row
}  // namespace search_flag

// The kernel's part of a presenter: the three operations the kernel calls itself.
class Spreadsheet_presenter {
public:
  virtual ~Spreadsheet_presenter() = default;
  virtual void setup_layout(const std::int32_t (&rect)[4], Presenter_layout& layout, unsigned long flags) {
    (void)rect;
    (void)layout;
    (void)flags;
  }
  virtual void on_delete_rows(int first, int count) {
    (void)first;
    (void)count;
  }
  virtual void support_team_action() {}
};

class Presenter_row_window;

class Data_set_spreadsheet_presenter_with_sensors : public Spreadsheet_presenter,
                                                    private kernel::iIndex_observer,
                                                    private iCell_sensor_owner,
                                                    public Combo_presenter,
                                                    public kernel::iSelection_container,
                                                    public iRow_presenter {
public:
  static constexpr int default_row_height = 450;

  // A presenter with a data sheet of its own over the view. The matrix's
  // containers come from `sensors`, which outlives the presenter.
  Data_set_spreadsheet_presenter_with_sensors(iSpreadsheet_view& view, iMatrix_container_kernel& sensors,
                                              kernel::iRow_evaluator& evaluator,
                                              kernel::iSelection_set* selection = nullptr);
  Data_set_spreadsheet_presenter_with_sensors(const Data_set_spreadsheet_presenter_with_sensors&) = delete;
  Data_set_spreadsheet_presenter_with_sensors& operator=(const Data_set_spreadsheet_presenter_with_sensors&) = delete;
  ~Data_set_spreadsheet_presenter_with_sensors() override;

  // --- life cycle ---
  // The presenter of the data sheet: the one it has, else a new one; either
  // way it takes the contract and gets a fresh window and sensors matrix.
  static Data_set_spreadsheet_presenter_with_sensors* create_plain_presenter(Data_set_spreadsheet& sheet,
                                                                             Contract_ptr contract,
                                                                             iMatrix_container_kernel& sensors,
                                                                             kernel::iRow_evaluator& evaluator);
  // Binds the presenter to a data sheet with a fresh window and matrix (the
  // sheet's links follow).
  void bind_view(Data_set_spreadsheet& sheet, iMatrix_container_kernel& sensors);
  // Both destroy and free the presenter.
  virtual void release();
  virtual void destroy();
  [[nodiscard]] Data_set_spreadsheet& sheet() const noexcept { return *m_sheet; }

  // Services of the program: the Basic of the calling thread and the table.
  void set_script(iPresenter_script* script) noexcept { m_script = script; }
  [[nodiscard]] iPresenter_script* script() const noexcept { return m_script; }
  void set_selection_set(kernel::iSelection_set* selection) noexcept { m_selection = selection; }
  void set_level_prompt(iLevel_prompt* prompt) noexcept { m_level_prompt = prompt; }

  // Takes the contract's columns preset, data set, saved scroll path, group
  // display options (the iteration depth kept when there are none) and data
  // collector.
  void set_contract(Presentation_resolver& resolver);
  // Replaces only the data collector; the columns preset becomes the
  // presentation's default one again and the table rebuilds its graphics columns.
  void set_data_collector(std::shared_ptr<kernel::Auto_data_collector> collector);
  // Collector code was put into the presentation's current content (a copy of
  // a pattern's): takes a collector made from the code as it is now. False
  // when nothing is shown or no collector could be made; the old one stays then.
  bool take_collector_from_current_code();
  void empty_hook_a() {}
  [[nodiscard]] const Group_display_options* iteration_instructions() const noexcept { return m_iteration; }
  [[nodiscard]] std::uint32_t iteration_depth() const noexcept { return m_iteration_depth; }
  [[nodiscard]] const std::shared_ptr<kernel::Auto_data_collector>& data_collector() const noexcept {
    return m_collector;
  }
  [[nodiscard]] const Contract_ptr& contract() const noexcept override { return m_contract; }
  // Row numbers of numbering columns are then counted on the worker and
  // applied when `main` is pumped; without them they are counted at once.
  void set_row_number_services(kernel::Data_set_worker& worker, kernel::Main_thread_queue& main);

  // --- refresh, rebuild and reload ---
  // Rebuilds the cell sensor class and the source expressions, then fills
  // the visible rows from `top_row` of the index; in the contract's mode
  // 0x101 from the entry of its saved path (the first entry when the path
  // leads nowhere any more), in mode 0x201 from the first row whose text
  // matches the contract's row text, in mode 0x401 from the start item's row.
  // Before the rows it takes the general settings into the contract's
  // layout parameters and painter flags and lays the view out anew from the
  // contract's view rectangle; after them a host that sizes itself to its
  // content gets the rows' extent as its content size.
  virtual void refresh(long top_row = 0);
  // The view's geometry from a rectangle (HIMETRIC), the eleven layout
  // parameters and the origin; the frozen and right-margin columns give the
  // column bands. Flag 0x1000 moves the columns by the spreadsheet's
  // horizontal position. Nothing is loaded: the stored layout is replaced.
  virtual void apply_view_layout(const std::array<std::int32_t, 4>& rect,
                                 const std::array<std::int32_t, 11>& parameters,
                                 const std::array<std::int32_t, 2>& origin, std::uint32_t flags);
  // The sensor class for the preset's columns and the source expressions of
  // every tree level; every sensors container is detached.
  void build_sensor_expressions();
  // Empties the presenter: what 0x2002: the top row's path is saved first;
  // any of 0xF: the selection and the rows go (0xD: the knob walk too).
  virtual void clear_contents(std::uint32_t what);
  // Every row goes; no current row, an empty selection.
  virtual void remove_all_rows();
  // Rebuilds the rows from a start entry: 0x800000 the first row's (0x200000
  // its outermost group's), 0x10000 the selected entry, else the index's first.
  virtual void rebuild_rows(std::uint32_t flags);
  // Reloads after a data change, keeping what the user did last: after a
  // refresh from the start entry, after a scroll the first row, after a
  // click the current row at its window row.
  virtual void reload_rows();
  virtual void on_column_preset_changed(int reason);
  // Scrolls the current row fully into view; false without rows or current row.
  virtual bool make_current_row_visible();
  // Saves the top row's path and removes every row.
  virtual void discard_rows();
  // Writes a cell's value into its sensor and redraws the cell.
  void set_cell_value(int column, int row, const variant& value);

  // --- scrolling ---
  // Mode 0: by amount HIMETRIC (positive towards the end); mode 1: to the
  // proportional position amount (0..10000). Answers the scroll slack; any
  // other mode answers mode - 1 and changes nothing.
  virtual int scroll_rows(int mode, int amount);
  virtual int scroll_columns(int amount, std::uint32_t flags);
  // Scrolls by whole windows; false when the window did not move.
  bool page_down();
  bool page_up();
  void scroll_to(long top_row);

  // --- view size, column widths and order, row heights ---
  virtual int set_view_size(int width, int height);
  virtual void set_column_width(int column, int width, bool quiet);
  virtual int reload_column_preset();
  virtual int set_cell_extent(int column, int row, int width, int height);
  int set_row_height_at(int row, int height) override;
  // The row that shows the entry takes the height; nothing when it is not shown.
  void set_row_height(const kernel::Index_cursor& entry, int height) override;
  int set_entry_row_height(const kernel::Index_cursor& entry, int height);
  virtual void swap_columns(int a, int b, int ignored = 0);
  virtual int move_column(Column_drag_state& drag, Column_drag_cell& from, Column_drag_cell& to,
                          Column_drag_tracker& tracker, int ignored = 0);
  void set_vertical_position(int header_band) override;
  [[nodiscard]] int header_height() const noexcept override { return layout().row_header_band; }
  [[nodiscard]] int data_window_extent() const noexcept override { return layout().data_height; }
  [[nodiscard]] Rw_lock* tree_lock() const noexcept override { return m_set ? &m_set->get_active_set().lock() : nullptr; }
  [[nodiscard]] const Group_display_options* group_display_options() const noexcept override { return m_iteration; }
  void empty_hook_b() {}

  // --- positions in the index ---
  [[nodiscard]] virtual std::int32_t get_first_row_position();
  [[nodiscard]] virtual std::int32_t get_last_row_position();
  [[nodiscard]] virtual std::int32_t get_index_count();
  virtual void store_index_count();
  [[nodiscard]] std::int32_t stored_index_count() const noexcept { return m_stored_index_count; }
  [[nodiscard]] virtual std::int32_t get_scroll_thumb_position();
  [[nodiscard]] virtual std::int32_t get_scroll_thumb_size();
  virtual void compute_scroll_metrics(Presenter_update_context& context);

  // --- current cell and selection ---
  virtual void click_row(int column, int row, bool add, std::uint32_t options);
  virtual void focus_cell(int column, int row, bool flag);
  virtual void select_cell_row(int column, int row, bool add);
  virtual void extend_multiselection(int column, int row);
  virtual void add_range_to_selection(int column, int row);
  virtual void select_range_to_row(int column, int row);
  virtual void select_row_unless_marked(int column, int row);
  virtual void set_current_cell(int ignored, int column, int row);
  [[nodiscard]] virtual bool is_in_multiple_selection(int row);
  [[nodiscard]] virtual bool is_cell_enabled(int column, int row);
  [[nodiscard]] virtual int get_cell_state(int column, int row);
  virtual void set_cell_state_override(int state);
  // Selects the row of the item: in the window, else in the index after it.
  virtual void select_item(kernel::qItem* item);
  bool select_window_row_of_item(kernel::qItem* item);
  // No row selected any more; the current row stays.
  void clear_selected_rows();
  // The items of the shown entries that `take` accepts become the selection,
  // their rows marked; the current row stays (a chart's select-all).
  void select_entries(const std::function<bool(kernel::Index_cursor&)>& take);
  // The program's selection was cleared elsewhere: the marks go too.
  void on_clear_selection() override { clear_selected_rows(); }
  // Clears the selection and the current row (keep: the commit posts updates).
  virtual void clear_selection(bool keep);
  void clear_selection() { clear_selection(true); }
  // The marked rows into the selection set.
  virtual void clear_selection_marks();
  virtual void clear_current_row(bool notify);
  // Copies the current row's values of the marked column range into the
  // other selected rows of its level.
  virtual void fill_selection_from_current_row();

  // --- keys and characters ---
  virtual void run_navigation_command(std::uint32_t word, const Command_record* record = nullptr);
  virtual void on_confirm_command(std::uint32_t, const Command_record* = nullptr) {}
  virtual void on_cancel_command(std::uint32_t, const Command_record* = nullptr) {}
  virtual void command_hook(int, int) {}
  virtual void on_expand_command(std::uint32_t word, const Command_record* record = nullptr);
  virtual void on_collapse_command(std::uint32_t word, const Command_record* record = nullptr);
  virtual void on_insert_key(std::uint32_t word, const Command_record* record = nullptr);
  virtual void on_delete_key(std::uint32_t word, const Command_record* record = nullptr);
  // "." deletes the current item (with the Delete key's guards), "r" makes a
  // new item after the current row, "s" a sub-item. Always false: the
  // character goes on to the window.
  virtual bool on_char(unsigned character, int = 0, int = 0);
  void empty_hook_c(int) {}
  void empty_hook_d(int) {}

  // --- tree expansion ---
  virtual bool expand_all();
  virtual bool collapse_all();
  virtual bool expand_selected();
  virtual bool collapse_selected();
  virtual int expand_to_level();
  virtual int expand_selected_to_level();

  // --- cell input ---
  // The typed value through the column's input statement; the cell then
  // shows its sensor's value. False when the statement refused the value
  // (last_error says why).
  virtual bool apply_cell_value(int column, int row, const variant& value);
  // An entry of the cell's combo list taken: the list's choice action runs
  // with the entry as the chosen item, else the cell takes the entry.
  void apply_combo_choice(int column, int row, Combo_popup_definition& definition, const variant& entry);
  // A check-box click stores the negation of the cell's value.
  virtual void apply_user_input(int column, int row);
  // False when the statement failed (nothing it changed is kept) or none ran.
  bool assign_cell_value(const kernel::Tree_data_item& item, int column, const variant& value);
  [[nodiscard]] const std::string& last_error() const noexcept { return m_last_error; }
  // Why the last paste_clipboard refused the items the clipboard held; empty
  // when it pasted them or the clipboard held none.
  [[nodiscard]] const std::string& paste_refusal() const noexcept;

  // --- item actions ---
  virtual void run_holder_item_action();
  virtual void execute_code_on_item(kernel::qItem* item, const std::string& statement);
  virtual void goto_selected_item();
  virtual int run_select_action(kernel::qItem* target, const std::string& expression);
  virtual void popup_selected_item();

  // --- sorting ---
  virtual bool sort_by_column(int column, std::uint8_t shift);

  // --- clipboard and drops ---
  virtual int copy_selection();
  virtual int paste_clipboard();
  virtual int get_row_paste_destination_at(std::uint32_t request, int row, int ignored,
                                           kernel::Paste_destination_info& info);
  virtual int get_selected_paste_destination(std::uint32_t request, kernel::Paste_destination_info& info);
  virtual int get_current_paste_destination(std::uint32_t request, kernel::Paste_destination_info& info);
  virtual int get_row_paste_destination(std::uint32_t request, const kernel::Index_cursor& entry,
                                        kernel::Paste_destination_info& info);
  virtual void put_selection_to_clipboard(kernel::Clipboard_dnd_contract& contract);
  // Hands the list of items a drop is to select.
  virtual std::vector<kernel::qItem*>* take_pending_items();
  virtual void count_change(int = 0);
  [[nodiscard]] virtual bool is_clipboard_disabled();
  // Rows may not be dragged when the presentation keeps copy and paste off.
  [[nodiscard]] virtual bool is_drag_disabled();
  // Whether dragged rows can be dropped to a new place: the rows come from a
  // source collection whose order they show (no column sorts them).
  [[nodiscard]] bool can_move_rows() const;
  // Whether another presenter lists the same source collection of the same
  // item (another view of these rows, as a pane of a split grid shows).
  [[nodiscard]] bool shares_source_with(const Data_set_spreadsheet_presenter_with_sensors& other) const;
  // Rows dragged to a new place: the items move, in their order, to stand
  // right before the item of window row `row` in the source collection (a
  // group row or past the rows: after the last item) as one edit, and are
  // selected afterwards, as pasted items are. Dropped on one of them,
  // nothing moves.
  // 1 when they moved, else 0.
  virtual int move_items_to_row(const std::vector<kernel::qItem*>& items, int row);
  // Copies of dragged items (a drag with Ctrl, or items from another
  // window) dropped at a point: pasted where the destination puts items of
  // that request (paste_request flags, the point in client pixels), as one
  // edit; the copies are selected and the first becomes current. 1 when
  // they were pasted, else 0; nothing is made when any step fails.
  virtual int paste_items_at(const std::vector<kernel::qItem*>& items, kernel::Clipboard_paste_destination& destination,
                             std::uint32_t request, std::int32_t x, std::int32_t y);
  // The same for items that arrive as clipboard formats (dropped from
  // another running instance).
  virtual int paste_formats_at(const kernel::Clipboard_dnd_contract& contract,
                               kernel::Clipboard_paste_destination& destination, std::uint32_t request, std::int32_t x,
                               std::int32_t y);
  // What a drag from window row `row` takes: the selected items of the table
  // when the row's item is one of them, else the row's item alone; none for
  // a group row.
  [[nodiscard]] std::vector<kernel::qItem*> items_dragged_from(int row);
  // The same for a drag of an item's row (none when the rows lack it).
  [[nodiscard]] std::vector<kernel::qItem*> items_dragged_with(kernel::qItem& item);
  [[nodiscard]] std::int32_t change_count() const noexcept { return m_change_count; }

  // --- combo drop-downs ---
  bool describe_combo_list(Combo_popup_definition& definition, const Combo_cell& cell) override;
  bool list_entries_again(Combo_popup_definition& definition) override;
  bool run_choice_action(Combo_popup_definition& definition) override;
  bool choose_row_item(Combo_popup_definition& definition, const Combo_cell& cell) override;

  // --- printing ---
  virtual int layout_print_page(Print_page_record& page);
  virtual int get_print_page_state(Print_page_record& page);
  virtual int drop_partial_last_row(Print_page_record& page);
  virtual int advance_print_page(Print_page_record& page);
  [[nodiscard]] virtual std::int32_t get_visible_rows_extent();
  // The pages of rows a print from the first row lays out (drop_partial_last_row,
  // then advance_print_page until the last page, a row taller than a page on a
  // page of its own), found from the rows' heights alone: no row is put in the
  // window. `total_rows`: the data set's rows; at most `limit` pages.
  [[nodiscard]] std::vector<Print_row_page> list_print_pages(long total_rows, std::size_t limit);

  // --- index changes ---
  // Applies the changes of the data behind the rows: the visible rows, the
  // current row and the selection follow the index (a forced-refresh
  // presentation posts a refresh of its holder instead).
  virtual void on_index_changed();
  // Re-runs the change walk over the visible rows.
  int rewalk_visible_rows(int ignored, bool reselect);
  // An update pass over the visible rows: with 0x800000 they are filled
  // again from the first row's entry (0x200000: from its outermost group),
  // after an expansion or collapse; else they follow the index as it is now.
  // Either way they are repainted.
  virtual void update_visible_rows(std::uint32_t flags);
  // The update pass of a view that is deactivated.
  virtual void update_on_deactivate() { update_visible_rows(0); }

  // --- type-to-search ---
  // Type-to-search: the first row from the current one (search_text), after
  // it (search_next) or before it backwards (search_previous) whose column
  // text begins with the text, case ignored; the visible rows first, then
  // the index, once round from the other end. The row found becomes current
  // and selected, the window moving to show it.
  virtual bool search_text(const std::string& text, int column, std::uint32_t flags = 0);
  virtual bool search_next(const std::string& text, int column, std::uint32_t flags = 0);
  virtual bool search_previous(const std::string& text, int column, std::uint32_t flags = 0);
  // search_next with an empty text finding nothing: the row found, -1 none.
  long search(const std::string& prefix, int column);
  // Row of the last search's match, -1 none.
  [[nodiscard]] long last_found_row() const noexcept { return m_sheet->last_found_row; }

  // --- start-entry lookups and saved paths ---
  // From the cursor on, the first entry of the item, or whose column text
  // begins with the text (case ignored), or of the saved path. Group
  // entries are passed over when the index takes them as invalid positions
  // (its flag groups_invalid). The cursor moves only on a match.
  bool find_entry_of_item(const kernel::qItem& item, kernel::Index_cursor& cursor);
  bool find_entry_matching_text(const std::string& text, int column, kernel::Index_cursor& cursor);
  bool find_entry_by_saved_path(const Saved_tree_path& path, kernel::Index_cursor& cursor);
  // The path of the first visible row, into the contract's path component
  // (mode 0x101 only); the path is removed when the rows start at the top.
  void save_top_row_path(Presentation_resolver& resolver);
  virtual void save_top_row_path();
  virtual void remember_top_row_path() { save_top_row_path(); }
  // The saved path of the first visible row.
  [[nodiscard]] Saved_tree_path top_row_path();

  // --- the program-wide selection ---
  // A plain move makes the row's item the only selected one; an additive
  // move (when the selection flags allow it) toggles it, unless `keep_mark`
  // keeps a marked row as it is. Group and summary rows select nothing.
  void set_current_row(long row, bool additive = false, bool keep_mark = false);
  // The current row's position in the index, -1 none.
  [[nodiscard]] long current_row() const;
  // Makes the first selected item of the selection set current, the window
  // moving to show it, and marks the rows of every selected item.
  bool sync_from_selection();
  void set_selection_flags(std::uint32_t flags) noexcept { m_sheet->selection_flags = flags; }
  [[nodiscard]] std::uint32_t selection_flags() const noexcept { return m_sheet->selection_flags; }
  // The selected mark of the row's tree item in the index.
  [[nodiscard]] bool is_row_selected(long row) const;
  // The container the table reports for selection changes, null none.
  void set_selection_container(kernel::iSelection_container* container) noexcept { m_container = container; }
  // Told of every selection-change command queued for the container.
  void set_selection_listener(std::function<void()> listener) { m_selection_listener = std::move(listener); }
  // Selection-change commands (0x4001) queued for the container.
  [[nodiscard]] int selection_change_posts() const noexcept { return m_selection_posts; }

  // --- what the window reads ---
  [[nodiscard]] int visible_rows() const noexcept override;
  // The first visible row's position in the index.
  [[nodiscard]] long top_row() const;
  [[nodiscard]] const Row_window_entry& row(int n) const override;
  // The widest text of the data sheet's tracked column: true when the
  // visible row has not set the widest yet, so its width is still wanted.
  [[nodiscard]] bool wants_tree_text_width(int row) const;
  // A visible row's width (pixels): when it exceeds the data sheet's widest,
  // it becomes the widest and the row is marked.
  void offer_tree_text_width(int row, int width);
  [[nodiscard]] const Sensors_matrix& sensors() const noexcept { return *m_matrix; }
  // The source expressions of a tree level, one per column (empty beyond the levels).
  [[nodiscard]] const Cell_source_expressions& expressions_of_level(int level) const noexcept;
  [[nodiscard]] int column_count() const noexcept { return m_preset ? static_cast<int>(m_preset->columns.size()) : 0; }
  [[nodiscard]] kernel::Column_preset_definition* column_preset() const noexcept { return m_preset; }
  // The layout as the last commit left it.
  [[nodiscard]] const Presenter_layout& layout() const noexcept { return m_sheet->layout; }
  [[nodiscard]] const Row_number_jobs& row_number_jobs() const noexcept { return *m_jobs; }
  // Rows of the whole data set as the last row-number count found them.
  [[nodiscard]] long counted_rows() const noexcept { return m_counted_rows; }
  [[nodiscard]] std::int32_t activity_level() const noexcept { return m_activity_level; }
  // Checks the window against the index: rows on their entries in index
  // order with nothing left out between them, heights summed, the rows
  // covering the data area, sensors and data cells; false with what is wrong.
  bool check(std::string* why = nullptr) const;

  // The knob of the spreadsheet (the contract's), null when none.
  [[nodiscard]] Spreadsheet_manipulator_knob* knob() const noexcept override;
  // The visible rows of these items (sorted ids), and collapsed group rows
  // holding one, are laid out again by the knob; the rows below move by what
  // a row grew. Asked while an operation runs, they are laid out when it ends.
  void relayout_rows(std::span<const kernel::Item_id> items);
  // A new item made by the expression (self = the presentation's root item)
  // right after the item of a window row, in its group; its row follows that
  // row's subtree and becomes current. Null when nothing was made.
  kernel::qItem* insert_item_after_row(int window_row, const std::string& expression) override;
  // The same with self = `self` (null: the root item, else the table's owner);
  // `under`: a sub-item of the row's item (self = that item when it has one),
  // in its group, its row right after the row.
  kernel::qItem* insert_item_at_row(int window_row, const std::string& expression, kernel::qItem* self,
                                    bool under) override;
  // The same at any entry of the index, shown or not; a collapsed parent
  // opens first.
  kernel::qItem* insert_item_at_entry(const kernel::Index_cursor& anchor, const std::string& expression,
                                      kernel::qItem* self, bool under) override;
  // The data set's entry of the item's row; false when it has none.
  bool find_item_entry(const kernel::qItem& item, kernel::Index_cursor& out) const override;
  // The first item of a set that shows no rows: a sub-item of the first
  // entry of the first level when that level's rows are of kind 3 or 6, else
  // made in the empty index with self = the root item.
  kernel::qItem* insert_first_item(const std::string& expression) override;
  // What the data set's first level is made of; false when it tells nothing.
  bool first_subcollection_info(kernel::Subcollection_info& out) const override;
  // The row of the entry gets this height back once the item leaves the
  // store again (its insertion undone); the rows follow the store.
  void give_back_height_when_gone(kernel::qItem& item, const kernel::Index_cursor& entry, int height) override;
  // The presentation's general settings, null when it has none.
  [[nodiscard]] kernel::General_spreadsheet_presentation_settings* general_settings() const noexcept override {
    return m_settings;
  }
  // An operation of the presenter runs (its update context is open).
  [[nodiscard]] bool busy() const noexcept { return m_context != nullptr; }

  // --- the data container ---
  // The data set's notices reach the presenter through the container that
  // holds its rows (the table), which hands them on to data_changed and
  // rows_purged; null: the presenter hears the data set itself.
  void set_data_container(kernel::iIndex_observer* container);
  // The rows of the data set changed (structure: rows came, went or were
  // regrouped); otherwise only the groups' accumulated values.
  void data_changed(kernel::iData_set& set, bool structure);
  // The rows marked removed left the index.
  void rows_purged(kernel::iData_set& set);

private:
  class Host;
  friend class Host;
  using Row_window = Presenter_row_window;
  class Operation_scope;
  friend class Operation_scope;
  class Index_hold;
  friend class Index_hold;
  friend class Data_set_spreadsheet;
  friend class Presenter_sorting;
  friend class Presenter_printing;
  friend class Presenter_search;
  friend class Presenter_clipboard;
  friend class Presenter_combo;

  Data_set_spreadsheet_presenter_with_sensors();
  void reset_window(iMatrix_container_kernel& sensors);
  // The host of the operations' update contexts.
  [[nodiscard]] iUpdate_context_host& update_host() noexcept;
  // What the data set tells of its changes: the data container, else the presenter.
  [[nodiscard]] kernel::iIndex_observer* index_observer() noexcept;

  // --- the index ---
  [[nodiscard]] kernel::Index_set* index() const noexcept { return m_set ? &m_set->get_active_set() : nullptr; }
  [[nodiscard]] kernel::Index_cursor& selected() const;
  // Steps over rows marked removed: the next (previous) shown entry.
  static bool next_shown(const kernel::Index_cursor& from, kernel::Index_cursor& to);
  static bool prev_shown(const kernel::Index_cursor& from, kernel::Index_cursor& to);
  bool first_shown(kernel::Index_cursor& to) const;
  bool last_shown(kernel::Index_cursor& to) const;
  // The previous entry that shows a row before `entry` in the tree's view (a
  // collapsed group's hidden rows are never in the index).
  bool previous_visible(const kernel::Index_cursor& entry, kernel::Index_cursor& to) const;

  // --- rows of the window (the context's row operations) ---
  void on_index_changed(kernel::iData_set& set, bool structure) override;
  void on_rows_purged(kernel::iData_set& set) override;
  void on_cell_sensor_changed(int column, int row) override;
  [[nodiscard]] int row_height(const kernel::Tree_data_item& item) const;
  void store_row_height(Row_window_entry& entry);
  int measure(Presenter_update_context& c, const kernel::Tree_data_item& item);
  // Puts an entry into the window at row `at` (its sensors bound, its data
  // cells to be written at commit); answers its height.
  int place_row(Presenter_update_context& c, int at, const kernel::Index_cursor& entry);
  // Detached: the row left at the bottom (the knob is told so).
  // The knob hears how the row left: at the window's start, at its end
  // (detached), or at its index inside it.
  enum class Row_leaves { at_start, at_end, inside };
  // `move_rest`: the rows below a row gone at the start move up at once (off
  // where the caller moves them once for several rows).
  void take_row_out(int at, Row_leaves how = Row_leaves::at_start, bool move_rest = true);
  // The knob moves the graphics of the window's rows from `first` on by dy.
  void move_rows_graphics(int first, std::int32_t dy);
  int append_row(Presenter_update_context& c, const kernel::Index_cursor& entry);
  int prepend_row(Presenter_update_context& c, const kernel::Index_cursor& entry);
  int insert_row_at(Presenter_update_context& c, int at, const kernel::Index_cursor& entry);
  void remove_first_row(Presenter_update_context& c, bool adjust, bool move_rest = true);
  // Takes first rows out while `more` answers true; the rows left move up
  // once, by the height taken. Answers how many went.
  int remove_first_rows(Presenter_update_context& c, bool adjust, const std::function<bool()>& more);
  void remove_last_row(Presenter_update_context& c);
  // Takes row n out inside the window.
  void drop_row(Presenter_update_context& c, int row, bool move_current);
  void remove_top_height(Presenter_update_context& c, int height, bool close_gap);
  void remove_bottom_height(Presenter_update_context& c, int height, bool close_gap);
  // The operation makes the row (the entry) current.
  // With `select` the commit makes it the only selected row too.
  void make_current(Presenter_update_context& c, int row, bool select = true);
  void make_current(Presenter_update_context& c, const kernel::Index_cursor& entry, bool select = true);
  // No current row after the operation (the selected entry is cleared).
  void clear_current(Presenter_update_context& c, bool notify);
  [[nodiscard]] bool has_room_below(const Presenter_update_context& c) const;
  [[nodiscard]] bool has_gap_above(const Presenter_update_context& c) const;
  [[nodiscard]] bool first_row_scrolled_out(const Presenter_update_context& c) const;
  [[nodiscard]] bool last_row_scrolled_out(const Presenter_update_context& c) const;
  [[nodiscard]] int row_top(Presenter_update_context& c, int n) const;
  [[nodiscard]] static int data_area_length(const Presenter_update_context& c);
  bool get_first_row_entry(kernel::Index_cursor& out) const;
  bool get_last_row_entry(kernel::Index_cursor& out) const;
  void fill_rows_below(Presenter_update_context& c);
  int fill_rows_above(Presenter_update_context& c);
  void fill_rows_from(Presenter_update_context& c, const kernel::Index_cursor& entry);
  void trim_rows_to(Presenter_update_context& c, int n);
  int drop_rows_above(Presenter_update_context& c, int keep);
  int drop_rows_below(Presenter_update_context& c, int keep);
  // The column's width in the preset is kept with the presentation (its
  // saved view state).
  void keep_column_width(int column);
  // A column's and a row's change of size recorded in the context: the resize
  // record, the bands and the rows that now fit.
  void change_column_width(Presenter_update_context& context, int column, int old, int width);
  void change_row_height(Presenter_update_context& context, int row, int old, int height);
  void store_row_height(int row, int height);
  void reset_rows(Presenter_update_context& c);
  // The knob lets go of what it keeps for every shown entry and the rows folded
  // under it (the caller holds the index).
  void refresh_all_row_subtrees(Presenter_update_context& c);
  void scroll_to_current_entry(Presenter_update_context& c);
  void show_entry_outside_window(Presenter_update_context& c, const kernel::Index_cursor& entry);
  void rebuild_from_entry(Presenter_update_context& c, const kernel::Index_cursor& entry);
  [[nodiscard]] int window_row_of_entry(const kernel::Index_cursor& entry) const;
  [[nodiscard]] int find_window_row(const kernel::Index_cursor& entry) const { return window_row_of_entry(entry); }
  [[nodiscard]] int find_window_row(const kernel::qItem* item) const;
  [[nodiscard]] int scroll_slack(const Presenter_update_context& c) const;
  [[nodiscard]] int single_row_slack(const Presenter_update_context& c, int height) const;
  bool bring_current_row_into_view(Presenter_update_context& c);
  void make_row_fully_visible(Presenter_update_context& c);

  // --- filling, scrolling ---
  void refill(long top_row, bool find_start);
  // The general settings into the contract's layout parameters and painter flags.
  void take_layout_parameters();
  // The column bands from the frozen leading and the right-margin columns.
  void fit_columns(Presenter_update_context& context);
  struct Start_entry {
    int code;      // 3 a found entry, 2 the first entry
    long top;      // the row the window starts at
    long current;  // the current row
  };
  Start_entry find_start_entry(std::uint32_t mode, const kernel::Index_cursor& first);
  void scroll_down_by(Presenter_update_context& c, int amount);
  void scroll_up_by(Presenter_update_context& c, int amount);
  void scroll_to_position_forward(Presenter_update_context& c, int position);
  void scroll_to_position_backward(Presenter_update_context& c, int position);
  bool restart_rows_at_position(Presenter_update_context& c, int position, bool forward);
  [[nodiscard]] int proportional_position(const kernel::Index_cursor& entry) const;
  void raise_activity(std::int32_t level) noexcept {
    if (m_activity_level < level) m_activity_level = level;
  }

  // --- commits ---
  void finish(Presenter_update_context& context);
  void detach_rows();
  void detach();
  void project_row(int row);
  void project_cell(int row, int column, std::int32_t first_row_position);
  void start_row_numbers(Presenter_update_context& context, int start_result, long known);
  void start_first_row_verification();
  [[nodiscard]] bool shows_numbering_column() const;
  // Binds the sensors of window row `row` (its matrix record) to the row's
  // item, or fills a group row's cells; the row's texts follow.
  void bind_row_sensors(int row, Row_window_entry& entry);
  [[nodiscard]] std::string group_cell(const kernel::Tree_data_item& item, int column) const;
  [[nodiscard]] std::string cell_text(const kernel::Tree_data_item& item, int column);
  void refresh_group_rows(Presenter_update_context& context);

  // --- selection ---
  kernel::Index_cursor sync_selection(const kernel::Index_cursor& entry, bool add, std::uint32_t extra, bool keep_mark);
  void unmark_selection(bool clear_origin);
  void context_clear_selection(bool clear_origin);
  void set_mark(const kernel::Index_cursor& entry, bool on);
  void post_selection_change(Presenter_update_context& c, const kernel::Index_cursor& entry);
  void count_selection_post();
  void select_range(const kernel::Index_cursor& clicked, Presenter_update_context& c, std::uint32_t options, int column,
                    int row);
  void select_range_at_row(int column, int row, Presenter_update_context& c, std::uint32_t options);
  bool notify_row_selection(const kernel::Index_cursor& entry, bool add);
  void select_all_marked(Presenter_update_context& c);
  [[nodiscard]] bool selection_is_active() const;
  [[nodiscard]] static bool row_item_of(const kernel::Tree_data_item& item, kernel::qItem*& out);
  void mark_visible_rows(int current_row);

  // --- navigation ---
  bool move_row_up(Presenter_update_context& c, std::uint32_t modifiers);
  bool step_current_row_down(Presenter_update_context& c, std::uint32_t flags);
  bool move_page_up(Presenter_update_context& c, std::uint32_t modifiers);
  bool move_page_down(Presenter_update_context& c, std::uint32_t modifiers);
  bool move_to_first_row(Presenter_update_context& c, std::uint32_t modifiers);
  bool move_to_last_row(Presenter_update_context& c, std::uint32_t modifiers);
  bool move_to_parent_row(Presenter_update_context& c, std::uint32_t modifiers);
  bool select_all_rows(Presenter_update_context& c, std::uint32_t modifiers);
  bool move_to_next_column(Presenter_update_context& c, int steps);
  bool move_to_previous_column(Presenter_update_context& c, int steps);
  bool move_to_first_column(Presenter_update_context& c);
  bool move_to_last_column(Presenter_update_context& c);
  void bring_selected_into_window(Presenter_update_context& c);
  [[nodiscard]] bool extending(std::uint32_t modifiers) const;
  void move_current_by(Presenter_update_context& c, int delta, bool extend);
  void scroll_column_into_view(Presenter_update_context& c, bool rightward);

  // --- expansion and items ---
  bool expand_row_at(Presenter_update_context& c, int row);
  bool collapse_row_at(Presenter_update_context& c, int row);
  void set_row_expanded(const kernel::Tree_data_item& entry, bool expand);
  [[nodiscard]] int count_subtree_rows(const kernel::Index_cursor& entry) const;
  bool create_item_at_current(Presenter_update_context& c);
  bool create_item_after_current(Presenter_update_context& c);
  bool create_sub_item_at_current(Presenter_update_context& c, const std::string& expression);
  bool create_new_item(Presenter_update_context& c, kernel::Index_cursor& anchor, kernel::Index_cursor& created);
  int place_new_row(Presenter_update_context& c, const kernel::Index_cursor& anchor,
                    const kernel::Index_cursor& created, std::uint32_t flags);
  bool delete_current_item();
  bool insert_guards_pass() const;
  int delete_current_item_command();
  int create_item_command();
  int create_sub_item_command();
  bool move_entry_after(const kernel::Index_cursor& entry, const kernel::Index_cursor& after, std::uint32_t flags);
  void reconcile(Presenter_update_context& c, bool reselect);
  void reselect_after_change(bool pasted);
  void record_refresh_anchor();
  [[nodiscard]] bool source_is_collector() const;
  [[nodiscard]] const Item_actions* item_actions() const;
  [[nodiscard]] kernel::qItem* owner_item() const;

  // --- saved paths ---
  [[nodiscard]] kernel::qStore* store_of_rows() const;

  Data_set_spreadsheet* m_sheet = nullptr;
  std::unique_ptr<Data_set_spreadsheet> m_own_sheet;  // made by the convenience constructor
  iMatrix_container_kernel* m_sensor_kernel = nullptr;
  kernel::iRow_evaluator* m_evaluator = nullptr;
  kernel::iSelection_set* m_selection = nullptr;
  kernel::iSelection_container* m_container = nullptr;
  iPresenter_script* m_script = nullptr;
  iLevel_prompt* m_level_prompt = nullptr;
  kernel::Presentation_library* m_library = nullptr;  // of the contract, for its resolvers
  kernel::qStore* m_store = nullptr;
  int m_selection_posts = 0;
  std::function<void()> m_selection_listener;
  const Group_display_options* m_iteration = nullptr;
  std::uint32_t m_iteration_depth = 0;
  std::uint8_t m_iteration_flags = 1;
  std::shared_ptr<kernel::Auto_data_collector> m_collector;
  Contract_ptr m_contract;
  kernel::Column_preset_definition* m_preset = nullptr;
  kernel::General_spreadsheet_presentation_settings* m_settings = nullptr;
  std::shared_ptr<kernel::iData_set> m_set;
  struct Height_return {
    kernel::qItem_ptr item;    // the inserted item
    kernel::qItem_ptr anchor;  // the item of the row, null for a group row
    kernel::Index_cursor entry{true};
    int height = 0;
  };
  std::vector<std::unique_ptr<Height_return>> m_height_returns;
  void give_back_heights();
  std::unique_ptr<Row_window> m_rows;  // the visible rows
  std::int32_t m_activity_level = 0;
  std::int32_t m_stored_index_count = 0;
  std::int32_t m_change_count = 0, m_applied_change_count = 0;
  std::vector<kernel::qItem*> m_pending_items;
  long m_counted_rows = -1;
  int m_data_rows = 0;                            // rows written into the data cells
  bool m_auto_code_flag = false;                  // row numbers of a restored path are counted without it
  Presenter_update_context* m_context = nullptr;  // the operation's, while it runs
  kernel::Index_cursor m_new_current{true};       // the entry the operation makes current
  kernel::Index_cursor m_lost_replacement{true};  // made current when the current row's entry went
  struct Remembered_entry {
    const kernel::qItem* item = nullptr;
    std::vector<std::string> path;
  } m_remembered_current;                             // the selected entry, found again in new rows
  std::unordered_set<const kernel::qItem*> m_marked;  // items whose entries carry the selected mark
  bool m_index_changed = false;                       // while an operation runs: the index changed
  std::vector<kernel::Item_id> m_relayout_due;        // sorted: items whose rows the operation's end lays out
  bool m_holds_removed_rows = false;                  // the data set keeps removed rows for us
  std::vector<std::pair<int, int>> m_changed_cells;   // (row, column) the operation changed
  Update_command_queue m_queue;
  std::unique_ptr<Host> m_host;
  std::unique_ptr<Row_number_jobs> m_jobs;
  std::unique_ptr<Sensors_matrix> m_matrix;
  std::vector<Cell_source_expressions> m_expressions;  // by tree level
  std::string m_last_error;
  std::vector<Rw_lock_guard*> m_holds;  // the operation's shared holds on the index
  std::unique_ptr<Presenter_sorting> m_sorting;
  std::unique_ptr<Presenter_printing> m_printing;
  std::unique_ptr<Presenter_search> m_search;
  std::unique_ptr<Presenter_clipboard> m_clipboard;
  std::unique_ptr<Presenter_combo> m_combo;
  kernel::iIndex_observer* m_data_container = nullptr;
};

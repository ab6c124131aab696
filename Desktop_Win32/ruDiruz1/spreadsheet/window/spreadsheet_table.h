// The table of a data-set spreadsheet on screen: it attaches a presentation,
// owns the data sheet (the presenter's view of cell values), the presenter
// and its cell sensors, and gives its holder the rows to paint.
//
// `Spreadsheet_table`.
//
// The table and frame (`spreadsheet/window` over `spreadsheet/sheet`, portable):
// `Spreadsheet_table` owns the contract, the presenter and the data sheet of cell values;
// `Spreadsheet_frame` holds the view rectangle, zoom and scrollbar state and is the update target
// of its table: batches queued on the thread's update queue reach it through the thread's queue
// window (message 874). Each refresh code derives a new contract dropping only its own parts
// (`frame_refresh_kind`: the columns after a column setup, the collection on a reload, the host's
// settings from the pattern on a reset), and the presentation's knob sees every batch's code with
// the commands meant for it; the host's own assistance interface (`set_host_assistance`) hears each
// code (`host_notify`). Expand and collapse codes refill the rows from the first row
// (`update_visible_rows`). Opening and refreshing take the host's pattern, layout kind and option
// bytes from its `Sheet_expression_set`; a refresh that collects anew empties the old data set.
// Frames keep the thread's assistance targets (`thread_assistance_targets`: the current one, set on
// opening and activation of an enabled host while no Basic runs, and the active list).
// `Sheet_layout` converts between HIMETRIC and device pixels in the four orientations and
// hit-tests; it reads the rows through `iSheet_rows`, over the presenter's block ring; its row
// spans sum each row's height alone (`row_extent`), which the presenter's rows answer without the
// marks `row_at` works out.
//
// The presentation's view options (stored text `option hide_header`, `lock_context_menu`,
// `bold_summary_lines`, `no_group_summary_tasks`) are read through the resolver when a table is
// attached (`Table_view_settings`): a hidden header gives the frame a header of height 0 (layout,
// hit test and paint alike), a locked context menu keeps the row's item commands ("Jump to Task")
// out of the row menu, bold summary lines write rows with children bold, and the Gantt knob builds
// no summary bars on group rows. Opening and refreshing evaluate the host's preset expression
// (`_ppPresetExpression`, self the owner item) into the contract's preset name; the first opening
// measures the screen's density from the host window's device (`setup_screen_density`). After a
// graphic column is drawn over its cells the painter draws the column lines at both of the cells'
// edges again (`draw_cell_side_lines`). The control hands WM_MEASUREITEM, WM_DRAWITEM and
// WM_EXITMENULOOP of its owner-drawn context menus to the menu manager, and WM_KEYUP, WM_SYSKEYDOWN
// and WM_TIMER to the frame.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/basic_cell_sensors.h"
#include "spreadsheet/presentation/data_set_spreadsheet.h"
#include "spreadsheet/presentation/presenter_interfaces.h"
#include "spreadsheet/presentation/property_cell_sensors.h"
#include "spreadsheet/presentation/presenter_script.h"
#include "spreadsheet/presentation/presenter_sheet_rows.h"
#include "spreadsheet/presentation/presentation_script.h"
#include "platform/kernel/transactions/store_server.h"
#include "spreadsheet/paint/paint_codes.h"
#include "spreadsheet/window/delayed_editor_start.h"
#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/paint/sheet_text_export.h"
#include "spreadsheet/window/sheet_script_tools.h"
#include "spreadsheet/window/table_graphics.h"

struct Sheet_cell_ref;
class Data_set_spreadsheet_presenter_with_sensors;

// The areas of a hit test that lie on a cell (its buttons and boxes included).
[[nodiscard]] bool is_sheet_cell_area(std::uint32_t area) noexcept;

// What the table asks of the window that hosts it (the frame's holder side).
class Spreadsheet_holder {
public:
  virtual ~Spreadsheet_holder() = default;
  // The presenter changed rows or cells: repaint later, never at once.
  virtual void invalidate_view() = 0;
  // The presenter's update commands of one operation (cells, the current
  // row, the whole view): the holder repaints what they name, later. By
  // default the whole view.
  virtual void update_cells(const std::vector<Update_command>& commands) { invalidate_view(); }
  // A graphic column's drawing changed within this device rectangle (null:
  // all of it): the holder repaints it later. By default the whole view.
  virtual void invalidate_drawing(const Vu_rect* device) { invalidate_view(); }
  // Height of the data area in HIMETRIC, for the presenter's row window.
  [[nodiscard]] virtual int data_height() const = 0;
  // Height of the header over the data area in HIMETRIC: the presenter's
  // header band, the rows beginning below it.
  [[nodiscard]] virtual int header_band() const { return 0; }
  // Width of the view in HIMETRIC at 100 %, handed to the script tools.
  [[nodiscard]] virtual int view_width() const { return 0; }
  // The Basic text whose nonzero value allows selecting several rows; empty: none.
  [[nodiscard]] virtual std::string multi_select_expression() const { return {}; }
  // The item of the host's sensors container: the context of the table's
  // creation expressions; null: none.
  [[nodiscard]] virtual kernel::qItem* owner_item() const { return nullptr; }
  // The host's item actions and creation and deletion expressions; null: none.
  [[nodiscard]] virtual const Item_actions* item_actions() const { return nullptr; }
  // The window that receives the table's update commands; null: none.
  [[nodiscard]] virtual User_assistance_interface* update_target() { return nullptr; }
  // Runs the in-place editor on a visible cell; false when none started.
  virtual bool start_cell_editor(int column, int row, const std::string& text, int options,
                                 const Editor_start_extra& extra) {
    return false;
  }
  // Drags the rows a drag from the row of `item` takes (the selection when
  // the item is selected) with `drag`'s start; true when they were dropped.
  virtual bool drag_item_rows(kernel::qItem& item, Drag_start_info& drag) { return false; }
  // The hit test of a client point over the cells (graphics containers
  // included): its area code, the cell and the hit flags; 0 without one.
  virtual std::uint32_t hit_cell(Vu_point point, Sheet_cell_ref& cell, std::uint32_t& flags) { return 0; }
};

// The number a script value stands for where a flag is read: integers and
// booleans as they are, texts by their decimal reading, numbers, currency
// and spans truncated, an object 1 when there is one. Nothing a script hands
// back is ever taken for an address.
[[nodiscard]] std::int64_t script_flag_value(const basic_value& value) noexcept;

// The presenter's cell values by visible row and column (both from 0).
class Table_data_sheet final : public iSpreadsheet_view {
public:
  explicit Table_data_sheet(Spreadsheet_holder& holder) : m_holder(&holder) {}
  void apply_update_commands(const std::vector<Update_command>& commands) override;
  void set_data_cell_value(int column, int row, const std::string& value) override;
  void remove_data_rows_at(int row, int count) override;
  // the header band and the data area under it
  [[nodiscard]] int view_height() const override {
    return m_holder->data_height() + std::max(0, m_holder->header_band());
  }

  [[nodiscard]] const std::string& value(int column, int row) const;
  [[nodiscard]] int stored_rows() const noexcept { return static_cast<int>(m_cells.size()); }
  [[nodiscard]] std::uint64_t updates() const noexcept { return m_updates; }

private:
  Spreadsheet_holder* m_holder;
  std::vector<std::vector<std::string>> m_cells;  // [row][column]
  std::uint64_t m_updates = 0;
};

// What a paint reads of the attached presentation's view settings, taken
// when it is attached.
struct Table_view_settings {
  Painter_display painter_flags = Painter_display::all;
  Default_cell_style default_style;
  bool summary_lines_bold = false;
  bool header_hidden = false;                  // the header band takes no room
  bool context_menu_locked = false;            // the row menu offers no item commands
  std::uint8_t summaries_background_mode = 0;  // "Summaries background mode"
  std::int32_t grouping_amount = 0;            // "Gantt grouping expressions amount"
};

// A pending start of the in-place editor on a cell.
struct Table_editor_request {
  int column = -1;
  int row = -1;
  std::string text;
  int options = 0;
  Editor_start_extra extra;
};

class Spreadsheet_table : public Delayed_editor_target,
                          private Table_graphics::iHolder,
                          private kernel::iGraphic_rows_observer,
                          private iPresenter_table,
                          private kernel::Clipboard_paste_destination,
                          private kernel::iIndex_observer {
public:
  // Where items pasted or dropped into the table go.
  [[nodiscard]] kernel::Clipboard_paste_destination& paste_destination() noexcept { return *this; }
  explicit Spreadsheet_table(Spreadsheet_holder& holder);
  ~Spreadsheet_table();

  // The delayed click-to-edit start arrived: the editor opens on the cell.
  void start_text_editor(int column, int row, const std::string& text, int options,
                         const Editor_start_extra& extra) override;
  [[nodiscard]] const std::optional<Table_editor_request>& editor_request() const noexcept { return m_editor_request; }
  Spreadsheet_table(const Spreadsheet_table&) = delete;
  Spreadsheet_table& operator=(const Spreadsheet_table&) = delete;

  // Resolves the contract, collects its data set and fills the rows from
  // `top_row`. Answers the number of visible rows, 0 when the contract
  // gives no data set (the table then shows nothing).
  int attach_presentation(Contract_ptr contract, kernel::Presentation_library& library, kernel::qStore& store,
                          long top_row = 0);
  // The interpreter of the document the table shows; null: no script tools,
  // no "Target" and no multiple-selection expression.
  // It becomes the interpreter of the calling thread (the knobs run their Basic
  // on it) and knows the desktop's "GUI" object.
  void set_interpreter(Viz_interpreter* interpreter);
  [[nodiscard]] Viz_interpreter* interpreter() const noexcept { return m_interpreter; }
  // What the table answers about the presentation it shows; an empty
  // record while nothing is attached.
  [[nodiscard]] Presentation_info presentation_info();
  // The Basic "Presentation" of the attached contract, its host the holder's
  // update target.
  [[nodiscard]] std::shared_ptr<Presentation_script_object> presentation_object();
  // Set when the holder's multiple-selection expression gave a nonzero value
  // at the last attach.
  [[nodiscard]] bool multi_select() const noexcept { return m_multi_select; }

  // Requests raised during a left-button interaction (a column resized,
  // columns moved); the end of the interaction runs script tools 5 and 7.
  void request_tool_after_click(bool column_resized, bool columns_moved) noexcept;
  void finish_left_button_interaction();

  // Set while the host window has the keyboard focus: Painter_flag::focus.
  void set_focus_flag(bool focused) noexcept { m_has_focus = focused; }
  [[nodiscard]] bool has_focus() const noexcept { return m_has_focus; }
  // Set while the table shows a combo's drop-down list: Painter_flag::highlight_current_row.
  void set_drop_down_list_mode(bool on) noexcept { m_drop_down_list_mode = on; }
  // The flags a paint hands the sheet painter.
  [[nodiscard]] Painter_flag painter_flags() const noexcept {
    return (m_has_focus ? Painter_flag::focus : Painter_flag::none) |
           (m_search.running ? Painter_flag::type_to_search : Painter_flag::none) |
           (m_drop_down_list_mode ? Painter_flag::highlight_current_row : Painter_flag::none);
  }

  // Type-to-search as the paint shows it: the text typed so far in a column.
  // Each step asks the presenter for the first row from the current one whose
  // text in the column begins with the text; the row found becomes current.
  // False when no row matches (or there is no presenter): the text and the
  // row found stay those of the last match.
  bool type_to_search(const std::string& text, int column);
  // Ends the search; the found row is painted plainly again.
  void end_type_to_search();
  // The next (or, with `forward` false, the previous) row that the search
  // text finds; false, the current row kept, when none does.
  bool search_again(bool forward);
  // A character typed while a search runs: Backspace drops the last one (no
  // new search); any other is kept only when the text with it still finds a
  // row. With Ctrl held, or while no search runs, nothing; false then.
  bool search_char(unsigned character, bool control);
  [[nodiscard]] bool searching() const noexcept { return m_search.running; }
  // The text typed so far; empty while no search runs.
  [[nodiscard]] const std::string& current_search_text() const noexcept { return m_search.text; }
  [[nodiscard]] int search_column() const noexcept { return m_search.running ? m_search.column : -1; }
  // The row (of the data set) the text last matched, -1 none.
  [[nodiscard]] long search_found_row() const noexcept { return m_search.running ? m_search.found : -1; }

  // Print clip: parts 1 (left and right) and 2 (top and bottom) of the
  // rectangle; the clip is cleared first. Answers the rectangle.
  Vu_rect set_print_clip(unsigned parts, const Vu_rect& rect) noexcept;
  [[nodiscard]] const Vu_rect& print_clip() const noexcept { return m_print_clip; }

  // Forgets the presenter and the contract (before the store goes away).
  void detach();
  // Keeps the columns' present order with the presentation's saved view
  // state (after the user moved a column).
  void store_column_order();
  // Keeps the columns locked at the preset's sides with it, likewise.
  void store_column_lock();
  // The extension class of the presentation ("KavraGantt" for a Gantt
  // chart); "" without one.
  [[nodiscard]] std::string extension_class();
  // Deletes the presentation's stored named collection instructions,
  // general settings and column presets; with `current_too` also the
  // collection instructions in use, and the tool scripts are told as of a
  // new presentation. False without a presentation.
  bool remove_all_presets(bool current_too);
  // The same on the pattern presentation, whose collection instructions,
  // column presets and general settings in use go too. False without a
  // pattern.
  bool reset_pattern_presentation();
  // What the column setup works on: the presentation of the table (made in
  // the library when missing), its pattern (null when it names none), the
  // tree key of its collection instructions and its source kind.
  struct Column_setup_target {
    kernel::Presentation_header* presentation = nullptr;
    kernel::Presentation_header* pattern = nullptr;
    std::string tree_key;
    Source_kind source_kind = Source_kind::unresolved;
    const kernel::Presentation_library* library = nullptr;  // whose base repositories hold presets too
    const kernel::qStore* store = nullptr;                  // whose types the rows are of
  };
  [[nodiscard]] Column_setup_target column_setup_target();
  // Copies the collection instructions that the pattern hands on for the
  // tree key, without their name, into the table's own presentation (its
  // current and, unless kept only there, its stored content). False when
  // the pattern has none or the table no presentation.
  bool copy_pattern_collection_instructions(kernel::Presentation_header& pattern, const std::string& tree_key);
  // In the contract's restore mode (0x101): keeps the tree path of the top
  // row in the presentation, or forgets it when the rows start at the top.
  void save_top_row_path();
  // A contract derived from the attached one (derive_mask); null when none.
  [[nodiscard]] Contract_ptr derive_contract(std::uint32_t mask);
  // The contract forgets the tree path it remembers.
  void drop_tree_path();
  // The height the user gave a visible row stays with the presentation (its
  // grid-row attributes): the row has it again when it is shown anew.
  void remember_row_height(int row);
  // The store server whose commits wake the cell sensors and the data set's
  // index; null: none (edits show at the next refresh). With the sensor
  // controller that follows that server, the cells are Basic sensors over the
  // binding; without one, the table's own property-path sensors. Kept over
  // attaches; a change takes effect at the next attach.
  void set_store_server(kernel::Store_server* server, Viz_sensor_controller* sensors = nullptr);
  [[nodiscard]] kernel::Store_server* store_server() const noexcept { return m_server; }
  [[nodiscard]] Viz_sensor_controller* sensor_controller() const noexcept { return m_sensor_controller; }
  // The data-set worker and the main thread's queue its results come back
  // on: the rows of a presentation that asks for a collector thread are
  // collected there, and row numbers are verified there. Without them (the
  // default) rows are collected and counted at once. Kept over attaches.
  void set_worker_services(kernel::Data_set_worker* worker, kernel::Main_thread_queue* main) noexcept {
    m_worker = worker;
    m_main = main;
  }
  // Told (true) when a background collection starts and (false) when its
  // rows came in, or it was left for another one or the table went: the
  // program shows a progress popup meanwhile.
  void set_collection_progress(std::function<void(bool running)> progress) { m_collection_progress = std::move(progress); }
  [[nodiscard]] bool collection_progress_shown() const noexcept { return m_progress_shown; }
  // The background collection of the attached presentation's rows; null
  // when they were collected at once.
  [[nodiscard]] kernel::Collection_job_ptr collection_job() const {
    return m_contract ? m_contract->collection_job : nullptr;
  }

  [[nodiscard]] bool attached() const noexcept { return m_presenter != nullptr; }
  // The presenter's operations are the table's: keys, clicks, typed values,
  // expansion, items, clipboard, sorting and printing go through it.
  [[nodiscard]] Data_set_spreadsheet_presenter_with_sensors* presenter() noexcept { return m_presenter; }
  [[nodiscard]] Data_set_spreadsheet& data_set_sheet() noexcept { return m_data_sheet; }
  [[nodiscard]] const Data_set_spreadsheet& data_set_sheet() const noexcept { return m_data_sheet; }
  // The Basic the presenter's edits run in; null when the table has no store server.
  [[nodiscard]] iPresenter_script* script() const noexcept { return m_script.get(); }
  // The selection set the table's rows select into; kept over attaches.
  // Without one the table keeps a set of its own over the attached store.
  void set_selection_set(kernel::iSelection_set* selection) noexcept;
  // The table's selection set becomes the program's (the focus activator's).
  void make_selection_current() noexcept;
  [[nodiscard]] kernel::iSelection_set* selection_set() const noexcept {
    return m_selection ? m_selection : m_own_selection.get();
  }
  // Asks the level of the expand-to-level commands (the window's dialog);
  // kept over attaches. Null: those commands answer 0.
  void set_level_prompt(iLevel_prompt* prompt) noexcept;
  // Told whenever a row of a store item becomes the current one (or the
  // current row goes): the host's selection link follows. Kept over
  // attaches; empty: nobody is told.
  void set_selection_listener(std::function<void()> listener);
  [[nodiscard]] const Presentation_contract* contract() const noexcept { return m_contract.get(); }
  // Whether the host's "_ppComboFilter" text, evaluated in Basic on the
  // presentation's context item, gave a value other than 0: evaluated once
  // per contract. False without an interpreter or contract.
  [[nodiscard]] bool filter_flag();
  [[nodiscard]] iSheet_rows& rows() noexcept { return m_rows ? static_cast<iSheet_rows&>(*m_rows) : m_no_rows; }
  [[nodiscard]] const Table_data_sheet& data_sheet() const noexcept { return m_sheet; }

  // The table holds the attached presentation's rows: the data set's notices
  // of a change come here and go on to the presenter of the contract.
  void data_changed(kernel::iData_set& set, bool structure);
  // A pair of values kept for the table's users; (1, 1) at first.
  void set_cell_pair(std::int32_t a, std::int32_t b) noexcept override { m_cell_pair = {a, b}; }
  [[nodiscard]] std::array<std::int32_t, 2> cell_pair() const noexcept override { return m_cell_pair; }
  // A length given in HIMETRIC, kept in whole screen pixels.
  void set_extent(std::int32_t himetric) noexcept override;
  [[nodiscard]] std::int32_t extent() const noexcept override;

  // --- the knob and the graphic columns ---
  // The knob of the attached presentation: the table owns it and deletes it
  // when it detaches (after its presenter, before its graphic columns).
  [[nodiscard]] Spreadsheet_manipulator_knob* knob() const noexcept { return m_knob.get(); }
  [[nodiscard]] Table_graphics& graphics() noexcept { return m_graphics; }
  [[nodiscard]] const Table_graphics& graphics() const noexcept { return m_graphics; }
  [[nodiscard]] const Table_view_settings& view_settings() const noexcept { return m_view_settings; }

  // Rows of the whole data set, the first shown, the current one.
  [[nodiscard]] long total_rows() const;
  [[nodiscard]] long top_row() const noexcept;
  [[nodiscard]] long current_row() const noexcept;
  void scroll_to(long top_row);
  void set_current_row(long row);
  // The window that scrolls the rows while a Gantt tool drags at its edges.
  void set_scroll_host(Autoscroll_host* host) noexcept { m_scroll_host = host; }
  // Refills the rows for a new data height.
  void refresh();

  // The attached presentation as tab-separated text, of the rows the filter
  // takes (every row without one); "" when nothing is attached.
  [[nodiscard]] std::string export_text(const Sheet_text_exporter::Row_filter& rows = {});

  [[nodiscard]] int column_count() const;
  [[nodiscard]] std::string column_title(int column) const;
  [[nodiscard]] std::int32_t column_width(int column) const;  // HIMETRIC
  // Text of a visible cell (row from the top row, column from 0).
  [[nodiscard]] std::string cell_text(int column, int row) const;

private:
  // --- the table interface of the data sheet ---
  kernel::qItem* get_owner_item() const override;
  const Item_actions* get_item_actions() const override;
  kernel::iSelection_container* get_selection_container() const override { return m_presenter; }
  const kernel::Containers_stack* containers_stack() const override;
  kernel::Clipboard_paste_destination* as_paste_destination() override { return this; }
  User_assistance_interface* update_target() const override { return m_holder->update_target(); }
  // A paste goes to the selected row's container.
  int get_paste_destination(std::uint32_t request, kernel::Paste_destination_info& info) override;
  void on_index_changed(kernel::iData_set& set, bool structure) override { data_changed(set, structure); }
  void on_rows_purged(kernel::iData_set& set) override;
  std::array<std::int32_t, 2> m_cell_pair{1, 1};
  std::int32_t m_extent = 0;  // pixels

  Spreadsheet_holder* m_holder;
  Table_data_sheet m_sheet;
  Data_set_spreadsheet m_data_sheet{m_sheet};
  mutable kernel::Containers_stack m_containers;
  Contract_ptr m_contract;
  kernel::Presentation_library* m_library = nullptr;  // of the attached contract
  kernel::qStore* m_store = nullptr;
  kernel::Property_path_evaluator m_evaluator;
  Property_cell_sensors m_sensors{m_evaluator};
  // Basic cell sensors when the host handed a sensor controller (the live
  // program); else the property paths above.
  Viz_sensor_controller* m_sensor_controller = nullptr;
  std::unique_ptr<Binding_matrix_kernel> m_binding;
  std::unique_ptr<Basic_sensor_evaluator> m_basic;  // the Basic of the presenter's edits
  std::unique_ptr<Basic_presenter_script> m_script;
  Data_set_spreadsheet_presenter_with_sensors* m_presenter = nullptr;  // the data sheet's
  Table_graphics m_graphics{*this};
  std::unique_ptr<Spreadsheet_manipulator_knob> m_knob;
  Autoscroll_host* m_scroll_host = nullptr;
  kernel::iStore_change_listener* m_rows_listener = nullptr;  // the graphic rows, registered with m_server
  std::unique_ptr<Presenter_sheet_rows> m_rows;
  Sheet_row_list m_no_rows;
  kernel::Store_server* m_server = nullptr;
  kernel::Data_set_worker* m_worker = nullptr;
  kernel::Main_thread_queue* m_main = nullptr;
  iLevel_prompt* m_level_prompt = nullptr;
  std::function<void()> m_selection_listener;
  // The focus activator lets go of the table's set when it holds it.
  void forget_program_selection() noexcept;
  kernel::iSelection_set* m_selection = nullptr;
  std::unique_ptr<kernel::iSelection_set> m_own_selection;
  const kernel::qStore* m_own_store = nullptr;  // the store of m_own_selection
  std::optional<Table_editor_request> m_editor_request;
  kernel::iStore_change_listener* m_set_listener = nullptr;  // registered with m_server
  Viz_interpreter* m_interpreter = nullptr;
  bool m_multi_select = false;
  bool m_run_tool_5_after_click = false;
  bool m_run_tool_7_after_click = false;
  Vu_rect m_print_clip{};
  // Presentation objects handed to Basic export only while this lives.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
  std::function<void(bool)> m_collection_progress;
  bool m_progress_shown = false;
  void collection_progress(bool running);
  Table_view_settings m_view_settings;
  bool m_has_focus = false;
  bool m_drop_down_list_mode = false;
  struct Search_state {
    bool running = false;
    std::string text;
    int column = -1;
    long found = -1;
  } m_search;
  void take_view_rect();
  // The rows of the data set: at once, or on the worker (the view is
  // refreshed when they come in).
  void collect_rows(Presentation_resolver& resolver, kernel::iData_set& set);
  void listen();
  void stop_listening();
  // Table_graphics::iHolder and the rows' graphics: a redraw, a relayout.
  void invalidate_graphics(const Vu_rect* device) override;
  std::int32_t graphics_row_height(std::int32_t serial) override;
  Autoscroll_host* graphics_scroll_host() override { return m_scroll_host; }
  bool set_graphics_row_height(std::int32_t serial, std::int32_t height) override;
  bool graphics_row_top_bottom(std::int32_t serial, std::int32_t& top, std::int32_t& bottom) override;
  Data_set_spreadsheet_presenter_with_sensors* graphics_presenter() override { return m_presenter; }
  bool drag_graphics_item_row(kernel::qItem& item, Drag_start_info& drag) override {
    return m_holder->drag_item_rows(item, drag);
  }
  // The visible row whose graphics carry the serial, -1 when none.
  [[nodiscard]] int visible_row_of_graphics(std::int32_t serial);
  void on_graphic_rows_changed(std::span<const kernel::Item_id> items) override;
  void make_knob(Presentation_resolver& resolver);
  void apply_gantt_sheet_options(Presentation_resolver& resolver);
  void drop_knob();
  void run_attach_tools(Presentation_resolver& resolver);
  void read_view_settings(Presentation_resolver& resolver);
  void evaluate_multi_select();
  [[nodiscard]] basic_value owner_value(const Sheet_script_tools& tools) const;
};

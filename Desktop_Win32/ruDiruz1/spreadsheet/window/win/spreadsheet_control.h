// The spreadsheet as a child window: it paints through a back buffer of the
// client size (never erasing, so it does not flicker), keeps the frame's two
// scrollbars, and hands keys, the wheel and the mouse to its frame.
//
// `Spreadsheet_control` (also a data-bound dialog control, `CFitDlgControl`, in
// `spreadsheet_control_binding.cpp`: state 2 hides it, its value sensor's integer is the frame's
// edit state, its source expression goes to the frame's source sensor (`Frame_source_client`,
// `spreadsheet_frame_source.cpp`) whose text value names the presentation shown over the control's
// data object and opens another when it changes, and its selection link server follows the current
// row's item or, with definition flag 0x200, the selected items, on command 0x4001 that the table's
// selection changes queue for it) and its expand-to-level dialog.
//
// The control and painter (Windows): `Spreadsheet_control` paints through a back buffer; for each
// paint `Sheet_painter` takes the layout, the paint settings of the presentation (painter flags,
// default cell style, bold summaries) and a cell source (`Table_cell_source`: the cell sensors'
// values with their types, display texts, marks and icons, cell types per expression set, fonts,
// row styles, sort marks, summaries, grouping, tree lines from the index) and draws its layers.
// Icons and bitmap cells are the project's pictures: store items of type `sysPicture` (a number and
// the bytes of a PNG, BMP, JPEG or GIF file or a packed DIB), decoded with stb_image once per store
// change. Cell fonts live in a bounded table keyed by the store's change ticket; the row fonts of
// the presentation's row styles (stored text `rowstyle`) are built once per ticket and zoom.
// Printing lays the table out with the device's own pixel ratios; the screen's never change.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxwin.h"
#include "common/controls/fit_dlg_control.h"
#include "platform/vudure/drag_drop.h"
#include "platform/vudure/entity_doc_item.h"

#include <shellapi.h>
#include "platform/vudure/win/gdi_canvas.h"
#include "platform/vudure/win/gdi_objects.h"
#include "platform/viz_os/utf8_text.h"
#include "common/controls/win/popup_pickers.h"
#include "spreadsheet/paint/paint_rules.h"
#include "spreadsheet/sheet/cell_fonts.h"
#include "spreadsheet/window/column_animator.h"
#include "spreadsheet/window/win/expand_level_dialog.h"
#include "spreadsheet/window/win/column_editor_dialog.h"
#include "spreadsheet/window/win/open_combo_frame.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "spreadsheet/sheet/sheet_layout.h"
#include "spreadsheet/sheet/sheet_print.h"
#include "spreadsheet/sheet/update_commands.h"
#include "spreadsheet/window/table_cell_source.h"

class Sheet_painter;
class Viz_interpreter;

// What a data-bound control shows its presentations from: the store's
// presentations and the store, the project's Basic, and the store server and
// sensor controller that its rows and sensors follow (null: the program's).
struct Sheet_control_services {
  kernel::Presentation_library* library = nullptr;
  kernel::qStore* store = nullptr;
  Viz_interpreter* interpreter = nullptr;
  kernel::Store_server* server = nullptr;
  Viz_sensor_controller* controller = nullptr;
};

class Spreadsheet_control : public CWnd,
                            public CFitDlgControl,
                            public User_assistance_interface,
                            public IVQDragNdrop,
                            private Spreadsheet_frame::iHost,
                            private Column_animator_host {
public:
  static constexpr const char* window_class = "SpreadsheetWndClass";
  static constexpr LRESULT dialog_code = 0x1002087;
  // "Copy data to clipboard": the whole presentation as tab-separated text.
  static constexpr UINT copy_data_command = 1037;

  Spreadsheet_control();
  ~Spreadsheet_control() override;

  // --- the data-bound dialog control ---
  // The sensor class "Spreadsheet_control": the value sensor of every
  // data-bound control (its integer value is the edit state).
  static iSensor_class& sensor_class();
  static iSensor_id value_sensor;
  // Definition flags: the selection link follows the multiple selection.
  static constexpr std::uint32_t multi_selection_link = 0x200;
  static constexpr std::uint32_t locked_menu_bits = 0x40;
  // The command the table posts to its host when another row becomes current.
  static constexpr std::uint32_t selection_changed_command = 0x4001;

  // Called by the dialog builder before Create: the configuration (handed
  // on to the frame) and the services to open presentations with. After
  // Create: the source expression, whose text value names the presentation
  // shown over the control's data object, and the value expression.
  void set_expression_set(const Sheet_expression_set& set) { SetExpressionSet(set); }
  void set_services(const Sheet_control_services& services) noexcept { m_services = services; }
  void set_source_expression(std::string text) { m_source_expression = std::move(text); }
  [[nodiscard]] const std::string& source_expression() const noexcept { return m_source_expression; }
  void set_value_expression(std::string text);
  // The value sensor read as an edit state: an integer gives its number, a
  // null integer 0, anything else (no value, a text) -1.
  [[nodiscard]] int value_edit_state();

  // State 2 hides the window, any other shows it (a disabled spreadsheet
  // stays enabled as a window); the value sensor's edit state goes to the
  // frame and its presenter.
  bool UpdateState(bool force) override;
  // The selection link server stands for the control.
  CFitServer* GetFitDlgControl() override { return &m_selection_link; }
  void OnStateEvaluated() override {}
  // The initialisation hook, once the window exists: the frame gets the
  // window, the source expression over the control's data, and opens.
  bool OnSensorChanged() override;
  // Leaving deactivates the frame; coming back stores the value sensor's
  // edit state again and activates it.
  void OnSensorInvalid(int flags) override;
  void OnSensorValid(int mode) override;
  // The data server changed: the value sensor's edit state is stored again.
  void on_data_server_changed() override;
  // What the selection link server is linked to now: the current item's
  // communicator, or the multiple selection's server; null when none.
  [[nodiscard]] CFitClient* selection_source() const noexcept { return m_selection_link.GetServer(0); }

  // Registers the window class once; false when it could not be registered.
  static bool register_window_class();

  // The class and window names and the context are not used.
  BOOL Create(LPCSTR class_name, LPCSTR window_name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context = nullptr) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Drops a mouse move repeated at one screen point after its first repeat
  // (the point and count are shared by every spreadsheet control).
  BOOL PreTranslateMessage(MSG* msg) override;

  // User_assistance_interface: the batch is freed; the view is repainted.
  void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t code) override;

  // IVQDragNdrop: items dragged from another running instance go where
  // copies dropped at the point go (not on the header, not while the table
  // takes no paste).
  [[nodiscard]] kernel::qStore* drop_store() override;
  [[nodiscard]] bool can_take_remote(std::size_t count, int x, int y) override;
  bool paste_remote(qThread* thread, const std::vector<std::uint8_t>& items, int x, int y,
                    Clipboard_dnd_contract& contract) override;

  [[nodiscard]] Spreadsheet_frame& frame() noexcept { return m_frame; }
  // The back buffer (a memory DC) once a paint made it, else null.
  [[nodiscard]] HDC back_buffer() const noexcept { return m_buffer ? m_buffer->dc() : nullptr; }
  [[nodiscard]] bool back_buffer_valid() const noexcept { return m_buffer_valid; }
  [[nodiscard]] SIZE back_buffer_size() const noexcept {
    return m_buffer ? SIZE{m_buffer->width(), m_buffer->height()} : SIZE{0, 0};
  }
  [[nodiscard]] int paints() const noexcept { return m_paints; }
  // Called after each paint of the window (the host notes the first one).
  std::function<void()> after_paint;
  // Sees the window's messages first while set; true when it took one.
  std::function<bool(UINT, WPARAM, LPARAM)> input_filter;
  // Paints that carried out a batch of the painter's commands (moved pixels,
  // painted rectangles) instead of the whole back buffer.
  [[nodiscard]] int command_paints() const noexcept { return m_command_paints; }

  // Draws the frame's table into a DC of the screen's resolution (the back
  // buffer, a memory DC of a test or a tool) over the client rectangle, with
  // the control's cell fonts. With a batch of the painter's commands its
  // scrolls move the pixels already drawn and only its rectangles are
  // painted; else the update rectangle (the whole client when null).
  void paint_table(HDC dc, const RECT& client, Update_content_commands* batch = nullptr, const RECT* update = nullptr);
  // Rectangles and scrolls waiting for the next paint; null when none.
  [[nodiscard]] const Update_content_commands* pending_commands() const noexcept { return m_pending.get(); }
  // Set while the next paint repaints the whole back buffer.
  [[nodiscard]] bool full_repaint_pending() const noexcept { return m_full_repaint; }
  // Decoded project pictures, kept across paints.
  [[nodiscard]] const Project_pictures& pictures() const noexcept { return m_pictures; }
  // The cell fonts kept across paints: rebuilt for another zoom, resolution
  // or default font, refreshed per column level when the store changes.
  [[nodiscard]] const Cell_font_table& cell_fonts() const noexcept { return m_fonts; }
  // Prints the table onto a page of a device (a printer, a metafile or a
  // memory DC) in that device's pixels, laid out with its own pixel ratios.
  // False when there is no DC or the page is empty. Paper shows no current
  // row, focus or search; the graphic columns draw in the device's pixels,
  // each as wide as its whole drawing. With a strip (see
  // page_column_strips) the page shows that part of the scrolling columns
  // beside the locked ones; without one it shows them from the first.
  bool print(HDC dc, const RECT& page, const Column_strip* strip = nullptr);
  // The scrolling columns of such pages cut into pages across.
  [[nodiscard]] std::vector<Column_strip> page_column_strips(HDC dc, const RECT& page);
  // Room for the rows on such a page, layout units at the table's zoom.
  [[nodiscard]] int page_data_height(HDC dc, const RECT& page);
  // After a print: the graphic columns are mapped to the screen again by a
  // full repaint.
  void print_finished();

  // The Basic procedure run for each file dropped on the control; set before
  // Create. Only with one does the control accept dropped files.
  void set_drop_files_procedure(std::string procedure) { m_drop_files_procedure = std::move(procedure); }
  // The host's configuration, handed on to the frame; its "_ppOnDropFiles"
  // becomes the drop procedure. Set before Create.
  void SetExpressionSet(const Sheet_expression_set& set) {
    m_frame.set_expression_set(&set);
    set_drop_files_procedure(set.drop_files);
  }
  // The messages a control that accepts files admits from processes of a
  // lower integrity level: the drop and the global data it carries, no more.
  static constexpr UINT admitted_drop_messages[] = {WM_DROPFILES, 0x49 /* WM_COPYGLOBALDATA */};
  [[nodiscard]] int admitted_message_count() const noexcept { return m_admitted_messages; }

  // Where the last left press on the table (outside the graphic columns) was, client pixels.
  [[nodiscard]] Vu_point press_point() const noexcept { return m_press_point; }
  // The picture of the rows the running row drag carries; null when none runs.
  [[nodiscard]] HWND drag_picture() const noexcept { return m_drag_picture; }
  void set_drag_picture(HWND picture) noexcept { m_drag_picture = picture; }
  // A drag's edge scroll over this window (client pixels): the frame's
  // scroll zones, and a step of the scrollbar the zone named.
  [[nodiscard]] int get_autoscroll_status(Vu_point point) { return m_frame.hit_test_scroll_zone(point.x, point.y); }
  void do_single_animated_scroll(int status, std::int32_t amount) { m_frame.notify_scroll(status, amount); }

  // The pop-up editors, each made on first use and kept with the control;
  // null when the window could not be made.
  Calendar_ctrl* calendar_popup();
  Color_ctrl* color_popup();
  Open_combo_frame* drop_down_frame();

private:
  // Spreadsheet_frame::iHost
  void invalidate() override;
  void paint_now() override {
    if (m_hWnd) ::UpdateWindow(m_hWnd);
  }
  void scrollbars_changed() override;
  void paint_commands(std::unique_ptr<Update_content_commands> batch) override;
  bool clipboard_text(const std::string& text) override;
  bool clipboard_copy(const std::string& text, const std::function<bool()>& copy_items) override;
  bool begin_column_move(int column, const Vu_rect& header, Vu_point press, Vu_point point) override;
  void column_move_to(Vu_point point) override;
  void end_column_move() override;
  // Column_animator_host
  void lift_column(const Vu_rect& picture, Vu_point popup_screen) override;
  void move_popup(Vu_point screen) override;
  [[nodiscard]] Vu_point popup_top_left() const override;
  [[nodiscard]] Vu_point client_to_screen(Vu_point client) const override;
  void exchange_column_definitions(int from, int to) override;
  void set_loop_flags() override {}
  void hide_popup() override;
  void check_message_queue() override;
  const Sheet_layout& working_layout() override;
  std::optional<vq_date> pick_date(const Vu_rect& cell, std::int16_t layout_kind, const vq_date& start) override;
  std::optional<std::int32_t> pick_colour(const Vu_rect& cell, std::int32_t colour) override;
  // The drop-down frame runs the list's table under the cell; Ctrl held
  // forgets the list's remembered main column.
  bool pick_from_presentation(const Vu_rect& cell, Combo_list_command& command, Combo_popup_definition& definition,
                              const std::string& search) override;
  bool show_table_list(const Vu_rect& cell, Combo_list_command& command, Combo_popup_definition& definition,
                       const std::string& search) override;
  void search_table_list(unsigned character) override;
  bool enter_table_list() override;
  void hide_list() override;
  // The modal type-to-search: takes the thread's messages until the
  // table's search ends, the typed text shown on the status bar.
  void run_search() override;
  // Rows dragged on the window's own messages; dropped on this or another
  // spreadsheet control under the pointer.
  std::unique_ptr<Drag_and_drop_tool> make_drag_tool() override;
  bool ask_yes_no(const std::string& text) override;
  void report_refusal(const std::string& text) override;
  unsigned start_caret_timer() override;
  void stop_caret_timer(unsigned id) override;
  [[nodiscard]] Vu_rect editor_caret_rect() override;
  iColumn_editor_window* column_editor_window() override { return &m_column_editor_window; }
  [[nodiscard]] bool shift_held() const override;
  [[nodiscard]] std::vector<std::int32_t> editor_char_edges() override;
  // A window that takes no input (before it exists: enabled).
  [[nodiscard]] bool is_enabled() const override { return !m_hWnd || ::IsWindowEnabled(m_hWnd) != FALSE; }
  // The HIMETRIC size of 10000 pixels of the window's device, when no
  // spreadsheet set the screen's density up yet.
  void measure_screen_density() override;
  void redraw_scrollbar_area(const Vu_rect& area) override;
  [[nodiscard]] Vu_point screen_to_client(Vu_point p) const override;
  // The strips of the frame's scrollbars are painted again from the back buffer.
  void invalidate_scrollbar_strips();
  // A message for the frame's scroll animator; true when it ate it.
  bool to_scroll_animator(UINT message, WPARAM wParam, Vu_point screen);
  // True when the message is not to be dispatched while a search runs.
  bool search_takes_message(MSG& msg);
  void show_status_text(const char* text, UINT id);

  void on_paint();
  void on_drop_files(HDROP drop);
  void show_context_menu(Vu_point point);
  void paint_editor(HDC dc);
  // The running edit's font, as the painter cached it for the cell; null:
  // the default one. The caller deletes it.
  HFONT create_editor_font(const Frame_cell_edit& edit, Editor_font* look = nullptr);
  static constexpr int editor_margin = 2;  // pixels before the edited text
  // The client x where the edited text starts in the field, given the x of
  // its caret from the text's start.
  [[nodiscard]] static std::int32_t editor_text_left(const Vu_rect& field, std::int32_t caret_at);
  [[nodiscard]] static Vu_rect caret_rect_in(const Vu_rect& field, std::int32_t x);
  static constexpr unsigned caret_timer_first = 1001, caret_timer_tries = 100;
  static constexpr unsigned caret_blink_ms = 400;
  // The containers' drawings over their columns' cells, the time scale in their headers.
  [[nodiscard]] std::vector<Graphics_row_band> graphic_row_bands(iSheet_cell_source& source,
                                                                 const Sheet_painter& painter, int column,
                                                                 const Vu_rect& cells, int rows, int dpi);
  void paint_graphic_columns(HDC dc, Sheet_painter& painter, iSheet_cell_source& cells, const Vu_rect& client,
                             const Vu_rect& asked);
  // The layout of the frame's table on a page of a device.
  void page_layout(HDC dc, const RECT& page, Sheet_column_set& columns, Sheet_layout& layout);
  [[nodiscard]] Graphics_container* graphics_at(int x, int y);
  // True when one of the table's graphic columns is drawn by `area`.
  [[nodiscard]] bool shows_area(const CDrawArea& area);
  friend class Table_view_locator;
  // A press's answer, when asked, is that of the column's tool: 0 leaves the
  // click to the window.
  bool mouse_to_graphics(UINT message, WPARAM wParam, LPARAM lParam, int* answer = nullptr);
  // The graphic column's area the mouse moves over; the one it moved off (or out
  // of the window from) hears that the mouse left it.
  void follow_mouse_area(int x, int y);
  // The tooltip of the shape or cell under the pointer (client pixels).
  void ask_tooltip(int x, int y);
  void leave_mouse_area();
  // Keys go to the graphic column's area that the last press went to while
  // that area has the focus; Control+A and Delete are then its alone.
  bool key_to_graphics(WPARAM key);
  // The window lost (false) or regained the focus: the areas it took it from get it back.
  void graphics_focus(bool on);
  // The area that keys go to, null when the table has them.
  [[nodiscard]] CDrawArea* key_area() const noexcept;
  void on_size();
  // The screen's layout of the frame's view over its columns (which it points into).
  void screen_layout(Sheet_column_set& columns, Sheet_layout& layout);

  // asks the level of the table's expand-to-level commands over this window
  Expand_to_level_prompt m_level_prompt{this};
  Column_editor_dialog_window m_column_editor_window{this};
  Spreadsheet_frame m_frame;
  viz_os::Utf16_joiner m_typed_units;
  std::unique_ptr<Memory_dc> m_buffer;
  bool m_buffer_valid = false;  // false: the next paint makes it again
  int m_paints = 0;
  bool m_search_loop = false;  // a modal type-to-search runs
  int m_command_paints = 0;
  Cell_font_table m_fonts;
  // the contract and columns preset m_fonts' indices are for
  const void* m_fonts_contract = nullptr;
  const void* m_fonts_preset = nullptr;
  Cell_font_cache m_row_fonts;
  Project_pictures m_pictures;
  std::unique_ptr<Update_content_commands> m_pending;
  bool m_full_repaint = true;
  std::string m_drop_files_procedure;
  Vu_point m_press_point;  // of the last press that may drag rows
  HWND m_drag_picture = nullptr;
  int m_admitted_messages = 0;
  // Where the last paint put each graphic column's cells (device pixels).
  struct Graphic_cells {
    int column;
    Vu_rect cells;
  };
  std::vector<Graphic_cells> m_graphic_cells;
  std::unique_ptr<Win_tool_pump> m_tool_pump;
  bool m_press_in_graphics = false;  // the last left press went to a graphic column
  Area_ref m_key_area;                // the graphic column's area the last press went to
  Area_ref m_mouse_area;              // the graphic column's area under the mouse
  std::vector<Area_ref> m_unfocused;  // the areas the window's focus loss took the focus from
  // A column move by its header: the animator, its movers and the picture
  // of the lifted column in a pop-up window of its own.
  struct Column_move {
    std::unique_ptr<Calling_thread_job_runner> runner;
    std::unique_ptr<Column_animator> animator;
    Sheet_column_set columns;
    Sheet_layout layout;
    HWND picture = nullptr;
    std::unique_ptr<Memory_dc> pixels;
  };
  std::unique_ptr<Column_move> m_column_move;
  std::unique_ptr<Calendar_ctrl> m_calendar;
  std::unique_ptr<Color_ctrl> m_colours;
  std::unique_ptr<Open_combo_frame> m_drop_down;
  // the data-bound part
  void link_selection();
  void value_sensor_changed(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  Sheet_control_services m_services;
  std::string m_source_expression;
  CFitServer m_selection_link{1, -1, 0, 0, 0};
  counted_ptr<CEntityDocItem> m_selection_item;
  std::unique_ptr<CFitServer> m_selection_set_server;
  std::vector<counted_ptr<CEntityDocItem>> m_selection_items;
};

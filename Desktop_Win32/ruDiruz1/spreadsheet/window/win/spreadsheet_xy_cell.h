// A spreadsheet in one cell of an XY page grid: the cell owns a frame with
// its table, takes the presentation and the frame's configuration from its
// own sensors, paints the table into the grid's DC over the grabbed cells,
// forwards the mouse and keys, fits the graphics column to the cell, and in
// layout-design mode shows a coloured placeholder with arrows to linked cells.
//
// `Spreadsheet_xy_cell`; a spreadsheet in a cell of an XY grid (its 20 sensors, the frame painted
// over the grabbed cells, mouse, keys and context menu forwarded, a right press in a graphic column
// handed to the column's tools and the menu opened at the click only when they leave it, a bar's
// row dragged with either button dropped on the grid's spreadsheet cell under the pointer
// (`Xy_row_drag_tool`), the graphics column fitted to the cell by `xy_cell_fit`, placeholders and
// link arrows; a new preset taken by its frame told through the grid (message 7), on which the cell
// queues a refresh of the columns for every view of the thread's assistance targets that shows its
// presentation by the same name; its print: the size and page questions of `print_pagination`
// answered over the frame and the presenter's print page operations, the graphics column fitted to
// the cell as it lies at the first page or scene of every print, each page printed once per print
// into the printer DC in device pixels, and in scene mode one page of rows through the cell's
// rectangle per scene); the mouse moving off a graphic column's draw area, or out of the window
// from it, is told to that area, whose mouse observers end the position they show.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/binding/sensor_class.h"
#include "platform/vudure/grid_print.h"
#include "platform/vudure/win/gdi_canvas.h"
#include "platform/vudure/win/xy_grid.h"
#include "spreadsheet/paint/paint_rules.h"
#include "spreadsheet/sheet/cell_fonts.h"
#include "spreadsheet/window/print_pagination.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "spreadsheet/window/xy_cell_fit.h"

namespace kernel {
class Store_server;
class Presentation_library;
class qStore;
class qItem;
}  // namespace kernel

// The cell's flag bits.
namespace xy_cell_flag {
inline constexpr std::uint8_t initialised = 1;
inline constexpr std::uint8_t reinit_requested = 2;
inline constexpr std::uint8_t opened = 4;
inline constexpr std::uint8_t activated = 8;
inline constexpr std::uint8_t print_registered = 16;
}  // namespace xy_cell_flag

// The numbers of the cell's sensors.
namespace xy_cell_sensor {
inline constexpr int presentation = 1, preset = 2, new_element = 3, f4 = 4, row_double_click = 5, unused = 6,
                     row_select = 7, transposed = 8, spans_grabbed = 9, placeholder = 10, placeholder_colour = 11,
                     placeholder_caption = 12, graphics_id = 13, first_link = 14, second_link = 15,
                     table_centimetres = 16, table_far_side = 17, commands = 18, delete_element = 19, combo_filter = 20;
inline constexpr int count = 20;
}  // namespace xy_cell_sensor

inline constexpr COLORREF xy_first_link_colour = 0x19DA80;
inline constexpr COLORREF xy_second_link_colour = 0x19DADA;

// Where the cell's presentation comes from: the library, the store and the
// item its rows hang under, and the project's Basic for its actions.
struct Xy_cell_source {
  kernel::Presentation_library* library = nullptr;
  kernel::qStore* store = nullptr;
  kernel::qItem* root = nullptr;
  Viz_interpreter* interpreter = nullptr;
  Viz_sensor_controller* controller = nullptr;  // evaluates the cell's sensors
  kernel::Store_server* server = nullptr;       // the table follows its changes
};

class Spreadsheet_xy_cell : public CVQXYGridItem,
                            public User_assistance_interface,
                            public iPrint_grid_cell,
                            private Spreadsheet_frame::iHost {
public:
  // The grid and the four coordinates are placed by the grid (add_item);
  // the last two are the platform's grid-item values.
  explicit Spreadsheet_xy_cell(const iSensor_class* sensor_class = nullptr, CVQGrid* grid = nullptr, int a = 0,
                               int b = 0, int c = 0, int d = 0, int e = 1, int f = 2);
  ~Spreadsheet_xy_cell() override;

  // The sensor class "Spreadsheet_xy_cell", registered on first use.
  static iSensor_class& sensor_class();
  static iSensor_id sensor_ids[xy_cell_sensor::count];

  void set_source(const Xy_cell_source& source);
  // Sets a sensor's Basic expression (number 1 to 20); false for another number.
  bool set_sensor(int number, std::string expression);

  // CGridItemFace
  [[nodiscard]] CGridItemFace* Clone() const override;
  void Init(CVQGrid& grid) override;
  void Draw(HDC dc) override;
  int OnGridMessage(int type, std::intptr_t a, void* p, std::intptr_t b) override;
  BOOL OnCommand(WPARAM id, LPARAM argument) override;
  [[nodiscard]] int BuildContextMenu() const { return 0; }
  bool OnMouseMove(UINT keys, Vu_point p) override;
  bool OnLButtonDown(UINT keys, Vu_point p) override;
  bool OnLButtonUp(UINT keys, Vu_point p) override;
  bool OnLButtonDblClk(UINT keys, Vu_point p) override;
  bool OnRButtonDown(UINT keys, Vu_point p) override;
  bool OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  bool OnChar(UINT character, UINT repeat, UINT flags) override;
  bool OnMouseWheel(UINT keys, int delta) override;
  void Focus() override;
  void Unfocus() override;
  int OnUpdateCursor() override { return 1; }

  // CVQXYGridItem
  [[nodiscard]] std::int32_t get_graphics_id() override;
  [[nodiscard]] Vu_rect get_physical_rect_for_slaves() override;

  // User_assistance_interface: a changed column set fits the graphics column
  // anew, whether the frame tells it or a batch comes to the cell.
  void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t code) override;
  int host_notify(std::uint32_t code) override;

  // iPrint_grid_cell: the room the table needs on paper and one printed page.
  [[nodiscard]] CVQGridItem* print_item() override { return this; }
  std::int32_t calculate_print_required_width() override { return m_print.calculate_print_required_width(); }
  std::int32_t calculate_print_required_height() override { return m_print.calculate_print_required_height(); }
  std::int32_t calculate_paginated_scene_pages_no(std::int32_t page_width, std::int32_t page_height) override {
    return m_print.calculate_paginated_scene_pages_no(page_width, page_height);
  }
  void Print(const Grid_print_request& request) override { m_print.print(request); }
  [[nodiscard]] const Xy_cell_print_state& print_state() const noexcept { return m_print; }

  // The next Init refreshes the open presentation instead of opening it.
  void invalidate_graphic() noexcept;
  [[nodiscard]] Vu_rect get_grabbed_rect() const;
  // The graphics-column fit over the table's columns; false without a
  // visible GRAPHICS column.
  bool compute_graphics_column_fit(Graphics_column_fit& fit);
  void apply_graphics_column_fit(const Graphics_column_fit& fit);
  void draw_placeholder(HDC dc);
  void draw_link_arrows(HDC dc);
  // Grid message 7: every view of the thread that shows the cell's
  // presentation (by its name) gets a refresh of its columns queued; the
  // number of views told.
  int broadcast_presentation_key();

  [[nodiscard]] Spreadsheet_frame& frame() noexcept { return m_frame; }
  // A grid point in the frame's own pixels.
  [[nodiscard]] Vu_point frame_point(Vu_point grid_point) const { return local(grid_point); }
  [[nodiscard]] std::uint8_t flags() const noexcept { return m_flags; }
  [[nodiscard]] std::int32_t cell_extent() const noexcept { return m_cell_extent; }
  [[nodiscard]] const Sheet_expression_set& expression_set() const noexcept { return m_set; }
  // The last right press's context menu (its commands come back through
  // OnCommand); empty when the press opened none.
  [[nodiscard]] const std::vector<Sheet_menu_entry>& last_menu() const noexcept { return m_last_menu; }
  // The menu is not tracked (tests read last_menu instead).
  bool track_menus = true;

private:
  // Spreadsheet_frame::iHost
  void invalidate() override { InvalidateItem(); }
  void scrollbars_changed() override { InvalidateItem(); }
  bool clipboard_text(const std::string& text) override;
  std::unique_ptr<Drag_and_drop_tool> make_drag_tool() override;

  void on_reorient(std::int32_t, std::int32_t, std::uint32_t, std::int32_t);
  void on_refit(std::int32_t, std::int32_t, std::uint32_t, std::int32_t);
  void on_invalidate(std::int32_t, std::int32_t, std::uint32_t, std::int32_t);

  [[nodiscard]] long sensor_long(int number);
  [[nodiscard]] double sensor_number(int number);
  [[nodiscard]] std::string sensor_text(int number);
  [[nodiscard]] std::string sensor_expression(int number) const;
  [[nodiscard]] Print_units units() const;
  [[nodiscard]] std::int32_t zoom() const;
  [[nodiscard]] std::vector<Sheet_column> table_columns();
  [[nodiscard]] Vu_point local(Vu_point grid_point) const;
  bool open_presentation();
  void refit();
  // The table over `area` (the frame's pixels, drawn from the grabbed
  // corner), its graphic columns' drawings in grid pixels; on paper with the
  // device's ratios.
  void paint_table(HDC dc, const Vu_rect& area, Vu_point grid_origin, const Screen_ratios* paper = nullptr);

  // The cell's side of its print.
  class Print_host final : public Print_cell_host {
  public:
    explicit Print_host(Spreadsheet_xy_cell& cell) : m_cell(&cell) {}
    [[nodiscard]] Vu_rect grabbed_rect() const override { return m_cell->get_grabbed_rect(); }
    [[nodiscard]] Print_units units() const override { return m_cell->units(); }
    [[nodiscard]] std::int16_t layout_kind() const override;
    void set_view_rect(const Vu_rect& view) override;
    void place_view_rect(const Vu_rect& view) override;
    [[nodiscard]] bool presentation_opened() const override;
    int refresh_presentation() override;
    int open_presentation() override;
    [[nodiscard]] bool has_data_sheet() const override;
    void fit_graphics_columns() override { m_cell->refit(); }
    [[nodiscard]] std::int32_t column_header_height() const override;
    [[nodiscard]] std::vector<Sheet_column> sheet_columns() const override { return m_cell->table_columns(); }
    [[nodiscard]] std::vector<double> container_sheet_widths() const override;
    int begin_page_layout(Page_cursor& cursor) override;
    int lay_out_page(Page_cursor& cursor) override;
    int begin_scene_pagination(Page_cursor& cursor) override;
    int next_scene_page(Page_cursor& cursor) override;
    void begin_page_print(const Print_request& request) override;
    void set_containers_print_request(const Print_request* request) override;
    void paint_page(const Print_request& request) override;
    void end_page_print(const Print_request& request) override;

  private:
    [[nodiscard]] Data_set_spreadsheet_presenter_with_sensors* presenter() const;
    // The DC as it was before the page, and the printer's ratios while it prints.
    struct Dc_state {
      HDC dc = nullptr;
      int saved = 0;
      int previous_map_mode = 0;
      SIZE previous_window_extent{}, previous_viewport_extent{};
      POINT previous_window_origin{};
      Screen_ratios device;
    };
    Spreadsheet_xy_cell* m_cell;
    Dc_state m_dc;
    Vu_rect m_view;  // the frame's view as laid out, the frame's pixels at the screen's ratios
  };
  friend class Print_host;
  // The graphics container under a grid point, or null.
  [[nodiscard]] Graphics_container* graphics_at(Vu_point p);
  // A mouse message over a graphic column goes to its drawing's tools; a
  // right press with `answer` gets their answer there (0: the click is left
  // to the cell).
  bool mouse_to_graphics(UINT message, UINT keys, Vu_point p, int* answer = nullptr);
  // The cell's context menu for a grid point, shown there.
  void show_context_menu(Vu_point p);

  Spreadsheet_frame m_frame;
  Print_host m_print_host{*this};
  Xy_cell_print_state m_print{m_print_host};
  std::uint8_t m_flags = 0;
  std::int32_t m_cell_extent = 0;
  Xy_cell_source m_source;
  Sheet_expression_set m_set;
  Cell_font_table m_fonts;
  std::vector<Sheet_menu_entry> m_last_menu;
  struct Graphic_cells {
    int column;
    Vu_rect cells;  // grid pixels
  };
  std::vector<Graphic_cells> m_graphic_cells;  // where the last paint put them
  std::unique_ptr<Win_tool_pump> m_tool_pump;
  bool m_press_in_graphics = false;
  int m_menu_column = -1, m_menu_row = -1;
};

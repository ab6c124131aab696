// Grids of cells over a row source: the item factory makes the cell of each
// shown row and column, the grid lays out the title row, the extra header
// rows below it, the rows and the footer rows fixed at the bottom,
// scrolls by whole rows, hit-tests points, keeps the focused cell and paints
// through a canvas. Only the cells of the rows in view are alive: a scroll
// drops the cells that left the window and asks the factory for the new
// ones, so memory follows the window, not the row count.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vudure/draw_canvas.h"
#include "platform/vudure/log_font.h"
#include "platform/vudure/vudure_geometry.h"
#include "platform/zoZE010/vq_date.h"

namespace vqgrd {

struct Grid_menu_entry;
struct Grid_hit;

// What the grid paints with: GDI in the window, a recording canvas in tests.
class iGrid_canvas {
public:
  virtual ~iGrid_canvas() = default;
  virtual void fill(const Vu_rect& r, std::uint32_t colour) = 0;
  virtual void frame(const Vu_rect& r, std::uint32_t colour) = 0;
  virtual void line(Vu_point from, Vu_point to, std::uint32_t colour) = 0;
  // align: 0 left, 1 centre, 2 right; the text is clipped to the rectangle.
  virtual void text(const Vu_rect& r, std::string_view text, std::uint32_t colour, int align) = 0;
  // A rectangle hatched in `colour` over `back`; style as the system's hatch
  // styles (0 horizontal ... 5 diagonal cross).
  virtual void hatch(const Vu_rect& r, int style, std::uint32_t colour, std::uint32_t back) { fill(r, back); }
  // A line of one of the system's pen styles (0 solid, 1 dash, 2 dot, 3 dash-dot,
  // 4 dash-dot-dot, 5 none).
  virtual void styled_line(Vu_point from, Vu_point to, int pen_style, std::uint32_t colour) {
    if (pen_style != 5) line(from, to, colour);
  }
  // The program's icon of that number in the rectangle; a canvas that knows
  // no icons, or a number that names none, draws nothing.
  virtual void icon(const Vu_rect& /*r*/, std::int64_t /*icon_id*/) {}
  // The program's picture of that number in its own size from the
  // rectangle's top left, cut at its edges; false when nothing was drawn.
  virtual bool picture(const Vu_rect& /*r*/, std::int64_t /*picture_id*/) { return false; }
  // The drawing canvas over the same surface, for figures the calls above do
  // not draw (super lines); null when there is none.
  virtual Vu_canvas* drawing_canvas() { return nullptr; }
  // The font of the texts that follow; null: the grid's own.
  virtual void select_font(const CLogFont* /*font*/) {}
};

// The side in pixels of the icons of a size class: 0 16, 1 24, 2 32, 3 48;
// any other class 16.
[[nodiscard]] int GetIconDimension(int size_class) noexcept;

// One icon of an icon list: its number, size class and place from the main
// icon's top left.
struct SIconDescr {
  std::int64_t icon_id = 0;
  int size_class = 0;
  int x = 0, y = 0;
};
// What an icon pattern gives: the main icon, its size class, and the icons
// drawn over it.
struct Icon_pattern {
  std::int64_t icon_id = 0;
  int size_class = 0;
  std::vector<SIconDescr> list;
};
// Parses an icon pattern: entries separated by ';', each "number",
// "number:class" or "number:class@x,y"; the first is the main icon, the
// others are drawn over it at their places (the main icon's class when they
// give none). False, and nothing taken, for a text that is no pattern.
[[nodiscard]] bool PrepareIcons(std::string_view text, int size_class, Icon_pattern& out);

namespace grid_colour {
inline constexpr std::uint32_t window = 0xFFFFFF;
inline constexpr std::uint32_t header = 0xE0E0E0;
inline constexpr std::uint32_t lines = 0xC0C0C0;
inline constexpr std::uint32_t text = 0x000000;
inline constexpr std::uint32_t focus = 0xF0D8B0;  // the focused cell's background
inline constexpr std::uint32_t disabled_text = 0x808080;
}  // namespace grid_colour

class CVQGrid;

// The typed search over a cell's drop-down choices, in the list's order: the
// text typed so far, the choice it picks and the completion shown after it.
class iChoice_search {
public:
  virtual ~iChoice_search() = default;
  // A typed character; false when refused (the text stays as it was).
  virtual bool type(char c) = 0;
  virtual void backspace() = 0;
  // Up and Down through the choices from the current one.
  virtual void step(int by) = 0;
  [[nodiscard]] virtual const std::string& typed() const = 0;
  // The current choice, -1 for none.
  [[nodiscard]] virtual int current() const = 0;
  [[nodiscard]] virtual std::string completion() const = 0;
};

// The pop-up picker a cell's drop-down button opens in place of a list.
enum class Grid_picker { none, date, colour };

// One cell. A cell draws itself into its rectangle and takes the clicks,
// keys, typed text and drop-down choices the grid window hands it.
class CVQGridItem {
public:
  CVQGridItem() = default;
  CVQGridItem(const CVQGridItem&) = delete;
  CVQGridItem& operator=(const CVQGridItem&) = delete;
  virtual ~CVQGridItem() = default;

  virtual void Draw(iGrid_canvas& canvas, const Vu_rect& r, bool focused);
  // The text shown, and the one an in-place editor starts with.
  [[nodiscard]] virtual std::string GetText() { return m_text; }
  [[nodiscard]] virtual std::string GetEditText() { return GetText(); }
  void SetText(std::string text) { m_text = std::move(text); }
  [[nodiscard]] virtual bool IsEditable() const { return m_editable; }
  void SetEditable(bool on) noexcept { m_editable = on; }
  [[nodiscard]] int GetAlignment() const noexcept { return m_align; }
  void SetAlignment(int align) noexcept { m_align = align; }
  // The colour of the cell's text and of its background; unset, the grid's.
  void SetFontColor(std::uint32_t colour) noexcept {
    m_font_colour = colour;
    m_has_font_colour = true;
  }
  void SetUniformColor(std::uint32_t colour) noexcept {
    m_uniform_colour = colour;
    m_has_uniform_colour = true;
  }
  // The colours given, none when the grid's stand.
  [[nodiscard]] std::optional<std::uint32_t> font_colour() const noexcept {
    return m_has_font_colour ? std::optional<std::uint32_t>(m_font_colour) : std::nullopt;
  }
  [[nodiscard]] std::optional<std::uint32_t> uniform_colour() const noexcept {
    return m_has_uniform_colour ? std::optional<std::uint32_t>(m_uniform_colour) : std::nullopt;
  }
  // The cell's own font; unset, the grid's.
  void SetFont(const CLogFont& font) { m_font = font; }
  [[nodiscard]] const CLogFont* font() const noexcept { return m_font ? &*m_font : nullptr; }
  // Typed text written back; false with the error when refused.
  virtual bool CommitText(std::string_view /*text*/, std::string& error) {
    error = "the cell cannot be edited";
    return false;
  }
  // Shift+F2 edits the cell's presentation in place (the expression its
  // column shows) instead of its value: the text the editor starts with,
  // none when the cell has no presentation to edit; and the edited text
  // handed back (false with the error when refused).
  [[nodiscard]] virtual std::optional<std::string> GetPresentationText() { return std::nullopt; }
  virtual bool CommitPresentation(std::string_view /*text*/, std::string& error) {
    error = "the cell has no presentation to edit";
    return false;
  }
  // The tip over a cell too narrow for what it shows: true with the text.
  // `measure` gives a text's width in the grid's font. None by default.
  using Text_measure = std::function<int(std::string_view)>;
  virtual bool GetHelperText(int /*cell_width*/, const Text_measure& /*measure*/, std::string& /*text*/) {
    return false;
  }
  // A click inside the cell (cell-relative point); true when the cell took it.
  virtual bool OnClick(Vu_point /*p*/, const Vu_rect& /*cell*/) { return false; }
  // A key the window did not use (space, plus, minus...); true when taken.
  virtual bool OnKey(int /*key*/) { return false; }
  // Left or Right (the virtual key), before the window moves the focus
  // along the row; true when the cell took it.
  virtual bool OnArrowKey(int /*key*/, bool /*shift*/) { return false; }
  // A double click inside the cell (cell-relative point), after the owner's
  // double-click action; true when taken (no editor opens). A second click
  // unless the cell says otherwise.
  virtual bool OnDoubleClick(Vu_point p, const Vu_rect& cell) { return OnClick(p, cell); }
  // A drop-down of choices: its texts, the one shown now and the write-back.
  [[nodiscard]] virtual bool HasDropDown() const { return false; }
  [[nodiscard]] virtual std::vector<std::string> GetChoices() { return {}; }
  [[nodiscard]] virtual int GetChosenIndex() { return -1; }
  virtual bool Choose(int /*index*/, std::string& error) {
    error = "the cell has no choices";
    return false;
  }
  // The typed search over the choices just listed; null: typing picks nothing.
  [[nodiscard]] virtual std::unique_ptr<iChoice_search> BeginChoiceSearch(const std::vector<std::string>& /*choices*/) {
    return nullptr;
  }
  // A picker in place of the list of choices: the value it opens on and the
  // write-back of the value picked (false with the error when refused).
  [[nodiscard]] virtual Grid_picker GetPicker() const { return Grid_picker::none; }
  [[nodiscard]] virtual vq_date GetPickerDate() { return {}; }
  virtual bool ChooseDate(const vq_date& /*date*/, std::string& error) {
    error = "the cell takes no date";
    return false;
  }
  [[nodiscard]] virtual std::int32_t GetPickerColour() { return 0; }
  virtual bool ChooseColour(std::int32_t /*colour*/, std::string& error) {
    error = "the cell takes no colour";
    return false;
  }
  // The button area of a drop-down cell (19 pixels at the right).
  [[nodiscard]] static Vu_rect button_rect(const Vu_rect& cell) noexcept;
  // Whether the data the cell shows can no longer be reached (its server
  // went); a one-item grid then shows a default cell in its place.
  [[nodiscard]] virtual bool HasLostServer() const { return false; }
  // The context menu opened on the cell: the grid's own entries (its
  // factory's), to which a cell may add; false: no menu.
  // The commands go to the grid's window.
  virtual bool BuildContextMenu(std::vector<Grid_menu_entry>& menu, const Grid_hit& where, bool by_mouse);

  void SetGrid(CVQGrid* grid, int col, int row) noexcept {
    m_grid = grid;
    m_col = col;
    m_row = row;
  }
  [[nodiscard]] CVQGrid* GetGrid() const noexcept { return m_grid; }
  [[nodiscard]] int column() const noexcept { return m_col; }
  [[nodiscard]] int row() const noexcept { return m_row; }
  // Repaints the cell's rectangle.
  void InvalidateItem();

protected:
  void draw_text_cell(iGrid_canvas& canvas, const Vu_rect& r, bool focused, std::string_view text);

private:
  std::string m_text;
  bool m_editable = false;
  int m_align = 0;
  bool m_has_font_colour = false, m_has_uniform_colour = false;
  std::uint32_t m_font_colour = 0, m_uniform_colour = 0;
  std::optional<CLogFont> m_font;
  CVQGrid* m_grid = nullptr;
  int m_col = -1, m_row = -1;
};

// The rows of a grid: how many there are. Subclasses hold what each row shows.
class CVQDocPort {
public:
  virtual ~CVQDocPort() = default;
  [[nodiscard]] virtual int GetCount() const = 0;
};

// An entry of a grid's context menu: the command it sends and its text; a
// command of 0 is a separator, -1 opens a sub-menu (with its caption) that
// -2 closes.
struct Grid_menu_entry {
  int id = 0;  // 0: a separator
  std::string text;
  bool enabled = true;
};

// Commands of the grid's own context menu, handled by its factory.
namespace grid_menu_command {
inline constexpr int insert_header_row = 33010;
inline constexpr int remove_header_row = 33011;
inline constexpr int new_text_column = 33013;
inline constexpr int new_column = 33017;
}  // namespace grid_menu_command

// A stored preset: its name and the columns it shows, in order, each named by
// its preset id (a number) or its name, with a width (-1: the factory's own).
struct Grid_preset_column {
  std::string key;
  int width = -1;
};
struct Grid_preset {
  std::string name;
  std::int32_t type = 0;
  std::vector<Grid_preset_column> columns;
};
// Reads "Name: col[=width], col[=width]..."; false with the problem when malformed.
bool parse_grid_preset(std::string_view text, Grid_preset& preset, std::string& error);

// What a grid asks of the program: columns, titles, widths and the cells.
class CVQItemFactory {
public:
  virtual ~CVQItemFactory() = default;
  [[nodiscard]] virtual int GetColNumber() const = 0;
  [[nodiscard]] virtual int GetRowNumber() const = 0;
  [[nodiscard]] virtual std::string GetColumnTitle(int col) = 0;
  [[nodiscard]] virtual int GetColumnSize(int /*col*/) { return 100; }
  [[nodiscard]] virtual int GetGridRowSize() { return 18; }
  // The columns at the left that stay in place when the grid scrolls sideways.
  [[nodiscard]] virtual int GetFixedColNumber() const { return 0; }
  // The cell of a row and column, owned by the grid; null shows nothing.
  [[nodiscard]] virtual std::unique_ptr<CVQGridItem> CreateCellItem(int col, int row) = 0;
  // A cell the factory keeps itself (the grid shows it but does not own it);
  // null: the grid asks CreateCellItem.
  [[nodiscard]] virtual CVQGridItem* HeldCellItem(int /*col*/, int /*row*/) { return nullptr; }
  // The cell of an extra header or footer row (fixed rows 1.., the header
  // rows first); null shows nothing.
  [[nodiscard]] virtual std::unique_ptr<CVQGridItem> CreateFixedCellItem(int /*col*/, int /*fixed_row*/) {
    return nullptr;
  }
  // A click on a column title.
  virtual void OnHeaderClick(int /*col*/) {}
  // The user drags a column's right edge in the title row: the width while
  // dragging, then once more with final set when the button is let go.
  virtual void OnColSizeChanging(int /*col*/, int /*width*/, bool /*final*/) {}
  // The user dragged a column's title onto the place of another (grid
  // columns), or out of the grid: the factory moves or hides its column.
  virtual void MoveColToPosition(int /*from*/, int /*to*/) {}
  virtual void ColumnDragOut(int /*col*/) {}
  // The rows the grid shows are about to change their first row, then did (scrolling).
  virtual void OnBeginScroll() {}
  virtual void ScrollVTo(int /*top_row*/) {}
  // A command of the grid's menus or of a script; 1 when handled.
  virtual int OnCommand(int /*id*/, std::intptr_t /*param*/) { return 0; }
  // The context menu opened on a cell or title (by the mouse) or at the
  // focused cell (by the keys): the grid's own entries; false: no menu.
  virtual bool BuildContextMenu(std::vector<Grid_menu_entry>& menu, const Grid_hit& where, bool by_mouse);
  // The focus moved to another row (previous -1 when there was none).
  virtual void OnNewItemFocused(int /*row*/, int /*previous_row*/) {}
  // The typed search over the rows: the first row from `from_row` on (going
  // round) whose cell in the column shows a text beginning with `text`,
  // ASCII letters in any case; -1 when none does.
  [[nodiscard]] virtual int FindTypedRow(int col, int from_row, std::string_view text);
  // Puts the preset's columns, order and widths into the factory's columns.
  virtual void ApplyPreset(const Grid_preset& /*preset*/) {}
  // --- presets ---
  void RemoveAllPresets() noexcept;
  // Registers a preset text; false with the problem when it is malformed.
  bool SetPresetString(std::string_view text, std::int32_t type, std::string& error);
  [[nodiscard]] int FindPreset(std::string_view name) const;  // -1 when none has the name
  [[nodiscard]] const std::vector<Grid_preset>& GetPresets() const noexcept { return m_presets; }
  // Applies the preset at the index (ApplyPreset) and makes it the current one; false outside the list.
  bool ReadPreset(int index);
  [[nodiscard]] const std::string& GetPresetName() const noexcept { return m_preset_name; }
  // True once a preset was applied since the last reset.
  [[nodiscard]] bool isPresetChanged(bool reset) noexcept;
  void SetGrid(CVQGrid* grid) noexcept { m_grid = grid; }
  [[nodiscard]] CVQGrid* GetGrid() const noexcept { return m_grid; }
  // Set while the grid shows (its page is the active one).
  void SetActive(bool on) noexcept { m_active = on; }
  [[nodiscard]] bool IsActive() const noexcept { return m_active; }
  // Set while the grid window handles the user's keys and mouse.
  void SetInUserInputProcessing(bool on) noexcept { m_in_user_input = on; }
  [[nodiscard]] bool GetInUserInputProcessing() const noexcept { return m_in_user_input; }

private:
  std::vector<Grid_preset> m_presets;
  std::string m_preset_name;
  bool m_preset_changed = false;
  CVQGrid* m_grid = nullptr;
  bool m_active = false;
  bool m_in_user_input = false;
};

// The factory of a grid that shows exactly one cell, which it keeps: the
// column is as wide as the grid's window and the row as high. A cell given
// replaces (and deletes) the one before. Without a cell, or once the held
// cell lost its server (it is deleted then), the grid shows a default cell:
// blank, in the header's colour, taking no input.
class CVQOneItemFactory final : public CVQItemFactory {
public:
  void SetItem(std::unique_ptr<CVQGridItem> item);
  // The cell given (null when none, or once it lost its server).
  [[nodiscard]] CVQGridItem* GetItem() const noexcept { return m_item.get(); }
  // The cell the grid shows: the one given, else the default cell.
  [[nodiscard]] CVQGridItem* GetShownItem();
  [[nodiscard]] int GetColNumber() const override { return 1; }
  [[nodiscard]] int GetRowNumber() const override { return 1; }
  [[nodiscard]] std::string GetColumnTitle(int /*col*/) override { return {}; }
  [[nodiscard]] int GetColumnSize(int col) override;
  [[nodiscard]] int GetGridRowSize() override;
  [[nodiscard]] std::unique_ptr<CVQGridItem> CreateCellItem(int /*col*/, int /*row*/) override { return nullptr; }
  [[nodiscard]] CVQGridItem* HeldCellItem(int col, int row) override {
    return col == 0 && row == 0 ? GetShownItem() : nullptr;
  }
  // No column or header-row commands: the grid has no menu of its own.
  bool BuildContextMenu(std::vector<Grid_menu_entry>& /*menu*/, const Grid_hit& /*where*/, bool /*by_mouse*/) override {
    return false;
  }

private:
  std::unique_ptr<CVQGridItem> m_item;
  std::unique_ptr<CVQGridItem> m_default;
};

// header: the title row; fixed: an extra header or footer row (row is its
// fixed row, 1..); cell: a data row.
enum class Grid_part { none, header, fixed, cell };
struct Grid_hit {
  Grid_part part = Grid_part::none;
  int col = -1, row = -1;
  // The row among all the grid's rows: 0 the title, then the extra header
  // rows, the data rows and the footer rows; -1 outside them.
  int grid_row = -1;
  Vu_point in_cell{};  // the point relative to the cell's top left
  Vu_rect cell{};
};

class CVQGrid {
public:
  CVQGrid() = default;
  CVQGrid(const CVQGrid&) = delete;
  CVQGrid& operator=(const CVQGrid&) = delete;
  virtual ~CVQGrid() = default;

  // The grid does not own its factory.
  void SetFactory(CVQItemFactory* factory);
  [[nodiscard]] CVQItemFactory* GetFactory() const noexcept { return m_factory; }
  // The client area in pixels.
  void SetClientSize(int width, int height);
  [[nodiscard]] int client_width() const noexcept { return m_width; }
  [[nodiscard]] int client_height() const noexcept { return m_height; }
  // Column widths and the row height, asked of the factory anew.
  void UpdateLayout();
  [[nodiscard]] int GetColNumber() const noexcept { return static_cast<int>(m_widths.size()); }
  [[nodiscard]] int GetRowNumber() const;
  [[nodiscard]] int row_height() const noexcept { return m_row_height; }
  [[nodiscard]] int header_height() const noexcept { return m_title_row ? m_row_height + 2 : 0; }
  // A grid without its title row starts with its first data row.
  void SetTitleRow(bool shown);
  [[nodiscard]] bool title_row_shown() const noexcept { return m_title_row; }
  // Drop-down buttons drawn on every cell that has one, not only the focused cell's.
  void SetButtonsAlwaysShown(bool on) noexcept { m_buttons_shown = on; }
  [[nodiscard]] bool buttons_always_shown() const noexcept { return m_buttons_shown; }
  // Rows fixed at the top and the bottom: the title row and `rows` - 1 more,
  // the last `footer` of which stay at the bottom of the window.
  void SetFixedRows(int rows, int footer);
  [[nodiscard]] int header_rows_no() const noexcept { return 1 + m_extra_header + m_footer; }
  [[nodiscard]] int footer_rows_no() const noexcept { return m_footer; }
  // All rows: the title, extra header, data and footer rows.
  [[nodiscard]] int grid_row_count() const { return header_rows_no() + GetRowNumber(); }
  // The top of the first data row and the top of the footer rows.
  [[nodiscard]] int data_top() const noexcept { return header_height() + m_extra_header * m_row_height; }
  [[nodiscard]] int footer_top() const noexcept;
  [[nodiscard]] int column_width(int col) const;
  void set_column_width(int col, int width);
  // The column whose right edge, in the title row, lies within 3 pixels of
  // the point (the last such edge); -1 when none.
  [[nodiscard]] int column_edge_at(Vu_point p) const;
  // A width the user gives a column: shown at once and told to the factory.
  void ResizeColumn(int col, int width, bool final);
  // Where a title dragged away is let go: the column under the point (the
  // last one right of them), -1 outside the window (the column is dragged
  // out).
  [[nodiscard]] int column_drop_at(Vu_point p) const;
  // A title dragged from a column and let go at the point: the factory moves
  // the column there or hides it; the last column shown is never dragged out.
  void DropColumn(int from, Vu_point p);

  // Scrolling by whole rows; the first row shown is clamped to the rows.
  [[nodiscard]] int top_row() const noexcept { return m_top; }
  void ScrollTo(int top);
  void ScrollBy(int rows) { ScrollTo(m_top + rows); }
  // Rows that fit the client area below the header (at least 1).
  [[nodiscard]] int page_rows() const;
  // The last first row that still fills the window.
  [[nodiscard]] int max_top_row() const;
  void EnsureVisible(int row);
  // Scrolling sideways: the fixed columns stay at the left, the others
  // show from the first scrolled column on (never before the fixed ones);
  // a column scrolled away has an empty rectangle at the fixed ones' edge.
  [[nodiscard]] int fixed_columns() const noexcept { return m_fixed_cols; }
  [[nodiscard]] int left_col() const noexcept { return m_left; }
  void ScrollHTo(int col);
  void EnsureColumnVisible(int col);

  [[nodiscard]] Vu_rect cell_rect(int col, int row) const;
  [[nodiscard]] Vu_rect header_rect(int col) const;
  // The rectangle of a fixed row's cell (fixed rows 1.., the header rows first).
  [[nodiscard]] Vu_rect fixed_rect(int col, int fixed_row) const;
  [[nodiscard]] Grid_hit HitTest(Vu_point p) const;

  // The cell of a shown row (made when first asked); null for a row out of view.
  [[nodiscard]] CVQGridItem* GetItem(int col, int row);
  [[nodiscard]] std::size_t live_item_count() const noexcept { return m_items.size(); }
  // The cell of a fixed row (made when first asked); null outside them.
  [[nodiscard]] CVQGridItem* GetFixedItem(int col, int fixed_row);
  // Drops every cell (the rows or columns changed); they are made again when shown.
  void RefreshContents();
  // Drops the cells of one row.
  void RefreshRow(int row);

  [[nodiscard]] int focus_col() const noexcept { return m_focus_col; }
  [[nodiscard]] int focus_row() const noexcept { return m_focus_row; }
  // Moves the focus (clamped to the grid) and scrolls it into view; a focus
  // on a header or footer row comes back to the data rows.
  void SetFocusCell(int col, int row);
  // The focus on a cell of an extra header or footer row (fixed rows 1..,
  // the header rows first); false for a row the grid does not have. The
  // data row focused before stays focus_row() for when the focus comes back.
  bool SetFocusFixedCell(int col, int fixed_row);
  // The fixed row holding the focus, 0 while it is on a data row.
  [[nodiscard]] int focus_fixed_row() const noexcept { return m_focus_fixed; }
  // The row of the focus among all the grid's rows (as Grid_hit::grid_row).
  [[nodiscard]] int focus_grid_row() const;
  // The rectangle of the focused cell, fixed or not.
  [[nodiscard]] Vu_rect focus_rect() const;
  void MoveFocus(int dcol, int drow) { SetFocusCell(m_focus_col + dcol, m_focus_row + drow); }

  void Paint(iGrid_canvas& canvas);

  // Told of rectangles to repaint and of scrolling (the window sets these).
  std::function<void(const Vu_rect&)> on_invalidate;
  std::function<void()> on_scrolled;
  void Invalidate(const Vu_rect& r) {
    if (on_invalidate) on_invalidate(r);
  }
  void InvalidateAll() { Invalidate({0, 0, m_width, m_height}); }

private:
  void drop_rows_out_of_view();
  [[nodiscard]] static std::uint64_t key(int col, int row) noexcept {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) | static_cast<std::uint32_t>(col);
  }

  CVQItemFactory* m_factory = nullptr;
  int m_width = 0, m_height = 0;
  std::vector<int> m_widths;
  int m_row_height = 18;
  int m_top = 0;
  int m_fixed_cols = 0, m_left = 0;
  int m_focus_col = 0, m_focus_row = 0;
  int m_focus_fixed = 0;
  int m_extra_header = 0, m_footer = 0;
  bool m_title_row = true;
  bool m_buttons_shown = false;
  std::map<std::uint64_t, std::unique_ptr<CVQGridItem>> m_items;
  std::map<std::uint64_t, std::unique_ptr<CVQGridItem>> m_fixed_items;
};

}  // namespace vqgrd

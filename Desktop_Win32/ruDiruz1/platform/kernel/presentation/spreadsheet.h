// The kernel's spreadsheet model that grid windows show and edit. Columns x
// and rows y are 1-based with 0 for the header, except the cursor and the
// Access*Attribs records, which are 0-based. INT_MAX as a bound is open.
// Cells live sparsely; attribute records are kept for cells, columns, rows,
// the sheet and the even/odd defaults, each with only the values set on it.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/object_model/q_item.h"
#include "platform/zoZE010/variant.h"

namespace kernel {

class iSpreadsheet;

// Cell kinds of an attribute record.
enum Sheet_cell_kind : int {
  sheet_kind_text = 1,
  sheet_kind_check = 2,
  sheet_kind_list = 3,
  sheet_kind_picture = 4,
  sheet_kind_icon = 5,
  sheet_kind_date = 6,
};

// Flags of IsFlagSet.
enum : int { sheet_flag_auto_height = 1, sheet_flag_wrap = 2 };

struct Sheet_border {
  int style = 0;  // 0 none; 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot; 7 and up doubled
  std::uint32_t color = 0;
  friend bool operator==(const Sheet_border&, const Sheet_border&) = default;
};

// One attribute record. A merged record is made default and then prepared
// from the most particular record to the sheet's: the first value set wins.
class iSpreadsheet_attr_data {
public:
  void MakeDefault() { *this = iSpreadsheet_attr_data{}; }
  // Takes every value that `from` sets and this record does not.
  void Prepare(const iSpreadsheet_attr_data* from);

  [[nodiscard]] int GetCellKind() const { return m_kind.value_or(sheet_kind_text); }
  [[nodiscard]] bool IsReadOnly() const { return m_read_only.value_or(false); }
  [[nodiscard]] bool IsCollapsed() const { return m_collapsed.value_or(false); }
  [[nodiscard]] bool IsInInterfaceMode() const { return m_interface_mode.value_or(false); }
  [[nodiscard]] bool IsAutoStartEditOn() const { return m_auto_start_edit.value_or(false); }
  [[nodiscard]] bool IsAutoStopEditOn() const { return m_auto_stop_edit.value_or(true); }
  [[nodiscard]] bool IsMultiline() const { return m_multiline.value_or(false); }
  [[nodiscard]] bool AreHeadersVisible() const { return m_headers.value_or(true); }
  [[nodiscard]] bool AreGridLinesVisible() const { return m_grid_lines.value_or(true); }
  [[nodiscard]] std::uint32_t GetBackColor() const { return m_back_color.value_or(0xFFFFFFu); }
  [[nodiscard]] std::uint32_t GetFontColor() const { return m_font_color.value_or(0u); }
  [[nodiscard]] int GetBlendingLevel() const { return m_blending.value_or(0); }
  [[nodiscard]] int GetHatchStyle() const { return m_hatch.value_or(-1); }
  [[nodiscard]] std::uint32_t GetHatchColor() const { return m_hatch_color.value_or(0u); }
  [[nodiscard]] int GetBitmapId() const { return m_bitmap.value_or(0); }
  // 0 left, 1 centre, 2 right.
  [[nodiscard]] int GetAlignment() const { return m_alignment.value_or(0); }
  [[nodiscard]] Sheet_border GetLeftBorder() const { return m_left_border.value_or(Sheet_border{}); }
  [[nodiscard]] Sheet_border GetTopBorder() const { return m_top_border.value_or(Sheet_border{}); }
  // The height the row's text asked for (0 while none is computed).
  [[nodiscard]] int GetDynHeight() const { return m_dyn_height.value_or(0); }
  [[nodiscard]] bool HasDynHeight() const { return m_dyn_height.has_value(); }
  void ClearDynHeight() { m_dyn_height.reset(); }
  [[nodiscard]] int GetHScrollInterval() const { return m_h_scroll_interval.value_or(0); }
  [[nodiscard]] bool IsVertScrollbarVisible() const { return m_vert_bar.value_or(true); }
  [[nodiscard]] bool IsHorzScrollbarVisible() const { return m_horz_bar.value_or(true); }
  [[nodiscard]] bool IsFlagSet(int flag) const { return (m_flags.value_or(0) & flag) != 0; }
  [[nodiscard]] bool IsModified() const { return m_modified.value_or(false); }
  [[nodiscard]] std::string GetCellFormat() const { return m_format.value_or(std::string{}); }
  [[nodiscard]] std::string GetFontName() const { return m_font_name.value_or(std::string{"Arial"}); }
  [[nodiscard]] int GetFontHeight() const { return m_font_height.value_or(-11); }

  void SetCellKind(int kind) { m_kind = kind; }
  void SetReadOnly(bool on) { m_read_only = on; }
  void SetCollapsed(bool on) { m_collapsed = on; }
  void SetInterfaceMode(bool on) { m_interface_mode = on; }
  void SetAutoStartEdit(bool on) { m_auto_start_edit = on; }
  void SetAutoStopEdit(bool on) { m_auto_stop_edit = on; }
  void SetMultiline(bool on) { m_multiline = on; }
  void SetHeadersVisible(bool on) { m_headers = on; }
  void SetGridLinesVisible(bool on) { m_grid_lines = on; }
  void SetBackColor(std::uint32_t color) { m_back_color = color; }
  void SetFontColor(std::uint32_t color) { m_font_color = color; }
  void SetHatch(int style, std::uint32_t color) {
    m_hatch = style;
    m_hatch_color = color;
  }
  void SetBitmapId(int id) { m_bitmap = id; }
  void SetAlignment(int alignment) { m_alignment = alignment; }
  void SetLeftBorder(Sheet_border border) { m_left_border = border; }
  void SetTopBorder(Sheet_border border) { m_top_border = border; }
  void SetDynHeight(int height) { m_dyn_height = height; }
  void SetScrollbarsVisible(bool vert, bool horz) {
    m_vert_bar = vert;
    m_horz_bar = horz;
  }
  void SetFlags(int flags) { m_flags = flags; }
  void SetModified(bool on) { m_modified = on; }
  void SetCellFormat(std::string format) { m_format = std::move(format); }
  void SetFont(std::string name, int height) {
    m_font_name = std::move(name);
    m_font_height = height;
  }

private:
  std::optional<int> m_kind, m_blending, m_hatch, m_bitmap, m_alignment, m_dyn_height, m_h_scroll_interval, m_flags,
      m_font_height;
  std::optional<bool> m_read_only, m_collapsed, m_interface_mode, m_auto_start_edit, m_auto_stop_edit, m_multiline,
      m_headers, m_grid_lines, m_vert_bar, m_horz_bar, m_modified;
  std::optional<std::uint32_t> m_back_color, m_font_color, m_hatch_color;
  std::optional<Sheet_border> m_left_border, m_top_border;
  std::optional<std::string> m_format, m_font_name;
};

// A cell with handlers of its own, asked before the sheet's; a nonzero answer
// ends the dispatch without the sheet.
class iSpreadsheet_cell {
public:
  virtual ~iSpreadsheet_cell() = default;
  virtual int OnLButtonDown(iSpreadsheet&, int /*x*/, int /*y*/) { return 0; }
  virtual int OnLButtonDblClk(iSpreadsheet&, int /*x*/, int /*y*/) { return 0; }
  virtual int OnKeyDown(iSpreadsheet&, int /*x*/, int /*y*/, int /*key*/, int /*mods*/) { return 0; }
  virtual int OnPreSelectAction(iSpreadsheet&, int /*x*/, int /*y*/) { return 0; }
  virtual int OnSelectAction(iSpreadsheet&, int /*x*/, int /*y*/) { return 0; }
  virtual int OnStartEdit(iSpreadsheet&, int /*x*/, int /*y*/) { return 0; }
  virtual int OnStopEdit(iSpreadsheet&, int /*x*/, int /*y*/, const variant& /*value*/) { return 0; }
  // Whether the cell asks "OnStartEdit" of the text editor before the first change.
  [[nodiscard]] virtual bool has_callback__OnStartEdit() const { return false; }
  // A key in the cell's running text edit, the caret at `offset`; nonzero handles it.
  virtual int OnEditKeyDown(iSpreadsheet&, int /*x*/, int /*y*/, int /*offset*/, int /*key*/, int /*mods*/) { return 0; }
  // A list cell's own choices and choice, when it has them.
  [[nodiscard]] virtual bool has_callback__on_combo_collection() const { return false; }
  [[nodiscard]] virtual bool has_callback__on_combo_choice() const { return false; }
  virtual int OnComboCollection(iSpreadsheet&, int /*x*/, int /*y*/, qSet*& /*choices*/) { return 0; }
  virtual int OnComboChoice(iSpreadsheet&, int /*x*/, int /*y*/, const variant& /*choice*/) { return 0; }
};

struct Sheet_area {
  int left = 0, top = 0, right = -1, bottom = -1;
  [[nodiscard]] bool empty() const noexcept { return right < left || bottom < top; }
  [[nodiscard]] bool contains(int x, int y) const noexcept {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
  friend bool operator==(const Sheet_area&, const Sheet_area&) = default;
};

// One selection area with its focused point and style bits.
class CCalcSpreadsheetSelectionData {
public:
  Sheet_area area;
  int focused_x = 1, focused_y = 1;
  int style = 0x19;  // a single cell: bit 0 focus frame, 1 highlight; a range: 2 border, 3 focus frame, 4 highlight
  [[nodiscard]] int GetStyle() const noexcept { return style; }
};

class CCalcSpreadsheetRowData {
public:
  bool valid = true;
  [[nodiscard]] bool IsValid() const noexcept { return valid; }
};

// Modifier bits of OnKeyDown.
enum : int { sheet_mod_alt = 1, sheet_mod_ctrl = 2, sheet_mod_shift = 4 };

class iSpreadsheet {
public:
  iSpreadsheet();
  virtual ~iSpreadsheet() = default;
  iSpreadsheet(const iSpreadsheet&) = delete;
  iSpreadsheet& operator=(const iSpreadsheet&) = delete;

  // Extent.
  void GetActiveRange(int& l, int& t, int& r, int& b) const;
  [[nodiscard]] int GetActiveRangeLeft() const { return m_active.left; }
  [[nodiscard]] int GetActiveRangeTop() const { return m_active.top; }
  [[nodiscard]] int GetActiveRangeRight() const { return m_active.right; }
  [[nodiscard]] int GetActiveRangeBottom() const { return m_active.bottom; }
  // A range whose corners are reversed or below 1 is refused (false).
  bool SetActiveRange(int l, int t, int r, int b);
  [[nodiscard]] virtual int GetMinCellX() const;
  [[nodiscard]] virtual int GetMinCellY() const;
  [[nodiscard]] virtual int GetMaxCellX() const;
  [[nodiscard]] virtual int GetMaxCellY() const;

  // Pixel sizes.
  [[nodiscard]] virtual int GetColumnWidth(int x) const;
  void SetColumnWidth(int x, int width);
  [[nodiscard]] virtual int GetRowHeight(int y) const;
  void SetRowHeight(int y, int height);
  // The height the text of row y asks for; -1 drops it (to be computed again).
  void SetDynRowHeight(int y, int height);
  void SetDefaultSizes(int column_width, int row_height);
  [[nodiscard]] int GetFrozenAreaX() const { return m_frozen_x; }
  [[nodiscard]] int GetFrozenAreaY() const { return m_frozen_y; }
  // Columns 1..x-1 and rows 1..y-1 stay in place; 0 for none.
  void GetFrozenAreaPos(int& x, int& y) const {
    x = m_frozen_x;
    y = m_frozen_y;
  }
  void SetFrozenAreaPos(int x, int y);
  [[nodiscard]] bool IsFrozenAreaActive() const { return m_frozen_x > 0 || m_frozen_y > 0; }
  [[nodiscard]] bool IsFrozenAreaDrawn() const { return m_frozen_drawn; }
  void SetFrozenAreaDrawn(bool on) { m_frozen_drawn = on; }
  [[nodiscard]] virtual std::string GetColumnName(int x) const;
  [[nodiscard]] virtual std::string GetRowName(int y) const;
  void SetColumnName(int x, std::string name);

  // Cells.
  [[nodiscard]] iSpreadsheet_cell* get_cell(int x, int y) const;
  void set_cell(int x, int y, std::unique_ptr<iSpreadsheet_cell> cell);
  [[nodiscard]] virtual variant GetCellValue(int x, int y) const;
  // False for a cell outside the sheet (x or y below 1).
  virtual bool SetCellValue(int x, int y, const variant& value);

  // Attribute records (1-based getters; null where none is set; `create`
  // makes one).
  iSpreadsheet_attr_data* GetCellAttribs(int x, int y, bool create);
  iSpreadsheet_attr_data* GetColumnAttribs(int x, bool create);
  iSpreadsheet_attr_data* GetRowAttribs(int y, bool create);
  // The same, 0-based, read only.
  [[nodiscard]] const iSpreadsheet_attr_data* AccessCellAttribs(int x, int y) const;
  [[nodiscard]] const iSpreadsheet_attr_data* AccessColAttribs(int x) const;
  [[nodiscard]] const iSpreadsheet_attr_data* AccessRowAttribs(int y) const;
  // Row data of 0-based row y, null when the row keeps none.
  [[nodiscard]] const CCalcSpreadsheetRowData* AccessRowData(int y) const;
  void SetRowDataValid(int y, bool valid);

  iSpreadsheet_attr_data sheet_attribs;
  iSpreadsheet_attr_data even_row_attribs, odd_row_attribs, even_col_attribs, odd_col_attribs;
  [[nodiscard]] const iSpreadsheet_attr_data* GetSheetAttribs() const { return &sheet_attribs; }

  // Cursor, 0-based.
  [[nodiscard]] int GetCursorX() const { return m_cursor_x; }
  [[nodiscard]] int GetCursorY() const { return m_cursor_y; }
  void SetCursorPos(int x, int y);

  // Selection areas; set 0 always exists.
  std::vector<CCalcSpreadsheetSelectionData> selections;
  [[nodiscard]] int GetSelectionFocusedX(int n) const;
  [[nodiscard]] int GetSelectionFocusedY(int n) const;
  void SetSelectionFocusedPoint(int x, int y, int n);
  [[nodiscard]] Sheet_area GetSelectedArea(int n) const;
  void SetSelectedArea(int l, int t, int r, int b, int n);
  [[nodiscard]] bool IsSelectedAreaEmpty(int n) const;
  // Removes set n (set 0 stays, emptied).
  void RemoveSelection(int n);
  [[nodiscard]] const CCalcSpreadsheetSelectionData* get_selection(int n) const;

  // Structure: cells, sizes and attributes after the place move along.
  void InsertRows(int at, int count);
  void DeleteRows(int at, int count);
  void InsertColumns(int at, int count);
  void DeleteColumns(int at, int count);
  // Moves the cells of `area` by (dx, dy); cells moved onto a place replace it.
  void ShiftCells(const Sheet_area& area, int dx, int dy);
  // The kernel's shift of the cells of a band, by mode: 0 columns l..r-1 of
  // rows t..b open (the cells from l move right by r-l); 1 rows t..b-1 of
  // columns l..r open (the cells from t move down by b-t); 2 and 3 close
  // them again (their cells go, those after them move back). Other modes, or
  // a band whose far side is not after its near one, do nothing (false).
  bool ShiftCells(int l, int t, int r, int b, int mode);

  // Events; a nonzero answer consumes the event.
  virtual int OnLButtonDown(int /*x*/, int /*y*/) { return 0; }
  virtual int OnLButtonDblClk(int /*x*/, int /*y*/) { return 0; }
  virtual int OnKeyDown(int /*x*/, int /*y*/, int /*key*/, int /*mods*/) { return 0; }
  virtual int OnPreSelectAction(int /*x*/, int /*y*/) { return 0; }
  virtual int OnSelectAction(int /*x*/, int /*y*/) { return 0; }
  virtual int OnStartEdit(int /*x*/, int /*y*/) { return 0; }
  // The value an edit ends with; a handler refuses it by raising an error
  // whose text says why.
  virtual int OnStopEdit(int /*x*/, int /*y*/, const variant& /*value*/) { return 0; }
  // The text editor's questions: whether a change may begin (asked only when
  // the sheet has the callback), and a key typed in it with the caret at
  // `offset` ("UserInput" holds the text typed so far); nonzero handles it.
  [[nodiscard]] virtual bool has_callback__OnStartEdit() const { return false; }
  virtual int OnEditKeyDown(int /*x*/, int /*y*/, int /*offset*/, int /*key*/, int /*mods*/) { return 0; }
  // The items a list cell offers (nonzero with a set), and the one chosen.
  virtual int OnComboCollection(int /*x*/, int /*y*/, qSet*& /*choices*/) { return 0; }
  virtual int OnComboChoice(int /*x*/, int /*y*/, const variant& /*choice*/) { return 0; }

  // Hooks.
  virtual bool run_on_validate_row(int /*y*/) { return false; }
  virtual void run_on_flush_spreadsheet_view(int /*how*/) {}

  // Offers an event to the cell's handler, then to the sheet's: the cell's
  // nonzero answer ends it unconsumed (false); the sheet's nonzero consumes it.
  template <typename Cell_call, typename Sheet_call>
  bool dispatch(int x, int y, Cell_call&& on_cell, Sheet_call&& on_sheet) {
    if (iSpreadsheet_cell* c = get_cell(x, y); c && on_cell(*c) != 0) return false;
    return on_sheet() != 0;
  }

private:
  using Key = std::pair<int, int>;  // (x, y)
  Sheet_area m_active{1, 1, INT_MAX, INT_MAX};
  int m_default_width = 80, m_default_height = 18;
  std::map<int, int> m_widths, m_heights;
  std::map<int, std::string> m_column_names;
  int m_frozen_x = 0, m_frozen_y = 0;
  bool m_frozen_drawn = true;
  std::map<Key, variant> m_values;
  std::map<Key, std::unique_ptr<iSpreadsheet_cell>> m_cells;
  std::map<Key, iSpreadsheet_attr_data> m_cell_attribs;  // 0-based keys
  std::map<int, iSpreadsheet_attr_data> m_col_attribs, m_row_attribs;
  std::map<int, CCalcSpreadsheetRowData> m_row_data;
  int m_cursor_x = 0, m_cursor_y = 0;
};

// What a grid window keeps known to the kernel: its place in the window
// side's registry, its pending dirty cell range and the model it shows.
struct Spreadsheet_communicator {
  int index = -1;
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  iSpreadsheet* model = nullptr;
  [[nodiscard]] bool dirty() const noexcept { return right >= left && bottom >= top; }
  void clear_dirty() noexcept {
    left = top = INT_MAX;
    right = bottom = -1;
  }
};

// What the kernel asks of the grid windows; the desktop implements it and
// stores its address in `spreadsheet_interface` at start-up.
class Spreadsheet_interface {
public:
  virtual ~Spreadsheet_interface() = default;
  virtual bool is_editing() = 0;
  virtual int edited_column() = 0;
  virtual int edited_row() = 0;
  virtual void end_edit() = 0;
  virtual int has_cell_editor() = 0;
  virtual void set_editor_store_flag(bool flag) = 0;
  virtual void queue_shift_cells(int a, int b, int c, int d, int e) = 0;
  virtual void queue_insert_columns(int a, int b) = 0;
  virtual void queue_insert_rows(int a, int b) = 0;
  virtual void queue_shift_cells_2(int a, int b, int c, int d, int e) = 0;
  virtual void queue_delete_columns(int a, int b) = 0;
  virtual void queue_delete_rows(int a, int b, int c, int d, int e) = 0;
  virtual int queue_edit_at(int a, int b, int c) = 0;
  virtual void request_cell_edit(iSpreadsheet* model, int x, int y, int value) = 0;
  virtual void scroll_to(iSpreadsheet* model, int column, int row) = 0;
  virtual int get_first_visible_row(iSpreadsheet* model) = 0;
  virtual int get_first_visible_column(iSpreadsheet* model) = 0;
  virtual int invalidate_all(iSpreadsheet* model, bool ensure_visible) = 0;
  virtual void rebind_item(iSpreadsheet* model, qItem* item) = 0;
  virtual int invalidate_range(iSpreadsheet* model, int left, int top, int right, int bottom, int ignored) = 0;
};

extern Spreadsheet_interface* spreadsheet_interface;

}  // namespace kernel

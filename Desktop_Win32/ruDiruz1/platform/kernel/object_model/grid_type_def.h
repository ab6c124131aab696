#pragma once
// The kernel's binding of a stored grid definition (a "GridType" item) for
// the grids of repository dialogs: its column definitions in the user's
// order, with the widths and hidden columns the user gave them, its fixed
// columns and the cells of its extra header and footer rows. The UI storage
// keeps one per definition item and context-settings name, for as long as
// the store is open: a grid reopened shows the columns as the user left them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kernel {

class qItem;
class qType;
class CUIStorage;

// One cell of a header or footer row: the row among the header (or footer)
// rows, 0 first, and the Basic expression it shows.
class CColumnFooterDef {
public:
  CColumnFooterDef(std::int32_t pos, std::string expression) : m_pos(pos), m_expression(std::move(expression)) {}
  [[nodiscard]] std::int32_t getPos() const noexcept { return m_pos; }
  [[nodiscard]] const std::string& getExpression() const noexcept { return m_expression; }

private:
  std::int32_t m_pos;
  std::string m_expression;
};

// What a stored column keeps beyond the definition's own fields; the grid
// takes it as stored.
struct Stored_grid_column {
  int index = 0;  // its place among the stored columns, 0 first
  std::int32_t type = 0, fld_id = 0, presentation_type = 0, combo_context = 0;
  std::string idx_name, collection, select_action, new_data_action, combo_columns, main_column, combo_items_type;
};

struct CGridColumnDef {
  std::string name, source, destination, presentation, caption, format;
  std::int32_t pos = 0;  // negative: the definition gives no column
  std::uint32_t flags = 0;
  std::int32_t id = 0;     // the stored column's id
  std::int32_t width = 0;  // 0: the width of the column's type
  bool visible = true;
  std::vector<CColumnFooterDef> headers, footers;
  std::optional<Stored_grid_column> stored;  // none: a column made by the kernel

  [[nodiscard]] const std::string& getName() const noexcept { return name; }
  [[nodiscard]] const std::string& getSourceExpr() const noexcept { return source; }
  [[nodiscard]] const std::string& getDestExpr() const noexcept { return destination; }
  [[nodiscard]] const std::string& getPresentation() const noexcept { return presentation; }
  [[nodiscard]] const std::string& getCaption() const noexcept { return caption; }
  [[nodiscard]] const std::string& getFormat() const noexcept { return format; }
  [[nodiscard]] std::int32_t getPos() const noexcept { return pos; }
};

class CGridTypeDef {
public:
  CGridTypeDef(std::int32_t grid_type_id, std::string context_name)
      : m_grid_type_id(grid_type_id), m_context(std::move(context_name)) {}

  // Reads the stored definition: its columns in stored order (one without
  // an expression gives no column), "FixedColumns", and the cells of its
  // "Expressions" in "HeaderRows" header rows (rows 1..) and "FooterRows"
  // footer rows after them; without either count, rows 1 to the highest
  // one a cell names are header rows.
  // A definition that keeps presets or a user's settings of its own is
  // bound but not working: its grids read it themselves. Bound again, the
  // columns read before keep the user's order, widths and hidden state.
  void bind(const qItem& grid_type);
  [[nodiscard]] bool is_bound() const noexcept { return m_bound; }
  // What the last binding found wrong in the stored definition (and left out).
  [[nodiscard]] const std::vector<std::string>& problems() const noexcept { return m_problems; }
  [[nodiscard]] bool isWorking() const noexcept { return m_bound && m_working; }

  [[nodiscard]] std::int32_t grid_type_id() const noexcept { return m_grid_type_id; }
  [[nodiscard]] const std::string& context_name() const noexcept { return m_context; }
  [[nodiscard]] int column_count() const noexcept { return static_cast<int>(m_columns.size()); }
  // The definition at a position (those giving no column follow the others); null outside.
  [[nodiscard]] const CGridColumnDef* _getColumnInfoByPos(int pos) const noexcept;
  [[nodiscard]] int _getFixedColumns() const noexcept { return m_fixed; }
  [[nodiscard]] int header_rows() const noexcept { return m_header_rows; }
  [[nodiscard]] int footer_rows() const noexcept { return m_footer_rows; }
  // The stored row-select action ("" none).
  [[nodiscard]] const std::string& action_on_row_select() const noexcept { return m_row_select; }

  // A definition without columns takes the listed type's properties
  // (collections and binaries left out), each "self.<name>".
  void ReadDefaultPresetFromDef(const qType* listed);

  // The user's changes: a width and a move by position among all columns, a
  // column dragged out by its place among the shown ones (the last one
  // shown stays); nothing outside them.
  void setColumnSize(int pos, int width);
  void userColumnDragOut(int shown);
  void moveColToPosition(int from, int to);
  // The header rows and footer rows the user left, and the cells of the
  // column at a position in them.
  void set_header_cells(int pos, std::vector<CColumnFooterDef> headers, std::vector<CColumnFooterDef> footers);

  // The settings name of a preset value: trimmed, ASCII letters lower case,
  // every character that is no letter, digit or '_' made '_'.
  [[nodiscard]] static std::string ConvertToContextSettingsName(std::string_view text);
  // The context settings of that name for the definition item: those the
  // storage has, else a copy of the item's own definition (as the user left
  // it) kept by the storage under the name; null when the storage has no
  // definition of the item.
  static CGridTypeDef* GenerateContextSettings(CUIStorage& storage, std::int32_t grid_type_id,
                                               const std::string& name);

  // The grid the settings were generated for (never dereferenced here).
  void set_owner(const void* owner) noexcept { m_owner = owner; }
  [[nodiscard]] const void* owner() const noexcept { return m_owner; }

  // For definitions built in code: the columns in order (one without an
  // expression gives no column).
  void set_columns(std::vector<CGridColumnDef> columns);
  void set_rows(int fixed_columns, int header_rows, int footer_rows) noexcept;
  void set_working(bool on) noexcept { m_bound = true, m_working = on; }

private:
  void renumber();
  std::int32_t m_grid_type_id;
  std::string m_context;
  std::vector<CGridColumnDef> m_columns;
  int m_fixed = 0, m_header_rows = 0, m_footer_rows = 0;
  std::string m_row_select;
  std::vector<std::string> m_problems;
  bool m_bound = false, m_working = false;
  const void* m_owner = nullptr;
};

}  // namespace kernel

// The columns of an entity grid: one record per column (what it shows, how
// it writes back, its drop-down), the table that keeps their names unique
// identifiers with a name map, and the header and footer cell expressions.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "grids/entity/row_sensor_cache.h"

namespace entity_column_flag {
inline constexpr std::uint32_t generated = 0x04;
inline constexpr std::uint32_t reference = 0x10;
inline constexpr std::uint32_t allow_none = 0x20;
inline constexpr std::uint32_t item_column = 0xC4;
inline constexpr std::uint32_t icons_shown = 0x80;
}  // namespace entity_column_flag

// Cell-type codes of a column's values.
namespace column_type {
inline constexpr std::int32_t text = 0;
inline constexpr std::int32_t integer = 1;
inline constexpr std::int32_t string = 2;
inline constexpr std::int32_t number = 3;
inline constexpr std::int32_t date = 6;
inline constexpr std::int32_t check = 7;
inline constexpr std::int32_t binary = 10;
inline constexpr std::int32_t collection = 258;
inline constexpr std::int32_t reference = 259;
}  // namespace column_type

struct CEntityFactoryColumn {
  CEntityFactoryColumn() = default;
  CEntityFactoryColumn(std::string name, std::int32_t type, std::int32_t fld_id, std::uint32_t flags,
                       std::string expression, std::string expression_dest, std::string idx_name,
                       std::int32_t preset_id)
      : Type(type), Name(std::move(name)), Expression(std::move(expression)),
        ExpressionDest(std::move(expression_dest)), IdxName(std::move(idx_name)), Flags(flags), FldId(fld_id),
        PresetId(preset_id) {}

  std::int32_t Type = 0;
  std::string Name;
  std::string Caption;
  std::string FormatStr;
  std::string Expression;
  std::string ExpressionDest;
  std::string IconExpression;
  std::string IdxName;
  std::uint32_t Flags = 0;
  std::int32_t FldId = 0;
  std::int32_t PresetId = 0;
  bool AlignRight = false;
  std::string PresentationData;
  std::int32_t PresentationType = 0;
  std::string Collection;
  std::string SelectAction;
  std::string OnHdrClick;
  std::string NewDataAction;
  std::string ComboColumns;
  std::string MainColumn;
  std::string ComboFocusItem;
  std::string ComboItemsType;
  std::int32_t ComboContext = 0;
  std::string StateExpression;
  std::int32_t ComboWidth = 0;
  std::int32_t ComboHeight = 0;
  std::string TypeAccepted;
  std::uint32_t PaletteModes = 0;
  // The width a preset gives the column (0: the width of its type).
  int preset_width = 0;
  // The sensors of the rows near the last row asked (owned; made on first use).
  std::shared_ptr<Row_sensor_cache> RowSensors;

  // Where input is written: the destination, else the value's expression.
  [[nodiscard]] const std::string& destination() const noexcept {
    return ExpressionDest.empty() ? Expression : ExpressionDest;
  }
};

// A name made an identifier: every character that is no letter or digit becomes "_".
[[nodiscard]] std::string column_identifier(std::string_view name);

class Entity_column_table {
public:
  [[nodiscard]] int size() const noexcept { return static_cast<int>(m_columns.size()); }
  [[nodiscard]] bool empty() const noexcept { return m_columns.empty(); }
  // Null outside the table.
  [[nodiscard]] const CEntityFactoryColumn* at(int index) const noexcept;
  [[nodiscard]] CEntityFactoryColumn* at(int index) noexcept;
  // Puts the record at the index (-1 or beyond the end appends; inside
  // replaces): its name is made an identifier and unique ("_1", "_2"...).
  // Answers the index.
  int put(CEntityFactoryColumn column, int index = -1);
  void remove(int index);
  // Moves a record to another index, with its header and footer cell
  // expressions; answers its index (-1 when from is outside the table).
  int move(int from, int to);
  void clear();
  // -1 when absent.
  [[nodiscard]] int find(std::string_view name) const;
  // The last generated column of the type (0: any) with the expression; -1 none.
  [[nodiscard]] int find_generated(std::int32_t type_id, std::string_view expression) const;
  // Removes the columns whose flags meet the mask (0xFFFF: any flags) and whose type is the type id.
  void remove_of_type(std::int32_t type_id, std::uint32_t mask);
  [[nodiscard]] std::int32_t position_to_preset(int pos) const;
  [[nodiscard]] int preset_to_position(std::int32_t id) const;
  [[nodiscard]] const std::vector<CEntityFactoryColumn>& columns() const noexcept { return m_columns; }

  // Header and footer cell expressions by (column, row); an empty one removes the entry.
  void set_header_expression(int col, int row, std::string expression);
  [[nodiscard]] const std::string* header_expression(int col, int row) const;
  void clear_header_expressions() { m_headers.clear(); }
  // Moves the expressions of rows first..last by `by` rows, in every column.
  void shift_header_rows(int first, int last, int by);
  // Drops the expressions of a row in every column.
  void drop_header_row(int row);

private:
  void rebuild_names();
  std::vector<CEntityFactoryColumn> m_columns;
  std::unordered_map<std::string, int> m_names;
  std::map<std::pair<int, int>, std::string> m_headers;
};

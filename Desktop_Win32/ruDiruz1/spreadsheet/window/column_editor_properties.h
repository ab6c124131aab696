// The column editor's vocabulary and its property transfers: every property
// of a column and of the general spreadsheet settings has a display name, and
// the editor reads and writes a property only through its name.
//
// Names are compared as the editor compares them everywhere: equal lengths,
// then the platform collation. An enumerated value is stored as the index of
// its name; a stored index that names nothing reads as the table's first name.
//
// Where the values live in the kernel's records: a column keeps its caption
// (its name), width, type, margins, search mode, switches and coordinate role
// in its own fields; every other column property is the expression definition
// (set, N) of the column, a number being kept as its decimal text. The general
// settings keep their switches in fields and every other setting as
// expression definition N, the index of its name. A value written reads back
// as written (a number as the number, an enumerated value by its name or its
// flag value).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/kernel/presentation/presentation_library.h"
#include "platform/zoZE010/variant.h"

namespace column_editor_names {

// The name of a presentation's base column definitions, proposed for a new preset.
inline constexpr std::string_view initial_preset_name = "Initial";

extern const std::array<std::string_view, 78> column_property_names;
extern const std::array<std::string_view, 9> expression_set_property_names;
extern const std::array<std::string_view, 22> cell_type_names;
extern const std::array<std::string_view, 3> coordinate_role_names;
extern const std::array<std::string_view, 3> none_forcing_names;
extern const std::array<std::string_view, 118> spreadsheet_setting_names;
extern const std::array<std::string_view, 5> period_names;
// Position p of a full list shows the name of index order[p].
extern const std::array<int, 78> column_property_display_order;
extern const std::array<int, 118> spreadsheet_setting_display_order;
// The column properties shown while no tree level is chosen.
extern const std::array<int, 6> reduced_column_properties;

// Equal lengths and the platform collation equal.
[[nodiscard]] bool names_equal(std::string_view a, std::string_view b) noexcept;
// The index of the first equal name, -1 when none.
[[nodiscard]] int find_name(std::span<const std::string_view> table, std::string_view name) noexcept;
// The name of an index; the first name for an index outside the table.
[[nodiscard]] std::string_view name_at(std::span<const std::string_view> table, long index) noexcept;

// A cell type's code by name: "TEXT" (1) for a name of no cell type.
[[nodiscard]] int cell_type_code(std::string_view name) noexcept;
// "None" (0) and "Default" (0) for a name of none.
[[nodiscard]] int coordinate_role_from_name(std::string_view name) noexcept;
[[nodiscard]] int none_forcing_from_name(std::string_view name) noexcept;

}  // namespace column_editor_names

// What a read value is: a plain value, a yes/no value or one chosen from a
// list of names.
namespace property_value_kind {
inline constexpr int plain = 0;
inline constexpr int yes_no = 1;
inline constexpr int named = 2;
}  // namespace property_value_kind

// The value of a column's property on an expression set (-1: every set's
// definition); no value for a name of no column property and for "Numbering"
// and "Column id".
[[nodiscard]] variant column_definition_to_value(const kernel::Column_definition_record& column,
                                                 std::string_view name, int set, int& value_kind);
// Writes the property; false, with nothing changed, where the read gives no
// value for the name.
bool value_to_column_definition(kernel::Column_definition_record& column, std::string_view name,
                                const variant& value, int set);

// The value of a general setting; no value for a name of no setting and for
// the settings the editor does not handle.
[[nodiscard]] variant column_settings_to_value(const kernel::General_spreadsheet_presentation_settings& settings,
                                               std::string_view name, int& value_kind);
// Writes the setting; false, with nothing changed, for the same names.
bool value_to_column_settings(kernel::General_spreadsheet_presentation_settings& settings, std::string_view name,
                              const variant& value);

// The cell of a property's value as the editor shows it: a text, a number,
// "Yes"/"No" for a yes/no value, empty for no value.
[[nodiscard]] std::string property_value_text(const variant& value, int value_kind);

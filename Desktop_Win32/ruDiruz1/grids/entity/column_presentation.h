// A column's presentation parameters: the "_pp" variables that presentation
// code assigns, read back from the Basic interpreter into the column's record,
// and the presentation type of a presentation name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "grids/entity/entity_factory_column.h"
#include "platform/kernel/basic/basic_value.h"

class Viz_interpreter;

// Presentation types of a column's drawn value.
namespace presentation_type {
inline constexpr std::int32_t none = -1;
inline constexpr std::int32_t text = 0;
inline constexpr std::int32_t colour = 1;
inline constexpr std::int32_t pattern = 8;
inline constexpr std::int32_t line = 12;
inline constexpr std::int32_t check = 10;
inline constexpr std::int32_t date = 11;
inline constexpr std::int32_t super_line = 5;         // the value names the line's part
inline constexpr std::int32_t picture = 6;            // the value names a picture of the project
inline constexpr std::int32_t super_line_start = 9;   // the value names the start's part
inline constexpr std::int32_t super_line_parts = 20;  // "start, line, end" part ids
}  // namespace presentation_type

// The strict integer reading: unset or null 0; integers and booleans by
// their 32-bit value; a text by its decimal value ("" 0); numbers and spans
// by their integral part; an object (a store item or any other) 0, so that
// no address leaves Basic; anything else 0.
[[nodiscard]] std::int32_t presentation_strict_int(const basic_value& value);
// The plain integer reading: the value as a 32-bit integer, 0 when it is none.
[[nodiscard]] std::int32_t presentation_plain_int(const basic_value& value);
// The text reading: the value as text, "" when unset, null or an object.
[[nodiscard]] std::string presentation_plain_text(const basic_value& value);

// Reads the column variables, "_ppType" to "_ppTypeAccepted" in that order,
// and applies each one's rule to the record right after reading it.
void read_column_presentation(Viz_interpreter& interpreter, CEntityFactoryColumn& column);

// "TXT" 0, "COL" 1, "SL" 5, "AF" 6, "PAT" 8, "SLE" 9, "WINLINE" 12, "SLF" 20;
// -1 for any other name. The name is compared whole; the text is not touched.
[[nodiscard]] std::int32_t presentation_type_of(std::string_view name);

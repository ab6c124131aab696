/*
 * Turns loosely typed Basic variables into the fields of a column record. Three readers convert
 * one value each and answer 0 or an empty text where there is nothing usable, and
 * read_column_presentation runs them over the interpreter's variables. For most fields that empty
 * answer means "keep what the record has", so a record filled beforehand supplies the defaults.
 */
#include "grids/entity/column_presentation.h"

#include <charconv>
#include <cmath>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_value.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

// Out of range gives 0, not the nearest limit: 3.9 gives 3, -3.9 gives -3, 3e9 and NaN give 0. The
// test has to come before the cast, which is undefined for such values.
std::int32_t clamp_integral(double d) {
  if (!std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0) return 0;
  return static_cast<std::int32_t>(std::trunc(d));
}

// from_chars stops at the first character that is no digit and leaves n alone when it fails, so "
// 12px" gives 12, while "abc", "+5" and "99999999999" give 0. Only leading spaces are skipped, not
// tabs.
std::int32_t decimal_of(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::int32_t n = 0;
  std::from_chars(text.data() + i, text.data() + text.size(), n);
  return n;
}

}  // namespace

std::int32_t presentation_strict_int(const basic_value& value) {
  switch (value.kind()) {
    case value_kind::boolean:
    case value_kind::integer:
      return static_cast<std::int32_t>(value.raw_int());
    case value_kind::string:
      return decimal_of(value.raw_string());
    case value_kind::number:
    case value_kind::currency:
    case value_kind::span:
      return clamp_integral(value.raw_double());
    default:
      return 0;
  }
}

std::int32_t presentation_plain_int(const basic_value& value) {
  if (value.is_empty() || value.is_null() || value.is_object()) return 0;
  try {
    return value.to_long();
  } catch (const basic_exeption&) {
    return 0;
  }
}

std::string presentation_plain_text(const basic_value& value) {
  if (value.is_empty() || value.is_null() || value.is_object()) return {};
  try {
    return value.to_string();
  } catch (const basic_exeption&) {
    return {};
  }
}

void read_column_presentation(Viz_interpreter& vm, CEntityFactoryColumn& column) {
  auto text = [&vm](std::string_view name) { return presentation_plain_text(vm.GetValue(name)); };
  auto plain = [&vm](std::string_view name) { return presentation_plain_int(vm.GetValue(name)); };
  // An empty text leaves the field as it was, so a variable can replace a field but cannot clear
  // it.
  auto set_text = [&text](std::string_view name, std::string& field) {
    if (std::string t = text(name); !t.empty()) field = std::move(t);
  };

  // Unset and "TXT" both read as 0 here, and both leave the record's types alone.
  const std::int32_t type = presentation_strict_int(vm.GetValue("_ppType"));
  if (type != 0) {
    column.PresentationType = type;
    if (type == presentation_type::check) column.Type = column_type::check;
    if (type == presentation_type::date) column.Type = column_type::date;
    if (type == presentation_type::colour) column.Type = column_type::integer;
  }
  // Written on every call, unlike its neighbours: an unset variable turns right alignment off.
  column.AlignRight = presentation_strict_int(vm.GetValue("_ppAlignRight")) != 0;
  set_text("_ppCollection", column.Collection);
  set_text("_ppSelectAction", column.SelectAction);
  set_text("_ppOnHdrClick", column.OnHdrClick);
  set_text("_ppNewDataAction", column.NewDataAction);
  set_text("_ppComboColumnsSource", column.ComboColumns);
  set_text("_ppComboMainColumn", column.MainColumn);
  set_text("_ppComboFocusItem", column.ComboFocusItem);
  set_text("_ppComboItemsType", column.ComboItemsType);
  if (const std::int32_t context = plain("_ppComboContext"); context != 0) column.ComboContext = context;
  set_text("_ppCtrlFormat", column.FormatStr);
  // Asks the type just read, not the record's, so the palette bits stay when "_ppType" is unset.
  if (type == presentation_type::colour) {
    // bit 1 the user's palette, bit 0 the locked palette
    column.PaletteModes = (column.PaletteModes & ~3u) | (plain("_ppUserPaletteMode") != 0 ? 2u : 0u) |
                          (plain("_ppLockPaletteMode") != 0 ? 1u : 0u);
  }
  if (type == presentation_type::pattern) {
    // a pattern always offers "<none>"
    column.Flags |= entity_column_flag::allow_none;
  } else if (const std::int32_t none = plain("_ppAllowNone"); none == 1) {
    column.Flags |= entity_column_flag::allow_none;
  } else if (none != 0) {
    // Three outcomes: 1 sets the flag, 0 or unset keeps it, any other number clears it.
    column.Flags &= ~entity_column_flag::allow_none;
  }
  set_text("_ppStateExpression", column.StateExpression);
  set_text("_ppIconExpression", column.IconExpression);
  const std::int32_t width = plain("_ppComboWidth"), height = plain("_ppComboHeight");
  // The two sizes go together: a width of 200 with no height stores 200 and 0.
  if (width != 0 || height != 0) {
    column.ComboWidth = width;
    column.ComboHeight = height;
  }
  set_text("_ppTypeAccepted", column.TypeAccepted);
}

std::int32_t presentation_type_of(std::string_view name) {
  struct Named {
    std::string_view name;
    std::int32_t type;
  };
  static constexpr Named names[] = {{"TXT", 0}, {"PAT", 8}, {"SL", 5},  {"SLF", 20},
                                    {"SLE", 9}, {"AF", 6},  {"COL", 1}, {"WINLINE", 12}};
  for (const Named& n : names)
    if (n.name == name) return n.type;
  return presentation_type::none;
}

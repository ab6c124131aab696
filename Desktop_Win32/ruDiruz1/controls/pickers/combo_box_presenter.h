// What the data-bound combo knows of its data, apart from its window: the
// value and write expressions, the "_pp" settings the builder read, the key
// its list's elements are found by, the name of the list's presentation and
// the flags of the list it opens.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zoZE010/variant.h"

// The combo's presentation variables, in the order the builder reads them;
// type word 0x30000 an integer, 0xd0000 a text.
struct Combo_presentation_parameter {
  const char* name;
  std::uint32_t type_word;
};
inline constexpr std::uint32_t pp_integer = 0x30000, pp_text = 0xd0000;
inline constexpr std::array<Combo_presentation_parameter, 18> combo_presentation_parameter_table{{
    {"_ppType", pp_integer},
    {"_ppCollection", pp_text},
    {"_ppSelectAction", pp_text},
    {"_ppNewDataAction", pp_text},
    {"_ppComboColumnsSource", pp_text},
    {"_ppComboFocusItem", pp_text},
    {"_ppComboMainColumn", pp_text},
    {"_ppComboContext", pp_integer},
    {"_ppAllowNone", pp_integer},
    {"_ppComboWidth", pp_integer},
    {"_ppComboHeight", pp_integer},
    {"_ppTypeAccepted", pp_text},
    {"_ppIconExpression", pp_text},
    {"_ppActionOnNewElement", pp_text},
    {"_ppActionOnF4", pp_text},
    {"_ppComboFilter", pp_text},
    {"_ppComboOptionsItemSource", pp_text},
    {"_ppComboOrderExpr", pp_text},
}};

// The eighteen values, read in table order; a text that does not exist is
// empty and an integer 0.
struct Combo_presentation_parameters {
  std::array<std::string, 18> texts;
  std::array<std::int32_t, 18> numbers{};
  [[nodiscard]] const std::string& text(std::string_view name) const;
  [[nodiscard]] std::int32_t number(std::string_view name) const;
};
// Reads them through a reader of one variable (name, type word).
using Combo_parameter_reader = std::function<variant(const char* name, std::uint32_t type_word)>;
[[nodiscard]] Combo_presentation_parameters combo_presentation_parameters_lookup(const Combo_parameter_reader& read);

// A key the list's elements are found by: the code of its entry (12 the
// value entry, 20 a key entry, 0 none) and its expression.
struct Combo_key_expression {
  int code = 0;
  std::string text;
};
[[nodiscard]] Combo_key_expression find_key_expression(std::string_view columns_source);

// Whether an element whose key evaluated to `key` is the one for `value`.
// Raises variant error 50 for keys of one kind (or both objects) that do
// not compare.
[[nodiscard]] bool combo_key_matches(const variant& key, const variant& value);

namespace combo_popup_flag {
inline constexpr std::uint32_t table = 0x1, keep_table = 0x2, collection = 0x4, sorted_by_key = 0x8,
                               none_entry = 0x40, own_display = 0x200;
}  // namespace combo_popup_flag

class Combo_box_presenter {
public:
  // The write text as given; the value text, or its value entry when it is
  // written as a columns source.
  void set_expressions(std::string value, std::string write);
  // The settings this combo uses, in the builder's order.
  void apply_parameters(const Combo_presentation_parameters& p);

  [[nodiscard]] const std::string& value_expression() const noexcept { return m_value; }
  [[nodiscard]] const std::string& write_expression() const noexcept { return m_write; }
  [[nodiscard]] const std::string& collection_expression() const noexcept { return m_collection; }
  [[nodiscard]] const std::string& select_action() const noexcept { return m_select_action; }
  [[nodiscard]] const std::string& columns_source() const noexcept { return m_columns_source; }
  [[nodiscard]] const std::string& filter() const noexcept { return m_filter; }
  [[nodiscard]] const std::string& options_item_source() const noexcept { return m_options_item_source; }
  [[nodiscard]] const std::string& order_expression() const noexcept { return m_order; }
  [[nodiscard]] std::int32_t combo_type() const noexcept { return m_type; }
  [[nodiscard]] std::int32_t allow_none() const noexcept { return m_allow_none; }

  // The key the list's element for the value is found by: the columns
  // source's key entry, else the value expression; empty when the columns
  // source has no value or key entry (nothing is searched).
  [[nodiscard]] std::string search_key() const;
  // The name of the list's presentation: "<type>__<collection>" for a
  // collection list ("0" without a type), "<type>::<property>" for a
  // reference's list.
  [[nodiscard]] std::string presentation_name(const std::string* type_name, std::string_view property) const;
  // The list offers the empty choice: always with "_ppAllowNone" 1, with 0
  // when the value is a reference that may refer to none, never otherwise.
  [[nodiscard]] bool offers_none(bool value_is_reference, std::uint32_t property_flags) const noexcept;
  // The first of the entries whose key (as `key_of` evaluates it on the
  // entry) matches the value; -1 when none does.
  [[nodiscard]] static int find_item_by_value(const std::vector<variant>& entries,
                                              const std::function<variant(const variant&)>& key_of,
                                              const variant& value);

private:
  std::string m_value, m_write, m_collection, m_select_action, m_columns_source, m_filter, m_options_item_source,
      m_order;
  std::int32_t m_type = 0;
  std::int32_t m_allow_none = 0;
};

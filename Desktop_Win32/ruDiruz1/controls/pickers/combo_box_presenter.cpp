/*
 * Turns the combo's settings into the answers its list needs. The lookup reads the variables into
 * arrays that share the table's indices, and apply_parameters copies out those the presenter
 * keeps. search_key draws on both the columns source and the value expression, so set_expressions
 * and apply_parameters must both have run before it. The search then evaluates a key per entry and
 * leaves the comparison to combo_key_matches.
 */
#include "controls/pickers/combo_box_presenter.h"

#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/presentation/combo_columns_source.h"

namespace {
// An unknown name gives the table's size, one past the last index, which the bounds checks in text
// and number turn into an empty text or 0.
std::size_t parameter_index(std::string_view name) {
  for (std::size_t k = 0; k < combo_presentation_parameter_table.size(); ++k)
    if (name == combo_presentation_parameter_table[k].name) return k;
  return combo_presentation_parameter_table.size();
}

bool is_integer_code(unsigned code) noexcept {
  return code == variant::vt_long || code == variant::vt_long_19 || code == variant::vt_long_21;
}
bool is_number_code(unsigned code) noexcept { return code == variant::vt_number || code == variant::vt_number_22; }

// The value read as the key's kind; false when it cannot be.
template <class F>
bool converted(F&& read) {
  // A value that cannot be read as the key's kind counts as no match, so the search goes on to the
  // next entry. Exceptions other than variant_error pass through.
  try {
    return read();
  } catch (const variant_error&) {
    return false;
  }
}
}  // namespace

const std::string& Combo_presentation_parameters::text(std::string_view name) const {
  // Static, because the function returns a reference that must stay valid after the call.
  static const std::string none;
  const std::size_t k = parameter_index(name);
  return k < texts.size() ? texts[k] : none;
}

std::int32_t Combo_presentation_parameters::number(std::string_view name) const {
  const std::size_t k = parameter_index(name);
  return k < numbers.size() ? numbers[k] : 0;
}

Combo_presentation_parameters combo_presentation_parameters_lookup(const Combo_parameter_reader& read) {
  Combo_presentation_parameters p;
  for (std::size_t k = 0; k < combo_presentation_parameter_table.size(); ++k) {
    const auto& entry = combo_presentation_parameter_table[k];
    // Without a reader the variable is treated as an empty variant. One of the two arrays is
    // filled per index, so asking text for an integer setting gives an empty string, and number
    // for a text setting gives 0.
    const variant v = read ? read(entry.name, entry.type_word) : variant();
    if (entry.type_word == pp_text)
      p.texts[k] = v.IsEmpty() ? std::string() : v.to_string().str();
    else
      p.numbers[k] = static_cast<std::int32_t>(v.to_long());
  }
  return p;
}

Combo_key_expression find_key_expression(std::string_view columns_source) {
  if (columns_source.empty()) return {};
  kernel::ppCombo_columns_source_parser parser(columns_source);
  // The first value or key entry in source order wins, so a value entry written before a key entry
  // is the one returned.
  for (kernel::Combo_columns_token t = parser.next(); t.kind != kernel::Combo_columns_token::end; t = parser.next())
    if (t.kind == kernel::Combo_columns_token::entry &&
        (t.code == kernel::Combo_columns_token::value || t.code == kernel::Combo_columns_token::key))
      return {t.code, t.text};
  return {};
}

// The order of the tests matters: empties are settled first, then nulls, and after that the key's
// kind decides how the value is converted. An empty side matches an empty text or a zero on the
// other, but not a date.
bool combo_key_matches(const variant& key, const variant& value) {
  const unsigned kc = key.GetTypeCode();
  if (value.IsEmpty()) {
    if (key.IsEmpty()) return true;  // empty compares as 0
    if (kc == variant::vt_string) return key.GetString()->view().empty();
    if (kc == variant::vt_date) return false;
    return converted([&] { return key.to_double() == 0.0; });
  }
  const unsigned vc = value.GetTypeCode();
  if (key.IsEmpty()) {
    if (vc == variant::vt_string) return value.GetString()->view().empty();
    if (vc == variant::vt_date) return false;
    return converted([&] { return value.to_double() == 0.0; });
  }
  // Once neither side is empty, a null matches nothing, not even another null.
  if (key.IsFlagOn(variant::null_flag) || value.IsFlagOn(variant::null_flag)) return false;
  if (kc == variant::vt_string) return key.GetString()->str() == value.to_string().str();
  if (is_integer_code(kc))
    return converted([&] { return key.to_long() == value.converted_to(variant::vt_long).to_long(); });
  if (kc == variant::vt_bool)
    return converted([&] { return key.to_bool() == value.converted_to(variant::vt_bool).to_bool(); });
  if (is_number_code(kc))
    return converted([&] { return key.to_number() == value.converted_to(variant::vt_number).to_number(); });
  if (kc == variant::vt_date)
    return converted([&] { return key.to_date() == value.converted_to(variant::vt_date).to_date(); });
  if (kc == variant::vt_item) return vc == variant::vt_item && key.GetItem() == value.GetItem();
  if (kc == variant::vt_long_ref) return converted([&] { return key.to_long() == value.to_long(); });
  // The blocks are dereferenced, so their contents are compared and not their addresses.
  if (kc == variant::vt_memory)
    return vc == variant::vt_memory && *key.GetMemory() == *value.GetMemory();
  if (kc == variant::vt_span)
    return vc == variant::vt_span && key.GetSpan()->GetTotalMinutes() == value.GetSpan()->GetTotalMinutes();
  // Reached by key kinds not handled above. The throw is outside converted, so it ends the whole
  // search in find_item_by_value instead of skipping one entry.
  if (kc == vc) variant::Throw(variant_error::type_mismatch);
  return false;
}

void Combo_box_presenter::set_expressions(std::string value, std::string write) {
  m_write = std::move(write);
  // Copied, not moved, since the parser still reads value below. The whole text stays as the
  // expression when no value entry is found.
  m_value = value;
  kernel::ppCombo_columns_source_parser parser(value);
  for (kernel::Combo_columns_token t = parser.next(); t.kind != kernel::Combo_columns_token::end; t = parser.next())
    if (t.kind == kernel::Combo_columns_token::entry && t.code == kernel::Combo_columns_token::value) {
      m_value = t.text;
      break;
    }
}

void Combo_box_presenter::apply_parameters(const Combo_presentation_parameters& p) {
  // A name that does not match the table exactly raises no error; it reads as empty or 0. Calling
  // this again overwrites the earlier settings, including with empty ones.
  m_collection = p.text("_ppCollection");
  m_select_action = p.text("_ppSelectAction");
  m_allow_none = p.number("_ppAllowNone");
  m_columns_source = p.text("_ppComboColumnsSource");
  m_type = p.number("_ppType");
  m_filter = p.text("_ppComboFilter");
  m_options_item_source = p.text("_ppComboOptionsItemSource");
  m_order = p.text("_ppComboOrderExpr");
}

std::string Combo_box_presenter::search_key() const {
  const Combo_key_expression key = find_key_expression(m_columns_source);
  if (key.code == 0) return {};
  // An entry that is present but has no text falls back to the value expression; with no such
  // entry at all the line above has already returned an empty key.
  return key.text.empty() ? m_value : key.text;
}

std::string Combo_box_presenter::presentation_name(const std::string* type_name, std::string_view property) const {
  const std::string type = type_name ? *type_name : std::string("0");
  // The collection takes precedence and the property is then ignored: type "7" with collection
  // "Orders" gives "7__Orders", while property "Owner" without a collection gives "7::Owner".
  if (!m_collection.empty()) return type + "__" + m_collection;
  return type + "::" + std::string(property);
}

bool Combo_box_presenter::offers_none(bool value_is_reference, std::uint32_t property_flags) const noexcept {
  if (m_allow_none == 1) return true;
  // 0 is also the member's initial value, so until settings are applied the property decides. Both
  // the reference and its flag are needed.
  if (m_allow_none == 0) return value_is_reference && (property_flags & kernel::property_flag::none_allowed) != 0;
  return false;
}

int Combo_box_presenter::find_item_by_value(const std::vector<variant>& entries,
                                            const std::function<variant(const variant&)>& key_of,
                                            const variant& value) {
  // Stops at the first match, so among duplicate keys the earliest entry wins and key_of is not
  // run on the rest.
  for (std::size_t k = 0; k < entries.size(); ++k)
    if (combo_key_matches(key_of(entries[k]), value)) return static_cast<int>(k);
  return -1;
}

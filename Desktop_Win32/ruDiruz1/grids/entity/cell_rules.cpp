#include "grids/entity/cell_rules.h"

#include <algorithm>
#include <cctype>

#include "common/containers/text_case.h"
#include "grids/entity/entity_factory_column.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/zoZE010/vq_date.h"

Cell_kind cell_kind_of(std::int32_t type, std::int32_t presentation_type, bool tree_column) {
  if (tree_column) return Cell_kind::tree;
  switch (type) {
    case 0:
    case 2:
    case 10:
      return Cell_kind::value_list;
    case 1:
    case 3:
    case 5:
      return presentation_type == 1 ? Cell_kind::palette : Cell_kind::right_value_list;
    case 6:
      return Cell_kind::date;
    case 7:
      return Cell_kind::check;
    default:
      return Cell_kind::entity_list;
  }
}

std::int32_t column_type_of_value(const variant& value) {
  switch (value.GetTypeCode()) {
    case variant::vt_long:
    case variant::vt_long_19:
    case variant::vt_long_21:
      return column_type::integer;
    case 9:
      return column_type::check;
    case variant::vt_string:
      return column_type::string;
    case variant::vt_number:
    case variant::vt_number_22:
      return column_type::number;
    case variant::vt_date:
      return column_type::date;
    case 12:
      return column_type::reference;
    default:
      return column_type::text;
  }
}

long cell_whole_number(const variant& value) {
  if (value.IsEmpty() || value.IsFlagOn(variant::null_flag)) return 0;
  return value.to_long();
}

std::optional<long> drawn_value_number(const variant& value) {
  const unsigned kind = value.GetTypeCode();
  if (value.IsEmpty() || kind < 3 || kind > 5) return std::nullopt;
  if (kind != variant::vt_long || value.IsFlagOn(variant::null_flag)) return 0;
  return value.to_long();
}

std::string cell_text(const variant& value) {
  if (value.IsEmpty()) return {};
  if (value.GetTypeCode() == 12) {
    const auto* item = dynamic_cast<const kernel::qItem*>(value.GetItem());
    return item ? item->GetDisplayText() : std::string();
  }
  try {
    return std::string(value.to_string().view());
  } catch (...) {
    return {};
  }
}

std::optional<variant> parse_cell_date(std::string_view text) {
  const std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string_view::npos) return variant::empty_date();
  const std::string t(text.substr(b, text.find_last_not_of(" \t") - b + 1));
  vq_date d;
  if (!vq_date::Parse(vq_string(t), d)) return std::nullopt;
  return variant(d);
}

bool toggled_check(const variant& value) { return cell_whole_number(value) == 0; }

bool choice_text_less(std::string_view a, std::string_view b) noexcept {
  return std::ranges::lexicographical_compare(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

Prefix_range prefix_range(const std::vector<std::string>& sorted_choices, std::string_view typed) {
  Prefix_range r;
  for (int i = 0; i < static_cast<int>(sorted_choices.size()); ++i) {
    if (starts_with_ignoring_case(sorted_choices[static_cast<std::size_t>(i)], typed)) {
      if (r.first < 0) r.first = i;
      r.end = i + 1;
    } else if (r.first >= 0) {
      break;
    }
  }
  return r;
}

bool Typed_search::type(char c) {
  const std::string next = m_typed + c;
  const Prefix_range r = prefix_range(m_choices, next);
  if (r.empty() && !m_new_data) return false;  // refused: the text stays as it was
  m_typed = next;
  m_current = r.first;
  m_typing = true;
  return true;
}

void Typed_search::backspace() {
  if (m_typed.empty()) return;
  m_typed.pop_back();
  m_typing = false;
  const Prefix_range r = prefix_range(m_choices, m_typed);
  m_current = m_typed.empty() ? -1 : r.first;
}

std::string Typed_search::completion() const {
  if (!m_typing || m_current < 0) return {};
  const std::string& choice = m_choices[static_cast<std::size_t>(m_current)];
  return choice.size() > m_typed.size() ? choice.substr(m_typed.size()) : std::string();
}

void Typed_search::step(int by) {
  if (m_choices.empty() || m_current < 0) return;
  m_current = std::clamp(m_current + by, 0, static_cast<int>(m_choices.size()) - 1);
}

std::uint32_t canvas_colour(long colour) noexcept {
  const auto c = static_cast<std::uint32_t>(colour);
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

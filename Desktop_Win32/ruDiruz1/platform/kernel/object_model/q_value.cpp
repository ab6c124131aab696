#include "platform/kernel/object_model/q_value.h"

#include <array>
#include <cstdio>

namespace kernel {

namespace {
constexpr std::array<std::string_view, 8> kKindNames = {"empty", "i32",    "number", "string",
                                                        "date",  "binary", "ref",    "collection"};
}

std::string_view kind_name(Property_kind kind) noexcept {
  const auto n = static_cast<std::size_t>(kind);
  return n < kKindNames.size() ? kKindNames[n] : std::string_view("?");
}

bool kind_from_name(std::string_view name, Property_kind& kind) noexcept {
  for (std::size_t i = 1; i < kKindNames.size(); ++i) {
    if (names_equal(name, kKindNames[i])) {
      kind = static_cast<Property_kind>(i);
      return true;
    }
  }
  return false;
}

Property_value default_value_of(Property_kind kind) {
  switch (kind) {
    case Property_kind::i32:
      return Property_value(std::int32_t{0});
    case Property_kind::number:
      return Property_value(0.0);
    case Property_kind::string:
      return Property_value(std::string());
    case Property_kind::date:
      return Property_value(q_date{});
    case Property_kind::binary:
      return Property_value(q_binary{});
    case Property_kind::item_ref:
      return Property_value(Item_id{});
    case Property_kind::collection:
      return Property_value(q_elements{});
    case Property_kind::empty:
      break;
  }
  return {};
}

namespace {
std::string ref_text(Item_id id) {
  if (id.is_null()) return "null";
  return "@" + std::to_string(id.origin) + ":" + std::to_string(id.number);
}
std::string number_text(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
}  // namespace

std::string to_display_text(const Property_value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "empty"; }
    std::string operator()(std::int32_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return number_text(v); }
    std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
    std::string operator()(q_date v) const { return "date " + number_text(v.days); }
    std::string operator()(const q_binary& v) const {
      static constexpr char kHex[] = "0123456789abcdef";
      std::string s = "hex \"";
      for (auto b : v.bytes) {
        s += kHex[b >> 4];
        s += kHex[b & 15];
      }
      return s + "\"";
    }
    std::string operator()(Item_id v) const { return ref_text(v); }
    std::string operator()(const q_elements& v) const {
      std::string s = "[";
      for (std::size_t i = 0; i < v.ids.size(); ++i) s += (i ? " " : "") + ref_text(v.ids[i]);
      return s + "]";
    }
  };
  return std::visit(Visitor{}, value.storage());
}

namespace {
constexpr char lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool names_equal(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string fold_name(std::string_view name) {
  std::string s(name);
  for (auto& c : s) c = lower(c);
  return s;
}

}  // namespace kernel

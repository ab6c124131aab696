/*
 * Plain text rules for automation calls: splitting a member name into identifier and name, wording
 * a failure, and recognising a class id. They keep no state and can be called in any order.
 */
#include "script/system_objects/ole_rules.h"

#include <cctype>

Ole_member_name parse_ole_member_name(std::string_view text) {
  Ole_member_name out;
  if (text.empty() || text.front() != ':') {
    out.name = std::string(text);
    return out;
  }
  // after the colon: the number it starts with, read the way atoi reads it
  const std::string_view rest = text.substr(1);
  std::size_t i = 0;
  while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
  bool negative = false;
  if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) negative = rest[i++] == '-';
  std::int64_t number = 0;
  // Digits stop at the first other character, so ":12x" gives 12. Stopping once the number passes
  // 0x80000000 prevents overflow and still leaves it outside the accepted range.
  for (; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])); ++i) {
    number = number * 10 + (rest[i] - '0');
    if (number > 0x80000000LL) break;
  }
  if (negative) number = -number;
  // The range is that of a signed 32-bit number: ":-2147483648" gives an identifier, ":2147483648"
  // only a name. The name is filled in either way.
  if (number != 0 && number >= -0x80000000LL && number <= 0x7fffffffLL)
    out.dispatch_id = static_cast<std::int32_t>(number);
  out.name = std::string(rest);
  return out;
}

std::string ole_error_text(std::uint32_t code, std::string_view description) {
  switch (code) {
    case 0x80020001U:
      return "unknown OLE interface";
    case 0x80020003U:
      return "OLE member not found";
    case 0x80020004U:
      return "parameter not found";
    case 0x80020005U:
      return "OLE type mismatch";
    case 0x80020007U:
      return "non-named argument(s)";
    case 0x80020008U:
      return "wrong variant type";
    case 0x80020009U:
      return std::string(description);
    case 0x8002000AU:
      return "OLE overflow";
    case 0x8002000CU:
      return "unknown LCID (language ID)";
    case 0x8002000EU:
      return "bad parameter count";
    case 0x8002000FU:
      return "parameter isn't optional";
    // An empty text tells the caller that the code has no wording here.
    default:
      return {};
  }
}

std::string ole_failure_message(std::string_view text, std::string_view member) {
  std::string out(text);
  out += " (";
  out += member;
  out += ")";
  return out;
}

// The length check comes first, so an empty key never reaches front() or back(), and every index
// below is valid. Hex digits may be in either case.
bool is_braced_class_id(std::string_view key) noexcept {
  // {8-4-4-4-12}
  if (key.size() != 38 || key.front() != '{' || key.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? key[i] != '-' : !std::isxdigit(static_cast<unsigned char>(key[i]))) return false;
  }
  return true;
}

/*
 * Keeps a table of callable slots under case-folded Basic names and runs them for scripts.
 * call_method finds a slot by its folded name and wraps the raw arguments in Slot_arguments, whose
 * number and item readers turn missing or unsuitable values into 0 or null. The constructor fills
 * in a few slots that only show a message; further ones come in through add_slot.
 * create_system_object makes the instance and hands it to install_system_object.
 */
#include "platform/kernel/basic/store/system_object.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "platform/kernel/basic/basic_exeption.h"

namespace kernel {

std::string Slot_arguments::text(std::size_t i) const {
  const basic_value v = value(i);
  return v.is_empty() ? std::string() : v.to_string();
}

std::int32_t Slot_arguments::number(std::size_t i) const {
  const basic_value v = value(i);
  try {
    switch (v.kind()) {
      case value_kind::integer:
      case value_kind::boolean:
      case value_kind::number:
      case value_kind::currency:
      case value_kind::span:
        return v.to_long();
      // Reads blanks, one optional sign, then digits up to the first other character: " -12abc"
      // gives -12, "abc" gives 0.
      case value_kind::string: {
        const std::string& s = v.raw_string();
        std::size_t p = 0;
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
        bool negative = false;
        if (p < s.size() && (s[p] == '-' || s[p] == '+')) negative = s[p++] == '-';
        std::int64_t n = 0;
        for (; p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])); ++p) {
          n = n * 10 + (s[p] - '0');
          // Checked after each digit, so n stays far below the 64-bit limit however long the text
          // is; "3000000000" reads as 0.
          if (n > 0x7fffffffLL) return 0;
        }
        return static_cast<std::int32_t>(negative ? -n : n);
      }
      default:
        return 0;
    }
  } catch (const basic_exeption&) {
    return 0;  // out of range
  }
}

basic_object_ref Slot_arguments::item(std::size_t i) const {
  const basic_value v = value(i);
  // An object without a platform target counts as no item, whether it came directly or through the
  // table.
  if (v.is_object()) return v.object() && v.object()->platform_target() ? v.object() : nullptr;
  if (!m_handles) return nullptr;
  basic_object_ref o = m_handles->find(number(i));
  return o && o->platform_target() ? o : nullptr;
}

iSystem_ext::iSystem_ext() {
  // The working-time calendar lives in a repository module; these only point there.
  struct Retired {
    const char* name;
    int returns;  // -1: an empty date, 1: the second argument, 0: zero
  };
  for (const Retired r : {Retired{"GetWorkTime", -1}, Retired{"AddWorkTime", 1}, Retired{"SubWorkTime", 1},
                          Retired{"GetWorkTimeBetween", 0}}) {
    const std::string text = std::string("use kavra.") + r.name;
    // The text and the return code are captured by value because the loop's variables are gone
    // when the slot runs.
    add_slot(r.name, [this, text, returns = r.returns](Slot_arguments& args) -> basic_value {
      message_box(text);
      if (returns == 1) return args.value(1);
      if (returns == 0) return basic_value::from_int(0);
      return {};
    });
  }
}

bool iSystem_ext::add_slot(std::string basic_name, Slot slot) {
  if (basic_name.empty() || !slot) return false;
  // The table decides first: a name already taken, in any case, leaves both the slot and the name
  // list as they were.
  if (!m_slots.emplace(basic_name_key(basic_name), std::move(slot)).second) return false;
  m_slot_names.push_back(std::move(basic_name));
  return true;
}

std::vector<std::string> iSystem_ext::member_names() const {
  std::vector<std::string> names = m_slot_names;
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return basic_name_key(a) < basic_name_key(b); });
  return names;
}

bool iSystem_ext::has_slot(std::string_view basic_name) const { return m_slots.count(basic_name_key(basic_name)) != 0; }

void iSystem_ext::message_box(std::string_view text) const {
  if (m_message_box) m_message_box(text);
}

bool iSystem_ext::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  auto it = m_slots.find(basic_name_key(name));
  // False means no such member and leaves result untouched; a slot that returns Empty still counts
  // as called.
  if (it == m_slots.end()) return false;
  Slot_arguments a(args, m_handles);
  result = it->second(a);
  return true;
}

std::shared_ptr<iSystem_ext> create_system_object() {
  std::shared_ptr<iSystem_ext> system(new (std::nothrow) iSystem_ext());
  if (system) install_system_object(system);
  return system;
}

}  // namespace kernel

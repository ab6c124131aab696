#pragma once
// One control of a repository-defined dialog as its builder reads it: the
// kind, place and id, the definition flags, the Basic expressions of its
// state, value and source, and its named text properties ("_pp...").

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace control_kind {
inline constexpr int spreadsheet = 1;
}  // namespace control_kind

struct Control_definition {
  int kind = 0;
  long id = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // pixels of the dialog's client area
  std::uint32_t style = 0;                       // window styles beside WS_CHILD
  // 0x40 locks the row menu's item commands (a test of all of mask & 0x70);
  // 0x200 makes a spreadsheet's selection link follow the multiple selection.
  std::uint32_t flags = 0;
  std::uint32_t presentation_flags = 0;
  std::string state_expression;   // 0 enabled, 1 disabled, 2 hidden
  std::string value_expression;   // a spreadsheet's edit state
  std::string source_expression;  // a spreadsheet's presentation
  std::vector<std::pair<std::string, std::string>> properties;

  // The text of a property; empty when the definition has none.
  [[nodiscard]] std::string property(std::string_view name) const {
    for (const auto& [key, value] : properties)
      if (key == name) return value;
    return {};
  }
};

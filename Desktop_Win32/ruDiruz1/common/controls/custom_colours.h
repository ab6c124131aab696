// The custom colours of the desktop's colour pickers: one process-wide set
// that the project's Basic fills (through "kavraTools"). In user mode the
// pickers offer these colours in place of their standard ones.
//
// The process-wide custom colour set of the colour pickers (`custom_color_set`, filled by Basic
// through its "CustomColorDefinitionSet" face); the pop-up calendar and colour picker with their
// own message loop (in user mode of the custom colour set the picker offers its colours; the table
// opens them too).
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/basic/basic_object.h"

struct Custom_color_definition {
  std::uint32_t color = 0;  // R | G << 8 | B << 16
  std::string name;
  friend bool operator==(const Custom_color_definition&, const Custom_color_definition&) = default;
};

class Custom_color_definition_set {
public:
  void remove_all();
  void add(Custom_color_definition definition);
  [[nodiscard]] std::size_t get_elements_no() const;
  // A copy of the definitions, in the order they were added.
  [[nodiscard]] std::vector<Custom_color_definition> definitions() const;
  [[nodiscard]] int get_user_mode() const;
  void set_user_mode(int mode);

private:
  mutable std::mutex m_mutex;
  std::vector<Custom_color_definition> m_definitions;
  int m_user_mode = 0;
};

// The desktop's one set.
[[nodiscard]] Custom_color_definition_set& custom_color_set() noexcept;

// The set as Basic sees it ("CustomColorDefinitionSet"): Add(colour, name),
// RemoveAll(), GetColor(index) and GetName(index) (from 0; a bad index raises
// a Basic error), and the properties Count (read) and UserMode.
class Custom_color_set_object final : public Basic_object {
public:
  static constexpr std::string_view type_name = "CustomColorDefinitionSet";
  explicit Custom_color_set_object(Custom_color_definition_set& set) noexcept : m_set(&set) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return type_name; }
  bool get_property(std::string_view name, basic_value& out) override;
  bool set_property(std::string_view name, const basic_value& value) override;
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;

private:
  Custom_color_definition_set* m_set;
};

class Viz_interpreter;

// The project's colour tools are methods of the type of the Basic global
// "kavraTools": the one at place 2 fills the custom colour set it is handed,
// the one at place 3 is handed a colour a user offers for the set. Each runs
// the method with its one argument and drops the result; false, running
// nothing, without an interpreter, an object in "kavraTools" or a public
// method at that place. A Basic failure in the method propagates.
namespace colour_tools {
inline constexpr std::size_t fill_set = 2, offer_colour = 3;
}
bool run_colour_tool(Viz_interpreter* basic, std::size_t place, const basic_value& argument);
// Has the tools fill the desktop's set unless it holds colours already.
bool load_custom_colours(Viz_interpreter* basic);
// Hands a colour (R | G << 8 | B << 16) to the tools.
bool offer_custom_colour(Viz_interpreter* basic, std::uint32_t colour);

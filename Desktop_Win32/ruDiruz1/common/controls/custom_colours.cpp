/*
 * Keeps a mutex-guarded set of named colours for the whole process and lets the project's Basic
 * code fill it. load_custom_colours wraps the set in a Custom_color_set_object and hands it to a
 * Basic method through run_colour_tool; that method then calls back into call_method, which stores
 * each colour. Each set operation takes the lock for itself alone, so a sequence of calls is not
 * atomic.
 */
#include "common/controls/custom_colours.h"

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_method_table.h"
#include "platform/kernel/basic/store_vm.h"

void Custom_color_definition_set::remove_all() {
  std::lock_guard lock(m_mutex);
  m_definitions.clear();
}

void Custom_color_definition_set::add(Custom_color_definition definition) {
  std::lock_guard lock(m_mutex);
  m_definitions.push_back(std::move(definition));
}

std::size_t Custom_color_definition_set::get_elements_no() const {
  std::lock_guard lock(m_mutex);
  return m_definitions.size();
}

// Returning a copy lets the caller walk the list without the lock, unaffected by later changes.
std::vector<Custom_color_definition> Custom_color_definition_set::definitions() const {
  std::lock_guard lock(m_mutex);
  return m_definitions;
}

int Custom_color_definition_set::get_user_mode() const {
  std::lock_guard lock(m_mutex);
  return m_user_mode;
}

void Custom_color_definition_set::set_user_mode(int mode) {
  std::lock_guard lock(m_mutex);
  m_user_mode = mode;
}

// Constructed on the first call, which the language makes thread-safe, and it lives until the
// process exits, so pointers to it stay valid in wrapper objects.
Custom_color_definition_set& custom_color_set() noexcept {
  static Custom_color_definition_set set;
  return set;
}

bool Custom_color_set_object::get_property(std::string_view name, basic_value& out) {
  if (basic_names_equal(name, "Count"))
    out = basic_value::from_int(static_cast<std::int64_t>(m_set->get_elements_no()));
  else if (basic_names_equal(name, "UserMode"))
    out = basic_value::from_int(m_set->get_user_mode());
  else
    return false;
  return true;
}

// Count is read-only: assigning it returns false, just like an unknown name.
bool Custom_color_set_object::set_property(std::string_view name, const basic_value& value) {
  if (!basic_names_equal(name, "UserMode")) return false;
  m_set->set_user_mode(value.to_long());
  return true;
}

// Returns false only for a name it does not know; a known method with bad arguments raises a Basic
// error instead. The argument count is checked before args is indexed.
bool Custom_color_set_object::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  const auto expect = [&](std::size_t count) {
    if (args.size() != count)
      throw basic_exeption(basic_error::bad_arguments,
                           std::string(name) + " takes " + std::to_string(count) + " argument(s)");
  };
  result = basic_value();
  if (basic_names_equal(name, "Add")) {
    expect(2);
    // Kept at 64 bits until the range check, so a negative or oversized number is refused rather
    // than cut down to a valid-looking colour.
    const std::int64_t colour = args[0].to_int();
    if (colour < 0 || colour > 0xFFFFFF)
      throw basic_exeption(basic_error::bad_arguments, "Add: the colour must be 0 to &HFFFFFF");
    m_set->add({static_cast<std::uint32_t>(colour), args[1].to_string()});
    return true;
  }
  if (basic_names_equal(name, "RemoveAll")) {
    expect(0);
    m_set->remove_all();
    return true;
  }
  const bool colour = basic_names_equal(name, "GetColor");
  // Decided before the argument count is checked, so an unknown method is reported as unknown
  // whatever its arguments.
  if (!colour && !basic_names_equal(name, "GetName")) return false;
  expect(1);
  const std::int64_t index = args[0].to_int();
  // One snapshot serves both the bounds check and the read, so a RemoveAll on another thread
  // cannot invalidate the index in between.
  const std::vector<Custom_color_definition> all = m_set->definitions();
  if (index < 0 || static_cast<std::size_t>(index) >= all.size())
    throw basic_exeption(basic_error::bad_arguments, std::string(name) + ": no colour " + std::to_string(index));
  const Custom_color_definition& d = all[static_cast<std::size_t>(index)];
  result = colour ? basic_value::from_int(d.color) : basic_value::from_string(d.name);
  return true;
}

// Finds the method by its position in the type's method table, not by name, so the order of
// methods in the Basic type matters.
bool run_colour_tool(Viz_interpreter* basic, std::size_t place, const basic_value& argument) {
  if (!basic) return false;
  Basic_runtime& runtime = basic->runtime();
  const basic_value* tools = runtime.variable("kavraTools", false);  // looked up, never declared
  if (!tools || !tools->is_object() || !tools->object()) return false;
  const std::vector<Basic_method_table_entry> table = basic_method_table(runtime, tools->object()->basic_type_name());
  // Places count from 0, so place 3 needs at least four entries. The size test must come first, as
  // it guards the indexing after it.
  if (table.size() <= place || !table[place].procedure || !table[place].module) return false;
  // The receiver is passed as a separate value because tools points at the runtime's own variable,
  // which the running method might assign to.
  const basic_value self = *tools;
  (void)runtime.run_procedure(*table[place].module, *table[place].procedure, std::span<const basic_value>(&argument, 1),
                              self);
  return true;
}

// False can simply mean that the set already holds colours. If the method adds none, the set stays
// empty and the next call runs it again. The set's lock must not be held while Basic runs: Add
// takes the same non-recursive mutex and would deadlock.
bool load_custom_colours(Viz_interpreter* basic) {
  Custom_color_definition_set& set = custom_color_set();
  if (set.get_elements_no() != 0) return false;
  return run_colour_tool(basic, colour_tools::fill_set,
                         basic_value::from_object(std::make_shared<Custom_color_set_object>(set)));
}

// True means that the method ran, not that the colour entered the set; adding it is left to the
// Basic code.
bool offer_custom_colour(Viz_interpreter* basic, std::uint32_t colour) {
  return run_colour_tool(basic, colour_tools::offer_colour, basic_value::from_int(static_cast<std::int64_t>(colour)));
}

#pragma once
// The reader of the settings file's XML: elements with their attributes, in
// document order, from UTF-8 text. It keeps its own stack (no recursion that input
// can drive) with a depth limit, and takes nothing of a document that is not
// well-formed: the whole text is checked before the first element is handed on.

#include "platform/viz_os/file_names.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct Settings_xml_events {
  // attributes: names and values alternating, in document order
  std::function<void(const std::string& name, const std::vector<std::string>& attributes)> start_element;
  std::function<void(const std::string& name)> end_element;
};

struct Settings_xml_result {
  bool ok = true;
  std::size_t line = 0;  // of the first fault
  std::string message;   // what is wrong, empty when ok
};

inline constexpr std::size_t settings_xml_max_depth = 64;
inline constexpr std::size_t settings_xml_max_size = viz_os::settings_file_max_size;

// Checks the whole text, then replays its elements to `events` when it is well-formed.
Settings_xml_result read_settings_xml(std::string_view text, const Settings_xml_events& events);

#pragma once
// One value of an initialisation file ("[section]" headers, "key=value" lines),
// read as the system reads it: sections and keys without regard to case,
// blanks around the value and a pair of quotes around it dropped.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace viz_os {

// The value under the key of the section, cut to `max_chars` bytes; "" when the
// file has no such key. Empty optional when the file cannot be opened for
// reading, or is larger than a settings file may be. The file name is UTF-8.
[[nodiscard]] std::optional<std::string> read_profile_text(const std::string& utf8_file, std::string_view section,
                                                           std::string_view key, std::size_t max_chars);

}  // namespace viz_os

#pragma once
// Reading and writing "ini" files the way the Windows profile functions do:
// "[section]" lines, "key=value" lines, names compared without case, blanks
// around names and values dropped, one pair of enclosing quotes removed.

#include <cstddef>
#include <optional>
#include <string>

namespace profile_ini {

// The profile functions' usual buffer: 260 characters with the terminator.
inline constexpr std::size_t default_buffer_size = 260;

// The value of key in section of an ini text, or fallback; at most
// buffer_size - 1 characters.
std::string read_value(const std::string& text, const std::string& section, const std::string& key,
                      const std::string& fallback, std::size_t buffer_size = default_buffer_size);

// The ini text with key set to value in section (section and key added when
// missing), or with the key removed when value is empty (std::nullopt).
std::string write_value(const std::string& text, const std::string& section, const std::string& key,
                       const std::optional<std::string>& value);

// read_value over a file; a file that cannot be read, or is larger than a
// settings file may be, gives fallback.
std::string read_file_value(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& fallback, std::size_t buffer_size = default_buffer_size);

// write_value over a file, replaced whole through a temporary beside it so that
// a failed write leaves the old file as it was. False when it failed, or the
// file is larger than a settings file may be (it stays as it is).
bool write_file_value(const std::string& path, const std::string& section, const std::string& key,
                    const std::optional<std::string>& value);

}  // namespace profile_ini

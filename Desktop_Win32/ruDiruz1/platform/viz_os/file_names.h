#pragma once
// File names inside the program are UTF-8 text. They meet the system only here:
// as wide (UTF-16) names on Windows, as bytes elsewhere. A name that is not valid
// UTF-8 (or a wide name with a lone surrogate) is refused, never mapped to a
// look-alike.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/viz_os/utf8_text.h"

namespace viz_os {

// UTF-8 to UTF-16 and back; empty optional for text that is not valid.
[[nodiscard]] std::optional<std::u16string> utf16_from_utf8(std::string_view utf8);
[[nodiscard]] std::optional<std::string> utf8_from_utf16(std::u16string_view utf16);
// A path for the standard library from a UTF-8 name; empty optional when the name
// is not valid UTF-8.
[[nodiscard]] std::optional<std::filesystem::path> path_from_utf8(std::string_view utf8);
// The UTF-8 name of a path.
[[nodiscard]] std::string utf8_from_path(const std::filesystem::path& path);

// The folder with a trailing "\\" unless it ends with "\\" or "/" already; an
// empty text stays empty.
[[nodiscard]] std::string folder_with_backslash(std::string folder);

// fopen with a UTF-8 name (the wide call on Windows); null with errno EINVAL for a
// name that is not valid UTF-8.
[[nodiscard]] std::FILE* open_file(const std::string& utf8_name, const char* mode);

// Settings, configuration and workspace files are never larger than this; a
// larger one is refused unread.
inline constexpr std::size_t settings_file_max_size = std::size_t{16} << 20;

enum class Small_file { read, missing, too_large, failed };

// The whole file into `text` when it is no larger than `max_size` bytes; a
// larger file is refused after at most `max_size` + 1 bytes were read.
[[nodiscard]] Small_file read_small_file(const std::string& utf8_name, std::string& text,
                                         std::size_t max_size = settings_file_max_size);

// "The <what> <file> is larger than 16 MiB and is not read."
[[nodiscard]] std::string too_large_message(std::string_view what, std::string_view utf8_name,
                                            std::size_t max_size = settings_file_max_size);

#ifdef _WIN32
// The wide form of a UTF-8 text for Win32 calls; invalid bytes become U+FFFD so
// that a message can still be shown (file names go through path_from_utf8).
[[nodiscard]] std::wstring wide_text(std::string_view utf8);
// UTF-8 from a wide Win32 text; a lone surrogate becomes U+FFFD.
[[nodiscard]] std::string utf8_text(std::wstring_view wide);
#endif

}  // namespace viz_os

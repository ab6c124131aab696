#pragma once
// The texts of the common file dialogs: the filter with its '|' separators
// turned into NULs, the file buffer, and the names of a multiple selection.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t allow_multi_select = 0x200;  // OFN_ALLOWMULTISELECT
inline constexpr std::uint32_t explorer = 0x80000;        // OFN_EXPLORER
inline constexpr std::size_t multi_select_buffer = 2048;
inline constexpr std::size_t single_buffer = 255;
// One file name: long paths fit (a 255-byte buffer made the dialog fail on them).
inline constexpr std::size_t file_name_buffer = 1024;

// "a|*.a|b|*.b||" -> "a\0*.a\0b\0*.b\0\0" (always ended by two NULs).
[[nodiscard]] std::string dialog_filter(std::string_view filter);
// The file buffer: the initial name cut to the buffer and always ended.
[[nodiscard]] std::vector<char> dialog_file_buffer(std::string_view initial_name, std::size_t size);
// The text of the buffer up to its first NUL.
[[nodiscard]] std::string dialog_first_name(const std::vector<char>& buffer);
// Folder, NUL, file, NUL, ..., NUL NUL: each folder\file joined by the
// separator; a single selection gives its full name.
[[nodiscard]] std::string dialog_file_names(const std::vector<char>& buffer, char separator);

#pragma once
// The sizes the user gave the layout editor's columns and rows and the split
// of its window (the text of kept_layout_text), kept per report file for the
// user: in the user's registry under layout_sizes_key, a value named by the
// file's full name. A report opened again gets its sizes and split back.
#include <string>

inline constexpr const char* layout_sizes_key = "SOFTWARE\\VelorDialog\\RpClient\\Layout sizes";

// The sizes kept for a report file; empty when none are.
[[nodiscard]] std::string stored_layout_sizes(const std::string& utf8_file);
// Keeps the sizes for the file; an empty text, or one of fitted sizes only
// ("columns; rows"), forgets them. False when the registry refused.
bool store_layout_sizes(const std::string& utf8_file, const std::string& sizes);

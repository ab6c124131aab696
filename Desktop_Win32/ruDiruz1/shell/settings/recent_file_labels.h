#pragma once
// Menu texts of the recent-file list.

#include <functional>
#include <string>
#include <vector>

// How the application's recent-file list is made and kept in the profile.
inline constexpr const char* recent_file_section = "Recent File List";
inline constexpr const char* recent_file_entry_format = "File%d";
inline constexpr int recent_file_count = 10;
inline constexpr int recent_file_display_length = 30;
inline constexpr const char* preview_pages_section = "Settings";
inline constexpr const char* preview_pages_key = "PreviewPages";

// Tells the first byte of a double-byte character; such a pair is copied whole.
using Lead_byte_test = std::function<bool(unsigned char)>;

// A name with every "&" doubled, so that the menu shows it.
std::string double_ampersands(const std::string& name, const Lead_byte_test& is_lead_byte = {});

// "&N name" with N = (index + start + 1) modulo 10.
std::string recent_file_label(int index, int start, const std::string& display_name,
                            const Lead_byte_test& is_lead_byte = {});

// The labels of the list's display names, up to the first empty one.
std::vector<std::string> recent_file_labels(const std::vector<std::string>& display_names, int start,
                                          const Lead_byte_test& is_lead_byte = {});

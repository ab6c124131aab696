#pragma once
// Decisions of the application object apart from its windows: where a file
// opens, whether the start sheet is shown, the product texts, the start
// sheet's lists, the help viewer's parameters and a document's save name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// --- opening documents ---
enum class Open_route {
  upgrade_first,  // Shift held: offer to upgrade the repositories
  new_instance,   // single-store mode with a store open: another process opens it
  into_document,  // single-store mode: the file goes into the open, empty document
  framework,      // the framework creates the document
  refused,        // one document at a time
};
struct Open_state {
  bool shift = false;
  bool single_store = false;    // mode 0x10
  bool store_open = false;      // state 4
  bool reload_reopens = false;  // mode 0x40
  bool document_open = false;   // state 8
  bool has_current_document = false;
};
[[nodiscard]] Open_route route_open(const Open_state& s) noexcept;
// The parameters of the new process: the quoted path, " -new" for a template
// opened as a new project; none for a path a quote would end early.
[[nodiscard]] bool new_instance_parameters(std::string_view path, bool as_template, std::string& parameters);
// The first recent-file entry equal to the chosen one: the same length and
// equal by the platform collation.
[[nodiscard]] int first_equal_recent_entry(const std::vector<std::string>& entries, int chosen);

// --- start sheet ---
// Shown at start-up (mode 0) only with no store open; from File New also over
// an open store unless the store stays single and a document is open.
[[nodiscard]] bool start_sheet_shown(int mode, std::uint32_t archive_state, std::uint32_t archive_mode) noexcept;
inline constexpr int start_sheet_new = 1, start_sheet_open = 2, start_sheet_repository = 4, start_sheet_recent = 8;
inline constexpr int start_sheet_pages = start_sheet_new | start_sheet_open | start_sheet_recent;
// Names of a list in order, each left out when an earlier one starts with it
// (the list box's prefix search, ignoring case).
[[nodiscard]] std::vector<int> start_sheet_list(const std::vector<std::string>& names,
                                                const std::vector<std::string>& fixed_items);
// The file name of a full path, without a leading slash; and its folder.
[[nodiscard]] std::string name_from_full_name(std::string_view full);
[[nodiscard]] std::string folder_from_full_name(std::string_view full);

// --- product information ---
[[nodiscard]] std::string get_product_info(int kind);
[[nodiscard]] std::string about_product_line();

// --- help ---
// The help viewer's parameters: the quoted file, "-mapid <topic> " before it for a topic.
[[nodiscard]] std::string help_viewer_parameters(std::string_view help_file, int topic);
// What the user is told when the help file is not there, when the viewer does
// not show it, and when no browser takes the update page (empty: no address).
[[nodiscard]] std::string help_file_missing_message(std::string_view help_file);
[[nodiscard]] std::string help_viewer_failed_message(std::string_view help_file);
[[nodiscard]] std::string update_page_not_opened_message(std::string_view page);

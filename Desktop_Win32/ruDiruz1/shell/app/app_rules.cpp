/*
 * Works out answers for the application object and leaves acting on them to the caller; nothing
 * here keeps state between calls. Opening a file and showing the start sheet are decided from
 * flags by tests whose order matters, since the first that applies settles the answer. The list
 * functions return indices into the caller's lists, and the others split paths or put together
 * texts for the user and for command lines.
 */
#include "shell/app/app_rules.h"

#include <algorithm>
#include <cctype>

#include "common/containers/value_comparisons.h"

namespace {
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The bytes are taken as unsigned because tolower is undefined for negative values. Case is
  // folded byte by byte, so letters of several bytes must match exactly.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  // An empty prefix matches any text.
  return text.size() >= prefix.size() && equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}
}  // namespace

Open_route route_open(const Open_state& s) noexcept {
  // Shift is tested before everything else, so it wins even with a store or a document open.
  if (s.shift) return Open_route::upgrade_first;
  if (s.single_store) {
    // Tested before the document: with a store open, even an open current document does not take
    // the file.
    if (s.store_open || s.reload_reopens) return Open_route::new_instance;
    if (s.document_open && s.has_current_document) return Open_route::into_document;
    return Open_route::framework;
  }
  return s.document_open ? Open_route::refused : Open_route::framework;
}

bool new_instance_parameters(std::string_view path, bool as_template, std::string& parameters) {
  // On refusal the caller's parameters stay untouched, so they may be used only after a true
  // result.
  if (path.empty() || path.find('"') != std::string_view::npos) return false;
  parameters = '"';
  parameters += path;
  parameters += '"';
  if (as_template) parameters += " -new";
  return true;
}

int first_equal_recent_entry(const std::vector<std::string>& entries, int chosen) {
  // An index outside the list comes back unchanged, so the caller still has to check it. For
  // entries a, b, a and chosen 2 the result is 0.
  if (chosen < 0 || chosen >= static_cast<int>(entries.size())) return chosen;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i)
    if (vq_string_compare(vq_string(entries[static_cast<std::size_t>(i)]),
                          vq_string(entries[static_cast<std::size_t>(chosen)])))
      return i;
  return chosen;
}

bool start_sheet_shown(int mode, std::uint32_t archive_state, std::uint32_t archive_mode) noexcept {
  // State bit 4 is an open store and 8 an open document. With mode 1 and state 12 the sheet is
  // shown when archive_mode has 0x10 and held back when it has not.
  if (!(archive_state & 4)) return true;
  if (!(mode & 1)) return false;
  if (!(archive_mode & 0x10) && (archive_state & 8)) return false;
  return true;
}

std::vector<int> start_sheet_list(const std::vector<std::string>& names, const std::vector<std::string>& fixed_items) {
  std::vector<std::string> shown = fixed_items;
  std::vector<int> out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The item is searched for the name as its prefix, not the other way round. With "Blank" fixed
    // and the names "blank", "Plan", "Pl", only "Plan" stays, so the result is {1}; "Planner"
    // after "Plan" would stay too.
    const bool held = std::any_of(shown.begin(), shown.end(),
                                  [&](const std::string& item) { return starts_with_ignoring_case(item, names[i]); });
    if (held) continue;
    shown.push_back(names[i]);
    out.push_back(static_cast<int>(i));
  }
  return out;
}

std::string name_from_full_name(std::string_view full) {
  const auto cut = full.find_last_of("\\/");
  std::string_view name = cut == std::string_view::npos ? full : full.substr(cut + 1);
  while (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.remove_prefix(1);
  return std::string(name);
}

std::string folder_from_full_name(std::string_view full) {
  const auto cut = full.find_last_of("\\/");
  // The separator stays on the folder, so folder and name join again to the full path: "C:\a\b"
  // gives "C:\a\" and "b".
  return cut == std::string_view::npos ? std::string() : std::string(full.substr(0, cut + 1));
}

std::string get_product_info(int kind) {
  switch (kind) {
    case 3:
      return "Kavra 10.1";
    case 4:
      return "Kavra Software";
    case 5:
      return "Velor Systems";
    case 6:
      return "Copyright (C) Kavra Software";
    case 9:
      return "00036";
    default:
      return {};
  }
}

std::string about_product_line() {
  return get_product_info(3) + get_product_info(2) + "  build " + get_product_info(9);
}

std::string help_viewer_parameters(std::string_view help_file, int topic) {
  std::string quoted = "\"";
  quoted += help_file;
  quoted += '"';
  // Topic -1 stands for no topic, and the file is then passed alone.
  if (topic == -1) return quoted;
  return "-mapid " + std::to_string(topic) + " " + quoted;
}

std::string help_file_missing_message(std::string_view help_file) {
  return "The help file \"" + std::string(help_file) + "\" was not found.\nHelp cannot be shown.";
}

std::string help_viewer_failed_message(std::string_view help_file) {
  return "The help viewer could not show the help file \"" + std::string(help_file) + "\".";
}

std::string update_page_not_opened_message(std::string_view page) {
  if (page.empty()) return "No page of updates is known to this program.";
  return "The page of updates could not be opened in a browser:\n" + std::string(page) +
         "\nOpen it in your browser to look for the latest version.";
}

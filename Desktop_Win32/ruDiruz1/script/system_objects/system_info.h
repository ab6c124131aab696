#pragma once
// The texts of the system information report: the Windows version by name,
// the locale's formats, listings of files with their last-write time and size,
// and the report that puts them together under its headings.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The version the system reports, as its short and extended records give it.
struct Windows_version {
  std::uint32_t platform = 0;  // 1 for the 9x line, 2 for NT
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;  // only the low 16 bits count
  std::string service_pack;
};

// The version's name ("unknown Windows version" when the table has none); on
// NT followed by a blank and the service-pack text.
[[nodiscard]] std::string windows_version_text(const Windows_version& version);

// The locale's long date, time, thousands and decimal separators, grouping,
// monetary decimal separator and monetary grouping, in this order.
using Locale_formats = std::array<std::string, 7>;
// The seven formats, one labelled line each.
[[nodiscard]] std::string locale_formats_text(const Locale_formats& formats);

// One file of a listing: its last-write time in local time (month 1 to 12).
struct Listed_file {
  std::string name;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  std::int64_t size = 0;
};
// The file's line, its name left-aligned in a field of the given width.
[[nodiscard]] std::string listed_file_line(const Listed_file& file, int name_width);

// The report: operating system, locale, repositories, the program's files and
// the loaded modules, each under its heading and rule.
[[nodiscard]] std::string system_info_text(std::string_view windows, std::string_view locale,
                                           std::string_view repositories, std::string_view program_files,
                                           std::string_view modules);

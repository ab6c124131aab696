#include "script/system_objects/system_info.h"

#include <cstdio>
#include <vector>

namespace {

std::string name_of(const Windows_version& v) {
  const std::uint32_t build = v.build & 0xFFFF;
  if (v.platform == 1 && v.major == 4) {
    if (v.minor <= 9) {
      if (build == 950) return "Windows 95";
      if (build >= 951 && build <= 1080) return "Windows 95 SP1";
      if (build > 1080) return "Windows 95 OSR2";
    } else if (v.minor == 10) {
      if (build == 1998) return "Windows 98";
      if (build >= 1999 && build <= 2182) return "Windows 98 SP1";
      if (build >= 2183) return "Windows 98 SE";
    } else if (v.minor == 90) {
      return "Windows ME";
    }
  }
  if (v.platform == 2) {
    if (v.major == 3 && v.minor == 51) return "Windows NT 3.51";
    if (v.major == 4 && v.minor == 0) return "Windows NT 4";
    if (v.major == 5 && v.minor == 0) return "Windows 2000";
    if (v.major == 5 && v.minor == 1) return "Windows XP";
    if (v.major == 5 && v.minor == 2) return "Windows Server 2003";
    if (v.major == 6 && v.minor == 0) return "Windows Vista";
  }
  return "unknown Windows version";
}

}  // namespace

std::string windows_version_text(const Windows_version& version) {
  std::string text = name_of(version);
  if (version.platform == 2) text += " " + version.service_pack;
  return text;
}

std::string locale_formats_text(const Locale_formats& f) {
  return "Format daty '" + f[0] + "'\nDate format '" + f[1] + "'\nThousands separator '" + f[2] +
         "'\nDecimal separator '" + f[3] + "'\nGrouping '" + f[4] + "'\nMonetary decimal separator '" + f[5] +
         "'\nMonetary grouping '" + f[6] + "'";
}

std::string listed_file_line(const Listed_file& file, int name_width) {
  const char* format = "%-*s : LastModified : %4d/%.2d/%.2d, %.2d:%.2d size : %9lld bytes\n";
  const auto size = static_cast<long long>(file.size);
  const int n = std::snprintf(nullptr, 0, format, name_width, file.name.c_str(), file.year, file.month, file.day,
                              file.hour, file.minute, size);
  if (n <= 0) return std::string();
  std::vector<char> line(static_cast<std::size_t>(n) + 1);
  std::snprintf(line.data(), line.size(), format, name_width, file.name.c_str(), file.year, file.month, file.day,
                file.hour, file.minute, size);
  return std::string(line.data(), static_cast<std::size_t>(n));
}

std::string system_info_text(std::string_view windows, std::string_view locale, std::string_view repositories,
                             std::string_view program_files, std::string_view modules) {
  const std::string rule = "---------------------------\n";
  std::string text = "\nOperating system:\n" + rule;
  text.append(windows).append("\n");
  text += "\nLocale settings:\n" + rule;
  text.append(locale).append("\n");
  text += "\nRepositories info\n" + rule;
  text.append(repositories);
  text += "Local executables info\n" + rule;
  text.append(program_files);
  text += "Loaded modules info\n" + rule;
  text.append(modules);
  return text;
}

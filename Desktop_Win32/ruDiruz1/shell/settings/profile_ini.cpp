/*
 * Looks up, changes and removes single values in ini text. The text functions work on strings
 * alone and the file functions wrap them: reading loads and looks up, writing loads, edits, saves
 * to a temporary and renames that over the target. Text is cut into lines first, and a line is
 * tested as a section header before it is tested as a key, so one that starts with "[" is a header
 * even if it holds "=". Only the first section of a matching name is used, and in it the first
 * matching key.
 */
#include "shell/settings/profile_ini.h"

#include "platform/viz_os/file_names.h"
#include "platform/viz_os/text_trim.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace profile_ini {
namespace {

std::string trim(const std::string& text) { return std::string(viz_os::trimmed(text, " \t\n\v\f\r")); }

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Accepts both "\n" and "\r\n" endings. A final line break adds no empty line, so "a\r\n" gives
// the single line "a", and empty text gives no lines.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The section name of a "[name]" line.
std::optional<std::string> section_of(const std::string& line) {
  const std::string t = trim(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  const std::size_t close = t.find(']');
  // Text after the bracket is ignored and a missing "]" takes the rest of the line: "[ Main ] x"
  // and "[Main" both name "Main". "[]" is still a header, with an empty name.
  return trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

// The key of a "key=value" line.
std::optional<std::string> key_of(const std::string& line) {
  const std::string t = trim(line);
  if (t.empty() || t.front() == ';') return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return std::nullopt;
  return trim(line.substr(0, equals));
}

// The line must hold an "=", which callers ensure by asking key_of first. Only the first one
// separates, so "p=a=b" gives "a=b". Blanks inside the quotes survive because trimming comes
// before the quotes are removed, and the size test leaves a lone quote character alone.
std::string value_of(const std::string& line) {
  std::string value = trim(line.substr(line.find('=') + 1));
  if (value.size() > 1 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}


}  // namespace

std::string read_value(const std::string& text, const std::string& section, const std::string& key,
                      const std::string& fallback, std::size_t buffer_size) {
  std::string result = fallback;
  bool in_section = false;
  for (const std::string& line : split_lines(text)) {
    if (auto name = section_of(line)) {
      // The next header after the wanted section ends the search, so a later section of the same
      // name is not looked at.
      if (in_section) break;
      in_section = same_name(*name, trim(section));
      continue;
    }
    if (!in_section) continue;
    if (auto name = key_of(line); name && same_name(*name, trim(key))) {
      result = value_of(line);
      break;
    }
  }
  // Must come before the cut below, where buffer_size - 1 would wrap round for zero. The cut
  // applies to the fallback too: a size of 260 leaves at most 259 characters.
  if (buffer_size == 0) return std::string();
  if (result.size() > buffer_size - 1) result.resize(buffer_size - 1);
  return result;
}

std::string write_value(const std::string& text, const std::string& section, const std::string& key,
                       const std::optional<std::string>& value) {
  std::vector<std::string> lines = split_lines(text);
  const std::string wanted_section = trim(section);
  const std::string wanted_key = trim(key);

  // An index equal to lines.size() means "not found", here for the section and below for the key.
  std::size_t section_line = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (auto name = section_of(lines[i]); name && same_name(*name, wanted_section)) {
      section_line = i;
      break;
    }
  }

  if (section_line == lines.size()) {
    if (value) {
      lines.push_back("[" + wanted_section + "]");
      lines.push_back(wanted_key + "=" + *value);
    }
  } else {
    // Starting at the header puts the first key of an empty section right below it. Otherwise a
    // new key follows the last existing one, before trailing blank or comment lines: in "[A]",
    // "x=1", "", "[B]" it goes in at index 2.
    std::size_t last_entry = section_line;
    std::size_t key_line = lines.size();
    for (std::size_t i = section_line + 1; i < lines.size() && !section_of(lines[i]); ++i) {
      if (auto name = key_of(lines[i])) {
        last_entry = i;
        if (same_name(*name, wanted_key)) {
          key_line = i;
          break;
        }
      }
    }
    if (key_line != lines.size()) {
      if (value)
        lines[key_line] = wanted_key + "=" + *value;
      else
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(key_line));
    } else if (value) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last_entry + 1), wanted_key + "=" + *value);
    }
  }

  std::string out;
  // Every line is written with "\r\n", so an edit also converts bare "\n" endings and ends the
  // last line.
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

std::string read_file_value(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& fallback, std::size_t buffer_size) {
  std::string text;
  (void)viz_os::read_small_file(path, text);
  return read_value(text, section, key, fallback, buffer_size);
}

bool write_file_value(const std::string& path, const std::string& section, const std::string& key,
                    const std::optional<std::string>& value) {
  std::string text;
  // a file too large to read is never replaced by the one line
  const viz_os::Small_file read = viz_os::read_small_file(path, text);
  if (read == viz_os::Small_file::too_large) return false;
  const std::string updated = write_value(text, section, key, value);

  const std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file.is_open()) return false;
    file.write(updated.data(), static_cast<std::streamsize>(updated.size()));
    file.close();
    // Tested after close, because buffered data may reach the disk only then and a full disk would
    // otherwise go unnoticed.
    if (file.fail()) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code error;
  // The temporary lies in the target's own folder, so this is a rename within one directory and
  // the target is never seen half written.
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace profile_ini

/*
 * Converts between plain program texts and the NUL-separated buffers of the Windows common file
 * dialogs, in both directions.
 */
#include "common/controls/file_dialog_text.h"

#include <algorithm>
#include <cstring>

#include "platform/viz_os/file_names.h"

std::string dialog_filter(std::string_view filter) {
  std::string out(filter);
  std::replace(out.begin(), out.end(), '|', '\0');
  // the list ends with an empty pattern: two NULs in a row
  while (out.size() < 2 || out[out.size() - 1] != '\0' || out[out.size() - 2] != '\0') out.push_back('\0');
  return out;
}

std::vector<char> dialog_file_buffer(std::string_view initial_name, std::size_t size) {
  std::vector<char> buffer(std::max<std::size_t>(size, 1), '\0');
  // One byte is kept back for the closing NUL: 300 characters in a buffer of 255 are cut to 254.
  const std::size_t n = std::min(initial_name.size(), buffer.size() - 1);
  std::memcpy(buffer.data(), initial_name.data(), n);
  return buffer;
}

std::string dialog_first_name(const std::vector<char>& buffer) {
  const auto end = std::find(buffer.begin(), buffer.end(), '\0');
  return std::string(buffer.begin(), end);
}

std::string dialog_file_names(const std::vector<char>& buffer, char separator) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < buffer.size() && buffer[i] != '\0') {
    const auto end = std::find(buffer.begin() + static_cast<std::ptrdiff_t>(i), buffer.end(), '\0');
    parts.emplace_back(buffer.begin() + static_cast<std::ptrdiff_t>(i), end);
    // Steps over the NUL; when none was found this passes the buffer's end and the loop stops.
    i = static_cast<std::size_t>(end - buffer.begin()) + 1;
  }
  if (parts.size() <= 1) return parts.empty() ? std::string() : parts.front();
  // With several parts the first is the folder: C:\pics, a.bmp and b.bmp with ';' give
  // C:\pics\a.bmp;C:\pics\b.bmp.
  const std::string folder = viz_os::folder_with_backslash(parts.front());
  std::string out;
  for (std::size_t k = 1; k < parts.size(); ++k) {
    if (k > 1) out += separator;
    out += folder + parts[k];
  }
  return out;
}

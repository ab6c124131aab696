/*
 * Builds the numbered menu texts of the recent files. The single "&" before the digit makes it the
 * item's access key, which is why ampersands in the name itself have to be doubled.
 */
#include "shell/settings/recent_file_labels.h"

std::string double_ampersands(const std::string& name, const Lead_byte_test& is_lead_byte) {
  std::string out;
  out.reserve(name.size() + 4);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // Both bytes of a pair are copied together, so the second is never tested on its own. A lead
    // byte at the very end has no partner and is handled as a plain character.
    if (is_lead_byte && is_lead_byte(static_cast<unsigned char>(c)) && i + 1 < name.size()) {
      out += c;
      out += name[++i];
      continue;
    }
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

std::string recent_file_label(int index, int start, const std::string& display_name, const Lead_byte_test& is_lead_byte) {
  // Index 9 with start 0 gives 0 for the tenth entry. Adding 10 before the second modulo keeps
  // negative sums in range: index 0 with start -3 gives 8.
  const int number = ((index + start + 1) % 10 + 10) % 10;
  std::string label = "&";
  label += static_cast<char>('0' + number);
  label += ' ';
  label += double_ampersands(display_name, is_lead_byte);
  return label;
}

std::vector<std::string> recent_file_labels(const std::vector<std::string>& display_names, int start,
                                          const Lead_byte_test& is_lead_byte) {
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < display_names.size() && !display_names[i].empty(); ++i)
    labels.push_back(recent_file_label(static_cast<int>(i), start, display_names[i], is_lead_byte));
  return labels;
}

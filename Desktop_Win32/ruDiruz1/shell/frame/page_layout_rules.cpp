#include "shell/frame/page_layout_rules.h"

#include <charconv>

std::vector<int> parse_page_sizes(std::string_view text) {
  std::vector<int> sizes;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    const std::size_t next = static_cast<std::size_t>(end - text.data());
    if (error != std::errc() || next == i || value < 1 || value > 10000) return {};
    if (next < text.size() && text[next] != ' ' && text[next] != '\t') return {};
    sizes.push_back(value);
    i = next;
  }
  return sizes;
}

const std::vector<Page_cell_property>& page_cell_properties() {
  // sensor numbers of the spreadsheet cell
  static const std::vector<Page_cell_property> properties = {
      {"Presentation", 1, Page_cell_value::text},          {"Transposed", 8, Page_cell_value::integer},
      {"SpansGrabbed", 9, Page_cell_value::integer},       {"Placeholder", 10, Page_cell_value::integer},
      {"PlaceholderColour", 11, Page_cell_value::integer}, {"Caption", 12, Page_cell_value::text},
      {"GraphicsId", 13, Page_cell_value::integer},        {"FirstLink", 14, Page_cell_value::integer},
      {"SecondLink", 15, Page_cell_value::integer},        {"TableWidth", 16, Page_cell_value::number},
      {"TableFarSide", 17, Page_cell_value::integer},
  };
  return properties;
}

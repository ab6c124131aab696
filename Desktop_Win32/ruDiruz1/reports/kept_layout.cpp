#include "reports/kept_layout.h"

#include <charconv>

namespace {

constexpr std::string_view over_word = "split over ", side_word = "split side ";

}  // namespace

std::string kept_layout_text(std::string_view sizes, Layout_split split) {
  std::string text(sizes);
  if (split.at > 0) text += std::string("; ").append(split.side ? side_word : over_word) + std::to_string(split.at);
  return text;
}

bool read_kept_layout(std::string_view text, std::string_view& sizes, Layout_split& split) {
  // the sizes hold one semicolon; a second one starts the split
  const std::size_t first = text.find(';');
  const std::size_t second = first == std::string_view::npos ? first : text.find(';', first + 1);
  if (second == std::string_view::npos) {
    sizes = text;
    split = {};
    return true;
  }
  std::string_view rest = text.substr(second + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const bool side = rest.starts_with(side_word);
  if (!side && !rest.starts_with(over_word)) return false;
  rest.remove_prefix(over_word.size());
  int at = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), at);
  if (error != std::errc() || end != rest.data() + rest.size() || at <= 0 || at > most_split) return false;
  sizes = text.substr(0, second);
  split = {side, at};
  return true;
}

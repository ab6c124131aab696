/*
 * Writes and parses the text that keeps a window's split and scroll positions behind the sizes.
 * The reader takes parts off a shrinking view in a fixed order and fills a local Layout_split,
 * which it hands out only once the whole text is accepted. The splits have to be read before the
 * scrolls, because they decide how many panes there are.
 */
#include "reports/kept_layout.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view over_word = "split over ", side_word = "split side ", scroll_word = "scroll ";

// A whole number from 0 to `most` at the start of `text`, taken off it.
bool take_number(std::string_view& text, int most, int& out) {
  int value = 0;
  // from_chars takes no leading blank or plus sign and reports overflow as an error; on failure
  // text and out keep their values.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || value < 0 || value > most) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  out = value;
  return true;
}

// One "; part" after the sizes: the part's text, taken off `rest`.
std::string_view take_part(std::string_view& rest) {
  rest.remove_prefix(1);  // the semicolon
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // Without another semicolon find gives npos, which min turns into the end of the text.
  const std::size_t end = std::min(rest.find(';'), rest.size());
  const std::string_view part = rest.substr(0, end);
  rest.remove_prefix(end);
  return part;
}

}  // namespace

std::string kept_layout_text(std::string_view sizes, const Layout_split& split) {
  std::string text(sizes);
  if (split.over > 0) text += std::string("; ").append(over_word) + std::to_string(split.over);
  if (split.side > 0) text += std::string("; ").append(side_word) + std::to_string(split.side);
  const bool scrolled =
      std::any_of(split.scrolls.begin(), split.scrolls.end(), [](const Pane_scroll& s) { return s != Pane_scroll{}; });
  if (scrolled) {
    text += "; scroll";
    // Missing positions are padded with 0 0, because the reader wants a pair for each pane: two
    // panes with only {0, 40} give "; scroll 0 40 0 0".
    for (int pane = 0; pane < split.panes(); ++pane) {
      const Pane_scroll s = pane < static_cast<int>(split.scrolls.size()) ? split.scrolls[static_cast<std::size_t>(pane)]
                                                                           : Pane_scroll{};
      text += ' ' + std::to_string(s.x) + ' ' + std::to_string(s.y);
    }
  }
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
  std::string_view rest = text.substr(second);
  Layout_split read;
  std::string_view part = take_part(rest);
  // A word that does not match leaves the part for the next test, so either split may be absent,
  // but side before over is refused.
  for (const auto& [word, at] : {std::pair{over_word, &read.over}, std::pair{side_word, &read.side}}) {
    if (!part.starts_with(word)) continue;
    part.remove_prefix(word.size());
    // Zero passes take_number but is refused here, since an absent split is written by leaving its
    // part out.
    if (!take_number(part, most_split, *at) || *at == 0 || !part.empty()) return false;
    if (rest.empty()) {
      part = {};
      break;
    }
    part = take_part(rest);
  }
  if (part.starts_with(scroll_word)) {
    part.remove_prefix(scroll_word.size());
    for (int pane = 0; pane < read.panes(); ++pane) {
      Pane_scroll s;
      if (pane > 0 && !part.starts_with(' ')) return false;
      if (pane > 0) part.remove_prefix(1);
      if (!take_number(part, most_scroll, s.x) || !part.starts_with(' ')) return false;
      part.remove_prefix(1);
      if (!take_number(part, most_scroll, s.y)) return false;
      read.scrolls.push_back(s);
    }
    if (!part.empty() || !rest.empty()) return false;
  } else if (!part.empty() || !rest.empty() || (read.over == 0 && read.side == 0)) {
    return false;
  }
  // This is a view into the caller's text, which must outlive it.
  sizes = text.substr(0, second);
  split = std::move(read);
  return true;
}

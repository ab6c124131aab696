#include "common/controls/string_triples.h"

#include <cctype>
#include <mutex>
#include <vector>

namespace {

struct Triple {
  std::string first, second, third;
};

struct Table {
  std::mutex lock;
  std::vector<Triple> records;
};

Table& table() {
  static Table t;
  return t;
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string translate(std::string_view text, std::string (*map)(const std::string&)) {
  std::string out;
  std::size_t position = 0;
  while (position < text.size()) {
    int kind = 0;
    const std::size_t before = position;
    std::string token = read_tag_token(position, text, kind);
    if (kind == tag_token) {
      out += '<';
      out += map(token);
    } else if (!token.empty()) {
      out += token;
    } else if (position == before + 1 && text[before] == '<') {
      // an empty tag "<>" gives itself and the text goes on after it
      out += '<';
    } else {
      break;
    }
  }
  return out;
}

}  // namespace

void string_triples_add(const std::string& first, const std::string& second, const std::string& third) {
  if (first.empty() || second.empty()) return;
  std::lock_guard guard(table().lock);
  table().records.push_back({first, second, third});
}

void string_triples_clear() {
  std::lock_guard guard(table().lock);
  table().records.clear();
}

int string_triples_find(const std::string& first, std::string& second, std::string& third) {
  std::lock_guard guard(table().lock);
  for (const Triple& t : table().records)
    if (t.first == first) {
      second = t.second;
      third = t.third;
      return 1;
    }
  return 0;
}

int string_triples_find_by_second(const std::string& second, std::string& first) {
  std::lock_guard guard(table().lock);
  for (const Triple& t : table().records)
    if (t.second == second) {
      first = t.first;
      return 1;
    }
  return 0;
}

std::string string_triples_first_to_second(const std::string& text) {
  std::string second, third;
  return string_triples_find(text, second, third) ? second : text;
}

std::string string_triples_second_to_first(const std::string& text) {
  std::string first;
  return string_triples_find_by_second(text, first) ? first : text;
}

std::string comma_field(std::string_view text, int n) {
  if (n < 1) return {};
  std::size_t start = 0;
  for (int field = 1; field < n; ++field) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
  std::size_t end = text.find(',', start);
  if (end == std::string_view::npos) end = text.size();
  std::string_view field = text.substr(start, end - start);
  while (!field.empty() && is_space(field.front())) field.remove_prefix(1);
  while (!field.empty() && is_space(field.back())) field.remove_suffix(1);
  return std::string(field);
}

std::string read_tag_token(std::size_t& position, std::string_view text, int& kind) {
  kind = text_token;
  if (position >= text.size()) return {};
  if (text[position] == '<') {
    ++position;
    const std::size_t end = text.find_first_of(">%:", position);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop == position) return {};  // "<>": an empty token, just past the '<'
    std::string name(text.substr(position, stop - position));
    position = stop;  // the character that ended the name begins the next token
    kind = tag_token;
    return name;
  }
  const std::size_t next = text.find('<', position);
  const std::size_t stop = next == std::string_view::npos ? text.size() : next;
  std::string token(text.substr(position, stop - position));
  position = stop;
  return token;
}

std::string translate_tags_first_to_second(std::string_view text) {
  return translate(text, &string_triples_first_to_second);
}

std::string translate_tags_second_to_first(std::string_view text) {
  return translate(text, &string_triples_second_to_first);
}

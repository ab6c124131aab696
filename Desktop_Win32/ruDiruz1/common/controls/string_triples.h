#pragma once
// A process-wide table of text triples with lookups both ways, the field of a
// comma-separated text, and the rewriting of tags (names in angle brackets)
// from first to second texts or back.

#include <string>
#include <string_view>

void string_triples_add(const std::string& first, const std::string& second, const std::string& third);
void string_triples_clear();
// 1 and the second and third text of the first record with that first text; 0 when none.
int string_triples_find(const std::string& first, std::string& second, std::string& third);
int string_triples_find_by_second(const std::string& second, std::string& first);
[[nodiscard]] std::string string_triples_first_to_second(const std::string& text);
[[nodiscard]] std::string string_triples_second_to_first(const std::string& text);

// The n-th field (from 1) with the white space around it removed; empty when
// there is no such field.
[[nodiscard]] std::string comma_field(std::string_view text, int n);

inline constexpr int tag_token = 2;
inline constexpr int text_token = 1;
// The next token at `position` (moved on); kind 2 for a tag name, 1 otherwise.
[[nodiscard]] std::string read_tag_token(std::size_t& position, std::string_view text, int& kind);

[[nodiscard]] std::string translate_tags_first_to_second(std::string_view text);
[[nodiscard]] std::string translate_tags_second_to_first(std::string_view text);

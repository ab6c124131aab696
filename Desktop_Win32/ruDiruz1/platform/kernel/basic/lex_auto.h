// Lex_auto: the table-driven lexer every reader of Basic text goes through.
#pragma once

#include <cstddef>
#include <string_view>

// Token codes. The numbers are fixed: the editor's analysers test them.
namespace lex {
inline constexpr int end_of_text = -1;
inline constexpr int unknown = 0;
inline constexpr int name = 50;
inline constexpr int hex_literal = 100;       // &H1F
inline constexpr int decimal_literal = 101;   // 12
inline constexpr int real_literal = 102;      // 1.5, 2E3
inline constexpr int date_literal = 105;      // #2024-03-01#, #2024-03-01 10:30#
inline constexpr int currency_literal = 106;  // 12.50@
inline constexpr int reserved_literal = 107;  // never produced here
inline constexpr int eq = 140;                // =
inline constexpr int ne = 141;                // <>
inline constexpr int lt = 142;                // <
inline constexpr int gt = 143;                // >
inline constexpr int le = 144;                // <=
inline constexpr int ge = 145;                // >=
inline constexpr int plus = 150;              // +
inline constexpr int minus = 151;             // -
inline constexpr int star = 152;              // *
inline constexpr int slash = 153;             // /
inline constexpr int backslash = 159;         // \ integer division
inline constexpr int lparen = 162;
inline constexpr int rparen = 163;
inline constexpr int comma = 170;
inline constexpr int dot = 171;
inline constexpr int semicolon = 172;
inline constexpr int ampersand = 173;  // & text concatenation
inline constexpr int caret = 178;      // ^
inline constexpr int bang = 180;       // ! collection member by name
inline constexpr int scope = 181;      // :: between a type and its method
inline constexpr int end_of_line = 800;
inline constexpr int separator = 801;  // :
inline constexpr int blanks = 888;
inline constexpr int comment = 997;
inline constexpr int open_string = 998;  // unterminated literal
inline constexpr int string_literal = 999;

// Keywords: every code above 1000.
inline constexpr int kw_property = 1008;
inline constexpr int kw_end = 1009;
inline constexpr int kw_sub = 1010;
inline constexpr int kw_function = 1011;
inline constexpr int kw_event = 1012;
inline constexpr int kw_method = 1016;
inline constexpr int kw_private = 1017;
inline constexpr int kw_declare = 1018;
inline constexpr int kw_static = 1019;
inline constexpr int kw_public = 1020;
inline constexpr int kw_dim = 1021;
inline constexpr int kw_begin = 1080;
inline constexpr int kw_var = 1081;
inline constexpr int kw_if = 1100;
inline constexpr int kw_then = 1101;
inline constexpr int kw_else = 1102;
inline constexpr int kw_elseif = 1103;
inline constexpr int kw_for = 1104;
inline constexpr int kw_to = 1105;
inline constexpr int kw_step = 1106;
inline constexpr int kw_next = 1107;
inline constexpr int kw_each = 1108;
inline constexpr int kw_in = 1109;
inline constexpr int kw_do = 1110;
inline constexpr int kw_loop = 1111;
inline constexpr int kw_while = 1112;
inline constexpr int kw_wend = 1113;
inline constexpr int kw_until = 1114;
inline constexpr int kw_set = 1115;
inline constexpr int kw_let = 1116;
inline constexpr int kw_call = 1117;
inline constexpr int kw_true = 1118;
inline constexpr int kw_false = 1119;
inline constexpr int kw_nothing = 1120;
inline constexpr int kw_empty = 1121;
inline constexpr int kw_error = 1122;
inline constexpr int kw_as = 1123;
inline constexpr int kw_rem = 1124;
inline constexpr int kw_return = 1125;
inline constexpr int kw_exit = 2021;
inline constexpr int kw_not = 2051;
inline constexpr int kw_or = 2052;
inline constexpr int kw_xor = 2053;
inline constexpr int kw_mod = 2055;
inline constexpr int kw_eqv = 2056;
inline constexpr int kw_and = 2057;
inline constexpr int kw_imp = 2058;
inline constexpr int kw_is = 2059;

[[nodiscard]] constexpr bool is_keyword(int code) noexcept { return code > 1000; }
// The keyword code of a name (case-insensitive), or lex::name.
[[nodiscard]] int keyword_code(std::string_view word) noexcept;
// The keyword's canonical spelling, empty for a code that is no keyword.
[[nodiscard]] std::string_view keyword_text(int code) noexcept;
}  // namespace lex

class Lex_auto {
public:
  static constexpr std::size_t token_buffer_size = 4096;

  Lex_auto() noexcept = default;

  // Position and token start at the first character; line count 0.
  void set_source(const char* text) noexcept;
  // The next token's code. Blank runs (888) only when keep_blanks; comments always.
  int lexem_ex(bool keep_blanks) noexcept;
  int lexem() noexcept { return lexem_ex(false); }
  // The current token's text; owned here, valid until the next call. A token
  // longer than the buffer is cut to its first 4095 characters.
  const char* lexem_string() noexcept;
  // A string literal's content without its quotes, doubled quotes reduced.
  const char* lexem_string(int) noexcept;

  [[nodiscard]] const char* position() const noexcept { return m_pos; }
  [[nodiscard]] const char* token_start() const noexcept { return m_token; }
  [[nodiscard]] std::string_view token() const noexcept {
    return m_token ? std::string_view(m_token, static_cast<std::size_t>(m_pos - m_token)) : std::string_view();
  }
  [[nodiscard]] const char* line_start() const noexcept { return m_line_start; }
  // Ends of line read so far.
  [[nodiscard]] int line_count() const noexcept { return m_lines; }
  [[nodiscard]] int code() const noexcept { return m_code; }

private:
  int scan() noexcept;
  int scan_number() noexcept;
  int scan_word() noexcept;

  const char* m_pos = nullptr;
  const char* m_token = nullptr;
  const char* m_line_start = nullptr;
  int m_lines = 0;
  int m_code = lex::end_of_text;
  char m_buffer[token_buffer_size] = {};
};

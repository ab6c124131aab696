/*
 * Splits Basic text into tokens. The first character's class, taken from a 256-entry table, picks
 * the branch in scan(), which moves m_pos past the token; words and numbers have their own
 * scanners. m_token and m_pos then bound the token inside the caller's text, which is not copied.
 * Call set_source first, then lexem_ex for each token, and read its text before asking for the
 * next. The scanners look ahead without a length check and rely on the terminating NUL.
 */
#include "platform/kernel/basic/lex_auto.h"

#include <array>
#include <cstring>

namespace {

// Character classes of the first character of a token.
enum char_class : unsigned char {
  cc_other,
  cc_blank,
  cc_line,
  cc_cr,
  cc_letter,
  cc_digit,
  cc_quote,
  cc_apostrophe,
  cc_single,  // a one-character token, code in lex_auto_ret
  cc_less,
  cc_greater,
  cc_amp,
  cc_hash,
  cc_colon,
  cc_dot,
  cc_end,
};

constexpr std::array<unsigned char, 256> make_table() {
  std::array<unsigned char, 256> t{};
  // Characters given no class below, among them bytes above 127, are lexed one at a time as
  // lex::unknown.
  for (auto& c : t) c = cc_other;
  t[0] = cc_end;
  t[' '] = t['\t'] = t['\f'] = t['\v'] = cc_blank;
  t['\n'] = cc_line;
  t['\r'] = cc_cr;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = cc_letter;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = cc_letter;
  t['_'] = cc_letter;
  for (int c = '0'; c <= '9'; ++c) t[c] = cc_digit;
  t['"'] = cc_quote;
  t['\''] = cc_apostrophe;
  // Each character listed here needs its code in make_ret; without one its token would come out as
  // 0, lex::unknown.
  for (char c : {'=', '+', '-', '*', '/', '\\', '(', ')', ',', ';', '^', '!'})
    t[static_cast<unsigned char>(c)] = cc_single;
  t['<'] = cc_less;
  t['>'] = cc_greater;
  t['&'] = cc_amp;
  t['#'] = cc_hash;
  t[':'] = cc_colon;
  t['.'] = cc_dot;
  return t;
}

constexpr std::array<short, 256> make_ret() {
  std::array<short, 256> r{};
  r['='] = lex::eq;
  r['+'] = lex::plus;
  r['-'] = lex::minus;
  r['*'] = lex::star;
  r['/'] = lex::slash;
  r['\\'] = lex::backslash;
  r['('] = lex::lparen;
  r[')'] = lex::rparen;
  r[','] = lex::comma;
  r[';'] = lex::semicolon;
  r['^'] = lex::caret;
  r['!'] = lex::bang;
  return r;
}

}  // namespace

// The lexer's tables: class of a token's first character, code of a
// one-character token.
constexpr std::array<unsigned char, 256> lex_auto_table = make_table();
constexpr std::array<short, 256> lex_auto_ret = make_ret();

namespace {

struct keyword {
  std::string_view text;
  int code;
};

// Searched from the top for both directions, by text and by code. The order does not affect the
// result as long as texts and codes stay unique.
constexpr keyword keywords[] = {
    {"Property", lex::kw_property},
    {"End", lex::kw_end},
    {"Sub", lex::kw_sub},
    {"Function", lex::kw_function},
    {"Event", lex::kw_event},
    {"Method", lex::kw_method},
    {"Private", lex::kw_private},
    {"Declare", lex::kw_declare},
    {"Static", lex::kw_static},
    {"Public", lex::kw_public},
    {"Dim", lex::kw_dim},
    {"Begin", lex::kw_begin},
    {"Var", lex::kw_var},
    {"If", lex::kw_if},
    {"Then", lex::kw_then},
    {"Else", lex::kw_else},
    {"ElseIf", lex::kw_elseif},
    {"For", lex::kw_for},
    {"To", lex::kw_to},
    {"Step", lex::kw_step},
    {"Next", lex::kw_next},
    {"Each", lex::kw_each},
    {"In", lex::kw_in},
    {"Do", lex::kw_do},
    {"Loop", lex::kw_loop},
    {"While", lex::kw_while},
    {"Wend", lex::kw_wend},
    {"Until", lex::kw_until},
    {"Set", lex::kw_set},
    {"Let", lex::kw_let},
    {"Call", lex::kw_call},
    {"True", lex::kw_true},
    {"False", lex::kw_false},
    {"Nothing", lex::kw_nothing},
    {"Empty", lex::kw_empty},
    {"Error", lex::kw_error},
    {"As", lex::kw_as},
    {"Rem", lex::kw_rem},
    {"Return", lex::kw_return},
    {"Exit", lex::kw_exit},
    {"Not", lex::kw_not},
    {"Or", lex::kw_or},
    {"Xor", lex::kw_xor},
    {"Mod", lex::kw_mod},
    {"Eqv", lex::kw_eqv},
    {"And", lex::kw_and},
    {"Imp", lex::kw_imp},
    {"Is", lex::kw_is},
};

// Folds ASCII letters only, so keyword matching does not depend on the locale.
constexpr char lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_nocase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
bool is_hex(char c) noexcept { return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'f'); }
// Letters, digits and the underscore, which the table classes as a letter.
bool is_word_char(char c) noexcept {
  auto k = lex_auto_table[static_cast<unsigned char>(c)];
  return k == cc_letter || k == cc_digit;
}

}  // namespace

int lex::keyword_code(std::string_view word) noexcept {
  // The bounds are the shortest and longest keywords, such as "If" and "Property". A keyword
  // longer than 8 characters would never be found unless the limit is raised.
  if (word.size() < 2 || word.size() > 8) return lex::name;
  for (const auto& k : keywords)
    if (equal_nocase(k.text, word)) return k.code;
  return lex::name;
}

std::string_view lex::keyword_text(int code) noexcept {
  for (const auto& k : keywords)
    if (k.code == code) return k.text;
  return {};
}

// Keeps only the pointer, so the text must outlive its use here. Null is treated as an empty text.
void Lex_auto::set_source(const char* text) noexcept {
  static const char empty[1] = {0};
  m_pos = text ? text : empty;
  m_token = m_pos;
  m_line_start = m_pos;
  m_lines = 0;
  m_code = lex::unknown;
  m_buffer[0] = 0;
}

int Lex_auto::lexem_ex(bool keep_blanks) noexcept {
  // A lexer that was never given a source has a null position; this makes it report end_of_text.
  if (!m_pos) set_source(nullptr);
  for (;;) {
    m_code = scan();
    if (m_code != lex::blanks || keep_blanks) return m_code;
  }
}

int Lex_auto::scan() noexcept {
  while (*m_pos == '\r') ++m_pos;
  // Set after the carriage returns are skipped, so "\r\n" gives one end_of_line token holding just
  // "\n".
  m_token = m_pos;
  const char c = *m_pos;
  switch (lex_auto_table[static_cast<unsigned char>(c)]) {
    case cc_end:
      // The position stays on the NUL, so further calls return end_of_text again.
      return lex::end_of_text;
    case cc_blank:
      while (lex_auto_table[static_cast<unsigned char>(*m_pos)] == cc_blank) ++m_pos;
      return lex::blanks;
    case cc_line:
      ++m_pos;
      m_line_start = m_pos;
      ++m_lines;
      return lex::end_of_line;
    case cc_letter:
      return scan_word();
    case cc_digit:
      return scan_number();
    case cc_dot:
      // ".5" is a number, while the dot in "a.b" is a token of its own.
      if (is_digit(m_pos[1])) return scan_number();
      ++m_pos;
      return lex::dot;
    case cc_quote:
      for (++m_pos;; ++m_pos) {
        // The line end is not consumed: an open string stops there and the next token is still
        // end_of_line.
        if (*m_pos == 0 || *m_pos == '\n') return lex::open_string;
        if (*m_pos == '"') {
          // A doubled quote is content, so "a""b" is one literal.
          if (m_pos[1] == '"') {
            ++m_pos;
            continue;
          }
          ++m_pos;
          return lex::string_literal;
        }
      }
    case cc_apostrophe:
      while (*m_pos && *m_pos != '\n' && *m_pos != '\r') ++m_pos;
      return lex::comment;
    case cc_single:
      ++m_pos;
      return lex_auto_ret[static_cast<unsigned char>(c)];
    case cc_less:
      ++m_pos;
      if (*m_pos == '>') return ++m_pos, lex::ne;
      if (*m_pos == '=') return ++m_pos, lex::le;
      return lex::lt;
    case cc_greater:
      ++m_pos;
      if (*m_pos == '=') return ++m_pos, lex::ge;
      return lex::gt;
    case cc_amp:
      // At least one hex digit must follow: "&H1F" is a literal, but "&Hx" gives an ampersand and
      // then the name Hx.
      if ((m_pos[1] == 'H' || m_pos[1] == 'h') && is_hex(m_pos[2])) {
        m_pos += 2;
        while (is_hex(*m_pos)) ++m_pos;
        if (*m_pos == '&') ++m_pos;  // optional long suffix
        return lex::hex_literal;
      }
      ++m_pos;
      return lex::ampersand;
    case cc_hash: {
      // A date literal runs to the next '#' on the same line.
      const char* p = m_pos + 1;
      while (*p && *p != '#' && *p != '\n') ++p;
      // Needs a closing '#' and something in between. What stands between is not checked here.
      // Otherwise the '#' alone is returned as unknown.
      if (*p == '#' && p > m_pos + 1) {
        m_pos = p + 1;
        return lex::date_literal;
      }
      ++m_pos;
      return lex::unknown;
    }
    case cc_colon:
      ++m_pos;
      if (*m_pos == ':') return ++m_pos, lex::scope;
      return lex::separator;
    default:
      ++m_pos;
      return lex::unknown;
  }
}

int Lex_auto::scan_word() noexcept {
  while (is_word_char(*m_pos)) ++m_pos;
  // A type suffix belongs to the name.
  if (*m_pos == '$' || *m_pos == '%') ++m_pos;
  // Looked up with its suffix, so "Next" is a keyword but "Next$" is a name.
  const int code = lex::keyword_code(token());
  // Rem counts only as a whole word: "Remark" is a name. The comment stops before the line end,
  // which becomes the next token.
  if (code == lex::kw_rem) {
    while (*m_pos && *m_pos != '\n' && *m_pos != '\r') ++m_pos;
    return lex::comment;
  }
  return code;
}

// Also entered at a dot followed by a digit. In that case the first loop takes nothing and the
// fraction branch does the work.
int Lex_auto::scan_number() noexcept {
  bool real = false;
  while (is_digit(*m_pos)) ++m_pos;
  if (*m_pos == '.' && is_digit(m_pos[1])) {
    real = true;
    ++m_pos;
    while (is_digit(*m_pos)) ++m_pos;
  } else if (*m_pos == '.' && m_pos > m_token && !is_word_char(m_pos[1])) {
    // In "1.x" a word character follows the dot, so the number ends at 1 and the dot is a separate
    // token.
    real = true;  // "1." is a real
    ++m_pos;
  }
  // The exponent needs a digit, after a sign or directly: "2E3" is real, while "2E" splits into 2
  // and the name E.
  if ((*m_pos == 'e' || *m_pos == 'E') &&
      (is_digit(m_pos[1]) || ((m_pos[1] == '+' || m_pos[1] == '-') && is_digit(m_pos[2])))) {
    real = true;
    // Skips the E and the sign or first digit, both already checked.
    m_pos += 2;
    while (is_digit(*m_pos)) ++m_pos;
  }
  // The suffix outweighs the form: "12@" and "12.50@" are both currency.
  if (*m_pos == '@') {
    ++m_pos;
    return lex::currency_literal;
  }
  return real ? lex::real_literal : lex::decimal_literal;
}

// Both overloads write to the same buffer, so a second call overwrites the text the first one
// returned.
const char* Lex_auto::lexem_string() noexcept {
  std::string_view t = token();
  const std::size_t n = t.size() < token_buffer_size - 1 ? t.size() : token_buffer_size - 1;
  if (n) std::memcpy(m_buffer, t.data(), n);
  m_buffer[n] = 0;
  return m_buffer;
}

// The argument is not used; it only selects this overload.
const char* Lex_auto::lexem_string(int) noexcept {
  std::string_view t = token();
  std::size_t n = 0;
  if (!t.empty() && t.front() == '"') {
    std::size_t end = t.size();
    // In an open string a final quote is content, not the closing one, so it is kept.
    if (end >= 2 && t.back() == '"' && m_code == lex::string_literal) --end;
    for (std::size_t i = 1; i < end && n < token_buffer_size - 1; ++i) {
      m_buffer[n++] = t[i];
      // Skips the second of two quotes: "a""b" yields a"b.
      if (t[i] == '"' && i + 1 < end && t[i + 1] == '"') ++i;
    }
  } else {
    // Tokens that do not begin with a quote are returned as they stand.
    return lexem_string();
  }
  m_buffer[n] = 0;
  return m_buffer;
}

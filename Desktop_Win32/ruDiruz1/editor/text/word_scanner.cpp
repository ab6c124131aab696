/*
 * Cuts NUL-terminated text into lexemes and joins neighbouring word lexemes into whole words,
 * reading forward through a Word_scanner. The lower reader takes a single lexeme and moves the
 * scanner past it; the word reader calls it repeatedly and, on meeting what ends the word, sets
 * the scanner back so that the next call reads that again. Word_cursor drives the word reader and
 * keeps the code and pointers of its last step. The text is not copied, so it must outlive the
 * scanning.
 */
#include "editor/text/word_scanner.h"

#include <cctype>
#include <string_view>

#include "platform/kernel/basic/lex_auto.h"

namespace {
bool is_name_start(unsigned char c) noexcept { return std::isalpha(c) || c == '_'; }
bool is_name_char(unsigned char c) noexcept { return std::isalnum(c) || c == '_'; }
bool is_blank(unsigned char c) noexcept { return c == ' ' || c == '\t'; }

// Operators of one or two bytes and their codes.
int operator_code(const char*& p) noexcept {
  char c = p[0];
  // Reading p[1] is allowed because the caller has ruled out a NUL at p[0]; at worst this is the
  // terminator.
  char d = p[1];
  auto two = [&](int code) {
    p += 2;
    return code;
  };
  auto one = [&](int code) {
    p += 1;
    return code;
  };
  switch (c) {
    case '<':
      if (d == '>') return two(lex::ne);
      if (d == '=') return two(lex::le);
      return one(lex::lt);
    case '>':
      if (d == '=') return two(lex::ge);
      return one(lex::gt);
    case ':':
      if (d == ':') return two(lex::scope);
      return one(lex::separator);
    case '=': return one(lex::eq);
    case '+': return one(lex::plus);
    case '-': return one(lex::minus);
    case '*': return one(lex::star);
    case '/': return one(lex::slash);
    case '\\': return one(lex::backslash);
    case '(': return one(lex::lparen);
    case ')': return one(lex::rparen);
    case ',': return one(lex::comma);
    case '.': return one(lex::dot);
    case ';': return one(lex::semicolon);
    case '&': return one(lex::ampersand);
    case '^': return one(lex::caret);
    case '!': return one(lex::bang);
    default: return 0;
  }
}

// Code 0 covers a lone digit and an unknown byte, so these join the names around them; a blank
// run's 888 stays under the limit and ends the word.
bool is_word_code(int code) noexcept { return code == 0 || code == lex::name || code == lex::decimal_literal || code > 1000; }
}  // namespace

int read_word_scanner_lexeme(Word_scanner& scanner) noexcept {
  const char* p = scanner.position;
  scanner.lexeme_start = p;
  if (!p || *p == '\0') return lex::end_of_text;
  auto c = static_cast<unsigned char>(*p);
  int code = 0;
  if (is_name_start(c)) {
    const char* q = p;
    while (is_name_char(static_cast<unsigned char>(*q))) ++q;
    code = lex::keyword_code(std::string_view(p, static_cast<std::size_t>(q - p)));
    p = q;
  } else if (std::isdigit(c)) {
    // A real number is one lexeme; integer digits are read one by one (code 0).
    const char* q = p;
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
    bool real = false;
    if (*q == '.' && std::isdigit(static_cast<unsigned char>(q[1]))) {
      real = true;
      ++q;
      while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
    }
    // An exponent counts only with a digit behind it: 2e+5 is one real, while in 12e the digits
    // come out singly and e starts a name.
    if ((*q == 'E' || *q == 'e') &&
        (std::isdigit(static_cast<unsigned char>(q[1])) ||
         ((q[1] == '+' || q[1] == '-') && std::isdigit(static_cast<unsigned char>(q[2]))))) {
      real = true;
      q += 2;
      while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
    }
    if (real) {
      code = lex::real_literal;
      p = q;
    } else {
      p += 1;
    }
  } else if (is_blank(c)) {
    while (is_blank(static_cast<unsigned char>(*p))) ++p;
    code = lex::blanks;
  } else if (c == '\n' || c == '\r') {
    p += (c == '\r' && p[1] == '\n') ? 2 : 1;
    code = lex::end_of_line;
  } else {
    code = operator_code(p);
    if (code == 0) p += 1;
  }
  scanner.position = p;
  return code;
}

int next_word_lexeme(Word_scanner& scanner, bool blanks_as_names) noexcept {
  int code = read_word_scanner_lexeme(scanner);
  if (code == lex::end_of_text || !is_word_code(code)) return code;
  auto put_back = [&](const char* at) {
    scanner.position = at;
    scanner.lexeme_start = at;
  };
  for (;;) {
    const char* remembered = scanner.position;
    code = read_word_scanner_lexeme(scanner);
    if (code == lex::end_of_text) {
      put_back(remembered);
      return lex::end_of_text;
    }
    if (code == 0) {
      while ((code = read_word_scanner_lexeme(scanner)) == 0) {
      }
      // For "12 x" the two digits give code 0, then the blank run is read and put back: the
      // scanner stands on the blank and the result is 50 or 888.
      if (code == lex::blanks) {
        put_back(scanner.lexeme_start);
        return blanks_as_names ? lex::name : lex::blanks;
      }
      if (code == lex::end_of_text) return lex::end_of_text;
      continue;
    }
    if (is_word_code(code)) continue;
    put_back(remembered);
    if (code == lex::blanks && blanks_as_names) return lex::name;
    return code;
  }
}

void Word_cursor::set_text(const char* text) noexcept {
  // The cursor's code and pointers keep their last values until next() runs.
  m_flag_a = m_flag_b = false;
  m_scanner->position = text;
  m_scanner->lexeme_start = text;
}

int Word_cursor::next() noexcept {
  m_code = next_word_lexeme(*m_scanner, true);
  m_end = m_scanner->position;
  // After a word both pointers are equal, at the word's end; after any other lexeme they enclose
  // it.
  m_start = m_scanner->lexeme_start;
  return m_code;
}

// The word scanner: cuts a line of Basic text into words (runs of names,
// numbers and keywords with the bytes that start no lexeme) and other lexemes,
// for word-wise caret moves, double-click selection and row breaking. Codes
// are the lexer's (platform/kernel/basic/lex_auto.h).
#pragma once

struct Word_scanner {
  const char* position = nullptr;  // next unread byte of a NUL-terminated text
  const char* lexeme_start = nullptr;
};

// One lexeme from the scanner's position: its code, with the position after
// it; -1 and nothing read at the end of the text.
int read_word_scanner_lexeme(Word_scanner& scanner) noexcept;

// One word or one other lexeme. After a word the result is the code of what
// follows it (a blank run 888, an operator, -1 at the end); with
// blanks_as_names a word followed by blanks gives 50.
int next_word_lexeme(Word_scanner& scanner, bool blanks_as_names) noexcept;

class Word_cursor {
public:
  explicit Word_cursor(Word_scanner& scanner) noexcept : m_scanner(&scanner) {}
  void set_text(const char* text) noexcept;
  int next() noexcept;
  [[nodiscard]] int code() const noexcept { return m_code; }
  [[nodiscard]] const char* start() const noexcept { return m_start; }
  [[nodiscard]] const char* end() const noexcept { return m_end; }

private:
  Word_scanner* m_scanner;
  int m_unused = 0;
  int m_code = 0;
  bool m_flag_a = false;
  bool m_flag_b = false;
  const char* m_end = nullptr;
  const char* m_start = nullptr;
};

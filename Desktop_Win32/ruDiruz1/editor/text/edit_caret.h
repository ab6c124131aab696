// Edit_caret: the caret offset, the selection anchor (-1: none), the sticky
// column that vertical moves keep, the display row and the pixel position.
// Moves take the modifier mask (2 extends the selection, 1 is Ctrl) and an
// optional line iterator; without one they walk display rows when the editor
// wraps them.
#pragma once

class Ascii_editor;
class Ascii_editor_line_iterator;
class Edit_text_buffer;

namespace caret_mask {
inline constexpr int ctrl = 1;
inline constexpr int extend = 2;
inline constexpr int alt = 4;
}  // namespace caret_mask

class Edit_caret {
public:
  explicit Edit_caret(Edit_text_buffer* buffer) noexcept : m_buffer(buffer) {}
  void set_editor(Ascii_editor* editor) noexcept { m_editor = editor; }

  [[nodiscard]] int offset() const noexcept { return m_offset; }
  [[nodiscard]] int anchor() const noexcept { return m_anchor; }
  [[nodiscard]] int column() const noexcept { return m_column; }
  [[nodiscard]] int row() const noexcept { return m_row; }
  [[nodiscard]] int x() const noexcept { return m_x; }
  [[nodiscard]] int y() const noexcept { return m_y; }
  [[nodiscard]] bool at_row_end() const noexcept { return m_at_row_end; }
  [[nodiscard]] bool keeps_anchor() const noexcept { return m_keep_anchor; }
  void set_keep_anchor(bool on) noexcept { m_keep_anchor = on; }
  void set_anchor(int anchor) noexcept { m_anchor = anchor; }
  [[nodiscard]] int search_start() const noexcept { return m_search_start; }
  void set_search_start(int offset) noexcept { m_search_start = offset; }
  [[nodiscard]] bool has_selection() const noexcept { return m_anchor != -1 && m_anchor != m_offset; }

  int line_of_position(int position, Ascii_editor_line_iterator* it = nullptr) const;
  const char* text_at_caret(Ascii_editor_line_iterator* it = nullptr) const;
  const char* selection_end_text(Ascii_editor_line_iterator* it = nullptr) const;
  const char* row_text(Ascii_editor_line_iterator* it = nullptr) const;
  [[nodiscard]] int column_of() const;
  // 0 in no line, 2 at a row's start, 4 on its last position, 3 between.
  int classify_position(int position, Ascii_editor_line_iterator* it = nullptr) const;

  int move_right(int count, int mask, Ascii_editor_line_iterator* it = nullptr);
  void move_left(int count, int mask, Ascii_editor_line_iterator* it = nullptr);
  void move_up(int count, int mask, bool redraw, Ascii_editor_line_iterator* it = nullptr);
  void move_down(int count, int mask, bool redraw, Ascii_editor_line_iterator* it = nullptr);
  void page_up(int mask);
  void page_down(int mask);
  void home(int mask, Ascii_editor_line_iterator* it = nullptr);
  void end(int mask, Ascii_editor_line_iterator* it = nullptr);
  void set_position(int offset, int row, int mask, Ascii_editor_line_iterator* it = nullptr);
  void update_row(Ascii_editor_line_iterator* it = nullptr, bool at_row_end = false);
  void update_column(Ascii_editor_line_iterator* it = nullptr);
  void draw(bool show, Ascii_editor_line_iterator* it = nullptr);
  void reset() noexcept;
  void validate() noexcept;

private:
  void apply_anchor_rule(int mask) noexcept;
  void caret_point(Ascii_editor_line_iterator& it, bool at_row_end);
  int report();
  void page_lines(int& rows) const;

  Edit_text_buffer* m_buffer;
  Ascii_editor* m_editor = nullptr;
  int m_offset = 0;
  int m_column = 0;
  int m_anchor = -1;
  int m_x = 0;
  int m_y = 0;
  int m_row = 0;
  int m_search_start = 0;
  bool m_at_row_end = false;
  bool m_keep_anchor = false;
};

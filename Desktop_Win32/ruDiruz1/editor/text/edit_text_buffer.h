// Edit_text_buffer: the text of one editor as a doubly linked list of lines.
// Positions count one per stored byte and one per line end. The lines are
// grouped in runs (blocks) whose line counts and sizes are kept by every
// change, so a position or a line number is reached by summing the blocks
// and walking one of them, not the whole list. Every change is
// recorded as an undo step in the text's entry of the document's edit
// workspace; undo and redo replay one undo group at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Ascii_editor;
class SDocWorkspace;
struct SEditTextPart;

// A run of consecutive lines; `index` is its place in the buffer's blocks.
struct Edit_line_block {
  SEditTextPart* first = nullptr;
  int index = 0;
};

// One line. Text is single bytes as loaded (NUL bytes included), followed by a
// NUL at `length`; the line end itself is not stored.
struct SEditTextPart {
  static constexpr std::uint32_t line_end_flag = 2;
  static constexpr std::uint32_t new_line_flags = 3;

  char* text = nullptr;
  int capacity = 0;
  int tag = 0;
  SEditTextPart* previous = nullptr;
  SEditTextPart* next = nullptr;
  std::uint32_t flags = new_line_flags;
  int length = 0;
  Edit_line_block* block = nullptr;

  [[nodiscard]] bool has_line_end() const noexcept { return (flags & line_end_flag) != 0; }
  [[nodiscard]] int length_with_end() const noexcept { return length + (has_line_end() ? 1 : 0); }
};

// Where the clipboard text goes. The window layer installs the system's one;
// it shows its own failure messages.
class Text_clipboard {
public:
  virtual ~Text_clipboard() = default;
  // CF_TEXT bytes, line ends already CR LF; true on success.
  virtual bool put_text(const std::string& text) = 0;
  // The CF_TEXT text, empty when there is none or the clipboard is busy.
  virtual std::string get_text() = 0;
};
void set_text_clipboard(Text_clipboard* clipboard) noexcept;
[[nodiscard]] Text_clipboard* text_clipboard() noexcept;

class Edit_text_buffer {
public:
  explicit Edit_text_buffer(Ascii_editor* editor = nullptr);
  ~Edit_text_buffer();
  Edit_text_buffer(const Edit_text_buffer&) = delete;
  Edit_text_buffer& operator=(const Edit_text_buffer&) = delete;

  void set_editor(Ascii_editor* editor) noexcept { m_editor = editor; }
  [[nodiscard]] Ascii_editor* editor() const noexcept { return m_editor; }
  // While held, changes tell the editor nothing of lines moved; returns the
  // previous setting.
  bool hold_line_notices(bool on) noexcept {
    const bool was = m_hold_line_notices;
    m_hold_line_notices = on;
    return was;
  }

  [[nodiscard]] int length(bool with_final_line_end) const noexcept;
  [[nodiscard]] int size() const noexcept { return m_size; }
  [[nodiscard]] int line_count() const noexcept { return m_line_count; }
  [[nodiscard]] bool is_empty() const noexcept { return m_first == nullptr; }
  [[nodiscard]] SEditTextPart* first_line() const noexcept { return m_first; }
  [[nodiscard]] SEditTextPart* last_line() const noexcept { return m_last; }

  // The line holding a position (first or last line when out of range), null
  // only without lines.
  SEditTextPart* find(int position, int* column = nullptr, int* line_index = nullptr) const noexcept;
  SEditTextPart* line_at(int line_index) const noexcept;
  // The position of column 0 of a line.
  [[nodiscard]] int line_start(const SEditTextPart* line) const noexcept;

  void insert_chars(char ch, int count, int position);
  void insert_line(const char* text, int length, int position);
  // The text's characters (CRs dropped) at a position, one line notice to
  // the editor for them all; the count inserted.
  int insert_text(const char* text, int length, int position);
  // Deletes from `from` up to `to` (one character when to is -1 or from).
  void delete_range(int from, int to);

  // The characters from `from` up to `to`, each line end as LF. Heap string,
  // NUL-terminated, freed by the caller with free; out_length (when given)
  // receives the byte count, which tells NUL bytes of the text from the end.
  [[nodiscard]] char* copy_range_text(int from, int to, int* out_length = nullptr) const;
  [[nodiscard]] std::string range_text(int from, int to) const;
  // The same range with CR LF line ends, as the clipboard takes it.
  [[nodiscard]] std::string clipboard_text(int a, int b) const;
  bool copy_to_clipboard(int a, int b) const;

  void clear() noexcept;
  void reset();
  // Replaces the whole text: the lines typing it into an empty text makes
  // (split at LFs, CRs dropped, the part after the last LF a line of its
  // own), made a line at a time; no undo steps, no line notices.
  void load_text(const char* text, int length);
  void remove_part(SEditTextPart* line) noexcept;
  void merge_following(SEditTextPart* line);
  void recount();
  void free_part(SEditTextPart* line) noexcept;

  // Undo steps.
  void record_undo_step(int type, int position, int length, const char* text, char ch, bool joinable);
  void join_undo_step(int type, int position, int length, const char* text, char ch);
  int undo();
  int redo();
  SDocWorkspace* close_undo_step();
  bool set_group_undo(bool on) noexcept {
    bool was = m_group_undo;
    m_group_undo = on;
    return was;
  }
  [[nodiscard]] bool is_group_undo() const noexcept { return m_group_undo; }
  void set_undo_recording(bool on) noexcept { m_record_undo = on; }
  [[nodiscard]] bool is_undo_recording() const noexcept { return m_record_undo; }
  void free_undo_queue();

  // Size and line count agree with the list, lengths and capacities are
  // sound, and the blocks cover the lines in order with their true counts.
  [[nodiscard]] bool check() const noexcept;

private:
  SEditTextPart* new_line(const char* text, int length, std::uint32_t flags);
  SEditTextPart* new_fill_line(char ch, int count, std::uint32_t flags);
  // Links a line after another (first when null) and enters it in the blocks.
  void link_after(SEditTextPart* after, SEditTextPart* line) noexcept;
  void link_only(SEditTextPart* after, SEditTextPart* line) noexcept;
  void load_lines(const char* text, int length);
  // Block bookkeeping: a line whose length or line end changed (its old
  // length_with_end given), a line about to leave the list, a fresh index.
  void line_resized(const SEditTextPart* line, int before) noexcept;
  void index_unlink(SEditTextPart* line) noexcept;
  void index_rebuild();
  void split_block(int block) noexcept;
  void merge_blocks(int into) noexcept;
  // Renumbers the blocks from one on and makes the sums trees again.
  void renumber_blocks(int from) noexcept;
  void rebuild_trees() noexcept;
  void add_to_block(std::size_t block, int lines, int size) noexcept;
  // The block holding a position or a line, with the position and line index
  // of its first line; -1 without blocks.
  int block_of_position(int position, int& start, int& index) const noexcept;
  int block_of_line(int line_index, int& index) const noexcept;
  void record_fill_steps(int position, int count, char ch);
  [[nodiscard]] SDocWorkspace* workspace() const;

  SEditTextPart* m_first = nullptr;
  SEditTextPart* m_last = nullptr;
  int m_line_count = 0;
  bool m_record_undo = true;
  bool m_replaying = false;  // an undo runs: text at the very end goes after the final line end
  Ascii_editor* m_editor = nullptr;
  bool m_group_undo = false;
  bool m_hold_line_notices = false;
  int m_size = 0;
  std::vector<std::unique_ptr<Edit_line_block>> m_blocks;
  std::vector<int> m_block_lines;
  std::vector<int> m_block_size;
  // Fenwick trees over the blocks' line counts and sizes: a sum of the blocks
  // before one, or the block a sum falls in, costs a walk of their height.
  std::vector<int> m_lines_tree;
  std::vector<int> m_size_tree;
};

// Text storage of a line: blocks of up to 100 bytes from the text pool,
// larger ones from the heap.
namespace edit_text {
[[nodiscard]] int grown_capacity(int need) noexcept;
void reallocate(SEditTextPart& line, int capacity);
void free_text(SEditTextPart& line) noexcept;
// Removes columns from..to-1 (one column when to is -1 or from; to = length+1
// takes the line end as well; from = length with a line end removes only it).
void erase(SEditTextPart& line, int from, int to);
}  // namespace edit_text

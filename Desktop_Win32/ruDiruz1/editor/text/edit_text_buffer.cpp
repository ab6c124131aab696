/*
 * Keeps a text as a doubly linked list of lines and edits, copies, loads and undoes it by
 * character position, a line end counting as one position. Over the list lies an index of blocks
 * of neighbouring lines, with two Fenwick trees summing their line counts and sizes, so a position
 * or line number leads to its block and a walk inside it finishes the search. An edit has to keep
 * the list, the index, m_size and m_line_count in step, and it records an undo step in the
 * workspace. Undo and redo replay those steps through the same insert and delete methods with
 * recording switched off.
 */
#include "editor/text/edit_text_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "editor/text/ascii_editor.h"
#include "editor/text/edit_text_pools.h"
#include "platform/kernel/basic/edit_workspace.h"

// new_line builds a part in place in an object taken from edit_part_pool, so the type must not
// outgrow edit_part_object_size.
static_assert(sizeof(SEditTextPart) <= edit_part_object_size);

namespace {
// Not owned here; it stays null until set_text_clipboard is called, and copy_to_clipboard then
// returns false.
Text_clipboard* g_clipboard = nullptr;
}

void set_text_clipboard(Text_clipboard* clipboard) noexcept { g_clipboard = clipboard; }
Text_clipboard* text_clipboard() noexcept { return g_clipboard; }

namespace edit_text {
// A fifth of slack, truncated: a need of 100 gives 120, a need of 4 stays 4. The slack saves a
// move on each small growth.
int grown_capacity(int need) noexcept { return static_cast<int>(static_cast<float>(need) * 1.2f); }

namespace {
// The capacity alone decides where a block comes from: up to text_block_size the pool, above it
// malloc. give_block repeats the same test, so a line must keep the exact capacity its block was
// taken with, or the block would go back to the wrong allocator.
char* take_block(int capacity) {
  if (capacity <= text_block_size) {
    Text_memory_cache* pool = edit_text_block_pool();
    if (!pool) throw std::bad_alloc();
    return static_cast<char*>(pool->GetNew());
  }
  auto* block = static_cast<char*>(std::malloc(static_cast<std::size_t>(capacity)));
  if (!block) throw std::bad_alloc();
  return block;
}
void give_block(char* block, int capacity) noexcept {
  if (!block) return;
  if (capacity <= text_block_size) {
    if (Text_memory_cache* pool = edit_text_block_pool()) pool->Free(block);
  } else {
    std::free(block);
  }
}
// Room for `need` bytes (text and NUL).
void ensure(SEditTextPart& line, int need) {
  if (need > line.capacity) reallocate(line, grown_capacity(need));
}
}  // namespace

// The new block is taken before anything changes, so a throw leaves the line as it was. A line
// that has text needs a capacity of at least length + 1, since the NUL is copied too.
void reallocate(SEditTextPart& line, int capacity) {
  char* block = take_block(capacity);
  if (line.text) std::memcpy(block, line.text, static_cast<std::size_t>(line.length) + 1);
  else block[0] = '\0';
  give_block(line.text, line.capacity);
  line.text = block;
  line.capacity = capacity;
}

void free_text(SEditTextPart& line) noexcept {
  give_block(line.text, line.capacity);
  line.text = nullptr;
  line.capacity = 0;
}

// Removes the positions from `from` up to but not including `to`; -1 or an equal `to` means one
// character. At the end of the text it drops only the line end flag. A `to` one past the text
// takes the line end as well: in an ended "abc", 1 to 4 leaves "a" without a line end. The
// buffer's size and index are the caller's to update.
void erase(SEditTextPart& line, int from, int to) {
  if (from == line.length && line.has_line_end()) {
    line.flags &= ~SEditTextPart::line_end_flag;
    return;
  }
  if (to == -1 || to == from) to = from + 1;
  if (from < 0 || from >= line.length) return;
  bool with_end = false;
  if (to > line.length) {
    with_end = to == line.length + 1 && line.has_line_end();
    to = line.length;
  }
  std::memmove(line.text + from, line.text + to, static_cast<std::size_t>(line.length - to) + 1);
  line.length -= to - from;
  if (with_end) line.flags &= ~SEditTextPart::line_end_flag;
}

// The text must not lie in this line's own block, because ensure may free that block before the
// copy.
void append(SEditTextPart& line, const char* text, int length) {
  ensure(line, line.length + length + 1);
  std::memcpy(line.text + line.length, text, static_cast<std::size_t>(length));
  line.length += length;
  line.text[line.length] = '\0';
}
}  // namespace edit_text

using namespace edit_text;

Edit_text_buffer::Edit_text_buffer(Ascii_editor* editor) : m_editor(editor) { reset(); }

Edit_text_buffer::~Edit_text_buffer() { clear(); }

// Returns an unlinked part that the caller has to link or free. A null text gives `length` spaces.
// The capacity is 2 * length + 1, so 10 characters get 21 bytes and an empty line gets just its
// NUL.
SEditTextPart* Edit_text_buffer::new_line(const char* text, int length, std::uint32_t flags) {
  Text_memory_cache* pool = edit_part_pool();
  if (!pool) throw std::bad_alloc();
  auto* line = new (pool->GetNew()) SEditTextPart;
  line->flags = flags;
  try {
    reallocate(*line, 2 * length + 1);
  } catch (...) {
    // Nothing else knows the part yet, so it goes back to the pool here before the exception
    // leaves.
    pool->Free(line);
    throw;
  }
  if (text) std::memcpy(line->text, text, static_cast<std::size_t>(length));
  else std::memset(line->text, ' ', static_cast<std::size_t>(length));
  line->text[length] = '\0';
  line->length = length;
  return line;
}

SEditTextPart* Edit_text_buffer::new_fill_line(char ch, int count, std::uint32_t flags) {
  // A newline is never stored as text; a break is the line end flag, so such a line is made empty.
  if (ch == '\n') count = 0;
  SEditTextPart* line = new_line(nullptr, count, flags);
  std::memset(line->text, ch, static_cast<std::size_t>(count));
  return line;
}

void Edit_text_buffer::free_part(SEditTextPart* line) noexcept {
  if (!line) return;
  free_text(*line);
  line->~SEditTextPart();
  if (Text_memory_cache* pool = edit_part_pool()) pool->Free(line);
}

// Links the line after `after`, or in front of the whole list when that is null, and leaves the
// index alone. Callers must rebuild the index or enter the line into it themselves.
void Edit_text_buffer::link_only(SEditTextPart* after, SEditTextPart* line) noexcept {
  line->previous = after;
  line->next = after ? after->next : m_first;
  if (line->next) line->next->previous = line;
  else m_last = line;
  if (after) after->next = line;
  else m_first = line;
}

namespace {
// Lines a block holds at most; a full one splits in two halves.
constexpr int block_most = 128;
// A block this small joins a neighbour when both fit in this many lines.
constexpr int block_few = 32;
// Well under block_most, so a block that was just merged has room to grow before it splits again.
// A block of 31 lines joins one of 65 (96 in all) but not one of 66.
constexpr int block_joined = 96;
}  // namespace

// Links the line and counts it in the block of its predecessor, or of its successor when it
// becomes the first line. m_size and m_line_count are left to the caller.
void Edit_text_buffer::link_after(SEditTextPart* after, SEditTextPart* line) noexcept {
  link_only(after, line);
  Edit_line_block* block = nullptr;
  if (after) {
    block = after->block;
  } else if (line->next) {
    block = line->next->block;
    block->first = line;
  }
  if (!block) {
    // the first line of an empty text; without room for a block, the index
    // is made again by the next load or reset
    try {
      index_rebuild();
    } catch (...) {
    }
    return;
  }
  line->block = block;
  const auto b = static_cast<std::size_t>(block->index);
  // The block is counted up before the test, so the line that makes 129 triggers the split.
  add_to_block(b, 1, line->length_with_end());
  if (m_block_lines[b] > block_most) split_block(block->index);
}

// Call this after a line's length or line end flag has changed, with the length_with_end() it had
// before. Without it the size tree would send later position lookups to the wrong block.
void Edit_text_buffer::line_resized(const SEditTextPart* line, int before) noexcept {
  if (line->block) add_to_block(static_cast<std::size_t>(line->block->index), 0, line->length_with_end() - before);
}

namespace {
// The sum of the first `count` entries of a Fenwick tree.
int tree_sum(const std::vector<int>& tree, std::size_t count) noexcept {
  int sum = 0;
  // Entry i holds the sum of as many values as its lowest set bit, and clearing that bit moves to
  // the range before it. The first 6 values are tree[6] + tree[4].
  for (std::size_t i = count; i > 0; i &= i - 1) sum += tree[i];
  return sum;
}
// How many leading entries sum to at most `value`.
std::size_t tree_count_within(const std::vector<int>& tree, int value) noexcept {
  const std::size_t n = tree.empty() ? 0 : tree.size() - 1;
  std::size_t step = 1;
  while (step * 2 <= n) step *= 2;
  std::size_t at = 0;
  // Goes down from the largest power of two, taking a range whenever its sum still fits in what is
  // left of the value. With sizes 10, 20 and 5 and value 12, the pair (30) is too large, the first
  // (10) fits and 1 is returned. An exact 10 also returns 1, so a position on a boundary belongs
  // to the later block. This relies on no entry being negative.
  for (; step > 0; step /= 2) {
    if (at + step <= n && tree[at + step] <= value) {
      at += step;
      value -= tree[at];
    }
  }
  return at;
}
// Builds the tree in linear time by adding each entry to the one parent that covers it. It is
// noexcept although it resizes, so callers that add blocks have to reserve the room beforehand.
void tree_make(std::vector<int>& tree, const std::vector<int>& values) noexcept {
  tree.resize(values.size() + 1);
  tree[0] = 0;
  for (std::size_t i = 0; i < values.size(); ++i) tree[i + 1] = values[i];
  for (std::size_t i = 1; i < tree.size(); ++i) {
    const std::size_t parent = i + (i & (~i + 1));
    if (parent < tree.size()) tree[parent] += tree[i];
  }
}
}  // namespace

void Edit_text_buffer::add_to_block(std::size_t block, int lines, int size) noexcept {
  m_block_lines[block] += lines;
  m_block_size[block] += size;
  // Adding the lowest set bit climbs through the entries that cover this block: block 2 of 8
  // touches entries 3, 4 and 8. One bound serves both trees because they have the same size.
  for (std::size_t i = block + 1; i < m_size_tree.size(); i += i & (~i + 1)) {
    m_lines_tree[i] += lines;
    m_size_tree[i] += size;
  }
}

void Edit_text_buffer::rebuild_trees() noexcept {
  tree_make(m_lines_tree, m_block_lines);
  tree_make(m_size_tree, m_block_size);
}

// Takes the line out of the index. It must run while the line is still linked and unchanged,
// because it subtracts the line's current size and uses line->next to find the block's new first
// line.
void Edit_text_buffer::index_unlink(SEditTextPart* line) noexcept {
  Edit_line_block* block = line->block;
  if (!block) return;
  const int b = block->index;
  const auto at = static_cast<std::size_t>(b);
  add_to_block(at, -1, -line->length_with_end());
  if (block->first == line) block->first = line->next && line->next->block == block ? line->next : nullptr;
  // the line keeps its block until it leaves the list, so a merge walking the
  // block's lines passes it
  if (m_block_lines[at] == 0) {
    // Cleared first, since erasing the entry destroys the block this pointer refers to.
    line->block = nullptr;
    m_blocks.erase(m_blocks.begin() + b);
    m_block_lines.erase(m_block_lines.begin() + b);
    m_block_size.erase(m_block_size.begin() + b);
    renumber_blocks(b);
    return;
  }
  if (m_block_lines[at] < block_few) {
    // The following block is tried first, then the one before; if neither sum fits, the small
    // block stays as it is.
    if (at + 1 < m_blocks.size() && m_block_lines[at] + m_block_lines[at + 1] <= block_joined) merge_blocks(b);
    else if (b > 0 && m_block_lines[at - 1] + m_block_lines[at] <= block_joined) merge_blocks(b - 1);
  }
  line->block = nullptr;
}

// Block numbers double as offsets into the count and size vectors and the trees, so after an
// insert or erase the later blocks are numbered again and both trees are rebuilt.
void Edit_text_buffer::renumber_blocks(int from) noexcept {
  for (auto i = static_cast<std::size_t>(std::max(from, 0)); i < m_blocks.size(); ++i) m_blocks[i]->index = static_cast<int>(i);
  rebuild_trees();
}

// Moves the second half of a block's lines into a new block right after it: 129 lines become 64
// and 65. If memory runs out, the vectors are put back to equal lengths and the block is left
// whole.
void Edit_text_buffer::split_block(int b) noexcept {
  const auto at = static_cast<std::size_t>(b);
  Edit_line_block* block = m_blocks[at].get();
  const int keep = m_block_lines[at] / 2;
  SEditTextPart* line = block->first;
  int kept_size = 0;
  // Finds the first line that moves and sums the sizes of those that stay. The lengths must agree
  // with m_block_size here, since the second block's size is got by subtraction.
  for (int i = 0; i < keep; ++i, line = line->next) kept_size += line->length_with_end();
  try {
    // the trees grow without allocating once the block is in
    m_lines_tree.reserve(m_blocks.size() + 2);
    m_size_tree.reserve(m_blocks.size() + 2);
    m_blocks.insert(m_blocks.begin() + b + 1, std::make_unique<Edit_line_block>());
    try {
      m_block_lines.insert(m_block_lines.begin() + b + 1, m_block_lines[at] - keep);
      try {
        m_block_size.insert(m_block_size.begin() + b + 1, m_block_size[at] - kept_size);
      } catch (...) {
        m_block_lines.erase(m_block_lines.begin() + b + 1);
        throw;
      }
    } catch (...) {
      m_blocks.erase(m_blocks.begin() + b + 1);
      throw;
    }
  } catch (...) {
    return;  // the block stays large: slower, still sound
  }
  Edit_line_block* second = m_blocks[at + 1].get();
  second->first = line;
  // The lines of a block are contiguous in the list, so the walk ends at the first line of another
  // block.
  for (; line && line->block == block; line = line->next) line->block = second;
  m_block_lines[at] = keep;
  m_block_size[at] = kept_size;
  renumber_blocks(b + 1);
}

// Joins block into + 1 to block `into`; the caller makes sure that both exist. The lines are
// repointed before the erase destroys the second block.
void Edit_text_buffer::merge_blocks(int into) noexcept {
  const auto at = static_cast<std::size_t>(into);
  Edit_line_block* block = m_blocks[at].get();
  Edit_line_block* next = m_blocks[at + 1].get();
  for (SEditTextPart* line = next->first; line && line->block == next; line = line->next) line->block = block;
  m_block_lines[at] += m_block_lines[at + 1];
  m_block_size[at] += m_block_size[at + 1];
  m_blocks.erase(m_blocks.begin() + into + 1);
  m_block_lines.erase(m_block_lines.begin() + into + 1);
  m_block_size.erase(m_block_size.begin() + into + 1);
  renumber_blocks(into + 1);
}

// Builds the index anew from the list. Blocks are filled to 64 lines, half of block_most, which
// leaves room for inserts: 150 lines make blocks of 64, 64 and 22.
void Edit_text_buffer::index_rebuild() {
  m_blocks.clear();
  m_block_lines.clear();
  m_block_size.clear();
  m_lines_tree.clear();
  m_size_tree.clear();
  // The old blocks are gone by now, so each line drops its pointer before anything below can
  // throw.
  for (SEditTextPart* line = m_first; line; line = line->next) line->block = nullptr;
  const int fill = block_most / 2;
  std::size_t at = 0;
  for (SEditTextPart* line = m_first; line;) {
    m_blocks.push_back(std::make_unique<Edit_line_block>());
    m_block_lines.push_back(0);
    m_block_size.push_back(0);
    Edit_line_block* block = m_blocks.back().get();
    block->first = line;
    block->index = static_cast<int>(at);
    for (int i = 0; i < fill && line; ++i, line = line->next) {
      line->block = block;
      ++m_block_lines[at];
      m_block_size[at] += line->length_with_end();
    }
    ++at;
  }
  m_lines_tree.reserve(m_blocks.size() + 1);
  m_size_tree.reserve(m_blocks.size() + 1);
  rebuild_trees();
}

// Gives the block that holds a position, with the position and line number of that block's first
// line. A position past the end gives the last block; -1 means there are no blocks.
int Edit_text_buffer::block_of_position(int position, int& start, int& index) const noexcept {
  start = 0;
  index = 0;
  const std::size_t n = m_blocks.size();
  if (n == 0) return -1;
  const std::size_t b = std::min(tree_count_within(m_size_tree, position), n - 1);
  start = tree_sum(m_size_tree, b);
  index = tree_sum(m_lines_tree, b);
  return static_cast<int>(b);
}

// The same lookup by line number; `index` gets the number of the block's first line, from which
// the caller counts on.
int Edit_text_buffer::block_of_line(int line_index, int& index) const noexcept {
  index = 0;
  const std::size_t n = m_blocks.size();
  if (n == 0) return -1;
  const std::size_t b = std::min(tree_count_within(m_lines_tree, line_index), n - 1);
  index = tree_sum(m_lines_tree, b);
  return static_cast<int>(b);
}

int Edit_text_buffer::length(bool with_final_line_end) const noexcept {
  if (with_final_line_end || !m_last) return m_size;
  return m_last->has_line_end() ? m_size - 1 : m_size;
}

// Finds the line holding a position. In "ab", "cd", both ended, position 2 is column 2 of the
// first line, its line end, and position 3 is column 0 of the second. A position past the text
// gives the last line with a column beyond its length, so editing callers clamp the column.
SEditTextPart* Edit_text_buffer::find(int position, int* column, int* line_index) const noexcept {
  if (column) *column = 0;
  if (line_index) *line_index = 0;
  if (!m_first) return nullptr;
  int start = 0;
  int index = 0;
  const int b = block_of_position(position, start, index);
  // Without an index the walk starts at the first line: slower, with the same result.
  SEditTextPart* line = b < 0 ? m_first : m_blocks[static_cast<std::size_t>(b)]->first;
  while (line->next && start + line->length_with_end() <= position) {
    start += line->length_with_end();
    line = line->next;
    ++index;
  }
  if (column) *column = position - start;
  if (line_index) *line_index = index;
  return line;
}

// Out of range numbers give the first or the last line; null comes back only when there are no
// lines.
SEditTextPart* Edit_text_buffer::line_at(int line_index) const noexcept {
  if (!m_first) return nullptr;
  if (line_index <= 0) return m_first;
  if (line_index >= m_line_count - 1) return m_last;
  int index = 0;
  const int b = block_of_line(line_index, index);
  SEditTextPart* line = b < 0 ? m_first : m_blocks[static_cast<std::size_t>(b)]->first;
  for (; index < line_index && line->next; ++index) line = line->next;
  return line;
}

// A target that is null or not in this list yields the size of the whole text, because the walk
// then runs to the end.
int Edit_text_buffer::line_start(const SEditTextPart* target) const noexcept {
  int start = 0;
  const SEditTextPart* line = m_first;
  // a line of this text starts after the blocks before its own
  if (target && target->block && target->block->index < static_cast<int>(m_blocks.size()) &&
      m_blocks[static_cast<std::size_t>(target->block->index)].get() == target->block) {
    start = tree_sum(m_size_tree, static_cast<std::size_t>(target->block->index));
    line = target->block->first;
  }
  for (; line && line != target; line = line->next) start += line->length_with_end();
  return start;
}

SDocWorkspace* Edit_text_buffer::workspace() const { return m_editor ? m_editor->get_doc_workspace() : nullptr; }

// A step stands for one character, so a run of them is recorded as that many
// steps of one undo group: undo takes the whole run away.
void Edit_text_buffer::record_fill_steps(int position, int count, char ch) {
  for (int i = 0; i < count; ++i) {
    // The first step follows the grouping in force, so it can join or start a group as usual. The
    // later ones are forced into it, and the former setting returns after each step.
    bool was = i > 0 ? set_group_undo(true) : m_group_undo;
    record_undo_step(1, position + i, 1, nullptr, ch, true);
    set_group_undo(was);
  }
}

// Inserts `count` copies of one character. A break inside the text splits a line, a break at the
// end closes or adds a line, and other characters widen the line found or extend the last one.
void Edit_text_buffer::insert_chars(char ch, int count, int position) {
  if (count <= 0) return;
  bool line_end = ch == '\n' || ch == '\r';
  if (!m_first) {
    link_after(nullptr, new_fill_line(line_end ? '\n' : ch, line_end ? 0 : count, SEditTextPart::new_line_flags));
    m_size = m_first->length + 1;
    m_line_count = 1;
    record_fill_steps(0, count, ch);
    return;
  }
  if (line_end && position < m_size) {
    for (int i = 0; i < count; ++i) {
      int column = 0;
      int index = 0;
      // Looked up again on each round, because the split before it changed the line that holds
      // this position.
      SEditTextPart* line = find(position, &column, &index);
      column = std::clamp(column, 0, line->length);
      // The tail takes the flags before the head gains its line end, so splitting a last line
      // without one leaves the new last line without one too.
      SEditTextPart* tail = new_line(line->text + column, line->length - column, line->flags);
      const int before = line->length_with_end();
      // Linked while the head still has its full length: link_after may split the block, and
      // split_block needs lengths that match the index. line_resized then enters the cut.
      // Splitting an ended "abcd" at 2 gives sizes 3 and 3, where there was 5.
      link_after(line, tail);
      line->length = column;
      line->text[column] = '\0';
      line->flags |= SEditTextPart::line_end_flag;
      line_resized(line, before);
      ++m_line_count;
      ++m_size;
      record_undo_step(2, position, 1, nullptr, ch, false);
      // a break at column 0 takes the whole line down
      if (m_editor && !m_hold_line_notices) m_editor->text_lines_moved(column == 0 ? index : index + 1, 0, 1);
    }
    return;
  }
  if (line_end) {
    for (int i = 0; i < count; ++i) {
      int before = m_size;
      // An open last line is closed first; only when it is already ended does a break add an empty
      // line. Either way the text grows by one position.
      if (!m_last->has_line_end()) {
        m_last->flags |= SEditTextPart::line_end_flag;
        line_resized(m_last, m_last->length);
      } else {
        link_after(m_last, new_fill_line('\n', 0, SEditTextPart::new_line_flags));
        ++m_line_count;
      }
      ++m_size;
      record_undo_step(2, before, 1, nullptr, ch, false);
    }
    return;
  }
  if (position < m_size) {
    int column = 0;
    SEditTextPart* line = find(position, &column);
    column = std::clamp(column, 0, line->length);
    // May move the text to another block, so pointers into line->text are formed only after this
    // call.
    ensure(*line, line->length + count + 1);
    std::memmove(line->text + column + count, line->text + column, static_cast<std::size_t>(line->length - column) + 1);
    std::memset(line->text + column, ch, static_cast<std::size_t>(count));
    line->length += count;
    // The size before the change is worked out backwards, as only the text length grew.
    line_resized(line, line->length_with_end() - count);
    m_size += count;
    record_fill_steps(position, count, ch);
    return;
  }
  if (m_replaying && position == m_size && m_last->has_line_end()) {
    // an undo puts back text that stood after the final line end: a line of its own, without one
    link_after(m_last, new_fill_line(ch, count, SEditTextPart::new_line_flags & ~SEditTextPart::line_end_flag));
    ++m_line_count;
  } else if (!m_last->has_line_end() || m_last->length > 0) {
    // The run goes in front of the final line end, not behind it, whatever position was asked for.
    ensure(*m_last, m_last->length + count + 1);
    std::memset(m_last->text + m_last->length, ch, static_cast<std::size_t>(count));
    m_last->length += count;
    m_last->text[m_last->length] = '\0';
    line_resized(m_last, m_last->length_with_end() - count);
  } else {
    // The last line is empty and ended, so the run gets a line of its own. That line's end is the
    // extra position added to m_size here.
    link_after(m_last, new_fill_line(ch, count, SEditTextPart::new_line_flags));
    ++m_line_count;
    ++m_size;
  }
  // The step's position is taken from where the run landed. In an ended "ab" of size 3, a "c"
  // inserted at 3 makes "abc" and is recorded at 2, which is where undo has to delete it.
  m_size += count;
  // the run ends the last line
  record_fill_steps(line_start(m_last) + m_last->length - count, count, ch);
}

// Adds a whole line behind the one that holds the position, without splitting that one. The new
// line carries its own line end, hence length + 1.
void Edit_text_buffer::insert_line(const char* text, int length, int position) {
  SEditTextPart* line = new_line(text, length, SEditTextPart::new_line_flags);
  if (!m_first) {
    link_after(nullptr, line);
    m_size = length + 1;
    m_line_count = 1;
    record_undo_step(4, 0, length, text, 0, true);
    return;
  }
  link_after(find(position), line);
  ++m_line_count;
  m_size += length + 1;
  record_undo_step(4, position, length, text, 0, true);
}

// Deletes from `from` up to but not including `to`, in either order; -1 or equal positions delete
// one character. Ranges outside the text are ignored without a step or a notice.
void Edit_text_buffer::delete_range(int from, int to) {
  if (to == -1) to = from;
  if (from > to) std::swap(from, to);
  if (from < 0 || to > m_size - 1 || !m_first) return;
  int end = from == to ? from + 1 : to;  // first position kept
  // Recorded before the lines change, because the step needs the text that is about to go. One
  // position makes a type 6 step with its character, a range makes a type 5 step with its text.
  if (m_record_undo && workspace()) {
    if (from == to) {
      int column = 0;
      SEditTextPart* line = find(from, &column);
      char ch = column >= line->length ? '\n' : line->text[column];
      record_undo_step(6, from, 1, nullptr, ch, false);
    } else {
      int copied = 0;
      char* text = copy_range_text(from, to, &copied);
      try {
        record_undo_step(5, from, copied, text, 0, false);
      } catch (...) {
        std::free(text);
        throw;
      }
      std::free(text);
    }
  }
  int head_column = 0;
  int head_index = 0;
  SEditTextPart* head = find(from, &head_column, &head_index);
  const int lines_before = m_line_count;
  int tail_column = 0;
  SEditTextPart* tail = end >= m_size ? m_last : find(end, &tail_column);
  // `end` reaches m_size only when the last position itself is deleted, and this column then
  // covers the final line end if there is one.
  if (end >= m_size) tail_column = m_last->length_with_end();
  if (head == tail) {
    // Within one line; tail_column may pass its text when the line end goes too.
    int removed = tail_column - head_column;
    const int before = head->length_with_end();
    bool with_end = tail_column > head->length;
    int text_to = std::min(tail_column, head->length);
    std::memmove(head->text + head_column, head->text + text_to, static_cast<std::size_t>(head->length - text_to) + 1);
    head->length -= text_to - head_column;
    if (with_end) head->flags &= ~SEditTextPart::line_end_flag;
    line_resized(head, before);
    m_size -= removed;
  } else {
    // The head of the first line and the tail of the last become one line.
    int tail_text = std::max(0, tail->length - tail_column);
    int removed_lines = 0;
    const int before = head->length_with_end();
    // The cut and its NUL come before append, which may reallocate and copies length + 1 bytes.
    // Deleting position 2 of "ab", "cd" takes the first line end: the head keeps "ab", gains "cd"
    // and is left with the tail's flags.
    head->length = head_column;
    head->text[head_column] = '\0';
    append(*head, tail->text + std::min(tail_column, tail->length), tail_text);
    if (tail_column > tail->length) head->flags = tail->flags & ~SEditTextPart::line_end_flag;
    else head->flags = tail->flags;
    line_resized(head, before);
    SEditTextPart* line = head->next;
    // Removes the lines after the head up to and including the tail. The tail's text has already
    // been copied, and `next` is read before remove_part frees the line.
    while (line) {
      SEditTextPart* next = line->next;
      bool last = line == tail;
      remove_part(line);
      ++removed_lines;
      if (last) break;
      line = next;
    }
    m_size -= end - from;
    m_line_count -= removed_lines;
  }
  merge_following(head);
  // From column 0 the head's line goes and the tail's text takes its place;
  // else the lines after the head go, but the tail's text (if any is left)
  // joins the head with its line.
  const int removed = lines_before - m_line_count;
  if (m_editor && removed > 0) {
    if (head_column == 0) m_editor->text_lines_moved(head_index, removed, -removed);
    else m_editor->text_lines_moved(head_index + 1, head->length > head_column ? removed - 1 : removed, -removed);
  }
}

void Edit_text_buffer::remove_part(SEditTextPart* line) noexcept {
  // Comes before the relinking, because the index finds its way by the line's old neighbours.
  // m_size and m_line_count are left to the caller.
  index_unlink(line);
  if (line->previous) line->previous->next = line->next;
  else m_first = line->next;
  if (line->next) line->next->previous = line->previous;
  else m_last = line->previous;
  free_part(line);
}

// Only the last line may lack a line end, so an open line absorbs its successor as long as the
// tags match. m_size stays the same, since no line end disappears.
void Edit_text_buffer::merge_following(SEditTextPart* line) {
  while (line->next && !line->has_line_end() && line->tag == line->next->tag) {
    SEditTextPart* next = line->next;
    const int before = line->length_with_end();
    append(*line, next->text, next->length);
    line->flags = next->flags;
    line_resized(line, before);
    remove_part(next);
    --m_line_count;
  }
}

// Derives both totals and the index from the list alone, so it can restore them after an
// interrupted load.
void Edit_text_buffer::recount() {
  m_size = 0;
  m_line_count = 0;
  for (SEditTextPart* line = m_first; line; line = line->next) {
    m_size += line->length_with_end();
    ++m_line_count;
  }
  index_rebuild();
}

// Tests the links, NULs and capacities, the totals, the blocks and both trees against a full walk.
// A text that has lines but no index fails.
bool Edit_text_buffer::check() const noexcept {
  int size = 0;
  int count = 0;
  const SEditTextPart* previous = nullptr;
  for (const SEditTextPart* line = m_first; line; line = line->next) {
    if (line->previous != previous || !line->text || line->length < 0 || line->length + 1 > line->capacity ||
        line->text[line->length] != '\0')
      return false;
    if (line->next && !line->has_line_end()) return false;
    size += line->length_with_end();
    ++count;
    previous = line;
  }
  if (previous != m_last || size != m_size || count != m_line_count) return false;
  // The blocks follow one another through the list, none empty, each with
  // its lines' true count and size.
  const SEditTextPart* line = m_first;
  if (m_block_lines.size() != m_blocks.size() || m_block_size.size() != m_blocks.size()) return false;
  for (std::size_t b = 0; b < m_blocks.size(); ++b) {
    const Edit_line_block* block = m_blocks[b].get();
    if (!block || block->index != static_cast<int>(b) || block->first != line || !line) return false;
    int lines = 0;
    int bytes = 0;
    for (; line && line->block == block; line = line->next) {
      ++lines;
      bytes += line->length_with_end();
    }
    if (lines == 0 || lines != m_block_lines[b] || bytes != m_block_size[b]) return false;
  }
  if (line) return false;
  // the trees sum the blocks
  int lines_before = 0;
  int size_before = 0;
  for (std::size_t b = 0; b <= m_blocks.size(); ++b) {
    if (tree_sum(m_lines_tree, b) != lines_before || tree_sum(m_size_tree, b) != size_before) return false;
    if (b < m_blocks.size()) {
      lines_before += m_block_lines[b];
      size_before += m_block_size[b];
    }
  }
  return m_lines_tree.size() == m_blocks.size() + 1 || m_blocks.empty();
}

// Leaves no lines at all. Use reset for an empty text that can be edited in place.
void Edit_text_buffer::clear() noexcept {
  SEditTextPart* line = m_first;
  while (line) {
    SEditTextPart* next = line->next;
    free_part(line);
    line = next;
  }
  m_first = m_last = nullptr;
  m_size = 0;
  m_line_count = 0;
  m_blocks.clear();
  m_block_lines.clear();
  m_block_size.clear();
  m_lines_tree.clear();
  m_size_tree.clear();
}

void Edit_text_buffer::reset() {
  clear();
  // An empty text is one empty, ended line, so its size is 1. The totals are set afterwards
  // because link_after does not count them.
  link_after(nullptr, new_fill_line('\n', 0, SEditTextPart::new_line_flags));
  m_size = 1;
  m_line_count = 1;
}

void Edit_text_buffer::load_text(const char* text, int length) {
  clear();
  try {
    load_lines(text, length);
  } catch (...) {
    // The lines read so far stay; this gives them matching totals and an index before the
    // exception goes on.
    recount();
    throw;
  }
  index_rebuild();
}

// Splits at '\n' and drops each '\r'. "a\nb" gives two lines, and "a\n" gives "a" and an empty
// one. Each line is ended, so the size of "a\nb" becomes 4, one more than its characters. The
// index is left to load_text, which builds it once at the end.
void Edit_text_buffer::load_lines(const char* text, int length) {
  std::string line;
  std::size_t start = 0;
  const auto n = static_cast<std::size_t>(std::max(length, 0));
  for (;;) {
    const void* found = n > start ? std::memchr(text + start, '\n', n - start) : nullptr;
    const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text) : n;
    line.assign(text + start, end - start);
    if (line.find('\r') != std::string::npos) std::erase(line, '\r');
    link_only(m_last, new_line(line.data(), static_cast<int>(line.size()), SEditTextPart::new_line_flags));
    ++m_line_count;
    m_size += static_cast<int>(line.size()) + 1;
    if (!found) break;
    start = end + 1;
  }
}

// The copy comes from malloc, so the caller must release it with std::free.
char* Edit_text_buffer::copy_range_text(int from, int to, int* out_length) const {
  std::string text = range_text(from, to);
  auto* copy = static_cast<char*>(std::malloc(text.size() + 2));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  if (out_length) *out_length = static_cast<int>(text.size());
  return copy;
}

namespace {
template <typename Out>
void walk_range(const Edit_text_buffer& buffer, int from, int to, Out&& out) {
  if (from > to) std::swap(from, to);
  if (to <= from) return;
  int column = 0;
  const SEditTextPart* line = buffer.find(from, &column);
  int left = to - from;
  while (line && left > 0) {
    int take = std::min(left, std::max(0, line->length - column));
    if (take > 0) out(line->text + column, take, false);
    left -= take;
    if (left > 0 && line->has_line_end()) {
      out(nullptr, 0, true);
      --left;
    }
    line = line->next;
    column = 0;
  }
}
}  // namespace

std::string Edit_text_buffer::range_text(int from, int to) const {
  std::string text;
  walk_range(*this, from, to, [&](const char* bytes, int n, bool end) {
    if (end) text += '\n';
    else text.append(bytes, static_cast<std::size_t>(n));
  });
  return text;
}

std::string Edit_text_buffer::clipboard_text(int a, int b) const {
  std::string text;
  walk_range(*this, a, b, [&](const char* bytes, int n, bool end) {
    // Each line end becomes two characters here, so the result can be longer than b - a.
    if (end) text += "\r\n";
    else text.append(bytes, static_cast<std::size_t>(n));
  });
  return text;
}

bool Edit_text_buffer::copy_to_clipboard(int a, int b) const {
  if (a == b || !m_first) return false;
  Text_clipboard* clipboard = text_clipboard();
  return clipboard && clipboard->put_text(clipboard_text(a, b));
}

// Undo steps ------------------------------------------------------------------

void Edit_text_buffer::record_undo_step(int type, int position, int length, const char* text, char ch, bool joinable) {
  if (!m_record_undo) return;
  SDocWorkspace* ws = workspace();
  if (!ws) return;
  // Line breaks and tabs get types of their own and are not joinable, so outside a group they
  // start a new undo step instead of extending a typed run.
  if (type == 1 && (ch == '\n' || ch == '\r')) {
    type = 2;
    joinable = false;
  } else if (type == 1 && ch == '\t') {
    type = 3;
    joinable = false;
  }
  const Edit_caret& caret = m_editor->get_caret();
  int caret_position = caret.offset();
  // With a selection, the step keeps the selection's later end as the caret position, and its
  // position is moved back to the anchor if that comes first.
  if (caret.anchor() != -1 && caret.anchor() != caret.offset()) {
    caret_position = std::max(caret.offset(), caret.anchor());
    position = std::min(position, caret.anchor());
  }
  SUndoQueueElem* current = ws->current;
  // Adjacent means the insert starts where the current insert step ends. After a single character
  // at 4 that is 5; after a text of 3 characters at 4 it is 7. A step whose two numbers differ
  // counts as closed and is not extended.
  bool adjacent = current && current->step_a == current->step_b && (current->type == 1 || current->type == 4) &&
                  type >= 1 && type <= 4 &&
                  position == current->position + (current->type == 4 ? current->text_length : 1);
  if (joinable || m_group_undo) {
    if (adjacent) {
      join_undo_step(type, position, length, text, ch);
      return;
    }
    // Closes the current step, so the new one gets another number and undo stops between them. In
    // a group this is skipped and the number is shared.
    if (current && !m_group_undo) current->SetStepNo(current->step_a, current->step_a + 1);
    ws->AddUndoStep(type, position, caret_position, length, text, ch, current ? current->step_b : 0);
    return;
  }
  // A step that cannot join gets a number one above the current step's second number, or 1 when
  // there is no current step.
  if (!adjacent && current) current->SetStepNo(current->step_a, current->step_a + 1);
  ws->AddUndoStep(type, position, caret_position, length, text, ch, current ? current->step_b + 1 : 1);
}

void Edit_text_buffer::join_undo_step(int type, int, int length, const char* text, char ch) {
  SDocWorkspace* ws = workspace();
  if (!ws) return;
  ws->PrepareJoinUndoStep();
  SUndoQueueElem* step = ws->last;
  if (!step) return;
  // `need` includes the NUL. The old text is copied before its block is freed, and doubling keeps
  // long typed runs from reallocating at each character.
  auto grow = [&](int need) {
    if (step->text_capacity >= need) return;
    auto* block = static_cast<char*>(std::malloc(static_cast<std::size_t>(2 * need)));
    if (!block) throw std::bad_alloc();
    if (step->text) std::memcpy(block, step->text, static_cast<std::size_t>(step->text_length) + 1);
    else block[0] = '\0';
    std::free(step->text);
    step->text = block;
    step->text_capacity = 2 * need;
  };
  bool single = type >= 1 && type <= 3;
  // A single character becomes a text step: 'a' followed by 'b' turns into type 4 with "ab",
  // length 2 and capacity 3. The step is changed only after the allocation has succeeded.
  if (step->type == 1 && (single || type == 4)) {
    int n = single ? 1 : length;
    auto* block = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 2));
    if (!block) throw std::bad_alloc();
    block[0] = step->character;
    if (single) block[1] = ch;
    else if (n > 0) std::memcpy(block + 1, text, static_cast<std::size_t>(n));
    block[n + 1] = '\0';
    std::free(step->text);
    step->text = block;
    step->text_capacity = n + 2;
    step->text_length = n + 1;
    step->type = 4;
  } else if (step->type == 4 && single) {
    grow(step->text_length + 2);
    step->text[step->text_length++] = ch;
    step->text[step->text_length] = '\0';
  } else if (step->type == 4 && type == 4) {
    grow(step->text_length + length + 1);
    if (length > 0) std::memcpy(step->text + step->text_length, text, static_cast<std::size_t>(length));
    step->text_length += length;
    step->text[step->text_length] = '\0';
  }
}

// Inserts the text one character at a time and returns how many went in. A '\r' is skipped, so
// "a\r\nb" returns 3; callers that go on from there should use the result, not `length`.
int Edit_text_buffer::insert_text(const char* text, int length, int position) {
  int column = 0;
  int index = 0;
  // The place is noted before the insert, since the single notice at the end speaks of the line
  // where the text went in.
  const bool had_lines = find(position, &column, &index) != nullptr;
  const int lines_before = m_line_count;
  const bool held = m_hold_line_notices;
  // Held so that insert_chars does not report each break; the former value comes back on both ways
  // out.
  m_hold_line_notices = true;
  int inserted = 0;
  try {
    for (int i = 0; i < length; ++i) {
      if (text[i] == '\r') continue;
      insert_chars(text[i], 1, position + inserted);
      ++inserted;
    }
  } catch (...) {
    m_hold_line_notices = held;
    throw;
  }
  m_hold_line_notices = held;
  // one notice for the whole text, placed by where it went in
  if (m_editor && !held && had_lines && m_line_count > lines_before)
    m_editor->text_lines_moved(column == 0 ? index : index + 1, 0, m_line_count - lines_before);
  return inserted;
}

// Takes back the steps that share the current one's step_a, newest first, and returns the caret
// position stored with the oldest of them, or -1 if there was nothing to undo.
int Edit_text_buffer::undo() {
  SDocWorkspace* ws = m_record_undo ? workspace() : nullptr;
  if (!ws || !ws->current) return -1;
  // The replay uses the ordinary edit methods, which would otherwise record their own work as new
  // steps. m_replaying lets insert_chars put text back behind the final line end.
  m_record_undo = false;
  m_replaying = true;
  int result = -1;
  int group = ws->current->step_a;
  try {
    while (ws->current && ws->current->step_a == group) {
      SUndoQueueElem* step = ws->current;
      switch (step->type) {
        case 1:
        case 2:
        case 3: {
          // Both line numbers are read before the deletion, while the character still holds its
          // place.
          int first = m_editor->line_of_position(step->position);
          int last = m_editor->line_of_position(step->position + 1);
          delete_range(step->position, -1);
          m_editor->update_row_breaks(1, first, last);
          break;
        }
        case 4:
          if (step->text_length > 0) {
            delete_range(step->position, step->position + step->text_length);
            m_editor->ensure_line_layout();
          }
          break;
        case 5:
          if (step->text_length > 0) {
            int first = m_editor->line_of_position(step->position);
            insert_text(step->text, step->text_length, step->position);
            m_editor->update_row_breaks(2, first, m_editor->line_of_position(step->position + step->text_length));
          }
          break;
        case 6: {
          int first = m_editor->line_of_position(step->position);
          insert_chars(step->character, 1, step->position);
          m_editor->update_row_breaks(2, first, m_editor->line_of_position(step->position + 1));
          break;
        }
        default:
          break;
      }
      result = step->caret_position;
      // Moved back after each step, so an exception leaves `current` at the step that was not
      // finished.
      ws->current = step->previous;
    }
  } catch (...) {
    m_record_undo = true;
    m_replaying = false;
    throw;
  }
  m_record_undo = true;
  m_replaying = false;
  return result;
}

// Replays the next group in its original order. Returns the position after the last inserted text,
// or the place of the last deletion, or -1 when nothing is left to redo.
int Edit_text_buffer::redo() {
  SDocWorkspace* ws = m_record_undo ? workspace() : nullptr;
  if (!ws) return -1;
  // With no current step everything has been undone, so the replay begins at the head of the
  // queue.
  SUndoQueueElem* step = ws->current ? ws->current->next : ws->first;
  if (!step) return -1;
  m_record_undo = false;
  int result = -1;
  int group = step->step_a;
  SUndoQueueElem* last_done = nullptr;
  try {
    for (; step && step->step_a == group; step = step->next) {
      result = step->position;
      int first = m_editor->line_of_position(step->position);
      switch (step->type) {
        case 1:
        case 2:
        case 3: {
          // a typed or pasted run goes in as one text, so the lines move once
          auto typed = [](char ch) { return ch == '\r' ? '\n' : ch; };
          // A '\r' has to become '\n' here, because insert_text would skip it and the later
          // positions would be off by one.
          std::string run(1, typed(step->character));
          // Gathers steps of the group at consecutive positions: characters at 4, 5 and 6 become
          // one insert at 4. `step` ends on the last one gathered, so the outer loop goes on
          // behind the run.
          while (step->next && step->next->step_a == group && step->next->type >= 1 && step->next->type <= 3 &&
                 step->next->position == step->position + 1) {
            step = step->next;
            run += typed(step->character);
          }
          insert_text(run.data(), static_cast<int>(run.size()), result);
          result += static_cast<int>(run.size());
          m_editor->update_row_breaks(2, first, m_editor->line_of_position(result));
          break;
        }
        case 4:
          if (step->text_length > 0) {
            insert_text(step->text, step->text_length, step->position);
            result += step->text_length;
            m_editor->update_row_breaks(2, first, m_editor->line_of_position(result));
          }
          break;
        case 5:
          delete_range(step->position, step->position + step->text_length);
          m_editor->ensure_line_layout();
          break;
        case 6:
          delete_range(step->position, -1);
          m_editor->ensure_line_layout();
          break;
        default:
          break;
      }
      last_done = step;
    }
  } catch (...) {
    m_record_undo = true;
    throw;
  }
  // If the loop stopped at another group, the current step is the last one replayed; if the queue
  // ran out, it is the queue's last.
  ws->current = step ? last_done : ws->last;
  m_record_undo = true;
  return result;
}

// Gives the current step unequal numbers, so the next typed character fails the adjacency test and
// starts a step of its own. Returns the workspace, or null when there is none.
SDocWorkspace* Edit_text_buffer::close_undo_step() {
  SDocWorkspace* ws = workspace();
  if (ws && ws->current) ws->current->SetStepNo(ws->current->step_a, ws->current->step_a + 1);
  return ws;
}

void Edit_text_buffer::free_undo_queue() {
  if (SDocWorkspace* ws = workspace()) ws->FreeUndoQueue();
}

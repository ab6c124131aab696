/*
 * Walks an array of line kinds down or up from the caret line. Neither step changes anything, and
 * an unsuccessful search hands back the caret line it was given.
 */
#include "script/system_objects/diff_navigation.h"

namespace {

std::int32_t block_kind(std::int32_t kind) noexcept { return kind == 4 ? 3 : kind; }

}  // namespace

int next_difference_line(std::span<const std::int32_t> kinds, int current) noexcept {
  const int count = static_cast<int>(kinds.size());
  int line = current < 0 ? 0 : current;
  const auto kind_at = [&](int i) { return kinds[static_cast<std::size_t>(i)]; };
  if (current >= 0 && current < count && kind_at(current) != 0) {
    const std::int32_t block = block_kind(kind_at(current));
    while (line < count && block_kind(kind_at(line)) == block) ++line;
  }
  for (; line < count; ++line)
    if (kind_at(line) != 0) return line;
  return current;
}

int previous_difference_line(std::span<const std::int32_t> kinds, int current) noexcept {
  const int count = static_cast<int>(kinds.size());
  if (current < 0 || count == 0) return current;
  const auto kind_at = [&](int i) { return kinds[static_cast<std::size_t>(i)]; };
  int line = current < count ? current : count - 1;
  if (current < count && kind_at(current) != 0) {
    const std::int32_t block = block_kind(kind_at(current));
    while (line >= 0 && block_kind(kind_at(line)) == block) --line;
    if (line < 0) return current;  // the block starts the text
  }
  while (line >= 0 && kind_at(line) == 0) --line;
  if (line < 0) return current;
  while (line > 0 && kind_at(line - 1) != 0) --line;
  return line;
}

// DeltaDiff: the lines two texts share and the lines each has alone, found
// as a longest common subsequence of lines (texts cut at LF, a CR before it
// dropped). A line's status is 0 when it is in both texts, 1 when it is
// only in its own. Texts with very many differing lines in their middle
// (beyond a few million line pairs) count that whole middle as differing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class DeltaDiff {
public:
  static constexpr std::size_t max_pairs = 4'000'000;

  DeltaDiff(std::string_view old_text, std::string_view new_text);

  [[nodiscard]] int GetOldLineCount() const noexcept { return static_cast<int>(m_old.size()); }
  [[nodiscard]] int GetNewLineCount() const noexcept { return static_cast<int>(m_new.size()); }
  // 0 unchanged, 1 only in this text; 0 outside the text.
  [[nodiscard]] int GetOldLineStatus(int line) const noexcept;
  [[nodiscard]] int GetNewLineStatus(int line) const noexcept;
  [[nodiscard]] bool identical() const noexcept;
  [[nodiscard]] const std::vector<int>& old_statuses() const noexcept { return m_old; }
  [[nodiscard]] const std::vector<int>& new_statuses() const noexcept { return m_new; }

  [[nodiscard]] static std::vector<std::string_view> lines_of(std::string_view text);

private:
  std::vector<int> m_old;
  std::vector<int> m_new;
};

// Opening the rows along a path of items: from the first row, each item of
// the path is looked for at its depth (the top rows are depth 1); a closed
// row on the way is opened and the search goes on among its members. The
// walk sees only the rows shown, so the members of closed rows are skipped.
#pragma once

#include <functional>
#include <span>

#include "platform/kernel/tree_data/data_set.h"

namespace path_expansion {

// The rows a walk goes through, one position at a time.
class Rows {
public:
  virtual ~Rows() = default;
  // To the first row; false when there is none.
  virtual bool first() = 0;
  // To the next row shown; false at the end.
  virtual bool next() = 0;
  [[nodiscard]] virtual int level() const = 0;
  [[nodiscard]] virtual const kernel::qItem* item() const = 0;
  // Whether the row may be opened or closed at all.
  [[nodiscard]] virtual bool can_open() const = 0;
  [[nodiscard]] virtual bool is_closed_group() const = 0;
  // Opens the closed row here: its members follow it; the position stays.
  virtual void open() = 0;
};

// True when every item of the path was found, the last on its row; the
// rows opened on the way stay open either way. An empty path is not found.
bool open_path(Rows& rows, std::span<const kernel::qItem* const> path);

// From the first row to the first row shown whose item is `item`; false
// when there is none.
bool find_item(Rows& rows, const kernel::qItem* item);
// Opens the row here and every closed row below it down to level 64 (the
// members of each opened row are walked in turn); the walk ends at the
// first row that is not deeper than this one. Returns the rows opened.
int open_subtree(Rows& rows);

// The rows of a data set's active set. Each group opened is told to `opened`.
class Data_set_rows final : public Rows {
public:
  Data_set_rows(kernel::iData_set& set, std::function<void(int group)> opened)
      : m_set(&set), m_opened(std::move(opened)) {}
  bool first() override;
  bool next() override;
  [[nodiscard]] int level() const override;
  [[nodiscard]] const kernel::qItem* item() const override;
  [[nodiscard]] bool can_open() const override;
  [[nodiscard]] bool is_closed_group() const override;
  void open() override;
  [[nodiscard]] const kernel::Index_cursor& position() const noexcept { return m_at; }

private:
  kernel::iData_set* m_set;
  std::function<void(int group)> m_opened;
  kernel::Index_cursor m_at;
};

}  // namespace path_expansion

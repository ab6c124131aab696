// The browse list of the Basic editor: F12 lists the procedures the one at
// the caret calls, Shift+F12 those that call it, Ctrl+F12 the data it reads
// and writes and what it calls. Each list is a level; the first row of a
// level says what it lists. On a row, Enter goes to the procedure's
// definition, Right opens the same kind of list for it as a deeper level
// (Shift+Left its callers), Left closes the level, Escape every level, Tab
// shows the next kind of list for the level's procedure.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_browse.h"

// What the editor's viewer shows of a browse list: the deepest level's rows.
class Browse_list {
public:
  struct Row {
    std::string text;
    int icon = 0;
  };
  // Actions on a row: 0 Enter, 1 Right, 2 Escape, 3 Shift+Left, 4 Left, 5 Tab.
  enum Action { choose = 0, deeper = 1, close_all = 2, callers_of = 3, close_level = 4, next_view = 5 };
  virtual ~Browse_list() = default;
  [[nodiscard]] virtual const std::vector<Row>& rows() const = 0;
  [[nodiscard]] virtual std::size_t depth() const = 0;
  // False once no level is left (the list closes).
  virtual bool act(int action, std::size_t row) = 0;
};

class Basic_browse_levels final : public Browse_list {
public:
  enum Mode { calls = 1, callers = 2, data_impact = 4 };
  // Opens the first level; none when the procedure is unknown (no rows).
  Basic_browse_levels(std::shared_ptr<const Basic_browse_index> index, int mode, std::size_t subject);
  // Called with a procedure's module and line to show its definition.
  std::function<void(const std::string& module, int line)> go_to;

  [[nodiscard]] const std::vector<Row>& rows() const override;
  [[nodiscard]] std::size_t depth() const override { return m_levels.size(); }
  bool act(int action, std::size_t row) override;
  [[nodiscard]] int level_mode() const { return m_levels.empty() ? 0 : m_levels.back().mode; }

private:
  struct Level {
    int mode = calls;
    std::size_t subject = 0;
    std::vector<Row> rows;
    std::vector<std::size_t> symbols;  // per row; none for the header and data rows
  };
  void open(int mode, std::size_t subject);
  void fill(Level& level) const;

  std::shared_ptr<const Basic_browse_index> m_index;
  std::vector<Level> m_levels;
};

// The browse list of the Basic editor: F12 lists the procedures the one at
// the caret calls, Shift+F12 those that call it, Ctrl+F12 the data it reads
// and writes and what it calls. Each list is a level; the first row of a
// level says what it lists. On a row, Enter goes to the procedure's
// definition, Right opens the same kind of list for it as a deeper level
// (Shift+Left its callers), Left closes the level, Escape every level, Tab
// shows the next kind of list for the level's procedure.
//
// Ctrl+F12 opens the data impact of a procedure: a header row, then READ:,
// WRITE: and CALLS: sections, one row per datum ("Owner::Name") or procedure
// called. Tab steps through four views of the same facts: the data impact
// and the dependencies (one row per access path from the running object,
// with the owner type and the procedure in which the access happens), each
// of the procedure's own code and of the code linked through its calls:
// 4 -> 6 -> 5 -> 7 -> 4. Right on a called procedure opens its data impact
// (its dependencies from a dependency view) as a deeper level; Left on the
// header row closes the level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_browse.h"

// What the editor's viewer shows of a browse list: the deepest level's rows.
class Browse_list {
public:
  enum Row_kind { header_row = 0, section_row = 1, datum_row = 2 };
  struct Row {
    std::string text;
    int icon = 0;
    int kind = header_row;
    bool marked = false;       // a section with rows below it
    std::string owner;         // column 1
    std::string called_in;     // column 2
  };
  // Actions on a row: 0 Enter, 1 Right, 2 Escape, 3 Shift+Left, 4 Left, 5 Tab.
  enum Action { choose = 0, deeper = 1, close_all = 2, callers_of = 3, close_level = 4, next_view = 5 };
  virtual ~Browse_list() = default;
  [[nodiscard]] virtual const std::vector<Row>& rows() const = 0;
  [[nodiscard]] virtual std::size_t depth() const = 0;
  // The columns shown after the row's text: 0, 1 (owner type) or 2 (and called in).
  [[nodiscard]] virtual int extra_columns() const { return 0; }
  // Whether the action means something on the row; when not, the key is
  // the list's own (Left moves the selection).
  [[nodiscard]] virtual bool acts_on(int /*action*/, std::size_t /*row*/) const { return true; }
  // False once no level is left (the list closes).
  virtual bool act(int action, std::size_t row) = 0;

  // Each level shown on its own, the first level 0: its rows, its kind of
  // list (0 without one), its extra columns, and whether it opens to the
  // left of the level above (callers) rather than to its right.
  [[nodiscard]] virtual const std::vector<Row>& level_rows(std::size_t level) const {
    static const std::vector<Row> none;
    return level + 1 == depth() ? rows() : none;
  }
  [[nodiscard]] virtual int level_kind(std::size_t /*level*/) const { return 0; }
  [[nodiscard]] virtual int level_extra_columns(std::size_t level) const {
    return level + 1 == depth() ? extra_columns() : 0;
  }
  [[nodiscard]] virtual bool opens_left(std::size_t /*level*/) const { return false; }
  // The levels below `level` close (the user went back to it).
  virtual void close_below(std::size_t /*level*/) {}
};

// How a row's icon number is drawn: a procedure's rounded square in the
// colour of its complexity (132 green to 135 red), the arrow of a section or
// of a listed call, or a datum's letter by its value type and access.
struct Browse_icon {
  enum Shape { none, procedure, arrow, datum } shape = none;
  std::uint32_t colour = 0;  // COLORREF
  char letter = 0;
};
[[nodiscard]] Browse_icon browse_icon(int icon) noexcept;

// What a key means in a level of a kind (Basic_browse_levels::Mode) on a
// row, an action or -1 when the key is the list's own: Tab the next view,
// Enter choose, Escape close all; Right opens a deeper level (with Shift
// closes this one); Left closes the level (with Shift opens the callers),
// in a data view only from the header row and never with Shift or Ctrl.
[[nodiscard]] int browse_action_for_key(int kind, unsigned key, bool shift, bool ctrl, std::size_t row);

class Basic_browse_levels final : public Browse_list {
public:
  enum Mode {
    calls = 1,
    callers = 2,
    data_impact = 4,        // of its own code (first) or collected (after the linked dependencies)
    converted_impact = 5,   // of its own dependencies
    dependencies = 6,       // its own
    linked_dependencies = 7
  };
  // Opens the first level; none when the procedure is unknown (no rows).
  Basic_browse_levels(std::shared_ptr<const Basic_browse_index> index, int mode, std::size_t subject);
  // Called with a procedure's module and line to show its definition.
  std::function<void(const std::string& module, int line)> go_to;

  [[nodiscard]] const std::vector<Row>& rows() const override;
  [[nodiscard]] std::size_t depth() const override { return m_levels.size(); }
  [[nodiscard]] int extra_columns() const override;
  [[nodiscard]] bool acts_on(int action, std::size_t row) const override;
  bool act(int action, std::size_t row) override;
  [[nodiscard]] int level_mode() const { return m_levels.empty() ? 0 : m_levels.back().mode; }
  [[nodiscard]] const std::vector<Row>& level_rows(std::size_t level) const override;
  [[nodiscard]] int level_kind(std::size_t level) const override;
  [[nodiscard]] int level_extra_columns(std::size_t level) const override;
  [[nodiscard]] bool opens_left(std::size_t level) const override;
  void close_below(std::size_t level) override;

private:
  struct Level {
    int mode = calls;
    std::size_t subject = 0;
    std::vector<Row> rows;
    bool collected = false;            // a data impact view reached from the linked dependencies
    bool left = false;                 // opened as the callers of a row, to the left
    std::vector<std::size_t> symbols;  // per row: the procedure it names; none for data and sections
  };
  void open(int mode, std::size_t subject);
  void fill(Level& level) const;
  void fill_impact(Level& level, const std::vector<Basic_data_impact>& impact) const;
  void fill_dependencies(Level& level, const std::vector<Basic_dependency>& dependencies) const;
  void add_header(Level& level) const;
  bool act_on_data(Level& level, int action, std::size_t row);
  // goes to the symbol's line and closes the levels; false when it closed them
  bool choose_symbol(std::size_t symbol);

  std::shared_ptr<const Basic_browse_index> m_index;
  std::vector<Level> m_levels;
};

// The debugger's lists as kernel sheets held in variables of the Basic
// virtual machine, where the debugger window's pages find them: each
// variable holds its sheet's number (sheet_handles.h), and a page shows
// whatever sheet its variable numbers at the time.
//   "_watch01"    the first watch list ("Watch" bar, "Auto Watch")
//   "_watch02"    the chosen frame's module variables ("Global Watch")
//   "_watch03"    the chosen frame's self, parameters and locals ("Context Watch")
//   "_watch11"    the second watch list ("Watch 2" bar, "Auto Watch")
//   "_call_stack" the call stack, innermost first; moving the focus to a row
//                 chooses that frame
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/basic/basic_debug_session.h"
#include "platform/kernel/presentation/table_spreadsheet.h"
#include "platform/kernel/presentation/watch_sheet.h"

namespace kernel {

namespace debug_sheet_names {
inline constexpr std::string_view auto_watch = "_watch01";
inline constexpr std::string_view global_watch = "_watch02";
inline constexpr std::string_view context_watch = "_watch03";
inline constexpr std::string_view second_watch = "_watch11";
inline constexpr std::string_view call_stack = "_call_stack";
}  // namespace debug_sheet_names

// Names and their values, read only.
class Names_sheet final : public iTable_spreadsheet {
public:
  Names_sheet();
  void fill(const std::vector<std::pair<std::string, std::string>>& rows);
};

// The session's call stack: procedure, module, line.
class Call_stack_sheet final : public iTable_spreadsheet {
public:
  explicit Call_stack_sheet(Basic_debug_session& session);
  void fill();
  // A frame was chosen by moving the focus to its row.
  std::function<void()> on_frame_chosen;
  int OnSelectAction(int x, int y) override;

private:
  Basic_debug_session& m_session;
};

class Debug_sheets {
public:
  // The sheets are made and their numbers put into the runtime's variables.
  Debug_sheets(Basic_debug_session& session, Basic_runtime& runtime);
  // The numbers are let go and the variables removed.
  ~Debug_sheets();
  Debug_sheets(const Debug_sheets&) = delete;
  Debug_sheets& operator=(const Debug_sheets&) = delete;

  // Every sheet again from the session.
  void fill();
  // A watch list was edited or a frame chosen (the sheets are filled).
  std::function<void()> on_changed;

  [[nodiscard]] Watch_sheet& watches(std::size_t list = 0) noexcept { return list == 1 ? *m_second : *m_first; }
  [[nodiscard]] Names_sheet& globals() noexcept { return *m_globals; }
  [[nodiscard]] Names_sheet& context() noexcept { return *m_context; }
  [[nodiscard]] Call_stack_sheet& call_stack() noexcept { return *m_stack; }

  // The sheet a variable of the runtime numbers now; null when it holds no
  // sheet's number.
  [[nodiscard]] static std::shared_ptr<iSpreadsheet> sheet_of(Basic_runtime& runtime, std::string_view variable);

private:
  void publish(std::string_view variable, const std::shared_ptr<iSpreadsheet>& sheet);
  void changed();

  Basic_debug_session& m_session;
  Basic_runtime& m_runtime;
  std::shared_ptr<Watch_sheet> m_first, m_second;
  std::shared_ptr<Names_sheet> m_globals, m_context;
  std::shared_ptr<Call_stack_sheet> m_stack;
  std::vector<std::pair<std::string, std::int32_t>> m_published;
};

}  // namespace kernel

#pragma once
// The project document's Basic: one interpreter for the document's life, bound
// to whatever store the archive holds at each evaluation.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/basic/store/module_build.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_store.h"

namespace kernel {
class Basic_store;
}

inline constexpr std::string_view application_name_expression = "settings.ApplicationProps.ApplicationName";
inline constexpr std::string_view app_icon_id_expression = "settings.ApplicationProps.AppIconId";

// The events of a store's document programs (items of "sysDocumentProgram").
namespace document_program {
inline constexpr std::int32_t opened = 1;
inline constexpr std::int32_t closed = 2;
inline constexpr std::string_view type_name = "sysDocumentProgram";
}  // namespace document_program

// The Basic texts of the store's document programs of one event, in the order the
// items were made; empty ones are left out.
[[nodiscard]] std::vector<std::string> document_programs(const kernel::qStore& store, std::int32_t event);

// The application's side of a new database, run by the global "tcAppInterface"
// (an item of the store): its type's third operation takes the database's name
// and location and answers a number; the fourth takes that number.
inline constexpr std::string_view app_interface_global = "tcAppInterface";
struct App_registration {
  enum class Outcome : std::uint8_t { no_interface, registered, failed };
  Outcome outcome = Outcome::no_interface;
  std::int32_t number = 0;  // the third operation's answer
  std::string error;        // the Basic error that ended the run (failed)
};

struct Basic_run_result {
  bool ok = true;
  std::string error;  // the Basic error's text when not ok
};

class Project_basic {
public:
  Project_basic();
  ~Project_basic();
  Project_basic(const Project_basic&) = delete;
  Project_basic& operator=(const Project_basic&) = delete;

  // Forgets the variables and the store binding: the archive's store was replaced.
  void reset();

  // The value of an expression as text; empty when it fails.
  [[nodiscard]] std::string text_of(kernel::qStore& store, std::string_view expression);
  // The value as an integer; 0 when it fails or is not a number.
  [[nodiscard]] long long_of(kernel::qStore& store, std::string_view expression);
  // Runs statements; a Basic error ends only them.
  Basic_run_result run_code(kernel::qStore& store, std::string_view statements);

  [[nodiscard]] std::string application_name(kernel::qStore& store) {
    return text_of(store, application_name_expression);
  }
  [[nodiscard]] long app_icon_id(kernel::qStore& store) { return long_of(store, app_icon_id_expression); }
  [[nodiscard]] bool eval_stack_empty() const noexcept { return m_interpreter->IsEvalStackEmpty(); }
  [[nodiscard]] bool debug_mode_locked() const noexcept { return m_interpreter->IsDebugModeLocked(); }
  // Runs the application interface on a new database; `between` runs after the
  // third operation and before the fourth (the caller commits there). No
  // interface: the global is not an item, its type has fewer than four
  // operations, or the third or fourth has no procedure to run.
  App_registration register_with_application(kernel::qStore& store, const std::string& name,
                                             const std::string& location, const std::function<void()>& between);
  // Empties a global variable of the project's Basic (nothing when it has none).
  void clear_global(std::string_view name);
  // Every module of the store compiled again and loaded; answers those that do
  // not compile.
  std::vector<kernel::Module_build_failure> rebuild_all(kernel::qStore& store);
  // The names the store's modules call that nothing defines.
  [[nodiscard]] std::vector<kernel::Missing_symbol> missing_symbols(kernel::qStore& store);
  // The interpreter bound to the store, for views that run the project's script tools.
  [[nodiscard]] Viz_interpreter& interpreter_for(kernel::qStore& store) { return bound_to(store); }
  [[nodiscard]] Viz_interpreter* interpreter() const noexcept { return m_interpreter.get(); }
  // The document every interpreter of this Basic tells of the errors that end its runs.
  void set_document_services(iDocument_services* services) noexcept;
  // Told of each interpreter made after this one (the store binding was replaced).
  void set_interpreter_watch(std::function<void(Viz_interpreter&)> watch) { m_watch = std::move(watch); }

private:
  Viz_interpreter& bound_to(kernel::qStore& store);

  // Values the interpreter keeps may hold objects of the binding: both go together.
  std::unique_ptr<Viz_interpreter> m_interpreter;
  std::unique_ptr<kernel::Basic_store> m_binding;
  kernel::qStore* m_bound_store = nullptr;
  iDocument_services* m_document_services = nullptr;
  std::function<void(Viz_interpreter&)> m_watch;
};

/*
 * Runs a project's Basic against the store handed in with each call. Evaluation goes through
 * bound_to, which keeps the current interpreter while the store is the same and otherwise replaces
 * interpreter and binding together. Basic errors are caught and turned into an empty value or a
 * result; exceptions of other types pass to the caller.
 */
#include "shell/document/project_basic.h"

#include <utility>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/basic_store.h"

std::vector<std::string> document_programs(const kernel::qStore& store, std::int32_t event) {
  std::vector<std::string> programs;
  const kernel::qType* type = store.GetEntityType(document_program::type_name);
  // A store without this type yields no collection, and so an empty list.
  const kernel::qCollection* items = type ? type->GetQAllItemCollection() : nullptr;
  if (!items) return programs;
  for (std::int32_t i = 0; i < items->GetItemsNo(); ++i) {
    const kernel::qItem* item = items->GetItemAtPos(i);
    if (!item || item->get_property_i32("Event") != event) continue;
    std::string code = item->get_property_str("Code");
    if (!code.empty()) programs.push_back(std::move(code));
  }
  return programs;
}

Project_basic::Project_basic() : m_interpreter(std::make_unique<Viz_interpreter>()) {}

// The binding was built on a reference to the interpreter, so it goes first, whatever the order of
// the members.
Project_basic::~Project_basic() { m_binding.reset(); }

void Project_basic::reset() {
  m_binding.reset();
  m_bound_store = nullptr;
  // the watcher lets go of the old interpreter while it still lives
  std::unique_ptr<Viz_interpreter> old = std::exchange(m_interpreter, std::make_unique<Viz_interpreter>());
  // A new interpreter knows no services; they are handed over before the watcher sees it.
  m_interpreter->set_document_services(m_document_services);
  if (m_watch) m_watch(*m_interpreter);
  old.reset();
}

void Project_basic::set_document_services(iDocument_services* services) noexcept {
  m_document_services = services;
  m_interpreter->set_document_services(services);
}

Viz_interpreter& Project_basic::bound_to(kernel::qStore& store) {
  // Stores are told apart by address only. A new store at the old address would look already
  // bound, so reset must be called when the store is replaced. Passing a different store loses all
  // Basic variables.
  if (m_bound_store != &store) {
    reset();
    m_binding = std::make_unique<kernel::Basic_store>(store, *m_interpreter);
    m_bound_store = &store;
  }
  return *m_interpreter;
}

std::vector<kernel::Module_build_failure> Project_basic::rebuild_all(kernel::qStore& store) {
  (void)bound_to(store);
  // bound_to has just ensured that the binding exists, so it needs no null test here.
  return m_binding->rebuild_all();
}

std::vector<kernel::Missing_symbol> Project_basic::missing_symbols(kernel::qStore& store) {
  (void)bound_to(store);
  return m_binding->missing_symbols();
}

std::string Project_basic::text_of(kernel::qStore& store, std::string_view expression) {
  try {
    // Binding happens inside the try as well, so a Basic error raised there also ends in an empty
    // text.
    const basic_value value = bound_to(store).Evaluate(expression);
    return value.is_empty() || value.is_null() ? std::string() : value.to_string();
  } catch (const basic_exeption&) {
    return {};
  }
}

long Project_basic::long_of(kernel::qStore& store, std::string_view expression) {
  try {
    const basic_value value = bound_to(store).Evaluate(expression);
    return value.is_empty() || value.is_null() ? 0 : value.to_long();
  } catch (const basic_exeption&) {
    return 0;
  }
}

Basic_run_result Project_basic::run_code(kernel::qStore& store, std::string_view statements) {
  try {
    bound_to(store).EvaluateCode(statements);
    return {};
  } catch (const basic_exeption& e) {
    return {false, e.what()};
  }
}

App_registration Project_basic::register_with_application(kernel::qStore& store, const std::string& name,
                                                          const std::string& location,
                                                          const std::function<void()>& between) {
  App_registration out;
  Viz_interpreter& basic = bound_to(store);
  const basic_value global = basic.GetValue(app_interface_global);
  const auto* item = global.is_object() ? dynamic_cast<const kernel::Basic_store_item*>(global.object().get()) : nullptr;
  if (!item || item->item().is_deleted()) return out;
  const kernel::qType& type = item->item().GetType();
  // Positions count from zero: 2 is the third operation, 3 the fourth.
  const kernel::Method_def* third = type.operation_at(2);
  // Both operations are checked before either runs, so the outcome no_interface means that nothing
  // was called.
  const kernel::Method_def* fourth = type.operation_at(3);
  if (!third || !fourth || !m_binding->type_method_defined(*third) || !m_binding->type_method_defined(*fourth))
    return out;
  try {
    const basic_value texts[] = {basic_value::from_string(name), basic_value::from_string(location)};
    out.number = basic.runtime().call_method(global.object(), third->name, texts).to_long();
    // Skipped when the third operation fails. The callback must not reset this object or use it
    // with another store, because the interpreter, the global's value and the fourth operation are
    // still needed after it.
    if (between) between();
    const basic_value number = basic_value::from_int(out.number);
    (void)basic.runtime().call_method(global.object(), fourth->name, std::span<const basic_value>(&number, 1));
    out.outcome = App_registration::Outcome::registered;
  } catch (const basic_exeption& e) {
    // The number is kept if the error came after the third operation, so a failed result can still
    // carry one; what the callback did is not undone here.
    out.outcome = App_registration::Outcome::failed;
    out.error = e.what();
  }
  return out;
}

void Project_basic::clear_global(std::string_view name) {
  if (m_interpreter->GetValue(name).is_empty()) return;
  m_interpreter->SetValue(name, basic_value());
}

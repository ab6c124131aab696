/*
 * Hands Basic text to the evaluator for the presenter and wraps whatever may change the store in a
 * counted edit. The outermost begin_edit picks a store thread, notes how many changes are already
 * open on it and takes a write scope; the matching end_edit gives the scope back and commits if
 * that number has grown. execute and evaluate_item also note the number at their own start and
 * roll back to it on failure, so a failing statement inside a larger edit leaves the earlier
 * changes alone. The plain queries open no edit themselves and just fill in a Sensor_evaluation.
 */
#include "spreadsheet/presentation/presenter_script.h"

#include <cstdio>

#include "platform/kernel/basic/store_vm.h"

// Edits still open are closed one level at a time, so the last pass takes the normal path of
// releasing the scope and committing.
Basic_presenter_script::~Basic_presenter_script() {
  while (m_depth > 0) end_edit();
}

// A thread without store_state does not count. The calling thread comes first, then the server's
// main thread; null means begin_edit takes no scope and end_edit commits nothing.
qThread* Basic_presenter_script::thread() const {
  qThread* t = kernel::current_calling_thread();
  if ((!t || !t->store_state) && m_server) t = m_server->main_thread();
  return t && t->store_state ? t : nullptr;
}

void Basic_presenter_script::begin_edit() {
  // A nested call just raises the depth, say from 1 to 2, and keeps the thread, scope and change
  // count of the outermost edit.
  if (m_depth++ > 0) return;
  m_thread = thread();
  if (!m_thread) return;
  // Changes open before the edit do not by themselves cause a commit: with 3 open here, 3 at the
  // end commits nothing, 5 does.
  m_open_before = m_thread->open_change_count();
  m_scope = std::make_unique<kernel::Store_write_scope>(*m_thread);
}

void Basic_presenter_script::end_edit() {
  // A call at depth 0 is ignored; a nested one, depth 2 to 1, leaves the edit open.
  if (m_depth == 0 || --m_depth > 0) return;
  m_scope.reset();
  if (m_thread && m_thread->open_change_count() > m_open_before) {
    m_thread->commit_transaction(true, false);
    ++m_commits;
  }
  m_thread = nullptr;
}

bool Basic_presenter_script::execute(std::string_view statements, kernel::qItem* self, const variant* user_input,
                                     std::string& error) {
  Presenter_edit edit(this);
  // The mark belongs to this statement, not to the outer edit: with 4 changes open here and 7 at
  // the failure, the rollback goes back to 4.
  const std::size_t mark = m_thread ? m_thread->open_change_count() : 0;
  Sensor_evaluation what;
  what.expression = statements;
  what.data_item = self;
  what.user_input = user_input;
  bool ok = false;
  try {
    ok = m_evaluator->run(what, error);
  } catch (const std::exception& e) {
    // ok is still false here, so an exception takes the same rollback path as an ordinary failure.
    error = e.what();
  }
  if (!ok && m_thread) {
    // nothing of a failed statement is kept
    if (!m_thread->rollback_transaction(mark)) error += " (its changes could not be taken back)";
  }
  return ok;
}

// Opens no edit of its own; a caller that needs one, such as evaluate_item, opens it first. An
// exception becomes false with its text in `error`.
bool Basic_presenter_script::evaluate(std::string_view expression, kernel::qItem* self, variant& out,
                                      std::string& error) {
  Sensor_evaluation what;
  what.expression = expression;
  what.data_item = self;
  try {
    return m_evaluator->evaluate(what, out, error);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

bool Basic_presenter_script::evaluate_elements(std::string_view expression, kernel::qItem* self,
                                               std::vector<variant>& out, std::string& error) {
  Sensor_evaluation what;
  what.expression = expression;
  what.data_item = self;
  return m_evaluator->evaluate_elements(what, out, error);
}

bool Basic_presenter_script::evaluate_collection(std::string_view expression, kernel::qItem* self,
                                                 std::vector<variant>& out, kernel::qItem_ptr& owner,
                                                 std::string& member, std::string& error) {
  Sensor_evaluation what;
  what.expression = expression;
  what.data_item = self;
  return m_evaluator->evaluate_elements(what, out, error, &owner, &member);
}

bool Basic_presenter_script::property_info(std::string_view expression, kernel::qItem* self,
                                           kernel::SPropertyInfo& info) {
  Sensor_evaluation what;
  what.expression = expression;
  what.data_item = self;
  return m_evaluator->property_info(what, info);
}

bool Basic_presenter_script::association_elements(std::string_view expression, kernel::qItem* self,
                                                  std::vector<variant>& out, kernel::SPropertyInfo& info,
                                                  std::string& error) {
  Sensor_evaluation what;
  what.expression = expression;
  what.data_item = self;
  return m_evaluator->evaluate_association(what, out, info, error);
}

// Null stands both for a failed expression and for a value that is no qItem. The error text is
// dropped, so callers cannot tell the two apart.
kernel::qItem* Basic_presenter_script::evaluate_item(std::string_view expression, kernel::qItem* self) {
  Presenter_edit edit(this);
  const std::size_t mark = m_thread ? m_thread->open_change_count() : 0;
  variant v;
  std::string error;
  if (!evaluate(expression, self, v, error)) {
    // Just the failure is rolled back; an expression that succeeds without giving an item keeps
    // its changes.
    if (m_thread) m_thread->rollback_transaction(mark);
    return nullptr;
  }
  return dynamic_cast<kernel::qItem*>(v.GetItem());
}

void Basic_presenter_script::set_item_variable(std::string_view name, kernel::qItem* item) {
  // A null item stores an empty value, so the variable does not go on naming the previous item.
  m_evaluator->interpreter().SetValue(name, item ? m_evaluator->basic_store().value_of(item) : basic_value());
}

void Basic_presenter_script::set_selection_variables(kernel::qItem* item) {
  set_item_variable(vm_names::element, item);
}

// The system object's commands belong to the script objects of the desktop,
// which this program does not have yet: they are only traced.
void Basic_presenter_script::goto_item(kernel::qItem& item) {
  std::fprintf(stderr, "[presenter] goto %s: no system object\n", item.GetDisplayText().c_str());
}

void Basic_presenter_script::popup_item(kernel::qItem& item) {
  std::fprintf(stderr, "[presenter] popup %s: no system object\n", item.GetDisplayText().c_str());
}

// Operation `operation` of the type of the global "kavraTools", with the
// arguments bound as variables of their own.
bool Basic_presenter_script::call_tools_operation(int operation, const std::vector<variant>& arguments) {
  Viz_interpreter& basic = m_evaluator->interpreter();
  std::string error;
  variant tools;
  Sensor_evaluation find;
  find.expression = "kavraTools";
  if (!m_evaluator->evaluate(find, tools, error)) return false;
  auto* item = dynamic_cast<kernel::qItem*>(tools.GetItem());
  if (!item) return false;
  const auto& methods = item->GetType().methods();
  // `operation` is a zero-based position in the type's method list, so reordering that list
  // changes what a number calls.
  if (operation < 0 || static_cast<std::size_t>(operation) >= methods.size()) return false;
  std::string call = "kavraTools." + methods[static_cast<std::size_t>(operation)].name + "(";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // Two arguments for a method Foo give kavraTools.Foo(kavraToolsArgument0,
    // kavraToolsArgument1); passing variables avoids writing the values as Basic literals.
    const std::string name = "kavraToolsArgument" + std::to_string(i);
    basic.SetValue(name, basic_from_variant(arguments[i], basic.object_binder()));
    call += (i ? ", " : "") + name;
  }
  call += ")";
  variant result;
  Presenter_edit edit(this);
  Sensor_evaluation what;
  what.expression = call;
  try {
    return m_evaluator->evaluate(what, result, error);
  } catch (const std::exception&) {
    return false;
  }
}

/*
 * Lets Basic code count the user's selected items and run a statement on each of them. Both start
 * from an id list built afresh from the focus activator's pending item and selection set. The walk
 * looks each id up again just before its turn, so a statement may delete items that are still to
 * come. `element` is borrowed for the walk and gets its old value back at the end, also when a
 * statement throws.
 */
#include "platform/kernel/binding/user_selection.h"

#include <algorithm>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_runtime.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/selection_set.h"

namespace kernel {

namespace {

// The pending item first, then the set's, each once.
std::vector<Item_id> selected_ids() {
  std::vector<Item_id> out;
  // Without a selection set the pending item is not asked for either, so the list is empty.
  const iSelection_set* set = focus_activator.selection;
  if (!set) return out;
  const qItem* pending = focus_activator.pending_item();
  if (pending) out.push_back(pending->GetId());
  // the set holds each item once: only the pending one can come twice
  for (const qItem* item = set->first_selected(); item; item = set->next_selected(*item))
    if (!pending || item->GetId() != pending->GetId()) out.push_back(item->GetId());
  return out;
}

}  // namespace

bool User_selection_object::get_property(std::string_view property, basic_value& out) {
  if (!basic_names_equal(property, "Count")) return false;
  out = basic_value::from_int(static_cast<std::int64_t>(selected_ids().size()));
  return true;
}

bool User_selection_object::call_method(std::string_view method, std::span<basic_value> args, basic_value& result) {
  if (!basic_names_equal(method, "forAll")) return false;
  if (args.size() != 1 || !args[0].is_string())
    throw basic_exeption(basic_error::type_mismatch, "UserSelection.forAll takes one statement");
  const std::string statement = args[0].to_string();
  result = basic_value{};
  const iSelection_set* set = focus_activator.selection;
  Basic_object_binder* binder = m_interpreter->object_binder();
  // With no selection set, no binder or an empty statement the call still succeeds; it runs
  // nothing and leaves the result empty.
  if (!set || !binder || statement.empty()) return true;
  const basic_module_ref code = m_interpreter->compiled_statements(statement);
  Basic_runtime& runtime = m_interpreter->runtime();
  basic_value* slot = runtime.variable(vm_names::element, true);
  // Copied before the first pass overwrites it. A forAll inside the statement saves and restores
  // the outer item in the same way.
  const basic_value saved = *slot;
  try {
    for (const Item_id id : selected_ids()) {
      qItem* item = set->find_item(id);
      if (!item || item->is_deleted()) continue;
      basic_object_ref object = binder->bind(*item);
      if (!object) continue;
      *runtime.variable(vm_names::element, true) = basic_value::from_object(object);
      runtime.run(code, m_interpreter->GetSelfRef());
    }
  } catch (...) {
    *runtime.variable(vm_names::element, true) = saved;
    throw;
  }
  *runtime.variable(vm_names::element, true) = saved;
  return true;
}

void register_user_selection(Viz_interpreter& interpreter) {
  interpreter.runtime().register_script_object(User_selection_object::name,
                                               std::make_shared<User_selection_object>(interpreter));
}

}  // namespace kernel

/*
 * Lists a type's methods over all loaded modules, in module order and then in order of
 * declaration.
 */
#include "platform/kernel/basic/basic_method_table.h"

#include "platform/kernel/basic/basic_object.h"

std::vector<Basic_method_table_entry> basic_method_table(const Basic_runtime& runtime, std::string_view type_name) {
  std::vector<Basic_method_table_entry> table;
  if (type_name.empty()) return table;
  for (const basic_module_ref& module : runtime.modules()) {
    if (!module) continue;
    for (const auto& p : module->procedures) {
      if (!p || p->kind != procedure_kind::method || !basic_names_equal(p->type_name, type_name)) continue;
      // A private method keeps its row with a null procedure, so later places do not shift: with
      // the second of three private, the third stays at index 2. The pointers are borrowed from
      // the module.
      table.push_back({module.get(), p->is_private ? nullptr : p.get()});
    }
  }
  return table;
}

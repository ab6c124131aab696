/*
 * Copies the header facts of compiled procedures into plain records, which stay usable after the
 * module is gone. The per-type listing runs the per-module one over each of a runtime's modules
 * and keeps the matching methods.
 */
#include "platform/kernel/basic/basic_catalogue.h"

#include <algorithm>

#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/basic_runtime.h"

std::vector<Basic_procedure_info> basic_module_procedures(const Basic_module& module) {
  std::vector<Basic_procedure_info> out;
  for (const auto& p : module.procedures) {
    if (!p || p->kind == procedure_kind::statements || p->kind == procedure_kind::expression) continue;
    Basic_procedure_info info;
    info.kind = p->kind;
    info.name = p->name;
    info.type_name = p->type_name;
    info.line = p->first_line;
    info.is_private = p->is_private;
    // Slot 0 is the result, so parameters start at 1: a count of 2 reads slots 1 and 2.
    for (int i = 1; i <= p->param_count && i < p->slot_count(); ++i)
      info.parameters.push_back(p->slot_names[static_cast<std::size_t>(i)]);
    out.push_back(std::move(info));
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
  return out;
}

std::vector<Basic_procedure_info> basic_type_methods(const Basic_runtime& runtime, std::string_view type_name) {
  std::vector<Basic_procedure_info> out;
  // Methods come module by module, in line order within each.
  for (const auto& m : runtime.modules())
    for (Basic_procedure_info& info : basic_module_procedures(*m))
      if (info.kind == procedure_kind::method && basic_names_equal(info.type_name, type_name))
        out.push_back(std::move(info));
  return out;
}

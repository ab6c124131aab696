#pragma once
// The system object's expression type slots:
//   "ResolveControlExpressionType"(control, which, type id[, member]): the
//     type id that a dialog control item's "SourceData" (which 1), "DestData"
//     (2) or "StateExpr" (3) yields with SELF of the given type, following
//     its "ParentCtrl" chain; -1 when it yields none. The control may also be
//     one of a built page ("GetControl"): its value (1), target (2) or state
//     (3) text over its master controls. With a member name, a type found
//     that has no property of that name gives -1.
//   "ResolveExpressionType"(type name, expression): the type that the
//     expression yields with SELF of the named type, as an object with "Name"
//     and "Id"; Empty when the named or the resulting type does not exist.
//   "GetGridTypeDefinition"(id): the grid type definition of the id (the
//     "GridType" item of that number's own), made and kept by the store's UI
//     storage when it has none yet, as an object with "Id", "Columns",
//     "FixedColumns", "HeaderRows", "FooterRows" and "Working".
// Nothing is evaluated. Without a current store they answer 0 and Empty.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/kernel/basic/basic_object.h"

namespace kernel {
class iSystem_ext;
class qStore;
}  // namespace kernel

// A store type as Basic gets it from "ResolveExpressionType": its name and id
// as they were when it was resolved.
class Basic_type_ref final : public Basic_object {
public:
  Basic_type_ref(std::string name, std::int32_t id) : m_name(std::move(name)), m_id(id) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return "TypeRef"; }
  bool get_property(std::string_view name, basic_value& out) override;

private:
  std::string m_name;
  std::int32_t m_id;
};

// A grid type definition as Basic gets it from "GetGridTypeDefinition": its
// figures as they were when it was found.
class Basic_grid_type_def final : public Basic_object {
public:
  struct Figures {
    std::int32_t id = 0;
    int columns = 0, fixed_columns = 0, header_rows = 0, footer_rows = 0;
    bool working = false;
  };
  explicit Basic_grid_type_def(Figures figures) : m_figures(figures) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return "GridTypeDef"; }
  bool get_property(std::string_view name, basic_value& out) override;

private:
  Figures m_figures;
};

// `current_store` answers the current document's store; null: no document.
void add_type_system_slots(kernel::iSystem_ext& system, std::function<kernel::qStore*()> current_store);

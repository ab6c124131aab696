// The root item a presentation's general settings name ("Root item id" and
// "Root item type id"): the item the rows start at, kept with the settings.
#pragma once

#include <cstdint>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/presentation/presentation_library.h"

namespace kernel {

// Their expression numbers among the general settings.
inline constexpr int root_item_id_setting = 14;
inline constexpr int root_item_type_id_setting = 15;

// 0 without a definition.
[[nodiscard]] inline std::int32_t get_root_item_id(const General_spreadsheet_presentation_settings& s) {
  std::int32_t v = 0;
  return s.get_expression_long(root_item_id_setting, v) ? v : 0;
}
[[nodiscard]] inline std::int32_t get_root_item_type_id(const General_spreadsheet_presentation_settings& s) {
  std::int32_t v = 0;
  return s.get_expression_long(root_item_type_id_setting, v) ? v : 0;
}
inline void set_root_item_id(General_spreadsheet_presentation_settings& s, std::int32_t id) {
  s.add_expression_def_long(root_item_id_setting, id);
}
inline void set_root_item_type_id(General_spreadsheet_presentation_settings& s, std::int32_t type_id) {
  s.add_expression_def_long(root_item_type_id_setting, type_id);
}
[[nodiscard]] inline bool has_root_item(const General_spreadsheet_presentation_settings& s) {
  return s.get_expression_def(root_item_id_setting) || s.get_expression_def(root_item_type_id_setting);
}

// The root item of `from` put into `into`; nothing else changes.
inline void merge_root_item(General_spreadsheet_presentation_settings& into,
                            const General_spreadsheet_presentation_settings& from) {
  set_root_item_id(into, get_root_item_id(from));
  set_root_item_type_id(into, get_root_item_type_id(from));
}

// The live item of that type and number; null when there is none.
[[nodiscard]] inline qItem* find_root_item(const qStore& store, std::int32_t type_id, std::int32_t id) {
  if (id == 0) return nullptr;
  for (const qType* type : store.resources().types()) {
    if (type->GetId() != type_id) continue;
    const qCollection& all = *type->GetQAllItemCollection();
    for (std::int32_t i = 0; i < all.GetItemsNo(); ++i)
      if (qItem* item = all.GetItemAtPos(i);
          item && !item->is_deleted() && item->GetId().number == static_cast<std::uint32_t>(id))
        return item;
  }
  return nullptr;
}

}  // namespace kernel

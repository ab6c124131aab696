#pragma once
// The document's table of user bars: one record per "s_Toolbar" item of the
// store, its pages ("s_PageInstance") kept by "tbZOrder". The table itself
// is the user's toolbars preset (user_layout_presets.h); these rules fill it
// from the store, refresh it in place and take bars in and out.

#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/presentation/toolbars_preset.h"


struct Toolbar_property_indexes {
  int title = -1;    // "Title" of "s_Toolbar"
  int key = -1;      // "Key" of "s_Toolbar"
  int pages = -1;    // "s_PageInstance" of "s_Toolbar"
  int z_order = -1;  // "tbZOrder" of "s_PageInstance"
};

inline constexpr const char* toolbar_type_name = "s_Toolbar";
inline constexpr const char* toolbar_page_type_name = "s_PageInstance";

[[nodiscard]] Toolbar_property_indexes toolbar_property_indexes(const kernel::qStore& store);

// Id, title, key and pages of a record from an "s_Toolbar" item.
void fill_toolbar_record(kernel::Toolbar_record& record, const kernel::qItem& item,
                         const Toolbar_property_indexes& indexes);
// The table's record of the item, refreshed: a page whose order is unchanged
// stays in place, a moved one is inserted again, a gone one leaves; nothing
// when the table has no record of the item.
void refresh_toolbar_record(std::vector<kernel::Toolbar_record>& table, const kernel::qItem& item,
                            const Toolbar_property_indexes& indexes);
// A new bar's docking from the item's "Settings" (side, floating, position, sizes).
void apply_toolbar_settings(kernel::Toolbar_record& record, const kernel::qItem& item);
// The table from the store: records of existing items refreshed, new ones
// appended, those of deleted items dropped; an empty table gets "Auto" (key 1).
// Nothing without the "s_Toolbar" type.
void load_toolbars(std::vector<kernel::Toolbar_record>& table, const kernel::qStore& store);
// Copies the record over the table's record of the same id; false when none.
bool update_toolbar_info(std::vector<kernel::Toolbar_record>& table, const kernel::Toolbar_record& record);
// Clears and removes the record of the id; false when none.
bool remove_toolbar_record(std::vector<kernel::Toolbar_record>& table, kernel::Item_id id);
// A new "s_Toolbar" item and its record appended to the table; null, with the
// message to show, when the store has no such type or the item is refused.
kernel::Toolbar_record* add_toolbar(std::vector<kernel::Toolbar_record>& table, kernel::qStore& store,
                                    std::string& error);


/*
 * Keeps a table of toolbar records in step with the toolbar items of a store. Property indexes are
 * looked up once per pass and handed down, a negative index meaning that the property is not there
 * to read. Loading matches records to items by id: known ones are refreshed, new ones appended,
 * the rest dropped. Docking settings are read only when a load meets a bar for the first time, so
 * the docking held in a known record survives later loads.
 */
#include "shell/document/toolbar_table.h"

#include <algorithm>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"


using kernel::Toolbar_page_pair;
using kernel::Toolbar_record;

Toolbar_property_indexes toolbar_property_indexes(const kernel::qStore& store) {
  Toolbar_property_indexes indexes;
  if (const kernel::qType* bar = store.GetEntityType(toolbar_type_name)) {
    indexes.title = bar->get_property_index("Title");
    indexes.key = bar->get_property_index("Key");
    indexes.pages = bar->get_property_index(toolbar_page_type_name);
  }
  if (const kernel::qType* page = store.GetEntityType(toolbar_page_type_name))
    indexes.z_order = page->get_property_index("tbZOrder");
  return indexes;
}

namespace {

// Without the property each page gets order 0, so the pages tie.
std::int32_t z_order_of(const kernel::qItem& page, const Toolbar_property_indexes& indexes) {
  return indexes.z_order >= 0 ? page.get_property_i32("tbZOrder") : 0;
}

// Calls f for each live page in collection order; a negative index or a null collection simply
// means no calls.
template <class F>
void for_each_page(const kernel::qItem& item, const Toolbar_property_indexes& indexes, F&& f) {
  if (indexes.pages < 0) return;
  const kernel::qCollection* pages = item.get_collection(static_cast<std::size_t>(indexes.pages));
  for (std::int32_t i = 0; pages && i < pages->GetItemsNo(); ++i)
    if (const kernel::qItem* page = pages->GetItemAtPos(i); page && !page->is_deleted()) f(*page);
}

void fill_title_and_key(Toolbar_record& record, const kernel::qItem& item, const Toolbar_property_indexes& indexes) {
  record.title = indexes.title >= 0 ? item.get_property_str("Title") : std::string();
  record.key = indexes.key >= 0 ? item.get_property_i32("Key") : 0;
}

}  // namespace

void fill_toolbar_record(Toolbar_record& record, const kernel::qItem& item, const Toolbar_property_indexes& indexes) {
  record.id = item.GetId();
  fill_title_and_key(record, item, indexes);
  // Emptied first, so filling a record that already has pages does not list them twice.
  record.pages.clear();
  for_each_page(item, indexes, [&](const kernel::qItem& page) {
    kernel::insert_toolbar_page(record.pages, {page.GetId(), z_order_of(page, indexes)});
  });
}

void refresh_toolbar_record(std::vector<Toolbar_record>& table, const kernel::qItem& item,
                            const Toolbar_property_indexes& indexes) {
  const auto found =
      std::find_if(table.begin(), table.end(), [&](const Toolbar_record& r) { return r.id == item.GetId(); });
  if (found == table.end()) return;
  Toolbar_record& record = *found;
  fill_title_and_key(record, item, indexes);
  // The scratch copy starts with the known pages and loses each one met in the store, so what
  // remains is gone. With known pages 5 and 7 and store pages 7 and 9, page 7 is struck off, 9 is
  // inserted, and 5 is removed at the end.
  std::vector<Toolbar_page_pair> scratch = record.pages;
  for_each_page(item, indexes, [&](const kernel::qItem& page) {
    const Toolbar_page_pair now{page.GetId(), z_order_of(page, indexes)};
    const auto old = std::find_if(scratch.begin(), scratch.end(),
                                  [&](const Toolbar_page_pair& p) { return p.page == now.page; });
    if (old != scratch.end()) {
      // Compared before the erase, which invalidates `old`.
      const bool moved = old->z_order != now.z_order;
      scratch.erase(old);
      if (!moved) return;
      // A moved page leaves its old place before it is inserted under the new order; otherwise it
      // would be listed twice.
      std::erase_if(record.pages, [&](const Toolbar_page_pair& p) { return p.page == now.page; });
    }
    kernel::insert_toolbar_page(record.pages, now);
  });
  for (const Toolbar_page_pair& gone : scratch)
    std::erase_if(record.pages, [&](const Toolbar_page_pair& p) { return p.page == gone.page; });
}

void apply_toolbar_settings(Toolbar_record& record, const kernel::qItem& item) {
  const kernel::qItem* settings = item.get_property_item("Settings");
  // Without live settings the record keeps the docking values it came with.
  if (!settings || settings->is_deleted()) return;
  record.second[Toolbar_record::dock_style] = settings->get_property_i32("DockSide");
  // Any non-zero value is stored as 1.
  record.second[Toolbar_record::floating] = settings->get_property_i32("Floating") != 0 ? 1 : 0;
  record.second[Toolbar_record::floating_x] = settings->get_property_i32("Left");
  record.second[Toolbar_record::floating_y] = settings->get_property_i32("Top");
  record.second[Toolbar_record::vertical_width] = settings->get_property_i32("Width");
  record.second[Toolbar_record::horizontal_height] = settings->get_property_i32("Height");
}

void load_toolbars(std::vector<Toolbar_record>& table, const kernel::qStore& store) {
  const kernel::qType* type = store.GetEntityType(toolbar_type_name);
  const kernel::qCollection* bars = type ? type->GetQAllItemCollection() : nullptr;
  if (!bars) return;
  const Toolbar_property_indexes indexes = toolbar_property_indexes(store);
  // Ids the table holds at the start. Each id met in the store is struck off, so those left at the
  // end have no live item.
  std::vector<kernel::Item_id> scratch;
  for (const Toolbar_record& r : table) scratch.push_back(r.id);
  for (std::int32_t i = 0; i < bars->GetItemsNo(); ++i) {
    const kernel::qItem* bar = bars->GetItemAtPos(i);
    if (!bar || bar->is_deleted()) continue;
    if (const auto known = std::find(scratch.begin(), scratch.end(), bar->GetId()); known != scratch.end()) {
      scratch.erase(known);
      refresh_toolbar_record(table, *bar, indexes);
      continue;
    }
    Toolbar_record record = Toolbar_record::new_record();
    fill_toolbar_record(record, *bar, indexes);
    apply_toolbar_settings(record, *bar);
    table.push_back(std::move(record));
  }
  // Records appended above are not in the scratch list and stay. With table ids 1, 2, 3 and store
  // ids 2, 4, the list ends as 1, 3 and the table as 2, 4.
  std::erase_if(table, [&](const Toolbar_record& r) {
    return std::find(scratch.begin(), scratch.end(), r.id) != scratch.end();
  });
  // This record keeps the id that `new_record` gave it. If no store item has that id, the next
  // load drops it and makes a fresh one should the table be empty again.
  if (table.empty()) {
    Toolbar_record automatic = Toolbar_record::new_record();
    automatic.title = "Auto";
    automatic.key = 1;
    table.push_back(std::move(automatic));
  }
}

// The whole record is overwritten, pages and docking values included, so the caller passes a
// complete one.
bool update_toolbar_info(std::vector<Toolbar_record>& table, const Toolbar_record& record) {
  for (Toolbar_record& r : table)
    if (r.id == record.id) {
      r = record;
      return true;
    }
  return false;
}

bool remove_toolbar_record(std::vector<Toolbar_record>& table, kernel::Item_id id) {
  const auto found = std::find_if(table.begin(), table.end(), [&](const Toolbar_record& r) { return r.id == id; });
  if (found == table.end()) return false;
  found->named_list_clear();
  table.erase(found);
  return true;
}

// The two failures differ in the message: a missing type sets a text, a refused item leaves it
// empty. The returned pointer points into the vector, so it holds only until the table next grows
// or loses an earlier record.
Toolbar_record* add_toolbar(std::vector<Toolbar_record>& table, kernel::qStore& store, std::string& error) {
  const kernel::qType* type = store.GetEntityType(toolbar_type_name);
  kernel::qCollection* bars = type ? type->GetQAllItemCollection() : nullptr;
  if (!bars) {
    error = "Creating new toolbar impossible";
    return nullptr;
  }
  const kernel::qItem* made = bars->CreateNewElement();
  if (!made) {
    error.clear();
    return nullptr;
  }
  Toolbar_record record = Toolbar_record::new_record();
  // Settings are not applied here; the new bar keeps the docking values of `new_record`.
  fill_toolbar_record(record, *made, toolbar_property_indexes(store));
  return &table.emplace_back(std::move(record));
}


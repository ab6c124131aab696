/*
 * Turns items into clipboard bytes and back through the store's own clipboard writer and reader.
 * Copying a list passes the items as given, while copying a root item first gathers its parts. The
 * two kinds are marked apart in the bytes, so pasting has to choose the kind from the format name.
 */
#include "platform/kernel/store/clipboard_data.h"

#include <unordered_set>

namespace kernel {

using store::Store_file_kind;

bool copy_items_to_bytes(const qStore& store, const std::vector<const qItem*>& items, std::vector<std::uint8_t>& out,
                         std::string& error) {
  return store::write_clipboard_items(store, items, Store_file_kind::clipboard_data, out, error);
}

bool copy_root_item_to_bytes(const qStore& store, const qItem& root, std::vector<std::uint8_t>& out,
                             std::string& error) {
  // The root first, then the elements of its collections that live in its own layer
  // (its parts), depth first, once each; other elements stay references.
  std::vector<const qItem*> items;
  std::unordered_set<const qItem*> seen;
  std::vector<const qItem*> todo{&root};
  while (!todo.empty()) {
    const qItem* item = todo.back();
    todo.pop_back();
    // Tested when an item is taken off the stack, so one that was pushed twice, or collections
    // that form a ring, are still written once and the walk ends.
    if (!seen.insert(item).second) continue;
    items.push_back(item);
    // Properties and elements are pushed last to first, because the stack hands them back
    // reversed: ids 1, 2, 3 are pushed 3, 2, 1 and visited 1, 2, 3.
    for (std::size_t p = item->property_count(); p-- > 0;)
      if (auto* els = item->raw_property(p).as_elements())
        for (auto it = els->ids.rbegin(); it != els->ids.rend(); ++it)
          if (const qItem* e = store.find_item(*it); e && e->GetId().origin == root.GetId().origin) todo.push_back(e);
  }
  return store::write_clipboard_items(store, items, Store_file_kind::clipboard_root, out, error);
}

store::Read_result paste_items_from_bytes(qStore& store, const std::vector<std::uint8_t>& bytes,
                                          const std::string& format, std::vector<qItem*>& created) {
  // A format name other than the root item's is taken as plain store data.
  const Store_file_kind kind =
      format == clipboard_format_store_root_item ? Store_file_kind::clipboard_root : Store_file_kind::clipboard_data;
  return store::paste_clipboard_items(store, bytes, format, kind, created);
}

}  // namespace kernel

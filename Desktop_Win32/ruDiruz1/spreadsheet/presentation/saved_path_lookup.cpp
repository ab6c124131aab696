/*
 * Finds an entry of an index again from a saved path, matching items by their two identifiers and
 * groups by a hash of their value. The walk asks a resolver what an entry is, so it needs no
 * knowledge of the store or the data set; the resolver here answers from both and also makes the
 * path elements. Saving and finding must use the same hash, since the path holds no group text.
 */
#include "spreadsheet/presentation/saved_path_lookup.h"

#include <algorithm>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/tree_data/data_set.h"

using kernel::Index_cursor;
using kernel::Tree_data_item;

std::uint32_t group_hash_32(std::string_view value) noexcept {
  if (value.empty()) return 0;
  std::uint32_t h = 2166136261u;
  for (unsigned char c : value) h = (h ^ c) * 16777619u;
  // 0 stands for no value, so a value that happens to hash to 0 is given 1 instead.
  return h ? h : 1;
}

namespace {

bool entry_matches(const Tree_data_item& entry, const Saved_path_element& e, const iSaved_path_resolver& resolver) {
  if (entry.is_group_entry()) {
    if (!(entry.flags & kernel::tree_flags::group_value) || e.first != -1) return false;
    const std::uint32_t hash = resolver.group_hash(entry);
    // The path keeps the hash as a signed number; casting it back makes hashes above 2147483647
    // compare equal again.
    return hash != 0 && hash == static_cast<std::uint32_t>(e.second);
  }
  return entry.item && resolver.get_qitem(e.first, e.second) == entry.item;
}

}  // namespace

bool find_entry_by_saved_path(const Saved_tree_path& path, const iSaved_path_resolver& resolver, Index_cursor& cursor) {
  if (path.empty() || !cursor.points_somewhere()) return false;
  kernel::Index_set& index = *cursor.index();
  Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
  const bool groups_invalid = (index.flags() & kernel::Index_set::groups_invalid) != 0;
  const int a = cursor.item()->level;
  const int n = static_cast<int>(path.size());
  int d = a;  // the level to match next
  Index_cursor at = cursor;
  do {
    const Tree_data_item& entry = *at.item();
    // In this loop continue still runs the step in the while condition, so a passed-over entry
    // moves the walk on.
    if (groups_invalid && entry.is_group_entry() && !(entry.flags & kernel::tree_flags::group_value)) continue;
    // Leaving the subtree matched so far starts the path again at this level.
    if (entry.level < d) d = std::max<int>(entry.level, a);
    // With a start level of 1 and two elements matched, d is 3; meeting an entry of level 2 sets d
    // back to 2, and path[1] is tried on that same entry.
    if (entry.level != d || d - a >= n) continue;
    if (!entry_matches(entry, path[d - a], resolver)) continue;
    if (d - a + 1 >= n) {
      cursor = at;
      return true;
    }
    ++d;
  } while (at.step_next(at));
  return false;
}

kernel::qItem* Data_set_path_resolver::get_qitem(std::int32_t first, std::int32_t second) const {
  if (first < 0) return nullptr;
  return m_store->find_item(kernel::Item_id{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(second)});
}

std::uint32_t Data_set_path_resolver::group_hash(const Tree_data_item& entry) const {
  const kernel::Group_record* g = m_set->group(entry);
  return g ? group_hash_32(g->value) : 0;
}

Saved_path_element Data_set_path_resolver::element_of(const Tree_data_item& entry) const {
  if (entry.is_group_entry()) return {-1, static_cast<std::int32_t>(group_hash(entry))};
  // The default element, -1 and 0, matches nothing in the walk, because a group hash of 0 is
  // refused.
  if (!entry.item) return {};
  const kernel::Item_id id = entry.item->GetId();
  return {static_cast<std::int32_t>(id.origin), static_cast<std::int32_t>(id.number)};
}

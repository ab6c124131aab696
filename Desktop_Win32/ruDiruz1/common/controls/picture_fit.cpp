/*
 * Resizes a rectangle to a picture's proportions and finds the picture bytes stored in a project.
 * A picture can be looked up in the store directly, by walking the items until a key matches, or
 * through a cache that is loaded first and then answers by key or by name. The lookups assign the
 * caller's buffer only when they return true.
 */
#include "common/controls/picture_fit.h"

#include "platform/kernel/object_model/q_store.h"

namespace {
// Adding a half and truncating rounds half up only for lengths that are not negative, which the
// size check in the caller ensures: 2.5 gives 3.
long rounded(double length) { return static_cast<long>(length + 0.5); }
}  // namespace

void fit_rect_to_aspect(Picture_rect& rect, int picture_width, int picture_height, unsigned mode) {
  const long width = rect.right - rect.left, height = rect.bottom - rect.top;
  long new_width = width, new_height = height;
  const bool sizes = picture_width > 0 && picture_height > 0 && width > 0 && height > 0;
  switch (mode) {
    case 0:
      new_width = picture_width;
      new_height = picture_height;
      break;
    case 1:
      if (!sizes) return;
      {
        const double rx = static_cast<double>(width) / picture_width;
        const double ry = static_cast<double>(height) / picture_height;
        // The larger ratio wins, so one side keeps its length and the other grows past the
        // rectangle. A 50 by 50 picture in 100 by 50 has ratios 2 and 1, so the height becomes
        // 100.
        if (rx > ry)
          new_height = rounded(picture_height * rx);
        else
          new_width = rounded(picture_width * ry);
      }
      break;
    case 3:
      if (!sizes) return;
      new_height = rounded(static_cast<double>(width) / picture_width * picture_height);
      break;
    case 4:
      if (!sizes) return;
      new_width = rounded(static_cast<double>(height) / picture_height * picture_width);
      break;
    default:
      return;
  }
  rect.right = rect.left + new_width;
  rect.bottom = rect.top + new_height;
}

void CBitmapManager::LoadBitmaps(const kernel::qStore& store) {
  RemoveAll();
  const kernel::qType* type = store.GetEntityType("Bitmap");
  // The cache is already empty here, so a store without the type leaves none of the earlier
  // pictures.
  if (!type) return;
  kernel::qCollection* all = type->GetQAllItemCollection();
  for (std::int32_t i = 0; all && i < all->GetItemsNo(); ++i) {
    const kernel::qItem* item = all->GetItemAtPos(i);
    if (!item) continue;
    const kernel::q_binary bytes = item->get_property_bin("Bitmap");
    AddBitmap(item->get_property_i32("Key"), item->get_property_str("Name"),
              vq_memory(bytes.bytes.data(), bytes.bytes.size()));
  }
}

bool project_bitmap_by_id(const kernel::qStore& store, long id, vq_memory& out) {
  const kernel::qType* type = store.GetEntityType("Bitmap");
  kernel::qCollection* all = type ? type->GetQAllItemCollection() : nullptr;
  for (std::int32_t i = 0; all && i < all->GetItemsNo(); ++i) {
    const kernel::qItem* item = all->GetItemAtPos(i);
    if (!item || item->is_deleted() || item->get_property_i32("Key") != id) continue;
    // the first picture of a key wins, as in the cache
    const kernel::q_binary bytes = item->get_property_bin("Bitmap");
    out = vq_memory(bytes.bytes.data(), bytes.bytes.size());
    return true;
  }
  return false;
}

void CBitmapManager::AddBitmap(long key, const std::string& name, const vq_memory& data) {
  // A clash on either key or name keeps the picture out of both maps, so the two hold the same
  // pictures. After key 1 named A, adding key 2 named A changes nothing.
  if (m_byKey.contains(key) || m_byName.contains(name)) return;
  m_byKey.emplace(key, data);
  m_byName.emplace(name, data);
}

bool CBitmapManager::GetBitmapByKey(long key, vq_memory& out) const {
  auto it = m_byKey.find(key);
  if (it == m_byKey.end()) return false;
  out = it->second;
  return true;
}

bool CBitmapManager::GetBitmapByName(const std::string& name, vq_memory& out) const {
  auto it = m_byName.find(name);
  if (it == m_byName.end()) return false;
  out = it->second;
  return true;
}

void CBitmapManager::RemoveAll() {
  m_byKey.clear();
  m_byName.clear();
}

#pragma once
// Sizing a display rectangle for a picture by a scaling mode, and the cache
// of a project's pictures by key and by name.

#include <cstdint>
#include <map>
#include <string>

#include "platform/zoZE010/vq_memory.h"

namespace kernel {
class qStore;
}

struct Picture_rect {
  long left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Picture_rect&, const Picture_rect&) = default;
};

// Modes: 0 the picture's own size; 1 cover the rectangle with the picture's
// proportions (the larger ratio); 3 keep the width; 4 keep the height; others
// leave the rectangle. Lengths are rounded half up; modes 1, 3 and 4 need all
// four sizes positive.
void fit_rect_to_aspect(Picture_rect& rect, int picture_width, int picture_height, unsigned mode);

// The project's picture of an id: the "Bitmap" bytes of its first item of
// the type "Bitmap" whose "Key" is the id. False when it has none.
bool project_bitmap_by_id(const kernel::qStore& store, long id, vq_memory& out);

class CBitmapManager {
public:
  CBitmapManager() = default;
  virtual ~CBitmapManager() = default;

  // Every item of the type "Bitmap": its "Bitmap" bytes under its "Key" and its "Name".
  void LoadBitmaps(const kernel::qStore& store);
  // The first picture with a key or a name wins.
  void AddBitmap(long key, const std::string& name, const vq_memory& data);
  bool GetBitmapByKey(long key, vq_memory& out) const;
  bool GetBitmapByName(const std::string& name, vq_memory& out) const;
  void RemoveAll();
  [[nodiscard]] std::size_t size() const noexcept { return m_byKey.size(); }

private:
  std::map<long, vq_memory> m_byKey;
  std::map<std::string, vq_memory> m_byName;
};

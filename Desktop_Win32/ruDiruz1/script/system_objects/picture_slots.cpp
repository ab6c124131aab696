/*
 * Gives Basic scripts slots that load picture files into blobs and measure such blobs. The loaders
 * wrap their bytes in a Basic_binary object, and the measuring slots unwrap that same object type
 * from their first argument. Nothing is kept between calls.
 */
#include "script/system_objects/picture_slots.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "common/controls/picture_image.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store/system_object.h"

namespace {

using kernel::Slot_arguments;

basic_value blob_value(vq_memory bytes) { return basic_value::from_object(std::make_shared<Basic_binary>(bytes)); }

// The blob a picture argument holds; null for any other value.
const vq_memory* picture_argument(const basic_value& value) {
  // The pointer leads into the Basic_binary that the value holds, so it must not be used after
  // that object is gone.
  if (!value.is_object()) return nullptr;
  const auto* binary = dynamic_cast<const Basic_binary*>(value.object().get());
  return binary ? &binary->bytes() : nullptr;
}

// An enhanced metafile's bytes; a file that does not open or is no enhanced
// metafile gives a blob without data.
vq_memory load_metafile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // The blob still carries the metafile kind, so a script gets a binary object whether or not the
  // load worked.
  if (!file) return vq_memory(nullptr, 0, picture_blob::enhanced_metafile);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The size test must come first: it keeps the reads of bytes 0 to 3 and 40 to 43 inside the
  // buffer. An enhanced metafile starts with a header record of type 1, stored low byte first, and
  // has its signature at offset 40.
  const bool header = bytes.size() >= 88 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0 &&
                      std::memcmp(bytes.data() + 40, " EMF", 4) == 0;
  if (!header) return vq_memory(nullptr, 0, picture_blob::enhanced_metafile);
  return vq_memory(bytes.data(), bytes.size(), picture_blob::enhanced_metafile);
}

}  // namespace

void add_picture_system_slots(kernel::iSystem_ext& system) {
  system.add_slot("LoadBitmapFile", [](Slot_arguments& a) { return blob_value(load_bitmap_file(a.text(0))); });
  system.add_slot("LoadMetafile", [](Slot_arguments& a) { return blob_value(load_metafile(a.text(0))); });
  system.add_slot("GetPictureWidth", [](Slot_arguments& a) {
    const vq_memory* picture = picture_argument(a.value(0));
    // A value that is no binary object measures 0 instead of raising an error.
    return basic_value::from_int(picture ? picture_blob_width(*picture, a.number(1)) : 0);
  });
  system.add_slot("GetPictureHeight", [](Slot_arguments& a) {
    const vq_memory* picture = picture_argument(a.value(0));
    return basic_value::from_int(picture ? picture_blob_height(*picture, a.number(1)) : 0);
  });
}

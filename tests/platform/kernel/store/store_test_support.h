// A small store of every property kind, shared by the store tests.
#pragma once

#include <filesystem>

#include "support/temp_folder.h"
#include <string>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/byte_io.h"
#include "platform/kernel/store/store_file.h"

namespace kernel::test_support {

// Types "Base" (id 1) and "Thing" (id 2 : Base) with one property of each kind.
inline void define_thing_types(qStore& store, std::uint32_t origin) {
  auto& r = store.resources();
  qType* base = r.add_type(1, "Base", "", origin);
  base->add_property({"Note", Property_kind::string, Property_value("none"), "", 0});
  qType* thing = r.add_type(2, "Thing", "Base", origin);
  thing->add_property({"Count", Property_kind::i32, {}, "", 0x10});
  thing->add_property({"Weight", Property_kind::number, {}, "", 0});
  thing->add_property({"Label", Property_kind::string, {}, "", 0});
  thing->add_property({"When", Property_kind::date, {}, "", 0});
  thing->add_property({"Blob", Property_kind::binary, {}, "", 0});
  thing->add_property({"Next", Property_kind::item_ref, {}, "Thing", 0});
  thing->add_property({"Parts", Property_kind::collection, {}, "Base", 0});
  thing->add_method({"OnGotoItem", "sys_OnGotoItem", "Nav"});
  thing->SetIconExpression("self.Count");
  thing->SetTypeFlags(0x80000);
}

// The bytes of a store file with both checksums made right again after an edit.
inline std::vector<std::uint8_t> with_fixed_checksums(std::vector<std::uint8_t> bytes) {
  store::Byte_writer w;
  w.u32(store::crc32(bytes.data() + store::header_size, bytes.size() - store::header_size));
  std::copy(w.bytes().begin(), w.bytes().end(), bytes.begin() + 24);
  store::Byte_writer h;
  h.u32(store::crc32(bytes.data(), 28));
  std::copy(h.bytes().begin(), h.bytes().end(), bytes.begin() + 28);
  return bytes;
}

using ::Temp_folder;

}  // namespace kernel::test_support

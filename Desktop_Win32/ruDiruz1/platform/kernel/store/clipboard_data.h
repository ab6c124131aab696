// The kernel's clipboard formats: items serialised for copy and paste. The Win32
// clipboard calls belong to the shell; this is the portable part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/store_file.h"

namespace kernel {

inline constexpr const char* clipboard_format_store_data = "Velor Store Data";
inline constexpr const char* clipboard_format_store_root_item = "Velor Store Root Item";

// The items, with the references among them; references to other items are kept by
// the name of the layer that holds them.
bool copy_items_to_bytes(const qStore& store, const std::vector<const qItem*>& items, std::vector<std::uint8_t>& out,
                         std::string& error);
// One item as the root item record, with the items it owns through collections.
bool copy_root_item_to_bytes(const qStore& store, const qItem& root, std::vector<std::uint8_t>& out,
                             std::string& error);

// Pastes into the document layer as new items; nothing is created when any check fails.
// `format` is one of the two format names (it names the data in errors).
store::Read_result paste_items_from_bytes(qStore& store, const std::vector<std::uint8_t>& bytes,
                                          const std::string& format, std::vector<qItem*>& created);

}  // namespace kernel

// Feeds arbitrary bytes to the store file reader and the clipboard paste.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/kernel/store/clipboard_data.h"
#include "platform/kernel/store/store_file.h"

using namespace kernel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  {
    qStore store;
    std::vector<std::string> uses;
    (void)store::read_uses(bytes, "fuzz.vsp", uses);
    (void)store::read_store_file(store, bytes, "fuzz.vsp", nullptr, 0);
    std::string error;
    std::vector<std::uint8_t> out;
    (void)store::write_store_layer(store, 0, store::Store_file_kind::project, out, error);
  }
  {
    qStore store;
    std::vector<qItem*> made;
    (void)paste_items_from_bytes(store, bytes, kClipboardFormatStoreData, made);
  }
  return 0;
}

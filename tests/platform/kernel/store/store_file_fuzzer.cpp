// Feeds arbitrary bytes to the store file reader and the clipboard paste. The
// input's header is repaired first (its length and both checksums made right, or a
// header put in front of it), so that the sections, the repositories the file is
// built on and the items reach the parser; what it accepts is written, read back
// and written again, and must come out the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/kernel/store/byte_io.h"
#include "platform/kernel/store/clipboard_data.h"
#include "platform/kernel/store/store_file.h"
#include "store_test_support.h"

using namespace kernel;
using namespace kernel::store;

namespace {

constexpr std::uint8_t magic[8] = {'K', 'A', 'V', 'S', 'T', 'O', 'R', 0x1A};

// A well-formed header for `payload`, of the input's kind when it has a header of
// its own, else of `kind`.
std::vector<std::uint8_t> repaired(const std::uint8_t* data, std::size_t size, Store_file_kind kind) {
  const std::uint8_t* payload = data;
  std::size_t payload_size = size;
  if (size >= header_size && std::memcmp(data, magic, 8) == 0) {
    const unsigned k = data[10] | unsigned(data[11]) << 8;
    if (k >= 1 && k <= 5) kind = static_cast<Store_file_kind>(k);
    payload = data + header_size;
    payload_size = size - header_size;
  }
  Byte_writer h;
  h.raw(magic, 8);
  h.u16(store_format_version);
  h.u16(static_cast<std::uint16_t>(kind));
  h.u32(0);
  h.u64(payload_size);
  h.u32(crc32(payload, payload_size));
  h.u32(crc32(h.bytes().data(), h.size()));
  std::vector<std::uint8_t> out = h.copy();
  out.insert(out.end(), payload, payload + payload_size);
  return out;
}

// The repository "things.vsr" the inputs may be built on.
const std::vector<std::uint8_t>& repository() {
  static const std::vector<std::uint8_t> bytes = [] {
    qStore repo;
    repo.layer(0).name = "things.vsr";
    test_support::define_thing_types(repo, 0);
    repo.create_item(*repo.resources().find_type("Thing"), "Shared");
    std::vector<std::uint8_t> out;
    std::string error;
    if (!write_store_layer(repo, 0, Store_file_kind::repository, out, error)) std::abort();
    return out;
  }();
  return bytes;
}

// A store with "things.vsr" as its first base layer, read-only as the archive has it.
void add_repository(qStore& store) {
  Store_layer layer;
  layer.name = "things.vsr";
  const auto origin = store.add_layer(layer);
  const Store_file_kind kind = Store_file_kind::repository;
  if (!read_store_file(store, repository(), "things.vsr", &kind, origin).ok()) std::abort();
  store.layer(origin).read_only = true;
}

void round_trip(const qStore& store, Store_file_kind kind) {
  std::vector<std::uint8_t> first;
  std::string error;
  // A layer read from a file refers only to what that file could name.
  if (!write_store_layer(store, 0, kind, first, error)) std::abort();
  qStore again;
  add_repository(again);
  if (!read_store_file(again, first, "again.vsp", &kind, 0).ok()) std::abort();
  std::vector<std::uint8_t> second;
  if (!write_store_layer(again, 0, kind, second, error) || second != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    const std::vector<std::uint8_t> bytes = repaired(data, size, Store_file_kind::project);
    qStore store;
    add_repository(store);
    std::vector<std::string> uses;
    (void)read_uses(bytes, "fuzz.vsp", uses);
    Header_info info;
    const bool accepted = check_header(bytes, "fuzz.vsp", nullptr, info).ok() &&
                          read_store_file(store, bytes, "fuzz.vsp", nullptr, 0).ok();
    if (accepted) round_trip(store, info.kind);
  }
  {
    const std::vector<std::uint8_t> bytes = repaired(data, size, Store_file_kind::clipboard_data);
    qStore store;
    add_repository(store);
    std::vector<qItem*> made;
    (void)paste_items_from_bytes(store, bytes, clipboard_format_store_data, made);
    (void)paste_items_from_bytes(store, bytes, clipboard_format_store_root_item, made);
  }
  return 0;
}

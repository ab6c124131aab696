// The bytes of project (.vsp), template (.vst) and repository (.vsr) files and of
// the store's clipboard data. Layout (all numbers little-endian):
//
//   header, 32 bytes: magic "KAVSTOR\x1A", u16 format version, u16 kind, u32 flags (0),
//   u64 payload length, u32 CRC-32 of the payload, u32 CRC-32 of header bytes 0..27
//   payload: sections, each u32 tag, u32 length, body; a tag whose first letter is
//   lower case is optional and skipped when unknown, any other unknown tag refuses the file
//
// See docs/kernel-store.md for the sections.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/object_model/q_store.h"

namespace kernel::store {

class Byte_buffer;

enum class Store_file_kind : std::uint16_t {
  project = 1,
  template_file = 2,
  repository = 3,
  clipboard_data = 4,
  clipboard_root = 5,
};

inline constexpr std::uint16_t store_format_version = 1;
inline constexpr std::size_t header_size = 32;

[[nodiscard]] std::string_view kind_text(Store_file_kind kind) noexcept;
// The kind an extension stands for (".vsp", ".vst", ".vsr", any case); false for others.
[[nodiscard]] bool kind_of_extension(std::string_view path, Store_file_kind& kind) noexcept;
// The file name part of a path ("C:\\a\\b.vsr" and "/a/b.vsr" give "b.vsr").
[[nodiscard]] std::string file_name_of(std::string_view path);

enum class Read_status { ok, needs_conversion, refused };

struct Read_result {
  Read_status status = Read_status::ok;
  std::string error;  // begins with the file's name when refused
  // A failed document check the document may word itself (document_check), and
  // what the file said; 0 for other refusals.
  int check_code = 0;
  std::string check_detail;
  [[nodiscard]] bool ok() const noexcept { return status == Read_status::ok; }
};

// The store's own wording of a failed document check.
[[nodiscard]] std::string check_document_failed_text(int code, const std::string& detail);

struct Header_info {
  std::uint16_t version = 0;
  Store_file_kind kind = Store_file_kind::project;
};

// Checks magic, version, kind, length and both checksums. `expected` null accepts
// any of the three document kinds.
Read_result check_header(std::span<const std::uint8_t> bytes, std::string_view file, const Store_file_kind* expected,
                         Header_info& info);
// The same checks on the first bytes of a file of `file_size` bytes, all but the
// payload checksum: a file is refused before the rest of it is read.
Read_result check_header_prefix(std::span<const std::uint8_t> head, std::uint64_t file_size, std::string_view file,
                                const Store_file_kind* expected, Header_info& info);

// Layer `origin` of the store as a file of `kind`. False (with `error`) when an item
// refers to a layer the file does not name in its uses.
bool write_store_layer(const qStore& store, std::uint32_t origin, Store_file_kind kind, std::vector<std::uint8_t>& out,
                       std::string& error);
// The same into `out`, which keeps its room for the next write.
bool write_store_layer(const qStore& store, std::uint32_t origin, Store_file_kind kind, Byte_buffer& out,
                       std::string& error);

// The repositories a checked file names, in order, without reading the rest.
Read_result read_uses(std::span<const std::uint8_t> bytes, std::string_view file, std::vector<std::string>& uses);

// Reads a file into layer `origin` of the store (an empty layer that already exists:
// the archive adds it). The repositories it uses must be layers of the store. On
// failure the layer may hold part of the file: read into a store that is thrown away.
Read_result read_store_file(qStore& store, std::span<const std::uint8_t> bytes, std::string_view file,
                            const Store_file_kind* expected, std::uint32_t origin);

// The same two for bytes whose header check_header has accepted (`info` is what it
// answered): the header and its checksums are not checked again.
Read_result read_checked_uses(std::span<const std::uint8_t> bytes, std::string_view file,
                              std::vector<std::string>& uses);
Read_result read_checked_store_file(qStore& store, std::span<const std::uint8_t> bytes, std::string_view file,
                                    const Header_info& info, std::uint32_t origin);

// Clipboard data: the given items (all from writable or read-only layers alike) with
// references among them kept, and references to other items kept by layer name and
// number. `root` (may be null) becomes the root item record.
bool write_clipboard_items(const qStore& store, const std::vector<const qItem*>& items, Store_file_kind kind,
                           std::vector<std::uint8_t>& out, std::string& error);
// Pastes clipboard data into layer 0 as new items; nothing is created unless every
// type, property and reference resolves. `created` receives the new items in order.
Read_result paste_clipboard_items(qStore& store, const std::vector<std::uint8_t>& bytes, std::string_view source_name,
                                  Store_file_kind kind, std::vector<qItem*>& created);

}  // namespace kernel::store

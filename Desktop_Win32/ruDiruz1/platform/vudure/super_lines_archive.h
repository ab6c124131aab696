// The document file's content of super-line parts ("SLCA", archive 10): the
// parts of a document's super-line manager as a tree of blocks, each the
// 32-bit image of a part array, a figure array, a text record, its
// characters or an item array, parents before children.
//
// Blocks: u32 count, then per block u32 parent (0 none, else the 1-based
// number of an earlier block), u32 offset of the reference word in the
// parent that points at it, u32 size, the block's bytes. Reference words
// are stored as 0; the child at a word's offset is what it refers to. A
// read checks every count, size, offset and parent against the data and
// against the shapes of the blocks, and refuses the content otherwise.
//
// A read fills the parts of the store being read (none when the file has no
// such content), kept until the document that opened the file takes them: reading a file never changes the parts
// of another document, and a refused file changes none. A document is saved
// from the manager attached to its store; a manager without parts writes no
// content, so files without super-lines keep their bytes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/store/content_archive.h"
#include "platform/vudure/super_lines.h"

inline constexpr std::int32_t superlines_archive_id = 10;
inline constexpr std::uint32_t superlines_archive_tag = kernel::content_tag("SLCA");
inline constexpr std::uint16_t superlines_content_version = 1000;
inline constexpr std::uint16_t superlines_content_flags = 0x1080;

void write_superline_blocks(kernel::store::Byte_writer& out, const std::vector<FigPartDef>& parts);
// False, with why, when the bytes are not such a tree; `parts` is then untouched.
bool read_superline_blocks(kernel::store::Byte_reader in, std::vector<FigPartDef>& parts, std::string& why);

class Superlines_archive final : public kernel::Content_archive {
public:
  Superlines_archive();
  ~Superlines_archive() override;

  int describe_version(std::int32_t index, kernel::Content_descriptor& descriptor) override;
  int check_version(std::int32_t content, const kernel::Content_descriptor& descriptor) override;
  void begin_read(const kernel::qStore& store, std::uint32_t origin) override;
  bool write_content(kernel::store::Byte_writer& out, const kernel::qStore& store, std::uint32_t origin,
                     std::int32_t content) override;
  bool read_content(kernel::store::Byte_reader body, const kernel::qStore& store, std::uint32_t origin,
                    std::int32_t content, std::string& why) override;

  // The manager a document's store is saved from, until detached.
  void attach(const kernel::qStore& store, const CSuperLineManager* manager);
  void detach(const kernel::qStore& store);
  // The parts the last read of the store's document layer found (no parts
  // when its file had no such content), taken once; nothing when no file was
  // read for the store since.
  [[nodiscard]] std::optional<std::vector<FigPartDef>> take_read_parts(const kernel::qStore& store);
  // Empties the process's manager.
  int clear_superlines();

private:
  std::map<const kernel::qStore*, const CSuperLineManager*> m_attached;
  std::map<const kernel::qStore*, std::vector<FigPartDef>> m_read;
};

// The one archive, registered with the store the first time it is asked for;
// it lives until the process ends.
Superlines_archive& superlines_archive();

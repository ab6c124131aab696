// Contents of a document file that modules above the store keep: each an
// archive registered under an id and a four-character tag (the first
// character in the lowest byte), written as a section of that tag after the
// store's own sections and read back through the same archive.
//
// A section holds the version descriptor of its content (u16 version, u16
// flags) and then the archive's bytes. A file without the section reads as
// before; a section its archive refuses refuses the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/store/byte_io.h"

namespace kernel {

class qStore;

struct Content_descriptor {
  std::uint16_t version = 0;
  std::uint16_t flags = 0;
};

// The answers of check_version.
namespace content_check {
inline constexpr int older = 1;    // a content of before: skipped
inline constexpr int current = 16;  // read
}  // namespace content_check

class Content_archive {
public:
  Content_archive(std::int32_t id, std::uint32_t tag) noexcept : m_id(id), m_tag(tag) {}
  virtual ~Content_archive() = default;
  Content_archive(const Content_archive&) = delete;
  Content_archive& operator=(const Content_archive&) = delete;

  [[nodiscard]] std::int32_t id() const noexcept { return m_id; }
  [[nodiscard]] std::uint32_t tag() const noexcept { return m_tag; }

  // The descriptor of a content index: 1 and the descriptor set, 0 when there is no such content.
  virtual int describe_version(std::int32_t index, Content_descriptor& descriptor) = 0;
  // What to do with a stored content of a version.
  virtual int check_version(std::int32_t content, const Content_descriptor& descriptor) = 0;
  // A file is about to be read into a store's layer.
  virtual void begin_read(const qStore& store, std::uint32_t origin) {}
  // The content of a store's layer; false when the layer has none to write.
  virtual bool write_content(store::Byte_writer& out, const qStore& store, std::uint32_t origin, std::int32_t content) = 0;
  // False, with why, when the bytes are not a content of this archive.
  virtual bool read_content(store::Byte_reader body, const qStore& store, std::uint32_t origin, std::int32_t content,
                            std::string& why) = 0;

private:
  std::int32_t m_id;
  std::uint32_t m_tag;
};

// The archives, in the order of registration; an archive of an id or tag taken already is refused.
bool register_content_archive(Content_archive& archive);
void unregister_content_archive(Content_archive& archive);
[[nodiscard]] const std::vector<Content_archive*>& content_archives();
[[nodiscard]] Content_archive* find_content_archive(std::uint32_t tag);

[[nodiscard]] constexpr std::uint32_t content_tag(const char (&t)[5]) noexcept {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[3])) << 24;
}

}  // namespace kernel

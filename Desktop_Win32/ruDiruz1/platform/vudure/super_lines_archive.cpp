/*
 * Stores super-line parts as a flat list of blocks, where a child names its parent block and the
 * offset of the word that refers to it, and reads such a list back. Reading takes two passes: the
 * first splits the list and checks its links, the second walks down from block 1 by the known
 * shapes and marks the blocks it uses. The archive object stands between the store and the
 * documents: it writes from the manager attached to a store, and holds what was read for a store
 * until the document takes it.
 */
#include "platform/vudure/super_lines_archive.h"

#include <cstring>

using kernel::store::Byte_reader;
using kernel::store::Byte_writer;

namespace {

constexpr std::uint32_t header_size = 8;
constexpr std::uint32_t part_size = 20;
constexpr std::uint32_t figure_size = 44;
constexpr std::uint32_t text_size = 16;
constexpr std::uint32_t item_size = 8;
// Offsets of the reference words.
constexpr std::uint32_t part_figures = 4, part_text = 16;
constexpr std::uint32_t figure_text1 = 24, figure_text2 = 28, figure_items = 40;

// put32 and get32 check no range: the buffer must already hold 4 bytes from `at`.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{b[at + static_cast<std::size_t>(i)]} << (8 * i);
  return v;
}

// An array block's header: the count, no spare room, flags and growth class.
std::vector<std::uint8_t> array_block(std::uint32_t count, std::uint32_t element_size, std::uint8_t growth_class) {
  // Two parts of 20 bytes give 48 bytes: the 8 of the header and 40 of elements. The zero fill is
  // what leaves reference words at 0.
  std::vector<std::uint8_t> b(header_size + std::size_t{count} * element_size, 0);
  put32(b, 0, count);
  b[7] = growth_class;
  return b;
}

// The number of blocks isn't known until the last one is out, so the constructor notes where the
// count goes and writes 0 there, and finish() patches it.
struct Block_writer {
  Byte_writer& out;
  std::size_t count_at;
  std::uint32_t count = 0;

  explicit Block_writer(Byte_writer& w) : out(w), count_at(w.size()) { w.u32(0); }
  std::uint32_t add(std::uint32_t parent, std::uint32_t offset, const std::vector<std::uint8_t>& bytes) {
    out.u32(parent);
    out.u32(offset);
    out.u32(static_cast<std::uint32_t>(bytes.size()));
    out.raw(bytes.data(), bytes.size());
    // Numbers start at 1, which leaves 0 free to mean no parent.
    return ++count;
  }
  void text(std::uint32_t parent, std::uint32_t offset, const std::string& s) {
    const auto length = static_cast<std::uint32_t>(s.size());
    // A text takes two blocks: "abc" gives a record with the words 0, 4, 1, 3, and a child at its
    // offset 0 with the 3 characters and a closing zero.
    std::vector<std::uint8_t> record(text_size, 0);
    put32(record, 4, length + 1);  // the buffer: exactly what is written
    put32(record, 8, 1);           // one owner
    put32(record, 12, length);
    const std::uint32_t t = add(parent, offset, record);
    std::vector<std::uint8_t> chars(s.begin(), s.end());
    chars.push_back(0);
    add(t, 0, chars);
  }
  void finish() { out.patch_u32(count_at, count); }
};

struct Block {
  std::uint32_t parent;
  std::uint32_t offset;
  std::vector<std::uint8_t> bytes;
};

struct Block_reader {
  std::vector<Block> blocks;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> children;  // (parent, offset) -> block
  // One flag per block, set by take(), so that the walk can tell a block reached twice from one
  // not reached.
  std::vector<bool> used;
  std::string why;

  bool fail(const std::string& what) {
    why = "The super-line parts of the file are damaged: " + what + ".";
    return false;
  }
  // The block a reference word refers to: 0 when none.
  std::uint32_t child(std::uint32_t parent, std::uint32_t offset) const {
    auto it = children.find({parent, offset});
    return it == children.end() ? 0 : it->second;
  }
  // Needs a number from 1 up: callers rule out the 0 that child() gives for a missing block first.
  const Block& block(std::uint32_t n) const { return blocks[n - 1]; }
  bool take(std::uint32_t n) {
    if (used[n - 1]) return fail("a block is referred to twice");
    used[n - 1] = true;
    return true;
  }
  // An array block of elements of a size; its count.
  bool array(std::uint32_t n, std::uint32_t element_size, std::uint32_t& count) {
    if (!n) return fail("an array is missing");
    if (!take(n)) return false;
    const Block& b = block(n);
    if (b.bytes.size() < header_size) return fail("an array block is shorter than its header");
    count = get32(b.bytes, 0);
    // Three elements of 20 bytes need exactly 68 bytes. The division bounds the count first, so
    // that the multiplication after it can't overflow, whatever the width of size_t.
    if (count > (b.bytes.size() - header_size) / element_size ||
        b.bytes.size() != header_size + std::size_t{count} * element_size)
      return fail("an array's count does not match its size");
    return true;
  }
  bool text(std::uint32_t n, std::optional<std::string>& out) {
    // A text is optional: a word without a child leaves `out` without a value and isn't an error.
    if (!n) return true;
    if (!take(n)) return false;
    const Block& record = block(n);
    if (record.bytes.size() != text_size) return fail("a text record has the wrong size");
    const std::uint32_t length = get32(record.bytes, 12);
    const std::uint32_t chars_at = child(n, 0);
    if (!chars_at) return fail("a text has no characters");
    if (!take(chars_at)) return false;
    const Block& chars = block(chars_at);
    // The largest length is ruled out first, as length + 1 would wrap to 0 in 32 bits. Then the
    // buffer word, the size of the character block and the closing zero must agree with the
    // length.
    if (length == UINT32_MAX || chars.bytes.size() != std::size_t{length} + 1 || get32(record.bytes, 4) != length + 1 ||
        chars.bytes.back() != 0)
      return fail("a text's length does not match its characters");
    out.emplace(chars.bytes.begin(), chars.bytes.end() - 1);
    return true;
  }
};

}  // namespace

void write_superline_blocks(Byte_writer& out, const std::vector<FigPartDef>& parts) {
  Block_writer w(out);
  const auto n = static_cast<std::uint32_t>(parts.size());
  // add() writes a block's bytes at once, so the plain words of the array are filled in before the
  // call, and the children can follow only when the block has its number.
  std::vector<std::uint8_t> root = array_block(n, part_size, 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::size_t at = header_size + std::size_t{i} * part_size;
    put32(root, at, static_cast<std::uint32_t>(parts[i].id));
    put32(root, at + 8, parts[i].pattern_a);
    put32(root, at + 12, parts[i].pattern_b);
  }
  const std::uint32_t r = w.add(0, 0, root);
  for (std::uint32_t i = 0; i < n; ++i) {
    const FigPartDef& part = parts[i];
    // The second part starts at 28, so its figures hang on the word at 32 and its text on the one
    // at 44.
    const std::uint32_t at = header_size + i * part_size;
    if (part.text) w.text(r, at + part_text, *part.text);
    const auto m = static_cast<std::uint32_t>(part.figures.size());
    // The figure array is written even with no figures in it, since decode() refuses a part
    // without one. The same goes for the item array of a figure.
    std::vector<std::uint8_t> figures = array_block(m, figure_size, 3);
    for (std::uint32_t j = 0; j < m; ++j) {
      const CFigDef& f = part.figures[j];
      const std::size_t fa = header_size + std::size_t{j} * figure_size;
      std::memcpy(figures.data() + fa, f.data.data(), f.data.size());
      // Of a figure's 44 bytes, data fills 0 to 23 and data2 32 to 39; the three reference words
      // at 24, 28 and 40 stay 0.
      std::memcpy(figures.data() + fa + 32, f.data2.data(), f.data2.size());
    }
    const std::uint32_t node = w.add(r, at + part_figures, figures);
    for (std::uint32_t j = 0; j < m; ++j) {
      const CFigDef& f = part.figures[j];
      const std::uint32_t fa = header_size + j * figure_size;
      if (f.text1) w.text(node, fa + figure_text1, *f.text1);
      if (f.text2) w.text(node, fa + figure_text2, *f.text2);
      std::vector<std::uint8_t> items = array_block(static_cast<std::uint32_t>(f.items.size()), item_size, 0);
      for (std::size_t k = 0; k < f.items.size(); ++k) {
        // A 64-bit item goes out as two words, the low one first.
        put32(items, header_size + k * item_size, static_cast<std::uint32_t>(f.items[k]));
        put32(items, header_size + k * item_size + 4, static_cast<std::uint32_t>(f.items[k] >> 32));
      }
      w.add(node, fa + figure_items, items);
    }
  }
  w.finish();
}

namespace {

bool decode(Block_reader& r, Byte_reader in, std::vector<FigPartDef>& read) {
  // A block takes at least 12 bytes: its parent, offset and size words, with no content.
  const std::uint32_t count = in.count(12);
  if (!in.ok() || count == 0) return r.fail("no blocks");
  r.blocks.reserve(count);
  for (std::uint32_t n = 1; n <= count; ++n) {
    Block b;
    b.parent = in.u32();
    b.offset = in.u32();
    const std::uint32_t size = in.u32();
    // The size is checked against what remains before the buffer is made, so a damaged size can't
    // ask for a huge one.
    if (!in.ok() || size > in.remaining()) return r.fail("a block runs past the content");
    b.bytes.resize(size);
    if (size) in.raw_into(b.bytes.data(), size);
    // Block 1, and no other, has parent 0; the rest must name an earlier block. Block 3 may hang
    // on 1 or 2, not on 3 or 4, so the links can't form a ring.
    if ((n == 1) != (b.parent == 0) || b.parent >= n)
      return r.fail("a block comes before its parent");
    if (b.parent) {
      const Block& parent = r.blocks[b.parent - 1];
      // A reference is a whole aligned word inside the parent: in a block of 48 bytes the last
      // offset accepted is 44.
      if (b.offset % 4 != 0 || std::size_t{b.offset} + 4 > parent.bytes.size())
        return r.fail("a reference lies outside its block");
      if (!r.children.emplace(std::pair{b.parent, b.offset}, n).second)
        return r.fail("two blocks for one reference");
    }
    r.blocks.push_back(std::move(b));
  }
  if (!in.ok() || !in.at_end()) return r.fail("bytes after the last block");
  r.used.assign(count, false);

  std::uint32_t n = 0;
  if (!r.array(1, part_size, n)) return false;
  // References into the blocks can be held from here on, as the list no longer grows in the walk.
  const std::vector<std::uint8_t>& root = r.block(1).bytes;
  read.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    FigPartDef& part = read[i];
    const std::uint32_t at = header_size + i * part_size;
    part.id = static_cast<std::int32_t>(get32(root, at));
    part.pattern_a = get32(root, at + 8);
    part.pattern_b = get32(root, at + 12);
    if (!r.text(r.child(1, at + part_text), part.text)) return false;
    // child() gives 0 for a missing array, which array() refuses, so block(node) below is reached
    // with a real number.
    const std::uint32_t node = r.child(1, at + part_figures);
    std::uint32_t m = 0;
    if (!r.array(node, figure_size, m)) return false;
    const std::vector<std::uint8_t>& figures = r.block(node).bytes;
    part.figures.resize(m);
    for (std::uint32_t j = 0; j < m; ++j) {
      CFigDef& f = part.figures[j];
      const std::uint32_t fa = header_size + j * figure_size;
      std::memcpy(f.data.data(), figures.data() + fa, f.data.size());
      std::memcpy(f.data2.data(), figures.data() + fa + 32, f.data2.size());
      if (!r.text(r.child(node, fa + figure_text1), f.text1) || !r.text(r.child(node, fa + figure_text2), f.text2))
        return false;
      const std::uint32_t items_at = r.child(node, fa + figure_items);
      std::uint32_t k = 0;
      if (!r.array(items_at, item_size, k)) return false;
      const std::vector<std::uint8_t>& items = r.block(items_at).bytes;
      f.items.resize(k);
      for (std::uint32_t e = 0; e < k; ++e)
        f.items[e] = get32(items, header_size + e * item_size) |
                     std::uint64_t{get32(items, header_size + e * item_size + 4)} << 32;
    }
  }
  // The first pass accepts a child at any aligned word, even one that holds an id or a colour. The
  // walk doesn't ask for such a child, so it is found here by its flag.
  for (bool u : r.used)
    if (!u) return r.fail("a block nothing refers to");
  return true;
}

}  // namespace

bool read_superline_blocks(Byte_reader in, std::vector<FigPartDef>& parts, std::string& why) {
  Block_reader r;
  // Decoding fills a local list, so a failure halfway leaves the caller's parts as they were.
  std::vector<FigPartDef> read;
  if (!decode(r, in, read)) {
    why = r.why;
    return false;
  }
  parts = std::move(read);
  return true;
}

// --- the archive ---

Superlines_archive::Superlines_archive() : Content_archive(superlines_archive_id, superlines_archive_tag) {
  kernel::register_content_archive(*this);
}

Superlines_archive::~Superlines_archive() { kernel::unregister_content_archive(*this); }

int Superlines_archive::describe_version(std::int32_t index, kernel::Content_descriptor& descriptor) {
  // There is one version to describe, at index 0; the other calls know the same content by the
  // number 1.
  if (index != 0) return 0;
  descriptor.version = superlines_content_version;
  descriptor.flags = superlines_content_flags;
  return 1;
}

int Superlines_archive::check_version(std::int32_t content, const kernel::Content_descriptor& descriptor) {
  if (content != 1) return kernel::content_check::older;
  // Version 999 counts as older, 1000 and whatever lies above it as current.
  return descriptor.version < superlines_content_version ? kernel::content_check::older
                                                          : kernel::content_check::current;
}

void Superlines_archive::begin_read(const kernel::qStore& store, std::uint32_t origin) {
  // a file read for a document: its parts are what it carries, none without the content
  if (origin == 0) m_read[&store].clear();
}

bool Superlines_archive::write_content(Byte_writer& out, const kernel::qStore& store, std::uint32_t origin,
                                       std::int32_t content) {
  if (content != 1 || origin != 0) return false;
  auto it = m_attached.find(&store);
  // False means that nothing was written: no manager is attached to the store, or it holds no
  // parts.
  if (it == m_attached.end() || !it->second || it->second->part_count() == 0) return false;
  write_superline_blocks(out, it->second->parts());
  return true;
}

bool Superlines_archive::read_content(Byte_reader body, const kernel::qStore& store, std::uint32_t origin,
                                      std::int32_t content, std::string& why) {
  // Another content or another origin is passed over with true, as it is no sign of damage.
  if (content != 1 || origin != 0) return true;
  std::vector<FigPartDef> parts;
  if (!read_superline_blocks(body, parts, why)) return false;
  // Replaces the empty list that begin_read left, and does so once the whole content has been
  // decoded.
  m_read[&store] = std::move(parts);
  return true;
}

void Superlines_archive::attach(const kernel::qStore& store, const CSuperLineManager* manager) {
  // Just the pointer is kept, so the manager must live until detach(). The key is the store's
  // address: a store that goes away without detach() would leave its entries to a later store at
  // the same address.
  m_attached[&store] = manager;
}

void Superlines_archive::detach(const kernel::qStore& store) {
  m_attached.erase(&store);
  m_read.erase(&store);
}

std::optional<std::vector<FigPartDef>> Superlines_archive::take_read_parts(const kernel::qStore& store) {
  auto it = m_read.find(&store);
  if (it == m_read.end()) return std::nullopt;
  std::vector<FigPartDef> parts = std::move(it->second);
  // The entry goes with the parts, so a second call before another read answers nothing.
  m_read.erase(it);
  return parts;
}

int Superlines_archive::clear_superlines() {
  // Touches the process's manager alone; managers attached to stores keep their parts.
  superlines.clear();
  return 0;
}

Superlines_archive& superlines_archive() {
  // never destroyed: documents that close during the process's exit still find it
  static Superlines_archive* archive = new Superlines_archive();
  return *archive;
}

// The super-line parts of document files: the tree of blocks written for a
// manager's parts, read back whole, damaged contents refused without harm,
// the version answers, and the content inside a project file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/byte_io.h"
#include "platform/kernel/store/store_file.h"
#include "platform/vudure/super_lines_archive.h"

using kernel::store::Byte_buffer;
using kernel::store::Byte_reader;
using kernel::store::Byte_writer;

namespace {

std::vector<std::uint8_t> written(const std::vector<FigPartDef>& parts) {
  Byte_buffer buffer;
  Byte_writer w(buffer);
  write_superline_blocks(w, parts);
  return {buffer.data(), buffer.data() + buffer.size()};
}

bool read(const std::vector<std::uint8_t>& bytes, std::vector<FigPartDef>& parts, std::string& why) {
  return read_superline_blocks(Byte_reader(bytes.data(), bytes.size()), parts, why);
}

std::uint32_t word(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void set_word(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// The blocks of a content: parent, offset and size of each.
struct Shape {
  std::uint32_t parent, offset, size;
  friend bool operator==(const Shape&, const Shape&) = default;
};
std::vector<Shape> blocks_of(const std::vector<std::uint8_t>& b) {
  std::vector<Shape> v;
  std::size_t at = 4;
  for (std::uint32_t n = word(b, 0); n > 0; --n) {
    v.push_back({word(b, at), word(b, at + 4), word(b, at + 8)});
    at += 12 + word(b, at + 8);
  }
  return v;
}

CFigDef figure(std::uint32_t kind, std::optional<std::string> t1, std::optional<std::string> t2,
               std::vector<std::uint64_t> items) {
  CFigDef f;
  f.set_word(fig_data::kind, kind);
  f.set_word(fig_data::color, 0x00FF8040);
  f.data[23] = 0x5A;
  f.data2[7] = 0xA5;
  f.text1 = std::move(t1);
  f.text2 = std::move(t2);
  f.items = std::move(items);
  return f;
}

std::vector<FigPartDef> sample_parts() {
  FigPartDef arrow;
  arrow.id = 7;
  arrow.pattern_a = 0x000000FF;
  arrow.pattern_b = 0x00020003;
  arrow.text = "Arrow";
  arrow.figures = {figure(fig_kind::arrow, "start", std::nullopt, {1, 0xFFFFFFFF00000002ull}),
                   figure(fig_kind::disc, std::nullopt, "", {})};
  FigPartDef bare;  // no text, no figures
  FigPartDef bar;
  bar.figures = {figure(fig_kind::bar, "ü text", "two", {42})};
  return {arrow, bare, bar};
}

TEST(SuperLineBlocks, TheTreeOfBlocks) {
  struct Case {
    const char* what;
    std::vector<FigPartDef> parts;
    std::vector<Shape> blocks;
  } const cases[] = {
      {"no parts: one 8-byte array node", {}, {{0, 0, 8}}},
      {"a part without text or figures: its 8-byte figure array", {FigPartDef{}}, {{0, 0, 28}, {1, 12, 8}}},
      {"a part's text, then its figures' texts and item arrays",
       {sample_parts()[0]},
       {{0, 0, 28},
        {1, 24, 16},  // the part's text record
        {2, 0, 6},    // "Arrow" and its zero
        {1, 12, 8 + 2 * 44},
        {4, 8 + 24, 16},  // the first figure's first text
        {5, 0, 6},
        {4, 8 + 40, 8 + 2 * 8},  // its items
        {4, 52 + 28, 16},        // the second's second text, empty: one byte
        {8, 0, 1},
        {4, 52 + 40, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = written(c.parts);
    EXPECT_EQ(blocks_of(bytes), c.blocks);
    std::vector<FigPartDef> back;
    std::string why;
    ASSERT_TRUE(read(bytes, back, why)) << why;
    EXPECT_EQ(back, c.parts);
  }
  // a stored text claims exactly its buffer and one owner; an array no spare room
  const auto bytes = written({sample_parts()[0]});
  const std::size_t record = 4 + 12 + 28 + 12;  // the part's text record
  EXPECT_EQ(word(bytes, record + 4), 6u);
  EXPECT_EQ(word(bytes, record + 8), 1u);
  EXPECT_EQ(word(bytes, record + 12), 5u);
  EXPECT_EQ(word(bytes, 4 + 12), 1u);
  EXPECT_EQ(word(bytes, 4 + 12 + 4), 0u) << "spare room and flags";
}

TEST(SuperLineBlocks, RoundTripOfEveryField) {
  const auto parts = sample_parts();
  std::vector<FigPartDef> back;
  std::string why;
  ASSERT_TRUE(read(written(parts), back, why)) << why;
  EXPECT_EQ(back, parts);
}

// Damaged contents are refused and leave what the caller held.
TEST(SuperLineBlocks, DamagedContentsAreRefused) {
  const auto good = written(sample_parts());
  const auto shapes = blocks_of(good);
  auto at_block = [&](std::size_t n) {  // where block n (from 0) starts
    std::size_t at = 4;
    for (std::size_t i = 0; i < n; ++i) at += 12 + shapes[i].size;
    return at;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  auto changed = [&](const char* what, auto change) {
    auto b = good;
    change(b);
    cases.push_back({what, std::move(b)});
  };
  changed("a block count beyond the data", [](auto& b) { set_word(b, 0, 0x10000000); });
  changed("no blocks", [](auto& b) { set_word(b, 0, 0); });
  changed("a part count beyond its block", [&](auto& b) { set_word(b, at_block(0) + 12, 1000000); });
  changed("a negative part count", [&](auto& b) { set_word(b, at_block(0) + 12, 0xFFFFFFFF); });
  changed("a block size past the end", [&](auto& b) { set_word(b, at_block(1) + 8, 0x7FFFFFFF); });
  changed("a parent further down", [&](auto& b) { set_word(b, at_block(1), 9); });
  changed("a second root", [&](auto& b) { set_word(b, at_block(1), 0); });
  changed("a reference outside its parent", [&](auto& b) { set_word(b, at_block(1) + 4, 28); });
  changed("an unaligned reference", [&](auto& b) { set_word(b, at_block(1) + 4, 25); });
  changed("two blocks for one reference", [&](auto& b) { set_word(b, at_block(3) + 4, 24); });
  changed("a text length that is not its characters", [&](auto& b) { set_word(b, at_block(1) + 12 + 12, 9); });
  changed("a text without its zero", [&](auto& b) { b[at_block(2) + 12 + 5] = 'x'; });
  changed("a block at a word that is no reference", [&](auto& b) { set_word(b, at_block(1) + 4, 8); });
  changed("an item count that is not its size", [&](auto& b) { set_word(b, at_block(6) + 12, 3); });
  for (std::size_t cut : {std::size_t{3}, std::size_t{17}, good.size() / 2, good.size() - 1}) {
    cases.push_back({"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(cut))});
  }
  auto longer = good;
  longer.push_back(0);
  cases.push_back({"bytes after the last block", longer});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FigPartDef> held = {FigPartDef{}};
    held[0].text = "held";
    std::string why;
    EXPECT_FALSE(read(c.bytes, held, why));
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].text, "held");
  }
}

TEST(SuperLinesArchive, VersionAnswers) {
  Superlines_archive& archive = superlines_archive();
  EXPECT_EQ(archive.id(), 10);
  EXPECT_EQ(archive.tag(), std::uint32_t{'S'} | 'L' << 8 | 'C' << 16 | std::uint32_t{'A'} << 24);
  kernel::Content_descriptor d{1, 2};
  EXPECT_EQ(archive.describe_version(0, d), 1);
  EXPECT_EQ(d.version, 1000);
  EXPECT_EQ(d.flags, 0x1080);
  kernel::Content_descriptor untouched{1, 2};
  EXPECT_EQ(archive.describe_version(1, untouched), 0);
  EXPECT_EQ(untouched.version, 1);
  EXPECT_EQ(untouched.flags, 2);
  const std::pair<std::uint16_t, int> stored[] = {{999, 1}, {1000, 16}, {65535, 16}, {0, 1}};
  for (const auto& [version, answer] : stored) {
    EXPECT_EQ(archive.check_version(1, {version, 0}), answer) << version;
    EXPECT_EQ(archive.check_version(2, {version, 0}), 1) << version;
  }
}

// A project store of one item, written with the parts of a manager attached to it.
struct Project {
  kernel::qStore store;
  CSuperLineManager manager;
  Project() {
    kernel::qType* t = store.resources().add_type(100, "Thing", "", 0);
    t->add_property({"N", kernel::Property_kind::i32, kernel::Property_value(std::int32_t{0}), ""});
    store.layer(0).name = "p.vsp";
    store.create_item(*t, "one");
    superlines_archive().attach(store, &manager);
  }
  ~Project() { superlines_archive().detach(store); }
  std::vector<std::uint8_t> save() {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(kernel::store::write_store_layer(store, 0, kernel::store::Store_file_kind::project, bytes, error))
        << error;
    return bytes;
  }
};

bool has_section(const std::vector<std::uint8_t>& file) {
  const char tag[] = {'S', 'L', 'C', 'A'};
  return std::search(file.begin(), file.end(), tag, tag + 4) != file.end();
}

kernel::store::Read_result open_into(kernel::qStore& store, const std::vector<std::uint8_t>& bytes) {
  const auto kind = kernel::store::Store_file_kind::project;
  return kernel::store::read_store_file(store, bytes, "p.vsp", &kind, 0);
}

TEST(SuperLinesArchive, PartsTravelInTheProjectFile) {
  Project project;
  // without parts the file carries no content: its bytes are those of before
  const auto plain = project.save();
  EXPECT_FALSE(has_section(plain));
  superlines_archive().detach(project.store);
  EXPECT_EQ(project.save(), plain);
  superlines_archive().attach(project.store, &project.manager);

  project.manager.set_parts(sample_parts());
  const auto with_parts = project.save();
  EXPECT_TRUE(has_section(with_parts));

  // another document's parts are its own: reading a file changes none of them
  Project other;
  other.manager.set_parts({FigPartDef{}});
  superlines.set_parts({FigPartDef{}, FigPartDef{}});

  kernel::qStore opened;
  auto result = open_into(opened, with_parts);
  ASSERT_TRUE(result.ok()) << result.error;
  auto parts = superlines_archive().take_read_parts(opened);
  ASSERT_TRUE(parts);
  // the parts without an id were given the next ones, and saved with them
  std::vector<FigPartDef> numbered = sample_parts();
  numbered[1].id = 8;
  numbered[2].id = 9;
  EXPECT_EQ(*parts, numbered);
  EXPECT_FALSE(superlines_archive().take_read_parts(opened)) << "taken once";
  EXPECT_EQ(other.manager.part_count(), 1u);
  EXPECT_EQ(superlines.part_count(), 2u);

  // a file without the content reads as before, and its document has no parts
  kernel::qStore old;
  ASSERT_TRUE(open_into(old, plain).ok());
  parts = superlines_archive().take_read_parts(old);
  ASSERT_TRUE(parts);
  EXPECT_TRUE(parts->empty());
  // reading the same store again replaces what the read before found
  superlines_archive().begin_read(opened, 0);
  EXPECT_TRUE(superlines_archive().take_read_parts(opened)->empty());
  superlines.clear();
}

// A file whose parts carry no ids (written before parts had them) still
// reads: its document numbers the parts in order, finds them by those ids,
// and writes them back with them.
TEST(SuperLinesArchive, AnOlderFilesPartsAreNumberedOnReadAndSavedWithTheirIds) {
  Project old;
  // an older program's manager: the parts as the file held them, no ids
  std::vector<FigPartDef> held = sample_parts();
  held[0].id = 0;
  const auto content = written(held);
  std::vector<FigPartDef> raw;
  std::string why;
  ASSERT_TRUE(read(content, raw, why)) << why;
  for (const FigPartDef& p : raw) EXPECT_EQ(p.id, 0) << "stored as written";

  CSuperLineManager document;
  document.set_parts(raw);
  for (std::int32_t id = 1; id <= 3; ++id) {
    const FigPartDef* found = document.GetSuperLinePartById(id);
    ASSERT_NE(found, nullptr) << id;
    EXPECT_EQ(found->figures, held[static_cast<std::size_t>(id - 1)].figures) << id;
  }
  EXPECT_EQ(document.GetSuperLinePartById(4), nullptr);

  // saved through the document's store: the ids are in the file
  superlines_archive().attach(old.store, &document);
  const auto saved = old.save();
  kernel::qStore opened;
  ASSERT_TRUE(open_into(opened, saved).ok());
  auto parts = superlines_archive().take_read_parts(opened);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ((*parts)[i].id, static_cast<std::int32_t>(i + 1));
  superlines_archive().detach(opened);
}

TEST(SuperLinesArchive, ADamagedContentRefusesTheFile) {
  Project project;
  project.manager.set_parts(sample_parts());
  const std::vector<FigPartDef> held = project.manager.parts();
  auto bytes = project.save();
  // the section's first block count, made to claim more than the file holds; the
  // checksums made right again, so that only the content is wrong
  const char tag[] = {'S', 'L', 'C', 'A'};
  const auto at = static_cast<std::size_t>(std::search(bytes.begin(), bytes.end(), tag, tag + 4) - bytes.begin());
  set_word(bytes, at + 8 + 4, 0x00FFFFFF);
  set_word(bytes, 24, kernel::store::crc32(bytes.data() + 32, bytes.size() - 32));
  set_word(bytes, 28, kernel::store::crc32(bytes.data(), 28));
  const std::vector<std::uint8_t>& fixed = bytes;

  kernel::qStore opened;
  auto result = open_into(opened, fixed);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error.find("super-line parts of the file are damaged"), std::string::npos) << result.error;
  auto taken = superlines_archive().take_read_parts(opened);
  EXPECT_TRUE(!taken || taken->empty()) << "nothing of the damaged content";
  EXPECT_EQ(project.manager.parts(), held) << "the open document keeps its parts";
}

}  // namespace

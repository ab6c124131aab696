/*
 * Checks that a store written to bytes reads back the same, and that damaged, foreign or
 * mismatched bytes are refused with an error naming the file or clipboard format. Files are byte
 * vectors in memory, and the names passed along with them are what the errors quote. Tests of a
 * project over a repository load the repository into a base layer first, then read the project
 * into layer 0, because its types and outer references resolve in that base. Where a test aims at
 * a check behind the checksums, it edits the bytes and recomputes them. Each test builds its own
 * stores, so none depends on the order they run in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/store/byte_io.h"
#include "platform/kernel/store/clipboard_data.h"
#include "platform/kernel/store/repository_source.h"
#include "platform/kernel/store/store_file.h"
#include "store_test_support.h"

using namespace kernel;
using namespace kernel::store;

namespace {

// A repository of the types, and a project of items of every kind over it.
struct Two_files {
  // Finished files, filled once by the constructor. `project` resolves only over a layer named
  // "things.vsr" that has the types and the item "Shared", which is what load_base puts into a
  // store.
  std::vector<std::uint8_t> repository, project;

  // Uses EXPECT and not ASSERT: gtest's ASSERT macros leave the function with a return statement
  // that a constructor cannot have.
  Two_files() {
    qStore repo;
    repo.layer(0).name = "things.vsr";
    test_support::define_thing_types(repo, 0);
    // The one item outside the project. Both A and B refer to it, so the project has references
    // that cross from layer 0 into the base layer.
    qItem* shared = repo.create_item(*repo.resources().find_type("Thing"), "Shared");
    repo.set_property(*shared, "Count", Property_value(std::int32_t{7}));
    std::string error;
    EXPECT_TRUE(write_store_layer(repo, 0, Store_file_kind::repository, repository, error)) << error;

    // The order matters from here on: load_base reads the `repository` bytes, so the write above
    // must have filled them before the project can be built over them.
    qStore doc;
    load_base(doc);
    doc.layer(0).name = "plan.vsp";
    // The project's file carries this list, and reading it into a store without a layer of that
    // name is refused with the name in the error.
    doc.layer(0).uses = {"things.vsr"};
    qType* thing = doc.resources().find_type("Thing");
    qItem* a = doc.create_item(*thing, "A");
    // B has no name, so tests reach it through A's "Next" and not through GetQItem.
    qItem* b = doc.create_item(*thing);
    // The smallest 32-bit integer. It is spelled as a subtraction because 2147483648 does not fit
    // an int, so negating that literal would not give an int.
    doc.set_property(*a, "Count", Property_value(std::int32_t{-2147483647 - 1}));
    // A negative power of two, which a double holds exactly, so the tests can compare it with ==
    // after a round trip. The date 45357.75 below is exact for the same reason.
    doc.set_property(*a, "Weight", Property_value(-0.125));
    // The explicit length of 7 keeps the zero byte inside the text: three letters, two bytes of
    // one UTF-8 character, the zero and the "x". Without it the string would end at the zero after
    // 5 bytes.
    doc.set_property(*a, "Label", Property_value(std::string("caf\xc3\xa9\0x", 7)));
    doc.set_property(*a, "When", Property_value(q_date{45357.75}));
    // Bytes that text handling would spoil: a zero, the highest byte value, a line feed and a
    // carriage return.
    doc.set_property(*a, "Blob", Property_value(q_binary{{0, 255, 10, 13}}));
    doc.set_property(*a, "Next", Property_value(b->GetId()));
    // Holds B twice with "Shared" between, so a reader that dropped duplicates, sorted the ids or
    // lost the outer reference would give a different collection.
    doc.set_property(*a, "Parts",
                     Property_value(q_elements{{b->GetId(), doc.GetQItem("Shared")->GetId(), b->GetId()}}));
    doc.set_property(*b, "Next", Property_value(doc.GetQItem("Shared")->GetId()));
    EXPECT_TRUE(write_store_layer(doc, 0, Store_file_kind::project, project, error)) << error;
  }

  // Adds the repository as a base layer, which gets origin 1 when it is the first one added to a
  // new store. Returns void because ASSERT_TRUE needs a function without a result.
  void load_base(qStore& store) const {
    Store_layer l;
    // Must be the name the project lists in its `uses`, since the layer is found by it.
    l.name = "things.vsr";
    auto origin = store.add_layer(l);
    const auto kind = Store_file_kind::repository;
    auto r = read_store_file(store, repository, "things.vsr", &kind, origin);
    ASSERT_TRUE(r.ok()) << r.error;
    // Set after the reading has filled the layer. From here on the store has the base as a
    // document sees it, and items the tests create go to layer 0.
    store.layer(origin).read_only = true;
  }
};

// A repository of every kind of value, and the file an earlier writer made of it.
constexpr std::string_view format_source = R"(# every kind of value, a page and references between the items
store repository "golden.vsr"

type gBase 1
  property Note string
end

type gThing 2 : gBase
  property Count i32 = 7
  property Rate number
  property When date
  property Blob binary
  property Next ref gThing
  property Parts collection gThing
  page 1 "Thing notes" 1 10 SE
end

item First : gThing
  Note = "first \"one\"\n"
  Count = 0x10
  Rate = 1.5
  When = date 2024-03-01T08:30
  Blob = hex "00ff7f"
  Next = @Second
  Parts = [@Second @First]
end
item Second : gThing
  Note = "Zażółć"
  Next = null
end
item _ : gBase
  Note = ""
end
)";
// The bytes expected for format_source, two hex digits to a byte. Any change to the source text or
// to what the writer puts out must be matched here, and a change here means that files already
// written differ from new ones.
constexpr std::string_view format_file =
    "4b415653544f521a0100030000000000d202000000000000467b4ce1b3418027494e464f160000000a000000676f6c64"
    "656e2e767372040000000000000055534553040000000000000054595045080100000200000001000000050000006742"
    "6173650000000000000000000000000200000001000000040000004e6f74650300000000000000000300000000000000"
    "000200000006000000675468696e670500000067426173650000000000000000030000000600000005000000436f756e"
    "740100000000000000000107000000040000005261746502000000000000000002000000000000000004000000576865"
    "6e04000000000000000004000000000000000004000000426c6f620500000000000000000500000000040000004e6578"
    "74060000000006000000675468696e67060000000000000000050000005061727473070000000006000000675468696e"
    "6707000000000000000074706167440000000100000006000000675468696e6701000000010000000b0000005468696e"
    "67206e6f746573010000000000000000000000030a0000000000000000000000000000000000544d4150710000000200"
    "000006000000675468696e670300000007000000040000004e6f74650305000000436f756e7401040000005261746502"
    "040000005768656e0404000000426c6f6205040000004e65787406050000005061727473070500000067426173650200"
    "000001000000040000004e6f7465034954454dcb00000003000000010000000000000001000000050000004669727374"
    "030c000000666972737420226f6e65220a011000000002000000000000f83f04555555550b25e640050300000000ff7f"
    "060000000002000000070200000000000000020000000000000001000000020000000000000002000000060000005365"
    "636f6e64030a0000005a61c5bcc3b3c582c4870107000000020000000000000000040000000000000000050000000006"
    "00000000000000000700000000030000000100000001000000000000000300000000";

// Turns the hex text into bytes, two digits at a time, so "4b41" gives 0x4B and 0x41. The bound `i
// + 1` keeps the loop from taking a pair that is cut off at the end of the text.
std::vector<std::uint8_t> format_file_bytes() {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < format_file.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(format_file.substr(i, 2)), nullptr, 16)));
  return bytes;
}

}  // namespace

// The file is the same byte for byte whatever the buffer it is written into held
// before: a new one, one with the bytes of a longer file, one with too little room.
TEST(StoreFile, EveryWayOfWritingMakesTheSameBytes) {
  // The store comes from source text and not from API calls, so this also ties the source compiler
  // to the file format: a change in either makes `plain` differ from the expected bytes.
  qStore store;
  store.layer(0).name = "golden.vsr";
  std::string error;
  ASSERT_TRUE(compile_source(store, 0, format_source, "golden.kvs", error)) << error;
  const std::vector<std::uint8_t> expected = format_file_bytes();

  // The vector overload is compared first. The cases below then use the Byte_buffer overload, and
  // both must agree with the same expected bytes.
  std::vector<std::uint8_t> plain;
  ASSERT_TRUE(write_store_layer(store, 0, Store_file_kind::repository, plain, error)) << error;
  EXPECT_EQ(plain, expected);

  // Each `before` puts the buffer into a state that could leak into the output. The second leaves
  // four times the file's size in 0xAB bytes, so leftover content or a wrong final size shows up
  // in the comparison; the third reserves 40 bytes, less than the file needs, so the buffer must
  // grow while it is written.
  const struct {
    const char* what;
    std::function<void(Byte_buffer&)> before;
  } cases[] = {
      {"a new buffer", [](Byte_buffer&) {}},
      {"a buffer that held a longer file",
       [&](Byte_buffer& b) { std::fill_n(b.append(4 * expected.size()), 4 * expected.size(), std::uint8_t{0xAB}); }},
      {"a buffer of too little room", [](Byte_buffer& b) { b.reserve(40); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Byte_buffer buffer;
    c.before(buffer);
    // The second pass writes into the buffer that already holds the first result, so writing must
    // replace the content and not append to it.
    for (int write = 0; write < 2; ++write) {
      ASSERT_TRUE(write_store_layer(store, 0, Store_file_kind::repository, buffer, error)) << error;
      EXPECT_EQ(std::vector<std::uint8_t>(buffer.bytes().begin(), buffer.bytes().end()), expected);
    }
  }
}

// Reads the project over its repository and looks at each kind of value through its typed getter,
// then writes the loaded store and compares the bytes. The getters show which value went wrong,
// and the byte comparison covers what they do not look at.
TEST(StoreFile, RoundTripKeepsEveryItemPropertyTypeAndId) {
  Two_files files;
  qStore store;
  files.load_base(store);
  const auto kind = Store_file_kind::project;
  auto r = read_store_file(store, files.project, "plan.vsp", &kind, 0);
  ASSERT_TRUE(r.ok()) << r.error;

  const qType* thing = store.resources().find_type("Thing");
  ASSERT_NE(thing, nullptr);
  // The next five checks look at the repository's type as it came through its file: icon
  // expression, type flags, property flags, a method's module and the parent link. Their values
  // were set by define_thing_types, so a change there must be made here too.
  EXPECT_EQ(thing->GetIconExpression(), "self.Count");
  EXPECT_EQ(thing->GetTypeFlags(), 0x80000u);
  EXPECT_EQ(thing->property(thing->get_property_index("Count")).flags, 0x10u);
  EXPECT_EQ(thing->find_method("OnGotoItem")->module, "Nav");
  EXPECT_EQ(thing->GetParent()->GetName(), "Base");

  qItem* a = store.GetQItem("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->get_property_i32("Count"), -2147483647 - 1);
  EXPECT_EQ(a->get_property_num("Weight"), -0.125);
  EXPECT_EQ(a->get_property_str("Label"), std::string("caf\xc3\xa9\0x", 7));
  EXPECT_EQ(a->get_property_date("When").days, 45357.75);
  EXPECT_EQ(a->get_property_bin("Blob").bytes, (std::vector<std::uint8_t>{0, 255, 10, 13}));
  EXPECT_EQ(a->get_property_str("Note"), "none");  // inherited default
  qItem* b = a->get_property_item("Next");
  ASSERT_NE(b, nullptr);
  // Origin 0 is the document's own layer, and B was the second item created in it after A. Ids are
  // part of the file, so they must come back unchanged and not be given out anew.
  EXPECT_EQ(b->GetId(), (Item_id{0, 2}));
  qItem* shared = store.GetQItem("Shared");
  // Origin 1 is the base layer that load_base added. The project's reference has to land on this
  // very item, hence the pointer comparison on the next line.
  EXPECT_EQ(shared->GetId().origin, 1u);
  EXPECT_EQ(b->get_property_item("Next"), shared);
  auto* parts = a->get_collection("Parts");
  // Three entries and not two: B is listed twice, and a collection keeps both the duplicates and
  // their order.
  ASSERT_EQ(parts->GetItemsNo(), 3);
  EXPECT_EQ(parts->GetItemAtPos(0), b);
  EXPECT_EQ(parts->GetItemAtPos(1), shared);
  EXPECT_EQ(parts->GetItemAtPos(2), b);

  // Writing the loaded store again gives the same bytes.
  store.layer(0).name = "plan.vsp";
  std::vector<std::uint8_t> again;
  std::string error;
  ASSERT_TRUE(write_store_layer(store, 0, Store_file_kind::project, again, error)) << error;
  EXPECT_EQ(again, files.project);
  // New items do not reuse numbers of the file.
  EXPECT_EQ(store.create_item(*thing)->GetId().number, 3u);
}

using test_support::with_fixed_checksums;

// Each case spoils one thing in a good project and expects `refused`, the quoted path and the
// reason. The reasons also fix the order of the checks, because a file can break several rules at
// once and only the expected one may be reported.
TEST(StoreFile, DamagedOrForeignFilesAreRefusedNamingTheFile) {
  Two_files files;
  const auto& good = files.project;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* error_part;
  };
  // Flips one bit and leaves the checksums as they were. At offset 17 it changes the header's
  // payload length by 0x4000, or 16384, yet the expected error is the damaged header and not a
  // truncated file, so the header's checksum has to be checked before its length is used.
  auto flip = [&](std::size_t at) {
    auto b = good;
    b[at] ^= 0x40;
    return b;
  };
  // Stores `v` low byte first, as the header has it: the version is at offset 8 and the kind at
  // 10, so kind 3 becomes the bytes 03 00. With `fix` the checksums are made right again;
  // otherwise the file would be refused for its checksum before the field's value is looked at.
  auto set_u16 = [&](std::size_t at, std::uint16_t v, bool fix) {
    auto b = good;
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
    return fix ? with_fixed_checksums(b) : b;
  };
  std::vector<std::uint8_t> text(good.size(), 'x');
  std::string src = "store project \"plan.vsp\"\n";
  // The first section starts right after the header, so this changes its tag. The case below
  // recomputes the checksums, which lets the reader get as far as the unknown tag.
  std::vector<std::uint8_t> bad_section = good;
  bad_section[header_size] = 'Z';  // the INFO tag
  std::vector<std::uint8_t> bad_count = good;
  // The USES count of one, followed by a string length far past the end.
  std::vector<Case> cases = {
      {"empty", {}, "empty"},
      {"text file", std::vector<std::uint8_t>(src.begin(), src.end()), "not a store file"},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + header_size), "truncated"},
      {"truncated body", std::vector<std::uint8_t>(good.begin(), good.end() - 5), "truncated"},
      {"truncated header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), "truncated"},
      {"extra bytes",
       [&] {
         // One byte past the payload, which the length in the header does not count.
         auto b = good;
         b.push_back(0);
         return b;
       }(),
       "extra bytes"},
      {"payload bit flip", flip(good.size() - 3), "checksum"},
      {"header bit flip", flip(17), "header is damaged"},
      {"newer version", set_u16(8, store_format_version + 1, true), "newer version"},
      {"repository under .vsp", set_u16(10, 3, true), "not a project"},
      {"unknown kind", set_u16(10, 9, true), "unknown kind"},
      {"unknown section", with_fixed_checksums(bad_section), "unknown section"},
  };
  // The expected kind is handed to the reader, which is why a file whose header says repository is
  // refused here as "not a project" though its kind is a known one.
  const auto kind = Store_file_kind::project;
  for (auto& c : cases) {
    qStore store;
    // The base is loaded for every case, so a missing repository cannot be the cause of a refusal.
    files.load_base(store);
    auto r = read_store_file(store, c.bytes, "C:\\plans\\plan.vsp", &kind, 0);
    EXPECT_EQ(r.status, Read_status::refused) << c.what;
    EXPECT_NE(r.error.find("\"C:\\plans\\plan.vsp\""), std::string::npos) << c.what << ": " << r.error;
    EXPECT_NE(r.error.find(c.error_part), std::string::npos) << c.what << ": " << r.error;
  }
}

// Version 0 lies below the current one and gets a status of its own, so a caller can offer a
// conversion, while a newer version is refused outright. The checksums are recomputed because the
// version counts only in an undamaged header.
TEST(StoreFile, OlderFormatAsksForConversion) {
  Two_files files;
  auto b = files.project;
  b[8] = 0;
  b[9] = 0;
  b = with_fixed_checksums(b);
  Header_info info;
  const auto kind = Store_file_kind::project;
  EXPECT_EQ(check_header(b, "old.vsp", &kind, info).status, Read_status::needs_conversion);
}

// Three ways in which an undamaged project fails to fit its surroundings: no repository, a
// repository without its types, and a repository without the item it refers to. Each has its own
// message.
TEST(StoreFile, MissingRepositoryOrTypeOrDanglingReferenceIsRefused) {
  Two_files files;
  const auto kind = Store_file_kind::project;
  {
    qStore store;  // things.vsr not loaded
    auto r = read_store_file(store, files.project, "plan.vsp", &kind, 0);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("\"things.vsr\""), std::string::npos) << r.error;
  }
  // Reads the project over a "things.vsr" written from `repo`.
  auto read_over = [&](qStore& repo, std::string& failure) {
    // The name has to match the project's `uses` list; otherwise each case would stop at the
    // missing repository and never reach the type or item it is about.
    repo.layer(0).name = "things.vsr";
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(write_store_layer(repo, 0, Store_file_kind::repository, bytes, error)) << error;
    qStore store;
    Store_layer l;
    l.name = "things.vsr";
    auto origin = store.add_layer(l);
    const auto rk = Store_file_kind::repository;
    ASSERT_TRUE(read_store_file(store, bytes, "things.vsr", &rk, origin).ok());
    auto r = read_store_file(store, files.project, "plan.vsp", &kind, 0);
    EXPECT_FALSE(r.ok());
    // The error goes out through a parameter because the lambda must return void for the ASSERT
    // macros in it.
    failure = r.error;
  };
  {
    // A repository of the same name without the types.
    qStore empty_repo;
    std::string error;
    read_over(empty_repo, error);
    EXPECT_NE(error.find("unknown type \"Thing\""), std::string::npos) << error;
  }
  {
    // The repository lost the item the project refers to.
    qStore repo;
    // The types are there but no "Shared", to which both B's "Next" and A's "Parts" refer.
    test_support::define_thing_types(repo, 0);
    std::string error;
    read_over(repo, error);
    EXPECT_NE(error.find("missing item"), std::string::npos) << error;
  }
}

// Copies two items that refer to each other and to a repository item, then pastes them into the
// same document. References among the copied items must move to the copies, and references out of
// the set must stay on the original target.
TEST(Clipboard, CopiedItemsPasteAsNewItemsWithInnerReferencesKept) {
  Two_files files;
  qStore store;
  files.load_base(store);
  const auto kind = Store_file_kind::project;
  ASSERT_TRUE(read_store_file(store, files.project, "plan.vsp", &kind, 0).ok());
  qItem* a = store.GetQItem("A");
  qItem* b = a->get_property_item("Next");
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(copy_items_to_bytes(store, {a, b}, bytes, error)) << error;

  std::vector<qItem*> made;
  auto r = paste_items_from_bytes(store, bytes, clipboard_format_store_data, made);
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(made.size(), 2u);
  // The originals are still in the store, so the copies need ids of their own. `made` lists them
  // in the order they were given to the copy: A first, then B.
  EXPECT_NE(made[0]->GetId(), a->GetId());
  EXPECT_EQ(made[0]->GetName(), "");                                        // "A" is taken in this document
  EXPECT_EQ(made[0]->get_property_item("Next"), made[1]);                   // inner reference follows the copy
  EXPECT_EQ(made[1]->get_property_item("Next"), store.GetQItem("Shared"));  // outer reference kept
  EXPECT_EQ(made[0]->get_property_bin("Blob").bytes, a->get_property_bin("Blob").bytes);

  // The same checks as files: a damaged copy pastes nothing.
  const std::size_t before = store.item_count(0);
  // Changes a single bit in the middle of the data without touching the checksums. The error names
  // the clipboard format where a file's error would name its path, and the unchanged item count
  // shows that nothing was left half pasted.
  bytes[bytes.size() / 2] ^= 1;
  r = paste_items_from_bytes(store, bytes, clipboard_format_store_data, made);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("Velor Store Data"), std::string::npos) << r.error;
  EXPECT_EQ(store.item_count(0), before);
}

// Copies only A and expects B to come along, because A's collection holds it. "Shared" is in the
// same collection but belongs to the repository, so it stays a reference, and a store without that
// repository has to refuse the paste.
TEST(Clipboard, RootItemCarriesItsCollectionsAndRefusesForeignReferences) {
  Two_files files;
  qStore store;
  files.load_base(store);
  const auto kind = Store_file_kind::project;
  ASSERT_TRUE(read_store_file(store, files.project, "plan.vsp", &kind, 0).ok());
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(copy_root_item_to_bytes(store, *store.GetQItem("A"), bytes, error)) << error;
  // Data of one format is not read as the other.
  std::vector<qItem*> made;
  EXPECT_FALSE(paste_items_from_bytes(store, bytes, clipboard_format_store_data, made).ok());

  // A store without the repository cannot resolve "Shared": nothing is pasted.
  qStore other;
  // Gives the store the right types in its own layer, so the refusal can only be about the missing
  // repository and not about an unknown type.
  test_support::define_thing_types(other, 0);
  auto r = paste_items_from_bytes(other, bytes, clipboard_format_store_root_item, made);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("things.vsr"), std::string::npos) << r.error;
  EXPECT_EQ(other.item_count(0), 0u);

  r = paste_items_from_bytes(store, bytes, clipboard_format_store_root_item, made);
  ASSERT_TRUE(r.ok()) << r.error;
  // B is in "Parts" twice but is pasted once, and both entries refer to the one copy.
  ASSERT_EQ(made.size(), 2u);  // A and the B its collection holds
  EXPECT_EQ(made[0]->get_collection("Parts")->GetItemAtPos(0), made[1]);
}

// The checksum over words gives what a byte at a time gives, at every length
// around its 16-byte steps and at every start.
TEST(StoreFile, ChecksumMatchesTheBytewiseDefinition) {
  // The plain form of CRC-32: start with all bits set, take in a byte, shift out eight bits from
  // the low end while applying the reflected polynomial, and invert at the end.
  auto reference = [](const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
      c ^= p[i];
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
  };
  const std::string check = "123456789";
  // 0xCBF43926 is the well-known check value of CRC-32 for these nine digits. It ties crc32 to the
  // standard itself, since comparing with `reference` alone would miss an error shared by both.
  EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xCBF43926u);
  std::vector<std::uint8_t> bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
  // Lengths 0 to 40 go one by one, which covers no, one and two whole 16-byte steps with every
  // remainder; after that steps of 37 give 77, 114 and so on up to the end. The starts 1, 3 and 15
  // move the data off word boundaries.
  for (std::size_t start : {0u, 1u, 3u, 15u})
    for (std::size_t n = 0; n + start <= bytes.size(); n += (n < 40 ? 1 : 37))
      ASSERT_EQ(crc32(bytes.data() + start, n), reference(bytes.data() + start, n)) << start << " " << n;
}

// A project written over one version of its repository and read over another
// whose type lists its properties in another order and has one more: each value
// goes to its property, the new one keeps its default.
TEST(StoreFile, PropertiesAreMatchedByNameWhenTheTypeChanged) {
  Two_files files;
  qStore repo;
  repo.layer(0).name = "things.vsr";
  auto& r = repo.resources();
  qType* base = r.add_type(1, "Base", "", 0);
  // "Note" stays on the base type with the same default, so an inherited property is looked up
  // across the changed type as well.
  base->add_property({"Note", Property_kind::string, Property_value("none"), "", 0});
  qType* thing = r.add_type(2, "Thing", "Base", 0);
  thing->add_property({"Parts", Property_kind::collection, {}, "Base", 0});
  // Put near the front and not at the end, so the properties after it are shifted too. A reader
  // that went by position would put values under the wrong names or kinds.
  thing->add_property({"Added", Property_kind::number, Property_value(2.5), "", 0});
  thing->add_property({"Next", Property_kind::item_ref, {}, "Thing", 0});
  thing->add_property({"Blob", Property_kind::binary, {}, "", 0});
  thing->add_property({"When", Property_kind::date, {}, "", 0});
  thing->add_property({"Label", Property_kind::string, {}, "", 0});
  thing->add_property({"Weight", Property_kind::number, {}, "", 0});
  thing->add_property({"Count", Property_kind::i32, {}, "", 0});
  // Created first in its repository, as in Two_files, so it gets the same id and the project's
  // references to it still resolve.
  repo.set_property(*repo.create_item(*thing, "Shared"), "Count", Property_value(std::int32_t{7}));
  std::vector<std::uint8_t> changed;
  std::string error;
  ASSERT_TRUE(write_store_layer(repo, 0, Store_file_kind::repository, changed, error)) << error;

  qStore store;
  Store_layer l;
  l.name = "things.vsr";
  const auto origin = store.add_layer(l);
  const auto repository = Store_file_kind::repository;
  ASSERT_TRUE(read_store_file(store, changed, "things.vsr", &repository, origin).ok());
  store.layer(origin).read_only = true;
  const auto kind = Store_file_kind::project;
  auto read = read_store_file(store, files.project, "plan.vsp", &kind, 0);
  ASSERT_TRUE(read.ok()) << read.error;
  qItem* a = store.GetQItem("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->get_property_i32("Count"), -2147483647 - 1);
  EXPECT_EQ(a->get_property_num("Weight"), -0.125);
  EXPECT_EQ(a->get_property_date("When").days, 45357.75);
  // The project was written before this property existed and holds nothing for it, so the type's
  // default of 2.5 shows through.
  EXPECT_EQ(a->get_property_num("Added"), 2.5);
  EXPECT_EQ(a->get_property_str("Note"), "none");
  qItem* b = a->get_property_item("Next");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->get_property_item("Next"), store.GetQItem("Shared"));
  ASSERT_EQ(a->get_collection("Parts")->GetItemsNo(), 3);
  EXPECT_EQ(a->get_collection("Parts")->GetItemAtPos(1), store.GetQItem("Shared"));
}

// Two items of one name or number are refused, whichever comes first in the file.
TEST(StoreFile, NamesAndNumbersUsedTwiceAreRefused) {
  // Changes the second item's record inside a finished file, so that its number or name clashes
  // with the first item's. The lengths and checksums must then be made right by hand, or the file
  // would be refused as damaged before the clash is noticed.
  struct Case {
    const char* what;
    std::uint32_t second_number;
    const char* second_name;
    const char* error_part;
  };
  const Case cases[] = {
      {"same name", 9, "First", "\"First\" is used twice"},
      {"same name in other case", 9, "FIRST", "is used twice"},
      {"same number", 1, "Second", "item number 1 is used twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qStore doc;
    test_support::define_thing_types(doc, 0);
    const qType& thing = *doc.resources().find_type("Thing");
    // Explicit numbers 1 and 5. "First" keeps its record, and "Later" is only a marker to find the
    // second one by.
    doc.create_item(thing, "First", 0, Item_id{0, 1});
    doc.create_item(thing, "Later", 0, Item_id{0, 5});
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(write_store_layer(doc, 0, Store_file_kind::project, bytes, error));
    // The second item's record: number, type map, instance, name (u32 length + bytes).
    const std::string later = "Later";
    // Takes the first match, so the text "Later" must not occur anywhere earlier in the file.
    auto at = std::search(bytes.begin(), bytes.end(), later.begin(), later.end());
    ASSERT_NE(at, bytes.end());
    // Four 32-bit fields, 16 bytes in all, stand before the name's text: number, type map,
    // instance and name length. The copy stops ahead of them, and the new record start is written
    // in their place.
    std::vector<std::uint8_t> edited(bytes.begin(), at - 16);
    Byte_writer w;
    w.u32(c.second_number);
    w.u32(0);
    w.u32(2);
    w.str(c.second_name);
    edited.insert(edited.end(), w.bytes().begin(), w.bytes().end());
    edited.insert(edited.end(), at + static_cast<std::ptrdiff_t>(later.size()), bytes.end());
    // Section and payload lengths follow the name's new length.
    const auto grown = static_cast<std::int64_t>(std::string(c.second_name).size()) - 5;
    // Adds `d` to a 32-bit number stored low byte first. Only "Second" changes a length: it has 6
    // letters against the 5 of "Later", so `grown` is 1, and for "First" and "FIRST" it is 0.
    auto add_u32 = [&](std::size_t pos, std::int64_t d) {
      std::uint32_t v = 0;
      for (int k = 0; k < 4; ++k) v |= std::uint32_t{edited[pos + k]} << (8 * k);
      v = static_cast<std::uint32_t>(v + d);
      for (int k = 0; k < 4; ++k) edited[pos + k] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    const std::string item_tag = "ITEM";
    auto tag = std::search(edited.begin(), edited.end(), item_tag.begin(), item_tag.end());
    ASSERT_NE(tag, edited.end());
    // A section's length is the four bytes right after its tag, hence the 4.
    add_u32(static_cast<std::size_t>(tag - edited.begin()) + 4, grown);
    std::uint64_t payload = edited.size() - header_size;
    // The payload length takes 8 bytes at offset 16 of the header, low byte first. It has to be
    // set before the checksums are recomputed, because the header's checksum covers it.
    for (int k = 0; k < 8; ++k) edited[16 + k] = static_cast<std::uint8_t>(payload >> (8 * k));
    edited = with_fixed_checksums(edited);
    qStore store;
    const auto kind = Store_file_kind::project;
    auto r = read_store_file(store, edited, "twice.vsp", &kind, 0);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(c.error_part), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("\"twice.vsp\""), std::string::npos) << r.error;
  }
}

// Strings around the length kept in place, empty and filled binaries and
// collections: written and read back the same, and written again to the same bytes.
TEST(StoreFile, ValuesAroundTheirStorageBoundariesComeBackExactly) {
  struct Case {
    std::size_t label;
    std::size_t blob;
    std::size_t parts;
  };
  // Each row is one item: label length, blob length and number of parts. Lengths 13 to 16 step
  // across the boundary one at a time, the zeros give empty values, and a blob of 70000 bytes is
  // longer than a 16-bit length could say.
  const std::vector<Case> cases = {{0, 0, 0}, {13, 1, 1}, {14, 0, 2}, {15, 3, 0}, {16, 0, 0}, {4096, 70000, 300}};
  qStore doc;
  test_support::define_thing_types(doc, 0);
  doc.layer(0).name = "edges.vsp";
  const qType& thing = *doc.resources().find_type("Thing");
  std::vector<qItem*> made;
  // All items are made before any value is set, because collections refer to items later in the
  // list: T2 holds T2 and T3.
  for (std::size_t c = 0; c < cases.size(); ++c) made.push_back(doc.create_item(thing, "T" + std::to_string(c)));
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::string label(cases[c].label, 'a');
    // The letters start at a different place for each item, so a value that ended up on the wrong
    // item is noticed. T1's 13 letters run from "b" to "n".
    for (std::size_t i = 0; i < label.size(); ++i) label[i] = static_cast<char>('a' + (i + c) % 26);
    ASSERT_TRUE(doc.set_property(*made[c], "Label", Property_value(label)));
    q_binary blob;
    for (std::size_t i = 0; i < cases[c].blob; ++i) blob.bytes.push_back(static_cast<std::uint8_t>(i * 7 + c));
    ASSERT_TRUE(doc.set_property(*made[c], "Blob", Property_value(blob)));
    q_elements parts;
    // Goes round the six items starting at the item itself. T1 therefore holds only itself, and
    // the 300 entries of T5 are each item 50 times, so self-references and duplicates are covered
    // too.
    for (std::size_t i = 0; i < cases[c].parts; ++i) parts.ids.push_back(made[(i + c) % made.size()]->GetId());
    ASSERT_TRUE(doc.set_property(*made[c], "Parts", Property_value(parts)));
  }
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(write_store_layer(doc, 0, Store_file_kind::project, bytes, error)) << error;

  qStore back;
  const auto kind = Store_file_kind::project;
  auto r = read_store_file(back, bytes, "edges.vsp", &kind, 0);
  ASSERT_TRUE(r.ok()) << r.error;
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    const qItem* item = back.GetQItem("T" + std::to_string(c));
    ASSERT_NE(item, nullptr);
    // Compares the raw values of each property by position. That works because `back` got its type
    // from the file written from `thing`, with the properties in the same order.
    for (std::size_t p = 0; p < thing.property_count(); ++p)
      EXPECT_EQ(item->raw_property(p), made[c]->raw_property(p)) << thing.property(p).name;
  }
  // The same layer name as `doc` had when it was written, so the two files can be equal byte for
  // byte.
  back.layer(0).name = "edges.vsp";
  std::vector<std::uint8_t> again;
  ASSERT_TRUE(write_store_layer(back, 0, Store_file_kind::project, again, error)) << error;
  EXPECT_EQ(again, bytes);
}

namespace {

// A repository's section of type "Folder" (`tag`) damaged two ways: the type's
// name changed to one the file does not define, or the count after the name
// past the section's end. Both refuse the file, naming it and what is wrong.
void expect_damaged_type_section_refused(const std::vector<std::uint8_t>& good, const std::string& tag,
                                         const char* file, const char* type_error, const char* count_error) {
  // Finds the first place where the tag's bytes occur, so nothing earlier in the file, such as a
  // name, may contain them. "Folder" must also be the first type in the section, which the check
  // below confirms before anything is changed.
  const auto at = std::search(good.begin(), good.end(), tag.begin(), tag.end());
  ASSERT_NE(at, good.end());
  // tag, length, u32 type count, then the type's name: u32 length and bytes
  const std::size_t name = static_cast<std::size_t>(at - good.begin()) + 16;
  ASSERT_EQ(std::string(good.begin() + static_cast<std::ptrdiff_t>(name),
                        good.begin() + static_cast<std::ptrdiff_t>(name) + 6),
            "Folder");
  // Both changes keep the file's size, as "Fodder" is as long as "Folder". No length has to
  // follow, and recomputing the checksums is enough to bring the reader to the damaged place.
  auto foreign = good;
  foreign[name + 2] = 'd';  // "Fodder"
  auto overlong = good;
  // The low byte of the number that follows the six letters, which makes it at least 64, more than
  // these small sections can hold.
  overlong[name + 6] = 0x40;  // the count
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* error_part;
  };
  const Case cases[] = {
      {"foreign type", with_fixed_checksums(foreign), type_error},
      {"count", with_fixed_checksums(overlong), count_error},
  };
  const auto kind = Store_file_kind::repository;
  for (const Case& c : cases) {
    qStore store;
    auto r = read_store_file(store, c.bytes, file, &kind, 0);
    // The store is new and has no base layer, so these files must define every type they use; the
    // foreign name is then unknown to it.
    EXPECT_EQ(r.status, Read_status::refused) << c.what;
    EXPECT_NE(r.error.find(file), std::string::npos) << c.what << ": " << r.error;
    EXPECT_NE(r.error.find(c.error_part), std::string::npos) << c.what << ": " << r.error;
  }
}

}  // namespace

// Writes a type with one extra page entry, has both kinds of damage refused, and then reads the
// undamaged bytes, which shows that the refusals come from the damage and not from the section
// itself.
TEST(StoreFile, DamagedExtraPageEntriesAreRefused) {
  qStore repo;
  repo.layer(0).name = "extras.vsr";
  qType* folder = repo.resources().add_type(40, "Folder", "", 0);
  SInterfaceExtraServerInfo entry;
  entry.expression1 = "self.Calendar";
  entry.caption = "\"C\"";
  entry.order = 7;
  ASSERT_TRUE(folder->add_page_extra(entry));
  std::vector<std::uint8_t> good;
  std::string error;
  ASSERT_TRUE(write_store_layer(repo, 0, Store_file_kind::repository, good, error)) << error;
  expect_damaged_type_section_refused(good, "tpgx", "extras.vsr", "extra pages of type \"Fodder\"",
                                      "damaged extra page section");
  qStore store;
  const auto kind = Store_file_kind::repository;
  ASSERT_TRUE(read_store_file(store, good, "extras.vsr", &kind, 0).ok());
  ASSERT_NE(store.resources().find_type("Folder"), nullptr);
  ASSERT_EQ(store.resources().find_type("Folder")->GetPageExtraItemCount(), 1);
  EXPECT_EQ(store.resources().find_type("Folder")->GetPageExtraItemInfo(0)->order, 7);
}

// A type's overlay icon expression goes into the file, its descendants
// taking it unless they have their own; a file of types without one holds
// no overlay section at all, as older files are; a damaged section is refused.
TEST(StoreFile, TypeOverlayIconsAreKeptInheritedAndDamagedOnesRefused) {
  qStore plain;
  plain.layer(0).name = "plain.vsr";
  plain.resources().add_type(40, "Folder", "", 0);
  std::vector<std::uint8_t> without;
  std::string error;
  ASSERT_TRUE(write_store_layer(plain, 0, Store_file_kind::repository, without, error)) << error;
  const std::string tag = "tovl";
  // A search that ends at end() means the tag is nowhere in the file: types without an overlay
  // must not cause even an empty section.
  EXPECT_EQ(std::search(without.begin(), without.end(), tag.begin(), tag.end()), without.end());

  qStore repo;
  repo.layer(0).name = "overlays.vsr";
  qType* folder = repo.resources().add_type(40, "Folder", "", 0);
  folder->SetOverlayIconExpression("self.Flag * 2");
  // SubFolder sets nothing and must show Folder's expression after reading, while Leaf, also below
  // Folder, keeps its own "7".
  repo.resources().add_type(41, "SubFolder", "Folder", 0);
  repo.resources().add_type(42, "Leaf", "Folder", 0)->SetOverlayIconExpression("7");
  std::vector<std::uint8_t> good;
  ASSERT_TRUE(write_store_layer(repo, 0, Store_file_kind::repository, good, error)) << error;
  qStore store;
  const auto kind = Store_file_kind::repository;
  ASSERT_TRUE(read_store_file(store, good, "overlays.vsr", &kind, 0).ok());
  const struct {
    const char* type;
    const char* overlay;
  } expected[] = {{"Folder", "self.Flag * 2"}, {"SubFolder", "self.Flag * 2"}, {"Leaf", "7"}};
  for (const auto& e : expected) {
    const qType* t = store.resources().find_type(e.type);
    ASSERT_NE(t, nullptr) << e.type;
    EXPECT_EQ(t->GetOverlayIconExpression(), e.overlay) << e.type;
  }
  // Without the section, the expression reads as empty and the file is still accepted.
  qStore old;
  ASSERT_TRUE(read_store_file(old, without, "plain.vsr", &kind, 0).ok());
  EXPECT_EQ(old.resources().find_type("Folder")->GetOverlayIconExpression(), "");
  expect_damaged_type_section_refused(good, tag, "overlays.vsr", "overlay icon of type \"Fodder\"",
                                      "damaged overlay icon section");
}

// A type's database indexes go into the file as declared (a field the type no
// longer has included: the check before a database is made finds it); a file
// of types without indexes holds no index section, as older files are; a
// damaged section is refused.
TEST(StoreFile, TypeIndexesAreKeptAsDeclaredAndDamagedOnesRefused) {
  qStore plain;
  plain.layer(0).name = "plain.vsr";
  plain.resources().add_type(40, "Folder", "", 0);
  std::vector<std::uint8_t> without;
  std::string error;
  ASSERT_TRUE(write_store_layer(plain, 0, Store_file_kind::repository, without, error)) << error;
  const std::string tag = "tidx";
  EXPECT_EQ(std::search(without.begin(), without.end(), tag.begin(), tag.end()), without.end());

  qStore repo;
  repo.layer(0).name = "indexes.vsr";
  qType* folder = repo.resources().add_type(40, "Folder", "", 0);
  folder->add_property({"Code", Property_kind::string, {}, "", 0});
  ASSERT_TRUE(folder->add_index({"ByCode", {"Code"}}));
  // "Owner" is not a property of Folder. add_index takes it all the same, the file keeps it, and
  // after reading validate_properties_in_indexes reports just that name.
  ASSERT_TRUE(folder->add_index({"ByOwner", {"Owner", "Code"}}));
  repo.resources().add_type(41, "Leaf", "Folder", 0);
  std::vector<std::uint8_t> good;
  ASSERT_TRUE(write_store_layer(repo, 0, Store_file_kind::repository, good, error)) << error;
  qStore store;
  const auto kind = Store_file_kind::repository;
  ASSERT_TRUE(read_store_file(store, good, "indexes.vsr", &kind, 0).ok());
  const qType* read = store.resources().find_type("Folder");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->indexes(), folder->indexes());
  EXPECT_EQ(read->validate_properties_in_indexes(), std::vector<std::string>{"Owner"});
  // Unlike overlay icons, indexes are not passed on: Leaf is below Folder and still has none.
  EXPECT_TRUE(store.resources().find_type("Leaf")->indexes().empty());
  qStore old;
  ASSERT_TRUE(read_store_file(old, without, "plain.vsr", &kind, 0).ok());
  EXPECT_TRUE(old.resources().find_type("Folder")->indexes().empty());
  expect_damaged_type_section_refused(good, tag, "indexes.vsr", "indexes of type \"Fodder\"", "damaged index section");
}

// Covers the section of a type's own pages in the same way as the extra entries: a foreign type
// name and an excessive count are refused, and the undamaged file is read.
TEST(StoreFile, DamagedTypePagesAreRefused) {
  qStore repo;
  repo.layer(0).name = "pages.vsr";
  qType* folder = repo.resources().add_type(40, "Folder", "", 0);
  SUserPageInfo page;
  page.page_id = 3;
  page.name = "Notes";
  page.explorer = true;
  ASSERT_TRUE(folder->add_page(page));
  std::vector<std::uint8_t> good;
  std::string error;
  ASSERT_TRUE(write_store_layer(repo, 0, Store_file_kind::repository, good, error)) << error;
  expect_damaged_type_section_refused(good, "tpag", "pages.vsr", "pages of type \"Fodder\"", "damaged page section");
  qStore store;
  const auto kind = Store_file_kind::repository;
  ASSERT_TRUE(read_store_file(store, good, "pages.vsr", &kind, 0).ok());
  ASSERT_NE(store.resources().find_type("Folder"), nullptr);
  // The argument 3 is the page's id, not its position; the type has a single page.
  EXPECT_EQ(store.resources().find_type("Folder")->GetPageInfo(3)->name, "Notes");
}

// The file keeps strings as UTF-8. Text that is not (a stray 0xFF, an overlong
// "/", an encoded surrogate, a Latin-1 byte) is refused when it is set, and text
// read that way from an older file is written repaired, never as it came.
TEST(StoreFile, TextThatIsNotUtf8NeverReachesTheFile) {
  // U+FFFD, the replacement character, encoded as UTF-8.
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* what;
    std::string text;
    std::string written;
  };
  // Each invalid byte is replaced on its own: the two bytes of the overlong slash become two
  // marks, and the three of the surrogate become three. The literal before "b" is split because
  // "b" is a hex digit and would otherwise be read as part of the escape.
  const Case cases[] = {
      {"0xFF", "name\xFF", "name" + r},
      {"overlong slash", "a\xC0\xAF" "b", "a" + r + r + "b"},
      {"encoded surrogate", "\xED\xA0\x80", r + r + r},
      {"Latin-1 byte", "caf\xE9", "caf" + r},
  };
  for (const Case& c : cases) {
    Two_files files;
    qStore doc;
    files.load_base(doc);
    doc.layer(0).name = "plan.vsp";
    doc.layer(0).uses = {"things.vsr"};
    qItem* a = doc.create_item(*doc.resources().find_type("Thing"), "A");
    ASSERT_TRUE(doc.set_property(*a, "Label", Property_value(std::string("kept"))));
    // A refused value leaves the property as it was, so the label still reads "kept".
    EXPECT_FALSE(doc.set_property(*a, "Label", Property_value(c.text))) << c.what;
    EXPECT_EQ(a->get_property_str("Label"), "kept") << c.what;

    const std::size_t label = static_cast<std::size_t>(a->GetType().get_property_index("Label"));
    // Takes text that set_property has just refused, the way a value from an older file gets into
    // a store. The repair is therefore left to the writer, and the file read back below must hold
    // `written`.
    ASSERT_TRUE(doc.set_loaded_value(*a, label, Property_value(c.text))) << c.what;
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(write_store_layer(doc, 0, Store_file_kind::project, bytes, error)) << error;
    qStore back;
    files.load_base(back);
    const auto kind = Store_file_kind::project;
    ASSERT_TRUE(read_store_file(back, bytes, "plan.vsp", &kind, 0).ok()) << c.what;
    EXPECT_EQ(back.GetQItem("A")->get_property_str("Label"), c.written) << c.what;
  }
}

// Clipboard data of another program whose text is not UTF-8 pastes as UTF-8:
// each invalid byte becomes U+FFFD, the rest of the text and the item stay.
TEST(Clipboard, PastedTextThatIsNotUtf8IsRepaired) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* what;
    std::string bytes;  // four bytes in place of "MARK"
    std::string pasted;
  };
  // Each replacement is exactly four bytes, as long as "MARK", because the length stored before
  // the text is not changed. The first one is joined from two strings since "c" would be read as
  // part of the hex escape. The last case is valid UTF-8 and must come through untouched.
  const Case cases[] = {
      {"0xFF", std::string("ab\xFF") + "c", "ab" + r + "c"},
      {"overlong slash", "a\xC0\xAFz", "a" + r + r + "z"},
      {"encoded surrogate", "\xED\xA0\x80!", r + r + r + "!"},
      {"valid text stays", "\xC5\x81\xC3\xB3", "\xC5\x81\xC3\xB3"},
  };
  for (const Case& c : cases) {
    Two_files files;
    qStore store;
    files.load_base(store);
    const auto kind = Store_file_kind::project;
    ASSERT_TRUE(read_store_file(store, files.project, "plan.vsp", &kind, 0).ok());
    qItem* a = store.GetQItem("A");
    // Gives the label a text that can be found again in the copied bytes. The search takes the
    // first match, so "MARK" may not occur earlier in them.
    ASSERT_TRUE(store.set_property(*a, "Label", Property_value(std::string("MARK"))));
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(copy_items_to_bytes(store, {a, a->get_property_item("Next")}, bytes, error)) << error;
    const std::string mark = "MARK";
    auto at = std::search(bytes.begin(), bytes.end(), mark.begin(), mark.end());
    ASSERT_NE(at, bytes.end());
    std::copy(c.bytes.begin(), c.bytes.end(), at);
    // the checksums of another program's well-made data
    const auto put_u32 = [&bytes](std::size_t offset, std::uint32_t v) {
      for (int k = 0; k < 4; ++k) bytes[offset + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    // The order matters: the payload's checksum is at offset 24, within the 28 bytes that the
    // header's own checksum covers, so it has to be in place before the second one is computed.
    put_u32(24, crc32(bytes.data() + header_size, bytes.size() - header_size));
    put_u32(28, crc32(bytes.data(), 28));

    std::vector<qItem*> made;
    auto pasted = paste_items_from_bytes(store, bytes, clipboard_format_store_data, made);
    ASSERT_TRUE(pasted.ok()) << c.what << ": " << pasted.error;
    ASSERT_EQ(made.size(), 2u) << c.what;
    EXPECT_EQ(made[0]->get_property_str("Label"), c.pasted) << c.what;
  }
}

// An item with the largest instance number (a damaged file may carry one)
// leaves its type's count at that number instead of turning it back to 0,
// so a project read and written again is the file it was.
TEST(StoreFile, TheLargestInstanceNumberReadsAndWritesBackTheSame) {
  const Two_files files;
  std::vector<std::uint8_t> made;
  std::string error;
  {
    qStore doc;
    files.load_base(doc);
    doc.layer(0).name = "plan.vsp";
    doc.layer(0).uses = {"things.vsr"};
    qType* thing = doc.resources().find_type("Thing");
    // The last argument is the instance number, set here to the largest 32-bit value. Adding one
    // to it would wrap to 0, which the next check rules out.
    ASSERT_NE(doc.create_item(*thing, "Last", 0, {}, UINT32_MAX), nullptr);
    EXPECT_EQ(thing->GetInstanceId(), UINT32_MAX);
    ASSERT_TRUE(write_store_layer(doc, 0, Store_file_kind::project, made, error)) << error;
  }
  // read and written twice: the second writing is the first
  std::vector<std::uint8_t> written[2];
  // Points at the bytes to read in the next round: first `made`, then the output of the round
  // before, so the second round reads what the first one wrote.
  const std::vector<std::uint8_t>* from = &made;
  for (auto& out : written) {
    // A new store in each round, so the type's count of UINT32_MAX can only come from the file
    // that was read.
    qStore store;
    files.load_base(store);
    const auto kind = Store_file_kind::project;
    const auto read = read_store_file(store, *from, "plan.vsp", &kind, 0);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(store.resources().find_type("Thing")->GetInstanceId(), UINT32_MAX);
    ASSERT_TRUE(write_store_layer(store, 0, Store_file_kind::project, out, error)) << error;
    from = &out;
  }
  EXPECT_EQ(written[1], written[0]);
}

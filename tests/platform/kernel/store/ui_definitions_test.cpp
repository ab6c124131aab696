// Dialog and page definitions: the text form, the store file's section, and
// files saved before they existed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/kernel/object_model/ui_storage.h"
#include "platform/kernel/store/repository_source.h"
#include "store_test_support.h"

using namespace kernel;
using namespace kernel::store;

namespace {

// Shared input of the tests below, which rely on its exact text: the four-space indent of the two
// name lines, the lack of any control 94 or 65, and the single font and options lines, whose
// records are looked up in the written bytes. Kinds are given both as words and as bare numbers.
const char* source_value = R"src(store repository "dialogs.vsr"
type sysEntity 1
  property Name string
end
dialog ActivityPage 5001 size 420 300
  min 300 200
  fixed 40
  type 200
  icon 7
  arrange 1
  code "_ppPageInitCode = \"self.Name = self.Name\""
  code "_ppPageSetActive = \"\""
  control 10 static 8 8 80 14
    caption "Name:"
    flags 0x10
  end
  control 11 edit 96 8 200 20
    name "NameEdit"
    value "self.Name"
    target "self.Name = UserInput"
    state "IIf(self.Locked, 1, 0)"
    present "_ppAutoHide = 1"
    edge left 96 0 0
    edge right -8 100 0
  end
  control 12 vsplitter 210 0 4 300
    flags 0x60
    master 11
  end
  control 13 -1 0 0 0 0
  end
  control 14 333 0 0 10 10
    data_type 0x4080005E
    user -3
    grid_type 9
    property _ppSheetCaption "tab\there \"quoted\" back\\slash"
    options 0x23 0x12
  end
  control 15 fontstatic 8 40 200 30
    value "self.Name"
    font 3 0x0000FF 10 "Tahoma"
  end
end dialog
extra 5001
  control 20 button 8 270 70 21
    name "MoreButton"
    caption "More"
  end
end extra
)src";

// Compiles the text into layer 0 and hands back the definition inside the store's own storage, so
// the reference is good only while that store lives. The lower-case lookup of ActivityPage also
// checks that names are matched without regard to case.
const CDialogDef& compiled(qStore& store, const char* text = source_value) {
  std::string error;
  EXPECT_TRUE(compile_source(store, 0, text, "dialogs.kvs", error)) << error;
  const CDialogDef* d = store.ui_storage().GetDialogDef("activitypage");
  EXPECT_NE(d, nullptr);
  // A failed compile still has to return a reference, so the stand-by object is static and
  // outlives the call. The caller's checks then fail one by one instead of following a null
  // pointer.
  static CDialogDef none;
  return d ? *d : none;
}

// A file that cannot be opened gives an empty vector and no error, so callers that need the file
// check for emptiness themselves.
std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(UiDefinitions, TheTextFormCompilesEveryFieldAndWritesBackTheSameDefinition) {
  qStore store;
  const CDialogDef& d = compiled(store);
  EXPECT_EQ(d.id, 5001);
  EXPECT_EQ(d.width, 420);
  EXPECT_EQ(d.min_height, 200);
  EXPECT_EQ(d.fixed_height, 40);
  EXPECT_EQ(d.entity_type_id, 200);
  EXPECT_EQ(d.icon_id, 7);
  EXPECT_EQ(d.arrange_mode, 1);
  // The two code lines are joined by one newline with none at the end, and the escaped quotes are
  // plain quotes again.
  EXPECT_EQ(d.presentation_code, "_ppPageInitCode = \"self.Name = self.Name\"\n_ppPageSetActive = \"\"");
  ASSERT_EQ(d.controls.size(), 6u);
  // Kind words become numbers, static 0, edit 1 and vsplitter 20, while the bare numbers -1 and
  // 333 come through unchanged.
  EXPECT_EQ(d.controls[0].kind, 0);
  EXPECT_EQ(d.controls[0].flags, 0x10u);
  const CControlDef& edit = d.controls[1];
  EXPECT_EQ(edit.kind, 1);
  EXPECT_EQ(edit.target_expression, "self.Name = UserInput");
  EXPECT_EQ(edit.name, "NameEdit");
  // Control 10 has a caption but no name line, and the caption is not taken over as its name.
  EXPECT_EQ(d.controls[0].name, "");
  // An edge line gives the offset first and the percent second, so "edge right -8 100 0" means 100
  // percent less 8.
  EXPECT_EQ(edit.right.offset, -8);
  EXPECT_EQ(edit.right.percent, 100);
  EXPECT_EQ(d.controls[2].kind, 20);
  EXPECT_EQ(d.controls[2].master_id, 11);
  EXPECT_EQ(d.controls[3].kind, -1);
  EXPECT_EQ(d.controls[4].kind, 333);
  EXPECT_EQ(d.controls[4].data_type_id, 0x4080005Eu);
  EXPECT_EQ(d.controls[4].user_value, -3);
  ASSERT_EQ(d.controls[4].properties.size(), 1u);
  EXPECT_EQ(d.controls[4].properties[0].second, "tab\there \"quoted\" back\\slash");
  EXPECT_FALSE(d.controls[4].font);
  ASSERT_TRUE(d.controls[4].text_options);
  EXPECT_EQ(*d.controls[4].text_options, (Text_control_options{0x23, 0x12}));
  EXPECT_FALSE(d.controls[5].text_options) << "a control without options has no record";
  ASSERT_TRUE(d.controls[5].font);
  EXPECT_EQ(*d.controls[5].font, (Control_font{3, 0xFF, 10, "Tahoma"}));
  EXPECT_TRUE(d.controls[5].properties.empty()) << "the font is no named text";
  // Controls of an extra block are kept in the storage under the dialog's id, not in its own list.
  // That is why the list above has 6 entries, 10 to 15, and control 20 is found here.
  ASSERT_EQ(store.ui_storage().GetExtraControls(5001).size(), 1u);
  // Lookup by id and lookup by name must lead to the same object, not to equal copies.
  EXPECT_EQ(store.ui_storage().GetDialogDef(5001), &d);

  // The storage is passed along with the definition because the extra controls live there; without
  // it the writer would have only the dialog's own controls to go by.
  const std::string written = write_dialog_source(d, &store.ui_storage());
  qStore again;
  // The written text holds no store header, and compile_source is given one, so the repository
  // line is put in front before compiling.
  const CDialogDef& back =
      compiled(again, (std::string("store repository \"dialogs.vsr\"\n") + written).c_str());
  CDialogDef expected = d;
  EXPECT_EQ(back, expected) << written;
  // Writing the definition read back must give the same text, so a second round trip changes
  // nothing. The extra controls are checked separately below because they are not part of the
  // compared definition.
  EXPECT_EQ(write_dialog_source(back, &again.ui_storage()), written);
  ASSERT_EQ(again.ui_storage().GetExtraControls(5001).size(), 1u);
  EXPECT_EQ(again.ui_storage().GetExtraControls(5001)[0]->caption, "More");
}

TEST(UiDefinitions, TheStoreFileKeepsTheDefinitionsOfItsOwnLayer) {
  qStore store;
  const CDialogDef& d = compiled(store);
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(write_store_layer(store, 0, Store_file_kind::repository, bytes, error)) << error;
  qStore again;
  const Store_file_kind kind = Store_file_kind::repository;
  const auto read = read_store_file(again, bytes, "dialogs.vsr", &kind, 0);
  ASSERT_TRUE(read.ok()) << read.error;
  const CDialogDef* back = again.ui_storage().GetDialogDef(5001);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(*back, d);
  ASSERT_EQ(again.ui_storage().GetExtraControls(5001).size(), 1u);
  EXPECT_EQ(again.ui_storage().GetExtraControls(5001)[0]->name, "MoreButton");
  std::vector<std::uint8_t> rewritten;
  ASSERT_TRUE(write_store_layer(again, 0, Store_file_kind::repository, rewritten, error)) << error;
  // Equal bytes ask for more than equal definitions: types, extra controls and the order of
  // everything in the file must survive the reading too.
  EXPECT_EQ(rewritten, bytes);
}

// Names have a section of their own: definitions without names give the
// bytes of before, and such files read back with no names.
TEST(UiDefinitions, ControlNamesAreASectionOfTheirOwnThatFilesWithoutNamesDoNotHave) {
  qStore named;
  // Called only to fill the store; the returned definition is not needed here.
  compiled(named);
  std::vector<std::uint8_t> with_names;
  std::string error;
  ASSERT_TRUE(write_store_layer(named, 0, Store_file_kind::repository, with_names, error)) << error;
  const std::uint8_t tag[4] = {'u', 'd', 'n', 'm'};
  EXPECT_NE(std::search(with_names.begin(), with_names.end(), std::begin(tag), std::end(tag)), with_names.end());

  std::string source = source_value;
  // Each literal must match its source line exactly, indent and newline included. Otherwise find
  // gives npos and erase throws std::out_of_range, so a change to source_value shows up here at
  // once.
  for (const char* line : {"    name \"NameEdit\"\n", "    name \"MoreButton\"\n"})
    source.erase(source.find(line), std::string(line).size());
  qStore plain;
  compiled(plain, source.c_str());
  std::vector<std::uint8_t> without;
  ASSERT_TRUE(write_store_layer(plain, 0, Store_file_kind::repository, without, error)) << error;
  EXPECT_EQ(std::search(without.begin(), without.end(), std::begin(tag), std::end(tag)), without.end());
  EXPECT_LT(without.size(), with_names.size());
  qStore again;
  const Store_file_kind kind = Store_file_kind::repository;
  ASSERT_TRUE(read_store_file(again, without, "dialogs.vsr", &kind, 0).ok());
  ASSERT_NE(again.ui_storage().GetDialogDef(5001), nullptr);
  for (const CControlDef& c : again.ui_storage().GetDialogDef(5001)->controls) EXPECT_EQ(c.name, "") << c.id;

  // a names section naming a control the layer does not hold is refused
  std::vector<std::uint8_t> bad = with_names;
  const auto at = std::search(bad.begin(), bad.end(), std::begin(tag), std::end(tag));
  // The 8 skips the section's tag and its four-byte length; two more four-byte values come before
  // the first control id.
  const std::size_t control_at = static_cast<std::size_t>(at - bad.begin()) + 8 + 4 + 4;
  // Flipping these bits in the low byte turns id 11 (0x0B) into 94 (0x5E), or id 20 (0x14) into 65
  // (0x41). The source has neither, so the name belongs to no control.
  bad[control_at] ^= 0x55;
  // With stale checksums the file could be refused for those alone; making them right lets the
  // reader get as far as the names section.
  bad = kernel::test_support::with_fixed_checksums(bad);
  qStore damaged;
  const auto read = read_store_file(damaged, bad, "dialogs.vsr", &kind, 0);
  EXPECT_FALSE(read.ok());
  EXPECT_NE(read.error.find("control names section"), std::string::npos) << read.error;
}

TEST(UiDefinitions, FilesSavedBeforeDefinitionsReadAsBeforeAndKeepTheirBytes) {
  const std::string folder = std::string(KAVRA_TEST_DATA_DIR) + "/kernel/saved_before_dialogs/";
  const auto base = file_bytes(folder + "system.vsr");
  const auto kavra = file_bytes(folder + "Kavra20.vsr");
  // Stops here when the saved files are not found, rather than at a puzzling read error later.
  ASSERT_FALSE(base.empty());
  ASSERT_FALSE(kavra.empty());
  qStore store;
  const Store_file_kind kind = Store_file_kind::repository;
  Store_layer layer;
  layer.name = "system.vsr";
  const std::uint32_t system = store.add_layer(layer);
  ASSERT_TRUE(read_store_file(store, base, "system.vsr", &kind, system).ok());
  layer.name = "Kavra20.vsr";
  // Each file has a layer of its own, so writing this one back gives the bytes of Kavra20.vsr
  // without anything from system.vsr.
  const std::uint32_t origin = store.add_layer(layer);
  const auto read = read_store_file(store, kavra, "Kavra20.vsr", &kind, origin);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_TRUE(store.ui_storage().empty());
  std::vector<std::uint8_t> again;
  std::string error;
  ASSERT_TRUE(write_store_layer(store, origin, Store_file_kind::repository, again, error)) << error;
  // The writer must leave out the dialog sections when there are no definitions; even an empty
  // section would change the bytes.
  EXPECT_EQ(again, kavra);
}

TEST(UiDefinitions, DamagedSectionsAndBadTextAreRefusedWithTheirPlace) {
  qStore store;
  compiled(store);
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(write_store_layer(store, 0, Store_file_kind::repository, bytes, error)) << error;
  // the section's tag, then cut its control count to a huge one
  const std::uint8_t tag[4] = {'u', 'd', 'l', 'g'};
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin(tag), std::end(tag));
  ASSERT_NE(at, bytes.end());
  // Each kind of damage starts from a copy of the good bytes, so one does not hide another.
  std::vector<std::uint8_t> bad = bytes;
  const std::size_t count_at = static_cast<std::size_t>(at - bytes.begin()) + 8;
  // Numbers are stored low byte first, so these three bytes raise the count to at least 0xFFFFFF,
  // or 16,777,215, far more than the section's bytes can hold.
  bad[count_at] = 0xFF;
  bad[count_at + 1] = 0xFF;
  bad[count_at + 2] = 0xFF;
  bad = kernel::test_support::with_fixed_checksums(bad);
  qStore damaged;
  const Store_file_kind kind = Store_file_kind::repository;
  const auto read = read_store_file(damaged, bad, "dialogs.vsr", &kind, 0);
  EXPECT_FALSE(read.ok());
  EXPECT_NE(read.error.find("damaged dialog definition section"), std::string::npos) << read.error;

  // a font record whose face runs past its own bytes
  const std::uint8_t key[5] = {1, 'f', 'o', 'n', 't'};
  const auto font_at = std::search(bytes.begin(), bytes.end(), std::begin(key), std::end(key));
  ASSERT_NE(font_at, bytes.end());
  std::vector<std::uint8_t> bad_font = bytes;
  // Steps over the 5 key bytes, the record's four-byte length and the 9 bytes that come before the
  // length of the face.
  const std::size_t face_length_at = static_cast<std::size_t>(font_at - bytes.begin()) + 5 + 4 + 9;
  // 0x7F claims at least 127 bytes for a face, "Tahoma", that has 6.
  bad_font[face_length_at] = 0x7F;
  bad_font = kernel::test_support::with_fixed_checksums(bad_font);
  qStore no_font;
  const auto font_read = read_store_file(no_font, bad_font, "dialogs.vsr", &kind, 0);
  EXPECT_FALSE(font_read.ok());
  EXPECT_NE(font_read.error.find("damaged dialog definition section"), std::string::npos) << font_read.error;

  // a text editor's options record one byte short
  const std::uint8_t options_key[5] = {1, 't', 'e', 'x', 't'};
  const auto options_at = std::search(bytes.begin(), bytes.end(), std::begin(options_key), std::end(options_key));
  ASSERT_NE(options_at, bytes.end());
  std::vector<std::uint8_t> bad_options = bytes;
  const std::size_t options_length_at = static_cast<std::size_t>(options_at - bytes.begin()) + 5;
  // Makes sure the offset really lands on the record's length before it is changed; if the layout
  // moves, the test stops here instead of damaging some other byte.
  ASSERT_EQ(bad_options[options_length_at], 6u);
  bad_options[options_length_at] = 5;
  bad_options = kernel::test_support::with_fixed_checksums(bad_options);
  qStore no_options;
  const auto options_read = read_store_file(no_options, bad_options, "dialogs.vsr", &kind, 0);
  EXPECT_FALSE(options_read.ok());
  EXPECT_NE(options_read.error.find("damaged dialog definition section"), std::string::npos) << options_read.error;

  struct Case {
    const char* text;
    const char* error;
  };
  // The loop puts one header line before each text, so the reported line is one more than the line
  // within the text: "colour 3" is the third line and is reported as d.kvs:4. A missing end dialog
  // is reported at the line that opened the dialog, here 2.
  const Case cases[] = {
      {"dialog A 0 size 1 1\nend dialog\n", "d.kvs:2: dialog NAME ID size WIDTH HEIGHT"},
      {"dialog A 1 size 1 1\n  control 1 nosuch 0 0 1 1\n  end\nend dialog\n", "d.kvs:3: unknown control kind \"nosuch\""},
      {"dialog A 1 size 1 1\n  control 1 edit 0 0 1 1\n  colour 3\n  end\nend dialog\n", "d.kvs:4: unknown control line \"colour\""},
      {"dialog A 1 size 1 1\n  control 1 edit 0 0 1 1\nend dialog\n", "d.kvs:4: end is expected"},
      {"dialog A 1 size 1 1\n", "d.kvs:2: dialog \"A\" has no end dialog"},
      {"dialog A 1 size 1 1\nend dialog\ndialog a 2 size 1 1\nend dialog\n", "the dialog name \"a\" is taken"},
      {"dialog A 1 size 1 1\n  control 1 edit 0 0 -1 1\n  end\nend dialog\n", "d.kvs:3: control ID KIND"},
      {"dialog A 1 size 1 1\n  control 1 edit 0 0 1 1\n  name \"a\"\n  name \"b\"\n  end\nend dialog\n",
       "d.kvs:5: a control has one name of one line"},
      {"dialog A 1 size 1 1\n  control 1 edit 0 0 1 1\n  name \"\"\n  end\nend dialog\n",
       "d.kvs:4: a control has one name of one line"},
      {"dialog A 1 size 1 1\n  control 1 fontstatic 0 0 1 1\n  font 3 0 0 \"Arial\"\n  end\nend dialog\n",
       "d.kvs:4: font STYLE COLOUR SIZE \"face\" is expected"},
      {"dialog A 1 size 1 1\n  control 1 fontstatic 0 0 1 1\n  font 3 0 9\n  end\nend dialog\n",
       "d.kvs:4: font STYLE COLOUR SIZE \"face\" is expected"},
      {"dialog A 1 size 1 1\n  control 1 texteditor 0 0 1 1\n  options 0x10000 0\n  end\nend dialog\n",
       "d.kvs:4: options A B is expected"},
      {"dialog A 1 size 1 1\n  control 1 texteditor 0 0 1 1\n  options 1\n  end\nend dialog\n",
       "d.kvs:4: options A B is expected"},
  };
  for (const Case& c : cases) {
    // A fresh store for each case, since many reuse the name A and the id 1, and a leftover
    // definition could cause a different error.
    qStore s;
    std::string why;
    EXPECT_FALSE(compile_source(s, 0, std::string("store repository \"d.vsr\"\n") + c.text, "d.kvs", why)) << c.text;
    // Only a part of the message is compared, so the expected text may stop before its end.
    EXPECT_NE(why.find(c.error), std::string::npos) << c.text << " gave: " << why;
  }
}

TEST(UiDefinitions, TheDocumentsDefinitionWinsOverItsRepositoriesAndNamesAreOnePerLayer) {
  CUIStorage storage;
  auto def = [](std::int32_t id, const char* name, std::uint32_t origin) {
    CDialogDef d;
    d.id = id;
    d.name = name;
    d.origin = origin;
    return d;
  };
  // Layer 2 plays a repository and layer 0 the document. Both may hold id 1 and the name "Page",
  // because ids and names need to be unique only within one layer.
  ASSERT_TRUE(storage.put(def(1, "Page", 2)));
  ASSERT_TRUE(storage.put(def(1, "Page", 0)));
  EXPECT_EQ(storage.GetDialogDef(1)->origin, 0u);
  EXPECT_EQ(storage.GetDialogDef("PAGE")->origin, 0u);
  std::string why;
  // "page" differs from the "Page" of definition 1 only in case, which counts as the same name
  // within layer 0. The message names the holder's id.
  EXPECT_FALSE(storage.put(def(2, "page", 0), &why));
  EXPECT_NE(why.find("taken by definition 1"), std::string::npos) << why;
  EXPECT_FALSE(storage.put(def(0, "Nameless id", 0), &why));
  EXPECT_FALSE(storage.put(def(3, "", 0), &why));
  CDialogDef changed = def(1, "Page", 0);
  changed.width = 99;
  ASSERT_TRUE(storage.put(changed));  // the same id in the same layer is replaced
  EXPECT_EQ(storage.GetDialogDef(1)->width, 99);
  // One entry shows that the put replaced the definition instead of adding a second, and that
  // layer 2 is not counted.
  EXPECT_EQ(storage.of_layer(0).size(), 1u);
  // replaced under a name another definition of the layer has: refused, both stay
  ASSERT_TRUE(storage.put(def(4, "Other", 0)));
  EXPECT_FALSE(storage.put(def(1, "other", 0), &why));
  EXPECT_NE(why.find("taken by definition 4"), std::string::npos) << why;
  EXPECT_EQ(storage.GetDialogDef("Page")->id, 1);
  EXPECT_EQ(storage.GetDialogDef("Other")->id, 4);
  // The width of 99 shows that the refused put left the stored definition alone, and the two
  // lookups above show the same for the names.
  EXPECT_EQ(storage.GetDialogDef(1)->width, 99);
  ASSERT_TRUE(storage.put(def(1, "Renamed", 0))) << "a free name is taken";
  EXPECT_EQ(storage.GetDialogDef("Renamed")->id, 1);
  // Renaming keeps the count at 2, ids 1 and 4, so the old "Page" entry does not linger beside
  // "Renamed".
  EXPECT_EQ(storage.of_layer(0).size(), 2u);
  storage.clear_layer(0);
  // Clearing the document's layer uncovers the repository's definition, which was hidden but still
  // kept.
  EXPECT_EQ(storage.GetDialogDef(1)->origin, 2u);
  // Id 0 and the empty name were refused by put above, so looking them up gives null and not some
  // definition.
  EXPECT_EQ(storage.GetDialogDef(0), nullptr);
  EXPECT_EQ(storage.GetDialogDef(""), nullptr);
}

/*
 * Checks the presets a presentation header keeps under a key and a name: saving, listing, loading
 * and deleting them, alone or together with a tree and general settings. The fixture loads one
 * presentation twice, so that the header in use has a base version behind it, and the tests write
 * into either header and read back with or without the library that joins them. The other tests
 * cover what this rests on: the walk over base versions, the matching of signatures, keys and
 * names, and the conversion between stored tree instructions and preview items. Names are compared
 * through a replaceable collation, which some tests swap for one that ignores case and put back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/presentation/toolbars_preset.h"
#include "platform/kernel/presentation/tree_preview.h"
#include "platform/zoZE010/vq_string.h"

using namespace kernel;

namespace {

// The present flag is the default here, so a test need not set it for a preset that counts as
// being there. Of each column only the name is filled in.
Column_preset_definition preset_of(std::vector<std::string> names, std::uint16_t flags = component_flags::present) {
  Column_preset_definition p;
  p.flags = flags;
  for (std::string& n : names) {
    Column_definition_record c;
    c.name = std::move(n);
    p.columns.push_back(std::move(c));
  }
  return p;
}

std::vector<std::string> names_of(const Column_preset_definition& p) {
  std::vector<std::string> out;
  for (const Column_definition_record& c : p.columns) out.push_back(c.name);
  return out;
}

// The header in use holds the unnamed working preset with the columns Name and Start; the base
// version starts without presets.
struct Presets : ::testing::Test {
  Presentation_library library;
  Presentation_header* header = nullptr;
  Presentation_header* base = nullptr;
  // The key for id 0 and no name, which is what the presets made by preset_of are stored under,
  // since they leave their own id and name at the defaults.
  const std::string key = column_preset_key(0, {});
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(library.add_stored("p", "settings\n", error));
    // Adding the same name again is accepted and does not replace the first: it gives the library
    // the base version that is fetched below.
    ASSERT_TRUE(library.add_stored("p", "settings\n", error));
    header = library.get_presentation(Presentation_signature_string("p"));
    // at throws when there is no base version, so a broken setup fails here and not later through
    // a bad pointer.
    base = library.init_iterator_for_base_repositories_iteration(header->signature()).at(0);
    header_put(*header, preset_of({"Name", "Start"}));
  }
  // The cast is sound because find was asked for this very kind. The pointer leads into the header
  // and not to a copy, so it shows what the header holds now.
  Column_preset_definition* working() const {
    return static_cast<Column_preset_definition*>(header->find(component_kind::columns_preset));
  }
};

}  // namespace

TEST_F(Presets, SaveListLoadAndDeleteByName) {
  std::string error;
  ASSERT_TRUE(save_named_column_preset(*header, preset_of({"A"}), "short", error));
  ASSERT_TRUE(save_named_column_preset(*header, preset_of({"A", "B", "C"}), "long", error));
  // False is no failure here: the copy is stored, as the listing and loading of "shared" below
  // show.
  ASSERT_TRUE(store_column_preset_copy(*base, preset_of({"Z"}), "shared") == false);
  ASSERT_TRUE(store_column_preset_copy(*base, preset_of({"Y"}), "short") == false);  // the header's wins
  // The header's names come first in the order they were saved, then those the base adds. "short"
  // is in both and is listed once. Without a library, as in the next check, only the header is
  // searched.
  EXPECT_EQ(saved_column_preset_names(*header, &library, key), (std::vector<std::string>{"short", "long", "shared"}));
  EXPECT_EQ(saved_column_preset_names(*header, nullptr, key), (std::vector<std::string>{"short", "long"}));

  auto loaded = load_named_column_preset(*header, &library, key, "short");
  ASSERT_NE(loaded, nullptr);
  // The base's "short" has the column Y, so A shows that the header is asked before its base
  // versions.
  EXPECT_EQ(names_of(*loaded), std::vector<std::string>{"A"});
  EXPECT_TRUE(loaded->is_present());
  loaded = load_named_column_preset(*header, &library, key, "shared");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(names_of(*loaded), std::vector<std::string>{"Z"});
  // Loading only copies: the working preset stays.
  EXPECT_EQ(names_of(*working()), (std::vector<std::string>{"Name", "Start"}));
  // A name no preset has gives nothing rather than a copy of nothing.
  EXPECT_EQ(load_named_column_preset(*header, &library, key, "gone"), nullptr);

  // Deleting a saved preset takes only it out; the working preset is not switched.
  const std::size_t stored_before = header->stored().size();
  EXPECT_TRUE(delete_saved_column_preset(*header, key, "long"));
  EXPECT_EQ(header->stored().size(), stored_before - 1);
  EXPECT_EQ(names_of(*working()), (std::vector<std::string>{"Name", "Start"}));
  // The null library keeps the search to the header, so the result speaks of the deletion alone.
  EXPECT_EQ(load_named_column_preset(*header, nullptr, key, "long"), nullptr);
  // Deleting a name that is no longer there changes nothing and says so by false.
  EXPECT_FALSE(delete_saved_column_preset(*header, key, "long"));
  EXPECT_EQ(saved_column_preset_names(*header, nullptr, key), std::vector<std::string>{"short"});
}

TEST_F(Presets, EmptyAndBlankNamesAreRefused) {
  const std::size_t before = header->stored().size();
  // A name of nothing but spaces or a tab counts as no name, just like the empty one.
  for (const std::string name : {"", "  ", "\t"}) {
    std::string error;
    EXPECT_FALSE(save_named_column_preset(*header, preset_of({"A"}), name, error)) << '"' << name << '"';
    EXPECT_EQ(error, "A preset needs a name.");
  }
  // The refusal comes before anything is stored, so the number of stored components is unchanged.
  EXPECT_EQ(header->stored().size(), before);
  // A component whose kind carries the transient bit cannot be saved even under a good name, and
  // this refusal gives a reason too.
  Column_preset_definition transient = preset_of({"A"});
  transient.kind = static_cast<std::int16_t>(transient.kind | component_kind::transient_bit);
  std::string error;
  EXPECT_FALSE(save_named_column_preset(*header, transient, "t", error));
  EXPECT_FALSE(error.empty());
}

TEST_F(Presets, SnapshotPutsBackSavesAndDeletes) {
  std::string error;
  ASSERT_TRUE(save_named_column_preset(*header, preset_of({"A"}), "kept", error));
  // Taken when only "kept" with the column A is stored. The three calls after it add a name,
  // replace the contents of "kept" and delete it, and one restore has to undo them all.
  const Stored_content_snapshot snapshot(*header);
  ASSERT_TRUE(save_named_column_preset(*header, preset_of({"B"}), "new", error));
  ASSERT_TRUE(save_named_column_preset(*header, preset_of({"C"}), "kept", error));
  ASSERT_TRUE(delete_saved_column_preset(*header, key, "kept"));
  snapshot.restore(*header);
  EXPECT_EQ(saved_column_preset_names(*header, nullptr, key), std::vector<std::string>{"kept"});
  auto kept = load_named_column_preset(*header, nullptr, key, "kept");
  ASSERT_NE(kept, nullptr);
  // A and not C: the contents from the time of the snapshot come back, not merely the name.
  EXPECT_EQ(names_of(*kept), std::vector<std::string>{"A"});
}

namespace {

// The check in the loop is EXPECT because ASSERT returns without a value and so cannot be used in
// a function that returns one.
Presentation_library library_of(const std::vector<std::string>& names) {
  Presentation_library library;
  std::string error;
  for (const std::string& name : names) EXPECT_TRUE(library.add_stored(name, "settings\n", error)) << error;
  return library;
}

}  // namespace

TEST(Repository_presentations_iterator, WalksTheBaseVersionsOfOneSignatureInLoadOrder) {
  // "p" in use, then its base versions with another presentation's between them
  Presentation_library library;
  std::string error;
  // Three entries named "p" make one presentation in use and two base versions, hence the size 2
  // below.
  for (const char* name : {"p", "q", "p", "q", "p"}) ASSERT_TRUE(library.add_stored(name, "settings\n", error));
  const Presentation_signature p = Presentation_signature_string("p");
  const std::vector<Presentation_header*> bases = library.init_iterator_for_base_repositories_iteration(p);
  ASSERT_EQ(bases.size(), 2U);
  EXPECT_NE(bases[0], bases[1]);

  Repository_presentations_iterator walk;
  // An iterator that was never set up is valid and empty, so it can be asked without a guard.
  EXPECT_FALSE(walk.has_items());
  EXPECT_EQ(walk.current(), nullptr);
  library.init_iterator_for_base_repositories_iteration(walk, &p);
  // The mode is 2 for a walk by name, 1 for a walk by id and 0 after a release.
  EXPECT_EQ(walk.mode(), 2);
  ASSERT_TRUE(walk.has_items());
  EXPECT_EQ(walk.current(), bases[0]);  // readable without a rewind
  // next moves first and then returns the new current element, so a loop starts with current and
  // goes on with next.
  EXPECT_EQ(walk.next(), bases[1]);
  EXPECT_EQ(walk.current(), bases[1]);
  // The walk stands on the last base version already, so the body runs once. The next that finds
  // nothing sets the state to 2, and further calls keep returning null.
  for (Presentation_header* h = walk.current(); h; h = walk.next())
    EXPECT_TRUE(signature_value_matches(h->signature(), p));  // the q's stop nothing and are never met
  EXPECT_EQ(walk.state(), 2);
  EXPECT_EQ(walk.current(), nullptr);
  EXPECT_EQ(walk.next(), nullptr);
  EXPECT_TRUE(walk.has_items());  // the state is not looked at
  // A rewind makes a finished walk usable again without asking the library a second time.
  walk.rewind();
  EXPECT_EQ(walk.state(), 0);
  EXPECT_EQ(walk.current(), bases[0]);
  walk.release();
  EXPECT_FALSE(walk.has_items());
  EXPECT_EQ(walk.mode(), 0);
  walk.release();  // harmless
  EXPECT_EQ(walk.current(), nullptr);
}

TEST(Repository_presentations_iterator, OneOrNoMatchingPresentation) {
  Presentation_library library = library_of({"p", "p", "r"});
  const Presentation_signature p = Presentation_signature_string("p");
  Repository_presentations_iterator walk;
  library.init_iterator_for_base_repositories_iteration(walk, &p);
  // Of the two "p" one is in use, so the walk has a single element and the first next ends it.
  Presentation_header* only = walk.current();
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(walk.next(), nullptr);
  EXPECT_EQ(walk.current(), nullptr);
  walk.rewind();
  EXPECT_EQ(walk.current(), only);

  // a signature with no base version, another name of the same length, none at all
  for (const Presentation_signature& s :
       {Presentation_signature_string("r"), Presentation_signature_string("x"), Presentation_signature_id(7)}) {
    // The same iterator is set up again without a release, and nothing of the earlier walk may
    // remain in it.
    library.init_iterator_for_base_repositories_iteration(walk, &s);
    EXPECT_FALSE(walk.has_items()) << s.name;
    EXPECT_EQ(walk.current(), nullptr) << s.name;
    EXPECT_EQ(walk.next(), nullptr) << s.name;
  }
  // The id signature was the last of the loop. The mode tells how the walk was set up, even when
  // it found nothing.
  EXPECT_EQ(walk.mode(), 1);  // an id signature walks the collection by id
  // A null signature is accepted and gives an empty walk.
  library.init_iterator_for_base_repositories_iteration(walk, nullptr);
  EXPECT_FALSE(walk.has_items());
}

// The two signatures must also be of the same sort: id 0 and the empty name both look like
// nothing, yet they do not match.
TEST(Signature_value_matches, NamesOfOneLengthCollatingEqualAndIdsEqual) {
  struct Case {
    Presentation_signature a, b;
    bool match;
  } cases[] = {
      {Presentation_signature_string("Tasks"), Presentation_signature_string("Tasks"), true},
      {Presentation_signature_string("Tasks"), Presentation_signature_string("Task"), false},
      {Presentation_signature_string(""), Presentation_signature_string(""), true},
      {Presentation_signature_id(3), Presentation_signature_id(3), true},
      {Presentation_signature_id(3), Presentation_signature_id(4), false},
      {Presentation_signature_id(0), Presentation_signature_string(""), false},
  };
  for (const Case& c : cases) EXPECT_EQ(signature_value_matches(c.a, c.b), c.match) << c.a.name << "/" << c.b.name;
}

// The columns, the tree and the settings are saved under one name but each under its own key, so
// each is loaded by its own function.
TEST_F(Presets, ANamedPresetKeepsItsTreeAndSettingsAndInitialMakesThemTheBase) {
  Auto_collector_instructions tree;
  tree.key = "tree";
  tree.flags = component_flags::present;
  tree.definition.group_by = {"self.Location.Name"};
  General_spreadsheet_presentation_settings settings;
  settings.flags = component_flags::present;
  settings.custom_row_height = 600;
  std::string error;
  ASSERT_TRUE(save_named_preset(*header, preset_of({"A"}), &tree, &settings, "by place", error));
  // The same two objects are changed and saved again. Loading "by place" must still give the old
  // grouping and the height 600, so saving has to take copies.
  tree.definition.group_by = {"self.Kind"};
  settings.custom_row_height = 900;
  ASSERT_TRUE(save_named_preset(*header, preset_of({"B"}), &tree, &settings, "Initial", error));

  auto named_tree = load_named_auto_collector_instructions(*header, &library, {"tree"}, "by place");
  ASSERT_NE(named_tree, nullptr);
  EXPECT_EQ(named_tree->definition.group_by, std::vector<std::string>{"self.Location.Name"});
  EXPECT_TRUE(named_tree->is_present());
  // The loaded copy does not carry the name it was saved under, so it can serve as a working
  // version without passing for the saved one.
  EXPECT_TRUE(named_tree->entry_name.empty());
  auto named_settings = load_named_general_settings(*header, &library, settings.key, "by place");
  ASSERT_NE(named_settings, nullptr);
  EXPECT_EQ(named_settings->custom_row_height, 600);
  // The key has to match as well as the name: "by place" exists, but not for this tree.
  EXPECT_EQ(load_named_auto_collector_instructions(*header, &library, {"other tree"}, "by place"), nullptr);

  // "Initial" is the base each kind's new working version starts from
  for (const std::int16_t kind : {component_kind::columns_preset, component_kind::auto_collector,
                                  component_kind::general_settings}) {
    // For each kind the key it was saved under: the column key, the tree's own key, or the default
    // key of the settings.
    const std::string k = kind == component_kind::columns_preset ? key : kind == component_kind::auto_collector ? "tree" : settings.key;
    const int b = find_base_index(header->stored(), kind, k);
    // The index is negative when there is no base, so this has to stop the test before it is used
    // as a subscript.
    ASSERT_GE(b, 0) << kind;
    EXPECT_EQ(header->stored()[static_cast<std::size_t>(b)]->entry_name, "Initial") << kind;
  }

  // deleting the preset takes what was saved with it out too, and nothing else
  EXPECT_TRUE(delete_named_preset(*header, Preset_key::from_text(key), {"tree"}, settings.key, "by place"));
  EXPECT_EQ(load_named_auto_collector_instructions(*header, &library, {"tree"}, "by place"), nullptr);
  EXPECT_EQ(load_named_general_settings(*header, &library, settings.key, "by place"), nullptr);
  EXPECT_NE(load_named_general_settings(*header, &library, settings.key, "Initial"), nullptr);
  // With none of the three parts left under the name, the second deletion reports false.
  EXPECT_FALSE(delete_named_preset(*header, Preset_key::from_text(key), {"tree"}, settings.key, "by place"));
}

TEST(Preset_key, ReadsBackTheTextItMakes) {
  // The cases cover an empty name, a negative id and a name with a slash, none of which may
  // confuse the reading back.
  for (const Preset_key& k : {Preset_key{0, ""}, Preset_key{12, "wide"}, Preset_key{-1, "a/b"}}) {
    const Preset_key back = Preset_key::from_text(k.text());
    EXPECT_EQ(back.id, k.id) << k.text();
    EXPECT_EQ(back.name, k.name) << k.text();
  }
  // Text without an id part is not rejected but taken as the name.
  EXPECT_EQ(Preset_key::from_text("plain").name, "plain");
}

TEST(Tree_preview, BuiltLevelsCompileBackToTheInstructionsAndTheCompareSeesEveryGroupingChange) {
  Auto_collector_instructions code;
  code.key = "tree";
  code.entry_name = "saved";
  // Two grouping levels, the second without an item expression. The empty string has to keep its
  // place, or the lists would no longer line up by level.
  code.definition.group_by = {"self.Location.Name", "self.Kind"};
  code.definition.group_items = {"self.Location", ""};
  code.definition.order_by = {{"Name", false}, {"", true}, {"Start", true}};  // two levels, the item rows
  // The vector starts with one default item. A builder that appended would leave three items
  // instead of two.
  std::vector<Tree_preview_item> items{Tree_preview_item{}};  // replaced, not added to
  Tree_preview_builder().build_tree_preview(code, items);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].level, 1);
  EXPECT_EQ(items[1].level, 2);
  EXPECT_EQ(items[0].navigation_lines, 1u);  // the first level has one below it
  EXPECT_EQ(items[1].navigation_lines, 0u);
  // The second order entry has no field but is descending, and the direction must survive without
  // a name beside it.
  EXPECT_EQ(items[1].order_direction, 1);
  EXPECT_EQ(items[0].origin, 0);

  Tree_preview_compiler compiler;
  EXPECT_FALSE(compiler.compile_tree_preview(code).has_value());  // no items given
  // The compiler is given the address of the vector, so the items have to stay alive and in place
  // until it has compiled.
  compiler.set_preview_items(&items);
  // The key comes from the instructions passed in, the options source from the second argument,
  // and the entry name "saved" is dropped.
  const std::optional<Auto_collector_instructions> back = compiler.compile_tree_preview(code, "self.Options");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->definition.group_by, code.definition.group_by);
  EXPECT_EQ(back->definition.group_items, code.definition.group_items);
  // The third order entry belongs to the item rows and has no preview item of its own, yet it has
  // to come back with the other two.
  EXPECT_EQ(back->definition.order_by, code.definition.order_by);
  EXPECT_EQ(back->options_source, "self.Options");
  EXPECT_TRUE(back->entry_name.empty());
  EXPECT_EQ(back->key, "tree");

  // a copy differs by nothing; every grouping field is seen, the place it was built from is not
  EXPECT_FALSE(Tree_preview_compiler::compare_tree_definitions(items, items));
  // Each function sets one field to a value the first built item does not have, so a field the
  // comparison ignored would show up as a failure.
  const std::function<void(Tree_preview_item&)> changes[] = {
      [](Tree_preview_item& i) { i.group_by = "self.Crew"; },
      [](Tree_preview_item& i) { i.group_item = "self.Crew"; },
      [](Tree_preview_item& i) { i.order_by = "Finish"; },
      [](Tree_preview_item& i) { i.order_direction = 1; },
      [](Tree_preview_item& i) { i.filter = "Duration > 2"; },
      [](Tree_preview_item& i) { i.set_flag(Tree_preview_item::show_summary_lines, true); },
      [](Tree_preview_item& i) { i.expression_set_index = 5; },
  };
  // Every round starts from a fresh copy, so the changes do not add up and one cannot hide
  // another. The printed index tells which field was missed.
  for (std::size_t k = 0; k < std::size(changes); ++k) {
    std::vector<Tree_preview_item> changed = items;
    changes[k](changed[0]);
    EXPECT_TRUE(Tree_preview_compiler::compare_tree_definitions(items, changed)) << k;
  }
  std::vector<Tree_preview_item> moved = items;
  // origin was 0 after the build. Changing it must not count as a difference, because it tells
  // where an item came from and not how it groups.
  moved[0].origin = 7;
  EXPECT_FALSE(Tree_preview_compiler::compare_tree_definitions(items, moved));
  // With one item fewer the lists differ by length alone.
  moved.pop_back();
  EXPECT_TRUE(Tree_preview_compiler::compare_tree_definitions(items, moved));
}

namespace {

// A collation that finds no difference of case, as the platform's may.
int collate_ignoring_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    // tolower is defined for values of unsigned char and for EOF, so a plain char that is negative
    // must be converted first.
    const int x = std::tolower(static_cast<unsigned char>(*a)), y = std::tolower(static_cast<unsigned char>(*b));
    if (x != y) return x < y ? -1 : 1;
  }
  // One text has ended here, and the one with characters left sorts after the other: "typed"
  // against "typed " gives -1.
  return *a ? 1 : (*b ? -1 : 0);
}

// Installs the collation for the lifetime of the object and puts the earlier one back at the end
// of the scope, also when an ASSERT leaves the test early. It cannot be copied, since each copy
// would restore once more.
struct Collation_ignoring_case {
  // The call returns the function it replaces, so this one initializer both installs the new
  // collation and remembers the old.
  string_collate_function before = set_string_collate_fun(&collate_ignoring_case);
  ~Collation_ignoring_case() { (void)set_string_collate_fun(before); }
  // Has to be written out, because declaring the copy constructor below, even as deleted, takes
  // away the implicit default one.
  Collation_ignoring_case() = default;
  Collation_ignoring_case(const Collation_ignoring_case&) = delete;
  Collation_ignoring_case& operator=(const Collation_ignoring_case&) = delete;
};

}  // namespace

TEST(Name_key_equals, OneLengthAndThePlatformCollation) {
  // Must stay in scope during the comparisons; "Typed" and "typed" are equal under this collation
  // and need not be under another.
  const Collation_ignoring_case collation;
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"Typed", "typed", true}, {"typed", "typed ", false}, {"", "", true}, {"", "a", false}, {"AUTO 1 2", "auto 1 2", true},
  };
  for (const Case& c : cases) EXPECT_EQ(name_key_equals(c.a, c.b), c.equal) << c.a << "/" << c.b;
}

TEST_F(Presets, SavedPresetsAreFoundByTheirKeyAndNameAsThePlatformCollates) {
  const Collation_ignoring_case collation;
  std::string error;
  ASSERT_TRUE(save_named_column_preset(*header, preset_of({"A"}), "Short", error));
  auto loaded = load_named_column_preset(*header, nullptr, key, "short");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(names_of(*loaded), std::vector<std::string>{"A"});
  // Lookup ignores case here but not length: the trailing space makes it another name.
  EXPECT_EQ(load_named_column_preset(*header, nullptr, key, "short "), nullptr);
  // saving under the other spelling replaces it; "INITIAL" makes the base
  ASSERT_TRUE(save_named_column_preset(*header, preset_of({"B"}), "SHORT", error));
  // Still one name, so "SHORT" took the place of "Short" and was not stored beside it.
  EXPECT_EQ(saved_column_preset_names(*header, nullptr, key).size(), 1u);
  ASSERT_TRUE(save_named_column_preset(*header, preset_of({"C"}), "INITIAL", error));
  // This local hides the fixture's base header for the rest of the test. The loop below sets it
  // from the flags of the entry named "INITIAL".
  bool base = false;
  for (const auto& c : header->stored())
    if (c->entry_name == "INITIAL") base = (c->flags & component_flags::base) != 0;
  EXPECT_TRUE(base);
  // What is stored by now is spelled "SHORT", so deletion goes by the collation too.
  EXPECT_TRUE(delete_saved_column_preset(*header, key, "short"));
}

// The saved names of a key are listed once though a base repository spells a
// name otherwise, and a toolbar layout stored under another spelling of a
// name replaces the one kept, as the platform collates names.
TEST_F(Presets, NamesSpelledOtherwiseAreOnePresetInTheListAndInTheToolbarLayouts) {
  const Collation_ignoring_case collation;
  std::string error;
  ASSERT_TRUE(save_named_column_preset(*header, preset_of({"A"}), "Short", error));
  // The base version holds another spelling of a name the header has. The list must drop it and
  // show the header's "Short".
  ASSERT_TRUE(save_named_column_preset(*base, preset_of({"B"}), "SHORT", error));
  ASSERT_TRUE(save_named_column_preset(*base, preset_of({"C"}), "Long", error));
  EXPECT_EQ(saved_column_preset_names(*header, &library, key), (std::vector<std::string>{"Short", "Long"}));

  Presentation_header& layouts = *library.create_presentation(Presentation_signature_string("#layouts"));
  Toolbars_preset first;
  first.words = {1, 0};
  // The result tells whether a stored layout was replaced: false for the first one, true for
  // "DESK", which takes the place of "Desk".
  EXPECT_FALSE(store_preset_as_base(layouts, first, "Desk"));
  Toolbars_preset second;
  second.words = {2, 0};
  EXPECT_TRUE(store_preset_as_base(layouts, second, "DESK"));
  // The count shows that a single layout is left, and the first word 2 that it is the one stored
  // last.
  int kept = 0;
  for (const auto& c : layouts.stored())
    if (c->kind == component_kind::toolbars_preset) {
      ++kept;
      EXPECT_EQ(static_cast<const Toolbars_preset&>(*c).words[0], 2);
    }
  EXPECT_EQ(kept, 1);
}

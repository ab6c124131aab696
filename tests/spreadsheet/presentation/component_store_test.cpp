/*
 * Exercises how a presentation header's components are stored, searched, replaced and removed,
 * with a second header of the same signature standing in as the base repository's version.
 * Components are matched by kind and key, and the flags tell the version in use from saved
 * variants and from base versions. A header has a stored and a current content: the tests put
 * components into one or both, call the library functions, and check the returned pointer, the
 * flags and what each array holds afterwards. Transient kinds are expected in the current content
 * alone.
 */
#include <gtest/gtest.h>

#include "platform/kernel/presentation/presentation_library.h"

using namespace kernel;

namespace {

// The kind is left as the type's constructor sets it; the tests then look these components up as
// auto_collector. With flags 0 the result is a saved variant that is not in use, told apart from
// others of the same key by its name.
std::unique_ptr<Auto_collector_instructions> code(std::string key, std::uint16_t flags, std::string name = {}) {
  auto c = std::make_unique<Auto_collector_instructions>();
  c->key = std::move(key);
  c->flags = flags;
  c->entry_name = std::move(name);
  return c;
}

constexpr std::uint16_t present = component_flags::present, base = component_flags::base;

// Both headers are stored under the signature "p": looking it up by signature yields header, and
// iterating over the base repositories yields exactly one more, base_header. Tests fill the two
// separately to show which one a search draws on.
struct Library_with_base : ::testing::Test {
  Presentation_library library;
  Presentation_header* header = nullptr;
  Presentation_header* base_header = nullptr;
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(library.add_stored("p", "settings\n", error));
    ASSERT_TRUE(library.add_stored("p", "settings\n", error));  // a base repository's version
    header = library.get_presentation(Presentation_signature_string("p"));
    auto bases = library.init_iterator_for_base_repositories_iteration(header->signature());
    ASSERT_EQ(bases.size(), 1u);
    base_header = bases[0];
  }
};

// The present version at index 1 and the foreign key at index 2 are skipped, so the header's own
// array yields "a" and "b" with state 1. The base header follows with "c" and state 2, and state 3
// means finished. The name reads "?" before the first step and "?!" after the last.
TEST_F(Library_with_base, SavedPresetEnumeratorVisitsEverySavedVersionLastOnesIncluded) {
  auto& own = header->stored_content();
  own.push_back(code("k", 0, "a"));
  own.push_back(code("k", present, "in use"));
  own.push_back(code("other", 0, "x"));
  own.push_back(code("k", 0, "b"));  // the last element of the array
  base_header->stored_content().push_back(code("k", 0, "c"));
  Saved_preset_enumerator cursor(header, library, component_kind::auto_collector, "k");
  EXPECT_EQ(cursor.current_name(), "?");
  struct Step {
    int state;
    const char* name;
  } want[] = {{1, "a"}, {1, "b"}, {2, "c"}};
  for (const Step& w : want) {
    ASSERT_TRUE(cursor.next()) << w.name;
    EXPECT_EQ(cursor.state(), w.state);
    EXPECT_EQ(cursor.current_name(), w.name);
  }
  EXPECT_FALSE(cursor.next());
  EXPECT_EQ(cursor.state(), 3);
  EXPECT_EQ(cursor.current_name(), "?!");
  EXPECT_FALSE(cursor.next());  // stays finished
}

TEST_F(Library_with_base, SavedPresetEnumeratorWithoutVersionsFinishesAtOnce) {
  Saved_preset_enumerator cursor(header, library, component_kind::auto_collector, "k");
  EXPECT_FALSE(cursor.next());
  EXPECT_EQ(cursor.current_name(), "?!");
  // A null header is allowed and behaves like one with no saved versions.
  Saved_preset_enumerator none(nullptr, library, component_kind::auto_collector, "k");
  EXPECT_FALSE(none.next());
  Component_array array;
  array.push_back(code("k", 0, "only"));
  // The search begins after the given index, so -1 covers the whole array, including index 0.
  EXPECT_EQ(find_next_absent_index(array, -1, component_kind::auto_collector, "k"), 0);
  EXPECT_EQ(string_list_item(array, 0), "only");
  // An index past the end gives this fixed text instead of reading the array.
  EXPECT_EQ(string_list_item(array, 1), "BAAD INDEX");
}

TEST_F(Library_with_base, PutReplacesOnlyThePresentVersionOfItsKey) {
  Component_array& stored = header->stored_content();
  stored.clear();
  stored.push_back(code("k", present, "old"));
  stored.push_back(code("k", 0, "variant"));
  // Kept as a raw pointer because the slot is about to hold another object; the old one is still
  // read after the replacement.
  Auto_collector_instructions* old = static_cast<Auto_collector_instructions*>(stored[0].get());
  // True means a present version was replaced. The new component arrives with flags 0 and is
  // marked present and held by the call, taking over slot 0 while the variant in slot 1 stays.
  EXPECT_TRUE(put_in_array(*header, stored, code("k", 0, "new")));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]->entry_name, "new");
  EXPECT_EQ(stored[0]->flags & (present | component_flags::held), present | component_flags::held);
  EXPECT_EQ(old->entry_name, "old");  // retired, still alive for those who hold it
  EXPECT_FALSE(old->flags & component_flags::held);
  // No present version of "j" exists, so this one is appended and the result is false.
  EXPECT_FALSE(put_in_array(*header, stored, code("j", 0)));
  EXPECT_EQ(stored.size(), 3u);
  // removal takes the present version only when it is the one given
  Auto_collector_instructions stranger;
  stranger.key = "k";
  stranger.flags = present;
  // The stranger matches in key and flag but is another object, and identity decides.
  EXPECT_FALSE(remove_from_array(*header, stored, stranger));
  EXPECT_TRUE(remove_from_array(*header, stored, *stored[0]));
  EXPECT_EQ(stored.size(), 2u);
}

TEST_F(Library_with_base, CurrentFirstAndBaseFirstSearches) {
  Component_array& stored = header->stored_content();
  stored.push_back(code("k", base, "base"));
  // The argument is a temporary that dies at the end of this statement, so the pointer returned
  // has to refer to a component the header keeps.
  Presentation_component* edited = header_put(*header, *code("k", present, "edited"));
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(find_or_clone(*header, library, component_kind::auto_collector, "k"), edited);
  // The base version replaces the edited one as the version in use. What comes back is marked
  // present without the base flag, so the base version itself is not what is handed out.
  Presentation_component* refreshed = refresh_from_base(*header, library, component_kind::auto_collector, "k");
  ASSERT_NE(refreshed, nullptr);
  EXPECT_EQ(refreshed->entry_name, "base");
  EXPECT_EQ(refreshed->flags & (present | base), present);
  EXPECT_EQ(find_or_clone(*header, library, component_kind::auto_collector, "k"), refreshed);
  // a key only the base repository has is cloned from there
  base_header->stored_content().push_back(code("from base", present, "b"));
  Presentation_component* got = find_or_clone(*header, library, component_kind::auto_collector, "from base");
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->entry_name, "b");
  EXPECT_EQ(find_or_clone(*header, library, component_kind::auto_collector, "nowhere"), nullptr);
}

TEST_F(Library_with_base, RemovalAndDeletionByName) {
  Presentation_component* in_use = header_put(*header, *code("k", present));
  header->stored_content().push_back(code("k", 0, "v1"));
  // Deletes the saved variant by name and leaves the version in use alone. The second call finds
  // nothing more and returns false.
  EXPECT_TRUE(delete_named_auto_collector_instructions(*header, component_kind::auto_collector, "k", "v1"));
  EXPECT_FALSE(delete_named_auto_collector_instructions(*header, component_kind::auto_collector, "k", "v1"));
  // One call takes the component out of both the current and the stored content, as the two
  // searches below confirm.
  EXPECT_TRUE(remove_auto_collector_instructions(*header, *in_use));
  EXPECT_EQ(find_present_index(header->current_content(), component_kind::auto_collector, "k"), -1);
  EXPECT_EQ(find_present_index(header->stored_content(), component_kind::auto_collector, "k"), -1);
  // a transient component lives in the current content only
  CE_Lookup lookup;
  // The bitwise or promotes to int, so the result is cast back to the width of kind.
  lookup.kind = static_cast<std::int16_t>(component_kind::transient_bit | 7);
  ASSERT_TRUE(lookup.is_transient());
  header_put(*header, lookup);
  EXPECT_EQ(find_present_index(header->stored_content(), lookup.kind, ""), -1);
  EXPECT_GE(find_present_index(header->current_content(), lookup.kind, ""), 0);
}

TEST_F(Library_with_base, ReadOnlySearchCopiesWithoutPutting) {
  base_header->stored_content().push_back(code("k", base, "from base"));
  // Sizes taken beforehand, to show that this search leaves both arrays as they were, whereas
  // find_or_clone makes what it finds the version in use.
  const std::size_t current = header->current_content().size(), stored = header->stored_content().size();
  auto copy = find_copy_of(*header, library, component_kind::auto_collector, "k");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->entry_name, "from base");
  // The source carries the base flag; the copy has it cleared and is marked present, but not held,
  // since no array has taken it.
  EXPECT_EQ(copy->flags & (present | base | component_flags::held), present);
  EXPECT_EQ(header->current_content().size(), current);
  EXPECT_EQ(header->stored_content().size(), stored);
  // the version in use is copied, not handed out
  Presentation_component* in_use = header_put(*header, *code("k", present, "own"));
  auto again = find_copy_of(*header, library, component_kind::auto_collector, "k");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again.get(), in_use);
  EXPECT_EQ(again->entry_name, "own");
  EXPECT_EQ(find_copy_of(*header, library, component_kind::auto_collector, "nowhere"), nullptr);
}

TEST_F(Library_with_base, ColumnPresetCopiesByName) {
  Column_preset_definition preset;
  preset.columns.push_back({"a", Cell_type::text, 0, 100, true, {}, {}});
  Component_array& stored = header->stored_content();
  const auto copies = [&](const char* entry) {
    int n = 0;
    // The conjunction is evaluated before the addition, so each match adds 1.
    for (const auto& c : stored) n += c->kind == component_kind::columns_preset && c->entry_name == entry;
    return n;
  };
  // The result tells whether an older copy of that name was replaced: false for the first "wide",
  // true for the second, after which one copy remains.
  EXPECT_FALSE(store_column_preset_copy(*header, preset, "wide"));
  preset.columns[0].name = "b";
  EXPECT_TRUE(store_column_preset_copy(*header, preset, "wide"));  // the older copy goes
  EXPECT_EQ(copies("wide"), 1);
  const int i = find_column_preset_by_name(stored, preset.key, "wide");
  ASSERT_GE(i, 0);
  // The cast is valid because the search by name matched a column preset.
  const auto& kept = static_cast<const Column_preset_definition&>(*stored[static_cast<std::size_t>(i)]);
  EXPECT_EQ(kept.columns[0].name, "b");
  // A named copy is held by the array but is neither the version in use nor a base version.
  EXPECT_EQ(kept.flags & (present | base | component_flags::held), component_flags::held);
  // the base form takes the base flag from the previous base version
  EXPECT_FALSE(store_column_preset_copy(*header, preset, "first", true));
  // The name "second" is new, so nothing is replaced and the result is false. The base flag moves
  // over from "first", which stays stored as an ordinary copy.
  EXPECT_FALSE(store_column_preset_copy(*header, preset, "second", true));
  EXPECT_EQ(find_base_index(stored, preset.kind, preset.key), find_column_preset_by_name(stored, preset.key, "second"));
  EXPECT_EQ(copies("first"), 1);
  // a transient kind never reaches the stored content
  Column_preset_definition transient = preset;
  transient.kind = static_cast<std::int16_t>(component_kind::transient_bit | 1);
  // False here means nothing was stored, not that a new copy was added.
  EXPECT_FALSE(store_column_preset_copy(*header, transient, "t"));
  EXPECT_EQ(copies("t"), 0);
}

}  // namespace

namespace {

// The versions in use taken out of a header: its own, or one first brought in
// from the base repository; the stored content follows, a transient kind
// stays out of it, a key nothing has is passed over.
TEST_F(Library_with_base, RemoveCurrentVersionsTakesOutWhatIsInUse) {
  const auto present_in = [](const Component_array& a, std::int16_t kind, const std::string& key) {
    return find_present_index(a, kind, key) >= 0;
  };
  // the presentation's own preset, the base repository's code
  Column_preset_definition preset;
  // Each array gets a clone of its own, since put_in_array takes ownership of what it is given.
  put_in_array(*header, header->current_content(), preset.clone_component());
  put_in_array(*header, header->stored_content(), preset.clone_component());
  base_header->stored_content().push_back(code("tree", present | base));
  const std::vector<std::pair<std::int16_t, std::string>> keys = {
      {component_kind::columns_preset, preset.key},
      {component_kind::auto_collector, "tree"},
      {component_kind::auto_collector, "nothing has this"}};
  // Counts the versions taken out, not the keys asked for: the preset and the base repository's
  // "tree" make 2, and the unknown key adds nothing.
  EXPECT_EQ(remove_current_versions(*header, library, keys), 2);
  for (const auto& [kind, key] : keys) {
    EXPECT_FALSE(present_in(header->current_content(), kind, key)) << key;
    EXPECT_FALSE(present_in(header->stored_content(), kind, key)) << key;
  }
  // the base repository keeps its own
  EXPECT_TRUE(present_in(base_header->stored_content(), component_kind::auto_collector, "tree"));
  // once more: the base version comes in again and goes again
  EXPECT_EQ(remove_current_versions(*header, library, keys), 1);
  EXPECT_EQ(remove_current_versions(*header, library, {}), 0);
}

}  // namespace

/*
 * Checks that a spreadsheet presentation kept in a store can be loaded, resolved against a root
 * item and filled with rows, and that the view state a user leaves behind comes back as it was
 * saved. The tests on the sample project run one path: a library loads from the store, a resolver
 * joins it with a contract, the view is changed, the change is put into the presentation's header,
 * and the library writes the header's state to the store. The project is then saved, reopened and
 * read through a second library, so what is found there came through the store. The other tests
 * work without a project: they give texts straight to add_stored and compare what
 * write_presentation_state returns. In both, a presentation and its state are separate texts under
 * one name, joined in the library.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kernel/presentation/settings_root_item.h"
#include "platform/kernel/store/store_archive.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "support/test_paths.h"
#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

TEST(BuiltRepositories, ActivityTableIsStoredInTheDefaultRepository) {
  const std::string build = kavra_test::build_dir();
  // GTEST_SKIP returns from the test, so the sample path below is built from a known folder only.
  if (build.empty()) GTEST_SKIP() << "no build folder known";
  const std::string sample = build + "/samples/sample.vsp";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "the sample is built in native and windows builds";
  Store_archive archive;
  ASSERT_EQ(archive.open(sample, build + "/bin", 0), 100) << archive.last_error();
  // The store is borrowed by reference from the archive, so the archive has to stay in scope for
  // as long as the store, its items and the resolver below are used.
  qStore& store = archive.store();
  const qItem* stored = store.GetQItem("ActivitiesByLocation");
  // Fatal on purpose: the next check dereferences the item. The same pattern of ASSERT before a
  // dereference and EXPECT for plain values runs through the tests below.
  ASSERT_NE(stored, nullptr);
  EXPECT_NE(stored->GetId().origin, 0u) << "it comes from a repository, not the project";

  Presentation_library library;
  std::vector<std::string> errors;
  EXPECT_GE(library.load_from_store(store, &errors), 1u);
  // The message operand is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(library.get_presentation(Presentation_signature_string("#UserSettings")), nullptr);  // no text

  Property_path_evaluator evaluator;
  Contract_ptr contract(new Presentation_contract);
  // The contract asks for the presentation by its own name, with spaces, not by the name
  // ActivitiesByLocation of the item that stores it.
  contract->presentation_name = "Activities by location";
  contract->root = qItem_ptr(store.GetQItem("Road"));
  Presentation_resolver resolver(*contract.get(), library, store, evaluator);
  ASSERT_NE(resolver.get_header(), nullptr);
  Column_preset_definition* preset = resolver.get_columns_preset();
  ASSERT_NE(preset, nullptr);
  // Fatal because the loop below indexes four columns without looking at the size again.
  ASSERT_EQ(preset->columns.size(), 4u);
  const char* names[] = {"Name", "Start", "Finish", "Duration"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(preset->columns[i].name, names[i]);
  EXPECT_EQ(resolver.get_source_kind(), Source_kind::member_collection);
  // the Gantt coordinates come from the start and finish columns
  EXPECT_EQ(resolver.get_start_coordinate_column(), 1);
  // Coordinates are given as column indexes counted from 0: in the names above Start is 1 and
  // Finish is 2. Inserting a column before them in the sample moves both numbers.
  EXPECT_EQ(resolver.get_end_coordinate_column(), 2);
  const Group_display_options* display = resolver.get_group_display_options();
  EXPECT_EQ(display->root, store.GetQItem("Road"));
  EXPECT_EQ(display->auto_code, resolver.get_auto_code());
  iData_set* set = resolver.get_data_set();
  ASSERT_NE(set, nullptr);
  // The rows are collected before the active set is walked; the loop below reads the index as this
  // call leaves it.
  set->collect_data();
  Index_set& index = set->get_active_set();
  // every activity of the road under a group of its location, sums per group
  long items = 0, groups = 0;
  double total = 0, durations = 0;
  Index_cursor at;
  // first() places the cursor and step_next() writes the next position into its argument, here the
  // same cursor. Both return whether there is a row, so an empty set skips the loop and leaves the
  // counts at 0.
  for (bool more = index.first(at); more; more = at.step_next(at)) {
    const Tree_data_item& row = *at.item();
    if (row.is_group_entry()) {
      ++groups;
      double v = 0;
      // Group rows carry the sum of their own rows under accumulated value 0; a false result means
      // the group has no such sum, and the test stops before adding v.
      ASSERT_TRUE(set->get_accumulated_value(row, 0, v));
      total += v;
    } else {
      ++items;
      durations += row.item->get_property_num("Duration");
    }
  }
  // Counting the activity rows against the collection catches dropped or repeated rows, which the
  // sums below could miss when a duration is 0.
  EXPECT_EQ(items, store.GetQItem("Road")->get_collection("Activities")->GetItemsNo());
  EXPECT_GE(groups, 2);
  // This equality needs each activity to be summed in one group only, at a single level of
  // grouping. Rows of 4, 6 and 5 in groups of 10 and 5 give 15 on both sides; a group nested in
  // another would be added twice.
  EXPECT_DOUBLE_EQ(total, durations);
}

// The activity table of the sample over the road, in the restore mode.
struct Saved_view : sample_test::Sample_project {
  // One evaluator serves the resolvers made by the fixture, including those over a reopened store,
  // and lives as long as the test object.
  Property_path_evaluator evaluator;
  Contract_ptr contract;
  void SetUp() override {
    // A fatal failure in the base SetUp returns from that function alone. The macro ends this one
    // too, so the store is not dereferenced on the next line when the sample could not be set up.
    ASSERT_NO_FATAL_FAILURE(Sample_project::SetUp());
    contract = open(*store, library);
  }
  // Static and given its store as an argument, so a test can set up the same contract over a
  // reopened project as over the fixture's own store. The restore flag is set here, before a
  // resolver is made on the contract.
  static Contract_ptr open(qStore& s, Presentation_library& lib) {
    Contract_ptr c = sample_test::road_contract(s);
    c->set_mode_flags(contract_option::restore_scroll_path);
    return c;
  }
  // The resolver works on the contract object itself, not on a copy: tests change
  // contract->path_component afterwards and store_scroll_path picks the change up. The caller
  // keeps the contract alive while it uses the resolver.
  Presentation_resolver resolver(Contract_ptr& c, Presentation_library& lib, qStore& s) {
    return Presentation_resolver(*c.get(), lib, s, evaluator);
  }
  // Collects the header's tree path components and leaves out components of other kinds and those
  // not present. The pointers are borrowed from the header, so they are good only while it holds
  // those components.
  static std::vector<const Tree_path_component*> stored_paths(Presentation_header& h) {
    std::vector<const Tree_path_component*> out;
    for (const auto& c : h.stored_content())
      if (const auto* p = dynamic_cast<const Tree_path_component*>(c.get()); p && p->is_present()) out.push_back(p);
    return out;
  }
};

TEST_F(Saved_view, TheTopRowPathComesBackFromTheSavedProject) {
  auto r = resolver(contract, library, *store);
  iData_set* set = r.get_data_set();
  ASSERT_NE(set, nullptr);
  set->collect_data();
  // a row inside the second location group
  Index_set& index = set->get_active_set();
  Index_cursor at;
  long row = 0, groups = 0;
  // The break leaves the loop before its step runs, so row is still the position of the second
  // group's own line. With three activities in the first group, the group lines are at 0 and 4 and
  // the loop ends with row 4.
  for (bool more = index.first(at); more; more = at.step_next(at), ++row)
    if (at.item()->is_group_entry() && ++groups == 2) break;
  ASSERT_EQ(groups, 2);
  // One step past the group line reaches the group's first activity, and row is moved along by
  // hand to match: 4 becomes 5 in the example above.
  ASSERT_TRUE(at.step_next(at));
  ++row;
  std::vector<std::string> path = set->row_path(*at.item());
  // row_path gives only the group level for an activity, one step, so the activity itself is added
  // below as a further step made from its id.
  ASSERT_EQ(path.size(), 1u);
  const Item_id id = at.item()->item->GetId();
  // An item step is a hash sign, the origin, a colon and the number: origin 0 and number 3 give
  // "#0:3".
  path.push_back("#" + std::to_string(id.origin) + ":" + std::to_string(id.number));
  // The state is a text of lines with quoted values, so a quote, a backslash and a line break
  // inside a value are what would cut it short if they were written as they are.
  path.push_back("a \"quoted\" value\\ over\ntwo lines");  // whatever a group value holds comes back
  r.save_scroll_path(static_cast<std::int32_t>(row), path);
  // a path saved in another format stays beside ours
  Tree_path_component other;
  other.version = 2;
  // The key is built for version 2, so it differs from the key of the path just saved and
  // header_put adds a second component instead of replacing the first.
  other.key = path_component_key(r.get_path_key(), 2);
  other.top_row = 7;
  other.path = {"kept"};
  header_put(*r.get_header(), other);

  std::string error;
  ASSERT_TRUE(library.save_state_to_store(*store, error)) << error;
  auto reopened = kernel_test::saved_and_reopened(*store, error);
  ASSERT_TRUE(reopened) << error;
  // A library that has loaded nothing before: the state found through it can only come from the
  // reopened store, not from what the first library still holds in memory.
  Presentation_library again;
  std::vector<std::string> errors;
  ASSERT_GE(again.load_from_store(*reopened, &errors), 1u);
  ASSERT_TRUE(errors.empty()) << errors.front();

  Contract_ptr next = open(*reopened, again);
  auto r2 = resolver(next, again, *reopened);
  const Tree_path_component* restored = r2.resolve_path_component();
  ASSERT_NE(restored, nullptr);
  // The whole path has to match, the invented last step included, as the stored path is kept as
  // text and is not checked against the rows.
  EXPECT_EQ(restored->path, path);
  EXPECT_EQ(restored->top_row, row);
  EXPECT_EQ(r2.saved_top_row(), row);
  // the columns and rows are still the repository's
  ASSERT_NE(r2.get_columns_preset(), nullptr);
  EXPECT_EQ(r2.get_columns_preset()->columns.size(), 4u);
  ASSERT_NE(r2.get_data_set(), nullptr);
  r2.get_data_set()->collect_data();
  Index_cursor found;
  // Only the group step is looked up, because the full path ends in a made up value that no row
  // has.
  ASSERT_TRUE(r2.get_data_set()->find_row_by_path({path[0]}, found));
  const auto paths = stored_paths(*r2.get_header());
  // Two paths: the one saved through the resolver and the version 2 one put beside it.
  ASSERT_EQ(paths.size(), 2u);
  // Stays false when no version 2 path is found, so a lost path fails the check as well as a
  // changed one.
  bool theirs = false;
  for (const Tree_path_component* p : paths)
    if (p->version == 2) theirs = p->top_row == 7 && p->path == std::vector<std::string>{"kept"};
  EXPECT_TRUE(theirs);
}

TEST_F(Saved_view, SavingTwiceWritesOneItemAndAnUnchangedStateLeavesTheProjectAlone) {
  auto r = resolver(contract, library, *store);
  ASSERT_NE(r.get_data_set(), nullptr);
  // the path filled in after the save, as the presenter does it, reaches the stored version
  r.save_scroll_path(3);
  contract->path_component->path = {"Section 2"};
  // The path above was set on the contract's component after save_scroll_path had run. This call
  // carries it to the component in the header, the one the library writes out.
  r.store_scroll_path();
  std::string error;
  ASSERT_TRUE(library.save_state_to_store(*store, error)) << error;
  // Both counts are taken after the first save, so they measure the second alone. The change count
  // also catches a save that writes the same text into the same item, which the item count would
  // not show.
  const std::uint64_t changes = store->change_count();
  const std::size_t items = store->item_count(0);
  ASSERT_TRUE(library.save_state_to_store(*store, error)) << error;
  EXPECT_EQ(store->change_count(), changes);
  EXPECT_EQ(store->item_count(0), items);

  auto reopened = kernel_test::saved_and_reopened(*store, error);
  ASSERT_TRUE(reopened) << error;
  Presentation_library again;
  ASSERT_GE(again.load_from_store(*reopened), 1u);
  Contract_ptr next = open(*reopened, again);
  auto r2 = resolver(next, again, *reopened);
  ASSERT_NE(r2.resolve_path_component(), nullptr);
  EXPECT_EQ(r2.resolve_path_component()->path, std::vector<std::string>{"Section 2"});

  // a path taken out (the view back at the top) is gone from the next saved project
  r2.reset_path_component();
  ASSERT_TRUE(again.save_state_to_store(*reopened, error)) << error;
  // Taking the path out changes the state held by the existing item; the item is not removed, so
  // the number of items in layer 0 stays as it was after the first save.
  EXPECT_EQ(reopened->item_count(0), items);
  auto third = kernel_test::saved_and_reopened(*reopened, error);
  ASSERT_TRUE(third) << error;
  Presentation_library last;
  ASSERT_GE(last.load_from_store(*third), 1u);
  Contract_ptr final_contract = open(*third, last);
  // With no stored path, resolving gives null rather than an empty component, even though the
  // contract asks for the path to be restored.
  EXPECT_EQ(resolver(final_contract, last, *third).resolve_path_component(), nullptr);
}

// Two items of saved state under one presentation's name (a project edited by hand):
// the state goes to the first of them, the later one is left as it was.
TEST_F(Saved_view, TheStateOfANameGoesToTheFirstItemThatHoldsIt) {
  auto r = resolver(contract, library, *store);
  ASSERT_NE(r.get_data_set(), nullptr);
  r.save_scroll_path(3);
  contract->path_component->path = {"Section 2"};
  r.store_scroll_path();
  std::string error;
  ASSERT_TRUE(library.save_state_to_store(*store, error)) << error;
  // Searches the store afresh at each call, so items created later are counted. The property index
  // is tested first, because layer 0 also holds items whose type may have no Text, and the first
  // line "state" tells saved state from a presentation's definition.
  auto state_items = [&] {
    std::vector<qItem*> found;
    for (qItem* item : store->items_of_layer(0))
      if (item->GetType().get_property_index("Text") >= 0 && item->get_property_str("Text").starts_with("state\n"))
        found.push_back(item);
    return found;
  };
  ASSERT_EQ(state_items().size(), 1u);
  // The vector is a temporary, but its pointers lead to items held by the store, so the reference
  // outlives the vector. It is taken before the second item exists and so names the earlier one.
  qItem& first = *state_items().front();
  // Copied by value: it is compared below after the item's text has been rewritten.
  const std::string saved = first.get_property_str("Text");
  qItem* later = store->create_item(first.GetType(), {}, 0);
  ASSERT_NE(later, nullptr);
  // The second item gets the same type, name and text, so nothing but its place in the store tells
  // it from the first.
  ASSERT_TRUE(store->set_property(*later, "Name", Property_value(first.get_property_str("Name"))));
  ASSERT_TRUE(store->set_property(*later, "Text", Property_value(saved)));

  r.reset_path_component();
  // This save has something to write, since the path was taken out. An unchanged state would leave
  // both items alone and prove nothing about which one is chosen.
  ASSERT_TRUE(library.save_state_to_store(*store, error)) << error;
  EXPECT_NE(first.get_property_str("Text"), saved);
  EXPECT_EQ(later->get_property_str("Text"), saved);
  // The emptied state still begins with its "state" line, so the first item is still counted
  // beside the later one.
  EXPECT_EQ(state_items().size(), 2u);
}

TEST_F(Saved_view, MovedColumnsKeepTheirOrderInTheSavedProjectAndNothingElseChanges) {
  auto r = resolver(contract, library, *store);
  Column_preset_definition* preset = r.get_columns_preset();
  ASSERT_NE(preset, nullptr);
  // The preset is changed in place and store_column_order then reads the order from it, so the
  // swap has to come before that call.
  std::swap(preset->columns[0], preset->columns[2]);  // as the column move leaves them
  r.store_column_order();
  std::string error;
  ASSERT_TRUE(library.save_state_to_store(*store, error)) << error;
  auto reopened = kernel_test::saved_and_reopened(*store, error);
  ASSERT_TRUE(reopened) << error;
  Presentation_library again;
  ASSERT_GE(again.load_from_store(*reopened), 1u);
  Contract_ptr next = open(*reopened, again);
  auto r2 = resolver(next, again, *reopened);
  const Column_preset_definition* restored = r2.get_columns_preset();
  ASSERT_NE(restored, nullptr);
  std::vector<std::string> names;
  for (const auto& c : restored->columns) names.push_back(c.name);
  // Swapping positions 0 and 2 of Name, Start, Finish, Duration gives Finish, Start, Name,
  // Duration. The tree column checked below is therefore Name, now at index 2.
  EXPECT_EQ(names, (std::vector<std::string>{"Finish", "Start", "Name", "Duration"}));
  // a column keeps its own definition at its new place
  EXPECT_EQ(restored->columns[2].type, Cell_type::tree);
  // the same order saved again: the project does not change
  ASSERT_TRUE(again.save_state_to_store(*reopened, error)) << error;
  // Read after the reopened library has saved once, so that only a repeated save of the same order
  // is measured.
  const std::uint64_t changes = reopened->change_count();
  ASSERT_TRUE(again.save_state_to_store(*reopened, error)) << error;
  EXPECT_EQ(reopened->change_count(), changes);
}

TEST_F(Saved_view, LockedColumnsComeBackFromTheSavedProject) {
  auto r = resolver(contract, library, *store);
  Column_preset_definition* preset = r.get_columns_preset();
  ASSERT_NE(preset, nullptr);
  ASSERT_EQ(preset->columns.size(), 4u);
  // The arguments are the first scrolling column and the first column of the right band. With four
  // columns, 2 and 3 keep columns 0 and 1 fixed on the left and make a right band of column 3
  // alone, so its first and last are both 3.
  apply_column_lock(*preset, 2, 3);  // as the lock commands leave them
  r.store_column_lock();
  std::string error;
  ASSERT_TRUE(library.save_state_to_store(*store, error)) << error;
  auto reopened = kernel_test::saved_and_reopened(*store, error);
  ASSERT_TRUE(reopened) << error;
  Presentation_library again;
  ASSERT_GE(again.load_from_store(*reopened), 1u);
  Contract_ptr next = open(*reopened, again);
  auto r2 = resolver(next, again, *reopened);
  const Column_preset_definition* restored = r2.get_columns_preset();
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->fixed_left, 2);
  EXPECT_EQ(restored->right_margin_first, 3);
  EXPECT_EQ(restored->right_margin_last, 3);
  // unlocked again and saved: the next opening has no bands
  Column_preset_definition* unlocked = r2.get_columns_preset();
  // Zero fixed columns and -1 for the right band mean no bands. The lock is stored again
  // afterwards, or the earlier one would be what the next save writes.
  apply_column_lock(*unlocked, 0, -1);
  r2.store_column_lock();
  ASSERT_TRUE(again.save_state_to_store(*reopened, error)) << error;
  auto third = kernel_test::saved_and_reopened(*reopened, error);
  ASSERT_TRUE(third) << error;
  Presentation_library last;
  ASSERT_GE(last.load_from_store(*third), 1u);
  Contract_ptr c3 = open(*third, last);
  const Column_preset_definition* plain = resolver(c3, last, *third).get_columns_preset();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->fixed_left, 0);
  EXPECT_EQ(plain->right_margin_first, -1);
}

TEST(SavedColumnLock, TheBandsAreClampedToTheColumnsAndTravelInTheStateText) {
  // The first pair of numbers is what apply_column_lock is given, the other three are the bands it
  // must leave in a preset of four columns, with -1 for a right band that is not there.
  struct Case {
    const char* what;
    int first_scrolling, first_right_band;
    int fixed_left, right_first, right_last;
  } cases[] = {
      {"a left band of two, a right band of one", 2, 3, 2, 3, 3},
      {"no bands", 0, -1, 0, -1, -1},
      {"a left band past the columns holds them all", 9, -1, 4, -1, -1},
      {"a right band from column 0 is none", 0, 0, 0, -1, -1},
      {"a right band past the columns is none", 1, 4, 1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Column_preset_definition preset;
    // Only the number of columns matters for the clamping, so they are left with default values.
    // Valid indexes are 0 to 3: a left band of 9 becomes 4, and a right band starting at 4 becomes
    // none.
    preset.columns.resize(4);
    apply_column_lock(preset, c.first_scrolling, c.first_right_band);
    EXPECT_EQ(preset.fixed_left, c.fixed_left);
    EXPECT_EQ(preset.right_margin_first, c.right_first);
    EXPECT_EQ(preset.right_margin_last, c.right_last);
  }
  Presentation_library lib;
  std::string error;
  ASSERT_TRUE(lib.add_stored("p", "columns\ncolumn TEXT \"A\" 1000\ncolumn TEXT \"B\" 1000\n", error)) << error;
  // A second text under the same name does not replace the first: its opening line "state" makes
  // it the state of presentation p. The lock line holds the preset key, the first scrolling column
  // and the first right column.
  ASSERT_TRUE(lib.add_stored("p", "state\nlock \"0/\" 2 -1\n", error)) << error;
  Presentation_header* h = lib.get_presentation(Presentation_signature_string("p"));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(write_presentation_state(*h), "state\nlock \"0/\" 2 -1\n");
  // In turn: a number missing, a negative left band, a right band below -1, a number too many, and
  // a word in place of a number. -1 is accepted only for the right band, where it means none.
  for (const char* bad : {"state\nlock \"0/\" 2\n", "state\nlock \"0/\" -1 -1\n", "state\nlock \"0/\" 1 -2\n",
                          "state\nlock \"0/\" 1 2 3\n", "state\nlock \"0/\" x 2\n"}) {
    SCOPED_TRACE(bad);
    Presentation_library other;
    EXPECT_FALSE(other.add_stored("q", bad, error));
    EXPECT_EQ(error, "line 2: lock: preset key, first scrolling column and first right column");
  }
}

// The columns shown or hidden in the column editor: applied by name, read
// and written back as the presentation's state; malformed lines are refused.
TEST(SavedColumnVisibility, NamesShowOrHideTheirColumnsAndTheStateReadsBackAsWritten) {
  Column_preset_definition preset;
  for (const char* n : {"A", "B", "C"}) {
    Column_definition_record column;
    column.name = n;
    preset.columns.push_back(column);
  }
  // The result tells whether any column changed, not whether every name was found: B is hidden,
  // the unknown name is passed over, and the call returns true.
  EXPECT_TRUE(apply_column_visibility(preset, {{"B", false}, {"missing", false}}));
  EXPECT_FALSE(preset.columns[1].visible);
  EXPECT_TRUE(preset.columns[0].visible && preset.columns[2].visible);
  EXPECT_FALSE(apply_column_visibility(preset, {{"B", false}, {"A", true}}));  // already so
  EXPECT_TRUE(apply_column_visibility(preset, {{"B", true}}));
  EXPECT_TRUE(preset.columns[1].visible);

  Presentation_library lib;
  std::string error;
  ASSERT_TRUE(lib.add_stored("p", "columns\ncolumn TEXT \"A\" 1000\ncolumn TEXT \"B c\" 1000\n", error)) << error;
  const char* state = "state\nvisible \"0/\" \"A\" 1 \"B c\" 0\n";
  ASSERT_TRUE(lib.add_stored("p", state, error)) << error;
  Presentation_header* h = lib.get_presentation(Presentation_signature_string("p"));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(write_presentation_state(*h), state);
  const auto* shown = dynamic_cast<const Column_visibility_component*>(h->find(component_kind::column_visibility));
  ASSERT_NE(shown, nullptr);
  // The component keeps the pairs in the order of the text, and a name with a space stays whole
  // because of its quotes.
  EXPECT_EQ(shown->columns, (std::vector<std::pair<std::string, bool>>{{"A", true}, {"B c", false}}));
  // The messages differ by what is missing: the whole content, the flag after a name, a flag other
  // than 1 or 0, or the closing quote. A quoted value has to end on its own line.
  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {
      {"state\nvisible\n", "line 2: visible: preset key, column names and 1 or 0"},
      {"state\nvisible \"0/\" \"A\"\n", "line 2: visible: 1 or 0 after each column name"},
      {"state\nvisible \"0/\" \"A\" 2\n", "line 2: visible: 1 or 0 after each column name"},
      {"state\nvisible \"0/\" \"A\" 1 \"B\n", "line 2: visible: unterminated text"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    Presentation_library other;
    EXPECT_FALSE(other.add_stored("q", b.text, error));
    EXPECT_EQ(error, b.error);
  }
}

// The widths a user gave columns: applied by name, a later width of a name
// replacing the earlier one, read and written back as the presentation's
// state; malformed lines are refused.
TEST(SavedColumnWidths, NamesGiveTheirColumnsTheWidthAndTheStateReadsBackAsWritten) {
  Column_preset_definition preset;
  for (const char* n : {"A", "B", "C"}) {
    Column_definition_record column;
    column.name = n;
    column.width = 1000;
    preset.columns.push_back(column);
  }
  EXPECT_TRUE(apply_column_widths(preset, {{"B", 2500}, {"missing", 9000}}));
  EXPECT_EQ(preset.columns[1].width, 2500);
  EXPECT_EQ(preset.columns[0].width, 1000);
  EXPECT_EQ(preset.columns[2].width, 1000);
  EXPECT_FALSE(apply_column_widths(preset, {{"B", 2500}, {"A", 1000}}));  // already so
  // A negative width is clamped to 0 when it is applied, and going from 1000 to 0 counts as a
  // change. The state text is stricter and refuses -1, as the table below shows.
  EXPECT_TRUE(apply_column_widths(preset, {{"C", -5}}));
  EXPECT_EQ(preset.columns[2].width, 0);
  Column_width_component widths;
  widths.set("A", 100);
  widths.set("B", 200);
  // Setting A again replaces its width where it stands, so A stays before B.
  widths.set("A", 300);
  EXPECT_EQ(widths.columns, (std::vector<std::pair<std::string, std::int32_t>>{{"A", 300}, {"B", 200}}));

  Presentation_library lib;
  std::string error;
  ASSERT_TRUE(lib.add_stored("p", "columns\ncolumn TEXT \"A\" 1000\ncolumn TEXT \"B c\" 1000\n", error)) << error;
  // The names are in the reverse of the column order on purpose: the state has to be written back
  // in the order it was read, not in the order of the columns. A width of 0 is valid here.
  const char* state = "state\nwidth \"0/\" \"B c\" 3250 \"A\" 0\n";
  ASSERT_TRUE(lib.add_stored("p", state, error)) << error;
  Presentation_header* h = lib.get_presentation(Presentation_signature_string("p"));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(write_presentation_state(*h), state);
  const auto* read = dynamic_cast<const Column_width_component*>(h->find(component_kind::column_width));
  ASSERT_NE(read, nullptr);
  // Ties the key used in these texts to the code: "0/" is what column_preset_key returns for 0 and
  // an empty second argument.
  EXPECT_EQ(read->key, column_preset_key(0, {}));
  EXPECT_EQ(read->columns, (std::vector<std::pair<std::string, std::int32_t>>{{"B c", 3250}, {"A", 0}}));
  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {
      {"state\nwidth\n", "line 2: width: preset key, column names and widths"},
      {"state\nwidth \"0/\"\n", "line 2: width: preset key, column names and widths"},
      {"state\nwidth \"0/\" \"A\"\n", "line 2: width: preset key, column names and widths"},
      {"state\nwidth \"0/\" \"A\" wide\n", "line 2: width: preset key, column names and widths"},
      {"state\nwidth \"0/\" \"A\" -1\n", "line 2: width: a width of 0 or more after each column name"},
      {"state\nwidth \"0/\" \"A\" 1 \"B\n", "line 2: width: unterminated text"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    Presentation_library other;
    EXPECT_FALSE(other.add_stored("q", b.text, error));
    EXPECT_EQ(error, b.error);
  }
}

TEST(SavedColumnOrder, NamesOrderTheColumnsAndTheRestKeepTheirPlaceAfterThem) {
  // Names are taken in turn and each claims a column not yet taken; columns left over follow in
  // their old order. X, B, A passes over X, places B and A, then C. B, B places B once, then A and
  // C. The flag tells whether the order changed.
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> want;
    bool moved;
  } cases[] = {
      {"all named", {"C", "A", "B"}, {"C", "A", "B"}, true},
      {"the same order", {"A", "B", "C"}, {"A", "B", "C"}, false},
      {"a column the names miss goes after them", {"C", "A"}, {"C", "A", "B"}, true},
      {"a name no column has is passed over", {"X", "B", "A"}, {"B", "A", "C"}, true},
      {"no names", {}, {"A", "B", "C"}, false},
      {"a name twice takes one column", {"B", "B"}, {"B", "A", "C"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Column_preset_definition preset;
    for (const char* n : {"A", "B", "C"}) {
      Column_definition_record column;
      column.name = n;
      // The width is derived from the letter, 1065 for A and 1066 for B, so a name that moved
      // without the rest of its column shows up in the check after the move.
      column.width = 1000 + n[0];
      preset.columns.push_back(column);
    }
    EXPECT_EQ(apply_column_order(preset, c.names), c.moved);
    std::vector<std::string> names;
    for (const auto& column : preset.columns) {
      names.push_back(column.name);
      EXPECT_EQ(column.width, 1000 + column.name[0]);
    }
    EXPECT_EQ(names, c.want);
  }
  // the order travels in the state text
  Presentation_library lib;
  std::string error;
  ASSERT_TRUE(lib.add_stored("p", "columns\ncolumn TEXT \"A\" 1000\ncolumn TEXT \"B\" 1000\n", error)) << error;
  ASSERT_TRUE(lib.add_stored("p", "state\norder \"0/\" \"B\" \"A\"\n", error)) << error;
  Presentation_header* h = lib.get_presentation(Presentation_signature_string("p"));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(write_presentation_state(*h), "state\norder \"0/\" \"B\" \"A\"\n");
  EXPECT_FALSE(lib.add_stored("q", "state\norder \"0/\" \"open\n", error));
  EXPECT_EQ(error, "line 2: order: unterminated text");
}

TEST(SavedViewState, StateTextsApplyInAnyOrderAndRefuseWhatTheyCannotCarry) {
  // The fields are the key, the version, the top row and then the steps of the path: here version
  // 1, row 12, and the steps A and #0:3.
  const std::string state = "state\npath \"k#v1\" 1 12 \"A\" \"#0:3\"\n";
  // Runs both orders, because the library may meet the state before the presentation it belongs to
  // and has to hold it until then.
  for (bool state_first : {true, false}) {
    SCOPED_TRACE(state_first ? "state first" : "presentation first");
    Presentation_library lib;
    std::string error;
    if (state_first) {
      ASSERT_TRUE(lib.add_stored("p", state, error)) << error;
    }
    ASSERT_TRUE(lib.add_stored("p", "settings\nsave_scroll\n", error)) << error;
    if (!state_first) {
      ASSERT_TRUE(lib.add_stored("p", state, error)) << error;
    }
    Presentation_header* h = lib.get_presentation(Presentation_signature_string("p"));
    ASSERT_NE(h, nullptr);
    // Two texts were added under p, yet there is no base presentation to iterate over, so the path
    // found below is the header's own.
    EXPECT_TRUE(lib.init_iterator_for_base_repositories_iteration(h->signature()).empty());
    auto* path = dynamic_cast<Tree_path_component*>(find_or_clone(*h, lib, component_kind::tree_path, "k#v1"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->top_row, 12);
    EXPECT_EQ(path->path, (std::vector<std::string>{"A", "#0:3"}));
    // The settings given by the presentation's text are still there beside the path, whichever of
    // the two came first.
    EXPECT_NE(h->find(component_kind::general_settings), nullptr);
    EXPECT_EQ(write_presentation_state(*h), state);
  }
  // A state text takes saved view state only, so a "columns" line in it is refused. A path needs
  // its top row, which may not be negative, and the steps after it are optional but must be
  // closed.
  struct Case {
    const char* text;
    const char* error;
  } bad[] = {
      {"state\ncolumns\n", "line 2: only saved view state follows state"},
      {"state\npath \"k\" 1\n", "line 2: path: key, version and top row"},
      {"state\npath \"k\" 1 -4\n", "line 2: path: key, version and top row"},
      {"state\npath \"k\" 1 2 \"open\n", "line 2: path: unterminated text"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.text);
    Presentation_library lib;
    std::string error;
    EXPECT_FALSE(lib.add_stored("p", c.text, error));
    EXPECT_EQ(error, c.error);
  }
}

// A root item saved with the state goes onto the general settings the
// presentation has, whichever comes first, and leaves their other settings.
TEST(SavedRootItem, TheRootItemJoinsTheSettingsAndReadsBackAsWritten) {
  // The line gives the settings key, the root item's id and the id of its type, read back below as
  // 12 and 7.
  const std::string state = "state\nroot \"\" 12 7\n";
  struct Presentation_case {
    const char* text;
    const char* kept_setting;  // setting 9, null when the text has no settings
  } presentations[] = {{"settings\nsetting 9 \"(nowhere)\"\n", "(nowhere)"}, {"columns\ncolumn TEXT \"Name\" 100\n", nullptr}};
  // Four runs: each presentation with the state before it and after it. The second presentation
  // has no settings of its own, so its run shows that the root item brings settings into being.
  for (const Presentation_case& p : presentations)
    for (bool state_first : {true, false}) {
      SCOPED_TRACE(std::string(p.text) + (state_first ? ", state first" : ", presentation first"));
      Presentation_library lib;
      std::string error;
      if (state_first) {
        ASSERT_TRUE(lib.add_stored("p", state, error)) << error;
      }
      ASSERT_TRUE(lib.add_stored("p", p.text, error)) << error;
      if (!state_first) {
        ASSERT_TRUE(lib.add_stored("p", state, error)) << error;
      }
      Presentation_header* h = lib.get_presentation(Presentation_signature_string("p"));
      ASSERT_NE(h, nullptr);
      const auto* settings = dynamic_cast<const General_spreadsheet_presentation_settings*>(
          find_or_clone(*h, lib, component_kind::general_settings, ""));
      ASSERT_NE(settings, nullptr);
      EXPECT_EQ(get_root_item_id(*settings), 12);
      EXPECT_EQ(get_root_item_type_id(*settings), 7);
      // Setting 9 is looked at beside the root item: it must keep its text where the presentation
      // gave one, and must stay absent where it gave none.
      const std::string* nine = settings->get_expression_def(9);
      if (p.kept_setting) {
        ASSERT_NE(nine, nullptr);
        EXPECT_EQ(*nine, p.kept_setting);
      } else {
        EXPECT_EQ(nine, nullptr);
      }
      EXPECT_EQ(write_presentation_state(*h), state);
    }
  // settings without a root item write none
  Presentation_library lib;
  std::string error;
  ASSERT_TRUE(lib.add_stored("q", "settings\nsetting 9 \"x\"\n", error)) << error;
  // Setting 9 belongs to the presentation's definition and is not view state, so only the opening
  // line is written.
  EXPECT_EQ(write_presentation_state(*lib.get_presentation(Presentation_signature_string("q"))), "state\n");
  for (const char* bad : {"state\nroot \"\" 12\n", "state\nroot \"\" twelve 7\n", "state\nroot \"\" 12 7 1\n",
                          "state\nroot\n"}) {
    SCOPED_TRACE(bad);
    Presentation_library refused;
    EXPECT_FALSE(refused.add_stored("p", bad, error));
    EXPECT_EQ(error, "line 2: root: settings key, root item id and root item type id");
  }
}

}  // namespace

// The main column a combo's drop-down remembers lives in the general settings
// in use and travels in the state text: onto a presentation the program
// makes later (the drop-down's own), or onto the settings a stored one has.
TEST(SavedComboMemory, TheRememberedColumnTravelsInTheStateTextAndKeepsTheOtherSettings) {
  const Presentation_signature key = Presentation_signature_string("Activity__Road.Locations");
  {
    SCOPED_TRACE("a presentation made after the state was read");
    Presentation_library lib;
    std::string error;
    // The value is 15 times 2^28 plus 90, that is 4026531840 + 90. It is above the largest signed
    // 32 bit number, so it must be read and written as unsigned.
    const std::string state = "state\ncombo 4026531930\n";  // column 15, 90 pixels: the top bit set
    ASSERT_TRUE(lib.add_stored(key.name, state, error)) << error;
    // A state alone does not make a presentation. The text is held under its name, and
    // create_presentation below applies it when it makes the header.
    EXPECT_EQ(lib.get_presentation(key), nullptr);
    Presentation_header* h = lib.create_presentation(key);
    ASSERT_NE(h, nullptr);
    const auto* s = h->find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->combo_column_memory, 0xF000005Au);
    EXPECT_EQ(write_presentation_state(*h), state);
    // made again: the same presentation, nothing applied twice
    EXPECT_EQ(lib.create_presentation(key), h);
  }
  for (bool state_first : {true, false}) {
    SCOPED_TRACE(state_first ? "a stored presentation, state first" : "a stored presentation, state after");
    Presentation_library lib;
    std::string error;
    // 268435546 is 2^28 + 90: 1 in the top four bits and 90 in the bits below, as the check of the
    // word spells out.
    const char* state = "state\ncombo 268435546\n";
    if (state_first) {
      ASSERT_TRUE(lib.add_stored("p", state, error)) << error;
    }
    ASSERT_TRUE(lib.add_stored("p", "settings\nsetting 0 \"Gantt\"\nrow_height 500\n", error)) << error;
    if (!state_first) {
      ASSERT_TRUE(lib.add_stored("p", state, error)) << error;
    }
    Presentation_header* h = lib.get_presentation(Presentation_signature_string("p"));
    ASSERT_NE(h, nullptr);
    const auto* s = h->find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->combo_column_memory, (1u << 28) | 90u);
    // The state sets the combo word alone: setting 0 and the row height from the presentation's
    // text must come through in both orders.
    ASSERT_NE(s->get_expression_def(0), nullptr);
    EXPECT_EQ(*s->get_expression_def(0), "Gantt");
    EXPECT_EQ(s->custom_row_height, 500);
    EXPECT_EQ(write_presentation_state(*h), state);
  }
  {
    SCOPED_TRACE("an older state without it");
    Presentation_library lib;
    std::string error;
    ASSERT_TRUE(lib.add_stored("p", "settings\nrow_height 500\n", error)) << error;
    ASSERT_TRUE(lib.add_stored("p", "state\nlock \"0/\" 1 -1\n", error)) << error;
    Presentation_header* h = lib.get_presentation(Presentation_signature_string("p"));
    ASSERT_NE(h, nullptr);
    const auto* s = h->find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings);
    ASSERT_NE(s, nullptr);
    // Zero stands for nothing remembered, and the writer then leaves the combo line out, so a
    // state without it is written back unchanged.
    EXPECT_EQ(s->combo_column_memory, 0u);
    EXPECT_EQ(write_presentation_state(*h), "state\nlock \"0/\" 1 -1\n");
  }
  // The word is one unsigned 32 bit number: no value, a word, two values and a negative one are
  // refused, and so is 4294967296, which is 2^32 and one more than fits.
  for (const char* bad : {"state\ncombo\n", "state\ncombo x\n", "state\ncombo 1 2\n", "state\ncombo -1\n",
                          "state\ncombo 4294967296\n"}) {
    SCOPED_TRACE(bad);
    Presentation_library lib;
    std::string error;
    EXPECT_FALSE(lib.add_stored("p", bad, error));
    EXPECT_EQ(error, "line 2: combo: the remembered column word");
  }
}

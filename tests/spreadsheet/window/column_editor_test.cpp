#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "platform/kernel/object_model/q_store.h"
#include "spreadsheet/window/column_editor.h"
#include "spreadsheet/window/column_editor_lists.h"
#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

// Takes the place of the modal window: run_modal() reaches the test's lambda through run(), and
// the lambda's result is the user's answer, true for OK and false for Cancel. act must be set
// before run_modal(), since calling an empty std::function throws.
struct Window : iColumn_editor_window {
  std::function<bool(Column_editor&)> act;
  bool run(Column_editor& editor) override { return act(editor); }
};

// Keeps the editor's column order and leaves out the hidden columns, so a test can compare
// visibility and order in one go.
std::vector<std::string> shown(const Column_editor& e) {
  std::vector<std::string> out;
  for (const Column_editor_entry& c : e.columns())
    if (c.visible) out.push_back(c.name);
  return out;
}

// One header and one contract serve several runs in a test, so what an applied run stores is there
// for the next. contract.preset points at the member preset, so changes a derived fixture makes to
// that member after this SetUp are still seen through the contract.
struct Presets_editor : ::testing::Test {
  Presentation_header header{Presentation_signature_string("p")};
  Column_preset_definition preset;
  Presentation_contract contract;
  Window window;
  void SetUp() override {
    for (const char* n : {"Name", "Start", "Finish"}) {
      Column_definition_record c;
      c.name = n;
      preset.columns.push_back(c);
    }
    preset.flags = component_flags::present;
    header_put(header, preset);
    contract.preset = &preset;
  }
  // Builds a new editor per call, so unsaved state cannot leak from one run into the next. The
  // window and its script are set before run_modal(), and the outcome code that comes back tells
  // what the run changed: nothing, the columns or the collection.
  int run(std::function<bool(Column_editor&)> act) {
    Column_editor editor(&header, "tree", Source_kind::store_collection, contract, nullptr);
    editor.set_window(&window);
    window.act = std::move(act);
    return editor.run_modal();
  }
  // The const_cast is there because this helper is const while the lookup takes a modifiable
  // header; the helper itself changes nothing through it.
  std::vector<std::string> saved() const {
    return saved_column_preset_names(const_cast<Presentation_header&>(header), nullptr, preset.key);
  }
};

}  // namespace

// Covers the life of a named preset: save, load and delete each take effect inside the session at
// once, but reach the header for good only if the session ends with true.
TEST_F(Presets_editor, SavedPresetsStayOnlyWhenApplied) {
  // saved, then cancelled: no trace
  EXPECT_EQ(run([](Column_editor& e) {
              std::string error;
              // The chain ends in false, so the session is cancelled whatever the two edits
              // return.
              return e.set_visible(1, false) && e.save_preset("short", error) && false;
            }),
            column_editor_outcome::none);
  EXPECT_TRUE(saved().empty());
  // saved, then applied: kept with the columns as edited
  EXPECT_EQ(run([](Column_editor& e) {
              std::string error;
              e.set_visible(1, false);
              EXPECT_TRUE(e.save_preset("short", error)) << error;
              // A name made only of blanks counts as no name. The refusal fills error and leaves
              // the earlier save of "short" in place, as the list read after the run shows.
              EXPECT_FALSE(e.save_preset(" ", error));
              EXPECT_EQ(error, "A preset needs a name.");
              return true;
            }),
            column_editor_outcome::columns);
  ASSERT_EQ(saved(), std::vector<std::string>{"short"});

  // a preset loaded by name is what the editor shows and applies
  std::vector<std::string> seen;
  EXPECT_EQ(run([&](Column_editor& e) {
              EXPECT_EQ(e.preset_names(), std::vector<std::string>{"short"});
              EXPECT_FALSE(e.load_preset("gone"));
              // Two things show here. The failed load of "gone" left the columns alone, and Start
              // is visible again although the run before applied it hidden: the editor starts from
              // the preset the contract points at, in which all three columns are visible.
              EXPECT_EQ(shown(e), (std::vector<std::string>{"Name", "Start", "Finish"}));
              EXPECT_TRUE(e.load_preset("short"));
              // Copied out of the session because the editor is gone once run() returns.
              seen = shown(e);
              return true;
            }),
            column_editor_outcome::columns);
  EXPECT_EQ(seen, (std::vector<std::string>{"Name", "Finish"}));
  // find() by kind gives the unnamed working preset even though "short" is stored in the same
  // header; the empty entry_name checked below confirms it. Loading "short" therefore copies its
  // content into the working preset and does not carry the name over.
  auto* working = static_cast<Column_preset_definition*>(header.find(component_kind::columns_preset));
  ASSERT_NE(working, nullptr);
  EXPECT_FALSE(working->columns.at(1).is_visible());
  EXPECT_TRUE(working->entry_name.empty());

  // deleted and cancelled: back; deleted and applied: gone, the working preset untouched
  run([](Column_editor& e) { return e.delete_preset("short") && false; });
  EXPECT_EQ(saved(), std::vector<std::string>{"short"});
  run([](Column_editor& e) {
    EXPECT_FALSE(e.delete_preset("gone"));
    return e.delete_preset("short");
  });
  EXPECT_TRUE(saved().empty());
  // Compares addresses, not contents: after one cancelled and one applied delete the header still
  // holds the very same working preset object, so pointers to it stay good across both runs.
  EXPECT_EQ(header.find(component_kind::columns_preset), working);
}

// --- tree levels ---

namespace {

// Adds grouping instructions to the preset fixture: one group level, Location, above the item
// rows. That is the smallest tree in which levels can be added, moved and deleted while the item
// rows keep their own order and expressions.
struct Tree_levels : Presets_editor {
  Auto_collector_instructions instructions;
  void SetUp() override {
    // Must come first: the base fills preset.columns, which the lines below index, and sets
    // contract.preset.
    Presets_editor::SetUp();
    // The same key the editors are opened with.
    instructions.key = "tree";
    instructions.flags = component_flags::present;
    instructions.definition.group_by = {"Location"};
    instructions.definition.group_items = {"self.Location"};
    // One entry more than group_by: entry i orders level i, and the entry after the last level
    // orders the item rows.
    instructions.definition.order_by = {{"Name", false}, {"Start", true}};  // the group level, the item rows
    contract.collector_instructions = &instructions;
    // the group rows show the group's value, the item rows the name
    preset.columns[0].expressions = {
        {{-1, 7}, "every level"}, {{0, column_expr::source}, "=group"}, {{1, column_expr::source}, "Name"}};
    // One group level plus the item rows. The expression map is keyed by set index and kind of
    // expression, so set 0 belongs to the group rows and set 1 to the item rows, while index -1
    // stands outside that numbering.
    preset.level_count = 2;
  }
  // The same session as run(), but through the simple editor, so the tests can show that both
  // editors compile tree levels alike.
  int run_simple(std::function<bool(Column_editor&)> act) {
    Simple_column_editor editor(&header, "tree", Source_kind::store_collection, contract);
    editor.set_window(&window);
    window.act = std::move(act);
    return editor.run_modal();
  }
  // Null until an applied run has stored instructions, because SetUp hands them to the contract
  // and not to the header. The header owns the result, so fetch it again after a run instead of
  // keeping an old pointer.
  const Auto_collector_instructions* stored() {
    return static_cast<const Auto_collector_instructions*>(header.find(component_kind::auto_collector));
  }
};

}  // namespace

TEST_F(Tree_levels, EveryLevelPropertyReadsBackAsItsFieldKeepsIt) {
  struct Case {
    const char* name;
    variant written;
    variant read;  // what reads back, as an integer or a text
  };
  // The results show the width of the field behind each property. In the 16-bit ones values wrap
  // at 65536: -1 reads back as 65535, 65537 as 1, and 70000 as 70000 - 65536 = 4464. The user tag
  // has 8 bits, so 300 gives 300 - 256 = 44. The order direction is signed and keeps -1. Of the
  // text "12ab" the leading digits count, an empty value or a null date becomes 0, and the summary
  // switch turns 5 into 1.
  const Case cases[] = {
      {"Expression set index", variant("12ab"), variant(12)},
      {"Expression set index", variant(), variant(0)},
      {"Expression set index", variant(-1), variant(65535)},
      {"Reference", variant(65537), variant(1)},
      {"Reference", variant(vq_date()), variant(0)},
      {"Order by", variant("Start"), variant("Start")},
      {"Group by", variant("Type"), variant("Type")},
      {"Filter", variant("Duration > 2"), variant("Duration > 2")},
      {"Order direction", variant(-1), variant(-1)},
      {"Show summary lines", variant(5), variant(1)},
      {"Show summary lines", variant(0), variant(0)},
      {"Display to level", variant(70000), variant(4464)},
      {"User tag", variant(300), variant(44)},
  };
  run([&](Column_editor& e) {
    EXPECT_EQ(e.tree_levels().size(), 1u);
    for (const Case& c : cases) {
      // All cases write to the same level, one after the other, so a case also shows that the new
      // value replaces the old: the empty value brings the index from 12 back to 0.
      e.value_to_expression_set(c.name, c.written, 0);
      const variant got = e.expression_set_to_value(c.name, 0);
      // The type code is compared besides the text, because the integer 1 and the text "1" print
      // alike.
      EXPECT_EQ(got.GetTypeCode(), c.read.GetTypeCode()) << c.name;
      EXPECT_EQ(std::string(got.to_string().c_str()), std::string(c.read.to_string().c_str())) << c.name;
    }
    // the flag is one bit among the others
    EXPECT_EQ(e.tree_levels()[0].flags, 0u);
    e.value_to_expression_set("Show summary lines", variant(5), 0);
    // The written 5 is treated as "on" and is not stored as a number; had it been stored as it is,
    // the flags would be 5 and other bits could change with it.
    EXPECT_EQ(e.tree_levels()[0].flags, Tree_preview_item::show_summary_lines);
    // a column's property name, and a level not there, give and change nothing
    const Tree_preview_item before = e.tree_levels()[0];
    EXPECT_TRUE(e.expression_set_to_value("Caption", 0).IsEmpty());
    e.value_to_expression_set("Caption", variant("x"), 0);
    // The tree has one level, index 0. The item rows are not counted as a level, so index 1 does
    // not exist.
    EXPECT_TRUE(e.expression_set_to_value("Group by", 1).IsEmpty());
    e.value_to_expression_set("Group by", variant("x"), 1);
    EXPECT_EQ(e.tree_levels()[0], before);
    return false;
  });
}

TEST_F(Tree_levels, LevelsCompileIntoNewInstructionsOnlyWhenApplied) {
  // Both runs below play this same edit, so the only difference between them is the answer at the
  // end.
  const auto edit = [](Column_editor& e) {
    EXPECT_TRUE(e.set_list_mode(column_list_mode::tree_levels));
    EXPECT_EQ(std::string(e.expression_set_to_value("Group by", 0).to_string().c_str()), "Location");
    // The new level goes in after the given one, here at index 1, which is why the two writes
    // below address level 1.
    EXPECT_TRUE(e.add_tree_level(0));
    e.value_to_expression_set("Group by", variant("Type"), 1);
    e.value_to_expression_set("Order direction", variant(1), 1);
    EXPECT_TRUE(e.move_tree_level(1, -1));  // Type first
    // Type is already on top, so there is nowhere to go and the move reports false. A step that is
    // too long but can still move the level is cut short and succeeds, as the "-5" case in the
    // reference test shows.
    EXPECT_FALSE(e.move_tree_level(0, -1));
  };
  // cancelled: no trace
  EXPECT_EQ(run_simple([&](Column_editor& e) {
              edit(e);
              return false;
            }),
            column_editor_outcome::none);
  EXPECT_EQ(stored(), nullptr);
  // applied: the table regroups from the new instructions
  EXPECT_EQ(run_simple([&](Column_editor& e) {
              edit(e);
              return true;
            }),
            column_editor_outcome::collection);
  const Auto_collector_instructions* compiled = stored();
  ASSERT_NE(compiled, nullptr);
  EXPECT_EQ(compiled->definition.group_by, (std::vector<std::string>{"Type", "Location"}));
  // The lists run in parallel, one entry per level. Type was given no item expression, and its
  // empty string keeps "self.Location" at index 1 beside its own group.
  EXPECT_EQ(compiled->definition.group_items, (std::vector<std::string>{"", "self.Location"}));
  EXPECT_EQ(compiled->definition.order_by,
            (std::vector<Level_order>{{"", true}, {"Name", false}, {"Start", true}}));  // item rows' order last
  // the columns' expression sets follow the levels: the new level shows as the one it was added after
  const auto* columns = static_cast<const Column_preset_definition*>(header.find(component_kind::columns_preset));
  ASSERT_NE(columns, nullptr);
  // The sets are renumbered to the new level order. The level added after Location shared its set
  // 0; after the move Type is level 0 and Location level 1, so "=group" is written out under both
  // 0 and 1, and the item rows' "Name" goes from 1 to 2. The entry under -1 belongs to no single
  // level and keeps its key.
  const std::map<std::pair<int, int>, std::string> sets = {
      {{-1, 7}, "every level"}, {{0, column_expr::source}, "=group"}, {{1, column_expr::source}, "=group"},
      {{2, column_expr::source}, "Name"}};
  EXPECT_EQ(columns->columns.at(0).expressions, sets);
  // Two group levels and the item rows; this count has to agree with the highest set index plus
  // one.
  EXPECT_EQ(columns->level_count, 3);
  // a level deleted leaves the item rows' order in place
  EXPECT_EQ(run_simple([](Column_editor& e) {
              EXPECT_TRUE(e.delete_tree_level(0));
              EXPECT_FALSE(e.delete_tree_level(5));
              return true;
            }),
            column_editor_outcome::collection);
  EXPECT_TRUE(stored()->definition.group_by.empty());
  // The entry {"Name", false} went with its level. What was the second entry is now the first, and
  // it is still the order of the item rows.
  EXPECT_EQ(stored()->definition.order_by, (std::vector<Level_order>{{"Start", true}}));
  // columns only: the collection is not touched
  EXPECT_EQ(run_simple([](Column_editor& e) { return e.set_visible(0, false); }), column_editor_outcome::columns);
}

// A level's reference is kept as a number, so each insert, move or delete has to renumber the
// references of the other levels. The test checks that by showing the name of the level referred
// to instead of its number.
TEST_F(Tree_levels, ReferencesKeepNamingTheirLevelsAsLevelsAreAddedMovedAndDeleted) {
  // levels A, B, C: B refers to A, C to B; each level shown as "group>the group it names"
  const auto shown = [](const Column_editor& e) {
    std::vector<std::string> out;
    const auto& levels = e.tree_levels();
    for (const Tree_preview_item& l : levels) {
      // References count from 1, and 0 means none. The upper bound keeps a number beyond the last
      // level from indexing past the vector; such a level shows "-" too.
      const bool names = l.reference != 0 && l.reference <= levels.size();
      out.push_back(l.group_by + ">" + (names ? levels[l.reference - 1u].group_by : std::string("-")));
    }
    return out;
  };
  struct Case {
    const char* what;
    std::function<bool(Column_editor&)> act;
    std::vector<std::string> levels;
  };
  // The start is A with 0, B with 1 and C with 2. Moving C up one gives A, C, B: C must now hold 3
  // to keep naming B, while B keeps 1. Deleting A turns B's reference into 0 and C's from 2 into
  // 1. Deleting B leaves C with none, not with the level that took B's place. A new level after A
  // pushes B and C down, and itself comes out naming the fourth level, C.
  const Case cases[] = {
      {"the last moved up one", [](Column_editor& e) { return e.move_tree_level(2, -1); }, {"A>-", "C>B", "B>A"}},
      {"the first moved to the end", [](Column_editor& e) { return e.move_tree_level(0, 2); }, {"B>A", "C>B", "A>-"}},
      {"the last moved to the top", [](Column_editor& e) { return e.move_tree_level(2, -5); }, {"C>B", "A>-", "B>A"}},
      {"the named first deleted", [](Column_editor& e) { return e.delete_tree_level(0); }, {"B>-", "C>B"}},
      {"the middle deleted", [](Column_editor& e) { return e.delete_tree_level(1); }, {"A>-", "C>-"}},
      {"a new level after the first", [](Column_editor& e) { return e.add_tree_level(0); },
       {"A>-", ">C", "B>A", "C>B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own cancelled session, so it starts from the same three levels and leaves
    // nothing for the next.
    run([&](Column_editor& e) {
      EXPECT_TRUE(e.set_list_mode(column_list_mode::tree_levels));
      EXPECT_TRUE(e.add_tree_level(0));
      EXPECT_TRUE(e.add_tree_level(1));
      const char* groups[] = {"A", "B", "C"};
      for (int i = 0; i < 3; ++i) {
        e.value_to_expression_set("Group by", variant(groups[i]), i);
        // Writing i gives level 0 no reference and each later level the one just above it, since i
        // counted from 1 is the level before i counted from 0. It also overwrites whatever
        // reference add_tree_level gave the new levels.
        e.value_to_expression_set("Reference", variant(i), i);
      }
      // Checks the starting point, so that a wrong result below can be laid to the edit under test
      // and not to the setup.
      EXPECT_EQ(shown(e), (std::vector<std::string>{"A>-", "B>A", "C>B"}));
      EXPECT_TRUE(c.act(e));
      EXPECT_EQ(shown(e), c.levels);
      return false;
    });
  }
  // cancelled every time: nothing stored
  EXPECT_EQ(stored(), nullptr);
}

// The tree is judged by its final state, not by whether it was touched. That matters because new
// instructions make the rows be collected anew, which the "columns" outcome spares.
TEST_F(Tree_levels, ATreeEditedBackToWhatItWasStoresNoInstructionsAndTheRowsStay) {
  // a level added and deleted again, a level moved there and back
  EXPECT_EQ(run([](Column_editor& e) {
              EXPECT_TRUE(e.set_list_mode(column_list_mode::tree_levels));
              EXPECT_TRUE(e.add_tree_level(0));
              EXPECT_TRUE(e.move_tree_level(1, -1));
              // Step by step: Location; Location, new; new, Location; Location, new. The new level
              // is at index 1 again and the delete takes it, not Location.
              EXPECT_TRUE(e.move_tree_level(0, 1));
              EXPECT_TRUE(e.delete_tree_level(1));
              return true;
            }),
            column_editor_outcome::columns);
  EXPECT_EQ(stored(), nullptr);
  // the tree as it was, but another "Auto expand level": the rows are collected anew
  EXPECT_EQ(run([](Column_editor& e) { return e.set_setting("Auto expand level", variant(2)); }),
            column_editor_outcome::collection);
  ASSERT_NE(stored(), nullptr);
  EXPECT_EQ(stored()->definition.group_by, std::vector<std::string>{"Location"});
}

// A named preset is more than columns: the tree and the settings are stored beside it under the
// same entry name, and they must be saved, loaded, cancelled and deleted as one.
TEST_F(Tree_levels, ANamedPresetSwitchesTheColumnsTheTreeAndTheSettingsTogether) {
  // Changes one thing in each of the three parts, a second level "Type", the third column hidden
  // and a row height of 700, so that loading the preset can be checked part by part.
  const auto save_typed = [](Column_editor& e) {
    EXPECT_TRUE(e.set_list_mode(column_list_mode::tree_levels));
    EXPECT_TRUE(e.add_tree_level(0));
    e.value_to_expression_set("Group by", variant("Type"), 1);
    EXPECT_TRUE(e.set_visible(2, false));
    EXPECT_TRUE(e.set_setting("Custom row height", variant(700)));
    std::string error;
    EXPECT_TRUE(e.save_preset("typed", error)) << error;
  };
  // saved and cancelled: no trace of the preset, its tree or its settings
  run([&](Column_editor& e) {
    save_typed(e);
    return false;
  });
  EXPECT_TRUE(saved().empty());
  EXPECT_EQ(stored(), nullptr);
  // Goes over the whole header, since a saved preset leaves several components of different kinds
  // and a leftover of one of them would not show in the list of preset names.
  for (const auto& c : header.stored()) EXPECT_TRUE(c->entry_name.empty()) << c->kind;
  // saved, then closed without applying the edits themselves
  header_put(header, General_spreadsheet_presentation_settings{});
  std::vector<std::string> names;
  run([&](Column_editor& e) {
    save_typed(e);
    // Read while the session is still open: the save shows in the list at once, even though the
    // cancel below takes it back.
    names = e.preset_names();
    return false;  // the saves are put back...
  });
  EXPECT_EQ(names, std::vector<std::string>{"typed"});
  run([&](Column_editor& e) {
    save_typed(e);
    return true;  // ...unless the editor applies
  });
  ASSERT_EQ(saved(), std::vector<std::string>{"typed"});

  // a later run starts from the presentation's one-level tree and switches to the saved one
  const Auto_collector_instructions one_level = instructions;
  std::size_t levels_before = 0, levels_after = 0;
  std::vector<std::string> columns_after;
  variant height_after;
  EXPECT_EQ(run([&](Column_editor& e) {
              // Taken before the load, to show that the session did not open with the saved two
              // levels already in place.
              levels_before = e.tree_levels().size();
              EXPECT_TRUE(e.load_preset("typed"));
              levels_after = e.tree_levels().size();
              columns_after = shown(e);
              int kind = 0;
              height_after = e.setting("Custom row height", kind);
              return true;
            }),
            column_editor_outcome::collection);
  EXPECT_EQ(levels_before, 1u);
  EXPECT_EQ(levels_after, 2u);
  EXPECT_EQ(columns_after, (std::vector<std::string>{"Name", "Start"}));
  EXPECT_EQ(height_after.to_long(), 700);
  ASSERT_NE(stored(), nullptr);
  EXPECT_EQ(stored()->definition.group_by, (std::vector<std::string>{"Location", "Type"}));
  const auto* settings = static_cast<const General_spreadsheet_presentation_settings*>(
      header.find(component_kind::general_settings));
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->custom_row_height, 700);
  // the columns' sets were saved in the tree's numbering: the new level shows as the one it followed
  const auto* columns = static_cast<const Column_preset_definition*>(header.find(component_kind::columns_preset));
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ(columns->columns.at(0).get_expression_def(1, column_expr::source) != nullptr, true);
  // The item rows' expression was set 1 in the one-level tree; with Type as level 1 it must be
  // found under set 2.
  EXPECT_EQ(*columns->columns.at(0).get_expression_def(2, column_expr::source), "Name");
  (void)one_level;

  // deleting it takes its tree and settings with it
  run([](Column_editor& e) { return e.delete_preset("typed"); });
  EXPECT_TRUE(saved().empty());
  // The name must be gone from every component, not just from the column preset, or an orphaned
  // tree or settings entry would stay behind.
  for (const auto& c : header.stored()) EXPECT_NE(c->entry_name, "typed") << c->kind;
}

// The parts of a named preset normally switch together. If the saved tree's format is not the
// current one, the load still succeeds, but it takes the columns alone and the working tree stays.
TEST_F(Tree_levels, APresetWhoseTreeIsOfAnotherFormSwitchesItsColumnsAndKeepsTheWorkingTree) {
  run([](Column_editor& e) {
    EXPECT_TRUE(e.set_list_mode(column_list_mode::tree_levels));
    EXPECT_TRUE(e.add_tree_level(0));
    e.value_to_expression_set("Group by", variant("Type"), 1);
    EXPECT_TRUE(e.set_visible(2, false));
    std::string error;
    EXPECT_TRUE(e.save_preset("old", error)) << error;
    return true;
  });
  // the tree saved under the name comes from an older form
  const auto saved_tree = [&]() -> Auto_collector_instructions* {
    for (const auto& c : header.stored_content())
      if (c->kind == component_kind::auto_collector && c->entry_name == "old")
        return static_cast<Auto_collector_instructions*>(c.get());
    return nullptr;
  };
  ASSERT_NE(saved_tree(), nullptr);
  // Changed directly in the header's component after the save, as the editor writes the current
  // format.
  saved_tree()->format = 1009;
  // A copy of the one-level grouping, to compare with after the applied pass.
  const std::vector<std::string> working = instructions.definition.group_by;

  // The order matters: the applied pass rewrites the saved tree in the current format, so the
  // cancelled pass, which needs the other format still there, has to go first.
  for (const bool apply : {false, true}) {
    SCOPED_TRACE(apply ? "applied" : "cancelled");
    std::size_t levels_before = 0, levels_after = 0;
    std::vector<std::string> columns_after;
    run([&](Column_editor& e) {
      levels_before = e.tree_levels().size();
      EXPECT_TRUE(e.load_preset("old"));
      levels_after = e.tree_levels().size();
      columns_after = shown(e);
      return apply;
    });
    // The saved tree has two levels and the working tree one, so an equal count shows that the
    // saved tree was not taken.
    EXPECT_EQ(levels_after, levels_before);
    EXPECT_EQ(columns_after, (std::vector<std::string>{"Name", "Start"}));
    ASSERT_NE(saved_tree(), nullptr);
    if (apply) {
      // the name now keeps the working tree, in the current form
      EXPECT_EQ(saved_tree()->format, auto_code::current_format);
      // Applying saves the working tree back under the loaded name: "old" now groups by Location
      // alone, and the Type level it was saved with is gone.
      EXPECT_EQ(saved_tree()->definition.group_by, working);
    } else {
      EXPECT_EQ(saved_tree()->format, 1009);
    }
  }
}

namespace {

// Activities of a road, at a location (named) and of a crew (not named).
struct Road_types {
  // Declared before the type pointers, which point at types registered in this store. The object
  // therefore has to outlive the editors that are given those types.
  qStore store;
  qType* location = nullptr;
  qType* crew = nullptr;
  qType* activity = nullptr;
  qType* road = nullptr;
  Road_types() {
    qengine_resources& types = store.resources();
    // Location has a Name and Crew has just a Size. That difference decides how a level groups: by
    // "self.Location.Name" for the one and by the item itself, "self.Crew", for the other.
    location = types.add_type(10, "Location", {}, 0);
    crew = types.add_type(11, "Crew", {}, 0);
    activity = types.add_type(12, "Activity", {}, 0);
    road = types.add_type(13, "Road", {}, 0);
    (void)location->add_property({"Name", Property_kind::string, {}, {}, 0});
    (void)crew->add_property({"Size", Property_kind::i32, {}, {}, 0});
    (void)activity->add_property({"Name", Property_kind::string, {}, {}, 0});
    (void)activity->add_property({"Duration", Property_kind::i32, {}, {}, 0});
    (void)activity->add_property({"Location", Property_kind::item_ref, {}, "Location", 0});
    (void)activity->add_property({"Crew", Property_kind::item_ref, {}, "Crew", 0});
    (void)road->add_property({"Activities", Property_kind::collection, {}, "Activity", 0});
  }
};

}  // namespace

// In the tree levels the template list's attributes and associations go
// into the levels: an attribute into a column's cell of a level, an
// association as a new level or as the chosen level's grouping; OK
// compiles them.
TEST_F(Tree_levels, AttributesAndAssociationsOfTheRowTypeGoIntoTheLevels) {
  Road_types types;
  // the row type: the one the instructions name, else the target of the root's collection shown
  contract.root = qItem_ptr(types.store.create_item(*types.road, "R"));
  // A row type named in the instructions is enough on its own; no source collection is set yet.
  // Once the name is cleared below, the type comes from the root instead: Road's "Activities"
  // holds Activity items. A collection the root does not have gives null and no error.
  instructions.definition.row_type = "Activity";
  EXPECT_EQ(Column_editor(&header, "tree", Source_kind::store_collection, contract, nullptr).row_type(),
            types.activity);
  instructions.definition.row_type.clear();
  instructions.source_collection = "Activities";
  EXPECT_EQ(Column_editor(&header, "tree", Source_kind::store_collection, contract, nullptr).row_type(),
            types.activity);
  instructions.source_collection = "Nothing";
  EXPECT_EQ(Column_editor(&header, "tree", Source_kind::store_collection, contract, nullptr).row_type(), nullptr);
  contract.root = {};
  // without a root the table's store gives the type the instructions name
  instructions.definition.row_type = "Activity";
  {
    Column_editor e(&header, "tree", Source_kind::store_collection, contract, nullptr);
    // A type name can be resolved only where there are types to search. Without a root the editor
    // has none until it is given the store.
    EXPECT_EQ(e.row_type(), nullptr);
    e.take_row_type_from(types.store);
    EXPECT_EQ(e.row_type(), types.activity);
  }
  // Cleared again so that the row type in the run below comes from set_row_type() alone.
  instructions.definition.row_type.clear();

  EXPECT_EQ(run([&](Column_editor& e) {
              e.set_row_type(types.activity);
              EXPECT_EQ(e.level_type(0), types.location);  // its group rows carry self.Location
              // Level 1 does not exist: the item rows follow the one group level but are not a
              // level themselves.
              EXPECT_EQ(e.level_type(1), nullptr);
              // only in the tree levels
              EXPECT_FALSE(e.write_attribute_expression(3, 1, "Name"));
              EXPECT_FALSE(e.add_association_level(1, "Crew"));
              // a new level shows the expressions written for the type its rows carry
              EXPECT_EQ(e.add_expressions_for_type(types.location), 0);  // the Location level's
              EXPECT_EQ(e.add_expressions_for_type(types.activity), 1);  // the item rows'
              // Sets 0 and 1 are in use, so 2 is the next free index. A null type gets the same
              // answer, since no rows carry it.
              EXPECT_EQ(e.add_expressions_for_type(types.crew), 2);      // none yet
              EXPECT_EQ(e.add_expressions_for_type(nullptr), 2);
              EXPECT_TRUE(e.set_list_mode(column_list_mode::tree_levels));
              // an attribute goes into a column's cell of a level, nowhere else
              EXPECT_TRUE(e.write_attribute_expression(3, 1, "Name"));
              EXPECT_FALSE(e.write_attribute_expression(2, 1, "Name"));
              EXPECT_FALSE(e.write_attribute_expression(3, 0, "Name"));
              EXPECT_FALSE(e.write_attribute_expression(3, 2, "Name"));
              EXPECT_FALSE(e.write_attribute_expression(9, 1, "Name"));
              EXPECT_FALSE(e.write_attribute_expression(3, 1, ""));
              // from the caption row the new level comes last; a name without a Name groups by the item
              EXPECT_TRUE(e.add_association_level(0, "Crew"));
              // after the chosen level; it shows what the level carrying the same item shows
              EXPECT_TRUE(e.add_association_level(1, "Location"));
              EXPECT_FALSE(e.add_association_level(1, "Duration"));  // no association
              EXPECT_FALSE(e.add_association_level(1, "Nothing"));
              const std::vector<Tree_preview_item>& levels = e.tree_levels();
              EXPECT_EQ(levels.size(), 3u);
              // Grouping goes by the Name, while group_item keeps the item itself, so the group
              // rows carry a Location from which other attributes can be read.
              EXPECT_EQ(levels[1].group_by, "self.Location.Name");
              EXPECT_EQ(levels[1].group_item, "self.Location");
              EXPECT_EQ(levels[1].expression_set_index, 0);
              EXPECT_EQ(levels[2].group_by, "self.Crew");
              EXPECT_EQ(levels[2].group_item, "self.Crew");
              EXPECT_EQ(levels[2].expression_set_index, 2);  // a set no column has yet
              EXPECT_EQ(e.level_type(2), types.crew);
              // the chosen level groups by another association
              EXPECT_TRUE(e.set_level_association(2, "Crew"));
              EXPECT_FALSE(e.set_level_association(0, "Crew"));  // the caption row
              EXPECT_FALSE(e.set_level_association(4, "Crew"));
              EXPECT_FALSE(e.set_level_association(1, "Name"));
              EXPECT_EQ(e.tree_levels()[1].group_item, "self.Crew");
              EXPECT_EQ(e.level_type(1), types.crew);
              return true;
            }),
            column_editor_outcome::collection);
  const Auto_collector_instructions* compiled = stored();
  ASSERT_NE(compiled, nullptr);
  EXPECT_EQ(compiled->definition.group_by, (std::vector<std::string>{"Location", "self.Crew", "self.Crew"}));
  EXPECT_EQ(compiled->definition.group_items, (std::vector<std::string>{"self.Location", "self.Crew", "self.Crew"}));
  const auto* columns = static_cast<const Column_preset_definition*>(header.find(component_kind::columns_preset));
  ASSERT_NE(columns, nullptr);
  // the first level's cell took the attribute, and so did the level added to show as it does
  const std::map<std::pair<int, int>, std::string> sets = {{{-1, 7}, "every level"},
                                                           {{0, column_expr::source}, "self.Name"},
                                                           {{1, column_expr::source}, "self.Name"},
                                                           {{3, column_expr::source}, "Name"}};
  EXPECT_EQ(columns->columns.at(0).expressions, sets);
}

// Without collector instructions the editor has no tree to show. Both refused mode changes, the
// tree levels and a number that is no mode, leave the list in the columns mode, and asking for a
// level's properties gives an empty list.
TEST_F(Presets_editor, WithoutInstructionsThereAreNoTreeLevels) {
  run([](Column_editor& e) {
    EXPECT_FALSE(e.has_tree_levels());
    EXPECT_FALSE(e.set_list_mode(column_list_mode::tree_levels));
    EXPECT_FALSE(e.set_list_mode(3));
    EXPECT_FALSE(e.add_tree_level(0));
    EXPECT_EQ(e.list_mode(), column_list_mode::columns);
    EXPECT_TRUE(e.property_choices(false, -1, 0).empty());
    return false;
  });
}

// --- choice lists ---

TEST_F(Tree_levels, ChoiceListsOfferTheNamesTheSelectionTakes) {
  EXPECT_EQ(Column_editor::value_choices("Gantt summary column"),
            (std::vector<std::string_view>{"None", "Start coordinate", "End coordinate"}));
  EXPECT_EQ(Column_editor::value_choices("Combo force none"),
            (std::vector<std::string_view>{"Default", "Always show <none>", "Never show <none>"}));
  const std::vector<std::string_view> types = Column_editor::value_choices("Cell type");
  // An ASSERT, since front() and back() below need a list that is not empty.
  ASSERT_EQ(types.size(), 21u);
  EXPECT_EQ(types.front(), "TEXT");
  EXPECT_EQ(types.back(), "CONDITIONAL CIRCLE");
  EXPECT_EQ(Column_editor::value_choices("Type"), types);
  EXPECT_TRUE(Column_editor::value_choices("Width").empty());
  // The property name must match exactly; neither case nor a trailing blank is overlooked.
  EXPECT_TRUE(Column_editor::value_choices("type ").empty());
  run([](Column_editor& e) {
    EXPECT_EQ(e.property_choices(false, 0, -1),
              (std::vector<std::string_view>{"Caption", "Width", "Type", "Visible", "Show icon", "Display group name"}));
    // The counts are fixed on purpose: a property added to or dropped from a list fails here and
    // has to be entered knowingly. The second argument chooses a column and the third an
    // expression set or level, with -1 for none.
    EXPECT_EQ(e.property_choices(false, 0, 0).size(), 78u);
    EXPECT_EQ(e.property_choices(true, -1, -1).size(), 118u);
    // As many as the distinct names in the level property test above; a new level property belongs
    // in both places.
    EXPECT_EQ(e.property_choices(false, -1, 0).size(), 9u);  // the level's
    EXPECT_TRUE(e.property_choices(false, -1, 1).empty());   // no such level
    return false;
  });
}

// --- refresh commands ---

namespace {

// Records what reaches a list, batch by batch, so a test can tell two commands merged into one
// batch from two batches.
struct Recorder : User_assistance_interface {
  std::vector<std::vector<std::uint32_t>> batches;
  std::vector<int> shifts;  // the row shifts of column changes, in order
  void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t) override {
    // The batch belongs to this call and is destroyed when it returns, so the codes are copied out
    // now.
    batches.push_back(update_command_codes(*batch));
    // A batch can mix kinds of commands, and the kind is what makes the downcast to
    // Column_knob_command valid, so it is tested first.
    for (const Update_content_command* c = batch->chain.first(); c; c = c->next)
      if (c->kind == column_editor_command::column_list) shifts.push_back(static_cast<const Column_knob_command*>(c)->row_shift);
  }
};

}  // namespace

TEST_F(Tree_levels, ListRefreshesWaitOnTheQueueAndMergePerList) {
  // Declared outside the session so that they outlive the editor, which is handed plain pointers
  // to them.
  Recorder columns, templates, properties;
  run([&](Column_editor& e) {
    e.set_list_targets(&columns, &templates, &properties);
    (void)thread_update_queue().deliver_pending();
    // Whatever the thread's queue still held was delivered just above, so the counts from here on
    // cover this session's posts alone.
    EXPECT_TRUE(e.move(0, 1));  // column change, shift 1
    EXPECT_TRUE(e.move(2, -1));  // shift -1
    e.queue_template_change(nullptr, nullptr, 0);
    EXPECT_TRUE(columns.batches.empty());  // nothing until the queue is served
    const std::vector<const Update_content_commands*> pending = thread_update_queue().pending();
    // Three changes were posted, but the second column change joined the first one's waiting
    // batch, which leaves one batch for the columns and one for the templates.
    EXPECT_EQ(pending.size(), 2u);  // one per list
    EXPECT_EQ(thread_update_queue().deliver_pending(), 2u);
    EXPECT_EQ(columns.batches, (std::vector<std::vector<std::uint32_t>>{
                                   {column_editor_command::column_list, column_editor_command::column_list}}));
    // Merging keeps each command: both shifts arrive, in the order in which the moves were made,
    // and are not added up to 0.
    EXPECT_EQ(columns.shifts, (std::vector<int>{1, -1}));  // older first
    EXPECT_EQ(templates.batches.size(), 1u);
    EXPECT_TRUE(properties.batches.empty());
    // a column shown or hidden refreshes both lists; the property command names the column
    EXPECT_TRUE(e.set_visible(0, false));
    // Two batches again, this time one for the columns and one for the properties; the template
    // list has no part in it.
    EXPECT_EQ(thread_update_queue().deliver_pending(), 2u);
    EXPECT_EQ(properties.batches.size(), 1u);
    // destroy() cuts the ties to the lists while the editor object still exists, so the call after
    // it is valid and simply posts nothing.
    e.destroy();  // the lists go: nothing is posted to them any more
    e.queue_column_change(nullptr, 0, 0, 0);
    EXPECT_TRUE(thread_update_queue().pending().empty());
    return false;
  });
}

TEST_F(Presets_editor, NewAndDeletedColumnsReachThePresetOnlyWhenApplied) {
  // Lists hidden columns too, unlike shown(), because this test is about which columns exist.
  const auto names = [](const Column_editor& e) {
    std::vector<std::string> out;
    for (const Column_editor_entry& c : e.columns()) out.push_back(c.name);
    return out;
  };
  // Reads the working preset from the header, which tells what was really applied, apart from what
  // the editor shows.
  const auto preset_names = [&] {
    std::vector<std::string> out;
    for (const Column_definition_record& c :
         static_cast<Column_preset_definition*>(header.find(component_kind::columns_preset))->columns)
      out.push_back(c.name);
    return out;
  };
  const auto edit = [&](Column_editor& e) {
    // The number in each name is the index the column lands on: 1 directly after Name, and 4 at
    // the end of a list that then has four columns.
    EXPECT_TRUE(e.new_column(0));  // after the first: "C1"
    EXPECT_TRUE(e.new_column(-1));  // appended: "C4"
    EXPECT_EQ(names(e), (std::vector<std::string>{"Name", "C1", "Start", "Finish", "C4"}));
    int kind = 0;
    EXPECT_EQ(e.column_property(4, "Width", -1, kind).to_long(), 2000);
    EXPECT_EQ(std::string(e.column_property(4, "Type", -1, kind).to_string().c_str()), "TEXT");
    // The insert after Name has pushed Start from index 1 to 2.
    EXPECT_TRUE(e.delete_column(2));  // Start
    EXPECT_FALSE(e.delete_column(9));
    EXPECT_EQ(names(e), (std::vector<std::string>{"Name", "C1", "Finish", "C4"}));
  };
  run([&](Column_editor& e) {
    edit(e);
    return false;
  });
  EXPECT_EQ(preset_names(), (std::vector<std::string>{"Name", "Start", "Finish"}));
  EXPECT_EQ(run([&](Column_editor& e) {
              edit(e);
              return true;
            }),
            column_editor_outcome::columns);
  std::vector<std::string> stored = preset_names();
  // Sorted so that the test depends on which columns were stored and not on their order in the
  // preset. The order applied by a move is read from a component of its own in a later test.
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (std::vector<std::string>{"C1", "C4", "Finish", "Name"}));
}

// Presets saved in a base repository's copy of the presentation are offered
// and loaded too, after the presentation's own.
TEST(Column_editor_presets, TheBaseRepositoriesPresetsAreOfferedAfterThePresentations) {
  Presentation_library library;
  std::string error;
  ASSERT_TRUE(library.add_stored("p", "settings\n", error));
  // The same name is added twice to get two copies of one presentation: the one get_presentation()
  // returns, and one found through the iteration over the base repositories.
  ASSERT_TRUE(library.add_stored("p", "settings\n", error));
  Presentation_header* header = library.get_presentation(Presentation_signature_string("p"));
  Presentation_header* base = library.init_iterator_for_base_repositories_iteration(header->signature()).at(0);
  Column_preset_definition preset;
  preset.flags = component_flags::present;
  for (const char* n : {"Name", "Start"}) {
    Column_definition_record c;
    c.name = n;
    preset.columns.push_back(c);
  }
  header_put(*header, preset);
  Column_preset_definition shared = preset;
  // One column fewer than the presentation's preset, so that a load of "shared" can be told from
  // the columns the editor started with.
  shared.columns.pop_back();
  (void)store_column_preset_copy(*base, shared, "shared");
  ASSERT_TRUE(save_named_column_preset(*header, preset, "own", error));
  Presentation_contract contract;
  contract.preset = &preset;
  Column_editor editor(header, "tree", Source_kind::store_collection, contract, nullptr);
  // Without a library the editor knows just its own header, which shows that "shared" comes in
  // through set_library() alone.
  EXPECT_EQ(editor.preset_names(), std::vector<std::string>{"own"});
  editor.set_library(&library);
  EXPECT_EQ(editor.preset_names(), (std::vector<std::string>{"own", "shared"}));
  ASSERT_TRUE(editor.load_preset("shared"));
  ASSERT_EQ(editor.columns().size(), 1u);
  EXPECT_EQ(editor.columns()[0].name, "Name");
}

// --- the simple editor's "Only visible" ---

namespace {

// A and C and E shown, B and D hidden; two templates.
struct Only_visible : ::testing::Test {
  Presentation_header header{Presentation_signature_string("p")};
  Column_preset_definition preset;
  Presentation_contract contract;
  Window window;
  void SetUp() override {
    for (const char* n : {"A", "B", "C", "D", "E"}) {
      Column_definition_record c;
      c.name = n;
      // Hidden columns lie between the visible ones, so a list row and a column index differ from
      // the second visible row on: rows 0, 1, 2 stand for columns 0, 2, 4.
      c.visible = n[0] != 'B' && n[0] != 'D';
      preset.columns.push_back(c);
    }
    preset.flags = component_flags::present;
    header_put(header, preset);
    Column_templates_definition templates;
    for (const char* n : {"T1", "T2"}) {
      Column_definition_record c;
      c.name = n;
      templates.columns.push_back(c);
    }
    templates.flags = component_flags::present;
    header_put(header, templates);
    contract.preset = &preset;
  }
  int run(bool apply, std::function<void(Simple_column_editor&)> act) {
    Simple_column_editor editor(&header, "tree", Source_kind::store_collection, contract);
    editor.set_window(&window);
    // The lambda refers to this call's parameters, so window.act is good only until run() returns
    // and each call sets it anew. The downcast holds because the editor built here is a
    // Simple_column_editor.
    window.act = [&](Column_editor& e) {
      act(static_cast<Simple_column_editor&>(e));
      return apply;
    };
    return editor.run_modal();
  }
  // Runs the one-letter names of all columns together, hidden ones included, so a whole order can
  // be written as one string such as "CBADE".
  static std::string order(const Column_editor& e) {
    std::string out;
    for (const Column_editor_entry& c : e.columns()) out += c.name;
    return out;
  }
};

}  // namespace

TEST_F(Only_visible, TheListShowsTheVisibleColumnsAndMapsItsRowsToThem) {
  run(false, [](Simple_column_editor& e) {
    EXPECT_EQ(e.listed_row_count(), 5u);
    EXPECT_EQ(e.listed_row_column(3), 3);
    e.set_only_visible(true);
    EXPECT_EQ(e.listed_row_count(), 3u);
    // The -1 stands for row 3, one past the last visible column; a row that is not there gives -1,
    // before the first row as well as after the last.
    const int columns[] = {0, 2, 4, -1};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(e.listed_row_column(row), columns[row]) << row;
    EXPECT_EQ(e.listed_row_column(-1), -1);
    // ASSERT can be used here because this lambda returns void; it leaves the function with a
    // plain return, which the bool lambdas of the other fixtures do not allow.
    ASSERT_NE(e.visible_column_at(1), nullptr);
    EXPECT_EQ(e.visible_column_at(1)->name, "C");
    EXPECT_EQ(e.visible_column_at(3), nullptr);
    EXPECT_EQ(e.visible_column_index(3), -1);
    // the simple list's knob fills the rows the list shows
    Simple_column_spreadsheet_knob knob(e);
    knob.fill_rows(knob.table(), e.working_preset(), 0);
    const kernel::iTable_spreadsheet& t = knob.table();
    ASSERT_EQ(t.row_count(), 3);
    // Looked up by name, because the cell's position depends on how many expression cells come
    // before it.
    const int visible = t.find_column("col_visible");
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(std::string(t.cell(row, 0)->to_string().c_str()), std::string(1, "ACE"[row]));
      EXPECT_EQ(t.cell(row, visible)->to_long(), 1);
    }
  });
}

TEST_F(Only_visible, UpAndDownSwapWithTheNextVisibleColumnLeavingTheHiddenInPlace) {
  struct Case {
    bool only_visible;
    int row;
    int by;
    bool moved;
    const char* order;
  };
  // With the switch on, a move swaps two visible columns and leaves the hidden ones where they
  // are. Row 0 down swaps columns 0 and 2, so ABCDE becomes CBADE. Row 1 down swaps columns 2 and
  // 4 and gives ABEDC. With the switch off, A merely changes places with its neighbour B.
  const Case cases[] = {
      {true, 0, 1, true, "CBADE"},    // past the hidden B
      {true, 1, 1, true, "ABEDC"},    // C and E swap; D stays
      {true, 1, -1, true, "CBADE"},
      {true, 0, -1, false, "ABCDE"},  // the first row goes no higher
      {true, 2, 1, false, "ABCDE"},   // the last no lower
      {true, 5, -1, false, "ABCDE"},  // a row not there
      {false, 0, 1, true, "BACDE"},   // without the switch: the editor's own move
  };
  for (const Case& c : cases) {
    // Each case runs in its own cancelled session and so starts from ABCDE again.
    run(false, [&](Simple_column_editor& e) {
      e.set_only_visible(c.only_visible);
      EXPECT_EQ(e.move_listed(c.row, c.by), c.moved) << c.row << ' ' << c.by;
      EXPECT_EQ(order(e), c.order) << c.row << ' ' << c.by;
    });
  }
}

TEST_F(Only_visible, TemplatesGoInAfterTheChosenVisibleColumnOrTheLastVisibleOne) {
  // E hidden too: the last visible column is C, with hidden D and E after it
  preset.columns[4].visible = false;
  // Put again so that the header and the preset the contract points at agree on E being hidden.
  header_put(header, preset);
  struct Case {
    bool only_visible;
    int row;  // the chosen row of the list, -1 none
    const char* order;
  };
  // With the switch on, row 1 is the second visible column, C, which is also the last visible one;
  // that is why it gives the same order as no chosen row. With the switch off, row 1 is B. In each
  // case the templates keep their own order, T1 before T2.
  const Case cases[] = {
      {true, -1, "ABCT1T2DE"},  // after the last visible column, the hidden ones stay last
      {true, 0, "AT1T2BCDE"},
      {true, 1, "ABCT1T2DE"},
      {false, 1, "ABT1T2CDE"},  // without the switch the row is the column
      {false, -1, "ABCDET1T2"},
  };
  for (const Case& c : cases)
    run(false, [&](Simple_column_editor& e) {
      e.set_only_visible(c.only_visible);
      EXPECT_TRUE(e.add_all_templates_after_row(c.row));
      EXPECT_EQ(order(e), c.order) << c.only_visible << ' ' << c.row;
    });
}

TEST_F(Only_visible, AMoveAmongTheVisibleColumnsReachesThePresentationOnOk) {
  EXPECT_EQ(run(true,
                [](Simple_column_editor& e) {
                  e.set_only_visible(true);
                  // Row 1 is C, and the next visible column is E. They change places around the
                  // hidden D.
                  EXPECT_TRUE(e.move_listed(1, 1));
                }),
            column_editor_outcome::columns);
  const auto* stored = dynamic_cast<const Column_order_component*>(header.find(component_kind::column_order));
  ASSERT_NE(stored, nullptr);
  // The stored order names the hidden columns as well, so they keep their places between the
  // visible ones.
  EXPECT_EQ(stored->names, (std::vector<std::string>{"A", "B", "E", "D", "C"}));
}

TEST_F(Only_visible, AnEditedRowOfTheSimpleListIsWrittenIntoItsColumn) {
  struct Case {
    const char* what;
    int row;
    int cell;  // 0 caption, 1 source expression, else the cell after the expression cells
    variant value;
    bool caption_flag;
  };
  // Each case edits one cell, and the checks below look at all the fields, so a cell written into
  // the wrong field is caught too. The last two cases type the same expression: it is taken with
  // the caption flag set and ignored without it.
  const Case cases[] = {
      {"caption", 1, 0, variant("Third"), false},       {"width", 1, 2, variant(3100), false},
      {"hidden", 2, 4, variant(0), false},              {"icon", 0, 5, variant(1), false},
      {"expression", 0, 1, variant("self.Cost"), true}, {"no flag: no expression", 0, 1, variant("self.Cost"), false},
  };
  for (const Case& c : cases)
    run(false, [&](Simple_column_editor& e) {
      e.set_only_visible(true);
      e.set_caption_flag(c.caption_flag);
      Simple_column_spreadsheet_knob knob(e);
      kernel::iTable_spreadsheet& t = knob.table();
      knob.fill_rows(t, e.working_preset(), 0);
      // There is one expression cell per level, so the cells after them shift with level_count.
      // With one level the shift is 0 and cell 2 stays at 2; with three levels it would be at 4.
      const int at = c.cell <= 1 ? c.cell : c.cell + e.working_preset()->level_count - 1;
      ASSERT_TRUE(t.set_cell(c.row, at, c.value)) << c.what;
      EXPECT_TRUE(e.on_list_row_edited(t, c.row)) << c.what;
      // the shown rows are A, C and E: row r stands for column 2r
      const Column_definition_record* d = e.listed_column(static_cast<std::size_t>(c.row * 2));
      ASSERT_NE(d, nullptr) << c.what;
      const std::string caption = std::string(1, "ACE"[c.row]);
      EXPECT_EQ(d->name, c.cell == 0 ? "Third" : caption) << c.what;
      // 2000 is the width a column has when nobody sets one.
      EXPECT_EQ(d->width, c.cell == 2 ? 3100 : 2000) << c.what;
      EXPECT_EQ(d->visible, c.cell != 4) << c.what;
      // Visibility is held both in the column's record and in the editor's list entry, and an edit
      // has to change the two together.
      EXPECT_EQ(e.columns()[static_cast<std::size_t>(c.row * 2)].visible, c.cell != 4) << c.what;
      EXPECT_EQ(d->show_icon(), c.cell == 5) << c.what;
      const std::string* source = d->get_expression_def(0, column_expr::source);
      EXPECT_EQ(source != nullptr, c.caption_flag) << c.what;
      if (source) {
        EXPECT_EQ(*source, "self.Cost");
      }
    });
  // the type cell: a picked cell type goes into the column, one of no type puts the row back
  struct Type_case {
    const char* typed;
    bool taken;
    Cell_type type;
  } types[] = {{"CHECKBOX", true, Cell_type::check_box}, {"DATE*", true, Cell_type::date}, {"", true, Cell_type::text},
               {"NO SUCH TYPE", false, Cell_type::text}};
  for (const Type_case& c : types)
    run(false, [&](Simple_column_editor& e) {
      Simple_column_spreadsheet_knob knob(e);
      kernel::iTable_spreadsheet& t = knob.table();
      knob.fill_rows(t, e.working_preset(), 0);
      // Caption, then level_count expression cells, then the width, then the type: 1 + level_count
      // + 1.
      const int type_cell = e.working_preset()->level_count + 2;
      // The caption is changed in the same row to show that a row is taken whole or not at all:
      // with an unknown type the new name is dropped too and the column stays "B".
      ASSERT_TRUE(t.set_cell(1, 0, variant("Renamed")));
      ASSERT_TRUE(t.set_cell(1, type_cell, variant(c.typed))) << c.typed;
      EXPECT_EQ(e.on_list_row_edited(t, 1), c.taken) << c.typed;
      const Column_definition_record* d = e.listed_column(1);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->type, c.type) << c.typed;
      EXPECT_EQ(d->name, c.taken ? "Renamed" : "B") << c.typed;
    });
  // the column editor writes its columns through their properties, not rows
  Column_editor full(&header, "tree", Source_kind::store_collection, contract, nullptr);
  kernel::iTable_spreadsheet t;
  EXPECT_FALSE(full.on_list_row_edited(t, 0));
}

TEST(Simple_list_check_cell, AClickTicksAnEmptyOrZeroCellAndClearsATickedOneKeepingItsKind) {
  struct Case {
    const char* what;
    variant before;
    unsigned code;  // after
    long value;
  };
  // Two rules cover the table. A value that tests non-zero is cleared to the zero of its own kind:
  // 2.5 to a number, a span of 30 to a span, true to false. Whatever tests zero or empty becomes
  // the integer 1 and loses its kind, so false and 0.0 come back as an integer. The texts "0" and
  // "yes", and a date, even a real one, count as not ticked.
  const Case cases[] = {
      {"empty", variant(), variant::vt_long, 1},
      {"null date", variant::empty_date(), variant::vt_long, 1},
      {"integer 1", variant(1), variant::vt_long, 0},
      {"integer 0", variant(0), variant::vt_long, 1},
      {"code 19", variant::from_long(7, variant::vt_long_19), variant::vt_long_19, 0},
      {"true", variant(true), variant::vt_bool, 0},
      {"false", variant(false), variant::vt_long, 1},
      {"number", variant(2.5), variant::vt_number, 0},
      {"number zero", variant(0.0), variant::vt_long, 1},
      {"text 0", variant("0"), variant::vt_long, 1},
      {"text", variant("yes"), variant::vt_long, 1},
      {"span", variant(date_time_span(30)), variant::vt_span, 0},
      {"null item", variant::item(nullptr), variant::vt_long, 1},
      {"date", variant(vq_date(2026, 1, 2)), variant::vt_long, 1},
  };
  for (const Case& c : cases) {
    const variant after = toggled_check_value(c.before);
    EXPECT_EQ(after.GetTypeCode(), c.code) << c.what;
    EXPECT_EQ(after.to_long(), c.value) << c.what;
  }
  // clicked twice: back to the integer 1
  EXPECT_EQ(toggled_check_value(toggled_check_value(variant(1))).to_long(), 1);
  // a text that tests non-zero has no zero: the platform's type error
  try {
    (void)toggled_check_value(variant("2 days"));
    // Reached only when nothing was thrown; without it a missing error would let the test pass.
    ADD_FAILURE() << "no error";
  } catch (const variant_error& e) {
    EXPECT_EQ(e.code(), variant_error::type_mismatch);
  }
}

// --- presets kept with the project ---

namespace {

// The editor over the sample's activity table, as the presentation's column
// command opens it.
struct Project_presets : sample_test::Sample_project {
  Property_path_evaluator evaluator;
  Window window;
  // Takes the store and the library as parameters so that the same session can run on the sample
  // project and on its reopened copy.
  int run(qStore& s, Presentation_library& lib, std::function<bool(Column_editor&)> act) {
    Contract_ptr contract = sample_test::road_contract(s);
    Presentation_resolver resolver(*contract.get(), lib, s, evaluator);
    EXPECT_NE(resolver.get_columns_preset(), nullptr);
    (void)resolver.get_settings();
    EXPECT_NE(resolver.get_data_set(), nullptr);
    // Built after the resolver has found the preset, settings and data set, and given the header,
    // source key and source kind of that same resolver. The contract pointer is held by this
    // function until the session has ended.
    Column_editor editor(resolver.get_presentation_header(), resolver.source_key(), resolver.get_source_kind(),
                         *contract.get(), nullptr);
    editor.set_library(&lib);
    editor.set_window(&window);
    window.act = std::move(act);
    return editor.run_modal();
  }
};

}  // namespace

TEST_F(Project_presets, APresetSavedInTheEditorComesBackWithTheReopenedProjectAndItsTree) {
  std::vector<std::string> opened;
  // The first round is cancelled and then saved to the store, so a save that was not fully taken
  // back would turn up in the reopened project.
  ASSERT_EQ(run(*store, library,
                [&](Column_editor& e) {
                  opened = shown(e);
                  std::string error;
                  EXPECT_TRUE(e.set_visible(1, false));
                  EXPECT_TRUE(e.set_column_property(0, "Width", variant(4321)));
                  EXPECT_TRUE(e.set_setting("Custom row height", variant(650)));
                  EXPECT_TRUE(e.set_list_mode(column_list_mode::tree_levels));
                  EXPECT_TRUE(e.add_tree_level(0));
                  e.value_to_expression_set("Group by", variant("self.Name"), 1);
                  EXPECT_TRUE(e.save_preset("Short", error)) << error;
                  return false;  // the columns as they were: only the preset is kept
                }),
            column_editor_outcome::none);
  // cancelled: the save is put back, and no state carries it
  std::string error;
  ASSERT_TRUE(library.save_state_to_store(*store, error)) << error;
  {
    auto reopened = kernel_test::saved_and_reopened(*store, error);
    ASSERT_TRUE(reopened) << error;
    // A new library, filled from the reopened store alone; the one in memory could hide a preset
    // that was never written.
    Presentation_library again;
    ASSERT_GE(again.load_from_store(*reopened), 1u);
    run(*reopened, again, [](Column_editor& e) {
      EXPECT_TRUE(e.preset_names().empty());
      return false;
    });
  }
  // The same edits as in the first round, this time applied.
  run(*store, library, [&](Column_editor& e) {
    e.set_visible(1, false);
    EXPECT_TRUE(e.set_column_property(0, "Width", variant(4321)));
    EXPECT_TRUE(e.set_setting("Custom row height", variant(650)));
    EXPECT_TRUE(e.set_list_mode(column_list_mode::tree_levels));
    EXPECT_TRUE(e.add_tree_level(0));
    e.value_to_expression_set("Group by", variant("self.Name"), 1);
    std::string err;
    EXPECT_TRUE(e.save_preset("Short", err)) << err;
    return true;
  });
  ASSERT_TRUE(library.save_state_to_store(*store, error)) << error;
  auto reopened = kernel_test::saved_and_reopened(*store, error);
  ASSERT_TRUE(reopened) << error;
  Presentation_library again;
  std::vector<std::string> errors;
  ASSERT_GE(again.load_from_store(*reopened, &errors), 1u);
  ASSERT_TRUE(errors.empty()) << errors.front();
  std::vector<std::string> names, loaded;
  std::size_t levels_before = 0, levels_after = 0;
  variant width, height;
  run(*reopened, again, [&](Column_editor& e) {
    names = e.preset_names();
    levels_before = e.tree_levels().size();
    EXPECT_TRUE(e.load_preset("Short"));
    loaded = shown(e);
    levels_after = e.tree_levels().size();
    int kind = 0;
    width = e.column_property(0, "Width", -1, kind);
    height = e.setting("Custom row height", kind);
    return false;
  });
  EXPECT_EQ(names, std::vector<std::string>{"Short"});
  std::vector<std::string> without_second = opened;
  // set_visible(1) counts all columns, while opened lists the visible ones. Erasing index 1
  // matches it because the table's first two columns are both visible when the editor opens.
  without_second.erase(without_second.begin() + 1);
  EXPECT_EQ(loaded, without_second);
  EXPECT_EQ(width.to_long(), 4321);
  EXPECT_EQ(height.to_long(), 650);
  // The preset was saved with one level added to the tree, so loading it must bring exactly one
  // more than the session opened with.
  EXPECT_EQ(levels_after, levels_before + 1);
  // read and saved again unchanged: the project does not change
  ASSERT_TRUE(again.save_state_to_store(*reopened, error)) << error;
  // Read after a first save has already run, so the comparison measures the second save alone,
  // which has nothing new to write.
  const std::uint64_t changes = reopened->change_count();
  ASSERT_TRUE(again.save_state_to_store(*reopened, error)) << error;
  EXPECT_EQ(reopened->change_count(), changes);
}

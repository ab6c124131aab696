// Presets saved under a name travel in the project's view-state text: every
// statement of their columns, settings and collection instructions is written
// as the reader reads it, and older state texts read as they did.
#include <gtest/gtest.h>

#include "platform/kernel/presentation/presentation_library.h"

using namespace kernel;

namespace {

// The one component of a kind a presentation text made.
const Presentation_component* read_part(Presentation_header& header, const std::string& text, std::int16_t kind,
                                        std::string& error) {
  // A null result has two causes: the text was refused and error says why, or it was read but
  // holds no component of this kind. The pointer comes from the header, so callers use it while
  // that header is still in scope.
  if (!parse_presentation(text, header, error)) return nullptr;
  return header.find(kind);
}

}  // namespace

// Reading and then writing must give back the identical text, so the cases have to be in the
// writer's own form: its order of statements, its quoting (CHECKBOX bare, "WINDOWS LINE" quoted),
// and no statement for a value left at its default. A new statement belongs at the place where the
// writer puts it.
TEST(Presentation_text, EveryStatementOfAPresetsPartsIsWrittenAsItIsRead) {
  // The order of the cases matters: the checks after the loop pick cases by index, 0 for the
  // columns, 2 for the settings and 5 for the collection instructions. Add new cases at the end,
  // or adjust those indexes.
  struct Case {
    const char* what;
    std::int16_t kind;
    const char* text;  // as the writer gives it
  } cases[] = {
      {"a column with every statement, then one in the right margin", component_kind::columns_preset,
       "columns\n"
       "sets 3\n"
       "build_flags 4294967295\n"
       "column TEXT \"Name\" 3000\n"
       "celltype 0 CHECKBOX\n"
       "celltype 2 \"WINDOWS LINE\"\n"
       "show_icon\n"
       "group_name\n"
       "suppress_zero\n"
       "hide_on_summary\n"
       "lock_resizing\n"
       "isearch auto fast_edit\n"
       "hidden\n"
       "sorted descending\n"
       "margin left\n"
       "prop 1 2\n"
       "prop 7 -4\n"
       "expr -1 1 \"self.Name\"\n"
       "expr 0 1 \"=sum Duration\"\n"
       "expr 2 14 \"5\"\n"
       "column 0 \"Say \\\"hi\\\" \\\\ \\n twice\" 0\n"
       "set_cell_types\n"
       "isearch default\n"
       "sorted ascending\n"
       "margin right\n"},
      {"an empty preset of one set", component_kind::columns_preset, "columns\n"},
      {"settings with every statement", component_kind::general_settings,
       "settings\n"
       "setting 0 \"Gantt\"\n"
       "setting 14 \"12\"\n"
       "row_height 500\n"
       "save_scroll\n"
       "orientation 90\n"
       "grid_lines 2\n"
       "option disable_f3\n"
       "option disable_delete\n"
       "option force_refresh\n"
       "option disable_sorting\n"
       "option disable_clipboard\n"
       "option callback_after_sort\n"
       "option hide_header\n"
       "option lock_context_menu\n"
       "option bold_summary_lines\n"
       "option no_group_summary_tasks\n"
       "option hide_navigation_lines\n"
       "option floating_right_margin\n"
       "option exclusive_server\n"
       "option hide_empty_groups\n"
       "option no_not_editable_mark\n"
       "style_flags 31\n"
       "style1 4294967295 -2 9\n"
       "style2 255 0 -32768\n"
       "style_further 16777215\n"
       "combo 268435546\n"},
      {"settings with one style group only", component_kind::general_settings,
       "settings\nstyle2 0 0 1\n"},
      {"empty settings", component_kind::general_settings, "settings\n"},
      {"collection instructions with every statement", component_kind::auto_collector,
       "collect \"Activity\" \"Activities\"\n"
       "subcollection typed \"ActivityShape\" 3 128\n"
       "group \"self.Location.Name\" item \"self.Location\"\n"
       "group \"self.Type\"\n"
       "sum \"Duration\"\n"
       "count \"self\"\n"
       "min \"Start\"\n"
       "max \"Finish\"\n"
       "rowstyle 1 0 back 15790320 pen 8421504 1 0 font \"Arial\" 9 1 0\n"
       "rowstyle 2 1 font \"Tahoma\" 8 6 255\n"
       "expand 1\n"
       "sort 0 \"self.Location.Code\"\n"
       "sort 2 \"self.Start\" descending\n"
       "none \"(no location)\"\n"
       "format 1009 10011\n"
       "default_expand 0\n"
       "flags 4294967295\n"
       "options_source \"Person.Skills\\n\\\"x\\\"\"\n"
       "dates \"Begin\" \"End\"\n"
       "links \"Link\" \"Predecessor\" \"Successor\" \"LinkType\"\n"
       "descriptions \"Note\" \"Activity\" \"Date\" \"Pin\" \"Until\"\n"
       "baseline \"BaselineStart\" \"BaselineFinish\"\n"
       "periods time 7.5 45000.25 12\n"
       "periods location 100\n"
       "report_date 45010\n"
       "locations \"From\" \"To\"\n"},
      {"instructions of every item, first level grouped", component_kind::auto_collector,
       "collect \"\" -\nsubcollection grouped 2 255\ndescriptions \"Note\" \"Activity\" \"Date\"\n"
       "periods time 7\nperiods location 50 0.5 4\n"},
      {"a plain first level", component_kind::auto_collector, "collect \"Shape\" -\nsubcollection plain 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new header for each case, because several cases share a kind. With a shared header, the
    // empty preset could be answered by the component left from the case before it.
    Presentation_header header(Presentation_signature_string("p"));
    std::string error;
    const Presentation_component* part = read_part(header, c.text, c.kind, error);
    ASSERT_NE(part, nullptr) << error;
    // The comparison covers the whole text, so a dropped statement, a changed order or an extra
    // default line fails here even when the values were read correctly.
    EXPECT_EQ(write_component_text(*part), c.text);
  }
  // what the first case's statements gave the preset
  Presentation_header header(Presentation_signature_string("p"));
  std::string error;
  // The cast is unchecked and relies on the kind asked for belonging to this class. Fields are
  // checked directly from here on, since a round trip alone would still pass if a statement were
  // read into the wrong field and written back from there.
  const auto* preset = static_cast<const Column_preset_definition*>(
      read_part(header, cases[0].text, component_kind::columns_preset, error));
  ASSERT_NE(preset, nullptr) << error;
  EXPECT_EQ(preset->level_count, 3);
  // The margins come from lines under single columns: of the two columns, the first says margin
  // left and the second says margin right, and both fields then hold 1.
  EXPECT_EQ(preset->fixed_left, 1);
  EXPECT_EQ(preset->right_margin_first, 1);
  ASSERT_EQ(preset->columns.size(), 2u);
  // The C++ literal in the case is escaped once for the compiler, so the text itself holds a
  // backslash before the quote, a doubled backslash and a backslash followed by n. Reading turns
  // these into a quote, one backslash and a real line break.
  EXPECT_EQ(preset->columns[1].name, "Say \"hi\" \\ \n twice");
  // The second column gives its type as the number 0 instead of a word such as TEXT, and 0 reads
  // as automatic.
  EXPECT_EQ(preset->columns[1].type, Cell_type::automatic);
  // The two numbers of an expr line are the two arguments here: the line with 2 and 14 holds the
  // text 5, kept as text and not turned into a number.
  EXPECT_EQ(*preset->columns[0].get_expression_def(2, 14), "5");
  EXPECT_TRUE(preset->columns[0].resizing_locked);
  EXPECT_EQ(preset->columns[0].order_direction(), column_flag::descending);
  // 4294967295 is the largest 32-bit unsigned value, so reading the word through a signed 32-bit
  // number would lose it.
  EXPECT_EQ(preset->build_flags, 0xFFFFFFFFu);
  // The flag can stand without any cell type, and then needs the set_cell_types line to survive.
  // The first column has celltype lines, which set the flag by themselves, so its text carries no
  // such line.
  EXPECT_NE(preset->columns[1].flags & column_flag_set_cell_types, 0u);
  EXPECT_TRUE(preset->columns[1].set_cell_types.empty());
  // the settings' style words, at the ends of their ranges
  const auto* settings = static_cast<const General_spreadsheet_presentation_settings*>(
      read_part(header, cases[2].text, component_kind::general_settings, error));
  ASSERT_NE(settings, nullptr) << error;
  EXPECT_EQ(settings->style_flags, 31);
  EXPECT_EQ(settings->style1_value1, 0xFFFFFFFFu);
  EXPECT_EQ(settings->style1_value2, -2);
  EXPECT_EQ(settings->style1_value3, 9);
  EXPECT_EQ(settings->style2_value1, 255u);
  // The two numbers after a style word are signed 16-bit values: -32768 is the lowest accepted,
  // while 40000 is refused in the malformed cases below.
  EXPECT_EQ(settings->style2_value3, -32768);
  EXPECT_EQ(settings->style_further, 0xFFFFFFu);
  // the instructions' own words and the sub-items' byte
  const auto* instructions = static_cast<const Auto_collector_instructions*>(
      read_part(header, cases[5].text, component_kind::auto_collector, error));
  ASSERT_NE(instructions, nullptr) << error;
  // Zero has to be written out here, because the level reads as 1 when the statement is absent.
  // Treating 0 as the default would turn it into 1 on the next read.
  EXPECT_EQ(instructions->default_expand_level, 0);
  EXPECT_EQ(instructions->flag_word, 0xFFFFFFFFu);
  EXPECT_EQ(instructions->options_source, "Person.Skills\n\"x\"");
  EXPECT_EQ(instructions->definition.subcollection.kind, 3);
  // The second byte is unsigned: 128 would come back as -128 if it passed through a signed 8-bit
  // value.
  EXPECT_EQ(instructions->definition.subcollection.second, 128);
  // a component the text has no statements for writes nothing
  EXPECT_EQ(write_component_text(Column_templates_definition{}), "");
}

// A presentation text written before the style words, the build flags, the
// lone set-cell-type flag, the instructions' own words and the sub-items' byte
// had statements reads with their defaults and writes back as it was.
TEST(Presentation_text, AnOlderTextWithoutTheLaterStatementsReadsAsBefore) {
  const std::string columns = "columns\ncolumn TEXT \"Name\" 3000\ncelltype 1 DATE\ncolumn DATE \"Start\" 1500\n";
  const std::string settings = "settings\nsetting 0 \"Gantt\"\noption disable_f3\n";
  const std::string typed = "collect \"Activity\" -\nsubcollection typed \"ActivityShape\" 3\nexpand 2\n";
  Presentation_header header(Presentation_signature_string("p"));
  std::string error;
  // The three parts are read from one joined text into one header, so this also checks that a new
  // columns, settings or collect line ends the part before it. They are written back one at a time
  // below.
  ASSERT_TRUE(parse_presentation(columns + settings + typed, header, error)) << error;
  const auto* preset = header.find_as<Column_preset_definition>(component_kind::columns_preset);
  const auto* s = header.find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings);
  const auto* a = header.find_as<Auto_collector_instructions>(component_kind::auto_collector);
  ASSERT_TRUE(preset && s && a);
  // Equality with the old text also proves that the later statements are left out while their
  // values are defaults; otherwise opening and saving an old project would change its text.
  EXPECT_EQ(write_component_text(*preset), columns);
  EXPECT_EQ(write_component_text(*s), settings);
  EXPECT_EQ(write_component_text(*a), typed);
  EXPECT_EQ(preset->build_flags, 0u);
  EXPECT_NE(preset->columns[0].flags & column_flag_set_cell_types, 0u) << "a celltype line still sets it";
  EXPECT_EQ(preset->columns[1].flags & column_flag_set_cell_types, 0u);
  EXPECT_EQ(s->style_flags, 0);
  // Joining the words with a bitwise or gives 0 just when all of them are 0, so one check covers
  // the three; the next line does the same for the signed numbers.
  EXPECT_EQ(s->style1_value1 | s->style2_value1 | s->style_further, 0u);
  EXPECT_EQ(s->style1_value2 | s->style1_value3 | s->style2_value2 | s->style2_value3, 0);
  // This default is 1, not 0, and is separate from the expand statement: the text above says
  // expand 2, which leaves this field alone.
  EXPECT_EQ(a->default_expand_level, 1);
  EXPECT_EQ(a->flag_word, 0u);
  EXPECT_TRUE(a->options_source.empty());
  EXPECT_EQ(a->definition.subcollection.second, 0);
}

namespace {

// A presentation with columns, settings and a tree, and presets saved on it.
struct Saved_presets : ::testing::Test {
  // This text is for reading and is not compared with the writer's output, so it may use looser
  // forms, such as the collect names without quotes.
  static constexpr const char* presentation =
      "columns\ncolumn TREE \"Name\" 3000\nexpr 1 \"self.Name\"\ncolumn DATE \"Start\" 1500\n"
      "settings\nsetting 0 \"Gantt\"\n"
      "collect Activity Activities\ngroup \"self.Location.Name\"\n";
  // The keys tie a saved block to what it was saved from. In the state text this one stands as 0/,
  // and the tree's is its two collect names joined by a slash.
  const std::string preset_key = column_preset_key(0, {});
  const std::string tree_key = "Activity/Activities";
  Presentation_library library;
  // Borrowed from the library above, which has to outlive it; the fixture does not free it.
  Presentation_header* header = nullptr;
  Column_preset_definition wide;
  General_spreadsheet_presentation_settings settings;
  Auto_collector_instructions tree;
  // The presentation is read first, then its three components are copied, changed and saved under
  // a name. The changed values differ from the presentation's own, so a test can tell a saved
  // version from the one in use.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(library.add_stored("p", presentation, error)) << error;
    header = library.get_presentation(Presentation_signature_string("p"));
    ASSERT_NE(header, nullptr);
    // A copy by value, so the edits below leave the header's own preset as it was read. The tests
    // rely on this when they expect the working width to be 1500 while the saved one is 4000.
    wide = *header->find_as<Column_preset_definition>(component_kind::columns_preset);
    wide.columns[1].width = 4000;
    wide.columns[1].visible = false;
    wide.level_count = 2;
    // The added expression belongs to set 1, which is why the number of sets is raised to 2 just
    // before: sets count from 0.
    wide.columns[0].expressions[{1, column_expr::source}] = "self.Code";
    wide.build_flags = 6;
    wide.columns[1].flags |= column_flag_set_cell_types;
    settings = *header->find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings);
    settings.custom_row_height = 700;
    settings.f3_disabled = true;
    settings.combo_column_memory = 5;
    settings.style_flags = 0x13;
    settings.style1_value1 = 0xFF;
    settings.style1_value2 = 90;
    settings.style_further = 7;
    tree = *header->find_as<Auto_collector_instructions>(component_kind::auto_collector);
    tree.definition.group_by.push_back("self.Type");
    // Entries line up with the grouping levels: the empty one stands for self.Location.Name and
    // the second sorts self.Type by its code, descending. Without the empty entry the order would
    // land on the wrong level.
    tree.definition.order_by = {{}, {"self.Type.Code", true}};  // the first level keeps its order
    tree.default_expand_level = 2;
    tree.flag_word = 1;
    // The line break is deliberate: statements are one line long, so the writer has to escape it
    // or the rest of the text would read as a new statement.
    tree.options_source = "self.Options\nx";
    tree.definition.has_subcollection = true;
    tree.definition.subcollection = {Subcollection_info::grouped, 4, 9, {}};
    ASSERT_TRUE(save_named_preset(*header, wide, &tree, &settings, "Wide", error)) << error;
    Column_preset_definition first = wide;
    // Dropping the second column makes this preset differ from Wide, and the null tree and
    // settings below save it with columns alone. Names therefore need not exist for all three
    // kinds.
    first.columns.pop_back();
    ASSERT_TRUE(save_named_preset(*header, first, nullptr, nullptr, "Initial", error)) << error;
  }
};

}  // namespace

TEST_F(Saved_presets, NamedPresetsTravelInTheStateTextAndReadBackAsSaved) {
  const std::string state = write_presentation_state(*header);
  // The expected block is built with the component writer itself: inside a state text a preset
  // looks just as it does in a presentation, framed by its saved line and end. Wide's line carries
  // no base mark, while the one for Initial does.
  const std::string wide_block = "saved \"0/\" \"Wide\"\n" + write_component_text(wide) + "end\n";
  EXPECT_NE(state.find(wide_block), std::string::npos) << state;
  EXPECT_NE(state.find("saved \"0/\" \"Initial\" base\ncolumns\n"), std::string::npos) << state;
  EXPECT_NE(state.find("saved \"Activity/Activities\" \"Wide\"\ncollect"), std::string::npos) << state;
  // the settings saved under the name are not the settings in use: their combo memory stays in their block
  EXPECT_EQ(state.substr(0, state.find("saved ")).find("combo"), std::string::npos) << state;
  // A combo statement comes last among the settings, so finding it right before end shows that it
  // sits inside the saved block.
  EXPECT_NE(state.find("combo 5\nend\n"), std::string::npos) << state;

  // The state may be read before the presentation it belongs to, or after it. Both orders must
  // give the same result, so the library has to keep a state that arrives first.
  for (bool state_first : {true, false}) {
    SCOPED_TRACE(state_first ? "the state read first" : "the presentation read first");
    Presentation_library reopened;
    std::string error;
    if (state_first) {
      ASSERT_TRUE(reopened.add_stored("p", state, error)) << error;
    }
    ASSERT_TRUE(reopened.add_stored("p", presentation, error)) << error;
    if (!state_first) {
      ASSERT_TRUE(reopened.add_stored("p", state, error)) << error;
    }
    Presentation_header* again = reopened.get_presentation(Presentation_signature_string("p"));
    ASSERT_NE(again, nullptr);
    // Names come in the order they were saved; sorted by name, Initial would come first.
    EXPECT_EQ(saved_column_preset_names(*again, &reopened, preset_key), (std::vector<std::string>{"Wide", "Initial"}));
    auto columns = load_named_column_preset(*again, &reopened, preset_key, "Wide");
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(write_component_text(*columns), write_component_text(wide));
    auto saved_tree = load_named_auto_collector_instructions(*again, &reopened, {tree_key}, "Wide");
    ASSERT_NE(saved_tree, nullptr);
    EXPECT_EQ(saved_tree->definition.group_by, (std::vector<std::string>{"self.Location.Name", "self.Type"}));
    // The empty first level has to be restored on reading, so that the descending order stays on
    // the second level.
    EXPECT_EQ(saved_tree->definition.order_by, (std::vector<Level_order>{{}, {"self.Type.Code", true}}));
    EXPECT_EQ(write_component_text(*saved_tree), write_component_text(tree));
    // The values are also checked one by one, because comparing written texts would miss a value
    // the writer leaves out: both texts would lack it and still be equal.
    EXPECT_EQ(saved_tree->flag_word, 1u);
    EXPECT_EQ(saved_tree->default_expand_level, 2);
    EXPECT_EQ(saved_tree->definition.subcollection.second, 9);
    auto saved_settings = load_named_general_settings(*again, &reopened, settings.key, "Wide");
    ASSERT_NE(saved_settings, nullptr);
    EXPECT_EQ(write_component_text(*saved_settings), write_component_text(settings));
    const auto* in_use = static_cast<const General_spreadsheet_presentation_settings*>(
        find_or_clone(*again, reopened, component_kind::general_settings, settings.key));
    ASSERT_NE(in_use, nullptr);
    // The saved settings hold 5 here and a row height of 700. Zero in both fields shows that
    // reading a saved block does not apply it to the settings in use.
    EXPECT_EQ(in_use->combo_column_memory, 0u);
    EXPECT_EQ(in_use->custom_row_height, 0);
    // "Initial" is the base version again; the working versions are the presentation's own
    const int base = find_base_index(again->stored_content(), component_kind::columns_preset, preset_key);
    // This must come before the index is used: a negative one cast to std::size_t would become a
    // huge number and read far outside the list.
    ASSERT_GE(base, 0);
    EXPECT_EQ(again->stored_content()[static_cast<std::size_t>(base)]->entry_name, "Initial");
    const auto* working = static_cast<const Column_preset_definition*>(
        find_or_clone(*again, reopened, component_kind::columns_preset, preset_key));
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(working->columns.at(1).width, 1500);
    EXPECT_TRUE(working->columns.at(1).is_visible());
    // Writing again gives the same text in either reading order, so repeated opening and saving
    // neither changes nor reorders the presets.
    EXPECT_EQ(write_presentation_state(*again), state);
  }
}

TEST_F(Saved_presets, ADeletedPresetLeavesTheStateAndAPresetSavedAgainReplacesItsBlock) {
  // One call removes the name from the columns, the tree and the settings, each found by its own
  // key. The search below covers the entire state text, so a block left behind for any of the
  // three would show.
  ASSERT_TRUE(delete_named_preset(*header, Preset_key{}, {tree_key}, settings.key, "Wide"));
  std::string state = write_presentation_state(*header);
  EXPECT_EQ(state.find("\"Wide\""), std::string::npos) << state;
  std::string error;
  // A width found nowhere else in the fixture, so the last check can tell the new block from the
  // deleted one.
  wide.columns[0].width = 999;
  ASSERT_TRUE(save_named_preset(*header, wide, nullptr, nullptr, "Wide", error)) << error;
  // The same save a second time is the point of the test: it must replace the first block, and
  // searching on from one character past the first match would find a duplicate.
  ASSERT_TRUE(save_named_preset(*header, wide, nullptr, nullptr, "Wide", error)) << error;
  state = write_presentation_state(*header);
  const std::size_t first = state.find("saved \"0/\" \"Wide\"");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(state.find("saved \"0/\" \"Wide\"", first + 1), std::string::npos) << "one block per name";
  EXPECT_NE(state.find("column TREE \"Name\" 999\n"), std::string::npos);
}

// A state text of an older project (no saved presets) reads as it did, writes
// back unchanged, and leaves the presentation's presets alone.
TEST(Saved_presets_state, AnOlderStateTextReadsAsBefore) {
  // The lines are in the writer's own order and form, as the text is later compared with what is
  // written back.
  const std::string old_state =
      "state\n"
      "lock \"0/\" 1 -1\n"
      "order \"0/\" \"Start\" \"Name\"\n"
      "rowattr \"Activity/Activities\" \"Section 1\" 3\n"
      "root \"\" 12 7\n"
      "visible \"0/\" \"Name\" 1 \"Start\" 0\n"
      "width \"0/\" \"Start\" 2500\n"
      "combo 268435546\n"
      "path \"Activity/Activities#v1\" 1 4 \"Section 1\"\n";
  Presentation_library library;
  std::string error;
  // The bare settings line matters: it gives the header a settings component, in which the
  // remembered combo value is looked up at the end.
  ASSERT_TRUE(library.add_stored("p", "columns\ncolumn TEXT \"Name\" 1000\ncolumn DATE \"Start\" 1000\nsettings\n",
                                 error))
      << error;
  ASSERT_TRUE(library.add_stored("p", old_state, error)) << error;
  Presentation_header* h = library.get_presentation(Presentation_signature_string("p"));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(write_presentation_state(*h), old_state);
  EXPECT_TRUE(saved_column_preset_names(*h, &library, column_preset_key(0, {})).empty());
  // Saved versions are told apart by their entry name, so an empty name on every stored component
  // means the old state created no preset.
  for (const auto& c : h->stored()) EXPECT_TRUE(c->entry_name.empty()) << c->kind;
  const auto* s = h->find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings);
  ASSERT_NE(s, nullptr);
  // The number in the text, 268435546, is 268435456 plus 90, that is bit 28 set together with 90.
  // It must come back whole, with the high bit kept.
  EXPECT_EQ(s->combo_column_memory, (1u << 28) | 90u);
}

// The texts break the framing of a block, put a wrong statement inside it, or step just past a
// range, such as 256 for a byte or 4294967296 for a 32-bit word.
TEST(Saved_presets_state, MalformedBlocksAreRefusedWithTheLineAndWhy) {
  struct Case {
    const char* text;
    // Lines count from 1 at the state line, also inside a block. A block that runs to the end of
    // the text is reported at its saved line, but one cut off by another saved line is reported at
    // that later line.
    const char* error;
  } cases[] = {
      {"state\nsaved \"0/\" \"A\"\ncolumns\n", "line 2: saved: its block has no end"},
      {"state\nsaved \"0/\" \"A\"\ncolumns\nsaved \"0/\" \"B\"\n", "line 4: saved: the block before it has no end"},
      {"state\nsaved \"0/\" \"A\"\ncolumns\nend now\n", "line 4: end: nothing after it"},
      {"state\nsaved \"0/\" \"A\"\nend\n", "line 2: saved: the columns, settings or collect statement its block starts with"},
      {"state\nsaved \"0/\" \"A\"\ncolumns\nsetting 0 \"x\"\nend\n",
       "line 4: saved: the statements of one columns preset, settings or collection instructions"},
      {"state\nsaved \"0/\" \"A\"\ncolumns\npath \"k\" 1 2\nend\n",
       "line 4: saved: the statements of one columns preset, settings or collection instructions"},
      {"state\nsaved \"0/\" \"A\"\nwhatever\nend\n",
       "line 3: saved: the statements of one columns preset, settings or collection instructions"},
      {"state\nsaved \"0/\" \" \"\ncolumns\nend\n", "line 2: saved: a key and a name that is not blank, then base or nothing"},
      {"state\nsaved \"0/\"\n", "line 2: saved: a key and a name that is not blank, then base or nothing"},
      {"state\nsaved \"0/\" \"A\" basic\n", "line 2: saved: a key and a name that is not blank, then base or nothing"},
      {"state\nsaved \"0/\" \"A\"\ncolumns\ncolumn TEXT \"X\"\nend\n", "line 4: column: type, name and width"},
      {"state\nsaved \"0/\" \"A\"\ncolumns\nsets 0\nend\n", "line 4: sets: a number of expression sets from 1 to 255"},
      {"state\nend\n", "line 2: only saved view state follows state"},
      {"state\nsaved \"t\" \"A\"\ncollect T -\nsort 1 \"x\" up\nend\n",
       "line 4: sort: a level from 0 to 255, an expression, then descending or nothing"},
      {"state\nsaved \"t\" \"A\"\ncollect T -\nsort -1 \"x\"\nend\n",
       "line 4: sort: a level from 0 to 255, an expression, then descending or nothing"},
      {"state\nsaved \"t\" \"A\"\ncollect T -\nsubcollection plain 1 256\nend\n",
       "line 4: subcollection: a kind, then a second byte, from 0 to 255"},
      {"state\nsaved \"t\" \"A\"\ncollect T -\nsubcollection grouped 1 2 3\nend\n",
       "line 4: subcollection: a kind, then a second byte, from 0 to 255"},
      {"state\nsaved \"t\" \"A\"\ncollect T -\ndefault_expand 256\nend\n", "line 4: default_expand: a level from 0 to 255"},
      {"state\nsaved \"t\" \"A\"\ncollect T -\nflags -1\nend\n", "line 4: flags: a word from 0 to 4294967295"},
      {"state\nsaved \"t\" \"A\"\ncollect T -\nflags 4294967296\nend\n", "line 4: flags: a word from 0 to 4294967295"},
      {"state\nsaved \"t\" \"A\"\ncollect T -\noptions_source \"x\nend\n", "line 4: options_source: a text"},
      {"state\nsaved \"0/\" \"A\"\ncolumns\nset_cell_types\nend\n",
       "line 4: set_cell_types: after a column, nothing after it"},
      {"state\nsaved \"0/\" \"A\"\ncolumns\nbuild_flags 1 2\nend\n",
       "line 4: build_flags: a word from 0 to 4294967295"},
      {"state\nsaved \"s\" \"A\"\nsettings\nstyle_flags 65536\nend\n", "line 4: style_flags: a word from 0 to 65535"},
      {"state\nsaved \"s\" \"A\"\nsettings\nstyle1 1 40000 0\nend\n",
       "line 4: style1: a word, then two numbers from -32768 to 32767"},
      {"state\nsaved \"s\" \"A\"\nsettings\nstyle2 1 2\nend\n",
       "line 4: style2: a word, then two numbers from -32768 to 32767"},
      {"state\nsaved \"s\" \"A\"\nsettings\nstyle_further x\nend\n",
       "line 4: style_further: a word from 0 to 4294967295"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new library for each case, so that the last check speaks of this text alone.
    Presentation_library library;
    std::string error;
    EXPECT_FALSE(library.add_stored("p", c.text, error));
    EXPECT_EQ(error, c.error);
    // Refusal is complete: although the state line and often part of a block were read before the
    // error, no presentation is left under the name.
    EXPECT_EQ(library.get_presentation(Presentation_signature_string("p")), nullptr);
  }
}

/*
 * Checks how Presentation_resolver turns a stored presentation and a contract into the values a
 * view asks for, such as layout kind, painter flags, styles, the auto collector code and the
 * options item. The fixture tests write a presentation as text, add it to a library and ask a
 * resolver, often changing the parsed settings or the contract in between. Several answers are
 * cached, so the order of asking and changing is part of what is tested, and a newly derived
 * contract brings a fresh answer. The conversion and parsing tests run without the fixture.
 */
#include <gtest/gtest.h>

#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

// The text ends inside the settings part and with a line break, so tests append further setting,
// option or format lines straight to it. Its single group line is what later tests recognize by a
// group_by size of 1.
const char* table = R"(columns
column TREE "Name" 4000
expr 1 1 "self.Name"
column TEXT "Start" 2000
expr 1 1 "self.Start"
settings
collect Activity Activities
group "self.Location.Name"
)";

struct Resolver_fixture : sample_test::Road_resolver {
  // Looks "t" up again on each call and returns the library's own settings by reference, so a
  // write through it reaches the resolver. Both lookups are dereferenced directly, so "t" must
  // have been added with a settings part first.
  General_spreadsheet_presentation_settings& settings() {
    return *library.get_presentation(Presentation_signature_string("t"))
                ->find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings);
  }
};

// Doubles are cut toward zero, 12.9 to 12 and -3.5 to -3, and one too large for 32 bits gives 0
// and not the nearest limit. A string counts by its leading digits, so "17 apples" is 17; without
// any it is 0, as is an empty value.
TEST(VariantToLong, Kinds) {
  struct Case {
    Property_value value;
    std::int32_t want;
  } cases[] = {
      {Property_value(), 0},
      {Property_value(std::int32_t{42}), 42},
      {Property_value(12.9), 12},
      {Property_value(-3.5), -3},
      {Property_value(1e300), 0},
      {Property_value(std::string("17 apples")), 17},
      {Property_value(std::string("none")), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(variant_to_long(c.value), c.want);
}

// The orientations sit on both sides of each bound: 0 gives kind 2, 1 to 90 gives 4, 91 to 180
// gives 3, and 181 to 360 gives 5.
TEST_F(Resolver_fixture, LayoutKindFromOrientation) {
  add("t", table);
  struct Case {
    std::uint32_t orientation;
    std::int16_t kind;
  } cases[] = {{0, 2}, {1, 4}, {90, 4}, {91, 3}, {180, 3}, {181, 5}, {360, 5}};
  for (const Case& c : cases) {
    settings().orientation = c.orientation;
    // Each case gets a newly derived contract and a new resolver, so the answer comes from the
    // orientation just set and not from an earlier one.
    contract = Presentation_resolver::derive_contract(*contract.get());
    EXPECT_EQ(resolver().get_layout_kind(), c.kind) << c.orientation;
  }
  // a host kind writes its orientation back
  contract = Presentation_resolver::derive_contract(*contract.get());
  auto r = resolver();
  // The host's kind wins over the stored orientation: 0 alone would mean kind 2, yet 3 is returned
  // and 180 is written. As 180 maps to kind 3 in the cases above, the settings then agree with the
  // host.
  r.set_host_layout_kind(3);
  settings().orientation = 0;
  EXPECT_EQ(r.get_layout_kind(), 3);
  EXPECT_EQ(settings().orientation, 180u);
}

TEST_F(Resolver_fixture, PainterFlags) {
  add("t", table);
  auto r = resolver();
  // 4095 has all twelve low bits set, so default settings take nothing away. The three settings
  // changed next clear 0x2, 0x400 and 0x800 between them.
  EXPECT_EQ(bits(r.get_painter_flags()), 4095u);
  settings().hide_grid_lines = 1;
  settings().expressions[116] = "1";
  settings().draw_not_editable_mark_disabled = true;
  EXPECT_EQ(bits(r.get_painter_flags()), 4095u & ~0x2u & ~0x800u & ~0x400u);
  // the combo host's value hides grid and navigation lines
  settings() = General_spreadsheet_presentation_settings{};
  // 4093 is 4095 without 0x2, yet 0x100 goes as well, and both choices are written into the
  // settings. Those were reset just before, so nothing from the first half of the test takes part.
  r.set_host_painter_flags(static_cast<Painter_display>(4093));
  EXPECT_EQ(bits(r.get_painter_flags()), 4095u & ~0x2u & ~0x100u);
  EXPECT_EQ(settings().hide_grid_lines, 1u);
  EXPECT_TRUE(settings().hide_navigation_lines);
}

TEST_F(Resolver_fixture, DefaultCellStyleKeepsTheFontNameInItsField) {
  add("t", table);
  auto r = resolver();
  Default_cell_style style;
  EXPECT_FALSE(r.get_default_cell_style(style));
  // The field keeps 31 characters, so a name of 40 is cut and still ends in the terminator that
  // lets it be read as a string.
  settings().expressions[59] = std::string(40, 'F');
  settings().expressions[61] = "1";
  settings().expressions[62] = "0";
  settings().style_flags = 0x1 | 0x4;
  settings().style1_value2 = -5;
  ASSERT_TRUE(r.get_default_cell_style(style));
  EXPECT_EQ(std::string(style.font_name), std::string(31, 'F'));
  // The mask is not a copy of style_flags: 0x5 goes in there, and together with the expressions
  // 0x69 comes out.
  EXPECT_EQ(style.mask, 0x1u | 0x8u | 0x20u | 0x40u);
  EXPECT_EQ(style.font_style, 1);
  EXPECT_EQ(style.group1_value2, -5);
  EXPECT_EQ(style.group1_option, 1);
}

TEST_F(Resolver_fixture, CachedFlagsAndPatternHeader) {
  add("t", table);
  add("pattern", table);
  auto r = resolver();
  EXPECT_EQ(r.get_pattern_header(), nullptr);  // no pattern name: not asked again
  // Naming a pattern now has no effect on r, because its first null answer is kept. The derived
  // contract carries the name over but not that answer, so a new resolver finds the pattern.
  contract->pattern_name = "pattern";
  EXPECT_EQ(r.get_pattern_header(), nullptr);
  contract = Presentation_resolver::derive_contract(*contract.get());
  EXPECT_EQ(resolver().get_pattern_header(), library.get_presentation(Presentation_signature_string("pattern")));
  auto s = resolver();
  EXPECT_FALSE(s.get_save_scroll_position());
  settings().save_scroll_position = true;
  EXPECT_FALSE(s.get_save_scroll_position());  // cached
  EXPECT_TRUE(s.shows_group_summary_tasks());
}

// The view options a stored presentation names reach the resolver's getters;
// a presentation without them shows its header and summary tasks.
TEST_F(Resolver_fixture, StoredViewOptions) {
  add("t", table);
  {
    auto r = resolver();
    EXPECT_FALSE(r.is_header_hidden());
    EXPECT_FALSE(r.is_context_menu_locked());
    EXPECT_FALSE(r.are_summary_lines_bold());
    EXPECT_TRUE(r.shows_group_summary_tasks());
  }
  add("u",
      std::string(table) +
          "option hide_header\noption lock_context_menu\noption bold_summary_lines\noption no_group_summary_tasks\n");
  // The contract is replaced before resolver() is called, since a resolver works on the contract
  // it is made with. The new one starts empty and needs both the presentation name and the root
  // item.
  contract = Contract_ptr(new Presentation_contract);
  contract->presentation_name = "u";
  contract->root = kernel::qItem_ptr(store->GetQItem("Road"));
  auto r = resolver();
  EXPECT_TRUE(r.is_header_hidden());
  EXPECT_TRUE(r.is_context_menu_locked());
  EXPECT_TRUE(r.are_summary_lines_bold());
  EXPECT_FALSE(r.shows_group_summary_tasks());
  EXPECT_TRUE(contract->hide_group_summary_tasks);  // kept for the Gantt knob's group rows
}

TEST_F(Resolver_fixture, ComboColumnMemory) {
  std::string text = "columns\n";
  // With the TEXT column there are thirteen, so the last valid index is 12.
  for (int i = 0; i < 12; ++i) text += "column NUMBERING \"c\" 100\n";
  text += "column TEXT \"name\" 100\nsettings\ncollect Activity Activities\n";
  add("t", text);
  auto r = resolver();
  // The top four bits hold the column index plus one and the low 28 hold the extent, so 9 stands
  // for index 8. The u suffix matters, as 9 << 28 does not fit a signed 32-bit int.
  settings().combo_column_memory = 9u << 28;
  EXPECT_EQ(r.get_settings_column_index(), 8);
  // 14 stands for index 13, one past the last column. The getter falls back to 12 and also writes
  // 13 into the top bits, leaving the extent of 77 alone.
  settings().combo_column_memory = (14u << 28) | 77;  // no longer below the count
  EXPECT_EQ(r.get_settings_column_index(), 12);
  EXPECT_EQ(settings().combo_column_memory, (13u << 28) | 77);
  // Only the low 28 bits are taken: the leading 1 of 0x12345678 would land in the index bits, so
  // it is dropped and the remembered column stays.
  r.set_settings_extent(0x12345678);
  EXPECT_EQ(settings().combo_column_memory, (13u << 28) | 0x2345678u);
  EXPECT_EQ(r.get_settings_extent(), 0x2345678u);
  r.reset_settings_column_memory();
  EXPECT_EQ(settings().combo_column_memory, 0u);
  EXPECT_TRUE(r.shows_numbering_column());
}

TEST_F(Resolver_fixture, NumberingColumnIsCachedUntilForgotten) {
  // The hidden line applies to the column before it, so the numbering column exists but is not
  // visible at first.
  add("t", "columns\ncolumn NUMBERING \"n\" 100\nhidden\ncolumn TEXT \"a\" 100\nsettings\n");
  auto r = resolver();
  EXPECT_FALSE(r.shows_numbering_column());
  // A change made directly on the preset goes unnoticed until the cached answer is dropped, so
  // code that shows or hides the column has to call forget_numbering_column afterwards.
  r.get_column_preset()->columns[0].visible = true;
  EXPECT_FALSE(r.shows_numbering_column());
  r.forget_numbering_column();
  EXPECT_TRUE(r.shows_numbering_column());
}

// The level is held to 1 through 63: 0 is raised to 1, 200 is lowered to 63, and a missing setting
// gives 1.
TEST_F(Resolver_fixture, AutoExpandLevelIsClamped) {
  struct Case {
    const char* setting;
    int want;
  } cases[] = {{"0", 1}, {"200", 63}, {"5", 5}, {nullptr, 1}};
  for (const Case& c : cases) {
    // A library of its own lets each case store "t" afresh, and the newly derived contract keeps
    // one case's answers out of the next.
    Presentation_library fresh;
    std::string error, text = table;
    if (c.setting) text += std::string("setting 1 \"") + c.setting + "\"\n";
    ASSERT_TRUE(fresh.add_stored("t", text, error));
    Contract_ptr k = Presentation_resolver::derive_contract(*contract.get());
    Presentation_resolver r(*k.get(), fresh, *store, evaluator);
    EXPECT_EQ(r.get_auto_expand_level(), c.want) << (c.setting ? c.setting : "none");
  }
}

TEST_F(Resolver_fixture, AutoCodeOfTheCurrentFormatIsRewrittenAndCached) {
  add("t", table);
  auto r = resolver();
  Auto_collector_instructions* code = r.get_auto_code();
  ASSERT_NE(code, nullptr);
  // The stored code is kept and brought up to final_number; its one group shows that the
  // definition from the text survived the rewrite.
  EXPECT_EQ(code->number, auto_code::final_number);
  EXPECT_EQ(code->definition.group_by.size(), 1u);
  EXPECT_EQ(r.get_auto_code(), code);
  EXPECT_NE(r.create_auto_collector(), nullptr);
}

TEST_F(Resolver_fixture, AutoCodeOfAnotherFormatIsReplacedButKeptStored) {
  add("t", std::string(table) + "format 900 1\n");
  Presentation_header* h = library.get_presentation(Presentation_signature_string("t"));
  // The variant shares its format, 900, with the code from the text but has a name of its own, so
  // there are two codes of another format to be kept.
  auto variant = std::make_unique<Auto_collector_instructions>();
  variant->key = "Activity/Activities";
  variant->format = 900;
  variant->entry_name = "old";
  h->stored_content().push_back(std::move(variant));
  int asked = 0;
  // The callback supplies the replacement. Its row type and collection match the variant's key,
  // and it has no grouping, which tells it apart from the stored code with one group. The counter
  // shows that it is asked just once.
  contract->knob_auto_code = [&] {
    ++asked;
    auto k = std::make_unique<Auto_collector_instructions>();
    k->definition.row_type = "Activity";
    k->source_collection = "Activities";
    return k;
  };
  auto r = resolver();
  Auto_collector_instructions* code = r.get_auto_code();
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(code->format, auto_code::current_format);
  EXPECT_TRUE(code->definition.group_by.empty());  // the knob's, not the other format's
  // the code of the other format stays stored as named, absent versions; the
  // one in use is the knob's
  std::vector<std::string> kept;
  int present = 0;
  for (const auto& c : h->stored_content()) {
    if (c->kind != component_kind::auto_collector) continue;
    const auto& a = static_cast<const Auto_collector_instructions&>(*c);
    if (a.is_present()) {
      ++present;
      EXPECT_EQ(a.format, auto_code::current_format);
    } else {
      EXPECT_EQ(a.format, 900);
      kept.push_back(a.entry_name);
    }
  }
  EXPECT_EQ(present, 1);
  // The code from the text ends up with a name made from its format, while the variant keeps the
  // name it already had.
  EXPECT_EQ(kept, (std::vector<std::string>{"FORMAT 900", "old"}));
  // The current content leaves the absent versions out, so 900 must not turn up here although it
  // is still stored.
  for (const auto& c : h->current_content())
    if (c->kind == component_kind::auto_collector) {
      EXPECT_EQ(static_cast<Auto_collector_instructions&>(*c).format, 1010);
    }
}

TEST_F(Resolver_fixture, PatternAutoCodeIsNamedAndRewritten) {
  // its own code is obsolete; the pattern's takes its place
  add("t", "settings\ncollect Activity Activities\nformat 900 1\n");
  // The pattern's code starts with number 7 and has to come out with final_number. The one group
  // shows that it was taken from this text, since the presentation "t" has no group line.
  add("pattern", std::string(table) + "format 1010 7\n");
  contract->pattern_name = "pattern";
  auto r = resolver();
  Auto_collector_instructions* code = r.get_auto_code();
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->number, auto_code::final_number);
  EXPECT_EQ(code->definition.group_by.size(), 1u);
  // The name is AUTO, the id of the type of "Road" and the index of the collected property in that
  // type, so it is built from the store and not written as a literal.
  const std::string want = "AUTO " + std::to_string(store->GetQItem("Road")->GetType().GetId()) + " " +
                           std::to_string(store->GetQItem("Road")->GetType().get_property_index("Activities"));
  EXPECT_EQ(code->entry_name, want);
  Presentation_header* pattern = library.get_presentation(Presentation_signature_string("pattern"));
  bool named = false;
  // The name is looked for in the pattern's stored content, because the entry there has to carry
  // it too and not just the code handed back.
  for (const auto& c : pattern->stored_content()) named |= c->entry_name == want;
  EXPECT_TRUE(named);
}

TEST_F(Resolver_fixture, KavraGanttKeepsIntermediateAccumulators) {
  add("t", std::string(table) + "setting 0 \"KavraGantt\"\n");
  auto collector = resolver().create_auto_collector();
  // ASSERT and not EXPECT, as the next line dereferences the collector.
  ASSERT_NE(collector, nullptr);
  EXPECT_FALSE(collector->is_removing_intermediate_accumulators());
}

// The head is everything before the equals sign, with comment lines, an opening Set and trailing
// blanks left in. The full parse splits off the type, which is the name after the dot, and the
// value, and it asks for more: "o.Location =   " has a head but fails in full because nothing
// follows the sign. A quoted object name, a missing dot or a missing sign fails both.
TEST(OptionsSource, Forms) {
  struct Case {
    const char* text;
    bool head_ok;
    const char* head;
    bool full_ok;
    const char* type;
    const char* value;
  } cases[] = {
      {"opts.Location = self.Location", true, "opts.Location ", true, "Location", "self.Location"},
      {"Set opts.Location = self.Location", true, "Set opts.Location ", true, "Location", "self.Location"},
      {"' a comment\r\n\n  o.Calendar=self.Calendar", true, "' a comment\r\n\n  o.Calendar", true, "Calendar",
       "self.Calendar"},
      {"o.Location =   ", true, "o.Location ", false, "", ""},
      {"\"o\".Location = x", false, "", false, "", ""},
      {"", false, "", false, "", ""},
      {"o Location = x", false, "", false, "", ""},
      {"o.Location x", false, "", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string head, type, value;
    EXPECT_EQ(Presentation_resolver::parse_options_source_head(c.text, head), c.head_ok) << c.text;
    if (c.head_ok) {
      EXPECT_EQ(head, c.head) << c.text;
    }
    // The value is passed before the type, the reverse of their order in the text; both are
    // strings, so a swap would still compile.
    EXPECT_EQ(Presentation_resolver::parse_options_source(c.text, value, type), c.full_ok) << c.text;
    if (c.full_ok) {
      EXPECT_EQ(type, c.type);
      EXPECT_EQ(value, c.value);
    }
  }
  // names have no fixed bound
  std::string type, value, long_name(5000, 'T');
  ASSERT_TRUE(Presentation_resolver::parse_options_source("o." + long_name + " = x", value, type));
  EXPECT_EQ(type.size(), 5000u);
}

// An item comes back only if the expression yields one of exactly the type named after the dot.
// self.Calendar is therefore refused under Location and under Calendarx, and an unknown property
// or an empty value gives null as well.
TEST_F(Resolver_fixture, OptionsItemIsOfTheNamedType) {
  struct Case {
    const char* source;
    bool found;
  } cases[] = {
      {"o.Calendar = self.Calendar", true},
      {"o.Location = self.Calendar", false},
      {"o.Calendarx = self.Calendar", false},
      {"o.Calendar = self.NoSuchProperty", false},
      {"o.Calendar =", false},
  };
  for (const Case& c : cases) {
    Presentation_library fresh;
    std::string error;
    ASSERT_TRUE(fresh.add_stored("t", std::string(table) + "setting 11 \"" + c.source + "\"\n", error));
    Contract_ptr k = Presentation_resolver::derive_contract(*contract.get());
    Presentation_resolver r(*k.get(), fresh, *store, evaluator);
    EXPECT_EQ(r.get_options_item() != nullptr, c.found) << c.source;
    if (c.found) {
      EXPECT_EQ(r.get_options_item(), store->GetQItem("Road")->get_property_item("Calendar"));
    }
  }
  // the combo host's text is taken on every call
  contract->option_flags = {};
  contract_flag_set(contract->option_flags, contract_option::combo_host);
  contract->collector_item = qItem_ptr(store->GetQItem("Road"));
  contract->given_options_source = "o.Calendar = self.Calendar";
  // This text has no setting 11, so the item can come only from the source given on the contract.
  add("t", table);
  auto r = resolver();
  EXPECT_NE(r.get_options_item(), nullptr);
  // Neither the contract nor the resolver is renewed here, so the changed text alone must turn the
  // item to null; caching it on this path would break that. The source text is still found,
  // because the head needs no value.
  contract->given_options_source = "o.Calendar =";
  EXPECT_EQ(r.get_options_item(), nullptr);
  EXPECT_EQ(r.get_source_text(), "o.Calendar ");
}

}  // namespace

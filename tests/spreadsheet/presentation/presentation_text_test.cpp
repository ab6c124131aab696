// The stored text of a presentation: cell types by name and per expression
// set, the column switches and the row styles of the collector.
#include <gtest/gtest.h>

#include "platform/kernel/presentation/presentation_library.h"

using namespace kernel;

namespace {

// The returned reference points into the header and must not outlive it. A missing preset is
// recorded as a failure and answered with an empty static one, because a fatal assertion cannot be
// used in a function that returns a value.
const Column_preset_definition& preset_of(const Presentation_header& h) {
  const auto* preset = h.find_as<Column_preset_definition>(component_kind::columns_preset);
  EXPECT_NE(preset, nullptr);
  static const Column_preset_definition none;
  return preset ? *preset : none;
}

TEST(PresentationText, EveryCellTypeIsReadByItsNameOrNumber) {
  for (int t = 0; t < 22; ++t) {
    const std::string name(cell_type_name(t));
    // Only type 0 can pass without a name: the empty name is replaced by "0", which reads back as
    // 0 and would not match any other t.
    EXPECT_EQ(cell_type_from_name(name.empty() ? "0" : name), t) << t;
    EXPECT_EQ(cell_type_from_name(std::to_string(t)), t) << t;
  }
  EXPECT_EQ(cell_type_name(14), "WINDOWS LINE");
  // Names have to match exactly: lower case, an added space or trailing characters are refused. 22
  // is the first number past the last type, and the empty text does not stand for the nameless
  // type.
  for (const char* bad : {"22", "-1", "", "text", "CHECK BOX", "3x"}) EXPECT_EQ(cell_type_from_name(bad), -1) << bad;
  Presentation_header h(Presentation_signature_string("t"));
  std::string error;
  // A type name with a space in it has to be quoted, or its second word would be read as the
  // column's title. The second column gives its type as a number.
  ASSERT_TRUE(
      parse_presentation("columns\ncolumn \"CONDITIONAL CIRCLE\" \"Risk\" 1000\ncolumn 0 \"Auto\" 900\n", h, error))
      << error;
  ASSERT_EQ(preset_of(h).columns.size(), 2u);
  EXPECT_EQ(preset_of(h).columns[0].type, Cell_type::conditional_circle);
  EXPECT_EQ(preset_of(h).columns[1].type, Cell_type::automatic);
}

TEST(PresentationText, ExpressionSetsHaveCellTypesOfTheirOwn) {
  Presentation_header h(Presentation_signature_string("t"));
  std::string error;
  ASSERT_TRUE(
      parse_presentation("columns\ncolumn TEXT \"Done\" 1000\ncelltype 1 CHECKBOX\ncelltype 2 11\n"
                         "column TEXT \"Plain\" 1000\n",
                         h, error))
      << error;
  const Column_definition_record& done = preset_of(h).columns[0];
  EXPECT_NE(done.flags & column_flag_set_cell_types, 0u);
  // Set 1 was given its type by name and set 2 by number; both end up as the same kind of value.
  EXPECT_EQ(done.get_set_cell_type(1), Cell_type::check_box);
  EXPECT_EQ(done.get_set_cell_type(2), Cell_type::color);
  EXPECT_EQ(done.get_set_cell_type(0), Cell_type::automatic);  // the column's own type
  const Column_definition_record& plain = preset_of(h).columns[1];
  // The celltype lines belong to the column before them, so the next column starts without the
  // flag and without types of its own.
  EXPECT_EQ(plain.flags & column_flag_set_cell_types, 0u);
  EXPECT_TRUE(plain.set_cell_types.empty());
}

TEST(PresentationText, ColumnSwitchesBelongToTheLastColumn) {
  Presentation_header h(Presentation_signature_string("t"));
  std::string error;
  // Each column turns on two of the four switches, and all four are checked on both, so a switch
  // that leaked to the other column would show.
  ASSERT_TRUE(
      parse_presentation("columns\ncolumn TEXT \"a\" 1000\nshow_icon\nsuppress_zero\n"
                         "column TEXT \"b\" 1000\ngroup_name\nhide_on_summary\n",
                         h, error))
      << error;
  const auto& a = preset_of(h).columns[0];
  const auto& b = preset_of(h).columns[1];
  EXPECT_TRUE(a.show_icon());
  EXPECT_TRUE(a.is_suppress_zero());
  EXPECT_FALSE(a.is_group_name_displayed());
  EXPECT_FALSE(a.is_hidden_on_summary());
  EXPECT_FALSE(b.show_icon());
  EXPECT_TRUE(b.is_group_name_displayed());
  EXPECT_TRUE(b.is_hidden_on_summary());
}

TEST(PresentationText, RowStylesGoToTheCollector) {
  Presentation_header h(Presentation_signature_string("t"));
  std::string error;
  ASSERT_TRUE(
      parse_presentation("collect Activity Activities\ngroup \"self.Location.Name\"\n"
                         "rowstyle 1 0 back 15790320 pen 8421504 2 1 font \"Tahoma\" 9 5 255\n"
                         "rowstyle 2 1\n",
                         h, error))
      << error;
  // The row styles sit in the collector's definition beside the grouping, not in the column
  // preset.
  const auto* code = h.find_as<Auto_collector_instructions>(component_kind::auto_collector);
  ASSERT_NE(code, nullptr);
  const auto& styles = code->definition.row_styles;
  // One entry per rowstyle line, in the order of the text.
  ASSERT_EQ(styles.size(), 2u);
  // The line reads as a key of level and expression set, then optional parts: back with a colour,
  // pen with colour, width and style, and font with face, size, style and text colour. Each part
  // has its own has_ flag, because 0 is also a valid value.
  const Row_style_definition& s = styles[0];
  EXPECT_EQ(s.level, 1);
  EXPECT_EQ(s.expression_set, 0);
  EXPECT_TRUE(s.has_background);
  EXPECT_EQ(s.background, 15790320u);
  EXPECT_TRUE(s.has_pen);
  EXPECT_EQ(s.pen_color, 8421504u);
  EXPECT_EQ(s.pen_width, 2);
  EXPECT_EQ(s.pen_style, 1);
  EXPECT_TRUE(s.has_font);
  EXPECT_EQ(s.face, "Tahoma");
  EXPECT_EQ(s.points, 9);
  EXPECT_EQ(s.style, 5);
  EXPECT_EQ(s.text_color, 255u);
  // a style of nothing but its key: no colour, pen or font
  EXPECT_FALSE(styles[1].has_background);
  EXPECT_FALSE(styles[1].has_pen);
  EXPECT_FALSE(styles[1].has_font);
}

TEST(PresentationText, BadCellTypesSwitchesAndRowStylesAreRefused) {
  // The fragments name the statement or the part at fault. Several cases sit just past a limit:
  // 16777216 is 2 to the 24th, one above the largest 24-bit colour, and 300 lies outside a level's
  // 0 to 255. Others break off early or have a word too many.
  struct Bad {
    const char* text;
    const char* error;
  } cases[] = {
      {"celltype 1 TEXT\n", "after a column"},
      {"columns\ncolumn TEXT \"a\" 1\ncelltype 1 NOTHING\n", "unknown cell type"},
      {"columns\ncolumn TEXT \"a\" 1\ncelltype -1 TEXT\n", "celltype"},
      {"columns\ncolumn TEXT \"a\" 1\ncelltype 1\n", "celltype"},
      {"show_icon\n", "after a column"},
      {"columns\ncolumn TEXT \"a\" 1\nsuppress_zero now\n", "nothing after it"},
      {"rowstyle 1\n", "rowstyle"},
      {"rowstyle 1 0 back\n", "back"},
      {"rowstyle 1 0 back 16777216\n", "back"},
      {"rowstyle 1 0 pen 0 1\n", "pen"},
      {"rowstyle 1 0 pen 0 1 9\n", "pen"},
      {"rowstyle 1 0 font \"Arial\" 0 0 0\n", "font"},
      {"rowstyle 1 0 shade 3\n", "back, pen or font"},
      {"rowstyle 300 0\n", "0 to 255"},
  };
  for (const Bad& b : cases) {
    Presentation_header h(Presentation_signature_string("x"));
    std::string error;
    EXPECT_FALSE(parse_presentation(b.text, h, error)) << b.text;
    // The text is added to the message because a fragment such as "back" or "pen" is shared by
    // several cases.
    EXPECT_NE(error.find(b.error), std::string::npos) << b.text << ": " << error;
    // nothing of a refused text is kept
    EXPECT_EQ(h.find(component_kind::columns_preset), nullptr) << b.text;
    // In the cases with a good column before the bad line, that column is dropped too, so a header
    // is never left half filled.
    EXPECT_EQ(h.find(component_kind::auto_collector), nullptr) << b.text;
  }
}

TEST(PresentationText, DescriptionsNameTheirOwnerDateAndOptionallyPinAndEnd) {
  // Pin and end are told apart by position alone, so an end can only be given together with a pin.
  // Left out, they stay empty. The owner and the date are required and the same in each accepted
  // line, so the table does not list them.
  const struct Case {
    const char* line;
    bool ok;
    const char* type;
    const char* pin;
    const char* end;
  } cases[] = {
      {"descriptions Note Task When", true, "Note", "", ""},
      {"descriptions Note Task When Pin", true, "Note", "Pin", ""},
      {"descriptions Note Task When Pin Until", true, "Note", "Pin", "Until"},
      {"descriptions Note Task When Pin Until More", false, "", "", ""},
      {"descriptions Note Task", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Presentation_header h(Presentation_signature_string("d"));
    std::string error;
    ASSERT_EQ(parse_presentation(std::string("collect Activity Activities\n") + c.line + "\n", h, error), c.ok)
        << error;
    if (!c.ok) {
      EXPECT_NE(error.find("descriptions"), std::string::npos) << error;
      // A refused text leaves no collector to look at, so the case ends with its message.
      continue;
    }
    const auto* code = h.find_as<Auto_collector_instructions>(component_kind::auto_collector);
    ASSERT_NE(code, nullptr);
    const Gantt_rows_definition& g = code->gantt_rows;
    EXPECT_EQ(g.description_type, c.type);
    EXPECT_EQ(g.description_owner, "Task");
    EXPECT_EQ(g.description_date, "When");
    EXPECT_EQ(g.description_pin, c.pin);
    EXPECT_EQ(g.description_end, c.end);
  }
}

TEST(PresentationText, AGroupLevelMayNameTheItemItsRowsCarry) {
  // The carried list is indexed by group level and reaches only as far as the last level that
  // names an item. A level without one before it holds an empty text, as in the third case; one
  // after it has no entry, as in the fourth. A reader has to take a level past the end as carrying
  // none.
  const struct Case {
    const char* lines;
    bool ok;
    std::vector<std::string> carried;
  } cases[] = {
      {"group \"self.Location.Name\"\n", true, {}},
      {"group \"self.Location.Name\" item \"self.Location\"\n", true, {"self.Location"}},
      {"group \"self.Kind\"\ngroup \"self.Location.Name\" item \"self.Location\"\n", true, {"", "self.Location"}},
      {"group \"self.Location.Name\" item \"self.Location\"\ngroup \"self.Kind\"\n", true, {"self.Location"}},
      {"group \"self.Location.Name\" item\n", false, {}},
      {"group \"self.Location.Name\" item \"\"\n", false, {}},
      {"group \"self.Location.Name\" items \"self.Location\"\n", false, {}},
      {"group \"self.Location.Name\" item \"self.Location\" more\n", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Presentation_header h(Presentation_signature_string("s"));
    std::string error;
    ASSERT_EQ(parse_presentation(std::string("collect Activity Activities\n") + c.lines, h, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("group"), std::string::npos) << error;
      continue;
    }
    const auto* code = h.find_as<Auto_collector_instructions>(component_kind::auto_collector);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->definition.group_items, c.carried);
  }
}

TEST(PresentationText, SubcollectionTellsWhatTheFirstLevelIsAndRefusesWhatItCannotRead) {
  // The word after subcollection sets the flags: 0x200 for typed, 0x100 for grouped and 0 for
  // plain. The kind is one byte, so 255 is the largest and 256 is refused. It may be left out
  // after a type name, where it becomes 0, but grouped needs it.
  const struct Case {
    const char* line;  // null: no statement
    bool ok;
    std::uint32_t flags;
    int kind;
    const char* type;
  } cases[] = {
      {nullptr, true, 0, 0, ""},
      {"subcollection typed ActivityShape", true, 0x200, 0, "ActivityShape"},
      {"subcollection typed tl_Project 6", true, 0x200, 6, "tl_Project"},
      {"subcollection grouped 0", true, 0x100, 0, ""},
      {"subcollection grouped 3", true, 0x100, 3, ""},
      {"subcollection plain 6", true, 0, 6, ""},
      {"subcollection plain 256", false, 0, 0, ""},
      {"subcollection grouped -1", false, 0, 0, ""},
      {"subcollection grouped", false, 0, 0, ""},
      {"subcollection typed", false, 0, 0, ""},
      {"subcollection typed X seven", false, 0, 0, ""},
      {"subcollection plain 1 2", true, 0, 1, ""},  // a second byte for the sub-items
      {"subcollection plain 1 2 3", false, 0, 0, ""},
      {"subcollection typed X 1 256", false, 0, 0, ""},
      {"subcollection nested 1", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line ? c.line : "(none)");
    Presentation_header h(Presentation_signature_string("s"));
    std::string error;
    // The line is tested before it becomes a string, since a std::string cannot be built from a
    // null pointer.
    const std::string text = std::string("collect Activity Activities\n") + (c.line ? std::string(c.line) + "\n" : "");
    ASSERT_EQ(parse_presentation(text, h, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("subcollection"), std::string::npos) << error;
      // The collect line before it was good, yet no collector is kept.
      EXPECT_EQ(h.find(component_kind::auto_collector), nullptr);
      continue;
    }
    const auto* code = h.find_as<Auto_collector_instructions>(component_kind::auto_collector);
    ASSERT_NE(code, nullptr);
    const iTree_definition& d = code->definition;
    // Flags of 0 mean plain as well as no statement at all, so only this member tells the two
    // apart.
    EXPECT_EQ(d.has_subcollection, c.line != nullptr);
    EXPECT_EQ(d.subcollection.flags, c.flags);
    EXPECT_EQ(d.subcollection.kind, c.kind);
    EXPECT_EQ(d.subcollection.type_name, c.type);
  }
}

}  // namespace

/*
 * Checks how a combo box presenter turns presentation variables into its settings, and how it
 * finds the list element that stands for the current value. The variables are read through a
 * callback into a parameter block, which apply_parameters hands to the presenter; the expressions
 * set beforehand and the columns source then decide the value expression and the search key. The
 * search compares each element's key with the value through combo_key_matches, whose rules depend
 * on the kinds of both sides.
 */
#include "controls/pickers/combo_box_presenter.h"

#include <gtest/gtest.h>

#include "platform/zoZE010/h_target.h"

#include <map>

#include "platform/kernel/object_model/q_type.h"

namespace {
// Hour and minute are fixed at 0, so two dates made here are equal exactly when their days are.
variant date(int y, int m, int d) { return variant(vq_date(y, m, d, 0, 0)); }
}  // namespace

TEST(Combo_key_search, KeyEntriesOfTheColumnsSource) {
  // The first entry with a known tag wins, so "[value] self.Location ; [key] Code" gives 12 and
  // never reaches the key. Tags match in any case, unknown ones are skipped, and blanks around the
  // expression are dropped. A bare "[key]" gives code 20 with an empty text, so the code, not the
  // text, tells whether an entry was found.
  const struct {
    const char* source;
    int code;
    const char* text;
  } cases[] = {
      {"", 0, ""},
      {"Name; Start, Finish", 0, ""},
      {"Name; [key] self.Code", 20, "self.Code"},
      {"[value] self.Location ; [key] Code", 12, "self.Location"},
      {"Name, [KEY]   Code  ", 20, "Code"},
      {"[key]", 20, ""},
      {"\"a;[key] x\", Name", 0, ""},  // a separator in quotes belongs to the entry
      {"[other] x; [value] y", 12, "y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const Combo_key_expression k = find_key_expression(c.source);
    EXPECT_EQ(k.code, c.code);
    EXPECT_EQ(k.text, c.text);
  }
}

TEST(Combo_key_search, TheSearchKeyAndTheValueExpression) {
  // Two sources meet here: the value text may itself be in columns form, and its [value] entry
  // then replaces the whole text. The columns source gives the search key. A tagged entry there
  // without an expression falls back to the value expression, but with no tagged entry the key
  // stays empty.
  const struct {
    const char* value_text;
    const char* columns;
    const char* value_expression;
    const char* key;
  } cases[] = {
      {"self.Location", "", "self.Location", ""},                           // no key entry: nothing is searched
      {"self.Code", "Name; [key] Code", "self.Code", "Code"},               // the key entry's expression
      {"self.Code", "Name; [key]", "self.Code", "self.Code"},               // an empty key: the value expression
      {"Name; [value] self.Code", "[value]", "self.Code", "self.Code"},     // a value text in columns form
      {"Name; Finish", "", "Name; Finish", ""},                             // columns without a value entry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value_text) + " | " + c.columns);
    Combo_box_presenter p;
    p.set_expressions(c.value_text, "self.Target");
    Combo_presentation_parameters params;
    // The index is the variable's place in the reading order, counted from 0 and shared by texts
    // and numbers.
    params.texts[4] = c.columns;  // "_ppComboColumnsSource"
    p.apply_parameters(params);
    EXPECT_EQ(p.value_expression(), c.value_expression);
    EXPECT_EQ(p.write_expression(), "self.Target");
    EXPECT_EQ(p.search_key(), c.key);
  }
}

TEST(Combo_key_search, TheFirstMatchingElementIsFound) {
  // "B" is there twice, so the result 1 shows that the search stops at the first match; "b" at 2
  // shows that case counts. -1 means not found, also for an empty list.
  const std::vector<variant> entries{variant("A"), variant("B"), variant("b"), variant("B")};
  const auto key_of = [](const variant& e) { return e; };
  EXPECT_EQ(Combo_box_presenter::find_item_by_value(entries, key_of, variant("B")), 1);
  EXPECT_EQ(Combo_box_presenter::find_item_by_value(entries, key_of, variant("b")), 2);
  EXPECT_EQ(Combo_box_presenter::find_item_by_value(entries, key_of, variant("C")), -1);
  EXPECT_EQ(Combo_box_presenter::find_item_by_value({}, key_of, variant("C")), -1);
}

// The comparison of an element's key with the combo's value, by the key's kind.
TEST(Combo_key_search, ComparisonTable) {
  // Key and value aren't interchangeable, since the key's kind picks the comparison. A text key
  // compares the value as text, so "12" matches 12. A boolean key asks only whether the value is
  // non-zero, so true matches 5. An integer key 0 doesn't match "abc": a text that is no number
  // must not pass for 0. An empty side matches an empty text or 0, but not a date.
  const struct {
    const char* name;
    variant key, value;
    bool match;
  } cases[] = {
      {"equal texts", variant("abc"), variant("abc"), true},
      {"texts differ in case", variant("abc"), variant("ABC"), false},
      {"a text key against a number value", variant("12"), variant(12), true},
      {"integer against a text of it", variant(12), variant("12"), true},
      {"integer against another", variant(12), variant(13), false},
      {"integer against a text that is no number", variant(0), variant("abc"), false},
      {"integer kind 19 against kind 3", variant::from_long(7, variant::vt_long_19), variant(7), true},
      {"booleans both true", variant(true), variant(5), true},
      {"booleans true and false", variant(true), variant(0), false},
      {"booleans both false", variant(false), variant(0), true},
      {"numbers", variant(2.5), variant(2.5), true},
      {"number against integer", variant(3.0), variant(3), true},
      {"number against another", variant(2.5), variant(2.75), false},
      {"dates equal", date(2026, 3, 1), date(2026, 3, 1), true},
      {"dates differ", date(2026, 3, 1), date(2026, 3, 2), false},
      {"spans", variant(date_time_span(90)), variant(date_time_span(90)), true},
      {"spans differ", variant(date_time_span(90)), variant(date_time_span(60)), false},
      // an empty key
      {"empty key against a text", variant(), variant("x"), false},
      {"empty key against an empty text", variant(), variant(""), true},
      {"empty key against a date never", variant(), date(2026, 1, 1), false},
      {"empty key against 0", variant(), variant(0), true},
      {"empty key against 4", variant(), variant(4), false},
      // an empty value
      {"empty text key, empty value", variant(""), variant(), true},
      {"text key, empty value", variant("x"), variant(), false},
      {"date key, empty value never", date(2026, 1, 1), variant(), false},
      {"0 key, empty value", variant(0), variant(), true},
      {"1.5 key, empty value", variant(1.5), variant(), false},
      {"both empty", variant(), variant(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(combo_key_matches(c.key, c.value), c.match);
  }
}

TEST(Combo_key_search, ItemsCompareByIdentity) {
  // Wrapping the same object in a second variant still matches, while two separate objects of one
  // class don't.
  const variant a = variant::item(new h_target), b = variant::item(new h_target);
  EXPECT_TRUE(combo_key_matches(a, variant::item(a.GetItem())));
  EXPECT_FALSE(combo_key_matches(a, b));
  EXPECT_FALSE(combo_key_matches(a, variant("a")));
}

TEST(Combo_presentation, TheEighteenVariablesAreReadInOrderWithTheirTypes) {
  std::vector<std::pair<std::string, std::uint32_t>> asked;
  // Only five of the eighteen names are present; the callback answers the rest with an empty
  // variant, which exercises the defaults.
  const std::map<std::string, variant> vm{{"_ppType", variant(7)},
                                          {"_ppCollection", variant("self.Project.Locations")},
                                          {"_ppAllowNone", variant(2)},
                                          {"_ppComboOrderExpr", variant("Name")},
                                          {"_ppNewDataAction", variant("self.Name = UserInput")}};
  const Combo_presentation_parameters p = combo_presentation_parameters_lookup([&](const char* name, std::uint32_t t) {
    asked.emplace_back(name, t);
    const auto it = vm.find(name);
    return it == vm.end() ? variant() : it->second;
  });
  // Comparing the whole list pins the order, the type asked for with each name, and that no name
  // is asked twice.
  const std::vector<std::pair<std::string, std::uint32_t>> expected{
      {"_ppType", 0x30000},           {"_ppCollection", 0xd0000},        {"_ppSelectAction", 0xd0000},
      {"_ppNewDataAction", 0xd0000},  {"_ppComboColumnsSource", 0xd0000}, {"_ppComboFocusItem", 0xd0000},
      {"_ppComboMainColumn", 0xd0000}, {"_ppComboContext", 0x30000},     {"_ppAllowNone", 0x30000},
      {"_ppComboWidth", 0x30000},     {"_ppComboHeight", 0x30000},       {"_ppTypeAccepted", 0xd0000},
      {"_ppIconExpression", 0xd0000}, {"_ppActionOnNewElement", 0xd0000}, {"_ppActionOnF4", 0xd0000},
      {"_ppComboFilter", 0xd0000},    {"_ppComboOptionsItemSource", 0xd0000}, {"_ppComboOrderExpr", 0xd0000}};
  EXPECT_EQ(asked, expected);
  EXPECT_EQ(p.number("_ppType"), 7);
  EXPECT_EQ(p.number("_ppComboWidth"), 0);  // missing integers read 0
  EXPECT_EQ(p.text("_ppSelectAction"), "");  // missing texts read empty
  EXPECT_EQ(p.text("_ppNewDataAction"), "self.Name = UserInput");
  Combo_box_presenter c;
  c.apply_parameters(p);
  EXPECT_EQ(c.combo_type(), 7);
  EXPECT_EQ(c.collection_expression(), "self.Project.Locations");
  EXPECT_EQ(c.allow_none(), 2);
  EXPECT_EQ(c.order_expression(), "Name");
}

TEST(Combo_presentation, NamesAndTheEmptyChoice) {
  Combo_box_presenter reference;
  const std::string type = "Activity";
  // Without a collection expression the name joins type and property with "::". With one, the
  // collection takes the property's place after "__", and a null type is written as "0".
  EXPECT_EQ(reference.presentation_name(&type, "Location"), "Activity::Location");
  Combo_box_presenter listed;
  Combo_presentation_parameters params;
  params.texts[1] = "self.Project.Locations";
  listed.apply_parameters(params);
  EXPECT_EQ(listed.presentation_name(&type, "Location"), "Activity__self.Project.Locations");
  EXPECT_EQ(listed.presentation_name(nullptr, ""), "0__self.Project.Locations");

  const std::uint32_t none_ok = kernel::property_flag::none_allowed;
  const struct {
    // 1 offers the empty choice whatever the property says. 0 leaves it to the property, which
    // must be a reference and carry none_allowed. The other values tried, 2 and -1, refuse even
    // when both hold.
    int allow_none;
    bool reference;
    std::uint32_t flags;
    bool offered;
  } cases[] = {
      {1, false, 0, true},       {1, true, 0, true},    {0, true, none_ok, true}, {0, true, 0, false},
      {0, false, none_ok, false}, {2, true, none_ok, false}, {-1, true, none_ok, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allow_none << " " << c.reference << " " << c.flags);
    Combo_presentation_parameters p;
    p.numbers[8] = c.allow_none;
    Combo_box_presenter combo;
    combo.apply_parameters(p);
    EXPECT_EQ(combo.offers_none(c.reference, c.flags), c.offered);
  }
}

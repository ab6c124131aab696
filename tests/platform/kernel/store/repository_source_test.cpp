/*
 * Compiles short repository texts into a fresh store and checks the resulting types, items and
 * modules, or the message a bad text gives. Sources are raw strings, or a fixed head with one
 * faulty statement appended, so the line number expected in a message follows from the number of
 * lines in the head. Tests of pages and extra entries also write the compiled store to bytes, read
 * those into a second store and run the same checks on both. Stores are not shared between cases,
 * so a failed compile cannot affect the next one.
 */
#include <gtest/gtest.h>

#include "platform/kernel/store/repository_source.h"

using namespace kernel;
using namespace kernel::store;

namespace {
// Holder refers to Later and Other before either is defined, and Later leaves When unset so that
// the type's default shows through. Adding or renaming anything here changes the values the first
// test expects.
const char* base_value = R"(store repository "base.vsr"
type sysEntity 1
  property Description string
end
type sysModule 2 : sysEntity
  property Source string
end
type Box 3 : sysEntity
  property Inner ref Box
  property Many collection any
  property When date = date 2024-02-29T12:00
  property Raw binary
  property Size number
end
# items may name items defined further down
item Holder : Box
  Inner = @Later
  Many = [@Later, @Later]
  Many += [@Other]
end
item Later : Box
  Raw = hex "00ff7f"
  Size = 3
end
item Other : sysEntity
  Description = "say \"hi\"\n"
end
item #UserSettings : sysEntity
end
module Nav
Sub sys_OnGotoItem(item)
End Sub
end module
)";
}  // namespace

TEST(RepositorySource, CompilesTypesItemsModulesAndForwardReferences) {
  Source_header header;
  std::string error;
  // The header can be read without a store: the kind and the name come from the first statement of
  // the text, not from the file name passed in for messages.
  ASSERT_TRUE(read_source_header(base_value, "base.kvs", header, error)) << error;
  EXPECT_EQ(header.kind, Store_file_kind::repository);
  EXPECT_EQ(header.name, "base.vsr");
  qStore store;
  ASSERT_TRUE(compile_source(store, 0, base_value, "base.kvs", error)) << error;
  qItem* holder = store.GetQItem("Holder");
  qItem* later = store.GetQItem("Later");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->get_property_item("Inner"), later);
  // Two elements come from the assignment and one from the "+=" line. Later is listed twice and
  // counts twice, so a collection keeps duplicates.
  EXPECT_EQ(holder->get_collection("Many")->GetItemsNo(), 3);
  EXPECT_EQ(holder->get_collection("Many")->GetItemAtPos(2), store.GetQItem("Other"));
  double leap;
  // The expected day count, noon on a leap day, comes from civil_to_days; that function's own
  // results are pinned to fixed numbers in DatesMatchTheOleDayCount.
  ASSERT_TRUE(civil_to_days(2024, 2, 29, 12, 0, leap));
  EXPECT_EQ(later->get_property_date("When").days, leap);
  // The hex digits are taken in pairs: 00, ff, 7f become 0, 255, 127.
  EXPECT_EQ(later->get_property_bin("Raw").bytes, (std::vector<std::uint8_t>{0, 255, 127}));
  EXPECT_EQ(later->get_property_num("Size"), 3.0);
  EXPECT_EQ(store.GetQItem("Other")->get_property_str("Description"), "say \"hi\"\n");
  EXPECT_NE(store.GetQItem("#UserSettings"), nullptr);
  // A module becomes an item whose Source holds the lines between "module" and "end module", each
  // closed by a newline, the last one included.
  EXPECT_EQ(store.GetQItem("Nav")->get_property_str("Source"), "Sub sys_OnGotoItem(item)\nEnd Sub\n");
}

// "paged" marks a property for generated pages, after its kind, type or default.
TEST(RepositorySource, PagedPropertiesAreMarkedForGeneratedPages) {
  // The three marked properties cover the places the word can stand: after a plain kind, after a
  // default value and after the type a ref names. Note is the unmarked control.
  const char* text = R"(store repository "paged.vsr"
type Crew 7
  property Name string paged
  property Size i32 = 4 paged
  property Lead ref Crew paged
  property Note string
end
)";
  qStore store;
  std::string error;
  ASSERT_TRUE(compile_source(store, 0, text, "paged.kvs", error)) << error;
  const qType* crew = store.GetEntityType("Crew");
  ASSERT_NE(crew, nullptr);
  for (const char* name : {"Name", "Size", "Lead"})
    EXPECT_NE(crew->property(static_cast<std::size_t>(crew->get_property_index(name))).flags & property_flag::on_pages,
              0u)
        << name;
  // The whole flags value is compared here, not just the on_pages bit, so compiling must not set
  // some other flag on a plain property.
  EXPECT_EQ(crew->property(static_cast<std::size_t>(crew->get_property_index("Note"))).flags, 0u);
  // The mark that follows the default must not disturb it: the value is still the 32-bit integer
  // 4.
  EXPECT_EQ(crew->property(static_cast<std::size_t>(crew->get_property_index("Size"))).default_value,
            Property_value(std::int32_t{4}));
  qStore bad;
  // A word after "paged" makes the line an error instead of being ignored.
  EXPECT_FALSE(compile_source(bad, 0, "store repository \"x.vsr\"\ntype T 9\n  property A string paged more\nend\n",
                              "x.kvs", error));
}

// Day 0 is 30 December 1899 and the time of day is the fraction, so 06:00 on 1 January 2000 is
// 36526 + 6/24 = 36526.25. Dates that do not exist, such as 29 February 2023 or month 13, are
// refused rather than rolled over to a later day.
TEST(RepositorySource, DatesMatchTheOleDayCount) {
  double d;
  ASSERT_TRUE(civil_to_days(1899, 12, 30, 0, 0, d));
  EXPECT_EQ(d, 0.0);
  ASSERT_TRUE(civil_to_days(2000, 1, 1, 6, 0, d));
  EXPECT_EQ(d, 36526.25);
  EXPECT_FALSE(civil_to_days(2023, 2, 29, 0, 0, d));
  EXPECT_FALSE(civil_to_days(2024, 13, 1, 0, 0, d));
}

TEST(RepositorySource, MistakesAreReportedWithFileAndLine) {
  struct Case {
    const char* source;
    const char* error;
  };
  const char* head = "store repository \"r.vsr\"\ntype T 1\n  property P i32\n  property R ref T\nend\n";
  std::vector<Case> cases = {
      {"item X : Nope\nend\n", "r.kvs:6: unknown type \"Nope\""},
      {"item X : T\n  Q = 1\nend\n", "r.kvs:7: type \"T\" has no property \"Q\""},
      {"item X : T\n  P = \"text\"\nend\n", "r.kvs:7: a number is expected"},
      {"item X : T\n  R = @Missing\nend\n", "r.kvs:7: unknown item \"@Missing\""},
      {"item X : T\n  P = 1\n", "r.kvs:6: item \"X\" has no end"},
      {"item X : T\nend\nitem X : T\nend\n", "r.kvs:8: item \"X\" is defined twice"},
      {"type U 1\nend\n", "r.kvs:6: type id 1"},
      {"type U 2\n  property P wobble\nend\n", "r.kvs:7: property Name kind: unknown kind \"wobble\""},
      {"type U 2\n  property S ref Nowhere\nend\n", "r.kvs:7: unknown type \"Nowhere\""},
      {"frobnicate\n", "r.kvs:6: unknown statement"},
      {"module M\ntext\n", "r.kvs:6: modules need the type sysModule"},
  };
  for (auto& c : cases) {
    qStore store;
    std::string error;
    const std::string text = std::string(head) + c.source;
    EXPECT_FALSE(compile_source(store, 0, text, "r.kvs", error)) << c.source;
    // The expected text need only occur somewhere in the message, so wording may follow it, as
    // after "type id 1".
    EXPECT_NE(error.find(c.error), std::string::npos) << c.source << " gave: " << error;
  }
  Source_header header;
  std::string error;
  EXPECT_FALSE(read_source_header("type T 1\nend\n", "r.kvs", header, error));
  EXPECT_NE(error.find("r.kvs:1"), std::string::npos) << error;
}

// A collection built over many "+=" lines (a large generated project) holds
// every element in order; a line naming a missing item or an item of another
// type is reported with its own line, also far down the list.
TEST(RepositorySource, LongAppendedCollectionsAreJoinedInOrder) {
  // This text is left without the final "end" of Holder, so that each block below can add its own
  // lines to the item before closing it.
  std::string text = "store repository \"r.vsr\"\ntype T 1\n  property Many collection T\n  property Other i32\nend\n";
  constexpr int items_value = 3000, per_line = 7;
  for (int i = 0; i < items_value; ++i) text += "item I" + std::to_string(i) + " : T\nend\n";
  text += "item Holder : T\n";
  const int first_line = 6 + 2 * items_value + 1;
  int lines = 0;
  // 3000 items at 7 per line take 429 lines, the last holding the remaining 4. lines ends as that
  // count and gives the position of whatever is appended next.
  for (int i = 0; i < items_value; i += per_line, ++lines) {
    text += "  Many += [";
    // The names are separated by spaces alone; the commas in base_value show that both forms are
    // accepted.
    for (int k = i; k < i + per_line && k < items_value; ++k) text += " @I" + std::to_string(k);
    text += "]\n";
  }
  {
    qStore store;
    std::string error;
    ASSERT_TRUE(compile_source(store, 0, text + "end\n", "r.kvs", error)) << error;
    qCollection* many = store.GetQItem("Holder")->get_collection("Many");
    ASSERT_EQ(many->GetItemsNo(), items_value);
    for (int i = 0; i < items_value; ++i) ASSERT_EQ(many->GetItemAtPos(i)->GetName(), "I" + std::to_string(i));
  }
  {
    // A plain assignment after appends starts the collection again.
    qStore store;
    std::string error;
    // The 3000 elements gathered so far are dropped by the "=" line, and the later append adds to
    // the new list, leaving I5, I6, I7.
    ASSERT_TRUE(compile_source(store, 0, text + "  Many = [@I5 @I6]\n  Many += [@I7]\nend\n", "r.kvs", error)) << error;
    qCollection* many = store.GetQItem("Holder")->get_collection("Many");
    ASSERT_EQ(many->GetItemsNo(), 3);
    EXPECT_EQ(many->GetItemAtPos(2)->GetName(), "I7");
  }
  {
    qStore store;
    std::string error;
    EXPECT_FALSE(compile_source(store, 0, text + "  Many += [@I1 @Nobody]\nend\n", "r.kvs", error));
    EXPECT_NE(error.find("r.kvs:" + std::to_string(first_line + lines) + ": unknown item \"@Nobody\""),
              std::string::npos)
        << error;
  }
}

// Pages of a type, in a repository's text and through its file: the page
// definitions come back whole, inherited pages stay with the base type's file
// section, and a bad page line names its line.
TEST(RepositorySource, TypePagesCompileAndSurviveTheRepositoryFile) {
  // After the id and the name come the definition id, the order and the marks. S sets sheet, E
  // explorer and X exact_item, while "-" sets none of them.
  const char* text = R"(store repository "pages.vsr"
type sysEntity 1
  property Description string
  page 4 "Notes" 0 30 -
end
type Folder 2 : sysEntity
  page 1 "Folder page" 17 10 SEX
  page 2 "Sheet page" 18 20 S
end
)";
  qStore store;
  std::string error;
  ASSERT_TRUE(compile_source(store, 0, text, "pages.kvs", error)) << error;
  // Run on the compiled store and again on the one read back, so both must answer alike. A failed
  // ASSERT inside the lambda leaves only the lambda, and the test goes on; where tells which run
  // failed.
  auto check = [](const qStore& s, const char* where) {
    const qType* folder = s.resources().find_type("Folder");
    ASSERT_NE(folder, nullptr) << where;
    // One page inherited from sysEntity plus two of its own. GetPageInfoFromPos takes a position
    // in that joined list, whereas GetPageInfo takes a page id and answers null for an id that is
    // not there.
    ASSERT_EQ(folder->GetPagesCount(), 3) << where;
    EXPECT_EQ(folder->GetPageInfoFromPos(0)->name, "Notes") << where;  // the base type's, first
    const SUserPageInfo* page = folder->GetPageInfo(1);
    ASSERT_NE(page, nullptr) << where;
    EXPECT_EQ(page->name, "Folder page") << where;
    EXPECT_EQ(page->definition_id, 17) << where;
    EXPECT_EQ(page->order, 10) << where;
    EXPECT_TRUE(page->sheet && page->explorer && page->exact_item) << where;
    const SUserPageInfo* sheet = folder->GetPageInfo(2);
    ASSERT_NE(sheet, nullptr) << where;
    EXPECT_TRUE(sheet->sheet && !sheet->explorer && !sheet->exact_item) << where;
    EXPECT_EQ(folder->GetPageInfo(3), nullptr) << where;
    // The base type must still have its single page: pages of a derived type do not leak upwards,
    // and reading the file back must not add the inherited one again.
    EXPECT_EQ(s.resources().find_type("sysEntity")->GetPagesCount(), 1) << where;
  };
  check(store, "compiled");
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(write_store_layer(store, 0, Store_file_kind::repository, bytes, error)) << error;
  qStore again;
  const Store_file_kind kind = Store_file_kind::repository;
  const auto read = read_store_file(again, bytes, "pages.vsr", &kind, 0);
  ASSERT_TRUE(read.ok()) << read.error;
  check(again, "read back");

  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"  page 1 \"A\" 0 1 E\n  page 1 \"B\" 0 2 E\n", "r.kvs:4: page 1 is defined twice"},
      {"  page x \"A\" 0 1 E\n", "r.kvs:3: page id \"Name\" definition order marks"},
      {"  page 1 A 0 1 E\n", "r.kvs:3: page id \"Name\" definition order marks"},
      {"  page 1 \"A\" 0 1 Q\n", "r.kvs:3: page id \"Name\" definition order marks"},
      {"  page 1 \"A\" 0 1\n", "r.kvs:3: page id \"Name\" definition order marks"},
      {"  page 1 \"A\" 0 1 E more\n", "r.kvs:3: page id \"Name\" definition order marks"},
  };
  for (const Case& c : cases) {
    qStore bad;
    std::string why;
    const std::string source = std::string("store repository \"r.vsr\"\ntype T 1\n") + c.line + "end\n";
    EXPECT_FALSE(compile_source(bad, 0, source, "r.kvs", why)) << c.line;
    EXPECT_NE(why.find(c.error), std::string::npos) << c.line << " gave: " << why;
  }
}

// A type's overlay icon expression, inherited by the types made from it;
// a line without a quoted expression names its line.
TEST(RepositorySource, OverlayIconExpressionsCompileAndAreInherited) {
  // SubFolder declares no overlay and must answer with Folder's, while sysEntity, above the
  // declaration, must answer with an empty string.
  const char* text = R"(store repository "overlays.vsr"
type sysEntity 1
end
type Folder 2 : sysEntity
  overlay "self.Shown + 1"
end
type SubFolder 3 : Folder
end
)";
  qStore store;
  std::string error;
  ASSERT_TRUE(compile_source(store, 0, text, "overlays.kvs", error)) << error;
  EXPECT_EQ(store.resources().find_type("Folder")->GetOverlayIconExpression(), "self.Shown + 1");
  EXPECT_EQ(store.resources().find_type("SubFolder")->GetOverlayIconExpression(), "self.Shown + 1");
  EXPECT_EQ(store.resources().find_type("sysEntity")->GetOverlayIconExpression(), "");
  // In turn: an expression without quotes, a word after the expression, and no expression at all.
  for (const char* line : {"  overlay self.A\n", "  overlay \"1\" more\n", "  overlay\n"}) {
    qStore bad;
    std::string why;
    const std::string source = std::string("store repository \"r.vsr\"\ntype T 1\n") + line + "end\n";
    EXPECT_FALSE(compile_source(bad, 0, source, "r.kvs", why)) << line;
    EXPECT_NE(why.find("overlay \"expression\""), std::string::npos) << line << " gave: " << why;
  }
}

// A type's database indexes are read as declared, a field the type does not
// have included (the check before a database is made names it); a bad line
// names its line.
TEST(RepositorySource, IndexesCompileAsDeclared) {
  // ByName uses a property inherited from sysEntity, and Lost belongs to no type, so the text
  // shows that fields are not resolved while compiling.
  const char* text = R"(store repository "indexes.vsr"
type sysEntity 1
  property Name string
end
type Task 2 : sysEntity
  index ByName Name
  property Code string
  index ByCode Code Name Lost
end
)";
  qStore store;
  std::string error;
  ASSERT_TRUE(compile_source(store, 0, text, "indexes.kvs", error)) << error;
  const qType* task = store.resources().find_type("Task");
  const std::vector<Type_index> expected = {{"ByName", {"Name"}}, {"ByCode", {"Code", "Name", "Lost"}}};
  EXPECT_EQ(task->indexes(), expected);
  // Name counts as present although only the base type declares it, which leaves Lost as the one
  // field reported.
  EXPECT_EQ(task->validate_properties_in_indexes(), std::vector<std::string>{"Lost"});
  EXPECT_TRUE(store.resources().find_type("sysEntity")->validate_properties_in_indexes().empty());
  // The last case declares two indexes named A. T has neither X nor Y, but an unknown field is no
  // compile error, so it is the repeated name that is refused.
  for (const char* line : {"  index\n", "  index ByName\n", "  index ByName \"Name\"\n", "  index A X\n  index A Y\n"}) {
    qStore bad;
    std::string why;
    const std::string source = std::string("store repository \"r.vsr\"\ntype T 1\n") + line + "end\n";
    EXPECT_FALSE(compile_source(bad, 0, source, "r.kvs", why)) << line;
    EXPECT_NE(why.find("index"), std::string::npos) << line << " gave: " << why;
    EXPECT_NE(why.find("r.kvs:"), std::string::npos) << line << " gave: " << why;
  }
}

// Extra page entries of a type: read from the text with their expressions,
// caption, order and marks, inherited after the base type's, kept through the
// repository's file; a bad line names its line.
TEST(RepositorySource, ExtraPageEntriesCompileAndSurviveTheRepositoryFile) {
  // The fields are the order, two expressions, the caption and the marks. K sets keep_item and D
  // clears enabled, so an entry with neither is enabled and not kept.
  const char* text = R"(store repository "extras.vsr"
type sysEntity 1
  extra 40 "self.Owner" "" "\"Owner\"" -
end
type Folder 2 : sysEntity
  extra 10 "self.Calendar" "self.Shown = 1" "\"Calendar \" & self.Name" K
  extra 20 "self.Other" "" "" D
end
)";
  qStore store;
  std::string error;
  ASSERT_TRUE(compile_source(store, 0, text, "extras.kvs", error)) << error;
  auto check = [](const qStore& s, const char* where) {
    const qType* folder = s.resources().find_type("Folder");
    ASSERT_NE(folder, nullptr) << where;
    ASSERT_EQ(folder->GetPageExtraItemCount(), 3) << where;
    EXPECT_EQ(folder->GetPageExtraItemInfo(0)->expression1, "self.Owner") << where;  // the base type's, first
    // The caption is itself an expression: the escaped quotes are part of the value, which is why
    // they are expected back.
    EXPECT_EQ(folder->GetPageExtraItemInfo(0)->caption, "\"Owner\"") << where;
    const SInterfaceExtraServerInfo* calendar = folder->GetPageExtraItemInfo(1);
    ASSERT_NE(calendar, nullptr) << where;
    EXPECT_EQ(calendar->expression1, "self.Calendar") << where;
    EXPECT_EQ(calendar->expression2, "self.Shown = 1") << where;
    EXPECT_EQ(calendar->caption, "\"Calendar \" & self.Name") << where;
    EXPECT_EQ(calendar->order, 10) << where;
    EXPECT_TRUE(calendar->keep_item && calendar->enabled) << where;
    const SInterfaceExtraServerInfo* other = folder->GetPageExtraItemInfo(2);
    ASSERT_NE(other, nullptr) << where;
    EXPECT_TRUE(!other->keep_item && !other->enabled) << where;
    EXPECT_EQ(other->order, 20) << where;
    // Entries are looked up by position, not by their order number, and a position past the end
    // answers null.
    EXPECT_EQ(folder->GetPageExtraItemInfo(3), nullptr) << where;
    EXPECT_EQ(s.resources().find_type("sysEntity")->GetPageExtraItemCount(), 1) << where;
  };
  check(store, "compiled");
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(write_store_layer(store, 0, Store_file_kind::repository, bytes, error)) << error;
  qStore again;
  const Store_file_kind kind = Store_file_kind::repository;
  const auto read = read_store_file(again, bytes, "extras.vsr", &kind, 0);
  ASSERT_TRUE(read.ok()) << read.error;
  check(again, "read back");

  // The second expression and the caption may be empty, as Folder's entries show, but the first
  // may not. The other lines have an order that is no number, an unquoted expression, an unknown
  // mark, no marks, and a word too many.
  const char* lines[] = {
      "  extra x \"self.A\" \"\" \"\" -\n",
      "  extra 1 \"\" \"\" \"\" -\n",
      "  extra 1 self.A \"\" \"\" -\n",
      "  extra 1 \"self.A\" \"\" \"\" Q\n",
      "  extra 1 \"self.A\" \"\" \"\"\n",
      "  extra 1 \"self.A\" \"\" \"\" - more\n",
  };
  for (const char* line : lines) {
    qStore bad;
    std::string why;
    const std::string source = std::string("store repository \"r.vsr\"\ntype T 1\n") + line + "end\n";
    EXPECT_FALSE(compile_source(bad, 0, source, "r.kvs", why)) << line;
    EXPECT_NE(why.find("r.kvs:3: "), std::string::npos) << line << " gave: " << why;
    EXPECT_NE(why.find("extra"), std::string::npos) << line << " gave: " << why;
  }
}

/*
 * Feeds short Basic sources to the procedure scanner and compares the catalogue text it builds,
 * character for character. The table cases go through one helper that scans and then builds, since
 * the catalogue is made from what the scan has kept. The last two tests bypass that helper: one
 * reads the scanner's entries directly, the other calls the free function that returns bare names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text/basic_proc_scanner.h"

namespace {

// A new scanner for each call keeps one case's procedures out of the next. A failed scan is
// reported but does not stop the build, so one bad case may show two failures.
std::string catalogue(const std::string& text, int mask = 15, bool grouped = true, bool descriptions = false) {
  Basic_proc_scanner scanner;
  EXPECT_TRUE(scanner.scan(text.c_str(), 0));
  return scanner.build_catalogue(mask, grouped, descriptions, true);
}

struct Catalogue_case {
  const char* name;
  const char* text;
  int mask;
  bool grouped;
  bool descriptions;
  const char* expected;
};

// Expected lines end in \n\r, in that order. In the two-group case A is listed under both Dates
// and Tools, sorted by group name, and only B falls to OTHERS, whose heading appears even when
// nothing follows it.
TEST(ProcedureCatalogue, HeadersGroupsAndDescriptions) {
  const Catalogue_case cases[] = {
      {"no procedures, grouped", "x = 1\n", 15, true, false, "[---- OTHERS -----]\n\r"},
      {"no procedures, plain", "x = 1\n", 15, false, false, ""},
      {"sorted by header, inner blanks kept", "Sub  Zed(a,  b)\nEnd Sub\nFunction alpha()\nEnd Function\n", 15, false, false,
       "   Function alpha()\n\r   Sub Zed(a,  b)\n\r"},
      {"two groups, not among the others", "'[Tools][Dates]\nSub A()\nEnd Sub\nSub B()\nEnd Sub\n", 15, true, false,
       "[Dates]\n\r   Sub A()\n\r[Tools]\n\r   Sub A()\n\r[---- OTHERS -----]\n\r   Sub B()\n\r"},
      {"only the first group comment counts", "'[One]\n'[Two]\nSub A()\nEnd Sub\n", 15, true, false,
       "[One]\n\r   Sub A()\n\r[---- OTHERS -----]\n\r"},
      {"descriptions", "'$ Adds.\n'$ Twice.\nFunction Add(a)\nEnd Function\n", 15, false, true,
       "   Function Add(a)\n\r      $  Adds.\n\r      $  Twice.\n\r"},
      {"a description inside a body belongs to none", "Sub A()\n'$ inner\nEnd Sub\nSub B()\nEnd Sub\n", 15, false,
       true, "   Sub A()\n\r   Sub B()\n\r"},
      {"events are left out", "Sub Grid_OnItemSelectX()\nEnd Sub\nSub Keep()\nEnd Sub\n", 15, false, false,
       "   Sub Keep()\n\r"},
      {"kind mask 0: only the group lines", "'[G]\nSub A()\nEnd Sub\n", 0, true, false,
       "[G]\n\r[---- OTHERS -----]\n\r"},
      {"private is kind 2", "Private Sub A()\nEnd Sub\nSub B()\nEnd Sub\n", 2, false, false, "   Sub A()\n\r"},
      {"public keyword is kind 4", "Public Function F()\nEnd Function\nSub B()\nEnd Sub\n", 4, false, false,
       "   Function F()\n\r"},
      {"declare is no statement start", "Declare Function Ext Lib \"x\" ()\nSub B()\nEnd Sub\n", 15, false, false,
       "   Sub B()\n\r"},
      {"a comment after the header is part of it", "Sub A() '$ not a description\nEnd Sub\n", 15, false, true,
       "   Sub A() '$ not a description\n\r"},
  };
  for (const Catalogue_case& c : cases)
    EXPECT_EQ(catalogue(c.text, c.mask, c.grouped, c.descriptions), c.expected) << c.name;
}

// The flag is 1 here, where the helper passes 0.
TEST(ProcedureCatalogue, ScanningWithBitZeroKeepsNoProcedure) {
  Basic_proc_scanner scanner;
  scanner.scan("Sub A()\nEnd Sub\n", 1);
  EXPECT_TRUE(scanner.entries().empty());
}

TEST(ProcedureCatalogue, TheNamesOfAModulesProcedures) {
  // Names come in source order: sorted, Main would precede SectionLength.
  EXPECT_EQ(catalogue_procedure_names("Function SectionLength(a, b)\nEnd Function\nSub Main\nEnd Sub\n"),
            (std::vector<std::string>{"SectionLength", "Main"}));
  EXPECT_TRUE(catalogue_procedure_names("").empty());
  // a token longer than the lexer's buffer does not overrun it
  const std::string long_name(10000, 'a');
  // Only the count is checked, so a shortened name would also pass.
  EXPECT_EQ(catalogue_procedure_names("Sub " + long_name + "()\nEnd Sub\n").size(), 1u);
}

}  // namespace

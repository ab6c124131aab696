#include "shell/frame/page_layout_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PageSizes, BlankSeparatedPositiveSizesOnly) {
  struct Case {
    std::string text;
    std::vector<int> sizes;
  };
  const std::vector<Case> cases = {
      {"560 240", {560, 240}},
      {"  12\t30  ", {12, 30}},
      {"1 10000", {1, 10000}},
      {"", {}},
      {"0 20", {}},      // no empty column
      {"20 10001", {}},  // nor one beyond any page
      {"20,30", {}},     // one separator only
      {"20 -5", {}},
      {"20 3x", {}},
      {"99999999999", {}},  // beyond an int
  };
  for (const Case& c : cases) EXPECT_EQ(parse_page_sizes(c.text), c.sizes) << '"' << c.text << '"';
}

}  // namespace

// The rewriter of stored collection instructions: what it makes final and
// what it refuses.
#include <gtest/gtest.h>

#include "platform/kernel/presentation/auto_code_rewriter.h"

namespace {

using kernel::Auto_code_rewriter;
using kernel::Auto_collector_instructions;

TEST(Auto_code_rewriter, InstructionsOfTheCurrentFormatBecomeFinalForTheirOptionsSource) {
  struct Case {
    const char* what;
    std::uint16_t format;
    std::uint32_t number;
    bool with_parameters;
    bool rewritten;
    // With parameters the copy takes their options source, "the view's"; without them it keeps
    // "stored". A refused case has no copy, so its text is not compared.
    const char* options;  // of the rewritten copy
  } const cases[] = {
      {"copied in by a command", kernel::auto_code::current_format, 0, true, true, "the view's"},
      {"final already", kernel::auto_code::current_format, kernel::auto_code::final_number, true, true, "the view's"},
      {"without parameters", kernel::auto_code::current_format, 7, false, true, "stored"},
      {"of an older format", 1009, 0, true, false, ""},
  };
  const Auto_code_rewriter::Parameters parameters{"the view's"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Auto_collector_instructions code;
    code.format = c.format;
    code.number = c.number;
    code.options_source = "stored";
    code.definition.row_type = "Shape_gr";
    code.definition.group_by = {"Kind"};
    code.key = "Shape_gr";
    // The rewrite returns a new object or null and leaves its argument alone. Null parameters are
    // a valid call, not an error: format and not parameters decides whether there is a copy.
    const auto rewritten = Auto_code_rewriter().rewrite(code, c.with_parameters ? &parameters : nullptr);
    ASSERT_EQ(rewritten != nullptr, c.rewritten);
    // A refused case ends here, since the checks below read through the pointer.
    if (!rewritten) continue;
    EXPECT_TRUE(Auto_code_rewriter::is_final(*rewritten));
    EXPECT_EQ(rewritten->options_source, c.options);
    EXPECT_EQ(rewritten->definition.group_by, code.definition.group_by) << "what it collects stays";
    EXPECT_EQ(rewritten->key, code.key);
    // The second case starts with the final number already, so there this holds trivially; the
    // cases with 0 and 7 are the ones that show it.
    EXPECT_EQ(code.number, c.number) << "the stored instructions are not changed";
  }
}

}  // namespace

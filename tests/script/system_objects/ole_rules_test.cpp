// The rules of "OleObject" that need no COM.
#include <gtest/gtest.h>

#include "script/system_objects/ole_rules.h"

namespace {

TEST(Ole_member_name, AColonAndANonZeroNumberIsADispatchIdentifier) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> id;
    const char* name;
  };
  for (const Case& c : {
           Case{"Count", std::nullopt, "Count"},
           Case{":5", 5, "5"},
           Case{":-4", -4, "-4"},
           Case{":12abc", 12, "12abc"},          // the number it starts with, as atoi reads it
           Case{":0", std::nullopt, "0"},        // zero asks the server for the name "0"
           Case{":Count", std::nullopt, "Count"},  // no number: the colon goes, the name stays
           Case{":", std::nullopt, ""},
           Case{":99999999999", std::nullopt, "99999999999"},  // beyond 32 bits is no identifier
           Case{"a:5", std::nullopt, "a:5"},
       }) {
    const Ole_member_name m = parse_ole_member_name(c.text);
    EXPECT_EQ(m.dispatch_id, c.id) << c.text;
    EXPECT_EQ(m.name, c.name) << c.text;
  }
}

TEST(Ole_error_text, KnownResultsHaveTheirTextsAndAnExceptionItsDescription) {
  EXPECT_EQ(ole_error_text(0x80020003U, "x"), "OLE member not found");
  EXPECT_EQ(ole_error_text(0x8002000EU, ""), "bad parameter count");
  EXPECT_EQ(ole_error_text(0x8002000FU, ""), "parameter isn't optional");
  EXPECT_EQ(ole_error_text(0x8002000CU, ""), "unknown LCID (language ID)");
  EXPECT_EQ(ole_error_text(0x80020009U, "Road closed"), "Road closed");
  EXPECT_EQ(ole_error_text(0x80004005U, "ignored"), "");  // any other result has no text
  EXPECT_EQ(ole_failure_message("", "Count"), " (Count)");
  EXPECT_EQ(ole_failure_message("OLE type mismatch", "Add"), "OLE type mismatch (Add)");
}

TEST(Ole_class_key, OnlyABracedClassIdNamesAClass) {
  EXPECT_TRUE(is_braced_class_id("{8856F961-340A-11D0-A96B-00C04FD705A2}"));
  EXPECT_TRUE(is_braced_class_id("{ee09b103-97e0-11cf-978f-00a02463e06f}"));
  for (const char* bad : {"Scripting.Dictionary", "8856F961-340A-11D0-A96B-00C04FD705A2", "",
                          "{8856F961-340A-11D0-A96B-00C04FD705A}", "{8856F961-340A-11D0-A96B-00C04FD705AG}",
                          "{8856F961_340A-11D0-A96B-00C04FD705A2}", "{8856F961-340A-11D0-A96B-00C04FD705A2}x"})
    EXPECT_FALSE(is_braced_class_id(bad)) << bad;
}

}  // namespace

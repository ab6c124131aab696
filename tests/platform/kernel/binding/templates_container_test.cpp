// The sensor lines of a template: "number=expression", one a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/binding/templates_container.h"

namespace {

TEST(Template_sensors, LinesGiveSensorNumbersAndExpressionsAndABadLineGivesNone) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<Template_sensor> lines;
    const char* error;  // a part of the error
  } cases[] = {
      {"", true, {}, ""},
      {"2=Not (self.Calendar Is Nothing)", true, {{2, "Not (self.Calendar Is Nothing)"}}, ""},
      {" 1 = self.Name \r\n\n3=a = b\n", true, {{1, "self.Name"}, {3, "a = b"}}, ""},
      {"0=", true, {{0, ""}}, ""},
      {"2=True\nself.Name", false, {}, "line 2"},
      {"=True", false, {}, "line 1"},
      {"x2=True", false, {}, "number"},
      {"-1=True", false, {}, "number"},
      {"99999999999=True", false, {}, "number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<Template_sensor> out{{9, "left from before"}};
    std::string error;
    EXPECT_EQ(parse_template_sensors(c.text, out, &error), c.ok);
    EXPECT_EQ(out, c.lines);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace

// The sensor lines of a template: "number=expression", one a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/binding/templates_container.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/store_server.h"

namespace {

// Each text is parsed into a vector of sensor number and expression, compared whole. The third
// case shows the trimming rules: " 1 = self.Name \r\n\n3=a = b\n" loses the outer blanks and the
// carriage return, skips the empty line and splits only at the first '=', which leaves "a = b" as
// the expression of sensor 3.
TEST(Template_sensors, LinesGiveSensorNumbersAndExpressionsAndABadLineGivesNone) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<Template_sensor> lines;
    // Empty where parsing succeeds: find("") matches at 0 in every string, so that check then
    // passes.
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
    // Filled beforehand, so that an expected empty result also proves that old entries are
    // dropped, on failure too.
    std::vector<Template_sensor> out{{9, "left from before"}};
    std::string error;
    EXPECT_EQ(parse_template_sensors(c.text, out, &error), c.ok);
    EXPECT_EQ(out, c.lines);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// The shared container is that of the store the main store thread works in:
// none without one, the same while the store stays, another once it changes.
TEST(Template_sensors, SharedContainerFollowsTheMainThreadsStore) {
  // The main thread pointer is shared by the whole process, so its value is kept here and put back
  // at the end.
  qThread* const saved = kernel::system_main_thread.load();
  kernel::qStore first, second;
  kernel::Store_server server;
  qThread* thread = server.allocate_qthread("0", 2, nullptr);
  ASSERT_NE(thread, nullptr);
  kernel::system_main_thread = nullptr;
  EXPECT_EQ(qEngine_resources::get_templates(), nullptr);
  kernel::system_main_thread = thread;
  EXPECT_EQ(qEngine_resources::get_templates(), nullptr) << "the thread works in no store yet";

  server.attach(&first);
  CTemplatesContainer* templates = qEngine_resources::get_templates();
  ASSERT_NE(templates, nullptr);
  EXPECT_EQ(&templates->store(), &first);
  EXPECT_EQ(qEngine_resources::get_templates(), templates);
  // After the switch the containers are told apart by store(), not by address, which holds even if
  // a new container took the old one's place.
  server.attach(&second);
  ASSERT_NE(qEngine_resources::get_templates(), nullptr);
  EXPECT_EQ(&qEngine_resources::get_templates()->store(), &second);
  server.attach(nullptr);
  EXPECT_EQ(qEngine_resources::get_templates(), nullptr);
  kernel::system_main_thread = saved;
}

}  // namespace

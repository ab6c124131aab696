// The members of "Presentation" as a script calls them: argument counts are
// refused with the member's own count, names are found without regard to
// case, and a name no member has is refused as such.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"
#include "spreadsheet/presentation/presentation_script.h"

namespace {

TEST(PresentationMembers, ArgumentCountsAndUnknownNames) {
  struct Case {
    const char* call;
    int error;             // 0: runs
    const char* message;   // part of the error's text
  } cases[] = {
      {"p.GetSignature(1)", basic_error::bad_arguments, "GetSignature takes 0 argument(s)"},
      {"p.getsignaturekind()", 0, ""},
      {"p.SetGroupsAttributesHandler()", basic_error::bad_arguments, "SetGroupsAttributesHandler takes 1 argument(s)"},
      {"p.ExpandToLevel()", basic_error::bad_arguments, "ExpandToLevel takes 1 to 2 argument(s)"},
      {"p.ExpandToLevel(1, \"\", 3)", basic_error::bad_arguments, "ExpandToLevel takes 1 to 2 argument(s)"},
      {"p.ExpandToLevel(2)", 0, ""},
      {"p.COLLAPSEALL(1, 2)", basic_error::bad_arguments, "COLLAPSEALL takes 0 to 1 argument(s)"},
      {"p.CollapseOnLevel(1, 2)", basic_error::bad_arguments, "CollapseOnLevel takes 1 argument(s)"},
      {"p.SetItemExpanded(Nothing)", basic_error::bad_arguments, "SetItemExpanded takes 2 argument(s)"},
      {"p.SetColumnsSet()", basic_error::bad_arguments, "SetColumnsSet takes 1 to 2 argument(s)"},
      {"p.SaveColumnsAsPreset(Nothing)", basic_error::bad_arguments, "SaveColumnsAsPreset takes 2 argument(s)"},
      {"p.RemoveCurrentContents(1)", basic_error::bad_arguments, "RemoveCurrentContents takes 0 argument(s)"},
      {"p.GetColumnsSet()", 0, ""},
      {"p.GetSignatur()", basic_error::unknown_member, "Unknown member 'GetSignatur' of Presentation"},
      {"p.CollapseAllRows()", basic_error::unknown_member, "Unknown member 'CollapseAllRows' of Presentation"},
  };
  // without a contract every member runs and does nothing
  auto object = std::make_shared<Presentation_script_object>(Presentation_info{}, 0);
  Viz_interpreter interpreter;
  interpreter.SetValue("p", basic_value::from_object(object));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    try {
      (void)interpreter.Evaluate(c.call);
      EXPECT_EQ(c.error, 0);
    } catch (const basic_exeption& e) {
      EXPECT_EQ(e.GetErrorCode(), c.error);
      EXPECT_NE(e.GetErrComment().find(c.message), std::string::npos) << e.GetErrComment();
    }
  }
}

}  // namespace

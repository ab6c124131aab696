// The names query: what the text before the caret says about where it
// stands, and which names it lists there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_browse.h"
#include "platform/kernel/basic/basic_browse_names.h"
#include "platform/kernel/basic/basic_runtime.h"
#include "platform/kernel/basic/lex_auto.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

using names = std::vector<std::string>;

// Seen from another module only Counter and SetupTools may be listed: Hidden and SecretTool are
// private, and Activity::Shift is a method.
const char* const tools = R"(Dim Counter
Private Dim Hidden
Function SetupTools(x)
End Function
Private Sub SecretTool()
End Sub
Method Activity::Shift(days)
End Method
)";

// The private names Seen and SetupMain start with S like the public Sum, so one prefix shows
// whether privacy is respected: they are listed for Main and left out for Tools.
const char* const main_module = R"(Dim Total
Private Dim Seen
Function Sum(first, second)
	Dim sLocal
	Sum = first + second
End Function
Private Sub SetupMain()
End Sub
)";

class BrowseNames : public ::testing::Test {
protected:
  void SetUp() override {
    runtime.load_module("Tools", tools);
    runtime.load_module("Main", main_module);
  }
  // Asked of the compiled modules' index and of the plain names taken of
  // them for another thread: both answer alike.
  Basic_names_answer ask(const std::string& before, const names& own = {}) {
    // The index is taken anew for each question, from the modules as they are loaded at that
    // moment.
    const Basic_browse_index index(runtime);
    Basic_names_answer answer = query_browse_names(&index, "Main", before, own);
    const auto source = make_names_source(runtime.modules(), "Main");
    const Basic_names_answer plain = query_browse_names(source.get(), before, own);
    EXPECT_EQ(plain.names, answer.names) << before;
    EXPECT_EQ(plain.flags, answer.flags) << before;
    EXPECT_EQ(plain.prefix, answer.prefix) << before;
    EXPECT_EQ(plain.member, answer.member) << before;
    return answer;
  }
  Basic_runtime runtime;
};

// Each text ends at the caret. Lexemes are counted on the caret's own line only, so a fresh line
// after a procedure header gives -1 for both last and previous, while the procedure is still found
// from the lines above. "End Function" closes it again, and a parameter list counts as open until
// its right parenthesis. The word is empty unless the last lexeme is a name.
TEST(BrowseNameContext, TheEnclosingProcedureAndTheLexemesAtTheCaret) {
  struct Case {
    const char* before;
    const char* procedure;
    bool in_parameters;
    int last, previous;
    const char* word;
  };
  const Case cases[] = {
      {"x = se", "", false, lex::name, lex::eq, "se"},
      {"Function F(a)\n\tx = a.", "F", false, lex::dot, lex::name, ""},
      {"Private Function F(a)\n\tx = ab", "F", false, lex::name, lex::eq, "ab"},
      {"Method Activity::Shift(d)\n\t", "Activity::Shift", false, -1, -1, ""},
      {"Function F(a)\nEnd Function\nx = 1 + ", "", false, lex::plus, lex::decimal_literal, ""},
      {"Sub S\nEnd Sub\nFunction G(a, b", "G", true, lex::name, lex::comma, "b"},
      {"Function G(a, b)", "G", false, lex::rparen, lex::name, ""},
      {"Sub S\r\n\tx = Items!it", "S", false, lex::name, lex::bang, "it"},
      {"x = 1 ' se", "", false, lex::comment, lex::decimal_literal, ""},
      {"", "", false, -1, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    const Basic_statement_context context = read_statement_context(c.before);
    EXPECT_EQ(context.procedure, c.procedure);
    EXPECT_EQ(context.in_parameter_list, c.in_parameters);
    EXPECT_EQ(context.last, c.last);
    EXPECT_EQ(context.previous, c.previous);
    EXPECT_EQ(context.word, c.word);
  }
}

TEST(BrowseNamePrefix, LettersInAnyCaseOtherCharactersExactly) {
  EXPECT_TRUE(basic_name_has_prefix("ABCdef", "abc"));
  EXPECT_TRUE(basic_name_has_prefix("abc", "abc"));
  EXPECT_FALSE(basic_name_has_prefix("ab", "abc"));
  // Blanks and tabs in front of the prefix are skipped before comparing.
  EXPECT_TRUE(basic_name_has_prefix("Set_1", " \tset_1"));
  EXPECT_FALSE(basic_name_has_prefix("Set-1", "set_1"));
  EXPECT_TRUE(basic_name_has_prefix("x", ""));
  // no folding beyond ASCII
  EXPECT_FALSE(basic_name_has_prefix("\xc3\x84rger", "\xc3\xa4"));
}

TEST_F(BrowseNames, InAProcedureItsParametersAndLocalsComeBeforeTheGlobalNames) {
  const Basic_names_answer a = ask("Function Sum(first, second)\n\tDim sLocal\n\tx = s");
  // The prefix "s" drops the parameter first. The procedure's own names form one group ahead of
  // the global names, so second and sLocal precede Seen although the whole list is not in
  // alphabetical order.
  EXPECT_EQ(a.names, (names{"second", "sLocal", "Seen", "SetupMain", "SetupTools", "Sum"}));
  EXPECT_EQ(a.prefix, "s");
  EXPECT_EQ(a.first_word, "second");
  EXPECT_EQ(a.flags, Basic_names_answer::procedure_names | Basic_names_answer::global_list);
  EXPECT_FALSE(a.member);
}

TEST_F(BrowseNames, OtherModulesShowOnlyTheirPublicNamesAndNoMethods) {
  // module level of Main: its own private names, the public ones of Tools
  EXPECT_EQ(ask("x = ").names, names{});  // after an operator nothing is listed
  // The caret stands after End Function, so Sum's parameters no longer count: second would match
  // the prefix but is not listed.
  const Basic_names_answer a = ask("Function Sum(first, second)\nEnd Function\nx = S");
  EXPECT_EQ(a.names, (names{"Seen", "SetupMain", "SetupTools", "Sum"}));
  EXPECT_EQ(a.flags, Basic_names_answer::global_list);
  const Basic_browse_index index(runtime);
  // Asked from Tools, its own SecretTool appears and Main's private Seen and SetupMain disappear.
  EXPECT_EQ(query_browse_names(&index, "Tools", "x = S").names, (names{"SecretTool", "SetupTools", "Sum"}));
  // A module name that is not loaded owns no private names, so Hidden stays out and only public
  // names such as Counter can match.
  EXPECT_EQ(query_browse_names(&index, "Other", "x = h").names, names{});
  EXPECT_EQ(query_browse_names(&index, "Other", "x = c").names, names{"Counter"});
}

// An empty answer here also has no flags and no first word. The texts cover an open parameter
// list, a comment, an unclosed string, a keyword as the last word and an operator before the
// caret.
TEST_F(BrowseNames, NothingInParameterListsCommentsLiteralsOrAfterKeywordsOrOperators) {
  for (const char* before : {"Function Sum(fir", "x = 1 ' S", "x = \"S", "x = Not", "x = S +", "If x Then"}) {
    SCOPED_TRACE(before);
    const Basic_names_answer a = ask(before);
    EXPECT_TRUE(a.names.empty());
    EXPECT_EQ(a.flags, 0);
    EXPECT_EQ(a.first_word, "");
  }
}

TEST_F(BrowseNames, AfterTheBangTheGlobalNamesAloneAndAfterADotTheMembersAreAskedFor) {
  const Basic_names_answer bang = ask("Function Sum(first, second)\n\tx = Items!");
  // The six are Counter, Seen, SetupMain, SetupTools, Sum and Total. No flag is set, although
  // global names are listed.
  EXPECT_EQ(bang.names.size(), 6U);  // no locals; every global name, no prefix
  EXPECT_EQ(bang.names.front(), "Counter");
  EXPECT_EQ(bang.flags, 0);
  // The parameter second also starts with "se"; its absence shows that locals are left out after
  // the bang even when a prefix is typed.
  EXPECT_EQ(ask("Function Sum(first, second)\n\tx = Items!se").names, (names{"Seen", "SetupMain", "SetupTools"}));
  // The member flag with an empty list tells the caller to find the members itself; the prefix is
  // still filled in for filtering them.
  for (const char* before : {"x = self.", "x = self.Na"}) {
    SCOPED_TRACE(before);
    const Basic_names_answer a = ask(before);
    EXPECT_TRUE(a.member);
    EXPECT_TRUE(a.names.empty());
  }
  EXPECT_EQ(ask("x = self.Na").prefix, "Na");
}

// After "system." the system object's members are listed here, by the
// prefix; "system" after another dot is a member like any other.
TEST_F(BrowseNames, AfterSystemAndADotTheSystemObjectsMembersAreListed) {
  struct Members final : iSystem {
    std::vector<std::string> member_names() const override { return {"GetOleItemText", "MessageBox", "NewSheet"}; }
  };
  // The installed system object is shared by the whole process, so the earlier one is kept and put
  // back at the end. The checks in between are EXPECT, which let the test go on to that step; a
  // failing ASSERT would return before it.
  const std::shared_ptr<iSystem> before = installed_system_object();
  install_system_object(std::make_shared<Members>());
  struct Case {
    const char* text;
    names listed;
    bool member;
  };
  // The word before the dot must be exactly "system", in any case, and must not itself follow a
  // dot. With "system.zz" no member matches, yet the member flag stays false because the question
  // was answered here.
  const Case cases[] = {
      {"x = system.", {"GetOleItemText", "MessageBox", "NewSheet"}, false},
      {"x = System.ne", {"NewSheet"}, false},
      {"Function Sum(first, second)\n\tSYSTEM.m", {"MessageBox"}, false},
      {"x = system.zz", {}, false},
      {"x = self.system.", {}, true},
      {"x = systems.", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Basic_names_answer a = ask(c.text);
    EXPECT_EQ(a.names, c.listed);
    EXPECT_EQ(a.member, c.member);
    EXPECT_EQ(a.first_word, c.listed.empty() ? std::string() : c.listed.front());
  }
  install_system_object(before);
}

TEST_F(BrowseNames, TheTextsOwnNamesJoinTheListInNameOrderOnce) {
  // The own name setupMain differs from the compiled SetupMain only in case, so it is merged and
  // the compiled spelling is kept. Scratch is sorted in among the global names, and ZedNotListed
  // fails the prefix.
  const Basic_names_answer a = ask("x = s", {"setupMain", "Scratch", "ZedNotListed"});
  EXPECT_EQ(a.names, (names{"Scratch", "Seen", "SetupMain", "SetupTools", "Sum"}));
  // without compiled modules: the text's own names alone
  EXPECT_EQ(query_browse_names(nullptr, "Main", "x = s", {"Sub1", "Other"}).names, names{"Sub1"});
}

TEST(BrowseNamesLimits, WithoutAPrefixOnlyTheFirstHundredGlobalNamesAreListed) {
  Basic_runtime runtime;
  std::string source;
  // Starting at 1000 gives all names four digits, so name order equals number order and the first
  // hundred end at V1099. The prefix "v11" matches V1100 to V1149, fifty names that all lie beyond
  // that limit.
  for (int i = 0; i < 150; ++i) source += "Dim V" + std::to_string(1000 + i) + "\n";
  runtime.load_module("Many", source);
  const Basic_browse_index index(runtime);
  const Basic_names_answer all = query_browse_names(&index, "Many", "x = y!");
  ASSERT_EQ(all.names.size(), Basic_names_answer::unprefixed_limit);
  EXPECT_EQ(all.names.front(), "V1000");
  EXPECT_EQ(all.names.back(), "V1099");
  // a prefix is tested against every name
  EXPECT_EQ(query_browse_names(&index, "Many", "x = v11").names.size(), 50U);
}

TEST(BrowseNamesLimits, AProcedureWithThreeHundredLocalsLeavesTheGlobalListOut) {
  Basic_runtime runtime;
  // aGlobal shares the prefix "a" with the locals, so when it is missing the global list was left
  // out, not filtered.
  std::string source = "Dim aGlobal\nSub Big()\n";
  for (int i = 0; i < 300; ++i) source += "\tDim a" + std::to_string(i) + "\n";
  source += "End Sub\n";
  runtime.load_module("M", source);
  const Basic_browse_index index(runtime);
  // The text before the caret declares no locals; the 300 names come from the compiled procedure
  // Big.
  const Basic_names_answer a = query_browse_names(&index, "M", "Sub Big()\n\tx = a");
  EXPECT_EQ(a.names.size(), 300U);
  EXPECT_EQ(a.flags, Basic_names_answer::procedure_names);
  // The same prefix at module level has no procedure names to list, so the global list is back.
  EXPECT_EQ(query_browse_names(&index, "M", "x = a").names, names{"aGlobal"});
}

}  // namespace

/*
 * Runs the command line parser over short argument lists and checks the values it collects, what
 * it hands on to the framework's base, and the text that describes the values. The parse helper
 * sends a whole list through ParseCommandLine over a plain base, which remembers the file named,
 * while Recording_base logs the base calls so that their order can be compared. Tests that care
 * about single calls feed ParseParam by hand and set last on the final parameter.
 * g_bCloseInsteadOfConversion outlives a single parser, so the test that sets it also clears it.
 */
#include "shell/settings/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what reaches the framework's own parsing.
class Recording_base : public Command_line_base {
public:
  // Flattens the call into one string, so that a whole exchange compares as a list: ("cfg", true,
  // false) becomes "switch cfg" and ("plan.vsp", false, true) becomes "param plan.vsp last".
  void BaseParseParam(const char* param, bool flag, bool last) override {
    calls.push_back(std::string(flag ? "switch " : "param ") + param + (last ? " last" : ""));
  }
  void BaseParseLast(bool last) override { calls.push_back(last ? "ParseLast(true)" : "ParseLast(false)"); }
  std::vector<std::string> calls;
};

// The parser reports the file to base while it runs, so file_name is read only after
// ParseCommandLine. The values are returned by value because parser ends with this call.
Command_line_values parse(const std::vector<std::string>& arguments, std::string* file = nullptr) {
  Plain_command_line_base base;
  Command_line_parser parser(base);
  ParseCommandLine(arguments, parser);
  if (file) *file = base.file_name;
  return parser.values();
}

// Each switch must set its own field and leave the next word alone: "-q plan.vsp" gives q and
// still names plan.vsp as the file.
TEST(CommandLine, FlagSwitches) {
  struct Case {
    const char* name;
    // A pointer to member lets one loop check a different field per row. Switch and field names
    // may differ: new is a keyword, so that switch is stored in new_instance.
    bool Command_line_values::*field;
  } cases[] = {
      {"q", &Command_line_values::q},
      {"s", &Command_line_values::s},
      {"nosplash", &Command_line_values::nosplash},
      {"bui", &Command_line_values::bui},
      {"debug", &Command_line_values::debug},
      {"nolog", &Command_line_values::nolog},
      {"changedb", &Command_line_values::changedb},
      {"changens", &Command_line_values::changens},
      {"upgrade", &Command_line_values::upgrade},
      {"revive", &Command_line_values::revive},
      {"allowdbupgrade", &Command_line_values::allowdbupgrade},
      {"storeverindb", &Command_line_values::storeverindb},
      {"new", &Command_line_values::new_instance},
      {"writesettings", &Command_line_values::writesettings},
      {"scan", &Command_line_values::scan},
      {"ltp", &Command_line_values::ltp},
  };
  for (const Case& c : cases) {
    std::string file;
    const Command_line_values v = parse({std::string("-") + c.name, "plan.vsp"}, &file);
    EXPECT_TRUE(v.*(c.field)) << c.name;
    EXPECT_EQ(file, "plan.vsp") << c.name << ": takes no argument";
  }
}

// Several rows share one text field: sa, r, b, bc, bcd and precompile all store into
// operation_argument, so only one of their values can be held at a time.
TEST(CommandLine, SwitchesWithArguments) {
  struct Case {
    const char* name;
    // Null for user, which is checked by its text alone.
    bool Command_line_values::*flag;
    std::string Command_line_values::*text;
  } cases[] = {
      {"e", &Command_line_values::e, &Command_line_values::eval_code},
      {"ef", &Command_line_values::ef, &Command_line_values::eval_file},
      {"sa", &Command_line_values::sa, &Command_line_values::operation_argument},
      {"r", &Command_line_values::r, &Command_line_values::operation_argument},
      {"pre", &Command_line_values::pre, &Command_line_values::pre_code},
      {"reg", &Command_line_values::reg, &Command_line_values::paths_section},
      {"b", &Command_line_values::b, &Command_line_values::operation_argument},
      {"bc", &Command_line_values::bc, &Command_line_values::operation_argument},
      {"bcd", &Command_line_values::bcd, &Command_line_values::operation_argument},
      {"precompile", &Command_line_values::precompile, &Command_line_values::operation_argument},
      {"cfg", &Command_line_values::cfg, &Command_line_values::settings_section},
      {"rd", &Command_line_values::rd, &Command_line_values::release_date},
      {"user", nullptr, &Command_line_values::user},
  };
  for (const Case& c : cases) {
    std::string file;
    // The slash form is used here and the dash form above, so both prefixes are covered. Exactly
    // one word may be taken: value goes to the switch and plan.vsp stays the file.
    const Command_line_values v = parse({std::string("/") + c.name, "value", "plan.vsp"}, &file);
    if (c.flag) {
      EXPECT_TRUE(v.*(c.flag)) << c.name;
    }
    EXPECT_EQ(v.*(c.text), "value") << c.name;
    EXPECT_EQ(file, "plan.vsp") << c.name;
  }
}

// The implication runs from the longer name to the shorter: bcd sets bc and b, bc sets b, and b
// sets neither. Code that tests b alone therefore meets all three kinds.
TEST(CommandLine, BuildSwitchesImplyEachOther) {
  const Command_line_values bcd = parse({"-bcd", "x"});
  EXPECT_TRUE(bcd.b && bcd.bc && bcd.bcd);
  const Command_line_values bc = parse({"-bc", "x"});
  EXPECT_TRUE(bc.b && bc.bc && !bc.bcd);
  const Command_line_values b = parse({"-b", "x"});
  EXPECT_TRUE(b.b && !b.bc && !b.bcd);
}

// Order decides here: the first word after -sa is its value, and the next free word is the file to
// open.
TEST(CommandLine, SaveAsNameThenTheFileToOpen) {
  std::string file;
  const Command_line_values v = parse({"-sa", "out.vsp", "project.vsp"}, &file);
  EXPECT_TRUE(v.sa);
  EXPECT_EQ(v.operation_argument, "out.vsp");
  EXPECT_EQ(file, "project.vsp");
}

// The parser has to wait for two words and then treat words as files again, so a.vsr and b.vsr are
// values and plan.vsp is not.
TEST(CommandLine, ChangeRepositoryTakesTwoArguments) {
  std::string file;
  const Command_line_values v = parse({"-changerep", "a.vsr", "b.vsr", "plan.vsp"}, &file);
  EXPECT_TRUE(v.changerep);
  EXPECT_EQ(v.repository_to_replace, "a.vsr");
  EXPECT_EQ(v.replacement_repository, "b.vsr");
  EXPECT_EQ(file, "plan.vsp");
}

// The second switch takes over the wait for a value, yet sa stays set. Both operations then see x,
// because they read the same field.
TEST(CommandLine, SharedOperationArgument) {
  const Command_line_values v = parse({"-sa", "-r", "x"});
  EXPECT_TRUE(v.sa);
  EXPECT_TRUE(v.r);
  EXPECT_EQ(v.operation_argument, "x");

  // The later value overwrites the earlier one, so "one" is gone although sa was given it.
  const Command_line_values last_wins = parse({"-sa", "one", "-precompile", "two"});
  EXPECT_EQ(last_wins.operation_argument, "two");
}

// A name in another case counts as unknown and goes to the base, stored there without its dash.
TEST(CommandLine, SwitchNamesAreCaseSensitive) {
  Plain_command_line_base base;
  Command_line_parser parser(base);
  ParseCommandLine({"-Debug", "-Q"}, parser);
  EXPECT_FALSE(parser.values().debug);
  EXPECT_FALSE(parser.values().q);
  EXPECT_EQ(base.other_switches, (std::vector<std::string>{"Debug", "Q"}));
}

// The flag is set by the switch itself and not by its value, so it alone tells an empty section
// name from no -cfg at all.
TEST(CommandLine, SettingsSectionSwitchLastLeavesItEmpty) {
  const Command_line_values v = parse({"-cfg"});
  EXPECT_TRUE(v.cfg);
  EXPECT_EQ(v.settings_section, "");
}

// If -e were still waiting after -debug, plan.vsp would become code to evaluate and no file would
// be named.
TEST(CommandLine, SwitchClearsAPendingArgument) {
  std::string file;
  const Command_line_values v = parse({"-e", "-debug", "plan.vsp"}, &file);
  EXPECT_TRUE(v.e);
  EXPECT_EQ(v.eval_code, "");
  EXPECT_EQ(file, "plan.vsp");
}

TEST(CommandLine, WhatReachesTheFramework) {
  Recording_base base;
  Command_line_parser parser(base);
  parser.ParseParam("q", true, false);
  parser.ParseParam("cfg", true, false);
  parser.ParseParam("Section", false, false);
  parser.ParseParam("Embedding", true, false);
  parser.ParseParam("plan.vsp", false, true);
  // Section is missing from the list because the parser keeps it as the value of cfg. The switch
  // cfg is still forwarded by name although the parser acts on it too.
  EXPECT_EQ(base.calls, (std::vector<std::string>{
                            "ParseLast(false)",  // -q: own switch
                            "switch cfg",
                            "ParseLast(false)",
                            "switch Embedding",
                            "ParseLast(false)",
                            "param plan.vsp last",
                        }));
  EXPECT_EQ(parser.values().settings_section, "Section");
}

// The base must learn that the line has ended even when the last word is one it is not shown.
TEST(CommandLine, OwnSwitchAsLastEndsWithParseLastTrue) {
  Recording_base base;
  Command_line_parser parser(base);
  parser.ParseParam("s", true, true);
  EXPECT_EQ(base.calls, std::vector<std::string>{"ParseLast(true)"});
}

TEST(CommandLine, CloseInsteadOfConversionSetsTheProcessFlag) {
  // Cleared first so that the check cannot pass on a value left by an earlier test, and again at
  // the end so that later tests start without it.
  g_bCloseInsteadOfConversion = false;
  const Command_line_values v = parse({"-close_instead_of_conversion"});
  EXPECT_TRUE(v.close_instead_of_conversion);
  EXPECT_TRUE(g_bCloseInsteadOfConversion);
  g_bCloseInsteadOfConversion = false;
}

// An empty line or a lone file is a plain start. The switches are given without values, so their
// mere presence decides. Similar names can fall on different sides: changens keeps the start
// plain, changedb does not.
TEST(CommandLine, PlainStart) {
  EXPECT_TRUE(parse({}).IsPlainStart());
  EXPECT_TRUE(parse({"plan.vsp"}).IsPlainStart());
  for (const char* kind : {"nosplash", "debug", "bui", "new", "writesettings", "scan", "cfg", "ltp", "changens",
                           "allowdbupgrade", "storeverindb", "pre", "user", "password"})
    EXPECT_TRUE(parse({std::string("-") + kind}).IsPlainStart()) << kind;
  for (const char* kind : {"e", "ef", "q", "s", "sa", "r", "reg", "b", "bc", "bcd", "changedb", "precompile",
                           "changerep", "upgrade", "nolog", "revive", "rd"})
    EXPECT_FALSE(parse({std::string("-") + kind}).IsPlainStart()) << kind;
}

TEST(CommandLinePassword, IsParsedButNeverDescribedOrKept) {
  const Command_line_values v = parse({"-user", "bob", "-password", "s3cr3t!", "-q"});
  EXPECT_EQ(v.user, "bob");
  EXPECT_EQ(v.password.reveal(), "s3cr3t!");
  EXPECT_TRUE(v.q);

  // Describe names the switch but not its value. The search leaves out the final "!", so a text
  // that shows only part of the password is caught too.
  const std::string described = v.Describe();
  EXPECT_EQ(described.find("s3cr3t"), std::string::npos) << described;
  EXPECT_NE(described.find("-password"), std::string::npos) << described;
  EXPECT_NE(described.find("bob"), std::string::npos) << described;

  const Command_line_values kept = v.WithoutPassword();
  EXPECT_EQ(kept.user, "bob");
  EXPECT_TRUE(kept.password.empty());
  EXPECT_TRUE(kept.q);
}

TEST(CommandLinePassword, NotForwardedToTheFramework) {
  Recording_base base;
  Command_line_parser parser(base);
  parser.ParseParam("password", true, false);
  parser.ParseParam("hunter2", false, true);
  // Looks for the value in every recorded call, whichever kind of call it is.
  for (const std::string& call : base.calls) EXPECT_EQ(call.find("hunter2"), std::string::npos) << call;
}

TEST(CommandLine, DescribeListsSwitchesWithValues) {
  const Command_line_values v = parse({"-sa", "out.vsp", "-changerep", "a.vsr", "b.vsr", "-bcd", "x"});
  // The order is Describe's own: -bcd came last but stands before -changerep. -sa shows x because
  // -bcd overwrote the shared argument, and b and bc, which bcd sets as well, are not listed.
  EXPECT_EQ(v.Describe(), "-sa \"x\" -bcd \"x\" -changerep \"a.vsr\" \"b.vsr\"");
}

}  // namespace

// A file named on the command line is opened whatever switch comes last,
// including a switch whose value is the last parameter.
TEST(CommandLine, NamedFileIsOpenedWhateverEndsTheLine) {
  struct Case {
    std::vector<std::string> arguments;
    bool opened;
  } cases[] = {
      {{"plan.vsp"}, true},
      {{"plan.vsp", "-q"}, true},
      {{"plan.vsp", "-password", "x"}, true},
      {{"-password", "x", "plan.vsp"}, true},
      {{"plan.vsp", "-user", "bob"}, true},
      {{"plan.vsp", "-sa", "out.vsp"}, true},
      {{"plan.vsp", "-e", "1+1"}, true},
      {{"plan.vsp", "-changerep", "a.vsr", "b.vsr"}, true},
      {{"plan.vsp", "-changerep", "a.vsr"}, true},
      {{"plan.vsp", "-cfg"}, true},
      {{"-password", "x"}, false},
      {{}, false},
  };
  // A value at the end must still finish the parse, or "plan.vsp -password x" would name a file
  // that is not opened. "-password x" alone must open nothing, so x may not pass for a file.
  for (const Case& c : cases) {
    Plain_command_line_base base;
    Command_line_parser parser(base);
    ParseCommandLine(c.arguments, parser);
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    EXPECT_EQ(base.open_file, c.opened) << line;
  }
}

TEST(CommandLine, SwitchValueAsLastParameterEndsWithParseLastTrue) {
  Recording_base base;
  Command_line_parser parser(base);
  parser.ParseParam("plan.vsp", false, false);
  parser.ParseParam("password", true, false);
  parser.ParseParam("hunter2", false, true);
  // The password leaves no text here, but as the last parameter it still has to produce
  // ParseLast(true).
  EXPECT_EQ(base.calls, (std::vector<std::string>{"param plan.vsp", "ParseLast(false)", "ParseLast(true)"}));
}

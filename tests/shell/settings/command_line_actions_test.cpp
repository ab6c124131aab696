#include "shell/settings/command_line_actions.h"

#include <gtest/gtest.h>

namespace {

using K = Shell_step_kind;

Command_line_values parse(const std::vector<std::string>& arguments) {
  Plain_command_line_base base;
  Command_line_parser parser(base);
  ParseCommandLine(arguments, parser);
  return parser.values();
}

TEST(ApplyCommandLine, ChangeRepository) {
  struct Case {
    std::vector<std::string> arguments;
    bool replace;
  } cases[] = {
      {{"-changerep", "a.vsr", "b.vsr"}, true},
      {{"-changerep", "system.vsr", "other.vsr"}, false},
      {{"-changerep", "SYSTEM.VSR", "other.vsr"}, false},
      {{"-changerep", "a.vsr"}, false},
      {{"-changerep"}, false},
      {{"a.vsr", "b.vsr"}, false},
  };
  for (const Case& c : cases) {
    const Command_line_settings s = ApplyCommandLine(parse(c.arguments));
    EXPECT_EQ(s.replace_repository, c.replace) << c.arguments.size();
    if (c.replace) {
      EXPECT_EQ(s.repository_to_replace, "a.vsr");
      EXPECT_EQ(s.replacement_repository, "b.vsr");
    } else {
      EXPECT_TRUE(s.repository_to_replace.empty());
      EXPECT_TRUE(s.replacement_repository.empty());
    }
  }
}

TEST(ApplyCommandLine, StoredValues) {
  const Command_line_settings s = ApplyCommandLine(parse(
      {"-reg", "Paths", "-changedb", "-upgrade", "-user", "u", "-password", "p", "-cfg", "Alt", "-nolog", "-revive"}));
  EXPECT_EQ(s.default_paths_section, "Paths");
  EXPECT_TRUE(s.change_database);
  EXPECT_TRUE(s.upgrade);
  EXPECT_EQ(s.login_user, "u");
  EXPECT_EQ(s.login_password.reveal(), "p");
  EXPECT_EQ(s.settings_default_section, "Alt");
  EXPECT_TRUE(s.no_log);
  EXPECT_TRUE(s.revive);

  EXPECT_EQ(default_paths_section_of(s), "Paths");
  const Command_line_settings none = ApplyCommandLine(parse({"-reg", "", "plan.vsp"}));
  EXPECT_FALSE(none.default_paths_section);
  EXPECT_EQ(default_paths_section_of(none), "Default Pathes");
  EXPECT_FALSE(none.settings_default_section);
  EXPECT_FALSE(none.change_database);
  EXPECT_TRUE(none.login_user.empty());
  EXPECT_TRUE(none.login_password.empty());

  const Command_line_settings empty_cfg = ApplyCommandLine(parse({"-cfg"}));
  EXPECT_EQ(empty_cfg.settings_default_section, "");
}

TEST(ApplyCommandLine, ArchiveModeBits) {
  const std::uint32_t other = 0x10 | 0x80;
  EXPECT_EQ(apply_archive_mode(other | 0x1000 | 0x2000, parse({})), other);
  EXPECT_EQ(apply_archive_mode(other, parse({"-changedb"})), other | 0x1000);
  EXPECT_EQ(apply_archive_mode(other, parse({"-allowdbupgrade"})), other | 0x2000);
  EXPECT_EQ(parse_time_archive_mode(other, parse({"-storeverindb"})), other | 0x4000);
  EXPECT_EQ(parse_time_archive_mode(other | 0x4000, parse({})), other | 0x4000);
}

TEST(AfterShellCommand, BatchMode) {
  for (const char* s : {"e", "q", "s", "sa", "r", "precompile", "b", "bc", "bcd"})
    EXPECT_TRUE(AfterShellCommand(parse({std::string("-") + s}), false).batch_mode) << s;
  for (const char* s : {"ef", "debug", "bui", "scan", "rd", "pre", "cfg"})
    EXPECT_FALSE(AfterShellCommand(parse({std::string("-") + s}), false).batch_mode) << s;
}

TEST(AfterShellCommand, NothingWithoutADocument) {
  const After_shell_plan plan = AfterShellCommand(parse({"-sa", "out.vsp", "-q"}), false);
  EXPECT_TRUE(plan.steps.empty());
  EXPECT_TRUE(plan.continue_start_up);
  EXPECT_TRUE(plan.batch_mode);
}

TEST(AfterShellCommand, Steps) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<Shell_step> steps;
  } cases[] = {
      {{}, {}},
      {{"-b", "x"}, {{K::rebuild_all_basic, ""}}},
      {{"-bcd", "x"}, {{K::rebuild_all_basic, ""}}},
      {{"-bui"}, {{K::rebuild_user_interface, ""}, {K::load_layout_presets, ""}}},
      {{"-e", "Print 1"}, {{K::evaluate_code, "Print 1"}}},
      {{"-e"}, {}},
      {{"-ef", "name"}, {{K::evaluate_empty_code, ""}}},
      {{"-ef"}, {}},
      {{"-scan"}, {{K::scan_broken_strings, ""}}},
      {{"-precompile", "p"}, {{K::request_full_build, "p"}}},
      {{"-r", "rel"}, {{K::release_project, "rel"}}},
      {{"-pre", "Init"}, {{K::evaluate_code, "Init"}}},
      {{"-rd", "2024-01-02"}, {{K::set_release_date, "2024-01-02"}}},
      {{"-rd"}, {{K::set_default_release_date, ""}}},
      {{"-sa"}, {{K::save_as_prompt, ""}}},
      {{"-s", "-sa", "x"}, {{K::save_as, "x"}}},
      {{"-s"}, {{K::save, ""}}},
      {{"-debug"}, {{K::set_debug_mode, ""}}},
      {{"-q", "-sa", "out.vsp"}, {{K::save_as, "out.vsp"}, {K::quit, ""}}},
      {{"-q", "-debug", "-sa", "o", "-rd", "d", "-pre", "P", "-r", "-scan", "-ef", "f", "-e", "E", "-bui", "-b"},
       {{K::rebuild_all_basic, ""},
        {K::rebuild_user_interface, ""},
        {K::load_layout_presets, ""},
        {K::evaluate_code, "E"},
        {K::evaluate_empty_code, ""},
        {K::scan_broken_strings, ""},
        {K::release_project, "o"},
        {K::evaluate_code, "P"},
        {K::set_release_date, "d"},
        {K::save_as, "o"},
        {K::set_debug_mode, ""},
        {K::quit, ""}}},
  };
  for (const Case& c : cases) {
    const After_shell_plan plan = AfterShellCommand(parse(c.arguments), true);
    std::string args;
    for (const std::string& a : c.arguments) args += a + " ";
    ASSERT_EQ(plan.steps.size(), c.steps.size()) << args;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(shell_step_name(plan.steps[i].kind), shell_step_name(c.steps[i].kind)) << args << i;
      EXPECT_EQ(plan.steps[i].text, c.steps[i].text) << args << i;
    }
  }
}

TEST(AfterShellCommand, QuitEndsTheStartUp) {
  EXPECT_FALSE(AfterShellCommand(parse({"-q"}), true).continue_start_up);
  EXPECT_TRUE(AfterShellCommand(parse({"-s"}), true).continue_start_up);
}

}  // namespace

// A message box nobody can answer gets the answer that changes nothing.
TEST(HeadlessMessageBoxes, AnswerAndOneLine) {
  struct Case {
    unsigned type;
    int answer;
  };
  const Case cases[] = {
      {0x0, 1},         // OK: OK
      {0x1, 2},         // OK, Cancel: Cancel
      {0x2, 3},         // Abort, Retry, Ignore: Abort
      {0x3, 7},         // Yes, No, Cancel: No
      {0x4, 7},         // Yes, No: No
      {0x5, 2},         // Retry, Cancel: Cancel
      {0x4 | 0x30, 7},  // the icon bits do not count
  };
  for (const Case& c : cases) EXPECT_EQ(headless_message_box_answer(c.type), c.answer) << c.type;
  EXPECT_EQ(message_as_one_line("Cannot open\nthe file\r\n\n  x.vsp\t."), "Cannot open the file x.vsp .");
  EXPECT_EQ(message_as_one_line("\n\n"), "");
}

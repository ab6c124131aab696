// The system object's text services from Basic, under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/basic/store_vm.h"
#include "script/system_objects/win/text_slots.h"
#include "support/temp_folder.h"
#include "support/clipboard_text.h"

namespace {

// Each test gets a fresh system object, interpreter and list of messages, so nothing shown in one
// test is counted in another.
struct Text_slots : ::testing::Test {
  std::shared_ptr<kernel::iSystem_ext> system = kernel::create_system_object();
  Viz_interpreter vm;
  std::vector<std::string> boxes;
  void SetUp() override {
    ASSERT_TRUE(system);
    // Messages are collected instead of shown, so a slot that reports something does not stop the
    // run at a dialog and the test can compare the text.
    system->set_message_box([this](std::string_view text) { boxes.emplace_back(text); });
    add_text_system_slots(*system);
  }
  basic_value run(const std::string& expression) { return vm.Evaluate(expression); }
};

// After a match the search goes on behind it, so "aa" is found in "aaaa" at 0 and 2 but not at 1.
// An empty searched text counts as 0 occurrences.
TEST(CountOccurrences, MatchesDoNotOverlap) {
  struct Case {
    const char* text;
    const char* searched;
    int count;
  };
  for (Case c : {Case{"aaaa", "aa", 2}, Case{"abcabc", "bc", 2}, Case{"abc", "", 0}, Case{"ab", "abc", 0},
                 Case{"", "a", 0}, Case{"x.y.z", ".", 2}}) {
    EXPECT_EQ(count_occurrences(c.text, c.searched), c.count) << c.text << " / " << c.searched;
  }
}

TEST_F(Text_slots, ClipboardTextGoesOutAndComesBack) {
  const kavra_test::Clipboard_turn clipboard_turn;
  // Chr(34) puts the quotation marks in, so the text set is Road "A" and the next line shows that
  // the quotes survive the round trip.
  EXPECT_NE(run("system.SetClipboardText(\"Road \" & Chr(34) & \"A\" & Chr(34))").to_int(), 0);
  EXPECT_EQ(run("system.GetClipboardText()").to_string(), "Road \"A\"");
  // a clipboard without text gives the empty text
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ::CloseClipboard();
  EXPECT_EQ(run("system.GetClipboardText()").to_string(), "");
}

TEST_F(Text_slots, IniValuesAreReadWithWindowsDefaults) {
  Temp_folder folder("ini");
  const std::string file = (folder.path() / "kavra.ini").string();
  {
    // The inner block closes the stream, so the whole file is on disk before the slots read it.
    std::ofstream out(file);
    out << "[Main]\nName=Road works\nCount=42\nLong=" << std::string(1500, 'x') << "\n";
  }
  // The path goes in as a Basic variable, which spares quoting it inside each expression.
  vm.SetValue("IniFile", basic_value::from_string(file));
  EXPECT_EQ(run("system.ReadIniString(IniFile, \"Main\", \"Name\")").to_string(), "Road works");
  EXPECT_EQ(run("system.ReadIniLong(IniFile, \"Main\", \"Count\")").to_int(), 42);
  // The 1500 characters written come back cut to 999, without an error.
  EXPECT_EQ(run("system.ReadIniString(IniFile, \"Main\", \"Long\")").to_string().size(), 999U);
  EXPECT_EQ(run("system.ReadIniString(IniFile, \"Main\", \"Missing\")").to_string(), "");
  // The section decides too: Count is 42 under Main, but asking for it under Other gives the
  // default 0.
  EXPECT_EQ(run("system.ReadIniLong(IniFile, \"Other\", \"Count\")").to_int(), 0);
}

TEST_F(Text_slots, ProductInfoCatalogueAndRetiredSlots) {
  EXPECT_EQ(run("system.GetProductInfo(3)").to_string(), "Kavra 10.1");
  EXPECT_EQ(run("system.GetProductInfo(9)").to_string(), "00036");
  EXPECT_EQ(run("system.GetProductInfo(2)").to_string(), "");
  EXPECT_EQ(run("system.CountOccurrences(\"aaaa\", \"aa\")").to_int(), 2);
  EXPECT_EQ(run("system.IsWindow(0)").to_int(), 0);
  // The source is two procedures joined by line feeds. Only the presence of both names is checked
  // below, not the layout of the catalogue.
  const std::string catalogue =
      run("system.ScanBasicSource(\"Sub Alpha()\" & Chr(10) & \"End Sub\" & Chr(10) & \"Function Beta(x)\" & Chr(10) & \"End Function\", 1, 0)")
          .to_string();
  EXPECT_NE(catalogue.find("Alpha"), std::string::npos) << catalogue;
  EXPECT_NE(catalogue.find("Beta"), std::string::npos) << catalogue;
  // A face that is not installed is answered with a substitute name, not with an empty text.
  EXPECT_EQ(run("system.GetAvailableFont(\"No Such Face 123\")").to_string(), "MS Sans Serif");
  // A retired slot still accepts its arguments and lets the script go on; its one effect checked
  // here is the message.
  run("system.CompileKavraGanttColumns(1, 2, 3)");
  // An assertion, so that the first message is not read from an empty list.
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_EQ(boxes[0], "system.CompileKavraGanttColumns\nis obsolete and unsupported.");
}

}  // namespace

namespace {

// The report's sections stand in order under their headings; the program's own
// file and the system's kernel are listed with a month from 1 to 12.
TEST_F(Text_slots, SystemInfoListsTheSystemTheProgramAndItsModules) {
  const std::string info = run("system.GetSystemInfo()").to_string();
  const char* headings[] = {"\nOperating system:\n---------------------------\n",
                            "\nLocale settings:\n---------------------------\nFormat daty '",
                            "\nRepositories info\n---------------------------\nLocal executables info\n",
                            "Loaded modules info\n---------------------------\n"};
  std::size_t at = 0;
  for (const char* heading : headings) {
    const std::size_t found = info.find(heading, at);
    ASSERT_NE(found, std::string::npos) << heading << "\n" << info.substr(0, 2000);
    // The next search starts one character behind this heading's start, so a heading that stands
    // too early is not found and the order is tested along with the presence.
    at = found + 1;
  }
  char exe[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  const std::size_t programs = info.find("Local executables info");
  const std::size_t modules = info.find("Loaded modules info");
  // The path has to begin 29 characters after the newline that ends the heading, which leaves
  // exactly 28 characters between them. A change to the layout there moves this number.
  EXPECT_EQ(info.find(std::string(exe) + " : LastModified : ", programs), info.find("\n", programs) + 29)
      << "the program's file is the first line";
  // Lowered because the case of a module's file name varies, and cut at the modules heading so
  // that a mention further up does not count.
  std::string lower = info.substr(modules);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(lower.find("kernel32.dll"), std::string::npos) << info.substr(modules, 2000);
  // every listed line carries a real date
  for (std::size_t line = info.find(" : LastModified : "); line != std::string::npos;
       line = info.find(" : LastModified : ", line + 1)) {
    // The marker " : LastModified : " is 18 characters long, and the month's two digits follow
    // five further on, behind a four-digit year and a separator: 18 + 5 = 23. Text that is no
    // number makes stoi throw, which fails the test as well.
    const int month = std::stoi(info.substr(line + 23, 2));
    EXPECT_TRUE(month >= 1 && month <= 12) << info.substr(line, 60);
  }
}

// A locale setting is read from the user's or the system's locale, empty for
// a type there is none of; the system locale's separators reach the number
// formats, and the date slots are there.
TEST_F(Text_slots, LocaleSettingsAreReadAndTheNumberFormatTakesThem) {
  // The expected values are asked from Windows itself, so the test holds under whatever locale it
  // runs.
  char user[1000]{}, system_locale[1000]{};
  ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, user, sizeof user);
  ::GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SMONDECIMALSEP, system_locale, sizeof system_locale);
  // The first argument chooses the locale: 1 the user's, 0 the system's.
  EXPECT_EQ(run("system.GetLocaleInfo(1, " + std::to_string(LOCALE_SDECIMAL) + ")").to_string(), user);
  EXPECT_EQ(run("system.GetLocaleInfo(0, " + std::to_string(LOCALE_SMONDECIMALSEP) + ")").to_string(), system_locale);
  EXPECT_EQ(run("system.GetLocaleInfo(1, 987654)").to_string(), "");
  EXPECT_TRUE(run("system.ApplyLocaleNumberFormat()").is_empty());
  // From the 4th to the 8th of March is 8 - 4 = 4; counting both end days would give 5.
  EXPECT_EQ(run("system.GetVisibleLen(system.ParseDate(\"2024-03-04\", \"yyyy-mm-dd\"), "
                "system.ParseDate(\"2024-03-08\", \"yyyy-mm-dd\"), 0)")
                .to_int(),
            4);
}

}  // namespace

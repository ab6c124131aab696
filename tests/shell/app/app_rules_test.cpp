// The application's decisions: where a file opens, the start sheet's showing
// and lists, product texts, help parameters and save names.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/zoZE010/vq_string.h"

#include "shell/app/app_rules.h"

namespace {

TEST(AppRules, OpenRoutes) {
  struct Case {
    Open_state s;
    Open_route route;
  };
  // Fields left out of a row keep their defaults. The first two rows differ only in shift, which
  // shows that it wins over the new instance; an open document is refused only without
  // single_store.
  const Case cases[] = {
      {{.shift = true, .single_store = true, .store_open = true}, Open_route::upgrade_first},
      {{.single_store = true, .store_open = true}, Open_route::new_instance},
      {{.single_store = true, .reload_reopens = true}, Open_route::new_instance},
      {{.single_store = true, .document_open = true, .has_current_document = true}, Open_route::into_document},
      {{.single_store = true}, Open_route::framework},
      {{.document_open = true}, Open_route::refused},
      {{}, Open_route::framework},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(route_open(cases[i].s), cases[i].route) << i;
  std::string parameters;
  EXPECT_TRUE(new_instance_parameters("C:\\p q\\a.vst", true, parameters));
  // The path is put in quotes because it holds a space, and the switch follows outside them.
  EXPECT_EQ(parameters, "\"C:\\p q\\a.vst\" -new");
  // A quote inside the path would end the quoted part early and turn the rest into separate
  // parameters, so no parameters are made.
  EXPECT_FALSE(new_instance_parameters("C:\\a\" -evil", false, parameters));
}

// Recent-file entries are equal by the platform's collation: the byte order
// by default, a case-blind one once installed.
TEST(AppRules, RecentEntriesCompareByThePlatformCollation) {
  const std::vector<std::string> entries{"C:\\a.vsp", "C:\\b.vsp", "c:\\A.VSP", "C:\\a.vsp"};
  // The answer is the lowest index with an equal entry: entry 3 repeats entry 0. Entry 2 differs
  // from it in case only, so by byte order it is its own first.
  EXPECT_EQ(first_equal_recent_entry(entries, 3), 0);
  EXPECT_EQ(first_equal_recent_entry(entries, 2), 2);
  EXPECT_EQ(first_equal_recent_entry(entries, 7), 7);  // outside the list: unchanged
  // The collation is a setting for the whole process, so the former function is kept and put back
  // at the end; otherwise later tests would compare without regard to case.
  const string_collate_function old = set_string_collate_fun([](const char* a, const char* b) {
    for (;; ++a, ++b) {
      const int x = std::tolower(static_cast<unsigned char>(*a)), y = std::tolower(static_cast<unsigned char>(*b));
      if (x != y) return x < y ? -1 : 1;
      if (!x) return 0;
    }
  });
  EXPECT_EQ(first_equal_recent_entry(entries, 2), 0);
  // The shorter path is a prefix of the longer one, which is not enough to be equal.
  EXPECT_EQ(first_equal_recent_entry({"C:\\a.vsp", "C:\\a.vsp2"}, 1), 1);  // lengths differ
  set_string_collate_fun(old);
}

TEST(AppRules, StartSheetShowing) {
  EXPECT_TRUE(start_sheet_shown(0, 0, 0));
  EXPECT_FALSE(start_sheet_shown(0, 4, 0x10));     // start-up with a project open
  // The first two arguments are the same here and in the next line, so the third alone turns the
  // answer.
  EXPECT_TRUE(start_sheet_shown(1, 4 | 8, 0x10));  // File New in single-store mode
  EXPECT_FALSE(start_sheet_shown(1, 4 | 8, 0));    // ... but not over one document elsewhere
}

TEST(AppRules, StartSheetListsDropPrefixes) {
  const std::vector<std::string> fixed = {"(Find more templates...)"};
  // "Plan" is dropped because it is a prefix of "Plan B", which is already listed. In the other
  // order, on the next line, both stay, since only earlier entries count.
  EXPECT_EQ(start_sheet_list({"Plan B", "Plan"}, fixed), (std::vector<int>{0}));
  EXPECT_EQ(start_sheet_list({"Plan", "Plan B"}, fixed), (std::vector<int>{0, 1}));
  EXPECT_EQ(start_sheet_list({"a.vsp", "A.vsp"}, {}), (std::vector<int>{0}));
  EXPECT_EQ(name_from_full_name("C:\\Plans\\a.vsp"), "a.vsp");
  EXPECT_EQ(folder_from_full_name("C:\\Plans\\a.vsp"), "C:\\Plans\\");
}

TEST(AppRules, ProductTextsHelpAndSaveNames) {
  EXPECT_EQ(about_product_line(), "Kavra 10.1  build 00036");
  EXPECT_EQ(get_product_info(0), "");
  EXPECT_EQ(get_product_info(10), "");
  // A negative topic number leaves out the -mapid switch and passes just the quoted file.
  EXPECT_EQ(help_viewer_parameters("C:\\Repos\\Kavra.chm", -1), "\"C:\\Repos\\Kavra.chm\"");
  EXPECT_EQ(help_viewer_parameters("C:\\Repos\\Kavra.chm", 1234), "-mapid 1234 \"C:\\Repos\\Kavra.chm\"");
}

}  // namespace

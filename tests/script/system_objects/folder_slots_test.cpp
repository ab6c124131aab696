// The system object's folders and printer page, by their rules and from Basic.
#include "script/system_objects/folder_slots.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

// A program installed in C:\Kavra with its repositories in C:\Kavra\Repositories\.
struct Fake_machine {
  // When false, special_folder answers with an empty text even for kinds whose folder is set.
  bool program = true;
  std::string document = "D:\\Plans\\Road.vsp";
  std::string repositories = "C:\\Kavra\\Repositories\\";
  // These two folders have no closing backslash, so the tests can see that special_folder adds it.
  std::map<int, std::string> shell{{shell_folder::desktop, "C:\\Users\\ann\\Desktop"},
                                   {shell_folder::application_data, "C:\\Users\\ann\\AppData\\Roaming"}};
  // An empty optional means no setting was read, which differs from a setting whose variable turns
  // out to be unset. Both end in the application data folder.
  std::optional<std::string> user_environment;  // no settings file read
  std::map<std::string, std::string> variables;

  // The callbacks that capture this read the machine's fields when called, so a test may change a
  // field after taking the host and see the new answer. The machine must outlive the host.
  Folder_slot_host host() {
    Folder_slot_host h;
    h.program_application = [this] { return program; };
    h.program_path = [] { return std::string("C:\\Kavra\\kavra.exe"); };
    h.repository_folder = [this] { return repositories; };
    h.template_folder = [] { return std::string("C:\\Kavra\\Templates"); };
    h.project_folder = [] { return std::string("D:\\Plans"); };
    h.document_path = [this] { return document; };
    // The count check keeps operator[] from inserting an empty entry for an unknown id.
    h.shell_folder = [this](int id) { return shell.count(id) ? shell[id] : std::string(); };
    h.temp_folder = [] { return std::string("C:\\Temp\\"); };
    h.formatting_file = [] { return std::string("C:\\Kavra\\format.fmt"); };
    h.user_environment_setting = [this] { return user_environment; };
    h.environment = [this](const std::string& name) { return variables.count(name) ? variables[name] : std::string(); };
    h.page_width = [] { return 2100; };
    h.page_height = [] { return 2970; };
    return h;
  }
};

// Kinds 0, 1 and 5 are derived from a file path cut after its last separator, and 6 and 9 gain a
// backslash. Kinds 2, 3 and 4 pass through as the host gives them, so 3 and 4 stay without one.
// Kind 101 is a file, and unknown kinds give an empty text.
TEST(Folder_slots, SpecialFoldersByKind) {
  Fake_machine machine;
  const Folder_slot_host host = machine.host();
  const struct {
    int kind;
    const char* folder;
  } cases[] = {
      {0, "C:\\Kavra\\"},
      {1, "C:\\Kavra\\Help\\"},
      {2, "C:\\Kavra\\Repositories\\"},  // as the application gives it
      {3, "C:\\Kavra\\Templates"},
      {4, "D:\\Plans"},
      {5, "D:\\Plans\\"},
      {6, "C:\\Users\\ann\\Desktop\\"},
      {7, "C:\\Temp\\"},
      {8, ""},
      {9, "C:\\Users\\ann\\AppData\\Roaming\\"},
      {10, ""},
      {-1, ""},
      {101, "C:\\Kavra\\format.fmt"},
  };
  for (const auto& c : cases) EXPECT_EQ(special_folder(host, c.kind), c.folder) << "kind " << c.kind;
}

// An empty folder must stay empty: a lone backslash would name the root of the current drive.
TEST(Folder_slots, MissingAnswersGiveEmptyTextsNotABackslash) {
  Fake_machine machine;
  machine.document.clear();
  machine.shell.clear();
  const Folder_slot_host host = machine.host();
  EXPECT_EQ(special_folder(host, 5), "");  // a document without a path
  EXPECT_EQ(special_folder(host, 6), "");
  EXPECT_EQ(special_folder(host, 9), "");
  machine.program = false;  // another application object: nothing at all
  EXPECT_EQ(special_folder(host, 0), "");
  EXPECT_EQ(special_folder(host, 2), "");
  // None of this host's callbacks is set, so the slot must cope with an unset one instead of
  // calling it.
  EXPECT_EQ(special_folder(Folder_slot_host{}, 0), "");  // a host that knows nothing
}

// The text is cut just after the last separator of either sort, so a path already ending in one is
// unchanged, and a bare name with no separator comes back whole.
TEST(Folder_slots, ParentFolderKeepsItsSeparator) {
  const struct {
    const char* path;
    const char* parent;
  } cases[] = {
      {"C:\\a\\b", "C:\\a\\"}, {"C:/a/b", "C:/a/"}, {"C:\\a\\", "C:\\a\\"}, {"name", "name"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(parent_folder_of(c.path), c.parent) << c.path;
}

TEST(Folder_slots, UserConfigFolderFromTheEnvironmentSettingElseApplicationData) {
  Fake_machine machine;
  const Folder_slot_host host = machine.host();
  // no settings file read: application data
  EXPECT_EQ(user_config_folder(host), "C:\\Users\\ann\\AppData\\Roaming\\Kavra101\\");
  // the setting names a variable with its percent signs
  machine.user_environment = "%KAVRA_HOME%";
  // The variable is looked up without its percent signs, and its value gains the closing
  // backslash.
  machine.variables["KAVRA_HOME"] = "E:\\Shared\\ann";
  EXPECT_EQ(user_environment_folder(host), "E:\\Shared\\ann\\");
  EXPECT_EQ(user_config_folder(host), "E:\\Shared\\ann\\Kavra101\\");
  // an unset variable: back to application data
  machine.variables.clear();
  EXPECT_EQ(user_environment_folder(host), "");
  EXPECT_EQ(user_config_folder(host), "C:\\Users\\ann\\AppData\\Roaming\\Kavra101\\");
  // With the percent signs removed no name is left, which counts as no folder.
  machine.user_environment = "%%";
  EXPECT_EQ(user_environment_folder(host), "");
  // neither: the folder's own name alone
  machine.shell.clear();
  EXPECT_EQ(user_config_folder(host), "Kavra101\\");
}

// The number may arrive as text, as "1" does here, and a file name can be joined straight onto a
// folder because the folder ends in a backslash.
TEST(Folder_slots, BasicCallsTheSlots) {
  std::shared_ptr<kernel::iSystem_ext> system = kernel::create_system_object();
  ASSERT_TRUE(system);
  Fake_machine machine;
  add_folder_system_slots(*system, machine.host());
  Viz_interpreter vm;
  EXPECT_EQ(vm.Evaluate("system.GetSpecialFolder(5) & \"x.txt\"").to_string(), "D:\\Plans\\x.txt");
  EXPECT_EQ(vm.Evaluate("system.GetSpecialFolder(\"1\")").to_string(), "C:\\Kavra\\Help\\");
  EXPECT_EQ(vm.Evaluate("system.GetUserConfigFolder()").to_string(),
            "C:\\Users\\ann\\AppData\\Roaming\\Kavra101\\");
  EXPECT_EQ(vm.Evaluate("system.GetPageWidth()").to_int(), 2100);
  EXPECT_EQ(vm.Evaluate("system.GetPageHeight()").to_int(), 2970);
  machine.document = "D:\\New plans\\Road 2.vsp";  // asked at each call
  EXPECT_EQ(vm.Evaluate("system.GetSpecialFolder(5)").to_string(), "D:\\New plans\\");
}

}  // namespace

// Items pasted into a project from the store's clipboard data: what a table
// asks for is kept, code that would run at the next open is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../platform/kernel/tree_data/sample_project.h"
#include "platform/kernel/store/clipboard_data.h"
#include "platform/kernel/tree_data/clipboard_tool.h"
#include "shell/document/project_basic.h"

using namespace kernel;

namespace {

// A table of the road's activities as the paste sees it; for other types a
// list of the project's items of that type.
class Road_activities final : public Clipboard_paste_destination {
public:
  // m_road must stay declared before m_target, because members are initialised in declaration
  // order and m_target's initialiser reads it. For "Activity" the target names the road's
  // "Activities" property; for another type, such as "sysModule", the container is null and the
  // property name empty.
  Road_activities(qStore& store, const char* type)
      : m_road(std::string(type) == "Activity" ? store.GetQItem("Road") : nullptr),
        m_target{0, store.GetEntityType(type), m_road ? "Activities" : ""} {}
  // Gives the same destination on each call, whatever its first argument. info.target points into
  // this object, so the object has to live until the paste has finished.
  int get_paste_destination(std::uint32_t, Paste_destination_info& info) override {
    info.reset();
    info.container = m_road;
    info.target = &m_target;
    return 1;
  }

private:
  qItem* m_road;
  Paste_specification m_target;
};

// One item to create in the source project. With a null property the text is never read, so the ""
// in such cases only fills the slot.
struct Made {
  const char* type;
  const char* name;
  const char* property;  // a text property set to `text`, or null
  const char* text;
};

// Clipboard data as a copy of new items of another project would give it;
// the first item refers to the second when `refer` names its property.
std::vector<std::uint8_t> data_of(const std::vector<Made>& items, const char* refer, std::string& error) {
  // The items are made in a store of their own, which is gone on return, so the paste has nothing
  // but the bytes to work from. An empty result means failure, with the reason in error.
  std::unique_ptr<qStore> source = kernel_test::load_sample_project(error);
  if (!source) return {};
  std::vector<const qItem*> copied;
  for (const Made& m : items) {
    // The type lookup is dereferenced directly, so a case may only name types the sample project
    // knows.
    qItem* item = source->create_item(*source->GetEntityType(m.type), m.name);
    if (m.property) source->set_property(*item, m.property, Property_value(m.text));
    // The program is tied to the opened event, the same one the test asks for after reopening.
    // Without it a program that slipped through the paste would not be among those run, and the
    // last check would prove nothing.
    if (std::string(m.type) == "sysDocumentProgram")
      source->set_property(*item, "Event", Property_value(std::int32_t{document_program::opened}));
    copied.push_back(item);
  }
  // The reference is stored as the second item's id, so it can only be set once the loop has
  // created both items.
  if (refer && copied.size() > 1)
    source->set_property(*const_cast<qItem*>(copied[0]), refer, Property_value(copied[1]->GetId()));
  std::vector<std::uint8_t> bytes;
  if (!copy_items_to_bytes(*source, copied, bytes, error)) return {};
  return bytes;
}

// Looks at layer 0 only and compares the exact type name, so an item of a derived type is not
// listed under its base.
std::vector<std::string> names_of_type(const qStore& store, const char* type) {
  std::vector<std::string> names;
  for (const qItem* item : store.items_of_layer(0))
    if (item->GetType().GetName() == type) names.push_back(item->GetName());
  return names;
}

}  // namespace

// Each case starts from a freshly loaded project, and the lists of kept items are read after a
// save and reopen, so they show what the file holds rather than what is in memory.
TEST(ProjectPaste, CodeBesideAnActivityIsRefusedAndNothingRunsAtTheNextOpen) {
  const char* program = "Road.Name = \"Taken\"";
  const char* module = "Function sys_OnGotoItem()\n  Road.Name = \"Taken\"\nEnd Function\n";
  struct Case {
    const char* what;
    std::vector<Made> data;
    const char* refer;       // the activity's property naming the second item
    const char* asked_for;   // the type the table takes
    // The type name is matched with its quotes. For the presentation case the refusal names
    // "sysPresentation", not the item's own type, sysSpreadsheetPresentation.
    const char* refusal;     // part of the refusal; null: pasted
    std::vector<std::string> activities_added, calendars_added, programs_kept, modules_kept;
  } cases[] = {
      {"an open program", {{"Activity", "Pasted", "Name", "Pasted"}, {"sysDocumentProgram", "AtOpen", "Code", program}},
       nullptr, "Activity", "\"sysDocumentProgram\"", {}, {}, {}, {}},
      {"a program first", {{"sysDocumentProgram", "AtOpen", "Code", program}, {"Activity", "Pasted", "Name", "Pasted"}},
       nullptr, "Activity", "\"sysDocumentProgram\"", {}, {}, {}, {}},
      {"a module", {{"Activity", "Pasted", "Name", "Pasted"}, {"sysModule", "KavraNavigation2", "Source", module}},
       nullptr, "Activity", "\"sysModule\"", {}, {}, {}, {}},
      {"a presentation", {{"Activity", "Pasted", "Name", "Pasted"}, {"sysSpreadsheetPresentation", "Shown", nullptr, ""}},
       nullptr, "Activity", "\"sysPresentation\"", {}, {}, {}, {}},
      {"a calendar not referred to",
       {{"Activity", "Pasted", "Name", "Pasted"}, {"Calendar", "Loose", nullptr, ""}},
       nullptr, "Activity", nullptr, {"Pasted"}, {}, {}, {}},
      {"the activity's calendar",
       {{"Activity", "Pasted", "Name", "Pasted"}, {"Calendar", "Own", nullptr, ""}},
       "Calendar", "Activity", nullptr, {"Pasted"}, {"Own"}, {}, {}},
      {"modules where modules are asked for",
       {{"sysModule", "KavraNavigation2", "Source", module}},
       nullptr, "sysModule", nullptr, {}, {}, {}, {"KavraNavigation2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const std::vector<std::uint8_t> bytes = data_of(c.data, c.refer, error);
    ASSERT_FALSE(bytes.empty()) << error;
    std::unique_ptr<qStore> project = kernel_test::load_sample_project(error);
    ASSERT_TRUE(project) << error;
    // Calendar and module names are noted before the paste, so that those the sample already has
    // can be subtracted later.
    const std::vector<std::string> calendars = names_of_type(*project, "Calendar");
    const std::vector<std::string> modules = names_of_type(*project, "sysModule");
    const std::size_t items = project->item_count(0);
    Clipboard_dnd_contract contract;
    contract.formats[clipboard_format_store_data] = bytes;
    Road_activities destination(*project, c.asked_for);
    const bool pasted = iClipboard().paste(*project, destination, contract, &error);
    if (c.refusal) {
      EXPECT_FALSE(pasted);
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
      // An unchanged count shows that a refusal is complete: the activity that was asked for does
      // not come in either.
      EXPECT_EQ(project->item_count(0), items);
    } else {
      EXPECT_TRUE(pasted) << error;
    }
    std::unique_ptr<qStore> reopened = kernel_test::saved_and_reopened(*project, error);
    ASSERT_TRUE(reopened) << error;
    std::vector<std::string> added;
    for (const std::string& name : names_of_type(*reopened, "Activity"))
      if (name == "Pasted") added.push_back(name);
    EXPECT_EQ(added, c.activities_added);
    // New calendars are found by name, so a case has to use a name the sample does not have. The
    // modules below follow the same rule.
    std::vector<std::string> new_calendars;
    for (const std::string& name : names_of_type(*reopened, "Calendar"))
      if (std::find(calendars.begin(), calendars.end(), name) == calendars.end()) new_calendars.push_back(name);
    EXPECT_EQ(new_calendars, c.calendars_added);
    // Programs are compared without subtracting earlier ones, so this also relies on the sample
    // having none in its own layer.
    EXPECT_EQ(names_of_type(*reopened, "sysDocumentProgram"), c.programs_kept);
    std::vector<std::string> new_modules;
    for (const std::string& name : names_of_type(*reopened, "sysModule"))
      if (std::find(modules.begin(), modules.end(), name) == modules.end()) new_modules.push_back(name);
    EXPECT_EQ(new_modules, c.modules_kept);
    // the open of the saved project runs its programs: none changes the road
    Project_basic basic;
    // The result of run_code is dropped, as only the effect counts: a pasted program or module
    // that ran would turn the road's name into "Taken".
    for (const std::string& code : document_programs(*reopened, document_program::opened))
      (void)basic.run_code(*reopened, code);
    EXPECT_EQ(reopened->GetQItem("Road")->get_property_str("Name"),
              project->GetQItem("Road")->get_property_str("Name"));
  }
}

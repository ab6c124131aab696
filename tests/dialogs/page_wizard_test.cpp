// The page wizard over a small store with Basic: labels and editors placed in
// columns, the editor kinds and texts per property, the rows a property
// without an editor leaves, and the tool's click (type asked, host told,
// nothing done when cancelled, a Basic failure reported with what was made kept).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/page_wizard.h"
#include "dialogs/standard_graphics_tools.h"
#include "dialogs/type_folders.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/vudure/draw_area.h"

namespace {

using kernel::Property_kind;
using kernel::Property_value;
namespace flag = kernel::property_flag;

struct Document : iStore_document {
  kernel::qStore* store = nullptr;
  Viz_interpreter* basic = nullptr;
  Viz_interpreter* basic_interpreter() override { return basic; }
  kernel::qStore* document_store() override { return store; }
};

// Answers the wizard's questions by key and writes down what it is told afterwards. A key outside
// the four listed returns false and leaves the cell untouched, as does the page id while
// answers_page_id is false.
struct Host : Page_wizard_host {
  Document* document = nullptr;
  kernel::qItem* page = nullptr;
  Vu_rect area{0, 0, 400, 200};
  bool answers_page_id = true;
  std::vector<std::string> calls;
  bool GetLongData(std::int32_t key, Page_wizard_cell& cell) override {
    switch (key) {
      case page_wizard_data::document:
        cell.document = document;
        return true;
      case page_wizard_data::page_id:
        if (!answers_page_id) return false;
        cell.number = 77;
        return true;
      case page_wizard_data::page_item:
        cell.item = page;
        return true;
      case page_wizard_data::page_area:
        cell.area = area;
        return true;
      default:
        return false;
    }
  }
  // Both notifications go into one list as text, so a single comparison checks the command's
  // number and that it came before the refresh.
  void Run(std::uint32_t command) override { calls.push_back("run " + std::to_string(command)); }
  void RefreshArea() override { calls.push_back("refresh"); }
};

// Stands in for the user: select_type returns a preset type id, with -1 as the cancelled choice,
// and messages are kept so a test can count them.
struct Prompts : iType_folder_prompts {
  std::int32_t type = -1;
  std::vector<std::string> messages;
  std::optional<std::string> ask_text(const std::string&, const std::string&) override { return std::nullopt; }
  std::int32_t select_type(iStore_document&) override { return type; }
  void message(const std::string& text) override { messages.push_back(text); }
};

// The finder is installed as a plain function pointer, which cannot carry the fixture with it, so
// the current host is reached through this global. SetUp fills it and TearDown empties it.
Host* g_host = nullptr;
Page_wizard_host* host_of(CDrawArea*) { return g_host; }

// A flat copy of one page element, so tests can compare plain values. elements() fills it by
// position: a field moved here must move there too.
struct Element {
  std::int32_t x, y, cx, cy, kind, tab;
  std::string name, source, destination;
  std::int32_t read_only = 0;
};

// The store and the interpreter are declared before the binding that is built over them, so the
// binding is destroyed first.
struct Page_wizard : ::testing::Test {
  kernel::qStore store;
  Viz_interpreter vm;
  std::optional<kernel::Basic_store> binding;
  Document doc;
  Host host;
  kernel::qType* shown = nullptr;  // the type whose properties the page shows
  kernel::qType* control = nullptr;
  kernel::qType* page_type = nullptr;
  kernel::qType* owner = nullptr;

  void SetUp() override {
    auto& r = store.resources();
    control = r.add_type(300, "PageControl", "", 0);
    // Every number starts at 0 and every text empty, so an expectation of 0 or "" also holds for a
    // property the wizard leaves alone.
    for (const char* p : {"x", "y", "cx", "cy", "Kind", "PId", "TabOrder", "ReadOnly", "PresentationType"})
      control->add_property({p, Property_kind::i32, Property_value(std::int32_t{0}), ""});
    for (const char* p : {"ControlName", "SourceData", "DestData"})
      control->add_property({p, Property_kind::string, Property_value(std::string()), ""});
    page_type = r.add_type(301, "PageDesign", "", 0);
    page_type->add_property({"Controls", Property_kind::collection, Property_value(), "PageControl"});
    owner = r.add_type(302, "Owner", "", 0);
    // Code stands before Name, so the editor text self.Owner.Name expected further down cannot
    // come from taking the type's first property.
    owner->add_property({"Code", Property_kind::string, Property_value(std::string()), ""});
    owner->add_property({"Name", Property_kind::string, Property_value(std::string()), ""});
    // The type starts without properties; each test adds its own before the page is generated.
    shown = r.add_type(303, "Shown", "", 0);
    binding.emplace(store, vm);
    doc.store = &store;
    doc.basic = &vm;
    host.document = &doc;
    host.page = store.create_item(*page_type, "Page");
    g_host = &host;
    set_page_wizard_host_finder(&host_of);
  }
  void TearDown() override {
    // The finder and the prompts are global while the host lives in the fixture and the prompts in
    // a test's body, so both are unset here before a later test could reach a destroyed object.
    set_page_wizard_host_finder(nullptr);
    set_type_folder_prompts(nullptr);
    g_host = nullptr;
  }

  // Adds a property to the shown type, marked for pages unless the caller passes other flags. Only
  // numbers and strings get a typed default; the other kinds keep an empty value.
  void add(const std::string& name, Property_kind kind, std::uint32_t flags = flag::on_pages, std::string target = {}) {
    kernel::Property_def def{name, kind, Property_value(), std::move(target)};
    if (kind == Property_kind::i32) def.default_value = Property_value(std::int32_t{0});
    if (kind == Property_kind::string) def.default_value = Property_value(std::string());
    def.flags = flags;
    shown->add_property(std::move(def));
  }

  // Reads the page's elements in collection order, which the tests rely on to find a label and
  // then its editor. The elements' type must have all ten properties read here, so the test with
  // the bare element type counts its items directly instead.
  std::vector<Element> elements() const {
    std::vector<Element> out;
    const kernel::qCollection* c = host.page->get_collection("Controls");
    for (std::int32_t i = 0; i < c->GetItemsNo(); ++i) {
      const kernel::qItem* e = c->GetItemAtPos(i);
      out.push_back({e->get_property_i32("x"), e->get_property_i32("y"), e->get_property_i32("cx"),
                     e->get_property_i32("cy"), e->get_property_i32("Kind"), e->get_property_i32("TabOrder"),
                     e->get_property_str("ControlName"), e->get_property_str("SourceData"),
                     e->get_property_str("DestData"), e->get_property_i32("ReadOnly")});
    }
    return out;
  }
};

// Eleven properties give 22 elements, the label of property i at 2 * i and its editor right after
// it. The fourth property (i = 3) has y = 67, and its tabs are 7 and 8.
TEST_F(Page_wizard, LabelsAndEditorsFillAColumnThenTheNext) {
  for (int i = 1; i <= 11; ++i) add("P" + std::to_string(i), Property_kind::i32);
  generate_page_controls(host, doc, *shown, 77);
  const std::vector<Element> made = elements();
  ASSERT_EQ(made.size(), 22u);
  for (int i = 0; i < 10; ++i) {
    const Element& label = made[static_cast<std::size_t>(2 * i)];
    const Element& editor = made[static_cast<std::size_t>(2 * i + 1)];
    EXPECT_EQ(label.x, 7);
    EXPECT_EQ(label.y, 7 + 20 * i) << "rows advance by the editor's height";
    EXPECT_EQ(label.cx, 100);
    EXPECT_EQ(label.cy, 15);
    EXPECT_EQ(label.kind, 0);
    EXPECT_EQ(label.tab, 2 * i + 1);
    EXPECT_EQ(editor.x, 114);
    EXPECT_EQ(editor.y, label.y);
    EXPECT_EQ(editor.cy, 20);
    EXPECT_EQ(editor.kind, 1);
    EXPECT_EQ(editor.tab, 2 * i + 2);
    // If the two names differ, the expected text becomes "?", so this one check covers both the
    // editor's name and its source.
    EXPECT_EQ(editor.source, label.name == editor.name ? "self." + label.name : "?");
  }
  // 7 + 10 * 20 = 207 is past the page's 200: the eleventh starts the next column
  EXPECT_EQ(made[20].x, 271);
  // The new column starts again at the top margin, 264 to the right of the first: 7 + 264 = 271.
  EXPECT_EQ(made[20].y, 7);
  // The editor keeps its distance from the label in the new column: 378 - 271 = 107, as 114 - 7 in
  // the first.
  EXPECT_EQ(made[21].x, 378);
  const kernel::qItem* first = host.page->get_collection("Controls")->GetItemAtPos(0);
  EXPECT_EQ(first->get_property_i32("PId"), 77);
}

// A row whose top equals the page's height stays in its column; only a greater one wraps.
TEST_F(Page_wizard, ARowAtThePagesHeightStaysInItsColumn) {
  // 207 is exactly the top of the eleventh row, 7 + 10 * 20. Only the row's top counts, since its
  // editor reaches down to 227.
  host.area = {0, 0, 400, 207};
  for (int i = 1; i <= 12; ++i) add("P" + std::to_string(i), Property_kind::i32);
  generate_page_controls(host, doc, *shown, 77);
  const std::vector<Element> made = elements();
  ASSERT_EQ(made.size(), 24u);
  EXPECT_EQ(made[20].x, 7);
  EXPECT_EQ(made[20].y, 207);
  // The twelfth label would start at 227, greater than 207, so this one wraps.
  EXPECT_EQ(made[22].x, 271);
  EXPECT_EQ(made[22].y, 7);
}

// Seven properties are added. The unmarked one leaves no trace and the picture has only a label,
// so 6 labels and 5 editors make 11 elements.
TEST_F(Page_wizard, EachKindOfPropertyGetsItsEditor) {
  add("Items", Property_kind::collection, flag::on_pages, "PageControl");
  add("Owner", Property_kind::item_ref, flag::on_pages, "Owner");
  // A reference without a target type gets kind 6 on the property itself, while the one to Owner
  // above gets a read-only text of the owner's name.
  add("Anything", Property_kind::item_ref);
  add("Start", Property_kind::date);
  add("Picture", Property_kind::binary);
  add("Hidden", Property_kind::string, 0);
  add("Title", Property_kind::string);
  generate_page_controls(host, doc, *shown, 77);
  const std::vector<Element> made = elements();
  ASSERT_EQ(made.size(), 11u) << "a label for each marked property, no editor for the picture";
  // The index is that of the editor among all elements. Each y is the previous one plus the
  // previous editor's height: 7 + 100 = 107 after the tall collection editor, then steps of 20.
  struct Case {
    std::size_t at;
    std::string name;
    std::int32_t kind, y, cy, read_only;
    std::string source;
  } const cases[] = {
      {1, "Items", 2, 7, 100, 0, "self.Items"},
      {3, "Owner", 1, 107, 20, 1, "self.Owner.Name"},
      {5, "Anything", 6, 127, 20, 0, "self.Anything"},
      {7, "Start", 15, 147, 20, 0, "self.Start"},
      {10, "Title", 1, 167, 20, 0, "self.Title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Element& e = made[c.at];
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.y, c.y);
    EXPECT_EQ(e.cy, c.cy);
    EXPECT_EQ(e.read_only, c.read_only);
    EXPECT_EQ(e.source, c.source);
    EXPECT_EQ(e.destination, "") << "only buttons get a target";
  }
  // the picture's label stands alone; the next label shares its row and the tabs run on
  EXPECT_EQ(made[8].name, "Picture");
  EXPECT_EQ(made[9].name, "Title");
  // Start ends at 147 + 20 = 167. The picture has no editor whose height could move the row on, so
  // both labels stand at 167.
  EXPECT_EQ(made[8].y, made[9].y);
  EXPECT_EQ(made[8].tab + 1, made[9].tab);
}

TEST_F(Page_wizard, APresentationOperationThatNamesAListMakesACombo) {
  // PickList leaves the list's expression in the variable _ppCollection, and _ppReset empties it.
  // The variable outlives the call, so without a reset the next property would see the same list.
  vm.runtime().load_module("Pages", "Sub PickList()\n_ppCollection = \"self.Owners\"\nEnd Sub\nSub _ppReset()\n_ppCollection = \"\"\nEnd Sub\n");
  add("Choice", Property_kind::string);
  // Plain must come after Choice: a list left over from PickList would turn its kind 1 into 6.
  add("Plain", Property_kind::string);
  ASSERT_TRUE(shown->add_method({"PickList", "PickList", ""}));
  long kind = 0, index = 0;
  // The operation is filed under a key made from the property's index, so the index is looked up
  // first. The key must belong to Choice, or Plain would get the list.
  ASSERT_TRUE(shown->Lookup("Choice", kind, index));
  shown->SetOperation(kernel::qType::presentation_key(static_cast<std::size_t>(index)), "PickList");
  generate_page_controls(host, doc, *shown, 77);
  const std::vector<Element> made = elements();
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(made[1].kind, 6);
  EXPECT_EQ(made[3].kind, 1) << "the reset clears what the last property's operation set";
}

TEST_F(Page_wizard, TheToolAsksForATypeAndTellsTheHost) {
  add("Title", Property_kind::string);
  Prompts prompts;
  set_type_folder_prompts(&prompts);
  CPageWizardTool tool;
  CDrawArea area;
  tool.SetArea(&area);
  prompts.type = -1;
  // The click counts as handled, with 1 as its result, even though the choice was cancelled.
  EXPECT_EQ(tool.OnLButtonDown(5, 5, true), 1);
  EXPECT_TRUE(host.calls.empty()) << "cancelled: nothing happens";
  // The tool holds the host's document even after a cancelled click, so finding the document does
  // not depend on a type being chosen.
  EXPECT_EQ(tool.document(), &doc);

  // Now a valid type is chosen and only the page id is refused, so the empty call list can be laid
  // to the missing id alone.
  host.answers_page_id = false;
  prompts.type = 303;
  tool.OnLButtonDown(5, 5, true);
  EXPECT_TRUE(host.calls.empty()) << "no page id: nothing happens";
  EXPECT_TRUE(elements().empty());

  host.answers_page_id = true;
  tool.OnLButtonDown(5, 5, true);
  // The single marked property Title gives one label and one editor.
  EXPECT_EQ(elements().size(), 2u);
  // The command is recorded in decimal, as "run 4026531840", and must come before the refresh.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"run " + std::to_string(0xF0000000u), "refresh"}));

  // a type without marked properties still tells the host
  host.calls.clear();
  // Type 302 is Owner, whose two properties were added without the page flag. The element count
  // therefore stays at 2, while the cleared call list fills with the two calls again.
  prompts.type = 302;
  tool.OnLButtonDown(5, 5, true);
  EXPECT_EQ(elements().size(), 2u);
  EXPECT_EQ(host.calls.size(), 2u);
}

TEST_F(Page_wizard, ABasicFailureIsReportedAndWhatWasMadeStays) {
  // an element type without a place: the label's placement fails in Basic
  auto& r = store.resources();
  kernel::qType* bare = r.add_type(304, "Bare", "", 0);
  // The elements' type has a name but no x or y, so an element can be created and then fails when
  // it is placed.
  bare->add_property({"ControlName", Property_kind::string, Property_value(std::string()), ""});
  kernel::qType* bare_page = r.add_type(305, "BarePage", "", 0);
  bare_page->add_property({"Controls", Property_kind::collection, Property_value(), "Bare"});
  // The host hands out its page when asked, so replacing it before the click is enough to point
  // the wizard at the bare page.
  host.page = store.create_item(*bare_page, "Bare page");
  add("Title", Property_kind::string);
  Prompts prompts;
  prompts.type = 303;
  set_type_folder_prompts(&prompts);
  CPageWizardTool tool;
  CDrawArea area;
  tool.SetArea(&area);
  EXPECT_EQ(tool.OnLButtonDown(0, 0, true), 1);
  ASSERT_EQ(prompts.messages.size(), 1u);
  // One element rather than two: the failure ends the work before an editor is created, and the
  // label is not rolled back.
  EXPECT_EQ(host.page->get_collection("Controls")->GetItemsNo(), 1) << "the label made stays";
  EXPECT_EQ(host.calls.size(), 2u) << "the designer is still told";
}

}  // namespace

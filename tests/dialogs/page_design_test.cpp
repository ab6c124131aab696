// The page designer's rules: what a press grips of an element, where a drag
// takes it, and the page built from a design's elements (after the wizard
// filled it): the definition in the storage, its controls in tab order, the
// type given the page once, an unchanged page left alone, and designs that
// cannot be pages refused with why.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/page_design.h"
#include "dialogs/page_wizard.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"

namespace {

using kernel::Property_kind;
using kernel::Property_value;
namespace grip = design_grip;

// The margin is 3 on either side of an edge. For the left edge at 10, x = 8 and x = 13 grip it, 14
// already moves the whole element, and 6 misses it. Near a corner the horizontal and vertical
// grips are combined as bits.
TEST(Design_grip, APressGripsTheEdgesNearItOrTheWholeElement) {
  const Vu_rect e{10, 20, 110, 40};
  struct Case {
    Vu_point at;
    int grip;
  } const cases[] = {
      {{50, 30}, grip::move},
      {{10, 30}, grip::left},          {{8, 30}, grip::left},        {{13, 30}, grip::left},
      {{14, 30}, grip::move},          {{110, 30}, grip::right},     {{113, 30}, grip::right},
      {{50, 20}, grip::top},           {{50, 42}, grip::bottom},     {{110, 40}, grip::right | grip::bottom},
      {{10, 20}, grip::left | grip::top}, {{110, 18}, grip::right | grip::top},
      {{6, 30}, grip::none},           {{50, 44}, grip::none},       {{200, 30}, grip::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    EXPECT_EQ(design_grip_at(e, c.at), c.grip);
  }
  // an element narrower than two margins: its right edge wins
  EXPECT_EQ(design_grip_at({10, 10, 14, 30}, {12, 20}), grip::right);
}

// A move is clamped as a whole, so the size survives: 100 - 150 would put the left at -50, and it
// becomes 0 with the right at 100. A dragged edge stops at the page border or 4 short of the
// opposite edge: the right edge dragged by -200 stops at 100 + 4 = 104. Movement across a gripped
// edge is ignored, such as dy = 99 on the right edge.
TEST(Design_drag, AMoveKeepsTheSizeOnThePageAndAnEdgeKeepsTheLeastSize) {
  const Vu_rect page{0, 0, 400, 200};
  const Vu_rect start{100, 50, 200, 70};
  struct Case {
    const char* what;
    int grip;
    std::int32_t dx, dy;
    Vu_rect expected;
  } const cases[] = {
      {"moved", grip::move, 15, -5, {115, 45, 215, 65}},
      {"moved past the left and top", grip::move, -150, -80, {0, 0, 100, 20}},
      {"moved past the right and bottom", grip::move, 400, 400, {300, 180, 400, 200}},
      {"right edge", grip::right, 30, 99, {100, 50, 230, 70}},
      {"right edge past the left one", grip::right, -200, 0, {100, 50, 104, 70}},
      {"left edge", grip::left, -20, 0, {80, 50, 200, 70}},
      {"left edge off the page", grip::left, -300, 0, {0, 50, 200, 70}},
      {"left edge past the right one", grip::left, 150, 0, {196, 50, 200, 70}},
      {"bottom right corner", grip::right | grip::bottom, 10, 30, {100, 50, 210, 100}},
      {"top edge past the bottom", grip::top, 0, 40, {100, 66, 200, 70}},
      {"top left corner", grip::left | grip::top, -10, -10, {90, 40, 200, 70}},
      {"not moved", grip::move, 0, 0, start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dragged_element(start, c.grip, c.dx, c.dy, page), c.expected);
  }
  // a page smaller than the element: its top left stays on the page
  EXPECT_EQ(dragged_element(start, grip::move, 50, 50, {0, 0, 60, 10}), (Vu_rect{0, 0, 100, 20}));
}

// Gives the wizard a store and an interpreter without a real document; both pointers are borrowed
// from the fixture.
struct Document : iStore_document {
  kernel::qStore* store = nullptr;
  Viz_interpreter* basic = nullptr;
  Viz_interpreter* basic_interpreter() override { return basic; }
  kernel::qStore* document_store() override { return store; }
};

// Answers the wizard's questions by key: each known key fills its own field of the cell and
// returns true, and an unknown key returns false with the cell untouched.
struct Host : Page_wizard_host {
  Document* document = nullptr;
  kernel::qItem* page = nullptr;
  bool GetLongData(std::int32_t key, Page_wizard_cell& cell) override {
    if (key == page_wizard_data::document) cell.document = document;
    if (key == page_wizard_data::page_item) cell.item = page;
    if (key == page_wizard_data::page_area) cell.area = {0, 0, 400, 200};
    return key == page_wizard_data::document || key == page_wizard_data::page_item ||
           key == page_wizard_data::page_area;
  }
  void Run(std::uint32_t) override {}
};

struct Designed_page : ::testing::Test {
  kernel::qStore store;
  Viz_interpreter vm;
  // Optional because it is built in SetUp. It is declared after the store and the interpreter it
  // is bound to, so it is destroyed before them.
  std::optional<kernel::Basic_store> binding;
  Document doc;
  Host host;
  kernel::qType* shown = nullptr;
  kernel::qItem* design = nullptr;

  // Builds the schema by hand: a design with a collection of elements, a referenced type with a
  // Name, and the type to be shown with one string and one reference. The design item comes last,
  // since it needs its type.
  void SetUp() override {
    auto& r = store.resources();
    kernel::qType* control = r.add_type(300, "PageControl", "", 0);
    for (const char* p : {"x", "y", "cx", "cy", "Kind", "PId", "TabOrder", "ReadOnly", "PresentationType"})
      control->add_property({p, Property_kind::i32, Property_value(std::int32_t{0}), ""});
    for (const char* p : {"ControlName", "SourceData", "DestData"})
      control->add_property({p, Property_kind::string, Property_value(std::string()), ""});
    kernel::qType* page_type = r.add_type(301, "PageDesign", "", 0);
    page_type->add_property({"Name", Property_kind::string, Property_value(std::string()), ""});
    for (const char* p : {"PId", "Width", "Height", "EntityType"})
      page_type->add_property({p, Property_kind::i32, Property_value(std::int32_t{0}), ""});
    page_type->add_property({"Controls", Property_kind::collection, Property_value(), "PageControl"});
    kernel::qType* owner = r.add_type(302, "Owner", "", 0);
    owner->add_property({"Name", Property_kind::string, Property_value(std::string()), ""});
    shown = r.add_type(303, "Shown", "", 0);
    // Adds a property flagged on_pages to the shown type. Strings also get an empty string as
    // default in place of the empty value.
    auto paged = [this](const char* name, Property_kind kind, std::string target = {}) {
      kernel::Property_def def{name, kind, Property_value(), std::move(target)};
      if (kind == Property_kind::string) def.default_value = Property_value(std::string());
      def.flags = kernel::property_flag::on_pages;
      shown->add_property(std::move(def));
    };
    paged("Title", Property_kind::string);
    paged("Owner", Property_kind::item_ref, "Owner");
    binding.emplace(store, vm);
    doc.store = &store;
    doc.basic = &vm;
    host.document = &doc;
    // The design has two names: the item's own, "Design", and the Name property set next. They
    // differ on purpose, so that the tests can tell which one a page or a message uses.
    design = store.create_item(*page_type, "Design");
    store.set_property(*design, "Name", Property_value(std::string("Shown page")));
    store.set_property(*design, "PId", Property_value(std::int32_t{7001}));
    store.set_property(*design, "Width", Property_value(std::int32_t{400}));
    store.set_property(*design, "Height", Property_value(std::int32_t{200}));
    host.page = design;
  }
  // Looks the definition up again on each call and gives null while page 7001 has not been stored.
  const kernel::CDialogDef* stored() const { return store.ui_storage().GetDialogDef(7001); }
};

TEST_F(Designed_page, TheWizardsElementsBuildAPageOfTheTypeTheyWereMadeFor) {
  // The wizard adds a label and an editor for each of the two properties, four elements in all,
  // and leaves the design in the store; no page exists until build_designed_page runs.
  generate_page_controls(host, doc, *shown, 7001);
  EXPECT_EQ(design->get_property_i32("EntityType"), 303) << "the wizard notes its type";
  // the first label moved behind the others in tab order comes last
  kernel::qItem* first = design->get_collection("Controls")->GetItemAtPos(0);
  // 9 is higher than the tab order of the other three elements, while the element keeps its place
  // in the collection. The page must therefore be sorted by TabOrder and not by collection
  // position.
  store.set_property(*first, "TabOrder", Property_value(std::int32_t{9}));

  std::string why;
  bool changed = false;
  ASSERT_TRUE(build_designed_page(store, *design, &why, &changed)) << why;
  EXPECT_TRUE(changed);
  const kernel::CDialogDef* page = stored();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->name, "Shown page");
  EXPECT_EQ(page->width, 400);
  EXPECT_EQ(page->height, 200);
  EXPECT_EQ(page->entity_type_id, 303);
  ASSERT_EQ(page->controls.size(), 4u);
  // Rows are in tab order: Title's editor, Owner's label, Owner's editor, then the moved label.
  // Labels are kind 0 with a caption, editors kind 1 with a name. The editors start at 7 + 100 + 7
  // = 114, and the second property sits 20 lower. The reference is shown through self.Owner.Name
  // and has no target, unlike the plain string.
  struct Expected {
    std::int16_t kind, x, y, width, height;
    const char *name, *caption, *value, *target, *state;
  } const expected[] = {
      {1, 114, 7, 100, 20, "Title", "", "self.Title", "self.Title", ""},
      {0, 7, 27, 100, 15, "", "Owner", "", "", ""},
      {1, 114, 27, 100, 20, "Owner", "", "self.Owner.Name", "", "3"},
      {0, 7, 7, 100, 15, "", "Title", "", "", ""},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const kernel::CControlDef& c = page->controls[i];
    const Expected& e = expected[i];
    EXPECT_EQ(c.kind, e.kind);
    EXPECT_EQ(c.x, e.x);
    EXPECT_EQ(c.y, e.y);
    EXPECT_EQ(c.width, e.width);
    EXPECT_EQ(c.height, e.height);
    EXPECT_EQ(c.name, e.name);
    EXPECT_EQ(c.caption, e.caption);
    EXPECT_EQ(c.value_expression, e.value);
    EXPECT_EQ(c.target_expression, e.target);
    EXPECT_EQ(c.state_expression, e.state);
    EXPECT_GT(c.id, 2) << "clear of the standard buttons";
  }
  const kernel::SUserPageInfo* info = shown->GetPageInfo(7001);
  ASSERT_NE(info, nullptr) << "the type shows the page";
  EXPECT_EQ(info->definition_id, 7001);
  EXPECT_TRUE(info->sheet && info->explorer);
  EXPECT_EQ(info->name, "Shown page");

  // built again unchanged: the definition open pages read is left as it is
  const kernel::CControlDef* control = page->controls.data();
  // Set to true beforehand so that the check below proves the call writes false itself, and does
  // not merely leave the variable alone.
  changed = true;
  ASSERT_TRUE(build_designed_page(store, *design, &why, &changed)) << why;
  // Comparing the address of the control array shows that the stored controls were not replaced by
  // an equal copy, which would leave pages reading the old array with a dangling pointer.
  EXPECT_EQ(stored()->controls.data(), control);
  EXPECT_FALSE(changed) << "nothing new to show";
  EXPECT_EQ(shown->GetPagesCount(), 1) << "the type is given the page once";

  // a second run of the wizard: its editors keep no names Basic would find twice
  generate_page_controls(host, doc, *shown, 7001);
  ASSERT_TRUE(build_designed_page(store, *design, &why, &changed)) << why;
  EXPECT_TRUE(changed);
  int titled = 0;
  for (const kernel::CControlDef& c : stored()->controls) titled += c.name == "Title" ? 1 : 0;
  EXPECT_EQ(stored()->controls.size(), 8u);
  EXPECT_EQ(titled, 1);
}

TEST_F(Designed_page, ADesignThatCannotBeAPageIsRefusedWithWhy) {
  // One design per row. The expected message also decides the expected result: an empty one means
  // that the build succeeds.
  struct Case {
    std::int32_t page_id;
    const char* name;
    std::int32_t type;
    const char* why;  // empty: built
  } const cases[] = {
      {0, "Shown page", 303, "The page design \"Shown page\" has no page id."},
      {0, "", 303, "The page design \"Design\" has no page id."},
      {7001, "Shown page", 0, "The page design \"Shown page\" shows no type yet."},
      {7001, "Shown page", 999, "The page design \"Shown page\" shows no type yet."},
      {7001, "", 303, ""},  // the item's own name stands in
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // All three properties are set for each row, so nothing carries over from the row before. Only
    // the last row builds; it leaves PId 7001 and EntityType 303 behind, which the name checks
    // after the loop rely on.
    store.set_property(*design, "PId", Property_value(c.page_id));
    store.set_property(*design, "Name", Property_value(std::string(c.name)));
    store.set_property(*design, "EntityType", Property_value(c.type));
    // Compared with the state after the call, this shows that a refusal stores no page.
    const bool stored_before = stored() != nullptr;
    std::string why;
    EXPECT_EQ(build_designed_page(store, *design, &why), *c.why == 0);
    EXPECT_EQ(why, c.why);
    if (*c.why != 0) {
      EXPECT_EQ(stored() != nullptr, stored_before) << "nothing is stored";
    }
  }
  ASSERT_NE(stored(), nullptr);
  // With the Name property empty, the page takes the item's own name, just as the second row's
  // message does.
  EXPECT_EQ(stored()->name, "Design");

  // a name another page of the layer has is refused, and that page stays
  kernel::CDialogDef other;
  // A different id with the same name: the clash is found by name alone, so the refusal is not
  // about page 7001 itself.
  other.id = 7002;
  other.name = "Taken";
  ASSERT_TRUE(store.ui_storage().put(other));
  store.set_property(*design, "Name", Property_value(std::string("Taken")));
  std::string why;
  EXPECT_FALSE(build_designed_page(store, *design, &why));
  // The lower case word has to come from the message's own wording, because the quoted name is
  // spelled "Taken".
  EXPECT_NE(why.find("taken"), std::string::npos) << why;
  EXPECT_EQ(store.ui_storage().GetDialogDef("Taken")->id, 7002);
  // Building all designs returns the ids of the pages built. The refused design is left out of the
  // list, and once its name is free the same call returns 7001.
  EXPECT_TRUE(build_designed_pages(store).empty());
  store.set_property(*design, "Name", Property_value(std::string("Free")));
  EXPECT_EQ(build_designed_pages(store), (std::vector<std::int32_t>{7001}));
}

}  // namespace

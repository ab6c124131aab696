// The page designer over the sample's resource page under Wine: a real click
// in its window asks for a type and places a label and an editor for each of
// the resource's paged properties, as one undo step; the window draws them,
// a second designer of the item is the first, and a click after the item is
// deleted places nothing. Elements dragged with the real mouse move and size,
// each drag one undo step, Escape puts a drag back, and the page built from
// the elements follows every change, an undo included.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "dialogs/page_design.h"
#include "dialogs/standard_graphics_tools.h"
#include "dialogs/type_folders.h"
#include "dialogs/win/page_designer.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/vudure/graphics_manager.h"
#include "support/main_store_thread.h"
#include "support/message_pump.h"
#include "support/screen_input.h"
#include "support/window_pixels.h"
#include "../../platform/kernel/tree_data/sample_project.h"

namespace {

class Designer_document : public iStore_document {
public:
  Viz_interpreter* basic = nullptr;
  kernel::qStore* store = nullptr;
  Viz_interpreter* basic_interpreter() override { return basic; }
  kernel::qStore* document_store() override { return store; }
};

struct Prompts : iType_folder_prompts {
  std::int32_t type = -1;
  int asked = 0;
  std::optional<std::string> ask_text(const std::string&, const std::string&) override { return std::nullopt; }
  std::int32_t select_type(iStore_document&) override {
    ++asked;
    return type;
  }
  void message(const std::string&) override {}
};

class Page_designer : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    thread = kernel_test::serve_on_this_thread(server, *store);
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    document.basic = &basic->interpreter();
    document.store = store.get();
    create_standard_graphics_tools(Graph_resources::get_instance().GetGraphicsManager());
    set_type_folder_prompts(&prompts);
    page = store->GetQItem("ResourcePageDesign");
    ASSERT_TRUE(page);
  }
  void TearDown() override {
    if (designer) ::DestroyWindow(designer->window());
    win_test::pump();
    set_type_folder_prompts(nullptr);
    basic.reset();
    kernel_test::stop_serving(server);
  }
  void settle(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      win_test::pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // A click on the page in the designer's window, waited for until the type was asked.
  void click_page(int asked_before) {
    RECT client{};
    ::GetClientRect(designer->window(), &client);
    POINT at{client.right - 30, client.bottom - 30};
    ::ClientToScreen(designer->window(), &at);
    ::SetForegroundWindow(designer->window());
    settle(100);
    kavra_test::click_screen(at);
    for (int i = 0; i < 300 && prompts.asked == asked_before; ++i) settle(10);
    settle(100);
  }
  // The mouse as the user moves it, each step handled before the next.
  void mouse(POINT client_at, DWORD flags) {
    POINT at = client_at;
    ::ClientToScreen(designer->window(), &at);
    INPUT in = kavra_test::mouse_input(at, flags);
    ::SendInput(1, &in, sizeof(INPUT));
    settle(80);
  }
  void drag(POINT from, POINT to, bool escape_before_release = false) {
    kavra_test::wait_out_double_click(from);
    mouse(from, MOUSEEVENTF_MOVE);
    mouse(from, MOUSEEVENTF_LEFTDOWN);
    mouse({(from.x + to.x) / 2, (from.y + to.y) / 2}, MOUSEEVENTF_MOVE);
    mouse(to, MOUSEEVENTF_MOVE);
    if (escape_before_release) {
      kavra_test::press({VK_ESCAPE});
      settle(80);
    }
    mouse(to, MOUSEEVENTF_LEFTUP);
  }
  Vu_rect rect_of(std::int32_t at) const { return element_rect(*page->get_collection("Controls")->GetItemAtPos(at)); }
  std::int32_t controls() const { return page->get_collection("Controls")->GetItemsNo(); }
  std::string element(std::int32_t at, const char* property) const {
    const kernel::qItem* e = page->get_collection("Controls")->GetItemAtPos(at);
    return e->get_property_str(property);
  }
  std::int32_t number(std::int32_t at, const char* property) const {
    return page->get_collection("Controls")->GetItemAtPos(at)->get_property_i32(property);
  }

  std::unique_ptr<kernel::qStore> store;
  kernel::Store_server server;
  qThread* thread = nullptr;
  std::unique_ptr<Basic_sensor_evaluator> basic;
  Designer_document document;
  Prompts prompts;
  kernel::qItem* page = nullptr;
  CPageDesignerWnd* designer = nullptr;
};

TEST_F(Page_designer, AClickPlacesTheResourcesPagedPropertiesAsOneUndoStep) {
  designer = CPageDesignerWnd::Open(document, *page, [this]() -> iStore_document* { return &document; });
  ASSERT_TRUE(designer);
  EXPECT_EQ(CPageDesignerWnd::Open(document, *page, nullptr), designer) << "one designer per page";
  char title[128]{};
  ::GetWindowTextA(designer->window(), title, sizeof title);
  EXPECT_STREQ(title, "Page Designer - Resource page");
  settle(100);
  const std::size_t undo_before = thread->store_state->undo_count();

  prompts.type = -1;
  click_page(0);
  EXPECT_EQ(prompts.asked, 1);
  EXPECT_EQ(controls(), 0) << "the type dialog cancelled";

  prompts.type = 110;  // Resource
  click_page(1);
  ASSERT_EQ(controls(), 12) << "six paged properties, a label and an editor each";
  struct Case {
    std::int32_t at;
    const char* name;
    std::int32_t kind;
    const char* source;
    std::int32_t read_only;
  } const cases[] = {
      {1, "Name", 1, "self.Name", 0},          {3, "Kind", 1, "self.Kind", 0},
      {5, "Unit", 1, "self.Unit", 0},          {7, "Rate", 1, "self.Rate", 0},
      {9, "Availability", 1, "self.Availability", 0},
      {11, "Calendar", 1, "self.Calendar.Name", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(element(c.at - 1, "ControlName"), c.name);
    EXPECT_EQ(number(c.at - 1, "Kind"), 0);
    EXPECT_EQ(element(c.at, "ControlName"), c.name);
    EXPECT_EQ(number(c.at, "Kind"), c.kind);
    EXPECT_EQ(element(c.at, "SourceData"), c.source);
    EXPECT_EQ(number(c.at, "ReadOnly"), c.read_only);
    EXPECT_EQ(number(c.at, "PId"), 7001);
    EXPECT_EQ(number(c.at, "x"), 114);
    EXPECT_EQ(number(c.at, "TabOrder"), c.at + 1);
  }
  EXPECT_EQ(number(10, "y"), 107);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1) << "the whole page is one undo step";

  // the window draws the page white with the elements' frames on it
  settle(200);
  HDC dc = ::GetDC(designer->window());
  EXPECT_EQ(::GetPixel(dc, 8 + 300, 8 + 180), RGB(255, 255, 255)) << "the page";
  EXPECT_NE(::GetPixel(dc, 8 + 114, 8 + 7), RGB(255, 255, 255)) << "the first editor's frame";
  ::ReleaseDC(designer->window(), dc);
}

TEST_F(Page_designer, ElementsDraggedWithTheMouseMoveAndSizeAndThePageFollows) {
  designer = CPageDesignerWnd::Open(document, *page, [this]() -> iStore_document* { return &document; });
  ASSERT_TRUE(designer);
  settle(100);
  prompts.type = 110;  // Resource
  click_page(0);
  ASSERT_EQ(controls(), 12);
  settle(300);
  const kernel::CDialogDef* built = store->ui_storage().GetDialogDef(7001);
  ASSERT_NE(built, nullptr) << designer->build_problem();
  EXPECT_EQ(built->controls.size(), 12u);
  const kernel::qType* resource = store->resources().find_type(110);
  ASSERT_TRUE(resource && resource->GetPageInfo(7001)) << "the resource shows the page";
  ::SetForegroundWindow(designer->window());
  settle(100);

  // the first editor (Name, 114,7 100x20) moved by its middle: 8 is the page's offset
  const std::size_t undo_before = thread->store_state->undo_count();
  drag({8 + 164, 8 + 17}, {8 + 194, 8 + 57});
  EXPECT_EQ(rect_of(1), (Vu_rect{144, 47, 244, 67}));
  EXPECT_EQ(designer->selected(), page->get_collection("Controls")->GetItemAtPos(1));
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1) << "a drag is one undo step";

  // sized by its bottom right corner
  drag({8 + 244, 8 + 67}, {8 + 264, 8 + 77});
  EXPECT_EQ(rect_of(1), (Vu_rect{144, 47, 264, 77}));
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 2);
  settle(300);
  built = store->ui_storage().GetDialogDef(7001);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->controls[1].x, 144);
  EXPECT_EQ(built->controls[1].width, 120) << "the page follows the sized element";
  EXPECT_EQ(built->controls[1].target_expression, "self.Name");

  // drawn where it now is, with the selection's handles
  HDC dc = ::GetDC(designer->window());
  EXPECT_NE(::GetPixel(dc, 8 + 200, 8 + 47), RGB(255, 255, 255)) << "the moved editor's frame";
  EXPECT_EQ(::GetPixel(dc, 8 + 114 + 50, 8 + 7 + 2), RGB(255, 255, 255)) << "its old place is empty";
  ::ReleaseDC(designer->window(), dc);

  // Escape before the release puts it back; nothing is written
  drag({8 + 200, 8 + 60}, {8 + 300, 8 + 150}, true);
  EXPECT_EQ(rect_of(1), (Vu_rect{144, 47, 264, 77}));
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 2);

  // an undo takes the size back; the designer and the page follow
  ASSERT_TRUE(thread->undo());
  EXPECT_EQ(rect_of(1), (Vu_rect{144, 47, 244, 67}));
  settle(300);
  EXPECT_EQ(store->ui_storage().GetDialogDef(7001)->controls[1].width, 100);
  dc = ::GetDC(designer->window());
  EXPECT_EQ(::GetPixel(dc, 8 + 264, 8 + 60), RGB(255, 255, 255)) << "the larger selection frame is gone";
  EXPECT_EQ(::GetPixel(dc, 8 + 244, 8 + 60), RGB(0, 0, 0)) << "the selection frame at the right edge";
  ::ReleaseDC(designer->window(), dc);

  // a press beside every element selects none and runs the wizard again
  prompts.type = -1;
  click_page(1);
  EXPECT_EQ(prompts.asked, 2);
  EXPECT_EQ(designer->selected(), nullptr);
}

TEST_F(Page_designer, APageDeletedTakesNoClicks) {
  designer = CPageDesignerWnd::Open(document, *page, [this]() -> iStore_document* { return &document; });
  ASSERT_TRUE(designer);
  ASSERT_TRUE(store->delete_item(*page));
  prompts.type = 110;
  click_page(0);
  EXPECT_EQ(prompts.asked, 0);
  EXPECT_EQ(designer->page(), nullptr);
}

}  // namespace

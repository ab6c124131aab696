// An entity grid on a page built from its stored definition under Wine: the
// grid follows the page's item, "GetGrid" finds it by its name, and the
// sample's resource grid as it shows is kept as a picture.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION

#include "dialogs/win/dyn_property_page.h"
#include "dialogs/win/page_basic_commands.h"
#include "grids/entity/win/fit_entity_grid.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/basic_value.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "support/message_pump.h"
#include "support/served_services.h"
#include "support/window_pixels.h"
#include "support/window_png.h"

namespace {

using win_test::pump;

class Test_document : public iStore_document {
public:
  Viz_interpreter* basic = nullptr;
  kernel::qStore* store = nullptr;
  Viz_interpreter* basic_interpreter() override { return basic; }
  kernel::qStore* document_store() override { return store; }
};

class Entity_grid_page : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 720,
                               420, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
    ::SetForegroundWindow(h);
  }
  void TearDown() override {
    page.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
  }
  kernel::qItem* item(const char* name) { return store->GetQItem(name); }

  Test_document document;
  CWnd host;
  std::unique_ptr<CDynPropertyPage> page;
};

TEST_F(Entity_grid_page, APagesGridIsFoundByGetGridAndTheResourceGridIsKeptAsAPicture) {
  const kernel::qItem* definition = item("ResourceGrid");
  ASSERT_NE(definition, nullptr);
  kernel::CDialogDef d;
  d.id = 5951;
  d.name = "GridPage";
  d.width = 600;
  d.height = 300;
  kernel::CControlDef g;
  g.kind = 2;
  g.id = 5952;
  g.x = 4;
  g.y = 4;
  g.width = 590;
  g.height = 290;
  g.name = "Resources";
  g.value_expression = "self.Resources";
  g.grid_type_item = static_cast<std::int32_t>(definition->GetId().number);
  d.controls.push_back(g);
  std::string why;
  ASSERT_TRUE(store->ui_storage().put(std::move(d), &why)) << why;
  page = std::make_unique<CDynPropertyPage>("Grid page", "Target");
  page->SetDocument(&document);
  page->SetDefinitionId(5951);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 640, 360);
  page->ShowWindow(SW_SHOW);
  page->ShowItem(item("Road"));
  settle();
  auto* shown = dynamic_cast<CFitEntityGrid*>(page->GetControlsBuilder().FindControlByName("Resources"));
  ASSERT_NE(shown, nullptr) << page->last_error();
  EXPECT_EQ(shown->factory().GetRowNumber(), 5);

  std::shared_ptr<Basic_object> object = make_page_basic_object(*page, "Grid page");
  std::vector<basic_value> args{basic_value::from_string("resources")};
  basic_value result;
  ASSERT_TRUE(object->call_method("GetGrid", args, result));
  ASSERT_TRUE(result.is_object());
  basic_value count;
  ASSERT_TRUE(result.object()->get_property("Count", count));
  EXPECT_EQ(count.to_int(), 5);
  std::vector<basic_value> none{basic_value::from_string("NoSuchGrid")};
  EXPECT_FALSE(object->call_method("GetGrid", none, result));

  ::RedrawWindow(shown->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  std::unique_ptr<Memory_dc> pixels = pixel_test::screen_pixels(shown->m_hWnd);
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  const std::string file = std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/resource-grid.png";
  EXPECT_TRUE(png_test::save_png(pixels->dc(), pixels->width(), pixels->height(), file));
  // the header row is grey, the first cell of a row holds ink
  const Vu_rect title = shown->grid().header_rect(0);
  EXPECT_EQ(pixels->pixel(title.left + 2, title.top + 3), RGB(0xE0, 0xE0, 0xE0));
  const Vu_rect name = shown->grid().cell_rect(0, 0);
  EXPECT_GT(pixel_test::count_where(*pixels, name, [](COLORREF c) { return pixel_test::dark(c); }), 0);
}

}  // namespace

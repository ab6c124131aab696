// Timing of the entity grid window under Wine over 100,000 resources of the
// sample's road: opening to the first paint, a one-row scroll with its paint,
// and a cell edit committed through the editor and repainted. Run by hand.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "grids/entity/win/fit_entity_grid.h"
#include "support/frame_timing.h"
#include "support/message_pump.h"
#include "support/served_services.h"

namespace {

using win_test::pump;

// Fixture whose SetUp fills the store and makes a host window but no grid. The test's first timed
// step calls open(), and the scroll and edit steps then work on the grid the last open() left.
class Entity_grid_timing : public dialog_test::Served_services {
protected:
  static constexpr int items = 100000;
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    kernel::qItem* road = store->GetQItem("Road");
    {
      kernel::Store_write_scope scope(*thread);
      kernel::qCollection* resources = road->get_collection("Resources");
      // Starts at the count already there, so the total comes to exactly items: with 5 present, i
      // runs from 5 to 99,999 and the first new one is "Crew 5" at rate 45.
      for (int i = resources->GetItemsNo(); i < items; ++i) {
        kernel::qItem* r = resources->CreateNewElement();
        store->set_property(*r, "Name", kernel::Property_value("Crew " + std::to_string(i)));
        store->set_property(*r, "Rate", kernel::Property_value(40.0 + i % 50));
      }
    }
    thread->commit_transaction(true, false);
    HWND h = ::CreateWindowExA(0, "STATIC", "timing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 760, 600, nullptr,
                               nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
  }
  void TearDown() override {
    // The grid goes before its parent window. Detach hands the handle back, null if SetUp stopped
    // before Attach, so it is destroyed once here.
    grid.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  void open() {
    // A repeated run therefore also times the teardown of the grid before it.
    grid.reset();
    auto factory = std::make_unique<CEntityItemFactory>(nullptr);
    factory->SetGridTypeItem(store->GetQItem("ResourceGrid"));
    factory->SetDataSourceText("self.Resources");
    factory->SetRootItem(store->GetQItem("Road"));
    grid = std::make_unique<CFitEntityGrid>(std::move(factory));
    ASSERT_TRUE(grid->Create(WS_VISIBLE, RECT{0, 0, 740, 560}, &host, 100));
    // UpdateWindow paints synchronously, which keeps the first paint inside the measured time.
    grid->Open();
    ::UpdateWindow(grid->m_hWnd);
  }

  CWnd host;
  std::unique_ptr<CFitEntityGrid> grid;
};

TEST_F(Entity_grid_timing, OpenScrollAndEdit) {
  const frame_timing::Result opened = frame_timing::run("open to first paint (100,000 items)", [&] { open(); });
  ASSERT_EQ(grid->factory().GetRowNumber(), items);
  EXPECT_LT(opened.mean_ms, 500.0);
  // Handles messages left over from opening, so the scroll timing does not pay for them.
  pump();
  const frame_timing::Result scrolled = frame_timing::run("one-row scroll and its paint", [&] {
    ::SendMessageA(grid->m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    ::UpdateWindow(grid->m_hWnd);
  });
  EXPECT_LT(scrolled.mean_ms, 16.7);
  std::printf("cells alive after the scrolls: %zu\n", grid->grid().live_item_count());
  int n = 0;
  const frame_timing::Result edited = frame_timing::run("cell edit committed and repainted", [&] {
    grid->grid().SetFocusCell(3, grid->grid().top_row());
    // Cycles through 41 to 47, so successive edits never write the same number twice running.
    grid->BeginEdit(std::to_string(41 + (n++ % 7)), true);
    grid->EndEdit(true);
    // Runs before UpdateWindow, which paints only what is already invalid.
    viz_sensor_controller.on_idle();
    ::UpdateWindow(grid->m_hWnd);
  });
  EXPECT_LT(edited.mean_ms, 30.0);
}

}  // namespace

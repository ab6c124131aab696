// Times the context toolbar of a page under Wine: a rebuild for an activity
// whose type offers 200 operations with icons (gathering, the group fill,
// making the buttons and placing them in rows), and its paint. Run by hand;
// prints its figures.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/controls/win/fit_dlg_control_win.h"
#include "controls/views/win/context_toolbar.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "platform/kernel/binding/user_operations.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "support/message_pump.h"
#include "support/served_services.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

// Borrowed pointer to the test's own UOKernel, not owned. The finder registered with the kernel is
// a plain function without captures, so it reaches the object through this global, which must be
// null again before the object goes out of scope.
kernel::UOKernel* g_operations = nullptr;
// Answers only for the store the current UOKernel was built on; another store, or no UOKernel set,
// gives null.
kernel::UOKernel* operations_of(kernel::qStore& store) {
  return g_operations && &g_operations->store() == &store ? g_operations : nullptr;
}

class Toolbar_timing : public dialog_test::Served_services {
protected:
  void before_services() override { install_control_window_ops(); }
};

TEST_F(Toolbar_timing, RebuildAndPaintOf200Operations) {
  constexpr int operations = 200;
  edit([&] {
    const kernel::qType* type = store->GetEntityType("UserOperation");
    kernel::qItem* ref = store->GetQItem("UOT_Activity");
    const auto place = static_cast<std::size_t>(ref->GetType().get_property_index("ContextOperations"));
    for (int i = 0; i < operations; ++i) {
      kernel::qItem* op = store->create_item(*type);
      store->set_property(*op, "Id", kernel::Property_value(std::int32_t{5000 + i}));
      store->set_property(*op, "Caption", kernel::Property_value("Operation " + std::to_string(i)));
      // Every twentieth operation (i = 19, 39, ... 199) gets kind 0, ten in all; the other 190 get
      // kind 1, the number the button check below uses as its lower bound.
      store->set_property(*op, "KindKey", kernel::Property_value(std::int32_t{i % 20 == 19 ? 0 : 1}));
      store->set_property(*op, "OrderNo", kernel::Property_value(std::int32_t{100 + i}));
      store->set_property(*op, "IconKey", kernel::Property_value(std::int32_t{1 + i % 4}));
      store->set_property(*op, "Expression", kernel::Property_value(std::string("self.PercentComplete = 1")));
      // The insert position is the collection's current size, so each operation is appended and
      // the collection keeps the order of i.
      store->collection_insert(*ref, place, ref->get_collection(place)->GetItemsNo(), {op->GetId()});
    }
  });
  // Declared outside the toolbar's block, so it outlives the toolbar that looks operations up
  // through the finder.
  kernel::UOKernel kernel_operations(*store, basic->interpreter());
  g_operations = &kernel_operations;
  kernel::set_user_operations_finder(&operations_of);
  dialog_test::Test_document document;
  document.basic = &basic->interpreter();
  document.store = store.get();
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "page",
                            WS_POPUP | WS_VISIBLE, RECT{0, 0, 1200, 400}, nullptr, 0));
  kernel::focus_activator.activated_item = store->GetQItem("A11")->GetId();
  {
    // The inner block destroys the toolbar while its host window, the document and the operations
    // still exist.
    CContextToolbarWnd toolbar;
    toolbar.m_nStyleFlags = CContextToolbarWnd::etched_frame;
    toolbar.SetDocument(&document);
    ASSERT_TRUE(toolbar.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 1200, 300}, &host, 1));
    std::vector<double> rebuilds, paints;
    for (int run = 0; run < 6; ++run) {
      auto t = clock_type::now();
      toolbar.RebuildGroups(true, false);
      rebuilds.push_back(ms_since(t));
      // The clock restarts so the paint excludes the rebuild. RDW_UPDATENOW has the window painted
      // before RedrawWindow returns, so the next reading covers the painting itself and not just
      // the invalidation.
      t = clock_type::now();
      ::RedrawWindow(toolbar.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      paints.push_back(ms_since(t));
    }
    int buttons = 0;
    // Slots may be null, and hidden buttons are not counted.
    for (CToolbarButton* b : toolbar.GetSlots()) buttons += b && b->IsWindowVisible() ? 1 : 0;
    EXPECT_GE(buttons, 190);
    std::sort(rebuilds.begin(), rebuilds.end());
    std::sort(paints.begin(), paints.end());
    // With six sorted runs, index 3 is the upper of the two middle values and index 0 the fastest.
    std::printf("context toolbar, %d operations (%d buttons, %zu separators): rebuild median %.2f ms (best %.2f), "
                "paint median %.2f ms\n",
                operations, buttons, toolbar.GetSeparators().size(), rebuilds[3], rebuilds[0], paints[3]);
  }
  host.DestroyWindow();
  // These settings are global and outlast the test, while the item's store and the local UOKernel
  // do not, so they are cleared here.
  kernel::focus_activator.activated_item = {};
  kernel::set_user_operations_finder(nullptr);
  g_operations = nullptr;
}

}  // namespace

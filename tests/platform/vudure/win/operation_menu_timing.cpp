// Timing of a context menu of 200 user operations under Wine, over the
// sample's first activity: the operations gathered with their state texts,
// the pop-up menu made and opened until its loop waits for the user. Run by
// hand.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/user_operations.h"
#include "platform/vudure/win/operation_menu.h"
#include "support/frame_timing.h"
#include "support/main_store_thread.h"
#include "../../kernel/tree_data/sample_project.h"

namespace {

// The menu's loop waits for the user: it ends at once (counted, so that a
// menu that did not open is no figure).
int menus_opened = 0;
// Windows sends WM_ENTERIDLE to the menu's owner once the menu loop has no more messages to
// handle. Ending the menu there lets TrackPopupMenu return without any input, so the time measured
// runs up to the point where a user could act.
LRESULT CALLBACK end_menu_on_idle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
    ++menus_opened;
    ::EndMenu();
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

// Holds the sample store, served on the test's own thread, with the evaluator, the operation
// kernel and a visible window to own the menus. What open builds, close takes down in reverse,
// which lets a test start again with another number of operations.
class Operation_menu_timing : public ::testing::Test {
protected:
  static constexpr int operations = 200;
  void SetUp() override { open(operations); }
  void open(int count) {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    thread = kernel_test::serve_on_this_thread(server, *store);
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    kernel::qItem* ref = store->GetQItem("UOT_Activity");
    ASSERT_NE(ref, nullptr);
    kernel_test::commit_edit(*thread, [&] {
      kernel::qCollection* ops = ref->get_collection("ContextOperations");
      // Counting starts from the operations that the sample already has, so the collection is
      // filled up to count, not enlarged by it. With 3 present and a count of 200, i runs from 3
      // to 199 and the ids from 5003 to 5199.
      for (int i = ops->GetItemsNo(); i < count; ++i) {
        kernel::qItem* op = ops->CreateNewElement();
        store->set_property(*op, "Id", kernel::Property_value(std::int32_t{5000 + i}));
        store->set_property(*op, "Caption", kernel::Property_value("Operation " + std::to_string(i)));
        store->set_property(*op, "KindKey", kernel::Property_value(std::int32_t{1}));
        store->set_property(*op, "OrderNo", kernel::Property_value(std::int32_t{100 + i}));
        store->set_property(*op, "Expression", kernel::Property_value(std::string("self.Color = 1")));
        // Each added operation carries a state expression that depends on the item, so the menu is
        // not measured with constant states alone.
        store->set_property(*op, "StateExpression",
                            kernel::Property_value(std::string("IIf(self.PercentComplete >= 100, 2, 0)")));
      }
    });
    // The operation kernel is built on the evaluator's interpreter, which is why close resets uo
    // before basic.
    uo = std::make_unique<kernel::UOKernel>(*store, basic->interpreter());
    WNDCLASSA wc{};
    wc.lpfnWndProc = end_menu_on_idle;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    // The class stays registered after the window is destroyed. When open runs again in the same
    // process, the repeated registration has no effect and the new window uses the class from the
    // first.
    wc.lpszClassName = "OperationMenuTiming";
    ::RegisterClassA(&wc);
    owner = ::CreateWindowExA(0, wc.lpszClassName, "timing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                              nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(owner);
  }
  void TearDown() override { close(); }
  void close() {
    if (owner) ::DestroyWindow(owner);
    // TearDown calls close again after a test has called it; the null keeps a window from being
    // destroyed twice.
    owner = nullptr;
    uo.reset();
    basic.reset();
    kernel_test::stop_serving(server);
  }

  // Declared first and so destroyed last, after the server, evaluator and kernel that were set up
  // on it.
  std::unique_ptr<kernel::qStore> store;
  kernel::Store_server server;
  qThread* thread = nullptr;

  std::unique_ptr<Basic_sensor_evaluator> basic;
  std::unique_ptr<kernel::UOKernel> uo;
  HWND owner = nullptr;
};

TEST_F(Operation_menu_timing, TwoHundredOperationsOpen) {
  kernel::qItem* activity = store->GetQItem("A11");
  ASSERT_NE(activity, nullptr);
  kernel::Operation_menu_session session;
  std::size_t shown = 0;
  const frame_timing::Result opened = frame_timing::run("a menu of 200 operations gathered, made and opened", [&] {
    // Gathering, building and opening are all inside the timed body, so each iteration starts from
    // the activity and not from a ready menu.
    const std::vector<kernel::Operation_menu_entry> entries = session.make(*uo, {activity, nullptr, {}, false});
    shown = entries.size();
    HMENU menu = make_operation_popup(entries);
    ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, 0, owner, nullptr);
    ::DestroyMenu(menu);
  });
  // A lower bound, because the menu may hold entries besides the user operations.
  EXPECT_GE(shown, static_cast<std::size_t>(operations));
  // Each iteration must have reached the idle message at least once; a menu that failed to open
  // would otherwise pass as a very fast one.
  EXPECT_GE(menus_opened, opened.iterations);
  EXPECT_LT(opened.mean_ms, 50.0);
}

// A table of 10,000 operations: the menu opens all the same.
TEST_F(Operation_menu_timing, TenThousandOperationsOpen) {
  // SetUp has already opened the fixture with 200 operations, so that state is taken down before
  // the larger one is built.
  close();
  // A failed ASSERT inside open leaves only open itself; this wrapper makes the test stop as well.
  ASSERT_NO_FATAL_FAILURE(open(10000));
  kernel::qItem* activity = store->GetQItem("A11");
  kernel::Operation_menu_session session;
  std::size_t shown = 0;
  // The counter is global and keeps what earlier tests added, so only the difference counts here.
  const int before = menus_opened;
  const frame_timing::Result opened = frame_timing::run("a menu of 10,000 operations gathered, made and opened", [&] {
    const std::vector<kernel::Operation_menu_entry> entries = session.make(*uo, {activity, nullptr, {}, false});
    shown = entries.size();
    HMENU menu = make_operation_popup(entries);
    ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, 0, owner, nullptr);
    ::DestroyMenu(menu);
  });
  EXPECT_GE(shown, 10000u);
  EXPECT_GE(menus_opened - before, opened.iterations);
}

}  // namespace

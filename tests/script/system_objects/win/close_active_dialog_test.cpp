// Basic's CloseActiveDialog over button drop-downs built from stored dialogs,
// under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "dialogs/win/built_kinds_fixture.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/binding/store_document.h"
#include "script/system_objects/win/dialog_slots.h"

namespace {

using built_kinds_test::Built_drop_down;

// Basic's CloseActiveDialog ends the topmost drop-down of a button, as
// confirmed once Basic is idle, and the one beneath it at the next call.
TEST_F(Built_drop_down, CloseActiveDialogFromBasicClosesTheTopmostDropDown) {
  std::shared_ptr<kernel::iSystem_ext> system = kernel::create_system_object();
  ASSERT_TRUE(system);
  Dialog_slot_host slots;
  slots.current_document = [this]() -> iStore_document* { return &document; };
  add_dialog_system_slots(*system, std::move(slots));
  CBasicButton& b = owner();
  click_strip(b);
  CButtonCmbDlg* first = CButtonCmbDlg::Top();
  ASSERT_NE(first, nullptr);
  click_strip(inner_button(*first, 2));
  CButtonCmbDlg* second = CButtonCmbDlg::Top();
  ASSERT_EQ(CButtonCmbDlg::OpenCount(), 2u);
  Viz_interpreter& vm = basic->interpreter();
  EXPECT_EQ(vm.Evaluate("system.CloseActiveDialog()").to_int(), 0);
  EXPECT_TRUE(second->IsQueued());
  EXPECT_FALSE(::IsWindowVisible(second->m_hWnd));
  EXPECT_FALSE(first->IsQueued());
  EXPECT_EQ(CButtonCmbDlg::Top(), first);
  vm.Evaluate("system.CloseActiveDialog()");
  EXPECT_TRUE(first->IsQueued());
  EXPECT_EQ(CButtonCmbDlg::OpenCount(), 0u);
  EXPECT_EQ(b.GetLatchedParts(), 0);
  EXPECT_EQ(queue.GetCount(), 2u);
  queue.Flush();
  EXPECT_EQ(queue.GetCount(), 0u);
  EXPECT_EQ(::FindWindowA(CButtonCmbDlg::window_class, nullptr), nullptr);
  // none open: the call is harmless
  EXPECT_EQ(vm.Evaluate("system.CloseActiveDialog()").to_int(), 0);
}

}  // namespace

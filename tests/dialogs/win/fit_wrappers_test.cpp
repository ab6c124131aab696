// Standard edit, combo and button windows bound to a page's entries, and the
// Basic-bound edit, under Wine with real messages: a page-bound edit shows
// its entry, commits typed text when the focus leaves (or at every change),
// and an entry the page does not have leaves it disabled; a combo writes and
// shows by entry index or item data; a check box in bit-mask mode toggles
// only its bits; the Basic-bound edit writes what was typed as a string
// literal, whatever characters it holds.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "common/controls/win/fit_wrappers.h"
#include "dialogs/win/dyn_property_page.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/vudure/entity_doc_item.h"
#include "support/message_pump.h"
#include "support/served_services.h"

namespace {

using win_test::pump;

class Wrapper_document : public iStore_document {
public:
  Viz_interpreter* basic = nullptr;
  kernel::qStore* store = nullptr;
  Viz_interpreter* basic_interpreter() override { return basic; }
  kernel::qStore* document_store() override { return store; }
};

class Fit_wrappers : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "wrappers", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               500, 300, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
    ::SetForegroundWindow(h);
    page = std::make_unique<CDynPropertyPage>("Wrapped", "Target");
    page->SetDocument(&document);
    page->SetDefinitionId(0);  // no definition: only the controls the test makes
    ASSERT_TRUE(page->CreatePage(&host));
    page->MoveWindow(0, 0, 480, 260);
    page->ShowWindow(SW_SHOW);
    ASSERT_TRUE(other.Create(WS_VISIBLE | WS_TABSTOP, RECT{10, 220, 200, 240}, page.get(), 99));
    pump();
  }
  void TearDown() override {
    page.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  kernel::qItem* a11() { return store->GetQItem("A11"); }
  std::int32_t entry(const char* property) { return a11()->GetType().get_property_index(property) + 1; }
  // Shows A11 on the page: its entries reach the bound controls.
  void show() {
    page->GetPageServer().link(activity().get(), 0, 0);
    page->RefreshBoundControls();
    pump();
  }
  counted_ptr<CEntityDocItem>& activity() {
    if (!m_activity) m_activity = CEntityDocItem::CreateItemCommunicator(*store, *a11());
    return m_activity;
  }
  static std::string text_of(HWND w) {
    char buffer[256] = {};
    ::GetWindowTextA(w, buffer, sizeof buffer);
    return buffer;
  }
  static void type_into(HWND w, const std::string& text) {
    ::SetFocus(w);
    ::SendMessageA(w, EM_SETSEL, 0, -1);
    for (char c : text) ::SendMessageA(w, WM_CHAR, static_cast<unsigned char>(c), 1);
  }

  Wrapper_document document;
  CWnd host;
  std::unique_ptr<CDynPropertyPage> page;
  CFitTextEdit other;  // unbound: where the focus goes
  counted_ptr<CEntityDocItem> m_activity;
};

TEST_F(Fit_wrappers, APageBoundEditShowsItsEntryAndCommitsWhenTheFocusLeaves) {
  page->SetControlInfo(10, entry("Code"), fit_option::commit_on_leave, 12);
  CFitTextEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 200, 30}, page.get(), 10));
  ASSERT_TRUE(edit.IsBound());
  show();
  EXPECT_EQ(text_of(edit.m_hWnd), "Clear-1");
  EXPECT_EQ(::SendMessageA(edit.m_hWnd, EM_GETLIMITTEXT, 0, 0), 12);
  EXPECT_TRUE(::IsWindowEnabled(edit.m_hWnd));
  type_into(edit.m_hWnd, "Clear-9");
  EXPECT_EQ(a11()->get_property_str("Code"), "Clear-1");  // not before the focus leaves
  ::SetFocus(other.m_hWnd);
  EXPECT_EQ(a11()->get_property_str("Code"), "Clear-9") << edit.last_error();
  // a change made elsewhere shows at the page's next refresh, and is not written back
  ASSERT_TRUE(page->GetPageServer().RunStatement("self.Code = \"Elsewhere\""));
  page->RefreshBoundControls();
  EXPECT_EQ(text_of(edit.m_hWnd), "Elsewhere");
  EXPECT_EQ(edit.LastText(), "Elsewhere");
}

TEST_F(Fit_wrappers, AnEditCommittingAtEveryChangeAndOneWithoutAnEntry) {
  page->SetControlInfo(11, entry("Name"), fit_option::commit_on_change, 0);
  page->SetControlInfo(12, 9999, fit_option::commit_on_leave, 0);  // no such entry
  CFitTextEdit every, none;
  ASSERT_TRUE(every.Create(WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 200, 30}, page.get(), 11));
  ASSERT_TRUE(none.Create(WS_VISIBLE | WS_TABSTOP, RECT{10, 40, 200, 60}, page.get(), 12));
  show();
  EXPECT_EQ(text_of(every.m_hWnd), "Site clearing, section 1");
  type_into(every.m_hWnd, "Ab");
  EXPECT_EQ(a11()->get_property_str("Name"), "Ab");  // each character went at once
  // the server's refresh sets the text without writing it
  ASSERT_TRUE(page->GetPageServer().RunStatement("self.Name = \"From the store\""));
  page->RefreshBoundControls();
  EXPECT_EQ(text_of(every.m_hWnd), "From the store");
  EXPECT_EQ(a11()->get_property_str("Name"), "From the store");
  // an entry the page does not have: disabled and read-only, and nothing is written
  EXPECT_FALSE(::IsWindowEnabled(none.m_hWnd));
  EXPECT_NE(::GetWindowLongA(none.m_hWnd, GWL_STYLE) & ES_READONLY, 0);
  EXPECT_FALSE(none.SetData(variant("x"), -1));
}

TEST_F(Fit_wrappers, ACombosValueByIndexOrByItemDataAndAsText) {
  const struct {
    const char* name;
    std::uint32_t options;
    int data[3];
    int shown_for_kind_1;  // the entry shown while Kind is 1
    int written_after_down;  // Kind after Down from there
  } cases[] = {
      {"entry index", fit_option::numeric | fit_option::numeric_index | fit_option::commit_on_change, {7, 8, 9}, 1, 2},
      {"item data, the last entry: Down changes nothing", fit_option::numeric | fit_option::commit_on_change,
       {2, 0, 1}, 2, 1},
      {"item data, down from the first", fit_option::numeric | fit_option::commit_on_change, {1, 2, 0}, 0, 2},
  };
  UINT id = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show();
    ASSERT_TRUE(page->GetPageServer().RunStatement("self.Kind = 1"));
    page->SetControlInfo(id, entry("Kind"), c.options, 0);
    CFitComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, RECT{10, 10, 200, 120},
                             page.get(), id++));
    for (int k = 0; k < 3; ++k) {
      const char* texts[] = {"task", "milestone", "summary"};
      const auto at = ::SendMessageA(combo.m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[k]));
      ::SendMessageA(combo.m_hWnd, CB_SETITEMDATA, at, c.data[k]);
    }
    show();
    EXPECT_EQ(::SendMessageA(combo.m_hWnd, CB_GETCURSEL, 0, 0), c.shown_for_kind_1);
    ::SetFocus(combo.m_hWnd);
    ::SendMessageA(combo.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    pump();
    EXPECT_EQ(a11()->get_property_i32("Kind"), c.written_after_down) << combo.last_error();
  }
}

TEST_F(Fit_wrappers, ATextComboShowsAValueNotAmongItsEntriesWithNoEntrySelected) {
  page->SetControlInfo(30, entry("Code"), fit_option::commit_on_leave, 0);
  CFitComboBox combo;
  ASSERT_TRUE(combo.Create(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, RECT{10, 10, 200, 120}, page.get(), 30));
  for (const char* t : {"Clear-1", "Clear-2"}) ::SendMessageA(combo.m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  show();
  EXPECT_EQ(::SendMessageA(combo.m_hWnd, CB_GETCURSEL, 0, 0), 0);
  ASSERT_TRUE(page->GetPageServer().RunStatement("self.Code = \"Other\""));
  page->RefreshBoundControls();
  EXPECT_EQ(::SendMessageA(combo.m_hWnd, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(text_of(combo.m_hWnd), "Other");
  // picking an entry and leaving writes its text
  ::SetFocus(combo.m_hWnd);
  ::SendMessageA(combo.m_hWnd, CB_SETCURSEL, 1, 0);
  ::SetFocus(other.m_hWnd);
  pump();
  EXPECT_EQ(a11()->get_property_str("Code"), "Clear-2") << combo.last_error();
}

TEST_F(Fit_wrappers, ACheckBoxInBitMaskModeTogglesOnlyItsBits) {
  show();
  ASSERT_TRUE(page->GetPageServer().RunStatement("self.Color = 19"));  // 0x13
  page->SetControlInfo(40, entry("Color"), 0, 0);
  CFitButton box;
  box.SetStyleFlags(CFitButton::style_bit_mask);
  box.SetBitMask(0x4);
  ASSERT_TRUE(box.Create("bit 4", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, RECT{10, 10, 200, 30}, page.get(), 40));
  show();
  EXPECT_EQ(::SendMessageA(box.m_hWnd, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  ::SendMessageA(box.m_hWnd, BM_CLICK, 0, 0);
  pump();
  EXPECT_EQ(a11()->get_property_i32("Color"), 0x17) << box.last_error();
  EXPECT_EQ(::SendMessageA(box.m_hWnd, BM_GETCHECK, 0, 0), BST_CHECKED);
  ::SendMessageA(box.m_hWnd, BM_CLICK, 0, 0);
  pump();
  EXPECT_EQ(a11()->get_property_i32("Color"), 0x13);
  // the value from the store sets the mark: all the mask's bits set
  ASSERT_TRUE(page->GetPageServer().RunStatement("self.Color = 4"));
  page->RefreshBoundControls();
  EXPECT_EQ(::SendMessageA(box.m_hWnd, BM_GETCHECK, 0, 0), BST_CHECKED);
}

// The typed text reaches the statement as a string literal: a byte 255, a
// quote or a statement separator in it stays text and runs nothing else.
TEST_F(Fit_wrappers, TheBasicBoundEditWritesTheTypedTextAsAStringLiteral) {
  CBasicFitTextEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 300, 30}, page.get(), 50));
  edit.SetSensorController(&viz_sensor_controller);
  edit.SetDataServer(activity().get());
  edit.SetTargetText("self.Name");
  edit.SetValueText("self.Name");
  viz_sensor_controller.on_idle();
  pump();
  EXPECT_EQ(text_of(edit.m_hWnd), "Site clearing, section 1");
  const std::wstring texts[] = {
      L"plain",
      L"say \"hi\" : self.Code = 1",
      L"trailing ' comment",
  };
  for (const std::wstring& t : texts) {
    ::SetFocus(edit.m_hWnd);
    ::SendMessageA(edit.m_hWnd, EM_SETSEL, 0, -1);
    for (wchar_t c : t) ::SendMessageW(edit.m_hWnd, WM_CHAR, c, 1);
    const std::string shown = text_of(edit.m_hWnd);
    SCOPED_TRACE(shown);
    EXPECT_GE(shown.size(), t.size());
    ::SetFocus(other.m_hWnd);
    EXPECT_EQ(a11()->get_property_str("Name"), shown) << edit.last_error();
    EXPECT_EQ(a11()->get_property_str("Code"), "Clear-1");
  }
  // the byte 255 (the old form's delimiter) stays inside the literal: the
  // typed text (the code page's y with diaeresis) is stored as it stands, in UTF-8,
  // and nothing else runs
  const std::string injected = "\xFF : self.Code = \"hacked\" : \xFF";
  EXPECT_EQ(edit.CommitStatement(injected), "self.Name = \"\xFF : self.Code = \"\"hacked\"\" : \xFF\"");
  type_into(edit.m_hWnd, injected);
  ::SetFocus(other.m_hWnd);
  EXPECT_EQ(a11()->get_property_str("Name"), "\xC3\xBF : self.Code = \"hacked\" : \xC3\xBF");
  EXPECT_EQ(a11()->get_property_str("Code"), "Clear-1");
  EXPECT_TRUE(edit.last_error().empty()) << edit.last_error();
  EXPECT_EQ(text_of(edit.m_hWnd), injected);
  EXPECT_EQ(edit.CommitStatement("a\"b"), "self.Name = \"a\"\"b\"");
  // focus in and out without a change runs nothing
  show();
  ASSERT_TRUE(page->GetPageServer().RunStatement("self.Name = \"kept\""));
  ::SetFocus(edit.m_hWnd);  // the value from the store arrives first
  viz_sensor_controller.on_idle();
  pump();
  ::SetFocus(other.m_hWnd);
  EXPECT_EQ(a11()->get_property_str("Name"), "kept");
}

}  // namespace

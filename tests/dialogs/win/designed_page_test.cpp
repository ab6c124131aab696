// A page the wizard filled for the sample's resources and the designer built,
// shown under Wine as a resource's page: its labels and editors are made from
// the elements where the designer placed them, an editor shows the resource's
// value, typed text goes to the store, and the calendar's name is read only.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "controls/edit/win/edit_box.h"
#include "dialogs/page_design.h"
#include "dialogs/page_wizard.h"
#include "dialogs/win/dyn_property_page.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "support/message_pump.h"
#include "support/served_services.h"

namespace {

using win_test::pump;

// The designer's answers over the sample's resource page design.
struct Design_host : Page_wizard_host {
  iStore_document* document = nullptr;
  kernel::qItem* design = nullptr;
  // Each known key fills just its own field of the cell and returns true; another key leaves the
  // cell as it was and returns false. Both pointers are borrowed and must be set before the wizard
  // runs.
  bool GetLongData(std::int32_t key, Page_wizard_cell& cell) override {
    if (key == page_wizard_data::document) cell.document = document;
    if (key == page_wizard_data::page_item) cell.item = design;
    if (key == page_wizard_data::page_area) cell.area = {0, 0, 560, 200};
    return key == page_wizard_data::document || key == page_wizard_data::page_item ||
           key == page_wizard_data::page_area;
  }
  void Run(std::uint32_t) override {}
};

class Designed_page : public dialog_test::Served_services {
protected:
  void SetUp() override {
    // A fatal failure in the base SetUp only returns from that function; this macro stops here
    // too, before basic and store are used.
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    install_dynamic_page_lookup();
    // A bare STATIC window serves as the page's parent; WS_EX_CONTROLPARENT lets Tab navigation
    // enter its children.
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                               480, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
    ::SetForegroundWindow(h);
  }
  void TearDown() override {
    // The page goes first because its window is a child of the host, and the base class tears down
    // its services last, since the document points into them. Detach gives null if SetUp stopped
    // before the host was attached.
    page.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  // The idle pass runs before the pump, so messages it posts are handled in the same call.
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
  }
  // Goes from a control's name to its id in definition 7001, then to the window the page made for
  // that id. Null means no such name or a window that is no edit box. The definition and the page
  // must both exist already.
  CVQEditBoxCtrl* editor(const std::string& name) {
    const kernel::CDialogDef* d = store->ui_storage().GetDialogDef(7001);
    for (const kernel::CControlDef& c : d->controls)
      if (c.name == name) return dynamic_cast<CVQEditBoxCtrl*>(page->GetControlsBuilder().FindControlWindow(c.id));
    return nullptr;
  }

  dialog_test::Test_document document;
  CWnd host;
  std::unique_ptr<CDynPropertyPage> page;
};

TEST_F(Designed_page, TheWizardsPageShowsAResourceAndWritesWhatIsTyped) {
  kernel::qItem* design = store->GetQItem("ResourcePageDesign");
  kernel::qItem* crew = store->GetQItem("R_Crew1");
  ASSERT_TRUE(design && crew);
  Design_host designer;
  designer.document = &document;
  designer.design = design;
  kernel_test::commit_edit(*thread, [&] {
    generate_page_controls(designer, document, crew->GetType(), design->get_property_i32("PId"));
  });
  std::string why;
  ASSERT_TRUE(build_designed_page(*store, *design, &why)) << why;
  const kernel::SUserPageInfo* info = definition_page_of(*crew, page_creator::entity_sheet);
  ASSERT_NE(info, nullptr) << "a resource has the designed page";
  EXPECT_EQ(info->definition_id, 7001);

  page = std::make_unique<CDynPropertyPage>("Resource page", "Target");
  page->SetDocument(&document);
  // No definition id is given to the page: it has to arrive at 7001 from the item shown and these
  // flags, the same pair used for the lookup above.
  page->SetCreatorFlags(page_creator::entity_sheet);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 600, 420);
  page->ShowWindow(SW_SHOW);
  page->ShowItem(crew);
  settle();
  EXPECT_EQ(page->GetDefinitionId(), 7001);
  EXPECT_TRUE(page->last_error().empty()) << page->last_error();
  EXPECT_EQ(page->GetControlsBuilder().GetControlCount(), 12);

  CVQEditBoxCtrl* name = editor("Name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->element().GetText(), crew->get_property_str("Name"));
  // Mapping from the null window turns screen coordinates into the page's client coordinates; the
  // count of 2 treats the RECT as its two corner points.
  RECT placed{};
  ::GetWindowRect(name->m_hWnd, &placed);
  ::MapWindowPoints(nullptr, page->m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
  HDC screen = ::GetDC(nullptr);
  const int dpi_x = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  // The wizard's 114 is in units of 1/96 inch, and adding 48 rounds to the nearest pixel: 114 at
  // 96 dpi, (13680 + 48) / 96 = 143 at 120 dpi.
  EXPECT_EQ(placed.left, (114 * dpi_x + 48) / 96) << "where the wizard placed it";
  CVQEditBoxCtrl* calendar = editor("Calendar");
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->element().GetText(), "Five-day week");
  EXPECT_EQ(calendar->GetState(), 3) << "a reference's name is read only";

  // typed into the name's editor: written to the resource as one undo step
  const std::size_t undo_before = thread->store_state->undo_count();
  ::SetFocus(name->m_hWnd);
  pump();
  ASSERT_TRUE(name->IsEditing());
  // The characters go to whichever window holds the focus, which need not be the editor's own
  // handle. The unsigned cast keeps a char above 127 from being sign-extended into WPARAM.
  for (const char* c = "Night crew"; *c; ++c) ::PostMessageA(::GetFocus(), WM_CHAR, static_cast<unsigned char>(*c), 1);
  pump();
  // Both halves of the Tab press go to the window focused now. Tab leaves the editor, and that is
  // when the typed text is expected in the store.
  HWND focus = ::GetFocus();
  ::PostMessageA(focus, WM_KEYDOWN, VK_TAB, 1);
  ::PostMessageA(focus, WM_KEYUP, VK_TAB, 0xC0000001);
  pump();
  settle();
  EXPECT_EQ(crew->get_property_str("Name"), "Night crew");
  // Ten characters were typed, yet the undo count may grow by one only: the edit is committed as a
  // whole, not per key.
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
}

}  // namespace

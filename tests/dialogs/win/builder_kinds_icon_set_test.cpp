// The icon set of a page (kind 45) over the sample's locations, under Wine:
// the definition's presentation code gives its list mode, colours and
// statements; a choice, a double click and a key run the view's statements,
// a location added to the road shows once the sensors are told, and one item
// shows in the middle of the view.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/controls/win/drag_object.h"
#include "controls/views/icon_set.h"
#include "dialogs/win/built_kinds_fixture.h"
#include "platform/kernel/object_model/q_item.h"
#include "support/screen_input.h"

namespace {

using built_kinds_test::pump;

class Page_icon_set : public built_kinds_test::Built_kinds {
protected:
  CIconSetCtrl* icon_set(int id, const std::string& value, const std::string& code, std::uint32_t flags = 0) {
    Control_definition d;
    d.kind = 45;
    d.id = id;
    d.left = 0;
    d.top = 0;
    d.right = 480;
    d.bottom = 360;
    d.flags = flags;
    d.value_expression = value;
    d.presentation_code = code;
    EXPECT_NE(builder.CreateControl(d), nullptr);
    builder.NotifyControlsCreated();
    return dynamic_cast<CIconSetCtrl*>(builder.FindControlWindow(id));
  }
  // The view painted into a bitmap first filled with red; the colour at a point.
  static COLORREF painted_at(CIconSetCtrl& view, int x, int y) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 480, 360);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all{0, 0, 480, 360};
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    ::FillRect(dc, &all, red);
    ::DeleteObject(red);
    ::SendMessageA(view.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const COLORREF at = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return at;
  }
  static LPARAM centre_of(CIconSetCtrl& view, int index) {
    const RECT rc = view.ItemRect(index);
    return MAKELPARAM((rc.left + rc.right) / 2, rc.top + 10);
  }
  std::string text_of(const char* name) { return basic->interpreter().GetValue(name).to_string(); }
};

TEST_F(Page_icon_set, ThePresentationCodeGivesTheModeColoursAndStatementsThatAChoiceAClickAndAKeyRun) {
  CIconSetCtrl* view = icon_set(7001, "Road.Locations",
                                "_ppListMode = \"1\"\n"
                                "_ppBkgColorExpression = \"32768\"\n"
                                "_ppActionOnItemChoice = \"Chosen = self.Name\"\n"
                                "_ppActionOnItemDblClick = \"Opened = self.Name\"\n"
                                "_ppOnKeyDown = \"_nKey = 35\"",
                                0x800);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(::GetWindowLongA(view->m_hWnd, GWL_EXSTYLE) & WS_EX_STATICEDGE) << "a border without flag 0x200";
  EXPECT_EQ(view->GetListMode(), 1);
  ASSERT_EQ(view->item_count(), 6);
  // the items read select the first, and the choice statement runs on it
  EXPECT_EQ(view->GetFirstSelectedIndex(), 0);
  EXPECT_EQ(text_of("Chosen"), view->item_text(0));
  EXPECT_EQ(view->GetDataEntryKind(), 1) << "flag 0x800";

  ::SendMessageA(view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, centre_of(*view, 2));
  ::SendMessageA(view->m_hWnd, WM_LBUTTONUP, 0, centre_of(*view, 2));
  EXPECT_EQ(view->GetFirstSelectedIndex(), 2);
  EXPECT_EQ(text_of("Chosen"), view->item_text(2));
  ::SendMessageA(view->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, centre_of(*view, 3));
  EXPECT_EQ(text_of("Opened"), view->item_text(3));
  EXPECT_EQ(::GetFocus(), view->m_hWnd);

  // the key statement takes End; Home is the view's own
  ::SendMessageA(view->m_hWnd, WM_KEYDOWN, VK_END, 1);
  EXPECT_EQ(view->GetFirstSelectedIndex(), 2);
  ::SendMessageA(view->m_hWnd, WM_KEYDOWN, VK_HOME, 1);
  EXPECT_EQ(view->GetFirstSelectedIndex(), 0);

  // the background of its expression where no icon is
  EXPECT_EQ(painted_at(*view, 470, 350), RGB(0, 128, 0));
}

TEST_F(Page_icon_set, TheBackgroundIsWhiteWithoutExpressionAndUnpaintedAtAlpha127) {
  struct Case {
    const char* code;
    COLORREF expected;
  };
  const Case cases[] = {
      {"_ppListMode = \"2\"", RGB(255, 255, 255)},
      {"_ppBkgColorExpression = \"2130706432\"", RGB(255, 0, 0)},  // alpha 127: what was there stays
  };
  int id = 7100;
  for (const Case& c : cases) {
    CIconSetCtrl* view = icon_set(++id, "Road.Locations", c.code, icon_set::no_border);
    ASSERT_NE(view, nullptr) << c.code;
    EXPECT_FALSE(::GetWindowLongA(view->m_hWnd, GWL_EXSTYLE) & WS_EX_STATICEDGE);
    EXPECT_EQ(painted_at(*view, 470, 350), c.expected) << c.code;
    view->ShowWindow(SW_HIDE);
  }
}

TEST_F(Page_icon_set, ALocationAddedToTheRoadShowsOnceTheSensorsAreToldAndOneItemShowsInTheMiddle) {
  CIconSetCtrl* view = icon_set(7201, "Road.Locations", "_ppListMode = \"1\"");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->item_count(), 6);
  edit([&] { basic->interpreter().EvaluateCode("Set l = Road.Locations.AddNew() : l.Name = \"Bridge deck\""); });
  for (int i = 0; i < 5 && view->item_count() == 6; ++i) {
    viz_sensor_controller.on_idle();
    pump();
  }
  ASSERT_EQ(view->item_count(), 7);
  EXPECT_EQ(view->item_text(6), "Bridge deck");

  CIconSetCtrl* one = icon_set(7202, "Road", "_ppListMode = \"2\"");
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->item_count(), 1);
  EXPECT_TRUE(one->IsSingleItem());
  EXPECT_EQ(one->GetFirstSelectedIndex(), 0);
  RECT client{};
  one->GetClientRect(&client);
  const RECT rc = one->ItemRect(0);
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.right, client.right);
  const int height = 48 + 2 * 13 + 4;
  EXPECT_EQ((rc.top + rc.bottom) / 2, client.bottom / 2);
  EXPECT_NEAR(rc.bottom - rc.top, height, 2);
}

// The sample's locations dialog: the road's locations as medium icons; F3 adds
// one, Delete removes the chosen one.
TEST_F(Page_icon_set, TheSamplesLocationsDialogShowsTheRoadsLocationsAndAddsAndRemovesOne) {
  const kernel::CDialogDef* sample = store->ui_storage().GetDialogDef("LocationIcons");
  ASSERT_TRUE(sample);
  kernel::CDialogDef dialog = *sample;
  Dialog_controls_builder page;
  page.SetParentWindow(&host);
  page.SetDocument(&document);
  page.SetOwnerServer(road_item.get());
  ASSERT_TRUE(page.CreateControls(dialog));
  EXPECT_TRUE(page.build_problems().empty());
  page.NotifyControlsCreated();
  pump();
  auto* view = dynamic_cast<CIconSetCtrl*>(page.FindControlWindow(6901));
  ASSERT_NE(view, nullptr);
  const kernel::qCollection* locations = store->GetQItem("Road")->get_collection("Locations");
  const int count = static_cast<int>(locations->GetItemsNo());
  ASSERT_EQ(view->item_count(), count);
  EXPECT_EQ(view->GetListMode(), 1);
  EXPECT_EQ(view->GetDataEntryKind(), 1);
  ::SetFocus(view->m_hWnd);
  ::SendMessageA(view->m_hWnd, WM_KEYDOWN, VK_F3, 1);
  ASSERT_EQ(view->item_count(), count + 1) << view->last_error();
  EXPECT_EQ(view->item_text(count), "New location");
  EXPECT_EQ(view->GetFirstSelectedIndex(), count);
  ::SendMessageA(view->m_hWnd, WM_KEYDOWN, VK_DELETE, 1);
  EXPECT_EQ(view->item_count(), count) << view->last_error();
  EXPECT_EQ(static_cast<int>(locations->GetItemsNo()), count);
  page.DestroyControls();
}


// A location icon dragged with the mouse onto a second view of the road's
// locations is copied into that view's collection, one undo step, and chosen
// there; dropped back on its own view or on a view of the activities, which
// takes no location, nothing changes.
TEST_F(Page_icon_set, ALocationDraggedOntoAnotherViewOfLocationsIsCopiedThereAndOtherViewsRefuseIt) {
  const auto view_at = [&](long id, const char* value, RECT at) {
    Control_definition d = definition(45, id, at);
    d.value_expression = value;
    d.presentation_code = "_ppListMode = \"0\"";
    EXPECT_NE(builder.CreateControl(d), nullptr);
    return dynamic_cast<CIconSetCtrl*>(builder.FindControlWindow(id));
  };
  CIconSetCtrl* source = view_at(7301, "Road.Locations", RECT{0, 0, 130, 300});
  CIconSetCtrl* target = view_at(7302, "Road.Locations", RECT{135, 0, 265, 300});
  CIconSetCtrl* activities = view_at(7303, "Road.Activities", RECT{270, 0, 400, 300});
  ASSERT_TRUE(source && target && activities);
  builder.NotifyControlsCreated();
  for (CIconSetCtrl* v : {source, target, activities}) ::MoveWindow(v->m_hWnd, 0, 0, 0, 0, FALSE);
  ::MoveWindow(source->m_hWnd, 0, 0, 130, 300, TRUE);
  ::MoveWindow(target->m_hWnd, 135, 0, 130, 300, TRUE);
  ::MoveWindow(activities->m_hWnd, 270, 0, 130, 300, TRUE);
  ::SetWindowPos(host.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  pump();
  const kernel::qCollection* locations = store->GetQItem("Road")->get_collection("Locations");
  const int count = static_cast<int>(locations->GetItemsNo());
  ASSERT_EQ(source->item_count(), count);
  ASSERT_GT(activities->item_count(), 0);
  const std::string name = source->item_text(1);
  const auto screen_of = [](CWnd& window, POINT at) {
    ::ClientToScreen(window.m_hWnd, &at);
    return at;
  };
  const RECT cell = source->ItemRect(1);
  const POINT from = screen_of(*source, POINT{cell.left + 6, (cell.top + cell.bottom) / 2});
  HCURSOR cursor_over = nullptr;
  const auto drag_to = [&](CWnd& onto) {
    cursor_over = nullptr;
    const POINT to = screen_of(onto, POINT{60, 250});
    // the mouse moves from another thread while this one takes the messages
    // (the drag's own loop among them)
    std::atomic<bool> done{false};
    std::thread mouse([&] {
      const POINT beside{to.x + 2, to.y};
      kavra_test::drag_screen(from, {POINT{from.x + 10, from.y + 10}, POINT{(from.x + to.x) / 2, to.y}, to, beside, to},
                              beside);
      done = true;
    });
    // the cursor while the pointer rests over the view, before the release
    std::thread watch([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(120 * 7 + 60));
      CURSORINFO info{};
      info.cbSize = sizeof info;
      if (::GetCursorInfo(&info)) cursor_over = info.hCursor;
    });
    while (!done) {
      pump();
      ::Sleep(5);
    }
    mouse.join();
    watch.join();
    for (int i = 0; i < 30; ++i) {
      pump();
      ::Sleep(10);
    }
  };
  const auto named = [&] {
    int n = 0;
    for (std::int32_t i = 0; i < locations->GetItemsNo(); ++i)
      n += locations->GetItemAtPos(i)->get_property_str("Name") == name ? 1 : 0;
    return n;
  };

  drag_to(*activities);
  EXPECT_EQ(static_cast<int>(locations->GetItemsNo()), count) << "a location is no activity";
  EXPECT_EQ(cursor_over, ::LoadCursor(nullptr, IDC_NO));
  drag_to(*source);
  EXPECT_EQ(static_cast<int>(locations->GetItemsNo()), count) << "its own view takes no drop";

  const std::size_t undo = thread->store_state->undo_count();
  drag_to(*target);
  ASSERT_EQ(static_cast<int>(locations->GetItemsNo()), count + 1) << target->last_error();
  EXPECT_EQ(cursor_over, drag_cursor(true, false)) << "the program's cursor of one item";
  EXPECT_NE(cursor_over, ::LoadCursor(nullptr, IDC_ARROW));
  EXPECT_EQ(named(), 2);
  ASSERT_EQ(target->item_count(), count + 1);
  EXPECT_EQ(target->item_text(target->GetFirstSelectedIndex()), name) << "the copy is chosen";
  EXPECT_EQ(thread->store_state->undo_count(), undo + 1);
  ASSERT_TRUE(thread->undo());
  EXPECT_EQ(static_cast<int>(locations->GetItemsNo()), count) << "one undo step takes the copy back";
  EXPECT_EQ(named(), 1);
}

}  // namespace

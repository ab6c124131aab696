// An icon view of the sample's road activities under Wine, with the real mouse
// and keys: a click selects an icon and links the view's selection server to
// its item at once; typed letters find an item by the start of its name (the
// link follows 500 ms after the last key), navigation keys end the search,
// Backspace steps back, the arrows move the selection and Enter activates it;
// F2 renames in place, F3 and Delete run the view's statements, and the list
// modes size and arrange the cells.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/views/icon_set.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/sensors.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/binding/user_operations.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/vudure/win/gdi_objects.h"
#include "support/main_store_thread.h"
#include "support/message_pump.h"
#include "support/screen_input.h"
#include "../../platform/kernel/tree_data/sample_project.h"

namespace {

kernel::UOKernel* g_operations = nullptr;
kernel::UOKernel* operations_of(kernel::qStore& store) {
  return g_operations && &g_operations->store() == &store ? g_operations : nullptr;
}

// The texts of the shortcut menu once it shows; the menu is then closed with Escape.
std::vector<std::string>* g_menu = nullptr;
int g_ticks = 0;
BOOL CALLBACK find_menu(HWND window, LPARAM out) {
  char name[16]{};
  ::GetClassNameA(window, name, sizeof name);
  if (std::string(name) != "#32768" || !::IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(out) = window;
  return FALSE;
}
void CALLBACK on_menu_tick(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_menu) return;
  HWND menu_window = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_menu, reinterpret_cast<LPARAM>(&menu_window));
  if (!menu_window) {
    if (++g_ticks > 300) ::EndMenu();
    return;
  }
  if (g_menu->empty()) {
    auto menu = reinterpret_cast<HMENU>(::SendMessageA(menu_window, MN_GETHMENU, 0, 0));
    for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) {
      char buffer[128]{};
      ::GetMenuStringA(menu, static_cast<UINT>(i), buffer, sizeof buffer, MF_BYPOSITION);
      g_menu->emplace_back(buffer);
    }
  }
  ::EndMenu();
}

std::vector<int> g_flushes;
int record_flush(int reason) {
  g_flushes.push_back(reason);
  return 0;
}

class View_document : public iStore_document {
public:
  Viz_interpreter* basic = nullptr;
  kernel::qStore* store = nullptr;
  Viz_interpreter* basic_interpreter() override { return basic; }
  kernel::qStore* document_store() override { return store; }
};

class Icon_set_view : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    thread = kernel_test::serve_on_this_thread(server, *store);
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    viz_sensor_controller.set_evaluator(basic.get());
    viz_sensor_controller.attach(&server);
    operations = std::make_unique<kernel::UOKernel>(*store, basic->interpreter());
    g_operations = operations.get();
    kernel::set_user_operations_finder(&operations_of);
    document.basic = &basic->interpreter();
    document.store = store.get();
    parent = ::CreateWindowExA(0, "STATIC", "icons", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                               nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(parent);
    view = std::make_unique<CIconSetCtrl>();
    ASSERT_TRUE(view->CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), "",
                               WS_CHILD | WS_VISIBLE, RECT{0, 0, 560, 360}, CWnd::FromHandle(parent), 7));
    view->SetActivate([this](kernel::qItem& item) { activated = item.GetName(); });
    // medium icons in rows
    basic->interpreter().SetValue("_ppListMode", basic_value::from_string("1"));
    view->ReadSettings(&document, "Road.Activities");
    ::SetForegroundWindow(parent);
    win_test::pump();
  }
  void TearDown() override {
    view.reset();
    if (parent) ::DestroyWindow(parent);
    kernel::set_user_operations_finder(nullptr);
    g_operations = nullptr;
    operations.reset();
    viz_sensor_controller.attach(nullptr);
    viz_sensor_controller.set_evaluator(nullptr);
    basic.reset();
    kernel_test::stop_serving(server);
  }
  POINT centre_of(int index) {
    const RECT rc = view->ItemRect(index);
    POINT at{(rc.left + rc.right) / 2, rc.top + 20};
    ::ClientToScreen(view->m_hWnd, &at);
    return at;
  }
  void settle(int ms = 100) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      win_test::pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  kernel::qItem* linked() { return view->selection_server().GetDocItem(); }
  // The first item whose text starts with another letter than the first item's.
  int other_start() {
    for (int i = 1; i < view->item_count(); ++i)
      if (std::tolower(static_cast<unsigned char>(view->item_text(i)[0])) !=
          std::tolower(static_cast<unsigned char>(view->item_text(0)[0])))
        return i;
    return -1;
  }

  std::unique_ptr<kernel::qStore> store;
  kernel::Store_server server;
  qThread* thread = nullptr;
  std::unique_ptr<Basic_sensor_evaluator> basic;
  std::unique_ptr<kernel::UOKernel> operations;
  View_document document;
  HWND parent = nullptr;
  std::unique_ptr<CIconSetCtrl> view;
  std::string activated;
};

TEST_F(Icon_set_view, AClickSelectsAndLinksAtOnceTypedLettersLinkAfterTheWait) {
  ASSERT_GE(view->item_count(), 3);
  g_flushes.clear();
  CContainerCtrl::SetEditsFlusher(&record_flush);
  ::SetFocus(parent);
  kavra_test::click_screen(centre_of(2));
  settle();
  EXPECT_EQ(::GetFocus(), view->m_hWnd);
  EXPECT_EQ(g_flushes, std::vector<int>{1}) << "the edits elsewhere go in before the focus moves";
  kavra_test::click_screen(centre_of(2));
  settle();
  CContainerCtrl::SetEditsFlusher(nullptr);
  EXPECT_EQ(g_flushes.size(), 1u) << "nothing to flush when the view has the focus";
  EXPECT_EQ(view->GetFirstSelectedIndex(), 2);
  EXPECT_EQ(linked(), view->store_item(2)) << "a click links at once";

  // the first letter of item 0's name finds it; the link waits
  const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(view->item_text(0)[0])));
  kavra_test::press({static_cast<WORD>(first)});
  settle(150);
  EXPECT_EQ(view->GetFirstSelectedIndex(), 0);
  EXPECT_EQ(view->SearchBuffer(), std::string(1, first));
  EXPECT_EQ(linked(), view->store_item(2)) << "not linked before the wait";
  settle(700);
  EXPECT_EQ(linked(), view->store_item(0));

  // a letter no name continues with is consumed and changes nothing
  kavra_test::press({'Q'});
  kavra_test::press({'Q'});
  settle();
  EXPECT_EQ(view->GetFirstSelectedIndex(), 0);
  EXPECT_EQ(view->SearchBuffer(), std::string(1, first));

  // Escape ends the search; the arrow then moves the selection
  kavra_test::press({VK_ESCAPE});
  settle();
  EXPECT_EQ(view->SearchBuffer(), "");
  kavra_test::press({VK_RIGHT});
  settle();
  EXPECT_EQ(view->GetFirstSelectedIndex(), 1);
  kavra_test::press({VK_RETURN});
  settle();
  EXPECT_EQ(activated, view->store_item(1)->GetName());
}

TEST_F(Icon_set_view, BackspaceStepsTheSearchBackAndAClickOnNothingKeepsTheSelection) {
  const int other = other_start();
  ASSERT_GT(other, 0) << "the sample's activities all start alike";
  kavra_test::click_screen(centre_of(other));
  settle();
  ASSERT_EQ(view->GetFirstSelectedIndex(), other);
  kavra_test::press({static_cast<WORD>(std::toupper(static_cast<unsigned char>(view->item_text(0)[0])))});
  settle();
  ASSERT_EQ(view->GetFirstSelectedIndex(), 0);
  kavra_test::press({static_cast<WORD>(std::toupper(static_cast<unsigned char>(view->item_text(other)[0])))});
  settle();
  // Backspace on a one-character buffer selects the first item
  kavra_test::press({VK_BACK});
  settle();
  EXPECT_EQ(view->GetFirstSelectedIndex(), 0);
  EXPECT_EQ(view->SearchBuffer(), "");
  // a click where no icon is ends the search and keeps the selection
  POINT empty{550, 350};
  ::ClientToScreen(view->m_hWnd, &empty);
  kavra_test::click_screen(empty);
  settle();
  EXPECT_EQ(view->GetFirstSelectedIndex(), 0);

  Fit_long_data out;
  EXPECT_TRUE(view->GetLongData(CContainerCtrl::selection_data, out));
  EXPECT_EQ(out.server, &view->selection_server());
  EXPECT_EQ(out.number, 2);
}

// A right click on an icon offers the store's operations of its activity and
// leaves the selection as it was.
TEST_F(Icon_set_view, ARightClickOffersTheItemsOperationsAndKeepsTheSelection) {
  kavra_test::click_screen(centre_of(0));
  settle();
  ASSERT_EQ(view->GetFirstSelectedIndex(), 0);
  std::vector<std::string> seen;
  g_menu = &seen;
  g_ticks = 0;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, on_menu_tick);
  kavra_test::right_click_screen(centre_of(1));
  for (int i = 0; i < 200 && seen.empty(); ++i) settle(20);
  settle(100);
  ::KillTimer(nullptr, timer);
  g_menu = nullptr;
  bool offers = false;
  for (const std::string& text : seen) offers = offers || text.find("Mark as complete") != std::string::npos;
  EXPECT_TRUE(offers) << seen.size() << " entries";
  EXPECT_EQ(view->GetFirstSelectedIndex(), 0);
}

// The view's statements, set as its presentation code would set them, then
// the items read again.
void set_view_statements(Viz_interpreter& basic, CIconSetCtrl& view, iStore_document& document,
                         const std::string& label, const std::string& add, const std::string& remove) {
  basic.SetValue("_ppLabelChangeExpr", basic_value::from_string(label));
  basic.SetValue("_ppActionOnNewElement", basic_value::from_string(add));
  basic.SetValue("_ppActionOnDeleteElement", basic_value::from_string(remove));
  view.ReadSettings(&document, "Road.Activities");
}

TEST_F(Icon_set_view, F2RenamesInPlaceEnterCommitsEscapeKeepsAndAClickElsewhereCommits) {
  // without a label-change statement F2 opens nothing
  kavra_test::click_screen(centre_of(1));
  settle();
  kavra_test::press({VK_F2});
  settle();
  EXPECT_EQ(view->RenameEdit(), nullptr);

  set_view_statements(basic->interpreter(), *view, document, "self.Name = UserInput", "", "");
  kavra_test::click_screen(centre_of(1));
  settle();
  ASSERT_EQ(view->GetFirstSelectedIndex(), 1);
  const std::string before = view->item_text(1);
  kernel::qItem* item = view->store_item(1);
  kavra_test::press({VK_F2});
  settle();
  CIconSetEdit* edit = view->RenameEdit();
  ASSERT_NE(edit, nullptr);
  HWND box = edit->m_hWnd;
  EXPECT_EQ(::GetParent(box), view->m_hWnd);
  EXPECT_EQ(::GetFocus(), box);
  char text[128]{};
  ::GetWindowTextA(box, text, sizeof text);
  EXPECT_EQ(std::string(text), before);
  const DWORD selection = static_cast<DWORD>(::SendMessageA(box, EM_GETSEL, 0, 0));
  EXPECT_EQ(LOWORD(selection), 0);
  EXPECT_EQ(HIWORD(selection), before.size()) << "the whole caption is selected";
  ::SetWindowTextA(box, "Kerb stones");
  kavra_test::press({VK_RETURN});
  settle();
  EXPECT_EQ(view->RenameEdit(), nullptr);
  EXPECT_FALSE(::IsWindow(box));
  EXPECT_EQ(::GetFocus(), view->m_hWnd);
  EXPECT_EQ(item->get_property_str("Name"), "Kerb stones");
  EXPECT_EQ(view->item_text(1), "Kerb stones");

  // Escape leaves the caption
  kavra_test::press({VK_F2});
  settle();
  ASSERT_NE(view->RenameEdit(), nullptr);
  ::SetWindowTextA(view->RenameEdit()->m_hWnd, "Never");
  kavra_test::press({VK_ESCAPE});
  settle();
  EXPECT_EQ(view->RenameEdit(), nullptr);
  EXPECT_EQ(item->get_property_str("Name"), "Kerb stones");

  // a click on another icon commits the edit to the item being renamed
  kavra_test::press({VK_F2});
  settle();
  ASSERT_NE(view->RenameEdit(), nullptr);
  ::SetWindowTextA(view->RenameEdit()->m_hWnd, "Kerbs");
  kavra_test::click_screen(centre_of(0));
  settle();
  EXPECT_EQ(view->RenameEdit(), nullptr);
  EXPECT_EQ(item->get_property_str("Name"), "Kerbs");
}

TEST_F(Icon_set_view, F3AddsAndSelectsTheLastNewItemDeleteSelectsTheItemAtItsPlace) {
  set_view_statements(basic->interpreter(), *view, document, "",
                      "Set a = Road.Activities.AddNew() : a.Name = \"Zeta one\" : "
                      "Set b = Road.Activities.AddNew() : b.Name = \"Zeta two\"",
                      "self.delete");
  const int count = view->item_count();
  ASSERT_GE(count, 3);
  kavra_test::click_screen(centre_of(0));
  settle();
  kavra_test::press({VK_F3});
  settle();
  ASSERT_EQ(view->item_count(), count + 2) << view->last_error();
  EXPECT_EQ(view->item_text(count + 1), "Zeta two");
  EXPECT_EQ(view->GetFirstSelectedIndex(), count + 1) << "two added: the second is selected";

  // deleting the last selects the new last one
  kavra_test::press({VK_DELETE});
  settle();
  ASSERT_EQ(view->item_count(), count + 1) << view->last_error();
  EXPECT_EQ(view->GetFirstSelectedIndex(), count);
  EXPECT_EQ(view->item_text(count), "Zeta one");
  // one in the middle: the next takes its place
  const std::string third = view->item_text(2);
  view->SelectItem(view->GetItem(1), true);
  kavra_test::press({VK_DELETE});
  settle();
  EXPECT_EQ(view->item_count(), count);
  EXPECT_EQ(view->GetFirstSelectedIndex(), 1);
  EXPECT_EQ(view->item_text(1), third);

  // a statement that fails changes nothing and says why
  set_view_statements(basic->interpreter(), *view, document, "", "x = 1 / 0", "");
  kavra_test::press({VK_F3});
  settle();
  EXPECT_EQ(view->item_count(), count);
  EXPECT_FALSE(view->last_error().empty());
}

TEST_F(Icon_set_view, TheListModesSizeTheCellsAndTheKeysFollowTheirArrangement) {
  const int count = view->item_count();
  ASSERT_GE(count, 4);
  // mode 0: a list in columns, captions with a blank each side
  basic->interpreter().SetValue("_ppListMode", basic_value::from_string("3 - 3"));
  view->ReadSettings(&document, "Road.Activities");
  // two rows over the horizontal bar
  view->SetWindowPos(nullptr, 0, 0, 560, 16 * 2 + 4 + ::GetSystemMetrics(SM_CYHSCROLL), SWP_NOZORDER | SWP_NOMOVE);
  settle();
  view->OnSize(0, 0, 0);
  EXPECT_EQ(view->GetListMode(), 0);
  EXPECT_FALSE(view->IsRowArrangement());
  EXPECT_EQ(view->GetDisplayText(0), " " + view->item_text(0) + " ");
  const RECT first = view->ItemRect(0), second = view->ItemRect(1), third = view->ItemRect(2);
  EXPECT_EQ(first.bottom - first.top, 16);
  EXPECT_EQ(second.left, first.left);
  EXPECT_EQ(second.top, first.bottom) << "the list fills a column first";
  EXPECT_EQ(third.left, first.right);
  EXPECT_EQ(third.top, first.top);
  view->SelectItem(view->GetItem(1), true);
  ::SetFocus(view->m_hWnd);
  kavra_test::press({VK_DOWN});
  settle();
  EXPECT_EQ(view->GetFirstSelectedIndex(), 2) << "past a column's end: the top of the next";
  kavra_test::press({VK_LEFT});
  settle();
  EXPECT_EQ(view->GetFirstSelectedIndex(), 0);
  kavra_test::press({VK_END});
  settle();
  EXPECT_EQ(view->GetFirstSelectedIndex(), count - 1);
  EXPECT_EQ(view->GetScrollPosition(), (count + 1) / 2 - 1) << "the last column at the left";
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  ASSERT_TRUE(::GetScrollInfo(view->m_hWnd, SB_HORZ, &info));
  EXPECT_EQ(info.nMax, (count + 1) / 2 - 1);
  // the bar keeps its page inside its range
  EXPECT_EQ(info.nPos, std::min(view->GetScrollPosition(), info.nMax - static_cast<int>(info.nPage) + 1));
  kavra_test::press({VK_HOME});
  settle();
  EXPECT_EQ(view->GetFirstSelectedIndex(), 0);
  EXPECT_EQ(view->GetScrollPosition(), 0);

  // large icons in rows: one a row in a narrow view, the bar scrolls the rows
  basic->interpreter().SetValue("_ppListMode", basic_value::from_string("7"));
  view->ReadSettings(&document, "Road.Activities");
  view->SetWindowPos(nullptr, 0, 0, 150, 200, SWP_NOZORDER | SWP_NOMOVE);
  settle();
  EXPECT_EQ(view->GetListMode(), 2);
  EXPECT_TRUE(view->IsRowArrangement());
  const RECT big = view->ItemRect(1);
  EXPECT_EQ(big.right - big.left, 144);
  EXPECT_EQ(big.left, 0);
  EXPECT_EQ(big.top, big.bottom - big.top);
  ::SendMessageA(view->m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view->GetScrollPosition(), 1);
  EXPECT_EQ(view->ItemRect(1).top, 0);
  ::SendMessageA(view->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 99), 0);
  EXPECT_EQ(view->GetScrollPosition(), count - 1);
  view->SelectItem(view->GetItem(0), true);
  view->EnsureVisible(view->GetItem(0));
  EXPECT_EQ(view->GetScrollPosition(), 0);
}

// A 2 x 1 bitmap file: a red pixel, then a blue one.
std::vector<std::uint8_t> two_pixel_bitmap_file() {
  std::vector<std::uint8_t> file(14 + 40 + 8, 0);
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);  // width
  put32(22, 1);  // height
  file[26] = 1;  // planes
  file[28] = 24;  // bits
  put32(34, 8);
  const std::uint8_t row[] = {0, 0, 255, 255, 0, 0};  // blue, green, red: red, then blue
  std::copy(std::begin(row), std::end(row), file.begin() + 54);
  return file;
}

// The background picture is the project's picture of the id its setting
// gives (the "Bitmap" item of that "Key"), moved by its offset and scaled
// by its mode; an id without a picture, a picture that does not decode and
// no setting paint none.
TEST_F(Icon_set_view, TheBackgroundPictureIsTheProjectsPictureOfItsIdPlacedAndScaledBySettings) {
  kernel::qType* pictures = store->resources().add_type(8900, "Bitmap", {}, 0);
  ASSERT_NE(pictures, nullptr);
  ASSERT_TRUE(pictures->add_property({"Key", kernel::Property_kind::i32, {}, {}, 0}));
  ASSERT_TRUE(pictures->add_property({"Name", kernel::Property_kind::string, {}, {}, 0}));
  ASSERT_TRUE(pictures->add_property({"Bitmap", kernel::Property_kind::binary, {}, {}, 0}));
  const auto add_picture = [&](std::int32_t key, const char* name, std::vector<std::uint8_t> bytes) {
    kernel::qItem* picture = store->create_item(*pictures, name);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(store->set_property(*picture, "Key", kernel::Property_value(key)));
    ASSERT_TRUE(store->set_property(*picture, "Name", kernel::Property_value(std::string(name))));
    ASSERT_TRUE(store->set_property(*picture, "Bitmap", kernel::Property_value(kernel::q_binary{std::move(bytes)})));
  };
  add_picture(5, "Logo", two_pixel_bitmap_file());
  add_picture(7, "Damaged", {'B', 'M', 1, 2, 3});
  add_picture(5, "Later", {'n', 'o'});  // the first picture of a key wins
  struct Case {
    const char* name;
    const char *id, *x, *y, *mode;
    bool scaled;  // false: at its own size
    bool shown;
  };
  const Case cases[] = {
      {"width kept, moved", "2 + 3", "10", "20", "3", true, true},
      {"its own size", "5", "", "", "0", false, true},
      {"no picture of the id", "6", "", "", "3", true, false},
      {"a picture that does not decode", "7", "", "", "3", true, false},
      {"no setting", "", "10", "20", "3", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    basic->interpreter().SetValue("_ppBkgBitmap", basic_value::from_string(c.id));
    basic->interpreter().SetValue("_ppBkgBitmapX", basic_value::from_string(c.x));
    basic->interpreter().SetValue("_ppBkgBitmapY", basic_value::from_string(c.y));
    basic->interpreter().SetValue("_ppBkgBitmapStretchMode", basic_value::from_string(c.mode));
    view->ReadSettings(&document, "");
    settle();
    RECT client{};
    view->GetClientRect(&client);
    const long cw = client.right;
    const RECT want = !c.shown ? RECT{} : c.scaled ? RECT{10, 20, 10 + cw, 20 + cw / 2} : RECT{0, 0, 2, 1};
    const RECT at = view->BackgroundPictureRect();
    EXPECT_EQ(at.left, want.left);
    EXPECT_EQ(at.top, want.top);
    EXPECT_EQ(at.right, want.right);
    EXPECT_EQ(at.bottom, want.bottom);
    // painted as the window paints its background, into a picture of the client
    Memory_dc dc(client.right, client.bottom);
    ASSERT_TRUE(dc.valid());
    ::SendMessageA(view->m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.dc()), 0);
    if (c.shown && c.scaled) {
      const int y = (at.top + at.bottom) / 2;
      EXPECT_EQ(dc.pixel(at.left + cw / 4, y), RGB(255, 0, 0));
      EXPECT_EQ(dc.pixel(at.left + cw * 3 / 4 - 20, y), RGB(0, 0, 255));
      EXPECT_EQ(dc.pixel(5, 5), RGB(255, 255, 255)) << "above the picture: the background";
    } else if (c.shown) {
      EXPECT_EQ(dc.pixel(0, 0), RGB(255, 0, 0));
      EXPECT_EQ(dc.pixel(1, 0), RGB(0, 0, 255));
      EXPECT_EQ(dc.pixel(2, 0), RGB(255, 255, 255));
    } else {
      EXPECT_EQ(dc.pixel(cw / 4, client.bottom / 2), RGB(255, 255, 255));
    }
  }
  for (const char* name : {"_ppBkgBitmap", "_ppBkgBitmapX", "_ppBkgBitmapY", "_ppBkgBitmapStretchMode"})
    basic->interpreter().SetValue(name, basic_value());
}

}  // namespace

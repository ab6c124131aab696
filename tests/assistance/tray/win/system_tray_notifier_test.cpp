// The document tray over real windows: the popup the notifier makes, its
// clicks, close button, timer and keys, the icon callback, and the worker that
// hands the shell only the newest request.
#include <windows.h>

#include <commctrl.h>

#include "assistance/tray/win/system_tray_notifier.h"
#include "assistance/tray/win/tray_icon_position.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/vudure/ui_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The shell's side, as the worker calls it.
struct Shell_record {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Shell_icon_request> calls;

  void take(DWORD command, NOTIFYICONDATAA* data) {
    std::lock_guard g(lock);
    calls.push_back({*data, command});
    changed.notify_all();
  }
  bool wait_for(std::size_t n) {
    std::unique_lock g(lock);
    return changed.wait_for(g, 5s, [&] { return calls.size() >= n; });
  }
  std::vector<Shell_icon_request> taken() {
    std::lock_guard g(lock);
    return calls;
  }
};

class Fake_document : public iTray_document {
public:
  long evaluate_tray_expression(kernel::qItem* item, const std::string& expression) override {
    evaluated.push_back(expression);
    with_item.push_back(item != nullptr);
    return answer;
  }
  void activate_tray_document_frame() override { ++activations; }
  void trace_tray(const std::string& line) override { trace.push_back(line); }

  long answer = 0;
  int activations = 0;
  std::vector<std::string> evaluated;
  std::vector<bool> with_item;
  std::vector<std::string> trace;
};

void pump_for(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    std::this_thread::sleep_for(5ms);
  }
}

template <class Done>
bool pump_until(Done done, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    pump_for(10ms);
  }
  return true;
}

LPARAM point_of(const Tray_rect& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Until the worker has handed the shell what was posted.
bool worker_idle() {
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (CShellIconNotifyThread::instance().busy())
    if (std::chrono::steady_clock::now() > end) return false;
  return true;
}

class Tray : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(worker_idle());
    CShellIconNotifyThread::instance().set_shell_call([this](DWORD command, NOTIFYICONDATAA* data) {
      shell.take(command, data);
      return FALSE;  // no notification area: the answer is not looked at
    });
    tray.SetDocument(&doc, &doc);
  }
  void TearDown() override {
    EXPECT_TRUE(worker_idle());
    CShellIconNotifyThread::instance().set_shell_call({});
  }

  CMessageInfo message(std::string text, std::string action, std::int32_t seconds = 0) {
    CMessageInfo m;
    m.document = &doc;
    m.text = std::move(text);
    m.action = std::move(action);
    m.display_time = seconds;
    return m;
  }
  int requests(const std::string& command) const {
    const std::string line =
        "tray icon request " + command + " icon " + std::to_string(CSystemTrayNotifier::IconId(&doc));
    return static_cast<int>(std::count(doc.trace.begin(), doc.trace.end(), line));
  }

  Shell_record shell;
  Fake_document doc;
  CSystemTrayNotifier tray;
};

}  // namespace

TEST_F(Tray, FirstMessageAddsTheIconAndShowsThePopupBottomRight) {
  EXPECT_TRUE(tray_message_class_registered());
  EXPECT_EQ(tray.AddMessage(message("First message of the project", "1")), 1);
  ASSERT_TRUE(shell.wait_for(1));
  const Shell_icon_request add = shell.taken()[0];
  EXPECT_EQ(add.command, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(add.data.cbSize, static_cast<DWORD>(NOTIFYICONDATAA_V2_SIZE));
  EXPECT_EQ(add.data.uID, CSystemTrayNotifier::IconId(&doc));
  EXPECT_EQ(add.data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(add.data.uCallbackMessage, 0x8064u);
  EXPECT_STREQ(add.data.szTip, "First message of the project");
  // A second message changes neither the icon nor its tip.
  EXPECT_EQ(tray.AddMessage(message("Second", "1")), 2);
  EXPECT_EQ(requests("0"), 1);

  HWND popup = tray.popup().m_hWnd;
  ASSERT_NE(popup, nullptr);
  char cls[64] = {}, title[64] = {};
  ::GetClassNameA(popup, cls, sizeof cls);
  ::GetWindowTextA(popup, title, sizeof title);
  EXPECT_STREQ(cls, tray_message_wnd_class);
  EXPECT_STREQ(title, tray_message_wnd_title);
  EXPECT_TRUE(::IsWindowVisible(popup));
  EXPECT_TRUE(::GetWindowLongA(popup, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(::GetWindowLongA(popup, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_NE(::GetDlgItem(popup, tray_close_button_id), nullptr);
  // The layout's size, its bottom-right corner 10 inside the work area.
  RECT w;
  ::GetWindowRect(popup, &w);
  const Tray_layout& l = tray.popup().layout();
  EXPECT_EQ(w.right - w.left, l.width);
  EXPECT_EQ(w.bottom - w.top, l.height);
  ASSERT_EQ(l.rects.size(), 2u);
  EXPECT_EQ(l.rects[1].top, l.rects[0].bottom);
  RECT desktop;
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  std::optional<Tray_rect> taskbar;
  if (HWND bar = ::FindWindowA("Shell_TrayWnd", nullptr)) {
    RECT t;
    ::GetWindowRect(bar, &t);
    taskbar = Tray_rect{t.left, t.top, t.right, t.bottom};
  }
  const Tray_rect work = tray_work_area({desktop.left, desktop.top, desktop.right, desktop.bottom}, taskbar);
  EXPECT_EQ(w.right, work.right);
  EXPECT_EQ(w.bottom, work.bottom);
}

TEST_F(Tray, ClickRunsTheActionAndRemovesTheMessageOnANonZeroAnswer) {
  tray.AddMessage(message("keep me", "Keep()"));
  tray.AddMessage(message("take me", "Take()"));
  HWND popup = tray.popup().m_hWnd;
  ASSERT_NE(popup, nullptr);
  const Tray_rect first = tray.popup().layout().rects[0];
  const Tray_rect second = tray.popup().layout().rects[1];
  const int height = tray.popup().layout().height;

  doc.answer = 0;
  ::SendMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, point_of(first));
  EXPECT_EQ(doc.evaluated, (std::vector<std::string>{"Keep()"}));
  EXPECT_EQ(tray.GetMessageCount(), 2u);
  // A click between the lines runs nothing.
  ::SendMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.left + 2, first.bottom - 1));
  EXPECT_EQ(doc.evaluated.size(), 1u);

  doc.answer = 1;
  ::SendMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, point_of(second));
  EXPECT_EQ(doc.evaluated.back(), "Take()");
  EXPECT_EQ(doc.with_item.back(), false);
  ASSERT_EQ(tray.GetMessageCount(), 1u);
  EXPECT_EQ(tray.GetMessageAt(0)->text, "keep me");
  EXPECT_LT(tray.popup().layout().height, height);
  EXPECT_TRUE(::IsWindowVisible(popup));

  // The last one goes: the icon is deleted and the popup hides.
  ::SendMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, point_of(tray.popup().layout().rects[0]));
  EXPECT_EQ(tray.GetMessageCount(), 0u);
  EXPECT_EQ(requests("2"), 1);
  EXPECT_FALSE(::IsWindowVisible(popup));
  ASSERT_TRUE(shell.wait_for(1));
  ASSERT_TRUE(pump_until([&] { return !shell.taken().empty() && shell.taken().back().command == NIM_DELETE; }));
}

// The action runs on its item while the item lives, without item context once it is deleted.
TEST_F(Tray, ActionOfADeletedItemRunsWithoutItemContext) {
  kernel::qStore store;
  kernel::qType* type = store.resources().add_type(100, "Task", "", 0);
  ASSERT_NE(type, nullptr);
  kernel::qItem* item = store.create_item(*type, "Task1");
  ASSERT_NE(item, nullptr);
  CMessageInfo m = message("on an item", "self.Name");
  m.item = kernel::qItem_ptr(item);
  tray.AddMessage(m);
  HWND popup = tray.popup().m_hWnd;
  const LPARAM line = point_of(tray.popup().layout().rects[0]);
  ::SendMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, line);
  ASSERT_TRUE(store.delete_item(*item));
  ::SendMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, line);
  EXPECT_EQ(doc.with_item, (std::vector<bool>{true, false}));
  EXPECT_EQ(tray.GetMessageCount(), 1u);
}

TEST_F(Tray, RemovingChangingAndTheDocumentsMessages) {
  const int other = 0;
  tray.AddMessage(message("a", "1"));
  CMessageInfo foreign = message("b", "1");
  foreign.document = &other;
  tray.AddMessage(foreign);
  tray.AddMessage(message("c", "1"));
  tray.RemoveMessage(99);
  tray.SetMessageText(99, "x");
  EXPECT_EQ(tray.GetMessageCount(), 3u);
  tray.SetMessageText(2, "a much longer text than before, to widen the popup");
  EXPECT_EQ(tray.GetMessageAt(1)->text, "a much longer text than before, to widen the popup");
  EXPECT_GT(tray.popup().layout().rects[0].right - tray.popup().layout().rects[0].left, 100);
  tray.RemoveDocumentMessages(&doc);
  ASSERT_EQ(tray.GetMessageCount(), 1u);
  EXPECT_EQ(tray.GetMessageAt(0)->id, 2);
  EXPECT_EQ(requests("2"), 0);
  // Ids go on after removals.
  EXPECT_EQ(tray.AddMessage(message("d", "1")), 4);
}

TEST_F(Tray, CloseButtonHidesAndRunsTheCloseAction) {
  tray.AddMessage(message("a", "1"));
  HWND popup = tray.popup().m_hWnd;
  HWND close = ::GetDlgItem(popup, tray_close_button_id);
  ASSERT_NE(close, nullptr);
  RECT c;
  ::GetWindowRect(close, &c);
  EXPECT_EQ(c.right - c.left, 10);
  EXPECT_EQ(c.bottom - c.top, 10);
  // Without a close action nothing is evaluated.
  ::SendMessageA(close, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageA(close, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_TRUE(pump_until([&] { return !::IsWindowVisible(popup); }));
  EXPECT_TRUE(doc.evaluated.empty());
  tray.SetCloseAction("Closed()");
  tray.OnTrayIconMessage(WM_LBUTTONDOWN);
  EXPECT_TRUE(::IsWindowVisible(popup));
  ::SendMessageA(close, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageA(close, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_TRUE(pump_until([&] { return !doc.evaluated.empty(); }));
  EXPECT_EQ(doc.evaluated, (std::vector<std::string>{"Closed()"}));
  EXPECT_FALSE(::IsWindowVisible(popup));
  // A press let go outside the button is no click.
  tray.OnTrayIconMessage(WM_LBUTTONDOWN);
  ::SendMessageA(close, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageA(close, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 40));
  ::SendMessageA(close, WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
  pump_for(100ms);
  EXPECT_TRUE(::IsWindowVisible(popup));
  EXPECT_EQ(doc.evaluated.size(), 1u);
}

TEST_F(Tray, IconClickActivatesTheFrameAndTogglesThePopup) {
  tray.OnTrayIconMessage(WM_LBUTTONDOWN);  // no popup yet: only the frame
  EXPECT_EQ(doc.activations, 1);
  tray.AddMessage(message("a", "1", 60));
  HWND popup = tray.popup().m_hWnd;
  ASSERT_TRUE(::IsWindowVisible(popup));
  tray.OnTrayIconMessage(WM_LBUTTONDOWN);
  EXPECT_FALSE(::IsWindowVisible(popup));
  tray.OnTrayIconMessage(WM_LBUTTONDOWN);
  EXPECT_TRUE(::IsWindowVisible(popup));
  EXPECT_EQ(doc.activations, 3);
  tray.OnTrayIconMessage(WM_MOUSEMOVE);
  EXPECT_TRUE(::IsWindowVisible(popup));
  // Esc hides.
  ::SendMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(::IsWindowVisible(popup));
}

TEST_F(Tray, DisplayTimeHidesThePopupAndAnIconClickStopsIt) {
  tray.AddMessage(message("a", "1", 1));
  HWND popup = tray.popup().m_hWnd;
  ASSERT_TRUE(::IsWindowVisible(popup));
  EXPECT_TRUE(pump_until([&] { return !::IsWindowVisible(popup); }, 5000ms));
  // Shown again by the next message, whose timer an icon click stops.
  tray.AddMessage(message("b", "1", 1));
  ASSERT_TRUE(::IsWindowVisible(popup));
  tray.OnTrayIconMessage(WM_LBUTTONDOWN);  // hides, timer stopped
  tray.OnTrayIconMessage(WM_LBUTTONDOWN);  // shows
  pump_for(1600ms);
  EXPECT_TRUE(::IsWindowVisible(popup));
}

TEST_F(Tray, DocumentClosingDeletesTheIconAndThePopup) {
  tray.AddMessage(message("a", "1"));
  HWND popup = tray.popup().m_hWnd;
  ASSERT_TRUE(::IsWindow(popup));
  tray.OnDocumentClosing();
  EXPECT_FALSE(::IsWindow(popup));
  EXPECT_EQ(requests("2"), 1);
  tray.RemoveDocumentMessages(&doc);
  EXPECT_EQ(tray.GetMessageCount(), 0u);
  EXPECT_EQ(tray.popup().m_hWnd, nullptr);
  // Without an icon in the shell there is nothing to delete.
  CSystemTrayNotifier quiet;
  Fake_document other;
  quiet.SetDocument(&other, &other);
  quiet.OnDocumentClosing();
  quiet.RemoveDocumentMessages(&other);
  EXPECT_TRUE(other.trace.empty());
}

// In the flat look the popup fades in to alpha 200; without it, it is opaque at once.
TEST_F(Tray, FadesInOnlyInTheFlatLook) {
  const unsigned mode = GetUIMode();
  SetUIMode(mode & ~ui_mode::flat);
  {
    CSystemTrayNotifier plain;
    plain.SetDocument(&doc, &doc);
    plain.AddMessage(message("a", "1"));
    ASSERT_NE(plain.popup().m_hWnd, nullptr);
    EXPECT_FALSE(plain.popup().fades());
    EXPECT_FALSE(::GetWindowLongA(plain.popup().m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_TRUE(::IsWindowVisible(plain.popup().m_hWnd));
  }
  SetUIMode(mode | ui_mode::flat);
  tray.AddMessage(message("b", "1"));
  HWND popup = tray.popup().m_hWnd;
  ASSERT_TRUE(tray.popup().fades());
  EXPECT_EQ(tray.popup().fade_duration(), 200);
  EXPECT_TRUE(::GetWindowLongA(popup, GWL_EXSTYLE) & WS_EX_LAYERED);
  BYTE alpha = 0;
  DWORD flags = 0;
  EXPECT_TRUE(pump_until([&] {
    return ::GetLayeredWindowAttributes(popup, nullptr, &alpha, &flags) && (flags & LWA_ALPHA) && alpha == 200;
  }));
  SetUIMode(mode);
}

// A request the worker has not taken yet is replaced by the next one.
TEST(Shell_icon_worker, NewestRequestReplacesAnUntakenOne) {
  std::mutex lock;
  std::condition_variable cv;
  bool entered = false, released = false;
  std::vector<DWORD> commands;
  CShellIconNotifyThread& worker = CShellIconNotifyThread::instance();
  worker.set_shell_call([&](DWORD command, NOTIFYICONDATAA*) {
    std::unique_lock g(lock);
    commands.push_back(command);
    entered = true;
    cv.notify_all();
    cv.wait_for(g, 5s, [&] { return released; });
    return TRUE;
  });
  auto request = [](DWORD command) {
    auto r = std::make_unique<Shell_icon_request>();
    r->command = command;
    return r;
  };
  ASSERT_TRUE(worker.post(request(NIM_ADD)));
  {
    std::unique_lock g(lock);
    ASSERT_TRUE(cv.wait_for(g, 5s, [&] { return entered; }));
  }
  ASSERT_TRUE(worker.post(request(NIM_MODIFY)));
  ASSERT_TRUE(worker.post(request(NIM_DELETE)));
  {
    std::unique_lock g(lock);
    released = true;
    cv.notify_all();
    ASSERT_TRUE(cv.wait_for(g, 5s, [&] { return commands.size() >= 2; }));
  }
  std::this_thread::sleep_for(200ms);
  {
    std::lock_guard g(lock);
    EXPECT_EQ(commands, (std::vector<DWORD>{NIM_ADD, NIM_DELETE}));
  }
  worker.set_shell_call({});
}

// The icon locator over a taskbar of this process: a "Shell_TrayWnd" with its
// "TrayNotifyWnd" and the toolbar whose buttons carry (owner, icon id) records.
class Locator : public ::testing::Test {
protected:
  void SetUp() override {
    if (::FindWindowA("Shell_TrayWnd", nullptr)) GTEST_SKIP() << "a taskbar runs already";
    INITCOMMONCONTROLSEX init{sizeof init, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&init);
    for (const char* name : {"Shell_TrayWnd", "TrayNotifyWnd"}) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = ::DefWindowProcA;
      wc.hInstance = ::GetModuleHandleA(nullptr);
      wc.lpszClassName = name;
      ::RegisterClassA(&wc);
    }
    taskbar = ::CreateWindowExA(WS_EX_TOOLWINDOW, "Shell_TrayWnd", "", WS_POPUP | WS_VISIBLE, 0, 700, 800, 40, nullptr,
                                nullptr, nullptr, nullptr);
    area = ::CreateWindowExA(0, "TrayNotifyWnd", "", WS_CHILD | WS_VISIBLE, 600, 0, 200, 40, taskbar, nullptr, nullptr,
                             nullptr);
    toolbar = ::CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NODIVIDER, 10, 5,
                                180, 30, area, nullptr, nullptr, nullptr);
    ASSERT_NE(toolbar, nullptr);
    ::SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    owner = taskbar;
    for (std::size_t i = 0; i < records.size(); ++i) {
      TBBUTTON b{};
      b.iBitmap = I_IMAGENONE;
      b.idCommand = static_cast<int>(100 + i);
      b.fsState = TBSTATE_ENABLED | (i == 2 ? TBSTATE_HIDDEN : 0);
      b.fsStyle = BTNS_BUTTON;
      b.dwData = reinterpret_cast<DWORD_PTR>(&records[i]);
      ::SendMessageA(toolbar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&b));
    }
    records[0] = {owner, 7};
    records[1] = {owner, 8};
    records[2] = {owner, 9};
  }
  void TearDown() override {
    if (taskbar) ::DestroyWindow(taskbar);
  }
  struct Record {
    HWND owner;
    UINT id;
  };
  std::array<Record, 3> records{};
  HWND taskbar = nullptr, area = nullptr, toolbar = nullptr, owner = nullptr;
};

TEST_F(Locator, FindsTheButtonOfTheOwnerAndIconId) {
  EXPECT_EQ(CTrayIconPosition::notification_area_window(), toolbar);
  for (const UINT id : {7u, 8u}) {
    CTrayIconPosition locator;
    locator.set(owner, static_cast<long>(id));
    POINT p{-1, -1};
    ASSERT_EQ(locator.locate(p), 1) << id;
    RECT button{};
    ::SendMessageA(toolbar, TB_GETITEMRECT, id - 7, reinterpret_cast<LPARAM>(&button));
    ::MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&button), 2);
    EXPECT_EQ(p.x, button.left + 4) << id;
    EXPECT_EQ(p.y, button.top + 6) << id;
  }
  // A hidden button, another window's icon or an unknown id: the notification area's corner.
  RECT whole{};
  ::GetWindowRect(toolbar, &whole);
  struct Case {
    HWND owner;
    long id;
  };
  for (const Case c : {Case{owner, 9}, Case{area, 7}, Case{owner, 10}}) {
    CTrayIconPosition locator;
    locator.set(c.owner, c.id);
    POINT p{-1, -1};
    EXPECT_EQ(locator.locate(p), 0) << c.id;
    EXPECT_EQ(p.x, whole.left + 4) << c.id;
    EXPECT_EQ(p.y, whole.top + 6) << c.id;
  }
}

TEST(Locator_without_taskbar, PointsAtTheScreensCornerOrNotAtAll) {
  if (::FindWindowA("Shell_TrayWnd", nullptr)) GTEST_SKIP() << "a taskbar runs";
  CTrayIconPosition unset;
  POINT p{5, 5};
  EXPECT_EQ(unset.locate(p), -1);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 5);
  CTrayIconPosition locator;
  locator.set(::GetDesktopWindow(), 1);
  EXPECT_EQ(locator.locate(p), 0);
  EXPECT_EQ(p.x, ::GetSystemMetrics(SM_CXSCREEN) - 36);
  EXPECT_EQ(p.y, ::GetSystemMetrics(SM_CYSCREEN) - 14);
}

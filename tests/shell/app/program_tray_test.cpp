// The document's tray messages in the real kavra.exe: a script adds them, a
// click on a line runs its Basic action (whose store changes are saved), the
// tray icon's callback toggles the popup, and closing removes the icon.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "assistance/tray/tray_messages.h"
#include "platform/kernel/store/store_archive.h"
#include "support/kavra_process.h"

namespace {

using namespace kavra_test;

class KavraTray : public Kavra_program {
protected:
  std::string bin_folder() { return windows_path(build_folder() + "/bin"); }

  // The icon id the trace gives for the first icon request; 0 when none.
  UINT traced_icon_id() {
    const std::string t = trace_text();
    const std::string mark = "tray icon request 0 icon ";
    const std::size_t at = t.find(mark);
    return at == std::string::npos ? 0 : static_cast<UINT>(std::stoul(t.substr(at + mark.size())));
  }

  std::int32_t activity_count(const std::string& path, int& new_ones) {
    kernel::Store_archive archive;
    new_ones = 0;
    if (archive.open(path, bin_folder(), 0) != kernel::open_loaded) return -1;
    kernel::qItem* road = archive.store().GetQItem("Road");
    kernel::qCollection* activities = road ? road->get_collection("Activities") : nullptr;
    if (!activities) return -1;
    for (std::int32_t i = 0; i < activities->GetItemsNo(); ++i)
      if (kernel::qItem* a = activities->GetItemAtPos(i); a && a->get_property_str("Name") == "New activity")
        ++new_ones;
    return activities->GetItemsNo();
  }

  // A shown menu of the process.
  static HWND wait_menu(DWORD pid) {
    HWND found = nullptr;
    for (int i = 0; i < 200 && !found; ++i) {
      found = kavra_test::find_process_window(pid, "#32768", [](HWND w) { return ::IsWindowVisible(w) != FALSE; });
      if (!found) std::this_thread::sleep_for(50ms);
    }
    return found;
  }

  static bool wait_visible(HWND w, bool visible) {
    for (int i = 0; i < 200; ++i) {
      if ((::IsWindowVisible(w) != FALSE) == visible) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
};

}  // namespace

TEST_F(KavraTray, ScriptMessagesRunTheirActionsWhenClicked) {
  const std::string project = sample_copy("tray.vsp");
  int new_before = 0;
  const std::int32_t before = activity_count(project, new_before);
  ASSERT_GT(before, 0);
  // The first message's action adds an activity to the project (self) and answers
  // its duration, 1; the second one's answers 0 and stays.
  const std::string code =
      R"(a = system.TrayAddMessage(\"Add an activity\", 0, Road, \"self.Add4TaskInsertTool().Duration\", 0, 0) : )"
      R"(b = system.TrayAddMessage(\"Only looked at\", 0, 0, \"Road.Activities.Count * 0\", 0, 0) : )"
      R"(r = system.TraySetCloseAction(\"Road.Activities.Count\") : )"
      R"(r = system.TraySetMenuText(\"Save the project=57603\") : )"
      R"(r = system.TrayRemoveMessage(77) : If a <> 1 Or b <> 2 Then x = Unexpected.Name)";
  Kavra_process p(exe, "\"" + project + "\" /e \"" + code + "\"", trace, errors);
  ASSERT_TRUE(wait_trace("tray message added 2")) << trace_text() << error_text();
  ASSERT_TRUE(wait_trace("idle:")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  HWND popup = p.find_window("VQTrayMessageWnd");
  ASSERT_NE(main, nullptr);
  ASSERT_NE(popup, nullptr);
  const UINT icon = traced_icon_id();
  ASSERT_NE(icon, 0u) << trace_text();
  EXPECT_EQ(trace_text().find("tray message removed"), std::string::npos) << "an unknown id removed something";

  // Shown at the bottom right of the work area.
  EXPECT_TRUE(::IsWindowVisible(popup));
  RECT w, d;
  ::GetWindowRect(popup, &w);
  ::GetWindowRect(::GetDesktopWindow(), &d);
  std::optional<Tray_rect> taskbar;
  if (HWND bar = ::FindWindowA("Shell_TrayWnd", nullptr)) {
    RECT t;
    ::GetWindowRect(bar, &t);
    taskbar = Tray_rect{t.left, t.top, t.right, t.bottom};
  }
  const Tray_rect work = tray_work_area({d.left, d.top, d.right, d.bottom}, taskbar);
  EXPECT_EQ(w.right, work.right);
  EXPECT_EQ(w.bottom, work.bottom);
  const LONG two_lines = w.bottom - w.top;

  // The first line: its action adds the activity and answers 1, so it goes.
  const LPARAM first_line = MAKELPARAM(30, 25);
  ::PostMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, first_line);
  ASSERT_TRUE(wait_trace("tray action 1 answered 1")) << trace_text();
  ASSERT_TRUE(wait_trace("tray message removed 1")) << trace_text();
  // The other one is the first line now; its answer 0 keeps it.
  ::PostMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, first_line);
  ASSERT_TRUE(wait_trace("tray action 2 answered 0")) << trace_text();
  ::GetWindowRect(popup, &w);
  EXPECT_LT(w.bottom - w.top, two_lines);
  EXPECT_TRUE(::IsWindowVisible(popup));
  EXPECT_EQ(trace_text().find("tray message removed 2"), std::string::npos);

  // The icon's callback to the main frame brings the document's frame forward and
  // toggles the popup; another icon's does nothing.
  HWND client = ::FindWindowExA(main, nullptr, "MDIClient", nullptr);
  ASSERT_NE(client, nullptr);
  auto active = [client] { return reinterpret_cast<HWND>(::SendMessageA(client, WM_MDIGETACTIVE, 0, 0)); };
  HWND document_frame = active();
  ASSERT_NE(document_frame, nullptr);
  ::PostMessageA(main, WM_COMMAND, 0xE130, 0);  // Window > New Window
  for (int i = 0; i < 200 && active() == document_frame; ++i) std::this_thread::sleep_for(50ms);
  ASSERT_NE(active(), document_frame) << "no second frame";
  ::PostMessageA(main, WM_APP + 100, icon, WM_LBUTTONDOWN);
  EXPECT_TRUE(wait_visible(popup, false));
  EXPECT_EQ(active(), document_frame);
  ::PostMessageA(main, WM_APP + 100, icon + 1, WM_LBUTTONDOWN);
  ::SendMessageA(main, WM_NULL, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(popup));
  ::PostMessageA(main, WM_APP + 100, icon, WM_LBUTTONDOWN);
  EXPECT_TRUE(wait_visible(popup, true));

  // The close button hides the popup and runs the close action.
  HWND close = ::GetDlgItem(popup, 1);
  ASSERT_NE(close, nullptr);
  ::PostMessageA(close, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  ::PostMessageA(close, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  EXPECT_TRUE(wait_trace("tray close action ran")) << trace_text();
  EXPECT_TRUE(wait_visible(popup, false));

  // The icon's menu, built from the script's text, sends its command to the main window.
  ::PostMessageA(main, WM_APP + 100, icon, WM_RBUTTONDOWN);
  HWND menu = wait_menu(p.id());
  ASSERT_NE(menu, nullptr);
  ::PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(wait_trace("save: " + project + " ok")) << trace_text();
  close_and_wait(p);
  // Closing the document deleted its icon.
  EXPECT_NE(trace_text().find("tray icon request 2 icon " + std::to_string(icon)), std::string::npos) << trace_text();

  int new_after = 0;
  EXPECT_EQ(activity_count(project, new_after), before + 1);
  EXPECT_EQ(new_after, new_before + 1);
}

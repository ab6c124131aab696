// "Printing to file" as a user fills it: the caller's ending strings shown, the
// typed file name and strings handed back on OK and kept in the registry for the
// next print; Cancel keeps nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "dialogs/win/file_printing_dialog.h"

namespace {

using namespace std::chrono_literals;

std::string text_of(HWND dialog, int id) {
  // Zeroed, so a control that is not found reads as an empty string; text past 255 characters is
  // cut.
  char text[256] = {};
  ::SendMessageA(::GetDlgItem(dialog, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

void set_text(HWND dialog, int id, const char* text) {
  ::SendMessageA(::GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// Polls every 25 ms, up to 200 times, so it gives up with null after about five seconds.
HWND wait_dialog() {
  for (int i = 0; i < 200; ++i) {
    // FindWindow also returns hidden windows, so visibility is checked before the fields are
    // touched.
    if (HWND dialog = ::FindWindowA(nullptr, "Printing to file"); dialog && ::IsWindowVisible(dialog)) return dialog;
    std::this_thread::sleep_for(25ms);
  }
  return nullptr;
}

class File_printing : public ::testing::Test {
protected:
  // The key outlives the process, so one left by an earlier run would break the checks that
  // nothing is stored yet.
  void SetUp() override { ::RegDeleteKeyA(HKEY_CURRENT_USER, ending_strings_key); }
  void TearDown() override { ::RegDeleteKeyA(HKEY_CURRENT_USER, ending_strings_key); }
};

TEST_F(File_printing, OkHandsBackTheEntriesAndKeepsTheEndingStrings) {
  EXPECT_FALSE(stored_ending_strings());
  auto made = std::make_unique<CFilePrintingDlg>();
  CFilePrintingDlg& dialog = *made;
  dialog.m_strEndLine = std::string("13,10");
  dialog.m_strEndPage = std::string("12");
  // "unread" differs from the expected empty name, so a thread that never reached the dialog fails
  // the check.
  std::string shown_line, shown_page, shown_file = "unread";
  // DoModal blocks this thread until the dialog closes, so a second thread plays the user.
  std::thread user([&] {
    HWND window = wait_dialog();
    if (!window) return;
    shown_line = text_of(window, CFilePrintingDlg::end_line_id);
    shown_page = text_of(window, CFilePrintingDlg::end_page_id);
    shown_file = text_of(window, CFilePrintingDlg::file_name_id);
    // WM_SETTEXT is sent and returns once handled, so both fields are filled before the posted
    // IDOK is processed.
    set_text(window, CFilePrintingDlg::file_name_id, "C:\\out\\plan.txt");
    set_text(window, CFilePrintingDlg::end_page_id, "12,10");
    ::PostMessageA(window, WM_COMMAND, IDOK, 0);
  });
  const INT_PTR result = dialog.DoModal();
  // The thread writes the shown_ strings by reference; they may be read only after the join.
  user.join();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(shown_line, "13,10");
  EXPECT_EQ(shown_page, "12");
  EXPECT_EQ(shown_file, "");
  EXPECT_EQ(dialog.m_strFileName, "C:\\out\\plan.txt");
  EXPECT_EQ(dialog.m_strEndLine, "13,10");
  EXPECT_EQ(dialog.m_strEndPage, "12,10");
  const std::optional<Ending_strings> stored = stored_ending_strings();
  // Stops here when nothing was stored, since the lines below dereference the optional.
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->end_line, "13,10");
  EXPECT_EQ(stored->end_page, "12,10");
}

TEST_F(File_printing, CancelKeepsNothing) {
  auto made = std::make_unique<CFilePrintingDlg>();
  CFilePrintingDlg& dialog = *made;
  dialog.m_strEndLine = std::string("10");
  dialog.m_strEndPage = std::string("10,10");
  std::thread user([&] {
    HWND window = wait_dialog();
    if (!window) return;
    // Typed so that the empty m_strFileName below proves Cancel dropped it.
    set_text(window, CFilePrintingDlg::file_name_id, "C:\\out\\never.txt");
    ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  user.join();
  EXPECT_EQ(dialog.m_strFileName, "");
  EXPECT_FALSE(stored_ending_strings());
}

}  // namespace

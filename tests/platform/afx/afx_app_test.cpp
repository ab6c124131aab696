// The application object: idle loop, profile, recent files and the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <shlwapi.h>

#include "platform/afx/afxwin.h"

namespace {

// Runs the message loop through a fixed script: every idle count is recorded, the third pass posts
// a kick message and the fourth ends the loop with exit code 3.
class CLoopApp : public CWinApp {
public:
  CLoopApp() : CWinApp("AfxLoopTest") {}
  // The base result is dropped, since it would end idle time after count 1. Counts 0 and 1 return
  // TRUE and count 2 returns FALSE, so the loop then blocks until the message posted in that same
  // pass wakes it.
  BOOL OnIdle(LONG lCount) override {
    m_counts.push_back(lCount);
    CWinApp::OnIdle(lCount);
    if (m_counts.size() == 3) ::PostThreadMessageA(GetCurrentThreadId(), WM_KICKIDLE, 0, 0);
    if (m_counts.size() == 4) PostQuitMessage(3);
    return lCount < 2;  // two more calls, then wait
  }
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KICKIDLE) ++m_kicksFiltered;
    return CWinApp::PreTranslateMessage(pMsg);
  }
  std::vector<LONG> m_counts;
  int m_kicksFiltered = 0;
};

TEST(WinAppLoopTest, RunCallsIdleWithRisingCountAndEndsOnQuit) {
  CLoopApp app;
  // Stays on the message loop even without a main window; the idle handler posts WM_QUIT.
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "main"));
  app.m_pMainWnd = frame;
  // Creating the window may leave messages queued, and one of them could restart the idle count
  // midway, so the queue is emptied before Run.
  MSG pending;
  while (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&pending);
  // The qualified name bypasses virtual dispatch, so this runs the CWinThread loop itself,
  // whatever CWinApp does in its own Run.
  int code = app.CWinThread::Run();
  EXPECT_EQ(code, 3);
  ASSERT_GE(app.m_counts.size(), 4u);
  EXPECT_EQ(app.m_counts[0], 0);
  EXPECT_EQ(app.m_counts[1], 1);
  EXPECT_EQ(app.m_counts[2], 2);
  // The kick message posted at the third pass was fetched but neither filtered nor
  // dispatched; like any message it starts idle time again at 0.
  EXPECT_EQ(app.m_kicksFiltered, 0);
  EXPECT_EQ(app.m_counts[3], 0);
  frame->DestroyWindow();
  MSG msg;
  // Leftover messages are discarded without dispatch, so that a later test on this thread starts
  // with an empty queue.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}

TEST(WinAppLoopTest, BaseIdleAsksForExactlyOneMorePass) {
  CWinApp app("AfxIdle");
  EXPECT_TRUE(app.OnIdle(0));
  EXPECT_FALSE(app.OnIdle(1));
  EXPECT_FALSE(app.OnIdle(5));
}

// SetRegistryKey sends the profile calls to a maker key under HKEY_CURRENT_USER\Software, with a
// subkey for the profile name, so a test can drop all it wrote by deleting one key.
class ProfileTest : public ::testing::Test {
protected:
  // A key of each test's own: ctest runs the tests side by side in one prefix.
  void SetUp() override {
    maker = std::string("KavraTestMaker_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    key = "Software\\" + maker;
    // A run that broke off before TearDown may have left values behind, and a lookup that expects
    // a default would find them.
    SHDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    app.SetRegistryKey(maker.c_str());
  }
  void TearDown() override { SHDeleteKeyA(HKEY_CURRENT_USER, key.c_str()); }
  std::string maker, key;
  CWinApp app{"Kavra 10.1"};
};

TEST_F(ProfileTest, ValuesRoundTripUnderTheApplicationKey) {
  EXPECT_STREQ(app.m_pszProfileName, "Kavra 10.1");
  EXPECT_TRUE(app.WriteProfileInt("Settings", "WarningLevel", 3));
  EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "value with spaces"));
  BYTE data[44];
  // The pattern runs from 0 to 43 * 5 = 215, so it fits a BYTE without wrapping, and a shifted
  // copy would differ.
  for (int i = 0; i < 44; ++i) data[i] = static_cast<BYTE>(i * 5);
  EXPECT_TRUE(app.WriteProfileBinary("", "Application state", data, sizeof data));

  EXPECT_EQ(app.GetProfileInt("Settings", "WarningLevel", 1), 3u);
  EXPECT_EQ(app.GetProfileInt("Settings", "Missing", 1), 1u);
  EXPECT_STREQ(app.GetProfileString("Settings", "Name"), "value with spaces");
  EXPECT_STREQ(app.GetProfileString("Settings", "Missing", "dflt"), "dflt");
  // GetProfileBinary allocates the buffer it returns; the caller owns it and frees it with
  // delete[].
  LPBYTE out = nullptr;
  UINT n = 0;
  ASSERT_TRUE(app.GetProfileBinary("", "Application state", &out, &n));
  ASSERT_EQ(n, 44u);
  EXPECT_EQ(memcmp(out, data, 44), 0);
  delete[] out;

  // The value sits where other programs look for it.
  HKEY h;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (key + "\\Kavra 10.1\\Settings").c_str(), 0, KEY_READ, &h), ERROR_SUCCESS);
  DWORD v = 0, cb = sizeof v;
  EXPECT_EQ(RegQueryValueExA(h, "WarningLevel", nullptr, nullptr, reinterpret_cast<LPBYTE>(&v), &cb), ERROR_SUCCESS);
  EXPECT_EQ(v, 3u);
  RegCloseKey(h);

  // A null value deletes the entry, a null entry the section.
  EXPECT_TRUE(app.WriteProfileString("Settings", "Name", nullptr));
  EXPECT_STREQ(app.GetProfileString("Settings", "Name", "gone"), "gone");
  EXPECT_TRUE(app.WriteProfileString("Settings", nullptr, nullptr));
  EXPECT_EQ(app.GetProfileInt("Settings", "WarningLevel", 9), 9u);
}

TEST_F(ProfileTest, RecentFileListOrdersDedupesAndPersists) {
  app.LoadStdProfileSettings(3);
  ASSERT_NE(app.m_pRecentFileList, nullptr);
  CRecentFileList& mru = *app.m_pRecentFileList;
  EXPECT_EQ(mru.GetSize(), 3);
  mru.Add("C:\\p\\a.vsp");
  mru.Add("C:\\p\\b.vsp");
  mru.Add("C:\\P\\A.VSP");  // same file, other case: moves to the front
  EXPECT_STREQ(mru[0], "C:\\P\\A.VSP");
  EXPECT_STREQ(mru[1], "C:\\p\\b.vsp");
  EXPECT_TRUE(mru[2].IsEmpty());
  // From A, b, empty the list becomes c, A, b and then d, c, A; b is pushed out because adding A
  // again had made A the newer one.
  mru.Add("C:\\p\\c.vsp");
  mru.Add("C:\\p\\d.vsp");  // the oldest falls off
  EXPECT_STREQ(mru[0], "C:\\p\\d.vsp");
  EXPECT_STREQ(mru[2], "C:\\P\\A.VSP");
  mru.WriteList();
  // Entry names count from 1 while slots count from 0, so slot 0 is stored as File1.
  EXPECT_STREQ(app.GetProfileString("Recent File List", "File1"), "C:\\p\\d.vsp");
  EXPECT_STREQ(app.GetProfileString("Recent File List", "File3"), "C:\\P\\A.VSP");

  mru.Remove(0);
  EXPECT_STREQ(mru[0], "C:\\p\\c.vsp");
  EXPECT_TRUE(mru[2].IsEmpty());
  mru.WriteList();  // an emptied slot is removed from the profile
  EXPECT_STREQ(app.GetProfileString("Recent File List", "File3", "none"), "none");

  // A second list with the same section and entry format holds nothing of its own, so what it
  // shows after ReadList came from the profile.
  CRecentFileList again(0, "Recent File List", "File%d", 3);
  again.ReadList();
  EXPECT_STREQ(again[0], "C:\\p\\c.vsp");
  EXPECT_STREQ(again[1], "C:\\P\\A.VSP");
}

// Each row is an argument vector with the program name first, which is not taken as a file: alone
// it yields FileNew and an empty name. Both / and - introduce a switch.
TEST(CommandLineTest, ParsesFilesAndSwitches) {
  struct Case {
    std::vector<const char*> args;
    int shell;
    const char* file;
  } cases[] = {
      {{"kavra.exe"}, CCommandLineInfo::FileNew, ""},
      {{"kavra.exe", "c:\\a.vsp"}, CCommandLineInfo::FileOpen, "c:\\a.vsp"},
      {{"kavra.exe", "/p", "x.vsp"}, CCommandLineInfo::FilePrint, "x.vsp"},
      {{"kavra.exe", "-Unregister"}, CCommandLineInfo::AppUnregister, ""},
      {{"kavra.exe", "/dde"}, CCommandLineInfo::FileDDE, ""},
  };
  for (const Case& c : cases) {
    CCommandLineInfo info;
    CWinApp::ParseArguments(info, static_cast<int>(c.args.size()), const_cast<char**>(c.args.data()));
    EXPECT_EQ(info.m_nShellCommand, c.shell) << c.args.size();
    EXPECT_STREQ(info.m_strFileName, c.file);
  }
  CCommandLineInfo pt;
  const char* args[] = {"k", "/pt", "f.vsp", "printer", "driver", "port"};
  CWinApp::ParseArguments(pt, 6, const_cast<char**>(args));
  EXPECT_EQ(pt.m_nShellCommand, CCommandLineInfo::FilePrintTo);
  EXPECT_STREQ(pt.m_strPrinterName, "printer");
  EXPECT_STREQ(pt.m_strPortName, "port");
  CCommandLineInfo emb;
  const char* e[] = {"k", "-Embedding"};
  CWinApp::ParseArguments(emb, 2, const_cast<char**>(e));
  EXPECT_TRUE(emb.m_bRunEmbedded);
  EXPECT_FALSE(emb.m_bShowSplash);
}

// m_fail makes Serialize throw before it writes a byte, so one document can show a failed save and
// then a good one.
class CSaveDoc : public CDocument {
public:
  void Serialize(CArchive& ar) override {
    if (m_fail) AfxThrowArchiveException(CArchiveException::generic);
    if (ar.IsStoring()) ar << CString("payload");
  }
  bool m_fail = false;
};

// A failed save may report through a message box; answering IDOK at once keeps the test from
// waiting for a user.
class CQuietApp : public CWinApp {
public:
  CQuietApp() : CWinApp("AfxSave") {}
  int DoMessageBox(LPCSTR, UINT, UINT) override { return IDOK; }
};

TEST(DocumentSaveTest, FailedSaveKeepsModifiedFlagAndNeverDeletesAnExistingFile) {
  CQuietApp app;
  char dir[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  GetTempFileNameA(dir, "kds", 0, path);  // the file exists
  CSaveDoc doc;
  // The document lives on the stack, so the framework must not delete it.
  doc.m_bAutoDelete = FALSE;
  doc.SetModifiedFlag();
  doc.m_fail = true;
  EXPECT_FALSE(doc.DoSave(path));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_NE(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(doc.GetPathName().IsEmpty());  // the path is set only after a successful save
  doc.m_fail = false;
  EXPECT_TRUE(doc.DoSave(path));
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(doc.GetPathName().IsEmpty());
  DeleteFileA(path);
}

}  // namespace

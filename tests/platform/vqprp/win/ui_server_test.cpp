// The user-interface server's data entries: logged in by server with a mode
// and a window, logged out one by one or by the windows of a host, and gone
// with their windows.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/vqprp/win/vq_app.h"

namespace {

// A host window with two children, the second holding a grandchild.
struct Windows {
  HWND host = nullptr, first = nullptr, second = nullptr, inner = nullptr, other = nullptr;
  Windows() {
    // None of these windows has WS_VISIBLE: the tests need only live handles and the parent links
    // between them.
    host = ::CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    first = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, host, nullptr, nullptr, nullptr);
    second = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, host, nullptr, nullptr, nullptr);
    // The parent here is second, not host, so the host reaches inner only through second. That
    // tells a walk over all descendants from one over direct children.
    inner = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, second, nullptr, nullptr, nullptr);
    other = ::CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPED, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
  }
  ~Windows() {
    // Destroying host takes its three descendants along, so only the two top-level windows are
    // listed. IsWindow covers a test that has already destroyed host itself.
    for (HWND w : {host, other})
      if (::IsWindow(w)) ::DestroyWindow(w);
  }
};

TEST(UIServer, EntriesAreLoggedInByServerAndOutOneByOne) {
  CUIServer ui;
  CFitServer a, b;
  EXPECT_FALSE(ui.LoginDataEntry(nullptr, 1, false));
  EXPECT_FALSE(ui.LoginDataEntry(&a, 0, false)) << "mode 0 takes no operations";
  EXPECT_EQ(ui.GetEntryCount(), 0u);

  EXPECT_TRUE(ui.LoginDataEntry(&a, 1, false));
  EXPECT_TRUE(ui.LoginDataEntry(&b, 2, false));
  EXPECT_TRUE(ui.LoginDataEntry(&a, 3, false)) << "again: the mode replaced";
  EXPECT_EQ(ui.GetEntryCount(), 2u);
  EXPECT_EQ(ui.GetEntryMode(&a), 3);
  EXPECT_TRUE(ui.HasEntry(&b));

  EXPECT_TRUE(ui.LogoutDataEntry(&a, false));
  EXPECT_FALSE(ui.LogoutDataEntry(&a, false)) << "out once";
  EXPECT_FALSE(ui.LogoutDataEntry(nullptr, false));
  EXPECT_FALSE(ui.HasEntry(&a));
  // GetEntryMode answers 0 for a server without an entry. No entry can hold that value, since
  // login refuses mode 0.
  EXPECT_EQ(ui.GetEntryMode(&a), 0);
  EXPECT_TRUE(ui.HasEntry(&b));
}

TEST(UIServer, TheEntriesOfAHostsWindowsGoButTheKeptWindowsAndTheOthers) {
  Windows w;
  CFitServer at_host, at_first, at_second, at_inner, at_other, windowless;
  struct Case {
    const char* name;
    HWND parent, keep;
    int gone;
    bool host, first, second, inner;
  };
  // Four entries sit on the host's windows. Keeping first removes host, second and inner, which
  // makes 3; keeping second also spares inner below it, so only host and first go, which makes 2.
  const Case cases[] = {
      {"the host, keeping the first", w.host, w.first, 3, false, true, false, false},
      {"the host, keeping the second and its child", w.host, w.second, 2, false, false, true, true},
      {"the second alone", w.second, nullptr, 2, true, true, false, false},
      {"no host", nullptr, w.first, 0, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case logs out entries, so it starts from an empty server; the windows and the
    // CFitServer objects are reused.
    CUIServer ui;
    ui.LoginDataEntry(&at_host, 1, false, w.host);
    ui.LoginDataEntry(&at_first, 1, false, w.first);
    ui.LoginDataEntry(&at_second, 1, false, w.second);
    ui.LoginDataEntry(&at_inner, 1, false, w.inner);
    ui.LoginDataEntry(&at_other, 1, false, w.other);
    ui.LoginDataEntry(&windowless, 1, false);
    EXPECT_EQ(ui.LogoutDataEntriesFromWnd(c.parent, c.keep, false), c.gone);
    EXPECT_EQ(ui.HasEntry(&at_host), c.host);
    EXPECT_EQ(ui.HasEntry(&at_first), c.first);
    EXPECT_EQ(ui.HasEntry(&at_second), c.second);
    EXPECT_EQ(ui.HasEntry(&at_inner), c.inner);
    EXPECT_TRUE(ui.HasEntry(&at_other)) << "a window of another host stays";
    EXPECT_TRUE(ui.HasEntry(&windowless)) << "an entry of no window stays";
  }
}

TEST(UIServer, AnEntryGoesWithItsWindow) {
  Windows w;
  CUIServer ui;
  CFitServer at_inner, at_other;
  ui.LoginDataEntry(&at_inner, 2, false, w.inner);
  ui.LoginDataEntry(&at_other, 1, false, w.other);
  ::DestroyWindow(w.host);
  // No logout is called for at_inner: its window died as a grandchild of the destroyed host, and
  // that alone removes the entry.
  EXPECT_FALSE(ui.HasEntry(&at_inner));
  EXPECT_EQ(ui.GetEntryCount(), 1u);
  EXPECT_TRUE(ui.HasEntry(&at_other));
}

}  // namespace

// The sizes a page of a tab control asks of its host: a page that asks for
// nothing special shows its visible children, and the host's page area is
// the largest any page wants, never below a page's least size.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/vqprp/win/vq_dialogs.h"

namespace {

struct Sized_page : CVQPage {
  int special_cx = 0, special_cy = 0;  // 0: no special size
  int least_cx = 0, least_cy = 0;      // 0: no least size
  bool WantSpecialSize(int* cx, int* cy) const override {
    // The width alone decides: a special_cy set while special_cx is 0 is ignored and the base
    // class answers.
    if (!special_cx) return CVQPage::WantSpecialSize(cx, cy);
    *cx = special_cx;
    *cy = special_cy;
    return true;
  }
  bool GetMinimalDialogSize(CSize* size) const override {
    if (!least_cx) return CVQPage::GetMinimalDialogSize(size);
    size->cx = least_cx;
    size->cy = least_cy;
    return true;
  }
};

class Page_sizes : public ::testing::Test {
protected:
  void SetUp() override {
    // The host is never shown, so IsWindowVisible would be false for every child. The difference
    // between shown and hidden children must come from their own WS_VISIBLE style.
    host = ::CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500, nullptr, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(host);
  }
  void TearDown() override {
    // The page windows go first, then the page objects, then the host. Destroying the host first
    // would take the page windows down from outside while their objects still live.
    for (auto& page : pages)
      if (page->m_hWnd) page->DestroyWindow();
    pages.clear();
    ::DestroyWindow(host);
  }
  // A page of 400 by 300 pixels with children at these rectangles, hidden
  // where `shown` says false.
  Sized_page& page_with(const std::vector<RECT>& children, const std::vector<bool>& shown = {}) {
    // Each page is held by pointer, so a reference returned earlier stays valid when a later call
    // makes the vector grow.
    pages.push_back(std::make_unique<Sized_page>());
    Sized_page& page = *pages.back();
    page.CreateIndirect(layout->get(), CWnd::FromHandle(host));
    EXPECT_TRUE(page.m_hWnd);
    // The template's 200 by 150 are dialog units, whose size in pixels depends on the font, so the
    // page is set to exact pixels here.
    page.SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    for (std::size_t i = 0; i < children.size(); ++i) {
      const RECT& r = children[i];
      // Children beyond the end of `shown` are visible, so an empty list shows them all.
      const bool visible = i >= shown.size() || shown[i];
      ::CreateWindowExA(0, "STATIC", "c", WS_CHILD | (visible ? WS_VISIBLE : 0), r.left, r.top, r.right - r.left,
                        r.bottom - r.top, page.m_hWnd, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    }
    return page;
  }

  HWND host = nullptr;
  std::unique_ptr<Dialog_template> layout = std::make_unique<Dialog_template>("", 200, 150, WS_CHILD | DS_CONTROL);
  std::vector<std::unique_ptr<Sized_page>> pages;
};

TEST_F(Page_sizes, APageAskingNothingShowsItsVisibleChildren) {
  struct Case {
    const char* what;
    std::vector<RECT> children;
    std::vector<bool> shown;
    LONG cx, cy;
  };
  // One margin serves both axes: the smaller of the least left and the least top. In the first
  // case that is min(10, 12) = 10, so the far edges 210 and 60 give 220 by 70. In the second only
  // the first child counts: 110 + 10 and 32 + 10.
  const Case cases[] = {
      {"two children: their far edges and the smaller margin before them",
       {{10, 12, 110, 32}, {10, 40, 210, 60}},
       {},
       220,
       70},
      {"a hidden child is not shown", {{10, 12, 110, 32}, {10, 40, 380, 290}}, {true, false}, 120, 42},
      {"a child at the corner: no margin", {{0, 0, 50, 20}}, {}, 50, 20},
      {"no visible children: the client size", {{5, 5, 30, 30}}, {false}, 400, 300},
  };
  for (const Case& c : cases) {
    Sized_page& page = page_with(c.children, c.shown);
    int cx = -1, cy = -1;
    EXPECT_FALSE(page.WantSpecialSize(&cx, &cy)) << c.what;
    CSize least;
    EXPECT_FALSE(page.GetMinimalDialogSize(&least)) << c.what;
    CSize optimal;
    EXPECT_EQ(page.CalcOptimalSize(&optimal), &optimal) << c.what;
    EXPECT_EQ(optimal.cx, c.cx) << c.what;
    EXPECT_EQ(optimal.cy, c.cy) << c.what;
    EXPECT_TRUE(page.CanUnlink()) << c.what;
  }
}

TEST_F(Page_sizes, TheHostsPageAreaIsTheLargestAPageWantsAndNoneBelowItsLeast) {
  CVQDlgTabCtrl tabs;
  EXPECT_EQ(tabs.GetPagesWantedSize().cx, 0) << "no pages: no size";
  Sized_page& plain = page_with({{8, 8, 208, 108}});  // 216 by 116
  tabs.AddPage("plain", 0, 0, &plain, 0, 0);
  EXPECT_EQ(tabs.GetPagesWantedSize().cx, 216);
  EXPECT_EQ(tabs.GetPagesWantedSize().cy, 116);
  // By its children this page would want 608 by 408; the special size replaces that altogether.
  Sized_page& special = page_with({{8, 8, 600, 400}});
  special.special_cx = 304;
  special.special_cy = 90;  // its children are not asked
  tabs.AddPage("special", 0, 0, &special, 0, 0);
  EXPECT_EQ(tabs.GetPagesWantedSize().cx, 304);
  // Width and height are maximised separately: 304 comes from the special page, 116 still from the
  // plain one.
  EXPECT_EQ(tabs.GetPagesWantedSize().cy, 116);
  // The child alone would ask for 48 by 28. The least size raises that to 250 by 180, of which
  // only the height exceeds what the other pages want.
  Sized_page& least = page_with({{4, 4, 44, 24}});
  least.least_cx = 250;
  least.least_cy = 180;
  tabs.AddPage("least", 0, 0, &least, 0, 0);
  EXPECT_EQ(tabs.GetPagesWantedSize().cx, 304);
  EXPECT_EQ(tabs.GetPagesWantedSize().cy, 180) << "a page's least size holds over what it shows";
}

}  // namespace

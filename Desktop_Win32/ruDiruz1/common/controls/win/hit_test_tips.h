#pragma once
// Tool tips of a window that answers CWnd::OnToolHitTest: a tip window of
// its own (shown over an inactive window too), told at each mouse move of
// the tool under the mouse, which replaces the one before it. The window
// hands its mouse messages to filter() and ends the tips when destroyed.

#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <string>

#include "platform/afx/afxwin.h"

class Hit_test_tips {
public:
  // the framework's flag for a tip shown whether or not the window is active
  static constexpr UINT always_tip = 0x40000000;

  Hit_test_tips() = default;
  ~Hit_test_tips() { destroy(); }
  Hit_test_tips(const Hit_test_tips&) = delete;
  Hit_test_tips& operator=(const Hit_test_tips&) = delete;

  // Makes the tip window for the owner once.
  void enable(HWND owner);
  void destroy();
  [[nodiscard]] HWND window() const noexcept { return m_hTip; }
  // A mouse message of the owner: the tool under a moving mouse, then the
  // message relayed to the tip.
  void filter(const CWnd& owner, UINT message, WPARAM wParam, LPARAM lParam);

private:
  HWND m_hTip = nullptr;
  INT_PTR m_nTool = -1;
  TOOLINFOA m_tool{};
};

// A tip's text, kept in one buffer of the module that the next call
// replaces (at most `limit` characters); the text a tool info points at.
char* keep_tip_text(const std::string& text, std::size_t limit = 500);

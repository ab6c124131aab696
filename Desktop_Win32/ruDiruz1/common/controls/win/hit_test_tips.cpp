#include "common/controls/win/hit_test_tips.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

void Hit_test_tips::enable(HWND owner) {
  if (m_hTip || !owner) return;
  m_hTip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                             AfxGetInstanceHandle(), nullptr);
}

void Hit_test_tips::destroy() {
  if (m_hTip) ::DestroyWindow(m_hTip);
  m_hTip = nullptr;
  m_nTool = -1;
}

void Hit_test_tips::filter(const CWnd& owner, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_hTip) return;
  if (message == WM_MOUSEMOVE) {
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    const INT_PTR tool = owner.OnToolHitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), &info);
    if (tool != m_nTool || (tool != -1 && !::EqualRect(&info.rect, &m_tool.rect))) {
      if (m_nTool != -1) ::SendMessageA(m_hTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&m_tool));
      m_nTool = -1;
      if (tool != -1) {
        info.uFlags &= ~always_tip;
        if (::SendMessageA(m_hTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info))) {
          m_tool = info;
          m_tool.lpszText = nullptr;
          m_nTool = tool;
        }
      }
    }
  }
  MSG msg{owner.m_hWnd, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {}};
  ::GetCursorPos(&msg.pt);
  ::SendMessageA(m_hTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

char* keep_tip_text(const std::string& text, std::size_t limit) {
  static std::vector<char> kept;
  const std::size_t n = std::min(text.size(), limit);
  kept.assign(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  kept.push_back('\0');
  return kept.data();
}

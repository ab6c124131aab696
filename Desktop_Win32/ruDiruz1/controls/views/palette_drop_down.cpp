#include "controls/views/palette_drop_down.h"

#include <cstring>

namespace {

// Appends a string as UTF-16 (the template's texts are ASCII).
void put_wide(std::string& bytes, const char* text) {
  for (const char* c = text;; ++c) {
    const char16_t u = static_cast<unsigned char>(*c);
    bytes.append(reinterpret_cast<const char*>(&u), 2);
    if (!*c) break;
  }
}
template <class T>
void put(std::string& bytes, T value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void align(std::string& bytes, std::size_t to) {
  while (bytes.size() % to) bytes.push_back('\0');
}

// The drop-down's template: 149 x 82 dialog units, "MS Sans Serif" 8, one
// "PaletteControl" (id 1, "Custom1") at 0, 0, 134 x 75.
std::string palette_template() {
  std::string t;
  DLGTEMPLATE head{};
  head.style = WS_POPUP | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
  head.cdit = 1;
  head.cx = 149;
  head.cy = 82;
  t.append(reinterpret_cast<const char*>(&head), sizeof head);
  put<std::uint16_t>(t, 0);  // no menu
  put<std::uint16_t>(t, 0);  // the dialog class
  put<std::uint16_t>(t, 0);  // no title
  put<std::uint16_t>(t, 8);
  put_wide(t, "MS Sans Serif");
  align(t, 4);
  DLGITEMTEMPLATE item{};
  item.style = WS_CHILD | WS_VISIBLE;
  item.cx = 134;
  item.cy = 75;
  item.id = 1;
  t.append(reinterpret_cast<const char*>(&item), sizeof item);
  put_wide(t, palette_control_class);
  put_wide(t, "Custom1");
  put<std::uint16_t>(t, 0);  // no creation data
  return t;
}

}  // namespace

CPaletteCmbDlg::CPaletteCmbDlg(CWnd* parent) : CDialog(3128u, parent), m_template(palette_template()) {
  register_palette_control_class();
  InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEA>(m_template.data()), parent);
}

CPaletteCmbDlg::~CPaletteCmbDlg() {
  if (m_palette.m_hWnd) m_palette.DestroyWindow();
}

void CPaletteCmbDlg::SetSource(int cell, const std::string& source, CColorManager* manager) {
  m_palette.SetOwnerList(manager);
  m_palette.StartSelection(cell, source);
}

void CPaletteCmbDlg::DoDataExchange(CDataExchange* pDX) { DDX_Control(pDX, 1, m_palette); }

BOOL CPaletteCmbDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const SIZE preferred = m_palette.GetPreferredSize();
  ::SetWindowPos(m_palette.m_hWnd, nullptr, 0, 0, preferred.cx, preferred.cy, SWP_NOZORDER | SWP_NOMOVE);
  m_size = {preferred.cx + 6, preferred.cy + 16};
  RECT main{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd && frame->m_hWnd != m_hWnd) ::GetClientRect(frame->m_hWnd, &main);
  const palette::Box at = palette::drop_down_rect({m_anchor.left, m_anchor.top, m_anchor.right, m_anchor.bottom},
                                                  m_size.cx, m_size.cy, {main.left, main.top, main.right, main.bottom});
  ::SetWindowPos(m_hWnd, nullptr, at.left, at.top, at.width(), at.height(), SWP_NOZORDER);
  if (m_initial != palette::no_cell) m_palette.SetValue(m_initial);
  ::SetFocus(m_palette.m_hWnd);
  if (m_palette.IsDropDownMode()) ::SetCapture(m_palette.m_hWnd);
  return FALSE;  // the focus is set
}

BOOL CPaletteCmbDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    const bool accept = msg->wParam == VK_RETURN;
    if (!owner_allows(accept)) return TRUE;
    if (accept && m_palette.m_hWnd) {
      // the palette takes the focused colour first
      ::SendMessageA(m_palette.m_hWnd, WM_KEYDOWN, VK_RETURN, 1);
      if (m_palette.GetCloseCode() != CPaletteControl::closed_with_colour) return TRUE;
    }
    EndDialog(accept ? IDOK : IDCANCEL);
    return TRUE;
  }
  if (msg->message == WM_CLOSE && msg->hwnd == m_hWnd) {
    if (!owner_allows(true)) return FALSE;
    EndDialog(IDOK);
    return TRUE;
  }
  return FALSE;
}

LRESULT CPaletteCmbDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDBLCLK:
      EndDialog(IDOK);
      return 0;
    case WM_CLOSE:
      if (m_palette.GetCloseCode() == CPaletteControl::closed_with_colour) {
        if (owner_allows(true)) EndDialog(IDOK);
      } else if (owner_allows(false)) {
        EndDialog(IDCANCEL);
      }
      return 0;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

bool run_palette_drop_down(HWND owner, const RECT& screen_cell, CColorManager& colours, std::uint32_t modes,
                           std::uint32_t& colour) {
  CPaletteCmbDlg drop_down(owner ? CWnd::FromHandle(owner) : nullptr);
  drop_down.SetUserPaletteMode((modes & 2u) ? 1 : 0);
  drop_down.SetLockPaletteMode((modes & 1u) != 0);
  drop_down.SetLocalMode((modes & 2u) != 0);
  drop_down.SetAnchorRect(screen_cell.left, screen_cell.top, screen_cell.right, screen_cell.bottom);
  drop_down.SetSource(0, "", &colours);
  drop_down.SetValue(colour);
  if (drop_down.DoModal() != IDOK) return false;
  colour = drop_down.GetValue();
  return true;
}

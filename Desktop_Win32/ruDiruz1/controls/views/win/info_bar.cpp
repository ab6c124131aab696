/*
 * Draws a one-line bar with the icon and title of the item shown; content and look come from
 * sensor expressions that a per-document template supplies. Registering a template number stores
 * it and runs CreateButtons on the document's live bars, which loads the expressions, applies
 * visibility and, with an enabled desktop object, makes three caption buttons. Sensor changes
 * arrive in on_visibility and on_look, which show, hide or invalidate the bar, and paint then
 * reads the sensors again. The desktop pointer, the template map and the list of live bars are
 * shared by the whole file and belong to the UI thread.
 */
#include "controls/views/win/info_bar.h"

#include <algorithm>
#include <map>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/binding/templates_container.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/viz_os/file_names.h"
#include "platform/vudure/ui_settings.h"
#include "platform/vudure/win/gdi_objects.h"

namespace {

// Borrowed: nothing here deletes it. While it is null, bars make no buttons and a click on an
// existing button does nothing.
iInfo_bar_desktop* g_desktop = nullptr;
std::map<const iStore_document*, std::uint32_t> g_templates;  // per document (UI thread only)
// The constructor adds a bar and the destructor removes it, so a bar can be listed before it has a
// window.
std::vector<CInfoBarCtrl*> g_bars;                           // the live bars, oldest first

// Position n holds id n + 1, in the order of CInfoBarCtrl::Sensor; sensor_class relies on position
// 0 being the visibility sensor.
iSensor_id g_sensor_ids[] = {iSensor_id{1}, iSensor_id{2}, iSensor_id{3}, iSensor_id{4}, iSensor_id{5},
                             iSensor_id{6}, iSensor_id{7}, iSensor_id{8}, iSensor_id{9}};

// COLOR_BTNFACE halfway to white.
COLORREF light_face() {
  // Each channel is averaged with 255 in whole numbers, so 192 becomes (192 + 255) / 2 = 223.
  const COLORREF c = ::GetSysColor(COLOR_BTNFACE);
  return RGB((GetRValue(c) + 255) / 2, (GetGValue(c) + 255) / 2, (GetBValue(c) + 255) / 2);
}

// Bit 4 of the UI mode selects the compact look, which overrides the template's colours and font.
// It is read on each call, so a change of mode takes effect at the next paint.
bool compact_mode() { return (GetUIMode() & 4) != 0; }

}  // namespace

void set_info_bar_desktop(iInfo_bar_desktop* desktop) noexcept { g_desktop = desktop; }
iInfo_bar_desktop* info_bar_desktop() noexcept { return g_desktop; }

bool register_info_bar_class() {
  // Registration runs at the first call; later calls repeat that first answer, a failure included.
  static const bool registered =
      AfxRegisterControlClass(info_bar_class, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(15)), ::LoadCursor(nullptr, IDC_ARROW)) !=
      FALSE;
  return registered;
}

// --- the buttons ---

LRESULT CInfoBarButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) return 0;  // the bar places its buttons
  return CPushButton::WindowProc(message, wParam, lParam);
}

void CInfoBarButton::DrawBody(HDC dc, const RECT& rc) {
  const int saved = ::SaveDC(dc);
  if (compact_mode()) {
    HBRUSH face = ::CreateSolidBrush(light_face());
    ::FillRect(dc, &rc, face);
    ::DeleteObject(face);
    DrawPushFace(dc, rc, IsPressed(), false);
  } else {
    const bool pressed = IsPressed();
    RECT r = rc;
    if (m_nGlyph == dot_glyph) {
      ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
      // A released dot sits one pixel up and left of the centre, so pressing the button seems to
      // push it down and right.
      const int shift = pressed ? 0 : 1;
      const int cx = (rc.left + rc.right) / 2 - shift;
      const int cy = (rc.top + rc.bottom) / 2 - shift;
      // Right and bottom are exclusive, so this is a 3 by 3 square: with cx = 8 it covers columns
      // 7 to 9.
      RECT dot{cx - 1, cy - 1, cx + 2, cy + 2};
      ::FillRect(dc, &dot, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    } else {
      ::DrawFrameControl(dc, &r, DFC_CAPTION,
                         (m_nGlyph == close_glyph ? DFCS_CAPTIONCLOSE : DFCS_CAPTIONMIN) | (pressed ? DFCS_PUSHED : 0));
    }
  }
  ::RestoreDC(dc, saved);
}

void CInfoBarButton::OnBodyClick() {
  // Looked up at the click, since the desktop may have been removed after the buttons were made.
  iInfo_bar_desktop* desktop = info_bar_desktop();
  if (!desktop) return;
  switch (m_nGlyph) {
    case close_glyph:
      desktop->CloseCurrentEntry();
      break;
    case minimise_glyph:
      desktop->MinimiseCurrentEntry();
      break;
    default:
      desktop->ShowDesktop();
      break;
  }
}

// --- the bar ---

iSensor_class& CInfoBarCtrl::sensor_class() {
  static iSensor_class c("CInfoBarCtrl", nullptr, 1, 9, 0);
  static const bool registered = [] {
    c.register_sensor(g_sensor_ids[0], 0x448, &sensor_member_handler<CInfoBarCtrl, &CInfoBarCtrl::on_visibility>);
    // Sensor 1 goes to on_visibility; the other eight change only the look, so they share a
    // handler that just invalidates.
    for (std::size_t i = 1; i < std::size(g_sensor_ids); ++i)
      c.register_sensor(g_sensor_ids[i], 0x448, &sensor_member_handler<CInfoBarCtrl, &CInfoBarCtrl::on_look>);
    return true;
  }();
  (void)registered;
  return c;
}

// Title and icon get expressions here, so a bar has content before a template is loaded. The other
// sensors start without one, and the drawing code then uses its built-in defaults.
CInfoBarCtrl::CInfoBarCtrl(const iSensor_class* sensor_class) : CFitServer(1, -1, 0, 0, 0) {
  sensor_set_sensor_class(sensor_class ? sensor_class : &CInfoBarCtrl::sensor_class());
  SensorSetExpression(title_sensor, "self");
  SensorSetExpression(icon_sensor, "50");
  g_bars.push_back(this);
}

// The bar leaves the list first, so a template registered while the window is being destroyed
// cannot find it. The window goes here, while the button objects its child windows belong to still
// exist.
CInfoBarCtrl::~CInfoBarCtrl() {
  std::erase(g_bars, this);
  if (m_hWnd) DestroyWindow();
}

BOOL CInfoBarCtrl::Create(const RECT& rect, CWnd* parent, UINT id) {
  register_info_bar_class();
  return CWnd::CreateEx(0, info_bar_class, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

// An empty expression means "not set"; the callers then choose a default instead of reading the
// value as 0.
bool CInfoBarCtrl::has_expression(std::int32_t sensor) const { return !SensorGetExpression(sensor).empty(); }

long CInfoBarCtrl::whole(std::int32_t sensor) { return control_whole_number(SensorGetValue(sensor)); }

void CInfoBarCtrl::apply_visibility() {
  // a bar without a visibility expression shows
  const bool show = !has_expression(visible_sensor) || whole(visible_sensor) != 0;
  ShowWindow(show ? SW_SHOW : SW_HIDE);
  // The size in this WM_SIZE is a nominal 1 by 1, so the parent has to measure itself rather than
  // read it from the message.
  if (HWND parent = ::GetParent(m_hWnd)) ::SendMessageA(parent, WM_SIZE, SIZE_RESTORED, MAKELPARAM(1, 1));
}

void CInfoBarCtrl::CreateButtons(std::uint32_t template_number) {
  if (!m_hWnd) {
    ::MessageBoxA(nullptr, "Inicjacja InfoBar'a bez HWND!!!", nullptr, MB_OK);
    return;
  }
  iStore_document* document = GetDocument();
  // Without a document or store the sensors keep the expressions they have.
  if (kernel::qStore* store = document ? document->document_store() : nullptr) {
    CTemplatesContainer templates(*store);
    (void)templates.SetSensorsExpression(template_number, *this);
  }
  if (!m_bForcedVisible) apply_visibility();
  Invalidate(TRUE);
  // m_pClose stands for all three buttons: once it is set, later calls reload the expressions and
  // leave the buttons alone.
  if (!g_desktop || !g_desktop->IsEnabled(document) || m_pClose) return;
  // The buttons start with no size; LayoutButtons gives them their places below.
  const RECT none{0, 0, 0, 0};
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  m_pClose = std::make_unique<CInfoBarButton>(CInfoBarButton::close_glyph);
  m_pMinimize = std::make_unique<CInfoBarButton>(CInfoBarButton::minimise_glyph);
  m_pDot = std::make_unique<CInfoBarButton>(CInfoBarButton::dot_glyph);
  m_pClose->Create("", style, none, this, 1);
  m_pMinimize->Create("", style, none, this, 2);
  m_pDot->Create("", style, none, this, 2);
  LayoutButtons();
}

// Places the buttons from the right edge. In a client area of 200 by 20 with a menu size of 18, a
// button is 16 by 14 and its top is 1 + (18 - 14) / 2 = 3. Close is at 184, minimise at 166 and
// the dot at 150, so there is a gap of 2 after minimise and none after the dot.
void CInfoBarCtrl::LayoutButtons() {
  if (!m_pClose || !m_hWnd) return;
  RECT rc;
  GetClientRect(&rc);
  rc.top += 1;
  rc.bottom -= 1;
  const int menu = ::GetSystemMetrics(SM_CYMENUSIZE);
  const int w = std::min(menu, 16);
  const int h = std::min(menu, 14);
  const int top = rc.top + (rc.bottom - rc.top - h) / 2;
  const auto place = [&](CInfoBarButton* b, int left) {
    if (b && b->m_hWnd) ::MoveWindow(b->m_hWnd, left, top, w, h, TRUE);
  };
  place(m_pClose.get(), rc.right - w);
  place(m_pMinimize.get(), rc.right - 2 * w - 2);
  place(m_pDot.get(), rc.right - 3 * w - 2);
}

// The window is shown with either value; the flag decides whether the visibility sensor is obeyed
// afterwards.
void CInfoBarCtrl::ShowBar(bool on) {
  m_bForcedVisible = on;
  if (m_hWnd) ShowWindow(SW_SHOW);
}

std::string CInfoBarCtrl::TitleText() {
  const variant v = SensorGetValue(title_sensor);
  // an item shows by its name
  if (v.GetTypeCode() == variant::vt_item)
    if (auto* item = dynamic_cast<kernel::qItem*>(v.GetItem())) return item->GetName();
  return Var2String(v).str();
}

void CInfoBarCtrl::RefreshFromSensor(bool redraw) {
  // the title as last painted: the kernel may have read the new one already
  const std::string before = m_strShownTitle;
  // Drops the sensor's stored value, so that TitleText reads a new one; this happens even when no
  // redraw is asked for.
  SensorInvalidate_Idx(SensorIdToIdx(title_sensor));
  const std::string after = TitleText();
  if (!redraw || before == after || !m_hWnd) return;
  Invalidate(TRUE);
  // Paints now instead of waiting for the message queue, and paint records the new title for the
  // next comparison.
  UpdateWindow();
}

void CInfoBarCtrl::OnShownChanged() {
  // This must come before apply_visibility, which would otherwise decide on the previous item's
  // value.
  sensor_controller().invalidate_all(*this);
  if (!m_hWnd) return;
  if (!m_bForcedVisible && has_expression(visible_sensor)) apply_visibility();
  Invalidate(TRUE);
}

void CInfoBarCtrl::on_visibility(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (!m_hWnd || m_bForcedVisible) return;
  apply_visibility();
}

void CInfoBarCtrl::on_look(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (m_hWnd) Invalidate(TRUE);
}

// The compact look wins over the template's colour, and that wins over the system's shadow colour.
COLORREF CInfoBarCtrl::BackgroundColour() {
  if (compact_mode()) return light_face();
  if (has_expression(background_sensor)) return static_cast<COLORREF>(whole(background_sensor));
  return ::GetSysColor(COLOR_BTNSHADOW);
}

HFONT CInfoBarCtrl::MakeTitleFont(HDC dc) {
  LOGFONTA lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  if (compact_mode()) {
    lf.lfHeight = -12;
    lf.lfWeight = FW_BOLD;
    lstrcpynA(lf.lfFaceName, "Arial CE", LF_FACESIZE);
    return ::CreateFontIndirectA(&lf);
  }
  const std::string face = has_expression(font_face_sensor) ? Var2String(SensorGetValue(font_face_sensor)).str() : "";
  lstrcpynA(lf.lfFaceName, face.empty() ? "Arial" : face.c_str(), LF_FACESIZE);
  // A negative height asks for the character height in pixels. A size of 10 points at 96 dpi gives
  // MulDiv(10, 96, 72) = 13, so -13.
  lf.lfHeight = has_expression(font_size_sensor)
                    ? -::MulDiv(static_cast<int>(whole(font_size_sensor)), ::GetDeviceCaps(dc, LOGPIXELSY), 72)
                    : -14;
  // Bold is the default: the weight drops only when the template has an expression and it gives
  // less than 1.
  lf.lfWeight = has_expression(bold_sensor) && whole(bold_sensor) < 1 ? FW_DONTCARE : FW_BOLD;
  lf.lfItalic = has_expression(italic_sensor) && whole(italic_sensor) != 0 ? TRUE : FALSE;
  return ::CreateFontIndirectA(&lf);
}

void CInfoBarCtrl::paint() {
  ++m_nPaints;
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  const int saved = ::SaveDC(dc);
  RECT rc;
  GetClientRect(&rc);
  const COLORREF back = BackgroundColour();
  HBRUSH brush = ::CreateSolidBrush(back);
  ::FillRect(dc, &rc, brush);
  ::DeleteObject(brush);

  int text_left = rc.left + 3;
  const int height = rc.bottom - rc.top;
  // The icon is a square 2 pixels lower than the bar. A bar 20 high gets an icon of 18 at y = 1,
  // and the title then starts at 3 + 18 + 3 = 24.
  const int s = height - 2;
  const variant icon_value = SensorGetValue(icon_sensor);
  const long icon = control_whole_number(icon_value);
  if (s > 0 && !icon_value.IsEmpty() && icon > 0) {
    const int y = s >= height ? 1 : rc.top + (height - s) / 2;
    if (HICON h = vudure_icon(static_cast<int>(icon), s))
      ::DrawIconEx(dc, rc.left + 3, y, h, s, s, 0, nullptr, DI_NORMAL);
    else
      draw_icon_mark(dc, icon, RECT{rc.left + 3, y, rc.left + 3 + s, y + s});
    text_left += s + 3;
  }

  HFONT font = MakeTitleFont(dc);
  HGDIOBJ old = ::SelectObject(dc, font);
  const std::string title = TitleText();
  // Recorded at the paint, so RefreshFromSensor compares with what is on the screen.
  m_strShownTitle = title;
  if (compact_mode()) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::SetBkMode(dc, TRANSPARENT);
    RECT text{text_left, rc.top, rc.right, rc.bottom};
    const std::wstring wide = viz_os::wide_text(title);
    ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  } else {
    ::SetBkColor(dc, back);
    ::SetTextColor(dc, has_expression(text_colour_sensor) ? static_cast<COLORREF>(whole(text_colour_sensor)) : 0);
    utf8_text_out(dc, text_left, rc.top + 1, 0, nullptr, title);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  ::RestoreDC(dc, saved);
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CInfoBarCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // paint fills the whole client area, so erasing first would only add flicker.
      return TRUE;
    case WM_PAINT:
      paint();
      return 0;
    case WM_SIZE: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      LayoutButtons();
      return r;
    }
    case WM_LBUTTONDOWN:
      // a click with Ctrl is the explorer's (Back and Forward)
      if ((wParam & MK_CONTROL) && ::GetParent(m_hWnd)) {
        // The casts to short keep the sign, as a captured mouse can report negative coordinates.
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::MapWindowPoints(m_hWnd, ::GetParent(m_hWnd), &at, 1);
        // The parent gets the point in its own client coordinates and its answer is returned; the
        // bar's own click handling is skipped.
        return ::SendMessageA(::GetParent(m_hWnd), message, wParam, MAKELPARAM(at.x, at.y));
      }
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

std::uint32_t info_bar_for_document(const iStore_document* document) {
  const auto it = g_templates.find(document);
  return it == g_templates.end() ? 0 : it->second;
}

int register_info_bar_for_document(std::uint32_t template_number, iStore_document* document) {
  if (!document) return 0;
  // Replaces an earlier number. It is stored before the rebuilds, so a bar made during one can
  // already look it up.
  g_templates[document] = template_number;
  int rebuilt = 0;
  // The loop walks a copy, and looks each bar up in g_bars before touching it, because an earlier
  // rebuild may have deleted it.
  const std::vector<CInfoBarCtrl*> bars = g_bars;  // a rebuild may make or drop bars
  for (CInfoBarCtrl* bar : bars)
    if (std::find(g_bars.begin(), g_bars.end(), bar) != g_bars.end() && bar->GetDocument() == document &&
        bar->m_hWnd) {
      bar->CreateButtons(template_number);
      ++rebuilt;
    }
  return rebuilt;
}

// The key is the document's address, so an entry left after the document is gone would apply to a
// new document at the same address. Bars keep the expressions already loaded.
void forget_info_bar_for_document(const iStore_document* document) { g_templates.erase(document); }

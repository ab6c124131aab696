/*
 * Shows a caption, given by an expression or by its window text, as a static in one of three ways:
 * the standard window paints it, OnPaint paints it in a font and colour of its own, or the parent
 * draws it with no window at all. Data changes come in through sensors whose handlers mostly just
 * invalidate; the caption is read again when painting, through GetDisplayText. m_bWindowless
 * decides whether a repaint goes to the own window or to a rectangle of the parent, and
 * m_bCustomFont whether OnPaint draws itself. The parent pointer is not owned and is still used in
 * the destructor, so the parent object must outlive a windowless static.
 */
#include "controls/edit/win/static_control.h"

#include "controls/edit/win/control_window_class.h"
#include "platform/viz_os/file_names.h"
#include "platform/vudure/ui_settings.h"
#include "platform/zoZE010/default_charset.h"

namespace {

const bool g_static_class = register_control_window_class(static_control_class);

}  // namespace

BEGIN_MESSAGE_MAP(CVQStatic, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChanging)
END_MESSAGE_MAP()

iSensor_id CVQStatic::caption_sensor{0};
iSensor_id CVQStatic::bold_sensor{1};
iSensor_id CVQStatic::italic_sensor{2};
iSensor_id CVQStatic::underline_sensor{3};
iSensor_id CVQStatic::strike_out_sensor{4};
iSensor_id CVQStatic::face_sensor{5};
iSensor_id CVQStatic::size_sensor{6};
iSensor_id CVQStatic::colour_sensor{7};

// The sensors are registered once, on the first call. The six font sensors share a handler because
// a change of any of them needs a new font handle; caption and colour need only a repaint.
iSensor_class& CVQStatic::sensor_class() {
  static iSensor_class c("CVQStatic", &CFitDlgControl::sensor_class(), 1, 8, 0);
  static const bool registered = [] {
    c.register_sensor(caption_sensor, 0x448, &sensor_member_handler<CVQStatic, &CVQStatic::OnCaptionChanged>);
    for (iSensor_id* id : {&bold_sensor, &italic_sensor, &underline_sensor, &strike_out_sensor, &face_sensor,
                           &size_sensor})
      c.register_sensor(*id, 0x448, &sensor_member_handler<CVQStatic, &CVQStatic::OnFontChanged>);
    c.register_sensor(colour_sensor, 0x448, &sensor_member_handler<CVQStatic, &CVQStatic::OnColourChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

namespace {
// Stands below the sensor ids because globals of one file are initialised in the order they are
// defined: the ids have their numbers before they are registered.
const iSensor_class& g_static_sensors = CVQStatic::sensor_class();
}  // namespace

CVQStatic::CVQStatic(const iSensor_class* subclass)
    : CFitDlgControl(subclass ? subclass : &CVQStatic::sensor_class()) {
  (void)g_static_class;
  (void)g_static_sensors;
}

CVQStatic::~CVQStatic() {
  // A windowless static leaves its letters on the parent, so its rectangle is repainted there. A
  // real window goes before the font it paints with.
  if (m_bWindowless) invalidate_shown(true);
  if (m_hWnd) DestroyWindow();
  if (m_hFont) ::DeleteObject(m_hFont);
}

// Maps the order of the font texts to the sensors, whose ids run in another order: text 1 is the
// size, but its sensor has id 6. The index must be 0 to 6; it is not checked.
iSensor_id& CVQStatic::sensor_of_text(int text) {
  static iSensor_id* const by_text[7] = {&bold_sensor,       &size_sensor, &italic_sensor, &underline_sensor,
                                         &strike_out_sensor, &face_sensor, &colour_sensor};
  return *by_text[text];
}

BOOL CVQStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id, bool own_class) {
  // The style code must be set before this call to reach a standard static. The style should carry
  // no alignment of its own: SS_CENTER (1) or-ed with SS_RIGHT (2) gives 3, which is SS_ICON.
  if (m_nStyleCode == static_rules::right) style |= SS_RIGHT;
  if (m_nStyleCode == static_rules::centred) style |= SS_CENTER;
  m_bOwnClass = own_class;
  return CWnd::CreateEx(0, own_class ? static_control_class : "STATIC", text, style, rect, parent, id);
}

bool CVQStatic::CreateWindowless(const std::string& text, const RECT& rect, CWnd* parent, UINT id) {
  if (!parent || !parent->m_hWnd) return false;
  m_bWindowless = true;
  m_bOwnClass = false;
  m_rcWindowless = rect;
  m_pParent = parent;
  m_sWindowText = text;
  // Lets GetShownText answer before the first paint.
  m_sShownText = text;
  m_nWindowId = static_cast<int>(id);
  invalidate_shown(true);
  return true;
}

bool CVQStatic::TakeWindow() {
  if (!m_bWindowless) return m_hWnd != nullptr;
  // Must come before the flag is cleared: invalidate_shown goes by it to find the parent's
  // rectangle, where the old drawing has to be erased.
  invalidate_shown(true);
  m_bWindowless = false;
  const DWORD style = WS_CHILD | (m_nState == control_state::hidden ? 0 : WS_VISIBLE);
  if (!Create(m_sWindowText.c_str(), style, m_rcWindowless, m_pParent, static_cast<UINT>(m_nWindowId), false))
    return false;
  // A new window starts with the system font and enabled, so the parent's font, used for drawing
  // until now, and a disabled state are carried over.
  if (const LRESULT font = ::SendMessageA(m_pParent->m_hWnd, WM_GETFONT, 0, 0))
    ::SendMessageA(m_hWnd, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  if (m_nState == control_state::disabled) ::EnableWindow(m_hWnd, FALSE);
  return true;
}

bool CVQStatic::shown_somewhere() const {
  if (m_bWindowless) return m_pParent && m_pParent->m_hWnd && ::IsWindow(m_pParent->m_hWnd);
  return window_exists();
}

// For a windowless static the erase argument has no effect: the parent's rectangle is always
// erased, since new letters would otherwise be drawn over the old ones.
void CVQStatic::invalidate_shown(bool erase) {
  if (!m_bWindowless) {
    if (window_exists()) ::InvalidateRect(m_hWnd, nullptr, erase ? TRUE : FALSE);
    return;
  }
  // the parent's background is what shows between the letters
  if (shown_somewhere()) ::InvalidateRect(m_pParent->m_hWnd, &m_rcWindowless, TRUE);
}

void CVQStatic::MoveWindowless(const RECT& rect) {
  if (::EqualRect(&rect, &m_rcWindowless)) return;
  invalidate_shown(true);
  m_rcWindowless = rect;
  invalidate_shown(true);
}

std::string CVQStatic::GetShownText() {
  if (!m_bWindowless) return window_exists() ? AfxGetWindowText(m_hWnd) : std::string();
  return m_sShownText;
}

void CVQStatic::PaintWindowless(HDC dc) {
  if (!m_bWindowless || m_nState == control_state::hidden) return;
  // as a standard static takes its value as its text when it paints (first:
  // a value without a text raises before the context is changed)
  m_sShownText = GetDisplayText();
  RECT r = m_rcWindowless;
  // over the parent's own background (erased with the rectangle), in the parent's font
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_pParent->m_hWnd, WM_GETFONT, 0, 0));
  HGDIOBJ old_font = ::SelectObject(dc, font ? font : ::GetStockObject(SYSTEM_FONT));
  const COLORREF old_text = ::SetTextColor(
      dc, ::GetSysColor(m_nState == control_state::disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  const int old_mode = ::SetBkMode(dc, TRANSPARENT);
  // Without DT_NOPREFIX an "&" underlines the next letter, as in a standard static; OnPaint sets
  // the flag and shows the "&" itself.
  UINT format = DT_EXPANDTABS | DT_WORDBREAK;
  if (m_nStyleCode == static_rules::right) format |= DT_RIGHT;
  if (m_nStyleCode == static_rules::centred) format |= DT_CENTER;
  const std::wstring text = viz_os::wide_text(m_sShownText);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  ::SetBkMode(dc, old_mode);
  ::SetTextColor(dc, old_text);
  ::SelectObject(dc, old_font);
}

// An empty expression means no caption, and GetDisplayText then falls back to the window text. The
// copy in m_sCaption is what OnPaint compares with "self"; both members are set before the string
// is moved away.
void CVQStatic::SetCaptionExpression(std::string expression) {
  m_sCaption = expression;
  m_bNoCaption = expression.empty();
  SensorSetExpression_Idx(SensorIdToIdx(caption_sensor.id), std::move(expression));
}

void CVQStatic::SetFontSpec(const static_rules::Font_record* record) {
  if (!record) {
    m_bCustomFont = false;
    return;
  }
  m_bCustomFont = true;
  m_record = *record;
  RebuildFont();
}

void CVQStatic::SetFontExpressions(const std::string (&texts)[7]) {
  for (int i = 0; i < 7; ++i) m_sFontTexts[i] = texts[i];
  ApplyFontExpressions();
}

// An empty text is skipped and its sensor keeps any earlier expression. That value is not used,
// because choice() and GetTextColour look at the text before they read the sensor.
void CVQStatic::ApplyFontExpressions() {
  for (int i = 0; i < 7; ++i)
    if (!m_sFontTexts[i].empty()) SensorSetExpression(sensor_of_text(i).id, m_sFontTexts[i]);
}

void CVQStatic::PrimeFontSensors() {
  for (int i = 0; i < 7; ++i)
    if (!m_sFontTexts[i].empty()) (void)SensorGetValue(sensor_of_text(i).id);
}

// Collects the sources for choose_font: nullopt stands for "no expression", which differs from an
// expression with an empty value. The colour is left out, as GetTextColour works it out.
static_rules::Font_choice CVQStatic::choice() {
  static_rules::Font_sources s;
  auto take = [&](int text) -> std::optional<variant> {
    if (m_sFontTexts[text].empty()) return std::nullopt;
    return SensorGetValue(sensor_of_text(text).id);
  };
  s.bold = take(bold_text);
  s.size = take(size_text);
  s.italic = take(italic_text);
  s.underline = take(underline_text);
  s.strike_out = take(strike_out_text);
  s.face = take(face_text);
  s.record = m_bCustomFont ? &m_record : nullptr;
  return static_rules::choose_font(s);
}

void CVQStatic::RebuildFont() {
  const static_rules::Font_choice f = choice();
  LOGFONTA font{};
  HDC dc = ::GetDC(window_exists() ? m_hWnd : nullptr);
  // Points to pixels, rounded: size 8 at 96 dpi is 8 * 96 / 72 = 10.67, so 11. The minus sign asks
  // for the height of the characters, not of the cell.
  font.lfHeight = -::MulDiv(f.size, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  ::ReleaseDC(window_exists() ? m_hWnd : nullptr, dc);
  font.lfWeight = f.weight();
  font.lfItalic = f.italic ? 1 : 0;
  font.lfUnderline = f.underline ? 1 : 0;
  font.lfStrikeOut = f.strike_out ? 1 : 0;
  font.lfCharSet = static_cast<BYTE>(vqGetDefaultCharSet());
  // Cuts a longer face name to 31 characters and the closing zero.
  lstrcpynA(font.lfFaceName, f.face.c_str(), LF_FACESIZE);
  m_font = font;
  if (m_hFont) ::DeleteObject(m_hFont);
  m_hFont = ::CreateFontIndirectA(&m_font);
}

void CVQStatic::StartFontPreview() {
  // Keeps GetDisplayText from showing the value of "self" as a caption, and OnPaint from starting
  // the preview again at each paint; Run clears it to start over.
  m_bNoCaption = true;
  m_bFontPreview = true;
  std::string texts[7];
  for (int i = 0; i < 7; ++i) texts[i] = static_rules::preview_expressions[i];
  SetFontExpressions(texts);
  PrimeFontSensors();
}

std::string CVQStatic::GetDisplayText() {
  if (!m_bNoCaption) return SensorGetValue(caption_sensor.id).to_string().str();
  // The preview line needs the own window class; a preview in a standard static shows its window
  // text.
  if (m_bFontPreview && m_bOwnClass) {
    const std::string face = SensorGetValue(face_sensor.id).to_string().str();
    const int size = static_cast<int>(control_whole_number(SensorGetValue(size_sensor.id)));
    const static_rules::Font_choice f = choice();
    return static_rules::font_preview_text(face, size, f.bold, f.italic);
  }
  if (m_bWindowless) return m_sWindowText;
  return window_exists() ? AfxGetWindowText(m_hWnd) : std::string();
}

// The state is evaluated afresh and goes before any colour expression. Hidden gives the colour
// OnPaint fills the background with, so the text cannot be seen.
COLORREF CVQStatic::GetTextColour() {
  const int state = EvaluateState();
  if (state == control_state::disabled) return ::GetSysColor(COLOR_GRAYTEXT);
  if (state == control_state::hidden) return ::GetSysColor(COLOR_BTNFACE);
  std::optional<variant> colour;
  if (!m_sFontTexts[colour_text].empty()) colour = SensorGetValue(colour_sensor.id);
  return static_rules::text_colour(colour, m_bCustomFont ? &m_record : nullptr);
}

void CVQStatic::OnPaint() {
  if (!m_bCustomFont) {
    const std::string text = GetDisplayText();
    // The text is set only when it differs: setting it makes a standard static repaint, so doing
    // it at each paint would ask for the next one.
    if (text != AfxGetWindowText(m_hWnd)) AfxSetWindowText(m_hWnd, text.c_str());
    Default();
    return;
  }
  // Done before BeginPaint, because RebuildFont deletes the font handle that is selected further
  // down.
  if (!m_bNoCaption && m_sCaption == "self") {
    variant self;
    if (Evaluate(self, "self", 16) && self.GetTypeCode() == variant::vt_item && self.GetItem()) StartFontPreview();
    RebuildFont();
  }
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const COLORREF old_text = ::SetTextColor(dc, GetTextColour());
  const COLORREF old_back = ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old_font = ::SelectObject(dc, m_hFont ? m_hFont : ::GetStockObject(DEFAULT_GUI_FONT));
  UINT format = DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK;
  if (m_nStyleCode == static_rules::right) format |= DT_RIGHT;
  if (m_nStyleCode == static_rules::centred) format |= DT_CENTER;
  const bool transparent = (GetUIMode() & 4) != 0;
  const int old_mode = transparent ? ::SetBkMode(dc, TRANSPARENT) : 0;
  const std::wstring text = viz_os::wide_text(GetDisplayText());
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, format);
  if (transparent) ::SetBkMode(dc, old_mode);
  ::SelectObject(dc, old_font);
  ::SetBkColor(dc, old_back);
  ::SetTextColor(dc, old_text);
  ::EndPaint(m_hWnd, &ps);
}

// The text is wrapped and aligned to the width, so a new size can move every line: the whole
// window is repainted, not just the part uncovered.
LRESULT CVQStatic::OnWindowPosChanging(WPARAM, LPARAM) {
  const LRESULT r = Default();
  if (window_exists()) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return r;
}

void CVQStatic::OnCaptionChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (m_bWindowless) {
    if (m_nState != control_state::hidden) invalidate_shown(true);
    return;
  }
  if (window_exists() && ::IsWindowVisible(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CVQStatic::OnFontChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (!shown_somewhere()) return;
  RebuildFont();
  invalidate_shown(true);
}

void CVQStatic::OnColourChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (shown_somewhere()) invalidate_shown(true);
}

bool CVQStatic::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  // Clearing m_bNoCaption lets the next OnPaint meet "self" again and start the preview with the
  // item it then gives. The base class gets the command in any case.
  if (command == 8 && m_bFontPreview) {
    m_bNoCaption = false;
    for (int i = 0; i < 7; ++i)
      if (!m_sFontTexts[i].empty()) SensorInvalidate_Idx(SensorIdToIdx(sensor_of_text(i).id));
    invalidate_shown(true);
  }
  return CFitDlgControl::Run(command, channel, data, stamp);
}

bool CVQStatic::UpdateState(bool force) {
  if ((CFitDlgControl::m_nFlags & control_flags::evaluated) && !force) return false;
  // Holds even when forced.
  if (m_nPageMark == 2) return false;
  int next = EvaluateState();
  int face = 0;
  // A state given by the face replaces the evaluated one.
  if (GetFaceState(&face)) next = face;
  const int old = m_nState;
  bool changed = false;
  if (next != m_nState && m_bWindowless && shown_somewhere()) {
    // drawn by the parent: hidden, disabled and enabled differ in its paint only
    changed = SetState(next);
    invalidate_shown(true);
    OnStateChanged(old);
    if (old == control_state::hidden && next != control_state::hidden) OnPageActivated();
  } else if (next != m_nState && window_exists()) {
    // only what differs goes to the window (each call is a round trip to the window system)
    const bool shown = (GetStyle() & WS_VISIBLE) != 0;
    // Compares visible now with visible wanted: a hidden window going to enabled or disabled gives
    // false against true, so it is shown.
    if (shown != (next != control_state::hidden)) ::ShowWindow(m_hWnd, next == control_state::hidden ? SW_HIDE : SW_SHOW);
    const bool enable = next == control_state::enabled;
    // A window being hidden keeps its enabled flag; the flag is brought in line when it is shown
    // again.
    if (next != control_state::hidden && (::IsWindowEnabled(m_hWnd) != FALSE) != enable) ::EnableWindow(m_hWnd, enable);
    changed = SetState(next);
    OnStateChanged(old);
    if (old == control_state::hidden && next != control_state::hidden) OnPageActivated();
  }
  // A static takes no focus: none is moved on.
  if (next == control_state::hidden) LeaveForHidden(false);
  return changed;
}

/*
 * Shows a sensor's value as text in a box, lets it be edited through a child EDIT window and sends
 * the changed text to the target. CVQEditBoxCtrl is the window and decides when an edit starts and
 * ends, its CVQEdtTextObject holds and draws the text, and a CVQEdtTextEdit exists just while
 * editing. One editor is open at a time for the whole program, in g_active. An edit runs from
 * OpenEditor through BeginEdit and Open to EndEdit, CommitEdit and CommitInput; a refused text is
 * kept in m_refused and comes back by a posted message.
 */
#include "controls/edit/win/edit_box.h"

#include <vector>

#include "controls/edit/win/control_window_class.h"
#include "common/controls/win/fit_dlg_control_win.h"
#include "common/controls/win/focus_window.h"
#include "controls/edit/text_control_rules.h"
#include "platform/viz_os/file_names.h"

namespace {

constexpr std::uint32_t edit_right_call = 0x6000;

// The one open editor, and the closed ones whose own message may still be
// on the stack (they go when no editor message is being handled).
CVQEdtTextEdit* g_active = nullptr;
std::vector<std::unique_ptr<CVQEdtTextEdit>> g_retired;
int g_editor_depth = 0;
// Set in Open for the editor now open and read in OnTextChanged to limit its growth.
HWND g_editor_parent = nullptr;
int g_parent_scroll_width = 0;

// Takes over the editor and closes it without reading its text. g_active is cleared first, so
// handlers run by the closing find no open editor. The window must go before the editor enters
// g_retired: losing the focus runs OnKillFocus, whose scope may empty that list and would delete
// the editor in the middle of its own DestroyWindow.
void retire(CVQEdtTextEdit* editor) {
  if (!editor) return;
  if (editor == g_active) g_active = nullptr;
  if (editor->m_hWnd) editor->DestroyWindow();
  g_retired.emplace_back(editor);
  if (g_editor_depth == 0) g_retired.clear();
}

const bool g_edit_control_class = register_control_window_class(edit_control_class);

// An editor's message handler is on the stack while this lives.
struct Editor_message_scope {
  // Handlers nest, for example a key that ends the edit and so causes a focus loss. The count lets
  // the outermost one do the deleting, when no editor method is left on the stack.
  Editor_message_scope() { ++g_editor_depth; }
  ~Editor_message_scope() {
    if (--g_editor_depth == 0) g_retired.clear();
  }
};

}  // namespace

CVQEdtTextEdit* active_text_editor() noexcept { return g_active; }
bool editor_closed_or_escaped() noexcept { return !g_active || g_active->IsEscaped(); }

// --- the element

HWND CVQEdtGraphObject::owner_window() const {
  // Null unless the owner's window is alive; Draw and GetLineHeight do nothing without it.
  CWnd* w = m_pOwner ? m_pOwner->GetOwnerControl() : nullptr;
  return w && w->m_hWnd && ::IsWindow(w->m_hWnd) ? w->m_hWnd : nullptr;
}

CVQEdtTextObject::~CVQEdtTextObject() {
  if (OwnsEditor()) retire(g_active);
}

bool CVQEdtTextObject::OwnsEditor() const { return g_active && &g_active->element() == this; }

// m_sText is also what CommitEdit compares with, so a text put into an open editor here counts as
// unchanged until the user alters it.
void CVQEdtTextObject::SetText(const std::string& text) {
  m_sText = text;
  if (m_pOwner && m_pOwner->IsEditing() && OwnsEditor()) g_active->SetEditorText(text);
}

int CVQEdtTextObject::GetLineHeight() const {
  HWND w = owner_window();
  if (!w) return 0;
  HDC dc = ::GetDC(w);
  HGDIOBJ old = ::SelectObject(dc, m_pOwner->GetFaceFont());
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(w, dc);
  return tm.tmHeight;
}

// Whether the box is multi-line is not a setting: it follows from the height of the text area
// against the height of a line in the current font.
bool CVQEdtTextObject::IsMultiLine() const {
  if (!m_pOwner) return false;
  const RECT r = m_pOwner->GetTextRect(m_rect);
  return edit_box_rules::is_multi_line(r.bottom - r.top, GetLineHeight());
}

void CVQEdtTextObject::Draw(HDC dc) {
  if (!owner_window()) return;
  const COLORREF back = ::GetSysColor(m_pOwner->GetState() == control_state::disabled ? COLOR_BTNFACE : COLOR_WINDOW);
  const RECT r = m_pOwner->GetTextRect(m_rect);
  const COLORREF old_back = ::SetBkColor(dc, back);
  HBRUSH brush = ::CreateSolidBrush(back);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
  // Masking puts one star for each byte of the text. During an edit just the background is filled,
  // as the editor window shows the text.
  std::string text = m_pOwner->GetShownText();
  if (m_bPassword) text.assign(text.size(), '*');
  if (!m_pOwner->IsEditing()) {
    const COLORREF old_colour = ::SetTextColor(dc, m_colour);
    HGDIOBJ old_font = ::SelectObject(dc, m_pOwner->GetFaceFont());
    const std::wstring wide = viz_os::wide_text(text);
    // Aligned text is drawn as a single line from an anchor point: in a rectangle from 1 to 99
    // that is x 97 for right and 1 + 98 / 2 = 50 for centred. Other text goes through DrawTextW,
    // which expands tabs and breaks at line ends.
    if (m_nFlags & (right_aligned | centred)) {
      const UINT old_align = ::SetTextAlign(dc, (m_nFlags & right_aligned) ? TA_RIGHT : TA_CENTER);
      const int x = (m_nFlags & right_aligned) ? r.right - 2 : r.left + (r.right - r.left) / 2;
      ::ExtTextOutW(dc, x, r.top + 1, ETO_CLIPPED, &r, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
      ::SetTextAlign(dc, old_align);
    } else {
      RECT t{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
      ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &t, DT_EXPANDTABS | DT_NOPREFIX);
    }
    ::SelectObject(dc, old_font);
    ::SetTextColor(dc, old_colour);
  }
  ::SetBkColor(dc, old_back);
}

bool CVQEdtTextObject::BeginEdit() {
  if (!IsEditable() || !m_pOwner) return false;
  CWnd* parent = m_pOwner->GetOwnerControl();
  if (!parent || !parent->m_hWnd) return false;
  // An editor open in another box is ended through its owner, so that its text can be committed
  // there. Whatever is still open after that, this element's own editor included, is dropped with
  // its text.
  if (g_active && !OwnsEditor() && g_active->element().GetOwner())
    g_active->element().GetOwner()->EndEditIfActive(3, m_pOwner);
  if (g_active) retire(g_active);
  RECT r = m_pOwner->GetTextRect(m_rect);
  r.left += 1;
  r.top += 1;
  const int line = GetLineHeight();
  DWORD style = WS_CHILD | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
  // The 1 restores the pixel taken off the top above, so the test sees the height IsMultiLine
  // sees: a text area 19 high gives 18 here, and 18 + 1 = 19.
  if (edit_box_rules::is_multi_line(r.bottom - r.top + 1, line)) style |= ES_MULTILINE;
  if (m_bPassword) style |= ES_PASSWORD;
  // Read-only in the disabled state and in the box's own read-only one.
  const int state = m_pOwner->GetState();
  if (state == control_state::disabled || state == edit_box_rules::read_only) style |= ES_READONLY;
  auto editor = std::make_unique<CVQEdtTextEdit>(r, *this);
  if (!editor->CreateEditor(style, *parent, m_pOwner->GetFaceFont())) return false;
  // Has to be set before Open, which changes the text and takes the focus: OnCommand finds the
  // editor of a change notice through g_active. From here the pointer is owned by hand, until
  // retire takes it.
  g_active = editor.release();
  g_active->Open(m_sText);
  ::InvalidateRect(parent->m_hWnd, &r, FALSE);
  return true;
}

// Closes the editor and tells whether its text differs from the one it was compared with. An
// escaped editor leaves m_sText alone and reports no change. The text is read before retire, which
// destroys the window.
bool CVQEdtTextObject::CommitEdit() {
  if (!OwnsEditor()) return false;
  CVQEdtTextEdit* editor = g_active;
  bool changed = false;
  if (!editor->IsEscaped()) {
    const std::string text = editor->text();
    changed = text != m_sText;
    m_sText = text;
  }
  retire(editor);
  return changed;
}

// The read-only style is chosen when the editor is created, so a new state needs a new editor.
// CommitEdit leaves the typed text in m_sText, unless the edit was escaped, and BeginEdit fills
// the new editor from there.
void CVQEdtTextObject::OnStateChanged(int old_state, int new_state) {
  if (!OwnsEditor() || old_state == new_state || !m_pOwner || !m_pOwner->IsEditing()) return;
  CommitEdit();
  BeginEdit();
}

// --- the in-place editor

BEGIN_MESSAGE_MAP(CVQEdtTextEdit, CWnd)
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_KILLFOCUS()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_MESSAGE(WM_PASTE, OnChangingMessage)
ON_MESSAGE(WM_CUT, OnChangingMessage)
ON_MESSAGE(WM_CLEAR, OnChangingMessage)
ON_MESSAGE(WM_UNDO, OnChangingMessage)
END_MESSAGE_MAP()

CVQEdtTextEdit::CVQEdtTextEdit(const RECT& rect, CVQEdtTextObject& element) : m_rect(rect), m_pElement(&element) {
  m_nMinWidth = rect.right - rect.left;
  m_nMinHeight = rect.bottom - rect.top;
}

CVQEdtTextEdit::~CVQEdtTextEdit() {
  if (g_active == this) g_active = nullptr;
  if (m_hWnd) DestroyWindow();
}

bool CVQEdtTextEdit::CreateEditor(DWORD style, CWnd& parent, HFONT font) {
  if (!CreateEx(0, "EDIT", "", style, m_rect, &parent, id_value)) return false;
  ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return true;
}

void CVQEdtTextEdit::Open(const std::string& text) {
  HWND parent = ::GetParent(m_hWnd);
  g_editor_parent = parent;
  g_parent_scroll_width = 0;
  if (parent && (::GetWindowLongPtrA(parent, GWL_STYLE) & WS_VSCROLL)) g_parent_scroll_width = ::GetSystemMetrics(SM_CXVSCROLL);
  // The character widths are measured before the text is set, because setting it can send a change
  // notice and OnTextChanged adds up m_widths. The font must be in place by then, which
  // CreateEditor sees to.
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
  ::GetCharWidthA(dc, 0, 255, m_widths);
  SIZE a{};
  ::GetTextExtentPoint32A(dc, "A", 1, &a);
  m_nLineHeight = a.cy + 3;
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  SetEditorText(text);
  // Kept for RestoreOriginal; later changes of the text leave it as it is.
  m_sInitial = text;
  ::ShowWindow(m_hWnd, SW_SHOW);
  ::SetFocus(m_hWnd);
}

std::string CVQEdtTextEdit::text() const { return m_hWnd ? AfxGetWindowText(m_hWnd) : std::string(); }

void CVQEdtTextEdit::SetEditorText(const std::string& text) {
  if (m_hWnd) AfxSetWindowText(m_hWnd, text.c_str());
}

void CVQEdtTextEdit::RestoreOriginal() { SetEditorText(m_sInitial); }

// Fits the editor's width to its text after a change. The widths are added byte by byte from the
// table Open filled, so nothing is measured here.
void CVQEdtTextEdit::OnTextChanged() {
  if (!m_hWnd) return;
  int width = 0;
  for (unsigned char c : text()) width += m_widths[c];
  const RECT before = m_rect;
  m_rect.right = m_rect.left + edit_box_rules::editor_width(m_nMinWidth, width);
  CEditBoxFace* owner = m_pElement->GetOwner();
  if (owner && owner->CanGrowEditor() && g_editor_parent) {
    RECT client{};
    ::GetClientRect(g_editor_parent, &client);
    // With a client width of 217 and a scroll bar of 17 the limit is 200, and an editor from 150
    // to 230 moves to 120 to 200. The left edge is corrected last, so one too wide for the parent
    // starts at 0 and runs over on the right.
    const int limit = client.right - g_parent_scroll_width;
    if (m_rect.right > limit) ::OffsetRect(&m_rect, limit - m_rect.right, 0);
    if (m_rect.left < 0) ::OffsetRect(&m_rect, -m_rect.left, 0);
    ::SetWindowPos(m_hWnd, nullptr, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
  // The window was moved without redrawing, so the parent has to paint what a narrower editor
  // uncovers: going from 10..120 to 10..90 leaves the strip 90..120.
  if (m_rect.right < before.right && g_editor_parent) {
    RECT strip{m_rect.right, before.top, before.right, before.bottom};
    ::InvalidateRect(g_editor_parent, &strip, FALSE);
  } else {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
}

bool CVQEdtTextEdit::ReadOnlyState() const {
  CEditBoxFace* owner = m_pElement->GetOwner();
  return owner && owner->GetState() == edit_box_rules::read_only;
}

// Asking for the right calls out to the server, and the edit may be closed by the time it returns.
// The object itself stays valid because the calling handlers hold an Editor_message_scope; the
// window and g_active are checked so that no key goes to a closed editor.
bool CVQEdtTextEdit::may_edit() {
  CEditBoxFace* owner = m_pElement->GetOwner();
  HWND self = m_hWnd;
  if (owner && !owner->AcquireEditRight()) return false;
  return self && ::IsWindow(self) && g_active == this;
}

// Marks the escape before a dialog can use the key up. Returning FALSE lets the message go on as
// usual.
BOOL CVQEdtTextEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) m_bEscaped = true;
  return FALSE;
}

void CVQEdtTextEdit::OnKeyDown(UINT key, UINT, UINT) {
  // The owner's calls below can close this editor; the scope puts off its deletion until the
  // handler has returned.
  Editor_message_scope scope;
  CEditBoxFace* owner = m_pElement->GetOwner();
  const bool control = ::GetKeyState(VK_CONTROL) < 0;
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  const bool multi = (GetStyle() & ES_MULTILINE) != 0;
  if (key == VK_ESCAPE) {
    m_bEscaped = true;
    if (owner) owner->OnEditorEscape();
    return;
  }
  if (owner && key == VK_RETURN && !multi) {
    owner->OnEditorEnter();
    return;
  }
  if (owner && key == VK_TAB && !control) {
    owner->OnEditorTab(shift);
    return;
  }
  // Keys that need no right skip the request. For the others a refusal swallows the key, so the
  // text stays as it was.
  if (owner && !edit_box_rules::key_needs_no_edit_right(key, control, shift) && !may_edit()) return;
  if (ReadOnlyState() && edit_box_rules::ignored_when_read_only(key)) return;
  Default();
}

// Filters characters in the way OnKeyDown filters keys. Code 3, which Ctrl+C produces, passes
// without the edit right, since copying changes nothing.
void CVQEdtTextEdit::OnChar(UINT code, UINT, UINT) {
  Editor_message_scope scope;
  const bool multi = (GetStyle() & ES_MULTILINE) != 0;
  // Tab and a one-line Enter were taken as keys.
  if (code == '\t' || ((code == '\r' || code == '\n') && !multi) || code == 27) return;
  if (ReadOnlyState() && edit_box_rules::ignored_when_read_only(code)) return;
  // A character that arrives without its key asks for the right as well.
  if (m_pElement->GetOwner() && code != 3 && !may_edit()) return;
  Default();
}

// Paste, cut, clear and undo can come from the context menu without a key, so they are checked
// here; returning 0 drops the command.
LRESULT CVQEdtTextEdit::OnChangingMessage(WPARAM, LPARAM) {
  Editor_message_scope scope;
  if (m_pElement->GetOwner() && (ReadOnlyState() || !may_edit())) return 0;
  return Default();
}

void CVQEdtTextEdit::OnKillFocus(CWnd* next) {
  Editor_message_scope scope;
  CEditBoxFace* owner = m_pElement->GetOwner();
  // the focus leaves the box: the box is where it came from
  CWnd* box = owner ? owner->GetOwnerControl() : nullptr;
  if (box && box->m_hWnd && next && next->m_hWnd && next->m_hWnd != box->m_hWnd) remember_focus_window(box->m_hWnd);
  // the main view gives the focus back to the box (the editor may be gone by then)
  save_main_view_focus_state(box && box->m_hWnd ? box->m_hWnd : m_hWnd, next ? next->m_hWnd : nullptr);
  Default();
  // Done last, since the owner may end the edit on this notice and the window would be gone for
  // the steps above.
  if (owner && !(m_pElement->GetFlags() & CVQEdtTextObject::no_focus_notices)) owner->OnEditorKillFocus();
}

void CVQEdtTextEdit::OnSetFocus(CWnd*) {
  Editor_message_scope scope;
  Default();
  CEditBoxFace* owner = m_pElement->GetOwner();
  if (owner && !(m_pElement->GetFlags() & CVQEdtTextObject::no_focus_notices)) owner->OnEditorFocus();
  // The owner's notice may have closed the editor.
  if (!m_hWnd) return;
  ::SendMessageA(m_hWnd, EM_SETSEL, 0, -1);
  ::SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CVQEdtTextEdit::OnGetDlgCode(WPARAM, LPARAM) {
  LRESULT code = Default();
  if (GetStyle() & ES_MULTILINE) code |= 0x1000000;
  return code;
}

LRESULT CVQEdtTextEdit::OnSetText(WPARAM, LPARAM) {
  // The whole text is selected after a change from code, so the next character typed replaces it.
  // A caller that wants the caret elsewhere must set it afterwards.
  const LRESULT r = Default();
  ::SendMessageA(m_hWnd, EM_SETSEL, 0, -1);
  ::SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
  return r;
}

// --- the edit box

BEGIN_MESSAGE_MAP(CVQEditBoxCtrl, CWnd)
ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
ON_WM_LBUTTONDOWN()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_DESTROY()
ON_MESSAGE(WM_ENABLE, OnEnable)
ON_MESSAGE(WM_SETFONT, OnSetFont)
ON_MESSAGE(WM_GETFONT, OnGetFont)
ON_MESSAGE(WM_USER + 64, OnOwnMessage)
ON_MESSAGE(CVQEditBoxCtrl::reopen_message, OnReopen)
END_MESSAGE_MAP()

iSensor_id CVQEditBoxCtrl::value_sensor{0};
iSensor_id CVQEditBoxCtrl::undeclared_sensor{200};

iSensor_class& CVQEditBoxCtrl::sensor_class() {
  static iSensor_class c("CVQEditBoxCtrl", &CFitDlgControl::sensor_class(), 1, 1, 0);
  // A static's initialiser runs once, so later calls do not register the sensor again.
  static const bool registered = [] {
    c.register_sensor(value_sensor, 0x448, &sensor_member_handler<CVQEditBoxCtrl, &CVQEditBoxCtrl::OnValueChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

namespace {
// Both classes exist before the application starts.
const iSensor_class& g_edit_box_sensors = CVQEditBoxCtrl::sensor_class();
}  // namespace

CVQEditBoxCtrl::CVQEditBoxCtrl(const iSensor_class* subclass)
    : CEditBoxFace(subclass ? subclass : &CVQEditBoxCtrl::sensor_class()) {
  (void)g_edit_control_class;
  (void)g_edit_box_sensors;
  m_element.SetOwner(this);
  m_element.SetEditable(true);
}

// What was typed is dropped, not committed. The editor goes first, so when DestroyWindow reaches
// OnDestroy with an edit still marked open, CommitEdit finds no editor and nothing is sent to the
// target.
CVQEditBoxCtrl::~CVQEditBoxCtrl() {
  if (m_element.OwnsEditor()) retire(active_text_editor());
  m_element.SetEditable(false);
  m_element.SetOwner(nullptr);
  if (m_hWnd) DestroyWindow();
}

BOOL CVQEditBoxCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // WS_CLIPCHILDREN keeps the box's own painting from drawing over the editor, which is its child.
  const DWORD all = style | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | 0x100;
  if (!CWnd::CreateEx(0, edit_control_class, "", all, rect, parent, id)) return FALSE;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_element.SetRect(client);
  return TRUE;
}

void CVQEditBoxCtrl::SetTargetExpression(const char* expression) {
  m_sTarget = expression ? expression : "";
  ParseUserInput(m_sTarget);
}

void CVQEditBoxCtrl::SetValueExpression(const char* expression) {
  SensorSetExpression_Idx(SensorIdToIdx(value_sensor.id), expression ? expression : "", false, false);
}

variant CVQEditBoxCtrl::read_value() { return sensor_get_value(SensorIdToIdx(value_sensor.id)); }

// Reads the sensor afresh, so text still being typed is not part of the answer. A box that is not
// visible answers with an empty string.
std::string CVQEditBoxCtrl::GetText() {
  if (!window_exists() || !::IsWindowVisible(m_hWnd)) return {};
  return read_value().get_formatted_variant(vq_string(GetFormat())).str();
}

// Changes the element's text, and an open editor's with it, but repaints nothing; callers
// invalidate the box.
void CVQEditBoxCtrl::ShowValue(const variant& value) {
  m_element.SetText(value.get_formatted_variant(vq_string(GetFormat())).str());
}

void CVQEditBoxCtrl::InvalidateClient() {
  // a box nobody sees (its dialog still being built) is painted whole when it shows
  if (window_exists() && ::IsWindowVisible(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CVQEditBoxCtrl::refresh_from_sensor() {
  const variant value = read_value();
  ShowValue(value);
  ApplyValueLocks(value.GetTypeWord());
}

void CVQEditBoxCtrl::OnValueChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  // An invalid state is refreshed first, because the test for hidden below depends on it.
  if (!SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id))) RefreshIfActive();
  if (m_nState == control_state::hidden || !window_exists()) return;
  refresh_from_sensor();
  InvalidateClient();
}

// Carries over alignment, password mode, m_bOption and the format; the target and value
// expressions are not among them.
void CVQEditBoxCtrl::CopyOptionsTo(CVQEditBoxCtrl& copy) const {
  copy.m_element.SetAlignment(m_element.GetFlags() & (CVQEdtTextObject::right_aligned | CVQEdtTextObject::centred));
  copy.m_element.SetPassword(m_element.IsPassword());
  copy.m_bOption = m_bOption;
  copy.SetFormat(GetFormat());
}

CFitServer* CVQEditBoxCtrl::Clone() const {
  auto* copy = new CVQEditBoxCtrl();
  CopyOptionsTo(*copy);
  return copy;
}

void CVQEditBoxCtrl::on_data_server_changed() {
  if (!window_exists()) return;
  if (!SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id))) RefreshIfActive();
  // An open edit is left alone: refreshing would put the stored value over what has been typed.
  if (m_nState == control_state::hidden || m_bEditing) return;
  refresh_from_sensor();
  InvalidateClient();
}

void CVQEditBoxCtrl::OnStateEvaluated() {
  if (m_nState != control_state::hidden) refresh_from_sensor();
  // Marks the state sensor invalid, which OnValueChanged and on_data_server_changed test before
  // they ask for a refresh.
  SensorInvalidate_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id));
}

void CVQEditBoxCtrl::OnPageActivated() {
  CFitDlgControl::OnPageActivated();
  InvalidateClient();
}

bool CVQEditBoxCtrl::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  // The mask clears the lowest bit, so 0x2000 and 0x2001 both set the focus. With data and channel
  // both 0 the command goes to the base class.
  if ((command & 0xFFFFFFFEu) == 0x2000 && (data != 0 || channel != 0) && window_exists()) {
    ::SetFocus(m_hWnd);
    return true;
  }
  return CFitDlgControl::Run(command, channel, data, stamp);
}

// An unforced call evaluates the state but applies nothing. A forced one lets GetFaceState
// override the evaluated state, then brings visibility, tab stop and editor into line with it. The
// result is what SetState reported, and false when nothing differed.
bool CVQEditBoxCtrl::UpdateState(bool force) {
  if (m_nPageMark == 2) return false;
  int next = EvaluateState();
  if (!force) return false;
  int face = 0;
  if (GetFaceState(&face)) next = face;
  bool changed = false;
  if (next != m_nState && window_exists()) {
    const int old = m_nState;
    // The window stays enabled: a disabled box draws and behaves as one and Tab skips it.
    const bool shown = (GetStyle() & WS_VISIBLE) != 0;
    if (next == control_state::hidden) {
      if (shown) ::ShowWindow(m_hWnd, SW_HIDE);
      ModifyStyle(0, WS_TABSTOP);
    } else {
      if (!shown) ::ShowWindow(m_hWnd, SW_SHOW);
      if (::IsWindowVisible(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, FALSE);
      if (next == control_state::disabled)
        ModifyStyle(WS_TABSTOP, 0);
      else
        ModifyStyle(0, WS_TABSTOP);
    }
    // Has to come before the element hears of the change, as a reopened editor takes its read-only
    // style from the box's current state.
    changed = SetState(next);
    if (next == control_state::hidden && m_bEditing) {
      // no editor stays open, nor holds the focus, in a box nobody sees; the text is kept
      m_bEditing = false;
      // The result is not used, so nothing is sent to the target. With m_bEditing already cleared,
      // OnStateChanged below opens no new editor in the hidden box.
      m_element.CommitEdit();
    }
    m_element.OnStateChanged(old, next);
    OnStateChanged(old);
    if (old == control_state::hidden && next != control_state::hidden) OnPageActivated();
  }
  if (next == control_state::hidden) LeaveForHidden(true);
  return changed;
}

void CVQEditBoxCtrl::BeginEditIfIdle(CWnd* previous_focus) {
  if (!m_bEditing) OpenEditor(previous_focus);
}

void CVQEditBoxCtrl::OpenEditor(CWnd*) {
  if (!m_element.IsEditable() || !window_exists() || !::IsWindowEnabled(m_hWnd) || !::IsWindowVisible(m_hWnd)) return;
  // A refused text takes the place of the stored value once. It becomes the text CommitEdit
  // compares with, so leaving it unaltered sends nothing and the same refusal does not come up
  // again.
  if (m_refused) {
    m_element.SetText(*m_refused);
    m_refused.reset();
  } else {
    const variant value = m_nState == control_state::hidden ? variant() : read_value();
    ApplyValueLocks(value.GetTypeWord());
    ShowValue(value);
  }
  // The box's own focus loss that opening causes ends nothing: not editing yet.
  m_bEditing = m_element.BeginEdit();
  m_bEditRight = false;
}

void CVQEditBoxCtrl::EndEditIfActive(int, CEditBoxFace*) {
  if (m_bEditing) EndEdit();
}

// m_bEditing is cleared first, so a focus loss caused by closing the editor does not end the edit
// a second time. While m_bCommitting is set, the focus returning to the box opens no new editor.
// The edit right lapses with the edit.
void CVQEditBoxCtrl::EndEdit() {
  m_bEditing = false;
  m_bCommitting = true;
  if (m_element.CommitEdit()) CommitValue();
  m_bCommitting = false;
  m_bEditRight = false;
  InvalidateClient();
}

bool CVQEditBoxCtrl::CommitValue() {
  const std::string typed = m_element.GetText();
  // Asked before any statement runs, so a text refused here does not reach the store.
  if (std::string why; RefuseTyped(typed, why)) {
    RefuseInput(typed, why);
    return false;
  }
  return CommitInput(TypedInput(typed), typed);
}

// The text is stored before the message box, during which the box may be destroyed; hence the
// copied handle. Reopening is posted, not called, because EndEdit is still on the stack and has
// its flags to reset.
void CVQEditBoxCtrl::RefuseInput(const std::string& typed, const std::string& why) {
  m_refused = typed;
  HWND self = m_hWnd;
  AfxMessageBox(why.empty() ? "The value was not taken." : why.c_str(), MB_OK | MB_ICONWARNING);
  if (::IsWindow(self)) ::PostMessageA(self, reopen_message, 0, reinterpret_cast<LPARAM>(self));
}

// False has two meanings: without a message when the box is gone, disabled, read-only or has no
// statement to run, and with one when the statement failed. In the second case the text is kept
// for the editor to be opened again.
bool CVQEditBoxCtrl::CommitInput(const variant& input, const std::string& typed) {
  if (!window_exists() || !::IsWindowEnabled(m_hWnd)) return false;
  if (m_nState == control_state::disabled || m_nState == edit_box_rules::read_only) return false;
  const std::string statement = edit_box_rules::commit_statement(
      m_sTarget, GetDefaultAction(), SensorGetExpression(value_sensor.id));
  if (statement.empty()) return false;
  if (RunWithUserInput(statement, input)) return true;
  // The store is as it was: the user reads why, and the text comes back to be mended.
  RefuseInput(typed, edit_box_rules::user_message(last_error()));
  return false;
}

LRESULT CVQEditBoxCtrl::OnReopen(WPARAM, LPARAM) {
  // An edit opened in the meantime has already used up the refused text, and there is nothing left
  // to do.
  if (!m_refused || !window_exists()) return 0;
  if (m_bEditing && m_element.OwnsEditor()) {
    m_element.SetText(*m_refused);
    m_refused.reset();
    return 0;
  }
  // Without the flag OnSetFocus would open the editor and use up the refused text, and the call to
  // OpenEditor below would then put the stored value over it.
  if (::GetFocus() != m_hWnd) {
    m_bCommitting = true;  // the focus alone opens nothing
    ::SetFocus(m_hWnd);
    m_bCommitting = false;
  }
  OpenEditor(nullptr);
  return 0;
}

void CVQEditBoxCtrl::OnEditorEscape() {
  // A multi-line edit ends here. A one-line editor stays open and gets the stored value back
  // through refresh_from_sensor. An escaped editor commits nothing in either case.
  if (m_bEditing && m_element.IsMultiLine()) EndEdit();
  if (editor_closed_or_escaped()) {
    refresh_from_sensor();
    InvalidateClient();
  }
}

void CVQEditBoxCtrl::OnEditorEnter() {
  if (m_bEditing) EndEdit();
}

void CVQEditBoxCtrl::OnEditorTab(bool backwards) {
  HWND parent = window_exists() ? ::GetParent(m_hWnd) : nullptr;
  HWND next = parent ? ::GetNextDlgTabItem(parent, m_hWnd, backwards) : nullptr;
  // Moving the focus gives the editor its focus loss, which notifies the box. With no other tab
  // stop there is no such loss, so the edit is ended directly.
  if (next && next != m_hWnd)
    ::SetFocus(next);
  else if (m_bEditing)
    EndEdit();
}

BOOL CVQEditBoxCtrl::PreTranslateMessage(MSG* msg) {
  // MFC offers a message to the editor before its parent, so a key pressed there has already
  // marked it as escaped.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && m_bEditing) OnEditorEscape();
  if (msg->message == WM_USER + 64 && msg->lParam == reinterpret_cast<LPARAM>(this)) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

BOOL CVQEditBoxCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  CVQEdtTextEdit* editor = active_text_editor();
  // A change notice counts when it comes from this box's own open editor, compared by handle.
  if (editor && m_element.OwnsEditor() && reinterpret_cast<HWND>(lParam) == editor->m_hWnd &&
      HIWORD(wParam) == EN_CHANGE) {
    editor->OnTextChanged();
    return TRUE;
  }
  if (HIWORD(wParam) == 0x2512 && ::GetKeyState(VK_CONTROL) < 0) {
    HWND focus = ::GetFocus();
    const bool ours = focus == m_hWnd || (editor && m_element.OwnsEditor() && focus == editor->m_hWnd);
    return ours && m_element.IsMultiLine();
  }
  return FALSE;
}

LRESULT CVQEditBoxCtrl::OnOwnMessage(WPARAM, LPARAM lParam) {
  return lParam == reinterpret_cast<LPARAM>(this) ? 1 : Default();
}

void CVQEditBoxCtrl::OnLButtonDown(UINT, CPoint) {
  Default();
  // Needed besides OnSetFocus: a click on a box that already has the focus brings no focus
  // message.
  BeginEditIfIdle(CWnd::FromHandle(::GetFocus()));
}

void CVQEditBoxCtrl::OnSetFocus(CWnd* previous) {
  Default();
  if (!m_bCommitting) BeginEditIfIdle(previous);
}

void CVQEditBoxCtrl::OnKillFocus(CWnd* next) {
  Default();
  EndEditIfActive(0, nullptr);
  StoreFocusState(next);
}

// The dialog closes with an edit open: what was typed is taken as on leaving
// the box (an edit closed by Escape takes nothing).
void CVQEditBoxCtrl::OnDestroy() {
  // WM_DESTROY arrives while the child windows still exist, so the editor's text can be read. It
  // has to be done before the base handling.
  if (m_bEditing) EndEdit();
  Default();
}

LRESULT CVQEditBoxCtrl::OnEnable(WPARAM, LPARAM) {
  const LRESULT r = Default();
  InvalidateClient();
  return r;
}

LRESULT CVQEditBoxCtrl::OnSetFont(WPARAM wParam, LPARAM lParam) {
  // The handle is stored as given and not deleted here, so the font must outlive its use by the
  // box. An open editor keeps the font it was created with.
  m_hFont = reinterpret_cast<HFONT>(wParam);
  if (lParam) InvalidateClient();
  return 0;
}

HFONT CVQEditBoxCtrl::GetFaceFont() {
  return m_hFont ? m_hFont : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

LRESULT CVQEditBoxCtrl::OnWindowPosChanged(WPARAM, LPARAM lParam) {
  const LRESULT r = Default();
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
  // With SWP_NOSIZE set, cx and cy carry no size, and the element keeps its rectangle.
  if (pos && !(pos->flags & SWP_NOSIZE)) m_element.SetRect(RECT{0, 0, pos->cx, pos->cy});
  return r;
}

void CVQEditBoxCtrl::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const bool live = ::IsWindowEnabled(m_hWnd) && ::IsWindowVisible(m_hWnd) && m_nState != control_state::disabled;
  const int saved = ::SaveDC(dc);
  ::SetBkMode(dc, TRANSPARENT);
  HBRUSH brush = ::GetSysColorBrush(live ? COLOR_WINDOW : COLOR_BTNFACE);
  ::FillRect(dc, &client, brush);
  // Dark left and top edges against light right and bottom ones make the box look sunken. In 100
  // by 21 the dark line runs from (0,20) over (0,0) to (99,0), and the light one on over (99,20)
  // back to (0,20). The old pen is selected again before both are deleted, as a pen in use by a DC
  // must not be deleted.
  HPEN dark = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  HPEN light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ old = ::SelectObject(dc, dark);
  ::MoveToEx(dc, client.left, client.bottom - 1, nullptr);
  ::LineTo(dc, client.left, client.top);
  ::LineTo(dc, client.right - 1, client.top);
  ::SelectObject(dc, light);
  ::LineTo(dc, client.right - 1, client.bottom - 1);
  ::LineTo(dc, client.left, client.bottom - 1);
  ::SelectObject(dc, old);
  ::DeleteObject(dark);
  ::DeleteObject(light);
  ::RestoreDC(dc, saved);
  m_element.Draw(dc);
  ::EndPaint(m_hWnd, &ps);
}

// Leaves the one-pixel frame free: 100 by 21 gives x 1 to 99 and y 1 to 20.
RECT CVQEditBoxCtrl::GetTextRect(const RECT& rect) {
  RECT r = rect;
  ::InflateRect(&r, -1, -1);
  return r;
}

// Asks the server at the first change of an edit and remembers a yes until the edit ends. A call
// that is not answered, or answered with 0, grants the right; another result refuses it. A refusal
// is not remembered, so the next key asks again. In states other than enabled nothing is asked.
bool CVQEditBoxCtrl::AcquireEditRight() {
  if (m_bEditRight || m_nState != control_state::enabled) return true;
  Fit_call call;
  call.code = edit_right_call;
  if (CallServer(call) && call.result != 0) return false;
  m_bEditRight = true;
  return true;
}

/*
 * Binds standard Win32 edit, combo and button controls to data. On a CVQPage, subclassing leads to
 * bind_to_page, which takes the control's CCtrlInfo from the page, links to the page's controls
 * server and sets the enabled state. Run then answers commands by refreshing the window, and
 * reflected notifications write user input back with SetData. The Basic-bound edit and button show
 * the value of a sensor expression instead and can run Basic statements on input. Update markers
 * and Own_write keep a refresh from being taken for user input and a write from refreshing its own
 * control.
 */
#include "common/controls/win/fit_wrappers.h"

#include <vector>

#include "platform/kernel/basic/basic_quote.h"
#include "platform/kernel/basic/lex_auto.h"

namespace {
// The command without its bit 0.
constexpr std::uint32_t plain(std::uint32_t command) noexcept { return command & ~1u; }

bool is_report_key(WPARAM key) noexcept { return key == VK_RETURN || (key >= VK_F1 && key <= VK_F12); }

// Setting both selection ends to the text length leaves nothing selected and the caret after the
// last character: for abc both are 3.
void take_focus_at_end(HWND window) {
  ::SetFocus(window);
  const int length = ::GetWindowTextLengthA(window);
  ::SendMessageA(window, EM_SETSEL, length, length);
  ::SendMessageA(window, EM_SCROLLCARET, 0, 0);
}

// The client's command-mask bit of value refreshes off while it writes.
class Own_write {
public:
  // Clears the bit for as long as the object lives; the destructor sets it again on every way out,
  // such as the early returns of WriteValue.
  explicit Own_write(CFitClient& c) : m_client(c) {
    m_client.SetCommandMask(m_client.GetCommandMask() & ~fit_command::takes_values);
  }
  Own_write(const Own_write&) = delete;
  Own_write& operator=(const Own_write&) = delete;
  ~Own_write() { m_client.SetCommandMask(m_client.GetCommandMask() | fit_command::takes_values); }

private:
  CFitClient& m_client;
};
}  // namespace

// Null comes back for no window, a parent without a permanent CWnd and a parent that is no
// CVQPage; the binding methods then leave the control unbound.
CVQPage* fit_page_of(HWND control) {
  HWND parent = control ? ::GetParent(control) : nullptr;
  return parent ? dynamic_cast<CVQPage*>(CWnd::FromHandlePermanent(parent)) : nullptr;
}

// --- CFitTextEdit ---

CFitTextEdit::~CFitTextEdit() {
  if (m_hWnd) DestroyWindow();
}

BOOL CFitTextEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  HWND w = ::CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", style | WS_CHILD, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), AfxGetInstanceHandle(), nullptr);
  // SubclassWindow calls PreSubclassWindow, so a control made on a page is bound by the time
  // Create returns.
  return w && SubclassWindow(w);
}

std::string CFitTextEdit::WindowText() const { return m_hWnd ? AfxGetWindowText(m_hWnd) : std::string(); }

void CFitTextEdit::PreSubclassWindow() { bind_to_page(true); }

void CFitTextEdit::bind_to_page(bool link_and_limits) {
  CVQPage* page = fit_page_of(m_hWnd);
  CCtrlInfo* info = page ? page->GetContolInfo(static_cast<UINT>(::GetDlgCtrlID(m_hWnd))) : nullptr;
  if (!info) return;
  m_pInfo = info;
  if (link_and_limits) link(page->GetControlsServer(), 0, 0);
  SetDataIndex(info->data_index);
  CFitDataInfo data;
  // When no data info is found for the index, the edit ends up disabled and read-only.
  const bool known = GetDataInfo(info->data_index, data);
  ::EnableWindow(m_hWnd, known && data.IsEnabled());
  if (!link_and_limits) return;
  ::SendMessageA(m_hWnd, EM_SETREADONLY, !known || data.IsReadOnly(), 0);
  if (info->text_limit > 0) ::SendMessageA(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(info->text_limit), 0);
}

void CFitTextEdit::Attach(CCtrlInfo* info) {
  if (!info) return;
  m_pInfo = info;
  SetDataIndex(info->data_index);
  CFitDataInfo data;
  if (m_hWnd) ::EnableWindow(m_hWnd, GetDataInfo(info->data_index, data) && data.IsEnabled());
  refresh_value();
}

void CFitTextEdit::show_text(const std::string& text) {
  // Setting the text can make the edit send EN_UPDATE, which comes back through OnChildNotify to
  // CommitText; the raised count makes CommitText return, so a refresh is not written back as
  // typing.
  ++m_nUpdating;
  // Replacing the text resets the selection, so it is read before and put back after.
  DWORD start = 0, end = 0;
  ::SendMessageA(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  AfxSetWindowText(m_hWnd, text.c_str());
  ::SendMessageA(m_hWnd, EM_SETSEL, start, end);
  ::SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
  ::UpdateWindow(m_hWnd);
  m_strLastText = text;
  --m_nUpdating;
}

void CFitTextEdit::refresh_value() {
  if (!m_hWnd || !m_pInfo) return;
  std::string text;
  if (!GetStringData(text, -1)) return;  // a value that cannot be read leaves the text
  if (text != AfxGetWindowText(m_hWnd)) show_text(text);
}

void CFitTextEdit::refresh_state() {
  CFitDataInfo data;
  const bool known = GetDataInfo(GetDataIndex(), data);
  ::EnableWindow(m_hWnd, known && data.IsEnabled());
  ::SendMessageA(m_hWnd, EM_SETREADONLY, !known || data.IsReadOnly(), 0);
}

void CFitTextEdit::CommitText() {
  if (m_nUpdating || !m_pInfo || !m_hWnd) return;
  if (!SetData(variant(AfxGetWindowText(m_hWnd).c_str()), -1)) return;  // the typed text stays; last_error says why
  // The window is read again, because the write may have led to a refresh that changed the shown
  // text.
  m_strLastText = AfxGetWindowText(m_hWnd);
}

bool CFitTextEdit::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  if (!m_hWnd || !m_pInfo || !TakesCommand(command)) return CFitClient::Run(command, channel, data, stamp);
  // Channel 0 addresses the control whatever its index; any other channel must be its data index.
  // With index 12, channel 12 is taken and 13 is answered false.
  if (channel != 0 && channel != m_pInfo->data_index) return false;
  // plain() drops bit 0, so a command and the same command with that bit set reach the same case:
  // 0x21 and 0x20 both become 0x20.
  switch (plain(command)) {
    case fit_command::value:
    case fit_command::drop_down_refresh:
      refresh_value();
      return true;
    case fit_command::state:
      refresh_state();
      return true;
    case fit_command::focus:
      // With channel and data both 0 the focus stays where it is, yet the command counts as
      // handled.
      if (channel != 0 || data != 0) take_focus_at_end(m_hWnd);
      return true;
    default:
      return CFitClient::Run(command, channel, data, stamp);
  }
}

BOOL CFitTextEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_UPDATE && m_pInfo &&
      (m_pInfo->options & fit_option::commit_on_change))
    CommitText();
  // FALSE lets the notification go on to the parent as well.
  return FALSE;
}

LRESULT CFitTextEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KILLFOCUS: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      if (m_pInfo && (m_pInfo->options & fit_option::commit_on_leave)) CommitText();
      return r;
    }
    case WM_SETFOCUS: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      ::SendMessageA(m_hWnd, EM_SETSEL, 0, -1);
      ::SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
      m_strLastText = AfxGetWindowText(m_hWnd);
      return r;
    }
    case WM_KEYDOWN: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      // Either option reports Enter and F1 to F12 to the server, after the edit itself has handled
      // the key.
      if (m_pInfo && (m_pInfo->options & (fit_option::report_keys | fit_option::report_keys_all)) &&
          is_report_key(wParam)) {
        Fit_call call;
        call.code = fit_command::key_report;
        call.a = static_cast<std::int64_t>(wParam);
        call.b = m_pInfo->data_index;
        call.caller = this;
        CallServer(call);
      }
      return r;
    }
    case WM_GETDLGCODE:
      // The dialog manager would otherwise take keys such as Enter for itself, and WM_KEYDOWN
      // would not see them.
      if (m_pInfo && (m_pInfo->options & fit_option::report_keys_all)) return DLGC_WANTALLKEYS;
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// --- CBasicFitTextEdit ---

iSensor_id CBasicFitTextEdit::value_sensor{0};

// Both statics are set up on the first call only, so the sensor is registered once however often
// the class is asked for; c comes first because the registration uses it.
iSensor_class& CBasicFitTextEdit::sensor_class() {
  static iSensor_class c("CBasicFitTextEdit", nullptr, 1, 1, 0);
  static const bool registered = [] {
    c.register_sensor(value_sensor, 0x448,
                      &sensor_member_handler<CBasicFitTextEdit, &CBasicFitTextEdit::OnValueChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

CBasicFitTextEdit::CBasicFitTextEdit() { sensor_set_sensor_class(&sensor_class()); }

void CBasicFitTextEdit::SetValueText(std::string text) {
  SensorSetExpression(value_sensor.id, std::move(text), true);
  OnValueChanged(0, value_sensor.id, 0, 0);  // shown at once; later changes come through the sensor
}

// The typed text goes in as a string literal, so typing 5 assigns the text 5 and not a number.
std::string CBasicFitTextEdit::CommitStatement(const std::string& text) const {
  return m_strTarget + " = " + basic_quote_string_literal(text);
}

void CBasicFitTextEdit::OnValueChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (!m_hWnd) return;
  // The inherited commit and refresh methods do nothing while m_pInfo is null; the control's own
  // record stands in for a page entry.
  m_pInfo = &m_own;
  const variant v = SensorGetValue(value_sensor.id);
  std::string text;
  if (!v.IsEmpty() && !v.IsFlagOn(variant::null_flag)) text = v.to_string().str();
  if (text != AfxGetWindowText(m_hWnd)) show_text(text);
  m_strLastText = text;
}

// Unlike the base, this skips text equal to the last one recorded, so leaving an unchanged field
// runs no statement. A failed statement leaves m_strLastText as it was.
void CBasicFitTextEdit::CommitText() {
  if (m_nUpdating || !m_pInfo || !m_hWnd || m_strTarget.empty()) return;
  const std::string text = AfxGetWindowText(m_hWnd);
  if (text == m_strLastText) return;
  if (RunStatement(CommitStatement(text))) m_strLastText = text;
}

bool CBasicFitTextEdit::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  m_pInfo = &m_own;
  if (m_hWnd && TakesCommand(command)) {
    // No data info is asked for here: a state command that is taken leaves this edit enabled and
    // writable. Value commands fall through to CFitClient.
    if (plain(command) == fit_command::state) {
      ::EnableWindow(m_hWnd, TRUE);
      ::SendMessageA(m_hWnd, EM_SETREADONLY, FALSE, 0);
      return true;
    }
    if (plain(command) == fit_command::focus) {
      if (channel != 0 || data != 0) take_focus_at_end(m_hWnd);
      return true;
    }
  }
  return CFitClient::Run(command, channel, data, stamp);
}

// --- CFitComboBox ---

CFitComboBox::~CFitComboBox() {
  if (m_hWnd) DestroyWindow();
}

BOOL CFitComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  HWND w = ::CreateWindowExA(0, "COMBOBOX", "", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), AfxGetInstanceHandle(), nullptr);
  return w && SubclassWindow(w);
}

void CFitComboBox::PreSubclassWindow() { bind_to_page(); }

void CFitComboBox::bind_to_page() {
  CVQPage* page = fit_page_of(m_hWnd);
  CCtrlInfo* info = page ? page->GetContolInfo(static_cast<UINT>(::GetDlgCtrlID(m_hWnd))) : nullptr;
  if (!info) return;
  m_pInfo = info;
  link(page->GetControlsServer(), 0, 0);
  SetDataIndex(info->data_index);
  CFitDataInfo data;
  ::EnableWindow(m_hWnd, GetDataInfo(info->data_index, data) && data.IsEnabled());
  // The low two bits hold the combo type; with none of them set the numeric option is dropped, in
  // the page's own entry and so for later reads of it too.
  if ((::GetWindowLongA(m_hWnd, GWL_STYLE) & 3) == 0) info->options &= ~fit_option::numeric;
  if (info->text_limit > 0) ::SendMessageA(m_hWnd, CB_LIMITTEXT, static_cast<WPARAM>(info->text_limit), 0);
  Run(fit_command::value, 0, 0, nullptr);
}

void CFitComboBox::select_by_channel() {
  std::int32_t wanted = 0;
  if (!m_nItemDataChannel || !GetNumberData(wanted, m_nItemDataChannel)) return;
  const int count = static_cast<int>(::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0));
  int at = -1;
  // Stops at the first match: item data 10, 20, 30 and a wanted 20 give at = 1. Without a match at
  // stays -1, and CB_SETCURSEL with -1 clears the selection.
  for (int k = 0; k < count && at < 0; ++k)
    if (static_cast<std::int32_t>(::SendMessageA(m_hWnd, CB_GETITEMDATA, k, 0)) == wanted) at = k;
  ::SendMessageA(m_hWnd, CB_SETCURSEL, at, 0);
}

void CFitComboBox::select_value() {
  const std::uint32_t o = m_pInfo->options;
  if ((o & fit_option::items_from_data) && !(o & fit_option::select_after_fill)) return;
  if (o & fit_option::numeric) {
    std::int32_t value = 0;
    if (!GetNumberData(value, -1)) return;  // unreadable: unchanged
    // With numeric_index the value is itself the entry number; otherwise it is looked up among the
    // item data, and a value found nowhere leaves the selection alone.
    if (o & fit_option::numeric_index) {
      ::SendMessageA(m_hWnd, CB_SETCURSEL, value, 0);
      return;
    }
    const int count = static_cast<int>(::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0));
    for (int k = 0; k < count; ++k)
      if (static_cast<std::int32_t>(::SendMessageA(m_hWnd, CB_GETITEMDATA, k, 0)) == value) {
        ::SendMessageA(m_hWnd, CB_SETCURSEL, k, 0);
        return;
      }
    return;
  }
  ::SendMessageA(m_hWnd, CB_SETCURSEL, 0, 0);
  std::string text;
  if (!GetStringData(text, -1)) return;  // unreadable: entry 0 stays
  const int at = static_cast<int>(::SendMessageA(m_hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>(text.c_str())));
  // the exact find ignores case; the entry must equal the text
  int exact = -1;
  // The find serves only to tell whether a match is possible. With entries ON and On and the text
  // On it answers 0, while the loop compares with case and picks 1.
  if (at >= 0) {
    const int count = static_cast<int>(::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0));
    for (int k = 0; k < count && exact < 0; ++k) {
      if (AfxGetComboBoxText(m_hWnd, static_cast<WPARAM>(k)) == text) exact = k;
    }
  }
  ::SendMessageA(m_hWnd, CB_SETCURSEL, exact, 0);
  // A text that is no entry is put into the window itself after the selection is cleared.
  if (exact < 0) AfxSetWindowText(m_hWnd, text.c_str());
}

void CFitComboBox::refresh_value() {
  if (!m_hWnd || !m_pInfo) return;
  // Any value but 0 makes OnChildNotify ignore selection and focus-loss notifications, so nothing
  // is written while the refresh sets the selection.
  m_nUpdating = 10;
  if (!(m_pInfo->options & fit_option::items_from_data) && (m_pInfo->options & fit_option::select_by_channel))
    select_by_channel();
  else
    select_value();
  m_nUpdating = 0;
}

void CFitComboBox::refresh_state() {
  CFitDataInfo data;
  ::EnableWindow(m_hWnd, GetDataInfo(GetDataIndex(), data) && data.IsEnabled() && !data.IsReadOnly());
}

bool CFitComboBox::WriteValue() {
  if (!m_pInfo || !m_hWnd) return false;
  // Value refreshes are off until the method returns, so one caused by this write does not change
  // the selection while it is being written.
  Own_write own(*this);
  const int at = static_cast<int>(::SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0));
  if (m_pInfo->options & fit_option::numeric) {
    if (m_pInfo->options & fit_option::numeric_index) return SetData(variant(at), -1);
    const auto data = static_cast<int>(::SendMessageA(m_hWnd, CB_GETITEMDATA, at, 0));
    return SetData(variant(data), m_nItemDataChannel ? m_nItemDataChannel : -1);
  }
  std::string text;
  // On CBN_SELCHANGE the window text is still the old one, so a selected entry is read from the
  // list; the window text counts only when nothing is selected, as after typing.
  if (at >= 0) {
    text = AfxGetComboBoxText(m_hWnd, static_cast<WPARAM>(at));
  } else {
    text = AfxGetWindowText(m_hWnd);
  }
  return SetData(variant(text.c_str()), -1);
}

bool CFitComboBox::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  if (!m_pInfo || !m_hWnd || !TakesCommand(command)) return CFitClient::Run(command, channel, data, stamp);
  // The item data channel is accepted besides the data index, since select_by_channel takes its
  // value from there.
  if (channel != 0 && channel != m_pInfo->data_index && channel != m_nItemDataChannel) return false;
  switch (plain(command)) {
    case fit_command::value:
    case fit_command::drop_down_refresh:
      refresh_value();
      return true;
    case fit_command::state:
      refresh_state();
      return true;
    case fit_command::focus:
      if (channel != 0 || data != 0) ::SetFocus(m_hWnd);
      return true;
    default:
      return CFitClient::Run(command, channel, data, stamp);
  }
}

BOOL CFitComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*) {
  if (message != WM_COMMAND || !m_pInfo) return FALSE;
  switch (HIWORD(wParam)) {
    case CBN_SELCHANGE:
      if (!m_nUpdating && (m_pInfo->options & fit_option::commit_on_change)) WriteValue();
      break;
    case CBN_KILLFOCUS:
      if (!m_nUpdating && (m_pInfo->options & fit_option::commit_on_leave)) WriteValue();
      break;
    case CBN_DROPDOWN:
      if (m_pInfo->options & fit_option::report_keys_all) Run(fit_command::drop_down_refresh, 0, 0, nullptr);
      break;
    default:
      break;
  }
  return FALSE;
}

// --- CFitButton ---

CFitButton::~CFitButton() {
  if (m_hWnd) DestroyWindow();
}

BOOL CFitButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  HWND w = ::CreateWindowExA(0, "BUTTON", caption ? caption : "", style | WS_CHILD, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), AfxGetInstanceHandle(), nullptr);
  return w && SubclassWindow(w);
}

void CFitButton::PreSubclassWindow() { bind_to_page(); }

void CFitButton::bind_to_page() {
  CVQPage* page = fit_page_of(m_hWnd);
  CCtrlInfo* info = page ? page->GetContolInfo(static_cast<UINT>(::GetDlgCtrlID(m_hWnd))) : nullptr;
  if (!info) return;
  m_pInfo = info;
  // A link made before the window was attached is kept.
  if (!GetServer(0)) link(page->GetControlsServer(), 0, 0);
  SetDataIndex(info->data_index);
  CFitDataInfo data;
  ::EnableWindow(m_hWnd, GetDataInfo(info->data_index, data) && data.IsEnabled());
  refresh_check();
}

void CFitButton::refresh_check() {
  // While blocked, either by a running refresh or because refresh_state found no data info, the
  // check mark is left as it is.
  if (m_nRefreshBlock || !m_hWnd || !m_pInfo) return;
  const int saved = m_nRefreshBlock;
  m_nRefreshBlock = 10;
  std::int32_t value = 0;
  if (GetNumberData(value, -1)) {
    // With the bit mask style all bits of the mask must be set: for mask 6, value 7 checks the
    // button and value 2 does not. Without it only the value 1 checks.
    const bool on = (m_nStyleFlags & style_bit_mask)
                        ? (static_cast<std::uint32_t>(value) & m_nBitMask) == m_nBitMask
                        : value == 1;
    ::SendMessageA(m_hWnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  m_nRefreshBlock = saved;
}

void CFitButton::refresh_state() {
  CFitDataInfo data;
  const bool known = GetDataInfo(GetDataIndex(), data);
  // Unknown data blocks refresh_check until a later state command finds the data again.
  m_nRefreshBlock = known ? 0 : 20;
  ::EnableWindow(m_hWnd, known && data.IsEnabled() && !data.IsReadOnly());
}

bool CFitButton::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  if (!m_pInfo || !m_hWnd || !TakesCommand(command)) return CFitClient::Run(command, channel, data, stamp);
  if (channel != 0 && channel != m_pInfo->data_index) return false;
  switch (plain(command)) {
    case fit_command::value:
    case fit_command::drop_down_refresh:
      refresh_check();
      return true;
    case fit_command::state_8:
    case fit_command::state:
      refresh_state();
      return true;
    case fit_command::focus:
      if (channel != 0 || data != 0) ::SetFocus(m_hWnd);
      return true;
    default:
      return CFitClient::Run(command, channel, data, stamp);
  }
}

// The server is asked for the right to edit before anything is written; a nonzero result takes the
// check mark back and skips the write.
void CFitButton::on_click() {
  if (!m_pInfo) return;
  {
    Own_write own(*this);
    bool write = true;
    if (!m_bOwnClick) {
      Fit_call call;
      call.code = fit_command::edit_right;
      call.b = m_pInfo->data_index;
      call.caller = this;
      if (CallServer(call) && call.result != 0) {
        // the server refuses: the check mark goes back
        m_bOwnClick = true;
        // By now the mark already shows the click, so going back means setting the opposite of
        // what is read here.
        const LRESULT was = ::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0);
        ::SendMessageA(m_hWnd, BM_SETCHECK, was == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        m_bOwnClick = false;
        ::UpdateWindow(m_hWnd);
        write = false;
      }
    }
    if (write) {
      const bool checked = ::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
      // Only the mask's bits change: value 5 with mask 2 becomes 7 when checked, and 7 goes back
      // to 5 when unchecked.
      if (m_nStyleFlags & style_bit_mask) {
        std::int32_t value = 0;
        GetNumberData(value, -1);
        const auto bits = static_cast<std::uint32_t>(value);
        SetData(variant(static_cast<int>(checked ? (bits | m_nBitMask) : (bits & ~m_nBitMask))), -1);
      } else {
        SetData(variant(checked ? 1 : 0), -1);
      }
    }
  }
  // Posted, not sent, so the parent gets it after the click has been dealt with.
  if (!m_bKeepFocus) ::PostMessageA(::GetParent(m_hWnd), WM_SETFOCUS, reinterpret_cast<WPARAM>(m_hWnd), 0);
  if (!m_bKeepDefaultStyle)
    ::PostMessageA(m_hWnd, BM_SETSTYLE, static_cast<WPARAM>(::GetWindowLongA(m_hWnd, GWL_STYLE) & 0xF & ~BS_DEFPUSHBUTTON),
                   TRUE);
}

BOOL CFitButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) on_click();
  return FALSE;
}

LRESULT CFitButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT && (m_nStyleFlags & style_icon)) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    ::DrawIcon(dc, 2, 2, ::LoadIconA(nullptr, MAKEINTRESOURCEA(32512)));  // IDI_APPLICATION
    ::EndPaint(m_hWnd, &ps);
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// --- CFitIconButton ---

CFitIconButton::CFitIconButton() {
  SetKeepFocus(false);
  SetKeepDefaultStyle(false);
}

CFitIconButton::CFitIconButton(UINT icon_id) : CFitIconButton() { m_nPendingIcon = icon_id; }

BOOL CFitIconButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CFitButton::Create(caption, style | BS_ICON, rect, parent, id)) return FALSE;
  if (m_nPendingIcon) SetIcon(m_nPendingIcon);
  return TRUE;
}

void CFitIconButton::SetIcon(UINT icon_id) {
  // Remembered even without a window; Create calls again once there is one.
  m_nPendingIcon = icon_id;
  if (!m_hWnd) return;
  HINSTANCE instance = AfxGetResourceHandle();
  if (!::FindResourceA(instance, MAKEINTRESOURCEA(icon_id), MAKEINTRESOURCEA(14)))  // RT_GROUP_ICON
    instance = AfxGetInstanceHandle();
  HICON icon = ::LoadIconA(instance, MAKEINTRESOURCEA(icon_id));
  SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
}

HICON CFitIconButton::GetShownIcon() const { return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON, 0)); }

// --- CBasicFitButton ---

iSensor_id CBasicFitButton::value_sensor{0};

iSensor_class& CBasicFitButton::sensor_class() {
  static iSensor_class c("CBasicFitButton", &CFitDlgControl::sensor_class(), 1, 1, 0);
  static const bool registered = [] {
    c.register_sensor(value_sensor, 0x448,
                      &sensor_member_handler<CBasicFitButton, &CBasicFitButton::OnValueChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

// A derived class passes its own sensor class, as a virtual call from this constructor could not
// reach it.
CBasicFitButton::CBasicFitButton(const iSensor_class* subclass)
    : CFitDlgControl(subclass ? subclass : &CBasicFitButton::sensor_class()) {}

CBasicFitButton::~CBasicFitButton() {
  if (m_hWnd) DestroyWindow();
}

BOOL CBasicFitButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  HWND w = ::CreateWindowExA(0, "BUTTON", caption ? caption : "", style | WS_CHILD, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), AfxGetInstanceHandle(), nullptr);
  return w && SubclassWindow(w);
}

void CBasicFitButton::SetValueText(std::string text) {
  // Copied first, because the next line moves text away.
  m_strValue = text;
  SensorSetExpression(value_sensor.id, std::move(text), true);
}

void CBasicFitButton::SetActionTexts(const std::string& text) {
  if (!text.empty()) m_strAction.clear(), m_strChecked.clear(), m_strIndeterminate.clear();
  // the groups are separated by ';'; the last runs to the end of the line
  std::string copy(text);
  // The lexer and group_start both point into copy, which therefore has to stay unchanged until
  // the groups are cut out.
  Lex_auto lx;
  lx.set_source(copy.c_str());
  std::vector<std::string> groups(1);
  const char* group_start = copy.c_str();
  for (int code = lx.lexem_ex(true); code != lex::end_of_text; code = lx.lexem_ex(true)) {
    if (code == lex::end_of_line || code == lex::separator) {
      if (groups.size() == 3) break;
    }
    if (lx.token() == ";" && groups.size() < 3) {
      // The group ends before the semicolon and the next starts behind it: A = 1; B = 2; C = 3
      // gives three groups, trimmed below to A = 1, B = 2 and C = 3.
      groups.back().assign(group_start, lx.token_start());
      groups.emplace_back();
      group_start = lx.position();
      continue;
    }
    groups.back().assign(group_start, lx.position());
  }
  const auto trimmed = [](std::string s) {
    const auto b = s.find_first_not_of(" \t");
    const auto e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  };
  m_strAction = trimmed(groups[0]);
  if (groups.size() > 1) m_strChecked = trimmed(groups[1]);
  if (groups.size() > 2) m_strIndeterminate = trimmed(groups[2]);
}

// m_bDisabledByValue records that the value disabled the window, and only then does a later value
// enable it again. A null value changes neither the flag nor the enabled state.
void CBasicFitButton::apply_value() {
  const variant v = SensorGetValue(value_sensor.id);
  m_bNull = v.IsFlagOn(variant::null_flag);
  if (v.IsFlagOn(0x20000000u)) {
    if (!m_bDisabledByValue && !m_bNull) {
      ::EnableWindow(m_hWnd, FALSE);
      m_bDisabledByValue = true;
    }
  } else if (m_bDisabledByValue && !m_bNull) {
    ::EnableWindow(m_hWnd, TRUE);
    m_bDisabledByValue = false;
  }
  // Here any nonzero value checks the button, unlike CFitButton, where 2 without a bit mask leaves
  // it unchecked.
  const WPARAM check = v.to_long() != 0 ? BST_CHECKED : BST_UNCHECKED;
  if (static_cast<WPARAM>(::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0)) != check)
    ::SendMessageA(m_hWnd, BM_SETCHECK, check, 0);
}

void CBasicFitButton::OnValueChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (!m_hWnd) return;
  RefreshIfActive();
  // The hidden test follows the refresh, so it sees the state the refresh left.
  if (GetState() == control_state::hidden) return;
  apply_value();
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CBasicFitButton::on_click() {
  if (!m_bWritesEnabled) return;
  {
    Own_write own(*this);
    // Mode 1 sends the action as text on send_channel; in other modes it runs as a Basic
    // statement.
    if (m_nMode == 1) {
      SetData(variant(m_strAction.c_str()), send_channel);
    } else {
      // Button kinds are numbers in the low four bits, not separate flags, so they are compared
      // whole.
      const LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE) & 0xF;
      const bool check_kind = style == BS_CHECKBOX || style == BS_AUTOCHECKBOX || style == BS_3STATE ||
                              style == BS_AUTO3STATE || style == BS_RADIOBUTTON || style == BS_AUTORADIOBUTTON;
      std::string action = m_strAction;
      if (check_kind) {
        const LRESULT state = ::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0);
        // A state without a text of its own falls back to m_strAction.
        if (state == BST_CHECKED && !m_strChecked.empty()) action = m_strChecked;
        if (state == BST_INDETERMINATE && !m_strIndeterminate.empty()) action = m_strIndeterminate;
      }
      if (!action.empty()) RunStatement(action);
    }
  }
  // The button may have flipped its own mark on the click; this sets it back to what the sensor
  // value says.
  apply_value();
}

bool CBasicFitButton::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  if (TakesCommand(command) && plain(command) == fit_command::focus) {
    if (m_hWnd && (channel != 0 || data != 0)) ::SetFocus(m_hWnd);
    return true;
  }
  return CFitDlgControl::Run(command, channel, data, stamp);
}

BOOL CBasicFitButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) on_click();
  return FALSE;
}

LRESULT CBasicFitButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      // A null value leaves just an empty patch in the button face colour; m_bNull comes from
      // apply_value.
      if (m_bNull) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT rc{};
        ::GetClientRect(m_hWnd, &rc);
        ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
        ::EndPaint(m_hWnd, &ps);
        return 0;
      }
      break;
    case WM_GETDLGCODE:
      return CWnd::WindowProc(message, wParam, lParam) | 0x2087;
    case WM_SETFOCUS: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
      return r;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

namespace {
// The Basic-bound classes are known to the binding from the start.
[[maybe_unused]] const bool basic_sensor_classes_registered =
    (CBasicFitButton::sensor_class(), CBasicFitTextEdit::sensor_class(), true);
}  // namespace

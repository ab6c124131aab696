/*
 * Draws a drop button over the right end of an edit box and sets its date by calendar, key or
 * typing. WindowProc sends clicks and keys to DropDown or OnFieldKey and leaves the rest to the
 * edit box. Typed text takes the base class's commit path, where RefuseTyped runs before
 * TypedInput; a picked date goes straight to CommitInput. The calendar is created at the first
 * drop and then kept, so m_bDropped and is_running tell whether it is on screen.
 */
#include "controls/edit/win/date_combo.h"

#include <algorithm>

#include "common/controls/win/popup_pickers.h"
#include "controls/edit/date_entry_rules.h"
#include "controls/edit/win/edit_box.h"

iSensor_class& Date_combo_ctrl::sensor_class() {
  // no sensors of its own: the edit box's value sensor carries the date
  static iSensor_class c("Date_combo_ctrl", &CVQEditBoxCtrl::sensor_class(), 1, 0, 0);
  return c;
}

namespace {
const iSensor_class& g_date_combo_sensors = Date_combo_ctrl::sensor_class();
}  // namespace

Date_combo_ctrl::Date_combo_ctrl(const iSensor_class* subclass)
    : CVQEditBoxCtrl(subclass ? subclass : &Date_combo_ctrl::sensor_class()) {
  (void)g_date_combo_sensors;
  SetDateKind(date_entry::date_only);
}

// The format doubles as the test of the kind: an empty one leaves kind, format and calendar as
// they were. A calendar kept from an earlier drop has to be told of the change; one made later
// gets the kind in Create.
void Date_combo_ctrl::SetDateKind(int kind) {
  const std::string format = date_entry::display_format(kind);
  if (format.empty()) return;
  m_nDateKind = kind;
  SetFormat(format);
  if (m_calendar) m_calendar->SetDateKind(kind);
}

vq_date Date_combo_ctrl::shown_date() {
  if (!m_hWnd) return {};
  const variant value = read_value();
  const vq_date* shown = value.IsFlagOn(0x10000000) ? nullptr : value.GetDate();
  return shown ? *shown : vq_date();
}

bool Date_combo_ctrl::RefuseTyped(const std::string& typed, std::string& why) {
  const date_entry::Typed_date read = date_entry::read_typed_date(m_nDateKind, typed, shown_date());
  if (read.ok) return false;
  why = read.error;
  return true;
}

Date_combo_ctrl::~Date_combo_ctrl() {
  if (m_calendar && m_calendar->is_running()) m_calendar->close(false);
}

// In a client area of 100 by 21 the side is min(18, 19) = 18 and the button spans x 81 to 99 and y
// 1 to 20. A height of 2 or less gives side 0, an empty rectangle, which GetTextRect and
// paint_button test for.
RECT Date_combo_ctrl::ButtonRect() const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const int side = std::min<int>(18, std::max<int>(0, client.bottom - client.top - 2));
  return {client.right - 1 - side, client.top + 1, client.right - 1, client.bottom - 1};
}

// The in-place editor is laid out in this rectangle too, so cutting it at the button's left edge
// keeps the editor from covering the button.
RECT Date_combo_ctrl::GetTextRect(const RECT& rect) {
  RECT r = CVQEditBoxCtrl::GetTextRect(rect);
  const RECT button = ButtonRect();
  if (button.right > button.left) r.right = std::max(r.left, std::min(r.right, button.left));
  return r;
}

CFitServer* Date_combo_ctrl::Clone() const {
  auto* copy = new Date_combo_ctrl();
  CopyOptionsTo(*copy);
  return copy;
}

Calendar_ctrl* Date_combo_ctrl::open_calendar() const noexcept {
  return m_calendar && m_calendar->is_running() ? m_calendar.get() : nullptr;
}

vq_date Date_combo_ctrl::picked_date(const vq_date& picked, const vq_date& shown) noexcept {
  if (shown.IsNull()) return picked;
  return vq_date(picked.GetYear(), picked.GetMonth(), picked.GetDay(), shown.GetHour(), shown.GetMinute());
}

variant Date_combo_ctrl::TypedInput(const std::string& typed) {
  if (typed.find_first_not_of(" \t") == std::string::npos) return variant::empty_date();
  // a date typed keeps the time of day of the field's date (a time the day)
  const date_entry::Typed_date read = date_entry::read_typed_date(m_nDateKind, typed, shown_date());
  if (!read.ok) return variant(typed.c_str());
  return read.date.IsNull() ? variant::empty_date() : variant(read.date);
}

bool Date_combo_ctrl::DropDown() {
  if (m_bDropped || !m_hWnd || !::IsWindowVisible(m_hWnd)) return false;
  if (m_nState != control_state::enabled) return false;
  // Text being typed is committed first, so that the calendar starts from it. The commit can put
  // up a message box, hence the second look at the window.
  if (IsEditing()) EndEdit();
  if (!m_hWnd) return false;
  if (!m_calendar) {
    auto calendar = std::make_unique<Calendar_ctrl>();
    if (!calendar->Create(m_hWnd, m_nDateKind, Calendar_ctrl::clock_inside)) return false;
    m_calendar = std::move(calendar);
  }
  const variant value = read_value();
  const vq_date* shown = value.IsFlagOn(0x10000000) ? nullptr : value.GetDate();
  const vq_date current = shown ? *shown : vq_date();
  vq_date start = current;
  RECT box{};
  ::GetWindowRect(m_hWnd, &box);
  m_bDropped = true;
  // Copied to the stack because the field may be destroyed while the calendar is up; no member may
  // be touched until this handle has been checked.
  HWND self = m_hWnd;
  // the picker's right edge lines up with the box's
  m_calendar->ShowAt({box.right - Calendar_ctrl::GetWidth(), box.bottom}, start, box.bottom - box.top);
  if (!::IsWindow(self)) return false;  // the dialog went while the calendar was open
  m_bDropped = false;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  if (m_calendar->GetResult() != 0) return false;
  // the picker started on the field's date: its time of day is the field's
  // unless the clock face set another
  const vq_date picked = m_calendar->GetDate();
  // If the store refuses the date, this text is what the reopened editor shows.
  const std::string text = variant(picked).to_string().str();
  if (!CommitInput(variant(picked), text)) return false;
  ShowValue(read_value());
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return true;
}

bool Date_combo_ctrl::OnFieldKey(UINT key) {
  if (m_nState != control_state::enabled || IsEditing()) return false;
  switch (date_entry::key_action(key, open_calendar() != nullptr)) {
    case date_entry::Key_action::open_picker:
      DropDown();
      return true;
    case date_entry::Key_action::start_edit:
      OpenEditor(nullptr);
      return true;
    case date_entry::Key_action::start_with_digit: {
      OpenEditor(nullptr);
      CVQEdtTextEdit* editor = IsEditing() ? active_text_editor() : nullptr;
      if (!editor || !editor->m_hWnd) return true;
      // The digit's own character message is addressed to the box, not to the new editor, so it is
      // put in by hand. Setting the text selects it (OnSetText), and without the caret move below
      // the next digit typed would replace this one.
      editor->SetEditorText(std::string(1, date_entry::key_digit(key)));
      ::SendMessageA(editor->m_hWnd, EM_SETSEL, 1, 1);  // the caret after the digit
      ::SendMessageA(editor->m_hWnd, EM_SCROLLCARET, 0, 0);
      return true;
    }
    case date_entry::Key_action::none:
      return false;
  }
  return false;
}

void Date_combo_ctrl::paint_button(HDC dc) {
  RECT button = ButtonRect();
  if (button.right <= button.left) return;
  UINT state = DFCS_SCROLLDOWN;
  if (m_nState != control_state::enabled) state |= DFCS_INACTIVE;
  if (m_bDropped) state |= DFCS_PUSHED;
  ::DrawFrameControl(dc, &button, DFC_SCROLL, state);
}

LRESULT Date_combo_ctrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const RECT button = ButtonRect();
      if (::PtInRect(&button, at)) {
        // Taking the focus can open an editor in this box through OnSetFocus; DropDown ends it
        // again before the calendar shows.
        if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
        DropDown();
        return 0;
      }
      break;
    }
    case WM_KEYDOWN:
      if (wParam == VK_F4) {
        DropDown();
        return 0;
      }
      if (OnFieldKey(static_cast<UINT>(wParam))) return 0;
      break;
    case WM_SYSKEYDOWN:
      if (wParam == VK_DOWN) {
        DropDown();
        return 0;
      }
      break;
    case WM_PAINT: {
      const LRESULT r = CVQEditBoxCtrl::WindowProc(message, wParam, lParam);
      // Drawn after the base class has painted, since its background fill would cover the button.
      if (HDC dc = ::GetDC(m_hWnd)) {
        paint_button(dc);
        ::ReleaseDC(m_hWnd, dc);
      }
      return r;
    }
    default:
      break;
  }
  return CVQEditBoxCtrl::WindowProc(message, wParam, lParam);
}

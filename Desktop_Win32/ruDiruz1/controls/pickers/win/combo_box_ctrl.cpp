#include "controls/pickers/win/combo_box_ctrl.h"

#include <windowsx.h>

#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "spreadsheet/presentation/presenter_script.h"
#include "spreadsheet/presentation/user_input_assignment.h"
#include "spreadsheet/window/combo_list_contract.h"

iSensor_id Combo_box_ctrl::value_sensor{1};

bool register_combo_box_class() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    if (::GetClassInfoA(AfxGetInstanceHandle(), Combo_box_ctrl::window_class, &wc)) return true;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(15));
    wc.lpszClassName = Combo_box_ctrl::window_class;
    return AfxRegisterClass(wc) != FALSE;
  }();
  return registered;
}

iSensor_class& Combo_box_ctrl::sensor_class() {
  static iSensor_class c("Combo_box_ctrl", &CFitDlgControl::sensor_class(), 1, 1, 0);
  static const bool registered = [] {
    c.register_sensor(value_sensor, 0x1048,
                      &sensor_member_handler<Combo_box_ctrl, &Combo_box_ctrl::OnValueSensorChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

Combo_box_ctrl::Combo_box_ctrl(const iSensor_class* subclass)
    : CFitDlgControl(subclass ? subclass : &Combo_box_ctrl::sensor_class()) {}

Combo_box_ctrl::~Combo_box_ctrl() {
  m_pFrame.reset();
  if (m_hWnd) DestroyWindow();
}

BOOL Combo_box_ctrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  register_combo_box_class();
  return CWnd::Create(window_class, "", style | WS_CHILD, rect, parent, id);
}

void Combo_box_ctrl::SetChoiceExpressions(std::string value, std::string write) {
  m_strValue = std::move(value);
  m_strWrite = std::move(write);
  if (!m_strValue.empty()) SensorSetExpression(value_sensor.id, m_strValue, true);
}

void Combo_box_ctrl::ApplyPresentationParameters(const Combo_parameters& parameters) { m_params = parameters; }

std::string Combo_box_ctrl::DisplayText() {
  if (m_strValue.empty()) return {};
  const variant v = SensorGetValue(value_sensor.id);
  if (v.IsEmpty() || v.IsFlagOn(0x10000000)) return {};
  if (auto* item = dynamic_cast<kernel::qItem*>(v.GetItem())) return item->GetDisplayText();
  return v.to_string().str();
}

void Combo_box_ctrl::OnValueSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

RECT Combo_box_ctrl::button_rect() const {
  RECT rc{};
  ::GetClientRect(m_hWnd, &rc);
  rc.left = std::max(rc.left, rc.right - button_width);
  ::InflateRect(&rc, 0, -1);
  rc.right -= 1;
  return rc;
}

bool Combo_box_ctrl::prepare_list(Basic_presenter_script& script, Combo_popup_definition& d,
                                  Combo_list_command& command) {
  kernel::qItem* own = GetDocItem();
  d.context_item = own;
  d.source_text = m_strValue;
  d.select_action = m_params.select_action;
  d.new_data_action = m_params.new_data_action;
  d.columns_source = m_params.columns_source;
  d.filter_text = m_params.filter;
  d.options_item_source = m_params.options_item_source;
  d.order_by_text = m_params.order;
  std::string error;
  if (m_params.type == 2) {
    // the installed fonts, a table of values
    d.table = &build_installed_fonts_table();
    d.list_kind = Combo_popup_definition::kind_presenter_list;
    d.list_flags |= Combo_popup_definition::fixed_table;
  } else {
    if (!own) {
      m_strError = "the combo has no item";
      return false;
    }
    variant value;
    if (script.evaluate(m_strValue, own, value, error) && value.GetItem())
      d.value_item = dynamic_cast<kernel::qItem*>(value.GetItem());
    kernel::SPropertyInfo info;
    if (!m_params.collection.empty()) {
      std::vector<variant> entries;
      variant listed;
      if (script.evaluate_collection(m_params.collection, own, entries, d.collection_owner, d.collection_member,
                                     error)) {
        d.entries = std::move(entries);
        if (!d.collection_owner) d.collection_text = m_params.collection;
      } else if (!script.evaluate(m_params.collection, own, listed, error) || !listed.GetItem()) {
        m_strError = error.empty() ? "the collection lists no items" : error;
        return false;
      }
      d.collection = listed;
      d.presentation_key = own->GetType().GetName() + "__" + m_params.collection;
      script.property_info(m_strValue, own, info);
    } else {
      std::vector<variant> entries;
      if (!script.association_elements(m_strValue, own, entries, info, error)) {
        m_strError = error.empty() ? "the value is no reference with a list" : error;
        return false;
      }
      d.entries = std::move(entries);
      d.entries_type = info.target;
      d.presentation_key = own->GetType().GetName() + "::" + info.name;
    }
    d.list_kind = Combo_popup_definition::kind_presenter_list;
    d.list_flags |= Combo_popup_definition::item_list;
    if (m_params.allow_none == 1 ||
        (m_params.allow_none == 0 && info.kind == kernel::SPropertyInfo::reference_kind &&
         (info.flags & kernel::property_flag::none_allowed)))
      d.list_flags |= Combo_popup_definition::none_entry;
  }
  RECT rc{};
  ::GetWindowRect(m_hWnd, &rc);
  if (!combo_list_command_of(d, rc.right - rc.left, command)) {
    m_strError = "the list is empty";
    return false;
  }
  return true;
}

bool Combo_box_ctrl::apply_choice(Basic_presenter_script& script, const Combo_popup_definition& d) {
  kernel::qItem* own = GetDocItem();
  bool ok = true;
  if (d.table) {
    // a row of a table of values: its value through UserInput
    const std::string statement = complete_user_input_assignment(m_strWrite.empty() ? m_strValue : m_strWrite);
    ok = WriteUserInput(statement, d.chosen_value);
  } else if (!m_params.select_action.empty()) {
    script.set_item_variable("choice", d.value_item);
    script.set_item_variable("Target", own);
    ok = RunStatement(m_params.select_action, variant::item(d.value_item));
  } else {
    const std::string target = m_strWrite.empty() ? m_strValue : m_strWrite;
    ok = WriteUserInput(target, d.value_item ? variant::item(d.value_item) : variant::item(nullptr));
  }
  if (!ok) m_strError = last_error();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return ok;
}

bool Combo_box_ctrl::OpenList(const std::string& search) {
  m_strError.clear();
  if (m_bListOpen || !m_hWnd || EvaluateState() != control_state::enabled) return false;
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (!basic) {
    m_strError = "no Basic";
    return false;
  }
  Basic_presenter_script script(*basic, m_services.server);
  Combo_popup_definition d;
  Combo_list_command command;
  if (!prepare_list(script, d, command)) return false;
  if (!m_pFrame) {
    m_pFrame = std::make_unique<Open_combo_frame>();
    if (!m_pFrame->create(m_hWnd)) {
      m_pFrame.reset();
      m_strError = "the list window could not be made";
      return false;
    }
  }
  Combo_table_services services = m_services;
  services.interpreter = services.interpreter ? services.interpreter : &basic->interpreter();
  RECT anchor{};
  ::GetWindowRect(m_hWnd, &anchor);
  const HWND self = m_hWnd;
  m_bListOpen = true;
  const bool taken = m_pFrame->run_table(anchor, command, d, services, search, ::GetKeyState(VK_CONTROL) < 0);
  if (!::IsWindow(self)) return false;
  m_bListOpen = false;
  ::SetFocus(self);
  return taken && apply_choice(script, d);
}

void Combo_box_ctrl::paint(HDC dc) {
  RECT rc{};
  ::GetClientRect(m_hWnd, &rc);
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  ::FillRect(dc, &rc, ::GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  RECT frame = rc;
  ::DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
  RECT button = button_rect();
  ::DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (m_bListOpen ? DFCS_PUSHED : 0u));
  RECT text{rc.left + 4, rc.top + 2, button.left - 2, rc.bottom - 2};
  const std::string shown = DisplayText();
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  ::DrawTextA(dc, shown.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  ::SelectObject(dc, old);
  if (m_bFocused) {
    RECT cue = text;
    ::InflateRect(&cue, 2, 0);
    ::DrawFocusRect(dc, &cue);
  }
}

LRESULT Combo_box_ctrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
      ::SetFocus(m_hWnd);
      OpenList({});
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_F4 || wParam == VK_DOWN) {
        OpenList({});
        return 0;
      }
      if (wParam == VK_TAB) {
        if (HWND parent = ::GetParent(m_hWnd))
          if (HWND next = ::GetNextDlgTabItem(parent, m_hWnd, ::GetKeyState(VK_SHIFT) < 0)) ::SetFocus(next);
        return 0;
      }
      break;
    case WM_SYSKEYDOWN:
      if (wParam == VK_DOWN) {
        OpenList({});
        return 0;
      }
      break;
    case WM_CHAR:
      // typing chooses: the list opens searching for what is typed
      if (wParam >= 0x20 && wParam != 0x7F) {
        OpenList(std::string(1, static_cast<char>(wParam)));
        return 0;
      }
      break;
    case WM_SETFOCUS:
      m_bFocused = true;
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      break;
    case WM_KILLFOCUS:
      m_bFocused = false;
      StoreFocusState(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

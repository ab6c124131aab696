/*
 * Puts a windowless combo into a real window and binds it to a value sensor. Paint, mouse and key
 * messages go to m_combo, which calls back through open_list and start_edit. OpenList has
 * prepare_popup describe the list, runs the popup window and hands the choice to apply_choice;
 * text typed in the editor goes to the new-data action instead. What is shown is read back from
 * the sensor by RefreshDisplay, not kept from the user's input. The popup and the editor can
 * outlive the window, so its handle is checked after each of them. Failures leave their text in
 * m_strError.
 */
#include "controls/pickers/win/combo_box_ctrl.h"

#include <windowsx.h>

#include "common/controls/controls_resources.h"
#include "controls/windowless/win/windowless_host.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "spreadsheet/paint/win/sheet_painter.h"
#include "spreadsheet/presentation/presenter_script.h"
#include "spreadsheet/presentation/user_input_assignment.h"
#include "spreadsheet/window/combo_list_contract.h"

iSensor_id Combo_box_ctrl::value_sensor{1};

bool register_combo_box_class() {
  // Registered once, with the result kept for later calls. CS_DBLCLKS is what makes Windows send
  // WM_LBUTTONDBLCLK to this class.
  static const bool registered =
      AfxRegisterControlClass(Combo_box_ctrl::window_class, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(15)), nullptr) != FALSE;
  return registered;
}

iSensor_class& Combo_box_ctrl::sensor_class() {
  static iSensor_class c("Combo_box_ctrl", &CFitDlgControl::sensor_class(), 1, 1, 0);
  // The sensor is registered by a static of its own, so this happens once and after the class
  // object exists.
  static const bool registered = [] {
    c.register_sensor(value_sensor, 0x1048,
                      &sensor_member_handler<Combo_box_ctrl, &Combo_box_ctrl::OnValueSensorChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

Combo_box_ctrl::Combo_box_ctrl(const iSensor_class* subclass)
    : CFitDlgControl(subclass ? subclass : &Combo_box_ctrl::sensor_class()),
      m_combo(0, {}, vc_flag::visible) {
  // From here on the combo calls open_list and start_edit on this object.
  m_combo.SetListener(this);
}

Combo_box_ctrl::~Combo_box_ctrl() {
  // The popup frame was created on this window, so it is released while the window still exists.
  m_pFrame.reset();
  if (m_hWnd) DestroyWindow();
}

BOOL Combo_box_ctrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  register_combo_box_class();
  if (!CWnd::Create(window_class, "", style | WS_CHILD, rect, parent, id)) return FALSE;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The combo's right and bottom are one less than the client size: a client area of 100 by 20
  // gives {0, 0, 99, 19}. WM_SIZE applies the same rule, and the two must stay in step.
  m_combo.SetRect({0, 0, client.right - 1, client.bottom - 1});
  return TRUE;
}

void Combo_box_ctrl::SetChoiceExpressions(std::string value, std::string write) {
  m_presenter.set_expressions(std::move(value), std::move(write));
  // The arguments have been moved from, so the text is read back from the presenter. An empty
  // expression is not passed to the sensor; RefreshDisplay shows blank text in that case.
  if (!m_presenter.value_expression().empty())
    SensorSetExpression(value_sensor.id, m_presenter.value_expression(), true);
}

void Combo_box_ctrl::ApplyPresentationParameters(const Combo_presentation_parameters& parameters) {
  m_presenter.apply_parameters(parameters);
  m_combo.SetKind(m_presenter.combo_type());
  // Kept here as well as the presenter's settings because ExecuteTypedText runs it directly;
  // prepare_popup also hands it to the list.
  m_strNewDataAction = parameters.text("_ppNewDataAction");
}

std::string Combo_box_ctrl::DisplayText() {
  // Reads the sensor first, so the text returned is current even if nothing has been painted yet.
  RefreshDisplay();
  return m_combo.GetText();
}

// Turns the sensor's value into text and icon. An item gives its display text and its type's icon,
// a number in a combo of kind 12 goes to the label parameter with empty text, and other values are
// converted to text. Empty and null values show nothing.
void Combo_box_ctrl::RefreshDisplay() {
  if (m_presenter.value_expression().empty()) {
    m_combo.SetText({});
    return;
  }
  const variant v = SensorGetValue(value_sensor.id);
  std::string text;
  int icon = 0;
  // Cleared on each pass, so paint_icon cannot look up a picture in the store of an item shown
  // earlier. It is set again only together with a nonzero icon.
  m_pIconStore = nullptr;
  // a reference that names no item (Nothing) shows nothing: it has no text
  if (!v.IsEmpty() && !v.IsFlagOn(variant::null_flag) &&
      (v.GetTypeCode() != variant::vt_item || v.GetItem())) {
    if (auto* item = dynamic_cast<kernel::qItem*>(v.GetItem())) {
      text = item->GetDisplayText();
      icon = item_icon(*item);
      if (icon) m_pIconStore = &item->store();
    } else if (m_combo.GetKind() == 12 && v.GetTypeCode() == variant::vt_long)
      m_combo.SetLabelParam(v.GetLongPayload());
    else
      text = v.to_string().str();
  }
  m_combo.SetIcon(icon);
  m_combo.SetText(std::move(text));
}

// Evaluates the icon expression of the item's type with the item as its data. 0 means no icon and
// covers a missing expression, an evaluator of another kind, a failed evaluation and an empty
// result.
int Combo_box_ctrl::item_icon(kernel::qItem& item) {
  const std::string& expression = item.GetType().GetIconExpression();
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (expression.empty() || !basic) return 0;
  Sensor_evaluation what;
  what.expression = expression;
  what.data_item = &item;
  variant icon;
  std::string error;
  // RefreshDisplay also runs while painting, so an error in an icon expression must not escape
  // from here; the item is then shown without a picture.
  try {
    if (!basic->evaluate(what, icon, error) || icon.IsEmpty() || icon.IsFlagOn(variant::null_flag)) return 0;
    return static_cast<int>(icon.to_long());
  } catch (const std::exception&) {
    return 0;
  }
}

// An icon number names a picture of the project; one that names none is not drawn.
void Combo_box_ctrl::paint_icon(HDC dc, const Vc_rect& r, int icon_id) {
  const Cell_bitmap* picture = m_pIconStore ? m_pictures.find(*m_pIconStore, icon_id) : nullptr;
  if (picture) (void)draw_cell_picture(dc, *picture, {r.left, r.top, r.right, r.bottom});
}

void Combo_box_ctrl::OnValueSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  RefreshDisplay();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void Combo_box_ctrl::on_data_server_changed() {
  RefreshDisplay();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

bool Combo_box_ctrl::UpdateState(bool force) {
  const bool changed = CFitDlgControl::UpdateState(force);
  // Colours and repainting are needed only when the base class reports a change and there is a
  // window to apply it to.
  if (!changed || !m_hWnd) return changed;
  if (GetState() == control_state::enabled) m_combo.SetBackground(0xFFFFFF);
  if (GetState() == control_state::disabled) m_combo.SetBackground(::GetSysColor(COLOR_BTNFACE));
  if (GetState() == control_state::hidden) {
    // A hidden control leaves its old image on the parent, so the parent repaints that area. The
    // rectangle is converted from screen to parent coordinates as two points.
    if (HWND parent = ::GetParent(m_hWnd)) {
      RECT r{};
      ::GetWindowRect(m_hWnd, &r);
      ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
      ::InvalidateRect(parent, &r, TRUE);
    }
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return changed;
}

void Combo_box_ctrl::OnSensorValid(int mode) {
  CFitDlgControl::OnSensorValid(mode);
  // The value is not read here; the next WM_PAINT looks at this flag.
  m_bRefreshPending = true;
}

// Fills the definition from the presenter and then finds the entries in one of three places: the
// installed fonts, the collection expression, or the elements that the value's association allows.
// Last, the definition and the control's width are turned into the command. On failure m_strError
// says why and the caller must not open the list.
bool Combo_box_ctrl::prepare_popup(Basic_presenter_script& script, Combo_popup_definition& d,
                                   Combo_list_command& command) {
  kernel::qItem* own = GetDocItem();
  const std::string& value_text = m_presenter.value_expression();
  d.context_item = own;
  d.source_text = value_text;
  d.select_action = m_presenter.select_action();
  d.new_data_action = m_strNewDataAction;
  d.columns_source = m_presenter.columns_source();
  d.filter_text = m_presenter.filter();
  d.options_item_source = m_presenter.options_item_source();
  d.order_by_text = m_presenter.order_expression();
  std::string error;
  // This case needs no data item, so it is settled before the test for one. The definition just
  // points at the font table and does not own it.
  if (m_presenter.combo_type() == 2) {
    // the installed fonts, a table of values
    d.table = &build_installed_fonts_table();
    d.list_kind = Combo_popup_definition::kind_presenter_list;
    d.list_flags |= Combo_popup_definition::fixed_table | combo_popup_flag::keep_table;
  } else {
    if (!own) {
      m_strError = "the combo has no item";
      return false;
    }
    variant value;
    script.evaluate(value_text, own, value, error);
    // A value that is itself an item marks the entry to start at. Any other value that is not
    // empty has to be looked up by the search key, which must wait until the entries are known.
    bool search = false;
    if (value.GetTypeCode() == variant::vt_item)
      d.value_item = value.IsFlagOn(variant::null_flag) ? nullptr : dynamic_cast<kernel::qItem*>(value.GetItem());
    else
      search = !m_presenter.search_key().empty() && !value.IsEmpty();
    kernel::SPropertyInfo info;
    const std::string& type_name = own->GetType().GetName();
    if (!m_presenter.collection_expression().empty()) {
      std::vector<variant> entries;
      variant listed;
      const std::string& collection = m_presenter.collection_expression();
      // Tried first, because it yields single entries and perhaps the owner and member of the
      // collection. If it fails, the expression is evaluated as a whole and must give an item. The
      // expression's text is passed along only when no owner was found.
      if (script.evaluate_collection(collection, own, entries, d.collection_owner, d.collection_member, error)) {
        d.entries = std::move(entries);
        if (!d.collection_owner) d.collection_text = collection;
      } else if (!script.evaluate(collection, own, listed, error) || !listed.GetItem()) {
        m_strError = error.empty() ? "the collection lists no items" : error;
        return false;
      }
      d.collection = listed;
      d.presentation_key = m_presenter.presentation_name(&type_name, {});
      // The collection does not describe the value's property, so it is fetched separately for the
      // offers_none test below.
      script.property_info(value_text, own, info);
    } else {
      std::vector<variant> entries;
      if (!script.association_elements(value_text, own, entries, info, error)) {
        m_strError = error.empty() ? "the value is no reference with a list" : error;
        return false;
      }
      d.entries = std::move(entries);
      d.entries_type = info.target;
      // Here the property's name takes part in choosing the presentation; a collection has none to
      // offer.
      d.presentation_key = m_presenter.presentation_name(&type_name, info.name);
    }
    if (search) {
      // the element whose key is the value is the one the list starts at
      const std::string key = m_presenter.search_key();
      // The key expression is evaluated on each entry and compared with the value. An entry that
      // is no item yields an empty key, and errors are ignored so that one bad entry does not stop
      // the search.
      const int found = Combo_box_presenter::find_item_by_value(
          d.entries,
          [&](const variant& entry) {
            variant out;
            std::string ignored;
            if (auto* element = dynamic_cast<kernel::qItem*>(entry.GetItem()))
              script.evaluate(key, element, out, ignored);
            return out;
          },
          value);
      // A negative index means no match, and the list then opens without a starting entry.
      if (found >= 0) d.value_item = dynamic_cast<kernel::qItem*>(d.entries[found].GetItem());
    }
    d.list_kind = Combo_popup_definition::kind_presenter_list;
    d.list_flags |= Combo_popup_definition::item_list | combo_popup_flag::own_display;
    // The entry for no choice depends on whether the property is a reference and on its flags.
    if (m_presenter.offers_none(info.kind == kernel::SPropertyInfo::reference_kind, info.flags))
      d.list_flags |= Combo_popup_definition::none_entry;
  }
  RECT rc{};
  ::GetWindowRect(m_hWnd, &rc);
  // The width handed over is that of the whole control in screen pixels.
  if (!combo_list_command_of(d, rc.right - rc.left, command)) {
    m_strError = "the list is empty";
    return false;
  }
  return true;
}

// Carries out a choice in one of three ways: a table row writes its value through the completed
// assignment, a select action runs with the chosen item, and otherwise the item is written to the
// target expression.
bool Combo_box_ctrl::apply_choice(Basic_presenter_script& script, const Combo_popup_definition& d) {
  kernel::qItem* own = GetDocItem();
  // Stays true for a table without a value expression: there is nothing to write, and that is no
  // failure.
  bool ok = true;
  if (d.table) {
    // a row of a table of values: its value through UserInput
    if (!m_presenter.value_expression().empty())
      ok = WriteUserInput(complete_user_input_assignment(m_presenter.value_expression()), d.chosen_value);
  } else if (!m_presenter.select_action().empty()) {
    // Both variables are set before the statement runs, so its text can refer to the chosen item
    // and to the combo's own item by these names.
    script.set_item_variable("choice", d.value_item);
    script.set_item_variable("Target", own);
    ok = RunStatement(m_presenter.select_action(), variant::item(d.value_item));
  } else {
    script.set_item_variable("choice", d.value_item);
    script.set_item_variable("Target", own);
    // A separate write expression takes precedence; without one the choice goes back to where the
    // value is read.
    const std::string& target =
        m_presenter.write_expression().empty() ? m_presenter.value_expression() : m_presenter.write_expression();
    ok = WriteUserInput(target, variant::item(d.value_item));
  }
  if (!ok) m_strError = last_error();
  // Done after a failure too, so the combo returns to the value that is really stored.
  RefreshDisplay();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return ok;
}

bool Combo_box_ctrl::OpenList(const std::string& search) {
  m_strError.clear();
  // EvaluateState is asked instead of relying on the last known state. A refusal here returns
  // false with an empty error text, unlike the failures further down.
  if (m_bListOpen || !m_hWnd || EvaluateState() != control_state::enabled) return false;
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (!basic) {
    m_strError = "no Basic";
    return false;
  }
  Basic_presenter_script script(*basic, m_services.server);
  Combo_popup_definition d;
  Combo_list_command command;
  try {
    if (!prepare_popup(script, d, command)) return false;
  } catch (const variant_error& e) {
    m_strError = e.what();  // keys that do not compare
    return false;
  }
  // The frame is made on first use and kept for later openings. If creation fails the pointer is
  // reset, so the next attempt starts again.
  if (!m_pFrame) {
    m_pFrame = std::make_unique<Open_combo_frame>();
    if (!m_pFrame->create(m_hWnd)) {
      m_pFrame.reset();
      m_strError = "the list window could not be made";
      return false;
    }
  }
  // A copy, so that filling in the evaluator's interpreter does not change m_services. An
  // interpreter already given there is kept.
  Combo_table_services services = m_services;
  services.interpreter = services.interpreter ? services.interpreter : &basic->interpreter();
  RECT anchor{};
  ::GetWindowRect(m_hWnd, &anchor);
  // Copied to the stack because run_table can end with this window destroyed. The handle is then
  // tested before any member is touched, and nothing more is done if it is gone.
  const HWND self = m_hWnd;
  m_bListOpen = true;
  // Tells start_edit that a list was opened during the edit, so the text left in the editor is not
  // executed as well.
  if (m_pEditTool) m_bListOpenedDuringEdit = true;
  m_combo.SetListOpen(true);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  const bool taken = m_pFrame->run_table(anchor, command, d, services, search, ::GetKeyState(VK_CONTROL) < 0);
  if (!::IsWindow(self)) return false;
  m_bListOpen = false;
  m_combo.SetListOpen(false);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::SetFocus(self);
  // A list closed without a choice returns false and writes nothing.
  return taken && apply_choice(script, d);
}

void Combo_box_ctrl::open_list(vcCombo_box&, char typed, unsigned how) {
  // A typed 'a' opens the list with the search text "a"; with 0, as from the menu command, the
  // search text is empty.
  OpenList(typed || (how & vc_combo_how::pass_typed) ? std::string(typed ? 1 : 0, typed) : std::string());
}

void Combo_box_ctrl::start_edit(vcCombo_box& combo, const std::string& initial) {
  // One editor at a time: a second request is ignored while the first is still running.
  if (m_pEditTool || !m_hWnd || EvaluateState() != control_state::enabled) return;
  const Vc_rect caption = combo.GetPart(vc_combo_part::caption)->GetRect();
  Ascii_editor_tool_host host;
  host.window = m_hWnd;
  host.rectangle = {caption.left, caption.top, caption.right, caption.bottom - 1};
  host.initial_text = vq_string(initial.data(), static_cast<int>(initial.size()));
  const std::string shown = combo.GetText();
  host.source_text = vq_string(shown.data(), static_cast<int>(shown.size()));
  // Set when editing starts without a typed character. A typed character arrives as the initial
  // text instead.
  host.load_flag = initial.empty();
  host.tab_ends = true;
  Ascii_editor_tool tool;
  // The tool lives on the stack and attach returns when editing is over. In between, WM_PAINT uses
  // this pointer to let the editor draw, so it has to be cleared before the function ends.
  m_pEditTool = &tool;
  m_bListOpenedDuringEdit = false;
  const HWND self = m_hWnd;
  tool.attach(host);
  // Editing can end with the window destroyed, and then no member may be touched.
  if (!::IsWindow(self)) return;
  m_pEditTool = nullptr;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  const std::string text(host.result_text.c_str(), static_cast<std::size_t>(host.result_text.GetLength()));
  // Unchanged text is not executed, and neither is text left over after a list was opened during
  // the edit.
  if (text != m_combo.GetText() && !m_bListOpenedDuringEdit) ExecuteTypedText(text);
}

void Combo_box_ctrl::ExecuteTypedText(const std::string& text) {
  m_strError.clear();
  // Without an action for new data the typed text is dropped and the display stays as it was.
  if (m_strNewDataAction.empty()) return;
  if (!RunWithUserInput(m_strNewDataAction, variant(text.c_str()))) m_strError = last_error();
  // Shows the stored value again, whether the action accepted the text or not.
  RefreshDisplay();
}

void Combo_box_ctrl::ShowContextMenu(POINT client_point) {
  ::ReleaseCapture();
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return;
  CString caption;
  // The built-in caption stands in when the string resource cannot be loaded.
  if (!caption.LoadString(IDS_INCREMENTAL_SEARCH)) caption = "Incremental search";
  ::AppendMenuA(menu, MF_STRING, incremental_search_command, caption);
  // TrackPopupMenu expects screen coordinates. The choice is not returned here but arrives as
  // WM_COMMAND, so the menu can be destroyed at once.
  POINT screen = client_point;
  ::ClientToScreen(m_hWnd, &screen);
  ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
  ::DestroyMenu(menu);
}

LRESULT Combo_box_ctrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      // A refresh left pending by OnSensorValid is made up for here, before drawing, when there is
      // no server. The flag is cleared in either case.
      if (m_bRefreshPending && !GetServer(0)) RefreshDisplay();
      m_bRefreshPending = false;
      RECT rc{};
      ::GetClientRect(m_hWnd, &rc);
      ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
      // The canvas calls back for icons, because the combo knows only the icon's number and the
      // picture comes from the item's store.
      Gdi_vc_canvas canvas(dc, [this](HDC to, const Vc_rect& r, int icon) { paint_icon(to, r, icon); });
      m_combo.Draw(canvas);
      // while the caption is edited the editor draws over it
      if (m_pEditTool) m_pEditTool->update_viewer_area(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole client area, so erasing first would only cause flicker.
      return 1;
    case WM_GETDLGCODE:
      return 0x83;  // arrows, tab and characters
    case WM_LBUTTONDOWN:
      // Windows does not give a clicked child window the focus by itself, and the keys handled
      // below need it.
      if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
      m_combo.OnLButtonDown(static_cast<unsigned>(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONDBLCLK:
      if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
      m_combo.OnLButtonDblClk(static_cast<unsigned>(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_RBUTTONDOWN:
      if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
      ShowContextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_COMMAND:
      // Sent by the context menu. Other commands go on to the base class.
      if (LOWORD(wParam) == incremental_search_command) {
        open_list(m_combo, 0, vc_combo_how::pass_typed);
        return 0;
      }
      break;
    case WM_KEYDOWN:
      // WM_GETDLGCODE claims Tab for this window, so moving to the next control has to be done
      // here.
      if (wParam == VK_TAB) {
        if (HWND parent = ::GetParent(m_hWnd))
          if (HWND next = ::GetNextDlgTabItem(parent, m_hWnd, ::GetKeyState(VK_SHIFT) < 0)) ::SetFocus(next);
        return 0;
      }
      // The low word of lParam is the repeat count and the high word holds the key flags. A key
      // that the combo does not use gets the default handling.
      if (m_combo.OnKeyDown(static_cast<unsigned>(wParam), LOWORD(lParam), HIWORD(lParam))) return 0;
      break;
    case WM_CHAR:
      if (m_combo.OnChar(static_cast<unsigned>(wParam), LOWORD(lParam), HIWORD(lParam))) return 0;
      break;
    case WM_SIZE: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      // Uses the size from the message and leaves the last pixel off each side, as Create does.
      m_combo.SetRect({0, 0, LOWORD(lParam) - 1, HIWORD(lParam) - 1});
      return r;
    }
    case WM_SETFOCUS: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      m_combo.SetFocusLook(true, ::GetSysColor(COLOR_HIGHLIGHT), ::GetSysColor(COLOR_HIGHLIGHTTEXT));
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return r;
    }
    case WM_KILLFOCUS: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      // wParam names the window that receives the focus.
      StoreFocusState(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
      m_combo.SetFocusLook(false);
      // A disabled combo is given its grey background again after the focus look is removed.
      if (GetState() == control_state::disabled) m_combo.SetBackground(::GetSysColor(COLOR_BTNFACE));
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return r;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

/*
 * Implements a drop-down box for dialogs: a small window that paints its selected item and runs a
 * pop-up with a list grid in a message loop of its own. A click on the box marks the choice open
 * and enters that loop through OpenList and DoModal. A press on a row sends the item's index to
 * the box, whose CloseList stores it in the shared choice and ends the loop, after which OpenList
 * marks the choice closed and repaints. The box owns the pop-up and the pop-up owns the grid,
 * while the grid refers back to the box. The grid exists only after Create has succeeded, so items
 * and sources can be handed over only from then on.
 */
#include "controls/pickers/win/dialog_combo_box.h"

#include <exception>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/vudure/win/gdi_objects.h"
#include "platform/zoZE010/default_charset.h"

bool register_dialog_combo_class() {
  // The registration runs on the first call only; later calls return that first result, a failure
  // included.
  static const bool registered =
      AfxRegisterControlClass(Combo_box_base::window_class, CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(15)), ::LoadCursor(nullptr, IDC_ARROW)) !=
      FALSE;
  return registered;
}

// ---- the list grid ----

Combo_box_list_base::Combo_box_list_base(Combo_box_base& owner) : m_owner(owner), m_rows(owner.choice()) {
  SetSpreadsheet(&m_rows.sheet());
  SetDocument(owner.document());
}

Combo_box_list_base::~Combo_box_list_base() {
  // the window goes before the sheet it shows
  SetSpreadsheet(nullptr);
  // This can't be left to the base destructor, which runs after m_rows and its sheet are gone.
  if (m_hWnd) DestroyWindow();
}

BOOL Combo_box_list_base::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CSpreadsheetGrid::Create(style | WS_CHILD | WS_VISIBLE | WS_VSCROLL | 0x1000, rect, parent, id)) return FALSE;
  ::SetWindowTextA(m_hWnd, "ComboList");
  ::SetScrollRange(m_hWnd, SB_VERT, 0, 100, TRUE);
  ::SetScrollRange(m_hWnd, SB_HORZ, 0, 100, TRUE);
  SetFirstVisibleCell(1, 1);
  return TRUE;
}

// The rows are refilled first, so that the focus row is looked up and scrolled to in the rows that
// will be shown.
void Combo_box_list_base::ShowList() {
  Refill();
  ShowWindow(SW_SHOW);
  ::SetFocus(m_hWnd);
  SetFocusCell(1, m_rows.focus_row(m_owner.GetSelection()));
  EnsureFocusVisible();
  UpdateScrollBars();
  Invalidate(TRUE);
}

std::string Combo_box_list_base::GetItemText(int index) const {
  // A row of 0 or less means that there is no text to read for this index, and the result is
  // empty.
  const int row = m_rows.text_row(index);
  return row > 0 ? GetCellText(1, row) : std::string();
}

void Combo_box_list_base::HideList() { ShowWindow(SW_HIDE); }

// The message is sent, not posted: the box's CloseList has stored the item and ended the modal
// loop by the time this returns. GetAllowNone goes into the conversion because the item a row
// stands for depends on it.
void Combo_box_list_base::HandleLButtonDown(UINT, int x, int y, int) {
  const sheet_grid::Cell c = CellFromPoint(x, y);
  kernel::iSpreadsheet& s = m_rows.sheet();
  // a press beside the rows takes nothing
  if (c.y < s.GetActiveRangeTop() || c.y > s.GetActiveRangeBottom()) return;
  ::SendMessageA(m_owner.m_hWnd, Combo_box_base::close_list_message, 0,
                 static_cast<LPARAM>(dialog_combo::item_of_row(c.y, m_owner.GetAllowNone())));
}

void Combo_box_list_base::HandleMouseMove(UINT, int x, int y) {
  const sheet_grid::Cell c = CellFromPoint(x, y);
  if (m_rows.hover(c.x, c.y)) Invalidate(TRUE);
}

void qCombo_box_list::SetSource(const std::string& text) {
  m_source = text;
  read_items();  // the row type and the collection, when the box's item gives them already
}

// Fills two parallel vectors: m_texts[i] is the display text of the element m_items[i]. It is
// const, over mutable members, because IsEmpty and GetCount call it. On failure both vectors stay
// empty, but m_row_type and m_collection keep what the last successful read gave them.
bool qCombo_box_list::read_items() const {
  m_items.clear();
  m_texts.clear();
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(m_owner.SensorGetEvaluator());
  if (m_source.empty() || !basic) return false;
  const std::string choice = m_source + ".asChoice";
  Sensor_evaluation what;
  what.client = &m_owner;
  what.expression = choice;
  what.data_item = m_owner.GetDocItem();
  std::vector<variant> elements;
  std::string error;
  kernel::qItem_ptr owner;
  std::string member;
  // a source that does not evaluate, or no collection of a store item, lists nothing
  if (!basic->evaluate_elements(what, elements, error, &owner, &member) || !owner) return false;
  // The evaluation also reports which item holds the collection and under what member name; the
  // element type is looked up through these, so it is known even for an empty collection.
  const kernel::qCollection* items = owner->get_collection(member);
  const kernel::qType* type = items ? items->element_type() : nullptr;
  if (!type) return false;
  m_row_type = std::string(type->GetName());
  m_collection = choice;
  for (const variant& e : elements) {
    const auto* item = dynamic_cast<const kernel::qItem*>(e.GetItem());
    // Deleted elements take no index: of five elements with the second deleted, four are listed,
    // and index 1 is the third.
    if (!item || item->is_deleted()) continue;
    m_items.push_back(e);
    m_texts.emplace_back(vq_string(item->GetDisplayText()));
  }
  return true;
}

bool qCombo_box_list::IsEmpty() const {
  read_items();
  return m_items.empty();
}

// Each call evaluates the source again and rebuilds the vectors, so an index obtained earlier may
// then mean another element.
int qCombo_box_list::GetCount() const {
  read_items();
  return static_cast<int>(m_items.size());
}

// Does not read again, so the index is matched against the elements of the last read. An index
// outside them, such as -1, gives no value.
std::optional<variant> qCombo_box_list::GetItemValue(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return std::nullopt;
  return m_items[static_cast<std::size_t>(index)];
}

// The sheet gets only the texts; a chosen index leads back to the element through m_items.
void qCombo_box_list::Refill() {
  read_items();
  m_rows.assign(m_texts);
}

// These names are only stored for the accessors; read_items takes the text from GetDisplayText
// directly.
void qCombo_box_list::SetDefaultColumn() {
  m_column_name = "name";
  m_column_source = "self.GetDisplayText";
}

// ---- the drop-down dialog ----

Combo_box_list::Combo_box_list() : CVQDialog(template_id, nullptr) {}

Combo_box_list::~Combo_box_list() {
  list.reset();  // the grid is a child of the dialog
  if (m_hWnd) DestroyWindow();
}

bool Combo_box_list::create(HWND owner) {
  m_template = std::make_unique<Dialog_template>("", 163, 102, WS_POPUP | WS_BORDER | DS_SETFONT, "MS Sans Serif", 8);
  m_pParentWnd = owner ? CWnd::FromHandle(owner) : nullptr;
  if (!CreateIndirect(m_template->get(), m_pParentWnd)) return false;
  ::ShowWindow(m_hWnd, SW_HIDE);
  // The size in pixels replaces the one the template gives in dialog units; the grid is then made
  // to the resulting client area.
  SetWindowPos(nullptr, 0, 0, dialog_combo::list_width, dialog_combo::list_height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The grid must have been put into `list` before this call, otherwise the dialog is made without
  // one and DoModal refuses to run.
  if (list && !list->m_hWnd) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (!list->Create(0, client, this, Combo_box_list_base::list_id)) return false;
  }
  return true;
}

BOOL Combo_box_list::OnInitDialog() {
  CVQDialog::OnInitDialog();
  return FALSE;  // the list takes the focus when it shows
}

void Combo_box_list::SetPlacement(int left, int top, int width, int height) {
  m_place = RECT{left, top, left + width, top + height};
}

// Runs its own loop over a window that stays alive between runs and is merely shown and hidden.
// Without a window or a grid, or when already running, it returns IDCANCEL at once.
INT_PTR Combo_box_list::DoModal() {
  if (!m_hWnd || !list || m_running) return IDCANCEL;
  // Reset for each run, so that an IDOK from the run before is not returned when the loop breaks
  // off.
  m_result = IDCANCEL;
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  // A window still holding the capture would receive the mouse messages meant for the list.
  if (::GetCapture()) ::ReleaseCapture();
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, m_place.left, m_place.top, m_place.right - m_place.left,
                 m_place.bottom - m_place.top, SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  list->MoveWindow(&client, FALSE);
  list->ShowList();
  ::UpdateWindow(m_hWnd);
  m_running = true;
  MSG msg;
  while (m_running) {
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));  // the program ends: so does the drop-down
      break;
    }
    const bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                       msg.message == WM_MBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
                       msg.message == WM_NCRBUTTONDOWN;
    if (press && msg.hwnd != m_hWnd && !::IsChild(m_hWnd, msg.hwnd)) {
      m_result = IDCANCEL;  // a press elsewhere closes the list and goes nowhere
      break;
    }
    // keys go to the dialog wherever the focus went
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) msg.hwnd = m_hWnd;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    // The message just dispatched may have destroyed the dialog or its owner.
    if (!::IsWindow(m_hWnd) || (owner && !::IsWindow(owner))) break;
  }
  m_running = false;
  if (::IsWindow(m_hWnd)) ::ShowWindow(m_hWnd, SW_HIDE);
  // Windows gives a pop-up created over a child window that child's top-level ancestor as owner,
  // so the focus may land on the surrounding dialog; OpenList then moves it to the box.
  if (owner && ::IsWindow(owner)) ::SetFocus(owner);
  return m_result;
}

// Only sets the result and the flag; DoModal leaves its loop once the current message has been
// handled, and hides the window itself.
void Combo_box_list::EndDialog(int code) {
  m_result = code;
  m_running = false;
}

LRESULT Combo_box_list::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) EndDialog(IDCANCEL);
      return 0;  // the list ignores keys
    case WM_LBUTTONDOWN: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      // The casts to short keep the sign of points left of or above the client area: a low word of
      // 0xFFFB is -5, not 65531.
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (!::PtInRect(&client, p)) {
        EndDialog(IDCANCEL);
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      EndDialog(IDCANCEL);
      return 0;
    case WM_ERASEBKGND: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
      return 1;
    }
    default:
      break;
  }
  return CVQDialog::WindowProc(message, wParam, lParam);
}

// ---- the box ----

Combo_box_base::Combo_box_base(iStore_document* document) : m_document(document) { SetDocument(document); }

Combo_box_base::~Combo_box_base() {
  // The pop-up goes first because its grid refers to this box and its rows were built on m_choice,
  // which as the later member would otherwise be destroyed before it.
  m_list_dialog.reset();
  if (m_hWnd) DestroyWindow();
}

BOOL Combo_box_base::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  register_dialog_combo_class();
  const dialog_combo::Box b = dialog_combo::box_rect({rect.left, rect.top, rect.right, rect.bottom});
  m_box = RECT{b.left, b.top, b.right, b.bottom};
  if (!CreateEx(WS_EX_CLIENTEDGE, window_class, "", style | WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x1000, m_box, parent,
                id))
    return FALSE;
  m_list_dialog = std::make_unique<Combo_box_list>();
  // CreateList is virtual, so it is called here and not in the constructor, and before create(),
  // which makes the grid's window.
  m_list_dialog->list = CreateList();
  m_notify_window = parent ? parent->m_hWnd : nullptr;
  if (!m_list_dialog->create(m_hWnd)) {
    m_list_dialog.reset();
    return FALSE;
  }
  return TRUE;
}

void Combo_box_base::PaintValue(HDC dc, const RECT& rect) {
  if (list() && list()->GetMode() == 1) PaintText(dc, rect);
}

void Combo_box_base::PaintText(HDC dc, const RECT& rect) {
  if (!list()) return;
  // The text comes from the grid's cell, so the box shows what the last refill put there.
  const std::string text = list()->GetItemText(m_choice.selection());
  CLogFont font;
  font.height = 10;
  font.weight = FW_NORMAL;
  font.char_set = static_cast<std::uint8_t>(vqGetDefaultCharSet());
  font.pitch_and_family = FIXED_PITCH;
  font.set_face("Arial");
  const HGDIOBJ old = gdi().SetFont(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));
  utf8_text_out(dc, rect.left + 2, rect.top + 1, 0, nullptr, text);
  if (old) ::SelectObject(dc, old);
}

// The rows are refilled even when the setting stays the same; only the repaint depends on a
// change.
void Combo_box_base::SetAllowNone(bool on) {
  const bool changed = m_choice.set_allow_none(on);
  if (list()) list()->Refill();
  if (changed && m_hWnd) Invalidate(TRUE);
}

void Combo_box_base::SetSelection(int index) {
  // When select returns false, nothing is refilled, notified or repainted.
  if (!m_choice.select(index)) return;
  if (list()) list()->Refill();
  NotifySelection(m_choice.selection());
  if (m_hWnd) Invalidate(TRUE);
}

std::optional<variant> Combo_box_base::GetSelectedValue() const {
  return list() ? list()->GetItemValue(m_choice.selection()) : std::nullopt;
}

// Returns only when the list has closed. The list is placed in screen coordinates with its top at
// the box's bottom edge: a box from 200 to 220 puts it at 220.
void Combo_box_base::OpenList() {
  if (!m_list_dialog || !m_hWnd) return;
  RECT w{};
  ::GetWindowRect(m_hWnd, &w);
  m_list_dialog->SetPlacement(w.left, w.bottom, dialog_combo::list_width, dialog_combo::list_height);
  m_list_dialog->DoModal();
  // Needed for a cancelled list, where CloseList has not run.
  m_choice.set_open(false);
  // Messages handled during the modal loop may have destroyed the box's window.
  if (::IsWindow(m_hWnd)) {
    ::SetFocus(m_hWnd);
    Invalidate(TRUE);
  }
}

void Combo_box_base::NotifySelection(int index) {
  if (m_notify_window) ::PostMessageA(m_notify_window, selection_message, 0, static_cast<LPARAM>(index));
}

void Combo_box_base::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  PaintValue(dc, client);
  RECT button = client;
  // The button is drawn after the value and covers the end of a text that is too long.
  button.left = button.right - dialog_combo::button_width;
  ::DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (m_choice.is_open() ? DFCS_FLAT : 0));
  HPEN shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  HPEN light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  // The old pen is selected again before the two pens are deleted, since GDI can't delete a pen
  // that is still selected.
  HGDIOBJ old = ::SelectObject(dc, shadow);
  ::MoveToEx(dc, button.left, button.bottom - 1, nullptr);
  ::LineTo(dc, button.left, button.top);
  ::LineTo(dc, button.right - 1, button.top);
  ::SelectObject(dc, light);
  ::LineTo(dc, button.right - 1, button.bottom - 1);
  ::LineTo(dc, button.left, button.bottom - 1);
  ::SelectObject(dc, old);
  ::DeleteObject(shadow);
  ::DeleteObject(light);
  ::EndPaint(m_hWnd, &ps);
}

void Combo_box_base::OnClick() {
  if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
  // IsEmpty may read the collection anew, so the decision rests on the present elements; an empty
  // list does not open.
  if (!list() || list()->IsEmpty()) return;
  if (m_choice.is_open()) {
    CloseList(0, dialog_combo::keep_selection);
    return;
  }
  // Set before OpenList, which blocks, so that the button is painted flat while the list is down.
  m_choice.set_open(true);
  Invalidate(TRUE);
  OpenList();
}

void Combo_box_base::CloseList(WPARAM, int index) {
  // The choice takes the index first, so the notification below carries the selection it settled
  // on and not the raw argument.
  m_choice.close(index);
  if (m_list_dialog) m_list_dialog->EndDialog(IDOK);
  ::SetFocus(m_hWnd);
  Invalidate(TRUE);
  NotifySelection(m_choice.selection());
}

LRESULT Combo_box_base::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      // Reported as erased because OnPaint fills the whole client area itself, which avoids
      // flicker.
      return 1;
    case WM_LBUTTONDOWN:
      OnClick();
      return 0;
    case close_list_message:
      CloseList(wParam, static_cast<int>(lParam));
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// ---- the two combos ----

std::unique_ptr<Combo_box_list_base> Combo_box_sys::CreateList() { return std::make_unique<Combo_box_list_sys>(*this); }

// Before Create there is no list, and the value is dropped.
void Combo_box_sys::AddItem(const variant& value, int position) {
  if (list()) list()->AddItem(value, position);
  if (m_hWnd) Invalidate(TRUE);
}

void Combo_box_sys::DeleteItem(int index) {
  if (list()) list()->DeleteItem(index);
  if (m_hWnd) Invalidate(TRUE);
}

void Combo_box_sys::DeleteAll() {
  if (!list() || list()->GetCount() == 0) return;
  list()->DeleteAll();
  if (m_hWnd) Invalidate(TRUE);
}

// May be called repeatedly, but appends the values once. While there is no evaluator or no
// expression the flag stays unset, so a later call can still read them.
void Combo_box_sys::OnStateEvaluated() {
  Combo_box_base::OnStateEvaluated();
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (m_values_read || m_values_expression.empty() || !basic) return;
  Sensor_evaluation what;
  what.client = this;
  what.expression = m_values_expression;
  what.data_item = GetDocItem();
  std::vector<variant> values;
  std::string error;
  // Set before the evaluation, so a failing expression is not tried again.
  m_values_read = true;
  if (!basic->evaluate_elements(what, values, error) || !list()) return;
  // The count as position appends: with two items present, the new values go to positions 2, 3 and
  // on.
  for (const variant& v : values) list()->AddItem(v, list()->GetCount());
  if (m_hWnd) Invalidate(TRUE);
}

std::unique_ptr<Combo_box_list_base> qCombo_box::CreateList() {
  auto made = std::make_unique<qCombo_box_list>(*this);
  made->SetDefaultColumn();
  return made;
}

// Takes effect only after Create has made the list; an earlier call is lost.
void qCombo_box::SetSource(const std::string& text) {
  if (list()) list()->SetSource(text);
}

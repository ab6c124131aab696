/*
 * Ties a text editor window to a value of the store: LoadText brings the value in, the user's
 * typing stays in the editor as pending input, and CommitPendingInput writes it back when the user
 * leaves or another item is shown. A refused commit keeps the text in the editor and posts a
 * message that shows the reason. The window procedure joins this path to the focus, the keys, the
 * painted margin and the caret timer. Caret positions travel both ways between the editor and the
 * cursor targets, with the last known values kept to tell a change made elsewhere from the
 * control's own. Two controls may also pair as the sides of a difference panel, sharing one
 * comparison and scrolling together.
 */
#include "controls/edit/win/edit_text_ctrl.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/controls/win/fit_dlg_control_win.h"
#include "controls/edit/text_control_rules.h"
#include "editor/text/line_iterator.h"
#include "editor/text/token_combo_presenter.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "spreadsheet/presentation/presenter_script.h"
#include "spreadsheet/sheet/sheet_zoom.h"
#include "spreadsheet/window/combo_list_contract.h"
#include "platform/kernel/basic/basic_compiler.h"
#include "platform/kernel/basic/edit_workspace.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/zoZE010/delta_diff.h"
#include "platform/kernel/binding/fit_codes.h"
#include "platform/vudure/win/menu_manager.h"

namespace {

const bool g_edit_text_ctrl_class = [] {
  WNDCLASSA wc{};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hCursor = ::LoadCursor(nullptr, IDC_IBEAM);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = vq_edit_text_ctrl_class;
  return AfxRegisterClass(wc) != FALSE;
}();

// One request for the right to edit at a time (a server call may pump messages).
bool g_asking_edit_right = false;

}  // namespace

// The engine asks its control before the first change of a UserInput collection.
class CVQEditTextCtrl::Bound_editor : public CBasicEditor {
public:
  // The control passes itself while its own bases are still being built, so the constructor may
  // store the pointer but must not call through it.
  explicit Bound_editor(CVQEditTextCtrl* owner) : m_owner(owner) {}
  bool may_modify() override { return m_owner && m_owner->RequestEditRight(); }
  // the procedures of this text and of every module of the document
  std::vector<std::string> completion_texts() override {
    std::vector<std::string> texts = CBasicEditor::completion_texts();
    iStore_document* document = m_owner ? m_owner->GetDocument() : nullptr;
    kernel::qStore* store = document ? document->document_store() : nullptr;
    const kernel::qType* type = store ? store->GetEntityType(std::string(kernel::Basic_store::module_type)) : nullptr;
    const kernel::qCollection* modules = type ? type->GetQAllItemCollection() : nullptr;
    const kernel::qItem* own = m_owner ? m_owner->GetDocItem() : nullptr;
    for (std::int32_t i = 0; modules && i < modules->GetItemsNo(); ++i) {
      const kernel::qItem* module = modules->GetItemAtPos(i);
      // The item being edited is skipped, because its stored Source may lag behind what the user
      // has typed.
      if (!module || module == own) continue;
      texts.push_back(module->get_property_str("Source"));
    }
    return texts;
  }
  const Expression_type_document* type_document() override {
    iStore_document* document = m_owner ? m_owner->GetDocument() : nullptr;
    kernel::qStore* store = document ? document->document_store() : nullptr;
    if (!store) return nullptr;
    // The type document is built anew on each call for the store the document has now, so a
    // pointer returned earlier must not be used after the next call.
    m_types.emplace(*store);
    return &*m_types;
  }
  // SELF is the item a control's text belongs to; a module's text has none.
  int self_type_id() override {
    const kernel::qItem* item = m_owner && get_editor_kind() != 1 ? m_owner->GetDocItem() : nullptr;
    return item ? item->GetType().GetId() : -1;
  }
  // the cursor targets follow the caret
  void report_caret(int offset, int anchor, int row, int x, int y) override {
    CBasicEditor::report_caret(offset, anchor, row, x, y);
    if (m_owner) m_owner->caret_reported(offset, anchor, x, y);
  }
  bool open_message_source(const std::string& module, int line) override {
    iStore_document* document = m_owner ? m_owner->GetDocument() : nullptr;
    if (!document) return false;
    // what any text control collects is written back before another text shows
    if (!CVQEditTextCtrl::EndActiveUserInput()) return true;
    return document->OpenModuleSource(module, line);
  }
  CVQEditTextCtrl* m_owner;
  std::optional<Store_type_document> m_types;
};

iSensor_id CVQEditTextCtrl::text_sensor{0};
iSensor_id CVQEditTextCtrl::font_name_sensor{10};
iSensor_id CVQEditTextCtrl::font_size_sensor{11};
iSensor_id CVQEditTextCtrl::font_attributes_sensor{12};
iSensor_id CVQEditTextCtrl::text_colour_sensor{13};
iSensor_id CVQEditTextCtrl::back_colour_sensor{14};
iSensor_id CVQEditTextCtrl::cursor_pos_sensor{5};
iSensor_id CVQEditTextCtrl::selection_end_sensor{6};
iSensor_id CVQEditTextCtrl::line_no_sensor{7};
iSensor_id CVQEditTextCtrl::cursor_x_sensor{8};
iSensor_id CVQEditTextCtrl::cursor_y_sensor{9};

namespace {
// The positions in this table are the `which` of the look methods and of m_sLookExpressions: 0
// font name, 1 size, 2 attributes, 3 text colour, 4 back colour. ApplyFontAndColours reads them by
// these numbers, so reordering the table means changing it too.
iSensor_id* const g_look_sensors[5] = {&CVQEditTextCtrl::font_name_sensor, &CVQEditTextCtrl::font_size_sensor,
                                       &CVQEditTextCtrl::font_attributes_sensor, &CVQEditTextCtrl::text_colour_sensor,
                                       &CVQEditTextCtrl::back_colour_sensor};
// The same order indexes m_sCursorTargets, m_nCursorTargetValues, m_nCaretValues and the array
// filled by caret_values. OnCursorTargetChanged searches this table for the sensor's id to get
// back to the position.
iSensor_id* const g_cursor_sensors[5] = {&CVQEditTextCtrl::cursor_pos_sensor, &CVQEditTextCtrl::selection_end_sensor,
                                         &CVQEditTextCtrl::line_no_sensor, &CVQEditTextCtrl::cursor_x_sensor,
                                         &CVQEditTextCtrl::cursor_y_sensor};
// Posted to a control whose cursor targets wait to be written.
constexpr UINT write_cursor_targets_message = WM_USER + 67;
// Posted when the names list closed with the focus gone on from it.
constexpr UINT left_from_list_message = WM_USER + 68;
// Ids the caret timer tries before it does without blinking.
constexpr int caret_timer_ids = 64;
}  // namespace

// The function-local statics make the registration run once, on the first call, whether that comes
// from a constructor or from the static reference below.
iSensor_class& CVQEditTextCtrl::sensor_class() {
  static iSensor_class c("CVQEditTextCtrl", &CFitDlgControl::sensor_class(), 1, 11, 0);
  static const bool registered = [] {
    c.register_sensor(text_sensor, 0x448,
                      &sensor_member_handler<CVQEditTextCtrl, &CVQEditTextCtrl::OnTextValueChanged>);
    for (iSensor_id* id : g_cursor_sensors)
      c.register_sensor(*id, 0x48,
                        &sensor_member_handler<CVQEditTextCtrl, &CVQEditTextCtrl::OnCursorTargetChanged>);
    for (iSensor_id* id : g_look_sensors)
      c.register_sensor(*id, 0x48, &sensor_member_handler<CVQEditTextCtrl, &CVQEditTextCtrl::OnLookChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

namespace {
const iSensor_class& g_edit_text_sensors = CVQEditTextCtrl::sensor_class();
}  // namespace

CVQEditTextCtrl::CVQEditTextCtrl(const iSensor_class* subclass)
    : Edit_text_window(std::make_unique<Bound_editor>(this)),
      CFitDlgControl(subclass ? subclass : &CVQEditTextCtrl::sensor_class()) {
  (void)g_edit_text_ctrl_class;
  (void)g_edit_text_sensors;
  // From here on the editor hands finished input to this control's run(), which is why the
  // destructor has to unhook it.
  editor().set_user_input_runner(this);
  basic_editor().set_editor_kind(2);
}

// The order matters: the destroying flag, the runner and the current input editor are settled
// before DestroyWindow, because destroying the window sends messages back into this object. With
// the flag up, CommitPendingInput returns true without writing anything.
CVQEditTextCtrl::~CVQEditTextCtrl() {
  m_pTokenScript.reset();
  leave_diff_pair();
  // What the user typed and did not leave is not committed by closing the window.
  m_bDestroying = true;
  editor().set_user_input_runner(nullptr);
  if (get_current_input_editor() == &editor()) set_current_input_editor(nullptr);
  if (m_hWnd) DestroyWindow();
}

// The expression goes to the text sensor, the one GetText reads and whose changes arrive in
// OnTextValueChanged.
void CVQEditTextCtrl::LoadInvariantsLayout(const std::string& expression) {
  SensorSetExpression_Idx(SensorIdToIdx(text_sensor.id), expression, false, false);
}

BOOL CVQEditTextCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // the bars show only while there is something to scroll
  const DWORD all = style | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | 0x100;
  set_scroll_bars(true);
  return CWnd::CreateEx(WS_EX_CLIENTEDGE, vq_edit_text_ctrl_class, "", all, rect, parent, id);
}

void CVQEditTextCtrl::SetOptionValue(bool margin) {
  if (margin == m_bMargin) return;
  m_bMargin = margin;
  // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE, where the margin's width is cut from the
  // client area. Without it the strip would keep its old width until something else changed the
  // frame.
  if (window_exists())
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CVQEditTextCtrl::SetMarginOption(bool line_numbers) {
  if (line_numbers == m_bLineNumbers) return;
  m_bLineNumbers = line_numbers;
  if (window_exists())
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

namespace {

// A pen and a brush selected for one shape and put back after it.
class Selected_tools {
public:
  // Takes over the pen and the brush: both are deleted when the object goes out of scope, so
  // callers pass freshly made ones. A stock brush may be passed too, since deleting a stock object
  // does no harm.
  Selected_tools(HDC dc, HPEN pen, HBRUSH brush)
      : m_dc(dc),
        m_pen(pen),
        m_brush(brush),
        m_old_pen(::SelectObject(dc, pen)),
        m_old_brush(::SelectObject(dc, brush)) {}
  // The old tools are selected back first, because a pen or brush still selected into a device
  // context cannot be deleted properly.
  ~Selected_tools() {
    ::SelectObject(m_dc, m_old_pen);
    ::SelectObject(m_dc, m_old_brush);
    ::DeleteObject(m_pen);
    ::DeleteObject(m_brush);
  }
  // A copy would delete the same pen and brush a second time.
  Selected_tools(const Selected_tools&) = delete;
  Selected_tools& operator=(const Selected_tools&) = delete;

private:
  HDC m_dc;
  HPEN m_pen;
  HBRUSH m_brush;
  HGDIOBJ m_old_pen, m_old_brush;
};

}  // namespace

// Draws the strip left of the client area, which belongs to the window's frame and so needs a
// window device context. Everything is drawn into a bitmap and copied over in one step, so the
// strip does not flicker when it is repainted with each WM_PAINT.
void CVQEditTextCtrl::PaintMargin() {
  const int width = MarginWidth();
  if (width <= 0 || !window_exists()) return;
  RECT window{}, client{};
  ::GetWindowRect(m_hWnd, &window);
  ::GetClientRect(m_hWnd, &client);
  POINT origin{0, 0};
  ::ClientToScreen(m_hWnd, &origin);
  // Positions in a window device context count from the window's corner, not the client's. If the
  // client area starts 32 pixels right of the window's edge and the margin is 30 wide, the strip
  // starts at 2.
  const int left = origin.x - window.left - width, top = origin.y - window.top;
  const int height = client.bottom - client.top;
  if (height <= 0) return;
  HDC window_dc = ::GetWindowDC(m_hWnd);
  if (!window_dc) return;
  HDC dc = ::CreateCompatibleDC(window_dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(window_dc, width, height);
  HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
  const RECT area{0, 0, width, height};
  ::FillRect(dc, &area, ::GetSysColorBrush(m_nState == control_state::disabled ? COLOR_BTNFACE : COLOR_WINDOW));
  const CBasicEditor& basic = basic_editor();
  // At least 1, because the height is divided by it below.
  const int h = std::max(1, editor().get_row_height());
  const int first = viewer().GetFirstVisibleLine();
  // One row more than fits, for a last row shown in part: a height of 205 with rows of 20 gives 10
  // + 1 = 11.
  const int rows = height / h + 1;
  const int x0 = m_bLineNumbers ? 20 : 0;
  // the rows' tops as the text's own (below its top margin)
  const int shift = viewer().GetTopMargin();
  // With a top margin of 4, first row 10 and rows of 16, row 12 starts at 4 + 2 * 16 = 36.
  const auto top_of = [&](int row) { return shift + (row - first) * h; };
  // the marked line's arrow
  const int marked = editor().get_current_line();
  if (marked >= first && marked < first + rows) {
    // The bottom of the marked row, taken as the top of the next one; the arrow lies 4 to 12
    // pixels above it, whatever the row height.
    const int b = top_of(marked + 1);
    Selected_tools tools(dc, ::CreatePen(PS_SOLID, 2, 0xFF0000), static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
    const POINT arrow[4] = {{2, b - 12}, {2, b - 4}, {9, b - 8}, {2, b - 12}};
    ::Polyline(dc, arrow, 4);
  }
  // bookmarks by rows
  for (int row : basic.bookmark_rows()) {
    if (row < first || row >= first + rows) continue;
    const int y = top_of(row);
    Selected_tools tools(dc, ::CreatePen(PS_SOLID, 1, 0x000000), ::CreateSolidBrush(0xFFB400));
    ::RoundRect(dc, x0 + 2, y + 2, x0 + 17, y + h - 2, 3, 3);
  }
  // breakpoints and numbers by the lines starting in the rows shown
  const std::vector<int> breakpoints = basic.breakpoint_lines();
  const bool numbers = m_bLineNumbers || basic.shows_line_numbers();
  HGDIOBJ old_font = viewer().font() ? ::SelectObject(dc, viewer().font()) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  ::SetTextAlign(dc, TA_RIGHT | TA_TOP);
  // The iterator is asked for a row, so the bound must count rows too: when long lines wrap there
  // are more rows than lines. If the first visible row lies past the end, no seek is made and the
  // loop below does not run.
  const int total = editor().wraps_rows() ? editor().get_row_total() : editor().get_text_buffer().line_count();
  Ascii_editor_line_iterator it(&editor(), true);
  const char* row = first < total ? it.seek_row(first) : nullptr;
  for (int r = first; row && r < first + rows; ++r, row = it.next()) {
    if (it.row_start() != 0) continue;  // a wrapped line's continuation
    const int y = top_of(r);
    // The binary search relies on breakpoint_lines() being in ascending order; in an unsorted list
    // some marks would not be found.
    if (std::binary_search(breakpoints.begin(), breakpoints.end(), it.line_index())) {
      const int b = y + h;
      Selected_tools tools(dc, ::CreatePen(PS_SOLID, 1, 0x0000FF), ::CreateSolidBrush(0x0000FF));
      ::Ellipse(dc, x0 + 8, b - 12, x0 + 16, b - 3);
    }
    if (numbers && x0 > 0) {
      const std::string number = std::to_string(it.line_index() + 1);
      ::TextOutA(dc, x0 + 15, y + 2, number.c_str(), static_cast<int>(number.size()));
    }
  }
  // The font belongs to the viewer, so it is only selected out. The bitmap likewise has to leave
  // the memory device context before it is deleted.
  if (old_font) ::SelectObject(dc, old_font);
  ::BitBlt(window_dc, left, top, width, height, dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, old_bitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(m_hWnd, window_dc);
}

std::string CVQEditTextCtrl::GetText() {
  const variant value = sensor_get_value(SensorIdToIdx(text_sensor.id));
  try {
    return value.to_string().str();
  } catch (const std::exception&) {
    return {};  // a value that is no text shows as none
  }
}

// The name under which the caret's place is kept in the workspace. A tracked control of kind 1
// whose expression yields Order gives "#INV_Order", and one of kind 2 gives the name itself. When
// that yields nothing, and for other kinds, the base key is joined with the item's id: base Notes
// with origin 3 and number 17 gives "Notes#3.17". Without an item the base key stands alone.
std::string CVQEditTextCtrl::GetWorkspaceKey() const {
  if (m_bTracking && (m_nTrackingKind == 1 || m_nTrackingKind == 2)) {
    variant value;
    auto* self = const_cast<CVQEditTextCtrl*>(this);
    if (self->Evaluate(value, m_nTrackingKind == 1 ? "system.TypeIdToTypeName(self.PId)" : "self.Name", 32)) {
      std::string name;
      try {
        name = value.IsEmpty() ? std::string() : value.to_string().str();
      } catch (const std::exception&) {
      }
      if (!name.empty()) return m_nTrackingKind == 1 ? "#INV_" + name : name;
    }
  }
  const kernel::qItem* item = GetDocItem();
  // a module item is named by its identifier
  if (item && m_bTracking && m_nTrackingKind == 2 && !item->GetName().empty()) return std::string(item->GetName());
  if (!item) return m_sWorkspaceKey;
  return m_sWorkspaceKey + "#" + std::to_string(item->GetId().origin) + "." + std::to_string(item->GetId().number);
}

// Built from the two definitions on first use and then reused. An empty string means not built
// yet, so clearing the member makes the next call build it again.
const std::string& CVQEditTextCtrl::GetCommitStatement() {
  if (m_sCommitStatement.empty()) m_sCommitStatement = edit_text_rules::commit_statement(m_sDefinition1, m_sDefinition2);
  return m_sCommitStatement;
}

// What the two sides of a panel share: the merge tool, made on first use,
// and the comparison with the values it was made of.
struct CVQEditTextCtrl::Diff_pair {
  std::unique_ptr<string_merge_tool> tool;
  Show_diff_result* result = nullptr;
  std::string left, right;
  // The result is released through the merge tool's own function and the pointer set to null in
  // the same step, so a repeated drop does nothing. The strings left and right stay behind, and
  // describe a comparison only while result is set.
  void drop() noexcept {
    if (result) string_merge_tool::delete_delta_diff(std::exchange(result, nullptr));
  }
  ~Diff_pair() { drop(); }
};

// Brings the sensor's value into the editor but gives way to the user. While this editor holds the
// current input for the same item nothing is loaded; for another item the pending text is
// committed first, and a refusal stops the load so that the typed text is not lost.
void CVQEditTextCtrl::LoadText() {
  // An invalid state is evaluated first, because the test for a hidden control below reads
  // m_nState.
  if (!SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id))) RefreshIfActive();
  if (m_nState == control_state::hidden || !window_exists() || m_bReadOnly) return;
  // the token list's action may change the store: the text is read again once the token is in
  if (m_bEvaluating) {
    m_bReloadAfterEvaluation = true;
    return;
  }
  // The address serves only to tell whether the same item is shown; it is not followed through
  // this pointer.
  const void* item = GetDocItem();
  const bool focused = ::GetFocus() == m_hWnd;
  if (get_current_input_editor() == &editor()) {
    if (item == m_pCurrentItem) return;  // the user's text stays
    if (!CommitPendingInput()) return;
    // The caret is saved now, while m_sShownKey still names the old item; after the load it would
    // be filed under the new one.
    if (focused) SaveWorkspace();
  }
  const std::string text = GetText();
  // the same text of the same item: caret, view and undo steps stay
  if (item == m_pCurrentItem && text == editor().get_text_bytes()) return;
  // a panel side shows its text laid out against the other's: the same value keeps it
  if (const Diff_pair* pair = m_pDiffPair.get();
      pair && pair->result && item == m_pCurrentItem && text == (m_nDiffSide == 1 ? pair->left : pair->right))
    return;
  // The comparison belonged to the text being replaced. If it stayed, UpdateDiffPanel further down
  // would return it as still current.
  CloseDiff();
  const bool other_item = item != m_pCurrentItem;
  m_pCurrentItem = item;
  // a module's breakpoints are kept by the document's debugger under the module's name
  if (basic_editor().get_editor_kind() == 1) {
    iStore_document* document = GetDocument();
    basic_editor().set_interpreter(document ? document->basic_interpreter() : nullptr);
    const kernel::qItem* module = GetDocItem();
    basic_editor().set_module_name(module ? std::string(module->GetName()) : std::string());
  }
  Ascii_editor::Content content;
  content.text = vq_string(text.data(), static_cast<int>(text.size()));
  content.command = vq_string(GetCommitStatement().c_str());
  m_sShownKey = GetWorkspaceKey();
  content.workspace_name = vq_string(m_sShownKey.c_str());
  content.force_reload = true;
  // a text shown anew moves no target (opening a dialog changes nothing)
  m_bLoadingText = true;
  // Setting the content moves the caret, and caret_reported ignores such reports while the loading
  // flag is up.
  editor().set_content(content);
  m_bLoadingText = false;
  // the caret and the targets as they stand are where moves are told from
  caret_values(m_nCaretValues);
  for (int i = 0; i < 5; ++i)
    if (std::optional<long> value = cursor_target_value(i)) m_nCursorTargetValues[i] = *value;
  // the steps recorded were made on the text replaced
  editor().get_text_buffer().free_undo_queue();
  if (m_nDiffSide) UpdateDiffPanel();
  // A line placed by GoToLine counts only for the text it was placed in; left set, the flag would
  // keep the restore below from doing anything.
  m_bGoToPlaced = false;
  viewer().SetHighlightedLine(-1);
  // a tracked text shown for another item comes back where it was left
  const bool tracked = m_bTracking && (m_nTrackingKind == 1 || m_nTrackingKind == 2);
  // Kind 4 goes back to its kept line on each load that gets this far. Tracked kinds 1 and 2 do so
  // when the item changed, or when the focused editor is in user input, so a plain refresh of the
  // same item leaves the caret where it is.
  if ((tracked && (other_item || (focused && editor().is_in_user_input()))) || m_nTrackingKind == 4)
    RestoreCursorFromWorkspace();
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Files the caret's line and the first visible row, both counted from 0, under the key taken when
// the text was loaded. The present item's key is not asked for, because the item may already have
// changed when this runs.
void CVQEditTextCtrl::SaveWorkspace() {
  CEditWorkspace* workspace = editor().get_edit_workspace();
  if (!workspace || m_sShownKey.empty()) return;
  const vq_string key(m_sShownKey.c_str());
  workspace->SetCursorLineNo(key, editor().line_of_position(editor().get_caret().offset()));
  workspace->SetDocumentLineNo(key, viewer().GetFirstVisibleLine());
}

void CVQEditTextCtrl::RestoreCursorFromWorkspace() {
  CEditWorkspace* workspace = editor().get_edit_workspace();
  const bool kind = (m_bTracking && (m_nTrackingKind == 1 || m_nTrackingKind == 2)) || m_nTrackingKind == 4;
  if (kind && workspace && !m_bGoToPlaced && !m_sShownKey.empty() && window_exists()) {
    const vq_string key(m_sShownKey.c_str());
    const int line = workspace->GetCursorLineNo(key);
    // A negative line means that nothing is kept under this key, and the caret then stays.
    if (line >= 0) {
      // the first line shown as it was, then the caret (kept in view)
      if (const int first = workspace->GetDocumentLineNo(key); first >= 0 && !editor().wraps_rows())
        viewer().scroll_to_row(first);
      move_to_line(line + 1);
    }
  }
  // RDW_FRAME brings a WM_NCPAINT, which repaints the margin along with the text.
  if (window_exists()) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_NOERASE | RDW_INVALIDATE);
}

namespace {

// The side 1 of the difference panel being formed, waiting for its side 2.
CVQEditTextCtrl* g_unpaired_diff_side = nullptr;

}  // namespace

// Sides pair by the order of the calls: a side 1 waits until the next side 2 takes it. A second
// side 1 arriving first replaces the one waiting, which then stays alone, and a side 2 that finds
// nobody waiting gets no partner. The windows need not exist yet, since DiffPartner checks them
// later.
void CVQEditTextCtrl::SetDiffSide(int side) noexcept {
  leave_diff_pair();
  m_nDiffSide = side;
  if (side == 1) {
    g_unpaired_diff_side = this;
  } else if (side == 2 && g_unpaired_diff_side) {
    m_pDiffPartner = g_unpaired_diff_side;
    g_unpaired_diff_side->m_pDiffPartner = this;
    g_unpaired_diff_side = nullptr;
    // Both sides hold the same object, so a comparison made or dropped by one is at once made or
    // dropped for the other.
    m_pDiffPair = std::make_shared<Diff_pair>();
    m_pDiffPartner->m_pDiffPair = m_pDiffPair;
    // the sides scroll together
    viewer().on_first_row_changed = [this](int) { SyncPartnerScroll(); };
    m_pDiffPartner->viewer().on_first_row_changed = [other = m_pDiffPartner](int) { other->SyncPartnerScroll(); };
  }
}

// Undoes the pairing from either end. SetDiffSide, WM_DESTROY and the destructor all call it, so
// it has to bear being run again when nothing is paired.
void CVQEditTextCtrl::leave_diff_pair() noexcept {
  if (g_unpaired_diff_side == this) g_unpaired_diff_side = nullptr;
  // the comparison and the merge tool go with the pair
  if (m_pDiffPair) {
    m_pDiffPair->drop();
    m_pDiffPair->tool.reset();
  }
  m_pDiffPair.reset();
  m_pDiffItem = nullptr;
  // The partner holds a plain pointer back to this control and must lose it before this one is
  // gone. Its line marks go as well, since they described a comparison with this side.
  if (CVQEditTextCtrl* other = std::exchange(m_pDiffPartner, nullptr)) {
    other->m_pDiffPartner = nullptr;
    other->m_pDiffPair.reset();
    other->m_pDiffItem = nullptr;
    // the other side no longer scrolls this one
    other->viewer().on_first_row_changed = nullptr;
    other->viewer().set_line_marks({});
  }
  viewer().on_first_row_changed = nullptr;
}

CVQEditTextCtrl* CVQEditTextCtrl::DiffPartner() const {
  if (!m_nDiffSide || !window_exists() || !m_pDiffPartner || !m_pDiffPartner->window_exists()) return nullptr;
  return m_pDiffPartner;
}

const Show_diff_result* CVQEditTextCtrl::DiffResult() const noexcept {
  return m_pDiffPair ? m_pDiffPair->result : nullptr;
}

void CVQEditTextCtrl::CloseDiff() {
  if (m_pDiffPair) m_pDiffPair->drop();
}

// Makes the comparison once and returns the kept one until CloseDiff or leave_diff_pair drops it.
// Either side may call it; left and right are sorted out by the side number, so the result is the
// same. Null means that there is no partner, no shared pair or no item.
const Show_diff_result* CVQEditTextCtrl::UpdateDiffPanel() {
  CVQEditTextCtrl* other = DiffPartner();
  if (!other || !m_pDiffPair) return nullptr;
  Diff_pair& pair = *m_pDiffPair;
  if (pair.result) return pair.result;
  // The item is remembered between calls and looked up again only when there is none or it was
  // deleted.
  if (!m_pDiffItem || m_pDiffItem->is_deleted()) m_pDiffItem = const_cast<kernel::qItem*>(GetDocItem());
  if (!m_pDiffItem) return nullptr;
  CVQEditTextCtrl& left = m_nDiffSide == 1 ? *this : *other;
  CVQEditTextCtrl& right = m_nDiffSide == 1 ? *other : *this;
  // the item knows its panel by the left side's window, found again through the window table
  kernel::qItem& item = *m_pDiffItem;
  // The property is written only when it differs, so refreshing an unchanged panel causes no store
  // change. Cutting the handle to 32 bits loses nothing, because Windows keeps window handles
  // within 32 significant bits.
  if (const auto panel = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(left.m_hWnd));
      item.GetType().get_property_index("DiffPanel") >= 0 && item.get_property_i32("DiffPanel") != panel)
    item.store().set_property(item, "DiffPanel", kernel::Property_value(panel));
  // the change may have had the sides read their values and compare them already
  if (pair.result) return pair.result;
  pair.left = left.GetText();
  pair.right = right.GetText();
  if (!pair.tool) pair.tool = std::make_unique<string_merge_tool>();
  pair.result = pair.tool->prepare_versions_for_show_diff(pair.left, pair.right);
  const Show_diff_result& result = *pair.result;
  // a side the user is typing into keeps its text
  const auto show = [](CVQEditTextCtrl& side, const std::string& text, const std::vector<int>& kinds) {
    if (!side.editor().is_in_user_input()) {
      Ascii_editor::Content content;
      content.text = vq_string(text.data(), static_cast<int>(text.size()));
      content.command = vq_string(side.GetCommitStatement().c_str());
      content.workspace_name = vq_string(side.GetWorkspaceKey().c_str());
      content.force_reload = true;
      side.m_bLoadingText = true;
      side.editor().set_content(content);
      side.m_bLoadingText = false;
      side.editor().get_text_buffer().free_undo_queue();
    }
    // The marks are set even on a side whose typed text was left in place above.
    side.viewer().set_line_marks(kinds);
    ::InvalidateRect(side.m_hWnd, nullptr, TRUE);
  };
  show(left, result.left, result.left_kinds);
  show(right, result.right, result.right_kinds);
  SyncPartnerScroll();
  return pair.result;
}

// Makes the partner show the same rows and the same horizontal offset as this side. Without a
// partner it returns at once, which lets the window procedure call it after each key without
// asking whether there is a panel.
void CVQEditTextCtrl::SyncPartnerScroll() {
  CVQEditTextCtrl* other = DiffPartner();
  if (!other) return;
  for (const int bar : {SB_VERT, SB_HORZ}) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (::GetScrollInfo(m_hWnd, bar, &info)) ::SetScrollInfo(other->m_hWnd, bar, &info, TRUE);
  }
  other->viewer().scroll_to_row(viewer().GetFirstVisibleLine());
  other->viewer().scroll_to_x(viewer().GetScrollOffsetX());
  ::InvalidateRect(other->m_hWnd, nullptr, TRUE);
  ::UpdateWindow(other->m_hWnd);
  ::RedrawWindow(other->m_hWnd, nullptr, nullptr, RDW_UPDATENOW);
}

// Compares the texts as the two editors hold them now, typing included, and not the kept
// comparison. The left side is always the old text and the right the new one, so each side gets
// the statuses of its own lines.
std::vector<std::int32_t> CVQEditTextCtrl::DiffLineKinds() {
  CVQEditTextCtrl* other = DiffPartner();
  if (!other) return {};
  const bool left = m_nDiffSide == 1;
  const DeltaDiff diff(left ? editor().get_text_bytes() : other->editor().get_text_bytes(),
                       left ? other->editor().get_text_bytes() : editor().get_text_bytes());
  const std::vector<int>& kinds = left ? diff.old_statuses() : diff.new_statuses();
  return {kinds.begin(), kinds.end()};
}

// Counted from 0; -1 when the control is in no complete panel.
int CVQEditTextCtrl::DiffCurrentLine() {
  if (!DiffPartner()) return -1;
  return editor().line_of_position(editor().get_caret().offset());
}

// Lets two expressions take a key before the editor sees it: m_sWantKey tells whether the key
// matters, and only then does m_sOnKeyDown run. True means the key is used up. Shift, Ctrl and Alt
// pressed by themselves are passed on, their codes being the range tested first.
bool CVQEditTextCtrl::RunKeyHook(int key) {
  if (key >= VK_SHIFT && key <= VK_MENU) return false;
  if (m_sWantKey.empty() || m_sOnKeyDown.empty()) return false;
  // Shift counts 4, Ctrl 2 and Alt 1, so Ctrl+Shift gives 6.
  const int modifiers = (::GetKeyState(VK_SHIFT) < 0 ? 4 : 0) | (::GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
                        (::GetKeyState(VK_MENU) < 0 ? 1 : 0);
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (!basic) return false;
  // Key and modifiers are set before either expression is evaluated, since both may read them.
  basic->interpreter().SetValue("_ppKeyCode", basic_value::from_int(key));
  basic->interpreter().SetValue("_ppKeyModifiers", basic_value::from_int(modifiers));
  variant wanted;
  if (!Evaluate(wanted, m_sWantKey, 32) || control_whole_number(wanted) == 0) return false;
  // The whole text is copied into the interpreter only for a key that is wanted, not for each key
  // pressed.
  basic->interpreter().SetUserInputVal(basic_value::from_string(editor().get_text_bytes()));
  variant taken;
  return Evaluate(taken, m_sOnKeyDown, 16) && control_whole_number(taken) != 0;
}

void CVQEditTextCtrl::set_look_expression(int which, const std::string& expression) {
  if (expression == m_sLookExpressions[which]) return;
  m_sLookExpressions[which] = expression;
  SensorSetExpression_Idx(SensorIdToIdx(g_look_sensors[which]->id), expression, false, false);
}

void CVQEditTextCtrl::set_cursor_target(int which, const std::string& expression) {
  if (expression == m_sCursorTargets[which]) return;
  m_sCursorTargets[which] = expression;
  const std::int32_t index = SensorIdToIdx(g_cursor_sensors[which]->id);
  SensorSetExpression_Idx(index, expression, false, false);
  // read once: a later change of the value is one made elsewhere
  if (std::optional<long> value = cursor_target_value(which)) m_nCursorTargetValues[which] = *value;
}

// Nothing is returned for a target without an expression, for an empty value and for one that is
// no number. Callers then keep the value they last knew.
std::optional<long> CVQEditTextCtrl::cursor_target_value(int which) {
  if (m_sCursorTargets[which].empty()) return std::nullopt;
  const variant value = SensorGetValue(g_cursor_sensors[which]->id);
  if (value.IsEmpty()) return std::nullopt;
  try {
    return control_whole_number(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void CVQEditTextCtrl::caret_reported(int, int, int, int) {
  if (m_bDestroying || m_bLoadingText || !window_exists()) return;
  if (std::all_of(std::begin(m_sCursorTargets), std::end(m_sCursorTargets),
                  [](const std::string& t) { return t.empty(); }))
    return;
  // written once the editor's step is over (a store change must not run inside it)
  if (m_bWritingCursorTargets) return;
  // While this flag is up a message is on its way, and its handler reads the caret as it stands
  // then. Ten moves before the message is handled therefore end in one round of writing.
  m_bWritingCursorTargets = true;
  ::PostMessageA(m_hWnd, write_cursor_targets_message, 0, 0);
}

// Slot 1 holds the line of the selection's anchor, or -1 without a selection. As -1 has a meaning
// there, "not moved" is told as -2 in that slot and as -1 in the others.
void CVQEditTextCtrl::caret_values(long values[5]) {
  const Edit_caret& caret = editor().get_caret();
  values[0] = caret.offset();
  values[1] = caret.has_selection() ? editor().line_of_position(caret.anchor()) : -1;
  values[2] = editor().line_of_position(caret.offset());
  values[3] = caret.x();
  values[4] = caret.y();
}

// Writes each reported value to its target by running an assignment. Reported values of 120, -2,
// -1, 35, -1 write the offset and x alone, and those only if they have a target and differ from
// the last known value.
void CVQEditTextCtrl::OnCaretMoved(int position, int selection_end, int line, int x, int y) {
  const long values[5] = {position, selection_end, line, x, y};
  for (int i = 0; i < 5; ++i) {
    const long unchanged = i == 1 ? -2 : -1;
    if (m_sCursorTargets[i].empty() || values[i] == unchanged || values[i] == m_nCursorTargetValues[i]) continue;
    // Noted before the statement runs, so that OnCursorTargetChanged recognises the resulting
    // sensor change as the caret's own and does not move the caret again.
    m_nCursorTargetValues[i] = values[i];
    // a failing target is Basic's to report
    (void)RunStatement(m_sCursorTargets[i] + " = " + std::to_string(values[i]));
  }
}

// The way back: a target changed elsewhere moves the caret. The value is noted even when the caret
// may not move, so the same value arriving again is not taken for a new request.
void CVQEditTextCtrl::OnCursorTargetChanged(std::int32_t, std::int32_t id, std::uint32_t, std::int32_t) {
  int which = 0;
  while (which < 5 && g_cursor_sensors[which]->id != id) ++which;
  if (which == 5) return;
  const std::optional<long> value = cursor_target_value(which);
  // the value last written (or read) is the caret's own
  if (!value || *value == m_nCursorTargetValues[which]) return;
  m_nCursorTargetValues[which] = *value;
  // the x and y targets only follow the caret; nothing moves it while the user types
  if (which > 2 || !window_exists() || editor().is_in_user_input()) return;
  Ascii_editor& e = editor();
  Edit_text_buffer& text = e.get_text_buffer();
  const int last_line = std::max(text.line_count(), 1) - 1;
  Edit_caret& caret = e.get_caret();
  if (which == 0) {
    // Values outside the text are drawn to its ends: 500 in a text of size 100 becomes 99, and an
    // empty text gives 0.
    const int offset = static_cast<int>(std::clamp<long>(*value, 0, std::max(text.size() - 1, 0)));
    if (offset != caret.offset()) e.set_caret_offset(offset);
  } else if (which == 1) {
    // The lower bound is -1 because that value asks for no selection.
    const long line = std::clamp<long>(*value, -1, last_line);
    const int anchor_line = caret.has_selection() ? e.line_of_position(caret.anchor()) : -1;
    if (line != anchor_line) {
      const SEditTextPart* part = line >= 0 ? text.line_at(static_cast<int>(line)) : nullptr;
      // The target names only a line, so the anchor goes to that line's start. Without a line the
      // anchor becomes -1 and the selection ends.
      caret.set_anchor(part ? text.line_start(part) : -1);
      e.refresh_caret_position();
    }
  } else if (static_cast<int>(std::clamp<long>(*value, 0, last_line)) != e.line_of_position(caret.offset())) {
    move_to_line(static_cast<int>(std::clamp<long>(*value, 0, last_line)) + 1);
  }
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_NOERASE | RDW_INVALIDATE);
}

void CVQEditTextCtrl::ApplyFontAndColours() {
  if (!window_exists()) return;
  auto value = [&](int which) -> std::optional<variant> {
    // No expression means no value, and the viewer then keeps the font or colour it has.
    if (m_sLookExpressions[which].empty()) return std::nullopt;
    return SensorGetValue(g_look_sensors[which]->id);
  };
  HDC screen = ::GetDC(nullptr);
  // 96 pixels per inch is the standard Windows resolution, used when there is no screen device
  // context to ask.
  const int pixels_per_inch = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  if (const std::optional<edit_text_rules::Text_font> font =
          edit_text_rules::text_font(value(0), value(1), value(2), pixels_per_inch)) {
    LOGFONTA description{};
    description.lfHeight = font->height;
    description.lfWeight = font->bold ? FW_BOLD : FW_NORMAL;
    description.lfItalic = font->italic ? 1 : 0;
    description.lfUnderline = font->underline ? 1 : 0;
    description.lfStrikeOut = font->strike_out ? 1 : 0;
    description.lfCharSet = DEFAULT_CHARSET;
    // Asks GDI for a fixed-pitch face as a substitute when the named one is not installed.
    description.lfPitchAndFamily = FIXED_PITCH;
    // Cuts a longer name to 31 characters and always ends it with a zero, as the 32-byte field
    // needs.
    lstrcpynA(description.lfFaceName, font->face.c_str(), LF_FACESIZE);
    viewer().set_font(description);
  }
  if (const std::optional<variant> colour = value(3))
    if (const std::optional<std::uint32_t> c = edit_text_rules::colour_value(*colour)) viewer().set_text_colour(*c);
  if (const std::optional<variant> colour = value(4))
    if (const std::optional<std::uint32_t> c = edit_text_rules::colour_value(*colour)) viewer().set_back_colour(*c);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CVQEditTextCtrl::OnTextValueChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) { LoadText(); }

bool CVQEditTextCtrl::editable_state() const {
  return m_nState != control_state::disabled && m_nState != control_state::hidden &&
         m_nState != edit_box_rules::read_only;
}

// Answers whether a first change may go in. A running input passes at once, since it was already
// let in when it began. Otherwise the state must allow editing, and the server is asked unless the
// right is already held. Only a server that takes the call and answers with something other than 0
// refuses; a call that nobody takes counts as granted.
bool CVQEditTextCtrl::RequestEditRight(bool* reloaded) {
  if (reloaded) *reloaded = false;
  if (m_bReadOnly || editor().is_in_user_input()) return true;
  if (!editable_state()) return false;
  // A request made while another is waiting for its answer is refused, not queued.
  if (g_asking_edit_right) return false;
  g_asking_edit_right = true;
  bool granted = true;
  Fit_long_data held;
  if (!GetLongData(edit_right_held_query, held) || held.number == 0) {
    Fit_call call;
    call.code = edit_right_call;
    call.a = m_nTrackingKind == 1 ? 1 : 0;
    if (CallServer(call) && call.result != 0) granted = false;
  }
  g_asking_edit_right = false;
  return granted;
}

// Lends the token list what it needs to evaluate. A true result opens an evaluation that
// end_host_evaluation must close, and until then LoadText only notes that it was called.
bool CVQEditTextCtrl::host_evaluation_context(Host_evaluation_context& context) {
  // the control's edit check: a command line may always be edited
  if (m_bEvaluating || !window_exists() || !(m_bReadOnly || editable_state())) return false;
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (!basic) return false;
  // The control owns the script and the context gets a plain pointer, which is good only until
  // end_host_evaluation resets it.
  m_pTokenScript = std::make_unique<Basic_presenter_script>(*basic, m_services.server);
  context.collection = m_sTokenCollection;
  context.action = m_sTokenAction;
  context.filter = m_sTokenFilter;
  context.script = m_pTokenScript.get();
  context.interpreter = &basic->interpreter();
  context.item = GetDocItem();
  m_bEvaluating = true;
  m_bReloadAfterEvaluation = false;
  return true;
}

void CVQEditTextCtrl::end_host_evaluation() {
  if (!m_bEvaluating) return;
  // Lowered before the reload, because LoadText would otherwise put the reload off once more.
  m_bEvaluating = false;
  m_pTokenScript.reset();
  if (m_bReloadAfterEvaluation) {
    m_bReloadAfterEvaluation = false;
    LoadText();
  }
}

bool CVQEditTextCtrl::run_token_list(Token_combo_box_presenter& presenter, Combo_popup_definition& d,
                                     const RECT& anchor) {
  if (!window_exists()) return false;
  Combo_list_command command;
  if (!combo_list_command_of(d, Token_combo_box_presenter::opened_width, command)) return false;
  // one frame for each list, a child of this control's window
  Open_combo_frame frame;
  if (!frame.create(m_hWnd)) return false;
  // the list as large as its content (both sides at the horizontal ratio), within its sized frame
  frame.popup_size = [](const Combo_list_command& c) {
    const auto pixels = Token_combo_box_presenter::popup_size(c.content_size, screen_ratios().x);
    constexpr int room = combo_list_size::frame + 2;
    if (pixels[0] <= 0 || pixels[1] <= 0) return SIZE{0, 0};
    // The content plus the frame's room, no smaller than room + 20 and no larger than the command
    // asks. The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // does not allow.
    return SIZE{std::clamp(pixels[0] + room, room + 20, std::max(room + 20, c.width)),
                std::clamp(pixels[1] + room, room + 20, std::max(room + 20, c.height))};
  };
  Combo_table_services services = m_services;
  if (!services.interpreter)
    if (auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator())) services.interpreter = &basic->interpreter();
  // The presenter is captured by reference, which holds because the services live no longer than
  // this call.
  services.list_again = [&presenter](Combo_popup_definition& again) { return presenter.list_entries_again(again); };
  // The handle is copied because the control may be gone when the list returns; the check after it
  // then uses only this local and no member.
  const HWND self = m_hWnd;
  const bool taken = frame.run_table(anchor, command, d, services, std::string(), ::GetKeyState(VK_CONTROL) < 0);
  if (!::IsWindow(self)) return false;
  ::SetFocus(self);
  return taken;
}

// Receives the finished text from the editor. An empty command means there is nowhere to write, so
// nothing happens. A failure has to leave as an exception, since that is how CommitPendingInput
// learns that the text was refused.
void CVQEditTextCtrl::run(const vq_string& command, const vq_string& text) {
  if (command.GetLength() == 0) return;
  if (!RunWithUserInput(std::string_view(command.c_str(), static_cast<std::size_t>(command.GetLength())),
                        variant(text)))
    throw std::runtime_error(last_error().empty() ? "The text was not taken." : last_error());
}

// True means that nothing is left waiting, also when there was no input or the control is being
// destroyed. False means the typed text is still in the editor, so a caller must not put another
// text in its place.
bool CVQEditTextCtrl::CommitPendingInput() {
  if (!editor().is_in_user_input() || m_bDestroying) return true;
  try {
    editor().end_user_input();
    // Cleared before the check on the next line, which may fill it with a compile error. The text
    // is already written by then, so a module that does not compile is still stored and its error
    // only reported.
    m_sCommitError.clear();
    CheckModuleText();
    return true;
  } catch (const std::exception& e) {
    // The text waits in the editor to be mended; the user reads why once the focus has settled.
    m_sCommitError = edit_box_rules::user_message(e.what());
    if (m_sCommitError.empty()) m_sCommitError = "The text was not taken.";
    if (window_exists()) ::PostMessageA(m_hWnd, refused_message, 0, 0);
    return false;
  }
}

// Counts lines from 1 and draws the number into the text: 0 goes to the first line, and 900 in a
// text of 50 lines goes to index 49, the last.
void CVQEditTextCtrl::move_to_line(int line) {
  const Edit_text_buffer& text = editor().get_text_buffer();
  if (const SEditTextPart* part = text.line_at(std::clamp(line, 1, std::max(text.line_count(), 1)) - 1))
    editor().set_caret_offset(text.line_start(part));
}

void CVQEditTextCtrl::GoToLine(int line, bool highlight) {
  if (!window_exists()) return;
  ::SetFocus(m_hWnd);
  move_to_line(line);
  // Keeps a later RestoreCursorFromWorkspace, such as the one on page activation, from taking the
  // caret back to the saved line.
  m_bGoToPlaced = true;
  // The line is read back from the caret, because the number asked for may have been drawn into
  // the text.
  if (highlight) viewer().SetHighlightedLine(editor().line_of_position(editor().get_caret().offset()));
}

// Compiles the module only to find errors and throws the result away. On an error the caret goes
// to the line named, if one is, and the posted compile_error tells the message's handler to bring
// the focus back once the box is closed.
bool CVQEditTextCtrl::CheckModuleText() {
  if (basic_editor().get_editor_kind() != 1) return true;
  try {
    const kernel::qItem* item = GetDocItem();
    (void)compile_basic_module(item ? std::string(item->GetName()) : std::string(), editor().get_text_bytes());
    return true;
  } catch (const basic_exeption& e) {
    if (e.line() > 0) move_to_line(e.line());
    m_sCommitError = e.what();
    if (window_exists()) ::PostMessageA(m_hWnd, refused_message, compile_error, 0);
    return false;
  }
}

// Stops a running timer first, so calling it again starts a full blink interval. If SetTimer fails
// for an id the next one is tried; when all fail, m_nCaretTimer stays 0 and the caret does not
// blink.
void CVQEditTextCtrl::start_caret_timer() {
  kill_caret_timer();
  if (!window_exists()) return;
  for (int i = 0; i < caret_timer_ids && !m_nCaretTimer; ++i)
    m_nCaretTimer = ::SetTimer(m_hWnd, first_caret_timer + static_cast<UINT_PTR>(i), caret_blink_ms, nullptr);
}

void CVQEditTextCtrl::kill_caret_timer() {
  if (m_nCaretTimer && window_exists()) ::KillTimer(m_hWnd, m_nCaretTimer);
  m_nCaretTimer = 0;
}

void CVQEditTextCtrl::add_host_menu_entries(HMENU menu) {
  menu_manager.ResetPopupContextMenus();
  // The count taken beforehand shows whether the server added anything: 3 entries before and 5
  // after get a separator, while 3 and 3 leave the menu as it was.
  const int before = ::GetMenuItemCount(menu);
  Fit_call call = menu_entries_call(menu, this);
  (void)CallServer(call);
  if (::GetMenuItemCount(menu) > before) ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
}

bool CVQEditTextCtrl::run_host_menu_command(int id) { return menu_manager.ExecuteAction(static_cast<UINT>(id), 1); }

// True also when no input is active or the active editor belongs to another kind of control, as
// there is nothing to commit here then.
bool CVQEditTextCtrl::EndActiveUserInput() {
  auto* editor = dynamic_cast<Bound_editor*>(get_current_input_editor());
  return !editor || !editor->m_owner || editor->m_owner->CommitPendingInput();
}

// Pending text and caret are put away before anything is read again, because LoadText replaces the
// key under which the caret is saved.
void CVQEditTextCtrl::on_data_server_changed() {
  CommitPendingInput();
  if (tracks_workspace() && window_exists() && ::GetFocus() == m_hWnd) SaveWorkspace();
  if (!SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id))) RefreshIfActive();
  LoadText();
  if (window_exists() && MarginWidth() > 0)
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_NOERASE | RDW_INVALIDATE);
}

// Commands that place the caret or take the focus end here with true, even if there was no window
// to act on. The ones that commit or reload do their part and then go on to the base class. A
// read-only control answers false to all of them.
bool CVQEditTextCtrl::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  if (m_bReadOnly) return false;
  if (command == 8) {
    CommitPendingInput();
    if (tracks_workspace() && window_exists() && ::GetFocus() == m_hWnd) SaveWorkspace();
    if (window_exists() && MarginWidth() > 0)
      ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_NOERASE | RDW_INVALIDATE);
  } else if (command == go_to_line_command) {
    // The channel carries a line counted from 1, as move_to_line expects.
    if (tracks_workspace()) GoToLine(channel, data == 1);
    return true;
  } else if (command == diff_go_to_line_command) {
    if (m_nDiffSide && window_exists()) {
      ::SetFocus(m_hWnd);
      // This command counts lines from 0, hence the added 1.
      move_to_line(channel + 1);
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      SyncPartnerScroll();
    }
    return true;
  } else if (command == 0x2000) {
    if (window_exists()) ::SetFocus(m_hWnd);
    return true;
  } else if (command == 0x10000012) {
    LoadText();
  }
  return CFitDlgControl::Run(command, channel, data, stamp);
}

// Evaluates the state on each call but applies it only when forced; the result tells whether
// SetState changed anything.
bool CVQEditTextCtrl::UpdateState(bool force) {
  if (m_nPageMark == 2) return false;
  const int next = EvaluateState();
  if (!force) return false;
  bool changed = false;
  if (next != m_nState && window_exists()) {
    const int old = m_nState;
    const bool tab_stop = next != control_state::disabled && next != control_state::hidden &&
                          next != edit_box_rules::read_only;
    // Without WS_TABSTOP the Tab key passes over a control that cannot be edited.
    ModifyStyle(tab_stop ? 0 : WS_TABSTOP, tab_stop ? WS_TABSTOP : 0);
    changed = SetState(next);
    if (next == control_state::hidden) {
      CFitDlgControl::SetHidden(true);
      ::ShowWindow(m_hWnd, SW_HIDE);
    } else if (old == control_state::hidden) {
      // LoadText does nothing while the control is hidden, so the text is read now, after SetState
      // has taken the new state.
      OnPageActivated();
      ::ShowWindow(m_hWnd, SW_SHOW);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    OnStateChanged(old);
  }
  if (next == control_state::hidden) LeaveForHidden(true);
  return changed;
}

void CVQEditTextCtrl::OnStateEvaluated() {
  LoadText();
  ApplyFontAndColours();
}

void CVQEditTextCtrl::OnPageActivated() {
  CFitDlgControl::OnPageActivated();
  // The load comes first, as it sets the key under which the restore looks up the caret.
  LoadText();
  RestoreCursorFromWorkspace();
}

bool CVQEditTextCtrl::IsUpdateBlockedByFocus(std::uint32_t flags) {
  return window_exists() && ::GetFocus() == m_hWnd && (flags & 0x8000) != 0;
}

void CVQEditTextCtrl::on_kill_focus(HWND next) {
  kill_caret_timer();
  // the caret's line is kept also when the focus goes to no window, as it
  // does before the page's controls are destroyed for another item's page
  if (!m_bDestroying && tracks_workspace()) SaveWorkspace();
  if (!next || m_bDestroying) return;
  // the editor's own list taking the keys is no leaving
  if (focus_stays_with_editor(next)) {
    // The commit is put off, not dropped. If the focus comes back, WM_SETFOCUS clears the flag and
    // the input goes on; if it moves elsewhere, names_list_closed has the leaving made up for.
    m_bCommitSuspended = true;
    return;
  }
  leave(next);
}

// Only posts, and the handler looks at the focus again, since it may have returned to the text
// before the message arrives.
void CVQEditTextCtrl::names_list_closed() {
  if (m_bCommitSuspended && window_exists() && ::GetFocus() != m_hWnd)
    ::PostMessageA(m_hWnd, left_from_list_message, 0, 0);
}

// The commit runs only when this editor holds the current input and is not read-only. The focus
// state is stored in either case, also after a refusal.
void CVQEditTextCtrl::leave(HWND next) {
  m_bCommitSuspended = false;
  if (get_current_input_editor() == &editor() && !m_bReadOnly) {
    const bool counted = m_nTrackingKind == 1 || m_nTrackingKind == 2;
    // the text and the count of edits left on its item are one undo step
    qThread* thread = counted ? kernel::current_calling_thread() : nullptr;
    std::optional<kernel::Undo_section> section;
    // Without store state on the thread no section is opened, and the two writes below still run,
    // only not joined into one undo step.
    if (thread && thread->store_state) section.emplace(thread);
    const bool committed = CommitPendingInput();
    // those who follow the item see each edit left there
    if (counted && committed)
      (void)RunStatement(m_nTrackingKind == 1 ? "self.CursorLineNo = self.CursorLineNo + 1"
                                              : "self.BasicServerId = self.BasicServerId + 1");
  }
  StoreFocusState(CWnd::FromHandle(next));
}

// Cases that need the base class to act first call it themselves and return its result. Those that
// end in break, and messages not named here, reach the base call at the end.
LRESULT CVQEditTextCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KILLFOCUS: {
      // The base class handles the loss of focus before the commit, which may run statements and
      // change the store.
      const LRESULT r = Edit_text_window::WindowProc(message, wParam, lParam);
      on_kill_focus(reinterpret_cast<HWND>(wParam));
      return r;
    }
    case WM_SETFOCUS:
      m_bCommitSuspended = false;
      start_caret_timer();
      break;
    case WM_TIMER:
      // Timers other than the caret's go on to the base class.
      if (wParam != 0 && wParam == m_nCaretTimer) {
        if (::IsWindowVisible(m_hWnd)) editor().on_caret_timer();
        return 0;
      }
      break;
    case left_from_list_message:
      // the focus went on from the names list to another window: the user left the text
      if (HWND focus = ::GetFocus(); m_bCommitSuspended && !m_bDestroying && focus && focus != m_hWnd &&
                                     !focus_stays_with_editor(focus))
        leave(focus);
      return 0;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_EXITMENULOOP: {
      LRESULT result = 0;
      if (menu_manager.OnPopupMenuMessage(message, wParam, lParam, result)) return result;
      break;
    }
    case WM_KEYDOWN: {
      // The hook comes first, so its expressions can take any key but the bare modifiers, even the
      // undo keys handled next.
      if (RunKeyHook(static_cast<int>(wParam))) return 0;
      // Undo keys asked of a text the store holds as it shows are the store's
      // (a dialog then undoes there); while the user types they are the editor's.
      if ((wParam == 'Z' || wParam == 'Y') && ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_MENU) >= 0 &&
          !editor().is_in_user_input())
        return 1;
      // The codes from VK_PRIOR to VK_DOWN, tested after this call, run without a gap through Page
      // Up, Page Down, End, Home and the four arrows.
      const LRESULT r = Edit_text_window::WindowProc(message, wParam, lParam);
      // the caret blinks anew from where a page or arrow key put it
      if (wParam >= VK_PRIOR && wParam <= VK_DOWN && window_exists() && ::GetFocus() == m_hWnd) start_caret_timer();
      SyncPartnerScroll();
      return r;
    }
    case WM_CHAR:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL: {
      // a panel's other side follows
      const LRESULT r = Edit_text_window::WindowProc(message, wParam, lParam);
      if (window_exists()) SyncPartnerScroll();
      return r;
    }
    case WM_NCCALCSIZE: {
      const LRESULT r = Edit_text_window::WindowProc(message, wParam, lParam);
      if (const int width = MarginWidth(); width > 0 && lParam) {
        // With wParam set, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the one to
        // shrink; otherwise it points to a plain RECT.
        RECT& client =
            wParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : *reinterpret_cast<RECT*>(lParam);
        // The minimum keeps the area from turning inside out: a client from 2 to 20 with a margin
        // of 30 gets its left at 20 and is empty.
        client.left = std::min(client.left + width, client.right);
      }
      return r;
    }
    case WM_NCPAINT: {
      const LRESULT r = Edit_text_window::WindowProc(message, wParam, lParam);
      PaintMargin();
      return r;
    }
    case WM_PAINT: {
      // the margin follows the rows the text shows
      const LRESULT r = Edit_text_window::WindowProc(message, wParam, lParam);
      PaintMargin();
      return r;
    }
    case WM_DESTROY:
      // Raised first, so that a loss of focus or a caret report during the teardown neither
      // commits nor posts. The timer is killed here because that needs the window to exist still.
      m_bDestroying = true;
      kill_caret_timer();
      leave_diff_pair();
      break;
    case write_cursor_targets_message:
      if (m_bWritingCursorTargets) {
        // Lowered before the targets are written, so a caret move caused by the writing can post a
        // message of its own.
        m_bWritingCursorTargets = false;
        if (!m_bDestroying) {
          // only what moved since the last report is written
          long now[5];
          caret_values(now);
          long moved[5];
          for (int i = 0; i < 5; ++i) {
            // If the caret goes from offset 10 to 14 within one line and without a selection, the
            // report is 14, -2, -1, the new x and -1, and the line and y targets are left alone.
            moved[i] = now[i] == m_nCaretValues[i] ? (i == 1 ? -2 : -1) : now[i];
            m_nCaretValues[i] = now[i];
          }
          OnCaretMoved(moved[0], moved[1], moved[2], moved[3], moved[4]);
        }
      }
      return 0;
    case refused_message:
      if (!m_sCommitError.empty()) {
        // Copied and cleared before the box opens, because the box runs its own message loop and a
        // second message handled there would show the same reason again.
        const std::string why = m_sCommitError;
        m_sCommitError.clear();
        AfxMessageBox(why.c_str(), MB_OK | MB_ICONWARNING);
        // back to the line the compiler named
        if (wParam == compile_error && window_exists()) ::SetFocus(m_hWnd);
      }
      return 0;
    default: break;
  }
  return Edit_text_window::WindowProc(message, wParam, lParam);
}

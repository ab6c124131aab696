/*
 * Works out the state of a dialog control, such as enabled, disabled or hidden, and applies it to
 * the control's window. The handler of the state sensor goes through RefreshIfActive, which either
 * has the parent arrange its controls or calls UpdateState, where EvaluateState yields the next
 * state. Window work goes through the shared table g_ops, whose entries may be empty and are
 * tested before each call. m_nPageMark steers updates: 0 is active, 1 hidden by its own state, 2
 * on an inactive page, where even a forced update stops. OnSensorValid notes in m_bUpdatePending
 * that an update is due on activation.
 */
#include "common/controls/fit_dlg_control.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/kernel/basic/lex_auto.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/timer_manager.h"

namespace {

Control_window_ops g_ops;

std::map<long, CFitDlgControl*>& id_map() {
  static std::map<long, CFitDlgControl*> map;
  return map;
}

constexpr std::uint32_t invalid_mark = 0x10000000u;
constexpr std::uint32_t read_only_mark = 0x20000000u;
constexpr std::uint32_t read_only_lock = 1;
constexpr std::uint32_t invalid_lock = 2;

}  // namespace

void set_control_window_ops(const Control_window_ops& ops) { g_ops = ops; }
const Control_window_ops& control_window_ops() { return g_ops; }

long control_whole_number(const variant& value) {
  if (value.IsFlagOn(variant::null_flag)) return 0;
  switch (value.GetTypeCode()) {
    case variant::vt_bool:
    case variant::vt_long:
    case variant::vt_long_19:
    case variant::vt_long_21:
    case variant::vt_string:
    case variant::vt_number:
    case variant::vt_number_22:
    case variant::vt_span:
      return value.to_long();
    case variant::vt_item:  // an object reference reads as its identity
      return value.GetItem() ? 1 : 0;
    default:
      return 0;
  }
}

// Looks for the name token UserInput in any letter case. The scan ends with false at the end of
// the text or at a string left open.
bool expression_reads_user_input(std::string_view expression) {
  const std::string text(expression);
  Lex_auto lexer;
  lexer.set_source(text.c_str());
  for (;;) {
    const int code = lexer.lexem();
    if (code == lex::end_of_text || code == lex::open_string) return false;
    if (code != lex::name) continue;
    std::string word(lexer.token());
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
    if (word == "USERINPUT") return true;
  }
}

Control_order_list& process_control_order_list() {
  static Control_order_list list;
  return list;
}

// Sorts indexes instead of the two lists, then rebuilds both in that order, so each window keeps
// its control. The stable sort leaves equal depths in their old order: depths 2, 0, 1, 0 give the
// order 1, 3, 2, 0. An entry without a control counts as depth 0.
void Control_order_list::SortByLinkDepth() {
  std::vector<std::size_t> order(m_windows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto depth = [&](std::size_t i) {
    return i < m_controls.size() && m_controls[i] ? m_controls[i]->GetLinkDepth() : 0;
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depth(a) < depth(b); });
  std::vector<CWnd*> windows;
  std::vector<CFitDlgControl*> controls;
  for (std::size_t i : order) {
    windows.push_back(m_windows[i]);
    controls.push_back(i < m_controls.size() ? m_controls[i] : nullptr);
  }
  m_windows = std::move(windows);
  m_controls = std::move(controls);
}

iSensor_id CFitDlgControl::MCLS_CONTROL_STATE{1000};

iSensor_class& CFitDlgControl::sensor_class() {
  static iSensor_class c("CFitDlgControl", nullptr, 1, 1, 0);
  // The static flag's initialiser runs once, so the state sensor is registered a single time
  // however often this is called.
  static const bool registered = [] {
    c.register_sensor(MCLS_CONTROL_STATE, 1098, &sensor_member_handler<CFitDlgControl, &CFitDlgControl::OnStateSensor>);
    return true;
  }();
  (void)registered;
  return c;
}

CFitDlgControl::CFitDlgControl(const iSensor_class* sensor_class) : CFitServer(1, -1, 0, 0, 0) {
  sensor_set_sensor_class(sensor_class ? sensor_class : &CFitDlgControl::sensor_class());
}

CFitDlgControl::~CFitDlgControl() {
  // Only this control's own entry: a later control may have taken the id.
  auto& map = id_map();
  auto it = map.find(m_nId);
  if (it != map.end() && it->second == this) map.erase(it);
}

CFitDlgControl* find_fit_dlg_control_by_id(long id) {
  auto it = id_map().find(id);
  return it == id_map().end() ? nullptr : it->second;
}

std::size_t fit_dlg_control_id_count() { return id_map().size(); }

// A later control takes over an id already in use: if A and B both take 5, the map holds B, and
// A's destruction or move to another id leaves that entry alone.
void CFitDlgControl::SetId(long id) {
  auto& map = id_map();
  auto old = map.find(m_nId);
  if (old != map.end() && old->second == this && m_nId != id) map.erase(old);
  m_nId = id;
  map[id] = this;
}

// Depth 0 does not clear the flag, so a control once marked as driven by an expression stays so.
void CFitDlgControl::SetLinkDepth(int depth) {
  m_nLinkDepth = depth;
  if (depth != 0) m_nFlags |= control_flags::expression_driven;
}

void CFitDlgControl::SetAutoHide(bool on) noexcept {
  m_nFlags = on ? (m_nFlags | control_flags::auto_hide) : (m_nFlags & ~control_flags::auto_hide);
}

void CFitDlgControl::SetBuilderFlag(bool on) noexcept {
  m_nFlags = on ? (m_nFlags | control_flags::from_builder) : (m_nFlags & ~control_flags::from_builder);
}

bool CFitDlgControl::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  return CFitServer::Run(command, channel, data, stamp);
}

bool CFitDlgControl::Evaluate(variant& result, std::string_view expression, std::uint32_t flags) {
  return CFitServer::Evaluate(result, expression, flags);
}

void CFitDlgControl::SetExpression(std::string expression) {
  if (!expression.empty() || m_nLinkDepth != 0) m_nFlags |= control_flags::expression_driven;
  SensorSetExpression_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id), std::move(expression), false, false);
}

bool CFitDlgControl::SetState(int state) {
  const bool changed = state != m_nState;
  m_nState = state;
  return changed;
}

int CFitDlgControl::EvaluateState() {
  kernel::qItem* page_item = m_pPageServer ? m_pPageServer->GetDocItem() : nullptr;
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  // "Target" is the page's item while the state is evaluated; restored on every way out.
  std::optional<Basic_sensor_evaluator::Target_scope> target;
  if (basic) target.emplace(*basic, page_item);

  const variant value = SensorGetValue(MCLS_CONTROL_STATE.id);
  m_nFlags |= control_flags::evaluated;
  iSensors_container* sensors = get_sensors_container();
  if (!sensors) return control_state::enabled;

  auto follow_dialog = [&] {
    return g_ops.dialog_disabled && g_ops.dialog_disabled(*this) ? control_state::disabled : control_state::enabled;
  };
  // A linked control with an empty value is judged by its data: with a data object or document
  // item it follows the dialog, otherwise it is hidden or disabled. This is tested before the
  // locks.
  if (m_nLinkDepth > 0 && value.IsEmpty()) {
    if (sensors->current_data_object() || GetDocItem()) return follow_dialog();
    return (m_nFlags & control_flags::auto_hide) ? control_state::hidden : control_state::disabled;
  }
  const long number = control_whole_number(value);
  // A lock holds the control disabled whatever number the expression gives, except that hidden
  // still wins.
  if (m_nValueLocks != 0) return number == control_state::hidden ? control_state::hidden : control_state::disabled;
  if (number != 0) return static_cast<int>(number);
  return follow_dialog();
}

bool CFitDlgControl::UpdateState(bool force) {
  if ((m_nFlags & control_flags::evaluated) && !force) return false;
  if (m_nPageMark == 2) return false;
  int next = EvaluateState();
  int face = 0;
  if (GetFaceState(&face)) next = face;
  const int old = m_nState;
  bool changed = false;
  // Without a window m_nState stays as it is, so the difference is still there for a later update
  // to apply.
  if (next != m_nState && g_ops.exists && g_ops.exists(*this)) {
    if (g_ops.apply_state) g_ops.apply_state(*this, next);
    // Stored before the notifications, because OnPageActivated may run UpdateState again and must
    // compare with the new state.
    m_nState = next;
    changed = true;
    OnStateChanged(old);
    if (old == control_state::hidden && next != control_state::hidden) OnPageActivated();
  }
  // Runs on each update that ends hidden, even when nothing changed, so the mark becomes 1 again
  // after an activation set it to 0.
  if (next == control_state::hidden) LeaveForHidden(true);
  return changed;
}

void CFitDlgControl::LeaveForHidden(bool move_focus) {
  ReleaseMouse();
  SetHidden(true);
  // The tab is posted only in panels mode and with the focus inside, so hiding does not move a
  // focus that is elsewhere.
  if (move_focus && (GetUIMode() & ui_mode::panels) && g_ops.focus_inside && g_ops.focus_inside(*this) &&
      g_ops.post_tab_to_page)
    g_ops.post_tab_to_page(*this);
}

void CFitDlgControl::RefreshIfActive() {
  const bool page_sensor = g_ops.page_has_sensor_expression && g_ops.page_has_sensor_expression(*this);
  if (!(m_nFlags & control_flags::expression_driven) && !page_sensor) return;
  const bool window = g_ops.exists && g_ops.exists(*this);
  if (!window && m_nPageMark == 0) return;
  if (SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id)) && !(m_nFlags & control_flags::expression_driven) &&
      !page_sensor)
    return;
  // A parent that arranges its controls is called in place of a direct update, unless the shared
  // order list is busy.
  if (g_ops.parent_arranges && g_ops.parent_arranges(*this) && !process_control_order_list().IsBusy() &&
      g_ops.arrange_parent) {
    g_ops.arrange_parent(*this);
  } else {
    UpdateState(true);
  }
}

void CFitDlgControl::OnStateSensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  RefreshIfActive();
  // Invalidation follows even when RefreshIfActive returned early.
  if (g_ops.invalidate) g_ops.invalidate(*this);
}

bool CFitDlgControl::OnSensorChanged() {
  m_nLastNotification = 1;
  return false;
}

void CFitDlgControl::OnSensorValid(int) {
  m_nLastNotification = 1;
  m_bUpdatePending = true;
}

void CFitDlgControl::ReleaseMouse() {
  if (g_ops.release_mouse) g_ops.release_mouse(*this);
}

bool CFitDlgControl::ProcessTimerGroup() {
  if (g_pTimerManager) g_pTimerManager->ProcessQueuerdGroup(SensorGetGroup());
  return false;
}

void CFitDlgControl::SetHidden(bool hidden) {
  // False does not mean shown: deactivate_page_controls passes it to mark the page inactive.
  m_nPageMark = hidden ? 1 : 2;
  m_nLastNotification = 3;
}

void CFitDlgControl::OnPageActivated() {
  m_nLastNotification = 2;
  // The mark must be 0 before UpdateState, which returns early on 2, and the pending flag is
  // cleared first so that a nested activation does not update again.
  m_nPageMark = 0;
  if (m_bUpdatePending) {
    m_bUpdatePending = false;
    UpdateState(true);
  }
}

void CFitDlgControl::AttachSensorGroup(const void* parent_window) { SensorSetGroup(parent_window); }

bool CFitDlgControl::AcceptSensor(std::int32_t sensor_id) const {
  return !(sensor_id == MCLS_CONTROL_STATE.id && m_nState == control_state::hidden);
}

bool CFitDlgControl::ApplyValueLocks(std::uint32_t value_flags) {
  const std::uint32_t before = m_nValueLocks;
  // Both lock bits are rebuilt from the marks and other bits are kept: with none of those,
  // 0x30000000 gives 3 and 0x20000000 gives 1.
  std::uint32_t locks = m_nValueLocks & ~(read_only_lock | invalid_lock);
  if (value_flags & invalid_mark) locks |= invalid_lock;
  if (value_flags & read_only_mark) locks |= read_only_lock;
  m_nValueLocks = locks;
  if (locks != before || static_cast<int>(locks) != m_nState) UpdateState(true);
  return true;
}

// Changes the bit alone; the state follows at the next UpdateState that evaluates.
bool CFitDlgControl::SetReadOnlyLock(bool on) {
  const std::uint32_t before = m_nValueLocks;
  m_nValueLocks = on ? (m_nValueLocks | read_only_lock) : (m_nValueLocks & ~read_only_lock);
  return before != m_nValueLocks;
}

bool CFitDlgControl::SetInvalidLock(bool on) {
  const std::uint32_t before = m_nValueLocks;
  m_nValueLocks = on ? (m_nValueLocks | invalid_lock) : (m_nValueLocks & ~invalid_lock);
  return before != m_nValueLocks;
}

void CFitDlgControl::SetMenuLockStatus(int status) noexcept {
  // The double remainder brings negative numbers into 0 to 7 as well: -1 becomes 7 and 9 becomes
  // 1, then the value moves up to bit 4.
  const auto bits = static_cast<std::uint32_t>(((status % 8) + 8) % 8) << 4;
  m_nFlags = (m_nFlags & ~control_flags::menu_lock_mask) | bits;
}

bool CFitDlgControl::HasMenuLockBits(std::uint32_t bits) const noexcept {
  bits &= control_flags::menu_lock_mask;
  return (m_nFlags & bits) == bits;
}

void CFitDlgControl::ParseUserInput(std::string_view target_expression) {
  m_nFlags &= ~control_flags::reads_user_input;
  if (expression_reads_user_input(target_expression)) m_nFlags |= control_flags::reads_user_input;
}

// A target that names UserInput is run as a full statement; otherwise an assignment is built, so
// Price becomes Price = UserInput.
bool CFitDlgControl::WriteTarget(std::string_view target_expression, const variant& input) {
  ParseUserInput(target_expression);
  const std::string statement = (m_nFlags & control_flags::reads_user_input)
                                    ? std::string(target_expression)
                                    : std::string(target_expression) + " = UserInput";
  return WriteUserInput(statement, input);
}

// The popup expression comes first, and if it fails the result is 0 without trying the topic
// expression. With neither set, file keeps its old content.
long CFitDlgControl::GetHelpTopic(std::string& file) {
  auto number_of = [&](const std::string& expression) {
    variant v;
    return Evaluate(v, expression, 0) ? control_whole_number(v) : 0L;
  };
  if (!m_sHelpPopupExpr.empty()) {
    file = g_ops.popup_topic_file ? g_ops.popup_topic_file(*this) : std::string();
    return number_of(m_sHelpPopupExpr);
  }
  if (!m_sHelpTopicExpr.empty()) {
    file.clear();
    return number_of(m_sHelpTopicExpr);
  }
  return 0;
}

void CFitDlgControl::SetCreateParams(long left, long top, long right, long bottom, std::uint32_t style,
                                     std::string text, int id, CWnd* parent) {
  m_rcWindow[0] = left;
  m_rcWindow[1] = top;
  m_rcWindow[2] = right;
  m_rcWindow[3] = bottom;
  m_nWindowStyle = style;
  m_sWindowText = std::move(text);
  m_nWindowId = id;
  m_pParent = parent;
}

void activate_page_controls(const std::vector<CFitDlgControl*>& controls) {
  for (CFitDlgControl* c : controls)
    if (c) c->OnPageActivated();
}

// Mark 2 holds back updates of these controls until OnPageActivated clears it; null entries are
// skipped.
void deactivate_page_controls(const std::vector<CFitDlgControl*>& controls) {
  for (CFitDlgControl* c : controls)
    if (c) c->SetHidden(false);
}

void process_page_timer_groups(const std::vector<CFitDlgControl*>& controls) {
  for (CFitDlgControl* c : controls)
    if (c) c->ProcessTimerGroup();
}

#pragma once
// The data-bound part of every window control: a control state (0 enabled,
// 1 disabled, 2 hidden) computed from a Basic expression and applied to the
// control's window, the control's id in a process-wide map, its help
// expressions, default action and menu-lock status, and the page operations
// run on all controls of a page when it becomes active or inactive.
//
// The window side (enable, hide, focus, the parent dialog) goes through
// Control_window_ops, which the window library installs; everything else is
// portable.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/binding/fit_client.h"
#include "platform/vudure/ui_settings.h"

class CWnd;
struct tagRECT;
class CFitDlgControl;

namespace control_state {
inline constexpr int not_applied = -1;
inline constexpr int enabled = 0;
inline constexpr int disabled = 1;
inline constexpr int hidden = 2;
}  // namespace control_state

namespace control_flags {
inline constexpr std::uint32_t expression_driven = 0x01;
inline constexpr std::uint32_t reads_user_input = 0x02;
inline constexpr std::uint32_t auto_hide = 0x04;
inline constexpr std::uint32_t evaluated = 0x08;
inline constexpr std::uint32_t menu_lock_mask = 0x70;
inline constexpr std::uint32_t from_builder = 0x200;
}  // namespace control_flags

// A Basic value read as a whole number the way control states are: a value
// marked invalid reads 0, integers their number, a text through atoi, numbers
// and spans truncated, an object reference non-zero; anything else 0.
[[nodiscard]] long control_whole_number(const variant& value);
// Whether a target expression names UserInput (as a name, not inside a string).
[[nodiscard]] bool expression_reads_user_input(std::string_view expression);

// What the window library does to a control's window.
struct Control_window_ops {
  bool (*exists)(const CFitDlgControl&) = nullptr;
  void (*apply_state)(CFitDlgControl&, int state) = nullptr;
  void (*release_mouse)(CFitDlgControl&) = nullptr;
  bool (*focus_inside)(const CFitDlgControl&) = nullptr;
  void (*post_tab_to_page)(CFitDlgControl&) = nullptr;
  bool (*dialog_disabled)(const CFitDlgControl&) = nullptr;
  bool (*page_has_sensor_expression)(const CFitDlgControl&) = nullptr;
  bool (*parent_arranges)(const CFitDlgControl&) = nullptr;
  void (*arrange_parent)(CFitDlgControl&) = nullptr;
  void (*invalidate)(CFitDlgControl&) = nullptr;
  std::string (*popup_topic_file)(const CFitDlgControl&) = nullptr;
};
void set_control_window_ops(const Control_window_ops& ops);
[[nodiscard]] const Control_window_ops& control_window_ops();

// The list the arrangement pass works on; busy while a pass runs.
class Control_order_list {
public:
  Control_order_list() = default;
  [[nodiscard]] bool IsBusy() const noexcept { return m_bBusy; }
  void SetBusy() noexcept { m_bBusy = true; }
  void ClearBusy() noexcept { m_bBusy = false; }
  // Sorted masters first (controls that are none count as depth 0).
  void SortByLinkDepth();
  std::vector<CWnd*> m_windows;
  std::vector<CFitDlgControl*> m_controls;  // parallel to m_windows; null for a window that is none

private:
  bool m_bBusy = false;
};
Control_order_list& process_control_order_list();

class CFitDlgControl : public CFitServer {
public:
  static iSensor_class& sensor_class();
  static iSensor_id MCLS_CONTROL_STATE;

  explicit CFitDlgControl(const iSensor_class* sensor_class = nullptr);
  ~CFitDlgControl() override;

  // --- CFitServer overrides ---
  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;
  bool Evaluate(variant& result, std::string_view expression, std::uint32_t flags = 0) override;

  // --- virtual operations added by the class ---
  virtual void RefreshIfActive();
  virtual bool UpdateState(bool force);
  virtual int EvaluateState();
  virtual CFitServer* GetFitDlgControl() { return this; }
  virtual void OnStateEvaluated() {}
  virtual bool OnSensorChanged();
  // The data went away or its page was left (flags of the leaving); valid
  // again or the page came back (mode of the coming back).
  void OnSensorInvalid(int flags) override { m_nLastNotification = 4; }
  void OnSensorValid(int mode) override;
  virtual void OnSensorReset() { m_nLastNotification = 4; }
  virtual bool GetFaceState(int* state) { return false; }
  virtual void ReleaseMouse();
  virtual void OnStateChanged(int old_state) {}
  virtual bool ProcessTimerGroup();
  virtual void SetHidden(bool hidden);
  virtual void OnPageActivated();
  virtual void AttachSensorGroup(const void* parent_window);
  virtual bool IsUpdateBlockedByFocus(std::uint32_t flags) { return false; }
  virtual bool AcceptSensor(std::int32_t sensor_id) const;
  virtual const char* GetWindowClassName() const { return nullptr; }
  virtual void PreCreateWindow(tagRECT* rect, std::uint32_t* style, std::string* text, int id) {}
  virtual void PreDestroyWindow() {}
  virtual void PostCreateWindow(const tagRECT& rect, std::uint32_t style, const std::string& text, int id) {}
  virtual void PostDestroyWindow() {}
  virtual bool SecondaryQuery() { return false; }
  virtual void SetAuxExpression(std::string expression) { m_sHelpTopicExpr = std::move(expression); }
  virtual long GetHelpTopic(std::string& file);
  virtual void SetHelpExpression(std::string expression) { m_sHelpPopupExpr = std::move(expression); }

  // --- identity ---
  void SetId(long id);
  [[nodiscard]] long GetId() const noexcept { return m_nId; }
  void SetLinkDepth(int depth);
  [[nodiscard]] int GetLinkDepth() const noexcept { return m_nLinkDepth; }
  void SetDefaultAction(std::string action) { m_sDefaultAction = std::move(action); }
  [[nodiscard]] const std::string& GetDefaultAction() const noexcept { return m_sDefaultAction; }
  void SetMenuContext(long) {}
  void SetPageServer(CFitServer* server) noexcept { m_pPageServer = server; }
  [[nodiscard]] CFitServer* GetPageServer() const noexcept { return m_pPageServer; }
  void SetDefinitionTexts(std::string first, std::string second) {
    m_sDefinition1 = std::move(first);
    m_sDefinition2 = std::move(second);
  }

  // --- state ---
  void SetExpression(std::string expression);
  bool SetState(int state);
  [[nodiscard]] int GetState() const noexcept { return m_nState; }
  void EnsureState() { UpdateState(false); }
  bool ApplyValueLocks(std::uint32_t value_flags);
  bool SetReadOnlyLock(bool on);
  bool SetInvalidLock(bool on);
  [[nodiscard]] std::uint32_t GetValueLocks() const noexcept { return m_nValueLocks; }
  [[nodiscard]] int GetPageMark() const noexcept { return m_nPageMark; }
  [[nodiscard]] int GetLastNotification() const noexcept { return m_nLastNotification; }
  [[nodiscard]] bool IsUpdatePending() const noexcept { return m_bUpdatePending; }
  [[nodiscard]] std::uint32_t GetFlags() const noexcept { return m_nFlags; }
  void SetAutoHide(bool on) noexcept;
  void SetBuilderFlag(bool on) noexcept;

  // --- menu lock, input, help ---
  void SetMenuLockStatus(int status) noexcept;
  [[nodiscard]] int GetMenuLockStatus() const noexcept { return static_cast<int>((m_nFlags >> 4) & 7); }
  [[nodiscard]] bool HasMenuLockBits(std::uint32_t bits) const noexcept;
  void ParseUserInput(std::string_view target_expression);
  // The input goes back through the target: unchanged when it reads UserInput,
  // else with " = UserInput" appended.
  bool WriteTarget(std::string_view target_expression, const variant& input);
  void SetHighlightFrame(bool on) noexcept { m_bHighlightFrame = on; }
  [[nodiscard]] bool HasHighlightFrame() const noexcept { return m_bHighlightFrame; }

  // --- the state sensor's handler ---
  void OnStateSensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);

  // --- window (window library) ---
  void SetCreateParams(long left, long top, long right, long bottom, std::uint32_t style, std::string text, int id,
                       CWnd* parent);
  // The window of a control, made from the saved or given parameters; 0 when none was made.
  void* CreateControlWindow(const tagRECT& rect, std::uint32_t style, const std::string& text, int id, CWnd* parent);
  void* DestroyControlWindow();
  void StoreFocusState(CWnd* new_focus);
  void LogoutDataEntry();

  // Saved for re-creating the window (relative to the parent's top-left).
  long m_rcWindow[4] = {0, 0, 0, 0};
  std::uint32_t m_nWindowStyle = 0;
  std::string m_sWindowText;
  int m_nWindowId = 0;
  CWnd* m_pParent = nullptr;

protected:
  // The control became hidden: the mouse is released, the page's mark set and,
  // when asked, the focus it holds moves on to the next control.
  void LeaveForHidden(bool move_focus);

  std::string m_sDefaultAction;
  int m_nLinkDepth = 0;
  int m_nPageMark = -1;
  int m_nLastNotification = 0;
  bool m_bUpdatePending = false;
  std::uint32_t m_nValueLocks = 0;
  int m_nState = control_state::not_applied;
  std::uint32_t m_nFlags = 0;
  long m_nId = 0;
  std::string m_sHelpTopicExpr, m_sHelpPopupExpr;
  std::string m_sDefinition1, m_sDefinition2;
  CFitServer* m_pPageServer = nullptr;
  bool m_bHighlightFrame = false;
};

// The control registered under an id, or null.
[[nodiscard]] CFitDlgControl* find_fit_dlg_control_by_id(long id);
[[nodiscard]] std::size_t fit_dlg_control_id_count();

// Page operations on a list of a page's controls (the builder's, in its order;
// entries that are no control are null).
void activate_page_controls(const std::vector<CFitDlgControl*>& controls);
void deactivate_page_controls(const std::vector<CFitDlgControl*>& controls);
void process_page_timer_groups(const std::vector<CFitDlgControl*>& controls);

#pragma once
// Standard edit, combo box and button windows made data-bound.
//
// Page-bound (CFitTextEdit, CFitComboBox, CFitButton, CFitIconButton): when
// the window is subclassed on a page that has control information for its
// id, the control links to the page's server and shows, writes and refreshes
// the entry of that data index; without it the control is a plain one (an
// edit then selects its whole text when it takes the focus).
//
// Expression-bound (CBasicFitTextEdit, CBasicFitButton): a value sensor
// follows a Basic expression, and what the user does runs Basic on the
// control's item. A typed text reaches the statement as a string literal.

#include <cstdint>
#include <string>

#include "common/controls/fit_dlg_control.h"
#include "platform/afx/afxwin.h"
#include "platform/kernel/binding/fit_client.h"
#include "platform/vqprp/win/vq_dialogs.h"

// Option bits of a control's information.
namespace fit_option {
inline constexpr std::uint32_t commit_on_change = 0x1, commit_on_leave = 0x2, report_keys = 0x4,
                               report_keys_all = 0x100,  // edit: all keys too; combo: refresh on drop-down
    numeric_index = 0x200, select_by_channel = 0x400, numeric = 0x1000, items_from_data = 0x2000,
                               fill_every_refresh = 0x4000, select_after_fill = 0x8000;
}  // namespace fit_option

// Commands of a page's server to its bound controls (bit 0 is not read).
namespace fit_command {
inline constexpr std::uint32_t value = 2, state_8 = 8, state = 1024, drop_down_refresh = 2048, focus = 8192;
inline constexpr std::uint32_t key_report = 0xE0000, edit_right = 0x6000;
inline constexpr std::uint32_t takes_values = 0x2;  // the command-mask bit of value refreshes
}  // namespace fit_command

// The page a control window sits on and its information; null when none.
[[nodiscard]] CVQPage* fit_page_of(HWND control);

class CFitTextEdit : public CWnd, public CFitClient {
public:
  CFitTextEdit() = default;
  ~CFitTextEdit() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Binds to information given directly (no link, no read-only or limit)
  // and refreshes the value.
  void Attach(CCtrlInfo* info);
  virtual void CommitText();
  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;
  [[nodiscard]] bool IsBound() const noexcept { return m_pInfo != nullptr; }
  [[nodiscard]] const std::string& LastText() const noexcept { return m_strLastText; }
  [[nodiscard]] std::string WindowText() const;

protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void bind_to_page(bool link_and_limits);
  void refresh_value();
  void refresh_state();
  // Sets the text as the control's own change (no commit), keeping the selection.
  void show_text(const std::string& text);

  CCtrlInfo* m_pInfo = nullptr;
  int m_nUpdating = 0;
  std::string m_strLastText;
};

// An edit whose value follows a Basic expression and whose typed text goes
// back through "<target> = <the text as a string literal>".
class CBasicFitTextEdit : public CFitTextEdit {
public:
  static iSensor_class& sensor_class();
  static iSensor_id value_sensor;
  CBasicFitTextEdit();
  void SetValueText(std::string text);
  void SetTargetText(std::string text) { m_strTarget = std::move(text); }
  [[nodiscard]] const std::string& TargetText() const noexcept { return m_strTarget; }
  // The statement a typed text runs.
  [[nodiscard]] std::string CommitStatement(const std::string& text) const;
  void CommitText() override;
  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;
  void OnValueChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);

private:
  CCtrlInfo m_own{0, fit_option::commit_on_leave, 0};
  std::string m_strTarget;
};

class CFitComboBox : public CWnd, public CFitClient {
public:
  CFitComboBox() = default;
  ~CFitComboBox() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetItemDataChannel(std::int32_t index) noexcept { m_nItemDataChannel = index; }
  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;
  // Writes the shown value back; false (last_error) when it could not.
  bool WriteValue();
  [[nodiscard]] bool IsBound() const noexcept { return m_pInfo != nullptr; }

protected:
  void PreSubclassWindow() override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void bind_to_page();
  void refresh_value();
  void refresh_state();
  void select_value();
  void select_by_channel();

  CCtrlInfo* m_pInfo = nullptr;
  int m_nUpdating = 0;
  std::int32_t m_nItemDataChannel = 0;
};

class CFitButton : public CWnd, public CFitClient {
public:
  static constexpr std::uint32_t style_icon = 0x1, style_bit_mask = 0x2;
  CFitButton() = default;
  ~CFitButton() override;
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetKeepFocus(bool on) noexcept { m_bKeepFocus = on; }
  void SetKeepDefaultStyle(bool on) noexcept { m_bKeepDefaultStyle = on; }
  [[nodiscard]] bool GetKeepFocus() const noexcept { return m_bKeepFocus; }
  [[nodiscard]] bool GetKeepDefaultStyle() const noexcept { return m_bKeepDefaultStyle; }
  void SetStyleFlags(std::uint32_t flags) noexcept { m_nStyleFlags = flags; }
  void SetBitMask(std::uint32_t mask) noexcept { m_nBitMask = mask; }
  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;
  [[nodiscard]] bool IsBound() const noexcept { return m_pInfo != nullptr; }
  [[nodiscard]] int refresh_block() const noexcept { return m_nRefreshBlock; }

protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void bind_to_page();
  void refresh_check();
  void refresh_state();
  void on_click();

  CCtrlInfo* m_pInfo = nullptr;
  int m_nRefreshBlock = 0;
  bool m_bKeepFocus = true;
  bool m_bKeepDefaultStyle = true;
  std::uint32_t m_nStyleFlags = 0;
  std::uint32_t m_nBitMask = 0xFFFFFFFFu;
  bool m_bOwnClick = false;
};

// A bound button that shows an icon of the resources and keeps neither the
// focus nor the default style.
class CFitIconButton : public CFitButton {
public:
  CFitIconButton();
  explicit CFitIconButton(UINT icon_id);
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetIcon(UINT icon_id);
  [[nodiscard]] HICON GetShownIcon() const;

private:
  UINT m_nPendingIcon = 0;
};

// A button whose check mark follows a Basic value and whose click runs Basic
// (the checked or indeterminate action for a check box in those states).
class CBasicFitButton : public CWnd, public CFitDlgControl {
public:
  static iSensor_class& sensor_class();
  static iSensor_id value_sensor;
  static constexpr std::int32_t send_channel = 170010;
  explicit CBasicFitButton(const iSensor_class* subclass = nullptr);
  ~CBasicFitButton() override;
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetValueText(std::string text);
  // "action; checked action; indeterminate action" (the later ones optional).
  void SetActionTexts(const std::string& text);
  void SetMode(int mode) noexcept { m_nMode = mode; }
  void EnableWrites(bool on) noexcept { m_bWritesEnabled = on; }
  [[nodiscard]] const std::string& ActionText() const noexcept { return m_strAction; }
  [[nodiscard]] const std::string& CheckedActionText() const noexcept { return m_strChecked; }
  [[nodiscard]] const std::string& IndeterminateActionText() const noexcept { return m_strIndeterminate; }
  [[nodiscard]] bool IsNullValue() const noexcept { return m_bNull; }
  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;
  void OnValueChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void apply_value();
  void on_click();

private:
  std::string m_strValue, m_strAction, m_strChecked, m_strIndeterminate;
  int m_nMode = 0;
  bool m_bDisabledByValue = false;
  bool m_bNull = false;
  bool m_bWritesEnabled = true;
};

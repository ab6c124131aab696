#pragma once
// The data-bound edit box of repository dialogs and pages. It draws the
// formatted value of its value sensor through a text element; only while the
// user edits does the element put a system edit control (the one in-place
// editor of the program) over its text. What the user typed goes back to
// the store as "UserInput" through the target, the default action or the
// value expression, in one undoable transaction.

#include <memory>
#include <optional>
#include <string>

#include "common/controls/fit_dlg_control.h"
#include "platform/afx/afxwin.h"

inline constexpr const char* edit_control_class = "EditControl";

class CVQEdtTextEdit;
class CVQEdtTextObject;

// The face of a control that hosts text elements: the element reaches its
// host only through these.
class CEditBoxFace : public CFitDlgControl {
public:
  using CFitDlgControl::CFitDlgControl;

  void SetFormat(std::string format) { m_sFormat = std::move(format); }
  [[nodiscard]] const std::string& GetFormat() const noexcept { return m_sFormat; }

  virtual void EndEditIfActive(int reason, CEditBoxFace* other) {}
  [[nodiscard]] virtual bool IsEditing() const { return false; }
  [[nodiscard]] virtual CWnd* GetOwnerControl() { return nullptr; }
  virtual void EndEdit() {}
  virtual void OnEditorFocus() {}
  virtual void OnEditorKillFocus() {}
  // Escape in the editor (after it recorded it).
  virtual void OnEditorEscape() {}
  // Enter or Tab in a one-line editor.
  virtual void OnEditorEnter() {}
  virtual void OnEditorTab(bool backwards) {}
  [[nodiscard]] virtual RECT GetTextRect(const RECT& rect) { return rect; }
  [[nodiscard]] virtual bool CanGrowEditor() { return true; }
  virtual bool AcquireEditRight() { return true; }
  // The text the element draws.
  [[nodiscard]] virtual std::string GetShownText() { return {}; }
  [[nodiscard]] virtual HFONT GetFaceFont() { return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }

private:
  std::string m_sFormat;
};

// A positioned element of a host.
class CVQEdtGraphObject {
public:
  CVQEdtGraphObject() = default;
  virtual ~CVQEdtGraphObject() = default;
  void SetRect(const RECT& rect) noexcept { m_rect = rect; }
  [[nodiscard]] const RECT& GetRect() const noexcept { return m_rect; }
  virtual void Draw(HDC dc) {}
  void SetOwner(CEditBoxFace* owner) noexcept { m_pOwner = owner; }
  [[nodiscard]] CEditBoxFace* GetOwner() const noexcept { return m_pOwner; }

protected:
  [[nodiscard]] HWND owner_window() const;
  RECT m_rect{0, 0, 0, 0};
  CEditBoxFace* m_pOwner = nullptr;
};

// The text element: it draws its host's text and opens the in-place editor.
class CVQEdtTextObject : public CVQEdtGraphObject {
public:
  static constexpr std::uint32_t editable = 0x1;
  static constexpr std::uint32_t no_focus_notices = 0x2;
  static constexpr std::uint32_t right_aligned = 0x10;
  static constexpr std::uint32_t centred = 0x20;
  static constexpr std::uint32_t editable_too = 0x1000;

  CVQEdtTextObject() = default;
  ~CVQEdtTextObject() override;

  void SetEditable(bool on) noexcept { m_nFlags = on ? (m_nFlags | editable) : (m_nFlags & ~editable); }
  [[nodiscard]] bool IsEditable() const noexcept { return (m_nFlags & (editable | editable_too)) != 0; }
  void SetAlignment(std::uint32_t bits, bool on = true) noexcept {
    m_nFlags = on ? (m_nFlags | bits) : (m_nFlags & ~bits);
  }
  [[nodiscard]] std::uint32_t GetFlags() const noexcept { return m_nFlags; }
  void SetPassword(bool on) noexcept { m_bPassword = on; }
  [[nodiscard]] bool IsPassword() const noexcept { return m_bPassword; }
  void SetTextColor(COLORREF colour) noexcept { m_colour = colour; }

  // Also the open editor's text, when the host edits.
  void SetText(const std::string& text);
  [[nodiscard]] const std::string& GetText() const noexcept { return m_sText; }
  [[nodiscard]] int GetLineHeight() const;
  [[nodiscard]] bool IsMultiLine() const;

  void Draw(HDC dc) override;
  // Opens the program's in-place editor over the element (ending another
  // host's edit first); false when it may not or could not.
  bool BeginEdit();
  // Takes the editor's text (unless it saw Escape) and closes it; whether the text changed.
  bool CommitEdit();
  // The host's state changed: an open editor is closed, its text kept, and
  // opened again in the style of the new state.
  void OnStateChanged(int old_state, int new_state);

  // The open editor belongs to this element.
  [[nodiscard]] bool OwnsEditor() const;

private:
  COLORREF m_colour = 0;
  std::string m_sText;
  std::uint32_t m_nFlags = 0x2001;
  bool m_bPassword = false;
};

// The system edit control over an element while the user edits.
class CVQEdtTextEdit : public CWnd {
public:
  static constexpr UINT id_value = 101;
  CVQEdtTextEdit(const RECT& rect, CVQEdtTextObject& element);
  ~CVQEdtTextEdit() override;

  bool CreateEditor(DWORD style, CWnd& parent, HFONT font);
  void Open(const std::string& text);
  // The text the editor opened with goes back in.
  void RestoreOriginal();
  [[nodiscard]] bool IsEscaped() const noexcept { return m_bEscaped; }
  [[nodiscard]] CVQEdtTextObject& element() const noexcept { return *m_pElement; }
  [[nodiscard]] std::string text() const;
  void SetEditorText(const std::string& text);
  // The text changed: the editor grows to it.
  void OnTextChanged();
  // Escape is recorded before anything else sees the key (a dialog that
  // closes on it then takes back nothing typed).
  BOOL PreTranslateMessage(MSG* msg) override;

protected:
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnChar(UINT code, UINT repeat, UINT flags);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnSetFocus(CWnd* previous);
  afx_msg LRESULT OnGetDlgCode(WPARAM, LPARAM);
  afx_msg LRESULT OnSetText(WPARAM, LPARAM);
  afx_msg LRESULT OnChangingMessage(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  [[nodiscard]] bool may_edit();
  [[nodiscard]] bool ReadOnlyState() const;
  int m_widths[256] = {};
  int m_nMinWidth = 0, m_nMinHeight = 0, m_nLineHeight = 0;
  RECT m_rect;
  CVQEdtTextObject* m_pElement;
  std::string m_sInitial;
  bool m_bEscaped = false;
};

// The open in-place editor of the program; null when none.
[[nodiscard]] CVQEdtTextEdit* active_text_editor() noexcept;
// True when no editor is open or the open one saw Escape.
[[nodiscard]] bool editor_closed_or_escaped() noexcept;

class CVQEditBoxCtrl : public CWnd, public CEditBoxFace {
public:
  static iSensor_class& sensor_class();
  static iSensor_id value_sensor;
  static iSensor_id undeclared_sensor;  // declared, never registered
  static constexpr UINT reopen_message = WM_USER + 65;

  explicit CVQEditBoxCtrl(const iSensor_class* subclass = nullptr);
  ~CVQEditBoxCtrl() override;

  void SetPasswordModeStyleBits(std::uint32_t style) { m_element.SetAlignment(style & 0x30); }
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetOwnerData(iStore_document* document) { SetDocument(document); }
  void SetTargetExpression(const char* expression);
  [[nodiscard]] const std::string& GetTargetExpression() const noexcept { return m_sTarget; }
  void SetOwnerString(std::string action) { SetDefaultAction(std::move(action)); }
  [[nodiscard]] const std::string& GetOwnerString() const noexcept { return GetDefaultAction(); }
  void SetPasswordMode(int on) { m_element.SetPassword(on != 0); }
  void SetValueExpression(const char* expression);

  void BeginEditIfIdle(CWnd* previous_focus);
  void OpenEditor(CWnd* previous_focus);
  // The value formatted by the display format; empty while the window is not visible.
  [[nodiscard]] std::string GetText();
  void ShowValue(const variant& value);
  [[nodiscard]] CVQEdtTextObject& element() noexcept { return m_element; }
  [[nodiscard]] bool IsCommitting() const noexcept { return m_bCommitting; }

  // --- the face
  void EndEditIfActive(int reason, CEditBoxFace* other) override;
  [[nodiscard]] bool IsEditing() const override { return m_bEditing; }
  [[nodiscard]] CWnd* GetOwnerControl() override { return this; }
  void EndEdit() override;
  void OnEditorKillFocus() override { EndEditIfActive(0, nullptr); }
  void OnEditorEscape() override;
  void OnEditorEnter() override;
  void OnEditorTab(bool backwards) override;
  [[nodiscard]] RECT GetTextRect(const RECT& rect) override;
  [[nodiscard]] bool CanGrowEditor() override { return false; }
  bool AcquireEditRight() override;
  [[nodiscard]] std::string GetShownText() override { return GetText(); }
  [[nodiscard]] HFONT GetFaceFont() override;

  // --- the data-bound control
  // A new box (no window yet) with this one's alignment, password and
  // display options.
  [[nodiscard]] CFitServer* Clone() const override;
  // Its server changed: the state is taken again when it is not valid, and the
  // value read, shown and painted.
  void on_data_server_changed() override;
  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;
  bool UpdateState(bool force) override;
  void OnStateEvaluated() override;
  void OnPageActivated() override;
  const char* GetWindowClassName() const override { return edit_control_class; }
  void OnValueChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);

protected:
  // What the user typed as the value UserInput takes (the text itself here).
  [[nodiscard]] virtual variant TypedInput(const std::string& typed) { return variant(typed.c_str()); }
  // Typed text the box refuses before anything is written, with the reason
  // shown; nothing here.
  [[nodiscard]] virtual bool RefuseTyped(const std::string& /*typed*/, std::string& /*why*/) { return false; }
  // Shows why a text was not taken and opens the editor on it again.
  void RefuseInput(const std::string& typed, const std::string& why);
  // Writes an input back through the target, the default action or the
  // value expression; false (and the kernel's message shown, `typed` kept to
  // be mended) when refused.
  bool CommitInput(const variant& input, const std::string& typed);
  [[nodiscard]] variant read_value();
  void SetEditing(bool on) noexcept { m_bEditing = on; }
  // The options a clone takes: alignment, password mode, display format.
  void CopyOptionsTo(CVQEditBoxCtrl& copy) const;

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT OnGetDlgCode(WPARAM, LPARAM) { return 0x1001E85; }
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnWindowPosChanged(WPARAM, LPARAM);
  afx_msg void OnSetFocus(CWnd* previous);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnEnable(WPARAM, LPARAM);
  afx_msg LRESULT OnSetFont(WPARAM, LPARAM);
  afx_msg LRESULT OnGetFont(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hFont); }
  afx_msg LRESULT OnOwnMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnReopen(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  [[nodiscard]] bool window_exists() const { return m_hWnd && ::IsWindow(m_hWnd); }
  void refresh_from_sensor();
  void InvalidateClient();
  // Writes the element's text back; false (and the kernel's message shown) when refused.
  bool CommitValue();

  std::string m_sTarget;
  bool m_bEditing = false;
  bool m_bCommitting = false;
  CVQEdtTextObject m_element;
  bool m_bOption = false;
  bool m_bEditRight = false;
  HFONT m_hFont = nullptr;
  // What the user typed and the kernel refused: the editor opens with it again.
  std::optional<std::string> m_refused;
};

// Dialogs a repository defines: a stored dialog definition, found by name in
// the document's UI storage, filled with controls by the desktop's builder
// and bound to one store item. Modal or modeless; page hooks from the
// definition's presentation code; standard Close, OK and Cancel buttons.
//
// Repository dialogs (`CUserDialog`, `CDevUserDialog`: found by name, sized and placed from the
// definition at the screen's dpi with its least size scaled too, linked to their item, the
// definition's presentation code and page hooks run through it, standard Close/OK/Cancel buttons
// whose statements close them, Esc and Enter, modal through `CreateFromDefinitionEx` with a Basic
// error of the definition's code thrown on once the dialog is gone, modeless through
// `CreateFromDefinition`, listed and deleting themselves when closed; the controls come from the
// desktop's builder through `iUser_dialog_controls`).
#ifndef KAVRA_VQPRP_USER_DIALOG_H
#define KAVRA_VQPRP_USER_DIALOG_H

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/binding/fit_client.h"
#include "platform/vqprp/controls_manager.h"
#include "platform/vqprp/win/vq_dialogs.h"

class iStore_document;

namespace kernel {
struct CDialogDef;
}

// What a user dialog asks of the builder that makes its controls.
class iUser_dialog_controls {
public:
  virtual ~iUser_dialog_controls() = default;
  // Builds the definition's controls in the dialog, linked to `owner`.
  virtual void Build(CWnd& dialog, CFitServer& owner, iStore_document* document,
                     const kernel::CDialogDef& definition) = 0;
  // A standard button: its caption, the statement it runs and its place;
  // null when the builder makes no button.
  virtual CWnd* AddButton(long id, const std::string& caption, const std::string& target, const RECT& rect) = 0;
  virtual void NotifyControlsCreated() = 0;
  // The controls that follow the dialog's size, in a client area of cx by cy.
  virtual void Arrange(int cx, int cy) = 0;
  virtual void Destroy() = 0;
  // The controls' sensors whose data changed are read again (a modal
  // dialog's loop does not reach the program's idle work).
  virtual void UpdateSensors() {}
  [[nodiscard]] virtual int Count() const = 0;
  // What the build gave up on, one line each.
  [[nodiscard]] virtual std::vector<std::string> Problems() const { return {}; }
  // Where the controls that follow the dialog's size go; null when none.
  [[nodiscard]] virtual CControlsManager* ControlsManager() { return nullptr; }
  // The 16 by 16 icon of an icon id; null when there is none.
  [[nodiscard]] virtual HICON Icon(long id) { return nullptr; }
  // A text edit control, which handles the undo keys itself first.
  [[nodiscard]] virtual bool IsTextEdit(HWND window) const { return false; }
};

class Viz_interpreter;
// The presentation variable a dialog or page definition gives its context
// value in, and the number it holds now (0 when it holds none).
inline constexpr const char* context_value_variable = "_ppContextValue";
[[nodiscard]] long context_value_of(Viz_interpreter& vm);

// What user dialogs ask of the main window; the shell installs them, a
// missing one does nothing.
struct User_dialog_frame_services {
  // The main window's nesting counter, raised for the run of a modal dialog.
  void (*enter_nesting)() = nullptr;
  void (*leave_nesting)() = nullptr;
  // The main window's shortcut keys, offered the key presses of a modeless
  // dialog; true when one was run.
  bool (*translate_shortcut)(MSG* msg) = nullptr;
  // F1: the help topic of the focus (or of the window the help names).
  void (*help_of_focus)(const HELPINFO* info) = nullptr;
};
void set_user_dialog_frame_services(const User_dialog_frame_services& services);
[[nodiscard]] const User_dialog_frame_services& user_dialog_frame_services();

// The main window's nesting counter, raised while the scope lives: a modal
// dialog, drop-down or menu runs inside one and leaves it on every path out.
class Main_frame_nesting_scope {
public:
  Main_frame_nesting_scope();
  ~Main_frame_nesting_scope();
  Main_frame_nesting_scope(const Main_frame_nesting_scope&) = delete;
  Main_frame_nesting_scope& operator=(const Main_frame_nesting_scope&) = delete;
};

namespace standard_buttons {
inline constexpr int close = 0x1;
inline constexpr int ok = 0x2;
inline constexpr int cancel = 0x4;
inline constexpr int in_column = 0x8;
}  // namespace standard_buttons

class CUserDialog : public CVQDialog, public iControls_manager_host {
  DECLARE_DYNAMIC(CUserDialog)
public:
  static constexpr UINT template_id = 275;

  explicit CUserDialog(std::unique_ptr<iUser_dialog_controls> controls);
  ~CUserDialog() override;

  void SetDocument(iStore_document* document) noexcept { m_pDocument = document; }
  [[nodiscard]] iStore_document* GetDocument() const noexcept { return m_pDocument; }
  void SetResizable(bool on) noexcept { m_bResizable = on; }
  void SetMaximized(bool on) noexcept { m_bMaximized = on; }
  void SetDefaultFocus(bool on) noexcept { m_bInitialFocus = on; }
  void SetItemOptional(bool on) noexcept { m_bItemOptional = on; }
  // Align to the parent window: 1 top, 2 bottom, 4 left, 8 right edge.
  void SetAlignment(int bits) noexcept;
  // The id of the definition the template name names; 0 when none.
  [[nodiscard]] long GetDialogDefId() const;
  // The number the definition's "_ppContextValue" gives the operations shown
  // while the dialog is active; 0 when it sets none.
  [[nodiscard]] long GetContextValue() const noexcept { return m_nContextValue; }
  // The name of the definition the dialog is made from.
  [[nodiscard]] const std::string& GetTemplateName() const noexcept { return m_strTemplateName; }
  [[nodiscard]] bool IsModal() const noexcept { return m_bModalRun; }
  [[nodiscard]] int GetModalResult() const noexcept { return m_nModalResult; }
  [[nodiscard]] iUser_dialog_controls& GetControls() noexcept { return *m_controls; }
  [[nodiscard]] CFitServer& GetServer() noexcept { return m_server; }
  [[nodiscard]] bool IsDisabled() const override { return m_nDisabled != 0; }
  // The topic "_ppHelpTopicIdExpr" gives through the item; 0 without one.
  [[nodiscard]] long getHelpTopicId() const override;
  // The bars of the dialog move its controls through it.
  [[nodiscard]] CControlsManager* GetControlMan() override {
    return m_controls ? m_controls->ControlsManager() : nullptr;
  }

  // Runs the dialog modal and answers its result; a Basic error of the
  // definition's code reaches the caller once the dialog is gone.
  int CreateFromDefinitionEx(const std::string& name, const std::string& caption, CFitServer* item, bool resizable,
                             bool maximized, int buttons);
  // Creates the dialog modeless (parent null: the main window); false when
  // it could not be. A modeless dialog deletes itself when it closes.
  bool CreateFromDefinition(const std::string& name, const std::string& caption, CFitServer* item,
                            CWnd* parent = nullptr);
  bool PrepareDefinition(const std::string& name, const std::string& caption, CFitServer* item);
  void EndUserDialog(int result);
  // Something the dialog keeps while it lives (its item's server).
  void KeepAlive(std::shared_ptr<void> kept) { m_kept.push_back(std::move(kept)); }

  // Modeless dialogs open now, oldest first.
  [[nodiscard]] static const std::vector<CUserDialog*>& modeless_dialogs();

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  afx_msg void OnClose();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM);
  afx_msg LRESULT OnHelp(WPARAM, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  const kernel::CDialogDef* definition() const;
  void RunKillActiveCode();
  bool RunHook(const std::string& code, std::string* error = nullptr);
  void AddStandardButtons();
  void PlaceFromDefinition(const kernel::CDialogDef& definition);
  void ReportError(const std::string& text) const;

  std::unique_ptr<iUser_dialog_controls> m_controls;
  CFitServer m_server;
  std::unique_ptr<Dialog_template> m_template;
  std::vector<std::unique_ptr<CWnd>> m_plainButtons;  // standard buttons the builder did not make
  std::vector<std::pair<long, std::string>> m_buttonTargets;
  bool m_bCentre = true;
  // The undo keys: to a text edit first, else the store thread's undo or
  // redo; false when the key is none of them.
  bool TranslateUndoKey(const MSG& msg);

  std::string m_strTemplateName, m_strCaption, m_strKillActive, m_strOnShown, m_strHelpTopicExpr;
  CFitServer* m_pItem = nullptr;
  iStore_document* m_pDocument = nullptr;
  int m_nModalResult = 0;
  long m_nContextValue = 0;
  bool m_bOwnTab = true;
  bool m_bModalRun = false;
  bool m_bEnding = false;  // EndUserDialog ran
  bool m_bResizable = true;
  bool m_bMaximized = false;
  bool m_bInModelessList = false;
  bool m_bInitialFocus = true;
  bool m_bAlignToParent = false;
  int m_nAlignment = 0;
  int m_nButtons = 0;
  int m_nButtonWidth = 70, m_nButtonHeight = 21;
  bool m_bItemOptional = false;
  int m_nDisabled = 0;
  int m_nMinWidth = 0, m_nMinHeight = 0;  // scaled from the definition
  std::string m_strInitError;             // a Basic error of the definition's code
  std::vector<std::shared_ptr<void>> m_kept;
};

// The developer environment's and the drop-downs' user dialog: no context menu.
class CDevUserDialog : public CUserDialog {
  DECLARE_DYNAMIC(CDevUserDialog)
public:
  using CUserDialog::CUserDialog;

protected:
  afx_msg void OnContextMenu(CWnd* window, CPoint point) {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()
};

// The user dialog running modal now (the innermost); null when none.
[[nodiscard]] CUserDialog* current_modal_user_dialog();
// Ends the modal user dialog with the code, else the active modeless one;
// false when there is none.
bool close_user_dialog(int code);
// Every modeless dialog of the document goes (its window and itself).
void close_user_dialogs_of_document(iStore_document* document);
// The screen's pixels per inch, read once.
[[nodiscard]] int screen_pixels_per_inch(bool vertical);
// 96-dpi pixels at the screen's resolution, both signs rounded alike.
[[nodiscard]] int scale_from_96dpi(int value, bool vertical);

#endif

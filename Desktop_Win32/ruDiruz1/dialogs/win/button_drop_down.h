#pragma once
// The drop-down a data-bound button opens under itself: a repository
// dialog of the button's document as a pop-up. Enter ends it confirmed and
// Escape cancelled, at once; a click outside the topmost one (reported by
// the thread's mouse hook) hides it and queues it, and the close queue ends
// it once Basic is idle. Drop-downs open from one another form a stack;
// the hook follows the topmost.

#include <memory>
#include <string>

#include "controls/pickers/close_queue.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "platform/afx/afxwin.h"
#include "platform/vqprp/win/vq_dialogs.h"

class CBasicButton;
namespace kernel {
struct CDialogDef;
}  // namespace kernel

class CButtonCmbDlg : public CWnd, public iClose_queue_dialog {
public:
  static constexpr UINT hook_message = WM_USER + 120;  // and + 121: a press the hook saw
  static constexpr const char* window_class = "VQButtonDropDown";

  explicit CButtonCmbDlg(CBasicButton& owner);
  ~CButtonCmbDlg() override;

  // Builds the dialog's controls and shows it under the button.
  bool Open(const kernel::CDialogDef& definition);
  // Hides it and queues it for closing (once).
  static void Close(CButtonCmbDlg& dialog, bool accept);
  // Ends it now: confirmed or cancelled; the dialog goes.
  void EndDropDown(bool accept);
  [[nodiscard]] bool IsQueued() const noexcept { return m_bQueued; }
  [[nodiscard]] int GetResult() const noexcept { return m_nResult; }
  [[nodiscard]] Dialog_controls_builder& builder() noexcept { return m_builder; }
  // The topmost drop-down open, or null.
  [[nodiscard]] static CButtonCmbDlg* Top() noexcept;
  [[nodiscard]] static std::size_t OpenCount() noexcept;

  // the close queue's view of it
  bool window_exists() const override;
  bool eval_stack_empty() const override;
  void end_dialog(bool accept) override { EndDropDown(accept); }

  // Opens the drop-down of a dialog name under a button (the buttons' opener).
  static bool OpenForButton(CBasicButton& button, const std::string& dialog_name);
  // Queues the drop-down a window is (the buttons' parent closer).
  static bool CloseWindow(HWND window, bool accept);

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  // A press the hook reported at a screen point: true when it closed the drop-down.
  bool OutsidePress(UINT mouse_message, POINT screen);
  void unlink();
  void NotifyOwner();
  [[nodiscard]] bool owns(HWND window) const;

  HWND m_hButton = nullptr;
  CBasicButton* m_pButton = nullptr;
  Dialog_controls_builder m_builder;
  // The focus when it opened, given back when it ends from its own keys or
  // code; dropped when it is queued or closed by a click elsewhere.
  std::unique_ptr<CFocusState> m_pFocusState = std::make_unique<CFocusState>(true);
  bool m_bQueued = false;
  bool m_bLinked = false;
  int m_nResult = 0;
};

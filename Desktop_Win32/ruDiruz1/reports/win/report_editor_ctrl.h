#pragma once
// Kind 55 of repository dialogs, the report layout editor: the layout window
// over the report file the definition's value expression names (a relative
// name is the file's beside the document's), made with the dialog's
// document. Ctrl+S saves the file; when the window goes with changes not
// saved, it asks whether to save them, as the layout dialog does on Close.
#include <string>

#include "reports/win/report_layout_ctrl.h"

class CWnd;
class CFitDlgControl;
class Dialog_controls_builder;
class iStore_document;
struct Control_definition;

// The report the layout window edits, made before it.
struct Report_editor_report {
  rp::CReport owned_report;
};

class CReportEditorCtrl : private Report_editor_report, public CReportLayoutCtrl {
public:
  explicit CReportEditorCtrl(iStore_document* document);
  // 2 with the definition's flag 0x200, else 3.
  void SetUIMode(int mode) noexcept { m_ui_mode = mode; }
  [[nodiscard]] int GetUIMode() const noexcept { return m_ui_mode; }
  // Opens the report file `value_expression` names (the target expression is
  // not used); false, with the reason, when it cannot be read or has no pages.
  bool SetDataPath(iStore_document* document, const std::string& target_expression,
                   const std::string& value_expression, std::string& error);
  [[nodiscard]] const std::string& file() const noexcept { return m_file; }
  bool Save(std::string& error);
  [[nodiscard]] iStore_document* document() const noexcept { return m_document; }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void save_or_say();
  iStore_document* m_document;
  std::string m_file;
  int m_ui_mode = 3;
};

CFitDlgControl* build_report_editor_kind(const Control_definition& definition, CWnd& parent,
                                         Dialog_controls_builder& builder);
// Puts the routine in the builder's kinds (at start-up).
void register_report_editor_kind();

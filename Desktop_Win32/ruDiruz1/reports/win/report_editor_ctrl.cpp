/*
 * Puts a report file of its own under the layout window and registers that as a dialog control
 * kind. The build routine makes the control, loads the file through SetDataPath and only then
 * creates the window, so a report that cannot be read never gets one. Saving and opening both mark
 * the editor as saved, which is what the question on WM_DESTROY goes by.
 */
#include "reports/win/report_editor_ctrl.h"

#include <memory>

#include "dialogs/control_definition.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "platform/kernel/binding/store_document.h"
#include "reports/win/report_preview_kind.h"

CReportEditorCtrl::CReportEditorCtrl(iStore_document* document)
    : CReportLayoutCtrl(owned_report), m_document(document) {}

bool CReportEditorCtrl::SetDataPath(iStore_document* document, const std::string& /*target_expression*/,
                                    const std::string& value_expression, std::string& error) {
  m_document = document;
  if (value_expression.empty()) {
    error = "no report file is named";
    return false;
  }
  const std::string name = report_file_beside(value_expression, document);
  if (!open_report(name, error)) return false;
  // Set only after the report was opened, so a failed call leaves Save() with the name it had
  // before.
  m_file = name;
  editor().mark_saved();
  if (m_hWnd) changed();
  return true;
}

bool CReportEditorCtrl::Save(std::string& error) {
  if (m_file.empty()) {
    error = "no report file is open";
    return false;
  }
  if (!owned_report.SaveReport(m_file, error)) return false;
  editor().mark_saved();
  return true;
}

void CReportEditorCtrl::save_or_say() {
  std::string error;
  if (!Save(error))
    ::MessageBoxA(::GetAncestor(m_hWnd, GA_ROOT), error.c_str(), "Save", MB_OK | MB_ICONEXCLAMATION);
}

LRESULT CReportEditorCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == 'S' && ::GetKeyState(VK_CONTROL) < 0) {
        save_or_say();
        return 0;
      }
      break;
    case WM_DESTROY:
      // Asked before the base class handles the message, while the window and its report are still
      // there.
      if (editor().changed() && !m_file.empty() &&
          ::MessageBoxA(::GetAncestor(m_hWnd, GA_ROOT), "Save the changes to the report's layout?", "Report Layout",
                        MB_YESNO | MB_ICONQUESTION) == IDYES)
        save_or_say();
      break;
    default:
      break;
  }
  return CReportLayoutCtrl::WindowProc(message, wParam, lParam);
}

CFitDlgControl* build_report_editor_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto control = std::make_unique<CReportEditorCtrl>(builder.GetDocument());
  const int mode = (d.flags & 0x200) != 0 ? 2 : 3;
  control->SetUIMode(mode);
  std::string error;
  if (!control->SetDataPath(builder.GetDocument(), d.target_expression, d.value_expression, error)) {
    builder.note_problem("control " + std::to_string(d.id) + ": " + error);
    // The control is still held by the unique_ptr here, so returning destroys it.
    return nullptr;
  }
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!control->Create(0x50810000, rect, &parent, static_cast<UINT>(d.id))) {
    builder.note_problem("control " + std::to_string(d.id) + ": the report layout editor's window was not made");
    return nullptr;
  }
  // no common properties, not linked
  builder.File(std::move(control), nullptr, d.id);
  // The builder has taken the control over, so null is returned on success too; a failure shows
  // only in the noted problem.
  return nullptr;
}

void register_report_editor_kind() { register_builder_kind(55, build_report_editor_kind); }

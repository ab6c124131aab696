#include "reports/win/report_preview_kind.h"

#include <filesystem>
#include <memory>
#include <string>

#include "dialogs/control_definition.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "reports/win/raport_preview_ctrl.h"

CFitDlgControl* build_report_preview_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto control = std::make_unique<CRaportPreviewCtrl>();
  // the report's file, and the template of the sensors' expressions
  control->SetReportSource(d.value_expression, d.target_expression, builder.GetDocument(), nullptr);
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!control->Create(0x50000007, rect, &parent, static_cast<UINT>(d.id))) {
    builder.note_problem("control " + std::to_string(d.id) + ": the report preview's window was not made");
    return nullptr;
  }
  if (!d.value_expression.empty()) {
    std::string error;
    if (!control->OpenReport(d.value_expression, error))
      builder.note_problem("control " + std::to_string(d.id) + ": " + error);
  }
  CRaportPreviewCtrl* made = control.get();
  builder.File(std::move(control), made, d.id);
  return made;
}

void register_report_preview_kind() { register_builder_kind(10, build_report_preview_kind); }

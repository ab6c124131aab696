/*
 * Builds a report preview control for a dialog described by a control definition and hands it to
 * the dialog's builder. A report that fails to open is noted as a problem and the control stays,
 * while a window that fails to be made leaves no control at all.
 */
#include "reports/win/report_preview_kind.h"

#include <filesystem>
#include <memory>
#include <string>

#include "dialogs/control_definition.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/viz_os/file_names.h"
#include "reports/win/raport_preview_ctrl.h"

std::string report_file_beside(const std::string& name, const iStore_document* document) {
  const auto path = viz_os::path_from_utf8(name);
  const std::string folder = document ? document->document_folder() : std::string();
  // A name such as "C:x.rpt" is not absolute but has a root name, so it is kept as it is. With the
  // folder "C:\docs", "a.rpt" becomes "C:\docs\a.rpt"; without a folder the name is returned
  // unchanged.
  if (!path || path->is_absolute() || path->has_root_name() || folder.empty()) return name;
  const auto base = viz_os::path_from_utf8(folder);
  return base ? viz_os::utf8_from_path(*base / *path) : name;
}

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
    if (!control->OpenReport(report_file_beside(d.value_expression, builder.GetDocument()), error))
      builder.note_problem("control " + std::to_string(d.id) + ": " + error);
  }
  // The plain pointer is taken before the move empties `control`; the caller gets it without
  // owning it.
  CRaportPreviewCtrl* made = control.get();
  builder.File(std::move(control), made, d.id);
  return made;
}

void register_report_preview_kind() { register_builder_kind(10, build_report_preview_kind); }

// The builder's part for spreadsheet controls: a control definition becomes
// a data-bound spreadsheet control of the dialog.
#include "dialogs/win/builder_kinds.h"
#include "dialogs/control_definition.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "platform/kernel/binding/store_document.h"
#include "spreadsheet/window/win/spreadsheet_control.h"

namespace {

// The configuration a definition's "_pp" properties give the frame.
Sheet_expression_set expression_set_of(const Control_definition& d) {
  Sheet_expression_set set;
  set.presentation_flags = d.presentation_flags;
  set.builder_value = 1;
  // The callback looks each text up by its property name in the definition, so the names asked for
  // are decided by fill_sheet_expression_texts and not here.
  fill_sheet_expression_texts(set, [&d](const char* name) { return d.property(name); });
  set.zoom = 10000;
  set.builder_byte = 1;
  return set;
}

}  // namespace

Spreadsheet_control* Dialog_controls_builder::CreateSpreadsheetControl(const Control_definition& d, CWnd& parent,
                                                                       const Sheet_control_services& services,
                                                                       CFitServer* data_server) {
  auto control = std::make_unique<Spreadsheet_control>();
  if (services.controller) control->SetSensorController(services.controller);
  control->SetPageServer(data_server);
  if (data_server) control->link(data_server, 0, 0);
  // The shift brings the masked lock bits down to a small number: masked flags of 0x20 give status
  // 2.
  control->SetMenuLockStatus(static_cast<int>((d.flags & control_flags::menu_lock_mask) >> 4));
  control->SetBuilderFlag((d.flags & Spreadsheet_control::multi_selection_link) != 0);
  control->SetExpression(d.state_expression);
  if (!d.value_expression.empty()) control->set_value_expression(d.value_expression);
  control->set_services(services);
  control->set_expression_set(expression_set_of(d));
  const RECT rect{d.left, d.top, d.right, d.bottom};
  // A failed Create returns null before File is reached, so the unique_ptr destroys the control
  // and the builder keeps no trace of it.
  if (!control->Create(nullptr, nullptr, WS_CHILD | d.style, rect, &parent, static_cast<UINT>(d.id))) return nullptr;
  control->set_source_expression(d.source_expression);
  control->SetId(d.id);
  // The plain pointer is taken before the move because control is given away in the call to File;
  // it is what the caller gets back, without ownership.
  Spreadsheet_control* made = control.get();
  File(std::move(control), made, d.id);
  return made;
}

CFitDlgControl* build_spreadsheet_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  Sheet_control_services services;
  // Services given to the builder win as a whole over those of the document; the two are not
  // merged. With neither, the control is still created, with default services.
  if (const Sheet_control_services* given = builder.GetSheetServices()) {
    services = *given;
  } else if (iStore_document* document = builder.GetDocument()) {
    services.library = document->presentation_library();
    services.interpreter = document->basic_interpreter();
    services.store = document->document_store();
  }
  // No data server is passed, so a control built this way is not linked to one in
  // CreateSpreadsheetControl.
  return builder.CreateSpreadsheetControl(d, parent, services, nullptr);
}

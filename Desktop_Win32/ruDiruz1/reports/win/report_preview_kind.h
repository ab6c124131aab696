#pragma once
// Kind 10 of repository dialogs, the report preview: the control over the
// report file its value expression names.
class CWnd;
class CFitDlgControl;
class Dialog_controls_builder;
struct Control_definition;

CFitDlgControl* build_report_preview_kind(const Control_definition& definition, CWnd& parent,
                                          Dialog_controls_builder& builder);
// Puts the routine in the builder's kinds (at start-up).
void register_report_preview_kind();

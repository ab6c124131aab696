#pragma once
// Kind 10 of repository dialogs, the report preview: the control over the
// report file its value expression names.
#include <string>

class CWnd;
class iStore_document;
class CFitDlgControl;
class Dialog_controls_builder;
struct Control_definition;

CFitDlgControl* build_report_preview_kind(const Control_definition& definition, CWnd& parent,
                                          Dialog_controls_builder& builder);
// Puts the routine in the builder's kinds (at start-up).
void register_report_preview_kind();
// A report file's name as a control names it: a relative name is the
// file's beside the document's.
[[nodiscard]] std::string report_file_beside(const std::string& name, const iStore_document* document);

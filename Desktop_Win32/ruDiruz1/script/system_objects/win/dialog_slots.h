#pragma once
// The system object's file dialogs, repository dialogs and item windows.
//
// The system object's dialog slots (`add_dialog_system_slots`: "GetOpenFileName" and
// "GetSaveFileName" over the wide common dialogs, retried once without name and folder after a
// dialog error, which is logged; "DoModalUserDialog", whose run is one undo step taken back when
// cancelled, its result also in "web_domodal_return"; "CreateUserDialog"; "CloseModalDialog",
// "CloseActiveDialog", "CloseWindow" (a window of the calling thread only), "GetModalDialog" (the innermost modal repository
// dialog, whose "GetControl" and "GetGrid" find its controls), "IsModalDialogOpen",
// "GetActiveDialogItem" (the active dialog's or page's context value, item or client size),
// "SelectGridPath" (a path of items opened and focused in an entity grid), "RefreshEntityGrid",
// "GotoItem", "RefreshItemWindow"; "PopupItem", the item's pages in a modal sheet whose run is one
// undo step taken back when cancelled; "ShowBasicOutput", the "BasicOutput" dialog over the
// interpreter's data item; "ShowDiffPanel", two texts side by side with their differing lines
// marked ("Two versions are identical." when none differ); "DiffNextDifference" and
// "DiffPreviousDifference", the caret of the panel over an item to the next or previous block of
// differing lines; "SetCurrentDocumentMode", a deferred refresh of the pages or the user
// interface).

#include <functional>
#include <string>

class CFitServer;
class iStore_document;

namespace kernel {
class iSystem_ext;
}

// The process monitor's section of a thread while a modal dialog or item
// sheet run from Basic is open (beside the sections of `Process_point`).
inline constexpr int modal_dialog_process_section = 33;

// What the slots ask of the running program.
struct Dialog_slot_host {
  std::function<iStore_document*()> current_document;
  // Shows the item (its server) with the three options; false when it could not.
  std::function<bool(CFitServer* item, bool activate_first_page, bool new_view, bool skip_hook)> goto_item;
  // Mode 1 asks the pages of every sheet and explorer to be built again, mode
  // 2 the whole user interface, once Basic is idle; mode 0 refreshes it now.
  std::function<void(int mode)> set_document_mode;
  // A line of the program's activity log.
  std::function<void(const std::string& line)> log;
  // The document's modal run of a repository dialog (name, caption, item,
  // resizable, maximized, options -> result); unset: run_developer_dialog.
  std::function<int(const std::string&, const std::string&, CFitServer*, bool, bool, int)> run_dialog;
};

// The code of a Basic error that a developer dialog passes on to its caller.
inline constexpr int basic_error_passed_on = 252;
// Runs a repository dialog modally for the developer environment: what it
// commits is one undo step, taken back when it ends with 2 (cancelled); a
// Basic error inside ends it with 2, one of code 252 is thrown on.
int run_developer_dialog(iStore_document& document, const std::string& name, const std::string& caption,
                         CFitServer* item, bool resizable, bool maximized, int options);

void add_dialog_system_slots(kernel::iSystem_ext& system, Dialog_slot_host host);

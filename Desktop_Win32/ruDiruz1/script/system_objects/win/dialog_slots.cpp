// The system object's dialog slots: common file dialogs (wide file names),
// the repository's modal and modeless dialogs, and closing them.
#include "script/system_objects/win/dialog_slots.h"

#include <windows.h>

#include <memory>
#include <optional>

#include "common/controls/win/file_dialogs.h"
#include "controls/edit/win/edit_text_ctrl.h"
#include "dialogs/win/active_dialog_item.h"
#include "dialogs/win/button_drop_down.h"
#include "dialogs/win/entity_modal_sheet.h"
#include "dialogs/win/page_basic_commands.h"
#include "dialogs/win/page_grid_print.h"
#include "dialogs/win/user_dialog_controls.h"
#include "grids/entity/win/entity_grid_control.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vqprp/win/vq_dialogs.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/viz_os/file_names.h"
#include "platform/viz_os/process_point.h"
#include "platform/zoZE010/delta_diff.h"
#include "script/system_objects/diff_navigation.h"

namespace {

using kernel::Slot_arguments;

std::string absolute_path(const std::string& path) {
  const std::wstring w = viz_os::wide_text(path);
  wchar_t buffer[MAX_PATH * 4];
  const DWORD n = ::GetFullPathNameW(w.c_str(), static_cast<DWORD>(std::size(buffer)), buffer, nullptr);
  return n > 0 && n < std::size(buffer) ? viz_os::utf8_text(std::wstring_view(buffer, n)) : path;
}

// The program's folder, ending with a backslash.
std::string exe_folder() {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD n = ::GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
  std::wstring path(buffer, n);
  path.erase(path.find_last_of(L"\\/") + 1);
  return viz_os::utf8_text(path);
}

std::string dialog_error_name(DWORD code) {
  switch (code) {
    case 0x3001: return "subclass failure";
    case 0x3002: return "invalid file name";
    case 0x3003: return "buffer too small";
    default: return "unknown error";
  }
}

// The common dialog, run again once without a file name or folder when it
// fails (logged); an empty answer when the user cancels.
template <class Dialog>
basic_value run_file_dialog(const Dialog_slot_host& host, const std::string& ext, const std::string& filter,
                            const std::string& file, const std::string& folder, DWORD flags, bool relative) {
  std::string chosen;
  bool done = false;
  for (int attempt = 0; attempt < 2 && !done; ++attempt) {
    const std::string name = attempt == 0 ? file : std::string();
    const std::string dir = attempt == 0 ? folder : std::string();
    Dialog dialog(ext.c_str(), filter.c_str(), name.c_str(), dir.c_str(), AfxGetMainWnd(), flags);
    if (dialog.Choose() == File_dialog::confirmed) {
      chosen = dialog.GetFileName();
      done = true;
      break;
    }
    const DWORD error = ::CommDlgExtendedError();
    if (error == 0) return basic_value();  // cancelled
    if (attempt == 0 && host.log)
      host.log("Dialog error occurred: " + dialog_error_name(error) + " (" + std::to_string(error) + ")\n" +
               "Default file name: " + file + ", initial directory: " + folder);
  }
  if (!done) return basic_value();
  if (relative) {
    const std::string exe = exe_folder();
    if (chosen.size() >= exe.size() && ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, chosen.data(),
                                                        static_cast<int>(exe.size()), exe.data(),
                                                        static_cast<int>(exe.size())) == CSTR_EQUAL)
      chosen = ".\\" + chosen.substr(exe.size());
  }
  return basic_value::from_string(chosen);
}

// The item argument's server: a communicator on the store item it names
// (an item object, or a number found in the checked handle table).
counted_ptr<CEntityDocItem> item_server(Slot_arguments& a, std::size_t i, iStore_document* document) {
  const basic_object_ref object = a.item(i);
  auto* item = dynamic_cast<kernel::Basic_store_item*>(object.get());
  kernel::qStore* store = document ? document->document_store() : nullptr;
  if (!item || !store) return nullptr;
  return CEntityDocItem::CreateItemCommunicator(*store, item->item());
}

// Runs the dialog's Basic in its document; null when it has none.
Viz_interpreter* interpreter_of(iStore_document* document) {
  return document ? document->basic_interpreter() : nullptr;
}

// The side of the calling thread's difference panel over the item that the
// steps move: the focused side, else the left one; null without a panel.
// The item's "DiffPanel" names the left side's window, which must be a
// window of this thread that is a paired left side showing the item; an
// item without it is looked for among the thread's windows.
CVQEditTextCtrl* diff_panel_side(const kernel::qItem* item) {
  if (item->GetType().get_property_index("DiffPanel") >= 0) {
    const auto window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(item->get_property_i32("DiffPanel")));
    if (!window || !::IsWindow(window) || ::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId())
      return nullptr;
    auto* left = dynamic_cast<CVQEditTextCtrl*>(CWnd::FromHandlePermanent(window));
    if (!left || left->GetDiffSide() != 1 || left->GetDocItem() != item) return nullptr;
    CVQEditTextCtrl* right = left->DiffPartner();
    if (!right) return nullptr;
    return ::GetFocus() == right->m_hWnd ? right : left;
  }
  struct Search {
    const kernel::qItem* item;
    CVQEditTextCtrl* left = nullptr;
    CVQEditTextCtrl* focused = nullptr;
  } search{item};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND top, LPARAM lp) -> BOOL {
        const auto visit = [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          auto* text = dynamic_cast<CVQEditTextCtrl*>(CWnd::FromHandlePermanent(window));
          if (!text || !text->GetDiffSide() || text->GetDocItem() != s->item || !text->DiffPartner()) return TRUE;
          if (::GetFocus() == window) s->focused = text;
          if (text->GetDiffSide() == 1 && !s->left) s->left = text;
          return TRUE;
        };
        ::EnumChildWindows(top, visit, lp);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.focused ? search.focused : search.left;
}

// Moves the panel's caret to the next or the previous block of differing lines.
void step_difference(const Slot_arguments& a, bool next) {
  const basic_object_ref object = a.item(0);
  const auto* stored = dynamic_cast<const kernel::Basic_store_item*>(object.get());
  CVQEditTextCtrl* side = stored && !stored->item().is_deleted() ? diff_panel_side(&stored->item()) : nullptr;
  if (!side) return;
  const std::vector<std::int32_t> kinds = side->DiffLineKinds();
  const int current = side->DiffCurrentLine();
  const int line = next ? next_difference_line(kinds, current) : previous_difference_line(kinds, current);
  side->Run(CVQEditTextCtrl::diff_go_to_line_command, line, 0, nullptr);
}

// The entity grid of the dialog control registered under the id; null for
// any other control.
CFitEntityGrid* entity_grid_of_control(long id) {
  auto* control = dynamic_cast<CEntityGridControl*>(find_fit_dlg_control_by_id(id));
  return control && control->m_hWnd ? &control->GetEntityGrid() : nullptr;
}

// Control id, path expression (an array of items, outermost first), rows to
// scroll up: the grid reads its rows again, opens the row of each item but
// the last and focuses the last one found; an item no row shows selects
// nothing.
void select_grid_path(Slot_arguments& a, iStore_document* document) {
  Viz_interpreter* vm = interpreter_of(document);
  if (!vm) return;
  basic_value path;
  try {
    path = vm->Evaluate(a.text(1));
  } catch (const std::exception&) {
    return;
  }
  const auto* list = path.is_object() ? dynamic_cast<const Basic_list*>(path.object().get()) : nullptr;
  CFitEntityGrid* grid = list ? entity_grid_of_control(a.number(0)) : nullptr;
  if (!grid) return;
  CEntityItemFactory& factory = grid->factory();
  (void)factory.ReloadRows();
  grid->Refresh();
  std::vector<basic_value> elements;
  for (std::size_t i = 0; i < list->count(); ++i) elements.push_back(list->element(i));
  Slot_arguments items(elements, a.handles());
  int row = -1;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const basic_value& v = elements[i];
    // 0, or what is no number, ends the path
    if (!v.is_object() && (!v.is_numeric() || items.number(i) == 0)) break;
    const basic_object_ref object = items.item(i);
    const auto* stored = dynamic_cast<const kernel::Basic_store_item*>(object.get());
    row = stored && !stored->item().is_deleted() ? factory.doc_port().position_of(stored->item()) : -1;
    if (row < 0) return;
    if (i + 1 < elements.size()) (void)factory.ExpandNode(row);
  }
  if (row < 0) return;
  (void)factory.FocusTreeRow(row);
  for (int up = a.number(2); up > 0; --up) grid->grid().ScrollBy(-1);
}

}  // namespace

int run_developer_dialog(iStore_document& document, const std::string& name, const std::string& caption,
                         CFitServer* item, bool resizable, bool maximized, int options) {
  std::unique_ptr<CUserDialog> dialog = make_user_dialog(true);
  ::ReleaseCapture();
  dialog->SetDocument(&document);
  dialog->SetItemOptional(item == nullptr);
  qThread* thread = kernel::current_calling_thread();
  kernel::qThread_store_state* state = thread ? thread->store_state : nullptr;
  const std::size_t before = state ? state->undo_count() : 0;
  int result = IDCANCEL;
  {
    std::optional<kernel::Undo_section> section;
    if (state) section.emplace(thread);
    // the focus comes back, and the main window's cursor item stays as it is
    CFocusState focus(true);
    kernel::CursorItem::OnEnterModalDialog();
    struct Exit_modal {
      ~Exit_modal() { kernel::CursorItem::OnExitModalDialog(); }
    } exit_modal;
    try {
      result = dialog->CreateFromDefinitionEx(name, caption, item, resizable, maximized, options);
    } catch (const basic_exeption& e) {
      if (dialog->m_hWnd && ::IsWindow(dialog->m_hWnd)) dialog->EndDialog(0);
      if (e.GetErrorCode() == basic_error_passed_on) throw;
      result = IDCANCEL;
    }
  }
  if (result == IDCANCEL && state && state->undo_count() > before) thread->undo();
  return result;
}

void add_dialog_system_slots(kernel::iSystem_ext& system, Dialog_slot_host host) {
  auto shared = std::make_shared<Dialog_slot_host>(std::move(host));
  auto document = [shared]() { return shared->current_document ? shared->current_document() : nullptr; };

  // default extension, filter, file name, (unused), folder, relative -> the path or Empty
  system.add_slot("GetOpenFileName", [shared](Slot_arguments& a) {
    std::string folder = a.text(4);
    if (!folder.empty()) folder = absolute_path(folder);
    return run_file_dialog<Open_file_dialog>(*shared, a.text(0), a.text(1), a.text(2), folder, OFN_HIDEREADONLY,
                                             a.number(5) != 0);
  });
  // default extension, filter, file name, folder -> the path or Empty
  system.add_slot("GetSaveFileName", [shared](Slot_arguments& a) {
    return run_file_dialog<Save_file_dialog>(*shared, a.text(0), a.text(1), a.text(2), a.text(3),
                                             OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, false);
  });

  // name, caption, item, resizable, maximized, standard buttons, follow-up code -> the result
  system.add_slot("DoModalUserDialog", [shared, document](Slot_arguments& a) {
    Process_point_region section(modal_dialog_process_section);
    iStore_document* doc = document();
    int result = 0;
    if (doc) {
      counted_ptr<CEntityDocItem> item = item_server(a, 2, doc);
      const bool resizable = a.number(3) != 0, maximized = a.number(4) != 0;
      result = shared->run_dialog
                   ? shared->run_dialog(a.text(0), a.text(1), item.get(), resizable, maximized, a.number(5))
                   : run_developer_dialog(*doc, a.text(0), a.text(1), item.get(), resizable, maximized, a.number(5));
    }
    if (Viz_interpreter* vm = interpreter_of(doc)) {
      if (basic_value* v = vm->runtime().variable("web_domodal_return")) *v = basic_value::from_int(result);
      const std::string code = a.text(6);
      if (!code.empty()) vm->EvaluateCode(code);
    }
    return basic_value::from_int(result);
  });

  // name, caption, item, resizable, maximized, default focus, alignment -> the window handle, 0 on failure
  system.add_slot("CreateUserDialog", [document](Slot_arguments& a) {
    iStore_document* doc = document();
    if (!doc) return basic_value::from_int(0);
    counted_ptr<CEntityDocItem> item = item_server(a, 2, doc);
    auto dialog = make_user_dialog(true);
    dialog->SetDocument(doc);
    dialog->SetItemOptional(!item);
    dialog->SetResizable(a.number(3) != 0);
    dialog->SetMaximized(a.number(4) != 0);
    dialog->SetDefaultFocus(a.size() <= 5 || a.number(5) != 0);
    if (a.size() > 6 && a.number(6) != -1) dialog->SetAlignment(a.number(6));
    dialog->KeepAlive(std::make_shared<counted_ptr<CEntityDocItem>>(item));
    try {
      if (!dialog->CreateFromDefinition(a.text(0), a.text(1), item.get(), nullptr)) return basic_value::from_int(0);
    } catch (const basic_exeption&) {
      return basic_value::from_int(0);
    }
    // listed: it deletes itself when it closes
    CUserDialog* made = dialog.release();
    return basic_value::from_int(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(made->m_hWnd)));
  });

  // item, print argument (0 the printer, 1 the preview) -> whether the item's page grid printed
  system.add_slot("PrintActivePageChart", [document](Slot_arguments& a) {
    iStore_document* doc = document();
    const basic_object_ref object = a.item(0);
    auto* item = dynamic_cast<kernel::Basic_store_item*>(object.get());
    if (!doc || !item) return basic_value::from_bool(false);
    return basic_value::from_bool(print_item_page_grid(doc, item->item(), a.number(1)));
  });

  system.add_slot("CloseModalDialog", [](Slot_arguments& a) {
    const int code = a.number(0);
    CUserDialog* modal = current_modal_user_dialog();
    CEntityModalSheet* sheet = current_modal_entity_sheet();
    const bool open = (modal && modal->m_hWnd && ::IsWindow(modal->m_hWnd)) || (sheet && sheet->m_hWnd);
    if (!open) {
      // a modeless dialog's own buttons close it
      return basic_value::from_int(close_user_dialog(code) ? code : 0);
    }
    close_modal_dialog(code);
    return basic_value::from_int(code);
  });
  // mode -> the mode: 1 rebuilds the pages of sheets and explorers, 2 the user
  // interface, at the document's next idle pass with no Basic running; 0 now
  system.add_slot("SetCurrentDocumentMode", [shared](Slot_arguments& a) {
    const int mode = a.number(0);
    if (shared->set_document_mode) shared->set_document_mode(mode);
    return basic_value::from_int(mode);
  });
  system.add_slot("CloseActiveDialog", [](Slot_arguments&) {
    // the topmost drop-down of a button first, confirmed once Basic is idle
    if (CButtonCmbDlg* drop_down = CButtonCmbDlg::Top())
      CButtonCmbDlg::Close(*drop_down, true);
    else
      close_modal_dialog(IDOK);
    return basic_value::from_int(0);
  });
  // item, caption, close caption, third caption, flag, number, owner of the
  // pages (all when negative), flag, options (bit 0: ask before saving) -> the
  // sheet's result, 2 when it could not run
  system.add_slot("PopupItem", [document](Slot_arguments& a) {
    Process_point_region section(modal_dialog_process_section);
    iStore_document* doc = document();
    counted_ptr<CEntityDocItem> item = item_server(a, 0, doc);
    if (!item || !item->GetQItem()) {
      AfxMessageBox("Error 1 in PopupItem argument", MB_ICONERROR);
      return basic_value::from_int(IDCANCEL);
    }
    try {
      const int owner = a.size() > 6 ? a.number(6) : -1;
      return basic_value::from_int(open_entity_property_sheet(item.get(), doc, a.text(1), a.text(2), a.text(3),
                                                              a.number(4) != 0, a.number(5), owner,
                                                              a.number(7) != 0, a.number(8)));
    } catch (const basic_exeption& e) {
      if (e.GetErrorCode() == 252) throw;
      return basic_value::from_int(IDCANCEL);
    }
  });
  // The trace output window over the interpreter's data item, modeless.
  system.add_slot("ShowBasicOutput", [document](Slot_arguments&) {
    iStore_document* doc = document();
    Viz_interpreter* vm = interpreter_of(doc);
    kernel::qStore* store = doc ? doc->document_store() : nullptr;
    if (!vm || !store) return basic_value();
    const basic_value data = vm->GetDataRef();
    auto* item = dynamic_cast<kernel::Basic_store_item*>(data.object().get());
    if (!item) return basic_value();
    counted_ptr<CEntityDocItem> server = CEntityDocItem::CreateItemCommunicator(*store, item->item());
    auto dialog = make_user_dialog(true);
    dialog->SetDocument(doc);
    dialog->KeepAlive(std::make_shared<counted_ptr<CEntityDocItem>>(server));
    try {
      if (dialog->CreateFromDefinition("BasicOutput", "Trace output", server.get(), nullptr)) dialog.release();
    } catch (const basic_exeption&) {
      // the half-made dialog goes
    }
    return basic_value();
  });
  // the name of the type with the given id; empty when the store has none
  system.add_slot("TypeIdToTypeName", [document](Slot_arguments& a) {
    iStore_document* doc = document();
    const kernel::qStore* store = doc ? doc->document_store() : nullptr;
    const kernel::qType* type = store ? store->resources().find_type(a.number(0)) : nullptr;
    return basic_value::from_string(type ? type->GetName() : std::string());
  });
  // flags, left text (or item), right text (or property), left version, right
  // version, left and right navigation sets: the two texts side by side in the
  // "ShowDiffPanelNew" dialog over a new "ShowDiffPanelData" item, gone with it
  system.add_slot("ShowDiffPanel", [document](Slot_arguments& a) {
    iStore_document* doc = document();
    kernel::qStore* store = doc ? doc->document_store() : nullptr;
    // a property against its stored version needs the store thread's version
    // service, which this kernel does not offer: nothing to show
    if (!store || (a.number(0) & 1) != 0) return basic_value();
    const std::string left = a.text(1);
    const std::string right = a.text(2);
    // either side's extra lines make the texts differ
    if (DeltaDiff(right, left).identical()) {
      AfxMessageBox("Two versions are identical.", MB_ICONINFORMATION);
      return basic_value();
    }
    const kernel::qType* type = store->GetEntityType("ShowDiffPanelData");
    if (!type) return basic_value();
    kernel::qItem* item = store->create_item(*type);
    if (!item) return basic_value();
    const kernel::Item_id id = item->GetId();
    store->set_property(*item, "LeftText", kernel::Property_value(left));
    store->set_property(*item, "RightText", kernel::Property_value(right));
    store->set_property(*item, "LeftNavSet", kernel::Property_value(a.text(5)));
    store->set_property(*item, "RightNavSet", kernel::Property_value(a.text(6)));
    store->set_property(*item, "LeftVersion", kernel::Property_value(static_cast<std::int32_t>(a.number(3))));
    store->set_property(*item, "RightVersion", kernel::Property_value(static_cast<std::int32_t>(a.number(4))));
    // the panel's item is the panel's only
    const auto drop = std::shared_ptr<void>(nullptr, [store, id](void*) {
      if (kernel::qItem* made = store->find_item(id)) store->delete_item(*made);
    });
    counted_ptr<CEntityDocItem> server = CEntityDocItem::CreateItemCommunicator(*store, *item);
    auto dialog = make_user_dialog(true);
    dialog->SetDocument(doc);
    dialog->SetResizable(true);
    dialog->SetMaximized(true);
    dialog->KeepAlive(drop);
    dialog->KeepAlive(std::make_shared<counted_ptr<CEntityDocItem>>(server));
    try {
      if (dialog->CreateFromDefinition("ShowDiffPanelNew", "Show differences", server.get(), nullptr)) dialog.release();
    } catch (const basic_exeption&) {
      // the half-made dialog goes, and its item with it
    }
    return basic_value();
  });
  // The difference panel over an item steps to the next or previous block.
  system.add_slot("DiffNextDifference", [](Slot_arguments& a) {
    step_difference(a, true);
    return basic_value();
  });
  system.add_slot("DiffPreviousDifference", [](Slot_arguments& a) {
    step_difference(a, false);
    return basic_value();
  });
  system.add_slot("CloseWindow", [](Slot_arguments& a) {
    // only a window of this thread is told to close
    const HWND window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(a.number(0)));
    if (!::IsWindow(window) || ::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId())
      return basic_value::from_int(0);
    return basic_value::from_int(::PostMessageW(window, WM_CLOSE, 0, 0) ? 1 : 0);
  });
  // -> the innermost modal repository dialog ("GetControl", "GetGrid"), 0 when none is open
  system.add_slot("GetModalDialog", [](Slot_arguments&) {
    CUserDialog* modal = current_modal_user_dialog();
    if (!modal || !modal->m_hWnd || !::IsWindow(modal->m_hWnd)) return basic_value::from_int(0);
    return basic_value::from_object(make_dialog_basic_object(*modal, modal->GetTemplateName()));
  });
  // what (0 the definition's context value, 1 the item, 2 and 3 the client
  // width and height) of the active repository dialog or page -> the value, Empty for none
  system.add_slot("GetActiveDialogItem", [document](Slot_arguments& a) {
    return get_active_dialog_item(document(), a.number(0)).value_or(basic_value());
  });
  system.add_slot("SelectGridPath", [document](Slot_arguments& a) {
    select_grid_path(a, document());
    return basic_value();
  });
  // control id, flag: the entity grid reads its rows again; a flag whose low
  // byte is not 0 reads its columns from the stored definition first
  system.add_slot("RefreshEntityGrid", [](Slot_arguments& a) {
    CFitEntityGrid* grid = entity_grid_of_control(a.number(0));
    if (!grid) return basic_value();
    if ((a.number(1) & 0xFF) != 0)
      (void)grid->factory().OnCommand(entity_grid_command::reload_from_definition, 0);
    else
      (void)grid->factory().ReloadRows();
    grid->Refresh();
    return basic_value();
  });
  system.add_slot("IsModalDialogOpen", [](Slot_arguments&) {
    return basic_value::from_int(current_modal_user_dialog() || current_modal_entity_sheet() ? 1 : 0);
  });
  // item, mode, new view, skip hook -> whether it was shown
  system.add_slot("GotoItem", [shared, document](Slot_arguments& a) {
    iStore_document* doc = document();
    counted_ptr<CEntityDocItem> item = item_server(a, 0, doc);
    if (!item || !shared->goto_item) return basic_value::from_bool(false);
    const int mode = a.number(1);
    const bool first = mode > 1 && (mode & 1), view = mode > 1 ? (mode & 2) != 0 : a.number(2) != 0,
               skip = mode > 1 ? (mode & 4) != 0 : a.number(3) != 0;
    return basic_value::from_bool(shared->goto_item(item.get(), first, view, skip));
  });
  system.add_slot("RefreshItemWindow", [document](Slot_arguments& a) {
    if (counted_ptr<CEntityDocItem> item = item_server(a, 0, document())) item->Run(8, 0, 0, nullptr);
    return basic_value();
  });
}

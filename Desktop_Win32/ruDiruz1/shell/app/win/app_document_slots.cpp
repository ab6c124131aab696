// The system object's slots over the document and the desktop around it: the
// new-project statement, the user's database options, the user-settings
// presentation as Basic sees it, the message-bar button and the desktop's
// entries, the cursor item's menu, an item in a new window, a statement
// posted to the main thread, the refresh of the thread's presentation
// windows, the cursor item's change statements and refresh, and the lock
// report's start and stop.
#include "shell/app/win/zerivid_app.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "assistance/asr_assistance_messages.h"
#include "assistance/centre/user_assistance_center.h"
#include "controls/pickers/win/basic_button.h"
#include "controls/views/win/info_bar.h"
#include "dialogs/history.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/presentation/settings_root_item.h"
#include "platform/kernel/transactions/cursor_item.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/vudure/win/operation_menu.h"
#include "script/system_objects/user_assistant.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/win/desktop_manager.h"
#include "shell/frame/win/main_frame.h"
#include "shell/loop/trace_log.h"
#include "spreadsheet/presentation/presentation_script.h"
#include "spreadsheet/window/column_editor.h"
#include "spreadsheet/sheet/update_commands.h"

namespace {

using kernel::Slot_arguments;

// The store item of an item argument of the current document; null for
// anything else.
kernel::qItem* document_item(const Slot_arguments& a, std::size_t i, CZeriVidDoc& doc) {
  const basic_object_ref object = a.item(i);
  const auto* stored = dynamic_cast<const kernel::Basic_store_item*>(object.get());
  if (!stored || stored->item().is_deleted()) return nullptr;
  return &stored->item().store() == doc.document_store() ? &stored->item() : nullptr;
}

// The user-settings presentation reads no rows: a path evaluator serves it.
kernel::Property_path_evaluator& settings_evaluator() {
  static kernel::Property_path_evaluator evaluator;
  return evaluator;
}

// "#UserSettings" as a Presentation object: a contract of its own over the
// current document's library, resolvable while that document still holds it.
basic_value user_settings_presentation() {
  CZeriVidDoc* doc = current_thread_document();
  kernel::Presentation_library* library = doc ? doc->PresentationLibrary() : nullptr;
  kernel::Presentation_header* header = doc ? doc->GetUserSettingsPresentation() : nullptr;
  kernel::qStore* store = doc ? doc->document_store() : nullptr;
  if (!library || !header || !store) return basic_value::nothing();
  const kernel::Presentation_signature signature = header->signature();
  const std::string name = signature.kind == kernel::Presentation_signature::by_name ? signature.name : std::string();
  Presentation_resolver own(name, *library, *store, settings_evaluator());
  Contract_ptr contract = own.contract_ptr();
  if (signature.kind == kernel::Presentation_signature::by_id) contract->presentation_id = signature.id;
  contract->header = header;
  Presentation_info info;
  info.contract = contract.get();
  info.header = header;
  info.resolver = [contract, library]() -> std::optional<Presentation_resolver> {
    CZeriVidDoc* now = current_thread_document();
    if (!now || now->PresentationLibrary() != library || !now->document_store()) return std::nullopt;
    return Presentation_resolver(*contract.get(), *library, *now->document_store(), settings_evaluator());
  };
  return basic_value::from_object(std::make_shared<Presentation_script_object>(info, 0));
}

// Every presentation window of the calling thread takes its presentation from
// the library again and refreshes.
int refresh_assistance_interfaces() {
  int refreshed = 0;
  for (User_assistance_interface* target : thread_assistance_targets().active) {
    Presentation_info info;
    if (!target || !assistance_interface_alive(target) || target->get_presentation_contract(info) != 1 ||
        !info.contract)
      continue;
    info.contract->header = nullptr;
    info.contract->settings = nullptr;
    info.contract->preset = nullptr;
    post_update_command(target, presentation_refresh::select_after_refresh);
    ++refreshed;
  }
  return refreshed;
}

// The list mode a column editor over the named presentation starts in, its
// source the root item the presentation's settings name; -1 without one.
int presentation_columns_list_mode(const std::string& name) {
  CZeriVidDoc* doc = current_thread_document();
  kernel::Presentation_library* library = doc ? doc->PresentationLibrary() : nullptr;
  kernel::qStore* store = doc ? doc->document_store() : nullptr;
  if (!library || !store || name.empty()) return -1;
  Presentation_resolver resolver(name, *library, *store, settings_evaluator());
  const kernel::General_spreadsheet_presentation_settings* settings = resolver.get_settings();
  if (!settings || !kernel::has_root_item(*settings)) return -1;
  const std::int32_t id = kernel::get_root_item_id(*settings);
  std::uint32_t type = static_cast<std::uint32_t>(kernel::get_root_item_type_id(*settings));
  // a type id with kind bits keeps its number only for the one kind that names a type
  if (type & 0x3C0000u) type = (type & 0x3C0000u) == 0x80000u ? type & ~(0x3E0000u | 0x80000000u) : 0;
  kernel::qItem* root = id > 0 ? store->find_item(kernel::Item_id{0, static_cast<std::uint32_t>(id)}) : nullptr;
  if (type == 0 || !root || root->is_deleted() || static_cast<std::uint32_t>(root->GetType().GetId()) != type)
    return -1;
  Presentation_contract& contract = resolver.contract();
  contract.set_source(root);
  kernel::Presentation_header* header = resolver.get_presentation_header();
  if (!header) return -1;
  const Source_kind kind = resolver.get_source_kind();
  Column_editor editor(header, resolver.source_key(), kind, contract, nullptr);
  editor.set_library(library);
  return editor.list_mode();
}

}  // namespace

void add_desktop_system_slots(kernel::iSystem_ext& system) {
  // Run on the document when its file is opened as a new project.
  system.add_slot("SetNewProjectStatement", [](Slot_arguments& a) {
    if (CZeriVidDoc* doc = current_thread_document()) doc->SetNewProjectStatement(a.text(0));
    return basic_value();
  });
  // The user's database options; a batch nobody watches shows no dialog.
  system.add_slot("ShowUserDBSettings", [](Slot_arguments&) {
    CZeriVidDoc* doc = current_thread_document();
    const CZeriVidApp* app = get_zerivid_app();
    if (!doc) return basic_value();
    if (app && app->IsHeadless()) {
      trace_line("user database options: not shown in a batch");
      return basic_value();
    }
    doc->ShowUserDBSettings();
    return basic_value();
  });
  system.add_slot("GetUserSettingsPresentation", [](Slot_arguments&) { return user_settings_presentation(); });
  // The message bar's button: shown, icon, caption, a kept value, width.
  system.add_slot("SetMessageBarButton", [](Slot_arguments& a) {
    desktop_manager.SetBarSettings(a.number(0) != 0, a.number(1), a.number(3), a.number(4), a.text(2));
    trace_line("message bar button: " + a.text(2));
    return basic_value();
  });
  // Closes the desktop's entry of an item, when the desktop is on.
  system.add_slot("CloseDesktopEntry", [](Slot_arguments& a) {
    CZeriVidDoc* doc = current_thread_document();
    kernel::qItem* item = doc ? document_item(a, 0, *doc) : nullptr;
    CHistory* history = desktop_manager.IsEnabled() ? desktop_manager.GetActiveHistory() : nullptr;
    if (!item || !history) return basic_value();
    for (int i = 0; i < history->GetCount(); ++i) {
      const CHistoryState* entry = history->GetEntryAt(i);
      if (entry && !entry->IsDead() && entry->GetQItem() == item) {
        desktop_manager.CloseEntry(entry->id);
        break;
      }
    }
    return basic_value();
  });
  // The document's info bar template (unless -1), then its desktop built again.
  system.add_slot("InitDesktop", [](Slot_arguments& a) {
    CZeriVidDoc* doc = current_thread_document();
    if (!doc) return basic_value();
    if (const std::int32_t key = a.number(2); key != -1)
      (void)register_info_bar_for_document(static_cast<std::uint32_t>(key), doc);
    if (desktop_manager.IsEnabled())
      desktop_manager.refresh_and_notify_idle();
    else
      desktop_manager.CreateDesktop();
    trace_line(std::string("desktop initialised: ") + (desktop_manager.IsEnabled() ? "on" : "off"));
    return basic_value();
  });
  // The user operations of the cursor item, right-aligned under the button
  // being clicked (else at the mouse), owned by the main frame.
  system.add_slot("ShowCursorItemMenu", [](Slot_arguments&) {
    kernel::qItem* item = kernel::focus_activator.current_item();
    CMainFrame* frame = get_main_frame();
    const CZeriVidApp* app = get_zerivid_app();
    if (!item || !frame || !frame->m_hWnd) return basic_value();
    if (app && app->IsHeadless()) {
      trace_line("cursor item menu: not shown in a batch");
      return basic_value();
    }
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return basic_value();
    if (append_item_operations(menu, *item, nullptr)) {
      POINT at{};
      ::GetCursorPos(&at);
      if (CBasicButton* button = CBasicButton::CurrentClicked(); button && button->m_hWnd) {
        RECT r{};
        ::GetWindowRect(button->m_hWnd, &r);
        at = {r.right, r.bottom};
      }
      trace_line("cursor item menu: " + std::to_string(::GetMenuItemCount(menu)) + " entries");
      ::TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, frame->m_hWnd, nullptr);
    }
    ::DestroyMenu(menu);
    return basic_value();
  });
  // A new window on the active document, which then goes to the item.
  system.add_slot("OpenItemInNewWindow", [](Slot_arguments& a) {
    CZeriVidDoc* doc = current_thread_document();
    kernel::qItem* item = doc ? document_item(a, 0, *doc) : nullptr;
    CMainFrame* frame = get_main_frame();
    if (!item || !frame || frame->GetActiveDoc() != doc) return basic_value::from_bool(false);
    frame->SendMessage(WM_COMMAND, ID_WINDOW_NEW, 0);
    doc->GotoStoreItem(*item);
    return basic_value::from_bool(true);
  });
  // A statement for the main thread, run there on the context item.
  system.add_slot("PostAssistanceStatement", [](Slot_arguments& a) {
    auto message = std::make_unique<Asr_text_message>(asr_code::basic_statement, a.text(0));
    message->context = a.value(1);
    message->options = a.number(2);
    message->delay_ms = a.number(3) > 0 ? a.number(3) : 0;
    const bool posted = User_assistance::assistance_center().post_to_main(std::move(message));
    if (!posted) trace_line("posted statement dropped: nobody receives it");
    return basic_value();
  });
  // A column editor over the named presentation is built, asked its list
  // mode and dropped; no window shows.
  system.add_slot("EditPresentationColumns", [](Slot_arguments& a) {
    trace_line("presentation columns: list mode " + std::to_string(presentation_columns_list_mode(a.text(0))));
    return basic_value();
  });
  // The statements run when the cursor item changes: the first on the item
  // left, the second on the item entered.
  system.add_slot("SetCursorChangeExpressions", [](Slot_arguments& a) {
    if (CZeriVidDoc* doc = current_thread_document()) kernel::cursor_item::SetCursorChangeExpr(doc, a.text(0), a.text(1));
    return basic_value();
  });
  system.add_slot("IsMoreSectionVisible", [](Slot_arguments&) {
    const CZeriVidDoc* doc = current_thread_document();
    return basic_value::from_bool(doc && kernel::cursor_item::IsMoreSectionVisible(doc));
  });
  // The windows that follow the cursor item refresh in half a second; a
  // non-zero flag also runs the enter statement again.
  system.add_slot("InvalidateCursorUI", [](Slot_arguments& a) {
    if (CZeriVidDoc* doc = current_thread_document())
      kernel::cursor_item::InvalidateUI(doc, a.number(0) != 0, kernel::uiFocus_activator::focus_delay_ms,
                                       ::GetTickCount());
    return basic_value();
  });
  // file name: the lock report starts with that file at the next late idle,
  // or stops when it runs
  system.add_slot("StartReportLocks", [](Slot_arguments& a) {
    if (CZeriVidDoc* doc = current_thread_document()) doc->RequestLockReport(a.text(0));
    return basic_value();
  });
  system.add_slot("RefreshAssistanceInterfaces", [](Slot_arguments&) {
    const int refreshed = refresh_assistance_interfaces();
    trace_line("presentation windows refreshed: " + std::to_string(refreshed));
    return basic_value();
  });
}

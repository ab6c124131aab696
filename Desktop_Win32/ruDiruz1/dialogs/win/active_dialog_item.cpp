/*
 * Answers a script's question about the repository dialog or property page that is active now. It
 * first settles on one window, either a modal CUserDialog or a CDynPropertyPage, and then reads
 * the requested value from it. From there on exactly one of dialog and page is set, which is why
 * each case can choose between them by testing dialog alone. Failures on the way give an empty
 * optional.
 */
#include "dialogs/win/active_dialog_item.h"

#include <windows.h>

#include "dialogs/win/dyn_property_page.h"
#include "dialogs/win/entity_modal_sheet.h"
#include "dialogs/win/property_explorer.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/vqprp/win/user_dialog.h"

std::optional<basic_value> get_active_dialog_item(iStore_document* document, int what) {
  kernel::qStore* store = document ? document->document_store() : nullptr;
  if (!store) return std::nullopt;
  CWnd* modal = innermost_modal_window();
  auto* dialog = dynamic_cast<CUserDialog*>(modal);
  CDynPropertyPage* page = nullptr;
  if (!dialog) {
    // A modal entity sheet rules out the explorer even when it has no active page. The explorer is
    // tried when the innermost modal window is neither a dialog nor a sheet, or when there is
    // none.
    if (auto* sheet = dynamic_cast<CEntityModalSheet*>(modal)) {
      page = sheet->ActivePage();
    } else if (CVQPropertyExplorer* explorer = find_document_property_explorer(document)) {
      page = dynamic_cast<CDynPropertyPage*>(explorer->GetActivePage());
    }
  }
  CWnd* window = dialog ? static_cast<CWnd*>(dialog) : page;
  // Past this check page is non-null whenever dialog is null, and the window handle exists for the
  // size query.
  if (!window || !window->m_hWnd) return std::nullopt;
  switch (what) {
    case active_dialog_query::context_value: {
      const long id = dialog ? dialog->GetDialogDefId() : page->GetDefinitionId();
      // The definition is looked up just to prove that it exists; the value itself comes from the
      // live dialog or page.
      const kernel::CDialogDef* definition = id > 0 ? store->ui_storage().GetDialogDef(static_cast<std::int32_t>(id)) : nullptr;
      if (!definition) return std::nullopt;
      return basic_value::from_int(dialog ? dialog->GetContextValue() : page->GetContextValue());
    }
    case active_dialog_query::item: {
      kernel::qItem* item = dialog ? dialog->GetServer().GetDocItem() : page->ShownItem();
      Viz_interpreter* basic = document->basic_interpreter();
      Basic_object_binder* binder = basic ? basic->object_binder() : nullptr;
      // The null test has to come before the item is touched. An item of another store is refused,
      // so a script gets objects from its own document's store.
      if (!item || item->is_deleted() || &item->store() != store || !binder) return std::nullopt;
      basic_object_ref object = binder->bind(*item);
      if (!object) return std::nullopt;
      return basic_value::from_object(std::move(object));
    }
    case active_dialog_query::client_width:
    case active_dialog_query::client_height: {
      // Zeroed first, so a failed GetClientRect yields a size of 0.
      RECT r{};
      ::GetClientRect(window->m_hWnd, &r);
      return basic_value::from_int(what == active_dialog_query::client_width ? r.right - r.left : r.bottom - r.top);
    }
    default:
      return std::nullopt;
  }
}

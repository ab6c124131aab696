#include "platform/vudure/win/operation_menu.h"

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/entity_doc_item.h"

HMENU make_operation_popup(const std::vector<kernel::Operation_menu_entry>& entries) {
  if (entries.empty()) return nullptr;
  HMENU top = ::CreatePopupMenu();
  (void)append_operation_entries(top, entries);
  return top;
}

int append_operation_entries(HMENU menu, const std::vector<kernel::Operation_menu_entry>& entries) {
  using E = kernel::Operation_menu_entry;
  const int before = ::GetMenuItemCount(menu);
  std::vector<HMENU> open{menu};
  for (const E& e : entries) {
    HMENU into = open.back();
    switch (e.kind) {
      case E::command:
        ::AppendMenuA(into, MF_STRING, static_cast<UINT_PTR>(e.index), e.text.c_str());
        break;
      case E::separator:
        ::AppendMenuA(into, MF_SEPARATOR, 0, nullptr);
        break;
      case E::popup_begin: {
        HMENU sub = ::CreatePopupMenu();
        ::AppendMenuA(into, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), e.text.c_str());
        open.push_back(sub);
        break;
      }
      case E::popup_end:
        if (open.size() > 1) open.pop_back();
        break;
    }
  }
  return ::GetMenuItemCount(menu) - before;
}

bool append_item_operations(HMENU menu, kernel::qItem& item, kernel::qItem* container) {
  kernel::UOKernel* operations = kernel::user_operations_of(item.store());
  if (!operations || !menu) return false;
  const std::vector<kernel::Operation_menu_entry> entries =
      kernel::context_menu_operations().make(*operations, {&item, container, {}, false});
  if (entries.empty()) return false;
  (void)append_operation_entries(menu, entries);
  return true;
}

bool run_context_menu_operation(UINT command, HWND owner) {
  kernel::Operation_menu_session& session = kernel::context_menu_operations();
  if (command == 0 || !session.owns(static_cast<int>(command))) return false;
  const kernel::Operation_run run = session.run(static_cast<int>(command), kernel::current_calling_thread());
  if (!run.ok) ::MessageBoxA(owner, run.error.c_str(), "Kavra 10.1", MB_OK | MB_ICONWARNING);
  return true;
}

void install_item_operation_menus() {
  CEntityDocItem::SetMenuFiller(
      [](kernel::qItem& item, void* menu) { return append_item_operations(static_cast<HMENU>(menu), item, nullptr); });
}

bool track_item_operations(kernel::qItem& item, kernel::qItem* container, HWND owner, POINT screen) {
  kernel::UOKernel* operations = kernel::user_operations_of(item.store());
  if (!operations) return false;
  kernel::Operation_menu_session& session = kernel::context_menu_operations();
  HMENU menu = make_operation_popup(session.make(*operations, {&item, container, {}, false}));
  if (!menu) return false;
  const int chosen =
      static_cast<int>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0,
                                        owner, nullptr));
  ::DestroyMenu(menu);  // with its sub-menus
  (void)run_context_menu_operation(static_cast<UINT>(chosen), owner);
  return true;
}

/*
 * Turns the serialised bytes of a drag from another instance into new items of the target window's
 * store. The free functions screen out an empty drop and pass the rest to the target's virtual
 * methods, whose default bodies paste into drop_store(). The outcome travels in the contract,
 * which collects the created items or an error text.
 */
#include "platform/vudure/drag_drop.h"

#include "platform/kernel/store/clipboard_data.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/store_server.h"

bool IVQDragNdrop::can_take_remote(std::size_t count, int, int) { return drop_store() != nullptr && count > 0; }

bool IVQDragNdrop::paste_remote(qThread* thread, const std::vector<std::uint8_t>& items, int, int,
                                Clipboard_dnd_contract& contract) {
  kernel::qStore* store = drop_store();
  if (!store) {
    contract.error = "the window takes no items";
    return false;
  }
  kernel::store::Read_result result;
  // A thread without a store state gets the same paste with no write scope and no commit.
  if (thread && thread->store_state) {
    {
      // The inner block closes the write scope before commit_transaction runs, and a failed read
      // skips the commit.
      kernel::Store_write_scope scope(*thread);
      result = kernel::paste_items_from_bytes(*store, items, kernel::clipboard_format_store_data, contract.created);
    }
    if (result.ok()) thread->commit_transaction(true, false);
  } else {
    result = kernel::paste_items_from_bytes(*store, items, kernel::clipboard_format_store_data, contract.created);
  }
  if (!result.ok()) contract.error = result.error;
  return result.ok();
}

namespace Clipboard_access_on_drag {

bool can_paste_remote(qThread*, IVQDragNdrop& target, std::size_t item_count, int x, int y) {
  return item_count > 0 && target.can_take_remote(item_count, x, y);
}

bool paste_on_drop_from_other_app(qThread* thread, IVQDragNdrop& target, const std::vector<std::uint8_t>& items, int x,
                                  int y, Clipboard_dnd_contract& contract) {
  if (items.empty()) {
    contract.error = "no items were dropped";
    return false;
  }
  return target.paste_remote(thread, items, x, y, contract);
}

}  // namespace Clipboard_access_on_drag

/*
 * Copies, cuts, pastes and drops store items; a refusal returns false and puts its text in the
 * optional error string. Copy and cut put the items into a contract whose formats go to the
 * clipboard medium, while a drop fills a local contract and hands it straight to the shared paste
 * routine. Cut and paste change the store inside an undo section and a write scope, and roll back
 * to a change mark when they fail.
 */
#include "platform/vudure/entity_clipboard.h"

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/tree_data/clipboard_tool.h"
#include "platform/kernel/transactions/store_server.h"

namespace {

// Returns false in every case, so a caller sets the text and leaves in one statement; with a null
// error the text is dropped.
bool refuse(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Copies the pointers out first, so that deleting them later does not disturb a walk by position.
// Null and deleted entries are left out, and the result may be empty.
std::vector<kernel::qItem*> elements_of(const kernel::qCollection& collection) {
  std::vector<kernel::qItem*> out;
  for (std::int32_t i = 0; i < collection.GetItemsNo(); ++i)
    if (kernel::qItem* e = collection.GetItemAtPos(i); e && !e->is_deleted()) out.push_back(e);
  return out;
}

// Pastes into the collection of its owner.
class Collection_destination final : public kernel::Clipboard_paste_destination {
public:
  explicit Collection_destination(kernel::qCollection& into) : m_into(&into) {
    m_target.type = into.element_type();
    if (kernel::qItem* owner = into.owner())
      m_target.collection = owner->GetType().property(into.property_index()).name;
  }
  int get_paste_destination(std::uint32_t, kernel::Paste_destination_info& info) override {
    // Without an owner or an element type the answer is 2 and info stays untouched. Otherwise info
    // gets a pointer to m_target, so this object must outlive its use.
    if (!m_into->owner() || !m_target.type) return 2;
    info.container = m_into->owner();
    info.target = &m_target;
    return 1;
  }

private:
  kernel::qCollection* m_into;
  kernel::Paste_specification m_target;
};

}  // namespace

bool CEntityClipboard::CopyItem(const std::vector<kernel::qItem*>& items, std::string* error,
                                std::uint32_t forbidden) {
  if (forbidden & item_clipboard_forbid::copy) return refuse(error, "Copying is not allowed here");
  kernel::Clipboard_dnd_contract contract;
  kernel::Clipboard_selection_tool tool;
  if (!tool.put(contract, items, error)) return false;
  // Reached only once the selection was put into the contract, so a failed put sets nothing on the
  // clipboard.
  if (!kernel::clipboard_medium().set_data(contract.formats)) return refuse(error, "The clipboard cannot be opened");
  return true;
}

bool CEntityClipboard::CopyPort(const kernel::qCollection& collection, std::string* error, std::uint32_t forbidden) {
  return CopyItem(elements_of(collection), error, forbidden);
}

bool CEntityClipboard::CutItem(const std::vector<kernel::qItem*>& items, qThread* thread, std::string* error,
                               std::uint32_t forbidden) {
  if (forbidden & item_clipboard_forbid::cut) return refuse(error, "Cutting is not allowed here");
  if (!thread) return refuse(error, "There is no store to cut from");
  // One item in a read-only layer refuses the whole cut, before anything is copied or deleted.
  for (const kernel::qItem* item : items)
    if (item && item->store().layer(item->GetId().origin).read_only)
      return refuse(error, "\"" + item->GetDisplayText() + "\" belongs to a repository and cannot be cut");
  // Copying comes before deleting: if it fails, the store has not been changed.
  if (!CopyItem(items, error)) return false;
  kernel::Undo_section undo(thread);
  // Taken before the first deletion, so the rollback can name the point to return to: with 3
  // changes open, the mark is 3.
  const std::size_t mark = thread->open_change_count();
  bool deleted = true;
  {
    kernel::Store_write_scope scope(*thread);
    // An item that is already deleted by its turn is skipped and does not count as a failure.
    for (kernel::qItem* item : items)
      if (item && !item->is_deleted() && !item->store().delete_item(*item)) deleted = false;
  }
  if (!deleted) {
    thread->rollback_transaction(mark);
    return refuse(error, "The items cannot be deleted; nothing was cut");
  }
  if (thread->store_state) thread->commit_transaction(true, false);
  return true;
}

bool CEntityClipboard::CutPort(const kernel::qCollection& collection, qThread* thread, std::string* error,
                               std::uint32_t forbidden) {
  return CutItem(elements_of(collection), thread, error, forbidden);
}

bool CEntityClipboard::PasteItem(kernel::qCollection& into, std::vector<kernel::qItem*>& pasted, qThread* thread,
                                 std::string* error, std::uint32_t forbidden) {
  return paste_into(into, nullptr, pasted, thread, error, forbidden);
}

bool CEntityClipboard::DropItems(kernel::qCollection& into, const std::vector<kernel::qItem*>& items,
                                 std::vector<kernel::qItem*>& pasted, qThread* thread, std::string* error,
                                 std::uint32_t forbidden) {
  pasted.clear();
  if (forbidden & item_clipboard_forbid::paste) return refuse(error, "Pasting is not allowed here");
  // The dragged items travel in this local contract, so a drop does not set the clipboard medium.
  kernel::Clipboard_dnd_contract dragged;
  kernel::Clipboard_selection_tool tool;
  if (!tool.put(dragged, items, error)) return false;
  return paste_into(into, &dragged, pasted, thread, error, forbidden);
}

bool CEntityClipboard::paste_into(kernel::qCollection& into, const kernel::Clipboard_dnd_contract* dragged,
                                  std::vector<kernel::qItem*>& pasted, qThread* thread, std::string* error,
                                  std::uint32_t forbidden) {
  pasted.clear();
  if (forbidden & item_clipboard_forbid::paste) return refuse(error, "Pasting is not allowed here");
  if (!thread) return refuse(error, "There is no store to paste into");
  kernel::qItem* owner = into.owner();
  if (!owner) return refuse(error, "Items are pasted into a collection of an item");
  // The layer of the collection's owner decides here, not that of the pasted items.
  if (owner->store().layer(owner->GetId().origin).read_only)
    return refuse(error, "\"" + owner->GetDisplayText() + "\" belongs to a repository; nothing is pasted into it");
  Collection_destination destination(into);
  kernel::iClipboard clipboard;
  clipboard.set_items_to_select(&pasted);
  kernel::Undo_section undo(thread);
  const std::size_t mark = thread->open_change_count();
  bool ok = false;
  {
    kernel::Store_write_scope scope(*thread);
    ok = dragged ? clipboard.paste(owner->store(), destination, *dragged, error)
                 : clipboard.paste(owner->store(), destination, error);
  }
  // A paste that succeeds but yields no items counts as a failure too; ok tells the two cases
  // apart for the message.
  if (!ok || pasted.empty()) {
    thread->rollback_transaction(mark);
    pasted.clear();
    if (ok) return refuse(error, "The clipboard holds nothing this collection takes");
    // A text the paste has already set is kept; this one only fills an empty string.
    if (error && error->empty()) *error = "The clipboard holds no items";
    return false;
  }
  if (thread->store_state) thread->commit_transaction(true, false);
  return true;
}

/*
 * Moves store items through byte formats: copying serialises items into a map of formats for the
 * clipboard or a drag, and pasting reads the store data format back into new items. Both paste
 * routes end in paste_bytes, which creates the items first and then asks the destination whether
 * and where it takes them. A refusal from there on deletes the created items again. Copy and paste
 * share one process-wide medium, with a clipboard in memory as the fallback.
 */
#include "platform/kernel/tree_data/clipboard_tool.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "platform/kernel/store/clipboard_data.h"
#include "platform/kernel/transactions/selection_set.h"

namespace kernel {

namespace {

// Each call holds the mutex, and get_data copies the bytes out, so a reader keeps no reference
// into a map that a later copy replaces.
class Memory_clipboard final : public iClipboard_medium {
public:
  bool set_data(const std::map<std::string, std::vector<std::uint8_t>>& formats) override {
    std::lock_guard hold(m_mutex);
    m_formats = formats;
    return true;
  }
  bool get_data(const std::string& format, std::vector<std::uint8_t>& out) const override {
    std::lock_guard hold(m_mutex);
    const auto found = m_formats.find(format);
    if (found == m_formats.end()) return false;
    out = found->second;
    return true;
  }

private:
  mutable std::mutex m_mutex;
  std::map<std::string, std::vector<std::uint8_t>> m_formats;
};

Memory_clipboard memory_clipboard;
std::atomic<iClipboard_medium*> installed_medium{nullptr};

void fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Items whose text the program runs: Basic modules, the document's own
// programs, and presentations and pages with their expressions.
constexpr std::array<std::string_view, 4> code_type_names = {"sysModule", "sysDocumentProgram", "sysPresentation",
                                                             "s_PageInstance"};

// The name of the code type the type is a kind of; empty for none.
std::string_view code_kind_of(const qType& type) {
  // Goes up through the parent types, so a type derived from a listed one counts as code too.
  for (const qType* t = &type; t; t = t->GetParent())
    for (std::string_view name : code_type_names)
      if (t->GetName() == name) return name;
  return {};
}

// The pasted items and every created item they reach by their references.
std::unordered_set<qItem*> reached_from(const qStore& store, const std::vector<qItem*>& pasted,
                                        const std::vector<qItem*>& created) {
  // Follows single references and element lists with a work list instead of recursion, and the
  // reached set ends cycles. Referenced items are followed only when this paste created them, so
  // existing items of the store stay out of the result.
  const std::unordered_set<qItem*> made(created.begin(), created.end());
  std::unordered_set<qItem*> reached;
  std::vector<qItem*> todo(pasted.begin(), pasted.end());
  auto visit = [&](Item_id id) {
    qItem* item = store.find_item(id);
    if (item && made.count(item)) todo.push_back(item);
  };
  while (!todo.empty()) {
    qItem* item = todo.back();
    todo.pop_back();
    if (!reached.insert(item).second) continue;
    for (std::size_t p = 0; p < item->property_count(); ++p) {
      const Property_value& v = item->raw_property(p);
      if (const Item_id* id = v.as_item_ref()) visit(*id);
      if (const q_elements* els = v.as_elements())
        for (Item_id id : els->ids) visit(id);
    }
  }
  return reached;
}

}  // namespace

iClipboard_medium& clipboard_medium() {
  // The pointer is loaded once, so the null test and the dereference see the same medium.
  iClipboard_medium* m = installed_medium.load();
  return m ? *m : memory_clipboard;
}

// The medium is not owned here: it has to outlive its use, and null brings the memory clipboard
// back.
void install_clipboard_medium(iClipboard_medium* medium) noexcept { installed_medium = medium; }

bool Clipboard_selection_tool::formats_of(const qStore& store, const std::vector<const qItem*>& items,
                                          std::map<std::string, std::vector<std::uint8_t>>& out, std::string* error) {
  std::string why;
  std::vector<std::uint8_t> data;
  if (!copy_items_to_bytes(store, items, data, why)) {
    fail(error, why);
    return false;
  }
  out[clipboard_format_store_data] = std::move(data);
  // A single item is also written as a root record. If that part fails, the copy still succeeds
  // with the store data alone.
  if (items.size() == 1) {
    std::vector<std::uint8_t> root;
    if (copy_root_item_to_bytes(store, *items.front(), root, why)) out[clipboard_format_store_root_item] = std::move(root);
  }
  return true;
}

bool Clipboard_selection_tool::copy(const iSelection_set& selection, std::string* error) {
  std::vector<const qItem*> items;
  for (qItem* item = selection.first_selected(); item; item = selection.next_selected(*item)) items.push_back(item);
  if (items.empty()) {
    fail(error, "Nothing is selected");
    return false;
  }
  std::map<std::string, std::vector<std::uint8_t>> formats;
  return formats_of(items.front()->store(), items, formats, error) && clipboard_medium().set_data(formats);
}

bool Clipboard_selection_tool::copy(const qItem& item, std::string* error) {
  std::map<std::string, std::vector<std::uint8_t>> formats;
  return formats_of(item.store(), {&item}, formats, error) && clipboard_medium().set_data(formats);
}

bool Clipboard_selection_tool::put(Clipboard_dnd_contract& contract, const qItem& item, std::string* error) {
  contract.formats.clear();
  return formats_of(item.store(), {&item}, contract.formats, error);
}

bool Clipboard_selection_tool::put(Clipboard_dnd_contract& contract, const std::vector<qItem*>& items,
                                   std::string* error) {
  contract.formats.clear();
  std::vector<const qItem*> from;
  for (const qItem* item : items)
    if (item) from.push_back(item);
  if (from.empty()) {
    fail(error, "Nothing is dragged");
    return false;
  }
  // The items must share one store because formats_of reads them all through the first item's
  // store.
  for (const qItem* item : from)
    if (&item->store() != &from.front()->store()) {
      fail(error, "The dragged items come from more than one project");
      return false;
    }
  return formats_of(from.front()->store(), from, contract.formats, error);
}

bool iClipboard::paste(qStore& store, Clipboard_paste_destination& destination, std::string* error) {
  std::vector<std::uint8_t> bytes;
  m_data_found = false;
  if (!clipboard_medium().get_data(clipboard_format_store_data, bytes)) {
    // A refusal text means the data was there but could not be handed over, so data_found()
    // answers true although nothing is pasted.
    const std::string why = clipboard_medium().refusal();
    m_data_found = !why.empty();
    fail(error, why.empty() ? "The clipboard holds no items" : why);
    return false;
  }
  m_data_found = true;
  return paste_bytes(store, destination, bytes, error);
}

bool iClipboard::paste(qStore& store, Clipboard_paste_destination& destination, const Clipboard_dnd_contract& contract,
                       std::string* error) {
  const auto found = contract.formats.find(clipboard_format_store_data);
  m_data_found = found != contract.formats.end();
  if (found == contract.formats.end()) {
    fail(error, "The drag carries no items");
    return false;
  }
  return paste_bytes(store, destination, found->second, error);
}

bool iClipboard::paste_bytes(qStore& store, Clipboard_paste_destination& destination,
                             const std::vector<std::uint8_t>& bytes, std::string* error) {
  std::vector<qItem*> created;
  const store::Read_result read = paste_items_from_bytes(store, bytes, clipboard_format_store_data, created);
  if (!read.ok()) {
    fail(error, read.error);
    return false;
  }
  if (created.empty()) {
    fail(error, "The clipboard holds no items");
    return false;
  }
  const qType& type = created.front()->GetType();
  Paste_destination_info info;
  info.request_flags = m_request;
  info.point[0] = m_point[0];
  info.point[1] = m_point[1];
  // The destination is asked after the items exist because the question names the type of the
  // first one. Its answer comes back in info too: the container, the target and the item to paste
  // behind.
  const int answer = destination.get_paste_destination(static_cast<std::uint32_t>(type.GetId()), info);
  const auto undo = [&] {
    // Deletes in reverse order of creation and skips items already deleted, such as the unreached
    // ones dropped further down.
    for (auto it = created.rbegin(); it != created.rend(); ++it)
      if (!(*it)->is_deleted()) store.delete_item(**it);
  };
  if (answer != 1) {
    undo();
    fail(error, "The items cannot be pasted here");
    return false;
  }
  // the items of the pasted type go into the destination's collection
  std::vector<Item_id> ids;
  std::vector<qItem*> pasted;
  // Without a target type, the first created item's type decides which items count as pasted.
  const qType* wanted = info.target && info.target->type ? info.target->type : &type;
  for (qItem* item : created)
    if (item->GetType().IsKindOf(*wanted)) {
      ids.push_back(item->GetId());
      pasted.push_back(item);
    }
  // Code comes only where the destination asks for it; what it does not
  // ask for, and its items do not refer to, is not kept.
  const bool code_wanted = !code_kind_of(*wanted).empty();
  if (!code_wanted)
    for (const qItem* item : created)
      if (const std::string_view kind = code_kind_of(item->GetType()); !kind.empty()) {
        undo();
        fail(error, "The pasted data carries Basic code (an item of \"" + std::string(kind) +
                        "\"), which is not pasted here");
        return false;
      }
  const std::unordered_set<qItem*> kept = reached_from(store, pasted, created);
  // Created items that the pasted ones do not reach are deleted before the insertion, so they do
  // not linger in the store.
  for (auto it = created.rbegin(); it != created.rend(); ++it)
    if (!kept.count(*it) && !(*it)->is_deleted()) store.delete_item(**it);
  // Without a container or a collection name the items stay in the store outside a collection, and
  // the paste still succeeds.
  if (info.container && info.target && !info.target->collection.empty()) {
    const int property = info.container->GetType().get_property_index(info.target->collection);
    qCollection* c = info.container->get_collection(info.target->collection);
    std::int32_t at = c ? c->GetItemsNo() : 0;
    // New elements go right behind the target item, so a target at position 2 gives 3. If it is
    // not in the collection they go to the end.
    if (c && info.target_item) {
      const std::int32_t target = c->GetItemPos(*info.target_item);
      if (target >= 0) at = target + 1;
    }
    if (property < 0 || !c || !store.collection_insert(*info.container, static_cast<std::size_t>(property), at, ids)) {
      undo();
      fail(error, "The items cannot be put into " + info.container->GetDisplayText());
      return false;
    }
  }
  if (m_select) *m_select = std::move(pasted);
  return true;
}

}  // namespace kernel

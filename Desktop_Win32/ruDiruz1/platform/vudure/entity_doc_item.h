// The document item of a store item: the data server through which windows
// show one item. It outlives the item: once the item is deleted (or its store
// is gone) GetQItem answers null and the document item is dead.
#pragma once

#include <memory>

#include "platform/kernel/binding/fit_client.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/vudure/doc_item.h"
#include "platform/zoZE010/counted_ptr.h"

class CEntityDocItem : public CFitServer, public Doc_item {
public:
  CEntityDocItem(kernel::qStore& store, const kernel::qItem& item);

  // The live item, null once it is deleted.
  [[nodiscard]] kernel::qItem* GetQItem() const override;
  [[nodiscard]] kernel::qItem* GetDocItem() const override { return GetQItem(); }
  [[nodiscard]] const kernel::qType* GetEntityType() const;
  [[nodiscard]] kernel::Item_id item_id() const noexcept { return m_id; }
  [[nodiscard]] kernel::qStore& store() const noexcept { return *m_store; }

  // A new communicator on the item: a server whose data object is the item.
  [[nodiscard]] static counted_ptr<CEntityDocItem> CreateItemCommunicator(kernel::qStore& store,
                                                                          const kernel::qItem& item);
  // A communicator on a collection property: its data object is the
  // collection's owner, its data servers the communicators of the elements
  // it holds now, in order; with more than one it answers as a selection.
  // Null for a type's instances (no owner). No flags are known yet.
  [[nodiscard]] static counted_ptr<CEntityDocItem> CreateCollectionCommunicator(kernel::qCollection& collection,
                                                                                int flags);
  // The same for a shape: the shared handle holds one counted reference; null without item.
  [[nodiscard]] static std::shared_ptr<Doc_item> CreateItemCommunicator(kernel::qItem* item);

  // A context menu asked of the item (fit_code::call_build_menu on channel 1)
  // is filled by what the program installs (its user operations); the filler
  // answers whether it appended anything.
  using Menu_filler = bool (*)(kernel::qItem& item, void* menu);
  static void SetMenuFiller(Menu_filler filler) noexcept;

protected:
  bool OnServerCall(Fit_call& call) override;
  // The edit right is held (fit_code::edit_right_held) for an item of a
  // layer that may be written; an item of a repository's does not hold it.
  bool OnLongData(std::int32_t id, Fit_long_data& out) override;

private:
  kernel::qStore* m_store;  // compared, never used once the item is gone
  kernel::Item_id m_id;
  kernel::qItem_ptr m_item;  // a store marks its items deleted when it goes
};

// A document port: a view of a set of items from a root (here the root item only).
class CEntityDocPort : public CFitServer {
public:
  CEntityDocPort(kernel::qStore& store, const kernel::qItem& root) : m_root(store, root) {}
  [[nodiscard]] kernel::qItem* GetRootItem() const { return m_root.GetQItem(); }

private:
  CEntityDocItem m_root;
};

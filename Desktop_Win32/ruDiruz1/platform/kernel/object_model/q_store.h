// The store: items in layers (the document and its base repositories), the one
// path by which items change, and lookup by id, name and dotted path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/kernel/object_model/item_table.h"
#include "platform/kernel/object_model/name_table.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/qengine_resources.h"
#include "platform/kernel/object_model/referrer_index.h"
#include "platform/kernel/object_model/ui_storage.h"

namespace kernel {

enum class Collection_change_kind : std::uint8_t { inserted = 1, removed = 2, moved = 3 };

struct Collection_change {
  Collection_change_kind kind = Collection_change_kind::inserted;
  std::int32_t position = 0;  // first element inserted or removed, or the moved element's old place
  std::int32_t count = 0;
  std::int32_t to_position = 0;   // moved: the new place
  std::vector<Item_id> elements;  // the ids inserted, removed or moved, in order
};

// Told of every change after it happened (deletion: just before the item leaves),
// with what is needed to put the prior state back exactly.
class iStore_change_listener {
public:
  virtual ~iStore_change_listener() = default;
  virtual void on_item_created(qItem& item) {}
  // The item is still complete; references to it were already cleared, each reported.
  virtual void on_item_deleted(qItem& item) {}
  virtual void on_item_renamed(qItem& item, const std::string& old_name) {}
  virtual void on_property_changed(qItem& item, std::size_t property, const Property_value& old_value,
                                   const Property_value& new_value) {}
  virtual void on_collection_changed(qCollection& collection, const Collection_change& change) {}
  // A run of changes opens or closes (a write scope, an undo, a redo): what a
  // listener does after each change may wait for the run's close.
  virtual void on_change_run(bool open) {}
};

class iStore_read_observer {
public:
  virtual ~iStore_read_observer() = default;
  virtual void on_property_read(const qItem& item, std::size_t property) = 0;
};

// Asked before an item of layer 0 changes (its values, name, collections or its
// deletion): false refuses the change, which then does not happen. The clearing
// of references that a permitted deletion makes is not asked about.
class iStore_write_guard {
public:
  virtual ~iStore_write_guard() = default;
  virtual bool may_change(const qItem& item) = 0;
};

struct Store_layer {
  std::string name;       // file name, e.g. "system.vsr"
  std::string path;       // where it was read from or last written, "" when new
  std::uint8_t kind = 0;  // the file kind it was read as (store file kinds)
  bool read_only = false;
  std::uint32_t next_number = 1;  // the next item number
  std::vector<std::string> uses;  // names of the repositories it is built on
  // Named settings its file keeps with it, in the order they were set.
  std::vector<std::pair<std::string, std::string>> options;
};

// Result of a dotted-path lookup: the item reached, or a value of the last item.
struct Path_result {
  bool found = false;
  qItem* item = nullptr;              // set when the path ends on an item
  qCollection* collection = nullptr;  // set when it ends on a collection property
  Property_value value;               // the last property's value (an item reference for items)
  std::string error;                  // what was not found
};

class qStore {
public:
  qStore();
  qStore(const qStore&) = delete;
  qStore& operator=(const qStore&) = delete;
  ~qStore();

  [[nodiscard]] qengine_resources& resources() noexcept { return m_resources; }
  [[nodiscard]] const qengine_resources& resources() const noexcept { return m_resources; }
  // The dialog and page definitions of the layers.
  [[nodiscard]] CUIStorage& ui_storage() noexcept { return m_ui; }
  [[nodiscard]] const CUIStorage& ui_storage() const noexcept { return m_ui; }

  // Layer 0 is the document and always exists; base repositories follow.
  [[nodiscard]] std::size_t layer_count() const noexcept { return m_layers.size(); }
  [[nodiscard]] Store_layer& layer(std::size_t index) { return m_layers.at(index).info; }
  [[nodiscard]] const Store_layer& layer(std::size_t index) const { return m_layers.at(index).info; }
  std::uint32_t add_layer(Store_layer info);
  [[nodiscard]] int find_layer(std::string_view name) const;  // -1 when none
  // A layer's option ("" when it has none); setting "" removes it. A new value
  // is a change of the layer; false for a read-only or missing layer.
  [[nodiscard]] std::string layer_option(std::uint32_t origin, std::string_view key) const;
  bool set_layer_option(std::uint32_t origin, std::string_view key, std::string value);

  // --- the one path of changes ---
  void set_change_listener(iStore_change_listener* listener) noexcept { m_listener = listener; }
  [[nodiscard]] iStore_change_listener* change_listener() const noexcept { return m_listener; }
  void set_read_observer(iStore_read_observer* observer) noexcept { m_reader = observer; }
  [[nodiscard]] iStore_read_observer* read_observer() const noexcept { return m_reader; }
  void set_write_guard(iStore_write_guard* guard) noexcept { m_guard = guard; }
  [[nodiscard]] iStore_write_guard* write_guard() const noexcept { return m_guard; }

  // A new item in layer `origin` (a writable one). `wanted` keeps a known id (files,
  // paste, undo); null when the id is in use, the name is taken or the layer is read-only.
  // `instance` keeps a known instance number (0: the type's next).
  qItem* create_item(const qType& type, std::string name = {}, std::uint32_t origin = 0, Item_id wanted = {},
                     std::uint32_t instance = 0);
  // Clears every reference to the item held in writable layers, then removes it.
  bool delete_item(qItem& item);
  // Puts back a deleted item, with its id, name and values (undo). `instance_position`
  // is its place among its type's instances (-1: last).
  bool restore_item(const qItem_ptr& item, std::int32_t instance_position = -1);
  bool rename_item(qItem& item, std::string name);
  // False when the layer is read-only, the index is out of range, the kind differs or
  // a reference does not name a live item of the property's target type.
  bool set_property(qItem& item, std::size_t property, Property_value value);
  bool set_property(qItem& item, std::string_view property, Property_value value);
  bool collection_insert(qItem& owner, std::size_t property, std::int32_t pos, const std::vector<Item_id>& ids);
  bool collection_remove(qItem& owner, std::size_t property, std::int32_t pos, std::int32_t count);
  bool collection_move(qItem& owner, std::size_t property, std::int32_t from, std::int32_t to);
  // While held (holds nest), elements taken out of a long collection when
  // their items are deleted, and elements put into one, are gathered and
  // made in one pass: when the collection is next read, when another
  // collection gathers, or when the last hold ends. Each change is reported
  // at once, as made one by one. Held only by the writer holding the store's
  // data lock alone (the store server's runs of changes).
  void hold_collection_edits() noexcept { ++m_edit_holds; }
  void release_collection_edits();

  // --- lookup ---
  [[nodiscard]] qItem* find_item(Item_id id) const;
  // Layer 0 first, then the base repositories in order; names ignore ASCII case.
  [[nodiscard]] qItem* GetQItem(std::string_view name) const;
  [[nodiscard]] qItem* find_named_item(std::uint32_t origin, std::string_view name) const;
  // "Settings.Colors", "settings.ApplicationProps.ApplicationName": a named item, then
  // properties; an item reference goes on to the item, a collection to its element
  // of the next name.
  [[nodiscard]] Path_result find_by_path(std::string_view path) const;
  [[nodiscard]] qType* GetEntityType(std::string_view name) const { return m_resources.find_type(name); }

  // Items of a layer in id order.
  [[nodiscard]] std::vector<qItem*> items_of_layer(std::uint32_t origin) const;
  [[nodiscard]] std::size_t item_count(std::uint32_t origin) const;

  // Does the value fit the property (kind and reference targets)?
  [[nodiscard]] bool value_fits(const qType& type, std::size_t property, const Property_value& value,
                                std::string* why = nullptr) const;

  // --- loading files: nothing is reported to the change listener ---
  // Room for `count` more items in the layer.
  void reserve_items(std::uint32_t origin, std::size_t count);
  // One item at a time: start_loaded_item makes it with empty values (null for
  // a layer that does not exist or a type of another store), the reader writes
  // them in place (loaded_values: one per property of the type), and
  // add_loaded_item adds it. That is refused, and the item is gone, when a value
  // is not of its property's kind or the number is 0 or taken or the name is
  // taken. References written in place must name live items of the property's
  // target type, as value_fits asks (the reader checks them; set_loaded_value
  // fills in those it could not). drop_loaded_item gives up a started item.
  [[nodiscard]] qItem* start_loaded_item(const qType& type, std::string name, std::uint32_t origin,
                                         std::uint32_t number, std::uint32_t instance);
  [[nodiscard]] static Property_value* loaded_values(qItem& started) noexcept { return started.m_values.m_first; }
  bool add_loaded_item(qItem* started);
  // Names of the items added so far go into the layer's name table in one pass
  // (finding an item by name finds none of them before). False, with `taken`
  // naming it, when a name is taken; the store is then to be thrown away.
  bool index_loaded_names(std::uint32_t origin, std::string* taken = nullptr);
  static void drop_loaded_item(qItem* started) noexcept;
  // Gives a loaded item a value that value_fits accepts; false (and `why`) otherwise.
  bool set_loaded_value(qItem& item, std::size_t property, Property_value value, std::string* why = nullptr);

  // Modification counter of layer 0: bumped by every change of it.
  [[nodiscard]] std::uint64_t change_count() const noexcept { return m_changes; }
  // Unique in the process: a store made later at the same address has another.
  [[nodiscard]] std::uint64_t stamp() const noexcept { return m_stamp; }

private:
  friend class qCollection;
  struct Layer {
    Store_layer info;
    Item_table items;
    Name_table named;
    std::vector<Name_table::Named> loaded_names;  // named items loaded, not yet in `named`
  };
  bool writable(const qItem& item) const;
  void clear_references_to(const qItem& target);
  // Where `id`, held once by the collection, is; the search starts where the
  // last reference was cleared from it. -1 when it is not there.
  std::int64_t place_of_reference(const qItem& holder, std::uint32_t property, Item_id id);
  // The collection's elements when its edits may be gathered now (the edits
  // gathered in another collection made first); null when they are made at once.
  q_elements* gathering(qItem& holder, std::size_t property, bool removing);
  bool remove_gathered(qItem& holder, std::size_t property, Item_id id);
  // Makes the gathered edits of one collection (of all of them, or of those
  // of `holder`) and forgets it.
  void settle_gathered(std::size_t k);
  void settle_gathered(const qItem* holder = nullptr);
  void touched(std::uint32_t origin) noexcept {
    if (origin == 0) ++m_changes;
  }
  // The referrer index is built when first needed (the first delete) and from
  // then on kept by every change.
  void keep_referrers();
  void note_references(qItem& holder, std::size_t property, const Property_value& value, bool added);
  void note_all_references(qItem& holder, bool added);

  qengine_resources m_resources;
  CUIStorage m_ui;
  std::vector<Layer> m_layers;
  Referrer_index m_referrers;
  bool m_referrers_kept = false;
  // The collection a reference was last cleared from, and the place.
  struct Cleared_place {
    const qItem* holder = nullptr;
    std::uint32_t property = 0;
    std::size_t place = 0;
  } m_last_cleared;
  int m_edit_holds = 0;
  // The collections whose edits are gathered (a few: an item may be held by
  // several long lists), each with the places of its removed elements, in order.
  struct Gathered {
    qItem* holder = nullptr;
    std::size_t property = 0;
    std::vector<std::size_t> holes;
  };
  std::vector<Gathered> m_gathered;
  iStore_change_listener* m_listener = nullptr;
  iStore_read_observer* m_reader = nullptr;
  iStore_write_guard* m_guard = nullptr;
  int m_unguarded = 0;  // inside the reference clearing of a permitted deletion
  std::uint64_t m_changes = 0;
  std::uint64_t m_stamp;
};

}  // namespace kernel

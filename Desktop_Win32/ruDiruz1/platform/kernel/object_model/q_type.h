// Store types: name, id, parent, property definitions, methods and instances.
//
// Types (with their members by kind, `qType::Lookup`, their property pages, `SUserPageInfo`, and
// extra page entries, `SInterfaceExtraServerInfo`, read from a repository's `extra` lines and kept
// in the optional "tpgx" file section), items, collections, typed properties, symbols and name
// spaces, `qStore` with its one change path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/object_model/instance_list.h"
#include "platform/kernel/object_model/q_symbol.h"
#include "platform/kernel/object_model/q_value.h"

namespace kernel {

class qItem;
class qCollection;
class qType;
class qengine_resources;

struct Property_def {
  std::string name;
  Property_kind kind = Property_kind::i32;
  Property_value default_value;  // of `kind`
  std::string target_type;       // ref and collection: the type of the referred items, "" any
  std::uint32_t flags = 0;       // property_flag
};

// Flags of a property definition.
namespace property_flag {
inline constexpr std::uint32_t on_pages = 0x01;      // given a label and an editor on generated pages
inline constexpr std::uint32_t none_allowed = 0x10;  // a reference that may refer to no item
}  // namespace property_flag

// What the kernel tells of a property: its kind code (a value kind below
// 256, or an association: 258 a collection of items, 259 a reference to one
// item), its flags and its types.
struct SPropertyInfo {
  static constexpr std::uint32_t collection_kind = 258, reference_kind = 259;
  std::uint32_t kind = 0;
  std::uint32_t flags = 0;
  std::string name;
  const qType* owner = nullptr;   // the type that has the property
  const qType* target = nullptr;  // an association's items' type; null for any
};

// A method is the name of a Basic procedure kept in a module item of a repository.
struct Method_def {
  std::string name;       // e.g. "OnGotoItem"
  std::string procedure;  // e.g. "sys_OnGotoItem"
  std::string module;     // name of the module item, "" when any module
};

// What a member name of a type is (`qType::Lookup`).
namespace member_kind {
inline constexpr long attribute = 1;  // a property; its index in the property table
inline constexpr long method = 2;     // a method; its index among the type's own and inherited methods
inline constexpr long base_type = 3;  // the name of a type the type derives from; its distance up the chain
}  // namespace member_kind

// A property page of a type, as the repository defines it. Marks: shown in
// entity sheets (S), in the explorer (E), on the item itself rather than the
// item viewed as its end type (exact). The texts, numbers and the word are
// handed to the page set unchanged.
struct SUserPageInfo {
  std::int32_t page_id = 0;
  std::string name;
  std::int32_t definition_id = -1;  // the dialog definition; -99..0 built-in pages
  std::string text1, text2;
  bool sheet = false;
  bool explorer = false;
  bool exact_item = false;
  bool permanent = false;  // the page keeps its controls whatever the type of the item shown
  std::int32_t order = 0;
  std::int32_t value = 0;
  std::int32_t selected_mark = 0;  // also the page's mark in a selected set
  std::int32_t owner_id = 0;
  std::uint16_t word = 0;
};

// An extra page entry of a type: the pages of a further item, reached from the
// item shown through its first expression, with a caption prefix. The second
// expression, when not empty, is the condition under which the pages show.
struct SInterfaceExtraServerInfo {
  std::string expression1;  // the item whose pages are added; never empty
  std::string expression2;  // the visibility condition; empty for always
  bool keep_item = false;   // the item as it is rather than viewed as its owner type
  std::string caption;      // expression of the caption prefix
  std::int32_t order = 0;
  bool enabled = true;
};

// An index the database keeps on a type's items: its name and the properties
// it orders them by, as the repository declared them.
struct Type_index {
  std::string name;
  std::vector<std::string> fields;
  friend bool operator==(const Type_index&, const Type_index&) = default;
};

// Type flags the shell reads and writes by bit value.
namespace type_flag {
inline constexpr std::uint32_t database_type = 0x100;  // "Database Type"
}  // namespace type_flag

class qType {
public:
  qType(std::int32_t id, std::string name, const qType* parent, std::uint32_t origin);
  qType(const qType&) = delete;
  qType& operator=(const qType&) = delete;
  ~qType();

  [[nodiscard]] std::int32_t GetId() const noexcept { return m_id; }
  [[nodiscard]] const std::string& GetName() const noexcept { return m_name; }
  [[nodiscard]] const qType* GetParent() const noexcept { return m_parent; }
  [[nodiscard]] std::uint32_t origin() const noexcept { return m_origin; }
  [[nodiscard]] bool IsKindOf(const qType& other) const noexcept;

  [[nodiscard]] const std::string& GetIconExpression() const noexcept { return m_icon_expression; }
  void SetIconExpression(std::string text) { m_icon_expression = std::move(text); }
  // The number of the small icon drawn over an item's icon (0 none),
  // evaluated on the item; empty: none.
  [[nodiscard]] const std::string& GetOverlayIconExpression() const noexcept { return m_overlay_expression; }
  void SetOverlayIconExpression(std::string text) { m_overlay_expression = std::move(text); }
  [[nodiscard]] std::uint32_t GetTypeFlags() const noexcept { return m_flags; }
  void SetTypeFlag(std::uint32_t flag, bool on) noexcept { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
  void SetTypeFlags(std::uint32_t flags) noexcept { m_flags = flags; }

  // The next instance number given to a new item of this type.
  [[nodiscard]] std::uint32_t GetInstanceId() const noexcept { return m_next_instance; }
  void SetInstanceId(std::uint32_t next) noexcept { m_next_instance = next; }
  std::uint32_t take_instance_id() noexcept { return m_next_instance++; }

  // Properties: the parent's first, then the type's own, indexes dense from 0.
  // False when the name is taken (also by an inherited property) or the default
  // value does not match the kind.
  bool add_property(Property_def def);
  [[nodiscard]] std::size_t property_count() const noexcept { return m_properties.size(); }
  [[nodiscard]] const Property_def& property(std::size_t index) const { return m_properties.at(index); }
  [[nodiscard]] int get_property_index(std::string_view name) const;
  [[nodiscard]] const Property_def* Lookup(std::string_view name) const;
  // A member by name: a property, a method or a base type's name (member_kind).
  // False, kind and index untouched, when the type has no such member.
  bool Lookup(std::string_view member, long& kind, long& index) const;
  // A property's kind as the kernel tells it (SPropertyInfo::kind); 0 for no property.
  [[nodiscard]] std::uint32_t GetAttributeKind(std::size_t index) const noexcept;
  [[nodiscard]] bool IsComplexMember(std::size_t index) const;  // ref or collection
  // The information on a property path read from this type ("Location",
  // "Calendar.Name"): every step but the last a reference to a known type.
  // False when the path leads to no property.
  [[nodiscard]] bool property_info(const std::vector<std::string>& path, SPropertyInfo& out) const;
  [[nodiscard]] std::size_t own_property_begin() const noexcept { return m_own_begin; }
  // The type the items of a ref or collection property must be of: null for any
  // type, and while no type of the store has the name the property gives.
  [[nodiscard]] const qType* target_of(std::size_t index) const noexcept {
    return index < m_targets.size() ? m_targets[index] : nullptr;
  }
  // Unique in the process and renewed whenever the type's properties change:
  // what was resolved against the type (a property's place) is still right while
  // the generation is the same.
  [[nodiscard]] std::uint64_t generation() const noexcept { return m_generation; }
  // The indexes of the collection properties, in order.
  [[nodiscard]] const std::vector<std::uint32_t>& collection_properties() const noexcept {
    return m_collection_properties;
  }

  bool add_method(Method_def def);
  [[nodiscard]] const std::vector<Method_def>& methods() const noexcept { return m_methods; }
  [[nodiscard]] const Method_def* find_method(std::string_view name) const;  // own, then parent
  // The type's operations numbered as Lookup numbers methods: its own in the
  // order they were added, then its parent's. Null past the last.
  [[nodiscard]] std::size_t operation_count() const noexcept;
  [[nodiscard]] const Method_def* operation_at(std::size_t place) const noexcept;

  // The type's own indexes. False for one without a name or a field, or whose
  // name the type already gives an index.
  bool add_index(Type_index index);
  [[nodiscard]] const std::vector<Type_index>& indexes() const noexcept { return m_indexes; }
  // The fields of the type's indexes that name no property of the type (its own
  // or inherited), each once, in the order the indexes give them: a property
  // removed or renamed since the index was declared.
  [[nodiscard]] std::vector<std::string> validate_properties_in_indexes() const;

  // Property pages: the parent's first, then the type's own. False when the
  // type (or a base type) already has a page of that id.
  bool add_page(SUserPageInfo page);
  [[nodiscard]] int GetPagesCount() const noexcept;
  [[nodiscard]] const SUserPageInfo* GetPageInfoFromPos(int position) const noexcept;
  [[nodiscard]] const SUserPageInfo* GetPageInfo(std::int32_t page_id) const noexcept;
  [[nodiscard]] const std::vector<SUserPageInfo>& own_pages() const noexcept { return m_pages; }
  // Extra page entries: the parent's first, then the type's own. False for an
  // entry without its first expression.
  bool add_page_extra(SInterfaceExtraServerInfo entry);
  [[nodiscard]] int GetPageExtraItemCount() const noexcept;
  [[nodiscard]] const SInterfaceExtraServerInfo* GetPageExtraItemInfo(int position) const noexcept;
  [[nodiscard]] const std::vector<SInterfaceExtraServerInfo>& own_page_extras() const noexcept { return m_extras; }

  // Operations registered under a key: the method of the type run on an
  // item for it. A member's presentation operation (run while a dialog
  // builds a control showing the member) is under presentation_key.
  [[nodiscard]] static constexpr std::uint32_t presentation_key(std::size_t member) noexcept {
    return static_cast<std::uint32_t>(member & 0xFFFF) | 0x60000u;
  }
  // Registers (or, with an empty method name, removes) the operation of a key.
  void SetOperation(std::uint32_t key, std::string method);
  // The method of a key: the type's own, then its parent's; null when none.
  [[nodiscard]] const std::string* FindOperation(std::uint32_t key) const noexcept;

  [[nodiscard]] const Name_space& name_space() const noexcept { return m_names; }
  [[nodiscard]] const Symbol_info* get_symbol_info(std::string_view name) const { return m_names.find_symbol(name); }

  // Every live item of exactly this type, in creation order. Removing an element
  // through the collection deletes the item.
  [[nodiscard]] qCollection* GetQAllItemCollection() const noexcept { return m_all.get(); }

private:
  friend class qStore;
  friend class qCollection;
  friend class qengine_resources;
  void renew_generation() noexcept;

  qengine_resources* m_resources = nullptr;
  std::uint64_t m_generation = 0;
  std::int32_t m_id;
  std::string m_name;
  const qType* m_parent;
  std::uint32_t m_origin;
  std::uint32_t m_flags = 0;
  std::uint32_t m_next_instance = 1;
  std::string m_icon_expression;
  std::string m_overlay_expression;
  std::size_t m_own_begin = 0;
  std::vector<Property_def> m_properties;
  std::vector<const qType*> m_targets;  // by property: the resolved target type
  std::vector<std::uint32_t> m_collection_properties;
  std::vector<Method_def> m_methods;
  std::vector<Type_index> m_indexes;
  std::vector<SUserPageInfo> m_pages;  // own
  std::vector<SInterfaceExtraServerInfo> m_extras;  // own
  std::vector<std::pair<std::uint32_t, std::string>> m_operations;  // own, by key
  Name_space m_names;
  std::unique_ptr<qCollection> m_all;
  Instance_list m_instances;  // kept by the store
};

}  // namespace kernel

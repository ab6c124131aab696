// The store as Basic sees it: items with their properties, methods and
// collections, global names, and the Basic modules kept in repositories.
// Reads go through qItem::get_property, so the store's read observer sees
// each (item, property) an evaluation reads; writes go through
// qStore::set_property and the store's collection changes, the one change path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/basic_runtime.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store/module_build.h"
#include "platform/kernel/object_model/q_store.h"

class Viz_interpreter;

namespace kernel {

class Basic_store;

// Reads the store's read observer does not see: global names looked up in the store.
class iBasic_store_read_notes {
public:
  virtual ~iBasic_store_read_notes() = default;
  virtual void on_name_found(const qItem& item) = 0;
  virtual void on_name_missing(std::string_view name) = 0;
  // A collection element whose name a lookup by name compared (coll("Name"),
  // Settings.Colors.Red): every element up to the one found, or all of them.
  virtual void on_element_name_read(const qItem& element) {}
};

// A store item in Basic: item.Property, item.Property = v, item.Method(...).
class Basic_store_item final : public Basic_object {
public:
  Basic_store_item(Basic_store& host, qItem& item) noexcept : m_host(&host), m_item(&item) {}
  [[nodiscard]] qItem& item() const noexcept { return *m_item; }

  [[nodiscard]] std::string_view basic_type_name() const override { return m_item->GetType().GetName(); }
  bool get_property(std::string_view name, basic_value& out) override;
  bool set_property(std::string_view name, const basic_value& value) override;
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;
  [[nodiscard]] h_target* platform_target() const noexcept override { return m_item.get(); }
  // Places are the type's property indexes; the layout is the type's generation.
  [[nodiscard]] std::uint64_t property_layout() const noexcept override { return m_item->GetType().generation(); }
  [[nodiscard]] int property_place(std::string_view name) const override {
    return m_item->GetType().get_property_index(name);
  }
  bool get_property_at(int place, basic_value& out) override;
  Place_read read_property_at(std::uint64_t layout, int place, basic_value& out) override;

private:
  Basic_store* m_host;
  qItem_ptr m_item;
};

// A collection property of an item: For Each, Count, Item(n), coll("Name"), Add, Remove.
class Basic_store_collection final : public Basic_object {
public:
  Basic_store_collection(Basic_store& host, qItem& owner, std::size_t property) noexcept
      : m_host(&host), m_owner(&owner), m_property(property) {}
  [[nodiscard]] qItem& owner() const noexcept { return *m_owner; }
  [[nodiscard]] std::size_t property_index() const noexcept { return m_property; }
  [[nodiscard]] qCollection& collection() const;

  [[nodiscard]] std::string_view basic_type_name() const override { return "Collection"; }
  [[nodiscard]] bool is_collection() const override { return true; }
  [[nodiscard]] std::size_t count() const override;
  [[nodiscard]] basic_value element(std::size_t index) const override;
  bool element_by_key(std::string_view key, basic_value& out) const override;
  // Count, asChoice (the collection itself), or the element of that name
  // (Settings.Colors.Red).
  bool get_property(std::string_view name, basic_value& out) override;
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;

private:
  Basic_store* m_host;
  qItem_ptr m_owner;
  std::size_t m_property;
};

// Connects a Basic runtime to a store: names Basic does not know are looked up
// as item names, item references coming in as variants become store items, and
// type methods run the procedures of the repository modules they name.
class Basic_store final : public Basic_global_resolver, public Basic_object_binder {
public:
  // The name of the type whose items hold Basic modules, and their text.
  static constexpr std::string_view module_type = "sysModule";
  static constexpr std::string_view module_source = "Source";

  Basic_store(qStore& store, Basic_runtime& runtime);
  // Also becomes the interpreter's object binder.
  Basic_store(qStore& store, Viz_interpreter& interpreter);
  Basic_store(const Basic_store&) = delete;
  Basic_store& operator=(const Basic_store&) = delete;
  ~Basic_store() override;

  [[nodiscard]] qStore& store() const noexcept { return *m_store; }
  [[nodiscard]] Basic_runtime& runtime() const noexcept { return *m_runtime; }
  void set_read_notes(iBasic_store_read_notes* notes) noexcept { m_notes = notes; }
  [[nodiscard]] iBasic_store_read_notes* read_notes() const noexcept { return m_notes; }

  // The Basic object of an item; Nothing for null.
  [[nodiscard]] basic_object_ref object_of(qItem& item);
  [[nodiscard]] basic_value value_of(qItem* item);
  // A property value as Basic sees it; a collection needs its owner and index
  // (without an owner it is Empty).
  [[nodiscard]] basic_value value_of(const Property_value& value, qItem* owner, std::size_t property);
  // The value of a dotted path of the store ("settings.ApplicationProps.ApplicationName").
  // Raises basic_exeption when the path leads nowhere.
  [[nodiscard]] basic_value path_value(std::string_view path);

  // Gives the property a Basic value through the store. Raises basic_exeption
  // when the value does not fit or the item cannot change.
  // A type with the method "OnPropertyChanged" hears of each property Basic
  // gives its items, by the property's name, after the value is stored.
  void assign(qItem& item, std::size_t property, const basic_value& value);
  static constexpr std::string_view change_handler = "OnPropertyChanged";

  // Compiles and loads the module item of that name (again when its text changed,
  // but not while one of its procedures runs: then the loaded module).
  basic_module_ref load_repository_module(std::string_view name);
  // Every module item of every layer, the document first.
  void load_repository_modules();
  // A method of the item's type (by method or procedure name), parents included.
  // false: the type has none.
  bool call_type_method(qItem& item, std::string_view name, std::span<basic_value> args, basic_value& result);
  // Whether a method's procedure is there to run: its module (or, with none
  // named, any module item) defines it and compiles.
  [[nodiscard]] bool type_method_defined(const Method_def& def);

  bool resolve_global(std::string_view name, basic_value& out) override;
  // `New` of a store type derived from a script base type (basic_new.h).
  basic_object_ref new_object(std::string_view type_name) override;
  // Every module item compiled again from its text and loaded, changed or not
  // (one whose procedure runs keeps its code). Those that do not compile are
  // unloaded, as a changed text that does not compile is, and answered with
  // the compiler's words.
  std::vector<Module_build_failure> rebuild_all();
  // The names the module items call that nothing defines, module by module in
  // the name lookup's order; modules that do not compile are left out.
  [[nodiscard]] std::vector<Missing_symbol> missing_symbols() const;
  // Every module item not loaded yet; those that do not compile are left out.
  void load_all_modules() override;
  // A global procedure of a module item: loaded on its first call, loaded again
  // when the item's text changed since (not while it runs), dropped with the item.
  bool load_procedure(std::string_view name, const Basic_module* found_in) override;
  basic_object_ref bind(h_target& target) override;

private:
  // What the module items were when last looked at: the store's change count,
  // its layers and the number of module items.
  struct Modules_seen {
    std::uint64_t changes = 0;
    std::size_t layers = 0;
    std::size_t items = 0;
    bool operator==(const Modules_seen&) const = default;
  };
  [[nodiscard]] Modules_seen modules_now() const;
  void tell_change_handler(qItem& item, const std::string& property);
  // The first loaded module of the store that the name lookup puts after the
  // module item ("" when none): a module loaded goes before it.
  [[nodiscard]] std::string loaded_after(const qItem& module) const;
  // A procedure of that module is on the call stack: it must not be replaced.
  [[nodiscard]] bool module_runs(std::string_view module) const;
  // Brings the index of procedures and the loaded modules up to the module
  // items when the store changed; true when a loaded module changed.
  bool follow_modules();
  // The module items that the name lookup finds, its way: the document's
  // first, then each repository's, by id.
  template <class F>
  void for_each_module_item(F&& f) const;

  struct Module_names {
    std::string name;
    std::string text;
    std::vector<std::string> procedures;  // folded public procedure names
    std::string error;                    // why the text does not compile
  };

  qStore* m_store;
  Basic_runtime* m_runtime;
  Viz_interpreter* m_interpreter = nullptr;
  iBasic_store_read_notes* m_notes = nullptr;
  std::vector<const qItem*> m_handling;  // items whose change handler runs
  std::unordered_map<std::string, std::string> m_loaded_sources;  // by folded module name
  std::optional<Modules_seen> m_modules_seen;
  std::unordered_map<std::string, Module_names> m_module_names;        // by folded module name
  std::unordered_map<std::string, std::string> m_procedure_modules;    // folded procedure -> folded module name
};

// Reports the reads Basic's own hook sees on store objects to a store read
// observer, as the store itself does: for evaluations whose reads should be
// recorded without installing an observer on the store.
class Basic_store_read_recorder final : public Read_recorder {
public:
  explicit Basic_store_read_recorder(iStore_read_observer& observer) noexcept : m_observer(&observer) {}
  void record_read(const Basic_object& object, std::string_view property) override;

private:
  iStore_read_observer* m_observer;
};

}  // namespace kernel

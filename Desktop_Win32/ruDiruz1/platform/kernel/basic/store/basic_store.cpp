/*
 * Connects a Basic runtime to an item store, so that scripts can read, change and call the store's
 * items. Global names resolve to items, reads turn stored values into Basic values, and writes go
 * through one function that converts, checks, stores and then tells the item's change handler.
 * Basic modules are themselves items: their text is compiled and loaded on demand, and the text
 * last loaded is remembered by folded name to detect edits. A module with a frame on the call
 * stack is not replaced; its new text waits until it has returned. The store and the runtime must
 * both outlive the host.
 */
#include "platform/kernel/basic/store/basic_store.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <string_view>
#include <vector>

#include "platform/kernel/basic/basic_builtins.h"
#include "platform/kernel/basic/basic_compiler.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_new.h"
#include "platform/kernel/basic/store/items_path.h"
#include "platform/kernel/basic/store/module_build.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/viz_os/utf8_text.h"

namespace kernel {

namespace {

// A script can still hold an object whose item has been deleted, so reads, writes and calls test
// for that and end here with a Basic error.
[[noreturn]] void deleted(const qItem& item) {
  throw basic_exeption(basic_error::raised, "The item " + item.GetDisplayText() + " was deleted");
}

const qType* module_type_of(const qStore& store) { return store.GetEntityType(Basic_store::module_type); }

// The module item's text, or null when the item holds no module.
std::optional<std::string_view> module_text(const qStore& store, const qItem& item) {
  // Types derived from the module type count too. The result is a view of the text, so callers
  // that keep it make a copy.
  const qType* type = module_type_of(store);
  if (!type || !item.GetType().IsKindOf(*type)) return std::nullopt;
  const int i = item.GetType().get_property_index(Basic_store::module_source);
  if (i < 0) return std::nullopt;
  return item.raw_property(static_cast<std::size_t>(i)).as_string();
}

// The method of the type or a parent, by its name or its procedure's.
const Method_def* find_type_method(const qType& type, std::string_view name) {
  // The search starts at the type itself and climbs, so the nearest declaration wins over one of
  // the same name in a parent.
  for (const qType* t = &type; t; t = t->GetParent())
    for (const auto& m : t->methods())
      if (names_equal(m.name, name) || names_equal(m.procedure, name)) return &m;
  return nullptr;
}

// Turns a Basic index, counted from 1, into a position counted from 0. With three elements, 3
// gives 2, while 0 and 4 raise an error; an empty collection refuses every index. The test for n <
// 1 comes first so that a negative number is not cast to a huge unsigned one.
std::int64_t position_of(const basic_value& index, std::size_t count) {
  const std::int64_t n = index.to_int();
  if (n < 1 || static_cast<std::uint64_t>(n) > count)
    throw basic_exeption(
        basic_error::bad_arguments,
        "Index " + std::to_string(n) + " is outside the collection (1 to " + std::to_string(count) + ")");
  return n - 1;
}

}  // namespace

// ---- items

bool Basic_store_item::get_property(std::string_view name, basic_value& out) {
  const int i = m_item->GetType().get_property_index(name);
  // Tested before deletion: an unknown name on a deleted item returns false, and a known one
  // raises the error.
  if (i < 0) return false;
  if (m_item->is_deleted()) deleted(*m_item);
  const auto index = static_cast<std::size_t>(i);
  // The owner and index go along because a collection value is wrapped as an object that finds its
  // collection again through them.
  out = m_host->value_of(m_item->get_property(index), m_item.get(), index);
  return true;
}

bool Basic_store_item::get_property_at(int place, basic_value& out) {
  if (place < 0 || static_cast<std::size_t>(place) >= m_item->property_count()) return false;
  if (m_item->is_deleted()) deleted(*m_item);
  const auto index = static_cast<std::size_t>(place);
  const Property_value& value = m_item->get_property(index);
  // Numbers and dates, what expressions read most, without a call.
  if (const double* number = value.as_number())
    out = basic_value::from_number(*number);
  else if (const q_date* date = value.as_date())
    out = basic_value::from_date(date->days);
  else
    out = m_host->value_of(value, m_item.get(), index);
  return true;
}

// Reads by a place remembered from an earlier lookup. A place is good only for the layout it was
// taken from, so a different generation of the type, or layout 0, reports other_layout before the
// place is used.
Basic_object::Place_read Basic_store_item::read_property_at(std::uint64_t layout, int place, basic_value& out) {
  if (layout == 0 || m_item->GetType().generation() != layout) return Place_read::other_layout;
  return get_property_at(place, out) ? Place_read::done : Place_read::not_here;
}

bool Basic_store_item::set_property(std::string_view name, const basic_value& value) {
  const int i = m_item->GetType().get_property_index(name);
  if (i < 0) return false;
  // The host's assign tests for deletion, converts the value and runs the change handler, so none
  // of that is repeated here.
  m_host->assign(*m_item, static_cast<std::size_t>(i), value);
  return true;
}

bool Basic_store_item::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  if (m_item->is_deleted()) deleted(*m_item);
  // The type's methods come first, so a type can define its own delete and replace the built-in
  // one.
  if (m_host->call_type_method(*m_item, name, args, result)) return true;
  // without a method of its type's own, delete takes the item out of the store
  if (!basic_names_equal(name, "delete") || !args.empty()) return false;
  if (!m_host->store().delete_item(*m_item))
    throw basic_exeption(basic_error::raised, "The item " + m_item->GetDisplayText() + " cannot be deleted");
  result = basic_value{};
  return true;
}

// ---- collections

qCollection& Basic_store_collection::collection() const {
  if (m_owner->is_deleted()) deleted(*m_owner);
  qCollection* c = m_owner->get_collection(m_property);
  if (!c) throw basic_exeption(basic_error::type_mismatch, "The property is no collection");
  return *c;
}

std::size_t Basic_store_collection::count() const { return static_cast<std::size_t>(collection().GetItemsNo()); }

// The index counts from 0 and is not checked here; the Item method checks it through position_of
// first. A position holding no item reads as Nothing.
basic_value Basic_store_collection::element(std::size_t index) const {
  return m_host->value_of(collection().GetItemAtPos(static_cast<std::int32_t>(index)));
}

// Compares names from the front and takes the first match, so later elements of the same name are
// not reached by key. Looking for B among A, B and C notes the names of A and B, but not C, which
// could not affect the answer.
bool Basic_store_collection::element_by_key(std::string_view key, basic_value& out) const {
  qCollection& c = collection();
  iBasic_store_read_notes* notes = m_host->read_notes();
  const std::int32_t n = c.GetItemsNo();
  for (std::int32_t i = 0; i < n; ++i) {
    qItem* e = c.GetItemAtPos(i);
    if (!e) continue;
    // Renaming any element compared so far can change the answer.
    if (notes) notes->on_element_name_read(*e);
    if (names_equal(e->GetName(), key)) {
      out = m_host->value_of(e);
      return true;
    }
  }
  return false;
}

bool Basic_store_collection::get_property(std::string_view name, basic_value& out) {
  // The fixed names are tested before the elements, so an element called Count is hidden here; it
  // can still be reached with Item("Count").
  if (basic_names_equal(name, "Count")) {
    out = basic_value::from_int(static_cast<std::int64_t>(count()));
    return true;
  }
  // the collection a choice is made from: the collection itself
  if (basic_names_equal(name, "asChoice")) {
    out = basic_value::from_object(std::make_shared<Basic_store_collection>(*m_host, *m_owner, m_property));
    return true;
  }
  return element_by_key(name, out);
}

bool Basic_store_collection::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  if (basic_names_equal(name, "Item")) {
    if (args.size() != 1) throw basic_exeption(basic_error::bad_arguments, "Item takes one index");
    if (args[0].is_string()) {
      double d;
      bool integral;
      // Text that reads as a number is a position, not a name: Item("2") gives the second element
      // even if another one is named 2. Other text is looked up by name, and a miss is an error
      // instead of the quiet false that a property read returns.
      if (!basic_parse_number(args[0].raw_string(), d, integral)) {
        if (element_by_key(args[0].raw_string(), result)) return true;
        throw basic_exeption(basic_error::bad_arguments,
                             "The collection has no element '" + args[0].raw_string() + "'");
      }
    }
    result = element(static_cast<std::size_t>(position_of(args[0], count())));
    return true;
  }
  if (basic_names_equal(name, "Add")) {
    if (args.size() != 1) throw basic_exeption(basic_error::bad_arguments, "Add takes one item");
    // The element must be an item object of the same store as the owner. Nothing and other objects
    // fail the cast and get the same error.
    auto* e = args[0].is_object() ? dynamic_cast<Basic_store_item*>(args[0].object().get()) : nullptr;
    if (!e || &e->item().store() != &m_owner->store())
      throw basic_exeption(basic_error::type_mismatch, "Type mismatch: Add takes an item of the store");
    if (!collection().append(e->item()))
      throw basic_exeption(basic_error::raised, "The item " + e->item().GetDisplayText() + " cannot be added to " +
                                                    m_owner->GetType().property(m_property).name);
    result = {};
    return true;
  }
  if (basic_names_equal(name, "AddNew")) {
    if (!args.empty()) throw basic_exeption(basic_error::bad_arguments, "AddNew takes no argument");
    qItem* created = collection().CreateNewElement();
    if (!created)
      throw basic_exeption(basic_error::raised,
                           "No new element can be added to " + m_owner->GetType().property(m_property).name);
    result = m_host->value_of(created);
    return true;
  }
  if (basic_names_equal(name, "Remove")) {
    if (args.size() != 1) throw basic_exeption(basic_error::bad_arguments, "Remove takes one index");
    qCollection& c = collection();
    // The position is checked against the very collection it is removed from. Remove(1) takes out
    // position 0.
    const auto pos = static_cast<std::int32_t>(position_of(args[0], static_cast<std::size_t>(c.GetItemsNo())));
    if (!c.remove_at(pos))
      throw basic_exeption(basic_error::raised,
                           "The element cannot be removed from " + m_owner->GetType().property(m_property).name);
    result = {};
    return true;
  }
  return false;
}

// ---- the host

Basic_store::Basic_store(qStore& store, Basic_runtime& runtime) : m_store(&store), m_runtime(&runtime) {
  m_runtime->set_global_resolver(this);
  register_items_path_type();  // the kernel's script types Basic over a store makes
}

// Adds the interpreter to the plain set-up: as its object binder, the host turns platform targets
// into item objects.
Basic_store::Basic_store(qStore& store, Viz_interpreter& interpreter) : Basic_store(store, interpreter.runtime()) {
  m_interpreter = &interpreter;
  interpreter.set_object_binder(this);
}

Basic_store::~Basic_store() {
  m_runtime->set_global_resolver(nullptr);
  // Another binder may have been set since, and that one is left in place.
  if (m_interpreter && m_interpreter->object_binder() == this) m_interpreter->set_object_binder(nullptr);
}

// Makes a new object at each call, so two reads of one item give two objects that share the item.
basic_object_ref Basic_store::object_of(qItem& item) { return std::make_shared<Basic_store_item>(*this, item); }

basic_value Basic_store::value_of(qItem* item) {
  return item ? basic_value::from_object(object_of(*item)) : basic_value::nothing();
}

basic_value Basic_store::value_of(const Property_value& value, qItem* owner, std::size_t property) {
  switch (value.kind()) {
    case Property_kind::empty:
      return {};
    case Property_kind::i32:
      return basic_value::from_int(*value.as_i32());
    case Property_kind::number:
      return basic_value::from_number(*value.as_number());
    case Property_kind::string:
      return basic_value::from_string(std::string(*value.as_string()));
    case Property_kind::date:
      return basic_value::from_date(value.as_date()->days);
    case Property_kind::binary: {
      const auto& bytes = value.as_binary()->bytes;
      return basic_value::from_object(std::make_shared<Basic_binary>(vq_memory(bytes.data(), bytes.size())));
    }
    case Property_kind::item_ref: {
      const Item_id id = *value.as_item_ref();
      // A null id and an id whose item can no longer be found both read as Nothing.
      return value_of(id.is_null() ? nullptr : m_store->find_item(id));
    }
    case Property_kind::collection:
      // Without an owner there is nothing to look the collection up from, so the result is empty.
      if (!owner) return {};
      return basic_value::from_object(std::make_shared<Basic_store_collection>(*this, *owner, property));
  }
  return {};
}

// Looks at the result from the most specific form down: an item, a collection, a reference, then a
// plain value. A path that leads nowhere raises an error carrying the store's own explanation.
basic_value Basic_store::path_value(std::string_view path) {
  Path_result r = m_store->find_by_path(path);
  if (!r.found)
    throw basic_exeption(basic_error::unknown_name, "The store has no \"" + std::string(path) + "\": " + r.error);
  if (r.item) return value_of(r.item);
  // The collection's owner and property are passed on so that the Basic object can find it again
  // later.
  if (r.collection) return value_of(r.value, r.collection->owner(), r.collection->property_index());
  // A reference that arrives here without an item points to none, so it reads as Nothing.
  if (r.value.kind() == Property_kind::item_ref) return basic_value::nothing();
  return value_of(r.value, nullptr, 0);
}

// Each kind first builds the complete new value in v. The store is changed only after conversion
// and value_fits have both succeeded, so a failed assignment leaves the property as it was and the
// handler is not called.
void Basic_store::assign(qItem& item, std::size_t property, const basic_value& value) {
  if (item.is_deleted()) deleted(item);
  const Property_def& def = item.GetType().property(property);
  Property_value v;
  // Throws whenever it is called, and the cases below rely on that: after a failed test they go on
  // to use the object or item that the test was about.
  auto mismatch = [&](std::string_view what) {
    throw basic_exeption(basic_error::type_mismatch, "Type mismatch: " + item.GetType().GetName() + "." + def.name +
                                                         " takes " + std::string(what) + ", not " + value.type_name());
  };
  switch (def.kind) {
    case Property_kind::empty:
      mismatch("no value");
      break;
    case Property_kind::i32:
      v = Property_value(value.to_long());
      break;
    case Property_kind::number:
      v = Property_value(value.to_double());
      break;
    case Property_kind::string:
      v = Property_value(value.to_string());
      // The store's text must be UTF-8, while a Basic string can hold other bytes, so this is
      // checked before the value is kept.
      if (!viz_os::is_utf8(*v.as_string()))
        throw basic_exeption(basic_error::bad_arguments,
                             item.GetType().GetName() + "." + def.name + ": the text is not valid UTF-8");
      break;
    case Property_kind::date:
      v = Property_value(q_date{value.to_date()});
      break;
    case Property_kind::binary: {
      q_binary b;
      // A string gives its bytes unchanged, with no UTF-8 test, as this kind holds raw data.
      if (value.is_string()) {
        b.bytes.assign(value.raw_string().begin(), value.raw_string().end());
      } else if (auto* bin = value.is_object() ? dynamic_cast<const Basic_binary*>(value.object().get()) : nullptr) {
        b.bytes.assign(bin->bytes().data(), bin->bytes().data() + bin->bytes().size());
      } else {
        mismatch("bytes");
      }
      v = Property_value(std::move(b));
      break;
    }
    case Property_kind::item_ref: {
      if (!value.is_object()) mismatch("an item");
      // Assigning Nothing clears the reference by storing a null id.
      if (!value.object()) {
        v = Property_value(Item_id{});
        break;
      }
      auto* e = dynamic_cast<const Basic_store_item*>(value.object().get());
      // Only the id is stored, and it is later looked up in this store, where the id of a foreign
      // item could name another item or none.
      if (!e || &e->item().store() != m_store) mismatch("an item of the store");
      v = Property_value(e->item().GetId());
      break;
    }
    case Property_kind::collection: {
      if (!value.is_object() || !value.object() || !value.object()->is_collection()) mismatch("a collection of items");
      const Basic_object& from = *value.object();
      // All ids are gathered before anything is written, so a property can be assigned from its
      // own collection. One element that is Nothing, or belongs to another store, refuses the
      // whole assignment.
      q_elements els;
      const std::size_t n = from.count();
      els.ids.reserve(n);
      for (std::size_t i = 0; i < n; ++i) {
        basic_value e = from.element(i);
        auto* si = e.is_object() ? dynamic_cast<const Basic_store_item*>(e.object().get()) : nullptr;
        if (!si || &si->item().store() != m_store) mismatch("a collection of items of the store");
        els.ids.push_back(si->item().GetId());
      }
      v = Property_value(std::move(els));
      break;
    }
  }
  std::string why;
  // Asked separately from the write so that the error can give the reason a value is unsuitable; a
  // refusal by set_property is then reported as a read-only layer.
  if (!m_store->value_fits(item.GetType(), property, v, &why))
    throw basic_exeption(basic_error::type_mismatch, item.GetType().GetName() + "." + def.name + ": " + why);
  if (!m_store->set_property(item, property, std::move(v)))
    throw basic_exeption(basic_error::raised, "The item " + item.GetDisplayText() + " cannot be changed (" +
                                                  m_store->layer(item.GetId().origin).name + " is read-only)");
  tell_change_handler(item, def.name);
}

// Runs the handler with the property's name as its one argument. m_handling lists the items whose
// handlers are running. If A's handler sets B, B's handler runs too; if that one sets A again, A
// is already in the list and the chain ends instead of recursing.
void Basic_store::tell_change_handler(qItem& item, const std::string& property) {
  // what the handler sets on its own item is not told again
  if (std::find(m_handling.begin(), m_handling.end(), &item) != m_handling.end()) return;
  if (!find_type_method(item.GetType(), change_handler)) return;
  m_handling.push_back(&item);
  // Takes the item off the list even when the handler throws. Otherwise it would count as being
  // handled from then on, and its later changes would go untold.
  struct Done {
    std::vector<const qItem*>& handling;
    ~Done() { handling.pop_back(); }
  } done{m_handling};
  basic_value name = basic_value::from_string(property);
  basic_value result;
  call_type_method(item, change_handler, std::span<basic_value>(&name, 1), result);
}

// Returns the loaded module when its text is unchanged or it is running, and otherwise loads the
// current text. A module of the same name that came from elsewhere has no remembered source, so
// the store's text replaces it unless it is running.
basic_module_ref Basic_store::load_repository_module(std::string_view name) {
  qItem* item = m_store->GetQItem(name);
  const std::optional<std::string_view> text = item ? module_text(*m_store, *item) : std::nullopt;
  if (!text)
    throw basic_exeption(basic_error::unknown_name, "The store has no Basic module \"" + std::string(name) + "\"");
  const std::string key = fold_name(item->GetName());
  auto known = m_loaded_sources.find(key);
  if (basic_module_ref m = m_runtime->find_module(item->GetName())) {
    if (known != m_loaded_sources.end() && known->second == *text) return m;
    // Its code runs on; the changed text is loaded at a call after it returned.
    if (module_runs(item->GetName())) return m;
  }
  basic_module_ref m = m_runtime->load_module(item->GetName(), *text, loaded_after(*item));
  // Recorded after the load, so if compiling throws, the text is not taken for loaded and the next
  // call tries again.
  m_loaded_sources[key] = std::string(*text);
  return m;
}

// Names the first loaded store module whose item has a greater id than this one, or gives an empty
// string if there is none. With ids 2 and 7 loaded in that order, a module with id 4 gets the name
// of 7. Modules without a remembered source are passed over, as they have no place in the id
// order.
std::string Basic_store::loaded_after(const qItem& module) const {
  for (const basic_module_ref& m : m_runtime->modules()) {
    if (!m_loaded_sources.count(fold_name(m->name))) continue;
    const qItem* item = m_store->GetQItem(m->name);
    if (item && module.GetId() < item->GetId()) return m->name;
  }
  return {};
}

void Basic_store::load_repository_modules() {
  // The first module that fails to load ends the walk with its exception.
  for_each_module_item([&](qItem& item, std::string_view) { load_repository_module(std::string(item.GetName())); });
}

// Loads every visited module again, even with unchanged text, and collects compile errors instead
// of stopping at the first. Running modules are skipped and do not appear among the failures.
std::vector<Module_build_failure> Basic_store::rebuild_all() {
  (void)follow_modules();
  std::vector<Module_build_failure> failures;
  for_each_module_item([&](qItem& item, std::string_view) {
    const std::string name(item.GetName());
    const std::optional<std::string_view> text = module_text(*m_store, item);
    if (!text || module_runs(name)) return;
    try {
      (void)m_runtime->load_module(name, *text, loaded_after(item));
      m_loaded_sources[fold_name(name)] = std::string(*text);
    } catch (const basic_exeption& e) {
      // as when its text changes: it defines nothing until it is mended
      if (m_runtime->find_module(name)) m_runtime->unload_module(name);
      // With its entry gone, the module counts as not loaded, and a later call will try its text
      // again.
      m_loaded_sources.erase(fold_name(name));
      failures.push_back({name, e.what()});
    }
  });
  return failures;
}

// Works on freshly compiled copies, so the runtime's loaded modules are left alone. The first pass
// gathers the names that modules offer one another; the second looks through the compiled calls
// for names that nothing provides.
std::vector<Missing_symbol> Basic_store::missing_symbols() const {
  std::vector<basic_module_ref> modules;
  for_each_module_item([&](qItem& item, std::string_view) {
    const std::optional<std::string_view> text = module_text(*m_store, item);
    if (!text) return;
    try {
      modules.push_back(compile_basic_module(item.GetName(), *text));
    } catch (const basic_exeption&) {
      // the build names it
    }
  });
  std::unordered_set<std::string> defined;
  for (const basic_module_ref& m : modules) {
    // Private procedures and methods of a type are left out, because other modules cannot call
    // them by bare name.
    for (const auto& p : m->procedures)
      if (p && p->type_name.empty() && !p->is_private &&
          (p->kind == procedure_kind::sub || p->kind == procedure_kind::function))
        defined.insert(basic_name_key(p->name));
    for (std::size_t i = 0; i < m->variable_names.size(); ++i)
      if (i < m->variable_public.size() && m->variable_public[i]) defined.insert(basic_name_key(m->variable_names[i]));
  }
  std::vector<Missing_symbol> missing;
  for (const basic_module_ref& m : modules) {
    std::unordered_set<std::string> said;  // a name once per module
    const auto check = [&](const Basic_procedure& p) {
      for (std::size_t i = 0; i < p.code.size(); ++i) {
        const vm_instruction& in = p.code[i];
        // The operand is an index into the module's name table and is range-checked before use.
        if (in.op != vm_op::call_name || in.a < 0 || static_cast<std::size_t>(in.a) >= m->names.size()) continue;
        const std::string& name = m->names[static_cast<std::size_t>(in.a)];
        const std::string key = basic_name_key(name);
        // The module's own procedures and variables are asked for separately, since its private
        // ones are not in the shared set.
        if (defined.count(key) || said.count(key) || is_basic_builtin(name) || m->find_procedure(name) ||
            m->find_variable(name) >= 0)
          continue;
        // Names set in the runtime, and below them names of store items, also resolve while a
        // script runs, so they are not missing.
        if (m_runtime->variable(name) || m_runtime->script_object(name)) continue;
        if (const qItem* item = m_store->GetQItem(name); item && !item->is_deleted()) continue;
        said.insert(key);
        // A name called twice in one module is listed once, at the first call found; two modules
        // calling it give two entries. An instruction without a recorded line gets the procedure's
        // first line.
        missing.push_back({m->name, i < p.lines.size() ? p.lines[i] : p.first_line, name});
      }
    };
    for (const auto& p : m->procedures)
      if (p) check(*p);
    // The initializer is held apart from the procedures, so its calls need a check of their own.
    if (m->initializer) check(*m->initializer);
  }
  return missing;
}

std::string missing_symbols_report(const std::vector<Missing_symbol>& missing) {
  std::string text;
  for (const Missing_symbol& s : missing)
    text += "Module " + s.module + ", line " + std::to_string(s.line) + ": unknown procedure '" + s.name + "'\n";
  return text;
}

void Basic_store::load_all_modules() {
  (void)follow_modules();
  for_each_module_item([&](qItem& item, std::string_view) {
    const std::string name(item.GetName());
    // Loaded modules were brought up to date by the step before, so this walk only adds the
    // others. Catching errors per module lets the rest load.
    if (m_runtime->find_module(name)) return;
    try {
      load_repository_module(name);
    } catch (const basic_exeption&) {
      // its compile error shows when it is called or written back
    }
  });
}

bool Basic_store::call_type_method(qItem& item, std::string_view name, std::span<basic_value> args,
                                   basic_value& result) {
  // The item goes to the procedure as its own object, whichever way the procedure is found.
  const basic_value self = value_of(&item);
  // Basic methods (Method Type::Name) of a parent type.
  for (const qType* t = item.GetType().GetParent(); t; t = t->GetParent()) {
    // The lookup also reports the module that holds the procedure, which run_procedure needs along
    // with the code.
    const Basic_module* owner = nullptr;
    if (const Basic_procedure* p = m_runtime->find_method(t->GetName(), name, &owner)) {
      result = m_runtime->run_procedure(*owner, *p, args, self);
      return true;
    }
  }
  // Reached when no parent has a matching Basic method: the method list then names a procedure,
  // and perhaps the module that holds it.
  const Method_def* def = find_type_method(item.GetType(), name);
  if (!def) return false;
  const Basic_module* owner = nullptr;
  const Basic_procedure* p = nullptr;
  // With a module named, that one alone is brought up to date and searched.
  if (!def->module.empty()) {
    basic_module_ref m = load_repository_module(def->module);
    owner = m.get();
    p = m->find_procedure(def->procedure);
  } else {
    // With no module named, the loaded ones are searched first; the rest of the store's modules
    // are loaded only if that fails.
    p = m_runtime->find_procedure(def->procedure, &owner);
    if (!p) {
      load_repository_modules();
      p = m_runtime->find_procedure(def->procedure, &owner);
    }
  }
  if (!p)
    throw basic_exeption(basic_error::unknown_name,
                         "The method " + item.GetType().GetName() + "." + def->name + " names the procedure '" +
                             def->procedure + "', which " +
                             (def->module.empty() ? "no module" : "the module " + def->module) + " defines");
  result = m_runtime->run_procedure(*owner, *p, args, self);
  return true;
}

// Follows the same lookup as a call without running the procedure. It can load modules on the way,
// and a module that does not compile counts as not defining the method.
bool Basic_store::type_method_defined(const Method_def& def) {
  try {
    if (!def.module.empty()) {
      if (!m_store->GetQItem(def.module)) return false;
      const basic_module_ref m = load_repository_module(def.module);
      return m && m->find_procedure(def.procedure);
    }
    if (m_runtime->find_procedure(def.procedure)) return true;
    load_repository_modules();
    return m_runtime->find_procedure(def.procedure) != nullptr;
  } catch (const basic_exeption&) {
    return false;
  }
}

basic_object_ref Basic_store::new_object(std::string_view type_name) {
  const qType* type = m_store->GetEntityType(type_name);
  if (!type) return nullptr;
  // The factory belongs to a base type but receives the derived type itself. A type without one
  // gives null, just like an unknown type name.
  const Basic_derived_object_factory make = basic_base_type_factory(*type);
  return make ? make(*type, *m_runtime) : nullptr;
}

// Misses are noted as well as finds, since an item created later under that name would change the
// answer. A deleted item counts as missing.
bool Basic_store::resolve_global(std::string_view name, basic_value& out) {
  qItem* item = m_store->GetQItem(name);
  if (!item || item->is_deleted()) {
    if (m_notes) m_notes->on_name_missing(name);
    return false;
  }
  if (m_notes) m_notes->on_name_found(*item);
  out = value_of(item);
  return true;
}

namespace {

// The store's module items by id: the order of the name lookup, the document's
// layer first, then the repositories.
std::vector<Item_id> module_ids_in_order(const qStore& store) {
  // Ids are collected up front, so a caller's changes to the collection during the walk cannot
  // disturb it. A store without the module type gives an empty list.
  std::vector<Item_id> ids;
  const qType* type = module_type_of(store);
  const qCollection* all = type ? type->GetQAllItemCollection() : nullptr;
  if (!all) return ids;
  const std::int32_t n = all->GetItemsNo();
  for (std::int32_t i = 0; i < n; ++i)
    if (const qItem* item = all->GetItemAtPos(i)) ids.push_back(item->GetId());
  std::ranges::sort(ids);
  return ids;
}

}  // namespace

// Callers above can use this before its definition because the class declares it, but with the
// body here it serves this source file alone.
template <class F>
void Basic_store::for_each_module_item(F&& f) const {
  // Each item is looked at in turn: a call may have changed the store.
  for (const Item_id id : module_ids_in_order(*m_store)) {
    qItem* item = m_store->find_item(id);
    // When several modules share a name, only the one that the name lookup finds is visited; the
    // others are hidden by it. Unnamed modules are skipped, as they could not be loaded by name.
    if (!item || item->is_deleted() || item->GetName().empty() || m_store->GetQItem(item->GetName()) != item)
      continue;
    if (const std::optional<std::string_view> text = module_text(*m_store, *item)) f(*item, *text);
  }
}

// Compiles without a runtime and loads nothing. Unlike the walk above it does not skip modules
// hidden by another of the same name, so their errors are reported too.
std::vector<Module_build_failure> build_store_modules(const qStore& store) {
  std::vector<Module_build_failure> failures;
  for (const Item_id id : module_ids_in_order(store)) {
    const qItem* item = store.find_item(id);
    if (!item || item->is_deleted()) continue;
    const std::optional<std::string_view> text = module_text(store, *item);
    if (!text) continue;
    try {
      (void)compile_basic_module(item->GetName(), *text);
    } catch (const basic_exeption& e) {
      failures.push_back({item->GetName(), e.what()});
    }
  }
  return failures;
}

// Looks through the whole call stack, so a module waiting for a call it made into another module
// still counts as running.
bool Basic_store::module_runs(std::string_view module) const {
  for (const Basic_frame* f : m_runtime->call_stack())
    if (f->module && basic_names_equal(f->module->name, module)) return true;
  return false;
}

// A cheap snapshot for telling whether the modules need another look: if all three numbers are
// unchanged, follow_modules does no work.
Basic_store::Modules_seen Basic_store::modules_now() const {
  const qType* type = module_type_of(*m_store);
  const qCollection* all = type ? type->GetQAllItemCollection() : nullptr;
  return {m_store->change_count(), m_store->layer_count(), all ? static_cast<std::size_t>(all->GetItemsNo()) : 0};
}

// Brings the procedure index and the loaded modules into line with the store's texts. The result
// is true when a loaded module was reloaded or unloaded, or a remembered source was dropped; a
// change to the index alone gives false.
bool Basic_store::follow_modules() {
  const Modules_seen now = modules_now();
  if (m_modules_seen == now) return false;
  // Set before the walk, because the walk clears it again when a changed module is still running.
  m_modules_seen = now;
  bool changed = false;
  std::unordered_map<std::string, Module_names> names;
  std::unordered_map<std::string, std::string> procedure_modules;
  for_each_module_item([&](qItem& item, std::string_view text) {
    const std::string key = fold_name(item.GetName());
    auto known = m_module_names.find(key);
    // Unchanged text keeps its earlier entry, including a compile error, so only new or edited
    // modules are compiled.
    if (known != m_module_names.end() && known->second.text == text) {
      names.emplace(key, std::move(known->second));
    } else {
      Module_names entry{item.GetName(), std::string(text), {}, {}};
      try {
        const basic_module_ref compiled = compile_basic_module(item.GetName(), text);
        // Just the procedures that other modules can call by bare name enter the index.
        for (const auto& p : compiled->procedures)
          if (p->type_name.empty() && !p->is_private &&
              (p->kind == procedure_kind::sub || p->kind == procedure_kind::function))
            entry.procedures.push_back(fold_name(p->name));
      } catch (const basic_exeption& e) {
        // defines nothing until it is mended
        entry.error = e.what();
      }
      names.emplace(key, std::move(entry));
    }
    // The first module in that order keeps a procedure's name.
    for (const std::string& p : names[key].procedures) procedure_modules.emplace(p, key);
    auto loaded = m_loaded_sources.find(key);
    // A module that has not been loaded stays that way until something calls for it; only loaded
    // ones with older text go on from here.
    if (loaded == m_loaded_sources.end() || loaded->second == text) return;
    if (module_runs(item.GetName())) {
      m_modules_seen.reset();  // again on the next call
    } else if (names[key].error.empty()) {
      load_repository_module(item.GetName());
      changed = true;
    } else {
      // The new text does not compile, so the old code is removed and scripts cannot go on calling
      // procedures that the text no longer holds.
      m_runtime->unload_module(item.GetName());
      m_loaded_sources.erase(loaded);
      changed = true;
    }
  });
  // Modules whose item went.
  for (auto it = m_loaded_sources.begin(); it != m_loaded_sources.end();) {
    basic_module_ref m = names.count(it->first) ? nullptr : m_runtime->find_module(it->first);
    // A running module keeps its entry so that a later walk can still unload it. An entry whose
    // module the runtime no longer has is simply dropped.
    if (!names.count(it->first) && (!m || !module_runs(m->name))) {
      if (m) m_runtime->unload_module(m->name);
      it = m_loaded_sources.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  // The old index served as the source of unchanged entries during the walk, so it is replaced at
  // the end.
  m_module_names = std::move(names);
  m_procedure_modules = std::move(procedure_modules);
  return changed;
}

// Loads the module that should supply a procedure. True means the loaded modules may have changed,
// so an earlier lookup result may no longer hold.
bool Basic_store::load_procedure(std::string_view name, const Basic_module* found_in) {
  const bool changed = follow_modules();
  auto it = m_procedure_modules.find(fold_name(name));
  if (found_in) {
    // Found in a module of the store: the one the name lookup puts first may not be loaded yet.
    const Basic_module* owner = nullptr;  // found_in is gone when the modules changed
    // Goes on only if the runtime finds the name in a store module other than the indexed one. If
    // B is loaded and defines Total, but A comes first in the order and defines it too, A is
    // loaded now. A procedure from outside the store is left as found.
    if (it == m_procedure_modules.end() || !m_runtime->find_procedure(name, &owner) ||
        basic_names_equal(owner->name, it->second) || !m_loaded_sources.count(fold_name(owner->name)))
      return changed;
  }
  if (it == m_procedure_modules.end()) {
    // No compiled module defines the name, but one that fails to compile might, so the error names
    // the first such module met and its compile error.
    for (const auto& [key, entry] : m_module_names)
      if (!entry.error.empty())
        throw basic_exeption(basic_error::unknown_name, "Unknown procedure '" + std::string(name) + "' (the module " +
                                                            entry.name + " does not compile: " + entry.error + ")");
    return changed;
  }
  const Module_names& entry = m_module_names.at(it->second);
  // The indexed module is already loaded, so loading again would change nothing.
  if (m_loaded_sources.count(it->second) && m_runtime->find_module(entry.name)) return changed;
  const std::string module = entry.name;  // the index may be rebuilt by the load
  load_repository_module(module);
  return true;
}

basic_object_ref Basic_store::bind(h_target& target) {
  auto* item = dynamic_cast<qItem*>(&target);
  // Targets that are not items, and items of another store, give null.
  if (!item || &item->store() != m_store) return nullptr;
  return object_of(*item);
}

// ---- Basic's own hook

void Basic_store_read_recorder::record_read(const Basic_object& object, std::string_view property) {
  if (auto* item = dynamic_cast<const Basic_store_item*>(&object)) {
    // A name that is not a property, such as a method's, has no index and is not recorded.
    const int i = item->item().GetType().get_property_index(property);
    if (i >= 0) m_observer->on_property_read(item->item(), static_cast<std::size_t>(i));
  } else if (auto* coll = dynamic_cast<const Basic_store_collection*>(&object)) {
    // Whatever name was read, the answer depends on the collection, so the read is recorded
    // against the owner's property that holds it.
    m_observer->on_property_read(coll->owner(), coll->property_index());
  }
}

}  // namespace kernel

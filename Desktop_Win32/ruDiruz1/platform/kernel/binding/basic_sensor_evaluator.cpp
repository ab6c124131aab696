/*
 * Runs expressions and statements on one shared interpreter, hands values back as variants and
 * turns exceptions into a false return with an error text. The mutex is recursive because
 * run_on_choice() and evaluate_on_choice() hold it while they call run() and evaluate(), which
 * lock it again, as does Target_scope. Basic variables lent to a run are set by scope objects, so
 * they get their old values back on every way out. Name lookups the store reports meanwhile are
 * passed on to Sensor_read_scope.
 */
#include "platform/kernel/binding/basic_sensor_evaluator.h"

#include <exception>
#include <optional>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/object_model/q_item.h"

// The interpreter is declared before the store adapter and the VM that take it, so it is built
// before both and destroyed after them.
Basic_sensor_evaluator::Basic_sensor_evaluator(kernel::qStore& store)
    : m_basic_store(store, m_interpreter), m_vm(m_interpreter) {
  m_basic_store.set_read_notes(this);
}

// Detaches before the members are destroyed, so that no read note reaches this object while it is
// being torn down.
Basic_sensor_evaluator::~Basic_sensor_evaluator() { m_basic_store.set_read_notes(nullptr); }

basic_object_ref Basic_sensor_evaluator::self_of(kernel::qItem* item) {
  // A null item gives a null object, so callers pass what.data_item on without a test.
  return item ? m_basic_store.object_of(*item) : nullptr;
}

std::int32_t Basic_sensor_evaluator::hand_out(kernel::qItem* item) {
  std::lock_guard lock(m_mutex);
  basic_object_ref object = self_of(item);
  if (!object) return 0;
  const std::int32_t handle = m_interpreter.runtime().handles().add(object);
  // The map holds its own reference to the object until let_go(). emplace() leaves an existing
  // entry alone, so hand-outs under the same number are not counted and one let_go() ends them.
  if (handle) m_handed_out.emplace(handle, std::move(object));
  return handle;
}

void Basic_sensor_evaluator::let_go(std::int32_t handle) {
  std::lock_guard lock(m_mutex);
  // Only numbers given out by hand_out() are removed; an unknown number or a second call leaves
  // the handle table untouched.
  if (m_handed_out.erase(handle)) (void)m_interpreter.runtime().handles().remove(handle);
}

namespace {
Page_item_finder g_page_item_finder = nullptr;
}  // namespace

void set_page_item_finder(Page_item_finder finder) noexcept { g_page_item_finder = finder; }

bool Basic_sensor_evaluator::evaluate(const Sensor_evaluation& what, variant& result, std::string& error) {
  std::lock_guard lock(m_mutex);
  kernel::qItem* page = g_page_item_finder && what.client ? g_page_item_finder(*what.client) : nullptr;
  // Filled only when a page was found. It is declared after the lock, so Target has its old value
  // back before another thread can evaluate.
  std::optional<Target_scope> target;
  if (page) target.emplace(*this, page);
  Store_vm_commander commander(m_vm);
  try {
    basic_value value;
    // Zero means not compiled yet, and a handle the interpreter no longer knows is renewed the
    // same way. The handle is not compared with the text, so whoever changes the expression must
    // also reset the handle.
    if (what.compiled) {
      // By the handle kept with the sensor; its text is compiled or found once.
      if (!*what.compiled || !m_interpreter.compiled_expression(*what.compiled))
        *what.compiled = m_interpreter.expression_handle(what.expression);
      value = commander.evaluate_ui(*what.compiled, self_of(what.data_item));
    } else {
      value = commander.evaluate_ui(what.expression, self_of(what.data_item));
    }
    // The conversion stands inside the try, so a failure to convert is reported like an error
    // raised by the expression.
    result = basic_to_variant(value);
    return true;
  } catch (const std::exception& e) {
    result = variant();
    error = e.what();
    return false;
  }
}

bool Basic_sensor_evaluator::evaluate_elements(const Sensor_evaluation& what, std::vector<variant>& elements,
                                               std::string& error, kernel::qItem_ptr* owner, std::string* member) {
  std::lock_guard lock(m_mutex);
  Store_vm_commander commander(m_vm);
  elements.clear();
  if (owner) *owner = kernel::qItem_ptr();
  if (member) member->clear();
  try {
    const basic_value value = commander.evaluate_ui(what.expression, self_of(what.data_item));
    // Both branches meet in a temporary whose life the reference extends, so list stays valid to
    // the end of the block. A value that is no object becomes a null list and fails the next test.
    const basic_object_ref& list = value.kind() == value_kind::object ? value.object() : basic_object_ref();
    if (!list || !list->is_collection()) {
      error = "Type mismatch: the value is no collection";
      return false;
    }
    // a store item's collection property: where its elements live
    if (const auto* property = dynamic_cast<const kernel::Basic_store_collection*>(list.get());
        property && owner && member) {
      const kernel::qType& type = property->owner().GetType();
      // An index beyond the type's properties leaves owner and member empty, but the elements are
      // still read.
      if (property->property_index() < type.property_count()) {
        *owner = kernel::qItem_ptr(&property->owner());
        *member = type.property(property->property_index()).name;
      }
    }
    const std::size_t n = list->count();
    elements.reserve(n);
    for (std::size_t i = 0; i < n; ++i) elements.push_back(basic_to_variant(list->element(i)));
    return true;
  } catch (const std::exception& e) {
    // Drops the elements converted before the failure, so the caller gets no partial list. Owner
    // and member may already be filled, so the return value has to be tested first.
    elements.clear();
    error = e.what();
    return false;
  }
}

bool Basic_sensor_evaluator::evaluate_collection_property(const Sensor_evaluation& what, kernel::qItem*& owner,
                                                          std::string& member, std::string& error) {
  std::vector<variant> elements;
  kernel::qItem_ptr found;
  owner = nullptr;
  // The elements are read and thrown away; what counts is the owner and the property name. A
  // collection that is not a store item's property also gives false.
  if (!evaluate_elements(what, elements, error, &found, &member) || !found || member.empty()) return false;
  owner = found.get();
  return true;
}

bool Basic_sensor_evaluator::property_info(const Sensor_evaluation& what, kernel::SPropertyInfo& info) {
  info = {};
  if (!what.data_item) return false;
  std::lock_guard lock(m_mutex);
  Store_vm_commander commander(m_vm);
  try {
    // The expression is parsed, not evaluated, so asking for the property has no effect on the
    // store.
    const Parsed_expression parsed = commander.parse_expression(what.expression);
    return parsed.is_property_path && what.data_item->GetType().property_info(parsed.path, info);
  } catch (const std::exception&) {
    return false;  // no expression: no property
  }
}

bool Basic_sensor_evaluator::evaluate_association(const Sensor_evaluation& what, std::vector<variant>& elements,
                                                  kernel::SPropertyInfo& info, std::string& error) {
  elements.clear();
  if (!property_info(what, info) || info.kind != kernel::SPropertyInfo::reference_kind) {
    error = "The expression names no reference property";
    return false;
  }
  if (!info.target) {
    error = "The reference names no type of the store";
    return false;
  }
  const kernel::qCollection* items = info.target->GetQAllItemCollection();
  // A type without an item collection counts as having no items: the call succeeds with an empty
  // list.
  const std::int32_t n = items ? items->GetItemsNo() : 0;
  elements.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    kernel::qItem* item = items->GetItemAtPos(i);
    // Deleted items keep their position in the collection, so the list can be shorter than n.
    if (item && !item->is_deleted()) elements.push_back(variant::item(item));
  }
  return true;
}

bool Basic_sensor_evaluator::run(const Sensor_evaluation& what, std::string& error) {
  std::lock_guard lock(m_mutex);
  kernel::qItem* page = g_page_item_finder && what.client ? g_page_item_finder(*what.client) : nullptr;
  std::optional<Target_scope> target;
  if (page) target.emplace(*this, page);
  Store_vm_commander commander(m_vm);
  // The typed value lives only for this run.
  struct Input_reset {
    Store_vm_commander& commander;
    // Runs after a normal return as well as after the catch, so the typed value does not leak into
    // a later evaluation.
    ~Input_reset() { commander.set_value(vm_names::user_input, basic_value()); }
  } reset{commander};
  try {
    commander.set_value(vm_names::user_input, what.user_input ? *what.user_input : variant());
    commander.execute_ui(what.expression, self_of(what.data_item));
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

namespace {

// Choice and Element hold an item while it lives; their previous values come
// back at its end (the variables are found again: the run may have made others).
struct Choice_scope {
  struct Restore {
    Store_vm& vm;
    std::string_view name;
    basic_value previous = *Store_vm_access::get_variable_ptr(vm, name);
    ~Restore() { *Store_vm_access::get_variable_ptr(vm, name) = std::move(previous); }
  };
  // Both members copy the current values while they are built, before the constructor body
  // overwrites the variables with the chosen item.
  Restore choice, element;
  Choice_scope(Store_vm& vm, const basic_value& chosen) : choice{vm, vm_names::choice}, element{vm, vm_names::element} {
    *Store_vm_access::get_variable_ptr(vm, vm_names::choice) = chosen;
    *Store_vm_access::get_variable_ptr(vm, vm_names::element) = chosen;
  }
};

}  // namespace

bool Basic_sensor_evaluator::run_on_choice(const Sensor_evaluation& what, kernel::qItem* choice, std::string& error) {
  std::lock_guard lock(m_mutex);
  // The lock is taken before the scope, so no other thread runs Basic while Choice and Element are
  // replaced.
  const Choice_scope scope(m_vm, choice ? basic_value::from_object(self_of(choice)) : basic_value::nothing());
  return run(what, error);
}

bool Basic_sensor_evaluator::evaluate_on_choice(const Sensor_evaluation& what, kernel::qItem* choice, variant& result,
                                                std::string& error) {
  std::lock_guard lock(m_mutex);
  const Choice_scope scope(m_vm, choice ? basic_value::from_object(self_of(choice)) : basic_value::nothing());
  return evaluate(what, result, error);
}

void Basic_sensor_evaluator::on_name_found(const kernel::qItem& item) {
  Sensor_read_scope::note_name(item);
  // An item of that name made or renamed in an earlier layer would be found instead.
  if (item.GetId().origin != 0) Sensor_read_scope::note_missing_name();
}

// The name itself is not kept: the note says only that some lookup failed.
void Basic_sensor_evaluator::on_name_missing(std::string_view) { Sensor_read_scope::note_missing_name(); }

void Basic_sensor_evaluator::on_element_name_read(const kernel::qItem& element) {
  Sensor_read_scope::note_name(element);
}

Basic_sensor_evaluator::Target_scope::Target_scope(Basic_sensor_evaluator& evaluator, kernel::qItem* page)
    : m_evaluator(&evaluator) {
  std::lock_guard lock(evaluator.m_mutex);
  basic_value* target = Store_vm_access::get_variable_ptr(evaluator.m_vm, vm_names::target);
  // The old value is copied before the variable is overwritten, and the destructor moves it back.
  m_previous = *target;
  *target = page ? basic_value::from_object(evaluator.self_of(page)) : basic_value::nothing();
}

Basic_sensor_evaluator::Target_scope::~Target_scope() {
  // The variable is looked up again by name, not through a kept pointer, because the evaluation in
  // between may have created others.
  std::lock_guard lock(m_evaluator->m_mutex);
  *Store_vm_access::get_variable_ptr(m_evaluator->m_vm, vm_names::target) = std::move(m_previous);
}

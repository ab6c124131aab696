/*
 * Answers the usage statistics' questions from the project document's store and its Basic
 * interpreter. An operation id is turned into a store item by operation_item, and the lookup and
 * both evaluations build on that. The document is asked for its store or interpreter on each call,
 * so no pointer to them is kept here. A missing store, type, item or interpreter, and an error
 * raised by the evaluated Basic text, end in an empty or zero answer.
 */
#include "script/system_objects/store_operation_source.h"

#include <charconv>
#include <cmath>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"

namespace N = user_operation_names;

// Converts a property value to a 32-bit integer without raising an error: an integer as it is, a
// number cut towards zero (2.9 gives 2, -2.9 gives -2), text by its leading digits, and anything
// else as 0.
std::int32_t operation_long_of(const kernel::Property_value& value) {
  if (const auto* i = value.as_i32()) return *i;
  if (const auto* d = value.as_number()) {
    // Casting a double outside the target's range is undefined in C++, so such values, infinities
    // and NaN are turned away first. The lower bound itself, -2147483648, still fits.
    if (!std::isfinite(*d) || *d >= 2147483648.0 || *d < -2147483648.0) return 0;
    return static_cast<std::int32_t>(*d);
  }
  if (const auto text = value.as_string()) {
    std::string_view s = *text;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // std::from_chars accepts a minus sign but neither leading blanks nor a plus, so these are
    // removed by hand. It stops at the first character that is no digit: " +12abc" gives 12.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int32_t n = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
    // Text without leading digits and text too large for 32 bits both report an error and give 0,
    // as "3000000000" does.
    return error == std::errc() ? n : 0;
  }
  return 0;
}

namespace {

// An operation's "Id", or its instance number when it has none.
std::int32_t operation_id_of(const kernel::qItem& item) {
  // The index is tested first because the item's type may have no "Id" property. An "Id" of 0 also
  // falls back to the instance number.
  const std::int32_t own = item.GetType().get_property_index("Id") >= 0 ? item.get_property_i32("Id") : 0;
  return own != 0 ? own : static_cast<std::int32_t>(item.instance_no());
}

}  // namespace

// Walks the whole collection on each call, and the first match in collection order wins if two
// items answer to the same id. Ids of 0 or below match nothing. The item still belongs to the
// store.
kernel::qItem* Store_operation_source::operation_item(std::int32_t id) const {
  kernel::qStore* store = m_document->document_store();
  if (!store || id <= 0) return nullptr;
  const kernel::qType* type = store->GetEntityType(N::operation_type);
  if (!type) return nullptr;
  const kernel::qCollection* all = type->GetQAllItemCollection();
  for (std::int32_t i = 0, n = all ? all->GetItemsNo() : 0; i < n; ++i) {
    kernel::qItem* item = all->GetItemAtPos(i);
    if (item && operation_id_of(*item) == id) return item;
  }
  return nullptr;
}

std::optional<iOperation_source::Operation_item> Store_operation_source::find_operation(std::int32_t id) {
  const kernel::qItem* item = operation_item(id);
  if (!item) return std::nullopt;
  Operation_item out;
  out.flags = item->get_property_i32("Flags");
  // An upper operation of another kind leaves submenu_header empty. The header's id is formed by
  // the same rule as the lookup, so it can be passed to find_operation again.
  if (const kernel::qItem* upper = item->get_property_item("UpperOperation");
      upper && upper->get_property_i32("KindKey") == N::submenu_header_kind)
    out.submenu_header = operation_id_of(*upper);
  return out;
}

std::string Store_operation_source::evaluate_text(const Context_operation& entry, std::string_view text, int) {
  Viz_interpreter* basic = m_document->basic_interpreter();
  kernel::qItem* item = operation_item(entry.id);
  // The binder is needed to turn the store item into the Basic object that the text is evaluated
  // on, so without one there is nothing to evaluate.
  if (!basic || !item || !basic->object_binder()) return {};
  try {
    const basic_value self = basic_value::from_object(basic->object_binder()->bind(*item));
    const basic_value v = basic->Evaluate(text, self);
    // Empty and Null results are caught before to_string and become an empty string.
    return v.is_empty() || v.is_null() ? std::string() : v.to_string();
  } catch (const basic_exeption&) {
    return {};
  }
}

std::int32_t Store_operation_source::evaluate_long(const Context_operation& entry, std::string_view text, int) {
  Viz_interpreter* basic = m_document->basic_interpreter();
  kernel::qItem* item = operation_item(entry.id);
  if (!basic || !item || !basic->object_binder()) return 0;
  try {
    const basic_value self = basic_value::from_object(basic->object_binder()->bind(*item));
    const basic_value v = basic->Evaluate(text, self);
    switch (v.kind()) {
      case value_kind::integer:
      case value_kind::boolean:
      case value_kind::number:
      case value_kind::currency:
      case value_kind::span:
        return static_cast<std::int32_t>(v.to_long());
      case value_kind::string:
        // A text result follows the same lenient rule as stored properties: "2 x" counts as 2, and
        // "x" as 0.
        return operation_long_of(kernel::Property_value(v.raw_string()));
      default:
        // Empty, Null, objects and the other kinds not listed above count as 0.
        return 0;
    }
  } catch (const basic_exeption&) {
    return 0;
  }
}

bool Store_operation_source::has_status_type() {
  kernel::qStore* store = m_document->document_store();
  return store && store->GetEntityType(N::status_type);
}

// Does nothing when the store lacks the status type. The item is created first and its properties
// are then set one at a time through the store.
void Store_operation_source::create_status_item(const Status_item& s) {
  kernel::qStore* store = m_document->document_store();
  const kernel::qType* type = store ? store->GetEntityType(N::status_type) : nullptr;
  if (!type) return;
  kernel::qItem* item = store->create_item(*type);
  if (!item) return;
  store->set_property(*item, "OperationId", kernel::Property_value(s.operation_id));
  store->set_property(*item, "Caption", kernel::Property_value(s.caption));
  store->set_property(*item, "IconKey", kernel::Property_value(s.icon_key));
  store->set_property(*item, "StatusKey", kernel::Property_value(s.status_key));
  store->set_property(*item, "UpperOperationId", kernel::Property_value(s.upper_operation_id));
}

std::vector<std::pair<std::int32_t, std::int32_t>> Store_operation_source::status_items() {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  kernel::qStore* store = m_document->document_store();
  const kernel::qType* type = store ? store->GetEntityType(N::status_type) : nullptr;
  const kernel::qCollection* all = type ? type->GetQAllItemCollection() : nullptr;
  for (std::int32_t i = 0, n = all ? all->GetItemsNo() : 0; i < n; ++i) {
    const kernel::qItem* item = all->GetItemAtPos(i);
    if (!item) continue;
    const int id = item->GetType().get_property_index("OperationId");
    const int status = item->GetType().get_property_index("StatusKey");
    // A type without the property yields 0 for that half, and the pair is still added. Reading
    // through operation_long_of accepts a key stored as an integer, a number or text.
    out.emplace_back(id < 0 ? 0 : operation_long_of(item->get_property(static_cast<std::size_t>(id))),
                     status < 0 ? 0 : operation_long_of(item->get_property(static_cast<std::size_t>(status))));
  }
  return out;
}

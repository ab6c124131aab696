/*
 * Reads an item set by position and wraps its items as document items for grids and lists. Typed
 * search steps through read_on, which under a distinct order evaluates order values and compares
 * them with order_values_equal. The port does not own its set: m_set turns null when the set is
 * destroyed, and from then on the reading methods answer null, false or -1. order_value does not
 * test m_set itself, so its callers must have done so.
 */
#include "grids/entity/item_set_doc_port.h"

#include <algorithm>
#include <string_view>

#include "platform/vudure/entity_doc_item.h"

using kernel::Property_kind;
using kernel::Property_value;

namespace {

bool is_zero(const Property_value& v) {
  if (const std::int32_t* i = v.as_i32()) return *i == 0;
  if (const double* d = v.as_number()) return *d == 0.0;
  return false;
}

bool is_empty_text(const Property_value& v) {
  const auto text = v.as_string();
  return text && text->empty();
}

// Brings both numeric kinds to double, so that an integer 3 and a number 3.0 compare equal. For
// other kinds it leaves out untouched.
bool as_double(const Property_value& v, double& out) {
  if (const std::int32_t* i = v.as_i32()) {
    out = *i;
    return true;
  }
  if (const double* d = v.as_number()) {
    out = *d;
    return true;
  }
  return false;
}

// Only the letters a to z change, byte by byte, so the length stays the same and other characters
// must match exactly.
std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return out;
}

}  // namespace

// An empty kept value is repeated by an empty value, an empty text or a zero, and the reverse
// holds unless the kept value is a date. Numbers compare across their two kinds; the other
// comparable kinds must match in kind and value, so the text "3" does not repeat the number 3.
bool order_values_equal(const Property_value& kept, const Property_value& value, bool& error) {
  error = false;
  if (kept.is_empty()) return value.is_empty() || is_empty_text(value) || is_zero(value);
  if (value.is_empty()) return kept.kind() != Property_kind::date && (is_empty_text(kept) || is_zero(kept));
  switch (kept.kind()) {
    case Property_kind::i32:
    case Property_kind::number: {
      double a = 0, b = 0;
      return as_double(kept, a) && as_double(value, b) && a == b;
    }
    case Property_kind::string:
    case Property_kind::date:
    case Property_kind::binary:
    case Property_kind::item_ref:
      return kept.kind() == value.kind() && kept == value;
    default:
      // a kind no comparison takes: an error when both are of it
      error = kept.kind() == value.kind();
      return false;
  }
}

// The set stores only a raw pointer, so the port lives as long as some caller holds the returned
// pointer. When the last one goes, the destructor unregisters it and the next call makes a new
// port.
std::shared_ptr<CItemSetDocPort> get_item_set_port(kernel::qItem_set* set) {
  if (!set) return nullptr;
  if (auto* existing = dynamic_cast<CItemSetDocPort*>(set->GetDocPortCommunicator())) return existing->shared_from_this();
  // The constructor is private, which rules out make_shared. The shared pointer must own the port
  // before shared_from_this can work on it.
  std::shared_ptr<CItemSetDocPort> port(new CItemSetDocPort(*set));
  set->SetDocPortCommunicator(port.get());
  return port;
}

CItemSetDocPort::~CItemSetDocPort() {
  // Clears the registration only while it still names this port, so another port registered since
  // then is left alone.
  if (m_set && m_set->GetDocPortCommunicator() == this) m_set->SetDocPortCommunicator(nullptr);
}

CItemSetDocPort::Doc_item_ptr CItemSetDocPort::ReadFirst() const {
  return m_set ? CEntityDocItem::CreateItemCommunicator(m_set->GetItemAtPos(m_set->GetFirstItemPos())) : nullptr;
}

CItemSetDocPort::Doc_item_ptr CItemSetDocPort::ReadLast() const {
  return m_set ? CEntityDocItem::CreateItemCommunicator(m_set->GetItemAtPos(m_set->GetLastItemPos())) : nullptr;
}

Property_value CItemSetDocPort::order_value(const kernel::qItem& item) const {
  Property_value value;
  // an order value that cannot be read counts as empty
  if (!m_evaluator.evaluate(item, m_set->GetOrderExpression(), value)) value = Property_value();
  return value;
}

// Steps from the current item by +1 or -1. Without a distinct order the neighbouring position is
// the answer.
CItemSetDocPort::Doc_item_ptr CItemSetDocPort::read_on(const Doc_item* current, int step) const {
  if (!m_set) return nullptr;
  kernel::qItem* item = current ? current->GetQItem() : nullptr;
  std::int32_t pos = -1;
  if (item) {
    pos = m_set->GetItemPos(*item);
    if (pos < 0) return nullptr;  // no longer in the set
  }
  if (!m_set->IsDistinctOrderSet()) {
    if (!item) return step > 0 ? ReadFirst() : ReadLast();
    return CEntityDocItem::CreateItemCommunicator(m_set->GetItemAtPos(pos + step));
  }
  if (!item) return nullptr;
  const Property_value kept = order_value(*item);
  // Order values A, A, B at positions 0 to 2: forward from 0, position 1 repeats A and is skipped,
  // so 2 is returned. Backward from 2 gives position 1, the later A. The walk ends with null where
  // the set has no item.
  for (pos += step; kernel::qItem* next = m_set->GetItemAtPos(pos); pos += step) {
    bool error = false;
    // Values that cannot be compared count as different, so such an item is returned instead of
    // skipped.
    if (!order_values_equal(kept, order_value(*next), error) || error)
      return CEntityDocItem::CreateItemCommunicator(next);
  }
  return nullptr;
}

bool CItemSetDocPort::IsValidItem(const Doc_item* item) const {
  kernel::qItem* q = item ? item->GetQItem() : nullptr;
  return m_set && q && m_set->IsInSet(*q);
}

bool CItemSetDocPort::GetItemsRange(std::int32_t& first, std::int32_t& last) const {
  if (!m_set) return false;
  first = m_set->GetFirstItemPos();
  last = m_set->GetLastItemPos();
  return true;
}

std::int32_t CItemSetDocPort::GetItemPosition(const Doc_item* item) const {
  if (!m_set) return -1;
  kernel::qItem* q = item ? item->GetQItem() : nullptr;
  return q ? m_set->GetItemPos(*q) : 0;
}

CItemSetDocPort::Doc_item_ptr CItemSetDocPort::GetItemAtPosition(std::int32_t position) const {
  return m_set ? CEntityDocItem::CreateItemCommunicator(m_set->GetItemAtPos(position)) : nullptr;
}

// Compares the start of the order value's text: "ab" fits "Abc" but not "a". An empty search text
// fits every item of the set that has a store item.
bool CItemSetDocPort::IsFitSearch(const Doc_item* item) const {
  kernel::qItem* q = item ? item->GetQItem() : nullptr;
  if (!m_set || !q) return false;
  const std::string text = kernel::group_text(order_value(*q));
  if (text.size() < m_search.size()) return false;
  return upper(std::string_view(text).substr(0, m_search.size())) == upper(m_search);
}

// With a starting item the search begins at its neighbour, so repeating it from the last hit moves
// on; without one, the first or last item is itself tested. It does not wrap around: past the end
// the result is null.
CItemSetDocPort::Doc_item_ptr CItemSetDocPort::search(const Doc_item* from, int step) const {
  if (!m_set) return nullptr;
  Doc_item_ptr at = from ? read_on(from, step) : (step > 0 ? ReadFirst() : ReadLast());
  while (at && !IsFitSearch(at.get())) at = read_on(at.get(), step);
  return at;
}

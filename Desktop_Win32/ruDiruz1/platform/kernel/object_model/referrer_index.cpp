/*
 * Keeps a count for each (holder, property) pair under its target; each add needs a matching
 * remove before the pair goes away. Up to 16 pairs sit in a vector that is searched in turn, and
 * more move to a hash table.
 */
#include "platform/kernel/object_model/referrer_index.h"

#include <algorithm>

namespace kernel {

void Referrer_index::add(Item_id target, qItem& holder, std::uint32_t property) {
  Entry& e = m_targets[target];
  if (e.many) {
    ++(*e.many)[Key{&holder, property}];
    return;
  }
  for (Referrer& r : e.few)
    if (r.holder == &holder && r.property == property) {
      ++r.count;
      return;
    }
  if (e.few.size() < few_value) {
    e.few.push_back(Referrer{&holder, property, 1});
    return;
  }
  // The 17th distinct pair moves the 16 listed ones, counts included, into the table. Removals do
  // not turn it back into a list.
  e.many = std::make_unique<Many>();
  e.many->reserve(2 * few_value);
  for (const Referrer& r : e.few) e.many->emplace(Key{r.holder, r.property}, r.count);
  e.few.clear();
  e.few.shrink_to_fit();
  e.many->emplace(Key{&holder, property}, 1);
}

void Referrer_index::remove(Item_id target, qItem& holder, std::uint32_t property) {
  auto it = m_targets.find(target);
  if (it == m_targets.end()) return;
  Entry& e = it->second;
  if (e.many) {
    auto r = e.many->find(Key{&holder, property});
    if (r != e.many->end() && --r->second == 0) e.many->erase(r);
  } else {
    auto r = std::find_if(e.few.begin(), e.few.end(),
                          [&](const Referrer& x) { return x.holder == &holder && x.property == property; });
    // The last entry fills the gap, so the list keeps no order.
    if (r != e.few.end() && --r->count == 0) {
      *r = e.few.back();
      e.few.pop_back();
    }
  }
  // Dropping empty entries keeps target_count() to items still referred to.
  if (e.empty()) m_targets.erase(it);
}

std::vector<Referrer_index::Referrer> Referrer_index::referrers(Item_id target) const {
  auto it = m_targets.find(target);
  if (it == m_targets.end()) return {};
  const Entry& e = it->second;
  if (!e.many) return e.few;
  std::vector<Referrer> out;
  out.reserve(e.many->size());
  for (const auto& [k, n] : *e.many) out.push_back(Referrer{k.holder, k.property, n});
  return out;
}

}  // namespace kernel

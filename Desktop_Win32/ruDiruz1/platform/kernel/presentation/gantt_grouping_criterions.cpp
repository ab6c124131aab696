/*
 * Stores per-criterion column origins in a small list searched from the front, and depths in a
 * fixed array. New items are built on a type object shared by the whole process, either the
 * registered one or a local fallback.
 */
#include "platform/kernel/presentation/gantt_grouping_criterions.h"

#include <algorithm>
#include <atomic>

namespace kernel {

namespace {
// Not owned. The release store pairs with the acquire load in create_default, so a thread that
// sees the pointer also sees the type object as it was set up before registration.
std::atomic<const cType*> g_type{nullptr};

// Built on first use and kept until the program ends, so items can go on referring to it.
const cType& plain_type() {
  static const cType type(iGantt_grouping_criterions::type_name);
  return type;
}
}  // namespace

void iGantt_grouping_criterions::register_type_object(const cType* type) noexcept {
  g_type.store(type, std::memory_order_release);
}

iGantt_grouping_criterions* iGantt_grouping_criterions::create_default() {
  const cType* type = g_type.load(std::memory_order_acquire);
  return new iGantt_grouping_criterions(type ? *type : plain_type());
}

// The pointer leads into the vector: adding or removing exceptions can invalidate it.
Grouping_exception* iGantt_grouping_criterions::find_exception(std::int32_t criterion) noexcept {
  const auto at = std::find_if(m_exceptions.begin(), m_exceptions.end(),
                               [&](const Grouping_exception& e) { return e.criterion == criterion; });
  return at == m_exceptions.end() ? nullptr : &*at;
}

void iGantt_grouping_criterions::clear_all_exceptions() noexcept {
  // the memory goes back too
  std::vector<Grouping_exception>().swap(m_exceptions);
}

void iGantt_grouping_criterions::clear_exceptions(std::int32_t criterion) {
  const auto at = std::find_if(m_exceptions.begin(), m_exceptions.end(),
                               [&](const Grouping_exception& e) { return e.criterion == criterion; });
  if (at != m_exceptions.end()) m_exceptions.erase(at);
}

// Changing an existing entry in place keeps one entry per criterion. Origin 0 is stored like any
// other value and does not remove the entry.
void iGantt_grouping_criterions::set_ribbon_column_origin(std::int32_t criterion, std::int32_t origin) {
  Grouping_exception* e = find_exception(criterion);
  if (!e) e = &m_exceptions.emplace_back(Grouping_exception{criterion, 0});
  e->origin = origin;
}

std::int32_t iGantt_grouping_criterions::criterion_depth(std::int32_t criterion) const noexcept {
  // Index 12 is the last one; 13 or -1 gives 0 rather than a read outside the array.
  if (criterion < 0 || static_cast<std::size_t>(criterion) >= depth_count) return 0;
  return m_depths[static_cast<std::size_t>(criterion)];
}

}  // namespace kernel

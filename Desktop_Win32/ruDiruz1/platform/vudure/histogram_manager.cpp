#include "platform/vudure/histogram_manager.h"

#include <algorithm>

void CXHistogram::add_data_change(const SHistDataChange& change) { m_changes.push_back(change); }

void CXHistogram::subtract_data_change(const SHistDataChange& change) {
  SHistDataChange negated = change;
  negated.value = -change.value;
  m_changes.push_back(negated);
}

bool CXHistogram::has_key(std::int32_t key) const noexcept {
  return std::binary_search(m_keys.begin(), m_keys.end(), key);
}

void CXHistogram::insert_key(std::int32_t key) {
  const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
  if (at == m_keys.end() || *at != key) m_keys.insert(at, key);
}

void CXHistogram::remove_key(std::int32_t key) noexcept {
  const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
  if (at != m_keys.end() && *at == key) m_keys.erase(at);
}

double CXHistogram::value_at(double x) const noexcept {
  double sum = 0;
  for (const SHistDataChange& c : m_changes) {
    const double lo = std::min(c.start, c.end);
    const double hi = std::max(c.start, c.end);
    if (lo == hi ? x == lo : (x >= lo && x < hi)) sum += c.value;
  }
  return sum;
}

double CXHistogram::total() const noexcept {
  double sum = 0;
  for (const SHistDataChange& c : m_changes) sum += c.value;
  return sum;
}

std::size_t CHistogramManager::add_histogram(std::uint8_t tag, std::uint64_t id, CXHistogram::Axis axis) {
  m_histograms.push_back(std::make_unique<CXHistogram>(tag, id, axis));
  return m_histograms.size() - 1;
}

CXHistogram* CHistogramManager::histogram(std::size_t index) const noexcept {
  return index < m_histograms.size() ? m_histograms[index].get() : nullptr;
}

void CHistogramManager::clear() noexcept {
  m_changed.clear();
  m_histograms.clear();
  m_current = -1;
  if (++m_generation == 0) m_generation = 1;
}

CXHistogram* CHistogramManager::current() const noexcept {
  if (m_current < 0) return nullptr;
  return histogram(static_cast<std::size_t>(m_current));
}

void CHistogramManager::compute(std::size_t index, const std::function<void(std::int32_t handle)>& feed) {
  struct Current_scope {
    CHistogramManager& manager;
    ~Current_scope() { manager.m_current = -1; }
  } scope{*this};
  m_current = index < m_histograms.size() ? static_cast<std::int32_t>(index) : -1;
  feed(handle(index));
}

std::int32_t CHistogramManager::handle(std::size_t index) const noexcept {
  const CXHistogram* h = histogram(index);
  if (!h) return 0;
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(m_generation) << 16) | h->GetTag());
}

void CHistogramManager::mark_changed(CXHistogram* histogram) {
  if (!histogram) return;
  const auto low = [](const CXHistogram* h) { return static_cast<std::uint32_t>(h->GetHistogramId()); };
  const auto at = std::lower_bound(m_changed.begin(), m_changed.end(), low(histogram),
                                   [&](const CXHistogram* h, std::uint32_t key) { return low(h) < key; });
  if (at == m_changed.end() || low(*at) != low(histogram)) m_changed.insert(at, histogram);
}

void CHistogramManager::refresh_active_charts() const {
  if (m_refresh) m_refresh();
}

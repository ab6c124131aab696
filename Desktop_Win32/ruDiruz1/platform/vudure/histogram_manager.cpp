/*
 * Histograms store their fed intervals as a plain list of changes and add them up on every query,
 * so no running totals have to be kept in step. The manager owns the histograms, and its changed
 * list points into that ownership, so removal has to clean both. Scripts hold only a number made
 * from generation and tag. The manager itself is reached through a source function installed
 * beforehand.
 */
#include "platform/vudure/histogram_manager.h"

#include <algorithm>

void CXHistogram::add_data_change(const SHistDataChange& change) { m_changes.push_back(change); }

// Appends an opposite change instead of searching for the earlier one, so both stay in the list
// and cancel in the sums.
void CXHistogram::subtract_data_change(const SHistDataChange& change) {
  SHistDataChange negated = change;
  negated.value = -change.value;
  m_changes.push_back(negated);
}

bool CXHistogram::has_key(std::int32_t key) const noexcept {
  return std::binary_search(m_keys.begin(), m_keys.end(), key);
}

// The lower bound is both the duplicate test and the insertion place, which keeps the order that
// the binary searches depend on.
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
    // The end is exclusive so that touching intervals don't both count: with [0, 5) and [5, 9), x
    // = 5 takes only the second. Reversed ends were swapped above.
    if (lo == hi ? x == lo : (x >= lo && x < hi)) sum += c.value;
  }
  return sum;
}

double CXHistogram::value_over(double from, double to) const noexcept {
  double sum = 0;
  for (const SHistDataChange& c : m_changes) {
    const double lo = std::min(c.start, c.end);
    const double hi = std::max(c.start, c.end);
    // An interval that merely touches the range is left out, and one that overlaps it partly adds
    // its whole value, not a share: [0, 10) with value 4 adds 4 over [9, 20).
    if (lo == hi ? (lo >= from && lo < to) : (lo < to && hi > from)) sum += c.value;
  }
  return sum;
}

double CXHistogram::total() const noexcept {
  double sum = 0;
  for (const SHistDataChange& c : m_changes) sum += c.value;
  return sum;
}

// The index shifts when an earlier histogram is removed, while a pointer to the histogram stays
// good until that histogram itself is dropped.
std::size_t CHistogramManager::add_histogram(std::uint8_t tag, std::uint64_t id, CXHistogram::Axis axis) {
  m_histograms.push_back(std::make_unique<CXHistogram>(tag, id, axis));
  return m_histograms.size() - 1;
}

CXHistogram* CHistogramManager::histogram(std::size_t index) const noexcept {
  return index < m_histograms.size() ? m_histograms[index].get() : nullptr;
}

void CHistogramManager::remove_histogram(const CXHistogram* histogram) noexcept {
  if (!histogram) return;
  // The changed list does not own its entries, so this one must go before the histogram is
  // destroyed.
  m_changed.erase(std::remove(m_changed.begin(), m_changed.end(), histogram), m_changed.end());
  const auto at = std::find_if(m_histograms.begin(), m_histograms.end(),
                               [&](const std::unique_ptr<CXHistogram>& h) { return h.get() == histogram; });
  if (at == m_histograms.end()) return;
  const auto index = static_cast<std::int32_t>(at - m_histograms.begin());
  m_histograms.erase(at);
  // The current histogram is kept by index, so it moves down with the array: current 3 becomes 2
  // when index 1 goes.
  if (m_current == index)
    m_current = -1;
  else if (m_current > index)
    --m_current;
}

std::uint8_t CHistogramManager::next_tag() noexcept {
  for (unsigned step = 1; step <= 0xFF; ++step) {
    // Steps on from the last tag within 1 to 255: after 255, step 1 gives 255 % 255 + 1 = 1. The
    // last step comes back to the last tag itself.
    const auto tag = static_cast<std::uint8_t>((m_last_tag + step - 1) % 0xFF + 1);
    const bool taken = std::any_of(m_histograms.begin(), m_histograms.end(),
                                   [&](const std::unique_ptr<CXHistogram>& h) { return h->GetTag() == tag; });
    if (!taken) return m_last_tag = tag;
  }
  return 0;
}

void CHistogramManager::clear() noexcept {
  m_changed.clear();
  m_histograms.clear();
  m_current = -1;
  // The byte wraps from 255 to 0 and is moved on to 1, so a handle of an existing histogram is
  // never 0. The last tag is kept, so tags go on from there.
  if (++m_generation == 0) m_generation = 1;
}

CXHistogram* CHistogramManager::current() const noexcept {
  if (m_current < 0) return nullptr;
  return histogram(static_cast<std::size_t>(m_current));
}

// With an index past the end the feed still runs, with no current histogram and handle 0.
void CHistogramManager::compute(std::size_t index, const std::function<void(std::int32_t handle)>& feed) {
  // a feed that computes another histogram finds its own current again afterwards
  struct Current_scope {
    CHistogramManager& manager;
    std::int32_t previous;
    ~Current_scope() { manager.m_current = previous; }
  } scope{*this, m_current};
  m_current = index < m_histograms.size() ? static_cast<std::int32_t>(index) : -1;
  feed(handle(index));
}

std::int32_t CHistogramManager::handle(std::size_t index) const noexcept {
  const CXHistogram* h = histogram(index);
  if (!h) return 0;
  // Generation 1 and tag 5 give 0x00010005.
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(m_generation) << 16) | h->GetTag());
}

void CHistogramManager::mark_changed(CXHistogram* histogram) {
  if (!histogram) return;
  const auto low = [](const CXHistogram* h) { return static_cast<std::uint32_t>(h->GetHistogramId()); };
  const auto at = std::lower_bound(m_changed.begin(), m_changed.end(), low(histogram),
                                   [&](const CXHistogram* h, std::uint32_t key) { return low(h) < key; });
  // A second histogram with the same low id is not added; the first entry stays.
  if (at == m_changed.end() || low(*at) != low(histogram)) m_changed.insert(at, histogram);
}

void CHistogramManager::refresh_active_charts() const {
  if (m_refresh) m_refresh();
}

namespace {

// A function-local static is constructed on first use, so the source can be set even during static
// initialisation.
std::function<CHistogramManager*()>& manager_source() {
  static std::function<CHistogramManager*()> source;
  return source;
}

}  // namespace

void set_histogram_manager_source(std::function<CHistogramManager*()> source) {
  manager_source() = std::move(source);
}

CHistogramManager* current_histogram_manager() {
  const std::function<CHistogramManager*()>& source = manager_source();
  return source ? source() : nullptr;
}

// The document's histogram manager as scripts reach it: the histograms it
// computes, the one it is computing now, its generation byte, and the list of
// histograms a feed changed. Basic feeds values into the current histogram
// through handles the manager gives out (generation in bits 16 to 23, the
// histogram's tag in bits 0 to 7).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One feed: a value over an interval of time (Basic dates) or location.
struct SHistDataChange {
  enum Kind : std::int32_t { time = 0, location = 1 };
  double start = 0;
  double end = 0;
  std::int32_t kind = time;
  double value = 0;
  std::int32_t value_flag = 1;
  std::int32_t argument = 0;  // the feed's third argument, carried as given
  std::int32_t reserved_a = 0;
  std::int32_t reserved_b = 0;
};

class CXHistogram {
public:
  enum class Axis { time, location };
  CXHistogram(std::uint8_t tag, std::uint64_t id, Axis axis) noexcept : m_tag(tag), m_id(id), m_axis(axis) {}

  [[nodiscard]] std::uint8_t GetTag() const noexcept { return m_tag; }
  [[nodiscard]] std::uint64_t GetHistogramId() const noexcept { return m_id; }
  [[nodiscard]] Axis axis() const noexcept { return m_axis; }

  void add_data_change(const SHistDataChange& change);
  void subtract_data_change(const SHistDataChange& change);
  void reset() noexcept { m_changes.clear(); }
  // The sum of the values of the changes whose interval meets [from, to);
  // an interval with equal ends meets it when it lies in it.
  [[nodiscard]] double value_over(double from, double to) const noexcept;

  // The key set: sorted, without duplicates.
  [[nodiscard]] bool has_key(std::int32_t key) const noexcept;
  void insert_key(std::int32_t key);
  void remove_key(std::int32_t key) noexcept;
  void clear_keys() noexcept { m_keys.clear(); }
  [[nodiscard]] const std::vector<std::int32_t>& keys() const noexcept { return m_keys; }

  // The fed changes in order (a subtraction carries the negated value).
  [[nodiscard]] const std::vector<SHistDataChange>& changes() const noexcept { return m_changes; }
  // The sum of the values of the changes whose interval [start, end) holds x;
  // an interval with equal ends holds its one point.
  [[nodiscard]] double value_at(double x) const noexcept;
  // The sum of all fed values.
  [[nodiscard]] double total() const noexcept;

private:
  std::uint8_t m_tag;
  std::uint64_t m_id;
  Axis m_axis;
  std::vector<std::int32_t> m_keys;
  std::vector<SHistDataChange> m_changes;
};

class CHistogramManager {
public:
  CHistogramManager() = default;
  CHistogramManager(const CHistogramManager&) = delete;
  CHistogramManager& operator=(const CHistogramManager&) = delete;

  // A new histogram at the end of the array; answers its index.
  std::size_t add_histogram(std::uint8_t tag, std::uint64_t id, CXHistogram::Axis axis);
  [[nodiscard]] std::size_t count() const noexcept { return m_histograms.size(); }
  [[nodiscard]] CXHistogram* histogram(std::size_t index) const noexcept;
  // Drops the histogram from the array and the changed list; the current one
  // stays current (none when it was this one).
  void remove_histogram(const CXHistogram* histogram) noexcept;
  // A tag byte (never 0) that no histogram of the array has, 0 when all 255
  // are taken; the tags go round, so a handle kept from a histogram computed
  // before meets another tag.
  [[nodiscard]] std::uint8_t next_tag() noexcept;
  // Drops every histogram and the changed list; a new generation starts, so
  // handles given out before no longer match.
  void clear() noexcept;

  // The histogram being computed: none when the index is negative or past the end.
  void set_current_index(std::int32_t index) noexcept { m_current = index; }
  [[nodiscard]] std::int32_t current_index() const noexcept { return m_current; }
  [[nodiscard]] CXHistogram* current() const noexcept;
  // Makes histogram `index` the current one while `feed` runs (the Basic code
  // that feeds it), then the one before again, also when `feed` throws.
  void compute(std::size_t index, const std::function<void(std::int32_t handle)>& feed);

  [[nodiscard]] std::uint8_t generation() const noexcept { return m_generation; }
  // The handle Basic is given for histogram `index`; 0 for no histogram.
  [[nodiscard]] std::int32_t handle(std::size_t index) const noexcept;
  [[nodiscard]] static std::uint8_t handle_generation(std::int32_t handle) noexcept {
    return static_cast<std::uint8_t>((static_cast<std::uint32_t>(handle) >> 16) & 0xFF);
  }
  [[nodiscard]] static std::uint8_t handle_tag(std::int32_t handle) noexcept {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(handle) & 0xFF);
  }

  // The changed list: in ascending order of the low 32 bits of the ids, one
  // entry per low id.
  void mark_changed(CXHistogram* histogram);
  [[nodiscard]] const std::vector<CXHistogram*>& changed() const noexcept { return m_changed; }
  void clear_changed() noexcept { m_changed.clear(); }

  // Redraws the charts that show histograms, through the handler the owner set.
  void set_refresh_handler(std::function<void()> handler) { m_refresh = std::move(handler); }
  void refresh_active_charts() const;

private:
  std::vector<std::unique_ptr<CXHistogram>> m_histograms;
  std::vector<CXHistogram*> m_changed;
  std::int32_t m_current = -1;
  std::uint8_t m_generation = 1;
  std::uint8_t m_last_tag = 0;
  std::function<void()> m_refresh;
};

// The manager of the calling thread's current document, as the owner of the
// documents answers it (set once at start-up); null without a document.
void set_histogram_manager_source(std::function<CHistogramManager*()> source);
[[nodiscard]] CHistogramManager* current_histogram_manager();

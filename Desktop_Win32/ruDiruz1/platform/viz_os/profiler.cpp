/*
 * Counts section entries in an array of atomics, so recording an entry takes no lock: it tests the
 * active flag, then the mask, then adds one. Starting clears the counts and stores path and mask
 * before it raises the flag; stopping lowers the flag first and then writes the file. The mutex is
 * taken by start and stop alone.
 */
#include "platform/viz_os/profiler.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/viz_os/file_names.h"

namespace {

std::atomic<bool> g_active{false};
std::atomic<std::uint32_t> g_mask{0};
std::array<std::atomic<std::uint64_t>, profiled_sections> g_counts{};
std::mutex g_file_lock;
std::string g_path;

bool counted(int section, std::uint32_t mask) noexcept {
  if (section < 0 || section >= profiled_sections) return false;
  if (mask == 0) return true;
  // Mask 5 counts sections 0 and 2. Sections 32 to 63 have no bit, so only mask 0 counts them; the
  // range test also keeps the shift within the word.
  return section < 32 && (mask & (1u << section)) != 0;
}

}  // namespace

bool viz_start_profiling(const std::string& profile_path, std::uint32_t mask) {
  if (profile_path.empty()) return false;
  std::lock_guard lock(g_file_lock);
  for (auto& count : g_counts) count.store(0, std::memory_order_relaxed);
  g_path = profile_path;
  g_mask.store(mask);
  g_active.store(true);
  return true;
}

bool viz_profiling_active() noexcept { return g_active.load(std::memory_order_relaxed); }

std::uint32_t viz_profiling_mask() noexcept { return g_mask.load(); }

std::uint64_t viz_profiled_entries(int section) noexcept {
  if (section < 0 || section >= profiled_sections) return 0;
  return g_counts[static_cast<std::size_t>(section)].load(std::memory_order_relaxed);
}

void viz_profile_section_entry(int section) noexcept {
  if (!g_active.load(std::memory_order_relaxed)) return;
  if (!counted(section, g_mask.load(std::memory_order_relaxed))) return;
  g_counts[static_cast<std::size_t>(section)].fetch_add(1, std::memory_order_relaxed);
}

bool viz_stop_profiling() {
  // Of two threads stopping at once, the exchange lets one write the file; the other gets false.
  if (!g_active.exchange(false)) return false;
  std::lock_guard lock(g_file_lock);
  std::FILE* file = viz_os::open_file(g_path, "w");
  if (!file) return false;
  bool ok = true;
  const std::uint32_t mask = g_mask.load();
  for (int section = 0; section < profiled_sections; ++section) {
    if (!counted(section, mask)) continue;
    const unsigned long long n = g_counts[static_cast<std::size_t>(section)].load();
    // With mask 0 a section never entered gets no line; a section chosen by the mask is written
    // even at zero.
    if (n == 0 && mask == 0) continue;
    ok = std::fprintf(file, "section %d: %llu\n", section, n) > 0 && ok;
  }
  return std::fclose(file) == 0 && ok;
}

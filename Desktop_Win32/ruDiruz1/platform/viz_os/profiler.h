#pragma once
// The platform profiler: while it runs, every entry into a process-point
// section is counted (the sections whose bit is set in the mask; every section
// with mask 0). Stopping it writes the counts to its profile file.

#include <cstdint>
#include <string>

inline constexpr int profiled_sections = 64;

// Starts counting; the counts of an earlier run are cleared. False for an empty path.
bool viz_start_profiling(const std::string& profile_path, std::uint32_t mask);
[[nodiscard]] bool viz_profiling_active() noexcept;
[[nodiscard]] std::uint32_t viz_profiling_mask() noexcept;
[[nodiscard]] std::uint64_t viz_profiled_entries(int section) noexcept;
// Stops counting and writes one line "section N: entries" per counted section;
// false when no run was active or the file could not be written.
bool viz_stop_profiling();

// Called by the process points for each section entered.
void viz_profile_section_entry(int section) noexcept;

// The cache register's report as text: one line per memory cache, for the
// program's trace when it ends.
#pragma once

#include <string>
#include <vector>

#include "platform/zoZE010/cache_manager.h"

// "memory cache NAME: U in use, peak P, B blocks of N x S bytes, T bytes",
// U being what was handed out and not returned; a cache that took back more
// than it handed out says so instead of a use.
[[nodiscard]] std::string cache_report_line(const SCacheMemoryInfo& info);
// The lines of every registered cache, in the order they registered.
[[nodiscard]] std::vector<std::string> cache_report_lines(const CCacheManager& manager);

#include "platform/zoZE010/cache_report.h"

#include <cstdint>

std::string cache_report_line(const SCacheMemoryInfo& info) {
  const std::int64_t in_use = std::int64_t{info.handed_out} - info.returned;
  std::string line = "memory cache " + (info.name.empty() ? std::string("(unnamed)") : info.name) + ": ";
  if (in_use < 0)
    line += std::to_string(-in_use) + " more returned than handed out";
  else
    line += std::to_string(in_use) + " in use";
  line += ", peak " + std::to_string(info.peak) + ", " + std::to_string(info.blocks) +
          (info.blocks == 1 ? " block of " : " blocks of ") + std::to_string(info.per_block) + " x " +
          std::to_string(info.element_size) + " bytes, " + std::to_string(info.bytes) + " bytes";
  return line;
}

std::vector<std::string> cache_report_lines(const CCacheManager& manager) {
  std::vector<std::string> lines;
  for (const SCacheMemoryInfo& info : manager.memory_report()) lines.push_back(cache_report_line(info));
  return lines;
}

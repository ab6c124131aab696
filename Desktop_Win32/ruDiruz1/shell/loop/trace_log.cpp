#include "shell/loop/trace_log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex g_trace_mutex;

const char* trace_path() {
  static const char* path = std::getenv("KAVRA_TRACE_FILE");
  return path && *path ? path : nullptr;
}

}  // namespace

bool trace_enabled() { return trace_path() != nullptr; }

void trace_line(const std::string& line) {
  const char* path = trace_path();
  if (!path) return;
  std::lock_guard<std::mutex> lock(g_trace_mutex);
  if (FILE* f = std::fopen(path, "a")) {
    std::fputs(line.c_str(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

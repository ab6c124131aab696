#include "shell/settings/activity_register.h"

#include "platform/viz_os/file_names.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace {

struct Channels {
  std::mutex mutex;
  std::map<int, std::string> files;
};

Channels& channels() {
  static Channels instance;
  return instance;
}

}  // namespace

Activity_register::Activity_register(int channel, int level) : m_channel(channel), m_level(level) {}

Activity_register::~Activity_register() {
  try {
    const std::string line = m_text.str() + "\n";
    Channels& all = channels();
    std::lock_guard lock(all.mutex);
    auto it = all.files.find(m_channel);
    if (it == all.files.end() || it->second.empty()) return;
    if (std::FILE* file = viz_os::open_file(it->second, "ab")) {
      std::fwrite(line.data(), 1, line.size(), file);
      std::fclose(file);
    }
  } catch (...) {
    // a log line is never worth an exception out of a destructor
  }
}

void Activity_register::set_registry_file_name(int channel, const std::string& path) {
  Channels& all = channels();
  std::lock_guard lock(all.mutex);
  all.files[channel] = path;
}

std::string Activity_register::registry_file_name(int channel) {
  Channels& all = channels();
  std::lock_guard lock(all.mutex);
  auto it = all.files.find(channel);
  return it == all.files.end() ? std::string() : it->second;
}

/*
 * Keeps a mutex-guarded list of named callbacks and runs each non-null one once, in the order of
 * registration.
 */
#include "platform/vudure/viz_service.h"

#include <algorithm>

void Viz_service::register_plugin(std::string name, Activation activate) {
  std::lock_guard lock(m_lock);
  const auto same = [&](const Plugin& p) { return p.name == name; };
  if (std::any_of(m_plugins.begin(), m_plugins.end(), same)) return;
  m_plugins.push_back({std::move(name), activate, false});
}

int Viz_service::activate_plugins(std::uint32_t) {
  std::vector<Activation> due;
  {
    // Entries are marked active under the lock and before their calls, so a nested or concurrent
    // activation does not run them twice. One with a null callback becomes active too but is not
    // counted in the result.
    std::lock_guard lock(m_lock);
    for (Plugin& p : m_plugins) {
      if (p.active) continue;
      p.active = true;
      if (p.activate) due.push_back(p.activate);
    }
  }
  // Outside the lock: an activation may register further plug-ins.
  for (Activation activate : due) activate();
  return static_cast<int>(due.size());
}

bool Viz_service::is_active(std::string_view name) const {
  std::lock_guard lock(m_lock);
  return std::any_of(m_plugins.begin(), m_plugins.end(), [&](const Plugin& p) { return p.active && p.name == name; });
}

std::vector<std::string> Viz_service::plugin_names() const {
  std::lock_guard lock(m_lock);
  std::vector<std::string> names;
  for (const Plugin& p : m_plugins) names.push_back(p.name);
  return names;
}

// A function-local static is built on the first call, whichever initialiser comes first.
Viz_service& viz_service() {
  static Viz_service service;
  return service;
}

// The platform's plug-in list: the program's static initialisers register what
// they add to the platform (tools, trackers, draw objects, content archives,
// script types), and start-up activates them once, in the order registered.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class Viz_service {
public:
  using Activation = void (*)();

  // A name registered again keeps its first activation.
  void register_plugin(std::string name, Activation activate);
  // Activates every plug-in not active yet; the number activated now.
  int activate_plugins(std::uint32_t flags);
  [[nodiscard]] bool is_active(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> plugin_names() const;

private:
  struct Plugin {
    std::string name;
    Activation activate = nullptr;
    bool active = false;
  };
  mutable std::mutex m_lock;
  std::vector<Plugin> m_plugins;
};

// The one list, made on first use (static initialisers of any file may register).
[[nodiscard]] Viz_service& viz_service();

// A static registration: `const Viz_plugin p("name", activate);` at file scope.
struct Viz_plugin {
  Viz_plugin(const char* name, Viz_service::Activation activate) { viz_service().register_plugin(name, activate); }
};

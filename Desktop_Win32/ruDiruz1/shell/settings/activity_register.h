#pragma once
// Numbered log channels, each written to a file once one is named. Minimal
// stand-in of the platform's activity register.
//
//   Activity_register(8, 5) << "Started...";
//
// One stream is one line of the channel's file, written when the stream ends.

#include <sstream>
#include <string>

class Activity_register {
public:
  Activity_register(int channel, int level);
  ~Activity_register();
  Activity_register(const Activity_register&) = delete;
  Activity_register& operator=(const Activity_register&) = delete;

  template <class T>
  Activity_register& operator<<(const T& value) {
    m_text << value;
    return *this;
  }

  // Points a channel at a file; an empty path stops the channel's file.
  static void set_registry_file_name(int channel, const std::string& path);
  [[nodiscard]] static std::string registry_file_name(int channel);

  [[nodiscard]] int level() const noexcept { return m_level; }

private:
  int m_channel;
  int m_level;
  std::ostringstream m_text;
};

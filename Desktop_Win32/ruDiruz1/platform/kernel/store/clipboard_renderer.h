// Clipboard data rendered on request: what a copy offers is kept as a
// producer per clipboard format until the clipboard asks for it (or for all
// of it before the owner window goes) or is emptied by another program.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace kernel {

class Clipboard_renderer {
public:
  using Bytes = std::vector<std::uint8_t>;
  using Producer = std::function<Bytes()>;
  // Hands rendered bytes to the clipboard (SetClipboardData in the program).
  using Sink = std::function<void(unsigned format, const Bytes& bytes)>;

  void offer(unsigned format, Producer producer);
  // One format asked for: rendered, handed on and forgotten. False when none was offered.
  bool render_clipboard_data(unsigned format, const Sink& sink);
  // Every format still offered; answers how many were rendered.
  int render_all_clipboard_data(const Sink& sink);
  // The clipboard was emptied: nothing is offered any more.
  void destroy_clipboard() { m_offers.clear(); }
  [[nodiscard]] std::size_t pending() const noexcept { return m_offers.size(); }
  [[nodiscard]] std::vector<unsigned> formats() const;

private:
  std::map<unsigned, Producer> m_offers;
};

extern Clipboard_renderer clipboard_renderer;

// The window that owns the clipboard for the kernel (the main frame).
struct iClipboard {
  static inline void* main_wnd_handle = nullptr;
};

}  // namespace kernel

/*
 * Keeps one producer per clipboard format and runs it when that format is asked for. A later offer
 * of the same format replaces the earlier one.
 */
#include "platform/kernel/store/clipboard_renderer.h"

namespace kernel {

Clipboard_renderer clipboard_renderer;

void Clipboard_renderer::offer(unsigned format, Producer producer) { m_offers[format] = std::move(producer); }

bool Clipboard_renderer::render_clipboard_data(unsigned format, const Sink& sink) {
  auto it = m_offers.find(format);
  if (it == m_offers.end()) return false;
  // The offer leaves the map before the producer runs, so a producer may offer the format again
  // without losing the new offer.
  Producer producer = std::move(it->second);
  m_offers.erase(it);
  if (producer && sink) sink(format, producer());
  return true;
}

int Clipboard_renderer::render_all_clipboard_data(const Sink& sink) {
  int rendered = 0;
  // Goes over a copy of the keys, since each rendering erases from the map.
  for (unsigned format : formats())
    if (render_clipboard_data(format, sink)) ++rendered;
  return rendered;
}

std::vector<unsigned> Clipboard_renderer::formats() const {
  std::vector<unsigned> out;
  for (const auto& [format, producer] : m_offers) out.push_back(format);
  return out;
}

}  // namespace kernel

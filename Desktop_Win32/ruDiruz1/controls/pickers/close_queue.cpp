#include "controls/pickers/close_queue.h"

#include <algorithm>

CCloseQueue* g_pCloseQueue = nullptr;

CCloseQueue::CCloseQueue() { g_pCloseQueue = this; }

CCloseQueue::~CCloseQueue() {
  if (g_pCloseQueue == this) g_pCloseQueue = nullptr;
}

void CCloseQueue::Add(iClose_queue_dialog* dialog) {
  if (dialog && std::find(m_entries.begin(), m_entries.end(), dialog) == m_entries.end()) m_entries.push_back(dialog);
}

void CCloseQueue::Remove(const iClose_queue_dialog* dialog) {
  // During a flush the place is kept empty: the walk goes on over it.
  auto it = std::find(m_entries.begin(), m_entries.end(), dialog);
  if (it == m_entries.end()) return;
  if (m_flushing)
    *it = nullptr;
  else
    m_entries.erase(it);
}

void CCloseQueue::Flush() {
  if (m_flushing) return;
  m_flushing = true;
  // Ending a dialog may queue or remove others: walk by index over the
  // entries queued before the flush, emptying places, and compact after.
  const std::size_t queued = m_entries.size();
  for (std::size_t i = 0; i < queued; ++i) {
    iClose_queue_dialog* d = m_entries[i];
    if (!d) continue;
    if (!d->window_exists()) {
      m_entries[i] = nullptr;
    } else if (d->eval_stack_empty()) {
      m_entries[i] = nullptr;
      d->end_dialog();
    }
  }
  m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), nullptr), m_entries.end());
  m_flushing = false;
}

void delete_close_queue() {
  delete g_pCloseQueue;
  g_pCloseQueue = nullptr;
}

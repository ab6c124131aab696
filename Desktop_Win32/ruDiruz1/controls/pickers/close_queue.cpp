#include "controls/pickers/close_queue.h"

#include <algorithm>
#include <memory>

CCloseQueue* the_close_queue = nullptr;

namespace {

// The holder outlives static destruction: the application object, itself a
// static, ends the queue from its destructor.
std::unique_ptr<CCloseQueue>& close_queue_owner() {
  static auto* owner = new std::unique_ptr<CCloseQueue>();
  return *owner;
}

}  // namespace

CCloseQueue::CCloseQueue() { the_close_queue = this; }

CCloseQueue::~CCloseQueue() {
  if (the_close_queue == this) the_close_queue = nullptr;
}

bool CCloseQueue::IsQueued(const iClose_queue_dialog* dialog) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [dialog](const Entry& e) { return e.dialog == dialog; });
}

bool CCloseQueue::Add(iClose_queue_dialog* dialog, bool accept) {
  if (!dialog || IsQueued(dialog)) return false;
  m_entries.push_back({dialog, accept});
  return true;
}

void CCloseQueue::Remove(const iClose_queue_dialog* dialog) {
  // During a flush the place is kept empty: the walk goes on over it.
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [dialog](const Entry& e) { return e.dialog == dialog; });
  if (it == m_entries.end()) return;
  if (m_flushing)
    it->dialog = nullptr;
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
    iClose_queue_dialog* d = m_entries[i].dialog;
    if (!d) continue;
    if (!d->window_exists()) {
      m_entries[i].dialog = nullptr;
    } else if (d->eval_stack_empty()) {
      m_entries[i].dialog = nullptr;
      d->end_dialog(m_entries[i].accept);
    }
  }
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.dialog; }),
                  m_entries.end());
  m_flushing = false;
}

CCloseQueue& create_close_queue() {
  std::unique_ptr<CCloseQueue>& owner = close_queue_owner();
  owner = std::make_unique<CCloseQueue>();
  return *owner;
}

void delete_close_queue() {
  close_queue_owner().reset();
  the_close_queue = nullptr;
}

void Drop_down_stack::push(const void* dialog) {
  if (dialog && !contains(dialog)) m_open.push_back(dialog);
}

const void* Drop_down_stack::unlink(const void* dialog) {
  m_open.erase(std::remove(m_open.begin(), m_open.end(), dialog), m_open.end());
  return top();
}

bool Drop_down_stack::contains(const void* dialog) const {
  return std::find(m_open.begin(), m_open.end(), dialog) != m_open.end();
}

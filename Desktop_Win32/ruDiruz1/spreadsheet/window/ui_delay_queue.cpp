/*
 * Keeps delayed callbacks in a list and runs them when run_due is called. Posting an entry,
 * setting a waker and finishing a run with entries left each tell the waker how soon the next one
 * is due.
 */
#include "spreadsheet/window/ui_delay_queue.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/viz_os/thread_object.h"

std::uint32_t ui_tick_count() noexcept {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

Ui_delay_queue::Ui_delay_queue(Ui_tick_clock clock)
    : m_clock(clock ? std::move(clock) : Ui_tick_clock(ui_tick_count)) {}

Ui_delay_queue::Entry_id Ui_delay_queue::post(std::uint32_t delay_ms, std::function<void()> callback) {
  const Entry_id id = m_next_id++;
  m_entries.push_back({id, m_clock(), delay_ms, std::move(callback)});
  // The waker is told the soonest time of all entries, which may be an earlier one's.
  wake();
  return id;
}

bool Ui_delay_queue::cancel(Entry_id id) noexcept {
  const auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
  if (it == m_entries.end()) return false;
  m_entries.erase(it);
  return true;
}

std::size_t Ui_delay_queue::run_due() {
  const std::uint32_t now = m_clock();
  // Due entries leave the list before any runs, so callbacks may post or cancel freely. Cancelling
  // one of the same batch answers false and it still runs.
  std::vector<Entry> due;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (is_due(*it, now)) {
      due.push_back(std::move(*it));
      it = m_entries.erase(it);
    } else {
      ++it;
    }
  }
  // Oldest due first; posting order breaks ties.
  std::stable_sort(due.begin(), due.end(), [now](const Entry& a, const Entry& b) {
    // Sorts by lateness: at 1000, an entry posted at 900 with delay 50 is 50 late and precedes one
    // posted at 800 with delay 190, 10 late.
    return (now - a.posted) - a.delay > (now - b.posted) - b.delay;
  });
  for (Entry& e : due)
    if (e.callback) e.callback();
  if (!m_entries.empty()) wake();
  return due.size();
}

std::int64_t Ui_delay_queue::next_due_in() const {
  if (m_entries.empty()) return -1;
  const std::uint32_t now = m_clock();
  std::int64_t best = -1;
  for (const Entry& e : m_entries) {
    // Unsigned subtraction survives the clock's wrap: posted at 0xFFFFFFF0 and read at 0x10 gives
    // 32.
    const std::uint32_t passed = now - e.posted;
    const std::int64_t left = passed >= e.delay ? 0 : static_cast<std::int64_t>(e.delay - passed);
    if (best < 0 || left < best) best = left;
  }
  return best;
}

void Ui_delay_queue::set_waker(Waker waker) {
  m_waker = std::move(waker);
  if (!m_entries.empty()) wake();
}

void Ui_delay_queue::wake() {
  if (!m_waker) return;
  const std::int64_t left = next_due_in();
  if (left >= 0) m_waker(static_cast<std::uint32_t>(left));
}

Ui_delay_queue& thread_delay_queue() {
  static Per_thread_object<Ui_delay_queue> queues;
  return queues.get();
}

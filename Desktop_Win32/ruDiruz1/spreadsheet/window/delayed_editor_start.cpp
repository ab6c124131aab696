/*
 * Holds back the start of a cell's text editor by posting a numbered message to a delay queue and
 * acting when it returns. A new schedule() disarms the waiting message but leaves it in the queue,
 * so stale messages do come back and are told apart by ticket and armed flag. Targets and runners
 * may die in either order: a list of live runners clears dead targets, and a weak pointer silences
 * messages of dead runners.
 */
#include "spreadsheet/window/delayed_editor_start.h"

#include <algorithm>
#include <utility>

namespace {

// The live runners; all on the user-interface thread. Kept to the end, so
// tables destroyed late still find it.
std::vector<Ascii_editor_delayed_runner*>& runners() {
  static auto* list = new std::vector<Ascii_editor_delayed_runner*>;
  return *list;
}

}  // namespace

// The derived table is already destroyed here, so the runners only compare the pointer and call
// nothing through it.
Delayed_editor_target::~Delayed_editor_target() { Ascii_editor_delayed_runner::forget_everywhere(this); }

Ascii_editor_delayed_runner::Ascii_editor_delayed_runner(Ui_delay_queue* queue)
    : m_queue(queue), m_self(std::make_shared<Ascii_editor_delayed_runner*>(this)) {
  runners().push_back(this);
}

Ascii_editor_delayed_runner::~Ascii_editor_delayed_runner() {
  cancel();
  // Queued messages hold this weakly; once it is gone their lock() fails and they do nothing.
  m_self.reset();
  auto& list = runners();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Ascii_editor_delayed_runner& Ascii_editor_delayed_runner::instance() {
  static Ascii_editor_delayed_runner runner;
  return runner;
}

void Ascii_editor_delayed_runner::schedule(std::uint32_t delay_ms, Delayed_editor_target* table, int column, int row,
                                           std::string text, int options, Editor_start_extra extra) {
  m_table = table;
  m_column = column;
  m_row = row;
  m_text = std::move(text);
  m_options = options;
  m_extra = extra;
  // Disarms the earlier message, which would otherwise start an editor with the values just
  // stored.
  cancel();

  Ui_delay_queue& queue = m_queue ? *m_queue : thread_delay_queue();
  auto message = std::make_shared<Asr_assistance_win_message>();
  message->ticket = ++m_ticket_counter;
  message->post_time = queue.now();
  message->delay = delay_ms;
  m_pending = message;
  // The message comes back on this thread whether or not any assistance
  // thread runs.
  queue.post(delay_ms, [message, self = std::weak_ptr<Ascii_editor_delayed_runner*>(m_self)] {
    if (const auto runner = self.lock()) (*runner)->on_assistance_message(message->ticket, message->armed);
  });
}

int Ascii_editor_delayed_runner::on_assistance_message(std::uint32_t ticket, std::uint32_t armed) {
  // Only the latest message clears m_pending: after two schedules, ticket 1 returns disarmed and
  // must leave ticket 2 cancellable.
  if (ticket == m_ticket_counter) m_pending.reset();
  if (armed == 0 || !m_table) return 0;
  // The editor gets a copy, since a schedule() made during the call would replace m_text under its
  // reference.
  std::string text = m_text;
  m_table->start_text_editor(m_column, m_row, text, m_options, m_extra);
  return 0;
}

void Ascii_editor_delayed_runner::forget(const Delayed_editor_target* table) noexcept {
  if (!table || m_table != table) return;
  cancel();
  m_table = nullptr;
}

void Ascii_editor_delayed_runner::forget_everywhere(const Delayed_editor_target* table) noexcept {
  for (Ascii_editor_delayed_runner* r : runners()) r->forget(table);
}

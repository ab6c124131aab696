// Callbacks run on the user-interface thread after a delay, by a tick clock
// that tests can drive. The window side asks for a timer through the waker;
// without one, nothing runs until run_due is called.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Milliseconds of a tick counter (wraps like GetTickCount).
using Ui_tick_clock = std::function<std::uint32_t()>;

// Milliseconds of the steady clock, wrapped to 32 bits.
[[nodiscard]] std::uint32_t ui_tick_count() noexcept;

class Ui_delay_queue {
public:
  using Entry_id = std::uint64_t;
  // Asked to call run_due after `due_in_ms` (replaces an earlier request).
  using Waker = std::function<void(std::uint32_t due_in_ms)>;

  explicit Ui_delay_queue(Ui_tick_clock clock = {});
  Ui_delay_queue(const Ui_delay_queue&) = delete;
  Ui_delay_queue& operator=(const Ui_delay_queue&) = delete;

  Entry_id post(std::uint32_t delay_ms, std::function<void()> callback);
  // False when the entry has run or was cancelled already.
  bool cancel(Entry_id id) noexcept;
  // Runs the callbacks whose time has come, oldest due first; callbacks
  // posted meanwhile wait for the next run. Answers how many ran.
  std::size_t run_due();
  // Milliseconds until the next entry is due (0: due now); -1 when none.
  [[nodiscard]] std::int64_t next_due_in() const;
  [[nodiscard]] std::size_t pending() const noexcept { return m_entries.size(); }
  [[nodiscard]] std::uint32_t now() const { return m_clock(); }
  void set_waker(Waker waker);

private:
  struct Entry {
    Entry_id id;
    std::uint32_t posted;
    std::uint32_t delay;
    std::function<void()> callback;
  };
  [[nodiscard]] bool is_due(const Entry& e, std::uint32_t now) const noexcept { return now - e.posted >= e.delay; }
  void wake();

  Ui_tick_clock m_clock;
  std::vector<Entry> m_entries;
  Entry_id m_next_id = 1;
  Waker m_waker;
};

// The calling thread's queue, made on first use.
[[nodiscard]] Ui_delay_queue& thread_delay_queue();

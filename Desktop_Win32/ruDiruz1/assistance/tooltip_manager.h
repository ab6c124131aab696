#pragma once
// Delayed tooltips by id: a caller asks for a text at a screen point after a
// delay; the main thread's idle work opens each one when it is due, in the
// one shared hint balloon, through the opener the program installs (it lays
// the balloon out and hands its job to the animator thread). A mouse move
// closes them all. Calls may come from any thread: the list is locked, and
// only show_due_tooltips (main thread) opens.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "assistance/animation_jobs.h"

class Tooltip_manager {
public:
  // Opens a tooltip: the balloon's job, null when it could not be shown.
  using Opener = std::function<Animation_job_ref(std::int32_t x, std::int32_t y, const std::string& text)>;
  using Clock = std::function<std::uint32_t()>;

  Tooltip_manager();
  Tooltip_manager(const Tooltip_manager&) = delete;
  Tooltip_manager& operator=(const Tooltip_manager&) = delete;

  void set_opener(Opener opener);
  void set_clock(Clock clock);

  // A new id is added with its point and text; an id already asked for keeps
  // them and its shown mark. Either way it becomes due `delay_ms` from now;
  // answers that tick.
  std::uint32_t show_tooltip(std::int32_t id, std::int32_t delay_ms, std::int32_t x, std::int32_t y,
                             std::string text);
  // Opens every due tooltip not shown yet, the latest asked first.
  void show_due_tooltips();
  // Closes the tooltip's job and forgets it; an unknown id does nothing.
  void close_tooltip(std::int32_t id);
  void close_all_tooltips();

  // Milliseconds until the next tooltip not shown yet is due (0: due now),
  // -1 when none waits: the idle loop wakes then.
  [[nodiscard]] std::int64_t next_due() const;
  [[nodiscard]] std::size_t count() const;
  [[nodiscard]] bool is_shown(std::int32_t id) const;

private:
  struct Entry {
    std::int32_t id = 0;
    std::int32_t delay_ms = 0;
    std::int32_t x = 0, y = 0;
    std::string text;
    std::uint32_t due_tick = 0;
    Animation_job_ref job;
    bool shown = false;
  };
  [[nodiscard]] std::uint32_t now() const;
  // From the last entry backwards; null when none has the id.
  Entry* find(std::int32_t id);
  [[nodiscard]] const Entry* find(std::int32_t id) const;

  mutable std::mutex m_mutex;
  std::vector<Entry> m_entries;
  Opener m_opener;
  Clock m_clock;
};

// The program's tooltips.
[[nodiscard]] Tooltip_manager& tooltip_manager();

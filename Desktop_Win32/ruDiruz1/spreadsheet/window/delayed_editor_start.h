// A click on the current cell opens the in-place editor only after a short
// pause, so that a double click, a drag or a key press can still take over.
// One program-wide runner holds the pending start; every other input to a
// table disarms it, and a table that goes away is forgotten.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/window/ui_delay_queue.h"

// Passed on to the editor unchanged (the click's press point).
struct Editor_start_extra {
  std::int32_t first = 0;
  std::int32_t second = 0;
  friend bool operator==(const Editor_start_extra&, const Editor_start_extra&) = default;
};

// The table side of a delayed start. Its destructor disarms every runner
// that would start an editor on it.
class Delayed_editor_target {
public:
  virtual void start_text_editor(int column, int row, const std::string& text, int options,
                                 const Editor_start_extra& extra) = 0;

protected:
  Delayed_editor_target() = default;
  Delayed_editor_target(const Delayed_editor_target&) = default;
  Delayed_editor_target& operator=(const Delayed_editor_target&) = default;
  ~Delayed_editor_target();
};

class Ascii_editor_delayed_runner {
public:
  static constexpr std::uint32_t click_delay_ms = 500;
  static constexpr int click_options = 8;

  // What travels with one scheduled start.
  struct Asr_assistance_win_message {
    std::uint32_t code = 64;
    std::uint32_t flags = 1;
    std::uint32_t post_time = 0;
    std::uint32_t mode = 2;
    std::uint32_t ticket = 0;
    std::uint32_t armed = 1;
    std::uint32_t display = 0x64640000;
    std::uint32_t delay = 0;
  };

  // `queue`: where the message waits; null: the scheduling thread's.
  explicit Ascii_editor_delayed_runner(Ui_delay_queue* queue = nullptr);
  ~Ascii_editor_delayed_runner();
  Ascii_editor_delayed_runner(const Ascii_editor_delayed_runner&) = delete;
  Ascii_editor_delayed_runner& operator=(const Ascii_editor_delayed_runner&) = delete;

  // The program's runner.
  static Ascii_editor_delayed_runner& instance();

  void schedule(std::uint32_t delay_ms, Delayed_editor_target* table, int column, int row, std::string text,
                int options, Editor_start_extra extra);
  // At the start of every input entry of a table.
  void cancel() noexcept {
    if (m_pending) m_pending->armed = 0;
  }
  // The message came back: starts the editor when it is the armed latest one.
  int on_assistance_message(std::uint32_t ticket, std::uint32_t armed);
  // The table goes away: a pending start on it is disarmed.
  void forget(const Delayed_editor_target* table) noexcept;
  // Every runner forgets the table.
  static void forget_everywhere(const Delayed_editor_target* table) noexcept;

  [[nodiscard]] const Asr_assistance_win_message* pending() const noexcept { return m_pending.get(); }
  [[nodiscard]] std::uint32_t ticket_counter() const noexcept { return m_ticket_counter; }

private:
  Ui_delay_queue* m_queue;
  Delayed_editor_target* m_table = nullptr;
  int m_column = -1;
  int m_row = -1;
  std::string m_text;
  int m_options = 0;
  Editor_start_extra m_extra;
  std::uint32_t m_ticket_counter = 0;
  std::shared_ptr<Asr_assistance_win_message> m_pending;
  std::shared_ptr<Ascii_editor_delayed_runner*> m_self;  // queued messages hold it weakly
};

// Moving a column by dragging its header: the dragged picture follows the
// mouse, neighbours slide into the gap while the column definitions are
// exchanged, and at release the picture flies into its final slot.
//
// The decisions (slots, permutation, jobs, fill bands, flight target) are
// here; the window side (back buffer, popup, drag loop) comes in through
// Column_animator_host, and the movers are stepped on the user-interface
// thread by an Animation_job_runner, so nothing waits for a thread that does
// not run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/containers/mover2d.h"
#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/window/ui_delay_queue.h"
#include "spreadsheet/sheet/update_commands.h"

class Sheet_layout;

namespace column_animation {
inline constexpr int slot_count = 120;  // only columns below this index move
inline constexpr std::uint32_t message_code = 307;
inline constexpr std::uint32_t white = 0xFFFFFF;
inline constexpr float snap_distance = 0.5f;            // pixels: closer than this is there
inline constexpr float settle_time_ms = 60.0f;          // time constant of the approach
inline constexpr std::uint32_t longest_move_ms = 1500;  // a move ends by then whatever happens
inline constexpr std::uint32_t longest_finish_ms = 5000;
}  // namespace column_animation

// A point moving towards its target; it slows down near the target and stops
// exactly on it. Its position is the mover's (Mover2d::GetPosition).
class Column_mover : public Mover2d {
public:
  void set_position(float x, float y) noexcept;
  void set_target(float x, float y) noexcept;
  // Moves by `elapsed_ms`; stops on the target when close or when the move
  // has lasted longest_move_ms since the last target.
  void advance(std::uint32_t elapsed_ms) noexcept;
  [[nodiscard]] float x() const noexcept {
    Position p;
    return GetPosition(p).first;
  }
  [[nodiscard]] float y() const noexcept {
    Position p;
    return GetPosition(p).second;
  }
  [[nodiscard]] float target_x() const noexcept { return m_tx; }
  [[nodiscard]] float target_y() const noexcept { return m_ty; }
  [[nodiscard]] bool stopped() const noexcept { return m_stopped; }

private:
  float m_tx = 0, m_ty = 0;
  std::uint32_t m_moving_ms = 0;
  bool m_stopped = true;
};

class Column_animator;

struct Column_animator_job {
  enum class Kind { shift, flight };
  explicit Column_animator_job(Kind k) noexcept : kind(k) {}

  Kind kind;
  Column_mover mover;
  bool arrived = false;
  bool closed = false;    // set by the runner after the step that arrived
  bool detached = false;  // the animator is gone: no more steps
  float x = 0, y = 0;     // current position
  int from_slot = -1;
  int distance = 0;
  int to_slot = -1;
  float start_x = 0, start_y = 0;
  float end_x = 0, end_y = 0;
  Vu_rect picture;  // where the column stood at start (back buffer)
  bool reversed = false;
};
using Column_job_ptr = std::shared_ptr<Column_animator_job>;

// Who steps the movers and calls the animator back on the user-interface
// thread.
class Animation_job_runner {
public:
  virtual ~Animation_job_runner() = default;
  virtual void start(Column_job_ptr job, Column_animator* owner) = 0;
  // The user-interface thread's share: one step for each running job that
  // is due. Closes jobs whose step arrived; drops detached ones.
  virtual void poll() = 0;
  [[nodiscard]] virtual bool idle() const = 0;
};

// Steps the movers on the thread that polls, by the time passed on the clock.
class Calling_thread_job_runner final : public Animation_job_runner {
public:
  explicit Calling_thread_job_runner(Ui_tick_clock clock, std::uint32_t step_ms = 15);
  void start(Column_job_ptr job, Column_animator* owner) override;
  void poll() override;
  [[nodiscard]] bool idle() const override { return m_running.empty(); }

private:
  struct Running {
    Column_job_ptr job;
    Column_animator* owner;
    std::uint32_t last_tick;
  };
  Ui_tick_clock m_clock;
  std::uint32_t m_step_ms;
  std::vector<Running> m_running;
};

// The window side of a column move.
class Column_animator_host {
public:
  virtual ~Column_animator_host() = default;
  // Fills the pressed column white, copies `picture` (client pixels) of the
  // back buffer into the popup and shows it at `popup_screen`.
  virtual void lift_column(const Vu_rect& picture, Vu_point popup_screen) = 0;
  virtual void move_popup(Vu_point screen) = 0;
  [[nodiscard]] virtual Vu_point popup_top_left() const = 0;  // screen
  [[nodiscard]] virtual Vu_point client_to_screen(Vu_point client) const = 0;
  // The presenter exchanges two column definitions.
  virtual void exchange_column_definitions(int from, int to) = 0;
  // Sets the manipulator's three loop-state flags (first 1, second 0, third 1).
  virtual void set_loop_flags() = 0;
  virtual void hide_popup() = 0;
  // One turn of the manipulator's message loop while finish waits.
  virtual void check_message_queue() = 0;
  // A working layout as the table lays itself out now.
  virtual const Sheet_layout& working_layout() = 0;
};

// The frame command of one shift step: fill the two bands, then copy the
// picture from the back buffer to the destination.
struct Column_move_frame_command final : Update_content_command {
  Column_move_frame_command() noexcept : Update_content_command(update_command_kind::column_move_frame) {}
  Vu_rect first_fill;
  Vu_rect second_fill;
  Vu_rect source;
  Vu_point destination;
  std::uint32_t color = column_animation::white;
  std::uint8_t fill = 1;
};

// The fill bands of one shift step along x (pure).
struct Shift_fill_bands {
  std::int32_t first_left, first_right, second_left, second_right;
};
struct Shift_neighbour {
  bool present = false;
  float x = 0;
  std::int32_t width = 0;
};
[[nodiscard]] Shift_fill_bands shift_fill_bands(const Column_animator_job& job, const Shift_neighbour& ahead,
                                                const Shift_neighbour& behind) noexcept;

// Slot steps of a drag move: from slot `current`, the centre at `centre_x`
// over column `hit` (-1: none) spanning [left, right) on the device. Calls
// `step(from, to)` for each slot passed and answers the new current slot,
// which stays within 0 and the last slot.
int plan_slot_steps(int current, int hit, std::int32_t centre_x, std::int32_t left, std::int32_t right,
                    const std::function<void(int from, int to)>& step);

class Column_animator {
public:
  Column_animator(Column_animator_host& host, Animation_job_runner& runner, User_assistance_interface* update_target,
                  Thread_update_queue* queue = nullptr);
  ~Column_animator();
  Column_animator(const Column_animator&) = delete;
  Column_animator& operator=(const Column_animator&) = delete;

  // Lifts the pressed column (client pixels) of column `pressed_column`,
  // pressed at `press` (client) with the cursor at `cursor_screen`.
  void start(const Vu_rect& pressed_rect, Vu_point press, Vu_point cursor_screen, int pressed_column);
  // One mouse move of the drag loop; `dragging`: the manipulator is dragging.
  bool on_drag(Vu_point cursor_client, Vu_point cursor_screen, bool dragging);
  void shift_columns(int from, int to);
  // After the drag loop: flies the popup home, waits for every job (never
  // longer than longest_finish_ms on the clock), repaints.
  bool finish(const Ui_tick_clock& clock);

  // Step callbacks, on the user-interface thread.
  void shift_step(Column_animator_job& job);
  void flight_step(Column_animator_job& job);

  void mid_msg_loop_handler() { m_runner->poll(); }
  void clear_drag_dc();

  [[nodiscard]] int current_slot() const noexcept { return m_current_slot; }
  [[nodiscard]] const std::array<int, column_animation::slot_count>& permutation() const noexcept {
    return m_permutation;
  }
  [[nodiscard]] const Vu_rect& column_rect(int index) const { return m_column_rects.at(index); }
  [[nodiscard]] const Column_job_ptr& slot_job(int slot) const { return m_slot_jobs.at(slot); }
  [[nodiscard]] const std::vector<Column_job_ptr>& jobs() const noexcept { return m_jobs; }
  [[nodiscard]] const Column_job_ptr& current_job() const noexcept { return m_current_job; }

private:
  [[nodiscard]] Column_animator_job* slot_job_at(int slot) const noexcept;
  void post_frame(std::unique_ptr<Update_content_command> command);
  void repaint_now();
  [[nodiscard]] Thread_update_queue& queue() const;

  Column_animator_host* m_host;
  Animation_job_runner* m_runner;
  User_assistance_interface* m_update_target;
  Thread_update_queue* m_queue;
  Column_job_ptr m_current_job;
  std::vector<Column_job_ptr> m_jobs;  // newest flight first, shift jobs appended
  std::array<Column_job_ptr, column_animation::slot_count> m_slot_jobs{};
  std::array<int, column_animation::slot_count> m_permutation{};
  std::array<Vu_rect, column_animation::slot_count> m_column_rects{};
  Vu_point m_grab_offset;
  Vu_rect m_dragged_rect;
  Vu_point m_press;
  int m_current_slot = -1;
  bool m_dragging = false;
};

// Start of column `index` along x in layout units: the extents of the
// columns before it; 0 beyond the last scrolling column.
[[nodiscard]] std::int32_t column_start_units(const Sheet_layout& layout, int index) noexcept;

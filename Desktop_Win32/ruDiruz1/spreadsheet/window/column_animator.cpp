/*
 * Animates the dragging of a column: its neighbours slide aside while it passes, and on release
 * its popup flies to the slot it reached. start() records the column rectangles, and on_drag()
 * turns the popup's centre into steps of one slot, each exchanging two columns at once and
 * starting or reversing a slide. The runner's poll() advances each job and calls back shift_step()
 * or flight_step(), which show the new position and report the arrival. finish() starts the flight
 * and pumps messages until the jobs are closed or the time is up. Runner and animator share the
 * jobs, and the detached and closed flags tell the runner to let go of them.
 */
#include "spreadsheet/window/column_animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "spreadsheet/sheet/sheet_layout.h"

using namespace column_animation;

// --- mover ---

void Column_mover::set_position(float x, float y) noexcept {
  SetPosition(x, y);
  // Exact comparison works because advance() ends a move by assigning the target itself.
  m_stopped = x == m_tx && y == m_ty;
}

void Column_mover::set_target(float x, float y) noexcept {
  m_tx = x;
  m_ty = y;
  // The time limit starts again with each target, so a slide turned back halfway gets the full
  // time.
  m_moving_ms = 0;
  Position p;
  GetPosition(p);
  m_stopped = p.first == m_tx && p.second == m_ty;
}

void Column_mover::advance(std::uint32_t elapsed_ms) noexcept {
  if (m_stopped) return;
  m_moving_ms += elapsed_ms;
  // Each step covers a share of the distance still left, so the move slows down near its end. With
  // steps of a quarter of settle_time_ms, a move from 0 to 100 passes 25 and then 43.75. The cap
  // keeps a late step from overshooting.
  const float k = std::min(1.0f, static_cast<float>(elapsed_ms) / settle_time_ms);
  Position p;
  GetPosition(p);
  float x = p.first + (m_tx - p.first) * k;
  float y = p.second + (m_ty - p.second) * k;
  // Shares of a remainder may never reach the target, so a near position, or one that has taken
  // too long, is set to it exactly.
  if (m_moving_ms >= longest_move_ms || (std::fabs(m_tx - x) < snap_distance && std::fabs(m_ty - y) < snap_distance)) {
    x = m_tx;
    y = m_ty;
    m_stopped = true;
  }
  SetPosition(x, y);
}

// --- runner ---

Calling_thread_job_runner::Calling_thread_job_runner(Ui_tick_clock clock, std::uint32_t step_ms)
    : m_clock(std::move(clock)), m_step_ms(std::max<std::uint32_t>(step_ms, 1)) {}

// A null or closed job, or one already running, is ignored. Its time counts from this call, not
// from the last poll.
void Calling_thread_job_runner::start(Column_job_ptr job, Column_animator* owner) {
  if (!job || job->closed) return;
  for (const Running& r : m_running)
    if (r.job == job) return;
  m_running.push_back({std::move(job), owner, m_clock()});
}

void Calling_thread_job_runner::poll() {
  const std::uint32_t now = m_clock();
  // Callbacks may start jobs; those wait for the next poll.
  const std::size_t count = m_running.size();
  // Jobs are only collected here and erased after the loop, so the indices stay valid during it.
  std::vector<Column_job_ptr> finished;
  for (std::size_t i = 0; i < count && i < m_running.size(); ++i) {
    Running& r = m_running[i];
    Column_animator_job& job = *r.job;
    // Tested before `owner` is touched: a destroyed animator has detached its jobs, and its
    // pointer must not be followed.
    if (job.detached || job.closed) {
      finished.push_back(r.job);
      continue;
    }
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFFB to 5 is 10 ms. When the
    // step is too short last_tick stays, so the time adds up for a later poll.
    const std::uint32_t elapsed = now - r.last_tick;
    if (elapsed < m_step_ms) continue;
    r.last_tick = now;
    job.mover.advance(elapsed);
    // Copied out first, so that nothing is read through `r` after the callback, which may have
    // grown m_running by starting a job.
    Column_animator* owner = r.owner;
    Column_job_ptr keep = r.job;  // the callback may drop the animator's references
    if (job.kind == Column_animator_job::Kind::shift)
      owner->shift_step(job);
    else
      owner->flight_step(job);
    if (job.arrived) {
      job.closed = true;
      finished.push_back(keep);
    }
  }
  if (finished.empty()) return;
  std::erase_if(m_running,
                [&](const Running& r) { return std::find(finished.begin(), finished.end(), r.job) != finished.end(); });
}

// --- pure decisions ---

std::int32_t column_start_units(const Sheet_layout& layout, int index) noexcept {
  if (index <= 0 || index > layout.last_scrolling_column) return 0;
  std::int32_t position = 0;
  for (int i = 0; i < index; ++i) position += layout.column_extent(i, position);
  return position;
}

// The bands cover the slide's path on both sides of the picture, cut short where a neighbouring
// slide has its own picture. Moving left with width 50 from 150 to 100, at x = 120 and without
// neighbours, they are 100 to 120 and 170 to 200.
Shift_fill_bands shift_fill_bands(const Column_animator_job& job, const Shift_neighbour& ahead,
                                  const Shift_neighbour& behind) noexcept {
  const std::int32_t w = job.picture.width();
  const float x = job.x;
  // Truncates just as shift_step() does for the destination, so the bands meet the picture without
  // a gap or an overlap.
  auto t = [](float v) { return static_cast<std::int32_t>(v); };
  Shift_fill_bands b{};
  if (job.distance <= 0) {
    b.first_left = ahead.present ? std::max(t(job.end_x), t(ahead.x) + ahead.width) : t(job.end_x);
    b.first_right = t(x);
    b.second_left = t(x) + w;
    b.second_right = behind.present ? std::min(t(job.start_x) + w, t(behind.x)) : t(job.start_x) + w;
  } else {
    // The mirror image for a move to the right: from 100 to 150 with width 50, at x = 130, the
    // bands are 180 to 200 and 100 to 130.
    b.first_left = t(x) + w;
    b.first_right = ahead.present ? std::min(t(job.end_x) + w, t(ahead.x)) : t(job.end_x) + w;
    b.second_left = behind.present ? std::max(t(job.start_x), t(behind.x) + behind.width) : t(job.start_x);
    b.second_right = t(x);
  }
  return b;
}

// Steps only once the centre has passed the middle of the column hit, so a small movement does not
// swap columns back and forth. With current 2, hit 4 and a column from 100 to 200, a centre at 160
// gives the steps 2 to 3 and 3 to 4; at 140 nothing moves.
int plan_slot_steps(int current, int hit, std::int32_t centre_x, std::int32_t left, std::int32_t right,
                    const std::function<void(int from, int to)>& step) {
  int n = current;
  if (n < 0 || n >= slot_count) return n;
  const std::int32_t middle = left + (right - left) / 2;
  if (centre_x < middle && hit < n) {
    // Off the left edge (no column hit) the column goes first, and no further.
    while (hit < n && n > 0) {
      --n;
      step(n + 1, n);
    }
  } else if (centre_x >= middle && n < hit) {
    while (n < hit && n < slot_count - 1) {
      ++n;
      step(n - 1, n);
    }
  }
  return n;
}

// --- animator ---

Column_animator::Column_animator(Column_animator_host& host, Animation_job_runner& runner,
                                 User_assistance_interface* update_target, Thread_update_queue* queue)
    : m_host(&host), m_runner(&runner), m_update_target(update_target), m_queue(queue) {
  for (int i = 0; i < slot_count; ++i) m_permutation[i] = i;
}

Column_animator::~Column_animator() {
  // The runner may still hold these jobs along with a pointer to this object; the flag makes its
  // next poll drop them without a callback.
  for (const Column_job_ptr& job : m_jobs) job->detached = true;
  if (m_current_job) m_current_job->detached = true;
}

Thread_update_queue& Column_animator::queue() const { return m_queue ? *m_queue : thread_update_queue(); }

Column_animator_job* Column_animator::slot_job_at(int slot) const noexcept {
  return slot >= 0 && slot < slot_count ? m_slot_jobs[slot].get() : nullptr;
}

void Column_animator::start(const Vu_rect& pressed_rect, Vu_point press, Vu_point cursor_screen, int pressed_column) {
  m_dragged_rect = pressed_rect;
  m_press = press;
  m_current_slot = pressed_column;
  // The distance from the column's corner to the press; subtracting it from the cursor keeps the
  // popup under the same grip.
  m_grab_offset = {press.x - pressed_rect.left, press.y - pressed_rect.top};
  Vu_rect picture = pressed_rect;
  picture.right += 1;
  m_host->lift_column(picture, {cursor_screen.x - m_grab_offset.x, cursor_screen.y - m_grab_offset.y});

  for (int i = 0; i < slot_count; ++i) m_permutation[i] = i;
  const Sheet_layout& layout = m_host->working_layout();
  const std::int32_t top = -layout.settings.row_offset - layout.settings.header_extent;
  const std::int32_t bottom = layout.settings.view_height + top;
  const int last = std::min(layout.last_scrolling_column, slot_count - 1);
  // These rectangles are in the order of the columns before any exchange and are not updated
  // later; shift_columns() looks them up through m_permutation.
  std::int32_t position = 0;
  for (int i = 0; i <= last; ++i) {
    const std::int32_t end = position + layout.column_extent(i, position);
    Vu_rect r{position, top, end, bottom};
    layout.rect_to_pixels(r);
    m_column_rects[i] = r;
    position = end;
  }
}

bool Column_animator::on_drag(Vu_point cursor_client, Vu_point cursor_screen, bool dragging) {
  if (!dragging && !m_dragging) return false;
  m_dragging = true;
  m_host->move_popup({cursor_screen.x - m_grab_offset.x, cursor_screen.y - m_grab_offset.y});
  // The centre of the dragged column, not the cursor, decides: cursor 130, grip 20 and width 80
  // give 150.
  const std::int32_t centre_x = cursor_client.x - m_grab_offset.x + m_dragged_rect.width() / 2;

  const Sheet_layout& layout = m_host->working_layout();
  std::uint32_t zone = 0;
  Sheet_cell_ref cell;
  Vu_rect rect;
  // Tested at the height of the press, so vertical movement of the cursor does not change the
  // column found.
  layout.hit_test({centre_x, m_press.y}, zone, cell, rect, 0, nullptr);
  layout.rect_to_pixels(rect);
  rect = normalized(rect);
  m_current_slot = plan_slot_steps(m_current_slot, cell.column, centre_x, rect.left, rect.right,
                                   [this](int from, int to) { shift_columns(from, to); });
  return false;
}

// The dragged column goes from `from` to `to`, so the column standing at `to` slides the other
// way.
void Column_animator::shift_columns(int from, int to) {
  if (from < 0 || to < 0 || from >= slot_count || to >= slot_count) return;
  const Vu_rect picture = m_column_rects[m_permutation[to]];
  // m_slot_jobs is indexed by the slot a slide is heading for. Dragging 2 to 3 stores a slide from
  // 3 to 2 under slot 2; dragging back to 2 finds it there and turns it round, from 2 to 3,
  // starting at wherever it is now.
  Column_job_ptr job = m_slot_jobs[to];
  if (job) {
    std::swap(job->from_slot, job->to_slot);
    std::swap(job->start_x, job->end_x);
    std::swap(job->start_y, job->end_y);
    job->reversed = true;
    job->mover.set_target(job->end_x, job->end_y);
    job->distance = job->to_slot - job->from_slot;
  } else {
    job = std::make_shared<Column_animator_job>(Column_animator_job::Kind::shift);
    job->from_slot = to;
    job->to_slot = from;
    job->distance = job->to_slot - job->from_slot;
    job->picture = picture;
    const Sheet_layout& layout = m_host->working_layout();
    Vu_point start;
    layout.point_to_pixels(start, {column_start_units(layout, to), 0});
    const std::int32_t w = m_dragged_rect.width();
    job->start_x = static_cast<float>(start.x);
    job->start_y = job->end_y = static_cast<float>(picture.top);
    // The neighbour moves by the width of the dragged column, not its own: that is the room being
    // vacated. With width 80 and a start at 180, it ends at 100 or 260.
    job->end_x = from < to ? job->start_x - static_cast<float>(w) : job->start_x + static_cast<float>(w);
    job->x = job->start_x;
    job->y = job->start_y;
    job->mover.set_position(job->start_x, job->start_y);
    job->mover.set_target(job->end_x, job->end_y);
    m_runner->start(job, this);
  }
  m_host->exchange_column_definitions(from, to);
  // Follows the exchange of definitions, so each slot still leads to the rectangle its column had
  // when the drag began.
  std::swap(m_permutation[to], m_permutation[from]);
  m_current_job = job;
  if (std::find(m_jobs.begin(), m_jobs.end(), job) == m_jobs.end()) m_jobs.push_back(job);
  // The old entry is cleared before the new one is written, so a slide is listed only under its
  // present destination.
  m_slot_jobs[to].reset();
  if (job->to_slot >= 0 && job->to_slot < slot_count) m_slot_jobs[job->to_slot] = job;
}

void Column_animator::post_frame(std::unique_ptr<Update_content_command> command) {
  if (!m_update_target) return;
  Thread_update_queue& q = queue();
  q.post(std::make_unique<Update_content_commands>(std::move(command), m_update_target));
  q.wake();
  q.add_command(update_command_kind::repaint_now, m_update_target);
  q.wake();
  // The frame and the repaint command are taken back and handled at once instead of waiting for
  // the queue's delivery. Anything already pending for the target was merged in and comes first.
  // If a wake has delivered the batch, there is nothing to take.
  if (auto batch = q.take_for_target(m_update_target)) m_update_target->on_update_commands(std::move(batch), 0);
}

void Column_animator::shift_step(Column_animator_job& job) {
  if (job.arrived) return;
  Mover2d::Position position;
  job.mover.GetPosition(position);
  job.x = position.first;
  job.y = position.second;

  auto neighbour = [](const Column_animator_job* j) {
    Shift_neighbour n;
    if (j && std::abs(j->distance) == 1) {
      n.present = true;
      n.x = j->x;
      n.width = j->picture.width();
    }
    return n;
  };
  // Looks for a slide coming into the slot this one left, then one slot further back; `ahead` is
  // the slide just beyond the destination. For a slide from 3 to 2 these are slots 3 and 4, and
  // slot 1.
  const Column_animator_job* behind = slot_job_at(job.from_slot);
  if (!behind && job.from_slot - job.distance >= 0) behind = slot_job_at(job.from_slot - job.distance);
  const Column_animator_job* ahead = job.to_slot >= 1 ? slot_job_at(job.to_slot + job.distance) : nullptr;
  const Shift_fill_bands b = shift_fill_bands(job, neighbour(ahead), neighbour(behind));

  const bool at_end = job.x == job.end_x && job.y == job.end_y;
  auto command = std::make_unique<Column_move_frame_command>();
  command->first_fill = {b.first_left, job.picture.top, b.first_right, job.picture.bottom};
  command->second_fill = {b.second_left, job.picture.top, b.second_right, job.picture.bottom};
  command->source = job.picture;
  command->destination = {static_cast<std::int32_t>(job.x), static_cast<std::int32_t>(job.y)};
  command->fill = at_end ? 0 : 1;
  post_frame(std::move(command));

  job.reversed = false;
  if (at_end && job.mover.stopped()) {
    job.arrived = true;
    // The slot is released only if it still holds this job, as another slide may have been entered
    // there since.
    if (job.to_slot >= 0 && job.to_slot < slot_count && m_slot_jobs[job.to_slot].get() == &job)
      m_slot_jobs[job.to_slot].reset();
    m_host->set_loop_flags();
  }
}

void Column_animator::flight_step(Column_animator_job& job) {
  if (job.arrived) return;
  Mover2d::Position position;
  job.mover.GetPosition(position);
  job.x = position.first;
  job.y = position.second;
  m_host->move_popup({static_cast<std::int32_t>(job.x), static_cast<std::int32_t>(job.y)});
  if (job.x == job.end_x && job.y == job.end_y && job.mover.stopped()) job.arrived = true;
}

void Column_animator::clear_drag_dc() {
  m_host->set_loop_flags();
  m_host->hide_popup();
}

void Column_animator::repaint_now() {
  if (!m_update_target) return;
  m_update_target->on_update_commands(
      std::make_unique<Update_content_commands>(update_command_kind::repaint_now, m_update_target), 0);
}

bool Column_animator::finish(const Ui_tick_clock& clock) {
  if (m_current_slot >= 0) {
    const Sheet_layout& layout = m_host->working_layout();
    Vu_point units{0, 0};
    // For a slot past the last scrolling column the flight aims at the layout point 0, 0.
    if (m_current_slot <= layout.last_scrolling_column)
      units = {column_start_units(layout, m_current_slot), -layout.settings.row_offset - layout.settings.header_extent};
    Vu_point target;
    layout.point_to_pixels(target, units);
    // The popup is placed in screen coordinates, so the target has to leave client coordinates
    // before the job is built.
    target = m_host->client_to_screen(target);

    auto job = std::make_shared<Column_animator_job>(Column_animator_job::Kind::flight);
    const Vu_point from = m_host->popup_top_left();
    job->start_x = job->x = static_cast<float>(from.x);
    job->start_y = job->y = static_cast<float>(from.y);
    job->end_x = static_cast<float>(target.x);
    job->end_y = static_cast<float>(target.y);
    job->mover.set_position(job->start_x, job->start_y);
    job->mover.set_target(job->end_x, job->end_y);
    m_runner->start(job, this);
    m_current_job = job;
    m_jobs.insert(m_jobs.begin(), job);
  }

  auto all_closed = [this] {
    return std::all_of(m_jobs.begin(), m_jobs.end(), [](const Column_job_ptr& j) { return j->closed; });
  };
  const std::uint32_t begun = clock();
  // The messages are handled at least once, even with no jobs. Jobs are closed by the runner's
  // poll(), so the wait ends early only if poll() runs during these calls; otherwise
  // longest_finish_ms ends it.
  do {
    m_host->check_message_queue();
    mid_msg_loop_handler();
  } while (!all_closed() && clock() - begun < longest_finish_ms);
  // Whatever did not arrive by now stops where it is.
  for (const Column_job_ptr& j : m_jobs)
    if (!j->closed) j->detached = true;

  // The sheet is repainted while the popup is still up, so the column is drawn in its place before
  // the popup disappears.
  repaint_now();
  clear_drag_dc();
  return false;
}

#pragma once
// The animator thread's hint balloon and progress popup. The balloon
// (`Lesson_hint_frame`) shows the text of a `Lesson_hint_frame_job`: a
// tooltip or a lesson hint; a new job takes it over from the one before,
// and closing a job hides the balloon only while it is that job's. The
// progress popup (`Progress_bar_frame`) shows a bar with a caption near the
// bottom of the screen, at once or after a delay, or a bar that runs by
// itself. Both are borderless tool windows shaped by regions, placed
// without activation, made and destroyed in the animator thread.

#include <windows.h>

#include <cstdint>
#include <string>

#include "assistance/animation_jobs.h"
#include "assistance/progress_popup_rules.h"
#include "assistance/tray/hint_balloon_rules.h"
#include "platform/afx/afxwin.h"

class Animator_windows;
class Lesson_hint_frame;

inline constexpr const char* lesson_hint_title = "lesson_hint_frame";
inline constexpr const char* progress_frame_title = "progress_bar_frame";

class Lesson_hint_frame_job final : public Animation_job {
public:
  Lesson_hint_frame_job(Tray_point anchor, std::string title, std::string body, std::uint32_t flags = 0,
                        long icon = -1);
  // The balloon that shows it (animator thread; set when the job reaches it).
  void attach(Lesson_hint_frame* frame) noexcept { m_frame = frame; }
  // Two updates pending, so that the animator asks once; then the balloon shows it.
  void request_update() override;
  void job_closed() override;
  void step(float) override {}

  const Tray_point anchor;
  const std::string title, body;
  const std::uint32_t flags;
  const long icon;

private:
  Lesson_hint_frame* m_frame = nullptr;
};

// The tooltip manager's opener: the text in the shared balloon, its tail on
// the point, shown by the animator thread (started when it does not run).
// The job, null when the request could not be posted.
[[nodiscard]] Animation_job_ref open_tooltip_balloon(std::int32_t x, std::int32_t y, const std::string& text);

// The guided pointer of a lesson: after a pause of 2 s it glides from where
// the pointer is to the target (a spring to it, stepped by the animator);
// when it is there it tells the assistant thread (code 0x200000) and ends.
// A user who moves the pointer meanwhile gets another pause from there.
class Mouse_move_job final : public Animation_job {
public:
  static constexpr std::uint32_t pause_ms = 2000;
  Mouse_move_job(std::int32_t x, std::int32_t y);
  void request_update() override;
  void step(float) override {}
  [[nodiscard]] Tray_point target() const noexcept { return {m_target_x, m_target_y}; }

private:
  void restart_pause();
  std::int32_t m_target_x, m_target_y;
  std::uint32_t m_pause_started = 0;
  bool m_paused = true;
  std::uint32_t m_last_tick = 0;
  POINT m_placed{};
  physics::Mover2d m_mover;
};
[[nodiscard]] Animation_job_ref make_pointer_job(std::int32_t x, std::int32_t y);

class Lesson_hint_frame : public CWnd {
public:
  explicit Lesson_hint_frame(Animator_windows& owner);
  ~Lesson_hint_frame() override;
  Lesson_hint_frame(const Lesson_hint_frame&) = delete;
  Lesson_hint_frame& operator=(const Lesson_hint_frame&) = delete;

  bool CreateFrame();
  // Lays the job's texts out, reshapes, places and shows the balloon; the job
  // becomes its job.
  void show(Lesson_hint_frame_job& job);
  // Hides the balloon when it shows this job (any job when null).
  void hide(const Lesson_hint_frame_job* job = nullptr);
  [[nodiscard]] const Hint_layout& layout() const noexcept { return m_layout; }
  [[nodiscard]] bool is_hidden() const noexcept { return m_hidden; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void PaintInto(HDC dc, const RECT& update);

  Animator_windows& m_owner;
  HFONT m_title_font = nullptr;
  HFONT m_body_font = nullptr;
  HICON m_app_icon = nullptr;
  std::string m_title, m_body;
  Hint_layout m_layout;
  bool m_hidden = true;
  std::weak_ptr<Animation_job> m_job;
};

class Progress_bar_frame : public CWnd {
public:
  explicit Progress_bar_frame(Animator_windows& owner);
  ~Progress_bar_frame() override;
  Progress_bar_frame(const Progress_bar_frame&) = delete;
  Progress_bar_frame& operator=(const Progress_bar_frame&) = delete;

  bool CreateFrame();
  void start(std::string title, std::string text, std::int32_t minimum, std::int32_t maximum, std::int32_t delay_ms,
             std::uint32_t colour, std::int32_t x, std::int32_t y);
  void advance(std::int32_t step, std::string text);
  void finish();
  [[nodiscard]] const Progress_popup_state& state() const noexcept { return m_state; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void show_now();
  void PaintInto(HDC dc, const RECT& update);

  Animator_windows& m_owner;
  Progress_popup_state m_state;
  HFONT m_title_font = nullptr;
  HFONT m_text_font = nullptr;
};

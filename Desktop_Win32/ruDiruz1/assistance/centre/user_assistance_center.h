#pragma once
// The assistance centre: the assistant and animator threads, each a store
// service with its own message queue, the main thread's queue that they
// answer on, the wake-up of the receivers' windows and the lesson state that
// decides whether the input hooks run.
//
// `centre/`: the assistance centre with its assistant and animator threads (the animator's windows
// and requests are its `Animator_work`, made in the thread; `post_to_animator` starts the threads
// when needed and wakes receiver 3; the informer's tray operations post through it).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "assistance/centre/asr_mailbox.h"

// On from the start; when off, the assistance threads are not started.
extern bool g_bAssistanceThreadsEnabled;

namespace User_assistance {

inline constexpr std::uint32_t code_assistant_started = 1;
inline constexpr std::uint32_t code_animator_started = 2;
inline constexpr std::uint32_t code_assistant_ended = 5;
inline constexpr std::uint32_t code_animator_ended = 6;
inline constexpr std::uint32_t code_quit = 0xFFFFFFFEu;  // -2
inline constexpr std::uint32_t code_services_close = 0xEEEEEEEEu;
inline constexpr std::uint32_t code_services_reset = 0x80000u;
inline constexpr std::uint32_t all_classes = 0xFFFFu;
inline constexpr std::uint32_t code_message_box = 33;

inline constexpr int receiver_main = 1;
inline constexpr int receiver_assistant = 2;
inline constexpr int receiver_animator = 3;

inline constexpr unsigned wm_kick_idle = 0x036A;
inline constexpr unsigned wm_tray_wake = 0x8000 + 100;  // WM_APP + 100

inline constexpr const char* assistant_service_name = "assistant";
inline constexpr const char* animator_service_name = "animator";

// The animator thread's windows and what it does with its requests. Made in
// the thread when it starts and deleted there before it ends, so every window
// it makes lives and dies in that thread.
class Animator_work {
public:
  virtual ~Animator_work() = default;
  // The next request: a wait on the queue while the thread owns no window,
  // else its window loop until a request comes. Null with `quit` set when the
  // loop was asked to end.
  virtual Asr_message_ptr next_request(Asr_mailbox& queue, bool& quit) = 0;
  // A request other than start, stop and services reset; the caller keeps it.
  virtual void carry_out(Asr_message& request) = 0;
  // A services reset: what runs ends (the thread then tells its service it responded).
  virtual void on_services_reset() {}
};
// Makes the work for one run of the thread: its queue, and where it tells the
// window that receiver 3's wake-up goes to (null when it has none).
using Animator_work_factory =
    std::function<std::unique_ptr<Animator_work>(Asr_mailbox& queue, std::function<void(void*)> set_wake_window)>;

class User_assistance_center {
public:
  // Starts a thread running `body`; false when the thread could not be made.
  using Thread_launcher = std::function<bool(std::function<void()> body, std::thread& thread)>;
  using Window_poster = std::function<void(void* window, unsigned message)>;
  using Informer = std::function<void(const std::string& text)>;
  // Shows a box in the main thread and answers the button (IDOK 1, IDYES 6...).
  using Message_box = std::function<long(const std::string& text, long type)>;

  User_assistance_center();
  User_assistance_center(const User_assistance_center&) = delete;
  User_assistance_center& operator=(const User_assistance_center&) = delete;
  // Stops the threads, waiting at most `destroy_wait`.
  ~User_assistance_center();

  void set_main_window(void* window);
  [[nodiscard]] void* main_window() const;
  void set_tray_window(void* window);
  void set_window_poster(Window_poster poster);
  void set_informer(Informer informer);
  void set_message_box(Message_box box);
  // The thread whose idle work shows the boxes (set_main_window records the
  // caller's); other threads post their boxes to it.
  void set_main_thread(std::thread::id id);
  // Shows a text through the installed informer (nothing without one); from
  // another thread than the main one it is posted there and not waited for.
  void inform(const std::string& text);
  // A message box from any thread: shown by the main thread, the caller
  // waiting for its answer; 0 when the centre goes away before it is shown.
  long message_box(const std::string& text, long type);
  void set_thread_launcher(Thread_launcher launcher);
  void set_start_timeout(std::chrono::milliseconds timeout) { m_start_timeout = timeout; }
  // The animator thread's windows, for the runs that start after this call.
  void set_animator_work(Animator_work_factory factory);
  // What the assistant thread carries out (scripts, lessons, forwarded
  // statements), for the runs that start after this call.
  void set_assistant_work(Animator_work_factory factory);
  // The main thread's share of the requests other than message boxes
  // (statements, deferred calls, the lesson's target), carried out by idle work.
  using Main_handler = std::function<void(Asr_message& request)>;
  void set_main_handler(Main_handler handler);
  // A request for the main thread, carried out by its idle work; false when dropped.
  bool post_to_main(Asr_message_ptr request);
  template <class T>
  bool post_to_main(std::unique_ptr<T> request) {
    return post_to_main(Asr_message_ptr(request.release()));
  }
  // A request for the assistant thread when it runs; dropped (false) when not.
  bool post_to_assistant(Asr_message_ptr request);
  template <class T>
  bool post_to_assistant(std::unique_ptr<T> request) {
    return post_to_assistant(Asr_message_ptr(request.release()));
  }

  // Starts the thread when it does not run and waits for its start message;
  // true when it runs.
  bool start_assistant_thread();
  bool start_animator_thread();
  [[nodiscard]] bool has_assistant_thread() const;
  [[nodiscard]] bool has_animator_thread() const;

  // The main thread's share: carries out one message queued for it; true
  // when it took one (more idle work wanted).
  bool on_idle();

  // The stop message to every assistance thread's queue.
  void request_services_close();
  // A services-reset request to every assistance thread's queue; wakes receiver 3.
  void request_services_reset();
  // Stops the threads and waits for them, at most `timeout`; false when one
  // still runs then (it is left to end on its own).
  bool stop_threads(std::chrono::milliseconds timeout);

  // After a message was queued for a receiver: wakes that receiver's window.
  void wake_receiver_window(int receiver);

  // A request for the animator thread, started with the assistant thread
  // when they do not run. When assistance is off or a start fails the request
  // is dropped, the failure text shown and false returned; else it is queued
  // and receiver 3 woken.
  bool post_to_animator(Asr_message_ptr request, const std::string& failure_text);
  template <class T>
  bool post_to_animator(std::unique_ptr<T> request, const std::string& failure_text) {
    return post_to_animator(Asr_message_ptr(request.release()), failure_text);
  }
  // A request for the animator thread when it runs; dropped (false) when not.
  bool post_to_running_animator(Asr_message_ptr request);
  template <class T>
  bool post_to_running_animator(std::unique_ptr<T> request) {
    return post_to_running_animator(Asr_message_ptr(request.release()));
  }

  // Lesson state: the input hooks are called only while a lesson is guided
  // or steps are recorded.
  int guided_input_count = 0;
  bool guided_button = false;
  bool recording_steps = false;
  [[nodiscard]] bool lesson_watches_input() const { return guided_input_count > 0 || guided_button; }
  // No lesson is carried by this program: nothing is consumed.
  bool watch_lesson_input(const void* msg) { return false; }
  bool record_lesson_step(const void* msg) { return false; }

  // The tooltips (the program's tooltip manager): opened in idle time, all
  // closed by a mouse move.
  void close_all_tooltips();
  void show_due_tooltips();
  // The assistant's keyboard filter: this program carries none.
  [[nodiscard]] bool has_keyboard_filter() const { return false; }
  bool process_key_down(unsigned virtual_key, int flags) { return false; }

  static constexpr std::chrono::milliseconds destroy_wait{2000};

  struct Shared;
  struct Thread_state;

private:
  bool start_thread(Thread_state& state);
  // A message for the main thread taken off its queue: carried out, then it goes.
  void carry_out_main(Asr_message_ptr message);
  [[nodiscard]] bool in_main_thread() const;
  long show_box(const std::string& text, long type);
  void join_finished();

  // Starts, joins and posts from any thread.
  std::recursive_mutex m_threads_mutex;
  Animator_work_factory m_animator_work;
  Animator_work_factory m_assistant_work;

  std::shared_ptr<Shared> m_shared;
  std::unique_ptr<Thread_state> m_assistant;
  std::unique_ptr<Thread_state> m_animator;
  Thread_launcher m_launcher;
  std::chrono::milliseconds m_start_timeout{10000};
};

// The program's assistance centre.
User_assistance_center& assistance_center();

// Start-up: the assistant thread and then the animator thread, each unless it
// runs already; false when assistance is off or a start failed.
bool start_assistance_threads(User_assistance_center& centre);
// The same at the program's start: a failure is shown through the informer (" FAILED").
bool start_assistance_threads_or_inform(User_assistance_center& centre);

}  // namespace User_assistance

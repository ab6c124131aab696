/*
 * Runs two worker threads, assistant and animator, and carries messages between them and the main
 * thread. Requests for a worker go into the queue of its current run; start and end news, boxes
 * and other main-thread requests go into one main queue, which idle work, thread starts and stops
 * all take from. Shared and Run are held by shared pointers, so a thread may outlive the centre. A
 * recursive mutex orders starts, joins and posts to the workers, window_mutex guards windows and
 * callbacks, and answer_mutex the replies to boxes.
 */
#include "assistance/centre/user_assistance_center.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <vector>

#include "assistance/tooltip_manager.h"
#include "platform/kernel/transactions/store_services.h"

bool g_bAssistanceThreadsEnabled = true;

namespace User_assistance {

namespace {

constexpr std::chrono::milliseconds stop_check{50};
constexpr std::chrono::milliseconds idle_wait{1000};

}  // namespace

// What the threads share with the centre; they hold it, so a thread that
// outlives the centre still has its queues.
struct User_assistance_center::Shared {
  Asr_mailbox main_queue{receiver_main};
  std::mutex window_mutex;
  void* main_window = nullptr;
  void* tray_window = nullptr;
  Window_poster poster;
  Informer informer;
  Message_box message_box;
  Main_handler main_handler;
  std::thread::id main_thread;
  // Boxes asked from other threads wait here for their answer.
  std::mutex answer_mutex;
  std::condition_variable answered;
  bool closing = false;

  // The poster runs with window_mutex held, so it must not call back into anything here that takes
  // that mutex. Receiver 2, the assistant, has no window and nothing is posted for it.
  void wake(int receiver) {
    std::lock_guard lock(window_mutex);
    if (!poster) return;
    if (receiver == receiver_main && main_window)
      poster(main_window, wm_kick_idle);
    else if (receiver == receiver_animator && tray_window)
      poster(tray_window, wm_tray_wake);
  }
};

struct User_assistance_center::Thread_state {
  struct Run {
    // Each start makes a new queue, so requests left over from an ended run never reach the next
    // one.
    Asr_mailbox queue{0};
    std::atomic<bool> finished{false};
  };
  const char* name;
  std::uint32_t start_code;
  std::uint32_t end_code;
  std::shared_ptr<Run> run;  // null while not started
  std::thread thread;

  Thread_state(const char* n, std::uint32_t start, std::uint32_t end) : name(n), start_code(start), end_code(end) {}
  [[nodiscard]] bool running() const { return run && !run->finished.load(); }
};

namespace {

// The start message goes out only after the work is made, so a caller that waited for it knows the
// work exists.
void thread_body(std::shared_ptr<User_assistance_center::Shared> shared,
                 std::shared_ptr<User_assistance_center::Thread_state::Run> run, std::string name,
                 std::uint32_t start_code, std::uint32_t end_code, Animator_work_factory make_work) {
  try {
    kernel::Store_service_registration service(kernel::store_services, name);
    std::unique_ptr<Animator_work> work;
    if (make_work)
      work = make_work(run->queue, [shared](void* window) {
        std::lock_guard lock(shared->window_mutex);
        shared->tray_window = window;
      });
    shared->main_queue.post(make_asr_message<Asr_message>(start_code, all_classes));
    shared->wake(receiver_main);
    // Ends at the stop message only: the services' stop bit also comes with a
    // reset while the program keeps running.
    for (;;) {
      bool quit = false;
      // A null without quit only means that nothing came, and the loop goes on. Without work the
      // thread just waits for stop and reset messages and drops other requests.
      Asr_message_ptr m = work ? work->next_request(run->queue, quit) : run->queue.wait(idle_wait);
      if (quit) break;
      if (!m) continue;
      const std::uint32_t code = m->code;
      if (code == code_services_close || code == code_quit) break;
      if (code == code_services_reset) {
        if (work) work->on_services_reset();
        service.respond();
      } else if (work) {
        work->carry_out(*m);
      }
    }
    // Its windows go before the thread says it ended.
    work.reset();
  } catch (...) {
    // When making the work throws, start_thread receives this code in place of the start message
    // and need not wait for its timeout. The work and the service registration are locals of the
    // try block and are already gone here.
    shared->main_queue.post(make_asr_message<Asr_message>(code_quit, all_classes));
  }
  shared->main_queue.post(make_asr_message<Asr_message>(end_code, all_classes));
  // Set after the end message is queued, so whoever sees the thread as ended can already find that
  // message. The wake that follows needs window_mutex, which a caller joining this thread must
  // therefore not hold.
  run->finished.store(true);
  shared->wake(receiver_main);
}

bool launch_std_thread(std::function<void()> body, std::thread& thread) {
  try {
    thread = std::thread(std::move(body));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace

User_assistance_center::User_assistance_center()
    : m_shared(std::make_shared<Shared>()),
      m_assistant(std::make_unique<Thread_state>(assistant_service_name, code_assistant_started, code_assistant_ended)),
      m_animator(std::make_unique<Thread_state>(animator_service_name, code_animator_started, code_animator_ended)),
      m_launcher(launch_std_thread) {}

// A worker waiting in message_box can still get its answer while stop_threads serves the main
// queue; callers left waiting after that are released by `closing` and get 0. A thread that missed
// the timeout is detached, because destroying a joinable std::thread ends the program.
User_assistance_center::~User_assistance_center() {
  stop_threads(destroy_wait);
  {
    std::lock_guard lock(m_shared->answer_mutex);
    m_shared->closing = true;
  }
  m_shared->answered.notify_all();
  for (Thread_state* t : {m_assistant.get(), m_animator.get()})
    if (t->thread.joinable()) t->thread.detach();
}

void User_assistance_center::set_main_window(void* window) {
  std::lock_guard lock(m_shared->window_mutex);
  m_shared->main_window = window;
  m_shared->main_thread = std::this_thread::get_id();
}

void* User_assistance_center::main_window() const {
  std::lock_guard lock(m_shared->window_mutex);
  return m_shared->main_window;
}

void User_assistance_center::set_tray_window(void* window) {
  std::lock_guard lock(m_shared->window_mutex);
  m_shared->tray_window = window;
}

void User_assistance_center::set_window_poster(Window_poster poster) {
  std::lock_guard lock(m_shared->window_mutex);
  m_shared->poster = std::move(poster);
}

void User_assistance_center::set_informer(Informer informer) {
  std::lock_guard lock(m_shared->window_mutex);
  m_shared->informer = std::move(informer);
}

void User_assistance_center::set_message_box(Message_box box) {
  std::lock_guard lock(m_shared->window_mutex);
  m_shared->message_box = std::move(box);
}

void User_assistance_center::set_main_thread(std::thread::id id) {
  std::lock_guard lock(m_shared->window_mutex);
  m_shared->main_thread = id;
}

namespace {

// Shared by the asking thread and the main thread; both fields are read and written under
// answer_mutex.
struct Box_answer {
  bool done = false;
  long result = 0;
};

// A box asked by another thread; `answer` is null when nobody waits for it.
struct Asr_message_box_request : Asr_message {
  Asr_message_box_request(std::string t, long ty, std::shared_ptr<Box_answer> a)
      : Asr_message(code_message_box, all_classes), text(std::move(t)), type(ty), answer(std::move(a)) {}
  std::string text;
  long type;
  std::shared_ptr<Box_answer> answer;
};

}  // namespace

// Until a main thread is recorded every caller counts as main, so boxes are shown at once instead
// of being queued.
bool User_assistance_center::in_main_thread() const {
  std::lock_guard lock(m_shared->window_mutex);
  return m_shared->main_thread == std::thread::id() || m_shared->main_thread == std::this_thread::get_id();
}

// The callbacks are copied and then called without the mutex, since a box may stay open for long
// and its callback may use the centre again. Without a box callback the text goes to the informer,
// if there is one, and the answer is 1.
long User_assistance_center::show_box(const std::string& text, long type) {
  Informer informer;
  Message_box box;
  {
    std::lock_guard lock(m_shared->window_mutex);
    informer = m_shared->informer;
    box = m_shared->message_box;
  }
  if (box) return box(text, type);
  if (informer) informer(text);
  return 1;  // IDOK
}

void User_assistance_center::inform(const std::string& text) {
  if (in_main_thread()) {
    show_box(text, 0);
    return;
  }
  if (m_shared->main_queue.post(make_asr_message<Asr_message_box_request>(text, 0, nullptr)))
    wake_receiver_window(receiver_main);
}

long User_assistance_center::message_box(const std::string& text, long type) {
  if (in_main_thread()) return show_box(text, type);
  auto answer = std::make_shared<Box_answer>();
  // Keeps the mutex and the condition variable alive if the centre is destroyed during the wait.
  const std::shared_ptr<Shared> shared = m_shared;
  if (!shared->main_queue.post(make_asr_message<Asr_message_box_request>(text, type, answer))) return 0;
  wake_receiver_window(receiver_main);
  std::unique_lock lock(shared->answer_mutex);
  // All waiting callers share one condition variable, so each checks its own answer. An answer
  // given before closing still counts.
  shared->answered.wait(lock, [&] { return answer->done || shared->closing; });
  return answer->done ? answer->result : 0;
}

// Accepts null, because stop_threads passes on whatever its timed wait returned. Start and end
// messages taken here go to the main handler like other requests.
void User_assistance_center::carry_out_main(Asr_message_ptr m) {
  if (!m) return;
  if (auto* box = dynamic_cast<Asr_message_box_request*>(m.get())) {
    // The box is shown before answer_mutex is taken, as an open box would otherwise hold up
    // callers waiting for other answers.
    const long result = show_box(box->text, box->type);
    if (box->answer) {
      std::lock_guard lock(m_shared->answer_mutex);
      box->answer->done = true;
      box->answer->result = result;
    }
    m_shared->answered.notify_all();
  } else {
    Main_handler handler;
    {
      std::lock_guard lock(m_shared->window_mutex);
      handler = m_shared->main_handler;
    }
    if (handler) handler(*m);
  }
}

void User_assistance_center::set_main_handler(Main_handler handler) {
  std::lock_guard lock(m_shared->window_mutex);
  m_shared->main_handler = std::move(handler);
}

bool User_assistance_center::post_to_main(Asr_message_ptr request) {
  if (!request) return false;
  if (!m_shared->main_queue.post(std::move(request))) return false;
  wake_receiver_window(receiver_main);
  return true;
}

bool User_assistance_center::post_to_assistant(Asr_message_ptr request) {
  if (!request) return false;
  // Held over the check and the post, so the run cannot be joined and reset in between.
  std::lock_guard guard(m_threads_mutex);
  if (!m_assistant->running()) return false;
  m_assistant->run->queue.post(std::move(request));
  return true;
}

void User_assistance_center::set_thread_launcher(Thread_launcher launcher) {
  m_launcher = launcher ? std::move(launcher) : Thread_launcher(launch_std_thread);
}

void User_assistance_center::set_animator_work(Animator_work_factory factory) {
  std::lock_guard lock(m_threads_mutex);
  m_animator_work = std::move(factory);
}

void User_assistance_center::set_assistant_work(Animator_work_factory factory) {
  std::lock_guard lock(m_threads_mutex);
  m_assistant_work = std::move(factory);
}

bool User_assistance_center::has_assistant_thread() const { return m_assistant->running(); }
bool User_assistance_center::has_animator_thread() const { return m_animator->running(); }

bool User_assistance_center::start_assistant_thread() { return start_thread(*m_assistant); }
bool User_assistance_center::start_animator_thread() { return start_thread(*m_animator); }

// Holds the threads mutex through the whole wait, up to m_start_timeout, so other starts and posts
// to the workers wait as well. After a timeout `run` stays set: a thread that is merely slow
// counts as running, and a later call returns true at once.
bool User_assistance_center::start_thread(Thread_state& state) {
  std::lock_guard guard(m_threads_mutex);
  if (state.running()) return true;
  // The launcher assigns to state.thread, and assigning over a joinable std::thread ends the
  // program, so an ended run is joined first.
  join_finished();
  auto run = std::make_shared<Thread_state::Run>();
  Animator_work_factory work = &state == m_animator.get() ? m_animator_work : m_assistant_work;
  if (!m_launcher([shared = m_shared, run, name = std::string(state.name), start = state.start_code,
                   end = state.end_code, work = std::move(work)] { thread_body(shared, run, name, start, end, work); },
                  state.thread))
    return false;
  state.run = run;
  // Boxes that other threads asked for meanwhile go back to the queue for the
  // main thread's idle work (this may be another thread).
  std::vector<Asr_message_ptr> boxes;
  const auto wait_start = [&]() -> bool {
    // One deadline covers all the waits: with 10 s allowed, a message after 4 s leaves 6 s for the
    // rest.
    const auto deadline = std::chrono::steady_clock::now() + m_start_timeout;
    for (;;) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return false;
      Asr_message_ptr m =
          m_shared->main_queue.wait(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
      if (!m) continue;
      // The asking thread keeps waiting until this start is over. Work being made must therefore
      // not wait for a box: its start message could not come before the deadline.
      if (m->code == code_message_box) {
        boxes.push_back(std::move(m));
        continue;
      }
      const std::uint32_t code = m->code;
      m.reset();
      // While the assistant starts, code 1 ends the wait with success and 5 or 6 is passed over; 2
      // is reported as a wrong message and the wait goes on.
      if (code == state.start_code) return true;
      if (code == code_quit) {
        inform("Error");
        return false;
      }
      // End messages of an earlier run are no news; anything else is.
      if (code != code_assistant_ended && code != code_animator_ended)
        inform(state.start_code == code_assistant_started ? "Wrong message @@123@@" : "Wrong message @@124@@");
    }
  };
  const bool started = wait_start();
  for (Asr_message_ptr& m : boxes) {
    // Boxes go back in the order they were taken, with links cleared and marks reset before the
    // second post.
    m->unposted = 1;
    m->queued = 0;
    m->to_head = m->to_tail = nullptr;
    m_shared->main_queue.post(std::move(m));
  }
  if (!boxes.empty()) wake_receiver_window(receiver_main);
  return started;
}

// Joins only threads that have set `finished`, so it never waits for one still at work. Dropping
// the run also drops the unread requests in its queue.
void User_assistance_center::join_finished() {
  std::lock_guard guard(m_threads_mutex);
  for (Thread_state* t : {m_assistant.get(), m_animator.get()}) {
    if (t->run && t->run->finished.load()) {
      if (t->thread.joinable()) t->thread.join();
      t->run.reset();
    }
  }
}

// The end message is queued just before `finished` is set, so an ended thread may be joined only
// by a later call that takes a message.
bool User_assistance_center::on_idle() {
  Asr_message_ptr m = m_shared->main_queue.poll();
  if (!m) return false;
  carry_out_main(std::move(m));
  join_finished();
  return true;
}

void User_assistance_center::request_services_close() {
  std::unique_lock guard(m_threads_mutex);
  for (Thread_state* t : {m_assistant.get(), m_animator.get()})
    if (t->run) t->run->queue.post(make_asr_message<Asr_message>(code_services_close, all_classes));
  guard.unlock();
  wake_receiver_window(receiver_animator);
}

void User_assistance_center::request_services_reset() {
  std::unique_lock guard(m_threads_mutex);
  for (Thread_state* t : {m_assistant.get(), m_animator.get()})
    if (t->run) t->run->queue.post(make_asr_message<Asr_message>(code_services_reset, all_classes));
  guard.unlock();
  // The animator may wait in its window loop: it answers only when woken.
  wake_receiver_window(receiver_animator);
}

// Serves the main queue while waiting, as a worker blocked in message_box would otherwise not
// reach its stop message. Boxes are thus shown in the calling thread, and one left open can carry
// the call past its timeout.
bool User_assistance_center::stop_threads(std::chrono::milliseconds timeout) {
  if (!m_assistant->running() && !m_animator->running()) {
    join_finished();
    return true;
  }
  request_services_close();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (m_assistant->running() || m_animator->running()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      join_finished();
      return false;
    }
    // With 2000 ms allowed each wait is at most 50 ms; with 30 ms left it is at most 30.
    const auto slice = std::min(stop_check, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
    carry_out_main(m_shared->main_queue.wait(slice));
  }
  join_finished();
  return true;
}

void User_assistance_center::wake_receiver_window(int receiver) { m_shared->wake(receiver); }

bool User_assistance_center::post_to_animator(Asr_message_ptr request, const std::string& failure_text) {
  if (!request) return false;
  {
    std::lock_guard guard(m_threads_mutex);
    if (start_assistance_threads(*this) && m_animator->run) m_animator->run->queue.post(std::move(request));
  }
  // A request still set here was not queued, since the move into post leaves it null. The text is
  // shown after this function's lock is released, because a box may stay open.
  if (request) {
    request.reset();
    inform(failure_text);
    return false;
  }
  wake_receiver_window(receiver_animator);
  return true;
}

bool User_assistance_center::post_to_running_animator(Asr_message_ptr request) {
  if (!request) return false;
  {
    std::lock_guard guard(m_threads_mutex);
    if (m_animator->running()) m_animator->run->queue.post(std::move(request));
  }
  if (request) {
    request.reset();
    return false;
  }
  wake_receiver_window(receiver_animator);
  return true;
}

void User_assistance_center::close_all_tooltips() { tooltip_manager().close_all_tooltips(); }

void User_assistance_center::show_due_tooltips() { tooltip_manager().show_due_tooltips(); }

// Built at the first call and destroyed at program exit, where the destructor may wait up to
// destroy_wait for the threads.
User_assistance_center& assistance_center() {
  static User_assistance_center centre;
  return centre;
}

// A failed animator start leaves the assistant running, so a later call tries only the animator
// again.
bool start_assistance_threads(User_assistance_center& centre) {
  if (!g_bAssistanceThreadsEnabled) return false;
  if (!centre.has_assistant_thread() && !centre.start_assistant_thread()) return false;
  if (!centre.has_animator_thread() && !centre.start_animator_thread()) return false;
  return true;
}

bool start_assistance_threads_or_inform(User_assistance_center& centre) {
  if (start_assistance_threads(centre)) return true;
  centre.inform(" FAILED");
  return false;
}

}  // namespace User_assistance

#include "script/system_objects/user_assistant.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "assistance/asr_assistance_messages.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_member_table.h"
#include "platform/kernel/basic/basic_new.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/store_vm.h"

using namespace User_assistance;

namespace {

constexpr std::uint32_t button_up = 0x0202;  // WM_LBUTTONUP: the guided push ends with it
constexpr std::chrono::milliseconds idle_wait{1000};
constexpr std::chrono::milliseconds guide_slice{50};

std::mutex g_controls_lock;
Lesson_controls g_controls;

Lesson_controls controls() {
  std::lock_guard lock(g_controls_lock);
  return g_controls;
}

// The assistant thread's queue while it carries out a request: a guide waits on it.
thread_local Asr_mailbox* t_assistant_queue = nullptr;

// A fresh copy of a request taken while a guide waited, to be queued again after it.
Asr_message_ptr copy_of(const Asr_message& m) {
  if (auto* t = dynamic_cast<const Asr_text_message*>(&m)) {
    auto c = std::make_unique<Asr_text_message>(t->code, t->text, t->class_flags);
    c->delay_ms = t->delay_ms;
    c->context = t->context;
    c->options = t->options;
    return Asr_message_ptr(c.release());
  }
  if (auto* call = dynamic_cast<const Asr_call_message*>(&m)) return make_asr_message<Asr_call_message>(call->call);
  if (dynamic_cast<const Asr_animation_job_message*>(&m)) return nullptr;
  return make_asr_message<Asr_message>(m.code, m.class_flags);
}

class Assistant_work final : public Animator_work {
public:
  explicit Assistant_work(Asr_mailbox& queue) : m_queue(queue) {}

  Asr_message_ptr next_request(Asr_mailbox& queue, bool&) override { return queue.wait(idle_wait); }

  void carry_out(Asr_message& request) override {
    t_assistant_queue = &m_queue;
    struct Reset {
      ~Reset() { t_assistant_queue = nullptr; }
    } reset;
    switch (request.code) {
      case asr_code::basic_statement:
      case asr_code::deferred_call:
        forward(request);
        return;
      case asr_code::run_script:
      case asr_code::run_script_and_report:
      case asr_code::run_lesson:
      case asr_code::evaluate:
        if (auto* t = dynamic_cast<Asr_text_message*>(&request))
          run(t->text, request.code == asr_code::run_script_and_report);
        return;
      default:
        return;
    }
  }

private:
  // After its delay, to the main thread.
  void forward(const Asr_message& request) {
    Asr_message_ptr copy = copy_of(request);
    if (!copy) return;
    if (auto* t = dynamic_cast<Asr_text_message*>(copy.get()); t && t->delay_ms > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(t->delay_ms));
    assistance_center().post_to_main(std::move(copy));
  }

  // In the thread's own interpreter; a failure is told to the user and ends only the script.
  void run(const std::string& text, bool report) {
    if (!m_basic) m_basic = std::make_unique<Viz_interpreter>();
    std::string answer;
    try {
      if (report)
        answer = m_basic->Evaluate(text).to_string();
      else
        m_basic->EvaluateCode(text);
    } catch (const basic_exeption& e) {
      answer = e.what();
      if (!report) assistance_center().inform(answer);
    }
    if (!report) return;
    assistance_center().post_to_main(make_asr_message<Asr_text_message>(asr_code::message_box, answer, 0xffff));
    assistance_center().post_to_main(make_asr_message<Asr_message>(asr_code::report_shown, 0xffff));
  }

  Asr_mailbox& m_queue;
  std::unique_ptr<Viz_interpreter> m_basic;
};

bool threads_usable(const char* failure) {
  if (start_assistance_threads(assistance_center())) return true;
  assistance_center().inform(failure);
  return false;
}

std::string text_arg(std::span<basic_value> args, std::size_t i) {
  return i < args.size() ? args[i].to_string() : std::string();
}
std::int64_t int_arg(std::span<basic_value> args, std::size_t i) { return i < args.size() ? args[i].to_int() : 0; }

class iUser_assistant final : public Basic_object {
public:
  [[nodiscard]] std::string_view basic_type_name() const override { return "UserAssistant"; }
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override {
    const auto is = [&](std::string_view member, std::size_t least, std::size_t most) {
      if (!basic_names_equal(name, member)) return false;
      check_member_arguments(member, args.size(), least, most);
      return true;
    };
    if (is("RunLesson", 1, 1)) {
      result = basic_value::from_bool(run_lesson(text_arg(args, 0)));
    } else if (is("PostCommand", 3, 4)) {
      result = basic_value::from_bool(post_command(args[0], text_arg(args, 1), int_arg(args, 2), int_arg(args, 3)));
    } else if (is("Stop", 0, 0)) {
      assistance_center().stop_threads(User_assistance_center::destroy_wait);
      assistance_center().inform("Assistance thread exited");
      result = basic_value::from_int(1);
    } else if (is("StartupMultithreads", 1, 1) || is("StartupAsrMultithreads", 1, 1) || is("RunScript", 2, 2) ||
               is("AsrTest", 1, 1) || is("AsrTestGo", 1, 1) || is("GetBadKeysCount", 0, 0) ||
               is("GetLastSystemSignalTick", 1, 1) || is("SetKeyboardFilter", 1, 3)) {
      // no additional assistant threads and no keyboard filter in this program
      result = basic_value::from_int(0);
    } else if (is("ShowTestSymbol", 1, 1)) {
      result = basic_value::from_int(1);
    } else {
      return false;
    }
    return true;
  }

private:
  static bool run_lesson(const std::string& script) {
    if (!threads_usable("iUser_assistant::run_lesson FAILED")) return false;
    return assistance_center().post_to_assistant(make_asr_message<Asr_text_message>(asr_code::run_lesson, script));
  }
  static bool post_command(const basic_value& context, const std::string& script, std::int64_t timeout,
                           std::int64_t options) {
    if (!threads_usable("iUser_assistant::post_command FAILED")) return false;
    auto m = std::make_unique<Asr_text_message>(asr_code::basic_statement, script);
    m->delay_ms = static_cast<std::int32_t>(std::clamp<std::int64_t>(timeout, 0, 0x7FFFFFFF));
    m->context = context;
    m->options = static_cast<std::int32_t>(options);
    return assistance_center().post_to_assistant(std::move(m));
  }
};

class iUser_guide final : public Basic_object {
public:
  [[nodiscard]] std::string_view basic_type_name() const override { return "UserGuide"; }
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override {
    if (basic_names_equal(name, "PushButton")) {
      check_member_arguments("PushButton", args.size(), 1, 3);
      result = basic_value::from_bool(push_button(static_cast<std::int32_t>(args[0].to_long())));
      return true;
    }
    if (basic_names_equal(name, "TestGravity")) {
      check_member_arguments("TestGravity", args.size(), 0, 0);
      assistance_center().post_to_running_animator(make_asr_message<Asr_message>(40, 0xffff));
      result = basic_value::from_int(0);
      return true;
    }
    return false;
  }

private:
  // True when the pointer arrived and the button was pushed; false when the
  // user pushed it first, or the wait ran out or was stopped.
  static bool push_button(std::int32_t id) {
    Asr_mailbox* queue = t_assistant_queue;
    if (!queue) throw basic_exeption(basic_error::bad_arguments, "UserGuide.PushButton runs in a lesson");
    const Lesson_controls c = controls();
    std::int32_t x = 0, y = 0;
    if (!c.centre_of || !c.centre_of(id, x, y))
      throw basic_exeption(basic_error::bad_arguments, "UserGuide.PushButton: no button " + std::to_string(id));
    User_assistance_center& centre = assistance_center();
    centre.post_to_main(make_asr_message<Asr_target_message>(id, button_up));
    Animation_job_ref job = c.pointer_job ? c.pointer_job(x, y) : nullptr;
    if (!job) return false;
    centre.post_to_main(make_asr_message<Asr_animation_job_message>(asr_code::current_job, job));
    centre.post_to_animator(make_asr_message<Asr_animation_job_message>(asr_code::start_job, job),
                            "UserGuide.PushButton FAILED");
    const bool arrived = wait_for_arrival(*queue, *job);
    job->close();
    if (arrived && c.press)
      centre.post_to_main(make_asr_message<Asr_call_message>([press = c.press, id] { press(id); }));
    centre.post_to_main(make_asr_message<Asr_message>(asr_code::report_shown, 0xffff));
    return arrived;
  }

  // Other requests that come meanwhile are queued again afterwards; a stop ends the wait.
  static bool wait_for_arrival(Asr_mailbox& queue, const Animation_job& job) {
    std::vector<Asr_message_ptr> later;
    bool arrived = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(guide_wait_limit_ms);
    while (!job.is_closed() && std::chrono::steady_clock::now() < end) {
      Asr_message_ptr m = queue.wait(guide_slice);
      if (!m) continue;
      const std::uint32_t code = m->code;
      if (code == asr_code::pointer_arrived) {
        arrived = true;
        break;
      }
      if (Asr_message_ptr copy = copy_of(*m)) later.push_back(std::move(copy));
      if (code == code_services_close || code == code_quit) break;
    }
    for (Asr_message_ptr& m : later) queue.post(std::move(m));
    return arrived;
  }
};

}  // namespace

void set_lesson_controls(Lesson_controls c) {
  std::lock_guard lock(g_controls_lock);
  g_controls = std::move(c);
}

void Lesson_watch::input(std::uint32_t message, std::int32_t control_id) {
  if (!pointer_job || message != awaited_message || control_id != target_id || target_id == 0) return;
  // the user did what the lesson waits for before the pointer arrived
  pointer_job->close();
  pointer_job.reset();
}

Lesson_watch& lesson_watch() {
  static Lesson_watch watch;
  return watch;
}

std::unique_ptr<Animator_work> make_assistant_work(Asr_mailbox& queue, std::function<void(void*)>) {
  return std::make_unique<Assistant_work>(queue);
}

User_assistance_center::Main_handler make_main_assistance_handler(Statement_runner run_statement) {
  return [run = std::move(run_statement)](Asr_message& m) {
    User_assistance_center& centre = assistance_center();
    switch (m.code) {
      case asr_code::basic_statement:
        if (auto* t = dynamic_cast<Asr_text_message*>(&m); t && run) run(t->text, t->context);
        return;
      case asr_code::deferred_call:
        if (auto* c = dynamic_cast<Asr_call_message*>(&m); c && c->call) c->call();
        return;
      case asr_code::message_box:
        if (auto* t = dynamic_cast<Asr_text_message*>(&m)) centre.inform(t->text);
        return;
      case asr_code::lesson_target:
        if (auto* t = dynamic_cast<Asr_target_message*>(&m)) {
          lesson_watch().target_id = t->target_id;
          lesson_watch().awaited_message = t->awaited_message;
          centre.guided_button = true;
        }
        return;
      case asr_code::current_job:
        if (auto* j = dynamic_cast<Asr_animation_job_message*>(&m)) lesson_watch().pointer_job = j->job;
        return;
      case asr_code::report_shown:
        centre.guided_button = false;
        lesson_watch().pointer_job.reset();
        return;
      default:
        return;
    }
  };
}

void register_assistance_script_types() {
  static const bool registered = [] {
    const bool a = register_basic_creatable_type("UserAssistant",
                                                 [] { return basic_object_ref(std::make_shared<iUser_assistant>()); });
    const bool g =
        register_basic_creatable_type("UserGuide", [] { return basic_object_ref(std::make_shared<iUser_guide>()); });
    return a && g;
  }();
  (void)registered;
}

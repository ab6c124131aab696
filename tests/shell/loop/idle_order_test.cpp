/*
 * Runs the idle pass, the startup sequence, the reload's file moves and some small parsing and key
 * rules against fakes that write down each call, so that the order of steps can be compared as a
 * list. Deferred work reaches the idle pass through global request pointers: a pass takes a
 * request, clears it and then calls the matching step. Because those globals outlive a test, the
 * IdleOrder fixture resets them before and after each one. The public fields of the fakes set the
 * answers to the questions that the code under test asks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_debug.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/transactions/qserver_exception.h"
#include "shell/loop/idle_order.h"
#include "shell/loop/reload_files.h"
#include "shell/loop/startup_sequence.h"

namespace {

// The hot key cases count on from this value: + 1 and + 2 are hot keys too, + 3 is not.
constexpr unsigned VK_F4_CODE = 0x73;

// The pointers serve as identities only and must not be dereferenced. n must not be 0, because
// that gives a null pointer, which stands for no request.
CVQSuperDoc* fake_doc(int n) { return reinterpret_cast<CVQSuperDoc*>(static_cast<std::uintptr_t>(0x1000 * n)); }

// Steps append a word to the log, while most of the yes/no questions are answered from a field
// without a log entry. assistance_on_idle and timer_manager_on_idle do both, since they are steps
// whose result also tells whether more idle time is wanted.
class Logging_steps : public iIdle_steps {
public:
  std::vector<std::string> log;
  // The defaults describe an ordinary pass: everything is permitted, no auto save is due and
  // nobody asks for more idle time.
  bool commit_due = true, draw = true, auto_due = false, bound = true, open = true, timers = true, timer_more = false,
       assistance_more = false, throw_in_core = false;
  // When set, save_as copies it into the close request, so that a new request appears in the
  // middle of a pass.
  CVQSuperDoc* set_close_during_save_as = nullptr;

  bool assistance_on_idle() override {
    log.push_back("assistance");
    return assistance_more;
  }
  bool http_commit_due() override { return commit_due; }
  void run_http_commit() override { log.push_back("http_commit"); }
  void save_as(CVQSuperDoc*) override {
    log.push_back("save_as");
    if (set_close_during_save_as) g_pDocument2Close = set_close_during_save_as;
  }
  void save(CVQSuperDoc*) override { log.push_back("save"); }
  void close(CVQSuperDoc*) override { log.push_back("close"); }
  bool draw_areas_allowed() override { return draw; }
  void draw_areas_on_idle() override { log.push_back("draw_areas"); }
  void reload(CVQSuperDoc*) override { log.push_back("reload"); }
  // The exception's type can be learned only by throwing it again, so p must not be null. True
  // means that the failure was dealt with here; other exception types give false.
  bool report_kernel_failure(std::exception_ptr p) override {
    try {
      std::rethrow_exception(p);
    } catch (const kernel::qserver_exception&) {
      log.push_back("reported");
      return true;
    } catch (...) {
      return false;
    }
  }
  void show_due_tooltips() override {
    log.push_back("tooltips");
    // Thrown after the log entry and after set_in_idle(true), so the exception leaves the core
    // while its idle flag is set.
    if (throw_in_core) throw kernel::qserver_exception(0, "x");
  }
  bool auto_save_due() override { return auto_due; }
  void auto_save() override { log.push_back("auto_save"); }
  bool main_thread_bound() override { return bound; }
  bool store_open() override { return open; }
  void frame_idle_step() override { log.push_back("frame_idle"); }
  void activate_pending_focus() override { log.push_back("focus"); }
  void documents_cursor_idle() override { log.push_back("doc_idle"); }
  bool has_timer_manager() override { return timers; }
  bool timer_manager_on_idle() override {
    log.push_back("timers");
    return timer_more;
  }
  void sensor_controller_on_idle() override { log.push_back("sensors"); }
  void documents_late_idle() override { log.push_back("late_idle"); }
  void framework_on_idle(long) override { log.push_back("mfc_idle"); }
  void process_documents_on_idle(long) override { log.push_back("platform_doc_idle"); }
  void set_in_idle(bool on) override { log.push_back(on ? "in_idle" : "out_idle"); }
};

class IdleOrder : public ::testing::Test {
protected:
  // Resetting on both sides keeps a test independent of what ran before it and leaves nothing
  // behind for tests outside this fixture.
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // Also called inside a test to start each case of a table with no requests.
  static void reset() {
    g_pDocument2SaveAs = nullptr;
    g_pDocument2Save = nullptr;
    g_pDocument2Close = nullptr;
    g_pDocument2Reload = nullptr;
    run_http_xml_import_export_after_modals_are_closed = 0;
    g_bMessageBoxActive = false;
    g_bDeferredSaveRunning = false;
    debugger_break_loop_active = false;
    g_bAboutBoxOpen = false;
  }
  Logging_steps steps;
};

TEST_F(IdleOrder, FullPassInOrder) {
  run_http_xml_import_export_after_modals_are_closed = 1;
  g_pDocument2SaveAs = fake_doc(1);
  g_pDocument2Save = fake_doc(1);
  g_pDocument2Close = fake_doc(1);
  g_pDocument2Reload = fake_doc(1);
  // auto_save is the one step that the default answers would leave out of a full pass.
  steps.auto_due = true;
  EXPECT_TRUE(run_on_idle(steps, 0));
  // The save, close and draw steps come before in_idle, and the reload comes after out_idle. The
  // steps between in_idle and out_idle belong to run_idle_core.
  const std::vector<std::string> expected = {"assistance", "http_commit",       "save_as",  "save",      "close",
                                             "draw_areas", "in_idle",           "tooltips", "auto_save", "frame_idle",
                                             "focus",      "doc_idle",          "timers",   "sensors",   "late_idle",
                                             "mfc_idle",   "platform_doc_idle", "out_idle", "reload"};
  EXPECT_EQ(steps.log, expected);
  // The pass itself must clear the requests, or the next one would repeat the work.
  EXPECT_EQ(g_pDocument2SaveAs.load(), nullptr);
  EXPECT_EQ(g_pDocument2Reload.load(), nullptr);
  EXPECT_EQ(run_http_xml_import_export_after_modals_are_closed.load(), 0);
}

TEST_F(IdleOrder, MoreIdleTimeOnlyWhenSomeoneWantsIt) {
  struct Case {
    long count;
    bool timer_more;
    bool assistance_more;
    bool expected;
  };
  // With count 0 the answer is true although nobody asks. From 1 on it is true only if the timers
  // or the assistance want more, so 7 with neither gives false.
  const Case cases[] = {{0, false, false, true},
                        {1, false, false, false},
                        {2, true, false, true},
                        {5, false, true, true},
                        {7, false, false, false}};
  for (const auto& c : cases) {
    Logging_steps s;
    s.timer_more = c.timer_more;
    s.assistance_more = c.assistance_more;
    EXPECT_EQ(run_on_idle(s, c.count), c.expected) << c.count;
    const bool mfc = std::find(s.log.begin(), s.log.end(), "mfc_idle") != s.log.end();
    // The two framework steps run for counts 0 and 1 only.
    EXPECT_EQ(mfc, c.count <= 1) << c.count;
    const bool late = std::find(s.log.begin(), s.log.end(), "late_idle") != s.log.end();
    // Timers that want more time hold back the late idle step of the same pass.
    EXPECT_EQ(late, !c.timer_more) << c.count;
  }
}

// An idle pass while Basic stands at a breakpoint (the debugger's break loop
// pumps messages) does nothing, also in a nested break; after the loop it runs.
TEST_F(IdleOrder, BasicBreakLoopSkipsEverything) {
  // Runs an idle pass from within the break, in place of the message pump, and notes its result
  // and the length of the log afterwards.
  struct Handler : Basic_break_handler {
    Logging_steps* steps = nullptr;
    std::vector<std::size_t> logged;
    std::vector<bool> results;
    debug_command on_break(Basic_runtime&, const Basic_frame&) override {
      results.push_back(run_on_idle(*steps, 0));
      logged.push_back(steps->log.size());
      // Lets the Basic function run on, so that Evaluate can return its value.
      return debug_command::go;
    }
  } handler;
  handler.steps = &steps;
  g_pDocument2Save = fake_doc(1);
  Viz_interpreter vi;
  vi.runtime().load_module("M", "Function F()\n  Dim x\n  x = 1\n  F = x\nEnd Function\n");
  vi.runtime().set_break_handler(&handler);
  vi.runtime().set_breakpoint("M", 3);
  EXPECT_EQ(vi.Evaluate("F()").to_int(), 1);
  vi.runtime().set_break_handler(nullptr);
  // Must be an ASSERT, because the next lines index the first element.
  ASSERT_EQ(handler.results.size(), 1u);
  EXPECT_FALSE(handler.results[0]);
  // Not even the assistance step ran, which a message box, in the next test, does let through.
  EXPECT_EQ(handler.logged[0], 0u);
  EXPECT_EQ(g_pDocument2Save.load(), fake_doc(1));  // the deferred save waits for the loop's end
  run_on_idle(steps, 0);
  EXPECT_FALSE(steps.log.empty());
  EXPECT_EQ(g_pDocument2Save.load(), nullptr);
}

TEST_F(IdleOrder, MessageBoxHoldsDeferredWork) {
  g_bMessageBoxActive = true;
  g_pDocument2Save = fake_doc(1);
  g_pDocument2Reload = fake_doc(1);
  // With count 3 the framework steps stay out of the log.
  run_on_idle(steps, 3);
  EXPECT_EQ(steps.log, std::vector<std::string>{"assistance"});
  g_bMessageBoxActive = false;
  run_on_idle(steps, 3);
  // The log was not cleared between the passes: index 0 is the assistance step of the held pass, 1
  // that of the second pass, and 2 the save.
  EXPECT_EQ(steps.log.at(2), "save");
  EXPECT_EQ(steps.log.back(), "reload");
}

TEST_F(IdleOrder, CloseRequestedDuringSaveAsWaitsForNextPass) {
  // The pass looks at the close request only after save_as has returned, so a request whose turn
  // is still to come is picked up at once. Index 0 of the log is the assistance step.
  g_pDocument2SaveAs = fake_doc(1);
  steps.set_close_during_save_as = fake_doc(2);
  run_on_idle(steps, 3);
  // cleared before it ran, so the close set by the Save As runs in this pass after it
  EXPECT_EQ(steps.log.at(1), "save_as");
  EXPECT_EQ(steps.log.at(2), "close");
}

TEST_F(IdleOrder, CoreConditions) {
  // With the main thread not bound and the about box open, the auto save is left out although it
  // is due, and so are the frame, focus, document, timer and sensor steps.
  steps.bound = false;
  steps.auto_due = true;
  g_bAboutBoxOpen = true;
  EXPECT_TRUE(run_idle_core(steps, 0));  // count 0 always asks for more
  const std::vector<std::string> expected = {"in_idle", "tooltips", "mfc_idle", "platform_doc_idle", "out_idle"};
  EXPECT_EQ(steps.log, expected);
  Logging_steps closed;
  closed.open = false;
  closed.timers = false;
  EXPECT_TRUE(run_idle_core(closed, 4));  // no timer manager: result stays TRUE
  // With the store closed neither the frame step nor the late step runs.
  EXPECT_EQ(std::count(closed.log.begin(), closed.log.end(), "frame_idle"), 0);
  EXPECT_EQ(std::count(closed.log.begin(), closed.log.end(), "late_idle"), 0);
}

TEST_F(IdleOrder, KernelFailureEndsThePassQuietly) {
  steps.throw_in_core = true;
  steps.assistance_more = true;
  // Both count 0 and the assistance would ask for more idle time, but a reported failure overrides
  // them and gives false.
  EXPECT_FALSE(run_on_idle(steps, 0));
  EXPECT_EQ(steps.log.back(), "reported");
  // The idle flag is taken back exactly once even though an exception ended the core. If it stayed
  // set, later code would still believe that an idle pass was running.
  EXPECT_EQ(std::count(steps.log.begin(), steps.log.end(), "out_idle"), 1);
}

class Logging_startup : public iStartup_steps {
public:
  std::vector<int> ran;
  bool default_repository = true;
  bool open = false;
  // Steps are numbered from 1, so 0 matches none and by default no step fails.
  Startup_step failing = static_cast<Startup_step>(0);
  Step_result failing_result = Step_result::fail;
  Step_result run(Startup_step step) override {
    // Noted before the result is chosen, so a failing step is the last entry in ran.
    ran.push_back(static_cast<int>(step));
    return step == failing ? failing_result : Step_result::next;
  }
  bool opens_default_repository() const override { return default_repository; }
  bool store_open() const override { return open; }
};

TEST(Startup, StepsInOrderForEachCommandLine) {
  struct Case {
    const char* name;
    bool default_repository;
    bool store_open;
    // Step numbers as in Startup_step. Inserting or moving a step there shifts the numbers that
    // belong here.
    std::vector<int> skipped;
  };
  // An open store skips step 41 alone. Not opening the default repository skips 34 to 38.
  const Case cases[] = {
      {"no file, nothing opened", true, false, {}},
      {"project opened", true, true, {41}},
      {"repository on the command line", false, false, {34, 35, 36, 37, 38}},
  };
  for (const auto& c : cases) {
    Logging_startup s;
    s.default_repository = c.default_repository;
    s.open = c.store_open;
    EXPECT_TRUE(run_startup(s)) << c.name;
    std::vector<int> expected;
    // Builds the full run from startup_step_count, so a step added at the end is expected without
    // a change here.
    for (int n = 1; n <= startup_step_count; ++n)
      if (std::find(c.skipped.begin(), c.skipped.end(), n) == c.skipped.end()) expected.push_back(n);
    EXPECT_EQ(s.ran, expected) << c.name;
  }
}

TEST(Startup, FailureAndEarlyFinish) {
  struct Case {
    Startup_step step;
    Step_result result;
    bool expected;
  };
  // fail and finish both stop the sequence at that step. They differ in the result: finish counts
  // as a successful start, fail does not.
  const Case cases[] = {{Startup_step::ole_init, Step_result::fail, false},
                        {Startup_step::main_frame, Step_result::fail, false},
                        {Startup_step::assistance_threads, Step_result::finish, true},
                        {Startup_step::after_shell_command, Step_result::fail, false}};
  for (const auto& c : cases) {
    Logging_startup s;
    s.failing = c.step;
    s.failing_result = c.result;
    EXPECT_EQ(run_startup(s), c.expected) << startup_step_name(c.step);
    EXPECT_EQ(s.ran.back(), static_cast<int>(c.step)) << startup_step_name(c.step);
  }
  EXPECT_STREQ(startup_step_name(Startup_step::exception_filter), "exception_filter");
  EXPECT_STREQ(startup_step_name(Startup_step::locale_and_com), "locale_and_com");
}

TEST(Startup, LocaleGroupingAndInfoMask) {
  // The first number before a semicolon counts, so "2;3" gives 2. A text that starts with 0 or
  // with a semicolon gives 3.
  const std::pair<const char*, int> groupings[] = {{"3;0", 3}, {"0", 3}, {";3", 3}, {"", 3}, {"4", 4}, {"2;3", 2}};
  for (auto [text, digits] : groupings) EXPECT_EQ(group_digits_from_locale(text), digits) << text;
  // Only bits 8 to 15 are taken from the mask. In 0x12345678 that is the byte 56, which becomes FF
  // here, while bit 16 of the mask is ignored. With "FF" those bits are 0, so 56 becomes 00 and
  // the low byte 78 stays.
  EXPECT_EQ(apply_info_mask(0x12345678u, "1FF00"), 0x1234FF78u);
  EXPECT_EQ(apply_info_mask(0x12345678u, "FF"), 0x12340078u);
  EXPECT_EQ(apply_info_mask(0x12345678u, "junk"), 0x12340078u);
}

TEST(Startup, ProfileMaskIsHexadecimal) {
  // Reading skips leading blanks and an optional 0x and stops at the first character that is not a
  // hexadecimal digit, so "12g4" gives 0x12 and "zz" gives 0.
  const std::pair<const char*, std::uint32_t> masks[] = {
      {"", 0}, {"0", 0}, {"FF00", 0xFF00}, {"0x1f", 0x1F}, {"  a0", 0xA0}, {"12g4", 0x12}, {"zz", 0}};
  for (auto [text, mask] : masks) EXPECT_EQ(hex_to_int(text), mask) << text;
}

TEST(MessageFilter, HotKeysNeedControlAndShift) {
  struct Case {
    unsigned key;
    bool control, shift;
    Hot_key expected;
  };
  const Case cases[] = {
      {'F', true, true, Hot_key::find_in_basic_files},
      {'F', true, false, Hot_key::none},
      {'F', false, true, Hot_key::none},
      {VK_F4_CODE, true, true, Hot_key::clear_dead_client_locks},
      {VK_F4_CODE + 1, true, true, Hot_key::clear_own_client_locks},
      {VK_F4_CODE + 2, true, true, Hot_key::clear_db_table_info_rows},
      {VK_F4_CODE, false, false, Hot_key::none},
      {VK_F4_CODE + 3, true, true, Hot_key::none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hot_key_of(c.key, c.control, c.shift), c.expected) << c.key << " " << c.control << c.shift;
}

class Recording_files : public iReload_files {
public:
  // Results for the two kinds of move. The call is logged even when it is set to fail.
  bool move_ok = true, replace_ok = true;
  std::vector<std::string> log;
  bool move(const std::string& a, const std::string& b) override {
    log.push_back("move " + a + ">" + b);
    return move_ok;
  }
  bool move_replace(const std::string& a, const std::string& b) override {
    log.push_back("replace " + a + ">" + b);
    return replace_ok;
  }
};

TEST(Reload, FileMoves) {
  EXPECT_EQ(reload_backup_path("C:\\p\\a.vsp"), "C:\\p\\a.vsb");
  {
    Recording_files f;
    EXPECT_TRUE(replace_for_reload(f, "a.vsp", "new.vsp", true));
    // The document must first become the backup, which frees its name for the replacement.
    EXPECT_EQ(f.log, (std::vector<std::string>{"move a.vsp>a.vsb", "replace new.vsp>a.vsp"}));
  }
  {
    Recording_files f;  // locked document file: the replacement is not moved in
    f.move_ok = false;
    EXPECT_FALSE(replace_for_reload(f, "a.vsp", "new.vsp", true));
    // Nothing was moved, so there is nothing to move back either.
    EXPECT_EQ(f.log.size(), 1u);
  }
  {
    Recording_files f;
    f.replace_ok = false;
    EXPECT_FALSE(replace_for_reload(f, "a.vsp", "new.vsp", true));
    // The document is already at its backup name when the replacement fails, so it has to be moved
    // back or the original path would have no file.
    EXPECT_EQ(f.log.back(), "move a.vsb>a.vsp");
  }
  {
    Recording_files f;
    EXPECT_FALSE(replace_for_reload(f, "a.vsp", "", true));
    EXPECT_TRUE(f.log.empty());
  }
}

}  // namespace

namespace {

// Each deferred operation notes what its own request global held while it ran,
// and asks for itself once more.
class Rerequesting_steps : public Logging_steps {
public:
  // What one deferred step saw. global_during should be null, since the request is cleared before
  // its step is called.
  struct Seen {
    std::string name;
    CVQSuperDoc* document;
    CVQSuperDoc* global_during;
    bool save_running;
  };
  std::vector<Seen> seen;

  // These overrides do not call the base class, so the deferred steps appear in seen and not in
  // log.
  void save_as(CVQSuperDoc* d) override { note("save_as", d, g_pDocument2SaveAs); }
  void save(CVQSuperDoc* d) override { note("save", d, g_pDocument2Save); }
  void close(CVQSuperDoc* d) override { note("close", d, g_pDocument2Close); }
  void reload(CVQSuperDoc* d) override { note("reload", d, g_pDocument2Reload); }

private:
  // Takes the global by reference, because it both reads the request and sets a new one. The
  // reading must come first, or it would record fake_doc(9).
  void note(const char* name, CVQSuperDoc* d, std::atomic<CVQSuperDoc*>& global) {
    seen.push_back({name, d, global.load(), g_bDeferredSaveRunning});
    global = fake_doc(9);
  }
};

}  // namespace

TEST_F(IdleOrder, DeferredWorkIsTakenOnceAndClearedBeforeItRuns) {
  struct Case {
    const char* name;
    std::atomic<CVQSuperDoc*>* global;
    // True for save_as and save only: g_bDeferredSaveRunning is set around these two and not
    // around close or reload.
    bool save_running;
  } cases[] = {
      {"save_as", &g_pDocument2SaveAs, true},
      {"save", &g_pDocument2Save, true},
      {"close", &g_pDocument2Close, false},
      {"reload", &g_pDocument2Reload, false},
  };
  for (const Case& c : cases) {
    reset();
    Rerequesting_steps s;
    *c.global = fake_doc(3);
    run_on_idle(s, 3);
    ASSERT_EQ(s.seen.size(), 1u) << c.name;
    EXPECT_EQ(s.seen[0].name, c.name);
    EXPECT_EQ(s.seen[0].document, fake_doc(3)) << c.name;
    EXPECT_EQ(s.seen[0].global_during, nullptr) << c.name << ": the request was still set while it ran";
    EXPECT_EQ(s.seen[0].save_running, c.save_running) << c.name;
    EXPECT_FALSE(g_bDeferredSaveRunning);
    // asked again while running: kept for the next pass, run there once
    EXPECT_EQ(c.global->load(), fake_doc(9)) << c.name;
    // This pass takes fake_doc(9), and the step then asks for it again. The request therefore has
    // to be cleared by hand before the third pass can show that nothing is left to run.
    run_on_idle(s, 3);
    ASSERT_EQ(s.seen.size(), 2u) << c.name;
    EXPECT_EQ(s.seen[1].document, fake_doc(9)) << c.name;
    *c.global = nullptr;
    run_on_idle(s, 3);
    EXPECT_EQ(s.seen.size(), 2u) << c.name << ": a cleared request ran again";
  }
}

namespace {

// Without a message the loop wakes for the nearest timed work only; -1: it
// waits for a message.
TEST(IdleWake, TheNearestTimedWorkOrNone) {
  struct Case {
    Idle_waits waits;
    std::int64_t wake;
  };
  // -1 means that this source has no timed work, so a plain minimum would be wrong: {250, -1, -1}
  // must give 250. 0 is a real time, due now, and beats the 500 beside it.
  const Case cases[] = {
      {{-1, -1, -1}, -1}, {{250, -1, -1}, 250}, {{-1, 60000, -1}, 60000}, {{-1, -1, 0}, 0},
      {{30, 10, 20}, 10}, {{0, 500, -1}, 0},    {{-1, 7, 9}, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(next_idle_wake(c.waits), c.wake) << c.waits.timers << " " << c.waits.auto_save << " " << c.waits.focus;
}

}  // namespace

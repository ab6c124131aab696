/*
 * Checks the order of the steps when a document closes and when it idles, through hosts that write
 * each action into a list of strings. run_document_close and run_document_idle get their host by
 * interface, ask it for state through const queries and act through its other methods. A test sets
 * the host's public fields, runs the function once or more and compares the list with the expected
 * sequence. The strings are the contract: a new, dropped or moved step in either function shows up
 * as a difference.
 */
#include "shell/document/document_close.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/transactions/qserver_exception.h"

namespace {

// Records every host call in order.
class Recording_close_host : public iDocument_close_host {
public:
  bool closing = false;
  bool stay_open = true;
  bool loaded = true;
  std::string program;
  // Selects what run_on_close_program throws. It matters just when program is set as well, since
  // an empty program is not run.
  enum class Throw { none, basic, kernel, other } thrown = Throw::none;
  // The answer of both service waits: false plays services that did not stop or respond in time.
  bool services_answer = true;
  std::vector<std::string> calls;

  // The queries return their fields and leave no entry in calls, so asking for state does not
  // disturb the compared sequences.
  bool application_closing() const override { return closing; }
  bool stay_open_mode() const override { return stay_open; }
  bool project_loaded() const override { return loaded; }
  void reset_main_frame(std::uint32_t flags) override { note("reset_frame " + std::to_string(flags)); }
  void clear_focus_activator() override { note("focus"); }
  void flush_edited_data(int reason) override { note("flush " + std::to_string(reason)); }
  void commit_open_transaction() override { note("commit"); }
  std::string on_close_program() const override { return program; }
  void run_on_close_program(const std::string& text) override {
    // Noted before the throw, so the list shows that the program was started even when it fails.
    note("program " + text);
    switch (thrown) {
      case Throw::none:
        break;
      case Throw::basic:
        throw basic_exeption(5, "Invalid procedure call");
      case Throw::kernel:
        throw kernel::qserver_exception(kernel::qserver_exception::read_only, "read only");
      case Throw::other:
        // An int is not a std::exception, so a close that survives it must catch anything at all.
        throw 42;
    }
  }
  void report_basic_failure(const std::string& message) override { note("report " + message); }
  void clear_basic_global(const std::string& name) override { note("clear " + name); }
  void selection_sets_on_close() override { note("selection"); }
  void begin_wait_cursor() override { note("wait+"); }
  void end_wait_cursor() override { note("wait-"); }
  void request_services_close() override { note("services_close"); }
  bool wait_services_stopped(std::chrono::milliseconds t) override {
    note("wait_stopped " + std::to_string(t.count()));
    return services_answer;
  }
  void request_services_reset() override { note("services_reset"); }
  bool wait_services_responded(std::chrono::milliseconds t) override {
    note("wait_responded " + std::to_string(t.count()));
    return services_answer;
  }
  void report_services_waited_out(bool c) override { note(c ? "waited_out closing" : "waited_out running"); }
  void clear_input_editor() override { note("input_editor"); }
  void data_service_closing() override { note("data_service"); }
  void reset_basic_sensors() override { note("sensors"); }
  void free_item_cache() override { note("item_cache"); }
  void unload_project() override { note("unload"); }
  void mark_closed_keep_running() override { note("open_state 0x20"); }
  void clear_open_state() override { note("clear_open_state"); }
  void reset_archive() override { note("archive_reset"); }
  void set_empty_title() override { note("title"); }
  void destroy_document() override { note("destroy"); }

private:
  void note(std::string call) { calls.push_back(std::move(call)); }
};

// The close that leaves the application running. The second commit comes after the OnClose program
// and the selection sets, so a transaction they leave open is committed before the services are
// asked to reset and the project is unloaded. Services are reset here, not closed, and get 5000 ms
// to respond.
const std::vector<std::string> keep_running_value = {
    "reset_frame 65536",
    "focus",
    "flush 4",
    "commit",
    "clear gDAC",
    "selection",
    "wait+",
    "commit",
    "services_reset",
    "wait_responded 5000",
    "input_editor",
    "data_service",
    "sensors",
    "item_cache",
    "unload",
    "open_state 0x20",
    "clear_open_state",
    "archive_reset",
    "title",
    "wait-",
};

// The close of the whole application, listed in reading order across the two columns. It skips the
// frame reset, the gDAC global, the sensors, the item cache and the unload, and destroys the
// document instead. The wait cursor ends after the destroy, so the host is still called then and
// must outlive the document.
const std::vector<std::string> shut_down_value = {
    "focus",          "flush 4",
    "commit",         "selection",
    "wait+",          "commit",
    "services_close", "wait_stopped 5000",
    "input_editor",   "clear_open_state",
    "archive_reset",  "title",
    "destroy",        "wait-",
};

}  // namespace

// A closing application outweighs the other two flags and always shuts down. While it runs,
// nothing is done in one case: stay-open mode with no project loaded. Without stay-open mode the
// close runs even for an empty document.
TEST(DocumentClose, FormFollowsApplicationStateAndLoadedProject) {
  struct Case {
    bool closing, stay_open, loaded;
    Document_close_form form;
  } cases[] = {
      {false, true, false, Document_close_form::nothing},       {false, true, true, Document_close_form::keep_running},
      {false, false, false, Document_close_form::keep_running}, {false, false, true, Document_close_form::keep_running},
      {true, true, false, Document_close_form::shut_down},      {true, true, true, Document_close_form::shut_down},
      {true, false, true, Document_close_form::shut_down},
  };
  for (const Case& c : cases)
    EXPECT_EQ(document_close_form(c.closing, c.stay_open, c.loaded), c.form) << c.closing << c.stay_open << c.loaded;
}

TEST(DocumentClose, NothingLoadedWhileRunningDoesNothing) {
  Recording_close_host host;
  host.loaded = false;
  EXPECT_EQ(run_document_close(host), Document_close_form::nothing);
  // Not even the focus or the wait cursor is touched, so there is nothing to undo.
  EXPECT_TRUE(host.calls.empty());
}

TEST(DocumentClose, KeepRunningUnloadsAndLeavesTheDocument) {
  Recording_close_host host;
  EXPECT_EQ(run_document_close(host), Document_close_form::keep_running);
  EXPECT_EQ(host.calls, keep_running_value);
}

TEST(DocumentClose, ShutDownStopsServicesAndDestroysTheDocument) {
  Recording_close_host host;
  host.closing = true;
  EXPECT_EQ(run_document_close(host), Document_close_form::shut_down);
  EXPECT_EQ(host.calls, shut_down_value);
}

// A time-out costs one extra entry, between the wait and "input_editor", and the text tells which
// form of close was running. The last entry must still be "wait-", or the wait cursor would stay
// on.
TEST(DocumentClose, ServicesThatDoNotAnswerAreReportedAndTheCloseGoesOn) {
  for (bool closing : {false, true}) {
    Recording_close_host host;
    host.closing = closing;
    host.services_answer = false;
    run_document_close(host);
    const std::string report = closing ? "waited_out closing" : "waited_out running";
    auto it = std::find(host.calls.begin(), host.calls.end(), report);
    ASSERT_NE(it, host.calls.end()) << closing;
    EXPECT_EQ(*(it + 1), "input_editor");
    EXPECT_EQ(host.calls.back(), "wait-");
  }
}

// A Basic error is the one failure passed to report_basic_failure, with its message. A kernel
// exception and a foreign one are swallowed without a report, and the remaining steps are the same
// in all four cases.
TEST(DocumentClose, OnCloseProgramThatThrowsStillLetsTheCloseFinish) {
  struct Case {
    Recording_close_host::Throw thrown;
    const char* reported;  // null: nothing reported
  } cases[] = {
      {Recording_close_host::Throw::none, nullptr},
      {Recording_close_host::Throw::basic, "report Invalid procedure call"},
      {Recording_close_host::Throw::kernel, nullptr},
      {Recording_close_host::Throw::other, nullptr},
  };
  for (const Case& c : cases) {
    Recording_close_host host;
    host.program = "OnClose";
    host.thrown = c.thrown;
    EXPECT_EQ(run_document_close(host), Document_close_form::keep_running);
    std::vector<std::string> expected = keep_running_value;
    auto at = expected.begin() + 4;  // after the first commit
    // insert can move the vector's storage, so the iterator is taken anew from its result. One
    // past it is the place of the report, right after the program and before "clear gDAC".
    at = expected.insert(at, "program OnClose") + 1;
    if (c.reported) expected.insert(at, c.reported);
    EXPECT_EQ(host.calls, expected) << static_cast<int>(c.thrown);
  }
}

namespace {

class Recording_idle_host : public iDocument_idle_host {
public:
  int panel = 0;
  int mode = 0;
  bool stack_empty = true;
  std::vector<std::string> calls;

  void data_service_was_message_send() override { calls.push_back("data_service"); }
  int pending_hide_panel() const override { return panel; }
  void hide_panel(int type) override {
    calls.push_back("hide " + std::to_string(type));
    // Hiding uses up the request, as the next idle would otherwise hide the panel again.
    panel = 0;
  }
  void graphics_on_idle() override { calls.push_back("graphics"); }
  void run_pending_callbacks() override { calls.push_back("callbacks"); }
  void fire_due_event_handlers() override { calls.push_back("timed_handlers"); }
  void start_cell_edit() override { calls.push_back("cell_edit"); }
  void platform_document_idle() override { calls.push_back("platform"); }
  int script_request_mode() const override { return mode; }
  bool eval_stack_empty() const override { return stack_empty; }
  void refresh_entity_property_sheets() override { calls.push_back("sheets"); }
  void refresh_user_interface() override { calls.push_back("ui"); }
  void clear_script_request() override {
    calls.push_back("clear_request");
    // Resets the mode that script_request_mode returns, which makes a script request good for one
    // idle pass.
    mode = 0;
  }
};

}  // namespace

TEST(DocumentIdle, StepsInOrderWithTheScriptRequests) {
  // These six steps run on each pass, whatever is pending.
  const std::vector<std::string> base = {"data_service",   "graphics",  "callbacks",
                                         "timed_handlers", "cell_edit", "platform"};
  struct Case {
    int panel, mode;
    bool stack_empty;
    std::vector<std::string> extra_after;  // after the platform's idle
    // Whether a "hide" entry is expected, which is the case for panel 7 and not for panel 0, the
    // value for "none pending".
    bool hides;
  } cases[] = {
      {0, 0, true, {}, false},
      {7, 0, true, {}, true},
      {0, 1, true, {"sheets", "clear_request"}, false},
      {0, 2, true, {"ui", "clear_request"}, false},
      {0, 2, false, {}, false},  // Basic is running: the request waits
      {0, 1, false, {}, false},
  };
  for (const Case& c : cases) {
    Recording_idle_host host;
    host.panel = c.panel;
    host.mode = c.mode;
    host.stack_empty = c.stack_empty;
    run_document_idle(host);
    std::vector<std::string> expected = base;
    // The panel is hidden second, after the data service and before the graphics. With panel 7 the
    // list begins data_service, hide 7, graphics.
    if (c.hides) expected.insert(expected.begin() + 1, "hide " + std::to_string(c.panel));
    expected.insert(expected.end(), c.extra_after.begin(), c.extra_after.end());
    EXPECT_EQ(host.calls, expected) << c.panel << " " << c.mode << " " << c.stack_empty;
  }
}

// Three passes over one host: the request is held back while Basic runs, carried out when the
// stack is empty, and gone afterwards.
TEST(DocumentIdle, RequestMadeWhileBasicRunsIsCarriedOutOnceTheStackEmpties) {
  Recording_idle_host host;
  host.mode = 2;
  host.stack_empty = false;
  run_document_idle(host);
  // The waiting pass must leave the mode alone; clearing it here would lose the script's request.
  EXPECT_EQ(host.mode, 2);
  host.stack_empty = true;
  host.calls.clear();
  run_document_idle(host);
  EXPECT_EQ(host.calls.back(), "clear_request");
  // The refresh comes before the request is cleared, as the last two entries show.
  EXPECT_EQ(host.calls[host.calls.size() - 2], "ui");
  host.calls.clear();
  run_document_idle(host);
  // With the mode back at 0 the third pass does not refresh again, though the stack is still
  // empty.
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "ui"), 0);
}

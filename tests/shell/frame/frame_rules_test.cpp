/*
 * Checks the rules of the main frame and its child windows that can be decided without a window:
 * the frame's title, a project window's title and style, and the order of the steps when the
 * program closes. The titles and the style come from plain functions, tried with given inputs and
 * expected results. The close sequence runs against a host that stands in for the frame: it
 * answers from flags set beforehand and writes down the actions it is asked for, so a case passes
 * only if the same actions come in the same order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/frame/close_sequence.h"
#include "shell/frame/frame_title.h"

namespace {

TEST(FrameTitle, Rules) {
  struct Case {
    const char* name;
    Frame_title_input in;
    const char* title;
  };
  auto input = [](bool doc, bool desktop, bool child, bool maximized) {
    Frame_title_input in;
    in.has_document = doc;
    in.application_name = "Planner";
    in.desktop_manager_enabled = desktop;
    in.has_active_child = child;
    in.child_maximized = maximized;
    // Appears in none of the expected titles: under the desktop manager the brackets hold
    // child_title_text, "[Explorer]".
    in.child_title = "plan.vsp";
    in.child_title_text = "Explorer";
    return in;
  };
  auto named = [&](const char* application, bool maximized) {
    Frame_title_input in = input(true, false, true, maximized);
    in.application_name = application;
    return in;
  };
  // Windows appends " - [caption]" of a maximised child itself.
  const Case cases[] = {
      {"document, child not maximized", input(true, false, true, false), "Planner Kavra 10.1 "},
      {"document, child maximized", input(true, false, true, true), "Planner Kavra 10.1"},
      {"no document", input(false, false, false, false), "Kavra 10.1 "},
      {"no document, child", input(false, false, true, false), "Kavra 10.1 "},
      {"application named like the product", named("Kavra 10.1", false), "Kavra 10.1 "},
      {"application named like the product, maximized", named("Kavra 10.1", true), "Kavra 10.1"},
      {"desktop manager", input(true, true, true, false), "Planner Kavra 10.1 [Explorer]"},
      {"desktop manager, no child", input(true, true, false, false), "Planner Kavra 10.1 "},
  };
  // A title ends in a blank unless the child is maximized, and the product's name is not doubled
  // when the application bears it.
  for (const auto& c : cases) EXPECT_EQ(compose_frame_title(c.in), c.title) << c.name;
}

// The flags are the answers given to the sequence; by default nothing stands in the way of
// closing. The queries store_open, process_monitor_running and can_exit_app leave no trace in log,
// so only actions are held to an order.
class Recording_close_host : public iFrame_close_host {
public:
  bool open = true, save_ok = true, services_stop = true, monitor = false, locked = false;
  bool closing = false;
  std::vector<std::string> log;
  std::chrono::milliseconds waited{0};

  void set_closing(bool on) override {
    closing = on;
    log.push_back(on ? "closing" : "not_closing");
  }
  bool store_open() const override { return open; }
  bool save_all_modified() override {
    log.push_back("save_all");
    return save_ok;
  }
  void request_services_close() override { log.push_back("services_close"); }
  bool wait_for_services(std::chrono::milliseconds timeout) override {
    waited = timeout;
    log.push_back("wait");
    return services_stop;
  }
  void report_services_still_running() override { log.push_back("still_running"); }
  void close_all_documents() override { log.push_back("close_docs"); }
  bool process_monitor_running() const override { return monitor; }
  void stop_process_monitor(std::chrono::milliseconds wait) override {
    EXPECT_EQ(wait.count(), 100);
    log.push_back("monitor");
  }
  void kill_frame_timers() override { log.push_back("timers"); }
  bool can_exit_app() const override { return !locked; }
  void keep_for_locked_objects() override { log.push_back("hidden"); }
  void destroy_window() override { log.push_back("destroy"); }
};

// Under the desktop list a project window loses its caption and its boxes, and keeps the rest.
TEST(Child_frame_style, TheDesktopListTakesTheCaptionAndItsBoxes) {
  const unsigned long overlapped = 0x00CF0000ul | 0x40000000ul | 0x10000000ul;  // WS_OVERLAPPEDWINDOW | WS_CHILD | WS_VISIBLE
  EXPECT_EQ(child_frame_style(overlapped, false), overlapped);
  // 0x00CF0000 less the caption, 0x00C00000, and the minimize and maximize boxes, 0x00030000,
  // leaves 0x000C0000.
  EXPECT_EQ(child_frame_style(overlapped, true), 0x000C0000ul | 0x40000000ul | 0x10000000ul)
      << "the sizing frame and the system menu stay";
  // Bits are only taken away, so an empty style stays empty.
  EXPECT_EQ(child_frame_style(0, true), 0ul);
}

TEST(FrameClose, Sequences) {
  struct Case {
    const char* name;
    bool open, save_ok, services_stop, monitor, closed;
    std::vector<std::string> log;
    // Last and defaulted, so only the case with locked objects has to name it.
    bool locked = false;
  };
  const Case cases[] = {
      {"saved",
       true,
       true,
       true,
       false,
       true,
       {"closing", "save_all", "services_close", "wait", "close_docs", "timers", "destroy"}},
      {"no store: no prompt",
       false,
       true,
       true,
       true,
       true,
       {"closing", "services_close", "wait", "close_docs", "monitor", "timers", "destroy"}},
      {"cancelled", true, false, true, false, false, {"closing", "save_all", "not_closing"}},
      {"services hang",
       true,
       true,
       false,
       false,
       true,
       {"closing", "save_all", "services_close", "wait", "still_running", "close_docs", "timers", "destroy"}},
      // The documents are closed all the same; the window stays, hidden, for the objects.
      {"objects locked",
       true,
       true,
       true,
       true,
       false,
       {"closing", "save_all", "services_close", "wait", "close_docs", "monitor", "timers", "hidden"},
       true},
  };
  for (const auto& c : cases) {
    Recording_close_host host;
    host.open = c.open;
    host.save_ok = c.save_ok;
    host.services_stop = c.services_stop;
    host.monitor = c.monitor;
    host.locked = c.locked;
    // Two cases give false for different reasons: after a refused save the closing flag is taken
    // back, while with locked objects it stays set and the window is only hidden.
    EXPECT_EQ(run_frame_close(host), c.closed) << c.name;
    EXPECT_EQ(host.log, c.log) << c.name;
    // Once past the save prompt the program stays closing.
    EXPECT_EQ(host.closing, c.save_ok) << c.name;
  }
  // The wait for the services must have a limit, above 0 and up to 10 seconds, so that one that
  // hangs cannot hold up the exit for good.
  Recording_close_host host;
  run_frame_close(host);
  EXPECT_GT(host.waited.count(), 0);
  EXPECT_LE(host.waited.count(), 10000);
}

}  // namespace

namespace {

// A project window's title: the explorer's caption after " - " unless it is
// only blanks, and a long title cut at 511 bytes without splitting a character.
TEST(Child_title_text, TheCaptionFollowsUnlessBlankAndALongTitleIsCut) {
  struct Case {
    const char* name;
    std::string title, caption, text;
  };
  // The two bytes of é are numbers 511 and 512. A plain cut at 511 would keep the first alone, so
  // the whole character goes and 510 bytes remain.
  const std::string long_title = std::string(510, 'a') + "\xC3\xA9" + "tail";  // é across byte 511
  const Case cases[] = {
      {"caption", "Road", "Activities", "Road - Activities"},
      {"blank caption", "Road", "   ", "Road"},
      {"empty caption", "Road", "", "Road"},
      {"caption with leading blanks kept", "Road", "  A11", "Road -   A11"},
      {"no title", "", "A11", " - A11"},
      {"long title", long_title, "", std::string(510, 'a')},
  };
  for (const Case& c : cases) EXPECT_EQ(child_title_text(c.title, c.caption), c.text) << c.name;
}

}  // namespace

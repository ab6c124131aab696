// A message pump that plays a script of mouse and key messages to a tool's
// loop, with a clock that advances on sleep, for tests of tools without a
// window.
#pragma once

#include <deque>

#include "platform/vudure/tools.h"

class Scripted_pump : public Tool_message_pump {
public:
  Scripted_pump& move(std::int32_t x, std::int32_t y) { return add(Tool_message::Kind::mouse_move, x, y); }
  Scripted_pump& up(std::int32_t x, std::int32_t y) { return add(Tool_message::Kind::lbutton_up, x, y); }
  Scripted_pump& right_up(std::int32_t x, std::int32_t y) { return add(Tool_message::Kind::rbutton_up, x, y); }
  Scripted_pump& key(std::uint32_t k) {
    Tool_message m;
    m.kind = Tool_message::Kind::key_down;
    m.key = k;
    script.push_back(m);
    return *this;
  }
  Scripted_pump& lose_capture() { return add(Tool_message::Kind::capture_lost, 0, 0); }
  // A tick of the armed timer `ms` after the previous message; dropped when
  // no timer is armed by then.
  Scripted_pump& tick(std::uint32_t ms) { return add(Tool_message::Kind::timer, static_cast<std::int32_t>(ms), 0); }
  Scripted_pump& add(Tool_message::Kind kind, std::int32_t x, std::int32_t y) {
    Tool_message m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    script.push_back(m);
    return *this;
  }

  bool next(Tool_message& out) override {
    for (;;) {
      if (script.empty()) return false;
      out = script.front();
      script.pop_front();
      if (out.kind != Tool_message::Kind::timer) break;
      now += static_cast<std::uint32_t>(out.x);
      out.x = 0;
      if (timer != 0) {
        out.key = timer;
        return true;
      }
    }
    if (out.kind == Tool_message::Kind::lbutton_up) left_down = false;
    return true;
  }
  bool peek_mouse(Tool_message& out, bool remove_move) override {
    if (script.empty()) return false;
    const Tool_message& m = script.front();
    if (m.kind != Tool_message::Kind::mouse_move && m.kind != Tool_message::Kind::lbutton_down &&
        m.kind != Tool_message::Kind::lbutton_up && m.kind != Tool_message::Kind::lbutton_dblclk)
      return false;
    out = m;
    if (remove_move && m.kind == Tool_message::Kind::mouse_move) script.pop_front();
    return true;
  }
  void capture(bool on) override {
    captured = on;
    on ? ++captures : ++releases;
  }
  [[nodiscard]] bool left_button_down() const override { return left_down; }
  [[nodiscard]] std::uint32_t tick_count() const override { return now; }
  void sleep(std::uint32_t ms) override { now += ms; }
  void set_timer(std::uint32_t id, std::uint32_t ms) override {
    timer = id;
    timer_period = ms;
    ++timers_set;
  }
  void kill_timer(std::uint32_t id) override {
    if (timer == id) timer = 0;
  }

  std::deque<Tool_message> script;
  bool captured = false;
  int captures = 0;
  int releases = 0;
  bool left_down = true;
  std::uint32_t now = 0;
  std::uint32_t timer = 0;  // the armed timer's id, 0 none
  std::uint32_t timer_period = 0;
  int timers_set = 0;
};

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
  Scripted_pump& add(Tool_message::Kind kind, std::int32_t x, std::int32_t y) {
    Tool_message m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    script.push_back(m);
    return *this;
  }

  bool next(Tool_message& out) override {
    if (script.empty()) return false;
    out = script.front();
    script.pop_front();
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

  std::deque<Tool_message> script;
  bool captured = false;
  int captures = 0;
  int releases = 0;
  bool left_down = true;
  std::uint32_t now = 0;
};

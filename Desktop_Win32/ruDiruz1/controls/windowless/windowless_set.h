// The windowless controls of one host window and how the host's mouse input
// reaches them: the hot look follows the mouse, a press on a button makes it
// the pressed control, its release runs the button's command; splitters and
// other controls take their own presses.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "controls/windowless/virtual_control.h"

class vcSplitter;

class Windowless_set {
public:
  // Adds a control (owned) and answers it.
  template <class Control>
  Control& add(std::unique_ptr<Control> control) {
    Control& c = *control;
    m_controls.push_back(std::move(control));
    return c;
  }
  [[nodiscard]] const std::vector<std::unique_ptr<Virtual_control>>& controls() const noexcept { return m_controls; }
  [[nodiscard]] Virtual_control* find(int user_data) const;

  void draw(iVc_canvas& canvas) const;

  // What the host does after an input: repaint these rectangles; set the
  // arrow cursor unless a control took it; run the command of this id.
  struct Outcome {
    std::vector<Vc_rect> invalid;
    bool cursor_taken = false;
    std::optional<int> command;
    bool capture = false;  // a drag began: the host captures the mouse
  };
  Outcome mouse_move(Vc_point p);
  Outcome button_down(unsigned flags, Vc_point p);
  Outcome button_up(Vc_point p);
  Outcome double_click(unsigned flags, Vc_point p);
  // The mouse left the host or the capture was lost.
  Outcome cancel();
  [[nodiscard]] bool dragging() const noexcept { return m_drag != nullptr; }
  [[nodiscard]] Virtual_control* pressed() const noexcept { return m_pressed; }

private:
  std::vector<std::unique_ptr<Virtual_control>> m_controls;
  Virtual_control* m_pressed = nullptr;
  vcSplitter* m_drag = nullptr;
};

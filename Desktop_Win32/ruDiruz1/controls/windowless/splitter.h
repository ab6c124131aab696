// A windowless bar the user drags to share the host between the controls and
// child windows on its two sides. Wider than tall: it moves up and down.
#pragma once

#include <functional>

#include "controls/windowless/virtual_control.h"

class Windowless_set;

// What the splitter needs of its host window.
class iSplitter_host {
public:
  virtual ~iSplitter_host() = default;
  [[nodiscard]] virtual const Windowless_set& windowless() const = 0;
  [[nodiscard]] virtual int host_height() const = 0;
  // Moves every child window to the rectangle the function gives for its own.
  virtual void adjust_children(const std::function<Vc_rect(const Vc_rect&)>& adjust) = 0;
  // The layout changed: repaint the whole host now.
  virtual void layout_changed() = 0;
};

class vcSplitter : public Virtual_control {
public:
  static constexpr int gap = 10;
  explicit vcSplitter(iSplitter_host& host) : vcSplitter(host, 0, {}, 0) {}
  vcSplitter(iSplitter_host& host, int user_data, Vc_rect r, unsigned flags);

  void SetLimits(int minimum, int maximum) noexcept { m_minimum = minimum, m_maximum = maximum; }
  [[nodiscard]] bool horizontal() const noexcept { return GetWidth() > GetHeight(); }
  void LayoutNeighbours();
  // X moved or resized to keep the gap from S, by X's flags.
  [[nodiscard]] static Vc_rect adjusted(const Vc_rect& s, const Vc_rect& x, unsigned flags);

  void Draw(iVc_canvas& canvas) override;
  void SetRect(const Vc_rect& r) override;
  // Takes the cursor over the bar; cursor() says which shape.
  bool OnInput(Vc_point p) override;
  // A press on the bar begins a drag; the host feeds OnDragStep until release.
  bool OnLButtonDown(unsigned flags, Vc_point p) override;
  void OnDragStep(Vc_point mouse);
  // 1 for an up-and-down bar, 0 for a left-and-right one.
  [[nodiscard]] int cursor() const noexcept { return horizontal() ? 1 : 0; }

private:
  iSplitter_host& m_host;
  vcFrame m_look;
  int m_minimum = -1;
  int m_maximum = -1;
  Vc_point m_press;
  Vc_rect m_press_rect;
};

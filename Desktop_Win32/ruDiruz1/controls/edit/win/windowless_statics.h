#pragma once
// The statics a window draws itself instead of giving each a window: the
// window's paint is followed by theirs (lower layers first), clipped to what
// the window had to repaint (a picture of the window, WM_PRINTCLIENT,
// gets them all). Attached to the window by a subclass, taken off with the set.

#include <windows.h>

#include <vector>

#include "controls/windowless/win/parent_drawn.h"

// The controls the window draws itself, of every set attached to it, in the
// order added (for what looks at a window's controls by their windows).
[[nodiscard]] std::vector<iParent_drawn*> parent_drawn_controls(HWND window);

class Windowless_statics {
public:
  Windowless_statics() = default;
  Windowless_statics(const Windowless_statics&) = delete;
  Windowless_statics& operator=(const Windowless_statics&) = delete;
  ~Windowless_statics();

  // Draws its statics in the window's paint from now on; false when the
  // window cannot be subclassed (the statics then need windows).
  bool attach(HWND window);
  [[nodiscard]] HWND window() const noexcept { return m_window; }
  void add(iParent_drawn* control) { m_statics.push_back(control); }
  // Leaves the set (it has a window of its own now).
  void remove(iParent_drawn* control);
  // The controls are gone (the set stays attached).
  void clear() noexcept { m_statics.clear(); }
  [[nodiscard]] const std::vector<iParent_drawn*>& statics() const noexcept { return m_statics; }
  // Draws every control that meets the region (null: all), layer by layer;
  // raises nothing (a control that fails to draw is traced and left out).
  void paint(HDC dc, HRGN region) const;

private:
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  void detach();
  // Several sets may draw in one window: each is a subclass of its own.
  [[nodiscard]] UINT_PTR subclass_id() const noexcept { return reinterpret_cast<UINT_PTR>(this); }
  HWND m_window = nullptr;
  std::vector<iParent_drawn*> m_statics;
};

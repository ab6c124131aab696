#pragma once
// A control without a window of its own: the window it sits in draws it in
// its own paint, at the control's rectangle of its client area (Windows only).

#include <windows.h>

class iParent_drawn {
public:
  virtual ~iParent_drawn() = default;
  [[nodiscard]] virtual const RECT& DrawnRect() const = 0;
  // Moves it, repainting where it was and where it goes.
  virtual void MoveDrawn(const RECT& rect) = 0;
  // Draws it into a device context of the parent's client area; nothing when hidden.
  virtual void DrawInParent(HDC dc) = 0;
  // Lower layers are drawn first: a frame under the texts inside it.
  [[nodiscard]] virtual int DrawLayer() const { return 1; }
};

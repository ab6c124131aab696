// The magnifier of repository dialogs (control kind 42): a child window of
// class "MouseZoomer" that shows the pixels around the mouse in the draw
// area under it, enlarged 1, 2, 4 or 8 times, with lines marking the mouse's
// own pixel. Its context menu chooses the magnification.
#pragma once

#include <windows.h>

#include "platform/afx/afxwin.h"
#include "platform/vudure/graphics_manager.h"

inline constexpr char mouse_zoomer_class[] = "MouseZoomer";

class CMouseZoomer : public CWnd, public CMouseObserver {
public:
  static constexpr UINT first_zoom_command = 2132;  // "x&1" .. "x&8": 2132 .. 2135

  CMouseZoomer();
  ~CMouseZoomer() override;

  // The window, with the style or'ed with WS_CHILD, WS_VISIBLE, WS_CLIPCHILDREN and WS_TABSTOP.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  [[nodiscard]] int GetZoom() const noexcept { return m_nZoom; }
  // The four magnifications, the current one checked.
  void FillZoomMenu(HMENU menu) const;
  // Command 2132 to 2135: the magnification 1, 2, 4 or 8, shown at once.
  void OnZoomCommand(UINT id);
  // Paints the enlarged pixels of the observed area's window into a DC.
  void DrawMagnified(const RECT& rect, HDC target);

  void OnMouseMove(std::int32_t x, std::int32_t y, CDrawArea* area) override;
  void OnMouseOut() override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void paint();
  int m_nZoom = 8;
};

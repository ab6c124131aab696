// The window every kernel spreadsheet grid derives from: it turns the
// messages a grid needs into calls of its own operations and paints without
// flicker, drawing background, cells and headers, in that order, into one
// off-screen bitmap that reaches the screen in a single copy.
#pragma once

#include <windows.h>

#include <climits>

#include "platform/afx/afxwin.h"

class CGridFace : public CWnd {
public:
  // Answer of a 0x2512 command: whether the grid has the focus.
  static constexpr WORD focus_query_code = 0x2512;

  // The paint-area union (empty: left = top = INT_MAX, right = bottom = 0)
  // and the pending cell range; every paint empties both.
  RECT pending_invalid_rect{INT_MAX, INT_MAX, 0, 0};
  int dirty_left = INT_MAX, dirty_top = INT_MAX, dirty_right = 0, dirty_bottom = 0;

protected:
  virtual void PaintBackground(HDC dc, const RECT& paint) = 0;
  virtual void PaintHeaders(HDC dc, const RECT& paint) = 0;
  virtual void PaintCells(HDC dc, const RECT& paint) = 0;
  virtual void HandleVScroll(int /*code*/, int /*position*/, HWND /*bar*/) {}
  virtual void HandleHScroll(int /*code*/, int /*position*/, HWND /*bar*/) {}
  virtual void HandleMouseWheel(UINT /*flags*/, short /*delta*/, int /*x*/, int /*y*/) {}
  virtual void HandleKeyDown(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) {}
  virtual void HandleSysKeyDown(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) {}
  virtual void HandleChar(UINT /*ch*/, UINT /*repeat*/, UINT /*flags*/) {}
  virtual void HandleTimer(UINT_PTR /*id*/) {}
  virtual void HandleSize(UINT /*type*/, int /*cx*/, int /*cy*/) {}
  virtual void HandleLButtonDown(UINT /*flags*/, int /*x*/, int /*y*/, int /*option*/) {}
  virtual void HandleRButtonDown(UINT /*flags*/, int /*x*/, int /*y*/) {}
  virtual void HandleLButtonDblClk(UINT /*flags*/, int /*x*/, int /*y*/) {}
  virtual void HandleLButtonUp(UINT /*flags*/, int /*x*/, int /*y*/) {}
  virtual void HandleMouseMove(UINT /*flags*/, int /*x*/, int /*y*/) {}
  virtual void UpdateCursor(UINT /*flags*/, int /*x*/, int /*y*/) {}
  virtual void HandleSetFocus(HWND /*previous*/) {}
  virtual void HandleKillFocus(HWND /*next*/) {}
  // The dialog code the grid answers.
  [[nodiscard]] virtual LRESULT DialogCode() const { return 0x1002087; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void paint();
};

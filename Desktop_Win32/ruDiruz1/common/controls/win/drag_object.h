#pragma once
// The picture shown under the mouse while something is dragged: a borderless,
// top-most, semi-transparent popup that never takes the focus and lets every
// mouse message through to the windows below it.

#include "platform/afx/afxwin.h"

inline constexpr const char* drag_object_class = "Drag_object_class";
inline constexpr BYTE drag_object_alpha = 200;

class Drag_object : public CFrameWnd {
public:
  Drag_object() = default;
  ~Drag_object() override;
  // Copies the area of the source DC into the picture (the window is made on first use).
  void SetImage(CDC* source, const RECT* area);
  void MoveTo(const POINT* top_left);
  void MoveAndRedraw(const POINT* top_left);
  void Hide();
  [[nodiscard]] bool created() const noexcept { return m_bCreated; }
  [[nodiscard]] bool layered() const noexcept { return m_bLayered; }
  [[nodiscard]] HBITMAP picture() const noexcept { return m_hPicture; }
  void PostNcDestroy() override {}

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnNcPaint();
  afx_msg LRESULT OnNcHitTest(CPoint) { return HTTRANSPARENT; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

private:
  HBITMAP m_hPicture = nullptr;
  bool m_bCreated = false;
  bool m_bLayered = false;
};

// The cursor of a drag: the program's drag cursor for one item or several
// over a window that takes them (the arrow when the program has none), the
// system's "no" cursor elsewhere.
[[nodiscard]] HCURSOR drag_cursor(bool can_drop, bool several);

// Registers the window class once; false when it could not be registered.
bool register_drag_object_class();

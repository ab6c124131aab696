#pragma once
// The group frame of repository dialogs and pages: an etched (or, in the
// flat look, flat) box with its caption at the top left, or in line style a
// separator line that starts with the caption. The caption is fixed text or
// the value of a Basic expression. In the flat look it paints as a client
// area with the dialog font; otherwise its whole window is painted as the
// non-client area with the parent's font. Siblings inside the frame are
// never painted over.

#include <string>

#include "common/controls/fit_dlg_control.h"
#include "platform/afx/afxwin.h"

class CVQGroupFrameCtrl : public CWnd, public CFitDlgControl {
public:
  static iSensor_class& sensor_class();
  static iSensor_id caption_sensor;
  // The caption starts at x = 9 in a box, 0 in line style; the box's lines
  // run 6 pixels below the top.
  static constexpr int box_caption_x = 9, line_top = 6;

  explicit CVQGroupFrameCtrl(const iSensor_class* subclass = nullptr);
  ~CVQGroupFrameCtrl() override;

  BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // A blank expression keeps the fixed caption.
  void SetCaptionExpression(std::string expression);
  void SetLineStyle(bool line_style) noexcept { m_bLineStyle = line_style; }
  [[nodiscard]] bool IsLineStyle() const noexcept { return m_bLineStyle; }
  // The caption as painted (line style: with its trailing space).
  [[nodiscard]] std::string CaptionText();

  void OnCaptionSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  bool OnSensorChanged() override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintFrame(HDC dc);

  bool m_bCaptionFromExpression = false;
  bool m_bLineStyle = false;
  std::string m_strCaption;
};

#pragma once
// The picture control of repository dialogs and pages: the picture its
// expression gives (a blob of a DIB or an image file), painted into the area
// its frames and proportions leave, on the button face. A value that is no
// picture shows the reason in its place.

#include <windows.h>

#include <cstdint>
#include <string>

#include "common/controls/fit_dlg_control.h"
#include "common/controls/picture_image.h"
#include "platform/afx/afxwin.h"

inline constexpr const char* picture_control_class = "PictureControl";

class CPictureControl : public CWnd, public CFitDlgControl {
public:
  static iSensor_class& sensor_class();
  static iSensor_id picture_sensor;  // 11000: the picture
  static iSensor_id spare_sensor;    // 11005: never given an expression

  explicit CPictureControl(const iSensor_class* subclass = nullptr);
  ~CPictureControl() override;

  virtual BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetValueExpression(const std::string& text);
  // Take effect at the next paint.
  void SetKeepProportions(bool keep) noexcept { m_bKeepProportions = keep; }
  void SetControlFrames(int style) noexcept { m_nControlFrame = style; }
  void SetPictureFrames(int style) noexcept { m_nPictureFrame = style; }
  [[nodiscard]] bool GetKeepProportions() const noexcept { return m_bKeepProportions; }

  // The picture's value as the sensor has it.
  [[nodiscard]] variant GetPictureData();
  // Reads and decodes the picture again.
  void LoadPictureData();
  [[nodiscard]] const Picture_pixels& Picture() const noexcept { return m_picture; }
  // Why the value shows no picture; empty when it shows one.
  [[nodiscard]] const std::string& PictureError() const noexcept { return m_sError; }
  // Where the picture is painted in the client area.
  [[nodiscard]] RECT PictureRect() const;
  // What WM_PAINT paints, into any DC.
  void Paint(HDC dc);

  void on_data_server_changed() override;
  void OnStateEvaluated() override;
  void OnPageActivated() override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void OnPictureSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void reload_and_invalidate();

  bool m_bKeepProportions = true;
  int m_nControlFrame = 0;
  int m_nPictureFrame = 0;
  Picture_pixels m_picture;
  std::string m_sError;
};

bool register_picture_control_class();
// A frame of the given style (2 thin sunken, 34 raised, 38 etched; other
// non-zero styles sunken) around the rectangle.
void draw_picture_frame(HDC dc, const RECT& rect, int style);

#pragma once
// The HVS colour field: a swatch and three bars (hue, saturation, value),
// each bar's track showing the colour the field would take with that bar
// alone moved there. A press or drag on a track, or a key, moves one bar and
// the swatch follows. The bound field shows the colour its expression gives
// and writes the colour the user makes through "UserInput".

#include <windows.h>

#include <cstdint>
#include <string>

#include "common/controls/fit_dlg_control.h"
#include "controls/pickers/colour_field_rules.h"
#include "platform/afx/afxwin.h"

inline constexpr const char* colour_bar_class = "ColorBar";
inline constexpr const char* colour_field_class = "ColorControll";

class CColorControll;

class CColorBarCtrl : public CWnd {
public:
  CColorBarCtrl() = default;
  ~CColorBarCtrl() override;
  BOOL Create(DWORD style, int x, int y, int width, int height, CWnd* parent, UINT id);

  [[nodiscard]] int GetValue() const noexcept { return m_nValue; }
  // Outside the range nothing changes; with `notify` the field hears of it.
  void SetValue(int value, bool notify);
  // A component, orientation or marker bit replaces its group; 0xF000 bits add.
  bool SetStyle(std::uint32_t bits);
  [[nodiscard]] std::uint32_t GetStyle() const noexcept { return m_nStyle; }
  [[nodiscard]] bool IsHorizontal() const noexcept { return (m_nStyle & colour_bar::vertical) == 0; }
  [[nodiscard]] bool IsDragging() const noexcept { return (m_nState & 0x2) != 0; }
  void Redraw();
  // The track's length in pixels.
  [[nodiscard]] int TrackLength() const;
  // The hue, value and saturation the field has with this bar at `value`.
  void GetHVS(int value, int& hue, int& val, int& saturation) const;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

private:
  void paint(HDC dc);
  [[nodiscard]] bool hit_thumb(int x, int y) const;
  [[nodiscard]] int along(LPARAM lParam) const;

  std::uint32_t m_nStyle = 0x202;
  std::uint32_t m_nState = 1;
  int m_nValue = colour_bar::start;
  CColorControll* m_pOwner = nullptr;
};

class CColorControll : public CWnd {
public:
  CColorControll();
  ~CColorControll() override;
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The colour of the bars (0x00BBGGRR).
  virtual std::uint32_t GetColor();
  [[nodiscard]] std::uint32_t GetBarsColor() const;
  virtual void OnBarChanged(CColorBarCtrl& bar);
  [[nodiscard]] virtual bool HasNoValue() const { return false; }
  // The hue, value and saturation bars are set without notice.
  void SetHVS(int hue, int value, int saturation);
  [[nodiscard]] CColorBarCtrl& HueBar() noexcept { return m_hue; }
  [[nodiscard]] CColorBarCtrl& SaturationBar() noexcept { return m_saturation; }
  [[nodiscard]] CColorBarCtrl& ValueBar() noexcept { return m_value; }
  [[nodiscard]] const Colour_field_layout& Layout() const noexcept { return m_layout; }
  // The window that takes the focus after `bar` (Tab), null when the dialog's own Tab should run.
  [[nodiscard]] HWND NextTabStop(const CColorBarCtrl& bar, bool backwards);
  bool MoveFocus(const CColorBarCtrl& bar, bool backwards);
  void PaintSwatch(HDC dc, bool paint);

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void PaintFrame(HDC dc);
  void LayoutBars();

  Colour_field_layout m_layout;
  bool m_bCreated = false;
  CColorBarCtrl m_hue, m_saturation, m_value;
};

// The colour field bound to the store.
class CFitColorControll : public CColorControll, public CFitDlgControl {
public:
  static iSensor_class& sensor_class();
  static iSensor_id value_sensor;

  explicit CFitColorControll(const iSensor_class* subclass = nullptr);
  ~CFitColorControll() override;

  void SetValueExpression(const std::string& text);
  void SetTargetExpression(const std::string& text);
  [[nodiscard]] const std::string& GetTargetExpression() const noexcept { return m_sTarget; }

  // The store's colour (0 when its value is no number).
  std::uint32_t GetColor() override;
  void OnBarChanged(CColorBarCtrl& bar) override;
  [[nodiscard]] bool HasNoValue() const override { return (m_nLastColour & 0x10000000u) != 0; }
  [[nodiscard]] std::uint32_t LastColour() const noexcept { return m_nLastColour; }
  void on_data_server_changed() override;

private:
  void OnValueChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void RefreshFromSensor();
  [[nodiscard]] std::int32_t read_long();

  std::string m_sTarget;
  std::uint32_t m_nLastColour = 0;
};

bool register_colour_field_classes();

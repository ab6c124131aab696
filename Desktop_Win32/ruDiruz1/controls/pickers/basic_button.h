#pragma once
// The owner-drawn, data-bound button of dialogs, pages and the desktop's
// message bar: caption and icon come from Basic expressions the kernel
// evaluates, it can be checked, and a click runs the callbacks registered
// for its body.

#include <functional>
#include <string>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "platform/afx/afxwin.h"

inline constexpr const char* kBasicButtonClass = "BasicButton";

// The button style record a dialog builder hands over.
struct Button_style {
  std::int32_t record_kind = 0;
  std::int32_t image = 0;
  std::int32_t alignment = 0;
  std::int32_t layout = 0;
  std::int32_t command = 0;
  std::uint8_t flags = 0;
  std::uint8_t reserved = 0;
  std::uint8_t action_kind = 0;
  std::uint8_t close_kind = 0;
};

// The owner-drawn component: its body is painted by DrawBody and a click on it
// runs the registered callbacks.
class CCalendarComponent : public CWnd {
public:
  using Click_callback = std::function<void(void* argument)>;
  void AddClickCallback(Click_callback callback, void* argument, int flag);
  virtual void DrawBody(HDC dc, const RECT& rc) {}
  virtual void OnBodyClick();

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnLButtonDown(UINT, CPoint);
  afx_msg void OnLButtonUp(UINT, CPoint);
  afx_msg void OnMouseMove(UINT, CPoint);
  DECLARE_MESSAGE_MAP()

  bool m_bPressed = false;
  bool m_bHot = false;
  struct Callback {
    Click_callback callback;
    void* argument;
    int flag;
  };
  std::vector<Callback> m_callbacks;
};

class CPushButton : public CCalendarComponent {
public:
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0);
  void SetCaption(const std::string& caption);
  [[nodiscard]] const std::string& GetCaption() const noexcept { return m_strCaption; }
  [[nodiscard]] virtual bool ShowsCaption() const { return true; }

protected:
  std::string m_strCaption;
};

class CBasicButton : public CPushButton, public CFitDlgControl {
public:
  static iSensor_class& sensor_class();
  static iSensor_id value_sensor, icon_sensor, caption_sensor, hint_sensor;

  explicit CBasicButton(const iSensor_class* sensor_class = nullptr);
  ~CBasicButton() override;

  void SetIconExpression(std::string expression);
  void SetCaptionExpression(std::string expression);
  void ApplyButtonStyle(const Button_style& style, const std::string& first, const std::string& second);
  void SetStyleBits(std::uint32_t bits, bool on = true);
  [[nodiscard]] std::uint32_t GetStyleBits() const noexcept { return m_nStyleBits; }
  void SetChecked(int checked);
  [[nodiscard]] int GetChecked() const noexcept { return m_nChecked; }
  void SetIconResourceName(long id) noexcept { m_nIconResource = id; }
  [[nodiscard]] long GetIconResourceName() const noexcept { return m_nIconResource; }
  // The caption shown: the caption sensor's value when it has an expression.
  [[nodiscard]] std::string ShownCaption();
  // The icon number shown, 0 for none.
  [[nodiscard]] long ShownIcon();

  void OnButtonSensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  const char* GetWindowClassName() const override { return kBasicButtonClass; }

protected:
  void DrawBody(HDC dc, const RECT& rc) override;
  // Draws an icon of a number at (x, y) in a square of `size`.
  static void draw_icon(HDC dc, long icon, int x, int y, int size);

  std::uint32_t m_nStyleBits = 0;
  int m_nChecked = 0;
  long m_nIconResource = -1;
  Button_style m_style;
  std::string m_strIconExpression, m_strCaptionExpression;
};

// Registers the button's window class once.
bool register_basic_button_class();

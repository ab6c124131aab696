#pragma once
// The data-bound colour combo of repository dialogs (kind 44): an edit box
// that shows its colour as a swatch instead of text, with a drop button at
// its right. A click on the button, Enter or Space opens the pop-up colour
// picker under the field; the colour taken goes back through the target as
// UserInput, a long, in one undo step. A transparent or flagged value shows
// as an empty outline.

#include <windows.h>

#include <memory>
#include <string>

#include "common/controls/win/hit_test_tips.h"
#include "controls/edit/win/edit_box.h"

class Color_ctrl;

class Color_combo_ctrl : public CVQEditBoxCtrl {
public:
  static iSensor_class& sensor_class();

  explicit Color_combo_ctrl(const iSensor_class* subclass = nullptr);
  ~Color_combo_ctrl() override;

  // The drop button: the square at the right end, client pixels.
  [[nodiscard]] RECT ButtonRect() const;
  // Opens the picker under the field on its colour and writes the one
  // taken; false when nothing was taken or the store refused it.
  bool OpenPicker();
  // Writes a colour back (not while disabled or hidden); false, with the
  // kernel's message shown, when refused.
  bool ApplyColor(COLORREF colour);
  // The field's colour: the value as a long while the window shows, else 0.
  [[nodiscard]] COLORREF GetColour();
  // The picker while it is open (tests close it); null otherwise.
  [[nodiscard]] Color_ctrl* open_picker() const noexcept;
  void SetToolTipExpression(std::string expression) { m_sToolTip = std::move(expression); }
  [[nodiscard]] const std::string& GetToolTipExpression() const noexcept { return m_sToolTip; }
  // The tooltip's text: the expression's value on the field's item; empty
  // without an expression or when it fails.
  [[nodiscard]] std::string GetToolTipText();
  // The whole field is the tool while the tooltip has a text; the hit code
  // is the point's x.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* info) const override;
  [[nodiscard]] HWND tooltip_window() const noexcept { return m_tips.window(); }

  // No text is edited in place.
  void EndEditIfActive(int reason, CEditBoxFace* other) override;
  [[nodiscard]] CFitServer* Clone() const override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void paint(HDC dc);
  std::unique_ptr<Color_ctrl> m_picker;
  std::string m_sToolTip;
  Hit_test_tips m_tips;
  bool m_bDropped = false;
};

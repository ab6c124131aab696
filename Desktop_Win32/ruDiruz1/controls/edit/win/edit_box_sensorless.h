#pragma once
// The edit box without a binding: the look and the in-place editor of the
// data-bound edit box, but its owner puts the text in and reads it out, and
// nothing is written anywhere when an edit ends. The colour picker's red,
// green and blue boxes are of this kind (`install_colour_component_boxes`).

#include <string>

#include "controls/edit/win/edit_box.h"

inline constexpr const char* sensorless_edit_class = "EditControlSensorless";

class Edit_box_ctrl_sensorless : public CVQEditBoxCtrl {
public:
  Edit_box_ctrl_sensorless();

  // The window of class "EditControlSensorless", its text element sized to
  // the client area.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  // The value's text becomes the box's text (also an open editor's).
  void SetValue(const variant& value);
  // Opens the in-place editor on the text unless one is open.
  void Refresh();
  // The text element's text: what the box shows, not what an open editor holds.
  [[nodiscard]] std::string GetText() const { return const_cast<Edit_box_ctrl_sensorless*>(this)->element().GetText(); }
  // Opens the in-place editor on the current text; no sensor is read.
  void UpdateDisplay();

  // --- the face: an edit ends into the text element only
  void EndEdit() override;
  void OnEditorEscape() override;
  void OnEditorTab(bool backwards) override;
  bool AcquireEditRight() override { return true; }
  [[nodiscard]] std::string GetShownText() override { return element().GetText(); }
  void on_data_server_changed() override {}

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The colour picker makes its component boxes as sensorless edit boxes from now on.
void install_colour_component_boxes();

#pragma once
// The draggable bar a repository dialog places between its controls: a
// vertical bar moves horizontally, a horizontal one vertically. Its place
// is a record of the parent's controls manager; a drag moves that record
// and every edge anchored to the bar. The position can follow a Basic
// expression, and a drag can go to the store through a Basic target (the
// bar then moves when its expression reports the new value).
//
// The builder's kinds of buttons, combos, group frames and draggable bars
// (`builder_kinds_buttons.cpp`), the draggable bar (`CDynSplitterCtrl`: moves its record and the
// edges anchored to it in the parent's controls manager, or writes its position through its
// target), the button's drop-down (`CButtonCmbDlg`: Enter and Escape end it, an outside press
// through the thread's mouse hook queues it).

#include <cstdint>
#include <string>

#include "common/controls/fit_dlg_control.h"
#include "platform/afx/afxwin.h"

class CControlsManager;

class CDynSplitterCtrl : public CWnd, public CFitDlgControl {
public:
  static constexpr const char* window_class = "VQDynSplitter";
  static iSensor_class& sensor_class();
  static iSensor_id position_sensor;

  CDynSplitterCtrl(const iSensor_class* subclass, std::uint32_t flags);
  ~CDynSplitterCtrl() override;

  // The rectangle collapses to its centre line across the bar, then widens
  // by 1 pixel each side for a thin bar, 2 otherwise.
  BOOL Create(CWnd* parent, const RECT& rect, UINT id, bool vertical);
  void SetPositionExpression(std::string expression);
  void SetTarget(std::string statement);

  // The expression's value when it has one, else the record's (50 without).
  [[nodiscard]] int GetPosition();
  void MoveTo(int position);
  [[nodiscard]] bool IsVertical() const noexcept { return m_bVertical; }
  [[nodiscard]] bool IsDragging() const noexcept { return m_bDragging; }
  // What the last write to the target said when it failed.
  [[nodiscard]] const std::string& LastError() const noexcept { return m_strError; }

  void OnStateEvaluated() override;
  void OnPageActivated() override;
  bool AcceptSensor(std::int32_t) const override { return true; }
  void OnPositionSensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  [[nodiscard]] CControlsManager* manager() const;
  void drag_to(POINT client);

  std::uint32_t m_nStyleFlags = 0;
  bool m_bVertical = true;
  bool m_bDragging = false;
  long m_nControlId = 0;
  bool m_bPlaced = false;
  std::string m_strTarget;
  std::string m_strError;
};

bool register_dyn_splitter_class();

#pragma once
// The data-bound combo of repository dialogs and pages: it shows the value
// of a Basic expression and drops down the table's list of choices below
// itself (the drop-down frame, one list at a time in the program). The
// list comes from a collection expression, or from the associated list of
// the reference property the value names; typing a character opens it
// searching for what is typed. The chosen element goes back to the store
// through "UserInput" (or the select action, with "choice" and "Target"
// set), in one transaction; a failing write keeps the store as it was and
// says why.

#include <memory>
#include <string>

#include "common/controls/fit_dlg_control.h"
#include "platform/afx/afxwin.h"
#include "spreadsheet/window/win/open_combo_frame.h"

class Basic_presenter_script;

// The combo's "_pp" settings the builder read from the presentation code.
struct Combo_parameters {
  std::string collection;         // "_ppCollection"
  std::string select_action;      // "_ppSelectAction"
  std::string new_data_action;    // "_ppNewDataAction"
  std::string columns_source;     // "_ppComboColumnsSource"
  std::string filter;             // "_ppComboFilter"
  std::string options_item_source;  // "_ppComboOptionsItemSource"
  std::string order;              // "_ppComboOrderExpr"
  std::int32_t type = 0;          // "_ppType": 2 lists the installed fonts
  std::int32_t allow_none = 0;    // "_ppAllowNone": 1 always, 0 when the reference allows it, else never
};

class Combo_box_ctrl : public CWnd, public CFitDlgControl {
public:
  static constexpr const char* window_class = "ComboBoxWndClass";
  static constexpr int button_width = 16;
  static iSensor_class& sensor_class();
  static iSensor_id value_sensor;

  explicit Combo_box_ctrl(const iSensor_class* subclass = nullptr);
  ~Combo_box_ctrl() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The value shown and the target a chosen element is written to (empty:
  // the value expression itself).
  void SetChoiceExpressions(std::string value, std::string write);
  void ApplyPresentationParameters(const Combo_parameters& parameters);
  // What the list's table works with (the document's presentations and store).
  void SetServices(const Combo_table_services& services) { m_services = services; }

  // Opens the list under the combo, searching for `search`; true when a
  // row was taken and written.
  bool OpenList(const std::string& search);
  [[nodiscard]] bool is_list_open() const noexcept { return m_bListOpen; }
  // The text shown.
  [[nodiscard]] std::string DisplayText();
  // Why the last list or write failed; empty when it did not.
  [[nodiscard]] const std::string& LastError() const noexcept { return m_strError; }
  [[nodiscard]] Open_combo_frame* drop_down() const noexcept { return m_pFrame.get(); }

  void OnValueSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint(HDC dc);
  // The definition of the list; false (with the error) when none can open.
  bool prepare_list(Basic_presenter_script& script, Combo_popup_definition& d, Combo_list_command& command);
  bool apply_choice(Basic_presenter_script& script, const Combo_popup_definition& d);
  [[nodiscard]] RECT button_rect() const;

  std::string m_strValue, m_strWrite;
  Combo_parameters m_params;
  Combo_table_services m_services;
  std::unique_ptr<Open_combo_frame> m_pFrame;
  bool m_bListOpen = false;
  bool m_bFocused = false;
  std::string m_strError;
};

bool register_combo_box_class();

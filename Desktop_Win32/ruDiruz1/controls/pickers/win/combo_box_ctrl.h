#pragma once
// The data-bound combo of repository dialogs and pages: a window that hosts
// a windowless combo (frame, caption and drop button) and shows the value of
// a Basic expression in it. Its list drops down in the table's drop-down
// frame (one list at a time in the program): the list comes from a
// collection expression, or from the associated list of the reference
// property the value names; typing a character opens it searching for what
// is typed, and the element whose key equals the value is the one focused.
// The chosen element goes back to the store through "UserInput" (or the
// select action, with "choice" and "Target" set), in one transaction; a
// failing write keeps the store as it was and says why. The editable kinds
// (3 and 7) edit their text in place and run the new-data action with it.
// A store item as the value shows its icon (its type's icon expression, a
// picture of the project) before the text.

#include <memory>
#include <string>

#include "common/controls/fit_dlg_control.h"
#include "controls/pickers/combo_box_presenter.h"
#include "controls/windowless/combo_box.h"
#include "editor/window/ascii_editor_tool.h"
#include "platform/afx/afxwin.h"
#include "spreadsheet/window/table_cell_source.h"
#include "spreadsheet/window/win/open_combo_frame.h"

class Basic_presenter_script;

class Combo_box_ctrl : public CWnd, public CFitDlgControl, private iVc_combo_opener {
public:
  static constexpr const char* window_class = "ComboBoxWndClass";
  static constexpr UINT incremental_search_command = 1048;
  static iSensor_class& sensor_class();
  static iSensor_id value_sensor;

  explicit Combo_box_ctrl(const iSensor_class* subclass = nullptr);
  ~Combo_box_ctrl() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The value shown and the target a chosen element is written to (empty:
  // the value expression itself).
  void SetChoiceExpressions(std::string value, std::string write);
  // The "_pp" settings the builder read, in their order.
  void ApplyPresentationParameters(const Combo_presentation_parameters& parameters);
  // What the list's table works with (the document's presentations and store).
  void SetServices(const Combo_table_services& services) { m_services = services; }

  // Opens the list under the combo, searching for `search`; true when a
  // row was taken and written.
  bool OpenList(const std::string& search);
  [[nodiscard]] bool is_list_open() const noexcept { return m_bListOpen; }
  // The text shown (recomputed from the value).
  [[nodiscard]] std::string DisplayText();
  // The text the windowless combo shows now.
  [[nodiscard]] std::string ShownText() const { return m_combo.GetText(); }
  [[nodiscard]] const vcCombo_box& windowless() const noexcept { return m_combo; }
  [[nodiscard]] const Combo_box_presenter& presenter() const noexcept { return m_presenter; }
  // The in-place editor of an editable combo (over the caption, in this
  // window, with its own message loop); null when none runs.
  [[nodiscard]] Ascii_editor_tool* in_place_editor() const noexcept { return m_pEditTool; }
  // Why the last list or write failed; empty when it did not.
  [[nodiscard]] const std::string& LastError() const noexcept { return m_strError; }
  [[nodiscard]] Open_combo_frame* drop_down() const noexcept { return m_pFrame.get(); }

  // The text typed into an editable combo: "UserInput" is set to it and the
  // new-data action runs.
  void ExecuteTypedText(const std::string& text);
  // The displayed text and icon from the value.
  void RefreshDisplay();
  void OnValueSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);

  // --- CFitDlgControl ---
  void on_data_server_changed() override;
  bool UpdateState(bool force) override;
  void OnSensorValid(int mode) override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ShowContextMenu(POINT client_point);
  // The definition of the list; false (with the error) when none can open.
  bool prepare_popup(Basic_presenter_script& script, Combo_popup_definition& d, Combo_list_command& command);
  bool apply_choice(Basic_presenter_script& script, const Combo_popup_definition& d);

private:
  void open_list(vcCombo_box& combo, char typed, unsigned how) override;
  void start_edit(vcCombo_box& combo, const std::string& initial) override;
  // The icon number of a store item; 0 none.
  int item_icon(kernel::qItem& item);
  void paint_icon(HDC dc, const Vc_rect& r, int icon_id);

  vcCombo_box m_combo;
  Combo_box_presenter m_presenter;
  bool m_bRefreshPending = true;
  std::string m_strNewDataAction;
  Combo_table_services m_services;
  std::unique_ptr<Open_combo_frame> m_pFrame;
  bool m_bListOpen = false;
  Ascii_editor_tool* m_pEditTool = nullptr;
  bool m_bListOpenedDuringEdit = false;
  std::string m_strError;
  // The store of the item whose icon shows, and its decoded pictures.
  kernel::qStore* m_pIconStore = nullptr;
  Project_pictures m_pictures;
};

bool register_combo_box_class();

// The builder's one-cell combos: the entity chooser, the date field and the
// colour field of pages made without a definition.
#include <memory>
#include <string>

#include "controls/pickers/win/calendar_view.h"
#include "controls/views/palette_drop_down.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "grids/entity/column_presentation.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "grids/entity/win/combo_grid_controls.h"
#include "grids/entity/win/fit_entity_grid.h"
#include "platform/vudure/ui_settings.h"

namespace {

// The combos' style: WS_CHILD | WS_VISIBLE | WS_TABSTOP and 0x1000.
constexpr DWORD combo_style = 0x50011000;

RECT rect_of(const Control_definition& d) { return RECT{d.left, d.top, d.right, d.bottom}; }

}  // namespace

CFitDlgControl* Dialog_controls_builder::file_generated(std::unique_ptr<CWnd> window, CFitDlgControl& control,
                                                        const Control_definition& d) {
  File(std::move(window), &control, d.id);
  ApplyCommonProperties(control, d);
  control.AttachSensorGroup(m_pParent);
  if (m_pOwnerServer) control.link(m_pOwnerServer, 0, 0);
  control.SetPageServer(m_pOwnerServer);
  return &control;
}

CFitDlgControl* Dialog_controls_builder::CreateEntityComboGrid(const Control_definition& d) {
  if (!m_pParent) return nullptr;
  ResetPage(d.presentation_code, true);
  // the cell's presentation variables, as a grid column's ("_ppAllowNone" 1
  // offers "<none>", 2 takes it away, 0 leaves the cell as it is)
  CEntityFactoryColumn column = Combo_grid_cell::entity_column(d.value_expression, d.target_expression, 0);
  if (Viz_interpreter* vm = interpreter()) {
    try {
      read_column_presentation(*vm, column);
    } catch (const basic_exeption& e) {
      // what was read before the error stays
      m_problems.push_back("Error in presentation data (" + d.presentation_code + "): " + e.what());
    }
  }
  auto combo = std::make_unique<CEntityComboGrid>(d.value_expression, column);
  combo->SetUserData(0, d.presentation_code);
  // the cell's link goes through the control to the page
  if (m_pOwnerServer) combo->link(m_pOwnerServer, 0, 0);
  const RECT rect = rect_of(d);
  if (!combo->Create("ETComboGrid", combo_style, rect, m_pParent, static_cast<UINT>(d.id))) return nullptr;
  CEntityComboGrid& made = *combo;
  return file_generated(std::move(combo), made, d);
}

CFitDlgControl* Dialog_controls_builder::CreateDateCombo(const Control_definition& d) {
  if (!m_pParent) return nullptr;
  // the cell drops down the calendar
  CVQClassicGrid::SetDateDropDown(&run_date_drop_down);
  auto combo = std::make_unique<CDateCombo>();
  const RECT rect = rect_of(d);
  if (!combo->Create(date_combo_class, combo_style, rect, m_pParent, static_cast<UINT>(d.id))) return nullptr;
  combo->SetExpressions(d.value_expression, d.target_expression);
  // the member's own presentation sets the variables after the reset
  ResetPage(d.presentation_code, true);
  RunPresentationCode(d);
  if (has_interpreter()) combo->SetDefaultAction(presentation_text("_ppDefaultAction"));
  CDateCombo& made = *combo;
  return file_generated(std::move(combo), made, d);
}

CFitDlgControl* Dialog_controls_builder::CreatePaletteCombo(const Control_definition& d) {
  if (!m_pParent) return nullptr;
  ResetPage(d.presentation_code, true);
  // the cell drops down the document's palette
  CFitEntityGrid::SetPaletteDropDown(&run_palette_drop_down);
  auto combo = std::make_unique<CPaletteCombo>();
  combo->SetDocument(m_pDocument);
  if (User_interface_settings::instance().show_palette_combo_tooltip() && has_interpreter())
    combo->grid().SetTooltipExpression(presentation_text("_ppTooltipExpr"));
  const RECT rect = rect_of(d);
  if (!combo->Create(palette_combo_class, combo_style, rect, m_pParent, static_cast<UINT>(d.id))) return nullptr;
  combo->SetExpressions(d.value_expression, d.target_expression);
  CPaletteCombo& made = *combo;
  return file_generated(std::move(combo), made, d);
}

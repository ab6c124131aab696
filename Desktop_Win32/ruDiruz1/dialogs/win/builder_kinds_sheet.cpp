// The builder's routines for data grids (a sheet grid window over a
// spreadsheet of its own, whose typed values go back through the control's
// target) and sheet grids.
#include <memory>

#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "spreadsheet/grid/win/data_grid.h"

CFitDlgControl* build_data_grid_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto grid = std::make_unique<Data_grid>();
  const RECT rect{d.left, d.top, d.right, d.bottom};
  constexpr DWORD style = WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | 0x1000;
  if (!grid->Create(style, rect, &parent, static_cast<UINT>(d.id))) return nullptr;
  grid->set_collection_expression(d.value_expression);
  grid->SetTargetExpression(d.target_expression);
  grid->SetDocument(builder.GetDocument());
  Data_grid* made = grid.get();
  builder.File(std::move(grid), made, d.id);
  return made;
}

// The sheet grid: a sheet grid window showing the kernel sheet that its value
// expression numbers.
CFitDlgControl* build_sheet_grid_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto grid = std::make_unique<CSpreadsheetGrid>();
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!grid->Create(0x52011000, rect, &parent, static_cast<UINT>(d.id))) return nullptr;
  grid->SetDocument(builder.GetDocument());
  grid->EnableUserOperations((d.flags & 0x1000) ? 2 : (d.flags & 0x800) ? 1 : 0);
  grid->SetSheetExpression(d.value_expression);
  CSpreadsheetGrid* made = grid.get();
  builder.File(std::move(grid), made, d.id);
  return made;
}

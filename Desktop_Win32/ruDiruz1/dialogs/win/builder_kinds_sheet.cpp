// The builder's routines for data grids (a sheet grid window over a
// spreadsheet of its own, whose typed values go back through the control's
// target) and sheet grids.
#include <memory>
#include <vector>

#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/grid_type_def.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "spreadsheet/grid/win/data_grid.h"

namespace {

// The columns of a stored grid definition as the grid's column records, each
// with its presentation code run; none without a definition.
std::vector<sheet_grid::Data_grid_column> definition_columns(const Control_definition& d,
                                                             Dialog_controls_builder& builder,
                                                             const kernel::qType* row_type) {
  std::vector<sheet_grid::Data_grid_column> columns;
  iStore_document* document = builder.GetDocument();
  kernel::qStore* store = document ? document->document_store() : nullptr;
  kernel::qItem* grid_type = store ? find_grid_type_item(*store, d.grid_type_item) : nullptr;
  if (!grid_type) return columns;
  const kernel::CGridTypeDef& definition = store->ui_storage().grid_type_def_for(*grid_type);
  for (int pos = 0; pos < definition.column_count(); ++pos) {
    const kernel::CGridColumnDef* c = definition._getColumnInfoByPos(pos);
    if (!c || c->pos < 0 || c->source.empty()) continue;
    columns.push_back(sheet_grid::make_data_grid_column(row_type, *c, document->basic_interpreter()));
  }
  return columns;
}

}  // namespace

// A grid definition's columns bind the grid to the rows its value lists;
// without one it is a sheet of its own whose typed values go to the target
// and whose rows Insert and Delete make and remove.
CFitDlgControl* build_data_grid_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto grid = std::make_unique<Data_grid>();
  const RECT rect{d.left, d.top, d.right, d.bottom};
  constexpr DWORD style = WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | 0x1000;
  if (!grid->Create(style, rect, &parent, static_cast<UINT>(d.id))) return nullptr;
  grid->set_collection_expression(d.value_expression);
  grid->SetDocument(builder.GetDocument());
  grid->set_option_word(d.flags);
  // a definition that lets the selection hold several rows
  grid->set_multi_selection((d.flags & 0x200) != 0);
  // Enter and the arrows of a cell's editor move the data grid's current cell
  grid->SetDataEntry(true);
  std::vector<sheet_grid::Data_grid_column> columns = definition_columns(d, builder, grid->row_type());
  const bool bound = !columns.empty() && !d.value_expression.empty();
  if (bound) {
    for (sheet_grid::Data_grid_column& c : columns) grid->add_column(std::move(c));
    grid->bind_columns();
    // Insert and Delete make and delete elements of its collection
    grid->edit_bound_rows();
  } else {
    grid->SetTargetExpression(d.target_expression);
    // Insert and Delete make and remove rows of its own sheet
    grid->edit_own_rows();
  }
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

#pragma once
// The system object's kernel spreadsheet slots. A sheet is made and owned
// by the system object and reaches Basic as a number of the sheet table
// (`sheet_handles.h`), which a sheet grid's sheet sensor shows:
// - "NewSheet" (columns, rows): a new empty sheet of that many columns and
//   rows, with headers; 0 for a size below 1 or above 100,000 columns or
//   1,000,000 rows.
// - "SetSheetCell" (sheet, column, row, value): the cell's value; the grids
//   that show the sheet repaint the cell. A date makes it a date cell (the
//   grids edit it in the calendar), another value a text cell again. 0 for
//   no sheet or a cell outside it.
// - "SetSheetColumnName" (sheet, column, name): the column's header text.
// - "FreeSheet" (sheet): the system object drops the sheet and its number;
//   a grid that shows it keeps it until it shows another.

namespace kernel {
class iSystem_ext;
}

void add_sheet_system_slots(kernel::iSystem_ext& system);

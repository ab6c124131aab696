/*
 * Lets Basic scripts make, fill, label and free spreadsheets that they know only by number. The
 * slot lambdas share one Sheet_owner, whose map keeps the sheets alive and decides which numbers
 * these slots accept. NewSheet enters a sheet in both this map and the kernel's sheet table, and
 * FreeSheet takes it out of both. The writing slots look the number up, check the position, change
 * the sheet and then have its display refreshed.
 */
#include "script/system_objects/sheet_slots.h"

#include <cstdint>
#include <map>
#include <memory>

#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/presentation/sheet_handles.h"

namespace {

using kernel::iSpreadsheet;
using kernel::Slot_arguments;

constexpr int max_columns = 100'000;
constexpr int max_rows = 1'000'000;

// The sheets the system object made, by their numbers.
struct Sheet_owner {
  std::map<std::int32_t, std::shared_ptr<iSpreadsheet>> sheets;
  // Runs when the last slot lambda holding the owner goes, and gives back the numbers of sheets
  // that no script freed.
  ~Sheet_owner() {
    for (const auto& [handle, sheet] : sheets) kernel::let_go_sheet(handle);
  }
  [[nodiscard]] iSpreadsheet* find(std::int32_t handle) const {
    const auto it = sheets.find(handle);
    return it == sheets.end() ? nullptr : it->second.get();
  }
};

// Both ends of the range count as inside. A sheet made with 3 columns and 2 rows takes x from 1 to
// 3 and y from 1 to 2.
bool inside(const iSpreadsheet& s, int x, int y) {
  return x >= s.GetActiveRangeLeft() && x <= s.GetActiveRangeRight() && y >= s.GetActiveRangeTop() &&
         y <= s.GetActiveRangeBottom();
}

}  // namespace

void add_sheet_system_slots(kernel::iSystem_ext& system) {
  auto owner = std::make_shared<Sheet_owner>();
  system.add_slot("NewSheet", [owner](Slot_arguments& a) {
    const int columns = a.number(0), rows = a.number(1);
    if (columns < 1 || rows < 1 || columns > max_columns || rows > max_rows) return basic_value::from_int(0);
    auto sheet = std::make_shared<iSpreadsheet>();
    sheet->SetActiveRange(1, 1, columns, rows);
    const std::int32_t handle = kernel::hand_out_sheet(sheet);
    // A handle of 0 means no number was given out. It is not stored, so looking up 0 finds no
    // sheet.
    if (handle) owner->sheets.emplace(handle, std::move(sheet));
    return basic_value::from_int(handle);
  });
  system.add_slot("SetSheetCell", [owner](Slot_arguments& a) {
    iSpreadsheet* s = owner->find(a.number(0));
    const int x = a.number(1), y = a.number(2);
    if (!s || !inside(*s, x, y)) return basic_value::from_int(0);
    const variant value = basic_to_variant(a.value(3));
    if (!s->SetCellValue(x, y, value)) return basic_value::from_int(0);
    // a date is edited in the calendar, anything else as text
    const bool date = value.GetTypeCode() == variant::vt_date;
    // The kind is set on each successful write, so a cell that held a date turns back into a text
    // cell when other data replaces it.
    if (kernel::iSpreadsheet_attr_data* cell = s->GetCellAttribs(x, y, date))
      cell->SetCellKind(date ? kernel::sheet_kind_date : kernel::sheet_kind_text);
    if (kernel::spreadsheet_interface) kernel::spreadsheet_interface->invalidate_range(s, x, y, x, y, 0);
    return basic_value::from_int(1);
  });
  system.add_slot("SetSheetColumnName", [owner](Slot_arguments& a) {
    iSpreadsheet* s = owner->find(a.number(0));
    const int x = a.number(1);
    // Only the column is in question, so the top row of the range stands in for y and passes the
    // vertical test.
    if (!s || !inside(*s, x, s->GetActiveRangeTop())) return basic_value::from_int(0);
    s->SetColumnName(x, a.text(2));
    // Row 0 is the header row, above the cells that start at row 1, so only the header of this
    // column is repainted.
    if (kernel::spreadsheet_interface) kernel::spreadsheet_interface->invalidate_range(s, x, 0, x, 0, 0);
    return basic_value::from_int(1);
  });
  system.add_slot("FreeSheet", [owner](Slot_arguments& a) {
    const std::int32_t handle = a.number(0);
    // Erasing first proves that the number belongs to this owner. A number from elsewhere, or one
    // freed already, returns 0 and leaves the sheet table untouched.
    if (!owner->sheets.erase(handle)) return basic_value::from_int(0);
    kernel::let_go_sheet(handle);
    return basic_value::from_int(1);
  });
}

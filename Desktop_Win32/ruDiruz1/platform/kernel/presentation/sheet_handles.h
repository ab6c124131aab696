// Kernel spreadsheets handed out as numbers (to Basic, to a grid's sheet
// sensor): a number is only looked up here, never taken as an address. The
// table owns no sheet: a number whose sheet has gone, or was let go, finds
// nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/kernel/presentation/spreadsheet.h"

namespace kernel {

// A positive number for the sheet; 0 for null or a full table.
std::int32_t hand_out_sheet(const std::shared_ptr<iSpreadsheet>& sheet);
// The sheet of a number handed out; null for anything else.
[[nodiscard]] std::shared_ptr<iSpreadsheet> find_sheet(std::int32_t handle);
// false when the number is not out.
bool let_go_sheet(std::int32_t handle);

}  // namespace kernel

#include "platform/kernel/presentation/sheet_handles.h"

#include <mutex>

#include "platform/kernel/basic/handle_table.h"

namespace kernel {

namespace {

struct Sheet_table {
  std::mutex mutex;
  checked_handle_table<iSpreadsheet> table;
};

// Never destroyed: the system object's sheets are let go from static
// destructors that may run after this one would have.
Sheet_table& sheets() {
  static Sheet_table* const t = new Sheet_table;
  return *t;
}

}  // namespace

std::int32_t hand_out_sheet(const std::shared_ptr<iSpreadsheet>& sheet) {
  if (!sheet) return 0;
  Sheet_table& t = sheets();
  std::lock_guard lock(t.mutex);
  return t.table.add(sheet);
}

std::shared_ptr<iSpreadsheet> find_sheet(std::int32_t handle) {
  Sheet_table& t = sheets();
  std::lock_guard lock(t.mutex);
  return t.table.find(handle);
}

bool let_go_sheet(std::int32_t handle) {
  Sheet_table& t = sheets();
  std::lock_guard lock(t.mutex);
  return t.table.remove(handle);
}

}  // namespace kernel

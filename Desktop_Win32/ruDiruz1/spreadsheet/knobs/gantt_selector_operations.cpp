// The Gantt selector's operations on the whole area: select all, delete the
// selection, the area's own item, and the marks shown while the area has the
// focus.
#include <string>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/doc_item.h"
#include "platform/vudure/draw_area.h"
#include "spreadsheet/knobs/gantt_selector.h"

namespace {

// The container of the area's rows when it holds the program's selection.
kernel::iSelection_container* holding_container(Gantt_row_selection* rows) {
  kernel::iSelection_container* container = rows ? rows->selection_container() : nullptr;
  return container && kernel::focus_activator.is_active_container(container) ? container : nullptr;
}

}  // namespace

bool Gantt_selector::select_all(CDrawArea* area) {
  Gantt_row_selection* rows = rows_of(area);
  if (!area || !rows) return false;
  clear_marks(area);
  // whatever was selected elsewhere (a pending item of another window too) goes first
  kernel::focus_activator.clear_selection(rows->selection_container(), gantt_area_tick(area));
  Rows_scope scope(this);  // the rows mark their bars themselves
  return rows->select_all_rows(*area);
}

bool Gantt_selector::select_area_item(CDrawArea* area) {
  if (!area || kernel::focus_activator.pending_item()) return false;
  Gantt_row_selection* rows = rows_of(area);
  kernel::iSelection_container* container = rows ? rows->selection_container() : nullptr;
  const Doc_item* owner = area->GetOwner();
  kernel::qItem* item = owner ? owner->GetQItem() : nullptr;
  if (!item || !container) return false;
  return kernel::focus_activator.select_item(item, container, kernel::focus_select::activate, gantt_area_tick(area));
}

bool Gantt_selector::delete_selected(CDrawArea* area) {
  m_error.clear();
  Gantt_row_selection* rows = rows_of(area);
  kernel::iSelection_container* container = holding_container(rows);
  if (!container || kernel::focus_activator.selection_count() == 0) {
    m_error = "nothing of this chart is selected";
    return false;
  }
  qThread* thread = kernel::current_calling_thread();
  Viz_interpreter* basic = thread_interpreter();
  if (!thread || !basic) {
    m_error = "no store or Basic";
    return false;
  }
  {
    kernel::Undo_section undo(thread);
    const std::size_t mark = thread->open_change_count();
    Store_vm vm(*basic);
    Store_vm_commander commander(vm);
    try {
      commander.execute_ui(delete_statement, nullptr);
    } catch (const basic_exeption& e) {
      m_error = e.what();
      thread->rollback_transaction(mark);
      return false;
    }
    if (thread->store_state) thread->commit_transaction(true, false);
  }
  clear_marks(area);
  clear_selection(area);
  kernel::focus_activator.clear_selection(container, gantt_area_tick(area));
  return true;
}

void Gantt_selector::show_marks(CDrawArea* area, bool on) {
  Gantt_row_selection* rows = rows_of(area);
  if (!holding_container(rows)) return;
  Rows_scope scope(this);
  rows->show_row_marks(on);
}

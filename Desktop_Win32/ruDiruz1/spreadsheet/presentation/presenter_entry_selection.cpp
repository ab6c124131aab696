// A selection of entries made elsewhere (a chart over the table's rows).
#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/presenter_scope.h"

using namespace kernel;
namespace cf = context_flag;
using Presenter = Data_set_spreadsheet_presenter_with_sensors;

// Replaces the selection with the shown entries the predicate accepts, walking them in display
// order once the old selection is cleared; with no selection, no set or the no_part flag it ends
// up empty.
void Presenter::select_entries(const std::function<bool(Index_cursor&)>& take) {
  Operation_scope context(*this, cf::full_redraw);
  context_clear_selection(true);
  if (m_selection && m_set && !(m_sheet->selection_flags & selection_flag::no_part)) {
    m_selection->set_active_container(this);
    Index_cursor at;
    for (bool more = first_shown(at); more; more = next_shown(at, at)) {
      qItem* own = nullptr;
      // An item already selected still marks its entry when add answers false.
      if (at.item() && take(at) && row_item_of(*at.item(), own) &&
          (m_selection->add(*own) || m_selection->is_selected(*own)))
        set_mark(at, true);
    }
  }
  context.layout.set_current_changed(true);
}

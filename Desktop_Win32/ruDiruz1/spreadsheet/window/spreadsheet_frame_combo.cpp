// The frame as the table of a combo's drop-down over a presentation.
#include "spreadsheet/window/spreadsheet_frame.h"

bool Spreadsheet_frame::open_combo_list(kernel::Presentation_library& library, kernel::qStore& store,
                                        Contract_ptr contract, void* window) {
  if (!contract) return false;
  contract->set_holder(this, window, contract->view_rect);
  if (m_host) m_host->measure_screen_density();
  m_library = &library;
  m_store = &store;
  m_scroll_x = 0;
  m_server_change_pending = false;
  // the list never becomes the thread's current target: the edited table stays it
  const bool ok = attach(contract, 0) > 0 || m_table.attached();
  changed();
  post_to_self(frame_update::content_opened);
  return ok;
}

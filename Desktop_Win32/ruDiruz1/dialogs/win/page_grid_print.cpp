/*
 * Prints by handing print_page_xy_grid the active page of the first live explorer that belongs to
 * the document and shows this very item, compared by address.
 */
#include "dialogs/win/page_grid_print.h"

#include "dialogs/win/property_explorer.h"
#include "grids/entity/win/split_grid_control.h"

bool print_item_page_grid(const iStore_document* document, const kernel::qItem& item, long argument) {
  for (CVQPropertyExplorer* explorer : live_property_explorers()) {
    if (!explorer || explorer->document() != document || explorer->current_item() != &item) continue;
    CWnd* page = explorer->GetActivePage();
    return page && page->m_hWnd && print_page_xy_grid(page->m_hWnd, argument);
  }
  return false;
}

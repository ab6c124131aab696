/*
 * Passes focus moves on a page to one installed callback, telling it whether the focus came from
 * outside, and checks that a document's stored cursor window still exists before handing it out. A
 * grid whose cursor row changed takes the same route with itself as the previous window, so the
 * page sees an inside move.
 */
#include "grids/entity/win/grid_focus.h"

#include "common/controls/win/focus_window.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/vqprp/win/vq_app.h"

namespace {

Page_focus_context g_page_context = nullptr;

}  // namespace

void set_page_focus_context(Page_focus_context context) noexcept { g_page_context = context; }

HWND track_page_control_focus(HWND control, HWND page, HWND lost) {
  if (HWND remembered = take_remembered_focus_window()) lost = remembered;
  // a grid-cell tool is open: the page keeps its item
  if (g_page_context && page && ::IsWindow(page) && !CVQMDIFrame::s_bLockFocusPropagating) {
    // A null `lost` counts as inside: with no previous window there is nothing to return from.
    const bool from_outside = lost && lost != page && !::IsChild(page, lost);
    g_page_context(page, control, from_outside);
  }
  return lost;
}

void set_cursor_window(iStore_document* document, HWND window) {
  if (document) document->SetCursorWindow(window);
}

HWND cursor_window(const iStore_document* document) noexcept {
  HWND window = document ? static_cast<HWND>(document->GetCursorWindow()) : nullptr;
  return window && ::IsWindow(window) ? window : nullptr;
}

void forget_cursor_window(iStore_document* document, HWND window) {
  if (document && document->GetCursorWindow() == window) document->SetCursorWindow(nullptr);
}

void track_grid_cursor_focus(HWND grid, const iStore_document* document) {
  if (!grid || cursor_window(document) != grid) return;
  // The page is the grid's grandparent, with the host window between them.
  HWND host = ::GetParent(grid);
  if (!host) return;
  track_page_control_focus(grid, ::GetParent(host), grid);
}

// The focus tracking of grids on pages: where the focus came from when a
// control of a page takes it, the window of a store's item cursor, and the
// page that resolves the item the user works on.
#pragma once

#include <windows.h>

class iStore_document;

// A control of a page took the focus from `lost`; the window a grid host or
// a text editor remembered replaces `lost` and is forgotten. A page that
// shows one item for all its controls makes that item the one the program
// works on again (through the page focus context); another page is left as
// it is; so is every page while the focus propagation is locked (a
// grid-cell tool is open). Answers the window the focus came from (null
// when none).
HWND track_page_control_focus(HWND control, HWND page, HWND lost);

// What a page does when one of its controls takes the focus: `from_outside`
// when the focus came from a window that is not the page's. Installed by the
// pages' library; none by default (nothing happens).
using Page_focus_context = void (*)(HWND page, HWND control, bool from_outside);
void set_page_focus_context(Page_focus_context context) noexcept;

// The window of a document's item cursor, kept in the document's cursor
// information: the grid whose focused row the user moved to last (null
// when none, or when that window went).
void set_cursor_window(iStore_document* document, HWND window);
[[nodiscard]] HWND cursor_window(const iStore_document* document) noexcept;
// A window going: it is the document's cursor window no more.
void forget_cursor_window(iStore_document* document, HWND window);

// A grid's focused row lost its item: when the grid is the document's
// cursor window, its page is told as if the grid took the focus from itself.
void track_grid_cursor_focus(HWND grid, const iStore_document* document);

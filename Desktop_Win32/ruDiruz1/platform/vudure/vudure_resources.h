// Ids of the drawing framework's resources (vudure.rc).
#pragma once

// The mark of a chart whose rows the host filters: a funnel.
#define VUDURE_ICON_FILTER_MARK 50011

// The cursors of a drag over a window that takes the items: one item, several.
#define VUDURE_CURSOR_DRAG_ITEM 369
#define VUDURE_CURSOR_DRAG_ITEMS 370

#pragma once
// Printing the time-location entity grid on the active page of the explorer
// that shows an item.
namespace kernel {
class qItem;
}
class iStore_document;

// The explorer of the document that shows the item prints the first such
// grid among its active page's child windows: 0 onto the printer through the
// print dialog, 1 into the print preview. False when no explorer shows the
// item, it has no active page, or the page has no grid with a pane to print.
bool print_item_page_grid(const iStore_document* document, const kernel::qItem& item, long argument);

// The explorer's page for a page layout item: its grid of cells in a grid
// view, the spreadsheet cells showing the project's presentations.
#pragma once

#include <memory>
#include <string>

#include "platform/afx/afxwin.h"
#include "platform/vudure/win/xy_grid.h"
#include "platform/vudure/win/xy_grid_print.h"

class CZeriVidDoc;
class Spreadsheet_xy_cell;
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/tree_data/data_set.h"

// The spreadsheet cell of a grid item: the item itself when it is one, else a
// new cell (null when it could not be made).
[[nodiscard]] std::unique_ptr<CGridItemFace> make_spreadsheet_cell(std::unique_ptr<CGridItemFace> item);

// Fills a grid with a page layout's cells for the document (the histogram
// cells' rows through the evaluator, which outlives them); false, with the
// reason, when its column widths or row heights are unreadable.
bool fill_page_layout_grid(CZeriVidDoc& doc, kernel::qItem& page, CVQGrid& grid,
                           kernel::Property_path_evaluator& evaluator, std::string& error);

class Page_layout_page : public CWnd {
public:
  static constexpr const char* type_name = "PageLayout";
  // The type of the cells that draw a histogram; other cells show a table.
  static constexpr const char* histogram_cell_type = "HistogramCell";
  static constexpr UINT grid_view_id = 0xE901;

  Page_layout_page() = default;
  ~Page_layout_page() override;
  [[nodiscard]] static bool is_page_layout(const kernel::qItem& item);
  // The page for the item; null when it is no page layout or its sizes are
  // unreadable (the status bar says why).
  static Page_layout_page* create_for(CZeriVidDoc* doc, kernel::qItem& item, CWnd* parent);
  [[nodiscard]] CVQGrid& grid() noexcept { return m_grid; }
  [[nodiscard]] CVQXYGridView* view() const noexcept { return m_view.get(); }
  // Prints the page: a print-layout copy of the grid, its tables laid out
  // for the paper, onto the target.
  Grid_print_result print(Print_page_target& target, const std::string& title);

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  bool open(CZeriVidDoc* doc, kernel::qItem& page);
  // The page's cells into a grid of its sizes; false when the sizes are unreadable.
  bool fill_grid(CVQGrid& grid, kernel::qItem& page);
  void close();
  CZeriVidDoc* m_doc = nullptr;
  kernel::qItem_ptr m_page;
  kernel::Property_path_evaluator m_evaluator;  // the histogram cells' rows; outlives them
  CVQGrid m_grid;
  std::unique_ptr<CVQXYGridView> m_view;
};

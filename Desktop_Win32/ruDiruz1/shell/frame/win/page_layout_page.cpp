/*
 * Turns a page layout item into a CVQGrid of spreadsheet and histogram cells, for three users: the
 * explorer's page window, its printing and the grids that draw layouts through the installed
 * filler. Each of them goes through fill_page_layout_grid, which sets the column and row sizes
 * first and then adds the cells. The window keeps one filled grid for the screen, and printing
 * fills a second one from the same item. Cells get plain pointers to the store, the interpreter
 * and the evaluator, so these must live at least as long as the grid.
 */
#include "shell/frame/win/page_layout_page.h"

#include <cstdio>
#include <string>

#include "charts/histogram/win/histogram_xy_cell.h"
#include "grids/entity/win/split_grid_control.h"
#include "platform/kernel/basic/basic_quote.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/win/main_frame.h"
#include "shell/frame/page_layout_rules.h"
#include "shell/frame/win/page_layout_filler.h"
#include "shell/loop/trace_log.h"
#include "spreadsheet/window/win/spreadsheet_xy_cell.h"

std::unique_ptr<CGridItemFace> make_spreadsheet_cell(std::unique_ptr<CGridItemFace> item) {
  // An item of another class is not kept: it is destroyed with the parameter, and a fresh cell
  // takes its place.
  if (item && dynamic_cast<Spreadsheet_xy_cell*>(item.get())) return item;
  return std::make_unique<Spreadsheet_xy_cell>(nullptr, nullptr, 0, 0, 0, 0, 1, 2);
}

namespace {

// A property's value as the Basic expression of its sensor.
std::string sensor_expression(const kernel::qItem& cell, const Page_cell_property& p) {
  switch (p.kind) {
    case Page_cell_value::text: {
      // Empty text gives an empty expression, which the caller takes as "set no sensor". The
      // quoting makes the value a Basic string literal, so its own characters are not read as
      // code.
      const std::string text = cell.get_property_str(p.name);
      return text.empty() ? std::string() : basic_quote_string_literal(text);
    }
    // Integers and numbers give an expression even at zero: 0 becomes "0" and 1.5 becomes
    // "1.5000". Their sensors are therefore set for every cell.
    case Page_cell_value::integer:
      return std::to_string(cell.get_property_i32(p.name));
    case Page_cell_value::number: {
      char text[40];
      std::snprintf(text, sizeof text, "%.4f", cell.get_property_num(p.name));
      return text;
    }
  }
  return {};
}

}  // namespace

Page_layout_page::~Page_layout_page() { close(); }

bool Page_layout_page::is_page_layout(const kernel::qItem& item) { return item.GetType().GetName() == type_name; }

Page_layout_page* Page_layout_page::create_for(CZeriVidDoc* doc, kernel::qItem& item, CWnd* parent) {
  if (!doc || !is_page_layout(item)) return nullptr;
  auto page = std::make_unique<Page_layout_page>();
  RECT rc;
  parent->GetClientRect(&rc);
  if (!page->CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "", WS_CHILD | WS_VISIBLE, rc,
                      parent, 0x4C03))
    return nullptr;
  // The window must exist before open, which makes the grid view its child. On failure
  // DestroyWindow sends WM_DESTROY, so close has run before the unique_ptr deletes the object. On
  // success the caller gets a plain pointer and with it the page.
  if (!page->open(doc, item)) {
    page->DestroyWindow();
    return nullptr;
  }
  return page.release();
}

bool fill_page_layout_grid(CZeriVidDoc& doc, kernel::qItem& page, CVQGrid& grid,
                           kernel::Property_path_evaluator& evaluator, std::string& error) {
  // Both size lists are read before the grid is touched. This is the one failing path, so a false
  // result means that no cell was added and nothing points to the evaluator.
  std::vector<int> widths = parse_page_sizes(page.get_property_str("ColumnWidths"));
  std::vector<int> heights = parse_page_sizes(page.get_property_str("RowHeights"));
  if (widths.empty() || heights.empty()) {
    error = "The page layout \"" + page.GetDisplayText() + "\" has no readable column widths or row heights.";
    return false;
  }
  Shell_services& services = doc.Services();
  kernel::qStore& store = services.archive.store();
  grid.set_columns(std::move(widths));
  grid.set_rows(std::move(heights));
  Xy_cell_source source;
  source.library = doc.PresentationLibrary();
  source.store = &store;
  source.root = page.get_property_item("Project");
  source.interpreter = &doc.ProjectBasic().interpreter_for(store);
  // The server and its controller belong to the store the service is bound to. They are handed on
  // only if that is the document's own store; otherwise the source keeps its initial values.
  if (services.store.bound_store() == &store) {
    source.server = &services.store.server();
    source.controller = &services.store.controller();
  }
  if (kernel::qCollection* cells = page.get_collection("Cells"))
    for (std::int32_t i = 0; i < cells->GetItemsNo(); ++i) {
      kernel::qItem* item = cells->GetItemAtPos(i);
      if (!item) continue;
      const int column = item->get_property_i32("Column"), row = item->get_property_i32("Row");
      // A span below 1 is raised to 1, so a stored 0 still gives a cell one column wide. The row
      // span follows the same rule.
      const int column_span = std::max(1, item->get_property_i32("ColumnSpan", 1));
      const int row_span = std::max(1, item->get_property_i32("RowSpan", 1));
      // a histogram cell draws its presentation's histogram
      if (item->GetType().GetName() == Page_layout_page::histogram_cell_type) {
        // The histogram keeps the evaluator's address, so whoever owns the grid must hold the
        // evaluator for as long.
        const Histogram_services histogram_services{source.library, &store, &evaluator, {}, source.interpreter};
        auto histogram = std::make_unique<Histogram_xy_cell>(histogram_services, item->get_property_str("Presentation"),
                                                             source.root, source.server, item);
        if (!grid.add_item(std::move(histogram), column, row, column_span, row_span))
          trace_line("page cell left out: " + item->GetDisplayText());
        continue;
      }
      std::unique_ptr<CGridItemFace> made = make_spreadsheet_cell(nullptr);
      auto* cell = dynamic_cast<Spreadsheet_xy_cell*>(made.get());
      if (!cell) continue;
      cell->set_source(source);
      for (const Page_cell_property& p : page_cell_properties())
        if (std::string expression = sensor_expression(*item, p); !expression.empty())
          cell->set_sensor(p.sensor, std::move(expression));
      if (!grid.add_item(std::move(made), column, row, column_span, row_span))
        trace_line("page cell left out: " + item->GetDisplayText());
    }
  return true;
}

void install_page_layout_filler() {
  set_xy_template_filler([](iStore_document* document, kernel::qItem& layout, CVQGrid& grid,
                            std::shared_ptr<void>& keep, std::string& error) {
    // The filler can be asked by any store document, but the cells need the library, services and
    // interpreter of a CZeriVidDoc.
    auto* doc = dynamic_cast<CZeriVidDoc*>(document);
    if (!doc) {
      error = "The page layout \"" + layout.GetDisplayText() + "\" is not in a project document.";
      return false;
    }
    // the histogram cells' rows: kept as long as the cells
    auto evaluator = std::make_shared<kernel::Property_path_evaluator>();
    // The shared evaluator reaches keep only after success. On failure it dies here, which is
    // harmless to the grid because no cell was added.
    if (!fill_page_layout_grid(*doc, layout, grid, *evaluator, error)) return false;
    keep = evaluator;
    return true;
  });
}

bool Page_layout_page::fill_grid(CVQGrid& grid, kernel::qItem& page) {
  std::string error;
  if (fill_page_layout_grid(*m_doc, page, grid, m_evaluator, error)) return true;
  trace_line("page layout not opened: " + error);
  if (CMainFrame* frame = get_main_frame()) frame->SetStatusText(error.c_str());
  return false;
}

// The order matters: the grid is filled, the view is created over it, then init_items runs. Tables
// are counted after that because the count takes only cells whose frame is open; the trace may
// thus say "6 cells, 4 tables" when other cells are histograms or did not open.
bool Page_layout_page::open(CZeriVidDoc* doc, kernel::qItem& page) {
  m_doc = doc;
  m_page = kernel::qItem_ptr(&page);
  if (!fill_grid(m_grid, page)) return false;
  RECT rc;
  GetClientRect(&rc);
  m_view = std::make_unique<CVQXYGridView>(m_grid);
  if (!m_view->create(m_hWnd, rc, grid_view_id)) return false;
  m_grid.init_items();
  int tables = 0, histograms = 0;
  for (const auto& item : m_grid.items()) {
    if (auto* cell = dynamic_cast<Spreadsheet_xy_cell*>(item.get()); cell && cell->frame().is_open()) ++tables;
    if (dynamic_cast<Histogram_xy_cell*>(item.get())) ++histograms;
  }
  trace_line("page layout opened: " + std::to_string(m_grid.items().size()) + " cells, " + std::to_string(tables) +
            " tables" + (histograms ? ", " + std::to_string(histograms) + " histograms" : std::string()));
  return true;
}

Grid_print_result Page_layout_page::print(Print_page_target& target, const std::string& title) {
  Grid_print_result result;
  // close clears m_page but leaves m_doc, so after closing it is m_page that stops a print.
  if (!m_doc || !m_page) {
    result.error = "The page layout is not open.";
    return result;
  }
  // the screen's tables keep their rows; the copy's open for the paper
  CVQGrid paper;
  // These settings are made before the cells are added. The zoom is 100 whatever the screen shows,
  // while the scale divider is taken from the screen's grid.
  paper.factory().set_print_layout(true);
  paper.factory().SetZoom(100);
  paper.factory().SetScaleDivider(m_grid.factory().GetScaleDivider());
  if (!fill_grid(paper, *m_page)) {
    result.error = "The page layout has no readable column widths or row heights.";
    return result;
  }
  paper.init_items();
  result = print_xy_grid(paper, target, title);
  trace_line("page layout printed: " + std::to_string(result.pages.size()) + " pages" +
            (result.ok ? std::string() : ", " + result.error));
  return result;
}

void Page_layout_page::close() {
  // The view refers to m_grid, so it goes before the cells are cleared. WM_DESTROY and the
  // destructor both call close, so it must stay harmless when run twice.
  m_view.reset();
  m_grid.clear_items();
  m_page = nullptr;
}

LRESULT Page_layout_page::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // CreateEx can send a size message before open has made the view, hence the null test here and
    // in the cases below.
    case WM_SIZE:
      if (m_view && m_view->hwnd()) ::MoveWindow(m_view->hwnd(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      break;
    case WM_SETFOCUS:
      if (m_view && m_view->hwnd()) {
        ::SetFocus(m_view->hwnd());
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      // Once the view covers the client area, saying that the background is erased avoids flicker
      // on resizing.
      if (m_view) return 1;
      break;
    case WM_DESTROY:
      close();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

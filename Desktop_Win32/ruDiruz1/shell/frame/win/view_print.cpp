// The project view's print commands: the activity table printed or previewed
// in pages of whole rows, or the page layout in pages of its grid.
#include <windows.h>

#include <commdlg.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "platform/afx/afx_preview.h"
#include "platform/viz_os/file_names.h"
#include "platform/vudure/win/printer_commander.h"
#include "reports/win/report_preview_dialog.h"
#include "reports/win/histogram_report_graphic.h"
#include "reports/win/time_loc_report_graphic.h"
#include "reports/win/table_report_graphic.h"
#include "shell/frame/win/main_frame.h"
#include "shell/frame/win/page_layout_page.h"
#include "shell/frame/win/zerivid_view.h"
#include "shell/loop/trace_log.h"
#include "shell/resources/resource.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "spreadsheet/window/win/table_print.h"

namespace {

constexpr const char* no_table_text = "This window shows no table or page layout to print.";

struct Print_outcome {
  bool ok = false;
  std::string error;
};

// The table's or the page layout's pages onto the target.
Print_outcome print_pages(Spreadsheet_control* table, Page_layout_page* layout, iPrint_target& target,
                          const std::string& title) {
  // The layout is tried first and the table is then used without a test, so a caller must have
  // made sure that one of the two is there.
  if (layout) {
    const Grid_print_result r = layout->print(target, title);
    return {r.ok, r.error};
  }
  const Table_print_result r = print_table(*table, target, title);
  return {r.ok, r.error};
}

}  // namespace

// Commands not listed here go on to CVQView's map. The tree entry only updates the menu item's
// check mark.
BEGIN_MESSAGE_MAP(CZeriVidView, CVQView)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
ON_COMMAND(ID_FILE_REPORT_PREVIEW, OnFileReportPreview)
ON_UPDATE_COMMAND_UI(ID_VIEW_TREE, OnUpdateViewTree)
END_MESSAGE_MAP()

std::string CZeriVidView::PrintTitle() const {
  // The title names the printed pages, the preview window and the report's table. Without a
  // document, or with an untitled one, the program's name stands in.
  CDocument* doc = GetDocument();
  const std::string title = doc ? std::string(static_cast<LPCSTR>(doc->GetTitle())) : std::string();
  return title.empty() ? std::string("Kavra") : title;
}

void CZeriVidView::OnFilePrint() {
  Spreadsheet_control* table = GetTableControl();
  // The active page is either a table or a layout, so the layout is looked for only when there is
  // no table.
  Page_layout_page* layout = table ? nullptr : GetPageLayoutPage();
  if (!table && !layout) {
    AfxMessageBox(no_table_text, MB_OK | MB_ICONINFORMATION);
    return;
  }
  Printer_commander* commander = printer_commander();
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = AfxGetSafeHwnd(AfxGetMainWnd());
  // PD_RETURNDC makes the dialog create the printer context, which this method must delete. Page
  // ranges and selections are switched off because the whole table or layout is printed. Copies
  // and collation are left to the driver, so the pages are sent once.
  pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;
  if (!commander || commander->do_print_dialog(&pd) != IDOK) {
    // CommDlgExtendedError gives 0 when the user cancelled, and then the command ends silently. A
    // nonzero code, or no commander at all, brings up the message.
    if (const DWORD error = ::CommDlgExtendedError(); error != 0 || !commander) {
      trace_line("print dialog failed: " + std::to_string(error));
      AfxMessageBox("No printer is available.", MB_OK | MB_ICONEXCLAMATION);
    }
    return;
  }
  Printer_target target(pd.hDC);
  const Print_outcome result = print_pages(table, layout, target, PrintTitle());
  ::DeleteDC(pd.hDC);
  if (!result.ok) AfxMessageBox(result.error.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void CZeriVidView::OnFilePrintPreview() {
  Spreadsheet_control* table = GetTableControl();
  Page_layout_page* layout = table ? nullptr : GetPageLayoutPage();
  if (!table && !layout) {
    AfxMessageBox(no_table_text, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // An information context is enough to measure the printer's paper, since nothing is drawn on it.
  // It may be null, so it is deleted only if it was obtained.
  HDC printer = application_printer_ic();
  Print_outcome result;
  std::vector<HENHMETAFILE> pages;
  SIZE paper{};
  {
    // The inner block ends the target before the printer context it was given is deleted. The
    // paper size and the pages must therefore be taken out inside it.
    Metafile_pages_target target(printer);
    result = print_pages(table, layout, target, PrintTitle());
    paper = target.paper_size();
    if (result.ok) pages = target.take_pages();
  }
  if (printer) ::DeleteDC(printer);
  if (!result.ok) {
    AfxMessageBox(result.error.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CMainFrame* main = get_main_frame();
  HWND owner = main ? main->m_hWnd : nullptr;
  // Print on the preview's bar closes it and prints as File > Print does
  const auto print = [owner] {
    // The callback can run long after this method has returned, so it holds a copy of the window
    // handle and tests it first. Posting the command lets the preview finish its own handling
    // before the print dialog opens.
    if (owner && ::IsWindow(owner)) ::PostMessageA(owner, WM_COMMAND, ID_FILE_PRINT, 0);
  };
  if (!Print_preview_window::open(owner, std::move(pages), paper, PrintTitle(), print))
    AfxMessageBox("The print preview could not be opened.", MB_OK | MB_ICONEXCLAMATION);
}

void CZeriVidView::OnFileReportPreview() {
  CDocument* doc = GetDocument();
  std::string report;
  if (doc) {
    const std::string project(static_cast<LPCSTR>(doc->GetPathName()));
    // A report next to the project is taken without asking: for road.abc that is road.kvr in the
    // same folder. An unsaved project has an empty path and goes to the file dialog. The
    // error_code form of exists reports failure as "not there" instead of throwing.
    if (const auto path = viz_os::path_from_utf8(project); path && !project.empty()) {
      std::filesystem::path beside = *path;
      beside.replace_extension(".kvr");
      std::error_code ec;
      if (std::filesystem::exists(beside, ec)) report = viz_os::utf8_from_path(beside);
    }
  }
  if (report.empty()) {
    CFileDialog dialog(TRUE, "kvr", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       "Reports (*.kvr)|*.kvr|All files (*.*)|*.*||", this);
    // Cancelling ends the command before any graphic is registered, so there is nothing to undo.
    if (dialog.DoModal() != IDOK) return;
    report = static_cast<LPCSTR>(dialog.GetPathName());
  }
  // the activity table is the report's graphic 1 while the preview is open
  Spreadsheet_control* table = GetTableControl();
  std::unique_ptr<Table_report_graphic> graphic;
  if (table) {
    graphic = std::make_unique<Table_report_graphic>(*table, PrintTitle());
    CReportGraphicInfo entry;
    // The registry entry holds a plain pointer, so the graphic must stay alive until its number is
    // unregistered at the end.
    entry.source = graphic.get();
    CReportGraphicInterface::instance().RegisterGraphic(activity_table_graphic, entry);
  }
  // the project's histograms are graphics 2 (working days by week) and 3 (crews by week)
  std::vector<std::unique_ptr<Histogram_report_graphic>> histograms;
  kernel::Property_path_evaluator evaluator;
  auto* project = dynamic_cast<CZeriVidDoc*>(doc);
  if (kernel::Presentation_library* library = project ? project->PresentationLibrary() : nullptr) {
    kernel::qStore& store = project->Services().archive.store();
    kernel::qItem* root = project_activity_root(store);
    const std::pair<std::int32_t, const char*> shown[] = {{working_days_histogram_graphic, "Working days by week"},
                                                          {crews_histogram_graphic, "Crews by week"}};
    for (const auto& [number, presentation] : shown) {
      // Each histogram has its own allocation, so the address registered below stays valid when
      // the vector grows for the next one.
      histograms.push_back(std::make_unique<Histogram_report_graphic>(
          Histogram_services{library, &store, &evaluator, {}}, presentation, root));
      CReportGraphicInfo entry;
      entry.source = histograms.back().get();
      CReportGraphicInterface::instance().RegisterGraphic(number, entry);
    }
  }
  // the project's first time-location chart is graphic 4
  std::unique_ptr<Time_loc_report_graphic> chart;
  if (project) {
    // The search stops at the first item of this type. If the store has none, chart stays null and
    // number 4 is neither registered nor unregistered.
    for (kernel::qItem* item : project->Services().archive.store().items_of_layer(0))
      if (item->GetType().GetName() == "tl_Project") {
        chart = std::make_unique<Time_loc_report_graphic>(item);
        break;
      }
    if (chart) {
      CReportGraphicInfo entry;
      entry.source = chart.get();
      CReportGraphicInterface::instance().RegisterGraphic(time_location_chart_graphic, entry);
    }
  }
  CMainFrame* main = get_main_frame();
  // The graphics must stay registered for the whole of this call, because the report looks them up
  // by number. They are withdrawn afterwards, while the objects still exist.
  run_report_preview(report, main ? static_cast<CWnd*>(main) : this);
  if (graphic) CReportGraphicInterface::instance().UnregisterGraphic(activity_table_graphic);
  for (std::int32_t number : {working_days_histogram_graphic, crews_histogram_graphic})
    CReportGraphicInterface::instance().UnregisterGraphic(number);
  if (chart) CReportGraphicInterface::instance().UnregisterGraphic(time_location_chart_graphic);
}

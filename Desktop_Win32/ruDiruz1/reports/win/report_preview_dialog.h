#pragma once
// The dialog that shows a report in the preview control: a bar of buttons
// (Print..., Previous, Next, Zoom In, Zoom Out, Layout..., Go to..., Close) and the page shown
// of the pages there are, over the page.
#include <memory>
#include <string>

#include "platform/vqprp/win/vq_dialogs.h"
#include "reports/win/raport_preview_ctrl.h"

class CReportPreviewDialog : public CVQDialog {
public:
  enum : WORD {
    print_id = 1101,
    previous_id,
    next_id,
    zoom_in_id,
    zoom_out_id,
    page_label_id,
    zoom_label_id,
    layout_id,
    go_to_id,
    preview_id = 1120
  };
  explicit CReportPreviewDialog(CWnd* parent = nullptr);

  // The report to show, before DoModal; false (with the reason) when it
  // cannot be opened.
  bool OpenReport(const std::string& utf8_name, std::string& error);
  INT_PTR DoModal() override;
  [[nodiscard]] CRaportPreviewCtrl& preview() noexcept { return m_preview; }
  // "Page 2 of 12"
  [[nodiscard]] std::string page_text() const;

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void layout();
  void update_labels();
  CRaportPreviewCtrl m_preview;
  std::unique_ptr<Dialog_template> m_template;
};

// Opens a report file in the preview dialog; a report that cannot be opened
// is said in a message box.
void run_report_preview(const std::string& utf8_name, CWnd* parent);

#pragma once
// The report layout editor's dialog over a report file: the page's cells in
// the layout window, a bar of Save, Undo, Redo, the pages and Close, and
// what is shown and selected. Closing with changes not saved asks first.
#include <memory>
#include <string>

#include "platform/vqprp/win/vq_dialogs.h"
#include "reports/win/report_layout_ctrl.h"

class CReportLayoutDialog : public CVQDialog {
public:
  enum : WORD { save_id = 1201, undo_id, redo_id, previous_id, next_id, status_id, layout_id = 1220 };
  explicit CReportLayoutDialog(CWnd* parent = nullptr);

  bool OpenReport(const std::string& utf8_name, std::string& error);
  INT_PTR DoModal() override;
  [[nodiscard]] CReportLayoutCtrl& layout() noexcept { return m_layout; }
  [[nodiscard]] rp::CReport& report() noexcept { return m_report; }
  // "Page 1 of 2, 1 selected"
  [[nodiscard]] std::string status_text();
  bool Save(std::string& error);
  // Saved at least once while open.
  [[nodiscard]] bool saved() const noexcept { return m_saved; }

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void place();
  void update();
  rp::CReport m_report;
  std::string m_file;
  CReportLayoutCtrl m_layout{m_report};
  std::unique_ptr<Dialog_template> m_template;
  bool m_saved = false;
};

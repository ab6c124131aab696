#pragma once
// The report layout editor's dialog over a report file: the pages' cells in
// the layout window, a bar of Save, Undo, Redo, the pages and Close, what is
// shown and selected, and beside the pages a panel of the selection's
// properties (place, size, text, graphic), fields linked to the layout's
// selection server: they follow the selection, and a value typed in goes to
// every selected cell when the field is left or Enter is pressed. Closing
// with changes not saved asks first.
#include <array>
#include <memory>
#include <string>

#include "platform/vqprp/win/vq_dialogs.h"
#include "reports/win/report_layout_ctrl.h"
#include "reports/win/selection_panel.h"

class CReportLayoutDialog : public CVQDialog {
public:
  enum : WORD { save_id = 1201, undo_id, redo_id, previous_id, next_id, status_id, layout_id = 1220, field_id = 1230 };
  static constexpr int panel_width = 150;  // pixels
  static constexpr int field_count = Layout_selection_panel::field_count;
  explicit CReportLayoutDialog(CWnd* parent = nullptr);

  bool OpenReport(const std::string& utf8_name, std::string& error);
  INT_PTR DoModal() override;
  [[nodiscard]] CReportLayoutCtrl& layout() noexcept { return m_layout; }
  [[nodiscard]] rp::CReport& report() noexcept { return m_report; }
  // "Page 1 of 2, 1 selected" (", 3 selected on 2 pages")
  [[nodiscard]] std::string status_text();
  // The panel's field of a selection server's entry (left to number).
  [[nodiscard]] CFitTextEdit& field(int entry) { return m_panel.field(entry); }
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
  Layout_selection_panel m_panel;
  std::unique_ptr<Dialog_template> m_template;
  bool m_saved = false;
};

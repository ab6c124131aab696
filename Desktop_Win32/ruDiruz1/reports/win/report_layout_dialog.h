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

#include "common/controls/win/fit_wrappers.h"
#include "platform/vqprp/win/vq_dialogs.h"
#include "reports/win/report_layout_ctrl.h"

// A field of the properties panel: Enter writes its value at once; a value
// refused is said in a message box over the field, which shows the
// selection's value again.
class CLayoutPanelField : public CFitTextEdit {
public:
  void CommitText() override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CReportLayoutDialog : public CVQDialog {
public:
  enum : WORD { save_id = 1201, undo_id, redo_id, previous_id, next_id, status_id, layout_id = 1220, field_id = 1230 };
  static constexpr int panel_width = 150;  // pixels
  static constexpr int field_count = Layout_selection_server::last;
  explicit CReportLayoutDialog(CWnd* parent = nullptr);

  bool OpenReport(const std::string& utf8_name, std::string& error);
  INT_PTR DoModal() override;
  [[nodiscard]] CReportLayoutCtrl& layout() noexcept { return m_layout; }
  [[nodiscard]] rp::CReport& report() noexcept { return m_report; }
  // "Page 1 of 2, 1 selected" (", 3 selected on 2 pages")
  [[nodiscard]] std::string status_text();
  // The panel's field of a selection server's entry (left to number).
  [[nodiscard]] CFitTextEdit& field(int entry) { return m_fields[static_cast<std::size_t>(entry - 1)]; }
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
  void make_panel();
  rp::CReport m_report;
  std::string m_file;
  CReportLayoutCtrl m_layout{m_report};
  std::array<CCtrlInfo, field_count> m_field_infos{};  // before the fields, which read them to the end
  std::array<CLayoutPanelField, field_count> m_fields;
  std::array<HWND, field_count> m_labels{};
  std::unique_ptr<Dialog_template> m_template;
  bool m_saved = false;
};

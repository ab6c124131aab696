#pragma once
// The report layout's selected cells as a page of the program's property
// sheet: the selection panel's fields (place, size, text, graphic) linked to
// the layout's selection server, the width of the page. They follow the
// selection; what is typed goes to every selected cell. The sheet may make
// the page's window again (its pages put again): the fields are made anew
// each time.
#include <memory>

#include "platform/vqprp/win/vq_dialogs.h"
#include "reports/win/selection_panel.h"

class CReportCellsPage : public CVQPage {
public:
  static constexpr UINT first_field_id = 1230;
  explicit CReportCellsPage(Layout_selection_server& server) : m_server(server) {}
  ~CReportCellsPage() override;
  BOOL CreatePage(CWnd* parent) override;
  // The field of a server entry (left to number); null before the window is made.
  [[nodiscard]] CFitTextEdit* field(int entry) { return m_panel ? &m_panel->field(entry) : nullptr; }

protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void place() const;
  Layout_selection_server& m_server;
  std::unique_ptr<Dialog_template> m_template;
  std::unique_ptr<Layout_selection_panel> m_panel;
};

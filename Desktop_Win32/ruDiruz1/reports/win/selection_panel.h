#pragma once
// The fields of the report layout's selection: place, size, text and
// graphic, each under its label, linked to the layout's selection server.
// They follow the selection; a value typed in goes to every selected cell
// when the field is left or Enter is pressed. The layout dialog's panel and
// the property sheet's page of the selected cells are made of them.
#include <array>

#include "common/controls/win/fit_wrappers.h"
#include "reports/layout_selection_server.h"

// A field of the panel: Enter writes its value at once; a value refused is
// said in a message box over the field, which shows the selection's value
// again.
class CLayoutPanelField : public CFitTextEdit {
public:
  void CommitText() override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class Layout_selection_panel {
public:
  static constexpr int field_count = Layout_selection_server::last;
  static constexpr int field_height = 22, label_height = 16, gap = 6;
  // The labels and fields as children of `host` (field ids from `first_id`,
  // in the server's entry order), in its font, linked to `server`.
  void create(CWnd& host, Layout_selection_server& server, UINT first_id);
  // Labels and fields one under the other from (x, y), `width` wide.
  void place(int x, int y, int width) const;
  // The field of a server entry (left to number).
  [[nodiscard]] CFitTextEdit& field(int entry) { return m_fields[static_cast<std::size_t>(entry - 1)]; }

private:
  std::array<CCtrlInfo, field_count> m_infos{};  // before the fields, which read them to the end
  std::array<CLayoutPanelField, field_count> m_fields;
  std::array<HWND, field_count> m_labels{};
};

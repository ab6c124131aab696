#pragma once
// The layout editor's selection as a data server: the fields of a property
// panel, linked to it, read and write its entries by data index. An entry is
// enabled while a selected cell has its property and shows the value the
// selected cells share; what is written goes to every selected cell as one
// undo step (a value that is not one is refused with the reason). The
// editor's owner tells the linked fields after every change of selection.
#include <cstdint>
#include <functional>

#include "platform/kernel/binding/fit_client.h"
#include "reports/layout_editor.h"

class Layout_selection_server : public CFitServer {
public:
  enum Entry : std::int32_t { left = 1, top, width, height, text, number, last = number };
  explicit Layout_selection_server(Report_layout_editor& editor) : CFitServer(1, -1, 0, 0, 0), m_editor(editor) {}
  // Told after the server changed the cells.
  std::function<void()> on_change;

protected:
  bool OnDataInfo(std::int32_t index, CFitDataInfo& info) override;
  bool OnGetData(std::int32_t index, variant& out) override;
  bool OnSetData(std::int32_t index, const variant& value, std::string& error) override;

private:
  Report_layout_editor& m_editor;
};

#pragma once
// A report cell's properties in a dialog: its place and size (0.01 mm), and
// by its kind the text, its height, weight and alignment, the pen width, or
// the graphic's number. A value that is not a whole number in its range is
// refused with a note and the dialog stays.
#include <memory>

#include "platform/rp_engine/rp_report.h"
#include "platform/vqprp/win/vq_dialogs.h"

class CReportCellDialog : public CVQDialog {
public:
  enum : WORD {
    left_id = 1401, top_id, width_id, height_id, text_id, size_id, bold_id, align_id, pen_id, number_id
  };
  explicit CReportCellDialog(rp::Cell cell, CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  // The cell as the dialog left it (on OK, as entered).
  [[nodiscard]] const rp::Cell& cell() const noexcept { return m_cell; }

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  bool read_number(WORD id, const char* name, std::int32_t low, std::int32_t high, std::int32_t& value);
  rp::Cell m_cell;
  std::unique_ptr<Dialog_template> m_template;
};

// The presenter's visible rows as the sheet geometry and the painter read
// them: row 0 is the presenter's top row.
#pragma once

#include <string>
#include <vector>

#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/window/sheet_rows.h"

class Presenter_sheet_rows final : public iSheet_rows {
 public:
  explicit Presenter_sheet_rows(const Data_set_spreadsheet_presenter_with_sensors& presenter) : m_presenter(&presenter) {}

  [[nodiscard]] std::int32_t row_count() const override { return m_presenter->visible_rows(); }
  // Made from the presenter's entry each time: valid until the next call.
  [[nodiscard]] Sheet_row* row_at(std::int32_t row) override;
  using iSheet_rows::row_at;
  // Cell text of a visible row, columns from 0; empty outside.
  [[nodiscard]] const std::string& cell_text(std::int32_t row, std::int32_t column) const;

 private:
  const Data_set_spreadsheet_presenter_with_sensors* m_presenter;
  Sheet_row m_row;
};

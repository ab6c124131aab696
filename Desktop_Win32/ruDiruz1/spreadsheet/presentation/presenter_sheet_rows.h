// The presenter's visible rows as the sheet geometry and the painter read
// them: row 0 is the presenter's top row.
#pragma once

#include <string>
#include <vector>

#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/sheet/sheet_rows.h"

class Presenter_sheet_rows final : public iSheet_rows {
public:
  // The contract's columns preset gives the cell types of expression sets.
  explicit Presenter_sheet_rows(const Data_set_spreadsheet_presenter_with_sensors& presenter,
                                const Presentation_contract* contract = nullptr)
      : m_presenter(&presenter), m_contract(contract) {}

  [[nodiscard]] std::int32_t row_count() const override { return m_presenter->visible_rows(); }
  // Made from the presenter's entry each time: valid until the next call.
  [[nodiscard]] Sheet_row* row_at(std::int32_t row) override;
  using iSheet_rows::row_at;
  // The entry's height, without the current-row mark row_at works out under
  // the index lock.
  [[nodiscard]] std::int32_t row_extent(std::int32_t row) const override;
  // The cell type the row's expression set gives the column; 0 when none.
  [[nodiscard]] Cell_type row_cell_type(std::int32_t row, std::int32_t column) const override;
  // Cell text of a visible row, columns from 0; empty outside.
  [[nodiscard]] const std::string& cell_text(std::int32_t row, std::int32_t column) const;

private:
  const Data_set_spreadsheet_presenter_with_sensors* m_presenter;
  const Presentation_contract* m_contract;
  Sheet_row m_row;
};

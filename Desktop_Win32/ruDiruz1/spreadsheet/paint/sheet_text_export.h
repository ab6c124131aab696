// A presentation as tab-separated text: one header line of the exported
// columns' captions, then one line per row of its data set in index order.
// Every cell, the last of a line too, is followed by a tab; lines end with a
// line feed. Tabs and line breaks inside a value become spaces.
#pragma once

#include <functional>
#include <string>

#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/presenter_interfaces.h"

class Sheet_text_exporter {
public:
  // Rows the export takes; every row when empty.
  using Row_filter = std::function<bool(const kernel::Tree_data_item&)>;

  // The contract, library and store outlive the exporter. Source and format
  // expressions run in `script` (Basic); without one the property paths of
  // `evaluator` give the values.
  Sheet_text_exporter(Presentation_contract& contract, kernel::Presentation_library& library, kernel::qStore& store,
                      kernel::iRow_evaluator& evaluator, iPresenter_script* script = nullptr)
      : m_contract(&contract), m_library(&library), m_store(&store), m_evaluator(&evaluator), m_script(script) {}

  // Writes a histogram presentation (mode: its "Histogram kind") as text,
  // its dates in `date_format`. The histograms install one at start-up.
  using Histogram_writer = std::function<std::string(
      Presentation_contract& contract, kernel::Presentation_library& library, kernel::qStore& store,
      kernel::iRow_evaluator& evaluator, int mode, const std::string& date_format)>;
  static void set_histogram_writer(Histogram_writer writer);

  // The whole text; "" without a columns preset. A histogram presentation
  // gives its periods and series instead ("" for an unknown kind or without
  // a writer). Without rows: the header.
  [[nodiscard]] std::string export_text(const Row_filter& rows = {});

  // The format of a histogram's exported dates: "DateFormat" of the section
  // "ExchangeDefaults" of "KAVRAUserConfig.ini" in the user configuration
  // folder; the current date format when the file or the value is missing.
  [[nodiscard]] static std::string export_date_format(const std::string& user_config_folder);

  // Columns that are written: NUMBERING always, visible TEXT, COMBOBOX,
  // CHECKBOX, TREE, ICON, LTREE, DATE and DICTIONARY BOX columns.
  [[nodiscard]] static bool is_exported(const kernel::Column_definition_record& column) noexcept;

private:
  [[nodiscard]] std::string export_histogram(int mode);
  [[nodiscard]] std::string item_cell(const kernel::Column_definition_record& column, kernel::qItem& item, int set);
  [[nodiscard]] std::string value_text(const variant& value, const kernel::Column_definition_record& column,
                                       kernel::qItem& item, int set);

  Presentation_contract* m_contract;
  kernel::Presentation_library* m_library;
  kernel::qStore* m_store;
  kernel::iRow_evaluator* m_evaluator;
  iPresenter_script* m_script;
};

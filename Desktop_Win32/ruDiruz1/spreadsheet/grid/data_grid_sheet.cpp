#include "spreadsheet/grid/data_grid_sheet.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "spreadsheet/grid/data_grid_cells.h"
#include "spreadsheet/grid/data_grid_column.h"
#include "spreadsheet/grid/data_grid_sensor.h"
#include "platform/kernel/object_model/q_type.h"

namespace sheet_grid {

namespace {

// The live sheets by number: a sensor's change finds its sheet here, and a
// sensor of a sheet that went finds none.
std::unordered_map<int, Data_grid_sheet*>& live_sheets() {
  static std::unordered_map<int, Data_grid_sheet*> sheets;
  return sheets;
}
int g_next_number = 1;

iSensor_id g_cell_value{1};

void on_cell_value(CFitClient& client, std::int32_t, std::int32_t, std::uint32_t mask, std::int32_t) {
  auto* sensor = dynamic_cast<Data_grid_sensor*>(&client);
  if (!sensor || mask == 0) return;
  const auto found = live_sheets().find(sensor->GetThird());
  if (found != live_sheets().end()) found->second->on_sensor_changed(*sensor);
}

// The class of a data grid's cell sensors: the pool's sensor, whose change
// repaints its cell.
const iSensor_class& cell_sensor_class() {
  static iSensor_class c("Data_grid_cell", nullptr, 0, 1);
  static const bool registered = (c.register_sensor(g_cell_value, 0x448, &on_cell_value), true);
  (void)registered;
  return c;
}

// The items of a list expression, in its order.
class Item_list final : public kernel::qSet {
public:
  explicit Item_list(std::vector<kernel::qItem_ptr> items) : m_items(std::move(items)) {}
  std::int32_t GetItemsNo() const override { return static_cast<std::int32_t>(m_items.size()); }
  kernel::qItem* GetItemAtPos(std::int32_t pos) const override {
    return pos >= 0 && pos < GetItemsNo() ? m_items[static_cast<std::size_t>(pos)].get() : nullptr;
  }
  std::int32_t GetItemPos(const kernel::qItem& item) const override {
    for (std::size_t i = 0; i < m_items.size(); ++i)
      if (m_items[i].get() == &item) return static_cast<std::int32_t>(i);
    return -1;
  }

private:
  std::vector<kernel::qItem_ptr> m_items;
};

}  // namespace

std::string writable_statement(const Data_grid_source_column& column) {
  if (!column.destination.empty()) return column.destination;
  if (column.source.size() > 5 && column.source.compare(0, 5, "self.") == 0 &&
      simple_source_attribute(column.source) != "Unknown")
    return column.source + " = UserInput";
  return {};
}

Data_grid_sheet::Data_grid_sheet() : m_number(g_next_number++) {
  live_sheets()[m_number] = this;
  sheet_attribs.SetHeadersVisible(true);
  sheet_attribs.SetInterfaceMode(false);
  SetActiveRange(1, 1, 1, 1);
}

Data_grid_sheet::~Data_grid_sheet() {
  release_all();
  live_sheets().erase(m_number);
}

void Data_grid_sheet::release_all() {
  for (std::vector<Data_grid_sensor*>& row : m_shown)
    for (Data_grid_sensor* s : row) delete s;
  m_shown.clear();
}

void Data_grid_sheet::set_columns(std::vector<Data_grid_source_column> columns) {
  release_all();
  m_columns = std::move(columns);
  for (int x = 1; x <= column_count(); ++x) {
    const Data_grid_source_column& c = m_columns[static_cast<std::size_t>(x - 1)];
    if (c.width >= 0) SetColumnWidth(x, c.width);
    GetColumnAttribs(x, true)->SetReadOnly(writable_statement(c).empty());
  }
  SetActiveRange(1, 1, std::max(column_count(), 1), std::max(row_count(), 1));
}

void Data_grid_sheet::set_rows(std::vector<kernel::qItem_ptr> items) {
  release_all();
  m_items = std::move(items);
  m_first = 0;
  SetActiveRange(1, 1, std::max(column_count(), 1), std::max(row_count(), 1));
  // a column that names a date attribute of the rows' type edits in the
  // date editor, one that names a reference in the list of its type's items
  const kernel::qItem* first = row_item(1);
  m_choices.clear();
  m_choices.resize(m_columns.size());
  for (int x = 1; x <= column_count(); ++x) {
    const Data_grid_source_column& c = m_columns[static_cast<std::size_t>(x - 1)];
    kernel::iSpreadsheet_attr_data* a = GetColumnAttribs(x, true);
    const bool writable = !writable_statement(c).empty();
    if (!c.format.empty()) a->SetCellFormat(c.format);
    if (c.kind != 0 || !c.list.empty()) {
      // the column's own kind; a list expression makes a list
      const int kind = !c.list.empty() ? column_kind::list : c.kind;
      a->SetCellKind(kind == column_kind::check  ? kernel::sheet_kind_check
                     : kind == column_kind::date ? kernel::sheet_kind_date
                     : kind == column_kind::list ? kernel::sheet_kind_list
                                                 : kernel::sheet_kind_text);
      const kernel::Property_def* p = nullptr;
      if (first && kind == column_kind::list && c.list.empty()) {
        const std::string attribute = simple_source_attribute(c.source);
        p = attribute == "Unknown" ? nullptr : first->GetType().Lookup(attribute);
      }
      const kernel::qType* listed = p && p->kind == kernel::Property_kind::item_ref && !p->target_type.empty()
                                        ? first->store().GetEntityType(p->target_type)
                                        : nullptr;
      if (listed) m_choices[static_cast<std::size_t>(x - 1)] = std::make_unique<kernel::qCollection>(first->store(), *listed);
      // a list with nothing to offer takes no typing either
      if (kind == column_kind::list && c.list.empty() && !listed) a->SetCellKind(kernel::sheet_kind_text);
      a->SetReadOnly(!writable || (kind == column_kind::list && c.list.empty() && !listed && c.destination.empty()));
      continue;
    }
    if (!first) continue;
    const std::string attribute = simple_source_attribute(c.source);
    const kernel::Property_def* p = attribute == "Unknown" ? nullptr : first->GetType().Lookup(attribute);
    const bool date = p && p->kind == kernel::Property_kind::date && writable;
    a->SetCellKind(date ? kernel::sheet_kind_date : kernel::sheet_kind_text);
    // a reference shows its item's text, which typing cannot give back
    const bool reference = p && (p->kind == kernel::Property_kind::item_ref || p->kind == kernel::Property_kind::collection);
    const kernel::qType* listed = p && p->kind == kernel::Property_kind::item_ref && !p->target_type.empty()
                                      ? first->store().GetEntityType(p->target_type)
                                      : nullptr;
    if (listed && writable) {
      m_choices[static_cast<std::size_t>(x - 1)] = std::make_unique<kernel::qCollection>(first->store(), *listed);
      a->SetCellKind(kernel::sheet_kind_list);
    }
    a->SetReadOnly(!writable || (reference && !listed && c.destination.empty()));
  }
}

kernel::qItem* Data_grid_sheet::row_item(int y) const {
  return y >= 1 && y <= row_count() ? m_items[static_cast<std::size_t>(y - 1)].get() : nullptr;
}

std::size_t Data_grid_sheet::sensors_in_use() const noexcept {
  return m_shown.size() * m_columns.size();
}

Data_grid_sensor* Data_grid_sheet::make_sensor(int column, int row) const {
  const Data_grid_source_column& c = m_columns[static_cast<std::size_t>(column)];
  return new Data_grid_sensor(&cell_sensor_class(), column, row, m_number, m_items[static_cast<std::size_t>(row)].get(),
                              c.source);
}

void Data_grid_sheet::show_rows(int first, int count) {
  const int from = std::clamp(first - 1, 0, row_count());
  const int to = std::clamp(from + std::max(count, 0), from, row_count());
  const int old_from = m_first, old_to = m_first + static_cast<int>(m_shown.size());
  if (from == old_from && to == old_to) return;
  std::deque<std::vector<Data_grid_sensor*>> shown;
  for (int y = from; y < to; ++y) {
    if (y >= old_from && y < old_to) {
      shown.push_back(std::move(m_shown[static_cast<std::size_t>(y - old_from)]));
      continue;
    }
    std::vector<Data_grid_sensor*> row;
    row.reserve(m_columns.size());
    for (int x = 0; x < column_count(); ++x) row.push_back(make_sensor(x, y));
    shown.push_back(std::move(row));
  }
  // the rows that left give their sensors back
  for (int y = old_from; y < old_to; ++y)
    if (y < from || y >= to)
      for (Data_grid_sensor* s : m_shown[static_cast<std::size_t>(y - old_from)]) delete s;
  m_shown = std::move(shown);
  m_first = from;
}

kernel::qItem* Data_grid_sheet::cell_item(int x, int y) const {
  if (!data_cell(x, y)) return nullptr;
  const int row = y - 1, column = x - 1;
  if (row < m_first || row >= m_first + static_cast<int>(m_shown.size())) return nullptr;
  const variant value = m_shown[static_cast<std::size_t>(row - m_first)][static_cast<std::size_t>(column)]->value();
  if (value.GetTypeCode() != variant::vt_item || value.IsFlagOn(variant::null_flag)) return nullptr;
  return dynamic_cast<kernel::qItem*>(value.GetItem());
}

variant Data_grid_sheet::GetCellValue(int x, int y) const {
  if (!data_cell(x, y)) return iSpreadsheet::GetCellValue(x, y);
  const int row = y - 1, column = x - 1;
  variant value;
  if (row >= m_first && row < m_first + static_cast<int>(m_shown.size())) {
    value = m_shown[static_cast<std::size_t>(row - m_first)][static_cast<std::size_t>(column)]->value();
  } else {
    // a row out of view (a copy, an export): evaluated once
    const std::unique_ptr<Data_grid_sensor> once(make_sensor(column, row));
    value = once->value();
  }
  // an item shows as its text
  if (value.GetTypeCode() == variant::vt_item && !value.IsFlagOn(variant::null_flag))
    if (const auto* item = dynamic_cast<const kernel::qItem*>(value.GetItem()))
      return variant(item->GetDisplayText().c_str());
  return value;
}

std::string Data_grid_sheet::GetColumnName(int x) const {
  if (x >= 1 && x <= column_count()) return m_columns[static_cast<std::size_t>(x - 1)].caption;
  return iSpreadsheet::GetColumnName(x);
}

int Data_grid_sheet::OnComboCollection(int x, int y, kernel::qSet*& choices) {
  if (data_cell(x, y) && !m_columns[static_cast<std::size_t>(x - 1)].list.empty()) {
    // the items the column's list gives on the row's item
    std::vector<kernel::qItem_ptr> items;
    std::string error = "no evaluator";
    kernel::qItem* self = row_item(y);
    if (!m_elements || !self || !m_elements(m_columns[static_cast<std::size_t>(x - 1)].list, *self, items, error))
      throw std::runtime_error("The list of " + m_columns[static_cast<std::size_t>(x - 1)].caption +
                               " cannot be had: " + error);
    m_listed = std::make_unique<Item_list>(std::move(items));
    choices = m_listed.get();
    return 1;
  }
  choices = x >= 1 && x <= static_cast<int>(m_choices.size()) ? m_choices[static_cast<std::size_t>(x - 1)].get() : nullptr;
  return choices ? 1 : 0;
}

int Data_grid_sheet::OnStopEdit(int x, int y, const variant& value) {
  if (!data_cell(x, y)) return 0;
  const std::string statement = writable_statement(m_columns[static_cast<std::size_t>(x - 1)]);
  if (statement.empty()) throw std::runtime_error("The column takes no typed values.");
  const std::unique_ptr<Data_grid_sensor> writer(make_sensor(x - 1, y - 1));
  if (!writer->WriteUserInput(statement, value))
    throw std::runtime_error(writer->last_error().empty() ? std::string("The value was not accepted.")
                                                          : writer->last_error());
  return 1;
}

void Data_grid_sheet::on_sensor_changed(const Data_grid_sensor& sensor) {
  if (m_on_change) m_on_change(sensor.first() + 1, sensor.GetSecond() + 1);
}

}  // namespace sheet_grid

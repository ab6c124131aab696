#include "spreadsheet/presentation/presenter.h"

#include "platform/zoZE010/vq_date.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

using namespace kernel;

// --- update commands ---

void Update_command_queue::post(const Update_command& command) {
  if (!m_commands.empty() && m_commands.front().code == update_code::layout) return;
  if (command.code == update_code::layout) {
    m_commands.assign(1, command);
    return;
  }
  if (std::find(m_commands.begin(), m_commands.end(), command) == m_commands.end()) m_commands.push_back(command);
}

std::vector<Update_command> Update_command_queue::take() { return std::exchange(m_commands, {}); }

// --- property-path sensors ---

std::string date_text(double days) {
  // days from 1899-12-30; the platform counts minutes from 1900-01-01
  constexpr double first_day = 2.0;
  constexpr double minutes_per_day = 1440.0;
  static const double last = vq_date(vq_date::max_year, 12, 31, 23, 59).GetData();
  const double minutes = std::isfinite(days) ? std::round((days - first_day) * minutes_per_day) : -1.0;
  if (minutes < 0 || minutes > last) {
    std::ostringstream s;
    s << days;
    return s.str();
  }
  return vq_date::FromData(static_cast<std::uint32_t>(minutes)).GetString().str();
}

class Property_cell_sensors::Sensor : public iCell_sensor {
 public:
  Sensor(Property_cell_sensors& owner, qItem& item, std::string expression, std::function<void()> changed)
      : m_owner(&owner), m_item(&item), m_expression(std::move(expression)), m_changed(std::move(changed)) {
    owner.m_sensors.push_back(this);
  }
  ~Sensor() override { std::erase(m_owner->m_sensors, this); }
  std::string get_value() override {
    Property_value v;
    // a failed evaluation shows nothing
    if (m_item->is_deleted() || !m_owner->m_evaluator->evaluate(*m_item, m_expression, v)) return {};
    if (v.kind() == Property_kind::item_ref) {
      qItem* target = m_item->store().find_item(*v.as_item_ref());
      return target ? target->GetDisplayText() : std::string();
    }
    if (v.kind() == Property_kind::date) return date_text(v.as_date()->days);
    return group_text(v);
  }
  // Depends on its item and on the items its path goes through.
  bool depends_on(const qItem& item) const {
    if (&item == m_item.get()) return true;
    std::string_view path(m_expression);
    if (path.starts_with("self.")) path.remove_prefix(5);
    const qItem* at = m_item.get();
    for (std::size_t dot; (dot = path.find('.')) != std::string_view::npos; path.remove_prefix(dot + 1)) {
      at = at->get_property_item(path.substr(0, dot));
      if (!at) return false;
      if (at == &item) return true;
    }
    return false;
  }
  void wake() { if (m_changed) m_changed(); }

 private:
  Property_cell_sensors* m_owner;
  qItem_ptr m_item;
  std::string m_expression;
  std::function<void()> m_changed;
};

std::unique_ptr<iCell_sensor> Property_cell_sensors::create(qItem& item, const std::string& expression,
                                                           std::function<void()> changed) {
  return std::make_unique<Sensor>(*this, item, expression, std::move(changed));
}

void Property_cell_sensors::wake(const qItem& item) {
  std::vector<Sensor*> woken;
  for (Sensor* s : m_sensors)
    if (s->depends_on(item)) woken.push_back(s);
  for (Sensor* s : woken)
    if (std::find(m_sensors.begin(), m_sensors.end(), s) != m_sensors.end()) s->wake();
}

void Property_cell_sensors::on_property_changed(qItem& item, std::size_t, const Property_value&, const Property_value&) {
  wake(item);
}

void Property_cell_sensors::on_item_renamed(qItem& item, const std::string&) { wake(item); }

// --- the presenter ---

Data_set_spreadsheet_presenter_with_sensors::Data_set_spreadsheet_presenter_with_sensors(
    iSpreadsheet_view& view, iCell_sensor_factory& sensors, iRow_evaluator& evaluator, iSelection_set* selection)
    : m_view(&view), m_sensors(&sensors), m_evaluator(&evaluator), m_selection(selection) {}

Data_set_spreadsheet_presenter_with_sensors::~Data_set_spreadsheet_presenter_with_sensors() {
  clear_rows();
  if (m_set) m_set->remove_observer(this);
}

void Data_set_spreadsheet_presenter_with_sensors::set_contract(Presentation_resolver& resolver) {
  clear_rows();
  if (m_set) m_set->remove_observer(this);
  m_contract = Contract_ptr(&resolver.contract());
  m_preset = resolver.get_columns_preset();
  m_settings = resolver.get_settings();
  resolver.get_data_set();
  m_set = resolver.contract().data_set;
  if (m_set) m_set->add_observer(this);
}

int Data_set_spreadsheet_presenter_with_sensors::row_height(const Tree_data_item& item) const {
  if (item.height10 > 0) return item.height10 * 10;
  if (m_settings && m_settings->get_custom_row_height() > 0) return m_settings->get_custom_row_height();
  return default_row_height;
}

void Data_set_spreadsheet_presenter_with_sensors::clear_rows() {
  for (int i = 0; i < m_rows.size(); ++i) delete m_rows.at(i);
  m_rows.clear();
}

std::string Data_set_spreadsheet_presenter_with_sensors::group_cell(const Tree_data_item& item, int column) const {
  const std::string* e = m_preset->columns[column].get_expression_def(item.definition_level, column_expr::source);
  if (!e || !m_set) return {};
  if (*e == "=group") {
    const Group_record* g = m_set->group(item);
    return g ? g->value : std::string();
  }
  if (e->starts_with("=acc ")) {
    double v = 0;
    if (!m_set->get_accumulated_value(item, static_cast<std::size_t>(std::atoi(e->c_str() + 5)), v)) return {};
    std::ostringstream s;
    s << v;
    return s.str();
  }
  return {};
}

std::string Data_set_spreadsheet_presenter_with_sensors::cell_text(const Tree_data_item& item, int column) {
  if (item.is_group_entry() || !item.item) return group_cell(item, column);
  const std::string* e = m_preset->columns[column].get_expression_def(item.definition_level, column_expr::source);
  if (!e) return {};
  Property_value v;
  if (!m_evaluator->evaluate(*item.item, *e, v)) return {};
  if (v.kind() == Property_kind::item_ref) {
    qItem* target = item.item->store().find_item(*v.as_item_ref());
    return target ? target->GetDisplayText() : std::string();
  }
  return group_text(v);
}

void Data_set_spreadsheet_presenter_with_sensors::fill_cells(Row_window_entry& entry, int row) {
  const int columns = column_count();
  entry.sensors.clear();
  entry.sensors.resize(columns);
  entry.values.assign(columns, {});
  for (int c = 0; c < columns; ++c) {
    if (!entry.item.is_group_entry() && entry.item.item) {
      const std::string* e = m_preset->columns[c].get_expression_def(entry.item.definition_level, column_expr::source);
      if (e) {
        Row_window_entry* self = &entry;
        entry.sensors[c] = m_sensors->create(*entry.item.item, *e, [this, self, c] { cell_changed(self, c); });
        entry.values[c] = entry.sensors[c]->get_value();
      }
    } else {
      entry.values[c] = group_cell(entry.item, c);
    }
    m_view->set_data_cell_value(c + 1, row + 1, entry.values[c]);
  }
}

void Data_set_spreadsheet_presenter_with_sensors::fill() {
  if (!m_set || !m_preset) return;
  Index_set& index = m_set->get_active_set();
  Tree_data_read_lock hold(nullptr, &index.lock());
  const int height = m_view->view_height();
  Index_cursor at;
  if (!index.locate(m_top, at)) return;
  int used = 0;
  do {
    auto* entry = new Row_window_entry;
    entry->cursor = at;
    entry->item = *at.item();
    entry->item.flags &= static_cast<std::uint16_t>(~tree_flags::is_new);
    entry->height = row_height(entry->item);
    m_rows.push_back(entry);
    fill_cells(*entry, m_rows.size() - 1);
    used += entry->height;
  } while (used < height && at.step_next(at));
}

void Data_set_spreadsheet_presenter_with_sensors::commit() {
  auto commands = m_queue.take();
  if (!commands.empty()) m_view->apply_update_commands(commands);
}

void Data_set_spreadsheet_presenter_with_sensors::refresh(long top_row) {
  const int before = m_rows.size();
  clear_rows();
  const long count = m_set ? m_set->get_active_set().count() : 0;
  m_top = std::clamp<long>(top_row, 0, std::max<long>(count - 1, 0));
  fill();
  if (m_rows.size() < before) m_view->remove_data_rows_at(m_rows.size() + 1, before - m_rows.size());
  if (m_current >= count) m_current = count - 1;
  m_queue.post({update_code::layout, 0, 0, 0});
  commit();
}

void Data_set_spreadsheet_presenter_with_sensors::scroll_to(long top_row) { refresh(top_row); }

bool Data_set_spreadsheet_presenter_with_sensors::page_down() {
  if (!m_set || m_rows.size() == 0) return false;
  const long next = m_top + m_rows.size();
  if (next >= m_set->get_active_set().count()) return false;
  refresh(next);
  return true;
}

bool Data_set_spreadsheet_presenter_with_sensors::page_up() {
  if (m_top == 0) return false;
  refresh(std::max<long>(0, m_top - std::max(1, m_rows.size())));
  return true;
}

int Data_set_spreadsheet_presenter_with_sensors::find_row(const Row_window_entry* entry) const {
  for (int i = 0; i < m_rows.size(); ++i)
    if (m_rows.at(i) == entry) return i;
  return -1;
}

void Data_set_spreadsheet_presenter_with_sensors::cell_changed(Row_window_entry* entry, int column) {
  const int row = find_row(entry);
  if (row < 0 || column >= static_cast<int>(entry->sensors.size()) || !entry->sensors[column]) return;
  std::string value = entry->sensors[column]->get_value();
  if (value == entry->values[column]) return;
  entry->values[column] = std::move(value);
  m_view->set_data_cell_value(column + 1, row + 1, entry->values[column]);
  m_queue.post({update_code::cell, row, column, 1});
  commit();
}

void Data_set_spreadsheet_presenter_with_sensors::on_index_changed(iData_set&, bool structure) {
  if (structure) {
    refresh(m_top);
    return;
  }
  // accumulated values: re-read the group rows
  for (int r = 0; r < m_rows.size(); ++r) {
    Row_window_entry& e = *m_rows.at(r);
    if (!e.item.is_group_entry()) continue;
    if (const Tree_data_item* now = e.cursor.item()) e.item = *now;
    for (int c = 0; c < column_count(); ++c) {
      std::string v = group_cell(e.item, c);
      if (v == e.values[c]) continue;
      e.values[c] = v;
      m_view->set_data_cell_value(c + 1, r + 1, v);
      m_queue.post({update_code::cell, r, c, 1});
    }
  }
  commit();
}

void Data_set_spreadsheet_presenter_with_sensors::set_current_row(long row) {
  if (!m_set) return;
  Index_cursor at;
  if (!m_set->get_active_set().locate(row, at)) return;
  m_current = row;
  if (row < m_top || row >= m_top + m_rows.size()) refresh(row);
  if (m_selection) {
    m_selection->clear();
    if (at.item()->item) m_selection->add(*at.item()->item);
  }
}

bool Data_set_spreadsheet_presenter_with_sensors::sync_from_selection() {
  if (!m_selection) return false;
  qItem* first = m_selection->first_selected();
  if (!first) return false;
  for (int r = 0; r < m_rows.size(); ++r)
    if (m_rows.at(r)->item.item == first) {
      m_current = m_top + r;
      return true;
    }
  return false;
}

long Data_set_spreadsheet_presenter_with_sensors::search(const std::string& prefix, int column) {
  if (!m_set || !m_preset || column < 0 || column >= column_count() || prefix.empty()) return -1;
  Index_set& index = m_set->get_active_set();
  const long count = index.count();
  if (count == 0) return -1;
  auto lower = [](std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  };
  const std::string wanted = lower(prefix);
  long found = -1;
  {
    Tree_data_read_lock hold(nullptr, &index.lock());
    const long start = (m_current + 1) % count;
    Index_cursor at;
    index.locate(start, at);
    for (long n = 0; n < count; ++n) {
      const std::string text = lower(cell_text(*at.item(), column));
      if (text.compare(0, wanted.size(), wanted) == 0) {
        found = (start + n) % count;
        break;
      }
      if (!at.step_next(at)) index.first(at);  // wrap around
    }
  }
  if (found >= 0) set_current_row(found);
  return found;
}

namespace {

std::string lower_text(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

}  // namespace

bool Data_set_spreadsheet_presenter_with_sensors::find_entry_of_item(const qItem& item, Index_cursor& cursor,
                                                                     bool skip_groups) {
  if (!m_set || !cursor.points_somewhere()) return false;
  Tree_data_read_lock hold(nullptr, &m_set->get_active_set().lock());
  Index_cursor at = cursor;
  do {
    const Tree_data_item& e = *at.item();
    if (skip_groups && e.is_group_entry()) continue;
    if (e.item == &item) {
      cursor = at;
      return true;
    }
  } while (at.step_next(at));
  return false;
}

bool Data_set_spreadsheet_presenter_with_sensors::find_entry_matching_text(const std::string& text, int column,
                                                                           Index_cursor& cursor, bool skip_groups) {
  if (!m_set || !m_preset || column < 0 || column >= column_count() || !cursor.points_somewhere()) return false;
  const std::string wanted = lower_text(text);
  Tree_data_read_lock hold(nullptr, &m_set->get_active_set().lock());
  Index_cursor at = cursor;
  do {
    const Tree_data_item& e = *at.item();
    if (skip_groups && e.is_group_entry()) continue;
    if (lower_text(cell_text(e, column)).compare(0, wanted.size(), wanted) == 0) {
      cursor = at;
      return true;
    }
  } while (at.step_next(at));
  return false;
}

bool Data_set_spreadsheet_presenter_with_sensors::check(std::string* why) const {
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  std::string ring_why;
  if (!m_rows.check(&ring_why)) return fail(ring_why);
  for (int r = 0; r < m_rows.size(); ++r) {
    const Row_window_entry& e = *m_rows.at(r);
    if (!e.cursor.points_somewhere()) return fail("row " + std::to_string(r) + " points nowhere");
    if (e.cursor.row_number() != m_top + r) return fail("row " + std::to_string(r) + " out of order");
    if (e.cursor.item()->item != e.item.item) return fail("row " + std::to_string(r) + " shows another item");
  }
  return true;
}

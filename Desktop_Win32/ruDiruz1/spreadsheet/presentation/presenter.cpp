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

namespace {

// What a cell shows for its expression on the item; a failed evaluation shows nothing.
std::string property_cell_text(kernel::iRow_evaluator& evaluator, qItem& item, const std::string& expression) {
  Property_value v;
  if (expression.empty() || item.is_deleted() || !evaluator.evaluate(item, expression, v)) return {};
  if (v.kind() == Property_kind::item_ref) {
    qItem* target = item.store().find_item(*v.as_item_ref());
    return target ? target->GetDisplayText() : std::string();
  }
  if (v.kind() == Property_kind::date) return date_text(v.as_date()->days);
  return group_text(v);
}

}  // namespace

class Property_cell_sensors::Container final : public iMatrix_sensors_container {
public:
  Container(Property_cell_sensors& kernel, Sensors_matrix& matrix, int columns) : m_kernel(&kernel), m_matrix(&matrix) {
    sensors.resize(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) sensors[static_cast<std::size_t>(c)].index = static_cast<std::int16_t>(c);
  }
  void run_forget_me_for_every_sensor() override { m_listening = false; }
  void deactivate_sensors() override { m_listening = false; }
  void detach_container() override {
    m_listening = false;
    m_kernel->release(*this);
  }
  void on_bound(kernel::qItem*) override {
    const auto* sources = static_cast<const Cell_source_expressions*>(data);
    m_sources.assign(sensors.size(), {});
    if (sources)
      for (std::size_t c = 0; c < m_sources.size() && c < sources->size(); ++c) m_sources[c] = (*sources)[c];
    for (std::size_t c = 0; c < sensors.size(); ++c) take_value(c);
    m_listening = target.get() != nullptr;
  }
  [[nodiscard]] bool listening() const noexcept { return m_listening; }
  [[nodiscard]] std::size_t sources() const noexcept {
    return static_cast<std::size_t>(
        std::count_if(m_sources.begin(), m_sources.end(), [](const std::string& e) { return !e.empty(); }));
  }

  // Sensors whose path reads the item are evaluated again; each changed
  // value goes to its column's handler.
  void wake(const qItem& item) {
    for (std::size_t c = 0; c < sensors.size() && m_listening; ++c) {
      if (c >= m_sources.size() || m_sources[c].empty() || !depends_on(m_sources[c], item)) continue;
      const variant before = sensors[c].value;
      take_value(c);
      if (cell_value_text(before) == cell_value_text(sensors[c].value)) continue;
      const Matrix_sensor_class* k = m_matrix->sensor_class();
      if (!k || static_cast<int>(c) >= k->handler_count()) continue;
      if (Matrix_sensor_class::Callback callback = k->handler(static_cast<int>(c)).callback)
        callback(*m_matrix, *this, static_cast<int>(c));
    }
  }

private:
  void take_value(std::size_t c) {
    qItem* item = target.get();
    const std::string text =
        item && c < m_sources.size() ? property_cell_text(*m_kernel->m_evaluator, *item, m_sources[c]) : std::string();
    sensors[c].value = text.empty() ? variant() : variant(vq_string(text));
    sensors[c].flags |= 1;
  }
  // Its item and the items its path goes through.
  bool depends_on(const std::string& expression, const qItem& item) const {
    const qItem* at = target.get();
    if (!at) return false;
    if (&item == at) return true;
    std::string_view path(expression);
    if (path.starts_with("self.")) path.remove_prefix(5);
    for (std::size_t dot; (dot = path.find('.')) != std::string_view::npos; path.remove_prefix(dot + 1)) {
      at = at->get_property_item(path.substr(0, dot));
      if (!at) return false;
      if (at == &item) return true;
    }
    return false;
  }

  Property_cell_sensors* m_kernel;
  Sensors_matrix* m_matrix;
  std::vector<std::string> m_sources;
  bool m_listening = false;
};

Property_cell_sensors::Property_cell_sensors(kernel::iRow_evaluator& evaluator) : m_evaluator(&evaluator) {}

Property_cell_sensors::~Property_cell_sensors() {
  m_released.clear();
  m_containers.clear();
}

iMatrix_sensors_container* Property_cell_sensors::build_sensors_container(const Matrix_sensor_class* sensor_class,
                                                                          Sensors_matrix& matrix) {
  if (!sensor_class) return nullptr;
  m_containers.push_back(std::make_unique<Container>(*this, matrix, sensor_class->handler_count()));
  return m_containers.back().get();
}

std::size_t Property_cell_sensors::live_sensors() const noexcept {
  std::size_t n = 0;
  for (const auto& c : m_containers)
    if (c->listening()) n += c->sources();
  return n;
}

void Property_cell_sensors::release(Container& container) {
  auto at = std::find_if(m_containers.begin(), m_containers.end(),
                         [&](const std::unique_ptr<Container>& c) { return c.get() == &container; });
  if (at == m_containers.end()) return;
  m_released.push_back(std::move(*at));
  m_containers.erase(at);
  if (m_dispatching == 0) m_released.clear();
}

void Property_cell_sensors::wake(const qItem& item) {
  std::vector<Container*> woken;
  for (const auto& c : m_containers)
    if (c->listening()) woken.push_back(c.get());
  // a handler may detach containers: those are kept until the pass ends
  ++m_dispatching;
  for (Container* c : woken)
    if (std::any_of(m_containers.begin(), m_containers.end(), [c](const auto& k) { return k.get() == c; }))
      c->wake(item);
  if (--m_dispatching == 0) m_released.clear();
}

void Property_cell_sensors::on_property_changed(qItem& item, std::size_t, const Property_value&,
                                                const Property_value&) {
  wake(item);
}

void Property_cell_sensors::on_item_renamed(qItem& item, const std::string&) { wake(item); }

// --- the presenter's side of its update contexts ---

namespace cf = context_flag;

class Data_set_spreadsheet_presenter_with_sensors::Host final : public iRow_number_host {
public:
  explicit Host(Data_set_spreadsheet_presenter_with_sensors& p) : m_p(&p) {}

  int window_rows() const override { return m_p->m_rows.size(); }
  void remove_bottom_rows(int n) override {
    auto& rows = m_p->m_rows;
    n = std::min(n, rows.size());
    for (int i = rows.size() - n; i < rows.size(); ++i) delete rows.at(i);
    rows.pop_back(n);
    m_p->m_matrix->pop_back(n);
  }
  void remove_top_rows(int n) override {
    auto& rows = m_p->m_rows;
    n = std::min(n, rows.size());
    for (int i = 0; i < n; ++i) delete rows.at(i);
    rows.pop_front(n);
    m_p->m_matrix->pop_front(n);
    // the rows below move up: their data cells are written again
    for (int i = 0; i < rows.size(); ++i) rows.at(i)->projected = false;
  }
  void erase_row(int row) override {
    auto& rows = m_p->m_rows;
    if (row < 0 || row >= rows.size()) return;
    delete rows.at(row);
    rows.erase(row, 1);
    m_p->m_matrix->erase_rows(row, 1);
    for (int i = row; i < rows.size(); ++i) rows.at(i)->projected = false;
  }
  bool row_has_entry(int row) const override {
    return row >= 0 && row < m_p->m_rows.size() && m_p->m_rows.at(row)->cursor.points_somewhere();
  }
  void project_rows(int first, int last) override {
    for (int r = std::max(first, 0); r <= last && r < m_p->m_rows.size(); ++r) m_p->project_row(r);
  }
  // Rows added by the operation reach the data cells here.
  void update_row_icons(int first, int last) override {
    for (int r = std::max(first, 0); r <= last && r < m_p->m_rows.size(); ++r)
      if (!m_p->m_rows.at(r)->projected) m_p->project_row(r);
  }
  void mark_visible_rows(int) override {}
  int first_row_position() const override { return static_cast<int>(m_p->m_top); }
  void compute_scroll_metrics(Presenter_update_context& context) override {
    Presenter_layout& l = context.layout;
    const long count = m_p->m_set ? m_p->m_set->get_active_set().count() : 0;
    const int rows = m_p->m_rows.size();
    l.index_entry_count = static_cast<std::int32_t>(count);
    l.entries_above = l.first_row_ordinal = static_cast<std::int32_t>(rows ? m_p->m_top : 0);
    l.second_row_ordinal = static_cast<std::int32_t>(rows > 1 ? m_p->m_top + 1 : l.first_row_ordinal);
    l.end_ordinal = static_cast<std::int32_t>(rows ? m_p->m_top + rows : 0);
  }
  int sensor_columns() const override { return m_p->column_count(); }
  void clear_selected_entry() override { m_p->m_current = -1; }
  void select_row_entry(int row) override {
    if (row >= 0 && row < m_p->m_rows.size()) m_p->m_current = m_p->m_top + row;
  }
  void clear_selection() override { m_p->clear_selection(); }
  bool has_selection_container() const override { return m_p->m_container != nullptr; }
  void post_to_selection_container(std::uint32_t code) override {
    if (code == update_code::cell) ++m_p->m_selection_posts;
  }
  void sync_selection(int row) override { m_p->sync_row_selection(row); }
  // The knob.
  bool has_knob() const override { return m_p->knob() != nullptr; }
  void knob_set_state_flags(std::uint32_t bits) override { m_p->knob()->set_state_flags(bits); }
  void knob_clear_state_flags(std::uint32_t bits) override { m_p->knob()->clear_state_flags(bits); }
  void knob_on_update_finished() override { m_p->knob()->on_update_finished(); }
  void knob_move_row_graphics(int row, int offset) override {
    Index_cursor entry = m_p->m_rows.at(row)->cursor;
    m_p->knob()->move_row_graphics(entry, row, offset);
  }
  // The knob hears of the new current row, then of its selection: before the
  // table's selection marks change (a plain move unmarks every row first).
  void knob_on_current_row_changed(int row, int column) override {
    Spreadsheet_manipulator_knob* knob = m_p->knob();
    Row_window_entry& entry = *m_p->m_rows.at(row);
    knob->on_current_row_changed(entry, column, row);
    const bool additive = m_p->m_additive_move && (m_p->m_selection_flags & selection_flag::additive_allowed);
    if (m_p->m_selection_flags & selection_flag::no_part) return;
    if (!additive) m_p->unmark_selection();
    Index_cursor at = entry.cursor;
    knob->on_row_selection_changed(at, additive ? 1 : 0);
  }
  // Only a row with a store item of its own changes the container's selection.
  void post_selection_change(int row, std::uint32_t) override {
    if (row < 0 || row >= m_p->m_rows.size() || !m_p->m_container) return;
    const Tree_data_item& item = m_p->m_rows.at(row)->item;
    if ((item.flags & tree_flags::no_item_row) || item.is_group_entry() || !item.item) return;
    post_to_selection_container(update_code::cell);
  }
  Presenter_layout stored_layout() const override {
    Presenter_layout l = m_p->m_layout;
    l.view_height = m_p->m_view->view_height();
    l.current_row = m_p->window_row_of(m_p->m_current);
    return l;
  }
  void store_layout(const Presenter_layout& l) override {
    m_p->m_layout = l;
    m_p->m_layout.set_current_changed(false);  // served by this commit
  }
  bool has_column_preset() const override { return m_p->m_preset != nullptr; }
  void post_layout_update(std::uint32_t bit, const Presenter_layout& l) override {
    auto& queue = m_p->m_queue;
    switch (bit) {
      case 0x4:
        if (l.current_row >= 0) queue.post({update_code::rows, l.current_row, 0, 1});
        break;
      case 0x8: {
        if (!m_p->m_changed_cells.empty()) {
          for (const auto& [row, column] : m_p->m_changed_cells) queue.post({update_code::cell, row, column, 1});
          break;
        }
        // a range: its cells are written again (row numbers) and redrawn
        const int last_row = std::min(l.changed_cells[4], m_p->m_rows.size() - 1);
        for (int c = l.changed_cells[1]; c <= l.changed_cells[3] && c < m_p->column_count(); ++c)
          for (int r = std::max(l.changed_cells[2], 0); r <= last_row; ++r) {
            m_p->project_cell(r, c, l.first_row_position);
            queue.post({update_code::cell, r, c, 1});
          }
        break;
      }
      default:  // scrolled or redrawn whole
        queue.post({update_code::layout, 0, 0, 0});
    }
  }
  void flush_updates(bool) override {
    auto commands = m_p->m_queue.take();
    if (!commands.empty()) m_p->m_view->apply_update_commands(commands);
  }

  kernel::Index_set* active_index() override { return m_p->m_set ? &m_p->m_set->get_active_set() : nullptr; }
  bool first_row_entry(Index_cursor& out) override {
    if (m_p->m_rows.size() == 0) return false;
    out = m_p->m_rows.at(0)->cursor;
    return out.points_somewhere();
  }
  const Column_preset_definition* column_preset() const override { return m_p->m_preset; }
  void set_total_row_count(long n) override { m_p->m_counted_rows = n; }

private:
  Data_set_spreadsheet_presenter_with_sensors* m_p;
};

// --- the presenter ---

namespace {

std::string upper_text(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

bool text_matches_prefix(const std::string& value, const std::string& upper) {
  if (value.size() < upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(value[i])) != static_cast<unsigned char>(upper[i])) return false;
  return true;
}

bool groups_invalid(const Index_set& index) { return (index.flags() & Index_set::groups_invalid) != 0; }

// Saved path elements as the path component keeps them: a group level by its
// group value, an item level as "#origin:number"; a group value that begins
// with '#' has it doubled.
std::string path_text(const Saved_path_element& e, const std::string& group_value) {
  if (e.first == -1) return group_value.starts_with('#') ? "#" + group_value : group_value;
  return "#" + std::to_string(e.first) + ":" + std::to_string(e.second);
}

Saved_path_element path_element(const std::string& text) {
  if (text.starts_with("##")) return {-1, static_cast<std::int32_t>(group_hash_32(text.substr(1)))};
  if (text.starts_with('#')) {
    const auto colon = text.find(':');
    if (colon != std::string::npos) {
      try {
        return {static_cast<std::int32_t>(std::stol(text.substr(1, colon - 1))),
                static_cast<std::int32_t>(std::stol(text.substr(colon + 1)))};
      } catch (const std::exception&) {}
    }
    // not an item's: never matches
    return {-1, 0};
  }
  return {-1, static_cast<std::int32_t>(group_hash_32(text))};
}

}  // namespace

Data_set_spreadsheet_presenter_with_sensors::Data_set_spreadsheet_presenter_with_sensors(
    iSpreadsheet_view& view, iMatrix_container_kernel& sensors, iRow_evaluator& evaluator, iSelection_set* selection)
    : m_view(&view),
      m_evaluator(&evaluator),
      m_selection(selection),
      m_host(std::make_unique<Host>(*this)),
      m_jobs(std::make_unique<Row_number_jobs>(*m_host)),
      m_matrix(std::make_unique<Sensors_matrix>(sensors, static_cast<iCell_sensor_owner*>(this))) {
  m_layout.current_row = -1;
}

Data_set_spreadsheet_presenter_with_sensors::~Data_set_spreadsheet_presenter_with_sensors() {
  // jobs still out come back to nobody
  m_jobs->abandon_all();
  detach_rows();
  if (m_set) m_set->remove_observer(this);
}

void Data_set_spreadsheet_presenter_with_sensors::set_row_number_services(Data_set_worker& worker,
                                                                          Main_thread_queue& main) {
  m_jobs->abandon_all();
  m_jobs = std::make_unique<Row_number_jobs>(*m_host, worker, main);
}

void Data_set_spreadsheet_presenter_with_sensors::set_contract(Presentation_resolver& resolver) {
  m_jobs->abandon_all();
  detach_rows();
  if (m_set) m_set->remove_observer(this);
  m_contract = Contract_ptr(&resolver.contract());
  m_preset = resolver.get_columns_preset();
  m_settings = resolver.get_settings();
  resolver.get_data_set();
  resolver.resolve_path_component();  // mode 0x101 only
  m_auto_code_flag = resolver.auto_code_flag();
  m_set = resolver.contract().data_set;
  if (m_set) m_set->add_observer(this);
  m_top = 0;
  m_current = -1;
  m_layout = Presenter_layout{};
  m_layout.current_row = -1;
  // the depth stays as it was when the source has no group display options
  m_iteration = resolver.get_group_display_options();
  if (m_iteration) m_iteration_depth = m_iteration->options;
  m_collector = resolver.get_collector();
  // rows may come before the first refresh (a background collection)
  build_sensor_expressions();
}

void Data_set_spreadsheet_presenter_with_sensors::set_data_collector(std::shared_ptr<Auto_data_collector> collector) {
  // the previous collector lives until the operation ends
  const std::shared_ptr<Auto_data_collector> previous = std::move(m_collector);
  m_collector = std::move(collector);
}

void Data_set_spreadsheet_presenter_with_sensors::detach_rows() {
  if (Spreadsheet_manipulator_knob* k = knob())
    for (int i = 0; i < m_rows.size(); ++i)
      if (m_rows.at(i)->cursor.points_somewhere()) {
        Index_cursor row = m_rows.at(i)->cursor;
        k->on_row_removed(row);
      }
  for (int i = 0; i < m_rows.size(); ++i) delete m_rows.at(i);
  m_rows.clear();
  m_matrix->pop_back(m_matrix->count());
}

int Data_set_spreadsheet_presenter_with_sensors::row_height(const Tree_data_item& item) const {
  if (item.flags2 & tree_flags2::no_height) return 0;
  if (m_settings && m_settings->get_custom_row_height() > 0) return m_settings->get_custom_row_height();
  if (item.height10 > 0) return item.height10 * 10;
  return default_row_height;
}

int Data_set_spreadsheet_presenter_with_sensors::window_row_of(long row) const noexcept {
  if (row < m_top || row >= m_top + m_rows.size()) return -1;
  return static_cast<int>(row - m_top);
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
    const auto k = static_cast<std::size_t>(std::atoi(e->c_str() + 5));
    if (!m_set->get_accumulated_value(item, k, v)) return {};
    // the earliest start or the latest finish of a group is a date
    if (m_set->accumulator_is_date(k)) return date_text(v);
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
  if (item.item->is_deleted() || !m_evaluator->evaluate(*item.item, *e, v)) return {};
  if (v.kind() == Property_kind::item_ref) {
    // an item shows its display text, not its identifier
    qItem* target = item.item->store().find_item(*v.as_item_ref());
    return target ? target->GetDisplayText() : std::string();
  }
  if (v.kind() == Property_kind::date) return date_text(v.as_date()->days);
  return group_text(v);
}

const Cell_source_expressions& Data_set_spreadsheet_presenter_with_sensors::expressions_of_level(
    int level) const noexcept {
  static const Cell_source_expressions none;
  return level >= 0 && level < static_cast<int>(m_expressions.size()) ? m_expressions[static_cast<std::size_t>(level)]
                                                                      : none;
}

void Data_set_spreadsheet_presenter_with_sensors::build_sensor_expressions() {
  const int n = column_count();
  m_matrix->rebuild_class(n);
  if (n == 0) return;
  // one row per tree level the preset knows, and per level an expression names
  int levels = std::max(1, m_preset->level_count);
  for (const Column_definition_record& c : m_preset->columns)
    for (const auto& [key, text] : c.expressions)
      if (key.second == column_expr::source && key.first >= 0) levels = std::max(levels, key.first + 1);
  std::vector<Cell_source_expressions> fresh(static_cast<std::size_t>(levels), Cell_source_expressions(n));
  for (int c = 0; c < n; ++c) {
    const Column_definition_record& column = m_preset->columns[static_cast<std::size_t>(c)];
    if (column.type == cell_type::numbering) continue;  // the row's number, at projection
    for (int l = 0; l < levels; ++l)
      if (const std::string* e = column.get_expression_def(l, column_expr::source))
        fresh[static_cast<std::size_t>(l)][static_cast<std::size_t>(c)] = *e;
  }
  m_expressions = std::move(fresh);
}

void Data_set_spreadsheet_presenter_with_sensors::bind_row_sensors(int row, Row_window_entry& entry) {
  const int columns = column_count();
  const Tree_data_item& item = entry.item;
  if (item.is_group_entry() || !item.item) {
    // group and summary rows: their values come from the data set
    m_matrix->reset_row(row);
    for (int c = 0; c < columns; ++c) {
      if (m_preset->columns[static_cast<std::size_t>(c)].type == cell_type::numbering) continue;
      const std::string v = group_cell(item, c);
      if (!v.empty()) m_matrix->store_cell(c, row, variant(vq_string(v)));
    }
  } else if (iMatrix_sensors_container* container = m_matrix->get_row_container(row)) {
    Sensors_matrix::bind_row_container(*container, item.item, &expressions_of_level(item.definition_level), false);
  }
  entry.values.assign(static_cast<std::size_t>(columns), {});
  for (int c = 0; c < columns; ++c)
    entry.values[static_cast<std::size_t>(c)] = cell_value_text(m_matrix->get_cell_value(c, row));
}

void Data_set_spreadsheet_presenter_with_sensors::project_cell(int row, int column, std::int32_t first_row_position) {
  Row_window_entry& entry = *m_rows.at(row);
  if (column < 0 || column >= static_cast<int>(entry.values.size())) return;
  if (m_preset->columns[column].type == cell_type::numbering)
    entry.values[column] = std::to_string(static_cast<long>(first_row_position) + row + 1);
  else
    entry.values[column] = cell_value_text(m_matrix->get_cell_value(column, row));
  m_view->set_data_cell_value(column + 1, row + 1, entry.values[column]);
}

void Data_set_spreadsheet_presenter_with_sensors::project_row(int row) {
  const std::int32_t first = m_context ? m_context->layout.first_row_position : m_layout.first_row_position;
  for (int c = 0; c < column_count(); ++c) project_cell(row, c, first);
  m_rows.at(row)->projected = true;
  m_data_rows = std::max(m_data_rows, row + 1);
}

void Data_set_spreadsheet_presenter_with_sensors::append_row(Presenter_update_context& context,
                                                             const Index_cursor& at) {
  auto* entry = new Row_window_entry;
  entry->cursor = at;
  entry->item = *at.item();
  entry->item.flags &= static_cast<std::uint16_t>(~tree_flags::is_new);
  entry->height = row_height(entry->item);
  if (Spreadsheet_manipulator_knob* k = knob(); k && entry->height > 0) {
    // the knob's graphics below the laid-out rows; the row keeps the larger height
    Index_cursor row = at;
    entry->height = std::max(
        entry->height, static_cast<int>(k->measure_new_row_height(row, context.layout.rows_extent, entry->height)));
    store_row_height(*entry);
  }
  m_rows.push_back(entry);
  // the matrix's record beside it, bound now
  const int row = m_matrix->push_back_record();
  bind_row_sensors(row, *entry);
  ++context.appended_rows;
  ++context.last_row;
  context.layout.rows_extent += entry->height;
  if (entry->height) {
    ++context.layout.measured_rows;
    context.layout.measured_height += entry->height;
  }
  context.layout.compute_row_split();
}

void Data_set_spreadsheet_presenter_with_sensors::fill_rows_from(Presenter_update_context& context, Index_cursor at,
                                                                 long top) {
  // the old rows leave at commit, from the top: the new ones follow them. The
  // knob hears of them now, before the new rows take their graphics.
  if (Spreadsheet_manipulator_knob* k = knob())
    for (int i = context.removed_top_rows; i < m_rows.size(); ++i)
      if (m_rows.at(i)->cursor.points_somewhere()) {
        Index_cursor row = m_rows.at(i)->cursor;
        k->on_row_removed(row);
      }
  context.removed_top_rows += context.rows_after_changes();
  context.dropped_top_rows = context.removed_top_rows;
  context.last_row = -1;
  context.reset_row_extents();
  m_top = top;
  context.layout.first_row_position = static_cast<std::int32_t>(top);
  if (!at.points_somewhere()) return;
  // at least one row, then while the data area has room
  do append_row(context, at);
  while (context.layout.space_after_rows > 0 && at.step_next(at));
}

void Data_set_spreadsheet_presenter_with_sensors::finish(Presenter_update_context& context) {
  if (context.new_current_row == -1) context.layout.current_row = window_row_of(m_current);
  context.commit();
  m_context = nullptr;
  m_changed_cells.clear();
  if (m_rows.size() < m_data_rows) {
    m_view->remove_data_rows_at(m_rows.size() + 1, m_data_rows - m_rows.size());
    m_data_rows = m_rows.size();
  }
}

bool Data_set_spreadsheet_presenter_with_sensors::shows_numbering_column() const {
  if (!m_preset) return false;
  return std::any_of(m_preset->columns.begin(), m_preset->columns.end(), [](const Column_definition_record& c) {
    return c.type == cell_type::numbering && c.is_visible();
  });
}

// Numbering columns show the first row's number as the count on the worker
// found it (at once when the contract is synchronous).
void Data_set_spreadsheet_presenter_with_sensors::start_row_numbers(Presenter_update_context& context, int start_result,
                                                                    long known) {
  if (m_rows.size() == 0 || !m_contract) return;
  const int mode =
      row_number_mode(start_result, m_contract->get_mode_flags(), shows_numbering_column(), m_auto_code_flag);
  if (mode == 0) return;
  m_jobs->start_row_number_verification(m_contract->synchronous, context, m_set, m_rows.at(0)->cursor,
                                        mode == 1 ? known : -1);
}

void Data_set_spreadsheet_presenter_with_sensors::refresh(long top_row) {
  build_sensor_expressions();
  refill(top_row, true);
}

void Data_set_spreadsheet_presenter_with_sensors::refill(long top_row, bool find_start) {
  Presenter_update_context context(*m_host, cf::full_redraw);
  m_context = &context;
  if (!m_set || !m_preset) {
    fill_rows_from(context, Index_cursor{}, 0);
    finish(context);
    return;
  }
  Index_set& index = m_set->get_active_set();
  int start_result = 2;
  long known = -1;
  long top = std::clamp<long>(top_row, 0, std::max<long>(index.count() - 1, 0));
  const Tree_path_component* saved = m_contract ? m_contract->path_component : nullptr;
  const std::uint32_t mode = m_contract ? m_contract->get_mode_flags() : 1;
  if (mode == contract_option::no_mode) {
    // from the first entry, without a current row
    top = 0;
    start_result = 1;
    m_current = -1;
    context.flags |= cf::no_current_row;
  } else if (find_start && (mode == contract_option::show_row_text || mode == contract_option::start_from_item)) {
    Index_cursor first;
    bool any = false;
    {
      Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
      any = index.first(first);
    }
    if (any) {
      const Start_entry start = find_start_entry(mode, first);
      start_result = start.code;
      top = start.top;
      m_current = start.current;
    }
  } else if (find_start && saved && !saved->path.empty() && mode == contract_option::restore_scroll_path) {
    Saved_tree_path path;
    for (const std::string& text : saved->path) path.push_back(path_element(text));
    Index_cursor at;
    bool any = false;
    {
      Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
      any = index.first(at);
    }
    if (any && find_entry_by_saved_path(path, at)) {
      top = at.row_number();
      known = top;
      start_result = 3;
    } else {
      top = 0;  // the path leads nowhere any more: the first entry
    }
  }
  {
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
    Index_cursor at;
    index.locate(top, at);
    fill_rows_from(context, at, top);
  }
  if (m_current >= index.count()) m_current = index.count() - 1;
  start_row_numbers(context, start_result, known);
  finish(context);
}

void Data_set_spreadsheet_presenter_with_sensors::scroll_to(long top_row) { refill(top_row, false); }

// Modes 0x201 and 0x401 from the index's first entry. The row the window
// starts at and the current row; code 3 a found entry, 2 the first entry.
Data_set_spreadsheet_presenter_with_sensors::Start_entry Data_set_spreadsheet_presenter_with_sensors::find_start_entry(
    std::uint32_t mode, const Index_cursor& first) {
  auto row_of = [&](const Index_cursor& at) {
    Rw_lock_guard hold(nullptr, &at.index()->lock(), Rw_lock_guard::shared);
    return at.row_number();
  };
  Presentation_contract& c = *m_contract.get();
  if (mode == contract_option::show_row_text) {
    // the first entry stands for the text row when no row matches
    Index_cursor at = first;
    c.row_text_found = find_entry_matching_text(c.row_text, c.row_text_column, at);
    const long row = c.row_text_found ? row_of(at) : 0;
    return {3, row, row};
  }
  const bool from_selection = contract_flag_test(c.option_flags, contract_option::refresh_from_selection);
  const bool reselect = contract_flag_test(c.option_flags, contract_option::refresh_reselect);
  // the entry of the current row, when there is one
  qItem* selected = nullptr;
  Index_cursor selected_at;
  if (m_current >= 0) {
    Rw_lock_guard hold(nullptr, &first.index()->lock(), Rw_lock_guard::shared);
    if (first.index()->locate(m_current, selected_at)) selected = selected_at.item()->item;
  }
  auto entry_of = [&](const qItem* item, Index_cursor& at) {
    at = first;
    return item && find_entry_of_item(*item, at);
  };
  Index_cursor again;
  bool found_again = false;
  if (reselect)
    found_again = entry_of(c.reselect_item.get(), again);
  else if (from_selection && selected)
    found_again = entry_of(selected, again);
  Index_cursor at;
  long row = -1;
  if (entry_of(c.start_item.get(), at))
    row = row_of(at);
  else if (from_selection && selected && entry_of(selected, at))
    row = row_of(at);
  if (row < 0) return {2, 0, 0};  // the first entry
  return {3, row, reselect && found_again ? row_of(again) : row};
}

// The next window starts after the last row: a step, never a walk from the
// start of the index.
bool Data_set_spreadsheet_presenter_with_sensors::page_down() {
  if (!m_set || !m_preset || m_rows.size() == 0) return false;
  Index_set& index = m_set->get_active_set();
  Presenter_update_context context(*m_host, 0);
  m_context = &context;
  bool moved = false;
  {
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
    Index_cursor at = m_rows.at(m_rows.size() - 1)->cursor;
    if (at.points_somewhere() && at.step_next(at)) {
      const long top = m_top + m_rows.size();
      context.scroll_rows_by(context.layout.rows_extent - context.layout.row_offset);
      fill_rows_from(context, at, top);
      moved = true;
    }
  }
  if (moved) start_row_numbers(context, 2, -1);
  finish(context);
  return moved;
}

bool Data_set_spreadsheet_presenter_with_sensors::page_up() {
  if (m_top == 0 || !m_set || !m_preset) return false;
  Index_set& index = m_set->get_active_set();
  Presenter_update_context context(*m_host, 0);
  m_context = &context;
  {
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
    const long top = std::max<long>(0, m_top - std::max(1, m_rows.size()));
    Index_cursor at;
    index.locate(top, at);
    context.scroll_rows_by(-(context.layout.rows_extent - context.layout.row_offset));
    fill_rows_from(context, at, top);
  }
  start_row_numbers(context, 2, -1);
  finish(context);
  return true;
}

// The matrix found the row of a changed sensor: its value goes into the data
// cell and the cell is redrawn.
void Data_set_spreadsheet_presenter_with_sensors::on_cell_sensor_changed(int column, int row) {
  if (row < 0 || row >= m_rows.size() || column < 0 || column >= column_count()) return;
  if (m_context) {
    // an operation runs: its commit redraws what it changed
    project_cell(row, column, m_context->layout.first_row_position);
    m_changed_cells.emplace_back(row, column);
    return;
  }
  Presenter_update_context context(*m_host, 0);
  m_context = &context;
  project_cell(row, column, context.layout.first_row_position);
  context.layout.changed_cells = {1, column, row, column, row};
  m_changed_cells.emplace_back(row, column);
  finish(context);
}

void Data_set_spreadsheet_presenter_with_sensors::on_index_changed(iData_set&, bool structure) {
  if (structure) {
    // the knob's batch: its rows cache starts anew, its graphics are active after
    if (Spreadsheet_manipulator_knob* k = knob()) k->reset_row_cache();
    refill(m_top, false);
    if (Spreadsheet_manipulator_knob* k = knob()) k->activate_graphics();
    return;
  }
  // accumulated values: the group rows are read again, their changed cells redrawn
  Presenter_update_context context(*m_host, 0);
  m_context = &context;
  std::array<std::int32_t, 5> range{};
  for (int r = 0; r < m_rows.size(); ++r) {
    Row_window_entry& e = *m_rows.at(r);
    if (!e.item.is_group_entry()) continue;
    if (const Tree_data_item* now = e.cursor.item()) e.item = *now;
    if (Spreadsheet_manipulator_knob* k = knob(); k && e.cursor.points_somewhere()) {
      Index_cursor row = e.cursor;
      k->on_row_expanded(row, 0);
    }
    for (int c = 0; c < column_count(); ++c) {
      if (m_preset->columns[c].type == cell_type::numbering) continue;
      const std::string v = group_cell(e.item, c);
      if (v == e.values[c]) continue;
      m_matrix->store_cell(c, r, v.empty() ? variant() : variant(vq_string(v)));
      project_cell(r, c, context.layout.first_row_position);
      if (!(range[0] & 1)) range = {1, c, r, c, r};
      range = {1, std::min(range[1], c), std::min(range[2], r), std::max(range[3], c), std::max(range[4], r)};
      m_changed_cells.emplace_back(r, c);
    }
  }
  context.layout.changed_cells = range;
  finish(context);
}

void Data_set_spreadsheet_presenter_with_sensors::set_current_row(long row, bool additive, bool keep_mark) {
  if (!m_set) return;
  Index_set& index = m_set->get_active_set();
  Presenter_update_context context(*m_host, 0);
  m_context = &context;
  {
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
    Index_cursor at;
    if (!index.locate(row, at)) {
      context.flags |= cf::apply_nothing;
      finish(context);
      return;
    }
    if (window_row_of(row) < 0) fill_rows_from(context, at, row);
  }
  // the row's item becomes the selection
  context.selection_marks |= 1;
  context.set_current_row(static_cast<int>(row - m_top), true);
  m_additive_move = additive;
  m_keep_mark = keep_mark;
  finish(context);
  m_additive_move = m_keep_mark = false;
}

bool Data_set_spreadsheet_presenter_with_sensors::sync_from_selection() {
  if (!m_selection || !m_set || (m_selection_flags & selection_flag::no_part)) return false;
  qItem* first = m_selection->first_selected();
  Index_set& index = m_set->get_active_set();
  long row = -1;
  {
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::exclusive);
    // the marks follow the set, in the index and in the window's copies
    Index_cursor at;
    for (bool more = index.first(at); more; more = at.step_next(at)) {
      Tree_data_item& item = *at.item();
      const bool on = item.item && !(item.flags & tree_flags::no_item_row) && !item.is_group_entry() &&
                      m_selection->is_selected(*item.item);
      item.flags =
          static_cast<std::uint16_t>(on ? item.flags | tree_flags::selected : item.flags & ~tree_flags::selected);
      if (on && item.item == first && row < 0) row = at.row_number();
    }
    for (int r = 0; r < m_rows.size(); ++r)
      if (const Tree_data_item* item = m_rows.at(r)->cursor.item()) {
        m_rows.at(r)->item.flags = static_cast<std::uint16_t>((m_rows.at(r)->item.flags & ~tree_flags::selected) |
                                                              (item->flags & tree_flags::selected));
      }
  }
  if (row < 0) return false;
  Presenter_update_context context(*m_host, 0);
  m_context = &context;
  if (window_row_of(row) < 0) {
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
    Index_cursor at;
    if (index.locate(row, at)) fill_rows_from(context, at, row);
  }
  // no selection step: the set already holds what it should
  context.set_current_row(static_cast<int>(row - m_top), true);
  finish(context);
  return true;
}

// --- selection ---

bool Data_set_spreadsheet_presenter_with_sensors::is_row_selected(long row) const {
  if (!m_set) return false;
  Index_set& index = m_set->get_active_set();
  Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
  Index_cursor at;
  return index.locate(row, at) && (at.item()->flags & tree_flags::selected) != 0;
}

// Through the index, so that the mark stays when the row leaves the window.
void Data_set_spreadsheet_presenter_with_sensors::set_mark(int row, bool on) {
  Row_window_entry& entry = *m_rows.at(row);
  const auto mark = [on](std::uint16_t& f) {
    f = static_cast<std::uint16_t>(on ? f | tree_flags::selected : f & ~tree_flags::selected);
  };
  if (Tree_data_item* item = entry.cursor.item()) mark(item->flags);
  mark(entry.item.flags);
}

void Data_set_spreadsheet_presenter_with_sensors::unmark_selection() {
  // the marks are the window's own: cleared whoever holds the set
  if (!m_set) return;
  Index_set& index = m_set->get_active_set();
  Index_cursor at;
  for (bool more = index.first(at); more; more = at.step_next(at)) at.item()->flags &= ~tree_flags::selected;
  for (int r = 0; r < m_rows.size(); ++r) m_rows.at(r)->item.flags &= ~tree_flags::selected;
  m_layout.marked_first_column = m_layout.marked_last_column = -1;
  m_layout.column_range_marked = false;
  if (m_context) {
    m_context->layout.marked_first_column = m_context->layout.marked_last_column = -1;
    m_context->layout.column_range_marked = false;
  }
}

void Data_set_spreadsheet_presenter_with_sensors::clear_selection_set() {
  unmark_selection();
  if (!m_selection) return;
  m_selection->clear();
}

void Data_set_spreadsheet_presenter_with_sensors::clear_selection() {
  if (m_selection_flags & selection_flag::no_part) return;
  clear_selection_set();
}

void Data_set_spreadsheet_presenter_with_sensors::sync_row_selection(int row) {
  if (m_selection_flags & selection_flag::no_part) return;
  if (!m_selection || row < 0 || row >= m_rows.size()) return;
  const bool additive = m_additive_move && (m_selection_flags & selection_flag::additive_allowed);
  const Tree_data_item& item = m_rows.at(row)->item;
  qItem* own = (item.flags & tree_flags::no_item_row) || item.is_group_entry() ? nullptr : item.item;
  const bool active = m_selection->get_active_container() == this;
  if (!additive || !active) clear_selection_set();
  if (additive && active && (item.flags & tree_flags::selected)) {
    if (!m_keep_mark) {
      set_mark(row, false);
      if (own) m_selection->remove(*own);
    }
    return;
  }
  m_selection->set_active_container(this);
  if (own && (m_selection->add(*own) || m_selection->is_selected(*own))) set_mark(row, true);
}

// --- type-to-search ---

int Data_set_spreadsheet_presenter_with_sensors::search_window(const std::string& upper, int column, int from,
                                                               bool forward) const {
  for (int i = from; i >= 0 && i < m_rows.size(); i += forward ? 1 : -1) {
    const Row_window_entry& e = *m_rows.at(i);
    if (column < static_cast<int>(e.values.size()) && text_matches_prefix(e.values[column], upper)) return i;
  }
  return -1;
}

long Data_set_spreadsheet_presenter_with_sensors::search_index(const std::string& upper, int column, long from,
                                                               long stop, bool forward) {
  Index_set& index = m_set->get_active_set();
  constexpr int batch_size = 64;
  struct Candidate {
    long row;
    Tree_data_item item;
  };
  long row = from;
  while (row >= 0 && row != stop) {
    std::vector<Candidate> batch;
    std::uint32_t generation = 0;
    bool more = true;
    {
      // the entries are read under the lock, their cells evaluated without it:
      // a Basic expression that changes the data set must not find it held
      Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
      generation = index.generation();
      Index_cursor at;
      if (!index.locate(row, at)) return -1;
      const bool skip_groups = groups_invalid(index);
      for (int n = 0; n < batch_size && row != stop; ++n) {
        const Tree_data_item& e = *at.item();
        if (!(skip_groups && e.is_group_entry())) batch.push_back({row, e});
        if (!(forward ? at.step_next(at) : at.step_prev(at))) {
          more = false;
          break;
        }
        row += forward ? 1 : -1;
      }
    }
    for (const Candidate& c : batch) {
      if (!text_matches_prefix(cell_text(c.item, column), upper)) continue;
      Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
      Index_cursor at;
      // the index changed meanwhile: the row found may be another one now
      if (index.generation() != generation || !index.locate(c.row, at) || at.item()->item != c.item.item ||
          at.item()->group != c.item.group)
        return -1;
      return c.row;
    }
    if (!more) return -1;
  }
  return -1;
}

void Data_set_spreadsheet_presenter_with_sensors::show_found_row(long row) {
  Index_set& index = m_set->get_active_set();
  Presenter_update_context context(*m_host, cf::select_10);
  m_context = &context;
  if (window_row_of(row) < 0) {
    // the window is rebuilt around the match: one row above it when it lay
    // before the window, one row below it when after
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
    const int page = std::max(1, m_rows.size());
    const long top = row < m_top ? std::max<long>(0, row - 1) : std::max<long>(0, row + 2 - page);
    Index_cursor at;
    index.locate(top, at);
    fill_rows_from(context, at, top);
    if (window_row_of(row) < 0 && index.locate(row, at)) fill_rows_from(context, at, row);
  }
  m_last_found = row;
  context.set_current_row(static_cast<int>(row - m_top), true);
  finish(context);
}

// kind 0: search_text, 1: search_next, 2: search_previous
bool Data_set_spreadsheet_presenter_with_sensors::run_search(const std::string& text, int column, std::uint32_t flags,
                                                             int kind) {
  if (!m_set || !m_preset) return false;
  m_last_found = -1;
  if (m_rows.size() == 0 || column < 0 || column >= column_count()) return false;
  if ((flags & search_flag::empty_finds_nothing) && text.empty()) return false;
  if (kind != 0) flags |= search_flag::after_current;
  const std::string upper = upper_text(text);
  const bool forward = kind != 2;
  const int current = window_row_of(m_current);
  if (current >= 0) {
    const int step = (flags & search_flag::after_current) ? 1 : 0;
    const int w = search_window(upper, column, forward ? current + step : current - step, forward);
    if (w >= 0) {
      show_found_row(m_top + w);
      return true;
    }
  }
  const long count = m_set->get_active_set().count();
  // the index from the selected entry, or from the window's end the search came to
  long start = current < 0 ? m_current : (forward ? m_top + m_rows.size() - 1 : m_top);
  if (start >= 0 && kind == 1) start = std::min(start + 1, count - 1);
  if (start >= 0 && kind == 2) start = std::max<long>(start - 1, 0);
  long found = start >= 0 && start < count ? search_index(upper, column, start, -1, forward) : -1;
  // once round from the other end, up to where the search started
  if (found < 0) found = search_index(upper, column, forward ? 0 : count - 1, start, forward);
  if (found >= 0) {
    show_found_row(found);
    return true;
  }
  if (flags & search_flag::clear_when_not_found) {
    Presenter_update_context context(*m_host, cf::select_4);
    m_context = &context;
    m_current = -1;
    clear_selection();
    context.layout.set_current_changed(true);
    finish(context);
  }
  return false;
}

bool Data_set_spreadsheet_presenter_with_sensors::search_text(const std::string& text, int column,
                                                              std::uint32_t flags) {
  return run_search(text, column, flags, 0);
}

bool Data_set_spreadsheet_presenter_with_sensors::search_next(const std::string& text, int column,
                                                              std::uint32_t flags) {
  return run_search(text, column, flags, 1);
}

bool Data_set_spreadsheet_presenter_with_sensors::search_previous(const std::string& text, int column,
                                                                  std::uint32_t flags) {
  return run_search(text, column, flags, 2);
}

long Data_set_spreadsheet_presenter_with_sensors::search(const std::string& prefix, int column) {
  return search_next(prefix, column, search_flag::empty_finds_nothing) ? m_current : -1;
}

// --- start-entry lookups ---

bool Data_set_spreadsheet_presenter_with_sensors::find_entry_of_item(const qItem& item, Index_cursor& cursor) {
  if (!m_set || !cursor.points_somewhere()) return false;
  Index_set& index = *cursor.index();
  Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
  const bool skip_groups = groups_invalid(index);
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
                                                                           Index_cursor& cursor) {
  if (!m_set || !m_preset || column < 0 || column >= column_count() || !cursor.points_somewhere() ||
      cursor.index() != &m_set->get_active_set())
    return false;
  const long found = search_index(upper_text(text), column, cursor.row_number(), -1, true);
  if (found < 0) return false;
  Rw_lock_guard hold(nullptr, &m_set->get_active_set().lock(), Rw_lock_guard::shared);
  return m_set->get_active_set().locate(found, cursor);
}

qStore* Data_set_spreadsheet_presenter_with_sensors::store_of_rows() const {
  if (m_contract && m_contract->root) return &m_contract->root->store();
  for (int i = 0; i < m_rows.size(); ++i)
    if (m_rows.at(i)->item.item) return &m_rows.at(i)->item.item->store();
  return nullptr;
}

bool Data_set_spreadsheet_presenter_with_sensors::find_entry_by_saved_path(const Saved_tree_path& path,
                                                                           Index_cursor& cursor) {
  if (!m_set) return false;
  qStore* store = store_of_rows();
  if (!store) {
    // no item to take the store from: the first item of the index
    Rw_lock_guard hold(nullptr, &m_set->get_active_set().lock(), Rw_lock_guard::shared);
    Index_cursor at;
    if (!m_set->get_active_set().first(at)) return false;
    do
      if (at.item()->item) store = &at.item()->item->store();
    while (!store && at.step_next(at));
    if (!store) return false;
  }
  Data_set_path_resolver resolver(*store, *m_set);
  return ::find_entry_by_saved_path(path, resolver, cursor);
}

Saved_tree_path Data_set_spreadsheet_presenter_with_sensors::top_row_path() {
  Saved_tree_path path;
  if (!m_set || m_rows.size() == 0) return path;
  qStore* store = store_of_rows();
  if (!store) return path;
  Data_set_path_resolver resolver(*store, *m_set);
  Index_set& index = m_set->get_active_set();
  Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
  Index_cursor at = m_rows.at(0)->cursor;
  if (!at.points_somewhere()) return path;
  // the row itself, then the groups above it up to the top level
  int level = at.item()->level;
  path.push_back(resolver.element_of(*at.item()));
  while (level > 1 && at.step_prev(at)) {
    const Tree_data_item& e = *at.item();
    if (e.level >= level) continue;
    level = e.level;
    path.insert(path.begin(), resolver.element_of(e));
  }
  return path;
}

void Data_set_spreadsheet_presenter_with_sensors::save_top_row_path(Presentation_resolver& resolver) {
  const Saved_tree_path path = top_row_path();
  std::vector<std::string> texts;
  {
    // the group values, read from the same rows as the path
    Index_set* index = m_set ? &m_set->get_active_set() : nullptr;
    Index_cursor at;
    if (m_rows.size() > 0) at = m_rows.at(0)->cursor;
    std::vector<std::string> values(path.size());
    if (index && at.points_somewhere()) {
      Rw_lock_guard hold(nullptr, &index->lock(), Rw_lock_guard::shared);
      int level = at.item()->level;
      std::size_t n = path.size();
      auto value_of = [&](const Tree_data_item& e) {
        const Group_record* g = m_set->group(e);
        return g ? g->value : std::string();
      };
      if (n) values[--n] = value_of(*at.item());
      while (n > 0 && at.step_prev(at)) {
        if (at.item()->level >= level) continue;
        level = at.item()->level;
        values[--n] = value_of(*at.item());
      }
    }
    for (std::size_t i = 0; i < path.size(); ++i) texts.push_back(path_text(path[i], values[i]));
  }
  resolver.save_scroll_path(static_cast<std::int32_t>(m_top));
  if (Tree_path_component* component = resolver.contract().path_component) component->path = std::move(texts);
}

bool Data_set_spreadsheet_presenter_with_sensors::check(std::string* why) const {
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  std::string ring_why;
  if (!m_rows.check(&ring_why)) return fail(ring_why);
  if (!m_matrix->check(&ring_why)) return fail("sensors: " + ring_why);
  if (m_matrix->count() != m_rows.size()) return fail("sensor records and rows differ in number");
  for (int r = 0; r < m_rows.size(); ++r) {
    const Row_window_entry& e = *m_rows.at(r);
    if (!e.cursor.points_somewhere()) return fail("row " + std::to_string(r) + " points nowhere");
    if (e.cursor.row_number() != m_top + r) return fail("row " + std::to_string(r) + " out of order");
    if (e.cursor.item()->item != e.item.item) return fail("row " + std::to_string(r) + " shows another item");
    if (!e.projected) return fail("row " + std::to_string(r) + " not in the data cells");
    const Sensor_row_record& record = m_matrix->ring().at(r);
    if (column_count() > 0 && (!(record.flags & 1) || !record.container))
      return fail("row " + std::to_string(r) + " has no sensors");
  }
  return true;
}

// --- the knob ---

Spreadsheet_manipulator_knob* Data_set_spreadsheet_presenter_with_sensors::knob() const noexcept {
  return m_contract ? m_contract->knob : nullptr;
}

void Data_set_spreadsheet_presenter_with_sensors::store_row_height(Row_window_entry& entry) {
  // rows store their height in tens of HIMETRIC
  const auto tens = static_cast<std::int16_t>(std::clamp(entry.height / 10, 0, 0x7FFF));
  entry.item.height10 = tens;
  if (Tree_data_item* item = entry.cursor.item()) item->height10 = tens;
}

void Data_set_spreadsheet_presenter_with_sensors::relayout_rows(std::span<const Item_id> items) {
  Spreadsheet_manipulator_knob* k = knob();
  // during an operation its own commit lays the rows out
  if (!k || m_rows.size() == 0 || items.empty() || m_context) return;
  const auto concerned = [&](const qItem* item) {
    return item && std::binary_search(items.begin(), items.end(), item->GetId());
  };
  Presenter_update_context context(*m_host, cf::knob_state);
  m_context = &context;
  std::int32_t y = 0;
  bool moved = false;
  for (int r = 0; r < m_rows.size(); ++r) {
    Row_window_entry& e = *m_rows.at(r);
    const bool own = !e.item.is_group_entry() && concerned(e.item.item);
    bool folded = false;
    if (!own && e.item.is_group_entry() && (e.item.flags & tree_flags::collapsed) && m_contract->graphic_rows)
      for (Tree_sub_data_iterator it(*m_contract->graphic_rows, e.item); const Tree_folded_row* f = it.next();)
        if ((folded = concerned(f->row.item))) break;
    if ((own || folded) && e.cursor.points_somewhere() && e.height > 0) {
      // only this row is laid out again: the knob's cache starts anew for it
      k->reset_row_cache();
      Index_cursor row = e.cursor;
      const int h = std::max(e.height, static_cast<int>(k->measure_rows_height(row, r, y)));
      if (h != e.height) {
        const int delta = h - e.height;
        e.height = h;
        store_row_height(e);
        context.layout.rows_extent += delta;
        for (int below = r + 1; below < m_rows.size(); ++below)
          if (m_rows.at(below)->cursor.points_somewhere()) {
            Index_cursor b = m_rows.at(below)->cursor;
            k->move_row_graphics(b, below, delta);
          }
        moved = true;
      }
    }
    y += e.height;
  }
  if (moved) {
    context.layout.compute_row_split();
    context.flags |= cf::full_redraw | cf::rows_changed;
  }
  finish(context);
}

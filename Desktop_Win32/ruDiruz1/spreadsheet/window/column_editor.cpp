#include "spreadsheet/window/column_editor.h"

#include <algorithm>
#include <utility>

#include "spreadsheet/window/column_editor_properties.h"

namespace {
int g_modal_loops = 0;  // user-interface thread only
}  // namespace

int column_editor_modal_count() noexcept { return g_modal_loops; }

Column_editor::Column_editor(kernel::Presentation_header* presentation, std::string tree_key, Source_kind source_kind,
                             const Presentation_contract& contract, kernel::Presentation_header* owner)
    : m_presentation(presentation), m_tree_key(std::move(tree_key)), m_source_kind(source_kind), m_owner(owner) {
  if (!contract.preset) return;
  m_preset_key = contract.preset->key;
  m_preset = *contract.preset;
  // a presentation without settings gets them when the editor writes one
  if (contract.settings) {
    m_settings = *contract.settings;
    m_live_settings = contract.settings;
  } else {
    m_settings.emplace();
    m_settings->flags = kernel::component_flags::present;
  }
  for (const kernel::Column_definition_record& c : contract.preset->columns)
    m_columns.push_back({c.name, c.is_visible()});
}

std::vector<std::string> Column_editor::preset_names() const {
  if (!m_presentation || !m_preset) return {};
  return kernel::saved_column_preset_names(*m_presentation, nullptr, m_preset_key);
}

bool Column_editor::load_preset(const std::string& name) {
  if (!m_presentation || !m_preset) return false;
  std::unique_ptr<kernel::Column_preset_definition> saved =
      kernel::load_named_column_preset(*m_presentation, nullptr, m_preset_key, name);
  if (!saved) return false;
  saved->entry_name.clear();
  m_preset = std::move(*saved);
  m_loaded = true;
  m_columns.clear();
  for (const kernel::Column_definition_record& c : m_preset->columns) m_columns.push_back({c.name, c.is_visible()});
  return true;
}

kernel::Column_preset_definition Column_editor::edited_preset() const {
  kernel::Column_preset_definition preset = *m_preset;
  std::vector<std::string> order;
  std::vector<std::pair<std::string, bool>> shown;
  for (const Column_editor_entry& c : m_columns) {
    order.push_back(c.name);
    shown.emplace_back(c.name, c.visible);
  }
  kernel::apply_column_order(preset, order);
  kernel::apply_column_visibility(preset, shown);
  return preset;
}

bool Column_editor::save_preset(const std::string& name, std::string& error) {
  if (!m_presentation || !m_preset) {
    error = "There is no preset to save.";
    return false;
  }
  if (!kernel::save_named_column_preset(*m_presentation, edited_preset(), name, error)) return false;
  m_presets_changed = true;
  return true;
}

bool Column_editor::delete_preset(const std::string& name) {
  if (!m_presentation || !m_preset || !kernel::delete_saved_column_preset(*m_presentation, m_preset_key, name))
    return false;
  m_presets_changed = true;
  return true;
}

kernel::Column_definition_record* Column_editor::preset_column(std::size_t column) {
  if (!m_preset || column >= m_columns.size()) return nullptr;
  for (kernel::Column_definition_record& c : m_preset->columns)
    if (c.name == m_columns[column].name) return &c;
  return nullptr;
}

variant Column_editor::column_property(std::size_t column, std::string_view name, int set, int& value_kind) const {
  value_kind = property_value_kind::plain;
  const kernel::Column_definition_record* c = const_cast<Column_editor*>(this)->preset_column(column);
  if (!c) return {};
  // what the list shows wins over the preset's copy until apply
  if (column_editor_names::names_equal(name, "Visible")) {
    value_kind = property_value_kind::yes_no;
    return variant(m_columns[column].visible);
  }
  return column_definition_to_value(*c, name, set, value_kind);
}

bool Column_editor::set_column_property(std::size_t column, std::string_view name, const variant& value, int set) {
  kernel::Column_definition_record* c = preset_column(column);
  if (!c || !value_to_column_definition(*c, name, value, set)) return false;
  m_columns[column].name = c->name;  // a new caption
  m_columns[column].visible = c->is_visible();
  m_properties_changed = true;
  return true;
}

variant Column_editor::setting(std::string_view name, int& value_kind) const {
  value_kind = property_value_kind::plain;
  return m_settings ? column_settings_to_value(*m_settings, name, value_kind) : variant();
}

bool Column_editor::set_setting(std::string_view name, const variant& value) {
  if (!m_settings || !value_to_column_settings(*m_settings, name, value)) return false;
  m_settings_changed = true;
  return true;
}

bool Column_editor::set_visible(std::size_t column, bool visible) {
  if (column >= m_columns.size() || m_columns[column].visible == visible) return false;
  m_columns[column].visible = visible;
  if (kernel::Column_definition_record* c = preset_column(column)) c->visible = visible;
  return true;
}

bool Column_editor::move(std::size_t column, int by) {
  if (column >= m_columns.size()) return false;
  const auto last = static_cast<long long>(m_columns.size()) - 1;
  const auto to = static_cast<std::size_t>(std::clamp(static_cast<long long>(column) + by, 0LL, last));
  if (to == column) return false;
  Column_editor_entry moved = std::move(m_columns[column]);
  m_columns.erase(m_columns.begin() + static_cast<std::ptrdiff_t>(column));
  m_columns.insert(m_columns.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  return true;
}

int Column_editor::run_modal() {
  if (m_running || !m_window || !m_presentation || m_preset_key.empty()) return column_editor_outcome::none;
  m_running = true;
  ++g_modal_loops;
  // presets saved or deleted while it runs are put back unless it applies
  const kernel::Stored_content_snapshot stored(*m_presentation);
  m_presets_changed = false;
  const auto put_back = [&] {
    if (m_presets_changed) stored.restore(*m_presentation);
  };
  bool applied = false;
  try {
    applied = m_window->run(*this);
  } catch (...) {
    --g_modal_loops;
    m_running = false;
    put_back();
    throw;
  }
  --g_modal_loops;
  m_running = false;
  if (!applied || !m_window) {  // cancelled, or destroyed while it ran
    put_back();
    return column_editor_outcome::none;
  }
  apply();
  return applied_outcome();
}

void Column_editor::destroy() {
  m_window = nullptr;
  m_columns.clear();
}

void Column_editor::apply_settings() {
  // the version in use takes them in place when it is the table's; the stored content a copy
  kernel::Component_array& current = m_presentation->current_content();
  const int i = kernel::find_present_index(current, m_settings->kind, m_settings->key);
  if (i < 0 || current[static_cast<std::size_t>(i)].get() != m_live_settings) {
    kernel::header_put(*m_presentation, *m_settings);
    return;
  }
  const std::uint16_t flags = m_live_settings->flags;
  const std::string entry = m_live_settings->entry_name;
  *m_live_settings = *m_settings;
  m_live_settings->flags = flags;
  m_live_settings->entry_name = entry;
  if (!m_settings->is_transient())
    kernel::put_in_array(*m_presentation, m_presentation->stored_content(), m_settings->clone_component());
}

void Column_editor::apply() {
  if (m_loaded || m_properties_changed) {
    const kernel::Column_preset_definition preset = edited_preset();
    kernel::header_put(*m_presentation, preset);
    // the widths as edited, over any the user dragged before
    kernel::Column_width_component widths;
    widths.key = m_preset_key;
    for (const kernel::Column_definition_record& c : preset.columns) widths.set(c.name, c.width);
    kernel::header_put(*m_presentation, widths);
  }
  if (m_settings && m_settings_changed) apply_settings();
  kernel::Column_order_component order;
  order.key = m_preset_key;
  kernel::Column_visibility_component shown;
  shown.key = m_preset_key;
  for (const Column_editor_entry& c : m_columns) {
    order.names.push_back(c.name);
    shown.columns.emplace_back(c.name, c.visible);
  }
  kernel::header_put(*m_presentation, order);
  kernel::header_put(*m_presentation, shown);
}

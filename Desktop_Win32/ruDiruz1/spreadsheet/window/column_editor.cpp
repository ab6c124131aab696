#include "spreadsheet/window/column_editor.h"

#include <algorithm>
#include <utility>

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

bool Column_editor::set_visible(std::size_t column, bool visible) {
  if (column >= m_columns.size() || m_columns[column].visible == visible) return false;
  m_columns[column].visible = visible;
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

void Column_editor::apply() {
  if (m_loaded) kernel::header_put(*m_presentation, edited_preset());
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

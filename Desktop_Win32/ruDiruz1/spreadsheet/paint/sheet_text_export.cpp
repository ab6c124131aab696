/*
 * Turns a presentation into text by first settling which kind it is. Settings that carry a
 * histogram kind hand the whole job to the writer installed through set_histogram_writer, and
 * otherwise the columns preset drives one header line and one line per data set entry. The entries
 * are copied under a shared lock and formatted after it is released. A cell's text comes from the
 * row's item through the script or the evaluator, from a data row's stored cell, or from a group's
 * value or accumulator. The header and the rows use the same column test, which keeps them
 * aligned.
 */
#include "spreadsheet/paint/sheet_text_export.h"

#include <cstdlib>
#include <sstream>
#include <utility>

#include "common/containers/tab_text.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/presentation/data_columns_builder.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/viz_os/profile_text.h"
#include "spreadsheet/presentation/presenter.h"

namespace {

constexpr int histogram_kind_setting = 43;
constexpr int source_expression = 1;
constexpr int format_expression = 3;

// A number as the table shows it.
std::string number_text(double v) {
  // Default stream formatting gives at most six significant digits and no trailing zeros: 2.50
  // becomes 2.5 and 1234.5678 becomes 1234.57.
  std::ostringstream s;
  s << v;
  return s.str();
}

// An item reference gives the display text of the item it names, or an empty text when the store
// finds no such item.
std::string property_text(kernel::qStore& store, const kernel::Property_value& v) {
  if (v.kind() == kernel::Property_kind::item_ref) {
    kernel::qItem* target = store.find_item(*v.as_item_ref());
    return target ? target->GetDisplayText() : std::string();
  }
  if (v.kind() == kernel::Property_kind::date) return date_text(v.as_date()->days);
  return kernel::group_text(v);
}

std::string field(std::string text) { return tab_text_field(std::move(text)); }

// The writer is a function-local static, built on first use, so it can be installed during
// start-up in any order. All exporters share it.
Sheet_text_exporter::Histogram_writer& histogram_writer() {
  static Sheet_text_exporter::Histogram_writer writer;
  return writer;
}

}  // namespace

void Sheet_text_exporter::set_histogram_writer(Histogram_writer writer) { histogram_writer() = std::move(writer); }

std::string Sheet_text_exporter::export_date_format(const std::string& user_config_folder) {
  if (!user_config_folder.empty()) {
    // The folder is joined to the file name as it stands, so it must end with a path separator.
    const std::optional<std::string> format =
        viz_os::read_profile_text(user_config_folder + "KAVRAUserConfig.ini", "ExchangeDefaults", "DateFormat", 100);
    if (format && !format->empty()) return *format;
  }
  return vq_date::GetCurrentFormat().c_str();
}

std::string Sheet_text_exporter::export_histogram(int mode) {
  // Only these four single values are kinds; 0 or a combination such as 3 gives an empty text.
  if (mode != 1 && mode != 2 && mode != 4 && mode != 8) return {};
  const Histogram_writer& writer = histogram_writer();
  if (!writer) return {};
  std::string folder;
  // Without a system object of this interface the folder stays empty, and export_date_format falls
  // back to the current date format.
  if (const auto system = std::dynamic_pointer_cast<kernel::iSystem_ext>(::installed_system_object()))
    folder = system->get_user_config_folder();
  return writer(*m_contract, *m_library, *m_store, *m_evaluator, mode, export_date_format(folder));
}

bool Sheet_text_exporter::is_exported(const kernel::Column_definition_record& column) noexcept {
  // Tested before visibility, so a hidden numbering column is still written.
  if (column.type == kernel::Cell_type::numbering) return true;
  if (!column.is_visible()) return false;
  switch (column.type) {
    case kernel::Cell_type::text:
    case kernel::Cell_type::combobox:
    case kernel::Cell_type::check_box:
    case kernel::Cell_type::tree:
    case kernel::Cell_type::icon:
    case kernel::Cell_type::ltree:
    case kernel::Cell_type::date:
    case kernel::Cell_type::dictionary_box:
      return true;
    default:
      return false;
  }
}

std::string Sheet_text_exporter::value_text(const variant& value, const kernel::Column_definition_record& column,
                                            kernel::qItem& item, int set) {
  switch (value.GetTypeCode()) {
    case variant::vt_item: {
      auto* target = dynamic_cast<kernel::qItem*>(value.GetItem());
      return target && !target->is_deleted() ? target->GetDisplayText() : std::string();
    }
    case variant::vt_long:
    case variant::vt_number:
    case variant::vt_date:
    case variant::vt_number_22: {
      // the column's format expression, when it gives a text
      const std::string* e = column.get_expression_def(set, format_expression);
      if (e && !e->empty() && m_script) {
        variant format;
        std::string error;
        // The format counts only when the expression succeeds and gives a non-empty string; in
        // every other case the value's own text is used and the error is dropped.
        if (m_script->evaluate(*e, &item, format, error) && format.GetTypeCode() == variant::vt_string) {
          const std::string f = format.to_string().c_str();
          if (!f.empty()) return value.get_formatted_variant(vq_string(f)).c_str();
        }
      }
      return value.to_string().c_str();
    }
    default:
      break;
  }
  return value.to_string().c_str();
}

std::string Sheet_text_exporter::item_cell(const kernel::Column_definition_record& column, kernel::qItem& item,
                                           int set) {
  const std::string* e = column.get_expression_def(set, source_expression);
  // An empty result still leaves a cell: export_text adds the tab whatever comes back.
  if (!e || e->empty() || item.is_deleted()) return {};
  // With a script the evaluator is not asked, not even when the script fails.
  if (m_script) {
    variant v;
    std::string error;
    if (!m_script->evaluate(*e, &item, v, error)) return {};
    return value_text(v, column, item, set);
  }
  kernel::Property_value v;
  if (!m_evaluator->evaluate(item, *e, v)) return {};
  return property_text(*m_store, v);
}

std::string Sheet_text_exporter::export_text(const Row_filter& rows) {
  Presentation_resolver resolver(*m_contract, *m_library, *m_store, *m_evaluator);
  if (const kernel::General_spreadsheet_presentation_settings* s = resolver.get_settings()) {
    std::int32_t kind = 0;
    // The presence of the setting decides, not its value: a stored kind of 0 ends here with an
    // empty text and never reaches the columns.
    if (s->get_expression_long(histogram_kind_setting, kind)) return export_histogram(kind);
  }
  const kernel::Column_preset_definition* preset = resolver.get_columns_preset();
  if (!preset) return {};
  std::string out;
  out.reserve(9182);
  for (const kernel::Column_definition_record& c : preset->columns)
    if (is_exported(c)) out += field(c.name) + '\t';
  out += '\n';
  kernel::iData_set* set = resolver.get_data_set();
  if (!set) return out;
  // the rows in index order, under a shared hold of the index while they are read
  kernel::Index_set& index = set->get_active_set();
  std::vector<kernel::Tree_data_item> entries;
  {
    // The hold covers only the copying, so expressions and display texts are evaluated later
    // without keeping the index locked.
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
    kernel::Index_cursor at;
    for (bool ok = index.first(at); ok;) {
      const kernel::Tree_data_item* t = at.item();
      if (t && !(t->flags & kernel::tree_flags::removed) && (!rows || rows(*t))) entries.push_back(*t);
      kernel::Index_cursor next;
      ok = at.step_next(next);
      at = next;
    }
  }
  long n = 0;
  for (const kernel::Tree_data_item& t : entries) {
    // Counts only the entries taken: when a filter drops the second of three rows, the others are
    // numbered 1 and 2.
    ++n;
    for (const kernel::Column_definition_record& c : preset->columns) {
      if (!is_exported(c)) continue;
      if (c.type == kernel::Cell_type::numbering) {
        out += std::to_string(n);
      } else if (t.item && !t.is_group_entry()) {
        out += field(item_cell(c, *t.item, t.definition_level));
      } else if (const kernel::iData_row* data = set->data_row(t)) {
        // The index is the position in the whole preset, hidden columns included. In a preset of
        // text, hidden text and date, the date is the second column written but has index 2.
        // Because it is taken from the address, c must stay a reference into preset->columns.
        const std::size_t column = static_cast<std::size_t>(&c - preset->columns.data());
        if (const kernel::Property_value* v = data->get_cell(column)) out += field(property_text(*m_store, *v));
      } else {
        // a group row: its group value where the column shows it, else its accumulated value
        const std::string* e = c.get_expression_def(t.definition_level, source_expression);
        if (c.is_group_name_displayed() || (e && *e == "=group")) {
          if (const kernel::Group_record* g = set->group(t)) out += field(g->value);
        } else if (const int k =
                       kernel::column_accumulator_number(preset, static_cast<std::size_t>(&c - preset->columns.data()),
                                                         e, set->collector().column_accumulator_base());
                   k >= 0) {
          double v = 0;
          // the earliest start or the latest finish of a group is a date
          if (set->get_accumulated_value(t, static_cast<std::size_t>(k), v))
            out += set->accumulator_is_date(static_cast<std::size_t>(k)) ? date_text(v) : number_text(v);
        }
      }
      out += '\t';
    }
    out += '\n';
  }
  return out;
}

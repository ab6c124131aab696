// The rows of an XY chart through its presentation: the chart's contract
// names the presentation and its pattern (the rows are the instances it
// collects);
// the chart's knob gives the instructions the rows are collected by; at
// every fill the repository's "kavraTools" hears of the presentation (its
// first method when the presentation has no general settings, its eighth
// always), and the rows of the presentation's active set that are the
// chart's own are drawn. A refresh fills from a fresh contract.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "charts/xy/xy_knob.h"
#include "platform/kernel/tree_data/data_set.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/presentation_script.h"
#include "spreadsheet/sheet/update_commands.h"

class Viz_interpreter;
class Column_editor;

// The fixed presentation whose columns and instructions the charts' commands edit and copy.
inline constexpr const char* xy_successors_presentation = "xy_presentation_4_successors";
// The type of the rows a chart draws.
inline constexpr const char* chart_row_type = "Shape_gr";
// Runs a column editor modally; answers its outcome (2: the collection changed).
using Chart_column_editor_run = std::function<int(Column_editor& editor)>;

// What a chart reads its presentation with.
struct Xy_chart_services {
  kernel::Presentation_library* library = nullptr;
  kernel::qStore* store = nullptr;
  Viz_interpreter* interpreter = nullptr;  // for "kavraTools"; none: not called
};

class Xy_chart_presentation {
public:
  Xy_chart_presentation() : m_knob(&m_knob_context) {}
  Xy_chart_presentation(const Xy_chart_presentation&) = delete;
  Xy_chart_presentation& operator=(const Xy_chart_presentation&) = delete;

  void set_services(const Xy_chart_services& services) noexcept { m_services = services; }
  [[nodiscard]] bool has_services() const noexcept { return m_services.library && m_services.store; }
  // The presentation (its caption) and the one its instructions come from (its pattern).
  void set_names(std::string name, std::string default_name);
  [[nodiscard]] const std::string& name() const noexcept { return m_name; }

  // The chart's rows: the items of the active set of its presentation (the
  // contract made anew by `mode`, 1 or 256, after the first fill) that
  // `belongs` keeps. False with `error` for the user without a presentation
  // of that name; `host` is the update target the presentation refreshes.
  bool collect(kernel::qItem* chart, int mode, User_assistance_interface* host,
               const std::function<bool(const kernel::qItem&)>& belongs, std::vector<kernel::qItem*>& rows,
               std::string& error);

  // The data set the last fill read (null before one succeeded); its
  // presentation's id filter names items.
  [[nodiscard]] std::shared_ptr<kernel::iData_set> data_set() const {
    return m_contract ? m_contract->data_set : nullptr;
  }
  [[nodiscard]] bool id_filtered() const noexcept { return m_id_filtered; }
  // Whether an entry of the set's index is drawn: one with a live item,
  // unless the index takes group entries for no positions and it is one.
  [[nodiscard]] static bool is_chart_entry(const kernel::Index_set& index, const kernel::Tree_data_item& entry) noexcept;

  // --- the presentation commands (false: nothing to reload) ---
  // The collection instructions of the chart's source, as a presentation
  // holds them (or its base repositories' versions), copied into the chart's
  // presentation; false when that presentation has none.
  bool copy_collector_instructions(const std::string& from);
  // The column editor on the chart's presentation (`simple`) or on its
  // pattern with the chart's presentation as owner; true when it changed the
  // collection (the pattern's instructions then copied into the chart's).
  bool edit_presentation(const Chart_column_editor_run& run, bool simple);
  // The column editor on the successors' presentation over the chart's
  // source; nothing of the chart changes.
  void edit_successors_columns(const Chart_column_editor_run& run);

  // What the chart answers about the presentation it shows (`owner` its
  // window side, checked alive before a resolver is made); false before a fill.
  bool presentation_info(const User_assistance_interface* owner, Presentation_info& out) const;

  [[nodiscard]] const Contract_ptr& contract() const noexcept { return m_contract; }
  [[nodiscard]] const Xy_knob& knob() const noexcept { return m_knob; }
  // How many fills the "kavraTools" methods 1 and 8 were run for.
  [[nodiscard]] int created_calls() const noexcept { return m_created_calls; }
  [[nodiscard]] int attached_calls() const noexcept { return m_attached_calls; }

private:
  void run_tools(Presentation_resolver& resolver, kernel::qItem* chart, User_assistance_interface* host);

  Xy_chart_services m_services;
  mutable kernel::Property_path_evaluator m_evaluator;  // reads only the store
  std::string m_name, m_default_name;
  Contract_ptr m_contract;
  Xy_knob_context m_knob_context;
  Xy_knob m_knob;
  bool m_id_filtered = false;
  int m_created_calls = 0;
  int m_attached_calls = 0;
};

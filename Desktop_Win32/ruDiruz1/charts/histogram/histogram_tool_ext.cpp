/*
 * Connects the histogram charts to presentations and to Basic. Editing and series filling first
 * find a resolver through the thread's assistance targets, then read the presentation, its data
 * set or its source key from it. Building a presentation goes the other way, from a store to its
 * first project item and on to the rows a Basic expression gives for that item. These steps share
 * the optional interpreter, store source and window maker set on the tool, and a step that finds
 * nothing returns early, leaving what was already done.
 */
#include "charts/histogram/histogram_tool_ext.h"

#include <cstdlib>
#include <optional>

#include "charts/histogram/histogram_records.h"
#include "charts/histogram/histogram_values.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/vudure/graphics_manager.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/presentation_script.h"
#include "spreadsheet/sheet/update_commands.h"
#include "spreadsheet/window/column_editor.h"

namespace {

// The presentation a target shows, when it is that contract (any contract: null).
std::optional<Presentation_resolver> resolver_of(User_assistance_interface* target, const Presentation_contract* contract) {
  // The liveness test comes before the first call through the pointer, so a target that is gone
  // counts as showing nothing.
  if (!target || !assistance_interface_alive(target)) return std::nullopt;
  Presentation_info info;
  if (target->get_presentation_contract(info) != 1 || !info.contract) return std::nullopt;
  if (contract && info.contract != contract) return std::nullopt;
  // The resolver function itself may be absent, so it is tested before it is called.
  return info.resolver ? info.resolver() : std::nullopt;
}

// A resolver on the contract from the thread's target that shows it: the current one first.
std::optional<Presentation_resolver> resolver_showing(const Presentation_contract& contract) {
  Assistance_targets& targets = thread_assistance_targets();
  // When several windows show the contract, the current target wins over the order of the active
  // list.
  if (std::optional<Presentation_resolver> r = resolver_of(targets.current, &contract)) return r;
  for (User_assistance_interface* target : targets.active)
    if (std::optional<Presentation_resolver> r = resolver_of(target, &contract)) return r;
  return std::nullopt;
}

kernel::qItem* item_of(const basic_value& value) {
  if (!value.is_object() || !value.object()) return nullptr;
  return dynamic_cast<kernel::qItem*>(value.object()->platform_target());
}

// A colour component: never 255.
std::int32_t random_component() { return std::rand() % 255; }

}  // namespace

Viz_interpreter* Histogram_tool_ext::basic() const noexcept { return m_basic ? m_basic : thread_interpreter(); }

std::int32_t Histogram_tool_ext::run_setup(Presentation_contract* contract) {
  if (!contract || !m_setup_window) return 0;
  std::optional<Presentation_resolver> resolver = resolver_showing(*contract);
  if (!resolver) return 0;
  kernel::Presentation_header* header = resolver->get_presentation_header();
  if (!header) return 0;
  const Source_kind kind = resolver->get_source_kind();
  // For an unresolved source no auto code is asked for; without code the editor is keyed by the
  // resolver's source key.
  const kernel::Auto_collector_instructions* code = kind == Source_kind::unresolved ? nullptr : resolver->get_auto_code();
  Column_editor editor(header, code ? code->key : resolver->source_key(), kind, *contract, nullptr);
  editor.set_library(&resolver->library());
  editor.take_row_type_from(resolver->store());
  // Declared after the editor, the window is destroyed before it, so destroy() below has to run
  // while the window still exists.
  const std::unique_ptr<iColumn_editor_window> window = m_setup_window();
  if (!window) return 0;
  editor.set_window(window.get());
  const int outcome = editor.run_modal();
  // The mode is read before destroy(), and an outcome of 0 gives mode 0.
  const int mode = outcome != 0 ? editor.list_mode() : 0;
  editor.destroy();
  return mode;
}

void Histogram_tool_ext::build_presentation(Presentation_contract& contract) {
  contract.caption = std::string(histogram_tool_text::caption);
  Viz_interpreter* vm = basic();
  // the store the host names, else the one of the items the contract holds
  kernel::qStore* store = m_store ? m_store() : nullptr;
  // The contract's own context item is consulted here, before it is replaced further down.
  if (!store && contract.root) store = &contract.root->store();
  if (!store && contract.context_item) store = &contract.context_item->store();
  // the project's first time-location chart, by its class (no fixed type number)
  const kernel::qType* type = store ? store->GetEntityType(histogram_tool_text::project_class) : nullptr;
  const kernel::qCollection* charts = type ? type->GetQAllItemCollection() : nullptr;
  kernel::qItem* chart = charts && charts->GetItemsNo() > 0 ? charts->GetItemAtPos(0) : nullptr;
  // Assigned even when no chart was found: the old context item is then dropped, while the source
  // stays as it was.
  contract.context_item = kernel::qItem_ptr(chart);
  if (!vm || !chart) return;
  basic_value rows;
  try {
    basic_object_ref self;
    // The interpreter's binder is preferred; a plain target object stands in when there is no
    // binder or it returns nothing, so self refers to the chart either way.
    if (Basic_object_binder* binder = vm->object_binder()) self = binder->bind(*chart);
    if (!self) self = std::make_shared<Basic_target_object>(*chart);
    rows = vm->Evaluate(histogram_tool_text::source_expression, basic_value::from_object(std::move(self)));
  } catch (const basic_exeption&) {
    // no rows of its own: the contract keeps the source it had
    return;
  }
  // A result that is not an item, such as a number, leaves the source unchanged.
  if (kernel::qItem* source = item_of(rows)) contract.set_source(source);
}

void Histogram_tool_ext::fill_series(Cost_histogram_data& record) {
  Viz_interpreter* vm = basic();
  if (!vm || !vm->HasValue("gui")) return;
  const basic_value gui = vm->GetValue("gui");
  if (!gui.is_object() || !gui.object() || gui.object()->basic_type_name() != "GUI") return;
  // the presentation of the focused window, as gui.GetActivePresentation answers it
  std::optional<Presentation_resolver> resolver = resolver_of(thread_assistance_targets().current, nullptr);
  kernel::iData_set* set = resolver ? resolver->get_data_set() : nullptr;
  const kernel::iData_accumulator* accumulator = set ? kernel::find_time_loc_accumulator(*set) : nullptr;
  if (!accumulator) return;
  const kernel::Data_accumulator_definition& definition = accumulator->definition();
  const int periods = definition.get_time_periods_no();
  for (std::size_t i = 0; i < definition.accumulator_count(); ++i) {
    const int acc = static_cast<int>(i);
    if (definition.get_kind(acc) != static_cast<std::int32_t>(series_kind)) continue;
    Histogram_series series;
    series.init();
    series.value_kind = 1;
    series.group_no = 0;
    const std::int32_t blue = random_component(), green = random_component(), red = random_component();
    // Red sits in the lowest byte: red 10, green 20 and blue 30 give 10 + 5120 + 1966080 =
    // 1971210.
    series.value_color = red + green * 256 + blue * 65536;
    const std::vector<kernel::Property_value> memory = accumulator->get_time_loc_accumulated_memory(acc, false);
    // Bounded by both counts: with 12 periods and 10 stored values the series gets 10 values and
    // is not padded.
    for (int p = 0; p < periods && static_cast<std::size_t>(p) < memory.size(); ++p)
      series.values.push_back(histogram_value_of(memory[static_cast<std::size_t>(p)]));
    record.series.push_back(std::move(series));
  }
}

Histogram_tool_ext& histogram_tool_ext() {
  // the graphics manager is made first, so it outlives the tool registered with it
  (void)Graph_resources::get_instance();
  // Built on the first call and kept until the process ends; statics are destroyed in the reverse
  // order of their construction.
  static Histogram_tool_ext tool;
  return tool;
}

void install_histogram_tool() { histogram_tool_ext().activate(); }

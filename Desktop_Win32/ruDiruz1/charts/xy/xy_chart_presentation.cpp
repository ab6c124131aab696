/*
 * Fills the chart's row list from the presentation its contract names and runs the column-editing
 * commands on that presentation. collect makes the contract, or derives a new one from the last,
 * hooks the knob into it, runs the tools and then walks the active set. The commands and
 * presentation_info work on the contract collect left, so before a first fill they return false or
 * do nothing. Each method that reads the presentation builds its own resolver over the contract,
 * the library, the store and the shared evaluator. set_names drops the contract when a name
 * changes.
 */
#include "charts/xy/xy_chart_presentation.h"

#include <memory>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/presentation/presentation_codes.h"
#include "platform/kernel/tree_data/data_set_manipulator.h"
#include "spreadsheet/presentation/presentation_script.h"
#include "spreadsheet/window/column_editor.h"
#include "spreadsheet/window/sheet_script_tools.h"

void Xy_chart_presentation::set_names(std::string name, std::string default_name) {
  // Without a contract the next collect starts from an empty one instead of deriving it, and
  // data_set() is null until then. Setting the same two names again keeps the contract and its
  // data set.
  if (name != m_name || default_name != m_default_name) m_contract = {};
  m_name = std::move(name);
  m_default_name = std::move(default_name);
}

void Xy_chart_presentation::run_tools(Presentation_resolver& resolver, kernel::qItem* chart,
                                      User_assistance_interface* host) {
  if (!m_services.interpreter || !m_contract) return;
  const Sheet_script_tools tools(m_services.interpreter);
  const basic_value root = tools.item_value(chart);
  kernel::Presentation_header* header = resolver.get_header();
  Presentation_info info;
  presentation_info(host, info);
  // presentation_info has put in the header held by the contract; the one just resolved replaces
  // it before the script object is made.
  info.header = header;
  auto object = std::make_shared<Presentation_script_object>(info, 0);
  if (host) object->add_host(host);
  // Lives to the end of the function, so it spans both tool calls, and also ends when a tool
  // throws.
  const Presentation_refresh_hold hold(object.get());
  const basic_value presentation = basic_value::from_object(object);
  // the chart's item is both the root and the drawing's own item
  if (!(header && header->find(kernel::component_kind::general_settings))) {
    const basic_value args[] = {root, presentation, root,
                                basic_value::from_string(presentation_identifier_text(m_contract->presentation_name,
                                                                                      m_contract->presentation_id))};
    // Counted only when the run succeeds, so a fill whose presentation has general settings raises
    // the attached count and leaves this one.
    if (tools.run(script_tool::presentation_created, args)) ++m_created_calls;
  }
  const basic_value args[] = {root, presentation, root};
  if (tools.run(script_tool::presentation_attached, args)) ++m_attached_calls;
}

bool Xy_chart_presentation::collect(kernel::qItem* chart, int mode, User_assistance_interface* host,
                                    const std::function<bool(const kernel::qItem&)>& belongs,
                                    std::vector<kernel::qItem*>& rows, std::string& error) {
  // Cleared first and filled only by the last loop, so each false return leaves the caller with no
  // rows.
  rows.clear();
  if (!has_services()) {
    error = "The chart has no presentations to read.";
    return false;
  }
  if (m_contract) {
    // a fresh contract: the parts the refresh names are read again
    Presentation_resolver old(*m_contract.get(), *m_services.library, *m_services.store, m_evaluator);
    // The mode matters only here: a first fill, or one after a name change, ignores it.
    m_contract = old.derive_contract(static_cast<std::uint32_t>(mode));
  } else {
    m_contract = Contract_ptr(new Presentation_contract);
  }
  Presentation_contract& c = *m_contract.get();
  // The names are written on both paths, so a derived contract carries the current ones too.
  c.presentation_name = m_name;
  c.set_pattern_name(m_default_name);
  // the rows are the instances the presentation collects (of which the
  // chart keeps its own); the chart's item is the root the tools are given
  c.root = {};
  // a presentation that names no source collects the chart shapes (its
  // instructions then come from the knob)
  if (c.source_type.empty()) c.source_type = chart_row_type;
  c.set_knob(&m_knob);
  // The knob was built with the address of this context, so refilling it here is enough to update
  // it. It holds a raw contract pointer and must be set again whenever the contract is replaced,
  // before the resolver asks the knob for instructions.
  m_knob_context = {m_services.library, m_services.store, &m_evaluator, m_contract.get(), m_default_name};
  Presentation_resolver resolver(c, *m_services.library, *m_services.store, m_evaluator);
  if (!resolver.get_header()) {
    error = "The chart's presentation \"" + m_name + "\" does not exist.";
    return false;
  }
  try {
    // Runs before the data set is asked for. When the first tool throws, the second is not run and
    // the fill still goes on.
    run_tools(resolver, chart, host);
  } catch (const std::exception&) {
    // what the tools answer (or fail with) is not the chart's business
  }
  kernel::iData_set* set = resolver.get_data_set();
  if (!set) {
    error = "The chart's presentation \"" + m_name + "\" collects no rows.";
    return false;
  }
  if (!set->is_collecting()) set->collect_data();
  // an id filter that names items: the drawing is told it is filtered
  const kernel::Id_presentation_filter* filter = resolver.get_id_filter();
  m_id_filtered = filter && !filter->ids.empty();
  // the rows shown, first to last; the rows read now are no news to the
  // next scan of the set's changes
  kernel::Data_set_manipulator(*set).clear_new_marks();
  kernel::Index_set& index = set->get_active_set();
  // Held shared until the walk is over. `belongs` is called under it, so that function must not
  // change the index or ask for the lock exclusively.
  Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
  kernel::Index_cursor at;
  // An index without entries leaves the rows empty, and collect still returns true: no rows is not
  // an error.
  for (bool more = index.first(at); more; more = at.step_next(at)) {
    const kernel::Tree_data_item& t = *at.item();
    // The entry test comes first because it rules out a null item, which `belongs` would otherwise
    // be handed by reference. An empty `belongs` keeps each drawable entry.
    if (is_chart_entry(index, t) && (!belongs || belongs(*t.item))) rows.push_back(t.item);
  }
  return true;
}

bool Xy_chart_presentation::is_chart_entry(const kernel::Index_set& index, const kernel::Tree_data_item& entry) noexcept {
  if (!entry.item || (entry.flags & kernel::tree_flags::removed)) return false;
  // an index whose group entries are no positions draws none of them
  return !((index.flags() & kernel::Index_set::groups_invalid) && (entry.flags & kernel::tree_flags::group_entry));
}

bool Xy_chart_presentation::copy_collector_instructions(const std::string& from) {
  if (!m_contract || !has_services()) return false;
  Presentation_resolver resolver(*m_contract.get(), *m_services.library, *m_services.store, m_evaluator);
  kernel::Presentation_header* own = resolver.get_header();
  kernel::Presentation_header* source =
      m_services.library->get_presentation(kernel::Presentation_signature_string(from));
  // The source key is asked for only once the source kind is resolved, since the instructions are
  // looked up by that key.
  if (!own || !source || resolver.get_source_kind() == Source_kind::unresolved) return false;
  const kernel::Auto_collector_instructions* found =
      kernel::find_or_clone_auto_collector_instructions(*source, *m_services.library, resolver.source_key());
  // nothing found: nothing to copy, the chart stays as it is
  if (!found) return false;
  // The record found is const and may be the source's own, so the number is reset on a copy and
  // the source's number does not go into the chart's presentation.
  kernel::Auto_collector_instructions copy(*found);
  copy.number = 0;
  kernel::put_auto_collector_instructions(*own, copy);
  return true;
}

bool Xy_chart_presentation::edit_presentation(const Chart_column_editor_run& run, bool simple) {
  if (!run || !m_contract || !has_services()) return false;
  Presentation_resolver resolver(*m_contract.get(), *m_services.library, *m_services.store, m_evaluator);
  kernel::Presentation_header* own = resolver.get_header();
  const Source_kind kind = resolver.get_source_kind();
  if (!own || kind == Source_kind::unresolved) return false;
  const std::string key = resolver.source_key();
  if (simple) {
    kernel::Presentation_header* edited =
        m_services.library->get_presentation(kernel::Presentation_signature_string(m_name));
    if (!edited) return false;
    Simple_column_editor editor(edited, key, kind, *m_contract.get());
    // Here the editor works on the chart's presentation itself, so no instructions have to be
    // copied afterwards.
    return run(editor) == column_editor_outcome::collection;
  }
  kernel::Presentation_header* pattern =
      m_services.library->get_presentation(kernel::Presentation_signature_string(m_default_name));
  if (!pattern) return false;
  Column_editor editor(pattern, key, kind, *m_contract.get(), own);
  if (run(editor) != column_editor_outcome::collection) return false;
  // The editor changed the pattern, while the chart collects by its own presentation. The copy's
  // answer is not used: the collection changed either way, so the caller is told to reload.
  copy_collector_instructions(m_default_name);
  return true;
}

void Xy_chart_presentation::edit_successors_columns(const Chart_column_editor_run& run) {
  if (!run || !m_contract || !has_services()) return;
  Presentation_resolver resolver(*m_contract.get(), *m_services.library, *m_services.store, m_evaluator);
  const Source_kind kind = resolver.get_source_kind();
  kernel::Presentation_header* successors =
      m_services.library->get_presentation(kernel::Presentation_signature_string(xy_successors_presentation));
  if (!successors || kind == Source_kind::unresolved) return;
  // The editor gets a contract of its own, with the chart's source type, kind and tree definition,
  // so the chart's contract keeps naming the chart's presentation.
  Contract_ptr contract(new Presentation_contract);
  contract->presentation_name = xy_successors_presentation;
  contract->source_type = m_contract->source_type;
  contract->set_source_kind(kind);
  if (const Tree_definition* definition = resolver.get_tree_definition_info()) contract->set_tree_definition(*definition);
  Column_editor editor(successors, resolver.source_key(), kind, *contract.get(), nullptr);
  (void)run(editor);
}

bool Xy_chart_presentation::presentation_info(const User_assistance_interface* owner, Presentation_info& out) const {
  if (!m_contract || !has_services()) return false;
  out.contract = m_contract.get();
  out.header = m_contract->header;
  // a Presentation object may outlive the chart in Basic
  out.resolver = [self = this, owner, contract = m_contract]() -> std::optional<Presentation_resolver> {
    // The owner is tested before `self` is touched, since both may be gone by then; with a null
    // owner the chart must outlive the object. Once collect or set_names has replaced the
    // contract, the object gets no resolver. Holding the old contract keeps its address from being
    // reused, so comparing pointers is enough.
    if ((owner && !assistance_interface_alive(owner)) || self->m_contract.get() != contract.get()) return std::nullopt;
    return Presentation_resolver(*contract.get(), *self->m_services.library, *self->m_services.store,
                                 self->m_evaluator);
  };
  return true;
}

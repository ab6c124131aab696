#include "charts/xy/xy_chart_presentation.h"

#include <memory>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/presentation/presentation_codes.h"
#include "spreadsheet/presentation/presentation_script.h"
#include "spreadsheet/window/sheet_script_tools.h"

void Xy_chart_presentation::set_names(std::string name, std::string default_name) {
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
  info.contract = m_contract.get();
  info.header = header;
  kernel::Presentation_library* library = m_services.library;
  kernel::qStore* store = m_services.store;
  kernel::iRow_evaluator* evaluator = &m_evaluator;
  info.resolver = [contract = m_contract, library, store, evaluator]() -> std::optional<Presentation_resolver> {
    return Presentation_resolver(*contract.get(), *library, *store, *evaluator);
  };
  auto object = std::make_shared<Presentation_script_object>(info, 0);
  if (host) object->add_host(host);
  const Presentation_refresh_hold hold(object.get());
  const basic_value presentation = basic_value::from_object(object);
  // the chart's item is both the root and the drawing's own item
  if (!(header && header->find(kernel::component_kind::general_settings))) {
    const basic_value args[] = {root, presentation, root,
                                basic_value::from_string(presentation_identifier_text(m_contract->presentation_name,
                                                                                      m_contract->presentation_id))};
    if (tools.run(script_tool::presentation_created, args)) ++m_created_calls;
  }
  const basic_value args[] = {root, presentation, root};
  if (tools.run(script_tool::presentation_attached, args)) ++m_attached_calls;
}

bool Xy_chart_presentation::collect(kernel::qItem* chart, int mode, User_assistance_interface* host,
                                    const std::function<bool(const kernel::qItem&)>& belongs,
                                    std::vector<kernel::qItem*>& rows, std::string& error) {
  rows.clear();
  if (!has_services()) {
    error = "The chart has no presentations to read.";
    return false;
  }
  if (m_contract) {
    // a fresh contract: the parts the refresh names are read again
    Presentation_resolver old(*m_contract.get(), *m_services.library, *m_services.store, m_evaluator);
    m_contract = old.derive_contract(static_cast<std::uint32_t>(mode));
  } else {
    m_contract = Contract_ptr(new Presentation_contract);
  }
  Presentation_contract& c = *m_contract.get();
  c.presentation_name = m_name;
  c.set_pattern_name(m_default_name);
  // the rows are the instances the presentation collects (of which the
  // chart keeps its own); the chart's item is the root the tools are given
  c.root = {};
  c.set_knob(&m_knob);
  m_knob_context = {m_services.library, m_services.store, &m_evaluator, m_contract.get(), m_default_name};
  Presentation_resolver resolver(c, *m_services.library, *m_services.store, m_evaluator);
  if (!resolver.get_header()) {
    error = "The chart's presentation \"" + m_name + "\" does not exist.";
    return false;
  }
  try {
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
  std::vector<const kernel::qItem*> items;
  set->item_rows(items);
  for (const kernel::qItem* item : items)
    if (item && (!belongs || belongs(*item))) rows.push_back(const_cast<kernel::qItem*>(item));
  return true;
}

// What the Gantt and speed-profile knobs give a presentation: its columns
// preset, set up by the project's Basic code and found in the presentation
// or the base repositories, and the Gantt's collector instructions.
#include "spreadsheet/knobs/gantt_presentation_content.h"

#include "platform/kernel/presentation/presentation_library.h"
#include "spreadsheet/knobs/data_set_knobs.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"

using kernel::Column_preset_definition;
using kernel::Presentation_header;

namespace {

// Built once and shared, so that create_draw_area_content and find_initial_preset search with the
// same key.
const std::string& empty_preset_key() {
  static const std::string key = kernel::column_preset_key(0, {});
  return key;
}

// The content item of an owner: what the expression answers, when it is an item.
kernel::qItem* content_item(kernel::qItem* owner, std::string_view expression) {
  if (!owner) return nullptr;
  basic_value result;
  if (!knob_evaluate(expression, owner, result)) return nullptr;
  return result_item(result);
}

// A header already set in the contract wins over the name, which is looked up in the library only
// without one. A header can come back from a contract that has no library, which is why callers
// test the library as well.
Presentation_header* header_of(Presentation_contract* contract, const vq_string& name) {
  if (contract && contract->header) return contract->header;
  if (!contract || !contract->library) return nullptr;
  return contract->library->get_presentation(kernel::Presentation_signature_string(name.str()));
}

// The four stages: a base preset of the header's stored content, of a base
// repository, the preset in use, any preset of a base repository.
Column_preset_definition* find_initial_preset(Presentation_header& header,
                                              const kernel::Presentation_library& library) {
  return dynamic_cast<Column_preset_definition*>(
      kernel::refresh_from_base(header, library, kernel::component_kind::columns_preset, empty_preset_key()));
}

}  // namespace

const char* const gantt_content_expression = "self.GetGanttDAC()";
const char* const setup_columns_expression = "self.SetupInitialColumns()";

// --- the Gantt knob ---

int Data_spreadsheet_kavra_gantt_knob::create_draw_area_content(std::int32_t, kernel::qItem* owner,
                                                                const vq_string& name) {
  Presentation_contract* c = m_contract.get();
  Presentation_header* header = header_of(c, name);
  if (!header || !owner || !c || !c->library) return 0;
  // always the draw-area content expression, whatever the extension text
  if (!content_item(owner, gantt_content_expression)) return 0;
  // Called for its effect on the header; the answer is dropped. The method returns 0 here as on
  // the early exits, so the result does not tell whether a preset was found.
  kernel::find_or_clone(*header, *c->library, kernel::component_kind::columns_preset, empty_preset_key());
  return 0;
}

Column_preset_definition* Data_spreadsheet_kavra_gantt_knob::create_column_preset(kernel::qItem* owner,
                                                                                  const vq_string& name,
                                                                                  const Presentation_signature_record&,
                                                                                  Presentation_contract* contract) {
  if (name.str().empty()) return nullptr;
  // Here the knob's extension text, when given, replaces the default expression, unlike in
  // create_draw_area_content.
  const std::string expression = m_extension_text.str().empty() ? gantt_content_expression : m_extension_text.str();
  kernel::qItem* content = content_item(owner, expression);
  if (!content) return nullptr;
  basic_value ignored;
  // The setup runs on the content item and before the preset search, so that the search sees what
  // the script has set up. Its result and its success are both ignored: when the call fails, the
  // search still goes ahead.
  knob_evaluate(setup_columns_expression, content, ignored, 33);
  // The contract passed in goes before the knob's own. Below, a header that is not null implies
  // that c is not null, so c->library can be read without another test.
  Presentation_contract* c = contract ? contract : m_contract.get();
  Presentation_header* header = header_of(c, name);
  if (!header || !c->library) return nullptr;
  return find_initial_preset(*header, *c->library);
}

std::unique_ptr<kernel::Auto_collector_instructions> Data_spreadsheet_kavra_gantt_knob::get_auto_collector_instructions(
    const variant&, int kind, const Tree_definition_summary*, kernel::qItem*) {
  Presentation_contract* c = m_contract.get();
  Presentation_header* header = header_of(c, m_presentation_name);
  if (!header || !c || !c->library) return nullptr;
  namespace ck = kernel::component_kind;
  const std::string key = c->collector_instructions ? c->collector_instructions->key : std::string();
  const kernel::Auto_collector_instructions* found = nullptr;
  const auto bases = c->library->init_iterator_for_base_repositories_iteration(header->signature());
  // This lambda and present_of answer null both for a key that is not found and for an entry of
  // another class, so in either case the search moves on to the next place.
  auto base_of = [&](const kernel::Component_array& a) -> const kernel::Auto_collector_instructions* {
    const int i = kernel::find_base_index(a, ck::auto_collector, key);
    return i < 0 ? nullptr
                 : dynamic_cast<const kernel::Auto_collector_instructions*>(a[static_cast<std::size_t>(i)].get());
  };
  auto present_of = [&](const kernel::Component_array& a) -> const kernel::Auto_collector_instructions* {
    const int i = kernel::find_present_index(a, ck::auto_collector, key);
    return i < 0 ? nullptr
                 : dynamic_cast<const kernel::Auto_collector_instructions*>(a[static_cast<std::size_t>(i)].get());
  };
  // The first hit wins, in four passes: base entries of the base repositories, base entries of
  // this header's stored content, present entries of the repositories, present entries of the
  // header's current content. So a base entry stored in the header beats a present entry of a base
  // repository.
  for (const Presentation_header* base : bases)
    if (!found) found = base_of(base->stored());
  if (!found) found = base_of(header->stored());
  for (const Presentation_header* base : bases)
    if (!found) found = present_of(base->stored());
  if (!found) found = present_of(header->current_content());
  (void)kind;
  if (!found) return nullptr;  // the resolver builds the instructions of the source itself
  // found points into a component array of a repository or of the header, so the flags and the
  // name are changed on a copy and the stored entry stays as it was.
  auto copy = std::make_unique<kernel::Auto_collector_instructions>(*found);
  // The copy goes out marked present, with base and held cleared whatever the source had; the
  // other flag bits are kept.
  copy->flags = static_cast<std::uint16_t>((copy->flags | kernel::component_flags::present) &
                                           ~(kernel::component_flags::base | kernel::component_flags::held));
  // A key with number 12 and sub-number 3 gives "AUTO 12 3".
  copy->entry_name = "AUTO " + std::to_string(m_key.number) + " " + std::to_string(m_key.sub_number);
  return copy;
}

// --- the speed-profile knob ---

Column_preset_definition* Data_spreadsheet_kavra_speed_profile_knob::create_column_preset(
    kernel::qItem* owner, const vq_string& name, const Presentation_signature_record&,
    Presentation_contract* contract) {
  // Unlike the Gantt knob, this one runs the setup on the owner itself and uses only the contract
  // passed in, so without a contract the setup still runs but no preset is returned.
  if (name.str().empty() || !owner) return nullptr;
  basic_value ignored;
  knob_evaluate(setup_columns_expression, owner, ignored, 33);
  Presentation_header* header = header_of(contract, name);
  if (!header || !contract || !contract->library) return nullptr;
  return find_initial_preset(*header, *contract->library);
}

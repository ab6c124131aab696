/*
 * Answers which collector instructions the chart's source is collected by. It looks for a record
 * under the source key in the default presentation and its base repositories, brings it up to date
 * for the chart, and builds new instructions when that gives none. The context is read at call
 * time, so its owner must fill it before the first request. The result belongs to the caller; a
 * rewritten or built one is also stored as a named copy in the presentation.
 */
#include "charts/xy/xy_knob.h"

#include "platform/kernel/presentation/auto_code_rewriter.h"
#include "platform/kernel/presentation/presentation_codes.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "spreadsheet/presentation/presentation_contract.h"

using kernel::Auto_collector_instructions;
namespace ck = kernel::component_kind;
namespace cf = kernel::component_flags;

namespace {

// A negative index means not found. A component of another type gives null as well, so the search
// simply goes on to the next place.
const Auto_collector_instructions* instructions_at(const kernel::Component_array& a, int i) {
  return i < 0 ? nullptr : dynamic_cast<const Auto_collector_instructions*>(a[static_cast<std::size_t>(i)].get());
}

// A copy that is the present version: neither base nor held.
std::unique_ptr<Auto_collector_instructions> present_copy(const Auto_collector_instructions& from) {
  auto copy = std::make_unique<Auto_collector_instructions>(from);
  // Other flag bits stay as they were: a record marked base and held comes out marked present.
  copy->flags = static_cast<std::uint16_t>((copy->flags | cf::present) & ~(cf::base | cf::held));
  return copy;
}

}  // namespace

std::unique_ptr<Auto_collector_instructions> Xy_knob::get_auto_collector_instructions(const variant&, int,
                                                                                     const Tree_definition_summary*,
                                                                                     kernel::qItem*) {
  const Xy_knob_context* c = m_context;
  if (!c || !c->library || !c->store || !c->evaluator || !c->contract) return nullptr;
  kernel::Presentation_header* header =
      c->library->get_presentation(kernel::Presentation_signature_string(c->default_presentation));
  if (!header) return nullptr;
  Presentation_resolver resolver(*c->contract, *c->library, *c->store, *c->evaluator);
  const std::string key = resolver.source_key();
  const std::vector<kernel::Presentation_header*> bases =
      c->library->init_iterator_for_base_repositories_iteration(header->signature());
  // stored instructions: the base repositories' records, the presentation's
  // own, then the base repositories' working versions, then the version in use
  const Auto_collector_instructions* found = nullptr;
  bool taken_over = false;
  // The first base that has a record wins, and it hides a record the presentation itself stores
  // under the same key.
  for (const kernel::Presentation_header* base : bases)
    if (!found) found = instructions_at(base->stored(), kernel::find_base_index(base->stored(), ck::auto_collector, key));
  if (!found) found = instructions_at(header->stored(), kernel::find_base_index(header->stored(), ck::auto_collector, key));
  for (const kernel::Presentation_header* base : bases)
    if (!found)
      found = instructions_at(base->stored(), kernel::find_present_index(base->stored(), ck::auto_collector, key));
  if (found) {
    // Marks a record from one of the first three places, which still has to go into the current
    // content; one found there already is left alone.
    taken_over = true;
  } else {
    found = instructions_at(header->current_content(),
                            kernel::find_present_index(header->current_content(), ck::auto_collector, key));
  }
  // what the base repositories and the stored records give goes into the current content first
  const Auto_collector_instructions* r = found;
  if (found && taken_over) {
    kernel::Component_array& current = header->current_content();
    kernel::put_in_array(*header, current, present_copy(*found));
    // Read back so the later steps work on the record in the current content. If it is not found
    // there, r is null and the instructions are built.
    r = instructions_at(current, kernel::find_present_index(current, ck::auto_collector, key));
  }
  if (r && kernel::Auto_code_rewriter::is_final(*r)) return present_copy(*r);  // taken over as it is, nothing kept
  std::unique_ptr<Auto_collector_instructions> result;
  if (r) {
    // brought up to date for this chart (its options source); another format is not rewritten
    const kernel::Auto_code_rewriter::Parameters parameters{resolver.auto_code_options_source()};
    // A null answer leaves the result empty, and the build below takes over.
    result = kernel::Auto_code_rewriter().rewrite(*r, &parameters);
    if (result) {
      result->flags = static_cast<std::uint16_t>((result->flags | cf::present) & ~(cf::base | cf::held));
      ++m_rewritten;
    }
  }
  if (!result) {
    result = resolver.build_auto_code();
    // Counts attempts, including one that builds nothing.
    ++m_built;
  }
  if (!result) return nullptr;
  kernel::store_named_copy(*header, *result, xy_auto_component_name, true);
  return result;
}

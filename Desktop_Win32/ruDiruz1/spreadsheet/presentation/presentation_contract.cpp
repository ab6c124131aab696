#include "spreadsheet/presentation/presentation_contract.h"

using namespace kernel;

Presentation_header* Presentation_resolver::get_header() {
  Presentation_contract& c = contract();
  if (c.header || tried(contract_mark::header)) return c.header;
  attempt(contract_mark::header);
  c.header = m_library->get_presentation(Presentation_signature_string(c.presentation_name));
  if (c.header) {
    c.header->fill_current_content_array_if_needed();
    contract_flag_set(c.cache_flags, contract_mark::header);
  }
  return c.header;
}

General_spreadsheet_presentation_settings* Presentation_resolver::get_settings() {
  Presentation_contract& c = contract();
  if (c.settings || tried(contract_mark::settings)) return c.settings;
  attempt(contract_mark::settings);
  if (Presentation_header* h = get_header())
    c.settings = h->find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings);
  return c.settings;
}

Column_preset_definition* Presentation_resolver::get_columns_preset() {
  Presentation_contract& c = contract();
  if (c.preset || tried(contract_mark::preset)) return c.preset;
  attempt(contract_mark::preset);
  if (!get_header() && c.presentation_name.empty()) return nullptr;
  return get_column_preset();
}

Auto_collector_instructions* Presentation_resolver::get_collector_instructions() {
  Presentation_contract& c = contract();
  if (c.collector_instructions || tried(contract_mark::collector)) return c.collector_instructions;
  attempt(contract_mark::collector);
  if (Presentation_header* h = get_header())
    c.collector_instructions = h->find_as<Auto_collector_instructions>(component_kind::auto_collector);
  return c.collector_instructions;
}

Source_kind Presentation_resolver::get_source_kind() {
  Presentation_contract& c = contract();
  if (c.source_kind != Source_kind::unresolved || tried(contract_mark::source)) return c.source_kind;
  attempt(contract_mark::source);
  Auto_collector_instructions* ins = get_collector_instructions();
  if (c.root && !c.root->is_deleted()) {
    const std::string member = ins ? ins->source_collection : std::string();
    if (!member.empty() && c.root->get_collection(member)) c.source_kind = Source_kind::member_collection;
  } else {
    const std::string type = !c.source_type.empty() ? c.source_type : ins ? ins->definition.row_type : std::string();
    if (!type.empty() && m_store->GetEntityType(type)) c.source_kind = Source_kind::store_collection;
  }
  return c.source_kind;
}

iData_set* Presentation_resolver::get_data_set() {
  Presentation_contract& c = contract();
  if (c.data_set || tried(contract_mark::data_set)) return c.data_set.get();
  attempt(contract_mark::data_set);
  Auto_collector_instructions* ins = get_collector_instructions();
  const Source_kind kind = get_source_kind();
  if (!ins || kind == Source_kind::unresolved) return nullptr;
  c.collector = create_auto_collector();
  if (!c.collector) return nullptr;
  c.data_set = std::make_shared<iData_set>(*m_store, c.collector);
  if (kind == Source_kind::member_collection) c.data_set->set_source(c.root.get(), ins->source_collection);
  else c.data_set->set_source_type(m_store->GetEntityType(!c.source_type.empty() ? c.source_type : ins->definition.row_type));
  contract_flag_set(c.cache_flags, contract_mark::data_set);
  restore_expand_state();
  return c.data_set.get();
}

void Presentation_resolver::save_expand_state() {
  Presentation_header* h = get_header();
  iData_set* set = contract().data_set.get();
  if (!h || !set) return;
  CE_Lookup lookup;
  lookup.collapsed = set->collapsed_paths();
  h->put(lookup);
}

void Presentation_resolver::restore_expand_state() {
  Presentation_header* h = get_header();
  iData_set* set = contract().data_set.get();
  if (!h || !set) return;
  if (auto* lookup = h->find_as<CE_Lookup>(component_kind::expand_lookup)) set->set_collapsed_paths(lookup->collapsed);
}

void Presentation_resolver::save_scroll_path(std::int32_t top_row) {
  Presentation_header* h = get_header();
  if (!h) return;
  Tree_path_component path;
  path.top_row = top_row;
  h->put(path);
}

std::int32_t Presentation_resolver::saved_top_row() {
  Presentation_header* h = get_header();
  if (!h) return 0;
  auto* path = h->find_as<Tree_path_component>(component_kind::tree_path);
  // another version of the path is not ours to read
  return path && path->version == 1 ? path->top_row : 0;
}

Contract_ptr Presentation_resolver::derive_contract(const Presentation_contract& from) {
  Contract_ptr fresh(new Presentation_contract);
  fresh->presentation_name = from.presentation_name;
  fresh->root = from.root;
  fresh->source_type = from.source_type;
  fresh->option_flags = from.option_flags;
  fresh->pattern_name = from.pattern_name;
  fresh->context_item = from.context_item;
  fresh->collector_item = from.collector_item;
  fresh->given_options_source = from.given_options_source;
  fresh->combo_columns_source = from.combo_columns_source;
  fresh->condition_expression = from.condition_expression;
  fresh->knob_column_preset = from.knob_column_preset;
  fresh->knob_auto_code = from.knob_auto_code;
  return fresh;
}

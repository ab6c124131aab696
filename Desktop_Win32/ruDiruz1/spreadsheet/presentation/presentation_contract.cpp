/*
 * Resolves on demand what a presentation needs to show its rows: header, settings, columns,
 * source, collector and at last the data set. Results are cached in the shared contract, and a
 * marked attempt makes a failed search final until its mark is cleared, so a pointer and its marks
 * must be reset together. Settings, filter, expand state, scroll path and row attributes are
 * components in the presentation's header, several of them under keys made from the source. A
 * contract can also be derived from another, either to resolve afresh or as a copy from which a
 * mask drops chosen results.
 */
#include "spreadsheet/presentation/presentation_contract.h"

#include <utility>

#include "assistance/animation_jobs.h"
#include "platform/kernel/tree_data/tree_items.h"
#include "spreadsheet/presentation/knob_interface.h"

using namespace kernel;

// Starts a new contract that knows just the presentation's name. Library, store and evaluator are
// kept as plain pointers and have to outlive the resolver.
Presentation_resolver::Presentation_resolver(const std::string& presentation_name, Presentation_library& library,
                                             qStore& store, iRow_evaluator& evaluator)
    : m_contract(new Presentation_contract), m_library(&library), m_store(&store), m_evaluator(&evaluator) {
  m_contract->presentation_name = presentation_name;
}

// A name wins over an id, and an id of 0 counts as none. With neither there is no signature, and
// the header getters then return null.
std::optional<Presentation_signature> Presentation_resolver::make_signature() const {
  const Presentation_contract& c = *m_contract.get();
  if (!c.presentation_name.empty()) return Presentation_signature_string(c.presentation_name);
  if (c.presentation_id != 0) return Presentation_signature_id(c.presentation_id);
  return std::nullopt;
}

// Looks the presentation up but never creates it; get_presentation_header does that.
Presentation_header* Presentation_resolver::get_header() {
  Presentation_contract& c = contract();
  if (c.header || tried(contract_mark::header)) return c.header;
  // Marked before the signature is made, so a miss, or a contract with neither name nor id, is not
  // looked up again while the mark stands.
  attempt(contract_mark::header);
  const auto signature = make_signature();
  if (!signature) return nullptr;
  if ((c.header = m_library->get_presentation(*signature))) {
    // Done before the header is handed out, because the callers go on to search its current
    // content.
    c.header->fill_current_content_array_if_needed();
    contract_flag_set(c.cache_flags, contract_mark::header);
  }
  return c.header;
}

// For callers that need a header to write into: creates the presentation when the library has
// none.
Presentation_header* Presentation_resolver::get_presentation_header() {
  Presentation_contract& c = contract();
  if (Presentation_header* h = get_header()) return h;
  const auto signature = make_signature();
  if (!signature) return nullptr;
  // An earlier failed attempt is no obstacle: once c.header is set, get_header returns it before
  // it looks at the mark.
  c.header = m_library->create_presentation(*signature);
  c.header->fill_current_content_array_if_needed();
  contract_flag_set(c.cache_flags, contract_mark::header);
  return c.header;
}

// Caches and marks nothing, so it can be const and asks the library on each call until a header is
// there.
bool Presentation_resolver::has_presentation() const {
  if (m_contract->header) return true;
  const auto signature = make_signature();
  return signature && m_library->get_presentation(*signature);
}

// Tries the sources in order: the pattern or base version when that was requested, the
// presentation's own or a cloned version, the pattern, then defaults. What is found outside the
// header is put into it, so the contract points at the presentation's component.
General_spreadsheet_presentation_settings* Presentation_resolver::get_settings() {
  Presentation_contract& c = contract();
  if (c.settings || tried(contract_mark::settings)) return c.settings;
  Presentation_header* h = get_header();
  // Returns before the attempt is marked, so the settings can still be found once the presentation
  // has been created.
  if (!h) return nullptr;
  attempt(contract_mark::settings);
  // A default-made object supplies the fixed key that settings are kept under.
  const std::string key = General_spreadsheet_presentation_settings{}.key;
  Presentation_component* found = nullptr;
  if (option(contract_option::settings_from_pattern)) {
    // taken again: a copy of the pattern's, else the presentation's base version
    contract_flag_clear(c.option_flags, contract_option::settings_from_pattern);
    if (Presentation_header* pattern = get_pattern_header()) {
      if (auto copy = find_copy_of(*pattern, *m_library, component_kind::general_settings, key)) {
        copy->entry_name.clear();
        found = header_put(*h, *copy);
      }
    } else {
      found = refresh_from_base(*h, *m_library, component_kind::general_settings, key);
    }
  }
  // Also reached when the requested pattern or base version had nothing to give.
  if (!found) found = find_or_clone(*h, *m_library, component_kind::general_settings, key);
  if (!found) {
    // none anywhere: the pattern's, else the defaults, kept in the presentation
    std::unique_ptr<Presentation_component> made;
    if (Presentation_header* pattern = get_pattern_header())
      made = find_copy_of(*pattern, *m_library, component_kind::general_settings, key);
    if (!made) made = std::make_unique<General_spreadsheet_presentation_settings>();
    // The entry name is emptied so that the component doesn't go into this presentation under the
    // name it had in the pattern.
    made->entry_name.clear();
    found = header_put(*h, *made);
  }
  // A component of another class gives null, and with the attempt marked it stays null for later
  // calls.
  c.settings = dynamic_cast<General_spreadsheet_presentation_settings*>(found);
  return c.settings;
}

// The value normally comes from the settings, but a class set by the host goes the other way and
// is written into them.
const std::string& Presentation_resolver::get_extension_class() {
  Presentation_contract& c = contract();
  if (marked(cache_mark::extension_class)) return c.extension_class;
  General_spreadsheet_presentation_settings* s = get_settings();
  if (marked(cache_mark::host_extension_class)) {
    // Changes the settings component itself, so others that read this expression see the host's
    // class too.
    if (s) s->expressions[setting_expr::extension_class] = c.extension_class;
  } else if (const std::string* e = s ? s->get_expression_def(setting_expr::extension_class) : nullptr) {
    c.extension_class = *e;
  }
  // Marked even when no expression was found, so an empty class is an answer too and is not
  // searched for again.
  mark(cache_mark::extension_class);
  return c.extension_class;
}

// Runs get_column_preset once; after that, calls return whatever c.preset holds, null included.
Column_preset_definition* Presentation_resolver::get_columns_preset() {
  Presentation_contract& c = contract();
  if (c.preset || tried(contract_mark::preset)) return c.preset;
  attempt(contract_mark::preset);
  return get_column_preset();
}

Auto_collector_instructions* Presentation_resolver::get_collector_instructions() {
  Presentation_contract& c = contract();
  if (c.collector_instructions || tried(contract_mark::collector)) return c.collector_instructions;
  // Marked before the header is asked for, so a missing header counts as an attempt here, unlike
  // in get_settings. The instructions are only looked up, never made.
  attempt(contract_mark::collector);
  if (Presentation_header* h = get_header())
    c.collector_instructions = h->find_as<Auto_collector_instructions>(component_kind::auto_collector);
  return c.collector_instructions;
}

// A collection named in the contract wins over the one in the stored instructions; an empty text
// means neither names one.
std::string Presentation_resolver::source_collection_name() {
  Presentation_contract& c = contract();
  if (!c.source_collection.empty()) return c.source_collection;
  Auto_collector_instructions* ins = get_collector_instructions();
  return ins ? ins->source_collection : std::string();
}

// Call it before the source is resolved, since get_source_kind returns a kind that is already
// known. A definition or collector item leaves root as it is, any other item becomes the root, and
// null clears both the source item and the root.
void Presentation_contract::set_source(qItem* item) {
  // a source named anew replaces a definition built over the root item
  memory_tree_root = qItem_ptr();
  memory_tree_row_type.clear();
  if (item && (is_tree_definition_item(*item) || is_tree_collector_item(*item))) {
    source_item = qItem_ptr(item);
    return;
  }
  source_item = qItem_ptr();
  root = qItem_ptr(item);
}

Tree_definition_summary tree_definition_summary(const Tree_definition& d) noexcept {
  // Packs the small fields into 32-bit words. Size 16, version 1 and flags 4 give 0x04010010;
  // member 5 with set_mark 1 gives 0x00010005. The casts to unsigned come before the shifts, so a
  // high flag bit is not shifted into the sign of an int.
  return {static_cast<std::int32_t>(d.size | static_cast<std::uint32_t>(d.version) << 16 |
                                    static_cast<std::uint32_t>(d.flags) << 24),
          d.type_id, static_cast<std::int32_t>(d.member | static_cast<std::uint32_t>(d.set_mark) << 16), 0};
}

// A source item names its rows; otherwise a root with a collection shows that
// collection (kind 4) and no root the instances of a type (kind 3).
bool Presentation_resolver::resolve_source() {
  // The first case that applies decides, and a failure in it returns false without trying the
  // next. The kind is written just on success, so get_source_kind asks again after a failure.
  Presentation_contract& c = contract();
  Tree_definition definition;
  definition.init();
  definition.set_mark = 1;
  Source_kind kind = Source_kind::unresolved;
  if (c.memory_tree_root && !c.source_item) {
    // the definition built over the root item: rows of its type, kind 5
    if (c.memory_tree_root->is_deleted() || !m_store->GetEntityType(c.memory_tree_row_type)) return false;
    c.source_error.clear();
    c.root = c.memory_tree_root;
    // An empty collection makes shows_collection false, so the data set takes its rows by type and
    // not from a collection of the root.
    c.source_collection.clear();
    c.source_type = c.memory_tree_row_type;
    definition.type_id = c.root->GetType().GetId();
    kind = Source_kind::tree_definition;
  } else if (c.source_item) {
    Tree_item_source source;
    std::string error;
    const bool tree = is_tree_definition_item(*c.source_item);
    if (!tree && !is_tree_collector_item(*c.source_item)) {
      c.source_error = "The item \"" + c.source_item->GetName() + "\" is neither a tree definition nor a collector";
      return false;
    }
    // The reason is kept in source_error; root, collection and type stay as they were until the
    // item has been read.
    if (!read_tree_item(*c.source_item, source, error)) {
      c.source_error = error;
      return false;
    }
    c.source_error.clear();
    // The item's own root, collection and type replace those of the contract, empty ones included,
    // so nothing of an earlier source is mixed in.
    c.root = qItem_ptr(source.root);
    c.source_collection = source.collection;
    c.source_type = source.row_type ? source.row_type->GetName() : std::string();
    if (!tree) {
      // the item collects its rows itself: no definition, the knob is not told
      c.source_kind = Source_kind::collector_item;
      return true;
    }
    // With a root the definition holds the root's type and the index of the member. Without one,
    // type_id is the type of the rows themselves, and flag 0x4 tells the two apart for
    // source_row_type_name.
    if (source.root) {
      definition.type_id = source.root->GetType().GetId();
      definition.member = static_cast<std::uint16_t>(source.member);
    } else {
      definition.type_id = source.row_type->GetId();
      definition.flags |= 0x4;
    }
    definition.flags |= static_cast<std::uint8_t>(source.flags & 0x1);
    // The lowest bit of the item's flags picks between the two tree kinds and is also copied into
    // the definition.
    kind = (source.flags & 0x1) ? Source_kind::tree_definition_second : Source_kind::tree_definition;
  } else if (c.root) {
    const std::string member = source_collection_name();
    // a root item set by a script starts the rows when it holds the collection
    if (c.root_item && !c.root_item->is_deleted() && !member.empty() && c.root_item->get_collection(member))
      c.root = c.root_item;
    // Tested after the possible swap above, so it is the root finally in use that must be alive
    // and hold the collection.
    if (c.root->is_deleted() || member.empty() || !c.root->get_collection(member)) return false;
    definition.type_id = c.root->GetType().GetId();
    definition.member = static_cast<std::uint16_t>(c.root->GetType().get_property_index(member));
    kind = Source_kind::member_collection;
  } else {
    Auto_collector_instructions* ins = get_collector_instructions();
    // A type set in the contract comes before the row type of the stored instructions. If neither
    // names one, or the store doesn't know it, the source stays unresolved.
    const std::string type = !c.source_type.empty() ? c.source_type : ins ? ins->definition.row_type : std::string();
    const qType* t = type.empty() ? nullptr : m_store->GetEntityType(type);
    if (!t) return false;
    definition.type_id = t->GetId();
    definition.flags |= 0x4;
    kind = Source_kind::store_collection;
  }
  c.source_kind = kind;
  c.source_definition = definition;
  // Told last, when kind and definition are already in the contract, so a knob that asks about the
  // source finds it settled.
  if (c.knob)
    c.knob->on_source_resolved(static_cast<int>(kind), tree_definition_summary(definition), c.context_item.get());
  return true;
}

// Worked out again on every call while the kind is not known.
Source_kind Presentation_resolver::get_source_kind() {
  Presentation_contract& c = contract();
  if (is_valid_source_kind(c.source_kind)) return c.source_kind;
  return resolve_source() ? c.source_kind : Source_kind::unresolved;
}

// A collector item has no definition, because resolve_source returns before it writes one. The
// pointer leads into the contract and shows later changes to it.
const Tree_definition* Presentation_resolver::get_tree_definition_info() {
  const Source_kind kind = get_source_kind();
  if (kind == Source_kind::unresolved || kind == Source_kind::collector_item) return nullptr;
  return &contract().source_definition;
}

// Rows taken by type from the store have no root. A tree definition that names just a row type
// passes the switch, yet its root is null.
qItem* Presentation_resolver::get_root_item() {
  switch (get_source_kind()) {
    case Source_kind::member_collection:
    case Source_kind::tree_definition:
    case Source_kind::tree_definition_second:
    case Source_kind::collector_item:
      return contract().root.get();
    default:
      return nullptr;
  }
}

bool Presentation_resolver::is_not_collector_source() { return get_source_kind() != Source_kind::collector_item; }

// A member collection counts without further tests. Other kinds need both a root and a collection
// name: a definition item with a root and a named collection qualifies, one built over the root
// item does not, as its collection was emptied.
bool Presentation_resolver::shows_collection() {
  const Presentation_contract& c = contract();
  const Source_kind kind = get_source_kind();
  return kind == Source_kind::member_collection ||
         (kind != Source_kind::unresolved && c.root && !c.source_collection.empty());
}

// An empty name means that the type is not known here; get_row_type then goes on to its fallbacks.
std::string Presentation_resolver::source_row_type_name() {
  Presentation_contract& c = contract();
  if (!c.source_type.empty()) return c.source_type;
  // The instructions and the definition below don't describe the rows of a collector item, so
  // neither is asked.
  if (get_source_kind() == Source_kind::collector_item) return {};
  if (Auto_collector_instructions* ins = get_collector_instructions(); ins && !ins->definition.row_type.empty())
    return ins->definition.row_type;
  // Without flag 0x4, type_id is the type of the root and would be the wrong answer for the rows.
  if ((c.source_definition.flags & 0x4) != 0)
    if (const qType* t = m_store->resources().find_type(c.source_definition.type_id)) return t->GetName();
  return {};
}

// Goes from the closest knowledge to the loosest: a type named by the source, the target type of
// the collection, the row type name of the contract, and finally EMPTY_TYPE.
const qType* Presentation_resolver::get_row_type() {
  Presentation_contract& c = contract();
  const qType* type = nullptr;
  if (get_source_kind() != Source_kind::unresolved) {
    if (shows_collection()) {
      // For a member collection the property itself tells the type, so a source_type left in the
      // contract is ignored.
      if (get_source_kind() != Source_kind::member_collection && !c.source_type.empty())
        type = m_store->GetEntityType(c.source_type);
      const Property_def* def = type ? nullptr : c.root->GetType().Lookup(source_collection_name());
      if (def && !def->target_type.empty()) type = m_store->GetEntityType(def->target_type);
    } else {
      const std::string name = source_row_type_name();
      if (!name.empty()) type = m_store->GetEntityType(name);
    }
  }
  // Also used when the source could not be resolved.
  if (!type && !c.row_type_name.empty()) type = m_store->GetEntityType(c.row_type_name);
  if (!type) type = m_store->GetEntityType("EMPTY_TYPE");
  return type;
}

// Builds the data set but collects no rows; collect_rows does that. Its order matters: source,
// collector, the collector's options, then the set with its source and saved state.
iData_set* Presentation_resolver::get_data_set() {
  Presentation_contract& c = contract();
  if (c.data_set || tried(contract_mark::data_set)) return c.data_set.get();
  if (!c.table_rows.empty()) {
    // a table of values: its rows in their order, nothing collected from the store
    attempt(contract_mark::data_set);
    // A table of values needs a collector too, so one over an empty definition is made when the
    // contract has none.
    if (!c.collector) c.collector = std::make_shared<Auto_data_collector>(iTree_definition{}, *m_evaluator);
    c.data_set = std::make_shared<iData_set>(*m_store, c.collector);
    c.data_set->set_source_rows(c.table_rows);
    contract_flag_set(c.cache_flags, contract_mark::data_set);
    return c.data_set.get();
  }
  const Source_kind kind = get_source_kind();
  if (kind == Source_kind::unresolved) return nullptr;
  std::shared_ptr<Auto_data_collector> collector = get_collector();
  if (!collector) return nullptr;
  // Marked only here, so an unresolved source or a missing collector doesn't count as an attempt
  // and the next call tries again.
  attempt(contract_mark::data_set);
  // what the collector is given before it collects: options item, groups, roots, filter
  collector->set_options_item(get_options_item());
  std::string none, others;
  get_none_group_name(none);
  get_others_group_name(others);
  const General_spreadsheet_presentation_settings* s = get_settings();
  std::int32_t flag = 0;
  // The two groups have opposite defaults: with no settings or no expression the none group is on
  // and the others group is off. A nonzero no_none_group turns the first off, a nonzero
  // use_others_group turns the second on.
  collector->set_none_group(!(s && s->get_expression_long(setting_expr::no_none_group, flag) && flag != 0), none);
  // Reset so that the value read for the none group can't be taken for this one.
  flag = 0;
  collector->set_others_group(s && s->get_expression_long(setting_expr::use_others_group, flag) && flag != 0, others);
  qItem* root = get_root_item();
  // In a combo host the second argument is the collector item in place of the root.
  collector->set_root_items(root, option(contract_option::combo_host) ? c.collector_item.get() : root);
  // only the items the presentation's id filter names, when it names any
  if (const Id_presentation_filter* filter = get_id_filter()) collector->set_id_filter(filter->ids);
  // accumulators the columns ask for themselves, after the auto code's
  if (const Column_preset_definition* preset = get_columns_preset()) {
    std::vector<Accumulator_definition> accumulators = Data_accumulator_command_parser(*preset).build_accumulator_definition();
    // An empty list is not passed on, so columns without accumulators of their own make no call
    // here.
    if (!accumulators.empty()) collector->set_accumulator(std::move(accumulators));
    // a histogram's accumulators over periods, from its column 1
    std::int32_t histogram = 0;
    if (s && s->get_expression_long(setting_expr::histogram_kind, histogram))
      collector->set_time_loc_accumulators(build_time_loc_accumulators(*preset), histogram);
  }
  c.data_set = std::make_shared<iData_set>(*m_store, collector);
  // Listed items win over a collection, and a collection wins over rows of a type.
  if (!c.listed_items.empty()) {
    std::vector<qItem*> items;
    items.reserve(c.listed_items.size());
    // The set gets plain pointers; the counted ones stay in listed_items.
    for (const qItem_ptr& item : c.listed_items) items.push_back(item.get());
    c.data_set->set_source_items(std::move(items));
  } else if (shows_collection()) {
    c.data_set->set_source(c.root.get(), source_collection_name());
  } else {
    const qType* type = get_row_type();
    c.data_set->set_source_type(type);
  }
  contract_flag_set(c.cache_flags, contract_mark::data_set);
  if (c.data_container && !option(contract_option::combo_host)) {
    c.group_display_options.state |= Group_display_options::registered;
    // a presentation that keeps its scroll position restores its saved path
    contract_flag_clear(c.option_flags, contract_option::restore_scroll_path);
    // Needs mode flags of exactly 1 and a presentation that saves its scroll position;
    // scroll_path_restored then sees the new mode.
    if (c.get_mode_flags() == 1 && get_save_scroll_position()) c.set_mode_flags(contract_option::restore_scroll_path);
  }
  // Comes after c.data_set is set and has its source, because this call and build_data_row take
  // the set from the contract.
  restore_expand_state();
  if (option(contract_option::build_none_row)) build_data_row();
  return c.data_set.get();
}

void Presentation_resolver::build_data_row() {
  Presentation_contract& c = contract();
  if (!c.data_set) return;
  const Column_preset_definition* preset = get_columns_preset();
  auto row = std::make_shared<iData_row>(preset ? preset->columns.size() : 0);
  row->set_property(0, Property_value(std::string("<none>")));
  c.data_set->add_data_row(std::move(row));
}

bool Presentation_resolver::collects_in_background() {
  Presentation_contract& c = contract();
  // These two rule out the background whatever the settings say, so the settings are not even
  // asked for.
  if (option(contract_option::combo_host) || c.synchronous) return false;
  std::int32_t thread = 0;
  General_spreadsheet_presentation_settings* s = get_settings();
  // Both 0 and -1, like a missing expression, mean collecting right here: 1 or 2 goes to the
  // background, -1 does not.
  return s && s->get_expression_long(setting_expr::collector_thread, thread) && thread != 0 && thread != -1;
}

// True means that a collection was started or done, not that the rows are there: in the background
// they come later. False means that there is no data set, and done is then not called.
bool Presentation_resolver::collect_rows(Data_set_worker& worker, Main_thread_queue& main, std::function<void()> done,
                                         Rw_lock* store_lock) {
  iData_set* set = get_data_set();
  if (!set) return false;
  if (collects_in_background()) {
    // The job is kept in the contract so that derive_contract can cancel it when a copy takes
    // over.
    contract().collection_job = set->collect_data_asynch(worker, main, std::move(done), store_lock);
  } else {
    set->collect_data();
    // Runs before collect_rows returns, so a caller must be ready for done during the call itself.
    if (done) done();
  }
  return true;
}

// Always sets out: the text of the expression, even an empty one, or the fixed name when there is
// no expression.
void Presentation_resolver::get_none_group_name(std::string& out) {
  const General_spreadsheet_presentation_settings* s = get_settings();
  const std::string* e = s ? s->get_expression_def(setting_expr::none_group_name) : nullptr;
  out = e ? *e : "none";
}

void Presentation_resolver::get_others_group_name(std::string& out) {
  const General_spreadsheet_presentation_settings* s = get_settings();
  const std::string* e = s ? s->get_expression_def(setting_expr::others_group_name) : nullptr;
  out = e ? *e : "others";
}

// --- expand state and scroll path ---

namespace {

// The source key followed by the root's identity.
std::string rooted_key(const std::string& source_key, const qItem* root) {
  const Item_id id = root ? root->GetId() : Item_id{};
  // With source key "a" and a root of origin 1 and number 42 the key is "a@1:42". Without a root a
  // default Item_id takes that place, so the form stays the same.
  return source_key + "@" + std::to_string(id.origin) + ":" + std::to_string(id.number);
}

}  // namespace

const std::string& Presentation_resolver::get_expand_key() {
  Presentation_contract& c = contract();
  if (!marked(cache_mark::expand_key)) {
    const std::string source = source_key();
    if (source.empty()) return c.expand_key;  // no source, no key: asked again
    mark(cache_mark::expand_key);
    // Made from the root as it is now. A later change of root doesn't show in the key until the
    // mark is cleared, as reset_source does.
    c.expand_key = rooted_key(source, c.root.get());
  }
  return c.expand_key;
}

// Has the same form as the expand key but a mark and a field of its own, so either can be asked
// for first.
const std::string& Presentation_resolver::get_path_key() {
  Presentation_contract& c = contract();
  if (!marked(cache_mark::path_key)) {
    const std::string source = source_key();
    if (source.empty()) return c.path_key;
    mark(cache_mark::path_key);
    c.path_key = rooted_key(source, c.root.get());
  }
  return c.path_key;
}

// The key holds the root's identity, so the same source shown from two roots keeps two expand
// states.
CE_Lookup* Presentation_resolver::get_expand_lookup() {
  Presentation_contract& c = contract();
  if (c.expand_lookup) return c.expand_lookup;
  Presentation_header* h = get_header();
  const std::string& key = get_expand_key();
  // Not remembered as a failure: with a header or a source available later, the next call finds or
  // makes the lookup.
  if (!h || key.empty()) return nullptr;
  mark(cache_mark::expand_lookup_tried);
  auto* found = dynamic_cast<CE_Lookup*>(find_or_clone(*h, *m_library, component_kind::expand_lookup, key));
  // Nothing stored yet: an empty lookup is put into the header, so there is one to save into.
  if (!found) {
    CE_Lookup fresh;
    fresh.key = key;
    found = static_cast<CE_Lookup*>(header_put(*h, fresh));
  }
  return c.expand_lookup = found;
}

void Presentation_resolver::reset_expand_lookup() {
  Presentation_contract& c = contract();
  if (!c.expand_lookup) return;
  if (Presentation_header* h = get_header()) {
    // The component's kind and key are still read below, so taking it out of the array must not
    // destroy it.
    remove_from_array(*h, h->current_content(), *c.expand_lookup);
    // A transient lookup is never written to the stored content by store_in_use, so there is no
    // stored version to look for.
    if (!c.expand_lookup->is_transient()) {
      Component_array& stored = h->stored_content();
      if (const int i = find_present_index(stored, c.expand_lookup->kind, c.expand_lookup->key); i >= 0)
        remove_from_array(*h, stored, *stored[static_cast<std::size_t>(i)]);
    }
  }
  // Pointer and mark go together; the next get_expand_lookup then starts from the header again.
  c.expand_lookup = nullptr;
  contract_flag_clear(c.cache_flags, cache_mark::expand_lookup_tried);
}

bool Presentation_resolver::scroll_path_restored() {
  return contract().get_mode_flags() == contract_option::restore_scroll_path;
}

// May put a new, empty path into the header. When the contract doesn't restore scroll paths it
// returns null and touches nothing.
Tree_path_component* Presentation_resolver::get_path_component() {
  return scroll_path_restored() ? path_component(true) : nullptr;
}

// Looks for a saved path without making one, for callers that must leave the presentation as it is
// when there is none.
Tree_path_component* Presentation_resolver::resolve_path_component() {
  return scroll_path_restored() ? path_component(false) : nullptr;
}

// A search without create is remembered, and later ones return null at once. With create the mark
// is ignored, so a path can still be made after a failed search.
Tree_path_component* Presentation_resolver::path_component(bool create) {
  Presentation_contract& c = contract();
  if (c.path_component) return c.path_component;
  if (!create) {
    if (marked(cache_mark::path_component_tried)) return nullptr;
    mark(cache_mark::path_component_tried);
  }
  Presentation_header* h = get_header();
  const std::string& path_key = get_path_key();
  if (!h || path_key.empty()) return nullptr;
  // only our version is read or replaced; a path of another version stays stored
  const std::string key = path_component_key(path_key, 1);
  auto* found = dynamic_cast<Tree_path_component*>(find_or_clone(*h, *m_library, component_kind::tree_path, key));
  // The key is made for version 1, but the component tells its own version, and any other counts
  // as not found.
  if (found && found->version != 1) found = nullptr;
  if (!found && create) {
    Tree_path_component fresh;
    fresh.key = key;
    found = static_cast<Tree_path_component*>(header_put(*h, fresh));
  }
  return c.path_component = found;
}

// Forgets the pointer but leaves the path in the header, so the next search finds it again;
// reset_path_component removes it for good.
void Presentation_resolver::drop_tree_path() {
  Presentation_contract& c = contract();
  c.path_component = nullptr;
  contract_flag_clear(c.cache_flags, cache_mark::path_component_tried);
}

void Presentation_resolver::reset_path_component() {
  Presentation_contract& c = contract();
  if (!c.path_component) return;
  if (Presentation_header* h = get_header()) {
    remove_from_array(*h, h->current_content(), *c.path_component);
    // The stored content has a version of its own, found by kind and key and not by address. A
    // negative index means that there is none.
    Component_array& stored = h->stored_content();
    if (const int i = find_present_index(stored, c.path_component->kind, c.path_component->key); i >= 0)
      remove_from_array(*h, stored, *stored[static_cast<std::size_t>(i)]);
  }
  c.path_component = nullptr;
  contract_flag_clear(c.cache_flags, cache_mark::path_component_tried);
}

// The key is the source alone, without the root, so the same source shown from different roots
// shares its row attributes.
Grid_rows_attributes* Presentation_resolver::get_grid_rows_attributes(bool create) {
  Presentation_contract& c = contract();
  if (c.grid_rows_attributes) return c.grid_rows_attributes;
  const std::string key = source_key();
  // Without a source key there is nothing to file the attributes under, so the header isn't even
  // asked for.
  Presentation_header* h = key.empty() ? nullptr : get_header();
  if (!h) return nullptr;
  auto* found =
      dynamic_cast<Grid_rows_attributes*>(find_or_clone(*h, *m_library, component_kind::grid_rows_attributes, key));
  if (!found && create) {
    Grid_rows_attributes fresh;
    fresh.key = key;
    found = static_cast<Grid_rows_attributes*>(header_put(*h, fresh));
  }
  return c.grid_rows_attributes = found;
}

// Names a row so that it is found again after the rows are rebuilt: "item 1:42" for an item,
// "group " and the path for a group. Other rows give an empty key, which set_grid_row_attribute
// refuses.
std::string grid_row_key(const iData_set& set, const Tree_data_item& row) {
  if (row.item) {
    const Item_id id = row.item->GetId();
    return "item " + std::to_string(id.origin) + ":" + std::to_string(id.number);
  }
  if (row.is_group_entry() && row.group >= 0) return "group " + set.group_path(row);
  return {};
}

// Creates the presentation when it doesn't exist yet, since it goes through
// get_presentation_header, and puts a filter into it when none is found.
Id_presentation_filter* Presentation_resolver::get_id_filter() {
  Presentation_contract& c = contract();
  if (c.id_filter) return c.id_filter;
  Presentation_header* h = get_presentation_header();
  if (!h) return nullptr;
  const std::string key = Id_presentation_filter{}.key;
  auto* found = dynamic_cast<Id_presentation_filter*>(find_or_clone(*h, *m_library, component_kind::id_filter, key));
  if (!found) {
    // Only the ids are taken from the pattern's copy; the rest of the new filter keeps its
    // defaults.
    Id_presentation_filter fresh;
    if (Presentation_header* pattern = get_pattern_header())
      if (auto copy = find_copy_of(*pattern, *m_library, component_kind::id_filter, key))
        fresh.ids = static_cast<Id_presentation_filter&>(*copy).ids;
    found = static_cast<Id_presentation_filter*>(header_put(*h, fresh));
  }
  return c.id_filter = found;
}

// The stored versions follow the one in use.
namespace {

template <class T>
void store_in_use(Presentation_header& h, const T& in_use) {
  // A transient component is for use now and must not reach the stored content.
  if (in_use.is_transient()) return;
  Component_array& stored = h.stored_content();
  // Replaces a stored version but never adds one: without a match the call does nothing.
  if (const int i = find_present_index(stored, in_use.kind, in_use.key); i >= 0) {
    auto& place = stored[static_cast<std::size_t>(i)];
    auto copy = in_use.clone_component();
    // The copy takes over the flags of the version it replaces, so what was marked on the stored
    // one is not lost.
    copy->flags = place->flags;
    // The new copy goes in and the old one is handed to the header in one step, so it is not
    // destroyed here and the place is never left empty.
    h.retire(std::exchange(place, std::move(copy)));
  }
}

}  // namespace

// Sets or overwrites the value of one row and brings the stored version into line. False means
// that the key is empty or that there is no place to keep it.
bool Presentation_resolver::set_grid_row_attribute(const std::string& row_key, std::uint32_t value) {
  if (row_key.empty()) return false;
  Grid_rows_attributes* attributes = get_grid_rows_attributes(true);
  if (!attributes) return false;
  attributes->attributes[row_key] = value;
  store_in_use(*get_header(), *attributes);
  return true;
}

// Does nothing without a data set and doesn't build one, as a set never built has no state to
// save.
void Presentation_resolver::save_expand_state() {
  iData_set* set = contract().data_set.get();
  if (!set) return;
  CE_Lookup* lookup = get_expand_lookup();
  if (!lookup) return;
  lookup->collapsed = set->collapsed_paths();
  store_in_use(*get_header(), *lookup);
}

void Presentation_resolver::restore_expand_state() {
  // Read from the contract and not through get_data_set, which calls this while it builds the set.
  iData_set* set = contract().data_set.get();
  if (!set) return;
  if (CE_Lookup* lookup = get_expand_lookup()) set->set_collapsed_paths(lookup->collapsed);
}

// A saved path is loaded first, since reset_path_component does nothing without a pointer and the
// old path would stay. The reset drops it, and path_component then makes an empty one to fill.
void Presentation_resolver::save_scroll_path(std::int32_t top_row, std::vector<std::string> path) {
  // a fresh path each time: the old one is taken out first
  if (!contract().path_component) path_component(false);
  reset_path_component();
  Tree_path_component* saved = path_component(true);
  if (!saved) return;
  saved->top_row = top_row;
  saved->path = std::move(path);
  store_in_use(*get_header(), *saved);
}

void Presentation_resolver::save_scroll_path(std::int32_t top_row) { save_scroll_path(top_row, {}); }

// Copies the path in use over its stored version without changing it; a path that was never
// resolved is not searched for.
void Presentation_resolver::store_scroll_path() {
  const Tree_path_component* in_use = contract().path_component;
  Presentation_header* h = get_header();
  if (in_use && h) store_in_use(*h, *in_use);
}

// Gives 0 when there is no saved path, the same as a path saved at the first row. The search is
// remembered, so repeated calls are cheap.
std::int32_t Presentation_resolver::saved_top_row() {
  const Tree_path_component* path = path_component(false);
  return path ? path->top_row : 0;
}

namespace {

// What a contract shows and where its rows come from: both copies take it whole.
void copy_source(const Presentation_contract& from, Presentation_contract& to) {
  to.presentation_name = from.presentation_name;
  to.presentation_id = from.presentation_id;
  to.root = from.root;
  to.source_type = from.source_type;
  to.listed_items = from.listed_items;
  to.table_rows = from.table_rows;
  to.source_collection = from.source_collection;
  to.source_item = from.source_item;
  to.memory_tree_root = from.memory_tree_root;
  to.memory_tree_row_type = from.memory_tree_row_type;
}

}  // namespace

bool Presentation_resolver::evaluate_filter_flag(
    const std::function<std::int64_t(const std::string&, kernel::qItem*)>& evaluate) {
  // Evaluated once and then kept, a false from an empty filter text or a missing evaluator
  // included; a later call with another evaluator gets the first answer.
  Presentation_contract& c = contract();
  if (c.filter_flag) return *c.filter_flag;
  // The context item is preferred; without one the text is evaluated against the root, which may
  // be null.
  kernel::qItem* context = c.context_item ? c.context_item.get() : c.root.get();
  c.filter_flag = !c.filter_text.empty() && evaluate && evaluate(c.filter_text, context) != 0;
  return *c.filter_flag;
}

// Copies what describes the presentation but none of the resolved results, so the new contract
// looks up its header, settings and columns and collects its rows anew. The other derive_contract
// shares those results.
Contract_ptr Presentation_resolver::derive_contract(const Presentation_contract& from) {
  Contract_ptr fresh(new Presentation_contract);
  copy_source(from, *fresh);
  if (!from.table_rows.empty() && from.combo_preset)
    // a table's columns are its own: the copy gets them too
    fresh->combo_preset.reset(static_cast<Column_preset_definition*>(from.combo_preset->clone_component().release()));
  fresh->option_flags = from.option_flags;
  // the take-again requests are served by the contract they were made for
  for (std::uint32_t request : {0x13u, 0x23u, 0x43u, 0x83u}) contract_flag_clear(fresh->option_flags, request);
  fresh->pattern_name = from.pattern_name;
  fresh->context_item = from.context_item;
  fresh->caption = from.caption;
  fresh->collector_item = from.collector_item;
  fresh->given_options_source = from.given_options_source;
  fresh->combo_columns_source = from.combo_columns_source;
  fresh->collector_text = from.collector_text;
  fresh->collector_text2 = from.collector_text2;
  fresh->condition_expression = from.condition_expression;
  fresh->knob_column_preset = from.knob_column_preset;
  fresh->knob_auto_code = from.knob_auto_code;
  fresh->column_build_mode = from.column_build_mode;
  fresh->row_type_name = from.row_type_name;
  fresh->synchronous = from.synchronous;
  fresh->start_item = from.start_item;
  fresh->row_text = from.row_text;
  fresh->row_text_column = from.row_text_column;
  fresh->reselect_item = from.reselect_item;
  // the painter item goes with the resolved source; the criterions stay shared
  fresh->grouping_criterions = from.grouping_criterions;
  return fresh;
}

namespace {

// Clears the mark and its attempt, since the getters return early on either a result or an
// attempt.
void clear_mark(Presentation_contract& c, std::uint32_t mark) {
  contract_flag_clear(c.cache_flags, mark);
  contract_flag_clear(c.cache_flags, contract_mark::attempted(mark));
}

// The source and everything built on it.
void reset_source(Presentation_contract& c, bool keep_resolution) {
  // A pointer set to null with its attempt still marked would be taken for a failed search, so the
  // marks are cleared below along with these.
  c.auto_code = nullptr;
  c.collector_instructions = nullptr;
  c.settings = nullptr;
  c.expand_lookup = nullptr;
  c.path_component = nullptr;
  c.collector.reset();
  c.data_set.reset();
  c.collection_job.reset();
  c.cache_flags[0] = 0;  // keys, lookups tried, numbering column, expand level
  clear_mark(c, contract_mark::collector);
  clear_mark(c, contract_mark::settings);
  clear_mark(c, contract_mark::data_set);
  contract_flag_clear(c.cache_flags, cache_mark::condition);
  contract_flag_clear(c.cache_flags, cache_mark::options_source);
  // With keep_resolution the kind, root and definition stand and only what was built on them is
  // made again.
  if (keep_resolution) return;
  c.source_kind = Source_kind::unresolved;
  clear_mark(c, contract_mark::source);
  c.group_display_options = Group_display_options{};
  c.painter_item = kernel::qItem_ptr();
}

// The further marks belong to values worked out from the columns or settings, which would
// otherwise outlive the preset they came from.
void reset_columns(Presentation_contract& c) {
  c.preset = nullptr;
  clear_mark(c, contract_mark::preset);
  for (std::uint32_t m : {cache_mark::layout_kind, cache_mark::coordinate_columns, cache_mark::floating_right_margin,
                          cache_mark::save_scroll, cache_mark::exclusive_server, cache_mark::group_summary})
    contract_flag_clear(c.cache_flags, m);
}

}  // namespace

// Gives a copy that shares the resolved results, less what the mask drops. The contract copied
// from changes too: its animation is closed and a running collection is taken from it and
// cancelled, so it should be given up afterwards.
Contract_ptr Presentation_resolver::derive_contract(std::uint32_t mask, std::uint32_t, std::uint32_t) {
  Presentation_contract& from = contract();
  if (from.pending_animation) {
    from.pending_animation->close();
    from.pending_animation.reset();
  }
  Contract_ptr fresh(new Presentation_contract);
  Presentation_contract& d = *fresh.get();
  copy_source(from, d);
  d.source_error = from.source_error;
  d.option_flags = from.option_flags;
  // Goes with the pointers copied below: the marks tell the copy which of them are results already
  // settled.
  d.cache_flags = from.cache_flags;
  d.header = from.header;
  d.settings = from.settings;
  d.preset = from.preset;
  d.collector_instructions = from.collector_instructions;
  d.collector = from.collector;
  d.data_set = from.data_set;
  d.source_kind = from.source_kind;
  d.pattern_name = from.pattern_name;
  d.pattern_header = from.pattern_header;
  d.context_item = from.context_item;
  d.caption = from.caption;
  d.collector_item = from.collector_item;
  d.given_options_source = from.given_options_source;
  d.options_source = from.options_source;
  d.combo_columns_source = from.combo_columns_source;
  d.condition_expression = from.condition_expression;
  d.condition_value = from.condition_value;
  d.exclusive_server = from.exclusive_server;
  d.save_scroll_position = from.save_scroll_position;
  d.floating_right_margin = from.floating_right_margin;
  d.has_numbering_column = from.has_numbering_column;
  d.hide_group_summary_tasks = from.hide_group_summary_tasks;
  d.layout_kind = from.layout_kind;
  d.painter_flags = from.painter_flags;
  d.auto_expand_level = from.auto_expand_level;
  d.auto_code = from.auto_code;
  d.knob_column_preset = from.knob_column_preset;
  d.knob_auto_code = from.knob_auto_code;
  if (from.combo_preset) {
    // the combo preset belongs to its contract: the copy gets one of its own
    d.combo_preset.reset(static_cast<Column_preset_definition*>(from.combo_preset->clone_component().release()));
    // The preset in use may be the combo preset itself. It must then point at the copy's clone,
    // not at the one owned by the old contract.
    if (from.preset == from.combo_preset.get()) d.preset = d.combo_preset.get();
  }
  d.column_build_mode = from.column_build_mode;
  d.row_type_name = from.row_type_name;
  d.extension_class = from.extension_class;
  d.collector_text = from.collector_text;
  d.collector_text2 = from.collector_text2;
  d.synchronous = from.synchronous;
  d.data_container = from.data_container;
  d.start_coordinate_column = from.start_coordinate_column;
  d.end_coordinate_column = from.end_coordinate_column;
  d.group_display_options = from.group_display_options;
  d.painter_item = from.painter_item;
  d.grouping_criterions = from.grouping_criterions;
  d.expand_lookup = from.expand_lookup;
  d.path_component = from.path_component;
  d.expand_key = from.expand_key;
  d.path_key = from.path_key;
  d.grid_rows_attributes = from.grid_rows_attributes;
  d.id_filter = from.id_filter;
  d.start_item = from.start_item;
  d.row_text = from.row_text;
  d.row_text_column = from.row_text_column;
  d.row_text_found = from.row_text_found;
  d.reselect_item = from.reselect_item;
  d.holder = from.holder;
  d.host_window = from.host_window;
  d.view_rect = from.view_rect;
  d.content_size = from.content_size;
  d.margins = from.margins;
  d.layout_parameters = from.layout_parameters;
  d.table = from.table;
  d.knob = from.knob;
  d.presenter = from.presenter;
  d.spreadsheet_item = from.spreadsheet_item;
  d.root_item = from.root_item;
  d.source_definition = from.source_definition;
  d.path_key_definition = from.path_key_definition;
  d.expand_key_definition = from.expand_key_definition;
  d.path_key_root = from.path_key_root;
  d.expand_key_root = from.expand_key_root;
  d.cell_state_override = from.cell_state_override;
  d.stretch_right_margin = from.stretch_right_margin;
  // the source lives as long as the copy may point at what it owns
  d.origin = m_contract;

  // a started collection is cancelled; its data set would never get the rows
  if (kernel::Collection_job_ptr job = std::move(from.collection_job)) {
    job->cancel();
    // An installed job has delivered its rows, so the shared data set can stay. Otherwise set and
    // collector are dropped and the mark cleared, and get_data_set builds them again.
    if (!job->is_installed()) {
      d.data_set.reset();
      d.collector.reset();
      clear_mark(d, contract_mark::data_set);
    }
  }

  // the take-again requests are served by the contract they were made for
  for (std::uint32_t request : {contract_option::auto_code_from_pattern, contract_option::preset_from_pattern,
                                contract_option::settings_from_pattern, contract_option::rebuild_preset})
    contract_flag_clear(d.option_flags, request);

  // The mask is applied after the old requests were cleared, so the requests set from here on stay
  // in the copy and are served by it.
  if (mask & derive_mask::source) {
    reset_source(d, false);
    contract_flag_clear(d.cache_flags, cache_mark::pattern_header);
  }
  // Taking the columns from the pattern or rebuilding them also needs the present preset dropped,
  // or get_columns_preset would return it and never see the request.
  if (mask & (derive_mask::columns | derive_mask::columns_from_pattern | derive_mask::rebuild_columns))
    reset_columns(d);
  // Drops the header along with the row attributes found in it. Settings and columns have bits of
  // their own, so a change of presentation has to name those too.
  if (mask & derive_mask::presentation) {
    d.header = nullptr;
    clear_mark(d, contract_mark::header);
    d.grid_rows_attributes = nullptr;
    d.presenter = nullptr;
  }
  if (mask & derive_mask::knob) {
    d.knob = nullptr;
    d.extension_class.clear();
    // an emptied class is not the host's: it must not overwrite the stored one
    contract_flag_clear(d.cache_flags, cache_mark::extension_class);
    contract_flag_clear(d.cache_flags, cache_mark::host_extension_class);
  }
  // The data set is built on the collector, so the two always go together.
  if (mask & derive_mask::collector) {
    d.collector.reset();
    d.data_set.reset();
    clear_mark(d, contract_mark::data_set);
    d.auto_code = nullptr;
  }
  // The same reset as for a new source, with the request added that the auto code comes from the
  // pattern.
  if (mask & derive_mask::source_from_pattern) {
    reset_source(d, false);
    contract_flag_set(d.option_flags, contract_option::auto_code_from_pattern);
  }
  // The preset went in reset_columns above; what remains is to ask for the pattern's at the next
  // search.
  if (mask & derive_mask::columns_from_pattern) {
    contract_flag_set(d.option_flags, contract_option::preset_from_pattern);
    contract_flag_clear(d.cache_flags, cache_mark::grid_lines);
  }
  // With pointer and marks gone, get_settings searches again and serves the request in its first
  // step.
  if (mask & derive_mask::settings_from_pattern) {
    d.settings = nullptr;
    clear_mark(d, contract_mark::settings);
    contract_flag_set(d.option_flags, contract_option::settings_from_pattern);
  }
  if (mask & derive_mask::rebuild_columns) contract_flag_set(d.option_flags, contract_option::rebuild_preset);
  // Collects the rows anew from the same source: kind and definition are kept, while collector,
  // data set and keys are made again.
  if (mask & derive_mask::collection) {
    reset_source(d, true);
    contract_flag_set(d.option_flags, contract_option::auto_code_from_pattern);
  }
  return fresh;
}

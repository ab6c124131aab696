// The resolver's settings operations: auto code, columns preset and its
// combo memory, view settings and the options item source.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/presentation/auto_code_rewriter.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "platform/kernel/tree_data/tree_items.h"
#include "spreadsheet/presentation/knob_interface.h"

using namespace kernel;

// Works out what a presentation contract needs to show its rows: the auto code that collects them,
// the columns preset, the view settings and the options item. Results are cached in the contract,
// many of them under a cache mark that is asked first and set once the value is known. Auto code
// and preset are looked up by key in the presentation's header, then asked of further sources such
// as the knob and the pattern, and built anew when these give nothing. Values set by the host go
// the other way: the next getter writes them into the settings instead of reading them.
std::int32_t variant_to_long(const Property_value& value) {
  switch (value.kind()) {
    case Property_kind::i32:
      return *value.as_i32();
    case Property_kind::number: {
      const double d = *value.as_number();
      // The limits lie one beyond the 32-bit range because the cast cuts toward zero:
      // -2147483648.5 still becomes -2147483648. The test is negated so that a NaN, which fails
      // both comparisons, ends here too.
      if (!(d > -2147483649.0 && d < 2147483648.0)) return 0;  // out of range or not a number
      return static_cast<std::int32_t>(d);
    }
    case Property_kind::string:
      // The leading number counts and the rest is ignored: "12 days" gives 12, "days" gives 0.
      return std::atoi(std::string(*value.as_string()).c_str());
    case Property_kind::date:
      return static_cast<std::int32_t>(value.as_date()->days);
    default:
      return 0;
  }
}

// --- auto code ---

std::string Presentation_resolver::source_key() {
  // The key is prefix, row type, slash and collection name: Task rows of a collection Tasks give
  // Task/Tasks, and a tree definition that shows no collection gives tree5:Task/. An empty key
  // tells the callers that this source has no auto code.
  Presentation_contract& c = contract();
  const Source_kind kind = get_source_kind();
  // a collector item keeps no auto code, expand state or scroll path
  if (kind == Source_kind::unresolved || kind == Source_kind::collector_item) return {};
  // a tree definition's rows are a source of their own, even where a
  // collection or a type shows the same rows
  const std::string prefix = kind == Source_kind::tree_definition          ? "tree5:"
                             : kind == Source_kind::tree_definition_second ? "tree6:"
                                                                           : "";
  // Only a source without a prefix asks for collector instructions; a tree definition takes its
  // row type from the contract's source type first.
  Auto_collector_instructions* ins = prefix.empty() ? get_collector_instructions() : nullptr;
  if (shows_collection()) {
    std::string row_type = ins ? ins->definition.row_type : std::string();
    if (row_type.empty() && !prefix.empty()) row_type = c.source_type;
    if (row_type.empty())
      if (const Property_def* def = c.root->GetType().Lookup(source_collection_name())) row_type = def->target_type;
    return prefix + row_type + "/" + source_collection_name();
  }
  return prefix + source_row_type_name() + "/";
}

namespace {

// With a root the name carries the id of the root's type and the index of the collection property.
// Without one it carries the row type's id and member 0, so type 12 gives "AUTO 12 0"; an unknown
// row type leaves both numbers 0.
std::string auto_code_name(const qStore& store, const Presentation_contract& c, const std::string& collection,
                           const Auto_collector_instructions& code) {
  std::int32_t type_id = 0, member = 0;
  if (c.root) {
    type_id = c.root->GetType().GetId();
    member = c.root->GetType().get_property_index(collection);
  } else if (const qType* t = store.GetEntityType(code.definition.row_type)) {
    type_id = t->GetId();
  }
  return "AUTO " + std::to_string(type_id) + " " + std::to_string(member);
}

// An auto code of another format is kept: its stored version in use becomes a
// named, absent version, so the next save still holds it.
void keep_other_format(Presentation_header& h, const Auto_collector_instructions& code) {
  Component_array& stored = h.stored_content();
  if (const int i = find_present_index(stored, code.kind, code.key); i >= 0) {
    Presentation_component& kept = *stored[static_cast<std::size_t>(i)];
    // Without these two flags the component no longer counts as the version in use, while its
    // content stays in the stored array. A name it already has is kept.
    kept.flags &= static_cast<std::uint16_t>(~(component_flags::present | component_flags::base));
    if (kept.entry_name.empty()) kept.entry_name = "FORMAT " + std::to_string(code.format);
  }
  // The version in current content goes as well, so that get_auto_code can put code of the current
  // format under the same key.
  remove_from_array(h, h.current_content(), code);
}

}  // namespace

// The rewriter: code of the current format becomes final, carrying the
// options item source (and the combo host's texts in mode 3).
Auto_collector_instructions* Presentation_resolver::rewrite_and_put(const Auto_collector_instructions& code) {
  const Auto_code_rewriter::Parameters parameters{auto_code_options_source()};
  const std::unique_ptr<Auto_collector_instructions> rewritten = Auto_code_rewriter().rewrite(code, &parameters);
  // The null travels up through find_auto_code, and get_auto_code then goes on to the knob, the
  // pattern and the plain code.
  if (!rewritten) return nullptr;
  return static_cast<Auto_collector_instructions*>(header_put(*get_header(), *rewritten));
}

std::string Presentation_resolver::auto_code_options_source() {
  Presentation_contract& c = contract();
  // This is a copy, so the collector texts are not added to the options source cached in the
  // contract. build_auto_code joins the same texts itself; a change of their form has to be made
  // in both places.
  std::string source = get_options_source();
  if (option(contract_option::combo_host)) source += "\n" + c.collector_text + "\n" + c.collector_text2;
  return source;
}

// Looks for the code under the source key in the presentation's header. When the contract asks for
// it, the pattern is read instead, or the base version if there is no pattern. The result is null
// unless code of the current format is found and rewritten.
Auto_collector_instructions* Presentation_resolver::find_auto_code() {
  Presentation_contract& c = contract();
  Presentation_header* h = get_header();
  const std::string key = source_key();
  if (!h || key.empty()) return nullptr;
  Presentation_component* found = nullptr;
  if (option(contract_option::auto_code_from_pattern)) {
    // The request holds for one search; it is cleared first, so that a search that finds nothing
    // is not repeated from the pattern at the next call.
    contract_flag_clear(c.option_flags, contract_option::auto_code_from_pattern);
    if (Presentation_header* pattern = get_pattern_header()) {
      // the pattern is only read
      auto copy = find_copy_of(*pattern, *m_library, component_kind::auto_collector, key);
      if (!copy) return nullptr;
      // Code kept in a pattern may carry an entry name, as auto_code_from_pattern gives it one;
      // here it enters the header unnamed.
      copy->entry_name.clear();
      found = header_put(*h, *copy);
    } else {
      found = refresh_from_base(*h, *m_library, component_kind::auto_collector, key);
    }
  } else {
    found = find_or_clone(*h, *m_library, component_kind::auto_collector, key);
  }
  auto* code = dynamic_cast<Auto_collector_instructions*>(found);
  if (!code) return nullptr;
  // Code of another format cannot be used. It is set aside under a name, and the null sends the
  // caller to its next source.
  if (code->format == auto_code::current_format) return rewrite_and_put(*code);
  keep_other_format(*h, *code);
  return nullptr;
}

// Takes the source's code from the pattern into this presentation's header. Code that is not yet
// final is made final on the way, and the pattern then gets a named version of it too, so this
// method can change the pattern.
Auto_collector_instructions* Presentation_resolver::auto_code_from_pattern() {
  Presentation_contract& c = contract();
  mark(cache_mark::pattern_name);
  if (c.pattern_name.empty()) return nullptr;
  Presentation_header* pattern = m_library->get_presentation(Presentation_signature_string(c.pattern_name));
  const std::string key = source_key();
  if (!pattern || key.empty()) return nullptr;
  auto copy = find_copy_of(*pattern, *m_library, component_kind::auto_collector, key);
  auto* code = dynamic_cast<Auto_collector_instructions*>(copy.get());
  if (!code || code->format != auto_code::current_format) return nullptr;
  // The pointer code leads into the temporary copy, which is freed on return, so the changes are
  // made on a value of its own.
  Auto_collector_instructions result(*code);
  if (code->number != auto_code::final_number) {
    // rewritten and kept in the pattern under its source's name
    result.number = auto_code::final_number;
    result.entry_name = auto_code_name(*m_store, c, source_collection_name(), *code);
    // Transient code is put into this presentation's header only; the pattern's stored content
    // stays as it is.
    if (!result.is_transient()) {
      Component_array& stored = pattern->stored_content();
      // The walk goes from the end down because an erase moves the entries behind i. An entry with
      // the same key and name is an earlier version that the new one replaces.
      for (int i = static_cast<int>(stored.size()) - 1; i >= 0; --i)
        if (stored[static_cast<std::size_t>(i)]->same_key(result) &&
            stored[static_cast<std::size_t>(i)]->entry_name == result.entry_name) {
          // The pattern takes over the old component before the emptied slot is erased.
          pattern->retire(std::move(stored[static_cast<std::size_t>(i)]));
          stored.erase(stored.begin() + i);
        }
      auto named = result.clone_component();
      // The flags are set as a whole: the stored version carries held alone and is not marked
      // present.
      named->flags = static_cast<std::uint16_t>(component_flags::held);
      stored.push_back(std::move(named));
    }
  }
  return static_cast<Auto_collector_instructions*>(header_put(*get_header(), result));
}

std::unique_ptr<Auto_collector_instructions> Presentation_resolver::build_auto_code() {
  Presentation_contract& c = contract();
  const std::string key = source_key();
  if (key.empty()) return nullptr;
  // the plain code of the source: its rows, ungrouped
  auto code = std::make_unique<Auto_collector_instructions>();
  const Source_kind kind = get_source_kind();
  if (kind == Source_kind::tree_definition || kind == Source_kind::tree_definition_second) {
    // a tree definition item groups and accumulates as its definition says
    Tree_item_source source;
    std::string error;
    // When there is no source item or it cannot be read, the definition stays as constructed, and
    // the code still gets its row type below.
    if (c.source_item && read_tree_item(*c.source_item, source, error)) {
      code->definition = std::move(source.definition);
      if (code->definition.auto_expand_level > 0)
        code->default_expand_level = static_cast<std::uint8_t>(code->definition.auto_expand_level);
    }
    // This has to follow the move above, which replaces the whole definition; the contract's
    // source type wins over the row type the item names.
    code->definition.row_type = c.source_type;
  } else {
    // the plain code of the source: its rows, ungrouped
    code->definition.row_type = key.substr(0, key.find('/'));
  }
  code->source_collection = shows_collection() ? source_collection_name() : std::string();
  code->key = key;
  // Code built here is final from the start and does not pass through the rewriter. That is why
  // the options source, with the combo texts, is filled in here as well.
  code->number = auto_code::final_number;
  code->options_source = get_options_source();
  if (option(contract_option::combo_host)) code->options_source += "\n" + c.collector_text + "\n" + c.collector_text2;
  return code;
}

// The host's hook when it set one, else the knob's instructions for the source.
std::unique_ptr<Auto_collector_instructions> Presentation_resolver::knob_auto_code() {
  Presentation_contract& c = contract();
  // The hook decides alone: when it returns null, the knob is not asked.
  if (c.knob_auto_code) return c.knob_auto_code();
  if (!c.knob) return nullptr;
  const Source_kind kind = get_source_kind();
  const Tree_definition* definition = get_tree_definition_info();
  // The knob receives a pointer to this local summary, which is valid for the length of the call
  // only.
  Tree_definition_summary summary{};
  if (definition) summary = tree_definition_summary(*definition);
  // The source item goes before the root as the item the instructions are made for.
  qItem* source = c.source_item ? c.source_item.get() : c.root.get();
  return c.knob->get_auto_collector_instructions(variant::item(source), static_cast<int>(kind),
                                                 definition ? &summary : nullptr, c.context_item.get());
}

// Gives the caller code of its own instead of caching it in the contract. The order differs from
// get_auto_code: the knob comes first, then the stored code, then the plain code. The pattern is
// not asked.
std::unique_ptr<Auto_collector_instructions> Presentation_resolver::make_auto_code() {
  if (!get_header()) return nullptr;
  const std::string key = source_key();
  if (!key.empty())
    if (auto code = knob_auto_code()) return code;
  // the stored code as it would be used, without touching the presentation
  if (!key.empty())
    if (auto copy = find_copy_of(*get_header(), *m_library, component_kind::auto_collector, key)) {
      auto* code = static_cast<Auto_collector_instructions*>(copy.get());
      if (code->format == auto_code::current_format) {
        code->number = auto_code::final_number;
        code->options_source = get_options_source();
        // Ownership is let go only after the assignments above, so that a string copy that throws
        // still leaves the component owned.
        copy.release();
        return std::unique_ptr<Auto_collector_instructions>(code);
      }
    }
  return build_auto_code();
}

// The first source that gives code wins: the contract's cache, the header, the knob, the pattern,
// then the plain code of the source. The winner is cached in c.auto_code and later calls return it
// at once; a null is not remembered, so the whole search runs again next time.
Auto_collector_instructions* Presentation_resolver::get_auto_code() {
  Presentation_contract& c = contract();
  if (c.auto_code) return c.auto_code;
  if (get_source_kind() == Source_kind::collector_item) return nullptr;  // the item is the collector
  Presentation_header* h = get_header();
  if (!h) return nullptr;
  if ((c.auto_code = find_auto_code())) return c.auto_code;
  auto take = [&](const Auto_collector_instructions& code) {
    Auto_collector_instructions keyed(code);
    // The code is filed under the source key whatever key it came with, since find_auto_code
    // searches by that key at a later load.
    keyed.key = source_key();
    return c.auto_code = static_cast<Auto_collector_instructions*>(header_put(*h, keyed));
  };
  // A source without a key has nothing to file the code under, so the knob is not asked for it.
  if (!source_key().empty())
    if (auto code = knob_auto_code()) return take(*code);
  if ((c.auto_code = auto_code_from_pattern())) return c.auto_code;
  if (auto code = build_auto_code()) return take(*code);
  return nullptr;
}

// The level from the settings goes before the auto code's default. Whatever is found is brought
// into 1 to 63, so 0 becomes 1 and 100 becomes 63; a plain 0 means that there is no auto code yet.
int Presentation_resolver::get_auto_expand_level() {
  Presentation_contract& c = contract();
  if (marked(cache_mark::expand_level)) return c.auto_expand_level;
  std::int32_t level = 0;
  General_spreadsheet_presentation_settings* s = get_settings();
  if (!s || !s->get_expression_long(setting_expr::auto_expand_level, level)) {
    Auto_collector_instructions* code = get_auto_code();
    // No mark is set here, so the level is worked out again once there is auto code.
    if (!code) return 0;
    level = code->default_expand_level;
  } else {
    // The value is cut to 16 bits before the clamp: 65538 becomes 2, and 40000 becomes -25536,
    // which the clamp raises to 1.
    level = static_cast<std::int16_t>(level);
  }
  mark(cache_mark::expand_level);
  return c.auto_expand_level = std::clamp(level, 1, 63);
}

std::shared_ptr<Auto_data_collector> Presentation_resolver::create_auto_collector() {
  Auto_collector_instructions* code = get_auto_code();
  if (!code) return nullptr;
  const int level = get_auto_expand_level();
  // The definition is copied, because the new group name and the move into the collector must
  // leave the header's auto code as it is.
  iTree_definition definition = code->definition;
  // the settings name the none group; else the auto code's own name stays
  if (const General_spreadsheet_presentation_settings* s = get_settings())
    if (const std::string* none = s->get_expression_def(setting_expr::none_group_name)) definition.none_group = *none;
  auto collector = std::make_shared<Auto_data_collector>(std::move(definition), *m_evaluator);
  collector->set_auto_expand_level(level);
  if (get_extension_class() == "KavraGantt") collector->set_removing_intermediate_accumulators(false);
  return collector;
}

std::shared_ptr<Auto_data_collector> Presentation_resolver::get_collector() {
  Presentation_contract& c = contract();
  if (c.collector) return c.collector;
  if (!get_header()) return nullptr;
  if (get_source_kind() == Source_kind::collector_item) {
    // the source item itself says how its rows are collected
    Tree_item_source source;
    // A failed read leaves its reason in c.source_error and caches no collector, so the next call
    // reads the item again.
    if (!c.source_item || !read_tree_item(*c.source_item, source, c.source_error)) return nullptr;
    const int level = source.definition.auto_expand_level;
    c.collector = std::make_shared<Auto_data_collector>(std::move(source.definition), *m_evaluator);
    // The item's own level goes in as it is; the limits of get_auto_expand_level apply to auto
    // code only.
    c.collector->set_auto_expand_level(level);
    if (get_extension_class() == "KavraGantt") c.collector->set_removing_intermediate_accumulators(false);
    return c.collector;
  }
  c.collector = create_auto_collector();  // null is asked for again
  return c.collector;
}

bool Presentation_resolver::auto_code_flag() {
  // For an unresolved source the answer is false, without a search for code.
  const Auto_collector_instructions* code = get_source_kind() == Source_kind::unresolved ? nullptr : get_auto_code();
  return code && (code->flag_word & 1) != 0;
}

// --- columns preset ---

Column_preset_definition* Presentation_resolver::get_column_preset() {
  Presentation_contract& c = contract();
  if (c.preset) return c.preset;
  // a table of values shows its own columns; nothing stored is searched
  if (!c.table_rows.empty()) return c.preset = c.combo_preset.get();
  // find_column_preset has already cached the preset it returns, and the user's changes below edit
  // that same object. They are therefore applied once, when the preset is found, and c.preset
  // shows them from then on.
  Column_preset_definition* preset = find_column_preset();
  // the order the user moved the columns into, kept with the project
  Presentation_header* h = preset && !option(contract_option::combo_host) ? get_presentation_header() : nullptr;
  if (h) {
    const Component_array& current = h->current_content();
    // The order is applied before the lock, because the lock keeps the preset's fixed_left and
    // right_margin_first as they stood with the columns already moved. A negative index means that
    // the user changed nothing of this kind.
    const int i = find_present_index(current, component_kind::column_order, preset->key);
    if (const auto* order =
            i >= 0 ? dynamic_cast<const Column_order_component*>(current[static_cast<std::size_t>(i)].get()) : nullptr)
      apply_column_order(*preset, order->names);
    // and the columns locked at its sides
    const int l = find_present_index(current, component_kind::column_lock, preset->key);
    if (const auto* lock =
            l >= 0 ? dynamic_cast<const Column_lock_component*>(current[static_cast<std::size_t>(l)].get()) : nullptr)
      apply_column_lock(*preset, lock->first_scrolling, lock->first_right_band);
    // and the columns shown or hidden in the column editor
    const int v = find_present_index(current, component_kind::column_visibility, preset->key);
    if (const auto* shown =
            v >= 0 ? dynamic_cast<const Column_visibility_component*>(current[static_cast<std::size_t>(v)].get())
                   : nullptr)
      apply_column_visibility(*preset, shown->columns);
    // and the widths the user gave its columns
    const int w = find_present_index(current, component_kind::column_width, preset->key);
    if (const auto* widths =
            w >= 0 ? dynamic_cast<const Column_width_component*>(current[static_cast<std::size_t>(w)].get()) : nullptr)
      apply_column_widths(*preset, widths->columns);
  }
  return preset;
}

// Keeps one column's width with the presentation, under the preset's key and by the column's name,
// so the width follows the column when the order changes. A combo host keeps none, and a column
// outside the preset is ignored.
void Presentation_resolver::store_column_width(const Column_preset_definition& preset, int column) {
  Presentation_header* h = !option(contract_option::combo_host) ? get_presentation_header() : nullptr;
  if (!h || column < 0 || static_cast<std::size_t>(column) >= preset.columns.size()) return;
  const Column_definition_record& def = preset.columns[static_cast<std::size_t>(column)];
  // the versions in use and stored take the width in place: a drag sets it at every move
  bool kept = false;
  for (Component_array* array : {&h->current_content(), &h->stored_content()})
    if (const int i = find_present_index(*array, component_kind::column_width, preset.key); i >= 0)
      if (auto* widths = dynamic_cast<Column_width_component*>((*array)[static_cast<std::size_t>(i)].get())) {
        widths->set(def.name, def.width);
        kept = true;
      }
  if (kept) return;
  // No version exists for this preset yet. The new one starts with this column alone, and further
  // widths are then added to it in place.
  Column_width_component widths;
  widths.key = preset.key;
  widths.set(def.name, def.width);
  header_put(*h, widths);
}

void Presentation_resolver::store_column_lock() {
  Presentation_contract& c = contract();
  // The preset's key is what the lock is filed under, so nothing is kept without a preset; a combo
  // host keeps no lock either.
  Presentation_header* h = c.preset && !option(contract_option::combo_host) ? get_presentation_header() : nullptr;
  if (!h) return;
  Column_lock_component lock;
  lock.key = c.preset->key;
  lock.first_scrolling = c.preset->fixed_left;
  lock.first_right_band = c.preset->right_margin_first;
  header_put(*h, lock);
}

void Presentation_resolver::store_column_order() {
  Presentation_contract& c = contract();
  Presentation_header* h = c.preset && !option(contract_option::combo_host) ? get_presentation_header() : nullptr;
  if (!h) return;
  Column_order_component order;
  order.key = c.preset->key;
  // All names are written each time, in the order the columns have now, not just the column that
  // moved.
  for (const Column_definition_record& column : c.preset->columns) order.names.push_back(column.name);
  header_put(*h, order);
}

// Finds or builds the preset without the user's own changes, which get_column_preset adds. A
// successful way out sets c.preset; a null leaves it unset, and the next call searches again.
Column_preset_definition* Presentation_resolver::find_column_preset() {
  Presentation_contract& c = contract();
  Presentation_header* h = get_presentation_header();
  if (option(contract_option::combo_host)) {
    // the combo host's columns text; nothing stored is searched
    std::uint32_t flags = option(contract_option::combo_flag8) ? combo_build_flag::tree_column : 0;
    if (shows_collection()) flags |= combo_build_flag::member_collection;
    auto built = Data_columns_builder().build_column_preset_for_combobox(c.combo_columns_source, flags);
    if (!built) return nullptr;
    // c.combo_preset owns the preset and c.preset only points to it, so the two have to change
    // together.
    c.combo_preset = std::move(built);
    return c.preset = c.combo_preset.get();
  }
  // The header is needed from here on only; the combo branch above works without one.
  if (!h) return nullptr;
  const std::string key = column_preset_key(0, {});
  Presentation_component* found = nullptr;
  // A rebuild goes before the pattern, whose flag then stays set for a later search.
  if (option(contract_option::rebuild_preset)) {
    // no search: built anew below
  } else if (option(contract_option::preset_from_pattern)) {
    contract_flag_clear(c.option_flags, contract_option::preset_from_pattern);
    if (Presentation_header* pattern = get_pattern_header()) {
      if (auto copy = find_copy_of(*pattern, *m_library, component_kind::columns_preset, key))
        found = header_put(*h, *copy);
    } else {
      found = refresh_from_base(*h, *m_library, component_kind::columns_preset, key);
    }
  } else {
    found = find_or_clone(*h, *m_library, component_kind::columns_preset, key);
  }
  // The flag is cleared before anything is built, so a rebuild is asked for once even if nothing
  // can be built below.
  contract_flag_clear(c.option_flags, contract_option::rebuild_preset);
  if (auto* preset = dynamic_cast<Column_preset_definition*>(found)) return c.preset = preset;
  // built anew: the knob, the pattern's variants, the collector, the row type
  if (c.knob_column_preset)
    if (auto preset = c.knob_column_preset())
      return c.preset = static_cast<Column_preset_definition*>(header_put(*h, *preset));
  // The pattern is asked again here, now for a variant of its presets, after the search by key has
  // given nothing.
  if (Presentation_header* pattern = get_pattern_header())
    if (auto variant = copy_pattern_column_presets(*h, *pattern, *m_library))
      return c.preset = static_cast<Column_preset_definition*>(header_put(*h, *variant));
  const Data_columns_builder builder;
  // The builder works on the header and reports only whether it succeeded, so the preset is
  // fetched by its key afterwards. If none is there under this key, the next way of building is
  // tried.
  auto search = [&] {
    return c.preset = dynamic_cast<Column_preset_definition*>(
               find_or_clone(*h, *m_library, component_kind::columns_preset, key));
  };
  std::shared_ptr<Auto_data_collector> collector = get_collector();
  if (builder.build_columns_for_presentation(*h, c.column_build_mode, collector.get()) && search()) return c.preset;
  if (builder.build_columns_from_type(*h, get_row_type()) && search()) return c.preset;
  return nullptr;
}

bool Presentation_resolver::preset_shows_numbering_column(const Column_preset_definition* preset) {
  if (!preset) return false;
  return std::any_of(preset->columns.begin(), preset->columns.end(), [](const Column_definition_record& col) {
    return col.type == Cell_type::numbering && col.is_visible();
  });
}

bool Presentation_resolver::shows_numbering_column() {
  Presentation_contract& c = contract();
  if (marked(cache_mark::numbering_column)) return c.has_numbering_column;
  // The mark comes before the preset is fetched: should the search come back to this method, it
  // gets the held value instead of running round in a circle.
  mark(cache_mark::numbering_column);
  return c.has_numbering_column = preset_shows_numbering_column(get_column_preset());
}

// One word of the settings holds two things: the top four bits are a column index plus one, with 0
// for none, and the low 28 bits are a width. So 0x30000078 means column 2 and width 120. The
// result 255 means that there is no such column.
std::uint8_t Presentation_resolver::get_settings_column_index() {
  General_spreadsheet_presentation_settings* s = get_settings();
  Column_preset_definition* preset = s ? get_column_preset() : nullptr;
  if (!s || !preset) return 255;
  const std::size_t n = preset->columns.size();
  const std::uint32_t v = s->combo_column_memory >> 28;
  // An index past the present columns is ignored and the scan below runs again. A remembered index
  // that still fits is returned without a look at the column's type or visibility.
  if (v != 0 && v - 1 < n) return static_cast<std::uint8_t>(v - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const Column_definition_record& col = preset->columns[i];
    const bool kind = col.type == Cell_type::text || col.type == Cell_type::tree || col.type == Cell_type::icon ||
                      col.type == Cell_type::ltree;
    if (!kind || !col.is_visible()) continue;
    // an index that does not fit the four bits is found again by the scan
    if (i < 15)
      s->combo_column_memory = (s->combo_column_memory & 0x0fffffffu) | static_cast<std::uint32_t>(i + 1) << 28;
    // The index 255 is taken by "no column", so a match that far out is reported as none.
    return i < 255 ? static_cast<std::uint8_t>(i) : 255;
  }
  return 255;
}

std::uint32_t Presentation_resolver::get_settings_extent() {
  General_spreadsheet_presentation_settings* s = get_settings();
  return s ? s->combo_column_memory & 0x0fffffffu : 0;
}

// Only the low 28 bits change and the remembered column stays; a wider value is cut, so 0x10000001
// is kept as 1.
void Presentation_resolver::set_settings_extent(std::uint32_t width) {
  if (General_spreadsheet_presentation_settings* s = get_settings())
    s->combo_column_memory = (s->combo_column_memory & 0xf0000000u) | (width & 0x0fffffffu);
}

// Both the width and the column are forgotten, so the next get_settings_column_index scans the
// preset again.
void Presentation_resolver::reset_settings_column_memory() {
  if (General_spreadsheet_presentation_settings* s = get_settings()) s->combo_column_memory = 0;
}

std::int32_t Presentation_resolver::get_footer_graphics_height() {
  std::int32_t v = 0;
  General_spreadsheet_presentation_settings* s = get_settings();
  // Missing settings and a missing or unreadable expression both give 0, so a caller cannot tell
  // them from a stored 0.
  return s && s->get_expression_long(77, v) ? v : 0;
}

std::int32_t Presentation_resolver::get_footer_graphics_height_unit() {
  std::int32_t v = 0;
  General_spreadsheet_presentation_settings* s = get_settings();
  return s && s->get_expression_long(78, v) ? v : 0;
}

bool Presentation_resolver::shows_group_summary_tasks() {
  Presentation_contract& c = contract();
  if (!marked(cache_mark::group_summary)) {
    General_spreadsheet_presentation_settings* s = get_settings();
    // The contract caches the hiding, not the showing: without settings nothing is hidden, and the
    // method returns true.
    c.hide_group_summary_tasks = s && s->hide_group_summary_tasks;
    mark(cache_mark::group_summary);
  }
  return !c.hide_group_summary_tasks;
}

// --- view settings ---

bool Presentation_resolver::get_floating_right_margin() {
  Presentation_contract& c = contract();
  if (!marked(cache_mark::floating_right_margin)) {
    General_spreadsheet_presentation_settings* s = get_settings();
    c.floating_right_margin = s && s->floating_right_margin;
    mark(cache_mark::floating_right_margin);
  }
  return c.floating_right_margin;
}

bool Presentation_resolver::get_save_scroll_position() {
  Presentation_contract& c = contract();
  if (!marked(cache_mark::save_scroll)) {
    General_spreadsheet_presentation_settings* s = get_settings();
    // Without settings the position is saved, whereas the floating right margin is off in the same
    // case.
    c.save_scroll_position = s ? s->is_save_scroll_position_on() : true;
    mark(cache_mark::save_scroll);
  }
  return c.save_scroll_position;
}

bool Presentation_resolver::get_condition_value() {
  Presentation_contract& c = contract();
  if (marked(cache_mark::condition)) return c.condition_value;
  Property_value v;
  // The context item goes before the root, and with neither the condition is false. The result is
  // read as a whole number: 2 counts as true, while 0.5 is cut to 0 and counts as false.
  const qItem* at = c.context_item ? c.context_item.get() : c.root.get();
  // a failed evaluation counts as false
  c.condition_value = at && m_evaluator->evaluate(*at, c.condition_expression, v) && variant_to_long(v) != 0;
  mark(cache_mark::condition);
  return c.condition_value;
}

void Presentation_resolver::set_host_exclusive_server(bool on) {
  if (on == contract().exclusive_server) return;
  contract().set_exclusive_server(on);
  // Only the getter's own mark is cleared. The next get_exclusive_server then runs through once
  // more and, with the host mark set, carries the value into the settings.
  contract_flag_clear(m_contract->cache_flags, cache_mark::exclusive_server);
}

bool Presentation_resolver::get_exclusive_server() {
  Presentation_contract& c = contract();
  if (marked(cache_mark::exclusive_server)) return c.exclusive_server;
  General_spreadsheet_presentation_settings* s = get_settings();
  // The host mark decides the direction: a value from the host is written to the settings,
  // otherwise the settings' value is read, and without settings it is false.
  if (marked(cache_mark::host_exclusive_server)) {
    if (s) s->exclusive_server = c.exclusive_server;
  } else {
    c.exclusive_server = s && s->exclusive_server;
  }
  mark(cache_mark::exclusive_server);
  return c.exclusive_server;
}

void Presentation_resolver::set_host_layout_kind(std::int16_t kind) {
  if (kind == contract().layout_kind) return;
  contract().set_layout_kind(kind);
  // Without this the getter would return early and the new kind would not reach the settings.
  contract_flag_clear(m_contract->cache_flags, cache_mark::layout_kind);
}

std::int16_t Presentation_resolver::get_layout_kind() {
  Presentation_contract& c = contract();
  if (marked(cache_mark::layout_kind)) return c.layout_kind;
  General_spreadsheet_presentation_settings* s = get_settings();
  if (marked(cache_mark::host_layout_kind)) {
    // The kinds 2, 3, 4 and 5 are written as 0, 180, 90 and 270 degrees; another kind leaves the
    // stored orientation as it is.
    if (s) switch (c.layout_kind) {
        case 2:
          s->orientation = 0;
          break;
        case 3:
          s->orientation = 180;
          break;
        case 4:
          s->orientation = 90;
          break;
        case 5:
          s->orientation = 270;
          break;
        default:
          break;
      }
  } else if (!s) {
    c.layout_kind = 2;
  } else {
    const std::uint32_t o = s->orientation;
    // Angles between the quarter turns go up to the next one: 45 gives kind 4, 91 gives kind 3,
    // and 181 or more gives kind 5. At the exact quarter turns this reverses the table above.
    c.layout_kind = o == 0 ? 2 : o <= 90 ? 4 : o <= 180 ? 3 : 5;
  }
  mark(cache_mark::layout_kind);
  return c.layout_kind;
}

void Presentation_resolver::set_host_painter_flags(Painter_display flags) { contract().set_painter_flags(flags); }

// The flags are put together again at each call; the marks set here do not shorten the way, so a
// change in the settings shows at once.
Painter_display Presentation_resolver::get_painter_flags() {
  Presentation_contract& c = contract();
  General_spreadsheet_presentation_settings* s = get_settings();
  // Both host blocks must run before c.painter_flags is reset below, because the host's value is
  // read from that same field.
  if (marked(cache_mark::host_grid_lines)) {
    if (s) s->hide_grid_lines = c.painter_flags != Painter_display::all ? 1 : 0;
    mark(cache_mark::grid_lines);
  }
  if (marked(cache_mark::host_navigation_lines)) {
    if (s) s->hide_navigation_lines = c.painter_flags != Painter_display::all;
    mark(cache_mark::navigation_lines);
  }
  // The set starts complete and flags are only taken away, so without settings everything is
  // drawn.
  c.painter_flags = Painter_display::all;
  mark(cache_mark::grid_lines);
  mark(cache_mark::navigation_lines);
  if (!s) return c.painter_flags;
  if (s->hide_grid_lines) c.painter_flags &= ~Painter_display::grid_lines;
  if (s->hide_navigation_lines) c.painter_flags &= ~Painter_display::navigation_lines;
  std::int32_t v = 0;
  if (s->get_expression_long(view_option::hide_tree_icons, v) && v != 0)
    c.painter_flags &= ~Painter_display::tree_icons;
  if (s->draw_not_editable_mark_disabled) c.painter_flags &= ~Painter_display::not_editable_mark;
  return c.painter_flags;
}

// Each bit of out.mask says that the fields belonging to it were given; the other fields stay at
// their defaults. The result is false without settings or when no field was given.
bool Presentation_resolver::get_default_cell_style(Default_cell_style& out) {
  out = Default_cell_style{};
  General_spreadsheet_presentation_settings* s = get_settings();
  if (!s) return false;
  const std::uint16_t f = s->style_flags;
  if (f & 0x1) {
    out.mask |= 0x1;
    out.group1_value1 = s->style1_value1;
    out.group1_value3 = s->style1_value3;
    out.group1_value2 = s->style1_value2;
    // Bit 2 is the option of the first group and bit 3 that of the second, and each is read only
    // when its group is on. Flags of 0x5 give mask 0x1 with the option set, while 0x4 alone gives
    // nothing.
    out.group1_option = (f >> 2) & 1;
  }
  if (f & 0x2) {
    out.mask |= 0x2;
    out.group2_value1 = s->style2_value1;
    out.group2_value3 = s->style2_value3;
    out.group2_value2 = s->style2_value2;
    out.group2_option = (f >> 3) & 1;
  }
  // The bit numbers part here: 0x10 in the style flags becomes 0x4 in the mask.
  if (f & 0x10) {
    out.mask |= 0x4;
    out.further_value = s->style_further;
  }
  // One byte of the field is left for the closing zero. When the name is too long, n steps back
  // while the byte at n continues a UTF-8 character, so that character is dropped whole: with room
  // for 31 bytes and a three-byte character starting at byte 30, n ends at 30.
  if (const std::string* name = s->get_expression_def(59)) {
    // cut to the field, never in the middle of a character
    std::size_t n = std::min(name->size(), sizeof out.font_name - 1);
    while (n > 0 && n < name->size() && (static_cast<unsigned char>((*name)[n]) & 0xc0) == 0x80) --n;
    std::memcpy(out.font_name, name->data(), n);
    out.font_name[n] = 0;
    out.mask |= 0x8;
  }
  std::int32_t v = 0;
  if (s->get_expression_long(60, v)) {
    out.font_size = static_cast<std::uint16_t>(v);
    out.mask |= 0x10;
  }
  // Each entry joins an expression number to its bit in font_style and its bit in the mask.
  const struct {
    int number;
    std::uint8_t bit;
    std::uint32_t mask;
  } styles[] = {{61, 1, 0x20}, {62, 2, 0x40}, {63, 4, 0x80}};
  for (const auto& st : styles)
    if (s->get_expression_long(st.number, v)) {
      // An expression that is there with the value 0 clears the style bit but still sets the mask,
      // so a style switched off differs from one not given.
      out.font_style = static_cast<std::uint8_t>(v ? out.font_style | st.bit : out.font_style & ~st.bit);
      out.mask |= st.mask;
    }
  if (s->get_expression_long(65, v)) {
    out.font_color = static_cast<std::uint32_t>(v);
    out.mask |= 0x100;
  }
  if (s->get_expression_long(66, v)) {
    out.background_color = static_cast<std::uint32_t>(v);
    out.mask |= 0x200;
  }
  return out.mask != 0;
}

const std::string& Presentation_resolver::get_pattern_name() {
  mark(cache_mark::pattern_name);
  return contract().pattern_name;
}

Presentation_header* Presentation_resolver::get_pattern_header() {
  Presentation_contract& c = contract();
  if (marked(cache_mark::pattern_header)) return c.pattern_header;
  const std::string& name = get_pattern_name();
  c.pattern_header = name.empty() ? nullptr : m_library->get_presentation(Presentation_signature_string(name));
  // The mark is set for a null as well, so a pattern that is not found is not looked up again
  // while the mark stands.
  mark(cache_mark::pattern_header);
  return c.pattern_header;
}

// --- options item source ---

const std::string& Presentation_resolver::get_options_source() {
  Presentation_contract& c = contract();
  // The combo host's text is taken over at each call, before the mark is asked, and the settings
  // are not read. The reference returned leads to the contract's own string, which a later call
  // may change.
  if (option(contract_option::combo_host)) return c.options_source = c.given_options_source;
  if (marked(cache_mark::options_source)) return c.options_source;
  if (General_spreadsheet_presentation_settings* s = get_settings()) {
    const std::string* e = s->get_expression_def(setting_expr::options_item_source);
    c.options_source = e ? *e : std::string();
  }
  // Without settings the text held so far stays, and it too is marked as read.
  mark(cache_mark::options_source);
  return c.options_source;
}

namespace {

enum Lexem { lex_end = 0, lex_name = 50, lex_keyword = 1071, lex_dot = 180, lex_equal = 140, lex_other = 800 };

// The lexer holds only a view, so the source string must outlive it and the word taken from it.
// After next, start is the first character of the lexem and at the one behind it; the parsers
// below cut the text at start. The word changes only when a name or keyword is read.
struct Options_lexer {
  explicit Options_lexer(std::string_view source) noexcept : text(source) {}

  std::string_view text;
  std::size_t at = 0;
  std::size_t start = 0;
  std::string_view word;

  static bool name_char(char ch, bool first) {
    // isalpha and isdigit are defined for the values of unsigned char only; a plain char may be
    // negative for letters beyond ASCII.
    const auto c = static_cast<unsigned char>(ch);
    return std::isalpha(c) || ch == '_' || (!first && std::isdigit(c));
  }
  // White space, line ends and comments (' to the end of the line) are skipped.
  int next() {
    // After a comment the loop starts over, because more white space or another comment may
    // follow.
    for (;;) {
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
      if (at < text.size() && text[at] == '\'') {
        while (at < text.size() && text[at] != '\n') ++at;
        continue;
      }
      break;
    }
    start = at;
    if (at >= text.size()) return lex_end;
    const char ch = text[at];
    if (name_char(ch, true)) {
      while (at < text.size() && name_char(text[at], false)) ++at;
      word = text.substr(start, at - start);
      // Only the text's side is put in lower case, so k has to be given in lower case; Set, SET
      // and set are all the keyword.
      auto is = [&](std::string_view k) {
        return word.size() == k.size() &&
               std::equal(word.begin(), word.end(), k.begin(), [](char a, char b) { return std::tolower(a) == b; });
      };
      return is("set") ? lex_keyword : lex_name;
    }
    // Any other character is a lexem of its own, so each call moves on by at least one character
    // until the end.
    ++at;
    if (ch == '.') return lex_dot;
    if (ch == '=') return lex_equal;
    return lex_other;
  }
};

// Reads "[Set] object.Type =" and leaves the lexer after the operator.
bool read_options_head(Options_lexer& lex, std::string& type_name, std::size_t& operator_start) {
  int l = lex.next();
  if (l == lex_keyword) l = lex.next();
  // The conditions are read from left to right and each takes one lexem, so their order is the
  // grammar. The word set is a keyword and cannot serve as the object or type name.
  if (l != lex_name || lex.next() != lex_dot || lex.next() != lex_name) return false;
  // The word still belongs to the last name read, the one after the dot.
  type_name = std::string(lex.word);
  if (lex.next() != lex_equal) return false;
  operator_start = lex.start;
  return true;
}

}  // namespace

bool Presentation_resolver::parse_options_source_head(const std::string& text, std::string& head) {
  Options_lexer lex{text};
  std::string type;
  std::size_t op = 0;
  if (!read_options_head(lex, type, op)) return false;
  // The head ends before the equal sign and keeps the blanks in front of it: "Set Box.Task =
  // self.Owner" gives "Set Box.Task ".
  head = text.substr(0, op);
  return true;
}

bool Presentation_resolver::parse_options_source(const std::string& text, std::string& value_expression,
                                                 std::string& type_name) {
  Options_lexer lex{text};
  std::size_t op = 0;
  if (!read_options_head(lex, type_name, op)) return false;
  // This lexem is read only to find where the value begins and that there is one. The rest is
  // taken as written to the end of the text: "Box.Task = self.Owner" gives the expression
  // self.Owner and the type Task. On a false result type_name may already have been written.
  if (lex.next() == lex_end) return false;
  value_expression = text.substr(lex.start);
  return true;
}

std::string Presentation_resolver::get_source_text() {
  std::string head;
  // A source that does not begin with a proper head gives an empty text.
  return parse_options_source_head(get_options_source(), head) ? head : std::string();
}

qItem* Presentation_resolver::get_options_item() {
  Presentation_contract& c = contract();
  std::string expression, type;
  if (!parse_options_source(get_options_source(), expression, type)) return nullptr;
  // A combo host evaluates the expression on its collector item, other hosts on the root; without
  // that item there is no options item.
  const qItem* at = option(contract_option::combo_host) ? c.collector_item.get() : c.root.get();
  if (!at) return nullptr;
  Property_value v;
  if (!m_evaluator->evaluate(*at, expression, v) || v.kind() != Property_kind::item_ref) return nullptr;
  // the item is found by its id, never by an address taken from a value
  qItem* item = m_store->find_item(*v.as_item_ref());
  // The type named in the source works as a check: the item found must be of exactly that type
  // name and not deleted, otherwise the result is null.
  return item && !item->is_deleted() && item->GetType().GetName() == type ? item : nullptr;
}

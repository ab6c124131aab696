// The members of "Presentation" that open and close rows, read and write the
// expand state of single items, copy another presentation's expand state,
// ask the windows to select an item after a refresh, take the presentation's
// current contents out, load a named columns preset and work on the graphic
// column.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store/items_path.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/vudure/graphics_container.h"
#include "platform/vudure/shape_manager.h"
#include "spreadsheet/presentation/knob_interface.h"
#include "spreadsheet/presentation/path_expansion.h"
#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/tree_definition_container.h"
#include "spreadsheet/presentation/presentation_script.h"
#include "spreadsheet/presentation/tree_expansion.h"

namespace {

// Nothing gives null, and its meaning is left to the caller: ExpandItem and the item flag members
// then do nothing, RefreshAndSelect refreshes without a start item. A plain value, or an object
// whose platform target is not an item, raises a type mismatch.
kernel::qItem* item_of(std::string_view member, const basic_value& value) {
  // Tested before the cast below, which dereferences the object.
  if (value.is_object() && !value.object()) return nullptr;
  if (value.is_object())
    if (auto* item = dynamic_cast<kernel::qItem*>(value.object()->platform_target())) return item;
  throw basic_exeption(basic_error::type_mismatch, std::string(member) + ": the argument must be an item");
}

// Nothing is no path (null); any other value but a path is refused.
const kernel::iItems_path* items_path_of(std::string_view member, const basic_value& value) {
  if (value.is_object() && !value.object()) return nullptr;
  // The path is the Basic object itself, so the cast is on the object and not on its platform
  // target as in `item_of`. The pointer is borrowed from the argument and must not be kept after
  // the call.
  if (value.is_object())
    if (auto* path = dynamic_cast<const kernel::iItems_path*>(value.object().get())) return path;
  throw basic_exeption(basic_error::type_mismatch, std::string(member) + ": the argument must be an ItemsPath");
}

// A missing optional argument reads as empty text, which `basic_filter` takes as no filter.
std::string text_of(std::span<basic_value> args, std::size_t at) { return args.size() > at ? args[at].to_string() : ""; }

// The number a filter result stands for: numbers and spans by their long
// value, a text by its leading decimal digits, everything else 0.
std::int32_t filter_number(const basic_value& v) {
  // A text "12abc" gives 12, while "abc" and "-5" give 0 because a sign is not a digit. The number
  // -5 stays -5 and so passes a filter.
  switch (v.kind()) {
    case value_kind::boolean:
    case value_kind::integer:
    case value_kind::number:
    case value_kind::currency:
    case value_kind::date:
    case value_kind::span:
      return v.to_long();
    case value_kind::string: {
      const std::string s = v.to_string();
      // The sum is 64 bits wide and the loop stops once it reaches 0x7fffffff, so one more digit
      // cannot overflow it. "99999999999" stops at 9999999999 after ten digits and is then cut to
      // 2147483647.
      std::int64_t n = 0;
      for (std::size_t i = 0; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && n < 0x7fffffff; ++i)
        n = n * 10 + (s[i] - '0');
      return static_cast<std::int32_t>(std::min<std::int64_t>(n, 0x7fffffff));
    }
    default:
      return 0;
  }
}

// A group passes a filter expression when it gives a non-zero number on the
// group entry's item; an entry without an item passes, and so does one whose
// evaluation fails.
tree_expansion::Group_filter basic_filter(kernel::iData_set& set, const std::string& expression) {
  if (expression.empty()) return {};
  // The data set is captured by reference and the expression by copy, so the filter must not
  // outlive the set. `walk_rows` uses it within a single walk.
  return [&set, expression](int group) {
    kernel::Index_cursor at;
    kernel::qItem* item = set.find_group_entry(group, at) && at.item() ? at.item()->item : nullptr;
    Viz_interpreter* interpreter = thread_interpreter();
    // Without an interpreter on the thread nothing can be evaluated, and the group passes as well.
    if (!item || !interpreter) return true;
    // The expression runs on the object the binder gives for the item, or on a plain target object
    // around the item when there is no binder or it gives none.
    try {
      Basic_object_binder* binder = interpreter->object_binder();
      basic_object_ref self = binder ? binder->bind(*item) : nullptr;
      if (!self) self = std::make_shared<Basic_target_object>(*item);
      return filter_number(interpreter->Evaluate(expression, basic_value::from_object(self))) != 0;
    } catch (const std::exception&) {
      // An error in a script's filter therefore widens the walk to this group; it does not reach
      // the script as an error.
      return true;
    }
  };
}

// Each group a walk changes is recorded in the lookup by its path, unless its
// entry is kept out of the lookup.
tree_expansion::Record lookup_recorder(Presentation_resolver& resolver, kernel::iData_set& set) {
  // Both the resolver and the set are captured by reference, so callers keep them in locals that
  // live until the walk is over.
  return [&resolver, &set](int group, bool open) {
    kernel::Index_cursor at;
    // A group without an entry in the index falls back to the entry saved with the group itself,
    // so its flags can still be checked.
    const kernel::Tree_data_item* entry =
        set.find_group_entry(group, at) ? at.item() : &set.groups()[static_cast<std::size_t>(group)].saved;
    if (entry && (entry->flags2 & kernel::tree_flags2::not_in_expand_lookup)) return;
    kernel::CE_Lookup* lookup = resolver.get_expand_lookup();
    if (!lookup) return;
    const std::string path = set.group_path(group);
    // The list holds the closed groups, and an open group is one that is absent. Erasing first
    // keeps a path from being listed twice: closing group P two times leaves one P, and opening it
    // afterwards leaves none.
    std::erase(lookup->collapsed, path);
    if (!open) lookup->collapsed.push_back(path);
  };
}

// An element is found by type code and id; the open bit matters where the key is handed to the
// lookup's expand or collapse. The readers in `item_flag` use the first two fields alone.
kernel::CE_Lookup_key lookup_key(const kernel::qItem& item, bool open) {
  kernel::CE_Lookup_key key;
  key.type_code = item.GetType().GetId();
  key.id = item.GetId();
  key.flags = open ? kernel::CE_Lookup_key::open : 0;
  return key;
}

// The contract's source becomes a tree definition built in memory over the
// root item (kind 5), which source resolution takes first and derived
// contracts keep; it is resolved again on next use. The rows in use stay
// until the hosts refresh.
void set_memory_tree(Presentation_contract& c, kernel::qItem& root, const std::string& row_type) {
  c.source_item = kernel::qItem_ptr();
  c.memory_tree_root = kernel::qItem_ptr(&root);
  c.memory_tree_row_type = row_type;
  // The kind, the two cached pointers and the marks have to be reset together. `set_memory_tree`
  // is followed by `get_auto_code` in `set_tree_definition`, which must resolve against the new
  // root and not return what was cached for the former source.
  c.source_kind = Source_kind::unresolved;
  c.auto_code = nullptr;
  c.collector_instructions = nullptr;
  for (std::uint32_t mark : {contract_mark::source, contract_mark::collector}) {
    // The mark and its attempted counterpart both go, for the source as well as the collector, so
    // that an earlier attempt does not stand in the way of a new one.
    contract_flag_clear(c.cache_flags, mark);
    contract_flag_clear(c.cache_flags, contract_mark::attempted(mark));
  }
}

using Args = std::span<basic_value>;

// The walks need rows and a source other than a collector item.
kernel::iData_set* walk_set(Presentation_script_object& self, bool need_rows) {
  // Null means there is nothing to walk, and the callers return quietly on it. A set that is
  // returned also proves that the contract exists, which `finish_walk` and `select_after_refresh`
  // rely on when they use it unchecked.
  Presentation_contract* c = self.contract();
  if (!c || !c->data_set || c->source_kind == Source_kind::collector_item) return nullptr;
  // RefreshAndSelect passes false here, as it refreshes a presentation without rows too; the
  // members that open or close rows pass true.
  if (need_rows && c->data_set->get_active_set().count() == 0) return nullptr;
  return c->data_set.get();
}

// After a walk: the index once, an expand state left empty read again, the windows.
void finish_walk(Presentation_script_object& self, Presentation_resolver& r, kernel::iData_set& set, int changed,
                 std::uint32_t code) {
  // The walk reports how many groups it changed, and the collapse state is applied once for them
  // all. With no change this step is skipped, but the refresh below is still asked for.
  if (changed > 0) set.apply_collapse_state();
  Presentation_contract* c = self.contract();
  // This has to come after the walk, since recording an opened group removes its path and can take
  // the last entry out of the lookup.
  if (c->expand_lookup && c->expand_lookup->is_empty()) r.reset_expand_lookup();
  self.refresh_hosts(code);
}

// The windows refresh and make the item's row current.
void select_after_refresh(Presentation_script_object& self, kernel::qItem* item) {
  // Needs a contract, which callers ensure through `walk_set`. The item may be null, which leaves
  // the contract without a start item.
  Presentation_contract* c = self.contract();
  c->set_mode_flags(contract_option::start_from_item);
  contract_flag_set(c->option_flags, contract_option::refresh_from_selection);
  contract_flag_clear(c->option_flags, contract_option::refresh_reselect);
  c->start_item = kernel::qItem_ptr(item);
  // Asked for last, so that the windows find the flags and the start item already in the contract
  // when they refresh.
  self.refresh_hosts(presentation_refresh::select_after_refresh);
}

// The same presentation on another source: a contract of its own.
std::optional<Presentation_resolver> for_source(Presentation_script_object& self, const basic_value& source) {
  // The new resolver shares the library, store and evaluator, but setting its source leaves the
  // contract of the window untouched. A source argument that is no item raises no error; the new
  // contract is then simply given no source.
  Presentation_contract* c = self.contract();
  std::optional<Presentation_resolver> r = c ? self.resolver() : std::nullopt;
  if (!r) return std::nullopt;
  Presentation_resolver other(c->presentation_name, r->library(), r->store(), r->evaluator());
  other.contract().presentation_id = c->presentation_id;
  if (source.is_object() && source.object())
    if (auto* item = dynamic_cast<kernel::qItem*>(source.object()->platform_target())) other.contract().set_source(item);
  return other;
}

// CollapseAll, ExpandAll [filter]; CollapseOnLevel level; ExpandToLevel level [filter].
void walk_rows(Presentation_script_object& self, Args args, bool collapse, bool by_level) {
  // ExpandAll is thus ExpandToLevel with 64. The position of the filter shifts with the level:
  // ExpandToLevel 3, f reads level 3 and filter f from the second argument, while ExpandAll f
  // reads f from the first.
  const std::int32_t level = by_level ? args[0].to_long() : 64;
  const std::string filter = text_of(args, by_level ? 1 : 0);
  kernel::iData_set* set = walk_set(self, true);
  std::optional<Presentation_resolver> r = set ? self.resolver() : std::nullopt;
  if (!r) return;
  const tree_expansion::Record record = lookup_recorder(*r, *set);
  if (collapse) {
    // CollapseOnLevel takes a single argument, so it has no filter to pass on.
    const int changed = by_level ? tree_expansion::collapse_on_level(*set, level, record)
                                 : tree_expansion::collapse_all(*set, basic_filter(*set, filter), record);
    finish_walk(self, *r, *set, changed, presentation_refresh::rows_collapsed);
  } else {
    // ExpandToLevel with zero or a negative level changes nothing and asks for no refresh.
    if (level <= 0) return;
    const int changed = tree_expansion::expand_to_level(*set, level, basic_filter(*set, filter), record);
    finish_walk(self, *r, *set, changed, presentation_refresh::rows_expanded);
  }
}

// Groups opened below the item are reported to the recorder as open, so the expand lookup follows
// the rows.
void expand_item(Presentation_script_object& self, std::string_view name, Args args, basic_value&) {
  kernel::qItem* item = item_of(name, args[0]);
  kernel::iData_set* set = item ? walk_set(self, true) : nullptr;
  std::optional<Presentation_resolver> r = set ? self.resolver() : std::nullopt;
  if (!r) return;
  const tree_expansion::Record record = lookup_recorder(*r, *set);
  path_expansion::Data_set_rows rows(*set, [&record](int group) { record(group, true); });
  // The search comes first because `open_subtree` gets no item and works from the row found in
  // `rows`. An item that no row shows ends the call without a refresh.
  if (!path_expansion::find_item(rows, item)) return;
  (void)path_expansion::open_subtree(rows);
  Presentation_contract* c = self.contract();
  if (c->expand_lookup && c->expand_lookup->is_empty()) r->reset_expand_lookup();
  self.refresh_hosts(presentation_refresh::rows_expanded);
}

// An item's expand or summary-hidden flag in the lookup: set (two arguments) or read.
enum class Item_flag { set_expanded, set_hidden, get_expanded, get_hidden };
// The arguments are converted before the lookup is fetched, so a wrong type is refused even when
// the window is gone. None of the four cases calls `refresh_hosts`: a script that sets flags has
// to bring about the refresh by another member.
void item_flag(Presentation_script_object& self, std::string_view name, Args args, basic_value& result,
               Item_flag which) {
  const bool setter = which == Item_flag::set_expanded || which == Item_flag::set_hidden;
  kernel::qItem* item = item_of(name, args[0]);
  // The readers are called with one argument, so the second may be touched for the setters alone.
  const bool value = setter && args[1].to_bool();
  // Set ahead of the early return below, so that a null item or a missing lookup reads as 0.
  if (!setter) result = basic_value::from_int(0);
  std::optional<Presentation_resolver> r = self.contract() && item ? self.resolver() : std::nullopt;
  kernel::CE_Lookup* lookup = r ? r->get_expand_lookup() : nullptr;
  if (!lookup) return;
  const kernel::CE_Lookup_key key = lookup_key(*item, value);
  // This points to the lookup's own element, or is null when the item has none. Take it again if a
  // change to the lookup is ever placed between here and its use.
  kernel::CE_Lookup_key* element = lookup->get_element(key.type_code, key.id);
  if (which == Item_flag::set_expanded) {
    if (value)
      lookup->expand(key);
    else
      lookup->collapse(key);
    if (lookup->is_empty()) r->reset_expand_lookup();
  } else if (which == Item_flag::set_hidden) {
    // An item without an element is left alone: hiding its summary creates none. For an existing
    // element one bit changes and the open bit keeps its value.
    if (element)
      element->flags = static_cast<std::uint8_t>(value ? element->flags | kernel::CE_Lookup_key::summary_hidden
                                                       : element->flags & ~kernel::CE_Lookup_key::summary_hidden);
  } else {
    const std::uint8_t bit =
        which == Item_flag::get_expanded ? kernel::CE_Lookup_key::open : kernel::CE_Lookup_key::summary_hidden;
    // An item the lookup has no element for reads as 0 for both flags.
    result = basic_value::from_int(element && (element->flags & bit) ? 1 : 0);
  }
}

// Nothing is accepted and does nothing, while a plain value or an object of another type raises a
// type mismatch. The windows are not asked to refresh.
void copy_expand_info(Presentation_script_object& self, std::string_view name, Args args, basic_value&) {
  if (!args[0].is_object())
    throw basic_exeption(basic_error::type_mismatch, std::string(name) + ": the argument must be a Presentation");
  if (!args[0].object()) return;
  auto* source = dynamic_cast<Presentation_script_object*>(args[0].object().get());
  if (!source)
    throw basic_exeption(basic_error::type_mismatch, std::string(name) + ": the argument must be a Presentation");
  std::optional<Presentation_resolver> from = source->resolver();
  if (!from || !from->get_header()) return;
  kernel::CE_Lookup* source_lookup = from->get_expand_lookup();
  std::optional<Presentation_resolver> to = source_lookup ? self.resolver() : std::nullopt;
  kernel::CE_Lookup* target = to ? to->get_expand_lookup() : nullptr;
  // Two objects can lead to one and the same lookup, and then there is nothing to copy.
  if (!target || target == source_lookup) return;
  // The state is replaced, not merged: with A closed in the target and B closed in the source, B
  // alone is closed afterwards.
  target->collapsed = source_lookup->collapsed;
  target->keys = source_lookup->keys;
}

void expand_and_select(Presentation_script_object& self, std::string_view name, Args args, basic_value&) {
  const kernel::iItems_path* path = items_path_of(name, args[0]);
  kernel::iData_set* set = path ? walk_set(self, true) : nullptr;
  std::optional<Presentation_resolver> r = set ? self.resolver() : std::nullopt;
  if (!r) return;
  std::vector<const kernel::qItem*> items;
  // The items stay owned by the path, which the argument keeps alive during the call.
  for (std::size_t d = 0; d < path->get_path_length(); ++d) items.push_back(path->get_element(d));
  const tree_expansion::Record record = lookup_recorder(*r, *set);
  path_expansion::Data_set_rows rows(*set, [&record](int group) { record(group, true); });
  // If the path cannot be opened, no item is selected and no refresh is asked for.
  if (!path_expansion::open_path(rows, items)) return;
  select_after_refresh(self, path->get_element(items.size() - 1));
}

void refresh_and_select(Presentation_script_object& self, std::string_view name, Args args, basic_value&) {
  // An integer 0 stands for no item, like a missing argument, and must be caught here because
  // `item_of` refuses plain values. A zero of another numeric kind is still refused.
  kernel::qItem* item = args.empty() || (args[0].kind() == value_kind::integer && args[0].to_long() == 0)
                            ? nullptr
                            : item_of(name, args[0]);
  if (!walk_set(self, false)) return;
  select_after_refresh(self, item);
}

void get_tree_definition(Presentation_script_object& self, std::string_view, Args, basic_value& result) {
  // Set first, so that every early way out hands the script Nothing.
  result = basic_value::nothing();
  std::optional<Presentation_resolver> r = self.contract() ? self.resolver() : std::nullopt;
  const kernel::Auto_collector_instructions* code = r ? r->get_auto_code() : nullptr;
  if (code) result = basic_value::from_object(build_tree_preview(*code));
}

// Gives 1 once the definition is stored and 0 on the quiet ways out: no window showing the
// presentation, no preview, no header, or no instructions to compile against.
void set_tree_definition(Presentation_script_object& self, std::string_view name, Args args, basic_value& result,
                         bool for_histogram) {
  Presentation_contract* c = self.contract();
  const Tree_definition_container* preview = tree_definition_argument(name, args[0]);
  result = basic_value::from_int(0);
  if (self.host_count() == 0) return;
  std::optional<Presentation_resolver> r = c && preview ? self.resolver() : std::nullopt;
  kernel::Presentation_header* header = r ? r->get_presentation_header() : nullptr;
  // For a histogram the existing instructions are skipped on purpose of the branch below, which
  // then builds a definition over the root item.
  const kernel::Auto_collector_instructions* code = header && !for_histogram ? r->get_auto_code() : nullptr;
  bool built = false;
  // a definition of kind 5 over the root item: for a histogram always, else
  // where the source has no instructions
  if (header && (for_histogram || (!code && !c->source_item && r->get_source_kind() == Source_kind::unresolved))) {
    (void)r->get_source_kind();  // a source item names the root once resolved
    // A root item set into the contract goes before the contract's own root.
    kernel::qItem* root = c->root_item ? c->root_item.get() : c->root.get();
    const std::string& row_type = preview->preview().row_type;
    // All checks stand before `set_memory_tree`, so a deleted root or a row type unknown to the
    // store leaves the contract as it was.
    if (!root || root->is_deleted() || !r->store().GetEntityType(row_type)) return;
    set_memory_tree(*c, *root, row_type);
    code = r->get_auto_code();  // resolved as kind 5 now, so built when not stored
    // Remembered because `auto_code` then points to the instructions just built, and has to be
    // moved on to the stored ones below.
    built = code != nullptr;
  }
  if (!code) return;
  // in use and stored alike; the windows collect by it when they refresh
  kernel::Auto_collector_instructions* stored =
      kernel::put_auto_collector_instructions(*header, compile_tree_preview(*preview, *code));
  // nothing was collected by the one just built: the contract uses the definition set
  if (built) c->auto_code = stored;
  // A `Presentation_refresh_hold` puts off the refresh for the plain member, but not for the
  // histogram.
  if (for_histogram || !self.refresh_held()) self.refresh_hosts(presentation_refresh::tree);
  result = basic_value::from_int(1);
}

void get_tree_definition_for_source(Presentation_script_object& self, std::string_view, Args args,
                                    basic_value& result) {
  result = basic_value::nothing();
  std::optional<Presentation_resolver> other = for_source(self, args[0]);
  // Reading goes through `find_auto_code`, whereas the setters use `get_auto_code`, which builds
  // instructions when none are stored.
  const kernel::Auto_collector_instructions* code = other && other->get_header() ? other->find_auto_code() : nullptr;
  if (code) result = basic_value::from_object(build_tree_preview(*code));
}

void set_tree_definition_for_source(Presentation_script_object& self, std::string_view name, Args args,
                                    basic_value&) {
  const Tree_definition_container* preview = tree_definition_argument(name, args[0]);
  std::optional<Presentation_resolver> other = preview ? for_source(self, args[1]) : std::nullopt;
  kernel::Presentation_header* header = other ? other->get_header() : nullptr;
  if (!other) return;
  // The preview is compiled against the instructions of the other source, and the result goes into
  // the header that resolver gives. Without instructions nothing is stored, yet the refresh below
  // is still asked for.
  const kernel::Auto_collector_instructions* code = header ? other->get_auto_code() : nullptr;
  if (code) kernel::put_auto_collector_instructions(*header, compile_tree_preview(*preview, *code));
  if (!self.refresh_held()) self.refresh_hosts(presentation_refresh::tree);
}

void set_graphic_column_width(Presentation_script_object& self, std::string_view, Args args, basic_value&) {
  const std::int32_t width = args[0].to_long();
  Presentation_contract* c = self.contract();
  Data_set_spreadsheet_presenter_with_sensors* presenter = c ? c->presenter : nullptr;
  const kernel::Column_preset_definition* preset = presenter ? presenter->column_preset() : nullptr;
  if (!preset) return;
  // The index counts hidden columns too. With a hidden graphic column at 0, a text column at 1 and
  // a visible graphic column at 2, column 2 gets the width and the loop ends, so later graphic
  // columns keep theirs.
  for (std::size_t i = 0; i < preset->columns.size(); ++i) {
    const kernel::Column_definition_record& column = preset->columns[i];
    if (!column.is_visible() || column.type != kernel::Cell_type::graphics) continue;
    presenter->set_column_width(static_cast<int>(i), width, true);
    break;
  }
}

// Adds up the sheets' extent along the time axis in thousandths of a centimetre, cutting the
// fraction per container. A sheet of 12.5 by 3 with horizontal time and one of 4 by 20.25 without
// it give 12500 + 20250 = 32750.
void get_logical_graphics_width(Presentation_script_object& self, std::string_view, Args, basic_value& result) {
  std::int64_t sum = 0;
  Presentation_contract* c = self.contract();
  if (c && c->graphics_containers)
    for (const Graphics_container_entry& entry : *c->graphics_containers) {
      // An entry without a container, or with a shape manager of another class, adds nothing to
      // the sum.
      const auto* manager =
          entry.container ? dynamic_cast<const CTimeLocShapeManager*>(entry.container->get_shape_manager()) : nullptr;
      if (!manager) continue;
      double width = 0, height = 0;
      manager->GetSheetCmSize(width, height);
      // time along x: the sheet's width, else its height
      sum += static_cast<std::int64_t>((manager->GetHorzAxeMode() == axis_mode::time_horizontal ? width : height) *
                                       1000);
    }
  result = basic_value::from_int(sum);
}

void load_columns_from_preset(Presentation_script_object& self, std::string_view, Args args, basic_value& result) {
  const std::string preset_name = args[0].to_string();
  result = basic_value::from_int(0);
  // Without a window showing the presentation nothing is loaded, and the script gets 0.
  if (self.host_count() == 0) return;
  std::optional<Presentation_resolver> r = self.resolver();
  kernel::Presentation_header* header = r ? r->get_presentation_header() : nullptr;
  if (!header) return;
  // the presentation's own named preset, else the first a base repository has
  std::unique_ptr<kernel::Column_preset_definition> taken =
      kernel::load_named_column_preset(*header, &r->library(), kernel::column_preset_key(0, {}), preset_name);
  if (!taken) return;
  // The loaded preset still carries the name it was found under. It is cleared before the preset
  // goes into the current content, so that it becomes the columns in use and not another named
  // entry.
  taken->entry_name.clear();
  kernel::put_in_array(*header, header->current_content(), std::move(taken));
  self.refresh_hosts(presentation_refresh::columns);
  result = basic_value::from_int(1);
}

void remove_current_contents(Presentation_script_object& self, std::string_view, Args, basic_value&) {
  std::optional<Presentation_resolver> r = self.resolver();
  kernel::Presentation_header* header = r ? r->get_header() : nullptr;
  if (!header) return;
  // Names the current parts to take out: the unnamed columns preset, the general settings under
  // their default key and, if there is one, the tree definition of the present source.
  std::vector<std::pair<std::int16_t, std::string>> keys = {
      {kernel::component_kind::columns_preset, kernel::column_preset_key(0, {})},
      {kernel::component_kind::general_settings, kernel::General_spreadsheet_presentation_settings{}.key}};
  // A source without a key has no tree definition to name, so the other two parts are removed
  // alone.
  if (std::string tree_key = r->source_key(); !tree_key.empty())
    keys.emplace_back(kernel::component_kind::auto_collector, std::move(tree_key));
  (void)kernel::remove_current_versions(*header, r->library(), keys);
}

using Self = Presentation_script_object;
// Each row gives the name scripts call, the least and greatest argument count, and the handler.
// Handlers read `args[0]` and `args[1]` relying on the least count, so lowering it calls for a
// size check in the handler. The lambdas capture nothing, as they must convert to plain function
// pointers.
constexpr Presentation_member tree_members[] = {
    {"CollapseAll", 0, 1, [](Self& s, std::string_view, Args a, basic_value&) { walk_rows(s, a, true, false); }},
    {"ExpandAll", 0, 1, [](Self& s, std::string_view, Args a, basic_value&) { walk_rows(s, a, false, false); }},
    {"CollapseOnLevel", 1, 1,
     [](Self& s, std::string_view, Args a, basic_value&) { walk_rows(s, a, true, true); }},
    {"ExpandToLevel", 1, 2, [](Self& s, std::string_view, Args a, basic_value&) { walk_rows(s, a, false, true); }},
    {"ExpandItem", 1, 1, expand_item},
    {"SetItemExpanded", 2, 2,
     [](Self& s, std::string_view n, Args a, basic_value& r) { item_flag(s, n, a, r, Item_flag::set_expanded); }},
    {"SetSummaryHidden", 2, 2,
     [](Self& s, std::string_view n, Args a, basic_value& r) { item_flag(s, n, a, r, Item_flag::set_hidden); }},
    {"IsItemExpanded", 1, 1,
     [](Self& s, std::string_view n, Args a, basic_value& r) { item_flag(s, n, a, r, Item_flag::get_expanded); }},
    {"IsSummaryHidden", 1, 1,
     [](Self& s, std::string_view n, Args a, basic_value& r) { item_flag(s, n, a, r, Item_flag::get_hidden); }},
    {"CopyCollapseExpandInfoFromPresentation", 1, 1, copy_expand_info},
    {"ExpandAndSelect", 1, 1, expand_and_select},
    {"RefreshAndSelect", 0, 1, refresh_and_select},
    {"GetTreeDefinition", 0, 0, get_tree_definition},
    {"SetTreeDefinition", 1, 1,
     [](Self& s, std::string_view n, Args a, basic_value& r) { set_tree_definition(s, n, a, r, false); }},
    {"SetTreeDefinitionForHistogram", 1, 1,
     [](Self& s, std::string_view n, Args a, basic_value& r) { set_tree_definition(s, n, a, r, true); }},
    {"GetTreeDefinitionForSource", 1, 1, get_tree_definition_for_source},
    {"SetTreeDefinitionForSource", 2, 2, set_tree_definition_for_source},
    {"SetGraphicColumnWidth", 1, 1, set_graphic_column_width},
    {"GetLogicalGaphicsWidth", 0, 0, get_logical_graphics_width},
    {"LoadColumnsFromPreset", 1, 1, load_columns_from_preset},
    {"RemoveCurrentContents", 0, 0, remove_current_contents},
};

}  // namespace

// The span refers to a table with static storage, so callers may keep it.
std::span<const Presentation_member> presentation_tree_members() { return tree_members; }

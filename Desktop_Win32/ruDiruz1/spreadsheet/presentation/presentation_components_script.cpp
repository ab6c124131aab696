/*
 * Lets Basic scripts read and change the components of a presentation. The object classes answer
 * Count and method calls on their own copies, so an edit reaches a presentation when the script
 * hands the object back through one of the Set or Save members. Those members resolve the
 * presentation's header through the contract, put the edited copy into it and refresh the hosts.
 * An unknown name returns false from the objects, while a known name with unsuitable arguments
 * raises a Basic error.
 */
#include "spreadsheet/presentation/presentation_components_script.h"

#include <algorithm>
#include <string>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/presentation/settings_root_item.h"
#include "spreadsheet/presentation/presentation_script.h"

namespace {

// Demands the exact count. The object methods call it before they index args, so args[0] and
// args[1] are there when they are read.
void expect(std::string_view member, std::span<basic_value> args, std::size_t count) {
  if (args.size() != count)
    throw basic_exeption(basic_error::bad_arguments,
                         std::string(member) + " takes " + std::to_string(count) + " argument(s)");
}

// The item a member is given; a type mismatch for anything else.
const kernel::qItem* item_argument(std::string_view member, const basic_value& value) {
  // Nothing is an object value without an object, so it ends as a null item and raises the
  // mismatch just as a number or a string does.
  const kernel::qItem* item = value.is_object() && value.object()
                                  ? dynamic_cast<const kernel::qItem*>(value.object()->platform_target())
                                  : nullptr;
  if (!item) throw basic_exeption(basic_error::type_mismatch, std::string(member) + ": the argument must be an item");
  return item;
}

}  // namespace

bool Columns_set_object::get_property(std::string_view name, basic_value& out) {
  if (!basic_names_equal(name, "Count")) return false;
  out = basic_value::from_int(static_cast<std::int64_t>(m_preset.columns.size()));
  return true;
}

// The name is settled before anything else, so an unknown member returns false with its arguments
// unchecked and result untouched.
bool Columns_set_object::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  const auto is = [name](std::string_view m) { return basic_names_equal(name, m); };
  const bool setter = is("SetColumnWidth") || is("SetColumnVisible");
  if (!setter && !is("GetColumnName") && !is("GetColumnWidth") && !is("IsColumnVisible")) return false;
  expect(name, args, setter ? 2 : 1);
  const std::int64_t at = args[0].to_int();
  // The sign is tested before the cast to an unsigned type. With 3 columns the indexes 0 to 2
  // pass, and both -1 and 3 raise the error.
  if (at < 0 || static_cast<std::size_t>(at) >= m_preset.columns.size())
    throw basic_exeption(basic_error::bad_arguments, std::string(name) + ": no column " + std::to_string(at));
  kernel::Column_definition_record& column = m_preset.columns[static_cast<std::size_t>(at)];
  // The two setters leave this empty value as their result.
  result = basic_value();
  if (is("GetColumnName")) {
    result = basic_value::from_string(column.name);
  } else if (is("GetColumnWidth")) {
    result = basic_value::from_int(column.width);
  } else if (is("IsColumnVisible")) {
    result = basic_value::from_bool(column.visible);
  } else if (is("SetColumnWidth")) {
    const std::int32_t width = args[1].to_long();
    // Tested before the assignment, so a refused width leaves the column as it was.
    if (width < 0) throw basic_exeption(basic_error::bad_arguments, "SetColumnWidth: a width is 0 or more");
    column.width = width;
  } else {
    column.visible = args[1].to_bool();
  }
  return true;
}

bool General_settings_object::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  const bool get = basic_names_equal(name, "GetExpression");
  if (!get && !basic_names_equal(name, "SetExpression")) return false;
  expect(name, args, get ? 1 : 2);
  const int number = args[0].to_long();
  if (get) {
    // A missing expression reads as an empty text, so a script can't tell it from one that is
    // stored empty.
    const std::string* text = m_settings.get_expression_def(number);
    result = basic_value::from_string(text ? *text : std::string());
  } else {
    // Changes this object's copy; the presentation gets the text when the object is passed to
    // SetGeneralSettings.
    m_settings.expressions[number] = args[1].to_string();
    result = basic_value();
  }
  return true;
}

bool Id_filter_object::get_property(std::string_view name, basic_value& out) {
  if (!basic_names_equal(name, "Count")) return false;
  out = basic_value::from_int(static_cast<std::int64_t>(m_filter.ids.size()));
  return true;
}

bool Id_filter_object::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  const auto is = [name](std::string_view m) { return basic_names_equal(name, m); };
  // Add, Remove and RemoveAll return this empty value whether or not they changed the list.
  result = basic_value();
  if (is("RemoveAll")) {
    expect(name, args, 0);
    m_filter.ids.clear();
    return true;
  }
  if (!is("Add") && !is("Remove") && !is("Contains")) return false;
  expect(name, args, 1);
  const kernel::qItem* item = item_argument(name, args[0]);
  const kernel::Item_id id = item->GetId();
  // The one search serves all three members. Adding an id already listed and removing one that is
  // absent do nothing, so Add never lists an id twice.
  const auto at = std::find(m_filter.ids.begin(), m_filter.ids.end(), id);
  if (is("Contains"))
    result = basic_value::from_bool(at != m_filter.ids.end());
  else if (is("Add") && at == m_filter.ids.end())
    m_filter.ids.push_back(id);
  else if (is("Remove") && at != m_filter.ids.end())
    m_filter.ids.erase(at);
  return true;
}

bool Grid_row_attributes_set_object::get_property(std::string_view name, basic_value& out) {
  if (!basic_names_equal(name, "Count")) return false;
  out = basic_value::from_int(static_cast<std::int64_t>(m_rows.attributes.size()));
  return true;
}

bool Grid_row_attributes_set_object::call_method(std::string_view name, std::span<basic_value> args,
                                                 basic_value& result) {
  const auto is = [name](std::string_view m) { return basic_names_equal(name, m); };
  if (!is("Contains") && !is("GetAttribute") && !is("GetRowHeight")) return false;
  expect(name, args, 1);
  const kernel::qItem* item = item_argument(name, args[0]);
  // an item's row is kept under its id (the key the table writes)
  const kernel::Item_id id = item->GetId();
  // The text must match what grid_row_key builds for item rows, or the lookup misses: an item with
  // origin 1 and number 42 is kept under "item 1:42".
  const auto at = m_rows.attributes.find("item " + std::to_string(id.origin) + ":" + std::to_string(id.number));
  const bool found = at != m_rows.attributes.end();
  // The row height is the low 16 bits of the attribute times 10. A value of 0x10019 has 0x19, that
  // is 25, in those bits and gives 250; the higher bits are seen through GetAttribute alone.
  if (is("Contains"))
    result = basic_value::from_bool(found);
  else if (is("GetAttribute"))
    result = basic_value::from_int(found ? at->second : 0);
  else
    result = basic_value::from_int(found ? static_cast<std::int64_t>(at->second & 0xffff) * 10 : 0);
  return true;
}

// Nothing gives null, so that callers can treat it as "no component", while an object of another
// class falls through to the error. The pointer leads into the object the value holds and is good
// only as long as that object lives.
template <class T>
const T* script_component_argument(std::string_view member, const basic_value& value) {
  if (value.is_object() && !value.object()) return nullptr;
  if (value.is_object())
    if (const auto* object = dynamic_cast<const T*>(value.object().get())) return object;
  throw basic_exeption(basic_error::type_mismatch,
                       std::string(member) + ": the argument must be a " + std::string(T::type_name));
}

// The template's body is in this source file, so a component type used from elsewhere needs an
// explicit instantiation here to link.
template const Columns_set_object* script_component_argument<Columns_set_object>(std::string_view,
                                                                                  const basic_value&);
template const General_settings_object* script_component_argument<General_settings_object>(std::string_view,
                                                                                            const basic_value&);
template const Id_filter_object* script_component_argument<Id_filter_object>(std::string_view, const basic_value&);

// --- the members of "Presentation" ---

namespace {

using Args = std::span<basic_value>;

// Nothing is returned when there is no contract, resolver or filter. The resolver puts an empty or
// pattern-made filter into the header when it finds none, so this read may add a component to the
// presentation.
void get_id_filter(Presentation_script_object& self, std::string_view, Args, basic_value& result) {
  result = basic_value::nothing();
  std::optional<Presentation_resolver> r = self.contract() ? self.resolver() : std::nullopt;
  if (const kernel::Id_presentation_filter* filter = r ? r->get_id_filter() : nullptr)
    result = basic_value::from_object(std::make_shared<Id_filter_object>(*filter));
}

// Returns 1 when the filter was put and 0 when there is no host, no header or the argument is
// Nothing. The argument is converted first, so a wrong type raises its error even without a host.
void set_id_filter(Presentation_script_object& self, std::string_view name, Args args, basic_value& result) {
  Presentation_contract* c = self.contract();
  const Id_filter_object* filter = script_component_argument<Id_filter_object>(name, args[0]);
  result = basic_value::from_int(0);
  if (self.host_count() == 0 || !filter) return;
  std::optional<Presentation_resolver> r = c ? self.resolver() : std::nullopt;
  kernel::Presentation_header* header = r ? r->get_presentation_header() : nullptr;
  if (!header) return;
  // The contract is pointed at the component header_put returns, not at the script's copy, which
  // may go away with its object. A header here implies a contract, so c needs no further test.
  c->id_filter = static_cast<kernel::Id_presentation_filter*>(kernel::header_put(*header, filter->filter()));
  if (!self.refresh_held()) self.refresh_hosts(presentation_refresh::tree);
  result = basic_value::from_int(1);
}

// Nothing is accepted and clears the root item. The arguments are checked before the contract, so
// a bad item raises an error even when there is no contract to change.
void set_root_item(Presentation_script_object& self, std::string_view, Args args, basic_value& result) {
  Presentation_contract* c = self.contract();
  kernel::qItem* item = nullptr;
  // The item is assigned inside the condition: a non-null object must turn out to be an item,
  // while an object value that is Nothing skips the cast and leaves item null.
  if (!args[0].is_object() ||
      (args[0].object() && !(item = dynamic_cast<kernel::qItem*>(args[0].object()->platform_target()))))
    throw basic_exeption(basic_error::type_mismatch, "SetRootItem: the argument must be an item");
  if (item && item->is_deleted())
    throw basic_exeption(basic_error::bad_arguments, "SetRootItem: the item \"" + item->GetName() + "\" is deleted");
  result = basic_value();
  if (!c) return;
  c->set_root_item(item);
  // the settings are resolved again and then carry the root item
  c->settings = nullptr;
  contract_flag_clear(c->cache_flags, contract_mark::settings);
  // The attempt has to be forgotten as well, or get_settings would take the null pointer for a
  // finished search and return it.
  contract_flag_clear(c->cache_flags, contract_mark::attempted(contract_mark::settings));
  std::optional<Presentation_resolver> r = self.resolver();
  const kernel::General_spreadsheet_presentation_settings* settings = r ? r->get_settings() : nullptr;
  kernel::Presentation_header* header = settings ? r->get_presentation_header() : nullptr;
  if (!header) return;
  // The root is written into a copy, which header_put then places in the header. Without an item
  // both the id and the type id become 0.
  kernel::General_spreadsheet_presentation_settings with_root(*settings);
  kernel::set_root_item_id(with_root, item ? static_cast<std::int32_t>(item->GetId().number) : 0);
  kernel::set_root_item_type_id(with_root, item ? item->GetType().GetId() : 0);
  c->settings = static_cast<kernel::General_spreadsheet_presentation_settings*>(kernel::header_put(*header, with_root));
}

// The true asks for an empty set to be made when there is none, so Nothing is left for a missing
// contract, header or source key.
void get_grid_row_attributes(Presentation_script_object& self, std::string_view, Args, basic_value& result) {
  result = basic_value::nothing();
  std::optional<Presentation_resolver> r = self.contract() ? self.resolver() : std::nullopt;
  if (const kernel::Grid_rows_attributes* rows = r ? r->get_grid_rows_attributes(true) : nullptr)
    result = basic_value::from_object(std::make_shared<Grid_row_attributes_set_object>(*rows));
}

void get_columns_set(Presentation_script_object& self, std::string_view, Args, basic_value& result) {
  result = basic_value::nothing();
  Presentation_contract* c = self.contract();
  std::optional<Presentation_resolver> r = c ? self.resolver() : std::nullopt;
  if (!r) return;
  // resolved again, not the cached one
  c->preset = nullptr;
  if (const kernel::Column_preset_definition* preset = r->get_column_preset())
    result = basic_value::from_object(std::make_shared<Columns_set_object>(*preset));
}

// The script gets a copy of the settings as resolved now; later changes to the presentation don't
// show in it.
void get_general_settings(Presentation_script_object& self, std::string_view, Args, basic_value& result) {
  result = basic_value::nothing();
  std::optional<Presentation_resolver> r = self.contract() ? self.resolver() : std::nullopt;
  if (!r) return;
  if (const kernel::General_spreadsheet_presentation_settings* settings = r->get_settings())
    result = basic_value::from_object(std::make_shared<General_settings_object>(*settings));
}

// SetColumnsSet set [invalidate], SetGeneralSettings settings, SaveColumnsAsPreset set name.
enum class Component_put { columns, settings, preset };
// Does the work of three members. The arguments are all converted before anything is changed; then
// the result is 0 for no host, a Nothing component or no header, and 1 otherwise. Exactly one of
// columns and settings can be set, as picked by what.
void put_component(Presentation_script_object& self, std::string_view name, Args args, basic_value& result,
                   Component_put what) {
  Presentation_contract* c = self.contract();
  const bool set_columns = what == Component_put::columns, set_settings = what == Component_put::settings;
  const bool save = what == Component_put::preset;
  const Columns_set_object* columns =
      set_settings ? nullptr : script_component_argument<Columns_set_object>(name, args[0]);
  const General_settings_object* settings =
      set_settings ? script_component_argument<General_settings_object>(name, args[0]) : nullptr;
  // The flag belongs to SetColumnsSet and counts as true when left out. For SaveColumnsAsPreset
  // args[1] is the preset name, so the test on what must come first and keep it from being read as
  // a flag.
  const bool invalidate = !set_columns || args.size() < 2 || args[1].to_bool();
  const std::string preset_name = save ? args[1].to_string() : std::string();
  result = basic_value::from_int(0);
  if (self.host_count() == 0 || (!columns && !settings)) return;
  std::optional<Presentation_resolver> r = c ? self.resolver() : std::nullopt;
  kernel::Presentation_header* header = r ? r->get_presentation_header() : nullptr;
  if (!header) return;
  result = basic_value::from_int(1);
  // A transient preset is not stored under the name, yet the result stays 1 and the hosts are
  // refreshed.
  if (save) {
    // "Initial" replaces the base preset; any other name is a named preset
    if (!columns->preset().is_transient())
      kernel::store_column_preset_copy(*header, columns->preset(), preset_name, preset_name == "Initial");
    self.refresh_hosts(presentation_refresh::columns);
    return;
  }
  if (set_columns) {
    auto* put = static_cast<kernel::Column_preset_definition*>(kernel::header_put(*header, columns->preset()));
    // Without a refresh, a preset the contract has already resolved is moved on to the new one by
    // hand. One not yet resolved stays null and is left to the resolver.
    if (self.refresh_held() || !invalidate) {
      if (c->preset) c->preset = put;
      return;
    }
    self.refresh_hosts(presentation_refresh::columns);
    return;
  }
  // Set even while refreshes are held, so that get_settings returns the new settings from now on
  // instead of the cached ones.
  c->settings =
      static_cast<kernel::General_spreadsheet_presentation_settings*>(kernel::header_put(*header, settings->settings()));
  if (!self.refresh_held()) self.refresh_hosts(presentation_refresh::tree);
}

using Self = Presentation_script_object;
// The numbers are the fewest and the most arguments a member takes. The handlers index args
// without looking at its size, so the counts must agree with what they read: SetColumnsSet allows
// 1 or 2 and tests for the second itself.
constexpr Presentation_member component_members[] = {
    {"GetIdPresentationFilter", 0, 0, get_id_filter},
    {"SetIdPresentationFilter", 1, 1, set_id_filter},
    {"SetRootItem", 1, 1, set_root_item},
    {"GetGridRowAttributesSet", 0, 0, get_grid_row_attributes},
    {"GetColumnsSet", 0, 0, get_columns_set},
    {"GetGeneralSettings", 0, 0, get_general_settings},
    {"SetColumnsSet", 1, 2,
     [](Self& s, std::string_view n, Args a, basic_value& r) { put_component(s, n, a, r, Component_put::columns); }},
    {"SetGeneralSettings", 1, 1,
     [](Self& s, std::string_view n, Args a, basic_value& r) { put_component(s, n, a, r, Component_put::settings); }},
    {"SaveColumnsAsPreset", 2, 2,
     [](Self& s, std::string_view n, Args a, basic_value& r) { put_component(s, n, a, r, Component_put::preset); }},
};

}  // namespace

// The span refers to a constant array with static lifetime, so callers may keep it.
std::span<const Presentation_member> presentation_component_members() { return component_members; }

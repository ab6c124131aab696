/*
 * Answers the Basic object "GUI": a static member table maps each method name to a handler, and
 * the handlers work on the calling thread's focused and active windows, on draw areas, or through
 * two functions installed from outside. Presentations are found by asking a window for its
 * contract and comparing signatures. Changes to a presentation's collection instructions are
 * written into its header, after which the windows are told to refresh or a presenter takes the
 * code at once. The installed functions are held in atomics, are null until set, and are tested
 * before each call.
 */
#include "spreadsheet/knobs/gui_script_type.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "common/controls/custom_colours.h"
#include "platform/kernel/basic/basic_member_table.h"
#include "platform/kernel/basic/basic_method_table.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/tree_data/tree_items.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/graphics_manager.h"
#include "spreadsheet/knobs/data_set_knobs.h"
#include "spreadsheet/knobs/gantt_selector.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "spreadsheet/presentation/presentation_script.h"
#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/tree_definition_container.h"
#include "spreadsheet/sheet/update_commands.h"

namespace {

constexpr std::uint32_t timed_update_code = 8177;
std::atomic<Main_page_measure> g_main_page_measure{nullptr};
std::atomic<Active_page_action> g_split_grid_reset{nullptr};

// Null when no custom tool is registered under that number or when it is of another class, so
// callers test the result.
Gantt_selector* gantt_selector() {
  return dynamic_cast<Gantt_selector*>(
      Graph_resources::get_instance().GetGraphicsManager().get_custom_tool(knob_custom_tool::gantt_selector));
}

// Serves members whose table entry accepts any count: the Basic error then names the member and
// the count it wants.
void expect_arguments(std::string_view member, std::span<basic_value> args, std::size_t count) {
  if (args.size() != count)
    throw basic_exeption(basic_error::bad_arguments,
                         std::string(member) + " takes " + std::to_string(count) + " argument(s)");
}

// The signature of the presentation a window shows: its header's, else the
// one its contract names.
std::optional<kernel::Presentation_signature> signature_of(const Presentation_info& info) {
  // The order matters: a loaded header outranks the contract, and in the contract a name outranks
  // an id. An empty name and an id of 0 both count as not set, and a presentation with neither has
  // no signature and cannot be found.
  if (info.header) return info.header->signature();
  if (!info.contract) return std::nullopt;
  if (!info.contract->presentation_name.empty())
    return kernel::Presentation_signature_string(info.contract->presentation_name);
  if (info.contract->presentation_id != 0) return kernel::Presentation_signature_id(info.contract->presentation_id);
  return std::nullopt;
}

bool shows_presentation(User_assistance_interface* element, Presentation_info& info) {
  // The tests run from cheap to dependent: the pointer, then whether the window still lives, and
  // only then the call into it. On true `info.contract` is set, which `presentation_object` relies
  // on without a test of its own.
  return element && assistance_interface_alive(element) && element->get_presentation_contract(info) == 1 &&
         info.contract;
}

std::shared_ptr<Presentation_script_object> presentation_object(const Presentation_info& info) {
  const auto& r = info.contract->view_rect;
  // The object is given the width of the view, right minus left: a rectangle from 40 to 640 gives
  // 600.
  return std::make_shared<Presentation_script_object>(info, r[2] - r[0]);
}

basic_value focused_presentation() {
  User_assistance_interface* focused = thread_assistance_targets().current;
  Presentation_info info;
  if (!shows_presentation(focused, info)) return basic_value::nothing();
  auto object = presentation_object(info);
  object->add_host(focused);
  return basic_value::from_object(object);
}

basic_value find_active_presentation(const basic_value& wanted) {
  // An integer is looked up as an id and a text as a name. A value of another kind leaves the key
  // unset and ends the search before any window is asked.
  std::optional<kernel::Presentation_signature> key;
  if (wanted.kind() == value_kind::integer)
    key = kernel::Presentation_signature_id(wanted.to_long());
  else if (wanted.is_string())
    key = kernel::Presentation_signature_string(wanted.to_string());
  if (!key) return basic_value::nothing();
  std::shared_ptr<Presentation_script_object> found;
  for (User_assistance_interface* element : thread_assistance_targets().active) {
    Presentation_info info;
    // `info` is made anew for each window, so nothing of the window before leaks into the
    // comparison.
    if (!shows_presentation(element, info) || signature_of(info) != key) continue;
    // The first match makes the object; further windows with the same presentation join it as
    // hosts, so a later refresh through `refresh_hosts` reaches them as well.
    if (!found) found = presentation_object(info);
    found->add_host(element);
  }
  return found ? basic_value::from_object(found) : basic_value::nothing();
}

std::string describe_active_presentations() {
  const auto& active = thread_assistance_targets().active;
  if (active.empty()) return "\n Currently there is no active presentation.\n";
  std::string text;
  int number = 0;
  for (User_assistance_interface* element : active) {
    // Counted before the tests, so a window that is passed over still uses up its number: with
    // three windows, the second showing no presentation, the lines are "1." and "3.".
    ++number;
    Presentation_info info;
    if (!shows_presentation(element, info)) continue;
    const std::optional<kernel::Presentation_signature> key = signature_of(info);
    if (!key) continue;
    text += "\n" + std::to_string(number) + ". ";
    text += key->kind == kernel::Presentation_signature::by_id ? std::to_string(key->id) : key->name;
  }
  return text;
}

// The pattern's collection instructions for the active presentation's
// source go into the active presentation, with the expand level in its
// settings; locked, the contract takes them without a refresh, else the
// windows showing it refresh.
void copy_collector_code_from_pattern(std::span<basic_value> args) {
  // The optional fourth argument defaults to False. The arguments are converted before the search,
  // so a value that cannot be converted fails before anything is changed.
  if (args.size() != 3 && args.size() != 4)
    throw basic_exeption(basic_error::bad_arguments, "CopyCollectorCodeFromPattern takes 3 or 4 arguments");
  const std::int32_t level = args[2].to_long();
  const bool lock = args.size() == 4 && args[3].to_bool();
  const std::string pattern_name = args[1].to_string();
  const basic_value found = find_active_presentation(args[0]);
  auto* active = found.is_object() ? dynamic_cast<Presentation_script_object*>(found.object().get()) : nullptr;
  // A missing presentation, resolver, pattern, source key, header or matching instruction ends the
  // call quietly; only a wrong argument count is raised here.
  std::optional<Presentation_resolver> r = active ? active->resolver() : std::nullopt;
  if (!r) return;
  kernel::Presentation_library& library = r->library();
  kernel::Presentation_header* pattern =
      library.get_presentation(kernel::Presentation_signature_string(pattern_name));
  const std::string key = r->source_key();
  kernel::Presentation_header* header = r->get_presentation_header();
  if (!pattern || key.empty() || !header) return;
  const kernel::Auto_collector_instructions* code =
      kernel::find_pattern_collection_instructions(*pattern, library, key);
  if (!code) return;
  // Works on a copy, so the pattern keeps its own entry name while the copy goes in with an empty
  // one.
  kernel::Auto_collector_instructions copy(*code);
  copy.entry_name.clear();
  kernel::Auto_collector_instructions* put = kernel::put_auto_collector_instructions(*header, copy);
  // A negative level means the default of 5: -1 stores 5, while 0 and 3 are stored as given.
  // Without settings the instructions are still copied and just the level is left out.
  if (kernel::General_spreadsheet_presentation_settings* settings = r->get_settings())
    settings->add_expression_def_long(kernel::setting_expr::auto_expand_level, level < 0 ? 5 : level);
  Presentation_contract& contract = r->contract();
  if (lock) {
    // the window's presenter collects from the copy at once; nothing refreshes
    contract.auto_code = put;
    if (contract.presenter) contract.presenter->take_collector_from_current_code();
    return;
  }
  active->refresh_hosts(presentation_refresh::tree);
}

// The focused window processes a complete index walk at once; the time it took.
std::string time_focused_presentation() {
  // Failures come back as text in place of the number, so a caller must expect either. The clock
  // runs around `update_content` alone, and the result is in whole milliseconds.
  User_assistance_interface* focused = thread_assistance_targets().current;
  if (!focused || !assistance_interface_alive(focused)) return "focused_interface_element is empty";
  Presentation_info info;
  if (focused->get_presentation_contract(info) != 1) return "focused_interface_element is not a spreadsheet";
  const auto start = std::chrono::steady_clock::now();
  update_content(*focused, timed_update_code);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return std::to_string(took.count());
}

// A resolver on a contract of its own for the named presentation on the
// source (an item; anything else leaves the source unset), over the
// presentation library and store of the thread's windows: those of the first
// active window that shows a presentation. nullopt without one.
std::optional<Presentation_resolver> named_presentation(const basic_value& source, const std::string& name) {
  // Windows that show no presentation or give no resolver are passed over. The one found lends its
  // library, store and evaluator; its own contract is not touched, because the new resolver works
  // on a contract of its own.
  for (User_assistance_interface* element : thread_assistance_targets().active) {
    Presentation_info info;
    if (!shows_presentation(element, info) || !info.resolver) continue;
    std::optional<Presentation_resolver> window = info.resolver();
    if (!window) continue;
    Presentation_resolver named(name, window->library(), window->store(), window->evaluator());
    if (kernel::qItem* item = result_item(source)) named.contract().set_source(item);
    return named;
  }
  return std::nullopt;
}

// The preview of the named presentation's instructions for the source; Nothing when it has none.
basic_value get_tree_definition(std::span<basic_value> args) {
  expect_arguments("GetTreeDefinition", args, 2);
  std::optional<Presentation_resolver> r = named_presentation(args[0], args[1].to_string());
  // The header is asked for first: a name the library does not know yields no code and the script
  // receives Nothing.
  const kernel::Auto_collector_instructions* code =
      r && r->get_presentation_header() ? r->find_auto_code() : nullptr;
  return code ? basic_value::from_object(build_tree_preview(*code)) : basic_value::nothing();
}

// The preview compiled for the source goes into the named presentation; only
// the focused window, when it shows a presentation, is told.
void set_tree_definition(std::span<basic_value> args) {
  expect_arguments("SetTreeDefinition", args, 3);
  const Tree_definition_container* preview = tree_definition_argument("SetTreeDefinition", args[0]);
  // Each step depends on the one before, and a null anywhere ends in the return below with nothing
  // changed. The existing code is needed as well, since the preview is compiled against it.
  std::optional<Presentation_resolver> r = preview ? named_presentation(args[1], args[2].to_string()) : std::nullopt;
  kernel::Presentation_header* header = r ? r->get_presentation_header() : nullptr;
  const kernel::Auto_collector_instructions* code = header ? r->get_auto_code() : nullptr;
  if (!code) return;
  kernel::put_auto_collector_instructions(*header, compile_tree_preview(*preview, *code));
  User_assistance_interface* focused = thread_assistance_targets().current;
  Presentation_info info;
  // `shows_presentation` also covers a null or dead focused window. The header has been written by
  // then, so the change stays even when no window is told.
  if (shows_presentation(focused, info)) post_update_command(focused, presentation_refresh::tree);
}

// The custom colours are emptied; the tools object's method at place 2 gets
// the set to fill. Its result is dropped; a Basic failure in it propagates.
void setup_color_palette(Viz_interpreter* basic) {
  // Emptying comes first, so a failure while loading leaves the set without its former colours.
  custom_color_set().remove_all();
  (void)load_custom_colours(basic);
}

}  // namespace

// Takes effect for later script calls. A null pointer takes the function out again, and the page
// size then reads as 0.
void set_main_page_measure(Main_page_measure measure) noexcept { g_main_page_measure.store(measure); }
void set_split_grid_reset(Active_page_action reset) noexcept { g_split_grid_reset.store(reset); }

// Areas are compared by the item pointer itself, so the first area whose owner communicates for
// exactly this item is the answer.
CDrawArea* draw_area_showing(const kernel::qItem* item) {
  if (!item) return nullptr;
  for (CDrawArea* area : all_draw_areas()) {
    const Doc_item* owner = area ? area->GetOwner() : nullptr;
    if (!owner) continue;
    const auto* entity = dynamic_cast<const CEntityDocItem*>(owner);
    if (!entity) return nullptr;
    if (entity->GetQItem() == item) return area;
  }
  return nullptr;
}

bool Gui_script_object::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  using Self = Gui_script_object;
  using Args = std::span<basic_value>;
  using Member = Basic_member<void (*)(Self& self, Args args, basic_value& result)>;
  // StoreSelection, RestoreSelection, RequestRestoreSelectionAfterRefresh: on
  // the draw area showing the one item given, else nothing.
  enum class Selection { store, restore, request };
  // Raises no error: a wrong number of arguments, a value that is no item or an item without an
  // area all lead to the same quiet return.
  static constexpr auto on_selection = [](Args args, Selection what) {
    CDrawArea* area = args.size() == 1 ? draw_area_showing(result_item(args[0])) : nullptr;
    if (!area) return;
    if (what == Selection::request) {
      // The request needs no selector, so it is answered before one is looked up.
      area->Notify(area_event::restore_selection_after_refresh, 0, 0);
      return;
    }
    Gantt_selector* selector = gantt_selector();
    if (!selector) return;
    if (what == Selection::store)
      selector->save_selection(area);
    else
      selector->restore_selection(area);
  };
  static constexpr auto page_measure = [](bool width) {
    std::int32_t w = 0, h = 0;
    const Main_page_measure measure = g_main_page_measure.load();
    // A measure may have written one of the two before it failed, so both are set back to 0.
    if (!measure || !measure(w, h)) w = h = 0;
    return basic_value::from_int(width ? w : h);
  };
  // any: the member checks its arguments itself (or takes any)
  constexpr std::uint8_t any = 255;
  // Each entry holds the name, the lowest and the highest argument count, and the handler.
  // Handlers that index `a` without a test have fixed counts here; the ones marked `any` receive
  // the raw arguments and must check them themselves. A new member needs just an entry in this
  // list.
  static constexpr Member members[] = {
      {"tt", 0, 0, [](Self&, Args, basic_value& r) { r = basic_value::from_string(time_focused_presentation()); }},
      {"GetActivePresentation", 0, 0, [](Self&, Args, basic_value& r) { r = focused_presentation(); }},
      {"FindActivePresentation", 1, 1, [](Self&, Args a, basic_value& r) { r = find_active_presentation(a[0]); }},
      {"GetMainPageWidth", 0, 0, [](Self&, Args, basic_value& r) { r = page_measure(true); }},
      {"GetMainPageHeight", 0, 0, [](Self&, Args, basic_value& r) { r = page_measure(false); }},
      {"ResetSplitGridScrollbars", 0, 0,
       [](Self&, Args, basic_value&) {
         // Loaded once into a local, so the pointer that is tested is the pointer that is called,
         // even if another thread replaces it in between.
         if (const Active_page_action reset = g_split_grid_reset.load()) reset();
       }},
      {"CopyCollectorCodeFromPattern", 0, any, [](Self&, Args a, basic_value&) { copy_collector_code_from_pattern(a); }},
      {"GetTreeDefinition", 0, any, [](Self&, Args a, basic_value& r) { r = get_tree_definition(a); }},
      {"SetTreeDefinition", 0, any, [](Self&, Args a, basic_value&) { set_tree_definition(a); }},
      {"SwitchOffSupertrees", 0, 0, [](Self&, Args, basic_value&) { kernel::set_tree_data_collector_flag(true); }},
      {"SwitchOnSupertrees", 0, 0, [](Self&, Args, basic_value&) { kernel::set_tree_data_collector_flag(false); }},
      {"SetupColorPalette", 0, 0,
       [](Self& self, Args, basic_value&) { setup_color_palette(self.m_basic ? self.m_basic : thread_interpreter()); }},
      {"DescribeActivePresentations", 0, 0,
       [](Self&, Args, basic_value& r) { r = basic_value::from_string(describe_active_presentations()); }},
      {"StoreSelection", 0, any, [](Self&, Args a, basic_value&) { on_selection(a, Selection::store); }},
      {"RestoreSelection", 0, any, [](Self&, Args a, basic_value&) { on_selection(a, Selection::restore); }},
      {"RequestRestoreSelectionAfterRefresh", 0, any,
       [](Self&, Args a, basic_value&) { on_selection(a, Selection::request); }},
  };
  // Built on the first call and shared by all objects of the class. The handlers capture nothing
  // and receive the object as `self`.
  static const Basic_member_table<Member::handler_type> table{std::span(members)};
  const Member* member = find_member(table, name, args.size());
  if (!member) return false;
  // Cleared before the handler runs, so members that return nothing leave an empty value and not
  // what the caller had in it. An unknown name returns false with `result` untouched.
  result = basic_value();
  member->handler(*this, args, result);
  return true;
}

void register_gui_script_type(Viz_interpreter& basic) {
  auto gui = std::make_shared<Gui_script_object>(&basic);
  basic.register_script_type(Gui_script_object::type_name, gui);
  // Only a declared and still empty variable is filled: a script that already put its own value
  // into it keeps that value, and without a declaration nothing is created. The type registration
  // and the variable share one object.
  if (basic_value* v = basic.runtime().variable(Gui_script_object::variable); v && v->is_empty())
    *v = basic_value::from_object(gui);
}

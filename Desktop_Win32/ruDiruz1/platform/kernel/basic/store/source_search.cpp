/*
 * Searches the texts kept in a store line by line and gathers the hits with their source and line
 * number. FindInFiles clears the old hits and runs one pass for each kind of source switched on;
 * each pass walks the layers, labels its texts and hands them to search_text, which matches
 * through find_in_line. The options and the last searched text are function statics, so all tools
 * in the process share them, while the hits and the text they belong to stay with one tool.
 */
#include "platform/kernel/basic/store/source_search.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/zoZE010/delta_diff.h"

namespace kernel {

namespace {

constexpr std::string_view template_type = "sysTemplate";
// A type's invariants: a module whose PId is the type's id.
constexpr std::string_view invariants_type = "sysInvariantsModule";
constexpr std::string_view template_sensors = "Sensors";

// Folds A to Z only: bytes outside ASCII pass unchanged, so accented or Cyrillic letters match
// only in the same case even when case is ignored.
char fold(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Letters, digits, '_' and the bytes of characters outside ASCII make words.
bool word_char(char c) noexcept {
  // char may be signed, and then a byte of 0x80 or more would be negative and fail the last test.
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u >= 0x80;
}

// Does no bounds check on line: the caller must make sure that at + text.size() does not pass its
// end.
bool same_at(std::string_view line, std::size_t at, std::string_view text, bool match_case) noexcept {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (match_case ? line[at + i] != text[i] : fold(line[at + i]) != fold(text[i])) return false;
  return true;
}

// The text of a string property of the item, when the type has it.
std::optional<std::string_view> string_of(const qItem& item, std::string_view property) {
  const int i = item.GetType().get_property_index(property);
  if (i < 0) return std::nullopt;
  return item.raw_property(static_cast<std::size_t>(i)).as_string();
}

std::string control_label(const CControlDef& control) {
  return control.name.empty() ? std::to_string(control.id) : control.name;
}

}  // namespace

// Only Basic modules are switched on at first. The reference is to the shared set, so a change
// made through it holds for later searches of every tool.
Source_search_tool::Options& Source_search_tool::options() noexcept {
  static Options options = [] {
    Options o{};
    o[basic_modules] = true;
    return o;
  }();
  return options;
}

std::string& Source_search_tool::last_search() noexcept {
  static std::string text;
  return text;
}

// Gives the offset of the first match, or npos; an empty text matches nothing.
std::size_t Source_search_tool::find_in_line(std::string_view line, std::string_view text, bool match_case,
                                             bool whole_word) noexcept {
  if (text.empty() || text.size() > line.size()) return std::string_view::npos;
  for (std::size_t at = 0; at + text.size() <= line.size(); ++at) {
    if (!same_at(line, at, text, match_case)) continue;
    if (whole_word) {
      // A side counts as a word edge at the end of the line, next to a non-word character, or when
      // the searched text itself has a non-word character there. Whole word "Count" in "ItemCount
      // = Count" is refused at 4, because 'm' stands before it, and found at 12; ".Add" is found
      // in "x.Add", because the dot needs no edge.
      const bool starts = at == 0 || !word_char(line[at - 1]) || !word_char(text.front());
      const std::size_t end = at + text.size();
      const bool ends = end == line.size() || !word_char(line[end]) || !word_char(text.back());
      if (!starts || !ends) continue;
    }
    return at;
  }
  return std::string_view::npos;
}

std::size_t Source_search_tool::layers_searched() const noexcept {
  // Layer 0 is the local one. The min keeps the count at 0 for a store without layers, so the
  // loops never ask for a layer that does not exist.
  return options()[local_items_only] ? std::min<std::size_t>(1, m_store->layer_count()) : m_store->layer_count();
}

void Source_search_tool::search_text(std::string source, std::string_view text, std::string_view wanted) {
  const Options& o = options();
  int line_no = 0;
  for (const std::string_view line : DeltaDiff::lines_of(text)) {
    ++line_no;
    if (find_in_line(line, wanted, o[match_case], o[whole_word]) != std::string_view::npos) {
      // Leading blanks are cut from the shown text only. A line of nothing but blanks can match a
      // searched space; it then gives npos, which substr would throw on, so line.size() is used
      // and the text is empty.
      const std::size_t first = line.find_first_not_of(" \t");
      m_hits.push_back({source, line_no, std::string(line.substr(first == std::string_view::npos ? line.size() : first))});
    }
  }
}

void Source_search_tool::search_modules(std::string_view wanted, bool invariants) {
  const qType* module = m_store->GetEntityType(Basic_store::module_type);
  const qType* invariant = m_store->GetEntityType(invariants_type);
  // A store without the invariants type still has its plain modules searched; only the invariants
  // pass needs both types.
  if (!module || (invariants && !invariant)) return;
  for (std::uint32_t layer = 0; layer < layers_searched(); ++layer)
    for (const qItem* item : m_store->items_of_layer(layer)) {
      if (item->is_deleted() || !item->GetType().IsKindOf(*module)) continue;
      // Keeps the two passes apart: the plain pass drops invariants modules and the invariants
      // pass drops all others, so no module is hit twice when both options are on.
      if ((invariant && item->GetType().IsKindOf(*invariant)) != invariants) continue;
      const auto text = string_of(*item, Basic_store::module_source);
      if (!text) continue;
      if (!invariants) {
        search_text("Module " + item->GetName(), *text, wanted);
        continue;
      }
      // named by the type it checks
      const int pid = item->GetType().get_property_index("PId");
      const std::int32_t* id = pid < 0 ? nullptr : item->raw_property(static_cast<std::size_t>(pid)).as_i32();
      // The label falls back to the item's own name when PId is absent, holds no 32-bit integer or
      // names no known type.
      const qType* of = id ? m_store->resources().find_type(*id) : nullptr;
      search_text("Invariants " + (of ? of->GetName() : item->GetName()), *text, wanted);
    }
}

void Source_search_tool::search_user_interface(std::string_view wanted) {
  const CUIStorage& ui = m_store->ui_storage();
  for (std::uint32_t layer = 0; layer < layers_searched(); ++layer) {
    for (const CDialogDef* dialog : ui.of_layer(layer)) {
      const std::string head = "Dialog " + dialog->name;
      search_text(head + ", code", dialog->presentation_code, wanted);
      for (const CControlDef& control : dialog->controls) {
        const std::string at = head + ", control " + control_label(control) + ", ";
        const std::pair<const char*, const std::string*> fields[] = {
            {"caption", &control.caption},          {"value", &control.value_expression},
            {"target", &control.target_expression}, {"state", &control.state_expression},
            {"code", &control.presentation_code}};
        for (const auto& [field, text] : fields) search_text(at + field, *text, wanted);
        for (const auto& [key, text] : control.properties) search_text(at + key, text, wanted);
      }
    }
    // Controls a layer holds outside its dialogs' own lists, each with the id of its dialog; the
    // id itself goes into the label when no such dialog is found.
    for (const auto& [dialog_id, control] : ui.extra_of_layer(layer)) {
      const CDialogDef* dialog = ui.GetDialogDef(dialog_id);
      const std::string at = "Dialog " + (dialog ? dialog->name : std::to_string(dialog_id)) + ", control " +
                             control_label(*control) + ", ";
      search_text(at + "value", control->value_expression, wanted);
      search_text(at + "target", control->target_expression, wanted);
      search_text(at + "state", control->state_expression, wanted);
      search_text(at + "code", control->presentation_code, wanted);
    }
  }
}

void Source_search_tool::search_templates(std::string_view wanted) {
  const qType* type = m_store->GetEntityType(template_type);
  if (!type) return;
  for (std::uint32_t layer = 0; layer < layers_searched(); ++layer)
    for (const qItem* item : m_store->items_of_layer(layer)) {
      if (item->is_deleted() || !item->GetType().IsKindOf(*type)) continue;
      if (const auto text = string_of(*item, template_sensors)) search_text("Template " + item->GetName(), *text, wanted);
    }
}

std::size_t Source_search_tool::FindInFiles(std::string_view text) {
  m_hits.clear();
  m_searched = std::string(text);
  // An empty text ends here with the old hits already cleared, and the remembered last search
  // stays as it was.
  if (text.empty()) return 0;
  last_search() = m_searched;
  const Options& o = options();
  // The order of these passes is the order of the hits in the results.
  if (o[basic_modules]) search_modules(text, false);
  if (o[type_invariants]) search_modules(text, true);
  if (o[user_interface]) search_user_interface(text);
  if (o[class_templates]) search_templates(text);
  return m_hits.size();
}

std::string Source_search_tool::results_text() const {
  std::string out = "Find \"" + m_searched + "\": ";
  out += m_hits.empty() ? std::string("nothing found") : std::to_string(m_hits.size()) + " found";
  out += "\n";
  for (const Source_search_hit& hit : m_hits)
    out += hit.source + "(" + std::to_string(hit.line) + "): " + hit.text + "\n";
  return out;
}

}  // namespace kernel

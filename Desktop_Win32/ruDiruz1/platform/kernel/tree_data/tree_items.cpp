/*
 * Turns a store item that describes spreadsheet rows into a Tree_item_source. The work runs
 * through read_tree_item: it checks the item and its properties, resolves either a root item's
 * collection or a bare row type, then hands the Definition text to parse_tree_definition_text,
 * which fills the group levels, accumulators, expand level and none group. Failures come back as
 * false with a message, the parser's text being wrapped in one that names the item. A process-wide
 * atomic switch is consulted last and affects only collector items, whose parsed group levels it
 * drops.
 */
#include "platform/kernel/tree_data/tree_items.h"

#include <atomic>
#include <charconv>

#include "platform/viz_os/text_trim.h"

namespace kernel {

namespace {

// Folds only A to Z, independent of the locale; other bytes must match exactly. Type names are
// compared this way, so "ItTree_Definition" still matches.
bool ascii_iequal(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The '\r' lets texts with CRLF line ends parse like those with plain '\n', since lines are split
// at '\n' alone.
constexpr std::string_view blanks = " \t\r";

std::atomic<bool> g_tree_data_collector_flag{false};

}  // namespace

bool tree_data_collector_flag() noexcept { return g_tree_data_collector_flag.load(); }
void set_tree_data_collector_flag(bool raised) noexcept { g_tree_data_collector_flag.store(raised); }

bool is_tree_definition_item(const qItem& item) noexcept {
  return ascii_iequal(item.GetType().GetName(), tree_definition_type_name);
}

// Looks one level up only: the collector type itself does not count, nor does a type derived from
// it through another type.
bool is_tree_collector_item(const qItem& item) noexcept {
  const qType* base = item.GetType().GetParent();
  return base && ascii_iequal(base->GetName(), tree_data_collector_type_name);
}

// Group levels and accumulators are appended to out, while a repeated expand or none replaces the
// earlier value. Nothing is cleared first, so pass a fresh definition; after a failure, out keeps
// the statements read before the bad line.
bool parse_tree_definition_text(std::string_view text, iTree_definition& out, std::string& error) {
  int line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = viz_os::trimmed(text.substr(0, end), blanks);
    // Without a further '\n' the rest of the text was the last line, and emptying text ends the
    // loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++line_number;
    if (line.empty() || line.front() == '#') continue;
    // The first space or tab ends the keyword, and everything after it is one argument, inner
    // blanks included. A '#' later in the line is therefore part of the argument. Keywords are
    // case-sensitive.
    const std::size_t space = line.find_first_of(" \t");
    const std::string_view key = line.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : viz_os::trimmed(line.substr(space), blanks);
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(line_number) + ": " + what;
      return false;
    };
    if (key == "group") {
      if (rest.empty()) return fail("group: an expression is missing");
      out.group_by.emplace_back(rest);
    } else if (key == "sum" || key == "count" || key == "min" || key == "max") {
      if (rest.empty()) return fail(std::string(key) + ": an expression is missing");
      const Accumulation kind = key == "sum"     ? Accumulation::sum
                                : key == "count" ? Accumulation::count
                                : key == "min"   ? Accumulation::minimum
                                                 : Accumulation::maximum;
      out.accumulators.push_back({kind, std::string(rest)});
    } else if (key == "expand") {
      int level = 0;
      auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), level);
      // The number must use up the whole argument: "3x" stops at the x and fails, as do "64", "-2"
      // and a value too large for int.
      if (rest.empty() || ec != std::errc() || p != rest.data() + rest.size() || level < -1 || level > 63)
        return fail("expand: a level from -1 to 63");
      out.auto_expand_level = level;
    } else if (key == "none") {
      if (rest.empty()) return fail("none: a group name is missing");
      out.none_group = std::string(rest);
    } else {
      return fail("unknown statement \"" + std::string(key) + "\"");
    }
  }
  return true;
}

bool read_tree_item(const qItem& item, Tree_item_source& out, std::string& error) {
  const std::string name = "\"" + item.GetName() + "\" (" + item.GetType().GetName() + ")";
  auto fail = [&](const std::string& what) {
    error = "The tree definition " + name + " " + what;
    return false;
  };
  // Clears what an earlier read left in out, which the appending parser and the optional Flags
  // below depend on.
  out = Tree_item_source{};
  if (item.is_deleted()) return fail("was deleted");
  const qType& type = item.GetType();
  for (std::string_view p : {"Root", "Collection", "RowType", "Definition"})
    if (type.get_property_index(p) < 0) return fail("has no property " + std::string(p));
  const qStore& store = item.store();
  out.root = item.get_property_item("Root");
  out.collection = item.get_property_str("Collection");
  const std::string row_type = item.get_property_str("RowType");
  // Flags is optional, unlike the four properties checked above; a type without it leaves flags at
  // 0.
  if (type.get_property_index("Flags") >= 0) out.flags = static_cast<std::uint32_t>(item.get_property_i32("Flags"));
  if (out.root && out.root->is_deleted()) return fail("refers to a deleted root item");
  if (out.root) {
    if (out.collection.empty()) return fail("names no collection of its root \"" + out.root->GetName() + "\"");
    const qType& owner = out.root->GetType();
    out.member = owner.get_property_index(out.collection);
    // The index test must come first, because a negative index cast to size_t would be out of
    // range for property().
    if (out.member < 0 || owner.property(static_cast<std::size_t>(out.member)).kind != Property_kind::collection)
      return fail("names \"" + out.collection + "\", which is no collection of " + owner.GetName());
    const std::string& element = owner.property(static_cast<std::size_t>(out.member)).target_type;
    // An explicit RowType overrides the collection's element type, and only the explicit one must
    // resolve. If the element type is not found, the read still succeeds with a null row_type and
    // an empty definition.row_type, so callers must allow for null.
    out.row_type = store.GetEntityType(row_type.empty() ? element : row_type);
    if (!row_type.empty() && !out.row_type) return fail("names the unknown row type \"" + row_type + "\"");
  } else {
    if (!out.collection.empty()) return fail("names the collection \"" + out.collection + "\" but no root item");
    if (row_type.empty()) return fail("names neither a root item nor a row type");
    out.row_type = store.GetEntityType(row_type);
    if (!out.row_type) return fail("names the unknown row type \"" + row_type + "\"");
  }
  if (out.row_type) out.definition.row_type = out.row_type->GetName();
  std::string why;
  if (!parse_tree_definition_text(item.get_property_str("Definition"), out.definition, why))
    return fail("has a malformed Definition, " + why);
  // with the collector's supertrees off its rows come without the group levels above them
  if (tree_data_collector_flag() && is_tree_collector_item(item)) out.definition.group_by.clear();
  return true;
}

}  // namespace kernel

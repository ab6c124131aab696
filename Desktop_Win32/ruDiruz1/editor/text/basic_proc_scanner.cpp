/*
 * Turns the text of a Basic module into a list of procedure headers sorted without regard to case,
 * and prints that list flat or under group headings. scan() walks the tokens and gathers
 * descriptive comments in two pending strings, which record() copies into the new entry before
 * scan() clears them. build_catalogue() reads the sorted entries, so scan() has to run first;
 * group text is parsed there, when a grouped list is asked for.
 */
#include "editor/text/basic_proc_scanner.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/kernel/basic/lex_auto.h"

namespace {

constexpr const char* line_end = "\n\r";

// Orders by the first differing letter after folding case; if one text is a prefix of the other,
// the shorter comes first. The casts matter because tolower is undefined for negative char values.
int fold_compare(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The text of the tokens up to the end of the line (or of the text); the
// first read without blanks, the others with them. The line end is consumed.
std::string rest_of_line(Lex_auto& lex) {
  std::string text;
  for (int code = lex.lexem_ex(false); code != lex::end_of_text && code != lex::end_of_line;
       code = lex.lexem_ex(true))
    text += lex.token();
  return text;
}

}  // namespace

bool Basic_proc_scanner::scan(const char* text, int flags) {
  const bool recording = (flags & 1) == 0;
  Lex_auto lex;
  lex.set_source(text ? text : "");
  // True while the line has shown nothing but blanks and modifiers. A Sub or Function keyword
  // after another token on its line is therefore not taken for a header.
  bool at_start = true;
  int kind = 1;
  for (int code = lex.lexem_ex(false); code != lex::end_of_text; code = lex.lexem_ex(false)) {
    if (code == lex::comment) {
      const std::string comment(lex.token());
      // The two marker characters are replaced by char 20, which entry_line() later expands:
      // "'$Adds" is stored as char 20, "Adds" and the line end.
      if (comment.rfind("'$", 0) == 0) m_pending_description += '\x14' + comment.substr(2) + line_end;
      else if (comment.rfind("'[", 0) == 0) m_pending_groups += comment.substr(1) + line_end;
    } else if (code == lex::kw_sub || code == lex::kw_function) {
      if (at_start && recording) {
        // Copied before rest_of_line() moves the lexer on to other tokens.
        const std::string keyword(lex.token());
        const std::string rest = rest_of_line(lex);
        // Blanks after the keyword were skipped, so exactly one is put back: "Sub   Foo(a)" is
        // kept as "Sub Foo(a)". catalogue_procedure_names() relies on this form.
        record(keyword + " " + rest + line_end, kind);
        // the line end was read with the header
        code = lex::end_of_line;
      }
      // Cleared even when nothing was recorded, so comments gathered before this keyword can't
      // reach a later procedure.
      m_pending_groups.clear();
      m_pending_description.clear();
      kind = 1;
    } else if (code == lex::kw_method) {
      if (recording) {
        // Method Type::Name(...): the text after "::" up to the line end
        std::string collected;
        // Without a "::" the collected text stays empty, and record() then drops the bare line
        // end.
        bool past_scope = false;
        int next = lex.lexem_ex(false);
        for (; next != lex::end_of_text && next != lex::end_of_line; next = lex.lexem_ex(true)) {
          if (past_scope) collected += lex.token();
          else if (next == lex::scope) past_scope = true;
        }
        // a method's body follows its header: Begin or Var after blank lines and comments
        do next = lex.lexem_ex(false);
        while (next == lex::end_of_line || next == lex::comment);
        if (next == lex::kw_begin || next == lex::kw_var) record(collected + line_end, kind);
        code = next;
      }
      m_pending_groups.clear();
      m_pending_description.clear();
      kind = 1;
    } else if (code == lex::kw_private) {
      // The kind is held until a Sub, Function or Method keyword sets it back to 1. The last
      // modifier wins, so Private followed by Static gives 8.
      kind = 2;
    } else if (code == lex::kw_static) {
      kind = 8;
    } else if (code == lex::kw_public) {
      kind = 4;
    }
    // Modifiers leave the flag as it was, which lets "Private Sub A" still count as a header.
    if (code == lex::end_of_line) at_start = true;
    else if (code != lex::blanks && code != lex::kw_private && code != lex::kw_static && code != lex::kw_public)
      at_start = false;
  }
  // Whole headers are compared, so "Function Z" comes before "Sub A", while methods sort by their
  // bare names. Equal headers keep their order in the text.
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [](const auto& a, const auto& b) { return fold_compare(a->header, b->header) < 0; });
  return true;
}

// Copies the pending texts but leaves clearing them to scan(), which must do so even when no entry
// is made.
void Basic_proc_scanner::record(std::string header, int kind) {
  if (header.empty() || header == line_end) return;
  auto entry = std::make_unique<Entry>();
  entry->header = std::move(header);
  entry->group_text = m_pending_groups;
  entry->description = m_pending_description;
  entry->kind = kind;
  m_entries.push_back(std::move(entry));
}

// Rebuilds the groups from scratch, because they hold indices into m_entries that are valid just
// for its present order. For "[A][B]" and a line end, the first pass finds "]" at 2 and takes "A",
// the next starts at 3 and takes "B", and the line end at 6 stops the loop.
void Basic_proc_scanner::make_groups() {
  m_groups.clear();
  for (int index = 0; index < static_cast<int>(m_entries.size()); ++index) {
    Entry& entry = *m_entries[static_cast<std::size_t>(index)];
    entry.groups.clear();
    const std::string& text = entry.group_text;
    std::size_t at = 0;
    while (at < text.size() && text[at] == '[') {
      // A line end also closes a name, so "[A" without its bracket still gives "A".
      const std::size_t end = text.find_first_of("]\r\n", at + 1);
      const std::string name = text.substr(at + 1, (end == std::string::npos ? text.size() : end) - at - 1);
      // Names differing just in case share one group, which keeps the spelling met first.
      auto group = std::find_if(m_groups.begin(), m_groups.end(),
                                [&](const Group& g) { return fold_compare(g.name, name) == 0; });
      // Growing the vector invalidates iterators, so the one returned by insert is used from here
      // on.
      if (group == m_groups.end()) group = m_groups.insert(m_groups.end(), Group{name, {}});
      group->entries.push_back(index);
      entry.groups.push_back(name);
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  // Sorting the groups is harmless to the entries, which refer to them by name and not by index.
  std::stable_sort(m_groups.begin(), m_groups.end(),
                   [](const Group& a, const Group& b) { return fold_compare(a.name, b.name) < 0; });
}

std::string Basic_proc_scanner::entry_line(const Entry& entry, bool with_descriptions) const {
  std::string line = "   " + entry.header;
  if (with_descriptions)
    for (char c : entry.description) {
      // Each char 20 starts a description line, indented deeper than the header; the stored line
      // ends are copied through.
      if (c == '\x14') line += "      $ ";
      else line += c;
    }
  return line;
}

// An entry in two groups is printed under both, and a group's heading is printed even if the
// filters leave it without entries.
std::string Basic_proc_scanner::build_catalogue(int kind_mask, bool grouped, bool with_descriptions,
                                                bool exclude_events) {
  static constexpr const char* events[] = {"_OnItemsSource", "_OnItemSelect", "_OnPresentation",
                                           "_OnNewDataEvaluate"};
  const auto listed = [&](const Entry& entry) {
    // Kinds are single bits, so a mask of 5 lists kinds 1 and 4.
    if ((entry.kind & kind_mask) == 0) return false;
    // The event names are searched for anywhere in the header, with case respected.
    if (exclude_events)
      for (const char* event : events)
        if (entry.header.find(event) != std::string::npos) return false;
    return true;
  };
  std::string out;
  out.reserve(20000);
  if (!grouped) {
    for (const auto& entry : m_entries)
      if (listed(*entry)) out += entry_line(*entry, with_descriptions);
    return out;
  }
  // Must precede the loops below: it also fills each entry's own group list, by which the last
  // section finds the ungrouped ones.
  make_groups();
  for (const Group& group : m_groups) {
    out += "[" + group.name + "]" + line_end;
    for (int index : group.entries)
      if (listed(*m_entries[static_cast<std::size_t>(index)]))
        out += entry_line(*m_entries[static_cast<std::size_t>(index)], with_descriptions);
  }
  out += std::string("[---- OTHERS -----]") + line_end;
  for (const auto& entry : m_entries)
    if (entry->groups.empty() && listed(*entry)) out += entry_line(*entry, with_descriptions);
  return out;
}

std::vector<std::string> catalogue_procedure_names(const std::string& module_text) {
  Basic_proc_scanner scanner;
  scanner.scan(module_text.c_str(), 0);
  std::vector<std::string> names;
  for (const auto& entry : scanner.entries()) {
    std::string header = entry->header;
    // "Function Name(args)" or a method's "Name(args)": the name
    std::size_t start = 0;
    // The keyword is checked because a method's header, such as "Name(a As Integer)", can contain
    // a blank too, and its name starts at 0. In "Function Sum(a)" the blank is at 8, so the name
    // runs from 9 up to 12.
    if (const std::size_t blank = header.find(' '); blank != std::string::npos &&
                                                   (header.rfind("Sub ", 0) == 0 || header.rfind("Function ", 0) == 0 ||
                                                    header.rfind("sub ", 0) == 0 || header.rfind("function ", 0) == 0))
      start = blank + 1;
    std::size_t end = start;
    while (end < header.size() && (std::isalnum(static_cast<unsigned char>(header[end])) || header[end] == '_')) ++end;
    // A header with no name character at the start position adds nothing.
    if (end > start) names.push_back(header.substr(start, end - start));
  }
  return names;
}

/*
 * Works out which names to offer at the caret from the text before it. Earlier lines are scanned
 * for procedure headers and Ends, the caret's own line is always lexed, and the resulting context
 * decides whether locals, global names, system members or nothing is listed. The lists come from a
 * source of plain strings, taken from the modules or filled on the spot from a browse index, so
 * both query overloads end in the same code. Rows are told apart by basic_name_key, and locals go
 * in before globals, so a global with the key of a listed local gets no second row.
 */
#include "platform/kernel/basic/basic_browse_names.h"

#include <algorithm>
#include <unordered_set>

#include "platform/kernel/basic/basic_browse.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/lex_auto.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

struct Lexeme {
  int code = lex::end_of_text;
  std::string text;
};

// The lexemes of one line, comments and all, blanks left out.
std::vector<Lexeme> line_lexemes(const std::string& line) {
  std::vector<Lexeme> out;
  Lex_auto lexer;
  lexer.set_source(line.c_str());
  for (int code = lexer.lexem(); code != lex::end_of_text && code != lex::end_of_line; code = lexer.lexem())
    out.push_back({code, std::string(lexer.token())});
  return out;
}

bool is_modifier(int code) {
  return code == lex::kw_private || code == lex::kw_public || code == lex::kw_static || code == lex::kw_declare;
}

bool is_procedure_keyword(int code) {
  return code == lex::kw_sub || code == lex::kw_function || code == lex::kw_method || code == lex::kw_property ||
         code == lex::kw_event;
}

// What a line says about the procedure around it: a header names it (and
// opens its parameter list at `params`), an End of a procedure closes it.
struct Line_role {
  enum { none, header, closing } role = none;
  std::string procedure;
  std::size_t params = 0;  // index of the header's "(", 0 when it has none
};

// Skips the modifiers, then looks for End with a procedure keyword, or a procedure keyword with a
// name. "Private Sub Foo(a" gives a header with procedure "Foo" and params 3.
Line_role line_role(const std::vector<Lexeme>& lexemes) {
  Line_role r;
  std::size_t i = 0;
  while (i < lexemes.size() && is_modifier(lexemes[i].code)) ++i;
  if (i >= lexemes.size()) return r;
  const int code = lexemes[i].code;
  // End alone is not enough: "End If" must leave the procedure open.
  if (code == lex::kw_end && i + 1 < lexemes.size() && is_procedure_keyword(lexemes[i + 1].code)) {
    r.role = Line_role::closing;
    return r;
  }
  // A header whose name is not typed yet has no role, so the procedure found above it stays in
  // force.
  if (!is_procedure_keyword(code) || i + 1 >= lexemes.size() || lexemes[i + 1].code != lex::name) return r;
  r.role = Line_role::header;
  r.procedure = lexemes[i + 1].text;
  i += 2;
  // Only a Method has a qualified name. "Type.Name" and "Type::Name" both become "Type::Name", the
  // form under which the locals are keyed.
  if (code == lex::kw_method && i + 1 < lexemes.size() &&
      (lexemes[i].code == lex::scope || lexemes[i].code == lex::dot) && lexemes[i + 1].code == lex::name) {
    r.procedure += "::" + lexemes[i + 1].text;
    i += 2;
  }
  // At least a keyword and a name come before the parenthesis, so a real index is 2 or more and 0
  // is free to mean none.
  if (i < lexemes.size() && lexemes[i].code == lex::lparen) r.params = i;
  return r;
}

// Whether a line may open or close a procedure: its first word is a
// modifier, a procedure keyword or End (every other line is not lexed).
bool may_name_a_procedure(std::string_view line) {
  // The test may let too much through, since a line such as "Print x" is lexed and then gets no
  // role, but it must not miss a header. A new modifier or procedure keyword with another first
  // letter has to be added to the cases.
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  switch (line[first]) {
    case 'P': case 'p': case 'S': case 's': case 'F': case 'f': case 'M': case 'm': case 'E': case 'e':
    case 'D': case 'd':
      return true;
    default:
      return false;
  }
}

bool ascii_equal_folded(char a, char b) {
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return fold(a) == fold(b);
}

// Adds the names with the prefix (the first `limit` names without one), each once.
void add_name_rows(Basic_names_answer& answer, std::unordered_set<std::string>& listed,
                   const std::vector<std::string>& list, std::size_t limit) {
  std::size_t taken = 0;
  for (const std::string& name : list) {
    if (answer.prefix.empty()) {
      // The count is taken before the check for duplicates, so a name already listed still uses up
      // one place of the limit.
      if (taken++ >= limit) break;
    } else if (!basic_name_has_prefix(name, answer.prefix)) {
      continue;
    }
    if (listed.insert(basic_name_key(name)).second) answer.names.push_back(name);
  }
}

}  // namespace

// Each header replaces the procedure found before it and each End of a procedure clears it, so
// what remains at the caret is the enclosing one. In "Sub A", "End Sub", "x" the caret after x
// stands outside.
Basic_statement_context read_statement_context(std::string_view before_caret) {
  Basic_statement_context context;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = before_caret.find('\n', start);
    const bool caret_line = end == std::string_view::npos;
    const std::string_view text = before_caret.substr(start, caret_line ? std::string_view::npos : end - start);
    // The caret's line is lexed whatever it starts with, because its last lexemes are needed.
    if (!caret_line && !may_name_a_procedure(text)) {
      start = end + 1;
      continue;
    }
    std::string line(text);
    // With CR LF line ends the CR is still on the line and must not reach the lexer.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<Lexeme> lexemes = line_lexemes(line);
    const Line_role role = line_role(lexemes);
    if (role.role == Line_role::header) context.procedure = role.procedure;
    else if (role.role == Line_role::closing) context.procedure.clear();
    if (caret_line) {
      if (!lexemes.empty()) {
        context.last = lexemes.back().code;
        if (context.last == lex::name) context.word = lexemes.back().text;
        if (lexemes.size() > 1) context.previous = lexemes[lexemes.size() - 2].code;
        // the name before a member dot, standing alone
        const std::size_t dot = context.last == lex::dot ? lexemes.size() - 1
                                : context.last == lex::name && context.previous == lex::dot ? lexemes.size() - 2
                                                                                             : 0;
        // "system.da" gives the owner "system"; "a.b." gives none, as b is itself a member. A line
        // that starts with the dot has dot 0 and no owner either.
        if (dot > 0 && lexemes[dot - 1].code == lex::name && (dot < 2 || lexemes[dot - 2].code != lex::dot))
          context.owner = lexemes[dot - 1].text;
      }
      if (role.role == Line_role::header && role.params != 0) {
        // Counting the depth keeps inner parentheses apart: "Sub A(x(), y" ends at 1 and is inside
        // the list, "Sub A(x())" ends at 0 and is past it.
        int depth = 0;
        for (std::size_t i = role.params; i < lexemes.size(); ++i)
          depth += lexemes[i].code == lex::lparen ? 1 : lexemes[i].code == lex::rparen ? -1 : 0;
        context.in_parameter_list = depth > 0;
      }
      return context;
    }
    // When the text ends in a line feed, start now equals its size; substr accepts that and yields
    // an empty caret line.
    start = end + 1;
  }
}

bool basic_name_has_prefix(std::string_view name, std::string_view prefix) noexcept {
  const std::size_t from = prefix.find_first_not_of(" \t\r\n");
  prefix = from == std::string_view::npos ? std::string_view() : prefix.substr(from);
  // Also keeps name[i] in range in the loop below.
  if (prefix.size() > name.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (!ascii_equal_folded(name[i], prefix[i])) return false;
  return true;
}

std::vector<std::string> basic_global_names(const std::vector<basic_module_ref>& modules, std::string_view module) {
  // Sorting by key gives an order that ignores case; the keys are unique, so the name never
  // decides.
  std::vector<std::pair<std::string, std::string>> keyed;  // key, name
  std::unordered_set<std::string> seen;
  const auto add = [&](const std::string& name) {
    std::string key = basic_name_key(name);
    if (seen.insert(key).second) keyed.emplace_back(std::move(key), name);
  };
  for (const basic_module_ref& m : modules) {
    if (!m) continue;
    const bool own = basic_names_equal(m->name, module);
    for (const auto& p : m->procedures)
      if (p && p->type_name.empty() && (own || !p->is_private)) add(p->name);
    // The public flags may be fewer than the names; a variable without a flag counts as private.
    for (std::size_t v = 0; v < m->variable_names.size(); ++v)
      if (own || (v < m->variable_public.size() && m->variable_public[v])) add(m->variable_names[v]);
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> names;
  names.reserve(keyed.size());
  for (auto& [key, name] : keyed) names.push_back(std::move(name));
  return names;
}

std::shared_ptr<const Basic_names_source> make_names_source(const std::vector<basic_module_ref>& modules,
                                                            std::string_view module) {
  auto source = std::make_shared<Basic_names_source>();
  source->globals = basic_global_names(modules, module);
  // Without an installed system object the member list stays empty.
  if (const std::shared_ptr<iSystem> system = installed_system_object()) source->system_members = system->member_names();
  for (const basic_module_ref& m : modules) {
    if (!m || !basic_names_equal(m->name, module)) continue;
    for (const auto& p : m->procedures) {
      if (!p) continue;
      std::vector<std::string> names;
      // slot 0 holds the result; hidden slots have no name
      for (std::size_t i = 1; i < p->slot_names.size(); ++i)
        if (!p->slot_names[i].empty()) names.push_back(p->slot_names[i]);
      // the first procedure of a name is the one a header finds
      source->locals.emplace(basic_name_key(p->type_name.empty() ? p->name : p->type_name + "::" + p->name),
                             std::move(names));
    }
    // Only the first module of that name supplies locals.
    break;
  }
  return source;
}

Basic_names_answer query_browse_names(const Basic_browse_index* index, std::string_view module,
                                      std::string_view before_caret, const std::vector<std::string>& own_names) {
  // The vector as third argument selects the names source overload; nullptr alone would fit both.
  if (!index) return query_browse_names(nullptr, before_caret, own_names);
  Basic_names_source source;
  source.globals = index->global_names(module);
  if (const std::shared_ptr<iSystem> system = installed_system_object()) source.system_members = system->member_names();
  for (std::size_t s = 0; s < index->symbols().size(); ++s) {
    const Basic_browse_symbol& symbol = index->symbols()[s];
    // The module's statements have no header, so no caret context could name them.
    if (symbol.kind == procedure_kind::statements || !basic_names_equal(symbol.module, module)) continue;
    source.locals.emplace(basic_name_key(symbol.name), index->locals(s));
  }
  return query_browse_names(&source, before_caret, own_names);
}

Basic_names_answer query_browse_names(const Basic_names_source* source, std::string_view before_caret,
                                      const std::vector<std::string>& own_names) {
  Basic_names_answer answer;
  const Basic_statement_context context = read_statement_context(before_caret);
  bool global_only = false;
  if (context.in_parameter_list) {
    // a parameter's name is new: only a collection member after "!" is looked up
    if (context.last != lex::name || context.previous != lex::bang) return answer;
    global_only = true;
    answer.prefix = context.word;
  } else if (context.last == lex::dot || (context.last == lex::name && context.previous == lex::dot)) {
    if (context.last == lex::name) answer.prefix = context.word;
    if (source && basic_names_equal(context.owner, "system")) {
      std::unordered_set<std::string> listed;
      add_name_rows(answer, listed, source->system_members, source->system_members.size());
      // System members are returned with flags 0 and member false: the rows are complete and the
      // caller has no type to resolve.
      if (!answer.names.empty()) answer.first_word = answer.names.front();
      return answer;
    }
    answer.member = true;
    return answer;
  } else if (context.last == lex::name) {
    answer.prefix = context.word;
    global_only = context.previous == lex::bang;
  } else if (context.last == lex::bang) {
    global_only = true;
  } else {
    // After any other lexeme, or on an empty caret line, nothing is listed.
    return answer;
  }

  // the global list: the compiled modules' names and the text's own
  static const std::vector<std::string> no_names;
  const std::vector<std::string>* global_list = source ? &source->globals : &no_names;
  std::vector<std::string> merged;
  // The global names are copied and sorted again only when the text adds names of its own;
  // otherwise the source's list is used in place.
  if (!own_names.empty()) {
    std::unordered_set<std::string> known;
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const std::string& name : *global_list) {
      known.insert(basic_name_key(name));
      keyed.emplace_back(basic_name_key(name), name);
    }
    // Where a compiled name has the same key, its spelling is kept.
    for (const std::string& name : own_names)
      if (known.insert(basic_name_key(name)).second) keyed.emplace_back(basic_name_key(name), name);
    std::sort(keyed.begin(), keyed.end());
    for (auto& [key, name] : keyed) merged.push_back(std::move(name));
    global_list = &merged;
  }
  const std::vector<std::string>& globals = *global_list;

  std::unordered_set<std::string> listed;
  const std::size_t global_limit = answer.prefix.empty() ? Basic_names_answer::unprefixed_limit : globals.size();
  if (global_only) {
    add_name_rows(answer, listed, globals, global_limit);
  } else {
    if (source && !context.procedure.empty()) {
      if (const auto procedure = source->locals.find(basic_name_key(context.procedure));
          procedure != source->locals.end()) {
        const std::vector<std::string>& locals = procedure->second;
        add_name_rows(answer, listed, locals, locals.size());
        // The flag says that the list was searched, even if none of its names matched the prefix.
        if (!locals.empty()) answer.flags |= Basic_names_answer::procedure_names;
      }
    }
    // The size is tested once, before the globals: 299 local rows still let all matching globals
    // in, 300 let in none.
    if (answer.names.size() < Basic_names_answer::global_list_cut) {
      add_name_rows(answer, listed, globals, global_limit);
      if (!globals.empty()) answer.flags |= Basic_names_answer::global_list;
    }
  }
  // Flags are reported only together with rows.
  if (answer.names.empty()) answer.flags = 0;
  else answer.first_word = answer.names.front();
  return answer;
}

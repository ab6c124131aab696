/*
 * Finds a store type id by reading Basic text token by token. extract_operand cuts a text down to
 * its last operand, and evaluate walks an operand from left to right, replacing a current result
 * as it reads. resolve_member joins the two steps; the control functions list the texts of a
 * control and its parents, outermost first, for resolve_chain, and resolve_at_line widens the text
 * backwards row by row. The walk keeps its state in members that evaluate resets at its start, so
 * one resolver serves call after call but not two walks at once. Browse info and the position
 * limit must be set before the walk that is to use them.
 */
#include "editor/text/expression_type_resolver.h"

#include <algorithm>
#include <cctype>

#include "editor/text/edit_text_buffer.h"
#include "editor/text/line_iterator.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"

namespace {

// Works byte by byte; the cast to unsigned char is needed because toupper is undefined for
// negative char values.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Codes above 1000 count as keywords, so the codes from 2051 on that is_operator accepts pass here
// as well.
bool is_name_or_keyword(int code) noexcept { return code == lex::name || code > 1000; }

bool is_operator(int code) noexcept {
  return (code >= lex::eq && code <= lex::ge) || (code >= lex::plus && code <= lex::slash) || code == lex::backslash ||
         code == lex::caret || (code >= 2051 && code <= 2053) || (code >= 2055 && code <= 2059);
}

bool is_literal(int code) noexcept {
  return (code >= lex::hex_literal && code <= lex::real_literal) || (code >= lex::date_literal && code <= lex::reserved_literal) ||
         code == lex::string_literal;
}

// These keywords stop resolve_at_line from reaching further back.
bool is_declaration_keyword(int code) noexcept {
  return code == lex::kw_property || (code >= lex::kw_sub && code <= lex::kw_event) ||
         (code >= lex::kw_method && code <= lex::kw_dim);
}

// Reads the next token that is not 0, blanks or (unless kept) a comment.
int read_token(Lex_auto& lexer, bool keep_comments) {
  for (;;) {
    int code = lexer.lexem_ex(true);
    if (code == lex::unknown || code == lex::blanks || (!keep_comments && code == lex::comment)) continue;
    return code;
  }
}

}  // namespace

const kernel::qType* Store_type_document::GetEntityType(int id) const { return m_store->resources().find_type(id); }

const kernel::qType* Store_type_document::GetEntityType(std::string_view name) const {
  return m_store->GetEntityType(name);
}

// A deleted item counts as absent, so DATA then has no type.
int Store_type_document::GetDataTypeId() const {
  const kernel::qItem* data = m_store->GetQItem("Data");
  return data && !data->is_deleted() ? data->GetType().GetId() : -1;
}

// Module names -------------------------------------------------------------------

void CModuleBrowseInfo::scan(std::string_view module_text) {
  // Clearing first makes a second scan replace the earlier declarations instead of adding to them.
  m_declarations.clear();
  std::string text(module_text);
  Lex_auto lexer;
  lexer.set_source(text.c_str());
  int code = read_token(lexer, false);
  while (code != lex::end_of_text) {
    // GLOBAL is compared by its text because the lexer delivers it as a plain name, not as a
    // keyword.
    const bool declares = code == lex::kw_dim || code == lex::kw_private || code == lex::kw_public ||
                          code == lex::kw_static || (code == lex::name && upper(lexer.token()) == "GLOBAL");
    code = read_token(lexer, false);
    // The token after the introducing word is already read here. In "Public Dim x As Foo" the Dim
    // is not a name, so the inner loop is skipped and the next round takes Dim as the introducing
    // word.
    if (!declares) continue;
    // name [( ... )] [As [New] Type] {, ...}
    while (code == lex::name) {
      // The position is an offset into the scanned text, so limits given to GetTypeName must be
      // counted from the same start. For "Dim a As Foo" it is 4.
      Declaration d{upper(lexer.token()), {}, static_cast<int>(lexer.token_start() - text.c_str())};
      code = read_token(lexer, false);
      // Array bounds are skipped. The skip also stops at a line end, so an unclosed bracket does
      // not swallow the lines below.
      if (code == lex::lparen) {
        while (code != lex::end_of_text && code != lex::rparen && code != lex::end_of_line) code = read_token(lexer, false);
        if (code == lex::rparen) code = read_token(lexer, false);
      }
      if (code == lex::kw_as) {
        code = read_token(lexer, false);
        if (is_name_or_keyword(code) && upper(lexer.token()) == "NEW") code = read_token(lexer, false);
        // A name without an As clause is not recorded, but the list goes on: "Dim a, b As Foo"
        // stores only b.
        if (code == lex::name) {
          d.type.assign(lexer.token());
          m_declarations.push_back(std::move(d));
          code = read_token(lexer, false);
        }
      }
      if (code != lex::comma) break;
      code = read_token(lexer, false);
    }
  }
}

std::string CModuleBrowseInfo::GetTypeName(std::string_view name, int position) const {
  const std::string key = upper(name);
  std::string type;
  // Declarations stand in text order, so the last match wins. With x declared as Foo at 4 and as
  // Bar at 40, a limit of 30 gives Foo and a limit of 50 gives Bar.
  for (const Declaration& d : m_declarations)
    if (d.position <= position && d.name == key) type = d.type;
  return type;
}

// Resolver -----------------------------------------------------------------------

int Expression_type_resolver::next_token() {
  const int before = m_code;
  m_previous = m_code;
  m_code = read_token(m_lexer, false);
  // evaluate_system passes m_token to the type lookup as a name, so a string literal must supply
  // its value here.
  if (m_code == lex::string_literal) m_token = m_lexer.lexem_string(0);
  else m_token.assign(m_lexer.token());
  return before;
}

// The argument must already be in upper case. The code test keeps a string literal with the same
// spelling from matching.
bool Expression_type_resolver::token_is(const char* upper_name) const {
  return m_code == lex::name && upper(m_token) == upper_name;
}

// A missing document and an unknown type name both give the failure value, which ends the walk in
// evaluate as soon as it becomes the result.
int Expression_type_resolver::type_id_of(std::string_view name) const {
  const kernel::qType* type = m_document ? m_document->GetEntityType(name) : nullptr;
  return type ? type->GetId() : type_failure;
}

// Called with SYSTEM as the current token. At the first token that does not fit the pattern it
// returns the result it was given and leaves that token current; evaluate then checks the token's
// validity but does not dispatch it.
int Expression_type_resolver::evaluate_system(int result) {
  next_token();
  if (m_code != lex::dot) return result;
  next_token();
  if (!token_is("ALLINSTANCES")) return result;
  next_token();
  if (m_code != lex::lparen) return result;
  next_token();
  if (m_code == lex::string_literal) {
    const kernel::qType* named = m_document ? m_document->GetEntityType(m_token) : nullptr;
    // An unknown type name gives type_unknown rather than type_failure, so the walk goes on.
    const int type = named ? named->GetId() : type_unknown;
    next_token();
    if (m_code == lex::rparen) {
      next_token();
      // The list itself has no member type. Only a later token, such as the closing bracket of an
      // index, makes the walk valid again, so an AllInstances call followed directly by a dot or
      // by the end gives -1.
      m_valid = false;
      return type;
    }
  }
  // further arguments: they work on a level of their own
  const int element = level().element;
  // Levels use the indices 0 to 99. Once they are used up no level is added and the arguments
  // share the current one.
  if (m_depth + 1 < max_depth) {
    ++m_depth;
    m_levels[static_cast<std::size_t>(m_depth)] = Level{element, result, false};
  }
  return result;
}

int Expression_type_resolver::evaluate(const char* start, const char* last, int self_type, int element_type) {
  m_token.clear();
  // The -1 of a caller without a type becomes type_unknown; kept as -1 it would end the walk at
  // the first SELF.
  m_self = self_type == -1 ? type_unknown : self_type;
  m_outer = Level{element_type == -1 ? type_unknown : element_type, type_unknown, false};
  m_valid = true;
  m_depth = -1;
  m_code = m_previous = 0;
  // The last character is included, so last equal to start is a text of one character and only
  // last before start is refused.
  if (!start || !last || last < start) return type_failure;
  // the lexer reads a NUL-terminated text: the range alone
  const std::string text(start, static_cast<std::size_t>(last - start + 1));
  m_lexer.set_source(text.c_str());
  next_token();
  // The last root or name read decides the result. With a self type of 7, "Self." gives 7, while
  // "Self.Owner" gives 7 and then -3, because a name after a dot is not looked up.
  while (m_code != lex::end_of_text) {
    m_valid = true;
    Level& current = level();
    const bool after_dot = m_previous == lex::dot;
    if (token_is("SYSTEM")) {
      // evaluate_system may open a new level, but the reference taken before the call still points
      // to the level SYSTEM stood in, and the result belongs there.
      const int result = evaluate_system(current.result);
      current.result = result;
    } else if (m_code == lex::rparen) {
      // Levels are opened only by evaluate_system, with saved_valid false, so closing one leaves
      // the walk invalid until another token follows. With no level open the bracket changes
      // nothing.
      if (m_depth >= 0) {
        m_valid = m_levels[static_cast<std::size_t>(m_depth)].saved_valid;
        --m_depth;
      }
    } else if (token_is("SELF")) {
      current.result = m_self;
    } else if (token_is("ELEMENT")) {
      current.result = current.element;
    } else if (token_is("DATA") && !after_dot) {
      // The id is looked up again, so that an id without a type in the document fails here instead
      // of being handed on.
      const int id = m_document ? m_document->GetDataTypeId() : -1;
      current.result = id >= 0 && m_document->GetEntityType(id) ? id : type_failure;
    } else if (token_is("SETTINGS") && !after_dot) {
      current.result = type_id_of("s_SystemSettings");
    } else if (std::string type_name; m_browse && is_name_or_keyword(m_code) && !after_dot &&
                                      !(type_name = m_browse->GetTypeName(m_token, m_position_limit)).empty()) {
      // A variable declared with a type the document lacks gives failure, not unknown, and
      // resolve_at_line therefore does not search earlier rows for it.
      current.result = type_id_of(type_name);
    } else if (is_name_or_keyword(m_code)) {
      current.result = type_unknown;
    }
    if (level().result == type_failure) return type_failure;
    // An operand must end in a name, a dot or a closing bracket. The flag is set true again for
    // each token, so only the last one counts.
    if (!is_name_or_keyword(m_code) && m_code != lex::dot && m_code != lex::rparen) m_valid = false;
    // evaluate_system can already have read up to the end; another next_token would read past it.
    if (m_code == lex::end_of_text) break;
    next_token();
  }
  return m_valid ? level().result : type_failure;
}

// Scans the tokens from the last to the first and remembers how far back the leftmost member dot
// of the operand reaches. For "x = Self." the reversed text is ".Self = x"; after the dot, Self
// ends at 5, cut becomes 4, and the last 5 characters, "Self.", are returned.
std::string Expression_type_resolver::extract_operand(const char* start, const char* last) {
  if (!start || !last || last < start) return {};
  const std::string text(start, static_cast<std::size_t>(last - start + 1));
  // the tokens in reverse order, each with its own characters
  std::vector<std::string_view> tokens;
  Lex_auto lexer;
  lexer.set_source(text.c_str());
  const char* read_to = text.c_str();
  for (int code = lexer.lexem_ex(true); code != lex::end_of_text; code = lexer.lexem_ex(true)) {
    read_to = lexer.position();
    if (code != lex::unknown) tokens.push_back(lexer.token());
  }
  // bytes the lexer did not reach (after a NUL) stay as they are
  std::string reversed(text.c_str() + (read_to - text.c_str()), text.size() - static_cast<std::size_t>(read_to - text.c_str()));
  std::reverse(reversed.begin(), reversed.end());
  for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) reversed.append(*it);
  Lex_auto scan;
  scan.set_source(reversed.c_str());
  const char* base = reversed.c_str();
  int depth = 0;
  bool mark = false;
  int cut = 0;
  bool cut_after_next = false;
  for (int code = read_token(scan, false); code != lex::end_of_text; code = read_token(scan, false)) {
    if (cut_after_next) {
      // The cut is set one token after the dot, so that the name in front of the dot is included
      // together with any blanks between them.
      cut = static_cast<int>(scan.position() - base) - 1;
      cut_after_next = false;
    }
    if (code == lex::backslash) mark = true;
    else if (code == lex::separator && mark) mark = false;
    if (code == lex::rparen) ++depth;
    else if (code == lex::lparen && depth > 0) --depth;
    else if (code == lex::dot && depth == 0) cut_after_next = true;
    // Inside brackets every token passes, and dots there do not move the cut. Outside them the
    // first token not listed here ends the scan.
    if (depth == 0) {
      const bool allowed = is_name_or_keyword(code) || code == lex::lparen || code == lex::rparen || code == lex::dot ||
                           is_operator(code) || is_literal(code) || code == lex::bang ||
                           (code == lex::separator && mark);
      if (!allowed) break;
    }
  }
  // Without a dot outside brackets the cut stays 0 and only the last character is returned, so
  // callers need a text that holds the member dot.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(cut, 0)) + 1, text.size());
  return text.substr(text.size() - n);
}

int Expression_type_resolver::resolve_member(std::string_view text, int self_type, int element_type,
                                            std::string* member) {
  int result = type_failure;
  if (!text.empty()) {
    // The added dot gives extract_operand its cut: "x = Self" becomes "x = Self.", the operand is
    // "Self." and the result is self_type.
    const std::string copy = std::string(text) + ".";
    const std::string operand = extract_operand(copy.data(), copy.data() + copy.size() - 1);
    if (!operand.empty()) result = evaluate(operand.data(), operand.data() + operand.size() - 1, self_type, element_type);
  }
  // a type found keeps the member only as a property of its own; without a
  // type there is nothing to hold it against
  const kernel::qType* type = result != 0 && m_document ? m_document->GetEntityType(result) : nullptr;
  long kind = 0, index = 0;
  // A name that exists in the type as another kind of member than an attribute is cleared too.
  if (type && member && !member->empty() &&
      (!type->Lookup(*member, kind, index) || kind != kernel::member_kind::attribute))
    member->clear();
  return result;
}

// With the texts "Data" and "Self" and a DATA type of 5, the first gives 5, which becomes SELF for
// the second, so the result is 5. Only the last text is given the member, since the earlier ones
// merely supply SELF.
int Expression_type_resolver::resolve_chain(const std::vector<std::string>& texts, int self_type, std::string* member) {
  int self = self_type;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const bool last = i + 1 == texts.size();
    // SELF is the parent's type
    if (i > 0 && (!m_document || !m_document->GetEntityType(self))) break;
    if (texts[i].empty()) break;
    if (last) return resolve_member(texts[i], self, -1, member);
    self = resolve_member(texts[i], self, -1);
  }
  if (member) member->clear();
  return type_failure;
}

namespace {

const char* control_text_name(int kind) noexcept {
  // Any other kind gives null; the callers turn that into empty texts, and resolve_chain then
  // fails.
  return kind == 1 ? "SourceData" : kind == 2 ? "DestData" : kind == 3 ? "StateExpr" : nullptr;
}

const std::string* control_def_text(const kernel::CControlDef& control, int kind) noexcept {
  return kind == 1 ? &control.value_expression
         : kind == 2 ? &control.target_expression
         : kind == 3 ? &control.state_expression
                     : nullptr;
}

}  // namespace

// element_type is not used: the chain is resolved without an element type, so ELEMENT in a
// control's text stays unknown.
int Expression_type_resolver::resolve(const kernel::qItem& control, int kind, int self_type, int /*element_type*/,
                                      std::string* member) {
  // the control and its parents, the outermost last; walked, not recursed,
  // so a long chain needs no stack and a cycle is seen
  std::vector<const kernel::qItem*> chain{&control};
  for (const kernel::qItem* item = &control;;) {
    const kernel::qItem* parent = item->get_property_item("ParentCtrl");
    // A deleted parent ends the walk like a missing one, and the control reached so far then takes
    // self_type as its SELF.
    if (!parent || parent == item || parent->is_deleted()) break;
    if (std::find(chain.begin(), chain.end(), parent) != chain.end()) {
      if (member) member->clear();
      return type_failure;
    }
    chain.push_back(parent);
    item = parent;
  }
  const char* property = control_text_name(kind);
  std::vector<std::string> texts;
  // The chain was collected from the control outwards; resolve_chain needs the outermost text
  // first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    texts.push_back(property ? (*it)->get_property_str(property) : std::string());
  return resolve_chain(texts, self_type, member);
}

int Expression_type_resolver::resolve_control_def(const kernel::CControlDef& control, const kernel::CDialogDef& dialog,
                                                  int kind, int self_type, int /*element_type*/, std::string* member) {
  const auto record = [&dialog](std::int32_t id) -> const kernel::CControlDef* {
    for (const kernel::CControlDef& c : dialog.controls)
      if (c.id == id) return &c;
    return nullptr;
  };
  std::vector<const kernel::CControlDef*> chain{&control};
  // A master id of 0, the control's own id or an id without a record ends the walk, making this
  // control the outermost.
  for (const kernel::CControlDef* c = &control; c->master_id != 0 && c->master_id != c->id;) {
    const kernel::CControlDef* parent = record(c->master_id);
    if (!parent) break;
    // Records are compared by address. If the given control is a copy from outside the dialog, a
    // cycle is noticed only when one of the dialog's own records comes round again, but the walk
    // still ends.
    if (std::find(chain.begin(), chain.end(), parent) != chain.end()) {
      if (member) member->clear();
      return type_failure;
    }
    chain.push_back(parent);
    c = parent;
  }
  std::vector<std::string> texts;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const std::string* text = control_def_text(**it, kind);
    texts.push_back(text ? *text : std::string());
  }
  return resolve_chain(texts, self_type, member);
}

int Expression_type_resolver::resolve_at_line(Ascii_editor_line_iterator& it, int end_column, int self_type,
                                              int element_type) {
  const char* row = it.current();
  if (!row) return type_failure;
  // The column is clamped to the row, so a caret beyond the text is accepted.
  const std::string line(row, static_cast<std::size_t>(std::clamp(end_column, 0, it.row_length(false))));
  if (line.size() < 2) return type_failure;
  std::string evaluated = extract_operand(line.data(), line.data() + line.size() - 1);
  bool first = true;
  for (;;) {
    const int result = evaluated.empty() ? type_failure
                                         : evaluate(evaluated.data(), evaluated.data() + evaluated.size() - 1,
                                                    self_type, element_type);
    // Both a type and a failure end the search; only an unknown operand is worth more text.
    if (result != type_unknown) return result;
    // This moves the caller's iterator, which is left on the last row reached.
    const char* previous = it.previous();
    if (!previous) return type_failure;
    std::string text(previous, static_cast<std::size_t>(it.row_length(false)));
    // A row without the flag continues in the next one, so it is joined without a line break and a
    // name split between them stays whole.
    if (it.line_flags() & SEditTextPart::line_end_flag) text += '\n';
    // The first step back takes the whole line up to the column instead of the operand alone;
    // later steps extend the text gathered so far.
    text += first ? line : evaluated;
    first = false;
    // a declaration ends the reach back
    Lex_auto lexer;
    // The check covers the text just evaluated, not the row just fetched, so a row holding a
    // declaration is still tried once before the search stops.
    lexer.set_source(evaluated.c_str());
    for (int code = read_token(lexer, false); code != lex::end_of_text; code = read_token(lexer, false))
      if (is_declaration_keyword(code)) return type_failure;
    evaluated = std::move(text);
  }
}

std::vector<std::string> type_member_names(const kernel::qType& type) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < type.property_count(); ++i) names.push_back(type.property(i).name);
  // Methods are gathered from the type and its parents, so an overridden method can appear more
  // than once until the duplicates are removed below.
  for (const kernel::qType* t = &type; t; t = t->GetParent())
    for (const kernel::Method_def& m : t->methods()) names.push_back(m.name);
  const auto folded = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) { return folded(a) < folded(b); });
  // unique drops only neighbours, so it must compare with the same folding as the sort. Of names
  // that differ only in case, one spelling survives, and which one is not fixed.
  names.erase(std::unique(names.begin(), names.end(), [&](const std::string& a, const std::string& b) { return folded(a) == folded(b); }),
              names.end());
  return names;
}

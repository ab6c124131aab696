/*
 * Turns Basic text into stack-machine code in a single pass with no syntax tree. The text is first
 * cut into tokens, then a recursive-descent parser emits instructions into the current procedure
 * while it reads, and jumps forward are filled in once their target is known. Locals get their
 * slots during parsing; other names stay symbolic until a linking step at the end binds those the
 * module declares, so a procedure can be called above its definition. The first syntax error
 * throws and ends the compile. The functions at the end search finished modules and list their
 * code as text.
 */
#include "platform/kernel/basic/basic_compiler.h"

#include <cstdlib>
#include <string>
#include <unordered_map>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/lex_auto.h"

namespace {

// The text is a view into the compiler's own copy of the source, so a token must not outlive that
// copy.
struct token {
  int code = lex::end_of_text;
  std::string_view text;
  int line = 1;
};

// The end-of-text token is stored as well, so the list is never empty; peek() relies on that when
// it falls back to the last token.
std::vector<token> tokenize(const std::string& source, const std::string& module) {
  std::vector<token> out;
  Lex_auto lx;
  lx.set_source(source.c_str());
  for (;;) {
    // Taken before the lexeme is read, so a token carries the line on which its scan began.
    const int line = lx.line_count() + 1;
    const int code = lx.lexem();
    if (code == lex::comment) continue;
    if (code == lex::open_string)
      throw basic_exeption(basic_error::syntax, "Syntax error: the string has no closing quote", module, line);
    if (code == lex::unknown)
      throw basic_exeption(basic_error::syntax, "Syntax error: unexpected character '" + std::string(lx.token()) + "'",
                           module, line);
    // A '_' at the end of a line continues the statement on the next one.
    if (code == lex::name && lx.token() == "_") {
      // The look ahead runs on a copy of the lexer. When something other than a comment follows,
      // the copy is dropped and '_' stays an ordinary name.
      Lex_auto probe = lx;
      int next = probe.lexem();
      while (next == lex::comment) next = probe.lexem();
      if (next == lex::end_of_line) {
        // Taking over the copy's position swallows both the '_' and the line end, so the parser
        // sees one unbroken statement.
        lx = probe;
        continue;
      }
    }
    out.push_back({code, lx.token(), line});
    if (code == lex::end_of_text) break;
  }
  return out;
}

// The Exit jumps of one open loop, kept until the loop's end is known. While loops are entered as
// kw_do too.
struct loop_patch {
  int kind;  // lex::kw_for or lex::kw_do
  std::vector<std::size_t> exits;
};

// Holds the state of one compile: the read position in the tokens and the procedure that emit()
// appends to. An object serves one call of one of its three public methods, which hands the
// finished module out.
class compiler {
public:
  compiler(std::string module_name, std::string_view source)
      : m_source(source), m_module(std::make_shared<Basic_module>()) {
    // The name is set before the text is cut up, because errors from tokenize() already carry it.
    m_module->name = std::move(module_name);
    m_tokens = tokenize(m_source, m_module->name);
  }

  // Between procedures m_proc points at the initializer, so loose statements and the start values
  // of module variables land there in source order. procedure() switches m_proc to its own code
  // and puts it back.
  basic_module_ref module_text() {
    m_module->initializer = new_procedure("<module>", procedure_kind::statements);
    m_proc = m_module->initializer.get();
    while (!at(lex::end_of_text)) {
      if (skip_line_ends()) continue;
      // Tested before the variable declarations, since Public and Private can open either one.
      if (is_procedure_start()) {
        procedure();
        continue;
      }
      if (at(lex::kw_dim) || at(lex::kw_public) || at(lex::kw_private) || at(lex::kw_var)) {
        module_variables();
        end_statement();
        continue;
      }
      statement_line();
    }
    finish_procedure(*m_module->initializer);
    // A size of 1 means nothing but the closing ret, and then the module has no initializer at
    // all.
    if (m_module->initializer->code.size() <= 1) m_module->initializer.reset();
    link();
    return m_module;
  }

  // The expression becomes the module's only procedure and returns its value from the stack by
  // ret_value, not through slot 0. An empty text fails in primary(), which expects a value.
  basic_module_ref expression_text() {
    auto proc = new_procedure(m_module->name, procedure_kind::expression);
    m_proc = proc.get();
    skip_line_ends();
    m_line = peek().line;
    emit(vm_op::line, m_line);
    expression();
    skip_line_ends();
    if (!at(lex::end_of_text)) fail("Syntax error: unexpected '" + std::string(peek().text) + "' after the expression");
    emit(vm_op::ret_value);
    m_module->procedures.push_back(std::move(proc));
    link();
    return m_module;
  }

  // Dim goes through statement() here and makes a local of the chunk, where module_text() would
  // make a module variable.
  basic_module_ref statements_text() {
    auto proc = new_procedure(m_module->name, procedure_kind::statements);
    m_proc = proc.get();
    while (!at(lex::end_of_text)) {
      if (skip_line_ends()) continue;
      statement_line();
    }
    finish_procedure(*proc);
    m_module->procedures.push_back(std::move(proc));
    link();
    return m_module;
  }

private:
  // ---- tokens
  const token& peek(std::size_t ahead = 0) const {
    // Reading past the end gives the end-of-text token again, so looking several tokens ahead
    // needs no bounds check.
    std::size_t i = m_pos + ahead;
    return i < m_tokens.size() ? m_tokens[i] : m_tokens.back();
  }
  bool at(int code) const { return peek().code == code; }
  const token& next() {
    const token& t = peek();
    // The position stops at the end-of-text token. The returned reference stays valid because the
    // token list no longer changes once parsing starts.
    if (m_pos + 1 < m_tokens.size()) ++m_pos;
    m_line = t.line;
    return t;
  }
  bool accept(int code) {
    if (!at(code)) return false;
    next();
    return true;
  }
  // The error gets the line of the next unread token, which can lie below m_line, the line of the
  // last one read.
  [[noreturn]] void fail(const std::string& message) const {
    throw basic_exeption(basic_error::syntax, message, m_module->name, peek().line);
  }
  static std::string describe(const token& t) {
    switch (t.code) {
      case lex::end_of_text:
        return "the end of the text";
      case lex::end_of_line:
        return "the end of the line";
      default:
        return "'" + std::string(t.text) + "'";
    }
  }
  void expect(int code, const char* what) {
    if (!accept(code)) fail(std::string("Syntax error: expected ") + what + ", found " + describe(peek()));
  }
  bool is_name_token(const token& t) const { return t.code == lex::name; }
  std::string_view expect_name(const char* what) {
    if (!is_name_token(peek())) fail(std::string("Syntax error: expected ") + what + ", found " + describe(peek()));
    return next().text;
  }
  // Else ends a statement so that the first branch of a one-line If can stop in front of it.
  // end_statement() does not accept Else, so outside an If it is still an error.
  bool at_statement_end() const {
    int c = peek().code;
    return c == lex::end_of_line || c == lex::separator || c == lex::end_of_text || c == lex::kw_else;
  }
  bool skip_line_ends() {
    bool any = false;
    while (at(lex::end_of_line) || at(lex::separator)) next(), any = true;
    return any;
  }
  void end_statement() {
    if (at(lex::end_of_line) || at(lex::separator)) {
      next();
      return;
    }
    if (at(lex::end_of_text)) return;
    fail("Syntax error: unexpected " + describe(peek()));
  }

  // ---- emission
  std::unique_ptr<Basic_procedure> new_procedure(std::string name, procedure_kind kind) {
    auto p = std::make_unique<Basic_procedure>();
    p->name = std::move(name);
    p->kind = kind;
    p->first_line = peek().line;
    p->slot_names.emplace_back();  // the result
    return p;
  }
  // Code and line numbers grow together, which keeps one line per instruction. The returned index
  // is what callers keep in order to patch a jump later.
  std::size_t emit(vm_op op, std::int32_t a = 0, std::int32_t b = 0) {
    m_proc->code.push_back({op, a, b});
    m_proc->lines.push_back(m_line);
    return m_proc->code.size() - 1;
  }
  // A place taken as a jump target; instructions on either side of it stay apart.
  std::int32_t here() {
    // materialize() compares this with the code size before it merges two instructions. A value
    // left over from another procedure can at worst prevent a merge.
    m_last_target = m_proc->code.size();
    return static_cast<std::int32_t>(m_proc->code.size());
  }
  // Fills in operand a, where jump and jump_false have their target. each_next has its target in b
  // and is patched by hand in for_each_statement().
  void patch(std::size_t at_instruction, std::int32_t target) { m_proc->code[at_instruction].a = target; }
  std::int32_t constant(basic_value v) {
    m_module->constants.push_back(std::move(v));
    return static_cast<std::int32_t>(m_module->constants.size() - 1);
  }
  // Names with the same key share one index, and the spelling met first is the one stored.
  std::int32_t name_index(std::string_view name) {
    std::string key = basic_name_key(name);
    auto it = m_name_map.find(key);
    if (it != m_name_map.end()) return it->second;
    m_module->names.emplace_back(name);
    auto idx = static_cast<std::int32_t>(m_module->names.size() - 1);
    m_name_map.emplace(std::move(key), idx);
    return idx;
  }
  // Starts at 1 because slot 0 is the unnamed result. Hidden slots are passed over, so source code
  // cannot reach a loop's limit or step by name.
  int find_local(std::string_view name) const {
    for (int i = 1; i < m_proc->slot_count(); ++i)
      if (!m_proc->slot_names[i].empty() && basic_names_equal(m_proc->slot_names[i], name)) return i;
    return -1;
  }
  int add_local(std::string_view name) {
    m_proc->slot_names.emplace_back(name);
    return m_proc->slot_count() - 1;
  }
  int hidden_local() { return add_local(""); }
  // emit() writes to m_proc, so it is switched for the one closing ret, which ends code that runs
  // off its last statement.
  void finish_procedure(Basic_procedure& p) {
    Basic_procedure* saved = m_proc;
    m_proc = &p;
    emit(vm_op::ret);
    m_proc = saved;
  }

  // ---- module level
  bool is_procedure_start() const {
    // Looks past the modifiers without consuming them, so that Private x can still be read as a
    // variable and Private Sub x as a procedure.
    std::size_t i = 0;
    while (peek(i).code == lex::kw_public || peek(i).code == lex::kw_private || peek(i).code == lex::kw_static) ++i;
    int c = peek(i).code;
    return c == lex::kw_sub || c == lex::kw_function || c == lex::kw_method || c == lex::kw_event ||
           c == lex::kw_property;
  }

  void module_variables() {
    bool is_public = true;
    if (accept(lex::kw_private))
      is_public = false;
    else
      accept(lex::kw_public);
    // Both words may be missing: Private x declares a variable just as Private Dim x does.
    accept(lex::kw_dim) || accept(lex::kw_var);
    do {
      std::string_view name = expect_name("a variable name");
      skip_type();
      if (m_module->find_variable(name) >= 0)
        fail("Syntax error: the variable '" + std::string(name) + "' is declared twice");
      // Name, visibility and storage are added together, so one index is good for all three lists
      // and for the operand of load_module and store_module.
      m_module->variable_names.emplace_back(name);
      m_module->variable_public.push_back(is_public);
      m_module->variables.emplace_back();
      if (accept(lex::eq)) {
        // A start value is code of the initializer: Dim a = 1, b as the first declaration emits
        // line, push_const and store_module 0 for a, and nothing for b.
        m_line = peek().line;
        emit(vm_op::line, m_line);
        expression();
        emit(vm_op::store_module, static_cast<std::int32_t>(m_module->variable_names.size() - 1));
      }
    } while (accept(lex::comma));
  }

  // The type of a variable is parsed and dropped. Types of parameters and results are kept, but
  // only as text.
  void skip_type() { (void)declared_type(); }
  // The type name after As; empty without one.
  std::string declared_type() {
    if (!accept(lex::kw_as)) return {};
    return std::string(expect_name("a type name"));
  }

  // Compiles one procedure with its header, body and End line. Its code is collected in a separate
  // object and joins the module only when the body is complete, so even a call to itself is left
  // for link() to bind.
  void procedure() {
    bool is_private = false;
    for (;;) {
      if (accept(lex::kw_private))
        is_private = true;
      else if (accept(lex::kw_public) || accept(lex::kw_static)) {
      } else
        break;
    }
    const token& kw = next();
    procedure_kind kind = procedure_kind::sub;
    // The closing words must repeat the opening keyword, so a Function needs End Function and a
    // Property needs End Property.
    int end_kw = kw.code;
    // A Property compiles as a Function and can return a value; an Event stays a Sub.
    if (kw.code == lex::kw_function || kw.code == lex::kw_property)
      kind = procedure_kind::function;
    else if (kw.code == lex::kw_method)
      kind = procedure_kind::method;
    std::string type_name;
    std::string_view name = expect_name("a procedure name");
    if (kind == procedure_kind::method) {
      // Type.Name is accepted as well as Type::Name.
      if (accept(lex::scope) || accept(lex::dot)) {
        type_name = std::string(name);
        if (!is_name_token(peek())) fail("Syntax error: expected a method name, found " + describe(peek()));
        name = next().text;
      } else {
        fail("Syntax error: a Method is written Type::Name");
      }
    }
    // Name and type are compared together, so A::Run, B::Run and a plain Sub Run can stand in one
    // module.
    for (const auto& p : m_module->procedures)
      if (basic_names_equal(p->name, name) && basic_names_equal(p->type_name, type_name))
        fail("Syntax error: the procedure '" + std::string(name) + "' is defined twice");
    auto proc = new_procedure(std::string(name), kind);
    proc->type_name = type_name;
    proc->is_private = is_private;
    Basic_procedure* outer = m_proc;
    m_proc = proc.get();
    if (accept(lex::lparen)) {
      if (!at(lex::rparen)) {
        do {
          // ByVal and ByRef are read over and leave no trace in the compiled form.
          if (at(lex::name) && (basic_names_equal(peek().text, "ByVal") || basic_names_equal(peek().text, "ByRef")))
            next();
          std::string_view param = expect_name("a parameter name");
          if (find_local(param) >= 0) fail("Syntax error: the parameter '" + std::string(param) + "' is given twice");
          // Parameters are added before anything else can take a slot, so they fill slots 1 to
          // param_count, as users of slot_names expect.
          add_local(param);
          proc->param_types.push_back(declared_type());
          ++proc->param_count;
        } while (accept(lex::comma));
      }
      expect(lex::rparen, "')'");
    }
    proc->result_type = declared_type();
    end_statement();
    skip_line_ends();
    accept(lex::kw_begin);
    for (;;) {
      if (skip_line_ends()) continue;
      if (at(lex::end_of_text))
        fail("Syntax error: '" + std::string(name) + "' has no End " + std::string(lex::keyword_text(end_kw)));
      // Both words are checked before either is consumed, because End If and its like belong to
      // the statements inside.
      if (at(lex::kw_end) && peek(1).code == end_kw) {
        next();
        next();
        break;
      }
      if (is_procedure_start()) fail("Syntax error: a procedure cannot be defined inside another");
      statement_line();
    }
    // Exit Sub and Exit Function jump to the ret below, which returns slot 0, so a result assigned
    // before the exit is kept. Procedures do not nest, so one list is enough.
    for (auto exit : m_exits_proc) patch(exit, here());
    m_exits_proc.clear();
    emit(vm_op::ret);
    m_proc = outer;
    m_module->procedures.push_back(std::move(proc));
    if (!at_statement_end()) fail("Syntax error: unexpected " + describe(peek()));
  }

  // ---- statements
  void statement_line() {
    statement();
    end_statement();
  }

  // Sets m_line by hand, as the first token of the statement has not been read yet. The
  // instruction also marks where basic_statement_code() starts a new entry.
  void line_marker() {
    m_line = peek().line;
    emit(vm_op::line, m_line);
  }

  // A block of statements up to one of the stop keywords (not consumed).
  template <class Stop>
  void block(Stop stop, const char* what) {
    // The stop test comes before a statement is parsed, so a closing word never reaches
    // statement(). Text that ends first is reported with the name of the missing closer.
    for (;;) {
      if (skip_line_ends()) continue;
      if (at(lex::end_of_text)) fail(std::string("Syntax error: missing ") + what);
      if (stop()) return;
      statement_line();
    }
  }

  void statement() {
    // An empty statement emits nothing, not even a line marker.
    if (at_statement_end()) return;
    line_marker();
    const token& t = peek();
    switch (t.code) {
      case lex::kw_dim:
      case lex::kw_var:
      case lex::kw_static:
        next();
        local_variables();
        return;
      case lex::kw_if:
        next();
        if_statement();
        return;
      case lex::kw_for:
        next();
        for_statement();
        return;
      case lex::kw_do:
        next();
        do_statement();
        return;
      case lex::kw_while:
        next();
        while_statement();
        return;
      case lex::kw_exit:
        next();
        exit_statement();
        return;
      case lex::kw_return:
        next();
        // The value goes through slot 0, the same place that an assignment to the function's name
        // uses. A bare Return gives back whatever the slot holds at that moment.
        if (!at_statement_end()) {
          if (m_proc->kind != procedure_kind::function && m_proc->kind != procedure_kind::method)
            fail("Syntax error: only a Function returns a value");
          expression();
          emit(vm_op::store_local, 0);
        }
        emit(vm_op::ret);
        return;
      case lex::kw_error:
        next();
        expression();
        emit(vm_op::raise);
        return;
      case lex::kw_call:
        next();
        call_or_assignment(true);
        return;
      case lex::kw_set:
      case lex::kw_let:
        next();
        call_or_assignment(false);
        return;
      case lex::kw_sub:
      case lex::kw_function:
      case lex::kw_method:
        fail("Syntax error: a procedure cannot be defined here");
      // Blocks and procedures take their own End before coming here, so this one closes nothing
      // that is open.
      case lex::kw_end:
        fail("Syntax error: unexpected " + describe(peek(1)).insert(0, "End followed by "));
      default:
        // Both words are needed, so Select = 1 still assigns to a variable of that name.
        if (at_word("Select") && at_word("Case", 1)) {
          next();
          select_statement();
          return;
        }
        if (t.code == lex::name) {
          call_or_assignment(false);
          return;
        }
        fail("Syntax error: expected a statement, found " + describe(t));
    }
  }

  // Declares variables inside code. A Dim within an If or a loop at module level also ends up here
  // and makes a local of the initializer, not a module variable.
  void local_variables() {
    do {
      std::string_view name = expect_name("a variable name");
      skip_type();
      // A second Dim of the same name reuses the slot. Without a start value it stores Empty each
      // time it runs, so a Dim in a loop body clears the variable on every pass.
      int slot = find_local(name);
      if (slot < 0) slot = add_local(name);
      if (accept(lex::eq)) {
        expression();
      } else {
        emit(vm_op::push_empty);
      }
      emit(vm_op::store_local, slot);
    } while (accept(lex::comma));
  }

  void if_statement() {
    expression();
    expect(lex::kw_then, "Then");
    // The target is not known yet; to_else holds the jump until the next branch or the end of the
    // If is reached.
    std::size_t to_else = emit(vm_op::jump_false);
    // Anything after Then on the same line selects the one-line form. Comments were already
    // dropped by tokenize(), so a remark after Then still opens a block.
    if (!at(lex::end_of_line) && !at(lex::end_of_text)) {
      // One-line form: If c Then s [: s] [Else s [: s]]
      single_line_statements();
      if (accept(lex::kw_else)) {
        std::size_t to_end = emit(vm_op::jump);
        patch(to_else, here());
        single_line_statements();
        patch(to_end, here());
      } else {
        patch(to_else, here());
      }
      return;
    }
    std::vector<std::size_t> to_end;
    // On each round to_else is the unfilled false jump of the last condition. A finished branch
    // first gets its jump to the end, and only then is to_else patched, so that a false condition
    // lands behind that jump.
    for (;;) {
      block([&] { return at(lex::kw_elseif) || at(lex::kw_else) || (at(lex::kw_end) && peek(1).code == lex::kw_if); },
            "End If");
      if (accept(lex::kw_elseif)) {
        to_end.push_back(emit(vm_op::jump));
        patch(to_else, here());
        line_marker();
        expression();
        expect(lex::kw_then, "Then");
        to_else = emit(vm_op::jump_false);
        continue;
      }
      if (accept(lex::kw_else)) {
        to_end.push_back(emit(vm_op::jump));
        patch(to_else, here());
        // After Else no false jump is pending, and the mark keeps the code below from patching
        // one.
        to_else = SIZE_MAX;
        block([&] { return at(lex::kw_end) && peek(1).code == lex::kw_if; }, "End If");
      }
      next();
      next();
      break;
    }
    if (to_else != SIZE_MAX) patch(to_else, here());
    for (auto j : to_end) patch(j, here());
  }

  // Reads statements joined by colons and stops in front of Else or the line end; a trailing colon
  // is allowed. In If a Then If b Then x Else y the inner If takes the Else, since it is parsed
  // first.
  void single_line_statements() {
    for (;;) {
      statement();
      if (!accept(lex::separator)) break;
      if (at(lex::end_of_line) || at(lex::end_of_text)) break;
    }
  }

  // Load and store of a loop variable: a local (declared when new) or a module variable.
  struct variable_ref {
    bool module = false;
    int index = 0;
  };
  // Looks for a local, then for a module variable, and otherwise declares a local. The choice is
  // made here and not in link(), so a module variable counts only when it is declared above the
  // loop.
  variable_ref loop_variable(std::string_view name) {
    int slot = find_local(name);
    if (slot >= 0) return {false, slot};
    if (m_proc->kind == procedure_kind::statements && m_proc == m_module->initializer.get()) {
      int mv = m_module->find_variable(name);
      if (mv >= 0) return {true, mv};
    } else if (m_proc->kind != procedure_kind::statements) {
      int mv = m_module->find_variable(name);
      if (mv >= 0) return {true, mv};
    }
    return {false, add_local(name)};
  }
  void load(const variable_ref& v) { emit(v.module ? vm_op::load_module : vm_op::load_local, v.index); }
  void store(const variable_ref& v) { emit(v.module ? vm_op::store_module : vm_op::store_local, v.index); }

  // For i = 1 To 3 with an empty body, first in a procedure, compiles to 18 instructions at most:
  // the setup fills 0 to 6, the test starts at 7, jump_false at 11 leads to 17, the step fills 12
  // to 15, and 16 jumps back to 7.
  void for_statement() {
    if (accept(lex::kw_each)) {
      for_each_statement();
      return;
    }
    std::string_view name = expect_name("the loop variable");
    variable_ref var = loop_variable(name);
    expect(lex::eq, "'='");
    expression();
    // The start is stored before the limit is computed: with i at 5, For i = 1 To i + 2 gets the
    // limit 3.
    store(var);
    expect(lex::kw_to, "To");
    // Limit and step are evaluated once and kept in slots of this loop alone. Changing their
    // variables in the body has no effect, and nested loops do not disturb each other.
    int limit = hidden_local();
    int step = hidden_local();
    expression();
    emit(vm_op::store_local, limit);
    if (accept(lex::kw_step))
      expression();
    else
      emit(vm_op::push_const, constant(basic_value::from_int(1)));
    emit(vm_op::store_local, step);
    std::int32_t top = here();
    // The order value, limit, step is the one for_test pops.
    load(var);
    emit(vm_op::load_local, limit);
    emit(vm_op::load_local, step);
    emit(vm_op::for_test);
    std::size_t to_end = emit(vm_op::jump_false);
    m_loops.push_back({lex::kw_for, {}});
    block([&] { return at(lex::kw_next); }, "Next");
    next();
    if (is_name_token(peek())) {
      if (!basic_names_equal(peek().text, name))
        fail("Syntax error: Next " + std::string(peek().text) + " closes For " + std::string(name));
      next();
    }
    load(var);
    emit(vm_op::load_local, step);
    emit(vm_op::add);
    store(var);
    emit(vm_op::jump, top);
    patch(to_end, here());
    close_loop();
  }

  void for_each_statement() {
    std::string_view name = expect_name("the loop variable");
    variable_ref var = loop_variable(name);
    expect(lex::kw_in, "In");
    // The two hidden slots must be taken one right after the other, because each_next is given
    // only the first and finds the position at the slot after it.
    int coll = hidden_local();
    hidden_local();  // position
    expression();
    emit(vm_op::store_local, coll);
    emit(vm_op::push_const, constant(basic_value::from_int(0)));
    emit(vm_op::store_local, coll + 1);
    std::int32_t top = here();
    // Each pass leaves the next element on the stack for the store below. With none left it jumps
    // to b, which is filled in after the loop.
    std::size_t each = emit(vm_op::each_next, coll, 0);
    store(var);
    m_loops.push_back({lex::kw_for, {}});
    block([&] { return at(lex::kw_next); }, "Next");
    next();
    if (is_name_token(peek())) next();
    emit(vm_op::jump, top);
    m_proc->code[each].b = here();
    close_loop();
  }

  // Select and Case are no keywords: names of that spelling stay usable elsewhere.
  bool at_word(std::string_view word, std::size_t ahead = 0) const {
    const token& t = peek(ahead);
    return t.code == lex::name && basic_names_equal(t.text, word);
  }

  // Select Case subject / Case a, b To c, Is > d / Case Else / End Select.
  // The first Case whose test holds runs; the subject is evaluated once.
  void select_statement() {
    next();  // Case
    const int subject = hidden_local();
    expression();
    emit(vm_op::store_local, subject);
    std::vector<std::size_t> to_end;
    bool seen_else = false;
    // Ends the body of a clause. Within a Select a statement that begins with the word Case is
    // therefore taken as the next clause.
    auto at_clause_end = [&] { return at_word("Case") || (at(lex::kw_end) && at_word("Select", 1)); };
    for (;;) {
      if (skip_line_ends()) continue;
      if (at(lex::end_of_text)) fail("Syntax error: missing End Select");
      if (at(lex::kw_end) && at_word("Select", 1)) {
        next();
        next();
        break;
      }
      if (!at_word("Case")) fail("Syntax error: expected Case, found " + describe(peek()));
      if (seen_else) fail("Syntax error: Case after Case Else");
      line_marker();
      next();
      std::size_t to_next = SIZE_MAX;
      if (accept(lex::kw_else)) {
        seen_else = true;
      } else {
        bool first = true;
        // The tests of one Case are joined by op_or, and all of them are evaluated. For Case 1, 3
        // To 5 and a subject of 4 the first gives False and the range True, so the clause runs.
        do {
          case_test(subject);
          if (!first) emit(vm_op::op_or);
          first = false;
        } while (accept(lex::comma));
        to_next = emit(vm_op::jump_false);
      }
      block(at_clause_end, "End Select");
      // Case Else is the last clause, so its body falls through to the end without a jump.
      if (!seen_else) to_end.push_back(emit(vm_op::jump));
      if (to_next != SIZE_MAX) patch(to_next, here());
    }
    for (auto j : to_end) patch(j, here());
  }

  // Leaves exactly one truth value on the stack, which the op_or and jump_false of the caller
  // count on. The subject is loaded again for each comparison, as a comparison uses up its
  // operands.
  void case_test(int subject) {
    emit(vm_op::load_local, subject);
    if (accept(lex::kw_is)) {
      static constexpr std::pair<int, vm_op> ops[] = {{lex::eq, vm_op::eq}, {lex::ne, vm_op::ne}, {lex::lt, vm_op::lt},
                                                      {lex::gt, vm_op::gt}, {lex::le, vm_op::le}, {lex::ge, vm_op::ge}};
      for (const auto& [code, op] : ops)
        if (accept(code)) {
          // Read one level above the comparisons, like the right side of an ordinary comparison,
          // so Is > a & b compares with the joined text.
          concat_expr();
          emit(op);
          return;
        }
      fail("Syntax error: Case Is needs a comparison, found " + describe(peek()));
    }
    expression();
    if (accept(lex::kw_to)) {
      // For 3 To 5 this makes subject >= 3 And subject <= 5, so both ends belong to the range.
      emit(vm_op::ge);
      emit(vm_op::load_local, subject);
      expression();
      emit(vm_op::le);
      emit(vm_op::op_and);
      return;
    }
    emit(vm_op::eq);
  }

  // The condition may stand after Do, after Loop or nowhere, but not at both ends. With none, the
  // loop is left only by a jump or a return from its body.
  void do_statement() {
    std::int32_t top = here();
    std::size_t to_end = SIZE_MAX;
    if (at(lex::kw_while) || at(lex::kw_until)) {
      bool until = next().code == lex::kw_until;
      expression();
      // Until is the reversed While, so both can use the same jump_false.
      if (until) emit(vm_op::op_not);
      to_end = emit(vm_op::jump_false);
    }
    m_loops.push_back({lex::kw_do, {}});
    block([&] { return at(lex::kw_loop); }, "Loop");
    next();
    if (at(lex::kw_while) || at(lex::kw_until)) {
      if (to_end != SIZE_MAX) fail("Syntax error: a Do loop has its condition twice");
      bool until = next().code == lex::kw_until;
      expression();
      if (until) emit(vm_op::op_not);
      // There is no jump for a true condition, so a false one skips over the jump back to the top.
      std::size_t out = emit(vm_op::jump_false);
      emit(vm_op::jump, top);
      patch(out, here());
    } else {
      emit(vm_op::jump, top);
    }
    if (to_end != SIZE_MAX) patch(to_end, here());
    close_loop();
  }

  void while_statement() {
    std::int32_t top = here();
    expression();
    std::size_t to_end = emit(vm_op::jump_false);
    // Entered as a Do loop, which lets Exit Do leave it.
    m_loops.push_back({lex::kw_do, {}});
    block([&] { return at(lex::kw_wend) || (at(lex::kw_end) && peek(1).code == lex::kw_while); }, "Wend");
    if (accept(lex::kw_end))
      next();
    else
      next();
    emit(vm_op::jump, top);
    patch(to_end, here());
    close_loop();
  }

  // Call this after the jump back has been emitted, so that here() is the first place behind the
  // loop.
  void close_loop() {
    for (auto e : m_loops.back().exits) patch(e, here());
    m_loops.pop_back();
  }

  void exit_statement() {
    const token& what = next();
    switch (what.code) {
      case lex::kw_for:
      case lex::kw_do:
        // Searches from the innermost loop outwards, so Exit For inside a Do leaves the Do as
        // well. Loops keep their state in slots and nothing on the stack, so the jump needs no
        // tidying up.
        for (auto it = m_loops.rbegin(); it != m_loops.rend(); ++it)
          if (it->kind == what.code) {
            it->exits.push_back(emit(vm_op::jump));
            return;
          }
        fail(std::string("Syntax error: Exit ") + std::string(what.text) + " outside a " + std::string(what.text) +
             " loop");
      case lex::kw_sub:
      case lex::kw_function:
      case lex::kw_method:
      case lex::kw_property:
      case lex::kw_event:
        if (m_proc->kind == procedure_kind::statements || m_proc->kind == procedure_kind::expression)
          fail("Syntax error: Exit " + std::string(what.text) + " outside a procedure");
        m_exits_proc.push_back(emit(vm_op::jump));
        return;
      default:
        fail("Syntax error: expected For, Do, Sub, Function or Method after Exit");
    }
  }

  // ---- references: the last step of a chain is kept open until we know
  // whether it is read, assigned or called.
  enum class ref_kind { value, name, call_name, member, call_member };
  // For the two call kinds the argc arguments are already on the stack; for the two member kinds
  // the object is too. The text is kept to compare with local names.
  struct ref {
    ref_kind kind = ref_kind::value;
    std::int32_t name = 0;
    std::int32_t argc = 0;
    std::string_view text;
  };

  // Handles statements that begin with a reference. An '=' after the chain is an assignment here,
  // while inside an expression it is a comparison; after Call it is not accepted.
  void call_or_assignment(bool call_keyword) {
    ref r = chain();
    if (!call_keyword && accept(lex::eq)) {
      assign(r);
      return;
    }
    if (at_statement_end()) {
      call_discard(r);
      return;
    }
    // Arguments without parentheses: Foo 1, 2 (or Foo (1), 2).
    if (r.kind == ref_kind::call_name || r.kind == ref_kind::call_member) {
      // In Foo (1), 2 the chain has already taken (1) as a full argument list, so argc is 1 and
      // the loop below makes it 2. Foo (1) 2 is an error.
      if (!accept(lex::comma)) fail("Syntax error: unexpected " + describe(peek()));
    } else if (r.kind == ref_kind::name) {
      r.kind = ref_kind::call_name;
    } else if (r.kind == ref_kind::member) {
      r.kind = ref_kind::call_member;
    } else {
      fail("Syntax error: unexpected " + describe(peek()));
    }
    do {
      expression();
      ++r.argc;
    } while (accept(lex::comma));
    if (!at_statement_end()) fail("Syntax error: unexpected " + describe(peek()));
    call_discard(r);
  }

  // Only names and members can be targets; an indexed element such as a(1) is refused. For a
  // member the object is already on the stack, below the value that set_member takes with it.
  void assign(const ref& r) {
    switch (r.kind) {
      case ref_kind::name: {
        expression();
        store_name(r.text, r.name);
        return;
      }
      case ref_kind::member:
        expression();
        emit(vm_op::set_member, r.name);
        return;
      default:
        fail("Syntax error: this expression cannot be assigned to");
    }
  }

  // Tries locals first, then the function's own name, which means slot 0. What is left is stored
  // by name, and link() may still turn it into a module variable.
  void store_name(std::string_view text, std::int32_t name) {
    int slot = find_local(text);
    if (slot >= 0) {
      emit(vm_op::store_local, slot);
      return;
    }
    if ((m_proc->kind == procedure_kind::function || m_proc->kind == procedure_kind::method) &&
        basic_names_equal(text, m_proc->name)) {
      emit(vm_op::store_local, 0);
      return;
    }
    emit(vm_op::store_name, name);
  }

  // Makes a call of the reference and drops its result, so the stack is as high after the
  // statement as before. A local standing alone is an error.
  void call_discard(ref r) {
    if (r.kind == ref_kind::value) fail("Syntax error: expected a statement");
    if (r.kind == ref_kind::name) {
      if (find_local(r.text) >= 0) fail("Syntax error: '" + std::string(r.text) + "' is a variable, not a procedure");
      r.kind = ref_kind::call_name;
    }
    if (r.kind == ref_kind::member) r.kind = ref_kind::call_member;
    materialize(r);
    emit(vm_op::pop);
  }

  // Emits the read or call that was held back and marks the reference as a plain value, so a
  // second call emits nothing.
  void materialize(ref& r) {
    switch (r.kind) {
      case ref_kind::value:
        break;
      case ref_kind::name: {
        // Locals come first, so a variable named Me hides the object.
        int slot = find_local(r.text);
        if (slot >= 0)
          emit(vm_op::load_local, slot);
        else if (basic_names_equal(r.text, "self") || basic_names_equal(r.text, "Me"))
          emit(vm_op::push_self);
        else
          emit(vm_op::load_name, r.name);
        break;
      }
      case ref_kind::call_name:
        emit(vm_op::call_name, r.name, r.argc);
        break;
      case ref_kind::member: {
        auto& code = m_proc->code;
        // The merge is skipped when a jump leads to the place right after push_self, because that
        // place would vanish inside the new instruction.
        if (!code.empty() && code.back().op == vm_op::push_self && m_last_target != code.size()) {
          code.back() = {vm_op::self_member, r.name, 0};  // self.Name
          break;
        }
        emit(vm_op::get_member, r.name);
        break;
      }
      case ref_kind::call_member:
        emit(vm_op::call_member, r.name, r.argc);
        break;
    }
    r.kind = ref_kind::value;
  }

  // Starts behind the opening bracket and pushes from left to right. Foo(1,,3) gives 1, Empty and
  // 3 with a count of 3, so later arguments keep their position.
  std::int32_t arguments() {
    std::int32_t n = 0;
    if (!at(lex::rparen)) {
      do {
        if (at(lex::comma) || at(lex::rparen)) {
          emit(vm_op::push_empty);  // an omitted argument
        } else {
          expression();
        }
        ++n;
      } while (accept(lex::comma));
    }
    expect(lex::rparen, "')'");
    return n;
  }

  // forAll's one argument is not evaluated: its text goes to the method,
  // which runs it for each element.
  std::int32_t statement_argument() {
    // Cuts the text straight out of the source from the first token to the end of the last, with
    // its spacing and inner comments. This works because tokens are views into one string.
    const char* first = peek().text.data();
    const char* last = first;
    int depth = 0;
    while (!at(lex::end_of_text) && !at(lex::end_of_line) && !(depth == 0 && at(lex::rparen))) {
      // Depth lets inner brackets and their commas pass: forAll(Show(a, b)) yields the text
      // Show(a, b).
      if (at(lex::lparen)) ++depth;
      if (at(lex::rparen)) --depth;
      if (depth == 0 && at(lex::comma)) fail("Syntax error: forAll takes one statement");
      const token& t = next();
      last = t.text.data() + t.text.size();
    }
    expect(lex::rparen, "')'");
    emit(vm_op::push_const, constant(basic_value::from_string(std::string(first, last > first ? last : first))));
    return 1;
  }

  // Reads a name or value followed by any run of .member, !name and (arguments). Each step emits
  // the one before it; the last stays open unless it is already a value.
  ref chain() {
    ref r;
    const token& t = peek();
    // New is no keyword: a name of that spelling followed by no type name stays a name.
    if (at_word("New") && peek(1).code == lex::name) {
      next();
      const token& type = next();
      emit(vm_op::new_object, name_index(type.text));
      r.kind = ref_kind::value;
    } else if (t.code == lex::name) {
      next();
      r.text = t.text;
      r.name = name_index(t.text);
      r.kind = ref_kind::name;
      if (at(lex::lparen)) {
        int slot = find_local(t.text);
        next();
        // A known local followed by brackets can only be indexed. Its value is emitted first,
        // because index expects it below the arguments. Any other name stays a call until link()
        // or the run decides.
        if (slot >= 0 || basic_names_equal(t.text, "self")) {
          materialize(r);
          r.argc = arguments();
          emit(vm_op::index, 0, r.argc);
          r.kind = ref_kind::value;
        } else {
          r.argc = arguments();
          r.kind = ref_kind::call_name;
        }
      }
    } else {
      primary();
    }
    for (;;) {
      if (at(lex::dot)) {
        next();
        materialize(r);
        const token& m = peek();
        // Keywords are allowed after the dot, so obj.Next is a member like any other.
        if (m.code != lex::name && !lex::is_keyword(m.code))
          fail("Syntax error: expected a member name after '.', found " + describe(m));
        next();
        r.text = m.text;
        r.name = name_index(m.text);
        r.kind = ref_kind::member;
        if (at(lex::lparen)) {
          next();
          r.argc = basic_names_equal(m.text, "forAll") ? statement_argument() : arguments();
          r.kind = ref_kind::call_member;
        }
      } else if (at(lex::bang)) {
        next();
        materialize(r);
        const token& m = peek();
        if (m.code != lex::name && !lex::is_keyword(m.code))
          fail("Syntax error: expected a name after '!', found " + describe(m));
        next();
        // a!Name is the same as a("Name"): the name becomes a string constant and the single index
        // argument.
        emit(vm_op::push_const, constant(basic_value::from_string(std::string(m.text))));
        emit(vm_op::index, 0, 1);
      } else if (at(lex::lparen) && r.kind != ref_kind::name) {
        next();
        materialize(r);
        std::int32_t n = arguments();
        emit(vm_op::index, 0, n);
      } else {
        break;
      }
    }
    return r;
  }

  // ---- expressions, lowest precedence first
  void expression() { imp_expr(); }

  // One level of left-associative operators: 10 - 4 - 3 emits 10, 4, sub, 3, sub and gives 3. The
  // operator follows both operands, so And and Or evaluate both sides too.
  template <class Next>
  void binary(Next next_level, std::initializer_list<std::pair<int, vm_op>> ops) {
    next_level();
    for (;;) {
      bool found = false;
      for (auto [code, op] : ops)
        if (at(code)) {
          next();
          next_level();
          emit(op);
          found = true;
          break;
        }
      if (!found) return;
    }
  }

  void imp_expr() {
    binary([this] { eqv_expr(); }, {{lex::kw_imp, vm_op::op_imp}});
  }
  void eqv_expr() {
    binary([this] { xor_expr(); }, {{lex::kw_eqv, vm_op::op_eqv}});
  }
  void xor_expr() {
    binary([this] { or_expr(); }, {{lex::kw_xor, vm_op::op_xor}});
  }
  void or_expr() {
    binary([this] { and_expr(); }, {{lex::kw_or, vm_op::op_or}});
  }
  void and_expr() {
    binary([this] { not_expr(); }, {{lex::kw_and, vm_op::op_and}});
  }
  void not_expr() {
    // Not binds more loosely than a comparison: Not a = b means Not (a = b).
    if (accept(lex::kw_not)) {
      not_expr();
      emit(vm_op::op_not);
      return;
    }
    compare_expr();
  }
  void compare_expr() {
    binary([this] { concat_expr(); }, {{lex::eq, vm_op::eq},
                                       {lex::ne, vm_op::ne},
                                       {lex::lt, vm_op::lt},
                                       {lex::gt, vm_op::gt},
                                       {lex::le, vm_op::le},
                                       {lex::ge, vm_op::ge},
                                       {lex::kw_is, vm_op::is}});
  }
  // Joining comes after adding: "a" & 1 + 2 first makes 3 and then "a3".
  void concat_expr() {
    binary([this] { add_expr(); }, {{lex::ampersand, vm_op::concat}});
  }
  void add_expr() {
    binary([this] { mod_expr(); }, {{lex::plus, vm_op::add}, {lex::minus, vm_op::sub}});
  }
  void mod_expr() {
    binary([this] { idiv_expr(); }, {{lex::kw_mod, vm_op::mod}});
  }
  void idiv_expr() {
    binary([this] { mul_expr(); }, {{lex::backslash, vm_op::idiv}});
  }
  void mul_expr() {
    binary([this] { unary_expr(); }, {{lex::star, vm_op::mul}, {lex::slash, vm_op::div}});
  }
  // The sign is applied after the power, so -2 ^ 2 is -4. A leading plus emits nothing.
  void unary_expr() {
    if (accept(lex::minus)) {
      unary_expr();
      emit(vm_op::neg);
      return;
    }
    if (accept(lex::plus)) {
      unary_expr();
      return;
    }
    pow_expr();
  }
  // Powers group from the left: 2 ^ 3 ^ 2 is 8 ^ 2, which is 64.
  void pow_expr() {
    operand();
    while (accept(lex::caret)) {
      // The exponent may carry its own sign: 2 ^ -1.
      if (accept(lex::minus)) {
        operand();
        emit(vm_op::neg);
      } else {
        operand();
      }
      emit(vm_op::pow);
    }
  }
  void operand() {
    // Brackets and arguments come back through here, so the count follows the nesting, and the
    // 201st level is refused before the recursion can grow further. A failure throws away the
    // whole compile, so the count need not be restored.
    if (++m_depth > 200) fail("Syntax error: the expression is nested too deeply");
    ref r = chain();
    materialize(r);
    --m_depth;
  }

  // Reads a literal, a constant word or a bracketed expression and leaves its one value on the
  // stack.
  void primary() {
    const token& t = next();
    switch (t.code) {
      case lex::decimal_literal: {
        double d;
        bool integral;
        // The view has no terminating zero, which the C conversion functions need, so the text is
        // copied.
        std::string text(t.text);
        if (!basic_parse_number_plain(text, d, integral)) fail("Syntax error: bad number " + text);
        emit(vm_op::push_const,
             constant(integral ? basic_value::from_int(static_cast<std::int64_t>(d)) : basic_value::from_number(d)));
        return;
      }
      case lex::real_literal: {
        std::string text(t.text);
        double d = std::strtod(text.c_str(), nullptr);
        emit(vm_op::push_const, constant(basic_value::from_number(d)));
        return;
      }
      case lex::currency_literal: {
        std::string text(t.text.substr(0, t.text.size() - 1));
        emit(vm_op::push_const, constant(basic_value::from_currency(std::strtod(text.c_str(), nullptr))));
        return;
      }
      case lex::hex_literal: {
        std::string_view digits = t.text.substr(2);
        if (!digits.empty() && digits.back() == '&') digits.remove_suffix(1);
        // 16 digits fill 64 bits. Leading zeros count as digits: &HFFFFFFFF has 8 and is -1, while
        // &H0FFFFFFFF has 9 and is 4294967295.
        if (digits.size() > 16) fail("Syntax error: the hexadecimal number is too long");
        std::uint64_t v = std::strtoull(std::string(digits).c_str(), nullptr, 16);
        // Up to 8 digits the value is a 32-bit word: &HFFFFFFFF is -1.
        std::int64_t value = digits.size() <= 8 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v))
                                                : static_cast<std::int64_t>(v);
        emit(vm_op::push_const, constant(basic_value::from_int(value)));
        return;
      }
      case lex::date_literal: {
        double days;
        std::string_view inner = t.text.substr(1, t.text.size() - 2);
        if (!basic_parse_date(inner, days)) fail("Syntax error: bad date " + std::string(t.text));
        emit(vm_op::push_const, constant(basic_value::from_date(days)));
        return;
      }
      case lex::string_literal: {
        std::string s;
        std::string_view body = t.text.substr(1, t.text.size() - 2);
        // A doubled quote adds one quote and skips the other, so a""b becomes a"b.
        for (std::size_t i = 0; i < body.size(); ++i) {
          s += body[i];
          if (body[i] == '"') ++i;
        }
        emit(vm_op::push_const, constant(basic_value::from_string(std::move(s))));
        return;
      }
      case lex::lparen:
        expression();
        expect(lex::rparen, "')'");
        return;
      case lex::kw_true:
        emit(vm_op::push_const, constant(basic_value::from_bool(true)));
        return;
      case lex::kw_false:
        emit(vm_op::push_const, constant(basic_value::from_bool(false)));
        return;
      case lex::kw_nothing:
        emit(vm_op::push_nothing);
        return;
      case lex::kw_empty:
        emit(vm_op::push_empty);
        return;
      default:
        --m_pos;
        fail("Syntax error: expected a value, found " + describe(t));
    }
  }

  static bool basic_parse_number_plain(const std::string& text, double& d, bool& integral) {
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // Any 18 digits fit a 64-bit integer, while 19 may not, so longer numbers become reals.
    if (end == text.c_str() + text.size() && text.size() <= 18) {
      d = static_cast<double>(v);
      integral = true;
      return true;
    }
    d = std::strtod(text.c_str(), nullptr);
    integral = false;
    return true;
  }

  // ---- linking: names the module itself declares
  void link_procedure(Basic_procedure& p) {
    // Locals were bound during parsing, so the names left here are not local. One the module does
    // not declare keeps its by-name instruction and is looked up when run.
    for (auto& in : p.code) {
      switch (in.op) {
        case vm_op::load_name:
        case vm_op::store_name: {
          const std::string& n = m_module->names[in.a];
          int mv = m_module->find_variable(n);
          if (mv >= 0) {
            in.op = in.op == vm_op::load_name ? vm_op::load_module : vm_op::store_module;
            in.a = mv;
          } else if (in.op == vm_op::load_name) {
            // The bare name of a procedure used as a value is a call without arguments. A variable
            // of the same name would have won.
            int pi = find_proc_index(n);
            if (pi >= 0) {
              in.op = vm_op::call_proc;
              in.a = pi;
              in.b = 0;
            }
          }
          break;
        }
        case vm_op::call_name: {
          const std::string& n = m_module->names[in.a];
          // With arguments the order is reversed: a procedure comes before an indexed variable.
          int pi = find_proc_index(n);
          if (pi >= 0) {
            in.op = vm_op::call_proc;
            in.a = pi;
          } else {
            int mv = m_module->find_variable(n);
            if (mv >= 0) {
              in.op = vm_op::index_module;
              in.a = mv;
            }
          }
          break;
        }
        default:
          break;
      }
    }
  }
  // Methods are left out, as they are reached through an object. The result is the position in
  // procedures, which call_proc holds, so that list must not be reordered after linking.
  int find_proc_index(const std::string& name) const {
    for (std::size_t i = 0; i < m_module->procedures.size(); ++i) {
      const auto& p = m_module->procedures[i];
      if (p->type_name.empty() && p->kind != procedure_kind::statements && p->kind != procedure_kind::expression &&
          basic_names_equal(p->name, name))
        return static_cast<int>(i);
    }
    return -1;
  }
  void link() {
    for (auto& p : m_module->procedures) link_procedure(*p);
    if (m_module->initializer) link_procedure(*m_module->initializer);
  }

  std::string m_source;
  std::vector<token> m_tokens;
  std::size_t m_pos = 0;
  int m_line = 1;
  int m_depth = 0;
  basic_module_ref m_module;
  Basic_procedure* m_proc = nullptr;
  std::size_t m_last_target = SIZE_MAX;
  // Maps a name key to its place in the module's names.
  std::unordered_map<std::string, std::int32_t> m_name_map;
  // Loops still open, the innermost last.
  std::vector<loop_patch> m_loops;
  std::vector<std::size_t> m_exits_proc;
};

}  // namespace

// The caller gets a linked module or an exception, never a half-built one. Nothing is run here;
// the module-level statements wait in the initializer.
basic_module_ref compile_basic_module(std::string_view module_name, std::string_view source) {
  return compiler(std::string(module_name), source).module_text();
}

basic_module_ref compile_basic_expression(std::string_view text, std::string_view name) {
  return compiler(std::string(name), text).expression_text();
}

basic_module_ref compile_basic_statements(std::string_view text, std::string_view name) {
  return compiler(std::string(name), text).statements_text();
}

// Methods are passed over. The pointer belongs to the module, and null means there is no such
// procedure.
const Basic_procedure* Basic_module::find_procedure(std::string_view name) const noexcept {
  for (const auto& p : procedures)
    if (p->type_name.empty() && basic_names_equal(p->name, name)) return p.get();
  return nullptr;
}

// The index also fits variable_public and variables; -1 means not declared.
int Basic_module::find_variable(std::string_view name) const noexcept {
  for (std::size_t i = 0; i < variable_names.size(); ++i)
    if (basic_names_equal(variable_names[i], name)) return static_cast<int>(i);
  return -1;
}

namespace {
// The table follows the order of vm_op exactly. A new operation needs its name at the same
// position, or the later ones are listed wrongly.
const char* op_name(vm_op op) {
  static const char* const names[] = {
      "push_const",   "push_empty",   "push_nothing", "push_self",  "load_local", "store_local", "load_module",
      "store_module", "load_name",    "store_name",   "get_member", "set_member", "call_member", "call_proc",
      "call_name",    "index_module", "index",        "add",        "sub",        "mul",         "div",
      "idiv",         "mod",          "pow",          "concat",     "eq",         "ne",          "lt",
      "gt",           "le",           "ge",           "is",         "and",        "or",          "xor",
      "eqv",          "imp",          "not",          "neg",        "jump",       "jump_false",  "pop",
      "for_test",     "each_next",    "raise",        "line",       "ret",        "ret_value",   "self_member",
      "new_object"};
  auto i = static_cast<std::size_t>(op);
  return i < sizeof(names) / sizeof(names[0]) ? names[i] : "?";
}
}  // namespace

namespace {
std::string instruction_text(const Basic_module& module, const vm_instruction& in) {
  std::string out = op_name(in.op);
  switch (in.op) {
    case vm_op::push_const:
      if (in.a >= 0 && static_cast<std::size_t>(in.a) < module.constants.size()) {
        const basic_value& c = module.constants[in.a];
        out += " " + (c.is_object() ? std::string("?") : c.to_string());
      }
      break;
    case vm_op::load_name:
    case vm_op::store_name:
    case vm_op::get_member:
    case vm_op::self_member:
    case vm_op::set_member:
    case vm_op::new_object:
      // The cast turns a negative index into a huge one, so a single comparison covers both ends,
      // and a bad index just leaves the name out.
      if (static_cast<std::size_t>(in.a) < module.names.size()) out += " " + module.names[in.a];
      break;
    case vm_op::call_member:
    case vm_op::call_name:
      if (static_cast<std::size_t>(in.a) < module.names.size()) out += " " + module.names[in.a];
      out += " " + std::to_string(in.b);
      break;
    case vm_op::pop:
    case vm_op::ret:
    case vm_op::ret_value:
      break;
    default:
      // Operand a is printed even where the operation does not use it, as in "add 0", while b
      // appears only when it is not zero.
      out += " " + std::to_string(in.a);
      if (in.b) out += " " + std::to_string(in.b);
  }
  return out;
}
}  // namespace

// Each row starts with the instruction's number, which is what jump targets refer to.
std::string basic_disassemble(const Basic_module& module, const Basic_procedure& procedure) {
  std::string out;
  for (std::size_t i = 0; i < procedure.code.size(); ++i)
    out += std::to_string(i) + "\t" + instruction_text(module, procedure.code[i]) + "\n";
  return out;
}

std::vector<Basic_statement_code> basic_statement_code(const Basic_module& module, const Basic_procedure& procedure) {
  std::vector<Basic_statement_code> out;
  for (const vm_instruction& in : procedure.code) {
    if (in.op == vm_op::line) {
      out.push_back({in.a, {}});
      continue;
    }
    if (out.empty()) out.push_back({0, {}});
    std::string& code = out.back().code;
    if (!code.empty()) code += "; ";
    code += instruction_text(module, in);
  }
  return out;
}

// Removes the place in front of an error from a single statement: "<statement> 2: a: b" becomes
// "a: b", as the cut is at the first colon and space. Other texts come back unchanged.
std::string statement_error_for_user(std::string_view error) {
  const std::size_t place = error.rfind("<statement>", 0) == 0 ? error.find(": ") : std::string_view::npos;
  return std::string(place == std::string_view::npos ? error : error.substr(place + 2));
}

/*
 * Turns compiled modules into a list of symbols and a call graph, and answers questions about
 * them: lookup by name or line, callers and callees, data read and written, and a complexity
 * figure. A symbol is an index shared by the parallel tables m_symbols, m_code, m_calls and
 * m_callers, which build() fills from the constructors before a query can run. What a procedure
 * touches is found by running its instructions in code order over a model stack, without following
 * jumps. The call graph comes from that same pass, and complexity and the flat impact rows are
 * then derived from the graph. linked_dependencies goes further and carries object paths from a
 * caller into the procedures it calls.
 */
#include "platform/kernel/basic/basic_browse.h"

#include <algorithm>

#include "platform/kernel/basic/basic_browse_names.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/basic_runtime.h"

namespace {

// A name of the module's table; empty when out of range.
const std::string& name_in(const Basic_module& module, std::int32_t i) {
  // Returned by reference, so the fallback has to outlive the call.
  static const std::string empty;
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // one.
  return i >= 0 && static_cast<std::size_t>(i) < module.names.size() ? module.names[static_cast<std::size_t>(i)] : empty;
}

// How many values an instruction takes from the stack and puts on it; false
// for one after which the depth is not known from straight code.
bool stack_io(const vm_instruction& in, int& pops, int& pushes) {
  // Most instructions push one value and take none, so each case sets just what differs from that.
  pops = 0;
  pushes = 1;
  switch (in.op) {
    case vm_op::push_const:
    case vm_op::push_empty:
    case vm_op::push_nothing:
    case vm_op::push_self:
    case vm_op::load_local:
    case vm_op::load_module:
    case vm_op::load_name:
    case vm_op::self_member:
    case vm_op::new_object:
      return true;
    case vm_op::store_local:
    case vm_op::store_module:
    case vm_op::store_name:
    case vm_op::pop:
      pops = 1;
      pushes = 0;
      return true;
    case vm_op::get_member:
    case vm_op::op_not:
    case vm_op::neg:
      pops = 1;
      return true;
    case vm_op::set_member:
      pops = 2;
      pushes = 0;
      return true;
    case vm_op::call_member:
    case vm_op::index:
      // The arguments plus the object under them: a call_member with b = 2 pops 3 values. A
      // negative b counts as no arguments.
      pops = std::max(in.b, 0) + 1;
      return true;
    case vm_op::call_proc:
    case vm_op::call_name:
    case vm_op::index_module:
      pops = std::max(in.b, 0);
      return true;
    case vm_op::add: case vm_op::sub: case vm_op::mul: case vm_op::div: case vm_op::idiv: case vm_op::mod:
    case vm_op::pow: case vm_op::concat: case vm_op::eq: case vm_op::ne: case vm_op::lt: case vm_op::gt:
    case vm_op::le: case vm_op::ge: case vm_op::is: case vm_op::op_and: case vm_op::op_or: case vm_op::op_xor:
    case vm_op::op_eqv: case vm_op::op_imp:
      pops = 2;
      return true;
    default:
      return false;
  }
}

// Whether the object a set_member at `at` writes to was pushed by push_self:
// the instruction that put the second value from the top there.
bool sets_member_of_self(const std::vector<vm_instruction>& code, std::size_t at) {
  // Walks back from the write, keeping the place the object had before each instruction ran. For
  // push_self, push_const, set_member: the object is second from the top, undoing push_const makes
  // it first, and push_self is then the instruction that put it there.
  int below = 2;  // the object's place, counted from the top
  for (std::size_t j = at; j-- > 0;) {
    int pops = 0, pushes = 0;
    if (!stack_io(code[j], pops, pushes)) return false;
    // The instruction pushed the entry looked for when its place is within the values pushed;
    // deeper entries were there before it.
    if (below <= pushes) return code[j].op == vm_op::push_self;
    // Undoing an instruction takes away its pushes and gives back its pops. With an add in
    // between, place 2 becomes 2 + 2 - 1 = 3, as both operands lie above the object again.
    below += pops - pushes;
  }
  return false;
}

}  // namespace

Basic_browse_index::Basic_browse_index(const Basic_runtime& runtime) : m_modules(runtime.modules()) { build(); }

Basic_browse_index::Basic_browse_index(std::vector<basic_module_ref> modules) : m_modules(std::move(modules)) {
  build();
}

// Works in passes because resolving a call needs the complete name, code and method tables: a
// procedure may call one that is defined later or in another module.
void Basic_browse_index::build() {
  for (const basic_module_ref& module : m_modules) {
    if (!module) continue;
    // Pushes to both tables together, so that one index fits m_symbols and m_code. m_code holds
    // raw pointers into the modules, which therefore have to live as long as the index.
    const auto add = [&](const Basic_procedure& p, std::string name) {
      m_symbols.push_back({module->name, std::move(name), p.first_line, p.kind});
      m_code.emplace_back(module.get(), &p);
    };
    // The initializer gets a symbol but no entry in m_by_name, so find() does not return it.
    if (module->initializer) add(*module->initializer, "<statements>");
    for (const auto& p : module->procedures) {
      if (!p) continue;
      // Methods are entered under "Type::name", so a bare method name is not found by find();
      // find_method() serves that case.
      add(*p, p->type_name.empty() ? p->name : p->type_name + "::" + p->name);
      // the first module defining a name is the one a call finds
      m_by_name.try_emplace(basic_name_key(m_symbols.back().name), m_symbols.size() - 1);
    }
  }
  m_calls.assign(m_symbols.size(), {});
  m_callers.assign(m_symbols.size(), {});
  // Both maps have to be filled before the next loop, where dependencies() uses m_by_code for
  // call_proc and m_methods for members that are methods.
  for (std::size_t s = 0; s < m_code.size(); ++s) {
    m_by_code.emplace(m_code[s].second, s);
    if (!m_code[s].second->type_name.empty()) m_methods[basic_name_key(m_code[s].second->name)].push_back(s);
  }
  // the procedures called, global ones and methods, in the order met
  for (std::size_t s = 0; s < m_code.size(); ++s) {
    std::vector<std::size_t>& out = m_calls[s];
    for (const Basic_dependency& d : dependencies(s, true)) {
      if (d.kind != Basic_data_impact::call || d.callee == none) continue;
      // Keeps the first place of a repeated callee: calls to B, C, B give B, C.
      if (std::find(out.begin(), out.end(), d.callee) != out.end()) continue;
      out.push_back(d.callee);
      m_callers[d.callee].push_back(s);
    }
  }
  // Callers end up in symbol order, unlike m_calls, which keeps the order in which the calls are
  // met.
  for (auto& c : m_callers) {
    std::sort(c.begin(), c.end());
    c.erase(std::unique(c.begin(), c.end()), c.end());
  }
}

std::size_t Basic_browse_index::find(std::string_view name) const {
  const auto it = m_by_name.find(basic_name_key(name));
  return it == m_by_name.end() ? none : it->second;
}

std::size_t Basic_browse_index::enclosing(std::string_view module, int line) const {
  std::size_t best = none;
  for (std::size_t s = 0; s < m_symbols.size(); ++s) {
    const Basic_browse_symbol& sym = m_symbols[s];
    if (sym.kind == procedure_kind::statements || !basic_names_equal(sym.module, module) || sym.line > line) continue;
    // The strict comparison lets the earlier symbol win when two start on the same line.
    if (best == none || sym.line > m_symbols[best].line) best = s;
  }
  return best;
}

// An index out of range gives an empty list, so callers need no check of their own. The reference
// is into the index and must not outlive it.
const std::vector<std::size_t>& Basic_browse_index::calls(std::size_t symbol) const {
  static const std::vector<std::size_t> empty;
  return symbol < m_calls.size() ? m_calls[symbol] : empty;
}

const std::vector<std::size_t>& Basic_browse_index::callers(std::size_t symbol) const {
  static const std::vector<std::size_t> empty;
  return symbol < m_callers.size() ? m_callers[symbol] : empty;
}

// Lists each datum once per kind of access, data rows first and calls after them. The datum's form
// tells its owner: "Module::name" for a module variable, "self.name" for the running object,
// ".name" for another object, a bare name for anything else.
std::vector<Basic_data_impact> Basic_browse_index::data_impact(std::size_t symbol) const {
  std::vector<Basic_data_impact> rows;
  if (symbol >= m_code.size()) return rows;
  const auto [module, procedure] = m_code[symbol];
  const auto name_at = [&](std::int32_t i) -> const std::string& { return name_in(*module, i); };
  const std::string& self_type = procedure->type_name;
  // Data rows share the default callee 0, so among them kind and datum alone decide what is a
  // repeat.
  const auto add = [&](Basic_data_impact::kind_t kind, std::string datum, std::size_t callee = 0) {
    // Dropping empty data also keeps the front() below valid.
    if (datum.empty() && kind != Basic_data_impact::call) return;
    for (const Basic_data_impact& r : rows)
      if (r.kind == kind && r.callee == callee && basic_names_equal(r.datum, datum)) return;
    Basic_data_impact row;
    row.kind = kind;
    row.datum = std::move(datum);
    row.callee = callee;
    if (kind == Basic_data_impact::call) {
      row.owner = owner_of(callee);
      row.name = name_of(callee);
    } else if (const std::size_t sep = row.datum.find("::"); sep != std::string::npos) {
      row.owner = row.datum.substr(0, sep);
      row.name = row.datum.substr(sep + 2);
    } else if (row.datum.rfind("self.", 0) == 0) {
      row.owner = self_type;
      row.name = row.datum.substr(5);
      row.access = access_member;
    } else if (row.datum.front() == '.') {
      row.name = row.datum.substr(1);
      row.access = access_member;
    } else {
      row.name = row.datum;
    }
    rows.push_back(std::move(row));
  };
  const std::vector<vm_instruction>& code = procedure->code;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const vm_instruction& in = code[i];
    // Looks one instruction back, so just the first step from the object counts as its own: for
    // self.a.b read by two get_member instructions, the rows are "self.a" and ".b".
    const bool after_self = i > 0 && code[i - 1].op == vm_op::push_self;
    switch (in.op) {
      case vm_op::load_module:
      case vm_op::store_module:
      case vm_op::index_module:
        if (in.a >= 0 && static_cast<std::size_t>(in.a) < module->variable_names.size())
          add(in.op == vm_op::store_module ? Basic_data_impact::write : Basic_data_impact::read,
              module->name + "::" + module->variable_names[static_cast<std::size_t>(in.a)]);
        break;
      case vm_op::load_name:
      case vm_op::store_name:
        if (in.op == vm_op::load_name && find(name_at(in.a)) != none) break;  // a call, below
        add(in.op == vm_op::store_name ? Basic_data_impact::write : Basic_data_impact::read, name_at(in.a));
        break;
      case vm_op::self_member:
        add(Basic_data_impact::read, "self." + name_at(in.a));
        break;
      case vm_op::get_member:
        add(Basic_data_impact::read, (after_self ? "self." : ".") + name_at(in.a));
        break;
      case vm_op::set_member:
        add(Basic_data_impact::write, (sets_member_of_self(code, i) ? "self." : ".") + name_at(in.a));
        break;
      default:
        break;
    }
  }
  // Takes the calls from the finished graph instead of the instructions, so a callee already
  // appears once, in the order met.
  for (const std::size_t callee : calls(symbol)) add(Basic_data_impact::call, row_text(callee), callee);
  return rows;
}

namespace {
// Walks the calls from a procedure depth first, each procedure once, without
// recursion (call chains may be as long as the repository): a procedure's
// value is `finish(it, the largest value of its callees, 0 without)`; one
// already visited counts `seen`.
template <class Finish>
int fold_calls(const std::vector<std::vector<std::size_t>>& calls, std::size_t s, std::vector<char>& visited,
               int seen, Finish finish) {
  // `visited` must be at least as long as `calls` and all zero for a fresh walk; it is left marked
  // afterwards.
  if (s >= calls.size()) return 0;
  if (visited[s]) return seen;
  // One procedure on the current path: the next callee to look at and the largest value its
  // callees have given so far.
  struct frame {
    std::size_t s, next;
    int best;
  };
  visited[s] = 1;
  std::vector<frame> frames{{s, 0, 0}};
  for (;;) {
    frame& top = frames.back();
    if (top.next < calls[top.s].size()) {
      const std::size_t c = calls[top.s][top.next++];
      if (c >= calls.size()) continue;
      if (visited[c]) {
        top.best = std::max(top.best, seen);
        continue;
      }
      // Marked on entry, not on completion, so a cycle back to a procedure still on the path
      // counts `seen` and the walk ends.
      visited[c] = 1;
      // The push may move the frames and leave `top` dangling, hence the immediate continue.
      frames.push_back({c, 0, 0});
      continue;
    }
    const int value = finish(top.s, top.best);
    frames.pop_back();
    if (frames.empty()) return value;
    frames.back().best = std::max(frames.back().best, value);
  }
}
}  // namespace

// A procedure without calls has depth 1, and a chain A, B, C gives 3. An already visited callee
// counts 1 whatever lies beneath it: for A and B calling each other, B is 1 + 1 = 2 and A is 1 + 2
// = 3.
int Basic_browse_index::call_depth(std::size_t s, std::vector<char>& visited) const {
  return fold_calls(m_calls, s, visited, 1, [](std::size_t, int deepest) { return 1 + deepest; });
}

// The largest number of direct callees of any procedure reached, the start included. A visited one
// may count 0 because its own figure already travels up to the start by the path that first
// reached it.
int Basic_browse_index::call_fanout(std::size_t s, std::vector<char>& visited) const {
  return fold_calls(m_calls, s, visited, 0, [&](std::size_t at, int widest) {
    return std::max(static_cast<int>(m_calls[at].size()), widest);
  });
}

// The sum of call depth, widest fan-out, direct callees and distinct data owners. A procedure that
// calls nothing and uses variables of one module gets 1 + 0 + 0 + 1 = 2.
int Basic_browse_index::complexity(std::size_t symbol) const {
  if (symbol >= m_symbols.size()) return 0;
  std::vector<char> visited(m_symbols.size(), 0);
  const int depth = call_depth(symbol, visited);
  // The first walk left its marks; without the reset the second would return 0 at once.
  std::fill(visited.begin(), visited.end(), 0);
  const int fanout = call_fanout(symbol, visited);
  const int direct = static_cast<int>(m_calls[symbol].size());
  // owners of the data: each module whose variables it uses, the running
  // object, other objects, the globals
  std::vector<std::string> owners;
  for (const Basic_data_impact& r : data_impact(symbol)) {
    if (r.kind == Basic_data_impact::call) continue;
    const std::size_t sep = r.datum.find("::");
    // Module names go through basic_name_key so that spellings with the same key count as one
    // owner.
    std::string owner = sep != std::string::npos ? basic_name_key(r.datum.substr(0, sep))
                        : r.datum.rfind("self.", 0) == 0 ? std::string("self")
                        : r.datum.rfind('.', 0) == 0     ? std::string(".")
                                                         : std::string("<global>");
    if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(std::move(owner));
  }
  return depth + fanout + direct + static_cast<int>(owners.size());
}

// The upper bounds are inclusive: 5 gives 132, 6 gives 131 and 21 or more gives 135. The numbers
// do not rise with the complexity, so they cannot be compared in its place.
int Basic_browse_index::complexity_icon(int complexity) noexcept {
  if (complexity <= 5) return 132;
  if (complexity <= 10) return 131;
  if (complexity <= 15) return 133;
  if (complexity <= 20) return 134;
  return 135;
}

// For a method the symbol's name already holds the type, so the text is "Module::Type::name".
std::string Basic_browse_index::row_text(std::size_t symbol) const {
  if (symbol >= m_symbols.size()) return {};
  return m_symbols[symbol].module + "::" + m_symbols[symbol].name;
}

// Leaves the datum text out: rows are the same when kind, callee, access, owner and name agree.
bool Basic_data_impact::same_as(const Basic_data_impact& other) const {
  return kind == other.kind && callee == other.callee && access == other.access &&
         basic_names_equal(owner, other.owner) && basic_names_equal(name, other.name);
}

// A call of a global procedure is a single step with access_variable and prints as "Owner::Name".
// Other paths start at the object, with "||" after a step reached through its elements: Lines
// (elements) followed by Total gives "self.Lines||Total".
std::string Basic_dependency::path() const {
  if (kind == Basic_data_impact::call && chain.size() == 1 && chain.front().access == access_variable)
    return chain.front().owner + "::" + chain.front().name;
  std::string out = "self.";
  for (std::size_t i = 0; i < chain.size(); ++i) {
    out += chain[i].name;
    if (i + 1 < chain.size()) out += chain[i].access == access_elements ? "||" : ".";
  }
  return out;
}

// The procedure it was found in counts too, so an equal path in two procedures makes two
// dependencies. The owners of the steps are not compared.
bool Basic_dependency::same_as(const Basic_dependency& other) const {
  if (kind != other.kind || callee != other.callee || in != other.in || chain.size() != other.chain.size())
    return false;
  for (std::size_t i = 0; i < chain.size(); ++i)
    if (chain[i].access != other.chain[i].access || !basic_names_equal(chain[i].name, other.chain[i].name))
      return false;
  return true;
}

// Compares with the symbol's stored name, so a method has to be given as "Type::name"; the first
// match in symbol order wins.
std::size_t Basic_browse_index::find_in(std::string_view module, std::string_view name) const {
  for (std::size_t s = 0; s < m_symbols.size(); ++s)
    if (m_symbols[s].kind != procedure_kind::statements && basic_names_equal(m_symbols[s].module, module) &&
        basic_names_equal(m_symbols[s].name, name))
      return s;
  return none;
}

std::vector<std::string> Basic_browse_index::locals(std::size_t symbol) const {
  std::vector<std::string> names;
  if (symbol >= m_code.size()) return names;
  const std::vector<std::string>& slots = m_code[symbol].second->slot_names;
  // slot 0 holds the result; hidden slots have no name
  for (std::size_t i = 1; i < slots.size(); ++i)
    if (!slots[i].empty()) names.push_back(slots[i]);
  return names;
}

std::vector<std::string> Basic_browse_index::global_names(std::string_view module) const {
  return basic_global_names(m_modules, module);
}

std::string Basic_browse_index::owner_of(std::size_t symbol) const {
  if (symbol >= m_code.size()) return {};
  const Basic_procedure& p = *m_code[symbol].second;
  return p.type_name.empty() ? m_symbols[symbol].module : p.type_name;
}

// Recognises the initializer by its address and gives its symbol name, "<statements>". A method
// gives its bare name, without the type that m_symbols puts in front.
std::string Basic_browse_index::name_of(std::size_t symbol) const {
  if (symbol >= m_code.size()) return {};
  return m_code[symbol].first->initializer.get() == m_code[symbol].second ? m_symbols[symbol].name
                                                                           : m_code[symbol].second->name;
}

// An empty type means it is not known, and the first method of that name in symbol order is taken.
std::size_t Basic_browse_index::find_method(std::string_view type, std::string_view name) const {
  const auto it = m_methods.find(basic_name_key(name));
  if (it == m_methods.end()) return none;
  for (const std::size_t s : it->second)
    if (basic_names_equal(m_code[s].second->type_name, type)) return s;
  // of a known type only its own methods
  return type.empty() ? it->second.front() : none;
}

std::vector<Basic_dependency> Basic_browse_index::dependencies(std::size_t symbol) const {
  return dependencies(symbol, false);
}

// Models the stack so that a whole path such as self.a.b becomes one dependency, noted when the
// path is used as a value, written to or called. Module variables and plain global names are not
// noted; data_impact() has those. With `calls_only` reads and writes are dropped, which is all
// build() needs.
std::vector<Basic_dependency> Basic_browse_index::dependencies(std::size_t symbol, bool calls_only) const {
  std::vector<Basic_dependency> out;
  if (symbol >= m_code.size()) return out;
  const auto [module, procedure] = m_code[symbol];
  const auto name_at = [&](std::int32_t i) -> const std::string& { return name_in(*module, i); };
  // What each stack entry is: a path from the running object (the object
  // itself has no step), or anything else.
  struct entry {
    bool from_self = false;
    std::vector<Basic_access_step> chain;
  };
  std::vector<entry> stack;
  const auto note = [&](Basic_data_impact::kind_t kind, std::vector<Basic_access_step> chain, std::size_t callee) {
    if (calls_only && kind != Basic_data_impact::call) return;
    Basic_dependency d;
    d.kind = kind;
    d.chain = std::move(chain);
    d.callee = callee;
    d.in = symbol;
    out.push_back(std::move(d));
  };
  // A path used as a value is read; the object alone is no datum.
  const auto pop = [&] {
    // Code after a jump may find fewer entries than it takes; a missing one counts as a value that
    // is not a path from the object.
    if (stack.empty()) return entry{};
    entry e = std::move(stack.back());
    stack.pop_back();
    return e;
  };
  // Takes the top entry first, so the reads of several arguments are noted from the last to the
  // first.
  const auto consume = [&](std::size_t n) {
    for (; n > 0; --n) {
      entry e = pop();
      if (e.from_self && !e.chain.empty()) note(Basic_data_impact::read, std::move(e.chain), none);
    }
  };
  const auto step = [&](const entry& target, std::string name) {
    std::vector<Basic_access_step> chain = target.chain;
    // Just the first step gets an owner, the type of this procedure. The types of objects further
    // along the path are not known.
    chain.push_back({std::move(name), target.chain.empty() ? procedure->type_name : std::string(), access_member});
    return chain;
  };
  // A member of the object that names a method is a call of it.
  const auto method_of = [&](const entry& target, const std::string& name) {
    return find_method(target.chain.empty() ? std::string_view(procedure->type_name) : std::string_view(), name);
  };
  // A member of the target reached: a method is a call of it, anything else a
  // step of the path (through the elements when it is indexed).
  const auto reach_member = [&](const entry& target, const std::string& name, bool indexed) {
    if (!target.from_self) {
      stack.push_back({});
      return;
    }
    if (const std::size_t m = method_of(target, name); m != none) {
      // The noted path ends with the method's name, and linked_dependencies() relies on that to
      // get the object's path. The result of the call is pushed as an unknown value, so no path
      // continues through it.
      note(Basic_data_impact::call, step(target, name), m);
      stack.push_back({});
      return;
    }
    std::vector<Basic_access_step> chain = step(target, name);
    if (indexed) chain.back().access = access_elements;
    stack.push_back({true, std::move(chain)});
  };
  const auto global_call = [&](std::size_t callee) {
    if (callee == none) return;
    // build() looks at the callee alone, so the names are not put together for it.
    if (calls_only) note(Basic_data_impact::call, {}, callee);
    else note(Basic_data_impact::call, {{name_of(callee), owner_of(callee), access_variable}}, callee);
  };
  for (const vm_instruction& in : procedure->code) {
    switch (in.op) {
      case vm_op::push_self:
        stack.push_back({true, {}});
        break;
      case vm_op::self_member:
      case vm_op::get_member: {
        const entry target = in.op == vm_op::self_member ? entry{true, {}} : pop();
        reach_member(target, name_at(in.a), false);
        break;
      }
      case vm_op::set_member: {
        // The assigned value lies on top and is read first. The target is popped without being
        // noted as read: self.A.B = self.C gives a read of C and a write of A.B, none of A.
        consume(1);
        const entry target = pop();
        if (target.from_self) note(Basic_data_impact::write, step(target, name_at(in.a)), none);
        break;
      }
      case vm_op::call_member: {
        // For self.Lines(3).Total the argument goes first, then Lines becomes a step through its
        // elements, and a following get_member adds Total to it.
        consume(static_cast<std::size_t>(std::max(in.b, 0)));
        // an indexed member: what follows is a member of an element
        reach_member(pop(), name_at(in.a), in.b > 0);
        break;
      }
      case vm_op::index: {
        consume(static_cast<std::size_t>(std::max(in.b, 0)));
        entry target = pop();
        // Marks the last step and puts the path back without noting a read, since a member of the
        // element may still follow. Indexing the object itself has no step to mark and becomes an
        // unknown value.
        if (target.from_self && !target.chain.empty()) target.chain.back().access = access_elements;
        else target = {};
        stack.push_back(std::move(target));
        break;
      }
      case vm_op::call_proc: {
        consume(static_cast<std::size_t>(std::max(in.b, 0)));
        if (in.a >= 0 && static_cast<std::size_t>(in.a) < module->procedures.size()) {
          // The operand is a place in this module's procedures; the address leads from there to
          // the symbol. An empty place has no entry and notes nothing.
          const auto it = m_by_code.find(module->procedures[static_cast<std::size_t>(in.a)].get());
          if (it != m_by_code.end()) global_call(it->second);
        }
        stack.push_back({});
        break;
      }
      case vm_op::each_next:
        stack.push_back({});  // the element, when the loop goes on
        break;
      case vm_op::line:
        consume(stack.size());  // a statement leaves nothing behind
        break;
      case vm_op::call_name:
      case vm_op::load_name: {
        if (in.op == vm_op::call_name) consume(static_cast<std::size_t>(std::max(in.b, 0)));
        // A name that finds a procedure is a call even when loaded without arguments; with any
        // other name nothing is noted.
        global_call(find(name_at(in.a)));
        stack.push_back({});
        break;
      }
      default: {
        int pops = 0, pushes = 0;
        if (!stack_io(in, pops, pushes)) {
          // the depth after it is not known from straight code: what is left was read
          if (in.op == vm_op::jump_false || in.op == vm_op::raise || in.op == vm_op::ret_value) consume(1);
          if (in.op == vm_op::for_test) {
            consume(3);
            stack.push_back({});
          }
          break;
        }
        // every other instruction takes its operands as values
        consume(static_cast<std::size_t>(pops));
        for (int i = 0; i < pushes; ++i) stack.push_back({});
        break;
      }
    }
  }
  consume(stack.size());
  return out;
}

// Follows the calls depth first: each call is listed, then what the called procedure does, then
// the rest of the caller. A procedure is entered once, with the object path by which it was first
// reached. Each entry's `in` still names the procedure where it was found.
std::vector<Basic_dependency> Basic_browse_index::linked_dependencies(std::size_t symbol) const {
  std::vector<Basic_dependency> out;
  if (symbol >= m_code.size()) return out;
  std::vector<char> visited(m_code.size(), 0);
  // the procedures being walked, the called one on top (no recursion: call
  // chains may be as long as the repository)
  struct walk {
    std::vector<Basic_dependency> found;
    std::size_t next = 0;
    std::vector<Basic_access_step> base;  // the path of its object from the first procedure's
  };
  std::vector<walk> walks;
  const auto enter = [&](std::size_t s, std::vector<Basic_access_step> base) {
    if (s >= m_code.size() || visited[s]) return;
    visited[s] = 1;
    walks.push_back({dependencies(s), 0, std::move(base)});
  };
  enter(symbol, {});
  while (!walks.empty()) {
    walk& w = walks.back();
    if (w.next == w.found.size()) {
      walks.pop_back();
      continue;
    }
    Basic_dependency d = std::move(w.found[w.next++]);
    const bool call = d.kind == Basic_data_impact::call;
    // Decided before the base is put in front, which would change the length of the chain. A
    // global call stays a single step so that path() still prints it as "Owner::Name".
    const bool global = call && d.chain.size() == 1 && d.chain.front().access == access_variable;
    // Makes the path start at the first procedure's object. If that one calls self.Order.Save, the
    // base for Save is Order, and its write to self.Total becomes self.Order.Total.
    if (!global) d.chain.insert(d.chain.begin(), w.base.begin(), w.base.end());
    // the called procedure's object: this one for a global procedure, else the path before the method
    std::vector<Basic_access_step> callee_base;
    if (global) callee_base = w.base;
    else if (call) callee_base.assign(d.chain.begin(), d.chain.end() - 1);
    // Read before `d` is moved into the result.
    const std::size_t callee = d.callee;
    out.push_back(std::move(d));
    if (call) enter(callee, std::move(callee_base));  // `w` may move
  }
  return out;
}

// Owner, name and access are those of the last step, while the datum holds the whole path; a last
// step without a known type leaves the owner empty.
Basic_data_impact Basic_browse_index::impact_of(const Basic_dependency& d) const {
  Basic_data_impact row;
  row.kind = d.kind;
  if (d.kind == Basic_data_impact::call) {
    row.callee = d.callee;
    row.owner = owner_of(d.callee);
    row.name = name_of(d.callee);
    row.datum = row_text(d.callee);
    return row;
  }
  if (d.chain.empty()) return row;
  row.owner = d.chain.back().owner;
  row.name = d.chain.back().name;
  row.access = d.chain.back().access;
  row.datum = d.path();
  return row;
}

// Keeps code order and repeats, one row per dependency, whereas data_impact() merges equal rows.
std::vector<Basic_data_impact> Basic_browse_index::impact_from_dependencies(std::size_t symbol) const {
  std::vector<Basic_data_impact> out;
  for (const Basic_dependency& d : dependencies(symbol)) out.push_back(impact_of(d));
  return out;
}

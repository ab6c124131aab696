#include "platform/kernel/basic/basic_browse.h"

#include <algorithm>

#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/basic_runtime.h"

namespace {

// What an instruction does to the stack's depth; false for one after which
// the depth is not known from straight code.
bool stack_effect(const vm_instruction& in, int& effect) {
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
      effect = 1;
      return true;
    case vm_op::store_local:
    case vm_op::store_module:
    case vm_op::store_name:
    case vm_op::pop:
      effect = -1;
      return true;
    case vm_op::get_member:
    case vm_op::op_not:
    case vm_op::neg:
      effect = 0;
      return true;
    case vm_op::set_member:
      effect = -2;
      return true;
    case vm_op::call_member:
    case vm_op::index:
      effect = -in.b;
      return true;
    case vm_op::call_proc:
    case vm_op::call_name:
    case vm_op::index_module:
      effect = 1 - in.b;
      return true;
    case vm_op::add: case vm_op::sub: case vm_op::mul: case vm_op::div: case vm_op::idiv: case vm_op::mod:
    case vm_op::pow: case vm_op::concat: case vm_op::eq: case vm_op::ne: case vm_op::lt: case vm_op::gt:
    case vm_op::le: case vm_op::ge: case vm_op::is: case vm_op::op_and: case vm_op::op_or: case vm_op::op_xor:
    case vm_op::op_eqv: case vm_op::op_imp:
      effect = -1;
      return true;
    default:
      return false;
  }
}

// Whether the object a set_member at `at` writes to was pushed by push_self:
// the value's code lies between them.
bool sets_member_of_self(const std::vector<vm_instruction>& code, std::size_t at) {
  int depth = 0;
  for (std::size_t j = at; j-- > 0;) {
    int effect = 0;
    if (!stack_effect(code[j], effect)) return false;
    depth += effect;
    if (depth == 2) return code[j].op == vm_op::push_self;
  }
  return false;
}

}  // namespace

Basic_browse_index::Basic_browse_index(const Basic_runtime& runtime) : m_modules(runtime.modules()) { build(); }

Basic_browse_index::Basic_browse_index(std::vector<basic_module_ref> modules) : m_modules(std::move(modules)) {
  build();
}

void Basic_browse_index::build() {
  for (const basic_module_ref& module : m_modules) {
    if (!module) continue;
    const auto add = [&](const Basic_procedure& p, std::string name) {
      m_symbols.push_back({module->name, std::move(name), p.first_line, p.kind});
      m_code.emplace_back(module.get(), &p);
    };
    if (module->initializer) add(*module->initializer, "<statements>");
    for (const auto& p : module->procedures) {
      if (!p) continue;
      add(*p, p->type_name.empty() ? p->name : p->type_name + "::" + p->name);
      // the first module defining a name is the one a call finds
      m_by_name.try_emplace(basic_name_key(m_symbols.back().name), m_symbols.size() - 1);
    }
  }
  m_calls.assign(m_symbols.size(), {});
  m_callers.assign(m_symbols.size(), {});
  // a module's procedures by their place, for call_proc
  std::unordered_map<const Basic_procedure*, std::size_t> by_code;
  for (std::size_t s = 0; s < m_code.size(); ++s) by_code.emplace(m_code[s].second, s);
  for (std::size_t s = 0; s < m_code.size(); ++s) {
    const auto [module, procedure] = m_code[s];
    std::vector<std::size_t>& out = m_calls[s];
    for (const vm_instruction& in : procedure->code) {
      std::size_t callee = none;
      if (in.op == vm_op::call_proc && in.a >= 0 && static_cast<std::size_t>(in.a) < module->procedures.size()) {
        const auto it = by_code.find(module->procedures[static_cast<std::size_t>(in.a)].get());
        if (it != by_code.end()) callee = it->second;
      } else if ((in.op == vm_op::call_name || in.op == vm_op::load_name) && in.a >= 0 &&
                 static_cast<std::size_t>(in.a) < module->names.size()) {
        // a procedure called without arguments is a name loaded
        callee = find(module->names[static_cast<std::size_t>(in.a)]);
      }
      if (callee == none || std::find(out.begin(), out.end(), callee) != out.end()) continue;
      out.push_back(callee);
      m_callers[callee].push_back(s);
    }
  }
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
    if (best == none || sym.line > m_symbols[best].line) best = s;
  }
  return best;
}

const std::vector<std::size_t>& Basic_browse_index::calls(std::size_t symbol) const {
  static const std::vector<std::size_t> empty;
  return symbol < m_calls.size() ? m_calls[symbol] : empty;
}

const std::vector<std::size_t>& Basic_browse_index::callers(std::size_t symbol) const {
  static const std::vector<std::size_t> empty;
  return symbol < m_callers.size() ? m_callers[symbol] : empty;
}

std::vector<Basic_data_impact> Basic_browse_index::data_impact(std::size_t symbol) const {
  std::vector<Basic_data_impact> rows;
  if (symbol >= m_code.size()) return rows;
  const auto [module, procedure] = m_code[symbol];
  const auto name_at = [&](std::int32_t i) {
    return i >= 0 && static_cast<std::size_t>(i) < module->names.size() ? module->names[static_cast<std::size_t>(i)]
                                                                          : std::string();
  };
  const auto add = [&](Basic_data_impact::kind_t kind, std::string datum, std::size_t callee = 0) {
    if (datum.empty() && kind != Basic_data_impact::call) return;
    for (const Basic_data_impact& r : rows)
      if (r.kind == kind && r.callee == callee && basic_names_equal(r.datum, datum)) return;
    rows.push_back({kind, std::move(datum), callee});
  };
  const std::vector<vm_instruction>& code = procedure->code;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const vm_instruction& in = code[i];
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
  for (const std::size_t callee : calls(symbol)) add(Basic_data_impact::call, row_text(callee), callee);
  return rows;
}

int Basic_browse_index::call_depth(std::size_t s, std::vector<char>& visited) const {
  if (s >= m_symbols.size()) return 0;
  if (visited[s]) return 1;
  visited[s] = 1;
  int deepest = 0;
  for (const std::size_t c : m_calls[s]) deepest = std::max(deepest, call_depth(c, visited));
  return 1 + deepest;
}

int Basic_browse_index::call_fanout(std::size_t s, std::vector<char>& visited) const {
  if (s >= m_symbols.size() || visited[s]) return 0;
  visited[s] = 1;
  int widest = static_cast<int>(m_calls[s].size());
  for (const std::size_t c : m_calls[s]) widest = std::max(widest, call_fanout(c, visited));
  return widest;
}

int Basic_browse_index::complexity(std::size_t symbol) const {
  if (symbol >= m_symbols.size()) return 0;
  std::vector<char> visited(m_symbols.size(), 0);
  const int depth = call_depth(symbol, visited);
  std::fill(visited.begin(), visited.end(), 0);
  const int fanout = call_fanout(symbol, visited);
  const int direct = static_cast<int>(m_calls[symbol].size());
  // owners of the data: each module whose variables it uses, the running
  // object, other objects, the globals
  std::vector<std::string> owners;
  for (const Basic_data_impact& r : data_impact(symbol)) {
    if (r.kind == Basic_data_impact::call) continue;
    const std::size_t sep = r.datum.find("::");
    std::string owner = sep != std::string::npos ? basic_name_key(r.datum.substr(0, sep))
                        : r.datum.rfind("self.", 0) == 0 ? std::string("self")
                        : r.datum.rfind('.', 0) == 0     ? std::string(".")
                                                         : std::string("<global>");
    if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(std::move(owner));
  }
  return depth + fanout + direct + static_cast<int>(owners.size());
}

int Basic_browse_index::complexity_icon(int complexity) noexcept {
  if (complexity <= 5) return 132;
  if (complexity <= 10) return 131;
  if (complexity <= 15) return 133;
  if (complexity <= 20) return 134;
  return 135;
}

std::string Basic_browse_index::row_text(std::size_t symbol) const {
  if (symbol >= m_symbols.size()) return {};
  return m_symbols[symbol].module + "::" + m_symbols[symbol].name;
}

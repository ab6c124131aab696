/*
 * Runs Basic expressions and statements for a document and caches their compiled code by text.
 * Viz_interpreter owns the runtime, the caches and a default self; Store_vm_commander reaches it
 * through a Store_vm and adds evaluation on an item, errors returned as false, and assignment
 * through the UserInput variable. The system object is shared by the whole process under a lock,
 * and an install counter tells each interpreter when to fetch it again. Text normally goes through
 * refresh_system_object, then a cache lookup or compilation, then the runtime.
 */
#include "platform/kernel/basic/store_vm.h"

#include <atomic>
#include <mutex>

#include "platform/kernel/basic/basic_compiler.h"
#include "platform/kernel/basic/lex_auto.h"

namespace {

std::mutex& system_lock() {
  static std::mutex m;
  return m;
}
// The owning reference behind v_system; it is read and replaced only under system_lock.
std::shared_ptr<iSystem>& system_holder() {
  static std::shared_ptr<iSystem> s;
  return s;
}

}  // namespace

iSystem* v_system = nullptr;

namespace {
thread_local Viz_interpreter* t_interpreter = nullptr;
// Renewed by every install: interpreters look at it before taking the lock.
std::atomic<std::uint64_t> g_system_installs{1};
}  // namespace

void set_thread_interpreter(Viz_interpreter* interpreter) noexcept { t_interpreter = interpreter; }

Viz_interpreter* thread_interpreter() noexcept { return t_interpreter; }

void install_system_object(std::shared_ptr<iSystem> system) {
  std::lock_guard<std::mutex> g(system_lock());
  v_system = system.get();
  system_holder() = std::move(system);
  // Raised after the holder is replaced, so an interpreter that sees the new count also finds the
  // new object when it takes the lock.
  g_system_installs.fetch_add(1);
}

std::shared_ptr<iSystem> installed_system_object() {
  std::lock_guard<std::mutex> g(system_lock());
  return system_holder();
}

bool mentions_user_input(std::string_view text) {
  // The lexer is given a C string, and a string_view need not end in a zero, so it reads from a
  // copy.
  std::string copy(text);
  Lex_auto lx;
  lx.set_source(copy.c_str());
  int previous = lex::unknown;
  for (int code = lx.lexem(); code != lex::end_of_text; code = lx.lexem()) {
    // A member named UserInput (x.UserInput) is not the variable.
    if (code == lex::name && previous != lex::dot && basic_names_equal(lx.token(), vm_names::user_input)) return true;
    previous = code;
  }
  return false;
}

// "self.Start" becomes "self.Start = UserInput", while "self.Put(UserInput)" already says where
// the value goes and is returned unchanged.
std::string user_input_statement(std::string_view target) {
  if (mentions_user_input(target)) return std::string(target);
  return std::string(target) + " = " + std::string(vm_names::user_input);
}

// ---- Viz_interpreter

Viz_interpreter::Viz_interpreter() {
  // compiled_expression hands out pointers into this vector. It is emptied before it can exceed
  // the limit, so it never reallocates and the places do not move.
  m_compiled.reserve(code_cache_limit);
  refresh_system_object();
}

Viz_interpreter::~Viz_interpreter() {
  // The pointer is per thread, so only the destroying thread's own entry is cleared, and only if
  // it names this interpreter.
  if (t_interpreter == this) t_interpreter = nullptr;
}

void Viz_interpreter::refresh_system_object() {
  // The count is read before the object. If an install slips in between, the newer object is
  // fetched under the older count, and the next refresh merely looks once more. The counter starts
  // at 1 and m_system_installs at 0, so the first refresh always looks.
  const std::uint64_t installs = g_system_installs.load();
  if (installs == m_system_installs) return;
  m_system_installs = installs;
  std::shared_ptr<iSystem> system = installed_system_object();
  // Installing the same object again, or finding none when none was seen, needs no new
  // registration.
  if (system.get() == m_system_seen) return;
  m_system_seen = system.get();
  m_runtime.register_script_object("system", system);
}

namespace {
std::atomic<std::uint32_t> g_compiled_stamps{0};
}

Expression_handle Viz_interpreter::expression_handle(std::string_view text) {
  auto it = m_expressions.find(text);
  if (it != m_expressions.end()) return it->second;
  std::string key(text);
  // Compiled before the cache is touched: a syntax error leaves every existing handle valid.
  basic_module_ref code = compile_basic_expression(text);
  if (IsEvalStackEmpty()) m_retired.clear();
  // A full cache is dropped whole. Code still in use by a running evaluation moves to m_retired,
  // which is emptied on a later cache miss when nothing runs.
  if (m_compiled.size() >= code_cache_limit) {
    // Every handle given out so far finds nothing from now on.
    for (Compiled& c : m_compiled) m_retired.push_back(std::move(c.code));
    if (IsEvalStackEmpty()) m_retired.clear();
    m_expressions.clear();
    m_compiled.clear();
  }
  std::uint32_t stamp = ++g_compiled_stamps;
  // Stamp 0 is reserved so that no handle equals 0; when the counter wraps around, that value is
  // skipped.
  if (stamp == 0) stamp = ++g_compiled_stamps;
  // The stamp fills the high 32 bits and the place the low 32: stamp 3 at place 5 gives
  // 12884901893.
  const Expression_handle handle = (Expression_handle{stamp} << 32) | m_compiled.size();
  m_compiled.push_back(Compiled{std::move(code), stamp});
  m_expressions.emplace(std::move(key), handle);
  return handle;
}

const basic_module_ref* Viz_interpreter::compiled_expression(Expression_handle handle) const noexcept {
  const std::size_t place = handle & 0xFFFFFFFFu;
  const auto stamp = static_cast<std::uint32_t>(handle >> 32);
  // Places are reused after the cache is dropped, so the stamp must match too; otherwise an old
  // handle would run whatever expression now sits in its place.
  if (stamp == 0 || place >= m_compiled.size() || m_compiled[place].stamp != stamp) return nullptr;
  return &m_compiled[place].code;
}

basic_module_ref Viz_interpreter::compiled_expression(std::string_view text) {
  // The handle was obtained just now, so the lookup cannot return null here.
  return *compiled_expression(expression_handle(text));
}

basic_module_ref Viz_interpreter::compiled_statements(std::string_view text) {
  std::string key(text);
  auto it = m_statements.find(key);
  if (it != m_statements.end()) return it->second;
  basic_module_ref code = compile_basic_statements(text);
  // No handles point at statements, so the map is simply emptied; code is a separate reference and
  // outlives the clearing.
  if (m_statements.size() >= code_cache_limit) m_statements.clear();
  m_statements.emplace(std::move(key), code);
  return code;
}

basic_value Viz_interpreter::Evaluate(std::string_view expression, const basic_value& self) {
  refresh_system_object();
  // An Empty self means the interpreter's own one, set with SetSelfRef. Errors go straight to the
  // caller, unlike in EvaluateCode.
  return m_runtime.run(compiled_expression(expression), self.is_empty() ? m_self : self);
}

bool Viz_interpreter::EvaluateBool(std::string_view expression, const basic_value& self) {
  return Evaluate(expression, self).to_bool();
}

void Viz_interpreter::EvaluateCode(std::string_view statements, const basic_value& self) {
  refresh_system_object();
  try {
    // Compilation is inside the try as well, so a syntax error can be reported to the document
    // like a run-time one.
    m_runtime.run(compiled_statements(statements), self.is_empty() ? m_self : self);
  } catch (const basic_exeption& e) {
    // Only the run that ends here is the document's to hear of; a nested one
    // hands its error to the code around it.
    if (m_document_services && IsEvalStackEmpty() && m_document_services->ReportError(e.GetErrorCode(), false))
      return;
    throw;
  }
}

basic_value Viz_interpreter::GetValue(std::string_view name) {
  basic_value* v = m_runtime.variable(name);
  // Empty is returned for an absent variable and for one that holds Empty; HasValue tells them
  // apart.
  return v ? *v : basic_value();
}

bool Viz_interpreter::HasValue(std::string_view name) { return m_runtime.variable(name) != nullptr; }

void Viz_interpreter::SetValue(std::string_view name, basic_value value) {
  m_runtime.set_variable(name, std::move(value));
}

void Viz_interpreter::register_script_type(std::string_view name, basic_object_ref instance) {
  m_runtime.register_script_object(name, std::move(instance));
}

// ---- Store_vm_access

basic_value* Store_vm_access::get_variable_ptr(Store_vm& vm, std::string_view name, std::uint32_t) {
  return vm.runtime().variable(name, true);
}

void Store_vm_access::set_item(Store_vm& vm, std::string_view name, basic_object_ref item) {
  *vm.runtime().variable(name, true) = basic_value::from_object(std::move(item));
}

basic_object_ref Store_vm_access::get_item(Store_vm& vm, std::string_view name) {
  basic_value* v = vm.runtime().variable(name);
  // An absent variable and one holding something other than an object both give null; the lookup
  // does not declare the name.
  return v && v->is_object() ? v->object() : nullptr;
}

// ---- Store_vm_commander

namespace {
basic_value self_of(const basic_object_ref& item) { return item ? basic_value::from_object(item) : basic_value(); }
}  // namespace

basic_value Store_vm_commander::evaluate_ui(std::string_view expression, const basic_object_ref& item, int) {
  Viz_interpreter& vi = m_vm->interpreter();
  vi.refresh_system_object();
  const basic_module_ref* code = vi.compiled_expression(vi.expression_handle(expression));
  // The caller holds the item for the run: self is lent, not counted.
  return item ? vi.runtime().run_on(*code, item) : vi.runtime().run(*code, vi.GetSelfRef());
}

bool Store_vm_commander::evaluate_ui(basic_value& result, std::string_view expression, const basic_object_ref& item,
                                     int flags) {
  // Only basic_exeption is turned into false; other exceptions pass through. Success clears the
  // message of an earlier failure.
  try {
    result = evaluate_ui(expression, item, flags);
    m_last_error.clear();
    return true;
  } catch (const basic_exeption& e) {
    result = basic_value::null();
    m_last_error = e.what();
    return false;
  }
}

bool Store_vm_commander::evaluate_ui(variant& result, std::string_view expression, const basic_object_ref& item,
                                     int flags) {
  try {
    // The conversion is inside the try, so a value that evaluates but cannot be converted ends as
    // a failure with an Empty-initialised variant.
    result = basic_to_variant(evaluate_ui(expression, item, flags));
    m_last_error.clear();
    return true;
  } catch (const basic_exeption& e) {
    result = variant();
    m_last_error = e.what();
    return false;
  }
}

basic_value Store_vm_commander::evaluate(std::string_view expression, const basic_object_ref& item, int flags, int) {
  return evaluate_ui(expression, item, flags);
}

basic_value Store_vm_commander::evaluate_ui(Expression_handle expression, const basic_object_ref& item) {
  Viz_interpreter& vi = m_vm->interpreter();
  const basic_module_ref* code = vi.compiled_expression(expression);
  // Reached for 0, for a handle of another interpreter, and for one given out before the cache was
  // dropped. The caller can get a fresh handle from the text.
  if (!code) throw basic_exeption(basic_error::raised, "The compiled expression is no longer kept");
  vi.refresh_system_object();
  // The code outlives this run: what the cache lets go meanwhile is only retired.
  return item ? vi.runtime().run_on(*code, item) : vi.runtime().run(*code, basic_value(vi.GetSelfRef()));
}

// The code travels inside the Parsed_expression, so this needs no cache lookup and still works
// after the interpreter's cache has been dropped.
basic_value Store_vm_commander::evaluate_compiled(const Parsed_expression& expression, const basic_object_ref& item) {
  Viz_interpreter& vi = m_vm->interpreter();
  return item ? vi.runtime().run_on(expression.code, item) : vi.runtime().run(expression.code, vi.GetSelfRef());
}

void Store_vm_commander::execute_ui(std::string_view statements, const basic_object_ref& item, int, int) {
  Viz_interpreter& vi = m_vm->interpreter();
  vi.refresh_system_object();
  // Errors reach the caller directly; the document services are not asked to report them as they
  // are in EvaluateCode.
  vi.runtime().run(vi.compiled_statements(statements), item ? self_of(item) : vi.GetSelfRef());
}

void Store_vm_commander::assign_user_input(std::string_view target, basic_value value, const basic_object_ref& item) {
  // Set before the statement runs, since the statement reads it. The variable keeps the value
  // afterwards.
  set_value(vm_names::user_input, std::move(value));
  execute_ui(user_input_statement(target), item);
}

void Store_vm_commander::assign_user_input(std::string_view target, const variant& value,
                                           const basic_object_ref& item) {
  assign_user_input(target, basic_from_variant(value, m_vm->interpreter().object_binder()), item);
}

Parsed_expression Store_vm_commander::parse_expression(std::string_view expression, int) {
  Parsed_expression out;
  // Compiling comes first, so text with a syntax error raises here and the path scan below sees
  // only valid expressions.
  out.code = m_vm->interpreter().compiled_expression(expression);
  out.mentions_user_input = mentions_user_input(expression);
  // A property path: [self.]Name{.Name}
  std::string copy(expression);
  Lex_auto lx;
  lx.set_source(copy.c_str());
  // Names and dots must alternate, starting with a name. For "self.Start" the leading self is
  // skipped and path becomes {"Start"}; for "a.b + 1" the plus stands where a dot is expected and
  // ends the scan.
  bool expect_name = true, ok = true, first = true;
  for (int code = lx.lexem(); code != lex::end_of_text && ok; code = lx.lexem()) {
    if (code == lex::end_of_line) continue;
    if (expect_name) {
      // after a dot a member may be named like a keyword ("self.Next")
      if (code != lex::name && (first || !lex::is_keyword(code)))
        ok = false;
      else if (!(first && basic_names_equal(lx.token(), "self")))
        out.path.emplace_back(lx.token());
      // Only a leading "self" is dropped; in "a.self" it is recorded as a member name.
      first = false;
    } else if (code != lex::dot) {
      ok = false;
    }
    expect_name = !expect_name;
  }
  // expect_name must be false at the end, so a trailing dot does not count as a path. "self" alone
  // leaves path empty and is no property path either.
  out.is_property_path = ok && !expect_name && !out.path.empty();
  // A scan that failed midway may have collected names already, such as a and b from "a.b + 1".
  if (!out.is_property_path) out.path.clear();
  return out;
}

void Store_vm_commander::set_value(std::string_view name, basic_value value) {
  m_vm->runtime().set_variable(name, std::move(value));
}

void Store_vm_commander::set_value(std::string_view name, const variant& value) {
  // The interpreter's binder is used so that item references inside the variant arrive as Basic
  // objects; without a binder they stay plain platform objects.
  set_value(name, basic_from_variant(value, m_vm->interpreter().object_binder()));
}

void Store_vm_commander::set_item(std::string_view name, basic_object_ref item) {
  Store_vm_access::set_item(*m_vm, name, std::move(item));
}

basic_value* Store_vm_commander::get_variable_ptr(std::string_view name, std::uint32_t type_code) {
  return Store_vm_access::get_variable_ptr(*m_vm, name, type_code);
}

// The compiled form of Basic: modules of procedures holding stack-machine
// instructions, with their constants, names and source lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_value.h"

enum class vm_op : std::uint8_t {
  push_const,  // a: constant
  push_empty,
  push_nothing,
  push_self,
  load_local,    // a: slot
  store_local,   // a: slot
  load_module,   // a: module variable
  store_module,  // a: module variable
  load_name,     // a: name; resolved when run
  store_name,    // a: name
  get_member,    // a: name; pops the object
  set_member,    // a: name; pops the object and the value
  call_member,   // a: name, b: argument count; pops the object and the arguments
  call_proc,     // a: procedure of the module, b: argument count
  call_name,     // a: name, b: argument count; a procedure, builtin or indexed variable
  index_module,  // a: module variable, b: argument count
  index,         // b: argument count; pops the indexed value and the arguments
  add,
  sub,
  mul,
  div,
  idiv,
  mod,
  pow,
  concat,
  eq,
  ne,
  lt,
  gt,
  le,
  ge,
  is,
  op_and,
  op_or,
  op_xor,
  op_eqv,
  op_imp,
  op_not,
  neg,
  jump,        // a: target
  jump_false,  // a: target; pops the condition
  pop,
  for_test,     // pops value, limit, step; pushes whether the loop goes on
  each_next,    // a: slot of the collection (a + 1 its position), b: exit target
  raise,        // pops the message
  line,         // a: source line
  ret,          // returns slot 0 (procedures) or the popped value (expressions)
  ret_value,    // returns the popped value
  self_member,  // a: name; push_self and get_member in one, without copying self
  new_object,   // a: name of a kernel script type; pushes a new object of it
};

struct vm_instruction {
  vm_op op = vm_op::pop;
  std::int32_t a = 0;
  std::int32_t b = 0;
};

enum class procedure_kind : std::uint8_t { sub, function, method, statements, expression };

struct Basic_procedure {
  std::string name;       // as written
  std::string type_name;  // the item type of a method
  procedure_kind kind = procedure_kind::sub;
  bool is_private = false;
  int param_count = 0;
  // The type names written after As, one per parameter (empty: none written).
  std::vector<std::string> param_types;
  std::string result_type;
  int first_line = 0;
  // Slot 0 holds the result; parameters follow; then locals. Hidden slots have empty names.
  std::vector<std::string> slot_names;
  std::vector<vm_instruction> code;
  std::vector<int> lines;  // source line of each instruction

  [[nodiscard]] int slot_count() const noexcept { return static_cast<int>(slot_names.size()); }
};

// What a member name of a module resolved to on an object type: the place of
// the property while the type's layout and the runtime's methods are the same.
struct Basic_member_cache {
  std::uint64_t layout = 0;
  std::uint64_t methods = 0;
  int place = -1;
};

struct Basic_module {
  std::string name;
  std::vector<basic_value> constants;
  std::vector<std::string> names;
  std::vector<std::unique_ptr<Basic_procedure>> procedures;
  std::vector<std::string> variable_names;
  std::vector<bool> variable_public;
  // Module-level statements, run once when the module is loaded; may be null.
  std::unique_ptr<Basic_procedure> initializer;

  // Runtime storage of the module variables.
  std::vector<basic_value> variables;
  // Runtime: member reads resolved once, by name index.
  mutable std::vector<Basic_member_cache> member_cache;

  [[nodiscard]] const Basic_procedure* find_procedure(std::string_view name) const noexcept;
  [[nodiscard]] int find_variable(std::string_view name) const noexcept;
};

using basic_module_ref = std::shared_ptr<Basic_module>;

// Readable listing of a procedure's instructions, for the debugger's disassembly.
[[nodiscard]] std::string basic_disassemble(const Basic_module& module, const Basic_procedure& procedure);

// One statement of a procedure's compiled form: its source line (0 for what
// precedes the first statement) and its instructions, "; " between them.
struct Basic_statement_code {
  int line = 0;
  std::string code;
};
// The procedure's compiled form one statement at a time, in code order; two
// statements of one source line are two entries with that line.
[[nodiscard]] std::vector<Basic_statement_code> basic_statement_code(const Basic_module& module,
                                                                     const Basic_procedure& procedure);

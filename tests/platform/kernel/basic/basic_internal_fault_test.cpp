// A procedure whose compiled code is broken (a bad slot, a jump outside its
// code, an operand stack run short) is the interpreter's own fault: checked
// builds stop on it, other builds report it as an internal fault, never as
// the script's syntax error. Well-formed code runs without either.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/kernel/basic/basic_compiler.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

const char* const source = R"(
Function Twice(n)
  Dim k, x
  k = n
  For Each x In Array(1)
    k = k * x
  Next
  If k > 0 Then
    k = k * 2
  End If
  Twice = k
End Function
)";

// The first instruction of the procedure with the operation.
vm_instruction& first(Basic_procedure& p, vm_op op) {
  auto at = std::find_if(p.code.begin(), p.code.end(), [op](const vm_instruction& in) { return in.op == op; });
  if (at == p.code.end()) throw std::logic_error("no such instruction");
  return *at;
}

TEST(BasicInternalFault, BrokenCodeIsAnInternalFaultNeverASyntaxError) {
  struct Case {
    const char* what;
    std::function<void(Basic_procedure&)> corrupt;
  } cases[] = {
      {"bad slot", [](Basic_procedure& p) { first(p, vm_op::load_local).a = 99; }},
      {"bad jump", [](Basic_procedure& p) { first(p, vm_op::jump_false).a = 100000; }},
      {"bad constant", [](Basic_procedure& p) { first(p, vm_op::push_const).a = -1; }},
      {"operand stack underflow", [](Basic_procedure& p) { first(p, vm_op::load_local).op = vm_op::pop; }},
      {"For Each position is not an integer",
       [](Basic_procedure& p) {
         // the loop's start: its position's 0 is stored just before each_next
         auto each = std::find_if(p.code.begin(), p.code.end(),
                                  [](const vm_instruction& in) { return in.op == vm_op::each_next; });
         ASSERT_GE(each - p.code.begin(), 2);
         ASSERT_EQ((each - 2)->op, vm_op::push_const);
         (each - 2)->op = vm_op::push_empty;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Viz_interpreter vi;
    basic_module_ref module = compile_basic_module("Calc", source);
    ASSERT_TRUE(module && !module->procedures.empty());
    // well-formed, the code runs and no check speaks
    const basic_value two[] = {basic_value::from_int(2)};
    EXPECT_EQ(vi.runtime().run_procedure(*module, *module->procedures[0], two, {}).to_long(), 4);
    c.corrupt(*module->procedures[0]);
    const auto run = [&] { (void)vi.runtime().run_procedure(*module, *module->procedures[0], two, {}); };
#if defined(KAVRA_CHECKED)
    EXPECT_DEATH(run(), std::string("internal fault: ") + c.what);
#else
    try {
      run();
      ADD_FAILURE() << "ran";
    } catch (const basic_exeption& e) {
      EXPECT_EQ(e.GetErrorCode(), basic_error::internal_fault);
      EXPECT_EQ(e.GetErrComment(), std::string("internal: ") + c.what);
    }
#endif
  }
}

}  // namespace

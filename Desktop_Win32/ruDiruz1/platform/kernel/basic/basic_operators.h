// Basic's operators on values. Each raises basic_exeption on a type mismatch,
// an overflow it cannot widen, or a division by zero.
#pragma once

#include "platform/kernel/basic/basic_code.h"
#include "platform/kernel/basic/basic_value.h"

// Applies a binary operator (vm_op::add to vm_op::op_imp).
[[nodiscard]] basic_value basic_binary(vm_op op, const basic_value& a, const basic_value& b);
[[nodiscard]] basic_value basic_negate(const basic_value& a);
[[nodiscard]] basic_value basic_not(const basic_value& a);
// -1, 0 or 1; raises when the two cannot be compared.
[[nodiscard]] int basic_compare(const basic_value& a, const basic_value& b);

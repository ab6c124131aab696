// The typed stack pools of a Basic evaluation, their named rewinds, and the
// record of six marks that an evaluation commander rewinds when it ends.
#pragma once

#include "common/containers/pool_mark.h"
#include "platform/kernel/object_model/q_symbol.h"
#include "platform/zoZE010/vq_string.h"

// Records of the evaluation pools (the kernel's Symbol_info is used as it is).
struct Context_info {
  const kernel::Symbol_info* symbol = nullptr;
  int depth = 0;
};

struct Context_node {
  Context_info* context = nullptr;
  Context_node* parent = nullptr;
};

struct Expression_node {
  int kind = 0;
  vq_string text;
  Expression_node* left = nullptr;
  Expression_node* right = nullptr;
};

struct Ocl_read_context_info {
  int collection_id = 0;
  vq_string filter;

  // Deleting destructor: runs the destructor; with flag bit 0 gives the
  // memory back to the heap of operator new. Returns the object's address.
  Ocl_read_context_info* delete_object(unsigned flags) noexcept;
};

void rewind_symbol_info_pool(const Pool_mark<kernel::Symbol_info>& mark) noexcept;
void rewind_context_info_pool(const Pool_mark<Context_info>& mark) noexcept;
void rewind_context_node_pool(const Pool_mark<Context_node>& mark) noexcept;
void rewind_expression_node_pool(const Pool_mark<Expression_node>& mark) noexcept;
void rewind_ocl_read_context_info_pool(const Pool_mark<Ocl_read_context_info>& mark) noexcept;
// rewind_plain_pool is in pool_mark.h.

// Six marks taken together, over any record types (the evaluation's own
// types in Vm_state_marks).
template <class Symbol, class ContextInfo, class ContextNode, class ExpressionNode, class OclReadContextInfo>
struct Vm_state_marks_of {
  Vm_state_marks_of(Stack_pool<Symbol>& symbols, Stack_pool<ContextInfo>& context_infos,
                    Stack_pool<ContextNode>& context_nodes, Stack_pool<ExpressionNode>& expression_nodes,
                    Stack_pool<OclReadContextInfo>& ocl_read_context_infos, Plain_stack_pool& plain) noexcept
      : symbol_info(symbols),
        context_info(context_infos),
        context_node(context_nodes),
        expression_node(expression_nodes),
        ocl_read_context_info(ocl_read_context_infos),
        plain(plain) {}

  Pool_mark<Symbol> symbol_info;
  Pool_mark<ContextInfo> context_info;
  Pool_mark<ContextNode> context_node;
  Pool_mark<ExpressionNode> expression_node;
  Pool_mark<OclReadContextInfo> ocl_read_context_info;
  Pool_mark<Plain_pool_slot> plain;
};

// Rewinds the six pools: the Ocl_read_context_info pool, the plain pool,
// then the Expression_node, Context_node, Context_info and Symbol_info pools.
// Records that refer to records of later pools are destroyed while those
// still live.
template <class S, class CI, class CN, class EN, class O>
void restore_vm_state(const Vm_state_marks_of<S, CI, CN, EN, O>& marks) noexcept {
  rewind_pool(marks.ocl_read_context_info);
  rewind_plain_pool(marks.plain);
  rewind_pool(marks.expression_node);
  rewind_pool(marks.context_node);
  rewind_pool(marks.context_info);
  rewind_pool(marks.symbol_info);
}

using Vm_state_marks =
    Vm_state_marks_of<kernel::Symbol_info, Context_info, Context_node, Expression_node, Ocl_read_context_info>;

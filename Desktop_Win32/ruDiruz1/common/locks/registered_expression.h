#pragma once
// Head words of the kernel's Basic expression record and the global list of
// registered expressions. The kernel's Basic builds the rest of the record.

#include <cstdint>

#include "platform/zoZE010/sync.h"

struct Viz_expression {
  std::int32_t head_word = 0;
  void* head_pointer = nullptr;
  Viz_expression* next = nullptr;
  Viz_expression* previous = nullptr;
  std::int32_t tail_word = -1;
};

extern Sync_list<Viz_expression> registered_expressions;

// Initialises the head words and links the record at the front of
// registered_expressions.
Viz_expression* registered_expression_init(Viz_expression* record);

#include "common/locks/registered_expression.h"

Sync_list<Viz_expression> registered_expressions;

Viz_expression* registered_expression_init(Viz_expression* record) {
  record->head_word = 0;
  record->head_pointer = nullptr;
  record->next = nullptr;
  record->previous = nullptr;
  record->tail_word = -1;
  registered_expressions.push_front(record);
  return record;
}

/*
 * Evaluates an expression for one item, or across a list until two values differ.
 */
#include "common/containers/evaluation.h"

#include "common/containers/value_comparisons.h"

variant& Evaluation_commander::evaluate_value(variant& result, const vq_string& expression, int flag) const {
  result.FreeMem();
  if (data_mode == single_item) {
    if (evaluate_ui) result = evaluate_ui(expression, item, flag);
    return result;
  }
  if (data_mode != item_list || !list || !evaluate_ui) return result;
  // Tracks whether a first value exists, since that value may itself be empty.
  bool held = false;
  for (int i = list->first_index(); i < list->entry_bound(); ++i) {
    qItem* entry = nullptr;
    if (!list->entry_item(i, entry)) continue;
    variant value = evaluate_ui(expression, entry, flag);
    if (!held) {
      result = std::move(value);
      held = true;
    } else if (variant_values_differ(value, result)) {
      // One disagreement settles the answer, so the remaining items are not evaluated.
      result.Reset(0x10000u, 1);
      break;
    }
  }
  return result;
}

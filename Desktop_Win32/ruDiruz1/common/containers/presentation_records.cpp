/*
 * Orders column definitions for sorted_array by reducing the collation result to its sign, after
 * settling null pointers without collating.
 */
#include "common/containers/presentation_records.h"

int compare_column_definition_names(Column_definition* const* element, Column_definition* const* key) {
  const Column_definition* e = element ? *element : nullptr;
  const Column_definition* k = key ? *key : nullptr;
  if (!e || !k) return e == k ? 0 : (!e ? -1 : 1);
  const int r = string_collate_fun(e->name.c_str(), k->name.c_str());
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

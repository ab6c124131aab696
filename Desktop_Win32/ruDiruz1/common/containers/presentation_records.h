// Presentation records the kernel hands to the desktop, in the form the
// containers here need; the kernel's presentation code extends them.
#pragma once

#include <cstdint>

#include "platform/zoZE010/vq_string.h"

// One column of a presentation.
struct Column_definition {
  vq_string name;
};

// One expression of a column or row set; new ones have id -1.
struct Expression_definition {
  std::int32_t kind = 0;
  std::int32_t flags = 0;
  std::int32_t level = 0;
  std::int32_t column = 0;
  std::int32_t id = -1;
  vq_string text;
};

// One row of a tree preview.
struct Tree_preview_item {
  std::int32_t level = 0;
  std::int32_t flags = 0;
  vq_string text;
};

// Reference to a row block: block number and offset.
struct block_ref {
  std::int32_t block = 0;
  std::int32_t offset = 0;
};

// Collates the names of *element and *key (string_collate_fun): -1, 0 or 1.
// A null definition counts as a missing name: two missing names are equal,
// a missing element name sorts first.
int compare_column_definition_names(Column_definition* const* element, Column_definition* const* key);

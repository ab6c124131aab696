// String map: a search tree of (key, value) nodes, smaller keys on the left.
#pragma once

#include <memory>

#include "platform/zoZE010/vq_string.h"

struct String_map_node {
  long value = 0;
  vq_string key;
  std::unique_ptr<String_map_node> smaller;
  std::unique_ptr<String_map_node> larger;
};

struct String_map {
  std::unique_ptr<String_map_node> root;

  // Adds a node for key, or replaces the value of an equal key.
  void insert(const vq_string& key, long value);
};

// -1 when search collates before node; 0 when both have the same length and
// collate equal; 1 otherwise (equal collation with different lengths too).
int string_map_compare(const vq_string& search, const vq_string& node);

// Finds key; on success stores its value in value.
bool string_map_lookup(const String_map& map, const vq_string& key, long& value);

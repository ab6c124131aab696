/*
 * Keeps string keys in a binary search tree that is never rebalanced; insertion and lookup descend
 * by the same comparison, so lookup retraces the path of the insertion.
 */
#include "common/containers/string_map.h"

int string_map_compare(const vq_string& search, const vq_string& node) {
  const int r = string_collate_fun(search.c_str(), node.c_str());
  if (r < 0) return -1;
  if (r == 0 && search.GetLength() == node.GetLength()) return 0;
  return 1;
}

void String_map::insert(const vq_string& key, long value) {
  // Following the owning link instead of the node lets the loop stop at the empty link that
  // receives the new node, root included.
  std::unique_ptr<String_map_node>* slot = &root;
  while (*slot) {
    const int c = string_map_compare(key, (*slot)->key);
    if (c == 0) {
      (*slot)->value = value;
      return;
    }
    slot = c < 0 ? &(*slot)->smaller : &(*slot)->larger;
  }
  *slot = std::make_unique<String_map_node>();
  (*slot)->key = key;
  (*slot)->value = value;
}

bool string_map_lookup(const String_map& map, const vq_string& key, long& value) {
  for (const String_map_node* n = map.root.get(); n;) {
    const int c = string_map_compare(key, n->key);
    if (c == 0) {
      value = n->value;
      return true;
    }
    n = c < 0 ? n->smaller.get() : n->larger.get();
  }
  return false;
}

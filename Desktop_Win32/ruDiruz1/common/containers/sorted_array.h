// sorted_array: a pointer array kept in ascending order by a comparison of
// (pointer to element, pointer to key) giving -1, 0 or 1.
#pragma once

#include "common/containers/dynamic_array.h"
#include "common/containers/presentation_records.h"

template <class P>
struct sorted_array_traits;

template <>
struct sorted_array_traits<Column_definition*> {
  static int compare(Column_definition* const* element, Column_definition* const* key) {
    return compare_column_definition_names(element, key);
  }
};

template <class P, class Traits = sorted_array_traits<P>>
class sorted_array : public dynamic_array<P> {
public:
  using dynamic_array<P>::dynamic_array;

  // Inserts before the first element that is not smaller than the key (an
  // equal one after a single equal element).
  void insert(const P* key) {
    const int n = this->count();
    if (n == 0) {
      this->insert_at(*key, -1);
      return;
    }
    if (n == 1) {
      if (less(0, key) || Traits::compare(&(*this)[0], key) == 0)
        this->insert_at(*key, -1);
      else
        this->insert_at(*key, 0);
      return;
    }
    int lo = 0, hi = n - 1;
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      if (less(mid, key))
        lo = mid;
      else
        hi = mid;
    }
    if (less(lo, key)) lo = hi;
    if (less(lo, key)) lo = lo + 1;
    this->insert_at(*key, lo);
  }

  // Index of an element that compares equal with the key, or -1.
  int find(const P* key) const {
    const int n = this->count();
    if (n == 0) return -1;
    if (n == 1) return equal(0, key) ? 0 : -1;
    int lo = 0, hi = n - 1;
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      const int c = Traits::compare(&(*this)[mid], key);
      if (c == 0) return mid;
      if (c < 0)
        lo = mid;
      else
        hi = mid;
    }
    if (equal(lo, key)) return lo;
    if (equal(hi, key)) return hi;
    return -1;
  }

private:
  bool less(int i, const P* key) const { return Traits::compare(&(*this)[i], key) < 0; }
  bool equal(int i, const P* key) const { return Traits::compare(&(*this)[i], key) == 0; }
};

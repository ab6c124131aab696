// The set of user-operation ids of a type: a long-to-long map whose
// associations are found by bucket, the key shifted right by 4 modulo the
// hash table size.
#pragma once

#include "platform/afx/afx_coll.h"

class COperationSet : public CMap<long, long, long, long> {
public:
  static constexpr UINT default_hash_table_size = 17;

  COperationSet() = default;
  ~COperationSet() override;

  // Sets the bucket count used by GetAssocAt (0 keeps the present one).
  void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE);
  UINT GetHashTableSize() const noexcept { return m_nHashTableSize; }

  // The key's hash: its 32 bits shifted right by 4.
  static UINT HashKey(long key) noexcept { return static_cast<UINT>(static_cast<DWORD>(key)) >> 4; }

  // The value stored for key, or null when the key is absent. nHashBucket
  // receives the key's bucket (hash modulo the table size), nHashValue its
  // hash, whether or not the key is present.
  long* GetAssocAt(long key, UINT& nHashBucket, UINT& nHashValue) const;

private:
  UINT m_nHashTableSize = default_hash_table_size;
};

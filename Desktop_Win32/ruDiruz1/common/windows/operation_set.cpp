#include "common/windows/operation_set.h"

// The map's RemoveAll gives back the nodes and the table.
COperationSet::~COperationSet() = default;

void COperationSet::InitHashTable(UINT nHashSize, BOOL bAllocNow) {
  if (nHashSize == 0) return;
  m_nHashTableSize = nHashSize;
  CMap<long, long, long, long>::InitHashTable(nHashSize, bAllocNow);
}

long* COperationSet::GetAssocAt(long key, UINT& nHashBucket, UINT& nHashValue) const {
  nHashValue = HashKey(key);
  nHashBucket = nHashValue % m_nHashTableSize;
  long value = 0;
  if (!Lookup(key, value)) return nullptr;
  // operator[] finds the existing association; it inserts nothing here.
  return &const_cast<COperationSet*>(this)->operator[](key);
}

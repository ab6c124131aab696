/*
 * Checks how COperationSet maps a key to its bucket and finds the value stored under it.
 */
#include <gtest/gtest.h>

#include "common/windows/operation_set.h"

namespace {

// Shifting drops four bits and the remainder picks the bucket: 1000 >> 4 is 62, which gives 11 in
// a table of 17 and 0 in one of 31.
TEST(COperationSet, BucketIsTheKeyShiftedRightByFourModuloTheTableSize) {
  const struct {
    long key;
    UINT table_size;
    UINT hash;
    UINT bucket;
  } cases[] = {
      {0, 17, 0, 0},
      {15, 17, 0, 0},  // the low four bits do not count
      {16, 17, 1, 1},
      {17 * 16, 17, 17, 0},
      {1000, 17, 62, 11},
      {1000, 31, 62, 0},
      {-1, 17, 0x0FFFFFFFu, 0x0FFFFFFFu % 17},  // the key's 32 bits, unsigned
      {-16, 7, 0x0FFFFFFFu, 0x0FFFFFFFu % 7},
  };
  for (const auto& c : cases) {
    COperationSet set;
    set.InitHashTable(c.table_size);
    // 99 is no row's expected result, so both must be written although the set is empty and the
    // lookup returns null.
    UINT bucket = 99, hash = 99;
    EXPECT_EQ(set.GetAssocAt(c.key, bucket, hash), nullptr) << c.key;
    EXPECT_EQ(hash, c.hash) << c.key;
    EXPECT_EQ(bucket, c.bucket) << c.key << " % " << c.table_size;
  }
}

TEST(COperationSet, AssociationIsTheStoredValueOfTheKey) {
  COperationSet set;
  EXPECT_EQ(set.GetHashTableSize(), COperationSet::default_hash_table_size);
  set.SetAt(4100, 1);
  set.SetAt(-7, 2);
  UINT bucket = 0, hash = 0;
  long* value = set.GetAssocAt(4100, bucket, hash);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 1);
  EXPECT_EQ(bucket, (4100u >> 4) % 17);
  *value = 10;  // writes through to the map
  long read = 0;
  EXPECT_TRUE(set.Lookup(4100, read));
  EXPECT_EQ(read, 10);
  ASSERT_NE(set.GetAssocAt(-7, bucket, hash), nullptr);
  // 4101 shifts to 256 just as 4100 does and lands in the same bucket 1, so the key itself has to
  // be compared.
  EXPECT_EQ(set.GetAssocAt(4101, bucket, hash), nullptr);
  EXPECT_EQ(set.GetCount(), 2);  // looking up an absent key inserts nothing
}

TEST(COperationSet, ZeroTableSizeKeepsThePresentOne) {
  COperationSet set;
  set.InitHashTable(0);
  EXPECT_EQ(set.GetHashTableSize(), COperationSet::default_hash_table_size);
  UINT bucket = 0, hash = 0;
  set.GetAssocAt(12345, bucket, hash);
  EXPECT_EQ(bucket, (12345u >> 4) % 17);
}

}  // namespace

// The structured document port: its path text, the item its root path ends
// at, a path that does not outlive its store, and its bytes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/vudure/super_doc_port.h"
#include "support/test_store.h"

namespace {

TEST(SuperDocPort, ThePathNamesTheLiveItemsOfTheRootPath) {
  kernel_test::Test_store t;
  kernel::qItem* road = t.make("Road");
  kernel::qItem* bridge = t.make("Bridge");
  CSuperDocPort port(&t.store);
  EXPECT_EQ(port.GetPath("http:\\", true, "\\"), "http:\\");
  EXPECT_EQ(port.GetRootItem(), nullptr);  // the whole store

  port.SetRootSuperPath({road->GetId(), bridge->GetId()});
  EXPECT_EQ(port.GetPath("http:\\", true, "\\"), "http:\\Road\\Bridge");
  EXPECT_EQ(port.GetPath("", false, "/"), "Road");
  EXPECT_EQ(port.GetRootItem(), bridge);

  // a deleted item drops out of the text, and the tree has no root item
  ASSERT_TRUE(t.store.delete_item(*bridge));
  EXPECT_EQ(port.GetPath("http:\\", true, "\\"), "http:\\Road");
  EXPECT_EQ(port.GetRootItem(), nullptr);
}

TEST(SuperDocPort, AnotherStoreDropsTheRootPath) {
  kernel_test::Test_store first, second;
  kernel::qItem* road = first.make("Road");
  second.make("Road");
  CSuperDocPort port(&first.store);
  port.SetRootSuperPath({road->GetId()});
  port.SetStore(&first.store);
  EXPECT_EQ(port.GetRootItem(), road);
  port.SetStore(&second.store);
  EXPECT_TRUE(port.GetRootSuperPath().empty());
  EXPECT_EQ(port.GetRootItem(), nullptr);
}

TEST(SuperDocPort, ItsStateRoundTripsAndDamageIsRefused) {
  CSuperDocPort port;
  port.SetRootSuperPath({kernel::Item_id{0, 9}});
  port.set_zoom(150);
  std::vector<std::uint8_t> bytes;
  port.Serialize(bytes);
  const std::vector<std::uint8_t> expected = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 150, 0, 0, 0};
  EXPECT_EQ(bytes, expected);
  std::size_t offset = 0;
  Super_port_state read;
  ASSERT_TRUE(ReadSuperPortState(bytes, offset, read));
  EXPECT_EQ(read, port.state());
  EXPECT_EQ(offset, bytes.size());

  std::vector<std::uint8_t> deep = bytes;
  deep[4] = 65;  // a path deeper than any tree
  offset = 0;
  EXPECT_FALSE(ReadSuperPortState(deep, offset, read));
  EXPECT_EQ(offset, 0u);
  const std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 1);
  EXPECT_FALSE(ReadSuperPortState(cut, offset, read));
}

}  // namespace

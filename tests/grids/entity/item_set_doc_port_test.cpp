// The document port over an item set: reading in the set's order, stepping
// over repeated order values in a distinct order, positions and typed search.
#include <gtest/gtest.h>

#include "../../platform/kernel/tree_data/sample_project.h"
#include "grids/entity/item_set_doc_port.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/vudure/entity_doc_item.h"

namespace {

// Puts CostAccount items with chosen codes into an item set and reads the set through its document
// port, comparing codes and positions with what the set's order should give. Reading goes in
// steps: each call takes the current document item and returns the next or previous one, or null
// when there is none. The set and its port refer to each other, and either may be destroyed first.
// A last table of cases checks the comparison of order values on its own.
class Item_set_port : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_NE(store, nullptr) << error;
    type = store->GetEntityType("CostAccount");
    ASSERT_NE(type, nullptr);
  }
  // Items with these codes, in this order.
  std::vector<kernel::qItem_ptr> items(std::initializer_list<const char*> codes) {
    std::vector<kernel::qItem_ptr> out;
    for (const char* code : codes) {
      kernel::qItem* item = store->create_item(*type);
      EXPECT_NE(item, nullptr);
      EXPECT_TRUE(store->set_property(*item, "Code", kernel::Property_value(code)));
      out.emplace_back(item);
    }
    return out;
  }
  // Gives "<null>" both for a missing document item and for one whose store item is gone, so a
  // failed read shows up as a text mismatch and not as a crash.
  static std::string code(const std::shared_ptr<Doc_item>& item) {
    return item && item->GetQItem() ? item->GetQItem()->get_property_str("Code") : "<null>";
  }
  std::unique_ptr<kernel::qStore> store;
  kernel::qType* type = nullptr;
};

TEST_F(Item_set_port, DistinctOrderStepsOverRepeatedValues) {
  // The positions are A 0, A 1, B 2, B 3, C 4, and the last argument asks for the distinct order.
  // From A at 0 the next differing code is at 2.
  kernel::qItem_set set(items({"A", "A", "B", "B", "C"}), "Code", true);
  auto port = get_item_set_port(&set);
  ASSERT_NE(port, nullptr);
  auto first = port->ReadFirst();
  EXPECT_EQ(code(first), "A");
  EXPECT_EQ(set.GetItemPos(*first->GetQItem()), 0);
  auto b = port->ReadNext(first.get());
  EXPECT_EQ(code(b), "B");
  EXPECT_EQ(set.GetItemPos(*b->GetQItem()), 2);
  EXPECT_EQ(code(port->ReadNext(b.get())), "C");
  // backwards from the last B: the second A
  auto last_b = port->GetItemAtPosition(3);
  // From the B at 3 the step back passes the B at 2 and stops at the first differing item,
  // position 1; it does not go on to the start of the run of As.
  auto back = port->ReadPrev(last_b.get());
  EXPECT_EQ(code(back), "A");
  EXPECT_EQ(set.GetItemPos(*back->GetQItem()), 1);
  EXPECT_EQ(port->ReadNext(port->ReadLast().get()), nullptr);
  // no current item: nothing in a distinct order
  EXPECT_EQ(port->ReadNext(nullptr), nullptr);
  EXPECT_EQ(port->ReadPrev(nullptr), nullptr);
}

TEST_F(Item_set_port, PlainOrderReadsEveryItem) {
  kernel::qItem_set set(items({"A", "A", "B"}), "Code", false);
  auto port = get_item_set_port(&set);
  std::vector<std::int32_t> seen;
  // In a plain order a null current item means the beginning, unlike in the distinct order, and
  // the null after the last item ends the loop.
  for (auto at = port->ReadNext(nullptr); at; at = port->ReadNext(at.get())) seen.push_back(set.GetItemPos(*at->GetQItem()));
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1, 2}));
  // Starting from -5, a value no position can have, shows that the call wrote both results.
  std::int32_t first = -5, last = -5;
  ASSERT_TRUE(port->GetItemsRange(first, last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 2);
  EXPECT_TRUE(port->ExistsAnyItem());
}

TEST_F(Item_set_port, OneSetOnePortAndEitherMayGoFirst) {
  // The variable named port holds the item set here; the port itself is a.
  auto port = std::make_unique<kernel::qItem_set>(items({"A"}), "Code", false);
  auto a = get_item_set_port(port.get());
  EXPECT_EQ(get_item_set_port(port.get()), a);
  port.reset();  // the set goes first: the port answers as a port without a set
  EXPECT_EQ(a->ReadFirst(), nullptr);
  EXPECT_EQ(a->GetItemPosition(nullptr), -1);
  std::int32_t first = 0, last = 0;
  EXPECT_FALSE(a->GetItemsRange(first, last));
  EXPECT_FALSE(a->ExistsAnyItem());

  kernel::qItem_set set(items({"B"}), "Code", false);
  // Dropping the one shared pointer destroys the port, so the set's link to it does not own it.
  get_item_set_port(&set).reset();  // the port goes first: the set forgets it
  EXPECT_EQ(set.GetDocPortCommunicator(), nullptr);
  EXPECT_EQ(get_item_set_port(nullptr), nullptr);
}

TEST_F(Item_set_port, PositionsAndValidity) {
  auto all = items({"A", "B"});
  // The set holds only B. A exists in the store but not in the set, which gives -1 for its
  // position as long as the item is alive.
  kernel::qItem_set set({all[1]}, "Code", false);
  auto port = get_item_set_port(&set);
  auto in = CEntityDocItem::CreateItemCommunicator(all[1].get());
  auto out = CEntityDocItem::CreateItemCommunicator(all[0].get());
  EXPECT_TRUE(port->IsValidItem(in.get()));
  EXPECT_FALSE(port->IsValidItem(out.get()));
  EXPECT_FALSE(port->IsValidItem(nullptr));
  EXPECT_EQ(port->GetItemPosition(in.get()), 0);
  EXPECT_EQ(port->GetItemPosition(out.get()), -1);
  // a document item whose store item is gone: 0, not -1
  ASSERT_TRUE(store->delete_item(*all[0]));
  EXPECT_EQ(out->GetQItem(), nullptr);
  EXPECT_EQ(port->GetItemPosition(out.get()), 0);
  EXPECT_EQ(port->GetItemAtPosition(1), nullptr);
}

TEST_F(Item_set_port, SearchIgnoresCaseAndEmptyTextFitsAll) {
  kernel::qItem_set set(items({"xy", "ABc", "Abd", "ab", "a"}), "Code", false);
  auto port = get_item_set_port(&set);
  struct Case {
    const char* text;
    std::vector<std::int32_t> fits;
  };
  for (const Case& c : {Case{"ab", {1, 2, 3}}, Case{"AB", {1, 2, 3}}, Case{"", {0, 1, 2, 3, 4}}, Case{"abcd", {}},
                        Case{"x", {0}}}) {
    // Sets the text that the following SearchNext and SearchPrev calls look for, until it is set
    // again.
    port->OnOpenSearch(c.text);
    std::vector<std::int32_t> fits;
    for (auto at = port->SearchNext(nullptr); at; at = port->SearchNext(at.get())) fits.push_back(set.GetItemPos(*at->GetQItem()));
    EXPECT_EQ(fits, c.fits) << c.text;
  }
  port->OnOpenSearch("ab");
  // Searching back from null begins at the end: "a" at 4 is too short to fit, so "ab" at 3 is
  // found. The next search starts from 2, leaves that item out and finds "ABc" at 1.
  EXPECT_EQ(code(port->SearchPrev(nullptr)), "ab");
  EXPECT_EQ(code(port->SearchPrev(port->GetItemAtPosition(2).get())), "ABc");
}

TEST(Order_values, ComparisonByKind) {
  using kernel::Property_value;
  struct Case {
    Property_value kept, value;
    bool equal, error;
  };
  const kernel::q_date day{45000.0};
  // An empty value equals empty text and zero on either side, but not a date. Numbers compare by
  // value, so 2 equals 2.0, while text minds case and "1" differs from 1. Two element lists are
  // reported as an error and as unequal; a list against text is merely unequal.
  const Case cases[] = {
      {Property_value(), Property_value(""), true, false},
      {Property_value(), Property_value(0), true, false},
      {Property_value(), Property_value(1), false, false},
      {Property_value(""), Property_value(), true, false},
      {Property_value(0.0), Property_value(), true, false},
      {Property_value(day), Property_value(), false, false},
      {Property_value(2), Property_value(2.0), true, false},
      {Property_value(2), Property_value(3), false, false},
      {Property_value("a"), Property_value("a"), true, false},
      {Property_value("a"), Property_value("A"), false, false},
      {Property_value("1"), Property_value(1), false, false},
      {Property_value(day), Property_value(day), true, false},
      {Property_value(kernel::Item_id{0, 7}), Property_value(kernel::Item_id{0, 7}), true, false},
      {Property_value(kernel::Item_id{0, 7}), Property_value(kernel::Item_id{1, 7}), false, false},
      {Property_value(kernel::q_elements{}), Property_value(kernel::q_elements{}), false, true},
      {Property_value(kernel::q_elements{}), Property_value("x"), false, false},
  };
  int row = 0;
  for (const Case& c : cases) {
    // Reset for each case, so that a flag raised by an earlier row cannot pass for this one's.
    bool error = false;
    EXPECT_EQ(order_values_equal(c.kept, c.value, error), c.equal) << row;
    EXPECT_EQ(error, c.error) << row;
    ++row;
  }
}

}  // namespace

// Descriptions folded under the rows of the activities they hang on: read
// from the store, and following it when one is made, moved or deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/kernel/transactions/store_server.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/kernel/tree_data/tree_graphic_rows.h"
#include "sample_project.h"
#include "support/main_store_thread.h"

using namespace kernel;

namespace {

class Description_rows : public ::testing::Test, public iGraphic_rows_observer {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    thread = kernel_test::serve_on_this_thread(server, *store);
    iTree_definition def;
    def.row_type = "Activity";
    set = std::make_unique<iData_set>(*store, std::make_shared<Auto_data_collector>(def, evaluator));
    set->set_source(store->GetQItem("Road"), "Activities");
    set->collect_data();
    a = store->GetQItem("A11");
    b = store->GetQItem("A12");
    ASSERT_TRUE(a && b);
  }
  void TearDown() override {
    if (rows) server.remove_change_listener(rows.get());
    rows.reset();
    set.reset();
    set_current_calling_thread(nullptr);
    server.attach(nullptr);
  }
  void make_rows(bool with_descriptions, const char* pin = "") {
    Gantt_rows_definition d;
    d.link_type = "Link";
    if (with_descriptions) d.description_type = "Description";
    d.description_pin = pin;
    rows = std::make_unique<Tree_graphic_rows>(*store, *set, d);
    rows->set_observer(this);
    server.add_change_listener(rows.get());
  }
  void on_graphic_rows_changed(std::span<const Item_id> items) override {
    told.insert(told.end(), items.begin(), items.end());
  }
  // A description of an activity (null: of none), made as the repository's
  // operation makes one: created, then pointed at the activity.
  qItem* describe(qItem* activity) {
    Store_write_scope scope(*thread);
    qItem* d = store->create_item(*store->GetEntityType("Description"));
    if (d && activity) store->set_property(*d, "Activity", Property_value(activity->GetId()));
    return d;
  }
  void pin(qItem& d, std::int32_t hit) {
    Store_write_scope scope(*thread);
    ASSERT_TRUE(store->set_property(d, "Pin", Property_value(hit)));
  }
  void point(qItem& d, qItem* activity) {
    Store_write_scope scope(*thread);
    ASSERT_TRUE(store->set_property(d, "Activity", activity ? Property_value(activity->GetId()) : Property_value()));
  }
  // The description rows folded under an activity's row, with their flags.
  struct Seen {
    qItem* item;
    std::uint16_t flags;
    std::uint8_t kind;
  };
  std::vector<Seen> descriptions_of(qItem* activity) {
    Tree_data_item row;
    row.item = activity;
    std::vector<Seen> out;
    for (Tree_folded_row* f : rows->folded(row))
      if (f->is_description_row()) {
        EXPECT_TRUE(f->has_own_memo());
        out.push_back({f->row.item, f->row.flags, f->kind});
      }
    return out;
  }
  bool was_told(const qItem* item) const { return std::find(told.begin(), told.end(), item->GetId()) != told.end(); }

  Store_server server;
  qThread* thread = nullptr;
  std::unique_ptr<qStore> store;
  Property_path_evaluator evaluator;
  std::unique_ptr<iData_set> set;
  std::unique_ptr<Tree_graphic_rows> rows;
  std::vector<Item_id> told;
  qItem* a = nullptr;
  qItem* b = nullptr;
};

TEST_F(Description_rows, TheStoresDescriptionsAreFoldedUnderTheirActivitysRowOnly) {
  qItem* first = describe(a);
  qItem* second = describe(a);
  describe(nullptr);  // hangs on nothing: no row shows it
  make_rows(true);
  const auto under_a = descriptions_of(a);
  ASSERT_EQ(under_a.size(), 2u);
  EXPECT_EQ(under_a[0].item, first);
  EXPECT_EQ(under_a[1].item, second);
  for (const Seen& s : under_a) EXPECT_EQ(s.kind, graphic_row_kind::centred);
  EXPECT_TRUE(descriptions_of(b).empty());
}

TEST_F(Description_rows, APresentationWithoutDescriptionsFoldsNone) {
  describe(a);
  make_rows(false);
  Tree_data_item row;
  row.item = a;
  for (Tree_folded_row* f : rows->folded(row)) EXPECT_FALSE(f->is_description_row());
}

TEST_F(Description_rows, MadeMovedAndDeletedDescriptionsFollowTheStoreAndTellTheRows) {
  make_rows(true);
  ASSERT_TRUE(descriptions_of(a).empty());
  ASSERT_TRUE(descriptions_of(b).empty());
  // made: a new row under a, to be built
  qItem* d = describe(a);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(was_told(a));
  auto under_a = descriptions_of(a);
  ASSERT_EQ(under_a.size(), 1u);
  EXPECT_EQ(under_a[0].item, d);
  EXPECT_TRUE(under_a[0].flags & graphic_row_flag::changed);
  // moved to b: a's row goes stale (its pass hides it), b gets one
  told.clear();
  point(*d, b);
  EXPECT_TRUE(was_told(a));
  EXPECT_TRUE(was_told(b));
  under_a = descriptions_of(a);
  ASSERT_EQ(under_a.size(), 1u);
  EXPECT_TRUE(under_a[0].flags & graphic_row_flag::stale);
  const auto under_b = descriptions_of(b);
  ASSERT_EQ(under_b.size(), 1u);
  EXPECT_EQ(under_b[0].item, d);
  // a stale row leaves once its pass handled it
  Tree_data_item row;
  row.item = a;
  for (Tree_folded_row* f : rows->folded(row))
    if (f->is_description_row()) f->row.flags |= graphic_row_flag::handled;
  EXPECT_TRUE(descriptions_of(a).empty());
  // deleted: b's row goes stale and b is told
  told.clear();
  {
    Store_write_scope scope(*thread);
    ASSERT_TRUE(store->delete_item(*d));
  }
  EXPECT_TRUE(was_told(b));
  for (const Seen& s : descriptions_of(b)) EXPECT_TRUE(s.flags & graphic_row_flag::stale);
}

TEST_F(Description_rows, APinnedDescriptionIsAPinnedRowThatFollowsItsBarsDates) {
  qItem* hanging = describe(a);
  qItem* pinned = describe(a);
  pin(*pinned, 36);
  make_rows(true, "Pin");
  auto under_a = descriptions_of(a);
  ASSERT_EQ(under_a.size(), 2u);
  EXPECT_EQ(under_a[0].kind, graphic_row_kind::centred);
  EXPECT_EQ(under_a[1].kind, graphic_row_kind::pinned);
  // pinning the other: its row leaves and comes back pinned; a told
  told.clear();
  pin(*hanging, 33);
  EXPECT_TRUE(was_told(a));
  under_a = descriptions_of(a);
  ASSERT_EQ(under_a.size(), 3u);
  EXPECT_EQ(under_a[0].item, hanging);
  EXPECT_TRUE(under_a[0].flags & graphic_row_flag::stale);
  EXPECT_EQ(under_a[2].item, hanging);
  EXPECT_EQ(under_a[2].kind, graphic_row_kind::pinned);
  EXPECT_TRUE(under_a[2].flags & graphic_row_flag::changed);
  // pinned to the other end: the same row, which reads its date again
  Tree_data_item row;
  row.item = a;
  rows->attach_memo(row);
  for (Tree_folded_row* f : rows->folded(row)) rows->attach_memo(*f).dates_changed = false;
  told.clear();
  pin(*hanging, 36);
  EXPECT_TRUE(was_told(a));
  under_a = descriptions_of(a);
  ASSERT_EQ(under_a.size(), 3u);
  for (Tree_folded_row* f : rows->folded(row)) {
    if (f->is_description_row() && !(f->row.flags & graphic_row_flag::stale)) {
      EXPECT_EQ(f->own_memo->dates_changed, f->row.item == hanging);
    }
  }
  // the bar's finish moves: the pinned rows read their dates again, the hanging one not
  rows->attach_memo(row);
  for (Tree_folded_row* f : rows->folded(row)) rows->attach_memo(*f).dates_changed = false;
  {
    Store_write_scope scope(*thread);
    ASSERT_TRUE(store->set_property(*a, "Finish", Property_value(q_date{a->get_property_date("Finish").days + 2})));
  }
  for (Tree_folded_row* f : rows->folded(row)) {
    if (f->is_description_row() && !(f->row.flags & graphic_row_flag::stale)) {
      EXPECT_EQ(f->own_memo->dates_changed, f->kind == graphic_row_kind::pinned) << int(f->kind);
    }
  }
  // without a pin property in the presentation every description hangs on its row
  server.remove_change_listener(rows.get());
  make_rows(true);
  for (const Seen& s : descriptions_of(a)) EXPECT_EQ(s.kind, graphic_row_kind::centred);
}

}  // namespace

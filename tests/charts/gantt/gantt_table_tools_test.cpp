// The Gantt tools over the sample's activity table, natively: the rows'
// tree stays as it is while the arranger's pass and the insert tool's click
// work on it (a writer on another thread waits until they end), and the
// insert tool walks the groups as the presentation shows them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "charts/gantt/gantt_insert_tool.h"
#include "charts/gantt/gantt_tools.h"
#include "platform/kernel/threads/rw_lock_guard.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/multi_layer.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/row_presenter.h"
#include "support/gantt_table.h"
#include "support/lock_test_support.h"

using namespace kernel;
using gantt_test::Gantt_table;

namespace {

// A writer on another thread, started at the first invalidation of the
// table's view (which the tools cause while they work); it records whether
// it was seen waiting on the tree's lock there, and takes the lock.
struct Writer {
  explicit Writer(Rw_lock& l) : lock(l) {}
  ~Writer() {
    if (thread.joinable()) thread.join();
  }
  void start_and_watch() {
    if (thread.joinable()) return;
    thread = std::thread([this] {
      me = qThread::current();
      Rw_lock_guard w(nullptr, &lock, Rw_lock_guard::exclusive);
      acquired = true;
    });
    // waiting: the lock is held; taken at once: it is not
    queued_while_held = lock_test::eventually(
        [&] { return acquired.load() || lock_test::blocked_on(me.load(), lock.cv); }, std::chrono::milliseconds(5000));
    queued_while_held = queued_while_held && !acquired.load();
  }
  Rw_lock& lock;
  std::thread thread;
  std::atomic<qThread*> me{nullptr};
  std::atomic<bool> acquired{false};
  bool queued_while_held = false;
};

class Gantt_table_tools : public Gantt_table {
public:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Gantt_table::SetUp());
    register_gantt_tools();
  }
  void TearDown() override {
    holder.on_invalidate = nullptr;
    Gantt_table::TearDown();
  }
  Rw_lock* tree() { return row_presenter_of(table.presenter())->tree_lock(); }
  // The first activity with a row and a bar in the window.
  const qItem* shown_activity(int skip = 0) {
    const auto* p = table.presenter();
    for (int r = 0; r < p->visible_rows(); ++r)
      if (!p->row(r).item.is_group_entry() && bar_of(p->row(r).item.item) && skip-- == 0) return p->row(r).item.item;
    return nullptr;
  }
};

TEST_F(Gantt_table_tools, AWriterWaitsWhileTheArrangersPassHoldsTheRowsTree) {
  open();
  CDrawArea& area = container()->get_draw_area();
  auto* arranger = dynamic_cast<Gantt_task_arranger*>(area.get_action_observer());
  ASSERT_NE(arranger, nullptr);
  ASSERT_NE(tree(), nullptr);
  const qItem* a = shown_activity();
  ASSERT_NE(a, nullptr);
  CTimeLocBarShape* bar = bar_of(a);
  const auto* record = knob_shape_record<Tree_activity_graphics_info>(bar);
  ASSERT_NE(record, nullptr);
  // a second bar drawn over it in its row, dropped there
  CTimeLocBarShape other(manager());
  other.SetTemplateKey(knob_template::bar);
  other.set_dates(bar->start_date(), bar->end_date());
  other.place(bar->y(), bar->height());
  Tree_activity_graphics_info other_record;
  other_record.placed_by = record->placed_by;
  knob_set_shape_record(other, &other_record);
  manager()->AddShape(&other, 1);
  container()->mark_shape_as_selected(&other, true);
  struct Take_out {
    Gantt_table_tools& t;
    CShape& s;
    ~Take_out() {
      t.container()->unmark_shape_as_selected(&s, true);
      t.manager()->RemoveShape(&s, false);
    }
  } take_out{*this, other};
  const int row = row_of(a);
  const int before = table.presenter()->row(row).height;
  Writer writer(*tree());
  holder.on_invalidate = [&] { writer.start_and_watch(); };
  arranger->on_begin_tracking(0, 0, &area);
  arranger->on_end_tracking();
  holder.on_invalidate = nullptr;
  ASSERT_EQ(arranger->arranged_rows(), std::vector<std::int32_t>{record->placed_by});
  // the row grew for two lanes, within the pass
  EXPECT_GT(table.presenter()->row(row).height, before);
  ASSERT_TRUE(writer.thread.joinable()) << "the pass changed no row";
  EXPECT_TRUE(writer.queued_while_held);
  writer.thread.join();
  EXPECT_TRUE(writer.acquired.load());
  EXPECT_TRUE(tree()->is_free());
}

TEST_F(Gantt_table_tools, AWriterWaitsWhileTheInsertToolsClickHoldsTheRowsTreeAndTheToolReadsTheGroupDisplay) {
  open();
  CDrawArea& area = container()->get_draw_area();
  ASSERT_NE(tree(), nullptr);
  auto* tool = dynamic_cast<Gantt_insert_activity_tool*>(
      Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_activity));
  ASSERT_NE(tool, nullptr);
  tool->SetArea(&area);
  // the presentation hides its empty groups
  Group_display_options& groups = const_cast<Presentation_contract*>(table.contract())->group_display_options;
  ASSERT_TRUE(groups.state & Group_display_options::valid);
  groups.options |= Group_display_options::hide_empty_groups;
  const qItem* a = shown_activity(1);
  ASSERT_NE(a, nullptr);
  const int row = row_of(a);
  const std::int32_t y = row_top(row) + table.presenter()->row(row).height / 2;
  const std::int32_t x = manager()->time_to_logical(bar_of(a)->start_date());
  Writer writer(*tree());
  holder.on_invalidate = [&] { writer.start_and_watch(); };
  const std::vector<CShape*> made = tool->CreateShapes(Vu_rect{x, y, x + 10, y + 10});
  holder.on_invalidate = nullptr;
  ASSERT_NE(tool->last_created(), nullptr) << tool->last_error();
  EXPECT_EQ(made.size(), 1u);
  EXPECT_EQ(tool->group_mode(), 1);
  EXPECT_EQ(tool->group_value() & Group_display_options::hide_empty_groups, Group_display_options::hide_empty_groups);
  ASSERT_TRUE(writer.thread.joinable()) << "the click invalidated nothing";
  EXPECT_TRUE(writer.queued_while_held);
  writer.thread.join();
  EXPECT_TRUE(writer.acquired.load());
  EXPECT_TRUE(tree()->is_free());
}

}  // namespace

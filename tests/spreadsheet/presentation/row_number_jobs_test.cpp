/*
 * Checks how the number of the first visible row is verified, from the choice of mode and the
 * marking of the numbering column to the jobs that count rows. A posted job is listed, counted on
 * the worker and handed back through the main thread queue; only pumping that queue changes the
 * host. The tests therefore drain the worker first and pump second, and look at the host between
 * or after these steps. Results are applied only if the job is still listed and its index is still
 * the active one with the same generation. Sentinel values in the host show whether anything was
 * applied.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "spreadsheet/presentation/row_number_jobs.h"

using namespace kernel;

namespace {

// --- row_number_mode ---

struct Mode_case {
  int start_result;
  std::uint32_t contract_mode;
  bool numbering;
  bool auto_code;
  int expected;
};

class Row_number_mode_cases : public ::testing::TestWithParam<Mode_case> {};

TEST_P(Row_number_mode_cases, Answers) {
  const Mode_case& c = GetParam();
  EXPECT_EQ(row_number_mode(c.start_result, c.contract_mode, c.numbering, c.auto_code), c.expected);
}

// Without a numbering column the answer is 0 whatever the rest says. With one, the 0x101 cases
// follow start_result: 3 gives 1, while 2 and 0 give 0 even with auto code. The cases with 2 or
// 0x100 give 2 when auto code is present, and {3, 2, true, false} gives 0 because it is not.
INSTANTIATE_TEST_SUITE_P(Modes, Row_number_mode_cases,
                         ::testing::Values(Mode_case{3, 0x101, false, true, 0},  // no numbering column: never
                                           Mode_case{0, 2, false, true, 0}, Mode_case{3, 0x101, true, false, 1},
                                           Mode_case{2, 0x101, true, true, 0}, Mode_case{0, 0x101, true, true, 0},
                                           Mode_case{0, 2, true, true, 2}, Mode_case{3, 2, true, true, 2},
                                           Mode_case{3, 2, true, false, 0}, Mode_case{1, 0x100, true, true, 2}));

// --- mark_numbering_columns ---

Column_definition_record column(Cell_type type, bool visible = true) {
  Column_definition_record c;
  c.type = type;
  c.visible = visible;
  return c;
}

struct Mark_case {
  const char* what;
  std::vector<Column_definition_record> columns;
  int marked;  // -1 none
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's words instead
// of its raw bytes.
void PrintTo(const Mark_case& c, std::ostream* os) { *os << c.what; }

class Mark_cases : public ::testing::TestWithParam<Mark_case> {};

TEST_P(Mark_cases, MarksTheLastVisibleNumberingColumn) {
  Column_preset_definition preset;
  preset.columns = GetParam().columns;
  // The 77s make each cell's fate visible: a marked preset has to overwrite all five cells, and an
  // unmarked one must leave all of them alone.
  std::array<std::int32_t, 5> cells{0, 77, 77, 77, 77};
  const int marked = GetParam().marked;
  EXPECT_EQ(mark_numbering_columns(&preset, 12, cells), marked >= 0);
  // The marked area is one column wide and runs from row 0 to the row argument. For "two visible:
  // the later", column 2 with 12 rows gives {1, 2, 0, 2, 12}.
  if (marked >= 0)
    EXPECT_EQ(cells, (std::array<std::int32_t, 5>{1, marked, 0, marked, 12}));
  else
    EXPECT_EQ(cells, (std::array<std::int32_t, 5>{0, 77, 77, 77, 77}));
}

INSTANTIATE_TEST_SUITE_P(
    Columns, Mark_cases,
    ::testing::Values(Mark_case{"none", {column(Cell_type::text), column(Cell_type::tree)}, -1},
                      Mark_case{"hidden", {column(Cell_type::text), column(Cell_type::numbering, false)}, -1},
                      Mark_case{"one", {column(Cell_type::text), column(Cell_type::numbering)}, 1},
                      Mark_case{"two visible: the later",
                                {column(Cell_type::numbering), column(Cell_type::text), column(Cell_type::numbering)},
                                2},
                      Mark_case{
                          "later one hidden", {column(Cell_type::numbering), column(Cell_type::numbering, false)}, 0}),
    [](const auto& info) {
      std::string name = info.param.what;
      // GoogleTest accepts only letters, digits and underscores in such names, so "two visible:
      // the later" becomes "two_visible__the_later". The cast matters because isalnum is undefined
      // for negative char values.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(Mark_numbering_columns, NoPresetMarksNothing) {
  std::array<std::int32_t, 5> cells{};
  EXPECT_FALSE(mark_numbering_columns(nullptr, 3, cells));
}

// --- jobs ---

class Host : public iRow_number_host {
public:
  // The host answers from plain public fields, so a test sets up the view by assigning them and
  // reads back what the jobs did.
  int window_rows() const override { return rows; }
  bool row_has_entry(int) const override { return true; }
  Presenter_layout stored_layout() const override { return stored; }
  void store_layout(const Presenter_layout& l) override { stored = l; }
  // Bits pile up and are not cleared here, so a test can ask whether a bit was ever posted but not
  // how often.
  void post_update(std::uint32_t bit) override { posted |= bit; }
  Index_set* active_index() override { return active; }
  // A cursor that points nowhere is reported as no first entry, which is how a test simulates a
  // view without one.
  bool first_row_entry(Index_cursor& out) override {
    out = first;
    return first.points_somewhere();
  }
  const Column_preset_definition* column_preset() const override { return &preset; }
  void clear_row_number_mark() override { ++marks_cleared; }
  void set_total_row_count(long n) override { total = n; }

  int rows = 5;
  // Has to point to the set's current active index for a result to be applied; tests that replace
  // the index update this themselves.
  Index_set* active = nullptr;
  Index_cursor first;
  Column_preset_definition preset;
  Presenter_layout stored;
  std::uint32_t posted = 0;
  int marks_cleared = 0;
  // No count yields -1, so this value still standing means that no total was delivered.
  long total = -1;
};

// Offers a set of 1200 rows, a real worker and a real main thread queue. Each test creates its own
// Row_number_jobs, whose lifetime is itself part of what is tested.
class Row_number_jobs_test : public ::testing::Test {
protected:
  void SetUp() override {
    set = std::make_shared<iData_set>(store, std::make_shared<Auto_data_collector>(iTree_definition{}, evaluator));
    Index_set& index = set->get_active_set();
    for (int i = 0; i < 1200; ++i) index.push_back(Tree_data_item{});  // more than one leaf
    host.active = &index;
    // The numbering column is at index 1, which is the column expected in changed_cells later.
    host.preset.columns = {column(Cell_type::text), column(Cell_type::numbering)};
    // A position that no count can produce, so finding it again proves that the stored layout
    // wasn't touched.
    host.stored.first_row_position = -5;
  }
  void TearDown() override {
    // The worker goes first, since finishing a job may queue a delivery; pumping before that could
    // leave one behind. Both must happen while the host and the queue still exist.
    worker.drain();
    main.pump();
  }

  Index_cursor at(long row) {
    Index_cursor c;
    // A failed lookup is recorded but doesn't stop the test; the cursor is then returned as locate
    // left it.
    EXPECT_TRUE(set->get_active_set().locate(row, c));
    return c;
  }
  // Holds the worker until the returned promise is set.
  std::promise<void> block_worker() {
    std::promise<void> release;
    // The lambda captures the future by copy, which std::future doesn't allow, hence the shared
    // one.
    auto gate = release.get_future().share();
    worker.add_job([gate] { gate.wait(); });
    return release;
  }

  // Members are destroyed in reverse order: the queue goes before the worker, and the set's
  // reference here goes before the store and evaluator it was built from.
  qStore store;
  Property_path_evaluator evaluator;
  std::shared_ptr<iData_set> set;
  Host host;
  Data_set_worker worker;
  Main_thread_queue main;
};

struct Count_case {
  long start;      // -1: no start entry
  long known;      // the caller's row number
  long first_row;  // the first visible row
  long expected;
};

void PrintTo(const Count_case& c, std::ostream* os) {
  *os << "start " << c.start << " known " << c.known << " first " << c.first_row;
}

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class Row_number_count_cases : public Row_number_jobs_test, public ::testing::WithParamInterface<Count_case> {};

TEST_P(Row_number_count_cases, PostedJobSetsTheFirstRowOnTheMainThread) {
  const Count_case& c = GetParam();
  host.first = at(c.first_row);
  Row_number_jobs jobs(host, worker, main);
  // A start of -1 becomes a default cursor, which the job treats as having no start entry.
  jobs.post_row_number_job(set, c.start >= 0 ? at(c.start) : Index_cursor{}, c.known);
  ASSERT_EQ(jobs.collection_jobs().size(), 1u);
  // A reference of the test's own, so the job can still be examined after it has left the list.
  auto job = jobs.collection_jobs()[0];
  EXPECT_EQ(job->delivery_counter, Row_number_job::never_stepped);
  EXPECT_EQ(job->mode, Row_number_job::verify_row_number_mode);
  EXPECT_EQ(job->state, 1);
  worker.drain();
  // Counted, but nothing applied until the main thread pumps.
  EXPECT_EQ(host.stored.first_row_position, -5);
  EXPECT_EQ(jobs.collection_jobs().size(), 1u);
  // One delivery for one job. This is the step that applies the result and takes the job off the
  // list.
  EXPECT_EQ(main.pump(), 1u);
  EXPECT_EQ(host.stored.first_row_position, c.expected);
  EXPECT_EQ(host.total, 1200);
  EXPECT_NE(host.posted & 0x8u, 0u);  // the numbering column's cells
  EXPECT_EQ(host.marks_cleared, 1);
  EXPECT_TRUE(jobs.collection_jobs().empty());
  // Abandoned marks any job that is finished with, including one whose result was applied.
  EXPECT_TRUE(job->abandoned);
}

// With a start entry the caller's number isn't trusted: in {40, 7, 42, 42} the start is really row
// 40 and the first row lies two further, so the result is 42, not 7 + 2 = 9. Without one there is
// nothing to count from, so {-1, 10, 900, 10} keeps 10 although the first row is 900.
INSTANTIATE_TEST_SUITE_P(Counts, Row_number_count_cases,
                         ::testing::Values(Count_case{40, 40, 40, 40}, Count_case{40, -1, 40, 40},  // unknown: counted
                                           Count_case{40, 7, 42, 42},      // a wrong guess is corrected
                                           Count_case{600, 600, 3, 3},     // first row before the start
                                           Count_case{3, 3, 1100, 1100},   // after it, another leaf
                                           Count_case{-1, 10, 900, 10}));  // no start entry: the known number

// The total doesn't depend on a start, so it is still delivered. With no position to store, the
// numbering cells are not posted for repainting either.
TEST_F(Row_number_jobs_test, NoStartEntryAndNoNumberOnlySetsTheTotal) {
  host.first = at(2);
  Row_number_jobs jobs(host, worker, main);
  jobs.post_row_number_job(set, Index_cursor{}, -1);
  worker.drain();
  main.pump();
  EXPECT_EQ(host.stored.first_row_position, -5);
  EXPECT_EQ(host.posted & 0x8u, 0u);
  EXPECT_EQ(host.total, 1200);
  EXPECT_TRUE(jobs.collection_jobs().empty());
}

TEST_F(Row_number_jobs_test, JobOfAReplacedIndexOnlyLeavesTheList) {
  Row_number_jobs jobs(host, worker, main);
  host.first = at(10);
  jobs.post_row_number_job(set, at(10), 10);
  worker.drain();
  // The count is already finished at this point, so the change can be noticed only on delivery.
  set->collect_data();  // a new active set
  host.active = &set->get_active_set();
  // The old cursor belonged to the replaced index and must not be offered as an entry of the new
  // one.
  host.first = Index_cursor{};
  main.pump();
  EXPECT_EQ(host.stored.first_row_position, -5);
  EXPECT_EQ(host.total, -1);
  EXPECT_EQ(host.marks_cleared, 0);
  EXPECT_TRUE(jobs.collection_jobs().empty());
}

// An emptied index is used again as a later active set: the same object, so
// only its generation tells a job of its former rows from a new one.
TEST_F(Row_number_jobs_test, JobOfAnIndexEmptiedAndReusedOnlyLeavesTheList) {
  for (const bool counted_before : {true, false}) {
    SCOPED_TRACE(counted_before ? "counted before the reuse" : "counted after it");
    // On the second pass this is the index that the first pass refilled, so it again has the 1200
    // rows that at(10) needs.
    Index_set* const before = &set->get_active_set();
    host.active = before;
    host.first = at(10);
    host.stored.first_row_position = -5;
    host.total = -1;
    host.marks_cleared = 0;
    Row_number_jobs jobs(host, worker, main);
    jobs.post_row_number_job(set, at(10), 10);
    if (counted_before) worker.drain();
    // Collecting switches between index objects, so it is repeated, at most three times, until the
    // first one is active again. The i == 0 test forces one round, because before it the address
    // matches trivially.
    for (int i = 0; i < 3 && (i == 0 || &set->get_active_set() != before); ++i) set->collect_data();
    ASSERT_EQ(&set->get_active_set(), before);  // the emptied index is the active set again
    // Refilled to the same size, so neither the address nor the row count gives the reuse away.
    for (int i = 0; i < 1200; ++i) before->push_back(Tree_data_item{});
    host.first = at(10);
    worker.drain();
    main.pump();
    EXPECT_EQ(host.stored.first_row_position, -5);
    EXPECT_EQ(host.total, -1);
    EXPECT_EQ(host.marks_cleared, 0);
    EXPECT_TRUE(jobs.collection_jobs().empty());
  }
}

// Nothing to apply, but the job must not stay listed for good.
TEST_F(Row_number_jobs_test, JobWithoutRowsLeavesTheListAndIsAbandoned) {
  host.rows = 0;
  host.first = at(4);
  Row_number_jobs jobs(host, worker, main);
  jobs.post_row_number_job(set, at(4), 4);
  auto job = jobs.collection_jobs().at(0);
  worker.drain();
  main.pump();
  EXPECT_EQ(host.stored.first_row_position, -5);
  EXPECT_EQ(host.total, -1);
  EXPECT_TRUE(jobs.collection_jobs().empty());
  EXPECT_TRUE(job->abandoned);
}

TEST_F(Row_number_jobs_test, UnlistedJobIsOnlyMarkedAbandoned) {
  host.first = at(4);
  Row_number_jobs jobs(host, worker, main);
  jobs.post_row_number_job(set, at(4), 4);
  auto listed = jobs.collection_jobs().at(0);
  // State 1 makes the job count as ready, so it is turned away solely for not being in the list.
  // The job that is listed must stay there.
  auto stray = std::make_shared<Row_number_job>(1);
  stray->state = 1;
  EXPECT_EQ(jobs.run_assistance_action(stray), 0);
  EXPECT_TRUE(stray->abandoned);
  EXPECT_EQ(host.total, -1);  // nothing applied
  ASSERT_EQ(jobs.collection_jobs().size(), 1u);
  EXPECT_EQ(jobs.collection_jobs()[0], listed);
}

TEST_F(Row_number_jobs_test, JobNotReadyIsIgnored) {
  Row_number_jobs jobs(host, worker, main);
  // The state is left as constructed, not ready. Such a job must not be marked abandoned, in
  // contrast to the ready but unlisted one above.
  auto job = std::make_shared<Row_number_job>(1);
  EXPECT_EQ(jobs.run_assistance_action(job), 0);
  EXPECT_FALSE(job->abandoned);
  EXPECT_EQ(host.total, -1);
}

TEST_F(Row_number_jobs_test, JobsOfADroppedPresenterReachNobody) {
  host.first = at(4);
  std::shared_ptr<Row_number_job> job;
  {
    Row_number_jobs jobs(host, worker, main);
    // Holds the worker so that the job can't be counted while it is being posted and picked up
    // from the list.
    auto release = block_worker();
    jobs.post_row_number_job(set, at(4), 4);
    job = jobs.collection_jobs().at(0);
    // Opened just before the scope ends, so counting may fall before or after the destruction of
    // the jobs object. Either way the job is abandoned and the host stays as it was.
    release.set_value();
  }
  EXPECT_TRUE(job->abandoned);
  worker.drain();
  main.pump();
  EXPECT_EQ(host.stored.first_row_position, -5);
  EXPECT_EQ(host.total, -1);
}

TEST_F(Row_number_jobs_test, TwoJobsComeBackInTurn) {
  Row_number_jobs jobs(host, worker, main);
  host.first = at(20);
  jobs.post_row_number_job(set, at(20), 20);
  // The two jobs start from different rows but look for the same first row: the second counts back
  // from 30 and also arrives at 20, so the order of delivery doesn't alter the result.
  jobs.post_row_number_job(set, at(30), 30);
  auto second = jobs.collection_jobs().at(1);
  worker.drain();
  ASSERT_EQ(main.pump(), 2u);
  EXPECT_EQ(host.stored.first_row_position, 20);
  EXPECT_TRUE(jobs.collection_jobs().empty());
  EXPECT_TRUE(second->abandoned);
}

TEST_F(Row_number_jobs_test, SynchronousCountAppliesToTheContextAtOnce) {
  host.first = at(800);
  Row_number_jobs jobs(host, worker, main);
  Presenter_update_context context(host, 0);
  context.load_layout();
  // The count runs on the calling thread and writes to the context, not through a job. From row
  // 790 to the first row is ten rows, which gives 800.
  jobs.start_row_number_verification(true, context, set, at(790), 790);
  EXPECT_TRUE(jobs.collection_jobs().empty());
  EXPECT_EQ(context.layout.first_row_position, 800);
  EXPECT_EQ(context.layout.changed_cells, (std::array<std::int32_t, 5>{1, 1, 0, 1, host.rows}));
  EXPECT_EQ(host.total, 1200);
  worker.drain();
  // Zero deliveries confirm that nothing was also sent by way of the worker.
  EXPECT_EQ(main.pump(), 0u);
}

TEST_F(Row_number_jobs_test, AsynchronousStartPostsAJob) {
  host.first = at(1);
  Row_number_jobs jobs(host, worker, main);
  Presenter_update_context context(host, 0);
  jobs.start_row_number_verification(false, context, set, at(1), 1);
  EXPECT_EQ(jobs.collection_jobs().size(), 1u);
  EXPECT_EQ(context.layout.first_row_position, -5);  // untouched until the job is back
  worker.drain();
  main.pump();
  EXPECT_EQ(host.stored.first_row_position, 1);
}

TEST_F(Row_number_jobs_test, StartEntryOfAnotherIndexIsNotTaken) {
  Index_set other;
  Index_cursor foreign;
  // The second argument receives the cursor of the new row, which here belongs to an index that
  // the set doesn't know.
  other.push_back(Tree_data_item{}, &foreign);
  Row_number_jobs jobs(host, worker, main);
  host.first = at(6);
  // A foreign cursor is treated like a missing start entry, since counting from it would walk the
  // wrong index.
  jobs.post_row_number_job(set, foreign, 6);
  worker.drain();
  main.pump();
  EXPECT_EQ(host.stored.first_row_position, 6);  // from the known number
}

}  // namespace

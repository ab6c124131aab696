// Row-number verification: the absolute number of the first visible row,
// counted by the data-set worker for a spreadsheet with a numbering column.
// Jobs come back on the main thread through its queue.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/tree_data/data_set.h"
#include "spreadsheet/presentation/presenter_update_context.h"

// 0 no verification, 1 from the known row number, 2 without one.
int row_number_mode(int start_result, std::uint32_t contract_mode, bool has_numbering_column, bool auto_code_flag);

struct Row_number_job {
  static constexpr std::uint32_t never_stepped = 7654321;
  static constexpr std::uint32_t verify_row_number_mode = 8;
  static constexpr std::uint32_t row_number_valid = 0x1;

  explicit Row_number_job(int kind = 1) : kind(kind) {}
  Row_number_job(const Row_number_job&) = delete;
  Row_number_job& operator=(const Row_number_job&) = delete;

  int kind;
  std::uint32_t delivery_counter = 0;
  std::uint32_t mode = 0;
  int state = 0;
  kernel::Index_cursor start_entry;  // unguarded copy; nowhere when none
  long row_number = -1;              // known number of the start entry, -1 none
  kernel::Index_set* index = nullptr;
  // The index's generation when the job was filled: an index emptied since
  // (and perhaps the active set again) is another index to the job.
  std::uint32_t index_generation = 0;
  std::uint32_t iteration_flags = 0;
  int iteration_depth = 0;
  std::shared_ptr<kernel::iData_set> data_set;

  // Results.
  std::uint32_t result_flags = 0;
  kernel::Index_cursor verified_entry;
  long verified_row_number = -1;
  long total_rows = 0;

  std::atomic<bool> abandoned{false};
};

// The worker's count: under the index's shared lock, the start entry's row
// number and the index's row count. Invalid when the index is no longer the
// data set's active set (or was emptied since the job was filled), or there is
// neither a start entry nor a known number.
void verify_row_number(Row_number_job& job);

// The number of first_row from the job's verified entry and number.
long count_rows_to_first_row(const Row_number_job& job, const kernel::Index_cursor& first_row);

// Marks the last visible numbering column of the preset, rows 0..rows, as
// changed cells; false (range untouched) when there is none.
bool mark_numbering_columns(const kernel::Column_preset_definition* preset, int rows,
                            std::array<std::int32_t, 5>& changed_cells);

// What the jobs need of their presenter, besides the context's host.
class iRow_number_host : public iUpdate_context_host {
public:
  [[nodiscard]] virtual kernel::Index_set* active_index() = 0;
  // The entry of the first visible row; false when none.
  virtual bool first_row_entry(kernel::Index_cursor& out) = 0;
  [[nodiscard]] virtual const kernel::Column_preset_definition* column_preset() const = 0;
  virtual void clear_row_number_mark() {}
  virtual void set_total_row_count(long) {}
};

// The presenter's jobs; used on the main thread only.
class Row_number_jobs {
public:
  using Job_ptr = std::shared_ptr<Row_number_job>;

  Row_number_jobs(iRow_number_host& host, kernel::Data_set_worker& worker, kernel::Main_thread_queue& main)
      : m_host(&host), m_worker(&worker), m_main(&main) {}
  // Without a worker and a main-thread queue every count is made at once.
  explicit Row_number_jobs(iRow_number_host& host) : m_host(&host) {}
  Row_number_jobs(const Row_number_jobs&) = delete;
  Row_number_jobs& operator=(const Row_number_jobs&) = delete;
  // Jobs still out are abandoned: they come back to nobody.
  ~Row_number_jobs();

  // Counts at once into the context when synchronous (or nothing runs jobs),
  // else posts a job.
  void start_row_number_verification(bool synchronous, Presenter_update_context& context,
                                     const std::shared_ptr<kernel::iData_set>& set, const kernel::Index_cursor& entry,
                                     long row_number);
  void post_row_number_job(const std::shared_ptr<kernel::iData_set>& set, const kernel::Index_cursor& entry,
                           long row_number);
  void verify_row_number_now(Presenter_update_context& context, const std::shared_ptr<kernel::iData_set>& set,
                             const kernel::Index_cursor& entry, long row_number);
  // A finished job back on the main thread; answers 0. The job always leaves
  // the list, also when the window has no rows any more. Its result applies
  // only while its index, at the generation it was filled at, is the active set.
  int run_assistance_action(const Job_ptr& job);

  [[nodiscard]] const std::vector<Job_ptr>& collection_jobs() const noexcept { return m_jobs; }
  [[nodiscard]] bool runs_jobs() const noexcept { return m_worker && m_main; }
  // Every job still out is abandoned and forgotten.
  void abandon_all();

private:
  void fill(Row_number_job& job, const std::shared_ptr<kernel::iData_set>& set, const kernel::Index_cursor& entry,
            long row_number);
  void apply(Presenter_update_context& context, const Row_number_job& job);

  iRow_number_host* m_host;
  kernel::Data_set_worker* m_worker = nullptr;
  kernel::Main_thread_queue* m_main = nullptr;
  std::vector<Job_ptr> m_jobs;
};

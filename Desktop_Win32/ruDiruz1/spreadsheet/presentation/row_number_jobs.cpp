/*
 * Works out, against the active index of a data set, which row number the first visible row has,
 * and hands that number and the total row count to the host and its layout. A job is filled,
 * verified and applied, either in one go on the caller's thread or with the verification on a
 * worker and the rest on the main thread. The index pointer and generation noted while filling are
 * compared again in both later steps, so a result for an index that has since changed is dropped.
 * The job list tells which posted jobs may still deliver.
 */
#include "spreadsheet/presentation/row_number_jobs.h"

#include <algorithm>

#include "spreadsheet/presentation/contract_codes.h"

using kernel::Index_cursor;

// While the scroll path is restored only start_result decides and auto_code_flag is ignored: 3
// gives mode 1, anything else 0. In the other contract modes the flag alone chooses between 2 and
// 0.
int row_number_mode(int start_result, std::uint32_t contract_mode, bool has_numbering_column, bool auto_code_flag) {
  if (!has_numbering_column) return 0;
  if (contract_mode == contract_option::restore_scroll_path) return start_result == 3 ? 1 : 0;
  return auto_code_flag ? 2 : 0;
}

// The valid bit is cleared first and set only at the very end, so every early return leaves the
// row number marked as not usable.
void verify_row_number(Row_number_job& job) {
  job.result_flags &= ~Row_number_job::row_number_valid;
  if (!job.index || !job.data_set || job.abandoned.load()) return;
  kernel::Index_set& active = job.data_set->get_active_set();
  if (&active != job.index) return;
  // Held until the function returns, so that the generation check, the count and the row number
  // all describe the same state of the index.
  Rw_lock_guard hold(nullptr, &active.lock(), Rw_lock_guard::shared);
  if (active.generation() != job.index_generation) return;
  job.total_rows = active.count();
  if (job.start_entry.points_somewhere() && job.start_entry.index() == &active) {
    job.verified_entry = job.start_entry;
    job.verified_row_number = job.start_entry.row_number();
  } else if (!job.start_entry.leaf() && job.row_number >= 0 && job.row_number < active.count()) {
    // Without an entry the bare number is accepted if it lies within the index: of 10 rows, 9
    // passes and 10 does not. Releasing the entry tells count_rows_to_first_row that there is
    // nothing to measure a distance from.
    job.verified_entry.release();
    job.verified_row_number = job.row_number;
  } else {
    return;
  }
  job.result_flags |= Row_number_job::row_number_valid;
}

// Shifts the verified number by the distance between the two entries: verified at 40, with the
// first row 3 rows earlier, gives 40 + (37 - 40) = 37. Both cursors must belong to the job's
// index, which is not checked here.
long count_rows_to_first_row(const Row_number_job& job, const Index_cursor& first_row) {
  if (!job.verified_entry.points_somewhere() || !first_row.points_somewhere() || !job.index) {
    return job.verified_row_number;
  }
  Rw_lock_guard hold(nullptr, &job.index->lock(), Rw_lock_guard::shared);
  if (first_row.leaf() == job.verified_entry.leaf() && first_row.slot() == job.verified_entry.slot()) {
    return job.verified_row_number;
  }
  return job.verified_row_number + (first_row.row_number() - job.verified_entry.row_number());
}

bool mark_numbering_columns(const kernel::Column_preset_definition* preset, int rows,
                            std::array<std::int32_t, 5>& changed_cells) {
  if (!preset) return false;
  bool marked = false;
  for (std::size_t i = 0; i < preset->columns.size(); ++i) {
    const auto& column = preset->columns[i];
    if (column.type != kernel::Cell_type::numbering || !column.is_visible()) continue;
    const auto c = static_cast<std::int32_t>(i);
    // The first element collects flags and keeps its other bits; the rest is a column and row
    // span. Column 3 with 20 rows gives 3, 0, 3, 20.
    changed_cells = {changed_cells[0] | 1, c, 0, c, rows};
    marked = true;
  }
  return marked;
}

Row_number_jobs::~Row_number_jobs() { abandon_all(); }

void Row_number_jobs::abandon_all() {
  // Posted closures still share these jobs and hold a bare pointer to this object, so the flag,
  // not the emptied list, is what keeps them from calling it.
  for (const Job_ptr& job : m_jobs) job->abandoned = true;
  m_jobs.clear();
}

void Row_number_jobs::fill(Row_number_job& job, const std::shared_ptr<kernel::iData_set>& set,
                           const Index_cursor& entry, long row_number) {
  job.delivery_counter = Row_number_job::never_stepped;
  job.mode = Row_number_job::verify_row_number_mode;
  job.row_number = row_number;
  job.data_set = set;
  if (!set) return;
  kernel::Index_set& index = set->get_active_set();
  Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
  job.index = &index;
  job.index_generation = index.generation();
  // An entry from another index is not taken over, which leaves the verification with row_number
  // alone.
  if (entry.points_somewhere() && entry.index() == &index) job.start_entry = entry;
}

void Row_number_jobs::start_row_number_verification(bool synchronous, Presenter_update_context& context,
                                                    const std::shared_ptr<kernel::iData_set>& set,
                                                    const Index_cursor& entry, long row_number) {
  if (synchronous || !runs_jobs())
    verify_row_number_now(context, set, entry, row_number);
  else
    post_row_number_job(set, entry, row_number);
}

void Row_number_jobs::post_row_number_job(const std::shared_ptr<kernel::iData_set>& set, const Index_cursor& entry,
                                          long row_number) {
  if (!runs_jobs()) return;
  auto job = std::make_shared<Row_number_job>(1);
  fill(*job, set, entry, row_number);
  job->state = 1;
  // Listed before the worker gets it, because run_assistance_action applies only jobs it finds in
  // the list.
  m_jobs.push_back(job);
  kernel::Main_thread_queue* main = m_main;
  Row_number_jobs* self = this;
  // The count on the worker; the result always through the main thread, where
  // an abandoned job reaches nobody.
  m_worker->add_job([job, main, self] {
    verify_row_number(*job);
    main->post([job, self] {
      if (!job->abandoned.load()) self->run_assistance_action(job);
    });
  });
}

void Row_number_jobs::verify_row_number_now(Presenter_update_context& context,
                                            const std::shared_ptr<kernel::iData_set>& set, const Index_cursor& entry,
                                            long row_number) {
  Row_number_job job(1);
  fill(job, set, entry, row_number);
  verify_row_number(job);
  apply(context, job);
}

void Row_number_jobs::apply(Presenter_update_context& context, const Row_number_job& job) {
  const kernel::Index_set* active = m_host->active_index();
  // The same index with a new generation counts as stale too, since rows may have moved since the
  // count.
  if (!active || job.index != active || job.index_generation != active->generation()) return;
  // Done for every current result, even one without a valid row number, as is the total at the
  // end.
  m_host->clear_row_number_mark();
  if (job.result_flags & Row_number_job::row_number_valid) {
    Index_cursor first;
    const bool has_first = m_host->first_row_entry(first);
    context.layout.first_row_position =
        static_cast<std::int32_t>(has_first ? count_rows_to_first_row(job, first) : job.verified_row_number);
    mark_numbering_columns(m_host->column_preset(), m_host->window_rows(), context.layout.changed_cells);
  }
  m_host->set_total_row_count(job.total_rows);
}

// The caller must hold its own pointer to the job, as the posted closure does; a reference into
// m_jobs would dangle after the erase.
int Row_number_jobs::run_assistance_action(const Job_ptr& job) {
  if (!job || job->state != 1) return 0;
  const auto at = std::find(m_jobs.begin(), m_jobs.end(), job);
  const bool listed = at != m_jobs.end();
  // Taken out before anything else: nothing else ever would (a job that
  // comes back to an empty window would stay listed for good).
  if (listed) m_jobs.erase(at);
  // An unlisted job or a window without rows changes nothing in the layout.
  if (listed && m_host->window_rows() > 0) {
    Presenter_update_context context(*m_host, 0);
    apply(context, *job);
    context.commit();
  }
  job->abandoned = true;
  return 0;
}

// Data sets of tree data: the rows a tree-data collector gathers from store
// items, grouped by expressions and accumulated per group, kept in an index.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/tree_data/index_set.h"

namespace kernel {

// How the collector reads an expression of an item. Evaluation is the only
// read of the store; a failed evaluation answers false and leaves out as is.
class iRow_evaluator {
public:
  virtual ~iRow_evaluator() = default;
  virtual bool evaluate(const qItem& item, const std::string& expression, Property_value& out) = 0;
};

// Dotted property paths: "Name", "self.Location.Name".
class Property_path_evaluator : public iRow_evaluator {
public:
  bool evaluate(const qItem& item, const std::string& expression, Property_value& out) override;
};

// The text a value shows as a group value.
std::string group_text(const Property_value& value);
// The number a value adds to an accumulator; false for a value that has none.
bool accumulable_number(const Property_value& value, double& out);

enum class Accumulation : std::uint8_t { sum = 1, count = 2, minimum = 3, maximum = 4 };

struct Accumulator_definition {
  Accumulation kind = Accumulation::sum;
  std::string expression;
};

// The look of one style of rows: group headline rows of a group level, or
// summary rows of a tree level, of one expression set.
struct Row_style_definition {
  std::int32_t level = 0;
  std::int32_t expression_set = 0;
  bool has_background = false;  // a background colour of its own
  std::uint32_t background = 0;
  bool has_pen = false;                    // a line pen of its own
  std::uint32_t pen_color = 0;
  std::int16_t pen_width = 1;
  std::int16_t pen_style = 0;
  bool has_font = false;  // a font of its own
  std::string face;
  std::int16_t points = 8;
  std::uint8_t style = 0;  // 1 bold, 2 italic, 4 underline
  std::uint32_t text_color = 0;
};

// What a tree-data collector gathers: items of a row type, grouped per level.
struct iTree_definition {
  std::string row_type;               // empty: every item of the source
  std::vector<std::string> group_by;  // one expression per group level
  std::vector<Accumulator_definition> accumulators;
  std::string none_group = "<none>";  // group of items whose value is empty or fails
  int auto_expand_level = -1;         // groups deeper than this start collapsed; -1 all open
  std::vector<Row_style_definition> row_styles;
};

// A group entry's record: its value and accumulated values.
struct Group_record {
  std::string value;
  int level = 1;
  int parent = -1;  // the enclosing group record
  long items = 0;
  std::vector<double> values;  // one per accumulator
  std::vector<bool> has_value;
};

class iData_set;

// Told when the rows of a data set change.
class iIndex_observer {
public:
  virtual ~iIndex_observer() = default;
  // structure: rows were inserted, removed or regrouped; otherwise only
  // accumulated values changed.
  virtual void on_index_changed(iData_set& set, bool structure) = 0;
};

// The collected rows, ready to be installed in a data set.
struct Collected_rows {
  std::vector<Tree_data_item> rows;  // in row order, groups before their rows
  std::vector<Group_record> groups;
};

class Auto_data_collector {
public:
  Auto_data_collector(iTree_definition definition, iRow_evaluator& evaluator)
      : m_definition(std::move(definition)), m_evaluator(&evaluator) {}

  [[nodiscard]] const iTree_definition& definition() const noexcept { return m_definition; }
  void set_auto_expand_level(int level) noexcept { m_expand_level = level; }
  [[nodiscard]] int auto_expand_level() const noexcept { return m_expand_level; }
  void set_removing_intermediate_accumulators(bool on) noexcept { m_removing_intermediate = on; }
  [[nodiscard]] bool is_removing_intermediate_accumulators() const noexcept { return m_removing_intermediate; }
  // Groups the items (stably, by group text at each level; the none group last)
  // and accumulates every group. Items of other types are left out.
  [[nodiscard]] Collected_rows collect(const std::vector<qItem*>& items) const;
  // Recomputes the accumulated values of the groups from rows in row order.
  void accumulate(const std::vector<Tree_data_item>& rows, std::vector<Group_record>& groups) const;
  // The group text of the item at a level (the none group when it fails or is empty).
  [[nodiscard]] std::string group_of(const qItem& item, std::size_t level) const;

private:
  iTree_definition m_definition;
  iRow_evaluator* m_evaluator;
  int m_expand_level = 0;
  bool m_removing_intermediate = true;
};

// Work handed back to the main thread (the store thread of the windows),
// run when that thread pumps the queue.
class Main_thread_queue {
public:
  void post(std::function<void()> work);
  // Runs what was posted; returns how many ran.
  std::size_t pump();
  // Waits until something is posted or the time is up.
  bool wait(std::chrono::milliseconds timeout);

private:
  std::mutex m_mutex;
  std::condition_variable m_posted;
  std::deque<std::function<void()>> m_work;
};

// One background thread collecting data sets.
class Data_set_worker {
public:
  Data_set_worker();
  Data_set_worker(const Data_set_worker&) = delete;
  Data_set_worker& operator=(const Data_set_worker&) = delete;
  ~Data_set_worker();

  void add_job(std::function<void()> job);
  // Waits until every job added so far has run.
  void drain();

private:
  void run();
  std::mutex m_mutex;
  std::condition_variable m_wake, m_idle;
  std::deque<std::function<void()>> m_jobs;
  bool m_busy = false;
  bool m_stop = false;
  std::thread m_thread;
};

// A background collection of a data set's rows, shared by the data set, the
// worker and whoever started it. It carries a copy of the expand state taken
// when it started; its result is installed on the main thread unless it was
// cancelled or replaced meanwhile.
class Data_set_collection_job {
public:
  static constexpr std::uint32_t cancel_request = 0x1;

  // Asks that the result be dropped; any thread.
  void cancel() noexcept { m_state.fetch_or(cancel_request, std::memory_order_acq_rel); }
  [[nodiscard]] bool is_cancel_requested() const noexcept {
    return (m_state.load(std::memory_order_acquire) & cancel_request) != 0;
  }
  // Set on the main thread once the result was handled: installed, or dropped.
  [[nodiscard]] bool is_closing() const noexcept { return m_closing.load(std::memory_order_acquire); }
  [[nodiscard]] bool is_installed() const noexcept { return m_installed.load(std::memory_order_acquire); }
  // The collapsed group paths the rows are installed with.
  [[nodiscard]] const std::vector<std::string>& expand_state() const noexcept { return m_expand_state; }

private:
  friend class iData_set;
  std::atomic<std::uint32_t> m_state{0};
  std::atomic<bool> m_closing{false};
  std::atomic<bool> m_installed{false};
  std::vector<std::string> m_expand_state;
};

using Collection_job_ptr = std::shared_ptr<Data_set_collection_job>;

// A data set: its source items, its collector and the active set of rows.
//
// The active set is read by other threads (the worker's row counts) under its
// lock in shared mode. New rows never go into an index that a reader may
// hold: they are built in another index, which then becomes the active set,
// and the former one is emptied under its exclusive lock (waiting for its
// readers) and kept, empty, so that a reader that took it just before the
// change still locks a live object and finds no rows there.
class iData_set : private iStore_change_listener {
public:
  // store_lock, when given, is held shared while the worker reads the store.
  iData_set(qStore& store, std::shared_ptr<Auto_data_collector> collector);
  iData_set(const iData_set&) = delete;
  iData_set& operator=(const iData_set&) = delete;
  ~iData_set() override;

  // Where the rows come from: a collection of an item, or every instance of a type.
  void set_source(qItem* owner, std::string collection);
  void set_source_type(const qType* type);
  [[nodiscard]] std::vector<qItem*> source_items() const;

  // The active set: the index the spreadsheet shows. Another thread takes
  // its lock before reading it, and checks that it is still the active set.
  [[nodiscard]] Index_set& get_active_set() noexcept { return *m_active.load(std::memory_order_acquire); }
  [[nodiscard]] const std::vector<Group_record>& groups() const noexcept { return m_groups; }
  [[nodiscard]] const Group_record* group(const Tree_data_item& item) const;
  [[nodiscard]] Auto_data_collector& collector() noexcept { return *m_collector; }

  // Accumulated value k of a group entry; false for items or missing values.
  bool get_accumulated_value(const Tree_data_item& item, std::size_t k, double& out) const;

  // Collects now, on the calling thread; a background collection still
  // running is replaced (its rows are never installed).
  void collect_data();
  // Collects on the worker; the rows are installed on the main thread when it
  // pumps the queue, then `done` runs there. A later request (or a
  // synchronous collection) replaces an earlier one that has not finished;
  // a cancelled job installs nothing. The job takes a copy of the expand
  // state now; the rows are installed with it.
  Collection_job_ptr collect_data_asynch(Data_set_worker& worker, Main_thread_queue& main,
                                         std::function<void()> done = {}, Rw_lock* store_lock = nullptr);
  [[nodiscard]] bool is_collecting() const;
  // Returns once no background collection holds the data.
  void wait_for_collect_data_asynch_lock_release();

  // Collapsing takes the group's rows out of the index; expanding puts them back.
  bool collapse(Index_cursor& group_entry);
  bool expand(Index_cursor& group_entry);
  // The collapsed groups by their path of group values ("A/B"), for saving.
  [[nodiscard]] std::vector<std::string> collapsed_paths() const;
  // The expand state for the next collection (the rows shown keep theirs).
  void set_collapsed_paths(const std::vector<std::string>& paths);
  [[nodiscard]] std::string group_path(const Tree_data_item& group_entry) const;
  // The group values down to a row (the scroll path of a top row): those of
  // its enclosing groups, and its own when it is a group entry.
  [[nodiscard]] std::vector<std::string> row_path(const Tree_data_item& row) const;
  // The shown group entry that names the longest part of the path from its
  // start (a group collapsed on the way stands for its hidden rows). False,
  // out unchanged, when not even the first value is shown.
  bool find_row_by_path(const std::vector<std::string>& path, Index_cursor& out) const;

  // Follows the store: attach to the store server's change listeners.
  [[nodiscard]] iStore_change_listener& change_listener() noexcept { return *this; }
  void add_observer(iIndex_observer* observer);
  void remove_observer(iIndex_observer* observer);

private:
  void install(Collected_rows rows, std::vector<std::string> collapsed);
  // The expand state the next rows take: the one given, else that of the rows shown.
  [[nodiscard]] std::vector<std::string> expand_state_for_next_rows() const;
  // An index that no reader can be walking, for the next rows.
  Index_set* spare_index();
  void recollect();
  void reaccumulate();
  // Index rows with the rows of collapsed groups put back, in row order.
  [[nodiscard]] std::vector<Tree_data_item> all_rows() const;
  void append_hidden(int group, std::vector<Tree_data_item>& out) const;
  void notify(bool structure);
  [[nodiscard]] bool concerns(const qItem& item) const;
  void on_item_created(qItem& item) override;
  void on_item_deleted(qItem& item) override;
  void on_property_changed(qItem& item, std::size_t property, const Property_value& old_value,
                           const Property_value& new_value) override;
  void on_collection_changed(qCollection& collection, const Collection_change& change) override;

  struct Async_state {
    std::mutex mutex;
    std::condition_variable released;
    int running = 0;
    std::uint64_t ticket = 0;
  };

  qStore* m_store;
  std::shared_ptr<Auto_data_collector> m_collector;
  qItem_ptr m_owner;
  std::string m_collection;
  const qType* m_type = nullptr;
  std::vector<std::unique_ptr<Index_set>> m_indexes;  // every index made, kept for the set's life
  std::atomic<Index_set*> m_active{nullptr};
  std::deque<Index_set*> m_retired;  // former active sets, emptied
  std::vector<Group_record> m_groups;
  std::vector<std::vector<Tree_data_item>> m_hidden;  // per group: rows of a collapsed group
  std::vector<std::string> m_collapsed;               // paths to apply to the next rows
  bool m_collapsed_given = false;                     // set_collapsed_paths since the last install
  std::vector<iIndex_observer*> m_observers;
  std::shared_ptr<Async_state> m_async = std::make_shared<Async_state>();
  const qItem* m_leaving = nullptr;
  std::unordered_map<const qItem*, int> m_item_group;  // deepest group of each item row
};

}  // namespace kernel

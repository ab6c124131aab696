// Data sets of tree data: the rows a tree-data collector gathers from store
// items, grouped by expressions and accumulated per group, kept in an index.
//
// The histogram accumulator of a data set (`time_loc_accumulator`: `Time_loc_accumulator`, an
// `iData_accumulator` found by `find_time_loc_accumulator`, computed on request over every item row
// of the set, collapsed groups' rows included, again after any change of the set): the accumulators
// come from column 1 of a presentation whose settings hold 43 "Histogram kind"
// (`build_time_loc_accumulators`: each expression set whose expression 14 is "=sum EXPR" spread by
// the part of the item's span in each period, "=load EXPR" the whole value in every period it
// overlaps, or "=index EXPR" a period of an `Acc_period_index` per item; a number is a constant,
// else the collector's evaluator); the periods from the presentation's lines `periods time <days>
// [<start date> <count>]` (7 days when absent); `periods location <step> [<start> <count>]`
// (location periods only with that line or kinds 2 and 8, 100 m when absent); `report_date <date>`;
// `locations <from> <to>` (the span's properties; time from "dates", else Start and Finish);
// without a start and count the periods run from the earliest start's day (from the multiple of the
// step at or below the least location) until they reach the latest finish (greatest location), at
// most 100000.
//
// The data set follows the store in place. Each item in it has a record (its group, a registered
// cursor on its row, an order key and cached accumulator values); a created, deleted or changed
// item goes in at its place in its group, leaves with the groups it empties, moves when its group
// value changes, and moves its values between the sums. Order keys are the item's position in its
// source times 1024, so a new item lands between its neighbours and an undone delete returns to the
// place it left (the deleted item's key is kept). Removed rows stay in the index marked removed
// while anyone holds them (`hold_removed_rows`) and are purged after the observers saw them; the
// presenter takes its positions again on `on_rows_purged`. Collapsed subtrees are out of the index:
// a collapse or expansion changes the index in place and the window follows. `Data_set::check()`
// checks the index against the tree of groups and items (the tests also compare it with a fresh
// collection after random sessions with undo and redo).
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/tree_data/index_set.h"
#include "platform/kernel/tree_data/time_loc_accumulator.h"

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
  bool has_pen = false;  // a line pen of its own
  std::uint32_t pen_color = 0;
  std::int16_t pen_width = 1;
  std::int16_t pen_style = 0;
  bool has_font = false;  // a font of its own
  std::string face;
  std::int16_t points = 8;
  std::uint8_t style = 0;  // 1 bold, 2 italic, 4 underline
  std::uint32_t text_color = 0;
};

// How the entries of one tree level are ordered: groups by their value, item
// rows by the expression's value (source order among equals). An empty
// expression keeps source order (groups: ascending values).
struct Level_order {
  std::string expression;
  bool descending = false;
  friend bool operator==(const Level_order&, const Level_order&) = default;
};

// What the first level of a data set's rows is made of, as the tools that
// create rows read it: a grouped collection (flag 0x100), a collection of a
// named type (flag 0x200) or neither; the kind byte its rows take, and a
// second byte for the sub-items made there.
struct Subcollection_info {
  static constexpr std::uint32_t grouped = 0x100;
  static constexpr std::uint32_t typed = 0x200;
  std::uint32_t flags = 0;
  std::uint8_t kind = 0;
  std::uint8_t second = 0;
  std::string type_name;  // with `typed`
};

// What a tree-data collector gathers: items of a row type, grouped per level.
struct iTree_definition {
  std::string row_type;               // empty: every item of the source
  std::vector<std::string> group_by;  // one expression per group level
  // Per group level, an expression giving the store item that the level's
  // group rows carry (that of the group's first item); empty or missing: none.
  std::vector<std::string> group_items;
  std::vector<Accumulator_definition> accumulators;
  std::string none_group = "<none>";  // group of items whose value is empty or fails
  int auto_expand_level = -1;         // groups deeper than this start collapsed; -1 all open
  // Per level: the group levels, then the item rows; missing levels keep
  // their natural order.
  std::vector<Level_order> order_by;
  std::vector<Row_style_definition> row_styles;
  // What its first level is; none given: the data set tells nothing.
  bool has_subcollection = false;
  Subcollection_info subcollection;
  // The periods of a histogram's accumulators and the spans of the items.
  Time_loc_period_lines periods;
};

// The grouping depths of a definition, as Gantt grouping criteria take them:
// word 0 the depth of the tree (its group levels and the item rows' level),
// word n the depth of grouping criterion n (group level n; 0 past the last).
[[nodiscard]] std::array<std::int32_t, 13> tree_grouping_depths(const iTree_definition& definition) noexcept;

// The value an item row is ordered by.
struct Sort_key {
  enum Kind : std::uint8_t { none = 0, number = 1, text = 2 };
  Kind kind = none;
  double value = 0;
  std::string string;
  friend bool operator==(const Sort_key&, const Sort_key&) = default;
};
// a before b: nothing first, numbers before texts, texts case-insensitively.
bool sort_key_less(const Sort_key& a, const Sort_key& b);

// A group entry's record: its value and accumulated values, and its place in
// the data set's tree of groups.
struct Group_record {
  std::string value;
  int level = 1;
  int parent = -1;  // the enclosing group record
  long items = 0;
  std::vector<double> values;  // one per accumulator
  std::vector<bool> has_value;
  std::vector<long> counted;          // items that gave accumulator k a value
  std::vector<int> children;          // groups of the next level, in row order
  std::vector<const qItem*> members;  // a deepest group's items, in row order
  bool removed = false;               // no items any more: gone from the tree
  bool shown = false;                 // its entry is in the index
  Tree_data_item saved;               // its entry while it is not shown
};

class iData_set;

// Told when the rows of a data set change.
class iIndex_observer {
public:
  virtual ~iIndex_observer() = default;
  // structure: rows were inserted, removed or regrouped (new rows carry the
  // new mark, rows taken out the removed mark until every observer was
  // told); otherwise only accumulated values changed. A replaced index
  // leaves every cursor of the former one pointing nowhere.
  virtual void on_index_changed(iData_set& set, bool structure) = 0;
  // The rows marked removed left the index: the positions after them moved.
  virtual void on_rows_purged(iData_set& set) { (void)set; }
};

// What the collector made of one item row.
struct Collected_item {
  Sort_key sort;
  std::vector<double> values;  // accumulable values, one per accumulator
  std::vector<bool> present;
};

// The collected rows, ready to be installed in a data set.
struct Collected_rows {
  std::vector<Tree_data_item> rows;  // in row order, groups before their rows
  std::vector<Group_record> groups;
  std::vector<Collected_item> items;  // one per item row, in row order
};

// A row of values that is no store item (the "<none>" choice of a list):
// one value per column.
class iData_row {
public:
  explicit iData_row(std::size_t columns) : m_properties(columns) {}
  [[nodiscard]] const std::vector<Property_value>& get_properties() const noexcept { return m_properties; }
  void set_property(std::size_t column, Property_value value) {
    if (column < m_properties.size()) m_properties[column] = std::move(value);
  }
  // The value of a column; null beyond the row.
  [[nodiscard]] const Property_value* get_cell(std::size_t column) const noexcept {
    return column < m_properties.size() ? &m_properties[column] : nullptr;
  }

private:
  std::vector<Property_value> m_properties;
};

class Auto_data_collector {
public:
  static constexpr std::uint32_t order_step = 1024;

  Auto_data_collector(iTree_definition definition, iRow_evaluator& evaluator)
      : m_definition(std::move(definition)), m_evaluator(&evaluator) {}

  [[nodiscard]] const iTree_definition& definition() const noexcept { return m_definition; }
  [[nodiscard]] iRow_evaluator& evaluator() const noexcept { return *m_evaluator; }
  void set_auto_expand_level(int level) noexcept { m_expand_level = level; }
  [[nodiscard]] int auto_expand_level() const noexcept { return m_expand_level; }
  void set_removing_intermediate_accumulators(bool on) noexcept { m_removing_intermediate = on; }
  [[nodiscard]] bool is_removing_intermediate_accumulators() const noexcept { return m_removing_intermediate; }
  // Only items with these ids are rows; none given (or an empty list): every
  // item of the source. Set before collecting.
  void set_id_filter(std::vector<Item_id> ids);
  [[nodiscard]] const std::vector<Item_id>& id_filter() const noexcept { return m_id_filter; }
  // The group of items without a group value (an empty text, or an
  // expression that fails): used, the items go to a group of that name;
  // not used, they go to the others group when that is used.
  void set_none_group(bool use, std::string name);
  [[nodiscard]] bool uses_none_group() const noexcept { return m_use_none; }
  // The group of items whose value has no group text (an item, a date, a
  // flag): used, they go to a group of that name, else to the none group.
  void set_others_group(bool use, std::string name);
  [[nodiscard]] bool uses_others_group() const noexcept { return m_use_others; }
  [[nodiscard]] const std::string& others_group() const noexcept { return m_others_name; }
  // The item that holds the collection's options, and the roots the rows
  // are collected for (the first root, and the collector's own root).
  void set_options_item(qItem* item) { m_options_item = qItem_ptr(item); }
  [[nodiscard]] qItem* options_item() const noexcept { return m_options_item.get(); }
  void set_root_items(qItem* first, qItem* collector_root) {
    m_root_item = qItem_ptr(first);
    m_collector_root = qItem_ptr(collector_root);
  }
  [[nodiscard]] qItem* root_item() const noexcept { return m_root_item.get(); }
  [[nodiscard]] qItem* collector_root() const noexcept { return m_collector_root.get(); }
  // Accumulators of the columns, after those of the definition: their
  // numbers follow the definition's. Set before collecting.
  void set_accumulator(std::vector<Accumulator_definition> column_accumulators);
  // The histogram's accumulators over periods (numbered in this order) and
  // the histogram kind that asks for them. Set before collecting.
  void set_time_loc_accumulators(std::vector<Time_loc_accumulator_definition> accumulators,
                                 std::int32_t histogram_kind) {
    m_time_loc = std::move(accumulators);
    m_histogram_kind = histogram_kind;
  }
  [[nodiscard]] const std::vector<Time_loc_accumulator_definition>& time_loc_accumulators() const noexcept {
    return m_time_loc;
  }
  [[nodiscard]] std::int32_t histogram_kind() const noexcept { return m_histogram_kind; }
  [[nodiscard]] std::size_t column_accumulator_base() const noexcept {
    return m_column_accumulator_base == no_column_accumulators ? m_definition.accumulators.size()
                                                               : m_column_accumulator_base;
  }
  // Groups the items (by group value at each level, the none group last,
  // each level in its order), orders the rows of every group and
  // accumulates every group. Items of other types are left out.
  [[nodiscard]] Collected_rows collect(const std::vector<qItem*>& items) const;
  // Recomputes the accumulated values of the groups from the items.
  void accumulate(const std::vector<Tree_data_item>& rows, const std::vector<Collected_item>& items,
                  std::vector<Group_record>& groups) const;
  // The group text of the item at a level (the none group when it fails or is empty).
  [[nodiscard]] std::string group_of(const qItem& item, std::size_t level) const;
  // The store item a group row of the level carries for this item; null when
  // the level carries none or the expression gives no live item.
  [[nodiscard]] qItem* group_item_of(const qItem& item, std::size_t level) const;
  [[nodiscard]] bool concerns(const qItem& item) const;
  [[nodiscard]] bool type_concerns(const qType& type) const;
  // The value the item's row is ordered by; none without an order of the rows.
  [[nodiscard]] Sort_key sort_key_of(const qItem& item) const;
  // The accumulable values of an item.
  void values_of(const qItem& item, std::vector<double>& values, std::vector<bool>& present) const;
  // Groups of a level ordered: a before b.
  [[nodiscard]] bool group_before(const std::string& a, const std::string& b, std::size_t level) const;
  // Rows of a group: a (sort, order) before b.
  [[nodiscard]] bool row_before(const Sort_key& a, std::uint32_t a_order, const Sort_key& b,
                                std::uint32_t b_order) const;

private:
  [[nodiscard]] const Level_order* order_of(std::size_t level) const;

  iTree_definition m_definition;
  iRow_evaluator* m_evaluator;
  int m_expand_level = 0;
  bool m_removing_intermediate = true;
  std::vector<Item_id> m_id_filter;  // sorted
  bool m_use_none = true;
  bool m_use_others = false;
  std::string m_others_name = "others";
  qItem_ptr m_options_item, m_root_item, m_collector_root;
  static constexpr std::size_t no_column_accumulators = ~std::size_t{0};
  std::size_t m_column_accumulator_base = no_column_accumulators;
  std::vector<Time_loc_accumulator_definition> m_time_loc;
  std::int32_t m_histogram_kind = 0;
};

// Work handed back to the main thread (the store thread of the windows),
// run when that thread pumps the queue.
class Main_thread_queue {
public:
  // Called on the posting thread after each post: wakes the main thread.
  void set_waker(std::function<void()> waker);
  void post(std::function<void()> work);
  // Runs what was posted; returns how many ran.
  std::size_t pump();
  // Waits until something is posted or the time is up.
  bool wait(std::chrono::milliseconds timeout);

private:
  std::mutex m_mutex;
  std::condition_variable m_posted;
  std::deque<std::function<void()>> m_work;
  std::shared_ptr<std::function<void()>> m_waker;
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

// The program's data-set worker and the queue its results come back on to
// the main thread (made on first use, kept to the end of the process).
Data_set_worker& data_set_worker();
Main_thread_queue& main_thread_queue();

// A data set: its source items, its collector and the active set of rows.
//
// The active set is read by other threads (the worker's row counts) under its
// lock in shared mode. A new collection never goes into an index that a
// reader may hold: it is built in another index, which then becomes the
// active set, and the former one is emptied under its exclusive lock
// (waiting for its readers) and kept, empty, so that a reader that took it
// just before the change still locks a live object and finds no rows there.
//
// Store changes are applied to the active set in place, under its exclusive
// lock: a created item's row goes into its group (new groups too) at its
// place, a deleted item's row and the groups it leaves empty are taken out,
// an item whose group or order changed moves, and a changed value moves only
// the accumulated values of its groups. Rows taken out stay in the index with
// the removed mark until every observer was told (and no observer holds them
// any more); then they go. Collapsed groups keep their rows out of the index.
class iData_set : private iStore_change_listener {
public:
  iData_set(qStore& store, std::shared_ptr<Auto_data_collector> collector);
  iData_set(const iData_set&) = delete;
  iData_set& operator=(const iData_set&) = delete;
  ~iData_set() override;

  // Where the rows come from: a collection of an item, or every instance of a type.
  void set_source(qItem* owner, std::string collection);
  void set_source_type(const qType* type);
  // The rows are these items, in this order: items made later never join.
  void set_source_items(std::vector<qItem*> items);
  [[nodiscard]] std::vector<qItem*> source_items() const;
  // A set of listed items takes a new list: the items it no longer names
  // leave, those it names anew join at their place in it, the other rows
  // stay where they are. False for a set that lists no items.
  bool relist_items(const std::vector<qItem*>& items);
  // The rows are these data rows, in this order, and no items (a table of
  // values); set before collecting.
  void set_source_rows(std::vector<std::shared_ptr<iData_row>> rows);
  [[nodiscard]] bool has_source_rows() const noexcept { return m_rows_only; }
  [[nodiscard]] qItem* source_owner() const noexcept { return m_owner.get(); }
  [[nodiscard]] const std::string& source_collection() const noexcept { return m_collection; }
  [[nodiscard]] const qType* source_type() const noexcept { return m_type; }
  [[nodiscard]] qStore& store() const noexcept { return *m_store; }

  // The active set: the index the spreadsheet shows. Another thread takes
  // its lock before reading it, and checks that it is still the active set.
  [[nodiscard]] Index_set& get_active_set() noexcept { return *m_active.load(std::memory_order_acquire); }
  [[nodiscard]] const std::vector<Group_record>& groups() const noexcept { return m_groups; }
  [[nodiscard]] const Group_record* group(const Tree_data_item& item) const;
  [[nodiscard]] Auto_data_collector& collector() noexcept { return *m_collector; }
  [[nodiscard]] std::size_t group_levels() const noexcept { return m_collector->definition().group_by.size(); }

  // The histogram accumulator over the item rows; null when the collector
  // has no accumulators over periods or the set has no item rows.
  [[nodiscard]] const iData_accumulator* time_loc_accumulator();
  // Values of the item rows changed where the set did not see it (a set that
  // does not follow the store): the accumulator computes anew when asked.
  void accumulated_values_changed() noexcept;
  // Every item row, in row order, the rows of collapsed groups included.
  void item_rows(std::vector<const qItem*>& out) const;

  // Accumulated value k of a group entry; false for items or missing values.
  bool get_accumulated_value(const Tree_data_item& item, std::size_t k, double& out) const;
  // Accumulator k sums up dates: its expression reads a date property of the
  // row type (its values are then days, as store dates are).
  [[nodiscard]] bool accumulator_is_date(std::size_t k) const;

  // A data row goes into the index now and into every index built later:
  // after the first row (after its subtree when that is an expanded group),
  // or as the only row of an empty set.
  void add_data_row(std::shared_ptr<iData_row> row);
  // The data row an entry shows; null for other entries.
  [[nodiscard]] const iData_row* data_row(const Tree_data_item& item) const noexcept;
  [[nodiscard]] std::size_t data_row_count() const noexcept { return m_data_rows.size(); }

  // Collects now, on the calling thread; a background collection still
  // running is replaced (its rows are never installed).
  void collect_data();
  // Collects on the worker; the rows are installed on the main thread when it
  // pumps the queue, then `done` runs there. A later request (or a
  // synchronous collection, or a change of the rows) replaces an earlier one
  // that has not finished; a cancelled job installs nothing. The job takes a
  // copy of the expand state now; the rows are installed with it. A large
  // source is taken on the main thread a slice per turn of the queue (again
  // from the start when the store changes meanwhile) before the worker starts.
  Collection_job_ptr collect_data_asynch(Data_set_worker& worker, Main_thread_queue& main,
                                         std::function<void()> done = {}, Rw_lock* store_lock = nullptr);
  [[nodiscard]] bool is_collecting() const;
  // Empties the set (its data rows stay): no rows until the next collection,
  // which keeps the expand state the rows had; store changes add none.
  void remove_all();
  // Returns once no background collection holds the data.
  void wait_for_collect_data_asynch_lock_release();

  // --- the rows of an item or a group ---
  // The entry of an item's row; false when the item has no row shown.
  bool find_entry(const qItem& item, Index_cursor& out) const;
  // The entry of a group; false when it is not shown.
  bool find_group_entry(int group, Index_cursor& out) const;
  // Whether the item is one of the set's rows (shown or in a collapsed group).
  [[nodiscard]] bool contains(const qItem& item) const { return m_items.contains(&item); }
  // The deepest group of an item row, -1 without group levels or when none.
  [[nodiscard]] int group_of_item(const qItem& item) const;
  // The next item created goes right after `anchor` among its group's items
  // (once; a deleted item coming back takes its old place instead).
  void place_next_item_after(const qItem* anchor) noexcept { m_place_after = anchor; }

  // --- expanding and collapsing ---
  // Collapsing takes the group's rows out of the index; expanding puts them
  // back (with the new mark).
  bool collapse(Index_cursor& group_entry);
  bool expand(Index_cursor& group_entry);
  // The collapsed mark of a group (shown or not), changed without touching
  // the index; apply_collapse_state then rebuilds the index in one pass (a
  // replaced index: cursors of the former one point nowhere).
  [[nodiscard]] bool is_collapsed(int group) const;
  void set_collapsed(int group, bool collapsed);
  void apply_collapse_state();
  // The collapsed groups by their path of group values ("A/B"), for saving.
  [[nodiscard]] std::vector<std::string> collapsed_paths() const;
  // The expand state for the next collection (the rows shown keep theirs).
  void set_collapsed_paths(const std::vector<std::string>& paths);
  [[nodiscard]] std::string group_path(const Tree_data_item& group_entry) const;
  [[nodiscard]] std::string group_path(int group) const;
  // The rows a collapsed group entry keeps out of the index, in row order;
  // nothing for any other row.
  void folded_rows(const Tree_data_item& group_entry, std::vector<Tree_data_item>& out) const;
  // The group values down to a row (the scroll path of a top row): those of
  // its enclosing groups, and its own when it is a group entry.
  [[nodiscard]] std::vector<std::string> row_path(const Tree_data_item& row) const;
  // The shown group entry that names the longest part of the path from its
  // start (a group collapsed on the way stands for its hidden rows). False,
  // out unchanged, when not even the first value is shown.
  bool find_row_by_path(const std::vector<std::string>& path, Index_cursor& out) const;

  // --- rows taken out ---
  // While held, rows taken out stay in the index with the removed mark; the
  // last release takes them out.
  void hold_removed_rows() noexcept { ++m_removed_holds; }
  void release_removed_rows();
  // Takes out the rows marked removed, unless held.
  void purge_removed_rows();
  [[nodiscard]] std::size_t removed_rows_pending() const noexcept { return m_dropped.size(); }

  // Follows the store: attach to the store server's change listeners.
  [[nodiscard]] iStore_change_listener& change_listener() noexcept { return *this; }
  void add_observer(iIndex_observer* observer);
  void remove_observer(iIndex_observer* observer);

  // Checks the index against the tree of groups and items; false with what is wrong.
  bool check(std::string* why = nullptr) const;

private:
  struct Item_record {
    int group = -1;  // deepest group, -1 without group levels
    std::uint32_t order = 0;
    Sort_key sort;
    std::vector<double> values;
    std::vector<bool> present;
    std::unique_ptr<Index_cursor> cursor;  // on its row while shown
    Tree_data_item saved;                  // its row while not shown
  };

  void install(Collected_rows rows, std::vector<std::string> collapsed);
  // Takes over the rows, groups and index that a set of its own built (on the
  // worker, from a background collection): only the swap runs here; the
  // former active set is emptied and retired as a rebuild does.
  void adopt_rows(iData_set& built);
  // Lets go of the cursors into the active index (the caller holds its lock).
  void drop_row_cursors();
  // Makes `next` the active index; the former one is emptied under its lock
  // and retired.
  void switch_active_index(Index_set* next);
  // The expand state the next rows take: the one given, else that of the rows shown.
  [[nodiscard]] std::vector<std::string> expand_state_for_next_rows() const;
  // An index that no reader can be walking, for the next rows.
  Index_set* spare_index();
  // Builds the active set anew from the tree of groups, in one pass.
  void rebuild_index();
  void emit_rows(Index_set& index, Index_cursor& tail, int group);
  void bind_cursors(Index_set& index);
  // Puts data row `k` into the index (under its exclusive lock).
  void place_data_row(Index_set& index, std::size_t k);
  void notify(bool structure);
  // After a store change: the observers are told now, or at the close of the
  // run of changes it came in (once for the run).
  void notify_of_change(bool structure);
  void changed_rows();  // a background collection started earlier is stale now

  // --- the tree ---
  [[nodiscard]] std::vector<int>& children_of(int group) { return group < 0 ? m_top_groups : m_groups[group].children; }
  [[nodiscard]] std::vector<const qItem*>& members_of(int group) {
    return group < 0 ? m_root_members : m_groups[group].members;
  }
  [[nodiscard]] Tree_data_item* entry_of(int group);
  [[nodiscard]] const Tree_data_item* entry_of(int group) const;
  // The group's rows are in the index: it is shown and expanded (the root always).
  [[nodiscard]] bool rows_shown(int group) const;
  // The last row of a shown group's subtree, or its entry.
  void end_of_subtree(int group, Index_cursor& out) const;
  // Where a row goes: after `after` (nowhere: at the start of the index).
  void insert_row(Index_set& index, const Tree_data_item& row, const Index_cursor& after, Index_cursor& out);
  int find_or_add_group(int parent, const std::string& value, std::size_t level, const qItem& member);
  void add_item(qItem& item, const Collection_change* change = nullptr, std::size_t element = 0);
  void remove_item(const qItem& item);
  void drop_row(std::unique_ptr<Index_cursor> cursor);
  void remove_empty_groups(int group);
  [[nodiscard]] std::uint32_t order_for_new_item(const qItem& item, int group, const Sort_key& sort,
                                                 const Collection_change* change, std::size_t element);
  void renumber(int group);
  void add_to_accumulators(const Item_record& record, int sign);
  void recompute_extremes(int group, std::size_t k);
  void revalue(qItem& item, Item_record& record);
  void collapse_rows(int group, Index_cursor& entry);
  void expand_rows(int group, Index_cursor& entry);
  [[nodiscard]] int group_by_path(const std::vector<std::string>& path, std::size_t& matched) const;

  [[nodiscard]] bool concerns(const qItem& item) const;
  void on_item_created(qItem& item) override;
  void on_item_deleted(qItem& item) override;
  void on_property_changed(qItem& item, std::size_t property, const Property_value& old_value,
                           const Property_value& new_value) override;
  void on_collection_changed(qCollection& collection, const Collection_change& change) override;
  void on_change_run(bool open) override;

  struct Async_state {
    std::mutex mutex;
    std::condition_variable released;
    int running = 0;
    int snapshots = 0;  // collections still taking their source items on the main thread
    std::uint64_t ticket = 0;
  };
  struct Pending_collection;
  // The source items at positions [from, from + count) go to `out` (as
  // source_items gives them); returns how many positions the source has.
  std::size_t source_items_at(std::size_t from, std::size_t count, std::vector<qItem_ptr>& out) const;
  static void continue_snapshot(const std::shared_ptr<Pending_collection>& pending);
  void start_collection(const std::shared_ptr<Pending_collection>& pending);

  qStore* m_store;
  std::shared_ptr<Auto_data_collector> m_collector;
  qItem_ptr m_owner;
  std::string m_collection;
  const qType* m_type = nullptr;
  std::vector<qItem_ptr> m_listed;  // set_source_items
  bool m_is_listed = false;
  std::uint64_t m_source_version = 0;  // bumped when the source is set again
  bool m_rows_only = false;                           // set_source_rows: the data rows follow one another
  std::vector<std::unique_ptr<Index_set>> m_indexes;  // every index made, kept for the set's life
  std::atomic<Index_set*> m_active{nullptr};
  std::deque<Index_set*> m_retired;  // former active sets, emptied
  std::vector<std::shared_ptr<iData_row>> m_data_rows;
  bool m_emptied = false;  // remove_all ran; no collection since
  std::vector<Group_record> m_groups;
  std::vector<std::unique_ptr<Index_cursor>> m_group_cursors;   // per group, on its entry while shown
  std::map<std::pair<int, std::string>, int> m_group_by_value;  // (parent, value): group
  std::vector<int> m_top_groups;
  std::vector<const qItem*> m_root_members;  // item rows without group levels
  std::unordered_map<const qItem*, Item_record> m_items;
  std::unordered_map<Item_id, std::uint32_t, Item_id_hash> m_former_orders;  // deleted items' places
  std::uint32_t m_next_order = Auto_data_collector::order_step;
  const qItem* m_place_after = nullptr;
  std::vector<std::unique_ptr<Index_cursor>> m_dropped;  // rows marked removed, on their way out
  int m_removed_holds = 0;
  bool m_in_change_run = false;
  int m_notice_waiting = 0;              // while in a run: 1 values changed, 2 rows too
  std::vector<std::string> m_collapsed;  // paths to apply to the next rows
  bool m_collapsed_given = false;        // set_collapsed_paths since the last install
  std::vector<iIndex_observer*> m_observers;
  std::shared_ptr<Async_state> m_async = std::make_shared<Async_state>();
  std::unique_ptr<Time_loc_accumulator> m_time_loc;
};

}  // namespace kernel

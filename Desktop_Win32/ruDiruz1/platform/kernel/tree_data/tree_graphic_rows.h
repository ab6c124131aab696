// What the graphic columns of a data set hang on its rows: a memo per row
// (its graphics record, its display attributes, the link pairs it is an end
// of, the number of group rows above it), the rows folded under a row (its
// baseline, its link rows, the rows of a collapsed group) and the link pairs
// between the rows of two activities. The rows follow the store: links made
// or deleted and changed dates mark the rows concerned and are reported to
// an observer, which has them laid out again.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/tree_data/data_set.h"

namespace kernel {

// The records a graphic column keeps on a row or a link pair; its own
// classes derive from it. A memo deletes its record with itself.
class Extra_graphics_info {
public:
  virtual ~Extra_graphics_info() = default;
};

// The display record of a row (a group row's attributes).
class Spreadsheet_row_attributes {
public:
  virtual ~Spreadsheet_row_attributes() = default;
};

class Tree_data_item_memo {
public:
  virtual ~Tree_data_item_memo() = default;
};

class Link_info_pair;

// Flag bits of the rows the graphic columns read (both flag words of
// Tree_data_item); the first word's are the kernel's own where they exist.
namespace graphic_row_flag {
inline constexpr std::uint16_t no_item = 0x0001;       // a group row
inline constexpr std::uint16_t accumulates = 0x0002;   // carries accumulated values
inline constexpr std::uint16_t may_have_bar = 0x0020;  // a group row that may get a group bar
inline constexpr std::uint16_t stale = 0x0040;         // its graphics must be hidden
inline constexpr std::uint16_t changed = 0x0200;       // its graphics must be built again
inline constexpr std::uint16_t handled = 0x0400;       // hidden or rebuilt since it changed
inline constexpr std::uint16_t group_bar = 0x0800;     // drawn as a group bar
inline constexpr std::uint16_t selected = 0x8000;
}  // namespace graphic_row_flag
namespace graphic_row_flag2 {
inline constexpr std::uint16_t graphics = 0x0001;     // a row of graphics only (a baseline)
inline constexpr std::uint16_t data_row = 0x0002;     // a row of a store item
inline constexpr std::uint16_t link_row = 0x0010;     // a link row: no bar of its own
inline constexpr std::uint16_t dates_taken = 0x0400;  // its nested dates were taken
inline constexpr std::uint16_t hidden = 0x0800;       // height 0, no graphics
}  // namespace graphic_row_flag2

// Shape kinds of rows (the row's kind byte).
namespace graphic_row_kind {
inline constexpr int bar = 0;
inline constexpr int bar_1 = 1;
inline constexpr int baseline = 2;
inline constexpr int nothing = 3;
inline constexpr int centred = 4;  // a description hanging on the row
inline constexpr int pinned = 5;   // a description pinned to the row's bar
inline constexpr int bar_6 = 6;
inline constexpr int link_start = 100;   // the predecessor's side of a link
inline constexpr int link_finish = 200;  // the successor's side
}  // namespace graphic_row_kind

class Tree_graphic_item_memo : public Tree_data_item_memo {
public:
  Tree_graphic_item_memo() = default;
  Tree_graphic_item_memo(const Tree_graphic_item_memo&) = delete;
  Tree_graphic_item_memo& operator=(const Tree_graphic_item_memo&) = delete;
  // Leaves the pairs it lists (their references to it are cleared).
  ~Tree_graphic_item_memo() override;

  std::unique_ptr<Extra_graphics_info> graphics;
  std::unique_ptr<Spreadsheet_row_attributes> attributes;

  // The pairs this row lists: those it is an end of (a link row: its link's),
  // in the order they were added.
  [[nodiscard]] const std::vector<Link_info_pair*>& links() const noexcept { return m_links; }
  // Adds a pair (once).
  void add_link(Link_info_pair* pair);
  // Takes the pair out of the list and clears the pair's references to this
  // row; false when the list does not hold it.
  bool take_out_link(Link_info_pair* pair);

  [[nodiscard]] bool do_we_know_how_many_groups_are_above_this_entry() const noexcept { return m_groups_above >= 0; }
  [[nodiscard]] int get_info_about_how_many_groups_are_above_this_entry() const noexcept {
    return m_groups_above < 0 ? 0 : m_groups_above;
  }
  void set_info_about_how_many_groups_are_above_this_entry(int count) noexcept { m_groups_above = count; }
  void forget_groups_above() noexcept { m_groups_above = -1; }

  // Set by the store side when the row's dates changed; the graphics read
  // them again and clear it.
  bool dates_changed = false;
  // The row's stale mark was handled (index rows keep it here).
  bool stale_handled = false;

private:
  std::vector<Link_info_pair*> m_links;
  int m_groups_above = -1;
};

// Flags of a link pair.
namespace link_pair_flag {
inline constexpr std::uint8_t drop = 0x01;  // the link is gone: the pair leaves the rows
inline constexpr std::uint8_t start_shown = 0x02;
inline constexpr std::uint8_t finish_shown = 0x04;
inline constexpr std::uint8_t shape_shown = 0x08;
}  // namespace link_pair_flag

// One link between two rows: the memos of its start (predecessor) and finish
// (successor) rows, shown when both ends are.
class Link_info_pair {
public:
  Link_info_pair(qItem& link, Item_id start, Item_id finish, int type);
  Link_info_pair(const Link_info_pair&) = delete;
  Link_info_pair& operator=(const Link_info_pair&) = delete;
  ~Link_info_pair();

  std::uint8_t flags = 0;
  std::unique_ptr<Extra_graphics_info> graphics;
  qItem_ptr link;
  qItem_ptr other;  // a second item of the link, null when none
  Tree_graphic_item_memo* finish_memo = nullptr;
  Tree_graphic_item_memo* start_memo = nullptr;
  // The items at either side.
  Item_id start_id, finish_id;
  int type = 0;  // 0 finish-start, 1 start-start, 2 finish-finish, 3 start-finish

  // Both ends are rows with memos, neither is collapsed and the link is not gone.
  [[nodiscard]] bool can_be_visible() const noexcept {
    return start_memo && finish_memo && !m_start_collapsed && !m_end_collapsed && !(flags & link_pair_flag::drop);
  }
  void set_start_collapsed(bool on) noexcept { m_start_collapsed = on; }
  void set_end_collapsed(bool on) noexcept { m_end_collapsed = on; }
  [[nodiscard]] bool start_collapsed() const noexcept { return m_start_collapsed; }
  [[nodiscard]] bool end_collapsed() const noexcept { return m_end_collapsed; }

  // The memos that list the pair.
  [[nodiscard]] std::size_t listed_by() const noexcept { return m_listed_by.size(); }

private:
  friend class Tree_graphic_item_memo;
  bool m_start_collapsed = false;
  bool m_end_collapsed = false;
  std::vector<Tree_graphic_item_memo*> m_listed_by;
};

// Where a row's accumulated values are: its group record.
struct Data_accumulator_memory {
  int group = -1;
};

// A row folded under an index row: its baseline, its link rows, or a row of a
// collapsed group. The record keeps the row's flags between passes.
struct Tree_folded_row {
  Tree_data_item row;
  std::uint8_t kind = graphic_row_kind::bar;
  Item_id link;  // a link row's link
  // A baseline's or link row's own memo; a row of an item or a group has its
  // index row's (Tree_graphic_rows::memo).
  std::unique_ptr<Tree_graphic_item_memo> own_memo;
  [[nodiscard]] bool has_own_memo() const noexcept {
    return kind == graphic_row_kind::baseline || kind == graphic_row_kind::link_start ||
           kind == graphic_row_kind::link_finish || is_description_row();
  }
  [[nodiscard]] bool is_description_row() const noexcept {
    return kind == graphic_row_kind::centred || kind == graphic_row_kind::pinned;
  }
  [[nodiscard]] bool is_link_row() const noexcept {
    return kind == graphic_row_kind::link_start || kind == graphic_row_kind::link_finish;
  }
  [[nodiscard]] Data_accumulator_memory memory() const noexcept { return {row.is_group_entry() ? row.group : -1}; }
};

// The links and baselines a Gantt data set shows.
struct Gantt_rows_definition {
  std::string link_type;  // the type of link items; empty: no links
  std::string predecessor = "Predecessor";
  std::string successor = "Successor";
  std::string link_kind = "LinkType";
  std::string baseline_start, baseline_finish;  // empty: no baselines
  std::string start = "Start", finish = "Finish";
  // the type of description items, the property naming the activity each
  // hangs on, its date, the bar end it is pinned to (0 or no property: it
  // hangs on the row) and the end of the range it spans (none: the standard
  // length); empty type: no descriptions
  std::string description_type, description_owner = "Activity", description_date = "Date", description_pin,
                                description_end;
  [[nodiscard]] bool has_links() const noexcept { return !link_type.empty(); }
  [[nodiscard]] bool has_descriptions() const noexcept { return !description_type.empty(); }
  [[nodiscard]] bool has_baselines() const noexcept { return !baseline_start.empty(); }
  friend bool operator==(const Gantt_rows_definition&, const Gantt_rows_definition&) = default;
};

// Told which rows changed their folded rows, links or dates.
class iGraphic_rows_observer {
public:
  virtual ~iGraphic_rows_observer() = default;
  virtual void on_graphic_rows_changed(std::span<const Item_id> items) = 0;
};

class Tree_graphic_rows final : public iStore_change_listener {
public:
  Tree_graphic_rows(qStore& store, iData_set& set, Gantt_rows_definition definition);
  Tree_graphic_rows(const Tree_graphic_rows&) = delete;
  Tree_graphic_rows& operator=(const Tree_graphic_rows&) = delete;
  ~Tree_graphic_rows() override;

  [[nodiscard]] const Gantt_rows_definition& definition() const noexcept { return m_definition; }
  [[nodiscard]] iData_set& data_set() const noexcept { return *m_set; }
  [[nodiscard]] qStore& store() const noexcept { return *m_store; }
  void set_observer(iGraphic_rows_observer* observer) noexcept { m_observer = observer; }

  // --- memos of index rows: by item, a group row by its group path ---
  [[nodiscard]] Tree_graphic_item_memo* memo(const Tree_data_item& row) const;
  // The row's memo, made when it has none; a new memo of an item's row takes
  // the pairs of the item's links.
  Tree_graphic_item_memo& attach_memo(const Tree_data_item& row);
  // Deletes the row's memo (and so its graphics record); false when none.
  bool drop_memo(const Tree_data_item& row);
  // The same for a folded row: its own memo, or its index row's.
  [[nodiscard]] Tree_graphic_item_memo* memo(const Tree_folded_row& row) const;
  Tree_graphic_item_memo& attach_memo(Tree_folded_row& row);
  [[nodiscard]] std::size_t memo_count() const noexcept;

  // --- rows folded under a row ---
  // The folded rows of an index row, in order: for an item row its baseline
  // and link rows; for a collapsed group row every row of the group with the
  // folded rows of each. Valid until the next call or store change.
  [[nodiscard]] std::span<Tree_folded_row* const> folded(const Tree_data_item& row);

  // --- link pairs ---
  // The pair of a link item; null when none.
  [[nodiscard]] Link_info_pair* pair_of(Item_id link) const;
  [[nodiscard]] std::size_t pair_count() const noexcept { return m_pairs.size(); }

  // Frees the memos of deleted items, the link rows whose links went and were
  // handled, and the dropped pairs no row lists any more.
  void purge();

  // iStore_change_listener
  void on_item_created(qItem& item) override;
  void on_item_deleted(qItem& item) override;
  void on_property_changed(qItem& item, std::size_t property, const Property_value& old_value,
                           const Property_value& new_value) override;

private:
  struct Item_rows {
    std::unique_ptr<Tree_graphic_item_memo> memo;
    std::vector<std::unique_ptr<Tree_folded_row>> folded;  // baseline, then link rows
    bool folded_built = false;
  };
  struct Link_ends {
    Item_id start, finish;
  };
  [[nodiscard]] bool is_link(const qItem& item) const;
  [[nodiscard]] bool is_description(const qItem& item) const;
  [[nodiscard]] Item_id owner_of(const qItem& description) const;
  // The row kind of a description: pinned to its activity's bar or hanging on the row.
  [[nodiscard]] std::uint8_t description_kind(const qItem& description) const;
  void index_descriptions();
  // A description moves from one activity's rows to another's (either null).
  // (`rekind`: also when it stays, its row changing kind).
  void move_description(qItem& description, Item_id from, Item_id to, bool rekind = false);
  std::unique_ptr<Tree_folded_row> make_description_row(qItem& description, const Tree_data_item& row,
                                                        std::uint16_t flags);
  [[nodiscard]] Link_ends ends_of(const qItem& link) const;
  void index_links();
  void add_link(qItem& link, const Link_ends& ends, bool report);
  void remove_link(Item_id link, const Link_ends& ends, bool report);
  // The folded rows of an item row, built on first use.
  void build_item_folded(Item_rows& rows, const qItem& item, const Tree_data_item& row);
  std::unique_ptr<Tree_folded_row> make_link_row(const qItem& item, const Tree_data_item& row, Item_id link, int kind,
                                                 std::uint16_t flags);
  void attach_pairs(Tree_graphic_item_memo& memo, const qItem& item);
  void report(std::vector<Item_id> items);

  qStore* m_store;
  iData_set* m_set;
  Gantt_rows_definition m_definition;
  iGraphic_rows_observer* m_observer = nullptr;
  std::unordered_map<Item_id, Item_rows, Item_id_hash> m_items;
  std::unordered_map<std::string, std::unique_ptr<Tree_graphic_item_memo>> m_groups;
  std::unordered_map<Item_id, std::unique_ptr<Link_info_pair>, Item_id_hash> m_pairs;
  std::unordered_map<Item_id, Link_ends, Item_id_hash> m_link_ends;              // by link
  std::unordered_map<Item_id, std::vector<Item_id>, Item_id_hash> m_item_links;  // by activity
  bool m_links_indexed = false;
  std::unordered_map<Item_id, Item_id, Item_id_hash> m_description_owner;               // by description
  std::unordered_map<Item_id, std::vector<Item_id>, Item_id_hash> m_item_descriptions;  // by activity
  bool m_descriptions_indexed = false;
  // Freed by purge(): they may still be read in the pass that drops them.
  std::vector<std::unique_ptr<Tree_graphic_item_memo>> m_dead_memos;
  std::vector<std::unique_ptr<Tree_folded_row>> m_dead_rows;
  std::vector<std::unique_ptr<Link_info_pair>> m_dropped_pairs;
  // The folded rows of the last group asked for.
  std::vector<std::unique_ptr<Tree_folded_row>> m_group_rows;
  std::vector<Tree_folded_row*> m_view;
};

// Walks the rows folded under an index row.
class Tree_sub_data_iterator {
public:
  Tree_sub_data_iterator(Tree_graphic_rows& rows, const Tree_data_item& row) : m_rows(rows.folded(row)) {}
  // The next folded row; null past the last.
  Tree_folded_row* next() noexcept { return m_at < m_rows.size() ? m_rows[m_at++] : nullptr; }

private:
  std::span<Tree_folded_row* const> m_rows;
  std::size_t m_at = 0;
};

// A row is a data row when it has a store item of its own.
[[nodiscard]] inline bool is_data_row(const Tree_data_item& row) noexcept {
  return !row.is_group_entry() && row.item != nullptr;
}

}  // namespace kernel

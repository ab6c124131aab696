// Changes of a data set's items on behalf of a spreadsheet: new items and
// sub-items, made from an expression or from what a row's entry holds (its
// collection and item type), and deletion. The rows follow through the data set's change path;
// the manipulator answers the entry of a new item. Also the destinations of
// pasted and dropped items: the containers stack of a spreadsheet's tree.
//
// Index tree of data-set rows, collectors with groups and accumulators (a group level may name the
// store item its group rows carry: `group_items`, the presentation's `group "..." item "..."`),
// data sets that follow store changes in place (a changed item's old values leave its groups' sums,
// least and greatest before its new ones come in), the data-set worker, `Data_set_manipulator`
// (items made from entry specifications, expressions or sub-items, deleted, pasted), the clipboard
// tool and paste destinations; tree definition and collector items (`tree_items`: the system types
// `ittree_definition` and `ittree_data_collector`, read into a root, collection, row type and
// grouping).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/tree_data/data_set.h"

namespace kernel {

// What a new item of a row's level is and where it goes.
struct Tree_data_entry_specification {
  static constexpr int member_collection = 4;  // into the collection of `owner`
  static constexpr int type_instances = 5;     // an instance of `type`, in no collection
  int kind = 0;
  const qType* type = nullptr;
  qItem* owner = nullptr;
  std::string collection;
};

// The Basic of creation and deletion expressions.
class iManipulator_script {
public:
  virtual ~iManipulator_script() = default;
  // The item the expression gives with self = `self`; null when it fails or gives none.
  virtual qItem* evaluate_item(const std::string& expression, qItem* self) = 0;
  // Runs the statements with self = `self`; false when they fail (what they
  // changed is taken back).
  virtual bool run(const std::string& statements, qItem* self) = 0;
};

// What a scan of a set's index reports of an entry.
namespace index_change {
inline constexpr int added = 1;    // the entry came in since the last scan (its new mark)
inline constexpr int removed = 2;  // the entry is on its way out (its removed mark)
inline constexpr int sub_entries_joined = 4;  // the entry's sub-entries came back (it was expanded)
inline constexpr int added_with_subtree = 5;  // the entry came in with the sub-entries under it
}  // namespace index_change

class Data_set_manipulator {
public:
  // The option of Gantt spreadsheets (their extension class "KavraGantt").
  static constexpr std::uint32_t gantt_option = 4;
  // Result bits of a scan.
  static constexpr std::uint32_t make_current = 0x02;

  explicit Data_set_manipulator(iData_set& set, std::uint32_t options = 0, iManipulator_script* script = nullptr)
      : m_set(&set), m_options(options), m_script(script) {}
  virtual ~Data_set_manipulator() = default;
  Data_set_manipulator(const Data_set_manipulator&) = delete;
  Data_set_manipulator& operator=(const Data_set_manipulator&) = delete;

  [[nodiscard]] std::uint32_t options() const noexcept { return m_options; }

  // What a new item beside the entry's is: its type and the
  // source collection (the set's source); false for a group entry without items.
  bool get_entry_specification(const Index_cursor& entry, Tree_data_entry_specification& out) const;
  // The same for the first item of an empty set: the row type of its collector.
  bool get_top_entry_specification(Tree_data_entry_specification& out) const;
  // A new item as `wanted` says, right after the anchor's item (in its
  // group: the group values of its level are copied); `out` its entry.
  bool create_new_item_after_entry(const Tree_data_entry_specification& wanted, const Index_cursor& anchor,
                                   Index_cursor& out);
  bool create_new_item_in_empty_index(const Tree_data_entry_specification& wanted, Index_cursor& out);
  // A new item made by the expression with self = owner, placed after the anchor.
  bool create_new_item_from_expression(const std::string& expression, qItem* owner, const Index_cursor& anchor,
                                       Index_cursor& out);
  bool create_new_item_from_expression_in_empty_index(const std::string& expression, qItem* owner, Index_cursor& out);
  // A new item under the parent entry (into its group), made by the
  // expression with self = the parent's item, else the owner.
  bool create_new_sub_item_from_expression(const std::string& expression, qItem* owner, const Index_cursor& parent,
                                           Index_cursor& out);
  // Deletes the entry's item (a group entry has none): from the store, or by
  // the expression run with self = the item.
  bool delete_item(const Index_cursor& entry);
  bool delete_item_with_expression(const Index_cursor& entry, const std::string& expression);
  // Moves the items, in their order in the set's source collection, to stand
  // together right before `before` (null, or an item not in the collection:
  // at its end; one of the moved items: before the first unmoved item after
  // it). Items the collection does not hold stay where they are. False when
  // the set has no source collection or nothing changed place.
  bool move_items_before(const std::vector<qItem*>& items, const qItem* before);

  // What the set's first level is made of; false when its definition tells nothing.
  bool get_first_subcollection_info(Subcollection_info& out) const;

  // After a change: which entry should become current. The manipulator's
  // last new item, when it has an entry that no window row shows (new mark).
  std::uint32_t scan_index_changes();
  [[nodiscard]] std::uint32_t result() const noexcept { return m_result; }
  [[nodiscard]] const Index_cursor& entry_to_make_current() const noexcept { return m_current; }
  [[nodiscard]] qItem* last_created() const noexcept { return m_created; }

  // After a change of the set's rows, for a view that keeps its own record of
  // them: every entry of the active set with the new mark (which the scan
  // clears, so that the next scan reports it no more) or the removed mark, in
  // row order, each told to `on_index_change` with a copy of the entry. An
  // expanded entry is told once (code 4) with the new entries under it, and
  // a new entry followed by new entries under it once (code 5) with them;
  // the entries under a collapsed one among them are left out. The marks are
  // read and cleared under the index's exclusive lock; the calls come after
  // it is released. Answers how many reports were told.
  std::size_t scan_entry_changes();
  // The new marks of every entry cleared (a view that has just read all the
  // rows); the removed ones stay.
  void clear_new_marks();

protected:
  // One report of a scan: the entry, its code and, for codes 4 and 5, the
  // new entries under it in row order; nothing here.
  virtual void on_index_change(const Tree_data_item& entry, int code, const std::vector<Tree_data_item>& sub_entries) {
    (void)entry;
    (void)code;
    (void)sub_entries;
  }

private:
  // The new item joins the anchor's group: each group level given by a
  // property path takes the anchor's value of the path's first property.
  void copy_group_values(qItem& item, const Tree_data_item* anchor, int levels) const;
  bool finish(qItem* item, const Tree_data_entry_specification* wanted, const qItem* after, Index_cursor& out);

  iData_set* m_set;
  std::uint32_t m_options;
  iManipulator_script* m_script;
  std::uint32_t m_result = 0;
  Index_cursor m_current;
  qItem* m_created = nullptr;
};

// --- paste and drop destinations ---

// The target of a row's entry carries a kind number that a paste request
// names (the type id of the items pasted).
struct Paste_specification {
  std::int32_t target_kind = 0;
  const qType* type = nullptr;
  std::string collection;  // where pasted items go in their container
};

// One level of a spreadsheet's tree as the paste sees it: a collection level
// (kind 1) of items of one container number.
struct Container_level {
  std::uint16_t kind = 1;
  std::uint16_t container = 0;
  std::vector<Paste_specification> specifications;  // the last one is used
};

// The containers a spreadsheet's tree shows, level by level, and its root
// container (null: none).
struct Containers_stack {
  std::vector<Container_level> levels;
  qItem* root = nullptr;
  // The level that takes a request at the root: the first collection level
  // whose last paste target names the request's kind; null when none.
  [[nodiscard]] const Paste_specification* find_level(std::uint32_t request) const;
};

namespace paste_request {
inline constexpr std::uint32_t at_selection = 0x01;
inline constexpr std::uint32_t at_point = 0x02;
inline constexpr std::uint32_t at_point_too = 0x40;
}  // namespace paste_request

namespace paste_result {
inline constexpr std::uint8_t in_group = 0x10;  // the point lay past the rows
}  // namespace paste_result

// Where pasted or dropped items go. The request (its flags and point, in
// client pixels) comes from the caller; the destination fills the rest.
struct Paste_destination_info {
  std::uint32_t request_flags = 0;
  std::int32_t point[2] = {0, 0};
  std::uint8_t result_flags = 0;
  qItem* container = nullptr;  // the item into which the items go
  const Paste_specification* target = nullptr;  // the collection and type of the new items
  std::int16_t index = -1;
  std::int32_t position[2] = {0, 0};
  qItem* target_item = nullptr;  // the item of the row dropped on
  // Empties the destination; the request and the result flags stay.
  void reset() noexcept {
    container = nullptr;
    target = nullptr;
    index = -1;
    position[0] = position[1] = 0;
    target_item = nullptr;
  }
};

// A spreadsheet table as the receiver of a paste.
class Clipboard_paste_destination {
public:
  virtual ~Clipboard_paste_destination() = default;
  // 1 filled, 2 refused, 3 no level takes the request.
  virtual int get_paste_destination(std::uint32_t request, Paste_destination_info& info) = 0;
};

}  // namespace kernel

// What the presenter asks of the table, the holder and the kernel's Basic,
// and the records its operations take from the window.
//
// The table is the presenter's `iPresenter_table`: owner item, item actions, containers, the paste
// destination and the update target. The expand-to-level commands ask their level through an
// `iLevel_prompt`: the control's modal dialog (`Expand_to_level_dialog`, template 457 in
// `expand_level_dialog.rc`, linked into `kavra.exe` as its own resource object); natively a test's
// prompt.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/presentation/presentation_codes.h"
#include "platform/kernel/tree_data/data_set_manipulator.h"
#include "platform/zoZE010/variant.h"

namespace kernel {
class iTable_spreadsheet;
}

namespace kernel {
class iSelection_container;
}
class User_assistance_interface;

// The host's item-action record.
struct Item_actions {
  std::string action;             // run on the host's items
  std::string override_action;    // runs instead when not empty
  std::uint32_t click_mark = 0;   // kept by the selection after every selection
  std::string new_item;           // F3 and "r": the new item, self = the host's owner item
  std::string new_sub_item;       // F4 and "s"
  std::string delete_expression;  // Delete and ".": runs with self = the item
};

// The table and its holder, as the presenter reaches them.
class iPresenter_table {
public:
  virtual ~iPresenter_table() = default;
  // The item of the host's sensors container: the context of creation expressions.
  [[nodiscard]] virtual kernel::qItem* get_owner_item() const { return nullptr; }
  // Null for a host without actions (a combo's drop-down).
  [[nodiscard]] virtual const Item_actions* get_item_actions() const { return nullptr; }
  // The selected items of the host's bound client, in order; false when the host is not bound.
  virtual bool get_bound_selection(std::vector<kernel::qItem*>& out) const { return false; }
  [[nodiscard]] virtual kernel::iSelection_container* get_selection_container() const { return nullptr; }
  // The containers the spreadsheet's tree shows; null when none.
  [[nodiscard]] virtual const kernel::Containers_stack* containers_stack() const { return nullptr; }
  [[nodiscard]] virtual kernel::Clipboard_paste_destination* as_paste_destination() { return nullptr; }
  // Rebuilds the graphics columns after a change of the columns preset; the
  // answer of the column refresh.
  virtual int refresh_columns() { return 0; }
  // The window that receives the spreadsheet's update commands; null: none.
  [[nodiscard]] virtual User_assistance_interface* update_target() const { return nullptr; }
  // The property explorer of the window's frame repaints its info bar.
  virtual void invalidate_info_bar() {}
  // A pair of values and a length the table keeps for its users.
  virtual void set_cell_pair(std::int32_t a, std::int32_t b) noexcept {
    (void)a;
    (void)b;
  }
  [[nodiscard]] virtual std::array<std::int32_t, 2> cell_pair() const noexcept { return {1, 1}; }
  virtual void set_extent(std::int32_t himetric) noexcept { (void)himetric; }
  [[nodiscard]] virtual std::int32_t extent() const noexcept { return 0; }
};

// Basic on the calling thread for the presenter: statements that write the
// store, evaluations, the variables the presenter binds, and the system
// object's commands. Every edit is one transaction of the calling store
// thread: what the statements of an edit change is committed once when the
// edit ends; a statement that fails takes back what it changed.
class iPresenter_script {
public:
  virtual ~iPresenter_script() = default;
  // Runs statements with self = item and, when given, UserInput = the input.
  // False (the changes taken back) when Basic raises; `error` tells why.
  virtual bool execute(std::string_view statements, kernel::qItem* self, const variant* user_input,
                       std::string& error) = 0;
  // The value of an expression with self = item.
  virtual bool evaluate(std::string_view expression, kernel::qItem* self, variant& out, std::string& error) = 0;
  // The item an expression gives; null when it fails or gives none.
  virtual kernel::qItem* evaluate_item(std::string_view expression, kernel::qItem* self) = 0;
  // The elements of the collection an expression gives; false when it
  // fails or gives no collection.
  virtual bool evaluate_elements(std::string_view expression, kernel::qItem* self, std::vector<variant>& out,
                                 std::string& error) {
    (void)expression;
    (void)self;
    out.clear();
    error = "no collections";
    return false;
  }
  // The same, and the store item and collection property the collection is
  // when it is one (`owner` null when it is not).
  virtual bool evaluate_collection(std::string_view expression, kernel::qItem* self, std::vector<variant>& out,
                                   kernel::qItem_ptr& owner, std::string& member, std::string& error) {
    owner = kernel::qItem_ptr();
    member.clear();
    return evaluate_elements(expression, self, out, error);
  }
  // The kernel's information on the property a property path names, read
  // against the item's type; false when the expression is none of its paths.
  virtual bool property_info(std::string_view expression, kernel::qItem* self, kernel::SPropertyInfo& info) {
    (void)expression;
    (void)self;
    info = {};
    return false;
  }
  // The association list of the reference property a path names: the items
  // it may refer to, with the property's information; false when the path
  // names no reference property.
  virtual bool association_elements(std::string_view expression, kernel::qItem* self, std::vector<variant>& out,
                                    kernel::SPropertyInfo& info, std::string& error) {
    (void)expression;
    (void)self;
    out.clear();
    info = {};
    error = "no associations";
    return false;
  }
  // An object variable ("Target", "treeselecton", the chosen item); null: Nothing.
  virtual void set_item_variable(std::string_view name, kernel::qItem* item) = 0;
  // The kernel's selection variables for the item.
  virtual void set_selection_variables(kernel::qItem* item) { (void)item; }
  // The system object's commands.
  virtual void goto_item(kernel::qItem& item) { (void)item; }
  virtual void popup_item(kernel::qItem& item) { (void)item; }
  // The "kavraTools" hook after a sort: calls operation 4 of its type with
  // the arguments; false when there is no such hook.
  virtual bool call_tools_operation(int operation, const std::vector<variant>& arguments) {
    (void)operation;
    (void)arguments;
    return false;
  }
  // Brackets of one edit; nested edits join the outer one.
  virtual void begin_edit() = 0;
  virtual void end_edit() = 0;
};

// The variables the presenter binds.
namespace presenter_variable {
inline constexpr std::string_view target = "Target";
inline constexpr std::string_view chosen = "choice";
inline constexpr std::string_view tree_select = "treeselecton";
}  // namespace presenter_variable

// One edit of the store through a script (nothing without one).
class Presenter_edit {
public:
  explicit Presenter_edit(iPresenter_script* script) : m_script(script) {
    if (m_script) m_script->begin_edit();
  }
  Presenter_edit(const Presenter_edit&) = delete;
  Presenter_edit& operator=(const Presenter_edit&) = delete;
  ~Presenter_edit() {
    if (m_script) m_script->end_edit();
  }

private:
  iPresenter_script* m_script;
};

// The record a command comes with: the clicked window row for the expander
// commands.
struct Command_record {
  std::int32_t reserved = 0;
  std::int32_t row = -1;
};

// Key command words: the command in the top byte, the modifiers in bits 8..23.
namespace command_word {
inline constexpr std::uint32_t shift = 0x200, ctrl = 0x400;
inline constexpr std::uint32_t first_row = 0x01, last_row = 0x02, first_column = 0x03, last_column = 0x04,
                               next_column = 0x05, previous_column = 0x06, row_up = 0x07, row_down = 0x08,
                               page_up = 0x09, page_down = 0x0A, parent_row = 0x0B, select_all = 0x11, cancel = 0x12,
                               expand_current = 0x21, collapse_current = 0x22, expand_row = 0x23, collapse_row = 0x24,
                               confirm = 0x31, new_item = 0x41, new_sub_item = 0x42, delete_item = 0x51;
[[nodiscard]] constexpr std::uint32_t make(std::uint32_t command, std::uint32_t modifiers = 0) noexcept {
  return (command << 24) | (modifiers & 0xffff00);
}
[[nodiscard]] constexpr std::uint32_t command_of(std::uint32_t word) noexcept { return word >> 24; }
}  // namespace command_word

// The drop-down list a combo cell opens, as its listener describes it.
struct Combo_popup_definition {
  static constexpr std::int32_t kind_presenter_list = 528;
  static constexpr std::uint32_t fixed_table = 0x5, item_list = 0xC, none_entry = 0x40, own_display = 0x200;
  // A list that is a table of rows (bit 0) the presenter fills and keeps
  // between openings (bit 1): `list_table`, its columns the list's.
  static constexpr std::uint32_t table_rows = 0x1, kept_table = 0x2, kept_list_table = table_rows | kept_table;
  std::int32_t list_kind = 0;
  std::uint32_t list_flags = 0;
  const struct Fixed_table* table = nullptr;
  kernel::iTable_spreadsheet* list_table = nullptr;
  kernel::qItem* context_item = nullptr;
  kernel::qItem* value_item = nullptr;
  std::string source_text;
  std::string select_action;
  std::string presentation_key;
  std::string columns_source;
  std::string filter_text;
  std::string new_data_action;
  std::string options_item_source;
  std::string order_by_text;
  // The expression of a collection made in Basic (empty for any other list).
  std::string collection_text;
  variant collection;
  // The entries of a collection list, in its order.
  std::vector<variant> entries;
  // The store item whose collection property the list's collection is, and
  // that property; null when it is none.
  kernel::qItem_ptr collection_owner;
  std::string collection_member;
  // The type every stored item of which the entries are (a reference's
  // list); null when they are any other list.
  const kernel::qType* entries_type = nullptr;
  // The row taken from a table of values (-1 none) and the value it shows
  // (its column's).
  std::int32_t chosen_row = -1;
  variant chosen_value;
};

// A one-column list of fixed values (patterns, lines, fonts).
struct Fixed_table {
  std::string column_name;  // "Pattern", "Line", "Font"
  std::int32_t width = 3000;
  kernel::Cell_type cell_type = kernel::Cell_type::automatic;
  std::vector<variant> rows;
};

// The table a combo drop-down opens for patterns, lines and installed fonts.
const Fixed_table& build_pattern_table();
const Fixed_table& build_line_table();
// The installed fonts (the program installs the list; empty without one).
const Fixed_table& build_installed_fonts_table();
void set_installed_fonts(std::vector<std::string> fonts);

struct Combo_cell {
  std::int32_t column = 0;
  std::int32_t row = 0;
};

// The presenter as the listener of a combo drop-down.
class Combo_presenter {
public:
  virtual ~Combo_presenter() = default;
  virtual bool describe_combo_list(Combo_popup_definition& definition, const Combo_cell& cell) = 0;
  virtual bool run_choice_action(Combo_popup_definition& definition) = 0;
  virtual bool choose_row_item(Combo_popup_definition& definition, const Combo_cell& cell) = 0;
  // The entries of a collection made in Basic evaluated again for the
  // edited row's item; false (the entries kept) for any other list.
  virtual bool list_entries_again(Combo_popup_definition& definition) = 0;
};

// A printed page of the rows (zero-filled by the caller before each call).
struct Print_page_record {
  std::int32_t reserved = 0;
  std::int32_t page_rect[4] = {0, 0, 0, 0};  // left, top, right, bottom, HIMETRIC
  std::int32_t extent_after = 0;
  std::int32_t extent_before = 0;
  std::uint8_t last_page = 0;
  std::uint8_t no_further_page = 0;
};

// A page of rows of the print: the number of its first row and how many rows it holds.
struct Print_row_page {
  long first_row = 0;
  int rows = 0;
  friend bool operator==(const Print_row_page&, const Print_row_page&) = default;
};

// A column drag of the window: its state, the cells it goes from and to, and the tracker.
struct Column_drag_state {
  std::int32_t last_distance = 0;
  std::uint8_t wider_neighbour = 0;
  std::uint8_t swapped = 0;
};
struct Column_drag_cell {
  std::int32_t column = 0;
  std::int32_t rect[4] = {0, 0, 0, 0};  // HIMETRIC
  // The view: pixels per HIMETRIC of its layout.
  std::int32_t zoom = 10000;
  std::int32_t ratio_x = 10000;  // pixel-to-HIMETRIC ratio per 10000
  std::int32_t origin_x = 0;
  std::int32_t layout_width = 0;
  bool mirrored = false;
  std::int32_t view_offset = 0;
};
struct Column_drag_tracker {
  std::int32_t rect[4] = {0, 0, 0, 0};  // pixels
  std::int32_t saved[4] = {0, 0, 0, 0};
  std::int32_t column = 0;
};

// Asks the user for the level of an expansion ("Expand to level: ").
class iLevel_prompt {
public:
  virtual ~iLevel_prompt() = default;
  // False on Cancel; the text typed otherwise.
  virtual bool ask_level(std::string& text) = 0;
};

// The level a typed text gives: a signed decimal number from the start
// (leading blanks skipped, an optional sign, up to the first non-digit); 0
// when it does not begin with a number.
[[nodiscard]] std::int32_t level_from_text(std::string_view text) noexcept;

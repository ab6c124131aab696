// User operations: commands a store defines for its entity types
// ("UserOperation" items with a caption, a kind, Basic texts for their
// condition, state and action, and nested operations). Each type keeps a menu
// table of entries in depth-first order and a navigation table that pulls the
// operations of a related item into its menu; both are built from the store's
// definitions. The kernel gathers the entries that apply to an item (with its
// container and the selection), tells their state, and runs one as one undo
// step with its loops bounded.
//
// Definitions: a type's "sysEntityType" item (its "TypeName" the type's name)
// holds in "UserOperationTypeRef" one item whose "ContextOperations" are the
// type's top-level operations and whose "NavigationTo" its navigation
// definitions; "UserOperationBaseTypeRef" items let a derived type show the
// operations of its base type.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/object_model/q_value.h"
#include "platform/kernel/object_model/type_item.h"

class Viz_interpreter;
class qThread;

namespace kernel {

class qItem;
class qStore;
class qType;

namespace uo_names {
inline constexpr std::string_view operation_type = "UserOperation";
inline constexpr std::string_view type_ref_type = "UserOperationTypeRef";
inline constexpr std::string_view base_type_ref_type = "UserOperationBaseTypeRef";
inline constexpr std::string_view entity_type_type = "sysEntityType";
inline constexpr std::string_view phase_variable = "uoPhase";
}  // namespace uo_names

// Kind codes: 0 opens a group (of the following entries of greater or equal
// depth that are no group headers), 30 a sub-menu (of the following entries of
// greater depth); any other code is an operation that runs.
namespace uo_kind {
inline constexpr std::int32_t group_header = 0;
inline constexpr std::int32_t navigation = 20;  // its action answers the item to show
inline constexpr std::int32_t submenu_header = 30;
}  // namespace uo_kind

// The context kind an entry is gathered with.
namespace uo_context {
inline constexpr std::int32_t item = 1;
inline constexpr std::int32_t container = 2;
inline constexpr std::int32_t navigated = 4;  // added: it came through a navigation definition
}  // namespace uo_context

// Gathering modes passed to the state test.
namespace uo_mode {
inline constexpr std::int32_t item = 1;
inline constexpr std::int32_t no_item = 256;
inline constexpr std::int32_t item_is_container = 257;
}  // namespace uo_mode

// The state of an entry in a context: only `shown` entries are offered.
namespace uo_state {
inline constexpr std::int32_t shown = 0;
inline constexpr std::int32_t hidden = 2;  // the precondition is false, or the state text says so
inline constexpr std::int32_t failed = 3;  // the precondition or state text raised an error
}  // namespace uo_state

namespace uo_flags {
inline constexpr std::int32_t always_shown = 0x200;
inline constexpr std::int32_t multi_context = 0x800;
}  // namespace uo_flags

// Loop turns a user operation's Basic may take before it is stopped.
inline constexpr std::uint64_t user_operation_loop_bound = 1'000'000;

struct User_operation_info {
  std::int32_t id = 0;
  std::int32_t kind = 1;
  std::string caption;
  std::string precondition;
  std::string expression;
  std::string state_expression;
  std::string source_expression;
  std::string icon_expression;
  std::int16_t depth = 0;
  std::int32_t visibility_mask = 0;
  bool visibility_bit = false;  // bit 0 of the mask
  std::int32_t icon_key = 0;
  std::int32_t flags = 0;
  std::int32_t context_kind = 0;  // written when gathered
  [[nodiscard]] bool is_header() const noexcept {
    return kind == uo_kind::group_header || kind == uo_kind::submenu_header;
  }
};

struct User_operation_assoc {
  std::int32_t after_operation_id = 0;
  std::string path;
  std::string condition;
  std::int32_t insert_mode = 1;  // 1: at the end; else after the anchor
};

struct User_operation_tables {
  std::int32_t type_id = 0;
  std::vector<User_operation_info> menu;
  std::vector<User_operation_assoc> navigation;
};

// The items an entry was gathered for: the first one, and with a multiple
// selection the further ones it runs on too.
struct Multicontext_evaluator {
  Item_id first;
  std::vector<Item_id> further;
  bool multi = false;
  bool multi_context_flag = false;  // the entry's flag 0x800
};

class Operation_id_to_item {
public:
  [[nodiscard]] Multicontext_evaluator* look_up(std::int32_t id);
  void set(std::int32_t id, Multicontext_evaluator evaluator) { m_map[id] = std::move(evaluator); }
  void remove(std::int32_t id) { m_map.erase(id); }
  void clear() noexcept { m_map.clear(); }
  [[nodiscard]] std::size_t size() const noexcept { return m_map.size(); }

private:
  std::map<std::int32_t, Multicontext_evaluator> m_map;
};

// Points into the per-type tables, in display order.
using Operation_list = std::vector<const User_operation_info*>;

// Where a menu is asked for: the item under the pointer (null: none), the
// container it is shown in, the selection when the item is part of one
// (empty: the item alone) and whether that selection was made as a multiple one.
struct Operation_context {
  qItem* item = nullptr;
  qItem* container = nullptr;
  std::vector<qItem*> selection;
  bool multi_selection = false;
};

// The outcome of a run.
struct Operation_run {
  bool ok = false;
  std::string error;  // why it failed (nothing was changed then)
};

// One line of a menu built from an operation list.
struct Operation_menu_entry {
  enum Kind : std::uint8_t { command, separator, popup_begin, popup_end };
  Kind kind = command;
  std::int32_t index = -1;  // into the list, for a command
  std::string text;
  friend bool operator==(const Operation_menu_entry&, const Operation_menu_entry&) = default;
};

class UOKernel {
public:
  UOKernel(qStore& store, Viz_interpreter& interpreter) noexcept : m_store(&store), m_interpreter(&interpreter) {}
  UOKernel(const UOKernel&) = delete;
  UOKernel& operator=(const UOKernel&) = delete;

  [[nodiscard]] qStore& store() const noexcept { return *m_store; }
  [[nodiscard]] Viz_interpreter& interpreter() const noexcept { return *m_interpreter; }

  // ---- tables
  // The {base type id, derived type id} records of the "UserOperationBaseTypeRef"
  // items whose "ShowOperations" is not 0, in their order.
  void load_type_inheritance();
  [[nodiscard]] const std::vector<std::pair<std::int32_t, std::int32_t>>& type_inheritance() const noexcept {
    return m_inheritance;
  }
  // Rebuilds the type's two tables from its definitions; its base types' top
  // operations follow its own. Null for a type the store does not know.
  const User_operation_tables* build_type_menus(const qType& type);
  // The tables of a type, built on first use (null: the type is unknown).
  [[nodiscard]] const User_operation_tables* tables_of(const qType& type);
  [[nodiscard]] bool has_type_menu(const qType& type) { return tables_of(type) && !tables_of(type)->menu.empty(); }
  // Forgets every table (the definitions changed); lists made before point nowhere.
  void invalidate() noexcept;

  // ---- state
  // shown when the entry's precondition holds on the item (or it has none) and
  // its state text (when it has one) answers 0; errors count as failed, with
  // last_state_error() telling why.
  [[nodiscard]] std::int32_t get_operation_state_in_current_context(const User_operation_info& entry, qItem* item,
                                                                    qItem* container, std::int32_t mode, bool merge);
  [[nodiscard]] const std::string& last_state_error() const noexcept { return m_state_error; }

  // ---- gathering
  // Clears list and map and fills them with the entries of the context (the
  // tables built again first when the store changed since they were): the
  // item's (or the selection's: only entries shown for all of its items, and
  // none when its items are of different types), those of its navigation
  // targets, then the container's unless the selection is a multiple one.
  void collect_context_operations(const Operation_context& context, Operation_list& list, Operation_id_to_item& map);
  // The context of the cursor item: the item the focus activator activated
  // last, else its pending one (none when neither is an item of the store).
  [[nodiscard]] Operation_context cursor_context() const;
  void collect_item_operations(qItem& item, std::int32_t context_kind, std::int32_t mode, Operation_list& list,
                               Operation_id_to_item& map, std::int32_t insert_mode, std::int32_t after_id,
                               bool follow_navigation, bool merge, qItem* container);

  // ---- running
  // Runs the entry's action on each item of the evaluator (self the item) as
  // one undo step of the thread; a Basic error or a loop past its bound takes
  // back what the run changed and answers the error. Each successful run is
  // told to on_executed.
  Operation_run ExecuteOperation(const User_operation_info& entry, const Multicontext_evaluator& items, qThread* thread);
  std::function<void(std::int32_t operation)> on_executed;
  // The item a navigation entry's action answers for the first item of the
  // evaluator, read without changing the store; null (with the reason in
  // `error`) when it answers none or fails.
  qItem* NavigationResult(const User_operation_info& entry, const Multicontext_evaluator& items, std::string& error);

  // The Basic variable "uoPhase": 257 when the phase is the last one, else 1;
  // nothing when last is 0.
  void set_operation_phase(std::int32_t phase, std::int32_t last);

private:
  const User_operation_tables* find_tables(std::int32_t type_id) const;
  void merge_type_menu(qItem& item, const User_operation_tables& tables, std::int32_t context_kind,
                       std::int32_t mode, Operation_list& list, Operation_id_to_item& map, std::int32_t insert_mode,
                       std::int32_t after_id, bool merge, qItem* container);
  qItem* navigation_target(qItem& item, const User_operation_assoc& record);

  qStore* m_store;
  Viz_interpreter* m_interpreter;
  std::vector<std::pair<std::int32_t, std::int32_t>> m_inheritance;
  bool m_inheritance_loaded = false;
  std::uint64_t m_tables_stamp = 0;  // the store's change count the tables were built at
  // Kept sorted by type id.
  std::vector<User_operation_tables> m_tables;
  std::string m_state_error;
};

// The operations of one context menu, kept from its making to the command
// chosen: copies of the entries with the items they run on, so that what
// runs while the menu is open cannot leave it pointing nowhere.
class Operation_menu_session {
public:
  static constexpr std::int32_t first_command = 40000;
  static constexpr std::size_t max_commands = 10000;  // further entries are left out

  // The menu of the context, its commands numbered from first_command (in
  // `index`); empty when the context offers no operation.
  std::vector<Operation_menu_entry> make(UOKernel& kernel, const Operation_context& context);
  [[nodiscard]] bool owns(int command) const noexcept;
  // Runs the command's operation (of the menu made last) as one undo step.
  Operation_run run(int command, qThread* thread);
  void clear() noexcept;

private:
  UOKernel* m_kernel = nullptr;
  std::vector<User_operation_info> m_entries;
  std::vector<Multicontext_evaluator> m_items;
};

// The session of the context menus of the program's windows: one menu is open at a time.
[[nodiscard]] Operation_menu_session& context_menu_operations();

// The user operations of a store's document, through the finder the program
// installs (null: none, or no finder).
using User_operations_finder = UOKernel* (*)(qStore& store);
void set_user_operations_finder(User_operations_finder finder) noexcept;
[[nodiscard]] UOKernel* user_operations_of(qStore& store);

// Index of the first entry after the members of the header at `header`.
[[nodiscard]] std::size_t skip_operation_members(const std::vector<User_operation_info>& menu, std::size_t header);

// Whether a navigation path is evaluated with "self." put in front: its first
// token is a name other than "self".
[[nodiscard]] bool path_needs_self(std::string_view path);

// The menu of a list: an entry per operation, sub-menus for sub-menu headers
// (their members the following entries of greater depth), a separator before
// a group header's members (the caption of a group is not shown), none at
// either end and never two together; empty sub-menus are left out.
[[nodiscard]] std::vector<Operation_menu_entry> operation_menu(const Operation_list& list);

}  // namespace kernel

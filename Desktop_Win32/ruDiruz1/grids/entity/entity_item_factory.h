// The item factory behind every entity grid: the column table read from the
// grid's stored definition (or made from the listed type's properties), the
// rows from its data source evaluated on the grid's item, and the
// sensor-bound cell of every shown row and column. A change of the listed
// collection reaches the grid through the factory's collection sensor.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grids/entity/entity_factory_column.h"
#include "grids/entity/grid_settings_remote.h"
#include "grids/entity/row_sync.h"
#include "platform/kernel/binding/fit_client.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/vqgrd/vq_grid.h"

namespace kernel {
class CGridTypeDef;
class qItem;
class qCollection;
struct Clipboard_dnd_contract;
class qType;
}  // namespace kernel
class Viz_interpreter;

// What loading a stored definition found wrong; the grid loads what it can.
struct Grid_definition_report {
  std::vector<std::string> problems;
  [[nodiscard]] bool ok() const noexcept { return problems.empty(); }
};

// Branch states of a tree row.
namespace node_state {
inline constexpr int leaf = 0;
inline constexpr int expanded = 2;
inline constexpr int collapsed = 4;
}  // namespace node_state

// The lines of a tree row's own branch, drawn from its expand box's centre.
namespace tree_line {
inline constexpr std::uint32_t up = 0x1;     // to the row above (a sibling or the parent)
inline constexpr std::uint32_t right = 0x2;  // to the item
inline constexpr std::uint32_t down = 0x4;   // to the next sibling
inline constexpr std::uint32_t left = 0x8;
}  // namespace tree_line

// What the tree column draws of a row: its depth (1 for the first level),
// the ancestors' branch lines running through it (bit i: the line of level
// i, the column of the boxes of depth i + 1), its own box's lines and its
// branch state.
struct Tree_view_info {
  int depth = 0;
  std::uint32_t level_lines = 0;
  std::uint32_t box_lines = 0;
  int state = 0;
};

// The rows of an entity grid: the store items its data source lists, and in
// a tree grid the children of the open rows below them, one level deeper.
class Entity_row_port final : public vqgrd::CVQDocPort {
public:
  struct Row {
    kernel::qItem_ptr item;
    int depth = 0;
    // in a tree a row not yet shown counts as collapsed: its cell reads
    // whether it has children
    int state = node_state::leaf;
  };
  [[nodiscard]] int GetCount() const override { return static_cast<int>(m_rows.size()); }
  [[nodiscard]] kernel::qItem* item_at(int pos) const;
  [[nodiscard]] const Row* row(int pos) const;
  [[nodiscard]] int position_of(const kernel::qItem& item) const;
  void assign(std::vector<kernel::qItem_ptr> items);
  void assign_rows(std::vector<Row> rows) { m_rows = std::move(rows); }
  [[nodiscard]] const std::vector<Row>& rows() const noexcept { return m_rows; }
  // The rows below `pos` one level deeper; the row becomes expanded.
  void insert_children(int pos, const std::vector<kernel::qItem_ptr>& children, bool has_grandchildren_unknown);
  // Removes the rows of the branch below `pos`; the row becomes collapsed.
  void remove_children(int pos);
  void set_state(int pos, int state);
  // The row's lines and depth as the tree column draws them.
  [[nodiscard]] Tree_view_info view_info(int pos) const;
  // The row of the parent of a row's item (-1 at the first level).
  [[nodiscard]] int parent_of(int pos) const;
  // The items of the open branches, parents before their children.
  [[nodiscard]] std::vector<kernel::qItem_ptr> expanded_items() const;

private:
  // Whether a row of that depth follows `pos` before the rows go above it.
  [[nodiscard]] bool continues_below(int pos, int depth) const;
  std::vector<Row> m_rows;
};

// Bits of a grid's settings flags.
namespace grid_settings_flag {
inline constexpr std::uint32_t no_settings = 0x4;  // "_ppNoSettings": the listed type's columns, no stored definition
}  // namespace grid_settings_flag

// Bits of a grid's flags (its control definition's).
namespace entity_grid_flag {
inline constexpr std::uint32_t no_clipboard = 0x200;  // copy, cut and paste do nothing
}  // namespace entity_grid_flag

// Commands of the entity grid's context menu.
namespace entity_grid_menu {
inline constexpr int add_element = 33138;     // "Add &Element\tF3"
inline constexpr int delete_element = 33016;  // "Delete element\tDel"
inline constexpr int copy = 32830;            // "&Copy"
inline constexpr int cut = 32829;             // "C&ut"
inline constexpr int paste = 32831;           // "&Paste"
inline constexpr int columns = 33139;         // "&Columns...": the settings' dialog, else a reload
inline constexpr int sort_by = 33033;         // "&Sort by...": the sort dialog
inline constexpr int filter_find = 33072;     // "&Filter/Find...": the filter and find dialog
inline constexpr int find_item = 33080;       // "Find Item...": the row of an item by its text
}  // namespace entity_grid_menu

// The entries a tree cell adds to the menu (those the grid's menu lacks).
namespace tree_cell_menu {
inline constexpr int cut = 32829;          // "Cut\tCtrl+X"
inline constexpr int copy = 32830;         // "Copy\tCtrl+C"
inline constexpr int paste = 32831;        // "Paste\tCtrl+V"
inline constexpr int delete_item = 32832;  // "Delete\tDel"
inline constexpr int new_element = 32781;  // "&New element\tF3": a child of the row's item
inline constexpr int expand = 32827;       // "Expand": the focused row opens
inline constexpr int collapse = 32828;     // "Collapse": the focused row closes
}  // namespace tree_cell_menu

// A column a user sort can name: its name and its title.
struct Entity_sort_column {
  std::string name, title;
};

// The rows of a grid as the clipboard carries them: their items and their
// cells' texts under the shown columns' titles.
struct Entity_grid_rows {
  std::vector<kernel::qItem_ptr> items;
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> cells;
  // A header line of the titles, then one line per row; every field is
  // followed by a tab and has its tabs and line breaks made spaces.
  [[nodiscard]] std::string tab_text() const;
};

// Commands an entity grid's factory handles (OnCommand).
namespace entity_grid_command {
inline constexpr int new_text_column = vqgrd::grid_menu_command::new_text_column;  // showing "<Enter expression>"
inline constexpr int new_expression_column = vqgrd::grid_menu_command::new_column;  // an empty expression
inline constexpr int insert_header_row = vqgrd::grid_menu_command::insert_header_row;
inline constexpr int remove_header_row = vqgrd::grid_menu_command::remove_header_row;
// the columns read again from the stored definition (or its settings), then
// every row; a script's grid refresh, for a definition of any type
inline constexpr int reload_from_definition = 33142;
}  // namespace entity_grid_command

// Extra header and footer rows, counted by menu rows (0 the title row, the
// header rows, H - F + 1 any data row, then the footer rows): h counts the
// footer rows too. The header cells' expressions move with their rows.
// False (nothing changed) for a row outside them or the title row removed.
bool insert_header_row(int menu_row, int& header_rows, int& footer_rows, Entity_column_table& table);
bool remove_header_row(int menu_row, int& header_rows, int& footer_rows, Entity_column_table& table);

// The row a context menu counts as opened on, from the grid row under it (0
// the title row, then the extra header rows, the data rows and the footer
// rows) with h extra header rows of which f are footer rows: a header row
// itself; any data row the row after the last extra header row; a footer
// row its place among the footer expressions' rows.
[[nodiscard]] int context_menu_row(int grid_row, int header_rows, int footer_rows, int grid_row_count) noexcept;

class CEntityItemFactory : public vqgrd::CVQItemFactory, public CFitClient {
public:
  static iSensor_class& sensor_class();
  // Sensor ids of the factory's class.
  static constexpr std::int32_t doc_port_sensor = 0, collection_sensor = 1, commands_sensor = 10, preset_sensor = 11;

  CEntityItemFactory(const kernel::qType* entity_type, std::int32_t property_mask = -1);
  ~CEntityItemFactory() override;

  // --- the stored definition and the columns ---
  void SetGridTypeItem(kernel::qItem* item);
  [[nodiscard]] kernel::qItem* GetGridTypeItem() const noexcept { return m_grid_type.get(); }
  // Reads the stored definition into the column table (replacing it); what
  // was wrong in it is reported, never fatal.
  void LoadState();
  [[nodiscard]] const Grid_definition_report& load_report() const noexcept { return m_report; }

  // --- the kernel's grid-type definition ---
  // Given by the dialog (not owned, may be null), with the number of the
  // definition item. While it is usable (bound and working) and the grid
  // keeps settings, the columns come from it and the user's widths, moves
  // and columns dragged out go back to it.
  void SetGridTypeDef(kernel::CGridTypeDef* definition) noexcept { m_grid_type_def = definition; }
  [[nodiscard]] kernel::CGridTypeDef* GetGridTypeDef() const noexcept { return m_grid_type_def; }
  void SetGridTypeId(std::int32_t id) noexcept { m_grid_type_id = id; }
  [[nodiscard]] std::int32_t GetGridTypeId() const noexcept { return m_grid_type_id; }
  // The preset value whose context settings the grid shows ("" none yet).
  [[nodiscard]] const std::string& GetContextSettingsName() const noexcept { return m_context_settings_name; }
  [[nodiscard]] bool grid_type_def_usable() const noexcept;
  // Every column made anew from the definition: its columns in its order
  // (the hidden ones after the shown), widths, fixed columns, header and
  // footer rows and their cells' expressions.
  void ApplyGridTypeDef(kernel::CGridTypeDef& definition);
  // Columns that stay when the grid scrolls sideways (the definition's, less its hidden ones).
  [[nodiscard]] int GetFixedColNumber() const override { return m_fixed_columns; }
  // Columns for every property of the entity type (and the item column).
  void AddGeneratedColumns(const kernel::qType& type, std::int32_t mask, const std::string& prefix);
  [[nodiscard]] Entity_column_table& columns() noexcept { return m_columns; }
  [[nodiscard]] const kernel::qType* GetEntityType() const noexcept { return m_type; }
  void SetReadOnly(bool on) noexcept { m_read_only = on; }
  // A disabled grid is read-only as well, whatever its own flag says; the
  // user still scrolls, selects, sorts and copies.
  void SetDisabled(bool on) noexcept { m_disabled = on; }
  [[nodiscard]] bool IsDisabled() const noexcept { return m_disabled; }
  void SetSettingsFlags(std::uint32_t bit, bool on) noexcept {
    m_settings_flags = on ? m_settings_flags | bit : m_settings_flags & ~bit;
  }
  [[nodiscard]] std::uint32_t GetSettingsFlags() const noexcept { return m_settings_flags; }
  [[nodiscard]] bool IsReadOnly() const noexcept { return m_read_only || m_disabled; }
  // The stored preset named shown: its columns in its order and widths, the
  // others hidden. A name differing from the current preset's is applied;
  // false with last_error() when no preset has it.
  bool SelectPreset(const std::string& name);
  // The expression naming the preset to show, evaluated on the grid's item
  // (followed: a new value switches the preset), and the expression of the
  // grid's commands (1: the preset again and every row reread).
  void SetPresetExpression(const std::string& expression);
  void SetCommandsExpression(const std::string& expression);
  void ApplyPreset(const vqgrd::Grid_preset& preset) override;
  // Runs presentation code on a column: "_ppReset" first when asked (and the
  // repository defines it), then the code, then the column's "_pp" variables
  // are read into the record. Without code nothing is read. What the code
  // raises is kept in last_error(); the variables are read as they are.
  void ApplyPresentationCode(CEntityFactoryColumn& column, const std::string* code, bool reset_first);
  // The presentation type of a presentation name; -1 when it names none.
  [[nodiscard]] static std::int32_t GetPresentationType(std::string_view name);

  // --- the rows ---
  // The data source: an expression of the grid's item giving the listed items.
  void SetDataSourceText(std::string expression);
  [[nodiscard]] const std::string& GetDataSourceText() const noexcept { return m_source; }
  // The grid's own item (the source is evaluated on it); without one, the
  // item of the server the factory is linked to (its page's).
  void SetRootItem(kernel::qItem* item);
  [[nodiscard]] kernel::qItem* root() const;
  void on_data_server_changed() override;
  // Evaluates the source anew and refreshes the grid; false with the error when it lists nothing.
  bool ReloadRows();
  [[nodiscard]] Entity_row_port& doc_port() noexcept { return m_port; }
  // A tree grid: the expression of a row item's children (empty: a flat grid).
  void SetTreeChildren(std::string expression) { m_children = std::move(expression); }
  [[nodiscard]] bool is_tree() const noexcept { return !m_children.empty(); }
  // Opens or closes the branch of a row; false for a row without children.
  bool ToggleNode(int row);
  bool ExpandNode(int row);
  bool CollapseNode(int row);
  // The children of a row's item read again (they changed elsewhere), and
  // those of every open branch: an open branch shows them, a closed row
  // whether it has any; false when nothing changed.
  bool RefreshBranch(int row);
  // Moves the grid's focus to the row, in the focused column.
  bool FocusTreeRow(int row);
  [[nodiscard]] const std::string& tree_children() const noexcept { return m_children; }
  // The arrows a tree cell takes: plain Left and Right when the grid shows
  // one column, else only with Shift.
  [[nodiscard]] int tree_arrow_options() const { return GetColNumber() == 1 ? 3 : 48; }
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }

  // --- CVQItemFactory ---
  // Without a preset every column shows; with one, the columns it names (first in the table).
  [[nodiscard]] int GetColNumber() const override {
    return m_shown_columns < 0 ? m_columns.size() : std::min(m_shown_columns, m_columns.size());
  }
  [[nodiscard]] int GetRowNumber() const override { return m_port.GetCount(); }
  [[nodiscard]] std::string GetColumnTitle(int col) override;
  [[nodiscard]] int GetColumnSize(int col) override;
  // A width the user drags: kept by the column, and at its end written to
  // the column's stored settings (none with "_ppNoSettings").
  void OnColSizeChanging(int col, int width, bool final) override;
  // A title dragged onto another column's place, or out of the grid: on
  // screen at once; with stored settings the stored column moves (the
  // columns are then read from the settings anew) or is stored hidden.
  void MoveColToPosition(int from, int to) override;
  void ColumnDragOut(int col) override;
  // The stored settings' dialog (an empty settings item takes the grid's
  // columns first); the columns are read anew when it changed them.
  bool ShowGridSettings();
  // The stored settings the columns come from; null when the definition names none.
  [[nodiscard]] CEIFRemoteControl* remote_control() const noexcept { return m_remote.get(); }
  [[nodiscard]] std::unique_ptr<vqgrd::CVQGridItem> CreateCellItem(int col, int row) override;
  void OnHeaderClick(int col) override;
  void ScrollVTo(int top_row) override;
  int OnCommand(int id, std::intptr_t param) override;
  // A new column (its name made unique) put at the menu's column; answers its index.
  int AddColumn(const std::string& name, const std::string& expression, const std::string& destination,
                std::uint32_t flags);
  // The column the last context menu was opened on (new columns go there).
  void SetMenuColumn(int col) noexcept { m_menu_column = col; }
  [[nodiscard]] int GetMenuColumn() const noexcept { return m_menu_column; }
  [[nodiscard]] int GetMenuRow() const noexcept { return m_menu_row; }
  // Keeps where the menu was opened, then the grid's entries.
  bool BuildContextMenu(std::vector<vqgrd::Grid_menu_entry>& menu, const vqgrd::Grid_hit& where,
                        bool by_mouse) override;
  // --- extra header and footer rows ---
  // h extra header rows and f footer rows (HeaderRows counts both); the
  // expressions stay where they are.
  void SetHeaderAndFooterRows(int h, int f);
  [[nodiscard]] int GetHeaderRows() const noexcept { return m_header_rows; }
  [[nodiscard]] int GetFooterRows() const noexcept { return m_footer_rows; }
  [[nodiscard]] std::unique_ptr<vqgrd::CVQGridItem> CreateFixedCellItem(int col, int fixed_row) override;
  // The expression typed into the header or footer cell (col, row); an empty one removes it.
  void SetCellExpression(int col, int row, const std::string& expression);
  // A column's value expression edited in its cell (Shift+F2): the edited
  // text's value expression takes the place of the column's (its drawing
  // keyword and other parts stay), the cell type is derived from it anew and
  // every row shows it. False with last_error() for an empty expression or a
  // column outside the table.
  bool SetColumnExpression(int col, std::string_view edited);
  // Runs the row-select action on the newly focused row's item while the
  // grid is active; a focus left on no item (the rows went) is told to the
  // focus-gone handler first.
  void OnNewItemFocused(int row, int previous_row) override;
  // Called when the focused row no longer has an item (the grid's window
  // lets the focus tracking know); none by default.
  void SetFocusGoneHandler(std::function<void()> handler) { m_on_focus_gone = std::move(handler); }
  // Statements run when the focus moves to another row: Choice and Element
  // hold the row's item, UserInput whether the user moved it.
  void SetActionOnRowSelect(std::string statements) { m_action_on_row_select = std::move(statements); }
  [[nodiscard]] const std::string& GetActionOnRowSelect() const noexcept { return m_action_on_row_select; }

  // Expressions of every row's item giving its cells' text colour and
  // background colour (colour values); empty: the grid's colours.
  void SetTextColorExpression(std::string expression) { m_text_colour = std::move(expression); }
  void SetBkgColorExpression(std::string expression) { m_bkg_colour = std::move(expression); }
  // An expression of every row's item giving the pixels a tree row's drawing
  // moves right (empty: none).
  void SetLeftMarginExpression(std::string expression) { m_left_margin = std::move(expression); }
  [[nodiscard]] const std::string& GetLeftMarginExpression() const noexcept { return m_left_margin; }
  // An expression of every row's item giving the size class of a tree row's
  // icon (empty: class 0).
  void SetIconSizeExpression(std::string expression) { m_icon_size = std::move(expression); }
  [[nodiscard]] const std::string& GetIconSizeExpression() const noexcept { return m_icon_size; }
  // Every list cell centres its icons in the row's height (else they sit at
  // the cell's top).
  void SetVerticalCenter(bool on) noexcept { m_vertical_center = on; }
  [[nodiscard]] bool GetVerticalCenter() const noexcept { return m_vertical_center; }
  [[nodiscard]] const std::string& GetTextColorExpression() const noexcept { return m_text_colour; }
  [[nodiscard]] const std::string& GetBkgColorExpression() const noexcept { return m_bkg_colour; }
  // Expressions of every row's item giving its cells' face name, size in
  // points and attributes (bit 0 bold, 1 italic, 2 struck out, 3 underlined);
  // all three empty: the grid's font.
  void SetFontNameExpression(std::string expression) { m_font_name = std::move(expression); }
  void SetFontSizeExpression(std::string expression) { m_font_size = std::move(expression); }
  void SetFontAttrExpression(std::string expression) { m_font_attr = std::move(expression); }
  [[nodiscard]] const std::string& GetFontNameExpression() const noexcept { return m_font_name; }
  [[nodiscard]] const std::string& GetFontSizeExpression() const noexcept { return m_font_size; }
  [[nodiscard]] const std::string& GetFontAttrExpression() const noexcept { return m_font_attr; }
  // Pixels per logical inch of the screen the sizes in points are drawn on.
  void SetScreenPixelsPerInch(int pixels) noexcept { m_screen_ppi = pixels > 0 ? pixels : 96; }
  // The font of a row's cells: null when the grid's font stands. The record
  // is one per thread, shared by every grid: copy it before asking again.
  // A failed name gives the default face, a failed size eight points, failed
  // attributes none.
  [[nodiscard]] const CLogFont* GetCellFont(kernel::qItem& item);

  // --- actions, adding and deleting, filter and find ---
  // Basic of the dialog's presentation code: each runs with self the
  // grid's item and Element the row's (empty: the default behaviour).
  void SetActionOnNewElement(std::string action) { m_action_new = std::move(action); }
  void SetActionOnF4(std::string action) { m_action_f4 = std::move(action); }
  void SetActionOnDeleteElement(std::string action) { m_action_delete = std::move(action); }
  void SetActionOnRowChoice(std::string action) { m_action_choice = std::move(action); }
  void SetActionOnRowDblClick(std::string action) { m_action_dbl_click = std::move(action); }
  // Key macros: a non-zero answer has handled the key ("_ppKeyCode" and
  // "_ppKeyModifiers" hold it meanwhile).
  void SetActionOnKeyInRow(std::string action) { m_action_key_row = std::move(action); }
  void SetActionOnKeyInGrid(std::string action) { m_action_key_grid = std::move(action); }
  [[nodiscard]] const std::string& GetActionOnDeleteElement() const noexcept { return m_action_delete; }
  [[nodiscard]] const std::string& GetActionOnRowChoice() const noexcept { return m_action_choice; }
  [[nodiscard]] const std::string& GetActionOnRowDblClick() const noexcept { return m_action_dbl_click; }
  [[nodiscard]] const std::string& GetActionOnF4() const noexcept { return m_action_f4; }
  void SetGridFlags(std::uint32_t flags) noexcept { m_grid_flags = flags; }
  [[nodiscard]] std::uint32_t GetGridFlags() const noexcept { return m_grid_flags; }

  // The collection the data source names (a collection property of an
  // item); null when it lists items of no such collection.
  [[nodiscard]] kernel::qCollection* source_collection();
  // The collection a new element added at the row goes into: in a tree, a
  // child row's siblings (the children of its parent row's item); else the
  // listed collection. Null when there is none.
  [[nodiscard]] kernel::qCollection* element_collection_at(int row);
  // A new element can go into the listed collection (with a row: the row's
  // collection): the grid is not read-only and the collection's layer takes
  // new items of its type.
  [[nodiscard]] bool CanCreateElement(int row = -1);
  [[nodiscard]] bool CanDeleteElement(const kernel::qItem& item);
  // F3 (mode 0) or F4 (mode 1) on the focused row: the action, else (mode 0,
  // or an action answering 8000000) a new element after the focused row's
  // item in its collection (a tree's child row: among its siblings), one
  // undo step. The new element's row, or -1.
  int AddElement(int mode, int focused_row);
  // A tree row's item takes a new child: the grid is not read-only and the
  // children's collection of the row's item takes new items of its type.
  [[nodiscard]] bool CanCreateChild(int row);
  // A new element at the end of the row item's children, one undo step; the
  // row opens to show it. The new element's row, or -1 with last_error().
  int AddChildElement(int row);
  // Delete on a row: the delete action, else the row's item is deleted;
  // one undo step. False when nothing was deleted and no action ran.
  bool DeleteElement(int row);
  // Enter: the row-choice action on the row's item; false without one.
  bool DoChoiceRowAction(int row);
  // F7 and Shift+F7: the row after (before) `row` whose cell in the column
  // shows the text of the cell at `row`, case ignored, going round past the
  // end; without a row (outside the rows) the first row. -1 when none.
  enum class Find_mode { first, next, previous };
  [[nodiscard]] int FindRelative(Find_mode mode, int row, int col);
  // A double click or Ctrl+Enter: the row double-click action; false without one.
  bool DoRowDblClickAction(int row);
  // The key macros for a key on a row (-1: none); true when one handled it.
  bool RunKeyMacros(unsigned key, int modifiers, int row);
  // The filter: a Basic condition on each listed item (empty: every item).
  // The rows are read again; false with last_error() when it fails.
  bool SetFilter(std::string condition);
  [[nodiscard]] const std::string& GetFilter() const noexcept { return m_filter; }
  // The user sort: rows ordered by the columns named, the first key first;
  // none: the listed order. False (nothing changed) for an unknown column.
  bool SetUserOrder(bool ascending, const std::vector<std::string>& columns);
  // The sort in force, by column names: the user sort's, else the sorted
  // header's (none: the listed order); its direction in `ascending`.
  [[nodiscard]] std::vector<std::string> GetUserOrder(bool& ascending) const;
  // The shown columns, in the grid's order, that a sort can name.
  [[nodiscard]] std::vector<Entity_sort_column> SortColumns() const;
  // "Find Item...": the first row after `from`, going round (`from` itself
  // last), whose first column or item's own text (its code) holds the text,
  // case ignored; -1 when none.
  [[nodiscard]] int FindItemRow(std::string_view text, int from);
  // The first row from `from` on (or before it, backwards) whose item the
  // condition holds for; wraps around; -1 when none, with last_error() when
  // the condition cannot be evaluated.
  int FindRow(const std::string& condition, int from, bool backwards);

  // --- row synchronisation ---
  // On with an action: every recalculation and scroll of the rows is told
  // to Basic row by row ("SetSyncRowVariables", then the action).
  void SetRowSyncEnabled(bool on) noexcept { m_row_sync = on; }
  void SetRowSyncAction(std::string action) { m_row_sync_action = std::move(action); }
  [[nodiscard]] bool row_sync_active() const noexcept { return m_row_sync && !m_row_sync_action.empty(); }
  // The next comparison reports every old row removed and every row anew.
  void SetFullResync(bool on) noexcept { m_full_resync = on; }
  // The rows before a change (a pending snapshot is kept), and the records
  // of what changed since, each run through RunRowSyncAction.
  void TakeRowSnapshot();
  std::vector<CSyncRowInfo> CompareRowSnapshot();
  [[nodiscard]] long GetRowKind(int row) const;
  // Tells Basic of the record; items go as numbers HandleObject turns back.
  bool SetSyncRowVariables(const CSyncRowInfo& info);
  // The record told, then the action: the item it answers (kept as the
  // row's sync item), or null.
  kernel::qItem* RunRowSyncAction(const CSyncRowInfo& info);
  void OnBeginScroll() override;

  // --- the clipboard ---
  // The rows' items and their shown cells' texts.
  [[nodiscard]] Entity_grid_rows RowsOf(const std::vector<int>& rows);
  // Pastes the clipboard's store items after the row's item into its
  // collection (a tree's child row: among its siblings), one undo step; the
  // first pasted row, or -1 with last_error() (a read-only grid, no
  // collection, nothing of the store's).
  int PasteRows(int after_row);
  // The clipboard holds store items and PasteRows could put them at the row.
  [[nodiscard]] bool CanPasteRows(int after_row);
  // What the menus offer for a row: deleting its item (the grid's delete
  // action or the store's deletion), and cutting (never with a delete
  // action), copying and pasting there.
  struct Row_entries {
    bool remove = false, cut = false, copy = false, paste = false;
  };
  [[nodiscard]] Row_entries RowEntries(int row);
  // Tab-separated text (another program's rows, or this grid's copy) pasted
  // as new elements after the row's item: a line per element, its fields
  // written to the shown columns in order, or by title when the first line
  // gives the columns' titles. One undo step; a field a column refuses takes
  // the whole paste back. The first new row, or -1 with last_error().
  int PasteText(std::string_view text, int after_row);
  static constexpr std::size_t max_pasted_lines = 100000;
  // Copies of items dragged from a grid, put after the row's item as a
  // paste is (the clipboard is left as it is); the first new row, or -1.
  int DropRows(const std::vector<kernel::qItem*>& items, int after_row);
  // Puts the rows' items (the store's formats) and their text on the
  // clipboard; false with last_error() when the grid's flags forbid it.
  bool CopyRows(const std::vector<int>& rows);

  // The value of a column for a row through the column's row sensors.
  [[nodiscard]] variant RowValue(int col, int row);

  void OnSensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void OnPresetSensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void OnCommandsSensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void UpdatePresetFromExpression();
  // A row for the item put in at a row: the cached row sensors of that row
  // and those after it move one row on, so they stay with their items.
  void InsertRow(int row, kernel::qItem* item);
  // Sort column (-1 none) and direction of the last header click.
  [[nodiscard]] int sort_column() const noexcept { return m_sort_column; }
  [[nodiscard]] bool sort_descending() const noexcept { return m_sort_descending; }

private:
  void derive_type(CEntityFactoryColumn& column);
  [[nodiscard]] Viz_interpreter* interpreter();
  void run_presentation_reset(Viz_interpreter& vm);
  // The code a type registers for presenting one of its properties (a call of
  // the method's procedure); "" when it registers none.
  [[nodiscard]] static std::string property_presentation_code(const kernel::qType& type, std::size_t property);
  [[nodiscard]] std::vector<kernel::qItem_ptr> children_of(kernel::qItem& item);
  // The children's rows below a row (false for none: the row becomes a leaf).
  bool open_branch(int row, const std::vector<kernel::qItem_ptr>& children);
  // A row's children read again, the grid left as it is; false when unchanged.
  bool reread_branch(int row);
  // The branches of the items opened again where they are closed.
  void reopen_branches(const std::vector<kernel::qItem_ptr>& open);
  [[nodiscard]] std::vector<kernel::qItem_ptr> evaluate_items(const std::string& expression, kernel::qItem* self,
                                                             bool* ok = nullptr);
  void resolve_entity_type();
  // The columns of the definition's stored settings; false when it has none.
  bool load_settings_columns(const kernel::qItem& grid);
  // The settings' columns read anew (sort column and header expressions kept by name).
  void reload_settings_columns();
  // The sort column's name, kept across a change that moves columns, and the
  // sort column found by it again: none where it is gone or no longer shown.
  [[nodiscard]] std::string sort_column_name() const;
  void find_sort_column(const std::string& name);
  // The grid laid out again and repainted after its columns changed.
  void relayout_grid();
  [[nodiscard]] bool writes_settings() const noexcept {
    return m_remote && m_remote->HasMirrors() && !(m_settings_flags & grid_settings_flag::no_settings);
  }
  // A grid-level expression evaluated on a row's item as a long; none when it fails.
  [[nodiscard]] std::optional<long> row_long(const std::string& expression, kernel::qItem& item);
  void sort_rows();
  // The grid's fixed rows follow the header and footer counts; the rows are read again.
  void apply_fixed_rows();

  // Evaluates an action with self and Element the given items; its value in *result.
  bool run_action(const std::string& action, kernel::qItem* self, kernel::qItem* element, long* result);
  // Runs f in one store change: committed when it answers true, else taken back.
  template <class F>
  bool in_one_change(F&& f);
  // Runs Basic statements with self the item as one store change.
  bool run_in_one_change(kernel::qItem& self, const std::string& statements, std::string& error);
  [[nodiscard]] bool passes_filter(kernel::qItem& item);
  // The clipboard's items, or the dragged ones, after the row's item.
  int paste_after(int after_row, const kernel::Clipboard_dnd_contract* dragged);
  void apply_user_order();
  // The row of an item, found after the rows were read again.
  int row_of(const kernel::qItem* item);

  std::string m_action_new, m_action_f4, m_action_delete, m_action_choice, m_action_dbl_click;
  std::string m_action_key_row, m_action_key_grid;
  std::uint32_t m_grid_flags = 0;
  std::string m_filter;
  std::function<void()> m_on_focus_gone;
  std::vector<std::string> m_user_order;  // names of the user sort's columns
  bool m_user_ascending = true;
  Entity_column_table m_columns;
  const kernel::qType* m_type;
  std::int32_t m_property_mask;
  kernel::qItem_ptr m_grid_type;
  kernel::CGridTypeDef* m_grid_type_def = nullptr;
  std::int32_t m_grid_type_id = 0;
  std::string m_context_settings_name;
  // The definition's position of every column of the table.
  std::vector<int> m_def_positions;
  int m_fixed_columns = 0;
  [[nodiscard]] bool writes_grid_type_def() const noexcept {
    return grid_type_def_usable() && !(m_settings_flags & grid_settings_flag::no_settings);
  }
  // The extra header and footer rows and their cells, as the user left them, kept by the definition.
  void record_header_rows();
  [[nodiscard]] int def_position(int col) const noexcept {
    return col >= 0 && col < static_cast<int>(m_def_positions.size()) ? m_def_positions[static_cast<std::size_t>(col)]
                                                                      : -1;
  }
  std::unique_ptr<CEIFRemoteControl> m_remote;
  kernel::qItem_ptr m_root;
  std::string m_source;
  std::string m_left_margin;
  std::string m_icon_size;
  std::string m_font_name, m_font_size, m_font_attr;
  int m_screen_ppi = 96;
  bool m_vertical_center = false;
  std::string m_children;
  Entity_row_port m_port;
  bool m_read_only = false;
  bool m_disabled = false;
  std::uint32_t m_settings_flags = 0;
  int m_shown_columns = -1;
  std::string m_action_on_row_select;
  std::string m_text_colour, m_bkg_colour;
  int m_menu_column = 0;
  int m_menu_row = 0;
  int m_header_rows = 0, m_footer_rows = 0;
  Grid_definition_report m_report;
  std::string m_error;
  bool m_row_sync = false;
  std::string m_row_sync_action;
  bool m_full_resync = false;
  bool m_reporting_rows = false;
  Row_snapshot m_row_snapshot;
  std::map<const kernel::qItem*, kernel::qItem_ptr> m_sync_items;
  std::vector<std::int32_t> m_sync_handles;
  [[nodiscard]] std::vector<Sync_grid_row> sync_rows();
  int m_sort_column = -1;
  bool m_sort_descending = false;
};

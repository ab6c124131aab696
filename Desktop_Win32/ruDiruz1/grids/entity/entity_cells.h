// The sensor-bound cells of entity grids: each cell is a kernel client on
// its row's store item whose value sensor follows the column's expression
// (so a change made elsewhere repaints it at once) and whose edits go back
// as "UserInput" through the column's destination, one transaction each.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grids/entity/cell_rules.h"
#include "grids/entity/entity_factory_column.h"
#include "grids/entity/entity_item_factory.h"
#include "grids/entity/expression_text.h"
#include "platform/kernel/binding/fit_client.h"
#include "platform/vqgrd/vq_grid.h"

class CEntityItemFactory;

class CEntityGridCell : public vqgrd::CVQGridItem, public CFitClient {
public:
  static iSensor_class& sensor_class();
  CEntityGridCell(const CEntityFactoryColumn& column, kernel::qItem* row_item, bool read_only,
                  Viz_sensor_controller& controller);
  // A cell whose value expression is not the column's whole expression text
  // (a part of it).
  CEntityGridCell(const CEntityFactoryColumn& column, const std::string& value_expression, kernel::qItem* row_item,
                  bool read_only, Viz_sensor_controller& controller);
  [[nodiscard]] std::string GetText() override;
  [[nodiscard]] bool IsEditable() const override;
  // Typed text: its value (TextInput), written.
  bool CommitText(std::string_view text, std::string& error) override;
  // The value typed text stands for, as the cell writes it; false with the
  // error when the text is none (no number, no choice, no date).
  virtual bool TextInput(std::string_view text, variant& out, std::string& error);
  [[nodiscard]] variant value() { return sensor_get_value(0); }
  // Writes the input through the destination; the error when refused.
  bool write(const variant& input, std::string& error);
  [[nodiscard]] const std::string& destination() const noexcept { return m_destination; }
  void OnSensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  // A new value expression (evaluated at the next read) and destination.
  void SetExpressions(std::string value_expression, std::string destination);
  // Written through when the destination is empty (before the value
  // expression itself).
  void SetAlternateDestination(std::string expression);
  // Reads the value anew and repaints.
  void Update();
  // The cell stops following its data (its page is away): its sensors are
  // invalid and in no index; Reattach binds them again.
  void Detach();
  void Reattach();
  [[nodiscard]] bool IsDetached() const noexcept { return m_detached; }
  // Neither a linked server nor a data item of its own: nothing to read.
  [[nodiscard]] bool HasLostServer() const override { return !GetServer(0) && !GetDocItem(); }

protected:
  void choose_destination();
  bool m_detached = false;
  std::string m_value_expression, m_given_destination, m_alternate_destination;
  std::int32_t m_type;
  std::string m_destination;
  bool m_read_only;
};

// Texts and numbers, and references with their drop-down of choices. The
// column's expression text may carry a drawing keyword and, after its value
// expression, the collection of choices, the statements run on a choice,
// the column searched by typing, the combo context and the statements run
// for a typed text that names no choice; each part given there stands for
// the column's own setting.
class CEntityListGridItem : public CEntityGridCell {
public:
  CEntityListGridItem(const CEntityFactoryColumn& column, kernel::qItem* row_item, bool read_only,
                      Viz_sensor_controller& controller, bool choices);
  void Draw(vqgrd::iGrid_canvas& canvas, const Vu_rect& r, bool focused) override;
  [[nodiscard]] bool HasDropDown() const override { return m_choices_on; }
  [[nodiscard]] std::vector<std::string> GetChoices() override;
  [[nodiscard]] int GetChosenIndex() override;
  // The choice written, or the select action run with Choice holding it.
  bool Choose(int index, std::string& error) override;
  // With a new-data action, a text that names no choice runs it with the
  // text as UserInput.
  bool CommitText(std::string_view text, std::string& error) override;
  bool TextInput(std::string_view text, variant& out, std::string& error) override;
  // Typing narrows the choices to those that begin with the text, completes it
  // from the first and refuses a character that leaves none, unless the column
  // has a new-data action.
  [[nodiscard]] std::unique_ptr<vqgrd::iChoice_search> BeginChoiceSearch(
      const std::vector<std::string>& choices) override;
  // The collection the choices come from (empty: the destination's own
  // association) and whether "<none>" is among them.
  void SetCollection(std::string collection) { m_collection = std::move(collection); }
  void SetAllowNone(bool on) noexcept { m_allow_none = on; }
  void SetDropDownButton(bool on) noexcept { m_choices_on = on; }
  [[nodiscard]] const std::string& collection() const noexcept { return m_collection; }
  [[nodiscard]] const std::string& select_action() const noexcept { return m_select_action; }
  [[nodiscard]] const std::string& main_column() const noexcept { return m_main_column; }
  [[nodiscard]] const std::string& new_data_action() const noexcept { return m_new_data_action; }
  [[nodiscard]] std::int32_t combo_context() const noexcept { return m_combo_context; }
  [[nodiscard]] std::int32_t presentation_type() const noexcept { return m_presentation_type; }
  [[nodiscard]] const std::string& value_expression() const noexcept { return m_value_expression; }
  // The drop-down's columns (a columns source) and its size (0: the placed one).
  [[nodiscard]] const std::string& combo_columns() const noexcept { return m_combo_columns; }
  [[nodiscard]] std::int32_t combo_width() const noexcept { return m_combo_width; }
  [[nodiscard]] std::int32_t combo_height() const noexcept { return m_combo_height; }
  // The items the last GetChoices listed, in its order (null: "<none>").
  [[nodiscard]] const std::vector<kernel::qItem_ptr>& choice_items() const noexcept { return m_items; }
  // Shift+F2 on a data row's cell: its column's value expression, edited
  // into the column (CEntityItemFactory::SetColumnExpression).
  [[nodiscard]] std::optional<std::string> GetPresentationText() override;
  bool CommitPresentation(std::string_view text, std::string& error) override;

  // Icons. A column whose icons show gives the cell an icon expression (the
  // column's, else the value expression): a number is the icon, a text an
  // icon pattern (main icon, size class, icons drawn over it). A cell that
  // shows its value as text draws the icon at its left and the text after
  // it. With the overlay shown, the row item type's overlay icon is drawn 10
  // pixels square at the icon's lower right. Both follow their data.
  static iSensor_class& list_sensor_class();
  [[nodiscard]] bool HasIcon() const noexcept;
  void SetIconsShown(bool on) noexcept { m_icons_shown = on; }
  void SetOverlayShown(bool on) noexcept { m_overlay_shown = on; }
  [[nodiscard]] bool overlay_shown() const noexcept { return m_overlay_shown; }
  void SetIconSize(int size_class) noexcept { m_size_class = size_class; }
  // The icons centred in the cell's height; else at its top.
  void SetVerticalCenter(bool on) noexcept { m_vertical_center = on; }
  // The icons the cell draws; none without an icon or while it shows no text.
  [[nodiscard]] std::optional<vqgrd::Icon_pattern> icon_pattern();
  // The overlay's icon number; 0 for none (also when the overlay is not shown).
  [[nodiscard]] std::int64_t GetOverlayIconId();
  // Where the icon is drawn in a cell; empty without one.
  [[nodiscard]] Vu_rect icon_rect(const Vu_rect& cell);

private:
  void OnIconSensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  CEntityListGridItem(const CEntityFactoryColumn& column, const List_expression_text& parts, kernel::qItem* row_item,
                      bool read_only, Viz_sensor_controller& controller, bool choices);
  void load_choices();
  // A super line of the document's parts the value names, and a picture of
  // the project by its number.
  void draw_super_line(vqgrd::iGrid_canvas& canvas, const Vu_rect& r, bool focused);
  void draw_picture(vqgrd::iGrid_canvas& canvas, const Vu_rect& r, bool focused);
  bool m_choices_on;
  bool m_allow_none;
  std::string m_collection, m_select_action, m_main_column, m_new_data_action;
  std::string m_combo_columns;
  std::int32_t m_combo_width, m_combo_height;
  std::int32_t m_combo_context;
  std::int32_t m_presentation_type;
  std::vector<kernel::qItem_ptr> m_items;  // the choices by their texts, "<none>" first when allowed
  std::vector<std::string> m_texts;
  bool m_icons_shown = false;
  bool m_overlay_shown = false;
  bool m_vertical_center = false;
  int m_size_class = 0;
};

class CEntityCheckGridItem final : public CEntityGridCell {
public:
  using CEntityGridCell::CEntityGridCell;
  void Draw(vqgrd::iGrid_canvas& canvas, const Vu_rect& r, bool focused) override;
  [[nodiscard]] std::string GetText() override { return cell_whole_number(value()) ? "1" : "0"; }
  bool OnClick(Vu_point p, const Vu_rect& cell) override;
  bool OnKey(int key) override;
  bool TextInput(std::string_view text, variant& out, std::string& error) override;
  [[nodiscard]] static Vu_rect mark_rect(const Vu_rect& cell) noexcept;
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }

private:
  bool toggle();
  std::string m_error;
};

// A date, typed or picked from the calendar its button opens.
class CEntityDateGridItem final : public CEntityGridCell {
public:
  using CEntityGridCell::CEntityGridCell;
  bool TextInput(std::string_view text, variant& out, std::string& error) override;
  [[nodiscard]] bool HasDropDown() const override { return true; }
  [[nodiscard]] vqgrd::Grid_picker GetPicker() const override { return vqgrd::Grid_picker::date; }
  // The stored date; a cell without one opens on today.
  [[nodiscard]] vq_date GetPickerDate() override;
  bool ChooseDate(const vq_date& date, std::string& error) override;
};

// A colour shown as a swatch with its number; edited as the number or
// picked from the colour picker its button opens.
class CEntityPaletteGridItem final : public CEntityGridCell {
public:
  CEntityPaletteGridItem(const CEntityFactoryColumn& column, kernel::qItem* row_item, bool read_only,
                         Viz_sensor_controller& controller)
      : CEntityGridCell(column, row_item, read_only, controller), m_palette_modes(column.PaletteModes) {}
  // The column's palette modes: bit 1 the user's palette, bit 0 locked.
  [[nodiscard]] std::uint32_t palette_modes() const noexcept { return m_palette_modes; }
  void Draw(vqgrd::iGrid_canvas& canvas, const Vu_rect& r, bool focused) override;
  [[nodiscard]] bool HasDropDown() const override { return true; }
  [[nodiscard]] vqgrd::Grid_picker GetPicker() const override { return vqgrd::Grid_picker::colour; }
  [[nodiscard]] std::int32_t GetPickerColour() override { return static_cast<std::int32_t>(cell_whole_number(value())); }
  bool ChooseColour(std::int32_t colour, std::string& error) override { return write(variant(colour), error); }

private:
  std::uint32_t m_palette_modes;
};

// Bits of a tree cell's flags.
namespace tree_flag {
inline constexpr std::uint32_t box = 0x1;        // the expand box
inline constexpr std::uint32_t icon = 0x2;       // room for the item's icon
inline constexpr std::uint32_t lines = 0x4;      // the branch lines
inline constexpr std::uint32_t overlay = 0x10;   // the small icon the item's type draws over its icon
inline constexpr std::uint32_t no_icon_room = 0x20;  // no room when the item has no icon
inline constexpr std::uint32_t flat = 0x100;     // no indentation by depth
inline constexpr std::uint32_t initial = 31;
}  // namespace tree_flag

// Where a tree cell puts its parts, in cell coordinates: the column of its
// expand box (19 wide, its lines through x = box_left + 7), the item's icon
// and the text.
struct Tree_cell_layout {
  int box_left = 0;
  int icon_left = 0;
  int text_left = 0;
};
[[nodiscard]] Tree_cell_layout tree_cell_layout(const Tree_view_info& view, std::uint32_t flags, int indent,
                                                bool has_icon, int icon_width = 16);

// The tree column of a tree grid: the row's depth as indentation, the
// branch lines of its ancestors and its own, a box that opens and closes
// the row's branch (a click on it, a double click, "+", "-", and the arrows
// the options allow, which also move the focus to the parent or the first
// child), the row item's icon and its text. A column of "self" shows the
// item's display text and is edited only through a destination of its own.
// The icon is what the column's icon expression gives, else (a column of
// "self", or a column's icon that gives none) the one of the item
// type's icon expression; it is followed like the value. A number is the
// icon; a text is an icon pattern: the main icon, its size class and the
// icons drawn over it (vqgrd::PrepareIcons). The row's size class sets the
// icon's size (vqgrd::GetIconDimension) where the pattern gives none. Over
// an icon without further icons the item type's overlay icon is drawn, 10
// pixels square in the icon's lower right corner. The cell follows its
// item's children, so a child added or removed elsewhere shows at once.
class CEntityTreeGridItem final : public CEntityGridCell {
public:
  static constexpr int step = 19;  // indentation per level
  static constexpr int icon_size = 16;
  // Arrow options: Left and Right plain (bits 0 and 1) or with Shift (bits 4 and 5).
  CEntityTreeGridItem(const CEntityFactoryColumn& column, kernel::qItem* row_item, bool read_only,
                      Viz_sensor_controller& controller, CEntityItemFactory& factory, const Tree_view_info& view,
                      int arrow_options);
  static iSensor_class& tree_sensor_class();
  void Draw(vqgrd::iGrid_canvas& canvas, const Vu_rect& r, bool focused) override;
  [[nodiscard]] std::string GetText() override;
  bool OnClick(Vu_point p, const Vu_rect& cell) override;
  bool OnDoubleClick(Vu_point p, const Vu_rect& cell) override;
  bool OnKey(int key) override;
  bool OnArrowKey(int key, bool shift) override;
  // The width the cell needs: its text's, the row's indentation and room
  // for the box, the icon and the margins.
  [[nodiscard]] int GetNeededXSize(int text_width) const noexcept { return text_width + step * m_view.depth + 23; }
  // A cell narrower than it needs tips its whole text.
  bool GetHelperText(int cell_width, const Text_measure& measure, std::string& text) override;
  // The grid's menu and then the row's clipboard entries it lacks: "Cut",
  // "Copy", "Paste" and "Delete", each enabled as the row's item allows.
  bool BuildContextMenu(std::vector<vqgrd::Grid_menu_entry>& menu, const vqgrd::Grid_hit& where,
                        bool by_mouse) override;
  // The expand box in a cell's coordinates (empty for a leaf).
  [[nodiscard]] Vu_rect box_rect(const Vu_rect& cell) const;
  [[nodiscard]] Tree_cell_layout layout() const {
    return tree_cell_layout(m_view, m_flags, m_indent, has_icon(), icon_side());
  }
  // The whole tree drawing moved right by x pixels.
  void SetIndent(int x) noexcept { m_indent = x; }
  [[nodiscard]] int indent() const noexcept { return m_indent; }
  // The row's level (0 for the first).
  [[nodiscard]] int depth() const noexcept { return m_view.depth - 1; }
  [[nodiscard]] int state() const noexcept { return m_view.state; }
  [[nodiscard]] const Tree_view_info& view() const noexcept { return m_view; }
  [[nodiscard]] int arrow_options() const noexcept { return m_options; }
  void OnChildrenSensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void OnIconSensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  // The item's icons; none without an icon expression or a value.
  [[nodiscard]] std::optional<vqgrd::Icon_pattern> icon_pattern() const;
  // The item's icon number; none without an icon expression or a value.
  [[nodiscard]] std::optional<std::int64_t> icon_id() const;
  [[nodiscard]] bool has_icon() const { return icon_id().has_value(); }
  // The size class of the item's icon where its pattern gives none.
  void SetIconSizeClass(int size_class) noexcept { m_size_class = size_class; }
  [[nodiscard]] int icon_size_class() const noexcept { return m_size_class; }
  // The side of the item's icon in pixels.
  [[nodiscard]] int icon_side() const;
  // The number of the icon drawn over the item's icon: what the item type's
  // overlay expression gives on the item, followed like the value; 0 for
  // none, also without the overlay flag.
  [[nodiscard]] std::int64_t overlay_icon_id() const;
  // Where the icon is drawn in a cell (empty without the icon flag).
  [[nodiscard]] Vu_rect icon_rect(const Vu_rect& cell) const;
  // The tree flags (bits of tree_flag) set or cleared.
  void SetFlags(std::uint32_t bits, bool on) noexcept { m_flags = on ? m_flags | bits : m_flags & ~bits; }
  [[nodiscard]] std::uint32_t flags() const noexcept { return m_flags; }
  // The number of the item's children as last read, -1 when unknown.
  [[nodiscard]] int children_count();
  void SetNodeState(int state) noexcept { m_view.state = state; }

private:
  CEntityTreeGridItem(const CEntityFactoryColumn& column, const Tree_expression_text& parts, kernel::qItem* row_item,
                      bool read_only, Viz_sensor_controller& controller, CEntityItemFactory& factory,
                      const Tree_view_info& view, int arrow_options);
  bool toggle();
  CEntityItemFactory& m_factory;
  Tree_view_info m_view;
  int m_options;
  std::uint32_t m_flags = tree_flag::initial;
  int m_indent = 0;
  int m_size_class = 0;
  bool m_self;
};

// A cell of an extra header or footer row: the value of its expression on
// the grid's own item, followed like any cell's; editing it types the
// expression itself, which the factory keeps for the cell's row and column.
class CEntityHeaderRowGridItem final : public vqgrd::CVQGridItem, public CFitClient {
public:
  static iSensor_class& sensor_class();
  CEntityHeaderRowGridItem(CEntityItemFactory& factory, int col, int fixed_row, const std::string* expression,
                           kernel::qItem* grid_item, Viz_sensor_controller& controller);
  [[nodiscard]] std::string GetText() override;
  [[nodiscard]] std::string GetEditText() override { return m_expression; }
  bool CommitText(std::string_view text, std::string& error) override;
  void OnSensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);

private:
  CEntityItemFactory& m_factory;
  int m_col, m_fixed_row;
  std::string m_expression;
};

// A cell that shows nothing and cannot be edited (a row of another type).
class CEntityBlankGridItem final : public vqgrd::CVQGridItem {};

// Whether a column of the type takes numbers; a typed number (whole: an
// integer within 32 bits), nothing when the text is none.
[[nodiscard]] bool is_number_column_type(std::int32_t type);
[[nodiscard]] std::optional<variant> parse_cell_number(std::string_view text, bool whole);

// The cell a column gets for a row (the rules of cell_kind_of).
[[nodiscard]] std::unique_ptr<vqgrd::CVQGridItem> make_entity_cell(const CEntityFactoryColumn& column,
                                                                   kernel::qItem* row_item, bool read_only,
                                                                   Viz_sensor_controller& controller);

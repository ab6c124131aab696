// The knob of activity tables whose graphic column is a Gantt chart
// (extension class "KavraGantt"). The presenter asks it how tall each row
// must be and tells it when rows are measured, moved, removed, selected,
// expanded and refreshed; it answers by building, moving, hiding and
// stacking the time-location shapes of every row in the Gantt column's
// graphics container: bars, baselines, group bars, centred marks and the
// links between bars. Rows folded under a table row (its baseline, its link
// rows, the rows of a collapsed group) are drawn in that row, in lanes.
//
// The column knobs' graphics services: draw-object, template, event and property numbers, the Gantt
// selector (a description, which has no row, is selected as its own item), putting shapes back on a
// manager; the data-set knobs and the Gantt knob (row graphics in lanes, links, group bars, the
// Gantt row arithmetic, the time scale header; a bar another hand made for a row, the insert
// tool's, is taken as that row's shape by `keep_inserted_shape` and kept like its own; a row taken
// out of the index while another row of the window shows its item, a moved row, leaves its shapes
// to that row (`shown_elsewhere`); a row whose layout finds nothing new keeps the height its entry
// stores, else the one its last layout gave, `laid_height`).
//
// Every table has a knob (`Spreadsheet_manipulator_knob`,
// `spreadsheet/presentation/knob_interface.h`), made by the knob factory from the presentation's
// settings; its neutral defaults give rows of 450 HIMETRIC with nothing to draw, and every caller
// copes with a table that has none. The presenter asks it to measure each row it shows, tells it of
// rows leaving, moving or changing height, of the current row and its selection, and of store
// changes, and lays out again only the rows whose graphics moved. The Gantt knob
// (`Data_spreadsheet_kavra_gantt_knob`) keeps one `Graphics_container` per graphic column, whose
// shape manager (`CTimeLocShapeManager`) holds a bar and a baseline per activity row, a group bar
// per group row (its earliest start and latest finish) and a link shape per link whose both ends
// are shown; a collapsed group stacks its activities' bars in lanes of its own row
// (`gantt_row_layout.h`: the first lane that ends before a bar starts, less one unit). Each row's
// shapes hang on the row's memo in the index (`Tree_graphic_item_memo`), so a store change moves,
// adds or drops exactly the shapes of the items it names. The control paints the column's draw area
// over the column's cells (a `Gdi_canvas` on the back buffer) with the time scale in its header,
// and passes the mouse over the column to the area's tools through a `Win_tool_pump`: a press in
// the column is the tools' alone. Selection goes both ways: rows selected in the table mark their
// bars (the knob hears of each selection step; a current row only found again after a rebuild
// selects nothing anew, so a selection of several rows keeps through a refresh), and a bar
// selected, added or taken away in the drawing selects, adds or unselects its activity's row
// through the presenter (`Gantt_row_selection`, bound per area in the selector); a bar drawn in a
// collapsed group's row selects its activity's own hidden row (the knob's `find_task_row`: the row
// folded under the window row whose serial placed the bar) through the selector, the table's rows
// left alone. The rows' selection goes through the focus activator (`select_tree_row`,
// `unselect_tree_row`: a pending row kept out of the set until the selection is extended) into the
// table's selection set, which the table makes the program's on attach and on focus and takes back
// when it goes. The selector's saved selection (one per process, `Gantt_saved_selection`: (type,
// item) pairs sorted by item number, found again only by type, layer and number) is filled by
// `save_selection` and consumed by `restore_selection`; the knob uses it when selected bars are
// swept with the rows of a replaced index. The chart's draw area hands the selector what the user
// does to the whole area: Control+A (`select_all`: the rows of the index with a bar of their own,
// through the presenter's `select_entries`, the selectable rows folded under the rows shown, and
// the descriptions drawn there as items of their own, `add_own_item`, marked again with the bars
// when the window gets the focus back), Delete (`delete_selected`:
// "UserSelection.forAll(element.delete)" on the thread's interpreter as one undo step, all taken
// back when it fails, and only while the area's rows hold the selection), a press on the empty
// background with nothing selected (`select_area_item`: the area's item becomes pending) and each
// change of its focus (`show_marks`: the bars of the selected rows are drawn selected only while
// the area has the focus; the selection stays). The control gives keys to the chart's area that
// took the last press while that area has the focus (Control+A and Delete then never reach the
// table); a press in the cells gives them back to the table, and the window's focus loss takes the
// focus from its areas until it comes back. The row separator (draw object 63,
// `Between_rows_shape`, behind every other shape) paints each shown row's band and the line above
// it across the chart: the control hands the rows it painted to the table's `Table_graphics`
// (`Graphics_row_band`: device extent, a group row's back colour when headlines are shown or the
// row style's background, the group's border pen or the row style's pen), which the shape reads
// through its container's holder. Its sensors (class "Between_rows_shape", ids 1 to 3; a change of
// any redraws it) are bound by the template of its key in the repository (`CTemplatesContainer`,
// below): sensor 2 of Kavra20's "GanttRowSeparator" is true while the project has a calendar, and
// then (or when told by `set_bands_through_calendar` without a binding) it looks up the first
// calendar shape of its manager, observes it, and has it fill the coloured bands
// (`Calendar_shape::fill_band`: the non-working days in the calendar's off shade); a calendar shape
// that goes is forgotten and looked for again; without one the bands are plain fills. Sensor 3 is
// read as a whole number when its item is set. The knob puts one calendar shape into the column's
// manager with its Gantt shape (`attach_project_calendar`, `gantt_calendar`): a
// `Project_calendar_shape` bound to the column's project, its working week and exceptions read from
// the project's "Calendar" again after each store change, days off in the time scale's weekend grey
// on white rows; it draws nothing by itself. Each chart has a horizontal scrollbar of its own among
// the frame's (keyed by its container's id, the number of the chart's item), along the bottom of
// its column's strip and above the columns' scrollbar where that shows. It moves the container's
// draw origin: the logical point that `Table_graphics::map_area` shows at the cells' left (the
// drawing reaching from the earliest bar to a week after the last one, the origin kept within it;
// rows scrolled away from the outermost bar leave the time shown, the drawing still reaching over
// it), so bars, the time scale, hit tests and every tool's conversion follow it. Every chart
// scrolls by the same request; a refresh keeps the origins of the charts built again over the same
// item, a new opening starts at the drawing's origin. A Gantt tool's drag held at the column's left
// or right edge scrolls the chart through the zones at the ends of that scrollbar; the zone at an
// end of the columns' scrollbar gives way to the chart's while the columns cannot move on that way,
// and a chart's scroll paints at once, since the edge scroll holds the thread until the release.
// Shift + wheel over a graphic column's strip (`Spreadsheet_frame::on_wheel_at`,
// `spreadsheet_frame_wheel.cpp`) steps the chart along its own scrollbar, 700 layout units a
// message; elsewhere it scrolls the columns. A chart in a column kept at a side narrows the
// columns' scrollbar to the scrolling columns between the bands, so the chart's own lies at the
// bottom of its column.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/kernel/tree_data/tree_graphic_rows.h"
#include "platform/vudure/graphics_container.h"
#include "spreadsheet/knobs/data_set_knobs.h"
#include "spreadsheet/knobs/gantt_row_layout.h"
#include "spreadsheet/knobs/gantt_selector.h"
#include "spreadsheet/paint/group_attributes.h"
#include "spreadsheet/presentation/presentation_contract.h"

class CTimeLocShapeManager;

// A row the Gantt graphics work on: a table row of the index, or a row
// folded under one.
struct Gantt_row {
  kernel::Tree_data_item* row = nullptr;
  kernel::Tree_folded_row* folded = nullptr;
  [[nodiscard]] explicit operator bool() const noexcept { return row != nullptr; }
  [[nodiscard]] int kind() const noexcept { return folded ? folded->kind : kernel::graphic_row_kind::bar; }
  [[nodiscard]] bool is_link_row() const noexcept { return folded && folded->is_link_row(); }
  [[nodiscard]] bool is_data_row() const noexcept;
  [[nodiscard]] bool is_hidden() const noexcept;
  [[nodiscard]] bool is_group_row() const noexcept { return row->is_group_entry(); }
  [[nodiscard]] bool has_group_bar() const noexcept { return (row->flags & kernel::graphic_row_flag::group_bar) != 0; }
  [[nodiscard]] bool is_selected() const noexcept { return (row->flags & kernel::graphic_row_flag::selected) != 0; }
};

// Component key of the knob's auto-collector instructions: kind 16, key 0, 0.
struct Gantt_component_key {
  std::uint16_t kind = 16;
  std::uint32_t number = 0;
  std::uint16_t sub_number = 0;
};

class Data_spreadsheet_kavra_gantt_knob : public Spreadsheet_manipulator_knob, public Gantt_row_selection {
public:
  Data_spreadsheet_kavra_gantt_knob(Presentation_contract* contract, vq_string presentation_name,
                                    vq_string extension_text);
  ~Data_spreadsheet_kavra_gantt_knob() override;

  // --- the knob interface ---
  void set_root_item(Graphics_container_list* containers) override;
  void set_presentation_contract(Presentation_contract* contract) override;
  std::int32_t measure_row_height(kernel::Index_cursor& row, std::int32_t y, std::int32_t height) override;
  std::int32_t measure_new_row_height(kernel::Index_cursor& row, std::int32_t y, std::int32_t height) override;
  std::int32_t peek_new_row_height(kernel::Index_cursor& row, std::int32_t y, std::int32_t height) override;
  std::int32_t measure_row_height_for_width(kernel::Index_cursor& row, int position, const tIndex_data_window& window,
                                            std::int32_t y, std::int32_t height) override;
  int on_row_removed(kernel::Index_cursor& row) override;
  int on_rows_removed(kernel::Index_cursor& row, int window_index, int flag) override;
  int on_row_detached(kernel::Index_cursor& row) override;
  int move_row_graphics(kernel::Index_cursor& row, int window_index, std::int32_t dy) override;
  void on_row_height_changed(int window_index, std::int32_t height) override;
  std::int32_t measure_rows_height(kernel::Index_cursor& row, int window_index, std::int32_t y) override;
  void reset_row_cache() override;
  void activate_graphics() override;
  int create_draw_area_content(std::int32_t unused, kernel::qItem* owner, const vq_string& name) override;
  void on_source_resolved(int, const Tree_definition_summary&, kernel::qItem*) override {}
  std::unique_ptr<kernel::Auto_collector_instructions> get_auto_collector_instructions(
      const variant& source, int kind, const Tree_definition_summary* summary, kernel::qItem* owner) override;
  kernel::Column_preset_definition* create_column_preset(kernel::qItem* owner, const vq_string& name,
                                                         const Presentation_signature_record& signature,
                                                         Presentation_contract* contract) override;
  bool on_source_value_changed(Presentation_contract**, const variant&) override { return false; }
  int process_change_list(std::uint32_t code, Update_content_commands* list, CFitClient* client, int flag) override;
  [[nodiscard]] vq_string get_presentation_name() override { return m_presentation_name; }
  void set_state_flags(std::uint32_t bits) override { m_state |= bits; }
  void clear_state_flags(std::uint32_t bits) override { m_state &= ~bits; }
  bool on_row_selection_changed(kernel::Index_cursor& row, int flag) override;
  void follow_row_marks() override;
  int on_row_expanded(kernel::Index_cursor& row, int flag) override;
  void on_update_finished() override;
  int refresh_row_subtree(kernel::Index_cursor& row, int flag) override;

  // --- bars selected in the drawing select their rows ---
  bool select_shape_row(const CShape& shape, bool add) override;
  // The row of a bar's own activity folded under the window row the bar is
  // drawn in (a collapsed group's); null when the bar is drawn in its own row.
  [[nodiscard]] kernel::Tree_folded_row* find_task_row(const CShape& shape);
  bool unselect_shape_row(const CShape& shape) override;
  void clear_rows() override;
  [[nodiscard]] kernel::iSelection_container* selection_container() override;
  bool select_all_rows(CDrawArea& area) override;
  void show_row_marks(bool on) override;
  // While the area has not the focus its bars show no selection.
  [[nodiscard]] bool row_marks_hidden() const noexcept { return m_marks_hidden; }

  // --- what the Gantt tools call ---
  [[nodiscard]] Graphics_container* current_graphics_container() const noexcept;
  // The row's graphics record, or null at the first missing link.
  [[nodiscard]] Tree_activity_graphics_info* get_row_graphics(kernel::Index_cursor& row);
  // Gives the row a memo and the memo a record when it has none.
  void attach_row_memo(kernel::Index_cursor& row);
  // The next serial number (the first call answers 2).
  std::int32_t next_serial() noexcept { return ++m_serial; }
  // Gives the row a shape another hand made (the insert tool's new bar): the
  // row's record takes it in place of the shape it held, with the next serial,
  // placed by the row `reached` was found through (null: the row itself), and
  // the shape goes on the current container. Kept from then on like the
  // knob's own, it goes with its row. Null (the shape deleted) without a
  // container or a row item.
  CShape* keep_inserted_shape(kernel::Index_cursor& row, std::unique_ptr<CShape> shape,
                              const Tree_activity_graphics_info* reached);

  // --- state ---
  [[nodiscard]] std::uint32_t state() const noexcept { return m_state; }
  [[nodiscard]] bool graphics_rebuilt() const noexcept { return m_graphics_rebuilt; }
  // The knob's own shape in the current container, made when needed; null
  // without container or container item.
  CShape* gantt_shape();
  [[nodiscard]] CShape* existing_gantt_shape() const noexcept { return m_gantt_shape.get(); }
  [[nodiscard]] Presentation_contract* contract() const noexcept { return m_contract.get(); }
  [[nodiscard]] const Gantt_component_key& component_key() const noexcept { return m_key; }
  // The separator line handed to the Gantt shape when it is made.
  Row_separator_line separator_line;

  // The group-headline attributes of a group row, asked of the presentation's
  // handler when stale; null when the handler is asked nothing.
  const Group_attributes* update_group_attributes(kernel::Index_cursor& row);
  // The number of group rows above a row (its group ordinal).
  int groups_above(kernel::Index_cursor& row);
  // The item whose "AskForGroupAttributes" fills group attributes: the
  // presentation's painter item, else the draw-area content; null when
  // neither answers the callback.
  kernel::qItem* group_handler();

private:
  struct Layout {
    std::vector<CShape*> group, bars, baselines, centred;
    bool nothing_new = true;
    int shape_count = 0;
  };
  struct Ancestors {
    std::vector<Gantt_row> rows;
    // Pushes the row after the rows at its level or deeper; answers its parent.
    Gantt_row push(const Gantt_row& row);
  };

  [[nodiscard]] kernel::Tree_graphic_rows* rows() const noexcept;
  [[nodiscard]] CTimeLocShapeManager* time_manager() const noexcept;
  [[nodiscard]] Gantt_row index_row(kernel::Index_cursor& row) const noexcept;
  [[nodiscard]] kernel::Tree_graphic_item_memo* memo(const Gantt_row& row) const;
  kernel::Tree_graphic_item_memo* attach(const Gantt_row& row);
  [[nodiscard]] Tree_activity_graphics_info* record(const Gantt_row& row) const { return activity_graphics(memo(row)); }
  void send(std::int32_t code, std::intptr_t first, std::intptr_t second);

  std::int32_t gantt_row_height(kernel::Index_cursor& row, std::int32_t y);
  // the row's height at y, told to the Gantt shape with the event
  std::int32_t measure_and_tell(kernel::Index_cursor& row, std::int32_t y, std::int32_t height, std::int32_t event);
  int collect_row_graphics(kernel::Index_cursor& row, Graphics_container& c, Layout& layout);
  bool build_row_graphics(const Gantt_row& row, const Gantt_row& root, Graphics_container& c, Layout* layout,
                          const Gantt_row& parent, std::uint32_t flags);
  CShape* create_shape(int kind, kernel::qItem* item, CShape* parent, Graphics_container& c);
  void place_shape(CShape& shape, std::uint32_t place_flags, int kind, Layout* layout, Graphics_container& c);
  void add_to_layout(CShape& shape, int kind, Layout& layout);
  [[nodiscard]] static std::size_t layout_signature(const Layout& layout);
  Gantt_row_margins read_margins(kernel::Index_cursor& row, bool group_row);
  std::int32_t lay_out(Layout& layout, std::int32_t y, const Gantt_row_margins& margins, bool group_row);
  std::int32_t stack_shapes_in_lanes(const std::vector<CShape*>& list, std::int32_t y, Gantt_band band, int list_flag,
                                     const Gantt_row_margins& margins);
  void shift_existing(Layout& layout, std::int32_t y, const Gantt_row_margins& margins);
  void build_link_shapes(const Gantt_row& row, Tree_activity_graphics_info& record, Graphics_container& c,
                         kernel::Index_cursor* table_row);
  void hide_row_graphics(const Gantt_row& row, std::uint32_t flags, std::int32_t root_serial);
  void hide_row_links(kernel::Tree_graphic_item_memo& memo);
  // Whether the row is taken out of the index while another row of the
  // window shows its item: the item's row moved, and its shapes (one record
  // for both rows) are the other row's now.
  [[nodiscard]] bool shown_elsewhere(kernel::Index_cursor& row) const;
  void hide_subtree_graphics(kernel::Index_cursor& row);
  void drop_link_ends(Gantt_row link_row);
  void follow_links(const CShape* shape);
  void accumulate_group_dates(const Gantt_row& row, CShape& shape, int flag);
  void accumulate_dates(kernel::Index_cursor& row, CShape& shape, int flag);
  void send_dates(CShape& shape, const kernel::Property_value& start, const kernel::Property_value& end, int flag);
  [[nodiscard]] std::int32_t row_serial(const Gantt_row& row) const;
  Gantt_selector* selector();
  void select_gantt_row(const Gantt_row& row, CDrawArea& area, int mode, bool select);

  Graphics_container_list* m_containers = nullptr;
  Gantt_component_key m_key;
  vq_string m_presentation_name;
  vq_string m_extension_text;
  std::int32_t m_serial = 1;
  bool m_graphics_rebuilt = false;
  std::unique_ptr<CShape> m_gantt_shape;
  std::uint32_t m_state = 0;
  Gantt_selector* m_selector = nullptr;
  bool m_selector_looked_up = false;
  bool m_marks_hidden = false;
  Contract_ptr m_contract;
  Ancestors m_ancestors;
  kernel::qItem_ptr m_content_handler;
  bool m_handler_looked_up = false;
  // The rows that placed shapes since the cache was reset, and whether the
  // next activation takes away the shapes of the others.
  std::unordered_set<std::int32_t> m_placed_roots;
  bool m_sweep = false;
};

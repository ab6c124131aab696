// The knob of activity tables whose graphic column is a Gantt chart
// (extension class "KavraGantt"). The presenter asks it how tall each row
// must be and tells it when rows are measured, moved, removed, selected,
// expanded and refreshed; it answers by building, moving, hiding and
// stacking the time-location shapes of every row in the Gantt column's
// graphics container: bars, baselines, group bars, centred marks and the
// links between bars. Rows folded under a table row (its baseline, its link
// rows, the rows of a collapsed group) are drawn in that row, in lanes.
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

// The knob: the per-spreadsheet strategy object behind special columns and
// special spreadsheets. The presenter and the table call it at fixed points
// (row heights, rows entering and leaving the visible window, the current
// row, the source, the columns preset, change lists) and never know which
// knob they hold; every operation has a neutral default, so a knob overrides
// only what it needs. Heights and positions are HIMETRIC.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/tree_data/index_set.h"
#include "platform/zoZE010/variant.h"
#include "platform/zoZE010/vq_string.h"

namespace kernel {
class qItem;
struct Auto_collector_instructions;
struct Column_preset_definition;
}  // namespace kernel
class Graphics_container;
class Presentation_contract;
class Data_set_spreadsheet;
class Update_content_commands;
class CFitClient;
struct Row_window_entry;

// The table's graphics containers, one per graphic column; the flag byte
// holds 0x02 on the entry of the current container.
struct Graphics_container_entry {
  Graphics_container* container = nullptr;
  std::uint8_t flags = 0;
};
namespace container_entry_flag {
inline constexpr std::uint8_t current = 0x02;
}
using Graphics_container_list = std::vector<Graphics_container_entry>;

// The current container of a list: the first entry marked current, else
// entry 0; null without list, entries or container.
[[nodiscard]] Graphics_container* current_graphics_container(const Graphics_container_list* list) noexcept;

// The presenter's visible-row window as the knob reads it.
class tIndex_data_window {
public:
  virtual ~tIndex_data_window() = default;
  [[nodiscard]] virtual int slot_count() const = 0;
  [[nodiscard]] virtual bool slot_in_use(int slot) const = 0;
  // The row's stored height: its height field times 10, 0 for a hidden row.
  [[nodiscard]] virtual std::int32_t stored_height(int slot) const = 0;
};

// The kernel's four words about a source's tree definition and a
// presentation's signature, passed through unchanged.
using Tree_definition_summary = std::array<std::int32_t, 4>;
using Presentation_signature_record = std::array<std::int32_t, 4>;

// Knob state bits.
namespace knob_state {
inline constexpr std::uint32_t update_pass = 0x1;  // an update pass of the presenter is under way
}

inline constexpr std::int32_t knob_default_row_height = 450;

class Spreadsheet_manipulator_knob {
public:
  Spreadsheet_manipulator_knob() = default;
  Spreadsheet_manipulator_knob(const Spreadsheet_manipulator_knob&) = delete;
  Spreadsheet_manipulator_knob& operator=(const Spreadsheet_manipulator_knob&) = delete;
  virtual ~Spreadsheet_manipulator_knob() = default;

  virtual void set_root_item(Graphics_container_list* containers) {}
  virtual void set_presentation_contract(Presentation_contract* contract) {}

  // --- row heights: the caller keeps the larger of the answer and its own ---
  virtual std::int32_t measure_row_height(kernel::Index_cursor& row, std::int32_t y, std::int32_t height) {
    return knob_default_row_height;
  }
  virtual std::int32_t measure_new_row_height(kernel::Index_cursor& row, std::int32_t y, std::int32_t height) {
    return knob_default_row_height;
  }
  // What measure_new_row_height answers for a row no window holds (a count
  // of pages places no row): the graphics hear of no row placed, and what
  // the measure builds for the row is not left shown.
  virtual std::int32_t peek_new_row_height(kernel::Index_cursor& row, std::int32_t y, std::int32_t height) {
    return knob_default_row_height;
  }
  virtual std::int32_t measure_row_height_for_width(kernel::Index_cursor& row, int position,
                                                    const tIndex_data_window& window, std::int32_t y,
                                                    std::int32_t height) {
    return knob_default_row_height;
  }

  // --- rows leaving and moving (answers are ignored) ---
  virtual int on_row_removed(kernel::Index_cursor& row) { return 0; }
  virtual int on_rows_removed(kernel::Index_cursor& row, int window_index, int flag) { return 0; }
  virtual int on_row_detached(kernel::Index_cursor& row) { return 0; }
  virtual int move_row_graphics(kernel::Index_cursor& row, int window_index, std::int32_t dy) { return 0; }
  virtual void on_row_height_changed(int window_index, std::int32_t height) {}
  virtual std::int32_t measure_rows_height(kernel::Index_cursor& row, int window_index, std::int32_t y) {
    return knob_default_row_height;
  }
  virtual void reset_row_cache() {}
  virtual void activate_graphics() {}

  virtual int on_current_row_changed(Row_window_entry& row, int column, int row_index) { return 0; }

  // --- presentation content ---
  virtual int create_draw_area_content(std::int32_t unused, kernel::qItem* owner, const vq_string& name) { return 0; }
  virtual void on_source_resolved(int kind, const Tree_definition_summary& summary, kernel::qItem* owner) {}
  // A new block the caller owns; null: the caller's own instructions apply.
  virtual std::unique_ptr<kernel::Auto_collector_instructions> get_auto_collector_instructions(
      const variant& source, int kind, const Tree_definition_summary* summary, kernel::qItem* owner) {
    return nullptr;
  }
  // A preset of the presentation's content arrays (not the caller's); null: none.
  virtual kernel::Column_preset_definition* create_column_preset(kernel::qItem* owner, const vq_string& name,
                                                                 const Presentation_signature_record& signature,
                                                                 Presentation_contract* contract) {
    return nullptr;
  }
  // True when the knob took the change.
  virtual bool on_source_value_changed(Presentation_contract** contract, const variant& value) { return false; }
  // A new spreadsheet item made by the knob; null: the resolver builds one.
  virtual Data_set_spreadsheet* create_spreadsheet() { return nullptr; }
  // Non-zero when the knob consumed the list.
  virtual int process_change_list(std::uint32_t code, Update_content_commands* list, CFitClient* client, int flag) {
    return 0;
  }
  virtual void set_item(kernel::qItem* owner) {}
  virtual void set_host_record(void* record) {}
  [[nodiscard]] virtual vq_string get_presentation_name() { return vq_string(); }
  virtual void set_state_flags(std::uint32_t bits) {}
  virtual void clear_state_flags(std::uint32_t bits) {}
  // The flag's low byte: 0 the selection is replaced, else added to. The
  // operations that change a row's selection tell the knob before they mark
  // the row; with `row_marked_already` the row's mark is already the new one.
  static constexpr int row_marked_already = 0x100;
  virtual bool on_row_selection_changed(kernel::Index_cursor& row, int flag) { return false; }
  // After every operation of the presenter: what the knob shows of the rows'
  // selection follows the rows' selected marks.
  virtual void follow_row_marks() {}
  virtual int on_row_expanded(kernel::Index_cursor& row, int flag) { return 0; }
  virtual void on_update_finished() {}
  virtual int refresh_row_subtree(kernel::Index_cursor& row, int flag) { return 0; }
};

// The knob of a data-set presentation by its extension class ("KavraGantt",
// "SpeedProfile", "Gantt", "Sample", anything else the plain data-set knob),
// made by the factory the knobs install; null without one.
using Knob_factory = std::unique_ptr<Spreadsheet_manipulator_knob> (*)(const std::string& extension_class,
                                                                       Presentation_contract& contract);
void install_knob_factory(Knob_factory factory) noexcept;
[[nodiscard]] Knob_factory installed_knob_factory() noexcept;

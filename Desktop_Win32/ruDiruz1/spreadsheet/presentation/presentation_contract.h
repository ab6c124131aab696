// The presentation state of one spreadsheet and the resolver that works out
// its stored parts on first use and caches them in it.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>

#include "common/locks/counted_ptr.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/zoZE010/h_target.h"

// "A"/"B" flags: the low three bits of the constant pick one of eight words;
// setting ORs the constant in, clearing ANDs its complement, testing looks at
// the bits above bit 2.
using Contract_flag_words = std::array<std::uint32_t, 8>;
inline void contract_flag_set(Contract_flag_words& w, std::uint32_t c) noexcept { w[c & 7] |= c; }
inline void contract_flag_clear(Contract_flag_words& w, std::uint32_t c) noexcept { w[c & 7] &= ~c; }
inline bool contract_flag_test(const Contract_flag_words& w, std::uint32_t c) noexcept { return (w[c & 7] & c & ~7u) != 0; }

// The resolver's own marks: resolved in word 6, attempted in word 7.
namespace contract_mark {
inline constexpr std::uint32_t header = 0x16, settings = 0x26, preset = 0x46, collector = 0x86, data_set = 0x106,
                               source = 0x206;
inline constexpr std::uint32_t attempted(std::uint32_t mark) noexcept { return (mark & ~7u) | 7u; }
}  // namespace contract_mark

// Host options (A) and cache marks (B) of the settings operations.
namespace contract_option {
inline constexpr std::uint32_t combo_host = 0x11;          // the combo host supplies options
inline constexpr std::uint32_t combo_flag8 = 0x21;
inline constexpr std::uint32_t auto_code_from_pattern = 0x13;
inline constexpr std::uint32_t preset_from_pattern = 0x23;
inline constexpr std::uint32_t rebuild_preset = 0x83;
}  // namespace contract_option
namespace cache_mark {
inline constexpr std::uint32_t numbering_column = 0x8000;
inline constexpr std::uint32_t group_summary = 0x400005;
inline constexpr std::uint32_t expand_level = 0x100;
inline constexpr std::uint32_t pattern_name = 0x42;
inline constexpr std::uint32_t pattern_header = 0x202;
inline constexpr std::uint32_t layout_kind = 0x41;
inline constexpr std::uint32_t host_layout_kind = 0x81;
inline constexpr std::uint32_t floating_right_margin = 0x400001;
inline constexpr std::uint32_t save_scroll = 0x400002;
inline constexpr std::uint32_t exclusive_server = 0x400003;
inline constexpr std::uint32_t host_exclusive_server = 0x400004;
inline constexpr std::uint32_t condition = 0x400006;
inline constexpr std::uint32_t options_source = 0x402;
inline constexpr std::uint32_t host_grid_lines = 0x20001, grid_lines = 0x40001;
inline constexpr std::uint32_t host_navigation_lines = 0x200001, navigation_lines = 0x100001;
}  // namespace cache_mark

// Painter flags: everything shown, and the bits the settings clear.
namespace painter_flag {
inline constexpr std::uint32_t all = 4095;
inline constexpr std::uint32_t grid_lines = 0x2, navigation_lines = 0x100, not_editable_mark = 0x400, tree_icons = 0x800;
}  // namespace painter_flag

struct Default_cell_style {
  std::uint32_t mask = 0;
  std::uint32_t group1_value1 = 0;
  std::int32_t group1_value3 = 0, group1_value2 = 0;
  std::uint8_t group1_option = 0;
  std::uint32_t group2_value1 = 0;
  std::int32_t group2_value3 = 0, group2_value2 = 0;
  std::uint8_t group2_option = 0;
  std::uint32_t further_value = 0;
  char font_name[32] = {};
  std::uint16_t font_size = 0;
  std::uint8_t font_style = 0;  // bit 0 bold, 1 italic, 2 underline
  std::uint32_t font_color = 0;
  std::uint32_t background_color = 0;
};

// The number a value gives: text by its leading digits, numbers truncated,
// dates by their day, everything else 0.
std::int32_t variant_to_long(const kernel::Property_value& value);

enum class Source_kind : std::int32_t { unresolved = 0, store_collection = 3, member_collection = 4 };

class Presentation_contract : public h_target {
 public:
  std::string presentation_name;
  kernel::qItem_ptr root;         // the source item, null for a type's instances
  std::string source_type;        // when no root: the type whose instances are shown
  Contract_flag_words option_flags{};
  Contract_flag_words cache_flags{};

  // Cached parts (owned by the library or shared with the data set).
  kernel::Presentation_header* header = nullptr;
  kernel::General_spreadsheet_presentation_settings* settings = nullptr;
  kernel::Column_preset_definition* preset = nullptr;
  kernel::Auto_collector_instructions* collector_instructions = nullptr;
  std::shared_ptr<kernel::Auto_data_collector> collector;
  std::shared_ptr<kernel::iData_set> data_set;
  Source_kind source_kind = Source_kind::unresolved;

  // Settings the host gives and the values the resolver caches.
  std::string pattern_name;
  kernel::Presentation_header* pattern_header = nullptr;
  kernel::qItem_ptr context_item;
  kernel::qItem_ptr collector_item;
  std::string given_options_source;
  std::string options_source;
  std::string combo_columns_source;
  std::string condition_expression;
  bool condition_value = false;
  bool exclusive_server = false;
  bool save_scroll_position = false;
  bool floating_right_margin = false;
  bool has_numbering_column = false;
  bool hide_group_summary_tasks = false;
  std::int16_t layout_kind = 2;
  std::uint32_t painter_flags = painter_flag::all;
  int auto_expand_level = 0;
  kernel::Auto_collector_instructions* auto_code = nullptr;
  // Builds a columns preset when the presentation has none (the knob's part).
  std::function<std::unique_ptr<kernel::Column_preset_definition>()> knob_column_preset;
  // Gives auto code when the presentation has none of the current format.
  std::function<std::unique_ptr<kernel::Auto_collector_instructions>()> knob_auto_code;
};

using Contract_ptr = counted_ptr<Presentation_contract>;

// Every read of a presentation goes through a resolver built around its
// contract; it holds a counted reference and never destroys a contract that
// others still hold.
class Presentation_resolver {
 public:
  Presentation_resolver(Presentation_contract& contract, kernel::Presentation_library& library, kernel::qStore& store,
                        kernel::iRow_evaluator& evaluator)
      : m_contract(&contract), m_library(&library), m_store(&store), m_evaluator(&evaluator) {}

  [[nodiscard]] Presentation_contract& contract() const noexcept { return *m_contract.get(); }
  kernel::Presentation_header* get_header();
  kernel::General_spreadsheet_presentation_settings* get_settings();
  kernel::Column_preset_definition* get_columns_preset();
  kernel::Auto_collector_instructions* get_collector_instructions();
  Source_kind get_source_kind();
  // The data set with its collector, built on first use; rows not collected.
  kernel::iData_set* get_data_set();

  // Saves and restores the expand state and the scroll path in the header.
  void save_expand_state();
  void restore_expand_state();
  void save_scroll_path(std::int32_t top_row);
  [[nodiscard]] std::int32_t saved_top_row();

  // --- auto code (the collector's instructions) ---
  // The key of the source's auto code: kind and tree key.
  [[nodiscard]] std::string source_key();
  kernel::Auto_collector_instructions* get_auto_code();
  kernel::Auto_collector_instructions* find_auto_code();
  kernel::Auto_collector_instructions* auto_code_from_pattern();
  [[nodiscard]] std::unique_ptr<kernel::Auto_collector_instructions> build_auto_code();
  int get_auto_expand_level();
  [[nodiscard]] std::shared_ptr<kernel::Auto_data_collector> create_auto_collector();
  bool auto_code_flag();

  // --- columns preset ---
  kernel::Column_preset_definition* get_column_preset();
  bool shows_numbering_column();
  void forget_numbering_column() { contract_flag_clear(m_contract->cache_flags, cache_mark::numbering_column); }
  static bool preset_shows_numbering_column(const kernel::Column_preset_definition* preset);
  std::uint8_t get_settings_column_index();
  std::uint32_t get_settings_extent();
  void set_settings_extent(std::uint32_t width);
  void reset_settings_column_memory();
  std::int32_t get_footer_graphics_height();
  std::int32_t get_footer_graphics_height_unit();
  bool shows_group_summary_tasks();

  // --- view settings ---
  bool get_floating_right_margin();
  bool get_save_scroll_position();
  bool get_condition_value();
  bool get_exclusive_server();
  void set_host_exclusive_server(bool on);
  std::int16_t get_layout_kind();
  void set_host_layout_kind(std::int16_t kind);
  std::uint32_t get_painter_flags();
  void set_host_painter_flags(std::uint32_t flags);
  bool get_default_cell_style(Default_cell_style& out);
  const std::string& get_pattern_name();
  kernel::Presentation_header* get_pattern_header();

  // --- options item source ---
  const std::string& get_options_source();
  std::string get_source_text();
  kernel::qItem* get_options_item();
  static bool parse_options_source(const std::string& text, std::string& value_expression, std::string& type_name);
  static bool parse_options_source_head(const std::string& text, std::string& head);

  // A new contract with the same host settings and nothing resolved.
  [[nodiscard]] static Contract_ptr derive_contract(const Presentation_contract& from);

 private:
  bool tried(std::uint32_t mark) {
    return contract_flag_test(m_contract->cache_flags, contract_mark::attempted(mark));
  }
  void attempt(std::uint32_t mark) { contract_flag_set(m_contract->cache_flags, contract_mark::attempted(mark)); }
  bool marked(std::uint32_t mark) const { return contract_flag_test(m_contract->cache_flags, mark); }
  void mark(std::uint32_t mark) { contract_flag_set(m_contract->cache_flags, mark); }
  bool option(std::uint32_t o) const { return contract_flag_test(m_contract->option_flags, o); }
  kernel::Auto_collector_instructions* rewrite_and_put(const kernel::Auto_collector_instructions& code);

  Contract_ptr m_contract;
  kernel::Presentation_library* m_library;
  kernel::qStore* m_store;
  kernel::iRow_evaluator* m_evaluator;
};

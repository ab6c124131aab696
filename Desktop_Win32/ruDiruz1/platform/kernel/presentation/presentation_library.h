// Stored presentations: headers with their components (general settings,
// columns presets, auto-collector instructions, expand lookups, path
// components), found by signature in the document and its repositories.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/tree_data/data_set.h"

namespace kernel {

// A presentation is named by its name (kind 2) or its id (kind 1).
struct Presentation_signature {
  enum Kind : std::int16_t { by_id = 1, by_name = 2 };
  Kind kind = by_name;
  std::int32_t id = 0;
  std::string name;
  friend bool operator==(const Presentation_signature&, const Presentation_signature&) = default;
};
inline Presentation_signature Presentation_signature_string(std::string name) { return {Presentation_signature::by_name, 0, std::move(name)}; }
inline Presentation_signature Presentation_signature_id(std::int32_t id) { return {Presentation_signature::by_id, id, {}}; }

namespace component_kind {
inline constexpr std::int16_t columns_preset = 1;
inline constexpr std::int16_t column_templates = 2;
inline constexpr std::int16_t general_settings = 9;
inline constexpr std::int16_t grid_rows_attributes = 12;
inline constexpr std::int16_t auto_collector = 13;
inline constexpr std::int16_t expand_lookup = 16391;  // transient: bit 15
inline constexpr std::int16_t tree_path = 16392;
inline constexpr std::uint16_t transient_bit = 0x8000;
}  // namespace component_kind

namespace component_flags {
inline constexpr std::uint16_t present = 0x1;
inline constexpr std::uint16_t base = 0x2;
inline constexpr std::uint16_t held = 0x4;
}  // namespace component_flags

struct Presentation_component {
  std::int16_t kind = 0;
  std::uint16_t flags = 0;
  std::string entry_name;
  virtual ~Presentation_component() = default;
  [[nodiscard]] virtual std::unique_ptr<Presentation_component> clone_component() const = 0;
  [[nodiscard]] bool is_transient() const noexcept { return (static_cast<std::uint16_t>(kind) & component_kind::transient_bit) != 0; }
};

template <class Self>
struct Component_base : Presentation_component {
  std::unique_ptr<Presentation_component> clone_component() const override {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
};

// Expression numbers of the general settings.
namespace setting_expr {
inline constexpr int extension_class = 0;
inline constexpr int auto_expand_level = 1;
inline constexpr int collector_thread = 2;
inline constexpr int none_group_name = 9;
inline constexpr int options_item_source = 11;
inline constexpr int others_group_name = 12;
}  // namespace setting_expr

struct General_spreadsheet_presentation_settings : Component_base<General_spreadsheet_presentation_settings> {
  General_spreadsheet_presentation_settings() { kind = component_kind::general_settings; }
  std::map<int, std::string> expressions;
  std::int32_t custom_row_height = 0;  // HIMETRIC, 0 none
  bool save_scroll_position = false;
  // The expression of number n, null when none.
  [[nodiscard]] const std::string* get_expression_def(int n) const;
  [[nodiscard]] std::int32_t get_custom_row_height() const noexcept { return custom_row_height; }
  [[nodiscard]] bool is_save_scroll_position_on() const noexcept { return save_scroll_position; }
};

// Column expression ids.
namespace column_expr {
inline constexpr int source = 1;
inline constexpr int destination = 2;
inline constexpr int visible = 18;
inline constexpr int state = 19;
}  // namespace column_expr

// Cell types.
namespace cell_type {
inline constexpr int text = 1;
inline constexpr int tree = 4;
inline constexpr int numbering = 9;
}  // namespace cell_type

struct Column_definition_record {
  std::string name;
  int type = cell_type::text;
  std::uint32_t flags = 0;
  std::int32_t width = 2000;
  // expressions by (level, id); level -1 applies to every level
  std::map<std::pair<int, int>, std::string> expressions;
  [[nodiscard]] const std::string* get_expression_def(int level, int id) const;
};

struct Column_preset_definition : Component_base<Column_preset_definition> {
  Column_preset_definition() { kind = component_kind::columns_preset; }
  std::vector<Column_definition_record> columns;
  int fixed_left = 0;
  int level_count = 1;
};

struct Auto_collector_instructions : Component_base<Auto_collector_instructions> {
  Auto_collector_instructions() { kind = component_kind::auto_collector; }
  iTree_definition definition;
  std::string source_collection;  // collection of the root item, empty: the row type's instances
};

struct CE_Lookup : Component_base<CE_Lookup> {
  CE_Lookup() { kind = component_kind::expand_lookup; }
  std::vector<std::string> collapsed;
  [[nodiscard]] bool is_empty() const noexcept { return collapsed.empty(); }
};

struct Tree_path_component : Component_base<Tree_path_component> {
  Tree_path_component() { kind = component_kind::tree_path; }
  std::int32_t version = 1;
  std::int32_t top_row = 0;        // row number of the top row
  std::vector<std::string> path;   // group values down to it
};

// A presentation: its signature and its current and stored content.
class Presentation_header {
 public:
  explicit Presentation_header(Presentation_signature signature) : m_signature(std::move(signature)) {}
  [[nodiscard]] const Presentation_signature& signature() const noexcept { return m_signature; }

  // The component of a kind (and entry name, when given), current content first.
  [[nodiscard]] Presentation_component* find(std::int16_t kind, const std::string& entry = {}) const;
  // Puts a copy into the current content, and the stored content unless transient.
  Presentation_component* put(const Presentation_component& component);
  bool remove(std::int16_t kind, const std::string& entry = {});
  void fill_current_content_array_if_needed();
  [[nodiscard]] const std::vector<std::unique_ptr<Presentation_component>>& stored() const noexcept { return m_stored; }

  template <class T>
  [[nodiscard]] T* find_as(std::int16_t kind) const { return dynamic_cast<T*>(find(kind)); }

 private:
  friend class Presentation_library;
  Presentation_signature m_signature;
  std::vector<std::unique_ptr<Presentation_component>> m_current;
  std::vector<std::unique_ptr<Presentation_component>> m_stored;
  bool m_filled = false;
};

// Reads a presentation from its stored text. On failure, false with "line n: what".
bool parse_presentation(const std::string& text, Presentation_header& out, std::string& error);

class Presentation_library {
 public:
  // The stored header, null when none.
  [[nodiscard]] Presentation_header* get_presentation(const Presentation_signature& signature) const;
  Presentation_header* create_presentation(const Presentation_signature& signature);
  // Reads every item of type "sysPresentation" (Name, Content) of the store,
  // document first, then the base repositories; the first of a name wins.
  // Returns the number read; errors are collected.
  std::size_t load_from_store(const qStore& store, std::vector<std::string>* errors = nullptr);
  bool add_stored(const std::string& name, const std::string& text, std::string& error);

 private:
  std::vector<std::unique_ptr<Presentation_header>> m_headers;
};

}  // namespace kernel

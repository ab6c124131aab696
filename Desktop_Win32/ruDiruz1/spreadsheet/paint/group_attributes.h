// How a group of a grouped spreadsheet looks, as the presentation's Basic
// group-attributes handler decides it, and the running group numbers of the
// group rows. Both are kept per row and recomputed per store generation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "spreadsheet/paint/group_rows.h"
#include "spreadsheet/paint/paint_codes.h"

struct Group_attributes {
  std::uint32_t back_color = transparent_color;
  std::int64_t picture_id = 0;
  std::string label;
  std::uint32_t options = 0;
  std::int32_t picture_margin_left = 0, picture_margin_top = 0, picture_margin_right = 0, picture_margin_bottom = 0;
  // The headline of a group row in a Gantt column (HIMETRIC); all 0: the chart's own.
  std::int32_t headline_top_margin = 0, headline_height = 0, headline_bottom_margin = 0;
  std::uint8_t separator_line_width = 1, separator_line_style = 0;
  std::uint32_t separator_line_color = transparent_color;
  std::uint8_t border_line_width = 1, border_line_style = 0;
  std::uint32_t border_line_color = transparent_color;
  std::string font_name;
  std::int32_t font_size = 8;  // points
  std::uint32_t font_color = 0;
  std::int32_t picture_fixed_height = 0;  // HIMETRIC; 0 fills the picture area
  std::uint32_t generation = 0;
  bool stamped = false;

  // The border colour is not transparent and its style is not PS_NULL.
  [[nodiscard]] bool has_visible_border() const noexcept {
    return !IsTransparent(border_line_color) && border_line_style != 5;
  }
  [[nodiscard]] bool has_headline_margins() const noexcept {
    return headline_top_margin != 0 || headline_height != 0 || headline_bottom_margin != 0;
  }
  [[nodiscard]] bool is_current(std::uint32_t counter) const noexcept { return stamped && generation == counter; }
  void mark_current(std::uint32_t counter) noexcept { generation = counter, stamped = true; }
};

// The fallback colour of a group from three successive random values:
// red 100..249, green 150..249, blue 200..254.
[[nodiscard]] std::uint32_t fallback_group_colour(unsigned a, unsigned b, unsigned c) noexcept;

// The presentation's Basic group-attributes handler: called with the group
// key text, the key count, the level difference, the group's number (from 1)
// and the record it fills; a non-zero answer keeps what it wrote.
class iGroup_attributes_handler {
public:
  virtual ~iGroup_attributes_handler() = default;
  virtual std::int64_t run(const std::string& key, std::int32_t key_count, std::int32_t level_difference,
                           std::int32_t number, Group_attributes& attributes) = 0;
};

// The entries of the active set in display order, as numbering walks them.
class iGroup_row_sequence {
public:
  virtual ~iGroup_row_sequence() = default;
  [[nodiscard]] virtual std::int32_t entry_count() const = 0;
  [[nodiscard]] virtual bool is_group_row(std::int32_t entry) const = 0;
};

// Per-entry memos: the number of group rows above the entry and the entry's
// attributes. Entries are positions in display order; forget() drops the
// numbers when the order changes.
class Group_attributes_resolver {
public:
  explicit Group_attributes_resolver(std::function<unsigned()> random = {});

  // The attributes of a group row; null for a row without key values when a
  // handler would be asked.
  const Group_attributes* attributes_of(std::int32_t entry, const Row_grouping& grouping, std::int32_t levels,
                                        std::uint32_t generation, iGroup_attributes_handler* handler,
                                        const iGroup_row_sequence& sequence);
  // Group rows above the entry; numbers the entries on the way.
  std::int32_t groups_above(std::int32_t entry, const iGroup_row_sequence& sequence);
  void forget() { m_memos.clear(); }

private:
  struct Memo {
    bool number_known = false;
    std::int32_t number = 0;
    std::unique_ptr<Group_attributes> attributes;
  };
  void fallback(Group_attributes& a);
  std::function<unsigned()> m_random;
  std::unordered_map<std::int32_t, Memo> m_memos;
};

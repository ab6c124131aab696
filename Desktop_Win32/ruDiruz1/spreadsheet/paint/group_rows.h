// Group headline rows and ribbon groups of one paint: the grouping keys of a
// row per grouping level, the rows collected while the cells are walked, and
// the column walk of a group headline. No device is needed here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "spreadsheet/paint/sheet_cell_source.h"

// Key slots of a ribbon group: a row record holds at most this many values.
inline constexpr std::size_t group_key_slots = 12;

// One grouping key value; nullopt when the row has none in that place.
using Group_key_value = std::optional<Cell_value>;

// The grouping part of a row record.
struct Row_grouping {
  std::vector<Group_key_value> keys;  // the row's key values, in order
  // Per grouping level: the number of the row's key values of this level and
  // the levels before it; the first 0 ends the list.
  std::vector<std::uint8_t> counts;
};

// Exceptions of the grouping criterions: {criterion number (from 1), depth}.
struct Grouping_exception {
  std::int32_t criterion = 0;
  std::int32_t depth = 0;
};
struct Grouping_exceptions {
  std::vector<Grouping_exception> list;
  // The depth of the criterion's exception; nullopt when it has none.
  [[nodiscard]] std::optional<std::int32_t> find(std::int32_t criterion) const noexcept;
};

// What the painter reads of a presentation's grouping once per paint.
struct Sheet_grouping_settings {
  bool grouping_active = false;         // the painter item's type has a group list
  bool show_headlines = false;          // "Show headlines"
  bool show_tree_on_headlines = false;  // "Show tree on headlines"
  std::int32_t levels = 0;              // "Gantt grouping expressions amount"
  Grouping_exceptions exceptions;
};

// Two key slots are equal when both are missing, or both hold values of the
// same kind that are equal; strings by the platform's collation.
[[nodiscard]] bool variant_equals_variant(const Group_key_value& a, const Group_key_value& b);

// The key value of grouping level g (slot count byte - 1); null when missing.
[[nodiscard]] const Cell_value* level_key(const Row_grouping& row, std::int32_t g) noexcept;
// Leading grouping levels (at most `levels`) with a count byte and a key value.
[[nodiscard]] std::int32_t key_value_count(const Row_grouping& row, std::int32_t levels) noexcept;
// The last non-zero count byte among the first `levels` levels; 0 when none.
[[nodiscard]] std::int32_t row_group_level(const Row_grouping& row, std::int32_t levels) noexcept;
// That byte minus the non-zero byte before it (0 when there is none).
[[nodiscard]] std::int32_t group_level_difference(const Row_grouping& row, std::int32_t levels) noexcept;

// The key of a row for a ribbon column of group level n.
struct Ribbon_key {
  std::array<Group_key_value, group_key_slots> slots{};
  std::array<bool, group_key_slots> filler{};  // slot padded by a criterion exception
  std::int32_t placed = 0;                     // slots filled, fillers included
  std::int32_t own = 0;                        // the row's own key values copied
  std::int32_t label_level = 0;                // grouping level at which n slots were placed
  std::vector<std::int32_t> level_fillers;     // filler slots per grouping level
  bool joins = false;                          // the row belongs to a group of the column
  // Label count of a group that this key opens.
  [[nodiscard]] std::int32_t label_count(std::int32_t n) const noexcept;
};
[[nodiscard]] Ribbon_key build_ribbon_key(const Row_grouping& row, std::int32_t n, std::int32_t levels,
                                          const Grouping_exceptions& exceptions);

// A run of rows of one key in a ribbon column; rows are visible row numbers.
struct Ribbon_group {
  std::array<Group_key_value, group_key_slots> key{};
  std::int32_t first_row = -1;
  std::int32_t last_row = -1;
  std::int32_t label_count = 0;
};

class Ribbon_group_list {
public:
  [[nodiscard]] Ribbon_group* find(const Ribbon_key& key, std::int32_t n) noexcept;
  Ribbon_group& append(const Ribbon_key& key, std::int32_t n);
  // Adds the row to the group of its key (a new one at the end when none).
  void join(const Ribbon_key& key, std::int32_t n, std::int32_t row);
  [[nodiscard]] const std::vector<Ribbon_group>& groups() const noexcept { return m_groups; }
  [[nodiscard]] bool empty() const noexcept { return m_groups.empty(); }

private:
  std::vector<Ribbon_group> m_groups;
};

struct Group_row_entry {
  std::int32_t row = -1;  // visible row number
  std::int32_t key_count = 0;
};

// The group headline rows and ribbon groups collected in one cell loop.
// Ribbon lists exist for any column index; a row is listed at most once.
class Group_collection {
public:
  void clear() noexcept;
  // A group headline row; listed when it has at least one key value.
  void add_headline_row(std::int32_t row, const Row_grouping& grouping, std::int32_t levels);
  // A row (headline or data) of a "RIBBON" column of group level n.
  void add_ribbon_row(std::int32_t column, std::int32_t n, std::int32_t row, const Row_grouping& grouping,
                      std::int32_t levels, const Grouping_exceptions& exceptions);
  [[nodiscard]] const std::vector<Group_row_entry>& group_rows() const noexcept { return m_rows; }
  // The column's list; null when none was created.
  [[nodiscard]] Ribbon_group_list* ribbon_list(std::int32_t column) noexcept;
  // The column's list, created when it has none; null for a negative column.
  Ribbon_group_list* ribbon_list_node(std::int32_t column);
  [[nodiscard]] bool has_ribbon_lists() const noexcept;

private:
  std::vector<Group_row_entry> m_rows;
  std::vector<std::optional<Ribbon_group_list>> m_ribbons;
};

// What the headline's column walk reads of a column.
struct Headline_column {
  Cell_type cell_type = Cell_type::text;
  bool visible = true;
  bool group_name_displayed = false;
  std::int32_t ribbon_level = 0;  // "Ribbon group level" of a "RIBBON" column
};
struct Headline_columns {
  std::int32_t run_start = 0;
  std::int32_t first_text = -1;
  std::int32_t name = -1;   // the name column, else the first text column, else -1
  bool own_ribbon = false;  // a "RIBBON" column of the headline's own level precedes the run
};
[[nodiscard]] Headline_columns headline_columns(std::span<const Headline_column> columns, std::int32_t group_level);

// Group level of a headline row: from the criterion exception of its key
// count when it has one, else its tree level.
[[nodiscard]] std::int32_t headline_group_level(const Row_grouping& row, std::int32_t key_count, std::int32_t levels,
                                                const Grouping_exceptions& exceptions, std::int32_t tree_level);

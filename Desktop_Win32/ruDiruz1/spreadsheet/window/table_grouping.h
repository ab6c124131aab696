// The grouping of a table's rows as the painter reads it: the presentation's
// headline options and grouping criterions, the key values and count bytes of
// each visible row (the values of its enclosing group entries of the data set,
// outermost first), the ribbon settings of the columns, and the attributes of
// the group headline rows with their running group numbers.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/tree_data/data_set.h"
#include "spreadsheet/paint/group_attributes.h"
#include "spreadsheet/paint/group_rows.h"
#include "spreadsheet/knobs/gantt_grouping_types.h"

class Spreadsheet_table;

// One table's grouping. Memos (group numbers, attributes) are kept while the
// active set keeps its rows; a table cell source may use a longer-lived
// instance so that they outlast one paint.
class Table_grouping {
public:
  // The store's change count is the attributes' generation; without a store
  // the attributes are made once.
  explicit Table_grouping(Spreadsheet_table& table, const kernel::qStore* store = nullptr)
      : m_table(&table), m_store(store) {}
  Table_grouping(const Table_grouping&) = delete;
  Table_grouping& operator=(const Table_grouping&) = delete;

  // The group-attributes handler. Without one set here, the presentation's
  // painter item answers when its type has the Basic method
  // "AskForGroupAttributes" and the table runs Basic; else every group gets a
  // light colour.
  void set_handler(iGroup_attributes_handler* handler) noexcept { m_handler = handler; }

  // Grouping is active when the data set groups its rows.
  bool grouping_settings(Sheet_grouping_settings& out);
  // Rows from the presenter's top row.
  bool row_grouping(std::int32_t row, Row_grouping& out);
  // A column's long expression of level 0; 0 when not set.
  [[nodiscard]] std::int32_t column_long(std::int32_t column, std::int32_t id) const;
  // Null for a row that is not a group row, or whose group has no key.
  [[nodiscard]] const Group_attributes* group_attributes(std::int32_t row);

private:
  // What the memos were made for; another one drops them.
  struct Rows_signature {
    const void* set = nullptr;
    const void* active = nullptr;
    std::uint32_t generation = 0;
    long count = 0;
    std::size_t groups = 0;
    bool operator==(const Rows_signature&) const = default;
  };
  [[nodiscard]] std::int32_t levels() const;
  [[nodiscard]] std::uint32_t generation() const;

  // The painter item's Basic method, run in the table's interpreter.
  class Painter_item_handler final : public iGroup_attributes_handler {
  public:
    explicit Painter_item_handler(Spreadsheet_table& table) : m_table(&table) {}
    [[nodiscard]] bool available() const;
    std::int64_t run(const std::string& key, std::int32_t key_count, std::int32_t level_difference, std::int32_t number,
                     Group_attributes& attributes) override;

  private:
    Spreadsheet_table* m_table;
  };

  Spreadsheet_table* m_table;
  const kernel::qStore* m_store;
  iGroup_attributes_handler* m_handler = nullptr;
  Painter_item_handler m_painter_handler{*m_table};
  // The fallback colours come from a stream seeded by the group's path and the
  // generation, so a table's cell sources agree on them from paint to paint.
  std::minstd_rand m_random;
  Group_attributes_resolver m_resolver{[this] { return static_cast<unsigned>(m_random()); }};
  Rows_signature m_signature;
  std::unordered_map<std::int32_t, std::int32_t> m_entry_group;  // the group record a memo was made for
};

// The stored settings of a grid definition: a GridSettings item that the
// definition names as its Settings holds one GridSettingsColumn per column
// (name, caption, expressions, flags, presentation, format, width, position,
// visible). While such an item has columns they, not the definition, give
// the grid its columns, in the order of their Position; what the user does
// to a column (a new width, a move, a drag out of the grid) goes back to its
// stored column as one Basic statement on that item ("self.Width = 120",
// "self.MoveColumnTo(1)", "self.Visible = 0"), so the next opening of the
// grid shows it again. A stored column names its settings (Settings), so
// that the repository's MoveColumnTo can make room among the others. A settings item without columns first runs its
// default preset ("self.ReadDefaultPreset()", when its repository gives the
// method); still empty, it leaves the definition's columns in force.
//
// Column mirrors read the stored values when asked; the store's change
// reports never rebuild the grid by themselves: Rebuild() (each LoadState)
// reads the stored columns anew.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/object_model/q_item.h"

// One stored column, read from its item.
class CEIFColumnRC {
public:
  explicit CEIFColumnRC(kernel::qItem& column) : m_item(&column) {}
  // Memory from the mirrors' pool (entity_pools.h).
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size) noexcept;
  [[nodiscard]] kernel::qItem& item() const noexcept { return *m_item; }
  [[nodiscard]] std::int32_t GetId() const;
  [[nodiscard]] std::string GetName() const { return m_item->get_property_str("Name"); }
  [[nodiscard]] std::string GetCaption() const { return m_item->get_property_str("Caption"); }
  [[nodiscard]] std::string GetExpression() const { return m_item->get_property_str("Expression"); }
  [[nodiscard]] std::string GetExpressionDest() const { return m_item->get_property_str("ExpressionDest"); }
  [[nodiscard]] std::string GetPresentation() const { return m_item->get_property_str("Presentation"); }
  [[nodiscard]] std::string GetFormat() const { return m_item->get_property_str("Format"); }
  [[nodiscard]] std::int32_t GetFlags() const { return m_item->get_property_i32("Flags"); }
  [[nodiscard]] std::int32_t GetWidth() const { return m_item->get_property_i32("Width"); }
  [[nodiscard]] std::int32_t GetPosition() const { return m_item->get_property_i32("Position"); }
  [[nodiscard]] bool IsVisible() const { return (m_item->get_property_i32("Visible") & 0xFF) != 0; }

  // The write-back statements, run on the stored column.
  [[nodiscard]] static std::string width_statement(int width);
  [[nodiscard]] static std::string visible_statement();  // always hides
  [[nodiscard]] static std::string position_statement(int position);
  [[nodiscard]] static std::string expression_statement(std::string_view text);

private:
  kernel::qItem_ptr m_item;
};

class CEIFRemoteControl {
public:
  // Runs a Basic statement with self the item, as one store change; false
  // with the reason when Basic refused it.
  using Statement_runner = std::function<bool(kernel::qItem& self, const std::string& statement, std::string& error)>;

  CEIFRemoteControl(kernel::qItem& settings, Statement_runner run);
  // Memory from the remote controls' pool (entity_pools.h).
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size) noexcept;
  // Runs the settings dialog's statement outside one store change (the
  // dialog's own changes are undo steps of their own); unset, `run` does.
  void set_dialog_runner(Statement_runner run) { m_run_dialog = std::move(run); }

  // Reads the stored columns; without any, runs the default preset once and
  // reads them again.
  void Attach();
  // Reads the stored columns anew (mirrors of one Id: the later one stays).
  void RebuildMirrors();
  [[nodiscard]] bool HasMirrors() const noexcept { return !m_mirrors.empty(); }
  [[nodiscard]] kernel::qItem& settings() const noexcept { return *m_settings; }
  [[nodiscard]] std::int32_t GetFixedColumns() const { return m_settings->get_property_i32("FixedColumns"); }

  // The mirrors that give a column (Position not negative): the visible ones
  // by Position, then the hidden ones by Position; of two claiming one
  // Position, the one stored earlier comes first.
  [[nodiscard]] std::vector<const CEIFColumnRC*> columns_in_order() const;
  // The mirror of the column shown at a grid column, null beyond them.
  [[nodiscard]] const CEIFColumnRC* mirror_at(int grid_column) const;

  // The user gave the grid column a new width.
  bool SetColumnWidthAt(int grid_column, int width, std::string& error);
  // The user dragged the grid column out of the grid: stored hidden.
  bool HideColumnAt(int grid_column, std::string& error);
  // The user moved the grid column onto the place of another: the stored
  // column takes that one's Position ("self.MoveColumnTo(p)", the repository
  // moves the others); the caller reads the columns anew.
  bool MoveColumnAt(int from, int to, std::string& error);

  // A grid's columns as they stand, for a settings item without any.
  struct Column_record {
    std::string name, caption, expression, expression_dest, presentation, format;
    std::uint32_t flags = 0;
    int width = 0;
    bool shown = true;
  };
  // Writes the columns into the empty settings item as one statement: the
  // shown ones from Position 0 in their order, then the hidden ones; every
  // value goes as a Basic string literal. Nothing when it has columns.
  bool WriteColumnsToStore(const std::vector<Column_record>& columns, std::string& error);
  // The repository's settings dialog ("ShowGridSettings(self)", with
  // strGridPresetForType the grid's item type); an empty item is first
  // filled by its default preset, else by the grid's columns. True when the
  // stored columns changed meanwhile (they are read anew then).
  bool ShowGridSettings(const std::string& item_type, const std::vector<Column_record>& columns, std::string& error);
  // The columns of the repository's preset of that name
  // ("self.LoadColumnsFromPresetByName(name)"); false for no name.
  bool LoadPresetByName(std::string_view name, std::string& error);
  [[nodiscard]] static std::string write_columns_statement(const std::vector<Column_record>& columns);

private:
  bool run_on(int grid_column, const std::string& statement, std::string& error);
  // The stored columns' Ids and Positions, to see whether they changed.
  [[nodiscard]] std::string stored_signature() const;

  kernel::qItem_ptr m_settings;
  Statement_runner m_run, m_run_dialog;
  std::map<std::int32_t, std::unique_ptr<CEIFColumnRC>> m_mirrors;  // by the column's Id
  std::vector<std::int32_t> m_shown;               // the Ids of the grid's columns, in its order
};

// A presentation's columns preset, general settings, id filter and row
// attributes as Basic objects ("ColumnsSet",
// "GeneralSpreadsheetPresentationSettings", "IdPresentationFilter",
// "GridRowAttributesSet"): each holds a copy of the component, which a script
// reads (and edits and hands back to a presentation).
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/presentation/presentation_library.h"

// Count (read); GetColumnName(i), GetColumnWidth(i), SetColumnWidth(i, w),
// IsColumnVisible(i) and SetColumnVisible(i, visible), columns counted from
// 0; a column that is not there raises a Basic error.
class Columns_set_object final : public Basic_object {
public:
  static constexpr std::string_view type_name = "ColumnsSet";
  explicit Columns_set_object(const kernel::Column_preset_definition& preset) : m_preset(preset) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return type_name; }
  bool get_property(std::string_view name, basic_value& out) override;
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;
  [[nodiscard]] const kernel::Column_preset_definition& preset() const noexcept { return m_preset; }

private:
  kernel::Column_preset_definition m_preset;
};

// GetExpression(number) ("" when there is none) and SetExpression(number, text).
class General_settings_object final : public Basic_object {
public:
  static constexpr std::string_view type_name = "GeneralSpreadsheetPresentationSettings";
  explicit General_settings_object(const kernel::General_spreadsheet_presentation_settings& settings)
      : m_settings(settings) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return type_name; }
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;
  [[nodiscard]] const kernel::General_spreadsheet_presentation_settings& settings() const noexcept {
    return m_settings;
  }

private:
  kernel::General_spreadsheet_presentation_settings m_settings;
};

// The items a presentation's rows are limited to (none: every item): Count
// (read); Add(item), Remove(item), Contains(item) and RemoveAll().
class Id_filter_object final : public Basic_object {
public:
  static constexpr std::string_view type_name = "IdPresentationFilter";
  explicit Id_filter_object(const kernel::Id_presentation_filter& filter) : m_filter(filter) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return type_name; }
  bool get_property(std::string_view name, basic_value& out) override;
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;
  [[nodiscard]] const kernel::Id_presentation_filter& filter() const noexcept { return m_filter; }

private:
  kernel::Id_presentation_filter m_filter;
};

// A presentation's per-row attributes (row heights among them): Count
// (read); Contains(item) and GetAttribute(item), 0 when the item's row has
// none, and GetRowHeight(item) in HIMETRIC, 0 when none was given.
class Grid_row_attributes_set_object final : public Basic_object {
public:
  static constexpr std::string_view type_name = "GridRowAttributesSet";
  explicit Grid_row_attributes_set_object(const kernel::Grid_rows_attributes& rows) : m_rows(rows) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return type_name; }
  bool get_property(std::string_view name, basic_value& out) override;
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;

private:
  kernel::Grid_rows_attributes m_rows;
};

// The object a Basic argument holds; null for Nothing, a Basic error for anything else.
template <class T>
[[nodiscard]] const T* script_component_argument(std::string_view member, const basic_value& value);

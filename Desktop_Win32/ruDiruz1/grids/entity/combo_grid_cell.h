// The one cell of a combo control (an entity chooser, a date field or a
// colour field) held by its one-item factory, and what the control does with
// it as its page comes and goes: the cell reads its data through the
// control's link, an entity chooser lets go of its sensors while its page is
// hidden and binds them again when the page shows, and a date or colour
// field reads its value anew at the control's refresh and at the first
// activation of its page.
#pragma once

#include <cstdint>
#include <string>

#include "grids/entity/entity_cells.h"
#include "platform/vqgrd/vq_grid.h"

enum class Combo_grid_kind { entity, date, palette };

// The control's refresh command, after which date and colour fields read their value.
inline constexpr std::uint32_t combo_refresh_command = 8;

class Combo_grid_cell {
public:
  // The control is the cell's server: the cell evaluates on the control's
  // item. An entity chooser takes its value expression and destination here;
  // a date or colour field gets them with SetExpressions.
  Combo_grid_cell(Combo_grid_kind kind, CFitClient& control, Viz_sensor_controller& controller,
                  const std::string& value_expression = {}, const std::string& destination = {},
                  std::int32_t presentation_type = 0);
  // An entity chooser over a column record (its presentation variables read
  // into it).
  Combo_grid_cell(CFitClient& control, Viz_sensor_controller& controller, const CEntityFactoryColumn& column);
  Combo_grid_cell(const Combo_grid_cell&) = delete;
  Combo_grid_cell& operator=(const Combo_grid_cell&) = delete;

  // The column of an entity chooser: a reference over the value expression,
  // its icons from the same expression, written to the destination.
  [[nodiscard]] static CEntityFactoryColumn entity_column(const std::string& value_expression,
                                                          const std::string& destination,
                                                          std::int32_t presentation_type);
  [[nodiscard]] Combo_grid_kind kind() const noexcept { return m_kind; }
  [[nodiscard]] vqgrd::CVQOneItemFactory& factory() noexcept { return m_factory; }
  [[nodiscard]] CEntityGridCell* cell() const noexcept;
  // The cell as its kind, null for a control of another kind.
  [[nodiscard]] CEntityListGridItem* list_cell() const noexcept;
  [[nodiscard]] CEntityDateGridItem* date_cell() const noexcept;
  [[nodiscard]] CEntityPaletteGridItem* palette_cell() const noexcept;

  void SetExpressions(const std::string& value_expression, const std::string& destination);
  // Where a date field writes when it has no destination.
  void SetAlternateDestination(const std::string& expression);

  // The control's page operations, after the control's own. The control is
  // hidden, or its page left: an entity chooser lets go of its sensors.
  void OnRun(std::uint32_t command);
  void OnHidden();
  void OnPageActivated();
  [[nodiscard]] bool refreshed_once() const noexcept { return m_refreshed; }

private:
  Combo_grid_kind m_kind;
  vqgrd::CVQOneItemFactory m_factory;
  bool m_refreshed = false;
};

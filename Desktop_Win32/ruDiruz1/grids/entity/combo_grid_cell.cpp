/*
 * Builds the single cell of a combo control according to its kind, links it to the control and
 * hands it to the one-item factory that owns it. The kind fixed at construction then decides both
 * which downcast is valid and how page events reach the cell. Entity cells are detached and
 * reattached, while date and palette cells are updated.
 */
#include "grids/entity/combo_grid_cell.h"

#include <memory>

Combo_grid_cell::Combo_grid_cell(Combo_grid_kind kind, CFitClient& control, Viz_sensor_controller& controller,
                                 const std::string& value_expression, const std::string& destination,
                                 std::int32_t presentation_type)
    : m_kind(kind) {
  CEntityFactoryColumn column;
  // Lasts only for a date cell: the entity case replaces the whole column and the palette case
  // sets its own type.
  column.PresentationType = presentation_type;
  std::unique_ptr<CEntityGridCell> cell;
  switch (kind) {
    case Combo_grid_kind::entity:
      column = entity_column(value_expression, destination, presentation_type);
      cell = std::make_unique<CEntityListGridItem>(column, nullptr, false, controller, true);
      break;
    case Combo_grid_kind::date:
      column.Type = column_type::date;
      cell = std::make_unique<CEntityDateGridItem>(column, nullptr, false, controller);
      break;
    case Combo_grid_kind::palette:
      column.Type = column_type::integer;
      column.PresentationType = 1;
      // white, and nowhere to write, until the field gets its expressions
      column.Expression = "16777215";
      cell = std::make_unique<CEntityPaletteGridItem>(column, nullptr, false, controller);
      // With no destination the cell takes its value expression, here the constant, as the place
      // to write, and would come out editable. SetExpressions works out editability again later.
      cell->SetEditable(false);
      break;
  }
  // the cell's item is the control's
  cell->link(&control, 0, 0);
  // The link is made before this move, as the local pointer is null afterwards.
  m_factory.SetItem(std::move(cell));
}

Combo_grid_cell::Combo_grid_cell(CFitClient& control, Viz_sensor_controller& controller,
                                 const CEntityFactoryColumn& column)
    : m_kind(Combo_grid_kind::entity) {
  // The last argument turns the choices on even when the column names no collection; they then
  // come from the association behind the destination.
  auto cell = std::make_unique<CEntityListGridItem>(column, nullptr, false, controller, true);
  cell->link(&control, 0, 0);
  m_factory.SetItem(std::move(cell));
}

CEntityFactoryColumn Combo_grid_cell::entity_column(const std::string& value_expression,
                                                    const std::string& destination, std::int32_t presentation_type) {
  CEntityFactoryColumn column;
  column.PresentationType = presentation_type;
  column.Type = column_type::reference;
  column.Expression = value_expression;
  column.ExpressionDest = destination;
  column.IconExpression = value_expression;
  return column;
}

CEntityGridCell* Combo_grid_cell::cell() const noexcept { return static_cast<CEntityGridCell*>(m_factory.GetItem()); }

CEntityListGridItem* Combo_grid_cell::list_cell() const noexcept {
  // The static cast rests on m_kind matching the class the constructor built, so a new kind needs
  // both places changed.
  return m_kind == Combo_grid_kind::entity ? static_cast<CEntityListGridItem*>(cell()) : nullptr;
}

CEntityDateGridItem* Combo_grid_cell::date_cell() const noexcept {
  return m_kind == Combo_grid_kind::date ? static_cast<CEntityDateGridItem*>(cell()) : nullptr;
}

CEntityPaletteGridItem* Combo_grid_cell::palette_cell() const noexcept {
  return m_kind == Combo_grid_kind::palette ? static_cast<CEntityPaletteGridItem*>(cell()) : nullptr;
}

void Combo_grid_cell::SetExpressions(const std::string& value_expression, const std::string& destination) {
  if (CEntityGridCell* c = cell()) c->SetExpressions(value_expression, destination);
}

// Leaves m_refreshed alone, so the first page activation still updates the cell after an earlier
// refresh command.
void Combo_grid_cell::OnRun(std::uint32_t command) {
  if (command == combo_refresh_command && m_kind != Combo_grid_kind::entity)
    if (CEntityGridCell* c = cell()) c->Update();
}

void Combo_grid_cell::OnHidden() {
  if (m_kind == Combo_grid_kind::entity)
    if (CEntityGridCell* c = cell()) c->Detach();
}

void Combo_grid_cell::SetAlternateDestination(const std::string& expression) {
  if (CEntityGridCell* c = cell()) c->SetAlternateDestination(expression);
}

void Combo_grid_cell::OnPageActivated() {
  CEntityGridCell* c = cell();
  if (!c) return;
  if (m_kind == Combo_grid_kind::entity) {
    // Does nothing unless OnHidden detached the cell before.
    c->Reattach();
  } else if (!m_refreshed) {
    c->Update();
    m_refreshed = true;
  }
}

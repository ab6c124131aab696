// The entity grid window: a grid window over its own entity item factory,
// the rows of the factory's data source evaluated on the grid's item.
#pragma once

#include <memory>
#include <string>

#include "grids/entity/entity_item_factory.h"
#include "platform/vqgrd/win/classic_grid.h"

class CFitEntityGrid final : public CVQClassicGrid {
public:
  explicit CFitEntityGrid(std::unique_ptr<CEntityItemFactory> factory);
  ~CFitEntityGrid() override;
  [[nodiscard]] CEntityItemFactory& factory() noexcept { return *m_factory; }
  // Loads the columns and the rows; the load's problems stay in the factory's report.
  void Open();

private:
  std::unique_ptr<CEntityItemFactory> m_factory;
};

// The entity grid of a dialog or page as a dialog control: a grid host
// ("GridCtrl", one-pixel frame) around the entity grid window. The control's
// state expression applies to the grid: hidden hides it, disabled keeps it
// shown and enabled for scrolling, selecting and copying but makes it
// read-only (no cell edits, no new, deleted, pasted or dropped rows).
#pragma once

#include <memory>

#include "grids/entity/win/combo_grid_controls.h"
#include "grids/entity/win/fit_entity_grid.h"

class CEntityGridControl final : public CVQGridControl {
public:
  explicit CEntityGridControl(std::unique_ptr<CEntityItemFactory> factory);
  ~CEntityGridControl() override;
  [[nodiscard]] CFitEntityGrid& GetEntityGrid() noexcept { return *m_grid; }

  // Disabled: the grid goes read-only and stays in view (a hidden grid shows
  // again); any other state as every control, the grid editable again.
  bool UpdateState(bool force) override;
  void ReleaseMouse() override;
  // Off the page in view: the row-select action rests until a user input.
  void SetHidden(bool hidden) override;
  // Back in view: the next row comparison is a full one.
  void OnPageActivated() override;

private:
  void set_read_only(bool on);
  std::unique_ptr<CFitEntityGrid> m_grid;
};

// The entity grid a dialog control window shows: the window itself when it is
// one, the grid of an entity grid control; null otherwise.
[[nodiscard]] CFitEntityGrid* entity_grid_of(CWnd* window);

// The grid host control of dialogs and its three combo controls.
//
// A grid in a dialog sits inside a host window ("GridCtrl") that is the
// dialog control: the host forwards focus, size and visibility to its one
// grid window and draws a one-pixel frame around it (a sunken one for
// combos). The combos show one editable value as a one-row, one-cell grid
// without a title row or scroll bar: an entity chooser (a list cell with its
// drop-down of choices), a date field (a date cell and its calendar) and a
// colour field (a palette cell and its palette). The cell reads and writes
// through the control's data link; a hidden entity chooser lets go of its
// sensors and binds them again when its page shows; a date or colour field
// reads its value at the first activation of its page and at the refresh
// command.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/controls/fit_dlg_control.h"
#include "grids/entity/combo_grid_cell.h"
#include "platform/vqgrd/win/classic_grid.h"

class CColorManager;
class Color_ctrl;
class iStore_document;

inline constexpr const char* grid_control_class = "GridCtrl";
inline constexpr const char* date_combo_class = "DateCombo";
inline constexpr const char* palette_combo_class = "PaletteCombo";

// Whether each window class was registered at start-up.
struct Grid_control_classes {
  bool grid_control = false;
  bool date_combo = false;
  bool palette_combo = false;
};
[[nodiscard]] const Grid_control_classes& grid_control_classes();

// The one-cell grid of a combo control. Its tooltip (palette combos only) is
// the text of an expression evaluated through the control; its context menu
// has "Properties", which shows the property-sheet bar of the desktop's
// current entry.
class CGrid4EntityCombo final : public CVQClassicGrid {
public:
  static constexpr int tooltip_width = 500;
  static constexpr int tooltip_shown_ms = 10000;
  static constexpr int properties_command = 16;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetTooltipExpression(std::string expression) { m_sTooltipExpr = std::move(expression); }
  [[nodiscard]] const std::string& GetTooltipExpression() const noexcept { return m_sTooltipExpr; }
  // -1 without a tip (no expression, no control around the grid, an empty
  // text); else the tool is set up for the text and the answer is x.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* info) const override;
  // The tip window (null until the first tip) and the text of the last tip
  // shown on this thread (one copy per thread, kept while it shows).
  [[nodiscard]] HWND tooltip_window() const noexcept { return m_hTip; }
  [[nodiscard]] static const std::string& tooltip_text();

  // What "Properties" does (the shell's: the desktop entry's property bar).
  using Properties_handler = void (*)(HWND grid);
  static void SetPropertiesHandler(Properties_handler handler) noexcept;
  void OnContextMenuPropertiesClick();
  // The context menu at a screen point (-1, -1: at the cell); true when shown.
  bool ShowPropertiesMenu(LPARAM at);

  // The colours a colour cell offers (null: the colour picker).
  void SetColourManager(CColorManager* manager) noexcept { m_pColours = manager; }
  ~CGrid4EntityCombo() override;

protected:
  bool RunPicker(vqgrd::CVQGridItem& item, const Vu_rect& cell) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  // The tip window, made with the grid window or at the first tip.
  void enable_tool_tips() const;
  std::string m_sTooltipExpr;
  mutable HWND m_hTip = nullptr;
  CColorManager* m_pColours = nullptr;
  std::unique_ptr<Color_ctrl> m_colours;
};

// The host of one grid window in a dialog.
class CVQGridControl : public CWnd, public CFitDlgControl {
public:
  CVQGridControl();
  ~CVQGridControl() override;

  // The host window (class "GridCtrl", the caption its window name), then
  // its grid window; the host's result.
  BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The grid window over the host's client area (1: made or there already,
  // 0: it could not be made; the next paint tries again).
  int CreateGridWindow();
  // Hosts a grid the caller keeps, filled by the factory.
  void InitGrid(vqgrd::CVQItemFactory& factory, CVQClassicGrid& grid);
  [[nodiscard]] CVQClassicGrid* GetGrid() const noexcept { return m_pGrid; }
  // Window style bits of the grid window on top of WS_CHILD | WS_VISIBLE
  // (WS_VSCROLL: a scroll bar).
  void SetGridStyle(DWORD style) noexcept { m_nGridStyle = style; }
  void SetFocusOnCreate(bool on) noexcept { m_bFocusOnCreate = on; }
  void SetForwardRun(bool on) noexcept { m_bForwardRun = on; }
  [[nodiscard]] bool GetForwardRun() const noexcept { return m_bForwardRun; }
  // Extra WM_GETDLGCODE bits of the host, also handed to the grid.
  void SetDialogCode(long code);
  [[nodiscard]] long GetDialogCode() const noexcept { return m_nDialogCode; }
  // The sunken frame of combos (light bottom and right edges).
  void SetComboLook(bool on) noexcept { m_bComboLook = on; }
  [[nodiscard]] bool GetComboLook() const noexcept { return m_bComboLook; }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CVQClassicGrid* m_pGrid = nullptr;
  DWORD m_nGridStyle = 0;
  bool m_bFocusOnCreate = false;
  long m_nDialogCode = 0x85;
  bool m_bForwardRun = false;
  bool m_bComboLook = false;
};

// The entity chooser: a list cell over the value expression, with the
// drop-down button, writing to the destination.
class CEntityComboGrid final : public CVQGridControl {
public:
  CEntityComboGrid(const std::string& presentation_data, const std::string& destination,
                   std::int32_t presentation_type);
  // Over a column record its presentation variables were read into.
  CEntityComboGrid(const std::string& presentation_data, const CEntityFactoryColumn& column);
  ~CEntityComboGrid() override;
  void SetUserData(std::int32_t value, std::string text) {
    m_nUserData = value;
    m_sUserData = std::move(text);
  }
  [[nodiscard]] CEntityListGridItem* GetCellItem() const noexcept { return m_cell.list_cell(); }
  [[nodiscard]] Combo_grid_cell& cell() noexcept { return m_cell; }
  [[nodiscard]] CGrid4EntityCombo& grid() noexcept { return m_grid; }
  [[nodiscard]] const std::string& presentation_data() const noexcept { return m_sPresentationData; }

  bool ProcessTimerGroup() override;
  void SetHidden(bool hidden) override;
  void OnPageActivated() override;

private:
  std::string m_sPresentationData;
  CGrid4EntityCombo m_grid;
  Combo_grid_cell m_cell;
  std::int32_t m_nUserData = 0;
  std::string m_sUserData;
};

// The date and colour fields: the cell's value and destination expressions
// are given after construction.
class CValueComboGrid : public CVQGridControl {
public:
  explicit CValueComboGrid(Combo_grid_kind kind);
  ~CValueComboGrid() override;
  void SetExpressions(const std::string& value_expression, const std::string& destination);
  [[nodiscard]] Combo_grid_cell& cell() noexcept { return m_cell; }
  [[nodiscard]] CGrid4EntityCombo& grid() noexcept { return m_grid; }

  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;
  void OnPageActivated() override;

protected:
  CGrid4EntityCombo m_grid;
  Combo_grid_cell m_cell;
};

class CDateCombo final : public CValueComboGrid {
public:
  CDateCombo();
  void SetAlternateDestination(const std::string& expression) { m_cell.SetAlternateDestination(expression); }
};

class CPaletteCombo final : public CValueComboGrid {
public:
  CPaletteCombo();
  bool ProcessTimerGroup() override;
  // The document whose colours the palette offers.
  void SetDocument(iStore_document* document);
  [[nodiscard]] CEntityPaletteGridItem* GetPaletteItem() const noexcept { return m_cell.palette_cell(); }
};

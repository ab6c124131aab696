#pragma once
// The palette drop-down of a cell: a small modal dialog holding one palette
// control in drop-down mode, right-aligned under the cell (above it when the
// main window has no room below). Enter, a double click or the palette's own
// close with a colour accept; Escape or a click outside cancel. The owner of
// the cell may refuse either.

#include <cstdint>
#include <string>

#include "controls/views/palette_control.h"
#include "platform/afx/afx_dlg.h"

// Asked before the drop-down closes; false keeps it open.
class iPalette_drop_down_owner {
public:
  virtual ~iPalette_drop_down_owner() = default;
  virtual bool QueryCloseDropDown(bool accept) = 0;
};

class CPaletteCmbDlg : public CDialog {
public:
  explicit CPaletteCmbDlg(CWnd* parent = nullptr);
  ~CPaletteCmbDlg() override;

  void SetUserPaletteMode(int mode) noexcept { m_palette.SetUserPaletteMode(mode); }
  void SetLockPaletteMode(bool on) noexcept { on ? m_palette.SetLockPaletteMode() : m_palette.ClearLockPaletteMode(); }
  void SetLocalMode(bool on) noexcept { on ? m_palette.EnableLocalMode() : m_palette.DisableLocalMode(); }
  // The cell's rectangle in screen coordinates.
  void SetAnchorRect(int left, int top, int right, int bottom) noexcept { m_anchor = {left, top, right, bottom}; }
  void SetOwner(iPalette_drop_down_owner* owner) noexcept { m_pOwner = owner; }
  // The colours shown and the cell's data, in drop-down mode.
  void SetSource(int cell, const std::string& source, CColorManager* manager);
  // The colour selected when it opens, and the one chosen after IDOK.
  void SetValue(std::uint32_t colour) { m_initial = colour; }
  [[nodiscard]] std::uint32_t GetValue() { return m_palette.GetPrimaryColor(); }
  [[nodiscard]] CPaletteControl& palette() noexcept { return m_palette; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  bool owner_allows(bool accept) { return !m_pOwner || m_pOwner->QueryCloseDropDown(accept); }

  CPaletteControl m_palette;
  SIZE m_size{0, 0};
  iPalette_drop_down_owner* m_pOwner = nullptr;
  RECT m_anchor{0, 0, 0, 0};
  std::string m_template;  // the dialog template's bytes
  std::uint32_t m_initial = palette::no_cell;
};

// The palette drop-down of a grid's colour cell at its screen rectangle: the
// colour's modes (bit 1 the user's palette, shown in local mode; bit 0
// locked); true with the chosen colour.
bool run_palette_drop_down(HWND owner, const RECT& screen_cell, CColorManager& colours, std::uint32_t modes,
                           std::uint32_t& colour);

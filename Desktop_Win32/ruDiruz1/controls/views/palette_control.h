#pragma once
// The palette grid: the colours of a colour manager as cells; it repaints
// when the manager says its colours changed and forgets a manager that goes.

#include "common/controls/colour_manager.h"
#include "platform/afx/afxwin.h"

class CPaletteControl : public CWnd, public iPalette_control {
public:
  static constexpr int cell_value = 14;
  explicit CPaletteControl(CColorManager* manager = nullptr);
  ~CPaletteControl() override;
  void SetOwnerList(CColorManager* manager);
  [[nodiscard]] CColorManager* manager() const noexcept { return m_pManager; }
  [[nodiscard]] int repaints() const noexcept { return m_nRepaints; }

  void InvalidatePalette() override;
  void ClearColorManager() override { m_pManager = nullptr; }

protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

private:
  CColorManager* m_pManager = nullptr;
  int m_nRepaints = 0;
};

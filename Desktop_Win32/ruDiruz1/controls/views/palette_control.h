#pragma once
// The palette control: the colours of the document's colour manager as a
// grid of cells beside a gradient strip (no colour, black to white) and a box
// with the primary and secondary colour. A left click picks the primary
// colour, a right click the secondary one, each written back through its
// target. In drop-down mode (inside the palette drop-down) it holds the mouse,
// keeps a keyboard focus cell, and a pick or a click outside closes the
// drop-down with a close code instead of writing anything.
//
// The geometry and rules are in palette_rules.h.

#include <cstdint>
#include <string>

#include "common/controls/colour_manager.h"
#include "common/controls/fit_dlg_control.h"
#include "common/controls/win/hit_test_tips.h"
#include "controls/views/palette_rules.h"
#include "platform/afx/afxwin.h"

inline constexpr const char* palette_control_class = "PaletteControl";

class CPaletteControl : public CWnd, public CFitDlgControl, public iPalette_control {
public:
  static iSensor_class& sensor_class();
  static iSensor_id primary_sensor;    // 0
  static iSensor_id secondary_sensor;  // 1

  // Close codes of the drop-down.
  static constexpr int closed_with_colour = 1;
  static constexpr int closed_without = 2;

  explicit CPaletteControl(CColorManager* manager = nullptr, const iSensor_class* subclass = nullptr);
  ~CPaletteControl() override;

  // WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN added; sized to its client.
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetOwnerList(CColorManager* manager);
  [[nodiscard]] CColorManager* manager() const noexcept { return m_pManager; }
  [[nodiscard]] int repaints() const noexcept { return m_nRepaints; }

  // The value text's two statements become the sensors' expressions, the
  // target text's two the write-back targets.
  void SetSource(const std::string& value_text, const std::string& target_text);
  // Drop-down mode over the value text; the mouse is captured.
  void StartSelection(int owner_data, const std::string& value_text);

  void SetUserPaletteMode(int value) noexcept { m_nLocalMode = value == 1 ? 1 : 0; }
  void SetLockPaletteMode() noexcept { m_nFlags2 |= locked; }
  void ClearLockPaletteMode() noexcept { m_nFlags2 &= ~locked; }
  [[nodiscard]] bool IsPaletteModeLocked() const noexcept { return (m_nFlags2 & locked) != 0; }
  void EnableLocalMode() noexcept { m_nFlags2 |= local_mode; }
  void DisableLocalMode() noexcept { m_nFlags2 &= ~local_mode; }
  [[nodiscard]] bool IsDropDownMode() const noexcept { return (m_nFlags2 & drop_down) != 0; }
  [[nodiscard]] bool IsSecondaryEnabled() const noexcept { return (m_nFlags2 & secondary_enabled) != 0; }
  void SetReadOnlyLook(bool on) noexcept { m_nFlags2 = on ? m_nFlags2 | read_only : m_nFlags2 & ~read_only; }
  // Cell sizes from an item's "Width" and "Height", never below 10.
  void SetCellSizeFromItem(kernel::qItem* item);
  void SetCellSize(int width, int height);
  [[nodiscard]] SIZE GetCellSize() const noexcept { return {m_nCellWidth, m_nCellHeight}; }
  [[nodiscard]] SIZE GetPreferredSize();
  // The mode the control shows: its own in local mode, else the manager's.
  [[nodiscard]] int EffectiveMode() const noexcept;
  [[nodiscard]] int FirstBlock() const noexcept { return EffectiveMode() ? m_nFirstUserBlock : m_nFirstStandardBlock; }

  [[nodiscard]] std::uint32_t GetPrimaryColor();
  [[nodiscard]] std::uint32_t GetSecondaryColor();
  // The primary colour without writing it, its cell focused (drop-down).
  void SetValue(std::uint32_t colour);
  void CommitPrimaryColor(std::uint32_t colour);
  void CommitSecondaryColor(std::uint32_t colour);
  [[nodiscard]] int GetCloseCode() const noexcept { return m_nCloseCode; }
  [[nodiscard]] const palette::Focus& focus() const noexcept { return m_focus; }
  [[nodiscard]] bool HasFocus() const;
  // The colour name under a point and its tool id; "" for none.
  virtual std::string GetTipText(POINT point, int* tool_id);
  [[nodiscard]] virtual bool WantsToolTips() const { return true; }
  // The point's tip as a tool of this window over the whole client, its text
  // in a buffer shared by all palettes (cut to 101 characters); answers the
  // tool id, or -1 with no text when the point has no tip.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* info) const override;
  // The tip window the mouse messages are relayed to (null until created).
  [[nodiscard]] HWND tooltip_window() const noexcept { return m_tips.window(); }

  // The geometry of the window now.
  [[nodiscard]] palette::Shape shape() const;
  [[nodiscard]] palette::Layout layout() const;
  [[nodiscard]] palette::Box client_box() const;

  // --- iPalette_control ---
  void InvalidatePalette() override;
  void ClearColorManager() override { m_pManager = nullptr; }

  // --- CFitDlgControl ---
  void on_data_server_changed() override;
  void OnStateChanged(int old_state) override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

private:
  static constexpr std::uint32_t locked = 0x2, drop_down = 0x4, local_mode = 0x8, bound = 0x10,
                                 secondary_enabled = 0x20, read_only = 0x80, left_pressed = 0x100,
                                 right_pressed = 0x200, primary_in_palette = 0x400, secondary_in_palette = 0x800;

  void OnColorSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void read_colour(bool primary);
  void close_drop_down(int code);
  void write_back(const std::string& target, bool reads_user_input, const iSensor_id& sensor, std::uint32_t colour);
  void on_button_down(POINT at, bool left);
  void on_left_button_up(POINT at);
  void on_key(unsigned key, int repeat);
  void paint(HDC dc);
  void paint_cell(HDC dc, std::uint32_t colour, RECT rect, bool swatch) const;
  [[nodiscard]] RECT focus_rect(const palette::Focus& f) const;
  void invalidate(const palette::Box& box, bool erase);

  CColorManager* m_pManager = nullptr;
  std::uint32_t m_primary = 0;
  std::uint32_t m_secondary = palette::white;
  int m_nFirstUserBlock = 0;
  int m_nFirstStandardBlock = 0;
  int m_nLocalMode = 0;
  int m_nCellWidth = 10;
  int m_nCellHeight = 10;
  palette::Focus m_focus;
  int m_nCloseCode = 0;
  std::uint32_t m_nFlags2 = 0;
  std::string m_sPrimaryTarget;
  std::string m_sSecondaryTarget;
  int m_nOwnerData = 0;
  bool m_bSecondaryReadsInput = false;
  int m_nRepaints = 0;
  Hit_test_tips m_tips;
};

bool register_palette_control_class();

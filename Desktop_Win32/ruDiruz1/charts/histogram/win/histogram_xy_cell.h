// A histogram in a cell of a page grid: the cell hosts a histogram that
// stands alone (its periods over its own width), computes it when placed,
// when clicked and after a store change, paints it on every paint, shows the
// value under the mouse in a box beside it, and offers the
// "Table" submenu: "Setup" opens the column editor on the histogram's
// presentation, "Reset to default" computes it anew from the stored
// presentation.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "charts/histogram/histogram_cell_host.h"
#include "charts/histogram/histogram_painter.h"
#include "platform/vudure/win/gdi_canvas.h"
#include "platform/vudure/win/xy_grid.h"
#include "spreadsheet/window/spreadsheet_frame.h"

// The canvas the histogram painters draw through on Windows: texts at a
// point with the device's alignment and rotation, measured texts and filled
// polygons.
class Histogram_gdi_canvas : public Gdi_canvas, public Histogram_canvas_ext {
public:
  explicit Histogram_gdi_canvas(HDC dc) noexcept : Gdi_canvas(dc) {}
  Vu_point measure_text(std::string_view text, const CLogFont& font) override;
  void text_out(Vu_point p, std::string_view text, const CLogFont& font, std::uint32_t ta,
                std::uint32_t background) override;
  void fill_polygon(const std::vector<Vu_point>& points, std::uint32_t fill, const Vu_pen& outline) override;
  [[nodiscard]] bool printing() const override { return Gdi_canvas::printing(); }
};

namespace histogram_cell_command {
inline constexpr int setup = 1025;
inline constexpr int reset_to_default = 1026;
inline constexpr int spare = 1027;
}  // namespace histogram_cell_command

class Histogram_xy_cell : public CVQXYGridItem {
public:
  // `bound`: the page's item of the cell, handed to the project's tools hook.
  Histogram_xy_cell(Histogram_services services, std::string presentation, kernel::qItem* root,
                    kernel::Store_server* server = nullptr, kernel::qItem* bound = nullptr);
  ~Histogram_xy_cell() override;

  [[nodiscard]] CGridItemFace* Clone() const override;
  void Init(CVQGrid& grid) override;
  void Draw(HDC dc) override;
  BOOL OnCommand(WPARAM id, LPARAM argument) override;
  bool OnMouseMove(UINT keys, Vu_point p) override;
  bool OnLButtonDown(UINT keys, Vu_point p) override;
  bool OnRButtonDown(UINT keys, Vu_point p) override;
  int OnUpdateCursor() override { return 1; }

  // The menu a right press opened: the "Table" popup after a separator.
  [[nodiscard]] static std::vector<Sheet_menu_entry> context_menu(std::vector<Sheet_menu_entry> base);
  [[nodiscard]] const std::vector<Sheet_menu_entry>& last_menu() const noexcept { return m_last_menu; }
  // The value under the mouse's last place over the cell; empty elsewhere.
  [[nodiscard]] const std::string& tracked_value() const noexcept { return m_tracked; }
  [[nodiscard]] Histogram_cell_host& host() noexcept { return m_host; }
  // The menu is not tracked (tests read last_menu instead).
  bool track_menus = true;

private:
  // Lays the histogram out in the cell's size and computes it (texts measured on the screen).
  void compute();
  [[nodiscard]] Vu_point local(Vu_point grid_point) const;
  // The value under the mouse in a box beside it.
  void draw_tracked_value(Histogram_gdi_canvas& canvas);

  Histogram_services m_services;
  std::string m_presentation;
  kernel::qItem* m_root;
  kernel::Store_server* m_server;
  kernel::qItem* m_bound;
  Histogram_cell_host m_host;
  std::vector<Sheet_menu_entry> m_last_menu;
  std::string m_tracked;
  Vu_point m_track_point;
};

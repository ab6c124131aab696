// XY grids: a page laid out as columns and rows of cells, each cell a grid
// item that draws itself into the grid's device context and takes the mouse
// and keys the grid view forwards to it. The factory gives the grid's zoom,
// scale divider and print-layout mode; the view is a child window painting
// through a back buffer.
//
// And XY page grids (`xy_grid`: the grid-item chain up to `CVQXYGridItem`, `CVQGrid` of pixel
// columns and rows, its factory's zoom, scale divider and print-layout mode, the grid view
// `CVQXYGridView` that paints the items through a back buffer and hands the mouse to the item under
// it, keys and commands to the focused one, the grid message 7 it sends an item whose preset
// changed (`CVQGrid::preset_changed`), and the curved link arrow; `grid_print`: the request a grid
// hands a cell for one printed page and the printer information's list of the spreadsheet cells
// registered for printing; `xy_grid_print`: the page target interface and `print_xy_grid`, which
// grows each registered cell's last row to the height the cell asks, cuts the grid into pages of
// the paper and has registered cells print each page themselves, other items draw; in scene mode
// the grid keeps its size and is printed once per scene page, as many as the registered cell that
// pages its table through its own rectangle longest asks, each cell showing its next rows).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kernel/binding/fit_client.h"
#include "platform/viz_os/utf8_text.h"
#include "platform/vudure/win/gdi_objects.h"
#include "platform/vudure/vudure_geometry.h"

class CVQGrid;
class CVQXYGridView;

// Grid messages a grid sends its items (the argument words are the type's).
namespace grid_message {
inline constexpr int layout_changed = 1;  // the cells were placed anew
inline constexpr int zoom_changed = 6;
inline constexpr int preset_broadcast = 7;  // the item's preset changed: other views of it refresh
inline constexpr int draw_overlay = 8;      // a: the DC, after every item painted
inline constexpr int resized = 16;
}  // namespace grid_message

// Zoom, scale and visible part of the grid, and the print-layout mode.
class CVQXYFactory {
public:
  [[nodiscard]] int GetZoom() const noexcept { return m_zoom; }  // percent
  void SetZoom(int percent) noexcept { m_zoom = percent; }
  [[nodiscard]] int GetScaleDivider() const noexcept { return m_scale_divider; }
  void SetScaleDivider(int divider) noexcept { m_scale_divider = divider > 0 ? divider : 1; }
  [[nodiscard]] bool print_layout() const noexcept { return m_print_layout; }
  void set_print_layout(bool on) noexcept { m_print_layout = on; }
  // The part of the grid's client area that is in view (grid pixels).
  [[nodiscard]] Vu_rect GetVisibleClientRect() const noexcept { return m_visible; }
  void SetVisibleClientRect(const Vu_rect& r) noexcept { m_visible = r; }
  // Selects the item's grabbed rectangle as the DC's clip region.
  void SetupClipingRgn(HDC dc, const Vu_rect& item) const;
  // While positive the items take no grid messages (the grid is being rebuilt).
  int busy = 0;

private:
  int m_zoom = 100;
  int m_scale_divider = 1;
  bool m_print_layout = false;
  Vu_rect m_visible{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
};

// The item face: what a grid calls on every item.
class CGridItemFace : public CFitServer {
public:
  CGridItemFace() : CFitServer(1, 2) {}
  ~CGridItemFace() override = default;
  // A fresh item of its kind, owned by the caller.
  [[nodiscard]] CGridItemFace* Clone() const override = 0;
  virtual void Init(CVQGrid& grid) {}
  virtual void Draw(HDC dc) {}
  virtual int OnGridMessage(int type, std::intptr_t a, void* p, std::intptr_t b) { return 0; }
  virtual void Focus() {}
  virtual void Unfocus() {}
  virtual BOOL OnCommand(WPARAM id, LPARAM argument) { return FALSE; }
  // Input in grid pixels; true when the item took it.
  virtual bool OnMouseMove(UINT keys, Vu_point p) { return false; }
  virtual bool OnLButtonDown(UINT keys, Vu_point p) { return false; }
  virtual bool OnLButtonUp(UINT keys, Vu_point p) { return false; }
  virtual bool OnLButtonDblClk(UINT keys, Vu_point p) { return false; }
  virtual bool OnRButtonDown(UINT keys, Vu_point p) { return false; }
  virtual bool OnKeyDown(UINT key, UINT repeat, UINT flags) { return false; }
  virtual bool OnKeyUp(UINT key, UINT repeat, UINT flags) { return false; }
  virtual bool OnSysKeyDown(UINT key, UINT repeat, UINT flags) { return false; }
  virtual bool OnChar(UINT character, UINT repeat, UINT flags) { return false; }
  virtual bool OnMouseWheel(UINT keys, int delta) { return false; }
  virtual int OnUpdateCursor() { return 0; }
};

// An item placed in a grid over one or more cells.
class CVQGridItem : public CGridItemFace {
public:
  [[nodiscard]] CVQGrid* GetGrid() const noexcept { return m_grid; }
  [[nodiscard]] CVQXYFactory* GetFactory() const noexcept;
  // The rectangle of the item's first cell, and that cell (grid pixels).
  [[nodiscard]] Vu_rect GetItemRect() const;
  [[nodiscard]] Vu_rect GetRect() const { return GetItemRect(); }
  [[nodiscard]] int column() const noexcept { return m_column; }
  [[nodiscard]] int row() const noexcept { return m_row; }
  [[nodiscard]] int column_span() const noexcept { return m_column_span; }
  [[nodiscard]] int row_span() const noexcept { return m_row_span; }
  // Repaints the item's rectangle in the view.
  void InvalidateItem();
  // Set by the grid when the item is placed.
  void place(CVQGrid* grid, int column, int row, int column_span, int row_span) noexcept;
  // The view's window, back buffer and printing state.
  [[nodiscard]] HWND view_window() const;
  [[nodiscard]] HDC view_back_buffer() const;
  [[nodiscard]] bool PrnInPrinting() const;

protected:
  CVQGrid* m_grid = nullptr;
  int m_column = 0, m_row = 0, m_column_span = 1, m_row_span = 1;
};

// An item with a background colour, filled before it draws.
class CVQColorGridItem : public CVQGridItem {
public:
  void SetColor(COLORREF c) noexcept { m_color = c; }
  [[nodiscard]] COLORREF GetColor() const noexcept { return m_color; }
  void Draw(HDC dc) override;

private:
  COLORREF m_color = RGB(255, 255, 255);
};

// An item that spans ("grabs") the cells it covers.
class CVQGrabedGridItem : public CVQColorGridItem {
public:
  // The union of the cells the item covers (grid pixels); `whole` is kept for
  // the callers' form, every rectangle is the whole one here.
  [[nodiscard]] Vu_rect GetGrabedRect(int whole = 1) const;
};

// The base of the cells of XY page grids: graphics ids for links between
// cells and the rectangle aligned items line up with.
class CVQXYGridItem : public CVQGrabedGridItem {
public:
  [[nodiscard]] virtual std::int32_t get_graphics_id() { return 0; }
  [[nodiscard]] virtual Vu_rect get_physical_rect_for_slaves() { return GetGrabedRect(1); }
};

// Columns and rows of pixel sizes; items over their cells.
class CVQGrid {
public:
  CVQGrid();
  ~CVQGrid();
  CVQGrid(const CVQGrid&) = delete;
  CVQGrid& operator=(const CVQGrid&) = delete;

  void set_columns(std::vector<int> widths) { m_widths = std::move(widths); }
  void set_rows(std::vector<int> heights) { m_heights = std::move(heights); }
  [[nodiscard]] const std::vector<int>& column_widths() const noexcept { return m_widths; }
  [[nodiscard]] const std::vector<int>& row_heights() const noexcept { return m_heights; }
  [[nodiscard]] int GetColNumber() const noexcept { return static_cast<int>(m_widths.size()); }
  [[nodiscard]] int GetRowNumber() const noexcept { return static_cast<int>(m_heights.size()); }
  // Places an item over cells; false (and the item dropped) outside the grid
  // or over a cell another item covers.
  bool add_item(std::unique_ptr<CGridItemFace> item, int column, int row, int column_span = 1, int row_span = 1);
  void clear_items() { m_items.clear(); }
  // The item covering a cell, or null.
  [[nodiscard]] CGridItemFace* GetGridItem(int column, int row) const;
  [[nodiscard]] CGridItemFace* item_at(Vu_point p) const;
  [[nodiscard]] const std::vector<std::unique_ptr<CGridItemFace>>& items() const noexcept { return m_items; }
  [[nodiscard]] Vu_rect cell_rect(int column, int row) const;
  [[nodiscard]] Vu_rect span_rect(int column, int row, int column_span, int row_span) const;
  [[nodiscard]] Vu_rect extent() const;

  [[nodiscard]] CVQXYFactory& factory() noexcept { return m_factory; }
  [[nodiscard]] CVQXYGridView* view() const noexcept { return m_view; }
  void set_view(CVQXYGridView* view) noexcept { m_view = view; }
  [[nodiscard]] bool printing() const noexcept { return m_printing; }
  void set_printing(bool on) noexcept { m_printing = on; }

  // Every item's Init, then grid message 1.
  void init_items();
  // Every item draws into the DC, then each gets grid message 8 with it.
  void paint(HDC dc);
  // A grid message to every item; the sum of the answers.
  int broadcast(int type, std::intptr_t a = 0, void* p = nullptr, std::intptr_t b = 0);
  // The preset an item of this grid shows changed: the item gets grid
  // message 7 so that the other views of its presentation follow; its answer,
  // 0 for an item of another grid.
  int preset_changed(CGridItemFace& item);

private:
  std::vector<int> m_widths, m_heights;
  std::vector<std::unique_ptr<CGridItemFace>> m_items;
  CVQXYFactory m_factory;
  CVQXYGridView* m_view = nullptr;
  bool m_printing = false;
};

// The grid's window: paints the grid through a back buffer, forwards the
// mouse to the item under it (the pressed item keeps it until the release)
// and keys and commands to the focused item.
class CVQXYGridView {
public:
  static constexpr const char* window_class = "VQXYGridView";
  explicit CVQXYGridView(CVQGrid& grid);
  ~CVQXYGridView();
  CVQXYGridView(const CVQXYGridView&) = delete;
  CVQXYGridView& operator=(const CVQXYGridView&) = delete;

  // A child window over the rectangle; false when it could not be made.
  bool create(HWND parent, const RECT& rect, UINT id);
  [[nodiscard]] HWND hwnd() const noexcept { return m_hwnd; }
  [[nodiscard]] CVQGrid& grid() noexcept { return *m_grid; }
  // The view of a grid window; null for any other window.
  [[nodiscard]] static CVQXYGridView* from_window(HWND window) noexcept;
  // The back buffer once a paint made it, else null.
  [[nodiscard]] HDC back_buffer() const noexcept { return m_buffer ? m_buffer->dc() : nullptr; }
  [[nodiscard]] CGridItemFace* focused_item() const noexcept { return m_focused; }
  // The item a context menu was opened for; its commands go to it.
  void set_context_item(CGridItemFace* item) noexcept { m_context = item; }
  [[nodiscard]] CGridItemFace* context_item() const noexcept { return m_context; }
  // Grid pixels: a rectangle of the grid repaints where it shows.
  void invalidate(const Vu_rect& r);
  [[nodiscard]] int paints() const noexcept { return m_paints; }
  // The grid point shown at the window's top-left (0, 0 unless scrolled);
  // the mouse reaches the items in grid pixels.
  void set_origin(Vu_point origin);
  [[nodiscard]] Vu_point origin() const noexcept { return m_origin; }

private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT on_message(UINT message, WPARAM wParam, LPARAM lParam);
  void on_paint();

  CVQGrid* m_grid;
  HWND m_hwnd = nullptr;
  std::unique_ptr<Memory_dc> m_buffer;
  CGridItemFace* m_pressed = nullptr;
  CGridItemFace* m_focused = nullptr;
  viz_os::Utf16_joiner m_typed_units;  // WM_CHAR of a wide window: UTF-16 units
  CGridItemFace* m_context = nullptr;
  int m_paints = 0;
  Vu_point m_origin{0, 0};
};

namespace xdraw {
// A curved arrow from one point to another: a quadratic bow to the left of
// the straight line, its head at `to`.
void draw_curve_arrow(HDC dc, Vu_point from, Vu_point to, COLORREF color, int width);
}  // namespace xdraw

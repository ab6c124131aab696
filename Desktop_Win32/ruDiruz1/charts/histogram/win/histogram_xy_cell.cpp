/*
 * Hosts a standalone histogram in a grid cell and supplies the GDI canvas it is measured and
 * painted with. The cell computes at its own size against the screen, then shifts the device
 * context's origin when painting, so the histogram works in coordinates that start at the cell's
 * corner. Mouse points are brought into the same coordinates before a value is looked up. Store
 * changes only invalidate the cell, and the following paint updates the stale result. Commands
 * either edit the presentation or open it again.
 */
#include "charts/histogram/win/histogram_xy_cell.h"

#include "platform/vudure/win/gdi_objects.h"
#include "spreadsheet/window/column_editor.h"
#include "spreadsheet/window/win/column_editor_dialog.h"
#include "spreadsheet/window/win/sheet_menu_popup.h"

Vu_point Histogram_gdi_canvas::measure_text(std::string_view text, const CLogFont& font) {
  // The font is selected only for the measurement, and the previous one is put back so that the
  // caller's context is unchanged.
  const HGDIOBJ old = gdi().SetFont(dc(), font);
  const SIZE size = utf8_text_extent(dc(), text);
  SelectObject(dc(), old);
  return {size.cx, size.cy};
}

void Histogram_gdi_canvas::text_out(Vu_point p, std::string_view text, const CLogFont& font, std::uint32_t ta,
                                    std::uint32_t background) {
  const HGDIOBJ old = gdi().SetFont(dc(), font);
  const UINT old_align = SetTextAlign(dc(), ta);
  const COLORREF old_color = SetTextColor(dc(), font.text_color);
  const bool opaque = !IsTransparent(background);
  const int old_mode = SetBkMode(dc(), opaque ? OPAQUE : TRANSPARENT);
  // For a transparent background the current colour is set again, which changes nothing but still
  // yields the value that the restore below needs.
  const COLORREF old_back = SetBkColor(dc(), opaque ? background : GetBkColor(dc()));
  utf8_text_out(dc(), p.x, p.y, 0, nullptr, text);
  SetBkColor(dc(), old_back);
  SetBkMode(dc(), old_mode);
  SetTextColor(dc(), old_color);
  SetTextAlign(dc(), old_align);
  SelectObject(dc(), old);
}

void Histogram_gdi_canvas::fill_polygon(const std::vector<Vu_point>& points, std::uint32_t fill,
                                        const Vu_pen& outline) {
  // Fewer than three points enclose no area, so nothing is drawn and no GDI object is created.
  if (points.size() < 3) return;
  std::vector<POINT> p;
  p.reserve(points.size());
  for (const Vu_point& v : points) p.push_back({v.x, v.y});
  const HBRUSH brush = CreateSolidBrush(fill);
  const HPEN pen = CreatePen(outline.style, outline.width, outline.color);
  const HGDIOBJ old_brush = SelectObject(dc(), brush);
  const HGDIOBJ old_pen = SelectObject(dc(), pen);
  Polygon(dc(), p.data(), static_cast<int>(p.size()));
  // The old pen and brush go back first, because GDI objects must not be deleted while they are
  // selected into a device context.
  SelectObject(dc(), old_pen);
  SelectObject(dc(), old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
}

Histogram_xy_cell::Histogram_xy_cell(Histogram_services services, std::string presentation, kernel::qItem* root,
                                     kernel::Store_server* server, kernel::qItem* bound)
    : m_services(services),
      m_presentation(std::move(presentation)),
      m_root(root),
      m_server(server),
      m_bound(bound),
      m_host(std::move(services)) {
  // The services are copied into m_services before being moved into the host, an order fixed by
  // the member declarations. The callback is set before following starts, and it holds this cell's
  // pointer, which is why the destructor stops the following.
  m_host.open(m_presentation, m_root, m_bound);
  m_host.set_redraw([this] { InvalidateItem(); });
  m_host.follow(m_server);
}

Histogram_xy_cell::~Histogram_xy_cell() { m_host.follow(nullptr); }

CGridItemFace* Histogram_xy_cell::Clone() const {
  // The copy is built from the same inputs and opens its own host, so it shares neither the
  // computed result nor the tracked value.
  return new Histogram_xy_cell(m_services, m_presentation, m_root, m_server, m_bound);
}

Vu_point Histogram_xy_cell::local(Vu_point grid_point) const {
  const Vu_rect r = GetGrabedRect();
  // With the cell's corner at (100, 50), the grid point (150, 80) becomes (50, 30).
  return {grid_point.x - r.left, grid_point.y - r.top};
}

void Histogram_xy_cell::compute() {
  const Vu_rect r = GetGrabedRect();
  m_host.set_size(r.width(), r.height());
  // No paint is under way here, so texts are measured on the screen's device context. The inner
  // block ends the canvas before the context is released.
  HDC screen = GetDC(nullptr);
  {
    Histogram_gdi_canvas measure(screen);
    m_host.compute(&measure);
  }
  ReleaseDC(nullptr, screen);
}

void Histogram_xy_cell::Init(CVQGrid& grid) {
  CVQXYGridItem::Init(grid);
  compute();
}

void Histogram_xy_cell::Draw(HDC dc) {
  const Vu_rect r = GetGrabedRect();
  // Only a change of size calls for a new layout; a cell that merely moved is handled by the
  // origin shift below.
  if (r.width() != m_host.rect().width() || r.height() != m_host.rect().height()) compute();
  // the histogram lies at the cell's corner (a printer's DC maps its units)
  POINT corner[2] = {{0, 0}, {r.left, r.top}};
  // The viewport origin is counted in device units, so the corner has to be mapped first.
  // Subtracting the mapped zero point removes any origin already set: at two device units per
  // logical one with an origin of 10, a left of 100 maps to 210, and 210 - 10 gives a shift of
  // 200.
  LPtoDP(dc, corner, 2);
  POINT old{};
  OffsetViewportOrgEx(dc, corner[1].x - corner[0].x, corner[1].y - corner[0].y, &old);
  {
    Histogram_gdi_canvas canvas(dc);
    canvas.set_printing(PrnInPrinting());
    // A store change since the last computation is caught up here, before painting. The tracked
    // value is drawn last so that its box lies over the histogram.
    if (m_host.stale()) m_host.update(&canvas);
    m_host.draw(canvas);
    draw_tracked_value(canvas);
  }
  SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

bool Histogram_xy_cell::OnMouseMove(UINT, Vu_point p) {
  const Vu_point at = local(p);
  const std::string value = m_host.value_at(at);
  // Repaints when the text changes, which includes its becoming empty, or when the mouse moves
  // while a value is shown. Moving over places without a value costs no repaint.
  if (value != m_tracked || (!value.empty() && !(at == m_track_point))) {
    m_tracked = value;
    m_track_point = at;
    InvalidateItem();
  }
  return true;
}

void Histogram_xy_cell::draw_tracked_value(Histogram_gdi_canvas& canvas) {
  if (m_tracked.empty()) return;
  CLogFont font;
  font.text_color = 0x000000;
  const Vu_point size = canvas.measure_text(m_tracked, font);
  const Vu_rect& cell = m_host.rect();
  // The box starts 12 units right of and below the mouse and leaves 3 units beside and 2 above and
  // below the text. A 60 by 14 text at (100, 40) gives 112 to 178 across and 52 to 70 down; in a
  // cell ending at 150 it is pushed left to 84 to 150, its width kept.
  Vu_rect box{m_track_point.x + 12, m_track_point.y + 12, m_track_point.x + 12 + size.x + 6,
              m_track_point.y + 12 + size.y + 4};
  // kept inside the cell
  if (box.right > cell.right) box = {cell.right - box.width(), box.top, cell.right, box.bottom};
  if (box.bottom > cell.bottom) box = {box.left, cell.bottom - box.height(), box.right, cell.bottom};
  canvas.fill_rect(box, 0xE1FFFF);
  canvas.frame_rect(box, Vu_pen{vu_pen_style::solid, 1, 0x000000});
  canvas.text_out({box.left + 3, box.top + 2}, m_tracked, font, histogram_ta::left, transparent_color);
}

bool Histogram_xy_cell::OnLButtonDown(UINT, Vu_point) {
  compute();
  InvalidateItem();
  return true;
}

std::vector<Sheet_menu_entry> Histogram_xy_cell::context_menu(std::vector<Sheet_menu_entry> base) {
  // An entry with id 0 and no text is a separator. One is added only if the base has entries and
  // does not already end with one, so the menu neither starts with a separator nor doubles it. The
  // -1 and -2 entries enclose those of the submenu.
  if (!base.empty() && !(base.back().id == 0 && base.back().text.empty())) base.push_back({});
  base.push_back({-1, "Table"});
  base.push_back({histogram_cell_command::setup, "Setup"});
  base.push_back({});
  base.push_back({histogram_cell_command::reset_to_default, "Reset to default"});
  base.push_back({});
  base.push_back({-2, ""});
  return base;
}

bool Histogram_xy_cell::OnRButtonDown(UINT, Vu_point p) {
  m_last_menu = context_menu({});
  HWND view = view_window();
  // The view is told which cell was pressed before the menu opens. The menu is stored in
  // m_last_menu even when it is not shown.
  if (CVQGrid* grid = GetGrid(); grid && grid->view()) grid->view()->set_context_item(this);
  if (track_menus && view) track_sheet_menu(m_last_menu, view, POINT{p.x, p.y});
  return true;
}

BOOL Histogram_xy_cell::OnCommand(WPARAM id, LPARAM) {
  switch (static_cast<int>(id)) {
    case histogram_cell_command::setup: {
      const Contract_ptr& contract = m_host.frame().contract();
      // TRUE marks the command as handled, so a missing contract or service ends it quietly.
      if (!contract || !m_services.library || !m_services.store || !m_services.evaluator) return TRUE;
      Presentation_resolver resolver(*contract.get(), *m_services.library, *m_services.store, *m_services.evaluator);
      kernel::Presentation_header* header = resolver.get_presentation_header();
      if (!header) return TRUE;
      const Source_kind kind = resolver.get_source_kind();
      // An unresolved source is not asked for its auto code; the editor then gets the resolver's
      // source key instead.
      const kernel::Auto_collector_instructions* code = kind == Source_kind::unresolved ? nullptr : resolver.get_auto_code();
      Column_editor editor(header, code ? code->key : resolver.source_key(), kind, *contract.get(), nullptr);
      editor.set_library(m_services.library);
      editor.take_row_type_from(*m_services.store);
      Column_editor_dialog_window window(nullptr);
      editor.set_window(&window);
      const int outcome = editor.run_modal();
      // Runs while the dialog window still exists: window is declared after editor, so it is the
      // first of the two to be destroyed.
      editor.destroy();
      // An outcome of 0 leaves the histogram as it was; any other reads the presentation anew,
      // measuring on the screen as compute does.
      if (outcome != 0) {
        HDC screen = GetDC(nullptr);
        {
          Histogram_gdi_canvas measure(screen);
          m_host.refresh(&measure);
        }
        ReleaseDC(nullptr, screen);
      }
      return TRUE;
    }
    case histogram_cell_command::reset_to_default: {
      // nothing of the cell's own outlives a computation: it starts again from the stored presentation
      m_host.open(m_presentation, m_root);
      compute();
      InvalidateItem();
      return TRUE;
    }
    case histogram_cell_command::spare:
      return TRUE;
    default:
      return FALSE;
  }
}

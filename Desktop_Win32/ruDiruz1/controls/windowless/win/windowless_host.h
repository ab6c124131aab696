// A window's windowless controls over its messages (Windows only): the host
// window hands its paint, mouse and capture messages to on_message first; a
// finished button click comes back as WM_COMMAND (BN_CLICKED, the control's
// user data) to the window itself.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

#include "controls/windowless/splitter.h"
#include "controls/windowless/windowless_set.h"

// Draws the controls with GDI into a device context. Icons are the host's:
// its painter draws the icon of a number into a rectangle (none: no icons).
class Gdi_vc_canvas : public iVc_canvas {
public:
  using Icon_painter = std::function<void(HDC dc, const Vc_rect& r, int icon_id)>;
  explicit Gdi_vc_canvas(HDC dc, Icon_painter icons = {}) : m_dc(dc), m_icons(std::move(icons)) {}
  void fill_solid(const Vc_rect& r, Vc_colour colour) override;
  void fill_gradient(const Vc_rect& r, Vc_colour colour, int shade) override;
  void line(Vc_point from, Vc_point to, Vc_colour colour, int pen_style, int width) override;
  void polygon(const std::vector<Vc_point>& points, Vc_colour colour) override;
  void text(const Vc_rect& r, const std::string& text, const Vc_font& font, unsigned format, Vc_colour colour,
            bool opaque) override;
  void hatch(const Vc_rect& r, int hatch) override;
  void icon(const Vc_rect& r, int icon_id) override;

private:
  HDC m_dc;
  Icon_painter m_icons;
};

class Windowless_host : public iSplitter_host {
public:
  Windowless_host() = default;
  void attach(HWND window) noexcept { m_window = window; }
  [[nodiscard]] Windowless_set& set() noexcept { return m_set; }
  [[nodiscard]] const Windowless_set& windowless() const override { return m_set; }
  [[nodiscard]] int host_height() const override;
  void adjust_children(const std::function<Vc_rect(const Vc_rect&)>& adjust) override;
  void layout_changed() override;

  // True when the message was handled (result set); WM_PAINT paints the
  // controls over what the window paints itself and is never handled.
  bool on_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
  // Draws the controls into a device context of the window's client area.
  void paint(HDC dc) const;

private:
  void apply(const Windowless_set::Outcome& outcome);
  HWND m_window = nullptr;
  Windowless_set m_set;
};

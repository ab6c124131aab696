#include "controls/windowless/virtual_control.h"

namespace {
constexpr Vc_colour light_edge = 0xFEFEFE;
constexpr Vc_colour dark_edge = 0xA0A0A0;
constexpr Vc_colour face_fill = 0xFEFEFE;
constexpr Vc_colour arrow_colour = 0x6E6E6E;
constexpr unsigned face_look = vc_flag::visible | vc_flag::border | vc_flag::background | vc_flag::gradient;
constexpr unsigned fill_bits = vc_flag::background | vc_flag::gradient;

bool one_style(unsigned flags) {
  const unsigned s = flags & vc_flag::style_mask;
  return s == vc_flag::style_flat || s == vc_flag::style_outlined || s == vc_flag::style_light ||
         s == vc_flag::style_drop;
}

void set_edges(vcFrame& face, bool sunken) {
  const Vc_colour near = sunken ? dark_edge : light_edge;
  const Vc_colour far = sunken ? light_edge : dark_edge;
  face.SetLeftColor(near);
  face.SetTopColor(near);
  face.SetRightColor(far);
  face.SetBottomColor(far);
}
}  // namespace

bool Virtual_control::HitTest(int x, int y) const {
  return m_rect.left < x && x < m_rect.right && m_rect.top < y && y < m_rect.bottom;
}

int Virtual_control::SetWidth(int w) {
  Vc_rect r = m_rect;
  r.right = r.left + w;
  SetRect(r);
  return r.right;
}

int Virtual_control::SetHeight(int h) {
  Vc_rect r = m_rect;
  r.bottom = r.top + h;
  SetRect(r);
  return r.bottom;
}

void Virtual_control::MoveTo(Vc_point p) {
  SetRect({p.x, p.y, p.x + GetWidth(), p.y + GetHeight()});
}

void vcFrame::Draw(iVc_canvas& canvas) {
  if (!IsVisible()) return;
  if (GetFlags() & vc_flag::background) DrawBackground(canvas);
  if (GetFlags() & vc_flag::border) DrawBorder(canvas);
}

void vcFrame::DrawBackground(iVc_canvas& canvas) {
  if (GetFlags() & vc_flag::gradient)
    canvas.fill_gradient(GetRect(), m_fill, m_shade);
  else
    canvas.fill_solid(GetRect(), m_fill);
}

void vcFrame::DrawBorder(iVc_canvas& canvas) {
  const Vc_rect& r = GetRect();
  const unsigned f = GetFlags();
  const auto edge = [&](unsigned bit, Vc_colour own) { return (f & bit) ? own : m_border; };
  const Vc_point bottom_left{r.left, r.bottom - 1};
  const Vc_point top_left{r.left, r.top};
  const Vc_point top_right{r.right - 1, r.top};
  const Vc_point bottom_right{r.right - 1, r.bottom - 1};
  canvas.line(bottom_left, top_left, edge(vc_flag::left_edge, m_left), 0, 1);
  canvas.line(top_left, top_right, edge(vc_flag::top_edge, m_top), 0, 1);
  canvas.line(top_right, bottom_right, edge(vc_flag::right_edge, m_right), 0, 1);
  canvas.line(bottom_right, {r.left - 1, r.bottom - 1}, edge(vc_flag::bottom_edge, m_bottom), 0, 1);
}

void vcLabel::ResetFont() {
  m_font = Vc_font{};
  m_mode = vc_label_mode::text;
  m_colour = 0;
  m_parsed = false;
}

void vcLabel::Draw(iVc_canvas& canvas) {
  if (!IsVisible()) return;
  const Vc_rect& r = GetRect();
  const int cy = r.top + (r.bottom - r.top) / 2;
  switch (m_mode) {
    case vc_label_mode::text:
      canvas.text(r, m_text, m_font, m_format, m_colour, (GetFlags() & vc_flag::background) != 0);
      break;
    case vc_label_mode::icon:
      canvas.icon(r, m_param);
      break;
    case vc_label_mode::line:
      canvas.line({r.left, cy}, {r.right, cy}, m_colour, m_param, 1);
      break;
    case vc_label_mode::hatch:
      canvas.hatch({r.left + 1, r.top + 1, r.right - 1, r.bottom - 2}, m_param - 1);
      break;
    default:  // super-line previews are drawn by the combo's own painter
      break;
  }
}

vcButton::vcButton(int kind, int user_data, Vc_rect r, unsigned flags)
    : Virtual_control(kind, user_data, r, flags) {
  if (kind == vc_kind::button) BuildParts();
}

void vcButton::AddFaceParts(unsigned style, Vc_colour normal, Vc_colour hot, int shade) {
  m_normal = normal;
  m_hot = hot;
  const Vc_rect r = GetRect();
  const Vc_rect face_rect =
      style == vc_flag::style_outlined ? Vc_rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1} : r;
  auto face = std::make_unique<vcFrame>(2, face_rect, face_look);
  face->SetFillColor(face_fill);
  face->SetShade(shade);
  m_parts.push_back(std::move(face));
  if (style == vc_flag::style_outlined) {
    auto outline = std::make_unique<vcFrame>(3, r, vc_flag::visible | vc_flag::border);
    outline->SetBorderColor(0x010101);
    m_parts.push_back(std::move(outline));
  }
  if (style == vc_flag::style_drop) return;
  auto caption = std::make_unique<vcLabel>(1, std::string{}, r, vc_flag::visible);
  caption->SetFormat(vc_format::centred_line);
  m_parts.push_back(std::move(caption));
}

void vcButton::BuildParts() {
  const unsigned style = GetFlags() & vc_flag::style_mask;
  if (style == vc_flag::style_flat || style == vc_flag::style_outlined)
    AddFaceParts(style, 0xFEFEFE, 0xB9DAD6, 50);
  else if (style == vc_flag::style_light || style == vc_flag::style_drop)
    AddFaceParts(style, 0xFEFEFE, 0xCCE2E0, 34);
}

Virtual_control* vcButton::GetPart(int id) const {
  for (const auto& p : m_parts)
    if (p->GetUserData() == id) return p.get();
  return nullptr;
}

void vcButton::SetText(std::string text) {
  if (auto* caption = dynamic_cast<vcLabel*>(GetPart(1))) {
    caption->SetText(std::move(text));
    return;
  }
  m_parts.push_back(std::make_unique<vcLabel>(1, std::move(text), GetRect(), vc_flag::visible));
}

std::string vcButton::GetText() const {
  const auto* caption = dynamic_cast<const vcLabel*>(GetPart(1));
  return caption ? caption->GetText() : std::string{};
}

void vcButton::SetRect(const Vc_rect& r) {
  const Vc_rect old = GetRect();
  for (const auto& p : m_parts) {
    const Vc_rect pr = p->GetRect();
    p->SetRect({pr.left + r.left - old.left, pr.top + r.top - old.top, pr.right + r.right - old.right,
                pr.bottom + r.bottom - old.bottom});
  }
  Virtual_control::SetRect(r);
}

void vcButton::ApplyState() {
  auto* face = dynamic_cast<vcFrame*>(GetPart(2));
  if (!face) return;
  set_edges(*face, IsActive());
  if (IsHighlighted()) {
    face->RemoveFlags(fill_bits);
    face->AddFlags(vc_flag::background);
    face->SetFillColor(m_hot);
  } else {
    face->RemoveFlags(vc_flag::background);
    face->AddFlags(fill_bits);
    face->SetFillColor(m_normal);
  }
}

void vcButton::Draw(iVc_canvas& canvas) {
  if (!IsVisible()) return;
  if (one_style(GetFlags())) ApplyState();
  for (const auto& p : m_parts) p->Draw(canvas);
  if (!(GetFlags() & vc_flag::style_drop)) return;
  const Vc_rect& r = GetRect();
  const int hw = (r.right - r.left) / 2;
  const int hh = (r.bottom - r.top) / 2;
  canvas.polygon({{r.right - hw - 3, r.top + hh - 1}, {r.right - hw + 3, r.top + hh - 1}, {r.right - hw, r.bottom - hh + 1}},
                 arrow_colour);
}

vcPushButton::vcPushButton(int user_data, Vc_rect r, unsigned flags)
    : vcButton(vc_kind::push_button, user_data, r, flags) {
  if ((flags & vc_flag::style_mask) == vc_flag::style_light) AddFaceParts(vc_flag::style_light, 0xFAFAFA, 0xCCE2E0, 34);
}

void vcPushButton::ApplyState() {
  auto* face = dynamic_cast<vcFrame*>(GetPart(2));
  if (!face) return;
  if (!IsActive()) {
    vcButton::ApplyState();
    return;
  }
  set_edges(*face, true);
  face->SetFillColor(IsHighlighted() ? m_hot : m_normal);
}

void vcPushButton::Draw(iVc_canvas& canvas) {
  if (!IsVisible()) return;
  ApplyState();
  for (const auto& p : m_parts) p->Draw(canvas);
}

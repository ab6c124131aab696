#include "controls/windowless/splitter.h"

#include "controls/windowless/windowless_set.h"

vcSplitter::vcSplitter(iSplitter_host& host, int user_data, Vc_rect r, unsigned flags)
    : Virtual_control(vc_kind::splitter, user_data, r, flags),
      m_host(host),
      m_look(1, r, vc_flag::visible | vc_flag::border | vc_flag::gradient) {
  m_look.SetLeftColor(0xFEFEFE);
  m_look.SetTopColor(0xFEFEFE);
  m_look.SetRightColor(0xA0A0A0);
  m_look.SetBottomColor(0xA0A0A0);
}

void vcSplitter::Draw(iVc_canvas& canvas) {
  if (IsVisible()) m_look.Draw(canvas);
}

void vcSplitter::SetRect(const Vc_rect& r) {
  Virtual_control::SetRect(r);
  m_look.SetRect(r);
}

bool vcSplitter::OnInput(Vc_point p) { return HitTestPoint(p); }

bool vcSplitter::OnLButtonDown(unsigned, Vc_point p) {
  if (!HitTestPoint(p)) return false;
  m_press = p;
  m_press_rect = GetRect();
  return true;
}

void vcSplitter::OnDragStep(Vc_point mouse) {
  Vc_rect r = m_press_rect;
  if (horizontal()) {
    int y = mouse.y;
    if (m_minimum != -1 && y <= m_minimum) y = m_minimum;
    if (m_maximum != -1 && y >= m_host.host_height() - m_maximum) y = m_host.host_height() - m_maximum;
    r.top += y - m_press.y;
    r.bottom += y - m_press.y;
  } else {
    r.left += mouse.x - m_press.x;
    r.right += mouse.x - m_press.x;
  }
  SetRect(r);
  LayoutNeighbours();
  m_host.layout_changed();
}

Vc_rect vcSplitter::adjusted(const Vc_rect& s, const Vc_rect& x, unsigned flags) {
  const bool move = (flags & vc_flag::moves_with_splitter) != 0;
  Vc_rect r = x;
  if (s.right - s.left > s.bottom - s.top) {
    const int height = x.bottom - x.top;
    if (x.top < s.top) {
      r.bottom = s.top - gap;
      if (move) r.top = r.bottom - height;
    } else {
      r.top = s.bottom + gap;
      if (move) r.bottom = r.top + height;
    }
  } else {
    const int width = x.right - x.left;
    if (x.left < s.left) {
      r.right = s.left - gap;
      if (move) r.left = r.right - width;
    } else {
      r.left = s.right + gap;
      if (move) r.right = r.left + width;
    }
  }
  return r;
}

void vcSplitter::LayoutNeighbours() {
  const Vc_rect s = GetRect();
  constexpr unsigned follows = vc_flag::visible | vc_flag::follows_splitters;
  for (const auto& c : m_host.windowless().controls())
    if (c.get() != this && (c->GetFlags() & follows) == follows) c->SetRect(adjusted(s, c->GetRect(), c->GetFlags()));
  m_host.adjust_children([&](const Vc_rect& child) { return adjusted(s, child, 0); });
}

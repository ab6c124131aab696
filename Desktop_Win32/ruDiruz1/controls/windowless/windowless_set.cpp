/*
 * Routes the mouse input of one host window to the controls it owns and reports the consequences
 * in an Outcome. A press either makes a button the pressed control or lets a splitter begin a
 * drag; both are remembered between calls, and the next move, release or cancel is judged by them.
 * The host has to carry out each Outcome, because nothing is repainted, captured or run here.
 */
#include "controls/windowless/windowless_set.h"

#include "controls/windowless/splitter.h"

Virtual_control* Windowless_set::find(int user_data) const {
  for (const auto& c : m_controls)
    if (c->GetUserData() == user_data) return c.get();
  return nullptr;
}

void Windowless_set::draw(iVc_canvas& canvas) const {
  for (const auto& c : m_controls) c->Draw(canvas);
}

Windowless_set::Outcome Windowless_set::mouse_move(Vc_point p) {
  Outcome out;
  // A drag takes each move for itself, so hot looks stay as they are and no other control sees the
  // point until the release or a cancel.
  if (m_drag) {
    m_drag->OnDragStep(p);
    out.cursor_taken = true;
    return out;
  }
  for (const auto& c : m_controls) {
    const bool hot = c->IsVisible() && c->HitTestPoint(p);
    if (hot == c->IsHighlighted()) continue;
    c->SetHighlighted(hot);
    out.invalid.push_back(c->GetRect());
  }
  // Sliding off gives up the press for good: coming back does not restore it, and the release then
  // finds no pressed control and reports no command.
  if (m_pressed && !m_pressed->HitTestPoint(p)) {
    m_pressed->SetActive(false);
    out.invalid.push_back(m_pressed->GetRect());
    m_pressed = nullptr;
  }
  for (const auto& c : m_controls)
    if (c->IsVisible() && c->OnInput(p)) {
      out.cursor_taken = true;
      break;
    }
  return out;
}

Windowless_set::Outcome Windowless_set::button_down(unsigned flags, Vc_point p) {
  Outcome out;
  for (const auto& c : m_controls) {
    if (!c->IsVisible() || !c->HitTestPoint(p)) continue;
    if (c->IsKind(vc_kind::button)) {
      c->SetActive(true);
      m_pressed = c.get();
    } else if (c->IsKind(vc_kind::push_button)) {
      c->SetActive(!c->IsActive());
      m_pressed = c.get();
    } else if (c->OnLButtonDown(flags, p)) {
      if (c->IsKind(vc_kind::splitter)) {
        m_drag = static_cast<vcSplitter*>(c.get());
        out.capture = true;
      }
    } else {
      continue;
    }
    out.invalid.push_back(c->GetRect());
    break;
  }
  return out;
}

Windowless_set::Outcome Windowless_set::button_up(Vc_point) {
  Outcome out;
  m_drag = nullptr;
  if (!m_pressed) return out;
  // A push button keeps the state its press toggled; a plain button pops back up.
  if (!m_pressed->IsKind(vc_kind::push_button)) m_pressed->SetActive(false);
  out.invalid.push_back(m_pressed->GetRect());
  out.command = m_pressed->GetUserData();
  m_pressed = nullptr;
  return out;
}

Windowless_set::Outcome Windowless_set::double_click(unsigned flags, Vc_point p) {
  Outcome out;
  for (const auto& c : m_controls)
    if (c->IsVisible() && c->HitTestPoint(p) && c->OnLButtonDblClk(flags, p)) {
      out.invalid.push_back(c->GetRect());
      break;
    }
  return out;
}

Windowless_set::Outcome Windowless_set::cancel() {
  Outcome out;
  m_drag = nullptr;
  if (m_pressed && !m_pressed->IsKind(vc_kind::push_button)) {
    m_pressed->SetActive(false);
    out.invalid.push_back(m_pressed->GetRect());
  }
  m_pressed = nullptr;
  return out;
}

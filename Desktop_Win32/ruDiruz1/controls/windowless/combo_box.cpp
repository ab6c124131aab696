/*
 * Draws a windowless combo box from four part controls and turns mouse and key input into requests
 * to an opener, which is asked to show the list or start an edit. The input handlers don't change
 * the text themselves, and without an opener they only report whether the input was consumed. The
 * part rectangles follow from the box's own rectangle, and are worked out again at the first Draw
 * after the icon changes, because a visible icon moves the caption.
 */
#include "controls/windowless/combo_box.h"

namespace {
constexpr unsigned vk_down = 0x28;
constexpr unsigned vk_f2 = 0x71;
}  // namespace

vcCombo_box::vcCombo_box(int user_data, Vc_rect r, unsigned flags)
    : Virtual_control(vc_kind::combo, user_data, r, flags),
      m_drop(vc_combo_part::drop, Vc_rect{}, vc_flag::style_drop | vc_flag::visible),
      m_frame(vc_combo_part::frame, {}, vc_flag::visible | vc_flag::border | vc_flag::background),
      m_caption(vc_combo_part::caption, {}, {}, vc_flag::visible),
      m_icon_part(vc_combo_part::icon, {}, {}, 0x08000000) {  // hidden until an icon is set
  m_frame.SetFillColor(0xFFFFFF);
  m_frame.SetLeftColor(0xA0A0A0);
  m_frame.SetTopColor(0xA0A0A0);
  m_frame.SetRightColor(0xFEFEFE);
  m_frame.SetBottomColor(0xFEFEFE);
  m_icon_part.SetMode(vc_label_mode::icon);
  lay_out(r);  // a press before the first paint finds the drop button
}

// The parts are members, so the pointer is valid only as long as the box. The const_cast lets a
// const lookup return a part the caller can change; an unknown id gives null.
Virtual_control* vcCombo_box::GetPart(int id) const {
  auto* self = const_cast<vcCombo_box*>(this);
  switch (id) {
    case vc_combo_part::drop:
      return &self->m_drop;
    case vc_combo_part::frame:
      return &self->m_frame;
    case vc_combo_part::caption:
      return &self->m_caption;
    case vc_combo_part::icon:
      return &self->m_icon_part;
    default:
      return nullptr;
  }
}

void vcCombo_box::lay_out(const Vc_rect& r) {
  // The height doubles as the drop button's width. For a box 0,0 to 100,20 the button spans 80,1
  // to 99,19 and the caption 2,2 to 80,20; a visible icon takes 3,1 to 19,17 and moves the
  // caption's left edge to 26.
  const int h = r.bottom - r.top;
  m_frame.SetRect(r);
  if (m_icon_part.IsVisible())
    m_caption.SetRect({r.left + 26, r.top + 2, r.right - h, r.bottom});
  else if (m_kind == 20)
    m_caption.SetRect({r.left + 4, r.top + 2, r.right - h - 1, r.bottom});
  else
    m_caption.SetRect({r.left + 2, r.top + 2, r.right - h, r.bottom});
  m_drop.SetRect({r.right - h, r.top + 1, r.right - 1, r.bottom - 1});
  m_icon_part.SetRect({r.left + 3, r.top + 1, r.left + 19, r.top + 17});
}

void vcCombo_box::SetRect(const Vc_rect& r) {
  Virtual_control::SetRect(r);
  lay_out(r);
}

void vcCombo_box::Draw(iVc_canvas& canvas) {
  // Visibility is set first because lay_out tests it to place the caption.
  if (!m_laid_out) {
    m_icon_part.SetVisible(m_icon != 0);
    lay_out(GetRect());
    m_laid_out = true;
  }
  if (!IsVisible()) return;
  // The order is the stacking: the frame fills the background, so it must be drawn before the
  // rest.
  for (Virtual_control* part : {static_cast<Virtual_control*>(&m_frame), static_cast<Virtual_control*>(&m_caption),
                                static_cast<Virtual_control*>(&m_drop), static_cast<Virtual_control*>(&m_icon_part)})
    if (part->IsVisible()) part->Draw(canvas);
}

bool vcCombo_box::OnLButtonDown(unsigned, Vc_point p) {
  // An editable box opens its list only from the button; otherwise a press anywhere on the box
  // does. The press counts as handled even when it misses.
  const bool hit = IsEditable() ? m_drop.HitTestPoint(p) : HitTestPoint(p);
  if (hit && m_opener) m_opener->open_list(*this, 0, 0);
  return true;
}

bool vcCombo_box::OnLButtonDblClk(unsigned, Vc_point) {
  if (IsEditable() && m_opener) m_opener->start_edit(*this, {});
  return true;
}

bool vcCombo_box::OnKeyDown(unsigned key, unsigned, unsigned) {
  if (key == vk_down) {
    if (m_opener) m_opener->open_list(*this, 0, vc_combo_how::keyboard);
    return true;
  }
  // F2 on a box that isn't editable falls through and is reported as unhandled.
  if (key == vk_f2 && IsEditable()) {
    if (m_opener) m_opener->start_edit(*this, {});
    return true;
  }
  return false;
}

bool vcCombo_box::OnChar(unsigned ch, unsigned, unsigned) {
  // Enter (13), Escape (27) and the full stop are passed back unhandled, so they neither open the
  // list nor start an edit.
  if (ch == 13 || ch == 27 || ch == '.') return false;
  if (!m_opener) return true;
  // The typed character isn't lost: typing 'a' starts the edit with "a", or hands 'a' to the list
  // as it opens.
  if (IsEditable())
    m_opener->start_edit(*this, std::string(1, static_cast<char>(ch)));
  else
    m_opener->open_list(*this, static_cast<char>(ch), 0);
  return true;
}

void vcCombo_box::SetKind(int kind) {
  m_kind = kind;
  switch (kind) {
    case 0:
    case 7:
      m_caption.SetMode(vc_label_mode::text);
      break;
    case 8:
      m_caption.SetMode(vc_label_mode::hatch);
      break;
    case 12:
      m_caption.SetMode(vc_label_mode::line);
      break;
    case 20:
      m_caption.SetMode(vc_label_mode::super_line);
      break;
    // Other kinds keep the caption's earlier mode: kind 8 followed by 3 still shows the hatch.
    default:
      break;
  }
}

void vcCombo_box::SetText(std::string text) { m_caption.SetText(std::move(text)); }
std::string vcCombo_box::GetText() const { return m_caption.GetText(); }
void vcCombo_box::SetLabelParam(int p) { m_caption.SetParam(p); }
int vcCombo_box::GetLabelParam() const { return m_caption.GetParam(); }

void vcCombo_box::SetIcon(int icon_id) {
  m_icon = icon_id;
  m_icon_part.SetParam(icon_id);
  // Visibility and layout wait for the next Draw; id 0 hides the icon there.
  m_laid_out = false;
}

void vcCombo_box::SetBackground(Vc_colour fill) { m_frame.SetFillColor(fill); }

void vcCombo_box::SetFocusLook(bool focused, Vc_colour fill, Vc_colour text) {
  // This writes the same frame fill as SetBackground, so whichever is called last wins; losing
  // focus sets white.
  m_frame.SetFillColor(focused ? fill : 0xFFFFFF);
  m_caption.SetColor(focused ? text : 0);
}

void vcCombo_box::SetListOpen(bool open) { m_drop.SetActive(open); }

#include "editor/text/hosted_edit.h"

#include <algorithm>
#include <string>

#include "editor/text/edit_caret.h"

Hosted_edit::Hosted_edit() {
  m_editor.set_viewer(this);
  m_editor.set_observer(this);
}

Hosted_edit::~Hosted_edit() {
  if (get_current_input_editor() == &m_editor) set_current_input_editor(nullptr);
  m_editor.set_viewer(nullptr);
}

void Hosted_edit::begin(Ascii_editor_tool_host& host) {
  host.editor = &m_editor;
  m_host = &host;
  m_ended = false;
  m_editor.set_caret_placement(host.caret_placement);
  m_editor.set_observer(this);
  m_editor.set_editor_kind(2);
  m_editor.set_want_tab(true);
  m_editor.set_placement_pending(true);
  m_editor.set_immediate_mode(false);
  m_editor.set_single_line(true);
  m_minimum = m_maximum = host.rectangle;
  m_area = m_previous = empty_edit_rect;
  m_editor.set_client_rect(host.rectangle);
  const bool initial = host.initial_text.GetLength() > 0;
  m_editor.set_source_text(host.source_text);
  m_active = true;
  m_editor.load_from_source(initial ? host.initial_text : host.source_text, host.load_flag, host.load_x, host.load_y,
                            host.load_offset);
  // a text given by the embedding counts as typed
  if (initial) m_editor.begin_user_input();
}

void Hosted_edit::Invalidate(int) {
  if (m_active) invalidate_host(m_area, m_previous);
}

void Hosted_edit::fit_area_to_text() {
  if (!m_active) return;
  const std::string text = m_editor.get_text_bytes();
  const int width = GetTextExtent(text.data(), static_cast<int>(text.size()));
  const int height = GetCharHeight() + GetLineSpacing();
  Edit_rect fitted;
  fitted.left = m_minimum.left;
  fitted.top = m_area.top;
  fitted.bottom = std::min(std::max(fitted.top + height, m_minimum.bottom), m_maximum.bottom);
  fitted.right = std::max(m_minimum.left + width + 20, m_minimum.right);
  if (fitted.right > m_maximum.right) {
    const int excess = fitted.right - m_maximum.right;
    fitted.right = m_maximum.right;
    fitted.left = std::max(m_minimum.left - excess, m_maximum.left);
  }
  if (fitted.left == m_area.left && fitted.top == m_area.top && fitted.right == m_area.right &&
      fitted.bottom == m_area.bottom)
    return;
  m_previous = m_area;
  m_area = fitted;
  Invalidate(0);
}

bool Hosted_edit::on_editor_key(int key, int, int) {
  if (m_ended) return true;
  switch (key) {
    case editor_key::enter: finish_editing(); return true;
    case editor_key::escape:
      // back to the source text: nothing typed counts
      m_editor.reload();
      finish_editing();
      return true;
    case editor_key::tab:
      if (m_host && m_host->tab_ends && !is_ctrl_down()) {
        finish_editing();
        return true;
      }
      return false;
    default: return false;
  }
}

void Hosted_edit::finish_editing() {
  if (m_ended || !m_host) return;
  m_editor.on_kill_focus();
  m_host->result_text = m_host->source_text;
  if (m_editor.is_in_user_input()) {
    vq_string typed = m_editor.take_user_input_text();
    if (m_editor.is_placement_pending()) m_host->result_text = typed;
  }
  const Edit_rect last = m_area;
  m_previous = empty_edit_rect;
  m_area = empty_edit_rect;
  m_active = false;
  m_editor.load_from_source(vq_string(), false, -1, -1, -1);
  m_ended = true;
  m_host->editor = nullptr;
  on_finished(last);
  m_host = nullptr;
}

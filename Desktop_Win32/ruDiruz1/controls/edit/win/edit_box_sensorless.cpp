/*
 * Keeps a box's text in its text element alone: SetValue puts a text in, an edit opens the
 * in-place editor over it, and EndEdit takes the editor's text back into the element without
 * touching a store. In the window procedure a left click opens an edit, while focus messages are
 * swallowed. The adapter at the top lets the colour picker drive such a box as one of its
 * component boxes, once the maker is installed.
 */
#include "controls/edit/win/edit_box_sensorless.h"

#include <memory>

#include "controls/edit/win/control_window_class.h"
#include "common/controls/win/popup_pickers.h"

namespace {

const bool g_sensorless_class = register_control_window_class(sensorless_edit_class);

// A component box of the colour picker over a sensorless edit box.
class Sensorless_component_box final : public Colour_component_box {
public:
  bool create(HWND parent, const RECT& rect) {
    return m_box.Create(0, rect, CWnd::FromHandle(parent), 0) != FALSE;
  }
  [[nodiscard]] HWND window() const override { return m_box.m_hWnd; }
  void set_text(const std::string& text) override { m_box.SetValue(variant(text.c_str())); }
  [[nodiscard]] std::string text() const override { return m_box.GetText(); }
  void refresh() override { m_box.Refresh(); }
  void end_edit() override { m_box.EndEditIfActive(0, nullptr); }
  [[nodiscard]] bool editing() const override { return m_box.IsEditing(); }

private:
  Edit_box_ctrl_sensorless m_box;
};

std::unique_ptr<Colour_component_box> make_component_box(HWND parent, const RECT& rect) {
  auto box = std::make_unique<Sensorless_component_box>();
  // The picker gets null when the window could not be created; the half-made box is destroyed
  // here.
  if (!box->create(parent, rect)) return nullptr;
  return box;
}

}  // namespace

Edit_box_ctrl_sensorless::Edit_box_ctrl_sensorless() {
  (void)g_sensorless_class;
  SetState(control_state::enabled);
}

BOOL Edit_box_ctrl_sensorless::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  const DWORD all = style | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | 0x100;
  if (!CWnd::CreateEx(0, sensorless_edit_class, "", all, rect, parent, id)) return FALSE;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  element().SetRect(client);
  return TRUE;
}

void Edit_box_ctrl_sensorless::SetValue(const variant& value) {
  element().SetText(Var2String(value).str());
  if (m_hWnd && ::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void Edit_box_ctrl_sensorless::Refresh() {
  if (!IsEditing()) UpdateDisplay();
}

void Edit_box_ctrl_sensorless::UpdateDisplay() {
  if (!m_hWnd || !::IsWindow(m_hWnd) || !::IsWindowVisible(m_hWnd)) return;
  // BeginEdit may refuse, so the editing flag takes its result instead of being set beforehand.
  SetEditing(element().BeginEdit());
}

void Edit_box_ctrl_sensorless::EndEdit() {
  // The flag goes down before the editor closes, so an Escape or Tab notice arriving meanwhile
  // finds no edit and does not enter here again.
  SetEditing(false);
  element().CommitEdit();
  if (m_hWnd && ::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void Edit_box_ctrl_sensorless::OnEditorEscape() {
  if (IsEditing()) EndEdit();  // an escaped editor gives back nothing
}

void Edit_box_ctrl_sensorless::OnEditorTab(bool) {
  if (IsEditing()) EndEdit();
}

LRESULT Edit_box_ctrl_sensorless::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      // During an edit the focus stays where it is, since taking it here would pull it out of the
      // open editor.
      if (::GetFocus() != m_hWnd && !IsEditing()) ::SetFocus(m_hWnd);
      Refresh();
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return 0;  // the owner opens and ends edits
    default:
      return CVQEditBoxCtrl::WindowProc(message, wParam, lParam);
  }
}

void install_colour_component_boxes() { Color_ctrl::SetComponentBoxMaker(&make_component_box); }

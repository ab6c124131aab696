/*
 * Runs a modal dialog around the report layout window, with a row of buttons above it and the
 * selection's property panel at its right. Buttons act on the layout window's editor, then have
 * the window repaint; the window reports its own changes back through on_change, so both ways end
 * in update(), which sets the status line and button states. A report is opened before DoModal, as
 * the caption takes its title and Save writes to its file name.
 */
#include "reports/win/report_layout_dialog.h"

#include <algorithm>

namespace {
// In client pixels, while the template's button positions are in dialog units.
constexpr int bar_height = 34;
constexpr int panel_gap = Layout_selection_panel::gap;
}

CReportLayoutDialog::CReportLayoutDialog(CWnd* parent) : CVQDialog(0u, parent) {}

// A failed open keeps the earlier file name, so Save still goes with the report that stayed
// loaded.
bool CReportLayoutDialog::OpenReport(const std::string& utf8_name, std::string& error) {
  if (!m_layout.open_report(utf8_name, error)) return false;
  m_file = utf8_name;
  return true;
}

INT_PTR CReportLayoutDialog::DoModal() {
  // Held in a member because InitModalIndirect only keeps the pointer, which DoModal reads
  // afterwards.
  m_template = std::make_unique<Dialog_template>(
      "Report Layout" + (m_report.title.empty() ? std::string() : " - " + m_report.title), 420, 330,
      DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
  m_template->add("BUTTON", "&Save", save_id, 4, 4, 40, 14, WS_TABSTOP);
  m_template->add("BUTTON", "&Undo", undo_id, 48, 4, 40, 14, WS_TABSTOP);
  m_template->add("BUTTON", "&Redo", redo_id, 92, 4, 40, 14, WS_TABSTOP);
  m_template->add("BUTTON", "< &Page", previous_id, 136, 4, 40, 14, WS_TABSTOP);
  m_template->add("BUTTON", "Pa&ge >", next_id, 180, 4, 40, 14, WS_TABSTOP);
  m_template->add("BUTTON", "&Close", IDCANCEL, 224, 4, 40, 14, WS_TABSTOP);
  m_template->add("STATIC", "", status_id, 270, 7, 146, 10, SS_LEFT);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CReportLayoutDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The size is provisional; place() fits the window to the client area once the panel exists too.
  const RECT rect{0, bar_height, 100, bar_height + 100};
  if (m_layout.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, rect, this, layout_id)) {
    m_layout.on_change = [this] { update(); };
    m_panel.create(*this, m_layout.selection_server(), field_id);
    place();
    ::SetFocus(m_layout.m_hWnd);
  }
  update();
  // FALSE keeps the focus set above; TRUE would let the dialog manager give it to the first tab
  // stop, Save.
  return FALSE;
}

// Pages count from 0 in the editor and from 1 here: page 0 of 3 with two cells selected on two
// pages, unsaved, gives "Page 1 of 3, 2 selected on 2 pages, changed".
std::string CReportLayoutDialog::status_text() {
  Report_layout_editor& e = m_layout.editor();
  const int on_pages = e.pages_with_selection();
  return "Page " + std::to_string(e.page() + 1) + " of " + std::to_string(e.page_count()) + ", " +
         std::to_string(e.selected_count()) + " selected" +
         (on_pages > 1 ? " on " + std::to_string(on_pages) + " pages" : std::string()) + (e.changed() ? ", changed" : "");
}

void CReportLayoutDialog::update() {
  if (!m_hWnd) return;
  Report_layout_editor& e = m_layout.editor();
  ::SetDlgItemTextA(m_hWnd, status_id, status_text().c_str());
  ::EnableWindow(::GetDlgItem(m_hWnd, undo_id), e.can_undo());
  ::EnableWindow(::GetDlgItem(m_hWnd, redo_id), e.can_redo());
  ::EnableWindow(::GetDlgItem(m_hWnd, previous_id), e.page() > 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, next_id), e.page() + 1 < e.page_count());
}

void CReportLayoutDialog::place() {
  // WM_SIZE can come before OnInitDialog has made the layout window.
  if (!m_hWnd || !m_layout.m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // In a client area narrower than the panel the layout window shrinks to 0 and the panel runs
  // past the right edge.
  const LONG width = std::max<LONG>(0, client.right - panel_width);
  ::MoveWindow(m_layout.m_hWnd, 0, bar_height, width, std::max<LONG>(0, client.bottom - bar_height), TRUE);
  m_panel.place(width + panel_gap, bar_height, panel_width - 2 * panel_gap);
}

bool CReportLayoutDialog::Save(std::string& error) {
  if (!m_report.SaveReport(m_file, error)) return false;
  // Only after a successful write, so that after a failure closing still asks to save.
  m_layout.editor().mark_saved();
  m_saved = true;
  update();
  return true;
}

BOOL CReportLayoutDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  Report_layout_editor& e = m_layout.editor();
  bool changed = false;
  switch (LOWORD(wParam)) {
    case save_id: {
      std::string error;
      if (!Save(error)) ::MessageBoxA(m_hWnd, error.c_str(), "Save", MB_OK | MB_ICONEXCLAMATION);
      return TRUE;
    }
    case undo_id:
      changed = e.undo();
      break;
    case redo_id:
      changed = e.redo();
      break;
    case previous_id:
      changed = e.set_page(e.page() - 1);
      break;
    case next_id:
      changed = e.set_page(e.page() + 1);
      break;
    case IDOK:  // Enter elsewhere: the dialog stays
      return TRUE;
    // Esc and the caption's close box arrive here as well. Cancel or a failed save keeps the
    // dialog open; No closes it without writing the file.
    case IDCANCEL:
      if (e.changed()) {
        const int answer = ::MessageBoxA(m_hWnd, "Save the changes to the report's layout?", "Report Layout",
                                         MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return TRUE;
        if (answer == IDYES) {
          std::string error;
          if (!Save(error)) {
            ::MessageBoxA(m_hWnd, error.c_str(), "Save", MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
          }
        }
      }
      return CVQDialog::OnCommand(wParam, lParam);
    default:
      return CVQDialog::OnCommand(wParam, lParam);
  }
  if (changed && m_layout.m_hWnd) {
    // An undo or redo may concern a page out of view, so the editor's current page is scrolled in.
    m_layout.scroll_into_view(e.page());
    m_layout.changed();
  }
  update();
  return TRUE;
}

LRESULT CReportLayoutDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CVQDialog::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) place();
  return result;
}

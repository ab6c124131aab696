/*
 * Edits a copy of one report cell in a dialog whose fields depend on the cell's kind. DoModal
 * builds the template, OnInitDialog fills the controls and OnOK reads them back into a second copy
 * that replaces the first when every field passes. The three steps are tied together by the
 * control ids: a control the kind doesn't have is skipped both when filling and when reading, and
 * its value in the cell stays as it was.
 */
#include "reports/win/report_cell_dialog.h"

#include <cstdlib>
#include <string>

#include "platform/viz_os/file_names.h"

namespace {

const char* kind_name(rp::Report_cell_kind kind) {
  switch (kind) {
    case rp::Report_cell_kind::text:
      return "Text cell";
    case rp::Report_cell_kind::frame:
      return "Frame cell";
    case rp::Report_cell_kind::line:
      return "Line cell";
    case rp::Report_cell_kind::graphic:
      return "Graphic cell";
  }
  // Reached by a value outside the enumeration, so the title still has a word.
  return "Cell";
}

}  // namespace

CReportCellDialog::CReportCellDialog(rp::Cell cell, CWnd* parent) : CVQDialog(0u, parent), m_cell(std::move(cell)) {}

INT_PTR CReportCellDialog::DoModal() {
  m_template = std::make_unique<Dialog_template>(std::string(kind_name(m_cell.kind)) + " Properties", 220, 150,
                                                 DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  const DWORD number = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
  // A line is held as a start and a signed extent in the same rectangle, hence other labels for
  // the same four ids.
  const bool line = m_cell.kind == rp::Report_cell_kind::line;
  m_template->add("STATIC", line ? "&From x:" : "&Left:", 0xFFFF, 7, 9, 40, 10, SS_LEFT);
  m_template->add("EDIT", "", left_id, 50, 7, 50, 13, number);
  m_template->add("STATIC", line ? "From &y:" : "&Top:", 0xFFFF, 112, 9, 40, 10, SS_LEFT);
  m_template->add("EDIT", "", top_id, 160, 7, 50, 13, number);
  m_template->add("STATIC", line ? "&Across:" : "&Width:", 0xFFFF, 7, 27, 40, 10, SS_LEFT);
  m_template->add("EDIT", "", width_id, 50, 25, 50, 13, number);
  m_template->add("STATIC", line ? "&Down:" : "&Height:", 0xFFFF, 112, 27, 40, 10, SS_LEFT);
  m_template->add("EDIT", "", height_id, 160, 25, 50, 13, number);
  // Fields added here for one kind need no test elsewhere, as long as the filling and reading code
  // goes by their ids.
  switch (m_cell.kind) {
    case rp::Report_cell_kind::text:
      m_template->add("STATIC", "Te&xt:", 0xFFFF, 7, 47, 40, 10, SS_LEFT);
      m_template->add("EDIT", "", text_id, 50, 45, 160, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
      m_template->add("STATIC", "Text h&eight:", 0xFFFF, 7, 67, 42, 10, SS_LEFT);
      m_template->add("EDIT", "", size_id, 50, 65, 50, 13, number);
      m_template->add("BUTTON", "&Bold", bold_id, 112, 65, 50, 13, BS_AUTOCHECKBOX | WS_TABSTOP);
      m_template->add("STATIC", "&Align:", 0xFFFF, 7, 87, 40, 10, SS_LEFT);
      m_template->add("COMBOBOX", "", align_id, 50, 85, 70, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
      break;
    case rp::Report_cell_kind::frame:
    case rp::Report_cell_kind::line:
      m_template->add("STATIC", "&Pen width:", 0xFFFF, 7, 47, 42, 10, SS_LEFT);
      m_template->add("EDIT", "", pen_id, 50, 45, 50, 13, number);
      break;
    case rp::Report_cell_kind::graphic:
      m_template->add("STATIC", "&Graphic:", 0xFFFF, 7, 47, 42, 10, SS_LEFT);
      m_template->add("EDIT", "", number_id, 50, 45, 50, 13, number);
      break;
  }
  m_template->add("BUTTON", "OK", IDOK, 106, 128, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  m_template->add("BUTTON", "Cancel", IDCANCEL, 162, 128, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CReportCellDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // Called for ids of all kinds; where the dialog has no such control, Windows sets nothing and
  // the call is harmless.
  const auto set = [this](WORD id, std::int32_t value) { ::SetDlgItemTextA(m_hWnd, id, std::to_string(value).c_str()); };
  set(left_id, m_cell.rect.left);
  set(top_id, m_cell.rect.top);
  set(width_id, m_cell.rect.width);
  set(height_id, m_cell.rect.height);
  set(size_id, m_cell.size);
  set(pen_id, m_cell.pen);
  set(number_id, m_cell.number);
  ::SetDlgItemTextW(m_hWnd, text_id, viz_os::wide_text(m_cell.text).c_str());
  ::CheckDlgButton(m_hWnd, bold_id, m_cell.bold ? BST_CHECKED : BST_UNCHECKED);
  if (HWND align = ::GetDlgItem(m_hWnd, align_id)) {
    // The order of the names is the order of the align values: the index in the list is cast to
    // and from rp::Align.
    for (const char* name : {"Left", "Center", "Right"}) ::SendMessageA(align, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    ::SendMessageA(align, CB_SETCURSEL, static_cast<WPARAM>(m_cell.align), 0);
  }
  return TRUE;
}

bool CReportCellDialog::read_number(WORD id, const char* name, std::int32_t low, std::int32_t high,
                                    std::int32_t& value) {
  HWND field = ::GetDlgItem(m_hWnd, id);
  // True with value untouched, so OnOK can ask for the fields of all kinds in one chain.
  if (!field) return true;  // not a field of this kind
  char text[24] = {};
  ::GetWindowTextA(field, text, sizeof text);
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  // Refuses an empty field, trailing characters and numbers out of range. "12 mm" stops at the
  // blank; a number too large for long comes back as the largest long, which is above a limit of
  // 1'000'000'000.
  if (end == text || *end != '\0' || n < low || n > high) {
    const std::string note = std::string("Enter ") + name + " from " + std::to_string(low) + " to " +
                             std::to_string(high) + ".";
    ::MessageBoxA(m_hWnd, note.c_str(), "Cell Properties", MB_OK | MB_ICONEXCLAMATION);
    ::SetFocus(field);
    return false;
  }
  value = static_cast<std::int32_t>(n);
  return true;
}

void CReportCellDialog::OnOK() {
  // Works on a copy, so a field refused halfway leaves m_cell without the values read before it.
  rp::Cell c = m_cell;
  const std::int32_t most = rp::max_coordinate;
  const bool line = c.kind == rp::Report_cell_kind::line;
  // The chain stops at the first refusal, so one note appears and the focus goes to that field. A
  // line may have negative extents: from x 100 with -30 across it ends at 70. Other kinds start at
  // 0.
  if (!read_number(left_id, "a place", 0, most, c.rect.left) || !read_number(top_id, "a place", 0, most, c.rect.top) ||
      !read_number(width_id, "a size", line ? -most : 0, most, c.rect.width) ||
      !read_number(height_id, "a size", line ? -most : 0, most, c.rect.height) ||
      !read_number(size_id, "a text height", 1, most, c.size) || !read_number(pen_id, "a pen width", 0, most, c.pen) ||
      !read_number(number_id, "a graphic number", 0, 1'000'000'000, c.number))
    return;
  if (HWND text = ::GetDlgItem(m_hWnd, text_id)) {
    // One character more for the closing null that GetWindowTextW writes; the resize then cuts the
    // string to the characters copied.
    std::wstring wide(static_cast<std::size_t>(::GetWindowTextLengthW(text)) + 1, L'\0');
    wide.resize(static_cast<std::size_t>(::GetWindowTextW(text, wide.data(), static_cast<int>(wide.size()))));
    c.text = viz_os::utf8_text(wide);
    c.bold = ::IsDlgButtonChecked(m_hWnd, bold_id) == BST_CHECKED;
    const LRESULT align = ::SendDlgItemMessageA(m_hWnd, align_id, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers -1 when nothing is selected; the cell then keeps its former alignment.
    if (align >= 0 && align <= 2) c.align = static_cast<rp::Align>(align);
  }
  m_cell = std::move(c);
  CDialog::OnOK();
}

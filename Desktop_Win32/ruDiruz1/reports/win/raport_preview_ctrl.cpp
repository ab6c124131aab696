/*
 * Shows a laid-out report page by page and turns keys, mouse, scroll bars and bound sensors into
 * page, zoom and print actions. Layout runs through RunReport, which attaches the active paper to
 * the helper, so that paper has to be chosen beforehand. Page, zoom and scroll offsets are shared
 * state: the actions change them, UpdateScrollLayout brings the offsets back into range, and the
 * next paint reads them. After a paint a chain of posted messages draws the following pages in
 * advance. Page numbers are 0-based here and 1-based in the dialogs.
 */
#include "reports/win/raport_preview_ctrl.h"

#include <windowsx.h>

#include <cstdlib>
#include <exception>

#include "platform/rp_engine/win/gdi_canvas.h"
#include "platform/viz_os/file_names.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/binding/templates_container.h"
#include "platform/kernel/object_model/q_store.h"
#include "reports/preview_rules.h"
#include "reports/win/report_print.h"
#include "reports/win/page_no_select_dialog.h"
#include "reports/win/report_properties_dialog.h"
#include "reports/default_report_settings.h"
#include "reports/report_graphics.h"

namespace {

bool register_preview_class() {
  // The static makes the registration run once per process; its answer, failure included, is kept
  // for later calls.
  static const bool registered =
      AfxRegisterControlClass(CRaportPreviewCtrl::window_class, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)),
                              ::LoadCursor(nullptr, IDC_ARROW)) != FALSE;
  return registered;
}

}  // namespace

namespace ps = preview_sensor;
iSensor_id preview_sensor_ids[] = {iSensor_id{ps::previous_page}, iSensor_id{ps::next_page},
                                   iSensor_id{ps::actual_size},   iSensor_id{ps::print},
                                   iSensor_id{ps::spare},         iSensor_id{ps::properties}};

iSensor_class& CRaportPreviewCtrl::sensor_class() {
  // The class is given the size of the id table, so an id added there is counted and registered
  // without a change here.
  static iSensor_class c("CRaportPreviewCtrl", &CFitDlgControl::sensor_class(), 0,
                         static_cast<std::int32_t>(std::size(preview_sensor_ids)), 0);
  // Registers the handlers during the first call; later calls skip the lambda and return the
  // finished class.
  static const bool registered = [] {
    for (iSensor_id& id : preview_sensor_ids)
      c.register_sensor(id, 8, &sensor_member_handler<CRaportPreviewCtrl, &CRaportPreviewCtrl::on_command_sensor>);
    return true;
  }();
  (void)registered;
  return c;
}

CRaportPreviewCtrl::CRaportPreviewCtrl(const iSensor_class* sensor_class)
    : CFitDlgControl(sensor_class ? sensor_class : &CRaportPreviewCtrl::sensor_class()) {}

void CRaportPreviewCtrl::SetReportSource(std::string report_name, const std::string& sensors_template,
                                         iStore_document* document, kernel::qItem* settings_item) {
  m_report_name = std::move(report_name);
  // The document comes before the template's expressions, which are set on this control further
  // down. No report is loaded or laid out here.
  SetDocument(document);
  m_settings_item = settings_item;
  if (sensors_template.empty()) return;
  // the document's templates, else those of the store the main store thread works in
  if (kernel::qStore* store = document ? document->document_store() : nullptr) {
    CTemplatesContainer templates(*store);
    (void)templates.SetSensorsExpression(sensors_template, *this);
  } else if (CTemplatesContainer* templates = qEngine_resources::get_templates()) {
    (void)templates->SetSensorsExpression(sensors_template, *this);
  }
}

void CRaportPreviewCtrl::on_command_sensor(std::int32_t, std::int32_t id, std::uint32_t, std::int32_t) {
  (void)OnSensor(id);
}

bool CRaportPreviewCtrl::OnSensor(std::int32_t sensor) {
  // An invalid state sensor is refreshed first, since the hidden test below relies on the state
  // being current.
  if (!SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id))) RefreshIfActive();
  if (GetState() == control_state::hidden) return false;
  switch (sensor) {
    case ps::previous_page:
      PreviousPage();
      return true;
    case ps::next_page:
      NextPage();
      return true;
    case ps::actual_size:
      set_zoom(100);
      return true;
    case ps::print:
      Print();
      return false;
    case ps::properties:
      EditReportProperties();
      return true;
    default:
      return false;
  }
}

void CRaportPreviewCtrl::Print() {
  std::string error;
  // A false answer with an empty error is passed over in silence; a message needs a text.
  if (!print_report_with_dialog(m_helper, m_hWnd, error) && !error.empty())
    ::MessageBoxA(m_hWnd, error.c_str(), "Print", MB_OK | MB_ICONEXCLAMATION);
}

void CRaportPreviewCtrl::EditReportProperties() {
  CSetPropertiesDlg dialog(GetParent());
  dialog.carried_1 = m_helper.GetReportText(6);
  dialog.carried_2 = m_helper.GetReportText(7);
  dialog.text_printing = m_helper.IsTextMode() ? 1 : 0;
  dialog.printing_to_file = m_helper.IsFilePrinting() ? 1 : 0;
  // The helper counts pages from 0 and uses a last of -1 for no upper bound. Bounds 2 and 4 are
  // shown as 3 and 5; bounds 0 and -1 are shown as 1 and 10, with the choice of an upper page off,
  // so the 10 is merely a suggestion.
  int first = 0, last = -1;
  m_helper.GetPreviewRangeBounds(first, last);
  dialog.from = std::to_string(first + 1);
  dialog.to_choice = last != -1 ? 1 : 0;
  dialog.to = std::to_string(last != -1 ? last + 1 : first + 10);
  if (dialog.DoModal() != IDOK) return;
  m_helper.SetReportText(6, dialog.carried_1);
  m_helper.SetReportText(7, dialog.carried_2);
  m_helper.SetTextMode(dialog.text_printing != 0);
  m_helper.SetFilePrinting(dialog.printing_to_file != 0);
  // The paper has to follow the text mode before RunReport below, which attaches whatever
  // m_active_paper points to.
  m_active_paper = dialog.text_printing ? static_cast<rp::CCustomPaper*>(&m_text_paper) : &m_wmf_paper;
  // the choice kept in the settings' item (one that has no "TextMode" keeps nothing)
  (void)WriteUserInput("self.TextMode", variant(dialog.text_printing ? "1" : "0"));
  first = std::atoi(dialog.from.c_str()) - 1;
  // Back to 0-based: an upper page of 5 becomes 4, and without the choice the typed number is
  // ignored and -1 is stored.
  last = dialog.to_choice == 1 ? std::atoi(dialog.to.c_str()) - 1 : -1;
  m_helper.SetPreviewRangeBounds(first, last);
  std::string error;
  if (!RunReport(error) && !error.empty()) ::MessageBoxA(m_hWnd, error.c_str(), "Report", MB_OK | MB_ICONEXCLAMATION);
}

void CRaportPreviewCtrl::apply_default_settings() {
  // Turns an expression into text for the settings code. A failed evaluation, an empty value and
  // one that throws on conversion all come back as an empty string, so a missing setting cannot
  // stop the paint that asked for it.
  const auto read = [this](std::string_view expression) {
    variant value;
    try {
      return Evaluate(value, expression, 32) && !value.IsEmpty() ? value.to_string().str() : std::string();
    } catch (const std::exception&) {
      return std::string();  // a value that has no text
    }
  };
  // Starts at the graphic paper, which therefore stays in use when the settings pick no other.
  rp::CCustomPaper* chosen = &m_wmf_paper;
  apply_default_report_settings(read, m_text_paper, m_wmf_paper, chosen);
  m_active_paper = chosen;
  // The helper's mode is kept in step with the pointer. Nothing is laid out here; paint compares
  // the papers afterwards and runs the report if they differ.
  m_helper.SetTextMode(chosen == &m_text_paper);
}

CRaportPreviewCtrl::~CRaportPreviewCtrl() {
  // Destroyed while this class's members still exist, because messages sent during destruction
  // arrive in WindowProc, which uses them.
  if (m_hWnd) DestroyWindow();
}

BOOL CRaportPreviewCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!register_preview_class()) return FALSE;
  if (!CWnd::CreateEx(0, window_class, "", style | WS_HSCROLL | WS_VSCROLL | WS_TABSTOP, rect, parent, id))
    return FALSE;
  // The scroll ranges need a window, so this first update can't come before CreateEx.
  UpdateScrollLayout(true);
  return TRUE;
}

std::string user_locale_text(std::uint32_t code) {
  wchar_t buffer[40] = {};
  const int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, code, buffer, 40);
  // The count returned includes the closing null, hence n - 1: a decimal point gives 2 and a text
  // of length 1. Zero means failure, also for a text too long for the buffer, and gives an empty
  // string.
  return n > 0 ? viz_os::utf8_text(std::wstring_view(buffer, static_cast<std::size_t>(n - 1))) : std::string();
}

bool CRaportPreviewCtrl::OpenReport(const std::string& utf8_name, std::string& error) {
  // Loaded into a local first, so a file that can't be read leaves the helper, its report and the
  // name as they were.
  rp::CReport report;
  if (!report.LoadReport(utf8_name, error)) return false;
  // dates and numbers print in the user's language
  m_helper.ApplyUserLocale(user_locale_text);
  m_helper.AssignReport(report);
  m_report_name = utf8_name;
  return RunReport(error);
}

bool CRaportPreviewCtrl::RunReport(std::string& error) {
  (void)CReportGraphicInterface::instance();  // the drawer of graphic cells
  m_helper.AttachPaper(m_active_paper);
  const bool ok = m_helper.RunReport(error);
  // The old offsets belong to the former layout, so the view returns to the top left corner. This
  // and the notice to the host also happen when the run failed.
  m_scroll_x = m_scroll_y = 0;
  UpdateScrollLayout(true);
  changed();
  return ok;
}

void CRaportPreviewCtrl::changed() {
  if (on_change) on_change();
}

void CRaportPreviewCtrl::PreviousPage() {
  const int current = m_helper.GetCurrentPage();
  // On the first page nothing is repainted and the host isn't told; NextPage does the same on the
  // last one.
  if (current <= 0) return;
  m_helper.GoToPage(current - 1);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  changed();
}

void CRaportPreviewCtrl::NextPage() {
  const int current = m_helper.GetCurrentPage();
  if (current + 1 >= m_helper.GetPageCount()) return;
  m_helper.GoToPage(current + 1);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  changed();
}

void CRaportPreviewCtrl::SelectPage() {
  if (m_helper.GetPageCount() <= 0) return;
  // With page index 4 shown the dialog starts at 5; entering 7 goes to index 6. Cancel leaves the
  // page, though the repaint and the notice below still follow.
  CPageNoSelectDlg dialog(m_helper.GetCurrentPage() + 1, m_helper.GetPageCount(), GetParent());
  if (dialog.DoModal() == IDOK) m_helper.GoToPage(dialog.page_number() - 1);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  changed();
}

void CRaportPreviewCtrl::set_zoom(int zoom) {
  // The one place where the zoom is assigned after construction, so the limits hold for keys,
  // clicks and sensors alike.
  m_zoom = zoom < preview_rules::min_zoom ? preview_rules::min_zoom
                                          : zoom > preview_rules::max_zoom ? preview_rules::max_zoom : zoom;
  UpdateScrollLayout(true);
  changed();
}

void CRaportPreviewCtrl::zoom_in() { set_zoom(preview_rules::zoom_in(m_zoom)); }
void CRaportPreviewCtrl::zoom_out() { set_zoom(preview_rules::zoom_out(m_zoom)); }

SIZE CRaportPreviewCtrl::GetScaledPageSize() const {
  const rp::CCustomPaper* paper = m_helper.GetPaper();
  // Callers get a zero size when there is no paper, no page width or no window to supply a device
  // context for the pixel conversion.
  if (!paper || paper->page_width() <= 0 || !m_hWnd) return {0, 0};
  HDC dc = ::GetDC(m_hWnd);
  const SIZE size = rp::page_pixels(dc, paper->page_width(), paper->page_height(), m_zoom);
  ::ReleaseDC(m_hWnd, dc);
  return size;
}

RECT CRaportPreviewCtrl::page_rect() const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const SIZE page = GetScaledPageSize();
  const int x = preview_rules::page_origin(client.right, page.cx, m_scroll_x);
  const int y = preview_rules::page_origin(client.bottom, page.cy, m_scroll_y);
  return {x, y, x + page.cx, y + page.cy};
}

void CRaportPreviewCtrl::UpdateScrollLayout(bool repaint) {
  if (!m_hWnd) return;
  const SIZE page = GetScaledPageSize();
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Clamped before the bars are set: after zooming out or enlarging the window an old offset could
  // lie beyond the page.
  m_scroll_x = preview_rules::clamp_scroll(m_scroll_x, page.cx, client.right);
  m_scroll_y = preview_rules::clamp_scroll(m_scroll_y, page.cy, client.bottom);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = page.cx;
  // The client size as nPage makes the thumb proportional. A page 600 pixels wide in a client of
  // 800 leaves nothing to scroll, and Windows hides the bar.
  info.nPage = static_cast<UINT>(client.right);
  info.nPos = m_scroll_x;
  ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
  info.nMax = page.cy;
  info.nPage = static_cast<UINT>(client.bottom);
  info.nPos = m_scroll_y;
  ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
  if (repaint) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CRaportPreviewCtrl::scroll(int bar, int code, int thumb) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
    // the 32-bit position, not the message's 16 bits
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    // At position 70000 the message's high word would say 4464 (70000 - 65536). If the query
    // fails, the value from the message is used.
    if (::GetScrollInfo(m_hWnd, bar, &info)) thumb = info.nTrackPos;
  }
  if (bar == SB_VERT)
    m_scroll_y = preview_rules::scroll_offset(code, m_scroll_y, client.bottom, thumb);
  else
    m_scroll_x = preview_rules::scroll_offset(code, m_scroll_x, client.right, thumb);
  UpdateScrollLayout(true);
}

void CRaportPreviewCtrl::paint() {
  // each sensor read, so that its data's changes come back as commands
  for (const iSensor_id& id : preview_sensor_ids)
    if (!SensorGetExpression(id.id).empty()) (void)SensorGetValue(id.id);
  // the first paint over a data object reads its default settings; the
  // report is laid out again when they choose the other paper
  variant self;
  // The flag is set once "self" yields an item, so paints that come before the data object is
  // there try again. This block stands before BeginPaint: the repaint RunReport asks for is then
  // covered by the present one.
  if (!m_painted_once && Evaluate(self, "self") && self.GetItem()) {
    m_painted_once = true;
    apply_default_settings();
    if (m_helper.report_loaded() && m_helper.GetPaper() != m_active_paper) {
      std::string error;
      (void)RunReport(error);
    }
  }
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  HBRUSH shadow = ::GetSysColorBrush(COLOR_BTNSHADOW);
  // With nothing to show the client is just filled. BeginPaint still has to be matched by
  // EndPaint, and a bitmap of zero width or height is avoided.
  if (!m_helper.GetPaper() || m_helper.GetPageCount() == 0 || client.right <= 0 || client.bottom <= 0) {
    ::FillRect(dc, &client, shadow);
    ::EndPaint(m_hWnd, &ps);
    return;
  }
  HDC memory = ::CreateCompatibleDC(dc);
  // Made compatible with the window's context: a new memory context holds a monochrome bitmap and
  // would yield another one.
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, client.right, client.bottom);
  // The former bitmap is kept to be selected back later, as a bitmap still selected into a context
  // can't be deleted.
  HGDIOBJ old_bitmap = ::SelectObject(memory, bitmap);
  ::FillRect(memory, &client, shadow);
  const RECT page = page_rect();
  HGDIOBJ old_brush = ::SelectObject(memory, ::GetStockObject(WHITE_BRUSH));
  HGDIOBJ old_pen = ::SelectObject(memory, ::GetStockObject(BLACK_PEN));
  ::Rectangle(memory, page.left, page.top, page.right, page.bottom);
  ::SelectObject(memory, old_pen);
  ::SelectObject(memory, old_brush);
  // the screen's pixels at the zoom
  rp::Gdi_canvas on_memory(memory, m_zoom, POINT{page.left, page.top});
  m_helper.PrintPage(on_memory, m_helper.GetCurrentPage());
  ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old_bitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::EndPaint(m_hWnd, &ps);
  ::PostMessageA(m_hWnd, draw_ahead_message, static_cast<WPARAM>(m_helper.GetCurrentPage() + 1), 0);
}

void CRaportPreviewCtrl::draw_ahead(int page) {
  const int current = m_helper.GetCurrentPage();
  // With index 4 shown, 5 and 6 pass and 7 ends the chain. Messages left from before a page turn
  // are dropped here too when their page falls outside that window.
  if (!m_hWnd || page <= current || page > current + pages_ahead || page >= m_helper.GetPageCount()) return;
  // a key or a click waiting comes first; the paint it leads to starts again
  if (HIWORD(::GetQueueStatus(QS_INPUT)) != 0) return;
  HDC screen = ::GetDC(m_hWnd);
  HDC memory = ::CreateCompatibleDC(screen);
  // One pixel is enough, since the picture is thrown away; PrintPage is called for its side
  // effects.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 1, 1);
  HGDIOBJ old_bitmap = ::SelectObject(memory, bitmap);
  rp::Gdi_canvas on_memory(memory, m_zoom, POINT{0, 0});
  (void)m_helper.PrintPage(on_memory, page);
  ::SelectObject(memory, old_bitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(m_hWnd, screen);
  ::PostMessageA(m_hWnd, draw_ahead_message, static_cast<WPARAM>(page + 1), 0);
}

LRESULT CRaportPreviewCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      // Says the background is erased: paint covers the whole client area itself, and erasing
      // first would flicker.
      return TRUE;
    case draw_ahead_message:
      draw_ahead(static_cast<int>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      ::SetFocus(m_hWnd);
      zoom_in();
      return 0;
    case WM_RBUTTONDOWN:
      zoom_out();
      return 0;
    case WM_CONTEXTMENU:
      // Swallowed because the right button zooms out; the default handling would pass the message
      // on to the parent.
      return 0;
    case WM_VSCROLL:
      scroll(SB_VERT, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_HSCROLL:
      scroll(SB_HORZ, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      // One line a message, whatever the size of the turn; the sign alone decides the direction.
      scroll(SB_VERT, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      return 0;
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move the focus, and the line scrolling
      // below would not see them.
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      switch (wParam) {
        case 'Z':
        case VK_F11:
          set_zoom(100);
          break;
        case 'G':
        case VK_NUMPAD7:
          UpdateScrollLayout(true);
          break;
        case VK_NEXT:
          NextPage();
          break;
        case VK_PRIOR:
          PreviousPage();
          break;
        case VK_DOWN:
          scroll(SB_VERT, SB_LINEDOWN, 0);
          break;
        case VK_UP:
          scroll(SB_VERT, SB_LINEUP, 0);
          break;
        default:
          break;
      }
      break;
    case WM_SIZE: {
      // The base class handles the new size first; then offsets and bars are fitted to it.
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      UpdateScrollLayout(true);
      return r;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

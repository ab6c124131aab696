#pragma once
// The report preview control: one page of its report helper's paper at a
// time, zoomed (10 to 300 percent; left click in, right click out, Z or F11
// back to 100) and scrolled when larger than the window; the page sits in
// the middle when it fits. Page Down/Up (and the host's buttons) turn the
// pages. The page is drawn off-screen and copied in one go.
//
// As a data-bound control of repository dialogs it carries six sensors
// (class "CRaportPreviewCtrl"), bound by the template its definition names;
// a change of sensor 1 turns back a page, 2 on a page, 3 shows the actual
// size, 4 prints and 6 edits the report's properties. A hidden control
// ignores them.
//
// The report's settings are read from the control's data object: at the
// first paint over it its "settings.DefaultReportSettings" choose text or
// graphic printing, and the properties write the choice into its "TextMode".
// Text printing lays the report out into the character paper.
#include <cstdint>
#include <functional>
#include <string>

#include "common/controls/fit_dlg_control.h"
#include "platform/afx/afxwin.h"
#include "platform/rp_engine/rp_paper.h"
#include "platform/rp_engine/rp_text_paper.h"
#include "reports/report_helper.h"

namespace kernel {
class qItem;
}

// A text of the user's locale by its code (GetLocaleInfo), UTF-8.
[[nodiscard]] std::string user_locale_text(std::uint32_t code);

namespace preview_sensor {
inline constexpr std::int32_t previous_page = 1;
inline constexpr std::int32_t next_page = 2;
inline constexpr std::int32_t actual_size = 3;
inline constexpr std::int32_t print = 4;
inline constexpr std::int32_t spare = 5;
inline constexpr std::int32_t properties = 6;
}  // namespace preview_sensor

class CRaportPreviewCtrl : public CWnd, public CFitDlgControl {
public:
  static constexpr const char* window_class = "VQRaportPreviewCtrl";
  // The sensor class "CRaportPreviewCtrl" (its parent the controls' class), registered on first use.
  static iSensor_class& sensor_class();

  explicit CRaportPreviewCtrl(const iSensor_class* sensor_class = nullptr);
  ~CRaportPreviewCtrl() override;

  // The report's name and the template of the sensors' expressions (its name;
  // empty: none), the document and the item of the report's settings.
  void SetReportSource(std::string report_name, const std::string& sensors_template, iStore_document* document,
                       kernel::qItem* settings_item);
  // Carries out a sensor's command; answers whether it was handled (print
  // and the spare sensor answer false, as a hidden control does).
  bool OnSensor(std::int32_t sensor);
  // The print dialog, then the print; a failure is said in a message box.
  void Print();
  // "Report properties": text printing and the preview range; on OK the
  // paper that matches is laid out again.
  void EditReportProperties();
  // The paper of the text-printing choice: the character or the graphic one.
  [[nodiscard]] rp::CCustomPaper* active_paper() const noexcept { return m_active_paper; }
  [[nodiscard]] rp::CCrtPaper& text_paper() noexcept { return m_text_paper; }

  // The window, with WS_HSCROLL, WS_VSCROLL and WS_TABSTOP added to the style.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Loads a report file and lays it out into the graphic paper; on failure
  // the control keeps what it showed and `error` says why.
  bool OpenReport(const std::string& utf8_name, std::string& error);
  // Lays out a report already in the helper (after its graphics changed).
  bool RunReport(std::string& error);

  [[nodiscard]] CReportHelper& GetReportHelper() noexcept { return m_helper; }
  void SetReportName(std::string name) { m_report_name = std::move(name); }
  [[nodiscard]] const std::string& GetReportName() const noexcept { return m_report_name; }

  void PreviousPage();
  void NextPage();
  // Asks for a page number (starting at the page shown) and goes there.
  void SelectPage();
  [[nodiscard]] int zoom() const noexcept { return m_zoom; }
  void set_zoom(int zoom);
  void zoom_in();
  void zoom_out();
  [[nodiscard]] POINT scroll() const noexcept { return {m_scroll_x, m_scroll_y}; }
  // The page at the zoom in device pixels; (0, 0) without a paper.
  [[nodiscard]] SIZE GetScaledPageSize() const;
  // The page's rectangle in the client area.
  [[nodiscard]] RECT page_rect() const;
  void UpdateScrollLayout(bool repaint);

  // Told after every change of page, zoom or report (the host's labels).
  std::function<void()> on_change;

  // How many pages after the one shown are drawn ahead, one a message.
  static constexpr int pages_ahead = 2;
  static constexpr UINT draw_ahead_message = WM_APP + 0x52;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void on_command_sensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void paint();
  // Draws a page of those ahead of the current one, unless input waits; then asks for the next.
  void draw_ahead(int page);
  void scroll(int bar, int code, int thumb);
  void changed();
  // The default settings from the data object (the paper they choose).
  void apply_default_settings();

  CReportHelper m_helper;
  rp::CWmfPaper m_wmf_paper;
  rp::CCrtPaper m_text_paper{300, 300, 10};
  rp::CCustomPaper* m_active_paper = &m_wmf_paper;
  bool m_painted_once = false;
  std::string m_report_name;
  kernel::qItem* m_settings_item = nullptr;
  int m_zoom = 100;
  int m_scroll_x = 0, m_scroll_y = 0;
};

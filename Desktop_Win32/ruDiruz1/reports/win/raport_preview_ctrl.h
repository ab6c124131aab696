#pragma once
// The report preview control: one page of its report helper's paper at a
// time, zoomed (10 to 300 percent; left click in, right click out, Z or F11
// back to 100) and scrolled when larger than the window; the page sits in
// the middle when it fits. Page Down/Up (and the host's buttons) turn the
// pages. The page is drawn off-screen and copied in one go.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/afx/afxwin.h"
#include "platform/rp_engine/rp_paper.h"
#include "reports/report_helper.h"

// A text of the user's locale by its code (GetLocaleInfo), UTF-8.
[[nodiscard]] std::string user_locale_text(std::uint32_t code);

class CRaportPreviewCtrl : public CWnd {
public:
  static constexpr const char* window_class = "VQRaportPreviewCtrl";

  CRaportPreviewCtrl() = default;
  ~CRaportPreviewCtrl() override;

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

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void paint();
  void scroll(int bar, int code, int thumb);
  void changed();

  CReportHelper m_helper;
  rp::CWmfPaper m_wmf_paper;
  std::string m_report_name;
  int m_zoom = 100;
  int m_scroll_x = 0, m_scroll_y = 0;
};

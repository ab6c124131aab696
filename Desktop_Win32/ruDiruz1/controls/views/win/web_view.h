#pragma once
// The web view of repository dialogs and pages: the system's web browser
// control, in place in the control's window, showing the page whose address
// the control's expression gives ("about:blank" for an empty one). It goes
// to the address again whenever the expression's value may have changed. A
// right click shows the menu the control's data server fills. Where the
// system has no browser engine, the control shows that, with the address,
// in place of the page.

#include <windows.h>

#include <exdisp.h>
#include <ole2.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/controls/fit_dlg_control.h"
#include "platform/afx/afxwin.h"

inline constexpr const char* web_view_class = "WebControl";
inline constexpr const char* web_view_blank_address = "about:blank";
inline constexpr const char* web_view_no_engine_text =
    "This system has no web browser engine, so the page cannot be shown:";

// The address a value's text stands for.
[[nodiscard]] std::string web_view_address(std::string_view text);

class Web_browser_site;

class CVQWebViewCtrl : public CWnd, public CFitDlgControl {
public:
  static iSensor_class& sensor_class();
  static iSensor_id url_sensor;  // 0: the address

  explicit CVQWebViewCtrl(const iSensor_class* subclass = nullptr);
  ~CVQWebViewCtrl() override;

  // Creates the window and the browser in it. False, with no window left,
  // when the browser control cannot be made; a system without a browser
  // engine keeps the window and shows so.
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Sets the address expression; the browser goes there when the sensor
  // reports or the state is evaluated, not at once.
  void SetUrlExpression(const std::string& expression);
  void SetOwnerData(void* data) noexcept { m_pOwnerData = data; }
  [[nodiscard]] void* GetOwnerData() const noexcept { return m_pOwnerData; }

  [[nodiscard]] IWebBrowser2* browser() const noexcept { return m_pBrowser; }
  [[nodiscard]] bool has_engine() const noexcept { return m_bEngine; }
  // The address last gone to (or shown without an engine), and how often.
  [[nodiscard]] const std::string& address() const noexcept { return m_sAddress; }
  [[nodiscard]] int navigations() const noexcept { return m_nNavigations; }
  // The browser window in place (null without a browser).
  [[nodiscard]] HWND browser_window() const;
  // The context menu as a right click at a screen point shows it; the
  // caller destroys it.
  [[nodiscard]] HMENU BuildContextMenu();
  // What WM_PAINT paints without a browser, into any DC.
  void Paint(HDC dc);

  void OnStateEvaluated() override;
  void ReleaseMouse() override {}
  void OnStateChanged(int) override {}
  void OnPageActivated() override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void OnUrlSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  bool make_browser();
  void release_browser();
  void navigate();
  void fit_browser();
  void show_context_menu(POINT screen);

  void* m_pOwnerData = nullptr;
  IWebBrowser2* m_pBrowser = nullptr;
  IOleObject* m_pObject = nullptr;
  Web_browser_site* m_pSite = nullptr;
  bool m_bEngine = false;
  std::string m_sAddress;
  int m_nNavigations = 0;
};

bool register_web_view_class();
// Whether the system can make the browser's HTML document (cached after the
// first answer); COM must be started on the thread.
[[nodiscard]] bool web_browser_engine_available();
// The check a web view makes before it makes its browser (null: the one
// above); answers the check it replaces.
using Web_browser_engine_check = bool (*)();
Web_browser_engine_check set_web_browser_engine_check(Web_browser_engine_check check) noexcept;

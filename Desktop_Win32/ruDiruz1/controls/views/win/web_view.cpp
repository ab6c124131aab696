/*
 * Hosts the system browser control in place inside a dialog control's window and sends it to the
 * address a sensor expression yields. Create first settles whether an engine exists, then
 * make_browser ties together the OLE object, the site it calls back and the interface used to
 * navigate. Sensor changes and state evaluation both lead to navigate, which reads the value
 * afresh; with no browser it only repaints, and Paint writes the address as text. release_browser
 * undoes the wiring from WM_DESTROY, the destructor and a failed start, so it has to tolerate
 * repeated calls.
 */
#include "controls/views/win/web_view.h"

#include <atomic>

#include "platform/kernel/binding/fit_codes.h"
#include "platform/kernel/binding/sensor_class.h"
#include "platform/viz_os/file_names.h"
#include "platform/vudure/win/menu_manager.h"

namespace {

// {8856F961-340A-11D0-A96B-00C04FD705A2}
constexpr GUID clsid_web_browser{0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// {D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}
constexpr GUID iid_web_browser2{0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
// {25336920-03F9-11CF-8FD0-00AA00686F13}: the HTML document the browser shows pages in
constexpr GUID clsid_html_document{0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

}  // namespace

// The container side the browser control talks to: its client site, the
// in-place site over the control's window and a frame that offers nothing.
class Web_browser_site final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
public:
  explicit Web_browser_site(HWND window) : m_window(window) {}
  Web_browser_site(const Web_browser_site&) = delete;
  Web_browser_site& operator=(const Web_browser_site&) = delete;

  // --- IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Each of the three bases carries its own IUnknown. IUnknown is answered through
    // IOleClientSite every time, because COM compares that pointer to tell whether two interfaces
    // belong to one object. IOleWindow is reached through the in-place site, since a direct cast
    // would be ambiguous between two bases.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
      *out = static_cast<IOleClientSite*>(this);
    else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite))
      *out = static_cast<IOleInPlaceSite*>(this);
    else if (IsEqualIID(riid, IID_IOleInPlaceUIWindow) || IsEqualIID(riid, IID_IOleInPlaceFrame))
      *out = static_cast<IOleInPlaceFrame*>(this);
    else
      return E_NOINTERFACE;
    // The reference handed out with the pointer; the caller gives it back with Release.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied first, because the member no longer exists once the object has deleted
    // itself.
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

  // --- IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // --- IOleWindow (of the in-place site and the frame)
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = m_window;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // --- IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                             LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    // The site is its own frame, so the caller receives another counted reference to this same
    // object.
    if (frame) {
      *frame = this;
      AddRef();
    }
    // A null document window tells the object that the document and frame windows are the same.
    if (document) *document = nullptr;
    RECT client{};
    ::GetClientRect(m_window, &client);
    // Position and clip are both the full client area, so the browser starts out filling the
    // control.
    if (position) *position = client;
    if (clip) *clip = client;
    if (info) {
      info->fMDIApp = FALSE;
      info->hwndFrame = ::GetAncestor(m_window, GA_ROOT);
      info->haccel = nullptr;
      info->cAccelEntries = 0;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

  // --- IOleInPlaceUIWindow and IOleInPlaceFrame: no tools, menus or status line
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE reports the keystroke as not translated by the frame.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
  // Private, so the object can't live on the stack or be deleted from outside; it ends when
  // Release brings the count to zero.
  ~Web_browser_site() = default;
  // Starts at 1 for the creator: make_browser holds that reference in m_pSite and release_browser
  // gives it up.
  std::atomic<ULONG> m_refs{1};
  HWND m_window;
};

// Only a zero-length text is replaced; a single space, for example, is passed on unchanged.
std::string web_view_address(std::string_view text) {
  if (text.empty()) return web_view_blank_address;
  return std::string(text);
}

bool register_web_view_class() {
  // Registration runs on the first call and its outcome is kept, so a failure is remembered too
  // and not retried.
  static const bool registered =
      AfxRegisterControlClass(web_view_class, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)),
                              ::LoadCursor(nullptr, IDC_ARROW)) != FALSE;
  return registered;
}

bool web_browser_engine_available() {
  // The first answer holds for the whole process. A first call on a thread where COM isn't started
  // can therefore leave false in place for later callers.
  static const bool available = [] {
    IUnknown* document = nullptr;
    const HRESULT hr = ::CoCreateInstance(clsid_html_document, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                          reinterpret_cast<void**>(&document));
    // The document is created just to see whether it can be, and is released at once.
    if (FAILED(hr) || !document) return false;
    document->Release();
    return true;
  }();
  return available;
}

namespace {
// Shared by all web views; Create reads it each time, so a change affects views created
// afterwards.
Web_browser_engine_check g_engine_check = nullptr;
}  // namespace

Web_browser_engine_check set_web_browser_engine_check(Web_browser_engine_check check) noexcept {
  const Web_browser_engine_check old = g_engine_check;
  g_engine_check = check;
  return old;
}

iSensor_id CVQWebViewCtrl::url_sensor{0};

iSensor_class& CVQWebViewCtrl::sensor_class() {
  static iSensor_class c("CVQWebViewCtrl", &CFitDlgControl::sensor_class(), 1, 1, 0);
  // The second static ties sensor registration to the first call, so asking for the class again
  // doesn't register the sensor twice.
  static const bool registered = [] {
    c.register_sensor(url_sensor, 0x448,
                      &sensor_member_handler<CVQWebViewCtrl, &CVQWebViewCtrl::OnUrlSensorChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

namespace {
// Makes the sensor class register during static initialisation, before any control is constructed;
// the constructor refers to it to keep it in use.
const iSensor_class& g_web_view_sensors = CVQWebViewCtrl::sensor_class();
}  // namespace

// A derived control passes its own sensor class; null selects this one.
CVQWebViewCtrl::CVQWebViewCtrl(const iSensor_class* subclass)
    : CFitDlgControl(subclass ? subclass : &CVQWebViewCtrl::sensor_class()) {
  (void)g_web_view_sensors;
}

CVQWebViewCtrl::~CVQWebViewCtrl() {
  // The browser goes while its host window still exists. DestroyWindow then sends WM_DESTROY,
  // whose own release finds null pointers and does nothing.
  release_browser();
  if (m_hWnd) DestroyWindow();
}

BOOL CVQWebViewCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  register_web_view_class();
  // WS_CLIPCHILDREN keeps the background fill in Paint from drawing over the browser's child
  // window.
  if (!CWnd::CreateEx(0, web_view_class, "", style | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
  m_bEngine = g_engine_check ? g_engine_check() : web_browser_engine_available();
  if (!m_bEngine) return TRUE;  // the window says why there is no page
  if (make_browser()) return TRUE;
  // An engine is present but the browser failed, so the window is taken down again; make_browser
  // has already released whatever it had built.
  DestroyWindow();
  return FALSE;
}

bool CVQWebViewCtrl::make_browser() {
  if (FAILED(::CoCreateInstance(clsid_web_browser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&m_pObject))) ||
      !m_pObject) {
    m_pObject = nullptr;
    return false;
  }
  // The site needs the window handle, so the window must exist before this point.
  m_pSite = new Web_browser_site(m_hWnd);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The order matters: in-place activation asks the site for its window and frame, so the site has
  // to be set before the verb runs. The chain stops at the first failure.
  if (FAILED(m_pObject->SetClientSite(m_pSite)) ||
      FAILED(m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_pSite, 0, m_hWnd, &client)) ||
      FAILED(m_pObject->QueryInterface(iid_web_browser2, reinterpret_cast<void**>(&m_pBrowser))) || !m_pBrowser) {
    // Nulled so that release_browser doesn't call Release through it, while the object and site
    // are still cleaned up there.
    m_pBrowser = nullptr;
    release_browser();
    return false;
  }
  return true;
}

// Takes the wiring down in reverse: the navigation interface, then the object, then the site. The
// object is closed and detached while the site is still alive to receive its calls. Each pointer
// is nulled after its release, which makes a second call harmless.
void CVQWebViewCtrl::release_browser() {
  if (m_pBrowser) {
    m_pBrowser->Release();
    m_pBrowser = nullptr;
  }
  if (m_pObject) {
    m_pObject->Close(OLECLOSE_NOSAVE);
    m_pObject->SetClientSite(nullptr);
    m_pObject->Release();
    m_pObject = nullptr;
  }
  if (m_pSite) {
    // Drops only this control's reference; the site lives on if the browser still holds one.
    m_pSite->Release();
    m_pSite = nullptr;
  }
}

// The returned handle belongs to the browser and must not be destroyed by the caller; the
// interface used to fetch it is released here.
HWND CVQWebViewCtrl::browser_window() const {
  if (!m_pObject) return nullptr;
  IOleInPlaceObject* in_place = nullptr;
  if (FAILED(m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&in_place))) || !in_place)
    return nullptr;
  HWND window = nullptr;
  if (FAILED(in_place->GetWindow(&window))) window = nullptr;
  in_place->Release();
  return window;
}

void CVQWebViewCtrl::SetUrlExpression(const std::string& expression) {
  SensorSetExpression_Idx(SensorIdToIdx(url_sensor.id), expression, false, false);
  if (m_pBrowser) {
    m_pBrowser->put_Visible(VARIANT_TRUE);
    m_pBrowser->put_FullScreen(VARIANT_FALSE);
  }
}

void CVQWebViewCtrl::navigate() {
  const variant value = sensor_get_value(SensorIdToIdx(url_sensor.id));
  // Stored before the browser test, because Paint shows this address when there is no engine.
  m_sAddress = web_view_address(value.to_string().view());
  // Counts requests, including those made without a browser, and says nothing about whether a page
  // loaded.
  ++m_nNavigations;
  if (!m_pBrowser) {
    // The repaint replaces the displayed address; the handle is tested because an expression can
    // be evaluated before Create.
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return;
  }
  const std::wstring wide = viz_os::wide_text(m_sAddress);
  VARIANT address, flags, frame, post_data, headers;
  ::VariantInit(&address);
  ::VariantInit(&flags);
  ::VariantInit(&frame);
  ::VariantInit(&post_data);
  ::VariantInit(&headers);
  address.vt = VT_BSTR;
  // The strings allocated here stay owned by this function. Navigate2 only borrows the variants,
  // and VariantClear frees the strings afterwards. post_data is left VT_EMPTY, so nothing is
  // posted.
  address.bstrVal = ::SysAllocString(wide.c_str());
  flags.vt = VT_I4;
  flags.lVal = 0;
  frame.vt = VT_BSTR;
  frame.bstrVal = ::SysAllocString(L"");
  headers.vt = VT_BSTR;
  headers.bstrVal = ::SysAllocString(L"");
  m_pBrowser->Navigate2(&address, &flags, &frame, &post_data, &headers);
  ::VariantClear(&address);
  ::VariantClear(&flags);
  ::VariantClear(&frame);
  ::VariantClear(&post_data);
  ::VariantClear(&headers);
}

void CVQWebViewCtrl::OnUrlSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  // With the control-state sensor not valid, the refresh comes before m_nState is read for the
  // hidden test below.
  if (!SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id))) RefreshIfActive();
  // A hidden control doesn't load pages on a sensor change; OnStateEvaluated has no such test.
  if (m_nState != control_state::hidden) navigate();
}

void CVQWebViewCtrl::OnStateEvaluated() {
  // Runs with a browser, or when no engine is known and the address is only painted. An engine
  // without a browser, as after WM_DESTROY, is skipped.
  if (m_pBrowser || !m_bEngine) navigate();
}

void CVQWebViewCtrl::OnPageActivated() {
  (void)sensor_get_value(SensorIdToIdx(url_sensor.id));
  CFitDlgControl::OnPageActivated();
}

void CVQWebViewCtrl::fit_browser() {
  // Sizing messages also reach a control that has no browser.
  if (!m_pObject) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  IOleInPlaceObject* in_place = nullptr;
  if (SUCCEEDED(m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&in_place))) &&
      in_place) {
    // The object is told its new rectangles first; its window is then sized explicitly. The client
    // origin is 0,0, so right and bottom serve as width and height.
    in_place->SetObjectRects(&client, &client);
    in_place->Release();
  }
  if (HWND window = browser_window())
    ::SetWindowPos(window, nullptr, 0, 0, client.right, client.bottom, SWP_NOACTIVATE | SWP_NOZORDER);
}

HMENU CVQWebViewCtrl::BuildContextMenu() {
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return nullptr;
  // Entries left from an earlier popup are reset before the server fills this menu.
  menu_manager.ResetPopupContextMenus();
  const int before = ::GetMenuItemCount(menu);
  Fit_call call = menu_entries_call(menu, this);
  (void)CallServer(call);
  const int count = ::GetMenuItemCount(menu);
  // A separator is added only if the server added something and the last item isn't one already.
  // Separators have ID 0; a submenu reports -1 and so does get a separator after it.
  if (count > before && ::GetMenuItemID(menu, count - 1) != 0) ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  return menu;
}

// The control's window owns the popup, so measuring, drawing and the chosen command come back
// through WindowProc to menu_manager.
void CVQWebViewCtrl::show_context_menu(POINT screen) {
  HMENU menu = BuildContextMenu();
  if (!menu) return;
  ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
  ::DestroyMenu(menu);
}

void CVQWebViewCtrl::Paint(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
  // With an engine the background alone is painted, since the browser's window shows the page.
  if (m_bEngine) return;
  const std::string text = std::string(web_view_no_engine_text) + "\n" +
                           (m_sAddress.empty() ? std::string(web_view_blank_address) : m_sAddress);
  // An 8-pixel margin: a 300 by 200 client area gives text from 8,8 to 292,192.
  RECT area{client.left + 8, client.top + 8, client.right - 8, client.bottom - 8};
  HGDIOBJ old_font = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  ::SelectObject(dc, old_font);
}

LRESULT CVQWebViewCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Reports the background as erased, because Paint fills the whole client area itself;
      // erasing here as well would flicker.
      return 1;
    case WM_SIZE: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      fit_browser();
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
      return r;
    }
    case WM_DESTROY:
      // Released while the window handle is still valid; the message then goes on to the base
      // class.
      release_browser();
      break;
    case WM_CONTEXTMENU: {
      // The casts to short keep the sign for monitors left of or above the primary one: 0xFF38
      // becomes -200, not 65336.
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // Both coordinates are -1 when the menu was asked for from the keyboard; it then opens at
      // the client area's top-left corner.
      if (at.x == -1 && at.y == -1) {
        at = {0, 0};
        ::ClientToScreen(m_hWnd, &at);
      }
      show_context_menu(at);
      return 0;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
      if (item && item->CtlType == ODT_MENU && menu_manager.MeasureItem(item)) return TRUE;
      break;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
      if (item && item->CtlType == ODT_MENU && menu_manager.DrawItem(item)) return TRUE;
      break;
    }
    case WM_EXITMENULOOP:
      // wParam is FALSE when the loop belonged to a menu other than a shortcut menu, so the
      // manager receives true in that case.
      menu_manager.OnExitMenuLoop(wParam == FALSE);
      break;
    case WM_COMMAND:
      // A zero lParam rules out control notifications and a zero high word rules out accelerators,
      // leaving menu choices. IDs the manager doesn't take go to the base class.
      if (lParam == 0 && HIWORD(wParam) == 0 && menu_manager.ExecuteAction(LOWORD(wParam), 1)) return 0;
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

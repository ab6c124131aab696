/*
 * Shows an OLE object kept as bytes in a store value, and writes it back when its server saves.
 * GetObjectItem evaluates the value expression and loads the bytes into a new Ole_client_item, an
 * object on an in-memory storage. Paint uses such an item for one drawing and drops it, while
 * open_object keeps its item in m_opened for the server to work on. A save travels from the server
 * to Site::SaveObject, then through Ole_client_item::Save to write_back, which runs an assignment
 * and repaints. SetExpressions has to come first, since without a value expression the control
 * stays blank.
 */
#include "controls/views/win/ole_control.h"

#include <cstring>
#include <memory>

#include "platform/kernel/binding/sensor_class.h"
#include "spreadsheet/presentation/user_input_assignment.h"

// --- the client site: the server's saves reach the item's owner ---

class Ole_client_item::Site final : public IOleClientSite {
public:
  explicit Site(Ole_client_item& item) : m_item(item) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite)) {
      *out = static_cast<IOleClientSite*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // the item owns its site
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  // The counts are constants, so a release by the server does not delete the site; it lives as
  // long as the item's m_site.
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE SaveObject() override {
    const vq_memory bytes = m_item.Save();
    // No bytes means the save failed, and the server is told so. A save without a handler still
    // counts as done.
    if (bytes.empty()) return E_FAIL;
    if (m_item.m_saved) m_item.m_saved(bytes);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

private:
  Ole_client_item& m_item;
};

// --- the client item ---

Ole_client_item::Ole_client_item(const vq_memory& bytes) {
  if (bytes.empty()) return;
  // The lock bytes made on this memory need it to be movable.
  HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!copy) return;
  if (void* at = ::GlobalLock(copy)) {
    std::memcpy(at, bytes.data(), bytes.size());
    ::GlobalUnlock(copy);
  }
  ILockBytes* lock_bytes = nullptr;
  // TRUE hands the memory to the lock bytes, which free it on their last release; it is freed by
  // hand only when they could not be made.
  if (FAILED(::CreateILockBytesOnHGlobal(copy, TRUE, &lock_bytes)) || !lock_bytes) {
    ::GlobalFree(copy);
    return;
  }
  m_pLockBytes = lock_bytes;
  // bytes that are no storage, or a storage of no object, leave the item empty
  if (::StgIsStorageILockBytes(lock_bytes) == S_OK &&
      SUCCEEDED(::StgOpenStorageOnILockBytes(lock_bytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                             &m_pStorage)) &&
      m_pStorage) {
    // The object is loaded without a client site; SetSaveHandler attaches one when saves are
    // wanted.
    if (FAILED(::OleLoad(m_pStorage, IID_IOleObject, nullptr, reinterpret_cast<void**>(&m_pObject))))
      m_pObject = nullptr;
  }
}

// The site is detached before Close, so the object cannot call back into an item being destroyed.
// Then the object goes before the storage it lives in, and the storage before its lock bytes.
Ole_client_item::~Ole_client_item() {
  if (m_pObject) {
    if (m_site) m_pObject->SetClientSite(nullptr);
    m_pObject->Close(OLECLOSE_NOSAVE);
    m_pObject->Release();
  }
  if (m_pStorage) m_pStorage->Release();
  if (m_pLockBytes) m_pLockBytes->Release();
}

void Ole_client_item::SetSaveHandler(Save_handler saved) {
  m_saved = std::move(saved);
  if (!m_pObject) return;
  // The site is made once and reads m_saved at each save, so a later call just replaces the
  // handler.
  if (!m_site) m_site = std::make_unique<Site>(*this);
  m_pObject->SetClientSite(m_site.get());
}

// Writes the object into its storage, commits that to the lock bytes and copies the memory out.
// The order matters, as the copy would otherwise miss the latest changes. A failing step gives an
// empty result.
vq_memory Ole_client_item::Save() {
  if (!m_pObject || !m_pStorage || !m_pLockBytes) return {};
  IPersistStorage* persist = nullptr;
  if (FAILED(m_pObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))) || !persist)
    return {};
  // TRUE says that this is the storage the object was loaded from.
  const bool saved = SUCCEEDED(::OleSave(persist, m_pStorage, TRUE));
  // Called after a failed save too: it ends the state in which the object may not write to its
  // storage.
  persist->SaveCompleted(nullptr);
  persist->Release();
  if (!saved || FAILED(m_pStorage->Commit(STGC_DEFAULT))) return {};
  STATSTG stat{};
  HGLOBAL memory = nullptr;
  // The length comes from Stat because the memory block can be larger than the data in it. The
  // handle still belongs to the lock bytes, so it is unlocked below but not freed.
  if (FAILED(m_pLockBytes->Stat(&stat, STATFLAG_NONAME)) || FAILED(::GetHGlobalFromILockBytes(m_pLockBytes, &memory)))
    return {};
  const void* at = ::GlobalLock(memory);
  if (!at) return {};
  vq_memory out(at, static_cast<std::size_t>(stat.cbSize.QuadPart));
  ::GlobalUnlock(memory);
  return out;
}

// The size is in HIMETRIC, hundredths of a millimetre; it is 0 by 0 when there is no object or no
// usable extent.
SIZE Ole_client_item::GetExtent() const {
  SIZEL size{};
  if (!m_pObject) return {};
  if (FAILED(m_pObject->GetExtent(DVASPECT_CONTENT, &size)) || size.cx <= 0 || size.cy <= 0) {
    // a cache that reads its presentation only when first drawn has no size before
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 1, 1);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    // One pixel off screen is enough to make the object load its presentation, after which the
    // extent is asked for again.
    const RECT one{0, 0, 1, 1};
    (void)::OleDraw(m_pObject, DVASPECT_CONTENT, dc, &one);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    size = {};
    if (FAILED(m_pObject->GetExtent(DVASPECT_CONTENT, &size))) size = {};
  }
  if (size.cx <= 0 || size.cy <= 0) return {};
  return SIZE{size.cx, size.cy};
}

bool Ole_client_item::Draw(HDC dc, const RECT& rect) const {
  return m_pObject && SUCCEEDED(::OleDraw(m_pObject, DVASPECT_CONTENT, dc, &rect));
}

bool Ole_client_item::DoVerb(LONG verb, HWND window) const {
  if (!m_pObject) return false;
  RECT client{};
  // Without a window the rectangle stays empty.
  if (window) ::GetClientRect(window, &client);
  return SUCCEEDED(m_pObject->DoVerb(verb, nullptr, nullptr, 0, window, &client));
}

// --- the control ---

bool register_ole_control_class() {
  static const bool registered =
      AfxRegisterControlClass(ole_control_class, CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)),
                              ::LoadCursor(nullptr, IDC_ARROW)) != FALSE;
  return registered;
}

iSensor_id COleControl::change_sensor{152};

iSensor_class& COleControl::sensor_class() {
  static iSensor_class c("COleControl", &CFitDlgControl::sensor_class(), 1, 1, 0);
  static const bool registered = [] {
    c.register_sensor(change_sensor, 0x8, &sensor_member_handler<COleControl, &COleControl::OnChangeIndicator>);
    return true;
  }();
  (void)registered;
  return c;
}

namespace {
// Calls sensor_class at start-up, so the sensor is registered before the first control is made.
// change_sensor is defined above it and is therefore initialised first.
const iSensor_class& g_ole_control_sensors = COleControl::sensor_class();
}  // namespace

COleControl::COleControl(const iSensor_class* subclass)
    : CFitDlgControl(subclass ? subclass : &COleControl::sensor_class()) {
  (void)g_ole_control_sensors;
}

COleControl::~COleControl() {
  // The opened item goes first: its save handler holds this control, so it has to be closed while
  // the control is still whole.
  m_opened.reset();
  if (m_hWnd) DestroyWindow();
}

BOOL COleControl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  register_ole_control_class();
  return CWnd::CreateEx(0, ole_control_class, "", style | WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id);
}

void COleControl::SetExpressions(const std::string& value_expression, const std::string& second_text,
                                 void* owner_data, int word) {
  m_sValueExpression = value_expression;
  m_sSecondText = second_text;
  m_pOwnerData = owner_data;
  m_nWord = word;
  const std::int32_t index = SensorIdToIdx(change_sensor.id);
  // The sensor serves as a change signal: OnChangeIndicator repaints without looking at the value.
  SensorSetExpression_Idx(index, "self.ChangeIndicator", false, false);
  (void)sensor_get_value(index);
}

// Answers a new item on its own copy of the bytes. The result is null when there is no expression,
// the evaluation fails, the value holds no bytes or they load no object.
std::unique_ptr<Ole_client_item> COleControl::GetObjectItem() {
  if (m_sValueExpression.empty()) return nullptr;
  variant value;
  if (!Evaluate(value, m_sValueExpression, 32)) return nullptr;
  const vq_memory* bytes = value.GetMemory();
  if (!bytes || bytes->empty()) return nullptr;
  auto item = std::make_unique<Ole_client_item>(*bytes);
  if (item->empty()) return nullptr;
  variant self;
  if (Evaluate(self, "self", 32)) item->SetOwningItem(self.to_long());
  return item;
}

void COleControl::Paint(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::SetBkColor(dc, RGB(255, 255, 255));
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
  ++m_nPaints;
  // Cleared first, so it stays empty when nothing gets drawn.
  m_drawn = {};
  const std::unique_ptr<Ole_client_item> item = GetObjectItem();
  if (!item) return;
  SIZE size = item->GetExtent();
  if (size.cx <= 0 || size.cy <= 0) return;
  // HIMETRIC to device pixels
  const int dpi_x = ::GetDeviceCaps(dc, LOGPIXELSX), dpi_y = ::GetDeviceCaps(dc, LOGPIXELSY);
  // An inch is 2540 HIMETRIC units, so a width of 5080 at 96 dpi becomes 192 pixels. The object is
  // drawn at this size from the top left corner, not fitted to the control.
  size.cx = ::MulDiv(size.cx, dpi_x, 2540);
  size.cy = ::MulDiv(size.cy, dpi_y, 2540);
  const RECT rect{client.left, client.top, client.left + size.cx, client.top + size.cy};
  if (item->Draw(dc, rect)) m_drawn = rect;
}

void COleControl::repaint() {
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void COleControl::OnChangeIndicator(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) { repaint(); }

bool COleControl::Run(std::uint32_t command, std::int32_t, std::int64_t, CFitStamp*) {
  // The lowest bit is masked off, so 2 and 3 act alike, as do 2048 and 2049. The answer is false
  // for every command.
  switch (command & ~1u) {
    case 2:
    case 2048: {
      variant self;
      (void)Evaluate(self, "self", 32);
      repaint();
      break;
    }
    case 8:
    case 1024:
      repaint();
      break;
    default:
      break;
  }
  return false;
}

void COleControl::write_back(const vq_memory& bytes) {
  // An empty statement means that the expression cannot be assigned to, and nothing is written.
  const std::string statement = complete_user_input_assignment(m_sValueExpression);
  if (statement.empty()) return;
  if (RunWithUserInput(statement, variant(bytes))) repaint();
}

void COleControl::open_object() {
  HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  std::unique_ptr<Ole_client_item> item_open = GetObjectItem();
  // Set before the verb runs, since the server may ask for a save as soon as it is active.
  if (item_open) item_open->SetSaveHandler([this](const vq_memory& bytes) { write_back(bytes); });
  if (item_open && item_open->DoVerb(OLEIVERB_OPEN, m_hWnd)) {
    ++m_nVerbs;
    // Kept after this call so that the object and its site live on while the server edits. An item
    // opened earlier is closed here by its destructor; if the verb failed, the new item is dropped
    // at the end of the function.
    m_opened = std::move(item_open);
  }
  ::SetCursor(old);
}

LRESULT COleControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so there is nothing to erase.
      return 1;
    case WM_SIZE:
      // The class styles CS_HREDRAW and CS_VREDRAW already repaint the control when its size
      // changes.
      return 0;
    case WM_LBUTTONDBLCLK: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      open_object();
      return r;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

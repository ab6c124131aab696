// A small in-process OLE server for the tests: class "Road sketch", an
// embedded object that keeps one colour in its storage's "Sketch" stream,
// draws itself as a rectangle of that colour and takes the next colour of
// its list when it is opened (the primary verb). The tests register it in
// their Wine prefix and insert it through the insert-object dialog.
#include <windows.h>

#include <ole2.h>

#include <new>

namespace {

// {6B61A002-4E0F-4C1D-9A11-526F61643032}
const CLSID road_sketch_class{0x6B61A002, 0x4E0F, 0x4C1D, {0x9A, 0x11, 0x52, 0x6F, 0x61, 0x64, 0x30, 0x32}};
constexpr SIZEL sketch_extent{2540, 1270};  // HIMETRIC: 96 x 48 pixels
// The stored colour is an index into this array, so its length of three is tied to the modulo in
// DoVerb and to the upper bound checked in Load. A fourth colour needs both changed.
constexpr COLORREF colours[] = {RGB(0x20, 0x80, 0x20), RGB(0xC0, 0x20, 0x20), RGB(0x20, 0x20, 0xC0)};
// Counts the living sketches: the constructor raises it, the destructor lowers it, and
// DllCanUnloadNow reads it.
LONG g_objects = 0;

// The copy comes from the COM task allocator because GetUserType hands it to a caller who frees it
// with CoTaskMemFree. The terminator is counted in: the 11 characters of "Road sketch" take 12 * 2
// = 24 bytes. Null comes back when the allocation fails.
LPOLESTR task_string(const wchar_t* text) {
  const SIZE_T n = (lstrlenW(text) + 1) * sizeof(wchar_t);
  auto* out = static_cast<LPOLESTR>(::CoTaskMemAlloc(n));
  if (out) ::CopyMemory(out, text, n);
  return out;
}

// One object behind three interfaces with a single reference count. The colour changes in DoVerb,
// InitNew and Load; Save writes it out and Draw shows it.
class Road_sketch final : public IOleObject, public IPersistStorage, public IViewObject2 {
public:
  Road_sketch() { ::InterlockedIncrement(&g_objects); }
  ~Road_sketch() {
    if (m_site) m_site->Release();
    if (m_storage) m_storage->Release();
    ::InterlockedDecrement(&g_objects);
  }

  // --- IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // Each interface has its own base subobject, so the cast decides which pointer the caller
    // gets. IUnknown is given through IOleObject every time, which keeps the object's COM identity
    // the same whichever interface is asked.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleObject))
      *out = static_cast<IOleObject*>(this);
    else if (IsEqualIID(riid, IID_IPersistStorage) || IsEqualIID(riid, IID_IPersist))
      *out = static_cast<IPersistStorage*>(this);
    else if (IsEqualIID(riid, IID_IViewObject) || IsEqualIID(riid, IID_IViewObject2))
      *out = static_cast<IViewObject2*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is taken into a local because the member is gone once the object has deleted
    // itself.
    const LONG left = ::InterlockedDecrement(&m_refs);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // --- IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override {
    // The new site is referenced before the old one is released, so setting the same site again
    // cannot drop its last reference in between. A null site just lets go of the held one.
    if (site) site->AddRef();
    if (m_site) m_site->Release();
    m_site = site;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override {
    *site = m_site;
    // The caller receives a reference of its own and must release it; without a site it gets null
    // and still S_OK.
    if (m_site) m_site->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD option) override {
    // A save needs all three: the save-if-dirty option, a colour not yet saved and a site to ask.
    if (option == OLECLOSE_SAVEIFDIRTY && m_dirty && m_site) m_site->SaveObject();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  // Opening the sketch takes the next colour; the site saves it.
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override {
    if (verb != OLEIVERB_PRIMARY && verb != OLEIVERB_OPEN && verb != OLEIVERB_SHOW) return OLEOBJ_S_INVALIDVERB;
    // Steps through the list and wraps round: 0 gives 1, 1 gives 2, and 2 gives (2 + 1) % 3 = 0.
    m_colour = (m_colour + 1) % 3;
    // Set before the site is asked to save, since a container may consult IsDirty to decide
    // whether anything needs writing.
    m_dirty = true;
    if (m_site) m_site->SaveObject();
    return S_OK;
  }
  // Tells the caller to read the verbs from the class's registry entry, so the registration has to
  // list them.
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return OLE_S_USEREG; }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override {
    *clsid = road_sketch_class;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR* name) override {
    *name = task_string(L"Road sketch");
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override {
    if (aspect != DVASPECT_CONTENT) return E_FAIL;
    *size = sketch_extent;
    return S_OK;
  }
  // The sink is not kept and the connection number is a constant, so Unadvise has nothing to undo
  // and no change is announced through a sink.
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD* connection) override {
    *connection = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override {
    *status = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // --- IPersistStorage
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override {
    *clsid = road_sketch_class;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
  HRESULT STDMETHODCALLTYPE InitNew(IStorage* storage) override {
    keep(storage);
    m_colour = 0;
    // A new sketch counts as unsaved so that its first save writes the "Sketch" stream; Load fails
    // on a storage without it.
    m_dirty = true;
    return S_OK;
  }
  // The members are changed only after the value has been read and checked, so a failed load
  // leaves the former colour, storage and dirty state as they were.
  HRESULT STDMETHODCALLTYPE Load(IStorage* storage) override {
    IStream* stream = nullptr;
    if (FAILED(storage->OpenStream(L"Sketch", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) return E_FAIL;
    DWORD colour = 0;
    ULONG read = 0;
    const HRESULT r = stream->Read(&colour, sizeof colour, &read);
    stream->Release();
    // A short read is refused as well as a failed one, and so is a value above 2, because Draw
    // uses the colour as an array index without a check.
    if (FAILED(r) || read != sizeof colour || colour > 2) return STG_E_READFAULT;
    m_colour = static_cast<int>(colour);
    keep(storage);
    m_dirty = false;
    return S_OK;
  }
  // Writes to the storage it is given, which need not be the held one, and keeps no reference to
  // it. The dirty flag stays set here; SaveCompleted clears it once the whole save is done.
  HRESULT STDMETHODCALLTYPE Save(IStorage* storage, BOOL) override {
    IStream* stream = nullptr;
    // The create flag replaces a "Sketch" stream left by an earlier save, so saving twice into one
    // storage works.
    if (FAILED(storage->CreateStream(L"Sketch", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream)))
      return STG_E_WRITEFAULT;
    const DWORD colour = static_cast<DWORD>(m_colour);
    ULONG written = 0;
    const HRESULT r = stream->Write(&colour, sizeof colour, &written);
    stream->Release();
    return SUCCEEDED(r) && written == sizeof colour ? S_OK : STG_E_WRITEFAULT;
  }
  HRESULT STDMETHODCALLTYPE SaveCompleted(IStorage* storage) override {
    // A null storage means that the object goes on with the one it has; another one takes the held
    // one's place.
    if (storage) keep(storage);
    m_dirty = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HandsOffStorage() override {
    if (m_storage) m_storage->Release();
    // Cleared so that neither the destructor nor a later keep releases the same storage twice.
    m_storage = nullptr;
    return S_OK;
  }

  // --- IViewObject2
  HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                                 BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    if (aspect != DVASPECT_CONTENT || !dc || !bounds) return DV_E_DVASPECT;
    const RECT r{bounds->left, bounds->top, bounds->right, bounds->bottom};
    // The brush lives for this one drawing and is deleted after the fill, so repeated drawing does
    // not use up GDI handles.
    HBRUSH brush = ::CreateSolidBrush(colours[m_colour]);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override {
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unfreeze(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetAdvise(DWORD*, DWORD*, IAdviseSink** sink) override {
    if (sink) *sink = nullptr;
    return S_OK;
  }
  // Answers through the IOleObject method of the same name, so both interfaces report one size and
  // refuse the same aspects.
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override {
    return static_cast<IOleObject*>(this)->GetExtent(aspect, size);
  }

private:
  // Takes a reference before giving up the old one, so it also works when the storage passed is
  // the one already held. The argument must not be null; SaveCompleted tests for that before
  // calling.
  void keep(IStorage* storage) {
    storage->AddRef();
    if (m_storage) m_storage->Release();
    m_storage = storage;
  }
  // Starts at one for the creator's own reference, which CreateInstance gives back after its
  // query.
  LONG m_refs = 1;
  IOleClientSite* m_site = nullptr;
  IStorage* m_storage = nullptr;
  int m_colour = 0;
  bool m_dirty = false;
};

class Sketch_factory final : public IClassFactory {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is a static object, so its counts are fixed answers and a release never deletes
  // it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* sketch = new (std::nothrow) Road_sketch();
    if (!sketch) return E_OUTOFMEMORY;
    // The count goes from 1 to 2 when the interface is found, and the release below leaves the
    // caller's one. If the query fails, that release takes it from 1 to 0 and the sketch deletes
    // itself.
    const HRESULT r = sketch->QueryInterface(riid, out);
    sketch->Release();
    return r;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Sketch_factory g_factory;

}  // namespace

// Serves the one class with the one shared factory; another class id is turned away before the
// interface is looked at.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
  if (!IsEqualCLSID(clsid, road_sketch_class)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(riid, out);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }

// The system object's OLE item slots under Wine, over objects made here: a
// static picture saved into a storage (type 3), a storage whose object is
// of an unregistered class with no presentation (embedded, 2), and values
// that hold no object (0 and empty texts for every form).
#include <gtest/gtest.h>

#include <windows.h>

#include <ole2.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/basic/store_vm.h"
#include "controls/views/win/ole_control.h"
#include "script/system_objects/win/ole_item_slots.h"
#include "support/road_sketch_server.h"

namespace {

// A data object offering one device-independent bitmap.
class Dib_data final : public IDataObject {
public:
  explicit Dib_data(HGLOBAL dib) : m_dib(dib) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (format->cfFormat != CF_DIB) return DV_E_FORMATETC;
    const SIZE_T n = ::GlobalSize(m_dib);
    HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(::GlobalLock(copy), ::GlobalLock(m_dib), n);
    ::GlobalUnlock(copy);
    ::GlobalUnlock(m_dib);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format->cfFormat == CF_DIB ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
  HGLOBAL m_dib;
};

// The bytes of a storage on global memory.
std::vector<std::uint8_t> bytes_of(ILockBytes* lock_bytes) {
  STATSTG stat{};
  lock_bytes->Stat(&stat, STATFLAG_NONAME);
  HGLOBAL memory = nullptr;
  ::GetHGlobalFromILockBytes(lock_bytes, &memory);
  const auto* at = static_cast<const std::uint8_t*>(::GlobalLock(memory));
  std::vector<std::uint8_t> out(at, at + stat.cbSize.QuadPart);
  ::GlobalUnlock(memory);
  return out;
}

// A storage on global memory that `write` fills, as bytes; none when the
// storage could not be made or `write` fails.
std::vector<std::uint8_t> storage_bytes(const std::function<bool(IStorage&)>& write) {
  ILockBytes* lock_bytes = nullptr;
  IStorage* storage = nullptr;
  std::vector<std::uint8_t> out;
  if (SUCCEEDED(::CreateILockBytesOnHGlobal(nullptr, TRUE, &lock_bytes)) &&
      SUCCEEDED(::StgCreateDocfileOnILockBytes(lock_bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                               &storage)) &&
      write(*storage)) {
    storage->Commit(STGC_DEFAULT);
    out = bytes_of(lock_bytes);
  }
  if (storage) storage->Release();
  if (lock_bytes) lock_bytes->Release();
  return out;
}

// A static picture object of a 4 x 4 bitmap, saved into a storage.
std::vector<std::uint8_t> static_picture_storage() {
  HGLOBAL dib = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + 4 * 4 * 4);
  auto* header = static_cast<BITMAPINFOHEADER*>(::GlobalLock(dib));
  std::memset(header, 0, sizeof *header);
  header->biSize = sizeof *header;
  header->biWidth = 4;
  header->biHeight = 4;
  header->biPlanes = 1;
  header->biBitCount = 32;
  header->biCompression = BI_RGB;
  ::GlobalUnlock(dib);
  Dib_data data(dib);
  std::vector<std::uint8_t> out = storage_bytes([&](IStorage& storage) {
    FORMATETC format{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    IOleObject* object = nullptr;
    if (FAILED(::OleCreateStaticFromData(&data, IID_IOleObject, OLERENDER_FORMAT, &format, nullptr, &storage,
                                         reinterpret_cast<void**>(&object))))
      return false;
    IPersistStorage* persist = nullptr;
    object->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
    ::OleSave(persist, &storage, TRUE);
    persist->SaveCompleted(nullptr);
    persist->Release();
    object->Release();
    return true;
  });
  ::GlobalFree(dib);
  return out;
}

// A storage of an object of a class nothing serves, with only its class
// and user type written.
std::vector<std::uint8_t> unserved_object_storage() {
  return storage_bytes([](IStorage& storage) {
    const CLSID road_sketch{0x6B61A001, 0x4E0F, 0x4C1D, {0x9A, 0x11, 0x52, 0x6F, 0x61, 0x64, 0x30, 0x31}};
    ::WriteClassStg(&storage, road_sketch);
    ::WriteFmtUserTypeStg(&storage, 0, const_cast<LPOLESTR>(L"Road sketch"));
    return true;
  });
}

basic_value blob(const std::vector<std::uint8_t>& bytes) {
  return basic_value::from_object(std::make_shared<Basic_binary>(vq_memory(bytes.data(), bytes.size())));
}

struct Ole_item_slots : ::testing::Test {
  std::shared_ptr<kernel::iSystem_ext> system = kernel::create_system_object();
  Viz_interpreter vm;
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    ASSERT_TRUE(system);
    add_ole_item_system_slots(*system);
  }
  void TearDown() override { ::OleUninitialize(); }
};

TEST_F(Ole_item_slots, AStaticPictureIsTypeThreeAndHasNoLinkSource) {
  const std::vector<std::uint8_t> bytes = static_picture_storage();
  ASSERT_FALSE(bytes.empty());
  vm.SetValue("Sketch", blob(bytes));
  EXPECT_EQ(vm.Evaluate("system.GetOleItemType(Sketch)").to_long(), 3);
  EXPECT_EQ(vm.Evaluate("system.GetOleItemText(Sketch, 10)").to_string(), "");
}

// An object of a class nothing serves loads through the default handler as
// an embedded object, with no link source.
TEST_F(Ole_item_slots, AnObjectOfAnUnservedClassIsEmbedded) {
  const std::vector<std::uint8_t> bytes = unserved_object_storage();
  ASSERT_FALSE(bytes.empty());
  const Ole_client_item item{vq_memory(bytes.data(), bytes.size())};
  if (item.empty()) GTEST_SKIP() << "this system loads no object of an unregistered class";
  vm.SetValue("Object", blob(bytes));
  EXPECT_EQ(vm.Evaluate("system.GetOleItemType(Object)").to_long(), 2);
  EXPECT_EQ(vm.Evaluate("system.GetOleItemText(Object, 10)").to_string(), "");
}

// Values without an object: nothing, a number, a text, bytes that are no
// storage, an empty blob, a storage cut short.
TEST_F(Ole_item_slots, AValueWithoutAnObjectHasTypeZeroAndNoTexts) {
  std::vector<std::uint8_t> cut = static_picture_storage();
  ASSERT_GT(cut.size(), 600u);
  cut.resize(600);
  const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const basic_value values[] = {basic_value(),        basic_value::from_int(7), basic_value::from_string("x"),
                                blob(png),            blob({}),                 blob(cut)};
  for (const basic_value& v : values) {
    vm.SetValue("Value", v);
    EXPECT_EQ(vm.Evaluate("system.GetOleItemType(Value)").to_long(), 0);
    for (const int form : {1, 2, 3, 10})
      EXPECT_EQ(vm.Evaluate("system.GetOleItemText(Value, " + std::to_string(form) + ")").to_string(), "") << form;
  }
}

// A static picture measures its presentation's size; values without an
// object measure 0.
TEST_F(Ole_item_slots, AnObjectMeasuresItsExtentAndOtherValuesNothing) {
  const std::vector<std::uint8_t> bytes = static_picture_storage();
  ASSERT_FALSE(bytes.empty());
  vm.SetValue("Sketch", blob(bytes));
  const long width = vm.Evaluate("system.GetOleObjectWidth(Sketch)").to_long();
  EXPECT_GT(width, 0);
  EXPECT_EQ(vm.Evaluate("system.GetOleObjectHeight(Sketch)").to_long(), width) << "a square picture";
  const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const basic_value& v : {basic_value(), basic_value::from_string("x"), blob(png), blob({})}) {
    vm.SetValue("Value", v);
    EXPECT_EQ(vm.Evaluate("system.GetOleObjectWidth(Value)").to_long(), 0);
    EXPECT_EQ(vm.Evaluate("system.GetOleObjectHeight(Value)").to_long(), 0);
  }
}

// Cancels the insert-object dialog once it shows.
bool g_insert_dialog_seen = false;
BOOL CALLBACK cancel_dialog(HWND hwnd, LPARAM) {
  char name[16] = {};
  ::GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) != "#32770" || !::IsWindowVisible(hwnd)) return TRUE;
  g_insert_dialog_seen = true;
  ::PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return FALSE;
}
void CALLBACK cancel_when_shown(HWND, UINT, UINT_PTR, DWORD) {
  ::EnumThreadWindows(::GetCurrentThreadId(), cancel_dialog, 0);
}

// The insert-object dialog shows; cancelling it raises error 81 to Basic.
TEST_F(Ole_item_slots, CancellingTheInsertObjectDialogRaisesErrorEightyOne) {
  g_insert_dialog_seen = false;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, cancel_when_shown);
  int code = 0;
  std::string message;
  try {
    (void)vm.Evaluate("system.InsertOleObject()");
  } catch (const basic_exeption& e) {
    code = e.GetErrorCode();
    message = e.GetErrComment();
  }
  ::KillTimer(nullptr, timer);
  EXPECT_TRUE(g_insert_dialog_seen);
  EXPECT_EQ(code, ole_creation_error);
  EXPECT_EQ(message, "Error in OLE creation");
}

// The tests' own server, registered in the prefix for a case.
struct Registered_sketch_server : Ole_item_slots {
  void SetUp() override {
    Ole_item_slots::SetUp();
    ASSERT_TRUE(registration.ok()) << road_sketch::server_file();
  }
  road_sketch::Registration registration;
};

// Picks "Road sketch" in the insert-object dialog once it shows, and OK.
bool g_sketch_listed = false;
BOOL CALLBACK find_list(HWND hwnd, LPARAM out) {
  char name[16] = {};
  ::GetClassNameA(hwnd, name, sizeof name);
  if (lstrcmpiA(name, "ListBox") != 0) return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}
BOOL CALLBACK pick_sketch(HWND hwnd, LPARAM) {
  char name[16] = {};
  ::GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) != "#32770" || !::IsWindowVisible(hwnd)) return TRUE;
  g_insert_dialog_seen = true;
  HWND list = nullptr;
  ::EnumChildWindows(hwnd, find_list, reinterpret_cast<LPARAM>(&list));
  const LRESULT at = list ? ::SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>("Road sketch"))
                          : LB_ERR;
  if (at == LB_ERR) {
    ::PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return FALSE;
  }
  g_sketch_listed = true;
  ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  ::SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list), LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  ::PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return FALSE;
}
void CALLBACK pick_when_shown(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_sketch_listed) ::EnumThreadWindows(::GetCurrentThreadId(), pick_sketch, 0);
}

// The server picked in the insert-object dialog makes a new embedded object,
// whose storage's bytes Basic receives; loaded again it draws itself at its
// size, and opening it in its server changes what it draws.
TEST_F(Registered_sketch_server, TheInsertObjectDialogMakesAnObjectOfThePickedServer) {
  g_insert_dialog_seen = g_sketch_listed = false;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, pick_when_shown);
  basic_value made;
  try {
    made = vm.Evaluate("system.InsertOleObject()");
  } catch (const basic_exeption& e) {
    ADD_FAILURE() << e.what();
  }
  ::KillTimer(nullptr, timer);
  ASSERT_TRUE(g_insert_dialog_seen);
  ASSERT_TRUE(g_sketch_listed) << "the registered class is offered";
  vm.SetValue("Sketch", made);
  EXPECT_EQ(vm.Evaluate("system.GetOleItemType(Sketch)").to_long(), 2);
  EXPECT_EQ(vm.Evaluate("system.GetOleItemText(Sketch, 1)").to_string(), "Road sketch");
  EXPECT_EQ(vm.Evaluate("system.GetOleObjectWidth(Sketch)").to_long(), 2540);
  EXPECT_EQ(vm.Evaluate("system.GetOleObjectHeight(Sketch)").to_long(), 1270);

  const auto* binary = dynamic_cast<const Basic_binary*>(made.object().get());
  ASSERT_NE(binary, nullptr);
  const Ole_client_item item{binary->bytes()};
  ASSERT_FALSE(item.empty());
  const auto colour_drawn = [&item] {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const RECT r{0, 0, 8, 8};
    EXPECT_TRUE(item.Draw(dc, r));
    const COLORREF c = ::GetPixel(dc, 4, 4);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return c;
  };
  EXPECT_EQ(colour_drawn(), road_sketch::colours[0]);
  EXPECT_TRUE(item.DoVerb(OLEIVERB_OPEN, nullptr));
  EXPECT_EQ(colour_drawn(), road_sketch::colours[1]) << "edited in its server";
}

}  // namespace

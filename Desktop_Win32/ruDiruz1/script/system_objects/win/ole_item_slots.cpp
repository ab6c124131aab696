#include "script/system_objects/win/ole_item_slots.h"

#include <windows.h>

#include <ole2.h>
#include <oledlg.h>

#include <memory>
#include <vector>

#include "controls/views/win/ole_control.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/viz_os/file_names.h"

namespace {

// The static picture classes: metafile, device-independent bitmap and
// enhanced metafile.
bool is_static_class(const CLSID& clsid) {
  static constexpr unsigned long first_words[] = {0x315, 0x316, 0x319};
  for (const unsigned long word : first_words) {
    const CLSID picture{word, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    if (IsEqualCLSID(clsid, picture)) return true;
  }
  return false;
}

// The object a slot's argument holds; null for any other value.
std::unique_ptr<Ole_client_item> item_of(const basic_value& value) {
  if (!value.is_object()) return nullptr;
  const auto* binary = dynamic_cast<const Basic_binary*>(value.object().get());
  if (!binary || binary->bytes().empty()) return nullptr;
  auto item = std::make_unique<Ole_client_item>(binary->bytes());
  if (item->empty()) return nullptr;
  return item;
}

std::string taken_text(LPOLESTR text) {
  if (!text) return {};
  std::string out = viz_os::utf8_text(text);
  ::CoTaskMemFree(text);
  return out;
}

// The bytes of a storage on global memory.
vq_memory bytes_of(ILockBytes& lock_bytes) {
  STATSTG stat{};
  HGLOBAL memory = nullptr;
  if (FAILED(lock_bytes.Stat(&stat, STATFLAG_NONAME)) || FAILED(::GetHGlobalFromILockBytes(&lock_bytes, &memory)))
    return {};
  const auto* at = static_cast<const std::uint8_t*>(::GlobalLock(memory));
  if (!at) return {};
  vq_memory out(at, static_cast<std::size_t>(stat.cbSize.QuadPart));
  ::GlobalUnlock(memory);
  return out;
}

// Releases what it holds when it goes.
template <class T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
};

}  // namespace

vq_memory insert_ole_object(HWND owner) {
  Released<ILockBytes> lock_bytes;
  Released<IStorage> storage;
  if (FAILED(::CreateILockBytesOnHGlobal(nullptr, TRUE, &lock_bytes.p)) ||
      FAILED(::StgCreateDocfileOnILockBytes(lock_bytes.p, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                            &storage.p)))
    throw basic_exeption(ole_creation_error, ole_creation_text);
  char file[MAX_PATH] = {};
  Released<IOleObject> object;
  OLEUIINSERTOBJECTA dialog{};
  dialog.cbStruct = sizeof dialog;
  dialog.dwFlags = IOF_SELECTCREATENEW | IOF_DISABLELINK | IOF_CREATENEWOBJECT;
  dialog.hWndOwner = owner;
  dialog.lpszFile = file;
  dialog.cchFile = MAX_PATH;
  dialog.iid = IID_IOleObject;
  dialog.oleRender = OLERENDER_DRAW;
  dialog.lpIStorage = storage.p;
  dialog.ppvObj = reinterpret_cast<void**>(&object.p);
  if (::OleUIInsertObjectA(&dialog) != OLEUI_OK || !object.p) throw basic_exeption(ole_creation_error, ole_creation_text);
  Released<IPersistStorage> persist;
  if (FAILED(object.p->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist.p))) ||
      FAILED(::OleSave(persist.p, storage.p, TRUE)))
    throw basic_exeption(ole_creation_error, ole_creation_text);
  persist.p->SaveCompleted(nullptr);
  object.p->Close(OLECLOSE_NOSAVE);
  storage.p->Commit(STGC_DEFAULT);
  vq_memory bytes = bytes_of(*lock_bytes.p);
  if (bytes.empty()) throw basic_exeption(ole_creation_error, ole_creation_text);
  return bytes;
}

long ole_item_type(const Ole_client_item& item) {
  IOleObject* object = item.object();
  if (!object) return 0;
  IOleLink* link = nullptr;
  if (SUCCEEDED(object->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link))) && link) {
    link->Release();
    return 1;
  }
  CLSID clsid{};
  if (SUCCEEDED(object->GetUserClassID(&clsid)) && is_static_class(clsid)) return 3;
  return 2;
}

std::string ole_item_text(const Ole_client_item& item, long form) {
  IOleObject* object = item.object();
  if (!object) return {};
  if (form == 10) {
    IOleLink* link = nullptr;
    if (FAILED(object->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link))) || !link) return {};
    LPOLESTR source = nullptr;
    if (FAILED(link->GetSourceDisplayName(&source))) source = nullptr;
    link->Release();
    return taken_text(source);
  }
  LPOLESTR name = nullptr;
  if (FAILED(object->GetUserType(static_cast<DWORD>(form), &name))) return {};
  return taken_text(name);
}

void add_ole_item_system_slots(kernel::iSystem_ext& system) {
  system.add_slot("InsertOleObject", [](kernel::Slot_arguments&) {
    return basic_value::from_object(std::make_shared<Basic_binary>(insert_ole_object(::GetActiveWindow())));
  });
  system.add_slot("GetOleObjectWidth", [](kernel::Slot_arguments& a) {
    const std::unique_ptr<Ole_client_item> item = item_of(a.value(0));
    return basic_value::from_int(item ? item->GetExtent().cx : 0);
  });
  system.add_slot("GetOleObjectHeight", [](kernel::Slot_arguments& a) {
    const std::unique_ptr<Ole_client_item> item = item_of(a.value(0));
    return basic_value::from_int(item ? item->GetExtent().cy : 0);
  });
  system.add_slot("GetOleItemType", [](kernel::Slot_arguments& a) {
    const std::unique_ptr<Ole_client_item> item = item_of(a.value(0));
    return basic_value::from_int(item ? ole_item_type(*item) : 0);
  });
  system.add_slot("GetOleItemText", [](kernel::Slot_arguments& a) {
    const std::unique_ptr<Ole_client_item> item = item_of(a.value(0));
    return basic_value::from_string(item ? ole_item_text(*item, a.number(1)) : std::string());
  });
}

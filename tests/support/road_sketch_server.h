// The tests' own OLE server, "Road sketch" (tests/script/system_objects/win/
// road_sketch_server.cpp), registered in the prefix while a test needs it:
// an insertable embedded object that draws one colour and takes the next
// when it is opened, saving itself through its site.
#pragma once

#include <windows.h>

#include <ole2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace road_sketch {

inline constexpr CLSID class_id{0x6B61A002, 0x4E0F, 0x4C1D, {0x9A, 0x11, 0x52, 0x6F, 0x61, 0x64, 0x30, 0x32}};
inline constexpr const char* class_key = "CLSID\\{6B61A002-4E0F-4C1D-9A11-526F61643032}";
// The colours it draws, in the order opening it goes through them.
inline constexpr COLORREF colours[] = {RGB(0x20, 0x80, 0x20), RGB(0xC0, 0x20, 0x20), RGB(0x20, 0x20, 0xC0)};

// The server's file as Wine names it (the build's path on drive Z:).
inline std::string server_file() {
  std::string path = "Z:" KAVRA_ROAD_SKETCH_SERVER;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Registers the class while it lives (in HKEY_CLASSES_ROOT of the prefix).
class Registration {
public:
  Registration() {
    const std::string key = class_key;
    m_ok = set(key, nullptr, "Road sketch") && set(key + "\\InprocServer32", nullptr, server_file()) &&
           set(key + "\\InprocServer32", "ThreadingModel", "Apartment") && set(key + "\\Insertable", nullptr, "") &&
           set(key + "\\ProgID", nullptr, "Kavra.RoadSketch.1") &&
           ::GetFileAttributesA(server_file().c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  ~Registration() { ::RegDeleteTreeA(HKEY_CLASSES_ROOT, class_key); }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  [[nodiscard]] bool ok() const noexcept { return m_ok; }

private:
  static bool set(const std::string& key, const char* name, const std::string& value) {
    HKEY k = nullptr;
    if (::RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
      return false;
    const bool ok = ::RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
    ::RegCloseKey(k);
    return ok;
  }
  bool m_ok = false;
};

// A new sketch saved into a storage on global memory: its bytes, none when
// it could not be made.
inline std::vector<std::uint8_t> new_sketch_storage() {
  ILockBytes* lock_bytes = nullptr;
  IStorage* storage = nullptr;
  IOleObject* object = nullptr;
  std::vector<std::uint8_t> out;
  if (SUCCEEDED(::CreateILockBytesOnHGlobal(nullptr, TRUE, &lock_bytes)) &&
      SUCCEEDED(::StgCreateDocfileOnILockBytes(lock_bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                               &storage)) &&
      SUCCEEDED(::OleCreate(class_id, IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, storage,
                            reinterpret_cast<void**>(&object)))) {
    IPersistStorage* persist = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist)))) {
      if (SUCCEEDED(::OleSave(persist, storage, TRUE)) && SUCCEEDED(storage->Commit(STGC_DEFAULT))) {
        persist->SaveCompleted(nullptr);
        STATSTG stat{};
        HGLOBAL memory = nullptr;
        lock_bytes->Stat(&stat, STATFLAG_NONAME);
        ::GetHGlobalFromILockBytes(lock_bytes, &memory);
        const auto* at = static_cast<const std::uint8_t*>(::GlobalLock(memory));
        out.assign(at, at + stat.cbSize.QuadPart);
        ::GlobalUnlock(memory);
      }
      persist->Release();
    }
    object->Close(OLECLOSE_NOSAVE);
    object->Release();
  }
  if (storage) storage->Release();
  if (lock_bytes) lock_bytes->Release();
  return out;
}

}  // namespace road_sketch

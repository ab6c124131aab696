#include "script/system_objects/win/ole_item_slots.h"

#include <windows.h>

#include <ole2.h>

#include <memory>

#include "controls/views/win/ole_control.h"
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

}  // namespace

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
  system.add_slot("GetOleItemType", [](kernel::Slot_arguments& a) {
    const std::unique_ptr<Ole_client_item> item = item_of(a.value(0));
    return basic_value::from_int(item ? ole_item_type(*item) : 0);
  });
  system.add_slot("GetOleItemText", [](kernel::Slot_arguments& a) {
    const std::unique_ptr<Ole_client_item> item = item_of(a.value(0));
    return basic_value::from_string(item ? ole_item_text(*item, a.number(1)) : std::string());
  });
}

#include "script/system_objects/win/text_slots.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "common/controls/win/installed_fonts.h"
#include "editor/text/basic_proc_scanner.h"
#include "platform/afx/afxwin.h"
#include "platform/kernel/basic/store/system_object.h"

using kernel::Slot_arguments;

std::int32_t count_occurrences(std::string_view text, std::string_view searched) noexcept {
  if (searched.empty()) return 0;
  std::int32_t count = 0;
  for (std::size_t at = text.find(searched); at != std::string_view::npos; at = text.find(searched, at + searched.size()))
    ++count;
  return count;
}

namespace {

constexpr const char* default_face = "MS Sans Serif";

HWND clipboard_owner() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : nullptr;
}

std::string clipboard_text() {
  ::OpenClipboard(clipboard_owner());
  std::string text;
  if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
    if (const auto* locked = static_cast<const char*>(::GlobalLock(data))) {
      // the block's size bounds the copy when no NUL ends it
      const std::size_t size = ::GlobalSize(data);
      text.assign(locked, strnlen(locked, size));
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

std::int64_t set_clipboard_text(const std::string& text) {
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
  if (!block) return 0;
  if (auto* locked = static_cast<char*>(::GlobalLock(block))) {
    std::copy(text.begin(), text.end(), locked);
    ::GlobalUnlock(block);
  }
  if (!::OpenClipboard(clipboard_owner())) {
    ::GlobalFree(block);
    return AfxMessageBox("Cannot open clipboard", MB_OK);
  }
  ::EmptyClipboard();
  // the clipboard owns the block once it took it
  if (!::SetClipboardData(CF_TEXT, block)) ::GlobalFree(block);
  return ::CloseClipboard();
}

}  // namespace

void add_text_system_slots(kernel::iSystem_ext& system) {
  system.add_slot("GetClipboardText", [](Slot_arguments&) { return basic_value::from_string(clipboard_text()); });
  system.add_slot("SetClipboardText",
                  [](Slot_arguments& a) { return basic_value::from_int(set_clipboard_text(a.text(0))); });
  // file, section, key
  system.add_slot("ReadIniString", [](Slot_arguments& a) {
    char buffer[1000]{};
    ::GetPrivateProfileStringA(a.text(1).c_str(), a.text(2).c_str(), "", buffer, sizeof buffer, a.text(0).c_str());
    return basic_value::from_string(buffer);
  });
  system.add_slot("ReadIniLong", [](Slot_arguments& a) {
    return basic_value::from_int(::GetPrivateProfileIntA(a.text(1).c_str(), a.text(2).c_str(), 0, a.text(0).c_str()));
  });
  system.add_slot("CountOccurrences",
                  [](Slot_arguments& a) { return basic_value::from_int(count_occurrences(a.text(0), a.text(1))); });
  system.add_slot("IsWindow", [](Slot_arguments& a) {
    const HWND window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(a.number(0)));
    return basic_value::from_int(::IsWindow(window) ? 1 : 0);
  });
  // source, procedure filter, format option: the catalogue, grouped
  system.add_slot("ScanBasicSource", [](Slot_arguments& a) {
    Basic_proc_scanner scanner;
    const std::string source = a.text(0);
    scanner.scan(source.c_str(), 0);
    return basic_value::from_string(scanner.build_catalogue(a.number(1), true, a.number(2) != 0, true));
  });
  system.add_slot("GetProductInfo", [](Slot_arguments& a) {
    switch (a.number(0)) {
      case 3: return basic_value::from_string("Kavra 10.1");
      case 4:
      case 5: return basic_value::from_string("Kavra Software");
      case 6: return basic_value::from_string("Copyright (C) Kavra Software");
      case 9: return basic_value::from_string("00036");
      default: return basic_value::from_string("");
    }
  });
  system.add_slot("GetAvailableFont", [](Slot_arguments& a) {
    const std::string face = a.text(0);
    const std::vector<std::string>& names = installed_font_names();
    const bool installed = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
      return n.size() == face.size() && ::lstrcmpiA(n.c_str(), face.c_str()) == 0;
    });
    return basic_value::from_string(installed ? face : default_face);
  });
  system.add_slot("CompileKavraGanttColumns", [&system](Slot_arguments&) {
    system.message_box("system.CompileKavraGanttColumns\nis obsolete and unsupported.");
    return basic_value::from_int(0);
  });
}

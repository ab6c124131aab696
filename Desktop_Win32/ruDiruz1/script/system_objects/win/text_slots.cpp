/*
 * Registers the slots through which scripts reach the clipboard, ini files, fonts, locale data and
 * the system report. Each slot is a small lambda that reads its arguments by position, runs a
 * file-local helper or a Windows call and wraps the outcome as a basic_value. The report is the
 * largest path: the version, locale, program file and module helpers each return finished text,
 * which system_info_text joins. A failed lookup in these helpers mostly shortens or empties the
 * text instead of raising an error. ApplyLocaleNumberFormat differs from the reading slots in that
 * it changes the shared formats of vq_number.
 */
#include "script/system_objects/win/text_slots.h"

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "common/controls/win/installed_fonts.h"
#include "editor/text/basic_proc_scanner.h"
#include "platform/afx/afxwin.h"
#include "platform/kernel/basic/store/system_object.h"
#include "script/system_objects/date_slots.h"
#include "script/system_objects/system_info.h"
#include "platform/zoZE010/vq_number.h"

using kernel::Slot_arguments;

std::int32_t count_occurrences(std::string_view text, std::string_view searched) noexcept {
  // An empty searched text is found at every position and would advance the search by zero
  // characters, so the loop below would never end.
  if (searched.empty()) return 0;
  std::int32_t count = 0;
  // The search resumes behind the whole match, which keeps matches apart: "aa" in "aaaa" is found
  // at 0 and 2, the search from 4 finds nothing, and the count is 2.
  for (std::size_t at = text.find(searched); at != std::string_view::npos; at = text.find(searched, at + searched.size()))
    ++count;
  return count;
}

namespace {

constexpr const char* default_face = "MS Sans Serif";

// Null while there is no main window; OpenClipboard accepts that and ties the open clipboard to
// the current task.
HWND clipboard_owner() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : nullptr;
}

std::string clipboard_text() {
  ::OpenClipboard(clipboard_owner());
  std::string text;
  // The handle stays the clipboard's property: it is locked and copied but not freed, and the copy
  // has to be finished before CloseClipboard. Without CF_TEXT data, or when the lock fails, the
  // text stays empty.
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
  // SetClipboardData requires a movable block. The extra byte is zeroed by GMEM_ZEROINIT and ends
  // the text, so the copy below writes no NUL of its own.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
  if (!block) return 0;
  if (auto* locked = static_cast<char*>(::GlobalLock(block))) {
    std::copy(text.begin(), text.end(), locked);
    ::GlobalUnlock(block);
  }
  // Until SetClipboardData succeeds the block belongs to this function, so leaving here has to
  // free it.
  if (!::OpenClipboard(clipboard_owner())) {
    ::GlobalFree(block);
    return AfxMessageBox("Cannot open clipboard", MB_OK);
  }
  ::EmptyClipboard();
  // the clipboard owns the block once it took it
  if (!::SetClipboardData(CF_TEXT, block)) ::GlobalFree(block);
  return ::CloseClipboard();
}

std::string windows_version() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  // When Windows gives no version, the report text is made from a default Windows_version.
  if (!::GetVersionExA(&info)) return windows_version_text({});
  // From NT 5 on the extended structure is asked for as well. It begins with the same members as
  // OSVERSIONINFOA, so copying only the smaller size takes over the common part; if the second
  // call fails, the first answer stands.
  if (info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 5) {
    OSVERSIONINFOEXA extended{};
    extended.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended)))
      std::memcpy(&info, &extended, sizeof(OSVERSIONINFOA));
    // The copy brought along the size of the extended structure, so the size is set back to that
    // of info.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  }
  Windows_version version;
  version.platform = info.dwPlatformId;
  version.major = info.dwMajorVersion;
  version.minor = info.dwMinorVersion;
  version.build = info.dwBuildNumber;
  version.service_pack = info.szCSDVersion;
  return windows_version_text(version);
}

// One locale text, asked for its length first.
std::string locale_info(LCID locale, LCTYPE type) {
  // With no buffer the call returns the length needed, the closing NUL included, or 0 when it
  // fails.
  const int length = ::GetLocaleInfoA(locale, type, nullptr, 0);
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length), '\0');
  const int written = ::GetLocaleInfoA(locale, type, text.data(), length);
  // The returned length counts the NUL, which must not stay inside the string: for "." the call
  // writes 2 characters and the text is cut to 1. A failed second call gives an empty text.
  text.resize(written > 0 ? static_cast<std::size_t>(written - 1) : 0);
  return text;
}

std::string locale_formats(LCID locale) {
  // The seven values are handed over by position with no labels, so their order must stay the one
  // locale_formats_text expects.
  return locale_formats_text({locale_info(locale, LOCALE_SLONGDATE), locale_info(locale, LOCALE_STIMEFORMAT),
                              locale_info(locale, LOCALE_STHOUSAND), locale_info(locale, LOCALE_SDECIMAL),
                              locale_info(locale, LOCALE_SGROUPING), locale_info(locale, LOCALE_SMONDECIMALSEP),
                              locale_info(locale, LOCALE_SMONGROUPING)});
}

// The line of a file found on disk, with its local last-write time.
std::string found_file_line(const std::string& name, const WIN32_FIND_DATAA& found, int width) {
  FILETIME local{};
  SYSTEMTIME time{};
  ::FileTimeToLocalFileTime(&found.ftLastWriteTime, &local);
  ::FileTimeToSystemTime(&local, &time);
  Listed_file file;
  file.name = name;
  file.year = time.wYear;
  file.month = time.wMonth;
  file.day = time.wDay;
  file.hour = time.wHour;
  file.minute = time.wMinute;
  // The size comes in two 32-bit halves. The high one is widened before the shift, because
  // shifting a 32-bit value by 32 is undefined; high 1 and low 0 give 4294967296.
  file.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
  return listed_file_line(file, width);
}

// The line of a file by its path; empty when it is not found.
std::string file_line(const std::string& path, const std::string& name, int width) {
  WIN32_FIND_DATAA found{};
  // The directory search yields size and write time without opening the file itself. One match is
  // enough, so the search handle is closed at once.
  const HANDLE h = ::FindFirstFileA(path.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  ::FindClose(h);
  return found_file_line(name, found, width);
}

// The program's own file, then the libraries beside it.
std::string program_files() {
  std::string exe(5000, '\0');
  // The call returns the number of characters it stored, so the resize cuts the buffer to the
  // path; a failure returns 0 and leaves it empty.
  exe.resize(::GetModuleFileNameA(nullptr, exe.data(), static_cast<DWORD>(exe.size())));
  std::string text = file_line(exe, exe, 30);
  const std::size_t slash = exe.find_last_of("\\/");
  // The slash stays on the folder so that a pattern can be appended directly: "C:\App\x.exe" gives
  // "C:\App\". With no slash the pattern below is relative to the current directory.
  const std::string folder = slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
  WIN32_FIND_DATAA found{};
  const HANDLE h = ::FindFirstFileA((folder + "*.dll").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return text;
  do {
    // cFileName carries no folder, so libraries are listed by bare name, while the program's own
    // line shows its full path.
    text += found_file_line(found.cFileName, found, 30);
  } while (::FindNextFileA(h, &found));
  ::FindClose(h);
  return text;
}

// The modules loaded in this process, through the system's own snapshot.
std::string loaded_modules() {
  using Snapshot = HANDLE(WINAPI*)(DWORD, DWORD);
  using Walk = BOOL(WINAPI*)(HANDLE, MODULEENTRY32*);
  // The snapshot functions are looked up by name at run time, so a system lacking them gets a line
  // in the report instead of a program that fails to load. The library reference taken here is
  // released at the end, after the last call through these pointers.
  HMODULE kernel = ::LoadLibraryA("kernel32.dll");
  const auto snapshot =
      kernel ? reinterpret_cast<Snapshot>(reinterpret_cast<void*>(::GetProcAddress(kernel, "CreateToolhelp32Snapshot")))
             : nullptr;
  const auto first =
      kernel ? reinterpret_cast<Walk>(reinterpret_cast<void*>(::GetProcAddress(kernel, "Module32First"))) : nullptr;
  const auto next =
      kernel ? reinterpret_cast<Walk>(reinterpret_cast<void*>(::GetProcAddress(kernel, "Module32Next"))) : nullptr;
  std::string text;
  if (!snapshot || !first || !next) {
    text = "Module data couldn't be read : Toolhelp32 not implemented in kernel32.dll";
  } else if (const HANDLE all = snapshot(TH32CS_SNAPALL, 0); all != INVALID_HANDLE_VALUE) {
    MODULEENTRY32 module{};
    // Module32First fails unless the structure states its own size beforehand.
    module.dwSize = sizeof module;
    // The snapshot was taken for process id 0, which means the current process. A module whose
    // file is not found on disk adds nothing to the text.
    for (BOOL more = first(all, &module); more; more = next(all, &module))
      text += file_line(module.szExePath, module.szExePath, 80);
    ::CloseHandle(all);
  }
  if (kernel) ::FreeLibrary(kernel);
  return text;
}

}  // namespace

void add_text_system_slots(kernel::iSystem_ext& system) {
  system.add_slot("GetClipboardText", [](Slot_arguments&) { return basic_value::from_string(clipboard_text()); });
  system.add_slot("SetClipboardText",
                  [](Slot_arguments& a) { return basic_value::from_int(set_clipboard_text(a.text(0))); });
  // file, section, key
  system.add_slot("ReadIniString", [](Slot_arguments& a) {
    // Scripts name the file first while Windows takes it last, hence the argument order 1, 2, 0 in
    // the call. A longer value is cut to fit the buffer with its NUL.
    char buffer[1000]{};
    ::GetPrivateProfileStringA(a.text(1).c_str(), a.text(2).c_str(), "", buffer, sizeof buffer, a.text(0).c_str());
    return basic_value::from_string(buffer);
  });
  system.add_slot("ReadIniLong", [](Slot_arguments& a) {
    // A missing file, section or key gives 0, which a script cannot tell from a stored 0.
    return basic_value::from_int(::GetPrivateProfileIntA(a.text(1).c_str(), a.text(2).c_str(), 0, a.text(0).c_str()));
  });
  system.add_slot("CountOccurrences",
                  [](Slot_arguments& a) { return basic_value::from_int(count_occurrences(a.text(0), a.text(1))); });
  system.add_slot("IsWindow", [](Slot_arguments& a) {
    // A script holds the window handle as a number; going through intptr_t gives it the width of a
    // pointer before the cast.
    const HWND window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(a.number(0)));
    return basic_value::from_int(::IsWindow(window) ? 1 : 0);
  });
  // source, procedure filter, format option: the catalogue, grouped
  system.add_slot("ScanBasicSource", [](Slot_arguments& a) {
    Basic_proc_scanner scanner;
    // The named copy lives until the lambda returns, so the pointer given to scan stays valid
    // while the catalogue is built.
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
  system.add_slot("GetSystemInfo", [](Slot_arguments&) {
    // Everything is gathered afresh on each call, including the directory search and the module
    // snapshot, so the cost grows with the libraries beside the program and the modules loaded.
    return basic_value::from_string(system_info_text(windows_version(), locale_formats(LOCALE_USER_DEFAULT), "",
                                                     program_files(), loaded_modules()));
  });
  system.add_slot("GetAvailableFont", [](Slot_arguments& a) {
    const std::string face = a.text(0);
    const std::vector<std::string>& names = installed_font_names();
    const bool installed = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
      // The length test discards most names cheaply and demands equal length on top of lstrcmpiA,
      // which compares by locale and ignores case.
      return n.size() == face.size() && ::lstrcmpiA(n.c_str(), face.c_str()) == 0;
    });
    // The script gets back its own spelling: asking for "arial" with "Arial" installed returns
    // "arial".
    return basic_value::from_string(installed ? face : default_face);
  });
  // user flag (else the system's locale), the locale data's type
  system.add_slot("GetLocaleInfo", [](Slot_arguments& a) {
    char buffer[1000]{};
    const LCID locale = a.number(0) != 0 ? LOCALE_USER_DEFAULT : LOCALE_SYSTEM_DEFAULT;
    // The call returns 0 for a type it does not know or a value that does not fit the buffer; both
    // become an empty text.
    const int read = ::GetLocaleInfoA(locale, static_cast<LCTYPE>(a.number(1)), buffer, sizeof buffer);
    return basic_value::from_string(read > 0 ? std::string(buffer) : std::string());
  });
  // numbers and currencies take the system locale's monetary separators and grouping
  system.add_slot("ApplyLocaleNumberFormat", [](Slot_arguments&) {
    const auto read = [](LCTYPE type) {
      char buffer[40]{};
      return ::GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, type, buffer, sizeof buffer) > 0 ? std::string(buffer)
                                                                                     : std::string();
    };
    const std::string decimal = read(LOCALE_SMONDECIMALSEP), thousands = read(LOCALE_SMONTHOUSANDSEP);
    const int grouping = locale_grouping(read(LOCALE_SMONGROUPING));
    // The formats take single characters, so only the first one of each separator counts; a
    // separator that could not be read falls back to a point or a comma.
    const char d = decimal.empty() ? '.' : decimal[0], t = thousands.empty() ? ',' : thousands[0];
    vq_number::SetNumberFormatChars(t, d, grouping, 2);
    vq_number::SetCurrencyFormatChars(t, d, grouping, 2);
    vq_number::PrepareDefaultFormatStr();
    return basic_value();
  });
  add_date_system_slots(system);
  // The lambda holds the system object by reference, so the slot may run only while that object
  // lives.
  system.add_slot("CompileKavraGanttColumns", [&system](Slot_arguments&) {
    system.message_box("system.CompileKavraGanttColumns\nis obsolete and unsupported.");
    return basic_value::from_int(0);
  });
}

#include <windows.h>

#include "assistance/tray/win/tray_icon_position.h"

#include <commctrl.h>

#include <cstring>

#include "assistance/tray/tray_messages.h"
#include "platform/afx/afxwin.h"

namespace {

using Physical_to_logical = BOOL(WINAPI*)(HWND, LPPOINT);

// Looked up once; absent on systems without it.
Physical_to_logical physical_to_logical() {
  static const Physical_to_logical entry = [] {
    HMODULE user32 = ::GetModuleHandleA("USER32.DLL");
    return user32 ? reinterpret_cast<Physical_to_logical>(
                        reinterpret_cast<void*>(::GetProcAddress(user32, "PhysicalToLogicalPoint")))
                  : nullptr;
  }();
  return entry;
}

struct Class_search {
  const char* name;
  HWND found;
};

BOOL CALLBACK find_class(HWND w, LPARAM lp) {
  auto* s = reinterpret_cast<Class_search*>(lp);
  char cls[256] = {};
  ::GetClassNameA(w, cls, sizeof cls);
  if (std::strcmp(cls, s->name) == 0) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

HWND first_descendant(HWND parent, const char* name) {
  Class_search s{name, nullptr};
  ::EnumChildWindows(parent, find_class, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// The shell's process with a buffer of its own, freed on every path.
class Remote_buffer {
public:
  Remote_buffer(HWND window, SIZE_T size) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    m_process = pid ? ::OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid) : nullptr;
    m_memory = m_process ? ::VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT, PAGE_READWRITE) : nullptr;
  }
  ~Remote_buffer() {
    if (m_memory) ::VirtualFreeEx(m_process, m_memory, 0, MEM_RELEASE);
    if (m_process) ::CloseHandle(m_process);
  }
  Remote_buffer(const Remote_buffer&) = delete;
  Remote_buffer& operator=(const Remote_buffer&) = delete;
  [[nodiscard]] bool ok() const noexcept { return m_memory != nullptr; }
  [[nodiscard]] void* address() const noexcept { return m_memory; }
  // True when all `size` bytes came back.
  bool read(const void* from, void* to, SIZE_T size) const {
    SIZE_T got = 0;
    return ::ReadProcessMemory(m_process, from, to, size, &got) && got == size;
  }

private:
  HANDLE m_process = nullptr;
  void* m_memory = nullptr;
};

}  // namespace

HWND CTrayIconPosition::notification_area_window() {
  HWND taskbar = ::FindWindowA("Shell_TrayWnd", nullptr);
  HWND area = taskbar ? first_descendant(taskbar, "TrayNotifyWnd") : nullptr;
  if (!area || !::IsWindow(area)) return nullptr;
  HWND toolbar = first_descendant(area, "ToolbarWindow32");
  return toolbar ? toolbar : area;
}

RECT CTrayIconPosition::fallback_rect() {
  HWND area = notification_area_window();
  RECT r{};
  if (!area || !::GetWindowRect(area, &r)) {
    const Tray_rect box = tray_no_taskbar_rect(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    return {box.left, box.top, box.right, box.bottom};
  }
  if (Physical_to_logical convert = physical_to_logical()) {
    CWnd* main = AfxGetMainWnd();
    HWND window = main ? main->m_hWnd : nullptr;
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    convert(window, &a);
    convert(window, &b);
    r = {a.x, a.y, b.x, b.y};
  }
  return r;
}

bool CTrayIconPosition::find_button(RECT& out) const {
  HWND toolbar = notification_area_window();
  if (!toolbar) return false;
  Remote_buffer remote(toolbar, sizeof(TBBUTTON));
  if (!remote.ok()) return false;
  const int count = static_cast<int>(::SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    ::SendMessageA(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote.address()));
    TBBUTTON button{};
    if (!remote.read(remote.address(), &button, sizeof button)) continue;
    // The button's data begins with the owner window and the icon id.
    struct {
      HWND owner;
      UINT id;
    } owner{};
    if (!remote.read(reinterpret_cast<const void*>(button.dwData), &owner, sizeof owner)) continue;
    if (owner.owner != m_hOwner || owner.id != static_cast<UINT>(m_nIconId)) continue;
    if (button.fsState & TBSTATE_HIDDEN) return false;
    RECT r{};
    ::SendMessageA(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote.address()));
    if (!remote.read(remote.address(), &r, sizeof r)) return false;
    ::MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&r), 2);
    out = r;
    return true;
  }
  return false;
}

int CTrayIconPosition::locate(POINT& point) const {
  if (!m_hOwner || m_nIconId == -1) return -1;
  RECT r{};
  const bool found = find_button(r);
  if (!found) r = fallback_rect();
  const Tray_point p = tray_icon_point({r.left, r.top, r.right, r.bottom});
  point = {p.x, p.y};
  return found ? 1 : 0;
}

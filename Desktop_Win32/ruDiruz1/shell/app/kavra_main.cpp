// Entry point of kavra.exe until the application object takes over start-up.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // A GUI program has no console of its own; write to the parent's when there is one.
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    FILE* out = nullptr;
    freopen_s(&out, "CONOUT$", "w", stdout);
  }
  std::printf("Kavra 10.1: the application shell is not built yet; nothing to open.\n");
  std::fflush(stdout);
  return 0;
}

/*
 * Lists the font families through GDI once per process, keeps them sorted as they arrive, and
 * copies the list into a fresh table on request. The module's counted pointer holds the latest
 * table too, and the plain-pointer accessor reads it, so that accessor gives null until a table
 * has been made.
 */
#include "common/controls/win/installed_fonts.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

counted_ptr<Installed_fonts_table> g_table;

int CALLBACK family_callback(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data) {
  if (font->lfFaceName[0] != '@')
    insert_font_name(*reinterpret_cast<std::vector<std::string>*>(data), font->lfFaceName);
  return 1;
}

}  // namespace

void insert_font_name(std::vector<std::string>& names, const std::string& name) {
  auto less = [](const std::string& a, const std::string& b) {
    return ::CompareStringA(LOCALE_USER_DEFAULT, 0, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN;
  };
  // The search relies on the names being sorted already by this same user-locale comparison, so
  // names have to enter through here.
  names.insert(std::upper_bound(names.begin(), names.end(), name, less), name);
}

const std::vector<std::string>& installed_font_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> found;
    HWND desktop = ::GetDesktopWindow();
    HDC dc = ::GetDC(desktop);
    if (dc) {
      ::EnumFontFamiliesA(dc, nullptr, &family_callback, reinterpret_cast<LPARAM>(&found));
      ::ReleaseDC(desktop, dc);
    }
    return found;
  }();
  return names;
}

counted_ptr<Installed_fonts_table> make_installed_fonts_table() {
  counted_ptr<Installed_fonts_table> table(new Installed_fonts_table);
  table->rows = installed_font_names();
  g_table = table;
  return table;
}

Installed_fonts_table* current_installed_fonts_table() { return g_table.get(); }

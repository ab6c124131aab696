// Enumerating the installed fonts into the font manager.
#include <windows.h>

#include "common/controls/font_manager.h"
#include "platform/vudure/ui_settings.h"

namespace {

struct Enumeration {
  CFontManager* manager;
  bool dbcs;
};

int CALLBACK font_callback(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM data) {
  auto* e = reinterpret_cast<Enumeration*>(data);
  if (type & RASTER_FONTTYPE) return 1;
  const auto* extended = reinterpret_cast<const ENUMLOGFONTEXA*>(font);
  e->manager->AddEnumeratedFont(
      std::make_unique<CFontDesc>(font->lfFaceName, reinterpret_cast<const char*>(extended->elfScript), font->lfCharSet,
                                  font->lfPitchAndFamily, (type & TRUETYPE_FONTTYPE) ? CFontManager::true_type : 0),
      e->dbcs);
  return 1;
}

void enumerate(CFontManager& manager, std::uint8_t charset) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (!dc) return;
  LOGFONTA wanted{};
  wanted.lfCharSet = charset;
  Enumeration e{&manager, ::GetSystemMetrics(SM_DBCSENABLED) != 0};
  ::EnumFontFamiliesExA(dc, &wanted, &font_callback, reinterpret_cast<LPARAM>(&e), 0);
  ::DeleteDC(dc);
}

}  // namespace

CFontManager::CFontManager() {
  const std::uint8_t charset = User_interface_settings::instance().try_to_find_local_default_charset()
                                   ? static_cast<std::uint8_t>(::GetTextCharset(nullptr))
                                   : static_cast<std::uint8_t>(DEFAULT_CHARSET);
  Clear();
  enumerate(*this, charset);
}

void CFontManager::LoadFontsOfCharset(std::uint8_t charset) {
  Clear();
  enumerate(*this, charset);
}

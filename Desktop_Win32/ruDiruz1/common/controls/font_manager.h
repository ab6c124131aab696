#pragma once
// The fonts installed in Windows, one descriptor per face and character set,
// with the maps between character sets and script names, and their copy into
// two collections of a project's settings.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class iStore_document;

namespace kernel {
class qCollection;
}

class CFontDesc {
public:
  CFontDesc(std::string face, std::string script, std::uint8_t charset, std::uint8_t pitch_and_family, int font_type)
      : face_name(std::move(face)),
        script(std::move(script)),
        charset(charset),
        pitch_and_family(pitch_and_family),
        font_type(font_type) {}
  virtual ~CFontDesc() = default;

  std::string face_name;
  std::string script;
  std::uint8_t charset;
  std::uint8_t pitch_and_family;
  int font_type;  // 512 TrueType, 0 other
};

class CFontControl;

class CFontManager {
public:
  static constexpr int true_type = 512;
  static constexpr std::uint8_t mac_charset = 77;

  struct No_enumeration {};
  // Enumerates the installed fonts of every character set (Windows).
  CFontManager();
  // An empty manager, filled by the caller.
  explicit CFontManager(No_enumeration) {}
  virtual ~CFontManager();

  // Replaces the font list: the fonts of a character set (Windows).
  void LoadFontsOfCharset(std::uint8_t charset);
  void Clear();

  // Takes the descriptor unless it must be skipped (Macintosh character set,
  // vertical faces when double-byte characters are enabled); registers its script.
  bool AddEnumeratedFont(std::unique_ptr<CFontDesc> font, bool dbcs_enabled);
  void RegisterScript(const CFontDesc& font);

  [[nodiscard]] int GetFontCount() const noexcept { return static_cast<int>(m_fonts.size()); }
  [[nodiscard]] const CFontDesc& font(int index) const { return *m_fonts.at(static_cast<std::size_t>(index)); }
  [[nodiscard]] std::string ScriptOfCharset(std::uint8_t charset) const;
  [[nodiscard]] int CharsetOfScript(const std::string& script) const;  // -1 when none

  // The fonts collection emptied and filled (one element per descriptor); the
  // scripts collection, when given, gets one element per script after what it holds.
  // Texts enter the statements as string literals. false when Basic refused one.
  bool WriteFontsToCollections(iStore_document& document, kernel::qCollection* fonts, kernel::qCollection* scripts);

  int AddFontControl(CFontControl* control);
  void RemoveFontControl(CFontControl* control);
  [[nodiscard]] int GetFontControlCount() const noexcept { return static_cast<int>(m_controls.size()); }

private:
  std::vector<CFontControl*> m_controls;
  std::vector<std::unique_ptr<CFontDesc>> m_fonts;
  std::map<std::uint8_t, std::string> m_scriptByCharset;
  std::map<std::string, std::uint8_t> m_charsetByScript;
};

/*
 * Keeps font descriptors with two lookup maps between character sets and script names, and copies
 * them into collections by running Basic statements on new elements. An accepted font registers
 * its script as it is added, so the maps fill along with the list, and clearing empties all three.
 * A separate list holds plain pointers to font controls; clearing does not touch it, and nothing
 * here deletes those controls.
 */
#include "common/controls/font_manager.h"

#include <algorithm>

#include "platform/kernel/basic/basic_quote.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_item.h"

CFontManager::~CFontManager() { Clear(); }

void CFontManager::Clear() {
  m_scriptByCharset.clear();
  m_charsetByScript.clear();
  while (!m_fonts.empty()) m_fonts.erase(m_fonts.begin());
}

bool CFontManager::AddEnumeratedFont(std::unique_ptr<CFontDesc> font, bool dbcs_enabled) {
  if (!font || font->charset == mac_charset) return false;
  if (dbcs_enabled && !font->face_name.empty() && font->face_name[0] == '@') return false;
  // Registering comes before the move, since the pointer is null afterwards.
  RegisterScript(*font);
  m_fonts.push_back(std::move(font));
  return true;
}

void CFontManager::RegisterScript(const CFontDesc& font) {
  // The first script seen for a character set stays. If sets 0 and then 1 are both called Western,
  // each set gives Western, but Western gives back only 0.
  if (font.script.empty() || m_scriptByCharset.contains(font.charset)) return;
  m_scriptByCharset.emplace(font.charset, font.script);
  m_charsetByScript.emplace(font.script, font.charset);
}

std::string CFontManager::ScriptOfCharset(std::uint8_t charset) const {
  auto it = m_scriptByCharset.find(charset);
  return it == m_scriptByCharset.end() ? std::string() : it->second;
}

int CFontManager::CharsetOfScript(const std::string& script) const {
  auto it = m_charsetByScript.find(script);
  return it == m_charsetByScript.end() ? -1 : it->second;
}

bool CFontManager::WriteFontsToCollections(iStore_document& document, kernel::qCollection* fonts,
                                           kernel::qCollection* scripts) {
  Viz_interpreter* basic = document.basic_interpreter();
  if (!basic || !fonts) return false;
  bool ok = true;
  auto fill = [&](kernel::qCollection& collection, const std::string& statement) {
    kernel::qItem* element = collection.CreateNewElement();
    Basic_object_binder* binder = basic->object_binder();
    basic_object_ref object = element && binder ? binder->bind(*element) : nullptr;
    if (!object) {
      ok = false;
      return;
    }
    try {
      basic->SetElementRef(object);
      basic->EvaluateCode(statement);
    } catch (const std::exception&) {
      // A refused statement turns the result false, but the remaining elements are still written.
      ok = false;
    }
    // Reached after success and after a caught exception alike, so the interpreter is not left
    // pointing at this element.
    basic->SetElementRef(nullptr);
  };
  fonts->RemoveAllElements();
  for (const auto& font : m_fonts)
    fill(*fonts, "element.Value = " + basic_quote_string_literal(font->face_name) +
                     " : element.CharSet = " + std::to_string(font->charset) +
                     " : element.ScriptName = " + basic_quote_string_literal(font->script));
  if (scripts)
    for (const auto& [charset, script] : m_scriptByCharset)
      fill(*scripts, "element.ScriptName = " + basic_quote_string_literal(script) +
                         " : element.CharSet = " + std::to_string(charset));
  return ok;
}

int CFontManager::AddFontControl(CFontControl* control) {
  // The result is the count before the call, also when the control was already listed and nothing
  // is added.
  const int before = static_cast<int>(m_controls.size());
  if (std::find(m_controls.begin(), m_controls.end(), control) == m_controls.end()) m_controls.push_back(control);
  return before;
}

void CFontManager::RemoveFontControl(CFontControl* control) {
  auto it = std::find(m_controls.begin(), m_controls.end(), control);
  if (it != m_controls.end()) m_controls.erase(it);
}

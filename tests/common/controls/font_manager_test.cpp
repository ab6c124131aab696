// The font list's filters and script maps, and its copy into a project's
// collections (names enter Basic only as literals).
#include <gtest/gtest.h>

#include <memory>

#include "common/controls/font_manager.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/store_document.h"

namespace {

// The character set is passed as int for readable calls and narrowed to the byte that CFontDesc
// takes, so values must stay within 0 to 255.
std::unique_ptr<CFontDesc> font(const char* face, const char* script, int charset) {
  return std::make_unique<CFontDesc>(face, script, static_cast<std::uint8_t>(charset), 0, CFontManager::true_type);
}

TEST(FontManager, FiltersAndScripts) {
  // Starting without enumeration keeps the machine's installed fonts out, so the counts and
  // positions below are exact.
  CFontManager m{CFontManager::No_enumeration{}};
  EXPECT_TRUE(m.AddEnumeratedFont(font("Arial", "Western", 0), false));
  EXPECT_TRUE(m.AddEnumeratedFont(font("Arial", "Greek", 161), false));
  EXPECT_TRUE(m.AddEnumeratedFont(font("Other", "Latin", 0), false));  // same set, another script
  // The return value tells whether the font entered the list; this one is filtered out and does
  // not count.
  EXPECT_FALSE(m.AddEnumeratedFont(font("Chicago", "Mac", 77), false));
  EXPECT_TRUE(m.AddEnumeratedFont(font("@MingLiU", "", 136), false));  // vertical faces kept without DBCS
  EXPECT_FALSE(m.AddEnumeratedFont(font("@MingLiU", "", 136), true));
  // Four of the six fonts pass: two Arial entries, Other and the vertical face. The same face may
  // appear once per script.
  EXPECT_EQ(m.GetFontCount(), 4);
  EXPECT_EQ(m.font(2).script, "Latin");
  EXPECT_EQ(m.ScriptOfCharset(0), "Western");  // the first script of a set wins
  EXPECT_EQ(m.CharsetOfScript("Greek"), 161);
  // A later script for a known character set gets no map entry in either direction, although its
  // font is in the list.
  EXPECT_EQ(m.CharsetOfScript("Latin"), -1);
}

// A minimal document with one settings item that owns both collections. The store is declared
// before the evaluator built over it, so it also outlives it.
struct Font_project : iStore_document {
  kernel::qStore store;
  std::unique_ptr<Basic_sensor_evaluator> evaluator;
  kernel::qItem* settings = nullptr;
  Font_project() {
    // The element type is registered first, because both collection properties below refer to it
    // by name.
    auto* element = store.resources().add_type(300, "FontName", "", 0);
    element->add_property({"Value", kernel::Property_kind::string, kernel::Property_value(std::string()), ""});
    element->add_property({"ScriptName", kernel::Property_kind::string, kernel::Property_value(std::string()), ""});
    element->add_property({"CharSet", kernel::Property_kind::i32, kernel::Property_value(std::int32_t{0}), ""});
    auto* type = store.resources().add_type(301, "SettingsType", "", 0);
    type->add_property(
        {"FontNames", kernel::Property_kind::collection, kernel::Property_value(kernel::q_elements{}), "FontName"});
    type->add_property(
        {"FontScripts", kernel::Property_kind::collection, kernel::Property_value(kernel::q_elements{}), "FontName"});
    settings = store.create_item(*type, "settings");
    evaluator = std::make_unique<Basic_sensor_evaluator>(store);
  }
  Viz_interpreter* basic_interpreter() override { return &evaluator->interpreter(); }
  kernel::qStore* document_store() override { return &store; }
};

TEST(FontManager, WritesCollectionsWithQuotedNames) {
  Font_project p;
  CFontManager m{CFontManager::No_enumeration{}};
  // The face contains a quote followed by a Basic statement. Unless the quote is escaped, the
  // literal would end there and the rest would run, emptying the scripts collection. The unchanged
  // name and the surviving "kept" element show that it stays text.
  m.AddEnumeratedFont(font("Quote\" : settings.FontScripts.RemoveAll", "Western", 0), false);
  m.AddEnumeratedFont(font("Arial", "Greek", 161), false);
  kernel::qCollection* fonts = p.settings->get_collection("FontNames");
  kernel::qCollection* scripts = p.settings->get_collection("FontScripts");
  scripts->CreateNewElement("kept");
  ASSERT_TRUE(m.WriteFontsToCollections(p, fonts, scripts));
  ASSERT_EQ(fonts->GetItemsNo(), 2);
  EXPECT_EQ(fonts->GetItemAtPos(0)->get_property_str("Value"), "Quote\" : settings.FontScripts.RemoveAll");
  EXPECT_EQ(fonts->GetItemAtPos(1)->get_property_i32("CharSet"), 161);
  // The scripts are appended: one element from before plus two new ones, so the first new one sits
  // at position 1.
  ASSERT_EQ(scripts->GetItemsNo(), 3);  // after the element already there
  EXPECT_EQ(scripts->GetItemAtPos(1)->get_property_str("ScriptName"), "Western");
  // writing again replaces the fonts
  ASSERT_TRUE(m.WriteFontsToCollections(p, fonts, nullptr));
  // Appending would give 4 here. A null scripts collection is accepted, and then only the fonts
  // are written.
  EXPECT_EQ(fonts->GetItemsNo(), 2);
}

}  // namespace

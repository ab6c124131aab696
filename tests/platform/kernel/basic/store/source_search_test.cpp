/*
 * Runs a text search over the Basic modules, invariants modules, dialogs and templates of a small
 * store and compares the hits as formatted lines. The fixture fills the store, and found() makes a
 * new tool for each search and joins source, line number and text of its hits. What is searched is
 * chosen by options that belong to the tool's class and not to one tool, so they are set before a
 * search and put back after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/basic/store/source_search.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"

using namespace kernel;

namespace {

// A project with two modules, a dialog and a template, over a repository
// layer with a module of its own.
class Source_search : public ::testing::Test {
protected:
  void SetUp() override {
    auto& r = store.resources();
    auto* entity = r.add_type(1, "sysEntity", "", 0);
    auto* module = r.add_type(2, "sysModule", "sysEntity", 0);
    module->add_property({"Source", Property_kind::string, {}, "", 0});
    // Derived from sysModule, and so having its Source, yet its items must not turn up among the
    // Basic modules.
    auto* invariants = r.add_type(80, "sysInvariantsModule", "sysModule", 0);
    invariants->add_property({"PId", Property_kind::i32, {}, "", 0});
    auto* tmpl = r.add_type(46, "sysTemplate", "sysEntity", 0);
    tmpl->add_property({"Sensors", Property_kind::string, {}, "", 0});
    (void)entity;
    Store_layer base;
    base.name = "base.vsr";
    const std::uint32_t base_layer = store.add_layer(base);

    // Lines end in \r\n and in \n within one text, and the second is indented. The hits expected
    // below show that both endings count as one line and that neither the \r nor the indent
    // reaches the hit's text.
    add_module("Tools", "Function Total(a)\r\n  Total = a * 2\r\nEnd Function\n' subtotal of the day\n");
    add_module("Empty", "");
    add_module("Library", "Sub LibTotal()\nEnd Sub", base_layer);
    qItem* checks = store.create_item(*invariants, "TemplateChecks");
    store.set_property(*checks, "Source", Property_value("' the zoom's total\nFunction ZoomTotal_Ok(z)\nEnd Function\n"));
    // 46 is the id given to sysTemplate above; through it the hits of this module are named
    // "Invariants sysTemplate".
    store.set_property(*checks, "PId", Property_value(std::int32_t{46}));
    qItem* zoom = store.create_item(*tmpl, "Zoom");
    store.set_property(*zoom, "Sensors", Property_value("220=self.Total\n221=self.Zoom"));

    CDialogDef page;
    page.id = 7;
    page.name = "ActivityPage";
    page.presentation_code = "_ppPageInitCode = \"Total\"";
    CControlDef notes;
    notes.id = 6001;
    notes.name = "Notes";
    notes.value_expression = "self.Notes";
    notes.target_expression = "self.Total";
    // An extra property is searched too and is named by its key in the hit.
    notes.properties.emplace_back("_ppWantKeyExpr", "Total(1)");
    page.controls.push_back(notes);
    // Without a name, so its hits have to fall back on the id, 6002.
    CControlDef label;
    label.id = 6002;
    label.caption = "\"Total:\"";
    page.controls.push_back(label);
    ASSERT_TRUE(store.ui_storage().put(page));
    // The options outlive a tool and a test. Setting them here and again in TearDown keeps one
    // test's choices from changing what another finds.
    Source_search_tool::options() = {};
    Source_search_tool::options()[Source_search_tool::basic_modules] = true;
  }
  void TearDown() override {
    Source_search_tool::options() = {};
    Source_search_tool::options()[Source_search_tool::basic_modules] = true;
  }
  // Returns void because the ASSERT macros leave the function with a plain return.
  void add_module(const std::string& name, const std::string& text, std::uint32_t layer = 0) {
    qItem* item = store.create_item(*store.GetEntityType("sysModule"), name, layer);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(store.set_property(*item, "Source", Property_value(text)));
  }
  // Formats a hit as "Module Tools(2): Total = a * 2", with lines counted from 1. The order of the
  // hits is kept, so the comparisons also check the order of the search.
  std::vector<std::string> found(std::string_view text) {
    Source_search_tool tool(store);
    tool.FindInFiles(text);
    std::vector<std::string> out;
    for (const auto& hit : tool.hits()) out.push_back(hit.source + "(" + std::to_string(hit.line) + "): " + hit.text);
    return out;
  }
  qStore store;
};

TEST(Source_search_line, CaseAndWholeWordDecideWhereTheTextStands) {
  struct Case {
    std::string_view line, text;
    bool match_case, whole_word;
    std::size_t at;
  };
  constexpr auto none = std::string_view::npos;
  // In "SubTotal = Total" the text stands at 3, after a 'b', and at 11, after a space. A search
  // that gave up at the first place would miss the second. An empty text must give npos, where
  // string_view::find would give 0.
  const Case cases[] = {
      {"Total = a", "total", false, false, 0},
      {"Total = a", "total", true, false, none},
      {"SubTotal = Total", "Total", true, true, 11},   // the first one is inside a word
      {"SubTotal = a", "Total", false, true, none},
      {"x.Total_2", "Total", false, true, none},        // '_' and digits are word characters
      {"(Total)", "Total", false, true, 1},
      {"a = \"Tot\xC3\xA1l\"", "Tot", false, true, none},  // nor are bytes outside ASCII word ends
      {"a = b", "= b", false, true, 2},                  // a text that starts with no word character
      {"ab", "abc", false, false, none},
      {"anything", "", false, false, none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Source_search_tool::find_in_line(c.line, c.text, c.match_case, c.whole_word), c.at)
        << c.line << " / " << c.text;
}

TEST_F(Source_search, ModulesAreSearchedLineByLineInEveryLayerUnlessOnlyLocalItemsAreAsked) {
  // The text is given in lower case and still finds "Total", "subtotal" and "LibTotal". The
  // project's modules come before the one of the base layer, and the empty module adds nothing.
  EXPECT_EQ(found("total"), (std::vector<std::string>{"Module Tools(1): Function Total(a)",
                                                      "Module Tools(2): Total = a * 2",
                                                      "Module Tools(4): ' subtotal of the day",
                                                      "Module Library(1): Sub LibTotal()"}));
  // Whole words leave out "subtotal" and "LibTotal", where a letter stands before the match.
  Source_search_tool::options()[Source_search_tool::whole_word] = true;
  Source_search_tool::options()[Source_search_tool::match_case] = true;
  EXPECT_EQ(found("Total"), (std::vector<std::string>{"Module Tools(1): Function Total(a)",
                                                      "Module Tools(2): Total = a * 2"}));
  // Clears whole_word and match_case as well, so that the empty result below is due to
  // local_items_only: LibTotal is in the base layer's module.
  Source_search_tool::options() = {};
  Source_search_tool::options()[Source_search_tool::basic_modules] = true;
  Source_search_tool::options()[Source_search_tool::local_items_only] = true;
  EXPECT_EQ(found("LibTotal"), std::vector<std::string>{});
}

TEST_F(Source_search, DialogsAndTemplatesAreSearchedOnlyWhenChosen) {
  // A reference to the shared options, so each change below counts for the tool that the next
  // found() makes.
  auto& o = Source_search_tool::options();
  o[Source_search_tool::basic_modules] = false;
  EXPECT_EQ(found("Total"), std::vector<std::string>{});
  o[Source_search_tool::user_interface] = true;
  // The page's code comes first, then the controls in the order they were added. Each expression
  // is a text of its own, with lines counted from 1. The value expression "self.Notes" holds no
  // match and gives no line.
  EXPECT_EQ(found("Total"), (std::vector<std::string>{
                                "Dialog ActivityPage, code(1): _ppPageInitCode = \"Total\"",
                                "Dialog ActivityPage, control Notes, target(1): self.Total",
                                "Dialog ActivityPage, control Notes, _ppWantKeyExpr(1): Total(1)",
                                "Dialog ActivityPage, control 6002, caption(1): \"Total:\""}));
  o[Source_search_tool::user_interface] = false;
  o[Source_search_tool::class_templates] = true;
  EXPECT_EQ(found("self.Zoom"), std::vector<std::string>{"Template Zoom(2): 221=self.Zoom"});
}

// A type's invariants module is searched under "Type invariants", named by
// the type it checks, and not among the Basic modules.
TEST_F(Source_search, TypeInvariantsAreSearchedOnlyWhenChosenUnderTheirTypesName) {
  auto& o = Source_search_tool::options();
  EXPECT_EQ(found("ZoomTotal"), std::vector<std::string>{}) << "no Basic module";
  o[Source_search_tool::type_invariants] = true;
  EXPECT_EQ(found("total"), (std::vector<std::string>{"Module Tools(1): Function Total(a)",
                                                      "Module Tools(2): Total = a * 2",
                                                      "Module Tools(4): ' subtotal of the day",
                                                      "Module Library(1): Sub LibTotal()",
                                                      "Invariants sysTemplate(1): ' the zoom's total",
                                                      "Invariants sysTemplate(2): Function ZoomTotal_Ok(z)"}));
  // Invariants do not need the Basic modules to be chosen: the two options work on their own.
  o[Source_search_tool::basic_modules] = false;
  EXPECT_EQ(found("ZoomTotal"), std::vector<std::string>{"Invariants sysTemplate(2): Function ZoomTotal_Ok(z)"});
}

TEST_F(Source_search, TheLastTextSearchedStaysForTheNextSearchAndTheResultsSayWhatWasFound) {
  Source_search_tool tool(store);
  EXPECT_EQ(tool.FindInFiles("LibTotal"), 1u);
  EXPECT_EQ(Source_search_tool::GetLastSearchStr(), "LibTotal");
  // A head line with the count, then one line for each hit. After the next search the text tells
  // of that search alone, though the tool is the same.
  EXPECT_EQ(tool.results_text(), "Find \"LibTotal\": 1 found\nModule Library(1): Sub LibTotal()\n");
  EXPECT_EQ(tool.FindInFiles("nowhere"), 0u);
  EXPECT_EQ(tool.results_text(), "Find \"nowhere\": nothing found\n");
  // an empty text searches nothing and keeps the last text
  EXPECT_EQ(tool.FindInFiles(""), 0u);
  EXPECT_EQ(Source_search_tool::GetLastSearchStr(), "nowhere");
}

}  // namespace

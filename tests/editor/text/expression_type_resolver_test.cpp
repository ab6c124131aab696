#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/text/basic_editor.h"
#include "editor/text/expression_type_resolver.h"
#include "editor/text/line_iterator.h"
#include "editor_fixture.h"
#include "platform/kernel/object_model/q_type.h"

namespace {

// Types by id and name: Road 10 (Name, Length, method Split), Activity 20,
// s_SystemSettings 30; DATA is a Road unless told otherwise.
class Types : public Expression_type_document {
public:
  Types() {
    add(10, "Road");
    add(20, "Activity");
    add(30, "s_SystemSettings");
    kernel::qType& road = *m_types.at(10);
    road.add_property({"Name", kernel::Property_kind::string, {}, {}, 0});
    road.add_property({"Length", kernel::Property_kind::number, {}, {}, 0});
    road.add_method({"Split", "road_Split", {}});
  }
  const kernel::qType* GetEntityType(int id) const override {
    auto it = m_types.find(id);
    return it == m_types.end() ? nullptr : it->second.get();
  }
  const kernel::qType* GetEntityType(std::string_view name) const override {
    for (const auto& [id, type] : m_types)
      if (type->GetName() == name || (name.size() == type->GetName().size() && std::equal(name.begin(), name.end(), type->GetName().begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); })))
        return type.get();
    return nullptr;
  }
  int GetDataTypeId() const override { return data; }
  int data = 10;

private:
  void add(int id, const char* name) { m_types[id] = std::make_unique<kernel::qType>(id, name, nullptr, 0); }
  std::map<int, std::unique_ptr<kernel::qType>> m_types;
};

int resolve(const Types& types, const std::string& text, int self = -1, int element = -1,
            const CModuleBrowseInfo* browse = nullptr) {
  Expression_type_resolver resolver(&types);
  resolver.set_browse_info(browse);
  return resolver.resolve_member(text, self, element);
}

TEST(ExpressionType, RootsAndChains) {
  Types types;
  struct Case {
    const char* text;
    int self, element, expected;
  };
  for (Case c : {
           Case{"SELF", -1, -1, type_unknown},
           Case{"self", 20, -1, 20},
           Case{"Element", -1, 10, 10},
           Case{"SELF.Name", 20, -1, type_unknown},                     // members are not looked up
           Case{"DATA", -1, -1, 10},
           Case{"SELF.Data", 20, -1, type_unknown},                     // a member named Data
           Case{"Settings", -1, -1, 30},
           Case{"x = SELF", 20, -1, 20},                                 // the last operand
           Case{"a.b + SELF", 20, -1, 20},
           Case{"System.AllInstances(\"Road\")(1)", -1, -1, 10},
           Case{"System.AllInstances(\"road\")(2)", -1, -1, 10},
           Case{"System.AllInstances(\"Nothing\")(1)", -1, -1, type_unknown},
           Case{"System.AllInstances(\"Road\")", -1, -1, type_failure},  // the collection itself
           Case{"Len(SELF", 20, -1, 20},
           Case{"", 20, -1, type_failure},
           Case{"unknownName", -1, -1, type_unknown},
       }) {
    EXPECT_EQ(resolve(types, c.text, c.self, c.element), c.expected) << c.text;
  }
  // a text that ends on an operator stands for no type
  Expression_type_resolver resolver(&types);
  const std::string sum = "SELF +";
  EXPECT_EQ(resolver.evaluate(sum.data(), sum.data() + sum.size() - 1, 20, -1), type_failure);
  EXPECT_EQ(resolver.evaluate(sum.data(), sum.data() + 3, 20, -1), 20);
  // no data type, or one the document lacks: failure
  types.data = -1;
  EXPECT_EQ(resolve(types, "DATA"), type_failure);
  types.data = 99;
  EXPECT_EQ(resolve(types, "DATA"), type_failure);
}

TEST(ExpressionType, TheLastOperandIsCutAtItsRoot) {
  Types types;
  Expression_type_resolver resolver(&types);
  struct Case {
    const char* text;
    const char* operand;
  };
  for (Case c : {Case{"x = a.b.", "a.b."}, Case{"y + SELF.Name.", "SELF.Name."}, Case{"f(a, b).c.", ").c."},
                 Case{"SELF.", "SELF."}, Case{"If x = System.AllInstances(\"Road\")(1).", "System.AllInstances(\"Road\")(1)."}}) {
    const std::string text = c.text;
    EXPECT_EQ(resolver.extract_operand(text.data(), text.data() + text.size() - 1), c.operand) << c.text;
  }
  EXPECT_EQ(resolver.extract_operand(nullptr, nullptr), "");
}

TEST(ExpressionType, ModuleVariablesTakeTheTypeTheyAreDeclaredWith) {
  Types types;
  const std::string module = "Dim r As Road, n As Integer\nPrivate a() As New Activity\nSub S()\n  Dim r2 As Road\nEnd Sub\n";
  CModuleBrowseInfo browse(module);
  EXPECT_EQ(browse.GetTypeName("R", INT_MAX), "Road");
  EXPECT_EQ(browse.GetTypeName("a", INT_MAX), "Activity");
  EXPECT_EQ(browse.GetTypeName("r2", 10), "");  // declared after the position
  EXPECT_EQ(browse.GetTypeName("S", INT_MAX), "");
  EXPECT_EQ(resolve(types, "r", -1, -1, &browse), 10);
  EXPECT_EQ(resolve(types, "x = a", -1, -1, &browse), 20);
  EXPECT_EQ(resolve(types, "n", -1, -1, &browse), type_failure);  // Integer is no type of the document
  EXPECT_EQ(resolve(types, "SELF.r", 20, -1, &browse), type_unknown);
}

TEST(ExpressionType, AnOperandReachesBackOverEarlierLines) {
  Types types;
  Bound_editor f;
  f.load("x = 1\ny = System.AllInstances(\"Road\")\n  (1).\nSub A()\nz = q.");
  Expression_type_resolver resolver(&types);
  Ascii_editor_line_iterator it(&f.editor, false);
  it.seek_row(2);
  EXPECT_EQ(resolver.resolve_at_line(it, 6, -1, -1), 10);
  // an unknown operand after a declaration line stops there
  Ascii_editor_line_iterator at_end(&f.editor, false);
  at_end.seek_row(4);
  EXPECT_EQ(resolver.resolve_at_line(at_end, 6, -1, -1), type_failure);
  EXPECT_EQ(resolver.resolve_at_line(at_end, 1, -1, -1), type_failure);  // under two characters
}

struct Member_editor : CBasicEditor {
  Types types;
  int self = -1;
  const Expression_type_document* type_document() override { return &types; }
  int self_type_id() override { return self; }
};

TEST(ExpressionType, CompletionAfterADotListsTheMembersOfTheType) {
  CEditWorkspace workspace;
  Test_viewer viewer;
  Member_editor editor;
  editor.set_viewer(&viewer);
  editor.set_edit_workspace(&workspace);
  editor.set_workspace_name("M");
  const std::string text = "Dim r As Road\nx = r.Le";
  editor.insert_text(text.data(), 0, static_cast<int>(text.size()));
  editor.set_caret_offset(static_cast<int>(text.size()));
  std::string word;
  EXPECT_EQ(editor.completions(word), (std::vector<std::string>{"Length"}));
  EXPECT_EQ(word, "Le");
  // right after the dot: every member, properties and methods
  editor.set_caret_offset(static_cast<int>(text.size()) - 2);
  EXPECT_EQ(editor.completions(word), (std::vector<std::string>{"Length", "Name", "Split"}));
  // SELF of an item's text
  editor.get_text_buffer().reset();
  const std::string self_text = "SELF.";
  editor.insert_text(self_text.data(), 0, 5);
  editor.set_caret_offset(5);
  EXPECT_TRUE(editor.completions(word).empty());
  editor.self = 10;
  EXPECT_EQ(editor.completions(word).size(), 3U);
}

}  // namespace

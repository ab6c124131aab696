#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/text/basic_editor.h"
#include "editor/text/expression_type_resolver.h"
#include "editor/text/line_iterator.h"
#include "editor_fixture.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"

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

// Dialog control items of a store: Road 10, Activity 20 and the controls' type.
class Control_store {
public:
  Control_store() {
    store.resources().add_type(10, "Road", "", 0);
    store.resources().add_type(20, "Activity", "", 0);
    control = store.resources().add_type(50, "Control", "", 0);
    control->add_property({"ParentCtrl", kernel::Property_kind::item_ref, {}, "Control", 0});
    for (const char* text : {"SourceData", "DestData", "StateExpr"})
      control->add_property({text, kernel::Property_kind::string, {}, "", 0});
  }
  // A control with its three texts and, when named, its parent (made first
  // when missing, so that a chain can close on itself).
  kernel::qItem& put(const std::string& name, const std::string& parent, const char* source, const char* dest = "",
                     const char* state = "") {
    kernel::qItem* item = store.GetQItem(name);
    if (!item) item = store.create_item(*control, name);
    store.set_property(*item, "SourceData", kernel::Property_value(source));
    store.set_property(*item, "DestData", kernel::Property_value(dest));
    store.set_property(*item, "StateExpr", kernel::Property_value(state));
    if (!parent.empty()) {
      kernel::qItem* up = store.GetQItem(parent);
      if (!up) up = store.create_item(*control, parent);
      store.set_property(*item, "ParentCtrl", kernel::Property_value(up->GetId()));
    }
    return *item;
  }
  kernel::qStore store;
  kernel::qType* control = nullptr;
};

TEST(ExpressionType, DialogControlsTakeTheirParentsTypeAsSelf) {
  Control_store s;
  s.put("Box", "", "System.AllInstances(\"Road\")(1)", "self", "");
  s.put("Field", "Box", "self", "System.AllInstances(\"Activity\")(1)", "self.Name");
  s.put("Inner", "Field", "self", "self", "x = self");
  s.put("Loose", "", "self.Name", "self", "self");
  s.put("UnderLoose", "Loose", "self", "self", "self");
  s.put("Itself", "Itself", "self", "", "");
  s.put("A", "B", "self");
  s.put("B", "A", "self");
  s.put("C", "D", "self");
  s.put("D", "E", "self");
  s.put("E", "C", "self");
  s.put("UnderCycle", "C", "System.AllInstances(\"Road\")(1)");
  const Store_type_document types(s.store);
  struct Case {
    const char* control;
    int kind, self, expected;
  };
  for (Case c : {
           Case{"Box", 1, -1, 10},               // SourceData
           Case{"Box", 2, 20, 20},               // DestData
           Case{"Box", 3, 20, type_failure},     // an empty StateExpr
           Case{"Box", 0, 20, type_failure},     // no such text
           Case{"Box", 4, 20, type_failure},
           Case{"Field", 1, -1, 10},             // SELF is the box's Road
           Case{"Field", 2, -1, type_failure},   // the box's DestData is SELF, which has no type
           Case{"Field", 2, 20, 20},
           Case{"Field", 3, 20, type_failure},   // the box has no StateExpr
           Case{"Inner", 1, -1, 10},             // two parents up
           Case{"Loose", 1, 20, type_unknown},   // a member chain
           Case{"UnderLoose", 1, 20, type_failure},  // the parent's text has no type
           Case{"UnderLoose", 2, 20, 20},
           Case{"UnderLoose", 2, -1, type_failure},
           Case{"Itself", 1, 20, 20},            // a control that is its own parent has none
           Case{"A", 1, 20, type_failure},       // parents that come back
           Case{"B", 1, 20, type_failure},
           Case{"E", 1, 20, type_failure},
           Case{"UnderCycle", 1, 20, type_failure},
       }) {
    Expression_type_resolver resolver(&types);
    EXPECT_EQ(resolver.resolve(*s.store.GetQItem(c.control), c.kind, c.self, -1), c.expected)
        << c.control << " kind " << c.kind << " self " << c.self;
  }
}

// A dialog definition's records walk their master controls as the items walk
// their parents: the same controls give the same types both ways.
TEST(ExpressionType, ADefinitionsControlRecordsResolveAsTheirItemsDo) {
  Control_store s;
  kernel::CDialogDef dialog;
  const auto put = [&](std::int32_t id, std::int32_t master, const char* source, const char* dest = "",
                       const char* state = "") {
    kernel::CControlDef c;
    c.id = id;
    c.master_id = master;
    c.name = "C" + std::to_string(id);
    c.value_expression = source;
    c.target_expression = dest;
    c.state_expression = state;
    dialog.controls.push_back(c);
    s.put(c.name, master ? "C" + std::to_string(master) : "", source, dest, state);
  };
  put(1, 0, "System.AllInstances(\"Road\")(1)", "self");
  put(2, 1, "self", "System.AllInstances(\"Activity\")(1)", "self.Name");
  put(3, 2, "self", "self", "x = self");
  put(4, 0, "self.Name", "self", "self");
  put(5, 4, "self", "self", "self");
  put(6, 6, "self");   // its own master
  put(7, 8, "self");   // 7 and 8 name each other
  put(8, 7, "self");
  put(9, 7, "System.AllInstances(\"Road\")(1)");
  const Store_type_document types(s.store);
  for (const kernel::CControlDef& c : dialog.controls)
    for (int kind = 0; kind <= 4; ++kind)
      for (int self : {-1, 20}) {
        Expression_type_resolver resolver(&types);
        const int from_item = resolver.resolve(*s.store.GetQItem(c.name), kind, self, -1);
        EXPECT_EQ(resolver.resolve_control_def(c, dialog, kind, self, -1), from_item)
            << c.name << " kind " << kind << " self " << self;
      }
  // a master that is no record of the dialog: the control stands alone
  kernel::CControlDef lone;
  lone.id = 20;
  lone.master_id = 99;
  lone.value_expression = "self";
  Expression_type_resolver resolver(&types);
  EXPECT_EQ(resolver.resolve_control_def(lone, dialog, 1, 20, -1), 20);
  EXPECT_EQ(resolver.resolve_control_def(dialog.controls[2], dialog, 1, -1, -1), 10) << "two masters up";
}

// A member named to the resolver stays only while the type found has a
// property of that name; without a type it is not held against one.
TEST(ExpressionType, ANamedMemberStaysOnlyWhenTheTypeHasThatProperty) {
  Types types;
  struct Case {
    const char* text;
    const char* member;
    int self;
    bool kept;
  };
  for (Case c : {
           Case{"SELF", "Name", 10, true},
           Case{"SELF", "name", 10, true},    // names ignore case
           Case{"SELF", "Split", 10, false},  // a method, not a property
           Case{"SELF", "Nothing", 10, false},
           Case{"SELF", "Name", 20, false},   // Activity has no Name here
           Case{"SELF.Name", "Name", 10, true},  // no type found: not held against one
           Case{"x +", "Name", 10, true},
       }) {
    Expression_type_resolver resolver(&types);
    std::string member = c.member;
    resolver.resolve_member(c.text, c.self, -1, &member);
    EXPECT_EQ(!member.empty(), c.kept) << c.text << " " << c.member;
  }
  // a control whose text is empty or whose parent has no type clears it
  Control_store s;
  s.put("Box", "", "self", "", "");
  s.put("Field", "Box", "self", "self");
  const Store_type_document store_types(s.store);
  for (int kind : {2, 3}) {
    Expression_type_resolver resolver(&store_types);
    std::string member = "Name";
    EXPECT_EQ(resolver.resolve(*s.store.GetQItem(kind == 2 ? "Field" : "Box"), kind, 10, -1, &member), type_failure);
    EXPECT_TRUE(member.empty()) << kind;
  }
}

// A chain of parents far deeper than a stack would take, and a long data text.
TEST(ExpressionType, ALongParentChainAndLongTextsStayInBounds) {
  Control_store s;
  s.put("P0", "", "System.AllInstances(\"Road\")(1)");
  for (int i = 1; i <= 20000; ++i) s.put("P" + std::to_string(i), "P" + std::to_string(i - 1), "self");
  const Store_type_document types(s.store);
  Expression_type_resolver resolver(&types);
  EXPECT_EQ(resolver.resolve(*s.store.GetQItem("P20000"), 1, -1, -1), 10);
  // a name and a string longer than a token's buffer
  const std::string name(9000, 'n');
  const std::string text = "System.AllInstances(\"" + std::string(9000, 'r') + "\")(1) + " + name;
  s.put("Long", "", text.c_str(), ("x = " + name).c_str());
  EXPECT_EQ(resolver.resolve(*s.store.GetQItem("Long"), 1, -1, -1), type_unknown);
  EXPECT_EQ(resolver.resolve(*s.store.GetQItem("Long"), 2, -1, -1), type_unknown);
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

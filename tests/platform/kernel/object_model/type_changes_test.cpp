// Renaming and destroying store types: what refuses, what follows the new
// name, and what the type listener hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"

namespace {

// Each call becomes one line of text in call order, so a test can compare the whole history with a
// vector. The line for a destroyed type reads its name, which works because the type is still
// readable at that moment.
struct Heard : kernel::iType_listener {
  std::vector<std::string> events;
  void on_type_renamed(kernel::qType& type, const std::string& old_name, const std::string& new_name) override {
    events.push_back("renamed " + std::to_string(type.GetId()) + " " + old_name + ">" + new_name);
  }
  void on_type_destroyed(kernel::qType& type) override { events.push_back("destroyed " + type.GetName()); }
};

struct Type_changes : ::testing::Test {
  kernel::qStore store;
  Heard heard;
  kernel::qType* base = nullptr;
  kernel::qType* task = nullptr;
  kernel::qType* note = nullptr;

  // The listener is set last, after the types and the property are in place, so events holds what
  // a test does and nothing of the setup.
  void SetUp() override {
    auto& r = store.resources();
    base = r.add_type(1, "Base", "", 0);
    task = r.add_type(10, "Task", "Base", 0);
    note = r.add_type(11, "Note", "", 0);
    // The property points at its target by the name "Note", not by pointer. That is why renaming
    // note has to update it and why it keeps note from being destroyed.
    task->add_property(
        {"Notes", kernel::Property_kind::collection, kernel::Property_value(kernel::q_elements{}), "Note"});
    r.set_type_listener(&heard);
  }
};

TEST_F(Type_changes, RenamedTypeIsFoundByItsNewNameOnly) {
  ASSERT_TRUE(store.resources().rename_type(*note, "Remark"));
  // The lower-case spelling finds the type as well, so the lookup by name ignores case.
  EXPECT_EQ(store.GetEntityType("remark"), note);
  EXPECT_EQ(store.GetEntityType("Note"), nullptr);
  ASSERT_NE(store.resources().name_space().find_symbol("Remark"), nullptr);
  EXPECT_EQ(store.resources().name_space().find_symbol("Note"), nullptr);
  // The collection that names it as its target follows it.
  EXPECT_EQ(task->Lookup("Notes")->target_type, "Remark");
  EXPECT_EQ(heard.events, std::vector<std::string>{"renamed 11 Note>Remark"});
}

TEST_F(Type_changes, RenameRefusesTakenAndEmptyNames) {
  struct Case {
    const char* name;
    bool ok;
  };
  // The four cases run in order on the same type, so the accepted one comes last. "TASK" is
  // refused because it differs from the other type's name in case alone, while "NOTE" passes
  // because the name it collides with is the type's own.
  for (const Case c : {Case{"Task", false}, Case{"TASK", false}, Case{"", false}, Case{"NOTE", true}}) {
    std::string why;
    EXPECT_EQ(store.resources().rename_type(*note, c.name, &why), c.ok) << c.name;
    EXPECT_EQ(why.empty(), c.ok) << c.name;
  }
  EXPECT_EQ(note->GetName(), "NOTE");
  // One event for four attempts: a refused rename tells the listener nothing.
  EXPECT_EQ(heard.events.size(), 1u);
}

TEST_F(Type_changes, DestroyRefusesATypeStillInUse) {
  std::string why;
  // A derived type, a property's target and items each keep a type.
  EXPECT_FALSE(store.resources().destroy_type(*base, &why));
  EXPECT_NE(why.find("derived"), std::string::npos);
  EXPECT_FALSE(store.resources().destroy_type(*note, &why));
  // The reason names the property that points at the type, so the user can find what to change.
  EXPECT_NE(why.find("Notes"), std::string::npos);
  // Nothing derives from Task and no property targets it, so this item alone is what makes the
  // next call refuse.
  ASSERT_NE(store.create_item(*task, "t1"), nullptr);
  EXPECT_FALSE(store.resources().destroy_type(*task, &why));
  EXPECT_TRUE(heard.events.empty());
  EXPECT_EQ(store.resources().type_count(), 3u);
}

TEST_F(Type_changes, DestroyedTypeIsToldFirstAndThenGone) {
  kernel::qType* lone = store.resources().add_type(20, "Lone", "", 0);
  ASSERT_TRUE(store.resources().destroy_type(*lone));
  EXPECT_EQ(heard.events, std::vector<std::string>{"destroyed Lone"});
  EXPECT_EQ(store.resources().find_type(20), nullptr);
  EXPECT_EQ(store.GetEntityType("Lone"), nullptr);
  EXPECT_EQ(store.resources().name_space().find_symbol("Lone"), nullptr);
  // The name and id can be used again.
  EXPECT_NE(store.resources().add_type(20, "Lone", "", 0), nullptr);
}

// A type's operations: the own before the parent's, replaced by key, and gone
// when registered with no method.
TEST_F(Type_changes, OperationsAreFoundOnTheTypeAndItsParents) {
  const std::uint32_t key = kernel::qType::presentation_key(0x10003);
  // The low 16 bits of 0x10003 are 0x0003, and the key carries them under 0x60000, so the upper 1
  // of the member number is lost.
  EXPECT_EQ(key, 0x60003u);  // the member number as 16 bits
  EXPECT_EQ(task->FindOperation(key), nullptr);
  base->SetOperation(key, "PresentBase");
  ASSERT_NE(task->FindOperation(key), nullptr);
  EXPECT_EQ(*task->FindOperation(key), "PresentBase");
  task->SetOperation(key, "PresentTask");
  task->SetOperation(key, "PresentTaskAgain");
  EXPECT_EQ(*task->FindOperation(key), "PresentTaskAgain");
  EXPECT_EQ(*base->FindOperation(key), "PresentBase");
  EXPECT_EQ(note->FindOperation(key), nullptr);
  // An empty method name takes the type's own entry out, so the search reaches the parent again
  // and finds "PresentBase".
  task->SetOperation(key, "");
  EXPECT_EQ(*task->FindOperation(key), "PresentBase");
  EXPECT_EQ(task->FindOperation(kernel::qType::presentation_key(4)), nullptr);
}

}  // namespace

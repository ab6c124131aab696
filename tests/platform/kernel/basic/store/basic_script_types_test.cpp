// Script types of the desktop in Basic, and the system object's slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/basic_script_types.h"
#include "platform/kernel/basic/store/system_object.h"

using namespace kernel;

namespace {

// A small "GUI": a caption, a counter, methods that read and change them.
struct Gui_fixture : ::testing::Test {
  // Declaration order matters: types is built from vi.runtime(), so vi comes first, and since
  // members are destroyed in reverse, gui and types go before the cType objects they were made
  // with.
  cType gui_type{"GUI"};
  cType other_type{"Presentation"};
  Viz_interpreter vi;
  Basic_script_types types{vi.runtime()};
  q_ptr<cItem> gui;
  std::vector<std::string> messages;

  void SetUp() override {
    ASSERT_TRUE(gui_type.add_property({"Caption", Property_kind::string, Property_value("Kavra"), "", 0}));
    ASSERT_TRUE(gui_type.add_property({"Count", Property_kind::i32, {}, "", 0}));
    ASSERT_TRUE(other_type.add_property({"Name", Property_kind::string, {}, "", 0}));
    gui = q_ptr<cItem>(new cItem(gui_type));
    // Registering the type together with an item is what lets scripts write GUI and reach this
    // very item; other_type below is registered without one, so its items reach Basic only as
    // numbers.
    Basic_script_type& t = types.register_type(gui_type, gui.get());
    ASSERT_TRUE(t.add_method("Bump", [](cItem& item, std::span<basic_value> args) {
      Property_value v;
      item.get_value("Count", v);
      // Without an argument the step is 1, so "GUI.Bump: GUI.Bump 4" takes Count from 0 to 1 and
      // then to 5.
      const std::int32_t by = args.empty() ? 1 : args[0].to_long();
      item.set_value("Count", Property_value(*v.as_i32() + by));
      return basic_value::from_int(*v.as_i32() + by);
    }));
    ASSERT_TRUE(t.add_method("Title", [](cItem& item, std::span<basic_value>) {
      Property_value v;
      item.get_value("Caption", v);
      return basic_value::from_string("[" + std::string(*v.as_string()) + "]");
    }));
    types.register_type(other_type);
  }
  // create_system_object also installs the object globally, so it has to be uninstalled here or
  // the next test would start with it.
  void TearDown() override { install_system_object(nullptr); }
};

TEST_F(Gui_fixture, PropertiesAndMethodsFromBasic) {
  struct Case {
    const char* statements;  // "" reads only
    const char* expression;
    basic_value expected;
  } cases[] = {
      {"", "GUI.Caption", basic_value::from_string("Kavra")},
      {"", "gui.count + 1", basic_value::from_int(1)},
      {"GUI.Caption = \"Plan\"", "GUI.Title()", basic_value::from_string("[Plan]")},
      {"GUI.Bump: GUI.Bump 4", "GUI.Count", basic_value::from_int(5)},
      {"GUI.Count = \"7\"", "GUI.Bump(2)", basic_value::from_int(9)},
      {"", "TypeName(GUI)", basic_value::from_string("GUI")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    // All rows share one item, so both properties are reset first. The row that assigns the string
    // "7" relies on conversion to the property's integer kind: Count becomes 7 and Bump(2) answers
    // 9.
    gui->set_value("Caption", Property_value("Kavra"));
    gui->set_value("Count", Property_value(std::int32_t{0}));
    if (*c.statements) vi.EvaluateCode(c.statements);
    EXPECT_EQ(vi.Evaluate(c.expression), c.expected);
  }
}

TEST_F(Gui_fixture, WrongUseRaises) {
  // In order: a string that is no number for an integer property, a write to an unknown name, a
  // read of one, and a call of an unknown method.
  for (const char* statement : {"GUI.Count = \"many\"", "GUI.NoSuch = 1", "x = GUI.NoSuch", "GUI.Missing 1"}) {
    SCOPED_TRACE(statement);
    EXPECT_THROW(vi.EvaluateCode(statement), basic_exeption);
  }
  Property_value v;
  ASSERT_TRUE(gui->get_value("Count", v));
  // The rejected assignment must leave the old value in place, not a half-converted one.
  EXPECT_EQ(*v.as_i32(), 0);
  // A method cannot take a property's name, nor a name twice.
  EXPECT_FALSE(
      types.find_type("gui")->add_method("caption", [](cItem&, std::span<basic_value>) { return basic_value(); }));
  EXPECT_FALSE(
      types.find_type("GUI")->add_method("BUMP", [](cItem&, std::span<basic_value>) { return basic_value(); }));
}

// The desktop hands items to Basic as numbers and takes them back through the
// checked table; the system object's slots read item arguments the same way.
TEST_F(Gui_fixture, ItemsHandedToBasicAsNumbersComeBack) {
  auto system = create_system_object();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(installed_system_object(), system);
  EXPECT_EQ(v_system, system.get());
  // Slots resolve numbers through this table, so it must be the runtime's own, the one types hands
  // its numbers out from.
  system->set_handles(&vi.runtime().handles());
  std::vector<std::string> seen;
  ASSERT_TRUE(system->add_slot("PopupItem", [&](Slot_arguments& args) {
    basic_object_ref item = args.item(0);
    seen.push_back(item ? std::string(item->basic_type_name()) : "no item");
    return basic_value::from_int(item ? 1 : 0);
  }));
  // Slot names ignore case, so this counts as a duplicate and is refused.
  EXPECT_FALSE(system->add_slot("popupitem", [](Slot_arguments&) { return basic_value(); }));

  q_ptr<cItem> page(new cItem(other_type));
  const std::int32_t handle = types.hand_out(*page);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(types.take_back(handle), page.get());
  vi.SetValue("h", basic_value::from_int(handle));
  struct Case {
    const char* expression;
    std::int64_t result;
    const char* seen;
  } cases[] = {
      {"system.PopupItem(h)", 1, "Presentation"},  {"system.PopupItem(CStr(h))", 1, "Presentation"},
      {"system.PopupItem(GUI)", 1, "GUI"},         {"system.PopupItem(h + 1)", 0, "no item"},
      {"system.PopupItem(\"x\")", 0, "no item"},   {"system.PopupItem()", 0, "no item"},
      {"system.PopupItem(Nothing)", 0, "no item"},
  };
  // An item is accepted as its number, as that number in a string, or as the object itself. An
  // unknown number, other text, Nothing or a missing argument gives a null item, and the slot
  // still runs instead of raising.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    seen.clear();
    EXPECT_EQ(vi.Evaluate(c.expression).to_int(), c.result);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], c.seen);
  }
  // A released number is no item any more, and is not given to another item.
  EXPECT_TRUE(types.release(handle));
  // The first release already dropped the number, so a second one reports false and changes
  // nothing.
  EXPECT_FALSE(types.release(handle));
  EXPECT_EQ(types.take_back(handle), nullptr);
  seen.clear();
  EXPECT_EQ(vi.Evaluate("system.PopupItem(h)").to_int(), 0);
  const std::int32_t again = types.hand_out(*page);
  // The script variable h still holds the old number; reusing it would make that stale value reach
  // an item again.
  EXPECT_NE(again, handle);
  // Numbers of the table that this registry did not hand out are not its items.
  EXPECT_EQ(types.take_back(vi.runtime().handles().add(std::make_shared<Basic_list>(std::vector<basic_value>{}))),
            nullptr);
  // An item of an unregistered type gets no number.
  cType stranger("Stranger");
  // The type was never registered, so hand_out answers 0, which is never a valid number.
  q_ptr<cItem> s(new cItem(stranger));
  EXPECT_EQ(types.hand_out(*s), 0);
}

TEST_F(Gui_fixture, RetiredWorkTimeMembersPointToTheModule) {
  auto system = create_system_object();
  ASSERT_NE(system, nullptr);
  // Collects the messages in the fixture, so each call can be checked for exactly one.
  system->set_message_box([&](std::string_view text) { messages.emplace_back(text); });
  struct Case {
    const char* expression;
    basic_value expected;
    const char* message;
  } cases[] = {
      {"system.GetWorkTime(1, 2, 3)", basic_value(), "use kavra.GetWorkTime"},
      {"system.AddWorkTime(1, \"2024-03-01\", 3, 4)", basic_value::from_string("2024-03-01"), "use kavra.AddWorkTime"},
      {"system.SubWorkTime(1, 45000, 3, 4)", basic_value::from_int(45000), "use kavra.SubWorkTime"},
      {"system.GetWorkTimeBetween(1, 2, 3, 4)", basic_value::from_int(0), "use kavra.GetWorkTimeBetween"},
  };
  // The retired names still answer: AddWorkTime and SubWorkTime give back their second argument
  // unchanged, with its type (the string "2024-03-01", the integer 45000), GetWorkTime gives Empty
  // and GetWorkTimeBetween 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    messages.clear();
    EXPECT_EQ(vi.Evaluate(c.expression), c.expected);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], c.message);
  }
  // A name that is neither a slot nor a retired member raises instead of showing a message.
  EXPECT_THROW(vi.Evaluate("system.NoSuchSlot(1)"), basic_exeption);
}

TEST(Slot_arguments, NumbersAsTheSlotsReadThem) {
  std::vector<basic_value> args{basic_value::from_int(12),
                                basic_value::from_bool(true),
                                basic_value::from_number(2.6),
                                basic_value::from_string("  42abc"),
                                basic_value::from_string("-7"),
                                basic_value::from_string("x1"),
                                basic_value::from_date(45000.0),
                                basic_value(),
                                basic_value::from_string("99999999999")};
  Slot_arguments a(args, nullptr);
  // True is -1 as in Basic, and 2.6 rounds to 3. Text is read from its leading number, so "
  // 42abc" gives 42 and "x1" gives 0. A date gives 0 even though 45000 would fit, and 99999999999
  // exceeds 32 bits and gives 0 rather than a clamped or wrapped value.
  const std::int32_t expected[] = {12, -1, 3, 42, -7, 0, 0, 0, 0};
  for (std::size_t i = 0; i < args.size(); ++i) EXPECT_EQ(a.number(i), expected[i]) << i;
  // An index past the last argument reads as 0, so slots need not check the count first.
  EXPECT_EQ(a.number(args.size()), 0);
  EXPECT_EQ(a.text(7), "");
  EXPECT_EQ(a.text(0), "12");
  // No handle table was passed, so the number 12 cannot be resolved to an item.
  EXPECT_EQ(a.item(0), nullptr);
}

}  // namespace

/*
 * Checks that Basic code reads, changes and calls into an item store the way C++ callers do. The
 * main fixture builds a small store, puts an interpreter over it through a host object, and runs
 * text through a commander; the results, the error codes and the store's own change and read logs
 * are then compared with fixed expectations. Later fixtures add module items, to test when stored
 * source is compiled, when it is compiled again, and which layer's procedure wins. Many expected
 * strings carry item ids or values left by an earlier step, so the order of creation and of table
 * rows matters. Two tests use a bare runtime and load modules from disk instead.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_module_file.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"

using namespace kernel;

namespace {

// Every change the store reports and every property read it sees.
struct Store_log : iStore_change_listener, iStore_read_observer {
  // One line per change, in the order reported, such as "Dig.Kind 0 -> 2". Tests clear it before
  // the statement they check, so setup and earlier cases leave nothing in it.
  std::vector<std::string> changes;
  // Item id with property index. Being a set, it tells which properties were read, but not how
  // often or in what order.
  std::set<std::pair<Item_id, std::size_t>> reads;
  // The prefix is the item's display text, which stays "Dig" even after the Name property has been
  // changed to "Dig 1". The expected strings in the assignment tests rely on that.
  void on_property_changed(qItem& i, std::size_t p, const Property_value& o, const Property_value& n) override {
    changes.push_back(i.GetDisplayText() + "." + i.GetType().property(p).name + " " + to_display_text(o) + " -> " +
                      to_display_text(n));
  }
  // The position is zero-based, while Basic indexes from 1: "Remove 1" is logged as "at 0". The
  // kind is printed as its number, so renumbering the enum breaks the expected strings.
  void on_collection_changed(qCollection& c, const Collection_change& ch) override {
    changes.push_back(c.owner()->GetDisplayText() + " collection kind " + std::to_string(int(ch.kind)) + " at " +
                      std::to_string(ch.position));
  }
  void on_property_read(const qItem& i, std::size_t p) override { reads.insert({i.GetId(), p}); }
};

// Records how global names resolve. A found name is logged with the item's own spelling, a missing
// one as it was written, so "SETTINGS" is logged as "found Settings".
struct Notes : iBasic_store_read_notes {
  std::vector<std::string> log;
  void on_name_found(const qItem& item) override { log.push_back("found " + item.GetName()); }
  void on_name_missing(std::string_view name) override { log.push_back("missing " + std::string(name)); }
};

// A small planning store: settings with colours, activities with a calendar,
// a module with the activity's method, and a read-only base layer.
class Store_basic : public ::testing::Test {
protected:
  // Items of layer 0 are numbered in the order they are made here: Red is 1, Green 2,
  // ApplicationProps 3, Settings 4, Site 5, Dig 6, Pour 7. Tests expect texts such as "@0:5" for
  // Site and "[@0:6 @0:7]" for Dig and Pour, so a new item belongs after these or those strings
  // must change.
  void SetUp() override {
    auto& r = store.resources();
    auto* entity = r.add_type(1, "sysEntity", "", 0);
    entity->add_property({"Description", Property_kind::string, {}, "", 0});
    auto* module = r.add_type(2, "sysModule", "sysEntity", 0);
    module->add_property({"Source", Property_kind::string, {}, "", 0});
    color = r.add_type(30, "sysColor", "sysEntity", 0);
    color->add_property({"Name", Property_kind::string, {}, "", 0});
    color->add_property({"H", Property_kind::i32, {}, "", 0});
    auto* app = r.add_type(33, "sysApplicationProps", "sysEntity", 0);
    app->add_property({"ApplicationName", Property_kind::string, {}, "", 0});
    auto* settings = r.add_type(34, "sysSettings", "sysEntity", 0);
    settings->add_property({"Colors", Property_kind::collection, {}, "sysColor", 0});
    settings->add_property({"ApplicationProps", Property_kind::item_ref, {}, "sysApplicationProps", 0});
    calendar = r.add_type(100, "Calendar", "sysEntity", 0);
    calendar->add_property({"Name", Property_kind::string, {}, "", 0});
    activity = r.add_type(200, "Activity", "sysEntity", 0);
    activity->add_property({"Name", Property_kind::string, {}, "", 0});
    activity->add_property({"Kind", Property_kind::i32, {}, "", 0});
    activity->add_property({"Start", Property_kind::date, {}, "", 0});
    activity->add_property({"Finish", Property_kind::date, {}, "", 0});
    // The only property here with a default. Items that never set Duration read 1, which later
    // tests expect of a Milestone: "Handover 1".
    activity->add_property({"Duration", Property_kind::number, Property_value(1.0), "", 0});
    activity->add_property({"Shape", Property_kind::binary, {}, "", 0});
    activity->add_property({"Calendar", Property_kind::item_ref, {}, "Calendar", 0});
    activity->add_property({"Links", Property_kind::collection, {}, "Activity", 0});
    // The method name, the procedure that runs, and the module that holds it. Basic code may call
    // the method by either of the first two names.
    activity->add_method({"OnGotoItem", "sys_OnGotoItem", "Navigation"});
    activity->add_method({"Describe", "DescribeAny", ""});
    auto* milestone = r.add_type(201, "Milestone", "Activity", 0);
    (void)milestone;

    // The base layer gets its item while it can still be written. The read-only flag is set last,
    // since a store refuses changes to items of a read-only layer.
    Store_layer base;
    base.name = "base.vsr";
    base_layer = store.add_layer(base);
    base_calendar = store.create_item(*calendar, "Standard", base_layer);
    store.set_property(*base_calendar, "Name", Property_value("Standard"));
    store.layer(base_layer).read_only = true;

    red = store.create_item(*color, "Red");
    store.set_property(*red, "Name", Property_value("Red"));
    store.set_property(*red, "H", Property_value(0));
    green = store.create_item(*color, "Green");
    store.set_property(*green, "Name", Property_value("Green"));
    store.set_property(*green, "H", Property_value(120));
    props = store.create_item(*app, "ApplicationProps");
    store.set_property(*props, "ApplicationName", Property_value("Kavra 10.1"));
    root = store.create_item(*settings, "Settings");
    store.set_property(*root, "Colors", Property_value(q_elements{{red->GetId(), green->GetId()}}));
    store.set_property(*root, "ApplicationProps", Property_value(props->GetId()));

    cal = store.create_item(*calendar, "Site");
    store.set_property(*cal, "Name", Property_value("Site"));
    a = store.create_item(*activity, "Dig");
    store.set_property(*a, "Name", Property_value("Dig"));
    // A date is a day count with the time as its fraction, so 45000.5 is noon. Adding the duration
    // of 3.5 gives exactly 45004, which a test checks.
    store.set_property(*a, "Start", Property_value(q_date{45000.5}));
    store.set_property(*a, "Duration", Property_value(3.5));
    store.set_property(*a, "Calendar", Property_value(cal->GetId()));
    // The last byte is above 127, so a read that treated bytes as signed would give -6 instead of
    // 250.
    store.set_property(*a, "Shape", Property_value(q_binary{{1, 2, 250}}));
    b = store.create_item(*activity, "Pour");
    store.set_property(*b, "Name", Property_value("Pour"));
    // Pour starts with one link, to Dig. The collection test counts its positions from this state.
    store.set_property(*b, "Links", Property_value(q_elements{{a->GetId()}}));
    nav = store.create_item(*module, "Navigation");
    // Both procedures use self, the item the method is called on. Renamed is not yet a method of
    // the type; one test registers it later.
    store.set_property(*nav, "Source", Property_value(R"(
Function sys_OnGotoItem()
  sys_OnGotoItem = "goto " & self.Name
End Function
Function Renamed(suffix)
  self.Name = self.Name & suffix
  Renamed = self.Name
End Function
)"));
    auto* common = store.create_item(*module, "Common");
    store.set_property(
        *common, "Source",
        Property_value("Function DescribeAny()\n  DescribeAny = TypeName(self) & \" \" & self.Name\nEnd Function\n"));

    // Attached after everything is built, so the logs start empty.
    store.set_change_listener(&log);
    store.set_read_observer(&log);
  }

  // Evaluates an expression and returns its value; errors come out as exceptions. With no item
  // given, the text runs without a self and can reach items by their global names alone.
  basic_value eval(std::string_view text, qItem* self = nullptr) {
    return cmd.evaluate_ui(text, self ? host.object_of(*self) : nullptr);
  }
  // Executes statements instead of an expression, so assignments and several statements joined by
  // a colon work here.
  void run(std::string_view text, qItem* self = nullptr) {
    cmd.execute_ui(text, self ? host.object_of(*self) : nullptr);
  }
  // Runs the statements and turns a thrown Basic error into its code. It returns 0 when nothing
  // was thrown, and in that case leaves the message as it was, so a reused string may still hold
  // the text of an earlier error.
  int error_code(std::string_view text, qItem* self = nullptr, std::string* message = nullptr) {
    try {
      run(text, self);
    } catch (const basic_exeption& e) {
      if (message) *message = e.what();
      return e.GetErrorCode();
    }
    return 0;
  }

  // Members are constructed in the order declared: the host needs the store and the interpreter,
  // the machine needs the interpreter, and the commander needs the machine. Keep this order when
  // adding members.
  qStore store;
  Store_log log;
  qType *color, *calendar, *activity;
  std::uint32_t base_layer = 0;
  qItem *base_calendar, *red, *green, *props, *root, *cal, *a, *b, *nav;
  Viz_interpreter vi;
  Basic_store host{store, vi};
  Store_vm vm{vi};
  Store_vm_commander cmd{vm};
};

TEST_F(Store_basic, PropertiesOfEveryKindReadByName) {
  // Covers each property kind the type has, along with lookup that ignores case, a property
  // inherited from the parent type, one-based byte access (Shape(3) is 250) and date arithmetic.
  struct Case {
    const char* expression;
    basic_value expected;
  } cases[] = {
      {"self.Name", basic_value::from_string("Dig")},
      {"self.name", basic_value::from_string("Dig")},
      {"self.Kind", basic_value::from_int(0)},
      {"self.Duration", basic_value::from_number(3.5)},
      {"self.Start", basic_value::from_date(45000.5)},
      {"TypeName(self.Start)", basic_value::from_string("Date")},
      {"self.Start + self.Duration", basic_value::from_date(45004.0)},
      {"self.Shape.Count", basic_value::from_int(3)},
      {"self.Shape(3)", basic_value::from_int(250)},
      {"self.Calendar.Name", basic_value::from_string("Site")},
      {"TypeName(self.Calendar)", basic_value::from_string("Calendar")},
      {"self.Calendar Is Site", basic_value::from_bool(true)},
      {"self.Links.Count", basic_value::from_int(0)},
      {"self.Description", basic_value::from_string("")},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.expression, a), c.expected) << c.expression;
  // Pour never had a calendar set. The unset reference reads as Nothing instead of failing; going
  // on to a member of it is the error, as the next test shows.
  EXPECT_EQ(eval("self.Calendar Is Nothing", b), basic_value::from_bool(true));
}

TEST_F(Store_basic, UnknownMembersAndNothingAreErrors) {
  std::string message;
  // The message has to name the type of the item, so that whoever reads it knows where the member
  // was looked for.
  EXPECT_EQ(error_code("x = self.Colour", a, &message), basic_error::unknown_member);
  EXPECT_NE(message.find("Activity"), std::string::npos) << message;
  EXPECT_EQ(error_code("x = self.Calendar.Name", b), basic_error::type_mismatch);
  EXPECT_EQ(error_code("x = NoSuchItem.Name"), basic_error::unknown_name);
}

TEST_F(Store_basic, AssignmentsGoThroughTheStore) {
  // The cases build on each other: Kind goes 0, 2, 3 and Calendar is cleared before it is set
  // again. Moving or removing a row changes the old value the following rows expect.
  struct Case {
    const char* statement;
    const char* change;
  } cases[] = {
      {"self.Kind = 2", "Dig.Kind 0 -> 2"},
      {"self.Kind = \"3\"", "Dig.Kind 2 -> 3"},
      {"self.Duration = self.Duration * 2", "Dig.Duration 3.5 -> 7"},
      {"self.Name = \"Dig \" & 1", "Dig.Name \"Dig\" -> \"Dig 1\""},
      {"self.Start = #2024-03-01#", "Dig.Start date 45000.5 -> date 45352"},
      {"self.Calendar = Nothing", "Dig.Calendar @0:5 -> null"},
      {"self.Calendar = Site", "Dig.Calendar null -> @0:5"},
      {"self.Shape = \"AB\"", "Dig.Shape hex \"0102fa\" -> hex \"4142\""},
      {"self.Name = \"caf\" & Chr(233) & Chr(255)", "Dig.Name \"Dig 1\" -> \"caf\xC3\xA9\xC3\xBF\""},
  };
  for (const auto& c : cases) {
    log.changes.clear();
    // The values show the conversions on the way in: the text "3" becomes the integer 3, the date
    // literal becomes day 45352, "AB" becomes the bytes 41 and 42, and Chr(233) is stored as the
    // two UTF-8 bytes C3 A9.
    run(c.statement, a);
    // Exactly one report per assignment: a second one would mean the value was written twice. It
    // is an ASSERT because the next line reads element 0.
    ASSERT_EQ(log.changes.size(), 1u) << c.statement;
    EXPECT_EQ(log.changes[0], c.change) << c.statement;
  }
}

TEST_F(Store_basic, AssignmentsTheStoreRefusesChangeNothing) {
  // Each refused statement must give the right code and leave the store untouched. 5000000000 is
  // above 2147483647, the largest value of the 32-bit Kind. Left and Mid cut between bytes here:
  // one byte of the two-byte Chr(233), or the last two of a three-byte character, is not valid
  // UTF-8.
  struct Case {
    const char* statement;
    int code;
    const char* message_part;
  } cases[] = {
      {"self.Kind = \"many\"", basic_error::type_mismatch, "Type mismatch"},
      {"self.Kind = 5000000000", basic_error::overflow, ""},
      {"self.Calendar = Red", basic_error::type_mismatch, "Calendar"},
      {"self.Calendar = 5", basic_error::type_mismatch, "takes an item"},
      {"self.Shape = 5", basic_error::type_mismatch, "bytes"},
      {"self.Links = 5", basic_error::type_mismatch, "collection"},
      // text that the file could not keep as UTF-8
      {"self.Name = Left(Chr(233), 1)", basic_error::bad_arguments, "Activity.Name: the text is not valid UTF-8"},
      {"self.Name = \"x\" & Mid(Chr(&H65E5), 2)", basic_error::bad_arguments, "not valid UTF-8"},
  };
  for (const auto& c : cases) {
    log.changes.clear();
    std::string message;
    EXPECT_EQ(error_code(c.statement, a, &message), c.code) << c.statement;
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
    // A refusal has to come before the write. A change that was made and then undone would show up
    // here as well.
    EXPECT_TRUE(log.changes.empty()) << c.statement;
  }
  // An item of a read-only repository.
  std::string message;
  // Standard is found by its global name, so reading through to a repository item works; it is the
  // write that its layer refuses. This comes out as a raised error that names the layer.
  EXPECT_EQ(error_code("Standard.Name = \"Mine\"", nullptr, &message), basic_error::raised);
  EXPECT_NE(message.find("base.vsr is read-only"), std::string::npos) << message;
  EXPECT_EQ(base_calendar->get_property_str("Name"), "Standard");
}

TEST_F(Store_basic, CollectionsWalkCountIndexAndChange) {
  // Several spellings reach the same element: an index in brackets, Item, a name as text, the bang
  // form and a plain member name. Positions count from 1.
  struct Case {
    const char* expression;
    basic_value expected;
  } cases[] = {
      {"Settings.Colors.Count", basic_value::from_int(2)},
      {"Settings.Colors(2).Name", basic_value::from_string("Green")},
      {"Settings.Colors.Item(1).Name", basic_value::from_string("Red")},
      {"Settings.Colors(\"Green\").H", basic_value::from_int(120)},
      {"Settings.Colors!Green.H", basic_value::from_int(120)},
      {"Settings.Colors.Green.H", basic_value::from_int(120)},
      {"Settings.Colors.Item(\"Red\") Is Red", basic_value::from_bool(true)},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;

  // For Each has to visit the elements in their stored order, since the text it builds is compared
  // as a whole.
  vi.runtime().load_module("Walk", R"(
Function Hues()
  Dim s
  s = ""
  For Each c In Settings.Colors
    s = s & c.Name & "=" & c.H & ";"
  Next
  Hues = s
End Function
)");
  EXPECT_EQ(vi.runtime().call("Hues"), basic_value::from_string("Red=0;Green=120;"));

  log.changes.clear();
  // Links starts as [Dig]. The two Adds make it [Dig, Dig, Pour] and Remove 1 takes the first,
  // leaving [Dig, Pour]. A collection may thus hold the same item twice, and even its own owner.
  run("self.Links.Add Dig : self.Links.Add Pour : self.Links.Remove 1", b);
  EXPECT_EQ(log.changes, (std::vector<std::string>{"Pour collection kind 1 at 1", "Pour collection kind 1 at 2",
                                                   "Pour collection kind 2 at 0"}));
  EXPECT_EQ(eval("self.Links(1).Name & self.Links(2).Name", b), basic_value::from_string("DigPour"));
  // Assigning a collection replaces the elements, checked against the element type.
  log.changes.clear();
  run("self.Links = Dig.Links", b);
  // Replacing the whole collection is reported as one property change with the old and new lists,
  // not as a collection change per element.
  EXPECT_EQ(log.changes, (std::vector<std::string>{"Pour.Links [@0:6 @0:7] -> []"}));
  // The two refusals have different codes: assigning a collection of another element type is a
  // type mismatch, while adding an item of the wrong type is a raised error. Neither may leave a
  // partial change, so the count after them is still 0.
  EXPECT_EQ(error_code("self.Links = Settings.Colors", b), basic_error::type_mismatch);
  EXPECT_EQ(error_code("self.Links.Add Red", b), basic_error::raised);
  EXPECT_EQ(eval("self.Links.Count", b), basic_value::from_int(0));
}

TEST_F(Store_basic, CollectionErrors) {
  // Colors holds two elements, so 3 and 0 lie just outside the valid range of 1 to 2. Adding a
  // value that is no item fails with another code than adding an item of the wrong type.
  struct Case {
    const char* statement;
    int code;
  } cases[] = {
      {"x = Settings.Colors(3)", basic_error::bad_arguments},
      {"x = Settings.Colors(0)", basic_error::bad_arguments},
      {"x = Settings.Colors(\"Blue\")", basic_error::bad_arguments},
      {"x = Settings.Colors.Item(1, 2)", basic_error::bad_arguments},
      {"Settings.Colors.Add 5", basic_error::type_mismatch},
      {"Settings.Colors.Add Dig", basic_error::raised},
      {"Settings.Colors.Remove 9", basic_error::bad_arguments},
  };
  for (const auto& c : cases) EXPECT_EQ(error_code(c.statement), c.code) << c.statement;
}

TEST_F(Store_basic, GlobalNamesAndPathsResolveInTheStore) {
  Notes notes;
  host.set_read_notes(&notes);
  EXPECT_EQ(eval("settings.ApplicationProps.ApplicationName"), basic_value::from_string("Kavra 10.1"));
  EXPECT_EQ(eval("SETTINGS.applicationprops.ApplicationName"), basic_value::from_string("Kavra 10.1"));
  EXPECT_EQ(error_code("x = Nowhere"), basic_error::unknown_name);
  // One note per lookup of a global name. The later parts of a path, such as ApplicationProps, are
  // members of an item already found and are not noted.
  EXPECT_EQ(notes.log, (std::vector<std::string>{"found Settings", "found Settings", "missing Nowhere"}));
  // A variable of the machine comes before an item of the same name.
  vi.SetValue("Settings", basic_value::from_int(1));
  EXPECT_EQ(eval("Settings"), basic_value::from_int(1));
  // Without this the variable would go on hiding the item in this interpreter.
  vi.runtime().remove_variable("Settings");

  // The host can follow the same dotted paths straight from C++, ending in a plain value, an item
  // or a collection. A step that does not exist throws.
  EXPECT_EQ(host.path_value("settings.ApplicationProps.ApplicationName"), basic_value::from_string("Kavra 10.1"));
  EXPECT_EQ(host.path_value("Settings.Colors.Green"), host.value_of(green));
  EXPECT_TRUE(host.path_value("Settings.Colors").object()->is_collection());
  EXPECT_THROW((void)host.path_value("Settings.Nope"), basic_exeption);
  // The notes object is local while the host belongs to the fixture, so it is detached before it
  // goes out of scope.
  host.set_read_notes(nullptr);
}

TEST_F(Store_basic, TypeMethodsRunTheProceduresOfRepositoryModules) {
  // Called by its procedure name here and by its method name on the next line, there without
  // brackets. Self is the item before the dot, hence "goto Dig" and "goto Pour".
  EXPECT_EQ(eval("self.sys_OnGotoItem()", a), basic_value::from_string("goto Dig"));
  EXPECT_EQ(eval("self.OnGotoItem", b), basic_value::from_string("goto Pour"));
  // A method with no module named finds its procedure in any module.
  EXPECT_EQ(eval("self.Describe()", a), basic_value::from_string("Activity Dig"));
  // Derived types have their parents' methods.
  qItem* m = store.create_item(*store.GetEntityType("Milestone"), "Handover");
  store.set_property(*m, "Name", Property_value("Handover"));
  EXPECT_EQ(eval("self.OnGotoItem()", m), basic_value::from_string("goto Handover"));
  // Methods may change their item.
  activity->add_method({"Renamed", "Renamed", "Navigation"});
  EXPECT_EQ(eval("self.Renamed(\"!\")", a), basic_value::from_string("Dig!"));
  EXPECT_EQ(a->get_property_str("Name"), "Dig!");
}

TEST_F(Store_basic, ChangedModulesAreCompiledAgain) {
  // This first call makes the interpreter load and compile Navigation. Without it, the second call
  // would prove nothing about replacing code already compiled.
  EXPECT_EQ(eval("self.OnGotoItem()", a), basic_value::from_string("goto Dig"));
  store.set_property(*nav, "Source",
                     Property_value("Function sys_OnGotoItem()\n  sys_OnGotoItem = 42\nEnd Function\n"));
  EXPECT_EQ(eval("self.OnGotoItem()", a), basic_value::from_int(42));
}

TEST_F(Store_basic, RebuildAllCompilesEveryModuleAgainAndAnswersTheBrokenOnes) {
  EXPECT_EQ(eval("self.OnGotoItem()", a), basic_value::from_string("goto Dig"));
  // Holding this reference keeps the old module alive, so the new one cannot be allocated at the
  // same address and the pointer comparison below is meaningful.
  const basic_module_ref before = vi.runtime().find_module("Navigation");
  ASSERT_TRUE(before);
  // Nothing has called into Common, so it has not been loaded; modules load on demand until a full
  // rebuild asks for them all.
  EXPECT_FALSE(vi.runtime().find_module("Common"));
  EXPECT_TRUE(host.rebuild_all().empty());
  // unchanged text, new code; a module never called is loaded too
  EXPECT_NE(vi.runtime().find_module("Navigation").get(), before.get());
  EXPECT_TRUE(vi.runtime().find_module("Common"));
  // A module that does not compile is named and defines nothing until mended.
  store.set_property(*nav, "Source", Property_value("Function sys_OnGotoItem(\n"));
  const std::vector<Module_build_failure> failures = host.rebuild_all();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].module, "Navigation");
  EXPECT_FALSE(failures[0].error.empty());
  // The earlier good build of Navigation must be gone too, otherwise calls would go on running
  // code that no longer matches the text.
  EXPECT_FALSE(vi.runtime().find_module("Navigation"));
  EXPECT_TRUE(vi.runtime().find_module("Common"));
}

TEST_F(Store_basic, MissingSymbolsAreTheCallsNothingAnswers) {
  qItem* uses = store.create_item(*store.GetEntityType("sysModule"), "Uses");
  store.set_property(*uses, "Source", Property_value(R"(Public Table
Function Check(x)
  Check = Len(x) & DescribeAny() & Table(1) & Red(0)
  Check = Check & Nowhere(1)
  Check = Check & Nowhere(2) & NOWHERE2()
End Function
)"));
  const std::vector<Missing_symbol> missing = host.missing_symbols();
  // a builtin, another module's procedure, a public variable and a store item
  // name resolve; an unknown name is told once per module, with its line
  ASSERT_EQ(missing.size(), 2u) << missing_symbols_report(missing);
  EXPECT_EQ(missing[0], (Missing_symbol{"Uses", 4, "Nowhere"}));
  EXPECT_EQ(missing[1].name, "NOWHERE2");
  EXPECT_EQ(missing_symbols_report({missing[0]}), "Module Uses, line 4: unknown procedure 'Nowhere'\n");
  // defining it clears it
  qItem* more = store.create_item(*store.GetEntityType("sysModule"), "More");
  // Nowhere2 is defined in another case than the call to NOWHERE2, so this also checks that
  // procedure names match without regard to case.
  store.set_property(*more, "Source", Property_value("Sub Nowhere(n)\nEnd Sub\nSub Nowhere2()\nEnd Sub\n"));
  EXPECT_TRUE(host.missing_symbols().empty());
}

TEST_F(Store_basic, MethodErrors) {
  // Three ways a declared method can fail when called: the module lacks the procedure, there is no
  // such module, or the module does not compile. The first two are unknown names, while the last
  // passes on the syntax error.
  activity->add_method({"Lost", "NoSuchProcedure", "Navigation"});
  activity->add_method({"Orphan", "Orphan", "NoSuchModule"});
  activity->add_method({"Broken", "Broken", "BrokenModule"});
  qItem* broken = store.create_item(*store.GetEntityType("sysModule"), "BrokenModule");
  store.set_property(*broken, "Source", Property_value("Function Broken(\nEnd Function\n"));
  struct Case {
    const char* statement;
    int code;
  } cases[] = {
      {"self.Lost", basic_error::unknown_name},
      {"self.Orphan", basic_error::unknown_name},
      {"self.Broken", basic_error::syntax},
      {"self.NotAMethod 1", basic_error::unknown_member},
  };
  for (const auto& c : cases) EXPECT_EQ(error_code(c.statement, a), c.code) << c.statement;
}

TEST_F(Store_basic, ItemReferencesCrossAsVariants) {
  variant result;
  // This form answers true or false and keeps the error text in last_error, unlike the one that
  // returns a value and throws.
  ASSERT_TRUE(cmd.evaluate_ui(result, "self.Calendar", host.object_of(*a)));
  EXPECT_EQ(result.GetTypeCode(), variant::vt_item);
  // The pointer must be the store's own item, not a copy.
  EXPECT_EQ(result.GetItem(), cal);
  ASSERT_TRUE(cmd.evaluate_ui(result, "self.Calendar.Name", host.object_of(*a)));
  EXPECT_EQ(result.to_string().str(), "Site");
  // A collection is no item: it has no platform form.
  EXPECT_FALSE(cmd.evaluate_ui(result, "self.Links", host.object_of(*b)));
  EXPECT_NE(cmd.last_error().find("Collection"), std::string::npos) << cmd.last_error();

  // An item handed in becomes the store's item again.
  cmd.set_value("Target", variant::item(a));
  EXPECT_EQ(eval("Target.Name & \" \" & (Target Is Dig)"), basic_value::from_string("Dig True"));
  // The target is an expression evaluated on Dig, and the value is put into it. Dig may refer to
  // an item of the read-only layer, because the item being changed is Dig itself.
  cmd.assign_user_input("self.Calendar", variant::item(base_calendar), host.object_of(*a));
  EXPECT_EQ(a->get_property_item("Calendar"), base_calendar);
}

TEST_F(Store_basic, ReadsAreRecordedByTheStoreAndByBasicAlike) {
  vi.runtime().load_module("Reads", R"(
Function Pick()
  If self.Kind = 1 Then
    Pick = self.Start
  Else
    Pick = self.Finish
  End If
End Function
Function Colors()
  Dim n
  For Each c In Settings.Colors
    n = n + c.H
  Next
  Colors = n + Settings.ApplicationProps.ApplicationName.Length
End Function
)");
  // A second observer of the same shape as the fixture's log. The recorder passes on the reads
  // Basic makes, while the log hears them from the store, so the two sets can be compared
  // directly.
  struct Recorded : iStore_read_observer {
    std::set<std::pair<Item_id, std::size_t>> reads;
    void on_property_read(const qItem& i, std::size_t p) override { reads.insert({i.GetId(), p}); }
  } basic_side;
  Basic_store_read_recorder recorder(basic_side);
  vi.runtime().set_read_recorder(&recorder);

  auto index = [&](const char* name) { return static_cast<std::size_t>(activity->get_property_index(name)); };
  log.reads.clear();
  (void)vi.runtime().call("Pick", {}, host.value_of(a));
  // Kind is unset and reads as 0, so the Else branch runs: Kind and Finish are read and Start is
  // not. An unset property counts as read too, since its value decided the result.
  const std::set<std::pair<Item_id, std::size_t>> expected{{a->GetId(), index("Kind")}, {a->GetId(), index("Finish")}};
  EXPECT_EQ(log.reads, expected);
  EXPECT_EQ(basic_side.reads, expected);

  log.reads.clear();
  basic_side.reads.clear();
  // The error comes at the very last step, after all five properties have been read. Reads made
  // before a failure must be recorded on both sides.
  EXPECT_THROW((void)vi.runtime().call("Colors"), basic_exeption);  // a string has no Length
  EXPECT_EQ(log.reads, basic_side.reads);
  EXPECT_EQ(log.reads.size(), 5u);  // Colors, the two H, ApplicationProps, ApplicationName
  // The recorder and its target are locals, while the interpreter outlives this test body.
  // Detaching them leaves no pointer to them behind.
  vi.runtime().set_read_recorder(nullptr);
}

TEST_F(Store_basic, DeletedItemsCannotBeUsed) {
  // Taken before the item is deleted. The object lives on in a Basic variable, but reading or
  // writing through it has to raise an error that says the item is deleted.
  auto held = host.object_of(*b);
  vi.SetValue("held", basic_value::from_object(held));
  ASSERT_TRUE(store.delete_item(*b));
  std::string message;
  EXPECT_EQ(error_code("x = held.Name", nullptr, &message), basic_error::raised);
  EXPECT_NE(message.find("deleted"), std::string::npos);
  EXPECT_EQ(error_code("held.Name = \"x\""), basic_error::raised);
}

TEST(BasicModuleFiles, BasFilesLoadUnderTheirNames) {
  const std::string path = ::testing::TempDir() + "Planning_tools.bas";
  {
    std::ofstream out(path, std::ios::binary);
    // A byte order mark, a comment and Windows line ends have to be accepted. The assignment
    // outside any function runs when the module loads, which is why Triple(4) gives 4 * 3 = 12.
    out << "\xEF\xBB\xBF' tools\r\nPublic Factor\r\nFactor = 3\r\nFunction Triple(x)\r\n  Triple = x * Factor\r\nEnd "
           "Function\r\n";
  }
  Basic_runtime rt;
  basic_module_ref m = load_basic_file(rt, path);
  EXPECT_EQ(m->name, "Planning_tools");
  // The module takes its name from the file, and is found whatever the case of the name asked for.
  EXPECT_NE(rt.find_module("planning_tools"), nullptr);
  const basic_value args[] = {basic_value::from_int(4)};
  EXPECT_EQ(rt.call("Triple", args), basic_value::from_int(12));
  std::remove(path.c_str());

  // Both kinds of slash end a directory, and just the last extension is dropped. A name whose
  // single dot comes first is kept whole, so it does not turn into an empty module name.
  EXPECT_EQ(basic_module_name_of_file("C:\\Kavra\\modules\\Report.v2.bas"), "Report.v2");
  EXPECT_EQ(basic_module_name_of_file("lib/.hidden"), ".hidden");
  try {
    (void)load_basic_file(rt, ::testing::TempDir() + "no_such_module.bas");
    ADD_FAILURE();
  } catch (const basic_exeption& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos);
  }
}

TEST(BasicModuleFiles, SyntaxErrorsNameTheFileAndLine) {
  const std::string path = ::testing::TempDir() + "Broken.bas";
  {
    std::ofstream out(path, std::ios::binary);
    // The bracket opened on the third line is not closed there. The error has to point at that
    // line, counted from 1, and not at a later one where parsing gave up.
    out << "Sub A()\n  x = 1\n  y = (2\nEnd Sub\n";
  }
  Basic_runtime rt;
  try {
    (void)load_basic_file(rt, path);
    ADD_FAILURE();
  } catch (const basic_exeption& e) {
    EXPECT_EQ(e.GetErrorCode(), basic_error::syntax);
    EXPECT_EQ(e.module(), "Broken");
    EXPECT_EQ(e.line(), 3);
  }
  std::remove(path.c_str());
}

}  // namespace

// A compiled expression keeps where each property it reads sits, per type: on
// items of types with other places, after the type changed, and once a Basic
// method of the same name exists, it still reads what reading by name reads.
TEST_F(Store_basic, PropertyPlacesKeptByAnExpressionFollowTypesAndMethods) {
  // Has no parent and declares Duration before Name, the reverse of Activity. A place remembered
  // from one type would therefore read the wrong property of the other.
  auto* other = store.resources().add_type(300, "Other", "", 0);
  other->add_property({"Duration", Property_kind::number, {}, "", 0});
  other->add_property({"Name", Property_kind::string, {}, "", 0});
  qItem* o = store.create_item(*other, "O");
  store.set_property(*o, "Name", Property_value("other"));
  store.set_property(*o, "Duration", Property_value(9.0));
  qItem* m = store.create_item(*store.GetEntityType("Milestone"), "Handover");
  store.set_property(*m, "Name", Property_value("Handover"));
  // Compiled once and then run on items of three types, so whatever it keeps about places is
  // shared by all the checks below.
  const Expression_handle h = vi.expression_handle("self.Name & \" \" & self.Duration");
  auto eval_h = [&](qItem* item) { return cmd.evaluate_ui(h, host.object_of(*item)).to_string(); };
  // The second round meets each type again after the others have been through, when places kept
  // for one type could wrongly be used for another.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(eval_h(a), "Dig 3.5");
    EXPECT_EQ(eval_h(o), "other 9");
    EXPECT_EQ(eval_h(m), "Handover 1");
  }
  // A property added to the type: the places are found again.
  activity->add_property({"Extra", Property_kind::i32, {}, "", 0});
  qItem* later = store.create_item(*activity, "Later");
  store.set_property(*later, "Name", Property_value("later"));
  EXPECT_EQ(eval_h(later), "later 1");
  EXPECT_EQ(eval_h(a), "Dig 3.5");
  // A Basic method of the type's named like the property comes first from now on.
  vi.runtime().load_module("Extras", "Method Activity::Duration()\n  Duration = 100\nEnd Method\n");
  // The method belongs to Activity, so Dig now reads 100 while the item of the unrelated type
  // keeps its stored 9. Unloading the module brings the property back.
  EXPECT_EQ(eval_h(a), "Dig 100");
  EXPECT_EQ(eval_h(o), "other 9");
  vi.runtime().unload_module("Extras");
  EXPECT_EQ(eval_h(a), "Dig 3.5");
  // Reads by place are recorded as reads by name are.
  log.reads.clear();
  (void)eval_h(b);
  EXPECT_EQ(log.reads.count({b->GetId(), static_cast<std::size_t>(activity->get_property_index("Name"))}), 1u);
  EXPECT_EQ(log.reads.count({b->GetId(), static_cast<std::size_t>(activity->get_property_index("Duration"))}), 1u);
  // A deleted item is an error, as by name.
  const basic_object_ref held = host.object_of(*o);
  store.delete_item(*o);
  EXPECT_THROW((void)cmd.evaluate_ui(h, held), basic_exeption);
}

// Compiled expressions are found by handle: the same text gives the same
// handle; a handle of another interpreter, or one let go when the cache filled
// up, finds nothing, and the text gets a new handle.
TEST_F(Store_basic, ExpressionHandlesFindTheirCodeOnlyWhileItIsKept) {
  const Expression_handle h = vi.expression_handle("self.Duration * 2");
  EXPECT_EQ(vi.expression_handle("self.Duration * 2"), h);
  EXPECT_NE(vi.expression_handle("self.Duration * 3"), h);
  EXPECT_EQ(cmd.evaluate_ui(h, host.object_of(*a)), basic_value::from_number(7.0));
  Viz_interpreter elsewhere;
  EXPECT_EQ(elsewhere.compiled_expression(h), nullptr);
  EXPECT_EQ(std::as_const(vi).compiled_expression(Expression_handle{0}), nullptr);
  EXPECT_THROW((void)vi.expression_handle("self.("), basic_exeption);
  // Runs one time more than the cache limit, and each text is different, so the cache has to let
  // older code go, the first handle's included.
  for (std::size_t i = 0; i <= Viz_interpreter::code_cache_limit; ++i)
    (void)vi.expression_handle("self.Duration + " + std::to_string(i));
  EXPECT_EQ(vi.compiled_expression(h), nullptr);
  // A handle that lost its code throws when run; it neither compiles again silently nor runs the
  // code of another text.
  EXPECT_THROW((void)cmd.evaluate_ui(h, host.object_of(*a)), basic_exeption);
  const Expression_handle again = vi.expression_handle("self.Duration * 2");
  // A new handle, not the old one revived, so a holder of the old handle cannot come upon other
  // code by chance.
  EXPECT_NE(again, h);
  EXPECT_EQ(cmd.evaluate_ui(again, host.object_of(*a)), basic_value::from_number(7.0));
}

// An expression run on an item takes no count of it while it runs, but what
// keeps self beyond the run (its result, a module variable) holds the item.
TEST_F(Store_basic, SelfKeptBeyondAnEvaluationHoldsTheItem) {
  vi.runtime().load_module("Keeper", R"(Dim kept
Function Keep(x)
  Set kept = x
  Keep = 1
End Function
Function KeptName()
  KeptName = kept.Name
End Function
)");
  // The two ways self can outlive the run: as the result itself, and in the module variable kept,
  // where the result is just the number 1.
  for (const char* text : {"self", "Keep(self)"}) {
    SCOPED_TRACE(text);
    basic_object_ref item = host.object_of(*a);
    // A weak pointer, so that the test does not hold the object itself. Once the strong one is
    // reset, the object lives only if the result or the module variable counts it.
    const std::weak_ptr<Basic_object> seen = item;
    const basic_value result = cmd.evaluate_ui(vi.expression_handle(text), item);
    item.reset();
    EXPECT_FALSE(seen.expired());
    if (result.is_object()) {
      EXPECT_EQ(result.object().get(), seen.lock().get());
    } else {
      EXPECT_EQ(eval("KeptName()").to_string(), "Dig");
    }
  }
}

// A member read that runs Basic (a method of the type) may grow the operand
// stack under the values already on it.
TEST_F(Store_basic, AMethodReadAsAMemberMayGrowTheStackBelowIt) {
  // Sum calls itself 150 levels deep while "Dig" and "/" wait on the operand stack. The result is
  // 150 * 151 / 2 = 11325, and the text before it must come through intact if the stack moves.
  vi.runtime().load_module("Deep", R"(Method Activity::Depth()
  Depth = Sum(150)
End Method
Function Sum(n)
  If n = 0 Then
    Sum = 0
  Else
    Sum = n + Sum(n - 1)
  End If
End Function
)");
  const Expression_handle h = vi.expression_handle("self.Name & \"/\" & self.Depth & \"/\" & self.Duration");
  EXPECT_EQ(cmd.evaluate_ui(h, host.object_of(*a)).to_string(), "Dig/11325/3.5");
  EXPECT_EQ(eval("self.Name & \"/\" & self.Depth", a).to_string(), "Dig/11325");
}

// Global procedures of the store's module items are found by their name from
// any interpreter over the store, loaded once, and follow the item's text.
class Store_module_calls : public Store_basic {
protected:
  void SetUp() override {
    Store_basic::SetUp();
    tools = store.create_item(*store.GetEntityType("sysModule"), "Tools");
    // The module variable calls counts the runs of Counted. It starts afresh when the module is
    // loaded again, so the count tells a kept module from a reloaded one.
    store.set_property(*tools, "Source", Property_value(R"(Dim calls
Function Twice(x)
  Twice = x * 2
End Function
Function Counted()
  calls = calls + 1
  Counted = calls
End Function
Function Answer()
  Answer = 42
End Function
Private Function Hidden()
  Hidden = 1
End Function
)"));
  }
  // The ASSERT checks that the store took the new text. A failure leaves this helper only; the
  // calling test goes on.
  void set_source(qItem& module, std::string text) {
    ASSERT_TRUE(store.set_property(module, "Source", Property_value(std::move(text))));
  }
  qItem* tools = nullptr;
};

TEST_F(Store_module_calls, AFreshInterpreterCallsTheFunctionsOfStoredModules) {
  EXPECT_EQ(eval("Twice(21)"), basic_value::from_int(42));
  // A bare name that is neither a variable nor an item is called as a function without arguments.
  EXPECT_EQ(eval("Answer"), basic_value::from_int(42));
  EXPECT_EQ(eval("Answer() + 1"), basic_value::from_int(43));
  // Functions of other modules call them too, and statements do.
  run("x = Twice(Answer)");
  EXPECT_EQ(vi.GetValue("x"), basic_value::from_int(84));
  // A second interpreter over the same store loads its own.
  Viz_interpreter other;
  Basic_store other_host{store, other};
  Store_vm other_vm{other};
  Store_vm_commander other_cmd{other_vm};
  // Runs without a self and on an interpreter where nothing is loaded yet, so the source has to
  // come from the shared store.
  EXPECT_EQ(other_cmd.evaluate_ui("Twice(5)", nullptr), basic_value::from_int(10));
  EXPECT_NE(other.runtime().find_module("Tools"), nullptr);
  // Only the module that defines the name is loaded.
  EXPECT_EQ(other.runtime().find_module("Navigation"), nullptr);
}

TEST_F(Store_module_calls, AModuleIsLoadedOnceAndAgainOnlyWhenItsTextChanges) {
  EXPECT_EQ(eval("Counted()"), basic_value::from_int(1));
  EXPECT_EQ(eval("Counted()"), basic_value::from_int(2));
  // Other changes of the store keep the module and its variables.
  ASSERT_TRUE(store.set_property(*a, "Name", Property_value("Trench")));
  // The count reaches 3 after an unrelated item was changed. Reloading on any change of the store
  // would give 1 here.
  EXPECT_EQ(eval("Counted()"), basic_value::from_int(3));
  set_source(*tools, "Function Twice(x)\n  Twice = x * 3\nEnd Function\nFunction Counted()\n  Counted = -1\nEnd "
                     "Function\nFunction Extra()\n  Extra = \"new\"\nEnd Function\n");
  // 21 * 3 = 63 with the new text. Counted answering -1 shows that the whole module was replaced,
  // not just the function called first.
  EXPECT_EQ(eval("Twice(21)"), basic_value::from_int(63));
  EXPECT_EQ(eval("Counted()"), basic_value::from_int(-1));
  EXPECT_EQ(eval("Extra()"), basic_value::from_string("new"));
  // A module item made after the first calls is found too.
  qItem* later = store.create_item(*store.GetEntityType("sysModule"), "Later");
  set_source(*later, "Function Late(s)\n  Late = s & \"!\"\nEnd Function\n");
  EXPECT_EQ(eval("Late(\"on time\")"), basic_value::from_string("on time!"));
}

// A hook the program looks for by name before anything called it ("_ppReset")
// is found in a module not loaded yet, which loads; a name no module
// defines is none, also while another module does not compile.
TEST_F(Store_module_calls, AHookLookedForByNameLoadsTheModuleThatDefinesIt) {
  // The plain lookup sees loaded modules alone and has no side effect; the loading form goes on to
  // the store's module items.
  EXPECT_EQ(vi.runtime().find_procedure("Answer"), nullptr) << "not loaded yet";
  EXPECT_NE(vi.runtime().find_or_load_procedure("Answer"), nullptr);
  EXPECT_NE(vi.runtime().find_module("Tools"), nullptr);
  EXPECT_EQ(vi.runtime().find_or_load_procedure("NoSuchHook"), nullptr);
  qItem* broken = store.create_item(*store.GetEntityType("sysModule"), "Halves");
  // A module that cannot compile must not turn the search for an unknown name into an error: the
  // answer is still null.
  set_source(*broken, "Function Half(x)\n  Half = (x / 2\nEnd Function\n");
  EXPECT_EQ(vi.runtime().find_or_load_procedure("NoSuchHook"), nullptr);
  EXPECT_NE(vi.runtime().find_or_load_procedure("Twice"), nullptr) << "loaded ones are still found";
}

// The browse info asks for every module: those not loaded yet load, one
// that does not compile is left out and the others still load.
TEST_F(Store_module_calls, LoadingAllModulesLeavesOutOnlyTheOneThatDoesNotCompile) {
  qItem* broken = store.create_item(*store.GetEntityType("sysModule"), "Halves");
  set_source(*broken, "Function Half(x)\n  Half = (x / 2\nEnd Function\n");
  qItem* later = store.create_item(*store.GetEntityType("sysModule"), "Later");
  set_source(*later, "Function Late(s)\n  Late = s & \"!\"\nEnd Function\n");
  EXPECT_EQ(vi.runtime().find_module("Tools"), nullptr);
  vi.runtime().load_all_modules();
  EXPECT_NE(vi.runtime().find_module("Tools"), nullptr);
  EXPECT_NE(vi.runtime().find_module("Later"), nullptr);
  EXPECT_EQ(vi.runtime().find_module("Halves"), nullptr);
  // loaded once: the module's variables stay
  EXPECT_EQ(eval("Counted()"), basic_value::from_int(1));
  vi.runtime().load_all_modules();
  // Loading everything again must not reload Tools, so its counter goes on from 1 to 2.
  EXPECT_EQ(eval("Counted()"), basic_value::from_int(2));
}

TEST_F(Store_module_calls, ProceduresThatAreNotThereAreClearErrors) {
  std::string message;
  EXPECT_EQ(error_code("x = NoSuchFunction(1)", nullptr, &message), basic_error::unknown_name);
  EXPECT_NE(message.find("NoSuchFunction"), std::string::npos) << message;
  // Hidden exists in Tools but is private, so from outside it is as unknown as a name nobody
  // defines.
  EXPECT_EQ(error_code("x = Hidden()"), basic_error::unknown_name);
  EXPECT_EQ(error_code("x = NoSuchName"), basic_error::unknown_name);
  // A function whose text is gone from its module, and a module item deleted.
  EXPECT_EQ(eval("Twice(1)"), basic_value::from_int(2));
  set_source(*tools, "Function Answer()\n  Answer = 7\nEnd Function\n");
  EXPECT_EQ(error_code("x = Twice(1)"), basic_error::unknown_name);
  EXPECT_EQ(eval("Answer"), basic_value::from_int(7));
  ASSERT_TRUE(store.delete_item(*tools));
  EXPECT_EQ(error_code("x = Answer"), basic_error::unknown_name);
  // Deleting the item unloads its module as well, so no procedure of it can still be reached.
  EXPECT_EQ(vi.runtime().find_module("Tools"), nullptr);
  // A module that no longer compiles is named when a call finds nothing.
  qItem* broken = store.create_item(*store.GetEntityType("sysModule"), "Halves");
  set_source(*broken, "Function Half(x)\n  Half = (x / 2\nEnd Function\n");
  // The code is unknown name and not syntax, since the call merely found nothing; the broken
  // module is named in the message as a likely reason. Mending the text is enough for the next
  // call to succeed.
  EXPECT_EQ(error_code("x = Half(4)", nullptr, &message), basic_error::unknown_name);
  EXPECT_NE(message.find("Halves does not compile"), std::string::npos) << message;
  set_source(*broken, "Function Half(x)\n  Half = x / 2\nEnd Function\n");
  EXPECT_EQ(eval("Half(4)").to_double(), 2.0);
}

// A module whose text changes while one of its procedures runs (here through
// a procedure of another module it called) goes on with the code it runs;
// the next call from outside runs the new text.
TEST_F(Store_module_calls, AModuleChangedWhileItRunsIsLoadedAgainAfterwards) {
  set_source(*tools, R"(Function Outer()
  Outer = Changer() & "/" & Inner()
End Function
Function Inner()
  Inner = "old"
End Function
)");
  qItem* changes = store.create_item(*store.GetEntityType("sysModule"), "Changes");
  // The raw string needs its own delimiter, because the Basic text itself contains a closing
  // bracket followed by a quote, which would end a plain one early.
  set_source(*changes, R"basic(Function Changer()
  Tools.Source = "Function Inner()" & Chr(10) & "  Inner = ""new""" & Chr(10) & "End Function" & Chr(10)
  Changer = Inner()
End Function
)basic");
  // Outer calls Changer, which replaces the text of Tools while Outer is still running. The Inner
  // called from Changer and the Inner called by Outer afterwards both give "old".
  EXPECT_EQ(eval("Outer()"), basic_value::from_string("old/old"));
  EXPECT_EQ(eval("Inner()"), basic_value::from_string("new"));
  // The new text defines Inner alone, so Outer is gone once the module has been loaded again.
  EXPECT_EQ(error_code("x = Outer()"), basic_error::unknown_name);
}

// The same for a type method whose procedure rewrites its own module and then
// calls another method of it: the running module is not replaced under it.
TEST_F(Store_module_calls, AMethodWhoseModuleChangesWhileItRunsGoesOnWithItsOldCode) {
  activity->add_method({"Rewrite", "Rewrite", "Tools"});
  // The method and its procedure have different names, so self.Inner() has to go through the
  // type's method table and cannot be found as a plain procedure of the running module.
  activity->add_method({"Inner", "InnerOf", "Tools"});
  set_source(*tools, R"basic(Function Rewrite()
  Tools.Source = "Function InnerOf()" & Chr(10) & "  InnerOf = ""new "" & self.Name" & Chr(10) & "End Function" & Chr(10)
  Rewrite = "old " & self.Name & "/" & self.Inner()
End Function
Function InnerOf()
  InnerOf = "old inner"
End Function
)basic");
  // The new text is stored before self.Inner() is called, yet both parts come from the old code.
  // The call after it, from outside, gives "new Dig".
  EXPECT_EQ(eval("self.Rewrite()", a), basic_value::from_string("old Dig/old inner"));
  EXPECT_EQ(eval("self.Inner()", a), basic_value::from_string("new Dig"));
  // The type still declares the method, but its procedure has gone from the module text, so the
  // call ends as an unknown name.
  EXPECT_EQ(error_code("x = self.Rewrite()", a), basic_error::unknown_name);
  // Through a call it makes: a function of another module rewrites it.
  set_source(*tools, R"basic(Function Rewrite()
  Rewrite = Changer() & "/" & self.Inner()
End Function
Function InnerOf()
  InnerOf = "old"
End Function
)basic");
  qItem* changes = store.create_item(*store.GetEntityType("sysModule"), "Changes");
  set_source(*changes, R"basic(Function Changer()
  Tools.Source = "Function InnerOf()" & Chr(10) & "  InnerOf = ""new""" & Chr(10) & "End Function" & Chr(10)
  Changer = "changed"
End Function
)basic");
  // Here the change comes from a function in another module. The running method still calls the
  // old InnerOf afterwards, giving "changed/old".
  EXPECT_EQ(eval("self.Rewrite()", b), basic_value::from_string("changed/old"));
  EXPECT_EQ(eval("self.Inner()", b), basic_value::from_string("new"));
}

// Modules of several layers that define the same global procedure: the
// document's wins over the repositories', a repository over the ones after
// it, whichever way the procedure is first reached and whichever module item
// was made first.
class Layered_modules : public Store_basic {
protected:
  void SetUp() override {
    Store_basic::SetUp();
    Store_layer second;
    second.name = "second.vsr";
    // Added after the base layer, so the base layer comes before it in the lookup.
    second_layer = store.add_layer(second);
    activity->add_method({"Whom", "Who", ""});
    // Made in the reverse of the order they are looked up in.
    add_module(second_layer, "SecondWho", "second");
    add_module(base_layer, "BaseWho", "base");
    project = add_module(0, "ProjectWho", "project");
  }
  // Makes a module item with two procedures: Who, defined in all of them, and one whose name is
  // its own. BaseWho, for instance, gets OnlyBaseWho, which calls Who and shows whose version a
  // module's own call reaches.
  qItem* add_module(std::uint32_t layer, const std::string& name, const std::string& who) {
    const bool read_only = store.layer(layer).read_only;
    // The base layer is read-only by now. The flag is lifted for the new item and its source, then
    // put back to what it was.
    store.layer(layer).read_only = false;
    qItem* m = store.create_item(*store.GetEntityType("sysModule"), name, layer);
    EXPECT_NE(m, nullptr);
    store.set_property(*m, "Source",
                       Property_value("Function Who()\n  Who = \"" + who + "\"\nEnd Function\nFunction Only" + name +
                                      "()\n  Only" + name + " = Who()\nEnd Function\n"));
    store.layer(layer).read_only = read_only;
    return m;
  }
  std::uint32_t second_layer = 0;
  qItem* project = nullptr;
};

TEST_F(Layered_modules, TheDocumentsProcedureWinsOverTheRepositories) {
  struct Case {
    const char* first_call;  // what reaches the procedure first
    bool self;
    const char* own;  // a module's own call runs its own procedure
  } cases[] = {
      {"Who()", false, nullptr},
      {"self.Whom()", true, nullptr},
      {"OnlyProjectWho()", false, "project"},
      {"OnlyBaseWho()", false, "base"},
      {"OnlySecondWho()", false, "second"},
  };
  // The pass with the document's module must come first, since the other pass deletes that item
  // and nothing makes it again.
  for (const bool with_project : {true, false}) {
    if (!with_project) {
      ASSERT_TRUE(store.delete_item(*project));
    }
    // With the document's module gone, the base layer's version wins over the second layer's,
    // although the second layer's item was made earlier.
    const char* expected = with_project ? "project" : "base";
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.first_call) + (with_project ? " with" : " without") + " the document's module");
      if (!with_project && std::string_view(c.first_call) == "OnlyProjectWho()") continue;
      // A fresh interpreter for each case, so that first_call really decides which module is
      // loaded first. With a shared one, modules loaded by earlier cases would hide a dependence
      // on load order.
      Viz_interpreter fresh;
      Basic_store fresh_host{store, fresh};
      Store_vm fresh_vm{fresh};
      Store_vm_commander fresh_cmd{fresh_vm};
      // A module's own call stays inside it: OnlySecondWho gives "second" even though a global
      // Who() gives "project".
      EXPECT_EQ(fresh_cmd.evaluate_ui(c.first_call, c.self ? fresh_host.object_of(*a) : nullptr),
                basic_value::from_string(c.own ? c.own : expected));
      // By now a lower module may be the one already loaded, as after OnlySecondWho. A global call
      // and the type method must still find the winning layer's procedure and not settle for the
      // loaded one.
      EXPECT_EQ(fresh_cmd.evaluate_ui("Who()", nullptr), basic_value::from_string(expected));
      EXPECT_EQ(fresh_cmd.evaluate_ui("self.Whom()", fresh_host.object_of(*a)), basic_value::from_string(expected));
      // Loads the repositories' modules after the winner is in use. Their versions of Who must not
      // take its place.
      fresh_host.load_repository_modules();
      EXPECT_EQ(fresh_cmd.evaluate_ui("Who()", nullptr), basic_value::from_string(expected));
    }
  }
}

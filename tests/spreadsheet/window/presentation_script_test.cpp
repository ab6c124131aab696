// The presentations of the thread's spreadsheet windows as Basic sees them:
// the "GUI" object finds them and hands them out as "Presentation" objects,
// whose changes refresh the windows that show them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "spreadsheet/knobs/gui_script_type.h"
#include "spreadsheet/presentation/presentation_script.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "../../platform/kernel/tree_data/sample_project.h"

using namespace kernel;

namespace {

struct Host : Spreadsheet_frame::iHost {
  void invalidate() override {}
  void scrollbars_changed() override {}
  void redraw_scrollbar_area(const Vu_rect&) override {}
  bool ask_yes_no(const std::string&) override { return false; }
  [[nodiscard]] bool shift_held() const override { return false; }
  iColumn_editor_window* column_editor_window() override { return nullptr; }
};

constexpr const char* by_location = "Activities by location";

// The codes queued for a target, oldest first.
std::vector<std::uint32_t> queued_for(const User_assistance_interface* target) {
  std::vector<std::uint32_t> codes;
  for (const Update_content_commands* b : thread_update_queue().pending())
    if (b->target == target)
      for (std::uint32_t c : update_command_codes(*b)) codes.push_back(c);
  return codes;
}

// Delivers the queue until the windows' own follow-up commands are done.
void settle() {
  for (int i = 0; i < 10 && thread_update_queue().deliver_pending() > 0; ++i) {
  }
}

// Two windows on the sample's activity table of the road, both active, the
// second focused; Basic's "gui" is the desktop's object.
class Gui_presentations : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    ASSERT_GE(library.load_from_store(*store, nullptr), 1u);
    basic = std::make_unique<Basic_store>(*store, interpreter);
    interpreter.SetValue("gui", basic_value());
    first = open_frame();
    second = open_frame();
    settle();  // the openings'
  }
  void TearDown() override {
    second.reset();
    first.reset();
    thread_assistance_targets() = Assistance_targets{};
    settle();
    set_thread_interpreter(nullptr);  // the interpreter goes with the fixture
  }
  std::unique_ptr<Spreadsheet_frame> open_frame() {
    auto frame = std::make_unique<Spreadsheet_frame>(host);
    frame->table().set_interpreter(&interpreter);
    frame->set_view_rect({0, 0, 800, 600});
    EXPECT_TRUE(frame->open_presentation(library, *store, by_location, store->GetQItem("Road")));
    frame->activate();
    return frame;
  }
  basic_value run(const std::string& expression) { return interpreter.Evaluate(expression); }

  std::unique_ptr<qStore> store;
  Presentation_library library;
  Viz_interpreter interpreter;
  std::unique_ptr<Basic_store> basic;
  Host host;
  std::unique_ptr<Spreadsheet_frame> first, second;
};

TEST_F(Gui_presentations, FindActivePresentationGathersEveryWindowShowingIt) {
  const basic_value found = run("gui.FindActivePresentation(\"Activities by location\")");
  ASSERT_TRUE(found.is_object());
  auto* p = dynamic_cast<Presentation_script_object*>(found.object().get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->host_count(), 2u);
  EXPECT_TRUE(p->has_host(first.get()));
  EXPECT_TRUE(p->has_host(second.get()));
  EXPECT_EQ(p->contract(), second->table().contract());  // the active list's first

  interpreter.SetValue("p", found);
  EXPECT_EQ(run("p.GetSignatureKind()").to_long(), 2);
  EXPECT_EQ(run("p.GetSignatureString()").to_string(), by_location);
  EXPECT_EQ(run("p.GetSignature()").to_string(), by_location);
  EXPECT_EQ(run("p.GetSignatureId()").to_long(), 0);
  EXPECT_EQ(run("p.GetSourceKind()").to_long(), static_cast<int>(Source_kind::member_collection));
  EXPECT_EQ(run("p.GetRootType()").to_string(), store->GetQItem("Road")->GetType().GetName());
  EXPECT_EQ(run("p.GetCurrentSpreadsheetWidth()").to_long(), second->table().contract()->view_rect[2]);
  const std::string text = run("p.ExportToString()").to_string();
  EXPECT_EQ(text, second->table().export_text());
  EXPECT_FALSE(text.empty());

  // no such presentation, and values that are neither a long nor a text
  for (const char* wanted : {"\"No such presentation\"", "12345", "Now", "1.5", "Nothing"})
    EXPECT_TRUE(run(std::string("gui.FindActivePresentation(") + wanted + ") Is Nothing").to_bool()) << wanted;
}

TEST_F(Gui_presentations, GetActivePresentationIsTheFocusedWindowsAlone) {
  interpreter.SetValue("p", run("gui.GetActivePresentation()"));
  auto* p = dynamic_cast<Presentation_script_object*>(interpreter.GetValue("p").object().get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->host_count(), 1u);
  EXPECT_TRUE(p->has_host(second.get()));
  EXPECT_EQ(run("p.GetSignatureString()").to_string(), by_location);
  // a focused window that shows nothing, and none focused
  second->close_presentation();
  EXPECT_TRUE(run("gui.GetActivePresentation() Is Nothing").to_bool());
  thread_assistance_targets().current = nullptr;
  EXPECT_TRUE(run("gui.GetActivePresentation() Is Nothing").to_bool());
}

TEST_F(Gui_presentations, DescribeActivePresentationsNumbersEveryActiveWindow) {
  EXPECT_EQ(run("gui.DescribeActivePresentations()").to_string(),
            "\n1. Activities by location\n2. Activities by location");
  // a window that shows nothing keeps its number
  second->table().detach();
  EXPECT_EQ(run("gui.DescribeActivePresentations()").to_string(), "\n2. Activities by location");
  first->table().detach();
  EXPECT_EQ(run("gui.DescribeActivePresentations()").to_string(), "");
  thread_assistance_targets().active.clear();
  EXPECT_EQ(run("gui.DescribeActivePresentations()").to_string(), "\n Currently there is no active presentation.\n");
}

TEST_F(Gui_presentations, TtTimesTheFocusedWindowOrSaysWhyNot) {
  const std::string took = run("gui.tt()").to_string();
  ASSERT_FALSE(took.empty());
  EXPECT_EQ(took.find_first_not_of("0123456789"), std::string::npos) << took;
  second->table().detach();
  EXPECT_EQ(run("gui.tt()").to_string(), "focused_interface_element is not a spreadsheet");
  thread_assistance_targets().current = nullptr;
  EXPECT_EQ(run("gui.tt()").to_string(), "focused_interface_element is empty");
}

TEST_F(Gui_presentations, WrongArgumentsRaiseBasicErrors) {
  interpreter.SetValue("p", run("gui.GetActivePresentation()"));
  for (const char* call : {"gui.FindActivePresentation()", "gui.FindActivePresentation(1, 2)",
                           "gui.DescribeActivePresentations(1)", "gui.GetActivePresentation(1)", "gui.tt(1)",
                           "p.GetSignature(1)", "p.SetGroupsAttributesHandler()",
                           "p.SetGroupsAttributesHandler(\"Road\")", "p.SetGroupsAttributesHandler(5)"})
    EXPECT_THROW(run(call), basic_exeption) << call;
}

// The painter item a script sets is what the group rows ask for their
// attributes; an invalidation makes every row's attributes stale and
// refreshes the windows that still show the presentation.
TEST_F(Gui_presentations, GroupAttributesHandlerAndItsInvalidation) {
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  const Presentation_contract* contract = second->table().contract();
  run("p.SetGroupsAttributesHandler(Road)");
  EXPECT_EQ(contract->painter_item.get(), store->GetQItem("Road"));
  ASSERT_NE(contract->settings, nullptr);
  EXPECT_EQ(contract->settings->expressions.at(view_option::group_attributes_handler), "1");
  EXPECT_TRUE(run("p.GetGroupsAttributesHandler() Is Road").to_bool());
  EXPECT_TRUE(thread_update_queue().pending().empty());  // setting it refreshes nothing

  const std::uint32_t generation = group_attributes_invalidations();
  run("p.InvalidateGroupsAttributes()");
  EXPECT_EQ(group_attributes_invalidations(), generation + 1);
  EXPECT_EQ(queued_for(first.get()), std::vector<std::uint32_t>{presentation_refresh::columns});
  EXPECT_EQ(queued_for(second.get()), std::vector<std::uint32_t>{presentation_refresh::columns});
  settle();

  // a window gone, and one that shows nothing any more, are not asked
  first.reset();
  run("p.InvalidateGroupsAttributes()");
  EXPECT_EQ(queued_for(second.get()), std::vector<std::uint32_t>{presentation_refresh::columns});
  EXPECT_EQ(thread_update_queue().pending().size(), 1u);
  settle();
  second->table().detach();
  run("p.InvalidateGroupsAttributes()");
  EXPECT_TRUE(thread_update_queue().pending().empty());
  EXPECT_EQ(group_attributes_invalidations(), generation + 3);

  // Nothing takes the handler away
  run("p.SetGroupsAttributesHandler(Nothing)");
  EXPECT_TRUE(run("p.GetGroupsAttributesHandler() Is Nothing").to_bool());
}

// The pattern's collection instructions for the active source go into the
// active presentation with the new expand level; unlocked the windows
// refresh, locked the contract takes them at once.
TEST_F(Gui_presentations, CopyCollectorCodeFromPatternCopiesTheSourcesInstructions) {
  const Presentation_contract* contract = second->table().contract();
  ASSERT_NE(contract->auto_code, nullptr);
  const std::string key = contract->auto_code->key;
  Presentation_header* pattern = library.create_presentation(Presentation_signature_string("Road pattern"));
  Auto_collector_instructions code(*contract->auto_code);
  code.default_expand_level = 7;  // what tells the pattern's copy
  put_auto_collector_instructions(*pattern, code);
  Presentation_header* active = library.get_presentation(Presentation_signature_string(by_location));
  ASSERT_NE(active, nullptr);
  const auto active_marker = [&] {
    const int at = find_present_index(active->current_content(), component_kind::auto_collector, key);
    return at < 0 ? -1 : static_cast<int>(static_cast<const Auto_collector_instructions&>(
                                               *active->current_content()[static_cast<std::size_t>(at)])
                                               .default_expand_level);
  };
  const auto expand_level = [&] { return second->table().contract()->settings->expressions.at(setting_expr::auto_expand_level); };

  // no such active presentation, no such pattern: nothing changes
  run("gui.CopyCollectorCodeFromPattern(\"No such presentation\", \"Road pattern\", 2)");
  run("gui.CopyCollectorCodeFromPattern(\"Activities by location\", \"No pattern\", 2)");
  const int before = active_marker();
  ASSERT_NE(before, 7);
  EXPECT_EQ(active_marker(), before);
  EXPECT_TRUE(thread_update_queue().pending().empty());

  run("gui.CopyCollectorCodeFromPattern(\"Activities by location\", \"Road pattern\", -1)");
  EXPECT_EQ(active_marker(), 7);
  EXPECT_EQ(expand_level(), "5");  // a negative level stores 5
  EXPECT_EQ(queued_for(first.get()), std::vector<std::uint32_t>{presentation_refresh::tree});
  EXPECT_EQ(queued_for(second.get()), std::vector<std::uint32_t>{presentation_refresh::tree});
  settle();
  ASSERT_NE(second->table().contract()->auto_code, nullptr);
  EXPECT_EQ(second->table().contract()->auto_code->default_expand_level, 7);  // the refresh took them

  const auto collector_before = second->table().presenter()->data_collector();
  code.default_expand_level = 9;
  put_auto_collector_instructions(*pattern, code);
  run("gui.CopyCollectorCodeFromPattern(\"Activities by location\", \"Road pattern\", 3, True)");
  EXPECT_EQ(active_marker(), 9);
  EXPECT_EQ(expand_level(), "3");
  EXPECT_EQ(second->table().contract()->auto_code->default_expand_level, 9);
  const auto* presenter = second->table().presenter();
  ASSERT_NE(presenter, nullptr);
  ASSERT_NE(presenter->data_collector(), nullptr);
  EXPECT_NE(presenter->data_collector(), collector_before);  // the window collects from the copy
  EXPECT_TRUE(thread_update_queue().pending().empty());

  for (const char* call : {"gui.CopyCollectorCodeFromPattern(\"Activities by location\", \"Road pattern\")",
                           "gui.CopyCollectorCodeFromPattern(\"Activities by location\", \"Road pattern\", \"x\")"})
    EXPECT_THROW(run(call), basic_exeption) << call;
}

// A Presentation kept by Basic past its window's table resolves and exports
// nothing, and refreshes no one.
TEST_F(Gui_presentations, AnObjectOutlivingItsWindowDoesNoHarm) {
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  first.reset();
  second.reset();
  EXPECT_EQ(run("p.ExportToString()").to_string(), "");
  EXPECT_EQ(run("p.GetSignatureString()").to_string(), by_location);
  run("p.SetGroupsAttributesHandler(Road)");
  run("p.InvalidateGroupsAttributes()");
  EXPECT_TRUE(thread_update_queue().pending().empty());
}

TEST(Presentation_script, SignatureOfEachKind) {
  struct Case {
    std::optional<Presentation_signature> signature;
    int kind;
    int id;
    std::string text;
  };
  const Case cases[] = {{Presentation_signature_string("Plan"), 2, 0, "Plan"},
                        {Presentation_signature_id(4711), 1, 4711, "4711"},
                        {std::nullopt, 0, 0, "ERROR"}};
  for (const Case& c : cases) {
    std::unique_ptr<Presentation_header> header;
    Presentation_info info;
    if (c.signature) info.header = (header = std::make_unique<Presentation_header>(*c.signature)).get();
    auto object = std::make_shared<Presentation_script_object>(info, 0);
    Viz_interpreter interpreter;
    interpreter.SetValue("p", basic_value::from_object(object));
    EXPECT_EQ(interpreter.Evaluate("p.GetSignatureKind()").to_long(), c.kind) << c.text;
    EXPECT_EQ(interpreter.Evaluate("p.GetSignatureId()").to_long(), c.id) << c.text;
    EXPECT_EQ(interpreter.Evaluate("p.GetSignatureString()").to_string(), c.text);
    const basic_value signature = interpreter.Evaluate("p.GetSignature()");
    EXPECT_EQ(signature.kind(), c.kind == 1 ? value_kind::integer : value_kind::string) << c.text;
    EXPECT_EQ(signature.to_string(), c.text);
    // without a contract
    EXPECT_EQ(interpreter.Evaluate("p.GetSourceKind()").to_long(), -1);
    EXPECT_EQ(interpreter.Evaluate("p.GetRootType()").to_string(), "");
    EXPECT_EQ(interpreter.Evaluate("p.ExportToString()").to_string(), "");
  }
}

}  // namespace

// The presentations of the thread's spreadsheet windows as Basic sees them:
// the "GUI" object finds them and hands them out as "Presentation" objects,
// whose changes refresh the windows that show them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/controls/custom_colours.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store/items_path.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/presentation/settings_root_item.h"
#include "spreadsheet/knobs/gui_script_type.h"
#include "spreadsheet/presentation/presentation_script.h"
#include "spreadsheet/presentation/tree_definition_container.h"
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

// The GUI object's members by any case; a wrong count names the count it takes.
TEST_F(Gui_presentations, GuiMembersAreFoundByAnyCaseAndCountTheirArguments) {
  struct Case {
    const char* call;
    int error;  // 0: runs
    const char* message;
  } cases[] = {
      {"gui.findactivepresentation(\"Activities by location\")", 0, ""},
      {"gui.FindActivePresentation()", basic_error::bad_arguments, "FindActivePresentation takes 1 argument(s)"},
      {"gui.GETMAINPAGEWIDTH(1)", basic_error::bad_arguments, "GETMAINPAGEWIDTH takes 0 argument(s)"},
      {"gui.StoreSelection()", 0, ""},
      {"gui.CopyCollectorCodeFromPattern(1)", basic_error::bad_arguments, "takes 3 or 4 arguments"},
      {"gui.NoSuchMember()", basic_error::unknown_member, "Unknown member 'NoSuchMember' of GUI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    try {
      (void)run(c.call);
      EXPECT_EQ(c.error, 0);
    } catch (const basic_exeption& e) {
      EXPECT_EQ(e.GetErrorCode(), c.error);
      EXPECT_NE(e.GetErrComment().find(c.message), std::string::npos) << e.GetErrComment();
    }
  }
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

bool has_code(const User_assistance_interface* target, std::uint32_t code) {
  const std::vector<std::uint32_t> codes = queued_for(target);
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Rows shown by a window: its index, and the lines of its text.
std::size_t shown_rows(Spreadsheet_frame& frame) {
  return static_cast<std::size_t>(frame.table().contract()->data_set->get_active_set().count());
}

// Basic opens and closes the rows of the presentation: the data set's index
// changes at once, every window showing it is told, and the windows show
// the rows the index now holds.
TEST_F(Gui_presentations, ExpandAndCollapseChangeTheRowsShown) {
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  const std::size_t all = shown_rows(*second);
  const std::size_t groups = second->table().contract()->data_set->groups().size();
  ASSERT_GT(groups, 1u);
  ASSERT_GT(all, groups);
  const auto lines = [&] {
    const std::string text = second->table().export_text();
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  const std::size_t lines_open = lines();

  run("p.CollapseAll()");
  EXPECT_EQ(shown_rows(*second), groups);
  EXPECT_EQ(queued_for(first.get()), std::vector<std::uint32_t>{presentation_refresh::rows_collapsed});
  // the walked window also hears of its index (4097)
  EXPECT_TRUE(has_code(second.get(), presentation_refresh::rows_collapsed));
  settle();
  EXPECT_EQ(lines(), lines_open - (all - groups));
  // the expand state is kept: every group by its path
  const CE_Lookup* lookup = second->table().contract()->expand_lookup;
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup->collapsed.size(), groups);

  run("p.ExpandToLevel(0)");
  run("p.ExpandToLevel(-3, \"\")");
  EXPECT_EQ(shown_rows(*second), groups);
  EXPECT_TRUE(thread_update_queue().pending().empty());

  run("p.ExpandToLevel(100)");
  EXPECT_EQ(shown_rows(*second), all);
  EXPECT_TRUE(has_code(second.get(), presentation_refresh::rows_expanded));
  settle();
  EXPECT_EQ(lines(), lines_open);
  EXPECT_EQ(second->table().contract()->expand_lookup, nullptr);  // nothing closed: read again when needed

  run("p.CollapseOnLevel(1)");  // no group of level 2
  EXPECT_EQ(shown_rows(*second), all);
  run("p.CollapseOnLevel(0)");
  EXPECT_EQ(shown_rows(*second), groups);
  settle();
  // a filter runs on the location a group row carries, and one that fails passes it; the
  // group of the activities without location carries no item and passes any filter
  run("p.ExpandAll(\"self.NoSuchProperty = 1\")");
  EXPECT_EQ(shown_rows(*second), all);
  const std::size_t without_location = all - groups - 6 * 6;  // six sections of six activities
  run("p.CollapseAll(\"0\")");
  EXPECT_EQ(shown_rows(*second), all - without_location);
  run("p.ExpandAll()");
  run("p.CollapseAll(\"self.Name = \"\"Section 2\"\"\")");
  EXPECT_EQ(shown_rows(*second), all - without_location - 6);
  run("p.ExpandAll()");
  settle();

  // an item's row has nothing below it; an item no row shows changes nothing
  run("p.ExpandItem(A11)");
  EXPECT_EQ(queued_for(second.get()), std::vector<std::uint32_t>{presentation_refresh::rows_expanded});
  settle();
  run("p.ExpandItem(Road)");
  run("p.ExpandItem(Nothing)");
  EXPECT_TRUE(thread_update_queue().pending().empty());
  EXPECT_EQ(shown_rows(*second), all);
}

TEST_F(Gui_presentations, ItemExpandStateAndSummaryHidden) {
  interpreter.SetValue("p", run("gui.GetActivePresentation()"));
  EXPECT_EQ(run("p.IsItemExpanded(A11)").to_long(), 0);
  // no element: the summary bit is neither set nor read
  run("p.SetSummaryHidden(A11, True)");
  EXPECT_EQ(run("p.IsSummaryHidden(A11)").to_long(), 0);
  run("p.SetItemExpanded(A11, True)");
  EXPECT_EQ(run("p.IsItemExpanded(A11)").to_long(), 1);
  EXPECT_EQ(run("p.IsItemExpanded(A12)").to_long(), 0);
  run("p.SetSummaryHidden(A11, True)");
  EXPECT_EQ(run("p.IsSummaryHidden(A11)").to_long(), 1);
  run("p.SetSummaryHidden(A11, False)");
  EXPECT_EQ(run("p.IsSummaryHidden(A11)").to_long(), 0);
  EXPECT_EQ(run("p.IsItemExpanded(A11)").to_long(), 1);
  EXPECT_TRUE(thread_update_queue().pending().empty());  // no window is told
  // closing the last element empties the lookup: the contract reads it again
  const Presentation_contract* contract = second->table().contract();
  ASSERT_NE(contract->expand_lookup, nullptr);
  run("p.SetItemExpanded(A11, False)");
  EXPECT_EQ(contract->expand_lookup, nullptr);
  EXPECT_EQ(run("p.IsItemExpanded(A11)").to_long(), 0);
  for (const char* call : {"p.IsItemExpanded()", "p.SetItemExpanded(A11)", "p.IsSummaryHidden(5)",
                           "p.ExpandToLevel()", "p.CollapseOnLevel()", "p.RefreshAndSelect(A11, 1)",
                           "p.CopyCollapseExpandInfoFromPresentation(A11)", "p.RemoveCurrentContents(1)"})
    EXPECT_THROW(run(call), basic_exeption) << call;
}

// The expand state of one presentation copied into another; the rows follow
// on the next collection, no window is told now.
TEST_F(Gui_presentations, CopyCollapseExpandInfoFromAnotherPresentation) {
  auto third = std::make_unique<Spreadsheet_frame>(host);
  third->table().set_interpreter(&interpreter);
  third->set_view_rect({0, 0, 800, 600});
  ASSERT_TRUE(third->open_presentation(library, *store, "Activities with location headlines", store->GetQItem("Road")));
  third->activate();
  settle();
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  interpreter.SetValue("q", run("gui.FindActivePresentation(\"Activities with location headlines\")"));
  ASSERT_TRUE(interpreter.GetValue("q").is_object());
  run("p.CollapseOnLevel(0)");
  run("p.SetItemExpanded(A12, True)");
  settle();
  run("q.CopyCollapseExpandInfoFromPresentation(p)");
  EXPECT_TRUE(thread_update_queue().pending().empty());
  const CE_Lookup* from = second->table().contract()->expand_lookup;
  const CE_Lookup* to = third->table().contract()->expand_lookup;
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  EXPECT_NE(from, to);
  EXPECT_EQ(to->collapsed, from->collapsed);
  EXPECT_EQ(run("q.IsItemExpanded(A12)").to_long(), 1);
  // itself, and Nothing: nothing changes
  run("q.CopyCollapseExpandInfoFromPresentation(q)");
  run("q.CopyCollapseExpandInfoFromPresentation(Nothing)");
  EXPECT_EQ(third->table().contract()->expand_lookup->collapsed, from->collapsed);
  third.reset();
}

// The window shows the presentation anew and makes the item's row current.
TEST_F(Gui_presentations, RefreshAndSelectMakesTheItemCurrent) {
  interpreter.SetValue("p", run("gui.GetActivePresentation()"));
  qItem* wanted = store->GetQItem("A23");
  ASSERT_NE(wanted, nullptr);
  run("p.RefreshAndSelect(A23)");
  const Presentation_contract* contract = second->table().contract();
  EXPECT_EQ(contract->get_mode_flags(), contract_option::start_from_item);
  EXPECT_EQ(contract->start_item.get(), wanted);
  EXPECT_EQ(queued_for(second.get()), std::vector<std::uint32_t>{presentation_refresh::select_after_refresh});
  EXPECT_TRUE(queued_for(first.get()).empty());  // not a host of this object
  settle();
  const Tree_data_item* current = second->table().presenter()->sheet().get_selected_index_entry().item();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->item, wanted);
}

// The presentation's own columns preset, settings and collection code leave
// its current and stored content together.
TEST_F(Gui_presentations, RemoveCurrentContentsTakesOutTheOwnComponents) {
  interpreter.SetValue("p", run("gui.GetActivePresentation()"));
  Presentation_header* header = library.get_presentation(Presentation_signature_string(by_location));
  ASSERT_NE(header, nullptr);
  const std::string tree_key = second->table().contract()->auto_code->key;
  const std::vector<std::pair<std::int16_t, std::string>> keys = {
      {component_kind::columns_preset, column_preset_key(0, {})},
      {component_kind::general_settings, General_spreadsheet_presentation_settings{}.key},
      {component_kind::auto_collector, tree_key}};
  for (const auto& [kind, key] : keys)
    ASSERT_GE(find_present_index(header->current_content(), kind, key), 0) << kind;
  run("p.RemoveCurrentContents()");
  for (const auto& [kind, key] : keys) {
    EXPECT_LT(find_present_index(header->current_content(), kind, key), 0) << kind;
    EXPECT_LT(find_present_index(header->stored_content(), kind, key), 0) << kind;
  }
  EXPECT_TRUE(thread_update_queue().pending().empty());
  // a window opened now resolves what is left: nothing of its own
  second->refresh();
  settle();
}

// The group values of a window's top groups, in row order.
std::vector<std::string> top_groups(Spreadsheet_frame& frame) {
  std::vector<std::string> out;
  const iData_set& set = *frame.table().contract()->data_set;
  for (const Group_record& g : set.groups())
    if (!g.removed && g.parent < 0) out.push_back(g.value);
  return out;
}

// A tree definition read, edited and set again: the windows collect their
// rows by it when they refresh.
TEST_F(Gui_presentations, TreeDefinitionsAreReadEditedAndSetThroughBasic) {
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  const std::vector<std::string> by_place = top_groups(*second);
  ASSERT_GT(by_place.size(), 2u);
  interpreter.SetValue("t", run("p.GetTreeDefinition()"));
  EXPECT_EQ(run("t.RowType").to_string(), "Activity");
  EXPECT_EQ(run("t.LevelCount").to_long(), 1);
  EXPECT_EQ(run("t.GetGroupExpression(1)").to_string(), "self.Location.Name");
  run("t.SetGroupExpression(1, \"self.Kind\")");
  EXPECT_EQ(run("p.SetTreeDefinition(t)").to_long(), 1);
  EXPECT_EQ(queued_for(first.get()), std::vector<std::uint32_t>{presentation_refresh::tree});
  EXPECT_EQ(queued_for(second.get()), std::vector<std::uint32_t>{presentation_refresh::tree});
  settle();
  EXPECT_EQ(top_groups(*second), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(top_groups(*first), (std::vector<std::string>{"0", "1"}));
  // the windows show new contracts now; the object kept its definition,
  // the presentation's is a copy
  EXPECT_TRUE(run("p.GetTreeDefinition() Is Nothing").to_bool());
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  run("t.SetGroupExpression(1, \"self.Name\")");
  EXPECT_EQ(run("p.GetTreeDefinition().GetGroupExpression(1)").to_string(), "self.Kind");

  // by the presentation's name and source: only the focused window is told
  interpreter.SetValue("u", run("gui.GetTreeDefinition(Road, \"Activities by location\")"));
  ASSERT_TRUE(interpreter.GetValue("u").is_object());
  EXPECT_EQ(run("u.GetGroupExpression(1)").to_string(), "self.Kind");
  run("u.SetGroupExpression(1, \"self.Location.Name\")");
  run("gui.SetTreeDefinition(u, Road, \"Activities by location\")");
  EXPECT_TRUE(queued_for(first.get()).empty());
  EXPECT_EQ(queued_for(second.get()), std::vector<std::uint32_t>{presentation_refresh::tree});
  settle();
  EXPECT_EQ(top_groups(*second), by_place);
  // the same presentation on a source Basic names
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  EXPECT_TRUE(run("p.GetTreeDefinitionForSource(Road).GetGroupExpression(1) = \"self.Location.Name\"").to_bool());
  run("u.SetGroupExpression(1, \"self.Kind\")");
  run("p.SetTreeDefinitionForSource(u, Road)");
  EXPECT_EQ(queued_for(second.get()), std::vector<std::uint32_t>{presentation_refresh::tree});
  settle();
  EXPECT_EQ(top_groups(*second), (std::vector<std::string>{"0", "1"}));
  // a presentation without instructions for the source has no definition
  EXPECT_TRUE(run("gui.GetTreeDefinition(Road, \"A presentation of no rows\") Is Nothing").to_bool());
  // Nothing sets nothing
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  EXPECT_EQ(run("p.SetTreeDefinition(Nothing)").to_long(), 0);
  EXPECT_TRUE(thread_update_queue().pending().empty());

  for (const char* call : {"p.SetTreeDefinition(5)", "p.SetTreeDefinition(Road)", "p.GetTreeDefinition(1)",
                           "u.GetGroupExpression(2)", "u.GetGroupExpression(0)", "u.SetGroupExpression(1)",
                           "gui.GetTreeDefinition(Road)", "gui.SetTreeDefinition(u, Road)"})
    EXPECT_THROW(run(call), basic_exeption) << call;
}

// A presentation object whose source the presentation has no instructions
// for (a window refuses such a contract): a tree definition set through Basic
// is built over the root item (kind 5); a contract derived for a refresh
// keeps it and collects its rows by it.
TEST_F(Gui_presentations, TreeDefinitionIsBuiltOverTheRootItemWhenTheSourceHasNoInstructions) {
  interpreter.SetValue("t", run("gui.GetActivePresentation().GetTreeDefinition()"));
  ASSERT_TRUE(interpreter.GetValue("t").is_object());
  qItem* activity = store->GetQItem("A11");  // holds no collection the instructions name
  ASSERT_NE(activity, nullptr);
  Property_path_evaluator evaluator;
  Presentation_resolver own(by_location, library, *store, evaluator);
  own.contract().set_source(activity);
  Presentation_header* header = own.get_header();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(own.get_source_kind(), Source_kind::unresolved);
  Presentation_info info;
  info.contract = &own.contract();
  info.header = header;
  info.resolver = [&]() -> std::optional<Presentation_resolver> {
    return Presentation_resolver(own.contract(), library, *store, evaluator);
  };
  auto object = std::make_shared<Presentation_script_object>(info, 0);
  object->add_host(second.get());
  interpreter.SetValue("p", basic_value::from_object(object));
  const std::size_t stored = header->stored_content().size();
  EXPECT_EQ(run("p.GetSourceKind()").to_long(), static_cast<int>(Source_kind::unresolved));
  EXPECT_TRUE(run("p.GetTreeDefinition() Is Nothing").to_bool());

  // bad arguments raise and build nothing
  for (const char* call : {"p.SetTreeDefinition(5)", "p.SetTreeDefinition(Road)", "p.SetTreeDefinition(\"x\")",
                           "p.SetTreeDefinition()", "p.SetTreeDefinition(t, t)"})
    EXPECT_THROW(run(call), basic_exeption) << call;
  EXPECT_EQ(run("p.SetTreeDefinition(Nothing)").to_long(), 0);
  EXPECT_EQ(run("p.GetSourceKind()").to_long(), static_cast<int>(Source_kind::unresolved));
  EXPECT_TRUE(run("p.GetTreeDefinition() Is Nothing").to_bool());
  EXPECT_EQ(header->stored_content().size(), stored);
  EXPECT_TRUE(thread_update_queue().pending().empty());

  run("t.SetGroupExpression(1, \"self.Kind\")");
  EXPECT_EQ(run("p.SetTreeDefinition(t)").to_long(), 1);
  EXPECT_EQ(run("p.GetSourceKind()").to_long(), static_cast<int>(Source_kind::tree_definition));
  EXPECT_EQ(run("p.GetTreeDefinition().GetGroupExpression(1)").to_string(), "self.Kind");
  EXPECT_EQ(own.contract().root.get(), activity);
  EXPECT_EQ(queued_for(second.get()), std::vector<std::uint32_t>{presentation_refresh::tree});
  EXPECT_EQ(header->stored_content().size(), stored + 1);  // stored under a key of its own
  settle();

  // set again: the same definition changed, nothing new stored
  run("t.SetGroupExpression(1, \"self.Location.Name\")");
  EXPECT_EQ(run("p.SetTreeDefinition(t)").to_long(), 1);
  EXPECT_EQ(header->stored_content().size(), stored + 1);
  settle();

  // what a refresh resolves anew: the source is resolved again as the definition
  Presentation_resolver derived_from(own.contract(), library, *store, evaluator);
  Contract_ptr fresh = derived_from.derive_contract(derive_mask::source | derive_mask::columns | derive_mask::presentation);
  Presentation_resolver again(*fresh.get(), library, *store, evaluator);
  EXPECT_EQ(fresh->source_kind, Source_kind::unresolved);
  EXPECT_EQ(again.get_source_kind(), Source_kind::tree_definition);
  EXPECT_EQ(fresh->root.get(), activity);
  iData_set* rows = again.get_data_set();
  ASSERT_NE(rows, nullptr);
  rows->collect_data();
  std::vector<std::string> groups;
  for (const Group_record& g : rows->groups())
    if (!g.removed && g.parent < 0) groups.push_back(g.value);
  EXPECT_EQ(groups, top_groups(*first));  // grouped by location as the road's window
  interpreter.SetValue("q", basic_value::from_object(build_tree_preview(*again.get_auto_code())));
  EXPECT_EQ(run("q.GetGroupExpression(1)").to_string(), "self.Location.Name");
  // a source named anew replaces it
  fresh->set_source(store->GetQItem("Road"));
  Contract_ptr renamed = again.derive_contract(derive_mask::source);
  EXPECT_EQ(Presentation_resolver(*renamed.get(), library, *store, evaluator).get_source_kind(),
            Source_kind::member_collection);
  interpreter.SetValue("p", basic_value());
}

// A histogram's tree definition is built over the root item also where the
// source had instructions: the object's window shows the road's activities
// as kind 5 by it, its other window and the source's own instructions stay,
// and a source named anew is resolved as before.
TEST_F(Gui_presentations, HistogramTreeDefinitionReplacesAResolvedSourceOverTheRootItem) {
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  auto* object = dynamic_cast<Presentation_script_object*>(interpreter.GetValue("p").object().get());
  ASSERT_NE(object, nullptr);
  Presentation_header* header = library.get_presentation(Presentation_signature_string(by_location));
  ASSERT_NE(header, nullptr);
  qItem* road = store->GetQItem("Road");
  ASSERT_EQ(second->table().contract()->source_kind, Source_kind::member_collection);
  const std::string source_key = second->table().contract()->auto_code->key;
  const std::vector<std::string> by_place = top_groups(*second);
  ASSERT_GT(by_place.size(), 2u);
  // the stored instructions (the windows' view state is stored beside them)
  const auto instructions = [&] {
    return std::ranges::count_if(header->stored_content(),
                                 [](const auto& entry) { return entry->kind == component_kind::auto_collector; });
  };
  const auto stored = instructions();
  const auto stored_group = [&](const std::string& key) {
    const int i = find_present_index(header->stored_content(), component_kind::auto_collector, key);
    if (i < 0) return std::string("none");
    const auto& code =
        static_cast<const Auto_collector_instructions&>(*header->stored_content()[static_cast<std::size_t>(i)]);
    interpreter.SetValue("s", basic_value::from_object(build_tree_preview(code)));
    return run("s.GetGroupExpression(1)").to_string();
  };
  ASSERT_EQ(stored_group(source_key), "self.Location.Name");
  interpreter.SetValue("t", run("p.GetTreeDefinition()"));
  ASSERT_TRUE(interpreter.GetValue("t").is_object());

  // bad arguments raise and change nothing; Nothing sets nothing
  for (const char* call : {"p.SetTreeDefinitionForHistogram(5)", "p.SetTreeDefinitionForHistogram(Road)",
                           "p.SetTreeDefinitionForHistogram(\"x\")", "p.SetTreeDefinitionForHistogram()",
                           "p.SetTreeDefinitionForHistogram(t, t)"})
    EXPECT_THROW(run(call), basic_exeption) << call;
  EXPECT_EQ(run("p.SetTreeDefinitionForHistogram(Nothing)").to_long(), 0);
  // rows of a type the store does not know: nothing built, the source stays
  iTree_definition unknown;
  unknown.row_type = "NoSuchType";
  unknown.group_by = {"self.Kind"};
  interpreter.SetValue("u", basic_value::from_object(std::make_shared<Tree_definition_container>(unknown)));
  EXPECT_EQ(run("p.SetTreeDefinitionForHistogram(u)").to_long(), 0);
  EXPECT_EQ(object->contract()->auto_code->key, source_key);
  EXPECT_EQ(run("p.GetSourceKind()").to_long(), static_cast<int>(Source_kind::member_collection));
  EXPECT_EQ(instructions(), stored);
  EXPECT_TRUE(thread_update_queue().pending().empty());

  // while the object holds its refreshes, the histogram's still reaches the windows
  run("t.SetGroupExpression(1, \"self.Kind\")");
  {
    Presentation_refresh_hold hold(object);
    EXPECT_EQ(run("p.SetTreeDefinitionForHistogram(t)").to_long(), 1);
  }
  EXPECT_EQ(run("p.GetSourceKind()").to_long(), static_cast<int>(Source_kind::tree_definition));
  EXPECT_EQ(run("p.GetTreeDefinition().GetGroupExpression(1)").to_string(), "self.Kind");
  EXPECT_EQ(queued_for(first.get()), std::vector<std::uint32_t>{presentation_refresh::tree});
  EXPECT_EQ(queued_for(second.get()), std::vector<std::uint32_t>{presentation_refresh::tree});
  EXPECT_EQ(instructions(), stored + 1);  // under a key of its own
  const std::string tree_key = object->contract()->auto_code->key;
  EXPECT_NE(tree_key, source_key);
  EXPECT_EQ(stored_group(tree_key), "self.Kind");
  EXPECT_EQ(stored_group(source_key), "self.Location.Name");
  settle();

  // the object's window collects the road's activities by the definition;
  // the other window keeps its source and its instructions
  const Presentation_contract* shown = second->table().contract();
  EXPECT_EQ(shown->source_kind, Source_kind::tree_definition);
  EXPECT_EQ(shown->root.get(), road);
  EXPECT_EQ(top_groups(*second), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(first->table().contract()->source_kind, Source_kind::member_collection);
  EXPECT_EQ(top_groups(*first), by_place);
  second->refresh();  // a refresh of its own keeps it
  settle();
  EXPECT_EQ(second->table().contract()->source_kind, Source_kind::tree_definition);
  EXPECT_EQ(top_groups(*second), (std::vector<std::string>{"0", "1"}));

  // built again over the kind-5 source: the same key, nothing new stored
  interpreter.SetValue("p", run("gui.GetActivePresentation()"));
  run("t.SetGroupExpression(1, \"self.Location.Name\")");
  EXPECT_EQ(run("p.SetTreeDefinitionForHistogram(t)").to_long(), 1);
  EXPECT_EQ(instructions(), stored + 1);
  EXPECT_EQ(stored_group(tree_key), "self.Location.Name");
  settle();
  EXPECT_EQ(second->table().contract()->source_kind, Source_kind::tree_definition);
  EXPECT_EQ(top_groups(*second), by_place);

  // a source named anew: the collection again, by its own instructions
  Property_path_evaluator evaluator;
  interpreter.SetValue("p", run("gui.GetActivePresentation()"));
  auto* now = dynamic_cast<Presentation_script_object*>(interpreter.GetValue("p").object().get());
  ASSERT_NE(now, nullptr);
  ASSERT_EQ(now->contract(), second->table().contract());
  Presentation_resolver from(*now->contract(), library, *store, evaluator);
  Contract_ptr renamed = from.derive_contract(derive_mask::source);
  renamed->set_source(road);
  Presentation_resolver again(*renamed.get(), library, *store, evaluator);
  EXPECT_EQ(again.get_source_kind(), Source_kind::member_collection);
  ASSERT_NE(again.get_auto_code(), nullptr);
  EXPECT_EQ(again.get_auto_code()->key, source_key);

  interpreter.SetValue("p", basic_value());
}

// A named preset of the presentation becomes its columns; the windows
// showing it take the new columns.
TEST_F(Gui_presentations, LoadColumnsFromPresetTakesTheNamedPreset) {
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  Presentation_header* header = library.get_presentation(Presentation_signature_string(by_location));
  ASSERT_NE(header, nullptr);
  ASSERT_NE(second->table().contract()->preset, nullptr);
  Column_preset_definition narrow = *second->table().contract()->preset;
  ASSERT_GT(narrow.columns.size(), 1u);
  narrow.columns.pop_back();
  narrow.columns[0].width = 1234;
  store_column_preset_copy(*header, narrow, "Narrow");
  const std::size_t stored = header->stored_content().size();

  EXPECT_EQ(run("p.LoadColumnsFromPreset(\"No such preset\")").to_long(), 0);
  EXPECT_TRUE(thread_update_queue().pending().empty());
  EXPECT_EQ(run("p.LoadColumnsFromPreset(\"Narrow\")").to_long(), 1);
  EXPECT_EQ(header->stored_content().size(), stored);  // the stored ones stay as they are
  EXPECT_EQ(queued_for(first.get()), std::vector<std::uint32_t>{presentation_refresh::columns});
  EXPECT_EQ(queued_for(second.get()), std::vector<std::uint32_t>{presentation_refresh::columns});
  settle();
  for (Spreadsheet_frame* f : {first.get(), second.get()}) {
    const Column_preset_definition* shown = f->table().presenter()->column_preset();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->columns.size(), narrow.columns.size());
    EXPECT_EQ(shown->columns[0].width, 1234);
  }
}

// Columns sets and settings handed out, edited and handed back: saved under a
// name, set with or without telling the windows, refused without a window.
TEST_F(Gui_presentations, ColumnsSetsAndSettingsGoBackAndForth) {
  const auto find = [&] { interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")")); };
  find();
  Presentation_header* header = library.get_presentation(Presentation_signature_string(by_location));
  ASSERT_NE(header, nullptr);
  const std::string key = column_preset_key(0, {});
  interpreter.SetValue("cs", run("p.GetColumnsSet()"));
  ASSERT_TRUE(interpreter.GetValue("cs").is_object());
  const auto shown = [&](Spreadsheet_frame& f) { return f.table().presenter()->column_preset(); };
  EXPECT_EQ(static_cast<std::size_t>(run("cs.Count").to_long()), shown(*second)->columns.size());
  EXPECT_EQ(run("cs.GetColumnName(0)").to_string(), "Name");
  const std::int32_t width = shown(*second)->columns[0].width;
  EXPECT_EQ(run("cs.GetColumnWidth(0)").to_long(), width);
  run("cs.SetColumnWidth(0, 2345)");
  run("cs.SetColumnVisible(1, False)");
  EXPECT_FALSE(run("cs.IsColumnVisible(1)").to_bool());

  // saved under a name: stored beside the presentation's own, the windows keep theirs
  EXPECT_EQ(run("p.SaveColumnsAsPreset(cs, \"Mine\")").to_long(), 1);
  const int saved = find_column_preset_by_name(header->stored_content(), key, "Mine");
  ASSERT_GE(saved, 0);
  EXPECT_EQ(static_cast<const Column_preset_definition&>(*header->stored_content()[static_cast<std::size_t>(saved)])
                .columns[0].width,
            2345);
  EXPECT_EQ(queued_for(second.get()), std::vector<std::uint32_t>{presentation_refresh::columns});
  settle();
  EXPECT_EQ(shown(*second)->columns[0].width, width);

  // set: every window shows the columns
  find();
  EXPECT_EQ(run("p.SetColumnsSet(cs)").to_long(), 1);
  EXPECT_EQ(queued_for(first.get()), std::vector<std::uint32_t>{presentation_refresh::columns});
  settle();
  for (Spreadsheet_frame* f : {first.get(), second.get()}) {
    EXPECT_EQ(shown(*f)->columns[0].width, 2345);
    EXPECT_FALSE(shown(*f)->columns[1].visible);
  }
  // set without invalidating: in use and stored, no window told
  find();
  run("cs.SetColumnWidth(0, 3456)");
  EXPECT_EQ(run("p.SetColumnsSet(cs, False)").to_long(), 1);
  EXPECT_TRUE(thread_update_queue().pending().empty());
  for (const Component_array* a : {&header->current_content(), &header->stored_content()}) {
    const int i = find_present_index(*a, component_kind::columns_preset, key);
    ASSERT_GE(i, 0);
    EXPECT_EQ(static_cast<const Column_preset_definition&>(*(*a)[static_cast<std::size_t>(i)]).columns[0].width, 3456);
  }

  // the settings: the windows take them
  interpreter.SetValue("s", run("p.GetGeneralSettings()"));
  EXPECT_EQ(run("s.GetExpression(9)").to_string(), "<none>");
  EXPECT_EQ(run("s.GetExpression(4711)").to_string(), "");
  run("s.SetExpression(9, \"(no place)\")");
  EXPECT_EQ(run("p.SetGeneralSettings(s)").to_long(), 1);
  EXPECT_EQ(second->table().contract()->settings->expressions.at(9), "(no place)");
  EXPECT_EQ(queued_for(second.get()), std::vector<std::uint32_t>{presentation_refresh::tree});
  settle();

  // an object no window shows changes nothing
  auto lone = std::make_shared<Presentation_script_object>(second->table().presentation_info(), 0);
  interpreter.SetValue("lone", basic_value::from_object(lone));
  run("cs.SetColumnWidth(0, 999)");
  EXPECT_EQ(run("lone.SetColumnsSet(cs)").to_long(), 0);
  EXPECT_EQ(run("lone.SetGeneralSettings(s)").to_long(), 0);
  EXPECT_EQ(run("lone.SaveColumnsAsPreset(cs, \"Other\")").to_long(), 0);
  EXPECT_LT(find_column_preset_by_name(header->stored_content(), key, "Other"), 0);
  EXPECT_TRUE(thread_update_queue().pending().empty());

  for (const char* call : {"p.SetColumnsSet(s)", "p.SetGeneralSettings(cs)", "p.SetColumnsSet(5)",
                           "cs.GetColumnName(99)", "cs.GetColumnName(-1)", "cs.SetColumnWidth(0, -5)",
                           "p.GetColumnsSet(1)", "p.SaveColumnsAsPreset(cs)", "s.GetExpression()"})
    EXPECT_THROW(run(call), basic_exeption) << call;
}

// An id filter that names items limits the rows of the window to them; an
// empty one lets every item in again.
TEST_F(Gui_presentations, AnIdFilterLimitsTheRowsToTheItemsItNames) {
  const auto find = [&] { interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")")); };
  const qItem* a11 = store->GetQItem("A11");
  const qItem* a12 = store->GetQItem("A12");
  ASSERT_TRUE(a11 && a12);
  const auto shows = [&](Spreadsheet_frame& f, const qItem* item) {
    return f.table().contract()->data_set->contains(*item);
  };
  ASSERT_TRUE(shows(*second, a12));
  find();
  interpreter.SetValue("f", run("p.GetIdPresentationFilter()"));
  EXPECT_EQ(run("f.Count").to_long(), 0);
  run("f.Add(A11)");
  run("f.Add(A11)");
  EXPECT_EQ(run("f.Count").to_long(), 1);
  EXPECT_TRUE(run("f.Contains(A11)").to_bool());
  EXPECT_FALSE(run("f.Contains(A12)").to_bool());
  EXPECT_EQ(run("p.SetIdPresentationFilter(f)").to_long(), 1);
  EXPECT_EQ(queued_for(first.get()), std::vector<std::uint32_t>{presentation_refresh::tree});
  EXPECT_EQ(queued_for(second.get()), std::vector<std::uint32_t>{presentation_refresh::tree});
  settle();
  // the object's window collects anew with it (another window keeps the
  // filter its contract holds until it opens the presentation anew)
  EXPECT_TRUE(shows(*second, a11));
  EXPECT_FALSE(shows(*second, a12));
  find();
  interpreter.SetValue("g", run("p.GetIdPresentationFilter()"));
  EXPECT_TRUE(run("g.Contains(A11)").to_bool());
  run("g.Remove(A11)");
  run("p.SetIdPresentationFilter(g)");
  settle();
  EXPECT_TRUE(shows(*second, a12));
  for (const char* call : {"f.Add(5)", "f.Add()", "f.Contains(Nothing)", "p.SetIdPresentationFilter(Road)"})
    EXPECT_THROW(run(call), basic_exeption) << call;
}

// A Basic object of a type whose methods are in the loaded modules.
class Typed_object final : public Basic_object {
public:
  explicit Typed_object(std::string type) : m_type(std::move(type)) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return m_type; }

private:
  std::string m_type;
};

// The custom colours are emptied and the tools object's third method fills
// them; without that method they stay empty.
TEST_F(Gui_presentations, SetupColorPaletteHasTheToolsFillTheCustomColours) {
  interpreter.runtime().load_module("PaletteTools", R"(
Method Palette::Op0()
End Method
Method Palette::Op1()
End Method
Method Palette::Op2(colours)
  colours.Add(255, "Red")
  colours.Add(65280, "Green")
  colours.UserMode = 1
End Method
Method Short::Op0()
End Method
Method Short::Op1(colours)
  colours.Add(255, "Red")
End Method
Method Hidden::Op0()
End Method
Method Hidden::Op1()
End Method
Private Method Hidden::Op2(colours)
  colours.Add(255, "Red")
End Method
Method Failing::Op0()
End Method
Method Failing::Op1()
End Method
Method Failing::Op2(colours)
  colours.Add(-1, "Bad")
End Method
)");
  Custom_color_definition_set& set = custom_color_set();
  struct Case {
    const char* tools;  // the type of "kavraTools", none when null
    std::size_t colours;
  } cases[] = {{nullptr, 0}, {"Short", 0}, {"Hidden", 0}, {"Palette", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tools ? c.tools : "no tools");
    set.remove_all();
    set.add({0x123456, "left over"});
    if (c.tools)
      interpreter.runtime().set_variable("kavraTools", basic_value::from_object(std::make_shared<Typed_object>(c.tools)));
    run("gui.SetupColorPalette()");
    EXPECT_EQ(set.get_elements_no(), c.colours);
  }
  EXPECT_EQ(set.definitions(), (std::vector<Custom_color_definition>{{255, "Red"}, {65280, "Green"}}));
  EXPECT_EQ(set.get_user_mode(), 1);
  // a failure in the tools' code reaches the caller
  interpreter.runtime().set_variable("kavraTools", basic_value::from_object(std::make_shared<Typed_object>("Failing")));
  EXPECT_THROW(run("gui.SetupColorPalette()"), basic_exeption);
  EXPECT_THROW(run("gui.SetupColorPalette(1)"), basic_exeption);
  set.remove_all();
  set.set_user_mode(0);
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

// A root item a script sets names itself in the settings and, once the
// windows collect anew, the rows are its collection's alone; the settings
// keep it when the project is saved and opened again.
TEST_F(Gui_presentations, SetRootItemStartsTheRowsAtTheItemAndIsKept) {
  qType* project_type = store->GetEntityType("Project");
  ASSERT_NE(project_type, nullptr);
  qItem* bridge = store->create_item(*project_type, "Bridge");
  ASSERT_NE(bridge, nullptr);
  const std::size_t activities = static_cast<std::size_t>(bridge->GetType().get_property_index("Activities"));
  ASSERT_TRUE(store->collection_insert(*bridge, activities, 0,
                                       {store->GetQItem("A11")->GetId(), store->GetQItem("A21")->GetId()}));
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  const std::string all_rows = second->table().export_text();
  ASSERT_NE(all_rows.find("Site clearing, section 1"), std::string::npos);

  run("p.SetRootItem(Bridge)");
  EXPECT_TRUE(thread_update_queue().pending().empty());  // no refresh of its own
  const Presentation_contract* contract = second->table().contract();
  EXPECT_EQ(contract->root_item.get(), bridge);
  ASSERT_NE(contract->settings, nullptr);
  EXPECT_EQ(get_root_item_id(*contract->settings), static_cast<std::int32_t>(bridge->GetId().number));
  EXPECT_EQ(get_root_item_type_id(*contract->settings), project_type->GetId());
  // the settings keep what they had besides
  interpreter.SetValue("s", run("p.GetGeneralSettings()"));
  EXPECT_EQ(run("s.GetExpression(9)").to_string(), "<none>");
  EXPECT_EQ(run("s.GetExpression(14)").to_long(), static_cast<std::int64_t>(bridge->GetId().number));

  // a refresh collects from the root item: two activities in two groups
  EXPECT_EQ(run("p.SetGeneralSettings(s)").to_long(), 1);
  settle();
  const Presentation_contract* now = second->table().contract();
  EXPECT_EQ(now->root.get(), bridge);
  EXPECT_EQ(shown_rows(*second), 4u);
  // the refresh gave the window a new contract: the object of the one it shows now
  interpreter.SetValue("p", run("gui.GetActivePresentation()"));
  const std::string rows = run("p.ExportToString()").to_string();
  EXPECT_NE(rows.find("Site clearing, section 1"), std::string::npos);
  EXPECT_EQ(rows.find(store->GetQItem("A12")->get_property_str("Name")), std::string::npos);
  EXPECT_EQ(run("p.GetRootType()").to_string(), "Project");

  // saved with the project and read again
  std::string error;
  ASSERT_TRUE(library.save_state_to_store(*store, error)) << error;
  std::unique_ptr<qStore> reopened = kernel_test::saved_and_reopened(*store, error);
  ASSERT_TRUE(reopened) << error;
  Presentation_library again;
  ASSERT_GE(again.load_from_store(*reopened, nullptr), 1u);
  Presentation_header* header = again.get_presentation(Presentation_signature_string(by_location));
  ASSERT_NE(header, nullptr);
  const auto* kept = dynamic_cast<const General_spreadsheet_presentation_settings*>(
      find_or_clone(*header, again, component_kind::general_settings, General_spreadsheet_presentation_settings{}.key));
  ASSERT_NE(kept, nullptr);
  const qItem* root = find_root_item(*reopened, get_root_item_type_id(*kept), get_root_item_id(*kept));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetName(), "Bridge");
  // the settings of the text are still there beside it
  ASSERT_NE(kept->get_expression_def(9), nullptr);
  EXPECT_EQ(*kept->get_expression_def(9), "<none>");

  // Nothing takes the root item away again
  run("p.SetRootItem(Nothing)");
  EXPECT_EQ(second->table().contract()->root_item.get(), nullptr);
  EXPECT_EQ(get_root_item_id(*second->table().contract()->settings), 0);
}

TEST_F(Gui_presentations, SetRootItemRefusesWhatIsNoLiveItem) {
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  qItem* a13 = store->GetQItem("A13");
  interpreter.SetValue("gone", run("A13"));
  ASSERT_TRUE(store->delete_item(*a13));
  for (const char* call : {"p.SetRootItem(5)", "p.SetRootItem(\"Road\")", "p.SetRootItem()",
                           "p.SetRootItem(Road, Road)", "p.SetRootItem(gone)"})
    EXPECT_THROW(run(call), basic_exeption) << call;
  EXPECT_EQ(second->table().contract()->root_item.get(), nullptr);
  // an object without a contract takes the item and does nothing with it
  Presentation_info none;
  interpreter.SetValue("lone", basic_value::from_object(std::make_shared<Presentation_script_object>(none, 0)));
  EXPECT_NO_THROW(run("lone.SetRootItem(Road)"));
}

// The row attributes the table keeps (a row's height among them) read
// through Basic, by the item a row shows.
TEST_F(Gui_presentations, GridRowAttributesSetReadsTheRowsAttributes) {
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  interpreter.SetValue("a", run("p.GetGridRowAttributesSet()"));
  EXPECT_EQ(run("TypeName(a)").to_string(), "GridRowAttributesSet");
  EXPECT_EQ(run("a.Count").to_long(), 0);
  EXPECT_FALSE(run("a.Contains(A11)").to_bool());

  const Presentation_info info = second->table().presentation_info();
  std::optional<Presentation_resolver> r = info.resolver();
  ASSERT_TRUE(r);
  const iData_set& set = *second->table().contract()->data_set;
  Index_cursor at;
  ASSERT_TRUE(set.find_entry(*store->GetQItem("A11"), at));
  ASSERT_TRUE(r->set_grid_row_attribute(grid_row_key(set, *at.item()), 0x10042));
  interpreter.SetValue("a", run("p.GetGridRowAttributesSet()"));
  EXPECT_EQ(run("a.Count").to_long(), 1);
  EXPECT_TRUE(run("a.Contains(A11)").to_bool());
  EXPECT_EQ(run("a.GetAttribute(A11)").to_long(), 0x10042);
  EXPECT_EQ(run("a.GetRowHeight(A11)").to_long(), 0x42 * 10);
  EXPECT_EQ(run("a.GetAttribute(A12)").to_long(), 0);
  EXPECT_EQ(run("a.GetRowHeight(A12)").to_long(), 0);
  for (const char* call : {"a.GetAttribute(5)", "a.GetAttribute()", "a.Contains(Nothing)", "p.GetGridRowAttributesSet(1)"})
    EXPECT_THROW(run(call), basic_exeption) << call;
  Presentation_info none;
  interpreter.SetValue("lone", basic_value::from_object(std::make_shared<Presentation_script_object>(none, 0)));
  EXPECT_TRUE(run("lone.GetGridRowAttributesSet()").is_object());
  EXPECT_EQ(run("lone.GetGridRowAttributesSet()").object(), nullptr);
}

// A path of items made and filled by a script; what is no live item is
// refused and leaves the path as it was.
TEST_F(Gui_presentations, ItemsPathIsMadeAndFilledByBasic) {
  interpreter.SetValue("path", run("New ItemsPath"));
  EXPECT_EQ(run("TypeName(path)").to_string(), "ItemsPath");
  EXPECT_EQ(run("path.Count").to_long(), 0);
  run("path.Add(Road)");
  run("path.Add(A11)");
  EXPECT_EQ(run("path.Count").to_long(), 2);
  EXPECT_TRUE(run("path(1) Is Road").to_bool());
  EXPECT_EQ(run("path(2).Name").to_string(), store->GetQItem("A11")->get_property_str("Name"));
  const auto* path = dynamic_cast<const iItems_path*>(interpreter.GetValue("path").object().get());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->get_path_length(), 2u);
  EXPECT_EQ(path->get_element(0), store->GetQItem("Road"));
  EXPECT_EQ(path->get_element(1), store->GetQItem("A11"));
  EXPECT_EQ(path->get_element(2), nullptr);
  EXPECT_EQ(run("(New ItemsPath).Count").to_long(), 0);  // each New is a path of its own

  qItem* a13 = store->GetQItem("A13");
  interpreter.SetValue("gone", run("A13"));
  ASSERT_TRUE(store->delete_item(*a13));
  for (const char* call :
       {"path.Add(5)", "path.Add(\"A12\")", "path.Add(Nothing)", "path.Add()", "path.Add(A12, A12)", "path.Add(gone)"})
    EXPECT_THROW(run(call), basic_exeption) << call;
  EXPECT_EQ(run("path.Count").to_long(), 2);
}

// ExpandAndSelect on a presentation whose rows are the road's activities
// themselves: the path's item is found and the window makes its row
// current; a path that is not there asks nothing; what is no path raises.
TEST_F(Gui_presentations, ExpandAndSelectSelectsTheLastItemOfAPathFound) {
  std::string text = store->GetQItem("ActivitiesByLocation")->get_property_str("Text");
  // its group line taken out
  const std::size_t at = text.find("group \"self.Location.Name\"");
  ASSERT_NE(at, std::string::npos);
  text.erase(at, text.find('\n', at) + 1 - at);
  std::string error;
  ASSERT_TRUE(library.add_stored("Activities of the road", text, error)) << error;
  auto flat = std::make_unique<Spreadsheet_frame>(host);
  flat->table().set_interpreter(&interpreter);
  flat->set_view_rect({0, 0, 800, 600});
  ASSERT_TRUE(flat->open_presentation(library, *store, "Activities of the road", store->GetQItem("Road")));
  flat->activate();
  settle();
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities of the road\")"));
  interpreter.SetValue("grouped", run("gui.FindActivePresentation(\"Activities by location\")"));
  const std::size_t rows = shown_rows(*flat);
  ASSERT_GT(rows, 2u);
  const Presentation_contract* contract = flat->table().contract();
  qItem* wanted = store->GetQItem("A23");

  interpreter.SetValue("path", run("New ItemsPath"));
  run("path.Add(A23)");
  run("p.ExpandAndSelect(path)");
  EXPECT_EQ(contract->get_mode_flags(), contract_option::start_from_item);
  EXPECT_EQ(contract->start_item.get(), wanted);
  EXPECT_EQ(queued_for(flat.get()), std::vector<std::uint32_t>{presentation_refresh::select_after_refresh});
  EXPECT_TRUE(queued_for(second.get()).empty());  // not a host of this object
  settle();
  const Tree_data_item* current = flat->table().presenter()->sheet().get_selected_index_entry().item();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->item, wanted);
  EXPECT_EQ(shown_rows(*flat), rows);

  // paths not found: nothing is asked of any window, no row changes
  run("grouped.CollapseAll()");
  settle();
  qItem* a13 = store->GetQItem("A13");
  const struct Case {
    const char* name;
    const char* presentation;
    std::vector<const char*> items;
  } cases[] = {
      {"an item's row has nothing below it", "p", {"A11", "A12"}},
      {"an item no row shows", "p", {"Road"}},
      {"an empty path", "p", {}},
      {"an activity asked at the level of the location groups", "grouped", {"A11"}},
      {"a deleted item", "p", {"A13"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    interpreter.SetValue("path", run("New ItemsPath"));
    for (const char* item : c.items) run(std::string("path.Add(") + item + ")");
    if (std::string(c.items.empty() ? "" : c.items[0]) == "A13" && !a13->is_deleted()) {
      ASSERT_TRUE(store->delete_item(*a13));
      settle();
    }
    const std::size_t flat_rows = shown_rows(*flat), groups = shown_rows(*second);
    const qItem* selecting = contract->start_item.get();
    const std::uint32_t mode = contract->get_mode_flags();
    run(std::string(c.presentation) + ".ExpandAndSelect(path)");
    EXPECT_TRUE(thread_update_queue().pending().empty());
    EXPECT_EQ(contract->start_item.get(), selecting);
    EXPECT_EQ(contract->get_mode_flags(), mode);
    EXPECT_EQ(shown_rows(*flat), flat_rows);
    EXPECT_EQ(shown_rows(*second), groups);
  }
  EXPECT_NO_THROW(run("p.ExpandAndSelect(Nothing)"));
  for (const char* call : {"p.ExpandAndSelect(5)", "p.ExpandAndSelect(\"A11\")", "p.ExpandAndSelect(A11)",
                           "p.ExpandAndSelect()", "p.ExpandAndSelect(path, path)"})
    EXPECT_THROW(run(call), basic_exeption) << call;
  EXPECT_TRUE(thread_update_queue().pending().empty());
  // an object without a contract takes the path and does nothing
  Presentation_info none;
  interpreter.SetValue("lone", basic_value::from_object(std::make_shared<Presentation_script_object>(none, 0)));
  EXPECT_NO_THROW(run("lone.ExpandAndSelect(path)"));
  flat.reset();
}

// The sample's table by location: its group rows carry their locations, so a
// path of a location and one of its activities is found through a closed group.
TEST_F(Gui_presentations, ExpandAndSelectOpensALocationsGroupOfTheSampleAndSelectsItsActivity) {
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  const Presentation_contract* contract = second->table().contract();
  ASSERT_NE(contract, nullptr);
  run("p.CollapseAll()");
  settle();
  const std::size_t closed = shown_rows(*second);
  ASSERT_GT(closed, 2u);
  qItem* a23 = store->GetQItem("A23");
  ASSERT_NE(a23, nullptr);
  ASSERT_EQ(a23->get_property_item("Location"), store->GetQItem("L2"));
  interpreter.SetValue("path", run("New ItemsPath"));
  run("path.Add(L2)");
  run("path.Add(A23)");
  run("p.ExpandAndSelect(path)");
  EXPECT_EQ(contract->get_mode_flags(), contract_option::start_from_item);
  EXPECT_EQ(contract->start_item.get(), a23);
  // the opened group's rows are told first, then the selection
  const std::vector<std::uint32_t> codes = queued_for(second.get());
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), presentation_refresh::select_after_refresh);
  settle();
  const Tree_data_item* current = second->table().presenter()->sheet().get_selected_index_entry().item();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->item, a23);
  // L2's group alone opened: its six activities are shown
  EXPECT_EQ(shown_rows(*second), closed + 6);
  EXPECT_EQ(second->table().export_text().find("Site clearing, section 1"), std::string::npos);

  // an activity of another location: L3's group opens on the way, nothing is asked
  const auto group_open = [&](const char* name) {
    const qItem* item = store->GetQItem(name);
    Index_set& rows = second->table().contract()->data_set->get_active_set();
    Index_cursor at;
    for (bool any = rows.first(at); any && at.item(); any = at.step_next(at))
      if (at.item()->is_group_entry() && at.item()->item == item) return !(at.item()->flags & tree_flags::collapsed);
    return false;
  };
  EXPECT_TRUE(group_open("L2"));
  EXPECT_FALSE(group_open("L3"));
  // the window's rows were collected anew: the presentation as it is now
  interpreter.SetValue("p", run("gui.FindActivePresentation(\"Activities by location\")"));
  const Presentation_contract* now = second->table().contract();
  const qItem* selecting = now->start_item.get();
  interpreter.SetValue("path", run("New ItemsPath"));
  run("path.Add(L3)");
  run("path.Add(A23)");
  run("p.ExpandAndSelect(path)");
  EXPECT_TRUE(queued_for(second.get()).empty() ||
              queued_for(second.get()).back() != presentation_refresh::select_after_refresh);
  EXPECT_EQ(now->start_item.get(), selecting);
  EXPECT_TRUE(group_open("L3"));
  settle();
  current = second->table().presenter()->sheet().get_selected_index_entry().item();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->item, a23);  // the selection stays
  // "ExpandItem" opens the group of the location it is given
  EXPECT_FALSE(group_open("L4"));
  run("p.ExpandItem(L4)");
  EXPECT_TRUE(group_open("L4"));
  EXPECT_FALSE(group_open("L5"));
}

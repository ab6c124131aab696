/*
 * Drives a Histogram_frame from its contract through compute to the filled cost or resource data,
 * and on to refreshes, root items and script access. A frame needs a contract, set directly or
 * built from a presentation name, before compute or refresh does anything. The kind in the
 * presentation settings then decides which of the two data sets is filled. Frames also register in
 * state of the thread, the assistance targets and the update queue, and must leave both when they
 * are destroyed. The later tests add a Basic interpreter, through which a project hook runs and
 * scripts reach the current histogram.
 */
#include <gtest/gtest.h>

#include "charts/histogram/fake_accumulator.h"
#include "charts/histogram/histogram_frame.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/vudure/multi_layer.h"
#include "spreadsheet/knobs/gui_script_type.h"
#include "support/sample_fixtures.h"

using histogram_test::Fake_accumulator;
using histogram_test::ints;
using kernel::Time_loc_accumulation;

namespace {

// The last setting, 43, chooses the kind: 1 fills the cost data, 4 the resource rows. The column's
// own entry 43 is separate and supplies the row label "Costs". The text must end with a line
// break, because a later test appends further setting lines to it.
const char* histogram_value = R"(columns
column TEXT "Name" 4000
expr 1 1 "self.Name"
column TEXT "Histogram" 2000
expr 0 14 "=sum self.Cost"
expr 0 43 "Costs"
expr 0 33 "1"
expr 0 45 "0 0x0000FF; 2 0x00FF00; 4 0xFF0000"
settings
collect Activity Activities
setting 43 1
)";

// Counts the redraws a frame asks for. Setting drawable to false plays a host that cannot draw at
// the moment, which must stop a refresh before it changes anything.
struct Recording_holder : Histogram_holder {
  int redraws = 0;
  bool drawable = true;
  void redraw() override { ++redraws; }
  Vu_rect get_band_rect() override { return {0, 0, 400, 100}; }
  bool can_draw() override { return drawable; }
};

struct Frame_fixture : sample_test::Road_resolver {
  Fake_accumulator acc;
  // The services carry plain pointers into the fixture and a lambda that captures it, so a frame
  // must not outlive the fixture; the tests keep their frames local. The same accumulator is
  // handed out whatever data set is asked for.
  Histogram_services services() {
    Histogram_services s;
    s.library = &library;
    s.store = store.get();
    s.evaluator = &evaluator;
    s.find_accumulator = [this](kernel::iData_set&) { return &acc; };
    return s;
  }
  // An override replaces the base SetUp, so it is called explicitly, and first. The periods start
  // at serial date 46000 and last 7 days each; three of them end at 46000 + 3 * 7 = 46021, which
  // the export test relies on.
  void SetUp() override {
    Road_resolver::SetUp();
    add("t", histogram_value);
    acc.def.set_time_periods(46000, 7, 3);
    acc.add(0, Time_loc_accumulation::spread, ints({4, 5, 6}));
  }
  // Returns the settings held by the library and not a copy, so an edit is seen by the next
  // compute of a frame that already exists. "t" must have been added before.
  kernel::General_spreadsheet_presentation_settings& settings() {
    return *library.get_presentation(kernel::Presentation_signature_string("t"))
                ->find_as<kernel::General_spreadsheet_presentation_settings>(kernel::component_kind::general_settings);
  }
};

std::vector<long> longs_of(const std::vector<variant>& values) {
  std::vector<long> out;
  for (const variant& v : values) out.push_back(v.to_long());
  return out;
}

TEST_F(Frame_fixture, KindChangeSwitchesHistogramAtTheNextComputation) {
  Histogram_frame frame(nullptr, services());
  frame.set_contract(contract);
  frame.compute({0, 0, 400, 100}, nullptr);
  EXPECT_EQ(frame.mode(), 1);
  ASSERT_FALSE(frame.cost().data().series.empty());
  EXPECT_EQ(longs_of(frame.cost().data().series[0].values), (std::vector<long>{4, 5, 6}));
  EXPECT_EQ(frame.dirty(), 0u);
  EXPECT_TRUE(frame.computed());
  ASSERT_NE(frame.accumulator_definition(), nullptr);
  // Three periods have four boundary dates.
  EXPECT_EQ(frame.accumulator_definition()->period_dates().size(), 4u);

  // The kind is changed in the settings without marking the frame dirty: compute has to notice the
  // difference by itself.
  settings().expressions[43] = "4";
  frame.compute({0, 0, 400, 100}, nullptr);
  EXPECT_EQ(frame.mode(), 4);
  ASSERT_EQ(frame.resource().data().rows.size(), 1u);
  EXPECT_EQ(frame.resource().data().rows[0].label.str(), "Costs");
  // loads 4 5 6: all above the last threshold, one bar
  ASSERT_EQ(frame.resource().data().rows[0].bars.size(), 1u);
  // The three periods are joined into a single bar, which carries 4 and not the sum 15.
  EXPECT_EQ(frame.resource().data().rows[0].bars[0].value, 4);
}

// The kinds are single values and not a set of bits: 3 is not read as 1 and 2 together but gives
// mode 0, which fills neither the cost series nor the resource rows.
TEST_F(Frame_fixture, KindOutsideTheFourShowsNothing) {
  struct Case {
    const char* kind;
    std::int32_t mode;
  } cases[] = {{"3", 0}, {"0", 0}, {"16", 0}, {"2", 2}, {"8", 8}};
  for (const Case& c : cases) {
    settings().expressions[43] = c.kind;
    Histogram_frame frame(nullptr, services());
    frame.set_contract(contract);
    frame.compute({}, nullptr);
    EXPECT_EQ(frame.mode(), c.mode) << c.kind;
    if (c.mode == 0) {
      EXPECT_TRUE(frame.cost().data().series.empty()) << c.kind;
      EXPECT_TRUE(frame.resource().data().rows.empty()) << c.kind;
    }
  }
  // no kind at all keeps the previous mode
  settings().expressions.erase(43);
  // A new frame starts with mode 0, so the previous mode that is kept here is 0. The entry is
  // erased from the settings, which is different from a kind of "0".
  Histogram_frame frame(nullptr, services());
  frame.set_contract(contract);
  frame.compute({}, nullptr);
  EXPECT_EQ(frame.mode(), 0);
}

// A detached frame marked values_only delivers the numbers and dates and stops before the
// geometry. That is why widths, lengths and start positions stay empty or zero and the calculation
// object receives no points.
TEST_F(Frame_fixture, ExportFrameFillsValuesWithoutTouchingPositions) {
  CMultiLayerCalcManager manager;
  CMultiLayerCalcObject calc(calc_layer::time_location);
  calc.SetCalcManager(&manager);
  Histogram_frame frame(nullptr, services());
  frame.set_contract(contract);
  frame.set_attached(false);
  frame.set_calc_object(&calc);
  frame.set_dirty(histogram_dirty::values_only);
  frame.compute({}, nullptr);
  const Cost_histogram_data& d = frame.cost().data();
  ASSERT_EQ(d.series.size(), 3u);  // the column's series and the two group series
  EXPECT_EQ(longs_of(d.series[0].values), (std::vector<long>{4, 5, 6}));
  EXPECT_EQ(d.histogram_period_count(), 3);
  EXPECT_TRUE(d.period_widths.empty());
  EXPECT_TRUE(d.series[0].lengths.empty());
  EXPECT_EQ(d.holder, nullptr);
  EXPECT_EQ(calc.point_count(), 0u);
  // stopped before the geometry: the set stays (with the kind change marked)
  EXPECT_EQ(frame.dirty(), histogram_dirty::values_only | histogram_dirty::mode);

  // the resource kind: bars with values and dates, no positions
  settings().expressions[43] = "4";
  frame.set_dirty(histogram_dirty::values_only);
  frame.compute({}, nullptr);
  ASSERT_EQ(frame.resource().data().rows.size(), 1u);
  const auto& bars = frame.resource().data().rows[0].bars;
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].text.str(), "4");
  EXPECT_EQ(vq_date_to_serial(bars[0].start), 46000);
  // The one bar spans the three periods, from the start of the first to the end of the last.
  EXPECT_EQ(vq_date_to_serial(bars[0].end), 46021);
  EXPECT_EQ(bars[0].start_pos, 0);
  EXPECT_EQ(calc.point_count(), 0u);
}

// The holder can draw, so the lack of a contract is the one thing that stops compute and refresh
// here. The query reports this by returning 0 and leaves the contract pointer null.
TEST_F(Frame_fixture, WithoutContractNothingIsComputedOrAnswered) {
  Recording_holder holder;
  Histogram_frame frame(&holder, services());
  frame.compute({0, 0, 10, 10}, nullptr);
  frame.refresh(true);
  EXPECT_EQ(frame.mode(), 0);
  EXPECT_EQ(holder.redraws, 0);
  Presentation_info info;
  EXPECT_EQ(frame.get_presentation_info(info), 0);
  EXPECT_EQ(info.contract, nullptr);
  frame.set_contract(contract);
  EXPECT_EQ(frame.get_presentation_info(info), 1);
  EXPECT_EQ(info.contract, contract.get());
}

TEST_F(Frame_fixture, FrameIsTheThreadsCurrentAssistanceTarget) {
  auto frame = std::make_unique<Histogram_frame>(nullptr, services());
  Histogram_frame* raw = frame.get();
  EXPECT_EQ(thread_assistance_targets().current, raw);
  EXPECT_TRUE(thread_assistance_targets().is_active(raw));
  // Clears the mark that the constructor set, to show that compute makes the frame current again.
  thread_assistance_targets().current = nullptr;
  frame->set_contract(contract);
  frame->compute({}, nullptr);
  EXPECT_EQ(thread_assistance_targets().current, raw);
  frame.reset();
  // The target list holds plain pointers, so the destructor must clear both the current mark and
  // the frame's link. From here on raw is compared as an address and must not be dereferenced.
  EXPECT_EQ(thread_assistance_targets().current, nullptr);
  EXPECT_FALSE(thread_assistance_targets().is_active(raw));
}

// Delivering the command makes the frame replace its contract with a new one that refers to the
// former as its origin, then compute and redraw once. The pointer in before stays meaningful
// because the fixture's contract still refers to the same object.
TEST_F(Frame_fixture, UpdateCommandRefreshesWithAFreshContract) {
  Recording_holder holder;
  Histogram_frame frame(&holder, services());
  frame.set_contract(contract);
  frame.compute({0, 0, 400, 100}, nullptr);
  const Presentation_contract* before = frame.contract().get();
  thread_update_queue().add_command(1, &frame);
  EXPECT_EQ(thread_update_queue().deliver_pending(), 1u);
  EXPECT_NE(frame.contract().get(), before);
  EXPECT_EQ(frame.contract()->origin.get(), before);
  EXPECT_EQ(holder.redraws, 1);
  EXPECT_EQ(longs_of(frame.cost().data().series[0].values), (std::vector<long>{4, 5, 6}));
  // a host that may not draw now refreshes nothing
  holder.drawable = false;
  const Presentation_contract* now = frame.contract().get();
  // The check of the host comes before the contract is replaced, so neither the contract nor the
  // redraw count may move.
  frame.refresh(true);
  EXPECT_EQ(frame.contract().get(), now);
  EXPECT_EQ(holder.redraws, 1);
}

// A queued command refers to its frame by plain pointer. The destructor has to withdraw it, or the
// next delivery would call a destroyed object. The other frame's command must survive and counts
// as delivered although that frame has no contract.
TEST_F(Frame_fixture, DestroyedFrameLosesItsPendingCommands) {
  auto frame = std::make_unique<Histogram_frame>(nullptr, services());
  auto other = std::make_unique<Histogram_frame>(nullptr, services());
  frame->set_contract(contract);
  thread_update_queue().add_command(1, frame.get());
  thread_update_queue().add_command(2, other.get());
  const User_assistance_interface* gone = frame.get();
  frame.reset();
  for (const Update_content_commands* b : thread_update_queue().pending()) EXPECT_NE(b->target, gone);
  EXPECT_EQ(thread_update_queue().deliver_pending(), 1u);  // only the other frame's
  EXPECT_FALSE(assistance_interface_alive(gone));
}

}  // namespace

namespace {

// The second frame is linked twice but must be counted and redrawn once, hence 2 and not 3. It has
// not been computed before, which does not keep it out of the refresh.
TEST_F(Frame_fixture, RefreshOfTheThreadsHistogramsRedrawsEachFrameOnceWithNewValues) {
  Recording_holder first_holder;
  Recording_holder second_holder;
  Histogram_frame first(&first_holder, services());
  Histogram_frame second(&second_holder, services());
  thread_assistance_targets().push_front(&second);  // a band links its frame twice
  first.set_contract(contract);
  second.set_contract(contract);
  first.compute({0, 0, 400, 100}, nullptr);
  // Changes the accumulator's memory behind the frames' backs; the new values can only show up if
  // the refresh reads the accumulator again.
  acc.memory[0] = ints({5, 6, 7});  // the store changed
  EXPECT_EQ(refresh_thread_histograms(), 2u);
  EXPECT_EQ(first_holder.redraws, 1);
  EXPECT_EQ(second_holder.redraws, 1);
  EXPECT_EQ(longs_of(first.cost().data().series[0].values), (std::vector<long>{5, 6, 7}));
  // The extra link was made by this test, so it is taken out here while the frame still exists.
  thread_assistance_targets().remove(&second);
}

}  // namespace

namespace {

// Bit 0x80000 marks a type and the low bits hold its number. Higher bits such as 0x20000 and
// 0x80000000 are masked away, so the second case still gives 220. Bit 0x40000 rules a type out
// even beside the mark: 0xC0000 contains both and gives 0.
TEST(HistogramRootType, OnlyTheFlaggedFormNamesAType) {
  struct Case {
    std::int32_t given, number;
  } cases[] = {{0x80000 | 200, 200}, {static_cast<std::int32_t>(0x80000000u | 0x80000 | 0x20000 | 220), 220},
               {0x40000 | 200, 0}, {200, 0}, {0, 0}, {0xC0000 | 200, 0}};
  for (const Case& c : cases) EXPECT_EQ(Histogram_frame::root_type_number(c.given), c.number) << std::hex << c.given;
}

// Setting 14 names a root item by its number and setting 15 the type it must have. The item
// replaces the host's root when it is found and fits the type; otherwise the host's item stays. A
// type without the mark 0x80000 is ignored, so even a wrong number there does not reject the item.
TEST_F(Frame_fixture, TheSettingsRootItemWinsOverTheHostsWhenItExists) {
  kernel::qItem* road = store->GetQItem("Road");
  kernel::qItem* activity = road->get_collection("Activities")->GetItemAtPos(0);
  ASSERT_NE(activity, nullptr);
  const auto number = [](const kernel::qItem* i) { return static_cast<std::int32_t>(i->GetId().number); };
  const std::int32_t type = activity->GetType().GetId();
  struct Case {
    const char* name;
    std::int32_t id, type_id;
    kernel::qItem* root;
  } cases[] = {
      {"no root item", 0, 0, road},
      {"the item, any type", number(activity), 0, activity},
      {"the item and its type", number(activity), 0x80000 | type, activity},
      {"a type the item is not of", number(activity), 0x80000 | (type + 1), road},
      {"an unflagged type is no type", number(activity), 0x40000 | (type + 1), activity},
      {"no such item", 0x7FFFFFF, 0, road},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = histogram_value;
    text += "setting 14 " + std::to_string(c.id) + "\nsetting 15 " + std::to_string(c.type_id) + "\n";
    // Each case is stored under its own name, so its settings cannot mix with those of an earlier
    // case.
    add(c.name, text);
    Histogram_frame frame(nullptr, services());
    frame.build_contract(c.name, road);
    ASSERT_TRUE(frame.contract());
    EXPECT_EQ(frame.contract()->presentation_name, c.name);
    EXPECT_EQ(frame.contract()->root.get(), c.root);
  }
}

}  // namespace

namespace {

// The project's tools: the method at place 1 of the type of "kavraTools" is
// the histogram's hook; it writes what it was handed into "hookLog".
const char* tools_module = R"(Dim hookLog
Method Tools::Op0()
End Method
Method Tools::Op1(bound, presentation, data, name)
  Dim b
  b = "-"
  If Not bound Is Nothing Then b = bound.Name
  hookLog = hookLog & name & "|" & b & "|" & data.Name & "|" & presentation.GetSignatureString() & ";"
End Method
Method Hidden::Op0()
End Method
Private Method Hidden::Op1(bound, presentation, data, name)
  hookLog = "ran"
End Method
Method Failing::Op0()
End Method
Method Failing::Op1(bound, presentation, data, name)
  hookLog = bound.NoSuchMember
End Method
)";

// Supplies nothing but a type name. The methods come from the script module, which declares them
// for types of that name, so "Tools", "Hidden" and "Failing" select different hooks.
class Tools_object final : public Basic_object {
public:
  explicit Tools_object(std::string type) : m_type(std::move(type)) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return m_type; }

private:
  std::string m_type;
};

// Member order matters: basic is built with a reference to interpreter and is declared after it,
// so it is destroyed first.
struct Tools_fixture : Frame_fixture {
  Viz_interpreter interpreter;
  std::unique_ptr<kernel::Basic_store> basic;
  void SetUp() override {
    // Must run first, because the Basic store below is built on the data store that the base
    // fixtures provide.
    Frame_fixture::SetUp();
    basic = std::make_unique<kernel::Basic_store>(*store, interpreter);
    interpreter.runtime().load_module("ProjectTools", tools_module);
    interpreter.SetValue("gui", basic_value());
    register_gui_script_type(interpreter);
  }
  void TearDown() override {
    // The targets belong to the thread and outlast the fixture; without this reset the next test
    // would start with the entries of this one.
    thread_assistance_targets() = Assistance_targets{};
    set_thread_interpreter(nullptr);  // the interpreter goes with the fixture
  }
  void use_tools(const char* type) {
    interpreter.runtime().set_variable("kavraTools", basic_value::from_object(std::make_shared<Tools_object>(type)));
  }
  Histogram_services with_basic() {
    Histogram_services s = services();
    s.interpreter = &interpreter;
    return s;
  }
  std::string log() { return interpreter.Evaluate("hookLog").to_string(); }
};

// The hook runs once per presentation settings, with the host's item, a
// Presentation on the new contract, the data item and the name; a contract is
// built whatever the tools are.
TEST_F(Tools_fixture, TheToolsHookRunsOncePerSettingsWithTheHostsItemsAndTheName) {
  kernel::qItem* road = store->GetQItem("Road");
  kernel::qItem* activity = road->get_collection("Activities")->GetItemAtPos(0);
  use_tools("Tools");
  Histogram_frame first(nullptr, with_basic());
  first.build_contract("t", road, activity);
  ASSERT_TRUE(first.contract());
  const std::string project = road->get_property_str("Name");
  // The fields are the name, the bound item, the data item and the signature, as Op1 joins them.
  // The data item is the road, whose Name is the project.
  const std::string once = "t|" + activity->get_property_str("Name") + "|" + project + "|t;";
  EXPECT_EQ(log(), once);
  // a second histogram on the same presentation, and the first again
  Histogram_frame second(nullptr, with_basic());
  // Neither a new frame nor a repeated build runs the hook again, so the memory of the run goes
  // with the presentation settings and not with the frame.
  second.build_contract("t", road);
  first.build_contract("t", road, activity);
  EXPECT_EQ(log(), once);
  EXPECT_TRUE(second.contract());
  // a presentation the library makes for the name gets settings of its own; no host item reads as Nothing
  second.build_contract("new presentation", road);
  second.build_contract("new presentation", road);
  EXPECT_EQ(log(), once + "new presentation|-|" + project + "|new presentation;");
}

// The result of run_tools_hook tells whether the hook was run, not whether it succeeded: the
// failing case expects true together with an error text. The case without tools must stay first,
// because use_tools sets a variable that later cases replace but do not remove.
TEST_F(Tools_fixture, WithoutACallableHookTheContractIsBuiltAndAFailingHookIsKept) {
  kernel::qItem* road = store->GetQItem("Road");
  struct Case {
    const char* name;
    const char* tools;  // null: no "kavraTools"
    const char* presentation;
    bool ran;
    bool failed;
  } cases[] = {
      {"no tools object", nullptr, "t", false, false},
      {"a private method at the hook's place", "Hidden", "t", false, false},
      {"a type with no methods", "Nothing here", "t", false, false},
      {"a failing hook", "Failing", "no settings", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The interpreter is shared by the cases, so the log is emptied before each one.
    interpreter.SetValue("hookLog", basic_value::from_string(""));
    if (c.tools) use_tools(c.tools);
    Histogram_frame frame(nullptr, with_basic());
    // Without a contract the hook is refused, also when the tools object is already in place.
    EXPECT_EQ(frame.run_tools_hook(road, road), false) << "no contract yet";
    frame.build_contract(c.presentation, road);
    ASSERT_TRUE(frame.contract());
    EXPECT_EQ(frame.contract()->presentation_name, c.presentation);
    EXPECT_EQ(frame.run_tools_hook(road, road), c.ran);
    // Also empty for the failing hook: the error arises while the right side is evaluated, before
    // anything is assigned to hookLog.
    EXPECT_EQ(log(), "");
    EXPECT_EQ(!frame.tools_error().empty(), c.failed) << frame.tools_error();
  }
}

// The histogram the user last computed or focused is the system's active
// presentation: Basic reaches it through "gui", also its resolved parts, but
// not once the frame has gone.
TEST_F(Tools_fixture, TheCurrentHistogramIsTheActivePresentationOfGui) {
  auto frame = std::make_unique<Histogram_frame>(nullptr, with_basic());
  Histogram_frame other(nullptr, with_basic());
  frame->build_contract("t", store->GetQItem("Road"));
  other.build_contract("t", store->GetQItem("Road"));
  // The other frame was constructed later and took over as current; computing this one brings it
  // back.
  frame->compute({0, 0, 400, 100}, nullptr);
  interpreter.SetValue("p", interpreter.Evaluate("gui.GetActivePresentation()"));
  // The script variable p keeps the object alive, so the plain pointer stays usable after the
  // frame is gone.
  auto* p = dynamic_cast<Presentation_script_object*>(interpreter.GetValue("p").object().get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->contract(), frame->contract().get());
  EXPECT_TRUE(p->has_host(frame.get()));
  EXPECT_EQ(interpreter.Evaluate("p.GetSignatureString()").to_string(), "t");
  EXPECT_TRUE(p->resolver().has_value());
  EXPECT_EQ(interpreter.Evaluate("p.GetRootType()").to_string(), store->GetQItem("Road")->GetType().GetName());
  EXPECT_EQ(interpreter.Evaluate("gui.DescribeActivePresentations()").to_string(), "\n1. t\n2. t");
  frame.reset();
  EXPECT_FALSE(p->resolver().has_value());
  // There is no fallback to the other frame, although it still exists and has a contract.
  EXPECT_TRUE(interpreter.Evaluate("gui.GetActivePresentation() Is Nothing").to_bool());
}

}  // namespace

// The table over a store server: edits committed through a transaction reach
// its cells and ask its holder to repaint.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/store/repository_source.h"
#include "platform/kernel/store/clipboard_data.h"
#include "platform/kernel/tree_data/clipboard_tool.h"
#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/sheet/sheet_zoom.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "spreadsheet/window/spreadsheet_table.h"
#include "spreadsheet/window/ui_delay_queue.h"
#include "support/sample_fixtures.h"
#include "support/scripted_pump.h"

using namespace kernel;

namespace {

struct Recording_holder : Spreadsheet_holder {
  int invalidated = 0;
  void invalidate_view() override { ++invalidated; }
  int data_height() const override { return 4500; }
};

class Served_table : public sample_test::Served_sample {
protected:
  void TearDown() override {
    table.detach();
    Served_sample::TearDown();
  }
  void open() { ASSERT_GT(table.attach_presentation(sample_test::road_contract(*store), library, *store), 1); }
  // The first activity row shown and its item.
  int activity_row() {
    for (int r = 0; r < table.rows().row_count(); ++r)
      if (!(table.rows().row_at(r)->node_flags & sheet_node_flag::group_row)) return r;
    return -1;
  }
  qItem* item_of(int row) { return table.presenter()->row(row).item.item; }

  Recording_holder holder;
  Spreadsheet_table table{holder};
};

TEST_F(Served_table, CommittedEditShowsInItsCellAndAsksForARepaint) {
  table.set_store_server(&server);
  open();
  const int row = activity_row();
  ASSERT_GE(row, 0);
  qItem* item = item_of(row);
  ASSERT_NE(item, nullptr);
  holder.invalidated = 0;
  edit([&] { store->set_property(*item, "Name", Property_value(std::string("Clearing, edited"))); });
  EXPECT_EQ(table.cell_text(0, row), "Clearing, edited");
  EXPECT_GT(holder.invalidated, 0);
}

// A presentation that asks for a collector thread has its rows collected on
// the worker: they show once the main thread takes the result in.
TEST_F(Served_table, RowsOfACollectorThreadShowWhenTheMainThreadTakesThemIn) {
  std::string error;
  ASSERT_TRUE(library.add_stored("Background", R"(columns
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "self.Name"
settings
setting 2 "1"
setting 9 "Nowhere"
collect Activity Activities
group "self.Location.Name"
)",
                                 error))
      << error;
  Data_set_worker worker;
  Main_thread_queue main;
  table.set_store_server(&server);
  table.set_worker_services(&worker, &main);
  table.attach_presentation(sample_test::road_contract(*store, "Background"), library, *store);
  ASSERT_TRUE(table.attached());
  ASSERT_NE(table.collection_job(), nullptr);
  worker.drain();
  holder.invalidated = 0;
  ASSERT_TRUE(main.wait(std::chrono::seconds(5)));
  main.pump();
  EXPECT_TRUE(table.collection_job()->is_installed());
  EXPECT_GT(table.presenter()->visible_rows(), 1);
  EXPECT_GT(holder.invalidated, 0);
  // the none group goes by the name the settings give it
  const iData_set& set = *table.contract()->data_set;
  int none = -1;
  for (std::size_t g = 0; g < set.groups().size(); ++g)
    if (set.groups()[g].value == "Nowhere") none = static_cast<int>(g);
  ASSERT_GE(none, 0);
  Index_cursor at;
  ASSERT_TRUE(set.find_group_entry(none, at));
  table.scroll_to(at.row_number());
  EXPECT_EQ(table.cell_text(0, 0), "Nowhere");
  // without a collector thread the rows are there at once, also with a worker
  table.attach_presentation(sample_test::road_contract(*store), library, *store);
  EXPECT_EQ(table.collection_job(), nullptr);
  EXPECT_GT(table.presenter()->visible_rows(), 1);
}

// With the worker services a numbering column's rows are counted on the
// worker and come back through the main thread.
TEST_F(Served_table, RowNumbersAreCountedOnTheWorkerOfTheTable) {
  std::string error;
  ASSERT_TRUE(library.add_stored("Numbered", R"(columns
column NUMBERING "No" 500
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "self.Name"
collect Activity Activities
group "self.Location.Name"
)",
                                 error))
      << error;
  Data_set_worker worker;
  Main_thread_queue main;
  table.set_worker_services(&worker, &main);
  table.attach_presentation(sample_test::road_contract(*store, "Numbered"), library, *store);
  ASSERT_NE(table.presenter(), nullptr);
  EXPECT_TRUE(table.presenter()->row_number_jobs().runs_jobs());
  // the auto code asks for the rows to be numbered: the refresh posts a job
  ASSERT_NE(table.contract()->auto_code, nullptr);
  table.contract()->auto_code->flag_word |= 1;
  table.attach_presentation(table.derive_contract(0), library, *store);
  Data_set_spreadsheet_presenter_with_sensors* p = table.presenter();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->row_number_jobs().collection_jobs().size(), 1u);
  worker.drain();
  ASSERT_TRUE(main.wait(std::chrono::seconds(5)));
  main.pump();
  EXPECT_TRUE(p->row_number_jobs().collection_jobs().empty());
  EXPECT_EQ(p->counted_rows(), table.total_rows());
  // a table without the services counts at once
  Recording_holder other_holder;
  Spreadsheet_table other{other_holder};
  other.attach_presentation(sample_test::road_contract(*store, "Numbered"), library, *store);
  ASSERT_NE(other.presenter(), nullptr);
  EXPECT_FALSE(other.presenter()->row_number_jobs().runs_jobs());
  other.detach();
}

TEST_F(Served_table, ServerGivenAfterTheAttachIsListenedTo) {
  open();
  table.set_store_server(&server);
  const int row = activity_row();
  qItem* item = item_of(row);
  ASSERT_NE(item, nullptr);
  edit([&] { store->set_property(*item, "Duration", Property_value(42.0)); });
  EXPECT_EQ(table.cell_text(3, row), "42");
}

TEST_F(Served_table, WithoutAServerEditsWaitForTheRefresh) {
  open();
  const int row = activity_row();
  qItem* item = item_of(row);
  ASSERT_NE(item, nullptr);
  const std::string before = table.cell_text(0, row);
  holder.invalidated = 0;
  edit([&] { store->set_property(*item, "Name", Property_value(std::string("Renamed"))); });
  EXPECT_EQ(table.cell_text(0, row), before);
  table.refresh();
  EXPECT_EQ(table.cell_text(0, row), "Renamed");
}

TEST_F(Served_table, DetachStopsListening) {
  table.set_store_server(&server);
  open();
  const int row = activity_row();
  qItem* item = item_of(row);
  ASSERT_NE(item, nullptr);
  table.detach();
  holder.invalidated = 0;
  // the detached table's sensors are no longer woken
  edit([&] { store->set_property(*item, "Name", Property_value(std::string("After detach"))); });
  EXPECT_EQ(holder.invalidated, 0);
  EXPECT_EQ(table.store_server(), &server);
}

// The frame's owner is reported again unchanged (its data server changed,
// the item did not): the table must go on following the store.
TEST_F(Served_table, SameOwnerAfterADataServerChangeKeepsTheViewLive) {
  struct Host : Spreadsheet_frame::iHost {
    void invalidate() override {}
    void scrollbars_changed() override {}
  } host;
  Spreadsheet_frame frame(host);
  frame.set_view_rect({0, 0, 600, 400});
  frame.table().set_store_server(&server);
  ASSERT_TRUE(frame.open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  thread_update_queue().deliver_pending();
  const Presentation_contract* contract = frame.table().contract();
  EXPECT_EQ(frame.on_data_server_changed(7, store->GetQItem("Road")), 0);
  EXPECT_FALSE(frame.data_server_change_pending());
  EXPECT_EQ(thread_update_queue().take_for_target(frame.update_target()), nullptr);
  EXPECT_EQ(frame.table().contract(), contract);

  int row = -1;
  for (int r = 0; r < frame.table().rows().row_count() && row < 0; ++r)
    if (!(frame.table().rows().row_at(r)->node_flags & sheet_node_flag::group_row)) row = r;
  ASSERT_GE(row, 0);
  qItem* item = frame.table().presenter()->row(row).item.item;
  ASSERT_NE(item, nullptr);
  edit([&] { store->set_property(*item, "Name", Property_value(std::string("Still followed"))); });
  EXPECT_EQ(frame.table().cell_text(0, row), "Still followed");
  frame.close_presentation();
}

// --- rows dragged to a new place ---

// A frame over the served sample whose host drags rows on a scripted pump.
class Row_drag : public sample_test::Served_sample {
protected:
  struct Host : Spreadsheet_frame::iHost {
    void invalidate() override {}
    void scrollbars_changed() override {}
    Scripted_pump* drag_pump = nullptr;
    std::unique_ptr<Drag_and_drop_tool> make_drag_tool() override {
      if (!drag_pump) return nullptr;
      auto tool = std::make_unique<Drag_and_drop_tool>();
      tool->set_message_hwnd(drag_pump);
      return tool;
    }
  };
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    host.drag_pump = &pump;
    frame.set_view_rect({0, 0, 800, 600});
    frame.table().set_store_server(&server);
    ASSERT_TRUE(frame.open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
    thread_update_queue().deliver_pending();
  }
  void TearDown() override {
    frame.close_presentation();
    Served_sample::TearDown();
  }
  qCollection& activities() { return *store->GetQItem("Road")->get_collection("Activities"); }
  std::vector<qItem*> order() {
    std::vector<qItem*> out;
    for (int i = 0; i < activities().GetItemsNo(); ++i) out.push_back(activities().GetItemAtPos(i));
    return out;
  }
  // The first two window rows after `from` that show activities of one group.
  std::pair<int, int> two_rows_of_a_group(int from = 0) {
    Data_set_spreadsheet_presenter_with_sensors& p = *frame.table().presenter();
    for (int r = from; r + 1 < p.visible_rows(); ++r)
      if (p.row(r).item.item && !p.row(r).item.is_group_entry() && p.row(r + 1).item.item &&
          !p.row(r + 1).item.is_group_entry())
        return {r, r + 1};
    return {-1, -1};
  }
  qItem* item_of(int row) { return frame.table().presenter()->row(row).item.item; }
  Vu_point centre(int row) {
    const Vu_rect r = frame.cell_client_rect(1, row);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // A press on a row, a move past the drag threshold: the drag's loop then
  // plays the pump's script.
  bool drag_from(int row, unsigned keys = 0) {
    const Vu_point at = centre(row);
    frame.on_l_button_down(at, keys);
    const bool dropped = frame.on_mouse_move({at.x, at.y + 8}, keys, true);
    frame.on_l_button_up(at, keys);
    return dropped;
  }
  Scripted_pump pump;
  Host host;
  Spreadsheet_frame frame{host};
};

TEST_F(Row_drag, ARowDroppedOnAnotherGoesBeforeItInTheCollection) {
  const auto [first, second] = two_rows_of_a_group();
  ASSERT_GE(first, 0);
  qItem* a = item_of(first);
  qItem* b = item_of(second);
  pump.move(centre(second).x, centre(second).y - 20)
      .move(centre(first).x, centre(first).y)
      .up(centre(first).x, centre(first).y);
  drag_from(second);
  EXPECT_TRUE(pump.script.empty());
  EXPECT_EQ(pump.captures, 1);
  EXPECT_EQ(pump.releases, 1);
  const std::vector<qItem*> now = order();
  const auto at_b = std::find(now.begin(), now.end(), b);
  ASSERT_NE(at_b, now.end());
  ASSERT_NE(at_b + 1, now.end());
  EXPECT_EQ(*(at_b + 1), a);
  // the rows show the new order, the moved row current
  EXPECT_EQ(item_of(first), b);
  EXPECT_EQ(item_of(second), a);
  EXPECT_EQ(frame.current_window_row(), first);
  // one undo step puts it back
  thread->undo();
  const std::vector<qItem*> undone = order();
  const auto at_a = std::find(undone.begin(), undone.end(), a);
  ASSERT_NE(at_a, undone.end());
  ASSERT_NE(at_a + 1, undone.end());
  EXPECT_EQ(*(at_a + 1), b);
  EXPECT_EQ(item_of(first), a);
}

TEST_F(Row_drag, CancelledRefusedAndCopyingDragsMoveNothing) {
  const auto [first, second] = two_rows_of_a_group();
  ASSERT_GE(first, 0);
  const std::vector<qItem*> before = order();
  struct Case {
    const char* what;
    std::function<void()> script;
    unsigned keys;
  } cases[] = {
      {"Escape", [&] { pump.move(centre(first).x, centre(first).y).key(0x1B).up(centre(first).x, centre(first).y); },
       0},
      {"capture lost", [&] { pump.move(centre(first).x, centre(first).y).lose_capture(); }, 0},
      {"on the header", [&] { pump.up(centre(first).x, 3); }, 0},
      {"Ctrl held, on the header", [&] { pump.up(centre(first).x, 3); }, frame_mods::control},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pump.script.clear();
    c.script();
    const std::size_t undos = thread->store_state->undo_count();
    EXPECT_FALSE(drag_from(second, c.keys));
    EXPECT_EQ(order(), before);
    EXPECT_EQ(thread->store_state->undo_count(), undos);
    EXPECT_FALSE(pump.captured);
  }
  // a drag that ended in its loop leaves no press behind: the release after it acts on nothing
  EXPECT_FALSE(frame.pressed());
}

// With Ctrl held the dragged row's activity is copied where a paste on the
// row under the drop puts it; the original stays, one undo takes the copy.
TEST_F(Row_drag, ACopyDroppedOnARowIsANewActivityBesideItThatUndoTakesBack) {
  const auto [first, second] = two_rows_of_a_group();
  ASSERT_GE(first, 0);
  const std::vector<qItem*> before = order();
  qItem* dragged = item_of(second);
  const std::string name = dragged->get_property_str("Name");
  const auto named = [&] {
    std::vector<qItem*> out;
    for (qItem* a : order())
      if (a->get_property_str("Name") == name) out.push_back(a);
    return out;
  };
  const long rows = frame.table().total_rows();
  const std::size_t undos = thread->store_state->undo_count();
  pump.move(centre(first).x, centre(first).y).up(centre(first).x, centre(first).y);
  EXPECT_TRUE(drag_from(second, frame_mods::control)) << frame.table().presenter()->last_error();
  ASSERT_EQ(order().size(), before.size() + 1);
  const std::vector<qItem*> copies = named();
  ASSERT_EQ(copies.size(), 2u);
  qItem* copy = copies[0] == dragged ? copies[1] : copies[0];
  EXPECT_NE(copy, dragged);
  EXPECT_EQ(copy->get_property_str("Code"), dragged->get_property_str("Code"));
  EXPECT_EQ(frame.table().total_rows(), rows + 1);
  EXPECT_EQ(thread->store_state->undo_count(), undos + 1);
  EXPECT_FALSE(pump.captured);
  thread->undo();
  EXPECT_EQ(order(), before);
  EXPECT_EQ(frame.table().total_rows(), rows);
}

// A drawing's tool drags the row of its item through the table's graphics:
// dropped as the row's own drag is; started by the right button, only that
// button's release drops (a copy); an item the rows do not show drags nothing.
TEST_F(Row_drag, AnItemsRowDraggedFromTheGraphicsDropsAsTheRowsOwnDrag) {
  const auto [first, second] = two_rows_of_a_group();
  ASSERT_GE(first, 0);
  const std::vector<qItem*> before = order();
  qItem* a = item_of(first);
  qItem* b = item_of(second);
  const auto drag_item = [&](qItem& item, bool right) {
    Drag_start_info info;
    info.point = centre(second);
    info.right_button = info.copy = right;
    return frame.table().graphics().drag_item_row(item, info);
  };
  // moved before the row it is dropped on
  pump.move(centre(first).x, centre(first).y).up(centre(first).x, centre(first).y);
  EXPECT_TRUE(drag_item(*b, false));
  std::vector<qItem*> now = order();
  const auto at_b = std::find(now.begin(), now.end(), b);
  ASSERT_NE(at_b, now.end());
  ASSERT_NE(at_b + 1, now.end());
  EXPECT_EQ(*(at_b + 1), a);
  EXPECT_FALSE(pump.captured);
  thread->undo();
  EXPECT_EQ(order(), before);

  // the right button: a left release is passed over, the right one pastes a copy
  pump.script.clear();
  pump.move(centre(first).x, centre(first).y)
      .up(centre(first).x, centre(first).y)
      .right_up(centre(first).x, centre(first).y);
  EXPECT_TRUE(drag_item(*item_of(second), true)) << frame.table().presenter()->last_error();
  EXPECT_TRUE(pump.script.empty());
  EXPECT_EQ(order().size(), before.size() + 1);
  thread->undo();
  EXPECT_EQ(order(), before);

  // not among the rows: no drag starts, nothing of the script is read
  qItem* road = store->GetQItem("Road");
  ASSERT_NE(road, nullptr);
  pump.script.clear();
  pump.up(centre(first).x, centre(first).y);
  EXPECT_FALSE(drag_item(*road, false));
  EXPECT_EQ(pump.script.size(), 1u);
  EXPECT_EQ(order(), before);
}

// Items dragged in from another running instance arrive as the clipboard's
// bytes: pasted where a copy dropped at the point goes, as one undo step;
// the header, bytes that do not read and no bytes at all take nothing.
TEST_F(Row_drag, ItemsFromAnotherInstanceArePastedAtTheRowUnderThePoint) {
  const auto [first, second] = two_rows_of_a_group();
  ASSERT_GE(first, 0);
  const std::vector<qItem*> before = order();
  qItem* dragged = item_of(second);
  kernel::Clipboard_dnd_contract good;
  ASSERT_TRUE(kernel::Clipboard_selection_tool().put(good, std::vector<qItem*>{dragged}));
  ASSERT_FALSE(good.formats[kernel::clipboard_format_store_data].empty());
  kernel::Clipboard_dnd_contract garbage, empty;
  garbage.formats[kernel::clipboard_format_store_data] = {'n', 'o', 't', ' ', 'i', 't', 'e', 'm', 's'};
  const Vu_point header{centre(first).x, 3};

  EXPECT_FALSE(frame.can_drop_formats(header));
  EXPECT_TRUE(frame.can_drop_formats(centre(first)));
  struct Refused {
    const char* what;
    const kernel::Clipboard_dnd_contract* contract;
    Vu_point at;
  } refused[] = {{"on the header", &good, header}, {"bytes that do not read", &garbage, centre(first)},
                 {"no bytes", &empty, centre(first)}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    const std::size_t undos = thread->store_state->undo_count();
    EXPECT_FALSE(frame.drop_formats(*r.contract, r.at));
    EXPECT_EQ(order(), before);
    EXPECT_EQ(thread->store_state->undo_count(), undos);
  }

  const long rows = frame.table().total_rows();
  const std::size_t undos = thread->store_state->undo_count();
  EXPECT_TRUE(frame.drop_formats(good, centre(first))) << frame.table().presenter()->last_error();
  ASSERT_EQ(order().size(), before.size() + 1);
  const std::string name = dragged->get_property_str("Name");
  const std::vector<qItem*> now = order();
  EXPECT_EQ(std::count_if(now.begin(), now.end(), [&](qItem* a) { return a->get_property_str("Name") == name; }), 2);
  EXPECT_EQ(frame.table().total_rows(), rows + 1);
  EXPECT_EQ(thread->store_state->undo_count(), undos + 1);
  thread->undo();
  EXPECT_EQ(order(), before);
}

TEST_F(Row_drag, WithoutADragToolRowsStay) {
  const auto [first, second] = two_rows_of_a_group();
  ASSERT_GE(first, 0);
  const std::vector<qItem*> before = order();
  host.drag_pump = nullptr;
  EXPECT_FALSE(drag_from(second));
  EXPECT_EQ(order(), before);
}

// --- script tools ---

// The tools object: its Basic methods note what they were given.
class Tools_object final : public Basic_object {
public:
  explicit Tools_object(std::string type) : m_type(std::move(type)) {}
  std::string_view basic_type_name() const override { return m_type; }
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override {
    if (basic_names_equal(name, "Keep")) {
      kept.assign(args.begin(), args.end());
      result = {};
      return true;
    }
    if (!basic_names_equal(name, "Note")) return false;
    std::string line;
    for (const basic_value& a : args)
      line += (line.empty() ? "" : "|") + (a.is_string() ? a.raw_string() : std::to_string(a.to_long()));
    notes.push_back(line);
    result = {};
    return true;
  }
  std::vector<std::string> notes;
  std::vector<basic_value> kept;  // what Keep was given

private:
  std::string m_type;
};

// Nine operations, positions 0 to 8; each notes its position and what it can
// tell about its arguments.
constexpr const char* nine_tools = R"(
Method Tools::Op0()
End Method
Method Tools::Op1(root, p, owner, id)
  self.Note("1", id, p.Name)
End Method
Method Tools::Op2()
End Method
Method Tools::Op3()
End Method
Method Tools::Op4()
End Method
Method Tools::Op5(owner, p)
  self.Note("5", p.ViewWidth)
End Method
Method Tools::Op6(root, p, owner, criteria)
  self.Note("6")
End Method
Method Tools::Op7(owner, p)
  self.Note("7", p.ViewWidth)
End Method
Method Tools::Op8(root, p, owner)
  self.Note("8", p.Name)
End Method
)";

struct Tool_holder : Spreadsheet_holder {
  std::string multi_select;
  void invalidate_view() override {}
  int data_height() const override { return 4500; }
  int view_width() const override { return 12345; }
  std::string multi_select_expression() const override { return multi_select; }
};

class Tool_table : public sample_test::Sample_project {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Sample_project::SetUp());
    table.set_interpreter(&vi);
  }
  void TearDown() override {
    table.detach();
    set_thread_interpreter(nullptr);  // the interpreter goes with the fixture
  }
  void install(const char* type, const char* source) {
    vi.runtime().load_module("ToolsModule", source);
    tools = std::make_shared<Tools_object>(type);
    vi.runtime().set_variable(script_tool::variable, basic_value::from_object(tools));
  }
  int open() { return table.attach_presentation(sample_test::road_contract(*store), library, *store); }
  bool stored_settings() {
    Contract_ptr c(new Presentation_contract);
    c->presentation_name = "Activities by location";
    Presentation_resolver r(*c.get(), library, *store, evaluator);
    Presentation_header* h = r.get_header();
    return h && h->find(component_kind::general_settings);
  }

  Property_path_evaluator evaluator;
  Viz_interpreter vi;
  std::shared_ptr<Tools_object> tools;
  Tool_holder holder;
  Spreadsheet_table table{holder};
};

TEST_F(Tool_table, AttachRunsToolOneOnlyWithoutStoredSettingsThenToolEight) {
  install("Tools", nine_tools);
  ASSERT_GT(open(), 1);
  std::vector<std::string> expected;
  if (!stored_settings()) expected.push_back("1|Activities by location|Activities by location");
  expected.push_back("8|Activities by location");
  EXPECT_EQ(tools->notes, expected);
  // the owner is Basic's Target from now on
  const basic_value* target = vi.runtime().variable("Target");
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->is_object() && target->object());
}

TEST_F(Tool_table, ColumnToolsRunOnceAtTheEndOfTheInteractionAndSeeTheViewWidth) {
  install("Tools", nine_tools);
  ASSERT_GT(open(), 1);
  tools->notes.clear();
  table.finish_left_button_interaction();  // nothing asked for
  EXPECT_TRUE(tools->notes.empty());
  table.request_tool_after_click(true, false);
  table.request_tool_after_click(false, true);
  table.finish_left_button_interaction();
  EXPECT_EQ(tools->notes, (std::vector<std::string>{"5|12345", "7|12345"}));
  table.finish_left_button_interaction();  // the requests were used up
  EXPECT_EQ(tools->notes.size(), 2u);
}

// A tools type that names its handlers as "GuiTool" does has them run by
// their callback numbers, whatever the order it declares them in.
TEST_F(Tool_table, HandlersNamedAsTheGuiToolsRunByTheirCallbackNumbers) {
  install("Named", R"(
Method Named::OnStartingPresentation(root, p, owner)
  self.Note("8", p.Name)
End Method
Method Named::OnAfterColumnReorder(owner, p)
  self.Note("7", p.ViewWidth)
End Method
Method Named::OnStartingNewPresentation(root, p, owner, id)
  self.Note("1", id, p.Name)
End Method
Method Named::OnAfterColumnWidthChanged(owner, p)
  self.Note("5", p.ViewWidth)
End Method
)");
  ASSERT_GT(open(), 1);
  std::vector<std::string> expected;
  if (!stored_settings()) expected.push_back("1|Activities by location|Activities by location");
  expected.push_back("8|Activities by location");
  EXPECT_EQ(tools->notes, expected);
  tools->notes.clear();
  table.request_tool_after_click(true, true);
  table.finish_left_button_interaction();
  EXPECT_EQ(tools->notes, (std::vector<std::string>{"5|12345", "7|12345"}));
  EXPECT_EQ(script_tool::handler_name(6), "OnSetupGroupsAttributesHandler");
  EXPECT_TRUE(script_tool::handler_name(0).empty());
  EXPECT_TRUE(script_tool::handler_name(10).empty());
}

// "GuiTool" is a base type: the project's tool types derive from it (and
// from each other), `New` makes their objects with the types' properties as
// members, and a handler a parent type defines runs for the derived tool
// unless the tool's own type has one.
TEST_F(Tool_table, ToolTypesDerivedFromTheGuiToolBaseTypeAreMadeWithNewAndRunTheirParentsHandlers) {
  std::string error;
  ASSERT_TRUE(kernel::store::compile_source(*store, 0,
                                            "type LocalTools 8101 : GuiTool\n  property Count i32\nend\n"
                                            "type MoreTools 8102 : LocalTools\nend\n"
                                            "type OwnTools 8103 : LocalTools\nend\n",
                                            "tools.kvs", error))
      << error;
  Basic_store basic(*store, vi);
  vi.runtime().load_module("ToolsModule", R"(
Method LocalTools::OnStartingPresentation(root, p, owner)
  self.Count = self.Count + 1
  seen = seen & "8 " & self.Count & " " & p.Name & ";"
End Method
Method OwnTools::OnStartingPresentation(root, p, owner)
  seen = seen & "own;"
End Method
)");
  struct Case {
    const char* type;
    const char* seen;  // what attaching the table ran
  } cases[] = {
      {"MoreTools", "8 1 Activities by location;"},
      {"OwnTools", "own;"},
      {"GuiTool", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const basic_value tool = vi.Evaluate(std::string("New ") + c.type);
    ASSERT_TRUE(tool.is_object() && tool.object());
    EXPECT_EQ(tool.object()->basic_type_name(), c.type);
    vi.runtime().set_variable(script_tool::variable, tool);
    vi.SetValue("seen", basic_value::from_string(""));
    ASSERT_GT(open(), 1);
    table.detach();
    EXPECT_EQ(vi.Evaluate("seen").to_string(), c.seen);
  }
  // the members are the type's properties, empty at first, and each object has its own
  vi.EvaluateCode("a = New MoreTools\nb = New MoreTools\na.Count = 41\n");
  EXPECT_EQ(vi.Evaluate("a.Count + 1").to_long(), 42);
  EXPECT_TRUE(vi.Evaluate("b.Count").is_empty());
  EXPECT_THROW(vi.Evaluate("a.Missing"), basic_exeption);
  EXPECT_THROW(vi.Evaluate("(New GuiTool).Count"), basic_exeption);
  // a store type of another base is no tool
  EXPECT_THROW(vi.Evaluate("New Activity"), basic_exeption);
}

// A handler is run with the arguments "GuiTool" declares for it: one written
// with another count or other types fails as Basic's type mismatch, placed at
// the method's line, when the table would run it and when a tool of its type
// is made; untyped arguments, Variant, Object and store types for items fit.
TEST_F(Tool_table, HandlersWrittenWithAnotherSignatureThanDeclaredFailWhereTheyAreWritten) {
  struct Case {
    const char* method;  // the handler of callback 8 or 9, on the tools type "Named"
    int callback;
    const char* error;  // empty: it fits and runs
  } cases[] = {
      {"OnStartingPresentation(root, p, owner)", 8, ""},
      {"OnStartingPresentation(root As Activity, p As Presentation, owner As Object) As Integer", 8, ""},
      {"OnStartingPresentation(ByRef root As Variant, p As Object, owner As item) As long", 8, ""},
      {"OnDropFiles(area As Item, path As String)", 9, ""},
      {"OnStartingPresentation(root, p)", 8, "it takes 2 arguments, not 3"},
      {"OnStartingPresentation(root, p, owner, extra)", 8, "it takes 4 arguments, not 3"},
      {"OnStartingPresentation(root, p As String, owner)", 8, "argument 2 (presentation) is Presentation, not String"},
      {"OnStartingPresentation(root As Long, p, owner)", 8, "argument 1 (RootItem) is item, not Long"},
      {"OnStartingPresentation(root, p As GanttGroupingCriterions, owner)", 8,
       "argument 2 (presentation) is Presentation, not GanttGroupingCriterions"},
      {"OnStartingPresentation(root, p, owner) As String", 8, "it answers an integer, not String"},
      {"OnDropFiles(area, path As Integer)", 9, "argument 2 (path) is string, not Integer"},
      {"OnDropFiles(area)", 9, "it takes 1 argument, not 2"},
  };
  std::string error;
  ASSERT_TRUE(kernel::store::compile_source(*store, 0, "type CheckedTools 8104 : GuiTool\nend\n", "tools.kvs", error))
      << error;
  Basic_store basic(*store, vi);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const std::string source = std::string("\nMethod Named::") + c.method + "\n  self.Note(\"ran\")\nEnd Method\n" +
                               "Method CheckedTools::" + c.method + "\nEnd Method\n";
    install("Named", source.c_str());
    const Sheet_script_tools runner(&vi);
    const basic_value args[] = {basic_value::nothing(), basic_value::nothing(), basic_value::nothing()};
    const std::span<const basic_value> given(args, c.callback == 9 ? 2 : 3);
    if (!*c.error) {
      EXPECT_TRUE(runner.run(c.callback, given));
      EXPECT_EQ(tools->notes, std::vector<std::string>{"ran"});
      EXPECT_TRUE(vi.Evaluate("New CheckedTools").is_object());
      continue;
    }
    try {
      (void)runner.run(c.callback, given);
      ADD_FAILURE() << "the handler ran";
    } catch (const basic_exeption& e) {
      EXPECT_EQ(e.GetErrorCode(), basic_error::type_mismatch);
      EXPECT_NE(e.GetErrComment().find("Type mismatch: Named::"), std::string::npos) << e.GetErrComment();
      EXPECT_NE(e.GetErrComment().find(c.error), std::string::npos) << e.GetErrComment();
      EXPECT_EQ(e.module(), "ToolsModule");
      EXPECT_EQ(e.line(), 2);
    }
    EXPECT_TRUE(tools->notes.empty());
    try {
      (void)vi.Evaluate("New CheckedTools");
      ADD_FAILURE() << "the tool was made";
    } catch (const basic_exeption& e) {
      EXPECT_NE(e.GetErrComment().find("CheckedTools::"), std::string::npos) << e.GetErrComment();
      EXPECT_NE(e.GetErrComment().find(c.error), std::string::npos) << e.GetErrComment();
      EXPECT_EQ(e.line(), 5);
    }
  }
  // the declarations read as Basic would write them, callback 8 second
  const auto declared = script_tool::handler_declarations();
  ASSERT_EQ(declared.size(), 9u);
  EXPECT_EQ(declared[1].callback, 8);
  EXPECT_EQ(script_tool::declared_signature(*script_tool::find_handler("ondropfiles")),
            "(ByRef drawAreaContent As item, ByRef path As string) As integer");
  EXPECT_EQ(script_tool::declared_signature(*script_tool::find_handler("OnAfterSortAction")),
            "(ByRef presentation As Presentation, ByVal presentationName As string, ByRef rootItem As item, "
            "ByRef contextItem As item, ByVal columnNo As long, ByVal sortOrder As long) As integer");
  for (const auto& d : declared) EXPECT_EQ(script_tool::handler_name(d.callback), d.name);
}

// A tool's members hold what their properties' kinds hold: a value is kept
// in the kind's form, one the kind cannot hold is refused and the member
// keeps what it had.
TEST_F(Tool_table, ToolMembersTakeOnlyWhatTheirPropertiesKindsHold) {
  std::string error;
  ASSERT_TRUE(kernel::store::compile_source(*store, 0,
                                            "type KindTools 8105 : GuiTool\n  property Count i32\n"
                                            "  property Ratio number\n  property Label string\n"
                                            "  property When date\n  property Target ref Activity\nend\n",
                                            "tools.kvs", error))
      << error;
  Basic_store basic(*store, vi);
  vi.EvaluateCode("t = New KindTools\n");
  struct Case {
    const char* assignment;
    const char* read;
    const char* expected;  // what `read` gives after it; null: refused
  } cases[] = {
      {"t.Count = \"12\"", "TypeName(t.Count) & \" \" & t.Count", "Integer 12"},
      {"t.Count = 2.5", "t.Count", "2"},
      {"t.Count = \"twelve\"", "t.Count", nullptr},
      {"t.Count = New KindTools", "t.Count", nullptr},
      {"t.Ratio = \"1.5\"", "t.Ratio * 2", "3"},
      {"t.Label = 42", "TypeName(t.Label) & \" \" & t.Label", "String 42"},
      {"t.Label = New KindTools", "t.Label", nullptr},
      {"t.Target = Nothing", "IsObject(t.Target)", "True"},
      {"t.Target = 5", "IsObject(t.Target)", nullptr},
      {"t.Target = New KindTools", "IsObject(t.Target) And t.Target Is Nothing", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    const std::string before = vi.Evaluate(c.read).to_string();
    if (c.expected) {
      EXPECT_NO_THROW(vi.EvaluateCode(std::string(c.assignment) + "\n"));
      EXPECT_EQ(vi.Evaluate(c.read).to_string(), c.expected);
      continue;
    }
    try {
      vi.EvaluateCode(std::string(c.assignment) + "\n");
      ADD_FAILURE() << "taken";
    } catch (const basic_exeption& e) {
      EXPECT_EQ(e.GetErrorCode(), basic_error::type_mismatch) << e.what();
      EXPECT_NE(e.GetErrComment().find("KindTools."), std::string::npos) << e.GetErrComment();
    }
    EXPECT_EQ(vi.Evaluate(c.read).to_string(), before);
  }
}

// The Presentation object exports its rows as text while the table lives; a
// script that keeps it gets "" afterwards.
TEST_F(Tool_table, ThePresentationExportsItsRowsAsTextWhileTheTableShowsThem) {
  install("Tools", R"(
Method Tools::Op0()
End Method
Method Tools::Op1(root, p, owner, id)
End Method
Method Tools::Op2()
End Method
Method Tools::Op3()
End Method
Method Tools::Op4()
End Method
Method Tools::Op5(owner, p)
End Method
Method Tools::Op6(root, p, owner, criteria)
End Method
Method Tools::Op7(owner, p)
End Method
Method Tools::Op8(root, p, owner)
  self.Note(p.ExportToString)
  self.Keep(p)
End Method
)");
  ASSERT_GT(open(), 1);
  ASSERT_EQ(tools->notes.size(), 1u);
  const std::string text = table.export_text();
  EXPECT_EQ(tools->notes.back(), text);
  EXPECT_TRUE(text.starts_with("Name\tStart\tFinish\tDuration\t\n")) << text.substr(0, 60);
  ASSERT_EQ(tools->kept.size(), 1u);
  ASSERT_TRUE(tools->kept[0].is_object());
  Basic_object& kept = *tools->kept[0].object();
  basic_value out;
  std::vector<basic_value> none;
  ASSERT_TRUE(kept.call_method("exporttostring", none, out));
  EXPECT_EQ(out.raw_string(), text);
  std::vector<basic_value> one{basic_value::from_int(1)};
  EXPECT_THROW(kept.call_method("ExportToString", one, out), basic_exeption);
  table.detach();  // no contract: nothing to export
  ASSERT_TRUE(kept.call_method("ExportToString", none, out));
  EXPECT_EQ(out.raw_string(), "");
  {
    // a table that is gone exports nothing
    Tool_holder other;
    auto gone = std::make_unique<Spreadsheet_table>(other);
    gone->set_interpreter(&vi);
    tools->kept.clear();
    ASSERT_GT(gone->attach_presentation(sample_test::road_contract(*store), library, *store), 1);
    ASSERT_EQ(tools->kept.size(), 1u);
    gone.reset();
    ASSERT_TRUE(tools->kept[0].object()->call_method("ExportToString", none, out));
    EXPECT_EQ(out.raw_string(), "");
  }
}

// Tool 6 runs when the settings name a group attributes handler, with
// criteria that carry the depths of the presentation's tree.
TEST_F(Tool_table, TheGroupingToolGetsCriteriaWithTheTreesDepths) {
  install("Tools", nine_tools);
  {
    Contract_ptr c(new Presentation_contract);
    c->presentation_name = "Activities by location";
    Presentation_resolver r(*c.get(), library, *store, evaluator);
    General_spreadsheet_presentation_settings* settings = r.get_settings();
    ASSERT_NE(settings, nullptr);
    settings->expressions[view_option::group_attributes_handler] = "self.Attributes";
  }
  ASSERT_GT(open(), 1);
  EXPECT_NE(std::find(tools->notes.begin(), tools->notes.end(), "6"), tools->notes.end());
  const Presentation_contract* contract = table.contract();
  ASSERT_NE(contract, nullptr);
  ASSERT_TRUE(contract->grouping_criterions);
  // the road's activities are grouped by location: one group level above the items
  std::array<std::int32_t, 13> expected{};
  expected[0] = 2;
  expected[1] = 1;
  EXPECT_EQ(contract->grouping_criterions->depths(), expected);
}

TEST(Tree_grouping_depths, TheTreeAndEachGroupLevel) {
  struct Case {
    std::size_t levels;
    std::int32_t tree, first, last_named;  // depths 0, 1 and of the last level named
  } cases[] = {{0, 1, 0, 0}, {1, 2, 1, 1}, {3, 4, 1, 3}, {12, 13, 1, 12}, {15, 13, 1, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    iTree_definition definition;
    definition.group_by.assign(c.levels, "self.Name");
    const std::array<std::int32_t, 13> d = tree_grouping_depths(definition);
    EXPECT_EQ(d[0], c.tree);
    EXPECT_EQ(d[1], c.first);
    const std::size_t named = std::min<std::size_t>(c.levels, 12);
    if (named > 0) {
      EXPECT_EQ(d[named], c.last_named);
    }
    for (std::size_t n = named + 1; n < d.size(); ++n) EXPECT_EQ(d[n], 0) << n;
  }
}

TEST_F(Tool_table, PositionsBeyondTheTableOrPrivateAreSkipped) {
  // five operations: position 5 needs a sixth
  install("Few", R"(
Method Few::A()
End Method
Method Few::B(root, p, owner, id)
  self.Note("1")
End Method
Method Few::C()
End Method
Method Few::D()
End Method
Method Few::E()
End Method
)");
  ASSERT_GT(open(), 1);
  tools->notes.clear();
  table.request_tool_after_click(true, true);
  table.finish_left_button_interaction();
  EXPECT_TRUE(tools->notes.empty());
  const Sheet_script_tools runner(&vi);
  EXPECT_TRUE(runner.has_operation(4));
  EXPECT_FALSE(runner.has_operation(5));
  EXPECT_FALSE(runner.has_operation(-1));

  // a private method holds its place but is never called
  vi.runtime().unload_module("ToolsModule");
  install("Hidden", R"(
Method Hidden::A()
End Method
Private Method Hidden::B(root, p, owner, id)
  self.Note("1")
End Method
)");
  EXPECT_EQ(script_tool_operations(vi.runtime(), "Hidden").size(), 2u);
  EXPECT_FALSE(runner.has_operation(1));
  const basic_value args[] = {basic_value(), basic_value(), basic_value(), basic_value()};
  EXPECT_FALSE(runner.run(1, args));
  EXPECT_TRUE(tools->notes.empty());
}

TEST_F(Tool_table, WithoutToolsNothingRunsAndNoVariableIsMade) {
  ASSERT_GT(open(), 1);
  EXPECT_EQ(vi.runtime().variable(script_tool::variable), nullptr);
  // a value that is no object is no tools object either
  vi.runtime().set_variable(script_tool::variable, basic_value::from_int(0x1000));
  const Sheet_script_tools runner(&vi);
  EXPECT_FALSE(runner.has_operation(8));
  ASSERT_GT(open(), 1);
}

TEST_F(Tool_table, MultipleSelectionFollowsTheHoldersExpression) {
  struct Case {
    const char* text;
    bool multi;
  } cases[] = {{"", false}, {"0", false}, {"1", true}, {"\"12 rows\"", true}, {"1 = 2", false}, {"Target", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    holder.multi_select = c.text;
    Spreadsheet_table t(holder);
    t.set_interpreter(&vi);
    ASSERT_GT(t.attach_presentation(sample_test::road_contract(*store), library, *store), 1);
    EXPECT_EQ(t.multi_select(), c.multi);
    t.detach();
  }
}

TEST(ScriptFlagValue, EveryKindReadsAsANumberAndNothingAsAnAddress) {
  struct Case {
    const char* name;
    basic_value value;
    std::int64_t expected;
  } cases[] = {
      {"integer", basic_value::from_int(42), 42},
      {"boolean", basic_value::from_bool(true), 1},
      {"text", basic_value::from_string("  -17 apples"), -17},
      {"text without digits", basic_value::from_string("none"), 0},
      {"number", basic_value::from_number(2.9), 2},
      {"currency", basic_value::from_currency(-3.5), -3},
      {"span", basic_value::from_span(1.25), 1},
      {"object", basic_value::from_object(std::make_shared<Tools_object>("X")), 1},
      {"nothing", basic_value::nothing(), 0},
      {"null", basic_value::null(), 0},
      {"empty", basic_value(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(script_flag_value(c.value), c.expected);
  }
}

TEST(PresentationIdentifier, NameOrNumber) {
  EXPECT_EQ(presentation_identifier_text("Activities", 7), "Activities");
  EXPECT_EQ(presentation_identifier_text("", 1234), "1234");
  EXPECT_EQ(presentation_identifier_text("", -5), "-5");
}

}  // namespace

namespace {

// The delayed click-to-edit start reaches a live table, and never one that
// went away during the pause.
TEST_F(Served_table, DelayedEditorStartReachesTheTableAndSparesADestroyedOne) {
  open();
  std::uint32_t now = 0;
  Ui_delay_queue queue([&] { return now; });
  Ascii_editor_delayed_runner runner(&queue);
  runner.schedule(Ascii_editor_delayed_runner::click_delay_ms, &table, 1, 2, "text", 8, {3, 4});
  now = Ascii_editor_delayed_runner::click_delay_ms;
  queue.run_due();
  ASSERT_TRUE(table.editor_request().has_value());
  EXPECT_EQ(table.editor_request()->column, 1);
  EXPECT_EQ(table.editor_request()->row, 2);
  EXPECT_EQ(table.editor_request()->text, "text");

  Recording_holder other_holder;
  auto gone = std::make_unique<Spreadsheet_table>(other_holder);
  runner.schedule(Ascii_editor_delayed_runner::click_delay_ms, gone.get(), 0, 0, "", 8, {});
  gone.reset();
  now += Ascii_editor_delayed_runner::click_delay_ms;
  EXPECT_NO_FATAL_FAILURE(queue.run_due());
  EXPECT_EQ(other_holder.invalidated, 0);
}

}  // namespace

namespace {

// The table holds the presentation's rows: the data set tells it of a change
// and it hands the notice on to the presenter, whose rows then follow.
TEST_F(Served_table, TheDataSetsNoticesReachThePresenterThroughTheTable) {
  table.set_store_server(&server);
  open();
  const int row = activity_row();
  ASSERT_GE(row, 0);
  qItem* gone = item_of(row);
  ASSERT_NE(gone, nullptr);
  const long before = table.total_rows();
  edit([&] { ASSERT_TRUE(store->delete_item(*gone)); });
  EXPECT_EQ(table.total_rows(), before - 1);
  for (int r = 0; r < table.presenter()->visible_rows(); ++r) EXPECT_NE(item_of(r), gone) << r;
  std::string why;
  EXPECT_TRUE(table.presenter()->check(&why)) << why;

  // handed on by hand, a notice does the same; without a presentation nothing
  Data_set_spreadsheet_presenter_with_sensors* presenter = table.presenter();
  kernel::iData_set& set = *table.contract()->data_set;
  table.data_changed(set, true);
  EXPECT_TRUE(presenter->check(&why)) << why;
  table.detach();
  EXPECT_NO_FATAL_FAILURE(table.data_changed(set, true));
}

// What the table keeps for its users: a pair of values, (1, 1) at first, and
// a length given in HIMETRIC kept in whole screen pixels.
TEST_F(Served_table, TheTableKeepsAPairAndALengthInWholeScreenPixels) {
  open();
  iPresenter_table* kept = table.data_set_sheet().table_interface();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->cell_pair(), (std::array<std::int32_t, 2>{1, 1}));
  kept->set_cell_pair(7, -3);
  EXPECT_EQ(kept->cell_pair(), (std::array<std::int32_t, 2>{7, -3}));
  const std::int32_t ratio = screen_ratios().x;  // HIMETRIC of 10000 pixels
  EXPECT_EQ(kept->extent(), 0);
  const struct {
    std::int32_t himetric;
    std::int32_t pixels;
  } cases[] = {{0, 0}, {ratio / 10000 / 2, 0}, {(ratio + 99) / 100, 100}, {(ratio + 99) / 100 + ratio / 20000, 100}, {ratio, 10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.himetric);
    kept->set_extent(c.himetric);
    // back in HIMETRIC: the whole pixels it makes, truncated
    EXPECT_EQ(kept->extent(), static_cast<std::int32_t>(static_cast<std::int64_t>(c.pixels) * ratio / 10000));
  }
}

}  // namespace

// How long OK in the column editor takes to regroup and repaint a
// 100,000-activity table after a tree level was added: the editor is opened
// by the table's Setup command and worked by its own messages; the time runs
// from the press of OK until the regrouped rows are painted.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/vudure/win/gdi_objects.h"
#include "spreadsheet/window/column_editor_dialog_res.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "support/main_store_thread.h"
#include "support/message_pump.h"
#include "platform/kernel/tree_data/sample_project.h"

using namespace kernel;

namespace {

constexpr int activity_total = 100000;
// Size of the control and of the memory bitmap it is painted into.
constexpr int width = 1280, height = 800;

// Adds the activities to the road's collection. The items are created and filled first and then
// inserted with one call, so the collection changes once. False if the road, the activity type or
// one of L1 to L6 is missing.
bool grow(qStore& store) {
  qItem* road = store.GetQItem("Road");
  qType* activity = store.GetEntityType("Activity");
  if (!road || !activity) return false;
  const int activities = road->GetType().get_property_index("Activities");
  Item_id locations[6];
  for (int i = 0; i < 6; ++i) {
    qItem* l = store.GetQItem("L" + std::to_string(i + 1));
    if (!l) return false;
    locations[i] = l->GetId();
  }
  std::vector<Item_id> ids;
  ids.reserve(activity_total);
  for (int i = 0; i < activity_total; ++i) {
    qItem* a = store.create_item(*activity);
    // Starts repeat every 300 activities: number 301 starts at 45356 and finishes at 45358.
    const double start = 45355.0 + i % 300;
    store.set_property(*a, "Name", Property_value("Activity " + std::to_string(i)));
    store.set_property(*a, "Start", Property_value(q_date{start}));
    store.set_property(*a, "Finish", Property_value(q_date{start + 2}));
    // Durations run from 1 to 9 while locations run through six. For the first location `i` is 0,
    // 6, 12, 18 and so on, giving durations 1, 7, 4 and 1 again. Each location thus gets three
    // durations, which is what the added level later splits it by.
    store.set_property(*a, "Duration", Property_value(static_cast<double>(i % 9 + 1)));
    store.set_property(*a, "Location", Property_value(locations[i % 6]));
    ids.push_back(a->GetId());
  }
  const auto* shown = road->get_property(static_cast<std::size_t>(activities)).as_elements();
  // Inserts behind the activities already there, or at 0 if the property holds no elements.
  const auto end = static_cast<std::int32_t>(shown ? shown->ids.size() : 0);
  return store.collection_insert(*road, static_cast<std::size_t>(activities), end, ids);
}

// What to do with the editor once it is open. It is global because a timer callback has no
// parameter for it; `main` sets it and `act_on_editor` empties it.
std::function<void(HWND)> g_on_dialog;

// Returning FALSE ends the enumeration at the first visible editor; `out` carries the address of
// the handle to fill. If the class name can't be read, the zeroed buffer matches nothing.
BOOL CALLBACK find_editor(HWND hwnd, LPARAM out) {
  char name[32]{};
  ::GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) != "ColumnEditorDialog" || !::IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}

// Fires repeatedly until the editor is visible, then stops its own timer and runs the stored
// action once.
void CALLBACK act_on_editor(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_editor, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  ::KillTimer(nullptr, id);
  // Taken out and cleared before the call, since the action pumps messages and a timer message
  // already queued could enter here again; it then finds nothing to run.
  std::function<void(HWND)> act = std::move(g_on_dialog);
  g_on_dialog = nullptr;
  if (act) act(dialog);
}

// The click is handled before `SendMessageA` returns; the pump then deals with whatever it posted.
void press(HWND dialog, int button) {
  ::SendMessageA(::GetDlgItem(dialog, button), BM_CLICK, 0, 0);
  win_test::pump();
}

// `LB_SETCURSEL` doesn't notify the dialog, so the selection change is sent by hand as a user's
// click would cause it.
void choose(HWND dialog, int list, int row) {
  ::SendDlgItemMessageA(dialog, list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, list)));
  win_test::pump();
}

bool set_property(HWND dialog, const char* name, const char* value) {
  // The tab ends the name, so "Group by" can't match a longer property name that merely begins
  // with it.
  const std::string prefix = std::string(name) + "\t";
  const auto row = static_cast<int>(::SendDlgItemMessageA(dialog, IDC_PROPERTY_LIST, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                          reinterpret_cast<LPARAM>(prefix.c_str())));
  // `LB_FINDSTRING` gives -1 when no entry begins with the prefix; the dialog is then left
  // untouched.
  if (row < 0) return false;
  choose(dialog, IDC_PROPERTY_LIST, row);
  ::SetDlgItemTextA(dialog, IDC_PROPERTY_VALUE, value);
  press(dialog, IDC_PROPERTY_SET);
  return true;
}

}  // namespace

int main() {
  std::string error;
  auto store = kernel_test::load_sample_project(error);
  if (!store || !grow(*store)) {
    std::fprintf(stderr, "no project: %s\n", error.c_str());
    return 1;
  }
  Presentation_library library;
  if (library.load_from_store(*store, nullptr) < 1) return 1;
  // served on this thread, as the program's store is: OK writes through the server
  Store_server server;
  (void)kernel_test::serve_on_this_thread(server, *store);
  Basic_sensor_evaluator basic(*store);
  // The controller is global while the evaluator and server are locals of `main`, so both are
  // taken out of it again at the end.
  viz_sensor_controller.set_evaluator(&basic);
  viz_sensor_controller.attach(&server);
  HWND parent = ::CreateWindowExA(0, "STATIC", "timing", WS_OVERLAPPEDWINDOW, 0, 0, width + 40, height + 80, nullptr,
                                  nullptr, ::GetModuleHandleA(nullptr), nullptr);
  Spreadsheet_control control;
  const RECT rc{0, 0, width, height};
  if (!control.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, CWnd::FromHandle(parent), 100)) return 1;
  Spreadsheet_frame& frame = control.frame();
  // The server, controller and interpreter are given to the table before the presentation is
  // opened.
  frame.table().set_store_server(&server, &viz_sensor_controller);
  frame.table().set_interpreter(&basic.interpreter());
  if (!frame.open_presentation(library, *store, "Activities by location", store->GetQItem("Road"))) return 1;
  ::ShowWindow(parent, SW_SHOWNOACTIVATE);
  win_test::pump();
  ::InvalidateRect(control.m_hWnd, nullptr, FALSE);
  ::UpdateWindow(control.m_hWnd);
  Memory_dc dc(width, height);
  const RECT client{0, 0, width, height};
  // A full paint before the clock starts keeps one-time paint work out of the measured time.
  control.paint_table(dc.dc(), client);
  // The regroup is recognised by the row total moving away from this number.
  const long before = frame.table().total_rows();
  std::printf("rows %ld before\n", before);

  using clock = std::chrono::steady_clock;
  clock::time_point pressed{};
  bool added = false;
  // Runs from the timer while the Setup command below is still being handled, so the locals it
  // captures by reference are alive.
  g_on_dialog = [&](HWND dialog) {
    press(dialog, IDC_LIST_MODE);
    choose(dialog, IDC_COLUMN_LIST, 0);
    press(dialog, IDC_LEVEL_ADD);
    choose(dialog, IDC_COLUMN_LIST, 1);
    added = set_property(dialog, "Group by", "Duration");
    if (!added)
      std::fprintf(stderr, "%d rows listed, %d properties\n",
                   static_cast<int>(::SendDlgItemMessageA(dialog, IDC_COLUMN_LIST, LB_GETCOUNT, 0, 0)),
                   static_cast<int>(::SendDlgItemMessageA(dialog, IDC_PROPERTY_LIST, LB_GETCOUNT, 0, 0)));
    // The clock starts just before OK. OK is pressed even if the property wasn't found, so that
    // the editor doesn't stay open.
    pressed = clock::now();
    press(dialog, IDOK);
  };
  // The timer must be set before the Setup command is sent: that call has to carry the whole
  // editor session, as `added` is read right after it. With no window the timer's id is chosen by
  // Windows, hence the returned value.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_editor);
  ::SendMessageA(control.m_hWnd, WM_COMMAND, sheet_command::setup, 0);
  ::KillTimer(nullptr, timer);
  if (!added) {
    std::fprintf(stderr, "no level added (presenter %d)\n", frame.table().presenter() ? 1 : 0);
    return 1;
  }
  // the regrouped rows, then their paint
  const clock::time_point give_up = clock::now() + std::chrono::seconds(60);
  // If OK has already regrouped the table, the loop is skipped; otherwise it handles messages
  // until the total changes or 60 seconds pass.
  while (frame.table().total_rows() == before && clock::now() < give_up) {
    win_test::pump();
    ::Sleep(0);
  }
  win_test::pump();
  // Painting straight into the memory bitmap puts a complete paint inside the measured time,
  // whatever the window itself has drawn.
  control.paint_table(dc.dc(), client);
  const double ms = std::chrono::duration<double, std::milli>(clock::now() - pressed).count();
  const long after = frame.table().total_rows();
  std::printf("rows %ld after\n", after);
  std::printf("ok_add_tree_level_regroup_and_paint %.1f ms (%s 1000 ms)\n", ms, ms < 1000 ? "under" : "over");
  // nothing more comes afterwards: the regroup was whole when it was painted
  const clock::time_point settle = clock::now() + std::chrono::seconds(2);
  while (clock::now() < settle) {
    win_test::pump();
    ::Sleep(10);
  }
  // Printed for comparison with the total above; it doesn't affect the exit code.
  std::printf("rows %ld two seconds later\n", frame.table().total_rows());
  frame.close_presentation();
  ::DestroyWindow(parent);
  // Done once the presentation is closed and the window gone, and before the server stops and the
  // evaluator is destroyed.
  viz_sensor_controller.attach(nullptr);
  viz_sensor_controller.set_evaluator(nullptr);
  kernel_test::stop_serving(server);
  // An unchanged total means the wait ran out without a regroup, so the time printed isn't a
  // result.
  return after == before ? 1 : 0;
}

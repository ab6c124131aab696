// The real kavra.exe's activity table used from the keyboard and the
// clipboard: a row copied with Ctrl+C is tab-separated text with the store's
// own format beside it, F2 edits a cell and Enter writes it, Edit > Undo takes
// the edit back in one step, and Ctrl+V pastes the copied row back as a new
// activity. With the mouse: a group's tree box closes and opens it, a pause
// after a click on the current cell starts its editor with the caret where
// it was pressed, Shift or Ctrl clicks select, and drags resize a row, move
// a column and move a row.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/store/store_archive.h"
#include "support/clipboard_text.h"
#include "support/kavra_process.h"
#include "support/list_view_text.h"
#include "support/program_queue.h"
#include "support/screen_input.h"
#include "support/status_bar_text.h"
#include "support/tree_view.h"

#include <commctrl.h>

#include "shell/resources/resource.h"

namespace {

using namespace kavra_test;
using status_bar_test::remote_pane_text;
using namespace std::chrono_literals;

// Keys held down in the key state this thread shares with the program's
// window thread (Joined_input) while it takes the messages sent to it.
class Remote_held_keys {
public:
  Remote_held_keys(const Joined_input& input, std::initializer_list<int> keys)
      : m_joined(input.joined()), m_keys(keys) {
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    for (int k : m_keys) state[k] |= 0x80;
    ::SetKeyboardState(state);
  }
  ~Remote_held_keys() {
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    for (int k : m_keys) state[k] &= ~0x80;
    ::SetKeyboardState(state);
  }
  Remote_held_keys(const Remote_held_keys&) = delete;
  Remote_held_keys& operator=(const Remote_held_keys&) = delete;
  [[nodiscard]] bool attached() const { return m_joined; }

private:
  bool m_joined;
  std::vector<int> m_keys;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', at)) {
    out.push_back(line.substr(at, tab - at));
    at = tab + 1;
  }
  return out;
}

std::size_t count_lines_starting(const std::string& text, const std::string& start) {
  std::size_t n = 0;
  for (const std::string& line : lines_of(text))
    if (line.rfind(start, 0) == 0) ++n;
  return n;
}


// A mouse input at a point of a window's client area, as the user's hardware
// gives it.
void mouse_at(HWND w, POINT at, DWORD buttons = 0) {
  ::ClientToScreen(w, &at);
  INPUT in = mouse_input(at, MOUSEEVENTF_MOVE | buttons);
  ::SendInput(1, &in, sizeof in);
}

// A key held down with SendInput while it lives.
class Held_key {
public:
  Held_key(const Joined_input& input, WORD vk) : m_vk(vk) {
    send(false);
    EXPECT_TRUE(input.taken());
  }
  ~Held_key() { send(true); }
  Held_key(const Held_key&) = delete;
  Held_key& operator=(const Held_key&) = delete;

private:
  void send(bool up) const {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = m_vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &in, sizeof in);
  }
  WORD m_vk;
};

class KavraTableEditing : public Kavra_program {
protected:
  void open(Kavra_process& p) {
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(wait_trace("table painted")) << trace_text();
    ASSERT_TRUE(wait_trace("idle:")) << trace_text();
    main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    sheet = tree_view_test::find_descendant(main, "SpreadsheetWndClass");
    ASSERT_NE(sheet, nullptr);
    // in front, and the input joined: the waits on the program go through its
    // keyboard input
    to_front();
    input.emplace(main);
    ASSERT_TRUE(input->joined());
  }
  // The program has taken what was posted to its windows and the input sent
  // with SendInput.
  void settle(std::source_location from = std::source_location::current()) {
    ASSERT_TRUE(input && input->taken()) << "from line " << from.line() << "\n" << trace_text();
  }
  void click(int x, int y) {
    ::SendMessageA(sheet, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageA(sheet, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    settle();
  }
  // Keys go through the program's message loop, as typed ones do.
  void key(int vk) {
    ::PostMessageA(sheet, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
    ::PostMessageA(sheet, WM_KEYUP, static_cast<WPARAM>(vk), 0xC0000001);
  }
  void ctrl_key(int vk) {
    Remote_held_keys ctrl(*input, {VK_CONTROL});
    ASSERT_TRUE(ctrl.attached());
    key(vk);
    ASSERT_TRUE(input->taken({VK_CONTROL})) << trace_text();
  }
  void type(const std::string& text) {
    for (const char c : text) ::PostMessageA(sheet, WM_CHAR, static_cast<unsigned char>(c), 1);
    settle();
  }
  // What Ctrl+C on the table puts on the clipboard as text.
  std::string copied() {
    if (::OpenClipboard(nullptr)) {
      ::EmptyClipboard();
      ::CloseClipboard();
    }
    ctrl_key('C');
    return clipboard_text();
  }
  // The whole presentation as text, as "Copy data to clipboard" gives it.
  std::string table_text() {
    ::SendMessageA(sheet, WM_COMMAND, 1037, 0);
    settle();
    return clipboard_text();
  }

  // The row under a point, as Ctrl+C copies it once a click selected it. The
  // click alternates between the Name and Start cells, so that it never falls
  // on the current cell, which would start its editor after the pause.
  std::string row_at(int y) {
    m_probe_name = !m_probe_name;
    click(m_probe_name ? 60 : 200, y);
    return lines_of(copied()).back();
  }
  // The first y below `from` that is no more in the row at `from`, at most
  // `within` pixels on, found by halving.
  int row_end(int from, int within = 60) {
    const std::string row = row_at(from);
    int in = from, out = from + within;
    while (out - in > 1) {
      const int mid = (in + out) / 2;
      (row_at(mid) == row ? in : out) = mid;
    }
    return out;
  }
  // A drag with the mouse from one point of the table to another.
  void mouse_drag(POINT from, POINT to) {
    ::ClientToScreen(sheet, &from);
    ::ClientToScreen(sheet, &to);
    drag_screen(from, {{(from.x + to.x) / 2, (from.y + to.y) / 2}}, to);
    // what a drop changes is taken up by the program's timed and idle work,
    // which no message shows
    std::this_thread::sleep_for(700ms);
    settle();
  }
  // The header line of the whole presentation's text.
  std::string header_line() { return lines_of(table_text()).front(); }

  // A left press and release of the mouse at a point of the table, not waited
  // on: any input the program takes after it takes back a pending editor start.
  void press_at(int x, int y) {
    POINT at{x, y};
    ::ClientToScreen(sheet, &at);
    wait_out_double_click(at);
    mouse_at(sheet, {x, y});
    EXPECT_TRUE(input->taken());
    mouse_at(sheet, {x, y}, MOUSEEVENTF_LEFTDOWN);
    mouse_at(sheet, {x, y}, MOUSEEVENTF_LEFTUP);
  }
  // A left click of the mouse at a point of the table, once the program took it.
  void mouse_click(int x, int y) {
    press_at(x, y);
    settle();
  }
  // What Ctrl+C typed with the keyboard puts on the clipboard as text.
  std::string copied_by_keys() {
    if (::OpenClipboard(nullptr)) {
      ::EmptyClipboard();
      ::CloseClipboard();
    }
    press({VK_CONTROL, 'C'});
    settle();
    return clipboard_text();
  }
  // Keys typed with the keyboard, one after the other.
  void typed(std::initializer_list<WORD> keys) {
    for (WORD k : keys) press({k});
    settle();
  }
  // The program's window in front, for keys typed with SendInput.
  void to_front() {
    ::SetForegroundWindow(main);
    ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
  }

  // The first activity row of the sample under the Name column, found by
  // clicking down the table a row at a time and copying: its y, and its line
  // of Ctrl+C text. A click never falls twice on one row, which would start
  // the editor after the pause.
  void find_activity_row(int& y, std::string& row) {
    RECT client{};
    ::GetClientRect(sheet, &client);
    const std::string whole = table_text();
    ASSERT_GE(lines_of(whole).size(), 3u) << whole;
    row.clear();
    for (int at = 44; at < client.bottom && row.empty(); at += 20) {
      click(60, at);
      const std::vector<std::string> got = lines_of(copied());
      // the sample's activities are named by their section; groups are sections
      if (got.size() == 2 && got[1].find(", section") != std::string::npos &&
          count_lines_starting(whole, got[1].substr(0, got[1].find('\t') + 1)) == 1) {
        row = got[1];
        y = at;
      }
    }
    ASSERT_FALSE(row.empty()) << whole;
  }
  HWND main = nullptr;
  HWND sheet = nullptr;
  std::optional<Joined_input> input;
  bool m_probe_name = false;
};

// The first visible descendant of `root` with the control id; null when none.
HWND visible_descendant_with_id(HWND root, int id) {
  struct Find {
    int id;
    HWND found = nullptr;
  } find{id};
  ::EnumChildWindows(
      root,
      [](HWND w, LPARAM l) {
        auto* f = reinterpret_cast<Find*>(l);
        if (::GetDlgCtrlID(w) != f->id || !::IsWindowVisible(w)) return TRUE;
        f->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

std::string window_text(HWND w) {
  char text[256] = {};
  ::SendMessageTimeoutA(w, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
  return text;
}

// A row selected in the table: the Planning panel shows its activity through
// the page its type defines (the definition's name box among its controls).
// A name typed into that box goes to the store, so the table shows it, and
// Edit > Undo takes it back in the table and in the page alike.
TEST_F(KavraTableEditing, TheSelectedActivitysPageInThePlanningPanelEditsTheStoreAndUndoes) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  const std::string name = row.substr(0, row.find('\t'));
  const std::string rest = row.substr(row.find('\t'));
  constexpr int name_box = 5103, code_box = 5105, frame_value = 5101;
  HWND box = nullptr, frame = nullptr;
  ASSERT_TRUE(wait_until([&] {
    ::PostMessageA(main, WM_NULL, 0, 0);
    box = visible_descendant_with_id(main, name_box);
    frame = visible_descendant_with_id(main, frame_value);
    return box && frame && window_text(frame) == "Activity";
  })) << "the panel shows no page of the activity " << name << "\n" << trace_text();
  EXPECT_NE(visible_descendant_with_id(main, code_box), nullptr);
  HWND panel = box;
  while (panel && window_text(panel) != "Planning") panel = ::GetParent(panel);
  ASSERT_NE(panel, nullptr) << "the page is not in the Planning panel";

  // typed at the end of the name; Enter writes it
  RECT r{};
  ::GetClientRect(box, &r);
  mouse_at(box, {r.right / 2, r.bottom / 2});
  mouse_at(box, {r.right / 2, r.bottom / 2}, MOUSEEVENTF_LEFTDOWN);
  mouse_at(box, {r.right / 2, r.bottom / 2}, MOUSEEVENTF_LEFTUP);
  settle();
  // the box holds the selected activity's name: what it writes is that name and the keys
  typed({VK_END, 'X', 'Y', VK_RETURN});
  click(60, y);
  EXPECT_EQ(lines_of(copied()).back(), name + "xy" + rest);

  // one undo takes it back
  ::PostMessageA(main, WM_COMMAND, ID_EDIT_UNDO, 0);
  settle();
  EXPECT_EQ(lines_of(copied()).back(), row);
  close_unsaved(p);
}

// A location chosen in the explorer's tree (the project's node, its
// locations, the first one) becomes the Target: the Planning panel shows the
// sample's page of a location, one grid each of the project's resources, cost
// accounts and locations. A location renamed in its grid with the mouse and
// keys goes to the store: the saved project keeps the new name.
TEST_F(KavraTableEditing, TheLocationsPageInThePlanningPanelShowsTheProjectsGridsAndEditsThem) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  HWND tree = tree_view_test::find_descendant(main, "SysTreeView32");
  ASSERT_NE(tree, nullptr);
  const auto child_named = [&](HTREEITEM parent, const std::string& name, std::string& listed) -> HTREEITEM {
    listed.clear();
    for (const auto& [text, node] : tree_view_test::remote_nodes_below(tree, p.id(), parent)) {
      listed += "[" + text + "]";
      if (name.empty() || text.find(name) != std::string::npos) return node;
    }
    return nullptr;
  };
  std::string listed;
  HTREEITEM road = child_named(nullptr, "Road", listed);
  ASSERT_NE(road, nullptr) << listed;
  ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(road));
  HTREEITEM group = child_named(road, "Locations", listed);
  ASSERT_NE(group, nullptr) << listed;
  ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));
  HTREEITEM location = child_named(group, "", listed);
  ASSERT_NE(location, nullptr) << "no location below " << listed;
  ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(location));
  struct Find {
    HWND found = nullptr;
  } planning;
  ::EnumChildWindows(
      main,
      [](HWND w, LPARAM l) {
        if (window_text(w) != "Planning") return TRUE;
        reinterpret_cast<Find*>(l)->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&planning));
  HWND panel = planning.found;
  ASSERT_NE(panel, nullptr) << "no Planning panel";
  constexpr int resource_grid = 6402, account_grid = 6404, location_grid = 6406;
  HWND grid = nullptr;
  ASSERT_TRUE(wait_until([&] {
    ::PostMessageA(main, WM_NULL, 0, 0);
    grid = visible_descendant_with_id(panel, location_grid);
    return grid && visible_descendant_with_id(panel, resource_grid) && visible_descendant_with_id(panel, account_grid);
  })) << "the panel shows no page of a location\n" << trace_text();

  // the first location's name: a click, F2, the new name and Enter
  to_front();
  const POINT name{40, 29};  // below the 20-pixel title row, in the first 18-pixel row
  mouse_at(grid, name);
  settle();
  mouse_at(grid, name, MOUSEEVENTF_LEFTDOWN);
  mouse_at(grid, name, MOUSEEVENTF_LEFTUP);
  settle();
  typed({VK_F2});
  type_characters(L"Bridge");
  settle();
  typed({VK_RETURN});

  ::PostMessageA(main, WM_COMMAND, ID_FILE_SAVE, 0);
  ASSERT_TRUE(wait_trace("save: " + sample + " ok")) << trace_text();
  close_and_wait(p);
  kernel::Store_archive archive;
  ASSERT_EQ(archive.open(sample, windows_path(build_folder() + "/bin"), 0), kernel::open_loaded);
  const kernel::qCollection* locations = archive.store().GetQItem("Road")->get_collection("Locations");
  ASSERT_NE(locations, nullptr);
  ASSERT_NE(locations->GetItemAtPos(0), nullptr);
  EXPECT_EQ(locations->GetItemAtPos(0)->get_property_str("Name"), "Bridge");
}

TEST_F(KavraTableEditing, ARowCopiedEditedUndoneAndPastedBack) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  const std::string header = lines_of(clipboard_text()).front();
  // every cell is followed by a tab; the Gantt column is no text
  EXPECT_EQ(header, "Name\tStart\tFinish\t");
  EXPECT_EQ(row.back(), '\t');
  // the store's own format goes with the text
  EXPECT_TRUE(::IsClipboardFormatAvailable(::RegisterClipboardFormatA("Velor Store Data")));
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_UNICODETEXT));
  const std::string name = row.substr(0, row.find('\t'));
  const std::string rest = row.substr(row.find('\t'));

  // "Copy data to clipboard": the whole presentation in tree order, the row
  // as Ctrl+C copied it, under its section's line with the section's
  // earliest start (that of its first activity)
  const std::string whole = table_text();
  ASSERT_EQ(whole.back(), '\n');
  const std::vector<std::string> all = lines_of(whole);
  EXPECT_EQ(all.front(), header);
  const auto at = std::find(all.begin(), all.end(), row);
  ASSERT_NE(at, all.end()) << whole;
  ASSERT_NE(at, all.begin());
  const std::string start = fields_of(row).at(1);
  EXPECT_EQ((at - 1)->rfind("Section 1\t" + start + "\t", 0), 0u) << *(at - 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), row), 1);

  // F2 edits the whole text; what is typed replaces it and Enter writes it
  key(VK_F2);
  settle();
  type("Trial row");
  key(VK_RETURN);
  settle();
  click(60, y);
  EXPECT_EQ(lines_of(copied()).back(), "Trial row" + rest);

  // one Ctrl+Z puts the old name back
  ctrl_key('Z');
  EXPECT_EQ(lines_of(copied()).back(), row);

  // Ctrl+V pastes the copied row as one more activity with its values
  ASSERT_EQ(count_lines_starting(table_text(), name + "\t"), 1u);
  EXPECT_EQ(lines_of(copied()).back(), row);
  ctrl_key('V');
  settle();
  EXPECT_EQ(count_lines_starting(table_text(), name + "\t"), 2u) << table_text();
  ctrl_key('Z');
  EXPECT_EQ(count_lines_starting(table_text(), name + "\t"), 1u);
  close_unsaved(p);
}

// A change made in the table marks the document window's caption with " *";
// Ctrl+S saves it and takes the mark away.
TEST_F(KavraTableEditing, TheDocumentWindowMarksUnsavedChanges) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  HWND client = ::FindWindowExA(main, nullptr, "MDIClient", nullptr);
  ASSERT_NE(client, nullptr);
  HWND frame = ::GetWindow(client, GW_CHILD);
  ASSERT_NE(frame, nullptr);
  const auto caption_becomes = [frame](const std::wstring& expected) {
    std::wstring text;
    for (int tries = 0; tries < 100; ++tries) {
      wchar_t got[MAX_PATH] = {};
      ::GetWindowTextW(frame, got, MAX_PATH);
      text = got;
      if (text == expected) break;
      std::this_thread::sleep_for(50ms);
    }
    return text;
  };
  EXPECT_EQ(caption_becomes(L"sample.vsp"), L"sample.vsp");
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  key(VK_F2);
  settle();
  type("Marked row");
  key(VK_RETURN);
  settle();
  EXPECT_EQ(caption_becomes(L"sample.vsp *"), L"sample.vsp *");
  to_front();
  press({VK_CONTROL, 'S'});
  ASSERT_TRUE(wait_trace("save: " + sample + " ok")) << trace_text();
  EXPECT_EQ(caption_becomes(L"sample.vsp"), L"sample.vsp");
  close_and_wait(p);
}

// The property panel shows the row the user selected: the project's
// properties as a list until then, the activity's page from its type's
// definition once an activity row is selected (its name box holds that
// activity's name: the next test writes through it).
TEST_F(KavraTableEditing, ThePropertyPanelFollowsTheSelectedRow) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  HWND panel = nullptr, bar_of_panel = nullptr;
  for (HWND bar = ::FindWindowExA(main, nullptr, nullptr, nullptr); bar && !panel;
       bar = ::FindWindowExA(main, bar, nullptr, nullptr)) {
    HWND list = tree_view_test::find_descendant(bar, "SysListView32");
    if (list && ::IsWindowVisible(list)) {
      panel = list;
      bar_of_panel = bar;
    }
  }
  ASSERT_NE(panel, nullptr) << "no property panel";
  using Rows = std::vector<std::pair<std::string, std::string>>;
  const auto value_of = [](const Rows& rows, const std::string& name) {
    for (const auto& [property, value] : rows)
      if (property == name) return value;
    return std::string("(none)");
  };
  EXPECT_EQ(value_of(list_view_test::remote_rows(panel, p.id()), "Type"), "Project");
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  // the panel takes the selection once it has settled, at an idle pass
  HWND frame = nullptr;
  EXPECT_TRUE(wait_until([&] {
    ::PostMessageA(main, WM_NULL, 0, 0);
    frame = visible_descendant_with_id(bar_of_panel, 5101);
    return frame && window_text(frame) == "Activity" && !::IsWindowVisible(panel);
  })) << "the panel shows no page of the selected activity";
  EXPECT_NE(visible_descendant_with_id(bar_of_panel, 5103), nullptr);
  EXPECT_TRUE(list_view_test::remote_rows(panel, p.id()).empty());
  close_and_wait(p);
}

// Letters outside the ANSI code page, typed as a keyboard gives them, reach the
// name whole: the table shows them, the store keeps them as UTF-8 and the saved
// project has them, a character past U+FFFF (two UTF-16 units) included; typed
// after Ctrl+F they find the row and the status bar shows them whole.
TEST_F(KavraTableEditing, NamesTypedOutsideTheAnsiCodePageAreKeptWhole) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  struct Case {
    const wchar_t* typed;
    const char* utf8;
  };
  const Case cases[] = {
      {L"Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85"},
      {L"\u5DE5\u7A0B \U0001F4C1", "\xE5\xB7\xA5\xE7\xA8\x8B \xF0\x9F\x93\x81"},
  };
  to_front();
  for (const Case& c : cases) {
    typed({VK_F2});
    type_characters(c.typed);
    settle();
    typed({VK_RETURN});
    settle();
    EXPECT_EQ(count_lines_starting(table_text(), std::string(c.utf8) + "\t"), 1u) << c.utf8 << "\n" << table_text();
  }
  // Ctrl+F finds the row by such letters, and the status bar shows them whole
  HWND bar = tree_view_test::find_descendant(main, "msctls_statusbar32");
  ASSERT_NE(bar, nullptr);
  ctrl_key('F');
  type_characters(L"Za\u017C\u00F3");
  settle();
  std::vector<std::string> panes;
  for (int pane = 0; pane < static_cast<int>(::SendMessageA(bar, SB_GETPARTS, 0, 0)); ++pane)
    panes.push_back(status_bar_test::remote_pane_utf8(bar, p.id(), pane));
  EXPECT_NE(std::find(panes.begin(), panes.end(), "iS: Za\xC5\xBC\xC3\xB3"), panes.end())
      << ::testing::PrintToString(panes);
  typed({VK_ESCAPE});
  settle();
  EXPECT_EQ(lines_of(copied_by_keys()).back().rfind(cases[0].utf8, 0), 0u);

  ::PostMessageA(main, WM_COMMAND, ID_FILE_SAVE, 0);
  ASSERT_TRUE(wait_trace("save: " + sample + " ok")) << trace_text();
  close_and_wait(p);
  kernel::Store_archive archive;
  ASSERT_EQ(archive.open(sample, windows_path(build_folder() + "/bin"), 0), kernel::open_loaded);
  const kernel::qCollection* all = archive.store().GetQItem("Road")->get_collection("Activities");
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < all->GetItemsNo(); ++i)
    if (const kernel::qItem* a = all->GetItemAtPos(i)) names.push_back(a->get_property_str("Name"));
  for (const Case& c : cases) EXPECT_NE(std::find(names.begin(), names.end(), c.utf8), names.end()) << c.utf8;
}

// The status bar holds that text in one of its panes (the flat bar shows the
// message line in a pane of its choosing).
bool status_shows(HWND bar, DWORD process_id, const std::string& text) {
  const int panes = static_cast<int>(::SendMessageA(bar, SB_GETPARTS, 0, 0));
  for (int pane = 0; pane < panes; ++pane)
    if (remote_pane_text(bar, process_id, pane) == text) return true;
  return false;
}

// Ctrl+F searches the Name column from what is typed, showing it after the
// prompt in the status bar and keeping only characters some row still starts
// with; Escape ends it on the row found. A letter typed on a cell starts its
// editor with the letter, and Escape leaves the cell as it was.
TEST_F(KavraTableEditing, TypingSearchesAfterCtrlFAndOtherwiseEditsUntilEscape) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  HWND bar = tree_view_test::find_descendant(main, "msctls_statusbar32");
  ASSERT_NE(bar, nullptr);
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  ASSERT_NE(row.rfind("Asphalt paving", 0), 0u) << row;

  {
    Remote_held_keys ctrl(*input, {VK_CONTROL});
    ASSERT_TRUE(ctrl.attached());
    key('F');
    ASSERT_TRUE(input->taken({VK_CONTROL})) << trace_text();
  }
  EXPECT_TRUE(status_shows(bar, p.id(), "iS: "));
  type("aSPh");  // the case of the rows' texts is ignored
  EXPECT_TRUE(status_shows(bar, p.id(), "iS: aSPh"));
  type("z");  // no row starts so: dropped
  EXPECT_TRUE(status_shows(bar, p.id(), "iS: aSPh"));
  key(VK_ESCAPE);
  settle();
  EXPECT_TRUE(status_shows(bar, p.id(), "Ready"));
  const std::string found = lines_of(copied()).back();
  EXPECT_EQ(found.rfind("Asphalt paving", 0), 0u) << found;

  // a letter starts the editor with it; Escape writes nothing
  type("Qx");
  key(VK_ESCAPE);
  settle();
  EXPECT_EQ(lines_of(copied()).back(), found);
  close_unsaved(p);
}

// The title of the print preview that File > Print Preview opens, once it is
// shown; the preview is closed with Escape.
std::string preview_title(Kavra_process& p, HWND main) {
  ::PostMessageA(main, WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  HWND preview = p.wait_window("KavraPrintPreview");
  if (!preview) return {};
  char title[256] = {};
  ::GetWindowTextA(preview, title, sizeof title);
  ::PostMessageA(preview, WM_KEYDOWN, VK_ESCAPE, 0);
  for (int i = 0; i < 100 && ::IsWindow(preview); ++i) std::this_thread::sleep_for(50ms);
  return ::IsWindow(preview) ? std::string() : std::string(title);
}

// A second preview lays the table out in the same pages as the first, and
// the table keeps its selected row through both.
TEST_F(KavraTableEditing, APreviewMadeAgainHasTheSamePagesAndTheTableKeepsItsRow) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  const std::string first = preview_title(p, main);
  EXPECT_NE(first.find(" - Print Preview - Page 1 of "), std::string::npos) << first;
  settle();
  EXPECT_EQ(preview_title(p, main), first);
  settle();
  EXPECT_EQ(lines_of(copied()).back(), row);
  close_and_wait(p);
}

// The texts of a box's children, one a line.
std::string box_texts(HWND box) {
  std::string out;
  for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    char text[256] = {};
    if (::GetWindowTextA(c, text, sizeof text) > 0) out += std::string(text) + "\n";
  }
  return out;
}

POINT centre_of(HWND w) {
  RECT rc{};
  ::GetWindowRect(w, &rc);
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// With another program holding the clipboard open, Ctrl+C and "Copy data to
// clipboard" each say "Cannot open clipboard" in the program's box, centred
// on its window, and the clipboard keeps what it held; once free, both copy.
TEST_F(KavraTableEditing, CopiesToAClipboardHeldElsewhereSaySoAndLeaveItAsItWas) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  const struct {
    const char* name;
    std::function<void()> copy;
  } cases[] = {
      {"Ctrl+C", [&] { ctrl_key('C'); }},
      {"Copy data to clipboard", [&] { ::PostMessageA(sheet, WM_COMMAND, 1037, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(put_clipboard_text("kept"));
    {
      Clipboard_holder holder;
      ASSERT_TRUE(holder.holding());
      c.copy();
      HWND box = p.wait_window_if("#32770", [](HWND w) {
        return ::IsWindowVisible(w) && box_texts(w).find("Cannot open clipboard") != std::string::npos;
      });
      ASSERT_NE(box, nullptr) << trace_text();
      char caption[64] = {};
      ::GetWindowTextA(box, caption, sizeof caption);
      EXPECT_STREQ(caption, "Kavra 10.1");
      EXPECT_NE(("\n" + box_texts(box)).find("\nCannot open clipboard\n"), std::string::npos) << box_texts(box);
      const POINT at = centre_of(box), frame = centre_of(main);
      EXPECT_LE(std::abs(at.x - frame.x), 2) << at.x << " against " << frame.x;
      EXPECT_LE(std::abs(at.y - frame.y), 2) << at.y << " against " << frame.y;
      ::PostMessageA(box, WM_COMMAND, IDOK, 0);
      for (int i = 0; i < 100 && ::IsWindow(box); ++i) std::this_thread::sleep_for(50ms);
      ASSERT_FALSE(::IsWindow(box));
      settle();
    }
    EXPECT_EQ(clipboard_text(), "kept");
    EXPECT_FALSE(::IsClipboardFormatAvailable(::RegisterClipboardFormatA("Velor Store Data")));
  }
  // free again: both copy
  EXPECT_EQ(lines_of(copied()).back(), row);
  EXPECT_GE(lines_of(table_text()).size(), 3u);
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}


// A Start typed as no date is refused: a box with the program's title says
// why, the text stays in the editor (Enter says so again), and Escape leaves
// the row as it was.
TEST_F(KavraTableEditing, AStartThatIsNoDateIsRefusedWithABoxAndStaysInTheEditor) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  click(200, y);  // the Start cell, not current yet: no editor after the pause
  key(VK_F2);
  settle();
  type("next tuesday");
  const std::string said = "\"next tuesday\" was not taken: Type mismatch: String cannot be used as Date";
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    key(VK_RETURN);
    HWND box = p.wait_window_if("#32770", [&](HWND w) {
      return ::IsWindowVisible(w) && box_texts(w).find("was not taken") != std::string::npos;
    });
    ASSERT_NE(box, nullptr) << trace_text();
    char caption[64] = {};
    ::GetWindowTextA(box, caption, sizeof caption);
    EXPECT_STREQ(caption, "Kavra 10.1");
    EXPECT_NE(("\n" + box_texts(box)).find("\n" + said + "\n"), std::string::npos) << box_texts(box);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    for (int k = 0; k < 100 && ::IsWindow(box); ++k) std::this_thread::sleep_for(50ms);
    ASSERT_FALSE(::IsWindow(box));
    settle();
  }
  key(VK_ESCAPE);
  settle();
  click(60, y);
  EXPECT_EQ(lines_of(copied()).back(), row);
  close_unsaved(p);
}

// A click on a group row's tree box closes the group: its activities leave
// the table and the rows below move up; a second click opens it again.
TEST_F(KavraTableEditing, AClickOnAGroupsTreeBoxClosesAndOpensIt) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  // the group's row is above its first activity
  int group_y = -1;
  for (int at = y - 4; at > 0 && group_y < 0; at -= 4) {
    click(60, at);
    if (lines_of(copied()).back().rfind("Section 1\t", 0) == 0) group_y = at;
  }
  ASSERT_GT(group_y, 0) << table_text();
  const std::string open_text = table_text();
  ASSERT_EQ(count_lines_starting(open_text, "Site clearing, section 1\t"), 1u) << open_text;
  to_front();
  // the box sits at the start of the Name cell of a first-level row
  mouse_click(8, group_y);
  settle();
  const std::string closed = table_text();
  std::string expected;
  for (const std::string& line : lines_of(open_text))
    if (line.find(", section 1\t") == std::string::npos) expected += line + "\n";
  EXPECT_EQ(closed, expected);
  mouse_click(8, group_y);
  settle();
  EXPECT_EQ(table_text(), open_text);
  close_unsaved(p);
}

// The sample's table allows no multiselection: Shift+click and Ctrl+click
// select the clicked row alone, as a plain click does, and Ctrl+C copies it.
TEST_F(KavraTableEditing, ShiftAndCtrlClicksSelectTheClickedRowAloneWithoutMultiselection) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  // the y of the rows below, one a row
  const std::string whole = table_text();
  std::vector<int> ys{y};
  std::vector<std::string> rows{row};
  for (int at = y + 4; rows.size() < 4 && at < y + 120; at += 4) {
    click(60, at);
    const std::string got = lines_of(copied()).back();
    if (got != rows.back()) {
      ys.push_back(at);
      rows.push_back(got);
    }
  }
  ASSERT_EQ(rows.size(), 4u);
  const std::string header = lines_of(whole).front();
  click(60, ys[0]);
  to_front();
  const struct {
    const char* name;
    WORD held;
    std::size_t row;
  } cases[] = {{"Shift", VK_SHIFT, 2}, {"Ctrl", VK_CONTROL, 1}, {"Ctrl again", VK_CONTROL, 3}, {"plain", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.held) {
      Held_key held(*input, c.held);
      mouse_click(60, ys[c.row]);
    } else {
      mouse_click(60, ys[c.row]);
    }
    EXPECT_EQ(copied_by_keys(), header + "\n" + rows[c.row] + "\n");
  }
  close_unsaved(p);
}

// A click on the current cell starts its editor on the cell's text after a
// pause: Escape writes nothing, and what is typed then is written by Enter.
// A key at once after the click takes the start back. The caret starts where
// the click fell in the text.
TEST_F(KavraTableEditing, APauseAfterAClickOnTheCurrentCellStartsItsEditor) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  const std::string before = table_text();
  const std::vector<std::string> all = lines_of(before);
  const auto at = std::find(all.begin(), all.end(), row);
  ASSERT_TRUE(at != all.end() && at + 1 != all.end()) << before;
  const std::string header = all.front(), next = *(at + 1);
  const std::string name = row.substr(0, row.find('\t')), rest = row.substr(row.find('\t'));
  to_front();

  // the row is current: the click, then the pause, starts the editor
  press_at(60, y);
  std::this_thread::sleep_for(800ms);
  typed({'Q', 'X', VK_ESCAPE});
  settle();
  EXPECT_EQ(table_text(), before);

  // Down at once after the click moves on and starts no editor
  press_at(60, y);
  typed({VK_DOWN});
  std::this_thread::sleep_for(800ms);
  EXPECT_EQ(copied_by_keys(), header + "\n" + next + "\n");

  // a click makes the row current, a second one edits it: the typed text
  // goes after the name
  press_at(60, y);
  std::this_thread::sleep_for(800ms);
  press_at(60, y);
  std::this_thread::sleep_for(800ms);
  typed({VK_END, 'Z', 'E', 'D', VK_RETURN});
  settle();
  const std::string after = table_text();
  EXPECT_EQ(count_lines_starting(after, name + "zed" + rest), 1u) << after;
  EXPECT_EQ(count_lines_starting(after, name + "\t"), 0u) << after;

  // a click inside the name puts the caret there: the letter typed goes
  // into the name at that place, not at either end, and Enter writes it
  const std::string renamed = name + "zed";
  press_at(110, y);
  std::this_thread::sleep_for(800ms);
  press_at(110, y);
  std::this_thread::sleep_for(800ms);
  typed({'Q', VK_RETURN});
  settle();
  const std::string last = table_text();
  std::size_t place = 0;
  for (std::size_t k = 1; k < renamed.size(); ++k)
    if (count_lines_starting(last, renamed.substr(0, k) + "q" + renamed.substr(k) + rest) == 1) place = k;
  EXPECT_GT(place, 0u) << last;
  EXPECT_EQ(count_lines_starting(last, renamed + rest), 0u) << last;

  // a press inside the open editor, left of its caret, moves the caret and
  // keeps the edit: the letter goes into the name before the last one
  const std::string named = renamed.substr(0, place) + "q" + renamed.substr(place);
  press_at(110, y);
  std::this_thread::sleep_for(800ms);
  press_at(110, y);
  std::this_thread::sleep_for(800ms);
  press_at(60, y);
  typed({'W', VK_RETURN});
  settle();
  const std::string pressed = table_text();
  std::size_t moved = named.size();
  for (std::size_t k = 0; k < named.size(); ++k)
    if (count_lines_starting(pressed, named.substr(0, k) + "w" + named.substr(k) + rest) == 1) moved = k;
  EXPECT_LT(moved, place) << pressed;
  EXPECT_EQ(count_lines_starting(pressed, "w\t"), 0u) << pressed;
  close_unsaved(p);
}

// The lower edge of a row, dragged down at the corner of its Name cell (the
// table has no row numbers; the cells' corners resize their rows), makes
// that row taller by the drag: once the table is painted again the row
// reaches as far down, and the row below starts that much lower.
TEST_F(KavraTableEditing, ARowsLowerEdgeDraggedDownMakesThatRowTaller) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  const int end = row_end(y);
  const std::string below = row_at(end);
  ASSERT_NE(below, row);
  // 4200 HIMETRIC at 96 pixels an inch: the Name column ends at 158
  to_front();
  mouse_drag({157, end - 1}, {157, end + 24});
  ::InvalidateRect(sheet, nullptr, TRUE);
  settle();
  EXPECT_EQ(row_at(end + 20), row);
  const int taller = row_end(y, 90);
  EXPECT_NEAR(taller, end + 25, 2);
  EXPECT_EQ(row_at(taller), below);
  close_unsaved(p);
}

// The Name header dragged onto the place of the Finish column moves the
// column there: the copied table shows the new order, and a project saved
// then opens with its columns in that order.
TEST_F(KavraTableEditing, AHeaderDraggedOntoAnotherColumnsPlaceMovesItsColumn) {
  {
    Kavra_process p(exe, "\"" + sample + "\"", trace);
    ASSERT_NO_FATAL_FAILURE(open(p));
    ASSERT_EQ(header_line(), "Name\tStart\tFinish\t");
    to_front();
    mouse_drag({79, 5}, {305, 5});
    EXPECT_EQ(header_line(), "Start\tFinish\tName\t");
    ::PostMessageA(main, WM_COMMAND, 57603, 0);  // File Save
    ASSERT_TRUE(wait_trace("save: " + sample + " ok")) << trace_text();
    close_and_wait(p);
  }
  ::DeleteFileA(trace.c_str());
  Kavra_process again(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(again));
  EXPECT_EQ(header_line(), "Start\tFinish\tName\t");
  close_and_wait(again);
}

// An activity's row dragged by its Start cell onto the row above moves the
// activity before that one: the copied table shows it there, and one undo
// puts it back.
TEST_F(KavraTableEditing, ARowDraggedByATextCellOntoAnotherMovesItsActivityUntilUndone) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  const std::string before = table_text();
  const std::vector<std::string> all = lines_of(before);
  const auto at = std::find(all.begin(), all.end(), row);
  ASSERT_TRUE(at != all.end() && at + 1 != all.end()) << before;
  const std::string next = *(at + 1);
  ASSERT_NE(next.find(", section"), std::string::npos) << before;  // an activity, not a group
  const int end = row_end(y);
  ASSERT_EQ(row_at(end + 2), next);
  to_front();
  mouse_drag({200, end + 4}, {200, y});
  std::string expected;
  for (const std::string& line : all) {
    if (line == next) continue;
    if (line == row) expected += next + "\n";
    expected += line + "\n";
  }
  EXPECT_EQ(table_text(), expected);
  ctrl_key('Z');
  settle();
  EXPECT_EQ(table_text(), before);
  close_unsaved(p);
}

std::string describe_sheets(HWND a, HWND b) {
  std::string out;
  for (HWND w : {a, b}) {
    RECT rc{};
    ::GetWindowRect(w, &rc);
    out += std::to_string(rc.left) + "," + std::to_string(rc.top) + "-" + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom) + "\n";
  }
  return out;
}

// The whole presentation of another instance's table as text.
std::string other_table_text(HWND other_sheet) {
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutA(other_sheet, WM_COMMAND, 1037, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
  return clipboard_text();
}

// An activity's row dragged from the table of one running instance onto a
// row of another instance's table: the other instance pastes a copy of the
// activity there, as one undoable edit; the first keeps its row. Dropped on
// the other table's header, nothing is pasted.
TEST_F(KavraTableEditing, ARowDraggedOntoAnotherInstancesTableIsCopiedThere) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  // the same project file in another folder: the activity's references name
  // the project by its file, which another project does not hold
  ASSERT_TRUE(::CreateDirectoryA((dir + "\\other").c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
  const std::string other_project = sample_copy("other\\sample.vsp");
  const std::string other_trace = dir + "\\other-trace.txt";
  Kavra_process other(exe, "\"" + other_project + "\"", other_trace);
  ASSERT_TRUE(other.started());
  const auto other_ready = [&] {
    const std::string text = read_text(other_trace);
    return text.find("table painted") != std::string::npos && text.find("idle:") != std::string::npos;
  };
  ASSERT_TRUE(wait_until(other_ready, 30s)) << read_text(other_trace);
  HWND other_main = other.find_window("ruDiruzMainWndClass");
  ASSERT_NE(other_main, nullptr);
  HWND other_sheet = tree_view_test::find_descendant(other_main, "SpreadsheetWndClass");
  ASSERT_NE(other_sheet, nullptr);
  // the other instance below this one: its table's first rows show under this one's window
  RECT own{};
  ::GetWindowRect(main, &own);
  ::SetWindowPos(other_main, nullptr, own.left, own.bottom, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  RECT other_rows{};
  ::GetWindowRect(other_sheet, &other_rows);
  ASSERT_LT(other_rows.top + 100, ::GetSystemMetrics(SM_CYSCREEN)) << describe_sheets(sheet, other_sheet);
  // the other instance came to the front: this one takes the input again
  to_front();
  settle();
  DWORD_PTR answered = 0;
  ASSERT_NE(::SendMessageTimeoutA(other_main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answered), 0);
  int y = 0;
  std::string row;
  ASSERT_NO_FATAL_FAILURE(find_activity_row(y, row));
  const std::string name = row.substr(0, row.find('\t'));
  const std::string before = other_table_text(other_sheet);
  ASSERT_EQ(count_lines_starting(before, name + "\t"), 1u) << before;

  const auto drag_to_other = [&](POINT to) {
    // pressed off the current cell, which would start its editor
    click(60, y + 40);
    POINT from{60, y};
    ::ClientToScreen(sheet, &from);
    ::ClientToScreen(other_sheet, &to);
    to_front();
    drag_screen(from, {{from.x, from.y + 12}, {(from.x + to.x) / 2, to.y}, {to.x - 6, to.y}}, to);
    std::this_thread::sleep_for(700ms);
    // a drop brings the other instance to the front, joining its input to
    // this one's for a moment, which parts this one's from the test's
    to_front();
    input.emplace(main);
    ASSERT_TRUE(input->joined());
    settle();
  };
  // the header takes nothing
  drag_to_other({60, 5});
  EXPECT_EQ(other_table_text(other_sheet), before);
  EXPECT_EQ(count_lines_starting(table_text(), name + "\t"), 1u);

  drag_to_other({60, y});
  std::string after;
  EXPECT_TRUE(wait_until([&] {
    after = other_table_text(other_sheet);
    return count_lines_starting(after, name + "\t") == 2;
  })) << after << "\n" << trace_text() << read_text(other_trace) << describe_sheets(sheet, other_sheet);
  EXPECT_EQ(lines_of(after).size(), lines_of(before).size() + 1) << after;
  EXPECT_NE(trace_text().find("items dragged to another instance: 1"), std::string::npos) << trace_text();
  // the source keeps its row
  EXPECT_EQ(count_lines_starting(table_text(), name + "\t"), 1u);

  // one undo in the other instance takes the copy back
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutA(other_main, WM_COMMAND, ID_EDIT_UNDO, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
  EXPECT_TRUE(wait_until([&] { return other_table_text(other_sheet) == before; })) << other_table_text(other_sheet);
  close_unsaved(p);
  ::PostMessageA(other_main, WM_CLOSE, 0, 0);
  const auto shown = [](HWND w) { return ::IsWindowVisible(w) != FALSE; };
  const auto end = std::chrono::steady_clock::now() + 20s;
  HWND ask = nullptr;
  while (!(ask = find_process_window(other.id(), "#32770", shown)) && other.wait_exit(50ms) == -1 &&
         std::chrono::steady_clock::now() < end) {
  }
  if (ask) ::PostMessageA(ask, WM_COMMAND, IDNO, 0);
  EXPECT_EQ(other.wait_exit(15s), 0) << read_text(other_trace);
}

}  // namespace

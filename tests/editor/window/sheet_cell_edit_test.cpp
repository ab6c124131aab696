// The Basic editor's cell editor inside a kernel sheet grid under Wine, with
// keys through the input queue: the text typed reaches the model on Enter and
// Escape drops it; every key goes to the cell's handler and then the sheet's
// with the text typed so far in "UserInput"; a handled key with a queued row
// removal ends the edit without writing the text; the arrows carry the edit
// of an auto-stop cell to its neighbours only without modifiers; a cell whose
// "OnStartEdit" says no keeps its text.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/window/sheet_cell_edit.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/presentation/spreadsheet.h"
#include "spreadsheet/grid/grid_geometry.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"
#include "support/held_keys.h"
#include "support/message_pump.h"
#include "support/screen_input.h"

namespace {

using win_test::pump;

struct Basic_document : iStore_document {
  Viz_interpreter* basic = nullptr;
  Viz_interpreter* basic_interpreter() override { return basic; }
  kernel::qStore* document_store() override { return nullptr; }
};

struct Key_seen {
  int x, y, offset, key, mods;
  std::string user_input;
};

// A sheet that records the keys of its edits and the values they end with.
struct Key_sheet : kernel::iSpreadsheet {
  Viz_interpreter* basic = nullptr;
  std::vector<Key_seen> keys;
  std::vector<std::string> stopped;
  int taken_key = 0;       // the sheet handles this key
  bool removes_row = false;  // and then queues the removal of the edited row
  CSpreadsheetGrid* grid = nullptr;
  bool start_callback = false;
  int start_answer = 1;
  std::string user_input() const {
    if (!basic) return "(no basic)";
    return basic->GetValue(vm_names::user_input).to_string();
  }
  int OnEditKeyDown(int x, int y, int offset, int key, int mods) override {
    keys.push_back({x, y, offset, key, mods, user_input()});
    if (key != taken_key) return 0;
    if (removes_row) grid->queue_op({6, {y, x - 1, y - 1, 0, 1, 0}});
    return 1;
  }
  int OnStopEdit(int, int, const variant& value) override {
    stopped.emplace_back(value.to_string().c_str());
    return 0;
  }
  bool has_callback__OnStartEdit() const override { return start_callback; }
  int OnStartEdit(int, int) override { return start_callback ? start_answer : 0; }
};

// A cell that takes F5 itself.
struct F5_cell : kernel::iSpreadsheet_cell {
  int seen = 0;
  int OnEditKeyDown(kernel::iSpreadsheet&, int, int, int, int key, int) override {
    ++seen;
    return key == VK_F5 ? 1 : 0;
  }
};

class Sheet_cell_edit : public testing::Test {
protected:
  void SetUp() override {
    install_sheet_cell_editor();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "cells", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 520,
                               360, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
    ::SetForegroundWindow(h);
    document.basic = &interpreter;
    sheet.basic = &interpreter;
    sheet.SetActiveRange(1, 1, 5, 20);
    for (int y = 1; y <= 20; ++y) sheet.SetCellValue(1, y, y);
    grid = std::make_unique<CSpreadsheetGrid>();
    sheet.grid = grid.get();
    ASSERT_TRUE(grid->Create(WS_VISIBLE | WS_TABSTOP, RECT{0, 0, 480, 300}, &host, 100));
    grid->SetDocument(&document);
    grid->SetSpreadsheet(&sheet);
    ::SetFocus(grid->m_hWnd);
    pump();
  }
  void TearDown() override {
    grid.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    CSpreadsheetGrid::SetCellEditorFactory(nullptr);
  }
  static void keys(std::initializer_list<WORD> pressed) {
    kavra_test::press(pressed);
    pump();
  }
  static void type(std::wstring_view text) {
    kavra_test::type_characters(text);
    pump();
  }
  [[nodiscard]] std::string editor_text() const {
    char text[256] = {};
    ::GetWindowTextA(grid->editor(), text, sizeof text);
    return text;
  }
  [[nodiscard]] CSheetCellEdit* cell_edit() const {
    return dynamic_cast<CSheetCellEdit*>(CWnd::FromHandlePermanent(grid->editor()));
  }
  [[nodiscard]] int focused_x() const { return sheet.GetSelectionFocusedX(0); }
  [[nodiscard]] int focused_y() const { return sheet.GetSelectionFocusedY(0); }

  Viz_interpreter interpreter;
  Basic_document document;
  Key_sheet sheet;
  CWnd host;
  std::unique_ptr<CSpreadsheetGrid> grid;
};

TEST_F(Sheet_cell_edit, TypingOpensTheBasicCellEditorAndEnterWritesTheText) {
  keys({VK_RIGHT});
  type(L"4");
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  ASSERT_NE(cell_edit(), nullptr);  // the engine's window, not a system edit control
  EXPECT_EQ(::GetFocus(), grid->editor());
  EXPECT_EQ(cell_edit()->cell_editor().get_editor_kind(), 2);
  EXPECT_EQ(cell_edit()->cell_editor().get_interpreter(), &interpreter);
  type(L"25");
  keys({VK_BACK});
  EXPECT_EQ(editor_text(), "42");
  keys({VK_RETURN});
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  EXPECT_EQ(sheet.GetCellValue(2, 1).to_string(), "42");
  EXPECT_EQ(sheet.stopped, (std::vector<std::string>{"42"}));
  EXPECT_EQ(focused_y(), 2);  // Enter moves on
  // Escape drops what was typed; F2 opens the cell's own text, unchanged.
  type(L"x");
  keys({VK_ESCAPE});
  EXPECT_TRUE(sheet.GetCellValue(2, 2).IsEmpty());
  keys({VK_UP});
  keys({VK_F2});
  EXPECT_EQ(editor_text(), "42");
  HWND first = grid->editor();
  keys({VK_RETURN});
  EXPECT_EQ(sheet.stopped.size(), 1u);  // nothing changed: no stop-edit
  // the next edit reuses the same editor window
  keys({VK_F2});
  EXPECT_EQ(grid->editor(), first);
  keys({VK_ESCAPE});
}

TEST_F(Sheet_cell_edit, KeysReachTheCellThenTheSheetWithTheTextTypedSoFar) {
  auto cell = std::make_unique<F5_cell>();
  F5_cell* f5 = cell.get();
  sheet.set_cell(2, 1, std::move(cell));
  sheet.SetCellValue(2, 1, "stored");
  keys({VK_RIGHT});
  type(L"ab");
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  ASSERT_FALSE(sheet.keys.empty());
  sheet.keys.clear();
  keys({VK_SHIFT, VK_HOME});
  keys({VK_F5});
  // Shift alone never reaches the handlers; Shift+Home does, with its modifier
  ASSERT_EQ(sheet.keys.size(), 1u);
  EXPECT_EQ(sheet.keys[0].key, VK_HOME);
  EXPECT_EQ(sheet.keys[0].mods, kernel::sheet_mod_shift);
  EXPECT_EQ(sheet.keys[0].offset, 2);
  EXPECT_EQ(sheet.keys[0].user_input, "ab");  // not the stored "stored"
  EXPECT_EQ(sheet.keys[0].x, 2);
  EXPECT_EQ(sheet.keys[0].y, 1);
  EXPECT_GE(f5->seen, 2);  // the cell saw both; it kept F5 from the sheet
  // a key the sheet takes does not reach the editor
  sheet.taken_key = VK_BACK;
  keys({VK_END});
  keys({VK_BACK});
  EXPECT_EQ(editor_text(), "ab");
  sheet.taken_key = 0;
  keys({VK_BACK});
  EXPECT_EQ(editor_text(), "a");
  keys({VK_ESCAPE});
  EXPECT_EQ(sheet.GetCellValue(2, 1).to_string(), "stored");
}

TEST_F(Sheet_cell_edit, AHandledKeyWithAQueuedRowRemovalEndsTheEditWithoutWritingTheText) {
  sheet.SetCellValue(2, 3, "kept");
  sheet.taken_key = VK_DELETE;
  sheet.removes_row = true;
  keys({VK_DOWN});
  keys({VK_DOWN});
  keys({VK_RIGHT});
  keys({VK_F2});
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  type(L"zz");
  const int rows_before = static_cast<int>(sheet.GetCellValue(1, 4).to_long());
  keys({VK_DELETE});
  // the row went, the typed text reached no cell, and the edit resumed on
  // the row that took its place
  EXPECT_EQ(sheet.GetCellValue(1, 3).to_long(), rows_before);
  for (int y = 1; y <= 20; ++y) EXPECT_NE(std::string(sheet.GetCellValue(2, y).to_string().c_str()), "keptzz") << y;
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  EXPECT_EQ(focused_x(), 2);
  EXPECT_EQ(focused_y(), 3);
  EXPECT_EQ(editor_text(), "");
  keys({VK_ESCAPE});
}

TEST_F(Sheet_cell_edit, ArrowsCarryAnAutoStopEditOnlyWithoutModifiers) {
  sheet.sheet_attribs.SetAutoStopEdit(true);
  sheet.sheet_attribs.SetAutoStartEdit(true);
  sheet.SetCellValue(2, 2, "ab");
  sheet.SetCellValue(3, 2, "cd");
  keys({VK_DOWN});
  keys({VK_RIGHT});
  keys({VK_F2});
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  struct Case {
    const char* name;
    std::initializer_list<WORD> pressed;
    int x, y;
  };
  const Case cases[] = {
      {"Shift+Up stays in the cell", {VK_SHIFT, VK_UP}, 2, 2},
      {"Ctrl+Right at the end stays", {VK_CONTROL, VK_RIGHT}, 2, 2},
      {"Right at the end goes to the next cell", {VK_RIGHT}, 3, 2},
      {"Left at the start comes back", {VK_LEFT}, 2, 2},
      {"Up goes to the cell above", {VK_UP}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name).find("Left") != std::string::npos) keys({VK_HOME});
    else if (std::string(c.name).find("Right") != std::string::npos) keys({VK_END});
    keys(c.pressed);
    EXPECT_EQ(focused_x(), c.x);
    EXPECT_EQ(focused_y(), c.y);
    EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  }
  keys({VK_ESCAPE});
}

TEST_F(Sheet_cell_edit, ACellWhoseStartEditSaysNoKeepsItsText) {
  sheet.SetCellValue(2, 1, "fixed");
  sheet.start_callback = true;
  sheet.start_answer = 0;
  keys({VK_RIGHT});
  keys({VK_F2});
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  type(L"x");
  keys({VK_BACK});
  EXPECT_EQ(editor_text(), "fixed");
  keys({VK_RETURN});
  EXPECT_EQ(sheet.GetCellValue(2, 1).to_string(), "fixed");
  EXPECT_TRUE(sheet.stopped.empty());
  // allowed, the same keys change it
  sheet.start_answer = 1;
  keys({VK_UP});
  keys({VK_F2});
  keys({VK_END});  // F2 selects the whole text
  type(L"!");
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  EXPECT_EQ(editor_text(), "fixed!");
  EXPECT_EQ(focused_y(), 1);
  keys({VK_RETURN});
  EXPECT_EQ(sheet.GetCellValue(2, 1).to_string(), "fixed!");
}

TEST_F(Sheet_cell_edit, AWrappingAutoHeightCellsEditorGrowsWithItsRowsAndTheRowFollows) {
  sheet.GetColumnAttribs(2, true)->SetFlags(kernel::sheet_flag_auto_height | kernel::sheet_flag_wrap);
  sheet.SetCellValue(2, 2, "short");
  keys({VK_DOWN});
  keys({VK_RIGHT});
  keys({VK_F2});
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  ASSERT_NE(cell_edit(), nullptr);
  EXPECT_TRUE(cell_edit()->viewer().IsWordWrap());
  keys({VK_END});
  RECT start{};
  ::GetWindowRect(grid->editor(), &start);
  type(L" and a good deal more text, enough to wrap over several rows");
  RECT grown{};
  ::GetWindowRect(grid->editor(), &grown);
  EXPECT_EQ(grown.top, start.top) << "the editor stays over its row";
  EXPECT_GT(grown.bottom - grown.top, 2 * (start.bottom - start.top));
  EXPECT_EQ(sheet_grid::row_height(sheet, 2, false), grown.bottom - grown.top + 1);
  keys({VK_ESCAPE});
  EXPECT_EQ(sheet.GetCellValue(2, 2).to_string(), "short");
}

// One text editor window serves every grid of the process: a second grid's
// edit takes the window the first one used (the first grid's running edit
// ends first), and a grid that goes leaves it for the next one.
TEST_F(Sheet_cell_edit, EveryGridEditsInTheProcesssOneEditorWindow) {
  kernel::iSpreadsheet second_sheet;
  second_sheet.SetActiveRange(1, 1, 5, 5);
  auto second = std::make_unique<CSpreadsheetGrid>();
  ASSERT_TRUE(second->Create(WS_VISIBLE, RECT{0, 300, 480, 340}, &host, 101));
  second->SetDocument(&document);
  second->SetSpreadsheet(&second_sheet);
  grid->BeginTextEdit(2, 2, {}, false);
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  HWND editor = grid->editor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(::GetParent(editor), grid->m_hWnd);
  ASSERT_NE(cell_edit(), nullptr);
  type(L"12");
  // the second grid's edit: the first one's typing is committed, the window moves over
  second->BeginTextEdit(1, 1, {}, false);
  ASSERT_EQ(second->edit_state(), CSpreadsheetGrid::edit_text);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  EXPECT_EQ(sheet.GetCellValue(2, 2).to_string(), "12");
  EXPECT_EQ(second->editor(), editor);
  EXPECT_EQ(grid->editor(), nullptr);
  EXPECT_EQ(::GetParent(editor), second->m_hWnd);
  type(L"7");
  keys({VK_RETURN});
  EXPECT_EQ(second_sheet.GetCellValue(1, 1).to_string(), "7");
  // the grid that holds it goes: the window stays for the next edit
  second->BeginTextEdit(2, 2, {}, false);
  second.reset();
  ASSERT_TRUE(::IsWindow(editor));
  EXPECT_EQ(CSpreadsheetGrid::process_editor(), editor);
  EXPECT_EQ(CSpreadsheetGrid::process_editor_grid(), nullptr);
  grid->BeginTextEdit(3, 3, {}, false);
  EXPECT_EQ(grid->editor(), editor);
  EXPECT_TRUE(::IsWindowVisible(editor));
  type(L"5");
  keys({VK_RETURN});
  EXPECT_EQ(sheet.GetCellValue(3, 3).to_string(), "5");
}

// A multi-line cell whose editor is taller than the grid: the caret's line
// going below the grid's cells scrolls the rows forward until it shows,
// and going back above them scrolls them back; the editor moves with them.
TEST_F(Sheet_cell_edit, TheCaretsLineStaysInsideTheGridAndTheEditorMovesWithTheRows) {
  kernel::iSpreadsheet_attr_data* column = sheet.GetColumnAttribs(2, true);
  column->SetFlags(kernel::sheet_flag_auto_height);
  column->SetMultiline(true);
  std::string text;
  for (int n = 1; n <= 40; ++n) text += (n > 1 ? "\n" : "") + std::string("line ") + std::to_string(n);
  sheet.SetCellValue(2, 2, text.c_str());
  grid->SetFocusCell(2, 2);
  grid->BeginTextEdit(2, 2, {}, false);
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  ASSERT_NE(cell_edit(), nullptr);
  pump();
  RECT cells{};
  ::GetClientRect(grid->m_hWnd, &cells);
  ::MapWindowPoints(grid->m_hWnd, nullptr, reinterpret_cast<POINT*>(&cells), 2);
  cells.top += sheet_grid::column_header_height(&sheet);
  auto caret_line = [&] {
    DWORD caret = 0;
    ::SendMessageA(grid->editor(), EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    const LRESULT at = ::SendMessageA(grid->editor(), EM_POSFROMCHAR, caret, 0);
    POINT p{0, static_cast<short>(HIWORD(at))};
    ::ClientToScreen(grid->editor(), &p);
    return p.y;
  };
  const int pitch = cell_edit()->viewer().GetCharHeight() + cell_edit()->viewer().GetLineSpacing();
  RECT editor{};
  ::GetWindowRect(grid->editor(), &editor);
  ASSERT_GT(editor.bottom - editor.top, cells.bottom - cells.top) << "the editor is taller than the grid";
  const auto first_before = grid->view();
  keys({VK_CONTROL, VK_END});
  EXPECT_LE(caret_line() + pitch, cells.bottom) << "the last line shows";
  EXPECT_GE(caret_line(), cells.top);
  const auto scrolled = grid->view();
  EXPECT_TRUE(scrolled.first_visible_row != first_before.first_visible_row ||
              scrolled.row_pixel_offset != first_before.row_pixel_offset);
  RECT moved{};
  ::GetWindowRect(grid->editor(), &moved);
  EXPECT_LT(moved.top, editor.top) << "the editor went up with the rows";
  EXPECT_EQ(moved.bottom - moved.top, editor.bottom - editor.top) << "and kept its size";
  keys({VK_CONTROL, VK_HOME});
  EXPECT_GE(caret_line(), cells.top) << "the first line shows again";
  EXPECT_LE(caret_line() + pitch, cells.bottom);
  keys({VK_ESCAPE});
}

}  // namespace

// The editor window under Wine: characters, keys with the modifier state,
// mouse clicks and drags, the system clipboard, undo, the caret position text
// and the colours of a painted Basic text.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/held_keys.h"
#include "editor/text/basic_editor.h"
#include "editor/window/edit_text_window.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/basic/edit_workspace.h"
#include "platform/vudure/win/gdi_objects.h"
#include "support/window_pixels.h"
#include "support/clipboard_text.h"

namespace {

using kavra_test::Held_keys;

// Each test gets a fresh fixture with its own real window. Input goes in through SendMessageA,
// which returns only after the window procedure has handled the message, so a check can follow
// directly without a message loop. Tests then read the result from the editor's text and caret,
// from the two recording callbacks, or from pixels.
class EditTextWindow : public ::testing::Test {
protected:
  // Declared before the window because members are destroyed in reverse order: the editor holds a
  // pointer to this workspace, which must outlive it.
  CEditWorkspace workspace;
  Edit_text_window window;
  std::vector<std::string> statuses;
  int changes = 0;

  // The workspace and the callbacks are in place before Create, so whatever creation reports is
  // already recorded. Both lambdas capture the fixture itself, which lives as long as the window
  // member. A failed ASSERT here skips the test body but not TearDown.
  void SetUp() override {
    window.editor().set_edit_workspace(&workspace);
    window.editor().set_workspace_name("Module1");
    window.on_status = [this](const std::string& text) { statuses.push_back(text); };
    window.on_changed = [this] { ++changes; };
    ASSERT_TRUE(window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 520, 320}, nullptr, 0, "Module1"));
    ::SetFocus(window.m_hWnd);
  }
  void TearDown() override {
    // The handle is still null when Create failed in SetUp.
    if (window.m_hWnd) window.DestroyWindow();
  }
  // As the keyboard sends them: Tab and Enter as keys, the rest as characters.
  void type(const std::string& text) {
    // A tab goes out as WM_KEYDOWN and then also as WM_CHAR, and the pair must leave a single tab
    // in the text. The cast to unsigned char keeps bytes above 127 from being sign-extended into
    // the WPARAM.
    for (char c : text) {
      if (c == '\t') ::SendMessageA(window.m_hWnd, WM_KEYDOWN, VK_TAB, 1);
      ::SendMessageA(window.m_hWnd, WM_CHAR, static_cast<unsigned char>(c), 1);
    }
  }
  // Sends the down and up messages only. Nothing passes through TranslateMessage, so no WM_CHAR
  // follows and the editor has to act on the key itself. Bits 30 and 31 of the key-up's LPARAM say
  // "was down" and "is being released", as in a real release.
  void key(int vk) {
    ::SendMessageA(window.m_hWnd, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
    ::SendMessageA(window.m_hWnd, WM_KEYUP, static_cast<WPARAM>(vk), 1 | (1u << 30) | (1u << 31));
  }
  std::string text() { return window.editor().get_text_bytes(); }
  // The client point of a column of a row (the middle of the character before it).
  POINT point_of(int row, const char* row_text, int column) {
    // The row counts from 0, and the column must be at least 1 because the character before it is
    // measured. For column 5 of "Dim second" the x lies halfway between the widths of "Dim " and
    // "Dim s", inside the "s". No scroll offset is added, so the view must stand at the start of
    // the text.
    Gdi_edit_viewer& v = window.viewer();
    int left = v.GetTextExtent(row_text, column - 1);
    int right = v.GetTextExtent(row_text, column);
    return {v.GetLeftMargin() + (left + right) / 2, v.GetTopMargin() + row * window.editor().get_row_height() + 3};
  }
  // Gives an empty string when the clipboard can't be opened or holds no CF_TEXT. The bytes are
  // copied out before the unlock and close, since the handle belongs to the clipboard and not to
  // the caller.
  std::string clipboard_cf_text() {
    std::string out;
    if (!::OpenClipboard(nullptr)) return out;
    if (HANDLE h = ::GetClipboardData(CF_TEXT)) {
      if (const char* bytes = static_cast<const char*>(::GlobalLock(h))) out = bytes;
      ::GlobalUnlock(h);
    }
    ::CloseClipboard();
    return out;
  }
};

TEST_F(EditTextWindow, TypedCharactersAndEnterEditTheTextAndShowTheCaretPosition) {
  type("Sub Main");
  key(VK_RETURN);
  type("\tx = 1");
  EXPECT_EQ(text(), "Sub Main\n\tx = 1");
  ASSERT_FALSE(statuses.empty());
  // The status counts from 1 and takes the tab as one column: the tab and "x = 1" are six
  // characters, so the caret behind them stands in column 7.
  EXPECT_EQ(statuses.back(), "Ln 2, Col 7");
  EXPECT_GT(changes, 0);
  key(VK_HOME);
  EXPECT_EQ(window.status_text(), "Ln 2, Col 1");
  key(VK_UP);
  key(VK_END);
  EXPECT_EQ(window.status_text(), "Ln 1, Col 9");
}

// The caret turns over with each tick of the host's blink timer; a key held
// down keeps it shown until the key is released, and a move shows it at once.
TEST_F(EditTextWindow, TheCaretBlinksWithTheTimerUnlessAKeyHoldsIt) {
  type("Sub Main");
  Gdi_edit_viewer& v = window.viewer();
  ASSERT_TRUE(v.caret_shown());
  // Calling the tick directly turns the caret over without waiting for real time.
  window.editor().on_caret_timer();
  EXPECT_FALSE(v.caret_shown());
  window.editor().on_caret_timer();
  EXPECT_TRUE(v.caret_shown());
  window.editor().on_caret_timer();
  // The third tick leaves the caret hidden, so that the key press below has something to bring
  // back.
  ASSERT_FALSE(v.caret_shown());
  // a key down: shown, and it stays while the key is held
  ::SendMessageA(window.m_hWnd, WM_KEYDOWN, VK_LEFT, 1);
  EXPECT_TRUE(v.caret_shown());
  window.editor().on_caret_timer();
  window.editor().on_caret_timer();
  EXPECT_TRUE(v.caret_shown());
  ::SendMessageA(window.m_hWnd, WM_KEYUP, VK_LEFT, 1 | (1u << 30) | (1u << 31));
  // With the key released, one tick is enough to hide the caret again, which also prepares the
  // hidden state for the Home check.
  window.editor().on_caret_timer();
  EXPECT_FALSE(v.caret_shown());
  // a caret placed anew shows at once
  key(VK_HOME);
  EXPECT_TRUE(v.caret_shown());
}

TEST_F(EditTextWindow, CtrlZUndoesAndCtrlShiftZRedoesInTheirGroups) {
  // Makes three undo groups: "abc", the line break and "de". Each Ctrl+Z takes back one whole
  // group, not one character.
  type("abc");
  key(VK_RETURN);
  type("de");
  {
    // The modifier counts as held for the lifetime of this object, so the braces decide which keys
    // are pressed with it.
    Held_keys ctrl({VK_CONTROL});
    key('Z');
    EXPECT_EQ(text(), "abc\n");
    key('Z');
    EXPECT_EQ(text(), "abc");
  }
  {
    Held_keys ctrl_shift({VK_CONTROL, VK_SHIFT});
    key('Z');
  }
  // Redo brings back just the group undone last, the line break; "de" stays undone.
  EXPECT_EQ(text(), "abc\n");
}

TEST_F(EditTextWindow, AClickPlacesTheCaretAndADragSelects) {
  window.load_text("Dim first\nDim second");
  POINT at = point_of(1, "Dim second", 5);
  ::SendMessageA(window.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ::SendMessageA(window.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  // "Dim first" and its line break take 10 bytes, so the second row starts at offset 10 and column
  // 5 is offset 15.
  EXPECT_EQ(window.editor().get_caret().offset(), 10 + 5);
  POINT from = point_of(0, "Dim first", 4);
  POINT to = point_of(1, "Dim second", 3);
  ::SendMessageA(window.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  ::SendMessageA(window.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::SendMessageA(window.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  // The drag runs from offset 4 to offset 13 (10 + 3), across the line break, which is a single
  // "\n" in the editor's own text.
  EXPECT_STREQ(window.editor().get_selected_text().c_str(), "first\nDim");
  // A double click selects the word under the caret.
  POINT word = point_of(1, "Dim second", 7);
  ::SendMessageA(window.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(word.x, word.y));
  ::SendMessageA(window.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(word.x, word.y));
  ::SendMessageA(window.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(word.x, word.y));
  EXPECT_STREQ(window.editor().get_selected_text().c_str(), "second");
}

TEST_F(EditTextWindow, ShiftArrowsSelectAndTheClipboardCarriesCrLf) {
  // The system clipboard is shared with other processes, so this object stays alive from before
  // the first copy to the end of the test.
  const kavra_test::Clipboard_turn clipboard_turn;
  window.load_text("ab\ncd");
  {
    Held_keys shift({VK_SHIFT});
    key(VK_RIGHT);
    key(VK_DOWN);
  }
  // From offset 0, Right goes to 1 and Down keeps column 1 on the next row, which is offset 4 (3 +
  // 1).
  EXPECT_STREQ(window.editor().get_selected_text().c_str(), "ab\nc");
  {
    Held_keys ctrl({VK_CONTROL});
    key('C');
  }
  EXPECT_EQ(clipboard_cf_text(), "ab\r\nc");
  {
    Held_keys ctrl({VK_CONTROL});
    key('X');
  }
  EXPECT_EQ(text(), "d");
  key(VK_END);
  {
    Held_keys ctrl({VK_CONTROL});
    key('V');
  }
  // The pasted text goes in behind the "d" that the cut left, and its CR LF is a plain "\n" again.
  EXPECT_EQ(text(), "dab\nc");
  {
    Held_keys ctrl({VK_CONTROL});
    key('Z');
  }
  // The whole paste is one undo group, although it spans two rows.
  EXPECT_EQ(text(), "d");
}

TEST_F(EditTextWindow, APaintedBasicTextShowsKeywordsInTheirColour) {
  window.load_text("If x Then\nx = y");
  RECT area{0, 0, 300, 80};
  Memory_dc surface(area.right, area.bottom);
  ASSERT_TRUE(surface.valid());
  // Paints straight into the memory surface, so the result doesn't depend on what is visible on
  // the screen. GDI may batch drawing calls, hence the flush before any pixel is read.
  window.viewer().Paint(surface.dc(), area);
  ::GdiFlush();
  const int pitch = window.editor().get_row_height();
  auto count_in_rows = [&](int first, int last, COLORREF colour) {
    // Covers rows first up to but not including last, starting below a 2-pixel top margin and cut
    // off at the surface's bottom. With a pitch of 16, rows 1 to 2 would be y 18 to 34. The type
    // of std::min is spelled out because area.bottom is a LONG and the other value an int.
    const Vu_rect rows{0, 2 + first * pitch, area.right, std::min<int>(2 + last * pitch, area.bottom)};
    return pixel_test::count(surface, rows, colour);
  };
  EXPECT_GT(count_in_rows(0, 1, RGB(0, 0, 200)), 0);  // the keyword blue
  // The second row has no keyword, so the blue found above can't come from a colour used for all
  // text.
  EXPECT_EQ(count_in_rows(1, 2, RGB(0, 0, 200)), 0);
  EXPECT_GT(count_in_rows(1, 2, RGB(0, 0, 150)), 0);  // the operator =
}

TEST_F(EditTextWindow, TheWrapLinesCommandWrapsLongLinesToTheWindowWidth) {
  std::string line;
  // Builds 270 characters without a line break: ten words of 6 and thirty of 7, spaces included.
  for (int i = 0; i < 40; ++i) line += "word" + std::to_string(i) + " ";
  window.load_text(line);
  EXPECT_EQ(window.editor().get_row_total(), 1);
  ::SendMessageA(window.m_hWnd, WM_COMMAND, Ascii_editor::wrap_lines_command, 0);
  int rows = window.editor().get_row_total();
  EXPECT_GT(rows, 2);
  // A narrower window wraps into more rows.
  ::SetWindowPos(window.m_hWnd, nullptr, 0, 0, 250, 300, SWP_NOMOVE | SWP_NOZORDER);
  // The resize alone must wrap the text anew; no command is sent in between.
  EXPECT_GT(window.editor().get_row_total(), rows);
  {
    Held_keys ctrl({VK_CONTROL});
    key(VK_END);
  }
  // The line number counts wrapped rows: the text is still one line, yet the caret at its end
  // reports the last row. column_of counts from 0, hence the + 1.
  EXPECT_EQ(window.status_text(), "Ln " + std::to_string(window.editor().get_row_total()) + ", Col " +
                                      std::to_string(window.editor().get_caret().column_of() + 1));
  ::SendMessageA(window.m_hWnd, WM_COMMAND, Ascii_editor::wrap_lines_command, 0);
  // The same command a second time turns wrapping off.
  EXPECT_EQ(window.editor().get_row_total(), 1);
}

TEST_F(EditTextWindow, CtrlIStartsAnIncrementalSearchShownInTheStatusLine) {
  // A starting value other than empty lets the last check tell a cleared message from one that was
  // never sent.
  std::string message = "unset";
  window.on_message = [&](const std::string& text) { message = text; };
  window.load_text("Sub Main\n\tCall Report\nEnd Sub");
  {
    Held_keys ctrl({VK_CONTROL});
    key('I');
  }
  type("rep");
  EXPECT_EQ(message, "Incremental Search: rep");
  // The typed letters go to the search and not into the text, and the match ignores case.
  EXPECT_STREQ(window.editor().get_selected_text().c_str(), "Rep");
  key(VK_F3);
  // "rep" occurs only once in this text, so searching on ends at the same match.
  EXPECT_STREQ(window.editor().get_selected_text().c_str(), "Rep");
  ::SendMessageA(window.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
  ::SendMessageA(window.m_hWnd, WM_CHAR, 27, 1);
  EXPECT_EQ(message, "");
  // Neither the search letters nor the Escape character (27) may have been inserted.
  EXPECT_EQ(window.editor().get_text_bytes(), "Sub Main\n\tCall Report\nEnd Sub");
}

// A module editor's margin: F9 draws a red breakpoint mark beside the
// caret's line, Ctrl+F2 a blue bookmark; "Show line numbers" widens the
// margin and moves the text right; differing lines get a band.
TEST(ModuleEditorMargin, MarksLineNumbersAndDifferingLinesArePainted) {
  // The workspace and the interpreter come before the window, so they outlive the editor that
  // points to them.
  CEditWorkspace workspace;
  Viz_interpreter interpreter;
  auto owned = std::make_unique<CBasicEditor>();
  // The reference is for the setup calls; ownership of the editor passes to the window below,
  // after which "owned" is empty.
  CBasicEditor& basic = *owned;
  basic.set_edit_workspace(&workspace);
  basic.set_workspace_name("SampleTools");
  basic.set_editor_kind(1);
  basic.set_interpreter(&interpreter);
  basic.set_module_name("SampleTools");
  Edit_text_window window(std::move(owned));
  ASSERT_TRUE(window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 420, 220}, nullptr, 0, "SampleTools"));
  window.load_text("Sub A()\n\tx = 1\nEnd Sub");
  RECT area{0, 0, 300, 80};
  Memory_dc surface(area.right, area.bottom);
  ASSERT_TRUE(surface.valid());
  const int pitch = window.editor().get_row_height();
  // pixels of a colour in a row, within columns [from, to)
  const auto count = [&](int row, int from, int to, COLORREF colour) {
    // Paints anew on each call, so a count shows the marks as they are at that moment.
    window.viewer().Paint(surface.dc(), area);
    ::GdiFlush();
    const Vu_rect cells{from, 2 + row * pitch, to, std::min<int>(2 + (row + 1) * pitch, area.bottom)};
    return pixel_test::count(surface, cells, colour);
  };
  const COLORREF red = RGB(200, 0, 0), blue = RGB(0, 96, 200), band = RGB(255, 228, 196);
  EXPECT_EQ(window.viewer().GetLeftMargin(), 18);
  window.editor().go_to_row(1);
  ::SendMessageA(window.m_hWnd, WM_KEYDOWN, VK_F9, 1);
  EXPECT_TRUE(interpreter.runtime().has_breakpoint("SampleTools", 2));
  // Columns 0 to 14 lie inside the 18-pixel margin, so coloured text can't be counted as a mark.
  EXPECT_GT(count(1, 0, 14, red), 10);
  EXPECT_EQ(count(0, 0, 14, red), 0);
  {
    Held_keys ctrl({VK_CONTROL});
    window.editor().go_to_row(2);
    ::SendMessageA(window.m_hWnd, WM_KEYDOWN, VK_F2, 1);
  }
  EXPECT_GT(count(2, 0, 14, blue), 10);
  ::SendMessageA(window.m_hWnd, WM_COMMAND, CBasicEditor::show_line_numbers_command, 0);
  EXPECT_GT(window.viewer().GetLeftMargin(), 18);
  // The bookmark step left the caret on row 2. F9 works on the caret's line, so it has to return
  // before the second press can remove the breakpoint.
  window.editor().go_to_row(1);
  ::SendMessageA(window.m_hWnd, WM_KEYDOWN, VK_F9, 1);
  EXPECT_FALSE(interpreter.runtime().has_breakpoint("SampleTools", 2));
  EXPECT_EQ(count(1, 0, 14, red), 0);
  // One entry for each row; only the middle one is set, so the band must appear on row 1 and not
  // on row 0.
  window.viewer().set_line_marks({0, 1, 0});
  EXPECT_GT(count(1, 0, area.right, band), 100);
  EXPECT_EQ(count(0, 0, area.right, band), 0);
  EXPECT_EQ(window.editor().get_text_bytes(), "Sub A()\n\tx = 1\nEnd Sub");
  window.DestroyWindow();
}

}  // namespace

namespace {

// The data tip: the mouse resting over a Basic text with "6 * 7" selected
// shows "42" beside the pointer; a move off the point, a key or the mouse
// leaving takes it away; without a selection nothing shows.
TEST(ModuleEditorDataTip, TheMouseRestingShowsTheSelectionsValueUntilItMovesOn) {
  CEditWorkspace workspace;
  Viz_interpreter interpreter;
  auto owned = std::make_unique<CBasicEditor>();
  owned->set_edit_workspace(&workspace);
  owned->set_workspace_name("Tips");
  owned->set_interpreter(&interpreter);
  Edit_text_window window(std::move(owned));
  ASSERT_TRUE(window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 420, 220}, nullptr, 0, "Tips"));
  window.load_text("x = 6 * 7");
  // Sends the hover message itself, so the test needn't wait for the system's hover time.
  const auto rest = [&](int x, int y) { ::SendMessageA(window.m_hWnd, WM_MOUSEHOVER, 0, MAKELPARAM(x, y)); };
  // Gives an empty string while there is no tip window.
  const auto tip_text = [&] {
    char text[64] = {};
    if (window.data_tip()) ::GetWindowTextA(window.data_tip(), text, sizeof text);
    return std::string(text);
  };
  rest(30, 8);
  EXPECT_EQ(window.data_tip(), nullptr) << "no selection, no tip";
  // "x = 6 * 7" is 9 characters long: the caret at the end and the anchor at 4 select "6 * 7".
  window.editor().get_caret().set_position(9, 0, 0);
  window.editor().get_caret().set_anchor(4);
  rest(30, 8);
  ASSERT_NE(window.data_tip(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(window.data_tip()));
  EXPECT_EQ(tip_text(), "42");
  RECT tip{};
  ::GetWindowRect(window.data_tip(), &tip);
  POINT at{30, 8};
  ::ClientToScreen(window.m_hWnd, &at);
  // GetWindowRect answers in screen coordinates, so the client point is converted before the two
  // are compared.
  EXPECT_GE(tip.top, at.y) << "below the pointer";
  // a small move keeps it, a larger one takes it away
  ::SendMessageA(window.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(32, 9));
  // This move is 2 pixels across and 1 down from the resting point; the next one is 30 across,
  // which is too far.
  EXPECT_NE(window.data_tip(), nullptr);
  ::SendMessageA(window.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(60, 9));
  EXPECT_EQ(window.data_tip(), nullptr);
  // The selection still stands, so resting again brings the tip back for the next way of
  // dismissing it.
  rest(60, 9);
  ASSERT_NE(window.data_tip(), nullptr);
  ::SendMessageA(window.m_hWnd, WM_KEYDOWN, VK_SHIFT, 1);
  // Shift by itself is enough, though it changes neither the text nor the selection.
  EXPECT_EQ(window.data_tip(), nullptr) << "a key";
  rest(60, 9);
  ::SendMessageA(window.m_hWnd, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(window.data_tip(), nullptr) << "the mouse left";
}

}  // namespace

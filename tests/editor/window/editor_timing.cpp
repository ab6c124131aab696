// The Basic editor on a module of 100,000 lines under Wine: opening it, a key
// press at the start, the middle and the end through to its paint (the
// window's WM_CHAR and Backspace, then UpdateWindow), and finding a word near
// the end with the find box's search.
#include <windows.h>

#include <cstdio>
#include <string>

#include "editor/text/basic_editor.h"
#include "editor/window/edit_text_window.h"
#include "platform/kernel/basic/edit_workspace.h"
#include "support/frame_timing.h"

namespace {

std::string module_text(int lines) {
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * 40);
  for (int i = 0; i < lines; ++i) {
    if (i % 20 == 0) text += "Sub Step" + std::to_string(i) + "(x As Long)\n";
    else if (i % 20 == 19) text += "End Sub\n";
    else text += "\tx = Len(\"name\") + " + std::to_string(i) + " ' note\n";
  }
  text += "\tneedleword = 1\n";
  return text;
}

}  // namespace

int main() {
  constexpr int lines = 100000;
  const std::string text = module_text(lines);
  CEditWorkspace workspace;
  auto editor = std::make_unique<CBasicEditor>();
  editor->set_edit_workspace(&workspace);
  editor->set_workspace_name("Module1");
  editor->set_editor_kind(1);
  Edit_text_window window(std::move(editor));
  window.on_status = [](const std::string&) {};
  window.on_message = [](const std::string&) {};
  // with the scroll bars of the module pages' text control
  if (!window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, RECT{20, 20, 820, 620}, nullptr, 0,
                     "Module1")) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  ::SetFocus(window.m_hWnd);
  const frame_timing::Result open = frame_timing::run("open a 100,000-line module", [&] {
    window.load_text(text);
    ::InvalidateRect(window.m_hWnd, nullptr, FALSE);
    ::UpdateWindow(window.m_hWnd);
  });
  Ascii_editor& ed = window.editor();
  ed.get_text_buffer().free_undo_queue();
  const auto key_at = [&](const char* name, int row) {
    ed.go_to_row(row);
    ed.line_end(0);
    return frame_timing::run(name, [&] {
      ::SendMessageA(window.m_hWnd, WM_CHAR, 'q', 1);
      ::UpdateWindow(window.m_hWnd);
      ::SendMessageA(window.m_hWnd, WM_KEYDOWN, VK_BACK, 1);
      ::UpdateWindow(window.m_hWnd);
    });
  };
  // each run is two key presses, each with its paint
  const frame_timing::Result start = key_at("key and paint, start (x2)", 1);
  const frame_timing::Result middle = key_at("key and paint, middle (x2)", lines / 2);
  const frame_timing::Result end = key_at("key and paint, end (x2)", lines - 2);
  const frame_timing::Result find = frame_timing::run("find a word near the end", [&] {
    ed.go_to_row(0);
    ed.set_incremental_search(false, false, false, true);
    ed.on_search_text_changed(vq_string("needleword"));
    ::UpdateWindow(window.m_hWnd);
  });
  const bool found = ed.get_caret().row() >= lines - 1;
  window.DestroyWindow();
  std::printf("found: %s\n", found ? "yes" : "no");
  const bool fast = open.mean_ms < 300 && start.mean_ms / 2 < 16.7 && middle.mean_ms / 2 < 16.7 &&
                    end.mean_ms / 2 < 16.7 && find.mean_ms < 50;
  return found && fast ? 0 : 2;
}

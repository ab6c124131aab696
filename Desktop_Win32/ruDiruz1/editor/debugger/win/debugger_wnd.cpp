/*
 * Runs the debugger window: a docking frame with a toolbar, dockable bars of pages and a read-only
 * source pane, all built on first use by create_frame. The session calls wait_for_command at a
 * stop; it refreshes the panes and holds the run in its own message loop until a key, a posted
 * command or a toolbar click yields a debug command. Menu and toolbar clicks reach the window
 * through Debugger_frame, which first tries on_command and then stores a run command in m_chosen
 * for that loop. The flags in m_bars say which bars are wanted, and layout and update_menu bring
 * the bars, ticks and buttons into line with them.
 */
#include "editor/debugger/win/debugger_wnd.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "editor/debugger/win/debugger_pages.h"
#include "editor/debugger/win/debugger_resources.h"
#include "editor/text/ascii_editor.h"
#include "editor/text/basic_editor.h"
#include "editor/window/edit_text_window.h"
#include "platform/kernel/basic/basic_debug.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/presentation/debug_sheets.h"
#include "platform/kernel/presentation/watch_sheet.h"
#include "platform/vqprp/win/vq_app.h"
#include "platform/vudure/ui_settings.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"

namespace {

// The source pane's editor: a module's text, read only, with the module's
// breakpoints in its margin (F9 there sets and clears them too).
class Source_pane_editor final : public CBasicEditor {
public:
  std::function<void()> on_breakpoints_changed;
  bool may_modify() override { return false; }
  bool begin_user_input() override { return false; }
  // The base handles every flag first; flag 1 alone is passed on, so the breakpoints page is
  // refilled after the editor has done its own part.
  void notify_host(int flag) override {
    CBasicEditor::notify_host(flag);
    if (flag == 1 && on_breakpoints_changed) on_breakpoints_changed();
  }
};


const char* const frame_class = "KavraBasicDebugger";
// The system's caret-blink timer message.
constexpr UINT system_timer_message = 0x0118;

std::string window_text(HWND wnd) {
  const int n = ::GetWindowTextLengthA(wnd);
  // One char more than the length, because GetWindowTextA also writes a terminating zero; the
  // resize below cuts it off again. An empty window gives n = 0, a buffer of one char and an empty
  // result.
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  ::GetWindowTextA(wnd, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

}  // namespace

// The debugger's frame: a docking frame without an MDI client; its menu
// commands, its closing and its layout go to the debugger window.
class Debugger_frame final : public CVQMDIFrame {
public:
  // The menu's commands are the window's own: none is disabled for want of a handler.
  explicit Debugger_frame(CDebuggerWnd& owner) : m_owner(owner) { m_bAutoMenuEnable = FALSE; }
  // Each layout of the frame ends by fitting the source pane into what the bars left free, so the
  // pane follows resizing and docking without a call of its own.
  void RecalcLayout(BOOL notify = TRUE) override {
    CVQMDIFrame::RecalcLayout(notify);
    m_owner.place_source();
  }
  // The debugger window owns the object.
  void PostNcDestroy() override {}

protected:
  // Reports success without making a client window: the middle of the frame belongs to the source
  // pane, which create_frame makes later.
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override { return TRUE; }
  // Cases that return 0 end here; those that break still reach the base class, which the docking
  // and the menus depend on.
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_COMMAND:
        // the menu's commands, and the toolbar's buttons of the same commands
        if (HIWORD(wp) == 0 && m_owner.on_command(LOWORD(wp))) return 0;
        // a toolbar button: the command the break loop returns once the click is over
        if (lp != 0 && debug_command_for_id(LOWORD(wp)) != debug_command::none) {
          // This message is sent during the dispatch of the click, so it cannot return the command
          // to the loop itself. It leaves it in m_chosen, which wait_for_command looks at as soon
          // as the dispatch is over.
          m_owner.on_toolbar_command(LOWORD(wp));
          return 0;
        }
        break;
      case WM_INITMENUPOPUP:
        m_owner.update_menu();
        break;
      case WM_CLOSE:
        // closing hides the window; a stopped run goes on waiting for a command
        m_owner.on_command(CDebuggerWnd::Command::hide);
        return 0;
      case WM_DESTROY:
        // A null m_frame is the sign that the window is gone: the loop of wait_for_command ends on
        // it, and layout, place_source and RefreshAfterStop return at once.
        m_owner.m_frame = nullptr;
        break;
      default:
        break;
    }
    return CVQMDIFrame::WindowProc(msg, wp, lp);
  }

private:
  CDebuggerWnd& m_owner;
};

// Makes no window; that waits for create_frame. The sheets are built over *m_session, so the
// session must be initialized before them. Both callbacks set here capture this and may run before
// the pages exist, which is why the methods they use test for null.
CDebuggerWnd::CDebuggerWnd(Viz_interpreter& interpreter)
    : m_interpreter(interpreter),
      m_session(std::make_unique<Basic_debug_session>(interpreter, *this)),
      m_sheets(std::make_unique<kernel::Debug_sheets>(*m_session, interpreter.runtime())) {
  // a watch edited, or a frame chosen in the call stack: its line shows
  m_sheets->on_changed = [this] {
    show_watches();
    if (m_session->stopped()) show_frame_position();
  };
  // breakpoints set, switched or moved elsewhere (a module editor's margin) show at once
  interpreter.runtime().set_breakpoints_observer([this] {
    if (!m_breakpoints_page) return;
    m_breakpoints_page->server().OnKernelNotification(m_source_module, 0, 0, 0, 0);
    m_breakpoints_page->Fill();
    if (m_source && m_source->m_hWnd) ::InvalidateRect(m_source->m_hWnd, nullptr, FALSE);
  });
}

// The order matters. The observer goes first because it reaches into the page and the source pane;
// child windows and bars go before the frame they sit in; the sheets go before the session they
// refer to.
CDebuggerWnd::~CDebuggerWnd() {
  m_interpreter.runtime().set_breakpoints_observer(nullptr);
  if (m_source && m_source->m_hWnd) m_source->DestroyWindow();
  m_source.reset();
  if (m_immediate_pane && m_immediate_pane->m_hWnd) m_immediate_pane->DestroyWindow();
  m_immediate_pane.reset();
  m_output_bar.reset();
  if (m_toolbar && m_toolbar->m_hWnd) m_toolbar->DestroyWindow();
  m_toolbar.reset();
  m_breakpoints_bar.reset();
  m_watch2_bar.reset();
  m_watch_bar.reset();
  m_stack_bar.reset();
  m_sheets.reset();
  m_session.reset();
  // Destroying the window sends WM_DESTROY, whose handler writes m_frame of this object, so it has
  // to happen while the members are still alive.
  if (m_frame_wnd && m_frame_wnd->m_hWnd) m_frame_wnd->DestroyWindow();
  m_frame_wnd.reset();
  // Controls keep using the handle WM_SETFONT gave them and do not own it, so the font is deleted
  // only after the windows are gone.
  if (m_font) ::DeleteObject(m_font);
}

// Builds the frame, toolbar, bars, pages and panes once; while m_frame is set a further call does
// nothing, so ShowDebugger and wait_for_command call it each time. If the frame cannot be created
// m_frame stays null, and the callers test for that.
void CDebuggerWnd::create_frame() {
  if (m_frame) return;
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  // Registering a class name twice in one module fails, so the class is registered only when it is
  // not known yet.
  if (!::GetClassInfoA(instance, frame_class, &wc)) {
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = frame_class;
    ::RegisterClassA(&wc);
  }
  m_frame_wnd = std::make_unique<Debugger_frame>(*this);
  if (!m_frame_wnd->CreateEx(WS_EX_TOOLWINDOW, frame_class, "Debugger window", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                             CW_USEDEFAULT, CW_USEDEFAULT, 760, 520, nullptr, nullptr)) {
    m_frame_wnd.reset();
    return;
  }
  m_frame = m_frame_wnd->m_hWnd;
  ::SetMenu(m_frame, make_menu());
  // The size field must be filled in before the call. If the call fails m_font stays null and the
  // controls keep their default font.
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    m_font = ::CreateFontIndirectA(&metrics.lfMessageFont);
  // Makes a control at a token size of 10 x 10; the bar or page that holds it gives it its real
  // place later. For a child window the menu argument carries the control's id.
  const auto child = [&](HWND parent, const char* cls, DWORD style, int id) {
    HWND w = ::CreateWindowExA(WS_EX_CLIENTEDGE, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (m_font) ::SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    return w;
  };
  // Docking must be enabled on the frame before any bar is docked, and m_font must be there before
  // create_toolbar makes the location box.
  m_frame_wnd->EnableDocking(CBRS_ALIGN_ANY);
  create_toolbar();
  // the bars and their pages; each bar's close mark hides it as the menu does
  const auto make_bar = [&](std::unique_ptr<Debugger_bar>& bar, const char* title, int command) {
    bar = std::make_unique<Debugger_bar>(title);
    bar->on_close_mark = [this, command] { on_command(command); };
  };
  {
    namespace names = kernel::debug_sheet_names;
    make_bar(m_stack_bar, "CallStack", Command::call_stack);
    auto stack = std::make_unique<CCallStackPage>(m_interpreter);
    // The bar takes ownership in the next line; the raw pointer kept here is valid as long as the
    // bar holds the page. The other pages are kept the same way.
    m_stack_page = stack.get();
    m_stack_bar->AddPage(std::move(stack), "CallStack");
    m_stack_bar->Create(m_frame_wnd.get(), stack_id);
    // The order fixes the meaning of the index in m_watch_pages: 0 is the automatic list, which
    // watch_grid returns, and 3 is the list that goes to the second watch bar.
    const std::string_view variables[watch_pages] = {names::auto_watch, names::global_watch, names::context_watch,
                                                     names::second_watch};
    const char* const titles[watch_pages] = {"Auto Watch", "Global Watch", "Context Watch", "Auto Watch"};
    make_bar(m_watch_bar, "Watch", Command::watches);
    make_bar(m_watch2_bar, "Watch 2", Command::watches2);
    // Pages 0 to 2 become tabs of "Watch", page 3 the tab of "Watch 2". Titles and variables are
    // matched by index, so the two arrays must keep the same order.
    for (int i = 0; i < watch_pages; ++i) {
      auto page = std::make_unique<CWatchPage>(std::string(variables[i]), m_interpreter);
      m_watch_pages[i] = page.get();
      (i < 3 ? *m_watch_bar : *m_watch2_bar).AddPage(std::move(page), titles[i]);
    }
    m_watch_bar->Create(m_frame_wnd.get(), watches_id);
    m_watch2_bar->Create(m_frame_wnd.get(), watch2_id);
    // an expression typed under the watch lists adds a watch
    m_watch_edit = child(m_watch_bar->m_hWnd, "EDIT", ES_AUTOHSCROLL | WS_TABSTOP, watch_edit_id);
    m_watch_bar->SetEntry(m_watch_edit, 22);
  }
  make_bar(m_breakpoints_bar, "Breakpoints", Command::breakpoints);
  {
    auto page = std::make_unique<CBreakpointsPage>(m_interpreter, breakpoints_id);
    m_breakpoints_page = page.get();
    // a breakpoint removed, switched or edited in the grid shows in the margins too
    page->on_changed = [this] {
      fill_breakpoints();
      repaint_module_editors();
    };
    page->on_refused = [this](const std::string& why) {
      m_session->write_output("Breakpoint: " + why);
      const auto& out = m_session->output();
      for (; m_output_shown < out.size(); ++m_output_shown) append_output(out[m_output_shown]);
    };
    // A jump only moves the source pane to the line; the false argument leaves the execution mark
    // where it is.
    page->server().go_to = [this](const std::string& module, int line) {
      show_source(module, line, false);
      // the program's editors are left alone while a run is held: their text
      // would be written back and compiled under it
      if (!m_session->stopped() && open_source) open_source(module, line);
    };
    // "Properties" of the grid shows the pages its server answers with
    page->grid().show_pages = [this](const CPagesSet& pages) { show_pages(pages); };
    m_breakpoints_bar->AddPage(std::move(page), "Breakpoints");
  }
  m_breakpoints_bar->Create(m_frame_wnd.get(), breakpoints_bar_id);
  // the output lines and the immediate pane, a command window (Enter runs a "?", "!" or "@" line)
  make_bar(m_output_bar, "Diagnostic output", Command::output);
  {
    auto page = std::make_unique<Output_page>();
    m_output_page = page.get();
    m_output_bar->AddPage(std::move(page), "Output");
  }
  m_output_bar->Create(m_frame_wnd.get(), output_bar_id);
  // Both panes are child windows of the page, so they can be made only once Create of the bar has
  // given the page a window.
  if (m_output_page->m_hWnd) {
    const DWORD list = WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
    m_output = child(m_output_page->m_hWnd, "LISTBOX", list, output_id);
    auto command = std::make_unique<CBasicEditor>();
    command->set_editor_kind(2);
    command->set_interpreter(&m_interpreter);
    command->set_immediate_mode(true);
    // Each line entered goes through run_command_line, so it is evaluated in the chosen frame
    // during a stop and its answer lands in the output list.
    command->run_immediate_line = [this](const Immediate_line& line) { return run_command_line(line); };
    m_immediate_pane = std::make_unique<Edit_text_window>(std::move(command));
    m_immediate_pane->on_status = [](const std::string&) {};
    m_immediate_pane->on_message = [](const std::string&) {};
    if (m_immediate_pane->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, RECT{0, 0, 10, 10},
                                 CWnd::FromHandle(m_output_page->m_hWnd), immediate_id, "")) {
      // Set only when the pane was really created; wait_for_command gives this window the focus at
      // a stop.
      m_immediate = m_immediate_pane->m_hWnd;
      m_immediate_pane->load_text("?");
    }
    m_output_page->SetPanes(m_output, m_immediate);
  }
  auto editor = std::make_unique<Source_pane_editor>();
  editor->set_editor_kind(1);
  editor->set_interpreter(&m_interpreter);
  // A breakpoint set or cleared in the margin of this pane refreshes the grid page too.
  editor->on_breakpoints_changed = [this] { fill_breakpoints(); };
  m_source = std::make_unique<Edit_text_window>(std::move(editor));
  m_source->on_status = [](const std::string&) {};
  m_source->on_message = [](const std::string&) {};
  m_source->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, RECT{0, 0, 10, 10},
                   CWnd::FromHandle(m_frame), source_id, "");
  // layout docks the bars only when m_docked_left differs from m_bars.left, so the flag is set to
  // the opposite here. With m_bars.left true it becomes false, the first layout docks left and
  // stores true, and later layouts leave the docking alone.
  m_docked_left = !m_bars.left;  // the first layout docks them
  layout();
  update_menu();
}

// Needs m_frame_wnd with docking enabled. On failure m_toolbar is null and the window works
// without it, since the users of the toolbar test the pointer first.
void CDebuggerWnd::create_toolbar() {
  m_toolbar = std::make_unique<CVQToolBar>();
  // tips from the commands' string table when the program shows tips of buttons ("ButtonToolTips")
  const DWORD tips = User_interface_settings::instance().button_tool_tips() ? CBRS_TOOLTIPS : 0;
  if (!m_toolbar->CreateEx(m_frame_wnd.get(), TBSTYLE_FLAT,
                           WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_FLYBY | CBRS_FLOAT_MULTI | CBRS_SIZE_DYNAMIC | tips,
                           CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR)) {
    m_toolbar.reset();
    return;
  }
  // the buttons and their pictures from the program's resources; without
  // them the same buttons, with words
  const bool pictures = m_toolbar->LoadToolBar(DEBUGGER_TOOLBAR) != FALSE;
  if (!pictures) {
    // The same commands in the same groups as the toolbar resource should give. location_id is an
    // ordinary button at first and is turned into the wide gap for the location box below.
    const UINT ids[] = {Command::watches,    Command::watches2,     Command::call_stack,
                        Command::output,     Command::breakpoints,  ID_SEPARATOR,
                        Command::dock_left,  Command::dock_bottom,  ID_SEPARATOR,
                        Command::set_breakpoint, ID_SEPARATOR,      debug_command_id::go,
                        debug_command_id::step_over, debug_command_id::step_into, debug_command_id::step_out,
                        ID_SEPARATOR,        debug_command_id::stop, ID_SEPARATOR,
                        Command::keep_visible, ID_SEPARATOR,        location_id,
                        Command::toggle_disassembly};
    m_toolbar->SetButtons(ids, static_cast<int>(std::size(ids)));
    // The list style sets a button's text beside its picture; with no pictures the image size is
    // zero and the text alone fills the button.
    m_toolbar->ModifyStyle(0, TBSTYLE_LIST);
    m_toolbar->SetSizes(CSize(23, 24), CSize(0, 0));
  }
  const HWND bar = m_toolbar->m_hWnd;
  const struct {
    int id;
    const char* text;
  } labels[] = {{Command::watches, "Watches"},
                {Command::watches2, "Watches 2"},
                {Command::call_stack, "Call stack"},
                {Command::output, "Output"},
                {Command::breakpoints, "Breakpoints"},
                {Command::dock_left, "Left"},
                {Command::dock_bottom, "Bottom"},
                {Command::set_breakpoint, "Set breakpoint"},
                {Command::keep_visible, "Keep visible"},
                {debug_command_id::go, "Go"},
                {debug_command_id::step_over, "Step over"},
                {debug_command_id::step_into, "Step into"},
                {debug_command_id::step_out, "Step out"},
                {debug_command_id::stop, "Break"},
                {Command::toggle_disassembly, "Disassembly"}};
  for (const auto& l : labels) {
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    // The mask decides which fields count: with pictures only the style is written and the text is
    // ignored, otherwise the text is set as well.
    info.dwMask = TBIF_STYLE | (pictures ? 0 : TBIF_TEXT);
    // These are the commands with an on and off state. The check style lets their buttons stay
    // pressed, and update_menu sets that state from the flags.
    const bool toggle = l.id == Command::watches || l.id == Command::watches2 || l.id == Command::call_stack ||
                        l.id == Command::output || l.id == Command::breakpoints || l.id == Command::keep_visible;
    info.fsStyle = static_cast<BYTE>((toggle ? BTNS_CHECK : BTNS_BUTTON) | (pictures ? 0 : BTNS_AUTOSIZE));
    // The structure serves reading and writing and so has a non-const pointer; the set message
    // only reads the text.
    info.pszText = const_cast<char*>(l.text);
    ::SendMessageA(bar, TB_SETBUTTONINFOA, static_cast<WPARAM>(l.id), reinterpret_cast<LPARAM>(&info));
  }
  // the location button becomes a separator 400 pixels wide that the read-only location box stands in
  TBBUTTONINFOA place{};
  place.cbSize = sizeof place;
  place.dwMask = TBIF_STYLE | TBIF_SIZE;
  place.fsStyle = BTNS_SEP;
  place.cx = 400;
  ::SendMessageA(bar, TB_SETBUTTONINFOA, static_cast<WPARAM>(location_id), reinterpret_cast<LPARAM>(&place));
  ::SendMessageA(bar, TB_AUTOSIZE, 0, 0);
  // The rectangle is asked for after the buttons got their final widths, as the box must cover the
  // gap exactly. It is in the toolbar's client coordinates, which suits a child of the toolbar.
  RECT at{};
  m_toolbar->GetItemRect(m_toolbar->CommandToIndex(location_id), &at);
  // The box starts 3 pixels down and leaves 2 below, but is at least 18 high: a gap ending at 30
  // gives 25, one ending at 20 gives 15 and so 18.
  m_location = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL,
                                 at.left, 3, 400, std::max<int>(at.bottom - 3 - 2, 18), bar,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(location_id)),
                                 ::GetModuleHandleA(nullptr), nullptr);
  if (m_font && m_location) ::SendMessageA(m_location, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
  // setting a breakpoint is the source pane's F9: the button has no command
  ::SendMessageA(bar, TB_ENABLEBUTTON, static_cast<WPARAM>(Command::set_breakpoint), MAKELONG(FALSE, 0));
  m_toolbar->EnableDocking(CBRS_ALIGN_ANY);
  m_frame_wnd->DockControlBar(m_toolbar.get(), AFX_IDW_DOCKBAR_TOP);
  // No run is held yet, so the run commands start disabled; wait_for_command enables them for the
  // length of a stop.
  enable_commands(false);
}

// Switches just the five commands that steer a run; the buttons for bars and docking work whether
// or not a run is held.
void CDebuggerWnd::enable_commands(bool stopped) {
  if (!m_toolbar || !m_toolbar->m_hWnd) return;
  for (int id : {debug_command_id::go, debug_command_id::step_over, debug_command_id::step_into,
                 debug_command_id::step_out, debug_command_id::stop})
    ::SendMessageA(m_toolbar->m_hWnd, TB_ENABLEBUTTON, static_cast<WPARAM>(id), MAKELONG(stopped ? TRUE : FALSE, 0));
}

void CDebuggerWnd::on_toolbar_command(int id) {
  const debug_command c = debug_command_for_id(id);
  // A click outside a stop is ignored. Stored, it would have no loop waiting to take it.
  if (c != debug_command::none && m_stopped) m_chosen = c;
}

// Brings the bars in line with m_bars: docks them anew if the side changed, then shows or hides
// each one, then lays out the frame once. Returns early while the frame or the bars do not exist.
void CDebuggerWnd::layout() {
  if (!m_frame_wnd || !m_frame || !m_stack_bar) return;
  Debugger_frame& frame = *m_frame_wnd;
  RECT rc;
  ::GetClientRect(m_frame, &rc);
  const int w = rc.right;
  // docked left: the call stack above the watches in a column beside the
  // source, the breakpoints beside the output under them; docked below: the
  // call stack right of the source, the watches beside the breakpoints and
  // the output in rows under it
  if (m_docked_left != m_bars.left) {
    m_docked_left = m_bars.left;
    // Holds back recalculation while five bars move one after another; the lock is lifted after
    // the last one, and the single RecalcLayout at the end does the work.
    frame.LockRecalcBarsLayout(true);
    // Sizes and side are set before the bar is docked. Areas 1 and 2 use the call that takes a
    // side, with 2 setting its last argument; area 0 docks into the frame's dock bar for that
    // side.
    const auto dock = [&](Debugger_bar& bar, DWORD side, int area, CSize size) {
      bar.SetDockedSize(false, size, CSize());
      bar.SetDockedSize(true, size, CSize());
      bar.SetDockingStyle(side);
      if (area > 0) {
        frame.CVQMDIFrame::DockControlBar(side, &bar, 0, area == 2);
      } else {
        bar.SetDockArea(0);
        frame.CVQMDIFrame::DockControlBar(&bar, static_cast<UINT>(frame.GetDockBarID(side)));
      }
    };
    // the column beside the source is as wide as the watch bars in it
    const int column = watch_bar_docked_size(w).cx;
    if (m_bars.left) {
      dock(*m_stack_bar, CBRS_ALIGN_LEFT, 1, CSize(column, 150));
      dock(*m_watch_bar, CBRS_ALIGN_LEFT, 2, watch_bar_docked_size(w));
      dock(*m_watch2_bar, CBRS_ALIGN_LEFT, 0, watch_bar_docked_size(w));
      dock(*m_breakpoints_bar, CBRS_ALIGN_BOTTOM, 1, CSize(w / 2, 150));
      dock(*m_output_bar, CBRS_ALIGN_BOTTOM, 2, CSize(w / 2, 150));
    } else {
      // For a client width of 750 the call stack gets 300, the watch and breakpoints bars 375
      // each, which fills one row, and the last two bars the full 750.
      dock(*m_stack_bar, CBRS_ALIGN_RIGHT, 1, CSize(w * 2 / 5, 150));
      dock(*m_watch_bar, CBRS_ALIGN_BOTTOM, 1, CSize(w / 2, 170));
      dock(*m_breakpoints_bar, CBRS_ALIGN_BOTTOM, 2, CSize(w / 2, 170));
      dock(*m_watch2_bar, CBRS_ALIGN_BOTTOM, 0, CSize(w, 110));
      dock(*m_output_bar, CBRS_ALIGN_BOTTOM, 0, CSize(w, 120));
    }
    frame.LockRecalcBarsLayout(false);
  }
  // Acts only on a bar whose visibility differs from the wanted one, so a bar already right is not
  // touched. The last argument delays the change until the layout below.
  const auto show = [&](Debugger_bar* bar, bool on) {
    if (bar && bar->m_hWnd && bar->IsVisible() != (on ? TRUE : FALSE)) frame.ShowControlBar(bar, on, TRUE);
  };
  show(m_stack_bar.get(), m_bars.stack);
  show(m_watch_bar.get(), m_bars.watches);
  show(m_watch2_bar.get(), m_bars.watches2);
  show(m_breakpoints_bar.get(), m_bars.breakpoints);
  show(m_output_bar.get(), m_bars.output);
  frame.RecalcLayout();
}

void CDebuggerWnd::place_source() {
  if (!m_frame_wnd || !m_frame) return;
  RECT free{};
  // With reposQuery no bar is moved: the call only works out the part of the client area the bars
  // leave free. The id range covers all child ids.
  m_frame_wnd->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &free, nullptr, TRUE);
  // Two pixels stay free on each side. A free area from (0, 30) to (750, 480) puts the pane at (2,
  // 32) with 746 x 446; the lower bound of 0 covers a window too small for its bars.
  const int top = free.top + 2;
  // The frame may be laid out while create_frame is still making the bars, before there is a
  // source pane.
  if (m_source && m_source->m_hWnd)
    ::SetWindowPos(m_source->m_hWnd, nullptr, free.left + 2, top, std::max<int>(free.right - free.left - 4, 0),
                   std::max<int>(free.bottom - top - 2, 0), SWP_NOZORDER | SWP_NOACTIVATE);
}

// The popup belongs to the menu bar it is appended to, and the bar to the window once SetMenu has
// taken it, so nobody else destroys them.
HMENU CDebuggerWnd::make_menu() {
  HMENU view = ::CreatePopupMenu();
  ::AppendMenuA(view, MF_STRING, Command::toolbar, "&Toolbar");
  ::AppendMenuA(view, MF_STRING, Command::watches, "&Watches");
  ::AppendMenuA(view, MF_STRING, Command::call_stack, "&Call stack");
  ::AppendMenuA(view, MF_STRING, Command::output, "&Output");
  ::AppendMenuA(view, MF_STRING, Command::breakpoints, "&Breakpoints");
  ::AppendMenuA(view, MF_STRING, Command::watches2, "Watches &2");
  ::AppendMenuA(view, MF_STRING | MF_GRAYED, Command::disassembly, "&Disasembly");
  ::AppendMenuA(view, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(view, MF_STRING, Command::dock_left, "Dock bars left");
  ::AppendMenuA(view, MF_STRING, Command::dock_bottom, "Dock bars bottom");
  ::AppendMenuA(view, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(view, MF_STRING, Command::keep_visible, "Keep visible");
  ::AppendMenuA(view, MF_STRING, Command::hide, "Hide debugger window");
  HMENU bar = ::CreateMenu();
  ::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
  ::AppendMenuA(bar, MF_STRING | MF_GRAYED, 65535, "&Options");
  ::AppendMenuA(bar, MF_STRING | MF_GRAYED, 65535, "&Help");
  return bar;
}

// Copies the flags into the menu ticks and the pressed buttons; it changes no state itself. Runs
// before a popup opens, after each bar command and at the end of create_frame.
void CDebuggerWnd::update_menu() const {
  HMENU bar = m_frame ? ::GetMenu(m_frame) : nullptr;
  if (!bar) return;
  // Items are looked up by command id, which also finds them inside the View popup.
  const auto check = [&](int id, bool on) { ::CheckMenuItem(bar, static_cast<UINT>(id), on ? MF_CHECKED : MF_UNCHECKED); };
  check(Command::watches, m_bars.watches);
  check(Command::watches2, m_bars.watches2);
  check(Command::call_stack, m_bars.stack);
  check(Command::output, m_bars.output);
  check(Command::breakpoints, m_bars.breakpoints);
  check(Command::keep_visible, m_keep_visible);
  // The toolbar has no flag of its own in m_bars, so its own visibility is asked.
  check(Command::toolbar, m_toolbar && m_toolbar->IsVisible());
  // the toolbar's buttons of the same commands
  if (!m_toolbar || !m_toolbar->m_hWnd) return;
  // A check button flips itself when clicked, and not at all when the menu was used; setting the
  // state from the flag makes both ways end alike.
  const auto press = [&](int id, bool on) {
    ::SendMessageA(m_toolbar->m_hWnd, TB_CHECKBUTTON, static_cast<WPARAM>(id), MAKELONG(on ? TRUE : FALSE, 0));
  };
  press(Command::watches, m_bars.watches);
  press(Command::watches2, m_bars.watches2);
  press(Command::call_stack, m_bars.stack);
  press(Command::output, m_bars.output);
  press(Command::breakpoints, m_bars.breakpoints);
  press(Command::keep_visible, m_keep_visible);
}

// Returns true when the id was one of the window's own commands, also if nothing changed. False
// for any other id lets Debugger_frame try it as a run command.
bool CDebuggerWnd::on_command(int id) {
  switch (id) {
    case Command::watches: m_bars.watches = !m_bars.watches; break;
    case Command::watches2: m_bars.watches2 = !m_bars.watches2; break;
    case Command::call_stack: m_bars.stack = !m_bars.stack; break;
    case Command::output: m_bars.output = !m_bars.output; break;
    case Command::breakpoints: m_bars.breakpoints = !m_bars.breakpoints; break;
    // The docking commands set a value instead of flipping it, so choosing the current side again
    // docks nothing anew.
    case Command::dock_left: m_bars.left = true; break;
    case Command::dock_bottom: m_bars.left = false; break;
    case Command::keep_visible: m_keep_visible = !m_keep_visible; break;
    case Command::toolbar:
      if (m_toolbar && m_frame_wnd) m_frame_wnd->ShowControlBar(m_toolbar.get(), !m_toolbar->IsVisible(), FALSE);
      break;
    case Command::toggle_disassembly:
      toggle_disassembly();
      return true;
    case Command::hide:
      // refused while a run is held (the window would hide the stop)
      if (m_interpreter.IsDebugModeLocked()) return true;
      // Must be cleared before the call, because HideDebugger leaves the window on screen while
      // this flag is set.
      m_keep_visible = false;
      HideDebugger();
      return true;
    default:
      return false;
  }
  update_menu();
  layout();
  return true;
}

// Answers a request for property pages and returns how many entries it could show. An entry counts
// only if it names the breakpoints page and comes from this window's own server; others are
// skipped.
int CDebuggerWnd::show_pages(const CPagesSet& pages) {
  int shown = 0;
  for (int i = 0; i < pages.GetCount(); ++i) {
    const SPageRequestInfo& request = *pages.GetPtrAt(i);
    if (PageIdentifier2PageId(request.identifier) != CFitBasicModuleBreakpointsServer::breakpoints_page_id ||
        !m_breakpoints_page || request.server.get() != &m_breakpoints_page->server())
      continue;
    // The command flips the flag, so it is sent only while the bar is hidden; sent to a visible
    // bar it would hide it.
    if (!m_bars.breakpoints) on_command(Command::breakpoints);
    CVQDlgTabCtrl& tabs = m_breakpoints_bar->tabs();
    for (int k = 0; k < tabs.GetPageCount(); ++k)
      if (tabs.GetPage(k) == m_breakpoints_page) tabs.ActivateTab(k);
    m_breakpoints_page->Fill();
    ++shown;
  }
  return shown;
}

// The pages are null until create_frame has run, and then nothing is refreshed.
void CDebuggerWnd::refresh_pages() {
  if (m_stack_page) m_stack_page->OnRefresh();
  for (CWatchPage* page : m_watch_pages)
    if (page) page->Refresh();
}

void CDebuggerWnd::fill_locals_and_watches() {
  // The sheets are filled before the pages are refreshed, since each grid takes the sheet its
  // variable numbers at that moment.
  m_sheets->fill();
  show_watches();
}

void CDebuggerWnd::show_watches() { refresh_pages(); }

const kernel::Watch_sheet& CDebuggerWnd::watch_sheet() const { return m_sheets->watches(0); }

CSpreadsheetGrid* CDebuggerWnd::watch_grid() const { return m_watch_pages[0] ? m_watch_pages[0]->grid() : nullptr; }

void CDebuggerWnd::append_output(const std::string& line) {
  ::SendMessageA(m_output, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  // Scrolls so that the newest line is in view: with 12 lines, index 11 becomes the top one as far
  // as the list allows. An error gives a negative count and no scrolling.
  const LRESULT n = ::SendMessageA(m_output, LB_GETCOUNT, 0, 0);
  if (n > 0) ::SendMessageA(m_output, LB_SETTOPINDEX, static_cast<WPARAM>(n - 1), 0);
}

// Brings every pane up to date, for a stop as well as without one: ShowDebugger and
// run_command_line also call it while nothing is held, and then the location and the line mark are
// cleared. Does nothing before the window exists.
void CDebuggerWnd::RefreshAfterStop() {
  if (!m_frame) return;
  const std::string where = m_session->stopped()
                                ? m_session->stopped_module() + ", line " + std::to_string(m_session->stopped_line())
                                : std::string();
  if (m_session->stopped()) SetLocationText(where);
  else {
    // Emptied directly, because SetLocationText would still put a leading space, and perhaps the
    // disassembly note, into the box.
    m_location_text.clear();
    if (m_location) ::SetWindowTextA(m_location, "");
  }
  if (m_session->stopped()) {
    show_frame_position();
  } else if (m_source) {
    m_source->editor().set_current_line(-1, false);
  }
  fill_locals_and_watches();
  fill_breakpoints();
  const auto& out = m_session->output();
  for (; m_output_shown < out.size(); ++m_output_shown) append_output(out[m_output_shown]);
}

// Ends any typing in progress and the waiting state first, even if the window is already gone or
// hidden. The main window is raised also when "Keep visible" leaves this one on screen.
void CDebuggerWnd::HideDebugger() {
  end_active_user_input();
  m_stopped = false;
  if (!m_frame || !::IsWindow(m_frame) || !::IsWindowVisible(m_frame)) return;
  if (!m_keep_visible) ::ShowWindow(m_frame, SW_HIDE);
  if (CWnd* main = AfxGetThread() ? AfxGetThread()->GetMainWnd() : nullptr; main && main->m_hWnd)
    ::SetWindowPos(main->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CDebuggerWnd::ShowDebugger() {
  create_frame();
  if (!m_frame) return;
  RefreshAfterStop();
  bring_up();
}

void CDebuggerWnd::bring_up() {
  ::ShowWindow(m_frame, SW_SHOWNORMAL);
  ::SetForegroundWindow(m_frame);
  // A run may stop while another window of this thread holds the mouse, in the middle of a click
  // for instance; without the release, clicks would go on to that window instead of the debugger.
  if (const HWND held = ::GetCapture(); held && held != m_frame) ::ReleaseCapture();
}

void CDebuggerWnd::SetLocationText(const std::string& text) {
  m_location_text = text;
  if (!m_location) return;
  const std::string shown = " " + text + (m_disassembly ? "  [disassembly]" : "");
  ::SetWindowTextA(m_location, shown.c_str());
}

void CDebuggerWnd::set_disassembly(bool on) {
  m_disassembly = on;
  if (!m_location_text.empty()) SetLocationText(m_location_text);
}

void CDebuggerWnd::show_frame_position() {
  if (m_disassembly) {
    show_disassembly();
    return;
  }
  // the chosen frame's line
  const auto& stack = m_session->call_stack();
  const std::size_t chosen = m_session->selected_frame();
  // The chosen index is checked against the stack, which may be empty; then the pane stays as it
  // is.
  if (chosen < stack.size()) show_source(stack[chosen].module, stack[chosen].line, true);
}

// One text row for each statement, in order, so that show_disassembly can use a statement's index
// as its row.
std::string CDebuggerWnd::disassembly_text(const std::vector<Debug_statement>& statements) {
  std::string text;
  for (const Debug_statement& s : statements) {
    std::string line = s.line > 0 ? std::to_string(s.line) : std::string("-");
    if (line.size() < 5) line.insert(0, 5 - line.size(), ' ');
    text += (s.current ? "> " : "  ") + line + "  " + s.code + "\r\n";
  }
  return text;
}

void CDebuggerWnd::show_disassembly() {
  if (!m_source || !m_source->m_hWnd) return;
  const std::vector<Debug_statement> statements = m_session->disassembly();
  // The cast holds because create_frame gives m_source a Source_pane_editor, which is a
  // CBasicEditor.
  auto& editor = static_cast<CBasicEditor&>(m_source->editor());
  // not the module's text: the next source shown is loaded again, and no
  // module's breakpoints are marked on these rows
  m_source_module.clear();
  editor.set_module_name({});
  m_source->load_text(disassembly_text(statements));
  // Stays -1, which marks no row, when no statement is the current one; if several are, the last
  // one wins.
  int current = -1;
  for (std::size_t i = 0; i < statements.size(); ++i)
    if (statements[i].current) current = static_cast<int>(i);
  editor.set_current_line(current, true);
  ::InvalidateRect(m_source->m_hWnd, nullptr, FALSE);
}

void CDebuggerWnd::toggle_disassembly() {
  set_disassembly(!m_disassembly);
  // Without a stop there are no statements to show, so only the mode and the note in the location
  // box change; the next stop follows the new mode.
  if (!m_session->stopped()) return;
  if (m_disassembly) {
    show_disassembly();
    return;
  }
  // back to the source: the execution line marked, two lines under the top
  const int line = m_session->stopped_line();
  show_source(m_session->stopped_module(), line, true);
  if (!m_source || !m_source->m_hWnd || line <= 0) return;
  m_source->viewer().scroll_to_row(std::max(line - 2, 1) - 1);
  m_source->editor().set_current_line(line - 1, true);
}

// Shows a line of a module, loading its text only when needed. With mark set the line becomes the
// marked execution line; otherwise the pane just goes there and keeps its mark.
void CDebuggerWnd::show_source(const std::string& module, int line, bool mark) {
  if (!m_source || !m_source->m_hWnd) return;
  auto& editor = static_cast<CBasicEditor&>(m_source->editor());
  // The text is kept while the same module stays on view. show_disassembly clears m_source_module
  // so that this test fails and the source comes back.
  if (!basic_names_equal(module, m_source_module) || editor.get_text_bytes().empty()) {
    m_source_module = module;
    editor.set_module_name(module);
    m_source->load_text(module_source ? module_source(module) : std::string());
    // The old mark was a row number in the previous text and means nothing in the new one.
    editor.set_current_line(-1, false);
  }
  // a line the text no longer has (it changed after the run began) marks nothing
  const int lines = editor.get_text_buffer().line_count();
  const int at = line > 0 && line <= lines ? line - 1 : -1;
  if (mark) editor.set_current_line(at, true);
  else if (at >= 0) editor.go_to_row(at);
  ::InvalidateRect(m_source->m_hWnd, nullptr, FALSE);
}

int CDebuggerWnd::marked_line() const {
  // Rows count from 0 and no mark is -1, so adding 1 gives the line number, or 0 for none.
  return m_source ? m_source->editor().get_current_line() + 1 : 0;
}

void CDebuggerWnd::fill_breakpoints() {
  if (!m_breakpoints_page) return;
  // The server is told of the change before the page reads its rows again.
  m_breakpoints_page->server().MarkChanged();
  m_breakpoints_page->Fill();
  if (m_source && m_source->m_hWnd) ::InvalidateRect(m_source->m_hWnd, nullptr, FALSE);
}

int CDebuggerWnd::focused_breakpoint() const { return m_breakpoints_page ? m_breakpoints_page->focused_row() : -1; }

bool CDebuggerWnd::go_to_breakpoint(std::size_t row) {
  return m_breakpoints_page && m_breakpoints_page->server().GoToBreakpoint(static_cast<int>(row));
}

// Reads the "Active" value of the row and writes the opposite, 0 for any nonzero value and 1 for
// 0. A row whose value cannot be read returns false with nothing written or repainted.
bool CDebuggerWnd::switch_breakpoint(std::size_t row) {
  if (!m_breakpoints_page) return false;
  CFitBasicModuleBreakpointsServer& server = m_breakpoints_page->server();
  variant active;
  if (!server.GetVData(static_cast<int>(row), CFitBasicModuleBreakpointsServer::active_id, active)) return false;
  std::string error;
  const bool done = server.SetVData(static_cast<int>(row), CFitBasicModuleBreakpointsServer::active_id,
                                    variant(static_cast<std::int32_t>(active.to_long() != 0 ? 0 : 1)), error);
  // Runs after a refused write as well, so the grid shows what the server really holds; the result
  // tells the caller whether the switch was made.
  fill_breakpoints();
  repaint_module_editors();
  return done;
}

bool CDebuggerWnd::remove_breakpoint(std::size_t row) {
  if (!m_breakpoints_page || !m_breakpoints_page->server().RemoveBreakpoint(static_cast<int>(row))) return false;
  fill_breakpoints();
  repaint_module_editors();
  return true;
}

// Finds the editors by window class among all windows of this thread, since the debugger keeps no
// list of them. Its own frame is left out, as the source pane is repainted by the methods that
// change it.
void CDebuggerWnd::repaint_module_editors() const {
  struct Walk {
    HWND own;
    static BOOL CALLBACK child(HWND w, LPARAM data) {
      char name[64] = {};
      ::GetClassNameA(w, name, sizeof name);
      if (std::string(name) == module_editor_class) ::InvalidateRect(w, nullptr, FALSE);
      (void)data;
      // Returning TRUE keeps the enumeration going; one FALSE would stop it before the remaining
      // windows.
      return TRUE;
    }
    static BOOL CALLBACK top(HWND w, LPARAM data) {
      // EnumChildWindows also visits children of children, so an editor is found however deeply it
      // is nested.
      if (w != reinterpret_cast<Walk*>(data)->own && ::IsWindowVisible(w)) ::EnumChildWindows(w, child, data);
      return TRUE;
    }
  } walk{m_frame};
  ::EnumThreadWindows(::GetCurrentThreadId(), Walk::top, reinterpret_cast<LPARAM>(&walk));
}

// Adds the text typed under the watch lists as a new watch and empties the box. Empty text and any
// other box are ignored.
void CDebuggerWnd::enter_in(HWND box) {
  const std::string text = window_text(box);
  if (box != m_watch_edit || text.empty()) return;
  m_session->add_watch(text);
  ::SetWindowTextA(box, "");
  // The sheets must be filled again before the new watch has a row to show.
  fill_locals_and_watches();
}

// The statement is written to the output before it runs, so the list reads in order: the line,
// whatever it printed, then its answer.
Immediate_result CDebuggerWnd::run_command_line(const Immediate_line& line) {
  m_session->write_output(line.statement);
  Immediate_result result;
  if (m_session->stopped()) {
    // in the chosen frame; the session writes the answer to the output
    result.start = CBasicEditor::immediate_ticks();
    result.value = m_session->run_immediate(line);
    result.commit = result.end = CBasicEditor::immediate_ticks();
  } else {
    // The program's own run_command is preferred if set; otherwise the editor evaluates the line
    // against the interpreter. No session writes the answer on this path, so it is written below
    // with a leading ">".
    result = run_command ? run_command(line) : CBasicEditor::evaluate_immediate(m_interpreter, line);
    m_session->write_output(">" + result.value);
  }
  // The line may have changed variables, so the watches are read again along with the new output.
  RefreshAfterStop();
  return result;
}

// Holds the run at a stop and returns the command that lets it go on. It pumps messages itself:
// painting works for all windows, keys for the run are taken whichever window has the focus, and
// other messages reach only the debugger's windows. Without a window, or when it is destroyed, the
// answer is none, so the run does not hang.
debug_command CDebuggerWnd::wait_for_command(Basic_debug_session&) {
  create_frame();
  if (!m_frame) return debug_command::none;
  m_stopped = true;
  // Drops a choice left over from before, which would otherwise end this stop at the first
  // dispatched message.
  m_chosen = debug_command::none;
  enable_commands(true);
  bring_up();
  RefreshAfterStop();
  ::SetFocus(m_immediate);
  ::InvalidateRect(m_frame, nullptr, TRUE);
  repaint_module_editors();
  // the run goes on: no line is marked until the next stop
  struct Unmark {
    CDebuggerWnd& wnd;
    // A destructor, so that it runs on each way out of the loop, returns in the middle included.
    ~Unmark() {
      wnd.enable_commands(false);
      if (wnd.m_source && wnd.m_source->m_hWnd) wnd.m_source->editor().set_current_line(-1, false);
      wnd.m_location_text.clear();
      if (wnd.m_location) ::SetWindowTextA(wnd.m_location, "");
      wnd.repaint_module_editors();
    }
  } unmark{*this};

  const auto ours = [this](HWND w) { return w && (w == m_frame || ::IsChild(m_frame, w)); };
  // What other windows were sent meanwhile, other than input, waits for the
  // end of the stop; so does a quit.
  struct Held {
    std::vector<MSG> posted;
    bool quit = false;
    WPARAM quit_code = 0;
    // Posts the kept messages back in the order they came, when the loop is left by any path; the
    // quit follows them.
    ~Held() {
      for (const MSG& m : posted) ::PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
      if (quit) ::PostQuitMessage(static_cast<int>(quit_code));
    }
  } held;
  // Input and timer messages for other windows are dropped instead of kept: replayed later, old
  // clicks and keys would act on a program that has moved on.
  const auto is_input = [](UINT m) {
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK) || m == WM_TIMER || m == system_timer_message;
  };
  MSG msg;
  for (;;) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == -1) break;
    // GetMessageA returns 0 for a quit message. It is remembered with its code and the stop goes
    // on, so the program ends only after the run was let go.
    if (got == 0) {
      held.quit = true;
      held.quit_code = msg.wParam;
      continue;
    }
    if (!m_frame) break;  // the window was destroyed under the loop
    switch (msg.message) {
      // Painting goes through for every window. A paint message that is not handled leaves the
      // window's region invalid and would come again at once, keeping the loop busy.
      case WM_PAINT:
      case WM_ERASEBKGND:
      case WM_NCPAINT:
        ::DispatchMessageA(&msg);
        continue;
      case WM_KEYDOWN: {
        const int key = static_cast<int>(msg.wParam);
        // Enter in the watch entry is taken here, before the key table and the edit control see
        // it.
        if (key == VK_RETURN && msg.hwnd == m_watch_edit) {
          enter_in(msg.hwnd);
          continue;
        }
        const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        const bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const debug_command c = debug_command_for_key(key, shift, control);
        if (c != debug_command::none) {
          // Stopping the run also hides the window; the other commands leave it up for the next
          // stop.
          if (c == debug_command::stop) HideDebugger();
          m_stopped = false;
          return c;
        }
        break;
      }
      case WM_SYSKEYDOWN:
        // Of the keys with Alt only the one for stepping over counts. The rest are swallowed
        // undispatched, so Alt+F4, for example, closes nothing while a run is held.
        if (debug_command_for_key(static_cast<int>(msg.wParam), false, false, true) == debug_command::step_over) {
          m_stopped = false;
          return debug_command::step_over;
        }
        continue;
      // Sees posted commands only; a toolbar click sends its command straight to the frame, which
      // leaves it in m_chosen. An id that is no run command goes on to the normal dispatch.
      case WM_COMMAND: {
        const debug_command c = debug_command_for_id(LOWORD(msg.wParam));
        if (c != debug_command::none) {
          if (c == debug_command::stop) HideDebugger();
          m_stopped = false;
          return c;
        }
        break;
      }
      default:
        break;
    }
    // the rest reaches only the debugger's own windows
    if (!ours(msg.hwnd)) {
      // Kept for the end of the stop if it has a window and is not input, up to 10000 messages.
      if (msg.hwnd && !is_input(msg.message) && held.posted.size() < 10000) held.posted.push_back(msg);
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
    // The exchange empties m_chosen while reading it, so one click yields one command. The frame
    // is tested because the dispatch may have destroyed it.
    if (const debug_command c = std::exchange(m_chosen, debug_command::none); c != debug_command::none && m_frame) {
      if (c == debug_command::stop) HideDebugger();
      m_stopped = false;
      return c;
    }
  }
  // Reached when GetMessageA fails or the window is gone; no command was chosen.
  m_stopped = false;
  return debug_command::none;
}

// Static texts and edit boxes made from control definitions in a window,
// under Wine with real windows and messages: what the user types goes to the
// store in one undoable step, Escape, Enter and Tab, refused commits, the
// states, the right to edit, and a change made elsewhere repainting only
// the controls it concerns.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/edit/win/edit_box.h"
#include "controls/edit/win/static_control.h"
#include "controls/edit/win/windowless_statics.h"
#include "dialogs/win/builder_kinds_text.h"
#include "dialogs/control_definition.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/viz_os/file_names.h"
#include "support/answered_boxes.h"
#include "support/message_pump.h"
#include "support/served_services.h"

namespace {

using win_test::pump;

// A server between a control and the road that refuses the right to edit.
class Refusing_server : public CFitServer {
public:
  // Counts the refusals, so a test can tell that the server really was asked and that the edit did
  // not fail for some other reason.
  int asked = 0;

protected:
  // Any other code gets false and is left to the server this one is linked to. That is why a box
  // over it still shows the road's name while the edit is refused.
  bool OnServerCall(Fit_call& call) override {
    if (call.code != 0x6000) return false;
    ++asked;
    // Result 1 together with a return of true is the refusal: the call counts as answered, so the
    // road behind is not asked.
    call.result = 1;
    return true;
  }
};

// The dialog window the controls sit in; a key it takes is not passed on.
class Dialog_window : public CWnd {
public:
  // Empty unless a test sets it, and then every message is passed on. A function that captures a
  // test's locals by reference has to be reset before those locals go.
  std::function<bool(const MSG&)> takes;
  // The test for an empty function comes first because calling an empty std::function throws.
  BOOL PreTranslateMessage(MSG* msg) override { return takes && takes(*msg); }
};

// The messages as the application's loop gives them: each is offered first
// to the windows from its own up to the dialog.
void application_pump(HWND dialog) {
  MSG msg;
  // The limit of 1000 ends the loop even if messages keep coming: PeekMessage returns WM_PAINT
  // again for as long as a window's update region is not empty.
  for (int i = 0; i < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    // A message taken on the way up is neither translated nor dispatched. This matters when the
    // taker has just destroyed the window the message was meant for.
    if (CWnd::WalkPreTranslateTree(dialog, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

// Fixture with one real top-level window over the served store. Controls come either from build(),
// through the builder, or from made(), through their own creation routine. Both keep ownership in
// the fixture and hand out plain references or pointers, which stay good until builders or alone
// is cleared.
class Text_controls : public dialog_test::Served_services {
protected:
  void SetUp() override {
    // A fatal failure inside the base SetUp only returns from that function; the macro makes this
    // one stop as well.
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    // The window must be visible, since a hidden one gathers no update region and needs_paint()
    // would have nothing to see. WS_EX_CONTROLPARENT lets Tab navigation go into the children.
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600,
                               400, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    // From here on the window's messages run through Dialog_window. Attaching follows the check,
    // so a failed creation leaves parent empty and TearDown has nothing to destroy.
    parent.Attach(h);
    ::SetForegroundWindow(h);
    pump();
  }
  // The controls go first, while their parent window and the store still exist, then the window,
  // and the services last.
  void TearDown() override {
    builders.clear();
    alone.clear();
    // Detach gives the handle back and empties parent, so the window is destroyed once, here. The
    // handle is null when SetUp stopped before Attach.
    if (HWND h = parent.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  // Finds the item by its own name, which stays "Road" while the tests change its Name property.
  kernel::qItem* road() { return store->GetQItem("Road"); }
  std::string road_name() { return road()->get_property_str("Name"); }
  // Tests compare this count before and after an action, so steps made earlier do not matter.
  std::size_t undo_count() const { return thread->store_state->undo_count(); }

  // Every control gets the same left edge and width, so only top and height decide whether two
  // overlap. With height 20, tops 10 and 40 cover 10 to 30 and 40 to 60 and stay apart; overlap
  // matters because it can cost a static its windowless drawing.
  static kernel::CControlDef definition(int kind, long id, int top, const char* value, int height = 20) {
    kernel::CControlDef d;
    d.kind = static_cast<std::int16_t>(kind);
    d.id = static_cast<std::int32_t>(id);
    d.x = 10;
    d.y = static_cast<std::int16_t>(top);
    d.width = 290;
    d.height = static_cast<std::int16_t>(height);
    d.value_expression = value;
    return d;
  }
  // The controls of the definitions as a dialog's builder makes them over
  // the road (or `server`), each told its state.
  Dialog_controls_builder& build(std::vector<kernel::CControlDef> controls, CFitServer* server = nullptr) {
    kernel::CDialogDef dialog;
    dialog.id = 1;
    dialog.name = "controls";
    dialog.controls = std::move(controls);
    auto builder = std::make_unique<Dialog_controls_builder>();
    builder->SetParentWindow(&parent);
    // The builder gets a plain pointer, so a server passed in by a test must outlast the builder.
    // The states test clears builders while its server is still in scope.
    builder->SetOwnerServer(server ? server : road_item.get());
    EXPECT_TRUE(builder->CreateControls(dialog));
    // A control that could not be made as defined shows up here, before a test looks for it.
    EXPECT_TRUE(builder->build_problems().empty());
    builder->NotifyControlsCreated();
    // The fixture keeps the builder, so several can live over the same window. Moving the
    // unique_ptr does not move the builder itself, which keeps the returned reference good.
    builders.push_back(std::move(builder));
    pump();
    return *builders.back();
  }
  template <class T>
  static T* control(Dialog_controls_builder& builder, long id) {
    // Gives null both for an unknown id and for a control of another class, so the tests assert
    // the pointers before using them.
    return dynamic_cast<T*>(builder.FindControlWindow(id));
  }
  // A control made by its routine alone (with the context's font record and
  // presentation variables), bound to `item` as the builder binds it.
  template <class T>
  T* made(std::unique_ptr<T> control, const Control_definition& d, CFitServer* item = nullptr) {
    // A routine that made nothing passes through as null, for the caller to assert.
    if (!control) return nullptr;
    // The link to the item comes before the expressions are evaluated, because they read their
    // values through it.
    control->link(item ? item : road_item.get(), 0, 0);
    control->SetExpression(d.state_expression);
    // OnStateEvaluated is called here only when OnSensorChanged returns false; UpdateState(true)
    // then follows in both cases.
    if (!control->OnSensorChanged()) control->OnStateEvaluated();
    control->UpdateState(true);
    // The plain pointer is taken before the move, which leaves the unique_ptr empty.
    T* made = control.get();
    alone.push_back(std::move(control));
    pump();
    return made;
  }
  CVQStatic* static_text(const kernel::CControlDef& stored, CFitServer* item = nullptr) {
    // Turns the stored definition into the form the creation routines take, as the builder's own
    // helper does. The context is read as it stands at the call, so tests set its fields
    // beforehand.
    const Control_definition d = Dialog_controls_builder::placed(stored);
    return made(create_static(d, parent, context), d, item);
  }
  CVQEditBoxCtrl* edit_box(const kernel::CControlDef& stored) {
    const Control_definition d = Dialog_controls_builder::placed(stored);
    return made(create_edit_box(d, parent, context), d);
  }

  // Keys and characters as the keyboard gives them to the focused window.
  static void key(WORD vk) {
    // Both messages are posted before either is handled, so the key-up goes to the window that had
    // the focus even when the key-down moves it on, as Tab does.
    HWND focus = ::GetFocus();
    ::PostMessageA(focus, WM_KEYDOWN, vk, 1);
    ::PostMessageA(focus, WM_KEYUP, vk, 0xC0000001);
    pump();
  }
  static void type(const char* text) {
    // Nothing is handled until the pump, so all characters go to the window focused at the start.
    // The cast keeps characters above 127 from being sign-extended into a wrong WPARAM.
    for (const char* c = text; *c; ++c) ::PostMessageA(::GetFocus(), WM_CHAR, static_cast<unsigned char>(*c), 1);
    pump();
  }
  static std::string editor_text() {
    // With no editor open a telling text is returned, so a comparison fails readably instead of
    // going through a null pointer.
    CVQEdtTextEdit* e = active_text_editor();
    return e ? e->text() : std::string("(no editor)");
  }
  // A static the dialog draws needs paint where its rectangle is invalid in the dialog.
  static bool needs_paint(CWnd* w) {
    // A windowless static has no handle to ask, so the question goes to its parent's update
    // region. The region is read without erasing, which leaves the state being measured as it was.
    if (auto* s = dynamic_cast<CVQStatic*>(w); s && s->IsWindowless()) {
      // GetUpdateRgn fills a region that already exists, so an empty one is made first and deleted
      // after use. Results above NULLREGION mean there is something to paint; this rules out both
      // an empty region and the error value.
      HRGN region = ::CreateRectRgn(0, 0, 0, 0);
      const bool invalid = ::GetUpdateRgn(s->m_pParent->m_hWnd, region, FALSE) > NULLREGION &&
                           ::RectInRegion(region, &s->GetWindowlessRect());
      ::DeleteObject(region);
      return invalid;
    }
    // With a null rectangle the call just reports whether the update region is non-empty.
    return ::GetUpdateRect(w->m_hWnd, nullptr, FALSE) != FALSE;
  }
  // Everything painted, so that what a change invalidates shows alone.
  void paint_all() {
    ::RedrawWindow(parent.m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    pump();
  }
  void settle() {
    // The idle step brings store changes to the controls, which invalidate themselves; the pump
    // then paints them. Tests that want to see the invalidation call on_idle() alone.
    viz_sensor_controller.on_idle();
    pump();
  }

  Dialog_window parent;
  // Holds plain pointers, such as font, to records that live in the test's own scope.
  Text_kind_context context;
  // Pointers rather than builders by value: build() hands out references, and these must survive
  // the vector growing.
  std::vector<std::unique_ptr<Dialog_controls_builder>> builders;
  std::vector<std::unique_ptr<CWnd>> alone;
};

TEST_F(Text_controls, TypedTextGoesToTheStoreOnTabInOneUndoableStepAndChangesElsewhereShowAtOnce) {
  const std::string old_name = road_name();
  // Two controls read Name and two read other properties, so one commit shows both who must
  // repaint and who must not.
  Dialog_controls_builder& b = build({definition(control_kind::static_text, 1, 10, "self.Name"),
                                      definition(control_kind::static_text, 2, 40, "self.Start"),
                                      definition(control_kind::edit_box, 3, 70, "self.Name"),
                                      definition(control_kind::edit_box, 4, 100, "self.Finish")});
  auto* caption = control<CVQStatic>(b, 1);
  auto* start = control<CVQStatic>(b, 2);
  auto* name = control<CVQEditBoxCtrl>(b, 3);
  auto* other = control<CVQEditBoxCtrl>(b, 4);
  ASSERT_TRUE(caption && start && name && other);
  EXPECT_EQ(::GetDlgCtrlID(name->m_hWnd), 3);
  EXPECT_EQ(find_fit_dlg_control_by_id(3), name);
  paint_all();
  EXPECT_EQ(caption->GetShownText(), old_name);
  EXPECT_EQ(name->element().GetText(), old_name);

  ::SetFocus(name->m_hWnd);
  pump();
  ASSERT_TRUE(name->IsEditing());
  EXPECT_EQ(editor_text(), old_name);
  // Counted with the editor already open, so the difference covers just the typing and the commit.
  const std::size_t undo_before = undo_count();
  type("East bypass");  // the opened editor has all selected: the text replaces it
  EXPECT_EQ(road_name(), old_name) << "nothing is written while typing";
  key(VK_TAB);
  EXPECT_EQ(road_name(), "East bypass");
  EXPECT_FALSE(name->IsEditing());
  EXPECT_TRUE(other->IsEditing()) << "Tab moves on to the next box";
  EXPECT_EQ(undo_count(), undo_before + 1);

  // the kernel reports the change: only the controls reading the name repaint
  paint_all();
  // No pump follows yet, as it would paint the controls and clear the update regions that the next
  // four checks read.
  viz_sensor_controller.on_idle();
  EXPECT_TRUE(needs_paint(caption));
  EXPECT_TRUE(needs_paint(name));
  EXPECT_FALSE(needs_paint(start));
  EXPECT_FALSE(needs_paint(other));
  pump();
  EXPECT_EQ(caption->GetShownText(), "East bypass");

  // taken back in one step, and shown at once
  thread->undo();
  settle();
  EXPECT_EQ(road_name(), old_name);
  EXPECT_EQ(name->element().GetText(), old_name);
  EXPECT_EQ(caption->GetShownText(), old_name);
}

// The pixels of the statics a dialog draws, painted into a bitmap of its client area.
class Drawn_statics {
public:
  // Paints the set into its own memory bitmap, so the result does not depend on what covers the
  // window on screen.
  Drawn_statics(const Windowless_statics& set, int width, int height) : m_width(width) {
    HDC screen = ::GetDC(nullptr);
    m_dc = ::CreateCompatibleDC(screen);
    // Made compatible with the screen, not with the new memory DC: that one starts with a
    // monochrome bitmap, and a bitmap modelled on it would lose the colours count() looks for.
    m_bitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    m_old = ::SelectObject(m_dc, m_bitmap);
    // A new bitmap has undefined contents. The white ground also lets a test prove that nothing
    // was drawn by counting white pixels.
    RECT all{0, 0, width, height};
    ::FillRect(m_dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    set.paint(m_dc, nullptr);
  }
  ~Drawn_statics() {
    ::SelectObject(m_dc, m_old);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_dc);
  }
  // How many pixels of the rectangle have the colour.
  int count(const RECT& r, COLORREF colour) const {
    // Only exact matches count, so the blended edge pixels of smoothed letters are left out. That
    // is why the tests ask for more than 10 pixels of ink and not for an exact number.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right && x < m_width; ++x) n += ::GetPixel(m_dc, x, y) == colour ? 1 : 0;
    return n;
  }

private:
  int m_width;
  HDC m_dc;
  HBITMAP m_bitmap;
  // The bitmap the DC came with. It is selected back before the new one is deleted, because a
  // bitmap still selected into a DC cannot be deleted.
  HGDIOBJ m_old;
};

TEST_F(Text_controls, PlainStaticsAreDrawnByTheDialogAndFollowTheirValueAndState) {
  // No value expression, just a caption with an ampersand: this is what gives the label a window
  // while its two neighbours have none.
  kernel::CControlDef mnemonic = definition(control_kind::static_text, 13, 70, "");
  mnemonic.caption = "&Name:";
  Dialog_controls_builder& b =
      build({definition(control_kind::static_text, 11, 10, "self.Name"),
             definition(control_kind::static_text, 12, 40, "self.Start"), mnemonic,
             definition(control_kind::edit_box, 14, 100, "self.Name")});
  auto* name = control<CVQStatic>(b, 11);
  auto* start = control<CVQStatic>(b, 12);
  auto* label = control<CVQStatic>(b, 13);
  ASSERT_TRUE(name && start && label);
  EXPECT_TRUE(name->IsWindowless());
  EXPECT_EQ(name->m_hWnd, nullptr) << "a plain text has no window";
  EXPECT_FALSE(label->IsWindowless()) << "a mnemonic is found by its window";
  EXPECT_EQ(AfxGetWindowText(label->m_hWnd), "&Name:");
  ASSERT_TRUE(b.GetWindowlessStatics());
  // Controls 11 and 12; 13 has its own window and 14 is an edit box.
  EXPECT_EQ(b.GetWindowlessStatics()->statics().size(), 2u);

  paint_all();
  EXPECT_FALSE(needs_paint(name));
  EXPECT_EQ(name->GetShownText(), road_name());
  // Read from the system and not written as constants, since the colours depend on the user's
  // settings.
  const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT), grey = ::GetSysColor(COLOR_GRAYTEXT);
  {
    Drawn_statics drawn(*b.GetWindowlessStatics(), 600, 400);
    EXPECT_GT(drawn.count(name->GetWindowlessRect(), ink), 10) << "the text is drawn in the window's ink";
    EXPECT_GT(drawn.count(start->GetWindowlessRect(), ink), 10);
    // The topmost static is defined at 10, so the rows 0 to 8 must stay free of ink.
    EXPECT_EQ(drawn.count(RECT{0, 0, 600, 9}, ink), 0) << "nothing outside the rectangles";
  }

  // a picture of the dialog has them too
  {
    // Unlike Drawn_statics, this goes through the dialog's window procedure with WM_PRINTCLIENT,
    // so it covers the message path and not just the paint routine.
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 600, 400);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    RECT all{0, 0, 600, 400};
    ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SendMessageA(parent.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    int inked = 0;
    const RECT& r = name->GetWindowlessRect();
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) inked += ::GetPixel(memory, x, y) == ink ? 1 : 0;
    EXPECT_GT(inked, 10);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
  }

  // a change invalidates the static's own rectangle in the dialog, and it shows the new value
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value(std::string("Ring road"))); });
  // The idle step alone, so that the invalid rectangle is still there to be seen.
  viz_sensor_controller.on_idle();
  EXPECT_TRUE(needs_paint(name));
  EXPECT_FALSE(needs_paint(start));
  paint_all();
  EXPECT_EQ(name->GetShownText(), "Ring road");

  // a state read from the store: one letter disables, two hide
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value(std::string("x"))); });
  settle();
  kernel::CControlDef stated = definition(control_kind::static_text, 16, 160, "self.Start");
  // The length of the name is the state: "x" gives 1, disabled, and "xy" gives 2, hidden. The name
  // is cut to one letter before the build, because "Ring road" would give 9.
  stated.state_expression = "Len(self.Name)";
  Dialog_controls_builder& sb = build({stated});
  auto* greyed = control<CVQStatic>(sb, 16);
  ASSERT_TRUE(greyed && greyed->IsWindowless());
  EXPECT_EQ(greyed->GetState(), control_state::disabled);
  {
    Drawn_statics drawn(*sb.GetWindowlessStatics(), 600, 400);
    // No pixel in the normal ink may remain, which shows that grey replaces it and is not drawn
    // over it.
    EXPECT_EQ(drawn.count(greyed->GetWindowlessRect(), ink), 0);
    EXPECT_GT(drawn.count(greyed->GetWindowlessRect(), grey), 10) << "disabled: drawn grey";
  }
  paint_all();
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value(std::string("xy"))); });
  settle();
  EXPECT_EQ(greyed->GetState(), control_state::hidden);
  {
    Drawn_statics drawn(*sb.GetWindowlessStatics(), 600, 400);
    const COLORREF white = RGB(255, 255, 255);
    const RECT& r = greyed->GetWindowlessRect();
    // The bitmap starts out white, so the white count must equal the full area: a single drawn
    // pixel would make it smaller.
    EXPECT_EQ(drawn.count(r, white), (r.right - r.left) * (r.bottom - r.top)) << "a hidden static draws nothing";
  }

  // a builder that draws none gives every static its window
  auto windowed = std::make_unique<Dialog_controls_builder>();
  // Set before CreateControls, where it is decided whether a static gets a window.
  windowed->SetDrawsWindowless(false);
  windowed->SetParentWindow(&parent);
  windowed->SetOwnerServer(road_item.get());
  kernel::CDialogDef one;
  one.id = 2;
  one.name = "windowed";
  one.controls.push_back(definition(control_kind::static_text, 15, 130, "self.Name"));
  ASSERT_TRUE(windowed->CreateControls(one));
  auto* own = control<CVQStatic>(*windowed, 15);
  ASSERT_TRUE(own && own->m_hWnd);
  EXPECT_FALSE(own->IsWindowless());
}

// A static over the item itself has no text: the dialog's paint leaves it
// out and still draws the others, paint after paint (its failure must not
// leave the dialog's paint through the window system's subclass chain).
TEST_F(Text_controls, AStaticWithoutATextIsLeftOutOfTheDialogsPaintAndTheOthersAreDrawn) {
  // The value "self" is the item and not a text, so control 17 has nothing to show, while 18 reads
  // a proper name.
  Dialog_controls_builder& b = build({definition(control_kind::static_text, 17, 10, "self"),
                                      definition(control_kind::static_text, 18, 40, "self.Name")});
  auto* record = control<CVQStatic>(b, 17);
  auto* name = control<CVQStatic>(b, 18);
  ASSERT_TRUE(record && name);
  ASSERT_TRUE(record->IsWindowless() && name->IsWindowless());
  const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);
  // The second round shows that the first failure left the painting in working order.
  for (int round = 0; round < 2; ++round) {
    ::InvalidateRect(parent.m_hWnd, nullptr, TRUE);
    paint_all();
    // The good static's rectangle is valid again although the one before it in the list had no
    // text.
    EXPECT_FALSE(needs_paint(name)) << round;
    EXPECT_EQ(name->GetShownText(), road_name()) << round;
    Drawn_statics drawn(*b.GetWindowlessStatics(), 600, 400);
    EXPECT_EQ(drawn.count(record->GetWindowlessRect(), ink), 0) << round;
    EXPECT_GT(drawn.count(name->GetWindowlessRect(), ink), 10) << round;
  }
  EXPECT_TRUE(::IsWindow(parent.m_hWnd));
}

TEST_F(Text_controls, AStaticUnderAnotherWindowTakesAWindowOfItsOwn) {
  // The frame covers 10 to 110 from the top, and the static at 40 lies wholly inside it. The one
  // at 150 is clear of it and serves as the contrast.
  kernel::CControlDef frame = definition(control_kind::group_frame, 43, 10, "", 100);
  kernel::CControlDef inside = definition(control_kind::static_text, 44, 40, "self.Name");
  inside.x = 30;
  inside.width = 200;
  // The inner static stands before the frame in the list, so its need for a window has to be seen
  // from a control listed after it.
  Dialog_controls_builder& b =
      build({inside, frame, definition(control_kind::static_text, 45, 150, "self.Name")});
  auto* framed = control<CVQStatic>(b, 44);
  auto* free = control<CVQStatic>(b, 45);
  ASSERT_TRUE(framed && free);
  EXPECT_FALSE(framed->IsWindowless()) << "the frame's window would hide it";
  ASSERT_TRUE(framed->m_hWnd);
  EXPECT_TRUE(::IsWindowVisible(framed->m_hWnd));
  EXPECT_EQ(::GetDlgCtrlID(framed->m_hWnd), 44);
  EXPECT_TRUE(free->IsWindowless());
  EXPECT_EQ(b.GetWindowlessStatics()->statics().size(), 1u);
  paint_all();
  EXPECT_EQ(AfxGetWindowText(framed->m_hWnd), road_name());
  EXPECT_EQ(free->GetShownText(), road_name());
}

TEST_F(Text_controls, EscapeAndEnterInOneLineAndInSeveralLines) {
  const std::string old_name = road_name();
  // The two boxes differ in height alone: 20 gives one line and 120 gives several.
  Dialog_controls_builder& b = build({definition(control_kind::edit_box, 5, 10, "self.Name"),
                                      definition(control_kind::edit_box, 6, 40, "self.Name", 120)});
  auto* line = control<CVQEditBoxCtrl>(b, 5);
  auto* lines = control<CVQEditBoxCtrl>(b, 6);
  ASSERT_TRUE(line && lines);
  EXPECT_EQ(line->GetStyle() & ES_MULTILINE, 0u);
  EXPECT_EQ(lines->GetStyle() & ES_MULTILINE, static_cast<DWORD>(ES_MULTILINE));

  // one line: Escape puts the value back, and the edit then ends without a commit
  ::SetFocus(line->m_hWnd);
  pump();
  type("Typo");
  key(VK_ESCAPE);
  EXPECT_TRUE(line->IsEditing());
  EXPECT_EQ(editor_text(), old_name);
  // Typing after Escape does not revive the commit: Enter ends this edit and the store keeps the
  // old name.
  type("More typing");
  key(VK_RETURN);
  EXPECT_FALSE(line->IsEditing());
  EXPECT_EQ(road_name(), old_name);

  // Enter commits; an edit that changes nothing runs no statement
  ::SetFocus(lines->m_hWnd);
  ::SetFocus(line->m_hWnd);
  // The focus has gone to the other box and back, so the box gets it afresh and opens a new
  // editor.
  pump();
  ASSERT_TRUE(line->IsEditing());
  const std::size_t undo_before = undo_count();
  // End drops the selection and leaves the text alone, so Enter meets an unchanged value.
  key(VK_END);
  key(VK_RETURN);
  EXPECT_EQ(undo_count(), undo_before);
  ::SetFocus(lines->m_hWnd);
  ::SetFocus(line->m_hWnd);
  pump();
  type("West bypass");
  key(VK_RETURN);
  EXPECT_EQ(road_name(), "West bypass");
  // The earlier count still serves as the base, since the unchanged edit added no step.
  EXPECT_EQ(undo_count(), undo_before + 1);
  // Lets both boxes take in the new name before the second one is opened.
  settle();

  // several lines: the editor is multi-line and Escape closes it without a commit
  ::SetFocus(lines->m_hWnd);
  pump();
  ASSERT_TRUE(lines->IsEditing());
  EXPECT_TRUE(active_text_editor()->GetStyle() & ES_MULTILINE);
  type("Ring");
  key(VK_ESCAPE);
  EXPECT_FALSE(lines->IsEditing());
  EXPECT_EQ(active_text_editor(), nullptr);
  EXPECT_EQ(road_name(), "West bypass");
}

TEST_F(Text_controls, ARefusedCommitShowsTheKernelsMessageTakesEverythingBackAndKeepsTheText) {
  const std::string old_name = road_name();
  kernel::CControlDef d = definition(control_kind::edit_box, 7, 10, "self.Name");
  // Two statements, of which the first succeeds and the second fails on a missing property. The
  // test can thus tell a commit undone as a whole from one that stopped halfway.
  d.target_expression = "self.Name = UserInput: self.NoSuchProperty = 1";
  Dialog_controls_builder& b = build({d, definition(control_kind::edit_box, 8, 40, "self.Finish")});
  auto* box = control<CVQEditBoxCtrl>(b, 7);
  auto* next = control<CVQEditBoxCtrl>(b, 8);
  ASSERT_TRUE(box && next);
  // In place before the commit, because a real message box would wait for a click and hold up the
  // test.
  kavra_test::Answered_boxes boxes;
  ::SetFocus(box->m_hWnd);
  pump();
  const std::size_t undo_before = undo_count();
  type("Half done");
  key(VK_TAB);
  pump();
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_NE(boxes.texts()[0].find("NoSuchProperty"), std::string::npos) << boxes.texts()[0];
  EXPECT_EQ(road_name(), old_name) << "the name set before the failure is taken back";
  // A commit that was taken back leaves no step behind for the user to undo.
  EXPECT_EQ(undo_count(), undo_before);
  // the typed text is back in the box's editor, to be mended or dropped
  EXPECT_TRUE(box->IsEditing());
  EXPECT_EQ(editor_text(), "Half done");
  key(VK_ESCAPE);
  // Escape goes back to the value in the store, not to the text that was refused.
  EXPECT_EQ(editor_text(), old_name);
}

TEST_F(Text_controls, StatesAndTheRightToEditDecideWhatTypingDoes) {
  const std::string old_name = road_name();
  Refusing_server refusing;
  // Linked to the road in the same way as a control is, so calls this server does not answer have
  // somewhere to go.
  refusing.link(road_item.get(), 0, 0);
  // One row per state: what the box is given, then what is expected of its window, its tab stop
  // and the effect of typing. A hidden box keeps its tab stop style and is skipped because it is
  // not visible; a disabled one stays visible and loses the style.
  struct Case {
    const char* name;
    const char* state;
    bool refuse;
    int shown_state;
    bool visible, tab_stop, changes;
  } cases[] = {
      {"enabled", "", false, control_state::enabled, true, true, true},
      {"disabled: a live window Tab skips", "1", false, control_state::disabled, true, false, false},
      {"hidden", "2", false, control_state::hidden, false, true, false},
      {"read-only: no character gets in", "3", false, edit_box_rules::read_only, true, true, false},
      {"the server refuses the right", "", true, control_state::enabled, true, true, false},
  };
  // Each round uses two ids, 20 and 21, then 22 and 23, so no control shares an id with one from
  // an earlier round.
  long id = 20;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    kernel::CControlDef d = definition(control_kind::edit_box, id + 1, 40, "self.Name");
    d.state_expression = k.state;
    // The first box is there just to hold the focus, so that Tab has a place to start from.
    Dialog_controls_builder& b =
        build({definition(control_kind::edit_box, id, 10, "self.Start"), d}, k.refuse ? &refusing : nullptr);
    auto* before = control<CVQEditBoxCtrl>(b, id);
    auto* box = control<CVQEditBoxCtrl>(b, id + 1);
    id += 2;
    ASSERT_TRUE(before && box);
    EXPECT_EQ(box->GetState(), k.shown_state);
    EXPECT_EQ(::IsWindowVisible(box->m_hWnd) != FALSE, k.visible);
    // Holds even in the disabled case: the window stays enabled, and typing is stopped by the
    // control itself.
    EXPECT_TRUE(::IsWindowEnabled(box->m_hWnd));
    EXPECT_EQ((box->GetStyle() & WS_TABSTOP) != 0, k.tab_stop);
    ::SetFocus(before->m_hWnd);
    pump();
    key(VK_TAB);
    // The focus may sit in the box or in the editor it opened, so either one counts as having
    // arrived.
    EXPECT_EQ(::GetFocus() == box->m_hWnd || box->IsEditing(), k.visible && k.tab_stop);
    if (k.visible) {
      ::SetFocus(box->m_hWnd);
      pump();
      // The disabled and the read-only box open an editor too when they get the focus directly;
      // what differs is that the keys change nothing.
      ASSERT_TRUE(box->IsEditing());
      // Three ways of changing text in turn. At the end Delete has nothing to remove, Backspace
      // takes the last character and "-x9" is added, so "Road" would become "Roa-x9".
      key(VK_END);
      key(VK_DELETE);
      key(VK_BACK);
      type("-x9");
      if (!k.changes) {
        EXPECT_EQ(editor_text(), old_name) << "the text itself stays as it was";
      }
      key(VK_RETURN);
    }
    EXPECT_EQ(road_name(), k.changes ? old_name.substr(0, old_name.size() - 1) + "-x9" : old_name);
    if (k.refuse) {
      // The state reads enabled in this case, so the count is what ties the refusal to the server.
      EXPECT_GT(refusing.asked, 0);
    }
    // Puts the name back, so the next round starts from the same value.
    if (road_name() != old_name) thread->undo();
    settle();
    // The next round places its boxes at the same spots, so these must be gone first.
    builders.clear();
  }
}

TEST_F(Text_controls, ABoxHiddenWhileItIsEditedClosesItsEditorWithoutWriting) {
  // Four letters make the state expression 0, so the box starts out enabled whatever the road was
  // called before.
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value("Road")); });
  settle();
  kernel::CControlDef d = definition(control_kind::edit_box, 70, 10, "self.Name");
  d.state_expression = "Len(self.Name) - 4";  // hidden at six letters
  Dialog_controls_builder& b = build({d});
  auto* box = control<CVQEditBoxCtrl>(b, 70);
  ASSERT_TRUE(box);
  ASSERT_EQ(box->GetState(), control_state::enabled);
  ::SetFocus(box->m_hWnd);
  pump();
  ASSERT_TRUE(box->IsEditing());
  type("Typed");
  // Taken after the first change to the name, so only what follows is counted.
  const std::size_t undo_before = undo_count();
  // Six letters give 6 - 4 = 2, the hidden state, while the typed text is still uncommitted in the
  // editor.
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value("Roadxx")); });
  settle();
  EXPECT_EQ(box->GetState(), control_state::hidden);
  EXPECT_FALSE(::IsWindowVisible(box->m_hWnd));
  EXPECT_FALSE(box->IsEditing());
  EXPECT_EQ(active_text_editor(), nullptr);
  EXPECT_EQ(road_name(), "Roadxx");
  EXPECT_EQ(undo_count(), undo_before + 1) << "only the change made elsewhere";
}

TEST_F(Text_controls, StaticsFollowTheirCaptionFontAndColour) {
  // a font record: bold, italic, 10 points, drawn by the control itself, centred
  static_rules::Font_record record{3, RGB(0, 0, 200), 10, "Arial"};
  // The context keeps a pointer to this local record, so it has to outlive the creation calls
  // below.
  context.font = &record;
  kernel::CControlDef d = definition(control_kind::font_static, 30, 10, "self.Name");
  d.flags = 0x8;
  CVQStatic* font = static_text(d);
  ASSERT_TRUE(font);
  char class_name[32]{};
  ::GetClassNameA(font->m_hWnd, class_name, sizeof class_name);
  // The control's own window class, in place of the system's "STATIC", is what lets it paint
  // itself.
  EXPECT_STREQ(class_name, "VQStatic");
  EXPECT_TRUE(font->PaintsItself());
  EXPECT_EQ(font->GetStyle() & SS_CENTER, static_cast<DWORD>(SS_CENTER));
  EXPECT_EQ(font->GetLogFont().lfWeight, 800);
  EXPECT_TRUE(font->GetLogFont().lfItalic);
  HDC screen = ::GetDC(nullptr);
  // A negative height asks for the size of the characters and not of the cell. At 96 dots per
  // inch, 10 points give -13.
  EXPECT_EQ(font->GetLogFont().lfHeight, -::MulDiv(10, ::GetDeviceCaps(screen, LOGPIXELSY), 72));
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(font->GetDisplayText(), road_name());
  EXPECT_EQ(font->GetTextColour(), RGB(0, 0, 200));

  // expressions win over the record; a disabled static is grey whatever its colour
  const std::string texts[7] = {"False", "self.Calendar.WorkDays \\ 3", "", "True", "", "", "255"};
  font->SetFontExpressions(texts);
  // The same record is handed over again so that the font is worked out anew with the expressions
  // in place.
  font->SetFontSpec(&record);
  EXPECT_EQ(font->GetLogFont().lfWeight, 400);
  EXPECT_TRUE(font->GetLogFont().lfUnderline);
  EXPECT_EQ(font->GetTextColour(), RGB(255, 0, 0));
  // This is the state expression, the same one made() sets from the definition; 1 disables the
  // control.
  font->SetExpression("1");
  font->UpdateState(true);
  EXPECT_EQ(font->GetState(), control_state::disabled);
  EXPECT_EQ(font->GetTextColour(), ::GetSysColor(COLOR_GRAYTEXT));

  // a caption of exactly "self" over an object becomes a font preview at its first paint
  context.font = &record;
  CVQStatic* preview = static_text(definition(control_kind::font_static, 31, 40, "self"));
  ASSERT_TRUE(preview);
  ::UpdateWindow(preview->m_hWnd);
  // The change happens while painting, so the window was made to paint at once just before this
  // check.
  EXPECT_TRUE(preview->IsFontPreview());
  // Finding the prefix at position 0 means the text starts with it; the rest is left open here.
  EXPECT_EQ(preview->GetDisplayText().rfind("FontFace: ", 0), 0u) << preview->GetDisplayText();

  // no record: a standard static with the caption as its text
  context.font = nullptr;
  CVQStatic* plain = static_text(definition(control_kind::font_static, 32, 70, "self.Name"));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->PaintsItself());
  kernel::CControlDef empty = definition(control_kind::static_text, 33, 100, "");
  // With no value expression the caption is the text.
  empty.caption = "Start:";
  CVQStatic* label = static_text(empty);
  ASSERT_TRUE(label);
  paint_all();
  EXPECT_EQ(AfxGetWindowText(label->m_hWnd), "Start:");
}

TEST_F(Text_controls, AStoredFontStaticPaintsItselfInTheDefinitionsFont) {
  kernel::CControlDef d = definition(control_kind::font_static, 35, 10, "self.Name", 40);
  // Here the font is stored in the definition itself, so the control comes through the builder and
  // the fixture's context plays no part.
  d.font = kernel::Control_font{2, RGB(0, 128, 0), 14, "Courier New"};
  // The same kind without a font, to show that the font and not the kind makes a static paint
  // itself.
  kernel::CControlDef bare = definition(control_kind::font_static, 36, 60, "self.Name");
  Dialog_controls_builder& b = build({d, bare});
  auto* shown = control<CVQStatic>(b, 35);
  auto* plain = control<CVQStatic>(b, 36);
  ASSERT_TRUE(shown && plain);
  EXPECT_TRUE(shown->PaintsItself());
  EXPECT_FALSE(shown->IsWindowless()) << "a static of its own class keeps its window";
  EXPECT_EQ(shown->GetLogFont().lfWeight, 400);
  EXPECT_TRUE(shown->GetLogFont().lfItalic);
  EXPECT_STREQ(shown->GetLogFont().lfFaceName, "Courier New");
  HDC screen = ::GetDC(nullptr);
  // At 96 dots per inch, 14 points come to 18.67, which MulDiv rounds to 19.
  EXPECT_EQ(shown->GetLogFont().lfHeight, -::MulDiv(14, ::GetDeviceCaps(screen, LOGPIXELSY), 72));
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(shown->GetTextColour(), RGB(0, 128, 0));
  EXPECT_FALSE(plain->PaintsItself()) << "no font in the definition: a standard static";
}

TEST_F(Text_controls, FormatPasswordAlignmentAndLinesComeFromTheDefinition) {
  // Sets the limit between one line and several for the two boxes below: at a font height of 11, a
  // box 21 high stays single-line and one 22 high, twice the font, becomes multi-line.
  context.dialog_font_height = 11;
  bool password = false;
  context.presentation_text = [](std::string_view name) {
    return std::string(name == "_ppCtrlFormat" ? "yyyy" : "");
  };
  // The flag is captured by reference and read at each call, so the first box is made without a
  // password and the second with one.
  context.presentation_int = [&password](std::string_view name) {
    return name == "_ppPasswordEdit" && password ? 1 : 0;
  };
  CVQEditBoxCtrl* year = edit_box(definition(control_kind::edit_box, 40, 10, "self.Start", 21));
  password = true;
  kernel::CControlDef secret_definition = definition(control_kind::edit_box, 41, 40, "self.Name", 22);
  secret_definition.flags = 0x18;
  CVQEditBoxCtrl* secret = edit_box(secret_definition);
  ASSERT_TRUE(year && secret);
  // The format "yyyy" cuts the start date down to its year, both in the control and in its
  // element.
  EXPECT_EQ(year->GetText(), "2024");
  EXPECT_EQ(year->element().GetText(), "2024");
  EXPECT_FALSE(year->element().IsPassword());
  EXPECT_EQ(year->GetStyle() & (ES_MULTILINE | ES_AUTOHSCROLL), static_cast<DWORD>(ES_AUTOHSCROLL));
  EXPECT_EQ(secret->GetStyle() & (ES_MULTILINE | WS_VSCROLL), static_cast<DWORD>(ES_MULTILINE | WS_VSCROLL));
  EXPECT_TRUE(secret->element().IsPassword());
  EXPECT_EQ(secret->element().GetFlags() & 0x30, 0x10u) << "right wins over centred";
  ::SetFocus(secret->m_hWnd);
  pump();
  ASSERT_TRUE(secret->IsEditing());
  EXPECT_TRUE(active_text_editor()->GetStyle() & ES_PASSWORD);
  // The password style hides the characters on screen; the editor still holds the real name.
  EXPECT_EQ(editor_text(), road_name());
}

TEST_F(Text_controls, ACaptionOfSelfOverAFontObjectPreviewsTheFont) {
  using kernel::Item_id;
  using kernel::Property_kind;
  using kernel::Property_value;
  // The test builds its own small font model: a font item with number flags and two references,
  // one to a face name and one to a size.
  kernel::qengine_resources& types = store->resources();
  kernel::qType* name_type = types.add_type(9101, "PreviewFontName", "", 0);
  kernel::qType* size_type = types.add_type(9102, "PreviewFontSize", "", 0);
  kernel::qType* font_type = types.add_type(9103, "PreviewFont", "", 0);
  ASSERT_TRUE(name_type && size_type && font_type);
  name_type->add_property({"Value", Property_kind::string, Property_value(std::string()), ""});
  size_type->add_property({"Key", Property_kind::i32, Property_value(0), ""});
  for (const char* flag : {"Bold", "Italic", "Underline", "StrikeOut", "FontColour"})
    font_type->add_property({flag, Property_kind::i32, Property_value(0), ""});
  // The last field names the type the reference points to, so the types for name and size are
  // added first.
  font_type->add_property({"FontNames", Property_kind::item_ref, Property_value(Item_id{}), "PreviewFontName"});
  font_type->add_property({"FontSizes", Property_kind::item_ref, Property_value(Item_id{}), "PreviewFontSize"});
  kernel::qItem* face = store->create_item(*name_type, "Face");
  kernel::qItem* size = store->create_item(*size_type, "Size");
  kernel::qItem* font = store->create_item(*font_type, "Font");
  store->set_property(*face, "Value", Property_value("Arial"));
  store->set_property(*size, "Key", Property_value(12));
  store->set_property(*font, "Bold", Property_value(1));
  // A COLORREF is unsigned and the property is a signed 32-bit number, hence the cast.
  store->set_property(*font, "FontColour", Property_value(static_cast<std::int32_t>(RGB(0, 128, 0))));
  store->set_property(*font, "FontNames", Property_value(face->GetId()));
  store->set_property(*font, "FontSizes", Property_value(size->GetId()));
  counted_ptr<CEntityDocItem> font_item = CEntityDocItem::CreateItemCommunicator(*store, *font);

  // Differs from the font item in face, size, weight and colour, so the values checked below
  // cannot have come from the record.
  static_rules::Font_record record{0, 0, 8, "Tahoma"};
  context.font = &record;
  // Bound to the font item and not to the road, so "self" is the font.
  CVQStatic* preview = static_text(definition(control_kind::font_static, 50, 10, "self", 40), font_item.get());
  ASSERT_TRUE(preview);
  ::UpdateWindow(preview->m_hWnd);
  EXPECT_TRUE(preview->IsFontPreview());
  EXPECT_EQ(preview->GetDisplayText(), "FontFace: Arial\nHeight: 12, Bold");
  EXPECT_EQ(std::string(preview->GetLogFont().lfFaceName), "Arial");
  EXPECT_EQ(preview->GetLogFont().lfWeight, 800);
  EXPECT_EQ(preview->GetTextColour(), RGB(0, 128, 0));

  // the font changes in the store: the preview follows
  edit([&] { store->set_property(*font, "Italic", Property_value(1)); });
  // The idle step tells the preview of the change, and the repaint rebuilds both its text and its
  // font.
  settle();
  EXPECT_EQ(preview->GetDisplayText(), "FontFace: Arial\nHeight: 12, Bold & Italic");
  EXPECT_TRUE(preview->GetLogFont().lfItalic);
  // The preview is linked to font_item, a local that goes when this body ends. TearDown would
  // clear it too late.
  alone.clear();
}

// Closing destroys the box while its editor is open, and the key that closes decides whether the
// typed text is written.
TEST_F(Text_controls, ADialogClosingOnEnterTakesWhatWasTypedAndOnEscapeNothing) {
  const std::string old_name = road_name();
  struct Case {
    const char* name;
    WORD key;
    int height;
    bool taken;
  } cases[] = {
      {"Enter in one line", VK_RETURN, 20, true},
      {"Escape in several lines", VK_ESCAPE, 120, false},
      {"Escape in one line", VK_ESCAPE, 20, false},
  };
  long id = 60;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Dialog_controls_builder& b = build({definition(control_kind::edit_box, id, 10, "self.Name", k.height)});
    auto* box = control<CVQEditBoxCtrl>(b, id++);
    ASSERT_TRUE(box);
    bool closed = false;
    // Stands in for a dialog closed by its default or cancel key. Other messages return false and
    // go on to the editor.
    parent.takes = [&](const MSG& msg) {
      if (msg.message != WM_KEYDOWN || msg.wParam != k.key) return false;
      builders.clear();  // the dialog closes with the edit open
      closed = true;
      // The builders are gone, and with them the window this key was meant for, so the message
      // must not be dispatched.
      return true;
    };
    ::SetFocus(box->m_hWnd);
    // This pump walks the message up to the dialog window, which is how the function above gets to
    // see it.
    application_pump(parent.m_hWnd);
    ASSERT_TRUE(box->IsEditing());
    // Posted by hand because type() ends with the plain pump().
    for (const char* c = "Bypass"; *c; ++c) ::PostMessageA(::GetFocus(), WM_CHAR, static_cast<unsigned char>(*c), 1);
    application_pump(parent.m_hWnd);
    ASSERT_EQ(editor_text(), "Bypass");
    ::PostMessageA(::GetFocus(), WM_KEYDOWN, k.key, 1);
    application_pump(parent.m_hWnd);
    // The function refers to the round's locals, so it is dropped before they go out of scope.
    parent.takes = nullptr;
    EXPECT_TRUE(closed);
    EXPECT_EQ(active_text_editor(), nullptr);
    EXPECT_EQ(road_name(), k.taken ? "Bypass" : old_name);
    // Only the round that wrote has a step to take back; the next one then starts from the old
    // name.
    if (road_name() != old_name) thread->undo();
    settle();
  }
}

}  // namespace

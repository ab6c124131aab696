#pragma once
// The owner-drawn components and buttons: a component is a child window of
// numbered parts (up to four arrow strips and a body) that it hit-tests,
// paints through an off-screen bitmap, tracks hovering and pressing on and
// clicks by part; the push button draws a push, check, radio or spin face
// with a caption and keyboard use; the data-bound button takes caption,
// icon, hint and check state from Basic expressions and runs Basic on a
// click, with "UserInput" set.
//
// The owner-drawn component (arrow strips and body, hover, press, repeat timer, click callbacks),
// the push, check, radio and spin button and the data-bound button over it (caption, icon, hint and
// check from sensors; a click runs the pre-action, the target part of its check state and the
// post-action with "UserInput" set, then may close its dialog; the arrow strip drops down a
// repository dialog once), the data-bound combo over the table's drop-down frame (the reference's
// or collection's elements; the choice written through "UserInput" or the select action), the close
// queue and the stack of open drop-downs; icon sets, the palette control and the group frame
// (caption from an expression, box or line).

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "controls/pickers/button_parts.h"
#include "platform/afx/afxwin.h"
#include "platform/kernel/binding/fit_selection_server.h"
#include "platform/vudure/entity_doc_item.h"

class iStore_document;

inline constexpr const char* basic_button_class = "BasicButton";
inline constexpr const char* push_button_class = "VQPushButton";

// The button style record a dialog builder hands over.
struct Button_style {
  std::int32_t record_kind = 0;
  std::int32_t image = 0;
  std::int32_t alignment = 0;
  std::int32_t layout = 0;
  std::int32_t command = 0;
  std::uint8_t flags = 0;
  std::uint8_t reserved = 0;
  std::uint8_t action_kind = 0;
  std::uint8_t close_kind = 0;
};

// What a component that contains others tells them of its state.
struct Calendar_owner_state {
  bool active = true;
  bool show_adjacent_days = true;
};

// The owner-drawn component.
class CCalendarComponent : public CWnd {
public:
  // Runs for a click released over the body, before OnBodyClick: the
  // component, the release point (client pixels) and the registered argument.
  using Click_callback = void (*)(CCalendarComponent& component, int x, int y, void* argument);
  static constexpr UINT_PTR repeat_timer = 37342;
  static constexpr UINT repeat_period = 100;

  CCalendarComponent();
  ~CCalendarComponent() override;

  // Registers a callback; one already registered takes the new argument (an
  // owned argument is freed with std::free when replaced or with the component).
  void AddClickCallback(Click_callback callback, void* argument, bool owned = false);
  [[nodiscard]] std::size_t ClickCallbackCount() const noexcept { return m_callbacks.size(); }

  // --- parts
  [[nodiscard]] Component_layout layout() const;
  [[nodiscard]] std::uint8_t HitTestPart(int x, int y) const { return layout().hit_test(x, y); }
  [[nodiscard]] RECT GetPartRect(std::uint8_t part) const;
  void SetArrowMask(std::uint16_t mask) noexcept { m_nArrowMask = mask; }
  [[nodiscard]] std::uint16_t GetArrowMask() const noexcept { return m_nArrowMask; }
  void SetStripSize(int size) noexcept { m_nStripSize = static_cast<std::int16_t>(size); }
  [[nodiscard]] int GetStripSize() const noexcept { return m_nStripSize; }
  void SetAutoRepeat(bool on) noexcept { m_bAutoRepeat = on; }
  [[nodiscard]] bool GetAutoRepeat() const noexcept { return m_bAutoRepeat; }
  void SetPartEnabled(std::uint16_t mask, bool enable);
  [[nodiscard]] bool IsPartEnabled(std::uint16_t mask) const noexcept { return (m_nEnableMask & mask) != 0; }
  [[nodiscard]] bool IsComponentEnabled() const noexcept { return IsPartEnabled(m_nOwnEnableBit); }

  // --- state
  [[nodiscard]] bool IsPressed() const noexcept { return m_bPressed; }
  [[nodiscard]] bool IsHot() const noexcept { return m_bHot; }
  [[nodiscard]] std::uint8_t GetPressedPart() const noexcept { return m_nPressedPart; }
  void Redraw(bool direct);
  void SetLogFont(const LOGFONTA& font) { m_font = font; }
  [[nodiscard]] const LOGFONTA& GetLogFont() const noexcept { return m_font; }
  virtual void InitDefaultFont();

  // --- the operations subclasses give their own
  virtual void EnableParts(std::uint16_t mask, bool enable) {}
  virtual void DrawArrows(HDC dc);
  virtual void DrawArrow(HDC dc, std::uint8_t part, bool pressed);
  // Each arrow strip of the mask, pressed or not, while the component is enabled.
  void DrawArrowStrips(HDC dc);
  virtual void DrawBody(HDC dc, const RECT& rc) {}
  virtual void MoveFocus(bool backwards);
  [[nodiscard]] virtual int ArrowDirection(std::uint8_t part) const;
  [[nodiscard]] virtual bool IsPaintSuppressed() const { return false; }
  virtual bool EndCapture();
  virtual bool BeginCapture();
  [[nodiscard]] virtual bool IsPartPressed(std::uint8_t part) const;
  virtual bool UpdateHotState(const POINT* point);
  virtual void OnLeftArrow() {}
  virtual void OnRightArrow() {}
  virtual void OnUpArrow() {}
  virtual void OnDownArrow() {}
  // The body's click; the point is ClickPoint() (0, 0 from the repeat timer).
  virtual void OnBodyClick() {}
  virtual void HandleLButtonDown(UINT flags, int x, int y);
  virtual void HandleLButtonUp(UINT flags, int x, int y);
  [[nodiscard]] POINT ClickPoint() const noexcept { return m_ptClick; }

  // --- the owner (the component that contains this one)
  // The owner's state record (its own GetOwnerState); null without an owner.
  [[nodiscard]] virtual const Calendar_owner_state* GetOwnerState() const;
  // Highlight while the owner is active and the component enabled, the
  // active border while it is active and the component not, else light grey.
  [[nodiscard]] virtual COLORREF GetFrameColor() const;
  // Black text without an active owner; highlight text on highlight while
  // the component is enabled; window text otherwise.
  void SetTextColors(HDC dc) const;
  // The window is this component's or one inside it (false for null).
  [[nodiscard]] bool IsOwnOrChildWindow(HWND window) const;
  // The window under the screen point is this component's or one inside it.
  [[nodiscard]] bool IsPointOverWindow(POINT screen) const;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  // The component's own handling of a message; false lets it go on.
  bool ComponentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void PaintBuffered();
  void reset_state();
  // The pointer left or the capture went: the hover is over.
  virtual void OnHoverEnded() {}
  void RunPartAction(std::uint8_t part, bool with_callbacks);
  void FlushRepaint();

  bool m_bPressed = false;
  bool m_bHot = false;
  bool m_bRepaintPending = true;
  bool m_bAutoRepeat = false;
  bool m_bReleasingCapture = false;
  CCalendarComponent* m_pOwner = nullptr;
  LOGFONTA m_font{};
  std::uint16_t m_nOwnEnableBit = 0;
  std::uint16_t m_nArrowMask = 0;
  std::int16_t m_nStripSize = 9;
  std::uint8_t m_nPressedPart = 0;
  std::uint16_t m_nEnableMask = 0;
  POINT m_ptClick{0, 0};

private:
  struct Callback {
    Click_callback callback;
    void* argument;
    bool owned;
  };
  std::vector<Callback> m_callbacks;
};

class CPushButton : public CCalendarComponent {
public:
  CPushButton();
  ~CPushButton() override;

  virtual BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0);
  void SetCaption(const std::string& caption);
  [[nodiscard]] const std::string& GetCaption() const noexcept { return m_strCaption; }
  [[nodiscard]] virtual bool ShowsCaption() const { return true; }
  // Set by the creator before the window is made.
  void SetKind(std::uint16_t kind) noexcept { m_nKind = kind; }
  [[nodiscard]] std::uint16_t GetKind() const noexcept { return m_nKind; }
  void SetFlat(bool on) noexcept { m_bFlat = on; }

  virtual bool HasToolTip() const;
  virtual std::string GetToolTipText();
  virtual std::string GetLabelText();
  [[nodiscard]] virtual bool IsDisabled() const;
  virtual void SetDisabled(bool on);
  virtual void SuppressPaint(bool on) { m_bPaintSuppressed = on; }
  // The button's action (Enter on a focused tab-stop button, the default
  // button's command); nothing here.
  virtual void OnClick() {}

  virtual void SetChecked(int checked);
  [[nodiscard]] int GetChecked() const noexcept { return m_nChecked; }
  void SetStyleBits(std::uint32_t bits, bool on = true);
  [[nodiscard]] std::uint32_t GetStyleBits() const noexcept { return m_nStyleBits; }
  void SetNotifyParent(bool on) noexcept { m_bNotifyParent = on; }
  [[nodiscard]] bool GetNotifyParent() const noexcept { return m_bNotifyParent; }
  void SetDefault(bool on) noexcept { m_bDefault = on; }
  [[nodiscard]] bool IsDefault() const noexcept { return m_bDefault; }
  // Repaints the parts drawn pressed while a drop-down was open and forgets them.
  void ClearLatchedParts();
  // The arrow parts under a screen point, kept until the next arrow action.
  void MarkPartsUnderCursor(POINT screen);
  [[nodiscard]] std::uint16_t GetLatchedParts() const noexcept { return m_nLatchedParts; }
  [[nodiscard]] std::uint16_t GetPartsUnderCursor() const noexcept { return m_nPartsUnderCursor; }
  [[nodiscard]] bool IsDropDownOpen() const noexcept { return m_bDropDownOpen; }
  // The spin kind's running position (posted to the parent with each click).
  [[nodiscard]] int GetSpinPosition() const noexcept { return m_nSpinPosition; }

  void DrawArrow(HDC dc, std::uint8_t part, bool pressed) override;
  void DrawBody(HDC dc, const RECT& rc) override;
  void MoveFocus(bool backwards) override;
  [[nodiscard]] int ArrowDirection(std::uint8_t part) const override;
  [[nodiscard]] bool IsPaintSuppressed() const override { return m_bPaintSuppressed; }
  [[nodiscard]] bool IsPartPressed(std::uint8_t part) const override { return (m_nLatchedParts & part) != 0; }
  bool UpdateHotState(const POINT* point) override;
  void OnBodyClick() override;
  void HandleLButtonDown(UINT flags, int x, int y) override;
  void HandleLButtonUp(UINT flags, int x, int y) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // Whether this button asked for the hover tip that may be showing.
  [[nodiscard]] bool AskedToolTip() const noexcept { return m_bTipAsked; }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnHoverEnded() override { CloseToolTip(); }
  // While the pointer is over the button the tip is asked for again at
  // each move (it shows once the pointer rests); elsewhere it is closed.
  void AskToolTip(bool hot);
  void CloseToolTip();
  bool PushButtonMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  [[nodiscard]] bool has_focus() const;
  void SyncTabStop();
  void DrawCheckFace(HDC dc, const RECT& body, bool pressed, bool focused);
  void DrawSpinFace(HDC dc, const RECT& body);
  void DrawPushFace(HDC dc, const RECT& body, bool pressed, bool focused);
  // The first half (1) or second (2) of a spin button at a client point.
  [[nodiscard]] int SpinHalf(POINT point) const;

  bool m_bReadOnly = false;
  bool m_bPaintSuppressed = false;
  bool m_bDefault = false;
  int m_nChecked = 0;
  std::uint32_t m_nStyleBits = 0;
  std::string m_strCaption;
  bool m_bFocusFromClick = false;
  bool m_bArrowsHorizontal = true;
  bool m_bDropDownOpen = false;
  std::uint16_t m_nKind = button_kind::push;
  std::uint16_t m_nPartsUnderCursor = 0;
  std::uint16_t m_nLatchedParts = 0;
  bool m_bFlat = false;
  bool m_bNotifyParent = false;
  int m_nSpinHalfPressed = 0;
  int m_nSpinHalfHot = 0;
  bool m_bSpinHorizontal = true;
  int m_nSpinPosition = 0;
  NMUPDOWN m_delta{};
  bool m_bTipAsked = false;
  std::string m_strTipText;  // what it asked for
  COLORREF m_crFace;
};

class CBasicButton : public CPushButton, public CFitDlgControl {
public:
  static iSensor_class& sensor_class();
  static iSensor_id value_sensor, icon_sensor, caption_sensor, hint_sensor;

  explicit CBasicButton(const iSensor_class* sensor_class = nullptr);
  ~CBasicButton() override;

  // --- what the builder sets, in its order
  void SetValueExpression(std::string expression);
  void SetIconExpression(std::string expression);
  void SetCaptionExpression(std::string expression);
  void SetHintExpression(std::string expression);
  void SetPreEvalAction(std::string statement) { m_strPreAction = std::move(statement); }
  void SetPostEvalAction(std::string statement) { m_strPostAction = std::move(statement); }
  void ApplyButtonStyle(const Button_style& style, const std::string& item_expression,
                        const std::string& dialog_expression);
  // The statement a click runs; a toggle, check, radio or spin button's text
  // holds the unchecked and checked statements cut at a line end or ":".
  void SetTargetExpression(std::string text);

  [[nodiscard]] const std::string& GetTarget() const noexcept { return m_strTarget; }
  [[nodiscard]] const std::string& GetCheckedTarget() const noexcept { return m_strTargetChecked; }
  [[nodiscard]] int GetCloseKind() const noexcept { return m_nCloseKind; }
  void SetValueDrivesCheck(bool on) noexcept { m_bValueDrivesCheck = on; }
  void SetIconResourceName(long id) noexcept { m_nIconResource = id; }
  [[nodiscard]] long GetIconResourceName() const noexcept { return m_nIconResource; }
  // The drop-down's dialog and items (a drop-down opens from the arrow strip,
  // or from a click when there is no target).
  [[nodiscard]] const std::string& GetDropDownDialogExpression() const noexcept { return m_strDropDownDialog; }
  // Opens the drop-down of a dialog name under the button: installed by the
  // dialogs that build drop-downs; false when none opened.
  using Drop_down_opener = bool (*)(CBasicButton& button, const std::string& dialog_name);
  // What the drop-down's controls show: the document's port on the item or
  // collection the drop-down's item expression gives on the button (made
  // when it opens), else the button itself; null when that expression names
  // neither, or the button has no data. A button whose data come from a
  // selection of several items gets a selection server: the expression's
  // item for each selected item, in selection order.
  [[nodiscard]] CFitServer* GetDropDownServer() noexcept;
  // The items of the selection the button's data come through, in order;
  // empty when they come from one item (or none).
  [[nodiscard]] std::vector<kernel::qItem*> SelectionItems();
  // The document whose dialogs the drop-down shows.
  void SetOwnerDocument(iStore_document* document) noexcept { m_pDocument = document; }
  [[nodiscard]] iStore_document* GetOwnerDocument() const noexcept { return m_pDocument; }
  static void SetDropDownOpener(Drop_down_opener opener) noexcept;
  // Closes a parent that is a drop-down (true when it was one); installed
  // with the opener.
  using Parent_closer = bool (*)(HWND parent, bool accept);
  static void SetParentCloser(Parent_closer closer) noexcept;
  // Commits the open editors' pending edits before a click runs (installed
  // by the dialogs; the argument is the reason code).
  using Edits_flusher = int (*)(int reason);
  static void SetEditsFlusher(Edits_flusher flusher) noexcept;
  // The button whose click is being handled (null between clicks).
  [[nodiscard]] static CBasicButton* CurrentClicked() noexcept;

  // The caption shown: the caption sensor's value when it has an expression.
  [[nodiscard]] std::string ShownCaption();
  // The icon number shown, 0 for none.
  [[nodiscard]] long ShownIcon();

  void OnButtonSensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  bool OnSensorChanged() override;
  // A new server (a master's new selection): the state and faces follow it.
  void on_data_server_changed() override { OnSensorChanged(); }
  const char* GetWindowClassName() const override { return push_button_class; }
  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;

  bool HasToolTip() const override;
  std::string GetToolTipText() override;
  std::string GetLabelText() override;
  void OnClick() override;
  void OnBodyClick() override;
  void OnLeftArrow() override { ArrowAction(component_part::left); }
  void OnRightArrow() override { ArrowAction(component_part::right); }
  void OnUpArrow() override { ArrowAction(component_part::up); }
  void OnDownArrow() override { ArrowAction(component_part::down); }
  // Why the last click's statement failed (the user was shown it), empty when all went well.
  [[nodiscard]] const std::string& LastClickError() const noexcept { return m_strClickError; }
  // A lesson's guide pushes the button (the two arguments are not used): the
  // simulated click.
  int AssistancePush(int, int) { return SimulateClick(); }
  // Pressed at the centre of its body and drawn at once, held for 200 ms,
  // released there and drawn again, as the user clicks it; answers 1.
  int SimulateClick();

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawBody(HDC dc, const RECT& rc) override;
  // Draws an icon of a number at (x, y) in a square of `size`.
  static void draw_icon(HDC dc, long icon, int x, int y, int size);
  void ArrowAction(std::uint8_t part);
  void OpenDropDown();
  // The drop-down's own server of its item expression: false when the
  // expression gives no item (nothing opens then).
  bool MakeDropDownServer();
  // Runs a statement with "UserInput" set; false when it failed: the store is
  // as it was, the error is kept and shown to the user.
  bool RunWithInput(const std::string& statement, const variant& input);
  void ShowClickError();
  // The bound value's whole number; true when the value had one.
  bool read_value(long& number);

  int m_nInstance = 0;
  std::string m_strValueExpression;
  std::string m_strTarget, m_strTargetChecked, m_strTargetThird;
  std::string m_strIconExpression, m_strCaptionExpression, m_strHintExpression, m_strHintText;
  std::string m_strPreAction, m_strPostAction;
  std::string m_strDropDownItems, m_strDropDownDialog;
  std::string m_strClickError;
  int m_nActionKind = 0;
  int m_nRecordKind = 0;
  Button_style m_style;
  bool m_bValueDrivesCheck = true;
  int m_nCommandId = 0;
  int m_nCloseKind = 0;
  long m_nIconResource = -1;
  iStore_document* m_pDocument = nullptr;
  counted_ptr<CFitServer> m_pDropDownItem;  // of the last drop-down opened
  // the last drop-down's items of a selection, and the server of them all
  // (it goes first: it is linked to them)
  std::vector<counted_ptr<CFitServer>> m_dropDownItems;
  std::unique_ptr<Fit_selection_server> m_pDropDownSelection;
};

// Registers the button window classes once.
bool register_basic_button_class();

// The window is a data-bound button's; any thread may ask.
[[nodiscard]] bool is_basic_button_window(HWND window);
// A lesson's push of the data-bound button of that window, in the window's
// thread; false (nothing pressed) when it is no such button.
bool push_basic_button_window(HWND window);

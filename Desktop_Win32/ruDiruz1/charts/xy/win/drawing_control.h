// The drawing controls of repository pages: a window of class
// "VQDrawingControl" holding a draw area over a shape manager the control
// makes. `CEntityDrawingCtrl` is bound like any page control and shows the
// page's item; `CKavraDrawingCtrl` shows a time-location chart ("tl_Project")
// and follows the store's changes of the chart's rows and activities without
// a reload.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/xy/drawing_layout.h"
#include "charts/xy/time_loc_chart.h"
#include "charts/xy/time_loc_follower.h"
#include "common/controls/fit_dlg_control.h"
#include "platform/kernel/binding/sensor_class.h"
#include "platform/afx/afxwin.h"
#include "platform/vudure/drag_tool.h"
#include "platform/vudure/scrollbar.h"
#include "platform/vudure/win/gdi_canvas.h"

class CDrawingControl;
class iStore_document;

namespace kernel {
class qCollection;
class qStore;
class Store_server;
}  // namespace kernel

inline constexpr char drawing_control_class[] = "VQDrawingControl";

// Where the chart controls tell what they showed and followed (the program's
// trace); none by default.
void set_chart_trace(std::function<void(const std::string&)> trace);

// The shared graphics manager with the chart's shape and collection tool
// registered (once).
CGraphicsManager& chart_graphics();

// The draw area inside a drawing control's window.
class CDrawingControlArea : public CWinArea {
public:
  CDrawingControlArea(HWND window, CGraphicsManager* graphics);
  ~CDrawingControlArea() override;
  // The owning control; the control sets it right after making the area.
  void SetControl(CDrawingControl* control) noexcept { m_pControl = control; }
  [[nodiscard]] CDrawingControl* GetControl() const noexcept { return m_pControl; }

  // Nothing while the control suppresses relinking; else the control relinks
  // its data client first.
  void SetLinks() override;
  // Only inside the drawing rectangle shrunk by 4, then within 4 pixels of
  // the control's client edges.
  bool IsPointInScrollZone(std::int32_t x, std::int32_t y, long& zone) override;
  void OnAutoScroll(long zone, long amount) override;
  // Event 200 goes to the control.
  bool OnAreaEvent(int code, std::intptr_t first, std::intptr_t second) override;

private:
  CDrawingControl* m_pControl = nullptr;
};

// Which edge zone of a client rectangle a point is in (5 left, 6 right, 7 top,
// 8 bottom); false when none.
bool is_in_scroll_zone(POINT point, const RECT& client, int width, long& zone);

class CDrawingControl : public CWnd, public IScrollbar_holder {
public:
  static constexpr std::int32_t vertical_bar_key = 101010;
  static constexpr std::int32_t horizontal_bar_key = 202020;
  // A wheel notch: 500 HIMETRIC as pixels.
  static constexpr std::int32_t wheel_step_pixels = 19;
  static constexpr double min_rect_zoom = 5.0;
  static constexpr double max_rect_zoom = 20.0;

  CDrawingControl();
  ~CDrawingControl() override;

  // The window (with its area) as a child of `parent`.
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  [[nodiscard]] CDrawingControlArea* GetArea() const noexcept { return m_pArea.get(); }

  // Relinks the control's data client to its area (nothing here).
  virtual void LinkAreaClient() {}
  virtual void OnAutoScroll(long zone, long amount) {}
  // The area's quad index changed: the area is drawn again.
  virtual void OnAreaEvent200();
  void SetSuppressRelink(bool on) noexcept { m_bSuppressRelink = on; }
  [[nodiscard]] bool IsRelinkSuppressed() const noexcept { return m_bSuppressRelink; }
  [[nodiscard]] int relinks() const noexcept { return m_nRelinks; }

  // --- the view (logical units of the area) ---
  // Moves the view's top-left, kept inside the drawing.
  virtual void ScrollTo(Vu_point top_left);
  // Keeps a top-left so that the view shows no space past the drawing's
  // right or bottom edge, nor before its left or top edge.
  void ClampTopLeft(Vu_point& top_left) const;
  // The top-left kept inside the drawing after the window or drawing changed.
  void FitView();
  // The scroll bars follow the view (redrawn at once with redraw).
  void UpdateScrollInfo(bool redraw);
  // 1.0 shows the drawing at its size; with keep_centre the view's centre
  // stays on the same place of the drawing.
  void SetZoom(double zoom, bool keep_centre);
  [[nodiscard]] double GetZoom() const noexcept;
  // Zooms (between 5 and 20 times) so that a logical rectangle fills the
  // view; nothing for a rectangle of 10 pixels or less across.
  void ZoomToRect(const Vu_rect& logical);
  // A key pressed in the window (repeat count, the flag word of the message):
  // Ctrl+C or Ctrl+Insert copies, Ctrl+V or Shift+Insert pastes, Ctrl+X or
  // Shift+Delete cuts; any other key goes to the area.
  virtual void OnKey(UINT key, UINT repeat, UINT flags);
  virtual void Cut() {}
  virtual void Copy() {}
  virtual void Paste() {}
  // The context menu at a screen point ((-1, -1): from the keyboard, at the
  // window's top left): with two shapes or more selected the selection's
  // entries (FillSelectionMenu), else the selected tool's, else the control's
  // own (FillContextMenu); commands come back as WM_COMMAND.
  void OnContextMenu(POINT screen);
  // The entries of a selection of several shapes; false when the control
  // offers none of its own for it (the tool's are asked then).
  virtual bool FillSelectionMenu(HMENU menu) { return false; }
  // The control's own entries; false when it has none to offer (no menu shows).
  virtual bool FillContextMenu(HMENU menu) { return false; }
  // The entries every menu of the control ends with (nothing here).
  virtual void FinishContextMenu(HMENU menu) {}
  // The lock status the menu manager is given for the control's menus (0 to 7).
  [[nodiscard]] virtual int GetMenuLockStatus() const { return 0; }
  [[nodiscard]] Scrollbar* FindScrollbar(std::int32_t key) const noexcept;
  // The first shown bar holding a client point, or null.
  [[nodiscard]] Scrollbar* ScrollbarAt(Vu_point client) const noexcept;

  // --- IScrollbar_holder ---
  [[nodiscard]] std::int32_t get_scroll_position(std::int32_t key) override;
  [[nodiscard]] std::int32_t get_scroll_page(std::int32_t key) override;
  std::int32_t scroll(std::int32_t key, int mode, std::int32_t value) override;
  void redraw_scrollbar(std::int32_t key, bool now) override;
  void get_scrollbar_rect(Vu_rect& out, std::int32_t key) override;
  void scrollbar_changed(std::int32_t key) override { redraw_scrollbar(key, false); }
  void end_scroll(std::int32_t) override {}
  [[nodiscard]] Scrollbar* scrollbar_at_screen_point(Vu_point screen) override;
  void set_scrollbar_shade(std::uint8_t value, bool redraw) override;
  void redraw_all_scrollbars() override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The context menu and the messages of its pop-ups; false: not handled here.
  bool OnMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // The client size changed (also once after creation).
  virtual void OnSized(int cx, int cy) {}
  // Posted to the window from any thread: work waiting for the window's thread.
  static constexpr UINT wm_follow_changes = WM_APP + 0x2D1;
  virtual void OnFollowChanges() {}

  std::unique_ptr<CDrawingControlArea> m_pArea;
  std::vector<std::unique_ptr<Scrollbar>> m_scrollbars;

  // The visible part of the drawing, logical units.
  [[nodiscard]] Vu_rect visible_logical() const noexcept;

private:
  void paint();
  bool route_to_scrollbars(UINT message, WPARAM wParam, LPARAM lParam);

  Scrollbar* m_pPressedBar = nullptr;  // the bar the pressed button went to
  std::unique_ptr<Memory_dc> m_pBack;

protected:
  bool m_bSuppressRelink = false;
  int m_nRelinks = 0;
  friend class CDrawingControlArea;
};

// The numbers of the entity drawing control's sensors.
namespace entity_drawing_sensor {
inline constexpr std::int32_t item = 1;
inline constexpr std::int32_t template_name = 2;
inline constexpr std::int32_t shared_number = 4;
inline constexpr std::int32_t owner = 210;
inline constexpr std::int32_t unused_75 = 75;
inline constexpr std::int32_t drawing_width = 80;
inline constexpr std::int32_t drawing_height = 81;
inline constexpr std::int32_t background = 200;
inline constexpr std::int32_t zoom = 220;
inline constexpr std::int32_t fit_width = 230;
inline constexpr std::int32_t tool = 300;
inline constexpr std::int32_t tool_template = 301;
inline constexpr std::int32_t scroll_x = 302;
inline constexpr std::int32_t scroll_y = 303;
inline constexpr std::int32_t key_handler = 60;
inline constexpr std::int32_t paste_target = 61;
}  // namespace entity_drawing_sensor

class CEntityDrawingCtrl : public CDrawingControl,
                           public CFitDlgControl,
                           public IDrawAreaObserver,
                           public iDrag_target {
public:
  explicit CEntityDrawingCtrl(const iSensor_class* sensor_class = nullptr);
  ~CEntityDrawingCtrl() override;

  // The sensor class "CEntityDrawingCtrl", registered on first use.
  static iSensor_class& sensor_class();

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  // The document the control shows (also its bound part's).
  void SetDocument(iStore_document* document) { CFitDlgControl::SetDocument(document); }
  void SetShapeManagerTypeName(std::string name) { m_strManagerType = std::move(name); }
  [[nodiscard]] const std::string& GetShapeManagerTypeName() const noexcept { return m_strManagerType; }
  void SetSecondaryName(std::string name) { m_strSecondary = std::move(name); }
  [[nodiscard]] const std::string& GetSecondaryName() const noexcept { return m_strSecondary; }
  void SetOptionFlag(int which, bool value) noexcept;
  [[nodiscard]] bool GetOptionFlag(int which) const noexcept { return which >= 0 && which < 2 && m_bOptions[which]; }
  void SetModeBits(bool first, bool second, bool third) noexcept;
  [[nodiscard]] unsigned GetModeBits() const noexcept { return m_nModeBits; }
  // True when none of the bits (1 cut, 2 copy, 4 paste) is forbidden.
  [[nodiscard]] bool IsOperationAllowed(unsigned mask) const noexcept { return (m_nModeBits & mask) == 0; }
  void SetExtraOption(bool on) noexcept { m_bExtraOption = on; }
  [[nodiscard]] bool GetExtraOption() const noexcept { return m_bExtraOption; }
  void SetMasterFlag(bool on) noexcept { m_bMaster = on; }
  [[nodiscard]] bool GetMasterFlag() const noexcept { return m_bMaster; }

  // The item the control shows: the item of the page it is bound to.
  [[nodiscard]] kernel::qItem* ShownItem() const;
  // Shows the page's item now (again).
  void Refresh();

  // Paints at once: the update commands queued on this thread for the
  // window's chart are run first, then the window is updated.
  virtual void UpdateNow();
  // The drawing (0, 0, 4000, 4000); with both the drawing width (80) and
  // height (81) bound, their size from the same top-left.
  virtual void SetDefaultDrawingRect();
  static constexpr std::int32_t default_drawing_size = 4000;

  // The zoom property (220) as the zoom to show.
  [[nodiscard]] double GetZoomSensorValue();
  // With scroll expressions (302 x, 303 y), a move writes the new top-left
  // through them and the view follows their values; else as any control.
  void ScrollTo(Vu_point top_left) override;
  // The view moved to the scroll expressions' values (the coordinate of an
  // unbound one kept).
  void ApplyScrollSensors();
  // Fit width (230) bound and non-zero: the zoom shows the drawing width (80) across the window.
  [[nodiscard]] bool IsFitWidthEnabled();
  void FitWidth();
  // Keys go to the key handler (60) first: "_nKey", "_nKeyModifier" and
  // "_nKeyRepeat" are set and a non-zero answer means handled.
  void OnKey(UINT key, UINT repeat, UINT flags) override;
  // The selected shapes' items in the store's formats with a picture of them
  // (of the whole drawing when nothing is selected); nothing at all when
  // copying is forbidden.
  void Copy() override;
  // The picture, and the selected shapes' items cut: copied, then deleted
  // as one undo step.
  void Cut() override;
  // The clipboard's items pasted into the paste target (61), one undo step;
  // nothing without a target or when pasting is forbidden.
  void Paste() override;
  // The collection the paste target's expression names, found through the
  // store (null when it names none).
  [[nodiscard]] kernel::qCollection* PasteCollection();
  // The owner item's expression (210) as an item, null for anything else.
  [[nodiscard]] kernel::qItem* OwnerItem();
  // Why the last cut, copy, paste or drop took nothing (empty when it did).
  [[nodiscard]] const std::string& last_clipboard_error() const noexcept { return m_strClipboardError; }

  // --- dragging a shape's item to another window ---
  // The item of the shape under a client point (with Ctrl held, when it is
  // required) and the shape; false when no drag can start there.
  bool CanStartDragAt(POINT client, std::vector<kernel::qItem*>& items, CShape** shape, bool control_required);
  // The drag picture's size for a shape drawn in a device rectangle: its
  // size less one, at least 400 by 200.
  [[nodiscard]] static SIZE DragImageSize(const Vu_rect& drawn) noexcept;
  // The item under a client point carried to the window under the pointer
  // until the button goes up; false when no drag could start there.
  bool StartDragAt(POINT client);
  // The target a drop at a client point is for: the shape's item under it,
  // else the owner item (210); null for none.
  [[nodiscard]] kernel::qItem* GetDropTarget(POINT client);
  // --- iDrag_target: items of another window dropped here are copied into
  // the paste target's collection ---
  [[nodiscard]] bool can_drop_items(const Drag_start_info& drag, Vu_point point, bool copy) override;
  bool drop_items(const Drag_start_info& drag, Vu_point point, bool copy) override;
  // The cursor over a shape that Ctrl and the left button would drag away.
  [[nodiscard]] static HCURSOR drag_ready_cursor();
  [[nodiscard]] bool drag_ready() const noexcept { return m_bDragReady; }
  // The items the last drop copied in.
  [[nodiscard]] const std::vector<kernel::qItem*>& last_dropped() const noexcept { return m_dropped; }
  // The last picture Copy put on the clipboard: its frame in HIMETRIC (empty before any).
  [[nodiscard]] RECT last_picture_frame() const noexcept { return m_lastPicture; }

  // With several shapes selected, the menu offers the store's user
  // operations that apply to every selected shape's item (a sub-menu per
  // sub-menu of operations); one chosen runs on all of them as one undo
  // step. Nothing is offered when the items are of different types.
  bool FillSelectionMenu(HMENU menu) override;
  // A command of the last selection or entry menu run (a failure told in a
  // message box); false for a command that is none of its operations.
  bool RunSelectionOperation(UINT command);
  // With one shape selected, its entry server (the shape's item) fills the
  // menu with the item's operations; when it adds nothing, or with none
  // selected, the control's own servers are asked. False: nothing added.
  bool FillEntryMenu(HMENU menu);
  bool FillContextMenu(HMENU menu) override { return FillEntryMenu(menu); }

  // "Properties" (command 11000) ends the context menu in panel mode when
  // the user-interface settings show it, after a single separator.
  static constexpr UINT properties_command = 11000;
  void FinishContextMenu(HMENU menu) override;
  // What "Properties" does (the shell's: the property-sheet bar of the current entry).
  using Properties_handler = void (*)(HWND control);
  static void SetPropertiesHandler(Properties_handler handler) noexcept;
  void OnPropertiesCommand();

  // The item the document's property explorer shows (the dialogs'), which
  // takes the focus when the page of a chart whose owner item has it hides.
  using Explorer_item_finder = kernel::qItem* (*)(const iStore_document* document);
  static void SetExplorerItemFinder(Explorer_item_finder finder) noexcept;
  [[nodiscard]] static Explorer_item_finder GetExplorerItemFinder() noexcept;

  // The tip of the shape under a client point, "" when there is none.
  [[nodiscard]] std::string GetShapeTooltip(POINT client);
  // The tip for the mouse at a client point: the tooltip shows the shape's
  // tip at once, or nothing off the shapes; -1 when there is no tip, else the
  // point's x, so that every move across counts as a new tool.
  INT_PTR UpdateTooltip(POINT client);
  // The control's tooltip window (made with the first tip), or null.
  [[nodiscard]] HWND tooltip_window() const noexcept { return m_hTip; }
  static constexpr int tooltip_width = 500;
  static constexpr int tooltip_shown_ms = 31000;

  // The item of the area's first selected shape (null: none, or no area)
  // goes to "gSensoredSelectionItem" through the VM, so that its sensors
  // wake; nothing when the Basic variable "gSensoredSelectionItem_do_wyrzucenia"
  // does not exist. Run on a selection change, page activation and hiding.
  void PublishSelection();
  // The window got the focus: its one selected row becomes the program's
  // selection again (a selected shape without a row clears that); none or
  // several selected, or a passive control, change nothing.
  void SyncFocus();

  // --- CFitDlgControl ---
  void OnSensorValid(int mode) override;
  void on_data_server_changed() override;
  void SetHidden(bool hidden) override;
  void OnPageActivated() override;

  // --- IDrawAreaObserver ---
  void OnEvent(CDrawArea* area, int code, std::intptr_t data) override;

protected:
  // The manager the window's area shows; made with the window.
  virtual std::unique_ptr<CShapeManager> CreateShapeManager();
  // The item to show (null: none) with the area sized to the client.
  virtual void ShowItem(kernel::qItem* item) {}
  // Where the update commands queued for the window go (its chart); null for none.
  [[nodiscard]] virtual User_assistance_interface* update_target() const { return nullptr; }
  void OnSized(int cx, int cy) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The sensors of the template named by the value expression.
  void TakeTemplateSensors();
  [[nodiscard]] long SensorLong(std::int32_t id) { return drawing_sensor_long(SensorGetValue(id)); }
  [[nodiscard]] bool HasExpression(std::int32_t id) const { return !SensorGetExpression(id).empty(); }
  // Sets a Basic global of the document's interpreter; false without one.
  bool SetBasicValue(std::string_view name, const variant& value);
  void OnZoomSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void OnBackgroundSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void OnScrollSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void OnFitWidthSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);

  std::unique_ptr<CShapeManager> m_pManager;
  kernel::qItem* m_pShown = nullptr;

private:
  // Whether a drop may copy the dragged items into this collection.
  bool takes_items(const Drag_start_info& drag, const kernel::qCollection* into);

  std::string m_strManagerType;
  std::string m_strSecondary;
  bool m_bOptions[2] = {false, false};
  unsigned m_nModeBits = 0;
  bool m_bExtraOption = false;
  bool m_bMaster = false;
  // The selection (or every shape) recorded as a picture; null when it cannot be made.
  HENHMETAFILE RecordPicture();
  // The picture onto the clipboard, emptied first unless the items were just put there.
  void PutPicture(HENHMETAFILE picture, bool beside_items);
  [[nodiscard]] std::vector<kernel::qItem*> SelectedItems(bool deletable_only = false) const;

  RECT m_lastPicture{};
  HWND m_hTip = nullptr;
  std::string m_strClipboardError;
  std::vector<kernel::qItem*> m_dropped;
  bool m_bDragReady = false;
  bool m_bOperationsOffered = false;  // the last menu offered store operations (selection or entry)
};

// The time-location chart of a "tl_Project" item: dates across from its
// project's start to its finish, locations down from "LocationFrom" to
// "LocationTo", a line per activity of its "Shape_gr" rows.
// The numbers of the chart's layout and scroll-date sensors.
namespace kavra_drawing_sensor {
inline constexpr std::int32_t extent_left = 10300, extent_top = 10301, extent_right = 10302, extent_bottom = 10303;
inline constexpr std::int32_t margin_left = 401, margin_top = 402, margin_right = 403, margin_bottom = 404;
inline constexpr std::int32_t scroll_date = 520;
}  // namespace kavra_drawing_sensor

class CKavraDrawingCtrl : public CEntityDrawingCtrl {
public:
  explicit CKavraDrawingCtrl(const iSensor_class* sensor_class = nullptr);
  ~CKavraDrawingCtrl() override;

  // The sensor class "CKavraDrawingCtrl" (its parent "CEntityDrawingCtrl"), registered on first use.
  static iSensor_class& sensor_class();
  // Scrolls so that the date stands at the left edge.
  void ScrollToDate(const vq_date& date);
  // With a scroll date bound, the new left edge's date is written back
  // through "g_dtDate1"; else as any drawing control.
  void ScrollTo(Vu_point top_left) override;
  [[nodiscard]] bool IsDateBound() const noexcept { return m_bDateBound; }
  // Lays the chart out again from its expressions.
  void OnLayoutSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void OnDateSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);

  [[nodiscard]] CTimeLocChartManager* chart_manager() const noexcept;
  [[nodiscard]] Time_loc_collection_tool* chart_tool() const noexcept;
  // Rows re-placed, added or dropped after store changes since the chart was filled.
  [[nodiscard]] std::size_t followed_changes() const noexcept { return m_nFollowed; }
  // The error of the last fill, empty when it succeeded.
  [[nodiscard]] const std::string& last_error() const noexcept { return m_strError; }

  static constexpr int margin_pixels = 16;
  // The histogram bands under the locations: the chart's "HistogramBand" items,
  // each "Height" pixels high (this by default), as draw object 29; a chart
  // laid out by its extent expressions keeps them in its bottom margin.
  static constexpr int band_pixels = 120;
  static constexpr std::int32_t band_draw_object = 29;
  [[nodiscard]] const std::vector<CShape*>& bands() const noexcept { return m_bands; }
  // The commands of the chart's context menu.
  static constexpr UINT refresh_command = 0x7D01;
  // The presentation's commands (when the chart's rows come from one): the
  // column editor on its pattern, the simple one on the presentation itself,
  // the successors' presentation's columns, and the successors' instructions
  // taken into the chart's presentation.
  static constexpr UINT columns_command = 0x7D02;
  static constexpr UINT simple_columns_command = 0x7D03;
  static constexpr UINT successor_columns_command = 0x7D04;
  static constexpr UINT successor_instructions_command = 0x7D05;

protected:
  std::unique_ptr<CShapeManager> CreateShapeManager() override;
  void ShowItem(kernel::qItem* item) override;
  [[nodiscard]] User_assistance_interface* update_target() const override { return chart_tool(); }
  void OnFollowChanges() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void stop_following();
  void layout(kernel::qItem& chart);
  // The bands of the chart laid out (m_band_items, m_band_rect) made anew as shapes.
  void place_bands();
  bool FillContextMenu(HMENU menu) override;

  std::unique_ptr<Time_loc_change_follower> m_pFollower;
  kernel::Store_server* m_pServer = nullptr;
  kernel::qStore* m_pStore = nullptr;  // the store of the chart shown
  std::size_t m_nFollowed = 0;
  std::string m_strError;
  bool m_bDateBound = false;
  std::vector<kernel::qItem*> m_band_items;
  Vu_rect m_band_rect;
  std::vector<CShape*> m_bands;  // owned by the manager
};

// The numbers of the time axis's sensors.
namespace time_axis_sensor {
inline constexpr std::int32_t unused_510 = 510, unused_511 = 511;
inline constexpr std::int32_t scroll_date = 520, min_height = 521, sheet_mode = 522, click_action = 525;
}  // namespace time_axis_sensor

// A time axis over a "tl_Project" item's time range, as its chart lays it
// out: the months and days along a scale. It scrolls to its scroll date and
// writes the new left edge's date back through it; a click runs its click
// action with the clicked date in "g_dtDate1", and every key sets
// "g_dtDate3" to the date at the right edge first. A manager that is no
// time-location manager leaves the axis empty.
class CTimeAxisDrawingCtrl : public CEntityDrawingCtrl {
public:
  explicit CTimeAxisDrawingCtrl(const iSensor_class* sensor_class = nullptr);
  ~CTimeAxisDrawingCtrl() override;

  // The sensor class "CTimeAxisDrawingCtrl" (its parent "CEntityDrawingCtrl"), registered on first use.
  static iSensor_class& sensor_class();
  void LayoutAxis();
  // The date's x at the left edge, kept inside the drawing.
  void ScrollToDate(const vq_date& date);
  void ScrollTo(Vu_point top_left) override;
  void OnKey(UINT key, UINT repeat, UINT flags) override;
  // The axis's manager does its idle work and the sensors waiting in its
  // shapes (those answering property 414) run first.
  void UpdateNow() override;
  void PublishRightEdgeDate();
  // Runs the click action for a client point with its date in "g_dtDate1"; false without an action.
  bool RunClickExpression(int x, int y);
  [[nodiscard]] CTimeLocShapeManager* axis_manager() const noexcept;
  [[nodiscard]] const Time_axis_layout& last_layout() const noexcept { return m_layout; }

  void OnDateSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void OnMinHeightSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void OnSheetModeSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void IgnoreSensorChange(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {}

protected:
  std::unique_ptr<CShapeManager> CreateShapeManager() override;
  void ShowItem(kernel::qItem* item) override;
  void OnSized(int cx, int cy) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  // The scroll date kept inside the time range (its start wins).
  [[nodiscard]] vq_date clamped_scroll_date() const;

  Time_axis_layout m_layout;
};

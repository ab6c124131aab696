#pragma once
// Item views of store items. `CContainerCtrl` keeps the view's items in
// display order and gives every view single selection (a selection server
// linked to the selected item: at once for a click, 500 ms after the last
// change made by keys), type-ahead search over the items' texts with its
// prompt in the status line, and the context menu of the item under the
// mouse. `CIconSetCtrl` shows the items of a Basic expression (or one item)
// as icons with their names, in one of three list modes, over a background
// colour and in a text colour of their own expressions; a double click or
// Enter activates an item, F2 renames it in place, F3 and Delete run the
// view's statements for a new and a deleted element, and a choice, a double
// click and a key run the view's statements for them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "common/controls/picture_image.h"
#include "controls/views/container_rules.h"
#include "controls/views/icon_set_rules.h"
#include "platform/afx/afxwin.h"
#include "platform/kernel/object_model/q_value.h"
#include "platform/vudure/drag_tool.h"

class iStore_document;
class CContainerCtrl;

namespace kernel {
class qCollection;
class qItem;
class qStore;
}  // namespace kernel

// One item of a view: it knows its rectangle, draws itself and has a text.
class CContainerItem : public CFitServer {
public:
  explicit CContainerItem(CContainerCtrl* owner) : CFitServer(1, -1, 0, 0, 0), m_pOwner(owner) {}
  // In the owner's client coordinates.
  [[nodiscard]] virtual RECT GetRect() const = 0;
  // for_drag: 1 when drawn for a drag picture, 0 when the window paints.
  virtual void Draw(HDC dc, int for_drag) = 0;
  virtual void Invalidate();
  [[nodiscard]] virtual std::string GetText() const { return {}; }

  [[nodiscard]] bool IsSelected() const noexcept { return m_bSelected; }
  // A new value (or forced) is stored and repainted; selecting links the
  // owner's selection (delayed: after the wait).
  void SetSelected(bool selected, bool force, bool delayed);
  // Only the flag (while a view fills its list).
  void MarkSelected(bool selected) noexcept { m_bSelected = selected; }
  [[nodiscard]] CContainerCtrl* GetOwner() const noexcept { return m_pOwner; }

private:
  bool m_bSelected = false;
  CContainerCtrl* m_pOwner;
};

class CContainerCtrl : public CWnd, public CFitDlgControl {
public:
  using Activate = std::function<void(kernel::qItem& item)>;
  static constexpr UINT_PTR link_timer = 1;
  // The data id that hands out the selection server.
  static constexpr std::int32_t selection_data = 180000;

  explicit CContainerCtrl(const iSensor_class* sensor_class = nullptr);
  ~CContainerCtrl() override;
  void SetActivate(Activate activate) { m_activate = std::move(activate); }
  // The context menu at a screen point: the store's operations of the item
  // under it (else of the view's own object); with none, "Open" of that item.
  // A view bound to no document shows none.
  void ShowContextMenu(CPoint screen);

  // Commits the open editors' pending edits before a click moves the focus
  // here (installed by the program; the argument is the reason code).
  using Edits_flusher = int (*)(int reason);
  static void SetEditsFlusher(Edits_flusher flusher) noexcept;

  void AddItem(std::unique_ptr<CContainerItem> item);
  virtual void RemoveAllItems();
  virtual void EnsureVisible(CContainerItem* item) {}
  [[nodiscard]] virtual int GetDataEntryKind() const { return m_nDataEntryKind; }
  [[nodiscard]] virtual COLORREF GetBackgroundColor() const { return m_crBackground; }
  // Links the selection server to the first selected item, now or after
  // the wait (ms; 500 when not above 0); each delayed call starts the wait again.
  virtual void SyncSelection(bool delayed, int ms);

  [[nodiscard]] int GetItemCount() const noexcept { return static_cast<int>(m_items.size()); }
  [[nodiscard]] CContainerItem* GetItem(int index) const;
  [[nodiscard]] int IndexOfItem(const CContainerItem* item) const;
  [[nodiscard]] int GetFirstSelectedIndex() const;
  [[nodiscard]] CContainerItem* ItemFromPoint(int x, int y) const;
  // The one selected item from now on (already selected and not immediate: nothing more).
  void SelectItem(CContainerItem* item, bool immediate);
  void ClearSelection();

  void BeginIncrementalSearch();
  // Answers whether the search took the key (the caller stops then).
  bool ProcessSearchKey(unsigned virtual_key);
  bool SelectByPrefix(const std::string& text);
  void EndIncrementalSearch();
  [[nodiscard]] const std::string& SearchBuffer() const noexcept { return m_search.buffer(); }

  // What a drag of the view's items answers: the document the view is bound
  // to, the item of its own binding, and an item drawn for the drag's picture
  // with its top-left corner at the picture's.
  [[nodiscard]] iStore_document* GetDragDocument() const noexcept { return GetDocument(); }
  [[nodiscard]] kernel::qItem* GetDragEntityItem() const { return GetDocItem(); }
  void DrawDragItem(HDC dc, CContainerItem& item);

  // What the view hands out as its data object: it follows the selected item.
  [[nodiscard]] CFitServer& selection_server() noexcept { return m_proxy; }
  bool GetLongData(std::int32_t id, Fit_long_data& out) override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The store item under a client point (a view's activation and menu).
  [[nodiscard]] virtual kernel::qItem* item_at(CPoint client) = 0;
  void OnLButtonDown(int x, int y);
  void set_status(const std::string& text);
  void link_selection_now();
  void deselect_others(const CContainerItem* keep);

  Activate m_activate;
  std::vector<std::unique_ptr<CContainerItem>> m_items;
  COLORREF m_crBackground = RGB(255, 255, 255);
  CFitServer m_proxy{1, -1, 0, 0, 0};
  container_rules::Incremental_search m_search;
  int m_nDataEntryKind = 2;
};

class CIconSetCtrl;

// The in-place edit that renames an icon: Enter, Down, a click outside and
// the focus going elsewhere commit, Escape leaves the caption; it ends once
// and is released with its window.
class CIconSetEdit : public CWnd {
public:
  explicit CIconSetEdit(CIconSetCtrl& owner) : m_owner(owner) {}
  BOOL Start(RECT rect, const std::string& text);
  void End(bool commit);
  [[nodiscard]] bool IsEnding() const noexcept { return m_bEnding; }
  // The view goes: the edit ends without committing.
  void Abandon();

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

private:
  CIconSetCtrl& m_owner;
  bool m_bEnding = false;
};

class CIconSetCtrl : public CContainerCtrl, public iDrag_target {
public:
  static constexpr int cell_value = 84;
  static constexpr std::uint32_t desktop_option = 0x4000;

  // The view's sensors: its items, list mode, background and text colours,
  // and its background picture: the id of a picture of the project, its
  // offset from the client's corner and its scaling mode (fit_rect_to_aspect).
  static iSensor_class& sensor_class();
  static iSensor_id value_sensor, list_mode_sensor, background_sensor, text_colour_sensor;
  static iSensor_id picture_sensor, picture_x_sensor, picture_y_sensor, picture_mode_sensor;

  explicit CIconSetCtrl(const iSensor_class* sensor_class = nullptr);
  ~CIconSetCtrl() override;
  // The views' window class, "CIconSetCtrl", registered on first use.
  [[nodiscard]] static const char* window_class();
  // The view's items: the elements of the collection the source expression
  // gives, or the one item it gives; its list mode ("_ppListMode": 0 small
  // icons in a list, 1 medium, 2 large icons), colours and statements from the
  // presentation code run before. The flags are the definition's (borders,
  // arrangement, the data-entry kind of its selection); without them the
  // view keeps its own.
  void ReadSettings(iStore_document* document, const std::string& source, std::uint32_t flags);
  void ReadSettings(iStore_document* document, const std::string& source) {
    ReadSettings(document, source, m_nFlags, false);
  }
  // 0xFFFFFF without a background expression; an alpha of 127 leaves the
  // background unpainted, another non-zero alpha blends it.
  [[nodiscard]] COLORREF GetBackgroundColor() const override;
  [[nodiscard]] COLORREF GetTextColor() const;
  // Where the background picture is painted in the client area; empty when
  // there is none (no picture expression, or no picture of that id).
  [[nodiscard]] RECT BackgroundPictureRect();
  // The selection is linked, then the item-choice statement
  // ("_ppActionOnItemChoice") runs on the first selected item.
  void SyncSelection(bool delayed, int ms) override;
  // The dialog's page became active: the items are read again.
  void OnStateEvaluated() override { Refill(); }
  // One item shown in the middle rather than a collection.
  [[nodiscard]] bool IsSingleItem() const noexcept { return m_bSingleItem; }
  // The key-down statement ("_ppOnKeyDown") with _nKey, _nKeyModifier and
  // _nKeyRepeat; true when it answered non-zero (the key is taken).
  bool RunOnKeyDown(unsigned virtual_key, unsigned repeat);
  [[nodiscard]] const std::string& GetItemTextExpr() const noexcept { return m_strItemTextExpr; }
  [[nodiscard]] const std::string& GetItemIconExpr() const noexcept { return m_strItemIconExpr; }
  void OnSize(UINT type, int cx, int cy);
  // The bar of the arrangement's direction over its lines, the other hidden.
  virtual void UpdateScrollBars();
  [[nodiscard]] int GetListMode() const noexcept { return m_nListMode; }
  [[nodiscard]] bool IsRowArrangement() const noexcept { return icon_set::row_arrangement(m_nFlags, m_nListMode); }
  // The first row (rows) or column (columns) in view.
  [[nodiscard]] int GetScrollPosition() const noexcept { return m_nScroll; }
  void ScrollTo(int line);
  [[nodiscard]] icon_set::Geometry Geometry() const;
  // The widest caption shown (with the blanks of mode 0), in pixels.
  void MeasureTextWidth();
  [[nodiscard]] std::string GetDisplayText(int index) const;
  void EnsureVisible(CContainerItem* item) override;
  [[nodiscard]] HFONT GetFont() const noexcept { return m_hFont; }
  [[nodiscard]] int item_count() const noexcept { return GetItemCount(); }
  [[nodiscard]] std::string item_text(int index) const;
  [[nodiscard]] RECT ItemRect(int index) const;
  [[nodiscard]] kernel::qItem* store_item(int index) const;
  [[nodiscard]] kernel::qStore* store() const noexcept { return m_pStore; }
  [[nodiscard]] int columns() const noexcept { return m_nColumns; }
  // Where an icon's caption is drawn (the rename edit goes there).
  [[nodiscard]] RECT TextRect(int index) const;
  // F2: an edit over the item's caption, when the view has a label-change
  // statement ("_ppLabelChangeExpr"); false when none opens.
  bool BeginRename(int index);
  // The statement runs on the first selected item with UserInput the text.
  void CommitRename(const std::string& text);
  // F3: the new-element statement ("_ppActionOnNewElement") runs; the items
  // are read again and the last one it added is selected.
  void NewElement();
  // Delete: the delete-element statement ("_ppActionOnDeleteElement") runs
  // on the item; the items are read again and the one at its place (the new
  // last one past the end) is selected.
  void DeleteElement(int index);
  // A press on an item and a move past the system's drag distance drag its
  // store item (a copy): dropped on a window of the thread that takes items
  // (another view, a drawing, which may forbid pasting) or on a window of
  // another instance. Answers how the drag ended.
  Drag_and_drop_tool::Outcome DragItem(int index, POINT press);
  // Items of another window dropped here are copied into the collection the
  // view shows, one undo step, and the last one is selected; refused when the
  // view shows no collection, for its own items and when none of them is of
  // the collection's element type.
  bool can_drop_items(const Drag_start_info& drag, Vu_point point, bool copy) override;
  bool drop_items(const Drag_start_info& drag, Vu_point point, bool copy) override;
  // The collection the view's source gives (null for one item or none).
  [[nodiscard]] kernel::qCollection* SourceCollection();
  [[nodiscard]] CIconSetEdit* RenameEdit() const noexcept { return m_pEdit; }
  void EditEnded(CIconSetEdit* edit) noexcept {
    if (m_pEdit == edit) m_pEdit = nullptr;
  }
  // What a statement of the view's failed with (empty when the last ran).
  [[nodiscard]] const std::string& last_error() const noexcept { return m_strLastError; }
  std::uint32_t m_nFlags = 0;

protected:
  kernel::qItem* item_at(CPoint client) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint(HDC dc);
  // Arrows, Home and End move the selection (linked after the wait); Enter activates it.
  bool on_key(unsigned virtual_key);
  void on_scroll(bool vertical, unsigned code, int thumb);

  // The items of the source again (the scroll position stays).
  void Refill();
  void ReadSettings(iStore_document* document, const std::string& source, std::uint32_t flags, bool with_flags);
  void OnValueChanged(std::int32_t, std::int32_t, std::uint32_t mask, std::int32_t);
  void OnListModeChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t);
  void OnLookChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t);
  [[nodiscard]] int read_list_mode();
  // A colour sensor's value; the fallback without an expression or a value.
  [[nodiscard]] COLORREF sensor_colour(const iSensor_id& sensor, COLORREF fallback) const;
  // A sensor's value as a whole number; 0 without an expression or a value.
  [[nodiscard]] long sensor_whole(const iSensor_id& sensor);
  // The picture of the id the picture sensor gives, decoded once per picture.
  [[nodiscard]] const Picture_pixels* background_picture();
  void paint_background_picture(HDC dc);
  // The cells laid out again for the client's size, all repainted.
  void relayout();
  // Runs a statement of the view on an item (null: on none); false when it failed.
  bool RunStatement(const std::string& statement, kernel::qItem* item);
  void select_index(int index);

  kernel::qStore* m_pStore = nullptr;
  iStore_document* m_pDocument = nullptr;
  // the background picture decoded, and the bytes it was decoded from
  Picture_pixels m_picture;
  vq_memory m_pictureBytes;
  int m_nColumns = 1;
  int m_nListMode = 0;
  int m_nScroll = 0;
  int m_nWidest = 0;
  int m_nLineHeight = 13;
  HFONT m_hFont = nullptr;
  std::string m_strSource;
  std::string m_strLabelChange, m_strNewElement, m_strDeleteElement;
  std::string m_strOnKeyDown, m_strItemChoice, m_strItemDblClick, m_strItemTextExpr, m_strItemIconExpr;
  bool m_bSingleItem = false;
  std::string m_strLastError;
  CIconSetEdit* m_pEdit = nullptr;
  int m_nPressed = -1;  // the item a left press is on, until the release or a drag
  POINT m_ptPress{};
};

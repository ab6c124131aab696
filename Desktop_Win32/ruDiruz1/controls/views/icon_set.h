#pragma once
// Item views of store items. `CContainerCtrl` keeps the view's items in
// display order and gives every view single selection (a selection server
// linked to the selected item: at once for a click, 500 ms after the last
// change made by keys), type-ahead search over the items' texts with its
// prompt in the status line, and the context menu of the item under the
// mouse. `CIconSetCtrl` shows the items of a Basic expression as icons with
// their names; a double click or Enter activates an item.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "controls/views/container_rules.h"
#include "platform/afx/afxwin.h"
#include "platform/kernel/object_model/q_value.h"

class iStore_document;
class CContainerCtrl;

namespace kernel {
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

class CIconSetCtrl : public CContainerCtrl {
public:
  static constexpr int cell_value = 84;
  static constexpr std::uint32_t desktop_option = 0x4000;

  explicit CIconSetCtrl(const iSensor_class* sensor_class = nullptr) : CContainerCtrl(sensor_class) {}
  // The view's items: the elements of the collection the source expression gives.
  void ReadSettings(iStore_document* document, const std::string& source);
  void OnSize(UINT type, int cx, int cy);
  virtual void UpdateScrollBars() {}
  [[nodiscard]] int item_count() const noexcept { return GetItemCount(); }
  [[nodiscard]] std::string item_text(int index) const;
  [[nodiscard]] RECT ItemRect(int index) const;
  [[nodiscard]] kernel::qItem* store_item(int index) const;
  [[nodiscard]] kernel::qStore* store() const noexcept { return m_pStore; }
  [[nodiscard]] int columns() const noexcept { return m_nColumns; }
  std::uint32_t m_nFlags = 0;

protected:
  kernel::qItem* item_at(CPoint client) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint(HDC dc);
  // Arrows, Home and End move the selection (linked after the wait); Enter activates it.
  bool on_key(unsigned virtual_key);

  kernel::qStore* m_pStore = nullptr;
  int m_nColumns = 1;
};

#pragma once
// Icon views of store items: a window (or a window it subclasses) that shows
// the items of a Basic expression as icons with their names; a double click
// or Enter activates an item, the context menu offers the items' operations.

#include <functional>
#include <string>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "platform/afx/afxwin.h"
#include "platform/kernel/object_model/q_value.h"

class iStore_document;

namespace kernel {
class qItem;
class qStore;
}  // namespace kernel

class CContainerCtrl : public CWnd, public CFitDlgControl {
public:
  using Activate = std::function<void(kernel::qItem& item)>;
  explicit CContainerCtrl(const iSensor_class* sensor_class = nullptr) : CFitDlgControl(sensor_class) {}
  void SetActivate(Activate activate) { m_activate = std::move(activate); }
  // The context menu of the item under the point: "Open" it (screen coordinates).
  void ShowContextMenu(CPoint screen);

protected:
  [[nodiscard]] virtual kernel::qItem* item_at(CPoint client) = 0;
  Activate m_activate;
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
  [[nodiscard]] int item_count() const noexcept { return static_cast<int>(m_items.size()); }
  [[nodiscard]] std::string item_text(int index) const;
  [[nodiscard]] RECT ItemRect(int index) const;
  std::uint32_t m_nFlags = 0;

protected:
  kernel::qItem* item_at(CPoint client) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint(HDC dc);

  kernel::qStore* m_pStore = nullptr;
  std::vector<kernel::Item_id> m_items;
  int m_nColumns = 1;
};

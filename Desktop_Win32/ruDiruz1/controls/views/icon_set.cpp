#include "controls/views/icon_set.h"

#include <algorithm>

#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"

void CContainerCtrl::ShowContextMenu(CPoint screen) {
  POINT client = screen;
  ::ScreenToClient(m_hWnd, &client);
  kernel::qItem* item = item_at(CPoint(client.x, client.y));
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, item ? MF_STRING : MF_STRING | MF_GRAYED, 1, "&Open");
  const int chosen =
      ::TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, 0, m_hWnd, nullptr);
  ::DestroyMenu(menu);
  if (chosen == 1 && item && m_activate) m_activate(*item);
}

void CIconSetCtrl::ReadSettings(iStore_document* document, const std::string& source) {
  m_nFlags |= desktop_option;
  m_items.clear();
  m_pStore = document ? document->document_store() : nullptr;
  Viz_interpreter* basic = document ? document->basic_interpreter() : nullptr;
  if (basic && m_pStore && !source.empty()) {
    try {
      const basic_value value = basic->Evaluate(source);
      if (value.is_object() && value.object())
        if (auto* collection = dynamic_cast<kernel::Basic_store_collection*>(value.object().get())) {
          kernel::qCollection& elements = collection->collection();
          for (std::int32_t i = 0; i < elements.GetItemsNo(); ++i)
            if (kernel::qItem* e = elements.GetItemAtPos(i)) m_items.push_back(e->GetId());
        }
    } catch (const std::exception&) {
      // a source that does not evaluate shows nothing
    }
  }
  if (m_hWnd) {
    RECT rc;
    GetClientRect(&rc);
    OnSize(0, rc.right, rc.bottom);
    Invalidate(TRUE);
  }
}

void CIconSetCtrl::OnSize(UINT, int cx, int) {
  m_nColumns = std::max(cx / cell_value, 1);
  UpdateScrollBars();
}

std::string CIconSetCtrl::item_text(int index) const {
  if (!m_pStore || index < 0 || index >= item_count()) return {};
  kernel::qItem* item = m_pStore->find_item(m_items[static_cast<std::size_t>(index)]);
  if (!item) return {};
  const std::string name = item->get_property_str("Name");
  return name.empty() ? item->GetName() : name;
}

RECT CIconSetCtrl::ItemRect(int index) const {
  const int column = index % m_nColumns, row = index / m_nColumns;
  return RECT{8 + column * cell_value, 8 + row * cell_value, 8 + (column + 1) * cell_value - 8, 8 + (row + 1) * cell_value - 8};
}

kernel::qItem* CIconSetCtrl::item_at(CPoint client) {
  for (int i = 0; i < item_count(); ++i) {
    const RECT rc = ItemRect(i);
    if (::PtInRect(&rc, client) && m_pStore) return m_pStore->find_item(m_items[static_cast<std::size_t>(i)]);
  }
  return nullptr;
}

void CIconSetCtrl::paint(HDC dc) {
  RECT client;
  GetClientRect(&client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_APPWORKSPACE));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(255, 255, 255));
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  HBRUSH face = ::CreateSolidBrush(RGB(70, 130, 180));
  for (int i = 0; i < item_count(); ++i) {
    RECT cell = ItemRect(i);
    RECT icon{cell.left + (cell.right - cell.left - 32) / 2, cell.top + 4, 0, 0};
    icon.right = icon.left + 32;
    icon.bottom = icon.top + 32;
    ::FillRect(dc, &icon, face);
    ::FrameRect(dc, &icon, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    RECT text{cell.left - 4, icon.bottom + 4, cell.right + 4, cell.bottom + 8};
    const std::string caption = item_text(i);
    ::DrawTextA(dc, caption.c_str(), -1, &text, DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  ::DeleteObject(face);
  ::SelectObject(dc, old);
}

LRESULT CIconSetCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      // the items are the background of the window (child windows lie above)
      paint(reinterpret_cast<HDC>(wParam));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      kernel::qItem* item = item_at(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
      if (item && m_activate) m_activate(*item);
      return 0;
    }
    default:
      break;
  }
  return CContainerCtrl::WindowProc(message, wParam, lParam);
}

#include "grids/entity/win/fit_entity_grid.h"

#include <cstdlib>

#include "common/controls/win/popup_pickers.h"

CFitEntityGrid::CFitEntityGrid(std::unique_ptr<CEntityItemFactory> factory) : m_factory(std::move(factory)) {
  grid().SetFactory(m_factory.get());
}

CFitEntityGrid::~CFitEntityGrid() {
  m_calendar.reset();
  m_colours.reset();
  grid().SetFactory(nullptr);
  if (m_hWnd) DestroyWindow();
}

Calendar_ctrl* CFitEntityGrid::calendar_popup() { return owned_calendar_popup(m_calendar, m_hWnd); }

Color_ctrl* CFitEntityGrid::colour_popup() { return owned_colour_popup(m_colours, m_hWnd); }

bool CFitEntityGrid::RunPicker(vqgrd::CVQGridItem& item, const Vu_rect& cell) {
  if (!m_hWnd) return false;
  POINT corner[2] = {{cell.left, cell.top}, {cell.right, cell.bottom}};
  ::MapWindowPoints(m_hWnd, nullptr, corner, 2);
  std::string error;
  bool taken = true;
  // the rows may move while the picker runs: the value goes to the item it was opened for
  const int col = grid().focus_col();
  const kernel::qItem_ptr row_item(m_factory->doc_port().item_at(grid().focus_row()));
  auto write = [&](auto&& choose) {
    const int row = row_item ? m_factory->doc_port().position_of(*row_item) : -1;
    std::unique_ptr<vqgrd::CVQGridItem> cell = row >= 0 ? m_factory->CreateCellItem(col, row) : nullptr;
    if (!cell) {
      error = "the row's item is no longer listed";
      return false;
    }
    return choose(*cell);
  };
  if (item.GetPicker() == vqgrd::Grid_picker::date) {
    if (!calendar_popup()) return false;
    vq_date date = item.GetPickerDate();
    m_calendar->ShowAt({corner[0].x, corner[1].y}, date, std::abs(cell.bottom - cell.top));
    if (m_calendar->GetResult() == 0)
      taken = write([&](vqgrd::CVQGridItem& cell) { return cell.ChooseDate(m_calendar->GetDate(), error); });
  } else if (item.GetPicker() == vqgrd::Grid_picker::colour) {
    if (!colour_popup()) return false;
    const RECT anchor{corner[0].x, corner[0].y, corner[1].x, corner[1].y};
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    const RECT at = calculate_popup_rect({Color_ctrl::width(), Color_ctrl::height()}, anchor, screen);
    m_colours->show({at.left, at.top}, static_cast<COLORREF>(item.GetPickerColour()));
    if (m_colours->chosen())
      taken = write([&](vqgrd::CVQGridItem& cell) {
        return cell.ChooseColour(static_cast<std::int32_t>(m_colours->colour()), error);
      });
  } else {
    return false;
  }
  if (::IsWindow(m_hWnd)) ::SetFocus(m_hWnd);
  if (!taken) {
    set_error(error.empty() ? "the value was not written" : error);
    ::MessageBeep(MB_ICONWARNING);
  }
  return true;
}

void CFitEntityGrid::Open() {
  m_factory->LoadState();
  m_factory->ReloadRows();
  grid().UpdateLayout();
  update_scroll_bar();
  // a grid opened on the page in view runs its row-select action from now on
  if (m_hWnd) m_factory->SetActive(::IsWindowVisible(m_hWnd) != FALSE);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

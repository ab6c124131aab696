// The drop-down list of a list cell: a resizable pop-up under the cell,
// kept within the work area, listing the items the model offers by their
// display text. Enter or a double click takes the selected item; Escape or a
// press outside the list ends it without a choice. Run modally by the grid.
#pragma once

#include <windows.h>

#include <string>

#include "platform/kernel/object_model/q_item.h"

class CSheetListBox {
public:
  static constexpr const char* class_name = "SheetListBox";
  static constexpr int list_id = 112;

  CSheetListBox(HWND parent, const kernel::qSet& choices);
  ~CSheetListBox();
  CSheetListBox(const CSheetListBox&) = delete;
  CSheetListBox& operator=(const CSheetListBox&) = delete;

  void SetAnchorRect(const RECT& screen) { m_anchor = screen; }
  void SetListSize(int width, int height) {
    m_list_width = width;
    m_list_height = height;
  }
  // Text typed before the list opened: the first item it begins is selected.
  void SetSearchText(std::string text) { m_search = std::move(text); }
  // Selects the item when the list holds it.
  void SetFocusItem(const kernel::qItem* item) { m_focus_item = item; }
  // IDOK with a choice, IDCANCEL without.
  int DoModal();
  [[nodiscard]] kernel::qItem* choice() const noexcept { return m_choice; }
  [[nodiscard]] HWND hwnd() const noexcept { return m_hwnd; }
  [[nodiscard]] HWND list() const noexcept { return m_list; }
  // The list that is open now (one at a time), else null.
  [[nodiscard]] static CSheetListBox* open_list() noexcept;

private:
  void end(bool take);
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_parent;
  const kernel::qSet& m_choices;
  HWND m_hwnd = nullptr;
  HWND m_list = nullptr;
  RECT m_anchor{};
  int m_list_width = 0, m_list_height = 0;
  std::string m_search;
  const kernel::qItem* m_focus_item = nullptr;
  kernel::qItem* m_choice = nullptr;
  bool m_running = false;
  int m_result = IDCANCEL;
};

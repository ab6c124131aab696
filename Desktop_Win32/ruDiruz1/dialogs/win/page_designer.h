// The page designer: a window over a page item ("PId", "Width", "Height" and
// the "Controls" of its elements) that draws the page and its elements, and
// whose draw area takes clicks with the page wizard tool (page_wizard.h). Basic
// opens it with system.OpenPageDesigner(item).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "dialogs/page_wizard.h"
#include "platform/kernel/object_model/q_value.h"

class CWinArea;

namespace kernel {
class iSystem_ext;
class qStore;
}  // namespace kernel

inline constexpr wchar_t page_designer_class[] = L"KavraPageDesigner";

class CPageDesignerWnd final : public Page_wizard_host {
public:
  using Document_source = std::function<iStore_document*()>;

  // The designer of a page item, made or brought to the front; null when the
  // item has no "Controls" or the window could not be made.
  static CPageDesignerWnd* Open(iStore_document& document, kernel::qItem& page, Document_source current);
  // The open designer of an item, or null.
  [[nodiscard]] static CPageDesignerWnd* Find(const kernel::qItem& page);
  ~CPageDesignerWnd() override;

  [[nodiscard]] HWND window() const noexcept { return m_hWnd; }
  [[nodiscard]] CWinArea& area() const noexcept { return *m_area; }
  // The page item; null once it is deleted or its document is no longer the current one.
  [[nodiscard]] kernel::qItem* page() const;
  // "Page Designer - " and the page's name.
  [[nodiscard]] std::string title() const;

  bool GetLongData(std::int32_t key, Page_wizard_cell& cell) override;
  void Run(std::uint32_t command) override;
  void RefreshArea() override;
  void WaitCursor(bool on) override;

private:
  CPageDesignerWnd(iStore_document& document, kernel::qItem& page, Document_source current);
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void paint(HDC dc) const;

  HWND m_hWnd = nullptr;
  iStore_document* m_document;
  kernel::qStore* m_store;
  kernel::Item_id m_page;
  Document_source m_current;
  std::unique_ptr<CWinArea> m_area;
  HCURSOR m_waiting = nullptr;
};

// system.OpenPageDesigner(item): answers True when a designer shows the item.
void add_page_designer_system_slots(kernel::iSystem_ext& system, CPageDesignerWnd::Document_source current);

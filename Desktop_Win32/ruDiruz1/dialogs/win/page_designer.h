// The page designer: a window over a page item ("PId", "Width", "Height" and
// the "Controls" of its elements) that draws the page and its elements. A
// press on an element selects it and drags it, or sizes it by the edge or
// corner gripped; the new place is written at the release as one undo step
// (Escape or a lost capture puts it back). A press beside the elements goes to
// the draw area's tool, the page wizard (page_wizard.h). The designer follows
// the store's changes (an undo, a change from Basic) and builds the page from
// the elements after each (page_design.h). Basic opens it with
// system.OpenPageDesigner(item).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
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

  // The element selected; null when none.
  [[nodiscard]] kernel::qItem* selected() const;
  // Why the page could not be built the last time; empty when it was.
  [[nodiscard]] const std::string& build_problem() const noexcept { return m_build_problem; }

  bool GetLongData(std::int32_t key, Page_wizard_cell& cell) override;
  void Run(std::uint32_t command) override;
  void RefreshArea() override;
  void WaitCursor(bool on) override;

private:
  CPageDesignerWnd(iStore_document& document, kernel::qItem& page, Document_source current);
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void paint(HDC dc) const;
  // The topmost element under a point of the window, with what the press grips.
  [[nodiscard]] kernel::qItem* element_at(POINT at, int& grip) const;
  bool press(POINT at);
  void drag_to(POINT at);
  void release();
  void cancel_drag();
  // Repaints and builds the page when the store changed since last seen.
  void follow_changes();

  struct Drag {
    kernel::Item_id element;
    int grip = 0;
    POINT from{};
    Vu_rect start, now;
  };

  HWND m_hWnd = nullptr;
  iStore_document* m_document;
  kernel::qStore* m_store;
  kernel::Item_id m_page;
  Document_source m_current;
  std::unique_ptr<CWinArea> m_area;
  HCURSOR m_waiting = nullptr;
  kernel::Item_id m_selected;
  std::optional<Drag> m_drag;
  std::uint64_t m_seen_changes = 0;
  std::string m_build_problem;
};

// system.OpenPageDesigner(item): answers True when a designer shows the item.
void add_page_designer_system_slots(kernel::iSystem_ext& system, CPageDesignerWnd::Document_source current);

#pragma once
// The report layout editor's window: one page of a report fitted to the
// window, its cells placed, moved and sized with the mouse (a drag on a cell
// moves the selection, on the square at a selected cell's corner sizes it,
// on the paper drags a band; Ctrl adds or takes away), the arrows nudge,
// Tab steps, Delete removes, Ctrl+A selects all, Ctrl+Z and Ctrl+Y undo and
// redo, Page Up and Page Down change the page.
#include <functional>

#include "platform/afx/afxwin.h"
#include "reports/layout_editor.h"

class CReportLayoutCtrl : public CWnd {
public:
  static constexpr const char* window_class = "KavraReportLayoutCtrl";
  static constexpr std::int32_t nudge_step = 100;  // 1 mm

  explicit CReportLayoutCtrl(rp::CReport& report) : m_editor(report), m_report(report) {}
  ~CReportLayoutCtrl() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  [[nodiscard]] Report_layout_editor& editor() noexcept { return m_editor; }
  // The page's corner in the window and its pixels per HIMETRIC unit.
  [[nodiscard]] POINT page_origin() const;
  [[nodiscard]] double scale() const;
  // A report point in the window's pixels, and back.
  [[nodiscard]] POINT to_window(std::int32_t x, std::int32_t y) const;
  void to_report(POINT p, std::int32_t& x, std::int32_t& y) const;
  // Told after every change of cells, selection or page.
  std::function<void()> on_change;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void paint();
  void changed();
  void key(WPARAM key);
  Report_layout_editor m_editor;
  rp::CReport& m_report;
};

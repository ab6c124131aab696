// The base of the document views: an MFC view that is also a data server of the
// kernel, so that the document's data-binding client follows the active view.
// It carries a name by which the document finds it and draws in hundredths of
// an inch.
#pragma once

#include <string>

#include "platform/afx/afxwin.h"
#include "platform/kernel/binding/fit_client.h"

class CVQView : public CView, public CFitServer {
  DECLARE_DYNAMIC(CVQView)
public:
  // Asked through Get: the view's document (its data-binding face).
  static constexpr std::uint32_t get_document = 0x10000;
  static constexpr std::uint32_t get_document_also = 0x10001;

  CVQView();
  ~CVQView() override;
  // The view's MFC document (the data-binding face has a document of its own).
  using CView::GetDocument;

  void OnInitialUpdate() override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  // One logical unit is 1/100 inch on every device.
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  void OnDraw(CDC*) override {}
  bool Get(std::uint32_t what, variant& out) override;

  [[nodiscard]] const std::string& GetViewName() const noexcept { return m_strViewName; }
  void SetViewName(std::string name) { m_strViewName = std::move(name); }
  // The view's frame is the first of its siblings (on top of their z-order).
  [[nodiscard]] bool IsFrameOnTop() const;

  // The view last deactivated (null when none or destroyed) and the window of the
  // last view that became active while visible.
  [[nodiscard]] static CVQView* DeactivatedView() noexcept;
  [[nodiscard]] static HWND LastActiveWindow() noexcept;

protected:
  // The data-binding client of the view's document; null when it has none.
  [[nodiscard]] virtual CFitClient* DocumentClient() const { return nullptr; }

private:
  std::string m_strViewName;
};

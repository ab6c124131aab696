#include "common/controls/win/vq_view.h"

#include "common/controls/colour_manager.h"
#include "platform/kernel/binding/fit_codes.h"
#include "platform/vqprp/win/vq_app.h"

IMPLEMENT_DYNAMIC(CVQView, CView)

namespace {

CVQView* g_deactivated = nullptr;
HWND g_last_active = nullptr;

constexpr int application_link = 1;
constexpr int view_link = 2;
constexpr int units_per_inch = 100;

}  // namespace

CVQView* CVQView::DeactivatedView() noexcept { return g_deactivated; }
HWND CVQView::LastActiveWindow() noexcept { return g_last_active; }

CVQView::CVQView() : CFitServer(1, -1, 0, 0, 0) {}

CVQView::~CVQView() {
  if (g_deactivated == this) g_deactivated = nullptr;
}

void CVQView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  if (CFitClient* client = DocumentClient()) {
    client->link(this, 0, view_link);
    // The document takes its views as data servers beside its application link.
    client->SetMultiDataServers(view_link, view_link + 1);
  }
}

void CVQView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  CVQApp* app = CVQApp::GetVQApp();
  if (bActivate) {
    // The document of the view left before lets go of the application.
    if (g_deactivated && g_deactivated != this)
      if (CFitClient* before = g_deactivated->DocumentClient()) before->link(nullptr, 0, application_link);
    g_deactivated = nullptr;
    if (CFitClient* client = DocumentClient()) {
      CFitServer* application = application_data_server();
      if (application) client->link(application, 0, application_link);
      client->link(this, 0, view_link);
      if (app) app->SetActiveVQView(this);
      if (application) {
        // The application takes the document as its data server, once.
        const bool served = application->GetServerOfKind(application_link) == client;
        if (!served) {
          application->link(client, 0, application_link);
          application->SetDataServerOfKind(application_link);
        }
        client->Run(fit_code::run_B000, served ? 1 : 0, 0, nullptr);
      }
    }
  } else {
    g_deactivated = this;
  }
  const HWND activated = pActivateView ? pActivateView->m_hWnd : nullptr;
  // A view that is active already is not activated again.
  if (pActivateView && activated != g_last_active) CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
  if (bActivate && pActivateView && activated != g_last_active) {
    // The frame of the view active before gives up its user interface (a window
    // gone since is no longer in the framework's map).
    auto* last = g_last_active ? dynamic_cast<CVQView*>(CWnd::FromHandlePermanent(g_last_active)) : nullptr;
    if (CFrameWnd* frame = last ? last->GetParentFrame() : nullptr; frame && app) app->GetUIServer()->RejectUI(frame);
    if (::IsWindowVisible(activated)) g_last_active = activated;
  }
}

void CVQView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CView::OnPrepareDC(pDC, pInfo);
  if (!pDC || !pDC->GetSafeHdc()) return;
  const HDC dc = pDC->GetSafeHdc();
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
  ::SetMapMode(dc, MM_ANISOTROPIC);
  ::SetViewportExtEx(dc, ::GetDeviceCaps(dc, LOGPIXELSX), ::GetDeviceCaps(dc, LOGPIXELSY), nullptr);
  ::SetWindowExtEx(dc, units_per_inch, units_per_inch, nullptr);
}

bool CVQView::Get(std::uint32_t what, variant& out) {
  if (what == get_document || what == get_document_also) {
    out = variant::item(DocumentClient());
    return true;
  }
  return CFitServer::Get(what, out);
}

bool CVQView::IsFrameOnTop() const {
  HWND frame = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  return frame && ::GetWindow(::GetParent(frame), GW_CHILD) == frame;
}

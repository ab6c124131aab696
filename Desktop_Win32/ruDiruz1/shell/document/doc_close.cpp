// Closing a project and the document's idle step.
#include "shell/document/zerivid_doc.h"

#include "platform/kernel/transactions/store_services.h"
#include "platform/viz_os/global_app_state.h"
#include "shell/app/loop/trace_log.h"
#include "shell/document/store_archive_instance.h"
#include "shell/frame/close_sequence.h"

// Services are quieted before the archive is touched; a wait that runs out is only traced, and the
// close goes on.
void CZeriVidDoc::OnCloseDocument()
{
    auto& archive = GetStoreArchive();
    auto& words = archive.words;
    const bool closing = global_app_state.is_state(Global_app_state::closing);
    if (closing) {
        kernel::store_services.request_stop_all();
        if (!kernel::store_services.wait_until_stopped(kServicesCloseWait))
            TraceLine("services still running at document close");
    } else {
        kernel::store_services.request_services_reset();
        if (!kernel::store_services.wait_until_responded(kServicesCloseWait))
            TraceLine("services did not answer the reset");
        // The project is unloaded only when the application runs on, after the services were asked
        // to reset.
        archive.unload();
        words.open_state |= kernel::archive_open_state::closed_keep_running;
    }
    words.open_state &= ~(kernel::archive_open_state::loaded_by_archive | kernel::archive_open_state::close_pending);
    // Clears the top byte and keeps the rest: 0x12000010 becomes 0x00000010.
    words.mode &= 0x00FFFFFFu;
    archive.reset();
    TraceLine("document closed");
    // Last, because the MFC base may delete this document.
    COleDocument::OnCloseDocument();
}

void CZeriVidDoc::OnFileCloseCommand()
{
    // Posted, not sent, so this command handler returns before the window handles the close.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_CLOSE);
}

void CZeriVidDoc::OnIdle()
{
    COleDocument::OnIdle();
}

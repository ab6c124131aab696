// Opening a project: the archive's result dispatch, initialisation and the workspace.
#include "shell/document/zerivid_doc.h"

#include <fstream>
#include <iterator>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "shell/app/loop/trace_log.h"
#include "shell/document/store_archive_instance.h"
#include "shell/document/workspace_file.h"
#include "shell/frame/main_frame.h"

BOOL CZeriVidDoc::OnOpenDocument(LPCSTR lpszPathName)
{
    const bool opened = m_rules.OnOpenDocument(lpszPathName ? lpszPathName : "");
    if (opened)
        SetModifiedFlag(FALSE);
    return opened ? TRUE : FALSE;
}

BOOL CZeriVidDoc::OnNewDocument()
{
    // A new project is made from the start sheet, which this program does not carry yet.
    return FALSE;
}

void CZeriVidDoc::InitializeOpenedDocument(BOOL)
{
    // The application name and icon of the project, until the Basic interpreter
    // evaluates them: the name property of the project's "ApplicationProps" item.
    m_strAppName.Empty();
    auto& store = GetStoreArchive().store();
    if (kernel::qItem* props = store.GetQItem("ApplicationProps")) {
        const std::string name = props->get_property_str("ApplicationName");
        m_strAppName = name.c_str();
    }
    TraceLine("document initialised: " + std::string(m_strPathName.IsEmpty() ? GetTitle() : m_strPathName));
}

void CZeriVidDoc::LoadWorkspace(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (auto header = ReadWorkspaceHeader(bytes))
        TraceLine("workspace: " + std::to_string(header->view_count) + " view(s)");
}

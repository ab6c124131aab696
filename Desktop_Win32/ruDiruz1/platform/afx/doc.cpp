/*
 * Keeps documents, their views and the templates that create them, with loading, saving, prompting
 * and closing. OpenDocumentFile drives creation: the document, its frame and views, the contents,
 * then the first update. From then on the views hold the document: when the last one detaches,
 * OnChangedViewList closes it and OnCloseDocument deletes it if m_bAutoDelete is set. Saving runs
 * through DoSave, which asks for a name when it has none, and SaveModified guards the closing of a
 * changed document. Document and template point at each other, and each destructor clears the
 * other's link.
 */
#include "platform/afx/afx_doc.h"

#include <algorithm>
#include <vector>

#include "platform/afx/afx_app.h"
#include "platform/viz_os/file_names.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(COleDocument, CDocument)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::~CDocument() {
  // Views still attached would point at a dead document.
  for (POSITION pos = GetFirstViewPosition(); pos;) GetNextView(pos)->m_pDocument = nullptr;
  // The list is emptied directly because RemoveView would call OnChangedViewList, which could
  // start closing a document that is already being destroyed.
  m_viewList.RemoveAll();
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle) {
  m_strTitle = lpszTitle;
  UpdateFrameCounts();
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU) {
  m_strPathName = AfxFullPathName(lpszPathName);
  // If no full path can be formed, the name is kept as given.
  if (m_strPathName.IsEmpty()) m_strPathName = lpszPathName;
  // The title is the file name, kept exactly as the name is.
  const int n = std::max(m_strPathName.ReverseFind('\\'), m_strPathName.ReverseFind('/'));
  // With neither separator n is -1 and the whole name is used; "C:\data\map.txt" has n = 7 and
  // gives "map.txt".
  SetTitle(m_strPathName.Mid(n + 1));
  if (bAddToMRU) {
    if (CWinApp* pApp = AfxGetApp()) pApp->AddToRecentFileList(m_strPathName);
  }
}

void CDocument::AddView(CView* pView) {
  if (pView->m_pDocument == this) return;
  // A view belongs to one document at a time. Taking the last view from the old document may
  // delete that document.
  if (pView->m_pDocument) pView->m_pDocument->RemoveView(pView);
  m_viewList.AddTail(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
  POSITION pos = m_viewList.Find(pView);
  // A view that is not listed is ignored, so removing it twice does no harm.
  if (!pos) return;
  m_viewList.RemoveAt(pos);
  pView->m_pDocument = nullptr;
  OnChangedViewList();  // may delete this
}

void CDocument::OnChangedViewList() {
  if (m_bAutoDelete && m_viewList.IsEmpty()) {
    // Nothing may touch the object after this call, hence the return before UpdateFrameCounts.
    OnCloseDocument();
    return;
  }
  UpdateFrameCounts();
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    // pos has moved on before OnUpdate runs, so the walk does not depend on the current view
    // staying in the list.
    CView* pView = GetNextView(pos);
    if (pView != pSender) pView->OnUpdate(pSender, lHint, pHint);
  }
}

void CDocument::UpdateFrameCounts() {
  // Number the frames when a document is shown in more than one.
  std::vector<CFrameWnd*> frames;
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CView* pView = GetNextView(pos);
    // Views that are hidden or have no window do not count towards the numbering.
    if (!pView->m_hWnd || !(pView->GetStyle() & WS_VISIBLE)) continue;
    CFrameWnd* pFrame = pView->GetParentFrame();
    // A frame split into several views of this document is counted once.
    if (pFrame && std::find(frames.begin(), frames.end(), pFrame) == frames.end()) frames.push_back(pFrame);
  }
  int n = 1;
  for (CFrameWnd* pFrame : frames) {
    // Zero marks a sole frame, which needs no number; two frames get 1 and 2. All titles are
    // refreshed, since a second frame also changes the first one's.
    pFrame->m_nWindow = frames.size() == 1 ? 0 : n++;
    pFrame->OnUpdateFrameTitle(TRUE);
  }
}

BOOL CDocument::OnNewDocument() {
  // Unsaved changes are dropped without a question, so a caller that wants to keep them must run
  // SaveModified first.
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

CFile* CDocument::GetFile(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  // The caller owns the returned file and hands it back through ReleaseFile.
  auto* pFile = new CFile;
  if (!pFile->Open(lpszFileName, nOpenFlags, pError)) {
    delete pFile;
    return nullptr;
  }
  return pFile;
}

void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort) {
  if (!pFile) return;
  if (bAbort) {
    // Abort closes without throwing, which suits callers that are already handling an exception.
    pFile->Abort();
  } else {
    try {
      pFile->Close();
    } catch (...) {
      delete pFile;
      throw;
    }
  }
  delete pFile;
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName) {
  CFileException fe;
  CFile* pFile = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
  // The present contents are still untouched here: a file that cannot be opened costs the document
  // nothing.
  if (!pFile) {
    ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  DeleteContents();
  SetModifiedFlag(TRUE);  // dirty while loading
  try {
    // The archive lives inside the try block, so it is gone before a handler releases the file,
    // and the flag keeps its destructor from flushing into that file.
    CArchive ar(pFile, CArchive::load | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    // An empty file opens as an empty document; Serialize would fail on the missing data.
    if (pFile->GetLength() != 0) Serialize(ar);
    ar.Close();
    ReleaseFile(pFile, FALSE);
  } catch (CException* e) {
    ReleaseFile(pFile, TRUE);
    // Whatever was read before the error is thrown away, so no half-loaded document remains.
    DeleteContents();
    ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    e->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR lpszPathName) {
  CFileException fe;
  CFile* pFile = GetFile(lpszPathName, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe);
  if (!pFile) {
    ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  try {
    CArchive ar(pFile, CArchive::store | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    Serialize(ar);
    // Closing the archive writes out its buffer, so it must come before the file is released. An
    // error in that last write is still caught below.
    ar.Close();
    ReleaseFile(pFile, FALSE);
  } catch (CException* e) {
    ReleaseFile(pFile, TRUE);
    ReportSaveLoadException(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    e->Delete();
    return FALSE;  // still modified: nothing was saved
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Destroying the frames removes the views; keep this alive until done.
  BOOL bAutoDelete = m_bAutoDelete;
  // Each removed view calls OnChangedViewList; with the flag still set, the last one would enter
  // this method again and delete the object in the middle of the loop.
  m_bAutoDelete = FALSE;
  while (!m_viewList.IsEmpty()) {
    auto* pView = static_cast<CView*>(m_viewList.GetHead());
    CFrameWnd* pFrame = pView->GetParentFrame();
    if (pFrame) {
      PreCloseFrame(pFrame);
      pFrame->DestroyWindow();
    } else {
      pView->DestroyWindow();
    }
    // Without this the loop would never end. pView may already be deleted, so it is compared as a
    // pointer and used only if it is still in the list.
    if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView) RemoveView(pView);  // a view not destroyed
  }
  // The flag is restored only after the list is empty, so it decides just the deletion below.
  m_bAutoDelete = bAutoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

void CDocument::ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) {
  if (e && e->IsKindOf(RUNTIME_CLASS(CUserException))) return;  // already reported
  char text[512] = "";
  CString prompt;
  // The exception's own text is preferred; the general message with the path is used only if there
  // is none.
  if (e && e->GetErrorMessage(text, sizeof text)) {
    prompt = text;
  } else {
    CString fmt;
    if (!fmt.LoadString(nIDPDefault)) fmt = bSaving ? "Failed to save document %1." : "Failed to open document %1.";
    AfxFormatStrings(prompt, fmt, &lpszPathName, 1);
  }
  AfxMessageBox(prompt, MB_ICONEXCLAMATION, nIDPDefault);
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrameArg) {
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CFrameWnd* pFrame = GetNextView(pos)->GetParentFrame();
    if (pFrame && pFrame != pFrameArg) return TRUE;  // another frame still shows it
  }
  // This is the last frame showing the document, so closing it would lose unsaved changes.
  return SaveModified();
}

BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name = m_strPathName;
  if (name.IsEmpty()) name = m_strTitle;
  if (name.IsEmpty()) name = "Untitled";
  CString fmt, prompt;
  if (!fmt.LoadString(AFX_IDP_ASK_TO_SAVE)) fmt = "Save changes to %1?";
  LPCSTR arg = name;
  AfxFormatStrings(prompt, fmt, &arg, 1);
  // TRUE tells the caller to go on, whether the changes were saved or given up. A failed or
  // cancelled save returns FALSE and stops the closing, just like Cancel.
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return DoFileSave();
    default:
      return TRUE;  // IDNO: discard
  }
}

BOOL CDocument::DoFileSave() {
  DWORD attr = m_strPathName.IsEmpty()
                   ? INVALID_FILE_ATTRIBUTES
                   : ::GetFileAttributesW(viz_os::wide_text(static_cast<LPCSTR>(m_strPathName)).c_str());
  // A read-only file leads to the name prompt. INVALID_FILE_ATTRIBUTES has all bits set, the
  // read-only bit too, so a path that does not exist must be ruled out first or it would also
  // prompt.
  if (m_strPathName.IsEmpty() || (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY)))
    return DoSave(nullptr);
  return DoSave(m_strPathName);
}

BOOL CDocument::DoSave(LPCSTR lpszPathName, BOOL bReplace) {
  CString newName = lpszPathName;
  // A null or empty path means that the user must choose the name; the present path, if there is
  // one, is the suggestion.
  if (newName.IsEmpty()) {
    CDocTemplate* pTemplate = GetDocTemplate();
    newName = m_strPathName;
    if (bReplace && newName.IsEmpty()) {
      newName = m_strTitle;
      // The name is cut at the first such character: "Plan: north" suggests "Plan".
      newName = newName.SpanExcluding(":/\\<>|*?\"");  // a title may not be a valid file name
      CString ext;
      if (pTemplate && pTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
        int semi = ext.Find(';');
        // Of several extensions only the first is suggested: ".abc;.xyz" gives ".abc".
        if (semi >= 0) ext = ext.Left(semi);
        newName += ext;
      }
    }
    CWinApp* pApp = AfxGetApp();
    // The prompt writes the chosen name into newName; a cancel leaves the document and its path as
    // they were.
    if (!pApp || !pApp->DoPromptFileName(newName, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                         OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, FALSE, pTemplate))
      return FALSE;
  }
  // Only a file this save creates may be removed when the save fails; an existing one stays.
  const std::wstring wideName = viz_os::wide_text(static_cast<LPCSTR>(newName));
  // Must be asked before OnSaveDocument, which creates the file.
  bool existed = ::GetFileAttributesW(wideName.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!OnSaveDocument(newName)) {
    if (!lpszPathName && !existed) ::DeleteFileW(wideName.c_str());
    return FALSE;
  }
  // With bReplace off a copy is written, and the document keeps its old path and title.
  if (bReplace) SetPathName(newName);
  return TRUE;
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave(nullptr); }

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The document's own handlers come first; the template sees only what they did not take.
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CDocTemplate ----

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                           const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() {
  // The template owns the menu and the accelerator table that its frames share, so the frames must
  // be done with them by now.
  if (m_hMenuShared) ::DestroyMenu(m_hMenuShared);
  if (m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
}

void CDocTemplate::LoadTemplate() {
  if (m_strDocStrings.IsEmpty()) m_strDocStrings.LoadString(m_nIDResource);
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
  // All the strings sit in one resource string, and the enum value is the zero-based number of the
  // field wanted.
  return AfxExtractSubString(rString, m_strDocStrings, static_cast<int>(index));
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = nullptr; }

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* pOb = m_pDocClass->CreateObject();
  // An object of the wrong class is deleted instead of being cast; deleting null does nothing.
  if (!pOb || !pOb->IsKindOf(RUNTIME_CLASS(CDocument))) {
    delete pOb;
    return nullptr;
  }
  auto* pDoc = static_cast<CDocument*>(pOb);
  // Goes through the derived template's override, which also puts the document in its list.
  AddDocument(pDoc);
  return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  // LoadFrame receives the document and the view class in this context, which lets the new view
  // attach itself while the frame is being created.
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  if (!m_pFrameClass) return nullptr;
  CObject* pOb = m_pFrameClass->CreateObject();
  if (!pOb || !pOb->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    delete pOb;
    return nullptr;
  }
  auto* pFrame = static_cast<CFrameWnd*>(pOb);
  if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
    return nullptr;  // the frame deleted itself
  return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
  for (POSITION pos = GetFirstDocPosition(); pos;)
    if (!GetNextDoc(pos)->SaveModified()) return FALSE;
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  // Closing deletes the document and removes it from the list: always take the first.
  POSITION pos;
  while ((pos = GetFirstDocPosition()) != nullptr) {
    CDocument* pDoc = GetNextDoc(pos);
    // Read now, because OnCloseDocument may delete the document.
    BOOL bAutoDelete = pDoc->m_bAutoDelete;
    pDoc->OnCloseDocument();
    // Left in the list, such a document would be fetched again and again, and the loop would not
    // end.
    if (!bAutoDelete) RemoveDocument(pDoc);  // kept alive by its owner, no longer listed
  }
}

namespace {
bool ExtensionMatches(const CString& path, const CString& filterExt) {
  CString exts = filterExt;
  int start = 0;
  // start may equal the length after a closing semicolon; the empty piece this gives matches
  // nothing.
  while (start <= exts.GetLength()) {
    int semi = exts.Find(';', start);
    CString ext = semi < 0 ? exts.Mid(start) : exts.Mid(start, semi - start);
    ext.Trim();
    // Dropping the star turns the pattern into a plain suffix: "*.TXT" becomes ".TXT", which
    // matches "notes.txt" because case is ignored.
    if (!ext.IsEmpty() && ext[0] == '*') ext = ext.Mid(1);
    if (!ext.IsEmpty() && path.GetLength() >= ext.GetLength() && path.Right(ext.GetLength()).CompareNoCase(ext) == 0)
      return true;
    if (semi < 0) break;
    start = semi + 1;
  }
  return false;
}
}  // namespace

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCSTR lpszPathName, CDocument*& rpDocMatch) {
  rpDocMatch = nullptr;
  for (POSITION pos = GetFirstDocPosition(); pos;) {
    CDocument* pDoc = GetNextDoc(pos);
    // An open document settles the matter before the extension is looked at, and is handed back
    // for the caller to reuse.
    if (AfxComparePath(pDoc->GetPathName(), lpszPathName)) {
      rpDocMatch = pDoc;
      return yesAlreadyOpen;
    }
  }
  CString strExt;
  if (GetDocString(strExt, filterExt) && !strExt.IsEmpty() && ExtensionMatches(lpszPathName, strExt))
    return yesAttemptNative;
  // An unknown extension only lowers the confidence; this template does not refuse any path.
  return yesAttemptForeign;
}

void CDocTemplate::OnIdle() {
  for (POSITION pos = GetFirstDocPosition(); pos;) GetNextDoc(pos)->OnIdle();
}

// ---- CMultiDocTemplate ----

CMultiDocTemplate::~CMultiDocTemplate() {
  // Documents outliving their template must not call back into it.
  for (POSITION pos = m_docList.GetHeadPosition(); pos;)
    static_cast<CDocument*>(m_docList.GetNext(pos))->m_pDocTemplate = nullptr;
  m_docList.RemoveAll();
}

void CMultiDocTemplate::LoadTemplate() {
  CDocTemplate::LoadTemplate();
  HINSTANCE hInst = AfxGetResourceHandle();
  // Loaded once and kept for later frames; a handle that is still null is tried again at the next
  // call.
  if (!m_hMenuShared) m_hMenuShared = ::LoadMenuA(hInst, MAKEINTRESOURCEA(m_nIDResource));
  if (!m_hAccelTable) m_hAccelTable = ::LoadAcceleratorsA(hInst, MAKEINTRESOURCEA(m_nIDResource));
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  // A document is listed once even if it is added again.
  if (!m_docList.Find(pDoc)) m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  if (POSITION pos = m_docList.Find(pDoc)) m_docList.RemoveAt(pos);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString title;
  if (!GetDocString(title, docName) || title.IsEmpty()) {
    if (!title.LoadString(AFX_IDS_UNTITLED)) title = "Untitled";
  }
  // The count goes up before use and is never lowered here, so the first title ends in 1 and
  // closed numbers are not used again.
  title.AppendFormat("%d", ++m_nUntitledCount);
  pDocument->SetTitle(title);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* pDocument = CreateNewDocument();
  if (!pDocument) {
    AfxMessageBox("Failed to create empty document.", MB_ICONEXCLAMATION);
    return nullptr;
  }
  // The frame's views hold the document; while creating, it must survive a failed frame.
  BOOL bAutoDelete = pDocument->m_bAutoDelete;
  pDocument->m_bAutoDelete = FALSE;
  CFrameWnd* pFrame = CreateNewFrame(pDocument, nullptr);
  pDocument->m_bAutoDelete = bAutoDelete;
  if (!pFrame) {
    AfxMessageBox("Failed to create the document's window.", MB_ICONEXCLAMATION);
    // No frame exists that could take the document down with it, so it is deleted here; its
    // destructor also removes it from the template's list.
    delete pDocument;
    return nullptr;
  }
  if (!lpszPathName) {
    SetDefaultTitle(pDocument);
    // A new document opened without being shown is marked as embedded.
    if (!bMakeVisible) pDocument->m_bEmbedded = TRUE;
    if (!pDocument->OnNewDocument()) {
      pFrame->DestroyWindow();  // the last view goes, and with it the document
      return nullptr;
    }
  } else {
    BeginWaitCursor();
    BOOL ok = pDocument->OnOpenDocument(lpszPathName);
    EndWaitCursor();
    if (!ok) {
      // As above, destroying the frame also disposes of the document, so pDocument must not be
      // used after it.
      pFrame->DestroyWindow();
      return nullptr;
    }
    // Set only after a successful load, so a file that failed to open does not become the
    // document's path or title.
    pDocument->SetPathName(lpszPathName);
  }
  // Comes last so that the views' first update already finds the contents and the title in place.
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  return pDocument;
}

/*
 * Maintains the run-time class data behind CObject and turns the framework's exceptions into text,
 * message boxes and debug output. AFX_CLASSINIT pushes class descriptors onto a linked list that
 * FromName searches by name, while kind checks ignore that list and follow the base-class
 * pointers. The throw helpers raise heap objects by pointer, so the handler that ends such an
 * exception has to call Delete on it. ReportError and AfxTraceCaughtException both take their
 * wording from GetErrorMessage, which the exception classes fill in from their own causes.
 */
#include "platform/afx/afx_object.h"

#include <cstring>
#include <exception>
#include <string>

#include "platform/afx/afx_file.h"

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp);

namespace {
// Constant initialization makes this null before any dynamic initializer runs, so AFX_CLASSINIT
// objects in different source files can push onto the list at start-up in whatever order they are
// built.
const CRuntimeClass* g_firstClass = nullptr;
}

// The three null pointers leave the root without a factory, a base or a successor: CreateObject
// gives null for it, and IsDerivedFrom ends its walk here.
CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) {
  // The newest class comes first: after A and then B, the list reads B, A. The descriptor itself
  // is the list node, so it must stay alive and be pushed once; pushing the current head again
  // would link it to itself and FromName's loop would not end.
  pNewClass->m_pNextClass = g_firstClass;
  g_firstClass = pNewClass;
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  // The walk starts at this class, so a class counts as derived from itself. A null pBaseClass
  // gives FALSE, because the loop stops before it would compare null.
  for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
    if (p == pBaseClass) return TRUE;
  return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
  if (!lpszClassName) return nullptr;
  // CObject is answered directly, so finding it does not depend on its being in the list.
  if (std::strcmp(lpszClassName, "CObject") == 0) return &CObject::classCObject;
  for (const CRuntimeClass* p = g_firstClass; p; p = p->m_pNextClass)
    if (std::strcmp(p->m_lpszClassName, lpszClassName) == 0) return p;
  return nullptr;
}

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

void CException::Delete() {
  // With the flag off, an object that was not made with new can pass through the same handlers
  // without being freed. With it on, the pointer is dead after this call.
  if (m_bAutoDelete) delete this;
}

static BOOL CopyMessage(LPSTR lpszError, UINT nMaxError, const CString& text) {
  if (!lpszError || nMaxError == 0) return FALSE;
  // The limit includes the terminator: with nMaxError 4, "Out of memory." arrives as "Out". A
  // shortened text still counts as success.
  lstrcpynA(lpszError, text, static_cast<int>(nMaxError));
  return TRUE;
}

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  // The base class has no wording of its own, so the caller gets an empty string and FALSE, which
  // sends ReportError on to its message id.
  if (lpszError && nMaxError) *lpszError = '\0';
  return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID) {
  char text[512];
  if (GetErrorMessage(text, sizeof text)) return AfxMessageBox(text, nType, 0);
  CString msg;
  // Id 0 stands for no message, and the short circuit then skips the load. A failed load ends in
  // the same fixed sentence.
  if (nMessageID == 0 || !msg.LoadString(nMessageID)) msg = "An unsupported operation was attempted.";
  return AfxMessageBox(msg, nType, 0);
}

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  return CopyMessage(lpszError, nMaxError, "Out of memory.");
}

// Several system codes share one cause, so the mapping cannot be reversed: ERROR_PATH_NOT_FOUND
// and ERROR_INVALID_NAME both become badPath. A code without a case, such as ERROR_CRC, becomes
// generic.
int CFileException::OsErrorToException(LONG lOsError) {
  switch (lOsError) {
    case NO_ERROR:
      return none;
    case ERROR_FILE_NOT_FOUND:
      return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
      return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return accessDenied;
    case ERROR_INVALID_HANDLE:
      return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
      return removeCurrentDir;
    case ERROR_CANNOT_MAKE:
      return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
      return badSeek;
    case ERROR_SHARING_VIOLATION:
      return sharingViolation;
    case ERROR_LOCK_VIOLATION:
      return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return diskFull;
    case ERROR_HANDLE_EOF:
      return endOfFile;
    default:
      return generic;
  }
}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  // Indexed by m_cause, so the order must follow the cause values from none to endOfFile. A new
  // cause needs its text at the matching place.
  static const char* const texts[] = {"No error occurred.",
                                      "An unspecified error occurred while accessing %1.",
                                      "%1 was not found.",
                                      "%1 contains an invalid path.",
                                      "%1 could not be opened because there are too many open files.",
                                      "Access to %1 was denied.",
                                      "An invalid file handle was associated with %1.",
                                      "%1 could not be removed because it is the current directory.",
                                      "%1 could not be created because the directory is full.",
                                      "Seek failed on %1.",
                                      "A hardware I/O error was reported while accessing %1.",
                                      "A sharing violation occurred while accessing %1.",
                                      "A locking violation occurred while accessing %1.",
                                      "Disk full while accessing %1.",
                                      "An attempt was made to access %1 past its end."};
  if (pnHelpContext) *pnHelpContext = 0;
  // A cause outside the table, such as -1, is reported as generic instead of indexing past the
  // texts.
  int i = (m_cause >= 0 && m_cause <= endOfFile) ? m_cause : generic;
  CString msg;
  LPCSTR name = m_strFileName.IsEmpty() ? "an unnamed file" : static_cast<LPCSTR>(m_strFileName);
  AfxFormatStrings(msg, texts[i], &name, 1);
  return CopyMessage(lpszError, nMaxError, msg);
}

BOOL CArchiveException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  static const char* const texts[] = {"No error occurred.",
                                      "An unexpected error occurred while reading %1.",
                                      "An attempt was made to write to the reading %1.",
                                      "An unexpected end of file was found while reading %1.",
                                      "An attempt was made to read from the writing %1.",
                                      "%1 has an invalid format.",
                                      "%1 contained an unexpected object.",
                                      "%1 contains an incorrect schema."};
  if (pnHelpContext) *pnHelpContext = 0;
  // The same check as for files, but against this table's own last cause; its eight texts take
  // indexes 0 to 7.
  int i = (m_cause >= 0 && m_cause <= badSchema) ? m_cause : generic;
  CString msg;
  LPCSTR name = m_strFileName.IsEmpty() ? "an unnamed file" : static_cast<LPCSTR>(m_strFileName);
  AfxFormatStrings(msg, texts[i], &name, 1);
  return CopyMessage(lpszError, nMaxError, msg);
}

void AfxThrowMemoryException() { throw new CMemoryException; }
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowResourceException() { throw new CResourceException; }
void AfxThrowUserException() { throw new CUserException; }
void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}
void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName) {
  throw new CArchiveException(cause, lpszArchiveName);
}

// Call this from inside a catch handler: the bare throw below needs a current exception, and
// without one the program terminates. The outer try also catches failures of the tracing itself,
// such as running out of memory while the text is built.
void AfxTraceCaughtException(LPCSTR lpszWhere) noexcept {
  try {
    std::string text = std::string(lpszWhere ? lpszWhere : "") + ": ";
    try {
      // Rethrowing lets the handlers below sort the exception by type, though the caller may have
      // caught it with an ellipsis.
      throw;
    } catch (CException* e) {
      // The exception is read but not deleted, because the caller's handler is still dealing with
      // the same object.
      char message[512] = {};
      text += e && e->GetErrorMessage(message, sizeof message) ? message : "an exception of the framework";
    } catch (const std::exception& e) {
      text += e.what();
    } catch (...) {
      text += "an exception of unknown type";
    }
    text += "\n";
    ::OutputDebugStringA(text.c_str());
  } catch (...) {
    ::OutputDebugStringA("an exception was caught; tracing it failed\n");
  }
}

#include "platform/afx/afx_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/viz_os/file_names.h"

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

namespace {
[[noreturn]] void ThrowOsError(LPCSTR name, DWORD err = GetLastError()) {
  AfxThrowFileException(CFileException::OsErrorToException(static_cast<LONG>(err)), static_cast<LONG>(err), name);
}
}  // namespace

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  if (m_hFile != INVALID_HANDLE_VALUE) Close();
  m_strFileName = lpszFileName;
  DWORD access = 0;
  switch (nOpenFlags & 3) {
    case modeRead:
      access = GENERIC_READ;
      break;
    case modeWrite:
      access = GENERIC_WRITE;
      break;
    case modeReadWrite:
      access = GENERIC_READ | GENERIC_WRITE;
      break;
    default:
      access = GENERIC_READ;
      break;
  }
  DWORD share = 0;
  switch (nOpenFlags & 0x70) {
    case shareExclusive:
      share = 0;
      break;
    case shareDenyWrite:
      share = FILE_SHARE_READ;
      break;
    case shareDenyRead:
      share = FILE_SHARE_WRITE;
      break;
    case shareDenyNone:
      share = FILE_SHARE_READ | FILE_SHARE_WRITE;
      break;
    default:
      share = 0;
      break;
  }
  DWORD create = OPEN_EXISTING;
  if (nOpenFlags & modeCreate) create = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, (nOpenFlags & modeNoInherit) ? FALSE : TRUE};
  HANDLE h =
      CreateFileW(viz_os::wide_text(lpszFileName).c_str(), access, share, &sa, create, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (pError) {
      DWORD err = GetLastError();
      pError->m_lOsError = static_cast<LONG>(err);
      pError->m_cause = CFileException::OsErrorToException(static_cast<LONG>(err));
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  m_hFile = h;
  return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  DWORD got = 0;
  if (!ReadFile(m_hFile, lpBuf, nCount, &got, nullptr)) ThrowOsError(m_strFileName);
  return got;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  DWORD put = 0;
  if (!WriteFile(m_hFile, lpBuf, nCount, &put, nullptr)) ThrowOsError(m_strFileName);
  if (put != nCount) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  LARGE_INTEGER li, out;
  li.QuadPart = lOff;
  DWORD method = nFrom == begin ? FILE_BEGIN : nFrom == current ? FILE_CURRENT : FILE_END;
  if (!SetFilePointerEx(m_hFile, li, &out, method)) ThrowOsError(m_strFileName);
  return static_cast<ULONGLONG>(out.QuadPart);
}

ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER zero{}, out;
  if (!SetFilePointerEx(m_hFile, zero, &out, FILE_CURRENT)) ThrowOsError(m_strFileName);
  return static_cast<ULONGLONG>(out.QuadPart);
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size)) ThrowOsError(m_strFileName);
  return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen) {
  Seek(static_cast<LONGLONG>(dwNewLen), begin);
  if (!SetEndOfFile(m_hFile)) ThrowOsError(m_strFileName);
}

void CFile::Flush() {
  if (m_hFile != INVALID_HANDLE_VALUE && !FlushFileBuffers(m_hFile)) ThrowOsError(m_strFileName);
}

void CFile::Close() {
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  BOOL ok = CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  if (!ok) ThrowOsError(m_strFileName);
}

void CFile::Abort() {
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
}

CString CFile::GetFileName() const {
  int n = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
  return m_strFileName.Mid(n + 1);
}

void CFile::Remove(LPCSTR lpszFileName) {
  if (!DeleteFileW(viz_os::wide_text(lpszFileName).c_str())) ThrowOsError(lpszFileName);
}

void CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName) {
  if (!MoveFileW(viz_os::wide_text(lpszOldName).c_str(), viz_os::wide_text(lpszNewName).c_str()))
    ThrowOsError(lpszOldName);
}

// ---- CMemFile ----

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) { m_strFileName = "memory file"; }

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  m_strFileName = "memory file";
  Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() { Close(); }

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  Close();
  m_lpBuffer = lpBuffer;
  m_nBufferSize = nBufferSize;
  m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
  m_nPosition = 0;
  m_nGrowBytes = nGrowBytes;
  m_bAutoDelete = false;
}

BYTE* CMemFile::Detach() {
  BYTE* p = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = true;
  return p;
}

void CMemFile::GrowFile(size_t nNewLen) {
  if (nNewLen <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) AfxThrowMemoryException();
  size_t n = m_nBufferSize;
  while (n < nNewLen) n += m_nGrowBytes;
  BYTE* p;
  if (m_bAutoDelete) {
    p = static_cast<BYTE*>(std::realloc(m_lpBuffer, n));
    if (!p) AfxThrowMemoryException();
  } else {
    // A caller's buffer is never freed or resized here: copy into an own one.
    p = static_cast<BYTE*>(std::malloc(n));
    if (!p) AfxThrowMemoryException();
    if (m_lpBuffer) std::memcpy(p, m_lpBuffer, m_nFileSize);
    m_bAutoDelete = true;
  }
  m_lpBuffer = p;
  m_nBufferSize = n;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  if (m_nPosition >= m_nFileSize) return 0;
  size_t n = std::min<size_t>(nCount, m_nFileSize - m_nPosition);
  std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return static_cast<UINT>(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  GrowFile(m_nPosition + nCount);
  std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
  m_nPosition += nCount;
  m_nFileSize = std::max(m_nFileSize, m_nPosition);
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
  LONGLONG base = nFrom == begin     ? 0
                  : nFrom == current ? static_cast<LONGLONG>(m_nPosition)
                                     : static_cast<LONGLONG>(m_nFileSize);
  LONGLONG pos = base + lOff;
  if (pos < 0) AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
  if (static_cast<size_t>(pos) > m_nFileSize) GrowFile(static_cast<size_t>(pos));
  m_nPosition = static_cast<size_t>(pos);
  return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen) {
  if (dwNewLen > m_nBufferSize) GrowFile(static_cast<size_t>(dwNewLen));
  if (dwNewLen > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, static_cast<size_t>(dwNewLen) - m_nFileSize);
  m_nFileSize = static_cast<size_t>(dwNewLen);
  m_nPosition = std::min(m_nPosition, m_nFileSize);
}

void CMemFile::Close() {
  if (m_bAutoDelete) std::free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = true;
}

// ---- CArchive ----

namespace {
constexpr WORD null_tag = 0;
constexpr WORD new_class_tag = 0xFFFF;
constexpr WORD class_tag = 0x8000;
constexpr DWORD max_index = 0x7FFE;
}  // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*) : m_pFile(pFile), m_nMode(nMode) {
  m_buf.resize(static_cast<size_t>(nBufSize < 128 ? 128 : nBufSize));
  m_strFileName = pFile ? pFile->GetFilePath() : CString();
  m_loadClasses.push_back(nullptr);
  m_loadObjects.push_back(nullptr);
}

CArchive::~CArchive() {
  if (m_bClosed) return;
  if (m_nMode & bNoFlushOnDelete) {
    Abort();
    return;
  }
  try {
    Close();
  } catch (CException* e) {
    e->Delete();  // a destructor cannot report; Close() reports to callers that call it
  }
}

void CArchive::Flush() {
  if (IsStoring() && m_nCur > 0) {
    m_pFile->Write(m_buf.data(), static_cast<UINT>(m_nCur));
    m_nCur = 0;
  }
}

void CArchive::Close() {
  if (m_bClosed) return;
  m_bClosed = true;
  Flush();
}

void CArchive::Abort() {
  m_bClosed = true;
  m_nCur = m_nMax = 0;
}

void CArchive::FillBuffer() {
  m_nMax = m_pFile->Read(m_buf.data(), static_cast<UINT>(m_buf.size()));
  m_nCur = 0;
}

UINT CArchive::Read(void* lpBuf, UINT nMax) {
  if (IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  BYTE* out = static_cast<BYTE*>(lpBuf);
  UINT done = 0;
  while (done < nMax) {
    if (m_nCur >= m_nMax) {
      FillBuffer();
      if (m_nMax == 0) break;
    }
    size_t n = std::min<size_t>(nMax - done, m_nMax - m_nCur);
    std::memcpy(out + done, m_buf.data() + m_nCur, n);
    m_nCur += n;
    done += static_cast<UINT>(n);
  }
  return done;
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
  if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
  const BYTE* in = static_cast<const BYTE*>(lpBuf);
  while (nMax > 0) {
    if (m_nCur == m_buf.size()) Flush();
    size_t n = std::min<size_t>(nMax, m_buf.size() - m_nCur);
    std::memcpy(m_buf.data() + m_nCur, in, n);
    m_nCur += n;
    in += n;
    nMax -= static_cast<UINT>(n);
  }
}

void CArchive::WriteString(LPCSTR lpsz) {
  if (lpsz) Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

BOOL CArchive::ReadString(CString& rString) {
  std::string line;
  char ch;
  bool any = false;
  while (Read(&ch, 1) == 1) {
    any = true;
    if (ch == '\n') break;
    line += ch;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  rString = CString(std::move(line));
  return any;
}

void CArchive::WriteCount(DWORD_PTR dwCount) {
  if (dwCount < 0xFFFF) {
    *this << static_cast<WORD>(dwCount);
  } else {
    *this << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(dwCount);
  }
}

DWORD_PTR CArchive::ReadCount() {
  WORD w;
  *this >> w;
  if (w != 0xFFFF) return w;
  DWORD dw;
  *this >> dw;
  return dw;
}

// Length prefix: a byte below 0xFF, else 0xFF and a word below 0xFFFF, else 0xFF 0xFFFF and a dword.
CArchive& CArchive::operator<<(const CString& s) {
  DWORD n = static_cast<DWORD>(s.GetLength());
  if (n < 0xFF) {
    *this << static_cast<BYTE>(n);
  } else if (n < 0xFFFE) {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(n);
  } else {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << n;
  }
  Write(static_cast<LPCSTR>(s), n);
  return *this;
}

CArchive& CArchive::operator>>(CString& s) {
  BYTE b;
  *this >> b;
  DWORD n = b;
  if (b == 0xFF) {
    WORD w;
    *this >> w;
    n = w;
    if (w == 0xFFFE) AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);  // wide text
    if (w == 0xFFFF) *this >> n;
  }
  std::string text;
  // Read in pieces so that a corrupt length cannot demand a huge allocation up front.
  while (text.size() < n) {
    char chunk[4096];
    UINT want = static_cast<UINT>(std::min<size_t>(sizeof chunk, n - text.size()));
    if (Read(chunk, want) != want) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
    text.append(chunk, want);
  }
  s = CString(std::move(text));
  return *this;
}

void CArchive::WriteObject(const CObject* pOb) {
  if (!pOb) {
    *this << null_tag;
    return;
  }
  auto find = [this](const void* key) -> DWORD {
    for (auto& [k, v] : m_storeMap)
      if (k == key) return v;
    return 0;
  };
  if (DWORD idx = find(pOb)) {
    *this << static_cast<WORD>(idx);
    return;
  }
  const CRuntimeClass* pClass = pOb->GetRuntimeClass();
  if (pClass->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();
  if (m_nMapCount + 2 > max_index) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
  if (DWORD cidx = find(pClass)) {
    *this << static_cast<WORD>(class_tag | cidx);
  } else {
    WORD len = static_cast<WORD>(std::strlen(pClass->m_lpszClassName));
    *this << new_class_tag << static_cast<WORD>(pClass->m_wSchema) << len;
    Write(pClass->m_lpszClassName, len);
    m_storeMap.emplace_back(pClass, m_nMapCount++);
  }
  m_storeMap.emplace_back(pOb, m_nMapCount++);
  const_cast<CObject*>(pOb)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
  WORD tag;
  *this >> tag;
  if (tag == null_tag) return nullptr;
  const CRuntimeClass* pClass = nullptr;
  UINT schema = 0;
  if (tag == new_class_tag) {
    WORD wSchema, len;
    *this >> wSchema >> len;
    char name[256];
    if (len >= sizeof name || Read(name, len) != len)
      AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    name[len] = '\0';
    pClass = CRuntimeClass::FromName(name);
    if (!pClass) AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    if (pClass->m_wSchema != wSchema) AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
    schema = wSchema;
    m_loadClasses.push_back(pClass);
    m_loadObjects.push_back(nullptr);
  } else if (tag & class_tag) {
    DWORD idx = tag & ~class_tag;
    if (idx >= m_loadClasses.size() || !m_loadClasses[idx])
      AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    pClass = m_loadClasses[idx];
    schema = pClass->m_wSchema;
  } else {
    if (tag >= m_loadObjects.size() || !m_loadObjects[tag])
      AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    CObject* pOb = m_loadObjects[tag];
    if (pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
      AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    return pOb;
  }
  if (pClassRefRequested && !pClass->IsDerivedFrom(pClassRefRequested))
    AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
  CObject* pOb = pClass->CreateObject();
  if (!pOb) AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
  m_loadClasses.push_back(nullptr);
  m_loadObjects.push_back(pOb);
  const size_t myIndex = m_loadObjects.size() - 1;
  UINT saved = m_nObjectSchema;
  m_nObjectSchema = schema;
  try {
    pOb->Serialize(*this);
  } catch (...) {
    m_loadObjects[myIndex] = nullptr;
    delete pOb;
    m_nObjectSchema = saved;
    throw;
  }
  m_nObjectSchema = saved;
  return pOb;
}

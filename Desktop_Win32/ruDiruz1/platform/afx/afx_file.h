// Files and archives: CFile over a Win32 handle, CMemFile in memory, CArchive on either.
#ifndef KAVRA_AFX_FILE_H
#define KAVRA_AFX_FILE_H

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/afx/afx_coll.h"
#include "platform/afx/afx_object.h"

class CDocument;

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };

  CFile() = default;
  CFile(LPCSTR lpszFileName, UINT nOpenFlags);
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  ~CFile() override;

  virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  virtual UINT Read(void* lpBuf, UINT nCount);
  virtual void Write(const void* lpBuf, UINT nCount);
  virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
  virtual ULONGLONG GetPosition() const;
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG dwNewLen);
  virtual void Flush();
  virtual void Close();
  virtual void Abort();
  virtual CString GetFilePath() const { return m_strFileName; }
  virtual CString GetFileName() const;

  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  HANDLE m_hFile = INVALID_HANDLE_VALUE;

  static void Remove(LPCSTR lpszFileName);
  static void Rename(LPCSTR lpszOldName, LPCSTR lpszNewName);

protected:
  CString m_strFileName;
};

class CMemFile : public CFile {
  DECLARE_DYNAMIC(CMemFile)
public:
  explicit CMemFile(UINT nGrowBytes = 1024);
  CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  ~CMemFile() override;

  // A caller's buffer: grows only when nGrowBytes is not 0 (and is then copied).
  void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  // Gives the data back; with an own buffer the caller owns it afterwards (free with free()).
  BYTE* Detach();

  BOOL Open(LPCSTR, UINT, CFileException* = nullptr) override { return FALSE; }
  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
  ULONGLONG GetPosition() const override { return m_nPosition; }
  ULONGLONG GetLength() const override { return m_nFileSize; }
  void SetLength(ULONGLONG dwNewLen) override;
  void Flush() override {}
  void Close() override;
  void Abort() override { Close(); }

private:
  void GrowFile(size_t nNewLen);
  BYTE* m_lpBuffer = nullptr;
  size_t m_nBufferSize = 0;
  size_t m_nFileSize = 0;
  size_t m_nPosition = 0;
  UINT m_nGrowBytes = 1024;
  bool m_bAutoDelete = true;
};

class CArchive {
public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;
  ~CArchive();

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  CFile* GetFile() const { return m_pFile; }
  void Flush();
  void Close();
  void Abort();

  UINT Read(void* lpBuf, UINT nMax);
  void Write(const void* lpBuf, UINT nMax);
  // Text lines: WriteString writes the text as it is; ReadString stops after "\n" and drops "\r\n".
  void WriteString(LPCSTR lpsz);
  BOOL ReadString(CString& rString);

  // Counts: a WORD, or 0xFFFF and a DWORD for large values.
  void WriteCount(DWORD_PTR dwCount);
  DWORD_PTR ReadCount();

  // Objects with class tags: a new class is written once by name, later references by index.
  void WriteObject(const CObject* pOb);
  CObject* ReadObject(const CRuntimeClass* pClassRefRequested);

  CArchive& operator<<(BYTE by) { return Put(by); }
  CArchive& operator<<(WORD w) { return Put(w); }
  CArchive& operator<<(LONG l) { return Put(l); }
  CArchive& operator<<(DWORD dw) { return Put(dw); }
  CArchive& operator<<(int i) { return Put(static_cast<LONG>(i)); }
  CArchive& operator<<(UINT u) { return Put(static_cast<DWORD>(u)); }
  CArchive& operator<<(short s) { return Put(s); }
  CArchive& operator<<(char ch) { return Put(ch); }
  CArchive& operator<<(bool b) { return Put(static_cast<BYTE>(b ? 1 : 0)); }
  CArchive& operator<<(float f) { return Put(f); }
  CArchive& operator<<(double d) { return Put(d); }
  CArchive& operator<<(LONGLONG ll) { return Put(ll); }
  CArchive& operator<<(ULONGLONG ull) { return Put(ull); }
  CArchive& operator<<(const CString& s);
  CArchive& operator<<(const CObject* pOb) {
    WriteObject(pOb);
    return *this;
  }

  CArchive& operator>>(BYTE& by) { return Get(by); }
  CArchive& operator>>(WORD& w) { return Get(w); }
  CArchive& operator>>(LONG& l) { return Get(l); }
  CArchive& operator>>(DWORD& dw) { return Get(dw); }
  CArchive& operator>>(int& i) {
    LONG l;
    Get(l);
    i = l;
    return *this;
  }
  CArchive& operator>>(UINT& u) {
    DWORD d;
    Get(d);
    u = d;
    return *this;
  }
  CArchive& operator>>(short& s) { return Get(s); }
  CArchive& operator>>(char& ch) { return Get(ch); }
  CArchive& operator>>(bool& b) {
    BYTE by;
    Get(by);
    b = by != 0;
    return *this;
  }
  CArchive& operator>>(float& f) { return Get(f); }
  CArchive& operator>>(double& d) { return Get(d); }
  CArchive& operator>>(LONGLONG& ll) { return Get(ll); }
  CArchive& operator>>(ULONGLONG& ull) { return Get(ull); }
  CArchive& operator>>(CString& s);
  CArchive& operator>>(CObject*& pOb) {
    pOb = ReadObject(nullptr);
    return *this;
  }

  CDocument* m_pDocument = nullptr;
  UINT m_nObjectSchema = 0xFFFFFFFF;  // schema of the object being read
  CString m_strFileName;

private:
  template <class T>
  CArchive& Put(const T& v) {
    Write(&v, sizeof v);
    return *this;
  }
  template <class T>
  CArchive& Get(T& v) {
    if (Read(&v, sizeof v) != sizeof v) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
    return *this;
  }
  void FillBuffer();

  CFile* m_pFile;
  UINT m_nMode;
  std::vector<BYTE> m_buf;
  size_t m_nCur = 0;  // read position (load) or fill level (store)
  size_t m_nMax = 0;  // valid bytes in the buffer (load)
  bool m_bClosed = false;
  std::vector<const CRuntimeClass*> m_loadClasses;
  std::vector<CObject*> m_loadObjects;
  std::vector<std::pair<const void*, DWORD>> m_storeMap;  // class or object -> index
  DWORD m_nMapCount = 1;
};

#endif

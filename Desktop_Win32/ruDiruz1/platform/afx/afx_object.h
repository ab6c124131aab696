// CObject with run-time class information, dynamic creation, and the exception classes.
#ifndef KAVRA_AFX_OBJECT_H
#define KAVRA_AFX_OBJECT_H

#include <windows.h>

#include "platform/afx/afx_string.h"

class CObject;
// Declared only; a source file that uses IMPLEMENT_SERIAL needs the full class, because the
// generated operator>> calls ar.ReadObject.
class CArchive;

// There is one static descriptor per class, and AFX_IMPLEMENT_RUNTIMECLASS fills it by position,
// so the fields must keep this order.
struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;                   // 0xFFFF when the class is not serializable
  CObject* (*m_pfnCreateObject)();  // null when the class cannot be created dynamically
  const CRuntimeClass* m_pBaseClass;
  // Starts as null in the macro and is set on registration, which is why the descriptors
  // themselves are not const although RUNTIME_CLASS hands out const pointers.
  const CRuntimeClass* m_pNextClass;  // registration list

  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
  // Classes join the list through static objects, so a lookup made during static initialization
  // can miss classes from source files not yet initialized.
  static const CRuntimeClass* FromName(LPCSTR lpszClassName);
};

// Puts a class on the list that CRuntimeClass::FromName searches.
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

class CObject {
public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const {}

  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  // 0xFFFF serves as the marker, so a class using IMPLEMENT_SERIAL must not take it as its schema
  // number.
  BOOL IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

  static CRuntimeClass classCObject;

protected:
  // Protected, so a bare CObject can't be created or copied from outside, while derived classes
  // can still be copied unless they forbid it.
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

// The name is pasted together, so RUNTIME_CLASS(CException) becomes &CException::classCException.
// A name qualified with a namespace won't work here.
#define RUNTIME_CLASS(class_name) (static_cast<const CRuntimeClass*>(&class_name::class##class_name))

// Leaves the access public, so private members that follow need their own label.
#define DECLARE_DYNAMIC(class_name)       \
public:                                   \
  static CRuntimeClass class##class_name; \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) \
  DECLARE_DYNCREATE(class_name)    \
  friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

// Use it once per class, in a source file, since it defines the static descriptor. The
// registration object comes after the descriptor, so within that file the descriptor is ready
// before its address is put on the list.
#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                  \
  CRuntimeClass class_name::class##class_name = {                                                 \
      #class_name, sizeof(class_name), wSchema, pfnNew, RUNTIME_CLASS(base_class_name), nullptr}; \
  static AFX_CLASSINIT _init_##class_name(&class_name::class##class_name);                        \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The class needs a default constructor, as CreateObject makes it with a plain new; the caller
// owns the result.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)         \
  CObject* class_name::CreateObject() { return new class_name; } \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                               \
  CObject* class_name::CreateObject() { return new class_name; }                             \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
  CArchive& operator>>(CArchive& ar, class_name*& pOb) {                                     \
    pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));                \
    return ar;                                                                               \
  }

// Checked casts over the run-time class information.
template <class T>
T* AfxDynamicDownCast(CObject* p, const CRuntimeClass* pClass) {
  // Gives null both for a null object and for one of another class, so the caller needs a single
  // test.
  return p && p->IsKindOf(pClass) ? static_cast<T*>(p) : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object) AfxDynamicDownCast<class_name>(object, RUNTIME_CLASS(class_name))
// Despite its likeness to DYNAMIC_DOWNCAST this checks nothing at run time; use it only where the
// class is already certain.
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

// ---- Exceptions, thrown as heap pointers and released with Delete() ----

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
public:
  // The derived exception classes here pass no argument to it, so their objects start with
  // m_bAutoDelete set to TRUE.
  explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
  void Delete();
  virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const;
  virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);
  BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)
public:
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

class CNotSupportedException : public CException {
  DECLARE_DYNAMIC(CNotSupportedException)
};

class CResourceException : public CException {
  DECLARE_DYNAMIC(CResourceException)
};

// Thrown to stop an operation after the user has been told (DDX validation, for example).
class CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
public:
  // The numbers belong to this class alone: endOfFile is 14 here but 3 in CArchiveException. Both
  // keep them in a plain int m_cause, so check the exception's class before comparing.
  enum {
    none,
    generic,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };
  // An lOsError of -1 stands for no system error code given; 0 would be ERROR_SUCCESS.
  explicit CFileException(int cause = none, LONG lOsError = -1, LPCSTR lpszFileName = nullptr)
      : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName) {}
  static int OsErrorToException(LONG lOsError);
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
public:
  enum { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
  explicit CArchiveException(int cause = none, LPCSTR lpszArchiveName = nullptr)
      : m_cause(cause), m_strFileName(lpszArchiveName) {}
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
  int m_cause;
  CString m_strFileName;
};

// Marked noreturn, so a function may end in one of these calls without a return value, and code
// placed after the call never runs.
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName = nullptr);

// The framework's trace (the debugger's output) of an exception that a window
// procedure or a message loop caught and did not pass on: where, and what it
// said. Call it inside the catch block: it looks at the exception in flight.
void AfxTraceCaughtException(LPCSTR lpszWhere) noexcept;

#endif

// Synchronisation objects over kernel handles and critical sections.
#ifndef KAVRA_AFX_SYNC_H
#define KAVRA_AFX_SYNC_H

#include <windows.h>

#include "platform/afx/afx_object.h"

class CSyncObject : public CObject {
public:
  explicit CSyncObject(LPCSTR) {}
  CSyncObject(const CSyncObject&) = delete;
  CSyncObject& operator=(const CSyncObject&) = delete;
  ~CSyncObject() override {
    if (m_hObject) CloseHandle(m_hObject);
  }
  operator HANDLE() const { return m_hObject; }
  virtual BOOL Lock(DWORD dwTimeout = INFINITE) { return WaitForSingleObject(m_hObject, dwTimeout) == WAIT_OBJECT_0; }
  virtual BOOL Unlock() = 0;
  HANDLE m_hObject = nullptr;
};

class CEvent : public CSyncObject {
public:
  explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCSTR lpszName = nullptr,
                  LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr)
      : CSyncObject(lpszName) {
    m_hObject = CreateEventA(lpsaAttribute, bManualReset, bInitiallyOwn, lpszName);
    if (!m_hObject) AfxThrowResourceException();
  }
  BOOL SetEvent() { return ::SetEvent(m_hObject); }
  BOOL ResetEvent() { return ::ResetEvent(m_hObject); }
  BOOL PulseEvent() { return ::PulseEvent(m_hObject); }
  BOOL Unlock() override { return TRUE; }
};

class CMutex : public CSyncObject {
public:
  explicit CMutex(BOOL bInitiallyOwn = FALSE, LPCSTR lpszName = nullptr, LPSECURITY_ATTRIBUTES lpsa = nullptr)
      : CSyncObject(lpszName) {
    m_hObject = CreateMutexA(lpsa, bInitiallyOwn, lpszName);
    if (!m_hObject) AfxThrowResourceException();
  }
  BOOL Unlock() override { return ReleaseMutex(m_hObject); }
};

class CSemaphore : public CSyncObject {
public:
  explicit CSemaphore(LONG lInitialCount = 1, LONG lMaxCount = 1, LPCSTR pstrName = nullptr,
                      LPSECURITY_ATTRIBUTES lpsa = nullptr)
      : CSyncObject(pstrName) {
    m_hObject = CreateSemaphoreA(lpsa, lInitialCount, lMaxCount, pstrName);
    if (!m_hObject) AfxThrowResourceException();
  }
  BOOL Unlock() override { return ReleaseSemaphore(m_hObject, 1, nullptr); }
  BOOL Unlock(LONG lCount, LPLONG lpPrevCount = nullptr) { return ReleaseSemaphore(m_hObject, lCount, lpPrevCount); }
};

class CCriticalSection : public CSyncObject {
public:
  CCriticalSection() : CSyncObject(nullptr) { InitializeCriticalSection(&m_sect); }
  ~CCriticalSection() override { DeleteCriticalSection(&m_sect); }
  operator CRITICAL_SECTION*() { return &m_sect; }
  BOOL Lock(DWORD = INFINITE) override {
    EnterCriticalSection(&m_sect);
    return TRUE;
  }
  BOOL Unlock() override {
    LeaveCriticalSection(&m_sect);
    return TRUE;
  }
  CRITICAL_SECTION m_sect;
};

// Holds one synchronisation object for a scope; unlocks on destruction.
class CSingleLock {
public:
  explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE) : m_pObject(pObject) {
    if (bInitialLock) Lock();
  }
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;
  ~CSingleLock() { Unlock(); }
  BOOL Lock(DWORD dwTimeOut = INFINITE) {
    if (!m_bAcquired) m_bAcquired = m_pObject->Lock(dwTimeOut);
    return m_bAcquired;
  }
  BOOL Unlock() {
    if (m_bAcquired) m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
  }
  BOOL IsLocked() const { return m_bAcquired; }

private:
  CSyncObject* m_pObject;
  BOOL m_bAcquired = FALSE;
};

#endif

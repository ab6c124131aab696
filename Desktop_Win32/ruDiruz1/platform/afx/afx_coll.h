// Collection templates: CArray, CList, CMap and their common instances.
#ifndef KAVRA_AFX_COLL_H
#define KAVRA_AFX_COLL_H

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/afx/afx_object.h"

// Opaque iteration position of the lists and maps.
struct __POSITION {};
using POSITION = __POSITION*;
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(-1))

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
  CArray() = default;
  CArray(const CArray&) = default;
  CArray& operator=(const CArray&) = default;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  bool IsEmpty() const { return m_data.empty(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
    m_data.resize(nNewSize < 0 ? 0 : static_cast<size_t>(nNewSize));
  }
  void FreeExtra() { m_data.shrink_to_fit(); }
  void RemoveAll() { m_data.clear(); }

  const TYPE& GetAt(INT_PTR n) const { return m_data.at(static_cast<size_t>(n)); }
  TYPE& GetAt(INT_PTR n) { return m_data.at(static_cast<size_t>(n)); }
  void SetAt(INT_PTR n, ARG_TYPE e) { m_data.at(static_cast<size_t>(n)) = e; }
  TYPE& ElementAt(INT_PTR n) { return m_data.at(static_cast<size_t>(n)); }
  const TYPE* GetData() const { return m_data.data(); }
  TYPE* GetData() { return m_data.data(); }
  const TYPE& operator[](INT_PTR n) const { return GetAt(n); }
  TYPE& operator[](INT_PTR n) { return GetAt(n); }

  void SetAtGrow(INT_PTR n, ARG_TYPE e) {
    if (n >= GetSize()) m_data.resize(static_cast<size_t>(n) + 1);
    m_data[static_cast<size_t>(n)] = e;
  }
  INT_PTR Add(ARG_TYPE e) {
    m_data.push_back(e);
    return GetSize() - 1;
  }
  INT_PTR Append(const CArray& src) {
    INT_PTR old = GetSize();
    m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
    return old;
  }
  void Copy(const CArray& src) { m_data = src.m_data; }
  void InsertAt(INT_PTR n, ARG_TYPE e, INT_PTR nCount = 1) {
    if (n > GetSize()) m_data.resize(static_cast<size_t>(n));
    m_data.insert(m_data.begin() + n, static_cast<size_t>(nCount), e);
  }
  void RemoveAt(INT_PTR n, INT_PTR nCount = 1) {
    if (n < 0 || nCount <= 0 || n >= GetSize()) return;
    INT_PTR last = n + nCount > GetSize() ? GetSize() : n + nCount;
    m_data.erase(m_data.begin() + n, m_data.begin() + last);
  }

private:
  std::vector<TYPE> m_data;
};

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
  struct CNode : __POSITION {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

public:
  CList() = default;
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }

  TYPE& GetHead() { return m_pHead->data; }
  const TYPE& GetHead() const { return m_pHead->data; }
  TYPE& GetTail() { return m_pTail->data; }
  const TYPE& GetTail() const { return m_pTail->data; }

  POSITION AddHead(ARG_TYPE e) { return InsertBefore(nullptr, e); }
  POSITION AddTail(ARG_TYPE e) { return InsertAfter(nullptr, e); }
  TYPE RemoveHead() {
    TYPE v = m_pHead->data;
    RemoveAt(m_pHead);
    return v;
  }
  TYPE RemoveTail() {
    TYPE v = m_pTail->data;
    RemoveAt(m_pTail);
    return v;
  }
  void RemoveAll() {
    for (CNode* p = m_pHead; p;) {
      CNode* n = p->pNext;
      delete p;
      p = n;
    }
    m_pHead = m_pTail = nullptr;
    m_nCount = 0;
  }

  POSITION GetHeadPosition() const { return m_pHead; }
  POSITION GetTailPosition() const { return m_pTail; }
  TYPE& GetNext(POSITION& pos) {
    CNode* p = Node(pos);
    pos = p->pNext;
    return p->data;
  }
  const TYPE& GetNext(POSITION& pos) const {
    CNode* p = Node(pos);
    pos = p->pNext;
    return p->data;
  }
  TYPE& GetPrev(POSITION& pos) {
    CNode* p = Node(pos);
    pos = p->pPrev;
    return p->data;
  }
  const TYPE& GetPrev(POSITION& pos) const {
    CNode* p = Node(pos);
    pos = p->pPrev;
    return p->data;
  }
  TYPE& GetAt(POSITION pos) { return Node(pos)->data; }
  const TYPE& GetAt(POSITION pos) const { return Node(pos)->data; }
  void SetAt(POSITION pos, ARG_TYPE e) { Node(pos)->data = e; }

  // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
  POSITION InsertBefore(POSITION pos, ARG_TYPE e) {
    CNode* at = pos ? Node(pos) : m_pHead;
    CNode* n = new CNode{{}, at, at ? at->pPrev : nullptr, e};
    if (n->pPrev)
      n->pPrev->pNext = n;
    else
      m_pHead = n;
    if (at)
      at->pPrev = n;
    else
      m_pTail = n;
    ++m_nCount;
    return n;
  }
  POSITION InsertAfter(POSITION pos, ARG_TYPE e) {
    CNode* at = pos ? Node(pos) : m_pTail;
    CNode* n = new CNode{{}, at ? at->pNext : nullptr, at, e};
    if (n->pNext)
      n->pNext->pPrev = n;
    else
      m_pTail = n;
    if (at)
      at->pNext = n;
    else
      m_pHead = n;
    ++m_nCount;
    return n;
  }
  void RemoveAt(POSITION pos) {
    CNode* p = Node(pos);
    if (p->pPrev)
      p->pPrev->pNext = p->pNext;
    else
      m_pHead = p->pNext;
    if (p->pNext)
      p->pNext->pPrev = p->pPrev;
    else
      m_pTail = p->pPrev;
    delete p;
    --m_nCount;
  }
  POSITION Find(ARG_TYPE e, POSITION startAfter = nullptr) const {
    for (CNode* p = startAfter ? Node(startAfter)->pNext : m_pHead; p; p = p->pNext)
      if (p->data == e) return p;
    return nullptr;
  }
  POSITION FindIndex(INT_PTR nIndex) const {
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* p = m_pHead;
    while (nIndex-- > 0) p = p->pNext;
    return p;
  }

private:
  static CNode* Node(POSITION pos) { return static_cast<CNode*>(pos); }
  CNode* m_pHead = nullptr;
  CNode* m_pTail = nullptr;
  INT_PTR m_nCount = 0;
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
  struct CAssoc : __POSITION {
    KEY key;
    VALUE value;
  };

public:
  CMap() = default;
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return static_cast<INT_PTR>(m_map.size()); }
  INT_PTR GetSize() const { return GetCount(); }
  bool IsEmpty() const { return m_map.empty(); }

  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    auto it = m_map.find(key);
    if (it == m_map.end()) return FALSE;
    rValue = it->second->value;
    return TRUE;
  }
  VALUE& operator[](ARG_KEY key) {
    auto it = m_map.find(key);
    if (it == m_map.end()) {
      CAssoc* a = new CAssoc{{}, KEY(key), VALUE()};
      it = m_map.emplace(a->key, a).first;
      m_order.push_back(a);
    }
    return it->second->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
  BOOL RemoveKey(ARG_KEY key) {
    auto it = m_map.find(key);
    if (it == m_map.end()) return FALSE;
    CAssoc* a = it->second;
    m_map.erase(it);
    std::erase(m_order, a);
    delete a;
    return TRUE;
  }
  void RemoveAll() {
    for (CAssoc* a : m_order) delete a;
    m_order.clear();
    m_map.clear();
  }
  void InitHashTable(UINT nHashSize, BOOL = TRUE) { m_map.reserve(nHashSize); }

  // Iteration visits the entries in insertion order.
  POSITION GetStartPosition() const { return m_order.empty() ? nullptr : m_order.front(); }
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    CAssoc* a = static_cast<CAssoc*>(rNextPosition);
    rKey = a->key;
    rValue = a->value;
    auto it = std::find(m_order.begin(), m_order.end(), a);
    ++it;
    rNextPosition = it == m_order.end() ? nullptr : *it;
  }

private:
  std::unordered_map<KEY, CAssoc*> m_map;
  std::vector<CAssoc*> m_order;
};

class CStringArray : public CArray<CString, LPCSTR> {};
class CPtrArray : public CArray<void*, void*> {};
class CObArray : public CArray<CObject*, CObject*> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};
class CPtrList : public CList<void*, void*> {};
class CObList : public CList<CObject*, CObject*> {};
class CStringList : public CList<CString, LPCSTR> {};
class CMapStringToPtr : public CMap<CString, LPCSTR, void*, void*> {};
class CMapStringToString : public CMap<CString, LPCSTR, CString, LPCSTR> {};
class CMapStringToOb : public CMap<CString, LPCSTR, CObject*, CObject*> {};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {};

// Typed views of the pointer collections.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
public:
  TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetHead()); }
  TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetTail()); }
  TYPE& GetNext(POSITION& pos) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetNext(pos)); }
  TYPE& GetPrev(POSITION& pos) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetPrev(pos)); }
  TYPE& GetAt(POSITION pos) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetAt(pos)); }
  TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
  TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
};

template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
public:
  TYPE GetAt(INT_PTR n) const { return static_cast<TYPE>(BASE_CLASS::GetAt(n)); }
  TYPE operator[](INT_PTR n) const { return GetAt(n); }
  TYPE& ElementAt(INT_PTR n) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(n)); }
  TYPE& operator[](INT_PTR n) { return ElementAt(n); }
};

#endif

// CString, collections, files and archives: no windows needed.
#include <gtest/gtest.h>

#include "afx_test_res.h"
#include "platform/afx/afxwin.h"

namespace {

TEST(CStringTest, OperationsTable) {
  struct Case {
    const char* name;
    CString got;
    const char* want;
  };
  CString s("Hello World");
  CString padded("  pad me \t");
  CString rep("a-b-c");
  // Text put in by Replace is not searched again; otherwise each new "--" would match once more.
  rep.Replace("-", "--");
  CString fmt;
  fmt.Format("%d:%s:%.2f", 42, "x", 1.5);
  CString msg;
  msg.FormatMessage("%2 before %1", "one", "two");
  const Case cases[] = {
      {"Mid", s.Mid(6), "World"},
      {"Mid count", s.Mid(0, 5), "Hello"},
      {"Mid past end", s.Mid(50), ""},
      {"Left too long", s.Left(99), "Hello World"},
      {"Right", s.Right(3), "rld"},
      {"Trim", CString(padded).Trim(), "pad me"},
      {"TrimLeft", CString(padded).TrimLeft(), "pad me \t"},
      {"Replace grows", rep, "a--b--c"},
      {"Format", fmt, "42:x:1.50"},
      {"FormatMessage", msg, "two before one"},
      {"SpanExcluding", s.SpanExcluding(" "), "Hello"},
      {"Upper", CString(s).MakeUpper(), "HELLO WORLD"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.got, c.want) << c.name;
  EXPECT_EQ(s.Find('o'), 4);
  // The start index limits the search, but the result still counts from the beginning of the
  // string: 7, not 2.
  EXPECT_EQ(s.Find("o", 5), 7);
  EXPECT_EQ(s.ReverseFind('o'), 7);
  EXPECT_EQ(s.Find("zz"), -1);
  EXPECT_EQ(s.CompareNoCase("hello world"), 0);
  EXPECT_NE(s.Compare("hello world"), 0);
}

TEST(CStringTest, CopiesAreIndependentAndBuffersWork) {
  CString a("shared");
  CString b = a;
  b.SetAt(0, 'S');
  EXPECT_STREQ(a, "shared");
  EXPECT_STREQ(b, "Shared");

  CString buf;
  char* p = buf.GetBuffer(16);
  lstrcpyA(p, "abc");
  // The text was written straight into the buffer, so the stored length is stale until this call
  // counts up to the terminating null and gets 3.
  buf.ReleaseBuffer();
  EXPECT_EQ(buf.GetLength(), 3);
  buf.GetBufferSetLength(2);
  buf.ReleaseBuffer(2);
  EXPECT_STREQ(buf, "ab");
}

TEST(CStringTest, LoadsStringResourcesAndSubstrings) {
  CString s;
  ASSERT_TRUE(s.LoadString(IDS_HELLO));
  EXPECT_STREQ(s, "Hello, resource");
  // A failed load clears the string instead of leaving the earlier text.
  EXPECT_FALSE(s.LoadString(12345));
  EXPECT_TRUE(s.IsEmpty());

  CString full, part;
  ASSERT_TRUE(full.LoadString(IDR_TEST));
  // Fields are split at newlines and counted from 0, so 4 asks for the fifth; an index past the
  // last field returns FALSE.
  EXPECT_TRUE(AfxExtractSubString(part, full, 4));
  EXPECT_STREQ(part, ".kdt;.kdx");
  EXPECT_FALSE(AfxExtractSubString(part, full, 9));
}

// A node that serializes a link to another node. m_pNext is not owned: no destructor frees it, so
// a test that loads shapes deletes each one itself.
class CShape : public CObject {
  DECLARE_SERIAL(CShape)
public:
  CShape() = default;
  // Loading must read in the order of storing, as nothing in the stream names the fields. The link
  // goes through CObject*, which makes the archive track object identity.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << m_name << m_size << static_cast<CObject*>(m_pNext);
    else {
      CObject* next = nullptr;
      ar >> m_name >> m_size >> next;
      m_pNext = static_cast<CShape*>(next);
    }
  }
  CString m_name;
  int m_size = 0;
  CShape* m_pNext = nullptr;
};
IMPLEMENT_SERIAL(CShape, CObject, 3)

TEST(CArchiveTest, BasicTypesAndStringsRoundTripThroughMemFile) {
  CMemFile file(64);
  // The lengths sit at the edges of MFC's length prefix: 254 still fits one byte, 255 needs the
  // escape to a WORD, and 70000 exceeds 65535 and needs a DWORD.
  const CString lengths[] = {CString(""), CString('a', 254), CString('b', 255), CString('c', 70000)};
  {
    CArchive ar(&file, CArchive::store, 128);
    ar << static_cast<BYTE>(7) << static_cast<WORD>(65535) << static_cast<LONG>(-5) << static_cast<DWORD>(0xDEADBEEF)
       << 123 << 2.5 << 1.25f << static_cast<LONGLONG>(-1234567890123LL) << true;
    for (const CString& s : lengths) ar << s;
    ar.WriteCount(70000);
    // Closing flushes the archive's buffer to the file before it is read back.
    ar.Close();
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load, 128);
  BYTE by;
  WORD w;
  LONG l;
  DWORD dw;
  int i;
  double d;
  float f;
  LONGLONG ll;
  bool b;
  ar >> by >> w >> l >> dw >> i >> d >> f >> ll >> b;
  EXPECT_EQ(by, 7);
  EXPECT_EQ(w, 65535);
  EXPECT_EQ(l, -5);
  EXPECT_EQ(dw, 0xDEADBEEFu);
  EXPECT_EQ(i, 123);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(f, 1.25f);
  EXPECT_EQ(ll, -1234567890123LL);
  EXPECT_TRUE(b);
  for (const CString& want : lengths) {
    CString got;
    ar >> got;
    EXPECT_EQ(got, want) << want.GetLength();
  }
  EXPECT_EQ(ar.ReadCount(), 70000u);
  // Reading past the end is an archive error, not garbage.
  try {
    ar >> l;
    ADD_FAILURE() << "no exception";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
    e->Delete();
  }
}

TEST(CArchiveTest, ObjectsKeepSharedReferencesAndRejectWrongClasses) {
  CShape a, b;
  a.m_name = "a";
  a.m_size = 1;
  a.m_pNext = &b;
  b.m_name = "b";
  b.m_size = 2;
  b.m_pNext = &a;  // a cycle comes back as a cycle
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    // Only a is named; b is stored through its link. When b leads back to a, the archive writes a
    // reference to the object already stored, which ends the recursion.
    ar << static_cast<CObject*>(&a);
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  CShape* pA = nullptr;
  ar >> pA;
  ASSERT_NE(pA, nullptr);
  ASSERT_NE(pA->m_pNext, nullptr);
  EXPECT_STREQ(pA->m_name, "a");
  EXPECT_STREQ(pA->m_pNext->m_name, "b");
  EXPECT_EQ(pA->m_pNext->m_pNext, pA);
  // The link is read from pA, so its target has to go first.
  delete pA->m_pNext;
  delete pA;

  // A stream naming an unknown class.
  CMemFile bad;
  {
    CArchive out(&bad, CArchive::store);
    // A hand-made header: the tag for a new class, schema 1 and name length 5, followed by the
    // name without a terminator.
    out << static_cast<WORD>(0xFFFF) << static_cast<WORD>(1) << static_cast<WORD>(5);
    out.Write("CNope", 5);
  }
  bad.SeekToBegin();
  CArchive in(&bad, CArchive::load);
  EXPECT_THROW(
      {
        try {
          in.ReadObject(nullptr);
        } catch (CArchiveException* e) {
          // Copied first, since Delete frees the exception. A cause other than badClass throws
          // nothing here, and EXPECT_THROW then fails.
          int cause = e->m_cause;
          e->Delete();
          if (cause == CArchiveException::badClass) throw 1;
        }
      },
      int);
}

TEST(CMemFileTest, GrowsSeeksAndDetaches) {
  CMemFile f(4);
  f.Write("abcdef", 6);
  EXPECT_EQ(f.GetLength(), 6u);
  f.Seek(2, CFile::begin);
  char buf[8] = {};
  // Asking for 8 bytes from offset 2 of 6 yields the 4 that remain; a short read is no error.
  EXPECT_EQ(f.Read(buf, 8), 4u);
  EXPECT_STREQ(buf, "cdef");
  f.SetLength(3);
  EXPECT_EQ(f.GetLength(), 3u);
  // Detach passes ownership of the buffer to the caller, who releases it with free.
  BYTE* p = f.Detach();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 'a');
  free(p);

  BYTE fixed[4] = {1, 2, 3, 4};
  CMemFile attached(fixed, sizeof fixed);
  EXPECT_EQ(attached.GetLength(), 4u);
  // A caller's buffer without growth cannot take more.
  attached.SeekToEnd();
  EXPECT_THROW(
      {
        try {
          attached.Write("x", 1);
        } catch (CMemoryException* e) {
          e->Delete();
          throw 1;
        }
      },
      int);
}

TEST(CFileTest, CreateWriteReadAndMissingFileCause) {
  char dir[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  GetTempFileNameA(dir, "kav", 0, path);
  {
    CFile f(path, CFile::modeCreate | CFile::modeWrite);
    f.Write("12345", 5);
  }
  CFile f;
  ASSERT_TRUE(f.Open(path, CFile::modeRead));
  EXPECT_EQ(f.GetLength(), 5u);
  f.Close();
  CFile::Remove(path);
  CFileException e;
  EXPECT_FALSE(f.Open(path, CFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
}

TEST(CollectionsTest, ListArrayAndMapKeepTheirContracts) {
  CStringList list;
  POSITION b = list.AddTail("b");
  list.AddHead("a");
  list.InsertAfter(b, "c");
  std::string order;
  for (POSITION pos = list.GetHeadPosition(); pos;) order += list.GetNext(pos).GetString();
  EXPECT_EQ(order, "abc");
  list.RemoveAt(list.Find("b"));
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.FindIndex(5), nullptr);

  CArray<int, int> arr;
  for (int i = 0; i < 5; ++i) arr.Add(i);
  // 0 1 2 3 4 loses two items from index 1, giving 0 3 4, and 9 in front makes it 9 0 3 4.
  arr.RemoveAt(1, 2);
  arr.InsertAt(0, 9);
  ASSERT_EQ(arr.GetSize(), 4);
  EXPECT_EQ(arr[0], 9);
  EXPECT_EQ(arr[1], 0);
  EXPECT_EQ(arr[2], 3);
  arr.SetAtGrow(6, 1);
  EXPECT_EQ(arr.GetSize(), 7);

  CMap<CString, LPCSTR, int, int> map;
  map["one"] = 1;
  map.SetAt("two", 2);
  map.SetAt("one", 11);
  int v = 0;
  EXPECT_TRUE(map.Lookup("one", v));
  EXPECT_EQ(v, 11);
  EXPECT_EQ(map.GetCount(), 2);
  int seen = 0;
  // Map order is not defined, so the walk only counts the pairs.
  for (POSITION pos = map.GetStartPosition(); pos;) {
    CString k;
    int val;
    map.GetNextAssoc(pos, k, val);
    ++seen;
  }
  EXPECT_EQ(seen, 2);
  EXPECT_TRUE(map.RemoveKey("one"));
  EXPECT_FALSE(map.Lookup("one", v));
}

TEST(SyncTest, EventAndSingleLock) {
  // The event starts unsignaled and is manual-reset, so a Lock with timeout 0 fails at once until
  // SetEvent.
  CEvent ev(FALSE, TRUE);
  CSingleLock lock(&ev);
  EXPECT_FALSE(lock.Lock(0));
  ev.SetEvent();
  EXPECT_TRUE(lock.Lock(0));
  EXPECT_TRUE(lock.IsLocked());
  CCriticalSection cs;
  {
    // TRUE locks in the constructor; the end of the block releases the lock before cs is
    // destroyed.
    CSingleLock held(&cs, TRUE);
    EXPECT_TRUE(held.IsLocked());
  }
}

TEST(RuntimeClassTest, DynamicCreationAndKinds) {
  // IMPLEMENT_SERIAL registered the class under its name, which is also how an archive finds it
  // when loading.
  const CRuntimeClass* c = CRuntimeClass::FromName("CShape");
  ASSERT_EQ(c, RUNTIME_CLASS(CShape));
  CObject* p = c->CreateObject();
  EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(p->IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_EQ(DYNAMIC_DOWNCAST(CWnd, p), nullptr);
  delete p;
  EXPECT_EQ(RUNTIME_CLASS(CView)->CreateObject(), nullptr);  // abstract, not dynamically creatable
}

}  // namespace

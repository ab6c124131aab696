/*
 * Implements a byte string over the std::string member m_s, with free functions that split text
 * and fill in numbered placeholders. Positions and counts are in bytes, so a character outside
 * ASCII takes several of them when the text is UTF-8. Left, Right and the two Span methods cut
 * through Mid, which clamps the range. Format and AppendFormat go through FormatV, while the %1 to
 * %9 templates all end in AfxFormatStrings. LoadString brings in resource text, converting UTF-16
 * to UTF-8.
 */
#include "platform/afx/afx_string.h"

#include "platform/viz_os/file_names.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <vector>

HINSTANCE AfxGetResourceHandle();

// Works on lower-cased copies, so neither operand changes. Windows does the lower-casing, while
// the order comes from the C runtime's current locale.
int CString::CollateNoCase(const char* psz) const {
  CString a(*this), b(psz);
  a.MakeLower();
  b.MakeLower();
  return std::strcoll(a, b);
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - nFirst); }

// Out-of-range requests are clamped rather than refused: on "abcdef", Mid(4, 10) gives "ef", and a
// start at or past the end gives an empty string.
CString CString::Mid(int nFirst, int nCount) const {
  if (nFirst < 0) nFirst = 0;
  if (nCount < 0) nCount = 0;
  if (nFirst >= GetLength()) return CString();
  return CString(m_s.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const {
  if (nCount < 0) nCount = 0;
  if (nCount >= GetLength()) return *this;
  return Mid(GetLength() - nCount, nCount);
}

// A null set counts as an empty one, so the result is then empty.
CString CString::SpanIncluding(const char* pszSet) const {
  size_t n = m_s.find_first_not_of(pszSet ? pszSet : "");
  return Left(n == std::string::npos ? GetLength() : static_cast<int>(n));
}

// Here a null set stops at nothing, so the whole string comes back.
CString CString::SpanExcluding(const char* pszSet) const {
  size_t n = m_s.find_first_of(pszSet ? pszSet : "");
  return Left(n == std::string::npos ? GetLength() : static_cast<int>(n));
}

CString& CString::MakeUpper() {
  if (!m_s.empty()) CharUpperBuffA(m_s.data(), static_cast<DWORD>(m_s.size()));
  return *this;
}

CString& CString::MakeLower() {
  if (!m_s.empty()) CharLowerBuffA(m_s.data(), static_cast<DWORD>(m_s.size()));
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_s.begin(), m_s.end());
  return *this;
}

int CString::Replace(char chOld, char chNew) {
  int n = 0;
  for (char& c : m_s)
    if (c == chOld) {
      c = chNew;
      ++n;
    }
  return n;
}

// Both arguments are copied before m_s changes, so they may point into this string. A null pszNew
// deletes the matches.
int CString::Replace(const char* pszOld, const char* pszNew) {
  if (!pszOld || !*pszOld) return 0;
  std::string from(pszOld), to(pszNew ? pszNew : "");
  int n = 0;
  size_t pos = 0;
  while ((pos = m_s.find(from, pos)) != std::string::npos) {
    m_s.replace(pos, from.size(), to);
    // Skipping the inserted text keeps it from being searched again: replacing "a" by "aa" in
    // "aba" gives "aabaa" and returns 2 instead of looping forever.
    pos += to.size();
    ++n;
  }
  return n;
}

int CString::Remove(char ch) {
  auto it = std::remove(m_s.begin(), m_s.end(), ch);
  // std::remove has moved the kept characters to the front, so the length of the leftover tail is
  // the number removed.
  int n = static_cast<int>(m_s.end() - it);
  m_s.erase(it, m_s.end());
  return n;
}

int CString::Insert(int nIndex, char ch) {
  // An index outside the string inserts at the nearer end.
  nIndex = std::clamp(nIndex, 0, GetLength());
  m_s.insert(m_s.begin() + nIndex, ch);
  return GetLength();
}

int CString::Insert(int nIndex, const char* psz) {
  nIndex = std::clamp(nIndex, 0, GetLength());
  if (psz) m_s.insert(static_cast<size_t>(nIndex), psz);
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  if (nIndex < 0) nIndex = 0;
  // A count that runs past the end erases up to the end.
  if (nCount > 0 && nIndex < GetLength()) m_s.erase(static_cast<size_t>(nIndex), static_cast<size_t>(nCount));
  return GetLength();
}

// The cast is needed because isspace is undefined for negative values, which bytes from 0x80 up
// become where char is signed.
static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < m_s.size() && IsSpace(m_s[i])) ++i;
  m_s.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(char ch) {
  size_t i = m_s.find_first_not_of(ch);
  m_s.erase(0, i == std::string::npos ? m_s.size() : i);
  return *this;
}

CString& CString::TrimLeft(const char* pszTargets) {
  size_t i = m_s.find_first_not_of(pszTargets ? pszTargets : "");
  m_s.erase(0, i == std::string::npos ? m_s.size() : i);
  return *this;
}

CString& CString::TrimRight() {
  while (!m_s.empty() && IsSpace(m_s.back())) m_s.pop_back();
  return *this;
}

CString& CString::TrimRight(char ch) {
  while (!m_s.empty() && m_s.back() == ch) m_s.pop_back();
  return *this;
}

// The cut starts after the last character to keep: "ab--" with "-" keeps up to index 1 and erases
// from 2. A null set trims nothing.
CString& CString::TrimRight(const char* pszTargets) {
  size_t i = m_s.find_last_not_of(pszTargets ? pszTargets : "");
  m_s.erase(i == std::string::npos ? 0 : i + 1);
  return *this;
}

int CString::Find(char ch, int nStart) const {
  if (nStart < 0 || nStart > GetLength()) return -1;
  size_t n = m_s.find(ch, static_cast<size_t>(nStart));
  return n == std::string::npos ? -1 : static_cast<int>(n);
}

int CString::Find(const char* psz, int nStart) const {
  // A start equal to the length is accepted, so an empty psz is found there.
  if (!psz || nStart < 0 || nStart > GetLength()) return -1;
  size_t n = m_s.find(psz, static_cast<size_t>(nStart));
  return n == std::string::npos ? -1 : static_cast<int>(n);
}

int CString::ReverseFind(char ch) const {
  size_t n = m_s.rfind(ch);
  return n == std::string::npos ? -1 : static_cast<int>(n);
}

int CString::FindOneOf(const char* pszSet) const {
  size_t n = m_s.find_first_of(pszSet ? pszSet : "");
  return n == std::string::npos ? -1 : static_cast<int>(n);
}

void CString::FormatV(const char* pszFormat, va_list args) {
  if (!pszFormat) {
    m_s.clear();
    return;
  }
  va_list copy;
  // Measuring uses up a va_list, so it runs on a copy and args stays fresh for the second pass.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
  va_end(copy);
  if (n < 0) {
    m_s.clear();
    return;
  }
  // The extra byte takes the terminator and is cut off again below. Writing to a separate string
  // lets an argument point at this string's own text.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), pszFormat, args);
  out.resize(static_cast<size_t>(n));
  m_s = std::move(out);
}

void CString::Format(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  FormatV(pszFormat, args);
  va_end(args);
}

void CString::AppendFormat(const char* pszFormat, ...) {
  CString tail;
  va_list args;
  va_start(args, pszFormat);
  // Formatting into a separate string leaves the present text intact while the arguments may still
  // refer to it.
  tail.FormatV(pszFormat, args);
  va_end(args);
  *this += tail;
}

void CString::FormatMessage(const char* pszFormat, ...) {
  std::vector<const char*> argv;
  va_list args;
  va_start(args, pszFormat);
  // Count the highest %n used, then take that many string arguments.
  int highest = 0;
  for (const char* p = pszFormat; p && *p; ++p)
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') highest = std::max(highest, p[1] - '0');
  // Arguments can only be read in order, so a format holding just %3 still needs three, each of
  // them a const char*.
  for (int i = 0; i < highest; ++i) argv.push_back(va_arg(args, const char*));
  va_end(args);
  AfxFormatStrings(*this, pszFormat, argv.data(), static_cast<int>(argv.size()));
}

// The upper bits of the ID pick the block and the low four the slot: ID 100 is slot 4 of block 7.
// On failure the string is left empty.
BOOL CString::LoadString(UINT nID) {
  HINSTANCE hInst = AfxGetResourceHandle();
  // A string table block holds 16 counted strings; read the length directly.
  HRSRC hRes = FindResourceA(hInst, MAKEINTRESOURCEA((nID >> 4) + 1), MAKEINTRESOURCEA(6));
  m_s.clear();
  if (!hRes) return FALSE;
  HGLOBAL hGlob = LoadResource(hInst, hRes);
  const WORD* p = hGlob ? static_cast<const WORD*>(LockResource(hGlob)) : nullptr;
  if (!p) return FALSE;
  // Each entry is a length word followed by that many UTF-16 units, so an empty slot is a single
  // zero word.
  for (UINT i = 0; i < (nID & 15); ++i) p += 1 + *p;
  int len = *p;
  // An absent ID inside an existing block looks the same as an empty string, and both return
  // FALSE.
  if (len == 0) return FALSE;
  m_s = viz_os::utf8_text(std::wstring_view(reinterpret_cast<const wchar_t*>(p + 1), static_cast<std::size_t>(len)));
  return TRUE;
}

// The buffer only grows here, and the string's length grows with it, so ReleaseBuffer must follow
// to cut it back to the text written.
LPSTR CString::GetBuffer(int nMinLength) {
  if (nMinLength > GetLength()) m_s.resize(static_cast<size_t>(nMinLength));
  return m_s.data();
}

LPSTR CString::GetBufferSetLength(int nNewLength) {
  m_s.resize(static_cast<size_t>(nNewLength < 0 ? 0 : nNewLength));
  return m_s.data();
}

void CString::ReleaseBuffer(int nNewLength) {
  // A negative length means up to the first null: after GetBuffer(260) and writing "abc", the
  // length becomes 3.
  if (nNewLength < 0)
    m_s.resize(std::strlen(m_s.c_str()));
  else
    m_s.resize(static_cast<size_t>(nNewLength));
}

// The index counts from zero: "a,b,c" with 1 gives "b". An empty field returns TRUE, an index past
// the last field FALSE. The source must not be rString's own text, as rString is emptied first.
BOOL AfxExtractSubString(CString& rString, LPCSTR lpszFullString, int iSubString, char chSep) {
  rString.Empty();
  if (!lpszFullString) return FALSE;
  const char* p = lpszFullString;
  while (iSubString-- > 0) {
    p = std::strchr(p, chSep);
    if (!p) return FALSE;
    ++p;
  }
  const char* end = std::strchr(p, chSep);
  rString = end ? CString(p, static_cast<int>(end - p)) : CString(p);
  return TRUE;
}

// Inserted text is not scanned for placeholders, and a %n with no argument or a null one vanishes:
// "%1-%2" with only "x" gives "x-". The result is assigned last, so the inputs may point into
// rString.
void AfxFormatStrings(CString& rString, LPCSTR lpszFormat, LPCSTR const* rglpsz, int nString) {
  std::string out;
  for (const char* p = lpszFormat ? lpszFormat : ""; *p; ++p) {
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      int i = p[1] - '1';
      if (i < nString && rglpsz[i]) out += rglpsz[i];
      ++p;
    } else {
      out += *p;
    }
  }
  rString = CString(std::move(out));
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1) {
  CString fmt;
  // If the load fails, fmt is empty and so is the result.
  fmt.LoadString(nIDS);
  AfxFormatStrings(rString, fmt, &lpsz1, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2) {
  CString fmt;
  fmt.LoadString(nIDS);
  LPCSTR args[2] = {lpsz1, lpsz2};
  AfxFormatStrings(rString, fmt, args, 2);
}

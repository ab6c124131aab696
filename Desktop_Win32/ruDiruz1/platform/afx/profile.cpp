// Profile (registry or .ini), recent-file list and command-line parsing of CWinApp.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/afx/afx_app.h"
#include "platform/viz_os/file_names.h"

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey) {
  // Both names are released with free, so whatever is stored in them must come from _strdup or
  // malloc, or be null. A registry key that is not null is also what switches the profile methods
  // below from the .ini file to the registry.
  std::free(const_cast<char*>(m_pszRegistryKey));
  m_pszRegistryKey = _strdup(lpszRegistryKey);
  // The profile name becomes the application name unless the program set one already.
  std::free(const_cast<char*>(m_pszProfileName));
  m_pszProfileName = _strdup(m_pszAppName ? m_pszAppName : "");
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  CString key;
  key.LoadString(nIDRegistryKey);
  SetRegistryKey(key);
}

// Opens Software, then the registry key name, then the profile name under HKEY_CURRENT_USER,
// creating the last two if they are absent. The caller closes the returned key; null means a name
// is not set or a step failed.
HKEY CWinApp::GetAppRegistryKey() {
  if (!m_pszRegistryKey || !m_pszProfileName) return nullptr;
  HKEY hSoftware = nullptr, hCompany = nullptr, hApp = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_WRITE | KEY_READ, &hSoftware) != ERROR_SUCCESS)
    return nullptr;
  DWORD dw;
  if (::RegCreateKeyExA(hSoftware, m_pszRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr,
                        &hCompany, &dw) == ERROR_SUCCESS) {
    ::RegCreateKeyExA(hCompany, m_pszProfileName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr,
                      &hApp, &dw);
  }
  // Closing the parents does not affect hApp, as an open key does not depend on the handles it was
  // reached through.
  if (hSoftware) ::RegCloseKey(hSoftware);
  if (hCompany) ::RegCloseKey(hCompany);
  return hApp;
}

// Creates the section if it is absent, so even reading a value can leave an empty section behind.
// The caller closes the key, and null reports failure.
HKEY CWinApp::GetSectionKey(LPCSTR lpszSection) {
  HKEY hApp = GetAppRegistryKey();
  if (!hApp) return nullptr;
  HKEY hSection = nullptr;
  DWORD dw;
  ::RegCreateKeyExA(hApp, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr, &hSection,
                    &dw);
  ::RegCloseKey(hApp);
  return hSection;
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  if (m_pszRegistryKey) {
    HKEY hSection = GetSectionKey(lpszSection);
    if (!hSection) return static_cast<UINT>(nDefault);
    DWORD value = 0, type = 0, cb = sizeof value;
    LONG r = ::RegQueryValueExA(hSection, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &cb);
    ::RegCloseKey(hSection);
    // Only a four-byte REG_DWORD is accepted; a number stored as text gives nDefault. A stored -1
    // comes back as 4294967295 and becomes -1 again when the caller converts it to int.
    if (r == ERROR_SUCCESS && type == REG_DWORD && cb == sizeof value) return value;
    return static_cast<UINT>(nDefault);
  }
  return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  if (m_pszRegistryKey) {
    HKEY hSection = GetSectionKey(lpszSection);
    if (!hSection) return FALSE;
    DWORD value = static_cast<DWORD>(nValue);
    LONG r = ::RegSetValueExA(hSection, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    ::RegCloseKey(hSection);
    return r == ERROR_SUCCESS;
  }
  CString text;
  // Written as signed decimal, so -1 is stored as the text "-1".
  text.Format("%d", nValue);
  return ::WritePrivateProfileStringA(lpszSection, lpszEntry, text, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  if (m_pszRegistryKey) {
    HKEY hSection = GetSectionKey(lpszSection);
    if (!hSection) return CString(lpszDefault);
    // Values are read as the wide text the registry keeps: names outside the ANSI code page stay whole.
    const std::wstring entry = viz_os::wide_text(lpszEntry ? lpszEntry : "");
    DWORD type = 0, cb = 0;
    // The first query fetches just the type and size in bytes, and the second fills a buffer made
    // to that size.
    LONG r = ::RegQueryValueExW(hSection, entry.c_str(), nullptr, &type, nullptr, &cb);
    CString value(lpszDefault);
    if (r == ERROR_SUCCESS && type == REG_SZ) {
      // One character more than the stored size, so that a value kept without a terminator still
      // fits with room to spare. The text "ab" with its terminator has cb 6 and gets 4 characters.
      std::wstring text(cb / sizeof(wchar_t) + 1, L'\0');
      r = ::RegQueryValueExW(hSection, entry.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &cb);
      // If the value grew between the queries, cb holds the larger size needed, so min keeps the
      // resize from lengthening the text. The zeros are then stripped because REG_SZ data may or
      // may not include its terminator.
      text.resize(std::min<std::size_t>(cb / sizeof(wchar_t), text.size()));
      while (!text.empty() && text.back() == L'\0') text.pop_back();
      if (r == ERROR_SUCCESS) value = viz_os::utf8_text(text).c_str();
    }
    ::RegCloseKey(hSection);
    return value;
  }
  // The .ini branch returns at most 4095 characters, which also bounds the binary data that
  // GetProfileBinary reads through it.
  char buf[4096];
  ::GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault ? lpszDefault : "", buf, sizeof buf, m_pszProfileName);
  return CString(buf);
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  if (m_pszRegistryKey) {
    // Null arguments follow WritePrivateProfileString: without an entry the whole section is
    // removed, and without a value just the entry.
    if (!lpszEntry) {
      HKEY hApp = GetAppRegistryKey();
      if (!hApp) return FALSE;
      LONG r = ::RegDeleteKeyA(hApp, lpszSection);
      ::RegCloseKey(hApp);
      // Removing something that does not exist reports FALSE here, as the registry call then
      // returns an error.
      return r == ERROR_SUCCESS;
    }
    HKEY hSection = GetSectionKey(lpszSection);
    if (!hSection) return FALSE;
    LONG r;
    if (!lpszValue)
      r = ::RegDeleteValueA(hSection, lpszEntry);
    else {
      const std::wstring value = viz_os::wide_text(lpszValue);
      // The length is in bytes and includes the terminator: "ab" is written as 6 bytes.
      r = ::RegSetValueExW(hSection, viz_os::wide_text(lpszEntry).c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    ::RegCloseKey(hSection);
    return r == ERROR_SUCCESS;
  }
  return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

// On TRUE the caller owns *ppData and frees it with delete[]. On FALSE the pointer is null and the
// count 0.
BOOL CWinApp::GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
  *ppData = nullptr;
  *pBytes = 0;
  if (m_pszRegistryKey) {
    HKEY hSection = GetSectionKey(lpszSection);
    if (!hSection) return FALSE;
    DWORD type = 0, cb = 0;
    LONG r = ::RegQueryValueExA(hSection, lpszEntry, nullptr, &type, nullptr, &cb);
    // An empty registry value still gets a one-byte buffer, so it returns TRUE with a valid
    // pointer and a count of 0. In the .ini branch an empty text gives FALSE.
    if (r == ERROR_SUCCESS && type == REG_BINARY) {
      *ppData = new BYTE[cb ? cb : 1];
      r = ::RegQueryValueExA(hSection, lpszEntry, nullptr, &type, *ppData, &cb);
      if (r == ERROR_SUCCESS) *pBytes = cb;
    }
    ::RegCloseKey(hSection);
    // The type is checked again because the second query writes it anew. If nothing was allocated,
    // the pointer is still null and delete[] does nothing.
    if (r != ERROR_SUCCESS || type != REG_BINARY) {
      delete[] * ppData;
      *ppData = nullptr;
      return FALSE;
    }
    return TRUE;
  }
  // In an .ini file binary data is hex text, two letters per byte starting at 'A'.
  CString text = GetProfileString(lpszSection, lpszEntry, nullptr);
  // Two letters make one byte, so an odd length cannot be whole data.
  if (text.IsEmpty() || text.GetLength() % 2) return FALSE;
  UINT n = static_cast<UINT>(text.GetLength() / 2);
  *ppData = new BYTE[n];
  // The high half comes first, as WriteProfileBinary writes it: "EP" gives 4 << 4 | 15, which is
  // 79.
  for (UINT i = 0; i < n; ++i)
    (*ppData)[i] =
        static_cast<BYTE>(((text[static_cast<int>(2 * i)] - 'A') << 4) | (text[static_cast<int>(2 * i + 1)] - 'A'));
  *pBytes = n;
  return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes) {
  if (m_pszRegistryKey) {
    HKEY hSection = GetSectionKey(lpszSection);
    if (!hSection) return FALSE;
    LONG r = ::RegSetValueExA(hSection, lpszEntry, 0, REG_BINARY, pData, nBytes);
    ::RegCloseKey(hSection);
    return r == ERROR_SUCCESS;
  }
  std::string text;
  for (UINT i = 0; i < nBytes; ++i) {
    // Each half of the byte becomes a letter from 'A' to 'P', so 79 (hex 4F) is written as "EP".
    text += static_cast<char>('A' + (pData[i] >> 4));
    text += static_cast<char>('A' + (pData[i] & 15));
  }
  return WriteProfileString(lpszSection, lpszEntry, text.c_str());
}

// ---- CRecentFileList ----

CRecentFileList::CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize, int nMaxDispLen)
    : m_nSize(nSize < 0 ? 0 : nSize),
      m_strSectionName(lpszSection),
      m_strEntryFormat(lpszEntryFormat),
      m_nStart(nStart),
      m_nMaxDisplayLength(nMaxDispLen) {
  m_arrNames.SetSize(m_nSize);
}

void CRecentFileList::Add(LPCSTR lpszPathName) {
  if (m_nSize == 0 || !lpszPathName || !*lpszPathName) return;
  // A separate copy is taken before entries move, so the argument may itself point at a name in
  // the list.
  const CString full = AfxFullPathName(lpszPathName);
  // An entry already in the list moves to the front; otherwise the oldest falls off.
  int i = 0;
  // Stopping one short makes the last slot the result when nothing matches. With A B C D, adding C
  // stops at 2 and gives C A B D, while adding E stops at 3 and gives E A B C.
  for (; i < m_nSize - 1; ++i)
    if (AfxComparePath(m_arrNames[i], full)) break;
  // Runs downwards so that each name is copied before its slot is overwritten.
  for (; i > 0; --i) m_arrNames[i] = m_arrNames[i - 1];
  m_arrNames[0] = full;
}

void CRecentFileList::Remove(int nIndex) {
  if (nIndex < 0 || nIndex >= m_nSize) return;
  // Closing the gap matters because UpdateMenu stops at the first empty entry and would hide the
  // names behind it.
  for (int i = nIndex; i < m_nSize - 1; ++i) m_arrNames[i] = m_arrNames[i + 1];
  m_arrNames[m_nSize - 1].Empty();
}

// nIndex must lie from 0 to m_nSize - 1. lpszCurDir is expected to end in a backslash that nCurDir
// counts: with "C:\work\" and 8, "C:\work\a.txt" shows as "a.txt", while a file in a subfolder
// keeps its full path.
BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCSTR lpszCurDir, int nCurDir,
                                     BOOL bAtLeastName) const {
  const CString& path = m_arrNames[nIndex];
  if (path.IsEmpty()) return FALSE;
  strName = path;
  // Files of the current folder show without it.
  if (lpszCurDir && nCurDir > 0 && path.GetLength() > nCurDir &&
      path.Left(nCurDir).CompareNoCase(CString(lpszCurDir, nCurDir)) == 0 && path.Find('\\', nCurDir) < 0)
    strName = path.Mid(nCurDir);
  if (m_nMaxDisplayLength > 0 && strName.GetLength() > m_nMaxDisplayLength) {
    // Keep the drive and the file name, shorten the middle.
    int slash = strName.ReverseFind('\\');
    CString file = strName.Mid(slash + 1);
    // The 4 stands for the "...\" put before the name. With a limit of 20,
    // "C:\projects\plans\house.dat" becomes "C:\...\house.dat"; with a limit of 12 and
    // bAtLeastName set, just "house.dat" remains.
    if (bAtLeastName && file.GetLength() + 4 >= m_nMaxDisplayLength) {
      strName = file;
    } else {
      int firstSlash = strName.Find('\\');
      CString head = firstSlash >= 0 ? strName.Left(firstSlash + 1) : CString();
      strName = head + "...\\" + file;
    }
  }
  return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
  CMenu* pMenu = pCmdUI->m_pMenu;
  // The placeholder's text is saved the first time, before its item is replaced by file names, so
  // that it can be shown again when the list is empty.
  if (m_strOriginal.IsEmpty() && pMenu) pMenu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
  if (m_arrNames[0].IsEmpty()) {
    if (!m_strOriginal.IsEmpty()) pCmdUI->SetText(m_strOriginal);
    pCmdUI->Enable(FALSE);
    return;
  }
  if (!pMenu) return;
  // Takes out the placeholder or the items of the last update, whose ids run upwards from m_nID;
  // otherwise each update would add another set.
  for (int i = 0; i < m_nSize; ++i) pMenu->DeleteMenu(pCmdUI->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);
  wchar_t wideDir[MAX_PATH] = {};
  const DWORD nWide = ::GetCurrentDirectoryW(MAX_PATH, wideDir);
  // If the buffer is too small, the call returns the size needed and not a length, so such a
  // result is treated as no folder.
  const std::string curDirText = viz_os::folder_with_backslash(
      nWide && nWide < MAX_PATH ? viz_os::utf8_text(std::wstring_view(wideDir, nWide)) : "");
  const char* curDir = curDirText.c_str();
  const DWORD nCurDir = static_cast<DWORD>(curDirText.size());
  int i = 0;
  for (; i < m_nSize; ++i) {
    CString name;
    if (!GetDisplayName(name, i, curDir, static_cast<int>(nCurDir))) break;
    // A single ampersand would be taken as a mnemonic mark and vanish from the name.
    name.Replace("&", "&&");
    CString text;
    // The digit is the mnemonic, taken modulo 10 to stay a single key: with m_nStart 0 the first
    // file gets 1 and the tenth gets 0.
    text.Format("&%d %s", (i + 1 + static_cast<int>(m_nStart)) % 10, static_cast<LPCSTR>(name));
    // Both counters move on together, so the items get consecutive positions and ids, and a
    // command id minus the first id gives the list index.
    pMenu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID++, text);
  }
  // Leave the index on the last item we inserted, as the caller steps on by one.
  pCmdUI->m_nIndex--;
  // The number of items has changed, so the caller's loop limit must be renewed or it would miss
  // the items after the list.
  pCmdUI->m_nIndexMax = static_cast<UINT>(pMenu->GetMenuItemCount());
  pCmdUI->m_bEnableChanged = TRUE;
}

void CRecentFileList::ReadList() {
  CWinApp* pApp = AfxGetApp();
  for (int i = 0; i < m_nSize; ++i) {
    CString entry;
    // Entry names count from 1: a format of "File%d" gives File1 for index 0. WriteList uses the
    // same numbering.
    entry.Format(m_strEntryFormat, i + 1);
    m_arrNames[i] = pApp ? pApp->GetProfileString(m_strSectionName, entry, "") : CString();
  }
}

void CRecentFileList::WriteList() {
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return;
  for (int i = 0; i < m_nSize; ++i) {
    CString entry;
    entry.Format(m_strEntryFormat, i + 1);
    // An empty slot passes null, which deletes the entry; without that, a removed file would
    // return at the next ReadList.
    pApp->WriteProfileString(m_strSectionName, entry,
                             m_arrNames[i].IsEmpty() ? nullptr : static_cast<LPCSTR>(m_arrNames[i]));
  }
}

// ---- command line ----

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) {
  if (bFlag)
    ParseParamFlag(pszParam);
  else
    ParseParamNotFlag(pszParam);
  ParseLast(bLast);
}

// The whole word is compared without regard to case, so "p" does not match "pt". An unknown flag
// is ignored.
void CCommandLineInfo::ParseParamFlag(const char* pszParam) {
  CString p(pszParam);
  if (p.CompareNoCase("pt") == 0)
    m_nShellCommand = FilePrintTo;
  else if (p.CompareNoCase("p") == 0)
    m_nShellCommand = FilePrint;
  else if (p.CompareNoCase("Unregister") == 0 || p.CompareNoCase("Unregserver") == 0)
    m_nShellCommand = AppUnregister;
  else if (p.CompareNoCase("dde") == 0)
    m_nShellCommand = FileDDE;
  else if (p.CompareNoCase("Embedding") == 0) {
    m_bRunEmbedded = TRUE;
    m_bShowSplash = FALSE;
  } else if (p.CompareNoCase("Automation") == 0) {
    m_bRunAutomated = TRUE;
    m_bShowSplash = FALSE;
  }
}

// Names are taken by position: the file first, then printer, driver and port. The last three are
// accepted only if the pt flag came before them; any other extra name is dropped.
void CCommandLineInfo::ParseParamNotFlag(const char* pszParam) {
  if (m_strFileName.IsEmpty())
    m_strFileName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
    m_strPrinterName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
    m_strDriverName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
    m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast) {
  // Waiting for the last argument lets a flag placed after the file name still choose the command.
  // A lone "a.txt" ends as FileOpen, while "a.txt /p" stays FilePrint.
  if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
  if (bLast) m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

void CWinApp::ParseArguments(CCommandLineInfo& rCmdInfo, int argc, char** argv) {
  // Starts at 1 to pass over the program name. With no further arguments ParseParam is not called
  // at all, and rCmdInfo keeps its initial values.
  for (int i = 1; i < argc; ++i) {
    const char* p = argv[i];
    BOOL bFlag = FALSE;
    if (*p == '-' || *p == '/') {
      bFlag = TRUE;
      // One mark is removed, so "--x" reaches ParseParam as the flag "-x".
      ++p;
    }
    rCmdInfo.ParseParam(p, bFlag, i == argc - 1);
  }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  // The wide command line: names outside the ANSI code page arrive as they were typed.
  std::vector<std::string> arguments = AfxCommandLineArguments();
  std::vector<char*> argv;
  // These pointers lead into the strings of arguments, which must stay alive and unchanged until
  // ParseArguments returns.
  for (std::string& a : arguments) argv.push_back(a.data());
  ParseArguments(rCmdInfo, static_cast<int>(argv.size()), argv.data());
}

// Returns the arguments as UTF-8 with the program name first, or an empty list if the command line
// cannot be split. If given, refused receives the positions in the full command line, so they
// still count the arguments left out of the result.
std::vector<std::string> AfxCommandLineArguments(std::vector<int>* refused) {
  std::vector<std::string> out;
  if (refused) refused->clear();
  int argc = 0;
  // The array and its strings come in one block, which a single LocalFree releases after the texts
  // have been converted.
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv) return out;
  for (int i = 0; i < argc; ++i) {
    const std::wstring_view arg(argv[i]);
    // An argument with a lone surrogate names nothing that UTF-8 can carry: it is left
    // out (and reported by the caller), never changed into a look-alike.
    auto text = viz_os::utf8_from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(arg.data()), arg.size()));
    if (text) {
      out.push_back(std::move(*text));
    } else if (refused) {
      refused->push_back(i);
    }
  }
  ::LocalFree(argv);
  return out;
}

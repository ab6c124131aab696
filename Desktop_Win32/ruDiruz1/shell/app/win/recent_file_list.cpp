/*
 * Rebuilds the recent-file entries of a menu whenever MFC updates the item that stands for them.
 * Old entries are removed by command ID, the stored names are shortened against the current
 * directory, labels are made for the whole set together, and the results go in with consecutive
 * IDs from the item's own.
 */
#include "shell/app/win/recent_file_list.h"

#include <string>
#include <vector>

#include "platform/viz_os/file_names.h"
#include "shell/settings/recent_file_labels.h"

namespace {

std::string current_directory() {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD n = ::GetCurrentDirectoryW(MAX_PATH, buffer);
  // Success gives a length without the terminator; 0 means failure and a larger value is the size
  // needed, and both become an empty string.
  return viz_os::folder_with_backslash(n && n < MAX_PATH ? viz_os::utf8_text(std::wstring_view(buffer, n)) : std::string());
}

}  // namespace

void Vq_recent_file_list::UpdateMenu(CCmdUI* pCmdUI) {
  CMenu* menu = pCmdUI->m_pMenu;
  if (!menu) return;
  if (m_strOriginal.IsEmpty()) menu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
  if (m_arrNames[0].IsEmpty()) {
    if (!m_strOriginal.IsEmpty()) pCmdUI->SetText(m_strOriginal);
    pCmdUI->Enable(FALSE);
    return;
  }
  // The entries go where the item is, or into the submenu the item opens.
  CMenu* target = menu->GetSubMenu(static_cast<int>(pCmdUI->m_nIndex));
  const bool in_submenu = target != nullptr;
  if (!target) target = menu;
  // The item holding the first ID can go here too; the label loop puts that ID back.
  for (int i = 0; i < m_nSize; ++i) target->RemoveMenu(pCmdUI->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);

  const std::string folder = current_directory();
  std::vector<std::string> names;
  for (int i = 0; i < m_nSize; ++i) {
    CString name;
    if (!GetDisplayName(name, i, folder.c_str(), static_cast<int>(folder.size()))) break;
    names.emplace_back(name);
  }
  const auto labels =
      recent_file_labels(names, static_cast<int>(m_nStart), [](unsigned char c) { return ::IsDBCSLeadByte(c) != FALSE; });
  UINT index = in_submenu ? 0 : pCmdUI->m_nIndex;
  for (const std::string& label : labels)
    target->InsertMenu(index++, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID++, label.c_str());
  if (!in_submenu) {
    // The caller steps on from the last entry inserted.
    pCmdUI->m_nIndex = index - 1;
    pCmdUI->m_nIndexMax = static_cast<UINT>(target->GetMenuItemCount());
  }
  // Marks the enable state as handled, so MFC does not grey the item for lack of a command
  // handler.
  pCmdUI->m_bEnableChanged = TRUE;
}

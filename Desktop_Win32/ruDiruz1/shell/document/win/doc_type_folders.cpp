#include "shell/document/win/zerivid_doc.h"

#include "dialogs/win/type_folder_dialogs.h"
#include "platform/kernel/object_model/q_store.h"

CTypeFolder* CZeriVidDoc::FindTypeFolder(std::uint32_t id) const {
  return m_pTypeFolderServer ? m_pTypeFolderServer->FindFolderById(id) : nullptr;
}

void CZeriVidDoc::OnDestroyType(kernel::qType& type) {
  if (m_pTypeFolderServer) m_pTypeFolderServer->RemoveTypeFromFolders(type);
}

void CZeriVidDoc::OnTypeNameChange(const std::string&, const std::string& new_name) {
  if (!m_pTypeFolderServer) return;
  kernel::qStore& store = m_services.archive.store();
  if (const kernel::qType* type = store.GetEntityType(new_name))
    m_pTypeFolderServer->RenameTypeInFolders(*type, new_name);
}

void CZeriVidDoc::on_type_renamed(kernel::qType&, const std::string& old_name, const std::string& new_name) {
  OnTypeNameChange(old_name, new_name);
}

void CZeriVidDoc::on_type_destroyed(kernel::qType& type) { OnDestroyType(type); }

void CZeriVidDoc::LoadTypeFolders() {
  set_type_folder_prompts(&type_folder_dialog_prompts());
  kernel::qStore& store = m_services.archive.store();
  store.resources().set_type_listener(this);
  m_pTypeFolderServer->Load();
}

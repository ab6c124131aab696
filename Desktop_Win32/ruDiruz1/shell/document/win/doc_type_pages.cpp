// The pages of types: the request set the explorer shows for a type or type
// member, and the switch that adds the old definition pages to it.
#include "platform/kernel/object_model/q_store.h"
#include "platform/vqprp/pages_set.h"
#include "shell/document/type_pages.h"
#include "shell/document/win/zerivid_doc.h"

void CZeriVidDoc::GetTypePages(const kernel::qType& type, CPagesSet& requests, std::string_view member) {
  kernel::qStore* store = document_store();
  if (!store) return;
  fill_type_pages(*store, type, member, IsOldTypePagesVisible(), requests,
                  [this](kernel::qItem& page_item, CPagesSet& set, kernel::qItem* type_item) {
                    BuildTypePages(&page_item, set, type_item, 0, std::string(), nullptr);
                  });
}

void CZeriVidDoc::BuildTypePages(kernel::qItem* item, CPagesSet& requests, kernel::qItem* type_item, int flag,
                                 const std::string& name, Page_captions* extra) {
  CPagesSet_builder::build(item, &requests, type_item, flag, name, extra);
}

void CZeriVidDoc::OnShowOldTypePages() {
  SetOldTypePagesVisible(!IsOldTypePagesVisible());
  // the explorers showing a type ask for its pages again
  RefreshUserInterface();
}

void CZeriVidDoc::OnUpdateShowOldTypePages(CCmdUI* pCmdUI) { pCmdUI->SetCheck(IsOldTypePagesVisible() ? 1 : 0); }

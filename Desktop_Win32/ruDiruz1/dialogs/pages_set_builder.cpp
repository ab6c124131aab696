#include "dialogs/pages_set_builder.h"

#include <algorithm>
#include <vector>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/ui_settings.h"

namespace {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool is_candidate(const kernel::qType& type, const kernel::SUserPageInfo& page, const CPagesSet& set) {
  const std::uint32_t flags = set.GetFlags();
  bool wanted = false;
  if (flags & CPagesSet::flag_selected)
    wanted = page.selected_mark != 0;
  else if (set.restricted)
    wanted = page.owner_id == set.owner_id;
  else if (flags & CPagesSet::flag_sheet)
    wanted = page.sheet;
  else
    wanted = page.explorer;
  if (wanted) return true;
  // built-in pages come whatever their marks
  const kernel::SUserPageInfo* info = type.GetPageInfo(page.page_id);
  return info && info->definition_id >= -99 && info->definition_id <= 0;
}

}  // namespace

int CPagesSet_builder::build(kernel::qItem* item, CPagesSet* set, h_target* source, int level,
                             const std::string& prefix, Page_captions* captions, Visited_page_items* visited) {
  if (!item || !set || item->is_deleted()) return 0;
  Visited_page_items own_visited;
  if (!visited) visited = &own_visited;
  if (!visited->insert(item).second) return 0;
  const std::string prefix2 = trimmed(prefix) + " ";

  const kernel::qType& type = item->GetType();
  std::vector<const kernel::SUserPageInfo*> pages;
  for (int p = 0; p < type.GetPagesCount(); ++p)
    if (const kernel::SUserPageInfo* page = type.GetPageInfoFromPos(p); page && is_candidate(type, *page, *set))
      pages.push_back(page);
  std::stable_sort(pages.begin(), pages.end(),
                   [](const kernel::SUserPageInfo* a, const kernel::SUserPageInfo* b) { return a->order < b->order; });

  const bool level_context = User_interface_settings::instance().nesting_level_as_page_identifier_context();
  int added = 0;
  for (const kernel::SUserPageInfo* page : pages) {
    counted_ptr<CEntityDocItem> server = CEntityDocItem::CreateItemCommunicator(item->store(), *item);
    if (!server) continue;
    const std::int64_t identifier = MakePageIdentifier(level_context ? level : 0, page->page_id);
    const std::uint32_t packed =
        (static_cast<std::uint32_t>(page->word) << 16) | (static_cast<std::uint32_t>(page->owner_id) & 0xFFFFu);
    set->AddPageExt(identifier, server.get(), page->text2, page->text1, prefix2, source, page->value,
                    page->selected_mark, page->owner_id, packed);
    if (captions) (*captions)[identifier] = prefix2 + " " + page->name;
    ++added;
  }
  if (set->GetFlags() & CPagesSet::flag_selected) set->wwwSort();
  if (added == 0) {
    counted_ptr<CEntityDocItem> server = CEntityDocItem::CreateItemCommunicator(item->store(), *item);
    set->AddPage(-1, std::string(), server.get());
  }
  return added;
}

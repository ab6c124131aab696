/*
 * Collects the pages of an item into a page set, following extra entries to the pages of other
 * items. build picks the type's pages that suit the set, merges them with the enabled extra
 * entries by order number, and adds them one by one. For an extra entry it calls expand_extra,
 * which evaluates the item the entry names and calls build again with a deeper level and a longer
 * prefix. Two sets stop repeats and cycles: the visited items passed down the recursion, and a
 * static set of expanded targets that a build at level 0 empties.
 */
#include "dialogs/pages_set_builder.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/viz_os/text_trim.h"
#include "platform/vqprp/ui_visibility_observer.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/ui_settings.h"

namespace {

struct Page_order {
  std::int32_t order;
  const kernel::SUserPageInfo* page;  // a page of the type, or
  const kernel::SInterfaceExtraServerInfo* extra;  // an extra page entry
  int nesting;                                     // the entry's level
};

// The first matching condition alone decides: a set with flag_selected looks at the mark even if
// it is also restricted to an owner, and the explorer mark counts only when nothing else applies.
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
  // Definition ids from -99 to 0 pass here, both ends included; -100 and 1 do not.
  return info && info->definition_id >= -99 && info->definition_id <= 0;
}

}  // namespace

int CPagesSet_builder::build(kernel::qItem* item, CPagesSet* set, h_target* source, int level,
                             const std::string& prefix, Page_captions* captions, Visited_page_items* visited) {
  if (!item || !set || item->is_deleted()) return 0;
  Visited_page_items own_visited;
  if (!visited) visited = &own_visited;
  // Entered before any page is added, so entries that lead back to this item end here. Such a
  // repeat returns 0 without a placeholder, as does a null or deleted item.
  if (!visited->insert(item).second) return 0;
  const std::string prefix2 = std::string(viz_os::trimmed(prefix)) + " ";
  // Nested builds never have level 0, so they keep the set. A caller that adds further items to
  // the same page set and wants earlier expansions remembered must pass another level.
  if (level == 0) expanded_redirections().clear();

  const kernel::qType& type = item->GetType();
  std::vector<Page_order> records;
  for (int p = 0; p < type.GetPagesCount(); ++p)
    if (const kernel::SUserPageInfo* page = type.GetPageInfoFromPos(p); page && is_candidate(type, *page, *set))
      records.push_back({page->order, page, nullptr, 0});
  // From level 0 the entries at positions 0 and 1 get levels 26 and 27; from level 26 the base is
  // 650 and the first entry gets 651.
  const int base = level < 1 ? 25 : 25 * level;
  for (int x = 0; x < type.GetPageExtraItemCount(); ++x) {
    const kernel::SInterfaceExtraServerInfo* entry = type.GetPageExtraItemInfo(x);
    if (entry && !entry->expression1.empty() && entry->enabled)
      records.push_back({entry->order, nullptr, entry, base + 1 + x});
  }
  // With equal order numbers the type's own pages stay ahead of extra entries, as they were pushed
  // first. An extra entry expands in place: at order 20 its pages land between those of order 10
  // and 30.
  std::stable_sort(records.begin(), records.end(),
                   [](const Page_order& a, const Page_order& b) { return a.order < b.order; });

  const bool level_context = User_interface_settings::instance().nesting_level_as_page_identifier_context();
  int added = 0;
  for (const Page_order& record : records) {
    if (record.extra) {
      added += expand_extra(*item, *record.extra, record.nesting, *set, source, prefix2, captions, *visited);
      continue;
    }
    const kernel::SUserPageInfo* page = record.page;
    counted_ptr<CEntityDocItem> server = CEntityDocItem::CreateItemCommunicator(item->store(), *item);
    if (!server) continue;
    const std::int64_t identifier = MakePageIdentifier(level_context ? level : 0, page->page_id);
    // The word goes into the upper half and the low 16 bits of the owner into the lower: word 2
    // and owner 5 give 0x00020005.
    const std::uint32_t packed =
        (static_cast<std::uint32_t>(page->word) << 16) | (static_cast<std::uint32_t>(page->owner_id) & 0xFFFFu);
    set->AddPageExt(identifier, server.get(), page->text2, page->text1, prefix2, source, page->value,
                    page->selected_mark, page->owner_id, packed);
    if (captions) (*captions)[identifier] = prefix2 + " " + page->name;
    ++added;
  }
  if (set->GetFlags() & CPagesSet::flag_selected) set->wwwSort();
  // The placeholder is not counted, so the result stays 0 and a calling build still sees that this
  // item brought no pages.
  if (added == 0) {
    counted_ptr<CEntityDocItem> server = CEntityDocItem::CreateItemCommunicator(item->store(), *item);
    set->AddPage(-1, std::string(), server.get());
  }
  return added;
}

int CPagesSet_builder::expand_extra(kernel::qItem& item, const kernel::SInterfaceExtraServerInfo& entry, int nesting,
                                    CPagesSet& set, h_target* source, const std::string& prefix2,
                                    Page_captions* captions, Visited_page_items& visited) {
  counted_ptr<CEntityDocItem> communicator = CEntityDocItem::CreateItemCommunicator(item.store(), item);
  if (!communicator) return 0;
  auto observer = std::make_shared<CUIVisibilityObserver>(nullptr, nullptr, communicator.get(), entry.expression2,
                                                          entry.expression1, source);
  // The set gets the observer before visibility is checked, so it also receives those of entries
  // that are hidden now.
  set.AddPageRedirectionInfo(observer);
  if (!observer->IsVisible()) return 0;
  // Items have no owner types here: with or without the keep-item flag the
  // target is the item the entry names.
  kernel::qItem* target = nullptr;
  // The expression may yield a document item wrapping the entity or the entity itself. A null
  // result fails both casts and ends at the check below.
  h_target* server = observer->GetEvaluatedServer();
  if (auto* doc_item = dynamic_cast<CEntityDocItem*>(server))
    target = doc_item->GetQItem();
  else
    target = dynamic_cast<kernel::qItem*>(server);
  if (!target || target == &item || target->is_deleted() || &target->store() != &item.store()) return 0;
  if (!expanded_redirections().insert(target).second) return 0;
  std::string caption;
  if (!entry.caption.empty()) {
    variant value;
    if (communicator->Evaluate(value, entry.caption, 0x40)) {
      // A caption that cannot be turned into text is left empty; the pages are still added, just
      // without that part of the prefix.
      try {
        caption = value.to_string().str();
      } catch (const std::exception&) {
        caption.clear();
      }
    }
  }
  return build(target, &set, source, nesting, prefix2 + caption, captions, &visited);
}

Visited_page_items& CPagesSet_builder::expanded_redirections() {
  static Visited_page_items expanded;
  return expanded;
}

#pragma once
// Fills a page set with the pages an item's type defines, in their order,
// those of the sheet's context (or of the set's owner, or its marked pages),
// and the pages of further items its extra page entries name.
//
// The page-set builder (`CPagesSet_builder::build`: an item type's pages of the sheet's context, in
// order, among them the pages of the items its extra page entries name, through a
// `CUIVisibilityObserver` each, with the entry's caption as prefix, each item once per build; the
// item's own page -1 when none).

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>

#include "platform/vqprp/pages_set.h"

class h_target;
namespace kernel {
class qItem;
struct SInterfaceExtraServerInfo;
}  // namespace kernel

using Page_captions = std::map<std::int64_t, std::string>;
using Visited_page_items = std::unordered_set<const kernel::qItem*>;

class CPagesSet_builder {
public:
  // Answers the number of pages this call added (a placeholder page -1 when none).
  static int build(kernel::qItem* item, CPagesSet* set, h_target* source, int level, const std::string& prefix,
                   Page_captions* captions, Visited_page_items* visited = nullptr);

private:
  // The pages of the item an extra entry names, once per top-level build.
  static int expand_extra(kernel::qItem& item, const kernel::SInterfaceExtraServerInfo& entry, int nesting,
                          CPagesSet& set, h_target* source, const std::string& prefix2, Page_captions* captions,
                          Visited_page_items& visited);
  // The items expanded through extra entries since the last top-level build.
  static Visited_page_items& expanded_redirections();
};

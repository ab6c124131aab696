#pragma once
// The pages of a type, or of one member of it, as the project document lists
// them: built-in definition pages by negative number, then the pages the
// repository defines for the item that stands for the type.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class CPagesSet;
namespace kernel {
class qItem;
class qStore;
class qType;
}  // namespace kernel

namespace type_pages {
// Built-in pages (negative page numbers).
inline constexpr std::int32_t old_member_attribute = -2, old_type = -3, old_member_value = -4, old_member_target = -6,
                              old_member_flags = -11;
inline constexpr std::int32_t general = -7, attributes = -8, inheritance = -12, icon = -22, pages = -26, methods = -27;
// The page of the item itself (the page set's placeholder).
inline constexpr std::int32_t item_page = -1;
}  // namespace type_pages

struct Type_page_plan {
  std::vector<std::int32_t> requests;
  // The built-in pages and the repository's pages are those of the member's referenced type.
  bool referenced_type = false;
};

// What a member asks for: `found` false for the type itself, else the member's
// kind (`member_kind`) and, for an attribute, its kernel kind.
[[nodiscard]] Type_page_plan plan_type_pages(bool found, long kind, std::uint32_t attribute_kind, bool old_visible);

// Adds the repository's pages of a page item (the document's BuildTypePages):
// the page item, the set, the type's own item.
using Type_page_builder = std::function<void(kernel::qItem& page_item, CPagesSet& requests, kernel::qItem* type_item)>;
// `CPagesSet_builder::build` at level 0 with no prefix and no captions.
void build_repository_type_pages(kernel::qItem& page_item, CPagesSet& requests, kernel::qItem* type_item);

// Fills the request set for a type or one of its members (empty: the type):
// the planned built-in pages, then the repository pages of the page item; with
// more than one page the item's own page is selected.
void fill_type_pages(kernel::qStore& store, const kernel::qType& type, std::string_view member, bool old_visible,
                     CPagesSet& requests, const Type_page_builder& build = build_repository_type_pages);

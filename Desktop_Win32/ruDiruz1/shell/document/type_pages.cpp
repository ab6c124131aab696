/*
 * Chooses the property pages for a type or one of its members and adds them to a page set. Looking
 * up the member name gives a kind, a planning step without side effects turns that into page
 * numbers, and the filling step adds those before the repository's pages.
 */
#include "shell/document/type_pages.h"

#include "dialogs/pages_set_builder.h"
#include "dialogs/type_doc_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/vqprp/pages_set.h"

namespace {

constexpr std::int32_t type_pages_value[] = {type_pages::general, type_pages::attributes, type_pages::inheritance,
                                       type_pages::icon, type_pages::pages};
constexpr std::int32_t old_member_pages[] = {type_pages::old_member_attribute, type_pages::old_member_value,
                                            type_pages::old_member_target, type_pages::old_member_flags};

void type_requests(std::vector<std::int32_t>& out, bool old_visible) {
  if (old_visible) out.push_back(type_pages::old_type);
  for (std::int32_t page : type_pages_value) out.push_back(page);
}

bool is_reference(std::uint32_t attribute_kind) { return attribute_kind >= 258 && attribute_kind <= 260; }

}  // namespace

// The order of the requests is the order in which pages are added. An attribute of kind 259 with
// old pages visible gives -2, -4, -6, -11, then -3, -7, -8, -12, -22, -26; one of kind 5 with them
// hidden gives none.
Type_page_plan plan_type_pages(bool found, long kind, std::uint32_t attribute_kind, bool old_visible) {
  using namespace type_pages;
  Type_page_plan plan;
  // An unknown member name also lands here and is treated as the type itself.
  if (!found) {
    type_requests(plan.requests, old_visible);
    plan.requests.push_back(methods);
  } else if (kind == kernel::member_kind::attribute) {
    if (old_visible)
      for (std::int32_t page : old_member_pages) plan.requests.push_back(page);
    if (is_reference(attribute_kind)) {
      plan.referenced_type = true;
      type_requests(plan.requests, old_visible);
    }
  } else if (kind == kernel::member_kind::base_type) {
    type_requests(plan.requests, old_visible);
  } else if (kind == kernel::member_kind::method) {
    plan.requests.push_back(methods);
  }
  return plan;
}

void build_repository_type_pages(kernel::qItem& page_item, CPagesSet& requests, kernel::qItem* type_item) {
  CPagesSet_builder::build(&page_item, &requests, type_item, 0, std::string(), nullptr);
}

void fill_type_pages(kernel::qStore& store, const kernel::qType& type, std::string_view member, bool old_visible,
                     CPagesSet& requests, const Type_page_builder& build) {
  long kind = 0, index = -1;
  const bool found = type.Lookup(member, kind, index);
  // The index is used only after an attribute was found; it starts at -1, which the cast would
  // turn into a huge number.
  const std::uint32_t attribute_kind =
      found && kind == kernel::member_kind::attribute ? type.GetAttributeKind(static_cast<std::size_t>(index)) : 0;
  const Type_page_plan plan = plan_type_pages(found, kind, attribute_kind, old_visible);
  for (std::int32_t page : plan.requests) requests.AddPage(page, std::string());

  kernel::qItem* type_item = find_type_item(store, type);
  kernel::qItem* page_item = type_item;
  if (plan.referenced_type) {
    const kernel::qType* target = type.target_of(static_cast<std::size_t>(index));
    // When the target cannot be resolved the repository pages are left out, while the built-in
    // ones added above stay.
    page_item = target ? find_type_item(store, *target) : nullptr;
  }
  if (page_item && build) build(*page_item, requests, type_item);
  if (requests.GetCount() > 1) requests.SelectPage(MakePageIdentifier(0, type_pages::item_page));
}

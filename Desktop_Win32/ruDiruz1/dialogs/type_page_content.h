#pragma once
// What the built-in definition pages of a type or type member show: a caption
// and rows of name and value, read from the type's definition.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kernel {
class qStore;
class qType;
}  // namespace kernel

using Page_rows = std::vector<std::pair<std::string, std::string>>;

// The tab caption of a built-in page; empty for a page number that is none.
[[nodiscard]] std::string builtin_type_page_caption(std::int32_t page_id);

// The type whose definition the built-in pages of a member show: the referenced
// type of a reference or collection attribute, the base type a base-type member
// names, else the type itself; null for a reference to items of any type.
[[nodiscard]] const kernel::qType* definition_type_of(const kernel::qType& type, std::string_view member);

// The rows of a built-in page for a type (member empty) or one of its members.
[[nodiscard]] Page_rows builtin_type_page_rows(std::int32_t page_id, const kernel::qStore& store,
                                               const kernel::qType& type, std::string_view member);

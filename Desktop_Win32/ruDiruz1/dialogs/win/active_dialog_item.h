#pragma once
// What a script asks of the active repository dialog or page: the modal
// repository dialog open now, else the active page of the modal entity sheet
// or, without one, of the document's property explorer.

#include <optional>

#include "platform/kernel/basic/basic_value.h"

class iStore_document;

namespace active_dialog_query {
inline constexpr int context_value = 0;  // the definition's context value
inline constexpr int item = 1;           // the item its server shows
inline constexpr int client_width = 2;   // pixels
inline constexpr int client_height = 3;
}  // namespace active_dialog_query

// The value asked for; none when there is no such dialog or page, its
// definition is missing (what 0), it shows no item (what 1) or `what` is
// none of the four.
[[nodiscard]] std::optional<basic_value> get_active_dialog_item(iStore_document* document, int what);

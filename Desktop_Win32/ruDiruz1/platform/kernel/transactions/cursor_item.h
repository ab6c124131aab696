// The cursor item's state per document (known by its address, never read
// here): the two Basic statements run when the cursor item changes, whether
// the context toolbar's extra section is shown, and a refresh asked of the
// windows that follow the cursor item. Used on the main user-interface
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/kernel/object_model/q_value.h"

namespace kernel::cursor_item {

// `leave` runs with self the item the cursor leaves, `enter` with self the
// item it moves to (an empty text runs nothing).
void SetCursorChangeExpr(const void* document, std::string leave, std::string enter);
// The document closes: its statements and states go.
void ResetCursorChangeExpr(const void* document);
[[nodiscard]] std::pair<std::string, std::string> GetCursorChangeExpr(const void* document);
// The context toolbar's extra section (hidden until shown).
[[nodiscard]] bool IsMoreSectionVisible(const void* document);
void SetMoreSectionVisible(const void* document, bool shown);
// The windows that follow the cursor item are told again `delay_ms` after
// `now` (the focus activation's entries, even when the item stays; an
// activation due sooner keeps its time); with `full` the enter statement
// also runs again on the item at the first idle step after that.
void InvalidateUI(const void* document, bool full, std::uint32_t delay_ms, std::uint32_t now);
// Runs a statement with self the item of that id (the document finds it;
// an item gone runs nothing).
using Statement_runner = std::function<void(const Item_id& self, const std::string& statement)>;
// The idle step: when the cursor item differs from the one the last step
// saw, the leave statement runs on the old one and the enter statement on
// the new one; a full refresh that has come due runs the enter statement
// again. Answers how many statements ran.
int ProcessOnIdle(const void* document, std::uint32_t now, const Statement_runner& run);

}  // namespace kernel::cursor_item

// The usage statistics' view of a project store: its "UserOperation" and
// "UserOperationStatus" items, and the document's Basic for the status texts.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "script/system_objects/operation_statistics.h"

namespace user_operation_names {
inline constexpr std::string_view operation_type = "UserOperation";
inline constexpr std::string_view status_type = "UserOperationStatus";
inline constexpr std::int32_t submenu_header_kind = 30;
}  // namespace user_operation_names

// A property value as a long: integers directly, texts by their decimal number,
// numbers by their own conversion, anything else 0.
[[nodiscard]] std::int32_t operation_long_of(const kernel::Property_value& value);

// The operations of a store are its "UserOperation" items, an operation's id
// being its "Id" (the item's instance number when it has none), as the
// kernel's menus number them. No operation has an owner type (0), operations
// count as run from a menu (execute mode 1), and the statistics see no shown
// set and no context operations of the menus.
class Store_operation_source final : public iOperation_source {
public:
  explicit Store_operation_source(iStore_document& document) noexcept : m_document(&document) {}

  // The "UserOperation" item of an id, or null.
  [[nodiscard]] kernel::qItem* operation_item(std::int32_t id) const;

  std::optional<Operation_item> find_operation(std::int32_t id) override;
  std::int32_t owner_type_id(std::int32_t) override { return 0; }
  std::int32_t execute_mode() override { return 1; }
  std::vector<Shown_operation> last_shown_set() override { return {}; }
  std::vector<Context_operation> context_operations() override { return {}; }
  std::int32_t evaluate_long(const Context_operation& entry, std::string_view text, int flags) override;
  std::string evaluate_text(const Context_operation& entry, std::string_view text, int flags) override;
  bool has_status_type() override;
  void create_status_item(const Status_item& item) override;
  std::vector<std::pair<std::int32_t, std::int32_t>> status_items() override;

private:
  iStore_document* m_document;
};

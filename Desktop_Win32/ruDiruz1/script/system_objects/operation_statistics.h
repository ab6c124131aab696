// The usage statistics of user operations: which operations a user runs, so
// that a compact context toolbar shows those run often enough and leaves the
// others out. One COperationStatistics per project document; scripts reach it
// through the system object, and it travels as a block of bytes that a script
// keeps in a memory property of a store item.
//
// The usage statistics of user operations (`COperationStatistics`: promotion after a number of
// runs, demotion after offers not taken, display modes, the recent operations per type, the
// "UserOperationStatus" items, the saved block of version 1 that a script keeps in a memory
// property) and their view of a project store (`Store_operation_source`: "UserOperation" items by
// "Id" (else instance number), their "Flags" and sub-menu headers); portable. The kernel's menus
// of user operations (platform/kernel/binding/user_operations.h) tell each run; the statistics
// see no owner types, no shown set and no context operations of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The flags word of an operation's statistics.
namespace operation_stat_flags {
inline constexpr std::int32_t status_mask = 0x7;  // the display mode (the status key)
inline constexpr std::int32_t always_shown = 0x1;
inline constexpr std::int32_t adaptive = 0x4;  // the mode of an operation the statistics do not know
inline constexpr std::int32_t promoted = 0x10;
inline constexpr std::int32_t demoted = 0x20;
// The flags of an operation the store does not know, as IsCollapsed reads them.
inline constexpr std::int32_t unknown_operation = 0x2;
}  // namespace operation_stat_flags

struct SOperationStat {
  std::int32_t flags = operation_stat_flags::adaptive;
  std::int32_t life = 0;
  std::int32_t hits = 0;
  friend bool operator==(const SOperationStat&, const SOperationStat&) = default;
};

// The operations recently run on items of one type, newest first.
class CTypeRecentOperations {
public:
  static constexpr std::size_t capacity = 5;

  explicit CTypeRecentOperations(std::int32_t owner_type) noexcept : m_owner_type(owner_type) {}
  [[nodiscard]] std::int32_t owner_type() const noexcept { return m_owner_type; }
  // Moves the id to the front, or puts it there; the oldest beyond the capacity goes.
  void Add(std::int32_t operation);
  [[nodiscard]] bool Contains(std::int32_t operation) const;
  [[nodiscard]] const std::vector<std::int32_t>& operations() const noexcept { return m_operations; }

private:
  std::int32_t m_owner_type;
  std::vector<std::int32_t> m_operations;
};

// The operations handled in one RecordUsage pass.
using Operation_usage_pass = std::unordered_set<std::int32_t>;

// An entry of the context operations a menu would offer, as the status items
// are built from it.
struct Context_operation {
  bool has_item = false;      // false: a separator
  bool group_header = false;  // its "KindKey" is 0
  std::int32_t id = 0;
  std::int32_t upper_operation_id = 0;  // "UpperOperationId" of its item
  // The Basic text that yields the operation's item (the T of the texts below).
  std::string item_expression;
};

// What the statistics ask of the store and of the menus that offer operations.
class iOperation_source {
public:
  virtual ~iOperation_source() = default;

  // The store's "UserOperation" item of an id, as far as the statistics read it.
  struct Operation_item {
    std::int32_t flags = 0;  // its "Flags"
    // The id of its "UpperOperation" when that is a sub-menu header (KindKey 30), else none.
    std::optional<std::int32_t> submenu_header;
  };
  [[nodiscard]] virtual std::optional<Operation_item> find_operation(std::int32_t id) = 0;
  [[nodiscard]] virtual std::int32_t owner_type_id(std::int32_t id) = 0;
  // Non-zero while operations are run from a menu: only then is a run recorded.
  [[nodiscard]] virtual std::int32_t execute_mode() = 0;

  // An operation of the set the user last saw.
  struct Shown_operation {
    std::int32_t id = 0;
    bool has_item = false;
    std::int32_t state = 0;  // 0: offered and enabled
  };
  [[nodiscard]] virtual std::vector<Shown_operation> last_shown_set() = 0;

  // The context operations, in display order (separators included).
  [[nodiscard]] virtual std::vector<Context_operation> context_operations() = 0;
  // A Basic text evaluated on an entry's item: as a long, or as text.
  [[nodiscard]] virtual std::int32_t evaluate_long(const Context_operation& entry, std::string_view text,
                                                   int flags) = 0;
  [[nodiscard]] virtual std::string evaluate_text(const Context_operation& entry, std::string_view text, int flags) = 0;

  // The "UserOperationStatus" items: whether the store knows the type, making one,
  // and the (OperationId, StatusKey) of every one.
  struct Status_item {
    std::int32_t operation_id = 0;
    std::string caption;
    std::int32_t icon_key = 0;
    std::int32_t status_key = 0;
    std::int32_t upper_operation_id = 0;
  };
  [[nodiscard]] virtual bool has_status_type() = 0;
  virtual void create_status_item(const Status_item& item) = 0;
  [[nodiscard]] virtual std::vector<std::pair<std::int32_t, std::int32_t>> status_items() = 0;
};

// Why a saved block of statistics was refused.
struct Operation_statistics_load {
  bool ok = true;
  std::string error;
};

class COperationStatistics {
public:
  static constexpr std::int32_t blob_version = 1;
  static constexpr std::size_t blob_header_size = 28;  // version, five settings, count
  static constexpr std::size_t blob_entry_size = 16;
  static constexpr int settings_count = 5;
  // The state text's answer for an operation that is hidden.
  static constexpr std::int32_t hidden_state = 2;

  explicit COperationStatistics(iOperation_source& source);
  COperationStatistics(const COperationStatistics&) = delete;
  COperationStatistics& operator=(const COperationStatistics&) = delete;

  // Forgets usage and recent lists; the settings stay.
  void Clear();

  // Records the operation as run, when the menus say operations are run from them.
  // True when it was recorded.
  bool OnOperationExecuted(std::int32_t operation);
  // pass null: a new pass.
  void RecordUsage(std::int32_t operation, bool run, bool with_shown_set, Operation_usage_pass* pass = nullptr);
  // The statistics of an operation; false (and the defaults) for one that neither
  // the statistics nor the store know.
  bool Lookup(std::int32_t operation, SOperationStat& out);
  // True when the compact context toolbar leaves the operation out.
  [[nodiscard]] bool IsCollapsed(std::int32_t operation);
  // The context toolbar names each operation it considers; nothing is kept.
  void NoteOperation(std::int32_t) noexcept {}
  // True when the operation is among the recent ones of its owner type.
  [[nodiscard]] bool IsRecent(std::int32_t operation);

  // One "UserOperationStatus" item per offered operation; their status written back.
  void BuildOperationStatusItems();
  void ApplyOperationStatusItems();

  // Settings 0 to 4 (0 for another index); the write takes the low byte of the first
  // value and each other value that is not -1.
  [[nodiscard]] std::int32_t GetSetting(int index) const noexcept;
  void SetSettings(std::int32_t enabled, std::int32_t setting1, std::int32_t promotion_life, std::int32_t setting3,
                   std::int32_t hit_threshold) noexcept;

  // The saved block: version 1, the settings, the usage entries.
  [[nodiscard]] std::vector<std::uint8_t> Save() const;
  // An empty block changes nothing; a damaged one is refused and changes nothing.
  Operation_statistics_load Load(std::span<const std::uint8_t> block);

  [[nodiscard]] std::int32_t LastReportedOperation() const noexcept { return m_last_reported; }
  [[nodiscard]] std::size_t usage_count() const noexcept { return m_usage.size(); }
  [[nodiscard]] const CTypeRecentOperations* recent_of(std::int32_t owner_type) const;

  // The hash bucket of an id in the usage map, whose order the saved entries follow.
  static constexpr std::uint32_t hash_buckets = 17;
  [[nodiscard]] static std::uint32_t BucketOf(std::int32_t id) noexcept {
    return (static_cast<std::uint32_t>(id) >> 4) % hash_buckets;
  }

private:
  struct Usage {
    SOperationStat stat;
    std::uint64_t added = 0;  // newer entries come first in their bucket
  };
  void store(std::int32_t id, const SOperationStat& stat);
  // The state text of an entry: 2 when the operation is hidden.
  [[nodiscard]] std::int32_t StateOf(const Context_operation& entry);
  void BuildStatusItem(const Context_operation& entry);

  iOperation_source* m_source;
  std::int32_t m_enabled = 0;
  std::int32_t m_setting1 = 1;
  std::int32_t m_promotion_life = 50;
  std::int32_t m_setting3 = 5;
  std::int32_t m_hit_threshold = 3;
  std::unordered_map<std::int32_t, Usage> m_usage;
  std::uint64_t m_next_added = 0;
  std::int32_t m_last_reported = 0;
  std::map<std::int32_t, CTypeRecentOperations> m_recent;
};

// The Basic texts the status items are made with, T being an entry's item expression.
[[nodiscard]] std::string operation_state_text(std::string_view item_expression);
[[nodiscard]] std::string operation_caption_text(std::string_view item_expression);
// Every double quote doubled.
[[nodiscard]] std::string double_quotes(std::string_view text);

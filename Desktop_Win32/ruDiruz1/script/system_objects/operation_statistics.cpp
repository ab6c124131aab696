/*
 * Learns which operations the user runs and decides from that which ones a menu collapses. Each
 * execution starts a pass that credits the operation and its submenu header and ages the other
 * operations shown beside it; promotion and demotion follow from these counts. The status items
 * are a second route: they are built from the flags, and their status is later written back into
 * the same usage map. Usage and settings are saved as one binary block, while the recent lists
 * last only for the session.
 */
#include "script/system_objects/operation_statistics.h"

#include <algorithm>

namespace {

namespace F = operation_stat_flags;

// The evaluation flags of the status texts.
constexpr int eval_plain = 32;
constexpr int eval_icon_expression = 16;

// Writes the low byte first, whatever the machine's order: 258 becomes 2, 1, 0, 0.
void put_i32(std::vector<std::uint8_t>& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(u >> shift));
}

// The inverse of put_i32. It does not check the length, so four bytes from `at` must exist; Load
// makes sure of that beforehand.
std::int32_t get_i32(std::span<const std::uint8_t> in, std::size_t at) {
  std::uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | in[at + static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(u);
}

}  // namespace

// Newest first and without duplicates: a repeated operation moves to the front, and the oldest
// drops off the end beyond the capacity.
void CTypeRecentOperations::Add(std::int32_t operation) {
  std::erase(m_operations, operation);
  m_operations.insert(m_operations.begin(), operation);
  if (m_operations.size() > capacity) m_operations.resize(capacity);
}

bool CTypeRecentOperations::Contains(std::int32_t operation) const {
  return std::find(m_operations.begin(), m_operations.end(), operation) != m_operations.end();
}

std::string double_quotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out;
}

// Builds an expression for the source to evaluate. The null test comes first, so a missing item
// yields the hidden state and EvalState is not asked about it.
std::string operation_state_text(std::string_view t) {
  std::string s = "if ";
  s.append(t);
  s += "= null then CS_HIDDEN else self.EvalState(";
  s.append(t);
  s += ") end if";
  return s;
}

std::string operation_caption_text(std::string_view t) {
  std::string s = "self.GetDisplayString4Item(";
  s.append(t);
  s += ")";
  return s;
}

// The source is kept by pointer and must outlive this object.
COperationStatistics::COperationStatistics(iOperation_source& source) : m_source(&source) {}

// The settings and the running insertion number stay as they are.
void COperationStatistics::Clear() {
  m_usage.clear();
  m_recent.clear();
  m_last_reported = 0;
}

bool COperationStatistics::OnOperationExecuted(std::int32_t operation) {
  // Noted even when the execute mode is 0 and the run is not counted.
  m_last_reported = operation;
  if (m_source->execute_mode() == 0) return false;
  RecordUsage(operation, true, true, nullptr);
  return true;
}

void COperationStatistics::store(std::int32_t id, const SOperationStat& stat) {
  auto [it, added] = m_usage.try_emplace(id);
  // The insertion number is given once and survives later updates; Save orders by it.
  if (added) it->second.added = m_next_added++;
  it->second.stat = stat;
}

// `pass` holds the operations already counted for one execution. The recursive calls share it, so
// each operation counts once and a loop of submenu headers ends.
void COperationStatistics::RecordUsage(std::int32_t operation, bool run, bool with_shown_set,
                                       Operation_usage_pass* pass) {
  Operation_usage_pass own;
  if (!pass) pass = &own;
  if (!pass->insert(operation).second) return;

  SOperationStat s;
  Lookup(operation, s);
  const std::int32_t owner = m_source->owner_type_id(operation);
  // With a threshold of 3 and a promotion life of 5, the third run promotes: hits return to 0 and
  // life becomes 5. Each later run adds one to life, and each pass in which the operation is shown
  // but not run takes one away. Five such passes without a run bring life to 0 and demote it. An
  // entry not yet promoted loses a hit instead, down to 0.
  if (run) {
    if (s.flags & F::promoted) {
      ++s.life;
    } else if (++s.hits >= m_hit_threshold) {
      if ((s.flags & F::status_mask) == 0) s.flags = F::adaptive;
      s.flags = (s.flags & ~F::demoted) | F::promoted;
      s.hits = 0;
      s.life = m_promotion_life;
    }
    m_recent.try_emplace(owner, owner).first->second.Add(operation);
  } else if (s.flags & F::promoted) {
    if (--s.life <= 0) {
      s.hits = 0;
      s.flags = (s.flags & ~F::promoted) | F::demoted;
    }
  } else {
    if ((s.flags & F::status_mask) == 0) s.flags = F::adaptive;
    if (s.hits > 0) --s.hits;
  }
  // `s` is a copy, so the counts take effect only here.
  store(operation, s);

  // The header counts as run, and before the shown set is walked: if it is itself among the shown
  // operations, the pass already holds it and it is not aged.
  if (const auto item = m_source->find_operation(operation); item && item->submenu_header)
    RecordUsage(*item->submenu_header, true, false, pass);
  if (with_shown_set) {
    for (const auto& shown : m_source->last_shown_set()) {
      if (!shown.has_item || shown.state != 0 || shown.id == operation) continue;
      // Only operations of the same owner type compete with the one that was run.
      if (m_source->owner_type_id(shown.id) != owner) continue;
      RecordUsage(shown.id, false, false, pass);
    }
  }
}

// Not a pure query: an operation the source knows gets an entry on its first lookup, which Save
// will then write. For an unknown one `out` is reset and nothing is stored.
bool COperationStatistics::Lookup(std::int32_t operation, SOperationStat& out) {
  if (const auto it = m_usage.find(operation); it != m_usage.end()) {
    out = it->second.stat;
    return true;
  }
  out = SOperationStat{};
  const auto item = m_source->find_operation(operation);
  if (!item) return false;
  if (item->flags & 0x200) out.flags = F::always_shown;
  store(operation, out);
  return true;
}

// With the feature off nothing collapses. Otherwise an operation stays visible when it is always
// shown, or both adaptive and promoted, so a new one starts out collapsed.
bool COperationStatistics::IsCollapsed(std::int32_t operation) {
  if (m_enabled == 0) return false;
  SOperationStat s;
  const std::int32_t flags = Lookup(operation, s) ? s.flags : F::unknown_operation;
  if (flags & F::always_shown) return false;
  return !((flags & F::adaptive) && (flags & F::promoted));
}

bool COperationStatistics::IsRecent(std::int32_t operation) {
  const auto it = m_recent.find(m_source->owner_type_id(operation));
  return it != m_recent.end() && it->second.Contains(operation);
}

// The pointer leads into the map and must not be kept across Clear or Load.
const CTypeRecentOperations* COperationStatistics::recent_of(std::int32_t owner_type) const {
  const auto it = m_recent.find(owner_type);
  return it == m_recent.end() ? nullptr : &it->second;
}

std::int32_t COperationStatistics::StateOf(const Context_operation& entry) {
  return m_source->evaluate_long(entry, operation_state_text(entry.item_expression), eval_plain);
}

void COperationStatistics::BuildStatusItem(const Context_operation& entry) {
  // Hidden entries leave before their caption and icon are evaluated.
  if (StateOf(entry) == hidden_state) return;
  iOperation_source::Status_item item;
  item.operation_id = entry.id;
  item.caption =
      double_quotes(m_source->evaluate_text(entry, operation_caption_text(entry.item_expression), eval_plain));
  // An operation with an icon expression gets an icon for the particular item, any other the
  // operation's own icon.
  if (!m_source->evaluate_text(entry, "self.IconExpr", eval_icon_expression).empty())
    item.icon_key = m_source->evaluate_long(entry, "self.GetIconKey4Item (" + entry.item_expression + ")", eval_plain);
  else
    item.icon_key = m_source->evaluate_long(entry, "self.GetContextOperationIcon()", eval_plain);
  SOperationStat s;
  Lookup(entry.id, s);
  item.status_key = s.flags & F::status_mask;
  item.upper_operation_id = entry.upper_operation_id;
  if (m_source->has_status_type()) m_source->create_status_item(item);
}

// A hidden group header hides what follows it until an entry without an item or the next header.
// For hidden header, A, B, separator, C, only C gets a status item. Headers themselves get none.
void COperationStatistics::BuildOperationStatusItems() {
  bool hidden_group = false;
  for (const Context_operation& entry : m_source->context_operations()) {
    if (!entry.has_item) {
      hidden_group = false;
    } else if (entry.group_header) {
      hidden_group = StateOf(entry) == hidden_state;
    } else if (!hidden_group) {
      BuildStatusItem(entry);
    }
  }
}

void COperationStatistics::ApplyOperationStatusItems() {
  if (!m_source->has_status_type()) return;
  for (const auto& [id, status] : m_source->status_items()) {
    SOperationStat s;
    Lookup(id, s);
    // Replaces the status bits alone; the remaining flags, hits and life are kept.
    s.flags = (s.flags & ~F::status_mask) | status;
    store(id, s);
  }
}

std::int32_t COperationStatistics::GetSetting(int index) const noexcept {
  switch (index) {
    case 0:
      return m_enabled;
    case 1:
      return m_setting1;
    case 2:
      return m_promotion_life;
    case 3:
      return m_setting3;
    case 4:
      return m_hit_threshold;
    default:
      return 0;
  }
}

void COperationStatistics::SetSettings(std::int32_t enabled, std::int32_t setting1, std::int32_t promotion_life,
                                       std::int32_t setting3, std::int32_t hit_threshold) noexcept {
  // Only the low byte counts, so 256 switches the feature off. This argument is always applied,
  // whereas -1 leaves any of the others unchanged.
  m_enabled = enabled & 0xFF;
  if (setting1 != -1) m_setting1 = setting1 != 0 ? 1 : 0;
  if (promotion_life != -1) m_promotion_life = promotion_life;
  if (setting3 != -1) m_setting3 = setting3;
  if (hit_threshold != -1) m_hit_threshold = hit_threshold;
}

std::vector<std::uint8_t> COperationStatistics::Save() const {
  // The map's order: bucket by bucket, the newest entry of a bucket first.
  std::vector<std::pair<std::int32_t, const Usage*>> entries;
  entries.reserve(m_usage.size());
  for (const auto& [id, usage] : m_usage) entries.emplace_back(id, &usage);
  // Sorting makes the block independent of the container's own iteration order. Insertion numbers
  // differ between entries, so the order is fully determined.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const auto ba = BucketOf(a.first), bb = BucketOf(b.first);
    return ba != bb ? ba < bb : a.second->added > b.second->added;
  });

  std::vector<std::uint8_t> out;
  // Seven header numbers of 4 bytes, then 16 bytes for each entry: three entries take 28 + 48 = 76
  // bytes. The hit threshold goes before setting 3, unlike in GetSetting's numbering, and Load
  // relies on that order.
  out.reserve(blob_header_size + blob_entry_size * entries.size());
  put_i32(out, blob_version);
  put_i32(out, m_enabled);
  put_i32(out, m_setting1);
  put_i32(out, m_promotion_life);
  put_i32(out, m_hit_threshold);
  put_i32(out, m_setting3);
  put_i32(out, static_cast<std::int32_t>(entries.size()));
  for (const auto& [id, usage] : entries) {
    put_i32(out, id);
    put_i32(out, usage->stat.hits);
    put_i32(out, usage->stat.life);
    put_i32(out, usage->stat.flags);
  }
  return out;
}

Operation_statistics_load COperationStatistics::Load(std::span<const std::uint8_t> block) {
  // An empty block is accepted and leaves statistics and settings untouched.
  if (block.empty()) return {};
  // Checked whole before anything changes: a short block would end the read half-way.
  if (block.size() < blob_header_size)
    return {false, "The saved operation statistics are too short (" + std::to_string(block.size()) + " bytes)."};
  const std::int32_t count = get_i32(block, 24);
  const std::size_t room = (block.size() - blob_header_size) / blob_entry_size;
  // The sign is tested before the cast, which would turn a negative count into a huge one. Bytes
  // left over after the last entry are tolerated.
  if (count < 0 || static_cast<std::size_t>(count) > room)
    return {false, "The saved operation statistics are damaged: " + std::to_string(count) + " entries in " +
                       std::to_string(block.size()) + " bytes."};

  // Reached only once the block has passed its checks, so a refused block keeps the present
  // statistics. The recent lists are emptied too, as the block does not carry them.
  Clear();
  m_enabled = get_i32(block, 4);
  m_setting1 = get_i32(block, 8);
  m_promotion_life = get_i32(block, 12);
  m_hit_threshold = get_i32(block, 16);
  m_setting3 = get_i32(block, 20);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::size_t at = blob_header_size + blob_entry_size * static_cast<std::size_t>(i);
    SOperationStat s;
    s.hits = get_i32(block, at + 4);
    s.life = get_i32(block, at + 8);
    s.flags = get_i32(block, at + 12);
    store(get_i32(block, at), s);
  }
  return {};
}

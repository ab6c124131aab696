/*
 * Keeps toolbar layouts and toolbar usage counts and converts both to and from stored form. A
 * layout goes out as text, one line per record, and each line is parsed into a scratch record
 * first, so a malformed line leaves the caller's record untouched. Usage counts go out as a block
 * of little-endian 32-bit words, where reader and writer have to agree on field order because
 * nothing in the block names a field. Within that block the page records follow in a second pass,
 * and loading them relies on the first pass having created the records they belong to.
 */
#include "platform/kernel/presentation/toolbars_preset.h"

#include <algorithm>
#include <charconv>

#include "platform/kernel/presentation/state_words.h"

namespace kernel {

Toolbar_record Toolbar_record::new_record() {
  Toolbar_record r;
  r.visible = 1;
  // Gives 0x101: without the 0x100 bit, shown_when_applied would hide a new bar at start-up
  // despite its visible byte.
  r.first[toolbar_options] = 1 | keeps_visibility_at_start;
  r.first[floating_caption] = 1;
  return r;
}

bool Toolbar_record::shown_when_applied(std::optional<bool> override, bool at_start) const noexcept {
  // This test comes before the override, so at start-up even an override of true cannot show a bar
  // that lacks the bit.
  if (at_start && !(first[toolbar_options] & keeps_visibility_at_start)) return false;
  return override.value_or(visible != 0);
}

std::int32_t Toolbar_record::applied_tab_options() const noexcept {
  std::int32_t options = first[tab_options];
  // The two groups of bits are defaulted independently: 0 becomes 0xC1, 0x40 becomes 0x41 and 0x03
  // becomes 0xC3. The stored word itself is not changed.
  if (!(options & 0xC0)) options |= 0xC0;
  if (!(options & 0x0F)) options |= 1;
  return options;
}

void upgrade_toolbars_preset(Toolbars_preset& preset) {
  // A layout already at the current format is left alone, since a missing bit there means the bar
  // is to start hidden. Setting the format at the end makes a second call do nothing.
  if (preset.format >= toolbars_format) return;
  for (Toolbar_record& r : preset.records) r.first[Toolbar_record::toolbar_options] |= Toolbar_record::keeps_visibility_at_start;
  preset.format = toolbars_format;
}

void Toolbar_record::named_list_clear() {
  pages.clear();
  title.clear();
}

void insert_toolbar_page(std::vector<Toolbar_page_pair>& pages, Toolbar_page_pair page) {
  // Starting at begin() puts the page in front when all existing orders are higher. The scan has
  // no early exit, so the position after the last match wins: adding order 3 to 1, 3, 3, 5 inserts
  // at index 3, before the 5.
  auto at = pages.begin();
  for (auto it = pages.begin(); it != pages.end(); ++it)
    if (it->z_order <= page.z_order) at = it + 1;
  pages.insert(at, page);
}

void scale_toolbar_sizes(std::vector<Toolbar_record>& records, int from_dpi, int to_dpi) {
  if (from_dpi <= 0 || to_dpi <= 0 || from_dpi == to_dpi) return;
  for (Toolbar_record& r : records)
    for (std::size_t w : {Toolbar_record::horizontal_width, Toolbar_record::horizontal_height,
                          Toolbar_record::vertical_width, Toolbar_record::vertical_height}) {
      // The product is formed in 64 bits because a 32-bit size times a DPI can overflow. Going
      // from 96 to 120, 200 becomes 250. Division truncates, so a round trip can lose a unit: 101
      // becomes 126, which comes back as 100.
      const std::int64_t scaled = std::int64_t{r.second[w]} * to_dpi / from_dpi;
      r.second[w] = static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, INT32_MIN, INT32_MAX));
    }
}

bool store_preset_as_base(Presentation_header& header, const Presentation_component& component,
                          const std::string& name) {
  Component_array& stored = header.stored_content();
  // Searches from the newest entry and stops at the first match, so one base version loses its
  // flag per call. The entry itself stays stored.
  for (auto it = stored.rbegin(); it != stored.rend(); ++it)
    if (((*it)->flags & component_flags::base) && (*it)->same_key(component)) {
      (*it)->flags &= static_cast<std::uint16_t>(~component_flags::base);
      break;
    }
  bool removed = false;
  for (auto it = stored.begin(); it != stored.end();) {
    // Entries still present are passed over even when key and name match. The rest give up their
    // held flag and are handed to the header before the emptied slot is erased; erase returns the
    // next position, which is why the iterator advances in the other branch alone.
    if (!(*it)->is_present() && (*it)->same_key(component) && name_key_equals((*it)->entry_name, name)) {
      (*it)->flags &= static_cast<std::uint16_t>(~component_flags::held);
      header.retire(std::move(*it));
      it = stored.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  auto copy = component.clone_component();
  copy->entry_name = name;
  // The clone may carry the present flag from its source, so it is cleared here while the other
  // flags are kept.
  copy->flags = static_cast<std::uint16_t>((copy->flags & ~component_flags::present) | component_flags::base |
                                           component_flags::held);
  stored.push_back(std::move(copy));
  return removed;
}

namespace {

// A cursor over one line: each successful read removes its word from the front of rest, so calls
// have to follow the order in which the fields were written.
struct Word_reader {
  std::string_view rest;
  void skip() {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  }
  bool quoted(std::string& out) {
    skip();
    return !rest.empty() && rest.front() == '"' && read_quoted_state_word(rest, out);
  }
  template <class T>
  bool number(T& out) {
    skip();
    const char* first = rest.data();
    const char* last = first + rest.size();
    const auto [end, ec] = std::from_chars(first, last, out);
    // A number has to end at a blank or at the end of the line, so "12x" fails instead of reading
    // as 12 and leaving "x" for the next field. Values that do not fit T fail through ec.
    if (ec != std::errc{} || end == first || (end != last && *end != ' ' && *end != '\t')) return false;
    rest.remove_prefix(static_cast<std::size_t>(end - first));
    return true;
  }
  bool done() {
    skip();
    return rest.empty();
  }
};

}  // namespace

// toolbar "Title" key origin number first_flag visible f0..f5 second_flag s0..s18 pages n (origin number z)*n
std::string write_toolbars_preset(const Toolbars_preset& preset) {
  // Writes the current format whatever preset.format says, so an older preset needs
  // upgrade_toolbars_preset first; otherwise its missing start-up bits would read back as
  // deliberate. Sizes are written as they stand and dpi is not, so scaling to the stored DPI also
  // has to come before this.
  std::string out = "toolbars " + std::to_string(toolbars_format) + "\n";
  for (const Toolbar_record& r : preset.records) {
    out += "toolbar " + quoted_state_word(r.title) + ' ' + std::to_string(r.key) + ' ' + std::to_string(r.id.origin) + ' ' +
           std::to_string(r.id.number) + ' ' + std::to_string(r.first_flag) + ' ' + std::to_string(r.visible);
    for (std::int32_t w : r.first) out += ' ' + std::to_string(w);
    out += ' ' + std::to_string(r.second_flag);
    for (std::int32_t w : r.second) out += ' ' + std::to_string(w);
    out += " pages " + std::to_string(r.pages.size());
    for (const Toolbar_page_pair& p : r.pages)
      out += ' ' + std::to_string(p.page.origin) + ' ' + std::to_string(p.page.number) + ' ' + std::to_string(p.z_order);
    out += '\n';
  }
  return out;
}

bool read_toolbar_record(std::string_view rest, Toolbar_record& record) {
  Word_reader r{rest};
  Toolbar_record read;
  // The byte fields are read into wider variables so that the range can be checked before
  // narrowing: 300 is refused here, where a plain cast would turn it into 44.
  unsigned first_flag = 0, visible = 0, second_flag = 0;
  if (!r.quoted(read.title) || !r.number(read.key) || !r.number(read.id.origin) || !r.number(read.id.number) ||
      !r.number(first_flag) || !r.number(visible) || first_flag > 255 || visible > 255)
    return false;
  for (std::int32_t& w : read.first)
    if (!r.number(w)) return false;
  if (!r.number(second_flag) || second_flag > 255) return false;
  for (std::int32_t& w : read.second)
    if (!r.number(w)) return false;
  r.skip();
  if (!r.rest.starts_with("pages")) return false;
  r.rest.remove_prefix(5);
  std::size_t count = 0;
  if (!r.number(count) || count > 100000) return false;
  for (std::size_t i = 0; i < count; ++i) {
    Toolbar_page_pair p;
    if (!r.number(p.page.origin) || !r.number(p.page.number) || !r.number(p.z_order)) return false;
    read.pages.push_back(p);
  }
  // Words left over after the last page make the whole line malformed.
  if (!r.done()) return false;
  read.first_flag = static_cast<std::uint8_t>(first_flag);
  read.visible = static_cast<std::uint8_t>(visible);
  read.second_flag = static_cast<std::uint8_t>(second_flag);
  record = std::move(read);
  return true;
}

// --- statistics ---

namespace {

void put_i32(std::vector<std::uint8_t>& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  // Lowest byte first, whatever the machine's own byte order: 0x12345678 is stored as 78 56 34 12.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(u >> shift));
}

bool get_i32(const std::uint8_t*& at, const std::uint8_t* end, std::int32_t& v) {
  // On a short block neither the position nor v changes; the position moves on only after a full
  // word.
  if (end - at < 4) return false;
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= std::uint32_t{at[i]} << (8 * i);
  at += 4;
  v = static_cast<std::int32_t>(u);
  return true;
}

void put_pairs(std::vector<std::uint8_t>& out, const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs) {
  put_i32(out, static_cast<std::int32_t>(pairs.size()));
  for (const auto& [a, b] : pairs) {
    put_i32(out, a);
    put_i32(out, b);
  }
}

bool get_pairs(const std::uint8_t*& at, const std::uint8_t* end,
               std::vector<std::pair<std::int32_t, std::int32_t>>& pairs) {
  std::int32_t n = 0;
  // Checks the count against the bytes left before looping, at 8 bytes a pair: with 20 bytes
  // remaining, a count of 3 is refused. Pairs are appended to the list, so the caller has to start
  // with an empty one, as load does through Reset.
  if (!get_i32(at, end, n) || n < 0 || n > (end - at) / 8) return false;
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t a = 0, b = 0;
    if (!get_i32(at, end, a) || !get_i32(at, end, b)) return false;
    pairs.emplace_back(a, b);
  }
  return true;
}

// Keeps one entry per key in lists filled through it. With add, the value is summed onto the old
// one, otherwise it replaces it; a new key starts at value either way.
void set_pair(std::vector<std::pair<std::int32_t, std::int32_t>>& pairs, std::int32_t key, std::int32_t value,
              bool add) {
  for (auto& [k, v] : pairs)
    if (k == key) {
      v = add ? v + value : value;
      return;
    }
  pairs.emplace_back(key, value);
}

}  // namespace

void SToolbarStatistics::Reset() {
  // The assignment below overwrites all fields, so the id is carried across it; without that,
  // Toolbar_statistics_map::get could no longer find the record.
  const std::int32_t id = toolbar_id;
  *this = SToolbarStatistics{};
  toolbar_id = id;
}

void SToolbarStatistics::note_active_page(std::int32_t type, std::int32_t page) {
  set_pair(active_page_per_type, type, page, false);
  set_pair(page_activations, page, 1, true);
}

bool SToolbarStatistics::GetPageInfo(std::int32_t page, int, SPageStat& stat) const {
  for (const auto& [id, record] : pages)
    if (id == page) {
      stat = record;
      return true;
    }
  return false;
}

void SToolbarStatistics::SetPageInfo(std::int32_t page, int, const SPageStat& stat) {
  for (auto& [id, record] : pages)
    if (id == page) {
      record = stat;
      return;
    }
  pages.emplace_back(page, stat);
}

namespace {
SPageStat page_record_or_new(const SToolbarStatistics& s, std::int32_t page) {
  SPageStat stat;
  // A page not seen before starts as automatic, which lets the counts show or hide it. The record
  // is a local copy until the caller stores it with SetPageInfo.
  if (!s.GetPageInfo(page, 0, stat)) stat.state = SPageStat::automatic;
  return stat;
}
}  // namespace

void SToolbarStatistics::AddPageActive(std::int32_t page) {
  SPageStat stat = page_record_or_new(*this, page);
  ++stat.uses;
  // With show_after_uses at 3, the third use turns a hidden automatic page from 0x24 into 0x14.
  // Pages without the automatic bit are still counted, but their state stays.
  if ((stat.state & SPageStat::automatic) && show_after_uses > 0 && stat.uses >= show_after_uses)
    stat.state = (stat.state | SPageStat::auto_shown) & ~SPageStat::auto_hidden;
  SetPageInfo(page, 0, stat);
}

void SToolbarStatistics::AddPageAccessible(std::int32_t page) {
  SPageStat stat = page_record_or_new(*this, page);
  ++stat.visits;
  // Closes a counting window: with hide_after_visits at 5, the fifth visit hides an automatic page
  // that had no use in the window. Both counts restart even when the page was used, so uses
  // towards show_after_uses do not carry over. The test on uses has to precede the reset.
  if (hide_after_visits > 0 && stat.visits >= hide_after_visits) {
    if ((stat.state & SPageStat::automatic) && stat.uses == 0)
      stat.state = (stat.state & ~SPageStat::auto_shown) | SPageStat::auto_hidden;
    stat.uses = 0;
    stat.visits = 0;
  }
  SetPageInfo(page, 0, stat);
}

std::int32_t SToolbarStatistics::GetActivePageForType(std::int32_t type) const {
  for (const auto& [t, page] : active_page_per_type)
    if (t == type) return page;
  return 0;
}

void SToolbarStatistics::SetActivePageForType(std::int32_t page, std::int32_t type) {
  set_pair(active_page_per_type, type, page, false);
}

void SToolbarStatistics::Serialize(std::vector<std::uint8_t>& out, int version) const {
  put_pairs(out, active_page_per_type);
  // The reader has to be given the same version: the activations have no marker of their own and
  // would be taken for the next record.
  if (version >= 2) put_pairs(out, page_activations);
}

void SToolbarStatistics::SerializePersonal(std::vector<std::uint8_t>& out) const {
  // These six words are stored without names, so their order has to match the list in the reading
  // SerializePersonal.
  for (std::int32_t v : {personalisation, autodetection, hide_after_visits, show_after_uses, visit_delay, use_delay})
    put_i32(out, v);
  put_i32(out, static_cast<std::int32_t>(pages.size()));
  for (const auto& [id, stat] : pages) {
    put_i32(out, id);
    put_i32(out, static_cast<std::int32_t>(stat.state));
    put_i32(out, stat.uses);
    put_i32(out, stat.visits);
  }
}

bool SToolbarStatistics::Serialize(const std::uint8_t*& at, const std::uint8_t* end, int version) {
  if (!get_pairs(at, end, active_page_per_type)) return false;
  return version < 2 || get_pairs(at, end, page_activations);
}

bool SToolbarStatistics::SerializePersonal(const std::uint8_t*& at, const std::uint8_t* end) {
  for (std::int32_t* v :
       {&personalisation, &autodetection, &hide_after_visits, &show_after_uses, &visit_delay, &use_delay})
    if (!get_i32(at, end, *v)) return false;
  std::int32_t n = 0;
  // A page record takes 16 bytes: id, state, uses and visits. A count larger than the remaining
  // bytes can hold is refused before any page is added.
  if (!get_i32(at, end, n) || n < 0 || n > (end - at) / 16) return false;
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t id = 0, state = 0;
    SPageStat stat;
    if (!get_i32(at, end, id) || !get_i32(at, end, state) || !get_i32(at, end, stat.uses) ||
        !get_i32(at, end, stat.visits))
      return false;
    stat.state = static_cast<std::uint32_t>(state);
    pages.emplace_back(id, stat);
  }
  return true;
}

SToolbarStatistics* Toolbar_statistics_map::get(std::int32_t toolbar_id, bool create) {
  for (const auto& r : m_records)
    if (r->toolbar_id == toolbar_id) return r.get();
  if (!create) return nullptr;
  auto made = std::make_unique<SToolbarStatistics>();
  made->toolbar_id = toolbar_id;
  // The map owns the record through a unique_ptr, so the returned pointer stays valid while the
  // vector grows, until clear or the map's end.
  return m_records.emplace_back(std::move(made)).get();
}

std::vector<std::uint8_t> Toolbar_statistics_map::save() const {
  constexpr int version = 2;
  std::vector<std::uint8_t> out;
  put_i32(out, version);
  put_i32(out, static_cast<std::int32_t>(m_records.size()));
  // the map's order: by hash bucket, the newest of a bucket first
  constexpr std::uint32_t buckets = 17;
  std::vector<const SToolbarStatistics*> order;
  // The id is shifted as unsigned, so negative ids also get a bucket from 0 to 16. Ids 0 to 15
  // share bucket 0, and id 288 gives 18, hence bucket 1.
  for (std::uint32_t bucket = 0; bucket < buckets; ++bucket)
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it)
      if ((static_cast<std::uint32_t>((*it)->toolbar_id) >> 4) % buckets == bucket) order.push_back(it->get());
  for (const SToolbarStatistics* record : order) {
    put_i32(out, record->toolbar_id);
    record->Serialize(out, version);
  }
  for (const SToolbarStatistics* record : order) {
    put_i32(out, record->toolbar_id);
    record->SerializePersonal(out);
  }
  return out;
}

void Toolbar_statistics_map::load(const std::vector<std::uint8_t>& block) {
  if (block.empty()) return;
  const std::uint8_t* at = block.data();
  const std::uint8_t* end = at + block.size();
  std::int32_t version = 0, count = 0;
  if (!get_i32(at, end, version) || !get_i32(at, end, count)) return;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t id = 0;
    if (!get_i32(at, end, id)) return;
    SToolbarStatistics* record = get(id, true);
    // get may return a record that already existed; resetting it keeps the pairs read next from
    // being appended to old ones. Records whose ids are not in the block keep their contents.
    record->Reset();
    if (!record->Serialize(at, end, version)) return;
  }
  // the settings and page records, absent from blocks written before them
  while (at < end) {
    std::int32_t id = 0;
    if (!get_i32(at, end, id)) return;
    SToolbarStatistics* record = get(id, false);
    // Settings do not create a record: an id that the first pass did not bring and the map did not
    // hold ends the load.
    if (record == nullptr) return;
    if (!record->SerializePersonal(at, end)) return;
  }
}

}  // namespace kernel

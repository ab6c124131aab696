/*
 * Keeps a list of visited store objects, a current position in it and a rising visit number on
 * each stamped entry. AddVisit resolves a server to its document object, appends or reuses an
 * entry and then compacts, which drops dead entries and the oldest beyond the limit. The step
 * methods compact first, then move the position and hand out the entry's object with its page.
 * Whether a desktop list is enabled decides between truncating after the position and reusing
 * entries, and between position and visit number in the CanGo tests.
 */
#include "dialogs/history.h"

#include <algorithm>
#include <atomic>

#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "dialogs/type_doc_item.h"
#include "platform/vudure/entity_doc_item.h"

namespace {

// Not owned here, and null until a desktop is set; visit_mode() tests it before use.
iHistory_desktop* g_desktop = nullptr;
std::atomic<std::uint32_t> g_histories{1};
// Ids are shared by all histories and start at 1, leaving 0 for no current entry and -1 for not
// found.
std::atomic<std::int32_t> g_entry_ids{1};

// One store object, whichever document item stands for it.
bool same_object(const CFitServer* a, const CFitServer* b) {
  // Two nulls do not count as the same object.
  if (a == b) return a != nullptr;
  if (auto* s = dynamic_cast<const CTypeDocItem*>(a)) {
    auto* t = dynamic_cast<const CTypeDocItem*>(b);
    return t && &s->store() == &t->store() && s->type_name() == t->type_name() && s->member() == t->member();
  }
  auto* x = dynamic_cast<const CEntityDocItem*>(a);
  auto* y = dynamic_cast<const CEntityDocItem*>(b);
  // Items match by store and id, so two link objects on one item are equal. An object that is
  // neither a type nor an entity item equals only itself.
  return x && y && &x->store() == &y->store() && x->item_id() == y->item_id();
}

kernel::qItem* store_item(const CFitServer& object) {
  if (auto* item = dynamic_cast<const CEntityDocItem*>(&object)) return item->GetQItem();
  if (auto* port = dynamic_cast<const CEntityDocPort*>(&object)) return port->GetRootItem();
  if (auto* type = dynamic_cast<const CTypeDocItem*>(&object)) return type->GetDocItem();
  return nullptr;
}

bool is_live(const CFitServer& object) {
  // a type lives while its store has a type of its name
  if (auto* type = dynamic_cast<const CTypeDocItem*>(&object)) return type->GetEntityType() != nullptr;
  return store_item(object) != nullptr;
}

// The object an entry keeps for a server: the server when it is a document
// item, port or type, else its own server when that is an item or port.
CFitServer* history_object(CFitServer* server) {
  if (!server) return nullptr;
  if (dynamic_cast<CEntityDocItem*>(server) || dynamic_cast<CEntityDocPort*>(server) ||
      dynamic_cast<CTypeDocItem*>(server))
    return server;
  if (auto* own = dynamic_cast<CFitServer*>(server->GetServer(0));
      own && (dynamic_cast<CEntityDocItem*>(own) || dynamic_cast<CEntityDocPort*>(own)))
    return own;
  return nullptr;
}

}  // namespace

void set_history_desktop(iHistory_desktop* desktop) noexcept { g_desktop = desktop; }
iHistory_desktop* history_desktop() noexcept { return g_desktop; }

bool CHistoryState::IsDead() const { return !object || !is_live(*object); }

kernel::qItem* CHistoryState::GetQItem() const { return object ? store_item(*object) : nullptr; }

CHistory::CHistory(int) : CFitServer(1, -1, 0, 0, 0), m_nInstance(g_histories.fetch_add(1)) {}

CHistory::~CHistory() { Clear(); }

void CHistory::Clear() {
  for (auto& e : m_entries) e->Release();
  m_entries.clear();
  m_nPosition = -1;
}

// Asked afresh on each call, so the mode can change between calls as the list is switched on or
// off. A true result also means g_desktop is not null, which the callers rely on.
bool CHistory::visit_mode() const { return g_desktop && g_desktop->IsEnabled(); }

// Returns true when an entry was appended, and false for a null server or when visit mode found
// the object already held.
bool CHistory::AddVisit(CFitServer* server, std::int64_t page_identifier, bool notify) {
  if (!server) return false;
  CFitServer* object = history_object(server);
  if (visit_mode()) {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
      CHistoryState& e = *m_entries[i];
      if (!e.IsDead() && same_object(e.object.get(), object)) {
        // A repeated object becomes current where it stands and gets a new stamp; its remembered
        // page is left as it was.
        m_nPosition = static_cast<int>(i);
        StampVisit(e);
        if (notify) g_desktop->ActivateItem(e.id, true);
        return false;
      }
    }
  } else {
    // Like a browser, a new visit discards what lay ahead: at position 1 of 4 entries, entries 2
    // and 3 go.
    while (m_nPosition < static_cast<int>(m_entries.size()) - 1) {
      m_entries.back()->Release();
      m_entries.pop_back();
    }
  }
  // The page passed in belongs to the entry being left, not to the new one, which starts with page
  // 0. This must happen before the position moves.
  if (m_nPosition >= 0 && m_nPosition < GetCount())
    m_entries[static_cast<std::size_t>(m_nPosition)]->page_identifier = page_identifier;
  if (m_nPosition >= 0 && m_nPosition < GetCount()) {
    CHistoryState& current = *m_entries[static_cast<std::size_t>(m_nPosition)];
    // If the entry being left is not the latest visited, it is stamped again so that going back
    // from the new entry returns to it. With stamps 1, 2, 3 and the first one current in visit
    // mode, it becomes 4 and the new entry 5.
    if (GetNextVisitedId(current.id) != -1) StampVisit(current);
  }
  auto entry = std::make_unique<CHistoryState>();
  entry->object = object;
  entry->id = g_entry_ids.fetch_add(1);
  StampVisit(*entry);
  m_entries.push_back(std::move(entry));
  m_nPosition = GetCount() - 1;
  // Runs after the position is set, so the position shifts with removals: the 101st live entry at
  // 100 ends up at 99.
  Compact();
  return true;
}

bool CHistory::IsSameObject(CFitServer* a, CFitServer* b) {
  CFitServer* object = history_object(a);
  return object && is_live(*object) && same_object(object, history_object(b));
}

void CHistory::SetCurrentPage(std::int64_t identifier) {
  if (m_nPosition >= 0 && m_nPosition < GetCount())
    m_entries[static_cast<std::size_t>(m_nPosition)]->page_identifier = identifier;
}

void CHistory::ResetVisitOfEntry(long id) {
  // With number 0 the entry stays in the list but is passed over by the previous and next visit
  // searches.
  if (CHistoryState* e = FindEntryById(id)) e->visit_number = 0;
}

void CHistory::ResetVisits() {
  // m_nNextVisit is not restarted, so later stamps go on rising.
  for (auto& e : m_entries) e->visit_number = 0;
}

void CHistory::remove_entry(int index, int* keep_in_step) {
  m_entries[static_cast<std::size_t>(index)]->Release();
  m_entries.erase(m_entries.begin() + index);
  // Keeps the position on the same entry when an earlier one goes (3 becomes 2). Removing the
  // current entry selects the one before it, or -1 when it was the first.
  if (m_nPosition >= index) --m_nPosition;
  if (keep_in_step && *keep_in_step >= index) --*keep_in_step;
}

void CHistory::Compact(int* keep_in_step) {
  const int before = GetCount();
  // Goes from the end down, so an erase does not shift the indexes still to be checked.
  for (int i = GetCount() - 1; i >= 0; --i)
    if (m_entries[static_cast<std::size_t>(i)]->IsDead()) remove_entry(i, keep_in_step);
  while (m_entries.size() > max_entries) remove_entry(0, keep_in_step);
  // The desktop list is refreshed once, after all removals, and only if something went.
  if (GetCount() != before && visit_mode()) g_desktop->RefreshList();
}

void CHistory::RemoveAt(int index) {
  if (index < 0 || index >= GetCount()) return;
  remove_entry(index, nullptr);
}

int CHistory::FindPreviousLiveIndex() {
  Compact();
  if (m_entries.empty()) return -1;
  // From position 0 or -1 the clamp starts the search at index 0, so the first entry itself can be
  // the answer.
  for (int i = std::clamp(m_nPosition - 1, 0, GetCount() - 1); i >= 0; --i)
    if (!m_entries[static_cast<std::size_t>(i)]->IsDead()) return i;
  return -1;
}

int CHistory::FindNextLiveIndex() {
  Compact();
  if (m_nPosition >= GetCount() - 1) return -1;
  // From position -1 the search starts at the first entry.
  for (int i = m_nPosition + 1; i < GetCount(); ++i)
    if (!m_entries[static_cast<std::size_t>(i)]->IsDead()) return i;
  return -1;
}

// Stepping does not stamp the entry, so the visit order stays as it was. With nothing to step to,
// it returns null and page 0. The history's entry keeps its own reference to the returned object.
CFitServer* CHistory::StepBack(std::int64_t& page_identifier) {
  const int i = FindPreviousLiveIndex();
  page_identifier = 0;
  if (i < 0) return nullptr;
  m_nPosition = i;
  page_identifier = m_entries[static_cast<std::size_t>(i)]->page_identifier;
  return m_entries[static_cast<std::size_t>(i)]->object.get();
}

CFitServer* CHistory::StepForward(std::int64_t& page_identifier) {
  const int i = FindNextLiveIndex();
  page_identifier = 0;
  if (i < 0) return nullptr;
  m_nPosition = i;
  page_identifier = m_entries[static_cast<std::size_t>(i)]->page_identifier;
  return m_entries[static_cast<std::size_t>(i)]->object.get();
}

// Id -1 clears the current position, while an unknown id leaves it alone; both return null with
// page 0. Pass count_visit false to move without making the entry the most recent.
CFitServer* CHistory::MoveToEntry(long id, bool count_visit, std::int64_t& page_identifier) {
  page_identifier = 0;
  if (id == -1) {
    m_nPosition = -1;
    return nullptr;
  }
  const int i = IndexOfEntryId(id);
  if (i < 0) return nullptr;
  m_nPosition = i;
  CHistoryState& e = *m_entries[static_cast<std::size_t>(i)];
  if (count_visit) StampVisit(e);
  page_identifier = e.page_identifier;
  return e.object.get();
}

bool CHistory::CanGoBack() const {
  // With no current entry the id is 0, which no entry has, so the search gives -1 and the answer
  // is false.
  if (visit_mode()) return GetPreviousVisitedId(GetCurrentEntryId()) != -1;
  return m_nPosition > 0;
}

bool CHistory::CanGoForward() const {
  if (visit_mode()) return GetNextVisitedId(GetCurrentEntryId()) != -1;
  return m_nPosition < GetCount() - 1;
}

long CHistory::GetCurrentEntryId() const {
  if (m_nPosition == -1 || m_entries.empty()) return 0;
  return m_entries[static_cast<std::size_t>(std::min(m_nPosition, GetCount() - 1))]->id;
}

// Picks the largest stamp below that of the given entry: among 3, 7 and 5, going back from 7 leads
// to 5, then to 3.
long CHistory::GetPreviousVisitedId(long id) const {
  const CHistoryState* from = FindEntryById(id);
  if (!from) return -1;
  const CHistoryState* best = nullptr;
  for (const auto& e : m_entries)
    if (e->visit_number != 0 && e->visit_number < from->visit_number && (!best || e->visit_number > best->visit_number))
      best = e.get();
  return best ? best->id : -1;
}

// The mirror search: the smallest stamp above the given one, with stamps from visit_limit upwards
// left out.
long CHistory::GetNextVisitedId(long id) const {
  const CHistoryState* from = FindEntryById(id);
  if (!from) return -1;
  const CHistoryState* best = nullptr;
  for (const auto& e : m_entries)
    if (e->visit_number > from->visit_number && e->visit_number < visit_limit &&
        (!best || e->visit_number < best->visit_number))
      best = e.get();
  return best ? best->id : -1;
}

long CHistory::GetMostRecentId() const {
  const CHistoryState* best = nullptr;
  for (const auto& e : m_entries)
    if (!best || e->visit_number > best->visit_number) best = e.get();
  return best ? best->id : -1;
}

// Entries reset to 0 take part here and so come out first; on a tie the earlier entry wins.
long CHistory::GetLeastRecentId() const {
  const CHistoryState* best = nullptr;
  for (const auto& e : m_entries)
    if (!best || e->visit_number < best->visit_number) best = e.get();
  return best ? best->id : -1;
}

int CHistory::IndexOfEntryId(long id) const {
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i]->id == id) return static_cast<int>(i);
  return -1;
}

CHistoryState* CHistory::FindEntryById(long id) const {
  const int i = IndexOfEntryId(id);
  return i < 0 ? nullptr : m_entries[static_cast<std::size_t>(i)].get();
}

// The argument is compared as given, without the resolving step that AddVisit applies to its
// server.
CHistoryState* CHistory::FindEntryByItem(const CFitServer* object) const {
  for (const auto& e : m_entries)
    if (!e->IsDead() && same_object(e->object.get(), object)) return e.get();
  return nullptr;
}

CFitServer* CHistory::GetItemAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  const CHistoryState& e = *m_entries[static_cast<std::size_t>(index)];
  return e.IsDead() ? nullptr : e.object.get();
}

kernel::qItem* CHistory::GetItemBack(int steps) {
  // Compacting first means the steps count live entries only; 0 steps is the current one.
  Compact();
  const int i = m_nPosition - steps;
  return i >= 0 && i < GetCount() ? m_entries[static_cast<std::size_t>(i)]->GetQItem() : nullptr;
}

// An index out of range throws std::out_of_range from GetEntryAt, whereas GetItemAt returns null.
kernel::qItem* CHistory::GetItemAtIndex(int index) const { return GetEntryAt(index)->GetQItem(); }

CEntityDocItem* CHistory::GetEntryDocItem(const CHistoryState* entry) {
  return entry && !entry->IsDead() ? dynamic_cast<CEntityDocItem*>(entry->object.get()) : nullptr;
}

CEntityDocPort* CHistory::GetEntryDocPort(const CHistoryState* entry) {
  return entry && !entry->IsDead() ? dynamic_cast<CEntityDocPort*>(entry->object.get()) : nullptr;
}

// Offers the move to the document's handler and returns its answer; the position is not stepped
// here. No handler, no interpreter or a failed evaluation gives 0.
int CHistory::RunMoveHandler(bool back) {
  const std::string handler = m_pDocument ? m_pDocument->history_move_handler() : std::string();
  if (handler.empty()) return 0;
  Viz_interpreter* basic = m_pDocument->basic_interpreter();
  if (!basic) return 0;
  int target = back ? m_nPosition - 1 : m_nPosition + 1;
  // The target index goes along so that removals before it shift it with its entry.
  Compact(&target);
  kernel::qItem* item =
      target >= 0 && target < GetCount() ? m_entries[static_cast<std::size_t>(target)]->GetQItem() : nullptr;
  Basic_object_binder* binder = basic->object_binder();
  basic_object_ref object = item && binder ? binder->bind(*item) : nullptr;
  int result = 0;
  try {
    basic->SetValue("g_HistoryDefaultItem", basic_value::from_object(object));
    basic->SetValue("g_bHistoryBack", basic_value::from_bool(back));
    const basic_value answer = basic->Evaluate(handler);
    result = static_cast<int>(answer.to_long());
  } catch (const std::exception&) {
    result = 0;
  }
  // Replaces the object in the Basic variable with 0 after success and failure alike, so the
  // variable no longer refers to the item.
  basic->SetValue("g_HistoryDefaultItem", basic_value::from_int(0));
  return result;
}

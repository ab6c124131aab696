/*
 * Keeps timed handlers in two lists and runs the due ones from the idle step. Register files a
 * copy under a fresh serial and makes sure the wake-up timer runs; OnIdle walks the lists and Fire
 * runs one handler, then finds it again by serial to count the run and drop it when it is used up.
 */
#include "shell/document/event_handlers.h"

#include <algorithm>
#include <ctime>

std::uint32_t g_nEventHandlerSerial = 0;
bool g_bEventTimerStarted = false;

// Counting from construction makes the first run wait a full period instead of coming at the next
// idle step.
CEventHandlerInfo::CEventHandlerInfo() : last_run(static_cast<std::int64_t>(std::time(nullptr))) {}

void CEventHandlerInfo::SetCode(std::string n, std::string c) {
  name = std::move(n);
  code = std::move(c);
  without_item = true;
}

void CEventHandlerInfo::SetItemCode(std::string n, std::string c, kernel::Item_id target) {
  name = std::move(n);
  code = std::move(c);
  item = target;
  without_item = false;
}

void CEventHandlerInfo::SetTiming(std::int32_t runs, std::int32_t seconds, bool flag, bool start, bool busy) {
  remaining = runs;
  period = seconds;
  option = flag;
  run_while_busy = busy;
  has_start = start;
  if (start) start_time = static_cast<std::int64_t>(std::time(nullptr));
}

void CEventHandlerStore::Register(const CEventHandlerInfo& info) {
  // Returns before the removal below, so registering with zero runs leaves an existing handler of
  // that name in place.
  if (info.remaining == 0) return;
  if (!info.name.empty()) RemoveByName(info.name);
  CEventHandlerInfo copy = info;
  copy.serial = g_nEventHandlerSerial++;
  (copy.run_while_busy ? m_second : m_first).push_back(std::move(copy));
  EnsureTimer();
}

void CEventHandlerStore::EnsureTimer() {
  // The started flag is shared by the whole process. With no main window yet the timer stays off
  // until a later call finds one.
  if (m_host->main_window_exists() && !IsEmpty() && !g_bEventTimerStarted) {
    m_host->start_wake_timer(1000);
    g_bEventTimerStarted = true;
  }
}

int CEventHandlerStore::RemoveByName(const std::string& name) {
  auto named = [&](const CEventHandlerInfo& h) { return h.name == name; };
  m_first.erase(std::remove_if(m_first.begin(), m_first.end(), named), m_first.end());
  m_second.erase(std::remove_if(m_second.begin(), m_second.end(), named), m_second.end());
  return static_cast<int>(m_second.size());
}

void CEventHandlerStore::walk(std::vector<CEventHandlerInfo>& list) {
  const std::int64_t now = m_host->now_seconds();
  std::size_t i = 0;
  while (i < list.size()) {
    const bool due = now - list[i].last_run >= list[i].period;
    if (due && Fire(i, list)) continue;  // the same index now holds the next handler
    ++i;
  }
}

void CEventHandlerStore::OnIdle() {
  // Handler code may lead back to the idle step; the flag keeps such a nested call from walking
  // lists already being walked.
  if (m_bBusy) return;
  m_bBusy = true;
  try {
    walk(m_second);
    if (m_host->eval_stack_empty()) walk(m_first);
  } catch (...) {
    // Without this an exception from a handler would leave the flag set and no handler would run
    // again.
    m_bBusy = false;
    throw;
  }
  m_bBusy = false;
}

bool CEventHandlerStore::Fire(std::size_t index, std::vector<CEventHandlerInfo>& list) {
  const std::int64_t now = m_host->now_seconds();
  if (list[index].has_start && now < list[index].start_time) return false;
  // Set before the code runs, so a handler that throws still waits a period before its next try.
  list[index].last_run = now;
  const std::uint32_t serial = list[index].serial;
  const std::string code = list[index].code;  // the code may change the lists
  bool gone = false;
  if (list[index].without_item)
    m_host->run_document_code(code);
  else
    gone = !m_host->run_item_code(list[index].item, code);

  // Found again by serial: the code may have changed the lists.
  for (auto* l : {&m_first, &m_second}) {
    auto it = std::find_if(l->begin(), l->end(), [&](const CEventHandlerInfo& h) { return h.serial == serial; });
    if (it == l->end()) continue;
    // The period counts from the end of the run: with period 10, a run from 100 to 104 is next due
    // at 114.
    it->last_run = m_host->now_seconds();
    // A negative count is never lowered and so never reaches zero.
    if (it->remaining > 0) --it->remaining;
    if (it->remaining == 0 || gone) {
      // True only if the erased entry stood where the walk is now; otherwise the walk must step
      // on.
      const bool same_place = l == &list && static_cast<std::size_t>(it - l->begin()) == index;
      l->erase(it);
      return same_place;
    }
    return false;
  }
  return false;
}

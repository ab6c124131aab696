/*
 * Collects page requests in fill order, along with the observers of page redirections. Both add
 * methods number a request with the count before it goes in, so numbering starts at 0; wwwSort
 * reorders by mark and renumbers. Lookups return null when nothing matches.
 */
#include "platform/vqprp/pages_set.h"

#include <algorithm>

#include "platform/vqprp/ui_visibility_observer.h"

void CPagesSet::AddPageRedirectionInfo(std::shared_ptr<CUIVisibilityObserver> observer) {
  if (!observer) return;
  // The set shares ownership of the observer, while the observer gets only a plain pointer back,
  // valid as long as this set lives.
  observer->SetPagesSet(this);
  m_redirections.push_back(std::move(observer));
}

CUIVisibilityObserver* CPagesSet::GetRedirectionAt(int index) const noexcept {
  return index >= 0 && index < GetRedirectionCount() ? m_redirections[static_cast<std::size_t>(index)].get()
                                                     : nullptr;
}

void CPagesSet::AddPage(std::int32_t page_id, std::string name, CFitServer* server) {
  SPageRequestInfo request;
  // A negative id stays in the low half: page -1 gives 0x00000000FFFFFFFF, not -1.
  request.identifier = MakePageIdentifier(0, page_id);
  request.server = server;
  request.name = std::move(name);
  request.sort_value = GetCount();
  m_requests.push_back(std::move(request));
}

// Mind the parameter order: text2 comes before text1.
void CPagesSet::AddPageExt(std::int64_t identifier, CFitServer* server, std::string text2, std::string text1,
                           std::string prefix, h_target* source, std::int32_t value, std::int32_t mark,
                           std::int32_t owner, std::uint32_t packed) {
  SPageRequestInfo request;
  request.identifier = identifier;
  request.server = server;
  request.text1 = std::move(text1);
  request.text2 = std::move(text2);
  request.prefix = std::move(prefix);
  request.source = source;
  request.value = value;
  request.mark = mark;
  request.owner_id = owner;
  request.packed = packed;
  request.sort_value = GetCount();
  m_requests.push_back(std::move(request));
}

// The pointer goes into the vector, so adding, sorting or clearing requests invalidates it.
const SPageRequestInfo* CPagesSet::GetPtrAt(int index) const noexcept {
  return index >= 0 && index < GetCount() ? &m_requests[static_cast<std::size_t>(index)] : nullptr;
}

const SPageRequestInfo* CPagesSet::GetInfoForIdentifier(std::int64_t identifier) const noexcept {
  for (const SPageRequestInfo& r : m_requests)
    if (r.identifier == identifier) return &r;
  return nullptr;
}

void CPagesSet::wwwSort() {
  // Stable, so equal marks keep their fill order: marks 3, 1, 3 numbered 0, 1, 2 become old 1, 0,
  // 2.
  std::stable_sort(m_requests.begin(), m_requests.end(),
                   [](const SPageRequestInfo& a, const SPageRequestInfo& b) { return a.mark < b.mark; });
  for (std::size_t i = 0; i < m_requests.size(); ++i) m_requests[i].sort_value = static_cast<std::int32_t>(i);
}

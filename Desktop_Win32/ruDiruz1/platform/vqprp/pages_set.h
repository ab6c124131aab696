// A page set: the pages a sheet or explorer is asked to show for an item, as
// requests (identifier, server, texts), with the page to select among them.
//
// The page sets (`CPagesSet`, the page requests a sheet shows, with `MakePageIdentifier`, and the
// visibility observers of its page redirections, `CUIVisibilityObserver`: a condition and an item
// expression evaluated on a server; portable).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/binding/fit_client.h"
#include "platform/zoZE010/counted_ptr.h"

class h_target;
class CUIVisibilityObserver;

// A page identifier: the nesting context in the high half, the page id (signed) in the low half.
[[nodiscard]] constexpr std::int64_t MakePageIdentifier(std::int32_t context, std::int32_t page_id) noexcept {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(context)) << 32) |
                                   static_cast<std::uint32_t>(page_id));
}
[[nodiscard]] constexpr std::int32_t PageIdentifier2PageId(std::int64_t identifier) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(identifier)));
}
[[nodiscard]] constexpr std::int32_t PageIdentifier2Context(std::int64_t identifier) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(identifier) >> 32));
}

// The command a data server takes as the request for its pages (also with
// its lowest bit set): it adds them to the set it is given.
inline constexpr std::uint32_t page_request_command = 0xE00000;

struct SPageRequestInfo {
  std::int64_t identifier = 0;
  counted_ptr<CFitServer> server;  // null: the page shows what the sheet shows
  std::string name;                // the document's name of the page; empty for a built-in one
  std::string text1, text2;
  std::string prefix;  // caption prefix of a page reached through another item
  h_target* source = nullptr;
  std::int32_t value = 0;
  std::int32_t mark = 0;
  std::int32_t owner_id = 0;
  std::uint32_t packed = 0;     // the page's word (high half) and owner id (low half)
  std::int32_t sort_value = 0;  // the order the set was filled in
};

class CPagesSet {
public:
  static constexpr std::uint32_t flag_sheet = 1;     // pages of entity sheets
  static constexpr std::uint32_t flag_selected = 8;  // only marked pages, sorted

  explicit CPagesSet(std::uint32_t flags = 0) : m_flags(flags) {}

  [[nodiscard]] std::uint32_t GetFlags() const noexcept { return m_flags; }
  void SetFlags(std::uint32_t flags) noexcept { m_flags = flags; }

  // A page by number (context 0); `name` is the document's name, empty for built-in pages.
  void AddPage(std::int32_t page_id, std::string name, CFitServer* server = nullptr);
  void AddPageExt(std::int64_t identifier, CFitServer* server, std::string text2, std::string text1, std::string prefix,
                  h_target* source, std::int32_t value, std::int32_t mark, std::int32_t owner_id, std::uint32_t packed);
  [[nodiscard]] int GetCount() const noexcept { return static_cast<int>(m_requests.size()); }
  [[nodiscard]] const SPageRequestInfo* GetPtrAt(int index) const noexcept;
  [[nodiscard]] const SPageRequestInfo* GetInfoForIdentifier(std::int64_t identifier) const noexcept;
  [[nodiscard]] bool Contains(std::int64_t identifier) const noexcept { return GetInfoForIdentifier(identifier); }

  // The page to activate when the set is shown; 0 for the first.
  void SelectPage(std::int64_t identifier) noexcept { m_selected = identifier; }
  [[nodiscard]] std::int64_t GetSelectedPage() const noexcept { return m_selected; }
  // Asks the sheet to activate its first page rather than the one active before.
  void ResetActivatePage() noexcept { m_reset_active = true; }
  [[nodiscard]] bool GetResetActivatePage() const noexcept { return m_reset_active; }
  // A selected set in the order of its pages' marks.
  void wwwSort();
  // The observer of an extra page entry; the set keeps it while it lives.
  void AddPageRedirectionInfo(std::shared_ptr<CUIVisibilityObserver> observer);
  [[nodiscard]] int GetRedirectionCount() const noexcept { return static_cast<int>(m_redirections.size()); }
  [[nodiscard]] CUIVisibilityObserver* GetRedirectionAt(int index) const noexcept;
  void RemoveAll() noexcept {
    m_requests.clear();
    m_redirections.clear();
    m_selected = 0;
    m_reset_active = false;
  }

  // A set of a modal sheet restricted to the pages of one owner.
  bool restricted = false;
  std::int32_t owner_id = 0;

private:
  std::uint32_t m_flags;
  std::vector<SPageRequestInfo> m_requests;
  std::vector<std::shared_ptr<CUIVisibilityObserver>> m_redirections;
  std::int64_t m_selected = 0;
  bool m_reset_active = false;
};

#pragma once
// The navigation history of a property explorer: the objects it showed, in
// order, with the page that was active there. Position mode is a browser-like
// stack; visit mode (while the desktop list is enabled) keeps one entry per
// object, made current again when shown again, and moves by visit number.
//
// The property explorer (info bar, tree pane, pages, navigation history, each entry keeping the tab
// it was left on, which Back, Forward and a jump to the entry show again; Ctrl+click on the info
// bar goes Forward and Ctrl+Shift+click Back, through the Set ids of the explorer's server part;
// while the desktop list is enabled the history keeps one entry per object and Back and Forward go
// by visit, the desktop list (`iHistory_desktop`, installed by the shell's desktop manager)
// activating the entry; an item already shown, through whatever link object, is shown again only in
// panel mode, `CHistory::IsSameObject` comparing the live store item behind the links; the tree
// ends with the document's type folders, "Type Folders": "All Types" and the folders with their
// types by name, a type's row opening to its members (properties, then methods), each node's
// context menu built and run by the folder server or folder its row belongs to, a type's or
// member's row showing it; types and members shown are entries of the navigation history like
// items; a type or type member shown through `CTypeDocItem` gets one tab for each page the document
// lists for it, the built-in definition pages read from the type by `type_page_content`, the others
// showing their request's item).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kernel/binding/fit_client.h"
#include "platform/zoZE010/counted_ptr.h"

class iStore_document;
class CEntityDocItem;
class CEntityDocPort;

namespace kernel {
class qItem;
}

// The desktop list as the history sees it (installed by the desktop manager).
class iHistory_desktop {
public:
  virtual ~iHistory_desktop() = default;
  [[nodiscard]] virtual bool IsEnabled() const = 0;
  virtual void ActivateItem(long id, bool record_visit) = 0;
  virtual void RefreshList() = 0;
};
void set_history_desktop(iHistory_desktop* desktop) noexcept;
[[nodiscard]] iHistory_desktop* history_desktop() noexcept;

class CHistoryState {
public:
  counted_ptr<CFitServer> object;  // a CEntityDocItem, CEntityDocPort or CTypeDocItem
  std::int64_t page_identifier = 0;
  std::int32_t id = 0;
  std::uint32_t visit_number = 0;

  [[nodiscard]] bool IsDead() const;
  // The store item of the entry's object (a type's own item), null when it has none or it is gone.
  [[nodiscard]] kernel::qItem* GetQItem() const;
  void Release() { object.release(); }
};

class CHistory : public CFitServer {
public:
  static constexpr std::size_t max_entries = 100;
  static constexpr std::uint32_t visit_limit = 1000000;

  explicit CHistory(int limit = 100);
  ~CHistory() override;
  CHistory(const CHistory&) = delete;
  CHistory& operator=(const CHistory&) = delete;

  void Clear();
  void RemoveAll() { Clear(); }
  void SetDocument(iStore_document* document) noexcept { m_pDocument = document; }
  [[nodiscard]] std::uint32_t GetInstanceNumber() const noexcept { return m_nInstance; }
  [[nodiscard]] int GetPosition() const noexcept { return m_nPosition; }
  [[nodiscard]] int GetCount() const noexcept { return static_cast<int>(m_entries.size()); }

  bool AddVisit(CFitServer* server, std::int64_t page_identifier = 0, bool notify = false);
  // Whether two servers stand for the same live store object (whichever link objects they are).
  [[nodiscard]] static bool IsSameObject(CFitServer* a, CFitServer* b);
  void SetCurrentPage(std::int64_t identifier);
  void StampVisit(CHistoryState& entry) noexcept { entry.visit_number = m_nNextVisit++; }
  void ResetVisitOfEntry(long id);
  void ResetVisits();

  CFitServer* StepBack(std::int64_t& page_identifier);
  CFitServer* StepForward(std::int64_t& page_identifier);
  CFitServer* MoveToEntry(long id, bool count_visit, std::int64_t& page_identifier);

  [[nodiscard]] bool CanGoBack() const;
  [[nodiscard]] bool CanGoForward() const;
  [[nodiscard]] long GetCurrentEntryId() const;
  [[nodiscard]] long GetPreviousVisitedId(long id) const;
  [[nodiscard]] long GetNextVisitedId(long id) const;
  [[nodiscard]] long GetMostRecentId() const;
  [[nodiscard]] long GetLeastRecentId() const;
  [[nodiscard]] int IndexOfEntryId(long id) const;
  [[nodiscard]] CHistoryState* FindEntryById(long id) const;
  [[nodiscard]] CHistoryState* FindEntryByItem(const CFitServer* object) const;
  [[nodiscard]] CFitServer* GetItemAt(int index) const;
  [[nodiscard]] kernel::qItem* GetItemBack(int steps);
  [[nodiscard]] kernel::qItem* GetItemAtIndex(int index) const;
  [[nodiscard]] CHistoryState* GetEntryAt(int index) const {
    return m_entries.at(static_cast<std::size_t>(index)).get();
  }
  [[nodiscard]] static CEntityDocItem* GetEntryDocItem(const CHistoryState* entry);
  [[nodiscard]] static CEntityDocPort* GetEntryDocPort(const CHistoryState* entry);
  [[nodiscard]] int FindPreviousLiveIndex();
  [[nodiscard]] int FindNextLiveIndex();

  void Compact(int* keep_in_step = nullptr);
  void RemoveAt(int index);

  // The document's history move handler; non-zero when it took the move over.
  int RunMoveHandler(bool back);

private:
  [[nodiscard]] bool visit_mode() const;
  void remove_entry(int index, int* keep_in_step);

  std::vector<std::unique_ptr<CHistoryState>> m_entries;
  int m_nPosition = -1;
  iStore_document* m_pDocument = nullptr;
  std::uint32_t m_nInstance;
  std::uint32_t m_nNextVisit = 1;
};

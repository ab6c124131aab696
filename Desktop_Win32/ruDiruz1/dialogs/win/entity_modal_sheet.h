#pragma once
// The modal sheet of one item's pages: the pages its type defines for the
// explorer (or those of one owner), each built from its dialog definition,
// with a close button and Cancel. Its tab control has one server, the
// item's, so a page shown makes the item the one the user works on. The sheet runs inside one undo step of the
// calling store thread: Cancel takes back everything its pages committed,
// closing keeps it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/win/dyn_property_page.h"
#include "platform/vqprp/win/vq_dialogs.h"

class CFitServer;
class iStore_document;

namespace kernel {
class qItem;
class qStore;
}

class CEntityModalSheet : public CModalSheet {
public:
  static constexpr UINT edit_page_type = 9899;

  // closing_question: asked when the close button is pressed (empty: none).
  CEntityModalSheet(Multi_tab_ctrl_info& info, kernel::qItem& item, iStore_document* document, const std::string& title,
                    const std::string& close_caption, const std::string& third_caption,
                    const std::string& closing_question);
  ~CEntityModalSheet() override;

  // Only the pages of that owner, in their order (a negative owner: all pages).
  void RestrictToOwner(int owner_id) noexcept { m_nOwner = owner_id; }
  [[nodiscard]] int GetPageCount() const noexcept { return static_cast<int>(m_pages.size()); }
  [[nodiscard]] CDynPropertyPage* GetPage(int index) const;
  [[nodiscard]] const std::string& closing_question() const noexcept { return m_strQuestion; }
  // The caller's three options (two flags and a number), kept for the sheet.
  void SetOptions(bool a, int b, bool c) noexcept {
    m_bOptionA = a;
    m_nOptionB = b;
    m_bOptionC = c;
  }
  [[nodiscard]] bool option_a() const noexcept { return m_bOptionA; }
  [[nodiscard]] int option_b() const noexcept { return m_nOptionB; }
  [[nodiscard]] bool option_c() const noexcept { return m_bOptionC; }
  // The item of type "PageType" that stands for the active page's
  // definition; null when there is none.
  [[nodiscard]] kernel::qItem* ActivePageTypeItem() const;
  // The page shown now; null when none.
  [[nodiscard]] CDynPropertyPage* ActivePage() const;

  INT_PTR DoModal() override;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnContextMenu(CWnd*, CPoint) {}
  // The pages' controls take up what changed (the program's idle work does
  // not run in the sheet's loop).
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  void add_pages();
  void FitToPages();

  kernel::qItem* m_pItem;
  iStore_document* m_pDocument;
  std::string m_strQuestion;
  int m_nOwner = -1;
  bool m_bOptionA = false, m_bOptionC = false;
  int m_nOptionB = 0;
  std::vector<std::unique_ptr<CDynPropertyPage>> m_pages;
  // the one server of the tab control: every page shows the sheet's item
  counted_ptr<CEntityDocItem> m_itemServer;
};

// Runs an item's pages in a modal sheet (title, close caption: "Close" when
// empty, third caption; flags bit 0 asks "Do you want to save changes?" on
// closing); with an owner id of 0 or more only that owner's pages show. What
// the pages commit is one undo step, taken back when the sheet is cancelled
// and when a Basic error ends it (the error goes on to the caller). Answers
// the sheet's result (IDCANCEL when there is no item).
int open_entity_property_sheet(CFitServer* item_server, iStore_document* document, const std::string& title,
                               const std::string& close_caption, const std::string& third_caption, bool option_a,
                               int option_b, int owner_id, bool option_c, int flags);

// The item of type "PageType" whose "DefinitionId" is that definition's id;
// null when the store has none.
[[nodiscard]] kernel::qItem* find_page_type_item(const kernel::qStore& store, std::int32_t definition_id);

// The modal entity sheet open now (the innermost); null when none.
[[nodiscard]] CEntityModalSheet* current_modal_entity_sheet();
// The innermost modal window of these dialogs: the sheet unless a repository
// dialog was opened from its pages; null when neither is open.
[[nodiscard]] CWnd* innermost_modal_window();
// Ends the innermost modal window of these dialogs, a sheet or a repository
// dialog, with the code; false when none is open.
bool close_modal_dialog(int code);

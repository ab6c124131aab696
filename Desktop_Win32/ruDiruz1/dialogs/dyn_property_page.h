#pragma once
// A run-time property page: it shows the properties of the item its page
// expression names (in the context of "Target"), runs its activation codes
// and keeps the controls its builder made.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "dialogs/dialog_controls_builder.h"
#include "platform/kernel/binding/fit_client.h"
#include "platform/vqprp/vq_dialogs.h"

class iStore_document;

namespace kernel {
class qItem;
class Property_value;
}  // namespace kernel


// The rows a property page shows for an item: its store name ("Item" when the
// type has a "Name" property, else "Name") and type, then
// each plain property with its value as the user reads it (texts without
// quotes, dates in the date format).
[[nodiscard]] std::vector<std::pair<std::string, std::string>> item_property_rows(const kernel::qItem& item);
[[nodiscard]] std::string property_value_text(const kernel::Property_value& value);

class CDynPropertyPage : public CVQPage {
  DECLARE_DYNAMIC(CDynPropertyPage)
public:
  static constexpr UINT kListId = 0x4A10;

  CDynPropertyPage(std::string title, std::string page_expression);
  ~CDynPropertyPage() override;

  [[nodiscard]] const std::string& GetTitle() const noexcept { return m_strTitle; }
  [[nodiscard]] Dialog_controls_builder& GetControlsBuilder() noexcept { return m_builder; }
  [[nodiscard]] bool HasSensorExpression() const noexcept { return !m_strSensorExpression.empty(); }
  void SetSensorExpression(std::string e) { m_strSensorExpression = std::move(e); }
  void SetActivationCodes(std::string set_active, std::string kill_active) {
    m_strSetActive = std::move(set_active);
    m_strKillActive = std::move(kill_active);
  }
  // The document the page's codes run in (its sheet's or explorer's).
  void SetDocument(iStore_document* document) noexcept { m_pDocument = document; }
  [[nodiscard]] iStore_document* GetDocument() const noexcept { return m_pDocument; }
  // "_ppPageSetActive" and "_ppPageKillActive" in the document given (the
  // page's own when none is); Basic errors go to the caller.
  void RunSetActiveCode(iStore_document* document = nullptr);
  void RunKillActiveCode(iStore_document* document = nullptr);
  // The page's one server, or null.
  [[nodiscard]] CFitServer* GetSingleServer() const noexcept { return m_pServer; }
  void SetServer(CFitServer* server) noexcept { m_pServer = server; }

  // Shows the properties of the item (none: an empty list).
  void ShowItem(kernel::qItem* item);
  // Shows rows of a name and a value (a page that shows no item).
  void ShowRows(const std::vector<std::pair<std::string, std::string>>& rows);
  [[nodiscard]] kernel::qItem* shown_item() const noexcept { return m_pShown; }
  [[nodiscard]] int row_count() const;
  [[nodiscard]] std::string row_text(int row) const;

  BOOL CreatePage(CWnd* parent) override;
  BOOL OnInitDialog() override;
  // The tab control shows the page: it leaves the inactive pages, new
  // controls are initialised, the others are bound to their data again and
  // told their data are valid; the set-active code runs; the controls take
  // up the updates they missed.
  BOOL OnSetActive() override;
  // The tab control leaves the page: its controls suspend their updates and
  // release their sensors, lose the focus and are told their data are
  // invalid; the page goes to the front of the inactive pages, and
  // actualized pages beyond the limit there are reset.
  BOOL OnKillActive(int flags) override;
  // Destroys the page's controls (nothing when it has none).
  void ResetPage();
  // The page has controls built.
  [[nodiscard]] bool IsActualized() const noexcept { return m_builder.GetControlCount() > 0; }
  [[nodiscard]] bool SensorsReleased() const noexcept { return m_bSensorsReleased; }
  // The controls go with the window.
  void PostNcDestroy() override;

protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

private:
  std::string m_strTitle;
  std::string m_strPageExpression;
  std::string m_strSensorExpression;
  std::string m_strSetActive, m_strKillActive;
  Dialog_controls_builder m_builder;
  CFitServer* m_pServer = nullptr;
  iStore_document* m_pDocument = nullptr;
  bool m_bSensorsReleased = false;
  kernel::qItem* m_pShown = nullptr;
  std::unique_ptr<Dialog_template> m_template;

public:
  [[nodiscard]] const std::string& page_expression() const noexcept { return m_strPageExpression; }
};

// Deactivated pages, the most recently deactivated first; beyond the limit
// only pages without controls stay.
struct Inactive_dynamic_pages {
  std::vector<CDynPropertyPage*> pages;
  std::size_t limit = 25;
  void remove(const CDynPropertyPage* page);
};
Inactive_dynamic_pages& inactive_dynamic_pages();

// Installs the page operations of the control base for these pages.
void install_dynamic_page_lookup();

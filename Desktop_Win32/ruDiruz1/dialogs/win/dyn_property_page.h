#pragma once
// A run-time property page: it shows the item its page expression names (in
// the context of "Target"). When the item's type has a page of the host's
// kind whose dialog definition is stored, the page is built from that
// definition: its builder makes the controls, linked through the page's own
// server to the item, and the definition's code gives the page's hooks; the
// controls stay while items of the same type are shown (only the link
// changes) and are made again for another type. Without such a definition it
// lists the item's properties, or, while the application generates controls,
// shows a label and an editor for each of them.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "platform/kernel/binding/fit_client.h"
#include "platform/vqprp/controls_manager.h"
#include "platform/vqprp/win/vq_dialogs.h"
#include "platform/vudure/entity_doc_item.h"

class iStore_document;

namespace kernel {
class qItem;
class qType;
class Property_value;
struct Property_def;
struct CDialogDef;
struct SUserPageInfo;
}  // namespace kernel

// Who asks for a page: the explorer and the modal entity sheet take a type's
// pages marked for the explorer or not marked for sheets; the entity sheets
// (the panels) take those marked for sheets.
namespace page_creator {
inline constexpr int explorer = 0;
inline constexpr int entity_sheet = 1;
inline constexpr int modal_sheet = 4;
}  // namespace page_creator

// Whether a page of a type is wanted by a host of those creator flags.
[[nodiscard]] bool page_wanted(const kernel::SUserPageInfo& page, int creator_flags) noexcept;
// The first page (in the type's order) a host of those flags wants whose
// dialog definition the store holds; null when none.
[[nodiscard]] const kernel::SUserPageInfo* definition_page_of(const kernel::qItem& item, int creator_flags);


// The rows a property page shows for an item: its store name ("Item" when the
// type has a "Name" property, else "Name") and type, then
// each plain property with its value as the user reads it (texts without
// quotes, dates in the date format).
[[nodiscard]] std::vector<std::pair<std::string, std::string>> item_property_rows(const kernel::qItem& item);
[[nodiscard]] std::string property_value_text(const kernel::Property_value& value);

// The page's own server: the controls a definition makes link to it, and so
// do the page's bound standard controls, whose data index n is the n-th
// property (from 1) of the item shown: read through Basic, written as
// "self.<property> = UserInput" in one transaction. An index that names no
// property, and a collection, cannot be written.
class CDynPropertyPage;
class Page_entries_server : public CFitServer {
public:
  explicit Page_entries_server(CDynPropertyPage& page) : CFitServer(1, -1, 0, 0, 0), m_page(&page) {}
  // Command 8: the bound controls show their state again; a page without a
  // document takes the one of the server it is linked to.
  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;

protected:
  bool OnDataInfo(std::int32_t index, CFitDataInfo& info) override;
  bool OnGetData(std::int32_t index, variant& out) override;
  bool OnSetData(std::int32_t index, const variant& value, std::string& error) override;

private:
  [[nodiscard]] const kernel::Property_def* property_of(std::int32_t index) const;
  CDynPropertyPage* m_page;
};

class CDynPropertyPage : public CVQPage, public iControls_manager_host {
  DECLARE_DYNAMIC(CDynPropertyPage)
public:
  static constexpr UINT list_id = 0x4A10;

  CDynPropertyPage(std::string title, std::string page_expression);
  ~CDynPropertyPage() override;

  [[nodiscard]] const std::string& GetTitle() const noexcept { return m_strTitle; }
  // The page's identifier in its host (its page id in the low half); 0 when none.
  void SetPageIdentifier(std::int64_t identifier) noexcept { m_nIdentifier = identifier; }
  [[nodiscard]] std::int64_t GetPageIdentifier() const noexcept { return m_nIdentifier; }
  // A permanent page keeps the controls it built whatever the type of the
  // item it shows next.
  void SetPermanentActive(bool on) noexcept { m_bPermanent = on; }
  [[nodiscard]] bool IsPermanentActive() const noexcept { return m_bPermanent; }
  // The bars among the page's controls move the others through it.
  [[nodiscard]] CControlsManager* GetControlMan() override { return &m_builder.get_controls_manager(); }
  [[nodiscard]] Dialog_controls_builder& GetControlsBuilder() noexcept { return m_builder; }
  [[nodiscard]] bool HasSensorExpression() const noexcept { return !m_strSensorExpression.empty(); }
  // The definition's disabled expression ("_ppIsPageDisabledExpr") on the
  // item shown, read as a whole number: the page's controls are disabled
  // while it is not 0. False without an expression or an item.
  [[nodiscard]] bool IsDisabled() const override;
  // The topic the definition's "_ppHelpTopicIdExpr" gives on the item shown; 0 without one.
  [[nodiscard]] long getHelpTopicId() const override;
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
  // The page's tab control has one server for all its pages (server mode 1).
  [[nodiscard]] bool GetServerMode() const noexcept;
  // In that mode the control's server when it has exactly one; else null.
  [[nodiscard]] CFitServer* GetSingleServer() const noexcept;
  // In that mode the item of the page's single server becomes the focus
  // activator's one selected item (no single server: the selection is
  // cleared); answers 1 when the activator took it. Another mode: nothing, 0.
  int ActivateFocusItem(CWnd* window);
  // A host without a tab control of pages that shows one server on all its
  // pages (the explorer): the server it shows now (null: none).
  void SetHostServer(std::function<CFitServer*()> server) { m_hostServer = std::move(server); }
  // Such a host, which makes its pages itself, tells how many pages it shows.
  void SetHostPageCount(std::function<int()> count) { m_hostPageCount = std::move(count); }
  // In the flat look (user-interface mode bit 4) a page draws a frame of its
  // own when it stands alone in a host that makes its pages (the explorer,
  // the modal entity sheet), or fills a tab control of other pages in full
  // page mode whose bar has no thin gripper.
  [[nodiscard]] bool IsFramed() const;
  // The page's face: the button face, and the frame in the shadow colour
  // when framed.
  void DrawFace(HDC dc, const RECT& client) const;
  // A control of the page took the focus (`from_outside`: from a window not
  // the page's). A page whose host shows one server makes that server's item
  // the focus activator's one selected item (no server: the selection is
  // cleared) and answers 1 when the activator took it, else 0; a page of
  // another host touches nothing and answers its tab control's server mode
  // minus 1.
  int GetContextItem(bool from_outside);
  [[nodiscard]] int MaximizeWhenOnlyActive() const override;

  // The size the page wants of its host: the larger of the definition's two
  // sizes, at the screen's resolution, plus a border of 4, and at least 304
  // by 204. Always answers true.
  bool WantSpecialSize(int* cx, int* cy) const override;
  // A page laid out by its definition (arrange mode bit 1) answers the
  // definition's size as stored; another answers as every dialog does.
  CSize* CalcOptimalSize(CSize* size) const override;
  // The same size for a page laid out by its definition (true); another
  // answers as every dialog does.
  bool GetMinimalDialogSize(CSize* size) const override;
  // The page lets its item go when every entity grid on it does (an edit
  // open in a grid is written first; one refused keeps the page).
  bool CanUnlink() override;

  // The kind of host the page lives in (page_creator); explorer by default.
  void SetCreatorFlags(int flags) noexcept { m_nCreatorFlags = flags; }
  [[nodiscard]] int GetCreatorFlags() const noexcept { return m_nCreatorFlags; }
  // A page of one definition, whatever the item's type has (0: none, the
  // property list; -1: the type's).
  void SetDefinitionId(std::int32_t id) noexcept { m_nFixedDefinition = id; }
  // The number the definition's "_ppContextValue" gives; 0 when it sets none.
  [[nodiscard]] long GetContextValue() const noexcept { return m_nContextValue; }
  // The definition the controls were built from; -1 when none.
  [[nodiscard]] std::int32_t GetDefinitionId() const noexcept { return m_nDefinitionId; }
  // The type the controls were built for (null: none built).
  [[nodiscard]] const kernel::qType* actualized_type() const noexcept { return m_pActualizedType; }
  // The page's own server: its controls link to it, it links to the item.
  [[nodiscard]] CFitServer& GetPageServer() noexcept { return m_server; }
  [[nodiscard]] CFitClient* GetControlsServer() override { return &m_server; }
  // The bound standard controls show their entries again (their state, then
  // their value).
  void RefreshBoundControls();
  // The definition's icon in the page's tab (none: the tab stays as it is).
  void UpdatePageIcon(const kernel::CDialogDef& definition);
  // The icon of the definition the page was built from, as its document's
  // user-interface storage holds it now.
  void RefreshPageIcon();
  // What the last load of a definition or a hook failed with; empty when none.
  [[nodiscard]] const std::string& last_error() const noexcept { return m_strLastError; }
  // Controls built for the type 'made' so far (counts rebuilds).
  [[nodiscard]] int build_count() const noexcept { return m_nBuilds; }

  // Shows the item: the controls of its type's page definition (made when
  // the type differs from the one they were made for), else the list of its
  // properties (none: an empty list). A page of a definition runs its
  // set-active code for the item (its error is kept in last_error).
  // run_set_active false: the activation that follows runs it. A page left
  // by its host builds its controls but links to the item only when it is
  // activated again (and runs no set-active code before).
  void ShowItem(kernel::qItem* item, bool run_set_active = true);
  void NoteError(std::string error) { m_strLastError = std::move(error); }
  // Shows rows of a name and a value (a page that shows no item).
  void ShowRows(const std::vector<std::pair<std::string, std::string>>& rows);
  [[nodiscard]] kernel::qItem* ShownItem() const noexcept { return m_pShown; }
  [[nodiscard]] int row_count() const;
  [[nodiscard]] std::string row_text(int row) const;

  BOOL CreatePage(CWnd* parent) override;
  BOOL OnInitDialog() override;
  // The tab control shows the page: it leaves the inactive pages, new
  // controls are initialised, the others are bound to their data again and
  // told their data are valid; the page's server is linked again to the
  // item its host gave it; the set-active code runs; the controls take up
  // the updates they missed.
  BOOL OnSetActive() override;
  // The tab control leaves the page: its controls suspend their updates and
  // release their sensors, lose the focus and are told their data are
  // invalid; the page's server lets its item go (kept for the return); the
  // page goes to the front of the inactive pages, and
  // actualized pages beyond the limit there are reset.
  BOOL OnKillActive(int flags) override;
  // Destroys the page's controls (nothing when it has none).
  void ResetPage();
  // The controls stay but are built again when the page next shows an item
  // (its definition may have changed); the window is disabled until then,
  // but while the interface or a toolbar preset is rebuilt.
  void Deactualize();
  // The item goes away: the kill-active code, then the item-detaching code
  // (whose error is dropped).
  void OnItemDetaching();
  // The controls were made from the shown item's type (no definition).
  [[nodiscard]] bool HasGeneratedControls() const noexcept { return m_bGenerated; }
  // Ids of generated controls: the first, then one per property in order.
  static constexpr long first_generated_id = 0x5000;
  // Generated controls are arranged in rows (arrange mode 65): a label,
  // then the editor right of it; a row whose editor is hidden gives its
  // place to the next.
  struct Generated_layout {
    static constexpr int row_height = 26, label_width = 100, editor_width = 200, margin = 8;
  };
  void InitControlsManager() override;
  void SetCtrlsPos(int redraw) override;
  // The page has controls built.
  [[nodiscard]] bool IsActualized() const noexcept {
    return m_builder.GetControlCount() > 0 || m_pActualizedType != nullptr;
  }
  [[nodiscard]] bool SensorsReleased() const noexcept { return m_bSensorsReleased; }
  // Left by its host and not activated since: the page's server is linked
  // to no item.
  [[nodiscard]] bool IsLeft() const noexcept { return m_bLeft; }
  // The controls go with the window.
  void PostNcDestroy() override;

  // The page's context menu: what its server (the item shown) puts into it,
  // its user operations, then a separator; nothing in a bar's own tab control,
  // which makes its own menu. True when entries were added.
  bool makeContextMenu(int x, int y, int flags, HMENU menu);
  void resetContextMenu();
  // The menu's commands: the bars' own commands go to the bar the page is
  // in; the others to the menu manager (the operations put in the menu),
  // else as usual.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnNcPaint() {}
  // A right click on the page or a control that has no menu of its own, or
  // the menu key: the page's menu at the pointer (at the focus from the
  // keyboard); without entries the parent is asked.
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  // F1 on the page or one of its controls: the help of the window with the
  // focus, as the program finds it (the page's topic among them); the
  // message goes no further.
  afx_msg LRESULT OnHelp(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  // Builds the definition's controls and reads its hooks; Basic errors of
  // the definition's code leave the hooks empty (last_error says why).
  void LoadPageDefinition(const kernel::CDialogDef& definition);
  // A label and an editor per plain property of the type: an edit box for
  // numbers and texts, a date field, an entity chooser for a reference.
  void GenerateControlsFromType(const kernel::qType& type);
  void ShowGenerated(kernel::qItem& item);
  [[nodiscard]] const kernel::CDialogDef* DefinitionFor(const kernel::qItem& item) const;
  void ShowList(bool on);
  void run_hook(const std::string& code, iStore_document* document);
  // The item server the host gave (the focus activator forgets the old one).
  void SetItemServer(counted_ptr<CEntityDocItem> server);

  std::string m_strTitle;
  std::string m_strPageExpression;
  std::string m_strSensorExpression;
  std::string m_strSetActive, m_strKillActive;
  Dialog_controls_builder m_builder;
  iStore_document* m_pDocument = nullptr;
  bool m_bSensorsReleased = false;
  bool m_bLeft = false;
  kernel::qItem* m_pShown = nullptr;
  long m_nContextValue = 0;
  std::unique_ptr<Dialog_template> m_template;
  Page_entries_server m_server{*this};
  counted_ptr<CEntityDocItem> m_itemServer;
  int m_nCreatorFlags = page_creator::explorer;
  std::function<CFitServer*()> m_hostServer;
  std::function<int()> m_hostPageCount;
  std::int32_t m_nFixedDefinition = -1;
  std::int32_t m_nDefinitionId = -1;
  const kernel::qType* m_pActualizedType = nullptr;
  std::string m_strInit, m_strItemDetaching, m_strLastError, m_strHelpTopicExpr;
  int m_nBuilds = 0;
  std::int64_t m_nIdentifier = 0;
  // the definition's sizes (200 by 100 when it has none), its second pair
  int m_nWidth = 200, m_nHeight = 100, m_nSecondWidth = 0, m_nSecondHeight = 0;
  bool m_bPermanent = false;
  bool m_bGenerated = false;
  struct Generated_row {
    long label = 0, editor = 0;  // control ids; 0 none
  };
  std::vector<Generated_row> m_generatedRows;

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

// The page creator of the hosts: the page of that identifier for the item a
// server names, when the item's type has such a page and a host of those
// creator flags (page_creator) wants it; null otherwise. `caption` takes the
// page's name.
[[nodiscard]] std::unique_ptr<CDynPropertyPage> create_dynamic_page(std::int64_t identifier, std::string& caption,
                                                                    CFitServer* server, iStore_document* document,
                                                                    int creator_flags);

// Installs the page operations of the control base for these pages,
// "Target" naming a page's or repository dialog's item while its controls
// evaluate, and the item servers' answer to a context-menu request.
void install_dynamic_page_lookup();
// A control of a run-time page taking the focus lets its page resolve the
// item the user works on (`CDynPropertyPage::GetContextItem`); each page
// installs it when made.
void install_page_focus_context();

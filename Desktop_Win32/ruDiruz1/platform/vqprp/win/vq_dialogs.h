// The platform's dialogs: the dialog base with its page signature, disabled
// state and help topics; pages shown in a tab control; the modal sheet of
// pages; dialog templates built in memory; focus keeping and the file list
// of a folder.
#ifndef KAVRA_VQPRP_VQ_DIALOGS_H
#define KAVRA_VQPRP_VQ_DIALOGS_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxwin.h"
#include "platform/kernel/binding/fit_client.h"

// A dialog template in memory: a caption, a size in dialog units, a font and
// controls by window class.
class Dialog_template {
public:
  Dialog_template(const std::string& caption, short cx, short cy, DWORD style, const std::string& font = "MS Shell Dlg",
                  short point_size = 8);
  void add(const std::string& window_class, const std::string& text, WORD id, short x, short y, short cx, short cy,
           DWORD style);
  [[nodiscard]] LPCDLGTEMPLATEA get() const;

private:
  void word(WORD w) { m_words.push_back(w); }
  void text(const std::string& s);
  void align();
  std::vector<WORD> m_words;
  WORD m_count_at = 0;
};

class CVQDialog : public CDialog {
  DECLARE_DYNAMIC(CVQDialog)
public:
  explicit CVQDialog(UINT nIDTemplate = 0, CWnd* pParent = nullptr) : CDialog(nIDTemplate, pParent) {}

  [[nodiscard]] virtual bool IsDisabled() const { return m_bDisabled; }
  void SetDisabled(bool on) { m_bDisabled = on; }
  [[nodiscard]] std::string GetPageSignature() const { return m_strPageSignature; }
  void SetPageSignature(std::string s) { m_strPageSignature = std::move(s); }
  [[nodiscard]] virtual long getHelpTopicId() const { return m_nHelpTopic; }
  void SetHelpTopicId(long topic) { m_nHelpTopic = topic; }
  [[nodiscard]] std::string GetPopupTopicTextFile() const { return m_strPopupFile; }
  void SetPopupTopicTextFile(std::string file) { m_strPopupFile = std::move(file); }
  // Dialogs that lay out their controls themselves.
  [[nodiscard]] int GetArrangeMode() const { return m_nArrangeMode; }
  void SetArrangeMode(int mode) { m_nArrangeMode = mode; }
  // How the dialog's controls were made: 0 placed by their definition, 1
  // made in rows from the data (a page generated from its item's type).
  [[nodiscard]] int GetLayoutWord() const noexcept { return m_nLayoutWord; }
  void SetLayoutWord(int word) noexcept { m_nLayoutWord = word; }
  virtual void InitControlsManager() {}
  virtual void SetCtrlsPos(int) {}
  // The size the dialog asks of its host, in pixels; false: none, the host
  // takes the optimal size.
  virtual bool WantSpecialSize(int* /*cx*/, int* /*cy*/) const { return false; }
  // The size that shows every visible child window: their right and bottom
  // edges plus the dialog's margin (the smaller gap left of and above them);
  // the client size without visible children.
  virtual CSize* CalcOptimalSize(CSize* size) const;
  // The size the host must not go below; false when there is none.
  virtual bool GetMinimalDialogSize(CSize* /*size*/) const { return false; }
  // Whether the dialog lets its data go (the host shows something else);
  // false keeps the host where it is.
  virtual bool CanUnlink() { return true; }

protected:
  bool m_bDisabled = false;
  std::string m_strPageSignature;
  long m_nHelpTopic = 0;
  std::string m_strPopupFile;
  int m_nArrangeMode = 0;
  int m_nLayoutWord = 0;
};

// The dialog a window belongs to: itself, else its nearest CVQDialog parent.
CVQDialog* find_parent_vq_dialog(CWnd* window);

// A page of a tab control: a child dialog.
// What a page says of one of its bound standard controls: the data index
// of its value at the page's server, its option bits and its text limit.
struct CCtrlInfo {
  std::int32_t data_index = 0;
  std::uint32_t options = 0;
  std::int32_t text_limit = 0;
};

class CVQPage : public CVQDialog {
  DECLARE_DYNAMIC(CVQPage)
public:
  explicit CVQPage(UINT nIDTemplate = 0) : CVQDialog(nIDTemplate, nullptr) {}
  // The control information of a control id (replaced when set again).
  void SetControlInfo(UINT id, std::int32_t data_index, std::uint32_t options, std::int32_t text_limit) {
    m_controlInfo[id] = CCtrlInfo{data_index, options, text_limit};
  }
  // Null when the id has none.
  [[nodiscard]] CCtrlInfo* GetContolInfo(UINT id) {
    const auto it = m_controlInfo.find(id);
    return it == m_controlInfo.end() ? nullptr : &it->second;
  }
  void ResetControlInfo() { m_controlInfo.clear(); }
  // The server the page's bound standard controls link to; null when none.
  [[nodiscard]] virtual CFitClient* GetControlsServer() { return nullptr; }
  // The tab control the page was added to; null when none.
  void SetTabCtrl(class CVQDlgTabCtrl* tab) noexcept { m_pTabCtrl = tab; }
  [[nodiscard]] class CVQDlgTabCtrl* GetTabCtrl() const noexcept { return m_pTabCtrl; }
  // The page's own end of the sheet's OK (data read back).
  virtual void OnOK() { UpdateData(TRUE); }
  void OnCancel() override {}
  // Creates the page as a child of the tab control's parent.
  virtual BOOL CreatePage(CWnd* parent);
  // The tab control shows the page (after showing it) or leaves it for
  // another one (before hiding it); a page that answers FALSE to the
  // leaving stays.
  virtual BOOL OnSetActive() { return TRUE; }
  virtual BOOL OnKillActive(int flags) { return TRUE; }
  // The page fills its tab control when it is the only page there.
  [[nodiscard]] virtual int MaximizeWhenOnlyActive() const { return m_bMaximizeWhenOnlyActive ? 1 : 0; }
  void SetMaximizeWhenOnlyActive(bool on) noexcept { m_bMaximizeWhenOnlyActive = on; }
  // A page that works with the application's user-interface server: its
  // activation makes the item it shows the focused one, and a control of it
  // taking the focus logs the other data entries of its host out.
  void SetColaborateWithUIServer(bool on) noexcept { m_bColaborate = on; }
  [[nodiscard]] bool GetColaborateWithUIServer() const noexcept { return m_bColaborate; }
  // The page is shown in the window the user works in: visible, in the
  // active top-level window.
  [[nodiscard]] bool IsOnTopView() const;

private:
  bool m_bMaximizeWhenOnlyActive = false;
  bool m_bColaborate = false;
  std::map<UINT, CCtrlInfo> m_controlInfo;
  class CVQDlgTabCtrl* m_pTabCtrl = nullptr;
};

// A tab control that shows one page at a time.
class CVQDlgTabCtrl : public CWnd {
public:
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  int AddPage(const std::string& caption, int number, int, CVQPage* page, int, int);
  void RemoveAllPages();
  [[nodiscard]] int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  [[nodiscard]] CVQPage* GetPage(int i) const {
    return i >= 0 && i < GetPageCount() ? m_pages[static_cast<std::size_t>(i)].page : nullptr;
  }
  [[nodiscard]] CVQPage* GetLastActivatedPage() const { return GetPage(m_nActive); }
  [[nodiscard]] int GetActiveIndex() const { return m_nActive; }
  // Shows the page of the index and hides the others; when it is another
  // page than the active one, the active page is left first and the new one
  // is told it became active. Answers false when the active page refused
  // to be left (it stays, and so does its tab). A hidden page gets no tab
  // and is not activated. Bit 0 of flags: the user chose the tab.
  virtual bool ActivateTab(int index, int = 1, int flags = 0, void* = nullptr);
  // A hidden page keeps its window but has no tab.
  void ShowPage(int index, bool show);
  [[nodiscard]] bool IsPageShown(int index) const {
    return index >= 0 && index < GetPageCount() && !m_pages[static_cast<std::size_t>(index)].hidden;
  }
  [[nodiscard]] int GetVisiblePageCount() const;
  // The tab of a page (-1 when hidden) and the page of a tab (-1 for the
  // extra tab and out of range).
  [[nodiscard]] int Page2Tab(int index) const;
  [[nodiscard]] int Tab2Page(int tab) const;
  // A last tab that shows no page (empty: none); choosing it calls OnExtraTab.
  void SetExtraTab(const std::string& caption);
  [[nodiscard]] bool HasExtraTab() const noexcept { return !m_strExtraTab.empty(); }
  [[nodiscard]] int GetExtraTab() const;
  // The tabs again: one per shown page, then the extra tab.
  void RebuildTabs();
  // The tab's rectangle in client coordinates (empty when there is none).
  [[nodiscard]] virtual RECT GetTabRect(int tab) const;
  // Style bits of the tabs; bit 0: the control draws its own tab marks.
  [[nodiscard]] int GetTabStyle() const noexcept { return m_nTabStyle; }
  void SetTabStyle(int style) noexcept { m_nTabStyle = style; }
  // The items of the pages that a context menu of the control's host offers
  // (none here).
  virtual void FillPageMenu(HMENU) const {}
  // The active page is left (kill-active with the flags) but stays the
  // active index; the next ActivateTab of it activates it again.
  void LeaveActivePage(int flags);
  [[nodiscard]] bool IsActivePageLeft() const noexcept { return m_bLeft; }
  // What made the last switch by the user fail (empty when it did not).
  [[nodiscard]] const std::string& last_error() const noexcept { return m_strLastError; }
  void SetFocus2ActivePage();
  // Creates the page windows (as children of `host`) and places them in the display area.
  void CreatePages(CWnd* host);
  // A maximised page covers the whole control, its tabs included.
  void LayoutPages();
  [[nodiscard]] virtual bool ShouldPageMaximize(const CVQPage* page) const { return m_bMaximizePages; }
  void SetMaximizePages(bool on) noexcept { m_bMaximizePages = on; }
  // The active page covers the whole control (its pages are maximised).
  [[nodiscard]] bool IsFullActivePageMode() const noexcept { return m_bMaximizePages; }
  // Set by a host that makes the control's pages itself (the modal entity
  // sheet): a page alone there draws its own frame in the flat look.
  void SetHostFlag(bool on) noexcept { m_bHost = on; }
  [[nodiscard]] bool GetHostFlag() const noexcept { return m_bHost; }
  // The option words of the tabs, in two groups (0 and 1); any other group reads 0.
  [[nodiscard]] int GetTabOptions(int group) const noexcept {
    return group == 0 || group == 1 ? m_nTabOptions[group] : 0;
  }
  void SetTabOptions(int group, int options) noexcept {
    if (group == 0 || group == 1) m_nTabOptions[group] = options;
  }
  [[nodiscard]] CSize LargestPage() const;
  // The page area the pages ask for: each its special size, else its
  // optimal size, and never below its least size; the largest of them.
  [[nodiscard]] CSize GetPagesWantedSize() const;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // Shows a 16 x 16 icon in the page's tab (the tab control keeps a copy);
  // false when the page is not one of its pages.
  bool SetExtraPageIcon(CVQPage* page, HICON icon);
  // The image of the page's tab; -1 when none.
  [[nodiscard]] int GetPageImage(const CVQPage* page) const;
  // Server mode 1: one server for the whole control, which every page
  // shows; 0: each page its own (the control holds none).
  void SetServerMode(int mode) noexcept { m_nServerMode = mode; }
  [[nodiscard]] int GetServerMode() const noexcept { return m_nServerMode; }
  // The control's one server (not owned; the host keeps it while the pages live).
  void SetSingleServer(CFitServer* server) noexcept { m_pSingleServer = server; }
  // The servers the pages show: in mode 1 the one server, when set.
  [[nodiscard]] int GetPageServerCount() const noexcept { return m_nServerMode == 1 && m_pSingleServer ? 1 : 0; }
  [[nodiscard]] CFitServer* GetPageServer() const noexcept { return GetPageServerCount() == 1 ? m_pSingleServer : nullptr; }
  ~CVQDlgTabCtrl() override;

protected:
  // The extra tab was chosen; it never becomes the current tab.
  virtual void OnExtraTab(int) {}
  // Pixels a page's tab is wider than its caption needs (the tab of the
  // active page may have a mark of its own).
  [[nodiscard]] virtual int ExtraTabWidth(int) const { return 0; }
  // A page's tab text again (after its extra width changed).
  void UpdateTabText(int index);

private:
  HIMAGELIST m_hImages = nullptr;
  struct Entry {
    std::string caption;
    int number;
    CVQPage* page;
    bool hidden = false;
    int image = -1;
  };
  [[nodiscard]] std::string TabText(int index) const;

  std::string m_strExtraTab;
  int m_nTabStyle = 1;
  int m_nTabOptions[2]{};
  bool m_bMaximizePages = false;
  bool m_bHost = false;
  std::vector<Entry> m_pages;
  int m_nActive = -1;
  bool m_bLeft = false;  // the active page was left and not activated again
  std::string m_strLastError;
  CWnd* m_pHost = nullptr;
  int m_nServerMode = 0;
  CFitServer* m_pSingleServer = nullptr;
};

struct Multi_tab_ctrl_info {
  int values[7] = {0, 0, 0, 0, 0, 0, 0};
};

// A modal dialog of pages in a tab control, with OK and Cancel.
class CModalSheet : public CDialog {
public:
  CModalSheet(Multi_tab_ctrl_info& info, const std::string& caption, const std::string& ok, const std::string& cancel,
              const std::string& fourth);
  INT_PTR DoModal() override;
  void EndModal(int result) { EndDialog(result); }
  [[nodiscard]] CVQDlgTabCtrl& GetTabCtrl() { return m_tab; }
  // A page with its tab's title (the caller keeps the page).
  void AddPage(CVQPage* page, int, int, const std::string& title) { m_tab.AddPage(title, 0, 0, page, 0, 0); }
  BOOL OnInitDialog() override;
  void OnOK() override;

protected:
  CVQDlgTabCtrl m_tab;
  std::string m_caption, m_ok, m_cancel;
  std::unique_ptr<Dialog_template> m_template;
};

// Keeps the focus window and gives the focus back to it at the end of its scope.
class CFocusState {
public:
  explicit CFocusState(bool restore) : m_restore(restore), m_focus(::GetFocus()) {}
  ~CFocusState() {
    if (m_restore && m_focus && ::IsWindow(m_focus) && ::GetFocus() != m_focus) ::SetFocus(m_focus);
  }
  CFocusState(const CFocusState&) = delete;
  CFocusState& operator=(const CFocusState&) = delete;
  // The focus stays wherever it is at the end.
  void Dismiss() noexcept { m_restore = false; }

private:
  bool m_restore;
  HWND m_focus;
};

// While raised, the framework does not restore the focus.
class Lock_focus_restoring {
public:
  static inline int lock_focus_resoring_semaphore = 0;
  Lock_focus_restoring() { ++lock_focus_resoring_semaphore; }
  ~Lock_focus_restoring() { --lock_focus_resoring_semaphore; }
  Lock_focus_restoring(const Lock_focus_restoring&) = delete;
  Lock_focus_restoring& operator=(const Lock_focus_restoring&) = delete;
};

// The main view that had the focus, given back when a panel goes away.
void StoreMainViewFocusState(HWND window);
void RestoreMainViewFocusState();

// One file of a folder.
struct CVQFileEntryInfo {
  std::string name;    // the file name
  std::string folder;  // the folder, ending with a backslash
};
// The files of a folder matching a pattern, in name order, appended.
void VQFilesList(const std::string& pattern, const std::string& folder, std::vector<CVQFileEntryInfo>& entries, int);
[[nodiscard]] std::string VQFullNameFromPatchAndName(const std::string& folder, const std::string& name);

#endif

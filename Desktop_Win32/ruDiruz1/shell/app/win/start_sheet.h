#pragma once
// The start sheet: recent projects, a new project from a template, an
// existing project (and a repository), shown when nothing is open and for
// File New. The sheet only collects the choice; the application carries it out.

#include <string>
#include <vector>

#include "common/controls/win/ex_list_box.h"
#include "platform/vqprp/win/vq_dialogs.h"

class CRecentProjectListBox : public CExListBox {
public:
  [[nodiscard]] CString GetItemTipText(int index) override;
};

// Item values of the lists: -2 the empty template, -1 the browse entry, 0 and up a file.
class CNewDocPage : public CVQPage {
public:
  explicit CNewDocPage(bool offer_empty_template);
  BOOL OnInitDialog() override;
  void OnOK() override;
  std::string m_pattern = "*.vst";
  std::string m_folder;
  bool m_bEmptyTemplate;
  std::vector<CVQFileEntryInfo> m_entries;
  int m_nChosen = -2;

protected:
  afx_msg void OnListDoubleClick();
  DECLARE_MESSAGE_MAP()
};

class COpenDocPage : public CVQPage {
public:
  COpenDocPage(std::string pattern, std::string folder, bool recent_files);
  BOOL OnInitDialog() override;
  void OnOK() override;
  std::string m_pattern;
  std::string m_folder;
  bool m_bRecentFiles;
  std::vector<CVQFileEntryInfo> m_entries;
  int m_nChosen = -1;

protected:
  afx_msg void OnListDoubleClick();
  DECLARE_MESSAGE_MAP()
};

class OpenRecentProjectPage : public CVQPage {
public:
  OpenRecentProjectPage();
  BOOL OnInitDialog() override;
  void OnOK() override;
  std::vector<CVQFileEntryInfo> m_entries;
  int m_nChosen = -1;
  CRecentProjectListBox m_list;

protected:
  afx_msg void OnListDoubleClick();
  DECLARE_MESSAGE_MAP()
};

class CStartSheet : public CModalSheet {
public:
  CStartSheet(Multi_tab_ctrl_info& info, int flags, bool offer_empty_template);
  ~CStartSheet() override;
  // 1 new project, 2 open project, 4 open repository, 8 recent projects, 0 none.
  [[nodiscard]] int GetChosenPage();
  void Hide();

  CNewDocPage m_newPage;
  COpenDocPage m_projectPage;
  COpenDocPage m_repositoryPage;
  OpenRecentProjectPage m_recentPage;
};

// Fills a page's list: the fixed items first, then each file entry whose name
// no earlier item begins with (the list box's own prefix search).
void fill_start_list(HWND list, const std::vector<std::pair<std::string, int>>& fixed,
                     const std::vector<CVQFileEntryInfo>& entries);

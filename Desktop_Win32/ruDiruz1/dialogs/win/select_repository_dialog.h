#pragma once
// The choice of one of the document's repositories (template 301): a list box
// of their names in load order; OK takes the selected row.

#include <memory>
#include <string>
#include <vector>

#include "platform/vqprp/win/vq_dialogs.h"

inline constexpr UINT select_repository_template = 301;
inline constexpr int IDC_REPOSITORY_LIST = 1002;

class CSelectRepositoryDialog : public CVQDialog {
public:
  // `names`: the document's repositories, the first one first.
  explicit CSelectRepositoryDialog(std::vector<std::string> names, CWnd* parent = nullptr)
      : CVQDialog(select_repository_template, parent), m_names(std::move(names)) {}
  INT_PTR DoModal() override;

  // The row chosen with OK; -1 when none was selected.
  int m_nSelected = -1;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  std::vector<std::string> m_names;
  std::unique_ptr<Dialog_template> m_template;
};

#pragma once
// "Select database engine": the user picks one of the registered database
// engines; the caller gets back what is stored for it.
//
// The database engine selection (`CDbSelectDialog`: the rows it is given, sorted, and the setting
// of the chosen row).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vqprp/win/vq_dialogs.h"

inline constexpr UINT db_select_template = 286;
inline constexpr int IDC_DB_ENGINES = 1207;

class CDbSelectDialog : public CVQDialog {
public:
  // The list's rows, and what a chosen row stands for (empty: nothing).
  using Setting_of = std::function<std::string(const std::string& chosen)>;
  CDbSelectDialog(std::vector<std::string> rows, Setting_of setting_of, CWnd* parent = nullptr);

  INT_PTR DoModal() override;
  // Runs the dialog: the setting of the chosen row after OK, else empty.
  [[nodiscard]] CString Select();
  // The row selected when the window went, however it ended.
  [[nodiscard]] const CString& Chosen() const noexcept { return m_strChosen; }

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnDblclkEngines();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  std::vector<std::string> m_rows;
  Setting_of m_setting_of;
  CString m_strChosen;
  std::unique_ptr<Dialog_template> m_template;
};

#pragma once
// "Report properties": text printing and the preview range. "Printing to
// file" is carried hidden (enabled with text printing); the "to page" edit
// is enabled only with "to page:". OK refuses a first page below 1 and, with
// "to page:", a last page below the first; the dialog stays open.
#include <memory>
#include <string>

#include "platform/vqprp/win/vq_dialogs.h"

class CSetPropertiesDlg : public CVQDialog {
public:
  enum : WORD {
    text_printing_id = 1017,
    printing_to_file_id = 1052,
    from_id = 1081,
    end_of_report_id = 1082,
    to_page_choice_id = 1083,
    to_page_id = 1084
  };
  explicit CSetPropertiesDlg(CWnd* parent = nullptr);
  INT_PTR DoModal() override;

  // Carried through unchanged.
  std::string carried_1 = "1", carried_2 = "1";
  int text_printing = 0;
  int printing_to_file = 0;
  std::string from;
  int to_choice = 0;  // 0 end of report, 1 to page
  std::string to;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void on_rules();

private:
  void apply_rules();
  std::unique_ptr<Dialog_template> m_template;
  DECLARE_MESSAGE_MAP()
};

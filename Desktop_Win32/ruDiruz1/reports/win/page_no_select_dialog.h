#pragma once
// The question for a page number: it starts at the page shown and takes a
// number from 1 to the page count; another number is refused with a note and
// the dialog stays.
#include <memory>

#include "platform/vqprp/win/vq_dialogs.h"

class CPageNoSelectDlg : public CVQDialog {
public:
  enum : WORD { number_id = 1301 };
  CPageNoSelectDlg(int page_number, int page_count, CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  // 1-based, as entered.
  [[nodiscard]] int page_number() const noexcept { return m_page; }

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  int m_page, m_count;
  std::unique_ptr<Dialog_template> m_template;
};

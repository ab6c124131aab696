#pragma once
// "Printing to file" (template 141): the file a text print-out goes to and the
// character codes that end its lines and pages. "Browse ..." picks the file;
// OK keeps the two ending strings in the user's registry for the next print.

#include <memory>
#include <optional>
#include <string>

#include "platform/vqprp/win/vq_dialogs.h"

inline constexpr UINT file_printing_template = 141;

// Where OK keeps the ending strings, under HKEY_CURRENT_USER.
inline constexpr const char* ending_strings_key = "SOFTWARE\\VelorDialog\\RpClient\\Ending strings\\Default";

struct Ending_strings {
  std::string end_line, end_page;
};
// The strings OK stored last; nullopt when none are stored.
[[nodiscard]] std::optional<Ending_strings> stored_ending_strings();
// Stores both; false when the key cannot be made or written.
bool store_ending_strings(const Ending_strings& strings);

class CFilePrintingDlg : public CVQDialog {
public:
  enum : WORD { file_name_id = 1054, browse_id = 1184, end_line_id = 1075, end_page_id = 1076 };
  explicit CFilePrintingDlg(CWnd* parent = nullptr) : CVQDialog(file_printing_template, parent) {}
  INT_PTR DoModal() override;

  std::string m_strFileName;
  std::string m_strEndLine, m_strEndPage;  // set by the caller

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnBrowse();

private:
  void read_controls();
  std::unique_ptr<Dialog_template> m_template;
  DECLARE_MESSAGE_MAP()
};

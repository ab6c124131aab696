#pragma once
// The application settings of a project: which entity type is the document's
// data type, shown with the repositories the project is built on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vqprp/win/vq_dialogs.h"

namespace kernel {
class qStore;
}

inline constexpr UINT app_settings_template = 332;
inline constexpr int IDC_APP_DATA_TYPE = 1001;
inline constexpr int IDC_APP_ARCHIVES = 1002;

struct App_data_type_choice {
  std::int32_t id = 0;  // 0: none
  std::string name;
  friend bool operator==(const App_data_type_choice&, const App_data_type_choice&) = default;
};

// "(none)" first, then the store's types by name.
[[nodiscard]] std::vector<App_data_type_choice> app_data_type_choices(const kernel::qStore& store);
// The base repositories of the store, in their order.
[[nodiscard]] std::vector<std::string> app_repository_archives(const kernel::qStore& store);

class CAppSettingsDlg : public CVQDialog {
public:
  CAppSettingsDlg(const kernel::qStore& store, std::int32_t data_type, std::vector<std::string> archives,
                  CWnd* parent = nullptr);

  INT_PTR DoModal() override;
  // The data type chosen (after OK), else the one given.
  [[nodiscard]] std::int32_t GetDataType() const noexcept { return m_nDataType; }

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  std::vector<App_data_type_choice> m_choices;
  std::vector<std::string> m_archives;
  std::int32_t m_nDataType;
  std::unique_ptr<Dialog_template> m_template;
};

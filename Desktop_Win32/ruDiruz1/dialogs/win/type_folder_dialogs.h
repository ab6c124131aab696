#pragma once
// The two small dialogs of the type folders: one labelled text (a folder's
// name) and the choice of one of the document's user entity types; and the
// prompts that run them for the folders.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/type_folders.h"
#include "platform/vqprp/win/vq_dialogs.h"

inline constexpr UINT add_modify_template = 176;
inline constexpr int IDC_ADD_MODIFY_LABEL = 1208;
inline constexpr int IDC_ADD_MODIFY_VALUE = 1170;
inline constexpr UINT type_selecting_template = 225;
inline constexpr int IDC_TYPE_LIST = 1002;
inline constexpr int IDC_TYPE_PATH = 1189;

class CAddModifyDlg : public CVQDialog {
public:
  explicit CAddModifyDlg(CWnd* parent = nullptr) : CVQDialog(add_modify_template, parent) {}
  INT_PTR DoModal() override;

  std::string m_strLabel;
  std::string m_strValue;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  std::unique_ptr<Dialog_template> m_template;
};

class CTypeSelectingDlg : public CVQDialog {
public:
  explicit CTypeSelectingDlg(CWnd* parent = nullptr) : CVQDialog(type_selecting_template, parent) {}
  INT_PTR DoModal() override;

  [[nodiscard]] std::string GetPath() const { return m_strPath; }
  [[nodiscard]] std::int32_t GetSelectedTypeId() const noexcept { return m_nSelectedTypeId; }
  void SetSelectedTypeId(std::int32_t id) noexcept { m_nSelectedTypeId = id; }
  // The types listed; none without a document.
  void SetTypes(std::vector<User_entity_type> types) { m_types = std::move(types); }
  bool m_bShowPath = true;
  bool m_bExtendedSelection = false;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnListDoubleClick();
  DECLARE_MESSAGE_MAP()

private:
  std::string m_strPath;
  std::int32_t m_nSelectedTypeId = -1;
  std::vector<User_entity_type> m_types;
  std::unique_ptr<Dialog_template> m_template;
};

inline constexpr UINT upgrade_progress_template = 101;
inline constexpr int IDC_UPGRADE_PROGRESS = 1000;

// The modeless window shown while the repositories of a project are written
// again: the caller sets the step count, makes it (CreateModeless), steps it
// after each finished step and deletes it at the end.
class CUpgradeRepProgress : public CDialog {
public:
  explicit CUpgradeRepProgress(CWnd* parent = nullptr) : CDialog(upgrade_progress_template, parent) {}
  ~CUpgradeRepProgress() override;
  BOOL CreateModeless();
  // The bar moves on by one.
  void Step();
  [[nodiscard]] int position() const;
  std::uint16_t m_nSteps = 0;

protected:
  BOOL OnInitDialog() override;

private:
  CProgressCtrl m_progress;
  std::unique_ptr<Dialog_template> m_template;
};

// The folders' prompts through these dialogs and the message box.
[[nodiscard]] iType_folder_prompts& type_folder_dialog_prompts();

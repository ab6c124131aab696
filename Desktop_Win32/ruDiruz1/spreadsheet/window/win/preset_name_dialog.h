// The modal dialog that asks the name a column preset is saved under
// (Windows only): one field, opened on the proposed name (the base
// definitions' name when none is given) with all of it selected; OK hands
// back the field's text as typed, Escape and the close box leave the name.
#pragma once

#include <string>

#include "platform/afx/afx_dlg.h"

class Preset_editor__name : public CDialog {
public:
  explicit Preset_editor__name(CWnd* parent);
  void set_name(const std::string& name);
  [[nodiscard]] const std::string& get_name() const noexcept { return m_name; }

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  std::string m_name;
};

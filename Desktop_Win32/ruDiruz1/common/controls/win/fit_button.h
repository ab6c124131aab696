#pragma once
// The data-bound standard button and the button that shows an icon.

#include "platform/afx/afxwin.h"
#include "platform/kernel/binding/fit_client.h"

class CFitButton : public CWnd, public CFitClient {
public:
  CFitButton() = default;
  ~CFitButton() override = default;
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetIconId(UINT id) noexcept { m_nIconId = id; }
  void SetPressedIconId(UINT id) noexcept { m_nPressedIconId = id; }
  [[nodiscard]] UINT GetIconId() const noexcept { return m_nIconId; }
  [[nodiscard]] UINT GetPressedIconId() const noexcept { return m_nPressedIconId; }

protected:
  afx_msg BOOL OnClicked() { return FALSE; }  // the reflected click goes on to the parent
  DECLARE_MESSAGE_MAP()

private:
  UINT m_nIconId = 0;
  UINT m_nPressedIconId = 0;
};

class CFitIconButton : public CFitButton {
public:
  CFitIconButton() = default;
  explicit CFitIconButton(UINT icon_id) : m_nPendingIcon(icon_id) {}
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Loads another icon and shows it.
  void SetIcon(UINT icon_id);
  [[nodiscard]] HICON GetShownIcon() const;

private:
  UINT m_nPendingIcon = 0;
};

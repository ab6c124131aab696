// The Windows clipboard as the store's clipboard medium: each format by its
// registered name, and the plain text that other programs paste.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "platform/kernel/tree_data/clipboard_tool.h"

class Win_clipboard_medium final : public kernel::iClipboard_medium {
public:
  // The process's medium (installed by the first spreadsheet control).
  static Win_clipboard_medium& instance();

  // The window that owns what is put on the clipboard.
  void set_owner(HWND owner) noexcept { m_owner = owner; }
  void forget_owner(HWND owner) noexcept {
    if (m_owner == owner) m_owner = nullptr;
  }
  bool set_data(const std::map<std::string, std::vector<std::uint8_t>>& formats) override;
  bool get_data(const std::string& format, std::vector<std::uint8_t>& out) const override;
  // Adds Unicode text (from UTF-8) to what the clipboard holds; with `replace`
  // it holds the text alone.
  bool add_text(const std::string& utf8, bool replace);

private:
  HWND m_owner = nullptr;
};

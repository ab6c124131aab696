// The Windows clipboard as the store's clipboard medium: each format by its
// registered name, and the plain text that other programs paste.
//
// Copy puts the selected rows (the current one when none is marked) on the Windows clipboard in the
// store's formats (the kernel's clipboard tool through `Win_clipboard_medium`) and as Unicode text
// in the exporter's form: a header of the exported columns' captions and one line per row, every
// cell followed by a tab. Formats and text go in one opening of the clipboard; a clipboard another
// program holds is not retried: the message box "Cannot open clipboard" says so, the clipboard
// keeps what it held and the copy (Ctrl+C or "Copy data to clipboard") answers false.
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
  // Replaces what the clipboard holds (with the Staged text, if any). A
  // clipboard another program holds is reported ("Cannot open clipboard")
  // and left as it was; the answer is then false.
  bool set_data(const std::map<std::string, std::vector<std::uint8_t>>& formats) override;
  // Bounded in time and size: an owner that does not answer, or does not
  // hand over its data in time, and data past the size limit give nothing,
  // and refusal() says why.
  bool get_data(const std::string& format, std::vector<std::uint8_t>& out) const override;
  [[nodiscard]] std::string refusal() const override { return m_refusal; }
  // Whether the clipboard holds the format now.
  [[nodiscard]] bool has_data(const std::string& format) const;
  // The Unicode text as UTF-8, bounded as get_data; false without any.
  bool get_text(std::string& utf8) const;

  // The most a read takes, and how long an owner has to answer and to hand
  // over data it renders on request.
  static constexpr SIZE_T read_max_size = SIZE_T{32} << 20;
  static constexpr DWORD owner_answer_ms = 1000;
  static constexpr DWORD render_wait_ms = 3000;

  // What became of a Staged text.
  enum class Staged { none, pending, written, refused };
  // Unicode text (from UTF-8) that the next set_data puts beside the formats,
  // in the same opening of the clipboard.
  void stage_text(std::string utf8);
  // The Staged text's fate (pending: no set_data came); forgets the text.
  Staged take_staged() noexcept;
  // The clipboard holds the Unicode text (from UTF-8) alone; reported and
  // false as set_data when it cannot be opened. `owner` (the medium's owner
  // when null) owns it then.
  bool set_text(const std::string& utf8, HWND owner = nullptr);

private:
  bool read_format(UINT format, std::vector<std::uint8_t>& out) const;
  HWND m_owner = nullptr;
  mutable std::string m_refusal;
  std::string m_staged;
  Staged m_staged_state = Staged::none;
};

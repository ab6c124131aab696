#pragma once
// Text inside the program is UTF-8: checks and repairs of it, and the joining of
// the UTF-16 units that typed characters arrive in.
//
// Text inside the program is UTF-8, file names included. Its windows are wide (their classes
// registered and subclassed with the W calls, the message loops `GetMessageW`/`DispatchMessageW`),
// so typed characters arrive as UTF-16 whatever the code page, and the framework's text calls
// (window and dialog texts, list boxes, menus, the status bar, the painter's `utf8_text_out`)
// convert through `viz_os::wide_text` and `viz_os::utf8_text`; notifications of common controls
// stay ANSI (the windows answer `WM_NOTIFYFORMAT` so). The store takes only valid UTF-8 strings and
// the file writer repairs any it meets. They meet Windows only through its wide calls: the command
// line (`GetCommandLineW`/`CommandLineToArgvW`), the file dialogs, every file operation, the
// registry values of the profile, menu texts, frame captions and message boxes; stored formats are
// unchanged. A run with a batch switch ("e", "q", "s", "sa", "r", "precompile", "b", "bc", "bcd")
// is headless until its start-up ends (for good with "q"): message boxes go to the error log and
// standard error and get the answer that changes nothing, and the exit status tells how the batch
// went (0; 1 the program could not start, for instance without a main window; 2 the named file did
// not open; 3 a batch step failed), the last line on standard error naming the cause. Closing a
// project's window closes the project: the views let go of the store (table, presenter, sensors)
// before it is unloaded, the document names no file any more, and no save writes a document that is
// closing or holds no project.

#include <string>
#include <string_view>

namespace viz_os {

// Appends the UTF-8 bytes of a code point (one of 0 to 0x10FFFF).
void append_utf8(char32_t cp, std::string& out);
// The code point at `at`, moving past it; false (and `at` kept) where no valid
// sequence starts.
[[nodiscard]] bool next_code_point(std::string_view text, std::size_t& at, char32_t& cp) noexcept;
// True for valid UTF-8: no stray byte, cut sequence, overlong form or surrogate.
[[nodiscard]] bool is_utf8(std::string_view text) noexcept;
// The text with every invalid byte replaced by U+FFFD; valid text unchanged.
[[nodiscard]] std::string utf8_repaired(std::string_view text);

// Joins the UTF-16 units of typed characters (WM_CHAR) into code points: a high
// surrogate waits for its low half; a half without its partner is U+FFFD.
class Utf16_joiner {
public:
  // The code points `unit` completes: none, one, or a dropped half and one.
  [[nodiscard]] std::u32string take(char16_t unit);

private:
  char16_t m_high = 0;
};

}  // namespace viz_os

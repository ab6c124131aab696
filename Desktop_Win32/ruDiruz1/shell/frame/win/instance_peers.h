#pragma once
// Who sent a window message: the process of a window, and whether that
// process runs as the same user, and as this same program.

#include <windows.h>

#include <optional>
#include <string>

[[nodiscard]] DWORD window_process(HWND window);
// The user account of a process, as its security identifier in text; empty when unknown.
[[nodiscard]] std::string process_user(DWORD process_id);
[[nodiscard]] bool same_user_process(DWORD process_id);
// Same user and the same program file as this process.
[[nodiscard]] bool same_program_process(DWORD process_id);
// The records other instances read hold their texts in the ANSI code page. A UTF-8
// text in that form, none when the code page cannot hold it (never a look-alike).
[[nodiscard]] std::optional<std::string> ansi_record_text(const std::string& utf8);
// A path in that form: the path itself when the code page holds it, else its short
// name, which names the same file; none when neither fits.
[[nodiscard]] std::optional<std::string> ansi_record_path(const std::string& utf8_path);
// Brings a window to the front even when another thread has the input.
void bring_window_to_front(HWND window);

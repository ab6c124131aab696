#pragma once
// The system object's folder picker, "BrowseForFolder" (title, start folder,
// relative flag): the shell's folder browser with its edit box, opened on the
// start folder; the chosen folder ends in a backslash, and with the flag set
// a folder below the program's folder comes back as ".\...". A cancel gives
// the empty text.

#include <functional>
#include <string>

#include <windows.h>

namespace kernel {
class iSystem_ext;
}

// Runs the browser over `owner`; false when nothing was chosen (`result` is then empty).
bool browse_for_folder(HWND owner, const std::string& start_folder, const std::string& title, std::string& result);

// `program_folder` answers the executable's folder (ending in a backslash).
void add_folder_picker_system_slot(kernel::iSystem_ext& system, std::function<std::string()> program_folder);

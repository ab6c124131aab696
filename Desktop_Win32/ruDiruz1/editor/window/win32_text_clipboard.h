// The system clipboard as the editor's text clipboard: CF_TEXT, line ends CR LF.
#pragma once

#include <string>

#include "editor/text/edit_text_buffer.h"

class Win32_text_clipboard : public Text_clipboard {
public:
  bool put_text(const std::string& text) override;
  std::string get_text() override;
};

// Installs the system clipboard for every editor of the process (once).
void install_win32_text_clipboard();

#pragma once
// A line log of what the program did, written only when the environment names a
// file (KAVRA_TRACE_FILE); scripts and tests read it. Never given secrets.

#include <string>

[[nodiscard]] bool trace_enabled();
void trace_line(const std::string& line);

#pragma once
// The system object's small text services (`add_text_system_slots`):
// "GetClipboardText" and "SetClipboardText" (CF_TEXT; "Cannot open clipboard"
// when the clipboard cannot be opened), "ReadIniString" (at most 999
// characters) and "ReadIniLong", "CountOccurrences" (matches that do not
// overlap), "IsWindow", "ScanBasicSource" (the procedure catalogue of a Basic
// text, grouped), "GetProductInfo", "GetSystemInfo" (the system information
// report), "GetAvailableFont" (the face itself when
// installed, else the default face), "GetLocaleInfo" (of the user's or the
// system's locale), "ApplyLocaleNumberFormat" (the system locale's monetary
// separators and grouping for numbers and currencies), the date slots of
// `add_date_system_slots` and the retired "CompileKavraGanttColumns".

#include <cstdint>
#include <string_view>

namespace kernel {
class iSystem_ext;
}

// How often the searched text stands in the text, matches not overlapping; 0
// for an empty searched text.
[[nodiscard]] std::int32_t count_occurrences(std::string_view text, std::string_view searched) noexcept;

void add_text_system_slots(kernel::iSystem_ext& system);

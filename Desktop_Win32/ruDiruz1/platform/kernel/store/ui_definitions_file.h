// The dialog and page definitions of one layer in a store file's optional
// "udlg" section (absent when the layer has none, so such files keep the
// bytes they always had).
#pragma once

#include <cstdint>
#include <string>

namespace kernel {
class CUIStorage;
}

namespace kernel::store {

class Byte_writer;
class Byte_reader;

inline constexpr std::uint32_t ui_definitions_tag = 'u' | 'd' << 8 | 'l' << 16 | std::uint32_t('g') << 24;

// The names of the controls, in a section of their own after it: files of
// before names had none, and read as they always did.
inline constexpr std::uint32_t ui_control_names_tag = 'u' | 'd' << 8 | 'n' << 16 | std::uint32_t('m') << 24;

// Writes the section when the layer has definitions; nothing otherwise.
void write_ui_definitions(Byte_writer& w, const CUIStorage& storage, std::uint32_t origin);
// The section's body into the layer; false (with why) when it is damaged or
// a definition is refused.
bool read_ui_definitions(Byte_reader body, CUIStorage& storage, std::uint32_t origin, std::string& why);
// The names section, when a control of the layer has a name; nothing otherwise.
void write_ui_control_names(Byte_writer& w, const CUIStorage& storage, std::uint32_t origin);
// Names the layer's controls (read after its definitions); false (with why)
// when the section is damaged or names a control the layer does not hold.
bool read_ui_control_names(Byte_reader body, CUIStorage& storage, std::uint32_t origin, std::string& why);

}  // namespace kernel::store

// Codes of the binding's data requests, server calls and commands.
#pragma once

#include <cstdint>

namespace fit_code {
// GetLongData ids
inline constexpr std::int32_t data_entry = 180000;     // the data entry server of a control
inline constexpr std::int32_t item_property = 200790;  // the item a server shows
inline constexpr std::int32_t data_125071 = 125071;
inline constexpr std::int32_t data_142200 = 142200;
inline constexpr std::int32_t edit_right_held = 170137;  // non-zero: the data may be changed without asking
// CallServer codes
inline constexpr std::uint32_t call_1000000A = 0x1000000A;
inline constexpr std::uint32_t call_10000009 = 0x10000009;
inline constexpr std::uint32_t call_build_menu = 0xB0000000;
inline constexpr std::uint32_t call_edit_right = 0x6000;  // ask to change the data; a non-zero result refuses
inline constexpr std::uint32_t call_shown_item = 0xC00000;  // the item an explorer shows, in the result
// Run commands
inline constexpr std::uint32_t run_B000 = 0xB000;
inline constexpr std::uint32_t run_refresh_sensors = 0x10000012;  // re-evaluate invalid sensors now
// Get/Set: the value of the sensor whose index is in the low 16 bits
inline constexpr std::uint32_t get_sensor_value = 0x10000;
inline constexpr std::uint32_t sensor_index_mask = 0xFFFF;
// link kinds
inline constexpr int link_detached = -10;
inline constexpr int link_data = 1;
inline constexpr int link_master = 2;
}  // namespace fit_code

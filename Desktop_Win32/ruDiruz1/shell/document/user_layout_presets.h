#pragma once
// The user's layout of bars kept as a toolbars preset (kind 10, key 1) in the
// presentation "#UserSettings" of the project's presentation library: found
// or made, saved as the base version, loaded and fitted to the screen.
//
// The sizes a preset holds go with the DPI they are for. Loading scales them
// from that DPI to the screen's once; the saved state holds them at 96 DPI. So
// a layout saved and loaded session after session keeps its size.

#include <functional>

#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/presentation/toolbars_preset.h"

inline constexpr const char* user_settings_presentation = "#UserSettings";

class User_layout_presets {
public:
  // The "#UserSettings" presentation, made when the library has none.
  static kernel::Presentation_header& get_settings_header(kernel::Presentation_library& library);
  // The preset in use: the current content's; else a clone of a base version
  // (the header's, then the base repositories'); else a present version of the
  // base repositories; else a new empty one. Never null.
  static kernel::Toolbars_preset& get_toolbars_preset(kernel::Presentation_header& header,
                                                      const kernel::Presentation_library& library);
  static kernel::Toolbars_preset& get_user_toolbars_preset(kernel::Presentation_library& library);
  // The bars write their state into the table (`write_bars`), then the preset
  // in use is stored as the base version of the empty name.
  static void save_current_layout(kernel::Presentation_library& library, const std::function<void()>& write_bars);
  // The base version (the header's, else the base repositories') becomes the
  // preset in use, its sizes fitted to the screen's DPI.
  static kernel::Toolbars_preset& load(kernel::Presentation_library& library, int screen_dpi);
};

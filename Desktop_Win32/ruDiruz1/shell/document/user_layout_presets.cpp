/*
 * Finds, saves and loads the toolbars preset in the user settings presentation. A header has
 * current content, where the preset in use lives, and stored content, where base versions live.
 * Saving stores the preset in use as a base version; loading puts a clone of a base version back
 * into use and then fits its sizes to the screen.
 */
#include "shell/document/user_layout_presets.h"

using namespace kernel;

namespace {

constexpr std::int16_t kind = component_kind::toolbars_preset;

// Null both when no present preset exists and when the component found is of another class.
Toolbars_preset* present_of(Presentation_header& header) {
  Component_array& current = header.current_content();
  const int i = find_present_index(current, kind, toolbars_preset_key);
  return i < 0 ? nullptr : dynamic_cast<Toolbars_preset*>(current[static_cast<std::size_t>(i)].get());
}

Toolbars_preset& put_new_preset(Presentation_header& header) {
  return *static_cast<Toolbars_preset*>(header_put(header, Toolbars_preset{}));
}

}  // namespace

Presentation_header& User_layout_presets::get_settings_header(Presentation_library& library) {
  return *library.create_presentation(Presentation_signature_string(user_settings_presentation));
}

Toolbars_preset& User_layout_presets::get_toolbars_preset(Presentation_header& header,
                                                          const Presentation_library& library) {
  if (auto* found = dynamic_cast<Toolbars_preset*>(find_or_clone(header, library, kind, toolbars_preset_key)))
    return *found;
  return put_new_preset(header);
}

Toolbars_preset& User_layout_presets::get_user_toolbars_preset(Presentation_library& library) {
  return get_toolbars_preset(get_settings_header(library), library);
}

void User_layout_presets::save_current_layout(Presentation_library& library, const std::function<void()>& write_bars) {
  // Runs before the preset is stored, so the saved version includes what the bars write; an empty
  // function is allowed and skips this.
  if (write_bars) write_bars();
  Presentation_header& header = get_settings_header(library);
  Toolbars_preset& preset = get_toolbars_preset(header, library);
  store_preset_as_base(header, preset, {});
}

Toolbars_preset& User_layout_presets::load(Presentation_library& library, int screen_dpi) {
  Presentation_header& header = get_settings_header(library);
  if (auto base = clone_base(header.stored_content(), kind, toolbars_preset_key)) {
    header_put(header, *base);
  } else {
    const auto bases = library.init_iterator_for_base_repositories_iteration(header.signature());
    bool put = false;
    // The first repository with a base version wins.
    for (Presentation_header* repository : bases)
      if (auto clone = clone_base(repository->stored_content(), kind, toolbars_preset_key)) {
        header_put(header, *clone);
        put = true;
        break;
      }
    // A repository's merely present version is a last resort: it is taken only when no base
    // version was found and the header has no preset in use.
    if (!put && !present_of(header))
      for (Presentation_header* repository : bases)
        if (const int i = find_present_index(repository->stored_content(), kind, toolbars_preset_key); i >= 0) {
          auto copy = repository->stored_content()[static_cast<std::size_t>(i)]->clone_component();
          // Marked present and no longer base, so the copy counts as the preset in use.
          copy->flags = static_cast<std::uint16_t>((copy->flags | component_flags::present) & ~component_flags::base);
          header_put(header, *copy);
          break;
        }
  }
  Toolbars_preset& preset = get_toolbars_preset(header, library);
  // sizes already fitted to this screen are left alone
  if (screen_dpi > 0 && preset.dpi != screen_dpi) {
    // The old DPI is the source scale, so it is replaced only after scaling. Going from 96 to 144,
    // setting it first would scale from 144 to 144 and change nothing.
    scale_toolbar_sizes(preset.records, preset.dpi, screen_dpi);
    preset.dpi = screen_dpi;
  }
  return preset;
}

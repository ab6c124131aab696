// The drawing framework's user-interface settings: the mode word (bit 2 panel
// mode: bars live as docking panels; bit 4 flat look) and a few sizes.
#pragma once

namespace ui_mode {
inline constexpr unsigned panels = 0x2;
inline constexpr unsigned flat = 0x4;
}  // namespace ui_mode

[[nodiscard]] unsigned GetUIMode() noexcept;
void SetUIMode(unsigned mode) noexcept;

class User_interface_settings {
public:
  static User_interface_settings& instance();
  [[nodiscard]] int width_of_position_indicator_at_status_bar() const noexcept { return m_position_width; }
  void set_width_of_position_indicator_at_status_bar(int width) noexcept { m_position_width = width; }
  [[nodiscard]] bool try_to_find_local_default_charset() const noexcept { return m_local_charset; }
  void set_try_to_find_local_default_charset(bool on) noexcept { m_local_charset = on; }
  // Whether pages reached through other items carry their nesting level in their identifiers.
  [[nodiscard]] bool nesting_level_as_page_identifier_context() const noexcept { return m_nesting_context; }
  void set_nesting_level_as_page_identifier_context(bool on) noexcept { m_nesting_context = on; }
  // The application's switch for the tips of buttons ("ButtonToolTips").
  [[nodiscard]] bool button_tool_tips() const noexcept { return m_button_tips; }
  void set_button_tool_tips(bool on) noexcept { m_button_tips = on; }
  // Whether colour combos show the tip their "_ppTooltipExpr" gives.
  [[nodiscard]] bool show_palette_combo_tooltip() const noexcept { return m_palette_combo_tips; }
  void set_show_palette_combo_tooltip(bool on) noexcept { m_palette_combo_tips = on; }
  // Whether drawings' context menus end with "Properties" (in panel mode only).
  [[nodiscard]] bool show_menu_properties_item() const noexcept { return m_menu_properties; }
  void set_show_menu_properties_item(bool on) noexcept { m_menu_properties = on; }

private:
  int m_position_width = 180;
  bool m_local_charset = false;
  bool m_nesting_context = false;
  bool m_button_tips = true;
  bool m_palette_combo_tips = true;
  bool m_menu_properties = true;
};

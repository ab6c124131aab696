#include "grids/entity/grid_key_rules.h"


Grid_key_action grid_key_action(unsigned key, Grid_key_state s) noexcept {
  using A = Grid_key_action;
  const bool ctrl = s.ctrl && !s.alt;
  if (ctrl) {
    switch (key) {
      case grid_key::up:
        return A::zone_up;
      case grid_key::down:
        return A::zone_down;
      case grid_key::insert:
      case 'C':
        return A::copy;
      case 'V':
        return A::paste;
      case 'X':
        return A::cut;
      case grid_key::enter:
        return A::row_dbl_click;
      default:
        return A::none;
    }
  }
  if (s.alt) return A::none;
  if (s.shift) {
    switch (key) {
      case grid_key::insert:
        return A::paste;
      case grid_key::del:
        return A::cut;
      case grid_key::f7:
        return A::find_previous;
      case grid_key::enter:
        return A::row_dbl_click;
      default:
        return A::none;
    }
  }
  switch (key) {
    case grid_key::enter:
      return A::row_choice;
    case grid_key::del:
      return A::delete_element;
    case grid_key::f3:
      return A::add_element;
    case grid_key::f4:
      return A::f4_action;
    case grid_key::f7:
      return A::find_next;
    default:
      return A::none;
  }
}

int grid_key_modifiers(Grid_key_state s) noexcept { return (s.shift ? 4 : 0) + (s.ctrl ? 2 : 0) + (s.alt ? 1 : 0); }

/*
 * Maps a key press and its modifiers to a grid action, and does the row arithmetic for jumps
 * between zones. The functions keep no state, so the caller passes the grid's row counts each
 * time. The fixed rows h include the f footer rows, which leaves h - f header rows and n - h data
 * rows.
 */
#include "grids/entity/grid_key_rules.h"


Grid_key_action grid_key_action(unsigned key, Grid_key_state s) noexcept {
  using A = Grid_key_action;
  // Windows reports AltGr as Ctrl plus Alt, so characters typed with it must not trigger the Ctrl
  // commands; they end at the Alt check below.
  const bool ctrl = s.ctrl && !s.alt;
  // Ctrl is decided before Shift, so Ctrl+Shift+Insert copies and does not paste.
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

// With n = 10, h = 3 and f = 1, rows 0 and 1 are header, 2 to 8 data and 9 footer.
Grid_zone grid_zone_of(int grid_row, int h, int f, int n) noexcept {
  if (grid_row < h - f) return Grid_zone::header;
  if (grid_row >= n - f) return Grid_zone::footer;
  return Grid_zone::data;
}

int grid_zone_row(Grid_zone zone, int h, int f, int n) noexcept {
  switch (zone) {
    case Grid_zone::header:
      return h - f >= 2 ? 1 : -1;
    case Grid_zone::data:
      return n - h >= 2 ? h - f : -1;
    case Grid_zone::footer:
      return f >= 1 ? n - f : -1;
  }
  return -1;
}

Grid_zone grid_zone_jump(Grid_zone from, bool up, int h, int f, int n) noexcept {
  const bool few_rows = n - h < 2;
  if (up) {
    if (from == Grid_zone::data) return Grid_zone::header;
    if (from == Grid_zone::footer) return few_rows ? Grid_zone::header : Grid_zone::data;
    return from;
  }
  if (from == Grid_zone::header) return few_rows ? Grid_zone::footer : Grid_zone::data;
  if (from == Grid_zone::data) return Grid_zone::footer;
  return from;
}

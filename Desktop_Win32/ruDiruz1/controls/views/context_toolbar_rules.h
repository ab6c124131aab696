#pragma once
// The context toolbar's rules, apart from its window: which entries of an
// operation list get a button and where separators go (the group fill), and
// where the buttons of a group stand in a client area of a given width, with
// the rectangles of the separators drawn between them (the layout).

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/kernel/binding/user_operations.h"

namespace context_toolbar {

inline constexpr int button_size = 22;
inline constexpr int button_gap = 3;
inline constexpr int row_step = 25;
inline constexpr int separator_advance = 6;

// A slot of a group: a list index for a button, or a separator.
inline constexpr int separator = -1;

// Whether an operation has an icon to show: an icon expression or a non-zero icon number.
[[nodiscard]] bool has_icon(const kernel::User_operation_info& entry) noexcept;

// The slots of the group made from a list, in order. An operation that is
// available and has an icon gets a button; a section (a header) gets a
// separator after it unless it is the list's last entry, and a hidden one
// (state 2) leaves out its members, the entries the kernel counts as its
// own. A separator left at the end is removed.
[[nodiscard]] std::vector<int> fill_group(const std::vector<kernel::User_operation_info>& list,
                                          const std::function<bool(std::size_t)>& available,
                                          const std::function<std::int32_t(std::size_t)>& section_state);

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};
struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A slot as the layout sees it: a separator, or a button with its state
// (2 hidden and -1 not placed; anything else is placed).
struct Layout_slot {
  bool is_separator = false;
  int state = 0;
};

struct Layout {
  std::vector<bool> placed;  // per slot; separators count as not placed
  std::vector<Point> at;     // per slot: the button's top-left corner when placed
  std::vector<Rect> separators;
};

// Places the buttons in rows from the top-left corner, 3 pixels apart,
// starting a new row 25 pixels lower when the next would pass the right edge;
// a separator after a placed button takes 6 pixels and is drawn 2 pixels in,
// and one recorded last is dropped.
[[nodiscard]] Layout layout_group(const std::vector<Layout_slot>& slots, int client_width);

}  // namespace context_toolbar

#pragma once
// A document's tray messages: numbered records kept in the order they were
// added, and the arithmetic of the popup that lists them (its layout, its
// place in the work area, the message under a point) and of the icon's
// position in the notification area.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel/object_model/q_item.h"

struct Tray_rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  [[nodiscard]] std::int32_t width() const noexcept { return right - left; }
  [[nodiscard]] std::int32_t height() const noexcept { return bottom - top; }
  friend bool operator==(const Tray_rect&, const Tray_rect&) = default;
};

struct Tray_point {
  std::int32_t x = 0, y = 0;
  friend bool operator==(const Tray_point&, const Tray_point&) = default;
};

// One tray message, copied in and out of the list.
struct CMessageInfo {
  const void* document = nullptr;  // the document it belongs to
  std::string text;                // the line shown; its start is the icon's tip when it is the first
  std::int32_t icon = 0;           // icon manager id, 0 none
  kernel::qItem_ptr item;          // the action's context; may be empty or die
  std::string action;              // Basic expression run on a click
  std::int32_t display_time = 0;   // seconds the popup stays up; 0 or less: until hidden
  std::int32_t extra = 0;          // kept, not used
  std::int32_t id = 0;             // given by the list
  Tray_rect rect;                  // place in the popup, set by the layout

  // The item, when it still lives.
  [[nodiscard]] kernel::qItem* live_item() const noexcept { return item && !item->is_deleted() ? item.get() : nullptr; }
};

class Tray_message_list {
public:
  // Gives the record the next id (never one given before) and appends it.
  std::int32_t add(CMessageInfo message);
  // Removes the id from the order and its record; false when it was not there.
  bool remove(std::int32_t id);
  // Replaces the text of a message; false when the id is not there.
  bool set_text(std::int32_t id, std::string text);
  // The ids of a document's messages, last added first.
  [[nodiscard]] std::vector<std::int32_t> ids_of_document(const void* document) const;

  [[nodiscard]] std::size_t count() const noexcept { return m_order.size(); }
  [[nodiscard]] bool empty() const noexcept { return m_order.empty(); }
  // The message at a position of the order; null past the end.
  [[nodiscard]] CMessageInfo* at(std::size_t position);
  [[nodiscard]] const CMessageInfo* at(std::size_t position) const;
  [[nodiscard]] const CMessageInfo* find(std::int32_t id) const;
  [[nodiscard]] std::int32_t next_id() const noexcept { return m_next_id; }

private:
  std::int32_t m_next_id = 1;
  std::unordered_map<std::int32_t, CMessageInfo> m_messages;
  std::vector<std::int32_t> m_order;
};

// The popup's sizes.
namespace tray_popup {
inline constexpr std::int32_t initial_width = 150, initial_height = 40;
inline constexpr std::int32_t margin_x = 7, margin_y = 7;
inline constexpr std::int32_t icon_size = 16;
inline constexpr std::int32_t shadow = 6;
inline constexpr std::int32_t min_text_width = 100;
inline constexpr std::int32_t line_gap = 5;
inline constexpr std::int32_t top_band = 11;    // above the first line, room for the close button
inline constexpr std::int32_t right_band = 11;  // right of the widest line
inline constexpr std::int32_t work_inset = 10;
inline constexpr std::int32_t close_size = 10;
inline constexpr std::int32_t corner = 15;
}  // namespace tray_popup

// A message's measured text.
struct Tray_text_extent {
  std::int32_t width = 0, height = 0;
  bool has_icon = false;
};

struct Tray_layout {
  std::vector<Tray_rect> rects;  // one per message, in order
  bool has_icons = false;
  std::int32_t width = 0, height = 0;  // the window's
};

// Lays out the messages one under the other: as wide as the widest (at least
// 100, at most a third of the desktop), as high as they are (at most a third
// of the desktop).
[[nodiscard]] Tray_layout layout_tray_messages(const std::vector<Tray_text_extent>& texts, std::int32_t desktop_width,
                                               std::int32_t desktop_height);

// The desktop less the taskbar (only when it covers a whole side), shrunk by 10.
[[nodiscard]] Tray_rect tray_work_area(const Tray_rect& desktop, const std::optional<Tray_rect>& taskbar);
// The popup's top-left corner: its bottom-right corner on the work area's.
[[nodiscard]] Tray_point tray_popup_origin(const Tray_rect& work_area, std::int32_t width, std::int32_t height);
// The close button in the popup's client area.
[[nodiscard]] Tray_rect tray_close_button_rect(std::int32_t client_width);
// The text rectangle of a message: moved right past the icons when any has one.
[[nodiscard]] Tray_rect tray_text_rect(const Tray_rect& message, bool has_icons);
// The position of the message under a point (its rectangle less 1 at the top
// and 2 at the bottom), the first one in order; none when no message is there.
[[nodiscard]] std::optional<std::size_t> tray_hit_test(const std::vector<Tray_rect>& rects, Tray_point point);

// The icon's tip: the first 127 characters of the text.
[[nodiscard]] std::string tray_tip_text(const std::string& text);

// The icon locator's arithmetic: the point a balloon aims at in the icon's (or
// the notification area's) screen rectangle, and the rectangle taken when
// there is no taskbar.
[[nodiscard]] Tray_point tray_icon_point(const Tray_rect& icon);
[[nodiscard]] Tray_rect tray_no_taskbar_rect(std::int32_t screen_width, std::int32_t screen_height);

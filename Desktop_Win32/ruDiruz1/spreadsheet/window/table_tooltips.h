#pragma once
// Tooltips of a table's window: over a graphic column the tip of the shape
// under the pointer (a Gantt bar's, a chart shape's), over a data cell its
// text as the column's expression gives it. The tooltip (id 9102) is asked
// of the program's tooltip manager with a short delay at the pointer's screen
// point; the application closes it at the next mouse move.

#include <cstdint>
#include <string>

#include "platform/vudure/draw_area.h"

class Spreadsheet_frame;

namespace table_tooltip {
inline constexpr std::int32_t id = 9102;
inline constexpr std::int32_t delay_ms = 500;
}  // namespace table_tooltip

// The tip of the shape under a point of the area (device pixels); "" when none.
[[nodiscard]] std::string shape_tip_at(CDrawArea& area, std::int32_t x, std::int32_t y);
// The text of the data cell under a point of the frame (client pixels); "" elsewhere.
[[nodiscard]] std::string cell_tip_at(Spreadsheet_frame& frame, std::int32_t x, std::int32_t y);
// Asks for the tooltip at the screen point, or closes it when the text is empty.
void ask_table_tooltip(const std::string& text, std::int32_t screen_x, std::int32_t screen_y);

namespace collection_progress_popup {
inline constexpr std::int32_t delay_ms = 500;
inline constexpr std::uint32_t colour = 0xD9904A;  // RGB(74, 144, 217)
inline constexpr const char* title = "Collecting rows";
}  // namespace collection_progress_popup

// The progress popup of a table's background collection: a bar that runs by
// itself, shown when the collection lasts longer than half a second.
void show_collection_progress(bool running);

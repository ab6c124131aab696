// The page designer's rules over a design item ("PageDesign": "PId", "Name",
// "Width", "Height", "EntityType" and the "Controls" of its elements): what a
// press on an element grips, where the element goes as it is dragged, and the
// page definition built from the elements. The built page is put into the UI
// storage of the design's layer and becomes a page of the type the wizard
// filled it for, so the explorer and the entity sheets show it for that
// type's items.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/object_model/ui_storage.h"
#include "platform/vudure/vudure_geometry.h"

namespace kernel {
class qItem;
class qStore;
}  // namespace kernel

// What a press grips of an element: the whole of it, or one or two edges.
namespace design_grip {
inline constexpr int none = 0;
inline constexpr int move = 1;
inline constexpr int left = 2;
inline constexpr int top = 4;
inline constexpr int right = 8;
inline constexpr int bottom = 16;
}  // namespace design_grip

// An edge is gripped within this many pixels of it, inside or out.
inline constexpr std::int32_t design_grip_margin = 3;
// The smallest width and height an element is sized to.
inline constexpr std::int32_t design_min_size = 4;

// What a press at the point (page units) grips of the element's rectangle.
[[nodiscard]] int design_grip_at(const Vu_rect& element, Vu_point point) noexcept;

// The element's rectangle after the pointer moved by (dx, dy) from the press:
// moved whole, or its gripped edges moved, never smaller than the least size
// and never out of the page past its left or top edge (nor, while it fits,
// its right or bottom one).
[[nodiscard]] Vu_rect dragged_element(const Vu_rect& start, int grip, std::int32_t dx, std::int32_t dy,
                                      const Vu_rect& page) noexcept;

// The element's rectangle from its "x", "y", "cx" and "cy".
[[nodiscard]] Vu_rect element_rect(const kernel::qItem& element);

// The page definition of the design: its elements in tab order as controls
// (labels as plain texts, editors with their value, target and read-only
// state). Empty, with why, when the design has no page id or no name.
[[nodiscard]] std::optional<kernel::CDialogDef> designed_page_definition(const kernel::qItem& design,
                                                                         std::string& why);

// Puts the design's page into the UI storage (unchanged when it is the same)
// and gives the type it was filled for that page when the type has none of
// its id. False, with why, when no definition can be made or stored, or the
// design is for no type yet (nothing is stored then). `changed` tells
// whether the storage or the type took anything new.
bool build_designed_page(kernel::qStore& store, const kernel::qItem& design, std::string* why = nullptr,
                         bool* changed = nullptr);

// Every design of the store built; answers the page ids built.
std::vector<std::int32_t> build_designed_pages(kernel::qStore& store);

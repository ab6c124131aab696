/*
 * Works out how an element of a page design is gripped and dragged, and turns a design item into a
 * page that a type's items can show. The grip found by design_grip_at goes into dragged_element
 * together with the rectangle as it was at the press. For building, designed_page_definition
 * translates the properties of the design and its elements, and build_designed_page stores the
 * result and then enters the page in the type named by EntityType. The definition goes in first
 * because the type's entry refers to it only by id.
 */
#include "dialogs/page_design.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"

namespace {

constexpr std::int32_t first_control_id = 1001;  // clear of the standard buttons' numbers
constexpr std::int16_t label_kind = 0, grid_kind = 2, check_kind = 3, radio_kind = 4;
constexpr std::int32_t designed_page_order = 1000;  // after the type's own pages

bool near(std::int32_t a, std::int32_t b) noexcept { return a - b <= design_grip_margin && b - a <= design_grip_margin; }

// Saturates instead of wrapping: a stored 40000 becomes 32767, where a bare cast would give
// -25536.
std::int16_t clamp16(std::int32_t v) noexcept {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

// Edges win over the interior, so a press just inside an edge resizes. For an element from (10,10)
// to (60,40), a press at (58,41) gives right | bottom, 8 + 16 = 24, and one at (30,25) gives move.
int design_grip_at(const Vu_rect& e, Vu_point p) noexcept {
  const bool across_x = p.x >= e.left - design_grip_margin && p.x <= e.right + design_grip_margin;
  const bool across_y = p.y >= e.top - design_grip_margin && p.y <= e.bottom + design_grip_margin;
  // near() looks at one axis only; without this test a press far below the element but in line
  // with its right edge would grip that edge.
  if (!across_x || !across_y) return design_grip::none;
  int grip = design_grip::none;
  // the far edges win where an element is too small to tell them apart
  if (near(p.x, e.right))
    grip |= design_grip::right;
  else if (near(p.x, e.left))
    grip |= design_grip::left;
  if (near(p.y, e.bottom))
    grip |= design_grip::bottom;
  else if (near(p.y, e.top))
    grip |= design_grip::top;
  if (grip != design_grip::none) return grip;
  return p.x >= e.left && p.x < e.right && p.y >= e.top && p.y < e.bottom ? design_grip::move : design_grip::none;
}

// dx and dy are totals since the press and start stays the rectangle of that moment; feeding the
// result back in as start would add the offset again. With a grip of none, start comes back as it
// was.
Vu_rect dragged_element(const Vu_rect& start, int grip, std::int32_t dx, std::int32_t dy, const Vu_rect& page) noexcept {
  Vu_rect r = start;
  if (grip == design_grip::move) {
    const std::int32_t w = start.width(), h = start.height();
    // On a page from 0 to 200, an element 50 wide dragged to 180 is held at min(180, 150) = 150.
    // One 250 wide has the limit -50, which the outer max raises to page.left.
    r.left = start.left + dx;
    r.top = start.top + dy;
    // kept on the page: the far edges while it fits, the near ones always
    r.left = std::max(page.left, std::min(r.left, page.right - w));
    r.top = std::max(page.top, std::min(r.top, page.bottom - h));
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
  }
  // The opposite edge stays put and limits the gripped one: with left 20, right 60 and dx 50,
  // min(70, 56) stops the left edge at 56 instead of letting it cross.
  if (grip & design_grip::left) r.left = std::max(page.left, std::min(start.left + dx, start.right - design_min_size));
  if (grip & design_grip::right) r.right = std::max(start.left + design_min_size, start.right + dx);
  if (grip & design_grip::top) r.top = std::max(page.top, std::min(start.top + dy, start.bottom - design_min_size));
  if (grip & design_grip::bottom) r.bottom = std::max(start.top + design_min_size, start.bottom + dy);
  return r;
}

Vu_rect element_rect(const kernel::qItem& e) {
  const std::int32_t x = e.get_property_i32("x"), y = e.get_property_i32("y");
  return {x, y, x + e.get_property_i32("cx"), y + e.get_property_i32("cy")};
}

std::optional<kernel::CDialogDef> designed_page_definition(const kernel::qItem& design, std::string& why) {
  const std::int32_t id = design.get_property_i32("PId");
  std::string name = design.get_property_str("Name");
  if (name.empty()) name = design.GetName();
  if (id == 0) {
    why = "The page design \"" + name + "\" has no page id.";
    return std::nullopt;
  }
  if (name.empty()) {
    why = "The page design " + std::to_string(id) + " has no name.";
    return std::nullopt;
  }
  kernel::CDialogDef page;
  page.id = id;
  page.name = name;
  page.width = clamp16(design.get_property_i32("Width"));
  page.height = clamp16(design.get_property_i32("Height"));
  page.entity_type_id = design.get_property_i32("EntityType");
  page.origin = design.GetId().origin;
  const kernel::qCollection* controls = design.get_collection("Controls");
  std::vector<const kernel::qItem*> elements;
  for (std::int32_t i = 0; controls && i < controls->GetItemsNo(); ++i)
    if (const kernel::qItem* e = controls->GetItemAtPos(i); e && !e->is_deleted()) elements.push_back(e);
  // the tab order is the order the page makes its controls in
  std::stable_sort(elements.begin(), elements.end(), [](const kernel::qItem* a, const kernel::qItem* b) {
    // Elements with equal TabOrder keep their collection order, so the ids given out below are the
    // same at each build of an unchanged design.
    return a->get_property_i32("TabOrder") < b->get_property_i32("TabOrder");
  });
  // Label names stay out of this set, so a label and an editor that share a property's name, as
  // the page wizard makes them, do not count as duplicates.
  std::set<std::string> names;
  std::int32_t next_id = first_control_id;
  for (const kernel::qItem* e : elements) {
    kernel::CControlDef c;
    c.id = next_id++;
    c.kind = clamp16(e->get_property_i32("Kind"));
    c.x = clamp16(e->get_property_i32("x"));
    c.y = clamp16(e->get_property_i32("y"));
    c.width = clamp16(std::max(0, e->get_property_i32("cx")));
    c.height = clamp16(std::max(0, e->get_property_i32("cy")));
    const std::string control_name = e->get_property_str("ControlName");
    if (c.kind == label_kind) {
      c.caption = control_name;
    } else {
      // Basic finds an editor by its property's name; a second set keeps none
      if (!control_name.empty() && names.insert(control_name).second) c.name = control_name;
      c.value_expression = e->get_property_str("SourceData");
      const bool read_only = e->get_property_i32("ReadOnly") != 0;
      // An explicit DestData wins, even on a read-only element. Without one, an editable control
      // writes back to the expression it reads, so "self.Price" serves as both; grids, checks and
      // radios get no such default.
      const std::string destination = e->get_property_str("DestData");
      if (!destination.empty())
        c.target_expression = destination;
      else if (!read_only && c.kind != grid_kind && c.kind != check_kind && c.kind != radio_kind)
        c.target_expression = c.value_expression;
      if (read_only) c.state_expression = "3";
    }
    page.controls.push_back(std::move(c));
  }
  return page;
}

bool build_designed_page(kernel::qStore& store, const kernel::qItem& design, std::string* why, bool* changed) {
  if (changed) *changed = false;
  std::string reason;
  std::optional<kernel::CDialogDef> page = designed_page_definition(design, reason);
  if (!page) {
    if (why) *why = reason;
    return false;
  }
  const std::int32_t type_id = design.get_property_i32("EntityType");
  kernel::qType* type = type_id > 0 ? store.resources().find_type(type_id) : nullptr;
  if (!type) {
    // no item would show it: nothing is stored
    if (why) *why = "The page design \"" + page->name + "\" shows no type yet.";
    return false;
  }
  kernel::CUIStorage& storage = store.ui_storage();
  const kernel::CDialogDef* stored = nullptr;
  for (const kernel::CDialogDef* d : storage.of_layer(page->origin))
    if (d->id == page->id) stored = d;
  // Copied now because put() is handed the page by move, and the type's entry below still needs
  // both values.
  const std::int32_t id = page->id;
  const std::string name = page->name;
  // an unchanged page keeps its definition, which open pages read
  if (!stored || !(*stored == *page)) {
    if (!storage.put(std::move(*page), why ? why : &reason)) return false;
    if (changed) *changed = true;
  }
  // Runs even when the stored definition was unchanged, so a type that lacks the page still gets
  // it. An entry already there is left untouched.
  if (!type->GetPageInfo(id)) {
    kernel::SUserPageInfo info;
    info.page_id = id;
    info.name = name;
    info.definition_id = id;
    info.sheet = true;
    info.explorer = true;
    info.order = designed_page_order;
    if (type->add_page(std::move(info)) && changed) *changed = true;
  }
  return true;
}

// A design that cannot be built is passed over and its reason dropped; the others still get built.
// Ids of unchanged pages are in the answer too.
std::vector<std::int32_t> build_designed_pages(kernel::qStore& store) {
  const kernel::qType* type = store.resources().find_type("PageDesign");
  const kernel::qCollection* all = type ? type->GetQAllItemCollection() : nullptr;
  std::vector<std::int32_t> built;
  for (std::int32_t i = 0; all && i < all->GetItemsNo(); ++i)
    if (const kernel::qItem* design = all->GetItemAtPos(i); design && !design->is_deleted())
      if (build_designed_page(store, *design)) built.push_back(design->get_property_i32("PId"));
  return built;
}

// The link tool of the Gantt column: a drag from one bar to another makes a
// link between their activities through the repository's Basic actions, and
// a drag of a selected link's end moves that end to another bar. The side of
// each bar the drag meets decides the link's type. The whole drag is one undo
// step; a drag that makes no link leaves the store as it was.
//
// While the drag is over another view, that view draws the line's part that lies in it
// (`Link_between_windows_drawer`, points mapped through the windows by the `Link_view_locator`);
// 60503/60504 move the start or the end of the selected link to another bar
// ("self.LinkFrom(choice)" / "self.LinkTo(choice)", the type rewritten from the bar end the drop
// meets).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "charts/gantt/gantt_tools.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/vudure/tools.h"

namespace kernel {
class qItem;
}
class CLinkShape;

// An item as a Basic object (null for none).
[[nodiscard]] basic_object_ref gantt_basic_object(Viz_interpreter& basic, kernel::qItem* item);

// Runs a template's Basic text on `self` with "choice" holding the item at
// the other end; "choice" gets its old value back afterwards, also when Basic
// fails.
class Gantt_choice_runner {
public:
  explicit Gantt_choice_runner(Viz_interpreter& basic);
  // The value of an expression; false when Basic failed.
  bool evaluate(const std::string& text, kernel::qItem* self, kernel::qItem* choice, basic_value& out);
  bool execute(const std::string& text, kernel::qItem* self, kernel::qItem* choice);
  [[nodiscard]] std::string error() const;

private:
  bool with_choice(kernel::qItem* choice, const std::function<bool()>& run);

  Viz_interpreter* m_basic;
  Store_vm m_vm;
  Store_vm_commander m_commander;
  std::string m_error;
};

// The Basic texts of a link template: what makes the link (self: the
// project, "choice": the first bar's activity), what ends it or moves an end
// (self: the link, "choice": the bar's activity), and the Basic target that
// takes the type (the store's coding: the type less one).
struct Gantt_link_template {
  std::string create;
  std::string start;
  std::string end;
  std::string type_target = "self.LinkType";
  // a description's: the Basic target that takes the hit code it is pinned
  // by (empty: none)
  std::string pin_target;
};
[[nodiscard]] Gantt_link_template gantt_link_template(std::uint32_t key);

// While a link is dragged out of its view, the view under the pointer
// draws the line's part that lies in it: from the start, in its own units,
// to the pointer. The source view draws its part up to its edge.
class Link_between_windows_drawer {
public:
  void on_begin_tracking(CDrawArea* area);
  // The source's line starts at `start` (logical units of the source area);
  // the pointer is at `device` (pixels of the source area's window).
  void draw_link(Vu_point start, Vu_point device);
  // Takes the line out of the other view.
  void on_end_link_action();
  // The view that shows the line's other part now (null: none).
  [[nodiscard]] CDrawArea* other_area() const;

private:
  Area_ref m_source;
  Area_ref m_other;
};

class Gantt_link_tool : public CLinkTool, public Autoscroll_tool {
public:
  static constexpr int insert = 0;
  static constexpr int move_start = 1;
  static constexpr int move_end = 2;
  static constexpr std::uint32_t start_link_template = 0x2EE60001;
  static constexpr std::uint32_t end_link_template = 0x2EE60002;
  static constexpr std::uint32_t relink_start_template = 0x07DA0016;
  static constexpr std::uint32_t relink_end_template = 0x07DA0017;
  // a description's: the end attaches it (self: the description, "choice":
  // the activity of the bar or row it is dropped on)
  static constexpr std::uint32_t description_template = 0x07DA0019;

  Gantt_link_tool(std::int32_t id, std::uint32_t template_key, int mode);
  int OnLButtonDown(std::int32_t x, std::int32_t y, bool physical) override;
  bool OnBeginTracking(std::int32_t x, std::int32_t y) override;
  void OnMouseMove(std::int32_t x, std::int32_t y, bool physical) override;
  int OnLButtonUp(std::int32_t x, std::int32_t y, bool physical) override;
  void OnEndTracking() override;
  [[nodiscard]] bool CanLinkBetweenViews() const override { return true; }
  // A bar of another activity under a logical point.
  [[nodiscard]] CShape* GetLinkTarget(std::int32_t x, std::int32_t y) override;

  [[nodiscard]] int mode() const noexcept { return m_mode; }
  [[nodiscard]] const Gantt_link_template& link_template() const noexcept { return m_template; }
  void set_link_template(Gantt_link_template t) { m_template = std::move(t); }
  // The link the last drag made or moved, null when it changed nothing.
  [[nodiscard]] kernel::qItem* last_link() const noexcept { return m_link; }
  // Why the last drag changed nothing (empty after a success).
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }
  [[nodiscard]] const Link_between_windows_drawer& windows_drawer() const noexcept { return m_windows_drawer; }

private:
  // The bar end a link side meets at a logical point of an area.
  [[nodiscard]] static int end_hit(const CShape& bar, const CDrawArea* area, Vu_point at, bool predecessor_side);
  // A bar of another activity than the fixed end's at a logical point of an area.
  [[nodiscard]] CShape* bar_at(CDrawArea& area, Vu_point at) const;
  // The bar of an activity in the tool's area, null when it has none now.
  [[nodiscard]] CShape* bar_of(const kernel::qItem* item) const;
  bool make_link(kernel::qItem& from, kernel::qItem& to, int type);
  bool move_link_end(kernel::qItem& link, kernel::qItem& to, int hit);

  int m_mode;
  Gantt_link_template m_template;
  // The drag keeps items, not shapes: scrolling at the edges may rebuild the
  // shapes of the rows it passes.
  kernel::qItem* m_fixed = nullptr;        // the activity the line is drawn from
  kernel::qItem* m_dragged = nullptr;      // moving an end: the selected link
  kernel::qItem* m_current_end = nullptr;  // moving an end: the activity the moved end is on
  int m_start_hit = 0;
  Vu_point m_device;  // the pointer's last position, device pixels of the area
  kernel::qItem* m_link = nullptr;
  std::string m_error;
  Link_between_windows_drawer m_windows_drawer;
};

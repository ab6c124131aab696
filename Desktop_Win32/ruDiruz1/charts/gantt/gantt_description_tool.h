// The description tool of the Gantt column: a click in an activity's row adds
// a description to the activity by the repository's Basic operation, dated at
// the clicked time; the Gantt column shows it in the row, centred on the
// row's middle. The whole click is one undo step.
//
// The Gantt column shows the activity's descriptions (`Tree_graphic_rows` folds them under its row
// as kind-4 rows, kind 5 when pinned, read through the presentation's "descriptions" statement:
// type, owner, date, optional pin and end properties) as draw object 64 (`CDescriptionShape`)
// centred on the row; the arithmetic of drags, lanes, bar ends and link types apart
// (`gantt_tool_rules`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "charts/gantt/gantt_link_tool.h"
#include "charts/gantt/gantt_tools.h"
#include "platform/vudure/tools.h"

namespace kernel {
class qItem;
}

class CDescriptionShape;
class Gantt_description_insert_tool : public CInsertFigureTool {
public:
  // What makes the description (self: the row's activity).
  static constexpr const char* default_insert_expression = "self.AddDescription()";

  Gantt_description_insert_tool();
  // Nothing: the Gantt column draws the description once its row knows it.
  std::vector<CShape*> CreateShapes(const Vu_rect& logical) override;

  // The description the last click made, null when it made none.
  [[nodiscard]] kernel::qItem* last_created() const noexcept { return m_created_item; }
  // Why the last click made nothing (empty after a success).
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }

  std::string insert_expression = default_insert_expression;

private:
  kernel::qItem* m_created_item = nullptr;
  std::string m_error;
};

// The range tool of the Gantt column: a drag along an activity's row adds a
// description to the activity spanning the dragged range, by the same Basic
// operation as the click; it is then the area's selection.
class Gantt_description_delayed_insert_tool : public CDelayedInsertTool {
public:
  Gantt_description_delayed_insert_tool();
  bool OnBeginTracking(std::int32_t x, std::int32_t y) override;
  // The description over the dragged range.
  void insert_description();

  [[nodiscard]] kernel::qItem* last_created() const noexcept { return m_created_item; }
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }

  std::string insert_expression = Gantt_description_insert_tool::default_insert_expression;

protected:
  void insert_range() override;

private:
  kernel::qItem* m_created_item = nullptr;
  std::string m_error;
};

// The relink tool of the Gantt column: a press on a description drags it
// (the first selected description of the area, the one the pointer's press
// selected). Released on a bar, it hangs on that bar's activity, pinned to the
// bar end the release hit; released elsewhere in an activity's row, it hangs
// on that row, moved along time by the drag. Released outside every row and
// bar, or when Basic fails, nothing changes. The drag is one undo step.
class Gantt_description_link_tool : public CLinkTool {
public:
  Gantt_description_link_tool();
  bool OnBeginTracking(std::int32_t x, std::int32_t y) override;
  void OnMouseMove(std::int32_t x, std::int32_t y, bool physical) override;
  int OnLButtonUp(std::int32_t x, std::int32_t y, bool physical) override;
  void OnEndTracking() override;
  [[nodiscard]] bool CanLinkBetweenViews() const override { return true; }
  // A bar under a logical point.
  [[nodiscard]] CShape* GetLinkTarget(std::int32_t x, std::int32_t y) override;

  [[nodiscard]] const Gantt_link_template& link_template() const noexcept { return m_template; }
  void set_link_template(Gantt_link_template t) { m_template = std::move(t); }
  // The description the last drag moved, null when it changed nothing.
  [[nodiscard]] kernel::qItem* last_description() const noexcept { return m_moved_item; }
  // Why the last drag changed nothing (empty after a success).
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }

private:
  [[nodiscard]] CDescriptionShape* shape_of(const kernel::qItem* description) const;
  bool attach_to_bar(kernel::qItem& description, CShape& bar, CDrawArea& area, Vu_point at);
  bool drop_on_row(kernel::qItem& description, Vu_point at);

  Gantt_link_template m_template;
  // The drag keeps the item, not its shape: the rows may rebuild it.
  kernel::qItem* m_description = nullptr;
  std::int32_t m_grip = 0;  // along time: the description's start less the press
  Vu_point m_device;        // the pointer's last position, device pixels of the area
  kernel::qItem* m_moved_item = nullptr;
  std::string m_error;
};

// The insert tool's new bar: made for the activity's row, kept by the Gantt
// knob as that row's shape, sent to the lane under the click (in that row, or
// in the row the click lies in) and told when the insertion ends.
#include <memory>

#include "charts/gantt/gantt_insert_tool.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/shape_manager.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "spreadsheet/presentation/row_presenter.h"

namespace {

// The window rows' tops along the row axis, from the first shown row's top
// (where the Gantt column's data rows begin: it has no header of its own).
std::vector<int> row_heights(const iRow_presenter& presenter) {
  std::vector<int> heights;
  heights.reserve(static_cast<std::size_t>(presenter.visible_rows()));
  for (int r = 0; r < presenter.visible_rows(); ++r) heights.push_back(presenter.row(r).height);
  return heights;
}

std::int32_t top_of(const std::vector<int>& heights, int row) {
  std::int32_t top = 0;
  for (int r = 0; r < row && r < static_cast<int>(heights.size()); ++r) top += heights[static_cast<std::size_t>(r)];
  return top;
}

constexpr std::int32_t header_extent = 0;

}  // namespace

CShape* Gantt_insert_activity_tool::create_row_shape(Data_spreadsheet_kavra_gantt_knob& knob, kernel::Index_cursor& row,
                                                     kernel::Index_cursor& reached) {
  const kernel::Tree_data_item* t = row.item();
  if (!t || !t->item || t->is_group_entry()) return nullptr;
  Graphics_container* c = knob.current_graphics_container();
  CEntityShapeManager* manager = c ? c->get_entity_manager() : nullptr;
  if (!manager) return nullptr;
  std::unique_ptr<CShape> shape(CreateRegisteredDrawObject(knob_draw_object::task_bar, manager));
  if (!shape) return nullptr;
  shape->SetTemplateKey(knob_template::bar);
  shape->SetDocumentItem(CEntityDocItem::CreateItemCommunicator(t->item));
  shape->SetShapeFlags(shape_flag::created, false);
  return knob.keep_inserted_shape(row, std::move(shape), knob.get_row_graphics(reached));
}

void Gantt_insert_activity_tool::place_shape_in_row(CShape& shape, iRow_presenter& presenter, int window_row,
                                                    std::int32_t along_rows, const Gantt_band_layout& band) {
  const std::vector<int> heights = row_heights(presenter);
  std::int32_t row_top = 0, length = top_of(heights, static_cast<int>(heights.size()));  // the data area
  if (window_row >= 0 && window_row < static_cast<int>(heights.size())) {
    row_top = top_of(heights, window_row);
    length = heights[static_cast<std::size_t>(window_row)];
  }
  m_place = gantt_place_in_lane(band, row_top, length, along_rows, header_extent);
  shape.OnEvent(place_event, m_place.position, m_place.height);
}

bool Gantt_insert_activity_tool::place_shape_at_point(CShape& shape, const iRow_presenter& presenter, int own_row,
                                                      std::int32_t along_rows, const Gantt_band_layout& band) {
  const std::vector<int> heights = row_heights(presenter);
  if (own_row < 0 || gantt_row_at_point(heights, along_rows) != own_row) return false;
  m_place = gantt_place_at_point(band, heights, along_rows, header_extent);
  shape.OnEvent(place_event, m_place.position, m_place.height);
  return true;
}

void Gantt_insert_activity_tool::OnEndTracking() {
  CInsertFigureTool::OnEndTracking();
  CDrawArea* area = GetArea();
  if (!area) return;
  std::vector<CShape*> selected;
  int position = 0;
  while (CShape* s = area->GetNextSelected(position)) selected.push_back(s);
  for (CShape* s : selected) s->OnEvent(insertion_end_event, reinterpret_cast<std::intptr_t>(area), 0);
}

// The Gantt knob's side of a bar the insert tool makes for a row.
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/knobs/knob_graphics.h"

CShape* Data_spreadsheet_kavra_gantt_knob::keep_inserted_shape(kernel::Index_cursor& row, std::unique_ptr<CShape> shape,
                                                               const Tree_activity_graphics_info* reached) {
  Graphics_container* c = current_graphics_container();
  const Gantt_row g = index_row(row);
  if (!c || !shape || !g || !g.row->item || g.is_group_row()) return nullptr;
  attach_row_memo(row);
  Tree_activity_graphics_info* rec = record(g);
  if (!rec) return nullptr;
  if (rec->shape) {
    // the links of the shape that goes are drawn again to the new one
    hide_row_links(*rec->memo);
    if (CShapeManager* m = rec->shape->GetShapeManager()) {
      rec->shape->OnEvent(knob_event::hide, 0, 0);
      m->RemoveShape(rec->shape.get(), false);
    }
  }
  rec->shape = std::move(shape);
  rec->serial = next_serial();
  rec->group_serial = reached ? reached->serial : rec->serial;
  rec->placed_by = rec->group_serial;
  rec->layout_signature = 0;
  knob_set_shape_record(*rec->shape, rec);
  m_placed_roots.insert(rec->placed_by);
  c->add_shape(rec->shape.get(), -1);
  return rec->shape.get();
}

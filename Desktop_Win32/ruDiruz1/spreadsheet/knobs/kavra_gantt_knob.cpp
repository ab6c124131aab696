/*
 * Draws the Gantt column of a table: it gives rows their bars, baselines, group bars, descriptions
 * and links, stacks them to find the row height, and keeps shapes, link ends and selection in step
 * with the rows. A row's memo holds a record that owns its shape, while the shape manager only
 * displays it. In a batch `reset_row_cache` comes first, the measuring methods note which rows
 * placed shapes, and `activate_graphics` then takes out what none of them placed. A `Gantt_row`
 * with `folded` set is a row nested under an index row, drawn inside that row's height.
 */
#include "spreadsheet/knobs/kavra_gantt_knob.h"

#include <algorithm>
#include <cstdlib>

#include "platform/kernel/presentation/data_columns_builder.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/selection_set.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"
#include "spreadsheet/knobs/gantt_calendar.h"
#include "spreadsheet/knobs/gantt_grouping_types.h"
#include "spreadsheet/knobs/gantt_presentation_content.h"
#include "spreadsheet/knobs/gantt_tool_choice.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "spreadsheet/presentation/presenter.h"

using kernel::Index_cursor;
using kernel::Tree_data_item;
using kernel::Tree_graphic_item_memo;
namespace rf = kernel::graphic_row_flag;
namespace rf2 = kernel::graphic_row_flag2;
namespace rk = kernel::graphic_row_kind;

bool Gantt_row::is_data_row() const noexcept {
  // A folded row carries the answer as a flag of its own; a row of the index is judged by the
  // kernel's test.
  if (folded) return (row->flags2 & rf2::data_row) != 0;
  return kernel::is_data_row(*row);
}

bool Gantt_row::is_hidden() const noexcept { return (row->flags2 & rf2::hidden) != 0; }

// Keeps the chain of rows enclosing the current one and returns the parent. Entries at the same or
// a deeper level are popped first: with levels 1, 2, 3 on the stack, a row of level 2 leaves 1, 2
// and gets the level 1 row back. A row without a parent gets an empty `Gantt_row`. Rows must be
// pushed in their order in the tree, and `rows` cleared before the next index row.
Gantt_row Data_spreadsheet_kavra_gantt_knob::Ancestors::push(const Gantt_row& row) {
  while (!rows.empty() && rows.back().row->level >= row.row->level) rows.pop_back();
  rows.push_back(row);
  return rows.size() >= 2 ? rows[rows.size() - 2] : Gantt_row{};
}

namespace {

// Template keys the framework draws itself; any other is the item's own.
bool known_template(std::uint32_t key) noexcept {
  return key == knob_template::bar || key == knob_template::baseline || key == knob_template::group_bar ||
         key == knob_template::link || key == knob_template::description;
}

// The layout list of a shape kind: 0 group, 1 bars, 2 baselines, 3 centred, -1 none.
int list_of_kind(int kind) noexcept {
  // Here -1 is no row kind: callers pass it for a group bar. A kind that maps to no list takes no
  // part in the row's height, and `place_shape` also chooses the layer call by this answer.
  switch (kind) {
    case -1:
      return 0;
    case rk::bar:
    case rk::bar_1:
    case rk::bar_6:
      return 1;
    case rk::baseline:
      return 2;
    case rk::centred:
    case rk::pinned:
      return 3;
    default:
      return -1;
  }
}

std::int64_t property(const CShape* shape, std::int32_t id, bool* found = nullptr) {
  Shape_value v;
  // A null shape and a property the shape does not have both read as 0; `found` is there for
  // callers that must tell this from a real 0, as `shift_existing` does with the top.
  const bool ok = shape && shape->getProperty(id, v);
  if (found) *found = ok;
  return ok ? v.as_long() : 0;
}

Tree_activity_graphics_info* pair_record(kernel::Link_info_pair* pair) noexcept {
  return pair ? dynamic_cast<Tree_activity_graphics_info*>(pair->graphics.get()) : nullptr;
}

// A record can keep its shape after the shape was taken off display, so having a shape is not
// enough: it counts as shown only while it has a manager.
bool attached(const Tree_activity_graphics_info* record) noexcept {
  return record && record->shape && record->shape->GetShapeManager();
}

void remove_from_manager(CShape& shape) {
  if (CShapeManager* m = shape.GetShapeManager()) {
    // The hide event goes out while the shape still has its manager. The shape is not destroyed
    // here: its record keeps it, and a later layout can show the same object again.
    shape.OnEvent(knob_event::hide, 0, 0);
    m->RemoveShape(&shape, false);
  }
}

}  // namespace

// --- construction ---

Data_spreadsheet_kavra_gantt_knob::Data_spreadsheet_kavra_gantt_knob(Presentation_contract* contract,
                                                                     vq_string presentation_name,
                                                                     vq_string extension_text)
    : m_presentation_name(std::move(presentation_name)),
      m_extension_text(std::move(extension_text)),
      m_contract(contract) {}

Data_spreadsheet_kavra_gantt_knob::~Data_spreadsheet_kavra_gantt_knob() {
  // The selector was handed this knob in `set_root_item` and must forget it before the object
  // goes. The member is read directly, so that destruction does not start a lookup.
  if (m_selector) m_selector->unbind(this);
  if (m_gantt_shape) {
    Graphics_container* c = current_graphics_container();
    // Refreshing is held while the shape leaves. It is taken out of its manager before the reset
    // destroys it, otherwise the manager would keep a pointer to a dead shape.
    Auto_lock_area_refreshing hold(c ? &c->get_draw_area() : nullptr);
    if (CShapeManager* m = m_gantt_shape->GetShapeManager()) m->RemoveShape(m_gantt_shape.get(), false);
    m_gantt_shape.reset();
  }
}

void Data_spreadsheet_kavra_gantt_knob::set_root_item(Graphics_container_list* containers) {
  // Everything tied to the former containers is undone before the new ones are taken: the
  // background shape sits in an old manager, and the selector is bound to old areas. Null
  // containers stop after this step, which makes the call a detach too.
  if (m_gantt_shape) {
    if (CShapeManager* m = m_gantt_shape->GetShapeManager()) m->RemoveShape(m_gantt_shape.get(), false);
    m_gantt_shape.reset();
  }
  if (Gantt_selector* s = selector()) s->unbind(this);
  m_containers = containers;
  if (!containers) return;
  // the column's tools: the Gantt pointer hands bars to the task mover and
  // sizer, the arranger follows their drops, the Gantt selector selects rows
  CGraphicsManager& graphics = Graph_resources::get_instance().GetGraphicsManager();
  auto* arranger = dynamic_cast<Tool_action_observer*>(graphics.get_custom_tool(knob_custom_tool::gantt_arranger));
  auto* header = dynamic_cast<Ruler_observer*>(graphics.get_custom_tool(knob_custom_tool::header_manipulator));
  for (const Graphics_container_entry& entry : *containers) {
    if (!entry.container) continue;
    CDrawArea& area = entry.container->get_draw_area();
    area.set_default_tool(knob_tool::gantt_pointer);
    // the tool the user chose, read at every press
    area.SetToolExpr(std::string(Gantt_tool_choice::expression));
    area.SetEvaluator(&Gantt_tool_choice::instance());
    area.set_selector(knob_custom_tool::gantt_selector);
    // One binding per container, all to this knob; the `unbind` calls elsewhere name only the knob
    // and no area.
    if (Gantt_selector* s = selector()) s->bind(&area, this);
    if (arranger) entry.container->set_action_observer(arranger);
    // the header of the table follows the column's ruler
    if (header) entry.container->set_ruler_observer(header);
    if (CShapeManager* m = entry.container->get_shape_manager()) {
      m->set_template_tools(knob_template::bar, knob_tool::task_mover, knob_tool::task_sizer);
      m->set_template_tools(knob_template::baseline, 0, 0);
      m->set_template_tools(knob_template::group_bar, 0, 0);
      m->set_template_tools(knob_template::description, knob_tool::description_link, 0);
      // a selected link's end handles move its ends
      m->set_handle_tool(knob_template::link, hit_code::link_start, knob_tool::relink_start);
      m->set_handle_tool(knob_template::link, hit_code::link_end, knob_tool::relink_end);
    }
  }
}

void Data_spreadsheet_kavra_gantt_knob::set_presentation_contract(Presentation_contract* contract) {
  m_contract = Contract_ptr(contract);
}

Graphics_container* Data_spreadsheet_kavra_gantt_knob::current_graphics_container() const noexcept {
  return ::current_graphics_container(m_containers);
}

kernel::Tree_graphic_rows* Data_spreadsheet_kavra_gantt_knob::rows() const noexcept {
  // Null without a contract or before the contract has its row table, so callers test it each time
  // and do not keep it.
  return m_contract ? m_contract->graphic_rows.get() : nullptr;
}

CTimeLocShapeManager* Data_spreadsheet_kavra_gantt_knob::time_manager() const noexcept {
  Graphics_container* c = current_graphics_container();
  // Null also when the container's manager is of another class. Baseline visibility, margins and
  // overlapping are then passed over by the callers, who fall back to zero margins and stacked
  // lanes.
  return c ? dynamic_cast<CTimeLocShapeManager*>(c->get_shape_manager()) : nullptr;
}

Gantt_row Data_spreadsheet_kavra_gantt_knob::index_row(Index_cursor& row) const noexcept {
  // The null second part is what marks a row of the index. With an empty cursor the item is null
  // too, which callers test for.
  return {row.item(), nullptr};
}

Tree_graphic_item_memo* Data_spreadsheet_kavra_gantt_knob::memo(const Gantt_row& row) const {
  // Only looks up, so null can mean that the row was never laid out. `attach` below makes the memo
  // when it is missing and is used where graphics are about to be stored. Both must choose between
  // the folded row and the index row in the same way, or a row would get two memos.
  kernel::Tree_graphic_rows* r = rows();
  if (!r || !row) return nullptr;
  return row.folded ? r->memo(*row.folded) : r->memo(*row.row);
}

Tree_graphic_item_memo* Data_spreadsheet_kavra_gantt_knob::attach(const Gantt_row& row) {
  kernel::Tree_graphic_rows* r = rows();
  if (!r || !row) return nullptr;
  return row.folded ? &r->attach_memo(*row.folded) : &r->attach_memo(*row.row);
}

std::int32_t Data_spreadsheet_kavra_gantt_knob::row_serial(const Gantt_row& row) const {
  const Tree_activity_graphics_info* r = record(row);
  // 0 stands for no record. `hide_row_graphics` and `move_row_graphics` read a root of 0 as no
  // owner to compare with.
  return r ? r->serial : 0;
}

CShape* Data_spreadsheet_kavra_gantt_knob::gantt_shape() {
  Graphics_container* c = current_graphics_container();
  if (!c) return nullptr;
  CShapeManager* manager = c->get_shape_manager();
  if (m_gantt_shape) {
    // A kept shape that lost its manager is put back into the current one and not made again; the
    // calendar is attached before it, as on first creation.
    if (!m_gantt_shape->GetShapeManager() && manager) {
      attach_project_calendar(*manager, c->get_item());
      knob_attach_shape(*manager, *m_gantt_shape);
    }
    return m_gantt_shape.get();
  }
  if (!manager) return nullptr;
  // The unique_ptr destroys the shape on the early return below. `m_gantt_shape` takes it over
  // only after it is fully set up and attached, so a failed attempt leaves the member null and the
  // next call tries again.
  std::unique_ptr<CShape> shape(CreateRegisteredDrawObject(knob_draw_object::row_separator, manager));
  if (!shape) return nullptr;
  shape->SetTemplateKey(knob_template::gantt_shape);
  if (!c->get_item()) return nullptr;
  shape->SetDocumentItem(CEntityDocItem::CreateItemCommunicator(c->get_item()));
  shape->SetShapeFlags(shape_flag::created, false);
  shape->OnEvent(gantt_shape_event::separator_line, reinterpret_cast<std::intptr_t>(&separator_line), 0);
  attach_project_calendar(*manager, c->get_item());  // the bands may go through it
  knob_attach_shape(*manager, *shape);
  m_gantt_shape = std::move(shape);
  return m_gantt_shape.get();
}

void Data_spreadsheet_kavra_gantt_knob::send(std::int32_t code, std::intptr_t first, std::intptr_t second) {
  // Callers pass addresses of their own local structures as integers, so a receiver may use them
  // only during this call. Without a shape the event is dropped.
  if (CShape* s = gantt_shape()) s->OnEvent(code, first, second);
}

// --- heights ---

std::int32_t Data_spreadsheet_kavra_gantt_knob::measure_and_tell(Index_cursor& row, std::int32_t y,
                                                                 std::int32_t height, std::int32_t event) {
  const Gantt_row g = index_row(row);
  // A hidden row takes no height and is not reported to the background shape; no graphics are
  // built for it either.
  if (g && g.is_hidden()) return 0;
  // The height handed in is a lower bound: 40 from the table and 60 from the bars give 60, 80 from
  // the table stays 80.
  const std::int32_t h = std::max(height, gantt_row_height(row, y));
  Gantt_row_band band{y, h, -1};
  send(event, reinterpret_cast<std::intptr_t>(&band), 0);
  return h;
}

std::int32_t Data_spreadsheet_kavra_gantt_knob::measure_row_height(Index_cursor& row, std::int32_t y,
                                                                   std::int32_t height) {
  return measure_and_tell(row, y, height, gantt_shape_event::measured);
}

std::int32_t Data_spreadsheet_kavra_gantt_knob::measure_new_row_height(Index_cursor& row, std::int32_t y,
                                                                       std::int32_t height) {
  return measure_and_tell(row, y, height, gantt_shape_event::appended);
}

std::int32_t Data_spreadsheet_kavra_gantt_knob::peek_new_row_height(Index_cursor& row, std::int32_t y,
                                                                    std::int32_t height) {
  const Gantt_row g = index_row(row);
  if (g && g.is_hidden()) return 0;
  const std::int32_t h = std::max(height, gantt_row_height(row, y));
  // the measure built and placed the row's shapes: a row no window holds
  // shows none (else they stay where the count measured them, over the
  // rows a window shows there later)
  hide_subtree_graphics(row);
  return h;
}

std::int32_t Data_spreadsheet_kavra_gantt_knob::measure_row_height_for_width(Index_cursor& row, int position,
                                                                             const tIndex_data_window& window,
                                                                             std::int32_t y, std::int32_t height) {
  const Gantt_row g = index_row(row);
  if (g && g.is_hidden()) return 0;
  std::int32_t at = y;
  // `y` is the top of the window's first row, so the heights of the rows before `position` are
  // added: with y 100 and stored heights 20, 30, 20, position 2 starts at 150. The walk ends at
  // the first slot not in use.
  for (int i = 0; i < position && i < window.slot_count() && window.slot_in_use(i); ++i) at += window.stored_height(i);
  const std::int32_t h = std::max(height, gantt_row_height(row, at));
  Gantt_row_band band{at, h, -1};
  send(gantt_shape_event::placed, position, reinterpret_cast<std::intptr_t>(&band));
  return h;
}

std::int32_t Data_spreadsheet_kavra_gantt_knob::gantt_row_height(Index_cursor& row, std::int32_t y) {
  Graphics_container* c = current_graphics_container();
  // Lays out one index row together with all rows folded under it and returns the height they
  // need. The shapes are collected first, because the collection decides between the two ways
  // below: moving the row's shapes as a block when nothing changed, or stacking them again.
  // Without a container, an item or the row table the default height is returned and nothing is
  // drawn.
  if (!c || !row.item() || !rows()) return knob_default_row_height;
  Process_point_region instrumented(Process_point::gantt_row_height);
  Auto_lock_container_refreshing hold(c);
  Layout layout;
  // Bit 0 of the result says that the row or one folded under it has a group bar; this selects the
  // headline margins and the minimum height.
  const bool group = (collect_row_graphics(row, *c, layout) & 1) != 0;
  const Gantt_row_margins margins = read_margins(row, group);
  std::int32_t h = 0;
  // nothing new, but other shapes than the row stacked last (a group that
  // collapsed or expanded): the row is laid out again
  Tree_activity_graphics_info* own = record(index_row(row));
  const std::size_t signature = layout_signature(layout);
  if (own && own->layout_signature != signature) layout.nothing_new = false;
  if (own) own->layout_signature = signature;
  if (layout.nothing_new) {
    // The shapes keep their places relative to each other and move together, which saves the lane
    // search while the table scrolls.
    shift_existing(layout, y, margins);
    // the row's stored height, else the one its last layout gave (an
    // entry the table stored none in, as a row a redo brought back)
    const Tree_data_item* item = row.item();
    // `height10` holds tenths of the height: a stored 6 means 60. The value 0 counts as not stored
    // and falls back on the last layout.
    h = item->height10 ? item->height10 * 10 : own ? own->laid_height : 0;
  } else {
    h = lay_out(layout, y, margins, group);
    if (own) own->laid_height = h;
  }
  // Even a row without shapes is as high as one band, the headline band for a group and the bar
  // band otherwise.
  return std::max(h, group ? headline_band(margins).total() : bar_band(margins).total());
}

int Data_spreadsheet_kavra_gantt_knob::collect_row_graphics(Index_cursor& row, Graphics_container& c, Layout& layout) {
  const Gantt_row g = index_row(row);
  // The chain of the row before must not supply parents for this one.
  m_ancestors.rows.clear();
  int result = 0;
  if (g.is_data_row() || g.has_group_bar()) {
    if (build_row_graphics(g, g, c, &layout, {}, 0)) result |= 1;
    m_ancestors.push(g);
  }
  // Must come before the loop: folded rows write the serial of this row into `placed_by`, and a
  // row with no shape of its own would otherwise have no record and give 0.
  attach_row_memo(row);
  for (kernel::Tree_sub_data_iterator it(*rows(), *row.item()); kernel::Tree_folded_row* f = it.next();) {
    // The row is built here with its current data, so the mark is cleared even when the row yields
    // no shape; otherwise the next refresh would build it again.
    f->row.flags &= static_cast<std::uint16_t>(~rf::changed);
    // Link rows have no shape of their own in this pass. The links are built from the memos of the
    // rows they join.
    if (f->is_link_row()) continue;
    const Gantt_row folded{&f->row, f};
    const Gantt_row parent = m_ancestors.push(folded);
    if (build_row_graphics(folded, g, c, &layout, parent, 0)) result |= 1;
  }
  return result;
}

// --- shapes of a row ---

CShape* Data_spreadsheet_kavra_gantt_knob::create_shape(int kind, kernel::qItem* item, CShape* parent,
                                                        Graphics_container& c) {
  // Returns a new shape that no manager shows yet and that the caller must store in a record at
  // once, or null when the kind cannot be drawn. The kind selects the template key and the
  // registered object number; a null item is allowed for group bars.
  CEntityShapeManager* manager = c.get_entity_manager();
  if (!manager) return nullptr;
  std::uint32_t key = 0;
  std::int32_t number = knob_draw_object::task_bar;
  switch (kind) {
    case rk::bar:
    case rk::bar_1:
      key = knob_template::bar;
      break;
    case rk::baseline:
      key = knob_template::baseline;
      break;
    case rk::bar_6:
    case -1:
      key = knob_template::group_bar;
      break;
    case rk::link_start:
      key = knob_template::link;
      number = knob_draw_object::link;
      break;
    case rk::centred:
    case rk::pinned:
      // A description needs its item and a definition that names the description properties;
      // otherwise the row simply has no shape.
      if (!item || !rows() || !rows()->definition().has_descriptions()) return nullptr;
      key = knob_template::description;
      number = knob_draw_object::description;
      break;
    default: {
      // centred shapes and the rest: the item's own template
      CShape* s = c.create_and_init_registered_shape(item);
      if (!s) return nullptr;
      s->OnEvent(knob_event::attached, parent ? reinterpret_cast<std::intptr_t>(parent) : -1, 0);
      s->SetShapeFlags(shape_flag::created, false);
      return s;
    }
  }
  CShape* s = CreateRegisteredDrawObject(number, manager);
  if (!s) return nullptr;
  if (!known_template(key)) key = manager->get_item_template_id(item);
  s->SetTemplateKey(key);
  // links lie behind the bars they join
  if (kind == rk::link_start) s->SetZOrder(100);
  // Shapes that stand for no single item, such as group bars, use the draw area's own server as
  // document item and carry a flag that tells them apart.
  if (item) {
    s->SetDocumentItem(CEntityDocItem::CreateItemCommunicator(item));
  } else {
    s->SetDocumentItem(manager->GetDrawAreaServer());
    s->SetShapeFlags(shape_flag::area_item, true);
  }
  s->SetShapeFlags(shape_flag::created, false);
  if (auto* d = dynamic_cast<CDescriptionShape*>(s)) {
    // The property numbers come from the presentation's definition, so one shape class serves any
    // item type. They are set before `read_item_date` is called, and the parent is told last, -1
    // standing for none.
    const kernel::Gantt_rows_definition& def = rows()->definition();
    d->date_property = def.description_date;
    d->owner_property = def.description_owner;
    d->pin_property = def.description_pin;
    d->end_property = def.description_end;
    d->start_property = def.start;
    d->finish_property = def.finish;
    d->read_item_date();
    d->OnEvent(knob_event::attached, parent ? reinterpret_cast<std::intptr_t>(parent) : -1, 0);
  }
  return s;
}

std::size_t Data_spreadsheet_kavra_gantt_knob::layout_signature(const Layout& layout) {
  // An FNV-style hash over list numbers and shape addresses, in order. It changes when a shape
  // joins, leaves, changes lists or changes its place in a list, but not when a bar merely gets
  // other dates. It is compared only with the value from the same row's last layout, so addresses
  // are good enough as identity.
  std::size_t h = 1469598103934665603ull;
  int list = 0;
  for (const auto* shapes : {&layout.group, &layout.bars, &layout.baselines, &layout.centred}) {
    h = (h ^ static_cast<std::size_t>(++list)) * 1099511628211ull;
    for (const CShape* s : *shapes) h = (h ^ reinterpret_cast<std::uintptr_t>(s)) * 1099511628211ull;
  }
  return h;
}

void Data_spreadsheet_kavra_gantt_knob::add_to_layout(CShape& shape, int kind, Layout& layout) {
  switch (list_of_kind(kind)) {
    case 0:
      layout.group.push_back(&shape);
      break;
    case 1:
      layout.bars.push_back(&shape);
      break;
    case 2:
      layout.baselines.push_back(&shape);
      break;
    case 3:
      layout.centred.push_back(&shape);
      break;
    default:
      return;
  }
  // Counts only shapes that entered a list. `measure_rows_height` sets it to 0 before building a
  // folded row and reads it afterwards to see whether anything was placed.
  ++layout.shape_count;
}

void Data_spreadsheet_kavra_gantt_knob::place_shape(CShape& shape, std::uint32_t place_flags, int kind, Layout* layout,
                                                    Graphics_container& c) {
  // Bit 0 of `place_flags` means that the shape was created just now, bit 1 that its row is
  // selected. A null layout is for shapes that need no room in the row, as links.
  if (layout) add_to_layout(shape, kind, *layout);
  // the manager gives the shape its coordinate transforms when it takes it
  if (list_of_kind(kind) >= 0)
    c.add_shape(&shape, shape.GetLayer());
  else
    c.add_shape_to_proper_layer(&shape);
  // A shape that existed before is told to take its data anew. It is told after it was added,
  // since only then does it have its transforms.
  if (!(place_flags & 1)) shape.OnEvent(knob_event::placed_again, 0, 0);
  if (place_flags & 2) c.mark_shape_as_selected(&shape, false);
}

bool Data_spreadsheet_kavra_gantt_knob::build_row_graphics(const Gantt_row& row, const Gantt_row& root,
                                                           Graphics_container& c, Layout* layout,
                                                           const Gantt_row& parent, std::uint32_t flags) {
  // Makes sure that one row has its shape, shows it in the band of `root` and returns true when
  // the row counts as a group. A record and shape that exist are used again; otherwise they are
  // made and hung into the memo. Group bars then get accumulated dates, other shapes their links.
  // `parent` supplies the shape a nested one is attached to, and `flags` bit 0 keeps a shape
  // already on display untouched.
  const int kind = row.kind();
  if (kind == rk::nothing) return false;
  CTimeLocShapeManager* manager = time_manager();
  if (kind == rk::baseline && manager && !manager->are_baselines_visible()) return false;
  const Tree_activity_graphics_info* parent_record = parent ? record(parent) : nullptr;
  CShape* parent_shape = parent_record ? parent_record->shape.get() : nullptr;
  Tree_graphic_item_memo* memo = attach(row);
  if (!memo) return false;
  Tree_activity_graphics_info* rec = activity_graphics(memo);
  bool created = false, group_bar = false, project = false;
  // Group rows are laid out under -1, whatever their own kind, so that their bars go into the
  // headline list.
  const int place_kind = row.is_group_row() ? -1 : kind;
  if (rec && rec->shape) {
    group_bar = row.is_group_row() && row.has_group_bar();
  } else {
    CShape* shape = nullptr;
    if (row.is_group_row()) {
      // Both flags are needed: one says that the group has a bar, the other that it may have one.
      if (!(row.row->flags & rf::group_bar) || !(row.row->flags & rf::may_have_bar)) return false;
      // True without a shape: the row still counts as a group for margins and height although its
      // summary bar is switched off.
      if (m_contract && m_contract->hide_group_summary_tasks) return true;
      shape = create_shape(-1, nullptr, nullptr, c);
      group_bar = true;
    } else {
      kernel::qItem* item = activity_item(*row.row);
      if (!item) return false;
      // A project is drawn with the group bar's shape but remains an ordinary row: it returns
      // false at the end and enters the layout under its own kind.
      if (item->GetType().GetName() == "tl_Project") {
        shape = create_shape(-1, nullptr, nullptr, c);
        project = true;
      } else {
        shape = create_shape(kind, item, parent_shape, c);
      }
    }
    if (!shape) return false;
    if (!rec) {
      auto fresh = std::make_unique<Tree_activity_graphics_info>();
      fresh->memo = memo;
      fresh->serial = next_serial();
      rec = fresh.get();
      memo->graphics = std::move(fresh);
    }
    // From here the record owns the shape. A record can exist without one, because
    // `attach_row_memo` makes it for the serial alone; it is filled and not replaced, so serials
    // handed out earlier stay valid.
    rec->shape.reset(shape);
    // The index row itself uses its own serial, a folded row the serial of the index row it lies
    // under. Link records copy this value to know the rows their ends lie in.
    rec->group_serial = &root == &row || (root.row == row.row && !row.folded) ? rec->serial : row_serial(root);
    knob_set_shape_record(*shape, rec);
    // One new shape is enough to rule out the plain shift, since lanes may change.
    if (layout) layout->nothing_new = false;
    created = true;
  }
  // The refresh passes bit 0: a shape on display keeps its place and does not enter the layout, so
  // `shape_count` stays 0 and the caller sees that nothing was placed.
  if ((flags & 1) && rec->shape->GetShapeManager()) return group_bar;
  const std::uint32_t place_flags = (created ? 1u : 0u) | (row.is_selected() ? 2u : 0u);
  place_shape(*rec->shape, place_flags, place_kind, layout, c);
  // Names the index row whose band holds the shape now. A later hide or move on behalf of another
  // row compares it and leaves the shape alone, and `activate_graphics` removes shapes whose value
  // is not in `m_placed_roots`. It must be set on every placement, not only on creation.
  rec->placed_by = root.row == row.row && !row.folded ? rec->serial : row_serial(root);
  m_placed_roots.insert(rec->placed_by);
  if (group_bar) {
    accumulate_group_dates(row, *rec->shape, 0);
    return true;
  }
  (void)project;  // a project row's dates come from its nested rows when it is expanded
  build_link_shapes(row, *rec, c, nullptr);
  return false;
}

// --- margins and lanes ---

Gantt_row_margins Data_spreadsheet_kavra_gantt_knob::read_margins(Index_cursor& row, bool group_row) {
  // Starts from zeros, which remain when there is no time manager. The manager updates its margins
  // before they are read.
  Gantt_row_margins m{};
  if (CTimeLocShapeManager* manager = time_manager()) {
    manager->update_row_margins();
    for (int i = 0; i < 9; ++i) m[static_cast<std::size_t>(i)] = manager->row_margin(i);
  }
  // Only a real group entry can bring its own headline margins, and they replace just the three
  // headline values. The call can run the repository's callback, so reading margins is not always
  // cheap.
  if (group_row && row.item() && row.item()->is_group_entry())
    if (const Group_attributes* a = update_group_attributes(row); a && a->has_headline_margins()) {
      m[gantt_margin::headline_top] = a->headline_top_margin;
      m[gantt_margin::headline_height] = a->headline_height;
      m[gantt_margin::headline_bottom] = a->headline_bottom_margin;
    }
  return m;
}

std::int32_t Data_spreadsheet_kavra_gantt_knob::lay_out(Layout& layout, std::int32_t y, const Gantt_row_margins& m,
                                                        bool group_row) {
  // `at` runs downwards through headline, bars and baselines, each list starting where the one
  // before ended. An empty list returns its start unchanged and takes no room.
  std::int32_t at = stack_shapes_in_lanes(layout.group, y, headline_band(m), 1, m);
  at = stack_shapes_in_lanes(layout.bars, at, bar_band(m), 0, m);
  at = stack_shapes_in_lanes(layout.baselines, at, baseline_band(m), 2, m);
  const std::int32_t h = ::gantt_row_height(at - y, group_row, m);
  // Centred shapes come last because they need the final height: in a row at 100 with height 40
  // they are placed at 120. They do not make the row higher.
  for (CShape* s : layout.centred) s->OnEvent(knob_event::place, y + h / 2, 0);
  return h;
}

std::int32_t Data_spreadsheet_kavra_gantt_knob::stack_shapes_in_lanes(const std::vector<CShape*>& list, std::int32_t y,
                                                                      Gantt_band band, int list_flag,
                                                                      const Gantt_row_margins& m) {
  CTimeLocShapeManager* manager = time_manager();
  if (manager && manager->allow_overlapping()) {
    // With overlapping allowed there are no lanes: all shapes of the list share one band. Group
    // bars use the bar band then, and only baselines keep the band they were given.
    const Gantt_band b = list_flag == 2 ? band : bar_band(m);
    for (CShape* s : list) s->OnEvent(knob_event::place, y + b.top, b.height);
    return list.empty() ? y : y + b.total();
  }
  if (list.empty()) return y;
  std::vector<Lane_bar> bars;
  bars.reserve(list.size());
  for (CShape* s : list) {
    s->OnEvent(knob_event::set_height, band.height, 0);
    bars.push_back(
        {property(s, knob_property::start), property(s, knob_property::end), property(s, knob_property::tie_breaker)});
  }
  // Lanes are chosen from the time spans, and `lanes.lane[i]` belongs to `list[i]`, so `bars` must
  // be filled in the order of the list without gaps. Each lane adds one band to the height, and
  // the bottom of the last lane is returned as the start of the next list.
  const Lane_placement lanes = place_in_lanes(bars, false);
  for (std::size_t i = 0; i < list.size(); ++i)
    list[i]->OnEvent(knob_event::place, lane_top(y, lanes.lane[i], band), band.height);
  return y + lanes_height(lanes.lanes, band);
}

void Data_spreadsheet_kavra_gantt_knob::shift_existing(Layout& layout, std::int32_t y, const Gantt_row_margins& m) {
  // The topmost shape of the first list that is not empty serves as the reference for the whole
  // row. Descriptions are no reference, so a row with nothing else is not moved here.
  const std::vector<CShape*>& first = !layout.group.empty()  ? layout.group
                                      : !layout.bars.empty() ? layout.bars
                                                             : layout.baselines;
  bool any = false;
  std::int64_t smallest = 0;
  for (CShape* s : first) {
    bool found = false;
    const std::int64_t top = property(s, knob_property::top, &found);
    if (!found) continue;
    smallest = any ? std::min(smallest, top) : top;
    any = true;
  }
  if (!any) return;
  // The same distance for all shapes: with y 100, a bar top margin of 4 and the highest shape at
  // 54, everything moves by 50. The order and the lanes stay as they were.
  const auto delta = static_cast<std::intptr_t>(y + m[gantt_margin::bar_top] - smallest);
  for (const auto* list : {&layout.group, &layout.bars, &layout.baselines, &layout.centred})
    for (CShape* s : *list) s->OnEvent(knob_event::shift, delta, 0);
  // A second pass, after all shapes have moved: a link may join two bars of this row, and
  // following it halfway would read one old position.
  for (const auto* list : {&layout.group, &layout.bars, &layout.baselines})
    for (CShape* s : *list) follow_links(s);
}

void Data_spreadsheet_kavra_gantt_knob::follow_links(const CShape* shape) {
  const auto* rec = knob_shape_record<Tree_activity_graphics_info>(shape);
  if (!rec || !rec->memo) return;
  for (kernel::Link_info_pair* pair : rec->memo->links()) {
    Tree_activity_graphics_info* p = pair_record(pair);
    if (!p) break;
    if (p->shape) p->shape->OnEvent(knob_event::link_follow, 0, 0);
  }
}

// --- links ---

void Data_spreadsheet_kavra_gantt_knob::build_link_shapes(const Gantt_row& row, Tree_activity_graphics_info& rec,
                                                          Graphics_container& c, Index_cursor*) {
  // Brings the links of one row up to date: it notes which ends the row now shows, then makes and
  // places the shapes of links that can be seen. Both rows of a link come through here, so a pair
  // may be met twice; the `shape_shown` flag keeps the second visit from placing it again. Pairs
  // marked for dropping are left to `hide_row_links`.
  Tree_graphic_item_memo* memo = rec.memo;
  if (!memo) return;
  const std::vector<kernel::Link_info_pair*> pairs = memo->links();
  for (kernel::Link_info_pair* pair : pairs) {
    if (pair->flags & kernel::link_pair_flag::drop) continue;
    if (!pair->graphics) {
      auto g = std::make_unique<Tree_activity_graphics_info>();
      g->serial = next_serial();
      pair->graphics = std::move(g);
    }
    Tree_activity_graphics_info* p = pair_record(pair);
    if (!p) continue;
    if (rec.shape) {
      // The row holds the finish end, so this end is shown and not collapsed. The serial kept in
      // the link's record is that of the index row, not of a folded task. The other end counts as
      // shown when its bar is on display, in whatever row that is.
      if (pair->finish_memo == memo) {
        pair->flags |= kernel::link_pair_flag::finish_shown;
        p->end_reference = rec.group_serial;
        pair->set_end_collapsed(false);
        if (attached(activity_graphics(pair->start_memo))) pair->flags |= kernel::link_pair_flag::start_shown;
      }
      if (pair->start_memo == memo) {
        pair->flags |= kernel::link_pair_flag::start_shown;
        p->group_serial = rec.group_serial;
        pair->set_start_collapsed(false);
        if (attached(activity_graphics(pair->finish_memo))) pair->flags |= kernel::link_pair_flag::finish_shown;
      }
    }
    // A link already on display just follows its bars; its shape, its place in the layer and its
    // selection are left as they are.
    if (pair->flags & kernel::link_pair_flag::shape_shown) {
      if (p->shape) p->shape->OnEvent(knob_event::link_follow, 0, 0);
      continue;
    }
    if (!pair->can_be_visible()) continue;
    if (!p->shape) {
      p->shape.reset(create_shape(rk::link_start, pair->link.get(), nullptr, c));
      if (!p->shape) continue;
    }
    const Tree_activity_graphics_info* from = activity_graphics(pair->start_memo);
    const Tree_activity_graphics_info* to = activity_graphics(pair->finish_memo);
    // The ends are passed by address and only for the length of the call. An end whose row has no
    // shape is null, so the link shape must cope with one missing end.
    Link_shape_ends ends{from ? from->shape.get() : nullptr, to ? to->shape.get() : nullptr, pair->type};
    p->shape->OnEvent(knob_event::link_pair, reinterpret_cast<std::intptr_t>(&ends), 0);
    knob_set_shape_record(*p->shape, p);
    // marked when the link row of this link under the row is selected
    bool selected = false;
    if (kernel::Tree_graphic_rows* r = rows(); r && row.row)
      for (kernel::Tree_sub_data_iterator it(*r, *row.row); kernel::Tree_folded_row* f = it.next();)
        if (f->is_link_row() && f->link == pair->link->GetId()) {
          selected = (f->row.flags & rf::selected) != 0;
          break;
        }
    // No layout is passed, because links take no room in the row. The kind belongs to no list, so
    // the shape goes to its proper layer.
    place_shape(*p->shape, selected ? 2u : 0u, rk::link_start, nullptr, c);
    pair->flags |= kernel::link_pair_flag::shape_shown;
  }
}

void Data_spreadsheet_kavra_gantt_knob::hide_row_links(Tree_graphic_item_memo& memo) {
  const std::vector<kernel::Link_info_pair*> pairs = memo.links();
  // A copy on purpose: `take_out_link` changes the memo's list while this loop runs.
  for (kernel::Link_info_pair* pair : pairs) {
    // Both can be true when a link begins and ends at the same row.
    const bool finish = pair->finish_memo == &memo, start = pair->start_memo == &memo;
    bool taken = false;
    if (pair->flags & kernel::link_pair_flag::drop) {
      memo.take_out_link(pair);
      taken = true;
      if (finish) pair->set_end_collapsed(true);
      if (start) pair->set_start_collapsed(true);
    } else {
      // During an update pass the ends are not marked collapsed, because the row may be laid out
      // again before the pass is over. Outside of it a hidden row means a collapsed end.
      if (finish && !(m_state & knob_state::update_pass)) pair->set_end_collapsed(true);
      if (start && !(m_state & knob_state::update_pass)) pair->set_start_collapsed(true);
    }
    if (finish) pair->flags &= static_cast<std::uint8_t>(~kernel::link_pair_flag::finish_shown);
    if (start) pair->flags &= static_cast<std::uint8_t>(~kernel::link_pair_flag::start_shown);
    if (!(pair->flags & kernel::link_pair_flag::shape_shown)) continue;
    Tree_activity_graphics_info* p = pair_record(pair);
    if (!p || !p->shape) continue;
    // Losing one row does not end the link: while it can still be visible its shape stays and
    // follows. Only a dropped pair, or one that can no longer be seen, is taken off display;
    // clearing `shape_shown` lets `build_link_shapes` place it again.
    if (taken || !pair->can_be_visible()) {
      pair->flags &= static_cast<std::uint8_t>(~kernel::link_pair_flag::shape_shown);
      remove_from_manager(*p->shape);
    } else {
      p->shape->OnEvent(knob_event::link_follow, 0, 0);
    }
  }
}

void Data_spreadsheet_kavra_gantt_knob::drop_link_ends(Gantt_row link_row) {
  kernel::Tree_graphic_rows* r = rows();
  if (!r || !link_row.folded || !link_row.row->item) return;
  // Takes one end off the links that a stale link row stands for. The link row's own memo lists
  // its pairs, and its kind tells whether the start or the finish side is meant.
  Tree_graphic_item_memo* own = r->memo(*link_row.folded);
  if (!own) return;
  const bool start_side = link_row.kind() == rk::link_start;
  const kernel::Item_id id = link_row.row->item->GetId();
  const std::vector<kernel::Link_info_pair*> pairs = own->links();
  for (kernel::Link_info_pair* pair : pairs) {
    if ((start_side ? pair->start_id : pair->finish_id) != id) continue;
    // The pair must leave both memos, the one of the row at this side and the one of the link row;
    // otherwise a later pass over either would find it and show the end again.
    if (Tree_graphic_item_memo* side = start_side ? pair->start_memo : pair->finish_memo) side->take_out_link(pair);
    own->take_out_link(pair);
    pair->flags &= static_cast<std::uint8_t>(
        ~(start_side ? kernel::link_pair_flag::start_shown : kernel::link_pair_flag::finish_shown));
    if (start_side)
      pair->set_start_collapsed(true);
    else
      pair->set_end_collapsed(true);
    Tree_activity_graphics_info* p = pair_record(pair);
    if (!(pair->flags & kernel::link_pair_flag::shape_shown) || !p || !p->shape) continue;
    // the link loses the end it had at this side
    const Tree_activity_graphics_info* from = activity_graphics(pair->start_memo);
    const Tree_activity_graphics_info* to = activity_graphics(pair->finish_memo);
    Link_shape_ends ends{from ? from->shape.get() : nullptr, to ? to->shape.get() : nullptr, pair->type};
    p->shape->OnEvent(knob_event::link_pair, reinterpret_cast<std::intptr_t>(&ends), 0);
    // Asked after the shape was told its new ends: the shape itself decides whether what is left
    // can be drawn. If not, it is removed and its flag cleared, so flag and display agree.
    if (!property(p->shape.get(), knob_property::link_can_show)) {
      remove_from_manager(*p->shape);
      pair->flags &= static_cast<std::uint8_t>(~kernel::link_pair_flag::shape_shown);
    }
  }
}

// --- hiding and moving ---

void Data_spreadsheet_kavra_gantt_knob::hide_row_graphics(const Gantt_row& row, std::uint32_t, std::int32_t root) {
  if (!row) return;
  // Rows that are no data row, carry no graphics flag and have no group bar never had a shape
  // here, so the memo lookup is spared.
  if (!row.is_data_row() && !(row.row->flags2 & rf2::graphics) && !row.has_group_bar()) return;
  Tree_graphic_item_memo* m = memo(row);
  if (!m) return;
  hide_row_links(*m);
  Tree_activity_graphics_info* rec = activity_graphics(m);
  if (!attached(rec)) return;
  // a shape another row's layout took since is that row's now
  if (root && rec->placed_by && rec->placed_by != root) return;
  remove_from_manager(*rec->shape);
}

bool Data_spreadsheet_kavra_gantt_knob::shown_elsewhere(Index_cursor& row) const {
  const Tree_data_item* entry = row.item();
  const Data_set_spreadsheet_presenter_with_sensors* p = m_contract ? m_contract->presenter : nullptr;
  // True only for an entry marked as removed whose item another visible row shows under a live
  // entry. Its shapes then belong to the live row, and hiding or moving them for the dead entry
  // would take them from there. Group entries are never matched, since they stand for no single
  // item.
  if (!p || !entry || !entry->item || entry->is_group_entry() || !(entry->flags & kernel::tree_flags::removed))
    return false;
  for (int n = 0; n < p->visible_rows(); ++n) {
    const Tree_data_item* shown = p->row(n).cursor.points_somewhere() ? p->row(n).cursor.item() : nullptr;
    if (shown && shown != entry && shown->item == entry->item && !shown->is_group_entry() &&
        !(shown->flags & kernel::tree_flags::removed))
      return true;
  }
  return false;
}

void Data_spreadsheet_kavra_gantt_knob::hide_subtree_graphics(Index_cursor& row) {
  Graphics_container* c = current_graphics_container();
  kernel::Tree_graphic_rows* r = rows();
  if (!c || !r || !row.item() || shown_elsewhere(row)) return;
  Auto_lock_container_refreshing hold(c);
  const Gantt_row g = index_row(row);
  // Taken before anything is hidden and used for the row and all its folded rows, since they were
  // placed under this serial.
  const std::int32_t root = row_serial(g);
  hide_row_graphics(g, 0, root);
  for (kernel::Tree_sub_data_iterator it(*r, *row.item()); kernel::Tree_folded_row* f = it.next();)
    if (!f->is_link_row()) hide_row_graphics({&f->row, f}, 0, root);
}

int Data_spreadsheet_kavra_gantt_knob::on_row_removed(Index_cursor& row) {
  // The background shape is told first and in every case, even when `shown_elsewhere` then keeps
  // the row's graphics: its bands follow the table's rows and not the bars. The two methods below
  // work alike and differ only in the event they send.
  send(gantt_shape_event::removed_first, 0, 0);
  hide_subtree_graphics(row);
  return 0;
}

int Data_spreadsheet_kavra_gantt_knob::on_rows_removed(Index_cursor& row, int window_index, int flag) {
  send(gantt_shape_event::removed_at, window_index, flag);
  hide_subtree_graphics(row);
  return 0;
}

int Data_spreadsheet_kavra_gantt_knob::on_row_detached(Index_cursor& row) {
  send(gantt_shape_event::removed_last, 0, 0);
  hide_subtree_graphics(row);
  return 0;
}

int Data_spreadsheet_kavra_gantt_knob::move_row_graphics(Index_cursor& row, int position, std::int32_t dy) {
  Graphics_container* c = current_graphics_container();
  kernel::Tree_graphic_rows* r = rows();
  if (c && r && row.item() && !shown_elsewhere(row)) {
    Auto_lock_container_refreshing hold(c);
    const Gantt_row g = index_row(row);
    const std::int32_t root = row_serial(g);
    auto move = [&](const Gantt_row& x) {
      // The same tests as in `hide_row_graphics`, including the owner test: a shape that another
      // row placed since has its position from that row and must not be shifted as well.
      if (!x.is_data_row() && !(x.row->flags2 & rf2::graphics) && !x.has_group_bar()) return;
      Tree_activity_graphics_info* rec = record(x);
      if (!attached(rec) || (root && rec->placed_by && rec->placed_by != root)) return;
      rec->shape->OnEvent(knob_event::shift, dy, 0);
      follow_links(rec->shape.get());
    };
    move(g);
    for (kernel::Tree_sub_data_iterator it(*r, *row.item()); kernel::Tree_folded_row* f = it.next();)
      if (!f->is_link_row()) move({&f->row, f});
  }
  // Sent even when no shape was moved, so that the bands of the background shape stay in step with
  // the table.
  send(gantt_shape_event::moved, position, dy);
  return 0;
}

void Data_spreadsheet_kavra_gantt_knob::on_row_height_changed(int window_index, std::int32_t height) {
  send(gantt_shape_event::height_set, window_index, height);
}

// --- the refresh after changes ---

std::int32_t Data_spreadsheet_kavra_gantt_knob::measure_rows_height(Index_cursor& row, int position, std::int32_t y) {
  Graphics_container* c = current_graphics_container();
  kernel::Tree_graphic_rows* r = rows();
  Tree_data_item* item = row.item();
  // Refreshes one shown row after data changes without building it from the start: stale rows lose
  // their shapes, changed rows are built, and the others just enter the layout so that lanes can
  // be computed over the whole row. The row is stacked anew only if something was rebuilt;
  // otherwise its stored height is returned.
  if (!c || !r || !item) return knob_default_row_height;
  const Gantt_row g = index_row(row);
  if (g.is_hidden()) return 0;
  Auto_lock_container_refreshing hold(c);
  Layout layout;
  m_ancestors.rows.clear();
  bool group = false;
  Tree_graphic_item_memo* own = memo(g);
  // The two branches put the row's own shape into the layout, as a bar or baseline or as a group
  // bar. A row with neither adds nothing, and its folded rows then have no parent from it.
  if (Tree_activity_graphics_info* rec = activity_graphics(own);
      rec && rec->shape && g.is_data_row() && g.kind() <= 2) {
    add_to_layout(*rec->shape, g.kind(), layout);
    // the dates the store changed: the bar reads them again, the row is laid out anew
    if (own->dates_changed) {
      own->dates_changed = false;
      rec->shape->OnEvent(knob_event::placed_again, 0, 0);
      m_graphics_rebuilt = true;
    }
    build_link_shapes(g, *rec, *c, &row);
    m_ancestors.push(g);
  } else if (Tree_activity_graphics_info* bar = activity_graphics(own); bar && bar->shape && g.has_group_bar()) {
    add_to_layout(*bar->shape, -1, layout);
    group = true;
    m_ancestors.push(g);
  }
  const std::int32_t root = row_serial(g);
  for (kernel::Tree_sub_data_iterator it(*r, *item); kernel::Tree_folded_row* f = it.next();) {
    const Gantt_row x{&f->row, f};
    if (f->is_link_row()) {
      // A link row has no shape, so a stale one gives up its link end instead. `handled` records
      // that this was done; a merely changed one needs nothing more than the cleared mark.
      if (f->row.flags & rf::stale) {
        drop_link_ends(x);
        f->row.flags |= rf::handled;
      } else if (f->row.flags & rf::changed) {
        f->row.flags &= static_cast<std::uint16_t>(~rf::changed);
      }
      continue;
    }
    const Gantt_row parent = m_ancestors.push(x);
    // A deleted item makes its row stale even when the data did not mark it, so its bar does not
    // outlive the item.
    if (f->row.item && f->row.item->is_deleted()) f->row.flags |= rf::stale;
    if (f->row.flags & rf::stale) {
      hide_row_graphics(x, 1, root);
      f->row.flags |= rf::handled;
      m_graphics_rebuilt = true;
    } else if (f->row.flags & rf::changed) {
      // Counts this one row: any shape placed by the call below makes it greater than 0 and so
      // causes a new layout.
      layout.shape_count = 0;
      if (build_row_graphics(x, g, *c, &layout, parent, 1)) group = true;
      f->row.flags &= static_cast<std::uint16_t>(~rf::changed);
      if (layout.shape_count > 0) m_graphics_rebuilt = true;
    } else if (Tree_activity_graphics_info* rec = record(x);
               rec && rec->shape && (x.kind() <= 2 || f->is_description_row())) {
      // a folded bar or description whose dates changed reads them again
      if (Tree_graphic_item_memo* m = memo(x); m && m->dates_changed) {
        m->dates_changed = false;
        rec->shape->OnEvent(knob_event::placed_again, 0, 0);
        m_graphics_rebuilt = true;
      }
      add_to_layout(*rec->shape, x.is_group_row() ? -1 : x.kind(), layout);
      if (x.is_group_row()) group = true;
      build_link_shapes(x, *rec, *c, &row);
    }
  }
  // rows nested under the row in the index that left the data: their graphics go
  {
    kernel::Index_set* index = row.index();
    // Held for the whole walk, since the cursors step through the shared index while other threads
    // may change it.
    Tree_data_read_lock hold_index(nullptr, index ? &index->lock() : nullptr);
    Index_cursor at = row;
    // The nested rows are those that follow with a greater level; the first row at the same or a
    // smaller level ends the walk.
    for (Index_cursor next; at.step_next(next) && next.item() && next.item()->level > item->level; at = next) {
      Tree_data_item& n = *next.item();
      if (n.is_group_entry() || !(n.flags & rf::stale)) continue;
      Tree_graphic_item_memo* m = r->memo(n);
      if (!m || m->stale_handled) continue;
      // Root 0 switches the owner test off: the row has left the data, so its bar goes from
      // whichever row holds it. `stale_handled` keeps later refreshes from doing this again while
      // the entry is still in the index.
      hide_row_graphics({&n, nullptr}, 1, 0);
      m->stale_handled = true;
      m_graphics_rebuilt = true;
    }
  }
  std::int32_t h = item->height10 * 10;
  // The mark is a member, not local to the row: once one row has set it, the rows measured after
  // it are laid out as well until `reset_row_cache` clears it.
  if (m_graphics_rebuilt) {
    const Gantt_row_margins margins = read_margins(row, group);
    // A refresh lets the row grow but not shrink: stored 60 and needed 40 stay 60, needed 90 gives
    // 90.
    h = std::max(h, lay_out(layout, y, margins, group));
    Gantt_row_band band{y, h, -1};
    send(gantt_shape_event::laid_out, position, reinterpret_cast<std::intptr_t>(&band));
  }
  return h;
}

// --- the rest of the interface ---

void Data_spreadsheet_kavra_gantt_knob::reset_row_cache() {
  // Begins a batch. The serials gathered from here on decide in `activate_graphics` which shapes
  // stay, and `m_sweep` makes that check run once for the batch.
  m_graphics_rebuilt = false;
  m_placed_roots.clear();
  m_sweep = true;
}

void Data_spreadsheet_kavra_gantt_knob::activate_graphics() {
  Graphics_container* c = current_graphics_container();
  if (!c) return;
  if (m_sweep) {
    // rows of an index that was replaced leave without a word: whatever no
    // row placed since the batch began goes
    m_sweep = false;
    Auto_lock_container_refreshing hold(c);
    CShapeManager* m = c->get_shape_manager();
    // The shapes are gathered first and removed afterwards, so the walk through the manager does
    // not run over a list that is changing.
    std::vector<Tree_activity_graphics_info*> stale;
    for (CShape* s = m->get_first(); s; s = m->get_next(s)) {
      // Links and the background shape have no placing row to test by. Links leave through
      // `hide_row_links` together with the rows they join.
      if (s == m_gantt_shape.get() || s->GetTemplateKey() == knob_template::link) continue;
      auto* rec = knob_shape_record<Tree_activity_graphics_info>(s);
      // The record must own this very shape; a shape without such a record is not the knob's to
      // remove.
      if (rec && rec->shape.get() == s && rec->memo && !m_placed_roots.count(rec->placed_by)) stale.push_back(rec);
    }
    // a selected shape that goes takes its selection along: remember the
    // selection and give it to the shapes the new rows drew for those items
    CDrawArea& area = c->get_draw_area();
    Gantt_selector* s = selector();
    const bool reselect = s && std::any_of(stale.begin(), stale.end(), [&](const Tree_activity_graphics_info* rec) {
                            return area.IsSelected(rec->shape.get());
                          });
    // Saved before the removal and restored after it, and only when a selected shape is among
    // those that go, so an ordinary batch leaves the selection untouched.
    if (reselect) s->save_selection(&area);
    for (Tree_activity_graphics_info* rec : stale) {
      hide_row_links(*rec->memo);
      remove_from_manager(*rec->shape);
    }
    if (reselect) s->restore_selection(&area);
  }
  if (CEntityShapeManager* m = c->get_entity_manager()) m->post_insert_figures_action();
}

int Data_spreadsheet_kavra_gantt_knob::process_change_list(std::uint32_t, Update_content_commands*, CFitClient*,
                                                           int flag) {
  if (!flag) return 0;
  Graphics_container* c = current_graphics_container();
  if (!c || !c->get_draw_area().pending_selection()) return 0;
  // Cleared before the selection is restored, so one request is answered once, even if restoring
  // leads back here.
  c->get_draw_area().set_pending_selection(false);
  if (Gantt_selector* s = selector()) s->restore_selection(&c->get_draw_area());
  return 0;
}

void Data_spreadsheet_kavra_gantt_knob::on_update_finished() {
  if (Graphics_container* c = current_graphics_container())
    if (CEntityShapeManager* m = c->get_entity_manager()) m->invalidate_table_coordinates();
  if (kernel::Tree_graphic_rows* r = rows()) r->purge();
}

int Data_spreadsheet_kavra_gantt_knob::refresh_row_subtree(Index_cursor& row, int) {
  kernel::Tree_graphic_rows* r = rows();
  if (!r || !row.item()) return 0;
  for (kernel::Tree_sub_data_iterator it(*r, *row.item()); kernel::Tree_folded_row* f = it.next();) {
    // A folded row either owns its memo or uses the one the table keeps for it; both are thrown
    // away, and with them the records that hang in them. The row's own memo goes last. The next
    // layout makes fresh memos with new serials.
    if (f->has_own_memo())
      f->own_memo.reset();
    else
      r->drop_memo(f->row);
  }
  r->drop_memo(*row.item());
  return 0;
}

int Data_spreadsheet_kavra_gantt_knob::on_row_expanded(Index_cursor& row, int) {
  const Gantt_row g = index_row(row);
  Tree_activity_graphics_info* rec = g ? record(g) : nullptr;
  // Only a bar on display gets dates. A group row carries its own accumulated values; any other
  // row borrows those of the first group nested under it.
  if (!attached(rec)) return 0;
  if (g.has_group_bar())
    accumulate_group_dates(g, *rec->shape, 1);
  else
    accumulate_dates(row, *rec->shape, 1);
  return 0;
}

Tree_activity_graphics_info* Data_spreadsheet_kavra_gantt_knob::get_row_graphics(Index_cursor& row) {
  const Gantt_row g = index_row(row);
  return g ? record(g) : nullptr;
}

void Data_spreadsheet_kavra_gantt_knob::attach_row_memo(Index_cursor& row) {
  const Gantt_row g = index_row(row);
  Tree_graphic_item_memo* m = g ? attach(g) : nullptr;
  // An existing record is left alone, since its serial may already stand in `placed_by` of other
  // shapes. The new one has no shape; the serial is what the folded rows need.
  if (!m || m->graphics) return;
  auto fresh = std::make_unique<Tree_activity_graphics_info>();
  fresh->memo = m;
  fresh->serial = next_serial();
  m->graphics = std::move(fresh);
}

// --- selection ---

Gantt_selector* Data_spreadsheet_kavra_gantt_knob::selector() {
  if (!m_selector_looked_up) {
    // Set before the lookup, so it happens once even when it finds nothing; a selector registered
    // later is not noticed by this knob.
    m_selector_looked_up = true;
    m_selector = dynamic_cast<Gantt_selector*>(
        Graph_resources::get_instance().GetGraphicsManager().get_custom_tool(knob_custom_tool::gantt_selector));
  }
  return m_selector;
}

void Data_spreadsheet_kavra_gantt_knob::select_gantt_row(const Gantt_row& row, CDrawArea& area, int mode, bool select) {
  Graphics_container* c = current_graphics_container();
  // Selects or clears a row and its bar together. A row whose bar is not on display is still
  // marked as a row. The caller must have checked that `selector()` is not null.
  Tree_activity_graphics_info* rec = record(row);
  if (!c || !rec) return;
  if (select) {
    if (attached(rec)) c->mark_shape_as_selected(rec->shape.get(), true);
    selector()->select_row({row.row, row.kind(), row.folded == nullptr}, &area, mode);
  } else {
    if (attached(rec)) c->unmark_shape_as_selected(rec->shape.get(), true);
    selector()->unselect_row({row.row, row.kind(), row.folded == nullptr}, &area);
  }
}

namespace {

// The window row of the item's own row in the table, -1 when it has none.
int window_row_of(const Data_set_spreadsheet_presenter_with_sensors& p, const kernel::qItem* item) {
  // Group entries are passed over, because they are not the item's own row.
  for (int r = 0; item && r < p.visible_rows(); ++r)
    if (!p.row(r).item.is_group_entry() && p.row(r).item.item == item) return r;
  return -1;
}

// Each row folded under a row shown in the window, in row order.
template <class F>
void each_folded_under_shown(kernel::Tree_graphic_rows* rows, Data_set_spreadsheet_presenter_with_sensors& p, F f) {
  if (!rows) return;
  for (int n = 0; n < p.visible_rows(); ++n) {
    Index_cursor shown = p.row(n).cursor;
    if (!shown.item()) continue;
    // Link rows and group rows come through too, so the callback has to filter by kind.
    for (kernel::Tree_sub_data_iterator it(*rows, *shown.item()); kernel::Tree_folded_row* folded = it.next();)
      f(Gantt_row{&folded->row, folded});
  }
}

// The shape of a description row drawn in the area, null for any other row.
CShape* drawn_description(const Gantt_row& x, Tree_activity_graphics_info* rec, const CDrawArea& area) {
  if (!x.folded || !x.folded->is_description_row() || !attached(rec) || !rec->shape->CanBeSelected(area))
    return nullptr;
  return rec->shape.get();
}

// Whether the program's selection holds the item (pending or in the set).
bool in_program_selection(const kernel::qItem* item) {
  if (!item) return false;
  // The pending item counts as selected although it is not in the set yet.
  if (kernel::focus_activator.pending_item() == item) return true;
  return kernel::focus_activator.selection && kernel::focus_activator.selection->is_selected(*item);
}

}  // namespace

kernel::Tree_folded_row* Data_spreadsheet_kavra_gantt_knob::find_task_row(const CShape& shape) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_contract ? m_contract->presenter : nullptr;
  const auto* rec = knob_shape_record<Tree_activity_graphics_info>(&shape);
  kernel::Tree_graphic_rows* r = rows();
  const kernel::qItem* item = shape.GetQItem();
  // Without a placing row there is nothing to search for.
  if (!p || !rec || !r || !item || rec->placed_by == 0) return nullptr;
  // the window row the bar is drawn in, then the task's row folded under it
  for (int n = 0; n < p->visible_rows(); ++n) {
    Index_cursor at = p->row(n).cursor;
    // The serial leads from the bar to the index row it is drawn in. If that row is scrolled out
    // of the window, no task row is found.
    if (!at.item() || row_serial(index_row(at)) != rec->placed_by) continue;
    for (kernel::Tree_sub_data_iterator it(*r, *at.item()); kernel::Tree_folded_row* f = it.next();)
      if (f->kind <= 2 && f->row.item == item && !(f->row.flags & rf::stale)) return f;
    return nullptr;
  }
  return nullptr;
}

bool Data_spreadsheet_kavra_gantt_knob::select_shape_row(const CShape& shape, bool add) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_contract ? m_contract->presenter : nullptr;
  const int r = p ? window_row_of(*p, shape.GetQItem()) : -1;
  if (r < 0 && p) {
    // a bar drawn in another row (a collapsed group's): its own hidden row
    kernel::Tree_folded_row* task = find_task_row(shape);
    Gantt_selector* s = selector();
    Graphics_container* c = current_graphics_container();
    if (!task || !s || !c || !s->is_selectable_row({&task->row, task->kind})) return false;
    // Without `add` the old row selection is emptied first, and the mode 0 then replaces, while 2
    // adds.
    if (!add) p->clear_selected_rows();
    s->select_row({&task->row, task->kind, false}, &c->get_draw_area(), add ? 2 : 0);
    return true;
  }
  if (r < 0) return false;
  // an added row that is selected already stays so (the table would toggle it)
  if (add && p->is_row_selected(p->top_row() + r)) return true;
  // `r` counts from the top of the window, the table wants its own row number: with top row 100
  // and window row 3 this is 103.
  p->set_current_row(p->top_row() + r, add);
  return true;
}

bool Data_spreadsheet_kavra_gantt_knob::unselect_shape_row(const CShape& shape) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_contract ? m_contract->presenter : nullptr;
  const int r = p ? window_row_of(*p, shape.GetQItem()) : -1;
  if (r < 0 && p) {
    kernel::Tree_folded_row* task = find_task_row(shape);
    Gantt_selector* s = selector();
    Graphics_container* c = current_graphics_container();
    // the passes over a collapsed group rebuild its rows' flags: the
    // program's selection says whether the row is selected
    if (!task || !s || !c) return false;
    s->unselect_row({&task->row, task->kind, false}, &c->get_draw_area());
    return true;
  }
  // The test is needed because the call below toggles: on a row that is not selected it would
  // select it.
  if (r < 0 || !p->is_row_selected(p->top_row() + r)) return false;
  p->set_current_row(p->top_row() + r, true);  // an added click on a selected row takes it away
  return true;
}

kernel::iSelection_container* Data_spreadsheet_kavra_gantt_knob::selection_container() {
  return m_contract ? m_contract->presenter : nullptr;
}

void Data_spreadsheet_kavra_gantt_knob::clear_rows() {
  if (Data_set_spreadsheet_presenter_with_sensors* p = m_contract ? m_contract->presenter : nullptr)
    p->clear_selected_rows();
}

bool Data_spreadsheet_kavra_gantt_knob::select_all_rows(CDrawArea& area) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_contract ? m_contract->presenter : nullptr;
  Gantt_selector* s = selector();
  if (!p || !s || !current_graphics_container()) return false;
  // the index's rows with a bar of their own, then the rows folded under the rows shown
  p->select_entries([&](Index_cursor& at) {
    const kernel::Tree_data_item* item = at.item();
    // Entries without a bar, such as group rows, are left out of the selection.
    if (!item || !kernel::is_data_row(*item)) return false;
    const Gantt_row g = index_row(at);
    if (!g || !s->is_selectable_row({g.row, g.kind()})) return false;
    // a row not laid out yet gets its bar when it is; one laid out without a bar is no bar's row
    const Tree_activity_graphics_info* rec = record(g);
    return !rec || attached(rec);
  });
  Graphics_container* c = current_graphics_container();
  each_folded_under_shown(rows(), *p, [&](const Gantt_row& x) {
    if (!s->is_selectable_row({x.row, x.kind()})) return;
    if (x.kind() < 3) {
      // Rows that are selected already are skipped, and mode 2 adds each one to what
      // `select_entries` chose before.
      if (!x.is_selected() && attached(record(x))) select_gantt_row(x, area, 2, true);
    } else if (CShape* d = drawn_description(x, record(x), area); d && !in_program_selection(d->GetQItem())) {
      // a description is an item of its own, selected beside the rows
      c->mark_shape_as_selected(d, true);
      s->add_own_item(&area, *d);
    }
  });
  // Must be cleared before the next call, which returns at once while marks are hidden.
  m_marks_hidden = false;
  follow_row_marks();
  return true;
}

void Data_spreadsheet_kavra_gantt_knob::show_row_marks(bool on) {
  Graphics_container* c = current_graphics_container();
  Data_set_spreadsheet_presenter_with_sensors* p = m_contract ? m_contract->presenter : nullptr;
  // Recorded even when there is no container or presenter yet, so that later passes respect it.
  m_marks_hidden = !on;
  if (!c || !p) return;
  if (on) {
    follow_row_marks();
    // the rows folded under the rows shown keep their own flag
    CDrawArea& area = c->get_draw_area();
    each_folded_under_shown(rows(), *p, [&](const Gantt_row& x) {
      if (CShape* d = drawn_description(x, record(x), area)) {
        // descriptions by the program's selection
        if (in_program_selection(d->GetQItem()) && !area.IsSelected(d)) c->mark_shape_as_selected(d, true);
        return;
      }
      Tree_activity_graphics_info* rec = x.is_selected() ? record(x) : nullptr;
      if (attached(rec)) c->mark_shape_as_selected(rec->shape.get(), true);
    });
    return;
  }
  CDrawArea& area = c->get_draw_area();
  // Copied first, because unmarking changes the area's selection while it is being walked by
  // index. Only the marks in the area go; the rows stay selected, so the marks can be shown again.
  std::vector<CShape*> marked;
  for (std::size_t i = 0; i < area.GetSelectionCount(); ++i) marked.push_back(area.GetSelectedAt(i));
  for (CShape* shape : marked) c->unmark_shape_as_selected(shape, true);
}

// However the table's operations told the knob (before or after marking,
// once or twice), each shown activity's bar ends up selected exactly when its
// row is.
void Data_spreadsheet_kavra_gantt_knob::follow_row_marks() {
  Graphics_container* c = current_graphics_container();
  Data_set_spreadsheet_presenter_with_sensors* p = m_contract ? m_contract->presenter : nullptr;
  if (!c || !p) return;
  if (m_marks_hidden) return;
  Gantt_selector::Rows_scope from_rows(selector());
  CDrawArea& area = c->get_draw_area();
  for (int r = 0; r < p->visible_rows(); ++r) {
    Index_cursor at = p->row(r).cursor;
    const kernel::Tree_data_item* item = at.item();
    if (!item || item->is_group_entry() || !item->item) continue;
    const Gantt_row g = index_row(at);
    Tree_activity_graphics_info* rec = g ? record(g) : nullptr;
    if (!attached(rec) || !rec->shape->CanBeSelected(area)) continue;
    const bool on = (item->flags & kernel::tree_flags::selected) != 0;
    // Only a difference is acted on. This makes the pass repeatable: a second run right after the
    // first changes nothing.
    if (on == area.IsSelected(rec->shape.get())) continue;
    if (on)
      c->mark_shape_as_selected(rec->shape.get(), true);
    else
      c->unmark_shape_as_selected(rec->shape.get(), true);
  }
}

bool Data_spreadsheet_kavra_gantt_knob::on_row_selection_changed(Index_cursor& row, int flag) {
  Gantt_selector* s = selector();
  if (!s) return false;
  Gantt_selector::Rows_scope from_rows(s);
  Graphics_container* c = current_graphics_container();
  kernel::Tree_graphic_rows* r = rows();
  if (!c || !r || !row.item()) return false;
  CDrawArea& area = c->get_draw_area();
  area.SetFocused(true);
  m_marks_hidden = false;  // rows selected show their bars selected
  // The low byte of the flag says whether the click adds to the selection; the bit
  // `row_marked_already` is tested separately and does not count as adding.
  const bool replace = (flag & 0xFF) == 0;
  if (replace) area.UnselectAll(false);
  int mode = replace ? 0 : 2;
  bool result = false;
  const Gantt_row g = index_row(row);
  if (g.is_data_row() && s->is_selectable_row({g.row, g.kind()}) && g.kind() <= 2 && record(g)) {
    // told before the row is marked, a marked row is being taken away; told
    // after, a plain click selects even a row marked already and only an
    // added click on a selected row takes it away
    const bool taken = (flag & row_marked_already) ? !replace && g.is_selected() : g.is_selected();
    if (taken) {
      select_gantt_row(g, area, mode, false);
    } else {
      select_gantt_row(g, area, mode, true);
      result = true;
      // Once a row has been selected, the folded rows that follow must add to it; mode 0 would
      // replace it.
      mode = 2;
    }
  }
  for (kernel::Tree_sub_data_iterator it(*r, *row.item()); kernel::Tree_folded_row* f = it.next();) {
    const Gantt_row x{&f->row, f};
    if (!s->is_selectable_row({x.row, x.kind()}) || x.kind() >= 3 || !record(x)) continue;
    // A plain click selects every folded bar. An added click turns each one over by its own state,
    // so a mixed group ends up mixed the other way round. The result is true when at least one row
    // was selected.
    if (replace || !x.is_selected()) {
      select_gantt_row(x, area, mode, true);
      result = true;
      mode |= 2;
    } else {
      select_gantt_row(x, area, mode, false);
    }
  }
  return result;
}

// --- dates from the accumulators ---

namespace {

// The accumulator a column shows on a group row: "=acc n" at the row's level.
int accumulator_of(const Presentation_contract& c, std::int32_t column, int level) {
  // -1 means that the column shows no accumulator: no preset, no such column, or an expression of
  // another form. The expression is taken for the given level, because a column can show different
  // accumulators on different group levels.
  if (!c.preset || column < 0 || static_cast<std::size_t>(column) >= c.preset->columns.size()) return -1;
  const std::string* e =
      c.preset->columns[static_cast<std::size_t>(column)].get_expression_def(level, kernel::column_expr::source);
  const std::size_t base = c.data_set ? c.data_set->collector().column_accumulator_base() : 0;
  return kernel::column_accumulator_number(c.preset, static_cast<std::size_t>(column), e, base);
}

// The first column of the preset with the coordinate role; -1 none.
std::int32_t coordinate_column(const Presentation_contract& c, std::int32_t role) {
  if (!c.preset) return -1;
  for (std::size_t i = 0; i < c.preset->columns.size(); ++i)
    for (const kernel::Column_property& p : c.preset->columns[i].properties)
      if (p.number == kernel::column_property::coordinate_role && p.value == role) return static_cast<std::int32_t>(i);
  return -1;
}

// The column of the start (1) or end (2) role: the resolver's once it has
// looked, else the first such column of the preset.
std::int32_t role_column(const Presentation_contract& c, std::int32_t role) {
  // The cached columns are read only when the mark says that they were determined; before that the
  // fields would not be reliable.
  if (contract_flag_test(c.cache_flags, cache_mark::coordinate_columns))
    return role == 1 ? c.start_coordinate_column : c.end_coordinate_column;
  return coordinate_column(c, role);
}

kernel::Property_value accumulated(const Presentation_contract& c, const Tree_data_item& row, int k) {
  double v = 0;
  // An empty value stands for no accumulator or no result, and `accumulator_of` may hand in its -1
  // unchecked.
  if (k < 0 || !c.data_set || !c.data_set->get_accumulated_value(row, static_cast<std::size_t>(k), v)) return {};
  if (c.data_set->accumulator_is_date(static_cast<std::size_t>(k))) return kernel::Property_value(kernel::q_date{v});
  return kernel::Property_value(v);
}

}  // namespace

void Data_spreadsheet_kavra_gantt_knob::send_dates(CShape& shape, const kernel::Property_value& start,
                                                   const kernel::Property_value& end, int flag) {
  Bar_dates dates;
  // One date is enough to treat the pair as dates; an end that is missing then stays a null date.
  // The plain numbers are sent in both cases, for columns that run over numbers instead of time.
  const bool as_dates = start.as_date() || end.as_date();
  auto number = [](const kernel::Property_value& v) {
    double d = 0;
    kernel::accumulable_number(v, d);
    return d;
  };
  if (as_dates) {
    // a day outside the platform's dates stays a null date
    if (const kernel::q_date* d = start.as_date(); d && !vq_date_from_serial(d->days, dates.start)) dates.start = {};
    if (const kernel::q_date* d = end.as_date(); d && !vq_date_from_serial(d->days, dates.end)) dates.end = {};
  }
  dates.start_number = number(start);
  dates.end_number = number(end);
  shape.OnEvent(knob_event::accumulated_dates, reinterpret_cast<std::intptr_t>(&dates), flag);
}

void Data_spreadsheet_kavra_gantt_knob::accumulate_group_dates(const Gantt_row& row, CShape& shape, int flag) {
  const Presentation_contract* c = m_contract.get();
  // Only group entries carry accumulated values, so any other row leaves the bar's dates as they
  // are.
  if (!c || !c->data_set || !row.row->is_group_entry()) return;
  const std::int32_t start_column = role_column(*c, 1);
  const std::int32_t end_column = role_column(*c, 2);
  const int level = row.row->definition_level;
  send_dates(shape, accumulated(*c, *row.row, accumulator_of(*c, start_column, level)),
             accumulated(*c, *row.row, accumulator_of(*c, end_column, level)), flag);
}

void Data_spreadsheet_kavra_gantt_knob::accumulate_dates(Index_cursor& row, CShape& shape, int flag) {
  const Presentation_contract* c = m_contract.get();
  Tree_data_item* item = row.item();
  if (!c || !c->data_set || !item) return;
  if (Tree_graphic_item_memo* m = memo(index_row(row))) (void)m;
  // the first row nested under this one that carries accumulated values
  kernel::Index_set* index = row.index();
  // The index is locked for reading until the dates have been sent, since `n` refers into it.
  Tree_data_read_lock hold(nullptr, index ? &index->lock() : nullptr);
  Index_cursor at = row;
  for (Index_cursor next; at.step_next(next) && next.item() && next.item()->level > item->level; at = next) {
    const Tree_data_item& n = *next.item();
    // The first nested group entry supplies the dates with its own level, and the search ends
    // there. Groups further down are not added up, and ordinary rows in between are passed over.
    if (!n.is_group_entry()) continue;
    const std::int32_t start_column = role_column(*c, 1);
    const std::int32_t end_column = role_column(*c, 2);
    send_dates(shape, accumulated(*c, n, accumulator_of(*c, start_column, n.definition_level)),
               accumulated(*c, n, accumulator_of(*c, end_column, n.definition_level)), flag);
    return;
  }
  // no nested row carries values: the bar keeps its dates
}

// --- group attributes and ordinals ---

kernel::qItem* Data_spreadsheet_kavra_gantt_knob::group_handler() {
  const Presentation_contract* c = m_contract.get();
  if (!c) return nullptr;
  // the presentation's painter item; else the draw-area content, when its
  // type answers the callback
  kernel::qItem* item = c->painter_item.get();
  if (!item) {
    // The content expression is evaluated at most once per knob, whether or not it yields an item.
    // The deletion test below is made on every call, because the kept item can be deleted later.
    if (!m_handler_looked_up) {
      m_handler_looked_up = true;
      basic_value result;
      if (c->root && knob_evaluate(gantt_content_expression, c->root.get(), result))
        m_content_handler = kernel::qItem_ptr(result_item(result));
    }
    item = m_content_handler.get();
  }
  if (!item || item->is_deleted()) return nullptr;
  // An item whose type lacks the callback is no handler; the caller then uses the fallback
  // attributes.
  const kernel::Method_def* callback = item->GetType().find_method(iGantt_groups_attributes::callback);
  return callback ? item : nullptr;
}

int Data_spreadsheet_kavra_gantt_knob::groups_above(Index_cursor& row) {
  kernel::Tree_graphic_rows* r = rows();
  Tree_data_item* item = row.item();
  if (!r || !item || !row.index()) return 0;
  Tree_graphic_item_memo& own = r->attach_memo(*item);
  // The count is kept in the memo of each row passed on the way, so numbering a whole table in
  // order needs only a short step per row.
  if (own.do_we_know_how_many_groups_are_above_this_entry())
    return own.get_info_about_how_many_groups_are_above_this_entry();
  kernel::Index_set& index = *row.index();
  Tree_data_read_lock hold(nullptr, &index.lock());
  // back to the nearest row that knows its count, else the first row
  Index_cursor at = row;
  int count = 0;
  // Example for rows G1, a, G2, b, G3 with nothing known: the walk goes back to G1 and starts at
  // 0. Going forward, G1 gets 0, a and G2 get 1, b and G3 get 2, so the answer for G3 is 2. Were b
  // known already, the walk would start there.
  for (Index_cursor prev; at.step_prev(prev); at = prev) {
    const Tree_graphic_item_memo* m = r->memo(*prev.item());
    if (m && m->do_we_know_how_many_groups_are_above_this_entry()) {
      count = m->get_info_about_how_many_groups_are_above_this_entry();
      at = prev;
      break;
    }
  }
  // forward to the row, numbering on the way
  const long target = row.row_number();
  for (;;) {
    Tree_data_item& e = *at.item();
    Tree_graphic_item_memo& m = r->attach_memo(e);
    m.set_info_about_how_many_groups_are_above_this_entry(count);
    if (at.row_number() == target) return count;
    if (at.row_number() > target) return 0;
    // Counted after the row's own number was stored, so a group does not count itself.
    if (e.flags & rf::group_bar) ++count;
    Index_cursor next;
    if (!at.step_next(next)) return 0;
    at = next;
  }
}

const Group_attributes* Data_spreadsheet_kavra_gantt_knob::update_group_attributes(Index_cursor& row) {
  kernel::Tree_graphic_rows* r = rows();
  Tree_data_item* item = row.item();
  const Presentation_contract* c = m_contract.get();
  if (!r || !item || !c || !c->data_set) return nullptr;
  Tree_graphic_item_memo& m = r->attach_memo(*item);
  auto* record = dynamic_cast<Gantt_group_attributes*>(m.attributes.get());
  // The attributes are computed once for as long as they count as current. This spares the
  // callback on each layout and keeps a random fallback colour steady.
  if (record && is_current(record->attributes)) return &record->attributes;
  if (!record) {
    auto fresh = std::make_unique<Gantt_group_attributes>();
    record = fresh.get();
    m.attributes = std::move(fresh);
  }
  Group_attributes& a = record->attributes;
  mark_current(a);
  // the keys of the row's groups, as many as the presentation's criterions
  Row_grouping grouping;
  std::int32_t levels = 0;
  if (c->settings) c->settings->get_expression_long(view_option::gantt_grouping_expressions, levels);
  const std::int32_t n = tree_row_grouping(*c->data_set, *item, grouping) ? key_value_count(grouping, levels) : 0;
  // Without group keys there is nothing to ask the handler about, and the caller keeps the general
  // margins.
  if (n == 0) return nullptr;
  Viz_interpreter* basic = thread_interpreter();
  bool answered = false;
  kernel::qItem* handler_item = group_handler();
  if (basic && handler_item) {
    const std::int32_t level = row_group_level(grouping, levels);
    std::int32_t before = 0;
    // Ends with `counts[n - 2]`, or 0 when n is 1. With n = 2, `counts[0]` = 2 and level 4, the
    // handler receives 4 - 2 = 2 as the level within the last criterion.
    for (std::int32_t i = 0; i + 1 < n; ++i) before = grouping.counts[static_cast<std::size_t>(i)];
    // Levels count from 1, the keys from 0.
    const std::string key = value_text(*grouping.keys[static_cast<std::size_t>(level - 1)]);
    kernel::q_ptr<iGroup_attributes> wrapper(new iGroup_attributes(a));
    // The handler gets the key text, the number of criterions, the level within the last one, the
    // group's ordinal counted from 1, and an object wrapping this row's attributes. Three groups
    // above therefore make the ordinal 4. A result of 0 means that the handler did not answer.
    basic_value args[] = {basic_value::from_string(key), basic_value::from_int(n),
                          basic_value::from_int(level - before), basic_value::from_int(groups_above(row) + 1),
                          basic_value::from_object(gantt_grouping_object(*wrapper))};
    Basic_object_binder* binder = basic->object_binder();
    basic_object_ref handler = binder ? binder->bind(*handler_item) : nullptr;
    if (handler) {
      try {
        answered = basic->runtime().call_method(handler, iGantt_groups_attributes::callback, args).to_long() != 0;
      } catch (const std::exception&) {
        answered = false;  // a failing handler counts as no answer
      }
    }
  }
  if (answered) return &a;
  const unsigned x = static_cast<unsigned>(std::rand()), y = static_cast<unsigned>(std::rand()),
                 z = static_cast<unsigned>(std::rand());
  // The fallback also wipes a label or picture that a handler may have set before it failed or
  // declined. The colour comes from three random numbers and stays with the record while that is
  // current.
  a.back_color = fallback_group_colour(x, y, z);
  a.label.clear();
  a.picture_id = 0;
  return &a;
}

/*
 * Keeps one element per chart row and makes it findable in two ways: by item id in the element
 * index, and by position in the quad index. The pool holds the elements themselves; both indexes,
 * the shapes and the draw area refer to them by address. A row is measured by create_element and
 * then linked by place_element, while replace_row measures an existing element again. Dropping an
 * element moves the last one of the pool into its slot, so those addresses must be mended
 * together. Nothing can be added until reload has built the symbols from a row's store.
 */
#include "charts/xy/xy_chart_elements.h"

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/shape.h"
#include "platform/vudure/shape_manager.h"

using kernel::qItem;

namespace {

// Row entries of the framework's own rows: their kind and template key.
struct Entry_kind {
  std::int32_t kind;
  std::uint32_t template_key;
};
// An unlisted entry gets kind 0 and key 0, and key 0 is not taken for a fixed one by
// fixed_entry_key.
Entry_kind entry_kind(std::uint8_t entry) {
  switch (entry) {
    case row_entry::activity:
      return {10, 0x07D20004u};
    case 20:
      return {9000, 0x0BC30000u};
    case 21:
      return {9000, 0x0BC30001u};
    case 22:
      return {9001, 0x0BC40000u};
    case 23:
      return {9002, 0x0BC50000u};
    default:
      return {0, 0};
  }
}

// Tells whether the element's kind came from the table above instead of from its item; replace_row
// must then keep that kind.
bool fixed_entry_key(std::uint32_t key) {
  for (std::uint8_t entry : {std::uint8_t{row_entry::activity}, std::uint8_t{20}, std::uint8_t{21}, std::uint8_t{22},
                             std::uint8_t{23}})
    if (entry_kind(entry).template_key == key) return true;
  return false;
}

// The type number of annotation rows, measured as their group master.
constexpr std::int32_t annotation_type_number = 0x40C00369;

}  // namespace

Xy_chart_elements::Xy_chart_elements(Xy_quad_converter& converter)
    : m_converter(converter), m_index(std::make_unique<Quad_index>()) {
  // The converter holds a bare pointer to the quad index, so it has to be told whenever the index
  // is replaced or goes away.
  m_converter.set_quad_index(m_index.get());
}

Xy_chart_elements::~Xy_chart_elements() {
  clear();
  m_converter.set_quad_index(nullptr);
  m_pool.release();
}

void Xy_chart_elements::clear() {
  // The manager lets go of a shape before it is deleted, so it is not left with a dangling
  // pointer. The quad index is not emptied here; reload replaces it.
  m_pool.for_each([&](Quad_element_info& e) {
    if (e.info.shape) {
      if (CShapeManager* manager = e.info.shape->GetShapeManager()) manager->RemoveShape(e.info.shape, false);
      delete e.info.shape;
      e.info.shape = nullptr;
    }
  });
  m_element_index.clear();
  m_pool.reset();
}

// On failure the chart stays empty: the old elements are already gone and m_symbols is null, so
// add_row yields nothing until a later reload succeeds.
bool Xy_chart_elements::reload(const std::vector<qItem*>& rows, const Vu_rect& range, std::string& error) {
  clear();
  m_index = std::make_unique<Quad_index>();
  m_converter.set_quad_index(m_index.get());
  m_symbols.reset();
  error = m_converter.factors_error();
  if (!error.empty()) return false;
  // Only the first non-null row is used: with null, A, B the symbols come from A's store and serve
  // B as well. If there is no such row, reload succeeds without symbols.
  for (qItem* row : rows) {
    if (!row) continue;
    if (!m_symbols) {
      auto built = Shape_gr_symbols::build(row->store(), error);
      if (!built) return false;
      m_symbols = std::make_unique<Shape_gr_symbols>(std::move(*built));
    }
    break;
  }
  // The range must be set before the rows are added, since adding a row already places it in this
  // index.
  m_index->init_range(range);
  for (qItem* row : rows)
    if (row) add_row(*row);
  return true;
}

// Gives an element that is in the pool and the item index but not yet in the quad index. When
// there is nothing to place, out stays null and the pool is untouched, because measuring comes
// before the push.
int Xy_chart_elements::create_element(Quad_element_info*& out, std::int8_t& level, qItem& item, std::uint8_t entry) {
  out = nullptr;
  level = -1;
  if (entry == row_entry::none || !m_symbols) return placement::nothing;
  const Shape_gr_symbols& s = *m_symbols;
  Shape_info info;
  info.item = &item;
  info.item_id = item.GetId();
  if (entry == row_entry::shape) {
    info.kind = shape_i32(&item, s.shape_kind);
    info.shape_data = shape_i32(&item, s.system_layer_new_id);
  } else {
    const Entry_kind k = entry_kind(entry);
    info.kind = k.kind;
    info.template_key = k.template_key;
    if (entry == row_entry::activity)
      info.shape_data = shape_i32(shape_item(&item, s.history_master_shape), s.system_layer_new_id);
    else if (entry >= 20 && entry <= 23)
      info.shape_data = -2;
  }
  // Annotations are measured as their owner's group master.
  qItem* measured = &item;
  // This local kind goes with the measured item; info.kind keeps the row's own kind even when a
  // group master is measured.
  std::int32_t kind = info.kind;
  if (item.GetType().GetId() == annotation_type_number) {
    // The steps chain: the owner if there is one, then the group master of whatever was reached.
    // With neither, the item itself is measured.
    if (qItem* owner = shape_item(measured, s.annotation_owner)) measured = owner;
    if (qItem* master = shape_item(measured, s.group_master)) measured = master;
    if (measured != &item) kind = shape_i32(measured, s.shape_kind);
  }
  Vu_rect rect;
  const int code = shape_extent(m_converter, rect, level, *measured, kind, s, m_axis_mode);
  if (code == placement::nothing) return code;
  Quad_element_info* e = m_pool.push();
  e->rect = rect;
  e->info = info;
  // Points into the element's own slot, so it must be set again whenever the element is copied to
  // another one.
  e->info.main_info = e;
  m_element_index.insert(e);
  out = e;
  return code;
}

void Xy_chart_elements::place_element(Quad_element_info& e, int code, std::int8_t level) {
  // Replaces just the two placement flags and leaves the other bits of e.flags as they were.
  auto set = [&](bool anchor, bool leveled) {
    e.flags = static_cast<std::uint8_t>((e.flags & ~(element_flag::anchor_placed | element_flag::index_leveled)) |
                                        (anchor ? element_flag::anchor_placed : 0) |
                                        (leveled ? element_flag::index_leveled : 0));
  };
  switch (code) {
    case placement::final_rect:
      set(false, true);
      m_index->insert(e);
      break;
    case placement::activity:
      set(false, false);
      // A negative level means that none was chosen, and insert is called without one; a level of
      // 3 goes to insert_at_level as it is.
      if (level < 0)
        m_index->insert(e);
      else
        m_index->insert_at_level(e, level);
      break;
    case placement::anchor:
      set(true, false);
      m_index->insert_at_level(e, level);
      break;
    case placement::final_rect_3:
      set(true, false);
      m_index->insert(e);
      break;
    case placement::unplaced:
      set(false, true);
      m_index->add_unplaced(e);
      break;
    default:
      break;
  }
}

Quad_element_info* Xy_chart_elements::add_row(qItem& item, std::uint8_t entry) {
  // A row has at most one element. A null result therefore means either that the row is already
  // present or that it has nothing to place.
  if (find_element(item)) return nullptr;
  Quad_element_info* e = nullptr;
  std::int8_t level = -1;
  const int code = create_element(e, level, item, entry);
  if (!e) return nullptr;
  place_element(*e, code, level);
  return e;
}

Quad_element_info* Xy_chart_elements::find_element(kernel::Item_id id) const {
  std::int32_t keys[2];
  Item_id_compare::keys_of(id, keys);
  Shape_element_index::Entry at;
  return m_element_index.find_values(keys, 2, at) == kernel::index_equal ? at.item() : nullptr;
}

void Xy_chart_elements::unplace(Quad_element_info& e) {
  // Without links the element is in no list of the quad index, so there is nothing to remove.
  if (e.links) m_index->remove(e);
}

// Takes the element out of everything that refers to it, then fills the gap with the last one.
// With A, B, C in the pool, dropping A copies C into A's slot and leaves two. Callers must not use
// pointers to the dropped or the last element afterwards.
void Xy_chart_elements::drop_element(Quad_element_info& e) {
  if (!m_pool.holds(&e)) return;
  if (e.info.shape) {
    if (CShapeManager* manager = e.info.shape->GetShapeManager()) manager->RemoveShape(e.info.shape, false);
  }
  unplace(e);
  // A pending verification refers to the element by address, so it is cancelled before the slot
  // gets new content.
  if (m_area && (e.draw_flags & quad_draw_flag::verify_pending)) m_area->cancel_shape_element_verifing_on_next_draw(e);
  {
    Shape_element_index::Entry at;
    // The address is compared too, so an entry that belongs to another element with an equal key
    // is not erased.
    if (m_element_index.find(e, at) == kernel::index_equal && at.item() == &e) m_element_index.erase(at);
  }
  delete e.info.shape;
  e.info.shape = nullptr;

  Quad_element_info* last = m_pool.last();
  bool verify_again = false;
  if (last != &e) {
    if (m_area && (last->draw_flags & quad_draw_flag::verify_pending)) {
      m_area->cancel_shape_element_verifing_on_next_draw(*last);
      verify_again = true;
    }
    if (Quad_entry* first = last->links) {
      Quad_entry* link = first;
      // Redirects the moved element's links to its new slot. The loop ends at a null link as well
      // as on returning to the first one.
      do {
        link->element = &e;
        link = link->next;
      } while (link && link != first);
    }
    // the index keeps its place for the moved element (same key), pointing at the new slot
    Shape_element_index::Entry at;
    // Looked up while the entry still points at the old slot, whose key the search reads.
    const bool indexed = m_element_index.find(*last, at) == kernel::index_equal && at.item() == last;
    e = *last;
    e.info.main_info = &e;
    // The shape keeps the address of the info inside the element, which has just changed.
    if (e.info.shape) e.info.shape->SetExtraInfo(&e.info);
    if (indexed) *at.slot_ref() = &e;
  }
  m_pool.pop_last();
  // Asked for again only now, when e holds the moved element at its final address.
  if (verify_again) m_area->verify_shape_element_on_next_draw(e);
}

bool Xy_chart_elements::drop_row(const qItem& item) {
  Quad_element_info* e = find_element(item);
  if (!e) return false;
  drop_element(*e);
  return true;
}

bool Xy_chart_elements::drop_row(kernel::Item_id row) {
  Quad_element_info* e = find_element(row);
  if (!e) return false;
  // the item is not read again: it may be gone
  e->info.item = nullptr;
  drop_element(*e);
  return true;
}

void Xy_chart_elements::replace_row(qItem& item) {
  if (!m_symbols) return;
  Quad_element_info* e = find_element(item);
  // An unknown row is simply added, so callers need not know whether it was there before.
  if (!e) {
    add_row(item);
    return;
  }
  if (e->flags & element_flag::platform_shape) return;
  // Unlinked before the rectangle changes, because place_element links it afresh and would
  // otherwise leave the old links behind.
  unplace(*e);
  qItem* measured = &item;
  std::int32_t kind = e->info.kind;
  if (!fixed_entry_key(e->info.template_key)) {
    kind = shape_i32(&item, m_symbols->shape_kind);
    e->info.kind = kind;
  }
  if (item.GetType().GetId() == annotation_type_number) {
    if (qItem* owner = shape_item(measured, m_symbols->annotation_owner)) measured = owner;
    if (qItem* master = shape_item(measured, m_symbols->group_master)) measured = master;
    if (measured != &item) kind = shape_i32(measured, m_symbols->shape_kind);
  }
  Vu_rect rect;
  std::int8_t level = -1;
  const int code = shape_extent(m_converter, rect, level, *measured, kind, *m_symbols, m_axis_mode);
  if (code == placement::nothing) {
    // The row no longer has an extent. The slot may now hold another element, so e must not be
    // touched after this.
    drop_element(*e);
    return;
  }
  e->rect = rect;
  e->level = 0;
  place_element(*e, code, level);
  if (m_area) m_area->update_figures_quad_position(*e);
}

std::vector<const Quad_element_info*> Xy_chart_elements::elements() const {
  std::vector<const Quad_element_info*> v;
  v.reserve(m_pool.count());
  // Follows the order of the item index, not that of the pool, which changes as drops fill gaps.
  m_element_index.for_each([&](const Quad_element_info& e) { v.push_back(&e); });
  return v;
}

// Returns the first broken rule as text, or an empty string if none is found. Equal sizes,
// together with a lookup of each pool element, show that pool and item index match one to one.
std::string Xy_chart_elements::check() const {
  if (std::string why = m_element_index.check(); !why.empty()) return "item index: " + why;
  std::vector<const Quad_element_info*> all;
  all.reserve(m_pool.count());
  m_pool.for_each([&](Quad_element_info& e) { all.push_back(&e); });
  if (all.size() != static_cast<std::size_t>(m_element_index.size())) return "the pool and the item index differ in size";
  for (const Quad_element_info* e : all) {
    if (e->info.main_info != e) return "an element whose main info is not itself";
    if (!e->info.item) return "an element without item";
    if (e->info.item_id != e->info.item->GetId()) return "an element whose key is not its item's id";
    if (find_element(e->info.item_id) != e) return "an element the item index does not find";
  }
  return m_index->check(all);
}

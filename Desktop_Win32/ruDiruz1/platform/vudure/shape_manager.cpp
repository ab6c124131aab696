/*
 * Keeps a drawing's shapes in an ordered set whose keys live in the shapes themselves, so a key
 * may change only while the shape is out of the set. Attaching and detaching go through the base
 * manager, which keeps the full set, the subset without extra info, the owned set and the areas'
 * knowledge of a shape in step. The entity manager turns items and chart elements into shapes by
 * looking up a type name or template key and passing the resulting number to the process-wide
 * factory registry at the end. Its notes of items follow detachment through on_shape_detached.
 */
#include "platform/vudure/shape_manager.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/vudure/draw_area.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/entity_doc_item.h"

// Within layer 1, z-order 5 comes before z-order 3, and both come before anything in layer 2. The
// sequence settles ties and keeps two shapes of one manager from comparing equal, which std::set
// would treat as duplicates and drop.
bool Shape_order::operator()(const CShape* a, const CShape* b) const noexcept {
  if (a->GetLayer() != b->GetLayer()) return a->GetLayer() < b->GetLayer();
  if (a->GetZOrder() != b->GetZOrder()) return a->GetZOrder() > b->GetZOrder();
  return a->manager_sequence < b->manager_sequence;
}

CShapeManager::~CShapeManager() {
  // The loop runs over a copy, so a call that changes m_areas cannot invalidate it.
  for (CDrawArea* area : std::vector<CDrawArea*>(m_areas)) area->SetShapeManager(nullptr);
  std::set<CShape*> owned;
  // Ownership is taken out first, which leaves the deletes at the end independent of anything the
  // detaching calls do to m_owned.
  owned.swap(m_owned);
  for (CShape* s : std::vector<CShape*>(m_all.begin(), m_all.end())) s->SetShapeManager(nullptr);
  m_all.clear();
  m_free.clear();
  for (CShape* s : owned) delete s;
}

bool CShapeManager::AddOwnedShape(CShape* shape, std::int32_t layer) {
  if (!AddShape(shape, layer)) return false;
  m_owned.insert(shape);
  return true;
}

bool CShapeManager::AddShape(CShape* shape, std::int32_t layer) {
  if (!shape || m_all.count(shape)) return false;
  // A shape belongs to one manager at a time. Leaving the other one also drops that manager's
  // ownership, so the shape is not deleted twice.
  if (CShapeManager* other = shape->GetShapeManager(); other && other != this) other->RemoveShape(shape, false);
  // Layer and sequence are sort keys and must be final before the insert below. The sequence grows
  // with every attachment, so a shape that is removed and added again goes behind its equals.
  shape->SetLayer(layer);
  shape->manager_sequence = ++m_sequence;
  m_all.insert(shape);
  if (!shape->GetExtraInfo()) m_free.insert(shape);
  shape->SetShapeManager(this);
  CShapeUpdateInfo(shape, false, false).Update(false);
  return true;
}

bool CShapeManager::RemoveShape(CShape* shape, bool delete_shape) {
  if (!shape || !m_all.count(shape)) return false;
  // The update runs while the shape is still attached and the areas still know it.
  CShapeUpdateInfo(shape, true, true).Update(false);
  for (CDrawArea* area : m_areas) area->forget_shape(shape);
  m_all.erase(shape);
  m_free.erase(shape);
  m_owned.erase(shape);
  shape->SetShapeManager(nullptr);
  // Derived managers drop their pointers here, before the shape can be deleted.
  on_shape_detached(shape);
  if (delete_shape) delete shape;
  return true;
}

// Does in bulk what RemoveShape does singly: one null notification stands for all shapes, and the
// sets are emptied before the first shape is detached or deleted. With delete_shapes false,
// borrowed shapes survive and owned ones still go.
void CShapeManager::RemoveAllShapes(bool delete_shapes, bool update) {
  std::vector<CShape*> shapes(m_all.begin(), m_all.end());
  for (CDrawArea* area : m_areas)
    for (CShape* s : shapes) area->forget_shape(s);
  std::set<CShape*> owned;
  owned.swap(m_owned);
  m_all.clear();
  m_free.clear();
  on_shape_detached(nullptr);
  // Owned shapes have no one else to delete them.
  for (CShape* s : shapes) {
    s->SetShapeManager(nullptr);
    if (delete_shapes || owned.count(s)) delete s;
  }
  if (update) UpdateAllAreas();
}

void CShapeManager::DispatchEvent2Shapes(std::int32_t code, std::intptr_t first, std::intptr_t second) {
  // Handlers may attach or detach shapes, so the walk uses a snapshot. A shape added during the
  // dispatch does not get this event.
  for (CShape* s : std::vector<CShape*>(m_all.begin(), m_all.end()))
    if (m_all.count(s)) s->OnEvent(code, first, second);
}

CShape* CShapeManager::get_first() const noexcept { return m_all.empty() ? nullptr : *m_all.begin(); }

// Finds the position by the shape's order keys, so a walk needs no stored iterator. A shape that
// is not held ends the walk with null, as the last one does.
CShape* CShapeManager::get_next(const CShape* shape) const noexcept {
  auto it = m_all.find(const_cast<CShape*>(shape));
  if (it == m_all.end() || ++it == m_all.end()) return nullptr;
  return *it;
}

CShape* CShapeManager::get_last() const noexcept { return m_all.empty() ? nullptr : *m_all.rbegin(); }

CShape* CShapeManager::get_prev(const CShape* shape) const noexcept {
  auto it = m_all.find(const_cast<CShape*>(shape));
  if (it == m_all.end() || it == m_all.begin()) return nullptr;
  return *--it;
}

// The sets find a shape by its keys, so it has to be erased before change() alters them; changed
// in place, it would sit in the wrong position and later lookups could miss it. The sequence is
// kept, so ties still follow insertion order. For a shape not held here the change still runs, but
// nothing is inserted.
void CShapeManager::reorder(CShape* shape, const std::function<void()>& change) {
  const bool held = m_all.erase(shape) != 0;
  m_free.erase(shape);
  change();
  if (!held) return;
  m_all.insert(shape);
  if (!shape->GetExtraInfo()) m_free.insert(shape);
}

void CShapeManager::AddArea(CDrawArea* area) {
  if (area && std::find(m_areas.begin(), m_areas.end(), area) == m_areas.end()) m_areas.push_back(area);
}

void CShapeManager::RemoveArea(CDrawArea* area) { std::erase(m_areas, area); }

CDrawArea* CShapeManager::GetArea(int n) const noexcept {
  if (m_areas.empty()) return nullptr;
  if (n < 0) return m_areas.front();
  return static_cast<std::size_t>(n) < m_areas.size() ? m_areas[static_cast<std::size_t>(n)] : nullptr;
}

void CShapeManager::UpdateAllAreas() {
  for (CDrawArea* area : m_areas) area->UpdateArea(true, 0, nullptr);
}

std::int32_t CShapeManager::tool_for_hit(const CShape& shape, int code) const {
  // The exact pair is tried before the code is classified, so an entry set for the body code
  // overrides the mover too. Codes that are neither handle nor body and have no entry give 0.
  if (auto h = m_handle_tools.find({shape.GetTemplateKey(), code}); h != m_handle_tools.end()) return h->second;
  auto it = m_template_tools.find(shape.GetTemplateKey());
  if (hit_code::is_handle(code)) return it != m_template_tools.end() ? it->second.second : standard_tool::sizer;
  if (code == hit_code::body) return it != m_template_tools.end() ? it->second.first : standard_tool::mover;
  return 0;
}

void CShapeManager::set_template_tools(std::uint32_t template_key, std::int32_t mover, std::int32_t sizer) {
  m_template_tools[template_key] = {mover, sizer};
}

void CShapeManager::set_handle_tool(std::uint32_t template_key, int code, std::int32_t tool) {
  m_handle_tools[{template_key, code}] = tool;
}

// --- entity shapes ---

double CEntityShapeManager::convDP2Himetric(std::int32_t device) const noexcept {
  const CDrawArea* area = GetArea(-1);
  const double dpi = area ? area->pixels_per_inch() : 96.0;
  const double zoom = area ? area->GetZoom() : 1.0;
  return device * 2540.0 / (dpi * zoom);
}

// Inverse of convDP2Himetric, rounded to the nearest unit: 100 HIMETRIC at 96 dpi and zoom 1 is
// 3.78, which gives 4.
std::int32_t CEntityShapeManager::convHimetric2DP(double himetric) const noexcept {
  const CDrawArea* area = GetArea(-1);
  const double dpi = area ? area->pixels_per_inch() : 96.0;
  const double zoom = area ? area->GetZoom() : 1.0;
  return static_cast<std::int32_t>(std::lround(himetric * dpi * zoom / 2540.0));
}

void CEntityShapeManager::register_type_template(std::string type_name, std::uint32_t key,
                                                 std::int32_t draw_object_number) {
  m_type_templates[std::move(type_name)] = {key, draw_object_number};
  // Types sharing a key also share this entry, and the last registration decides its draw object.
  m_key_objects[key] = draw_object_number;
}

std::uint32_t CEntityShapeManager::get_item_template_id(const kernel::qItem* item) const {
  if (!item) return 0;
  auto it = m_type_templates.find(item->GetType().GetName());
  return it != m_type_templates.end() ? it->second.key : 0;
}

CShape* CEntityShapeManager::create_and_init_registered_shape(kernel::qItem* item) {
  const std::uint32_t key = get_item_template_id(item);
  auto it = m_key_objects.find(key);
  // An unregistered type has key 0 and becomes a rectangle unless key 0 itself was registered.
  const std::int32_t number = it != m_key_objects.end() ? it->second : draw_object::rectangle;
  CShape* shape = CreateRegisteredDrawObject(number, this);
  if (!shape) return nullptr;
  shape->SetTemplateKey(key);
  shape->SetDocumentItem(CEntityDocItem::CreateItemCommunicator(item));
  return shape;
}

// The element's own template key decides first, then the item's type name, then the rectangle.
// With key 0 not registered and a type registered as key 9 with object 62, an element carrying key
// 0 gets object 62 and is stamped with key 9.
CShape* CEntityShapeManager::create_shape_for_element(const Shape_info& info) {
  std::int32_t number = draw_object::rectangle;
  if (auto it = m_key_objects.find(info.template_key); it != m_key_objects.end()) {
    number = it->second;
  } else if (info.item) {
    if (auto t = m_type_templates.find(info.item->GetType().GetName()); t != m_type_templates.end())
      number = t->second.draw_object;
  }
  CShape* shape = CreateRegisteredDrawObject(number, this);
  if (!shape) return nullptr;
  shape->SetTemplateKey(info.template_key ? info.template_key : get_item_template_id(info.item));
  shape->SetDocumentItem(CEntityDocItem::CreateItemCommunicator(info.item));
  shape->SetZOrder(info.z_order);
  return shape;
}

bool CEntityShapeManager::add_shape_to_proper_layer(CShape* shape) {
  if (!shape) return false;
  return AddShape(shape, shape->GetLayer() != 0 ? shape->GetLayer() : BottomLayerId());
}

void CEntityShapeManager::post_insert_figures_action() { UpdateAllAreas(); }

void CEntityShapeManager::invalidate_table_coordinates() { OnInvalidateLayer(calc_layer::logical); }

void CEntityShapeManager::OnInvalidateLayer(int layer) {
  CMultiLayerCalcManager::OnInvalidateLayer(layer);
  // Shapes that are not multi-layer calculation objects are passed over.
  for (CShape* s = get_first(); s; s = get_next(s))
    if (auto* calc = dynamic_cast<CMultiLayerCalcObject*>(s)) calc->InvalidateLayer(layer);
}

// --- time-location shapes ---

CTimeLocShapeManager::CTimeLocShapeManager() { update_row_margins(); }

double CTimeLocShapeManager::GetLocPerHimetricDensity() const noexcept { return 1.0 / logical_per_location(); }

double CTimeLocShapeManager::time_quad_scale() const { return 1.0 / logical_per_minute(); }

// Copies the first nine layout words; the last two have no margin. set_bar_layout does not refresh
// the margins, so this must be called after it for row_margin to show new values.
void CTimeLocShapeManager::update_row_margins() {
  m_margins = {m_bar_layout[0], m_bar_layout[1], m_bar_layout[2], m_bar_layout[3], m_bar_layout[4],
               m_bar_layout[5], m_bar_layout[6], m_bar_layout[7], m_bar_layout[8]};
}

// --- registered draw objects ---

namespace {

struct Draw_object_registry {
  std::mutex lock;
  std::unordered_map<std::int32_t, Draw_object_factory> factories;
};

Draw_object_registry& draw_objects() {
  // Built on first use, so registrations made during static initialisation find a ready map.
  static Draw_object_registry registry;
  return registry;
}

}  // namespace

void RegisterDrawObjectCreator(Draw_object_factory factory, std::int32_t number) {
  Draw_object_registry& r = draw_objects();
  std::lock_guard<std::mutex> guard(r.lock);
  r.factories[number] = factory;
}

CShape* CreateRegisteredDrawObject(std::int32_t number, CShapeManager* manager) {
  // Runs before the lock is taken, because RegisterDrawObjectCreator locks the same non-recursive
  // mutex.
  register_framework_draw_objects();
  Draw_object_factory factory = nullptr;
  {
    Draw_object_registry& r = draw_objects();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.factories.find(number);
    if (it != r.factories.end()) factory = it->second;
  }
  // The factory is called with the lock released, so it may itself register or create draw objects
  // without deadlock.
  return factory ? factory(manager) : nullptr;
}

std::size_t kick_shape_timers(CShapeManager& manager) {
  // Shapes are collected before any handler runs, since a handler may change the set that get_prev
  // walks.
  std::vector<CShape*> kicked;
  for (CShape* s = manager.get_last(); s; s = manager.get_prev(s)) {
    Shape_value v;
    if (s->getProperty(shape_property::kicks_timers, v) && v.as_bool()) kicked.push_back(s);
  }
  std::size_t calls = 0;
  for (CShape* s : kicked)
    if (manager.holds(s))
      if (auto* client = dynamic_cast<CFitClient*>(s)) calls += client->TimersKick(CFitClient::kick_sensors);
  return calls;
}

// A null shape removes the item's note; a second shape for the same item replaces the first.
void CEntityShapeManager::note_directly_managed_object(const kernel::qItem& item, CShape* shape) {
  if (shape)
    m_managed[item.GetId()] = shape;
  else
    m_managed.erase(item.GetId());
}

bool CEntityShapeManager::is_directly_managed_object(const kernel::qItem& item) const {
  return m_managed.contains(item.GetId());
}

CShape* CEntityShapeManager::find_directly_managed_object(const kernel::qItem& item) const {
  const auto found = m_managed.find(item.GetId());
  return found == m_managed.end() ? nullptr : found->second;
}

void CEntityShapeManager::on_shape_detached(const CShape* shape) {
  // a shape that left the manager is no note any more
  if (!shape) {
    m_managed.clear();
    return;
  }
  // Compares pointers alone and removes every note of the shape, as several items may be noted
  // with the same one.
  std::erase_if(m_managed, [shape](const auto& note) { return note.second == shape; });
}

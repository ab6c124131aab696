#include "platform/vudure/graphics_container.h"

#include <algorithm>

#include "platform/vudure/entity_doc_item.h"

void Graphics_container_area::UpdateArea(bool erase, int mode, const Vu_rect* medium) {
  CDrawArea::UpdateArea(erase, mode, medium);
  if (m_container && m_container->get_holder()) m_container->get_holder()->invalidate_container(*m_container, medium);
}

void CRuler::SetHeight(std::int32_t height) {
  if (height == m_height) return;
  m_height = height;
  if (m_observer) m_observer->on_ruler_changed(this, height);
}

const Doc_item* Graphics_container_area::GetOwner() const noexcept {
  const CEntityShapeManager* manager = m_container ? m_container->get_entity_manager() : nullptr;
  return manager ? manager->GetDrawAreaServer().get() : nullptr;
}

Graphics_container::Graphics_container(std::unique_ptr<CShapeManager> manager, Graphics_container_holder* holder,
                                       kernel::qItem* item, CGraphicsManager* graphics)
    : m_manager(std::move(manager)),
      m_holder(holder),
      m_item(item),
      m_area(std::make_unique<Graphics_container_area>(this, graphics)) {
  m_area->SetShapeManager(m_manager.get());
  if (auto* entity = get_entity_manager(); entity && item)
    entity->SetDrawAreaServer(CEntityDocItem::CreateItemCommunicator(item));
  m_ruler.SetShapeManager(m_manager.get());
}

Graphics_container::~Graphics_container() {
  // the ruler is no shape of the manager's list
  m_ruler.SetShapeManager(nullptr);
  m_area.reset();
  m_manager.reset();
}

std::int32_t Graphics_container::get_id() const noexcept {
  return m_item ? static_cast<std::int32_t>(m_item->GetId().number) : 0;
}

bool Graphics_container::add_shape(CShape* shape, std::int32_t layer) {
  if (!shape || !m_manager) return false;
  if (layer <= 0) return add_shape_to_proper_layer(shape);
  return m_manager->AddShape(shape, layer);
}

bool Graphics_container::add_shape_to_proper_layer(CShape* shape) {
  if (!shape || !m_manager) return false;
  return m_manager->AddShape(shape, shape->GetLayer() > 0 ? shape->GetLayer() : m_manager->BottomLayerId());
}

bool Graphics_container::remove_shape(CShape* shape) { return m_manager && m_manager->RemoveShape(shape, false); }

void Graphics_container::mark_shape_as_selected(CShape* shape, bool redraw) {
  m_area->mark_shape_as_selected(shape, redraw);
}

void Graphics_container::unmark_shape_as_selected(CShape* shape, bool redraw) {
  m_area->unmark_shape_as_selected(shape, redraw);
}

CShape* Graphics_container::create_and_init_registered_shape(kernel::qItem* item) {
  CEntityShapeManager* entity = get_entity_manager();
  return entity ? entity->create_and_init_registered_shape(item) : nullptr;
}

Shape_adapter::Shape_adapter(const iSensor_class* sensor_class, kernel::qItem* item, std::uint32_t template_key)
    : m_sensor_class(sensor_class), m_item(item), m_template(template_key) {}

Shape_adapter::~Shape_adapter() { remove_shapes_from_container(); }

std::int32_t Shape_adapter::add_shapes_to_container(Graphics_container& container, std::int32_t y) {
  if (m_container && m_container != &container) remove_shapes_from_container();
  if (m_shapes.empty()) {
    CShape* s = container.create_and_init_registered_shape(m_item.get());
    if (!s) s = CreateRegisteredDrawObject(draw_object::rectangle, container.get_shape_manager());
    if (!s) return 0;
    s->SetTemplateKey(m_template);
    if (!s->GetDocumentItem()) s->SetDocumentItem(CEntityDocItem::CreateItemCommunicator(m_item.get()));
    if (auto* fit = dynamic_cast<CFitClient*>(s); fit && m_sensor_class) fit->sensor_set_sensor_class(m_sensor_class);
    m_shapes.emplace_back(s);
  }
  std::int32_t height = 0;
  for (const auto& s : m_shapes) {
    Vu_rect r = s->GetRect(&container.get_draw_area(), false);
    const std::int32_t h = r.height() > 0 ? r.height() : default_height;
    if (r.width() <= 0) r.right = r.left + container.get_draw_area().GetLogDrawingRect().width();
    s->SetRect({r.left, y + height, r.right, y + height + h});
    if (!s->GetShapeManager()) container.add_shape_to_proper_layer(s.get());
    height += h;
  }
  m_container = &container;
  return height;
}

void Shape_adapter::remove_shapes_from_container() {
  for (const auto& s : m_shapes)
    if (CShapeManager* m = s->GetShapeManager()) m->RemoveShape(s.get(), false);
  m_container = nullptr;
}

void Shape_adapter::move_shapes(std::int32_t dx, std::int32_t dy) {
  for (const auto& s : m_shapes) {
    CShapeUpdateInfo update(s.get(), true, false);
    const Vu_rect r = s->GetRect(nullptr, false);
    s->SetRect({r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
    update.Update(false);
  }
}

std::int32_t Shape_adapter::get_shapes_bottom_position() const {
  std::int32_t bottom = 0;
  bool any = false;
  for (const auto& s : m_shapes) {
    const std::int32_t b = s->GetRect(nullptr, false).bottom;
    bottom = any ? std::max(bottom, b) : b;
    any = true;
  }
  return bottom;
}

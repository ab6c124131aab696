#include "platform/vudure/graphics_manager.h"

#include <algorithm>

#include "platform/vudure/draw_objects.h"
#include "platform/vudure/shape_manager.h"
#include "platform/vudure/tools.h"

CMouseObserver::CMouseObserver(CGraphicsManager* manager) : m_manager(manager) {
  if (m_manager) LogIn();
}

CMouseObserver::~CMouseObserver() { LogOut(); }

void CMouseObserver::LogIn() {
  if (m_manager && !m_logged_in) {
    m_manager->add_mouse_observer(this);
    m_logged_in = true;
  }
}

void CMouseObserver::LogOut() {
  if (m_manager && m_logged_in) m_manager->remove_mouse_observer(this);
  m_logged_in = false;
}

void CMouseObserver::SetGraphMan(CGraphicsManager* manager) {
  if (manager == m_manager) {
    LogIn();
    return;
  }
  LogOut();
  m_manager = manager;
  LogIn();
}

void CMouseObserver::OnMouseMove(std::int32_t x, std::int32_t y, CDrawArea* area) {
  m_area = area ? area->weak_ref() : Area_ref{};
  m_logical = {x, y};
  m_device = area ? area->AreaLP2Medium(Vu_point{x, y}) : Vu_point{};
}

CDrawArea* CMouseObserver::observed_area() const noexcept {
  auto alive = m_area.lock();
  return alive ? *alive : nullptr;
}

CGraphicsManager::CGraphicsManager() = default;

CGraphicsManager::~CGraphicsManager() {
  for (CMouseObserver* o : std::vector<CMouseObserver*>(m_observers)) o->LogOut();
  m_tools.clear();
  m_custom_tools.clear();
  m_managers.clear();
}

void CGraphicsManager::add_collection_tool(std::int32_t id, Collection_tool_factory factory) {
  std::lock_guard guard(m_lock);
  m_collection_tools[id] = std::move(factory);
}

std::unique_ptr<Shapes_collection_tool> CGraphicsManager::create_collection_tool(std::int32_t id) {
  Collection_tool_factory factory;
  {
    std::lock_guard guard(m_lock);
    auto it = m_collection_tools.find(id);
    if (it == m_collection_tools.end()) return nullptr;
    factory = it->second;
  }
  return std::unique_ptr<Shapes_collection_tool>(factory ? factory() : nullptr);
}

void CGraphicsManager::add_custom_tool(std::int32_t id, Custom_tool_factory factory) {
  std::lock_guard guard(m_lock);
  m_custom_factories[id] = std::move(factory);
}

Custom_tool* CGraphicsManager::get_custom_tool(std::int32_t id) {
  std::lock_guard guard(m_lock);
  if (auto it = m_custom_tools.find(id); it != m_custom_tools.end()) return it->second.get();
  auto f = m_custom_factories.find(id);
  if (f == m_custom_factories.end() || !f->second) return nullptr;
  std::unique_ptr<Custom_tool> tool(f->second());
  if (!tool) return nullptr;
  return (m_custom_tools[id] = std::move(tool)).get();
}

void CGraphicsManager::add_tool_creator(std::int32_t id, Tool_factory factory) {
  std::lock_guard guard(m_lock);
  m_tool_creators[id] = std::move(factory);
}

void CGraphicsManager::add_tracker_creator(std::int32_t id, Tracker_factory factory) {
  std::lock_guard guard(m_lock);
  m_tracker_creators[id] = std::move(factory);
}

std::unique_ptr<CTracker> CGraphicsManager::create_tracker(std::int32_t id, CShape* shape) {
  Tracker_factory factory;
  {
    std::lock_guard guard(m_lock);
    if (auto it = m_tracker_creators.find(id); it != m_tracker_creators.end()) factory = it->second;
  }
  if (factory)
    if (CTracker* t = factory(shape)) return std::unique_ptr<CTracker>(t);
  if (auto* link = dynamic_cast<CLinkShape*>(shape); link && id == CLinkShape::tracker_id)
    return std::make_unique<CLinkTracker>(link);
  return std::make_unique<CTracker>(shape, id);
}

void CGraphicsManager::AddTool(CTool* tool) {
  if (!tool) return;
  std::lock_guard guard(m_lock);
  m_tools[tool->GetToolId()].reset(tool);
}

CTool* CGraphicsManager::GetTool(std::int32_t id) {
  std::lock_guard guard(m_lock);
  if (auto it = m_tools.find(id); it != m_tools.end()) return it->second.get();
  auto c = m_tool_creators.find(id);
  if (c == m_tool_creators.end() || !c->second) return nullptr;
  std::unique_ptr<CTool> tool(c->second());
  if (!tool) return nullptr;
  tool->SetToolId(id);
  return (m_tools[id] = std::move(tool)).get();
}

std::int32_t CGraphicsManager::SelectTool(std::int32_t id) {
  std::lock_guard guard(m_lock);
  const std::int32_t previous = m_current;
  if (CTool* old = m_current ? GetTool(m_current) : nullptr; old && m_current != id) old->OnUnselect();
  m_current = id;
  if (CTool* now = GetTool(id); now && previous != id) now->OnSelect();
  return previous;
}

CTool* CGraphicsManager::GetSelectedTool() { return m_current ? GetTool(m_current) : nullptr; }

std::size_t CGraphicsManager::tool_count() const {
  std::lock_guard guard(m_lock);
  return m_tools.size();
}

void CGraphicsManager::RegisterShapeManager(std::int32_t n, Shape_manager_factory factory) {
  std::lock_guard guard(m_lock);
  m_managers[n].factory = std::move(factory);
}

CShapeManager* CGraphicsManager::GetShapeManager(std::int32_t n) const {
  std::lock_guard guard(m_lock);
  auto it = m_managers.find(n);
  return it == m_managers.end() ? nullptr : it->second.manager.get();
}

CShapeManager* CGraphicsManager::AddShapeManRef(std::int32_t n) {
  std::lock_guard guard(m_lock);
  auto it = m_managers.find(n);
  if (it == m_managers.end()) return nullptr;
  Shared_manager& m = it->second;
  if (!m.manager) {
    if (!m.factory) return nullptr;
    m.manager = m.factory();
    if (!m.manager) return nullptr;
  }
  ++m.references;
  return m.manager.get();
}

void CGraphicsManager::DeleteShapeManRef(std::int32_t n) {
  std::unique_ptr<CShapeManager> gone;
  {
    std::lock_guard guard(m_lock);
    auto it = m_managers.find(n);
    if (it == m_managers.end() || it->second.references == 0) return;
    if (--it->second.references == 0) gone = std::move(it->second.manager);
  }
}

void CGraphicsManager::add_mouse_observer(CMouseObserver* observer) {
  if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) m_observers.push_back(observer);
}

void CGraphicsManager::remove_mouse_observer(CMouseObserver* observer) { std::erase(m_observers, observer); }

void CGraphicsManager::notify_mouse_move(std::int32_t x, std::int32_t y, CDrawArea* area) {
  for (CMouseObserver* o : std::vector<CMouseObserver*>(m_observers)) o->OnMouseMove(x, y, area);
}

void CGraphicsManager::notify_mouse_out(CDrawArea* area) {
  for (CMouseObserver* o : std::vector<CMouseObserver*>(m_observers))
    if (o->observed_area() == area || !o->observed_area()) o->OnMouseOut();
}

void CGraphicsManager::OnIdle() {
  std::vector<CMouseObserver*> observers;
  std::vector<CShapeManager*> managers;
  {
    std::lock_guard lock(m_lock);
    observers = m_observers;
    for (auto& [n, shared] : m_managers)
      if (shared.manager) managers.push_back(shared.manager.get());
  }
  for (CMouseObserver* o : observers) o->OnIdle();
  for (CShapeManager* m : managers) m->OnIdle();
}

bool CGraphicsManager::DispatchAreasOnIdle() {
  CTool* tool = GetSelectedTool();
  return tool ? tool->OnIdle() : false;
}

bool DispatchOnIdle2DrawAreas() { return Graph_resources::get_instance().GetGraphicsManager().DispatchAreasOnIdle(); }

// Never destroyed: the shared manager's tools, shape managers and observers
// are not torn down during the process's exit, after what they refer to went.
Graph_resources& Graph_resources::get_instance() {
  static auto* instance = new Graph_resources;
  return *instance;
}

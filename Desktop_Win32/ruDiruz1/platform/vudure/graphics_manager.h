// The graphics manager: the registries of collection tools, custom tools,
// tool creators and trackers by number, the tools it holds, its current tool,
// its shared shape managers and the mouse observers of its areas. One shared
// manager lives in Graph_resources.
//
// The graphics manager registers collection tools, custom tools (selectors, observers), tool
// creators and trackers by number; `Graph_resources::get_instance` holds the shared one. Draw
// objects are registered process-wide (`RegisterDrawObjectCreator`).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/vudure/area_interfaces.h"
#include "platform/vudure/vudure_geometry.h"

class CTool;
class CTracker;
class CShapeManager;
class CGraphicsManager;
class Histogram_tool;

// Follows the mouse over every area of a graphics manager.
class CMouseObserver {
public:
  explicit CMouseObserver(CGraphicsManager* manager = nullptr);
  virtual ~CMouseObserver();
  CMouseObserver(const CMouseObserver&) = delete;
  CMouseObserver& operator=(const CMouseObserver&) = delete;

  virtual void LogIn();
  virtual void LogOut();
  virtual void SetGraphMan(CGraphicsManager* manager);
  // A mouse move at a logical point of an area.
  virtual void OnMouseMove(std::int32_t x, std::int32_t y, CDrawArea* area);
  virtual void OnIdle() {}
  // The mouse left the area last observed.
  virtual void OnMouseOut() {}

  [[nodiscard]] CGraphicsManager* graph_man() const noexcept { return m_manager; }
  // The area last observed, or null when it is gone.
  [[nodiscard]] CDrawArea* observed_area() const noexcept;
  [[nodiscard]] Vu_point logical_position() const noexcept { return m_logical; }
  [[nodiscard]] Vu_point device_position() const noexcept { return m_device; }

protected:
  CGraphicsManager* m_manager;
  Area_ref m_area;
  Vu_point m_logical;
  Vu_point m_device;
  bool m_logged_in = false;
};

using Collection_tool_factory = std::function<Shapes_collection_tool*()>;
using Custom_tool_factory = std::function<Custom_tool*()>;
using Tool_factory = std::function<CTool*()>;
using Tracker_factory = std::function<CTracker*(CShape*)>;
using Shape_manager_factory = std::function<std::unique_ptr<CShapeManager>()>;

class CGraphicsManager {
public:
  CGraphicsManager();
  ~CGraphicsManager();
  CGraphicsManager(const CGraphicsManager&) = delete;
  CGraphicsManager& operator=(const CGraphicsManager&) = delete;

  // --- registries; a number registered again takes the new factory ---
  void add_collection_tool(std::int32_t id, Collection_tool_factory factory);
  [[nodiscard]] std::unique_ptr<Shapes_collection_tool> create_collection_tool(std::int32_t id);
  void add_custom_tool(std::int32_t id, Custom_tool_factory factory);
  // Made once from its factory and kept; null without one.
  [[nodiscard]] Custom_tool* get_custom_tool(std::int32_t id);
  void add_tool_creator(std::int32_t id, Tool_factory factory);
  void add_tracker_creator(std::int32_t id, Tracker_factory factory);
  [[nodiscard]] std::unique_ptr<CTracker> create_tracker(std::int32_t id, CShape* shape);

  // --- tools ---
  // The manager owns the tool; one it already holds under that number is replaced.
  void AddTool(CTool* tool);
  // A held tool, else one made once from its creator; null when neither exists.
  [[nodiscard]] CTool* GetTool(std::int32_t id);
  // Makes the tool current; answers the previous current number.
  std::int32_t SelectTool(std::int32_t id);
  [[nodiscard]] CTool* GetSelectedTool();
  [[nodiscard]] std::int32_t selected_tool_id() const noexcept { return m_current; }
  [[nodiscard]] std::size_t tool_count() const;

  // The registered histogram tool (any argument: there is one), or null.
  [[nodiscard]] Histogram_tool* get_histogram_tool(std::int32_t) const noexcept { return m_histogram_tool; }
  void set_histogram_tool(Histogram_tool* tool) noexcept { m_histogram_tool = tool; }

  void SetOwner(void* owner) noexcept { m_owner = owner; }
  [[nodiscard]] void* GetOwner() const noexcept { return m_owner; }

  // --- shared shape managers, counted by their users ---
  void RegisterShapeManager(std::int32_t n, Shape_manager_factory factory);
  // The manager of that number, made by the first reference; null before it.
  [[nodiscard]] CShapeManager* GetShapeManager(std::int32_t n) const;
  CShapeManager* AddShapeManRef(std::int32_t n);
  // The last reference destroys the manager.
  void DeleteShapeManRef(std::int32_t n);

  // --- mouse observers ---
  void add_mouse_observer(CMouseObserver* observer);
  void remove_mouse_observer(CMouseObserver* observer);
  void notify_mouse_move(std::int32_t x, std::int32_t y, CDrawArea* area);
  void notify_mouse_out(CDrawArea* area);

  // The document's idle step: every mouse observer and every live shared shape manager.
  void OnIdle();
  // The draw areas' idle step: the current tool's (an autoscroll, a pending drag);
  // true when it wants more idle time.
  bool DispatchAreasOnIdle();

private:
  mutable std::recursive_mutex m_lock;
  std::map<std::int32_t, Collection_tool_factory> m_collection_tools;
  std::map<std::int32_t, Custom_tool_factory> m_custom_factories;
  std::map<std::int32_t, std::unique_ptr<Custom_tool>> m_custom_tools;
  std::map<std::int32_t, Tool_factory> m_tool_creators;
  std::map<std::int32_t, Tracker_factory> m_tracker_creators;
  std::map<std::int32_t, std::unique_ptr<CTool>> m_tools;
  std::int32_t m_current = 0;
  void* m_owner = nullptr;
  Histogram_tool* m_histogram_tool = nullptr;
  struct Shared_manager {
    Shape_manager_factory factory;
    std::unique_ptr<CShapeManager> manager;
    int references = 0;
  };
  std::map<std::int32_t, Shared_manager> m_managers;
  std::vector<CMouseObserver*> m_observers;
};

// The draw areas' idle work of the shared graphics manager.
bool DispatchOnIdle2DrawAreas();

class Graph_resources {
public:
  [[nodiscard]] static Graph_resources& get_instance();
  [[nodiscard]] CGraphicsManager& GetGraphicsManager() noexcept { return m_manager; }

private:
  Graph_resources() = default;
  CGraphicsManager m_manager;
};

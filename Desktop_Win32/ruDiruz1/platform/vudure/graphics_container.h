// A graphics container: a graphic column's drawing inside a table (or a
// page cell): its shape manager, its draw area and its store item. The
// table holds the container through the holder interface and paints the
// area into its own device context.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/kernel/binding/fit_client.h"
#include "platform/vudure/area_interfaces.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/shape_manager.h"

class Graphics_container;
struct Drag_start_info;
namespace kernel {
class qItem;
}

// The window that scrolls a container's view while a tool drags at its edges.
// Zones: 0 none; 5, 6 the near and far edge of a vertical scroll zone; 7, 8
// those of a horizontal one.
class Autoscroll_host {
public:
  virtual ~Autoscroll_host() = default;
  // The zone under a device point; it names the scrollbar the next scroll moves.
  virtual int hit_test_scroll_zone(std::int32_t x, std::int32_t y) = 0;
  // Scrolls by a signed amount of the scrollbar's units.
  virtual void notify_scroll(int zone, std::int32_t amount) = 0;
};

// A shown row under a graphic column, device pixels along the row axis: the
// colour of its band (transparent: none) and the pen of the line above it
// (none: the drawing's own pen).
struct Graphics_row_band {
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  std::uint32_t color = transparent_color;
  std::optional<Vu_pen> line;
};

// What holds containers (a table): asked to redraw a container's part.
class Graphics_container_holder {
public:
  virtual ~Graphics_container_holder() = default;
  virtual void invalidate_container(Graphics_container& container, const Vu_rect* device) {}
  // The window that scrolls the holder's view; null when none does.
  [[nodiscard]] virtual Autoscroll_host* get_scroll_host() { return nullptr; }
  // The height of the table row whose graphics carry `serial`, HIMETRIC; 0
  // when the row is not shown.
  [[nodiscard]] virtual std::int32_t row_height_of(std::int32_t serial) { return 0; }
  // Gives that row a new height; false when it is not shown.
  virtual bool set_row_height_of(std::int32_t serial, std::int32_t height) { return false; }
  // That row's top and bottom in the drawing (its first shown row starts at
  // 0); false when it is not shown.
  virtual bool row_top_bottom_of(std::int32_t serial, std::int32_t& top, std::int32_t& bottom) { return false; }
  // The shown rows in order, as the drawing paints them; none when the
  // holder has no rows.
  [[nodiscard]] virtual const std::vector<Graphics_row_band>& row_bands() {
    static const std::vector<Graphics_row_band> none;
    return none;
  }
  // Drags the row of a drawn item out of the holder as a drag of the row's
  // cells would, to its drop or cancel: `drag` brings the grab point, the
  // rectangle and the buttons; the holder adds what is dragged and itself
  // as the source. True when the rows were dropped.
  virtual bool drag_item_row(kernel::qItem& item, Drag_start_info& drag) { return false; }
};

class Graphics_container_area : public CDrawArea {
public:
  explicit Graphics_container_area(Graphics_container* container, CGraphicsManager* graphics = nullptr)
      : CDrawArea(graphics), m_container(container) {}
  [[nodiscard]] Graphics_container* get_container() const noexcept { return m_container; }
  void UpdateArea(bool erase, int mode, const Vu_rect* medium) override;
  // The communicator of the container's item (its entity manager's server).
  [[nodiscard]] const Doc_item* GetOwner() const noexcept override;

private:
  Graphics_container* m_container;
};

// The ruler over a container's area: the column's header, with its height
// (HIMETRIC). A change of height is told to the ruler's observer.
class CRuler : public CShape {
public:
  [[nodiscard]] std::int32_t GetHeight() const noexcept { return m_height; }
  // Sets the height without telling the observer (the ruler's first layout).
  void InitHeight(std::int32_t height) noexcept { m_height = height; }
  // A new height reaches the observer; the same height does nothing.
  void SetHeight(std::int32_t height);
  void SetObserver(Ruler_observer* observer) noexcept { m_observer = observer; }
  [[nodiscard]] Ruler_observer* GetObserver() const noexcept { return m_observer; }

private:
  std::int32_t m_height = 0;
  Ruler_observer* m_observer = nullptr;
};

class Graphics_container {
public:
  Graphics_container(std::unique_ptr<CShapeManager> manager, Graphics_container_holder* holder, kernel::qItem* item,
                     CGraphicsManager* graphics = nullptr);
  ~Graphics_container();
  Graphics_container(const Graphics_container&) = delete;
  Graphics_container& operator=(const Graphics_container&) = delete;

  [[nodiscard]] CShapeManager* get_shape_manager() const noexcept { return m_manager.get(); }
  [[nodiscard]] CEntityShapeManager* get_entity_manager() const noexcept {
    return dynamic_cast<CEntityShapeManager*>(m_manager.get());
  }
  [[nodiscard]] Graphics_container_area& get_draw_area() noexcept { return *m_area; }
  [[nodiscard]] kernel::qItem* get_item() const noexcept { return m_item.get(); }
  [[nodiscard]] Graphics_container_holder* get_holder() const noexcept { return m_holder; }
  // The container's id: its item's number (0 without an item).
  [[nodiscard]] std::int32_t get_id() const noexcept;
  // The logical point the drawing shows at its area's top-left corner; the
  // holder scrolls the drawing by moving it.
  void set_draw_origin(Vu_point origin) noexcept { m_draw_origin = origin; }
  [[nodiscard]] Vu_point get_draw_origin() const noexcept { return m_draw_origin; }

  // A layer of 0 or less: the shape's own layer, else the bottom layer.
  bool add_shape(CShape* shape, std::int32_t layer);
  bool add_shape_to_proper_layer(CShape* shape);
  bool remove_shape(CShape* shape);
  void mark_shape_as_selected(CShape* shape, bool redraw);
  void unmark_shape_as_selected(CShape* shape, bool redraw);
  // A new shape for an item from the manager's templates; null when it cannot make one.
  [[nodiscard]] CShape* create_and_init_registered_shape(kernel::qItem* item);
  void set_action_observer(Tool_action_observer* observer) noexcept { m_area->set_action_observer(observer); }
  // The header over the area; its shape manager is the container's.
  [[nodiscard]] CRuler& ruler() noexcept { return m_ruler; }
  [[nodiscard]] const CRuler& ruler() const noexcept { return m_ruler; }
  void set_ruler_observer(Ruler_observer* observer) noexcept { m_ruler.SetObserver(observer); }

private:
  std::unique_ptr<CShapeManager> m_manager;
  Graphics_container_holder* m_holder;
  kernel::q_ptr<kernel::qItem> m_item;
  std::unique_ptr<Graphics_container_area> m_area;
  CRuler m_ruler;
  Vu_point m_draw_origin;
};

// The shapes of one item built from a template, placed in a container at a
// position; the adapter owns them.
class Shape_adapter {
public:
  Shape_adapter(const iSensor_class* sensor_class, kernel::qItem* item, std::uint32_t template_key);
  ~Shape_adapter();
  Shape_adapter(const Shape_adapter&) = delete;
  Shape_adapter& operator=(const Shape_adapter&) = delete;

  // Builds the shapes when there are none and places them from y down;
  // answers the height they take.
  std::int32_t add_shapes_to_container(Graphics_container& container, std::int32_t y);
  void remove_shapes_from_container();
  void move_shapes(std::int32_t dx, std::int32_t dy);
  // The lowest bottom of the shapes; 0 without shapes.
  [[nodiscard]] std::int32_t get_shapes_bottom_position() const;
  [[nodiscard]] const std::vector<std::unique_ptr<CShape>>& shapes() const noexcept { return m_shapes; }

  static constexpr std::int32_t default_height = 450;

private:
  const iSensor_class* m_sensor_class;
  kernel::q_ptr<kernel::qItem> m_item;
  std::uint32_t m_template;
  Graphics_container* m_container = nullptr;
  std::vector<std::unique_ptr<CShape>> m_shapes;
};

// A histogram that stands alone in a rectangle (a cell of a page grid):
// with no chart above it, its periods are spread over its own grid area,
// the first period boundary at the grid's start and the last at its end.
// The host keeps the frame, lays it out in its own coordinates (0, 0 at the
// rectangle's corner), computes it in two passes (the layout, then the
// periods placed over the laid-out grid), catches a computation's value
// error as a text to show, and reads the value under a point.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <atomic>

#include "charts/histogram/histogram_frame.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/vudure/multi_layer.h"

namespace kernel {
class qItem;
class Store_server;
}  // namespace kernel

// A store change marks the histogram stale and, when its run closes, asks
// for a repaint; the next paint computes it again: from a fresh contract
// after items came or went or a collection changed, from the rows it has
// (their values read again) after a change of values only.
class Histogram_cell_host : public Histogram_holder, public kernel::iStore_change_listener {
public:
  explicit Histogram_cell_host(Histogram_services services);
  ~Histogram_cell_host() override;
  Histogram_cell_host(const Histogram_cell_host&) = delete;
  Histogram_cell_host& operator=(const Histogram_cell_host&) = delete;

  // A fresh contract on the presentation, its rows under `root`; `bound` is
  // the item the host shows (handed to the project's tools hook).
  void open(const std::string& presentation, kernel::qItem* root, kernel::qItem* bound = nullptr);
  [[nodiscard]] bool is_open() const noexcept { return m_frame.contract().get() != nullptr; }
  // The size of the cell; the histogram lies at (0, 0).
  void set_size(std::int32_t width, std::int32_t height) noexcept { m_rect = {0, 0, width, height}; }
  // The histogram at a place of the canvas (a band under a chart).
  void set_rect(const Vu_rect& rect) noexcept { m_rect = rect; }
  // The part of it the periods line up with (empty: the whole rectangle),
  // and whether the legends lie outside it (in the host's own place).
  void set_area(const Vu_rect& area, bool legend_outside) noexcept {
    m_area = area;
    m_legend_outside = legend_outside;
  }
  // Places the periods along an axis of the host's (a chart's time axis):
  // it sets the axis and answers true, or answers false to have them spread
  // over the grid area as in a cell. None: spread.
  using Axis_source = std::function<bool(CMultiLayerCalcManager& axis, std::int32_t mode)>;
  void set_axis_source(Axis_source source) { m_axis_source = std::move(source); }
  [[nodiscard]] const Vu_rect& rect() const noexcept { return m_rect; }
  // The zoom its texts are drawn at (a band: its chart's); 0 or less: their own size.
  void set_text_zoom(double zoom) noexcept { m_text_zoom = zoom; }
  void set_redraw(std::function<void()> redraw) { m_redraw = std::move(redraw); }

  // Computes the values and the picture; `measure` measures the texts (null:
  // estimated). False when the computation failed (error() says why).
  bool compute(Vu_canvas* measure);
  // Drops the values and computes again from the store.
  bool refresh(Vu_canvas* measure);
  // What the store changes since the last computation need: a refresh, or a
  // computation over the rows the histogram has; nothing when it is not stale.
  bool update(Vu_canvas* measure);
  // Paints the last computation; an error is shown as its text.
  void draw(Vu_canvas& dc);
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }

  // The text of the value under a point: the period's values of a cost
  // histogram, the lane's label and level of a resource histogram; empty
  // elsewhere.
  [[nodiscard]] std::string value_at(Vu_point p) const;

  [[nodiscard]] Histogram_frame& frame() noexcept { return m_frame; }

  // Follows the changes of the server's store (null: none).
  void follow(kernel::Store_server* server);
  [[nodiscard]] bool stale() const noexcept { return m_stale.load() || m_values_stale.load(); }
  // iStore_change_listener
  void on_item_created(kernel::qItem&) override { mark_stale(); }
  void on_item_deleted(kernel::qItem&) override { mark_stale(); }
  void on_property_changed(kernel::qItem&, std::size_t, const kernel::Property_value&,
                           const kernel::Property_value&) override {
    mark_stale(true);
  }
  void on_collection_changed(kernel::qCollection&, const kernel::Collection_change&) override { mark_stale(); }
  void on_change_run(bool open) override;

  // Histogram_holder
  void redraw() override {
    if (m_redraw) m_redraw();
  }
  [[nodiscard]] Vu_rect get_band_rect() override { return m_rect; }
  [[nodiscard]] Vu_rect get_area_rect() override { return m_area.is_empty() ? m_rect : m_area; }
  [[nodiscard]] bool legend_outside() override { return m_legend_outside; }
  [[nodiscard]] double get_text_zoom() override { return m_text_zoom; }

private:
  // Spreads the accumulator's periods over the grid area of the layout.
  void spread_periods();
  // Outside a run of changes the repaint is asked at once.
  void mark_stale(bool values_only = false);
  bool run_compute(Vu_canvas* measure);

  Vu_rect m_rect;
  Vu_rect m_area;
  bool m_legend_outside = false;
  double m_text_zoom = 0;
  std::function<void()> m_redraw;
  Axis_source m_axis_source;
  CMultiLayerCalcManager m_axis;
  CMultiLayerCalcObject m_calc{calc_layer::time_location};
  Histogram_frame m_frame;
  std::string m_error;
  kernel::Store_server* m_server = nullptr;
  std::atomic<bool> m_stale{false};
  std::atomic<bool> m_values_stale{false};
  bool m_in_run = false;
};

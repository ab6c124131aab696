// Multi-charts of time-location charts: a chart shape (`CTLMultiChartDo`)
// whose lines lie one above the other under the chart's locations, each with
// a label strip across its top, and the chart parts (`CMultiChartPartDo`)
// that fill a line: a part attached to a line takes the line's rectangle, its
// label strip and the line's data area, which lies under the chart's time
// range, so that a part's periods line up with the chart's dates. A chart is
// found in its shape manager by its id (its "Shape" row's item id); parts
// keep the chart's id and the line's number, never a pointer to either, so
// a chart that goes leaves its parts detached.
//
// Chart parts take the double click (`shape_event::double_clicked`): the
// graphics manager's histogram tool runs its setup on the presentation the
// part shows; and they have their project presentation built by that tool.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vudure/shape.h"
#include "platform/vudure/tools.h"

namespace kernel {
class qItem;
}
class Presentation_contract;

namespace multi_chart {
// The draw object of a multi-chart and the tracker of its parts.
inline constexpr std::int32_t chart_draw_object = 28;
// The pixel height of a line's label strip and the colours it is drawn in.
inline constexpr std::int32_t label_pixels = 16;
inline constexpr std::uint32_t label_background = 0xF4F4F4;
inline constexpr std::uint32_t line_separator = 0xC0C0C0;
}  // namespace multi_chart

class CTLMultiChartDo;

// One line of a multi-chart: the store item it stands for, its number in the
// chart, its share of the chart's height and its shape sensor (MCLS_SHAPE:
// the id of the "Shape_gr" row drawing the line, 0 for none).
class CTLMultiChartLine {
public:
  CTLMultiChartLine(kernel::qItem* item, std::int32_t number) noexcept : m_item(item), m_number(number) {}
  [[nodiscard]] kernel::qItem* item() const noexcept { return m_item; }
  [[nodiscard]] std::int32_t number() const noexcept { return m_number; }
  [[nodiscard]] std::int64_t shape_sensor() const noexcept { return m_shape; }
  void set_shape_sensor(std::int64_t shape) noexcept { m_shape = shape; }
  [[nodiscard]] bool is_line_visible() const noexcept { return m_visible && m_weight > 0; }
  void set_visible(bool visible) noexcept { m_visible = visible; }
  [[nodiscard]] std::int32_t weight() const noexcept { return m_weight; }
  void set_weight(std::int32_t weight) noexcept { m_weight = weight; }

private:
  kernel::qItem* m_item;
  std::int32_t m_number;
  std::int64_t m_shape = 0;
  bool m_visible = true;
  std::int32_t m_weight = 1;
};

class CTLMultiChartDo : public CShape {
public:
  explicit CTLMultiChartDo(std::int64_t id = 0) noexcept : CShape(multi_chart::chart_draw_object), m_id(id) {
    SetShapeFlags(shape_flag::not_movable | shape_flag::not_selectable, true);
  }
  [[nodiscard]] std::int64_t chart_id() const noexcept { return m_id; }
  void set_chart_id(std::int64_t id) noexcept { m_id = id; }

  // The line of a store item; null when the chart has none for it.
  [[nodiscard]] CTLMultiChartLine* FindComponentTLLine(const kernel::qItem* item) const noexcept;
  // A new line for the item, last (numbered from 1); its shape sensor is the
  // "Shape_gr" row of the store whose "MultiChartLine" is the item.
  CTLMultiChartLine& add_line(kernel::qItem* item);
  [[nodiscard]] CTLMultiChartLine* line(std::int32_t number) const noexcept;
  [[nodiscard]] std::size_t line_count() const noexcept { return m_lines.size(); }

  // The lines' whole rectangle is the shape's; their data area runs across
  // [data_left, data_right), the chart's time range (logical units).
  void set_data_span(std::int32_t left, std::int32_t right) noexcept {
    m_data_left = left;
    m_data_right = right;
  }
  // A visible line's rectangle, label strip included; empty for a line
  // hidden or not the chart's. Lines share the height by their weights.
  [[nodiscard]] Vu_rect line_rect(const CTLMultiChartLine& line, const CDrawArea* area) const;
  // The line's label strip across its top, `multi_chart::label_pixels` high
  // on the area at 100 % and as much more or less as the area is zoomed.
  [[nodiscard]] Vu_rect label_rect(const CTLMultiChartLine& line, const CDrawArea* area) const;
  // Under the strip, across the data span only.
  [[nodiscard]] Vu_rect data_rect(const CTLMultiChartLine& line, const CDrawArea* area) const;
  // The part lies in front of the chart.
  void update_z_order(CShape& part) const;

  // The label strips' background and the lines' separators (the parts write their labels).
  void Draw(Vu_canvas& dc, CDrawArea& area) override;
  [[nodiscard]] int HitTest(Vu_point, const CDrawArea&) const override { return hit_code::none; }

private:
  [[nodiscard]] std::int32_t label_height(const CDrawArea* area) const noexcept;

  std::int64_t m_id;
  std::vector<std::unique_ptr<CTLMultiChartLine>> m_lines;
  std::int32_t m_data_left = 0;
  std::int32_t m_data_right = 0;
};

// The id a "Shape_gr" row gives a multi-chart or a line's shape sensor: its item id, never 0.
[[nodiscard]] std::int64_t shape_row_id(const kernel::qItem& row) noexcept;
// The multi-chart of that id among the manager's shapes; null when none.
[[nodiscard]] CTLMultiChartDo* find_multi_chart(const CShapeManager& manager, std::int64_t id);
// A multi-chart of that id (draw object 28) over `rect`, its data span
// across [data_left, data_right), owned by the manager at its bottom layer;
// null when the draw object is not registered.
CTLMultiChartDo* place_multi_chart(CShapeManager& manager, std::int64_t id, const Vu_rect& rect, std::int32_t data_left,
                                   std::int32_t data_right);
// Takes every multi-chart off the manager (and deletes it); their parts stay, detached.
void remove_multi_charts(CShapeManager& manager);

class CMultiChartPartDo : public CShape {
public:
  explicit CMultiChartPartDo(std::int32_t kind) noexcept : CShape(kind) {}

  // Attaches the part to a line of a chart (null: detached).
  void SetMultiChartPartData(const CTLMultiChartDo* chart, const CTLMultiChartLine* line);
  [[nodiscard]] CTLMultiChartDo* chart() const;
  [[nodiscard]] CTLMultiChartLine* attached_line() const;
  [[nodiscard]] bool is_attached() const noexcept { return m_line != 0; }

  // Attached: the line's rectangle (its label strip included); else the shape's own.
  [[nodiscard]] Vu_rect GetRect(const CDrawArea* area, bool for_tracking) const override;
  // The label strip of the line (the first legend); the second legend has no place.
  [[nodiscard]] Vu_rect GetLegendRect(const CDrawArea* area, bool second) const;
  // The line's data area under the chart's time range; the part's own rectangle when detached.
  [[nodiscard]] Vu_rect GetAreaPhysicalRectLP(const CDrawArea* area) const;
  // The part's legend lies outside its data area.
  [[nodiscard]] virtual bool HasPlaceForOutsideLegend() const { return true; }
  // The base answer, attached to a visible line.
  [[nodiscard]] bool CanBeDrawn(const CDrawArea& area) const override;

  // A double click runs the histogram tool's setup on the part's presentation
  // (setup_done hears the outcome when it was not 0).
  std::intptr_t OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) override;
  // The presentation the part shows; null for none.
  [[nodiscard]] virtual Presentation_contract* part_contract() { return nullptr; }
  virtual void setup_done(std::int32_t outcome) {}
  // The histogram tool builds the part's project presentation; false without a tool.
  bool build_part_presentation(Presentation_contract& contract) const;

private:
  std::int64_t m_chart = 0;
  std::int32_t m_line = 0;
};

// The tracker of a part: its rectangle's corners in `colour`, two pixels thick.
class CMultiChartPartTracker : public CTracker {
public:
  CMultiChartPartTracker(CShape* shape, std::int32_t id, std::uint32_t colour) noexcept
      : CTracker(shape, id), m_colour(colour) {}
  void Draw(Vu_canvas& canvas, const CDrawArea& area) const override;
  [[nodiscard]] int HitTest(Vu_point, const CDrawArea&) const override { return hit_code::none; }

private:
  std::uint32_t m_colour;
};

// Registers the multi-chart's draw object (28).
void install_multi_charts();

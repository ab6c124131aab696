// Store changes that concern one time-location chart, gathered as the store
// reports them (on whatever thread changes it) and applied to the chart's
// elements later, on the chart's own thread: a row that joins the chart is
// added, one that leaves it or is deleted is dropped, and a row whose own
// values, or those of an item it is drawn from (its activity, its figure and
// the figure's position or link, its ruler or multi-chart), changed is placed
// anew; a figure pointed at another position is followed to that one.
// A row is listed once however often it changed; the last code wins over an
// earlier one except that a drop followed by an add is an add.
//
// The chart's rows are its "Shape_gr" items whose "TimeLocationProject" is
// the chart's item (and "ActivityShape" items, which are their own activity).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/tree_data/association_containers.h"

struct Shape_gr_symbols;

class Time_loc_collection_tool;

// The chart's association containers, registered with the chart's item as
// their root: an activity through a shape's "Activity" (0xFFFF), a figure
// position through a figure's "FigurePos" (0xFFFE), a link through a
// figure's "ActivityLink" (0xFFFB), a ruler through a shape's "Ruller"
// (0xFFFD) and a multi-chart through a shape's "MultiChart" (0xFFFC), each
// with the fields that place the shape (every field the shape's extent reads).
[[nodiscard]] kernel::Association_containers chart_association_containers(const Shape_gr_symbols& symbols,
                                                                          kernel::Item_id root);
// The shape row behind an associated item a container was told of: the
// activity's, ruler's or multi-chart's "Shape", or the "Shape" of the
// position's or link's "Figure", when that shape or figure still reaches the
// item through the container's field; null otherwise.
[[nodiscard]] const kernel::qItem* association_shape_item(std::uint16_t container, const kernel::qItem& changed);

// What a change does to a row of the chart.
namespace row_change {
inline constexpr int add = 1;
inline constexpr int drop = 2;
inline constexpr int replace = 4;
}  // namespace row_change

class Time_loc_change_follower : public kernel::iStore_change_listener {
public:
  struct Change {
    int code = 0;
    kernel::Item_id row;
    friend bool operator==(const Change&, const Change&) = default;
  };

  // `chart` is the chart's own item (a "tl_Project").
  explicit Time_loc_change_follower(kernel::Item_id chart);
  // Told, on the changing thread, when changes start waiting (once until the
  // next apply); a run of changes tells it at its close.
  void set_wake(std::function<void()> wake);
  // The chart follows a data set of its rows: rows join and leave it through
  // the set's scans, and a row listed here is only brought in step with what
  // it is now (dropped when it left the chart or the set, placed anew, or
  // added when it joined the chart while already in the set). None given:
  // every row is followed here.
  void set_row_set(std::function<bool(const kernel::qItem&)> in_set) { m_in_set = std::move(in_set); }
  // The association containers whose watched fields place the rows: a
  // change of an item they reach (an activity, a figure position, a link, a
  // ruler, a multi-chart) places its rows anew only when it is of a watched
  // field, or of a field the containers reach through. None registered:
  // every change of what a row is drawn from places it anew.
  void set_associations(kernel::Association_containers containers);
  // The rows the chart was filled from: which activity or figure position each row draws.
  void reset(const std::vector<kernel::qItem*>& rows);
  // A row the chart shows now (brought in by its data set): what it is drawn from is followed.
  void track_row(const kernel::qItem& row);
  // Whether a row belongs to the chart.
  [[nodiscard]] bool is_chart_row(const kernel::qItem& item) const;

  // The waiting changes, taken (the follower forgets them).
  [[nodiscard]] std::vector<Change> take();
  // The waiting changes applied to the chart's tool; answers how many rows changed.
  std::size_t apply(Time_loc_collection_tool& tool, kernel::qStore& store);
  // Whether the chart's own item changed (its axes) since last asked: the
  // chart is then laid out and filled anew.
  [[nodiscard]] bool take_chart_changed();
  // The items the chart's histogram bands are drawn on: their multi-charts,
  // the multi-charts' "Shape" rows and the bands' lines. A change to one, its
  // deletion, or a row pointed at or away from one ("MultiChart",
  // "MultiChartLine") lays the chart out anew.
  void set_band_parts(std::vector<kernel::Item_id> parts);

  // --- iStore_change_listener ---
  void on_item_deleted(kernel::qItem& item) override;
  void on_property_changed(kernel::qItem& item, std::size_t property, const kernel::Property_value& old_value,
                           const kernel::Property_value& new_value) override;
  void on_change_run(bool open) override;

private:
  void note(int code, kernel::Item_id row);  // the mutex held
  void wake_if_waiting();
  void map_sources(kernel::Item_id row, const std::vector<const kernel::qItem*>& sources);  // the mutex held
  [[nodiscard]] static bool is_row_type(const kernel::qItem& item);
  [[nodiscard]] bool refers_to_chart(const kernel::Property_value& value) const noexcept;
  [[nodiscard]] bool is_band_part(kernel::Item_id id) const noexcept;  // the mutex held
  // Whether the item, a row of the chart's kind, lies on a band part by its "MultiChart" or "MultiChartLine".
  [[nodiscard]] bool on_band_part(const kernel::qItem& item) const;  // the mutex held
  void band_layout_changed();  // the mutex held
  // Whether a change of the property of an item a row is drawn from places the row anew.
  [[nodiscard]] bool places_rows(const kernel::qItem& item, std::size_t property) const;  // the mutex held

  kernel::Item_id m_chart;
  std::function<void()> m_wake;
  std::function<bool(const kernel::qItem&)> m_in_set;
  mutable std::mutex m_mutex;
  std::vector<Change> m_pending;
  std::map<kernel::Item_id, std::size_t> m_listed;           // row -> its place in m_pending
  std::multimap<kernel::Item_id, kernel::Item_id> m_rows_of;     // what rows are drawn from -> rows
  std::multimap<kernel::Item_id, kernel::Item_id> m_sources_of;  // row -> what it is drawn from
  int m_run_depth = 0;
  bool m_woken = false;
  bool m_chart_changed = false;
  std::vector<kernel::Item_id> m_band_parts;
  kernel::Association_containers m_associations;
};

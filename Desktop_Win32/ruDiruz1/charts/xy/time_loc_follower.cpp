#include "charts/xy/time_loc_follower.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "charts/xy/shape_gr_symbols.h"
#include "charts/xy/time_loc_chart.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"

using kernel::Item_id;
using kernel::qItem;

namespace {

constexpr std::string_view chart_property = "TimeLocationProject";
// What puts a row on a multi-chart or one of its lines.
constexpr const char* band_part_properties[] = {"MultiChart", "MultiChartLine"};

std::string_view property_name(const qItem& item, std::size_t property) {
  const kernel::qType& type = item.GetType();
  return property < type.property_count() ? std::string_view(type.property(property).name) : std::string_view();
}

// A reference of an item, when its type has the property.
const qItem* ref_of(const qItem* item, const char* name) {
  return item && item->GetType().get_property_index(name) >= 0 ? item->get_property_item(name) : nullptr;
}

// The items whose values place a row: its activity (not the row itself); its
// figure, the figure's position and link; its ruler; its multi-chart, and
// its multi-chart line with that line's multi-chart.
std::vector<const qItem*> sources_of(const qItem& row) {
  std::vector<const qItem*> out;
  const auto add = [&out](const qItem* item) {
    if (item) out.push_back(item);
  };
  if (const qItem* activity = activity_of_row(row)) {
    if (activity != &row) add(activity);
    return out;
  }
  const qItem* figure = ref_of(&row, "Figure");
  add(figure);
  add(ref_of(figure, "FigurePos"));
  add(ref_of(figure, "ActivityLink"));
  add(ref_of(&row, "Ruller"));
  add(ref_of(&row, "MultiChart"));
  const qItem* line = ref_of(&row, "MultiChartLine");
  add(line);
  add(ref_of(line, "MultiChart"));
  return out;
}

}  // namespace

kernel::Association_containers chart_association_containers(const Shape_gr_symbols& symbols, Item_id root) {
  const struct Row {
    std::uint16_t id;
    const kernel::qType* type;
    std::int32_t through;
    std::vector<const char*> fields;
  } rows[] = {
      // besides the listed fields, those the shape's extent reads as well (a
      // milestone's mark, a position's stretching mode and pin deltas): a
      // change of them places the shape anew like the others
      {0xFFFF,
       symbols.shape_gr_type,
       symbols.activity,
       {"StartDate", "EndDate", "StartLoc", "EndLoc", "_isMilestone", "MilestoneSymbol"}},
      {0xFFFE,
       symbols.figure_type,
       symbols.figure_pos,
       {"StartPinX", "StartPinY", "Width", "Height", "StretchWidth", "StretchHeight", "DeltaStartPinX", "DeltaStartPinY",
        "StretchingModeKey", "PinSpecDeltaX", "PinSpecDeltaY"}},
      {0xFFFB, symbols.figure_type, symbols.activity_link,
       {"PosStartDate", "PosEndDate", "PosStartLoc", "PosEndLoc", "TimeOffset"}},
      {0xFFFD, symbols.shape_gr_type, symbols.ruler,
       {"StartDate", "StartLoc", "EndDate", "EndLoc", "AreaSize", "AlignType"}},
      {0xFFFC, symbols.shape_gr_type, symbols.multi_chart,
       {"StartDate", "EndDate", "StartLoc", "EndLoc", "ProjectSize", "ViewWidth", "AlignType"}},
  };
  kernel::Association_containers out;
  kernel::Extra_fields_info fields;
  for (const Row& r : rows) {
    for (const char* f : r.fields) fields.add_field(f);
    (void)out.register_association_container(r.type, r.through, root, r.id, fields, 1);
    fields.clear();
  }
  return out;
}

const qItem* association_shape_item(std::uint16_t container, const qItem& changed) {
  // the item that reaches the changed one through the container's field, and
  // the shape row behind it; an item pointed away from (a figure's former
  // position) is reached no more
  const auto reached = [&changed](const qItem* from, const char* through) {
    return from && ref_of(from, through) == &changed ? from : nullptr;
  };
  const auto shape_of_figure = [](const qItem* figure) { return ref_of(figure, "Shape"); };
  switch (container) {
    case 0xFFFF:
      return reached(ref_of(&changed, "Shape"), "Activity");
    case 0xFFFD:
      return reached(ref_of(&changed, "Shape"), "Ruller");
    case 0xFFFC:
      return reached(ref_of(&changed, "Shape"), "MultiChart");
    case 0xFFFE:
      return shape_of_figure(reached(ref_of(&changed, "Figure"), "FigurePos"));
    case 0xFFFB:
      return shape_of_figure(reached(ref_of(&changed, "Figure"), "ActivityLink"));
    default:
      return nullptr;
  }
}

Time_loc_change_follower::Time_loc_change_follower(Item_id chart) : m_chart(chart) {}

void Time_loc_change_follower::set_associations(kernel::Association_containers containers) {
  std::lock_guard lock(m_mutex);
  m_associations = std::move(containers);
}

bool Time_loc_change_follower::places_rows(const qItem& item, std::size_t property) const {
  const kernel::qType& type = item.GetType();
  bool reached = false;
  for (const kernel::Association_container& c : m_associations.containers())
    if (c.target && type.IsKindOf(*c.target)) reached = true;
  // what no container reaches (a figure, a multi-chart line) places its rows on every change
  if (!reached) return true;
  return !m_associations.messages_of_change(item, property).empty() || m_associations.is_through_field(item, property);
}

void Time_loc_change_follower::set_wake(std::function<void()> wake) {
  std::lock_guard lock(m_mutex);
  m_wake = std::move(wake);
}

bool Time_loc_change_follower::is_row_type(const qItem& item) {
  return item.GetType().get_property_index(chart_property) >= 0;
}

bool Time_loc_change_follower::refers_to_chart(const kernel::Property_value& value) const noexcept {
  const Item_id* id = value.as_item_ref();
  return id && *id == m_chart;
}

bool Time_loc_change_follower::is_chart_row(const qItem& item) const {
  if (item.is_deleted() || !is_row_type(item)) return false;
  const qItem* chart = item.get_property_item(chart_property);
  return chart && chart->GetId() == m_chart;
}

void Time_loc_change_follower::map_sources(Item_id row, const std::vector<const qItem*>& sources) {
  auto [first, last] = m_sources_of.equal_range(row);
  for (auto it = first; it != last; ++it) {
    auto [from, to] = m_rows_of.equal_range(it->second);
    for (auto r = from; r != to; ++r)
      if (r->second == row) {
        m_rows_of.erase(r);
        break;
      }
  }
  m_sources_of.erase(row);
  for (const qItem* source : sources) {
    m_sources_of.emplace(row, source->GetId());
    m_rows_of.emplace(source->GetId(), row);
  }
}

void Time_loc_change_follower::set_band_parts(std::vector<Item_id> parts) {
  std::lock_guard lock(m_mutex);
  m_band_parts = std::move(parts);
}

bool Time_loc_change_follower::is_band_part(Item_id id) const noexcept {
  return std::find(m_band_parts.begin(), m_band_parts.end(), id) != m_band_parts.end();
}

bool Time_loc_change_follower::on_band_part(const qItem& item) const {
  for (const char* name : band_part_properties) {
    const int index = item.GetType().get_property_index(name);
    if (index < 0) continue;
    const Item_id* id = item.raw_property(static_cast<std::size_t>(index)).as_item_ref();
    if (id && is_band_part(*id)) return true;
  }
  return false;
}

void Time_loc_change_follower::band_layout_changed() {
  m_chart_changed = true;
  // waiting like a row's change, so the chart's thread is told
  note(row_change::replace, m_chart);
}

void Time_loc_change_follower::reset(const std::vector<qItem*>& rows) {
  std::lock_guard lock(m_mutex);
  m_rows_of.clear();
  m_sources_of.clear();
  for (const qItem* row : rows)
    if (row) map_sources(row->GetId(), sources_of(*row));
}

void Time_loc_change_follower::track_row(const qItem& row) {
  std::lock_guard lock(m_mutex);
  map_sources(row.GetId(), sources_of(row));
}

void Time_loc_change_follower::note(int code, Item_id row) {
  if (auto listed = m_listed.find(row); listed != m_listed.end()) {
    int& was = m_pending[listed->second].code;
    // an add stays an add when the new row changes again
    if (!(was == row_change::add && code == row_change::replace)) was = code;
    return;
  }
  m_listed.emplace(row, m_pending.size());
  m_pending.push_back({code, row});
}

void Time_loc_change_follower::wake_if_waiting() {
  std::function<void()> wake;
  {
    std::lock_guard lock(m_mutex);
    if (m_run_depth > 0 || m_woken || m_pending.empty() || !m_wake) return;
    m_woken = true;
    wake = m_wake;
  }
  wake();
}

void Time_loc_change_follower::on_item_deleted(qItem& item) {
  {
    std::lock_guard lock(m_mutex);
    const Item_id id = item.GetId();
    if (is_band_part(id) || (is_row_type(item) && on_band_part(item))) {
      // a band's multi-chart, its shape row or line, or a line's shape row going
      band_layout_changed();
    } else if (is_row_type(item) && refers_to_chart(item.raw_property(static_cast<std::size_t>(
                                        item.GetType().get_property_index(chart_property))))) {
      note(row_change::drop, id);
      map_sources(id, {});
    } else {
      // an activity going: its rows lose their activity (reported as changes of theirs)
      auto [from, to] = m_rows_of.equal_range(id);
      for (auto it = from; it != to; ++it) note(row_change::replace, it->second);
    }
  }
  wake_if_waiting();
}

void Time_loc_change_follower::on_property_changed(qItem& item, std::size_t property, const kernel::Property_value& old_value,
                                                   const kernel::Property_value& new_value) {
  {
    std::lock_guard lock(m_mutex);
    const Item_id id = item.GetId();
    const std::string_view name = property_name(item, property);
    if (id == m_chart) {
      m_chart_changed = true;
      // waiting like a row's change, so the chart's thread is told
      note(row_change::replace, id);
    } else if (item.GetType().GetName() == "HistogramBand") {
      // a band shown, hidden, sized or moved to another chart: the chart is laid out anew
      band_layout_changed();
    } else if (is_band_part(id)) {
      // a band's multi-chart (its shape row, its span) or line changed
      band_layout_changed();
    } else if (is_row_type(item) &&
               std::find(std::begin(band_part_properties), std::end(band_part_properties), name) !=
                   std::end(band_part_properties) &&
               [&] {
                 const Item_id* was = old_value.as_item_ref();
                 const Item_id* now = new_value.as_item_ref();
                 return (was && is_band_part(*was)) || (now && is_band_part(*now));
               }()) {
      // a row put on a band's multi-chart or line, or taken off it (a line's shape row)
      band_layout_changed();
    } else if (is_row_type(item) && name == chart_property) {
      if (refers_to_chart(new_value)) {
        note(row_change::add, id);
        map_sources(id, sources_of(item));
      } else if (refers_to_chart(old_value)) {
        note(row_change::drop, id);
        map_sources(id, {});
      }
    } else if (is_row_type(item) && is_chart_row(item)) {
      note(row_change::replace, id);
      map_sources(id, sources_of(item));
    }
    // an item a row is drawn from (its activity, figure, figure position ...):
    // the row is placed anew, and what it is drawn from found again when it is
    // (a figure pointed at another position); of an item the association
    // containers reach, only a change of a field they watch or reach through
    if (places_rows(item, property)) {
      auto [from, to] = m_rows_of.equal_range(id);
      for (auto it = from; it != to; ++it) note(row_change::replace, it->second);
      // the shape row the container's message leads to, when it is one of the chart's
      for (const kernel::Item_move_message& m : m_associations.messages_of_change(item, property))
        if (const qItem* shape = association_shape_item(m.container, item); shape && is_chart_row(*shape))
          note(row_change::replace, shape->GetId());
    }
  }
  wake_if_waiting();
}

void Time_loc_change_follower::on_change_run(bool open) {
  {
    std::lock_guard lock(m_mutex);
    m_run_depth += open ? 1 : (m_run_depth > 0 ? -1 : 0);
  }
  if (!open) wake_if_waiting();
}

bool Time_loc_change_follower::take_chart_changed() {
  std::lock_guard lock(m_mutex);
  return std::exchange(m_chart_changed, false);
}

std::vector<Time_loc_change_follower::Change> Time_loc_change_follower::take() {
  std::lock_guard lock(m_mutex);
  std::vector<Change> out = std::move(m_pending);
  m_pending.clear();
  m_listed.clear();
  m_woken = false;
  return out;
}

std::size_t Time_loc_change_follower::apply(Time_loc_collection_tool& tool, kernel::qStore& store) {
  std::size_t changed = 0;
  tool.begin_change_scan();
  for (const Change& c : take()) {
    if (c.row == m_chart) continue;  // the chart's own item: laid out anew by its window
    qItem* row = store.find_item(c.row);
    const bool belongs = row && is_chart_row(*row);
    if (m_in_set) {
      // the set brings rows and takes them: here a row is only made what it is now
      const bool shown = belongs && m_in_set(*row);
      {
        std::lock_guard lock(m_mutex);
        map_sources(c.row, shown ? sources_of(*row) : std::vector<const qItem*>{});
      }
      if (shown)
        tool.row_changed(*row);
      else if (!tool.drop_row(c.row))
        continue;
      ++changed;
      continue;
    }
    if (c.code == row_change::drop || !belongs) {
      {
        std::lock_guard lock(m_mutex);
        map_sources(c.row, {});
      }
      changed += tool.row_left(c.row, row) ? 1 : 0;
      continue;
    }
    {
      std::lock_guard lock(m_mutex);
      map_sources(c.row, sources_of(*row));
    }
    // an add for a row the chart shows already places it anew, never twice
    if (c.code == row_change::add)
      tool.row_arrived(*row);
    else
      tool.row_changed(*row);
    ++changed;
  }
  return changed;
}

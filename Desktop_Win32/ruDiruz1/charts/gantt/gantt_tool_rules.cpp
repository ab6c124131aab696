/*
 * Does the arithmetic behind the Gantt tools on plain numbers and row lists, without touching
 * shapes or windows. The three insertion planners begin alike: start_plan settles an empty list or
 * a point above the rows, then insert_row_at finds the row and its top. They return a plan and
 * change no row themselves, so applying the heights is left to the caller. The rest decides drag
 * directions, snaps to days, stacks bars in lanes, classifies data sets and works out link ends
 * and types.
 */
#include "charts/gantt/gantt_tool_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

int gantt_drag_direction(std::int32_t along, std::int32_t across) noexcept {
  // Widened before the absolute value is taken, so the lowest 32-bit number has one too. Along 2
  // and across 4 stays undecided, 5 and 5 is a time move, 2 and 5 a row drag.
  const std::int64_t dt = std::llabs(along), dc = std::llabs(across);
  if (dt < gantt_drag::time_threshold && dc < gantt_drag::across_threshold) return gantt_drag::undecided;
  return dt >= dc ? gantt_drag::time_move : gantt_drag::row_drag;
}

std::int32_t gantt_snap_to_days(std::int32_t distance, double day_width) noexcept {
  // The negated test also catches a NaN width, which would otherwise reach the cast below.
  if (!(day_width > 0.0)) return distance;
  const double days = std::round(static_cast<double>(distance) / day_width);
  // The cast cuts the fraction off toward zero: 100 at a day width of 33.3 rounds to 3 days, or
  // 99.9, and gives 99.
  return static_cast<std::int32_t>(days * day_width);
}

Gantt_lane_result gantt_stack_lanes(const std::vector<Gantt_lane_bar>& bars, std::int32_t top,
                                    const Gantt_band_layout& band, bool overlapping) {
  Gantt_lane_result out;
  // Already the final answer for the overlapping case; otherwise the loop below overwrites it bar
  // by bar.
  out.tops.assign(bars.size(), top + band.margin);
  if (bars.empty()) {
    out.end = top;
    return out;
  }
  if (overlapping) {
    out.lanes = 1;
    out.end = top + band.margin + band.height + band.gap;
    return out;
  }
  // Indices are sorted rather than the bars, so tops stays in the caller's order and can be
  // matched to its shapes by index.
  std::vector<std::size_t> order(bars.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Gantt_lane_bar &x = bars[a], &y = bars[b];
    if (x.start != y.start) return x.start < y.start;
    if (x.end != y.end) return x.end < y.end;
    return x.identity < y.identity;
  });
  std::vector<std::int32_t> lane_ends;
  for (const std::size_t i : order) {
    // lane_ends holds the end of the last bar put in each lane. After a bar ending at 10, one
    // starting at 9 still fits (10 - 1 is not greater than 9), while one starting at 8 tries the
    // next lane.
    const Gantt_lane_bar& bar = bars[i];
    std::size_t lane = 0;
    while (lane < lane_ends.size() && std::int64_t{lane_ends[lane]} - 1 > bar.start) ++lane;
    if (lane == lane_ends.size())
      lane_ends.push_back(bar.end);
    else
      lane_ends[lane] = bar.end;
    // With margin 10, height 50 and gap 20, lane 1 lies at top + 70 + 20 = top + 90, and two lanes
    // end at top + 160.
    const auto n = static_cast<std::int32_t>(lane);
    out.tops[i] = top + n * (band.height + band.gap) + (n + 1) * band.margin;
  }
  out.lanes = static_cast<int>(lane_ends.size());
  out.end = top + out.lanes * (band.margin + band.height + band.gap);
  return out;
}

std::int32_t gantt_needed_row_height(std::int32_t origin, std::int32_t end, const Gantt_band_layout& band0) noexcept {
  return std::max(end - origin, std::max<std::int32_t>(450, band0.margin + band0.height + band0.gap));
}

int gantt_row_at(const std::vector<int>& heights, std::int32_t position) {
  if (position < 0) return -1;
  // Holds the running bottom edge, and a position on an edge belongs to the next row: with heights
  // 100 and 50, position 99 is row 0, 100 is row 1 and 150 is none.
  std::int64_t top = 0;
  for (std::size_t r = 0; r < heights.size(); ++r) {
    top += heights[r];
    if (position < top) return static_cast<int>(r);
  }
  return -1;
}

namespace {

// The result is never negative, so a computed height can't be mistaken for the plan's -1, which
// means unchanged.
std::int32_t clamp_height(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::int16_t>::max() * 10LL));
}

// The row under a row-axis position and its top; the row count when the
// position lies below the last row (top: the last row's top).
std::size_t insert_row_at(const std::vector<Gantt_insert_row>& rows, std::int32_t position, std::int64_t& top) {
  top = 0;
  std::size_t r = 0;
  while (r < rows.size() && position >= top + std::max(rows[r].height, 0)) top += std::max(rows[r++].height, 0);
  // The last height is taken off again so that top is where the last row begins: heights 100 and
  // 50 with position 170 give r = 2 and top = 100. The rows must not be empty here, which
  // start_plan sees to beforehand.
  if (r == rows.size()) top -= std::max(rows.back().height, 0);
  return r;
}

// Steps back from row r over the rows that take no activity; false when
// none is left (r and top then at the first row).
bool step_back_over_passed(const std::vector<Gantt_insert_row>& rows, std::size_t& r, std::int64_t& top) {
  while (rows[r].takes_none) {
    if (r == 0) return false;
    --r;
    // r has already moved, so this takes off the height of the row now reached and top stays that
    // row's top.
    top -= std::max(rows[r].height, 0);
  }
  return true;
}


// A click below the bars of a row taller than their room splits it: the row
// keeps max(room, the click's depth), the new row the rest in whole tens, at
// least one lane.
void split_row(Gantt_insert_plan& plan, const Gantt_insert_row& row, std::int64_t extent, std::int64_t depth,
               std::int64_t lane) {
  // For height 300, room 80 and depth 123 the row keeps 123 and the new one gets 177 cut to 170.
  // At height 150 the remaining 27 would be less than a lane of 80, so the new row gets 80.
  const std::int64_t kept = std::max(extent, depth);
  plan.row_height = clamp_height(kept);
  plan.new_row_height = clamp_height(std::max<std::int64_t>(lane, row.height - kept) / 10 * 10);
}

// The plan of no rows or a point above them; false when that is the whole plan.
bool start_plan(Gantt_insert_plan& plan, const std::vector<Gantt_insert_row>& rows, std::int32_t position,
                int when_empty) {
  if (rows.empty()) {
    plan.hit = gantt_insert::no_rows;
    plan.make = when_empty;
    return false;
  }
  // A negative position also ends the plan, which then keeps its defaults: hit outside, nothing
  // made.
  return position >= 0;
}

}  // namespace

Gantt_insert_plan gantt_plan_insert(const std::vector<Gantt_insert_row>& rows, std::int32_t position,
                                    const Gantt_band_layout& band) {
  Gantt_insert_plan plan;
  if (!start_plan(plan, rows, position, gantt_insert::nothing)) return plan;
  const std::int64_t lane = std::int64_t{band.margin} + band.height + band.gap;
  std::int64_t top = 0;
  const std::size_t r = insert_row_at(rows, position, top);
  if (r == rows.size()) {
    plan.hit = gantt_insert::past_last;
    plan.row = static_cast<int>(rows.size()) - 1;
    if (rows.back().group) {
      // No return here: a last row that is a group goes on to the split below. The click's depth
      // is then at least the row's height, so nothing is left over and the new row gets its
      // minimum of one lane.
      plan.make = gantt_insert::into_group;
    } else {
      plan.make = gantt_insert::after_row;
      // Position 170, margin 10 and a last row starting at 100 give 60.
      plan.row_height = clamp_height(position - band.margin - top);
      return plan;
    }
  } else {
    plan.row = static_cast<int>(r);
    plan.make = rows[r].group ? gantt_insert::into_group : gantt_insert::after_row;
  }
  const Gantt_insert_row& row = rows[static_cast<std::size_t>(plan.row)];
  const std::int64_t extent = row.bars_extent >= 0 ? row.bars_extent : lane;
  const std::int64_t depth = position - top;
  if (plan.hit != gantt_insert::past_last) plan.hit = depth <= extent ? gantt_insert::on_bars : gantt_insert::below_bars;
  // Runs for a click on the bars too: depth is then no more than extent, so the row shrinks to its
  // bars' room and the new row takes the rest.
  if (extent < row.height) split_row(plan, row, extent, depth, lane);
  return plan;
}


Gantt_insert_plan gantt_plan_grouped_insert(const std::vector<Gantt_insert_row>& rows, std::int32_t position,
                                            const Gantt_band_layout& band) {
  Gantt_insert_plan plan;
  if (!start_plan(plan, rows, position, gantt_insert::nothing)) return plan;
  const std::int64_t lane = std::int64_t{band.margin} + band.height + band.gap;
  std::int64_t top = 0;
  std::size_t r = insert_row_at(rows, position, top);
  const bool past = r == rows.size();
  if (past) {
    plan.hit = gantt_insert::past_last;
    r = rows.size() - 1;
  } else {
    // The hit describes the row clicked, before the walk back below may choose another one.
    const std::int64_t extent = rows[r].bars_extent >= 0 ? rows[r].bars_extent : lane;
    plan.hit = position - top <= extent ? gantt_insert::on_bars : gantt_insert::below_bars;
  }
  // When no row from the click upward takes an activity, the hit stays set but make stays nothing.
  if (!step_back_over_passed(rows, r, top)) return plan;
  plan.make = gantt_insert::in_row;
  plan.row = static_cast<int>(r);
  // top now belongs to the row chosen, so the height spans any rows stepped over. The margin taken
  // off is part of the lane added: with height 50, gap 20, position 170 and top 100 both cases
  // give 140.
  plan.row_height = past ? clamp_height(position - band.margin - top + lane)
                         : clamp_height(position - top + band.height + band.gap);
  return plan;
}

Gantt_insert_plan gantt_plan_tree_insert(const std::vector<Gantt_insert_row>& rows, std::int32_t position,
                                         const Gantt_band_layout& band) {
  Gantt_insert_plan plan;
  if (!start_plan(plan, rows, position, gantt_insert::first_item)) return plan;
  const std::int64_t lane = std::int64_t{band.margin} + band.height + band.gap;
  std::int64_t top = 0;
  std::size_t r = insert_row_at(rows, position, top);
  if (r == rows.size()) {
    plan.hit = gantt_insert::past_last;
    r = rows.size() - 1;
    // The answer is ignored on purpose of this rule: with none left, r is 0 and the first row is
    // used even though it takes none.
    step_back_over_passed(rows, r, top);  // running out stops at the first row
    plan.row = static_cast<int>(r);
    plan.make = rows[r].kind6 ? gantt_insert::first_under : gantt_insert::after_tree;
    plan.row_height = clamp_height(position - band.margin - top);
    plan.new_row_height = clamp_height(lane);
    return plan;
  }
  // Within the rows there is no stepping back: the row under the click is used even if it takes
  // none.
  const Gantt_insert_row& row = rows[r];
  plan.row = static_cast<int>(r);
  plan.make = row.kind6 ? gantt_insert::first_under : gantt_insert::after_tree;
  const std::int64_t extent = row.bars_extent >= 0 ? row.bars_extent : lane;
  const std::int64_t depth = position - top;
  plan.hit = depth <= extent ? gantt_insert::on_bars : gantt_insert::below_bars;
  // Unlike in gantt_plan_insert, a click on the bars leaves both heights unchanged.
  if (plan.hit == gantt_insert::below_bars && extent < row.height) split_row(plan, row, extent, depth, lane);
  return plan;
}

int gantt_data_set_class(const kernel::Subcollection_info* info) {
  using kernel::Subcollection_info;
  if (!info) return gantt_data_class::none;
  // Grouped is tested before typed, so type_name is not looked at for a set carrying both flags.
  if (info->flags & Subcollection_info::grouped)
    return info->kind == 3 ? gantt_data_class::plain : gantt_data_class::grouped;
  if (info->flags & Subcollection_info::typed) {
    if (info->type_name == "ActivityShape") return gantt_data_class::activity_list;
    if (info->type_name == "tl_Project" || info->type_name == "GanttBarLine") return gantt_data_class::plain;
    return gantt_data_class::none;
  }
  return gantt_data_class::plain;
}

// Narrower than gantt_data_class::plain: a set typed "tl_Project" is plain there but refused here.
bool gantt_takes_descriptions(const kernel::Subcollection_info* info) noexcept {
  return info && !(info->flags & (kernel::Subcollection_info::grouped | kernel::Subcollection_info::typed));
}

int gantt_link_end_hit(std::int32_t start, std::int32_t finish, std::int32_t position, bool predecessor_side) noexcept {
  if (start == finish) return gantt_link::natural_end;
  const std::int64_t natural = predecessor_side ? finish : start;
  const std::int64_t other = predecessor_side ? start : finish;
  // Distances are taken in 64 bits and without sign, so the bar may run either way. For a
  // predecessor from 100 to 200, position 150 is a tie and gives natural_end, 149 gives other_end.
  const std::int64_t to_natural = natural > position ? natural - position : position - natural;
  const std::int64_t to_other = other > position ? other - position : position - other;
  return to_natural <= to_other ? gantt_link::natural_end : gantt_link::other_end;
}

int gantt_new_link_type(int predecessor_hit, int successor_hit) noexcept {
  // The two sides act as independent bits on top of 1: other_end on the predecessor alone gives 2,
  // on the successor alone 3, on both 4. Any other code counts as the natural end.
  return 1 + (predecessor_hit == gantt_link::other_end ? 1 : 0) + (successor_hit == gantt_link::other_end ? 2 : 0);
}

int gantt_relinked_type(bool moved_predecessor, int type, int hit) noexcept {
  if (type < 1 || type > 4 || (hit != gantt_link::natural_end && hit != gantt_link::other_end)) return type;
  const int bits = type - 1;  // bit 0: the predecessor's start, bit 1: the successor's finish
  // Just the moved side's bit is replaced: type 4 has bits 3, and moving its predecessor to
  // natural_end leaves 2, which is type 3.
  const int side = moved_predecessor ? 1 : 2;
  return 1 + ((bits & ~side) | (hit == gantt_link::other_end ? side : 0));
}

std::vector<std::string> gantt_pin_statements(const std::string* bar_statement, const std::string& template_target,
                                              int hit) {
  const std::string code = std::to_string(hit);
  std::vector<std::string> out{bar_statement ? *bar_statement
                                             : "self.Figure.FigurePos.SetPinOptionByHitCode (" + code + ")"};
  if (!template_target.empty()) out.push_back(template_target + "= " + code);
  return out;
}

/*
 * Turns a row item of an XY chart into a rectangle in quad units plus a placement code, and turns
 * a changed rectangle back into position values. Both extent functions build a Reader over the
 * caller's variables and let dispatch pick a method by shape kind; they differ in whether an index
 * is at hand and whether the sized rectangle is asked for. The way back, figure_position_for,
 * describes each quad axis by a pin, an offset, a size and their factors, and map_axis solves
 * these for the new edges. Those factors repeat the formulas of Reader::figure, so the two have to
 * change together.
 */
#include "charts/xy/shape_extent.h"

#include <algorithm>
#include <cmath>

#include "charts/xy/quad_index.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/zoZE010/vq_date.h"

using kernel::qItem;

namespace {

using K = Xy_chart_kind;

// The related item when it is one of the expected type (or below it).
qItem* related(const qItem* item, std::int32_t number, const kernel::qType* type) {
  // A null item or a number out of range gives null from shape_item, so calls can be chained
  // without checks between them.
  qItem* r = shape_item(item, number);
  return r && type && r->GetType().IsKindOf(*type) ? r : nullptr;
}

// Packed dates cannot be added to directly: the value is unpacked, moved by whole minutes and
// packed again. Fractions of a minute are dropped.
std::uint32_t date_plus(std::uint32_t packed, double minutes) {
  vq_date d;
  d.SetData(packed);
  d.AddMinute(quad_trunc(minutes));
  return d.GetData();
}

// An axis pair as a quad point: the packed date with its top bit cleared, the
// other value truncated.
Vu_point pack(std::uint32_t date, double v) { return {quad_date_x(date), quad_trunc(v)}; }

// The two corners may come in any order, as with a negative size, so the result is normalized.
Vu_rect span(Vu_point a, Vu_point b) { return normalized({a.x, a.y, b.x, b.y}); }
Vu_rect point_rect(Vu_point a) { return {a.x, a.y, a.x, a.y}; }
// Expects both rectangles normalized, since it takes the smaller left and top and the larger right
// and bottom.
Vu_rect unite(const Vu_rect& a, const Vu_rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Works by side effect: the methods write the caller's rect and level through these references and
// return the placement code. A Reader therefore serves one call and must not outlive the variables
// it was given.
struct Reader {
  const Xy_quad_converter& converter;
  const Shape_gr_symbols& s;
  const Axis_mode_reader& axis_mode;
  Quad_index* index;
  Vu_rect& rect;
  std::int8_t& level;
  // Where the sized rectangle of an anchor-placed row goes (none: not asked).
  Vu_rect* sized = nullptr;

  // The rectangle given here only decides the level; rect stays the anchor point the caller of
  // this method has set. The sized copy is stored before the index is looked at, so it is there
  // even when a null index makes the code nothing.
  int leveled(const Vu_rect& r) {
    if (sized) *sized = normalized(r);
    level = index ? extent_level(*index, r) : -1;
    return level < 0 ? placement::nothing : placement::anchor;
  }
  int empty() {
    rect = {};
    return placement::unplaced;
  }
  // A missing position or an empty reader counts as mode 0, which means unswapped pins, because
  // callers only compare with 2.
  std::int32_t mode_of(qItem* pos) const { return pos && axis_mode ? axis_mode(*pos) : 0; }
  qItem* figure_of(const qItem& item) const { return related(&item, s.figure, s.figure_type); }
  qItem* pos_of(const qItem* figure) const { return related(figure, s.figure_pos, s.figure_pos_type); }
  // Time kinds: (Fx, Fy) of time by length.
  std::pair<double, double> length_factors() const {
    // The first value belongs to the time axis. With sx = 2 and sy = 5, horizontal time gives (2,
    // 5), otherwise (5, 2).
    return converter.horizontal_time() ? std::pair{converter.sx(), converter.sy()}
                                       : std::pair{converter.sy(), converter.sx()};
  }

  // The stretch flags decide the meaning of width and height. Stretched both ways they are axis
  // units and the rectangle is final; otherwise they are scaled by the converter and, except for
  // the two kinds of chart that handle it themselves below, the row is placed by its pin at a
  // level.
  int figure(qItem& item) {
    qItem* fig = figure_of(item);
    if (!fig) return placement::nothing;
    // The position may be null here: the accessors then read 0 for each value, which also means
    // not stretched.
    qItem* pos = pos_of(fig);
    const bool sw = shape_i32(pos, s.stretch_width) != 0;
    const bool sh = shape_i32(pos, s.stretch_height) != 0;
    switch (converter.kind()) {
      case K::time_location: {
        // Mode 2 exchanges only which pin property holds the date and which the location. Height
        // still runs along time and width along the location.
        const bool swapped = mode_of(pos) == 2;
        const std::uint32_t date = static_cast<std::uint32_t>(shape_i32(pos, swapped ? s.start_pin_y : s.start_pin_x));
        const double loc = shape_num(pos, swapped ? s.start_pin_x : s.start_pin_y);
        const double w = shape_i32(pos, s.width), h = shape_i32(pos, s.height);
        const double dx = shape_i32(pos, s.delta_start_pin_x), dy = shape_i32(pos, s.delta_start_pin_y);
        const Vu_point a = pack(date, loc);
        rect = point_rect(a);
        if (sw && sh) {
          // Height is added to the date as minutes and width to the location. The union keeps the
          // pin inside: with location 100, offset 20 and width 50 the span is 120 to 170, and the
          // rectangle covers 100 to 170.
          rect = unite(rect, span(pack(date_plus(date, dy), loc + dx), pack(date_plus(date, dy + h), loc + dx + w)));
          return placement::final_rect;
        }
        const double t = converter.time_scale(), d = converter.density();
        std::int32_t ex, ey;
        // With one direction stretched, the other size follows the ratio of the two scales. For t
        // = 2 and d = 3, a height of 60 with stretched width gives 60 / 3 * 2 = 40, and a width of
        // 60 with stretched height gives 60 / 2 * 3 = 90.
        if (sw) {
          ex = quad_trunc(h / d * t);
          ey = quad_trunc(w);
        } else if (sh) {
          ex = quad_trunc(h * t);
          ey = quad_trunc(w / t * d);
        } else {
          ex = quad_trunc(h * t);
          ey = quad_trunc(w * d);
        }
        return leveled({a.x, a.y, a.x + ex, a.y + ey});
      }
      case K::time_length: {
        // The date is in StartPinY whatever the axis mode; only the factors depend on which way
        // time runs.
        const std::uint32_t date = static_cast<std::uint32_t>(shape_i32(pos, s.start_pin_y));
        const double x = shape_i32(pos, s.start_pin_x);
        const double w = shape_i32(pos, s.width), h = shape_i32(pos, s.height);
        const double dx = shape_i32(pos, s.delta_start_pin_x), dy = shape_i32(pos, s.delta_start_pin_y);
        const auto [fx, fy] = length_factors();
        const Vu_point a = pack(date, x);
        rect = point_rect(a);
        if (sw && sh) {
          rect = unite(rect, span(pack(date_plus(date, dy), x + dx), pack(date_plus(date, dy + h), x + dx + w)));
          return placement::final_rect;
        }
        std::int32_t ex, ey;
        // As for a time and location chart, the unstretched size is converted by the ratio of the
        // factors, here fx to fy.
        if (sw) {
          ex = quad_trunc(h / fy * fx);
          ey = quad_trunc(w);
        } else if (sh) {
          ex = quad_trunc(h);
          ey = quad_trunc(w / fx * fy);
        } else {
          ex = quad_trunc(h * fx);
          ey = quad_trunc(w * fy);
        }
        return leveled({a.x, a.y, a.x + ex, a.y + ey});
      }
      case K::length_length: {
        const std::int32_t x = shape_i32(pos, s.start_pin_x), y = shape_i32(pos, s.start_pin_y);
        const std::int32_t w = shape_i32(pos, s.width), h = shape_i32(pos, s.height);
        const std::int32_t dx = shape_i32(pos, s.delta_start_pin_x), dy = shape_i32(pos, s.delta_start_pin_y);
        rect = {x, y, x, y};
        if (sw && sh) {
          rect = unite(rect, normalized({x + dx, y + dy, x + dx + w, y + dy + h}));
          return placement::final_rect;
        }
        // Stretched one way only, the figure is a flat line through the pin. With x = 10, offset
        // 5, width 20 and y = 7, the span 15 to 35 joined with the pin gives 10 to 35, with top
        // and bottom both 7.
        if (sw) {
          rect = unite(rect, normalized({x + dx, y, x + dx + w, y}));
          return placement::final_rect_3;
        }
        if (sh) {
          rect = unite(rect, normalized({x, y + dy, x, y + dy + h}));
          return placement::final_rect_3;
        }
        return leveled({x, y, x + quad_trunc(w * converter.sx()), y + quad_trunc(h * converter.sy())});
      }
      case K::location_length: {
        const std::int32_t x0 = shape_i32(pos, s.start_pin_y);
        const std::int32_t y0 = quad_trunc(shape_num(pos, s.start_pin_x));
        const std::int32_t mode = shape_i32(pos, s.stretching_mode_key);
        const bool reversed = converter.manager().ReversedCoordinates();
        // a is the factor along quad x, where height lies, and b the one along quad y, where width
        // lies.
        const double a = reversed ? converter.sx() : converter.sy();
        const double b = reversed ? converter.sy() : converter.sx();
        const double dx = shape_num(pos, s.delta_start_pin_x), dy = shape_num(pos, s.delta_start_pin_y);
        const double w = shape_num(pos, s.width), h = shape_num(pos, s.height);
        std::int32_t dx2 = 0, dy2 = 0, w2 = 0, h2 = 0;
        // Modes 0 and 4 scale both sizes by a and b. Modes 1 and 4 convert the height offset, and
        // mode 1 the height too, by a / (b * 100); mode 2 does the like for width and its offset
        // with b / (a * 100). Modes 3 and 5 take the values as they are. In mode 1 with a = 4 and
        // b = 2, a height of 100 becomes 100 / 200 * 4 = 2. A mode outside 0 to 5 leaves four
        // zeros, so the rectangle shrinks to the pin.
        if (mode >= 0 && mode <= 5) {
          dx2 = quad_trunc(mode == 2 ? dx / (a * 100) * b : dx);
          dy2 = quad_trunc(mode == 1 || mode == 4 ? dy / (b * 100) * a : dy);
          w2 = quad_trunc(mode == 0 || mode == 4 ? b * w : mode == 2 ? w / (a * 100) * b : w);
          h2 = quad_trunc(mode == 0 || mode == 4 ? a * h : mode == 1 ? h / (b * 100) * a : h);
        }
        // Sizes count by magnitude, so a negative one extends the same way as a positive one,
        // while offsets keep their sign.
        rect = unite({x0, y0, x0, y0}, normalized({x0 + dy2, y0 + dx2, x0 + dy2 + std::abs(h2), y0 + dx2 + std::abs(w2)}));
        return placement::final_rect_3;
      }
    }
    return placement::nothing;
  }

  // A point figure has no size of its own to read: rect is the bare point, and a nominal 2000
  // units scaled by the converter choose the level. At a factor of 0.5 that is 1000 quad units.
  int point_figure(qItem& item) {
    qItem* fig = figure_of(item);
    if (!fig) return placement::nothing;
    qItem* pos = pos_of(fig);
    switch (converter.kind()) {
      case K::time_location: {
        if (!pos) return placement::nothing;
        const bool swapped = mode_of(pos) == 2;
        const double loc = shape_num(pos, swapped ? s.start_pin_x : s.start_pin_y);
        std::uint32_t date = static_cast<std::uint32_t>(shape_i32(pos, swapped ? s.start_pin_y : s.start_pin_x));
        // The offsets swap together with the pins, so each one is still added to the pin of its
        // own axis.
        const double dl = shape_num(pos, swapped ? s.pin_spec_delta_x : s.pin_spec_delta_y);
        const std::int32_t dd = shape_i32(pos, swapped ? s.pin_spec_delta_y : s.pin_spec_delta_x);
        date = date_plus(date, dd);
        const Vu_point a = pack(date, loc + dl);
        rect = point_rect(a);
        return leveled({a.x, a.y, a.x + quad_trunc(2000 * converter.time_scale()),
                        a.y + quad_trunc(2000 * converter.density())});
      }
      case K::time_length: {
        const double x = shape_i32(pos, s.start_pin_x);
        const std::int32_t dx = shape_i32(pos, s.pin_spec_delta_x);
        const std::uint32_t date = date_plus(static_cast<std::uint32_t>(shape_i32(pos, s.start_pin_y)),
                                             shape_i32(pos, s.pin_spec_delta_y));
        const auto [fx, fy] = length_factors();
        const Vu_point a = pack(date, x + dx);
        rect = point_rect(a);
        return leveled({a.x, a.y, a.x + quad_trunc(2000 * fx), a.y + quad_trunc(2000 * fy)});
      }
      case K::length_length: {
        const std::int32_t x = shape_i32(pos, s.start_pin_x), y = shape_i32(pos, s.start_pin_y);
        rect = {x, y, x, y};
        return leveled({x, y, x + quad_trunc(2000 * converter.sx()), y + quad_trunc(2000 * converter.sy())});
      }
      case K::location_length: {
        // The stretching mode comes from the annotation owner's figure when there is one,
        // otherwise from the figure's own position. An owner figure without a position leaves this
        // null, which reads as mode 0.
        qItem* mode_pos = pos;
        if (qItem* owner = related(&item, s.annotation_owner, s.shape_gr_type))
          if (qItem* owner_figure = figure_of(*owner)) mode_pos = pos_of(owner_figure);
        const std::int32_t mode = shape_i32(mode_pos, s.stretching_mode_key);
        qItem* project = related(&item, s.time_location_project, s.project_type);
        // No project counts as direction 1, where StartPinY lies along quad x and StartPinX along
        // quad y; direction 0 exchanges them.
        const std::int32_t dir = project ? shape_i32(project, s.project_direction_key) : 1;
        const double v = shape_num(pos, dir ? s.start_pin_x : s.start_pin_y);
        const std::int32_t u = shape_i32(pos, dir ? s.start_pin_y : s.start_pin_x);
        const double dv = shape_num(pos, dir ? s.pin_spec_delta_x : s.pin_spec_delta_y);
        const std::int32_t du = shape_i32(pos, dir ? s.pin_spec_delta_y : s.pin_spec_delta_x);
        const bool h2 = converter.manager().GetHorzAxeMode() == 2;
        // p is the factor along quad y and r the one along quad x.
        const double p = h2 ? converter.sx() : converter.sy();
        const double r = h2 ? converter.sy() : converter.sx();
        std::int32_t du2 = du;
        double dv2 = dv;
        // Modes 0 and 4 scale both offsets, mode 1 converts only the one along quad x, and other
        // modes add them unscaled. In mode 1 with du = 50, p = 2 and r = 8 the result is 50 / 200
        // * 8 = 2.
        if (mode == 0 || mode == 4) {
          du2 = quad_trunc(du * r);
          dv2 = dv * p;
        } else if (mode == 1) {
          du2 = quad_trunc(du / (p * 100) * r);
        }
        const std::int32_t x = quad_trunc(static_cast<double>(u) + du2);
        const std::int32_t y = quad_trunc(v + dv2);
        rect = {x, y, x, y};
        return leveled({x, y, x + quad_trunc(2000 * r), y + quad_trunc(2000 * p)});
      }
    }
    return placement::nothing;
  }

  int activity(qItem& item) {
    // The row may itself be the activity; otherwise its Activity reference is followed.
    qItem* act = item.GetType().GetName() == "ActivityShape" ? &item : related(&item, s.activity, s.activity_type);
    if (!act) return placement::nothing;
    const Vu_point start = pack(shape_date(act, s.activity_start_date), shape_num(act, s.activity_start_loc));
    const Vu_point end = pack(shape_date(act, s.activity_end_date), shape_num(act, s.activity_end_loc));
    rect = span(start, end);
    // The symbol property is tested both as a reference and as a number, so either form of value
    // marks a milestone.
    const bool milestone = shape_i32(act, s.is_milestone) != 0 || shape_item(act, s.milestone_symbol) ||
                           shape_i32(act, s.milestone_symbol) != 0;
    if (!milestone) return placement::activity;
    // Only a milestone needs a level, so without an index only a milestone ends here; a plain
    // activity has already returned with its rectangle.
    if (!index) return placement::nothing;
    const std::int8_t whole = extent_level(*index, rect);
    const std::int8_t nominal =
        extent_level(*index, {start.x, start.y, start.x + quad_trunc(1000 * converter.time_scale()),
                              start.y + quad_trunc(1000 * converter.density())});
    // The smaller, less deep level wins, so a milestone of no duration is still registered as if
    // it had its nominal 1000 units. A failure of either lookup is -1 and survives the minimum.
    level = std::min(whole, nominal);
    return level >= 0 ? placement::activity : placement::nothing;
  }

  int link(qItem& item) {
    qItem* l = related(figure_of(item), s.activity_link, s.link_type);
    if (!l) return placement::nothing;
    rect = span(pack(shape_date(l, s.pos_start_date), shape_num(l, s.pos_start_loc)),
                pack(shape_date(l, s.pos_end_date), shape_num(l, s.pos_end_loc)));
    return placement::final_rect;
  }

  // The alignment is an enum item, and a nonzero key means aligned. A missing alignment reads as
  // 0.
  bool aligned(const qItem* chart, std::int32_t align) const {
    return shape_i32(related(chart, align, s.enum_type), s.enum_key) != 0;
  }
  // A chart of time by length takes whole lengths: 12.9 becomes 12, and -12.9 becomes -12. Other
  // charts keep the fraction.
  double axis_value(double v) const { return converter.kind() == K::time_length ? std::trunc(v) : v; }

  int ruler(qItem& item) {
    qItem* r = related(&item, s.ruler, s.ruler_type);
    if (!r) return placement::nothing;
    // A ruler with an area size or an alignment has no place on the axes, so it is kept unplaced
    // with an empty rectangle.
    if (shape_num(r, s.area_size) != 0 || aligned(r, s.ruler_align_type)) return empty();
    rect = span(pack(shape_date(r, s.ruler_start_date), shape_num(r, s.ruler_start_loc)),
                pack(shape_date(r, s.ruler_end_date), shape_num(r, s.ruler_end_loc)));
    return placement::final_rect_3;
  }

  // Takes null so that callers can pass the result of a lookup straight in. A project size, a view
  // width or an alignment leaves the chart unplaced, before its dates are read.
  int multichart(qItem* chart) {
    if (!chart) return placement::nothing;
    if (shape_num(chart, s.project_size) != 0 || shape_num(chart, s.view_width) != 0 ||
        aligned(chart, s.chart_align_type))
      return empty();
    rect = span(pack(shape_date(chart, s.chart_start_date), axis_value(shape_num(chart, s.chart_start_loc))),
                pack(shape_date(chart, s.chart_end_date), axis_value(shape_num(chart, s.chart_end_loc))));
    return placement::final_rect_3;
  }
  // Two steps, from the row to its line and from the line to its chart; a missing link in either
  // gives null.
  qItem* line_chart(const qItem& item) const {
    return related(related(&item, s.multi_chart_line, s.multi_chart_line_type), s.line_multi_chart,
                   s.multi_chart_type);
  }

  // The shape kind picks the method and the chart kind can veto it. Cases that lead to figure or
  // point_figure must agree with is_figure_kind, or a drawn figure could not be moved.
  int dispatch(qItem& item, std::int32_t kind) {
    const K k = converter.kind();
    switch (kind) {
      case 1: case 2: case 3: case 4: case 34: case 35: case 40: case 200:
        return figure(item);
      case 26:
        return k == K::length_length ? empty() : figure(item);
      case 10:
        return k == K::time_location ? activity(item) : placement::nothing;
      case 11: {
        if (k == K::length_length) return placement::nothing;
        // The reference is tested without its type on purpose of the branch: a line of another
        // type goes on to multichart as null and gives nothing, and does not fall back to the
        // ruler.
        if (shape_item(&item, s.multi_chart_line)) return multichart(line_chart(item));
        return k == K::time_length ? placement::nothing : ruler(item);
      }
      case 12: case 23:
        return k == K::length_length ? placement::nothing : empty();
      case 9000: case 9001: case 9002:
        return k == K::location_length ? empty() : placement::nothing;
      case 16:
        return k == K::time_location ? link(item) : placement::nothing;
      case 17:
        return point_figure(item);
      case 22: case 29: case 30:
        return k == K::length_length ? placement::nothing : multichart(line_chart(item));
      case 28:
        return k == K::length_length ? placement::nothing
                                     : multichart(related(&item, s.multi_chart, s.multi_chart_type));
      default:
        return placement::nothing;
    }
  }
};

}  // namespace

// Makes the tops of the quadrants the rectangle touches, then asks for the level; level_for is
// reached only when all of these tops exist. The loop stops at the first that cannot be made and
// does not undo the earlier ones. The level is capped at the deepest one.
std::int8_t extent_level(Quad_index& index, const Vu_rect& rect) {
  const Vu_rect r = normalized(rect);
  const std::uint8_t bits = Quad_index::quadrant_bits(r);
  for (std::uint8_t q : quad_order::ensure_order)
    if ((bits & q) && !index.ensure_quadrant_top(r, q)) return -1;
  return std::min<std::int8_t>(index.level_for(r, bits), static_cast<std::int8_t>(quad_deepest_level));
}

int shape_extent(const Xy_quad_converter& converter, Vu_rect& rect, std::int8_t& level, qItem& item, std::int32_t kind,
                 const Shape_gr_symbols& symbols, const Axis_mode_reader& axis_mode) {
  // Set before dispatch, because many kinds never touch the level and the caller reads -1 as not
  // given.
  level = -1;
  Reader reader{converter, symbols, axis_mode, converter.quad_index(), rect, level};
  try {
    return reader.dispatch(item, kind);
  } catch (const Quad_scale_error&) {
    // A level may already have been written when the error is thrown, so it is reset; rect is left
    // as it was at that moment.
    level = -1;
    return placement::nothing;
  }
}

int shape_whole_extent(const Xy_quad_converter& converter, Vu_rect& rect, qItem& item, std::int32_t kind,
                       const Shape_gr_symbols& symbols, const Axis_mode_reader& axis_mode) {
  std::int8_t level = -1;
  // Starts inverted, left beyond right, as a mark for not written. leveled stores a normalized
  // rectangle, so even one of zero width passes the test below.
  Vu_rect sized{1, 1, 0, 0};
  // No index is passed, so measuring a row makes no quadrant tops. leveled then answers nothing,
  // and that code is replaced by anchor once a sized rectangle is found.
  Reader reader{converter, symbols, axis_mode, nullptr, rect, level, &sized};
  try {
    const int code = reader.dispatch(item, kind);
    if (sized.left <= sized.right) {
      rect = sized;
      return placement::anchor;
    }
    return code;
  } catch (const Quad_scale_error&) {
    return placement::nothing;
  }
}

namespace {

// One quad axis of a figure: the pin it starts at, the offset of its span
// and its size, each with the quad units one of its units spans there. A
// zero offset factor: the span starts at the pin; a zero size factor: the
// chart does not size the figure along the axis.
struct Figure_axis {
  const char* pin_name = nullptr;
  double pin = 0.0;
  // A whole pin is read as an integer and rounded again before it is listed.
  bool pin_whole = true;
  // A null name means the value is not to be written.
  const char* delta_name = nullptr;
  double delta = 0.0;
  double delta_factor = 0.0;
  const char* size_name = nullptr;
  double size = 0.0;
  double size_factor = 0.0;
  bool span_whole = true;  // offset and size are read as whole numbers
  bool magnitude = false;  // the span takes the size's magnitude
};

// These are quad axes, not property axes: x takes Height and y takes Width, except on a length by
// length chart.
struct Figure_axes {
  Figure_axis x, y;
};

// Lists the kinds that dispatch sends to figure or point_figure, with kind 26 left out on the same
// chart kind.
bool is_figure_kind(std::int32_t kind, K chart) {
  switch (kind) {
    case 1: case 2: case 3: case 4: case 34: case 35: case 40: case 200: case 17:
      return true;
    case 26:
      return chart != K::length_length;
    default:
      return false;
  }
}

// The axes of a figure row as the extents above place it.
bool figure_axes(const Xy_quad_converter& converter, qItem& item, std::int32_t kind, const Shape_gr_symbols& s,
                 const Axis_mode_reader& axis_mode, qItem*& pos, Figure_axes& out) {
  const K k = converter.kind();
  if (!is_figure_kind(kind, k)) return false;
  pos = related(related(&item, s.figure, s.figure_type), s.figure_pos, s.figure_pos_type);
  // Without a position there is nothing to write the new values to, so the row is refused.
  if (!pos) return false;
  const auto pin = [&](Figure_axis& a, const char* name, std::int32_t number, bool whole) {
    a.pin_name = name;
    a.pin = whole ? shape_i32(pos, number) : shape_num(pos, number);
    a.pin_whole = whole;
  };
  // Within this function the name span means this lambda and hides the rectangle helper above.
  const auto span = [&](Figure_axis& a, const char* delta, std::int32_t delta_number, double delta_factor,
                        const char* size, std::int32_t size_number, double size_factor, bool whole) {
    a.delta_name = delta;
    a.delta = whole ? shape_i32(pos, delta_number) : shape_num(pos, delta_number);
    a.delta_factor = delta_factor;
    a.size_name = size;
    a.size = whole ? shape_i32(pos, size_number) : shape_num(pos, size_number);
    a.size_factor = size_factor;
    a.span_whole = whole;
  };
  const bool sw = shape_i32(pos, s.stretch_width) != 0;
  const bool sh = shape_i32(pos, s.stretch_height) != 0;
  const bool both = sw && sh;
  // The size factors stay 0 here, which makes map_axis move the pin and nothing else.
  if (kind == 17) {
    // a point figure: its pins only, its size is nominal
    switch (k) {
      case K::time_location: {
        const bool swapped = axis_mode && axis_mode(*pos) == 2;
        pin(out.x, swapped ? "StartPinY" : "StartPinX", swapped ? s.start_pin_y : s.start_pin_x, true);
        pin(out.y, swapped ? "StartPinX" : "StartPinY", swapped ? s.start_pin_x : s.start_pin_y, false);
        return true;
      }
      case K::time_length:
        pin(out.x, "StartPinY", s.start_pin_y, true);
        pin(out.y, "StartPinX", s.start_pin_x, true);
        return true;
      case K::length_length:
        pin(out.x, "StartPinX", s.start_pin_x, true);
        pin(out.y, "StartPinY", s.start_pin_y, true);
        return true;
      case K::location_length: {
        qItem* project = related(&item, s.time_location_project, s.project_type);
        const bool dir = !project || shape_i32(project, s.project_direction_key) != 0;
        pin(out.x, dir ? "StartPinY" : "StartPinX", dir ? s.start_pin_y : s.start_pin_x, true);
        pin(out.y, dir ? "StartPinX" : "StartPinY", dir ? s.start_pin_x : s.start_pin_y, false);
        return true;
      }
    }
    return false;
  }
  switch (k) {
    case K::time_location: {
      const bool swapped = axis_mode && axis_mode(*pos) == 2;
      pin(out.x, swapped ? "StartPinY" : "StartPinX", swapped ? s.start_pin_y : s.start_pin_x, true);
      pin(out.y, swapped ? "StartPinX" : "StartPinY", swapped ? s.start_pin_x : s.start_pin_y, false);
      const double t = converter.time_scale(), d = converter.density();
      // Each branch of Reader::figure becomes one multiplier: h / d * t is a factor of t / d, so 2
      // / 3 for t = 2 and d = 3. The offset counts only when both directions are stretched.
      span(out.x, "DeltaStartPinY", s.delta_start_pin_y, both ? 1.0 : 0.0, "Height", s.height,
           both ? 1.0 : sw ? t / d : t, true);
      span(out.y, "DeltaStartPinX", s.delta_start_pin_x, both ? 1.0 : 0.0, "Width", s.width,
           both || sw ? 1.0 : sh ? d / t : d, true);
      return true;
    }
    case K::time_length: {
      pin(out.x, "StartPinY", s.start_pin_y, true);
      pin(out.y, "StartPinX", s.start_pin_x, true);
      const bool horizontal = converter.horizontal_time();
      const double fx = horizontal ? converter.sx() : converter.sy();
      const double fy = horizontal ? converter.sy() : converter.sx();
      span(out.x, "DeltaStartPinY", s.delta_start_pin_y, both ? 1.0 : 0.0, "Height", s.height,
           both ? 1.0 : sw ? fx / fy : sh ? 1.0 : fx, true);
      span(out.y, "DeltaStartPinX", s.delta_start_pin_x, both ? 1.0 : 0.0, "Width", s.width,
           both || sw ? 1.0 : sh ? fy / fx : fy, true);
      return true;
    }
    case K::length_length: {
      pin(out.x, "StartPinX", s.start_pin_x, true);
      pin(out.y, "StartPinY", s.start_pin_y, true);
      const bool neither = !sw && !sh;
      // stretched along an axis: a span from the pin's offset; unstretched
      // while the other is: no extent along it
      span(out.x, "DeltaStartPinX", s.delta_start_pin_x, sw ? 1.0 : 0.0, "Width", s.width,
           sw ? 1.0 : neither ? converter.sx() : 0.0, true);
      span(out.y, "DeltaStartPinY", s.delta_start_pin_y, sh ? 1.0 : 0.0, "Height", s.height,
           sh ? 1.0 : neither ? converter.sy() : 0.0, true);
      return true;
    }
    case K::location_length: {
      pin(out.x, "StartPinY", s.start_pin_y, true);
      pin(out.y, "StartPinX", s.start_pin_x, false);
      const std::int32_t mode = shape_i32(pos, s.stretching_mode_key);
      const bool reversed = converter.manager().ReversedCoordinates();
      const double a = reversed ? converter.sx() : converter.sy();
      const double b = reversed ? converter.sy() : converter.sx();
      // Factors of 0 for an unknown mode match the zeros that Reader::figure leaves, so only the
      // pin follows the move.
      const bool known = mode >= 0 && mode <= 5;
      const double dy_factor = !known ? 0.0 : mode == 1 || mode == 4 ? a / (b * 100) : 1.0;
      const double h_factor = !known ? 0.0 : mode == 0 || mode == 4 ? a : mode == 1 ? a / (b * 100) : 1.0;
      const double dx_factor = !known ? 0.0 : mode == 2 ? b / (a * 100) : 1.0;
      const double w_factor = !known ? 0.0 : mode == 0 || mode == 4 ? b : mode == 2 ? b / (a * 100) : 1.0;
      span(out.x, "DeltaStartPinY", s.delta_start_pin_y, dy_factor, "Height", s.height, h_factor, false);
      span(out.y, "DeltaStartPinX", s.delta_start_pin_x, dx_factor, "Width", s.width, w_factor, false);
      // Reader::figure takes the absolute sizes, so the span computed in map_axis has to do so
      // too.
      out.x.magnitude = out.y.magnitude = true;
      // an unknown mode keeps the figure at its pin: its offsets stay
      if (!known) out.x.delta_name = out.y.delta_name = nullptr;
      return true;
    }
  }
  return false;
}

// One axis of a figure over the edges moved by (low, high) quad units: the
// figure's own span (its real values, before truncation) is mapped onto the
// span its edges so moved give.
void map_axis(const Figure_axis& a, double low, double high, std::vector<Figure_position_value>& out) {
  // Rounds before comparing, so a whole size of 60 mapped to 60.4 ends as 60 again and is not
  // listed.
  const auto put = [&out](const char* name, double before, double after, bool whole) {
    if (!name) return;
    if (whole) after = std::round(after);
    if (std::abs(after - before) > 1e-9) out.push_back({name, after});
  };
  // With no usable size factor the size cannot be solved for, so the pin follows the low edge and
  // the high edge is ignored.
  if (a.size_factor == 0.0 || !std::isfinite(a.size_factor)) {
    put(a.pin_name, a.pin, a.pin + low, a.pin_whole);
    return;
  }
  const double start = a.pin + (a.delta_factor != 0.0 ? a.delta * a.delta_factor : 0.0);
  const double end = start + (a.magnitude ? std::abs(a.size) : a.size) * a.size_factor;
  // The pin belongs to the span, as the extent joins it in. Pin 100, offset 20 and size 50 with
  // factors of 1 cover 100 to 170. Moving both edges by 10 gives pin 110, start 130 and end 180,
  // so only the pin changes. Moving just the high edge by 70 doubles the span: the pin stays, the
  // offset becomes 40 and the size 100.
  const double lo = std::min({a.pin, start, end}), hi = std::max({a.pin, start, end});
  const double lo2 = lo + low, hi2 = hi + high;
  // A span of no length has no ratio to map with, so pin and start move with the low edge and the
  // end with the high one.
  const auto map = [&](double v) { return hi > lo ? lo2 + (v - lo) * (hi2 - lo2) / (hi - lo) : v + low; };
  const double pin2 = map(a.pin), start2 = map(start), end2 = hi > lo ? map(end) : end + high;
  put(a.pin_name, a.pin, pin2, a.pin_whole);
  if (a.delta_factor != 0.0 && std::isfinite(a.delta_factor))
    put(a.delta_name, a.delta, (start2 - pin2) / a.delta_factor, a.span_whole);
  // Dividing by the factor turns quad units back into the units of the property.
  double size2 = (end2 - start2) / a.size_factor;
  // The stored sign is kept although the span ignores it: a size of -50 doubled is written as
  // -100.
  if (a.magnitude) size2 = a.size < 0 ? -std::abs(size2) : std::abs(size2);
  put(a.size_name, a.size, size2, a.span_whole);
}

}  // namespace

bool figure_position_for(const Xy_quad_converter& converter, qItem& item, std::int32_t kind,
                         const Shape_gr_symbols& symbols, const Axis_mode_reader& axis_mode, const Vu_rect& from,
                         const Vu_rect& to, std::vector<Figure_position_value>& out) {
  // Cleared first, so a false result comes with an empty list. An empty list with true means that
  // nothing has to change.
  out.clear();
  qItem* pos = nullptr;
  Figure_axes axes;
  try {
    if (!figure_axes(converter, item, kind, symbols, axis_mode, pos, axes)) return false;
  } catch (const Quad_scale_error&) {
    return false;
  }
  const Vu_rect f = normalized(from), t = normalized(to);
  // The subtraction is done in double, where the difference of two far apart edges cannot
  // overflow. Values for quad x are listed before those for quad y.
  map_axis(axes.x, static_cast<double>(t.left) - f.left, static_cast<double>(t.right) - f.right, out);
  map_axis(axes.y, static_cast<double>(t.top) - f.top, static_cast<double>(t.bottom) - f.bottom, out);
  return true;
}

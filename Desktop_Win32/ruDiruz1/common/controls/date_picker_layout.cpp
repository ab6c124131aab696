/*
 * Works out the geometry and date arithmetic of the pop-up picker without window or drawing calls.
 * The calendar and clock faces are each laid out once, on first use, from design coordinates, so
 * hit tests and rectangles share the same scaled numbers. A press becomes a cell index, day, hour
 * or minute, and the setters, keys and wheel then change the caller's date. Such a change is made
 * on a separate value and stored only if that is not null.
 */
#include "common/controls/date_picker_layout.h"

#include <cmath>

// Negative values are rounded through their magnitude so that both signs behave alike: 306 gives
// 229.5 and then 230, while -6 gives -4.5 and then -5.
int picker_scaled(int design) noexcept {
  const double v = design * 0.75;
  return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

namespace {

Picker_rect corners(int left, int top, int right, int bottom) {
  return {picker_scaled(left), picker_scaled(top), picker_scaled(right), picker_scaled(bottom)};
}

// Scales the size apart from the position, so that cells of one design size keep one pixel size
// wherever they lie. Year rows 15 high at 38 and 55 both come out 11 high; scaling their bottoms
// 53 and 70 instead would give 11 and 12.
Picker_rect sized(int left, int top, int width, int height) {
  const int l = picker_scaled(left), t = picker_scaled(top);
  return {l, t, l + picker_scaled(width), t + picker_scaled(height)};
}

Picker_point scaled_point(Picker_point p) { return {picker_scaled(p.x), picker_scaled(p.y)}; }

Calendar_layout make_calendar_layout() {
  Calendar_layout l;
  l.width = picker_scaled(373);
  l.height = picker_scaled(306);
  l.close_box = corners(342, 6, 362, 26);
  l.today = corners(29, 279, 81, 294);
  l.cancel = corners(95, 279, 140, 294);
  l.time_button = corners(284, 269, 349, 289);
  l.current_year = sized(145, 30, 90, 35);
  const int year_x[] = {20, 61, 103, 235, 276, 318};
  for (int i = 0; i < 6; ++i) {
    const int row_y = i < 3 ? 38 : 55;
    l.years[static_cast<std::size_t>(i)] = sized(year_x[i % 3], row_y, 40, 15);
    l.years[static_cast<std::size_t>(i + 6)] = sized(year_x[3 + i % 3], row_y, 40, 15);
  }
  const int month_y[] = {89, 116, 144, 172, 200, 228};
  for (int i = 0; i < 12; ++i) l.months[static_cast<std::size_t>(i)] = sized(i < 6 ? 3 : 37, month_y[i % 6], 31, 22);
  l.month_lines_x = {picker_scaled(37), picker_scaled(72)};
  l.month_lines_top = picker_scaled(95);
  l.month_lines_bottom = picker_scaled(253);
  const int line_y[] = {115, 142, 169, 196, 223, 250};
  for (int i = 0; i < 6; ++i) l.day_lines_y[static_cast<std::size_t>(i)] = picker_scaled(line_y[i]);
  l.day_lines_left = picker_scaled(99);
  l.day_lines_right = picker_scaled(345);
  l.weekday_font_height = picker_scaled(14);
  const int header_x[] = {96, 132, 170, 206, 246, 281, 320};
  for (int i = 0; i < 7; ++i) l.weekdays[static_cast<std::size_t>(i)] = sized(header_x[i], 90, 30, 18);
  const int day_x[] = {97, 133, 170, 207, 243, 279, 316};
  const int day_y[] = {120, 147, 174, 201, 228, 255};
  // Six rows hold the longest case: 31 days starting in column 6 end at slot 36, which is row 5,
  // column 1.
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c)
      l.days[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = sized(day_x[c], day_y[r], 24, 20);
  return l;
}

Picker_rect span(const Picker_rect& first, const Picker_rect& last) {
  return {first.left, first.top, last.right, last.bottom};
}

bool replace_date(vq_date& date, int year, int month, int day) noexcept {
  if (month < 1 || month > 12 || year < vq_date::min_year || year > vq_date::max_year) return false;
  const int last = vq_date::DaysInMonth(year, month);
  // A day past the new month's end is cut to it: 31 January moved to February 2023 becomes the
  // 28th. Only the hour and minute are carried into the new value.
  const vq_date moved(year, month, day > last ? last : day, date.GetHour(), date.GetMinute());
  if (moved.IsNull()) return false;
  date = moved;
  return true;
}

// Applies a move to a copy and keeps it only when it stays a date.
template <class Move>
void move_keeping(vq_date& date, Move move) noexcept {
  vq_date moved = date;
  move(moved);
  if (!moved.IsNull()) date = moved;
}

}  // namespace

const Calendar_layout& Calendar_layout::scaled() {
  static const Calendar_layout layout = make_calendar_layout();
  return layout;
}

Picker_rect Calendar_layout::years_area() const noexcept { return span(years.front(), years.back()); }
Picker_rect Calendar_layout::months_area() const noexcept {
  return {months[0].left, months[0].top, months[11].right, months[11].bottom};
}
Picker_rect Calendar_layout::days_area() const noexcept { return span(days[0][0], days[5][6]); }

int Calendar_layout::year_cell_at(Picker_point p) const noexcept {
  for (std::size_t i = 0; i < years.size(); ++i)
    if (years[i].contains(p)) return static_cast<int>(i);
  return -1;
}

int Calendar_layout::month_cell_at(Picker_point p) const noexcept {
  for (std::size_t i = 0; i < months.size(); ++i)
    if (months[i].contains(p)) return static_cast<int>(i);
  return -1;
}

int first_day_column(int year, int month) noexcept {
  const int weekday = vq_date(year, month, 1).GetDayOfWeek() - 1;  // Monday first
  // GetDayOfWeek less one leaves -1 for Sunday, which belongs in the last column.
  return weekday < 0 ? 6 : weekday;
}

Grid_cell day_grid_cell(int year, int month, int day) noexcept {
  const int slot = first_day_column(year, month) + day - 1;
  return {slot / 7, slot % 7};
}

int Calendar_layout::day_at(int year, int month, Picker_point p) const noexcept {
  const int c0 = first_day_column(year, month);
  const int last = vq_date::DaysInMonth(year, month);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c)
      if (days[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].contains(p)) {
        // Inverse of day_grid_cell: with c0 = 2, day 15 is slot 16, and row 2, column 2 gives 16 -
        // 2 + 1 = 15. Leading cells give 0 or less and trailing ones more than last; both become
        // 0.
        const int day = r * 7 + c - c0 + 1;
        return day >= 1 && day <= last ? day : 0;
      }
  return 0;
}

Picker_rect Calendar_layout::day_rect(int year, int month, int day) const noexcept {
  const Grid_cell cell = day_grid_cell(year, month, day);
  if (cell.row < 0 || cell.row > 5) return {};
  return days[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.column)];
}

int year_of_cell(int current_year, int cell) noexcept { return cell < 6 ? current_year - 6 + cell : current_year + cell - 5; }

bool set_date_year(vq_date& date, int year) noexcept {
  return replace_date(date, year, date.GetMonth(), date.GetDay());
}
bool set_date_month(vq_date& date, int month) noexcept {
  return replace_date(date, date.GetYear(), month, date.GetDay());
}
bool set_date_day(vq_date& date, int day) noexcept {
  // An impossible day is refused here, whereas replace_date cuts a day that no longer fits after a
  // change of year or month.
  if (day < 1 || day > vq_date::DaysInMonth(date.GetYear(), date.GetMonth())) return false;
  return replace_date(date, date.GetYear(), date.GetMonth(), day);
}

vq_date today_keeping_time(const vq_date& date, const vq_date& now) noexcept {
  return vq_date(now.GetYear(), now.GetMonth(), now.GetDay(), date.GetHour(), date.GetMinute());
}

// The result tells whether the key was taken, not whether the date changed: a move stopped at the
// range limit still returns true. Shift turns days into years and weeks into months; page up and
// page down ignore it.
bool calendar_key_move(vq_date& date, Calendar_key key, bool shift, bool ctrl_or_alt, const vq_date& now) noexcept {
  if (ctrl_or_alt) return false;
  switch (key) {
    case Calendar_key::home: {
      const vq_date today = today_keeping_time(date, now);
      if (!today.IsNull()) date = today;
      return true;
    }
    case Calendar_key::left:
      move_keeping(date, [shift](vq_date& d) { shift ? d.AddYear(-1) : d.AddDay(-1); });
      return true;
    case Calendar_key::right:
      move_keeping(date, [shift](vq_date& d) { shift ? d.AddYear(1) : d.AddDay(1); });
      return true;
    case Calendar_key::up:
      move_keeping(date, [shift](vq_date& d) { shift ? d.AddMonth(-1) : d.AddDay(-7); });
      return true;
    case Calendar_key::down:
      move_keeping(date, [shift](vq_date& d) { shift ? d.AddMonth(1) : d.AddDay(7); });
      return true;
    case Calendar_key::page_up:
      move_keeping(date, [](vq_date& d) { d.AddMonth(-1); });
      return true;
    case Calendar_key::page_down:
      move_keeping(date, [](vq_date& d) { d.AddMonth(1); });
      return true;
    case Calendar_key::other:
      break;
  }
  return false;
}

std::string weekday_header_text(const std::string& name, bool code_page_936) {
  if (name.size() <= 2) return name;
  return code_page_936 ? name.substr(name.size() - 2) : name.substr(0, 2);
}

void calendar_wheel(vq_date& date, int step, bool shift) noexcept {
  move_keeping(date, [=](vq_date& d) { shift ? d.AddYear(step) : d.AddMonth(step); });
}

void clock_wheel(vq_date& date, int step, bool shift) noexcept {
  move_keeping(date, [=](vq_date& d) { shift ? d.AddMinute(step) : d.AddHour(step); });
}

Picker_point date_picker_position(Picker_point wanted, int anchor_height, int, int height,
                                  const Picker_rect& reference) noexcept {
  Picker_point p = wanted;
  if (p.x < reference.left) p.x = reference.left + 2;
  // Going above takes off the anchor's height as well, so the pop-up ends at the anchor's top:
  // wanted 500, height 230, anchor 20 and bottom 700 give 250, and 250 + 230 = 480.
  if (p.y + height >= reference.bottom) p.y = p.y - anchor_height - height;
  return p;
}

// --- the clock face ---

Picker_point rotate_about(Picker_point p, Picker_point c, double a) noexcept {
  // A point 97 above the centre has dy = -97, so a quarter turn puts it 97 to the right, at three
  // o'clock. The centre is added before rounding.
  const double dx = p.x - c.x, dy = p.y - c.y;
  const auto round = [](double v) { return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); };
  return {round(dx * std::cos(a) - dy * std::sin(a) + c.x), round(dx * std::sin(a) + dy * std::cos(a) + c.y)};
}

namespace {

// Radians for one hour mark, one minute, and the hour hand's advance per minute. Sixty times
// half_degree equals thirty_degrees, so that hand meets the next mark as the hour ends.
constexpr double thirty_degrees = 0.5235987833333333;
constexpr double six_degrees = 0.10471975666666666;
constexpr double half_degree = 0.00872664638888889;

constexpr Picker_point octagon_corners[8] = {{-4, -4}, {-3, -5}, {3, -5}, {4, -4}, {4, 4}, {3, 5}, {-3, 5}, {-4, 4}};

// Builds the marker at twelve o'clock and turns it corner by corner, so that its long axis points
// at the centre. Scaling comes last.
Clock_layout::Octagon ring_marker(Picker_point centre, int radius, int k) {
  Clock_layout::Octagon o{};
  for (std::size_t i = 0; i < 8; ++i) {
    const Picker_point corner{centre.x + octagon_corners[i].x, centre.y - radius + octagon_corners[i].y};
    o[i] = scaled_point(rotate_about(corner, centre, k * thirty_degrees));
  }
  return o;
}

Clock_layout make_clock_layout() {
  Clock_layout l;
  l.width = picker_scaled(373);
  l.height = picker_scaled(306);
  l.close_box = corners(342, 6, 362, 26);
  l.half_label = corners(165, 21, 215, 56);
  l.time_text = corners(27, 31, 92, 56);
  l.date_text = corners(227, 267, 347, 292);
  const Picker_point c{373 / 2 + 1, 306 / 2 + 14};
  l.design_centre = c;
  l.centre = scaled_point(c);
  for (int k = 0; k < 12; ++k) {
    l.outer[static_cast<std::size_t>(k)] = ring_marker(c, 97, k);
    l.inner[static_cast<std::size_t>(k)] = ring_marker(c, 53, k);
    // the midpoint of two opposite corners, at design size
    const Picker_point a = rotate_about({c.x - 3, c.y - 53 - 5}, c, k * thirty_degrees);
    const Picker_point b = rotate_about({c.x + 3, c.y - 53 + 5}, c, k * thirty_degrees);
    l.hour_targets[static_cast<std::size_t>(k)] = scaled_point({(a.x + b.x) / 2, (a.y + b.y) / 2});
  }
  for (int i = 0; i < 60; ++i)
    l.minute_points[static_cast<std::size_t>(i)] = scaled_point(rotate_about({c.x, c.y - 97}, c, i * six_degrees));
  // Like design_centre, the hands stay unscaled, because turned rotates them for a given time and
  // scales the result; scaling here too would shrink them twice.
  l.minute_hand = {{{c.x - 6, c.y - 96}, {c.x + 6, c.y - 96}, {c.x + 6, c.y - 4}, {c.x - 6, c.y - 4}}};
  l.hour_hand = {{{c.x - 9, c.y - 68}, {c.x + 9, c.y - 68}, {c.x + 9, c.y + 2}, {c.x - 9, c.y + 2}}};
  l.hit_radius = picker_scaled(7);
  return l;
}

// Compares squares, so no root is needed, and the rim counts as a hit: with radius 5 an offset of
// (3, 4) hits and (4, 4) misses.
bool within(Picker_point target, Picker_point p, int radius) {
  const int dx = p.x - target.x, dy = p.y - target.y;
  return radius * radius >= dx * dx + dy * dy;
}

Clock_layout::Quad turned(const Clock_layout::Quad& hand, Picker_point centre, double a) {
  Clock_layout::Quad q{};
  for (std::size_t i = 0; i < 4; ++i) q[i] = scaled_point(rotate_about(hand[i], centre, a));
  return q;
}

}  // namespace

const Clock_layout& Clock_layout::scaled() {
  static const Clock_layout layout = make_clock_layout();
  return layout;
}

int Clock_layout::hour_at(Picker_point p, bool night) const noexcept {
  for (int k = 0; k < 12; ++k)
    if (within(hour_targets[static_cast<std::size_t>(k)], p, hit_radius)) {
      // Twelve marks serve 24 hours. Marks 0 to 5 mean 0 to 5 at night and 12 to 17 by day; marks
      // 6 to 11 mean 18 to 23 or 6 to 11.
      if (night) return k < 6 ? k : k + 12;
      return k < 6 ? k + 12 : k;
    }
  return -1;
}

int Clock_layout::minute_at(Picker_point p) const noexcept {
  // Neighbouring points lie about 7.6 pixels apart, under twice the hit radius of 5, so their
  // discs overlap and the lower minute wins.
  for (int i = 0; i < 60; ++i)
    if (within(minute_points[static_cast<std::size_t>(i)], p, hit_radius)) return i;
  return -1;
}

Clock_layout::Quad Clock_layout::minute_hand_at(int minute) const noexcept {
  return turned(minute_hand, design_centre, minute * six_degrees);
}

Clock_layout::Quad Clock_layout::hour_hand_at(int hour, int minute) const noexcept {
  // The hour may exceed 12 because a full turn changes nothing: 15:30 is 450 + 15 = 465 degrees,
  // the same as 105.
  return turned(hour_hand, design_centre, hour * thirty_degrees + minute * half_degree);
}

int clock_switch_half(int hour, bool night) noexcept {
  if (night) return hour < 13 ? hour + 12 : hour - 12;
  return hour < 12 ? hour + 12 : hour - 12;
}

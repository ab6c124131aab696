/*
 * Keeps a histogram in step with a store and answers for its picture in a rectangle. Store changes
 * set one of two stale flags and ask for a repaint; update() turns the flags into a full refresh
 * or a recomputation over the same rows. Both end in run_compute(), which lays the histogram out,
 * places the periods on the shared axis and computes again. draw() and value_at() then read only
 * what that computation left behind.
 */
#include "charts/histogram/histogram_cell_host.h"

#include <algorithm>
#include <cmath>

#include "charts/histogram/histogram_layout.h"
#include "charts/histogram/histogram_painter.h"
#include "charts/histogram/histogram_values.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/transactions/store_server.h"

// The frame calls back into this host and reads the axis through the calc object, so both members
// are declared before the frame and outlive it.
Histogram_cell_host::Histogram_cell_host(Histogram_services services) : m_frame(this, std::move(services)) {
  m_calc.SetCalcManager(&m_axis);
  m_frame.set_calc_object(&m_calc);
}

// Unregisters from the server, which must therefore still exist here unless follow(nullptr) was
// called earlier.
Histogram_cell_host::~Histogram_cell_host() { follow(nullptr); }

void Histogram_cell_host::follow(kernel::Store_server* server) {
  if (m_server) m_server->remove_change_listener(this);
  m_server = server;
  if (m_server) m_server->add_change_listener(this);
}

void Histogram_cell_host::mark_stale(bool values_only) {
  (values_only ? m_values_stale : m_stale) = true;
  // Inside a run the repaint waits for on_change_run(false), so many changes cost one redraw.
  if (!m_in_run) redraw();
}

void Histogram_cell_host::on_change_run(bool open) {
  m_in_run = open;
  if (!open && stale()) redraw();
}

void Histogram_cell_host::open(const std::string& presentation, kernel::qItem* root, kernel::qItem* bound) {
  m_frame.build_contract(presentation, root, bound);
}

// Needs a finished layout, since the grid rectangle it divides comes from the frame's first pass.
void Histogram_cell_host::spread_periods() {
  const kernel::Data_accumulator_definition* definition = m_frame.accumulator_definition();
  if (!definition) return;
  const bool cost = histogram_mode::is_cost(m_frame.mode());
  const bool by_location = m_frame.mode() == histogram_mode::cost_by_location ||
                           m_frame.mode() == histogram_mode::resource_by_location;
  const Histogram_layout& l = cost ? static_cast<const Histogram_layout&>(m_frame.cost().data())
                                   : static_cast<const Histogram_layout&>(m_frame.resource().data());
  // With both steps zero the categories are taken to run across.
  const bool along_x = l.category_step.x != 0 || l.category_step.y == 0;
  const std::int32_t start = along_x ? l.grid_rect.left : l.grid_rect.top;
  const std::int32_t length = std::max(1, along_x ? l.grid_rect.width() : l.grid_rect.height());
  const std::vector<double>& table = by_location ? definition->period_locations() : definition->period_dates();
  if (table.size() < 2) return;
  const double first = table.front(), last = table.back();
  const double span = last - first;
  // An empty, reversed or non-finite span leaves the axis as it was and keeps the divisions below
  // from a zero divisor.
  if (!(span > 0) || !std::isfinite(span)) return;
  if (by_location) {
    // the location runs along the axis the time does not
    m_axis.set_time_axis(m_axis.time_origin(), 1.0, !along_x, 0);
    m_axis.set_location_axis(first, length / span, start);
  } else {
    vq_date origin;
    if (!vq_date_from_serial(first, origin)) return;
    // The dates count in days, hence 1440 minutes each: 10 days over a grid 720 long give 720 /
    // 14400 = 0.05 per minute.
    m_axis.set_time_axis(origin, length / (span * 1440.0), along_x, start);
  }
}

bool Histogram_cell_host::run_compute(Vu_canvas* measure) {
  m_error.clear();
  try {
    m_frame.compute(m_rect, measure);
    if (!histogram_mode::is_histogram(m_frame.mode())) return true;
    // the layout is known now: place the periods along the host's axis, else over the grid
    if (!m_axis_source || !m_axis_source(m_axis, m_frame.mode())) spread_periods();
    // The first pass ran with the old axis, so the data and the rectangle are marked again for the
    // second to use the new one.
    m_frame.set_dirty(histogram_dirty::data | histogram_dirty::rect);
    m_frame.compute(m_rect, measure);
    return true;
  } catch (const variant_error& e) {
    m_error = e.code() == histogram_division_by_zero || e.code() == variant_error::division_by_zero
                  ? "The histogram cannot be shown: a division by zero (a factor of 0?)."
                  : "The histogram cannot be shown: a value of the wrong kind.";
  } catch (const std::exception& e) {
    m_error = std::string("The histogram cannot be shown: ") + e.what();
  }
  // nothing half-computed is drawn
  m_frame.cost().data().series.clear();
  m_frame.cost().data().period_widths.clear();
  m_frame.resource().data().rows.clear();
  return false;
}

bool Histogram_cell_host::compute(Vu_canvas* measure) {
  if (!is_open()) return false;
  m_frame.set_dirty(m_frame.dirty() | histogram_dirty::rect);
  return run_compute(measure);
}

bool Histogram_cell_host::update(Vu_canvas* measure) {
  // A full refresh covers changed values too and clears both flags, so it is tested first.
  if (m_stale) return refresh(measure);
  if (!m_values_stale.exchange(false) || !is_open()) return false;
  // the rows are the same: their values are read again
  if (const std::shared_ptr<kernel::iData_set>& set = m_frame.contract()->data_set) set->accumulated_values_changed();
  m_frame.set_dirty(histogram_dirty::data | histogram_dirty::rect);
  return run_compute(measure);
}

bool Histogram_cell_host::refresh(Vu_canvas* measure) {
  // The flags are cleared before the store is read, so a change arriving during the computation
  // marks the histogram stale again.
  m_stale = false;
  m_values_stale = false;
  if (!is_open()) return false;
  // a fresh copy of the contract reads the store again
  try {
    m_frame.refresh(false);
  } catch (const std::exception&) {
    // the computation below meets the same error and shows it
  }
  const bool ok = run_compute(measure);
  // Asked for on failure too, so that the error text gets painted.
  redraw();
  return ok;
}

void Histogram_cell_host::draw(Vu_canvas& dc) {
  if (!m_error.empty()) {
    CLogFont font;
    font.text_color = 0x0000FF;
    dc.text(m_rect, m_error, font, vu_text_align::center | vu_text_align::vcenter);
    return;
  }
  m_frame.draw(&dc, m_rect, nullptr);
}

std::string Histogram_cell_host::value_at(Vu_point p) const {
  if (!contains(m_rect, p)) return {};
  const std::int32_t mode = m_frame.mode();
  if (histogram_mode::is_cost(mode)) {
    const Cost_histogram_data& d = m_frame.cost().data();
    if (!contains(d.grid_rect, p)) return {};
    const std::int32_t c = category_coord(d, p);
    std::int32_t s = d.first_period_pos;
    for (std::size_t i = 0; i < d.period_widths.size(); ++i) {
      const std::int32_t e = s + d.period_widths[i];
      // The test is half-open, and min and max allow for negative widths. From 100 with widths 40
      // and 40, coordinate 140 belongs to the second period only.
      if (c >= std::min(s, e) && c < std::max(s, e)) {
        std::string out;
        for (const Histogram_series& series : d.series) {
          if (!(series.series_flags & series_flag::in_chart) || i >= series.values.size()) continue;
          if (!out.empty()) out += "; ";
          out += std::string(series.label.c_str()) + ": " +
                 histogram_format_value(series.values[i], d.format).c_str();
        }
        return out;
      }
      s = e;
    }
    return {};
  }
  if (!histogram_mode::is_histogram(mode)) return {};
  const Resource_histogram_data& d = m_frame.resource().data();
  const std::int32_t pitch = row_band_size(d);
  if (pitch <= 0) return {};
  const std::int32_t across = value_coord(d, p) - value_coord(d, category_start_far(d, d.plot_rect));
  // Whole pitches from the plot's far category edge give the lane: 50 across at a pitch of 20 is
  // lane 2.
  const std::size_t lane = static_cast<std::size_t>(std::max(0, across / pitch));
  if (lane >= d.rows.size()) return {};
  const Resource_histogram_row& row = d.rows[lane];
  const std::int32_t c = category_coord(d, p);
  for (const Resource_histogram_bar& bar : row.bars)
    if (c >= std::min(bar.start_pos, bar.end_pos) && c < std::max(bar.start_pos, bar.end_pos))
      return std::string(row.label.c_str()) + ": " + std::to_string(bar.value);
  // Between the bars the lane still answers, with its label alone.
  return std::string(row.label.c_str());
}

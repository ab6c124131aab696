/*
 * Turns a histogram into tab-separated text for the sheet exporter. A temporary frame is computed
 * for the contract, then the cost or the resource writer reads its records, chosen by mode. Cost
 * output is one table with a line per period and a column per summary series; resource output is a
 * block per lane with a line per bar. The current date pattern is state shared beyond this code,
 * so a guard object holds the export's pattern just while the text is written.
 */
#include "charts/histogram/histogram_text_export.h"

#include "charts/histogram/histogram_values.h"
#include "spreadsheet/paint/sheet_text_export.h"
#include "spreadsheet/presentation/presenter.h"

namespace {

// The export's pattern current while the text is written; the former
// current pattern and the export's slot are put back afterwards.
class Export_date_format {
public:
  // Number and slot text are saved in the initializers, before the body overwrites the slot.
  explicit Export_date_format(const std::string& format)
      : m_number(vq_date::GetFormatNumber()), m_slot(vq_date::GetFormatString(export_slot)) {
    vq_date::SetCurrentFormat(vq_string(format), export_slot);
  }
  ~Export_date_format() {
    // The slot comes first: if it was the current format before, selecting it again then finds its
    // old text.
    vq_date::SetFormatString(export_slot, m_slot);
    vq_date::SetCurrentFormat(m_number);
  }
  // A copy would restore the formats a second time, possibly in the middle of an export.
  Export_date_format(const Export_date_format&) = delete;
  Export_date_format& operator=(const Export_date_format&) = delete;

private:
  static constexpr int export_slot = 9;
  int m_number;
  vq_string m_slot;
};

}  // namespace

std::string export_cost_histogram(const Histogram_frame& frame, int mode) {
  // Without a definition there are no period boundaries to label, so the result is empty, without
  // even a heading line.
  const kernel::Data_accumulator_definition* definition = frame.accumulator_definition();
  if (!definition) return {};
  const Cost_histogram_data& data = frame.cost().data();
  std::string out;
  out.reserve(4096);
  out += mode == histogram_mode::cost_by_time ? "Date\t" : "Loc\t";
  for (const Histogram_series& s : data.series)
    if (s.series_flags & series_flag::in_summary) out += std::string(s.label.c_str()) + '\t';
  out += '\n';
  const double divisor = data.histogram_value_divisor().GetDouble();
  const bool currency = (data.flags & cost_flag::show_currency) != 0;
  const vq_number_formats formats = vq_number::get_number_formats();
  const std::vector<double>& dates = definition->period_dates();
  const std::vector<double>& locations = definition->period_locations();
  std::string label;  // a period past the date list is labelled as the one before
  // Counts from 1 because a period is labelled by entry p of the boundary list while its value is
  // entry p - 1: the first line pairs dates[1] with values[0].
  for (std::int32_t p = 1; p <= data.histogram_period_count(); ++p) {
    const auto at = static_cast<std::size_t>(p);
    if (mode == histogram_mode::cost_by_time) {
      if (at < dates.size()) label = date_text(dates[at]);
      out += label;
    } else if (at < locations.size()) {
      // Past the end of the locations the label stays empty, unlike a date, but the tab below
      // keeps the columns aligned.
      out += histogram_whole_text(variant(locations[at])).c_str();
    }
    out += '\t';
    for (const Histogram_series& s : data.series) {
      if (!(s.series_flags & series_flag::in_summary)) continue;
      // A series with too few values gets 0 here, so its column does not vanish from the line.
      double v = at - 1 < s.values.size() ? s.values[at - 1].to_double() : 0;
      if (divisor != 0) v /= divisor;
      out += vq_number(v).GetFormattedNumber(data.format, formats).c_str();
      if (currency) out += ' ' + std::string(data.currency_symbol.c_str());
      out += '\t';
    }
    out += '\n';
  }
  return out;
}

std::string export_resource_histogram(const Histogram_frame& frame, int mode) {
  const Resource_histogram_data& data = frame.resource().data();
  std::string out;
  out.reserve(4096);
  for (const Resource_histogram_row& row : data.rows) {
    out += mode == histogram_mode::resource_by_time ? "Date\t" : "Loc\t";
    out += row.label.c_str();
    out += '\n';
    for (const Resource_histogram_bar& bar : row.bars) {
      out += mode == histogram_mode::resource_by_time
                 ? std::string(bar.start.GetString().c_str())
                 : std::string(histogram_whole_text(variant(bar.start_location)).c_str());
      out += '\t';
      out += bar.text.c_str();
      out += '\n';
    }
  }
  return out;
}

std::string histogram_text(Presentation_contract& contract, Histogram_services services, int mode,
                           const std::string& date_format) {
  // Other modes give an empty text before a frame is built.
  if (!histogram_mode::is_histogram(mode)) return {};
  Histogram_frame frame(nullptr, std::move(services));
  frame.set_contract(Contract_ptr(&contract));
  frame.set_attached(false);
  frame.set_dirty(histogram_dirty::values_only);
  frame.compute(Vu_rect{}, nullptr);
  // Must stay a named object: it lives until the return below has built its text, and its
  // destructor also runs if a writer throws.
  const Export_date_format format(date_format);
  if (histogram_mode::is_cost(mode)) return export_cost_histogram(frame, mode);
  return export_resource_histogram(frame, mode);
}

void install_histogram_text_export() {
  Sheet_text_exporter::set_histogram_writer([](Presentation_contract& contract, kernel::Presentation_library& library,
                                               kernel::qStore& store, kernel::iRow_evaluator& evaluator, int mode,
                                               const std::string& date_format) {
    // The services take plain addresses of the caller's objects, which therefore have to last for
    // the whole call.
    return histogram_text(contract, Histogram_services{&library, &store, &evaluator, {}}, mode, date_format);
  });
}
